// Yes/no questions about curves, surfaces and point arrays: rationality,
// dimension, closure, collapse to a point, straightness. Each answers 1 or 0
// and records no error of its own.
#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail::rec;

Point euclid_of(ControlPoint P) {
    Point e;
    A_euclid(P, &e);
    return e;
}

double distance(Point a, Point b) {
    double d;
    G_dispop(a, b, &d);
    return d;
}

// Homogeneous distance: z only when both are 3-D, w only when both rational.
double distance(ControlPoint a, ControlPoint b) {
    double d;
    G_discpo(a, b, &d);
    return d;
}

// 1 when the count points point(0..count-1) all lie within MTOL of their
// centroid, tested in index order.
template <class Get> long within_centroid(long count, Get point) {
    Point sum = ZERO;
    for (long k = 0; k < count; ++k) A_sumpoi(sum, point(k), &sum);
    Point centre;
    A_scapoi(1.0 / static_cast<double>(count), sum, &centre);
    for (long k = 0; k < count; ++k)
        if (distance(point(k), centre) > MTOL) return 0;
    return 1;
}

// Closure of a 2-D array [0..n][0..m] within tol (a distance equal to tol
// passes). gap(i, j, k, l) is the distance of elements [i][j] and [k][l].
// Direction 1 compares rows 0 and n, 2 columns 0 and m, 3 both.
template <class Gap> long closes(long n, long m, short direction, Gap gap, double tol) {
    const bool rows = direction == KW_DIR_U || direction == KW_DIR_UV;
    const bool columns = direction == KW_DIR_V || direction == KW_DIR_UV;
    if (!rows && !columns) return 0;
    if (rows)
        for (long j = 0; j <= m; ++j)
            if (gap(0L, j, n, j) > tol) return 0;
    if (columns)
        for (long i = 0; i <= n; ++i)
            if (gap(i, 0L, i, m) > tol) return 0;
    return 1;
}

// The closure test of a 2-D array of elements of type E.
template <class E> long array_closes(void **rows, long n, long m, short direction, double tol) {
    E *const *a = reinterpret_cast<E *const *>(rows);
    return closes(
        n, m, direction,
        [a](long i, long j, long k, long l) { return distance(a[i][j], a[k][l]); }, tol);
}

}  // namespace

extern "C" {

long U_iscurr(Curve *curve) { return rational(curve) ? 1 : 0; }

long U_issurr(Surface *surface) { return rational(surface) ? 1 : 0; }

long U_iscur3(Curve *curve) { return three_d(curve) ? 1 : 0; }

long U_iscuz0(Curve *curve) {
    const ControlPolygon *pol = curve->pol;
    for (long i = 0; i <= pol->n; ++i) {
        const double z = pol->Pw[i].wz;
        if (z != 0.0 && !knotwork::detail::is_absent_z(z)) return 0;
    }
    return 1;
}

long U_iscurc(Curve *curve) {
    const ControlPolygon *pol = curve->pol;
    return distance(euclid_of(pol->Pw[0]), euclid_of(pol->Pw[pol->n])) < MTOL ? 1 : 0;
}

long U_issurc(Surface *surface, short direction) {
    if (direction != KW_DIR_U && direction != KW_DIR_V) return 0;
    ControlPoint *const *P = surface->net->Pw;
    return closes(
        surface->net->n, surface->net->m, direction,
        [P](long i, long j, long k, long l) {
            return distance(euclid_of(P[i][j]), euclid_of(P[k][l]));
        },
        MTOL);
}

long U_iscurp(Curve *curve) {
    const ControlPoint *P = curve->pol->Pw;
    return within_centroid(curve->pol->n + 1, [P](long k) { return euclid_of(P[k]); });
}

long U_issurp(Surface *surface) {
    ControlPoint *const *P = surface->net->Pw;
    const long columns = surface->net->m + 1;
    return within_centroid((surface->net->n + 1) * columns, [P, columns](long k) {
        return euclid_of(P[k / columns][k % columns]);
    });
}

long U_iscup4(Curve *curve) {
    const ControlPolygon *pol = curve->pol;
    ControlPoint sum = CZERO;
    for (long i = 0; i <= pol->n; ++i) A_sumcpt(sum, pol->Pw[i], &sum);
    ControlPoint mean;
    A_scacpt(1.0 / static_cast<double>(pol->n + 1), sum, &mean);
    for (long i = 0; i <= pol->n; ++i)
        if (distance(pol->Pw[i], mean) > MTOL) return 0;
    return 1;
}

long U_dssupl(Surface *surface, short side) {
    const long n = surface->net->n;
    const long m = surface->net->m;
    // The side as a start index and a step through the net; k is its
    // highest index.
    long i0 = 0, j0 = 0, di = 0, dj = 0, k = 0;
    switch (side) {
        case KW_SIDE_U_START: dj = 1; k = m; break;
        case KW_SIDE_U_END: i0 = n; dj = 1; k = m; break;
        case KW_SIDE_V_START: di = 1; k = n; break;
        case KW_SIDE_V_END: j0 = m; di = 1; k = n; break;
        default: return 0;
    }
    // A side of a single control point is one point.
    if (k == 0) return 1;
    ControlPoint *const *P = surface->net->Pw;
    auto point = [=](long t) { return euclid_of(P[i0 + t * di][j0 + t * dj]); };
    // Quick rejection: the first point against the one just past the middle.
    if (distance(point(0), point(k / 2 + 1)) > MTOL) return 0;
    return within_centroid(k + 1, point);
}

long U_iscurl(Curve *curve, double tol) {
    const ControlPolygon *pol = curve->pol;
    const long n = pol->n;
    const Point A = euclid_of(pol->Pw[0]);
    const Point B = euclid_of(pol->Pw[n]);
    // A polygon that returns to its start must stay near the start.
    if (distance(A, B) <= tol)
        for (long i = 1; i < n; ++i)
            if (distance(A, euclid_of(pol->Pw[i])) > tol) return 0;
    for (long i = 1; i < n; ++i) {
        double d;
        if (G_disqab(euclid_of(pol->Pw[i]), A, B, &d)) return 0;
        if (d < 0.0 || d > tol) return 0;
    }
    return 1;
}

long U_isp1dc(void *points, long n, short kind, double tol) {
    if (n < 0) return 0;  // no elements: nothing to read
    if (kind == KW_DATA_POINTS) {
        const Point *a = static_cast<const Point *>(points);
        return distance(a[0], a[n]) <= tol ? 1 : 0;
    }
    if (kind == KW_DATA_CONTROL_POINTS) {
        const ControlPoint *a = static_cast<const ControlPoint *>(points);
        return distance(a[0], a[n]) <= tol ? 1 : 0;
    }
    return 0;
}

long U_isp2dc(void **rows, long n, long m, short kind, short direction, double tol) {
    if (n < 0 || m < 0) return 0;  // no elements: nothing to read
    if (kind == KW_DATA_POINTS) return array_closes<Point>(rows, n, m, direction, tol);
    if (kind == KW_DATA_CONTROL_POINTS)
        return array_closes<ControlPoint>(rows, n, m, direction, tol);
    return 0;
}

}  // extern "C"
