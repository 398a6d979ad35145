// Sums, differences and linear combinations of curves and curve functions.
// Non-rational operands take the polynomial road: copies brought to one
// degree and one knot vector, elements added. A rational operand sends a
// curve sum down the rational road: (N1 W2 +- N2 W1) / (W1 W2) from exact
// products, with a non-rational operand made rational (weights 1) for the
// duration of the call and set back on every exit.
#include <algorithm>

#include "basis/knot_lists_internal.h"
#include "symbolic/surface_product_scheme.h"
#include "tools/degree_support.h"

namespace {

using namespace knotwork::detail;

inline short copy_record(Curve *from, Curve *to, AllocationStack *stack) {
    return U_curcop(from, to, stack);
}
inline short copy_record(CurveFunction *from, CurveFunction *to, AllocationStack *stack) {
    return U_cfncop(from, to, stack);
}

// Elevation and refinement in direction d (0: u, 1: v); the knots and degree
// of a direction come from along().
inline short elevate(Curve *r, long t, int, AllocationStack *s) { return N_toocde(r, t, r, s, s); }
inline short elevate(CurveFunction *r, long t, int, AllocationStack *s) {
    return N_toocfe(r, t, r, s, s);
}
inline short elevate(Surface *r, long t, int d, AllocationStack *s) {
    return N_toosde(r, t, static_cast<short>(d + 1), r, s, s);
}
inline short elevate(SurfaceFunction *r, long t, int d, AllocationStack *s) {
    return N_toosfe(r, t, static_cast<short>(d + 1), r, s, s);
}
inline short refine_in(Curve *r, KnotVector *X, int, AllocationStack *s) {
    return N_toocrf(r, X, r, s, s);
}
inline short refine_in(CurveFunction *r, KnotVector *X, int, AllocationStack *s) {
    return N_toocfr(r, X, r, s, s);
}
inline short refine_in(Surface *r, KnotVector *X, int d, AllocationStack *s) {
    return N_toosrf(r, X, static_cast<short>(d + 1), r, s, s);
}
inline short refine_in(SurfaceFunction *r, KnotVector *X, int d, AllocationStack *s) {
    return N_toosfr(r, X, static_cast<short>(d + 1), r, s, s);
}
inline int directions(const Curve *) { return 1; }
inline int directions(const CurveFunction *) { return 1; }
inline int directions(const Surface *) { return 2; }
inline int directions(const SurfaceFunction *) { return 2; }

// The element of a sum or difference.
inline void add_elements(short op, const ControlPoint &a, const ControlPoint &b,
                         ControlPoint &out) {
    if (op == 1)
        A_sumcpt(a, b, &out);
    else
        A_difcpt(a, b, &out);
}
inline void add_elements(short op, double a, double b, double &out) {
    out = op == 1 ? a + b : a - b;
}

// out = A +- B element by element over out's sizes, knots from A; error 13
// for another op (out stays prepared).
template <class R>
short add_records(R *A, R *B, short op, R *out, const char *name) {
    if (op != 1 && op != 2) return fail(KW_ERR_OPTION, name);
    rec::for_each_index(rec::dims_of(out), [&](long i, long j) {
        add_elements(op, rec::at(A, i, j), rec::at(B, i, j), rec::at(out, i, j));
    });
    rec::copy_knots(A, out);
    return 0;
}

// The polynomial road: copies of X and Y on the own stack raised to the
// larger degree in each direction, matched and refined with the knots each
// lacks (first in u, first in v, second in u, second in v), then added.
template <class R>
short polynomial_sum(R *X, R *Y, short op, R *out, const char *name, AllocationStack *stack) {
    LocalStack local;
    R A;
    R B;
    init_record(&A);
    init_record(&B);
    if (copy_record(X, &A, local) || copy_record(Y, &B, local)) return 1;
    const int dirs = directions(&A);
    for (int d = 0; d < dirs; ++d) {
        const short pa = along(&A, static_cast<short>(d + 1)).d;
        const short pb = along(&B, static_cast<short>(d + 1)).d;
        if (pa < pb && elevate(&A, pb - pa, d, local)) return 1;
        if (pb < pa && elevate(&B, pa - pb, d, local)) return 1;
    }
    KnotVector *listA[2] = {nullptr, nullptr};
    KnotVector *listB[2] = {nullptr, nullptr};
    for (int d = 0; d < dirs; ++d) {
        const short p = along(&A, static_cast<short>(d + 1)).d;
        long sA = 0;
        long sB = 0;
        N_kntnsp(along(&A, static_cast<short>(d + 1)).knots, p, &sA);
        N_kntnsp(along(&B, static_cast<short>(d + 1)).knots, p, &sB);
        // Room for every copy the other vector has (degree 0: one per span).
        const long per_span = std::max<long>(p, 1);
        listA[d] = S_getknt(sB * per_span, local);
        if (!listA[d]) return 1;
        listB[d] = S_getknt(sA * per_span, local);
        if (!listB[d]) return 1;
        if (merge_missing_knots(along(&A, static_cast<short>(d + 1)).knots,
                                along(&B, static_cast<short>(d + 1)).knots, p, listA[d], listB[d],
                                name))
            return 1;
    }
    for (int d = 0; d < dirs; ++d)
        if (listA[d]->m >= 0 && refine_in(&A, listA[d], d, local)) return 1;
    for (int d = 0; d < dirs; ++d)
        if (listB[d]->m >= 0 && refine_in(&B, listB[d], d, local)) return 1;
    if (rec::dims_of(&A) != rec::dims_of(&B)) return fail(KW_ERR_KNOTS, name);
    if (rec::prepare(out, rec::dims_of(&A), name, stack)) return 1;
    return add_records(&A, &B, op, out, name);
}

// The rational road's services, by record type.
inline bool is_rational(Curve *c) { return U_iscurr(c) != 0; }
inline bool is_rational(Surface *s) { return U_issurr(s) != 0; }
inline void make_rational(Curve *c) { U_curnrr(c); }
inline void make_rational(Surface *s) { U_surnrr(s); }
inline void make_plain(Curve *c) { U_currnr(c); }
inline void make_plain(Surface *s) { U_surrnr(s); }
inline short split(Curve *c, Curve *N, CurveFunction *W, AllocationStack *s) {
    return U_curnad(c, N, W, s);
}
inline short split(Surface *c, Surface *N, SurfaceFunction *W, AllocationStack *s) {
    return U_surnad(c, N, W, s);
}
inline short join(Curve *N, CurveFunction *W, Curve *out, AllocationStack *s) {
    return U_nadcur(N, W, out, s);
}
inline short join(Surface *N, SurfaceFunction *W, Surface *out, AllocationStack *s) {
    return U_nadsur(N, W, out, s);
}
inline short times(CurveFunction *f, CurveFunction *g, CurveFunction *o, AllocationStack *s) {
    return N_sympff(f, g, o, s);
}
inline short times(CurveFunction *f, Curve *g, Curve *o, AllocationStack *s) {
    return N_sympfc(f, g, o, s);
}
inline short times(SurfaceFunction *f, SurfaceFunction *g, SurfaceFunction *o, AllocationStack *s) {
    return N_sympsf(f, g, o, s);
}
inline short times(SurfaceFunction *f, Surface *g, Surface *o, AllocationStack *s) {
    return N_sympfs(f, g, o, s);
}

// Sets an operand made rational for a call back to non-rational on every
// exit.
template <class R>
class RationalForCall {
public:
    explicit RationalForCall(R *r) : record_(is_rational(r) ? nullptr : r) {
        if (record_) make_rational(record_);
    }
    ~RationalForCall() {
        if (record_) make_plain(record_);
    }
    RationalForCall(const RationalForCall &) = delete;
    RationalForCall &operator=(const RationalForCall &) = delete;

private:
    R *record_;
};

// The rational road: (N1 W2 +- N2 W1) / (W1 W2).
template <class R>
short rational_sum(R *C1, R *C2, short op, R *out, const char *name, AllocationStack *stack) {
    using F = typename rec::FunctionOf<R>::type;
    const RationalForCall<R> r1(C1);
    const RationalForCall<R> r2(C2);
    LocalStack local;
    R N1, N2, T1, T2;
    F W1, W2, W;
    for (R *c : {&N1, &N2, &T1, &T2}) init_record(c);
    for (F *f : {&W1, &W2, &W}) init_record(f);
    if (split(C1, &N1, &W1, local) || split(C2, &N2, &W2, local)) return 1;
    if (times(&W1, &W2, &W, local) || times(&W2, &N1, &T1, local) || times(&W1, &N2, &T2, local))
        return 1;
    if (op != 1 && op != 2) return fail(KW_ERR_OPTION, name);
    if (rec::dims_of(&T1) != rec::dims_of(&T2)) return fail(KW_ERR_KNOTS, name);
    rec::for_each_index(rec::dims_of(&T2), [&](long i, long j) {
        add_elements(op, rec::at(&T1, i, j), rec::at(&T2, i, j), rec::at(&T1, i, j));
    });
    return join(&T1, &W, out, stack);
}

// True when the result is an operand or shares its arrays.
template <class R>
bool aliases(const R *out, const R *a) {
    KnotVector *ko[2] = {nullptr, nullptr};
    KnotVector *ka[2] = {nullptr, nullptr};
    if (out == a) return true;
    const int count = rec::knot_vectors(out, ko);
    rec::knot_vectors(a, ka);
    for (int t = 0; t < count; ++t)
        if (ko[t] != nullptr && ko[t] == ka[t]) return true;
    return false;
}

inline short check_shape(const Curve *r, const char *name) { return check_curve_shape(r, name); }
inline short check_shape(const CurveFunction *r, const char *name) {
    return check_curve_shape(r, name);
}
inline short check_shape(const Surface *r, const char *name) {
    return check_surface_shape(r, name);
}
inline short check_shape(const SurfaceFunction *r, const char *name) {
    return check_surface_shape(r, name);
}
template <class R>
short highest_degree(R *r) {
    const short p = along(r, KW_DIR_U).d;
    return directions(r) == 1 ? p : std::max(p, along(r, KW_DIR_V).d);
}

// Shapes and degrees of both operands.
template <class R>
short check_operands(R *X, R *Y, const char *name) {
    if (check_shape(X, name) || check_shape(Y, name)) return 1;
    if (highest_degree(X) > DMAX || highest_degree(Y) > DMAX) return fail(KW_ERR_DEGREE, name);
    return 0;
}

// A sum of curves or surfaces: the rational road when either is rational.
template <class R>
short spline_sum(R *X, R *Y, short op, R *out, const char *name, AllocationStack *stack) {
    if (aliases(out, X) || aliases(out, Y)) return fail(KW_ERR_ARGUMENT, name);
    if (check_operands(X, Y, name)) return 1;
    if (is_rational(X) || is_rational(Y)) return rational_sum(X, Y, op, out, name, stack);
    return polynomial_sum(X, Y, op, out, name, stack);
}

// A sum of functions; the short road only for operands that really share
// their sizes.
template <class R>
short function_sum(R *F1, R *F2, short op, short compatible, R *out, const char *name,
                   AllocationStack *stack) {
    if (check_operands(F1, F2, name)) return 1;
    if (compatible == 1 && rec::dims_of(F1) == rec::dims_of(F2)) {
        if (rec::prepare(out, rec::dims_of(F2), name, stack)) return 1;
        return add_records(F1, F2, op, out, name);
    }
    return polynomial_sum(F1, F2, op, out, name, stack);
}

inline void scale_copy(double s, Curve *c) { N_sympkc(s, c); }
inline void scale_copy(double s, Surface *c) { N_sympks(s, c); }
inline short sum_of(Curve *A, Curve *B, short op, Curve *out, AllocationStack *stack) {
    return N_symscc(A, B, op, out, stack);
}
inline short sum_of(Surface *A, Surface *B, short op, Surface *out, AllocationStack *stack) {
    return N_symsss(A, B, op, out, stack);
}

// a X +- b Y from scaled copies.
template <class R>
short combination(double a, R *X, double b, R *Y, short op, R *out, AllocationStack *stack) {
    LocalStack local;
    R A;
    R B;
    init_record(&A);
    init_record(&B);
    if (copy_record(X, &A, local) || copy_record(Y, &B, local)) return 1;
    scale_copy(a, &A);
    scale_copy(b, &B);
    return sum_of(&A, &B, op, out, stack);
}

}  // namespace

extern "C" {

short N_symscc(Curve *C1, Curve *C2, short op, Curve *result, AllocationStack *stack) {
    return spline_sum(C1, C2, op, result, "N_SYMSCC", stack);
}

short N_symsss(Surface *S1, Surface *S2, short op, Surface *result, AllocationStack *stack) {
    return spline_sum(S1, S2, op, result, "N_SYMSSS", stack);
}

short N_symscf(CurveFunction *F1, CurveFunction *F2, short op, short compatible,
               CurveFunction *result, AllocationStack *stack) {
    return function_sum(F1, F2, op, compatible, result, "N_SYMSCF", stack);
}

short N_symssf(SurfaceFunction *F1, SurfaceFunction *F2, short op, short compatible,
               SurfaceFunction *result, AllocationStack *stack) {
    return function_sum(F1, F2, op, compatible, result, "N_SYMSSF", stack);
}

short N_symcmc(double a, Curve *C1, double b, Curve *C2, short op, Curve *result,
               AllocationStack *stack) {
    return combination(a, C1, b, C2, op, result, stack);
}

short N_symcms(double a, Surface *S1, double b, Surface *S2, short op, Surface *result,
               AllocationStack *stack) {
    return combination(a, S1, b, S2, op, result, stack);
}

}  // extern "C"
