// Sampled bounds of the second derivative of a curve and of its planar
// offset: the largest length met at equally spaced samples of every Bezier
// segment.
#include "basis/basis_inline.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

// The largest |second(segment, t)| over k + 1 equally spaced samples of
// every Bezier segment (the first sample of a segment after the first is
// the previous one's last and is skipped). second returns 1 on failure.
// Curves of degree 0 have no derivatives to bound: error 3 under name.
template <class Second>
short sampled_bound(Curve *curve, long k, double *bound, const char *name, Second &&second) {
    if (check_curve_shape(curve, name)) return 1;
    if (curve->p < 1) return fail(KW_ERR_DEGREE, name);
    LocalStack local;
    Curve **segs = nullptr;
    long N = -1;
    if (N_toocdc(curve, &segs, &N, local)) return 1;
    double best = 0.0;
    for (long j = 0; j <= N; ++j) {
        Curve *seg = segs[j];
        const double a = seg->knt->U[0];
        const double b = seg->knt->U[seg->knt->m];
        for (long i = j == 0 ? 0 : 1; i <= k; ++i) {
            const double t =
                i == k ? b : a + static_cast<double>(i) * (b - a) / static_cast<double>(k);
            Point D;
            if (second(seg, t, &D)) return 1;
            double length = 0.0;
            A_magpoi(D, &length);
            if (length > best) best = length;
        }
    }
    *bound = best;
    return 0;
}

}  // namespace

extern "C" {

short N_curbsd(Curve *curve, double *bound) {
    return sampled_bound(curve, curve->p, bound, "N_CURBSD",
                         [](Curve *seg, double t, Point *D) -> short {
                             Point d[3];
                             if (N_curder(seg, t, KW_SIDE_RIGHT, 2, d)) return 1;
                             *D = d[2];
                             return 0;
                         });
}

short N_curbod(Curve *curve, double d, double *bound, Point normal) {
    return sampled_bound(curve, 10L * curve->p, bound, "N_CURBOD",
                         [d, normal](Curve *seg, double t, Point *D) -> short {
                             Point out[3];
                             if (N_curodr(seg, t, d, KW_SIDE_RIGHT, out, normal)) return 1;
                             *D = out[2];
                             return 0;
                         });
}

}  // extern "C"
