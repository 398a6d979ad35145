// Smoothing of a point sequence: a window of consecutive points slides
// along the data, each window is fitted by a least-squares curve on one
// uniform knot vector, and every point becomes the mean of its projections
// onto the window fits that hold it. The first and last three points get
// fits of their own; mode 1 keeps the two end points.
#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::is_absent_z;
using knotwork::detail::LocalStack;

constexpr double kCosineTolerance = 1e-5;

// Sums of points; a 2-D point makes the sum 2-D.
void accumulate(Point &s, const Point &P) {
    s.x += P.x;
    s.y += P.y;
    if (is_absent_z(P.z))
        s.z = KW_ABSENT_Z;
    else if (!is_absent_z(s.z))
        s.z += P.z;
}

Point scaled(const Point &P, double f) {
    return Point{P.x * f, P.y * f, is_absent_z(P.z) ? P.z : P.z * f};
}

// One local fit and the projections onto it; the fit lives on the
// routine's own stack and is released before the next one is made.
class Window {
public:
    Window(AllocationStack *own, double dtol) : own_(own), dtol_(dtol) { U_inicur(&fit_); }
    ~Window() { release(); }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Weighted fit of P[0..count] at chord-length parameters u.
    short fit(Point *P, long count, double *w, double *u, KnotVector *K, long n, short p) {
        release();
        if (N_fitcpa(P, count, 1, 2, u)) return 1;
        return N_fitcwu(P, w, count, nullptr, nullptr, nullptr, -1, 1, u, K, n, p, &fit_, own_);
    }
    // The degree-2 least-squares fit of four points.
    short four(Point *P) {
        release();
        return N_fitgca(P, 3, 2, 2, 2, &fit_, own_);
    }
    // The best point found from u0 (also when the projection fails); the
    // status tells whether it converged.
    short project(double u0, const Point &P, Point *out, double *u = nullptr) {
        double uu = u0;
        const short st = N_gprpin(&fit_, u0, dtol_, kCosineTolerance, &uu, out, P);
        if (u) *u = uu;
        return st;
    }

private:
    void release() {
        if (!U_iscurn(&fit_)) U_kilcur(&fit_, own_);
        U_inicur(&fit_);
    }
    AllocationStack *own_;
    double dtol_;
    Curve fit_;
};

}  // namespace

extern "C" {

short N_fitscp(Point *Q, long r, short p, long n, long d, short mode, Point *out) {
    static const char *const name = "N_FITSCP";
    const double dtol = MTOL;
    if (mode != 0 && mode != 1) return fail(KW_ERR_OPTION, name);
    if (p < 2 || n < p || d <= n || (mode == 1 && r < d + 2) || (mode == 0 && r < d))
        return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    double *w = S_getr1d(d + 2, own);
    double *u = w ? S_getr1d(r > d + 2 ? r : d + 2, own) : nullptr;
    double *Kd = u ? S_getr1d(n + p + 1, own) : nullptr;
    Point *acc = Kd ? S_getp1d(r, own) : nullptr;
    if (!acc) return 1;
    for (long j = 0; j <= d + 2; ++j) w[j] = 1.0;
    for (long j = 0; j <= p; ++j) {
        Kd[j] = 0.0;
        Kd[n + 1 + j] = 1.0;
    }
    for (long j = 1; j <= n - p; ++j)
        Kd[p + j] = static_cast<double>(j) / static_cast<double>(n - p + 1);
    KnotVector K;
    U_makknt(&K, Kd, n + p + 1);
    Window win(own, dtol);

    if ((mode == 1 && r == d + 2) || (mode == 0 && r == d)) {
        if (mode == 1) w[0] = w[r] = -1.0;
        if (win.fit(Q, r, w, u, &K, n, p)) return 1;
        const long a = mode == 1 ? 1 : 0;
        const long b = mode == 1 ? r - 1 : r;
        acc[0] = Q[0];
        acc[r] = Q[r];
        for (long i = a; i <= b; ++i) win.project(u[i], Q[i], &acc[i], &u[i]);
        for (long j = 0; j <= r; ++j) out[j] = acc[j];
        return 0;
    }

    Point *copy = S_getp1d(d, own);
    long *count = copy ? S_geti1d(r, own) : nullptr;
    if (!count) return 1;
    for (long j = 0; j <= r; ++j) {
        acc[j] = Point{0.0, 0.0, 0.0};
        count[j] = 0;
    }
    long a = 3;
    long b = d < r - 3 ? d : r - 3;
    for (long i = 0; i + d <= r; ++i) {
        for (long j = 0; j <= d; ++j) copy[j] = Q[i + j];
        w[0] = w[d] = 1.0;
        if (mode == 1 && i == 0) w[0] = -1.0;
        if (mode == 1 && i + d == r) w[d] = -1.0;
        if (win.fit(copy, d, w, u, &K, n, p)) return 1;
        for (long j = a; j <= b; ++j) {
            Point P;
            if (win.project(u[j - i], Q[j], &P) == 0) {
                accumulate(acc[j], P);
                ++count[j];
            }
        }
        if (b < r - 3) ++b;
        if (a < i + 1) ++a;
    }
    for (long j = 3; j <= r - 3; ++j)
        acc[j] = count[j] > 0 ? scaled(acc[j], 1.0 / static_cast<double>(count[j])) : Q[j];
    for (long j = 0; j <= 2; ++j) {
        acc[j] = Q[j];
        acc[r - j] = Q[r - j];
    }
    if (mode == 1) {
        if (win.four(acc)) return 1;
        win.project(0.333, acc[1], &acc[1]);
        win.project(0.666, acc[2], &acc[2]);
        if (win.four(acc + r - 3)) return 1;
        win.project(0.333, acc[r - 2], &acc[r - 2]);
        win.project(0.666, acc[r - 1], &acc[r - 1]);
        w[0] = -1.0;
        w[d] = 1.0;
        if (win.fit(acc, d, w, u, &K, n, p)) return 1;
        win.project(u[1], acc[1], &acc[1]);
        win.project(u[2], acc[2], &acc[2]);
        w[0] = 1.0;
        w[d] = -1.0;
        if (win.fit(acc + r - d, d, w, u, &K, n, p)) return 1;
        win.project(u[d - 1], acc[r - 1], &acc[r - 1]);
        win.project(u[d - 2], acc[r - 2], &acc[r - 2]);
    } else {
        const long e = r - d < 2 ? r - d : 2;
        const double f = e == 2 ? 1.0 / 3.0 : 0.5;
        Point B[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (long s = 0; s <= e; ++s) {
            if (win.fit(acc + s, d, w, u, &K, n, p)) return 1;
            for (long q = s; q <= 2; ++q) {
                Point P;
                win.project(u[q - s], acc[q], &P);
                accumulate(B[q], P);
            }
        }
        acc[0] = B[0];
        acc[1] = scaled(B[1], 0.5);
        acc[2] = scaled(B[2], f);
        Point E[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (long s = 0; s <= e; ++s) {
            if (win.fit(acc + r - d - s, d, w, u, &K, n, p)) return 1;
            for (long q = s; q <= 2; ++q) {
                Point P;
                win.project(u[d + s - q], acc[r - q], &P);
                accumulate(E[q], P);
            }
        }
        acc[r] = E[0];
        acc[r - 1] = scaled(E[1], 0.5);
        acc[r - 2] = scaled(E[2], f);
    }
    for (long j = 0; j <= r; ++j) out[j] = acc[j];
    return 0;
}

}  // extern "C"
