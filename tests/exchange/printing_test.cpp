// Listings on the standard output: the printed text against the layout
// written out here, with the standard input and output redirected.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

#include "support/curves.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace kwtest;

// Text of one pause. The expected listings add it wherever a printing routine stops for a key, so
// a missing or extra pause fails the string comparison.
const std::string kPause = "Hit any key to continue...\n";

// The header is n, degree, rational flag and dimension, one per line: two planar points of degree
// 1 give 1 1 0 2, and points with both z and weight give 1 1 1 3. Each point line then holds just
// the coordinates its kind has, as stored, not divided by the weight.
TEST(Printing, CurvePointLinesFollowTheKind) {
    const struct {
        short kind;
        std::vector<ControlPoint> points;
        const char *header;
        const char *lines;
    } cases[] = {
        {1, {{0.5, -2.25, KW_ABSENT_Z, KW_ABSENT_W}, {3, 4, KW_ABSENT_Z, KW_ABSENT_W}}, "1\n1\n0\n2\n",
         "0.5000000000000000  -2.2500000000000000\n3.0000000000000000  4.0000000000000000\n"},
        {3, {{0.5, -2.25, KW_ABSENT_Z, 2}, {3, 4, KW_ABSENT_Z, 1}}, "1\n1\n1\n2\n",
         "0.5000000000000000  -2.2500000000000000  2.0000000000000000\n"
         "3.0000000000000000  4.0000000000000000  1.0000000000000000\n"},
        {4, {{0.5, -2.25, 1, 2}, {3, 4, 0.125, 1}}, "1\n1\n1\n3\n",
         "0.5000000000000000  -2.2500000000000000  1.0000000000000000  2.0000000000000000\n"
         "3.0000000000000000  4.0000000000000000  0.1250000000000000  1.0000000000000000\n"},
    };
    for (const auto &k : cases) {
        TestCurve c(k.points, 1, {0, 0, 1, 1});
        short status = 9;
        // The second argument becomes the standard input. It is empty here, so both pauses meet
        // the end of input and the listing must still run to its end and return 0.
        const std::string text = printed([&] { status = U_prtcur(c.get()); }, "");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, std::string(k.header) + kPause + k.lines + kPause +
                            "0.0000000000000000\n0.0000000000000000\n1.0000000000000000\n"
                            "1.0000000000000000\n")
            << "kind " << k.kind;
    }
}

TEST(Printing, SurfaceRowsEachEndWithAPause) {
    for (bool rational : {false, true}) {
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back({ControlPoint{1.0 * i, 0, 0.5, rational ? 2.0 : KW_ABSENT_W},
                            ControlPoint{1.0 * i, 1, 0.5, rational ? 2.0 : KW_ABSENT_W}});
        // The knot counts follow from the 3 by 2 net of degree 1 both ways: 3 + 1 + 1 = 5 in u and
        // 2 + 1 + 1 = 4 in v.
        TestSurface s(rows, 1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1});
        short status = 9;
        const std::string text = printed([&] { status = U_prtsur(s.get()); }, "");
        EXPECT_EQ(status, 0);
        std::string expected = std::string("2 1\n1 1\n") + (rational ? "1\n" : "0\n") + kPause;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 2; ++j) {
                expected += std::to_string(i) + ".0000000000000000 " + std::to_string(j) +
                            ".0000000000000000 0.5000000000000000";
                expected += rational ? " 2.0000000000000000\n" : "\n";
            }
            expected += kPause;
        }
        // The last row has already added its own pause, so two pauses stand together before the
        // first knot vector.
        expected += kPause +
                    "0.0000000000000000\n0.0000000000000000\n0.5000000000000000\n"
                    "1.0000000000000000\n1.0000000000000000\n" +
                    kPause +
                    "0.0000000000000000\n0.0000000000000000\n1.0000000000000000\n"
                    "1.0000000000000000\n";
        EXPECT_EQ(text, expected) << "rational " << rational;
    }
}

TEST(Printing, KnotVectorEndsWithAPause) {
    TestKnots k({0, 0, 0, 0, 1, 1, 1, 1});
    // The first line is the highest knot index, 7 for eight knots, not their number.
    std::string expected = "7\n" + kPause;
    for (int i = 0; i < 8; ++i) expected += i < 4 ? "0.0000000000000000\n" : "1.0000000000000000\n";
    EXPECT_EQ(printed([&] { U_prtknt(k.get()); }, ""), expected + kPause);
}

TEST(Printing, CurveFunctionOmitsTheKnotIndex) {
    // Three values of degree 2 need 3 + 2 + 1 = 6 knots. The header is n = 2 and degree 2; the
    // highest knot index, 5, must not appear before the knots.
    TestFunction f({0.5, -1, 2}, 2, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(printed([&] { U_prtcfn(f.get()); }, ""),
              "2\n2\n" + kPause +
                  "0.5000000000000000\n-1.0000000000000000\n2.0000000000000000\n" + kPause +
                  "0.0000000000000000\n0.0000000000000000\n0.0000000000000000\n"
                  "1.0000000000000000\n1.0000000000000000\n1.0000000000000000\n");
}

TEST(Printing, SurfaceFunctionBlocks) {
    TestSurfaceFunction f({{1, 2, 3}, {4, 5, 6}}, 1, 2, {0, 0, 1, 1}, {0, 0, 0, 2, 2, 2});
    const std::string z = "0.0000000000000000\n", one = "1.0000000000000000\n",
                      two = "2.0000000000000000\n";
    std::string expected = "1 2\n1 2\n" + kPause;
    expected += one + two + "3.0000000000000000\n" + kPause;
    expected += "4.0000000000000000\n5.0000000000000000\n6.0000000000000000\n" + kPause;
    // As for surfaces, a further pause follows the one that closes the last row, and none follows
    // the last knot.
    expected += kPause + z + z + one + one + kPause + z + z + z + two + two + two;
    EXPECT_EQ(printed([&] { U_prtsfn(f.get()); }, ""), expected);
}

TEST(Printing, EachPauseReadsTwoCharacters) {
    TestKnots k({0, 1});
    std::string rest;
    // Enter alone is one character: the first pause also takes the 'a' of
    // the next line, the second 'b' and its Enter.
    printed([&] { U_prtknt(k.get()); }, "\nab\nZ\n", &rest);
    EXPECT_EQ(rest, "Z\n");
    TestCurve c({{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, {1, 1, KW_ABSENT_Z, KW_ABSENT_W}}, 1,
                {0, 0, 1, 1});
    // The curve listing also pauses twice, so 1 to 4 are consumed and 5 is left in the input.
    printed([&] { U_prtcur(c.get()); }, "12345", &rest);
    EXPECT_EQ(rest, "5");
}

}  // namespace
