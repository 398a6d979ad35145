// Curve knot insertion without a change of shape: refinement by a sorted
// list of knots, repeated insertion of one knot, refinement into a bare
// control-point array, and insertion of the knot that puts a new control
// point at the foot of a given point on the control polygon.
#include "tools/tool_support.h"

namespace {

using namespace knotwork::detail;

// The refinement sweep over one curve: control points P[0..n] with knots
// U[0..m] and the new knots X[0..r] give Q[0..n+r+1] and Ubar[0..m+r+1].
short refine_curve(const Curve *c, const double *X, long r, ControlPoint *Q, double *Ubar) {
    KnotVector *knots = c->knt;
    long a = 0, b = 0;
    if (N_kntfsp(knots, c->p, X[0], KW_SIDE_RIGHT, &a) ||
        N_kntfsp(knots, c->p, X[r], KW_SIDE_RIGHT, &b))
        return 1;
    ++b;
    LineRefineOps<Row<ControlPoint>, Row<ControlPoint>> ops{{c->pol->Pw}, {Q}};
    refine_lines(knots->U, knots->m, c->p, X, r, a, b, c->pol->n, Ubar, ops);
    return 0;
}

bool strictly_inside(const KnotVector *knots, double x) {
    return x > knots->U[0] && x < knots->U[knots->m];
}

}  // namespace

extern "C" {

short N_toocrf(Curve *in, KnotVector *X, Curve *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    static const char *const name = "N_TOOCRF";
    if (check_curve_shape(in, name)) return 1;
    const long r = X->m;
    if (r < 0) return fail(KW_ERR_ARGUMENT, name);
    if (!strictly_inside(in->knt, X->U[0]) || !strictly_inside(in->knt, X->U[r]))
        return fail(KW_ERR_PARAMETER, name);
    const rec::Dims1 d{in->pol->n + r + 1, in->p, in->knt->m + r + 1};
    if (in == out) {
        // In place only the control points and the knots change.
        return refill_in_place(in, d, KW_DIR_U, in_stack, [&](ControlPoint *Q, double *Ubar) {
            return refine_curve(in, X->U, r, Q, Ubar) == 0;
        });
    }
    Curve old = *in;
    CurveTarget target;
    if (target.prepare(in, out, d, name, in_stack, out_stack)) return 1;
    if (refine_curve(&old, X->U, r, out->pol->Pw, out->knt->U)) {
        target.undo();
        return 1;
    }
    target.commit();
    return 0;
}

short N_toocki(Curve *in, double u, long r, Curve *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    static const char *const name = "N_TOOCKI";
    if (check_curve_shape(in, name)) return 1;
    if (E_endpar(in->knt, u, name)) return 1;
    const short p = in->p;
    long k = 0, s = 0;
    if (N_kntfsm(in->knt, p, u, KW_SIDE_RIGHT, &k, &s)) return 1;
    if (s + r > p || r < 0) return fail(KW_ERR_PARAMETER, name);
    // The p+1 intermediate points live in a local array sized for the
    // highest degree (the shape check refused anything above it): no
    // allocation but the result's, so nothing can fail once an in-place
    // record has changed, and the hot single insertion takes no scratch
    // stack.
    ControlPoint R[kMaxDegree + 1];
    const long n = in->pol->n;
    const long m = in->knt->m;
    const ControlPoint *P = in->pol->Pw;
    const double *U = in->knt->U;
    CurveTarget target;
    if (target.prepare(in, out, rec::Dims1{n + r, p, m + r}, name, in_stack, out_stack)) return 1;
    insert_line(Row<const ControlPoint>{P}, Row<ControlPoint>{out->pol->Pw}, n, k, s, r, p, R,
                AlphaFromKnots{U, u, k, p});
    double *Ubar = out->knt->U;
    long w = copy_knots(U, 0, k, Ubar, 0);
    w = repeat_knot(u, r, Ubar, w);
    copy_knots(U, k + 1, m, Ubar, w);
    target.commit();
    return 0;
}

short N_toocrp(Curve *in, double *X, long r, ControlPoint *Q) {
    static const char *const name = "N_TOOCRP";
    if (check_curve_shape(in, name)) return 1;
    const double *U = in->knt->U;
    const long m = in->knt->m;
    if (r < 0 || !(X[0] > U[0]) || !(X[r] < U[m])) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    double *Ubar = S_getr1d(m + r + 1, local);
    if (!Ubar) return 1;
    return refine_curve(in, X, r, Q, Ubar);
}

short N_toocik(Curve *in, Curve *out, AllocationStack *in_stack, AllocationStack *out_stack,
               Point P) {
    static const char *const name = "N_TOOCIK";
    if (check_curve_shape(in, name)) return 1;
    const long n = in->pol->n;
    const short p = in->p;
    const double *U = in->knt->U;
    double u = 0.0;
    {
        LocalStack local;
        PointPolyline polygon;
        if (U_mapcpl(in, 0, n, &polygon, local)) return 1;
        Point foot;
        long k = 0;
        double t = 0.0;
        short found = 0;
        if (G_polleg(&polygon, P, &foot, &k, &t, &found)) return 1;
        if (!found) return fail(KW_ERR_ARGUMENT, name);
        const ControlPoint *Pw = in->pol->Pw;
        if (is_rational(Pw[0])) {
            // The Euclidean fraction along the leg becomes the homogeneous
            // combination factor of the new point.
            double d1 = 0.0, d2 = 0.0;
            G_dispop(foot, polygon.pts[k], &d1);
            G_dispop(foot, polygon.pts[k + 1], &d2);
            t = Pw[k].w * d1 / (Pw[k].w * d1 + Pw[k + 1].w * d2);
        }
        u = U[k + 1] + t * (U[k + p + 1] - U[k + 1]);
    }
    return N_toocki(in, u, 1, out, in_stack, out_stack);
}

}  // extern "C"
