// Surfaces of revolution and the quadrics built from them: sphere zones,
// ellipsoids, tori, hyperboloids of one sheet and paraboloids, and the
// cylinder, cone or frustum patch between two coaxial arcs.

#include <cmath>

#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::weight;

// The foot of E on the unbounded line (A, D) and the flag found.
short foot_on_line(const Point &A, const Point &D, const Point &E, Point &F, short &found) {
    Line L;
    G_makln2(&L, A, D, 0);
    double t;
    found = 0;
    return G_prjpln(L, E, &F, &t, &found);
}

// The homogeneous control point P with all four components scaled by s.
inline ControlPoint scaled(double s, const ControlPoint &P) {
    return ControlPoint{s * P.wx, s * P.wy, s * P.wz, s * P.w};
}

// A local curve of one rational quadratic segment, knots 0,0,0,1,1,1.
Curve *quadratic_segment(const ControlPoint P[3], AllocationStack *stack) {
    // The highest knot index follows from n + p + 1 = 2 + 2 + 1 = 5. P must already be
    // homogeneous, its coordinates multiplied by the weight, because the points are stored as
    // given.
    Curve *c = S_getcur(2, 2, 5, stack);
    if (!c) return nullptr;
    for (int i = 0; i < 3; ++i) {
        c->pol->Pw[i] = P[i];
        c->knt->U[i] = 0.0;
        c->knt->U[3 + i] = 1.0;
    }
    return c;
}

// Scales a built surface about ZERO by (1, b/a, 1) when the semi-axes differ.
void elliptic_scale(Surface *out, double a, double b) {
    // The surface must have been built with radii measured by a along x. With a = 2 and b = 3 the
    // factor is 1.5, so (0, 2, z) moves to (0, 3, z) while x and z stay.
    if (std::fabs(a - b) > MTOL) N_sursca(out, ZERO, Point{1.0, b / a, 1.0});
}

}  // namespace

extern "C" {

// Revolves c about the line through A with direction D. Direction u runs round the axis and v
// along c. Each control point of c yields one column of the net: a unit arc is carried onto the
// circle that this point describes, and the two weights are multiplied.
short N_cmsrev(Curve *c, double angle, short type, Surface *out, AllocationStack *stack, Point A,
               Point D) {
    static const char *const name = "N_CMSREV";
    const long nv = c->pol->n;
    const short q = c->p;
    const long mv = c->knt->m;
    if (type != 2 && type != 5) return fail(KW_ERR_OPTION, name);
    // Written as a negated comparison so that a NaN angle is refused too.
    if (!(angle > 0.0)) return fail(KW_ERR_ARGUMENT, name);
    if (angle > 360.0) angle = 360.0;
    long nu = 5;
    short pu = 5;
    if (type == 2) {
        pu = 2;
        // One quadratic segment covers at most 90 degrees and neighbours share a control point, so
        // s segments need highest index 2s. An angle of 200 takes three segments, nu = 6 and mu =
        // 6 + 2 + 1 = 9.
        nu = angle <= 90.0 ? 2 : angle <= 180.0 ? 4 : angle <= 270.0 ? 6 : 8;
    }
    const long mu = nu + pu + 1;
    // Weights and z are read from every control point below, so c is converted first. This happens
    // on the caller's curve itself, which stays rational and 3-D afterwards.
    if (!U_iscurr(c)) U_curnrr(c);
    if (!U_iscur3(c)) U_cur2t3(c);
    LocalStack local;
    Curve *circle = S_getcur(nu, pu, mu, local);
    if (!circle) return 1;
    if (U_surchk(out, nu, nv, pu, q, mu, mv, name, stack) != 0) return 1;
    // One arc of the unit circle, mapped onto the circle of every control
    // point: all columns share its weights and its parametrisation, so the
    // net stays a surface of revolution even where the arc is cut
    // numerically (type 5 over a partial angle).
    if (N_concir(1.0, 0.0, angle, type, circle, local, ZERO, UNITX, UNITY) != 0) return 1;
    const ControlPoint *arc = circle->pol->Pw;
    ControlPoint **net = out->net->Pw;
    bool built = false;
    Point axis = D;
    for (long j = 0; j <= nv; ++j) {
        const ControlPoint Pj = c->pol->Pw[j];
        const double w = Pj.w;
        const Point E = knotwork::detail::euclid(Pj);
        Point F;
        short found;
        if (foot_on_line(A, D, E, F, found) != 0) return 1;
        if (!found) return fail(KW_ERR_ARGUMENT, name);
        const Point R = knotwork::detail::difference(E, F);
        const double r = knotwork::detail::length(R);
        // A point on the axis describes no circle, so its whole column collapses to F. The arc
        // weights are still applied, since every column has to carry the same weight pattern in u.
        // The poles of a full sphere take this path.
        if (r < MTOL) {
            for (long i = 0; i <= nu; ++i) net[i][j] = weight(arc[i].w * w, F);
            continue;
        }
        double len;
        // D is normalised once, at the first control point off the axis. From then on built also
        // records that the surface has some extent.
        if (!built && G_vecnor(D, &axis, &len) != 0) return 1;
        built = true;
        // The unit arc's point (x, y) becomes F + x R + y (D x R) for the
        // unit axis direction: the circle of radius r in the frame
        // (F, R, D x R).
        const Point S = knotwork::detail::cross(axis, R);
        for (long i = 0; i <= nu; ++i) {
            // For a 90 degree quadratic arc the unit points are (1, 0), (1, 1) and (0, 1). With F
            // at the origin, R = (2, 0, 0) and the axis along z, they become (2, 0, 0), (2, 2, 0)
            // and (0, 2, 0).
            const Point X = knotwork::detail::euclid(arc[i]);
            net[i][j] = weight(arc[i].w * w, knotwork::detail::combine(
                                                  1.0, F, 1.0, knotwork::detail::combine(
                                                                   X.x, R, X.y, S)));
        }
    }
    // Still unset when all control points of c lie on the axis, where revolving gives no surface.
    if (!built) return fail(KW_ERR_OPTION, name);
    for (long k = 0; k <= mu; ++k) out->uknt->U[k] = circle->knt->U[k];
    for (long k = 0; k <= mv; ++k) out->vknt->U[k] = c->knt->U[k];
    return 0;
}

// Revolves an arc in the YZ plane through Q. The arc's first axis is Z, so a and b are measured
// from the +Z pole: 0 to 180 gives pole to pole, 0 to 90 the half above Q.
short N_cmssph(double r, double a, double b, double angle, short mtype, short rtype, Surface *out,
               AllocationStack *stack, Point Q) {
    if (a >= b || a < 0.0 || b > 180.0) return fail(KW_ERR_OPTION, "N_CMSSPH");
    LocalStack local;
    Curve meridian;
    U_inicur(&meridian);
    if (N_concir(r, a, b, mtype, &meridian, local, Q, UNITZ, UNITY) != 0) return 1;
    return N_cmsrev(&meridian, angle, rtype, out, stack, Q, UNITZ);
}

short N_cmsell(double sx, double sy, double sz, double a, double b, double angle, short mtype,
               short rtype, Surface *out, AllocationStack *stack) {
    if (sx < MTOL || sy < MTOL || sz < MTOL) return fail(KW_ERR_ARGUMENT, "N_CMSELL");
    if (N_cmssph(1.0, a, b, angle, mtype, rtype, out, stack, ZERO) != 0) return 1;
    N_sursca(out, ZERO, Point{sx, sy, sz});
    return 0;
}

short N_cmstor(double r, double a, double b, double angle, short mtype, short rtype,
               Surface *out, AllocationStack *stack, Point A, Point D, Point Q) {
    static const char *const name = "N_CMSTOR";
    Point F;
    short found;
    if (foot_on_line(A, D, Q, F, found) != 0) return 1;
    if (!found) return fail(KW_ERR_ARGUMENT, name);
    // R points from the axis to the tube centre Q, and its length is the distance of the centre
    // circle from the axis. It also serves as the tube's first axis, so tube angle 0 faces away
    // from the axis; a Q on the axis leaves no such direction.
    const Point R = knotwork::detail::difference(Q, F);
    if (knotwork::detail::length(R) < MTOL) return fail(KW_ERR_OPTION, name);
    LocalStack local;
    Curve tube;
    U_inicur(&tube);
    if (N_concir(r, a, b, mtype, &tube, local, Q, R, D) != 0) return 1;
    return N_cmsrev(&tube, angle, rtype, out, stack, A, D);
}

// The meridian is one rational quadratic from z = h to z = -h whose waist has radius a. It is
// revolved as a circular surface and then stretched in y to reach b. A negative h only reverses
// the meridian.
short N_cmshyp(double a, double b, double c, double h, double angle, short type, Surface *out,
               AllocationStack *stack) {
    static const char *const name = "N_CMSHYP";
    if (a < MTOL || b < MTOL || c < MTOL) return fail(KW_ERR_ARGUMENT, name);
    // The middle weight below is 0/0 at h = 0.
    if (!(std::fabs(h) >= MTOL)) return fail(KW_ERR_ARGUMENT, name);
    const double re = a * std::sqrt(1.0 + h * h / (c * c));
    // Here the end tangents meet the plane z = 0; the expression equals a * a / re.
    const double xm = (re * re * c * c - a * a * h * h) / (re * c * c);
    const double d1 = std::fabs(re - a), d0 = std::fabs(re - xm);
    double wm;
    // This weight makes the segment's midpoint fall on the waist x = a. For a = c = 1 and h =
    // sqrt(3), re = 2 and xm = 0.5, so wm = 1 / (1.5 - 1) = 2 and the midpoint is (2 + 2 * 0.5) /
    // 3 = 1.
    if (!knotwork::detail::guarded_divide(d1, d0 - d1, wm, name)) return 1;
    LocalStack local;
    const ControlPoint P[3] = {{re, 0.0, h, 1.0}, {xm * wm, 0.0, 0.0, wm}, {re, 0.0, -h, 1.0}};
    Curve *meridian = quadratic_segment(P, local);
    if (!meridian) return 1;
    if (N_cmsrev(meridian, angle, type, out, stack, ZERO, UNITZ) != 0) return 1;
    elliptic_scale(out, a, b);
    return 0;
}

short N_cmspar(double a, double b, double h, double angle, short type, Surface *out,
               AllocationStack *stack) {
    static const char *const name = "N_CMSPAR";
    if (a < MTOL || b < MTOL) return fail(KW_ERR_ARGUMENT, name);
    // h = 0 passes this test, but then the meridian shrinks to the apex and N_cmsrev refuses it.
    if (!(h >= 0.0)) return fail(KW_ERR_ARGUMENT, name);
    const double ro = a * std::sqrt(2.0 * h);
    LocalStack local;
    // Equal weights give the parabola z = x * x / (2 a * a). For a = 2 and h = 2, ro = 4 and the
    // parameter 0.5 gives x = 2, z = 0.5.
    const ControlPoint P[3] = {{0.0, 0.0, 0.0, 1.0}, {0.5 * ro, 0.0, 0.0, 1.0}, {ro, 0.0, h, 1.0}};
    Curve *meridian = quadratic_segment(P, local);
    if (!meridian) return 1;
    if (N_cmsrev(meridian, angle, type, out, stack, ZERO, UNITZ) != 0) return 1;
    elliptic_scale(out, a, b);
    return 0;
}

// Joins an arc of radius r1 about Q to one of radius r2 about Q + h N, N being the unit normal of
// X and Y. A radius within MTOL turns its end into an apex, and flag 1 puts the arcs along u, flag
// 2 along v.
short N_cmsccp(double r1, double r2, double a, double b, double h, short ctype, short flag,
               Surface *out, AllocationStack *stack, Point Q, Point X, Point Y) {
    static const char *const name = "N_CMSCCP";
    const bool has1 = r1 > MTOL, has2 = r2 > MTOL;
    if (!has1 && !has2) return fail(KW_ERR_OPTION, name);
    Point N;
    double len;
    if (G_vecnor(knotwork::detail::cross(X, Y), &N, &len) != 0) return 1;
    const Point Q2 = knotwork::detail::combine(1.0, Q, h, N);
    LocalStack local;
    Curve c1, c2;
    U_inicur(&c1);
    U_inicur(&c2);
    if (has1 && N_concir(r1, a, b, ctype, &c1, local, Q, X, Y) != 0) return 1;
    if (has2 && N_concir(r2, a, b, ctype, &c2, local, Q2, X, Y) != 0) return 1;
    // Both arcs come from the same angles and type, so either one supplies the degree, sizes and
    // knots. A missing arc stays empty and must not be read.
    const Curve *arc = has1 ? &c1 : &c2;
    const long n = arc->pol->n, m = arc->knt->m;
    const short p = arc->p;
    if (flag == 1) {
        if (U_surchk(out, n, 1, p, 1, m, 3, name, stack) != 0) return 1;
    } else if (flag == 2) {
        if (U_surchk(out, 1, n, 1, p, 3, m, name, stack) != 0) return 1;
    } else {
        return fail(KW_ERR_OPTION, name);
    }
    ControlPoint **net = out->net->Pw;
    for (long i = 0; i <= n; ++i) {
        // An apex is repeated for every i with the weight of the opposite arc, so both ends keep
        // equal weights along the arc.
        const ControlPoint bottom = has1 ? c1.pol->Pw[i] : weight(c2.pol->Pw[i].w, Q);
        const ControlPoint top = has2 ? c2.pol->Pw[i] : weight(c1.pol->Pw[i].w, Q2);
        if (flag == 1) {
            net[i][0] = bottom;
            net[i][1] = top;
        } else {
            net[0][i] = bottom;
            net[1][i] = top;
        }
    }
    double *Ucircle = flag == 1 ? out->uknt->U : out->vknt->U;
    double *Ulinear = flag == 1 ? out->vknt->U : out->uknt->U;
    for (long k = 0; k <= m; ++k) Ucircle[k] = arc->knt->U[k];
    const double lin[4] = {0.0, 0.0, 1.0, 1.0};
    for (int k = 0; k < 4; ++k) Ulinear[k] = lin[k];
    return 0;
}

}  // extern "C"
