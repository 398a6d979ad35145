/* knotwork fitting routines. */
#ifndef KNOTWORK_FITTING_H
#define KNOTWORK_FITTING_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_FITTING_H */
