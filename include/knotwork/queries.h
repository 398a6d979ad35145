/* knotwork queries routines. */
#ifndef KNOTWORK_QUERIES_H
#define KNOTWORK_QUERIES_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_QUERIES_H */
