// Steps shared by the bends of curves and surfaces: the projective bend
// rule along a ray from a centre, and the turned tangent of the motions that
// keep the parts outside a bent region attached to it.
#ifndef KNOTWORK_SHAPE_BEND_SUPPORT_H
#define KNOTWORK_SHAPE_BEND_SUPPORT_H

#include <cmath>

#include "core/geom_inline.h"

namespace knotwork::detail {

// The bend rule: X slides on the ray from the centre O to (1 - s) O + s X,
// with r = |Q - O| / |X - O| (Q the ray's point on the bend target) and
// s = L r / (1 + (L - 1) r). A point within MTOL of O, or an s that is not
// finite (1 + (L - 1) r = 0), is error 14 under name.
inline short bend_point(const Point &O, const Point &X, const Point &Q, double L, Point *out,
                        const char *name) {
    const double d = distance(X, O);
    if (d < MTOL) return fail(KW_ERR_ARGUMENT, name);
    const double r = distance(Q, O) / d;
    const double s = L * r / (1.0 + (L - 1.0) * r);
    if (!std::isfinite(s)) return fail(KW_ERR_ARGUMENT, name);
    *out = combine(1.0 - s, O, s, X);
    return 0;
}

// The tangent T at E turned for the bent place Es: where the line through E
// along T meets the line through Q along b at X, the unit vector Es - X,
// reversed when it and `ref` point to opposite sides as measured by
// side(t) (a cross product with the bend direction); T itself when the two
// lines are parallel. A zero vector is error 17.
template <class Side>
short turned_tangent(const Point &E, const Point &T, const Point &Q, const Point &b,
                     const Point &Es, const Point &ref, Side side, Point *t) {
    Line l1, l2;
    G_makln2(&l1, E, T, 0);
    G_makln2(&l2, Q, b, 0);
    Point X{0, 0, 0};
    double t1 = 0.0, t2 = 0.0;
    short meet = 0;
    if (G_intlnl(l1, l2, &X, &t1, &t2, &meet)) return 1;
    if (!meet) {
        *t = T;
        return 0;
    }
    double len = 0.0;
    if (G_vecnor(difference(Es, X), t, &len)) return 1;
    if (!G_arevps(ref, side(*t))) *t = Point{-t->x, -t->y, -t->z};
    return 0;
}

}  // namespace knotwork::detail

#endif
