// Comparisons of records within the library's tolerances: compatibility of
// a family of curves, coincidence of two control points, equal weights.
#include <cmath>

#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail::rec;

// 1 when the stored weights (markers included) spread by less than WTOL.
template <class R> long weights_equal(R *r) {
    double low = 0.0, high = 0.0;
    bool first = true;
    for_each_point(r, [&](const ControlPoint &P) {
        double w;
        A_extwei(P, &w);
        if (first || w < low) low = w;
        if (first || w > high) high = w;
        first = false;
    });
    return std::fabs(high - low) < WTOL ? 1 : 0;
}

}  // namespace

extern "C" {

long U_arecco(Curve **curves, long N) {
    Curve *first = curves[0];
    const long rational = U_iscurr(first);
    for (long b = 1; b <= N; ++b)
        if (U_iscurr(curves[b]) != rational) return 0;
    const long solid = U_iscur3(first);
    for (long b = 1; b <= N; ++b)
        if (U_iscur3(curves[b]) != solid) return 0;
    const long n = first->pol->n;
    const long m = first->knt->m;
    for (long b = 1; b <= N; ++b)
        if (curves[b]->pol->n != n || curves[b]->knt->m != m) return 0;
    const double *U0 = first->knt->U;
    for (long b = 1; b <= N; ++b) {
        const double *U = curves[b]->knt->U;
        for (long e = 0; e <= m; ++e)
            if (std::fabs(U[e] - U0[e]) > PTOL) return 0;
    }
    return 1;
}

long U_arecpe(ControlPoint P, ControlPoint Q) { return homogeneous_gap(P, Q) < MTOL ? 1 : 0; }

long U_arecwe(Curve *curve) { return weights_equal(curve); }

long U_areswe(Surface *surface) { return weights_equal(surface); }

}  // extern "C"
