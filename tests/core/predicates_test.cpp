// Record predicates: rationality and dimension from the first control
// point, closure and collapse tests on the MTOL boundary (strict for the
// curve closure, inclusive elsewhere), straight polygons, array closure.
#include <cmath>
#include <limits>

#include "record_samples.h"

namespace {

using kwtest::kNoW;
using kwtest::kNoZ;
using kwtest::StackTest;

// The doubles next to x towards 0 and towards infinity.
double below(double x) { return std::nextafter(x, 0.0); }
double above(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }

class PredicateTest : public StackTest {
protected:
    Curve curve(const std::vector<ControlPoint> &P) {
        return kwtest::make_curve(&stack, P, static_cast<short>(P.size() > 3 ? 3 : P.size() - 1));
    }
    // A non-rational 3-D polygon through the given points.
    Curve polygon(const std::vector<Point> &pts) {
        std::vector<ControlPoint> P;
        for (const Point &q : pts) P.push_back({q.x, q.y, q.z, kNoW});
        return curve(P);
    }
};

TEST_F(PredicateTest, RationalityAndDimensionAreReadFromTheFirstPoint) {
    Curve a = curve({{0, 0, kNoZ, kNoW}, {1, 0, 5, 2}, {2, 0, kNoZ, kNoW}});
    EXPECT_EQ(U_iscurr(&a), 0);
    EXPECT_EQ(U_iscur3(&a), 0);
    Curve b = curve({{0, 0, 0, 0.5}, {1, 0, kNoZ, kNoW}});
    EXPECT_EQ(U_iscurr(&b), 1);
    EXPECT_EQ(U_iscur3(&b), 1);

    Surface s = kwtest::make_surface(&stack, 1, 1, 1, 1, [](long i, long j) {
        return ControlPoint{1.0 * i, 1.0 * j, 0, (i + j) ? 3.0 : kNoW};
    });
    EXPECT_EQ(U_issurr(&s), 0);
    s.net->Pw[0][0].w = 1;
    EXPECT_EQ(U_issurr(&s), 1);
}

TEST_F(PredicateTest, PlaneZ0TestReadsTheStoredZExactly) {
    struct Case {
        double z0, z1, w;
        long expected;
    } cases[] = {
        {kNoZ, kNoZ, kNoW, 1},  // 2-D
        {0.0, 0.0, kNoW, 1},    // 3-D in the plane
        {0.0, -0.0, 2.0, 1},    // rational, weighted z 0
        {0.0, 1e-300, kNoW, 0}, {0.0, 1e-15, 4.0, 0},
    };
    for (const Case &k : cases) {
        Curve c = curve({{0, 0, k.z0, k.w}, {1, 1, k.z1, k.w}, {2, 0, k.z0, k.w}});
        EXPECT_EQ(U_iscuz0(&c), k.expected) << "z1 = " << k.z1;
    }
}

TEST_F(PredicateTest, CurveClosureIsStrictAtMtol) {
    const double t = MTOL;
    struct Case {
        double gap;
        long expected;
    } cases[] = {{0.0, 1}, {0.5 * t, 1}, {below(t), 1}, {t, 0}, {above(t), 0}, {1.0, 0}};
    for (const Case &k : cases) {
        Curve c = polygon({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {k.gap, 0, 0}});
        EXPECT_EQ(U_iscurc(&c), k.expected) << "gap " << k.gap;
    }
    // Euclidean points are compared: equal points with different weights.
    Curve r = curve({{2, 4, 0, 2}, {5, 5, 0, 1}, {3, 6, 0, 3}});
    EXPECT_EQ(U_iscurc(&r), 1);
}

TEST_F(PredicateTest, SurfaceClosureIsInclusiveAtMtol) {
    const double t = MTOL;
    struct Case {
        double gap;
        long expected;
    } cases[] = {{0.0, 1}, {below(t), 1}, {t, 1}, {above(t), 0}, {1.0, 0}};
    for (const Case &k : cases) {
        // Rows 0 and n (= 2) meet up to k.gap in x; columns 0 and m meet
        // up to k.gap in y.
        const double gap = k.gap;
        Surface s = kwtest::make_surface(&stack, 2, 3, 1, 1, [gap](long i, long j) {
            return ControlPoint{i == 2 ? gap : 0.0, j == 3 ? gap : 0.0,
                                1.0 * (i % 2) + 10.0 * (j % 3), kNoW};
        });
        EXPECT_EQ(U_issurc(&s, 1), k.expected) << "gap " << gap;
        EXPECT_EQ(U_issurc(&s, 2), k.expected) << "gap " << gap;
        EXPECT_EQ(U_issurc(&s, 3), 0);
        EXPECT_EQ(U_issurc(&s, 0), 0);
    }
}

TEST_F(PredicateTest, CollapseToAPointAroundTheCentroid) {
    // Points at +-r around the centroid (1, 2, 0) of a 2-D curve: the
    // centroid test is inclusive.
    for (double r : {0.0, 0.9 * MTOL, 1.1 * MTOL}) {
        Curve c = curve({{1 - r, 2, kNoZ, kNoW}, {1, 2, kNoZ, kNoW}, {1 + r, 2, kNoZ, kNoW}});
        EXPECT_EQ(U_iscurp(&c), r < MTOL ? 1 : 0) << "r = " << r;
    }
    // The same Euclidean point under different weights has collapsed in
    // Euclidean space but not in homogeneous space.
    Curve w = curve({{1, 1, 1, 1}, {2, 2, 2, 2}, {4, 4, 4, 4}});
    EXPECT_EQ(U_iscurp(&w), 1);
    EXPECT_EQ(U_iscup4(&w), 0);
    Curve h = curve({{1, 1, kNoZ, kNoW}, {1, 1 + 0.5 * MTOL, kNoZ, kNoW}});
    EXPECT_EQ(U_iscup4(&h), 1);  // the mean of 2-D points gets z 0, left out
    Curve far = curve({{1, 1, kNoZ, kNoW}, {1, 1 + 3 * MTOL, kNoZ, kNoW}});
    EXPECT_EQ(U_iscup4(&far), 0);

    for (double r : {0.0, 0.9 * MTOL, 1.1 * MTOL}) {
        Surface s = kwtest::make_surface(&stack, 1, 2, 1, 1, [r](long i, long j) {
            // Rational: Euclidean points (5 +- r, 5, 5) weighted by 2 + j.
            const double w = 2.0 + j;
            const double x = 5 + ((i + j) % 2 ? r : -r);
            return ControlPoint{w * x, w * 5, w * 5, w};
        });
        // Three points at each of 5 - r and 5 + r: centroid 5.
        EXPECT_EQ(U_issurp(&s), r < MTOL ? 1 : 0) << "r = " << r;
    }
}

TEST_F(PredicateTest, CollapsedSidesOfANet) {
    // Row 0 and column m (3) collapse to A; the other sides do not.
    const ControlPoint A{7, 7, 7, kNoW};
    Surface s = kwtest::make_surface(&stack, 2, 3, 1, 1, [&](long i, long j) {
        if (i == 0 || j == 3) return A;
        return ControlPoint{1.0 * i, 1.0 * j, 0, kNoW};
    });
    struct Case {
        short side;
        long expected;
    } cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 1}, {0, 0}, {5, 0}, {-1, 0}};
    for (const Case &k : cases) EXPECT_EQ(U_dssupl(&s, k.side), k.expected) << k.side;

    // First and middle point together, another point of the side off by
    // more than MTOL: the centroid step refuses it.
    s.net->Pw[0][3].wx += 5 * MTOL;
    EXPECT_EQ(U_dssupl(&s, 1), 0);
    // Off by less than MTOL from the centroid: still collapsed.
    s.net->Pw[0][3].wx = 7 + 0.5 * MTOL;
    EXPECT_EQ(U_dssupl(&s, 1), 1);
}

TEST_F(PredicateTest, SideOfASingleRowOrColumnIsOnePoint) {
    // One row (n = 0): sides 3 and 4 hold a single control point each.
    Surface row = kwtest::make_surface(&stack, 0, 3, 0, 1, [](long, long j) {
        return ControlPoint{1.0 * j, 0, 0, kNoW};
    });
    EXPECT_EQ(U_dssupl(&row, 3), 1);
    EXPECT_EQ(U_dssupl(&row, 4), 1);
    EXPECT_EQ(U_dssupl(&row, 1), 0);
    // One column (m = 0): sides 1 and 2.
    Surface column = kwtest::make_surface(&stack, 2, 0, 1, 0, [](long i, long) {
        return ControlPoint{0, 1.0 * i, 0, kNoW};
    });
    EXPECT_EQ(U_dssupl(&column, 1), 1);
    EXPECT_EQ(U_dssupl(&column, 2), 1);
    EXPECT_EQ(U_dssupl(&column, 3), 0);
}

TEST_F(PredicateTest, StraightPolygons) {
    struct Case {
        const char *what;
        std::vector<Point> pts;
        double tol;
        long expected;
    } cases[] = {
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2.5, 0, 0}, {3, 0, 0}}, 1e-9, 1},
        {"two points", {{0, 0, 0}, {5, 1, 2}}, 0.0, 1},
        {"slanted, within tol", {{0, 0, 0}, {1, 1 + 0.005, 1}, {2, 2, 2}}, 0.01, 1},
        {"off the line", {{0, 0, 0}, {1.5, 0.02, 0}, {3, 0, 0}}, 0.01, 0},
        {"on the extension", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 0.01, 0},
        {"closed, far from start", {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 0.01, 0},
        {"all coincident", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0.0, 1},
        // Ends within tol but more than MTOL apart; the interior point is
        // near the start but beyond the short segment.
        {"beside a short segment", {{0, 0, 0}, {5e-4, 1e-4, 0}, {1e-4, 0, 0}}, 1e-3, 0},
    };
    for (const Case &k : cases) {
        Curve c = polygon(k.pts);
        EXPECT_EQ(U_iscurl(&c, k.tol), k.expected) << k.what;
    }
    // A rational polygon is straight in Euclidean space.
    Curve r = curve({{0, 0, 0, 1}, {2, 2, 2, 2}, {1.5, 1.5, 1.5, 0.75}});
    EXPECT_EQ(U_iscurl(&r, 1e-12), 1);
}

TEST_F(PredicateTest, ClosureOfPointArrays) {
    const double tol = 0.25;
    Point pts[3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, tol}};
    EXPECT_EQ(U_isp1dc(pts, 2, 1, tol), 1);  // at tol: inclusive
    EXPECT_EQ(U_isp1dc(pts, 2, 1, below(tol)), 0);
    EXPECT_EQ(U_isp1dc(pts, 2, 3, tol), 0);
    EXPECT_EQ(U_isp1dc(pts, 2, 0, tol), 0);
    EXPECT_EQ(U_isp1dc(pts, -1, 1, 1e9), 0);  // no elements

    // Homogeneous distance: the weights count when both are rational.
    ControlPoint cps[3] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1.5}};
    EXPECT_EQ(U_isp1dc(cps, 2, 2, 0.5), 1);
    EXPECT_EQ(U_isp1dc(cps, 2, 2, 0.4), 0);
    cps[2].w = kNoW;  // one non-rational: the weight term is left out
    EXPECT_EQ(U_isp1dc(cps, 2, 2, 0.0), 1);

    // A 2 x 3 grid of Points closed in u (rows 0 and 2 equal) but not in v.
    Point g0[3] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    Point g1[3] = {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}};
    Point g2[3] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    Point *grid[3] = {g0, g1, g2};
    void **rows = reinterpret_cast<void **>(grid);
    EXPECT_EQ(U_isp2dc(rows, 2, 2, 1, 1, 0.0), 1);
    EXPECT_EQ(U_isp2dc(rows, 2, 2, 1, 2, 0.0), 0);
    EXPECT_EQ(U_isp2dc(rows, 2, 2, 1, 3, 0.0), 0);
    EXPECT_EQ(U_isp2dc(rows, 2, 2, 1, 2, 2.0), 1);  // columns 0 and 2 are 2 apart
    EXPECT_EQ(U_isp2dc(rows, 2, 2, 1, 3, 2.0), 1);
    EXPECT_EQ(U_isp2dc(rows, 2, 2, 1, 4, 2.0), 0);
    for (short kind : {0, 3}) EXPECT_EQ(U_isp2dc(rows, 2, 2, kind, 1, 2.0), 0);

    ControlPoint c0[2] = {{0, 0, kNoZ, kNoW}, {3, 4, kNoZ, kNoW}};
    ControlPoint c1[2] = {{1, 0, kNoZ, kNoW}, {4, 4, kNoZ, kNoW}};
    ControlPoint *cgrid[2] = {c0, c1};
    void **crows = reinterpret_cast<void **>(cgrid);
    EXPECT_EQ(U_isp2dc(crows, 1, 1, 2, 1, 1.0), 1);  // rows 1 apart
    EXPECT_EQ(U_isp2dc(crows, 1, 1, 2, 1, below(1.0)), 0);
    EXPECT_EQ(U_isp2dc(crows, 1, 1, 2, 2, 5.0), 1);  // columns 5 apart
    EXPECT_EQ(U_isp2dc(crows, 1, 1, 2, 3, 4.9), 0);
}

}  // namespace
