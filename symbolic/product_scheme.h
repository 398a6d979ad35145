// The segment-wise product of two one-parameter splines (a function times
// a curve, two functions, the dot and cross products of two curves): the
// knot vectors are matched, copies of the factors refined with what each
// lacks, and the breakpoints walked in step. At each breakpoint the current
// Bezier piece of each factor is completed by knot insertion, the pieces
// are multiplied through the product matrix, and the knots the product does
// not need at the previous breakpoint are removed at once, so that the
// result leaves the walk with the multiplicity its continuity allows.
//
// The walk is written once over the coefficient types; a product supplies
// an Ops record:
//   using First, Second, Result;  coefficient types of the factors, result
//   Result pointwise(const First &, const Second &)  the product of two
//       coefficients (result coefficient 0, degree-0 branch)
//   short piece(First *a, short p, Second *b, short q, RealMatrix *M,
//               long lo, long hi, Result *E)  product coefficients lo..hi
//   short prepare(long n, short d, long m, AllocationStack *)
//   Result get(long i); void set(long i, const Result &)
//   double knot(long i); void put_knot(long i, double)
//   short finish(long n, short d, long m, AllocationStack *)  sizes set
//       and compaction after knots were removed
// Results combine with mix(a, X, b, Y) = a X + b Y (tools/knot_kernels.h,
// or an overload found next to the result type).
#ifndef KNOTWORK_SYMBOLIC_PRODUCT_SCHEME_H
#define KNOTWORK_SYMBOLIC_PRODUCT_SCHEME_H

#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"
#include "core/record_traits.h"
#include "tools/knot_kernels.h"

namespace knotwork::detail {

// The knot lists of a matching: what the first vector lacks and what the
// second lacks. Fills both (highest indices set) and returns 0, or returns
// 1 with NERR set and nothing changed: error 4 for a vector too short for
// its degree or a range to map that is empty, error 9 when a list would
// pass its capacity (its incoming highest index). `name` reports them.
short match_knot_vectors(KnotVector *U1, KnotVector *U2, short p1, short p2, KnotVector *list1,
                         KnotVector *list2, const char *name);

// Degrees of a product: at most DMAX and the build limit.
inline bool product_degree_ok(long d) { return d <= std::min<long>(DMAX, kMaxDegree); }

// A factor as the walk reads it: knots U[0..m], degree p, coefficients c.
template <class E>
struct FactorLine {
    const double *U;
    long m;
    short p;
    const E *c;
};

template <class R>
FactorLine<std::remove_reference_t<decltype(rec::at(std::declval<R *>(), 0, 0))>>
factor_line(R *r) {
    return {r->knt->U, r->knt->m, r->p, &rec::at(r, 0, 0)};
}

// Multiplicity a factor has itself at a breakpoint: the refined one, but 0
// where the breakpoint is a simple knot that came from the factor's list of
// missing values (the list position then advances).
inline long own_multiplicity(long mu, double u, const KnotVector *list, long &pos) {
    if (mu == 1 && pos <= list->m && std::fabs(u - list->U[pos]) < PTOL) {
        ++pos;
        return 0;
    }
    return mu;
}

// Completes the Bezier piece of a factor between its breakpoints U[a] and
// U[b] (multiplicity mu at b, ins = p - mu insertions), writing the start
// of its next piece to next[0..ins-1].
template <class E>
void complete_piece(E *piece, E *next, const double *U, long a, long b, long mu, long ins, long p,
                    double *rho) {
    if (ins <= 0) return;
    const double delta = U[b] - U[a];
    for (long k = p; k > mu; --k) rho[k - mu - 1] = delta / (U[a + k] - U[a]);
    for (long j = 1; j <= ins; ++j) {
        const long s = mu + j;
        for (long k = p; k >= s; --k) {
            const double r = rho[k - s];
            piece[k] = mix(r, piece[k], 1.0 - r, piece[k - 1]);
        }
        next[ins - j] = piece[p];
    }
}

// The next piece of a factor: next[0..ins-1], then c[b-p+ins..b].
template <class E>
void load_piece(E *piece, const E *next, const E *c, long b, long ins, long p) {
    for (long j = 0; j < ins; ++j) piece[j] = next[j];
    for (long j = std::max(ins, 0L); j <= p; ++j) piece[j] = c[b - p + j];
}

// The breakpoint walk over two factors with S non-empty spans each and
// their missing-value lists; the result is prepared with room for S d + 1
// coefficients. On success c and h are the numbers of coefficients and
// knots written. Error 4 under name for an interior breakpoint of
// multiplicity above its factor's degree or more breakpoints than spans.
template <class Ops>
short breakpoint_walk(const FactorLine<typename Ops::First> &A,
                      const FactorLine<typename Ops::Second> &B, const KnotVector *listA,
                      const KnotVector *listB, long S, RealMatrix *M, Ops &ops, const char *name,
                      long &c_out, long &h_out) {
    using EA = typename Ops::First;
    using EB = typename Ops::Second;
    using ER = typename Ops::Result;
    const long p = A.p;
    const long q = B.p;
    const long d = p + q;
    EA apiece[kMaxDegree + 1], anext[kMaxDegree + 1];
    EB bpiece[kMaxDegree + 1], bnext[kMaxDegree + 1];
    ER E[kMaxDegree + 1];
    double rhoA[kMaxDegree + 1], rhoB[kMaxDegree + 1];

    for (long k = 0; k <= d; ++k) ops.put_knot(k, B.U[q]);
    for (long k = 0; k <= p; ++k) apiece[k] = A.c[k];
    for (long k = 0; k <= q; ++k) bpiece[k] = B.c[k];
    ops.set(0, ops.pointwise(A.c[0], B.c[0]));

    long aA = p, aB = q, bA = p + 1, bB = q + 1;
    long c = 1, h = d + 1, posA = 0, posB = 0, rprev = -1, passes = 0;
    while (bA < A.m && bB < B.m) {
        if (++passes > S) return fail(KW_ERR_KNOTS, name);
        const long sA = bA;
        while (bA < A.m && A.U[bA] == A.U[bA + 1]) ++bA;
        const long muA = bA - sA + 1;
        const long sB = bB;
        while (bB < B.m && B.U[bB] == B.U[bB + 1]) ++bB;
        const long muB = bB - sB + 1;
        // A breakpoint is interior only while its run ends before the end
        // knots of both factors (index n = m - p - 1 or below), so that the
        // next pieces read control points that exist whatever the knot
        // values (a knot that is not a number fails every comparison).
        const bool interior = bA < A.m - p && bB < B.m - q;
        if (interior && (muA > p || muB > q)) return fail(KW_ERR_KNOTS, name);

        const long nuA = own_multiplicity(muA, A.U[bA], listA, posA);
        const long nuB = own_multiplicity(muB, B.U[bB], listB, posB);
        long t;
        if (nuB == 0)
            t = q + nuA;
        else if (nuA == 0)
            t = p + nuB;
        else
            t = std::max(q + nuA, p + nuB);
        const long iA = p - muA;
        const long iB = q - muB;
        const long r = d - t;
        const long L = rprev > 0 ? (rprev + 2) / 2 : 1;
        const long R = r > 0 ? d - (r + 1) / 2 : d;

        complete_piece(apiece, anext, A.U, aA, bA, muA, iA, p, rhoA);
        complete_piece(bpiece, bnext, B.U, aB, bB, muB, iB, q, rhoB);
        if (ops.piece(apiece, static_cast<short>(p), bpiece, static_cast<short>(q), M, L, d, E))
            return 1;

        // Removal of the knots the previous breakpoint does not need.
        if (rprev > 1) {
            const double ua = B.U[aB];
            const double ub = B.U[bB];
            const double D = ub - ua;
            const double beta = (ub - ops.knot(h - 1)) / D;
            long first = h - 2;
            long last = h;
            for (long tau = 1; tau <= rprev - 1; ++tau) {
                long i = first;
                long j = last;
                long e = j - h + 1;
                while (j - i > tau) {
                    if (i < c) {
                        const double Ki = ops.knot(i);
                        const double alpha = (ub - Ki) / (ua - Ki);
                        ops.set(i, mix(alpha, ops.get(i), 1.0 - alpha, ops.get(i - 1)));
                    }
                    if (j >= L) {
                        if (j - tau <= h - d + rprev) {
                            const double gamma = (ub - ops.knot(j - tau)) / D;
                            E[e] = mix(gamma, E[e], 1.0 - gamma, E[e + 1]);
                        } else {
                            E[e] = mix(beta, E[e], 1.0 - beta, E[e + 1]);
                        }
                    }
                    ++i;
                    --j;
                    --e;
                }
                --first;
                ++last;
            }
        }
        if (passes > 1)
            for (long k = 0; k < d - rprev; ++k) ops.put_knot(h++, B.U[aB]);
        for (long k = L; k <= R; ++k) ops.set(c++, E[k]);

        if (interior) {
            load_piece(apiece, anext, A.c, bA, iA, p);
            load_piece(bpiece, bnext, B.c, bB, iB, q);
            aA = bA++;
            aB = bB++;
            rprev = r;
        } else {
            for (long k = 0; k <= d; ++k) ops.put_knot(h++, B.U[bB]);
            break;
        }
    }
    c_out = c;
    h_out = h;
    return 0;
}

// Empty records and refinement, by record type.
inline void init_record(Curve *r) { U_inicur(r); }
inline void init_record(CurveFunction *r) { U_inicfn(r); }
inline short refine_record(Curve *in, KnotVector *X, Curve *out, AllocationStack *stack) {
    return N_toocrf(in, X, out, stack, stack);
}
inline short refine_record(CurveFunction *in, KnotVector *X, CurveFunction *out,
                           AllocationStack *stack) {
    return N_toocfr(in, X, out, stack, stack);
}

// The frame of a curve product: shapes, degree sum, degree-0 branch,
// matching, refinement, span counts, the prepared result, the product
// matrix and the walk; everything but the result on the routine's own
// stack. Errors under ops.name.
template <class RA, class RB, class Ops>
short curve_product(RA *A, RB *B, Ops &ops, AllocationStack *stack) {
    const char *name = ops.name;
    if (check_curve_shape(A, name) || check_curve_shape(B, name)) return 1;
    const short p = A->p;
    const short q = B->p;
    const long d = p + q;
    if (!product_degree_ok(d)) return fail(KW_ERR_DEGREE, name);
    const short sd = static_cast<short>(d);
    const auto a = factor_line(A);
    const auto b = factor_line(B);

    if (p == 0 || q == 0) {
        if (A->knt->m != 2 * p + 1 || B->knt->m != 2 * q + 1) return fail(KW_ERR_ARGUMENT, name);
        if (ops.prepare(d, sd, 2 * d + 1, stack)) return 1;
        const double *K = p != 0 ? a.U : b.U;
        for (long e = 0; e <= 2 * d + 1; ++e) ops.put_knot(e, K[e]);
        for (long i = 0; i <= d; ++i)
            ops.set(i, p != 0 ? ops.pointwise(a.c[i], b.c[0]) : ops.pointwise(a.c[0], b.c[i]));
        return 0;
    }

    LocalStack local;
    long sA = 0;
    long sB = 0;
    N_kntnsp(A->knt, p, &sA);
    N_kntnsp(B->knt, q, &sB);
    KnotVector *listA = S_getknt(sB, local);
    if (!listA) return 1;
    KnotVector *listB = S_getknt(sA, local);
    if (!listB) return 1;
    if (match_knot_vectors(A->knt, B->knt, p, q, listA, listB, "N_SYMKVM")) return 1;

    RA copyA;
    RB copyB;
    RA *useA = A;
    RB *useB = B;
    if (listA->m >= 0) {
        init_record(&copyA);
        if (refine_record(A, listA, &copyA, local)) return 1;
        useA = &copyA;
        N_kntnsp(useA->knt, p, &sA);
    }
    if (listB->m >= 0) {
        init_record(&copyB);
        if (refine_record(B, listB, &copyB, local)) return 1;
        useB = &copyB;
        N_kntnsp(useB->knt, q, &sB);
    }
    if (sA != sB) return fail(KW_ERR_KNOTS, name);
    const long S = sA;
    if (ops.prepare(S * d, sd, S * d + d + 1, stack)) return 1;
    RealMatrix M;
    M_inirma(&M);
    if (B_cprmat(p, q, &M, local)) return 1;
    long c = 0;
    long h = 0;
    if (breakpoint_walk(factor_line(useA), factor_line(useB), listA, listB, S, &M, ops, name, c, h))
        return 1;
    if (c < S * d + 1) return ops.finish(c - 1, sd, h - 1, stack);
    return 0;
}

// The result side of a product into one Curve or CurveFunction record.
template <class R>
struct RecordResult {
    R *out;
    const char *name;
    short prepare(long n, short d, long m, AllocationStack *stack) {
        return rec::prepare(out, rec::Dims1{n, d, m}, name, stack);
    }
    auto get(long i) const { return rec::at(out, i, 0); }
    template <class E>
    void set(long i, const E &v) const {
        rec::at(out, i, 0) = v;
    }
    double knot(long i) const { return out->knt->U[i]; }
    void put_knot(long i, double v) const { out->knt->U[i] = v; }
    short finish(long n, short d, long m, AllocationStack *stack) const {
        set_sizes(out, n, d, m);
        return compact(out, stack);
    }
    static void set_sizes(Curve *r, long n, short d, long m) { U_defcur(r, n, d, m); }
    static void set_sizes(CurveFunction *r, long n, short d, long m) { U_defcfn(r, n, d, m); }
    static short compact(Curve *r, AllocationStack *stack) { return U_curcmp(r, stack); }
    static short compact(CurveFunction *r, AllocationStack *stack) { return U_cfncmp(r, stack); }
};

}  // namespace knotwork::detail

#endif
