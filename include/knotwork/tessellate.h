/* knotwork tessellate routines. */
#ifndef KNOTWORK_TESSELLATE_H
#define KNOTWORK_TESSELLATE_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_TESSELLATE_H */
