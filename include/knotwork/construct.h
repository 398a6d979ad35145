/* knotwork construct routines. */
#ifndef KNOTWORK_CONSTRUCT_H
#define KNOTWORK_CONSTRUCT_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_CONSTRUCT_H */
