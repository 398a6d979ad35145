// Parameters of a rectangular grid of data: one value per grid row (u) and
// one per grid column (v), the average over every line of a direction of
// its normalised cumulative chord lengths (or the uniform values).
#include <algorithm>
#include <cmath>

#include "core/geom_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// t[1..last-1] = i * (1/last), the reciprocal formed once.
void uniform_values(long last, double *t) {
    const double r = 1.0 / static_cast<double>(last);
    for (long i = 1; i < last; ++i) t[i] = static_cast<double>(i) * r;
}

double chord(const Point &a, const Point &b) { return knotwork::detail::distance(a, b); }
double chord(const ControlPoint &a, const ControlPoint &b) {
    double d = 0.0;
    G_discpo(a, b, &d);
    return d;
}

// The chord parameters of one direction over the lines of the grid:
// direction 1 runs along the columns (index 0..n, m+1 lines), direction 2
// along the rows. t[1..last-1] get the average of the normalised running
// sums of the lines whose total is above MTOL; d is scratch of last+1
// entries. False when every line is degenerate (inner values then 0).
template <class Item>
bool average_chords(Item **Q, long n, long m, short direction, bool centripetal, double *d,
                    double *t) {
    const bool along_u = direction == KW_DIR_U;
    const long last = along_u ? n : m;
    const long lines = along_u ? m : n;
    std::fill(t + 1, t + last, 0.0);
    long used = lines + 1;
    for (long l = 0; l <= lines; ++l) {
        double T = 0.0;
        for (long k = 1; k <= last; ++k) {
            const double c = along_u ? chord(Q[k - 1][l], Q[k][l]) : chord(Q[l][k - 1], Q[l][k]);
            d[k] = centripetal ? std::sqrt(c) : c;
            T += d[k];
        }
        if (T > MTOL) {
            double s = 0.0;
            for (long k = 1; k < last; ++k) {
                s += d[k];
                t[k] += s / T;
            }
        } else {
            --used;
        }
    }
    if (used == 0) return false;
    const double c = static_cast<double>(used);
    for (long k = 1; k < last; ++k) t[k] /= c;
    return true;
}

// One direction's chord parameters by data kind; 1 with error 14 under
// name when every line is degenerate.
short chord_direction(void *grid, long n, long m, short kind, bool centripetal, short direction,
                      double *d, double *t, const char *name) {
    const bool ok =
        kind == KW_DATA_POINTS
            ? average_chords(static_cast<Point **>(grid), n, m, direction, centripetal, d, t)
            : average_chords(static_cast<ControlPoint **>(grid), n, m, direction, centripetal, d,
                             t);
    return ok ? 0 : fail(KW_ERR_ARGUMENT, name);
}

bool method_known(short method) {
    return method == KW_PARAM_UNIFORM || method == KW_PARAM_CHORD ||
           method == KW_PARAM_CENTRIPETAL;
}
bool kind_known(short kind) { return kind == KW_DATA_POINTS || kind == KW_DATA_CONTROL_POINTS; }

}  // namespace

short N_fitspa(void *grid, long n, long m, short kind, short method, double *uk, double *vl) {
    static const char *const name = "N_FITSPA";
    if (!method_known(method) || !kind_known(kind)) return fail(KW_ERR_OPTION, name);
    if (n < 1 || m < 1) return fail(KW_ERR_ARGUMENT, name);
    uk[0] = 0.0;
    uk[n] = 1.0;
    vl[0] = 0.0;
    vl[m] = 1.0;
    if (method == KW_PARAM_UNIFORM) {
        uniform_values(n, uk);
        uniform_values(m, vl);
        return 0;
    }
    LocalStack own;
    double *d = S_getr1d(std::max(n, m), own);
    if (!d) return 1;
    const bool centripetal = method == KW_PARAM_CENTRIPETAL;
    if (chord_direction(grid, n, m, kind, centripetal, KW_DIR_U, d, uk, name)) return 1;
    return chord_direction(grid, n, m, kind, centripetal, KW_DIR_V, d, vl, name);
}

short N_fitspr(void *grid, long n, long m, short kind, short method, short direction,
               double *params) {
    static const char *const name = "N_FITSPR";
    if (!method_known(method) || !kind_known(kind)) return fail(KW_ERR_OPTION, name);
    if (direction != KW_DIR_U && direction != KW_DIR_V) return fail(KW_ERR_OPTION, name);
    const long last = direction == KW_DIR_U ? n : m;
    if (last < 1) return fail(KW_ERR_ARGUMENT, name);
    params[0] = 0.0;
    params[last] = 1.0;
    if (method == KW_PARAM_UNIFORM) {
        uniform_values(last, params);
        return 0;
    }
    LocalStack own;
    double *d = S_getr1d(std::max(n, m), own);
    if (!d) return 1;
    return chord_direction(grid, n, m, kind, method == KW_PARAM_CENTRIPETAL, direction, d, params,
                           name);
}
