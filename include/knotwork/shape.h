/* knotwork shape routines. */
#ifndef KNOTWORK_SHAPE_H
#define KNOTWORK_SHAPE_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_SHAPE_H */
