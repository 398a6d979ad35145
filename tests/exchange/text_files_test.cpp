// Plain-text files of curves, curve arrays, surfaces and points: round trips
// that must give the same records bit for bit, file text against the
// layout's rules, hand-made files and malformed ones.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/same_records.h"
#include "support/stack_test.h"
#include "support/temp_dir.h"

namespace {

using namespace kwtest;

// Short names for the markers a control point holds in place of a missing z or weight. They are
// ordinary stored values, so tests compare them with == to see whether a coordinate counts as
// absent.
constexpr double Z = KW_ABSENT_Z;
constexpr double W = KW_ABSENT_W;

// Values that fixed notation with 16 decimals keeps exactly; weights inside [WMIN, WMAX] and not
// all within WTOL of each other, some z not 0, clamped knots: check 1
// leaves such curves alone.
TestCurve kind_curve(short kind) {
    const double xs[4] = {0.5, -2.25, 1024.125, 3.0};
    const double ys[4] = {1.0, 0.25, -7.5, 2.0};
    const double zs[4] = {0.0, 1.5, -0.125, 4.0};
    const double ws[4] = {1.0, 0.5, 2.0, 1.25};
    std::vector<ControlPoint> P;
    // The kind decides which markers go in: 1 has neither z nor weight, 2 has z, 3 has a weight, 4
    // has both. The values are stored as wx, wy and wz without being multiplied by the weight.
    for (int i = 0; i < 4; ++i) {
        const bool rational = kind >= 3;
        const bool solid = kind == 2 || kind == 4;
        P.push_back(ControlPoint{xs[i], ys[i], solid ? zs[i] : Z, rational ? ws[i] : W});
    }
    // Four points of degree 2 need 4 + 2 + 1 = 7 knots. The ends repeat three times, degree + 1,
    // which clamps the curve, and 0.5 is the one interior knot.
    return TestCurve(P, 2, {0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0});
}

// Builds a 3 by 2 net of degree 2 by 1. Weights run from 1 at (0, 0) to 1 + 0.5 * 3 = 2.5 at (2,
// 1), so they are never all equal and check 1 has no reason to drop them.
TestSurface net_surface(bool rational) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        // Subtracting from 0.0 gives +0.0 for j = 0, where -0.25 * j would give -0.0. The sign
        // matters to bitwise comparison and to the written text, which the layout test expects to
        // begin with 0 0 1.
        for (int j = 0; j < 2; ++j)
            row.push_back(ControlPoint{0.5 * i, 0.0 - 0.25 * j, 1.0 + i - j,
                                       rational ? 1.0 + 0.5 * (i + j) : W});
        rows.push_back(row);
    }
    return TestSurface(rows, 2, 1, {0, 0, 0, 1, 1, 1}, {-1, -1, 2, 2});
}

// Fixture that gives each test its own directory and the allocation stack that every reader call
// takes. The helpers reset the record before reading, so the reader starts from an empty one and
// has to provide the arrays itself; a test that wants to pass existing arrays must call U_inpcur
// directly.
class TextFiles : public StackTest {
protected:
    TempDir dir;
    std::string path(const char *name) const { return dir.file(name); }

    // Reads a curve file through a fresh empty curve.
    short read_curve(const std::string &file, short check, Curve *out) {
        U_inicur(out);
        return U_inpcur(out, file.c_str(), check, &stack);
    }
    // Each call overwrites the same hand.crv, so a test can read several texts one after the other
    // but cannot go back to an earlier one.
    short read_curve_text(const std::string &text, short check, Curve *out) {
        write_text(path("hand.crv"), text);
        return read_curve(path("hand.crv"), check, out);
    }
    short read_surface_text(const std::string &text, short check, Surface *out) {
        write_text(path("hand.srf"), text);
        U_inisur(out);
        return U_inpsur(out, path("hand.srf").c_str(), check, &stack);
    }
};

// ---- round trips -----------------------------------------------------

TEST_F(TextFiles, CurvesOfEveryKindComeBackIdentical) {
    // Check 1 may rewrite a curve, so the identical result with both flags also shows that it
    // leaves alone a curve with differing weights and a z that is not 0 throughout.
    for (short kind = 1; kind <= 4; ++kind)
        for (short check : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " check " << check);
            TestCurve c = kind_curve(kind);
            ASSERT_EQ(U_outcur(c.get(), path("c.crv").c_str()), 0);
            Curve back;
            ASSERT_EQ(read_curve(path("c.crv"), check, &back), 0);
            EXPECT_TRUE(same_curve(&back, c.get()));
        }
}

TEST_F(TextFiles, CurveArraysComeBackIdentical) {
    // The two curves differ in dimension and in having weights, so a reader that carried the flags
    // of the first over to the second would be noticed.
    TestCurve a = kind_curve(1), b = kind_curve(4);
    Curve *list[2] = {a.get(), b.get()};
    for (short check : {0, 1}) {
        ASSERT_EQ(U_outcua(list, 1, path("a.cua").c_str()), 0);
        Curve **back = nullptr;
        // Counts in these calls are highest indices: N = 1 means two curves. The start value 7
        // matches no expected result, so N has to be set by the reader.
        long N = 7;
        ASSERT_EQ(U_inpcua(&back, &N, path("a.cua").c_str(), check, &stack), 0);
        ASSERT_EQ(N, 1);
        EXPECT_TRUE(same_curve(back[0], a.get()));
        EXPECT_TRUE(same_curve(back[1], b.get()));
    }
    // An empty array is the single line "-1" and reads back as N = -1.
    ASSERT_EQ(U_outcua(nullptr, -1, path("e.cua").c_str()), 0);
    EXPECT_EQ(read_text(path("e.cua")), "-1\n");
    Curve **back = nullptr;
    long N = 7;
    ASSERT_EQ(U_inpcua(&back, &N, path("e.cua").c_str(), 1, &stack), 0);
    EXPECT_EQ(N, -1);
}

TEST_F(TextFiles, SurfacesComeBackIdentical) {
    for (bool rational : {false, true})
        for (short check : {0, 1}) {
            TestSurface s = net_surface(rational);
            ASSERT_EQ(U_outsur(s.get(), path("s.srf").c_str()), 0);
            Surface back;
            U_inisur(&back);
            ASSERT_EQ(U_inpsur(&back, path("s.srf").c_str(), check, &stack), 0);
            EXPECT_TRUE(same_surface(&back, s.get())) << rational << check;
        }
}

TEST_F(TextFiles, TwoDimensionalSurfaceKeepsItsZMarker) {
    // The surface header has a rational flag but no dimension, unlike that of a curve. The absent
    // z therefore has to survive as a number in the text and come back exactly equal to the
    // marker.
    TestSurface s = net_surface(false);
    for (auto &row : s.rows())
        for (auto &P : row) P.wz = Z;
    ASSERT_EQ(U_outsur(s.get(), path("s.srf").c_str()), 0);
    Surface back;
    U_inisur(&back);
    ASSERT_EQ(U_inpsur(&back, path("s.srf").c_str(), 0, &stack), 0);
    EXPECT_EQ(back.net->Pw[2][1].wz, DBL_MAX);
    EXPECT_TRUE(same_surface(&back, s.get()));
}

TEST_F(TextFiles, PointListsAndArraysComeBackIdentical) {
    // The coordinates are exact in binary, 1.0 / 64 being 0.015625, and n = 2 stands for three
    // points. The memcmp below compares whole records, so even a changed sign of zero would fail.
    Point list[3] = {{0.5, -2.25, 1024.125}, {0, 0, 0}, {-1e3, 7.75, 1.0 / 64}};
    ASSERT_EQ(U_outp1d(list, 2, path("p.p1d").c_str()), 0);
    Point *back = nullptr;
    long n = 0;
    ASSERT_EQ(U_inpp1d(&back, &n, path("p.p1d").c_str(), &stack), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::memcmp(back, list, sizeof list), 0);

    // A grid is an array of row pointers. The rows are compared one by one, since nothing here
    // promises that one row lies directly behind the other.
    Point row0[2] = {{1, 2, 3}, {4, 5, 6}}, row1[2] = {{-0.5, 0.25, 8}, {9, 10, -11}};
    Point *rows[2] = {row0, row1};
    ASSERT_EQ(U_outp2d(rows, 1, 1, path("p.p2d").c_str()), 0);
    Point **grid = nullptr;
    long gn = 0, gm = 0;
    ASSERT_EQ(U_inpp2d(&grid, &gn, &gm, path("p.p2d").c_str(), &stack), 0);
    ASSERT_EQ(gn, 1);
    ASSERT_EQ(gm, 1);
    EXPECT_EQ(std::memcmp(grid[0], row0, sizeof row0), 0);
    EXPECT_EQ(std::memcmp(grid[1], row1, sizeof row1), 0);
}

// ---- normalisation with check 1 --------------------------------------

TEST_F(TextFiles, EqualWeightsAreDroppedOnlyWithCheck) {
    TestCurve c = kind_curve(4);
    // Weights that are all 2 carry no shape. Check 1 turns the curve into a non-rational one by
    // dividing the stored coordinates by 2, so wz of point 1 goes from 1.5 to 0.75. Halving is
    // exact for these values, which is why == is enough below.
    for (auto &P : c.points()) P.w = 2.0;
    ASSERT_EQ(U_outcur(c.get(), path("w.crv").c_str()), 0);
    Curve plain, kept;
    ASSERT_EQ(read_curve(path("w.crv"), 1, &plain), 0);
    ASSERT_EQ(read_curve(path("w.crv"), 0, &kept), 0);
    EXPECT_TRUE(same_curve(&kept, c.get()));
    EXPECT_EQ(U_iscurr(&plain), 0);
    for (long i = 0; i <= 3; ++i) {
        EXPECT_EQ(plain.pol->Pw[i].wx, c.points()[i].wx / 2);
        EXPECT_EQ(plain.pol->Pw[i].wz, c.points()[i].wz / 2);
        EXPECT_EQ(plain.pol->Pw[i].w, W);
    }
}

TEST_F(TextFiles, FlatCurveBecomesTwoDimensionalOnlyWithCheck) {
    TestCurve c = kind_curve(2);
    // With every z at 0 the curve lies in the plane, and check 1 replaces each z by the marker.
    // Check 0 must keep the zeros, because a stored 0 and an absent z are different records.
    for (auto &P : c.points()) P.wz = 0.0;
    ASSERT_EQ(U_outcur(c.get(), path("z.crv").c_str()), 0);
    Curve flat, kept;
    ASSERT_EQ(read_curve(path("z.crv"), 1, &flat), 0);
    ASSERT_EQ(read_curve(path("z.crv"), 0, &kept), 0);
    EXPECT_EQ(U_iscur3(&flat), 0);
    EXPECT_EQ(flat.pol->Pw[1].wz, Z);
    EXPECT_TRUE(same_curve(&kept, c.get()));
}

// ---- hand-made files -------------------------------------------------

const char *const kLinePoints = "0 0 1\n1 0 0\n2 1 0\n3 1 1\n0\n0\n0\n0.5\n1\n1\n1\n";

// The rational flag and the dimension are not limited to their usual values: a dimension other
// than 2 reads as 3, and a flag other than 0 reads as rational. Had dimension 0 meant two values
// per point, the twelve coordinates in kLinePoints would be split wrongly and wz of point 0 would
// not be 1.
TEST_F(TextFiles, FlagsOutsideTheirValuesReadAsRationalAndThreeDimensional) {
    Curve c;
    ASSERT_EQ(read_curve_text(std::string("3\n2\n0\n0\n") + kLinePoints, 0, &c), 0);
    EXPECT_EQ(c.pol->Pw[0].wz, 1.0);  // dimension 0: three values per point
    ASSERT_EQ(read_curve_text(std::string("3\n2\n0\n7\n") + kLinePoints, 0, &c), 0);
    EXPECT_EQ(c.pol->Pw[3].wz, 1.0);
    EXPECT_EQ(c.pol->Pw[3].w, W);
    // Flag 5, dimension 2: wx wy w.
    ASSERT_EQ(read_curve_text("3\n2\n5\n2\n0 0 1\n1 0 1\n2 1 2\n3 1 1\n0 0 0 0.5 1 1 1\n", 0, &c),
              0);
    EXPECT_EQ(c.pol->Pw[2].w, 2.0);
    EXPECT_EQ(c.pol->Pw[2].wz, Z);
    Surface s;
    // Flag 2 makes the surface rational, so four points take 16 numbers and the knots 8 more. The
    // text has 12 + 8 = 20 numbers after the header, so the reader runs out among the knots and
    // reports 14.
    EXPECT_EQ(read_surface_text("1 1\n1 1\n2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1 1\n0 0 1 1\n", 0,
                                &s),
              1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "U_INPSUP");
}

TEST_F(TextFiles, LineBreaksCarryNoMeaning) {
    TestCurve c = kind_curve(3);
    ASSERT_EQ(U_outcur(c.get(), path("c.crv").c_str()), 0);
    // With every line break turned into a space the file is one long line. Values must be told
    // apart by white space alone, and their meaning taken from the counts in the header.
    std::string text = read_text(path("c.crv"));
    for (char &ch : text)
        if (ch == '\n') ch = ' ';
    Curve back;
    ASSERT_EQ(read_curve_text(text, 1, &back), 0);
    EXPECT_TRUE(same_curve(&back, c.get()));
}

// Two records share one stream, so the curve reader may not consume anything of the surface header
// behind its last knot. Both are written and read in the same order, since nothing in the stream
// says which kind of record comes next.
TEST_F(TextFiles, StreamReaderStopsAfterItsLastValue) {
    TestCurve a = kind_curve(1);
    TestSurface s = net_surface(true);
    std::FILE *f = std::fopen(path("both").c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(U_outcup(a.get(), f), 0);
    EXPECT_EQ(U_outsup(s.get(), f), 0);
    std::fclose(f);
    f = std::fopen(path("both").c_str(), "r");
    Curve c;
    Surface t;
    U_inicur(&c);
    U_inisur(&t);
    EXPECT_EQ(U_inpcup(&c, f, 1, &stack), 0);
    EXPECT_EQ(U_inpsup(&t, f, 1, &stack), 0);
    std::fclose(f);
    EXPECT_TRUE(same_curve(&c, a.get()));
    EXPECT_TRUE(same_surface(&t, s.get()));
}

// ---- writer layout ---------------------------------------------------

TEST_F(TextFiles, WrittenTextFollowsTheLayout) {
    // The header gives n = 1, degree 1, the rational flag 1 and dimension 2. Each point is one
    // line of wx wy w, with the absent z left out, and each knot has a line of its own.
    std::vector<ControlPoint> P = {{1e-17, -0.5, Z, 2.0}, {12.0, 0.25, Z, 1.0}};
    TestCurve c(P, 1, {0.0, 0.0, 1.0, 1.0});
    ASSERT_EQ(U_outcur(c.get(), path("c.crv").c_str()), 0);
    // Every real in the shortest form that reads back exactly: 1e-17 is
    // no longer written as 0.
    EXPECT_EQ(read_text(path("c.crv")),
              "1\n1\n1\n2\n"
              "1e-17 -0.5 2\n"
              "12 0.25 1\n"
              "0\n0\n1\n1\n");
    TestSurface s = net_surface(false);
    ASSERT_EQ(U_outsur(s.get(), path("s.srf").c_str()), 0);
    const std::string text = read_text(path("s.srf"));
    // For a surface the lines are n m, then the two degrees, then the flag. Points run along j
    // first: (0, 0) is 0 0 1 and (0, 1) is 0 -0.25 0, its z being 1 + 0 - 1. Only this beginning
    // is compared.
    const std::string start =
        "2 1\n2 1\n0\n0 0 1\n0 -0.25 0\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
}

// ---- errors ----------------------------------------------------------

TEST_F(TextFiles, PreAllocatedCurveTooSmall) {
    TestCurve c = kind_curve(2);
    ASSERT_EQ(U_outcur(c.get(), path("c.crv").c_str()), 0);
    // The four points fit, but the file has seven knots and this curve has room for six, so it is
    // the knot vector that is too small.
    TestCurve small(c.points(), 2, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(U_inpcur(small.get(), path("c.crv").c_str(), 0, &stack), 1);
    EXPECT_EQ(NERR.code, 9);
    // Faults in the contents carry the name of the stream reader, U_INPCUP, even when the call
    // went through U_inpcur. Failing to open the file is reported as U_INPCUR, as the next test
    // shows.
    EXPECT_STREQ(NERR.name, "U_INPCUP");
}

TEST_F(TextFiles, MissingDirectoryGivesFileErrorAndNoFile) {
    // The directory "missing" is never created, so neither reading nor writing can open this path.
    // Every routine must then fail with 18 under its own name.
    const std::string bad = path("missing/file");
    const char *p = bad.c_str();
    TestCurve c = kind_curve(1);
    Curve *list[1] = {c.get()};
    TestSurface s = net_surface(false);
    Point pt{1, 2, 3};
    Point *row = &pt;
    Curve cv;
    Surface sv;
    Curve **cua = nullptr;
    Point *p1 = nullptr;
    Point **p2 = nullptr;
    long n = 0, m = 0;
    // The calls capture the locals above by reference and run later in the loop, so those have to
    // outlive the table. Index 0 in the writer calls means one element.
    const struct {
        const char *name;
        std::function<short()> call;
    } cases[] = {
        {"U_OUTCUR", [&] { return U_outcur(c.get(), p); }},
        {"U_OUTCUA", [&] { return U_outcua(list, 0, p); }},
        {"U_OUTSUR", [&] { return U_outsur(s.get(), p); }},
        {"U_OUTP1D", [&] { return U_outp1d(&pt, 0, p); }},
        {"U_OUTP2D", [&] { return U_outp2d(&row, 0, 0, p); }},
        {"U_INPCUR", [&] { U_inicur(&cv); return U_inpcur(&cv, p, 0, &stack); }},
        {"U_INPCUA", [&] { return U_inpcua(&cua, &n, p, 0, &stack); }},
        {"U_INPSUR", [&] { U_inisur(&sv); return U_inpsur(&sv, p, 0, &stack); }},
        {"U_INPP1D", [&] { return U_inpp1d(&p1, &n, p, &stack); }},
        {"U_INPP2D", [&] { return U_inpp2d(&p2, &n, &m, p, &stack); }},
    };
    for (const auto &k : cases) {
        // Clearing the error first makes code and name belong to this call; otherwise a routine
        // that set nothing could pass on what the previous one left behind.
        E_clrerr();
        EXPECT_EQ(k.call(), 1) << k.name;
        EXPECT_EQ(NERR.code, 18) << k.name;
        EXPECT_STREQ(NERR.name, k.name);
        EXPECT_FALSE(file_exists(bad));
    }
}

// The tokens of a written file, for cutting and spoiling it.
std::vector<std::string> tokens_of(const std::string &text) {
    std::vector<std::string> out;
    std::string t;
    for (char ch : text) {
        // A separator closes a token if one has begun, so several in a row produce no empty
        // tokens.
        if (ch == ' ' || ch == '\n') {
            if (!t.empty()) out.push_back(t);
            t.clear();
        } else {
            t += ch;
        }
    }
    if (!t.empty()) out.push_back(t);
    return out;
}

// Writes the first count tokens one per line; a count past the end means all of them, and 0 gives
// an empty text. Line breaks carry no meaning to the readers, so the changed layout is not itself
// a fault.
std::string join(const std::vector<std::string> &tokens, size_t count) {
    std::string s;
    for (size_t i = 0; i < count && i < tokens.size(); ++i) s += tokens[i] + "\n";
    return s;
}

// Every reader on every cut and every spoiled value of a file it reads.
struct ReaderCase {
    // Name expected in NERR when the contents are malformed; for files read through U_inpcur and
    // U_inpsur it is that of the stream reader.
    const char *name;
    std::function<void(const std::string &)> write;  // writes the good file
    std::function<short(const std::string &, AllocationStack *)> read;
};

// One entry for each kind of file. The order matters: EveryReaderReportsAnExhaustedHeap pairs its
// own table of names with these entries by position, so both have to be changed together.
std::vector<ReaderCase> reader_cases() {
    return {
        {"U_INPCUP",
         [](const std::string &f) {
             TestCurve c = kind_curve(4);
             U_outcur(c.get(), f.c_str());
         },
         [](const std::string &f, AllocationStack *s) {
             Curve c;
             U_inicur(&c);
             return U_inpcur(&c, f.c_str(), 1, s);
         }},
        {"U_INPCUA",
         [](const std::string &f) {
             TestCurve a = kind_curve(1), b = kind_curve(3);
             Curve *list[2] = {a.get(), b.get()};
             U_outcua(list, 1, f.c_str());
         },
         [](const std::string &f, AllocationStack *s) {
             Curve **c = nullptr;
             long N = 0;
             return U_inpcua(&c, &N, f.c_str(), 1, s);
         }},
        {"U_INPSUP",
         [](const std::string &f) {
             TestSurface t = net_surface(true);
             U_outsur(t.get(), f.c_str());
         },
         [](const std::string &f, AllocationStack *s) {
             Surface t;
             U_inisur(&t);
             return U_inpsur(&t, f.c_str(), 0, s);
         }},
        {"U_INPP1D",
         [](const std::string &f) {
             Point list[2] = {{1, 2, 3}, {4, 5, 6}};
             U_outp1d(list, 1, f.c_str());
         },
         [](const std::string &f, AllocationStack *s) {
             Point *p = nullptr;
             long n = 0;
             return U_inpp1d(&p, &n, f.c_str(), s);
         }},
        {"U_INPP2D",
         [](const std::string &f) {
             Point row0[2] = {{1, 2, 3}, {4, 5, 6}}, row1[2] = {{7, 8, 9}, {1, 1, 1}};
             Point *rows[2] = {row0, row1};
             U_outp2d(rows, 1, 1, f.c_str());
         },
         [](const std::string &f, AllocationStack *s) {
             Point **p = nullptr;
             long n = 0, m = 0;
             return U_inpp2d(&p, &n, &m, f.c_str(), s);
         }},
    };
}

TEST_F(TextFiles, CutOrSpoiledFilesAreMalformed) {
    const std::string good = path("good"), bad = path("bad");
    for (const ReaderCase &r : reader_cases()) {
        r.write(good);
        const std::vector<std::string> tokens = tokens_of(read_text(good));
        // Takes each position in turn. A list of two points has 1 + 6 = 7 values and so gives 14
        // bad files, the first of them empty (k = 0). Neither the header nor the last value may be
        // missing or unreadable without error 14.
        for (size_t k = 0; k < tokens.size(); ++k) {
            SCOPED_TRACE(testing::Message() << r.name << " value " << k);
            write_text(bad, join(tokens, k));  // cut before value k
            E_clrerr();
            EXPECT_EQ(r.read(bad, &stack), 1);
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, r.name);
            std::vector<std::string> spoiled = tokens;  // a letter for value k
            spoiled[k] = "x";
            write_text(bad, join(spoiled, spoiled.size()));
            E_clrerr();
            EXPECT_EQ(r.read(bad, &stack), 1);
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, r.name);
        }
        // Ends the stack and starts it again before the next reader, so each one begins with the
        // same state.
        N_enurbs(&stack);
        N_inurbs(&stack);
    }
}

TEST_F(TextFiles, SizesAreCheckedBeforeAllocation) {
    // 2^62 still fits a 64-bit long, but 2^62 elements of 8 bytes would take 2^65 bytes, so the
    // size in bytes overflows although the count does not.
    const std::string big = "4611686018427387904";  // 2^62
    const struct {
        const char *what;
        int reader;  // 0 curve, 1 curve array, 2 surface, 3 list, 4 array
        // Most texts stop after the header, because the sizes have to be refused on their own.
        // 9223372036854775806 fits a long, yet adding p + 2 = 4 goes past the largest one,
        // 9223372036854775807. Likewise 4294967296 is 2^32, and (2^32 + 1) squared exceeds 64
        // bits.
        std::string text;
        // A degree out of range gives 3, any other bad size 14. In the cases with degree 29 the
        // highest point index is 40, so n < p cannot be the reason for the error.
        long code;
        const char *name;
    } cases[] = {
        {"n < p", 0, "1\n2\n0\n2\n", 14, "U_INPCUP"},
        {"p = 29", 0, "40\n29\n0\n2\n", 3, "U_INPCUP"},
        {"p = 0", 0, "4\n0\n0\n2\n", 3, "U_INPCUP"},
        {"flag beyond a short", 0, "3\n2\n40000\n2\n", 14, "U_INPCUP"},
        {"n + p + 2 overflows", 0, "9223372036854775806\n2\n0\n2\n", 14, "U_INPCUP"},
        {"n beyond a long", 0, "9223372036854775808\n2\n0\n2\n", 14, "U_INPCUP"},
        {"numbers run together", 0, "3\n2\n0\n2\n1.02.0\n", 14, "U_INPCUP"},
        {"array N = -2", 1, "-2\n", 14, "U_INPCUA"},
        {"array p = 29", 1, "0\n40\n29\n0\n2\n", 3, "U_INPCUA"},
        {"array n < p", 1, "0\n1\n3\n0\n2\n", 14, "U_INPCUA"},
        {"surface m < q", 2, "3 1\n2 2\n0\n", 14, "U_INPSUP"},
        {"surface q = 29", 2, "3 40\n2 29\n0\n", 3, "U_INPSUP"},
        {"(n + 1)(m + 1) overflows", 2, "4294967296 4294967296\n1 1\n0\n", 14, "U_INPSUP"},
        {"list n = -2", 3, "-2\n", 14, "U_INPP1D"},
        {"array n = -5", 4, "-5 2\n", 14, "U_INPP2D"},
        {"array product overflows", 4, "4294967296 4294967296\n", 14, "U_INPP2D"},
        {"n = 2^62", 0, big + "\n2\n0\n2\n", 14, "U_INPCUP"},
        {"array n = 2^62", 1, "0\n" + big + "\n2\n0\n2\n", 14, "U_INPCUA"},
        {"list n = 2^62", 3, big + "\n", 14, "U_INPP1D"},
    };
    const std::string file = path("sizes");
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        write_text(file, k.text);
        E_clrerr();
        short status = 0;
        switch (k.reader) {
        case 0: {
            Curve c;
            U_inicur(&c);
            status = U_inpcur(&c, file.c_str(), 1, &stack);
            break;
        }
        case 1: {
            Curve **c = nullptr;
            long N = 0;
            status = U_inpcua(&c, &N, file.c_str(), 1, &stack);
            break;
        }
        case 2: {
            Surface s;
            U_inisur(&s);
            status = U_inpsur(&s, file.c_str(), 1, &stack);
            break;
        }
        case 3: {
            Point *p = nullptr;
            long n = 0;
            status = U_inpp1d(&p, &n, file.c_str(), &stack);
            break;
        }
        default: {
            Point **p = nullptr;
            long n = 0, m = 0;
            status = U_inpp2d(&p, &n, &m, file.c_str(), &stack);
        }
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(NERR.code, k.code);
        if (k.name) {
            EXPECT_STREQ(NERR.name, k.name);
        }
    }
}

TEST_F(TextFiles, TokensUpTo400CharactersAreReadWhole) {
    // Two characters and 398 zeros make exactly 400. If the token were cut short, its remaining
    // zeros would be read as the next number and y would be 0 instead of 1.
    const std::string zeros400 = "0." + std::string(398, '0');
    Point *p = nullptr;
    long n = 0;
    write_text(path("t"), "0\n" + zeros400 + " 1 2\n");
    ASSERT_EQ(U_inpp1d(&p, &n, path("t").c_str(), &stack), 0);
    EXPECT_EQ(p[0].x, 0.0);
    EXPECT_EQ(p[0].y, 1.0);
    // One more zero makes 401 characters. The value would still be 0, so it is the length alone
    // that brings error 14.
    write_text(path("t"), "0\n" + zeros400 + "0 1 2\n");
    EXPECT_EQ(U_inpp1d(&p, &n, path("t").c_str(), &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "U_INPP1D");
}

TEST_F(TextFiles, CheckFindsInvalidKnotsAndWeights) {
    Curve c;
    // Decreasing knots: 4 with check 1, read as they stand with check 0.
    const std::string knots = "3\n2\n0\n2\n0 0\n1 0\n2 1\n3 1\n0 0 0 0.7 0.5 1 1\n";
    EXPECT_EQ(read_curve_text(knots, 1, &c), 1);
    EXPECT_EQ(NERR.code, 4);
    EXPECT_STREQ(NERR.name, "U_INPCUP");
    EXPECT_EQ(read_curve_text(knots, 0, &c), 0);
    // Weight 1000 on the third point lies outside the permitted range and gives 5, a code apart
    // from the 4 for knots and the 14 for malformed text.
    EXPECT_EQ(read_curve_text("3\n2\n1\n2\n0 0 1\n1 0 1\n2 1 1000\n3 1 1\n0 0 0 0.5 1 1 1\n", 1,
                              &c),
              1);
    EXPECT_EQ(NERR.code, 5);
}

// ---- counts the file cannot hold --------------------------------------


// Every reader, by file or by stream, on one text; the outputs of the
// array and point readers are written only on success.
struct AnyReader {
    AnyReader(int which, short check_flag) : reader(which), check(check_flag) {}
    int reader;  // 0 curve file, 1 curve stream, 2 curve array, 3 surface file,
                 // 4 surface stream, 5 point list, 6 point array
    short check;
    Curve curve{nullptr, -1, nullptr};
    Surface surface{nullptr, -1, -1, nullptr, nullptr};
    Curve **curves = nullptr;
    Point *points = nullptr;
    Point **rows = nullptr;
    // No reader returns -7, the lowest valid count being -1 for an empty array, so a changed value
    // shows that something was written.
    long n = -7, m = -7;

    // Runs the chosen reader on an existing file and returns its status. The cases that take a
    // file name return at once; the two stream cases open the file here and break, so that the
    // fclose at the end sees an open stream.
    short run(const std::string &file, AllocationStack *stack) {
        U_inicur(&curve);
        U_inisur(&surface);
        std::FILE *f = nullptr;
        short status = 1;
        switch (reader) {
        case 0: return U_inpcur(&curve, file.c_str(), check, stack);
        case 1:
            f = std::fopen(file.c_str(), "r");
            status = U_inpcup(&curve, f, check, stack);
            break;
        case 2: return U_inpcua(&curves, &n, file.c_str(), check, stack);
        case 3: return U_inpsur(&surface, file.c_str(), check, stack);
        case 4:
            f = std::fopen(file.c_str(), "r");
            status = U_inpsup(&surface, f, check, stack);
            break;
        case 5: return U_inpp1d(&points, &n, file.c_str(), stack);
        default: return U_inpp2d(&rows, &n, &m, file.c_str(), stack);
        }
        std::fclose(f);
        return status;
    }
    // Looks at every output, whichever reader ran, so it suits any case after a failure. The casts
    // are needed because this method is const while U_iscurn and U_issurn are given plain
    // pointers.
    bool outputs_untouched() const {
        return U_iscurn(const_cast<Curve *>(&curve)) && U_issurn(const_cast<Surface *>(&surface)) &&
               !curves && !points && !rows && n == -7 && m == -7;
    }
};

TEST_F(TextFiles, CountsTheFileCannotHoldAreRefusedAtOnce) {
    // Each header promises far more values than its text could hold. A billion points of three
    // doubles would take 24 GB, so the count has to be compared with what the file can contain
    // before the memory is requested.
    const struct {
        const char *what;
        int reader;
        std::string text;
        const char *name;
    } cases[] = {
        {"curve of 10^9 points", 0, "1000000000\n3\n0\n2\n0 0\n1 1\n2 0\n", "U_INPCUP"},
        {"curve of 10^9 points, stream", 1, "1000000000\n3\n1\n3\n0 0 0 1\n", "U_INPCUP"},
        {"curve of 4*10^8 points", 0, "400000000\n2\n0\n2\n0 0 1 1 2 0 0 0 0 1 1 1\n", "U_INPCUP"},
        {"10^9 curves", 2, "999999999\n3\n3\n0\n2\n0 0\n1 1\n2 0\n3 1\n0 0 0 0 1 1 1 1\n",
         "U_INPCUA"},
        {"4*10^8 curves", 2, "400000000\n1\n1\n0\n2\n0 0 1 1 0 0 1 1\n", "U_INPCUA"},
        {"array curve of 10^9 points", 2, "0\n1000000000\n3\n0\n2\n0 0\n1 1\n", "U_INPCUA"},
        {"surface of 10^9 points", 3, "999999 999\n3 3\n0\n0 0 0 1 0 0\n", "U_INPSUP"},
        {"surface of 10^9 points, stream", 4, "999 999999\n1 1\n1\n0 0 0 1\n", "U_INPSUP"},
        {"list of 10^9 points", 5, "999999999\n1 2 3\n4 5 6\n", "U_INPP1D"},
        {"list of 7.5*10^8 points", 5, "750000000\n1 2 3\n", "U_INPP1D"},
        {"array of 7.5*10^8 rows", 6, "750000000 0\n1 2 3\n", "U_INPP2D"},
        {"array of 10^10 rows", 6, "010000000000 0000 2.000", "U_INPP2D"},
        {"array of 10^9 columns", 6, "0 999999999\n1 2 3\n", "U_INPP2D"},
    };
    const std::string file = path("huge");
    // Any single request above 64 MB fails: a reader that asked for the
    // whole result before reading would end with 15, not 14.
    knotwork::detail::set_heap_size_cap(std::size_t{1} << 26);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        write_text(file, k.text);
        for (short check : {0, 1}) {
            // A fresh object for each run, so the markers that outputs_untouched looks for are in
            // place again. The flag makes no difference to readers 5 and 6, which take none.
            AnyReader r(k.reader, check);
            E_clrerr();
            EXPECT_EQ(r.run(file, &stack), 1);
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, k.name);
            // A refused file must also leave nothing on the allocation stack, whatever the reader
            // had taken before it noticed.
            EXPECT_TRUE(stack_empty(stack));
            EXPECT_TRUE(r.outputs_untouched());
        }
    }
    // Lifts the limit for the tests that follow. The loop uses EXPECT, which carries on after a
    // failure; an ASSERT there could leave the test with the limit still set.
    knotwork::detail::set_heap_size_cap(0);
}

TEST_F(TextFiles, FilesHoldingExactlyTheirCountAreRead) {
    // The least bytes for the tokens: one character and one separator
    // each, no line break at the end.
    Point *p = nullptr;
    long n = 0;
    // Seven tokens of one character and six separators make 13 bytes. An estimate that asked for a
    // separator after the last value too would want 14 and wrongly refuse the file.
    write_text(path("tight"), "1\n1 2 3 4 5 6");
    ASSERT_EQ(U_inpp1d(&p, &n, path("tight").c_str(), &stack), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p[1].z, 6.0);
    Point **rows = nullptr;
    long m = 0;
    // n = 1 and m = 0 describe two rows of one point each, so the second row starts with 4.
    write_text(path("tight"), "1 0 1 2 3 4 5 6");
    ASSERT_EQ(U_inpp2d(&rows, &n, &m, path("tight").c_str(), &stack), 0);
    EXPECT_EQ(rows[1][0].x, 4.0);
    Curve c;
    ASSERT_EQ(read_curve_text("1 1 0 2 0 0 1 1 0 0 1 1", 1, &c), 0);
    Point P{0, 0, 0};
    ASSERT_EQ(N_curevn(&c, 0.5, KW_SIDE_RIGHT, &P), 0);
    EXPECT_DOUBLE_EQ(P.x, 0.5);  // the segment from (0, 0) to (1, 1)
    EXPECT_DOUBLE_EQ(P.y, 0.5);
}

// ---- values that are not finite ---------------------------------------

TEST_F(TextFiles, CheckRefusesValuesThatAreNotFinite) {
    // A planar cubic (kind 1), the same rational (kind 3) and a bilinear
    // rational surface, each with one value replaced by the token.
    const std::string curve = "3\n3\n0\n2\n0 0\n1 @\n2 0\n3 1\n0 0 0 0 1 1 1 1\n";
    const std::string weights = "3\n3\n1\n2\n0 0 1\n1 1 @\n2 0 1\n3 1 1\n0 0 0 0 1 1 1 1\n";
    const std::string knots = "3\n3\n0\n2\n0 0\n1 1\n2 0\n3 1\n0 0 0 0 1 1 1 @\n";
    const std::string patch = "1 1\n1 1\n1\n0 0 0 1\n0 1 @ 1\n1 0 0 1\n1 1 1 2\n0 0 1 1\n0 0 1 1\n";
    const std::string patch_w =
        "1 1\n1 1\n1\n0 0 0 1\n0 1 0 1\n1 0 0 @\n1 1 1 2\n0 0 1 1\n0 0 1 1\n";
    const std::string patch_k = "1 1\n1 1\n0\n0 0 0\n0 1 0\n1 0 0\n1 1 1\n0 0 1 1\n0 @ 1 1\n";
    // The sound counterpart of the planar curve. In the array cases it comes before or after the
    // spoiled one, so a bad value must be found in either position and the curve already read
    // given up again.
    const std::string good = "3\n3\n0\n2\n0 0\n1 1\n2 0\n3 1\n0 0 0 0 1 1 1 1\n";
    const struct {
        const char *what;
        int reader;
        std::string text;
        const char *name;
    } cases[] = {
        {"curve coordinate", 0, curve, "U_INPCUP"},
        {"curve coordinate, stream", 1, curve, "U_INPCUP"},
        {"curve weight", 0, weights, "U_INPCUP"},
        {"curve knot", 1, knots, "U_INPCUP"},
        {"array curve coordinate", 2, "1\n" + good + curve, "U_INPCUA"},
        {"array curve weight", 2, "1\n" + weights + good, "U_INPCUA"},
        {"array curve knot", 2, "0\n" + knots, "U_INPCUA"},
        {"surface coordinate", 3, patch, "U_INPSUP"},
        {"surface weight, stream", 4, patch_w, "U_INPSUP"},
        {"surface knot", 3, patch_k, "U_INPSUP"},
    };
    const std::string file = path("values");
    for (const auto &k : cases)
        for (const char *token : {"nan", "inf", "-inf", "NAN", "-Infinity"}) {
            SCOPED_TRACE(testing::Message() << k.what << " " << token);
            std::string text = k.text;
            text.replace(text.find('@'), 1, token);
            write_text(file, text);
            AnyReader r(k.reader, 1);
            E_clrerr();
            EXPECT_EQ(r.run(file, &stack), 1);
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, k.name);
            EXPECT_TRUE(stack_empty(stack));
            EXPECT_TRUE(r.outputs_untouched());
            // With check 0 the value stays as read.
            AnyReader plain(k.reader, 0);
            // Has to be an ASSERT, since the code below follows pointers into the record that just
            // a successful read provides.
            ASSERT_EQ(plain.run(file, &stack), 0);
            bool found = false;
            // Gathers the result over many values: one that is not finite is enough, and later
            // finite ones do not reset it.
            const auto look = [&](double v) { found = found || !std::isfinite(v); };
            const auto look_curve = [&](Curve *c) {
                // The bounds n and m are highest indices, hence <=. wz is left out because the
                // curves in this table are planar; a case with the token in a z would need it
                // added.
                for (long i = 0; i <= c->pol->n; ++i) {
                    look(c->pol->Pw[i].wx), look(c->pol->Pw[i].wy), look(c->pol->Pw[i].w);
                }
                for (long i = 0; i <= c->knt->m; ++i) look(c->knt->U[i]);
            };
            if (k.reader <= 1) look_curve(&plain.curve);
            if (k.reader == 2)
                for (long i = 0; i <= plain.n; ++i) look_curve(plain.curves[i]);
            if (k.reader == 3 || k.reader == 4) {
                Surface *s = &plain.surface;
                // Looks just where the surface texts have their token: z, weight and the v knots.
                // A token in x, y or the u knots would not be found without widening this search.
                for (long i = 0; i <= s->net->n; ++i)
                    for (long j = 0; j <= s->net->m; ++j)
                        look(s->net->Pw[i][j].wz), look(s->net->Pw[i][j].w);
                for (long i = 0; i <= s->vknt->m; ++i) look(s->vknt->U[i]);
            }
            EXPECT_TRUE(found);
            // The read with check 0 succeeded and still holds its arrays on the stack. They have
            // to go before the next round, which expects an empty stack after its failure, but not
            // before the last look at the record.
            N_enurbs(&stack);
            N_inurbs(&stack);
        }
}

// ---- heap failures ---------------------------------------------------

TEST_F(TextFiles, EveryReaderReportsAnExhaustedHeap) {
    const std::string file = path("heap");
    // Expected names in the order of reader_cases, where a null pointer means the name is not
    // compared. For the point readers it is the allocating routine that is reported, not the
    // reader. A reader added there needs an entry here, or names[r++] runs past the end.
    const char *const names[] = {nullptr, "U_INPCUA", nullptr, "S_GETP1D", "S_GETP2D"};
    int r = 0;
    for (const ReaderCase &c : reader_cases()) {
        SCOPED_TRACE(c.name);
        // Written before the failures begin, so that they strike the reading and not the
        // preparation of the file.
        c.write(file);
        const char *name = names[r++];
        // The first function tells whether the read failed as it should, with status 1; the second
        // then looks at the error it left.
        for_each_heap_failure([&](AllocationStack *s) { return c.read(file, s) == 1; },
                              [&](long) {
                                  if (name) {
                                      EXPECT_STREQ(NERR.name, name);
                                  }
                              });
    }
}

}  // namespace
