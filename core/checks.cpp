// Shared argument checks. Each records its fault under the reporting name
// its caller passes and returns 1; a passing argument returns 0.
#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::is_absent_w;
using knotwork::detail::is_absent_z;

// Passes when both index limits of the matrix reach the requested n and m. A larger matrix is
// accepted, because this tests room and not an exact fit. The four exported matrix checks differ
// only in the record type they pass here.
template <class Matrix>
short matrix_storage(const Matrix *a, long n, long m, const char *name) {
    return (a->n < n || a->m < m) ? fail(KW_ERR_STORAGE, name) : 0;
}

// Weights of a rational record inside [WMIN, WMAX] (the bounds allowed).
bool weight_ok(double w) { return w >= WMIN && w <= WMAX; }

}  // namespace

extern "C" {

// Checks the index relation first, then the degree, then that all control points agree on both
// markers. For example, p = 3 with n = 6 needs a highest knot index m = 10, that is 7 control
// points and 11 knots.
short E_curdef(Curve *c, const char *name) {
    const long n = c->pol->n;
    if (n + c->p + 1 != c->knt->m) return fail(KW_ERR_CURVE_DEF, name);
    if (c->p > DMAX) return fail(KW_ERR_DEGREE, name);
    const ControlPoint *P = c->pol->Pw;
    // Control point 0 sets the pattern; one later point with a differing z or weight marker fails
    // the curve.
    const bool flat = is_absent_z(P[0].wz);
    const bool plain = is_absent_w(P[0].w);
    for (long i = 1; i <= n; ++i) {
        if (is_absent_z(P[i].wz) != flat || is_absent_w(P[i].w) != plain)
            return fail(KW_ERR_CURVE_DEF, name);
    }
    return 0;
}

// The index relation must hold in each direction separately: n with p and uknt, m with q and vknt.
short E_surdef(Surface *s, const char *name) {
    const ControlNet *net = s->net;
    if (net->n + s->p + 1 != s->uknt->m || net->m + s->q + 1 != s->vknt->m)
        return fail(KW_ERR_SURFACE_DEF, name);
    if (s->p > DMAX || s->q > DMAX) return fail(KW_ERR_DEGREE, name);
    const bool plain = is_absent_w(net->Pw[0][0].w);
    for (long i = 0; i <= net->n; ++i)
        for (long j = 0; j <= net->m; ++j)
            if (is_absent_w(net->Pw[i][j].w) != plain) return fail(KW_ERR_SURFACE_DEF, name);
    return 0;
}

// Point 0 alone decides whether there are weights to test, which relies on the uniform markers
// that E_curdef establishes.
short E_curwei(Curve *c, const char *name) {
    const ControlPoint *P = c->pol->Pw;
    if (is_absent_w(P[0].w)) return 0;
    for (long i = 0; i <= c->pol->n; ++i)
        if (!weight_ok(P[i].w)) return fail(KW_ERR_WEIGHT, name);
    return 0;
}

short E_surwei(Surface *s, const char *name) {
    const ControlNet *net = s->net;
    if (is_absent_w(net->Pw[0][0].w)) return 0;
    for (long i = 0; i <= net->n; ++i)
        for (long j = 0; j <= net->m; ++j)
            if (!weight_ok(net->Pw[i][j].w)) return fail(KW_ERR_WEIGHT, name);
    return 0;
}

// Measures the two end runs first, then walks the interior one run of equal knots at a time. With
// p = 2 and knots 0 0 0 1 2 2 2, m is 6, the first run ends at index 2 and the last begins at
// index 4.
short E_kntdef(KnotVector *k, short p, const char *name) {
    const long m = k->m;
    const double *U = k->U;
    // The first and the last knot occur exactly p+1 times.
    long i = 0;
    while (i < m && U[i] == U[i + 1]) ++i;
    if (i != p) return fail(KW_ERR_KNOTS, name);
    long j = m;
    while (j > 0 && U[j] == U[j - 1]) --j;
    if (m - j != p) return fail(KW_ERR_KNOTS, name);
    // Interior knots never decrease and occur at most p times; the walk
    // reaches the first knot of the end run, so it is compared too.
    long prev = p;
    i = p + 1;
    while (i <= m - p) {
        // prev is the last knot of the run before, so this comparison spans the boundary between
        // two runs.
        if (U[prev] > U[i]) return fail(KW_ERR_KNOTS, name);
        const long start = i;
        while (i < m - p && U[i] == U[i + 1]) ++i;
        if (i - start + 1 > p) return fail(KW_ERR_KNOTS, name);
        prev = i;
        ++i;
    }
    return 0;
}

// The order matters: E_curwei depends on what E_curdef has verified. Evaluation stops at the first
// failure, so the error recorded is that of the first check that fails.
short E_curinp(Curve *c, const char *name) {
    if (E_curdef(c, name) || E_curwei(c, name) || E_kntdef(c->knt, c->p, name)) return 1;
    return 0;
}

short E_surinp(Surface *s, const char *name) {
    if (E_surdef(s, name) || E_surwei(s, name) || E_kntdef(s->uknt, s->p, name) ||
        E_kntdef(s->vknt, s->q, name))
        return 1;
    return 0;
}

// The comparisons are written so that a parameter that is not a number
// fails as well.
short E_parval(KnotVector *k, double u, const char *name) {
    // Both ends of the knot range are accepted here, whereas E_endpar rejects them.
    return (u >= k->U[0] && u <= k->U[k->m]) ? 0 : fail(KW_ERR_PARAMETER, name);
}

short E_endpar(KnotVector *k, double u, const char *name) {
    return (u > k->U[0] && u < k->U[k->m]) ? 0 : fail(KW_ERR_PARAMETER, name);
}

// The sizes already in the record count as its room: n is compared with the highest control point
// index and m with the highest knot index.
short E_cursto(Curve *c, long n, long m, const char *name) {
    return (c->pol->n < n || c->knt->m < m) ? fail(KW_ERR_STORAGE, name) : 0;
}

short E_sursto(Surface *s, long n, long m, long mu, long mv, const char *name) {
    return (s->net->n < n || s->net->m < m || s->uknt->m < mu || s->vknt->m < mv)
               ? fail(KW_ERR_STORAGE, name)
               : 0;
}

short E_cfnsto(CurveFunction *f, long n, long m, const char *name) {
    return (f->cvl->n < n || f->knt->m < m) ? fail(KW_ERR_STORAGE, name) : 0;
}

short E_sfnsto(SurfaceFunction *f, long n, long m, long mu, long mv, const char *name) {
    return (f->svl->n < n || f->svl->m < m || f->uknt->m < mu || f->vknt->m < mv)
               ? fail(KW_ERR_STORAGE, name)
               : 0;
}

short E_rmasto(RealMatrix *a, long n, long m, const char *name) { return matrix_storage(a, n, m, name); }
short E_imasto(IntegerMatrix *a, long n, long m, const char *name) { return matrix_storage(a, n, m, name); }
short E_pmasto(PointMatrix *a, long n, long m, const char *name) { return matrix_storage(a, n, m, name); }
short E_cmasto(ControlPointMatrix *a, long n, long m, const char *name) {
    return matrix_storage(a, n, m, name);
}

}  // extern "C"
