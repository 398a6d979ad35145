// Helpers shared by the shape-modification routines.
#ifndef KNOTWORK_SHAPE_SHAPE_SUPPORT_H
#define KNOTWORK_SHAPE_SHAPE_SUPPORT_H

// The allocation-free scalar function value (function_value) is in
// basis/basis_inline.h, shared with the construction routines.
#include "basis/basis_inline.h"

#endif
