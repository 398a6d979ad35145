// Skins through families of section curves: the sections are made
// compatible, their control points form a grid, and every line of j-th
// control points across the sections is interpolated (or fitted by least
// squares with fewer control points) by a curve of the skin degree. A
// closed family (first and last section coincide) is first fitted in a
// cyclically shifted order, where the seam section is an inner point; the
// derivative there is then held at both ends of the real fit, so the skin
// meets itself with equal first derivatives.
#include <algorithm>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "surfaces/skin_support.h"

namespace {

using knotwork::detail::collocation_band_width;
using knotwork::detail::CollocationBand;
using knotwork::detail::copy_knots;
using knotwork::detail::degree_unusable;
using knotwork::detail::factor_collocation;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace skin = knotwork::detail::skin;

struct SkinAsk {
    Curve **sections;
    long n;
    short compatible;
    short close;
    bool fit;  // least squares with M + 1 control points across; else interpolation
    long M;
    short q;
    short direction;
    double *t;      // the caller's parameters, or null to compute them
    KnotVector *K;  // the caller's skin knots, or null to compute them
    Surface *out;
    AllocationStack *compat;
    AllocationStack *outStack;
    const char *name;
};

// The knots across the sections for the fits of one family (parameters
// u): interpolation knots, or averaged-group knots for least squares.
short place_knots(const SkinAsk &a, double *u, bool ends, KnotVector *knots) {
    if (a.fit) return N_fitkna(u, a.n, a.M, a.q, knots);
    if (ends)
        N_fitknd(u, a.n, a.q, knots);
    else
        N_fitkni(u, a.n, a.q, knots);
    return 0;
}

// The fit of one line D (n + 1 control points) at parameters u on knots,
// without end conditions.
short fit_plain(const SkinAsk &a, ControlPoint *D, double *u, KnotVector *knots, Curve *work,
                AllocationStack *own) {
    if (a.fit) return N_fitcau(D, a.n, 2, u, knots, a.M, a.q, work, own);
    return N_fitciu(D, a.n, 2, u, knots, a.q, work, own);
}

// The end-held data of a closed least-squares line: end points and the
// seam derivative at both ends held exactly, inner points fitted.
struct HeldEnds {
    double *W = nullptr;
    ControlPoint d[2]{};
    double wd[2]{-1.0, -1.0};
    long I[2]{0, 0};
};

short build_skin(const SkinAsk &a) {
    const char *name = a.name;
    if (a.n < 1) return fail(KW_ERR_ARGUMENT, name);
    // The knot rules write q + 1 end copies: a degree below 1 would write
    // outside the knot arrays.
    if (a.q < 1) return fail(KW_ERR_DEGREE, name);
    LocalStack own;
    const long n = a.n;
    const short q = a.q;
    if (a.compatible == 1 && N_toocco(a.sections, n, a.compat)) return 1;
    bool same = false;
    if (skin::closure_test(a.sections, n, a.compat, &same)) return 1;
    if (skin::check_sections(a.sections, n, name)) return 1;
    const bool closed = same && a.close == 1;
    if (a.direction != 1 && a.direction != 2) return fail(KW_ERR_OPTION, name);
    const bool fit = a.fit;
    // A negative count cannot size the result; the fits refuse the rest.
    if (fit && a.M < 0) return fail(KW_ERR_ARGUMENT, name);
    const long N = fit ? a.M : (closed ? n + 2 : n);
    if (a.K && a.K->m != N + q + 1) return fail(KW_ERR_ARGUMENT, name);

    skin::SectionGrid grid;
    if (grid.gather(a.sections, n, closed, own)) return 1;
    Curve *first = a.sections[0];
    if (skin::prepare_result(a.out, first, N, q, a.direction, name, a.outStack)) return 1;
    KnotVector *skinK = a.K ? a.K : skin::across_knots(a.out, a.direction);

    double *along = S_getr1d(grid.m, own);
    if (!along) return 1;
    double *t = a.t;
    if (!t) {
        t = S_getr1d(n, own);
        if (!t || grid.parameters(grid.G, t, along)) return 1;
    }
    double *s = nullptr;
    KnotVector shiftedK{};
    HeldEnds held;
    ControlPoint *E = nullptr;
    if (closed) {
        s = S_getr1d(n, own);
        if (!s || grid.parameters(grid.H, s, along)) return 1;
        // Plain fits of the shifted family have n (or M) + 1 control points.
        shiftedK.U = S_getr1d((fit ? a.M : n) + q + 1, own);
        E = shiftedK.U ? S_getc1d(n, own) : nullptr;
        if (!E || place_knots(a, s, false, &shiftedK)) return 1;
        if (fit) {
            held.W = S_getr1d(n, own);
            if (!held.W) return 1;
            for (long i = 0; i <= n; ++i) held.W[i] = (i == 0 || i == n) ? -1.0 : 1.0;
            held.I[1] = n;
        }
    }
    if (!a.K && place_knots(a, t, closed, skinK)) return 1;

    Curve work;
    U_inicur(&work);
    ControlPoint *D = S_getc1d(n, own);
    if (!D || U_getcur(&work, N, q, N + q + 1, own)) return 1;
    // An open interpolating skin solves one collocation system for every
    // line: it is factored once (on the first line, as N_fitciu would) and
    // each line is one forward and back substitution.
    const bool shared_system = !closed && !fit && q >= 2;
    CollocationBand band;
    for (long j = 0; j <= grid.m; ++j) {
        grid.line(grid.G, j, D);
        if (shared_system) {
            if (j == 0) {
                if (skinK->m != n + q + 1 || n < q) return fail(KW_ERR_ARGUMENT, "N_FITCIU");
                if (degree_unusable(q)) return fail(KW_ERR_DEGREE, "N_FITCIU");
                copy_knots(skinK, work.knt);
                if (factor_collocation(band, work.knt, t, n, q,
                                       collocation_band_width(n, q, true), "N_FITCIU", own))
                    return 1;
            }
            if (M_forbac(band.matrix(), D, KW_DATA_CONTROL_POINTS, work.pol->Pw, own)) return 1;
        } else if (!closed) {
            if (fit_plain(a, D, t, skinK, &work, own)) return 1;
        } else {
            grid.line(grid.H, j, E);
            if (fit_plain(a, E, s, &shiftedK, &work, own)) return 1;
            ControlPoint d[2];
            if (N_currdr(&work, s[grid.seam()], 1, 1, d)) return 1;
            if (fit) {
                held.d[0] = held.d[1] = d[1];
                if (N_fitcwu(D, held.W, n, held.d, held.wd, held.I, 1, 2, t, skinK, a.M, q,
                             &work, own))
                    return 1;
            } else {
                U_defcur(&work, N, q, N + q + 1);
                if (N_fitcdu(D, n, 2, t, skinK, q, &d[1], &d[1], &work, own)) return 1;
            }
        }
        skin::place_line(a.out, a.direction, j, work.pol->Pw, N);
    }
    copy_knots(first->knt, skin::along_knots(a.out, a.direction));
    KnotVector *across = skin::across_knots(a.out, a.direction);
    if (a.K && a.K->U != across->U) copy_knots(a.K, across);
    return E_surwei(a.out, name);
}

}  // namespace

extern "C" {

short N_ascgsk(Curve **sections, long n, short compatible, short close, short q, short direction,
               Surface *out, AllocationStack *compatStack, AllocationStack *outStack) {
    return build_skin({sections, n, compatible, close, false, -1, q, direction, nullptr, nullptr, out,
                       compatStack, outStack, "N_ASCGSK"});
}

short N_ascgsu(Curve **sections, long n, short compatible, short close, short q, short direction,
               double *t, KnotVector *K, Surface *out, AllocationStack *compatStack,
               AllocationStack *outStack) {
    return build_skin({sections, n, compatible, close, false, -1, q, direction, t, K, out, compatStack,
                       outStack, "N_ASCGSU"});
}

short N_ascask(Curve **sections, long n, short compatible, short close, long M, short q,
               short direction, Surface *out, AllocationStack *compatStack,
               AllocationStack *outStack) {
    return build_skin({sections, n, compatible, close, true, M, q, direction, nullptr, nullptr, out,
                       compatStack, outStack, "N_ASCASK"});
}

short N_ascasu(Curve **sections, long n, short compatible, short close, long M, short q,
               short direction, double *t, KnotVector *K, Surface *out,
               AllocationStack *compatStack, AllocationStack *outStack) {
    return build_skin({sections, n, compatible, close, true, M, q, direction, t, K, out, compatStack,
                       outStack, "N_ASCASU"});
}

}  // extern "C"
