// Pieces shared by the point deformations of curves and surfaces: one
// position constraint per data point with its displacement, and the
// smoothed distances their stop tests read.
#ifndef KNOTWORK_SHAPE_DEFORMATION_SUPPORT_H
#define KNOTWORK_SHAPE_DEFORMATION_SUPPORT_H

#include <algorithm>

#include "core/internal.h"

namespace knotwork::detail {

// Constraints of order 0 (the point itself), one per data point 0..n, in
// the list shapes of the constraint solvers.
struct PositionConstraints {
    double *d = nullptr;      // distances
    Point *shift = nullptr;   // displacements
    Point **delta = nullptr;  // one displacement list per point
    long **order = nullptr;   // one order list (0) per point
    long *last = nullptr;     // 0 for every point

    short allocate(long n, AllocationStack *local) {
        d = S_getr1d(n, local);
        shift = S_getp1d(n, local);
        delta = S_getp1p(n, local);
        order = S_geti1p(n, local);
        last = S_geti1d(n, local);
        long *zeros = S_geti1d(n, local);
        if (!d || !shift || !delta || !order || !last || !zeros) return 1;
        for (long i = 0; i <= n; ++i) {
            zeros[i] = 0;
            last[i] = 0;
            order[i] = &zeros[i];
            delta[i] = &shift[i];
        }
        return 0;
    }
};

// The window means of d[0..n] over i - win..i + win (clipped): *largest is
// the largest, *mean their mean; e, when given, receives every mean.
inline void smoothed_distances(const double *d, long n, long win, double *e, double *largest,
                               double *mean) {
    *largest = 0.0;
    double sum = 0.0;
    for (long i = 0; i <= n; ++i) {
        const long a = std::max(i - win, 0L), b = std::min(i + win, n);
        double s = 0.0;
        for (long j = a; j <= b; ++j) s += d[j];
        const double w = s / static_cast<double>(b - a + 1);
        if (e) e[i] = w;
        *largest = std::max(*largest, w);
        sum += w;
    }
    *mean = sum / static_cast<double>(n + 1);
}

}  // namespace knotwork::detail

#endif
