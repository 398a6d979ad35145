// Filling of a closed loop of three or more sides by bicubically blended
// Coons patches, one at each corner: the sides are halved, inner cubic
// curves run from the side midpoints to a common centre, and derivative
// curves along the sides and the inner curves are brought into agreement
// with the network's tangents at its nodes.

#include <cmath>

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

const char *const kName = "N_ASCNPI";

Point sub(Point A, Point B) { return Point{A.x - B.x, A.y - B.y, A.z - B.z}; }
Point add(Point A, double s, Point B) { return Point{A.x + s * B.x, A.y + s * B.y, A.z + s * B.z}; }
Point scaled(double s, Point A) { return Point{s * A.x, s * A.y, s * A.z}; }
double dot(Point A, Point B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
double norm(Point A) { return std::sqrt(dot(A, A)); }
Point cross(Point A, Point B) {
    return Point{A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

// First derivative (or point) of a curve at its start (end 0) or end (1).
short tangent(Curve *C, int end, Point *T) {
    Point D[2];
    if (N_curder(C, end == 0 ? coons::first_knot(C) : coons::last_knot(C), 1, 1, D) != 0)
        return 1;
    *T = coons::solid(D[1]);
    return 0;
}
short value(Curve *C, double t, Point *P) {
    if (N_curevn(C, t, 1, P) != 0) return 1;
    *P = coons::solid(*P);
    return 0;
}
short end_value(Curve *C, int end, Point *P) {
    return value(C, end == 0 ? coons::first_knot(C) : coons::last_knot(C), P);
}

// A new empty curve record on stack.
Curve *new_curve(AllocationStack *stack) {
    Curve *c = S_getcus(stack);
    if (c) U_inicur(c);
    return c;
}

// Negating wx, wy and wz while leaving the weight alone turns every point of the curve into its
// opposite. A z marked absent is a marker and not a coordinate, so it must keep its value.
void negate(Curve *C) {
    for (long k = 0; k <= C->pol->n; ++k) {
        ControlPoint &P = C->pol->Pw[k];
        P.wx = -P.wx;
        P.wy = -P.wy;
        if (!knotwork::detail::is_absent_z(P.wz)) P.wz = -P.wz;
    }
}

// Works in place and leaves a curve already of degree q or more as it is, so callers can apply it
// to a mixed set once q is the largest degree present.
short raise_to(Curve *C, short q, AllocationStack *stack) {
    if (C->p >= q) return 0;
    return N_toocde(C, q - C->p, C, stack, stack);
}

// Splits X at t into two new curves on stack, the second reversed.
short halves(Curve *X, double t, Curve **first, Curve **second, AllocationStack *stack) {
    *first = new_curve(stack);
    if (!*first) return 1;
    *second = new_curve(stack);
    if (!*second) return 1;
    if (N_toocsp(X, t, *first, *second, stack) != 0) return 1;
    // After the reversal both halves of a side run from their outer corner to the split point. The
    // corner logic below relies on this: end 0 is a corner of the loop and end 1 a side midpoint.
    return N_currev(*second, *second, stack);
}

// X := f X with f linear on [0, 1] from f0 to f1; the old parts leave the stack.
short rescale(Curve *X, double f0, double f1, AllocationStack *stack) {
    // Two coefficients on knots 0, 0, 1, 1 make f(t) = (1 - t) f0 + t f1. With f0 = 1.5 and f1 =
    // 0.5 the curve is stretched by half at its start, halved at its end and left unscaled at t =
    // 0.5.
    CurveFunction *f = S_getcfn(1, 1, 3, stack);
    if (!f) return 1;
    f->cvl->f[0] = f0;
    f->cvl->f[1] = f1;
    const double K[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) f->knt->U[k] = K[k];
    // The product is built in a separate record because X is still being read. X's record then
    // takes over the new parts, so the pointers to X held in the curve arrays stay valid.
    Curve product;
    U_inicur(&product);
    if (N_sympfc(f, X, &product, stack) != 0) return 1;
    U_kilcur(X, stack);
    *X = product;
    return 0;
}

// |target| / |X at its end|, error 17 for a zero end value.
short ratio(double target, Curve *X, int end, double *r) {
    Point V;
    if (end_value(X, end, &V) != 0) return 1;
    const double l = norm(V);
    // Written as a negated comparison so that a NaN length is refused along with zero, before the
    // division.
    if (!(l > 0.0)) return fail(KW_ERR_ZERO_VECTOR, kName);
    *r = target / l;
    return 0;
}

}  // namespace

extern "C" {

// Patch i covers the corner where side i starts, bounded by R[prev(i)], L[i] and the inner curves
// E[i] and E[prev(i)]. Working curves live on a local stack and the patches on outStack, while
// changes to the caller's sides and derivative curves take their memory from curveStack. The three
// results are stored only after the last step has succeeded, but the input curves may already have
// been altered when an error is returned.
short N_ascnpi(Curve **curves, Curve **derivs, long n, double angle, Point *centre,
               Point *normal, short given, Surface ***patches, AllocationStack *curveStack,
               AllocationStack *outStack) {
    // n is the last index, not the count, so n = 2 is the smallest loop, with three sides.
    if (n < 2) return fail(KW_ERR_ARGUMENT, kName);
    for (long i = 0; i <= n; ++i) {
        if (coons::is_rational_curve(curves[i])) return fail(KW_ERR_ARGUMENT, kName);
        if (knotwork::detail::is_absent_z(curves[i]->pol->Pw[0].wz)) U_cur2t3(curves[i]);
        if (derivs && derivs[i] && coons::is_rational_curve(derivs[i]))
            return fail(KW_ERR_ARGUMENT, kName);
    }
    LocalStack own;
    const long N1 = n + 1;
    // Adding N1 keeps the dividend from going negative: with four sides, prev(0) is (0 + 4 - 1) %
    // 4 = 3.
    const auto prev = [&](long i) { return (i + N1 - 1) % N1; };
    const auto next = [&](long i) { return (i + 1) % N1; };

    // Given derivative curves paired with their sides.
    for (long i = 0; i <= n; ++i) {
        if (!derivs || !derivs[i]) continue;
        Curve **pair = S_getcua(1, own);
        if (!pair) return 1;
        pair[0] = curves[i];
        pair[1] = derivs[i];
        // The pair holds the caller's own curve records, so both are modified in place when they
        // are not yet compatible, which is why the memory comes from curveStack.
        if (U_arecco(pair, 1) != 1 && N_toocct(pair, 1, PTOL, curveStack) != 0) return 1;
    }

    // Closure within MTOL times the closure scale.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, worst = 0;
    for (long i = 0; i <= n; ++i) {
        Point e, s;
        if (end_value(curves[i], 1, &e) != 0 || end_value(curves[next(i)], 0, &s) != 0) return 1;
        // The gap is measured from the end of each side to the start of the next, the last side
        // being followed by side 0, so the sides must be given in order and with one sense of
        // travel.
        worst = std::max(worst, norm(sub(e, s)));
        const double xyz[3] = {e.x, e.y, e.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], xyz[k]);
            hi[k] = std::max(hi[k], xyz[k]);
        }
    }
    const double diag = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) +
                                  (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // The added 1 keeps the tolerance above zero when the corners lie close together. Corners
    // spanning a 3 by 4 by 0 box give diag = 5 and scale = 60, so gaps up to 60 MTOL pass. The
    // twist comparison further down uses the same scale.
    const double scale = 10.0 * (1.0 + diag);
    if (worst > MTOL * scale) return fail(KW_ERR_ARGUMENT, kName);

    // L[i] and R[i] are the halves of side i from its start and end corner to its midpoint, DL[i]
    // and DR[i] the derivative curves along them. E[i] runs from that midpoint to the centre. A[i]
    // and B[i] are both derivative curves along E[i]: B[i] serves patch i and A[i] serves patch
    // next(i).
    Curve **L = S_getcua(n, own), **R = S_getcua(n, own), **DL = S_getcua(n, own),
          **DR = S_getcua(n, own), **E = S_getcua(n, own), **A = S_getcua(n, own),
          **B = S_getcua(n, own);
    Point *M = S_getp1d(n, own), *V = S_getp1d(n, own), *Nm = S_getp1d(n, own);
    if (!L || !R || !DL || !DR || !E || !A || !B || !M || !V || !Nm) return 1;

    // Halves of the sides, raised to one degree q >= 3.
    short q = 3;
    for (long i = 0; i <= n; ++i) {
        Curve *C = curves[i];
        q = std::max(q, C->p);
        // The split is at the middle of the parameter range, which need not be the middle of the
        // side's length.
        const double t = 0.5 * (coons::first_knot(C) + coons::last_knot(C));
        if (value(C, t, &M[i]) != 0) return 1;
        if (halves(C, t, &L[i], &R[i], own) != 0) return 1;
    }
    // A separate loop, because q is final only after the degree of every side has been seen.
    for (long i = 0; i <= n; ++i)
        if (raise_to(L[i], q, own) != 0 || raise_to(R[i], q, own) != 0) return 1;

    // Derivative halves, given or made, oriented into the region.
    for (long i = 0; i <= n; ++i) {
        Point Ts, Te;
        // Both tangents leave side i at its corners: Ts runs back along the previous side, whose
        // second half was reversed, and Te runs forward along the next side. They therefore serve
        // as the inward directions at the two ends.
        if (tangent(R[prev(i)], 0, &Ts) != 0 || tangent(L[next(i)], 0, &Te) != 0) return 1;
        Curve *D = derivs ? derivs[i] : nullptr;
        double t = 0.5;
        if (!D) {
            // Without a given curve the derivative is the linear blend from Ts to Te. It is then
            // raised to the side's degree and receives the side's interior knots, which changes
            // its representation but not its values.
            D = new_curve(own);
            if (!D || U_getcur(D, 1, 1, 3, own) != 0) return 1;
            A_poicpt(Ts, &D->pol->Pw[0]);
            A_poicpt(Te, &D->pol->Pw[1]);
            const double K[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) D->knt->U[k] = K[k];
            Curve *C = curves[i];
            if (C->p > 1 && N_toocde(D, C->p - 1, D, own, own) != 0) return 1;
            // The number of interior knots is n - p. For p = 3 and n = 5 there are two, U[4] and
            // U[5], so X has last index 1. X only points into the side's knot array and owns
            // nothing.
            const long inner = C->pol->n - C->p;
            if (inner > 0) {
                KnotVector X{inner - 1, C->knt->U + C->p + 1};
                if (N_toocrf(D, &X, D, own, own) != 0) return 1;
            }
        } else {
            t = 0.5 * (coons::first_knot(D) + coons::last_knot(D));
        }
        if (value(D, t, &V[i]) != 0) return 1;
        if (halves(D, t, &DL[i], &DR[i], own) != 0) return 1;
        if (raise_to(DL[i], q, own) != 0 || raise_to(DR[i], q, own) != 0) return 1;
        Point S0, S1;
        if (end_value(DL[i], 0, &S0) != 0 || end_value(DR[i], 0, &S1) != 0) return 1;
        // A half whose corner value points against the neighbouring side's tangent is turned
        // round. Each half is tested separately, and the midpoint vector follows only when both
        // were turned.
        const bool flip0 = dot(Ts, S0) < 0, flip1 = dot(Te, S1) < 0;
        if (flip0) negate(DL[i]);
        if (flip1) negate(DR[i]);
        if (flip0 && flip1) V[i] = scaled(-1.0, V[i]);
    }

    // Midpoint derivative lengths from the neighbouring sides.
    for (long i = 0; i <= n; ++i) {
        double l1 = 0, l2 = 0;
        Curve *C1 = curves[prev(i)], *C2 = curves[next(i)];
        if (N_gprcle(C1, coons::first_knot(C1), coons::last_knot(C1), 0.05, 2, &l1) != 0 ||
            N_gprcle(C2, coons::first_knot(C2), coons::last_knot(C2), 0.05, 2, &l2) != 0)
            return 1;
        const double l = norm(V[i]);
        if (!(l > 0.0)) return fail(KW_ERR_ZERO_VECTOR, kName);
        // V[i] keeps its direction and gets half the mean length of the two neighbouring sides:
        // lengths 4 and 6 give 0.25 * 10 = 2.5.
        V[i] = scaled(0.25 * (l1 + l2) / l, V[i]);
    }

    // Centre and central plane.
    Point P, Nrm;
    if (given != 0) {
        P = coons::solid(*centre);
        Nrm = coons::solid(*normal);
    } else {
        P = Point{0, 0, 0};
        // Each side proposes the point reached by going half of V[i] inward from its midpoint, and
        // the centre is the mean of these proposals. V must therefore already have its final
        // length and sense.
        for (long i = 0; i <= n; ++i) P = add(P, 1.0, add(M[i], 0.5, V[i]));
        P = scaled(1.0 / static_cast<double>(N1), P);
        Nrm = Point{0, 0, 0};
        // Summing the cross products of successive spokes gives a normal whose sense follows the
        // direction of the loop; reversing the loop reverses it.
        for (long i = 0; i <= n; ++i) Nrm = add(Nrm, 1.0, cross(sub(M[i], P), sub(M[next(i)], P)));
        Nrm = scaled(1.0 / static_cast<double>(N1), Nrm);
    }
    if (G_vecnip(&Nrm) != 0) return 1;
    Plane plane;
    G_makpln(&plane, P, Nrm);

    // Inner curves with equal speed at start, middle and end.
    for (long i = 0; i <= n; ++i) {
        E[i] = S_getcur(3, 3, 7, own);
        if (!E[i]) return 1;
        Point t0 = V[i], Mp, t1;
        if (G_vecnip(&t0) != 0) return 1;
        if (G_prjppl(plane, M[i], &Mp) != 0) return 1;
        // The end tangent starts from the midpoint's projection onto the central plane, so it lies
        // in that plane. All inner curves thus arrive at P tangent to one common plane.
        t1 = sub(P, Mp);
        if (G_vecnip(&t1) != 0) return 1;
        const Point w = add(t0, 1.0, t1), d = sub(P, M[i]);
        double x1 = 0, x2 = 0;
        long count = 0;
        // For the cubic M, M + h t0, P - h t1, P the end speed is a = 3h and the middle derivative
        // is (6d - a w) / 4. Setting its length to a gives this quadratic in a. As |w| is at most
        // 2, the leading coefficient is at least 12 and the roots have opposite signs, so the
        // larger is the speed. For a straight unit spoke, 12a² + 24a - 36 = 0 gives a = 1 and h =
        // 1/3.
        if (M_quades(16.0 - dot(w, w), 12.0 * dot(w, d), -36.0 * dot(d, d), &x1, &x2, &count) != 0)
            return 1;
        if (count != 2) return fail(KW_ERR_ZERO_VECTOR, kName);
        const double h = std::max(x1, x2) / 3.0;
        const Point cp[4] = {M[i], add(M[i], h, t0), add(P, -h, t1), P};
        for (int k = 0; k < 4; ++k) A_poicpt(cp[k], &E[i]->pol->Pw[k]);
        coons::bezier_knots(E[i]->knt->U, 0.0, 1.0);
    }
    for (long i = 0; i <= n; ++i) {
        Point a, b;
        if (tangent(L[i], 1, &a) != 0 || tangent(E[i], 0, &b) != 0) return 1;
        // The side's tangent and the inner curve's tangent span the tangent plane at the midpoint.
        // Both derivative curves along E[i] start from this one normal, and both end with the
        // central normal.
        Nm[i] = cross(a, b);
        if (G_vecnip(&Nm[i]) != 0) return 1;
    }

    // Derivative curves along the inner curves.
    for (long i = 0; i <= n; ++i) {
        A[i] = new_curve(own);
        B[i] = new_curve(own);
        if (!A[i] || !B[i]) return 1;
        Point rA, eA, lB, eB;
        if (tangent(R[i], 1, &rA) != 0 || tangent(E[next(i)], 1, &eA) != 0 ||
            tangent(L[i], 1, &lB) != 0 || tangent(E[prev(i)], 1, &eB) != 0)
            return 1;
        if (N_asccbd(E[i], A[i], own, Nm[i], Nrm, rA, eA) != 0) return 1;
        if (N_asccbd(E[i], B[i], own, Nm[i], Nrm, lB, eB) != 0) return 1;
    }

    // Each spoke group made one compatible set.
    const auto spokes = [&]() -> short {
        for (long i = 0; i <= n; ++i) {
            Curve **g = S_getcua(6, own);
            if (!g) return 1;
            // E[i] lies opposite R[prev(i)] in patch i and opposite L[next(i)] in patch next(i),
            // so it ties both sides and their derivative curves to one degree and knot vector. The
            // group holds the curves themselves, so they change in place.
            Curve *members[7] = {R[prev(i)], E[i], L[next(i)], DR[prev(i)],
                                 A[i],       B[i], DL[next(i)]};
            for (int k = 0; k < 7; ++k) g[k] = members[k];
            if (U_arecco(g, 6) != 1 && N_toocct(g, 6, PTOL, own) != 0) return 1;
        }
        return 0;
    };
    if (spokes() != 0) return 1;

    // End magnitudes of the derivative curves from the network tangents.
    for (long i = 0; i <= n; ++i) {
        const long j = prev(i);
        Point Ls, Ejs, Rjs, Eis, Le, Eje, Rje, Eie;
        if (tangent(L[i], 0, &Ls) != 0 || tangent(E[j], 0, &Ejs) != 0 ||
            tangent(R[j], 0, &Rjs) != 0 || tangent(E[i], 0, &Eis) != 0 ||
            tangent(L[i], 1, &Le) != 0 || tangent(E[j], 1, &Eje) != 0 ||
            tangent(R[j], 1, &Rje) != 0 || tangent(E[i], 1, &Eie) != 0)
            return 1;
        // Each derivative curve must have, at either end, the length of the network curve that
        // leaves its boundary there. DR[j], for example, starts at the corner where L[i] begins
        // and ends where E[j] begins. Since A and DR are taken at j and B and DL at i, the loop
        // scales every curve exactly once.
        const struct {
            Curve *X;
            double t0, t1;
        } jobs[4] = {{DR[j], norm(Ls), norm(Ejs)},
                     {DL[i], norm(Rjs), norm(Eis)},
                     {B[i], norm(Le), norm(Eje)},
                     {A[j], norm(Rje), norm(Eie)}};
        for (const auto &job : jobs) {
            double f0 = 0, f1 = 0;
            // Both factors are found before the curve is changed. A curve of length 2 at its start
            // with target 3 gets f0 = 1.5.
            if (ratio(job.t0, job.X, 0, &f0) != 0 || ratio(job.t1, job.X, 1, &f1) != 0) return 1;
            if (rescale(job.X, f0, f1, own) != 0) return 1;
        }
    }

    // Twists, and the adjustment of the roles whose two twists disagree.
    bool fDL = true, fB = true, fA = true, fDR = true;
    const double ttol = MTOL * scale;
    for (long i = 0; i <= n; ++i) {
        const long j = prev(i);
        Point a1, b1, a2, b2, a3, b3, a4, b4;
        // The two derivative curves meeting at a patch corner each give a mixed derivative there.
        // The pairs are taken at the loop corner, the midpoint of side i, the centre and the
        // midpoint of side j, in that order.
        if (tangent(DR[j], 0, &a1) != 0 || tangent(DL[i], 0, &b1) != 0 ||
            tangent(DL[i], 1, &a2) != 0 || tangent(B[i], 0, &b2) != 0 ||
            tangent(B[i], 1, &a3) != 0 || tangent(A[j], 1, &b3) != 0 ||
            tangent(A[j], 0, &a4) != 0 || tangent(DR[j], 1, &b4) != 0)
            return 1;
        Point K1, K2, K3, K4;
        A_compoi(0.5, a1, 0.5, b1, &K1);
        A_compoi(0.5, a2, 0.5, b2, &K2);
        A_compoi(0.5, a3, 0.5, b3, &K3);
        A_compoi(0.5, a4, 0.5, b4, &K4);
        // A disagreement involves both curves that meet at the corner, so both are marked and both
        // receive the mean K as their common end derivative.
        if (norm(sub(a1, b1)) > ttol) fDL = fDR = false;
        if (norm(sub(a2, b2)) > ttol) fB = fDL = false;
        if (norm(sub(a3, b3)) > ttol) fA = fB = false;
        if (norm(sub(a4, b4)) > ttol) fDR = fA = false;
        if (!fDL && N_ascacb(DL[i], angle, DL[i], own, K1, K2) != 0) return 1;
        if (!fB && N_ascacb(B[i], 0.5 * angle, B[i], own, K2, K3) != 0) return 1;
        if (!fA && N_ascacb(A[j], 0.5 * angle, A[j], own, K4, K3) != 0) return 1;
        if (!fDR && N_ascacb(DR[j], angle, DR[j], own, K1, K4) != 0) return 1;
    }
    // Scaling and adjustment replaced derivative curves but not the boundary curves beside them,
    // so the groups have to be made compatible again before the patches are built.
    if (spokes() != 0) return 1;

    // The patches, and one knot vector along each inner curve.
    Surface **out = S_getsua(n, outStack);
    if (!out) return 1;
    for (long i = 0; i <= n; ++i) {
        const long j = prev(i);
        out[i] = S_getsus(outStack);
        if (!out[i]) return 1;
        U_inisur(out[i]);
        if (N_ascbbc(R[j], DR[j], E[i], B[i], L[i], DL[i], E[j], A[j], 1, out[i], own,
                     outStack) != 0)
            return 1;
    }
    for (long i = 0; i <= n; ++i) {
        // The seam along E[i] is the v direction of patch i and the u direction of patch next(i).
        // Each direction of a patch belongs to only one seam, so refining for one seam leaves the
        // others matched and a single pass is enough.
        Surface *S = out[i], *T = out[next(i)];
        KnotVector **pair = S_getkpa(1, own);
        if (!pair) return 1;
        pair[0] = S->vknt;
        pair[1] = T->uknt;
        KnotVector **lists = nullptr;
        if (N_kntmer(pair, 1, &lists, own) != 0) return 1;
        // The list's m is its last index, so a negative m means this patch lacks no knots. Knot
        // insertion leaves the shape of the patch unchanged.
        if (lists[0]->m >= 0 && N_toosrf(S, lists[0], 2, S, outStack, outStack) != 0) return 1;
        if (lists[1]->m >= 0 && N_toosrf(T, lists[1], 1, T, outStack, outStack) != 0) return 1;
    }
    *patches = out;
    *centre = P;
    *normal = Nrm;
    return 0;
}

}  // extern "C"
