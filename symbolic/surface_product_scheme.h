// The product of two tensor-product splines (a surface function times a
// surface or another surface function; the dot and cross products of
// surfaces run the same scheme): per direction the knot vectors are
// matched, every interior breakpoint of both factors is brought to full
// multiplicity (copies refined on the routine's own stack), the Bezier
// patches are multiplied pairwise into the result, and the knots the
// product's continuity does not need are removed afterwards, forced.
//
// An Ops record supplies:
//   using First, Second;                   the factors' record types
//   using FirstElement, SecondElement;
//   const char *name;
//   short prepare(const rec::Dims2 &unreduced, AllocationStack *)
//   short make_patch(long P, long Q, AllocationStack *local)
//   short patch(FirstElement **A, short p1, short q1, SecondElement **B,
//               short p2, short q2, RealMatrix *Mu, RealMatrix *Mv)
//                                            product indices 0..P, 0..Q
//   void store(long row0, long col0, long P, long Q)
//   void knots(write)     write(u, v) once per result knot pair
//   short reduce(u plan, v plan, AllocationStack *)   forced removals
//   short finish(const rec::Dims2 &unreduced, AllocationStack *)
// SingleSurfaceResult gives all but patch for a product into one record.
#ifndef KNOTWORK_SYMBOLIC_SURFACE_PRODUCT_SCHEME_H
#define KNOTWORK_SYMBOLIC_SURFACE_PRODUCT_SCHEME_H

#include "symbolic/product_scheme.h"

namespace knotwork::detail {

inline short copy_record(Surface *from, Surface *to, AllocationStack *stack) {
    return U_surcop(from, to, stack);
}
inline short copy_record(SurfaceFunction *from, SurfaceFunction *to, AllocationStack *stack) {
    return U_sfncop(from, to, stack);
}
inline void init_record(Surface *r) { U_inisur(r); }
inline void init_record(SurfaceFunction *r) { U_inisfn(r); }
inline short refine_record(Surface *r, KnotVector *X, short dir, AllocationStack *stack) {
    return N_toosrf(r, X, dir, r, stack, stack);
}
inline short refine_record(SurfaceFunction *r, KnotVector *X, short dir, AllocationStack *stack) {
    return N_toosfr(r, X, dir, r, stack, stack);
}
inline ControlPoint **patch_rows(Surface *r) { return r->net->Pw; }
inline double **patch_rows(SurfaceFunction *r) { return r->svl->f; }
inline short get_patch(ControlPoint ***out, long n, long m, AllocationStack *s) {
    *out = S_getc2d(n, m, s);
    return *out ? 0 : 1;
}
inline short get_patch(double ***out, long n, long m, AllocationStack *s) {
    *out = S_getr2d(n, m, s);
    return *out ? 0 : 1;
}

// One direction of the scheme: the walk over the two merged vectors that
// fills the insertion lists and the breakpoint table (value, removal count).
struct DirectionPlan {
    KnotVector *insert1 = nullptr;
    KnotVector *insert2 = nullptr;
    double *values = nullptr;
    long *removals = nullptr;
    long entries = 0;
};

// Steps 4 to 7 in one direction: lists, matching, merged vectors, walk.
inline short plan_direction(KnotVector *K1, short p1, KnotVector *K2, short p2, long total,
                            DirectionPlan &plan, const char *name, AllocationStack *local) {
    long s1 = 0;
    long s2 = 0;
    N_kntnsp(K1, p1, &s1);
    N_kntnsp(K2, p2, &s2);
    KnotVector *miss1 = S_getknt(s2, local);
    if (!miss1) return 1;
    KnotVector *miss2 = S_getknt(s1, local);
    if (!miss2) return 1;
    if (match_knot_vectors(K1, K2, p1, p2, miss1, miss2, "N_SYMKVM")) return 1;
    // A degree-0 factor has no room for a merged interior knot: its run of
    // 1 already exceeds the degree.
    if ((p1 == 0 && miss1->m >= 0) || (p2 == 0 && miss2->m >= 0)) return fail(KW_ERR_KNOTS, name);
    KnotVector *merged1 = K1;
    KnotVector *merged2 = K2;
    if (miss1->m >= 0) {
        merged1 = S_getknt(K1->m + miss1->m + 1, local);
        if (!merged1 || N_kntref(K1, p1, miss1, merged1)) return 1;
    }
    if (miss2->m >= 0) {
        merged2 = S_getknt(K2->m + miss2->m + 1, local);
        if (!merged2 || N_kntref(K2, p2, miss2, merged2)) return 1;
    }
    plan.insert1 = S_getknt((s1 + s2) * std::max<long>(p1, 1), local);
    if (!plan.insert1) return 1;
    plan.insert2 = S_getknt((s1 + s2) * std::max<long>(p2, 1), local);
    if (!plan.insert2) return 1;
    plan.values = S_getr1d(s1 + s2, local);
    if (!plan.values) return 1;
    plan.removals = S_geti1d(s1 + s2, local);
    if (!plan.removals) return 1;

    const double *U = merged1->U;
    const double *V = merged2->U;
    const long r1 = merged1->m;
    const long r2 = merged2->m;
    long i = p1 + 1;
    long j = p2 + 1;
    long pos1 = 0, pos2 = 0, fill1 = 0, fill2 = 0;
    plan.entries = 0;
    while (i < r1 - p1 && j < r2 - p2) {
        const long i0 = i;
        while (i < r1 && U[i] == U[i + 1]) ++i;
        const long j0 = j;
        while (j < r2 && V[j] == V[j + 1]) ++j;
        const long mu1 = i - i0 + 1;
        const long mu2 = j - j0 + 1;
        if (mu1 > p1 || mu2 > p2) return fail(KW_ERR_KNOTS, name);
        const long nu1 = own_multiplicity(mu1, U[i], miss1, pos1);
        const long nu2 = own_multiplicity(mu2, V[j], miss2, pos2);
        long t;
        if (nu2 == 0)
            t = p2 + nu1;
        else if (nu1 == 0)
            t = p1 + nu2;
        else
            t = std::max(p1 + nu2, p2 + nu1);
        if (plan.entries > s1 + s2 || fill1 + (p1 - nu1) > plan.insert1->m + 1 ||
            fill2 + (p2 - nu2) > plan.insert2->m + 1)
            return fail(KW_ERR_KNOTS, name);
        for (long c = 0; c < p1 - nu1; ++c) plan.insert1->U[fill1++] = U[i];
        for (long c = 0; c < p2 - nu2; ++c) plan.insert2->U[fill2++] = V[j];
        plan.values[plan.entries] = U[i];
        plan.removals[plan.entries] = total - t;
        ++plan.entries;
        ++i;
        ++j;
    }
    U_defknt(plan.insert1, fill1 - 1);
    U_defknt(plan.insert2, fill2 - 1);
    return 0;
}

// True when every interior run of K has length exactly p; count receives
// the number of runs.
inline bool bezier_runs(const KnotVector *K, long p, long &count) {
    const double *U = K->U;
    const long m = K->m;
    count = 0;
    long i = p + 1;
    while (i < m - p) {
        const long i0 = i;
        while (i < m && U[i] == U[i + 1]) ++i;
        if (i - i0 + 1 != p) return false;
        ++count;
        ++i;
    }
    return i == m - p;
}

// Knots of a product from the refined first factor: total + 1 copies of each
// end, every interior run total times.
inline void product_knots(const KnotVector *from, long deg, long total, KnotVector *to) {
    const double *U = from->U;
    const long m = from->m;
    long h = 0;
    for (long c = 0; c <= total; ++c) to->U[h++] = U[0];
    long i = deg + 1;
    while (i < m - deg) {
        while (i < m && U[i] == U[i + 1]) ++i;
        for (long c = 0; c < total; ++c) to->U[h++] = U[i];
        ++i;
    }
    for (long c = 0; c <= total; ++c) to->U[h++] = U[m];
}

template <class Ops>
short surface_product(typename Ops::First *F, typename Ops::Second *G, Ops &ops,
                      AllocationStack *stack) {
    using RA = typename Ops::First;
    using RB = typename Ops::Second;
    const char *name = ops.name;
    if (check_surface_shape(F, name) || check_surface_shape(G, name)) return 1;
    const rec::Dims2 a = rec::dims_of(F);
    const rec::Dims2 b = rec::dims_of(G);
    if ((a.p == 0 && a.n != 0) || (a.q == 0 && a.m != 0) || (b.p == 0 && b.n != 0) ||
        (b.q == 0 && b.m != 0))
        return fail(KW_ERR_ARGUMENT, name);
    const long P = a.p + b.p;
    const long Q = a.q + b.q;
    if (!product_degree_ok(P) || !product_degree_ok(Q)) return fail(KW_ERR_DEGREE, name);

    LocalStack local;
    DirectionPlan pu, pv;
    if (plan_direction(F->uknt, a.p, G->uknt, b.p, P, pu, name, local)) return 1;
    if (plan_direction(F->vknt, a.q, G->vknt, b.q, Q, pv, name, local)) return 1;

    RA A;
    RB B;
    init_record(&A);
    init_record(&B);
    if (copy_record(F, &A, local) || copy_record(G, &B, local)) return 1;
    if (pu.insert1->m >= 0 && refine_record(&A, pu.insert1, 1, local)) return 1;
    if (pv.insert1->m >= 0 && refine_record(&A, pv.insert1, 2, local)) return 1;
    if (pu.insert2->m >= 0 && refine_record(&B, pu.insert2, 1, local)) return 1;
    if (pv.insert2->m >= 0 && refine_record(&B, pv.insert2, 2, local)) return 1;
    // Both copies must be grids of Bezier patches on the same number of
    // breakpoints (knots within PTOL of the other's end can break this).
    long cu1 = 0, cu2 = 0, cv1 = 0, cv2 = 0;
    if (!bezier_runs(A.uknt, a.p, cu1) || !bezier_runs(B.uknt, b.p, cu2) ||
        !bezier_runs(A.vknt, a.q, cv1) || !bezier_runs(B.vknt, b.q, cv2) || cu1 != cu2 ||
        cv1 != cv2)
        return fail(KW_ERR_KNOTS, name);

    const rec::Dims2 ra = rec::dims_of(&A);
    const long nu = a.p == 0 ? 1 : ra.n / a.p;
    const long nv = a.q == 0 ? 1 : ra.m / a.q;
    const rec::Dims2 full{
        nu * P,         nv * Q,        static_cast<short>(P), static_cast<short>(Q),
        nu * P + P + 1, nv * Q + Q + 1};
    if (ops.prepare(full, stack)) return 1;

    typename Ops::FirstElement **PA = nullptr;
    typename Ops::SecondElement **PB = nullptr;
    if (get_patch(&PA, a.p, a.q, local) || get_patch(&PB, b.p, b.q, local) ||
        ops.make_patch(P, Q, local))
        return 1;
    RealMatrix Mu, Mv;
    M_inirma(&Mu);
    M_inirma(&Mv);
    if (B_cprmat(a.p, b.p, &Mu, local) || B_cprmat(a.q, b.q, &Mv, local)) return 1;
    auto *SA = patch_rows(&A);
    auto *SB = patch_rows(&B);
    for (long pa = 0; pa < nu; ++pa) {
        for (long pb = 0; pb < nv; ++pb) {
            for (long i = 0; i <= a.p; ++i)
                for (long j = 0; j <= a.q; ++j) PA[i][j] = SA[pa * a.p + i][pb * a.q + j];
            for (long i = 0; i <= b.p; ++i)
                for (long j = 0; j <= b.q; ++j) PB[i][j] = SB[pa * b.p + i][pb * b.q + j];
            if (ops.patch(PA, a.p, a.q, PB, b.p, b.q, &Mu, &Mv)) return 1;
            ops.store(pa * P, pb * Q, P, Q);
        }
    }
    ops.knots([&](KnotVector *u, KnotVector *v) {
        product_knots(A.uknt, a.p, P, u);
        product_knots(A.vknt, a.q, Q, v);
    });
    if (ops.reduce(pu, pv, stack)) return 1;
    return ops.finish(full, stack);
}

inline short remove_knot(Surface *r, double u, long count, short dir, AllocationStack *stack) {
    return N_toosrp(r, u, count, dir, r, stack);
}
inline short remove_knot(SurfaceFunction *r, double u, long count, short dir,
                         AllocationStack *stack) {
    return N_toosfm(r, u, count, dir, r, stack);
}
inline short compact_record(Surface *r, AllocationStack *stack) { return U_surcmp(r, stack); }
inline short compact_record(SurfaceFunction *r, AllocationStack *stack) {
    return U_sfncmp(r, stack);
}

// The forced removals of both breakpoint tables (u, then v) on one result.
template <class R>
short remove_surplus(R *out, const DirectionPlan &pu, const DirectionPlan &pv,
                     AllocationStack *stack) {
    for (long e = 0; e < pu.entries; ++e)
        if (pu.removals[e] > 0 && remove_knot(out, pu.values[e], pu.removals[e], 1, stack))
            return 1;
    for (long e = 0; e < pv.entries; ++e)
        if (pv.removals[e] > 0 && remove_knot(out, pv.values[e], pv.removals[e], 2, stack))
            return 1;
    return 0;
}

// Compacts a result whose sizes shrank below the unreduced ones.
template <class R>
short compact_if_reduced(R *out, const rec::Dims2 &full, AllocationStack *stack) {
    const rec::Dims2 got = rec::dims_of(out);
    if (got.n < full.n || got.m < full.m) return compact_record(out, stack);
    return 0;
}

// Stores patch E[0..P][0..Q] into rows r0.., columns c0.. of a net.
template <class T>
void store_patch(T **net, T *const *E, long r0, long c0, long P, long Q) {
    for (long k = 0; k <= P; ++k)
        for (long l = 0; l <= Q; ++l) net[r0 + k][c0 + l] = E[k][l];
}

// The result side of a product into one record: the patch it fills,
// storage, knots, removal and compaction.
template <class R, class E>
struct SingleSurfaceResult {
    R *out;
    const char *name;
    E **PE = nullptr;
    short prepare(const rec::Dims2 &d, AllocationStack *stack) {
        return rec::prepare(out, d, name, stack);
    }
    short make_patch(long P, long Q, AllocationStack *local) { return get_patch(&PE, P, Q, local); }
    void store(long r0, long c0, long P, long Q) { store_patch(patch_rows(out), PE, r0, c0, P, Q); }
    template <class Write>
    void knots(Write write) {
        write(out->uknt, out->vknt);
    }
    short reduce(const DirectionPlan &pu, const DirectionPlan &pv, AllocationStack *stack) {
        return remove_surplus(out, pu, pv, stack);
    }
    short finish(const rec::Dims2 &full, AllocationStack *stack) {
        return compact_if_reduced(out, full, stack);
    }
};

}  // namespace knotwork::detail

#endif
