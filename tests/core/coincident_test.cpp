// Coincident neighbouring control points of curves and surfaces; nothing
// is recorded as an error and the index outputs are written on a find only.
#include "record_samples.h"

namespace {

using kwtest::kNoW;
using kwtest::kNoZ;
using kwtest::StackTest;

class CoincidentTest : public StackTest {};

TEST_F(CoincidentTest, FirstCoincidentPairOfACurve) {
    Curve c = kwtest::make_curve(&stack,
                                 {{0, 0, 0, kNoW},
                                  {1, 0, 0, kNoW},
                                  {2, 0, 0, kNoW},
                                  {3, 1, 0, kNoW},
                                  {3, 1, 0.5 * MTOL, kNoW},  // coincides with point 3
                                  {4, 0, 0, kNoW},
                                  {4, 0, 0, kNoW}},
                                 3);
    EXPECT_EQ(E_curcpe(&c), 4);
    long i = -1;
    EXPECT_EQ(E_curcpd(&c, MTOL, &i), 1);
    EXPECT_EQ(i, 4);
    i = -1;
    EXPECT_EQ(E_curcpd(&c, 0.0, &i), 0);  // points 5 and 6 are equal, but 0 < 0 fails
    EXPECT_EQ(i, -1);
    EXPECT_EQ(NERR.code, 0);

    Curve apart =
        kwtest::make_curve(&stack, {{0, 0, kNoZ, 1}, {0, 0, kNoZ, 2}, {1, 1, kNoZ, 1}}, 2);
    EXPECT_EQ(E_curcpe(&apart), 0);  // homogeneous space: the weights differ
    i = -7;
    EXPECT_EQ(E_curcpd(&apart, 0.5, &i), 0);
    EXPECT_EQ(i, -7);  // not written
    EXPECT_EQ(E_curcpd(&apart, 1.5, &i), 1);
    EXPECT_EQ(i, 1);
}

TEST_F(CoincidentTest, CurveWithoutCoincidentNeighbours) {
    Curve c = kwtest::make_curve(&stack, {{0, 0, 0, kNoW}, {0, 0, 2 * MTOL, kNoW}}, 1);
    EXPECT_EQ(E_curcpe(&c), 0);
    long i = 3;
    EXPECT_EQ(E_curcpd(&c, 0.0, &i), 0);  // nothing is below a tolerance of 0
    Curve single = kwtest::make_curve(&stack, {{5, 5, 5, kNoW}}, 0, {0, 1});
    EXPECT_EQ(E_curcpe(&single), 0);
    EXPECT_EQ(E_curcpd(&single, 1.0, &i), 0);
    EXPECT_EQ(i, 3);
}

TEST_F(CoincidentTest, SurfaceRowsAreSearchedBeforeColumns) {
    // [1][1] repeats both its row neighbour [1][0] and its column neighbour [0][1].
    Surface s = kwtest::make_surface(&stack, 2, 2, 1, 1, [](long i, long j) {
        if (i <= 1 && j <= 1 && i + j >= 1) return ControlPoint{1, 1, 1, kNoW};
        return ControlPoint{1.0 * i, 10.0 * j, 0, kNoW};
    });
    long i = -1, j = -1;
    EXPECT_EQ(E_surcpd(&s, MTOL, &i, &j), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 1);

    // Only a column pair: [2][2] repeats [1][2].
    Surface t = kwtest::make_surface(&stack, 2, 2, 1, 1, [](long i, long j) {
        const long r = (i == 2 && j == 2) ? 1 : i;
        return ControlPoint{1.0 * r, 10.0 * j, 0, kNoW};
    });
    EXPECT_EQ(E_surcpd(&t, MTOL, &i, &j), 2);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 2);

    Surface u = kwtest::make_surface(&stack, 1, 1, 1, 1, [](long i, long j) {
        return ControlPoint{1.0 * i, 1.0 * j, 0, kNoW};
    });
    i = j = 9;
    EXPECT_EQ(E_surcpd(&u, 0.5, &i, &j), 0);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(j, 9);
    EXPECT_EQ(NERR.code, 0);
}

}  // namespace
