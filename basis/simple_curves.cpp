// Simple curves built from points (a straight segment, a curve collapsed
// to one point) and the extreme weights and distances of a curve's
// control points.
#include "basis/elementary_common.h"

namespace {

using namespace knotwork::detail;

// The degree-1 segment from A to B on the knots 0, 0, 1, 1, prepared on the
// stack by the output protocol.
short segment(Point A, Point B, Curve *out, const char *name, AllocationStack *stack) {
    if (U_curchk(out, 1, 1, 3, name, stack)) return 1;
    A_poicpt(A, &out->pol->Pw[0]);
    A_poicpt(B, &out->pol->Pw[1]);
    double *U = out->knt->U;
    U[0] = U[1] = 0.0;
    U[2] = U[3] = 1.0;
    return 0;
}

}  // namespace

extern "C" {

short N_curlin(Point start, Point direction, Curve *out, AllocationStack *stack) {
    Point end;
    G_vecsum(start, direction, &end);
    return segment(start, end, out, "N_CURLIN", stack);
}

short N_curln2(Point first, Point second, Curve *out, AllocationStack *stack) {
    return segment(first, second, out, "N_CURLN2", stack);
}

short N_curpoi(Point point, long n, short p, Curve *out, AllocationStack *stack) {
    if (p < 0) return fail(KW_ERR_ARGUMENT, "N_CURPOI");
    if (n < p || p > DMAX || p > kMaxDegree) return fail(KW_ERR_ARGUMENT, "N_CURPOI");
    const long m = n + p + 1;
    if (U_curchk(out, n, p, m, "N_CURPOI", stack)) return 1;
    ControlPoint P;
    A_poicpt(point, &P);
    for (long i = 0; i <= n; ++i) out->pol->Pw[i] = P;
    double *U = out->knt->U;
    const double spacing = 1.0 / static_cast<double>(n - p + 1);
    for (long i = 0; i <= p; ++i) {
        U[i] = 0.0;
        U[m - i] = 1.0;
    }
    for (long i = 1; i <= n - p; ++i) U[p + i] = static_cast<double>(i) * spacing;
    return 0;
}

void N_curmwp(Curve *curve, double *wmin, double *wmax, double *dmin, double *dmax) {
    weight_distance_extremes(curve, wmin, wmax, dmin, dmax);
}

}  // extern "C"
