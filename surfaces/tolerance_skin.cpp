// The skin within a tolerance and its measuring step. N_ascase starts from
// the interpolating skin at the lowest degree, removes knots across the
// sections while the deviation bound at every section control point stays
// within the tolerance, then raises the degree one step at a time with a
// least-squares refit on the reduced knots, measures the inner sections
// again and removes knots again; a refit that misses the tolerance starts
// over from the interpolating skin one degree higher. N_ascici measures one
// inner section: its parameter across the skin is re-estimated by
// projecting the section's points at its Greville abscissae onto the
// skin's iso-curves across, and a bound of its deviation from the skin's
// iso-curve at that parameter (the spline of the control-point distances)
// is written into the error grid at the section's data parameters.
#include <algorithm>

#include "core/internal.h"
#include "fitting/raised_knots.h"
#include "surfaces/skin_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace skin = knotwork::detail::skin;

// Distance and cosine tolerances of the section measures: top times the
// largest section size, and toc.
constexpr double top = 1e-5;
constexpr double toc = 1e-7;

// A refit or measure that fails gives the start degree up, except when the
// heap is exhausted.
bool heap_exhausted() { return E_errtyp() == KW_ERR_MEMORY; }

// The inner sections within tol of the skin, each measured from its
// current parameter, which takes the new one. 0 with *fits, or 1 when the
// heap ran out.
short inner_sections_within(Curve **sections, long n, Surface *out, short direction, double e1,
                            double e2, double *uk, double *vl, long m, double **E, double tol,
                            bool *fits) {
    *fits = false;
    const short along = direction == 1 ? 2 : 1;
    for (long i = 1; i <= n - 1; ++i) {
        double err = 0.0;
        if (N_ascici(out, sections[i], along, uk[i], e1, e2, vl, m, E, i, &uk[i], &err))
            return heap_exhausted() ? 1 : 0;
        if (err > tol) return 0;
    }
    *fits = true;
    return 0;
}

// The result's highest control-point index across the sections and
// along them, and its knot vector across.
struct SkinSizes {
    long across, along;
    KnotVector *knots;
};

SkinSizes sizes_of(Surface *out, short direction) {
    if (direction == 1) return {out->net->n, out->net->m, out->uknt};
    return {out->net->m, out->net->n, out->vknt};
}

// The result's sizes: N + 1 control points across of degree q, the
// sections' m + 1 of degree p along.
void set_sizes(Surface *out, short direction, long N, short q, long m, short p) {
    if (direction == 1)
        U_defsur(out, N, m, q, p, N + q + 1, m + p + 1);
    else
        U_defsur(out, m, N, p, q, m + p + 1, N + q + 1);
}

}  // namespace

extern "C" {

short N_ascase(Curve **sections, long n, short compatible, short close, short qmin, short qmax,
               double compatTol, double tol, short direction, Surface *out,
               AllocationStack *compatStack, AllocationStack *outStack) {
    static const char *const name = "N_ASCASE";
    LocalStack own;
    // A degree below 1 would write knots below the start of the arrays.
    if (qmax > n || qmax < qmin || qmin < 1) return fail(KW_ERR_ARGUMENT, name);
    const bool was_empty = U_issurn(out) != 0;
    if (compatible == 1 && N_tooacc(sections, n, compatTol, compatStack)) return 1;
    bool same = false;
    if (skin::closure_test(sections, n, compatStack, &same)) return 1;
    const bool closed = same && close == 1;
    double ext = -1.0;
    for (long i = 0; i <= n; ++i) {
        double size = 0.0;
        if (N_curext(sections[i], &size)) return 1;
        ext = std::max(ext, size);
    }
    const double e1 = top * ext;
    const double e2 = toc;
    if (direction != 1 && direction != 2) return fail(KW_ERR_OPTION, name);
    if (skin::check_sections(sections, n, name)) return 1;
    Curve *first = sections[0];
    const short p = first->p;
    const long m = first->pol->n;
    const long N = closed ? n + 2 : n;
    skin::SectionGrid grid;
    if (grid.gather(sections, n, false, own)) return 1;
    if (skin::prepare_result(out, first, N, qmax, direction, name, outStack)) return 1;
    KnotVector *K = skin::across_knots(out, direction);

    double **E = direction == 1 ? S_getr2d(n, m, own) : S_getr2d(m, n, own);
    double *uk = E ? S_getr1d(n, own) : nullptr;
    double *vl = uk ? S_getr1d(m, own) : nullptr;
    double *u0 = vl ? S_getr1d(n, own) : nullptr;
    double *v0 = u0 ? S_getr1d(m, own) : nullptr;
    if (!v0 || grid.parameters(grid.G, u0, v0)) return 1;
    const long rows = direction == 1 ? n : m;
    const long cols = direction == 1 ? m : n;

    for (short q = qmin; q <= qmax; ++q) {
        std::copy(u0, u0 + n + 1, uk);
        std::copy(v0, v0 + m + 1, vl);
        for (long a = 0; a <= rows; ++a) std::fill(E[a], E[a] + cols + 1, 0.0);
        if (closed)
            N_fitknd(uk, n, q, K);
        else
            N_fitkni(uk, n, q, K);
        set_sizes(out, direction, N, q, m, p);
        if (N_ascgsu(sections, n, 0, close, q, direction, uk, K, out, compatStack, outStack))
            return 1;
        bool final = false;
        for (short r = q;; ++r) {
            // The grid's rows run across the sections for direction 1.
            const short status = direction == 1
                                     ? N_fitsra(out, uk, vl, E, n, m, tol, KW_DIR_U)
                                     : N_fitsra(out, vl, uk, E, m, n, tol, KW_DIR_V);
            if (status) return 1;
            const SkinSizes now = sizes_of(out, direction);
            if (r == qmax) {
                final = true;
                break;
            }
            const long nNew = now.across + 1;
            if (nNew > n) break;
            knotwork::detail::raise_keeping_interior(now.knots, r);
            set_sizes(out, direction, nNew, static_cast<short>(r + 1), now.along, p);
            if (N_ascasu(sections, n, 0, close, nNew, static_cast<short>(r + 1), direction, uk, K,
                         out, compatStack, outStack)) {
                if (heap_exhausted()) return 1;
                break;
            }
            bool fits = false;
            if (inner_sections_within(sections, n, out, direction, e1, e2, uk, vl, m, E, tol,
                                      &fits))
                return 1;
            if (!fits) break;
        }
        if (final) break;
    }
    std::copy(first->knt->U, first->knt->U + first->knt->m + 1,
              skin::along_knots(out, direction)->U);
    const SkinSizes last = sizes_of(out, direction);
    if (was_empty && (last.across < N || last.along < m) && U_surcmp(out, outStack)) return 1;
    return E_surwei(out, name);
}

short N_ascici(Surface *S, Curve *R, short sectionDirection, double t0, double eps1, double eps2,
               double *vl, long mSec, double **E, long i, double *tOut, double *errOut) {
    static const char *const name = "N_ASCICI";
    LocalStack own;
    long n = 0, m = 0, mu = 0, mv = 0;
    U_surind(S, &n, &m, &mu, &mv);
    long nc = 0, mc = 0;
    short pc = 0;
    ControlPoint *Pw = nullptr;
    double *U = nullptr;
    U_curbre(R, &nc, &Pw, &pc, &mc, &U);
    if (sectionDirection != 1 && sectionDirection != 2) return fail(KW_ERR_OPTION, name);
    const bool along_v = sectionDirection == 2;
    if ((along_v && (nc != m || mc != mv)) || (!along_v && (nc != n || mc != mu)))
        return fail(KW_ERR_ARGUMENT, name);
    // The data points are the section's control points; E is written at
    // row (or column) i only.
    if (mSec != nc || i < 0) return fail(KW_ERR_ARGUMENT, name);

    double *g = S_getr1d(nc, own);
    double *d = g ? S_getr1d(nc, own) : nullptr;
    if (!d) return 1;
    g[0] = U[0];
    g[nc] = U[mc];
    for (long k = 1; k < nc; ++k) {
        double s = 0.0;
        for (long l = k + 1; l <= k + pc; ++l) s += U[l];
        g[k] = s / pc;
    }
    Curve work;
    U_inicur(&work);
    if (U_getcur(&work, std::max(n, m), std::max(S->p, S->q), std::max(mu, mv), own)) return 1;
    // The iso-curves across the skin run along u for sections along v.
    const short across = along_v ? 1 : 2;
    const short along = along_v ? 2 : 1;
    double sum = 0.0;
    for (long k = 0; k <= nc; ++k) {
        if (N_tooscx(S, g[k], across, &work, own)) return 1;
        Point P{0, 0, 0};
        if (N_curevn(R, g[k], 1, &P)) return 1;
        double u = 0.0;
        Point near{0, 0, 0};
        if (N_gprpin(&work, t0, eps1, eps2, &u, &near, P)) return 1;
        sum += u;
    }
    const double t = sum / (nc + 1);
    *tOut = t;
    U_defcur(&work, nc, pc, mc);
    if (N_tooscx(S, t, along, &work, own)) return 1;
    for (long k = 0; k <= nc; ++k) G_discpo(Pw[k], work.pol->Pw[k], &d[k]);
    CurveFunction f;
    U_inicfn(&f);
    if (U_makcf2(&f, d, nc, pc, work.knt->U, mc, own)) return 1;
    *errOut = -1.0;
    for (long j = 0; j <= mSec; ++j) {
        double e = 0.0;
        if (N_cfnevn(&f, vl[j], 1, &e)) return 1;
        (along_v ? E[i][j] : E[j][i]) = e;
        *errOut = std::max(*errOut, e);
    }
    return 0;
}

}  // extern "C"
