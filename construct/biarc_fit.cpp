// Approximation of a planar point sequence within a tolerance by a
// tangent-continuous chain of biarcs: windows of data intervals, each
// bridged by one biarc between its end points with the tangents there and
// accepted when every data point inside the window lies within the
// tolerance of the biarc; windows as long as allowed, shortened by
// bisection.
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_FITCBA";

}  // namespace

extern "C" {

short N_fitcba(Point *Q, long n, Point *T, short option, long k, double tol, Curve *out,
               AllocationStack *stack) {
    using namespace knotwork::detail;
    if (n < 1 || k < 1) return fail(KW_ERR_ARGUMENT, kName);
    if (option < 1 || option > 3) return fail(KW_ERR_OPTION, kName);
    if ((option == 1 && !T) || (option == 2 && n < 2) || !(tol >= 0.0))
        return fail(KW_ERR_ARGUMENT, kName);
    if (option == 3) return fail(KW_ERR_OPTION, kName);  // the pre-fitted cubic is not built
    LocalStack local;
    Point *E = S_getp1d(n, local);
    Point *P = E ? S_getp1d(n, local) : nullptr;
    if (!P) return 1;
    const bool flat = flat_copy(Q, n, P);
    const bool closed = closed_points(P, n);
    if (closed && n < 2) return fail(KW_ERR_ARGUMENT, kName);
    // An empty result is prepared for every window adding 12 and compacted
    // at the end; a pre-allocated one needs 8n and keeps the room it has.
    const bool empty = U_iscurn(out) != 0;
    long room = 12 * n;
    if (!empty) room = out->pol->n < out->knt->m - 3 ? out->pol->n : out->knt->m - 3;
    if (empty ? U_curchk(out, 12 * n, 2, 12 * n + 3, kName, stack)
              : U_curchk(out, 8 * n, 2, 8 * n + 3, kName, stack))
        return 1;
    for (long i = 0; i <= n; ++i) E[i] = P[i];
    SettingGuard<long> limit(ITLIM);
    ITLIM = 10;
    const Point *Tv = T;
    if (option == 2) {
        Point *D = S_getp1d(n + 3, local);
        Point *Tw = D ? S_getp1d(n, local) : nullptr;
        if (!Tw) return 1;
        chord_vectors(P, n, closed, D);
        five_point_tangents(D, n, 0.5, false, Tw);
        Tv = Tw;
    }
    ControlPoint *C = out->pol->Pw;
    long N = 0, s = 0;
    bool first = closed;
    while (s < n) {
        long e = first ? n / 2 : (s + k < n ? s + k : n);
        long lo = s, hi = e, c = 0;
        while (e != lo) {
            ControlPoint B[KW_BIARC_MAX_LAST + 1];
            long last = 0;
            short pass = 0;
            if (N_fitbia(B, &last, E[s], Tv[s], E[e], Tv[e]) ||
                N_appber(B, last, P + s, e - s, tol, &pass))
                return 1;
            if (pass) {
                if (N + last > room) return fail(KW_ERR_STORAGE, kName);
                for (long i = 0; i <= last; ++i) C[N + i] = B[i];
                lo = e;
                c = last;
            } else {
                hi = e;
            }
            e = (lo + hi) / 2;
        }
        N += c;
        s = lo;
        first = false;
    }
    if (arc_end_knots(out, N, KW_PARAM_CHORD, local)) return 1;
    if (flat) U_cur3t2(out);
    return empty ? U_curcmp(out, stack) : 0;
}

}  // extern "C"
