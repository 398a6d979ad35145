// Small geometric records: lines, planes, boxes, intervals, parameter
// rectangles, polylines and nets of Points. Builders fill a record, break
// routines read its fields back, and the box routines bound point sets.
// Nothing here allocates or fails; the records never own their points.
//
// A null record or output pointer makes a routine do nothing, and a point
// set without points (negative highest index, null array) leaves the box
// unwritten: there is nothing to bound.

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

// Box of a single point: every limit at its coordinate.
Box point_box(const Point &P) { return Box{P.x, P.x, P.y, P.y, P.z, P.z}; }

// Lower a minimum when strictly smaller, raise a maximum when strictly
// greater.
void grow(Box &box, const Point &P) {
    // The two tests per axis are independent. A coordinate that is not a number fails both and
    // leaves the limits as they were.
    if (P.x < box.xmin) box.xmin = P.x;
    if (P.x > box.xmax) box.xmax = P.x;
    if (P.y < box.ymin) box.ymin = P.y;
    if (P.y > box.ymax) box.ymax = P.y;
    if (P.z < box.zmin) box.zmin = P.z;
    if (P.z > box.zmax) box.zmax = P.z;
}

// n is the highest index, so n = 0 is a valid set of one point.
bool has_points(const PointPolyline *polyline) {
    return polyline != nullptr && polyline->pts != nullptr && polyline->n >= 0;
}

// Also looks at each row pointer, since net_box dereferences all rows 0..n. The table must
// therefore really hold n + 1 entries.
bool has_points(const PointNet *net) {
    if (net == nullptr || net->pts == nullptr || net->n < 0 || net->m < 0) return false;
    for (long i = 0; i <= net->n; ++i)
        if (net->pts[i] == nullptr) return false;
    return true;
}

// Box of points 0..n, visited in index order from 1.
Box polyline_box(const PointPolyline &polyline) {
    // Starting from a real point avoids artificial starting limits, and a set far from the origin
    // is not stretched to include it.
    Box box = point_box(polyline.pts[0]);
    for (long i = 1; i <= polyline.n; ++i) grow(box, polyline.pts[i]);
    return box;
}

// Box of a net, rows outer and columns inner, from [0][0] again.
Box net_box(const PointNet &net) {
    Box box = point_box(net.pts[0][0]);
    // Point [0][0] is visited a second time, which changes nothing because grow only reacts to
    // strict differences.
    for (long i = 0; i <= net.n; ++i)
        for (long j = 0; j <= net.m; ++j) grow(box, net.pts[i][j]);
    return box;
}

// Distance between the minimum and maximum corners: sides 3, 4 and 0 give 5, a single point gives
// 0.
double diagonal(const Box &box) {
    double d;
    G_dispop(Point{box.xmin, box.ymin, box.zmin}, Point{box.xmax, box.ymax, box.zmax}, &d);
    return d;
}

}  // namespace

extern "C" {

// The direction is stored with its length. G_intlnp reports t in multiples of that vector, so
// scaling dir changes t for the same point.
void G_makln2(Line *line, Point base, Point dir, short bounded) {
    if (line == nullptr) return;
    line->base = base;
    line->dir = dir;
    // With the value 1, G_intlnp accepts only intersections with t from 0 to 1.
    line->bounded = bounded;
}

void G_makln1(Line *line, Point P, Point Q, short bounded) {
    if (line == nullptr) return;
    Point dir;
    G_vecdir(P, Q, &dir);
    G_makln2(line, P, dir, bounded);
}

// Either all outputs are written or none: one null pointer leaves the others untouched.
void G_linbre(Line *line, Point *base, Point *dir, short *bounded) {
    if (line == nullptr || base == nullptr || dir == nullptr || bounded == nullptr) return;
    *base = line->base;
    *dir = line->dir;
    *bounded = line->bounded;
}

void G_lindir(Line *line, Point *dir) {
    if (line == nullptr || dir == nullptr) return;
    *dir = line->dir;
}

// G_displn clears the flag on its own by-value copy, so the perpendicular foot is sought along the
// whole line while the caller's record keeps its flag.
void G_linsfl(Line *line, short bounded) {
    if (line == nullptr) return;
    line->bounded = bounded;
}

// The normal is kept at the length given; G_intlnp derives the vector Nu from it before computing
// distances.
void G_makpln(Plane *plane, Point P, Point N) {
    if (plane == nullptr) return;
    plane->point = P;
    plane->normal = N;
}

void G_plnbre(Plane *plane, Point *P, Point *N) {
    if (plane == nullptr || P == nullptr || N == nullptr) return;
    *P = plane->point;
    *N = plane->normal;
}

void G_plnnor(Plane *plane, Point *N) {
    if (plane == nullptr || N == nullptr) return;
    *N = plane->normal;
}

// The limits are stored in the order given, without swapping a minimum that exceeds its maximum.
void G_boxdef(Box *box, double xmin, double xmax, double ymin, double ymax, double zmin,
              double zmax) {
    if (box == nullptr) return;
    *box = Box{xmin, xmax, ymin, ymax, zmin, zmax};
}

void G_boxbre(Box *box, double *xmin, double *xmax, double *ymin, double *ymax, double *zmin,
              double *zmax) {
    if (box == nullptr || xmin == nullptr || xmax == nullptr || ymin == nullptr ||
        ymax == nullptr || zmin == nullptr || zmax == nullptr)
        return;
    *xmin = box->xmin;
    *xmax = box->xmax;
    *ymin = box->ymin;
    *ymax = box->ymax;
    *zmin = box->zmin;
    *zmax = box->zmax;
}

// Each corner is halved before the addition, so two large limits of the same sign do not overflow
// in their sum. Limits 2 and 6 give 4.
void G_boxcen(Box *box, Point *centre) {
    if (box == nullptr || centre == nullptr) return;
    *centre = knotwork::detail::combine(0.5, Point{box->xmin, box->ymin, box->zmin}, 0.5,
                                        Point{box->xmax, box->ymax, box->zmax});
}

void G_boxdia(Box *box, double *d) {
    if (box == nullptr || d == nullptr) return;
    *d = diagonal(*box);
}

// The absolute value keeps the sizes non-negative even when a box was defined with its limits
// reversed.
void G_boxdim(Box *box, double *dx, double *dy, double *dz) {
    if (box == nullptr || dx == nullptr || dy == nullptr || dz == nullptr) return;
    *dx = std::fabs(box->xmax - box->xmin);
    *dy = std::fabs(box->ymax - box->ymin);
    *dz = std::fabs(box->zmax - box->zmin);
}

// No ordering is imposed, so low may exceed high and is read back that way.
void G_makitv(Interval *interval, double low, double high) {
    if (interval == nullptr) return;
    interval->low = low;
    interval->high = high;
}

void G_itvbre(Interval *interval, double *low, double *high) {
    if (interval == nullptr || low == nullptr || high == nullptr) return;
    *low = interval->low;
    *high = interval->high;
}

void G_makrct(ParameterRectangle *rect, double umin, double umax, double vmin, double vmax) {
    if (rect == nullptr) return;
    *rect = ParameterRectangle{umin, umax, vmin, vmax};
}

void G_rctbre(ParameterRectangle *rect, double *umin, double *umax, double *vmin, double *vmax) {
    if (rect == nullptr || umin == nullptr || umax == nullptr || vmin == nullptr || vmax == nullptr)
        return;
    *umin = rect->umin;
    *umax = rect->umax;
    *vmin = rect->vmin;
    *vmax = rect->vmax;
}

void G_rctitv(ParameterRectangle *rect, Interval *u, Interval *v) {
    if (rect == nullptr || u == nullptr || v == nullptr) return;
    G_makitv(u, rect->umin, rect->umax);
    G_makitv(v, rect->vmin, rect->vmax);
}

// Only the pointer is stored. The array must outlive the record, and n is the highest index: five
// points are passed as n = 4.
void G_makppl(PointPolyline *polyline, long n, Point *points) {
    if (polyline == nullptr) return;
    polyline->n = n;
    polyline->pts = points;
}

// Changes the index limit alone. pts keeps what it held, so the new n must stay within that array.
void G_defppl(PointPolyline *polyline, long n) {
    if (polyline == nullptr) return;
    polyline->n = n;
}

// Hands out the stored pointer, not a copy, so writing through it alters the points the polyline
// refers to.
void G_pplbre(PointPolyline *polyline, long *n, Point **points) {
    if (polyline == nullptr || n == nullptr || points == nullptr) return;
    *n = polyline->n;
    *points = polyline->pts;
}

// rows is a table of n + 1 row pointers, each leading to m + 1 points; the table and the rows are
// both borrowed.
void G_makntl(PointNet *net, long n, long m, Point **rows) {
    if (net == nullptr) return;
    net->n = n;
    net->m = m;
    net->pts = rows;
}

void G_ntlbre(PointNet *net, long *n, long *m, Point ***rows) {
    if (net == nullptr || n == nullptr || m == nullptr || rows == nullptr) return;
    *n = net->n;
    *m = net->m;
    *rows = net->pts;
}

void G_polbox(PointPolyline *polyline, Box *box) {
    if (!has_points(polyline) || box == nullptr) return;
    *box = polyline_box(*polyline);
}

// Wraps the bare array in a temporary record so that G_polbox applies its checks; nothing is
// copied or kept.
void G_po1box(Point *points, long n, Box *box) {
    PointPolyline polyline;
    G_makppl(&polyline, n, points);
    G_polbox(&polyline, box);
}

// The result is the diagonal of the bounding box, which can exceed the distance between any two
// points. The points (1,0), (0,1), (-1,0) and (0,-1) give about 2.83, although no two are more
// than 2 apart.
void G_po1ext(Point *points, long n, double *d) {
    PointPolyline polyline;
    G_makppl(&polyline, n, points);
    if (!has_points(&polyline) || d == nullptr) return;
    *d = diagonal(polyline_box(polyline));
}

void G_netbox(PointNet *net, Box *box) {
    if (!has_points(net) || box == nullptr) return;
    *box = net_box(*net);
}

void G_po2box(Point **rows, long n, long m, Box *box) {
    PointNet net;
    G_makntl(&net, n, m, rows);
    G_netbox(&net, box);
}

// Passes through the same net check as G_netbox; when it fails, d keeps its previous value.
void G_po2ext(Point **rows, long n, long m, double *d) {
    PointNet net;
    G_makntl(&net, n, m, rows);
    if (!has_points(&net) || d == nullptr) return;
    *d = diagonal(net_box(net));
}

// A and B may come in either order. With x values 5 and 2 and tol 0.1 the limits are 1.9 and 5.1.
// A positive tol also gives thickness to a segment parallel to an axis.
void G_linbox(Point A, Point B, double tol, Box *box) {
    if (box == nullptr) return;
    *box = Box{std::fmin(A.x, B.x) - tol, std::fmax(A.x, B.x) + tol, std::fmin(A.y, B.y) - tol,
               std::fmax(A.y, B.y) + tol, std::fmin(A.z, B.z) - tol, std::fmax(A.z, B.z) + tol};
}

// Gives -1 for rectangles apart by more than tol in x or y, 0 for ones that touch within tol, and
// otherwise the shared area.
void G_bx2ovl(double x1min, double x1max, double y1min, double y1max, double x2min, double x2max,
              double y2min, double y2max, double tol, double *r) {
    if (r == nullptr) return;
    // Signed extent of the overlap; a negative value is the width of the gap. The ranges 0..4 and
    // 3..6 give 1, while 0..2 and 3..6 give -1.
    const double dx = std::fmin(x1max, x2max) - std::fmax(x1min, x2min);
    const double dy = std::fmin(y1max, y2max) - std::fmax(y1min, y2min);
    // The gap test must come before the product: two negative extents would multiply to a positive
    // area for rectangles that are apart in both directions.
    if (dx < -tol || dy < -tol)
        *r = -1.0;
    else if (dx < tol || dy < tol)
        *r = 0.0;
    else
        *r = dx * dy;
}

}  // extern "C"
