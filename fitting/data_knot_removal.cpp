// Removal of surface knots against data. N_fitsrb gathers the single-removal
// distance of one knot in every net column (u knots) or net row (v knots)
// into a distance table and a removal bound. One greedy loop then removes
// knots one copy at a time while an error estimate at every data point
// stays within its tolerance:
//   - N_fitsra: the caller's error grid, u, v or both directions, the
//     estimate of a removal being its table distances spread by the basis;
//   - N_fitsrc: both directions on an error grid of its own, with further
//     tolerances on the four boundary rows and columns of the data;
//   - N_fitsrt: bounds only (the removal bound times a basis value), the
//     boundary tolerances, and N_fitste's test that the cross-boundary
//     derivatives keep the directions of given boundary derivatives.
// A knot is represented by the last index of its run of equal knots; the
// bound of an index without a knot is DBL_MAX and a knot whose trial failed
// is marked not removable for the rest of the call.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

constexpr double kPi = 3.141592653589793;

// The distance table entry of knot r on line k: [r][k] for a u knot,
// [k][r] for a v knot.
double &table_entry(double **table, short dir, long r, long k) {
    return dir == KW_DIR_U ? table[r][k] : table[k][r];
}

// The single-removal distance of the knot (r, s) on the lines first..last,
// added to the table and merged into the running maximum *bound.
void distances_over_lines(Surface *surface, long r, long s, long first, long last, short dir,
                          double **table, double *bound, const StepWork &w) {
    const Direction D = direction_of(surface, dir);
    const double a = fill_ratio_table(D.knots->U, D.d, r, s, w.L, nullptr, w.R, nullptr);
    const RatioTable ratios{w.L, w.R, r - D.d};
    for (long k = first; k <= last; ++k) {
        double dk = 0.0;
        on_line(dir, surface->net->Pw, k, [&](const auto &line) {
            const RemovalPass rp = removal_chain(line, D.d, r, s, w.T, ratios);
            dk = chain_distance(rp, line, w.T, a);
        });
        table_entry(table, dir, r, k) += dk;
        if (dk > *bound) *bound = dk;
    }
}

// ---- the derivative test -----------------------------------------------------

bool selects_start(short ends) { return ends == KW_END_START || ends == KW_END_BOTH; }
bool selects_end(short ends) { return ends == KW_END_END || ends == KW_END_BOTH; }

// The derivative records that the end selectors ask for are present: the
// start (end) array of the u record for u-start (u-end), every one of the
// n + 1 v pairs for any v boundary.
bool ends_usable(short uEnds, short vEnds, const EndDerivativeArrays *uD,
                 EndDerivativePair *const *vD, long n) {
    if (uEnds < 0 || uEnds > 3 || vEnds < 0 || vEnds > 3) return false;
    if (selects_start(uEnds) && (!uD || !uD->start)) return false;
    if (selects_end(uEnds) && (!uD || !uD->end)) return false;
    if (vEnds != 0) {
        if (!vD) return false;
        for (long d = 0; d <= n; ++d)
            if (!vD[d]) return false;
    }
    return true;
}

// Side `side` of the trial keeps the given directions: its cross-boundary
// derivative curve at w[d] makes a cosine of at least c with every given
// vector at(d), d = 0..last. A vector of zero length on either side counts
// as a failed test (G_veccos leaves its error 17 recorded).
template <class VectorAt>
short side_holds(Surface *trial, short side, const double *w, long last, double c,
                 const VectorAt &at, AllocationStack *local, bool *holds) {
    *holds = true;
    Curve D;
    U_inicur(&D);
    if (N_symcbr(trial, side, &D, local)) return 1;
    for (long d = 0; d <= last; ++d) {
        const Point *given = at(d);
        if (!given) continue;
        Point x;
        if (N_curevn(&D, w[d], KW_SIDE_RIGHT, &x)) return 1;
        double cosine = 0.0;
        // Written so that a limit that is not a number fails the test.
        if (G_veccos(*given, x, &cosine) != 0 || !(cosine >= c)) {
            *holds = false;
            return 0;
        }
    }
    return 0;
}

// The records of the derivative test, shared by N_fitsrt and N_fitste.
struct DerivativeChecks {
    short uEnds, vEnds;
    EndDerivativeArrays *uD;
    EndDerivativePair **vD;
    double cosU, cosV;
    Surface *trial;
};

short derivative_test(Surface *surface, long r, long s, short dir, const DerivativeChecks &k,
                      double *uk, double *vl, long n, long m, short *ok) {
    *ok = 1;
    const long nu = surface->net->n;
    const long nv = surface->net->m;
    const short p = surface->p;
    const short q = surface->q;
    if (N_toosrd(surface, r, s, dir, k.uEnds, k.vEnds, k.trial)) return 1;
    LocalStack local;
    auto v_start = [&](long d) -> const Point * { return k.vD[d]->start; };
    auto v_end = [&](long d) -> const Point * { return k.vD[d]->end; };
    auto u_start = [&](long d) -> const Point * { return k.uD->start[d]; };
    auto u_end = [&](long d) -> const Point * { return k.uD->end[d]; };
    const bool u_first = dir == KW_DIR_U && r == p + 1;
    const bool u_last = dir == KW_DIR_U && r == nu;
    const bool v_first = dir == KW_DIR_V && r == q + 1;
    const bool v_last = dir == KW_DIR_V && r == nv;
    // A u knot moves the v boundaries everywhere and a u boundary only next
    // to it; a v knot the other way round.
    const bool tests[4] = {
        dir == KW_DIR_V ? selects_start(k.uEnds) : u_first && selects_start(k.uEnds),
        dir == KW_DIR_V ? selects_end(k.uEnds) : u_last && selects_end(k.uEnds),
        dir == KW_DIR_U ? selects_start(k.vEnds) : v_first && selects_start(k.vEnds),
        dir == KW_DIR_U ? selects_end(k.vEnds) : v_last && selects_end(k.vEnds),
    };
    const short order_u[4] = {KW_SIDE_V_START, KW_SIDE_V_END, KW_SIDE_U_START, KW_SIDE_U_END};
    const short order_v[4] = {KW_SIDE_U_START, KW_SIDE_U_END, KW_SIDE_V_START, KW_SIDE_V_END};
    for (short side : dir == KW_DIR_U ? order_u : order_v) {
        if (!tests[side - 1]) continue;
        bool holds = true;
        short status = 0;
        switch (side) {
            case KW_SIDE_U_START:
                status = side_holds(k.trial, side, vl, m, k.cosU, u_start, local, &holds);
                break;
            case KW_SIDE_U_END:
                status = side_holds(k.trial, side, vl, m, k.cosU, u_end, local, &holds);
                break;
            case KW_SIDE_V_START:
                status = side_holds(k.trial, side, uk, n, k.cosV, v_start, local, &holds);
                break;
            default:
                status = side_holds(k.trial, side, uk, n, k.cosV, v_end, local, &holds);
                break;
        }
        if (status) return 1;
        if (!holds) {
            *ok = 0;
            return 0;
        }
    }
    return 0;
}

// ---- the greedy loop -------------------------------------------------------------

struct LoopSettings {
    short direction = KW_DIR_UV;
    bool tables = true;  // distance tables and error functions; else bounds only
    double tol = 0.0;
    bool boundary = false;  // tolV on data columns 0 and m, tolU on data rows 0 and n
    double tolV = 0.0, tolU = 0.0;
    const DerivativeChecks *checks = nullptr;
};

// The bookkeeping of one direction: bounds and multiplicities by knot
// index, the data range of every control line, and with tables the
// distance table and the error function over the other direction.
struct DirectionState {
    bool active = false;
    RemovalTable t{};
    long *first = nullptr;
    long *last = nullptr;
    double **table = nullptr;
    CurveFunction g{};
};

// The ranges after the removal of one copy of (r, s) (new knots U, new
// highest index N): the supports ending at the removed knot reach further,
// the functions behind it move down one index.
void update_ranges(const double *U, long N, long d, long r, long s, const double *t, long n,
                   long *first, long *last) {
    for (long a = r - d - 1; a <= r - s; ++a)
        while (last[a] + 1 <= n - 1 && t[last[a] + 1] < U[a + d + 1]) ++last[a];
    for (long a = r - s + 1; a <= N; ++a) {
        first[a] = first[a + 1];
        last[a] = last[a + 1];
    }
}

short other_direction(short dir) { return dir == KW_DIR_U ? KW_DIR_V : KW_DIR_U; }

class GreedyRemoval {
public:
    GreedyRemoval(Surface *S, double *uk, double *vl, double **E, long n, long m,
                  const LoopSettings &o)
        : S_(S), uk_(uk), vl_(vl), E_(E), n_(n), m_(m), o_(o) {}

    short run();

private:
    short allocate();
    short first_bounds(short dir);
    short bound_of(short dir, long r, long s, long first, long last, double *slot);
    short try_knot(short dir, long r, bool *passed);
    void remove_copy(short dir, long r, long s, const RemovalWindow &win);
    short refresh_after(short dir, long r, long s);

    double &grid(double **G, short dir, long b, long c) const {
        return dir == KW_DIR_U ? G[b][c] : G[c][b];
    }

    Surface *S_;
    double *uk_, *vl_;
    double **E_;
    long n_, m_;
    LoopSettings o_;
    LocalStack local_;
    StepWork work_;
    double **trial_ = nullptr;
    double *coef_ = nullptr;   // the coefficients of the error functions
    double *values_ = nullptr; // the error function at the data of one trial
    DirectionState st_[3];     // [1] u, [2] v
};

short GreedyRemoval::allocate() {
    const long nu = S_->net->n;
    const long nv = S_->net->m;
    const long mu = S_->uknt->m;
    const long mv = S_->vknt->m;
    if (!allocate_step_work(std::max(S_->p, S_->q), local_, &work_)) return 1;
    trial_ = S_getr2d(n_, m_, local_);
    if (!trial_) return 1;
    if (o_.tables) {
        coef_ = S_getr1d(std::max(nu, nv), local_);
        values_ = coef_ ? S_getr1d(std::max(n_, m_), local_) : nullptr;
        if (!values_) return 1;
    }
    for (short dir : {KW_DIR_U, KW_DIR_V}) {
        if (!(o_.direction == KW_DIR_UV || o_.direction == dir)) continue;
        DirectionState &d = st_[dir];
        const bool u = dir == KW_DIR_U;
        const long mk = u ? mu : mv;
        const long lines = u ? nu : nv;  // the control lines along the direction's basis
        d.active = true;
        d.t.bound = S_getr1d(mk, local_);
        d.t.mult = d.t.bound ? S_geti1d(mk, local_) : nullptr;
        d.first = d.t.mult ? S_geti1d(lines, local_) : nullptr;
        d.last = d.first ? S_geti1d(lines, local_) : nullptr;
        if (!d.last) return 1;
        if (!o_.tables) continue;
        d.table = u ? S_getr2d(mu, nv, local_) : S_getr2d(nu, mv, local_);
        if (!d.table) return 1;
        const long rows = u ? mu : nu;
        const long cols = u ? nv : mv;
        for (long x = 0; x <= rows; ++x) std::fill(d.table[x], d.table[x] + cols + 1, 0.0);
        U_inicfn(&d.g);
        // The error function of u knots runs over v on the surface's own v
        // knots, that of v knots over u.
        if (u ? U_makcf2(&d.g, coef_, nv, S_->q, S_->vknt->U, mv, local_)
              : U_makcf2(&d.g, coef_, nu, S_->p, S_->uknt->U, mu, local_))
            return 1;
    }
    return 0;
}

short GreedyRemoval::bound_of(short dir, long r, long s, long first, long last, double *slot) {
    if (o_.tables) {
        if (*slot == DBL_MAX) *slot = -1.0;
        distances_over_lines(S_, r, s, first, last, dir, st_[dir].table, slot, work_);
        return 0;
    }
    return N_toosrb_fast(S_, r, s, first, last, dir, slot, work_.L, work_.Lc, work_.R, work_.Rc,
                         work_.T);
}

short GreedyRemoval::first_bounds(short dir) {
    DirectionState &d = st_[dir];
    const Direction D = direction_of(S_, dir);
    const double *U = D.knots->U;
    short status = 0;
    first_runs(d.t, U, D.N, D.d, D.knots->m, [&](long r, long s) {
        double slot = DBL_MAX;
        if (!status) status = bound_of(dir, r, s, 0, D.lines, &slot);
        return slot;
    });
    if (status) return 1;
    support_data_ranges(U, D.N, D.d, dir == KW_DIR_U ? uk_ : vl_, dir == KW_DIR_U ? n_ : m_, d.first,
                d.last);
    return 0;
}

// The trial of one copy of the knot r: every data point its removal can
// move stays within the tolerances with the estimate added. Nothing but the
// trial grid is written.
short GreedyRemoval::try_knot(short dir, long r, bool *passed) {
    *passed = false;
    DirectionState &d = st_[dir];
    const Direction D = direction_of(S_, dir);
    const double *U = D.knots->U;
    const long s = d.t.mult[r];
    const double *ta = dir == KW_DIR_U ? uk_ : vl_;
    const double *tb = dir == KW_DIR_U ? vl_ : uk_;
    const long nb = dir == KW_DIR_U ? m_ : n_;
    const double edge_tol = dir == KW_DIR_U ? o_.tolV : o_.tolU;
    const RemovalWindow w = removal_window(U, D.d, r, s);
    const long i = w.f;
    const long lo = d.first[i];
    const long hi = w.odd ? d.last[i + 1] : d.last[i];
    if (o_.tables) {
        for (long k = 0; k <= D.lines; ++k) coef_[k] = table_entry(d.table, dir, r, k);
    }
    const double B = d.t.bound[r];
    const short deg = static_cast<short>(D.d);
    for (long b = lo; b <= hi; ++b) {
        double N1 = 0.0;
        if (N_kntbas(D.knots, i, deg, ta[b], KW_SIDE_RIGHT, &N1)) return 1;
        double e = N1;
        if (w.odd) {
            double N2 = 0.0;
            if (N_kntbas(D.knots, i + 1, deg, ta[b], KW_SIDE_RIGHT, &N2)) return 1;
            e = std::fabs(w.a * w.alpha1 * N1 - (1.0 - w.a) * (1.0 - w.alpha2) * N2);
        }
        if (!o_.tables) e *= B;
        for (long c = 0; c <= nb; ++c) {
            double g = 1.0;
            if (o_.tables) {
                // The error function's values are the same for every data
                // line of the range: evaluated on the first one.
                if (b == lo && N_cfnevn(&d.g, tb[c], KW_SIDE_RIGHT, &values_[c])) return 1;
                g = values_[c];
            }
            const double value = grid(E_, dir, b, c) + e * g;
            grid(trial_, dir, b, c) = value;
            // A value equal to the tolerance passes; a tolerance that is not
            // a number passes nothing.
            if (!(value <= o_.tol)) return 0;
        }
        if (o_.boundary &&
            (!(grid(trial_, dir, b, 0) <= edge_tol) || !(grid(trial_, dir, b, nb) <= edge_tol)))
            return 0;
    }
    if (o_.checks) {
        short ok = 1;
        if (derivative_test(S_, r, s, dir, *o_.checks, uk_, vl_, n_, m_, &ok)) return 1;
        if (!ok) return 0;
    }
    for (long b = lo; b <= hi; ++b)
        for (long c = 0; c <= nb; ++c) grid(E_, dir, b, c) = grid(trial_, dir, b, c);
    *passed = true;
    return 0;
}

// Takes one copy of the knot (r, s) out of the surface and follows it in
// the bookkeeping: bounds, multiplicities, knots and table entries move
// down one index, and with both directions the other direction's table
// entries follow the net's lines.
void GreedyRemoval::remove_copy(short dir, long r, long s, const RemovalWindow &win) {
    DirectionState &d = st_[dir];
    const Direction D = direction_of(S_, dir);
    double *U = D.knots->U;
    const long deg = D.d;
    fill_ratio_table(U, deg, r, s, work_.L, nullptr, work_.R, nullptr);
    const RatioTable ratios{work_.L, work_.R, r - deg};
    ControlPoint **P = S_->net->Pw;
    for (long l = 0; l <= D.lines; ++l) {
        on_line(dir, P, l, [&](const auto &line) {
            const RemovalPass rp = removal_chain(line, deg, r, s, work_.T, ratios);
            removal_store(rp, line, win.a, work_.T);
            removal_compact(line, D.N, r, s, deg, 1);
        });
    }
    const long mk = D.knots->m;
    shift_marks(d.t, r, s, mk);
    if (o_.tables) {
        for (long a = r + 1; a <= mk; ++a)
            for (long k = 0; k <= D.lines; ++k)
                table_entry(d.table, dir, a - 1, k) = table_entry(d.table, dir, a, k);
    }
    removal_delete_knot(U, r, mk, 0);
    const short oth = other_direction(dir);
    if (o_.tables && st_[oth].active) {
        // The other direction's entries of the lines behind the one taken
        // out move down with the net.
        const long fout = (2 * r - s - deg) / 2;
        const Direction O = direction_of(S_, oth);
        for (long x = 0; x <= O.knots->m; ++x)
            for (long k = fout + 1; k <= D.N; ++k)
                table_entry(st_[oth].table, oth, x, k - 1) = table_entry(st_[oth].table, oth, x, k);
    }
    const long nu = S_->net->n - (dir == KW_DIR_U ? 1 : 0);
    const long nv = S_->net->m - (dir == KW_DIR_V ? 1 : 0);
    const long mu = S_->uknt->m - (dir == KW_DIR_U ? 1 : 0);
    const long mv = S_->vknt->m - (dir == KW_DIR_V ? 1 : 0);
    U_defsur(S_, nu, nv, S_->p, S_->q, mu, mv);
    if (o_.tables && st_[oth].active) {
        // The other direction's error function runs over this one.
        if (dir == KW_DIR_U)
            U_defcfn(&st_[oth].g, nu, S_->p, mu);
        else
            U_defcfn(&st_[oth].g, nv, S_->q, mv);
    }
}

// The bounds a removal of (r, s) makes stale (the knots of the direction
// within reach, the other direction's knots on the changed lines), then
// the data ranges.
short GreedyRemoval::refresh_after(short dir, long r, long s) {
    DirectionState &d = st_[dir];
    const Direction D = direction_of(S_, dir);
    const double *U = D.knots->U;
    short status = 0;
    refresh_window(d.t, U, D.d, D.N, r, s, [&](long x, long sx) {
        double slot = d.t.bound[x];
        if (!status) status = bound_of(dir, x, sx, 0, D.lines, &slot);
        return slot;
    });
    if (status) return 1;
    const short oth = other_direction(dir);
    DirectionState &o = st_[oth];
    if (o.active) {
        const Direction O = direction_of(S_, oth);
        const double *V = O.knots->U;
        for (long a = O.d + 1; a <= O.N; ++a) {
            if (!(V[a] != V[a + 1]) || o.t.bound[a] == kNotRemovable || o.t.mult[a] < 1) continue;
            if (bound_of(oth, a, o.t.mult[a], r - D.d, r - s, &o.t.bound[a])) return 1;
        }
    }
    update_ranges(U, D.N, D.d, r, s, dir == KW_DIR_U ? uk_ : vl_, dir == KW_DIR_U ? n_ : m_,
                  d.first, d.last);
    return 0;
}

short GreedyRemoval::run() {
    if (allocate()) return 1;
    for (short dir : {KW_DIR_U, KW_DIR_V})
        if (st_[dir].active && first_bounds(dir)) return 1;
    while (true) {
        const short p = S_->p;
        const short q = S_->q;
        const long ru = st_[1].active ? select_knot(st_[1].t, p, S_->net->n) : -1;
        const long rv = st_[2].active ? select_knot(st_[2].t, q, S_->net->m) : -1;
        if (ru < 0 && rv < 0) return 0;
        // A direction with nothing left to try takes no part; equal least
        // bounds go to v.
        short dir = KW_DIR_V;
        if (rv < 0 || (ru >= 0 && st_[1].t.bound[ru] < st_[2].t.bound[rv])) dir = KW_DIR_U;
        const long r = dir == KW_DIR_U ? ru : rv;
        DirectionState &d = st_[dir];
        bool passed = false;
        if (try_knot(dir, r, &passed)) return 1;
        if (!passed) {
            d.t.bound[r] = kNotRemovable;
            continue;
        }
        const long s = d.t.mult[r];
        const RemovalWindow win =
            removal_window(direction_of(S_, dir).knots->U, dir == KW_DIR_U ? p : q, r, s);
        remove_copy(dir, r, s, win);
        const bool u_done = S_->net->n == p;
        const bool v_done = S_->net->m == q;
        const bool done = o_.direction == KW_DIR_U   ? u_done
                          : o_.direction == KW_DIR_V ? v_done
                                                     : u_done && v_done;
        if (done) continue;
        if (refresh_after(dir, r, s)) return 1;
    }
}

short zero_grid(long n, long m, AllocationStack *stack, double ***out) {
    double **E = S_getr2d(n, m, stack);
    if (!E) return 1;
    for (long b = 0; b <= n; ++b) std::fill(E[b], E[b] + m + 1, 0.0);
    *out = E;
    return 0;
}

}  // namespace

extern "C" {

short N_fitsrb(Surface *surface, long r, long s, long first, long last, short direction,
               double **table, double *bound) {
    static const char *const name = "N_FITSRB";
    if (*bound == DBL_MAX) *bound = -1.0;
    if (direction != KW_DIR_U && direction != KW_DIR_V) return fail(KW_ERR_OPTION, name);
    const Direction D = direction_of(surface, direction);
    if (r < D.d + 1 || r > D.N || s < 1 || s > D.d + 1) return fail(KW_ERR_ARGUMENT, name);
    if (first <= last && (first < 0 || last > D.lines)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    StepWork work;
    if (!allocate_step_work(std::max(surface->p, surface->q), own, &work)) return 1;
    distances_over_lines(surface, r, s, first, last, direction, table, bound, work);
    return 0;
}

short N_fitsra(Surface *surface, double *uk, double *vl, double **errors, long n, long m,
               double tol, short direction) {
    if (direction < KW_DIR_U || direction > KW_DIR_UV) return fail(KW_ERR_OPTION, "N_FITSRA");
    LoopSettings o;
    o.direction = direction;
    o.tol = tol;
    return GreedyRemoval(surface, uk, vl, errors, n, m, o).run();
}

short N_fitsrc(Surface *surface, double *uk, double *vl, long n, long m, double tolV, double tolU,
               double tol) {
    LocalStack local;
    double **E = nullptr;
    if (zero_grid(n, m, local, &E)) return 1;
    LoopSettings o;
    o.tol = tol;
    o.boundary = true;
    o.tolV = tolV;
    o.tolU = tolU;
    return GreedyRemoval(surface, uk, vl, E, n, m, o).run();
}

short N_fitste(Surface *surface, Surface *trial, long r, long s, short direction, short uEnds,
               short vEnds, EndDerivativeArrays *uDerivatives, EndDerivativePair **vDerivatives,
               double *uk, double *vl, long n, long m, double cosU, double cosV, short *ok) {
    static const char *const name = "N_FITSTE";
    if (direction != KW_DIR_U && direction != KW_DIR_V) return fail(KW_ERR_OPTION, name);
    if (!ends_usable(uEnds, vEnds, uDerivatives, vDerivatives, n))
        return fail(KW_ERR_ARGUMENT, name);
    const DerivativeChecks checks{uEnds, vEnds, uDerivatives, vDerivatives, cosU, cosV, trial};
    return derivative_test(surface, r, s, direction, checks, uk, vl, n, m, ok);
}

short N_fitsrt(Surface *surface, double *uk, double *vl, EndDerivativeArrays *uDerivatives,
               EndDerivativePair **vDerivatives, long n, long m, short uEnds, short vEnds,
               double tol, double tolV, double tolU, double angleU, double angleV) {
    if (!ends_usable(uEnds, vEnds, uDerivatives, vDerivatives, n))
        return fail(KW_ERR_ARGUMENT, "N_FITSRT");
    LocalStack local;
    double **E = nullptr;
    if (zero_grid(n, m, local, &E)) return 1;
    Surface trial;
    U_inisur(&trial);
    if (U_getsur(&trial, surface->net->n, surface->net->m, surface->p, surface->q,
                 surface->uknt->m, surface->vknt->m, local))
        return 1;
    const DerivativeChecks checks{uEnds,
                                  vEnds,
                                  uDerivatives,
                                  vDerivatives,
                                  std::cos(angleU * kPi / 180.0),
                                  std::cos(angleV * kPi / 180.0),
                                  &trial};
    LoopSettings o;
    o.tables = false;
    o.tol = tol;
    o.boundary = true;
    o.tolV = tolV;
    o.tolU = tolU;
    o.checks = &checks;
    return GreedyRemoval(surface, uk, vl, E, n, m, o).run();
}

}  // extern "C"
