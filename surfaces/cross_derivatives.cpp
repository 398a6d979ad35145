// Cross-boundary derivative curves: blended between two end frames along a
// boundary, combined from two direction curves with interpolated
// coefficients, or taken from a surface side with new end values and end
// twists.

#include <cmath>

#include "numerics/line_meet.h"
#include "queries/surface_support.h"
#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

Point sub(Point A, Point B) { return Point{A.x - B.x, A.y - B.y, A.z - B.z}; }
Point add(Point A, double s, Point B) { return Point{A.x + s * B.x, A.y + s * B.y, A.z + s * B.z}; }
double dot(Point A, Point B) { return A.x * B.x + A.y * B.y + A.z * B.z; }
double length(Point A) { return std::sqrt(dot(A, A)); }
Point cross(Point A, Point B) {
    return Point{A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

// The closest approach of the line through A along U and the line through
// B along W; 17 under "N_ASCCBD" when the lines are parallel.
short meet(Point A, Point U, Point B, Point W, Point *X) {
    return knotwork::detail::meet_lines(A, U, B, W, X, "N_ASCCBD");
}

// The components of P in the frame (T, B) at the boundary point E:
// alpha along T (per unit of T's length) and beta along the unit B.
short components(Point E, Point T, Point B, Point P, double *alpha, double *beta) {
    Point X, Y;
    if (meet(E, T, add(E, 1.0, P), B, &X) != 0) return 1;
    if (meet(E, B, add(E, 1.0, P), T, &Y) != 0) return 1;
    const Point x = sub(X, E), y = sub(Y, E);
    *alpha = length(x) / length(T);
    if (dot(x, T) < 0) *alpha = -*alpha;
    *beta = length(y);
    if (dot(y, B) < 0) *beta = -*beta;
    return 0;
}

// A linear function on [0, 1] from f0 to f1, on stack.
CurveFunction *linear_function(double f0, double f1, AllocationStack *stack) {
    CurveFunction *f = S_getcfn(1, 1, 3, stack);
    if (!f) return nullptr;
    f->cvl->f[0] = f0;
    f->cvl->f[1] = f1;
    const double K[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) f->knt->U[k] = K[k];
    return f;
}

// A control point with the position P, weighted by w unless w is absent.
ControlPoint placed(Point P, double w) {
    if (knotwork::detail::is_absent_w(w)) return ControlPoint{P.x, P.y, P.z, KW_ABSENT_W};
    return ControlPoint{w * P.x, w * P.y, w * P.z, w};
}

// f C with the knots of C restored after a successful product.
short product_keeping_knots(CurveFunction *f, Curve *C, Curve *out, AllocationStack *stack) {
    const long m = C->knt->m;
    double *saved = S_getr1d(m, stack);
    if (!saved) return 1;
    for (long k = 0; k <= m; ++k) saved[k] = C->knt->U[k];
    if (N_sympfc(f, C, out, stack) != 0) return 1;
    for (long k = 0; k <= m; ++k) C->knt->U[k] = saved[k];
    return 0;
}

// The corners of a side in BoundarySide order: (u, v) at its start and end.
void side_corners(const Surface *S, short side, double uv[2][2]) {
    const double u0 = S->uknt->U[0], u1 = S->uknt->U[S->uknt->m];
    const double v0 = S->vknt->U[0], v1 = S->vknt->U[S->vknt->m];
    const double us = side == 2 ? u1 : u0, vs = side == 4 ? v1 : v0;
    uv[0][0] = us;
    uv[0][1] = vs;
    uv[1][0] = side <= 2 ? us : u1;
    uv[1][1] = side <= 2 ? v1 : vs;
}

}  // namespace

extern "C" {

short N_asccbd(Curve *E, Curve *out, AllocationStack *stack, Point N0, Point N1, Point P0,
               Point P1) {
    LocalStack own;
    const double a = coons::first_knot(E), b = coons::last_knot(E);
    Point Da[2], Db[2];
    if (N_curder(E, a, 1, 1, Da) != 0 || N_curder(E, b, 1, 1, Db) != 0) return 1;
    const Point Ea = coons::solid(Da[0]), Ta = coons::solid(Da[1]);
    const Point Eb = coons::solid(Db[0]), Tb = coons::solid(Db[1]);
    Point B0 = cross(coons::solid(N0), Ta), B1 = cross(coons::solid(N1), Tb);
    if (G_vecnip(&B0) != 0 || G_vecnip(&B1) != 0) return 1;
    P0 = coons::solid(P0);
    P1 = coons::solid(P1);
    double alpha0 = 0, beta0 = 0, alpha1 = 0, beta1 = 0;
    if (components(Ea, Ta, B0, P0, &alpha0, &beta0) != 0) return 1;
    if (components(Eb, Tb, B1, P1, &alpha1, &beta1) != 0) return 1;

    CurveFunction *alpha = linear_function(alpha0, alpha1, own);
    if (!alpha) return 1;
    CurveFunction *beta = linear_function(beta0, beta1, own);
    if (!beta) return 1;
    Curve dE, B, aE, bB;
    U_inicur(&dE);
    U_inicur(&B);
    U_inicur(&aE);
    U_inicur(&bB);
    if (N_symcrd(E, &dE, own) != 0) return 1;
    if (U_getcur(&B, 1, 1, 3, own) != 0) return 1;
    A_poicpt(B0, &B.pol->Pw[0]);
    A_poicpt(B1, &B.pol->Pw[1]);
    const double K[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) B.knt->U[k] = K[k];
    if (N_sympfc(alpha, &dE, &aE, own) != 0) return 1;
    if (N_sympfc(beta, &B, &bB, own) != 0) return 1;
    if (N_symscc(&aE, &bB, 1, out, stack) != 0) return 1;
    const long n = out->pol->n;
    out->pol->Pw[0] = placed(P0, out->pol->Pw[0].w);
    out->pol->Pw[n] = placed(P1, out->pol->Pw[n].w);
    return 0;
}

short N_asccd2(Curve *C1, Curve *C2, Point *V, double *t, long n, Curve *out,
               AllocationStack *stack) {
    const char *name = "N_ASCCD2";
    if (coons::is_rational_curve(C1) || coons::is_rational_curve(C2))
        return fail(KW_ERR_ARGUMENT, name);
    if (!coons::same_range(C1, C2)) return fail(KW_ERR_ARGUMENT, name);
    if (n < 1) return fail(KW_ERR_ARGUMENT, name);
    if (t[0] != coons::first_knot(C1) || t[n] != coons::last_knot(C1))
        return fail(KW_ERR_ARGUMENT, name);

    LocalStack own;
    double *ca = S_getr1d(n, own);
    if (!ca) return 1;
    double *cb = S_getr1d(n, own);
    if (!cb) return 1;
    RealMatrix A;
    M_inirma(&A);
    if (M_getrma(&A, 2, 1, KW_MATRIX_FULL, 0, own) != 0) return 1;
    for (long i = 0; i <= n; ++i) {
        Point X, Y;
        if (N_curevn(C1, t[i], 1, &X) != 0 || N_curevn(C2, t[i], 1, &Y) != 0) return 1;
        X = coons::solid(X);
        Y = coons::solid(Y);
        const Point R = coons::solid(V[i]);
        const double col0[3] = {X.x, X.y, X.z}, col1[3] = {Y.x, Y.y, Y.z};
        double rhs[3] = {R.x, R.y, R.z}, x[2] = {0, 0};
        for (int r = 0; r < 3; ++r) {
            A.rows[r][0] = col0[r];
            A.rows[r][1] = col1[r];
        }
        if (M_lsslsy(&A, rhs, x) != 0) return 1;
        ca[i] = x[0];
        cb[i] = x[1];
    }
    const short degree = n == 1 ? 1 : 2;
    CurveFunction fa, fb;
    U_inicfn(&fa);
    U_inicfn(&fb);
    if (N_fitgfu(ca, n, degree, t, &fa, own) != 0) return 1;
    if (N_fitgfu(cb, n, degree, t, &fb, own) != 0) return 1;
    Curve aC, bC;
    U_inicur(&aC);
    U_inicur(&bC);
    if (product_keeping_knots(&fa, C1, &aC, own) != 0) return 1;
    if (product_keeping_knots(&fb, C2, &bC, own) != 0) return 1;
    return N_symscc(&aC, &bC, 1, out, stack);
}

short N_ascdfb(Surface *S, short side, Point *V0, Point *V1, Point *T0, Point *T1, Curve *out,
               AllocationStack *stack) {
    if (!V0 && !V1 && !T0 && !T1) return N_symcbn(S, side, out, stack);
    LocalStack own;
    Curve D0;
    U_inicur(&D0);
    if (N_symcbn(S, side, &D0, own) != 0) return 1;
    const long n = D0.pol->n, m = D0.knt->m;
    const short p = D0.p;
    const double *U = D0.knt->U;

    // End data, from the surface where not given.
    double uv[2][2];
    side_corners(S, side, uv);
    Point *given_V[2] = {V0, V1}, *given_T[2] = {T0, T1};
    Point Vend[2], Tend[2];
    for (int e = 0; e < 2; ++e) {
        if (given_V[e] && given_T[e]) {
            Vend[e] = *given_V[e];
            Tend[e] = *given_T[e];
            continue;
        }
        Point **D = knotwork::detail::surface_derivatives(S, uv[e][0], uv[e][1], 1, 1,
                                                          KW_TABLE_RECTANGLE, 1, own);
        if (!D) return 1;
        Vend[e] = given_V[e] ? *given_V[e] : (side <= 2 ? D[1][0] : D[0][1]);
        Tend[e] = given_T[e] ? *given_T[e] : D[1][1];
    }
    for (int e = 0; e < 2; ++e) {
        Vend[e] = coons::solid(Vend[e]);
        Tend[e] = coons::solid(Tend[e]);
    }

    if (n > 3) {
        // Interpolation at the Greville abscissae of the inner control points.
        const long last = n - 2;
        double *t = S_getr1d(last, own);
        if (!t) return 1;
        Point *Q = S_getp1d(last, own);
        if (!Q) return 1;
        t[0] = U[0];
        t[last] = U[m];
        Q[0] = Vend[0];
        Q[last] = Vend[1];
        for (long k = 1; k <= n - 3; ++k) {
            double s = 0;
            for (long j = k + 2; j <= k + p + 1; ++j) s += U[j];
            t[k] = s / p;
            if (N_curevn(&D0, t[k], 1, &Q[k]) != 0) return 1;
            Q[k] = coons::solid(Q[k]);
        }
        return N_fitcdu(Q, last, 1, t, D0.knt, p, &Tend[0], &Tend[1], out, stack);
    }
    if (p == 3) return N_fither(Vend[0], Vend[1], Tend[0], Tend[1], out, stack);

    // Quadratic (and, for degree 1, the same quadratic on the side's range).
    const double a = U[0], b = U[m];
    const double k = (p == 2 && n == 3) ? U[3] : 0.5 * (a + b);
    if (U_curchk(out, 3, 2, 6, "N_ASCDFB", stack) != 0) return 1;
    const double h0 = 0.5 * (k - a), h1 = 0.5 * (b - k);
    A_poicpt(Vend[0], &out->pol->Pw[0]);
    A_poicpt(add(Vend[0], h0, Tend[0]), &out->pol->Pw[1]);
    A_poicpt(add(Vend[1], -h1, Tend[1]), &out->pol->Pw[2]);
    A_poicpt(Vend[1], &out->pol->Pw[3]);
    const double K[7] = {a, a, a, k, b, b, b};
    for (int j = 0; j < 7; ++j) out->knt->U[j] = K[j];
    return 0;
}

}  // extern "C"
