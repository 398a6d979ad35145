// Exact products of tensor-product splines on the surface product scheme:
// f S (N_sympfs; coordinates times f, weights raised only), f g (N_sympsf),
// the dot product of two surfaces as numerator over denominator
// (N_sympsd), their cross product (N_sympcs), and the normal surface
// Su x Sv (N_symnor).
#include "symbolic/surface_product_scheme.h"

namespace {

using namespace knotwork::detail;

// Each struct here adapts one kind of product to surface_product, supplying the factor types and
// the kernel that multiplies one pair of Bezier patches. The scheme calls prepare and make_patch
// first, then patch and store for each patch pair, and finally knots, reduce and finish. The patch
// buffer is the state they share: make_patch allocates it, patch fills it and store copies it into
// the result before the next pair overwrites it. The extern "C" functions build an adapter around
// the caller's result and run the scheme.
struct FunctionSurface : SingleSurfaceResult<Surface, ControlPoint> {
    using First = SurfaceFunction;
    using Second = Surface;
    using FirstElement = double;
    using SecondElement = ControlPoint;
    short patch(double **A, short p1, short q1, ControlPoint **B, short p2, short q2,
                RealMatrix *Mu, RealMatrix *Mv) const {
        // The ranges 0..p1+p2 and 0..q1+q2 ask for the whole product patch; u degrees 2 and 3 give
        // rows 0..5, matching the P that sized PE.
        return B_sfnsur(A, p1, q1, B, p2, q2, Mu, Mv, 0, p1 + p2, 0, q1 + q2, PE);
    }
};

struct FunctionFunction2 : SingleSurfaceResult<SurfaceFunction, double> {
    using First = SurfaceFunction;
    using Second = SurfaceFunction;
    using FirstElement = double;
    using SecondElement = double;
    short patch(double **A, short p1, short q1, double **B, short p2, short q2, RealMatrix *Mu,
                RealMatrix *Mv) const {
        return B_sfnprt(A, p1, q1, B, p2, q2, Mu, Mv, 0, p1 + p2, 0, q1 + q2, PE);
    }
};

struct CrossSurfaces : SingleSurfaceResult<Surface, ControlPoint> {
    using First = Surface;
    using Second = Surface;
    using FirstElement = ControlPoint;
    using SecondElement = ControlPoint;
    short patch(ControlPoint **A, short p1, short q1, ControlPoint **B, short p2, short q2,
                RealMatrix *Mu, RealMatrix *Mv) const {
        return B_surcro(A, p1, q1, B, p2, q2, Mu, Mv, 0, p1 + p2, 0, q1 + q2, PE);
    }
};

// The dot product: the numerator always, the denominator only for a
// rational pair (otherwise the caller's record is not touched).
struct DotSurfaces {
    using First = Surface;
    using Second = Surface;
    using FirstElement = ControlPoint;
    using SecondElement = ControlPoint;
    SurfaceFunction *num;
    SurfaceFunction *den;
    bool rational;
    const char *name = "N_SYMPSD";
    double **dot = nullptr;
    // Stays null for a non-rational pair, and patch hands that null on to B_surprt.
    double **wgt = nullptr;

    short prepare(const rec::Dims2 &d, AllocationStack *stack) {
        if (rec::prepare(num, d, name, stack)) return 1;
        return rational ? rec::prepare(den, d, name, stack) : 0;
    }
    short make_patch(long P, long Q, AllocationStack *local) {
        if (get_patch(&dot, P, Q, local)) return 1;
        return rational ? get_patch(&wgt, P, Q, local) : 0;
    }
    short patch(ControlPoint **A, short p1, short q1, ControlPoint **B, short p2, short q2,
                RealMatrix *Mu, RealMatrix *Mv) const {
        return B_surprt(A, p1, q1, B, p2, q2, Mu, Mv, 0, p1 + p2, 0, q1 + q2, dot, wgt);
    }
    // Neighbouring patches share a border: with P = 4 the first fills rows 0..4 and the next rows
    // 4..8, rewriting row 4.
    void store(long r0, long c0, long P, long Q) {
        store_patch(num->svl->f, dot, r0, c0, P, Q);
        if (rational) store_patch(den->svl->f, wgt, r0, c0, P, Q);
    }
    template <class Write>
    void knots(Write write) {
        write(num->uknt, num->vknt);
        if (rational) write(den->uknt, den->vknt);
    }
    // Both records go through the same removal plan, so numerator and denominator keep matching
    // knots and sizes. For u degrees 2 and 3, a simple knot found only in the first factor needs
    // multiplicity 3 + 1 = 4 of 5, so one copy is removed.
    short reduce(const DirectionPlan &pu, const DirectionPlan &pv, AllocationStack *stack) {
        if (remove_surplus(num, pu, pv, stack)) return 1;
        return rational ? remove_surplus(den, pu, pv, stack) : 0;
    }
    short finish(const rec::Dims2 &full, AllocationStack *stack) {
        // The numerator's sizes decide for both records, since reduce shrank them alike.
        const rec::Dims2 got = rec::dims_of(num);
        if (got.n >= full.n && got.m >= full.m) return 0;
        if (U_sfncmp(num, stack)) return 1;
        return rational ? U_sfncmp(den, stack) : 0;
    }
};

}  // namespace

extern "C" {

short N_sympfs(SurfaceFunction *f, Surface *S, Surface *result, AllocationStack *stack) {
    // The inner braces fill the base's out and name; PE stays null until make_patch.
    FunctionSurface ops{{result, "N_SYMPFS"}};
    return surface_product(f, S, ops, stack);
}

short N_sympsf(SurfaceFunction *f, SurfaceFunction *g, SurfaceFunction *result,
               AllocationStack *stack) {
    FunctionFunction2 ops{{result, "N_SYMPSF"}};
    return surface_product(f, g, ops, stack);
}

short N_sympsd(Surface *S1, Surface *S2, SurfaceFunction *numerator, SurfaceFunction *denominator,
               AllocationStack *stack) {
    // The shapes are checked here because the rational tests below inspect the surfaces before
    // surface_product makes its own check.
    if (check_surface_shape(S1, "N_SYMPSD") || check_surface_shape(S2, "N_SYMPSD")) return 1;
    DotSurfaces ops{numerator, denominator, U_issurr(S1) != 0 || U_issurr(S2) != 0};
    return surface_product(S1, S2, ops, stack);
}

short N_sympcs(Surface *S1, Surface *S2, Surface *result, AllocationStack *stack) {
    CrossSurfaces ops{{result, "N_SYMPCS"}};
    return surface_product(S1, S2, ops, stack);
}

short N_symnor(Surface *S, Surface *normal, AllocationStack *stack) {
    LocalStack local;
    Surface Su, Sv;
    U_inisur(&Su);
    U_inisur(&Sv);
    // The derivatives live on the local stack, while the normal is allocated from the caller's.
    if (N_symsrd(S, 1, &Su, local) || N_symsrd(S, 2, &Sv, local)) return 1;
    // The order of the factors fixes the normal's direction; swapping them would reverse it.
    return N_sympcs(&Su, &Sv, normal, stack);
}

}  // extern "C"
