// Sums, differences and linear combinations of curves and curve functions.
// Non-rational operands take the polynomial road: copies brought to one
// degree and one knot vector, elements added. A rational operand sends a
// curve sum down the rational road: (N1 W2 +- N2 W1) / (W1 W2) from exact
// products, with a non-rational operand made rational (weights 1) for the
// duration of the call and set back on every exit.
#include <algorithm>

#include "basis/knot_lists_internal.h"
#include "symbolic/product_scheme.h"

namespace {

using namespace knotwork::detail;

inline short copy_record(Curve *from, Curve *to, AllocationStack *stack) {
    return U_curcop(from, to, stack);
}
inline short copy_record(CurveFunction *from, CurveFunction *to, AllocationStack *stack) {
    return U_cfncop(from, to, stack);
}
inline short elevate(Curve *r, long t, AllocationStack *stack) {
    return N_toocde(r, t, r, stack, stack);
}
inline short elevate(CurveFunction *r, long t, AllocationStack *stack) {
    return N_toocfe(r, t, r, stack, stack);
}

// The element of a sum or difference.
inline void add_elements(short op, const ControlPoint &a, const ControlPoint &b, ControlPoint &out) {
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
// larger degree, refined with the knots each lacks, then added.
template <class R>
short polynomial_sum(R *X, R *Y, short op, R *out, const char *name, AllocationStack *stack) {
    LocalStack local;
    R A;
    R B;
    init_record(&A);
    init_record(&B);
    if (copy_record(X, &A, local) || copy_record(Y, &B, local)) return 1;
    if (A.p < B.p && elevate(&A, B.p - A.p, local)) return 1;
    if (B.p < A.p && elevate(&B, A.p - B.p, local)) return 1;
    const short p = A.p;
    long sA = 0;
    long sB = 0;
    N_kntnsp(A.knt, p, &sA);
    N_kntnsp(B.knt, p, &sB);
    // Room for every copy the other vector has (degree 0: one per span).
    const long per_span = std::max<long>(p, 1);
    KnotVector *listA = S_getknt(sB * per_span, local);
    if (!listA) return 1;
    KnotVector *listB = S_getknt(sA * per_span, local);
    if (!listB) return 1;
    if (merge_missing_knots(A.knt, B.knt, p, listA, listB, name)) return 1;
    if (listA->m >= 0 && refine_record(&A, listA, &A, local)) return 1;
    if (listB->m >= 0 && refine_record(&B, listB, &B, local)) return 1;
    if (rec::dims_of(&A) != rec::dims_of(&B)) return fail(KW_ERR_KNOTS, name);
    if (rec::prepare(out, rec::dims_of(&A), name, stack)) return 1;
    return add_records(&A, &B, op, out, name);
}

// Sets a curve made rational for a call back to non-rational on every exit.
class RationalForCall {
public:
    explicit RationalForCall(Curve *c) : curve_(U_iscurr(c) ? nullptr : c) {
        if (curve_) U_curnrr(curve_);
    }
    ~RationalForCall() {
        if (curve_) U_currnr(curve_);
    }
    RationalForCall(const RationalForCall &) = delete;
    RationalForCall &operator=(const RationalForCall &) = delete;

private:
    Curve *curve_;
};

// The rational road of a curve sum.
short rational_sum(Curve *C1, Curve *C2, short op, Curve *out, const char *name,
                   AllocationStack *stack) {
    const RationalForCall r1(C1);
    const RationalForCall r2(C2);
    LocalStack local;
    Curve N1, N2, T1, T2;
    CurveFunction W1, W2, W;
    for (Curve *c : {&N1, &N2, &T1, &T2}) U_inicur(c);
    for (CurveFunction *f : {&W1, &W2, &W}) U_inicfn(f);
    if (U_curnad(C1, &N1, &W1, local) || U_curnad(C2, &N2, &W2, local)) return 1;
    if (N_sympff(&W1, &W2, &W, local) || N_sympfc(&W2, &N1, &T1, local) ||
        N_sympfc(&W1, &N2, &T2, local))
        return 1;
    if (op != 1 && op != 2) return fail(KW_ERR_OPTION, name);
    if (rec::dims_of(&T1) != rec::dims_of(&T2)) return fail(KW_ERR_KNOTS, name);
    for (long i = 0; i <= T2.pol->n; ++i)
        add_elements(op, T1.pol->Pw[i], T2.pol->Pw[i], T1.pol->Pw[i]);
    return U_nadcur(&T1, &W, out, stack);
}

// True when the result is an operand or shares its arrays.
template <class R>
bool aliases(const R *out, const R *a) {
    return out == a || (out->knt != nullptr && out->knt == a->knt);
}

}  // namespace

extern "C" {

short N_symscc(Curve *C1, Curve *C2, short op, Curve *result, AllocationStack *stack) {
    static const char *const name = "N_SYMSCC";
    if (aliases(result, C1) || aliases(result, C2)) return fail(KW_ERR_ARGUMENT, name);
    if (check_curve_shape(C1, name) || check_curve_shape(C2, name)) return 1;
    if (C1->p > DMAX || C2->p > DMAX) return fail(KW_ERR_DEGREE, name);
    if (U_iscurr(C1) || U_iscurr(C2)) return rational_sum(C1, C2, op, result, name, stack);
    return polynomial_sum(C1, C2, op, result, name, stack);
}

short N_symscf(CurveFunction *F1, CurveFunction *F2, short op, short compatible,
               CurveFunction *result, AllocationStack *stack) {
    static const char *const name = "N_SYMSCF";
    if (check_curve_shape(F1, name) || check_curve_shape(F2, name)) return 1;
    if (F1->p > DMAX || F2->p > DMAX) return fail(KW_ERR_DEGREE, name);
    // The short road only for operands that really share their sizes.
    if (compatible == 1 && rec::dims_of(F1) == rec::dims_of(F2)) {
        if (rec::prepare(result, rec::dims_of(F2), name, stack)) return 1;
        return add_records(F1, F2, op, result, name);
    }
    return polynomial_sum(F1, F2, op, result, name, stack);
}

short N_symcmc(double a, Curve *C1, double b, Curve *C2, short op, Curve *result,
               AllocationStack *stack) {
    LocalStack local;
    Curve A, B;
    U_inicur(&A);
    U_inicur(&B);
    if (U_curcop(C1, &A, local) || U_curcop(C2, &B, local)) return 1;
    N_sympkc(a, &A);
    N_sympkc(b, &B);
    return N_symscc(&A, &B, op, result, stack);
}

}  // extern "C"
