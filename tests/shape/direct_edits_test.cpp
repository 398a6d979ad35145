// Axial deformation, weight modification and control-point repositioning:
// rotations and scalings with known results, moved points at the distance
// asked for (checked with an independent evaluator), refusals that leave
// the record bit for bit as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::TestCurve;
using kwtest::TestFunction;
using kwtest::TestSurface;
using kwtools::reference_point;

const double kPi = std::acos(-1.0);

// Degree-1 profiles on [-10, 10]: a constant, and f(t) = t.
TestFunction constant_profile(double c) { return TestFunction({c, c}, 1, {-10, -10, 10, 10}); }
// Linear interpolation between the values -10 and 10 over the same range returns the parameter: at
// t = 3 it gives 0.35 * (-10) + 0.65 * 10 = 3.
TestFunction identity_profile() { return TestFunction({-10, 10}, 1, {-10, -10, 10, 10}); }

// Compares raw bytes, so even a change from 0.0 to -0.0 counts as a difference, which == on
// doubles would miss. The length comes from a; b must point to at least as many control points.
bool same_bits(const std::vector<ControlPoint> &a, const ControlPoint *b) {
    return std::memcmp(a.data(), b, a.size() * sizeof(ControlPoint)) == 0;
}

class DirectEditTest : public ::testing::Test {
protected:
    // The error record NERR is shared by the tests, so it is cleared first; otherwise a code left
    // by one refusal could be taken for the result of the next test.
    void SetUp() override { E_clrerr(); }
};

// Runs the single-point routine on each kind of deformation, with results that can be worked out
// by hand. The profile is evaluated at the point's coordinate along axis, and the size of the
// change is a * f.
TEST_F(DirectEditTest, AxialDeformationOfOnePoint) {
    struct Case {
        const char *label;
        // Axes count 1, 2, 3 for x, y, z. Kind 1 scales coordinate axis2, kind 2 scales the two
        // coordinates across axis, kind 3 turns about axis, and kind 4 adds to coordinate axis2.
        short kind, axis, axis2;
        bool linear;  // f(t) = t, else the constant c
        double c, a;
        Point P, want;
    };
    // The product a * f is a factor for kinds 1 and 2, an angle in half turns for kind 3 and an
    // offset for kind 4. Thus 1 * 0.5 is a quarter turn, and the shear takes y = 2 at x = 3 to 2 +
    // 0.1 * 3 = 2.3. When axis2 equals axis, kinds 1 and 4 leave the point alone.
    const Case cases[] = {
        {"scale the axis itself: no change", 1, 1, 1, false, 1, 3, {1, 2, 3}, {1, 2, 3}},
        {"scale one coordinate", 1, 2, 3, false, 1, 2, {1, 2, 3}, {1, 2, 6}},
        {"scale across z", 2, 3, 1, false, 1, 2, {1, 2, 3}, {2, 4, 3}},
        {"quarter turn about z", 3, 3, 1, false, 0.5, 1, {1, 0, 5}, {0, 1, 5}},
        {"quarter turn about x", 3, 1, 1, false, 0.5, 1, {4, 1, 0}, {4, 0, 1}},
        {"quarter turn about y", 3, 2, 1, false, 0.5, 1, {0, 7, 1}, {1, 7, 0}},
        {"half turn about z", 3, 3, 2, false, 1, 1, {1, 2, 3}, {-1, -2, 3}},
        {"shear: y grows by x/10", 4, 1, 2, true, 0, 0.1, {3, 2, 1}, {3, 2.3, 1}},
        {"shift along the axis itself: no change", 4, 2, 2, true, 0, 5, {3, 2, 1}, {3, 2, 1}},
    };
    for (const Case &c : cases) {
        TestFunction f = c.linear ? identity_profile() : constant_profile(c.c);
        // The routine overwrites its argument, so it works on a copy and the table stays intact.
        Point P = c.P;
        ASSERT_EQ(G_traaxl(&P, f.get(), c.a, c.kind, c.axis, c.axis2), 0) << c.label;
        // A small tolerance is needed because the cosine of a quarter turn comes out near 6e-17 in
        // doubles, not as an exact zero.
        EXPECT_NEAR(P.x, c.want.x, 1e-14) << c.label;
        EXPECT_NEAR(P.y, c.want.y, 1e-14) << c.label;
        EXPECT_NEAR(P.z, c.want.z, 1e-14) << c.label;
    }
}

TEST_F(DirectEditTest, AxialDeformationRefusalsLeaveThePoint) {
    struct Case {
        short kind, axis, axis2;
        Point P;
        // The code and the reporting routine are checked together: 13 is a bad kind or axis
        // reported by G_TRAAXL, while 6 comes up from the profile evaluation in N_CFNEVN.
        long code;
        const char *name;
    };
    // Kinds 0 and 5 sit just outside the valid 1 to 4, axis 0 and axis2 4 just outside 1 to 3. The
    // last row has two faults at once and so pins down which one is reported.
    const Case cases[] = {
        {5, 1, 1, {1, 2, 3}, 13, "G_TRAAXL"},  {1, 0, 1, {1, 2, 3}, 13, "G_TRAAXL"},
        {1, 1, 4, {1, 2, 3}, 13, "G_TRAAXL"},  {0, 3, 1, {1, 2, 3}, 13, "G_TRAAXL"},
        {1, 1, 1, {11, 2, 3}, 6, "N_CFNEVN"},  // outside the profile's range
        {5, 1, 1, {11, 2, 3}, 6, "N_CFNEVN"},  // the profile is evaluated before the kind test
    };
    TestFunction f = constant_profile(1);
    for (const Case &c : cases) {
        Point P = c.P;
        EXPECT_EQ(G_traaxl(&P, f.get(), 2, c.kind, c.axis, c.axis2), 1);
        kwtools::expect_error(c.code, c.name);
        EXPECT_EQ(std::memcmp(&P, &c.P, sizeof P), 0);
    }
}

// Checks the curve routine against the single-point routine already tested above: each control
// point is projected, deformed alone and compared with what the curve now holds. The surface part
// then compares evaluated points instead of control points.
TEST_F(DirectEditTest, CurvesAndSurfacesDeformEveryControlPointWithWeightsKept) {
    TestFunction f = identity_profile();
    for (bool rational : {false, true}) {
        TestCurve base = rational ? kwtest::unit_circle() : kwtest::clamped_cubic(6);
        std::vector<ControlPoint> before = base.points();
        // Kind 3 about x with f(t) = t gives a twist whose angle grows along x: a control point at
        // x = 2 turns by 0.25 * 2 = 0.5 half turns, a quarter turn.
        ASSERT_EQ(N_shacax(base.get(), f.get(), 0.25, 3, 1, 1), 0);
        for (size_t i = 0; i < before.size(); ++i) {
            Point E;
            double w;
            A_mapcpt(before[i], &E, &w);
            ASSERT_EQ(G_traaxl(&E, f.get(), 0.25, 3, 1, 1), 0);
            const ControlPoint &P = base.points()[i];
            EXPECT_EQ(P.w, before[i].w);  // weights, and the non-rational marker, kept
            // In a non-rational curve w holds a marker and not a weight, so dividing by it would
            // be meaningless; the stored coordinates are then the Euclidean ones.
            const double s = rational ? P.w : 1.0;
            EXPECT_NEAR(P.wx / s, E.x, 1e-14);
            EXPECT_NEAR(P.wy / s, E.y, 1e-14);
            EXPECT_NEAR(P.wz / s, E.z, 1e-14);
        }
    }
    // An affine deformation (constant profile) maps every curve point alike.
    TestFunction two = constant_profile(1);
    TestSurface s = kwtest::bicubic_patch(5, 4);
    // The deformation works in place, so a second identical patch is built to serve as the
    // reference.
    TestSurface original = kwtest::bicubic_patch(5, 4);
    ASSERT_EQ(N_shasax(s.get(), two.get(), 2, 2, 3, 1), 0);
    for (double u : {0.0, 0.3, 0.77})
        for (double v : {0.1, 0.5, 1.0}) {
            const Point P = reference_point(original.get(), u, v);
            const Point Q = reference_point(s.get(), u, v);
            EXPECT_NEAR(Q.x, 2 * P.x, 1e-12);
            EXPECT_NEAR(Q.y, 2 * P.y, 1e-12);
            EXPECT_NEAR(Q.z, P.z, 1e-12);
        }
}

// A control point outside the profile's range must be found before anything is written. Points
// that could be deformed stand beside it, so a routine that stored results as it went would leave
// a half-changed record and fail the byte comparison.
TEST_F(DirectEditTest, AFailedAxialDeformationLeavesTheRecordAsItWas) {
    TestFunction f = constant_profile(1);
    // The last control point lies outside the profile's range along x.
    TestCurve c = kwtest::clamped_cubic(12);
    const std::vector<ControlPoint> before = c.points();
    EXPECT_EQ(N_shacax(c.get(), f.get(), 2, 2, 1, 1), 1);
    kwtools::expect_error(6, "N_CFNEVN");
    EXPECT_TRUE(same_bits(before, c.points().data()));

    TestSurface s = kwtest::bicubic_patch(12, 3);
    std::vector<std::vector<ControlPoint>> rows = s.rows();
    EXPECT_EQ(N_shasax(s.get(), f.get(), 2, 2, 1, 1), 1);
    kwtools::expect_error(6, "N_CFNEVN");
    // Rows are compared one at a time because each is its own array; a single memcmp over the
    // whole net would assume that they are contiguous.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(same_bits(rows[i], s.rows()[i].data()));

    // A 2-D curve comes back 3-D with z = 0.
    TestCurve flat({{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, {1, 2, KW_ABSENT_Z, KW_ABSENT_W}}, 1,
                   {0, 0, 1, 1});
    // The profile runs along z, which this curve does not have. The call must take the absent z as
    // 0, inside [-10, 10], and not feed the marker to the profile. The factor 3 * 1 then takes x
    // from 1 to 3.
    ASSERT_EQ(N_shacax(flat.get(), f.get(), 3, 2, 3, 1), 0);
    EXPECT_EQ(flat.points()[1].wz, 0.0);
    EXPECT_EQ(flat.points()[1].wx, 3.0);
}

// ---- weight modification --------------------------------------------------

// A rational cubic with uneven weights, and its 2-D twin.
TestCurve rational_cubic(bool flat = false) {
    std::vector<ControlPoint> P;
    // The end weights are 1 and the inner ones differ, so a mix-up of indices shows in the weight
    // returned; the tests below edit index 2, whose weight is 1.6.
    const double w[] = {1, 0.7, 1.6, 0.9, 1.2, 1};
    for (int i = 0; i < 6; ++i)
        P.push_back(kwtest::weighted_point(i, std::sin(i), flat ? 0.0 : std::cos(0.5 * i), w[i]));
    if (flat)
        for (ControlPoint &q : P) q.wz = KW_ABSENT_Z;
    // Six control points of degree 3 give three spans of width 1/3. The parameter 0.45 used below
    // lies in the middle span, where control points 1 to 4 act, so index 2 has an effect there.
    return TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(5, 3));
}

Point euclid_of(const ControlPoint &P) {
    Point E;
    double w;
    A_mapcpt(P, &E, &w);
    return E;
}

// Raising one weight pulls the curve point along the straight line to that control point. The
// routine is asked for a travel d and has to find the weight; the result is judged by distances
// measured with the independent evaluator.
TEST_F(DirectEditTest, WeightChangeMovesThePointExactlyTowardsTheControlPoint) {
    const double u = 0.45;
    const long i = 2;
    TestCurve c = rational_cubic();
    const Point E = euclid_of(c.points()[i]);
    const Point C0 = reference_point(c.get(), u);
    const double D0 = kwtest::dist3(E, C0);
    double w = 0, D = 0, R = 0;
    const double d = 0.3 * D0;
    ASSERT_EQ(N_shacmw(c.get(), i, u, d, &w, &D, &R, 1), 0);
    // The routine hands back the weight as it stood before the change, together with D and R. Mode
    // 2 depends on these three values, so the caller has to keep them between calls.
    EXPECT_EQ(w, 1.6);
    EXPECT_NEAR(D, D0, 1e-14);
    const Point C1 = reference_point(c.get(), u);
    // The distances to E and to C0 must come to D0 - d and d. They add up to D0, and just one
    // point, the one on the segment between C0 and E, can satisfy both.
    EXPECT_NEAR(kwtest::dist3(C1, E), D0 - d, 1e-12);
    EXPECT_NEAR(kwtest::dist3(C1, C0), d, 1e-12);  // on the segment towards E
    EXPECT_GT(c.points()[i].w, 1.6);
    const Point moved = euclid_of(c.points()[i]);
    EXPECT_NEAR(kwtest::dist3(moved, E), 0, 1e-14);  // the control point keeps its place

    // Mode 2 works from the mode-1 situation: the point ends 0.5 D0 from C0.
    ASSERT_EQ(N_shacmw(c.get(), i, u, 0.5 * D0, &w, &D, &R, 2), 0);
    // The distance is counted from the first position C0, not from where mode 1 left the point.
    // Moves that added up would end at 0.3 D0 + 0.5 D0 = 0.8 D0.
    EXPECT_NEAR(kwtest::dist3(reference_point(c.get(), u), C0), 0.5 * D0, 1e-12);
    // d = 0 restores the measured weight.
    ASSERT_EQ(N_shacmw(c.get(), i, u, 0, &w, &D, &R, 2), 0);
    // Exact equality is intended: the stored w has to survive the earlier mode-2 call unchanged,
    // or the curve could not be put back precisely.
    EXPECT_EQ(c.points()[i].w, 1.6);

    // A 2-D rational curve keeps its z marker.
    TestCurve flat = rational_cubic(true);
    ASSERT_EQ(N_shacmw(flat.get(), i, u, 0.1, &w, &D, &R, 1), 0);
    EXPECT_EQ(flat.points()[i].wz, KW_ABSENT_Z);
}

TEST_F(DirectEditTest, WeightChangeRefusalsLeaveTheCurve) {
    struct Case {
        const char *label;
        long i;
        double d;  // as a multiple of D (measured first)
        short mode;
        bool rational;
        long code;
    };
    // To reach the control point (d = D) the weight would have to be infinite, and to pass it (d >
    // D) negative, hence two separate codes. A non-rational curve has no weight to change. The
    // curve has indices 0 to 5, so 6 is the first invalid one.
    const Case cases[] = {
        {"d = D", 2, 1.0, 1, true, 14},          {"d > D", 2, 1.5, 1, true, 5},
        {"non-rational", 2, 0.1, 1, false, 14},  {"index n + 1", 6, 0.1, 1, true, 7},
        {"negative index", -1, 0.1, 1, true, 7}, {"mode 3", 2, 0.1, 3, true, 13},
    };
    for (const Case &k : cases) {
        TestCurve c = k.rational ? rational_cubic() : kwtest::clamped_cubic(5);
        const std::vector<ControlPoint> before = c.points();
        double w = 0, D = 0, R = 0;
        // For the non-rational case D stays 0 and so does d; the refusal rests on the missing
        // weights alone. D is also an output of the call, but k.d * D is computed before the call
        // can overwrite it.
        if (k.rational) D = kwtest::dist3(euclid_of(c.points()[2]), reference_point(c.get(), 0.45));
        EXPECT_EQ(N_shacmw(c.get(), k.i, 0.45, k.d * D, &w, &D, &R, k.mode), 1) << k.label;
        kwtools::expect_error(k.code, "N_SHACMW");
        EXPECT_TRUE(same_bits(before, c.points().data())) << k.label;
    }
    TestCurve c = rational_cubic();
    double w, D, R;
    // The parameter 1.5 lies past the last knot, 1. Only the code is compared here, not the name
    // of the routine that reports it.
    EXPECT_EQ(N_shacmw(c.get(), 2, 1.5, 0.1, &w, &D, &R, 1), 1);
    EXPECT_EQ(NERR.code, 6);
}

// A rational biquadratic patch.
TestSurface rational_patch() {
    // The weights cycle through 0.8, 1.0 and 1.2: point (1, 2) gets (1 + 4) % 3 = 2, so 0.8 + 0.2
    // * 2 = 1.2. With 4 by 3 points, swapping rows and columns cannot go unnoticed.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j < 3; ++j)
            row.push_back(kwtest::weighted_point(i, j, 0.3 * i * j - 0.2 * j * j,
                                                 0.8 + 0.2 * ((i + 2 * j) % 3)));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 2, 2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1});
}

TEST_F(DirectEditTest, SurfaceWeightChangeMovesThePointExactly) {
    TestSurface s = rational_patch();
    // At u = 0.4, in the first u span, rows 0 to 2 act, and v has a single span where all three
    // columns act. Point (1, 2) therefore influences the surface there.
    const double u = 0.4, v = 0.6, d = 0.05;
    const Point E = euclid_of(s.rows()[1][2]);
    const Point S0 = reference_point(s.get(), u, v);
    double w, D, R;
    ASSERT_EQ(N_shasmw(s.get(), 1, 2, u, v, d, &w, &D, &R, 1), 0);
    const Point S1 = reference_point(s.get(), u, v);
    EXPECT_NEAR(kwtest::dist3(S1, E), kwtest::dist3(S0, E) - d, 1e-12);
    EXPECT_NEAR(kwtest::dist3(S1, S0), d, 1e-12);
    // One past the last row, one past the last column and a negative row: each index is tested
    // against its own limit, as 3 is a valid row but not a valid column.
    for (auto [i, j] : {std::pair<long, long>{4, 0}, {0, 3}, {-1, 0}}) {
        EXPECT_EQ(N_shasmw(s.get(), i, j, u, v, d, &w, &D, &R, 1), 1);
        kwtools::expect_error(7, "N_SHASMW");
    }
    TestSurface plain = kwtest::bicubic_patch(4, 4);
    EXPECT_EQ(N_shasmw(plain.get(), 1, 1, u, v, d, &w, &D, &R, 1), 1);
    kwtools::expect_error(14, "N_SHASMW");
}

// ---- control-point repositioning -------------------------------------------

TEST_F(DirectEditTest, RepositioningMovesThePointByDAlongG) {
    for (bool rational : {false, true}) {
        TestCurve c = rational ? rational_cubic() : kwtest::clamped_cubic(5);
        const std::vector<ControlPoint> before = c.points();
        const double u = 0.45, d = 0.2;
        const Point G{1, 2, 2};  // length 3
        const Point C0 = reference_point(c.get(), u);
        // The rational basis function of control point 2 by the recursion.
        const std::vector<double> U = c.knot_values();
        // W is the rational denominator at u. Dividing the weighted basis value of control point 2
        // by it gives R, the fraction of that point's movement which reaches the curve. The marker
        // in a non-rational curve counts as weight 1.
        double W = 0;
        for (long j = 0; j <= 5; ++j)
            W += (rational ? before[j].w : 1.0) * kwref::basis(U, j, 3, u, 1);
        const double R = (rational ? before[2].w : 1.0) * kwref::basis(U, 2, 3, u, 1) / W;

        // The routine takes a list of control points and the share of the move for each. The
        // argument after them is the last index of the list, not its length, so 0 means one entry.
        long one[] = {2};
        double share[] = {1};
        double alpha = 0;
        ASSERT_EQ(N_shacrp(c.get(), one, share, 0, u, d, &alpha, 1, G), 0);
        // Moving the control point by alpha * G moves the curve point by R * alpha * G, of length
        // 3 * R * alpha. Setting this equal to d gives alpha = d / (3 R).
        EXPECT_NEAR(alpha, d / (3 * R), 1e-14);
        const Point moved = kwtest::sub(euclid_of(c.points()[2]), euclid_of(before[2]));
        kwtest::expect_point_near(moved, kwtest::scale(d / (3 * R), G), 1e-13);
        EXPECT_EQ(c.points()[2].w, before[2].w);
        const Point C1 = reference_point(c.get(), u);
        kwtest::expect_point_near(kwtest::sub(C1, C0), kwtest::scale(d / 3, G), 1e-13);

        // Mode 2 repeats the move: 2 d in all.
        ASSERT_EQ(N_shacrp(c.get(), one, share, 0, u, d, &alpha, 2, G), 0);
        // Unlike mode 2 of the weight change, which measures from the starting position, this mode
        // adds a further step: two moves of 0.2 make 0.4 along G.
        kwtest::expect_point_near(kwtest::sub(reference_point(c.get(), u), C0),
                                  kwtest::scale(2 * d / 3, G), 1e-13);
    }
}

TEST_F(DirectEditTest, RepositioningPrunesNegligibleShares) {
    TestCurve c = kwtest::clamped_cubic(7);  // spans of width 0.2
    const double u = 0.1;                    // only control points 0..3 are live
    long list[] = {1, 5, 6};
    // The shares are both input and output: an entry whose control point has no influence at u is
    // set to 0, and the caller can see which ones took part.
    double shares[] = {1, 1, 1};
    double alpha = 0;
    const std::vector<ControlPoint> before = c.points();
    ASSERT_EQ(N_shacrp(c.get(), list, shares, 2, u, 0.1, &alpha, 1, Point{0, 0, 1}), 0);
    EXPECT_EQ(shares[0], 1.0);
    EXPECT_EQ(shares[1], 0.0);
    EXPECT_EQ(shares[2], 0.0);
    EXPECT_TRUE(std::memcmp(&before[5], &c.points()[5], 2 * sizeof(ControlPoint)) == 0);

    // All shares pruned: 14, nothing moved, the pruned shares written.
    TestCurve d = kwtest::clamped_cubic(7);
    const std::vector<ControlPoint> d_before = d.points();
    long far[] = {5, 6};
    double far_shares[] = {1, 1};
    // With no share left, nothing can move the curve point and alpha would need a division by
    // zero. The curve stays intact but the share array does not, so a caller must refill it before
    // trying again.
    EXPECT_EQ(N_shacrp(d.get(), far, far_shares, 1, u, 0.1, &alpha, 1, Point{0, 0, 1}), 1);
    kwtools::expect_error(14, "N_SHACRP");
    EXPECT_TRUE(same_bits(d_before, d.points().data()));
    EXPECT_EQ(far_shares[0], 0.0);
}

TEST_F(DirectEditTest, RepositioningRefusals) {
    TestCurve c = kwtest::clamped_cubic(5);
    const std::vector<ControlPoint> before = c.points();
    double alpha = 1;
    double shares[] = {1, 1, 1};
    struct Case {
        const char *label;
        std::vector<long> list;
        short mode;
        Point G;
        long code;
    };
    // The curve has indices 0 to 5. In the first row the bad index 10 stands in the middle, so
    // testing just the last entry would miss it. The third row has a bad index and a bad mode, and
    // the index must win.
    const std::vector<Case> cases = {
        {"unsorted list past n", {0, 10, 5}, 1, {1, 0, 0}, 7},
        {"negative index", {-1, 2, 3}, 1, {1, 0, 0}, 7},
        {"index list tested before the mode", {0, 6, 5}, 4, {1, 0, 0}, 7},
        {"mode 3", {0, 2, 5}, 3, {1, 0, 0}, 13},
        {"G of length 0", {0, 2, 5}, 1, {0, 0, 0}, 14},
    };
    for (const Case &k : cases) {
        std::vector<long> list = k.list;
        EXPECT_EQ(N_shacrp(c.get(), list.data(), shares, 2, 0.5, 0.1, &alpha, k.mode, k.G), 1)
            << k.label;
        kwtools::expect_error(k.code, "N_SHACRP");
        EXPECT_TRUE(same_bits(before, c.points().data())) << k.label;
    }
    // A 2-D curve keeps its z markers.
    TestCurve flat({{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, {1, 2, KW_ABSENT_Z, KW_ABSENT_W}}, 1,
                   {0, 0, 1, 1});
    long one[] = {1};
    double s1[] = {1};
    // G has a z component on purpose: it must not be added to the marker, or the curve would stop
    // being recognised as two-dimensional.
    ASSERT_EQ(N_shacrp(flat.get(), one, s1, 0, 0.5, 0.1, &alpha, 1, Point{0, 1, 1}), 0);
    EXPECT_EQ(flat.points()[1].wz, KW_ABSENT_Z);
}

TEST_F(DirectEditTest, SurfaceRepositioningUsesLinearIndices) {
    TestSurface s = rational_patch();  // 4 x 3 net: index = row * 3 + column
    const double u = 0.4, v = 0.6, d = 0.1;
    const Point G{0, 0, 2};
    const Point S0 = reference_point(s.get(), u, v);
    // With three columns, 4 = 1 * 3 + 1 and 7 = 2 * 3 + 1. Point (1, 2) has index 5, between the
    // two, and is watched below to show that the list is not treated as a range.
    long list[] = {4, 7};  // (1, 1) and (2, 1)
    double shares[] = {1, 0.5};
    double alpha;
    const ControlPoint untouched = s.rows()[1][2];
    ASSERT_EQ(N_shasrp(s.get(), list, shares, 1, u, v, d, &alpha, 1, G), 0);
    // G has length 2 but only its direction counts: whatever the shares, the surface point moves
    // by d = 0.1 along z.
    kwtest::expect_point_near(kwtest::sub(reference_point(s.get(), u, v), S0), Point{0, 0, d},
                              1e-13);
    EXPECT_EQ(std::memcmp(&untouched, &s.rows()[1][2], sizeof untouched), 0);
    // The net has 4 * 3 = 12 points, so 11 is the last linear index and 12 the first one refused.
    long bad[] = {4, 12};
    EXPECT_EQ(N_shasrp(s.get(), bad, shares, 1, u, v, d, &alpha, 1, G), 1);
    kwtools::expect_error(7, "N_SHASRP");
}

}  // namespace
