/* knotwork surfaces routines. */
#ifndef KNOTWORK_SURFACES_H
#define KNOTWORK_SURFACES_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_SURFACES_H */
