// IGES output files: records against the layout's formats, written out
// here with the formats themselves, and every file through the test reader
// of the fixed layout (80 columns, sequence numbers, pointers, counts).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/iges_keep.h"
#include "support/iges_reader.h"
#include "support/stack_test.h"
#include "support/temp_dir.h"

namespace {

using namespace kwtest;

constexpr double Z = KW_ABSENT_Z;
constexpr double W = KW_ABSENT_W;

std::string format(const char *f, ...) {
    char buffer[256];
    va_list args;
    va_start(args, f);
    std::vsnprintf(buffer, sizeof buffer, f, args);
    va_end(args);
    return buffer;
}

// The 2-D cubic of four control points, not straight, on [0, 1].
TestCurve cubic2d() {
    return TestCurve({{0, 0, Z, W}, {1, 2, Z, W}, {3, 2, Z, W}, {4, 0, Z, W}}, 3,
                     {0, 0, 0, 0, 1, 1, 1, 1});
}

TestSurface bilinear(bool closed_u = false) {
    std::vector<std::vector<ControlPoint>> rows = {{{0, 0, 0, W}, {0, 1, 0, W}},
                                                   {{1, 0, 0, W}, {1, 1, 1, W}}};
    if (closed_u) rows[1] = rows[0];
    return TestSurface(rows, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

class IgesWriter : public StackTest {
protected:
    TempDir dir;
    std::string file = dir.file("out.igs");

    // Reads the written file and expects a valid layout; the file is kept
    // for the independent reader check with the records it was written
    // from.
    IgesFile valid(const std::vector<Curve *> &curves = {},
                   const std::vector<Surface *> &surfaces = {}) {
        IgesFile f = read_iges(read_text(file));
        for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
        keep_iges(file, curves, surfaces);
        return f;
    }
};

TEST_F(IgesWriter, PlanarCubicRecordsFollowTheLayout) {
    TestCurve c = cubic2d();
    Curve *list[1] = {c.get()};
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    const IgesFile f = valid({c.get()});
    ASSERT_EQ(f.start.size(), 2u);
    EXPECT_EQ(f.start[0], format("Nurbs curves written out using the%38sS%7d", "", 1));
    EXPECT_EQ(f.start[1], format("%72sS%7d", "", 2));
    ASSERT_EQ(f.global.size(), 5u);
    EXPECT_EQ(f.global[1],
              format("%3d,%3d,%2d,%3d,%3d,1H , %1.1f,1,2HIN,%37sG%7d", 32, 38, 7, 308, 15, 1.0, "", 2));
    EXPECT_EQ(f.global[2], format("1, %5.3f,13H             , %18.13lf,%26sG%7d", 0.001, 0.001, "", 3));
    EXPECT_EQ(f.global[3], format("%22.10lf,1H ,1H ,%3d,0,%35sG%7d", 4.004, 9, "", 4));
    EXPECT_EQ(f.global[4], format("13H             ;%55sG%7d", "", 5));
    ASSERT_EQ(f.directory.size(), 2u);
    EXPECT_EQ(f.directory[0],
              format("%8d%8d%8d%8d%8d%8d%8d%8d00000000D%7d", 126, 1, 0, 1, 4, 0, 0, 0, 1));
    EXPECT_EQ(f.directory[1],
              format("%8d%8d%8d%8d%8d%8d%8dNURBSURF%8dD%7d", 126, 1, 2, 11, 0, 0, 0, 1, 2));
    const std::vector<std::string> P = {
        format("%3d,%5d,%3d,%2d,%2d,%2d,%2d,%39s%7dP%7d", 126, 3, 3, 1, 0, 1, 0, "", 1, 1),
        format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 0.0, 0.0, 0.0, 1, 2),
        format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 0.0, 1.0, 1.0, 1, 3),
        format("%19.12lf , %19.12lf,%22s %7dP%7d", 1.0, 1.0, "", 1, 4),
        format("%13lf , %13lf , %13lf , %13lf,   %7dP%7d", 1.0, 1.0, 1.0, 1.0, 1, 5),
        format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 0.0, 0.0, 0.0, 1, 6),
        format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 1.0, 2.0, 0.0, 1, 7),
        format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 3.0, 2.0, 0.0, 1, 8),
        format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 4.0, 0.0, 0.0, 1, 9),
        format("%19.12lf , %19.12lf,%22s %7dP%7d", 0.0, 1.0, "", 1, 10),
        format("%15lf , %15lf , %15lf;%12s %7dP%7d", 0.0, 0.0, 1.0, "", 1, 11),
    };
    EXPECT_EQ(f.parameter, P);
    EXPECT_EQ(f.terminate, format("S%7dG%7dD%7dP%7d%40sT%7d", 2, 5, 2, 11, "", 1));
}

TEST_F(IgesWriter, CurveFlagsAndWeights) {
    // 3-D: not planar, normal (0, 0, 0).
    TestCurve solid({{0, 0, 1, W}, {1, 2, 0, W}, {3, 2, 0, W}, {4, 0, 0, W}}, 3,
                    {0, 0, 0, 0, 1, 1, 1, 1});
    Curve *list[1] = {solid.get()};
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    IgesFile f = valid({solid.get()});
    const IgesEntity &e = f.entities.at(0);
    EXPECT_EQ(e.params.at(3), "0");  // PROP1
    EXPECT_EQ(e.records.back(),
              format("%15lf , %15lf , %15lf;%12s %7dP%7d", 0.0, 0.0, 0.0, "", 1, 11));
    // Rational with every weight exactly 1: polynomial, "%13lf" weights.
    TestCurve ones({{0, 0, Z, 1}, {1, 2, Z, 1}, {3, 2, Z, 1}, {4, 0, Z, 1}}, 3,
                   {0, 0, 0, 0, 1, 1, 1, 1});
    list[0] = ones.get();
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    f = valid({ones.get()});
    EXPECT_EQ(f.entities.at(0).params.at(5), "1");  // PROP3
    EXPECT_EQ(f.parameter.at(4), format("%13lf , %13lf , %13lf , %13lf,   %7dP%7d", 1.0, 1.0,
                                        1.0, 1.0, 1, 5));
    // One weight 1.0000001: not polynomial, all weights with 7 decimals.
    ones.points()[2] = weighted_point(3, 2, 0, 1.0000001);
    ones.points()[2].wz = Z;
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    f = valid({ones.get()});
    EXPECT_EQ(f.entities.at(0).params.at(5), "0");
    EXPECT_EQ(f.parameter.at(4), format("%13.7lf , %13.7lf , %13.7lf , %13.7lf,   %7dP%7d", 1.0,
                                        1.0, 1.0000001, 1.0, 1, 5));
    // Euclidean points of a rational curve.
    EXPECT_EQ(f.parameter.at(7), format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 3.0, 2.0,
                                        0.0, 1, 8));
}

TEST_F(IgesWriter, ColoursCycleFromTwo) {
    TestCurve c = cubic2d();
    std::vector<Curve *> list(8, c.get());
    ASSERT_EQ(U_cutigs(list.data(), 7, 0.001, file.c_str()), 0);
    const IgesFile f = valid(list);
    const long expected[8] = {2, 3, 4, 5, 6, 7, 0, 1};
    ASSERT_EQ(f.entities.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.entities[i].colour, expected[i]);
        EXPECT_EQ(f.entities[i].subscript, i + 1);
    }
}

TEST_F(IgesWriter, CombinedWriterPointers) {
    Point a[2] = {{0, 0, 0}, {1, 1, 1}}, b[2] = {{2, 0, 0}, {2, 3, 4}};
    Point *lines[2] = {a, b};
    long lc[2] = {5, 6}, cc[1] = {7}, sc[1] = {8};
    ASSERT_EQ(U_lcsigs(lines, 1, lc, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01,
                       file.c_str()),
              0);
    IgesFile f = valid();
    ASSERT_EQ(f.entities.size(), 2u);
    EXPECT_EQ(f.entities[0].pointer, 1);
    EXPECT_EQ(f.entities[1].pointer, 4);
    EXPECT_EQ(f.entities[1].colour, 6);
    EXPECT_EQ(field(f.terminate, 18, 7), 4);
    EXPECT_EQ(field(f.terminate, 26, 7), 6);
    EXPECT_EQ(f.parameter[5], format("%19.12lf , %19.12lf , %19.12lf; %7dP%7d", 2.0, 3.0, 4.0, 3, 6));
    EXPECT_EQ(f.global[0].substr(0, 12), ",,8HVuvi 8.0");

    TestCurve c = cubic2d();
    TestSurface s = bilinear();
    Curve *curves[1] = {c.get()};
    Surface *surfaces[1] = {s.get()};
    ASSERT_EQ(U_lcsigs(lines, 0, lc, curves, 0, cc, surfaces, 0, sc, 0.01, file.c_str()), 0);
    f = valid({c.get()}, {s.get()});
    ASSERT_EQ(f.entities.size(), 3u);
    EXPECT_EQ(f.entities[1].type, 126);
    EXPECT_EQ(f.entities[1].colour, 7);
    EXPECT_EQ(f.entities[2].type, 128);
    EXPECT_EQ(f.entities[2].colour, 8);
    // One curve alone, lines and surfaces absent (their arrays null).
    ASSERT_EQ(U_lcsigs(nullptr, -1, nullptr, curves, 0, cc, nullptr, -1, nullptr, 0.01,
                       file.c_str()),
              0);
    f = valid({c.get()});
    ASSERT_EQ(f.entities.size(), 1u);
    EXPECT_EQ(f.entities[0].type, 126);
}

TEST_F(IgesWriter, BilinearPatchAndClosedFlag) {
    TestSurface s = bilinear();
    Surface *list[1] = {s.get()};
    ASSERT_EQ(U_sutigs(list, 0, file.c_str()), 0);
    IgesFile f = valid({}, {s.get()});
    const IgesEntity &e = f.entities.at(0);
    EXPECT_EQ(e.lines, 13);
    EXPECT_EQ(e.params.at(5), "0");
    // Points with i (u) running fastest: P[1][0] comes second.
    EXPECT_EQ(e.records.at(8), format("%19.12lf , %19.12lf , %19.12lf, %7dP%7d", 1.0, 0.0, 0.0, 1, 9));
    EXPECT_EQ(e.records.at(12), format("%19.12lf , %19.12lf;%22s %7dP%7d", 0.0, 1.0, "", 1, 13));
    EXPECT_EQ(f.global[2], format("1, %5.3f,13H             , %18.13lf,%26sG%7d", 0.001, MTOL, "", 3));
    TestSurface closed = bilinear(true);
    list[0] = closed.get();
    ASSERT_EQ(U_sutigs(list, 0, file.c_str()), 0);
    f = valid({}, {closed.get()});
    EXPECT_EQ(f.entities.at(0).params.at(5), "1");
}

TEST_F(IgesWriter, KinkedCurveAndSurface) {
    // A cubic with a triple interior knot and a biquadratic with a double
    // u knot: corners inside, which a reader may split the entities at.
    TestCurve c({{0, 0, 0, W}, {1, 2, 0, W}, {2, 2, 1, W}, {3, 0, 1, W}, {4, 1, 0, W},
                 {5, 3, 2, W}, {6, 0, 0, W}},
                3, {0, 0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1, 1});
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j) row.push_back({1.0 * i, 1.0 * j, (i == 2 ? 1.0 : 0.2) * j, W});
        rows.push_back(row);
    }
    TestSurface s(rows, 2, 2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
    Curve *curves[1] = {c.get()};
    Surface *surfaces[1] = {s.get()};
    long cc[1] = {3}, sc[1] = {4};
    ASSERT_EQ(U_lcsigs(nullptr, -1, nullptr, curves, 0, cc, surfaces, 0, sc, 0.01, file.c_str()),
              0);
    const IgesFile f = valid({c.get()}, {s.get()});
    ASSERT_EQ(f.entities.size(), 2u);
    EXPECT_EQ(f.entities[0].type, 126);
    EXPECT_EQ(f.entities[0].params.at(1), "6");
    EXPECT_EQ(f.entities[1].type, 128);
    EXPECT_EQ(f.entities[1].params.at(1), "4");
}

TEST_F(IgesWriter, WideValuesKeepEightyColumns) {
    // Coordinates 1e7 and -2e5, a path of 60 characters, 100001 points.
    TestCurve c({{1e7, 0, Z, W}, {-2e5, 2, Z, W}, {999999.99999999999, 2, 1, W}, {4, 0, 0, W}}, 3,
                {0, 0, 0, 0, 1, 1, 1, 1});
    c.points()[0].wz = 0;
    c.points()[1].wz = 0;
    Curve *list[1] = {c.get()};
    const std::string long_path = dir.file(std::string(60 - dir.path().size() - 1, 'a'));
    ASSERT_EQ(long_path.size(), 60u);
    ASSERT_EQ(U_cutigs(list, 0, 0.001, long_path.c_str()), 0);
    IgesFile f = read_iges(read_text(long_path));
    for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
    keep_iges(long_path, {c.get()}, {});
    EXPECT_EQ(f.global[0].substr(16, 30), long_path.substr(30));
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 4)), 1e7);
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 4 + 3)), -2e5);

    const long n = 100000;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) P.push_back({0.5 * i, std::sin(0.01 * i), 0.0, 1.0 + (i % 3)});
    TestCurve big(P, 3, clamped_uniform_knots(n, 3));
    list[0] = big.get();
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    f = valid({big.get()});
    EXPECT_EQ(f.entities.at(0).lines, n + n / 4 + (n + 4) / 3 + 6);
    EXPECT_EQ(f.entities.at(0).params.at(1), "100000");
}

TEST_F(IgesWriter, RefusedDataCreatesNoFile) {
    TestCurve c = cubic2d();
    Curve *list[1] = {c.get()};
    Point a[2] = {{0, 0, 0}, {1, 1, 1}};
    Point *lines[1] = {a};
    long big_colour[1] = {100000000}, low_colour[1] = {-10000000};
    const struct {
        const char *what;
        std::function<short()> call;
        const char *name;
    } cases[] = {
        {"no curves", [&] { return U_cutigs(list, -1, 0.001, file.c_str()); }, "U_CUTIGS"},
        {"no surfaces", [&] { return U_sutigs(nullptr, -1, file.c_str()); }, "U_SUTIGS"},
        {"nothing", [&] { return U_lcsigs(nullptr, -1, nullptr, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01, file.c_str()); }, "U_lcsigs"},
        {"colour 10^8", [&] { return U_lcsigs(lines, 0, big_colour, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01, file.c_str()); }, "U_lcsigs"},
        {"colour -10^7", [&] { return U_lcsigs(lines, 0, low_colour, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01, file.c_str()); }, "U_lcsigs"},
        {"NaN tolerance", [&] { return U_cutigs(list, 0, NAN, file.c_str()); }, "U_CUTIGS"},
        {"NaN point", [&] {
             c.points()[1].wx = NAN;
             const short s = U_cutigs(list, 0, 0.001, file.c_str());
             c.points()[1].wx = 1;
             return s;
         }, "U_CUTIGS"},
        {"infinite knot", [&] {
             c.knot_values()[7] = INFINITY;
             const short s = U_cutigs(list, 0, 0.001, file.c_str());
             c.knot_values()[7] = 1;
             return s;
         }, "U_CUTIGS"},
        {"NaN line end", [&] {
             a[1].z = NAN;
             const short s = U_lcsigs(lines, 0, big_colour, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01, file.c_str());
             a[1].z = 1;
             return s;
         }, "U_lcsigs"},
    };
    for (const auto &k : cases) {
        E_clrerr();
        EXPECT_EQ(k.call(), 1) << k.what;
        EXPECT_EQ(NERR.code, 14) << k.what;
        EXPECT_STREQ(NERR.name, k.name) << k.what;
        EXPECT_FALSE(file_exists(file)) << k.what;
    }
    const std::string bad = dir.file("missing/out.igs");
    EXPECT_EQ(U_cutigs(list, 0, 0.001, bad.c_str()), 1);
    EXPECT_EQ(NERR.code, 18);
    EXPECT_STREQ(NERR.name, "U_CUTIGS");
    TestSurface s = bilinear();
    Surface *surfaces[1] = {s.get()};
    EXPECT_EQ(U_sutigs(surfaces, 0, bad.c_str()), 1);
    EXPECT_STREQ(NERR.name, "U_SUTIGS");
    EXPECT_EQ(U_lcsigs(lines, 0, low_colour + 0, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01, bad.c_str()), 1);
}

TEST_F(IgesWriter, BoxFailureCreatesNoFile) {
    TestCurve c = cubic2d();
    Curve *curves[1] = {c.get()};
    TestSurface s = bilinear();
    Surface *surfaces[1] = {s.get()};
    for_each_heap_failure([&](AllocationStack *) {
        const short a = U_cutigs(curves, 0, 0.001, file.c_str());
        EXPECT_FALSE(a == 1 && file_exists(file));
        return a == 1;
    });
    std::remove(file.c_str());
    for_each_heap_failure([&](AllocationStack *) {
        const short a = U_sutigs(surfaces, 0, file.c_str());
        EXPECT_FALSE(a == 1 && file_exists(file));
        return a == 1;
    });
}

// ---- markers, polygons and nets ----------------------------------------

TEST_F(IgesWriter, CrossMarker) {
    Point p[1] = {{1, 2, 3}};
    ASSERT_EQ(U_p1digs(p, 0, 0.01, 9, 1, 0.5, file.c_str()), 0);
    const IgesFile f = valid();
    ASSERT_EQ(f.entities.size(), 3u);
    const double expected[3][6] = {{0.5, 2, 3, 1.5, 2, 3}, {1, 1.5, 3, 1, 2.5, 3}, {1, 2, 2.5, 1, 2, 3.5}};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(f.entities[s].type, 110);
        EXPECT_EQ(f.entities[s].colour, 9);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(param(f.entities[s], 1 + k), expected[s][k]);
    }
}

TEST_F(IgesWriter, CubeMarkerEdgesInOrder) {
    Point p[2] = {{0, 0, 0}, {10, 0, 0}};
    ASSERT_EQ(U_p1digs(p, 1, 0.01, 3, 2, 1.0, file.c_str()), 0);
    const IgesFile f = valid();
    ASSERT_EQ(f.entities.size(), 24u);
    const int edges[12][6] = {
        {-1, -1, -1, 1, -1, -1}, {1, -1, -1, 1, 1, -1},  {1, 1, -1, -1, 1, -1},
        {-1, 1, -1, -1, -1, -1}, {-1, -1, 1, 1, -1, 1},  {1, -1, 1, 1, 1, 1},
        {1, 1, 1, -1, 1, 1},     {-1, 1, 1, -1, -1, 1},  {-1, -1, -1, -1, -1, 1},
        {1, -1, -1, 1, -1, 1},   {1, 1, -1, 1, 1, 1},    {-1, 1, -1, -1, 1, 1},
    };
    for (int s = 0; s < 24; ++s)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(param(f.entities[s], 1 + k), edges[s % 12][k] + (k % 3 == 0 ? 10.0 * (s / 12) : 0))
                << "segment " << s;
}

TEST_F(IgesWriter, MarkerArguments) {
    Point p[1] = {{1, 2, 3}};
    const struct {
        long n, marker;
        const char *name;
    } cases[] = {
        {0, 3, "U_P1DIGS"}, {-2, 1, "U_P1DIGS"}, {LONG_MAX / 4, 2, "U_P1DIGS"}, {-1, 1, "U_lcsigs"},
    };
    for (const auto &k : cases) {
        E_clrerr();
        EXPECT_EQ(U_p1digs(p, k.n, 0.01, 1, k.marker, 0.5, file.c_str()), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, k.name);
        EXPECT_FALSE(file_exists(file));
    }
}

TEST_F(IgesWriter, ControlPolygons) {
    TestCurve c({weighted_point(0, 0, 0, 2), weighted_point(1, 1, 0, 0.5), weighted_point(2, 0, 1, 1),
                 weighted_point(3, 1, 1, 4), weighted_point(4, 0, 0, 1)},
                2, {0, 0, 0, 0.3, 0.6, 1, 1, 1});
    Curve *list[1] = {c.get()};
    long colours[1] = {4};
    // Curves flag 2: no curves; polygons flag 2: polygons.
    ASSERT_EQ(U_cpligs(list, 0, 0.01, 2, colours, 2, 6, file.c_str()), 0);
    IgesFile f = valid();
    ASSERT_EQ(f.entities.size(), 4u);
    EXPECT_EQ(param(f.entities[1], 1), 1.0);  // Euclidean start of segment 1
    EXPECT_EQ(param(f.entities[1], 2), 1.0);
    EXPECT_EQ(param(f.entities[1], 4), 2.0);
    EXPECT_EQ(param(f.entities[1], 6), 1.0);
    EXPECT_EQ(f.entities[3].colour, 6);
    ASSERT_EQ(U_cpligs(list, 0, 0.01, 1, colours, 0, 6, file.c_str()), 0);
    f = valid({c.get()});
    ASSERT_EQ(f.entities.size(), 1u);
    EXPECT_EQ(f.entities[0].type, 126);
    EXPECT_EQ(f.entities[0].colour, 4);
    std::remove(file.c_str());
    EXPECT_EQ(U_cpligs(list, 0, 0.01, 0, colours, 0, 6, file.c_str()), 1);
    EXPECT_STREQ(NERR.name, "U_lcsigs");
    EXPECT_FALSE(file_exists(file));
}

TEST_F(IgesWriter, ControlNets) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 4; ++j) row.push_back({1.0 * i, 1.0 * j, 0.1 * i * j, W});
        rows.push_back(row);
    }
    TestSurface open(rows, 2, 2, clamped_uniform_knots(3, 2), clamped_uniform_knots(4, 2));
    for (auto &row : rows) row[4] = row[0];
    TestSurface closed(rows, 2, 2, clamped_uniform_knots(3, 2), clamped_uniform_knots(4, 2));
    long colours[1] = {12};
    for (auto [surface, segments] : {std::pair<TestSurface *, size_t>{&open, 31}, {&closed, 28}}) {
        Surface *list[1] = {surface->get()};
        ASSERT_EQ(U_spligs(list, 0, 0.01, 1, colours, 1, 5, file.c_str()), 0);
        const IgesFile f = valid({}, {surface->get()});
        ASSERT_EQ(f.entities.size(), segments + 1);
        EXPECT_EQ(f.entities[0].colour, 5);
        EXPECT_EQ(f.entities.back().type, 128);
        EXPECT_EQ(f.entities.back().colour, 12);
        // The first segment runs along u in column 0.
        EXPECT_EQ(param(f.entities[0], 1), 0.0);
        EXPECT_EQ(param(f.entities[0], 4), 1.0);
        EXPECT_EQ(param(f.entities[0], 5), 0.0);
    }
}

TEST_F(IgesWriter, SegmentAllocationFailureWritesNoFile) {
    Point p[1] = {{1, 2, 3}};
    TestCurve c = cubic2d();
    Curve *curves[1] = {c.get()};
    TestSurface s = bilinear();
    Surface *surfaces[1] = {s.get()};
    long colours[1] = {1};
    const std::function<short()> calls[] = {
        [&] { return U_p1digs(p, 0, 0.01, 1, 2, 0.5, file.c_str()); },
        [&] { return U_cpligs(curves, 0, 0.01, 0, colours, 1, 1, file.c_str()); },
        [&] { return U_spligs(surfaces, 0, 0.01, 0, colours, 1, 1, file.c_str()); },
    };
    for (const auto &call : calls) {
        for_each_heap_failure(
            [&](AllocationStack *) {
                std::remove(file.c_str());
                return call() == 1;
            },
            [&](long k) {
                EXPECT_STREQ(NERR.name, k == 1 || k == 2 || k == 3 || k == 4 ? "S_GETP2D" : "S_GETI1D");
                EXPECT_FALSE(file_exists(file));
            });
    }
}

}  // namespace
