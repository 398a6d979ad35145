// Projection of a point over one four-sided cell of a grid of surface
// points. Cells whose edges have collapsed are handled as a point, a
// segment or a triangle; any other cell is flattened onto a mean plane and
// its parameters are read off straight-line constructions in that plane.
// Parameters are not clamped to the cell; one whose construction line is
// parallel to its edge is DBL_MAX.

#include <cfloat>
#include <cmath>

#include "core/geom_inline.h"

namespace {

using knotwork::detail::difference;
using knotwork::detail::distance;
using knotwork::detail::dot;
using knotwork::detail::midpoint;

Line unbounded(const Point &from, const Point &to) {
    Line L;
    G_makln1(&L, from, to, 0);
    return L;
}

Line unbounded_along(const Point &base, const Point &dir) {
    Line L;
    G_makln2(&L, base, dir, 0);
    return L;
}

// The parameter of X on the edge E0 -> E1 (t its line parameter there):
// start + sign(t) (|E0 - X| / |E0 - E1|) range.
double edge_parameter(double start, double range, double t, const Point &E0, const Point &E1,
                      const Point &X) {
    const double sigma = t < 0.0 ? -1.0 : 1.0;
    return start + sigma * (distance(E0, X) / distance(E0, E1)) * range;
}

// An edge line of the cell, from E0 to E1.
struct Edge {
    Point E0, E1;
};

// The construction line meets the edge line: *value is the parameter of the
// meeting point. Parallel lines give *met = false and, when
// dbl_max_on_parallel, the value DBL_MAX.
short construct(const Line &construction, const Edge &edge, double start, double range,
                bool dbl_max_on_parallel, double *value, bool *met) {
    Point X;
    double tc, te;
    short found = 0;
    if (G_intlnl(construction, unbounded(edge.E0, edge.E1), &X, &tc, &te, &found) != 0) return 1;
    *met = found != 0;
    if (found)
        *value = edge_parameter(start, range, te, edge.E0, edge.E1, X);
    else if (dbl_max_on_parallel)
        *value = DBL_MAX;
    return 0;
}

struct Cell {
    double tol, umin, umax, vmin, vmax;
    Point Q00, Q10, Q01, Q11;
    double du() const { return umax - umin; }
    double dv() const { return vmax - vmin; }
};

// The cell is the segment from Q00 to E: the foot on its carrier and the
// one parameter along it (along_u: u varies, v stays at vmin; otherwise the
// reverse).
short project_on_segment(const Cell &c, const Point &E, bool along_u, const Point &P, Point *foot,
                         double *u, double *v, short *found) {
    double t;
    short on = 0;
    if (G_prjpln(unbounded(c.Q00, E), P, foot, &t, &on) != 0) return 1;
    if (!on) {
        *found = 0;
        return 0;
    }
    if (along_u) {
        *u = edge_parameter(c.umin, c.du(), t, c.Q00, E, *foot);
        *v = c.vmin;
    } else {
        *u = c.umin;
        *v = edge_parameter(c.vmin, c.dv(), t, c.Q00, E, *foot);
    }
    return 0;
}

// How one parameter of a triangle cell is read: a ray from the apex
// through the foot (a miss gives DBL_MAX), or a line through the foot along
// dir (a miss ends the call with found = 0), meeting the edge E0 -> E1.
struct Construction {
    bool ray;
    Point dir;
    Edge edge;
};

Construction ray_to(const Point &E0, const Point &E1) {
    return Construction{true, Point{}, {E0, E1}};
}

Construction along(const Point &dir, const Point &E0, const Point &E1) {
    return Construction{false, dir, {E0, E1}};
}

// One row of the triangle table: the apex with its parameters, the normal
// of the triangle's plane and the constructions of u and v.
struct Triangle {
    Point apex;
    double ua, va;
    Point normal;
    Construction u, v;
};

Triangle triangle(const Point &apex, double ua, double va, const Point &normal,
                  const Construction &u, const Construction &v) {
    return Triangle{apex, ua, va, normal, u, v};
}

Triangle triangle_for(const Cell &c, int collapsed) {
    using knotwork::detail::cross;
    const Point &Q00 = c.Q00, &Q10 = c.Q10, &Q01 = c.Q01, &Q11 = c.Q11;
    switch (collapsed) {
        case 0:  // v-low edge: apex Q00 = Q10
            return triangle(Q00, c.umin, c.vmin, cross(difference(Q01, Q00), difference(Q11, Q10)),
                            ray_to(Q01, Q11), along(difference(Q11, Q01), Q00, Q01));
        case 1:  // u-high edge: apex Q10 = Q11
            return triangle(Q10, c.umax, c.vmin, cross(difference(Q00, Q10), difference(Q01, Q11)),
                            along(difference(Q01, Q00), Q00, Q10), ray_to(Q00, Q01));
        case 2:  // v-high edge: apex Q01 = Q11
            return triangle(Q01, c.umin, c.vmax, cross(difference(Q00, Q01), difference(Q10, Q11)),
                            ray_to(Q00, Q10), along(difference(Q10, Q00), Q00, Q01));
        default:  // u-low edge: apex Q00 = Q01
            return triangle(Q00, c.umin, c.vmin, cross(difference(Q10, Q00), difference(Q11, Q01)),
                            along(difference(Q11, Q10), Q00, Q10), ray_to(Q10, Q11));
    }
}

// Reads one parameter of a triangle cell; *ended when a parallel-line
// construction missed its edge.
short triangle_parameter(const Triangle &T, const Construction &k, const Point &foot, double start,
                         double range, double *value, bool *ended) {
    const Line line = k.ray ? unbounded(T.apex, foot) : unbounded_along(foot, k.dir);
    bool met = false;
    if (construct(line, k.edge, start, range, k.ray, value, &met) != 0) return 1;
    *ended = !met && !k.ray;
    return 0;
}

short project_on_triangle(const Cell &c, int collapsed, const Point &P, Point *foot, double *u,
                          double *v, short *found) {
    const Triangle T = triangle_for(c, collapsed);
    Plane plane;
    G_makpln(&plane, T.apex, T.normal);
    if (G_prjppl(plane, P, foot) != 0) return 1;
    if (distance(*foot, T.apex) < c.tol) {
        *u = T.ua;
        *v = T.va;
        return 0;
    }
    bool ended = false;
    if (triangle_parameter(T, T.u, *foot, c.umin, c.du(), u, &ended) != 0) return 1;
    if (!ended && triangle_parameter(T, T.v, *foot, c.vmin, c.dv(), v, &ended) != 0) return 1;
    if (ended) *found = 0;
    return 0;
}

// The line of one parameter in a general cell: from the meeting point of
// the two opposite edges (a, b) to the foot, or through the foot along the
// first edge when they are parallel.
short parameter_line(const Line &a, const Line &b, const Point &foot, Line *out) {
    Point X;
    double t1, t2;
    short met = 0;
    if (G_intlnl(a, b, &X, &t1, &t2, &met) != 0) return 1;
    *out = met ? unbounded(X, foot) : unbounded_along(foot, a.dir);
    return 0;
}

short project_on_quad(Cell c, const Point &P, Point *foot, double *u, double *v) {
    // The mean plane through the centre of the corners, spanned by the
    // directions to the midpoints of the v-low and u-high edges.
    const Point A = midpoint(c.Q00, c.Q10);
    const Point B = midpoint(c.Q10, c.Q11);
    const Point M = midpoint(A, midpoint(c.Q01, c.Q11));
    Plane plane;
    G_makpln(&plane, M, knotwork::detail::cross(difference(A, M), difference(B, M)));
    Point *corners[4] = {&c.Q00, &c.Q10, &c.Q01, &c.Q11};
    for (Point *Q : corners)
        if (G_prjppl(plane, *Q, Q) != 0) return 1;
    if (G_prjppl(plane, P, foot) != 0) return 1;
    Line lu, lv;
    if (parameter_line(unbounded(c.Q00, c.Q01), unbounded(c.Q10, c.Q11), *foot, &lu) != 0) return 1;
    if (parameter_line(unbounded(c.Q00, c.Q10), unbounded(c.Q01, c.Q11), *foot, &lv) != 0) return 1;
    bool met = false;
    if (construct(lu, Edge{c.Q00, c.Q10}, c.umin, c.du(), true, u, &met) != 0) return 1;
    return construct(lv, Edge{c.Q00, c.Q01}, c.vmin, c.dv(), true, v, &met);
}

double squared(const Point &a, const Point &b) {
    const Point d = difference(a, b);
    return dot(d, d);
}

short project_on_cell(const Cell &c, const Point &P, Point *foot, double *u, double *v,
                      short *found) {
    if (c.du() < PTOL || c.dv() < PTOL) return knotwork::detail::fail(KW_ERR_ARGUMENT, "G_PRJPHP");
    const double tol2 = c.tol * c.tol;
    // Edges in the order v-low, u-high, v-high, u-low.
    const bool collapsed[4] = {squared(c.Q00, c.Q10) < tol2, squared(c.Q10, c.Q11) < tol2,
                               squared(c.Q11, c.Q01) < tol2, squared(c.Q01, c.Q00) < tol2};
    if (collapsed[0] && collapsed[1] && collapsed[2] && collapsed[3]) {
        *foot = c.Q00;
        *u = 0.5 * (c.umin + c.umax);
        *v = 0.5 * (c.vmin + c.vmax);
        return 0;
    }
    if (collapsed[0] && collapsed[2] && !collapsed[1] && !collapsed[3])
        return project_on_segment(c, c.Q01, false, P, foot, u, v, found);
    if (collapsed[1] && collapsed[3] && !collapsed[0] && !collapsed[2])
        return project_on_segment(c, c.Q10, true, P, foot, u, v, found);
    for (int e = 0; e < 4; ++e)
        if (collapsed[e]) return project_on_triangle(c, e, P, foot, u, v, found);
    return project_on_quad(c, P, foot, u, v);
}

}  // namespace

extern "C" {

short G_prjphp(double tol, double umin, double umax, double vmin, double vmax, Point Q00, Point Q10,
               Point Q01, Point Q11, Point P, Point *foot, double *u, double *v,
               double *distance_out, short *found) {
    *found = 1;
    const Cell cell{tol, umin, umax, vmin, vmax, Q00, Q10, Q01, Q11};
    const short status = project_on_cell(cell, P, foot, u, v, found);
    *distance_out = distance(P, *foot);  // written on every exit
    return status;
}

}  // extern "C"
