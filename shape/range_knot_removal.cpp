// Knot removal restricted to a range of knot indices, the clean-up step of
// the region edits: the curve version (N_shacra) and the surface version
// (N_shasra), which always removes next the knot with the smallest removal
// bound in either direction. Both work in place and keep the error already
// spent in every span (surface: every span cell), so that the accumulated
// deviation bound stays within the tolerance. The steps of one removal are
// those of the library's greedy removal (tools/removal_steps.h); the bounds
// come from the exported one-knot bounds.
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kCurveName = "N_SHACRA";
constexpr const char *kSurfaceName = "N_SHASRA";
// Knot range times this: the accuracy of the basis-maximum search.
constexpr double kBasisTolerance = 1e-5;

// The least bound among the run ends first..last (strictly smaller wins, so
// ties go to the lowest index); -1 when every one is DBL_MAX.
long least_in_range(const RemovalTable &t, long first, long last) {
    double best = DBL_MAX;
    long r = -1;
    for (long x = first; x <= last; ++x)
        if (t.bound[x] < best) {
            best = t.bound[x];
            r = x;
        }
    return r;
}

// Fresh bounds for the run ends lo..hi (not-removable marks included: a
// removal may have made them removable).
template <class BoundOf>
short refresh_range(const RemovalTable &t, const double *U, long lo, long hi,
                    const BoundOf &bound_of) {
    for (long x = lo; x <= hi; ++x) {
        if (!(U[x] != U[x + 1]) || t.mult[x] < 1) continue;
        if (bound_of(x, t.mult[x])) return 1;
    }
    return 0;
}

// The run ends of U[lo..hi] with their multiplicities; bound_of(r, s) fills
// each bound. Every other entry of 0..m is cleared.
template <class BoundOf>
short initial_runs(const RemovalTable &t, const double *U, long lo, long hi, long m,
                   const BoundOf &bound_of) {
    for (long x = 0; x <= m; ++x) {
        t.bound[x] = DBL_MAX;
        t.mult[x] = 0;
    }
    for (long i = lo; i <= hi;) {
        long r = i;
        while (r < hi && U[r] == U[r + 1]) ++r;
        t.mult[r] = r - i + 1;
        if (bound_of(r, r - i + 1)) return 1;
        i = r + 1;
    }
    return 0;
}

}  // namespace

extern "C" {

short N_shacra(Curve *curve, double tol, long first, long last, AllocationStack *stack) {
    if (E_curdef(curve, kCurveName)) return 1;
    long n = 0, m = 0;
    ControlPoint *P = nullptr;
    short p = 0;
    double *U = nullptr;
    U_curbre(curve, &n, &P, &p, &m, &U);
    if (first <= p || last > n) return fail(KW_ERR_INDEX, kCurveName);
    const long n_start = n;
    const bool rational = U_iscurr(curve) != 0;
    if (rational) tol = homogeneous_tolerance(curve, tol);
    KnotVector *knots = curve->knt;
    const double btol = kBasisTolerance * std::fabs(U[m] - U[0]);

    LocalStack local;
    RemovalTable t{};
    t.bound = S_getr1d(m, local);
    t.mult = t.bound ? S_geti1d(m, local) : nullptr;
    t.err = t.mult ? S_getr1d(m, local) : nullptr;
    t.trial = t.err ? S_getr1d(m, local) : nullptr;
    ControlPoint *temp = t.trial ? S_getc1d(2 * p, local) : nullptr;
    FactorScratch sc{};
    double *F = nullptr;
    if (!temp || !allocate_factors(p, local, &sc, &F)) return 1;
    std::fill(t.err, t.err + m + 1, 0.0);
    std::fill(t.trial, t.trial + m + 1, 0.0);

    const auto bound_of = [&](long r, long s) { return N_toocrb(curve, r, s, &t.bound[r]); };
    if (initial_runs(t, U, p + 1, n, m, bound_of)) return 1;

    const Row<ControlPoint> line{P};
    while (first <= last && n > p) {
        const long r = least_in_range(t, first, last);
        if (r < 0) break;
        const long s = t.mult[r];
        const double B = t.bound[r];
        const RemovalWindow w = removal_window(U, p, r, s);
        removal_factors(knots, p, w, btol, sc, F);
        if (!spans_within(U, t.err, t.trial, w, F, B, tol)) {
            t.bound[r] = DBL_MAX;
            continue;
        }
        // The errors are accepted before the weight test; a knot that then
        // fails it keeps them.
        commit_spans(U, t.err, t.trial, w);
        const RemovalPass rp = removal_chain(U, line, p, r, s, temp);
        if (rational && !chain_weights_allowed(rp, temp)) {
            t.bound[r] = DBL_MAX;
            continue;
        }
        removal_store(rp, line, w.a, temp);
        removal_compact(line, n, r, s, p, 1);
        shift_errors(t.err, r, m);
        shift_marks(t, r, s, m);
        removal_delete_knot(U, r, m, 0);
        --n;
        --m;
        --last;
        U_defcur(curve, n, p, m);
        if (n == p || last < first) break;
        if (refresh_range(t, U, std::max<long>(p + 1, r - p), std::min(n, r + p - s), bound_of))
            return 1;
    }
    if (n < n_start) return U_curcmp(curve, stack);
    return 0;
}

short N_shasra(Surface *surface, double tol, long uFirst, long uLast, long vFirst, long vLast,
               AllocationStack *stack) {
    if (E_surdef(surface, kSurfaceName)) return 1;
    const short p = surface->p;
    const short q = surface->q;
    const long n_start = surface->net->n;
    const long m_start = surface->net->m;
    if (uFirst <= p || uLast > n_start || vFirst <= q || vLast > m_start)
        return fail(KW_ERR_INDEX, kSurfaceName);
    const bool rational = U_issurr(surface) != 0;
    if (rational) tol = homogeneous_tolerance(surface, tol);
    const long mu = surface->uknt->m;
    const long mv = surface->vknt->m;

    LocalStack local;
    const long g = std::max(p, q);
    ControlPoint **temp = S_getc2d(std::max(n_start, m_start), 2 * g, local);
    double *L = temp ? S_getr1d(2 * g, local) : nullptr;
    double *R = L ? S_getr1d(2 * g, local) : nullptr;
    double **err = R ? S_getr2d(mu, mv, local) : nullptr;
    double **trial = err ? S_getr2d(mu, mv, local) : nullptr;
    FactorScratch sc{};
    double *F = nullptr;
    if (!trial || !allocate_factors(g, local, &sc, &F)) return 1;
    RemovalTable tables[3]{};  // [1] u, [2] v
    double ptol[3] = {0.0, 0.0, 0.0};
    for (short dir : {KW_DIR_U, KW_DIR_V}) {
        const KnotVector *K = dir == KW_DIR_U ? surface->uknt : surface->vknt;
        tables[dir].bound = S_getr1d(K->m, local);
        tables[dir].mult = tables[dir].bound ? S_geti1d(K->m, local) : nullptr;
        if (!tables[dir].mult) return 1;
        ptol[dir] = kBasisTolerance * std::fabs(K->U[K->m] - K->U[0]);
    }
    for (long x = 0; x <= mu; ++x)
        for (long y = 0; y <= mv; ++y) err[x][y] = trial[x][y] = 0.0;

    // The bound of one knot over the lines lo..hi, folded into its slot
    // (a slot holding DBL_MAX starts afresh).
    const auto bound_over = [&](short dir, long r, long s, long lo, long hi) {
        return N_toosrb(surface, r, s, lo, hi, dir, &tables[dir].bound[r]);
    };
    for (short dir : {KW_DIR_U, KW_DIR_V}) {
        const Direction D = direction_of(surface, dir);
        if (initial_runs(tables[dir], D.knots->U, D.d + 1, D.N, D.knots->m,
                         [&](long r, long s) { return bound_over(dir, r, s, 0, D.lines); }))
            return 1;
    }

    long first[3] = {0, uFirst, vFirst};
    long last[3] = {0, uLast, vLast};
    const auto takes_part = [&](short dir) {
        const Direction D = direction_of(surface, dir);
        return first[dir] <= last[dir] && D.N > D.d;
    };
    while (true) {
        const long ru = takes_part(KW_DIR_U) ? least_in_range(tables[1], first[1], last[1]) : -1;
        const long rv = takes_part(KW_DIR_V) ? least_in_range(tables[2], first[2], last[2]) : -1;
        if (ru < 0 && rv < 0) break;
        // Equal bounds take v.
        const short dir =
            (rv < 0 || (ru >= 0 && tables[1].bound[ru] < tables[2].bound[rv])) ? KW_DIR_U
                                                                                 : KW_DIR_V;
        const long r = dir == KW_DIR_U ? ru : rv;
        const RemovalTable &t = tables[dir];
        const Direction D = direction_of(surface, dir);
        const Direction O = direction_of(surface, dir == KW_DIR_U ? KW_DIR_V : KW_DIR_U);
        double *T = D.knots->U;
        const double *OT = O.knots->U;
        const long d = D.d;
        const long s = t.mult[r];
        const double B = t.bound[r];

        const RemovalWindow w = removal_window(T, d, r, s);
        removal_factors(D.knots, d, w, ptol[dir], sc, F);
        const auto acc = [&](double **E, long a, long b) -> double & {
            return dir == KW_DIR_U ? E[a][b] : E[b][a];
        };
        bool within = true;
        for (long x = w.f; x <= w.f + w.width && within; ++x) {
            if (!(T[x] < T[x + 1])) continue;
            const double e = F[x - w.f] * B;
            for (long y = O.d; y <= O.N && within; ++y) {
                if (!(OT[y] < OT[y + 1])) continue;
                acc(trial, x, y) = acc(err, x, y) + e;
                within = acc(trial, x, y) <= tol;
            }
        }
        if (!within) {
            t.bound[r] = DBL_MAX;
            continue;
        }
        for (long x = w.f; x <= w.f + w.width; ++x) {
            if (!(T[x] < T[x + 1])) continue;
            for (long y = O.d; y <= O.N; ++y)
                if (OT[y] < OT[y + 1]) acc(err, x, y) = acc(trial, x, y);
        }

        // Every line is swept and tested before any point is stored.
        fill_ratio_table(T, d, r, s, L, nullptr, R, nullptr);
        const RatioTable ratios{L, R, r - d};
        RemovalPass rp{};
        bool weights_ok = true;
        ControlPoint **Pw = surface->net->Pw;
        for (long l = 0; l <= D.lines && weights_ok; ++l)
            on_line(dir, Pw, l, [&](const auto &ln) {
                rp = removal_chain(ln, d, r, s, temp[l], ratios);
                if (rational && !chain_weights_allowed(rp, temp[l])) weights_ok = false;
            });
        if (!weights_ok) {
            t.bound[r] = DBL_MAX;
            continue;
        }
        for (long l = 0; l <= D.lines; ++l)
            on_line(dir, Pw, l, [&](const auto &ln) {
                removal_store(rp, ln, w.a, temp[l]);
                removal_compact(ln, D.N, r, s, d, 1);
            });

        const long mk = D.knots->m;
        for (long y = 0; y <= O.knots->m; ++y) {
            acc(err, r - 1, y) = std::max(acc(err, r - 1, y), acc(err, r, y));
            for (long x = r + 1; x <= mk; ++x) acc(err, x - 1, y) = acc(err, x, y);
        }
        shift_marks(t, r, s, mk);
        removal_delete_knot(T, r, mk, 0);
        if (dir == KW_DIR_U)
            U_defsur(surface, surface->net->n - 1, surface->net->m, p, q, surface->uknt->m - 1,
                     surface->vknt->m);
        else
            U_defsur(surface, surface->net->n, surface->net->m - 1, p, q, surface->uknt->m,
                     surface->vknt->m - 1);
        --last[dir];
        if (!takes_part(KW_DIR_U) && !takes_part(KW_DIR_V)) break;

        // The same direction over all lines, in the window the removal
        // changed; the other direction over the changed lines only. A knot
        // of the other direction marked not removable has no bound to fold
        // into, so it is measured over all its lines: a bound over the
        // changed lines alone would understate its removal error.
        const Direction D2 = direction_of(surface, dir);
        if (refresh_range(t, T, std::max(d + 1, r - d), std::min(D2.N, r + d - s),
                          [&](long x, long sx) { return bound_over(dir, x, sx, 0, D2.lines); }))
            return 1;
        const short od = dir == KW_DIR_U ? KW_DIR_V : KW_DIR_U;
        const Direction O2 = direction_of(surface, od);
        const RemovalTable &ot = tables[od];
        if (refresh_range(ot, O2.knots->U, O2.d + 1, O2.N, [&](long x, long sx) {
                if (ot.bound[x] == DBL_MAX) return bound_over(od, x, sx, 0, O2.lines);
                return bound_over(od, x, sx, r - d, r - s);
            }))
            return 1;
    }
    if (surface->net->n < n_start || surface->net->m < m_start) return U_surcmp(surface, stack);
    return 0;
}

}  // extern "C"
