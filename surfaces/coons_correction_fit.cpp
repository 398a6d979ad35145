// The bicubic correction surface of a Coons construction fitted to points:
// its outer two rings are the refined corner patch of the boundary data,
// its inner control points solve the least-squares problem directly by
// singular values.

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

const char *const kName = "N_ASCGTN";

// A missing z counts as 0 here, so 2-D and 3-D curve data can meet at the same corner.
Point mean(Point A, Point B) {
    Point r;
    A_compoi(0.5, coons::solid(A), 0.5, coons::solid(B), &r);
    return r;
}

// Adds the z values as they stand, without testing for a missing one, so both points must already
// be 3-D.
Point add(Point P, double s, Point Q) { return Point{P.x + s * Q.x, P.y + s * Q.y, P.z + s * Q.z}; }

struct Jet {
    Point P, T;  // point and first derivative
};

// Both parts come from one evaluation and are made 3-D, so the corner formulas need no further
// test for a missing z.
short jet(Curve *C, double t, Jet *j) {
    Point D[2];
    if (N_curder(C, t, 1, 1, D) != 0) return 1;
    j->P = coons::solid(D[0]);
    j->T = coons::solid(D[1]);
    return 0;
}

// The interior knots to insert into one direction of T: V[4..nu] when
// given (clamped as V[0] = V[3] = lo, V[nu+1] = V[nu+4] = hi and not
// decreasing in V[4..nu+1]), else placed from the parameters near the
// knots of the four curves along that direction (the earlier curve wins a
// tie).
short new_knots(const double *given, double lo, double hi, const double *t, long np, long nu,
                Curve *const scan[4], double *X, AllocationStack *stack) {
    // Highest index of a cubic knot vector whose highest control point index is nu, that is nu + 3
    // + 1.
    const long m = nu + 4;
    if (given) {
        if (given[nu + 1] != given[m] || given[0] != given[3] || given[0] != lo ||
            given[m] != hi)
            return fail(KW_ERR_ARGUMENT, kName);
        for (long j = 4; j <= nu; ++j)
            if (given[j] > given[j + 1]) return fail(KW_ERR_ARGUMENT, kName);
        // X starts at the first interior knot: with nu = 6 the knots V[4], V[5], V[6] go to X[0],
        // X[1], X[2].
        for (long j = 4; j <= nu; ++j) X[j - 4] = given[j];
        return 0;
    }
    long L = 0;
    double *list = coons::parameter_list(lo, t, np, hi, &L, stack);
    if (!list) return 1;
    double *K = S_getr1d(m, stack);
    if (!K) return 1;
    coons::KnotScan scans[4];
    // Each scan starts at index p + 1 of its own curve, past the clamped start knots.
    for (int k = 0; k < 4; ++k) scans[k] = {scan[k], scan[k]->p + 1L};
    if (coons::window_knots(list, L, nu, 3, scans, 4, coons::kEarlierWins, K, stack) != 0)
        return 1;
    for (long j = 4; j <= nu; ++j) X[j - 4] = K[j];
    return 0;
}

// The cubic Hermite polynomials on [0, 1]: H0, H1, G0, G1.
void hermite(double x, double h[4]) {
    // H0 and H1 weigh the values at the two ends, G0 and G1 the derivatives there. At x = 0.5 they
    // are 0.5, 0.5, 0.125 and -0.125.
    h[0] = 1 - 3 * x * x + 2 * x * x * x;
    h[1] = 3 * x * x - 2 * x * x * x;
    h[2] = x - 2 * x * x + x * x * x;
    h[3] = x * x * x - x * x;
}

}  // namespace

extern "C" {

// Only the correction T goes into result, not the blended surface, which is the loft across u plus
// the loft across v less T. Corner data fixes T's outer two rings. Each point Q[k] then gives one
// linear equation for the inner control points.
short N_ascgtn(OppositeCurvePair uPair, OppositeCurvePair uDerivs, OppositeCurvePair vPair,
               OppositeCurvePair vDerivs, Point *Q, long n, double *u, double *v, long nu,
               long nv, double *uKnots, double *vKnots, Surface *result,
               AllocationStack *stack) {
    LocalStack own;
    Curve *A0 = uPair[0], *A1 = uPair[1], *B0 = vPair[0], *B1 = vPair[1];
    Curve *DA0 = uDerivs[0], *DA1 = uDerivs[1], *DB0 = vDerivs[0], *DB1 = vDerivs[1];
    Curve *const kinds[8] = {A0, A1, B0, B1, DA0, DA1, DB0, DB1};
    for (Curve *c : kinds)
        if (coons::is_rational_curve(c)) return fail(KW_ERR_ARGUMENT, kName);
    // Two rings on each side are fixed, so the free indices run from 2 to nu - 2 and 2 to nv - 2.
    // With nu = 3 none would be left.
    if (nu <= 3 || nv <= 3) return fail(KW_ERR_ARGUMENT, kName);
    const long free = (nu - 3) * (nv - 3);
    // There must be at least as many points as unknowns: nu = 6 and nv = 5 give 3 * 2 = 6
    // unknowns, so n must be 5 or more.
    if (n + 1 < free) return fail(KW_ERR_ARGUMENT, kName);
    if (!coons::same_range(A1, A0) || !coons::same_range(DA0, A0) ||
        !coons::same_range(DA1, A0) || !coons::same_range(B1, B0) ||
        !coons::same_range(DB0, B0) || !coons::same_range(DB1, B0))
        return fail(KW_ERR_ARGUMENT, kName);
    const double a = coons::first_knot(A0), b = coons::last_knot(A0);
    const double c = coons::first_knot(B0), d = coons::last_knot(B0);
    const double du = b - a, dv = d - c;

    // The corner patch on the caller's stack.
    U_inisur(result);
    if (U_getsur(result, 3, 3, 3, 3, 7, 7, stack) != 0) return 1;
    coons::bezier_knots(result->uknt->U, a, b);
    coons::bezier_knots(result->vknt->U, c, d);
    const struct {
        Curve *A, *B, *DA, *DB;
        double ua, vb;
        int k0, l0;  // corner index in the 4 x 4 net
        double su, sv, st;  // signs along u, along v, of the twist
    } corners[4] = {{A0, B0, DA0, DB0, a, c, 0, 0, 1, 1, 1},
                    {A0, B1, DA0, DB1, b, c, 3, 0, -1, 1, -1},
                    {A1, B0, DA1, DB0, a, d, 0, 3, 1, -1, -1},
                    {A1, B1, DA1, DB1, b, d, 3, 3, -1, -1, 1}};
    Point bkl[4][4];
    for (const auto &k : corners) {
        Jet jA, jB, jDA, jDB;
        if (jet(k.A, k.ua, &jA) != 0 || jet(k.B, k.vb, &jB) != 0 || jet(k.DA, k.ua, &jDA) != 0 ||
            jet(k.DB, k.vb, &jDB) != 0)
            return 1;
        // A derivative curve of the u pair holds the derivative across v, and one of the v pair
        // the derivative across u. Each corner quantity therefore has two sources, and averaging
        // splits any mismatch evenly.
        const Point P = mean(jA.P, jB.P), Su = mean(jA.T, jDB.P), Sv = mean(jB.T, jDA.P);
        const Point tau = mean(jDA.T, jDB.T);
        // The net index next to the corner, counted inwards: 0 leads to 1 and 3 leads to 2.
        const int ki = k.k0 == 0 ? 1 : 2, lj = k.l0 == 0 ? 1 : 2;
        bkl[k.k0][k.l0] = P;
        bkl[ki][k.l0] = add(P, k.su * du / 3.0, Su);
        bkl[k.k0][lj] = add(P, k.sv * dv / 3.0, Sv);
        // The inner point is the sum of its two edge neighbours less the corner, plus the twist
        // term. With du = 3 and dv = 6 the twist weight is 2 in size, negative where just one
        // direction runs backwards from its corner. Both neighbours must be set first.
        A_bilpoi(k.st * du * dv / 9.0, tau, 1.0, bkl[k.k0][lj], 1.0, bkl[ki][k.l0], -1.0,
                 bkl[k.k0][k.l0], &bkl[ki][lj]);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) A_poicpt(bkl[i][j], &result->net->Pw[i][j]);

    // Knots of T, inserted in place on the caller's stack.
    Curve *const along_u[4] = {A0, A1, DA0, DA1}, *const along_v[4] = {B0, B1, DB0, DB1};
    double *Xu = S_getr1d(nu - 4, own);
    if (!Xu) return 1;
    double *Xv = S_getr1d(nv - 4, own);
    if (!Xv) return 1;
    if (new_knots(uKnots, a, b, u, n, nu, along_u, Xu, own) != 0) return 1;
    KnotVector KXu{nu - 4, Xu};
    // Knot insertion keeps the shape of T while adding control points. Because the net is refined
    // before fitting, changing the inner points later leaves T's boundary positions and first
    // cross derivatives alone.
    if (N_toosrf(result, &KXu, 1, result, stack, stack) != 0) return 1;
    if (new_knots(vKnots, c, d, v, n, nv, along_v, Xv, own) != 0) return 1;
    KnotVector KXv{nv - 4, Xv};
    if (N_toosrf(result, &KXv, 2, result, stack, stack) != 0) return 1;

    // Observation system M x = r for the free control points.
    RealMatrix M;
    M_inirma(&M);
    // Sizes are highest indices: n + 1 rows, one per point, and one column per free control point.
    if (M_getrma(&M, n, free - 1, KW_MATRIX_FULL, 0, own) != 0) return 1;
    Point *r = S_getp1d(n, own);
    if (!r) return 1;
    ControlPoint **T = result->net->Pw;
    for (long k = 0; k <= n; ++k) {
        double *row = M.rows[k];
        for (long j = 0; j < free; ++j) row[j] = 0.0;
        double hs[4], ht[4];
        hermite((u[k] - a) / du, hs);
        hermite((v[k] - c) / dv, ht);
        Curve *curves[8] = {A0, A1, DA0, DA1, B0, B1, DB0, DB1};
        const double at[8] = {u[k], u[k], u[k], u[k], v[k], v[k], v[k], v[k]};
        // Weights in the order of curves. The derivative curves are taken per unit of u or v while
        // the polynomials live on [0, 1], hence the factors dv and du.
        const double f[8] = {ht[0], ht[1], dv * ht[2], dv * ht[3],
                             hs[0], hs[1], du * hs[2], du * hs[3]};
        Point R = coons::solid(Q[k]);
        for (int e = 0; e < 8; ++e) {
            Point E;
            if (N_curevn(curves[e], at[e], 1, &E) != 0) return 1;
            // Taking away all eight terms leaves Q[k] less both lofts, which should equal -T at
            // this parameter pair.
            R = add(R, -f[e], coons::solid(E));
        }
        double Nu[4], Nv[4];
        long su = 0, sv = 0;
        if (N_kntalb(result->uknt, 3, u[k], 1, Nu, &su) != 0) return 1;
        if (N_kntalb(result->vknt, 3, v[k], 1, Nv, &sv) != 0) return 1;
        for (int e = 0; e < 4; ++e)
            for (int g = 0; g < 4; ++g) {
                // Only the control points su - 3 to su and sv - 3 to sv have nonzero cubic basis
                // values here.
                const long i = su - 3 + e, j = sv - 3 + g;
                const double w = Nu[e] * Nv[g];
                if (i >= 2 && i <= nu - 2 && j >= 2 && j <= nv - 2) {
                    // T enters the sum with a minus sign, so free points get negative coefficients
                    // while known ones move to the right side with a plus. Columns run through i
                    // first: with nu = 6, i = 3 and j = 3 use column 1 * 3 + 1 = 4.
                    row[(j - 2) * (nu - 3) + (i - 2)] -= w;
                } else {
                    Point P;
                    A_euclid(T[i][j], &P);
                    R = add(R, w, P);
                }
            }
        r[k] = R;
    }
    double *W = S_getr1d(free - 1, own);
    if (!W) return 1;
    double **V = S_getr2d(free - 1, free - 1, own);
    if (!V) return 1;
    ControlPoint *x = S_getc1d(free - 1, own);
    if (!x) return 1;
    if (M_svdcpf(M.rows, W, V, n, free - 1) != 0) return 1;
    // Needs the matrix, W and V as M_svdcpf left them, so the factorisation must come first.
    if (M_svdsbf(M.rows, W, V, n, free - 1, r, 1, 1, x) != 0) return 1;
    long e = 0;
    for (long j = 2; j <= nv - 2; ++j)
        for (long i = 2; i <= nu - 2; ++i) {
            // This loop order must match the column formula used for row, or solved points would
            // land in the wrong places.
            T[i][j] = x[e++];
            // Marks the point as non-rational, in line with the input curves.
            T[i][j].w = KW_ABSENT_W;
        }
    return 0;
}

}  // extern "C"
