// Copy of spline records into result records, preparation of knot-vector
// results, and compaction of a record's arrays to its current sizes.
#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::rec;

// Copies every element and knot of src into dst, which is prepared first
// with src's sizes (allocated when empty, else tested and resized). The
// stored values, markers included, are copied as they are; src may be dst.
template <class R> short copy_record(R *src, R *dst, const char *name, AllocationStack *stack) {
    const auto d = dims_of(src);
    if (prepare(dst, d, name, stack)) return 1;
    for_each_index(d, [&](long i, long j) { at(dst, i, j) = at(src, i, j); });
    copy_knots(src, dst);
    return 0;
}

// New element blocks on the stack, shaped like the record's array.
inline ControlPoint *new_block(ControlPoint *, const Dims1 &d, AllocationStack *stack) {
    return S_getc1d(d.n, stack);
}
inline double *new_block(double *, const Dims1 &d, AllocationStack *stack) {
    return S_getr1d(d.n, stack);
}
inline ControlPoint **new_block(ControlPoint **, const Dims2 &d, AllocationStack *stack) {
    return S_getc2d(d.n, d.m, stack);
}
inline double **new_block(double **, const Dims2 &d, AllocationStack *stack) {
    return S_getr2d(d.n, d.m, stack);
}

// Release of a block from the stack (nothing when it is not on it).
inline void release(ControlPoint *block, AllocationStack *stack) { U_kilc1d(block, stack); }
inline void release(double *block, AllocationStack *stack) { U_kilr1d(block, stack); }
inline void release(ControlPoint **block, AllocationStack *stack) { U_kilc2d(block, stack); }
inline void release(double **block, AllocationStack *stack) { U_kilr2d(block, stack); }

// Installation of new arrays through the record setters.
inline void install(Curve *r, ControlPoint *a, double *const *U) { U_curspu(r, a, U[0]); }
inline void install(CurveFunction *r, double *a, double *const *U) { U_cfnsfu(r, a, U[0]); }
inline void install(Surface *r, ControlPoint **a, double *const *U) {
    U_surspu(r, a, U[0], U[1]);
}
inline void install(SurfaceFunction *r, double **a, double *const *U) {
    U_sfnsfu(r, a, U[0], U[1]);
}

// Gives r new arrays of exactly its current sizes on the stack, copies the
// contents, installs them and releases the old arrays from the stack. On an
// allocation failure the record is unchanged; blocks this call took stay on
// the stack until it is released.
template <class R> short compact_record(R *r, AllocationStack *stack) {
    const auto d = dims_of(r);
    auto *const old = elements(part(r));
    KnotVector *knots[2];
    const int count = knot_vectors(r, knots);

    auto *fresh = new_block(old, d, stack);
    if (!fresh) return 1;
    double *fresh_knots[2] = {nullptr, nullptr};
    for (int t = 0; t < count; ++t) {
        fresh_knots[t] = S_getr1d(knots[t]->m, stack);
        if (!fresh_knots[t]) return 1;
    }

    for_each_index(d, [&](long i, long j) { cell(fresh, i, j) = cell(old, i, j); });
    double *old_knots[2] = {nullptr, nullptr};
    for (int t = 0; t < count; ++t) {
        old_knots[t] = knots[t]->U;
        for (long e = 0; e <= knots[t]->m; ++e) fresh_knots[t][e] = old_knots[t][e];
    }

    install(r, fresh, fresh_knots);
    release(old, stack);
    for (int t = 0; t < count; ++t) U_kilr1d(old_knots[t], stack);
    return 0;
}

}  // namespace

extern "C" {

short U_curcop(Curve *source, Curve *target, AllocationStack *stack) {
    return copy_record(source, target, "U_CURCOP", stack);
}

short U_surcop(Surface *source, Surface *target, AllocationStack *stack) {
    return copy_record(source, target, "U_SURCOP", stack);
}

short U_cfncop(CurveFunction *source, CurveFunction *target, AllocationStack *stack) {
    return copy_record(source, target, "U_CFNCOP", stack);
}

short U_sfncop(SurfaceFunction *source, SurfaceFunction *target, AllocationStack *stack) {
    return copy_record(source, target, "U_SFNCOP", stack);
}

short U_kntchk(KnotVector **knots, long m, const char *name, AllocationStack *stack) {
    if (!*knots) {
        KnotVector *fresh = S_getknt(m, stack);
        if (!fresh) return fail(KW_ERR_MEMORY, name);
        *knots = fresh;
        return 0;
    }
    if ((*knots)->m < m) return fail(KW_ERR_STORAGE, name);
    U_defknt(*knots, m);
    return 0;
}

short U_kntcop(KnotVector *source, KnotVector **target, AllocationStack *stack) {
    const long m = source->m;
    const double *from = source->U;  // read before a resize of the same record
    if (U_kntchk(target, m, "U_KNTCOP", stack)) return 1;
    double *to = (*target)->U;
    for (long e = 0; e <= m; ++e) to[e] = from[e];
    return 0;
}

short U_curcmp(Curve *curve, AllocationStack *stack) { return compact_record(curve, stack); }

short U_surcmp(Surface *surface, AllocationStack *stack) {
    return compact_record(surface, stack);
}

short U_cfncmp(CurveFunction *function, AllocationStack *stack) {
    return compact_record(function, stack);
}

short U_sfncmp(SurfaceFunction *function, AllocationStack *stack) {
    return compact_record(function, stack);
}

}  // extern "C"
