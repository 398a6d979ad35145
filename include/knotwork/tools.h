/* knotwork tools routines. */
#ifndef KNOTWORK_TOOLS_H
#define KNOTWORK_TOOLS_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_TOOLS_H */
