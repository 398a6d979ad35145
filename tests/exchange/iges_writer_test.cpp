// IGES output files: records against the layout's formats, written out
// here with the formats themselves, and every file through the test reader
// of the fixed layout (80 columns, sequence numbers, pointers, counts).
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <functional>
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

// In the files the writer puts 0.0 for an absent z and 1.0 for an absent weight, so neither marker
// value may appear in a record.
constexpr double Z = KW_ABSENT_Z;
constexpr double W = KW_ABSENT_W;

// A Global record with its dates (15HYYYYMMDD.HHNNSS) replaced by that
// pattern, for records compared whole; a date of another form stays.
std::string mask_dates(std::string record) {
    // The search goes on behind the 15H just handled, so a record with two dates has both
    // replaced.
    for (size_t at = record.find("15H"); at != std::string::npos; at = record.find("15H", at + 3)) {
        // Near the end of a record this may return fewer than 15 characters; the size test comes
        // first, so date[8] is not read in that case.
        const std::string date = record.substr(at + 3, 15);
        bool form = date.size() == 15 && date[8] == '.';
        for (size_t k = 0; k < date.size() && form; ++k)
            if (k != 8 && !std::isdigit(static_cast<unsigned char>(date[k]))) form = false;
        // The pattern is as long as the date, so the columns behind it do not move.
        if (form) record.replace(at + 3, 15, "YYYYMMDD.HHNNSS");
    }
    return record;
}

// Text beyond 255 characters is cut off, which is ample for records of 80 columns. Strings must be
// passed as C strings because the arguments are variadic.
std::string format(const char *f, ...) {
    char buffer[256];
    va_list args;
    va_start(args, f);
    std::vsnprintf(buffer, sizeof buffer, f, args);
    va_end(args);
    return buffer;
}

// A Parameter Data record: the data in columns 1-64, the pointer and
// the sequence number.
std::string precord(const std::string &data, long pointer, long sequence) {
    // 64 data columns, a blank, 7 for the pointer, the letter P and 7 for the sequence number make
    // 80.
    return format("%-64s %7ldP%7ld", data.c_str(), pointer, sequence);
}

// The parameters of the Global section, Hollerith strings taken whole.
std::vector<std::string> global_params(const IgesFile &f) {
    std::string g;
    // The records are joined before splitting, because a string or number may run over from column
    // 72 into the next record.
    for (const std::string &r : f.global) g += r.substr(0, 72);
    std::vector<std::string> out;
    std::string value;
    for (size_t i = 0; i < g.size(); ++i) {
        const char c = g[i];
        // An empty parameter is pushed as an empty string, so the positions of later ones hold.
        // The semicolon ends the section and the padding behind it is ignored.
        if (c == ',' || c == ';') {
            out.push_back(value);
            value.clear();
            if (c == ';') break;
            continue;
        }
        // Drops only the blanks in front of a value; those inside a Hollerith string are kept.
        if (c == ' ' && value.empty()) continue;
        // A count followed by H announces a string, which may contain commas. For 8HVuvi 8.0 the
        // count is 8 and exactly that many characters are taken. Digits without an H fall through
        // and are read as a number.
        if (std::isdigit(static_cast<unsigned char>(c)) && value.empty()) {
            size_t h = i;
            while (h < g.size() && std::isdigit(static_cast<unsigned char>(g[h]))) ++h;
            if (h < g.size() && g[h] == 'H') {
                const size_t n = std::stoul(g.substr(i, h - i));
                value = g.substr(h + 1, n);
                // Leaves i on the last character of the string, so the loop's increment lands on
                // the delimiter.
                i = h + n;
                continue;
            }
        }
        value += c;
    }
    return out;
}

// The 2-D cubic of four control points, not straight, on [0, 1].
TestCurve cubic2d() {
    return TestCurve({{0, 0, Z, W}, {1, 2, Z, W}, {3, 2, Z, W}, {4, 0, Z, W}}, 3,
                     {0, 0, 0, 0, 1, 1, 1, 1});
}

// Rows run along u. With closed_u the second row repeats the first, so the edges u = 0 and u = 1
// coincide.
TestSurface bilinear(bool closed_u = false) {
    std::vector<std::vector<ControlPoint>> rows = {{{0, 0, 0, W}, {0, 1, 0, W}},
                                                   {{1, 0, 0, W}, {1, 1, 1, W}}};
    if (closed_u) rows[1] = rows[0];
    return TestSurface(rows, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1});
}

class IgesWriter : public StackTest {
protected:
    TempDir dir;
    // Must stay below dir, because members are initialised in the order of declaration.
    std::string file = dir.file("out.igs");

    // Reads the written file and expects a valid layout; the file is kept
    // for the independent reader check with the records it was written
    // from.
    IgesFile valid(const std::vector<Curve *> &curves = {},
                   const std::vector<Surface *> &surfaces = {}) {
        // Layout faults are added as non-fatal failures, so the caller still gets the parsed file
        // and can go on with its own checks.
        IgesFile f = read_iges(read_text(file));
        for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
        keep_iges(file, curves, surfaces);
        return f;
    }
};

TEST_F(IgesWriter, PlanarCubicRecordsFollowTheLayout) {
    TestCurve c = cubic2d();
    Curve *list[1] = {c.get()};
    // The second argument is the index of the last curve, so 0 writes one and -1 none.
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    const IgesFile f = valid({c.get()});
    ASSERT_EQ(f.start.size(), 2u);
    // The sentence has 34 characters, and with 38 blanks it fills the 72 data columns before the
    // letter S.
    EXPECT_EQ(f.start[0], format("Nurbs curves written out using the%38sS%7d", "", 1));
    EXPECT_EQ(f.start[1], format("%72sS%7d", "", 2));
    ASSERT_EQ(f.global.size(), 5u);
    EXPECT_EQ(f.global[1],
              format("%3d,%3d,%2d,%3d,%3d,1H , %1.1f,1,2HIN,%37sG%7d", 32, 38, 7, 308, 15, 1.0, "", 2));
    EXPECT_EQ(mask_dates(f.global[2]),
              format("%-72sG%7d", "1, 0.001,15HYYYYMMDD.HHNNSS, 0.001,", 3));
    // The largest coordinate 1.001 * 4, exactly as computed.
    EXPECT_EQ(std::strtod(global_params(f).at(19).c_str(), nullptr), 1.001 * 4.0);
    // A number with a decimal point is read as real; without one it would be an integer.
    EXPECT_NE(global_params(f).at(19).find('.'), std::string::npos);
    // The largest coordinate has no fixed width, so the record is compared only from the comma
    // behind it.
    EXPECT_EQ(f.global[3].substr(f.global[3].find(','), 16), ",1H ,1H ,  9,0, ");
    EXPECT_EQ(mask_dates(f.global[4]), format("15HYYYYMMDD.HHNNSS;%53sG%7d", "", 5));
    ASSERT_EQ(f.directory.size(), 2u);
    EXPECT_EQ(f.directory[0],
              format("%8d%8d%8d%8d%8d%8d%8d%8d00000000D%7d", 126, 1, 0, 1, 4, 0, 0, 0, 1));
    // Carries colour 2 and the count of 9 parameter records, which has to match the list below.
    EXPECT_EQ(f.directory[1],
              format("%8d%8d%8d%8d%8d%8d%8dNURBSURF%8dD%7d", 126, 1, 2, 9, 0, 0, 0, 1, 2));
    // Each group on records of its own: the header, the knots, the
    // weights, each point, the range, the normal.
    const std::vector<std::string> P = {
        precord("126,    3,  3, 1, 0, 1, 0,", 1, 1),
        precord("0.0,0.0,0.0,0.0,1.0,1.0,1.0,1.0,", 1, 2),
        precord("1.0,1.0,1.0,1.0,", 1, 3),
        precord("0.0,0.0,0.0,", 1, 4),
        precord("1.0,2.0,0.0,", 1, 5),
        precord("3.0,2.0,0.0,", 1, 6),
        precord("4.0,0.0,0.0,", 1, 7),
        precord("0.0,1.0,", 1, 8),
        precord("0.0,0.0,1.0;", 1, 9),
    };
    // In the header, 3 and 3 are the last point index and the degree, the first 1 marks the curve
    // as planar and the second as polynomial. The absent z and weights appear as 0.0 and 1.0.
    EXPECT_EQ(f.parameter, P);
    // The number of records in each of the four sections before it: 2 start, 5 global, 2 directory
    // and 9 parameter.
    EXPECT_EQ(f.terminate, format("S%7dG%7dD%7dP%7d%40sT%7d", 2, 5, 2, 9, "", 1));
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
    EXPECT_EQ(e.records.back(), precord("0.0,0.0,0.0;", 1, 9));
    // Rational with every weight exactly 1: polynomial, weights 1.
    TestCurve ones({{0, 0, Z, 1}, {1, 2, Z, 1}, {3, 2, Z, 1}, {4, 0, Z, 1}}, 3,
                   {0, 0, 0, 0, 1, 1, 1, 1});
    list[0] = ones.get();
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    f = valid({ones.get()});
    EXPECT_EQ(f.entities.at(0).params.at(5), "1");  // PROP3
    EXPECT_EQ(f.parameter.at(2), precord("1.0,1.0,1.0,1.0,", 1, 3));
    // One weight 1.0000001: not polynomial, every weight as it is.
    ones.points()[2] = weighted_point(3, 2, 0, 1.0000001);
    ones.points()[2].wz = Z;
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    f = valid({ones.get()});
    EXPECT_EQ(f.entities.at(0).params.at(5), "0");
    EXPECT_EQ(f.entities.at(0).lines, 9);
    EXPECT_EQ(f.parameter.at(2), precord("1.0,1.0,1.0000001,1.0,", 1, 3));
    // 7 header values and 8 knots come first, so + 2 is the third weight. The text has to read
    // back as the same double.
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 2)), 1.0000001);
    // Euclidean points of a rational curve: the stored point divided by
    // its weight.
    const ControlPoint &q = ones.points()[2];
    // Behind the header, the knots and the 4 weights, + 6 skips two points of three coordinates.
    // The division is repeated as the writer is expected to do it, because the quotient need not
    // be exactly 3.
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 4 + 6)), q.wx / q.w);
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 4 + 7)), q.wy / q.w);
    EXPECT_NEAR(q.wx / q.w, 3.0, 1e-15);
}

TEST_F(IgesWriter, ColoursCycleFromTwo) {
    TestCurve c = cubic2d();
    // The same curve eight times over: entities differ only in what depends on their position.
    std::vector<Curve *> list(8, c.get());
    ASSERT_EQ(U_cutigs(list.data(), 7, 0.001, file.c_str()), 0);
    const IgesFile f = valid(list);
    // The colour is (i + 2) % 8, so the seventh curve gets 0 and the eighth 1.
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
    // An absent kind is given by the last index -1, and its arrays may then be null.
    ASSERT_EQ(U_lcsigs(lines, 1, lc, nullptr, -1, nullptr, nullptr, -1, nullptr, 0.01,
                       file.c_str()),
              0);
    IgesFile f = valid();
    ASSERT_EQ(f.entities.size(), 2u);
    EXPECT_EQ(f.entities[0].pointer, 1);
    // A line takes three parameter records, so the second one begins at record 4.
    EXPECT_EQ(f.entities[1].pointer, 4);
    EXPECT_EQ(f.entities[1].colour, 6);
    // Two lines own two directory records each, which gives 4, and three parameter records each,
    // which gives 6.
    EXPECT_EQ(field(f.terminate, 18, 7), 4);
    EXPECT_EQ(field(f.terminate, 26, 7), 6);
    // The pointer 3 is the first directory record of the second entity, since each entity occupies
    // two.
    EXPECT_EQ(f.parameter[5], precord("2.0,3.0,4.0;", 3, 6));
    // The first two parameters are left empty; only their commas are written.
    EXPECT_EQ(f.global[0].substr(0, 12), ",,8HVuvi 8.0");

    TestCurve c = cubic2d();
    TestSurface s = bilinear();
    Curve *curves[1] = {c.get()};
    Surface *surfaces[1] = {s.get()};
    ASSERT_EQ(U_lcsigs(lines, 0, lc, curves, 0, cc, surfaces, 0, sc, 0.01, file.c_str()), 0);
    f = valid({c.get()}, {s.get()});
    // The file keeps the order lines, curves, surfaces whatever the colours are, and each kind
    // takes colours from its own array.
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
    // Header, u knots, v knots, two weight columns, four points, two ranges.
    EXPECT_EQ(e.lines, 11);
    // The parameter behind the two last indices and the two degrees says whether the surface is
    // closed along u.
    EXPECT_EQ(e.params.at(5), "0");
    // Weights are grouped by v index, one record for each, holding the two weights along u.
    EXPECT_EQ(e.records.at(3), precord("1.0,1.0,", 1, 4));
    // Points with i (u) running fastest: P[1][0] comes second.
    EXPECT_EQ(e.records.at(6), precord("1.0,0.0,0.0,", 1, 7));
    EXPECT_EQ(e.records.at(10), precord("0.0,1.0;", 1, 11));
    // U_sutigs takes no tolerance argument, so the global section is expected to carry MTOL.
    EXPECT_EQ(std::strtod(global_params(f).at(18).c_str(), nullptr), MTOL);
    // Closure is found from the coinciding rows of points; the knots are the same as in the open
    // patch.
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
        // Row 2 lies on the surface at the double knot u = 0.5. Its steeper slope, 1.0 against
        // 0.2, makes the crease.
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
    // The writer itself must not split at the corners: one entity for each input, with the last
    // point indices 6 and 4 kept.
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
    // The first two points were given without z; setting it to 0 makes the four points 3-D alike.
    c.points()[0].wz = 0;
    c.points()[1].wz = 0;
    Curve *list[1] = {c.get()};
    // The name is padded so that directory, separator and name give exactly 60 characters. This
    // needs a temporary directory shorter than 59.
    const std::string long_path = dir.file(std::string(60 - dir.path().size() - 1, 'a'));
    ASSERT_EQ(long_path.size(), 60u);
    ASSERT_EQ(U_cutigs(list, 0, 0.001, long_path.c_str()), 0);
    // valid() reads the fixture's own file, so its steps are repeated here for the long path.
    IgesFile f = read_iges(read_text(long_path));
    for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
    keep_iges(long_path, {c.get()}, {});
    // Only the last 30 of the 60 characters are written, which keeps the end of the path, where
    // the file name is.
    EXPECT_EQ(f.global[0].substr(16, 30), long_path.substr(30));
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 4)), 1e7);
    EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + 8 + 4 + 3)), -2e5);

    const long n = 100000;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) P.push_back({0.5 * i, std::sin(0.01 * i), 0.0, 1.0 + (i % 3)});
    // n + 5 knots for degree 3, the count used in the parameter total below.
    TestCurve big(P, 3, clamped_uniform_knots(n, 3));
    list[0] = big.get();
    ASSERT_EQ(U_cutigs(list, 0, 0.001, file.c_str()), 0);
    f = valid({big.get()});
    // The line count is the records the entity owns (the reader checks
    // that), holding every parameter: header, knots, weights, points,
    // range, normal.
    EXPECT_EQ(f.entities.at(0).lines, static_cast<long>(f.parameter.size()));
    // For n = 100000 this is 7 + 100005 + 100001 + 300003 + 2 + 3 = 500021 values.
    EXPECT_EQ(f.entities.at(0).params.size(), size_t(7 + (n + 5) + (n + 1) + 3 * (n + 1) + 2 + 3));
    EXPECT_EQ(f.entities.at(0).params.at(1), "100000");
    // The step 997 is not a multiple of 3, so the samples meet each of the three weights 1, 2 and
    // 3.
    for (long i = 0; i <= n; i += 997)
        EXPECT_EQ(std::stod(f.entities.at(0).params.at(7 + n + 5 + i)), 1.0 + (i % 3));
}

TEST_F(IgesWriter, RefusedDataCreatesNoFile) {
    TestCurve c = cubic2d();
    Curve *list[1] = {c.get()};
    Point a[2] = {{0, 0, 0}, {1, 1, 1}};
    Point *lines[1] = {a};
    // Both need nine characters, the second because of its sign, and a directory field has eight.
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
             // The value is restored before returning, as the cases share c and would otherwise
             // fail for this NaN and not for their own reason.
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
        // Without this a case could pass on the code and name left by the one before it.
        E_clrerr();
        EXPECT_EQ(k.call(), 1) << k.what;
        EXPECT_EQ(NERR.code, 14) << k.what;
        EXPECT_STREQ(NERR.name, k.name) << k.what;
        // The data has to be checked before the file is opened, or a refused call would leave an
        // empty or partial file.
        EXPECT_FALSE(file_exists(file)) << k.what;
    }
    // The data is valid and only the directory is missing, so this is an error of opening the
    // file, with code 18 instead of 14.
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
    // The writers take no stack argument, so the callback ignores the one it is given; the failing
    // heap reaches them through their own allocations.
    for_each_heap_failure([&](AllocationStack *) {
        const short a = U_cutigs(curves, 0, 0.001, file.c_str());
        // Tied to a == 1 because a call that gets all its memory succeeds and does leave a file.
        EXPECT_FALSE(a == 1 && file_exists(file));
        return a == 1;
    });
    // Removes what a successful run left behind; otherwise the first failing U_sutigs call would
    // seem to have created it.
    std::remove(file.c_str());
    for_each_heap_failure([&](AllocationStack *) {
        const short a = U_sutigs(surfaces, 0, file.c_str());
        EXPECT_FALSE(a == 1 && file_exists(file));
        return a == 1;
    });
}

// ---- precision, dates and domains ---------------------------------------

constexpr double kHalfRoot2 = 0.70710678118654752440;

// The parameters of an entity from index `first` on, as numbers.
std::vector<double> numbers(const IgesEntity &e, size_t first, size_t count) {
    // No bounds are checked here, so the callers derive first and count from the header of the
    // entity.
    std::vector<double> v;
    for (size_t k = 0; k < count; ++k) v.push_back(param(e, first + k));
    return v;
}

// The unit circle as nine points of degree 2: the corners and mid-sides
// of the square around it, weight 1/sqrt(2) at the corners.
const double kCircle[9][3] = {{1, 0, 1},  {1, 1, kHalfRoot2},   {0, 1, 1},
                              {-1, 1, kHalfRoot2}, {-1, 0, 1}, {-1, -1, kHalfRoot2},
                              {0, -1, 1}, {1, -1, kHalfRoot2},  {1, 0, 1}};
// 12 knots for nine points of degree 2. The double knots at the quarters join four arcs at points
// on the circle.
const std::vector<double> kCircleKnots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};

TestCurve unit_circle() {
    std::vector<ControlPoint> P;
    for (const auto &c : kCircle) {
        P.push_back(weighted_point(c[0], c[1], 0, c[2]));
        // The circle is meant to be 2-D, so the z set by weighted_point is replaced by the marker.
        P.back().wz = Z;
    }
    return TestCurve(P, 2, kCircleKnots);
}

// The cylinder x^2 + y^2 = 1, 0 <= z <= 2: the circle along u, a line in v.
TestSurface unit_cylinder() {
    std::vector<std::vector<ControlPoint>> rows;
    for (const auto &c : kCircle)
        rows.push_back({weighted_point(c[0], c[1], 0, c[2]), weighted_point(c[0], c[1], 2, c[2])});
    return TestSurface(rows, 2, 1, kCircleKnots, {0, 0, 1, 1});
}

// One octant of the unit sphere: the quarter meridian from the equator
// to the pole along u, turned a quarter about z along v.
TestSurface sphere_octant() {
    const double meridian[3][3] = {{1, 0, 1}, {1, 1, kHalfRoot2}, {0, 1, 1}};  // r, z, weight
    const double around[3][3] = {{1, 0, 1}, {1, 1, kHalfRoot2}, {0, 1, 1}};    // x, y, weight
    std::vector<std::vector<ControlPoint>> rows;
    // Each meridian point gives one row: its r scales the turn about z and the two weights
    // multiply. The middle point is (1, 1, 1) with weight 0.5. At the pole r is 0, so the three
    // points of the last row coincide.
    for (const auto &m : meridian) {
        std::vector<ControlPoint> row;
        for (const auto &a : around)
            row.push_back(weighted_point(a[0] * m[0], a[1] * m[0], m[1], m[2] * a[2]));
        rows.push_back(row);
    }
    return TestSurface(rows, 2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

// A curve entity of the file back into a curve, by the in-tree conversion.
short curve_from(const IgesEntity &e, Curve *out, AllocationStack *stack) {
    // The parameters lie in the order header of 7, K+M+2 knots, K+1 weights, 3(K+1) coordinates
    // and the range, and each offset builds on the lengths before it. The result is the status of
    // N_igs126.
    const long K = std::stol(e.params.at(1));
    const short M = static_cast<short>(std::stol(e.params.at(2)));
    const size_t k = static_cast<size_t>(K + 1), t = static_cast<size_t>(K + M + 2);
    std::vector<double> T = numbers(e, 7, t), W = numbers(e, 7 + t, k);
    const std::vector<double> xyz = numbers(e, 7 + t + k, 3 * k);
    std::vector<double> V = numbers(e, 7 + t + 4 * k, 2);
    std::vector<Point> P;
    for (size_t i = 0; i < k; ++i) P.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    U_inicur(out);
    return N_igs126(K, M, T.data(), W.data(), P.data(), V.data(), out, stack);
}

// A surface entity back into a surface; *weights receives its weights
// as written (the u index running fastest).
short surface_from(const IgesEntity &e, Surface *out, AllocationStack *stack,
                   std::vector<double> *weights) {
    // The same idea with a header of 10 and two knot vectors. After 4 values for each point come
    // the u range and, two places further, the v range.
    const long K1 = std::stol(e.params.at(1)), K2 = std::stol(e.params.at(2));
    const short M1 = static_cast<short>(std::stol(e.params.at(3)));
    const short M2 = static_cast<short>(std::stol(e.params.at(4)));
    const size_t s = static_cast<size_t>(K1 + M1 + 2), t = static_cast<size_t>(K2 + M2 + 2);
    const size_t count = static_cast<size_t>((K1 + 1) * (K2 + 1));
    std::vector<double> S = numbers(e, 10, s), T = numbers(e, 10 + s, t);
    *weights = numbers(e, 10 + s + t, count);
    const std::vector<double> xyz = numbers(e, 10 + s + t + count, 3 * count);
    std::vector<double> U = numbers(e, 10 + s + t + 4 * count, 2);
    std::vector<double> V = numbers(e, 12 + s + t + 4 * count, 2);
    std::vector<std::vector<double>> W(static_cast<size_t>(K1 + 1));
    std::vector<std::vector<Point>> P(static_cast<size_t>(K1 + 1));
    // The file runs through i first, while N_igs128 wants one row for each i. With K1 = 1, value 2
    // is point (0, 1). Keeping j outside makes push_back fill each row in order of j.
    for (long j = 0; j <= K2; ++j)
        for (long i = 0; i <= K1; ++i) {
            const size_t at = static_cast<size_t>(j * (K1 + 1) + i);
            W[static_cast<size_t>(i)].push_back((*weights)[at]);
            P[static_cast<size_t>(i)].push_back({xyz[3 * at], xyz[3 * at + 1], xyz[3 * at + 2]});
        }
    // Taken only after the rows are complete, because push_back may move their storage.
    std::vector<double *> Wr;
    std::vector<Point *> Pr;
    for (size_t i = 0; i < W.size(); ++i) {
        Wr.push_back(W[i].data());
        Pr.push_back(P[i].data());
    }
    U_inisur(out);
    return N_igs128(K1, K2, M1, M2, S.data(), T.data(), Wr.data(), Pr.data(), U.data(), V.data(),
                    out, stack);
}

TEST_F(IgesWriter, RationalGeometryComesBackExactly) {
    // The circle: weights back to 1e-15, every point at radius 1.
    TestCurve circle = unit_circle();
    Curve *curves[1] = {circle.get()};
    ASSERT_EQ(U_cutigs(curves, 0, 0.001, file.c_str()), 0);
    IgesFile f = valid({circle.get()});
    const IgesEntity &c = f.entities.at(0);
    EXPECT_EQ(c.params.at(5), "0");  // not polynomial
    // The weights follow the 7 header values and the 12 knots.
    const std::vector<double> w = numbers(c, 7 + kCircleKnots.size(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(w[i], kCircle[i][2], 1e-15 * kCircle[i][2]) << i;
    Curve back;
    ASSERT_EQ(curve_from(c, &back, &stack), 0);
    for (int k = 0; k <= 64; ++k) {
        Point P{0, 0, 0};
        // The last parameter is evaluated from the left, as there is no span to the right of it.
        ASSERT_EQ(N_curevn(&back, k / 64.0, k == 64 ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &P), 0);
        // Less than two steps of a double just above 1, so a file written with fewer digits than a
        // double needs would fail here.
        EXPECT_NEAR(std::hypot(P.x, P.y), 1.0, 4e-16) << "t = " << k / 64.0;
    }

    // The cylinder and the sphere octant.
    TestSurface cylinder = unit_cylinder(), octant = sphere_octant();
    for (TestSurface *t : {&cylinder, &octant}) {
        // Recognised by address, because both are plain TestSurface objects.
        const bool sphere = t == &octant;
        SCOPED_TRACE(sphere ? "sphere octant" : "cylinder");
        Surface *surfaces[1] = {t->get()};
        ASSERT_EQ(U_sutigs(surfaces, 0, file.c_str()), 0);
        f = valid({}, {t->get()});
        std::vector<double> weights;
        Surface s;
        ASSERT_EQ(surface_from(f.entities.at(0), &s, &stack, &weights), 0);
        const auto &rows = t->rows();
        // at counts in the order of the file, with i fastest, while rows is indexed by u and then
        // v.
        for (size_t j = 0, at = 0; j < rows[0].size(); ++j)
            for (size_t i = 0; i < rows.size(); ++i, ++at)
                EXPECT_NEAR(weights[at], rows[i][j].w, 1e-15 * rows[i][j].w) << i << " " << j;
        for (int a = 0; a <= 16; ++a)
            for (int b = 0; b <= 16; ++b) {
                Point P{0, 0, 0};
                ASSERT_EQ(N_surevn(&s, a / 16.0, b / 16.0, a == 16 ? KW_SIDE_LEFT : KW_SIDE_RIGHT,
                                   b == 16 ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &P),
                          0);
                // The octant is tested by its distance from the origin, the cylinder by its
                // distance from the z axis.
                const double r = sphere ? std::sqrt(P.x * P.x + P.y * P.y + P.z * P.z)
                                        : std::hypot(P.x, P.y);
                EXPECT_NEAR(r, 1.0, 1e-15) << a << " " << b;
                if (!sphere) {
                    // The cylinder is linear along v from 0 to 2, so its height is 2v.
                    EXPECT_NEAR(P.z, 2.0 * b / 16.0, 1e-15);
                }
            }
    }
}

// Seconds since 1970 of a date YYYYMMDD.HHNNSS read as UTC; -1 for any
// other form or a field out of its range.
long long utc_seconds(const std::string &d) {
    if (d.size() != 15 || d[8] != '.') return -1;
    for (size_t k = 0; k < 15; ++k)
        if (k != 8 && !std::isdigit(static_cast<unsigned char>(d[k]))) return -1;
    // stoi cannot throw here, since the loop above has let only digits through.
    const auto at = [&](size_t first, size_t n) { return std::stoi(d.substr(first, n)); };
    const int year = at(0, 4), month = at(4, 2), day = at(6, 2);
    const int hour = at(9, 2), minute = at(11, 2), second = at(13, 2);
    // February may have 29 days in any year; in a common year that date counts as 1 March.
    const int days_in[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Second 60 is let through for a leap second.
    if (month < 1 || month > 12 || day < 1 || day > days_in[month - 1] || hour > 23 ||
        minute > 59 || second > 60)
        return -1;
    // Days from 1970-01-01 to the date (the proleptic Gregorian calendar).
    const int y = month <= 2 ? year - 1 : year;
    // Rounds down for negative years as well, so that yoe stays within 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // The days since 1 March; (153 m + 2) / 5 gives the days before month m for March as 0. For 1
    // March it is 2 / 5 = 0, plus 1 - 1.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Each 400 years have 146097 days, and 719468 moves the origin to 1970. For 1 March 2000 it is
    // 5 * 146097 - 719468 = 11017 days, or 951868800 seconds.
    const long long days = era * 146097LL + doe - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

TEST_F(IgesWriter, DatesAreTheTimeOfWritingInUtc) {
    // Tests the helper first, so that a later failure points at the writer and not at the
    // conversion.
    EXPECT_EQ(utc_seconds("19700101.000000"), 0);  // the calendar rule itself
    EXPECT_EQ(utc_seconds("20000301.000001"), 951868801);
    TestCurve c = cubic2d();
    Curve *curves[1] = {c.get()};
    TestSurface s = bilinear();
    Surface *surfaces[1] = {s.get()};
    Point a[2] = {{0, 0, 0}, {1, 1, 1}};
    Point *lines[1] = {a};
    long colours[1] = {3};
    const std::function<short()> writers[] = {
        [&] { return U_cutigs(curves, 0, 0.001, file.c_str()); },
        [&] { return U_sutigs(surfaces, 0, file.c_str()); },
        [&] { return U_lcsigs(lines, 0, colours, nullptr, -1, nullptr, nullptr, -1, nullptr,
                              0.01, file.c_str()); },
    };
    for (int w = 0; w < 3; ++w) {
        // The clock is read on both sides of the call, so the date has to lie between two whole
        // seconds and no tolerance is needed. Local time would fall outside wherever the zone is
        // not UTC.
        const long long before = static_cast<long long>(std::time(nullptr));
        ASSERT_EQ(writers[w](), 0);
        const long long after = static_cast<long long>(std::time(nullptr));
        std::vector<Curve *> kept_curves;
        std::vector<Surface *> kept_surfaces;
        // Hands on only what this writer was given; the run with a line keeps both lists empty.
        if (w == 0) kept_curves.push_back(c.get());
        if (w == 1) kept_surfaces.push_back(s.get());
        const IgesFile f = valid(kept_curves, kept_surfaces);
        const std::vector<std::string> g = global_params(f);
        ASSERT_EQ(g.size(), 25u);
        EXPECT_EQ(g[14], "IN");  // the unit name: the parameters are counted right
        // Both dates of the global section are checked, as each is a parameter of its own.
        for (size_t k : {17u, 24u}) {
            SCOPED_TRACE(testing::Message() << "global parameter " << k + 1 << ": " << g[k]);
            const long long t = utc_seconds(g[k]);
            EXPECT_GE(t, before);
            EXPECT_LE(t, after);
        }
    }
}

TEST_F(IgesWriter, UnclampedCurveIsWrittenOverItsDomain) {
    // A closed uniform cubic on the knots 0, 1, ..., 12: its domain is
    // [U[3], U[9]] = [3, 9], and at a knot t it passes through
    // (P[t-3] + 4 P[t-2] + P[t-1]) / 6.
    const double ring[6][2] = {{2, 0}, {1, 2}, {-1, 2}, {-2, 0}, {-1, -2}, {1, -2}};
    std::vector<ControlPoint> P;
    // Nine points from a ring of six: the first three come again at the end, which closes the
    // uniform cubic smoothly.
    for (int i = 0; i < 9; ++i) P.push_back({ring[i % 6][0], ring[i % 6][1], Z, W});
    std::vector<double> knots;
    for (int i = 0; i <= 12; ++i) knots.push_back(i);
    TestCurve c(P, 3, knots);
    Curve *curves[1] = {c.get()};
    ASSERT_EQ(U_cutigs(curves, 0, 0.001, file.c_str()), 0);
    // Not kept for the independent reader: its checks sample the whole
    // knot range, and the curve exists on [3, 9] only.
    IgesFile f = read_iges(read_text(file));
    for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
    const IgesEntity &e = f.entities.at(0);
    // Header 7, 13 knots, 9 weights and 27 coordinates come before the range.
    const std::vector<double> range = numbers(e, 7 + 13 + 9 + 27, 2);
    EXPECT_EQ(range, (std::vector<double>{3, 9}));
    Curve back;
    ASSERT_EQ(curve_from(e, &back, &stack), 0);
    // At t = 3 the expected x is (2 + 4 * 1 - 1) / 6 = 5/6. At t = 9 the indices 6 to 8 wrap to 0
    // to 2 and give the same point.
    for (int t = 3; t <= 9; ++t) {
        Point Q{0, 0, 0};
        ASSERT_EQ(N_curevn(&back, t, t == 9 ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &Q), 0);
        const auto at = [&](int i, int k) { return ring[i % 6][k]; };
        EXPECT_NEAR(Q.x, (at(t - 3, 0) + 4 * at(t - 2, 0) + at(t - 1, 0)) / 6, 1e-14) << t;
        EXPECT_NEAR(Q.y, (at(t - 3, 1) + 4 * at(t - 2, 1) + at(t - 1, 1)) / 6, 1e-14) << t;
    }

    // A surface unclamped along u (quadratic on 0, 1, ..., 7: domain
    // [2, 5]) and clamped along v keeps its domain in both ranges.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) rows.push_back({{1.0 * i, 0, 0, W}, {1.0 * i, 1, 0.5 * i, W}});
    TestSurface s(rows, 2, 1, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 1, 1});
    Surface *surfaces[1] = {s.get()};
    ASSERT_EQ(U_sutigs(surfaces, 0, file.c_str()), 0);
    f = read_iges(read_text(file));
    for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
    const IgesEntity &g = f.entities.at(0);
    // Header 10, 8 and 4 knots, 10 weights and 30 coordinates; the u range comes first and the v
    // range after it.
    const size_t ranges = 10 + 8 + 4 + 10 + 30;
    EXPECT_EQ(numbers(g, ranges, 4), (std::vector<double>{2, 5, 0, 1}));
}

// ---- markers, polygons and nets ----------------------------------------

TEST_F(IgesWriter, CrossMarker) {
    Point p[1] = {{1, 2, 3}};
    ASSERT_EQ(U_p1digs(p, 0, 0.01, 9, 1, 0.5, file.c_str()), 0);
    const IgesFile f = valid();
    ASSERT_EQ(f.entities.size(), 3u);
    // Each segment is centred on the point (1, 2, 3) and reaches 0.5 to both sides along one axis,
    // so the size is half the length of an arm.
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
    // Corners for size 1, which is half an edge: four edges at the bottom, four at the top, then
    // the four uprights.
    const int edges[12][6] = {
        {-1, -1, -1, 1, -1, -1}, {1, -1, -1, 1, 1, -1},  {1, 1, -1, -1, 1, -1},
        {-1, 1, -1, -1, -1, -1}, {-1, -1, 1, 1, -1, 1},  {1, -1, 1, 1, 1, 1},
        {1, 1, 1, -1, 1, 1},     {-1, 1, 1, -1, -1, 1},  {-1, -1, -1, -1, -1, 1},
        {1, -1, -1, 1, -1, 1},   {1, 1, -1, 1, 1, 1},    {-1, 1, -1, -1, 1, 1},
    };
    // Twelve segments for each point. The second point is moved by 10 along x, so the offset is
    // added only to the two x values, k = 0 and k = 3.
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
    // In turn an unknown marker, an index below -1, a count that overflows when multiplied by 12
    // edges, and no points. The last passes the marker routine with zero segments and is refused
    // by U_lcsigs, hence the other name.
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
    // Five control points give four segments and no curve entity.
    ASSERT_EQ(f.entities.size(), 4u);
    // The point is stored as (0.5, 0.5) with weight 0.5; the polygon must show it divided, at (1,
    // 1).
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
    // The file of the successful call has to go, or the check that the refused call creates none
    // would fail.
    std::remove(file.c_str());
    // With both flags 0 nothing is left to write, so the refusal comes from U_lcsigs.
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
    // The last column now repeats the first, which closes the net along v. The open surface is
    // built before this change.
    for (auto &row : rows) row[4] = row[0];
    TestSurface closed(rows, 2, 2, clamped_uniform_knots(3, 2), clamped_uniform_knots(4, 2));
    long colours[1] = {12};
    // The net has 4 by 5 points: 3 * 5 segments along u and 4 * 4 along v make 31. When closed,
    // the 3 along u in the repeated column are left out, which gives 28.
    for (auto [surface, segments] : {std::pair<TestSurface *, size_t>{&open, 31}, {&closed, 28}}) {
        Surface *list[1] = {surface->get()};
        ASSERT_EQ(U_spligs(list, 0, 0.01, 1, colours, 1, 5, file.c_str()), 0);
        const IgesFile f = valid({}, {surface->get()});
        // The segments come first and the surface itself is the last entity, with its own colour.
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
                // Done before each attempt, so that a file found afterwards can only come from the
                // call just made.
                std::remove(file.c_str());
                return call() == 1;
            },
            [&](long k) {
                // Fixes the order of allocation: failures 1 to 4 are reported by S_GETP2D and
                // later ones by S_GETI1D. A change in how many blocks the first takes moves this
                // limit.
                EXPECT_STREQ(NERR.name, k == 1 || k == 2 || k == 3 || k == 4 ? "S_GETP2D" : "S_GETI1D");
                EXPECT_FALSE(file_exists(file));
            });
    }
}

}  // namespace
