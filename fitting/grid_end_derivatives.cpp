// Grid interpolation with first derivatives across the boundaries: the
// Boolean sum of an interpolant that honours the u derivatives, one that
// honours the v derivatives, and the plain interpolant, all on one pair of
// knot vectors. Lines that lack a derivative are solved with the smaller
// system and lifted to the common knots by single knot insertions.
#include <algorithm>

#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "core/internal.h"
#include "fitting/fit_support.h"
#include "tools/knot_kernels.h"

namespace {

using knotwork::detail::AlphaFromKnots;
using knotwork::detail::CollocationBand;
using knotwork::detail::degree_unusable;
using knotwork::detail::fail;
using knotwork::detail::load_window;
using knotwork::detail::LocalStack;
using knotwork::detail::run_window;
using knotwork::detail::solve_difference_rhs;

const char *const kName = "N_FITSIT";

// Extra control points of an end state: none, start, end, both.
long extra(short state) { return state == 0 ? 0 : (state == 3 ? 2 : 1); }
bool has_start(short state) { return state == 1 || state == 3; }
bool has_end(short state) { return state == 2 || state == 3; }

// The derivatives of one direction at the two ends of every line, copied
// and (with scaling 1) rescaled; null where a line has none.
struct EndTable {
    Point *values;  // 2 per line: start, end
    short *given;
    const Point *start(long l) const { return given[2 * l] ? &values[2 * l] : nullptr; }
    const Point *end(long l) const { return given[2 * l + 1] ? &values[2 * l + 1] : nullptr; }
    void set(long l, int which, const Point &D) {
        values[2 * l + which] = D;
        given[2 * l + which] = 1;
    }
    short state(long lines) const {
        bool s = false, e = false;
        for (long l = 0; l <= lines && !(s && e); ++l) {
            s = s || given[2 * l];
            e = e || given[2 * l + 1];
        }
        return static_cast<short>((s ? 1 : 0) + (e ? 2 : 0));
    }
};

// One direction of the fit: n data lines' highest index, n' = n + extra,
// degree, state, parameters, the final knots and the reduced vectors
// K[0..3], and the factored matrices the state calls for.
struct EndDirection {
    long n = 0, np = 0;
    short p = 0, state = 0;
    const double *t = nullptr;
    KnotVector *final_knots = nullptr;
    KnotVector K[4]{};
    CollocationBand plain, start, end, both;

    double first_inner() const { return final_knots->U[p + 1]; }
    double last_inner() const { return final_knots->U[np]; }
};

// R = K without the knots at indices drop1 and drop2 (-1: keep all).
short reduced(const KnotVector *K, long drop1, long drop2, KnotVector *R, AllocationStack *own) {
    const long removed = (drop1 >= 0 ? 1 : 0) + (drop2 >= 0 ? 1 : 0);
    R->m = K->m - removed;
    R->U = S_getr1d(R->m, own);
    if (!R->U) return 1;
    long k = 0;
    for (long i = 0; i <= K->m; ++i)
        if (i != drop1 && i != drop2) R->U[k++] = K->U[i];
    return 0;
}

// Reduced knots and factored matrices of one direction.
short prepare_direction(EndDirection &d, AllocationStack *own) {
    const long first = d.p + 1;
    const long last = d.np;
    const bool s = has_start(d.state), e = has_end(d.state);
    if (reduced(d.final_knots, s ? first : -1, e ? last : -1, &d.K[0], own)) return 1;
    if (s && reduced(d.final_knots, -1, d.state == 3 ? last : -1, &d.K[1], own)) return 1;
    if (e && reduced(d.final_knots, d.state == 3 ? first : -1, -1, &d.K[2], own)) return 1;
    if (d.state == 3 && reduced(d.final_knots, -1, -1, &d.K[3], own)) return 1;
    // A degree-1 direction carries no derivative and solves nothing.
    if (d.p == 1) return 0;
    const long n = d.n;
    const long bw = 2 * d.p - 1;
    // Unit end rows, the derivative rows given, then the data rows from
    // `row` on at the inner parameters.
    auto build = [&](CollocationBand &band, long N, bool ds, bool de, long row, KnotVector *K) {
        if (band.open(N, bw, d.p, own)) return static_cast<short>(1);
        band.unit(0);
        band.unit(N);
        if (ds) band.difference(1, 0);
        if (de) band.difference(N - 1, N - 1);
        if (band.collocate_all(row, K, d.t, 1, n - 1, kName)) return static_cast<short>(1);
        return M_ludcmp(band.matrix());
    };
    if (build(d.plain, n, false, false, 1, &d.K[0])) return 1;
    if (s && build(d.start, n + 1, true, false, 2, &d.K[1])) return 1;
    if (e && build(d.end, n + 1, false, true, 1, &d.K[2])) return 1;
    if (d.state == 3 && build(d.both, n + 2, true, true, 2, &d.K[3])) return 1;
    return 0;
}

// A plain solution c[0..n] on K[0] brought to the final knots.
short lift(EndDirection &d, ControlPoint *c) {
    switch (d.state) {
        case 1: return L_toocki(c, d.n, d.p, &d.K[0], d.first_inner());
        case 2: return L_toocki(c, d.n, d.p, &d.K[0], d.last_inner());
        case 3:
            if (L_toocki(c, d.n, d.p, &d.K[0], d.first_inner())) return 1;
            return L_toocki(c, d.n + 1, d.p, &d.K[1], d.last_inner());
        default: return 0;
    }
}

// A line of n+1 data (kind) solved without derivatives and lifted.
short solve_plain(EndDirection &d, const void *line, short kind, ControlPoint *out) {
    if (d.p == 1) {
        // The interpolant of degree 1 is the data itself.
        if (kind == KW_DATA_POINTS) {
            const Point *Q = static_cast<const Point *>(line);
            for (long i = 0; i <= d.n; ++i) A_poicpt(Q[i], &out[i]);
        } else if (line != out) {
            const ControlPoint *Q = static_cast<const ControlPoint *>(line);
            std::copy(Q, Q + d.n + 1, out);
        }
        return 0;
    }
    if (L_fitciu(line, kind, d.plain.matrix(), out)) return 1;
    return lift(d, out);
}

// A line of Points solved with the derivatives it has, into out[0..n'].
short solve_with_ends(EndDirection &d, const Point *line, const Point *Ds, const Point *De,
                      ControlPoint *out) {
    if (Ds && De) return L_fitcdu(line, d.n, 1, d.p, Ds, De, &d.K[3], d.both.matrix(), out);
    if (Ds) {
        if (L_fitctu(line, d.n, 1, d.p, Ds, 1, &d.K[1], d.start.matrix(), out)) return 1;
        return d.state == 3 ? L_toocki(out, d.n + 1, d.p, &d.K[1], d.last_inner()) : 0;
    }
    if (De) {
        if (L_fitctu(line, d.n, 1, d.p, De, 2, &d.K[2], d.end.matrix(), out)) return 1;
        return d.state == 3 ? L_toocki(out, d.n + 1, d.p, &d.K[2], d.first_inner()) : 0;
    }
    return solve_plain(d, line, KW_DATA_POINTS, out);
}

struct Buffers {
    Point *line;       // one grid line
    ControlPoint *cp;  // one net line with room for two insertions
};

// The u road: every grid column by its u ends (ends given) or plainly,
// then every net row plainly along v and lifted to the v knots.
short u_road(Point **Q, EndDirection &u, EndDirection &v, const EndTable *ends, ControlPoint **net,
             Buffers &b) {
    for (long j = 0; j <= v.n; ++j) {
        for (long i = 0; i <= u.n; ++i) b.line[i] = Q[i][j];
        const short status = ends ? solve_with_ends(u, b.line, ends->start(j), ends->end(j), b.cp)
                                  : solve_plain(u, b.line, KW_DATA_POINTS, b.cp);
        if (status) return 1;
        for (long i = 0; i <= u.np; ++i) net[i][j] = b.cp[i];
    }
    for (long i = 0; i <= u.np; ++i)
        if (solve_plain(v, net[i], KW_DATA_CONTROL_POINTS, net[i])) return 1;
    return 0;
}

// The v road: every grid row by its v ends, then every net column plainly
// along u and lifted to the u knots.
short v_road(Point **Q, EndDirection &u, EndDirection &v, const EndTable &ends, ControlPoint **net,
             Buffers &b) {
    for (long i = 0; i <= u.n; ++i)
        if (solve_with_ends(v, Q[i], ends.start(i), ends.end(i), net[i])) return 1;
    for (long j = 0; j <= v.np; ++j) {
        for (long i = 0; i <= u.n; ++i) b.cp[i] = net[i][j];
        if (solve_plain(u, b.cp, KW_DATA_CONTROL_POINTS, b.cp)) return 1;
        for (long i = 0; i <= u.np; ++i) net[i][j] = b.cp[i];
    }
    return 0;
}

// The derivative table of one direction from the caller's vectors or, for
// a closed direction, made up as Q[1] - Q[n-1] of every line. at(l, k)
// reads point k of line l. Returns the state.
template <class At>
short fill_ends(Point *const *start, Point *const *end, bool closed, long lines, long last, At at,
                EndTable &table) {
    for (long l = 0; l <= lines; ++l) {
        table.given[2 * l] = table.given[2 * l + 1] = 0;
        if (closed) {
            const Point D = knotwork::detail::difference(at(l, 1), at(l, last - 1));
            table.set(l, 0, D);
            table.set(l, 1, D);
            continue;
        }
        if (start && start[l]) table.set(l, 0, *start[l]);
        if (end && end[l]) table.set(l, 1, *end[l]);
    }
    return table.state(lines);
}

// Scaling 1: each derivative of line l becomes a unit vector times the
// line's polyline length over the knot range.
template <class At>
short scale_ends(EndTable &table, long lines, long last, const KnotVector *K, At at, Point *line) {
    const double range = K->U[K->m] - K->U[0];
    for (long l = 0; l <= lines; ++l) {
        if (!table.given[2 * l] && !table.given[2 * l + 1]) continue;
        for (long k = 0; k <= last; ++k) line[k] = at(l, k);
        double length = 0.0;
        G_dispol(line, last, &length);
        const double L = length / range;
        for (int w = 0; w < 2; ++w) {
            if (!table.given[2 * l + w]) continue;
            Point &D = table.values[2 * l + w];
            if (G_vecnip(&D)) return 1;
            D = Point{L * D.x, L * D.y, L * D.z};
        }
    }
    return 0;
}

// The final knots of a direction: the caller's (checked and copied) or by
// the state's rule from the parameters.
short final_knots(KnotVector *given, const EndDirection &d, KnotVector *out) {
    if (given) {
        if (given->m != d.np + d.p + 1) return fail(KW_ERR_ARGUMENT, kName);
        if (E_kntdef(given, d.p, kName)) return 1;
        if (given->U != out->U) std::copy(given->U, given->U + given->m + 1, out->U);
        return 0;
    }
    double *t = const_cast<double *>(d.t);
    switch (d.state) {
        case 0: N_fitkni(t, d.n, d.p, out); return 0;
        case 1: return N_fitknt(t, d.n, d.p, 1, out);
        case 2: return N_fitknt(t, d.n, d.p, 2, out);
        default: N_fitknd(t, d.n, d.p, out); return 0;
    }
}

// Parameters of one direction: the caller's, copied, or chord lengths.
double *parameters(Point **Q, long n, long m, const double *given, short direction,
                   AllocationStack *own) {
    const long last = direction == KW_DIR_U ? n : m;
    double *t = S_getr1d(last, own);
    if (!t) return nullptr;
    if (given) {
        std::copy(given, given + last + 1, t);
        return t;
    }
    return N_fitspr(Q, n, m, KW_DATA_POINTS, KW_PARAM_CHORD, direction, t) ? nullptr : t;
}

}  // namespace

short N_fitsit(Point **grid, long n, long m, double *uk, double *vl, KnotVector *U, KnotVector *V,
               short p, short q, EndDerivativeArrays *uDerivatives, EndDerivativePair **vDerivatives,
               short scaling, Surface *out, AllocationStack *stack) {
    if ((U && !uk) || (V && !vl) || (scaling == 2 && (!uk || !vl)))
        return fail(KW_ERR_ARGUMENT, kName);
    if (degree_unusable(p) || degree_unusable(q)) return fail(KW_ERR_DEGREE, kName);
    if (vDerivatives)
        for (long i = 0; i <= n; ++i)
            if (!vDerivatives[i]) return fail(KW_ERR_ARGUMENT, kName);
    LocalStack own;
    EndDirection u, v;
    u.n = n;
    u.p = p;
    v.n = m;
    v.p = q;
    u.t = parameters(grid, n, m, uk, KW_DIR_U, own);
    v.t = u.t ? parameters(grid, n, m, vl, KW_DIR_V, own) : nullptr;
    EndTable du{S_getp1d(2 * m + 1, own), S_getf1d(2 * m + 1, own)};
    EndTable dv{S_getp1d(2 * n + 1, own), S_getf1d(2 * n + 1, own)};
    Buffers b{S_getp1d(std::max(n, m), own), S_getc1d(std::max(n, m) + 2, own)};
    if (!v.t || !du.values || !du.given || !dv.values || !dv.given || !b.line || !b.cp) return 1;

    // End states: the given derivatives, or the closure of a direction of
    // at least three grid lines.
    const bool closed_u = !uDerivatives && n >= 2 &&
                          U_isp2dc(reinterpret_cast<void **>(grid), n, m, KW_DATA_POINTS, KW_DIR_U, MTOL);
    const bool closed_v = !vDerivatives && m >= 2 &&
                          U_isp2dc(reinterpret_cast<void **>(grid), n, m, KW_DATA_POINTS, KW_DIR_V, MTOL);
    u.state = fill_ends(uDerivatives ? uDerivatives->start : nullptr,
                        uDerivatives ? uDerivatives->end : nullptr, closed_u, m, n,
                        [grid](long j, long i) -> const Point & { return grid[i][j]; }, du);
    {
        // The v derivatives sit in one pair per row.
        Point **vs = vDerivatives ? S_getp1p(n, own) : nullptr;
        Point **ve = vDerivatives ? S_getp1p(n, own) : nullptr;
        if (vDerivatives && (!vs || !ve)) return 1;
        for (long i = 0; vDerivatives && i <= n; ++i) {
            vs[i] = vDerivatives[i]->start;
            ve[i] = vDerivatives[i]->end;
        }
        v.state = fill_ends(vs, ve, closed_v, n, m,
                            [grid](long i, long j) -> const Point & { return grid[i][j]; }, dv);
    }
    if ((u.state != 0 && p == 1) || (v.state != 0 && q == 1)) return fail(KW_ERR_DEGREE, kName);
    u.np = n + extra(u.state);
    v.np = m + extra(v.state);
    if (u.np < p || v.np < q) return fail(KW_ERR_ARGUMENT, kName);
    if (U_surchk(out, u.np, v.np, p, q, u.np + p + 1, v.np + q + 1, kName, stack)) return 1;
    u.final_knots = out->uknt;
    v.final_knots = out->vknt;
    if (final_knots(U, u, out->uknt) || final_knots(V, v, out->vknt)) return 1;
    if (u.state == 0 && v.state == 0)
        return N_fitsiu(grid, n, m, KW_DATA_POINTS, const_cast<double *>(u.t),
                        const_cast<double *>(v.t), out->uknt, out->vknt, p, q, out, stack);

    if (scaling == 1) {
        if (scale_ends(du, m, n, out->uknt,
                       [grid](long j, long i) -> const Point & { return grid[i][j]; }, b.line) ||
            scale_ends(dv, n, m, out->vknt,
                       [grid](long i, long j) -> const Point & { return grid[i][j]; }, b.line))
            return 1;
    }
    if (prepare_direction(u, own) || prepare_direction(v, own)) return 1;

    ControlPoint **P = out->net->Pw;
    const bool both = u.state != 0 && v.state != 0;
    ControlPoint **unet = (u.state != 0) ? (both ? S_getc2d(u.np, v.np, own) : P) : nullptr;
    ControlPoint **vnet = (v.state != 0) ? (both ? S_getc2d(u.np, v.np, own) : P) : nullptr;
    ControlPoint **tnet = both ? S_getc2d(u.np, v.np, own) : nullptr;
    if ((u.state != 0 && !unet) || (v.state != 0 && !vnet) || (both && !tnet)) return 1;
    if (unet && u_road(grid, u, v, &du, unet, b)) return 1;
    if (vnet && v_road(grid, u, v, dv, vnet, b)) return 1;
    if (!both) return 0;
    if (u_road(grid, u, v, nullptr, tnet, b)) return 1;
    for (long i = 0; i <= u.np; ++i)
        for (long j = 0; j <= v.np; ++j) A_circpt(unet[i][j], 1.0, vnet[i][j], -1.0, tnet[i][j], &P[i][j]);
    return 0;
}

short L_fitciu(const void *Q, short kind, RealMatrix *A, ControlPoint *out) {
    LocalStack own;
    return M_forbac(A, const_cast<void *>(Q), kind, out, own);
}

short L_fitcdu(const void *Q, long n, short kind, short p, const void *Ds, const void *De,
               KnotVector *knots, RealMatrix *A, ControlPoint *out) {
    if (A->n != n + 2 || A->m != n + 2) return fail(KW_ERR_ARGUMENT, kName);
    LocalStack own;
    return solve_difference_rhs(A, Q, n, kind, Ds, De, p, n + 2, knots, out, kName, own);
}

short L_fitctu(const void *Q, long n, short kind, short p, const void *D, short end,
               KnotVector *knots, RealMatrix *A, ControlPoint *out) {
    if (A->n != n + 1 || A->m != n + 1) return fail(KW_ERR_ARGUMENT, kName);
    if (end != KW_END_START && end != KW_END_END) return fail(KW_ERR_OPTION, kName);
    LocalStack own;
    const bool start = end == KW_END_START;
    return solve_difference_rhs(A, Q, n, kind, start ? D : nullptr, start ? nullptr : D, p, n + 1,
                                knots, out, kName, own);
}

short L_toocki(ControlPoint *cp, long n, short p, KnotVector *knots, double t) {
    if (degree_unusable(p)) return fail(KW_ERR_DEGREE, kName);
    long k = 0;
    long s = 0;
    if (N_kntfsm(knots, p, t, KW_SIDE_RIGHT, &k, &s)) return 1;
    // A knot already p times in the vector leaves no point to change.
    if (s >= p) return fail(KW_ERR_ARGUMENT, kName);
    ControlPoint R[knotwork::detail::kMaxDegree + 1];
    load_window(R, cp, k, s, p);
    for (long i = n; i >= k - s; --i) cp[i + 1] = cp[i];
    const long L = k - p + 1;
    run_window(R, s, p, 1, AlphaFromKnots{knots->U, t, k, p}, [](long) {});
    cp[L] = R[0];
    cp[k - s] = R[p - s - 1];
    for (long i = L + 1; i < k - s; ++i) cp[i] = R[i - L];
    return 0;
}
