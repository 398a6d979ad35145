// Recognition of straight lines and circular arcs: the curve is sampled
// 2p times per non-empty span; a line keeps every sample on its chord, a
// circle keeps the radii of curvature equal and the samples in one plane.
#include <cmath>

#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

enum class Outcome { kYes, kNo, kFailed };

// The line test. S0 and S1 are the end points, d = S1 - S0 and L = |d|.
Outcome line_test(Curve *C, double tol, const Point &S0, const Point &d, double L) {
    if (C->pol->n <= 1) return Outcome::kYes;
    const short p = C->p;
    const double L2 = L * L;
    Outcome result = Outcome::kYes;
    for_each_span(C->knt->U, C->knt->m, p, [&](double a, double b, bool last) {
        const double h = (b - a) / (2.0 * p);
        const int top = last ? 2 * p - 1 : 2 * p;
        for (int j = 1; j <= top; ++j) {
            const double t = j == 2 * p ? b : a + j * h;
            Point S;
            if (N_curevn(C, t, KW_SIDE_RIGHT, &S)) {
                result = Outcome::kFailed;
                return false;
            }
            const Point r = minus(S, S0);
            const double s = dot(r, d) / L2;
            if (s < 0.0 || s > 1.0 || norm(minus(r, times(s, d))) > tol || norm(r) > L) {
                result = Outcome::kNo;
                return false;
            }
        }
        return true;
    });
    return result;
}

// Sample data of the circle test.
struct CircleSamples {
    long count = 0;
    double *radius = nullptr;
    Point *point = nullptr;
    Point *centre = nullptr;
    Point *binormal = nullptr;
};

// Evaluates the curvature data at t into the next sample; false when the
// curve has no curvature there (the error state goes back to `entry`).
bool take_sample(Curve *C, double t, CircleSamples &S, const ErrorState &entry) {
    double k = 0.0;
    Point tangent;
    const long i = S.count;
    if (N_curcrv(C, t, KW_SIDE_RIGHT, &k, &S.point[i], &tangent, 1, &S.centre[i], &S.binormal[i])) {
        NERR = entry;
        return false;
    }
    if (M_chkfop(1.0, k, 4)) return false;
    S.radius[i] = 1.0 / k;
    S.count = i + 1;
    return true;
}

// The classification of N_curtyp; a failed evaluation that only decides
// "neither" puts the error state back to `entry`.
short classify(Curve *C, double tol, Point *P1, Point *P2, Point *P3, Point *P4, double *radius,
               double *sweep, short *type, const ErrorState &entry) {
    *type = KW_SHAPE_NONE;
    long n = 0, m = 0;
    ControlPoint *Pw = nullptr;
    short p = 0;
    double *U = nullptr;
    U_curbre(C, &n, &Pw, &p, &m, &U);
    // A piecewise constant curve has neither a direction nor a curvature.
    if (p < 1) return 0;
    const Point S0 = euclid(Pw[0]);
    const Point S1 = euclid(Pw[n]);
    Point d;
    G_vecdir(S0, S1, &d);
    const double L = norm(d);

    if (!(L <= MTOL && L <= PTOL)) {
        const Outcome line = line_test(C, tol, S0, d, L);
        if (line == Outcome::kFailed) {
            NERR = entry;
            return 0;
        }
        if (line == Outcome::kYes) {
            *P1 = S0;
            *P2 = d;
            *type = KW_SHAPE_LINE;
            return 0;
        }
    }

    // The circle test.
    LocalStack local;
    const long N = 2 * n * (p + 1);
    CircleSamples S;
    S.radius = S_getr1d(N, local);
    if (!S.radius) return 1;
    S.point = S_getp1d(3 * (N + 1) - 1, local);
    if (!S.point) return 1;
    S.centre = S.point + (N + 1);
    S.binormal = S.centre + (N + 1);

    double low = 0.0, high = 0.0, rsum = 0.0;
    Point csum{0.0, 0.0, 0.0}, bsum{0.0, 0.0, 0.0};
    bool accepted = true;
    auto add = [&](double t) {
        if (S.count > N || !take_sample(C, t, S, entry)) return false;
        const long i = S.count - 1;
        const double R = S.radius[i];
        if (i == 0) {
            low = high = R;
        } else {
            low = std::min(low, R);
            high = std::max(high, R);
        }
        rsum += R;
        update(1.0, S.centre[i], csum);
        update(1.0, S.binormal[i], bsum);
        return high - low <= 2.0 * tol;
    };
    bool start = true;
    for_each_span(U, m, p, [&](double a, double b, bool) {
        const double h = (b - a) / (2.0 * p);
        if (start && !add(a)) return accepted = false;
        start = false;
        for (int j = 1; j <= 2 * p; ++j)
            if (!add(j == 2 * p ? b : a + j * h)) return accepted = false;
        return true;
    });
    if (!accepted || S.count == 0) return 0;

    const double inv = 1.0 / static_cast<double>(S.count);
    const double R0 = rsum * inv;
    const Point Cm = times(inv, csum);
    const Point Bm = times(inv, bsum);
    Plane plane;
    G_makpln(&plane, Cm, Bm);
    for (long i = 0; i < S.count; ++i) {
        if (std::fabs(S.radius[i] - R0) > tol) return 0;
        Point foot;
        if (G_prjppl(plane, S.point[i], &foot)) return 1;
        if (norm(minus(S.point[i], foot)) > tol) return 0;
    }
    Point X;
    double length = 0.0;
    if (G_vecnor(minus(S0, Cm), &X, &length)) return 1;
    Point Y;
    G_veccro(Bm, X, &Y);
    double angle = 360.0;
    if (norm(minus(S0, S1)) >= tol) {
        const Point v = minus(S1, Cm);
        double g = 0.0;
        if (G_vecang(X, v, &g)) return 1;
        angle = dot(Y, v) < 0.0 ? 360.0 - g : g;
    }
    *P1 = Cm;
    *P2 = Bm;
    *P3 = X;
    *P4 = Y;
    *radius = R0;
    *sweep = angle;
    *type = KW_SHAPE_CIRCLE;
    return 0;
}

}  // namespace

extern "C" {

short N_curtyp(Curve *C, double tol, Point *P1, Point *P2, Point *P3, Point *P4, double *radius,
               double *sweep, short *type) {
    *type = KW_SHAPE_NONE;
    // Every comparison with a tolerance that is not a number is false, and
    // the tests are written as "beyond tol: not this shape".
    if (std::isnan(tol)) return fail(KW_ERR_ARGUMENT, "N_CURTYP");
    const ErrorState entry = NERR;
    return classify(C, tol, P1, P2, P3, P4, radius, sweep, type, entry);
}

}  // extern "C"
