// Exact surfaces of two curves by combining their control points
// pairwise: the swung surface of a profile about the z axis along a
// trajectory, and the translational surface of one curve moved along
// another. The row curve gives the u direction, the column curve the v
// direction; both keep their degrees and knots.
#include "core/internal.h"
#include "fitting/fit_support.h"

namespace {

using knotwork::detail::copy_knots;
using knotwork::detail::is_absent_w;
using knotwork::detail::is_absent_z;

// The Euclidean point of a control point with a missing z read as 0, and
// its stored weight.
Point euclidean(const ControlPoint &P, double *w) {
    Point E{0, 0, 0};
    A_euclid(P, &E);
    if (is_absent_z(E.z)) E.z = 0.0;
    A_extwei(P, w);
    return E;
}

// Control point (i, j) of the result from the Point formed for it: plain
// when both curves' points are plain, else weighted by the product of the
// weights present.
ControlPoint weighted(const Point &P, double a, double b) {
    ControlPoint out{};
    if (is_absent_w(a) && is_absent_w(b)) {
        A_poicpt(P, &out);
        return out;
    }
    const double w = (is_absent_w(a) ? 1.0 : a) * (is_absent_w(b) ? 1.0 : b);
    A_weight(w, P, &out);
    return out;
}

// Rows from Rc, columns from Cc; form(R, C) gives the Point of a pair.
template <class Form>
short combine(Curve *Rc, Curve *Cc, Surface *out, const char *name, AllocationStack *stack,
              Form form) {
    long n = 0, m = 0, mu = 0, mv = 0;
    short p = 0, q = 0;
    ControlPoint *R = nullptr;
    ControlPoint *C = nullptr;
    double *U = nullptr;
    double *V = nullptr;
    U_curbre(Rc, &n, &R, &p, &mu, &U);
    U_curbre(Cc, &m, &C, &q, &mv, &V);
    if (U_surchk(out, n, m, p, q, mu, mv, name, stack)) return 1;
    for (long i = 0; i <= n; ++i) {
        double a = 0.0;
        const Point Pi = euclidean(R[i], &a);
        for (long j = 0; j <= m; ++j) {
            double b = 0.0;
            const Point Pj = euclidean(C[j], &b);
            out->net->Pw[i][j] = weighted(form(Pi, Pj), a, b);
        }
    }
    copy_knots(Rc->knt, out->uknt);
    copy_knots(Cc->knt, out->vknt);
    return 0;
}

}  // namespace

extern "C" {

short N_ascswu(Curve *profile, Curve *trajectory, double alpha, Surface *out,
               AllocationStack *stack) {
    return combine(profile, trajectory, out, "N_ASCSWU", stack, [alpha](Point P, Point T) {
        Point S{0, 0, 0};
        A_getpoi(alpha * P.x * T.x, alpha * P.x * T.y, P.z, &S);
        return S;
    });
}

short N_asctsw(Curve *first, Curve *second, Surface *out, AllocationStack *stack) {
    return combine(second, first, out, "N_ASCTSW", stack, [](Point B, Point A) {
        Point S{0, 0, 0};
        A_sumpoi(B, A, &S);
        return S;
    });
}

}  // extern "C"
