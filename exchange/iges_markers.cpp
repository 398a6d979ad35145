// IGES files that show points as small crosses or cubes, and the control
// polygons and nets of curves and surfaces, as line entities: the segments
// are built on the routine's own stack and written by the combined writer.
#include <climits>

#include "core/arith_inline.h"

namespace {

using namespace knotwork::detail;

// Segment rows (start, end) and their colours, room for `count` segments.
struct Segments {
    Point **rows = nullptr;
    long *colours = nullptr;
    long used = 0;

    bool allocate(long count, AllocationStack *stack) {
        // The sizes are last indices, so this asks for count + 1 rows of two points, and a count
        // of 0 still asks for one row.
        rows = S_getp2d(count, 1, stack);
        // A failed row array leaves colours null too, so the single test of colours below reports
        // a failure of either array.
        colours = rows ? S_geti1d(count, stack) : nullptr;
        return colours != nullptr;
    }
    // There is no bounds check here, so the caller must pass allocate a count that covers its
    // later calls of add.
    void add(const Point &a, const Point &b, long colour) {
        rows[used][0] = a;
        rows[used][1] = b;
        colours[used] = colour;
        ++used;
    }
    void add(const ControlPoint &a, const ControlPoint &b, long colour) {
        add(euclid(a), euclid(b), colour);
    }
};

// Corner offsets of the cube's twelve edges, by the signs of (x, y, z).
constexpr signed char kCubeEdges[12][2][3] = {
    {{-1, -1, -1}, {1, -1, -1}}, {{1, -1, -1}, {1, 1, -1}},  {{1, 1, -1}, {-1, 1, -1}},
    {{-1, 1, -1}, {-1, -1, -1}}, {{-1, -1, 1}, {1, -1, 1}},  {{1, -1, 1}, {1, 1, 1}},
    {{1, 1, 1}, {-1, 1, 1}},     {{-1, 1, 1}, {-1, -1, 1}},  {{-1, -1, -1}, {-1, -1, 1}},
    {{1, -1, -1}, {1, -1, 1}},   {{1, 1, -1}, {1, 1, 1}},    {{-1, 1, -1}, {-1, 1, 1}},
};

// With b as half the edge length, a sign of -1 or 1 puts the result on the low or high face in
// that coordinate.
Point offset(const Point &P, const signed char *sign, double b) {
    return Point{P.x + sign[0] * b, P.y + sign[1] * b, P.z + sign[2] * b};
}

}  // namespace

extern "C" {

short U_p1digs(Point *points, long n, double tol, long colour, long marker, double size,
               const char *path) {
    constexpr const char *kName = "U_P1DIGS";
    if (marker != 1 && marker != 2) return fail(KW_ERR_ARGUMENT, kName);
    const long per_point = marker == 1 ? 3 : 12;
    // n is the last point index, so -1 stands for an empty set and is accepted. The division
    // bounds the product formed for count below.
    if (n < -1 || n + 1 > LONG_MAX / per_point) return fail(KW_ERR_ARGUMENT, kName);
    // Two points (n = 1) take 6 segments as crosses or 24 as cubes.
    const long count = per_point * (n + 1);
    LocalStack local;
    Segments s;
    if (!s.allocate(count, local)) return 1;
    for (long i = 0; i <= n; ++i) {
        const Point &P = points[i];
        if (marker == 1) {
            // The arms reach size to both sides of P, so a cross spans 2 * size along each axis.
            s.add(Point{P.x - size, P.y, P.z}, Point{P.x + size, P.y, P.z}, colour);
            s.add(Point{P.x, P.y - size, P.z}, Point{P.x, P.y + size, P.z}, colour);
            s.add(Point{P.x, P.y, P.z - size}, Point{P.x, P.y, P.z + size}, colour);
        } else {
            for (const auto &edge : kCubeEdges)
                s.add(offset(P, edge[0], size), offset(P, edge[1], size), colour);
        }
    }
    // The writer takes last indices: used - 1 is -1 when nothing was added, the same value that
    // marks the absent curves and surfaces here.
    return U_lcsigs(s.rows, s.used - 1, s.colours, nullptr, -1, nullptr, nullptr, -1, nullptr,
                    tol, path);
}

short U_cpligs(Curve **curves, long nc, double tol, short writeCurves, long *curveColours,
               short writePolygons, long polygonColour, const char *path) {
    LocalStack local;
    Segments s;
    // When polygons are off, s keeps its null arrays and used = 0, which reaches the writer as a
    // last index of -1.
    if (writePolygons != 0) {
        long count = 0;
        // A polygon with last index n has n segments, so n + 1 leaves one spare row per curve.
        for (long c = 0; c <= nc; ++c) count += curves[c]->pol->n + 1;
        if (!s.allocate(count, local)) return 1;
        for (long c = 0; c <= nc; ++c) {
            const ControlPoint *Pw = curves[c]->pol->Pw;
            for (long i = 1; i <= curves[c]->pol->n; ++i) s.add(Pw[i - 1], Pw[i], polygonColour);
        }
    }
    // Curves are written for the value 1 alone, while any non-zero writePolygons draws the
    // polygons.
    const bool with_curves = writeCurves == 1;
    return U_lcsigs(s.rows, s.used - 1, s.colours, with_curves ? curves : nullptr,
                    with_curves ? nc : -1, curveColours, nullptr, -1, nullptr, tol, path);
}

short U_spligs(Surface **surfaces, long ns, double tol, short writeSurfaces,
               long *surfaceColours, short writeNets, long netColour, const char *path) {
    LocalStack local;
    Segments s;
    if (writeNets != 0) {
        long count = 0;
        for (long k = 0; k <= ns; ++k) {
            const long n = surfaces[k]->net->n, m = surfaces[k]->net->m;
            // A net has m segments in each of n + 1 rows and n in each of m + 1 columns. For n =
            // 2, m = 1 that is 3 + 4 = 7, plus one spare. Closed nets use fewer, so this stays an
            // upper bound.
            count += m * (n + 1) + n * (m + 1) + 1;
        }
        if (!s.allocate(count, local)) return 1;
        for (long k = 0; k <= ns; ++k) {
            Surface *S = surfaces[k];
            ControlPoint **P = S->net->Pw;
            const long n = S->net->n, m = S->net->m;
            // The coinciding last column (row) of a closed net is drawn once.
            const long jlast = U_issurc(S, 2) ? m - 1 : m;
            const long ilast = U_issurc(S, 1) ? n - 1 : n;
            // Leaving out the last column drops just the segments that run along it. Those leading
            // up to it come from the second pass, whose inner loop still goes to m; the same holds
            // for the last row with the roles exchanged.
            for (long j = 0; j <= jlast; ++j)
                for (long i = 1; i <= n; ++i) s.add(P[i - 1][j], P[i][j], netColour);
            for (long i = 0; i <= ilast; ++i)
                for (long j = 1; j <= m; ++j) s.add(P[i][j - 1], P[i][j], netColour);
        }
    }
    const bool with_surfaces = writeSurfaces == 1;
    return U_lcsigs(s.rows, s.used - 1, s.colours, nullptr, -1, nullptr,
                    with_surfaces ? surfaces : nullptr, with_surfaces ? ns : -1, surfaceColours,
                    tol, path);
}

}  // extern "C"
