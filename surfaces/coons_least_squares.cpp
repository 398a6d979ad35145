// Cross-boundary derivative curves fitted by least squares so that the
// bicubically blended Coons surface of four boundaries comes closest to
// points with known parameters, with equal twists at each corner.

#include "surfaces/coons_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace coons = knotwork::detail::coons;

const char *const kName = "N_ASCCD3";

Point add(Point P, double s, Point Q) { return Point{P.x + s * Q.x, P.y + s * Q.y, P.z + s * Q.z}; }

// Point and first derivative of a curve at a parameter, made 3-D.
short point_and_tangent(Curve *C, double u, Point *P, Point *T) {
    Point D[2];
    if (N_curder(C, u, 1, 1, D) != 0) return 1;
    *P = coons::solid(D[0]);
    *T = coons::solid(D[1]);
    return 0;
}

// Given knots: clamped at the end (last two equal), on [lo, hi], and
// non-decreasing.
bool given_knots_usable(const double *K, long m, double lo, double hi) {
    if (K[m - 1] != K[m] || K[0] != lo || K[m] != hi) return false;
    for (long k = 0; k < m; ++k)
        if (K[k] > K[k + 1]) return false;
    return true;
}

// The knots of one pair of derivative curves into K[0..n+p+1]: copied when
// given, else placed from the parameters and the knots of the two
// boundaries B0, B1 along the pair (the later boundary wins a tie).
short pair_knots(const double *given, double lo, double hi, const double *t, long np, short p,
                 long n, Curve *B0, Curve *B1, double *K, AllocationStack *stack) {
    const long m = n + p + 1;
    if (given) {
        if (!given_knots_usable(given, m, lo, hi)) return fail(KW_ERR_ARGUMENT, kName);
        for (long k = 0; k <= m; ++k) K[k] = given[k];
        return 0;
    }
    long L = 0;
    double *list = coons::parameter_list(lo, t, np, hi, &L, stack);
    if (!list) return 1;
    coons::KnotScan scans[2] = {{B0, B0->p + 1L}, {B1, B1->p + 1L}};
    return coons::window_knots(list, L, n, p, scans, 2, coons::kLaterWins, K, stack);
}

// One end derivative of a derivative curve: g (x - F), with x the variable
// next to the fixed end control point F; g = deg/span at the start and
// -deg/span at the end.
struct EndTerm {
    long column;
    double g;
    Point F;
};

// Cubic Bernstein values at s in [0, 1].
void bernstein3(double s, double B[4]) {
    const double r = 1.0 - s;
    B[0] = r * r * r;
    B[1] = 3.0 * s * r * r;
    B[2] = 3.0 * s * s * r;
    B[3] = s * s * s;
}

}  // namespace

extern "C" {

short N_asccd3(OppositeCurvePair uPair, OppositeCurvePair vPair, Point *Q, long n, double *u,
               double *v, short p, short q, long nA, long nB, double *uKnots, double *vKnots,
               OppositeCurvePair uDerivs, OppositeCurvePair vDerivs, AllocationStack *stack) {
    LocalStack own;
    Curve *A0 = uPair[0], *A1 = uPair[1], *B0 = vPair[0], *B1 = vPair[1];
    if (coons::is_rational_curve(A0) || coons::is_rational_curve(A1) ||
        coons::is_rational_curve(B0) || coons::is_rational_curve(B1))
        return fail(KW_ERR_ARGUMENT, kName);
    if (p < 2 || q < 2) return fail(KW_ERR_ARGUMENT, kName);
    if (!coons::same_range(A0, A1) || !coons::same_range(B0, B1))
        return fail(KW_ERR_ARGUMENT, kName);
    // Every derivative curve needs an inner control point and a knot vector.
    if (nA < 2 || nA < p || nB < 2 || nB < q) return fail(KW_ERR_ARGUMENT, kName);

    const double a = coons::first_knot(A0), b = coons::last_knot(A0);
    const double c = coons::first_knot(B0), d = coons::last_knot(B0);
    const double du = b - a, dv = d - c;

    // Corner table: points and first derivatives.
    Point A0a, dA0a, B0c, dB0c, A0b, dA0b, B1c, dB1c, A1a, dA1a, B0d, dB0d, A1b, dA1b, B1d,
        dB1d;
    if (point_and_tangent(A0, a, &A0a, &dA0a) != 0 || point_and_tangent(B0, c, &B0c, &dB0c) != 0 ||
        point_and_tangent(A0, b, &A0b, &dA0b) != 0 || point_and_tangent(B1, c, &B1c, &dB1c) != 0 ||
        point_and_tangent(A1, a, &A1a, &dA1a) != 0 || point_and_tangent(B0, d, &B0d, &dB0d) != 0 ||
        point_and_tangent(A1, b, &A1b, &dA1b) != 0 || point_and_tangent(B1, d, &B1d, &dB1d) != 0)
        return 1;
    Point P00, P10, P01, P11;
    A_compoi(0.5, A0a, 0.5, B0c, &P00);
    A_compoi(0.5, A0b, 0.5, B1c, &P10);
    A_compoi(0.5, A1a, 0.5, B0d, &P01);
    A_compoi(0.5, A1b, 0.5, B1d, &P11);

    // Results on the caller's stack: DA0, DB0, DA1, DB1.
    const long mA = nA + p + 1, mB = nB + q + 1;
    Curve *DA0 = uDerivs[0], *DA1 = uDerivs[1], *DB0 = vDerivs[0], *DB1 = vDerivs[1];
    if (U_getcur(DA0, nA, p, mA, stack) != 0 || U_getcur(DB0, nB, q, mB, stack) != 0 ||
        U_getcur(DA1, nA, p, mA, stack) != 0 || U_getcur(DB1, nB, q, mB, stack) != 0)
        return 1;

    double *KA = DA0->knt->U, *KB = DB0->knt->U;
    if (pair_knots(uKnots, a, b, u, n, p, nA, A0, A1, KA, own) != 0) return 1;
    for (long k = 0; k <= mA; ++k) DA1->knt->U[k] = KA[k];
    if (pair_knots(vKnots, c, d, v, n, q, nB, B0, B1, KB, own) != 0) return 1;
    for (long k = 0; k <= mB; ++k) DB1->knt->U[k] = KB[k];

    const double dA0 = KA[p + 1] - KA[0], dA1 = KA[mA] - KA[mA - p - 1];
    const double dB0 = KB[q + 1] - KB[0], dB1 = KB[mB] - KB[mB - q - 1];
    A_poicpt(dB0c, &DA0->pol->Pw[0]);
    A_poicpt(dB1c, &DA0->pol->Pw[nA]);
    A_poicpt(dB0d, &DA1->pol->Pw[0]);
    A_poicpt(dB1d, &DA1->pol->Pw[nA]);
    A_poicpt(dA0a, &DB0->pol->Pw[0]);
    A_poicpt(dA1a, &DB0->pol->Pw[nB]);
    A_poicpt(dA0b, &DB1->pol->Pw[0]);
    A_poicpt(dA1b, &DB1->pol->Pw[nB]);

    // Columns of the variables.
    const auto colA0 = [&](long i) { return i - 1; };
    const auto colA1 = [&](long i) { return nA - 2 + i; };
    const auto colB0 = [&](long j) { return 2 * nA - 3 + j; };
    const auto colB1 = [&](long j) { return 2 * nA + nB - 4 + j; };
    const long N = 2 * nA + 2 * nB - 5;  // highest variable index

    // The known corner net of T and, for the four twist points, their
    // dependence on one variable of each derivative curve.
    Point bk[4][4];
    bk[0][0] = P00;
    bk[1][0] = add(P00, du / 3.0, dA0a);
    bk[0][1] = add(P00, dv / 3.0, dB0c);
    bk[3][0] = P10;
    bk[2][0] = add(P10, -du / 3.0, dA0b);
    bk[3][1] = add(P10, dv / 3.0, dB1c);
    bk[0][3] = P01;
    bk[1][3] = add(P01, du / 3.0, dA1a);
    bk[0][2] = add(P01, -dv / 3.0, dB0d);
    bk[3][3] = P11;
    bk[2][3] = add(P11, -du / 3.0, dA1b);
    bk[3][2] = add(P11, -dv / 3.0, dB1d);
    const double pa = static_cast<double>(p), qb = static_cast<double>(q);
    struct Twist {
        int k, l;
        double sigma;
        EndTerm A, B;
    } tw[4] = {
        {1, 1, 1.0, {colA0(1), pa / dA0, dB0c}, {colB0(1), qb / dB0, dA0a}},
        {2, 1, -1.0, {colA0(nA - 1), -pa / dA1, dB1c}, {colB1(1), qb / dB0, dA0b}},
        {1, 2, -1.0, {colA1(1), pa / dA0, dB0d}, {colB0(nB - 1), -qb / dB1, dA1a}},
        {2, 2, 1.0, {colA1(nA - 1), -pa / dA1, dB1d}, {colB1(nB - 1), -qb / dB1, dA1b}},
    };
    const double h = du * dv / 18.0;
    for (const Twist &t : tw) {
        // base = b[k][l±1 side] + b[..] - corner, from the neighbouring edge points.
        const int k0 = t.k == 1 ? 0 : 3, l0 = t.l == 1 ? 0 : 3;
        Point base{bk[t.k][l0].x + bk[k0][t.l].x - bk[k0][l0].x,
                   bk[t.k][l0].y + bk[k0][t.l].y - bk[k0][l0].y,
                   bk[t.k][l0].z + bk[k0][t.l].z - bk[k0][l0].z};
        base = add(base, -t.sigma * h * t.A.g, t.A.F);
        base = add(base, -t.sigma * h * t.B.g, t.B.F);
        bk[t.k][t.l] = base;
    }

    // Observation system M x = r.
    RealMatrix M;
    M_inirma(&M);
    if (M_getrma(&M, n, N, KW_MATRIX_FULL, 0, own) != 0) return 1;
    for (long k = 0; k <= n; ++k)
        for (long j = 0; j <= N; ++j) M.rows[k][j] = 0.0;
    Point *r = S_getp1d(n, own);
    if (!r) return 1;
    double NA[knotwork::detail::kMaxDegree + 1], NB[knotwork::detail::kMaxDegree + 1];
    for (long k = 0; k <= n; ++k) {
        double beta[4], gamma[4];
        long spanA = 0, spanB = 0;
        if (N_kntalb(DA0->knt, p, u[k], 1, NA, &spanA) != 0) return 1;
        if (N_kntalb(DB0->knt, q, v[k], 1, NB, &spanB) != 0) return 1;
        const double s = (u[k] - a) / du, t = (v[k] - c) / dv;
        bernstein3(s, beta);
        bernstein3(t, gamma);
        const double H0t = 1 - 3 * t * t + 2 * t * t * t, H1t = 3 * t * t - 2 * t * t * t;
        const double G0t = t - 2 * t * t + t * t * t, G1t = t * t * t - t * t;
        const double H0s = 1 - 3 * s * s + 2 * s * s * s, H1s = 3 * s * s - 2 * s * s * s;
        const double G0s = s - 2 * s * s + s * s * s, G1s = s * s * s - s * s;
        Point X = coons::solid(Q[k]), E;
        Curve *curves[4] = {A0, A1, B0, B1};
        const double params[4] = {u[k], u[k], v[k], v[k]};
        const double blend[4] = {H0t, H1t, H0s, H1s};
        for (int e = 0; e < 4; ++e) {
            if (N_curevn(curves[e], params[e], 1, &E) != 0) return 1;
            X = add(X, -blend[e], coons::solid(E));
        }
        double *row = M.rows[k];
        for (long e = 0; e <= p; ++e) {
            const long i = spanA - p + e;
            const double f0 = dv * G0t * NA[e], f1 = dv * G1t * NA[e];
            if (i == 0 || i == nA) {
                Point F0, F1;
                A_euclid(DA0->pol->Pw[i], &F0);
                A_euclid(DA1->pol->Pw[i], &F1);
                X = add(add(X, -f0, F0), -f1, F1);
            } else {
                row[colA0(i)] += f0;
                row[colA1(i)] += f1;
            }
        }
        for (long e = 0; e <= q; ++e) {
            const long j = spanB - q + e;
            const double f0 = du * G0s * NB[e], f1 = du * G1s * NB[e];
            if (j == 0 || j == nB) {
                Point F0, F1;
                A_euclid(DB0->pol->Pw[j], &F0);
                A_euclid(DB1->pol->Pw[j], &F1);
                X = add(add(X, -f0, F0), -f1, F1);
            } else {
                row[colB0(j)] += f0;
                row[colB1(j)] += f1;
            }
        }
        // -T: its known part moves to r with a plus sign.
        for (int kk = 0; kk < 4; ++kk)
            for (int l = 0; l < 4; ++l) X = add(X, beta[kk] * gamma[l], bk[kk][l]);
        for (const Twist &tv : tw) {
            const double bg = beta[tv.k] * gamma[tv.l];
            row[tv.A.column] -= bg * tv.sigma * h * tv.A.g;
            row[tv.B.column] -= bg * tv.sigma * h * tv.B.g;
        }
        r[k] = X;
    }

    // Normal equations, bordered by the four corner constraints
    // xB - (gA / gB) xA = FB - (gA / gB) FA.
    RealMatrix Mt, MtM;
    M_inirma(&Mt);
    M_inirma(&MtM);
    if (M_rmatrp(&M, &Mt, own, own) != 0) return 1;
    if (M_rmamul(&Mt, &M, &MtM, own) != 0) return 1;
    const long order = N + 4;  // highest index of the bordered system
    double **S = S_getr2d(order, order, own);
    if (!S) return 1;
    Point *rhs = S_getp1d(order, own);
    if (!rhs) return 1;
    if (M_rmapoi(&Mt, r, rhs) != 0) return 1;
    for (long i = 0; i <= order; ++i)
        for (long j = 0; j <= order; ++j) S[i][j] = (i <= N && j <= N) ? MtM.rows[i][j] : 0.0;
    // Rows in corner order (a, c), (a, d), (b, c), (b, d).
    const int corner_rows[4] = {0, 2, 1, 3};
    for (int k = 0; k < 4; ++k) {
        const EndTerm &A = tw[corner_rows[k]].A, &B = tw[corner_rows[k]].B;
        const double ratio = A.g / B.g;
        const long row = N + 1 + k;
        S[row][B.column] = S[B.column][row] = 1.0;
        S[row][A.column] = S[A.column][row] = -ratio;
        rhs[row] = add(B.F, -ratio, A.F);
    }
    double *W = S_getr1d(order, own);
    if (!W) return 1;
    double **V = S_getr2d(order, order, own);
    if (!V) return 1;
    ControlPoint *x = S_getc1d(order, own);
    if (!x) return 1;
    if (M_svdcpf(S, W, V, order, order) != 0) return 1;
    if (M_svdsbf(S, W, V, order, order, rhs, 1, 1, x) != 0) return 1;

    for (long i = 1; i < nA; ++i) {
        DA0->pol->Pw[i] = x[colA0(i)];
        DA1->pol->Pw[i] = x[colA1(i)];
    }
    for (long j = 1; j < nB; ++j) {
        DB0->pol->Pw[j] = x[colB0(j)];
        DB1->pol->Pw[j] = x[colB1(j)];
    }
    return 0;
}

}  // extern "C"
