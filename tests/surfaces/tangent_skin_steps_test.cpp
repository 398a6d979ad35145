// Side re-orientation of an adjacent surface (checked against the
// polynomial of a Bezier patch extrapolated by de Casteljau's algorithm
// outside its domain) and the weight and cut ratio that continue a
// boundary tangent in homogeneous space (checked by the four-dimensional
// collinearity of the adjusted point).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "surfaces/skin_fixtures.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestSurface;
using kwtest::weighted_point;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::net_of;
using kwtools::reference_point;
using kwtools::same_net;
using kwtools::Stack;

class SideOrientation : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// A bicubic single Bezier patch on the unit square, or with two spans in u.
TestSurface bicubic(bool twoSpansInU = false) {
    const int rows = twoSpansInU ? 5 : 4;
    std::vector<std::vector<ControlPoint>> net;
    for (int i = 0; i < rows; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 4; ++j)
            row.push_back(plain_point(i + 0.2 * j * j, j - 0.1 * i * i, std::sin(i + 0.5 * j)));
        net.push_back(row);
    }
    std::vector<double> U = twoSpansInU ? std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}
                                        : std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1};
    return TestSurface(net, 3, 3, U, {0, 0, 0, 0, 1, 1, 1, 1});
}

// The polynomial of a bicubic Bezier patch on the unit square at any (u, v),
// inside or outside [0, 1]^2, by de Casteljau's algorithm.
Point patch_polynomial(const Surface *S, double u, double v) {
    auto casteljau = [](std::vector<Point> P, double t) {
        for (size_t r = 1; r < P.size(); ++r)
            for (size_t i = 0; i + r < P.size(); ++i)
                P[i] = Point{(1 - t) * P[i].x + t * P[i + 1].x, (1 - t) * P[i].y + t * P[i + 1].y,
                             (1 - t) * P[i].z + t * P[i + 1].z};
        return P[0];
    };
    std::vector<Point> column;
    for (long i = 0; i <= S->net->n; ++i) {
        std::vector<Point> row;
        for (long j = 0; j <= S->net->m; ++j) {
            const ControlPoint &P = S->net->Pw[i][j];
            row.push_back(Point{P.wx, P.wy, P.wz});
        }
        column.push_back(casteljau(row, v));
    }
    return casteljau(column, u);
}

TEST_F(SideOrientation, TableCells) {
    TestSurface S = bicubic();
    const auto rows = net_of(S.get());
    struct Cell {
        short c, w, d;
    };
    // (c, w) and the polynomial of S that out(u, v) must be.
    const struct {
        Cell cell;
        bool swapped;   // out(u, v) = S(v', u') rather than S(u', v')
        double shift;   // the continued parameter is the own one minus shift
    } cases[] = {
        {{1, 1, 1}, false, 0}, {{4, 4, 2}, false, 0},  // copies
        {{1, 2, 1}, false, 1},                          // before u-start
        {{2, 1, 1}, false, -1},                         // beyond u-end
        {{1, 3, 1}, true, 0},  {{2, 4, 1}, true, 0},    // exchanges
        {{3, 2, 2}, true, 1},                           // exchange, then before the start
        {{1, 4, 1}, true, 1},  {{2, 3, 1}, true, -1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.cell.c << "," << k.cell.w);
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascadf(S.get(), k.cell.d, k.cell.c, k.cell.w, &out, stack), 0);
        EXPECT_TRUE(same_net(S.get(), rows));  // the input is not touched
        for (double u : {0.0, 0.3, 0.8, 1.0})
            for (double v : {0.0, 0.45, 1.0}) {
                // S's first parameter is shifted when side c is a u side
                // (after an exchange it has become out's v).
                double a = k.swapped ? v : u, b = k.swapped ? u : v;
                if (k.cell.c <= 2)
                    a -= k.shift;
                else
                    b -= k.shift;
                const Point want = patch_polynomial(S.get(), a, b);
                EXPECT_LT(gap(reference_point(&out, u, v, u == 1 ? 2 : 1, v == 1 ? 2 : 1), want),
                          1e-10)
                    << u << " " << v;
            }
    }
}

TEST_F(SideOrientation, ContinuationMeetsTheJunctionWithEqualDerivatives) {
    TestSurface S = bicubic();
    Stack stack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascadf(S.get(), 1, 1, 2, &out, stack), 0);
    // Out's last row is S's first row, and the u-derivatives along it agree
    // (one-sided differences into each patch).
    for (long j = 0; j <= 3; ++j) EXPECT_LT(kwskin::distance(out.net->Pw[3][j], S.rows()[0][j]), 1e-12);
    const double h = 1e-5;
    for (double v : {0.0, 0.3, 0.7, 1.0}) {
        const short sv = v == 1 ? 2 : 1;
        const Point a = reference_point(&out, 1, v, 2, sv), a1 = reference_point(&out, 1 - h, v, 1, sv);
        const Point b = reference_point(S.get(), 0, v, 1, sv), b1 = reference_point(S.get(), h, v, 1, sv);
        EXPECT_LT(gap(a, b), 1e-12);
        EXPECT_NEAR((a.x - a1.x) / h, (b1.x - b.x) / h, 1e-3);
        EXPECT_NEAR((a.y - a1.y) / h, (b1.y - b.y) / h, 1e-3);
        EXPECT_NEAR((a.z - a1.z) / h, (b1.z - b.z) / h, 1e-3);
    }
}

TEST_F(SideOrientation, ExchangeAndJunctionRows) {
    TestSurface S = bicubic();
    Stack stack;
    Surface T;
    U_inisur(&T);
    ASSERT_EQ(N_ascadf(S.get(), 1, 1, 3, &T, stack), 0);
    EXPECT_EQ(T.net->n, S.get()->net->m);
    for (long i = 0; i <= 3; ++i)
        for (long j = 0; j <= 3; ++j) {
            EXPECT_TRUE(kwtools::same_bits(T.net->Pw[j][i], S.rows()[i][j]));
        }
    // Side 3 to side 2: S's column 0 becomes out's last row.
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascadf(S.get(), 2, 3, 2, &out, stack), 0);
    for (long j = 0; j <= 3; ++j) EXPECT_LT(kwskin::distance(out.net->Pw[3][j], S.rows()[j][0]), 1e-12);
}

TEST_F(SideOrientation, InPlaceTurnsTheCallersSurface) {
    TestSurface S = bicubic();
    Stack stack;
    Surface own = kwtools::copy_on(S.get(), stack);
    ASSERT_EQ(N_ascadf(&own, 2, 3, 2, &own, stack), 0);
    for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 0.5, 1.0})
            EXPECT_LT(gap(reference_point(&own, u, v, u == 1 ? 2 : 1, v == 1 ? 2 : 1),
                          patch_polynomial(S.get(), v, u - 1)),
                      1e-10);
}

TEST_F(SideOrientation, Refusals) {
    TestSurface S = bicubic();
    TestSurface two = bicubic(true);
    Stack stack;
    // A pre-filled out stays as it was on the argument errors.
    Surface out = kwtools::copy_on(S.get(), stack);
    const auto before = net_of(&out);
    const struct {
        Surface *S;
        short d, c, w;
        long code;
        const char *name;
    } cases[] = {
        {S.get(), 1, 0, 2, 14, "N_ASCADF"},   {S.get(), 1, 1, 5, 14, "N_ASCADF"},
        {S.get(), 3, 1, 2, 13, "N_ASCADF"},   {S.get(), 0, 3, 3, 13, "N_ASCADF"},
        {two.get(), 1, 1, 2, 14, "B_SEXTSD"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.c << "," << k.w << " d " << k.d);
        E_clrerr();
        Surface *target = k.code == 14 && k.S == S.get() ? &out : nullptr;
        Surface fresh;
        U_inisur(&fresh);
        EXPECT_EQ(N_ascadf(k.S, k.d, k.c, k.w, target ? target : &fresh, stack), 1);
        expect_error(k.code, k.name);
        if (target) {
            EXPECT_TRUE(same_net(&out, before));
        }
    }
}

TEST_F(SideOrientation, HeapFailures) {
    TestSurface S = bicubic();
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Surface out;
        U_inisur(&out);
        return N_ascadf(S.get(), 1, 1, 4, &out, stack) != 0;
    });
}

// ---- weight and cut ratio ---------------------------------------------------

class WeightAndCut : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// The adjusted adjacent point: (1 - r) P1 + r P2 scaled to weight w.
ControlPoint adjusted(double w, double r, const ControlPoint &P1, const ControlPoint &P2) {
    ControlPoint C{(1 - r) * P1.wx + r * P2.wx, (1 - r) * P1.wy + r * P2.wy,
                   (1 - r) * P1.wz + r * P2.wz, (1 - r) * P1.w + r * P2.w};
    const double f = w / C.w;
    return ControlPoint{f * C.wx, f * C.wy, f * C.wz, f * C.w};
}

TEST_F(WeightAndCut, EqualWeightsReflectTheCorner) {
    const ControlPoint P0 = weighted_point(1, 1, 0, 1.0);
    const ControlPoint P2 = weighted_point(3.5, 1, 0, 2.0);
    for (double w1 : {1.0, 1.0005}) {
        SCOPED_TRACE(w1);
        const ControlPoint P1 = weighted_point(2, 1, 0, w1);
        double w = 0, r = 0;
        ASSERT_EQ(N_ascgws(&w, &r, P0, P1, P2), 0);
        EXPECT_NEAR(w, 0.5 * (1.0 + w1), 1e-15);
        // The adjusted point lies on the ray from the origin through the
        // weighted reflection 2 Q1 - Q0; with equal weights it is that
        // reflection, the Euclidean point 2 E1 - E0 = (3, 1, 0).
        const ControlPoint A = adjusted(w, r, P1, P2);
        const double X[2] = {2 * P1.wx - P0.wx, 2 * P1.wy - P0.wy};
        EXPECT_NEAR(A.wx * X[1] - A.wy * X[0], 0.0, 1e-12);
        if (w1 == 1.0) {
            EXPECT_NEAR(A.wx / A.w, 3.0, 1e-12);
            EXPECT_NEAR(A.wy / A.w, 1.0, 1e-12);
            EXPECT_NEAR(A.w, 1.0, 1e-12);
        }
    }
}

TEST_F(WeightAndCut, UnequalWeightsGiveAHomogeneousContinuation) {
    const ControlPoint P0 = weighted_point(1, 1, 0.5, 1.0);
    const ControlPoint P1 = weighted_point(2, 1, 0.5, 2.0);
    for (double x2 : {4.0, 2.3}) {  // the second one needs a ratio above 1
        SCOPED_TRACE(x2);
        const ControlPoint P2 = weighted_point(x2, 1, 0.5, 1.5);
        double w = 0, r = 0;
        ASSERT_EQ(N_ascgws(&w, &r, P0, P1, P2), 0);
        EXPECT_NEAR(w, 4.0, 1e-14);  // w1^2 / w0
        const ControlPoint A = adjusted(w, r, P1, P2);
        // Euclidean position E1 + (w0 / w1)(E1 - E0) = (2.5, 1, 0.5).
        EXPECT_NEAR(A.wx / A.w, 2.5, 1e-12);
        EXPECT_NEAR(A.wy / A.w, 1.0, 1e-12);
        EXPECT_NEAR(A.wz / A.w, 0.5, 1e-12);
        // P0, P1, A collinear in four dimensions: A = P0 + 3 (P1 - P0).
        EXPECT_NEAR(A.wx, P0.wx + 3 * (P1.wx - P0.wx), 1e-11);
        EXPECT_NEAR(A.wy, P0.wy + 3 * (P1.wy - P0.wy), 1e-11);
        EXPECT_NEAR(A.wz, P0.wz + 3 * (P1.wz - P0.wz), 1e-11);
        EXPECT_NEAR(A.w, P0.w + 3 * (P1.w - P0.w), 1e-11);
    }
}

TEST_F(WeightAndCut, DegenerateConfigurations) {
    double w = -1, r = -1;
    // P1 and P2 with the same weighted coordinates.
    EXPECT_EQ(N_ascgws(&w, &r, weighted_point(1, 1, 0, 1), weighted_point(2, 1, 0, 2),
                       weighted_point(2, 1, 0, 2)),
              1);
    EXPECT_EQ(NERR.code, 17);
    EXPECT_EQ(r, -1);  // the ratio is written only on success
    // A Euclidean line through the origin.
    E_clrerr();
    EXPECT_EQ(N_ascgws(&w, &r, weighted_point(1, 0, 0, 1), weighted_point(2, 0, 0, 2),
                       weighted_point(3, 0, 0, 1)),
              1);
    expect_error(17, "N_ASCGWS");
    EXPECT_NEAR(w, 4.0, 1e-14);  // known before the cut failed
}

}  // namespace
