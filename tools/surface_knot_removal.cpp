// Greedy removal of interior knots from a surface within a tolerance: the
// removal bound of one knot over a range of columns or rows (N_toosrb,
// N_toosrb_fast), and the removal of every removable u knot, v knot or both
// with the refined bound (N_toosra), the simple one (N_toosrr), lists of
// knots to keep (N_toosrk) or limits on the boundary curves and the
// cross-boundary derivatives (N_toosrt). The accumulated deviation bound is
// kept per cell (a non-empty u span crossed with a non-empty v span).
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kBound = "N_TOOSRB";
// Knot range times sto: the accuracy of the basis-maximum search.
constexpr double sto = 1e-5;

bool direction_valid(short dir) { return dir == KW_DIR_U || dir == KW_DIR_V; }
short other(short dir) { return dir == KW_DIR_U ? KW_DIR_V : KW_DIR_U; }

// The net of a surface under removal, seen through maps from the current
// row and column indices to the rows and columns of its storage: a removal
// drops an entry of a map instead of moving every point of the net, and
// the net is packed once at the end.
struct NetView {
    ControlPoint **P;
    long *row;  // current row index -> stored row
    long *col;  // current column index -> stored column
};

struct ViewColumn {
    ControlPoint **P;
    const long *row;
    long c;
    ControlPoint &operator[](long i) const { return P[row[i]][c]; }
};

struct ViewRow {
    ControlPoint *a;
    const long *col;
    ControlPoint &operator[](long j) const { return a[col[j]]; }
};

// Runs f(line) on column c (direction 1) or row c (direction 2) of a view;
// a view without maps is the net itself.
template <class F>
void on_line(short dir, const NetView &v, long c, const F &f) {
    if (!v.row) {
        knotwork::detail::on_line(dir, v.P, c, f);
        return;
    }
    if (dir == KW_DIR_U)
        f(ViewColumn{v.P, v.row, v.col[c]});
    else
        f(ViewRow{v.P[v.row[c]], v.col});
}

// Drops entry k of a map of highest index n.
void drop_entry(long *map, long k, long n) {
    for (long x = k + 1; x <= n; ++x) map[x - 1] = map[x];
}

// Packs the net seen through the view into the first rows and columns of
// its storage (every stored index is at or past its current one, so the
// copy in increasing order never overwrites a point it still reads) and
// makes the maps the identity.
void pack_view(const NetView &v, long n, long m, long n_store, long m_store) {
    for (long i = 0; i <= n; ++i) {
        const ControlPoint *src = v.P[v.row[i]];
        ControlPoint *dst = v.P[i];
        for (long j = 0; j <= m; ++j) dst[j] = src[v.col[j]];
    }
    for (long i = 0; i <= n_store; ++i) v.row[i] = i;
    for (long j = 0; j <= m_store; ++j) v.col[j] = j;
}

short bound_over_view(Surface *surface, const NetView &view, long r, long s, long first_c,
                      long last_c, short dir, double *bound, const StepWork &w);

short bound_over_lines(Surface *surface, long r, long s, long first_c, long last_c, short dir,
                       double *bound, const StepWork &w) {
    return bound_over_view(surface, NetView{surface->net->Pw, nullptr, nullptr}, r, s, first_c,
                           last_c, dir, bound, w);
}

short bound_over_view(Surface *surface, const NetView &view, long r, long s, long first_c,
                      long last_c, short dir, double *bound, const StepWork &w) {
    if (*bound == DBL_MAX) *bound = -1.0;
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, kBound);
    const Direction D = direction_of(surface, dir);
    const long d = D.d;
    if (r < d + 1 || r > D.N) return fail(KW_ERR_INDEX, kBound);
    if (s < 1 || s > d) return fail(KW_ERR_ARGUMENT, kBound);
    if (first_c <= last_c && (first_c < 0 || last_c > D.lines)) return fail(KW_ERR_INDEX, kBound);
    const double *U = D.knots->U;
    const double a = fill_ratio_table(U, d, r, s, w.L, w.Lc, w.R, w.Rc);
    const RatioTable ratios{w.L, w.R, r - d};
    for (long c = first_c; c <= last_c; ++c) {
        on_line(dir, view, c, [&](const auto &line) {
            const RemovalPass rp = removal_chain(line, d, r, s, w.T, ratios);
            const double dist = chain_distance(rp, line, w.T, a);
            if (dist > *bound) *bound = dist;
        });
    }
    return 0;
}

// ---- the remove-all engine ----------------------------------------------

// The limits of the boundary-limited removal.
struct BoundaryLimits {
    short ends[3];     // [1] u boundaries, [2] v boundaries (EndSelector)
    short angle;       // 1: the limits are angles in degrees
    double tol[3];     // [1] curves along u (moved by u removals), [2] along v
    double limit[3];   // [1] at the u boundaries, [2] at the v boundaries
};

struct Switches {
    const char *name;
    bool simple = false;
    const double *list[2] = {nullptr, nullptr};  // keep lists, u and v
    long last[2] = {-1, -1};
    const BoundaryLimits *limits = nullptr;
};

bool selects_start(short ends) { return ends == 1 || ends == 3; }
bool selects_end(short ends) { return ends == 2 || ends == 3; }

// The accumulated boundary errors of the limited removal, by direction:
// curve[d] the error of the boundary curves that removals in d move
// (indexed by d's spans), dev[d][0..1] the cross-derivative deviations of
// the start and end boundaries of the other direction (indexed by d's
// spans too: the v boundaries by u span, the u boundaries by v span).
struct BoundaryWork {
    double *curve[3];
    double *dev[3][2];
    double *trial_a, *trial_b;
    Surface trial;
    double sine[3];  // angle mode: sin of the limit, [1] u, [2] v
};

bool allocate_boundary_work(Surface *in, long mu, long mv, AllocationStack *local,
                            BoundaryWork *b) {
    const long sizes[3] = {0, mu, mv};
    for (short d : {KW_DIR_U, KW_DIR_V}) {
        b->curve[d] = S_getr1d(sizes[d], local);
        b->dev[d][0] = b->curve[d] ? S_getr1d(sizes[d], local) : nullptr;
        b->dev[d][1] = b->dev[d][0] ? S_getr1d(sizes[d], local) : nullptr;
        if (!b->dev[d][1]) return false;
        for (long x = 0; x <= sizes[d]; ++x) b->curve[d][x] = b->dev[d][0][x] = b->dev[d][1][x] = 0.0;
    }
    b->trial_a = S_getr1d(std::max(mu, mv), local);
    b->trial_b = b->trial_a ? S_getr1d(std::max(mu, mv), local) : nullptr;
    if (!b->trial_b) return false;
    U_inisur(&b->trial);
    return U_surcop(in, &b->trial, local) == 0;
}

// Tests acc[x] + add against limit for the non-empty spans x in lo..hi of
// knots T, into trial; commits them all when every one passes.
bool limit_holds(const double *T, long lo, long hi, double *acc, double *trial, double add,
                 double limit) {
    for (long x = lo; x <= hi; ++x) {
        if (!(T[x] < T[x + 1])) continue;
        trial[x] = acc[x] + add;
        if (!(trial[x] <= limit)) return false;
    }
    for (long x = lo; x <= hi; ++x)
        if (T[x] < T[x + 1]) acc[x] = trial[x];
    return true;
}

// Step of the boundary test of one candidate (r, s) in direction dir over
// the window w: the trial removal, then the limits across the removal (on
// the window's spans) and along it (on every span of the other direction).
// Returns 1 on a failure, else sets *passed.
short boundary_test(Surface *out, short dir, long r, long s, const RemovalWindow &w,
                    const BoundaryLimits &lim, BoundaryWork &b, bool *passed) {
    double dev[4], low[4];
    if (N_tooste(out, &b.trial, r, s, dir, lim.ends[1], lim.ends[2], &dev[0], &dev[1], &dev[2],
                 &dev[3], lim.angle, &low[0], &low[1], &low[2], &low[3]))
        return 1;
    const short oth = other(dir);
    const Direction D = direction_of(out, dir);
    const Direction O = direction_of(out, oth);
    // Boundary sides of direction d: 2d - 1 (start) and 2d (end).
    auto limit_of = [&](short d, int end) {
        const int side = 2 * d - 2 + end;
        return lim.angle == 1 ? low[side] * b.sine[d] : lim.limit[d];
    };
    *passed = false;
    for (int e = 0; e < 2; ++e) {
        const short ends = lim.ends[oth];
        if (!(e == 0 ? selects_start(ends) : selects_end(ends))) continue;
        if (!limit_holds(D.knots->U, w.f, w.f + w.width, b.dev[dir][e], b.trial_a,
                         dev[2 * oth - 2 + e], limit_of(oth, e)))
            return 0;
    }
    for (int e = 0; e < 2; ++e) {
        const short ends = lim.ends[dir];
        const bool tested = e == 0 ? r == D.d + 1 && selects_start(ends) : r == D.N && selects_end(ends);
        if (!tested) continue;
        if (!limit_holds(O.knots->U, O.d, O.N, b.dev[oth][e], b.trial_b, dev[2 * dir - 2 + e],
                         limit_of(dir, e)))
            return 0;
    }
    *passed = true;
    return 0;
}

// The bookkeeping of one direction.
struct DirectionTable {
    bool active = false;
    RemovalTable t{};
    double ptol = 0.0;
};

// Keep-list reading for the first bounds: passes leading entries equal to
// the first knot (never past the list's end), then matches runs in order.
struct KeepReader {
    const double *list;
    long last;
    long k = 0;
    KeepReader(const double *l, long n, double first_knot) : list(l), last(n) {
        if (list)
            while (k <= last && list[k] == first_knot) ++k;
    }
    bool keeps(double value) {
        if (!list) return false;
        while (k < last && list[k] == list[k + 1]) ++k;
        if (k <= last && list[k] == value) {
            ++k;
            return true;
        }
        return false;
    }
};

short check_input(Surface *s, const char *name) {
    if (E_surdef(s, name)) return 1;
    if (s->p < 1 || s->q < 1 || s->p > kMaxDegree || s->q > kMaxDegree)
        return fail(KW_ERR_DEGREE, name);
    if (E_kntdef(s->uknt, s->p, name) || E_kntdef(s->vknt, s->q, name)) return 1;
    return 0;
}

short remove_all(Surface *in, double tol, short direction, Surface *out, AllocationStack *stack,
                 const Switches &o) {
    if (direction < 1 || direction > 3) return fail(KW_ERR_OPTION, o.name);
    if (check_input(in, o.name)) return 1;
    const long n_in = in->net->n;
    const long m_in = in->net->m;
    const short p = in->p;
    const short q = in->q;
    const long mu = in->uknt->m;
    const long mv = in->vknt->m;
    const bool rational = U_issurr(in) != 0;
    BoundaryLimits lim{};
    if (o.limits) lim = *o.limits;
    if (rational) {
        tol = homogeneous_tolerance(in, tol);
        lim.tol[1] = homogeneous_tolerance(in, lim.tol[1]);
        lim.tol[2] = homogeneous_tolerance(in, lim.tol[2]);
    }
    if (out != in && U_surchk(out, n_in, m_in, p, q, mu, mv, o.name, stack)) return 1;

    LocalStack local;
    const long g = std::max(p, q);
    StepWork work{};
    ControlPoint **chains = allocate_step_work(g, local, &work)
                                ? S_getc2d(std::max(n_in, m_in), 2 * g, local)
                                : nullptr;
    double **acc = chains ? S_getr2d(mu, mv, local) : nullptr;
    double **trial = acc ? S_getr2d(mu, mv, local) : nullptr;
    if (!trial) return 1;
    FactorScratch sc{};
    double *F = nullptr;
    if (!o.simple && !allocate_factors(g, local, &sc, &F)) return 1;
    DirectionTable tables[3];  // [1] u, [2] v
    for (short dir : {KW_DIR_U, KW_DIR_V}) {
        if (!(direction == 3 || direction == dir)) continue;
        DirectionTable &d = tables[dir];
        const long mk = dir == KW_DIR_U ? mu : mv;
        d.active = true;
        d.t.bound = S_getr1d(mk, local);
        d.t.mult = d.t.bound ? S_geti1d(mk, local) : nullptr;
        if (!d.t.mult) return 1;
        const KnotVector *K = dir == KW_DIR_U ? in->uknt : in->vknt;
        d.ptol = sto * std::fabs(K->U[K->m] - K->U[0]);
    }
    BoundaryWork bw{};
    if (o.limits) {
        if (!allocate_boundary_work(in, mu, mv, local, &bw)) return 1;
        constexpr double kPi = 3.141592653589793;
        bw.sine[1] = std::sin(lim.limit[1] * kPi / 180.0);
        bw.sine[2] = std::sin(lim.limit[2] * kPi / 180.0);
    }
    if (out != in && U_surcop(in, out, stack)) return 1;
    // The maps of the net's rows and columns, and of the cell table's u
    // and v spans (cells are kept where they were first stored).
    long *row_map = S_geti1d(n_in, local);
    long *col_map = row_map ? S_geti1d(m_in, local) : nullptr;
    long *uspan = col_map ? S_geti1d(mu, local) : nullptr;
    long *vspan = uspan ? S_geti1d(mv, local) : nullptr;
    if (!vspan) return 1;
    for (long x = 0; x <= n_in; ++x) row_map[x] = x;
    for (long x = 0; x <= m_in; ++x) col_map[x] = x;
    for (long x = 0; x <= mu; ++x) uspan[x] = x;
    for (long x = 0; x <= mv; ++x) vspan[x] = x;
    const NetView view{out->net->Pw, row_map, col_map};
    // The cell (a along the direction dir, b across it) through the span maps.
    const auto at = [&](double **E, short dir, long a, long b) -> double & {
        return dir == KW_DIR_U ? E[uspan[a]][vspan[b]] : E[uspan[b]][vspan[a]];
    };

    for (long x = 0; x <= mu; ++x)
        for (long y = 0; y <= mv; ++y) acc[x][y] = trial[x][y] = 0.0;
    for (short dir : {KW_DIR_U, KW_DIR_V}) {
        DirectionTable &d = tables[dir];
        if (!d.active) continue;
        const Direction D = direction_of(out, dir);
        const double *T = D.knots->U;
        KeepReader keep(o.list[dir - 1], o.last[dir - 1], T[0]);
        short status = 0;
        first_runs(d.t, T, D.N, D.d, D.knots->m, [&](long r, long s) {
            if (keep.keeps(T[r])) return kNotRemovable;
            double slot = DBL_MAX;
            if (!status) status = bound_over_view(out, view, r, s, 0, D.lines, dir, &slot, work);
            return slot;
        });
        if (status) return 1;
    }

    while (true) {
        const long ru = tables[1].active ? select_knot(tables[1].t, p, out->net->n) : -1;
        const long rv = tables[2].active ? select_knot(tables[2].t, q, out->net->m) : -1;
        if (ru < 0 && rv < 0) break;
        // Direction of the pass: an exhausted direction is never chosen
        // while the other has a candidate; equal bounds take v.
        short dir = KW_DIR_V;
        if (rv < 0 || (ru >= 0 && tables[1].t.bound[ru] < tables[2].t.bound[rv])) dir = KW_DIR_U;
        const long r = dir == KW_DIR_U ? ru : rv;
        DirectionTable &dt = tables[dir];
        const RemovalTable &t = dt.t;
        const Direction D = direction_of(out, dir);
        const Direction O = direction_of(out, other(dir));
        double *T = D.knots->U;
        const double *OT = O.knots->U;
        const long d = D.d;
        const long s = t.mult[r];
        const double B = t.bound[r];

        const RemovalWindow w = removal_window(T, d, r, s);
        if (!o.simple) removal_factors(D.knots, d, w, dt.ptol, sc, F);
        bool within = true;
        for (long x = w.f; x <= w.f + w.width && within; ++x) {
            if (!(T[x] < T[x + 1])) continue;
            const double factor = o.simple ? 1.0 : F[x - w.f];
            if (o.limits) {  // the boundary curves this direction moves
                bw.trial_a[x] = bw.curve[dir][x] + factor * B;
                within = bw.trial_a[x] <= lim.tol[dir];
            }
            for (long y = O.d; y <= O.N && within; ++y) {
                if (!(OT[y] < OT[y + 1])) continue;
                const double value = at(acc, dir, x, y) + factor * B;
                at(trial, dir, x, y) = value;
                within = value <= tol;
            }
        }
        if (!within) {
            t.bound[r] = kNotRemovable;
            continue;
        }
        for (long x = w.f; x <= w.f + w.width; ++x) {
            if (!(T[x] < T[x + 1])) continue;
            if (o.limits) bw.curve[dir][x] = bw.trial_a[x];
            for (long y = O.d; y <= O.N; ++y)
                if (OT[y] < OT[y + 1]) at(acc, dir, x, y) = at(trial, dir, x, y);
        }
        if (o.limits) {
            bool passed = false;
            if (boundary_test(out, dir, r, s, w, lim, bw, &passed)) return 1;
            if (!passed) {
                t.bound[r] = kNotRemovable;
                continue;
            }
        }

        // Every chain is built and tested before any point is stored.
        fill_ratio_table(T, d, r, s, work.L, nullptr, work.R, nullptr);
        const RatioTable ratios{work.L, work.R, r - d};
        RemovalPass rp{};
        bool weights_ok = true;
        for (long l = 0; l <= D.lines && weights_ok; ++l) {
            on_line(dir, view, l, [&](const auto &line) {
                rp = removal_chain(line, d, r, s, chains[l], ratios);
                if (rational && !chain_weights_allowed(rp, chains[l])) weights_ok = false;
            });
        }
        if (!weights_ok) {
            t.bound[r] = kNotRemovable;
            continue;
        }
        for (long l = 0; l <= D.lines; ++l)
            on_line(dir, view, l, [&](const auto &line) { removal_store(rp, line, w.a, chains[l]); });

        // Table update: spans r - 1 and r join, entries above r move down
        // (the cells by dropping span r from the map).
        const long mk = D.knots->m;
        const long ok = O.knots->m;
        for (long y = 0; y <= ok; ++y)
            at(acc, dir, r - 1, y) = std::max(at(acc, dir, r - 1, y), at(acc, dir, r, y));
        drop_entry(dir == KW_DIR_U ? uspan : vspan, r, mk);
        if (o.limits)
            for (double *e : {bw.curve[dir], bw.dev[dir][0], bw.dev[dir][1]}) shift_errors(e, r, mk);
        shift_marks(t, r, s, mk);
        removal_delete_knot(T, r, mk, 0);
        // One pass drops the point at (2r - s - p) / 2 of every line.
        drop_entry(dir == KW_DIR_U ? row_map : col_map, (2 * r - s - d) / 2, D.N);
        // The boundary test works on the net itself: it is packed after
        // every removal there.
        if (o.limits)
            pack_view(view, dir == KW_DIR_U ? D.N - 1 : O.N, dir == KW_DIR_U ? O.N : D.N - 1,
                      n_in, m_in);
        if (dir == KW_DIR_U)
            U_defsur(out, out->net->n - 1, out->net->m, p, q, out->uknt->m - 1, out->vknt->m);
        else
            U_defsur(out, out->net->n, out->net->m - 1, p, q, out->uknt->m, out->vknt->m - 1);

        // Recompute the window in this direction; with both directions,
        // merge into the other direction's bounds what the changed lines
        // give (running maximum).
        const long N = D.N - 1;
        const bool done = direction == 3 ? (N == d && O.N == O.d) : N == d;
        if (done) continue;
        // A failure from here on leaves the net packed at its current sizes.
        const auto failed = [&] {
            pack_view(view, out->net->n, out->net->m, n_in, m_in);
            return static_cast<short>(1);
        };
        short status = 0;
        refresh_window(t, T, d, N, r, s, [&](long x, long sx) {
            double slot = t.bound[x];
            if (!status) status = bound_over_view(out, view, x, sx, 0, D.lines, dir, &slot, work);
            return slot;
        });
        if (status) return failed();
        if (direction == 3) {
            const RemovalTable &ot = tables[other(dir)].t;
            for (long y = O.d + 1; y <= O.N; ++y) {
                if (!(OT[y] != OT[y + 1]) || ot.bound[y] == kNotRemovable || ot.mult[y] < 1)
                    continue;
                if (bound_over_view(out, view, y, ot.mult[y], r - d, r - s, other(dir),
                                    &ot.bound[y], work))
                    return failed();
            }
        }
    }
    if (out->net->n < n_in || out->net->m < m_in) {
        pack_view(view, out->net->n, out->net->m, n_in, m_in);
        return U_surcmp(out, stack);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_toosrb_fast(Surface *surface, long r, long s, long first_c, long last_c, short direction,
                    double *bound, double *L, double *Lc, double *R, double *Rc,
                    ControlPoint *T) {
    return bound_over_lines(surface, r, s, first_c, last_c, direction, bound,
                            StepWork{L, Lc, R, Rc, T});
}

short N_toosrb(Surface *surface, long r, long s, long first_c, long last_c, short direction,
               double *bound) {
    LocalStack local;
    const long g = std::max(surface->p, surface->q);
    StepWork work{};
    if (!allocate_step_work(g, local, &work)) return 1;
    return bound_over_lines(surface, r, s, first_c, last_c, direction, bound, work);
}

short N_toosra(Surface *in, double tol, short direction, Surface *out, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOSRA";
    return remove_all(in, tol, direction, out, stack, o);
}

short N_toosrr(Surface *in, double tol, short direction, Surface *out, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOSRR";
    o.simple = true;
    return remove_all(in, tol, direction, out, stack, o);
}

short N_toosrk(Surface *in, double *ulist, long nu, double *vlist, long nv, double tol,
               short direction, Surface *out, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOSRK";
    o.list[0] = ulist;
    o.last[0] = nu;
    o.list[1] = vlist;
    o.last[1] = nv;
    return remove_all(in, tol, direction, out, stack, o);
}

short N_toosrt(Surface *in, short uEnds, short vEnds, short angle, double tol, double tolU,
               double tolV, double limitU, double limitV, short direction, Surface *out,
               AllocationStack *stack) {
    BoundaryLimits lim{{0, uEnds, vEnds}, angle, {0.0, tolU, tolV}, {0.0, limitU, limitV}};
    Switches o;
    o.name = "N_TOOSRT";
    o.limits = &lim;
    return remove_all(in, tol, direction, out, stack, o);
}

}  // extern "C"
