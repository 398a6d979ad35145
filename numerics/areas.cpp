// Areas: polygons on the unit sphere (by the triangles that their edges
// form with the pole), polar-angle by longitude rectangles built from such
// polygons, and signed planar polygons.

#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kHalfPi = 1.5707963267948966;

// Spherical excess of the triangle formed by the pole and the great-circle
// edge from (phi1, lambda1) to (phi2, lambda2), latitudes and longitudes in
// radians, by l'Huilier's formula.
double pole_triangle_excess(double phi1, double lambda1, double phi2, double lambda2) {
    double hav = L_havers(phi2 - phi1) + std::cos(phi1) * std::cos(phi2) * L_havers(lambda2 - lambda1);
    // Rounding can carry the haversine of the central angle just outside
    // [0, 1], where the arc sine is not defined.
    if (hav < 0.0) hav = 0.0;
    if (hav > 1.0) hav = 1.0;
    const double c = 2.0 * std::asin(std::sqrt(hav));
    const double a = kHalfPi - phi2;
    const double b = kHalfPi - phi1;
    const double s = 0.5 * (c + a + b);
    const double product =
        std::tan(0.5 * s) * std::tan(0.5 * (s - c)) * std::tan(0.5 * (s - a)) * std::tan(0.5 * (s - b));
    return 4.0 * std::atan(std::sqrt(std::fabs(product)));
}

}  // namespace

extern "C" {

double L_havers(double x) { return 0.5 * (1.0 - std::cos(x)); }

short G_araspl(double *polar, double *longitude, long n, double *area) {
    LocalStack stack;
    double *phi = S_getr1d(n, stack);
    if (phi == nullptr) return 1;
    double *lambda = S_getr1d(n, stack);
    if (lambda == nullptr) return 1;
    for (long i = 0; i <= n; ++i) {
        phi[i] = (90.0 - polar[i]) * kRadiansPerDegree;
        lambda[i] = longitude[i] * kRadiansPerDegree;
    }
    double sum = 0.0;
    for (long i = 0; i <= n; ++i) {
        const long j = i == n ? 0 : i + 1;
        if (lambda[j] == lambda[i]) continue;  // an edge along a meridian adds nothing
        const double E = DEG * std::fabs(pole_triangle_excess(phi[i], lambda[i], phi[j], lambda[j]));
        sum += lambda[j] >= lambda[i] ? E : -E;
    }
    *area = std::fabs(sum);
    return 0;
}

short G_araspt(double polar_lo, double polar_hi, double longitude_lo, double longitude_hi,
               double *area) {
    static const char *const kName = "G_ARASPT";
    // Written so that a value that is not a number fails every test.
    if (!(polar_lo < polar_hi) || !(longitude_lo < longitude_hi))
        return fail(KW_ERR_ARGUMENT, kName);
    if (!(polar_lo >= 0.0 && polar_hi <= 180.0)) return fail(KW_ERR_ARGUMENT, kName);
    const double span = longitude_hi - longitude_lo;
    if (!(span <= 360.0)) return fail(KW_ERR_ARGUMENT, kName);
    double sum = 0.0;
    for (double p0 = polar_lo; p0 < polar_hi;) {
        const double p1 = std::fmin(polar_hi, p0 + 90.0);
        for (double w = 0.0; w < span;) {
            const double t = std::fmin(span, w + 90.0);
            double polar[4] = {p0, p1, p1, p0};
            double longitude[4] = {w, w, t, t};
            double patch;
            if (G_araspl(polar, longitude, 3, &patch) != 0) return 1;
            sum += patch;
            w = t;
        }
        p0 = p1;
    }
    *area = sum;
    return 0;
}

double G_pyarea(PointPolyline *polygon) {
    if (polygon == nullptr || polygon->pts == nullptr || polygon->n < 0) return 0.0;
    const Point *P = polygon->pts;
    const long n = polygon->n;
    const double y_ref = P[n].y;
    double sum = 0.0;
    for (long i = 0; i <= n; ++i) {
        const long prev = i == 0 ? n : i - 1;
        sum += (P[prev].x - P[i].x) * ((P[prev].y - y_ref) + (P[i].y - y_ref));
    }
    return 0.5 * sum;
}

}  // extern "C"
