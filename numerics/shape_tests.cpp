// Tolerance tests: whether a point list lies on a line, plane, circle or
// sphere, whether a curve is planar and whether a surface is flat. The
// status reports a failed computation; the answer (1 yes, 0 no) goes into
// its own output, set to 0 first. The fitted element comes back as a
// by-product.

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "numerics/turning_normals.h"

namespace {

using knotwork::detail::euclid;
using knotwork::detail::fail;

// The answer of a point-list test from the deviations of the fitted
// element: selector 3 judges the mean, 2 the largest (strictly below tol);
// any other selector answers 0.
short judge(short selector, double mean, double largest, double tol) {
    if (selector == 3) return mean < tol ? 1 : 0;
    if (selector == 2) return largest < tol ? 1 : 0;
    return 0;
}

// Line and plane fits share the signature (points, n, point out, vector
// out, mean out, largest out).
using CentroidFit = short (*)(Point *, long, Point *, Point *, double *, double *);

short centroid_fit_test(CentroidFit fit, Point *points, long n, double tol, short selector,
                        Point *point, Point *vector, short *answer) {
    *answer = 0;
    double mean, largest;
    if (fit(points, n, point, vector, &mean, &largest) != 0) return 1;
    *answer = judge(selector, mean, largest, tol);
    return 0;
}

// |a x + b y + c z + d| <= tol for every point of the implicit plane.
template <typename PointAt>
bool within_plane(const double (&plane)[4], long count, PointAt point_at, double tol) {
    for (long k = 0; k < count; ++k) {
        const Point P = point_at(k);
        if (std::fabs(plane[0] * P.x + plane[1] * P.y + plane[2] * P.z + plane[3]) > tol)
            return false;
    }
    return true;
}

// The planarity verdict of U_iscurf on the Euclidean control points
// P[0..n]: the plane through their centroid normal to the mean turning
// normal, which both are written; every point within tol of it answers 1.
short planar_within(const Point *P, long n, const Point &sum,
                    const knotwork::detail::TurningNormals &turns, double tol, Point *centroid,
                    Point *normal, short *answer) {
    G_vecsca(sum, 1.0 / (static_cast<double>(n) + 1.0), centroid);
    *normal = turns.mean();
    if (G_vecnip(normal) != 0) return 1;
    Plane S;
    G_makpln(&S, *centroid, *normal);
    double plane[4];
    if (G_plnimp(S, &plane[0], &plane[1], &plane[2], &plane[3]) != 0) return 1;
    *answer = within_plane(plane, n + 1, [P](long k) { return P[k]; }, tol) ? 1 : 0;
    return 0;
}

}  // namespace

extern "C" {

short U_isp1li(Point *points, long n, double tol, short selector, Point *base, Point *direction,
               short *answer) {
    return centroid_fit_test(G_lsqdln, points, n, tol, selector, base, direction, answer);
}

short U_isp1pl(Point *points, long n, double tol, short selector, Point *centroid, Point *normal,
               short *answer) {
    return centroid_fit_test(G_lsqdpl, points, n, tol, selector, centroid, normal, answer);
}

short U_isp1ci(Point *points, long n, double tol, short selector, Point *centre, double *radius,
               short *answer) {
    *answer = 0;
    double cx, cy, mean, largest;
    short found = 0;
    if (G_lsqcir(points, n, MTOL, 3, &cx, &cy, radius, &mean, &largest, &found) != 0) return 1;
    if (found == 0) return 0;
    *centre = Point{cx, cy, 0.0};
    *answer = judge(selector, mean, largest, tol);
    return 0;
}

short U_isp1sp(Point *points, long n, double tol, short selector, Point *centre, double *radius,
               short *answer) {
    *answer = 0;
    double cx, cy, cz, mean, largest;
    short found = 0;
    if (G_lsqsph(points, n, MTOL, 3, &cx, &cy, &cz, radius, &mean, &largest, &found) != 0)
        return 1;
    if (found == 0) return 0;
    *centre = Point{cx, cy, cz};
    *answer = judge(selector, mean, largest, tol);
    return 0;
}

short U_iscurf(Curve *curve, double tol, Point *centroid, Point *normal, short *answer,
               AllocationStack *stack) {
    *answer = 0;
    if (curve == nullptr || curve->pol == nullptr || curve->pol->Pw == nullptr)
        return fail(KW_ERR_ARGUMENT, "U_ISCURF");
    // The test is "a point beyond tol: not planar", which a tolerance that
    // is not a number never fails.
    if (std::isnan(tol)) return fail(KW_ERR_ARGUMENT, "U_ISCURF");
    const long n = curve->pol->n;
    if (n < 2 || U_iscurp(curve) != 0 || U_iscurl(curve, tol) != 0) return 0;
    Point *P = S_getp1d(n, stack);
    if (P == nullptr) return 1;
    Point sum{0.0, 0.0, 0.0};
    for (long i = 0; i <= n; ++i) {
        P[i] = euclid(curve->pol->Pw[i]);
        G_vecsum(sum, P[i], &sum);
    }
    const knotwork::detail::TurningNormals turns =
        knotwork::detail::sum_turning_normals(P, n, knotwork::detail::NormalSide::kSumSoFar);
    const short status = turns.any() ? planar_within(P, n, sum, turns, tol, centroid, normal, answer) : 0;
    U_kilp1d(P, stack);
    return status;
}

short U_issflt(Surface *surface, double tol, short *answer, short *direction) {
    if (surface == nullptr || surface->net == nullptr || surface->net->Pw == nullptr ||
        surface->net->n < 0 || surface->net->m < 0)
        return fail(KW_ERR_ARGUMENT, "U_ISSFLT");
    // The test is "a point beyond tol: not flat", which a tolerance that is
    // not a number never fails.
    if (std::isnan(tol)) return fail(KW_ERR_ARGUMENT, "U_ISSFLT");
    if (U_issurc(surface, 1) != 0) {
        *answer = 0;
        *direction = 2;
        return 0;
    }
    if (U_issurc(surface, 2) != 0) {
        *answer = 0;
        *direction = 1;
        return 0;
    }
    ControlPoint **Pw = surface->net->Pw;
    const long n = surface->net->n;
    const long m = surface->net->m;
    const Point P00 = euclid(Pw[0][0]);
    const Point Pn0 = euclid(Pw[n][0]);
    const Point P0m = euclid(Pw[0][m]);
    const Point Pnm = euclid(Pw[n][m]);
    const Point Q{0.25 * (P00.x + Pn0.x + P0m.x + Pnm.x), 0.25 * (P00.y + Pn0.y + P0m.y + Pnm.y),
                  0.25 * (P00.z + Pn0.z + P0m.z + Pnm.z)};
    const Point M1 = knotwork::detail::combine(0.5, P00, 0.5, Pn0);  // middle of the side v = start
    const Point M2 = knotwork::detail::combine(0.5, Pn0, 0.5, Pnm);  // middle of the side u = end
    Point a, b, c;
    G_vecdif(M1, Q, &a);
    G_vecdif(M2, Q, &b);
    G_veccro(a, b, &c);
    double la, lb, lc;
    G_vecmag(a, &la);
    G_vecmag(b, &lb);
    G_vecmag(c, &lc);
    const short code = lb > la ? 2 : 1;
    short flat = 0;
    if (!(lc < MTOL)) {
        Plane S;
        G_makpln(&S, Q, c);
        double plane[4];
        if (G_plnimp(S, &plane[0], &plane[1], &plane[2], &plane[3]) != 0) return 1;
        const long columns = m + 1;
        flat = within_plane(plane, (n + 1) * columns,
                            [Pw, columns](long k) { return euclid(Pw[k / columns][k % columns]); },
                            tol)
                   ? 1
                   : 0;
    }
    *answer = flat;
    *direction = code;
    return 0;
}

}  // extern "C"
