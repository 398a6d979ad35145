// Changes of representation made in place: 2-D and 3-D storage, rational
// and non-rational storage, normalisation of read or built records, knot
// vectors mapped onto a new range, and the exchange of a surface's u and v.
#include <algorithm>

#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail::rec;

template <class R> void set_weights(R *r, double w) {
    for_each_point(r, [w](ControlPoint &P) { A_setcpw(w, &P); });
}

template <class R> void make_euclidean(R *r) {
    for_each_point(r, [](ControlPoint &P) { A_euccpt(P, &P); });
}

template <class R> void set_z(R *r, double z) {
    for_each_point(r, [z](ControlPoint &P) { A_setcpz(z, &P); });
}

// Maps the knots of a degree-p knot vector onto [a, b]: the end runs of
// p+1 knots are set exactly to a and b and the interior knots keep their
// relative spacing. Nothing changes when both ends already match.
void map_knots(KnotVector *knots, short p, double a, double b) {
    double *U = knots->U;
    const long m = knots->m;
    if (a == U[0] && b == U[m]) return;
    const double start = U[0];
    const double s = (b - a) / (U[m] - start);
    // The end runs are kept inside the array even for a degree that the
    // knot count does not allow.
    const long run = std::min<long>(p, m);
    for (long i = 0; i <= run; ++i) U[i] = a;
    for (long i = p + 1; i <= m - p - 1; ++i) U[i] = s * (U[i] - start) + a;
    for (long i = m - run; i <= m; ++i) U[i] = b;
}

template <class R> void map_knots_2d(R *r, short direction, const ParameterRectangle &range) {
    if (direction == KW_DIR_U || direction == KW_DIR_UV)
        map_knots(r->uknt, r->p, range.umin, range.umax);
    if (direction == KW_DIR_V || direction == KW_DIR_UV)
        map_knots(r->vknt, r->q, range.vmin, range.vmax);
}

// When any record of 0..k has the property, gives it to those that lack it.
template <class R> void make_uniform(R **records, long k, long (*has)(R *), void (*give)(R *)) {
    bool any = false;
    for (long i = 0; i <= k && !any; ++i) any = has(records[i]) != 0;
    if (!any) return;
    for (long i = 0; i <= k; ++i)
        if (!has(records[i])) give(records[i]);
}

}  // namespace

extern "C" {

void U_cur2t3(Curve *curve) { set_z(curve, 0.0); }

void U_cur3t2(Curve *curve) { set_z(curve, KW_ABSENT_Z); }

void U_curnrr(Curve *curve) { set_weights(curve, 1.0); }

void U_surnrr(Surface *surface) { set_weights(surface, 1.0); }

void U_currnr(Curve *curve) { set_weights(curve, KW_ABSENT_W); }

void U_surrnr(Surface *surface) { set_weights(surface, KW_ABSENT_W); }

void U_cureuc(Curve *curve) { make_euclidean(curve); }

void U_sureuc(Surface *surface) { make_euclidean(surface); }

void U_currpr(Curve *curve, short flag) {
    if (U_iscurr(curve) && U_arecwe(curve)) U_cureuc(curve);
    if (flag == 1 && U_iscuz0(curve)) U_cur3t2(curve);
}

void U_surrpr(Surface *surface) {
    if (U_issurr(surface) && U_areswe(surface)) U_sureuc(surface);
}

void U_curkts(Curve *curve, Interval range) {
    map_knots(curve->knt, curve->p, range.low, range.high);
}

void U_cfnkts(CurveFunction *function, Interval range) {
    map_knots(function->knt, function->p, range.low, range.high);
}

void U_surkts(Surface *surface, short direction, ParameterRectangle range) {
    map_knots_2d(surface, direction, range);
}

void U_sfnkts(SurfaceFunction *function, short direction, ParameterRectangle range) {
    map_knots_2d(function, direction, range);
}

short U_swapuv(Surface *surface, AllocationStack *stack) {
    ControlNet *net = surface->net;
    const long n = net->n;
    const long m = net->m;
    ControlPoint **old = net->Pw;
    ControlPoint **fresh = S_getc2d(m, n, stack);
    if (!fresh) return 1;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) fresh[j][i] = old[i][j];
    U_maknt1(net, fresh, m, n);
    U_maksu1(surface, net, surface->q, surface->p, surface->vknt, surface->uknt);
    U_kilc2d(old, stack);
    return 0;
}

void U_makcco(Curve **curves, long k) {
    make_uniform(curves, k, U_iscurr, U_curnrr);
    make_uniform(curves, k, U_iscur3, U_cur2t3);
}

void U_maksco(Surface **surfaces, long k) { make_uniform(surfaces, k, U_issurr, U_surnrr); }

}  // extern "C"
