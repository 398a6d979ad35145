// Plane or sphere patches fitted to point clouds. The two routines share
// every step but the turn of the cloud before its spherical rectangle is
// measured: N_fitspg moves the mean direction onto the x axis and turns
// about it, N_fitspl turns about the mean direction itself. Each keeps its
// own module state, which its area function reads while a call runs; on
// every exit the state is reset, so the area functions called outside a
// run return -1 without reading anything.

#include <cmath>

#include "core/geom_inline.h"
#include "fitting/turn_search.h"
#include "knotwork/construct.h"
#include "knotwork/fitting.h"
#include "knotwork/numerics.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr double kRad = 0.0174532925199433;

// The module state of one routine.
struct PatchState {
    short error = 0;
    long gn = -1;
    Point *Q = nullptr;
    Point *R = nullptr;
    double *u = nullptr;
    double *v = nullptr;
    double *vsort = nullptr;
    bool live() const { return gn >= 0 && Q && R && u && v && vsort; }
    void reset() {
        gn = -1;
        Q = R = nullptr;
        u = v = vsort = nullptr;
    }
};

// N_fitspg's state.
PatchState g_state;
// N_fitspl's state, its turn axis and matrix, and its own stack.
PatchState l_state;
Point l_N{0.0, 0.0, 1.0};
RealMatrix l_rma{};
AllocationStack l_SL{};

// Spherical coordinates of X[0..n] about the origin: polar angles from +z
// into u, azimuths (0 on the polar axis) into v, and the sorted azimuths
// with vsort[n+1] = vsort[0] + 360.
bool spherical(const PatchState &s) {
    const long n = s.gn;
    for (long i = 0; i <= n; ++i) {
        const Point &X = s.R[i];
        if (G_vecang(UNITZ, X, &s.u[i]) != 0) return false;
        const Point flat{X.x, X.y, 0.0};
        if (knotwork::detail::length(flat) < MTOL) {
            s.v[i] = 0.0;
        } else {
            if (G_vecang(UNITX, flat, &s.v[i]) != 0) return false;
            if (flat.y < 0.0) s.v[i] = 360.0 - s.v[i];
        }
        s.vsort[i] = s.v[i];
    }
    M_rshell(s.vsort, n);
    s.vsort[n + 1] = s.vsort[0] + 360.0;
    return true;
}

// The seam through the largest gap of the sorted azimuths (the first of
// equal gaps): azimuths above a gap that does not wrap over 360 are lowered
// by a turn, so that the cloud's azimuths are contiguous.
void cut_seam(const PatchState &s) {
    const long n = s.gn;
    long g = 0;
    double gap = -1.0;
    for (long i = 0; i <= n; ++i)
        if (s.vsort[i + 1] - s.vsort[i] > gap) {
            gap = s.vsort[i + 1] - s.vsort[i];
            g = i;
        }
    const double b = s.vsort[g];
    const double a = g < n ? s.vsort[g + 1] : s.vsort[0];
    if (a > b)
        for (long i = 0; i <= n; ++i)
            if (s.v[i] >= a && s.v[i] <= 360.0) s.v[i] -= 360.0;
}

struct Ranges {
    double pmin, pmax, amin, amax;
};

// Coordinates, seam and the polar and azimuth ranges of the turned cloud R.
bool ranges_of(const PatchState &s, Ranges &r) {
    if (!spherical(s)) return false;
    cut_seam(s);
    r = Ranges{200.0, -200.0, 400.0, -400.0};
    for (long i = 0; i <= s.gn; ++i) {
        if (s.u[i] < r.pmin) r.pmin = s.u[i];
        if (s.u[i] > r.pmax) r.pmax = s.u[i];
        if (s.v[i] < r.amin) r.amin = s.v[i];
        if (s.v[i] > r.amax) r.amax = s.v[i];
    }
    return true;
}

// The turn of N_fitspg: R = Q rotated by t degrees about the x axis.
bool turn_about_x(PatchState &s, double t) {
    const double c = std::cos(t * kRad), sn = std::sin(t * kRad);
    for (long i = 0; i <= s.gn; ++i) {
        const Point &P = s.Q[i];
        s.R[i] = Point{P.x, P.y * c - P.z * sn, P.y * sn + P.z * c};
    }
    return true;
}

// The turn of N_fitspl: R = Q rotated by t degrees about the mean direction.
bool turn_about_mean(PatchState &s, double t) {
    if (G_tragnr(ZERO, l_N, t, &l_rma, &l_SL) != 0) return false;
    for (long i = 0; i <= s.gn; ++i) A_trapoi(&l_rma, s.Q[i], &s.R[i]);
    return true;
}

// The area of the spherical rectangle of the cloud turned by t, or -1.0
// with the status in the state's error.
double turned_area(PatchState &s, bool (*turn)(PatchState &, double), double t) {
    if (!s.live()) return -1.0;
    Ranges r;
    if (!turn(s, t) || !ranges_of(s, r)) {
        s.error = 1;
        return -1.0;
    }
    double area = -1.0;
    s.error = G_araspt(r.pmin, r.pmax, r.amin, r.amax, &area);
    return s.error != 0 ? -1.0 : area;
}

// What differs between the two routines.
struct Variant {
    const char *name;
    PatchState *state;
    bool (*turn)(PatchState &, double);
    ScalarFunction area;
    bool about_mean;  // N_fitspl: turn about the mean direction in place
};

// Resets a routine's state on every exit (and releases N_fitspl's stack).
class StateGuard {
public:
    StateGuard(const Variant &v) : v_(v) {
        if (v_.about_mean) {
            N_inurbs(&l_SL);
            M_inirma(&l_rma);
        }
    }
    ~StateGuard() {
        v_.state->reset();
        if (v_.about_mean) {
            M_inirma(&l_rma);
            N_enurbs(&l_SL);
        }
    }
    StateGuard(const StateGuard &) = delete;
    StateGuard &operator=(const StateGuard &) = delete;

private:
    const Variant &v_;
};

// Steps of the spherical patch (sphere centre O, radius r), with the
// routine's scratch on own.
short sphere_patch(const Variant &var, Point *points, long n, double accuracy, short mtype,
                   short rtype, Surface *surface, AllocationStack *stack, const Point &O,
                   double r, AllocationStack *own) {
    PatchState &s = *var.state;
    s.Q = S_getp1d(n, own);
    s.R = S_getp1d(n, own);
    s.u = S_getr1d(n, own);
    s.v = S_getr1d(n, own);
    s.vsort = S_getr1d(n + 1, own);
    if (!s.Q || !s.R || !s.u || !s.v || !s.vsort) return 1;
    // Radial projections onto the sphere, relative to its centre.
    Point *X = var.about_mean ? s.Q : s.R;
    for (long i = 0; i <= n; ++i) {
        Point d;
        double len;
        if (G_vecnor(knotwork::detail::difference(points[i], O), &d, &len) != 0) return 1;
        X[i] = Point{r * d.x, r * d.y, r * d.z};
    }
    if (var.about_mean)
        for (long i = 0; i <= n; ++i) s.R[i] = s.Q[i];
    if (!spherical(s)) return 1;
    cut_seam(s);
    double um = 0.0, vm = 0.0;
    for (long i = 0; i <= n; ++i) {
        um += s.u[i];
        vm += s.v[i];
    }
    um /= static_cast<double>(n + 1);
    vm /= static_cast<double>(n + 1);
    if (vm < 0.0) vm += 360.0;
    um *= kRad;
    vm *= kRad;
    const Point m{r * std::sin(um) * std::cos(vm), r * std::sin(um) * std::sin(vm),
                  r * std::cos(um)};
    RealMatrix T;
    M_inirma(&T);
    if (var.about_mean) {
        l_N = m;
    } else {
        if (G_traxyz(m, 1, &T, own) != 0) return 1;
        for (long i = 0; i <= n; ++i) A_trapoi(&T, s.R[i], &s.Q[i]);
    }
    // Turn search over 0, 10, ..., 350 degrees, refined inside a bracket.
    // The area repeats after a full turn, so a smallest sample at either
    // end of the list is bracketed across 0 (the walk beyond the samples
    // meets the turns of the other end again).
    double t[36], f[36];
    for (long j = 0; j < 36; ++j) {
        t[j] = 10.0 * static_cast<double>(j);
        f[j] = var.area(t[j]);
        if (f[j] < 0.0) return 1;
    }
    knotwork::detail::TurnBracket b;
    bool bracketed = false;
    if (knotwork::detail::bracket_turn(var.area, t, f, 36, 10.0, 360.0, &b, &bracketed) != 0)
        return 1;
    double best = b.middle;
    if (bracketed) {
        double fbest;
        M_minfun(b.left, b.middle, b.right, b.value, var.area, accuracy * b.value, 0.0, &best,
                 &fbest);
        if (s.error != 0) return 1;
    }
    Ranges rg;
    if (!var.turn(s, best) || !ranges_of(s, rg)) return 1;
    // Equal polar angles would make the meridian a full circle.
    if (!(rg.pmax > rg.pmin)) return fail(KW_ERR_ARGUMENT, var.name);
    Curve arc;
    U_inicur(&arc);
    const Point Y{r * std::cos(rg.amin * kRad), r * std::sin(rg.amin * kRad), 0.0};
    if (N_concir(r, rg.pmin, rg.pmax, mtype, &arc, own, ZERO, UNITZ, Y) != 0) return 1;
    if (N_cmsrev(&arc, rg.amax - rg.amin, rtype, surface, stack, ZERO, UNITZ) != 0) return 1;
    if (var.about_mean) {
        if (N_surrot(surface, -best, ZERO, l_N) != 0) return 1;
    } else {
        if (N_surrot(surface, -best, ZERO, UNITX) != 0) return 1;
        RealMatrix Ti;
        M_inirma(&Ti);
        if (M_rmaivp(&T, &Ti, own) != 0) return 1;
        N_surtra(surface, &Ti);
    }
    N_surtrl(surface, O);
    return 0;
}

short fit_patch(const Variant &var, Point *points, long n, double tol, short selector,
                short patch, double accuracy, short mtype, short rtype, Surface *surface,
                short *shape, double *mean, double *max, AllocationStack *stack) {
    PatchState &s = *var.state;
    StateGuard guard(var);
    if (n < 2) {
        s.error = 1;
        return fail(KW_ERR_ARGUMENT, var.name);
    }
    s.error = 0;
    s.gn = n;
    Point c, N;
    double pm, pM;
    if (G_lsqdpl(points, n, &c, &N, &pm, &pM) != 0) return s.error = 1;
    bool plane;
    if (selector == 3)
        plane = pm < tol;
    else if (selector == 2)
        plane = pM < tol;
    else
        return s.error = fail(KW_ERR_OPTION, var.name);
    Point O{0, 0, 0};
    double r = 0.0, sm = 0.0, sM = 0.0;
    if (!plane) {
        short found = 0;
        if (G_lsqsph(points, n, tol, selector, &O.x, &O.y, &O.z, &r, &sm, &sM, &found) != 0)
            return s.error = 1;
        plane = !(found && sm <= pm);
    }
    if (plane) {
        if (N_fitpln(points, n, accuracy, surface, mean, max, stack) != 0) return s.error = 1;
        *shape = 3;
        return s.error = 0;
    }
    if (patch == 0) {
        if (N_cmssph(r, 0.0, 180.0, 360.0, mtype, rtype, surface, stack, O) != 0)
            return s.error = 1;
    } else {
        LocalStack local;
        AllocationStack *own = var.about_mean ? &l_SL : local.get();
        if (sphere_patch(var, points, n, accuracy, mtype, rtype, surface, stack, O, r, own) != 0)
            return s.error = 1;
    }
    *mean = sm;
    *max = sM;
    *shape = 4;
    return s.error = 0;
}

double area_g(double angle) { return turned_area(g_state, turn_about_x, angle); }
double area_l(double angle) { return turned_area(l_state, turn_about_mean, angle); }

const Variant kG{"N_FITSPG", &g_state, turn_about_x, area_g, false};
const Variant kL{"N_FITSPL", &l_state, turn_about_mean, area_l, true};

}  // namespace

extern "C" {

short N_fitspg(Point *points, long n, double tol, short selector, short patch, double accuracy,
               short meridianType, short revolutionType, Surface *surface, short *shape,
               double *mean, double *max, AllocationStack *stack) {
    return fit_patch(kG, points, n, tol, selector, patch, accuracy, meridianType, revolutionType,
                     surface, shape, mean, max, stack);
}

short N_fitspl(Point *points, long n, double tol, short selector, short patch, double accuracy,
               short meridianType, short revolutionType, Surface *surface, short *shape,
               double *mean, double *max, AllocationStack *stack) {
    return fit_patch(kL, points, n, tol, selector, patch, accuracy, meridianType, revolutionType,
                     surface, shape, mean, max, stack);
}

double L_mmxspg(double angle) { return area_g(angle); }

double L_mmxspl(double angle) { return area_l(angle); }

}  // extern "C"
