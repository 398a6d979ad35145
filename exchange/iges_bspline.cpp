// Rational B-spline curve and surface entities (126, 128) turned into
// clamped records: the entity's data are checked (degree, counts, weights,
// knots and range) before anything is read past them or allocated, the
// record is built on the caller's stack, clipped to the entity's parameter
// range and cleared of surplus knot multiplicity.
#include <algorithm>
#include <climits>
#include <cmath>

#include "tools/knot_kernels.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kVkb = "N_IGSVKB";
// Stored homogeneous coordinates of a curve above this magnitude become 0.
constexpr double kHugeCoordinate = 1e100;

short degree_limit() { return std::min<short>(DMAX, kMaxDegree); }

bool weight_ok(double w) { return w >= WMIN && w <= WMAX; }

// K >= 0 and K + M + 2 countable.
bool count_ok(long K, short M) { return K >= 0 && K <= LONG_MAX - M - 2; }

// Steps 1 to 4 of the clipping of one direction: the spans of [a, b] in
// U[0..m] (degree p), with a loose first or last knot set to the range's
// end in U. True when the direction is already clamped at a and b.
bool clip_spans(double *U, long m, long p, double a, double b, SegmentSpans *sp) {
    long i = 0;
    sp->sa = 0;
    for (; i <= m && U[i] <= a; ++i)
        if (U[i] == a) ++sp->sa;
    sp->ka = i - 1;
    sp->sb = 0;
    for (i = m; i >= 0 && U[i] >= b; --i)
        if (U[i] == b) ++sp->sb;
    sp->kb = i + sp->sb;
    if (sp->ka >= p && sp->sa == sp->ka) {
        U[0] = a;
        ++sp->sa;
    }
    if (sp->kb == m - 1 && sp->sb >= p) {
        U[m] = b;
        ++sp->sb;
        ++sp->kb;
    }
    return sp->ka >= p && sp->sa == sp->ka + 1 && sp->kb == m && sp->sb >= p + 1;
}

// Copies the kept points of a line into Q and clamps both ends.
template <class Src, class Dst>
void clip_line(const Src &P, const Dst &Q, long nq, const double *U, double a, double b,
               const SegmentSpans &sp, long p) {
    for (long i = sp.ka - p; i <= sp.kb - sp.sb; ++i) Q[i - (sp.ka - p)] = P[i];
    clamp_start(Q, U, a, sp, p);
    clamp_end(Q, nq, U, a, b, sp, p);
}

// Removes surplus multiplicity from knots U[0..*m] of degree p over the
// lines' points 0..*n: interior runs above p keep p copies and the
// homogeneous midpoint of the two limits P[k-1], P[k-1+d]; end runs above
// p+1 keep p+1 copies and the points with influence (P[s] at the start,
// P[n-s] at the end). ops.move(dst, src) and ops.mid(dst, other) act on
// whole lines. Returns true when points were removed.
template <class Ops>
bool remove_surplus(double *U, long *m_io, long *n_io, long p, Ops &ops) {
    long m = *m_io, n = *n_io;
    const double a = U[0], b = U[m];
    long k = p + 1;
    while (k < m && U[k] == U[k - 1]) ++k;
    while (k < m && U[k] < b) {
        long s = 1;
        while (k + s <= m && U[k + s] == U[k]) ++s;
        if (s > p) {
            const long d = s - p;
            ops.mid(k - 1, k - 1 + d);
            for (long i = k + d; i <= n; ++i) ops.move(i - d, i);
            for (long i = k + s; i <= m; ++i) U[i - d] = U[i];
            n -= d;
            m -= d;
            s = p;
        }
        k += s;
    }
    long s = 0;
    while (p + 1 + s < m && U[p + 1 + s] == a) ++s;
    if (s > 0) {
        for (long i = p + 1 + s; i <= m; ++i) U[i - s] = U[i];
        for (long i = s; i <= n; ++i) ops.move(i - s, i);
        n -= s;
        m -= s;
    }
    s = 0;
    while (m - p - 1 - s > 0 && U[m - p - 1 - s] == b) ++s;
    n -= s;
    m -= s;
    const bool removed = n != *n_io;
    *m_io = m;
    *n_io = n;
    return removed;
}

ControlPoint midpoint(const ControlPoint &A, const ControlPoint &B) { return mix(0.5, A, 0.5, B); }

struct CurveLineOps {
    ControlPoint *P;
    void move(long dst, long src) { P[dst] = P[src]; }
    void mid(long dst, long other) { P[dst] = midpoint(P[dst], P[other]); }
};

// Surface lines along u: whole rows of the net, columns 0..last.
struct RowOps {
    ControlPoint **P;
    long last;
    void move(long dst, long src) { std::copy(P[src], P[src] + last + 1, P[dst]); }
    void mid(long dst, long other) {
        for (long j = 0; j <= last; ++j) P[dst][j] = midpoint(P[dst][j], P[other][j]);
    }
};

// Surface lines along v: whole columns, rows 0..last.
struct ColumnOps {
    ControlPoint **P;
    long last;
    void move(long dst, long src) {
        for (long i = 0; i <= last; ++i) P[i][dst] = P[i][src];
    }
    void mid(long dst, long other) {
        for (long i = 0; i <= last; ++i) P[i][dst] = midpoint(P[i][dst], P[i][other]);
    }
};

// Replaces the surface's parts by `fresh` and releases the old ones.
void install(Surface *surface, const Surface &fresh, AllocationStack *stack) {
    Surface old = *surface;
    *surface = fresh;
    U_kilsur(&old, stack);
}

}  // namespace

extern "C" {

short N_igsvkb(double *knots, long m, short p, double *range) {
    if (p < 0 || m < p) return fail(KW_ERR_KNOTS, kVkb);
    if (!(knots[p] <= range[0] && range[0] < range[1] && range[1] <= knots[m - p]))
        return fail(KW_ERR_KNOTS, kVkb);
    for (long i = 0; i < m; ++i)
        if (!(knots[i] <= knots[i + 1])) return fail(KW_ERR_KNOTS, kVkb);
    return 0;
}

short N_igsccp(Curve *curve, double *range, AllocationStack *stack) {
    const short p = curve->p;
    double *U = curve->knt->U;
    const long m = curve->knt->m;
    if (N_igsvkb(U, m, p, range)) return 1;
    const double a = range[0], b = range[1];
    SegmentSpans sp{};
    if (clip_spans(U, m, p, a, b, &sp)) return 0;
    const long nq = sp.last_point(p);
    Curve fresh;
    U_inicur(&fresh);
    if (U_getcur(&fresh, nq, p, nq + p + 1, stack)) return 1;
    clip_line(Row<ControlPoint>{curve->pol->Pw}, Row<ControlPoint>{fresh.pol->Pw}, nq, U, a, b,
              sp, p);
    segment_knots(U, a, b, sp, p, fresh.knt->U);
    Curve old = *curve;
    *curve = fresh;
    U_kilcur(&old, stack);
    return 0;
}

short N_igscsk(Curve *curve, AllocationStack *stack) {
    long n = curve->pol->n, m = curve->knt->m;
    CurveLineOps ops{curve->pol->Pw};
    if (!remove_surplus(curve->knt->U, &m, &n, curve->p, ops)) return 0;
    U_makpl1(curve->pol, curve->pol->Pw, n);
    U_makknt(curve->knt, curve->knt->U, m);
    return U_curcmp(curve, stack);
}

short N_igsscp(Surface *surface, double *urange, double *vrange, AllocationStack *stack) {
    const short p = surface->p, q = surface->q;
    if (N_igsvkb(surface->uknt->U, surface->uknt->m, p, urange) ||
        N_igsvkb(surface->vknt->U, surface->vknt->m, q, vrange))
        return 1;
    SegmentSpans sp{};
    // u: every column clipped; the v knots copied.
    double *U = surface->uknt->U;
    if (!clip_spans(U, surface->uknt->m, p, urange[0], urange[1], &sp)) {
        const long nq = sp.last_point(p), m = surface->net->m, mv = surface->vknt->m;
        Surface fresh;
        U_inisur(&fresh);
        if (U_getsur(&fresh, nq, m, p, q, nq + p + 1, mv, stack)) return 1;
        for (long c = 0; c <= m; ++c)
            clip_line(Column<ControlPoint>{surface->net->Pw, c},
                      Column<ControlPoint>{fresh.net->Pw, c}, nq, U, urange[0], urange[1], sp, p);
        segment_knots(U, urange[0], urange[1], sp, p, fresh.uknt->U);
        std::copy(surface->vknt->U, surface->vknt->U + mv + 1, fresh.vknt->U);
        install(surface, fresh, stack);
    }
    // v: every row clipped; the u knots copied.
    double *V = surface->vknt->U;
    if (!clip_spans(V, surface->vknt->m, q, vrange[0], vrange[1], &sp)) {
        const long mq = sp.last_point(q), n = surface->net->n, mu = surface->uknt->m;
        Surface fresh;
        U_inisur(&fresh);
        if (U_getsur(&fresh, n, mq, p, q, mu, mq + q + 1, stack)) return 1;
        for (long r = 0; r <= n; ++r)
            clip_line(Row<ControlPoint>{surface->net->Pw[r]}, Row<ControlPoint>{fresh.net->Pw[r]},
                      mq, V, vrange[0], vrange[1], sp, q);
        segment_knots(V, vrange[0], vrange[1], sp, q, fresh.vknt->U);
        std::copy(surface->uknt->U, surface->uknt->U + mu + 1, fresh.uknt->U);
        install(surface, fresh, stack);
    }
    return 0;
}

short N_igsssk(Surface *surface, AllocationStack *stack) {
    long n = surface->net->n, m = surface->net->m;
    long mu = surface->uknt->m, mv = surface->vknt->m;
    RowOps rows{surface->net->Pw, m};
    const bool u_removed = remove_surplus(surface->uknt->U, &mu, &n, surface->p, rows);
    ColumnOps columns{surface->net->Pw, n};
    const bool v_removed = remove_surplus(surface->vknt->U, &mv, &m, surface->q, columns);
    if (!u_removed && !v_removed) return 0;
    U_maknt1(surface->net, surface->net->Pw, n, m);
    U_makknt(surface->uknt, surface->uknt->U, mu);
    U_makknt(surface->vknt, surface->vknt->U, mv);
    return U_surcmp(surface, stack);
}

short N_igs126(long K, short M, double *T, double *W, Point *P, double *V, Curve *out,
               AllocationStack *stack) {
    constexpr const char *kName = "N_IGS126";
    if (M < 1 || M > degree_limit()) return fail(KW_ERR_DEGREE, kName);
    if (!count_ok(K, M)) return fail(KW_ERR_ARGUMENT, kName);
    bool rational = false;
    for (long i = 0; i <= K; ++i) {
        if (!weight_ok(W[i])) return fail(KW_ERR_WEIGHT, kName);
        if (W[i] != W[0]) rational = true;
    }
    const long m = K + M + 1;
    if (N_igsvkb(T, m, M, V)) return 1;
    if (U_curchk(out, K, M, m, kName, stack)) return 1;
    std::copy(T, T + m + 1, out->knt->U);
    ControlPoint *Pw = out->pol->Pw;
    bool any_z = false;
    for (long i = 0; i <= K; ++i) {
        const double w = rational ? W[i] : 1.0;
        double c[3] = {w * P[i].x, w * P[i].y, w * P[i].z};
        if (c[2] != 0.0) any_z = true;
        for (double &v : c)
            if (std::fabs(v) > kHugeCoordinate) v = 0.0;
        Pw[i] = ControlPoint{c[0], c[1], c[2], rational ? W[i] : KW_ABSENT_W};
    }
    if (!any_z)
        for (long i = 0; i <= K; ++i) Pw[i].wz = KW_ABSENT_Z;
    if (N_igsccp(out, V, stack)) return 1;
    return N_igscsk(out, stack);
}

short N_igs128(long K1, long K2, short M1, short M2, double *S, double *T, double **W, Point **P,
               double *U, double *V, Surface *out, AllocationStack *stack) {
    constexpr const char *kName = "N_IGS128";
    if (M1 < 1 || M1 > degree_limit() || M2 < 1 || M2 > degree_limit())
        return fail(KW_ERR_DEGREE, kName);
    if (!count_ok(K1, M1) || !count_ok(K2, M2) || K1 + 1 > LONG_MAX / (K2 + 1))
        return fail(KW_ERR_ARGUMENT, kName);
    bool rational = false;
    for (long i = 0; i <= K1; ++i)
        for (long j = 0; j <= K2; ++j) {
            if (!weight_ok(W[i][j])) return fail(KW_ERR_WEIGHT, kName);
            if (W[i][j] != W[0][0]) rational = true;
        }
    const long mu = K1 + M1 + 1, mv = K2 + M2 + 1;
    if (N_igsvkb(S, mu, M1, U) || N_igsvkb(T, mv, M2, V)) return 1;
    if (U_surchk(out, K1, K2, M1, M2, mu, mv, kName, stack)) return 1;
    std::copy(S, S + mu + 1, out->uknt->U);
    std::copy(T, T + mv + 1, out->vknt->U);
    for (long i = 0; i <= K1; ++i)
        for (long j = 0; j <= K2; ++j) {
            const Point &X = P[i][j];
            const double w = rational ? W[i][j] : 1.0;
            out->net->Pw[i][j] =
                ControlPoint{w * X.x, w * X.y, w * X.z, rational ? W[i][j] : KW_ABSENT_W};
        }
    if (N_igsscp(out, U, V, stack)) return 1;
    return N_igsssk(out, stack);
}

}  // extern "C"
