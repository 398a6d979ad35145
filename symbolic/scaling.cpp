// Scaling and translation of a caller's spline in place: every control
// point or coefficient is transformed, degrees and knots stay. The 2-D and
// non-rational markers of a control point are kept.
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;

// Translation by +T (op 1) or -T (op 2): a rational control point moves its
// stored coordinates by w T, so that the point moves by exactly T.
template <class R>
short translate(R *r, Point T, short op, const char *name) {
    if (op != 1 && op != 2) return fail(KW_ERR_OPTION, name);
    const bool rational = rec::rational(r);
    rec::for_each_point(r, [&](ControlPoint &P) {
        Point shift = T;
        if (rational) G_vecsca(T, P.w, &shift);
        if (op == 1)
            A_sumpcp(P, shift, &P);
        else
            A_difpcp(P, shift, &P);
    });
    return 0;
}

template <class R>
void scale_coefficients(R *r, double s) {
    rec::for_each_index(rec::dims_of(r), [&](long i, long j) { rec::at(r, i, j) *= s; });
}

}  // namespace

extern "C" {

void N_sympkc(double s, Curve *curve) {
    rec::for_each_point(curve, [s](ControlPoint &P) { A_scacpo(s, P, &P); });
}

void N_sympk4(double s, Curve *curve) {
    rec::for_each_point(curve, [s](ControlPoint &P) { A_scacpt(s, P, &P); });
}

void N_sympks(double s, Surface *surface) {
    rec::for_each_point(surface, [s](ControlPoint &P) { A_scacpo(s, P, &P); });
}

void N_sympkf(double s, CurveFunction *f) { scale_coefficients(f, s); }

void N_symksf(double s, SurfaceFunction *f) { scale_coefficients(f, s); }

short N_symcpc(Curve *curve, Point T, short op) { return translate(curve, T, op, "N_SYMCPC"); }

short N_symspc(Surface *surface, Point T, short op) {
    return translate(surface, T, op, "N_SYMSPC");
}

}  // extern "C"
