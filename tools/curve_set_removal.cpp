// Greedy knot removal from a set of curves that must stay compatible: the
// curves are made compatible first, then a knot leaves every curve or none,
// the knot with the smallest sum of removal bounds over the curves first.
// Refined (N_tooacc, N_tooatc) or simple (N_tooacr, N_tooatr) bookkeeping,
// with protected end zones for the last two. The steps are those of the
// single-curve engine (tools/removal_steps.h), run for all curves at once.
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

struct Switches {
    const char *name;
    bool simple = false;
    short end_type = 0;
    short end_mode = 2;
    long end_count = 0;
};

// Every curve the compatibility step and the engine may index: a set of at
// least one (14), no null pointer (14), sizes that agree (1), a degree the
// fixed arrays serve (3), valid knots (4).
short check_set(Curve **curves, long n, const char *name) {
    if (n < 0 || !curves) return fail(KW_ERR_ARGUMENT, name);
    for (long c = 0; c <= n; ++c)
        if (!curves[c]) return fail(KW_ERR_ARGUMENT, name);
    for (long c = 0; c <= n; ++c) {
        Curve *k = curves[c];
        if (E_curdef(k, name)) return 1;
        if (k->p < 1 || k->p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
        if (E_kntdef(k->knt, k->p, name)) return 1;
    }
    return 0;
}

short remove_from_set(Curve **curves, long n, double tol, AllocationStack *stack,
                      const Switches &o) {
    if (check_set(curves, n, o.name)) return 1;
    if (N_toocco(curves, n, stack)) return 1;
    if (!(tol >= PTOL)) return 0;
    Curve *last = curves[n];
    const short p = last->p;
    long nc = last->pol->n;
    long m = last->knt->m;
    const long nc_in = nc;
    const bool rational = U_iscurr(curves[0]) != 0;
    if (rational) {
        double scaled = tol;
        for (long c = 0; c <= n; ++c) scaled = std::min(scaled, homogeneous_tolerance(curves[c], tol));
        tol = scaled;
    }
    const double ptol = 1e-5 * std::fabs(last->knt->U[m] - last->knt->U[0]);

    LocalStack local;
    ControlPoint **chains = S_getc2d(n, 2 * p, local);
    double **bound = chains ? S_getr2d(n, m, local) : nullptr;
    double *selected = bound ? S_getr1d(n, local) : nullptr;
    long *mult = selected ? S_geti1d(m, local) : nullptr;
    double **acc = mult ? S_getr2d(n, m, local) : nullptr;
    double **trial = acc ? S_getr2d(n, m, local) : nullptr;
    if (!trial) return 1;
    FactorScratch sc{};
    double *F = nullptr;
    if (!o.simple && !allocate_factors(p, local, &sc, &F)) return 1;
    double *L = S_getr1d(2 * p, local);
    double *Lc = L ? S_getr1d(2 * p, local) : nullptr;
    double *R = Lc ? S_getr1d(2 * p, local) : nullptr;
    double *Rc = R ? S_getr1d(2 * p, local) : nullptr;
    if (!Rc) return 1;

    // The knots every curve shares; each curve keeps its own copy.
    const double *U = last->knt->U;
    const auto line = [&](long c) { return Row<ControlPoint>{curves[c]->pol->Pw}; };
    const auto bound_of = [&](long c, long r, long s) {
        return removal_bound(curves[c]->knt->U, line(c), p, r, s, chains[c]);
    };
    // The set's mark lives in curve 0's row: every curve is marked at once.
    const auto mark = [&](long r) {
        for (long c = 0; c <= n; ++c) bound[c][r] = kNotRemovable;
    };
    for (long c = 0; c <= n; ++c)
        for (long x = 0; x <= m; ++x) {
            bound[c][x] = kNoBound;
            acc[c][x] = trial[c][x] = 0.0;
        }
    for (long x = 0; x <= m; ++x) mult[x] = 0;
    for (long i = p + 1; i <= nc;) {
        long r = i;
        while (r < nc && U[r] == U[r + 1]) ++r;
        mult[r] = r - i + 1;
        for (long c = 0; c <= n; ++c) bound[c][r] = bound_of(c, r, mult[r]);
        i = r + 1;
    }
    long count = o.end_count;
    if (o.end_mode == 1) count = p <= 2 ? 1 : 0;

    while (nc > p) {
        // The smallest sum of bounds over the curves; the lowest index wins
        // a tie.
        long r = -1;
        double best = 0.0;
        for (long x = p + 1; x <= nc; ++x) {
            if (mult[x] < 1 || bound[0][x] == kNotRemovable) continue;
            double sum = 0.0;
            for (long c = 0; c <= n; ++c) sum += bound[c][x];
            if (r < 0 || sum < best) {
                r = x;
                best = sum;
            }
        }
        if (r < 0) break;
        const long s = mult[r];
        for (long c = 0; c <= n; ++c) selected[c] = bound[c][r];
        if (count >= 1 && end_protected(o.end_type, count, p, nc, r)) {
            mark(r);
            continue;
        }
        const RemovalWindow w = removal_window(U, p, r, s);
        if (!o.simple) removal_factors(last->knt, p, w, ptol, sc, F);
        bool within = true;
        for (long x = w.f; x <= w.f + w.width && within; ++x) {
            if (!(U[x] < U[x + 1])) continue;
            for (long c = 0; c <= n && within; ++c) {
                trial[c][x] = acc[c][x] + (o.simple ? 1.0 : F[x - w.f]) * selected[c];
                within = trial[c][x] <= tol;
            }
        }
        if (!within) {
            mark(r);
            continue;
        }
        for (long c = 0; c <= n; ++c) commit_spans(U, acc[c], trial[c], w);

        // Every chain is run, tested and blended before any point is stored.
        fill_ratio_table(U, p, r, s, L, Lc, R, Rc);
        const RatioTable ratios{L, R, r - p};
        RemovalPass rp{};
        bool weights_ok = true;
        for (long c = 0; c <= n && weights_ok; ++c) {
            rp = removal_chain(line(c), p, r, s, chains[c], ratios);
            weights_ok = !rational || chain_weights_allowed(rp, chains[c]);
        }
        if (!weights_ok) {
            mark(r);
            continue;
        }
        for (long c = 0; c <= n; ++c) removal_store(rp, line(c), w.a, chains[c]);

        if (s > 1) mult[r - 1] = s - 1;
        for (long x = r + 1; x <= m; ++x) mult[x - 1] = mult[x];
        for (long c = 0; c <= n; ++c) {
            shift_errors(acc[c], r, m);
            for (long x = r + 1; x <= m; ++x) bound[c][x - 1] = bound[c][x];
            removal_delete_knot(curves[c]->knt->U, r, m, 0);
            removal_compact(line(c), nc, r, s, p, 1);
            U_defcur(curves[c], nc - 1, p, m - 1);
        }
        --nc;
        --m;
        const long lo = std::max<long>(p + 1, r - p);
        const long hi = std::min(nc, r + p - s);
        for (long x = lo; x <= hi; ++x) {
            if (!(U[x] != U[x + 1]) || mult[x] < 1 || bound[0][x] == kNotRemovable) continue;
            for (long c = 0; c <= n; ++c) bound[c][x] = bound_of(c, x, mult[x]);
        }
    }
    if (nc < nc_in)
        for (long c = 0; c <= n; ++c)
            if (U_curcmp(curves[c], stack)) return 1;
    return 0;
}

// The protection arguments: a type outside 0..3 first, then a mode other
// than 1 or 2 (error 14), before the curves are touched.
short check_protection(short type, short mode, const char *name) {
    if (type < 0 || type > 3) return fail(KW_ERR_ARGUMENT, name);
    if (mode != 1 && mode != 2) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

}  // namespace

extern "C" {

short N_tooacc(Curve **curves, long n, double tol, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOACC";
    return remove_from_set(curves, n, tol, stack, o);
}

short N_tooacr(Curve **curves, long n, double tol, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOACR";
    o.simple = true;
    return remove_from_set(curves, n, tol, stack, o);
}

short N_tooatc(Curve **curves, long n, double tol, short type, short mode, long count,
               AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOATC";
    if (check_protection(type, mode, o.name)) return 1;
    o.end_type = type;
    o.end_mode = mode;
    o.end_count = count;
    return remove_from_set(curves, n, tol, stack, o);
}

short N_tooatr(Curve **curves, long n, double tol, short type, short mode, long count,
               AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOATR";
    if (check_protection(type, mode, o.name)) return 1;
    o.simple = true;
    o.end_type = type;
    o.end_mode = mode;
    o.end_count = count;
    return remove_from_set(curves, n, tol, stack, o);
}

}  // extern "C"
