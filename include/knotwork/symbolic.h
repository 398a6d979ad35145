/* knotwork symbolic routines. */
#ifndef KNOTWORK_SYMBOLIC_H
#define KNOTWORK_SYMBOLIC_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_SYMBOLIC_H */
