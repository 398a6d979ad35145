// Parameters for data sequences (uniform, chord length, centripetal) and
// the local tangent estimates of five-point (Akima) and three-point
// (parabola) windows.
#include <cmath>

#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// u[1..n-1] = i / n, the uniform parameters (also the fill for data whose
// total increment vanishes).
void uniform_inner(long n, double *u) {
    if (n < 1) return;
    const double r = 1.0 / static_cast<double>(n);
    for (long i = 1; i < n; ++i) u[i] = static_cast<double>(i) * r;
}

// u[1..n-1] from the increments s[1..n]: each step adds s_i / S; a total
// not above PTOL falls back to the uniform parameters.
void accumulate(const double *s, long n, double *u) {
    double S = 0.0;
    for (long i = 1; i <= n; ++i) S += s[i];
    if (!(S > PTOL)) {
        uniform_inner(n, u);
        return;
    }
    for (long i = 1; i < n; ++i) u[i] = u[i - 1] + s[i] / S;
}

// s[1..n] = dist(i-1, i), or its square root for the centripetal method.
template <class Distance>
void increments(long n, bool centripetal, Distance dist, double *s) {
    for (long i = 1; i <= n; ++i) {
        const double d = dist(i);
        s[i] = centripetal ? std::sqrt(d) : d;
    }
}

// Writes the end parameters, then the uniform ones or, after allocating the
// increments, those of the distance the method asks for; fill(s, centripetal)
// computes the increments and gives false for a bad data kind.
template <class Fill>
short parametrise(long n, short method, double *u, const char *name, Fill fill) {
    if (n < 0) return fail(KW_ERR_ARGUMENT, name);
    u[0] = 0.0;
    u[n] = 1.0;
    if (method == KW_PARAM_UNIFORM) {
        uniform_inner(n, u);
        return 0;
    }
    LocalStack stack;
    double *s = S_getr1d(n, stack);
    if (!s) return 1;
    if (method != KW_PARAM_CHORD && method != KW_PARAM_CENTRIPETAL)
        return fail(KW_ERR_OPTION, name);
    if (!fill(s, method == KW_PARAM_CENTRIPETAL)) return fail(KW_ERR_OPTION, name);
    accumulate(s, n, u);
    return 0;
}

}  // namespace

short N_fitcpa(void *data, long n, short type, short method, double *u) {
    return parametrise(n, method, u, "N_FITCPA", [&](double *s, bool centripetal) {
        if (type == KW_DATA_POINTS) {
            const Point *Q = static_cast<const Point *>(data);
            increments(
                n, centripetal, [Q](long i) { return knotwork::detail::distance(Q[i - 1], Q[i]); },
                s);
            return true;
        }
        if (type == KW_DATA_CONTROL_POINTS) {
            const ControlPoint *Q = static_cast<const ControlPoint *>(data);
            increments(
                n, centripetal,
                [Q](long i) {
                    double d = 0.0;
                    G_discpo(Q[i - 1], Q[i], &d);
                    return d;
                },
                s);
            return true;
        }
        return false;
    });
}

short N_fitfpa(double *v, long n, short method, double *u) {
    return parametrise(n, method, u, "N_FITFPA", [&](double *s, bool centripetal) {
        increments(
            n, centripetal, [v](long i) { return std::fabs(v[i - 1] - v[i]); }, s);
        return true;
    });
}

short M_tanaki(Point *window, long k, short normalise, Point *tangent) {
    using knotwork::detail::combine;
    using knotwork::detail::cross;
    using knotwork::detail::minus;
    using knotwork::detail::norm;
    if (k < 0 || k > 4) return fail(KW_ERR_INDEX, "M_TANAKI");
    // q[j + 1] holds the chord q_j, j = -1..6.
    Point q[8];
    for (int j = 1; j <= 4; ++j) q[j + 1] = minus(window[j], window[j - 1]);
    if (k < 2) {
        q[1] = combine(2.0, q[2], -1.0, q[3]);
        q[0] = combine(2.0, q[1], -1.0, q[2]);
    } else if (k > 2) {
        q[6] = combine(2.0, q[5], -1.0, q[4]);
        q[7] = combine(2.0, q[6], -1.0, q[5]);
    }
    const long c = k + 1;  // q_k
    const double A = norm(cross(q[c - 1], q[c]));
    const double B = norm(cross(q[c + 1], q[c + 2]));
    const double alpha = (A + B > LTOL) ? A / (A + B) : 0.5;
    *tangent = combine(1.0 - alpha, q[c], alpha, q[c + 1]);
    if (normalise == 1) return G_vecnip(tangent);
    return 0;
}

short M_tanbes(Point *points, long k, double *params, short normalise, Point *tangent) {
    using knotwork::detail::combine;
    using knotwork::detail::minus;
    static const char *const name = "M_TANBES";
    if (k < 0 || k > 2) return fail(KW_ERR_INDEX, name);
    const Point c0 = minus(points[1], points[0]);
    const Point c1 = minus(points[2], points[1]);
    double t[3];
    if (params) {
        t[0] = params[0];
        t[1] = params[1];
        t[2] = params[2];
    } else if (N_fitcpa(points, 2, KW_DATA_POINTS, KW_PARAM_CHORD, t)) {
        return 1;
    }
    const double d0 = t[1] - t[0];
    const double d1 = t[2] - t[1];
    if (division_unsafe(d0, d0 + d1)) return fail(KW_ERR_NUMERIC, name);
    const double a = d0 / (d0 + d1);
    if (division_unsafe(1.0 - a, d0) || division_unsafe(a, d1)) return fail(KW_ERR_NUMERIC, name);
    const Point T1 = combine((1.0 - a) / d0, c0, a / d1, c1);
    Point result = T1;
    if (k != 1) {
        const double d = (k == 0) ? d0 : d1;
        if (division_unsafe(2.0, d)) return fail(KW_ERR_NUMERIC, name);
        result = combine(2.0 / d, k == 0 ? c0 : c1, -1.0, T1);
    }
    *tangent = result;
    if (normalise == 1) return G_vecnip(tangent);
    return 0;
}
