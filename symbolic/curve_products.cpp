// Exact products of one-parameter splines on the breakpoint scheme of
// symbolic/product_scheme.h: a function times a curve (weights raised,
// N_sympfc, or multiplied, N_sympf4), two functions (N_sympff), and the dot
// (N_sympcd) and cross (N_sympcc) products of two curves. Each supplies
// its pointwise product and its Bezier piece product; the result record is
// another record than either factor.
#include "symbolic/product_scheme.h"

namespace {

using namespace knotwork::detail;

// True when the result shares its record or its arrays with a factor.
template <class R, class F>
bool shares(const R *out, const F *factor) {
    if (static_cast<const void *>(out) == static_cast<const void *>(factor)) return true;
    return out->knt != nullptr &&
           static_cast<const void *>(out->knt) == static_cast<const void *>(factor->knt);
}

// f times a curve; Scale decides what happens to the weights.
template <bool AllFour>
struct FunctionCurve : RecordResult<Curve> {
    using First = double;
    using Second = ControlPoint;
    using Result = ControlPoint;
    ControlPoint pointwise(double f, const ControlPoint &P) const {
        ControlPoint out;
        if (AllFour)
            A_scacpt(f, P, &out);
        else
            A_scacpo(f, P, &out);
        return out;
    }
    short piece(double *a, short p, ControlPoint *b, short q, RealMatrix *M, long lo, long hi,
                ControlPoint *E) const {
        return AllFour ? B_cfncu4(a, p, b, q, M, lo, hi, E) : B_cfncur(a, p, b, q, M, lo, hi, E);
    }
};

struct FunctionFunction : RecordResult<CurveFunction> {
    using First = double;
    using Second = double;
    using Result = double;
    double pointwise(double f, double g) const { return f * g; }
    short piece(double *a, short p, double *b, short q, RealMatrix *M, long lo, long hi,
                double *E) const {
        return B_cfnprt(a, p, b, q, M, lo, hi, E);
    }
};

struct CrossProduct : RecordResult<Curve> {
    using First = ControlPoint;
    using Second = ControlPoint;
    using Result = ControlPoint;
    ControlPoint pointwise(const ControlPoint &P, const ControlPoint &R) const {
        ControlPoint out;
        A_crocpo(P, R, &out);
        return out;
    }
    short piece(ControlPoint *a, short p, ControlPoint *b, short q, RealMatrix *M, long lo, long hi,
                ControlPoint *E) const {
        return B_curcro(a, p, b, q, M, lo, hi, E);
    }
};

// A dot-product coefficient: numerator and denominator, updated together.
struct DotPair {
    double n;
    double d;
};
inline DotPair mix(double a, const DotPair &X, double b, const DotPair &Y) {
    return DotPair{a * X.n + b * Y.n, a * X.d + b * Y.d};
}

// The dot product: the numerator always, the denominator only when either
// curve is rational (otherwise the caller's record is not touched).
struct DotProduct {
    using First = ControlPoint;
    using Second = ControlPoint;
    using Result = DotPair;
    CurveFunction *num;
    CurveFunction *den;
    bool rational;
    const char *name = "N_SYMPCD";

    DotPair pointwise(const ControlPoint &P, const ControlPoint &R) const {
        DotPair v{0.0, 0.0};
        A_dotcpo(P, R, &v.n, &v.d);
        return v;
    }
    short piece(ControlPoint *a, short p, ControlPoint *b, short q, RealMatrix *M, long lo, long hi,
                DotPair *E) const {
        double n[kMaxDegree + 1];
        double d[kMaxDegree + 1] = {};
        if (B_curprt(a, p, b, q, M, lo, hi, n, d)) return 1;
        for (long k = lo; k <= hi; ++k) E[k] = DotPair{n[k], d[k]};
        return 0;
    }
    short prepare(long n, short d, long m, AllocationStack *stack) {
        if (U_cfnchk(num, n, d, m, name, stack)) return 1;
        return rational ? U_cfnchk(den, n, d, m, name, stack) : 0;
    }
    DotPair get(long i) const { return DotPair{num->cvl->f[i], rational ? den->cvl->f[i] : 0.0}; }
    void set(long i, const DotPair &v) const {
        num->cvl->f[i] = v.n;
        if (rational) den->cvl->f[i] = v.d;
    }
    double knot(long i) const { return num->knt->U[i]; }
    void put_knot(long i, double v) const {
        num->knt->U[i] = v;
        if (rational) den->knt->U[i] = v;
    }
    short finish(long n, short d, long m, AllocationStack *stack) const {
        U_defcfn(num, n, d, m);
        if (U_cfncmp(num, stack)) return 1;
        if (!rational) return 0;
        U_defcfn(den, n, d, m);
        return U_cfncmp(den, stack);
    }
};

template <bool AllFour>
short function_times_curve(CurveFunction *f, Curve *curve, Curve *out, AllocationStack *stack,
                           const char *name) {
    if (shares(out, curve)) return fail(KW_ERR_ARGUMENT, name);
    FunctionCurve<AllFour> ops{{out, name}};
    return curve_product(f, curve, ops, stack);
}

}  // namespace

extern "C" {

short N_sympfc(CurveFunction *f, Curve *curve, Curve *out, AllocationStack *stack) {
    return function_times_curve<false>(f, curve, out, stack, "N_SYMPFC");
}

short N_sympf4(CurveFunction *f, Curve *curve, Curve *out, AllocationStack *stack) {
    return function_times_curve<true>(f, curve, out, stack, "N_SYMPF4");
}

short N_sympff(CurveFunction *f, CurveFunction *g, CurveFunction *out, AllocationStack *stack) {
    static const char *const name = "N_SYMPFF";
    if (shares(out, f) || shares(out, g)) return fail(KW_ERR_ARGUMENT, name);
    FunctionFunction ops{{out, name}};
    return curve_product(f, g, ops, stack);
}

short N_sympcd(Curve *c1, Curve *c2, CurveFunction *numerator, CurveFunction *denominator,
               AllocationStack *stack) {
    if (check_curve_shape(c1, "N_SYMPCD") || check_curve_shape(c2, "N_SYMPCD")) return 1;
    DotProduct ops{numerator, denominator, U_iscurr(c1) != 0 || U_iscurr(c2) != 0};
    return curve_product(c1, c2, ops, stack);
}

short N_sympcc(Curve *c1, Curve *c2, Curve *out, AllocationStack *stack) {
    static const char *const name = "N_SYMPCC";
    if (shares(out, c1) || shares(out, c2)) return fail(KW_ERR_ARGUMENT, name);
    CrossProduct ops{{out, name}};
    return curve_product(c1, c2, ops, stack);
}

}  // extern "C"
