// Steps shared by the Coons constructions: the family checks (kind, exact
// ranges), the compatibility of a family of four curves, the two cubic
// Hermite lofts, the bicubic corner patch, the Boolean sum Lu + Lv - T, and
// the knot-window rule that places the knots of fitted derivative curves
// near the knots of the boundaries.
#ifndef KNOTWORK_SURFACES_COONS_SUPPORT_H
#define KNOTWORK_SURFACES_COONS_SUPPORT_H

#include "core/arith_inline.h"
#include "core/internal.h"
#include "knotwork/surfaces.h"

namespace knotwork::detail::coons {

inline double first_knot(const Curve *c) { return c->knt->U[0]; }
inline double last_knot(const Curve *c) { return c->knt->U[c->knt->m]; }
inline bool is_rational_curve(const Curve *c) { return !is_absent_w(c->pol->Pw[0].w); }

// Exact comparison of the parameter ranges of two curves.
inline bool same_range(const Curve *a, const Curve *b) {
    return first_knot(a) == first_knot(b) && last_knot(a) == last_knot(b);
}

// A point with a missing z made 3-D (z = 0).
inline Point solid(Point P) {
    if (is_absent_z(P.z)) P.z = 0.0;
    return P;
}

// The first derivative of a curve at its first (end 0) or last (end 1)
// knot, made 3-D.
inline short end_tangent(Curve *C, int end, Point *T) {
    Point D[2];
    if (N_curder(C, end == 0 ? first_knot(C) : last_knot(C), 1, 1, D) != 0) return 1;
    *T = solid(D[1]);
    return 0;
}

// The checks of the eight bicubic Coons curves, given in the order C1, D1,
// C2, D2, C3, D3, C4, D4: no rational curve (tested C1, C2, C3, C4, D1..D4),
// then C4, D3, D4 on the range of C3 and C2, D1, D2 on the range of C1.
// Error 14 under name.
inline short check_eight(Curve *const c[8], const char *name) {
    static const int kind_order[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    for (int k : kind_order)
        if (is_rational_curve(c[k])) return fail(KW_ERR_ARGUMENT, name);
    if (!same_range(c[6], c[4]) || !same_range(c[5], c[4]) || !same_range(c[7], c[4]))
        return fail(KW_ERR_ARGUMENT, name);
    if (!same_range(c[2], c[0]) || !same_range(c[1], c[0]) || !same_range(c[3], c[0]))
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// Makes the family (boundary 0, boundary 1, derivative 0, derivative 1)
// compatible in place unless it already is (always: in any case). The pointer array stays on
// curveStack, which owns the curves and receives their new arrays.
inline short make_family(Curve *C0, Curve *C1, Curve *D0, Curve *D1,
                         AllocationStack *curveStack, bool always = false) {
    Curve **family = S_getcua(3, curveStack);
    if (!family) return 1;
    family[0] = C0;
    family[1] = C1;
    family[2] = D0;
    family[3] = D1;
    if (!always && U_arecco(family, 3) == 1) return 0;
    return N_toocco(family, 3, curveStack);
}

// The shared start of the bicubic constructions: the checks of the eight
// curves (BoundarySide order), the rectangle r = {a, b, c, d} from C3 and
// C1, then the v family and the u family made compatible.
inline short prepare_eight(Curve *const c[8], const char *name, AllocationStack *curveStack,
                           double r[4]) {
    if (check_eight(c, name) != 0) return 1;
    r[0] = first_knot(c[4]);
    r[1] = last_knot(c[4]);
    r[2] = first_knot(c[0]);
    r[3] = last_knot(c[0]);
    if (make_family(c[0], c[2], c[1], c[3], curveStack) != 0) return 1;
    return make_family(c[4], c[6], c[5], c[7], curveStack);
}

// Fills knots {lo x 4, hi x 4}.
inline void bezier_knots(double *U, double lo, double hi) {
    for (int k = 0; k < 4; ++k) {
        U[k] = lo;
        U[k + 4] = hi;
    }
}

// A control point of a non-rational curve as it goes into a net (z = 0
// when 2-D).
inline ControlPoint net_point(ControlPoint P) {
    if (is_absent_z(P.wz)) P.wz = 0.0;
    return P;
}

// The cubic Hermite loft of a compatible family (C0, D0 at the start of the
// cross parameter, C1, D1 at its end) over the cross range [lo, hi]:
// rows (dir 1, cross direction u) or columns (dir 2, cross direction v)
// C0, C0 + h D0, C1 - h D1, C1 with h = (hi - lo) / 3. Allocated on stack.
inline short hermite_loft(short dir, const Curve *C0, const Curve *D0, const Curve *C1,
                          const Curve *D1, double lo, double hi, Surface *L,
                          AllocationStack *stack) {
    const long n = C0->pol->n, m = C0->knt->m;
    const short p = C0->p;
    U_inisur(L);
    const short status = dir == 1 ? U_getsur(L, 3, n, 3, p, 7, m, stack)
                                  : U_getsur(L, n, 3, p, 3, m, 7, stack);
    if (status != 0) return 1;
    const double h = (hi - lo) * 0.3333333333333333;
    for (long k = 0; k <= n; ++k) {
        const ControlPoint P0 = net_point(C0->pol->Pw[k]);
        const ControlPoint P1 = net_point(C1->pol->Pw[k]);
        const ControlPoint Q0 = net_point(D0->pol->Pw[k]);
        const ControlPoint Q1 = net_point(D1->pol->Pw[k]);
        const ControlPoint row[4] = {P0, combine(1.0, P0, h, Q0), combine(1.0, P1, -h, Q1), P1};
        for (int r = 0; r < 4; ++r) {
            if (dir == 1)
                L->net->Pw[r][k] = row[r];
            else
                L->net->Pw[k][r] = row[r];
        }
    }
    double *cross = dir == 1 ? L->uknt->U : L->vknt->U;
    double *along = dir == 1 ? L->vknt->U : L->uknt->U;
    bezier_knots(cross, lo, hi);
    for (long k = 0; k <= m; ++k) along[k] = C0->knt->U[k];
    return 0;
}

// Both lofts of the eight curves in BoundarySide order (C1, D1, C2, D2
// along v, C3, D3, C4, D4 along u) over [a, b] x [c, d].
inline short both_lofts(Curve *const c[8], double a, double b, double cv, double d, Surface *Lu,
                        Surface *Lv, AllocationStack *stack) {
    if (hermite_loft(1, c[0], c[1], c[2], c[3], a, b, Lu, stack) != 0) return 1;
    return hermite_loft(2, c[4], c[5], c[6], c[7], cv, d, Lv, stack);
}

// A + B - C + s K for the inner points of the corner patch.
inline ControlPoint twist_point(const ControlPoint &A, const ControlPoint &B,
                                const ControlPoint &C, double s, Point K) {
    K = solid(K);
    ControlPoint r;
    r.wx = s * K.x + A.wx + B.wx - C.wx;
    r.wy = s * K.y + A.wy + B.wy - C.wy;
    r.wz = s * K.z + A.wz + B.wz - C.wz;
    r.w = KW_ABSENT_W;
    return r;
}

// The bicubic corner patch T over [a, b] x [c, d] from the lofts before
// they are made compatible: columns 0 and 3 from the first and last column
// of Lu, rows 0 and 3 (inner points) from the first and last row of Lv, and
// the inner points from the twists K[0] = K00, K[1] = K10, K[2] = K01,
// K[3] = K11 with s = (b - a)(d - c) / 9.
inline short corner_patch(const Surface *Lu, const Surface *Lv, const Point K[4], double a,
                          double b, double c, double d, Surface *T, AllocationStack *stack) {
    U_inisur(T);
    if (U_getsur(T, 3, 3, 3, 3, 7, 7, stack) != 0) return 1;
    ControlPoint **t = T->net->Pw;
    const long mu = Lu->net->m, nv = Lv->net->n;
    for (int i = 0; i < 4; ++i) {
        t[i][0] = Lu->net->Pw[i][0];
        t[i][3] = Lu->net->Pw[i][mu];
    }
    for (int j = 1; j < 3; ++j) {
        t[0][j] = Lv->net->Pw[0][j];
        t[3][j] = Lv->net->Pw[nv][j];
    }
    const double s = (b - a) * (d - c) * 0.1111111111111111;
    t[1][1] = twist_point(t[1][0], t[0][1], t[0][0], s, K[0]);
    t[2][1] = twist_point(t[2][0], t[3][1], t[3][0], -s, K[1]);
    t[1][2] = twist_point(t[0][2], t[1][3], t[0][3], -s, K[2]);
    t[2][2] = twist_point(t[3][2], t[2][3], t[3][3], s, K[3]);
    bezier_knots(T->uknt->U, a, b);
    bezier_knots(T->vknt->U, c, d);
    return 0;
}

// a + b - t on every component, the weight included, summed in that order;
// a 2-D term makes the sum 2-D and a non-rational term makes it
// non-rational (the control-point combination 1 a + 1 b - 1 t, inline).
inline ControlPoint sum_less(const ControlPoint &a, const ControlPoint &b,
                             const ControlPoint &t) {
    ControlPoint r{a.wx + b.wx - t.wx, a.wy + b.wy - t.wy, a.wz + b.wz - t.wz,
                   a.w + b.w - t.w};
    if (is_2d(a) || is_2d(b) || is_2d(t)) r.wz = KW_ABSENT_Z;
    if (!is_rational(a) || !is_rational(b) || !is_rational(t)) r.w = KW_ABSENT_W;
    return r;
}

// The Boolean sum out = A + B - T: the three surfaces are made compatible
// in place on `own`, then out is prepared (name, outStack) with the sizes of
// the compatible A and filled control point by control point.
inline short boolean_sum(Surface *A, Surface *B, Surface *T, Surface *out, const char *name,
                         AllocationStack *own, AllocationStack *outStack) {
    Surface *set[3] = {A, B, T};
    if (N_toosco(set, 2, own) != 0) return 1;
    const long n = A->net->n, m = A->net->m;
    if (U_surchk(out, n, m, A->p, A->q, A->uknt->m, A->vknt->m, name, outStack) != 0) return 1;
    for (long i = 0; i <= n; ++i) {
        const ControlPoint *a = A->net->Pw[i], *b = B->net->Pw[i], *t = T->net->Pw[i];
        ControlPoint *o = out->net->Pw[i];
        for (long j = 0; j <= m; ++j) o[j] = sum_less(a[j], b[j], t[j]);
    }
    for (long k = 0; k <= A->uknt->m; ++k) out->uknt->U[k] = A->uknt->U[k];
    for (long k = 0; k <= A->vknt->m; ++k) out->vknt->U[k] = A->vknt->U[k];
    return 0;
}

// One forward scan of a boundary's knots for the knot window (lo, hi):
// knots up to lo are skipped, knots strictly inside are collected and the
// one nearest to target is kept (the first among equal distances). The
// position moves on past the collected knots, so a knot is offered once.
struct KnotScan {
    const Curve *curve;
    long pos;
};

inline bool scan_window(KnotScan &s, double lo, double hi, double target, double *best,
                        double *dist) {
    const double *U = s.curve->knt->U;
    const long m = s.curve->knt->m;
    while (s.pos <= m && U[s.pos] <= lo) ++s.pos;
    bool found = false;
    for (; s.pos <= m && U[s.pos] < hi; ++s.pos) {
        const double e = U[s.pos] - target;
        const double dd = e < 0 ? -e : e;
        if (!found || dd < *dist) {
            *best = U[s.pos];
            *dist = dd;
            found = true;
        }
    }
    return found;
}

// How the candidates of the scanned boundaries compete: with kLaterWins a
// later curve's candidate replaces the running best at an equal distance,
// with kEarlierWins only when strictly nearer. The running best starts at
// the window width hi - lo.
enum TieRule { kLaterWins, kEarlierWins };

// The knots K[p+1..n] of derivative curves of degree p with n + 1 control
// points, from the sorted, collapsed parameter list t[0..L] (t[L] the range
// end): the averaged knots K1 (degree p) and K2 (degree p - 1) of N_fitkna,
// then each knot from the window w = 0.8 around K1[i], moved to the
// nearest boundary knot inside the window when there is one. K[0..p] =
// t[0] and K[n+1..n+p+1] = t[L]. Scratch on stack.
inline short window_knots(double *t, long L, long n, short p, KnotScan *scans, int count,
                          TieRule rule, double *K, AllocationStack *stack) {
    const long m = n + p + 1;
    KnotVector K1{0, S_getr1d(m, stack)};
    if (!K1.U) return 1;
    KnotVector K2{0, S_getr1d(m - 1, stack)};
    if (!K2.U) return 1;
    if (N_fitkna(t, L, n, p, &K1) != 0) return 1;
    if (N_fitkna(t, L, n, static_cast<short>(p - 1), &K2) != 0) return 1;
    for (long i = 0; i <= p; ++i) K[i] = t[0];
    for (long i = n + 1; i <= m; ++i) K[i] = t[L];
    const double w = 0.8;
    for (long i = p + 1; i <= n; ++i) {
        const double lo = (1 - w) * K1.U[i] + w * K2.U[i - 1];
        const double hi = (1 - w) * K1.U[i] + w * K2.U[i];
        double best = hi - lo, chosen = K1.U[i];
        for (int k = 0; k < count; ++k) {
            double cand = 0, dist = 0;
            if (!scan_window(scans[k], lo, hi, K1.U[i], &cand, &dist)) continue;
            if (dist < best || (rule == kLaterWins && dist <= best)) {
                best = dist;
                chosen = cand;
            }
        }
        K[i] = chosen;
    }
    return 0;
}

// The parameter list lo, t[0..n], hi sorted, cut at its first value equal
// to hi and with runs of equal values collapsed; on stack. *L receives the
// highest index of the list.
inline double *parameter_list(double lo, const double *t, long n, double hi, long *L,
                              AllocationStack *stack) {
    double *list = S_getr1d(n + 2, stack);
    if (!list) return nullptr;
    list[0] = lo;
    for (long k = 0; k <= n; ++k) list[k + 1] = t[k];
    list[n + 2] = hi;
    M_rshell(list, n + 2);
    long last = 0;
    for (long k = 1; k <= n + 2; ++k) {
        if (list[last] == hi) break;
        if (list[k] != list[last]) list[++last] = list[k];
    }
    *L = last;
    return list;
}

}  // namespace knotwork::detail::coons

#endif
