// Helpers shared by the surface query routines.
#ifndef KNOTWORK_QUERIES_SURFACE_SUPPORT_H
#define KNOTWORK_QUERIES_SURFACE_SUPPORT_H

#include "core/internal.h"

namespace knotwork::detail {

// An (order + 1) x (order + 1) table on stack filled by N_surder with the
// given sides and shape and orders (order, order); null after a failure
// (allocation or evaluation, NERR set).
inline Point **surface_derivatives(Surface *surface, double u, double v, short sideU,
                                   short sideV, short shape, long order, AllocationStack *stack) {
    Point **D = S_getp2d(order, order, stack);
    if (!D) return nullptr;
    if (N_surder(surface, u, v, sideU, sideV, shape, order, order, D)) return nullptr;
    return D;
}

}  // namespace knotwork::detail

#endif
