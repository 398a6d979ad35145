// Exact products with surface functions: f S (N_sympfs; coordinates times
// f, weights raised only) and f g (N_sympsf), on the surface product scheme.
#include "symbolic/surface_product_scheme.h"

namespace {

using namespace knotwork::detail;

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

// The result side shared by the surface products.
template <class R>
struct SurfaceResult {
    R *out;
    const char *name;
    short prepare(const rec::Dims2 &d, AllocationStack *stack) {
        return rec::prepare(out, d, name, stack);
    }
    short remove(double u, long count, short dir, AllocationStack *stack) {
        return remove_knot(out, u, count, dir, stack);
    }
    short compact(AllocationStack *stack) { return compact_record(out, stack); }
};

struct FunctionSurface : SurfaceResult<Surface> {
    using First = SurfaceFunction;
    using Second = Surface;
    using Result = Surface;
    using FirstElement = double;
    using SecondElement = ControlPoint;
    using ResultElement = ControlPoint;
    short patch(double **A, short p1, short q1, ControlPoint **B, short p2, short q2,
                RealMatrix *Mu, RealMatrix *Mv, ControlPoint **E) const {
        return B_sfnsur(A, p1, q1, B, p2, q2, Mu, Mv, 0, p1 + p2, 0, q1 + q2, E);
    }
};

struct FunctionFunction2 : SurfaceResult<SurfaceFunction> {
    using First = SurfaceFunction;
    using Second = SurfaceFunction;
    using Result = SurfaceFunction;
    using FirstElement = double;
    using SecondElement = double;
    using ResultElement = double;
    short patch(double **A, short p1, short q1, double **B, short p2, short q2, RealMatrix *Mu,
                RealMatrix *Mv, double **E) const {
        return B_sfnprt(A, p1, q1, B, p2, q2, Mu, Mv, 0, p1 + p2, 0, q1 + q2, E);
    }
};

}  // namespace

extern "C" {

short N_sympfs(SurfaceFunction *f, Surface *S, Surface *result, AllocationStack *stack) {
    FunctionSurface spec{{result, "N_SYMPFS"}};
    return surface_product(f, S, spec, stack);
}

short N_sympsf(SurfaceFunction *f, SurfaceFunction *g, SurfaceFunction *result,
               AllocationStack *stack) {
    FunctionFunction2 spec{{result, "N_SYMPSF"}};
    return surface_product(f, g, spec, stack);
}

}  // extern "C"
