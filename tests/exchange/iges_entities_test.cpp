// IGES rational B-spline entities and their periodic forms: the records
// built from entity data evaluate like the entity (against the reference
// evaluator written from the recursive definition), are clamped on exactly
// the entity's range, and every count is checked before it is used.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "basis/spline_reference.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

using namespace kwtest;

// Stored in wz when a point has no z. A 2-D record is recognised by comparing with this value, so
// arithmetic on wz must first replace it by 0.
constexpr double Z = KW_ABSENT_Z;
// Stored in w when a record is non-rational. Inside CurveEntity the weight vector of the same name
// hides this constant.
constexpr double W = KW_ABSENT_W;

// Entity data of a curve (126), with the evaluation of the entity itself.
struct CurveEntity {
    // Index of the last point, not a count: P and W need K+1 values and T needs K+M+2. With K = 2
    // and M = 2 that is 3 points and 6 knots.
    long K;
    short M;
    std::vector<double> T, W;
    std::vector<Point> P;
    // The range the built curve is cut to. at() ignores it and evaluates on the full knots, so a
    // clipped copy can be compared with its source.
    double V[2];

    // Passes the raw arrays on without comparing their sizes with K and M, so a test that changes
    // K has to extend T, W and P as well. Returns the status of N_igs126, 0 on success and 1 on
    // refusal.
    short build(Curve *out, AllocationStack *s) {
        U_inicur(out);
        return N_igs126(K, M, T.data(), W.data(), P.data(), V, out, s);
    }
    // Weights the Euclidean points first, because the reference evaluator takes homogeneous
    // points. The result depends only on entity data and not on any record, which makes it the
    // expected value for value().
    Point at(double u) const {
        std::vector<ControlPoint> C;
        for (long i = 0; i <= K; ++i)
            C.push_back({W[i] * P[i].x, W[i] * P[i].y, W[i] * P[i].z, W[i]});
        return kwref::curve_point(C, M, T, u, 1);
    }
};

// m is the index of the last knot, hence the + 1. The copy stays usable when the same Curve is
// built again.
std::vector<double> knots_of(const Curve *c) {
    return std::vector<double>(c->knt->U, c->knt->U + c->knt->m + 1);
}
std::vector<ControlPoint> points_of(const Curve *c) {
    return std::vector<ControlPoint>(c->pol->Pw, c->pol->Pw + c->pol->n + 1);
}
// The counterpart of CurveEntity::at: the same reference evaluator, but fed with the knots and
// points that the routine under test produced.
Point value(const Curve *c, double u) { return kwref::curve_point(points_of(c), c->p, knots_of(c), u, 1); }

double distance(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// End multiplicity p+1, interior at most p, range exactly [a, b].
::testing::AssertionResult clamped_on(const std::vector<double> &U, long p, double a, double b) {
    // The index arithmetic below needs at least 2(p+1) knots. The size is cast to signed so that
    // the subtractions cannot wrap.
    const long m = static_cast<long>(U.size()) - 1;
    // Compared without tolerance: the range ends have to be stored as the given doubles, not as
    // values recomputed near them.
    for (long i = 0; i <= p; ++i)
        if (U[i] != a || U[m - i] != b) return ::testing::AssertionFailure() << "end knots";
    // One knot further in must already differ. For {0,0,0,1,1,1} and p = 2, m is 5, and U[3] = 1
    // and U[2] = 0 pass.
    if (U[p + 1] == a || U[m - p - 1] == b) return ::testing::AssertionFailure() << "end run above p+1";
    // Equal knots p places apart mean a run of p+1. For p = 2, {0,0,0,1,1,1,2,2,2} fails at i = 3,
    // where U[3] == U[5], while {0,0,0,1,1,2,2,2} has no window to test. The bounds keep both
    // knots of a window out of the end runs.
    for (long i = p + 1; i + p <= m - p - 1; ++i)
        if (U[i] == U[i + p]) return ::testing::AssertionFailure() << "interior run above p at " << i;
    return ::testing::AssertionSuccess();
}

// A linear congruential generator with a fixed start, so each object repeats the same sequence and
// a failing trial can be reproduced on any run.
class Random {
public:
    double next() {
        // Relies on unsigned overflow, which wraps and is well defined.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 53 bits and the divisor is 2^53, so the result lies in [0, 1) and is
        // exactly representable.
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
private:
    unsigned long long state_ = 12345;
};

// Makes a clamped entity on [0, t]: M+1 zeros, K-M interior knots and M+1 copies of t, which adds
// up to K+M+2. For K = 7 and M = 2 that is 3 + 5 + 3 = 11.
CurveEntity random_entity(Random &r, long K, short M, bool rational) {
    CurveEntity e{K, M, {}, {}, {}, {0, 1}};
    for (long i = 0; i <= M; ++i) e.T.push_back(0.0);
    double t = 0.0;
    // Steps of at least 0.2 keep the interior knots simple and well apart, so no trial depends on
    // nearly equal knots.
    for (long i = 1; i <= K - M; ++i) e.T.push_back(t += 0.2 + r.next());
    t += 0.2 + r.next();
    for (long i = 0; i <= M; ++i) e.T.push_back(t);
    for (long i = 0; i <= K; ++i) {
        // Weights lie in [0.5, 1.5), or are exactly 1 so that the record comes out non-rational.
        // The non-rational case draws no number here, so the two kinds also get different points.
        e.W.push_back(rational ? 0.5 + r.next() : 1.0);
        e.P.push_back({4 * r.next() - 2, 4 * r.next() - 2, 4 * r.next() - 2});
    }
    // The 1 given at construction was a placeholder; the full range ends at the last knot, which
    // is known only now.
    e.V[1] = t;
    return e;
}

class IgesEntities : public StackTest {};

// ---- weights and points -----------------------------------------------

TEST_F(IgesEntities, RationalityAndDimensionFromTheData) {
    // The three weights are equal but not 1. They have to cancel: the record is non-rational and x
    // = 3 is stored as 3, not as 2 * 3 = 6.
    CurveEntity e{2, 2, {0, 0, 0, 1, 1, 1}, {2, 2, 2}, {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}, {0, 1}};
    Curve c;
    ASSERT_EQ(e.build(&c, &stack), 0);
    EXPECT_EQ(U_iscurr(&c), 0);
    EXPECT_EQ(U_iscur3(&c), 0);  // every z 0: 2-D
    EXPECT_EQ(c.pol->Pw[1].wx, 3.0);
    EXPECT_EQ(c.pol->Pw[1].wz, Z);
    EXPECT_EQ(c.pol->Pw[1].w, W);
    // One non-zero z makes the whole curve 3-D. The expected stored value for this very large z is
    // nevertheless 0.0.
    e.P[2].z = 1e101;
    ASSERT_EQ(e.build(&c, &stack), 0);
    EXPECT_EQ(U_iscur3(&c), 1);
    EXPECT_EQ(c.pol->Pw[2].wz, 0.0);
    // Both limits are themselves accepted. The weights now differ, so the points are stored
    // multiplied: y = 4 with weight WMAX gives 4 * WMAX.
    e.W = {WMIN, WMAX, 1.0};
    ASSERT_EQ(e.build(&c, &stack), 0);
    EXPECT_EQ(c.pol->Pw[1].w, WMAX);
    EXPECT_EQ(c.pol->Pw[1].wy, 4 * WMAX);
    // One weight above the upper limit, three equal weights below the lower one, and a NaN. The
    // second set shows that equal weights are range-checked too, although they would cancel.
    const std::vector<std::vector<double>> bad = {
        {1, 1, WMAX * 1.01}, {WMIN / 2, WMIN / 2, WMIN / 2}, {1, NAN, 1}};
    for (const auto &w : bad) {
        e.W = w;
        EXPECT_EQ(e.build(&c, &stack), 1);
        EXPECT_EQ(NERR.code, 5);
        EXPECT_STREQ(NERR.name, "N_IGS126");
    }
}

// ---- knots and ranges -------------------------------------------------

TEST_F(IgesEntities, KnotAndRangeChecks) {
    // Eight knots for degree 3, passed with 7 as the index of the last one.
    double T1[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    double r01[2] = {0, 1};
    EXPECT_EQ(N_igsvkb(T1, 7, 3, r01), 0);
    // The first knot 5 lies above the second, so the sequence decreases and is refused, although 5
    // is outside the range asked for.
    double T2[9] = {5, 0, 0, 0, 1, 2, 2, 2, 2};
    double r02[2] = {0, 2};
    EXPECT_EQ(N_igsvkb(T2, 8, 3, r02), 1);
    EXPECT_EQ(NERR.code, 4);
    EXPECT_STREQ(NERR.name, "N_IGSVKB");
    // In turn an empty range, a start before the knots, an end beyond them and a NaN, for which
    // ordinary comparisons are false.
    double ranges[4][2] = {{0.5, 0.5}, {-0.1, 1}, {0, 1.1}, {NAN, 1}};
    for (auto &r : ranges) {
        // Clears the previous case's error, so that the code 4 seen below was set by this call.
        E_clrerr();
        EXPECT_EQ(N_igsvkb(T1, 7, 3, r), 1);
        EXPECT_EQ(NERR.code, 4);
    }
    EXPECT_EQ(N_igsvkb(T1, 2, 3, r01), 1);   // m < p: nothing read
    EXPECT_EQ(N_igsvkb(T1, 7, -1, r01), 1);  // p < 0
}

TEST_F(IgesEntities, ClampedEntityIsKeptAsItIs) {
    CurveEntity e{3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1}, {{0, 0, 1}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}}, {0, 1}};
    Curve c;
    ASSERT_EQ(e.build(&c, &stack), 0);
    // Vector equality on doubles: a range that already matches the clamped ends must not cause any
    // recomputation, which could change last digits.
    EXPECT_EQ(knots_of(&c), e.T);
    for (long i = 0; i <= 3; ++i) EXPECT_EQ(c.pol->Pw[i].wx, e.P[i].x);
    // A loose last knot is set to the range end and nothing else changes.
    e.K = 4;
    // With K = 4 and M = 3 the entity needs 9 knots and 5 points, so all three arrays grow with K.
    // The valid range ends at T[K+1] = 2, and the last knot 3 has no influence on it.
    e.T = {0, 0, 0, 0, 1, 2, 2, 2, 3};
    e.W.push_back(1);
    e.P.push_back({4, 1, 0});
    e.V[1] = 2;
    ASSERT_EQ(e.build(&c, &stack), 0);
    EXPECT_EQ(knots_of(&c), (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
    EXPECT_EQ(c.pol->n, 4);
    EXPECT_EQ(c.pol->Pw[4].wx, 4.0);
}

TEST_F(IgesEntities, CountsAreCheckedBeforeArraysAreRead) {
    Curve c;
    U_inicur(&c);
    double V[2] = {0, 1};
    // The null arrays are the point: a routine that read any of them before checking K would crash
    // here instead of returning 1.
    EXPECT_EQ(N_igs126(-1, 3, nullptr, nullptr, nullptr, V, &c, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_IGS126");
    // The knot count K+M+2 would be LONG_MAX + 2, so the check must work without forming that sum.
    EXPECT_EQ(N_igs126(LONG_MAX - 3, 3, nullptr, nullptr, nullptr, V, &c, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    // A degree out of range has its own code, 3, and is also refused before the null arrays are
    // touched.
    EXPECT_EQ(N_igs126(2, 29, nullptr, nullptr, nullptr, V, &c, &stack), 1);
    EXPECT_EQ(NERR.code, 3);
    // 0 <= K < M: no range fits the knots.
    double T[6] = {0, 0, 0, 1, 1, 1};
    double Wt[2] = {1, 1};
    Point P[2] = {{0, 0, 0}, {1, 1, 1}};
    // With K = 1 and M = 3 the range would run from T[3] = 1 to T[2] = 0. The counts themselves
    // pass, so the refusal comes from N_igsvkb and carries its name.
    EXPECT_EQ(N_igs126(1, 3, T, Wt, P, V, &c, &stack), 1);
    EXPECT_EQ(NERR.code, 4);
    EXPECT_STREQ(NERR.name, "N_IGSVKB");
    Surface s;
    U_inisur(&s);
    EXPECT_EQ(N_igs128(-1, 2, 2, 2, nullptr, nullptr, nullptr, nullptr, V, V, &s, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_IGS128");
    // Each count fits a 64-bit long, but the number of points is about 2^80, so the product has to
    // be checked and not just the factors.
    EXPECT_EQ(N_igs128(1L << 40, 1L << 40, 1, 1, nullptr, nullptr, nullptr, nullptr, V, V, &s, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
    // A direct clip with a range outside the knots.
    CurveEntity e{3, 3, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1}, {{0, 0, 1}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}}, {0, 1}};
    ASSERT_EQ(e.build(&c, &stack), 0);
    // Starts inside the knots [0, 1] and ends beyond them. N_igsccp refuses it under the name of
    // N_igsvkb, the check shared with the entity routines.
    double outside[2] = {0.5, 1.5};
    EXPECT_EQ(N_igsccp(&c, outside, &stack), 1);
    EXPECT_EQ(NERR.code, 4);
    EXPECT_STREQ(NERR.name, "N_IGSVKB");
}

// ---- clipping -------------------------------------------------------------

TEST_F(IgesEntities, ClippedCurvesEvaluateLikeTheEntity) {
    Random r;
    for (bool rational : {false, true})
        for (int trial = 0; trial < 6; ++trial) {
            // The degree cycles through 2, 3 and 4, which leaves 5, 4 and 3 interior knots.
            CurveEntity e = random_entity(r, 7, static_cast<short>(2 + trial % 3), rational);
            // For degree 4, T[M+4] is T[8], already the end knot, so the third range then also
            // covers a cut that reaches the end of the entity.
            const double t3 = e.T[e.M + 3], t4 = e.T[e.M + 4];
            // The ranges differ in how the cuts meet the knots: strictly inside a span, on a knot,
            // or at the start of the entity. Each needs a different number of knots inserted to
            // reach full end multiplicity.
            const double ranges[4][2] = {{0.25 * t3 + 0.75 * e.T[e.M + 2], 0.75 * t3 + 0.25 * e.T[e.M + 2]},  // one span
                                         {0.1 * t3, 0.5 * (t3 + t4)},  // across spans
                                         {e.T[e.M + 1], t4},           // at knots
                                         {0.0, 0.9 * e.V[1]}};
            for (const auto &range : ranges) {
                SCOPED_TRACE(testing::Message() << "rational " << rational << " trial " << trial
                                                << " [" << range[0] << ", " << range[1] << "]");
                // Only the copy is cut; e keeps its full range and supplies the expected values.
                CurveEntity clip = e;
                clip.V[0] = range[0];
                clip.V[1] = range[1];
                Curve c;
                ASSERT_EQ(clip.build(&c, &stack), 0);
                EXPECT_TRUE(clamped_on(knots_of(&c), c.p, range[0], range[1]));
                for (int k = 0; k <= 10; ++k) {
                    // The last sample is the range end itself, since the computed sum could round
                    // past it and leave the curve.
                    const double u = k == 10 ? range[1] : range[0] + (range[1] - range[0]) * k / 10.0;
                    EXPECT_LT(distance(value(&c, u), e.at(u)), 1e-12) << "u " << u;
                }
            }
        }
}

TEST_F(IgesEntities, ClippedSurfacesEvaluateLikeTheEntity) {
    Random r;
    for (bool rational : {false, true}) {
        const long K1 = 4, K2 = 5;
        const short M1 = 2, M2 = 3;
        // Only the knots and the range end of these two curves are used; the surface gets its own
        // points and weights below.
        CurveEntity cu = random_entity(r, K1, M1, false), cv = random_entity(r, K2, M2, false);
        std::vector<std::vector<double>> Wv(K1 + 1, std::vector<double>(K2 + 1));
        std::vector<std::vector<Point>> Pv(K1 + 1, std::vector<Point>(K2 + 1));
        std::vector<double *> Wr;
        std::vector<Point *> Pr;
        for (long i = 0; i <= K1; ++i) {
            for (long j = 0; j <= K2; ++j) {
                Wv[i][j] = rational ? 0.5 + r.next() : 1.0;
                Pv[i][j] = {4 * r.next(), 4 * r.next(), 4 * r.next()};
            }
            // The row pointers stay valid because Wv and Pv were created at full size and do not
            // grow afterwards.
            Wr.push_back(Wv[i].data());
            Pr.push_back(Pv[i].data());
        }
        double U[2] = {0.3 * cu.V[1], 0.8 * cu.V[1]}, V[2] = {0.1 * cv.V[1], 0.55 * cv.V[1]};
        Surface s;
        U_inisur(&s);
        ASSERT_EQ(N_igs128(K1, K2, M1, M2, cu.T.data(), cv.T.data(), Wr.data(), Pr.data(), U, V, &s, &stack), 0);
        const std::vector<double> Us(s.uknt->U, s.uknt->U + s.uknt->m + 1), Vs(s.vknt->U, s.vknt->U + s.vknt->m + 1);
        EXPECT_TRUE(clamped_on(Us, M1, U[0], U[1]));
        EXPECT_TRUE(clamped_on(Vs, M2, V[0], V[1]));
        for (int a = 0; a <= 4; ++a)
            for (int b = 0; b <= 4; ++b) {
                const double u = a == 4 ? U[1] : U[0] + (U[1] - U[0]) * a / 4;
                const double v = b == 4 ? V[1] : V[0] + (V[1] - V[0]) * b / 4;
                // Lower case sums the entity and upper case the built surface. Zs and Ws avoid the
                // names of the marker constants.
                double x = 0, y = 0, z = 0, w = 0, X = 0, Y = 0, Zs = 0, Ws = 0;
                // The side is worked out for each knot vector separately: U[1] is the end of the
                // clipped knots but an interior parameter of the entity, so one shared choice
                // could pick the wrong span.
                const short su = kwref::effective_side(cu.T, M1, u, 1), sv = kwref::effective_side(cv.T, M2, v, 1);
                for (long i = 0; i <= K1; ++i)
                    for (long j = 0; j <= K2; ++j) {
                        const double N = kwref::basis(cu.T, i, M1, u, su) * kwref::basis(cv.T, j, M2, v, sv);
                        x += N * Wv[i][j] * Pv[i][j].x;
                        y += N * Wv[i][j] * Pv[i][j].y;
                        z += N * Wv[i][j] * Pv[i][j].z;
                        w += N * Wv[i][j];
                    }
                const short tu = kwref::effective_side(Us, M1, u, 1), tv = kwref::effective_side(Vs, M2, v, 1);
                for (long i = 0; i <= s.net->n; ++i)
                    for (long j = 0; j <= s.net->m; ++j) {
                        const double N = kwref::basis(Us, i, M1, u, tu) * kwref::basis(Vs, j, M2, v, tv);
                        const ControlPoint &C = s.net->Pw[i][j];
                        X += N * C.wx;
                        Y += N * C.wy;
                        Zs += N * C.wz;
                        // A non-rational record holds the marker in w, not 1, so it must not enter
                        // the sum.
                        Ws += N * (rational ? C.w : 1.0);
                    }
                EXPECT_NEAR(X / Ws, x / w, 1e-12);
                EXPECT_NEAR(Y / Ws, y / w, 1e-12);
                EXPECT_NEAR(Zs / Ws, z / w, 1e-12);
            }
    }
}

// ---- surplus multiplicity --------------------------------------------------

TEST_F(IgesEntities, InteriorSurplusLeavesTheMidpointOfTheLimits) {
    // Degree 2, knot 1 of multiplicity 3 (p+1): limits P[2] and P[3].
    CurveEntity e{5, 2, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {1, 2, 1, 1, 1, 1},
                  {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {2, 0.5, 1}, {3, 1, 0}, {4, 0, 0}}, {0, 2}};
    Curve c;
    ASSERT_EQ(e.build(&c, &stack), 0);
    // One copy of the knot 1 goes, and one point with it: 9 knots and 6 points become 8 and 5.
    EXPECT_EQ(knots_of(&c), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(c.pol->n, 4);
    EXPECT_EQ(c.pol->Pw[2].wx, 2.0);   // (2 + 2) / 2
    EXPECT_EQ(c.pol->Pw[2].wy, 0.25);  // (0 + 0.5) / 2
    // The old P[4], moved down one place because P[2] and P[3] were merged.
    EXPECT_EQ(c.pol->Pw[3].wx, 3.0);
    // Multiplicity p+2 = 4: limits P[2] and P[4]; P[3] has no influence.
    e = CurveEntity{6, 2, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, {1, 1, 1, 1, 1, 1, 1},
                    {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {9, 9, 9}, {4, 0.5, 1}, {3, 1, 0}, {4, 0, 0}}, {0, 2}};
    ASSERT_EQ(e.build(&c, &stack), 0);
    EXPECT_EQ(knots_of(&c), (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
    // (2 + 4) / 2. The 9s of P[3] would show at once if that point were averaged in. Two knots and
    // two points are dropped here, so P[5] and P[6] end up at 3 and 4.
    EXPECT_EQ(c.pol->Pw[2].wx, 3.0);
    EXPECT_EQ(c.pol->Pw[2].wy, 0.25);
    EXPECT_EQ(c.pol->Pw[2].wz, 1.0);
    EXPECT_EQ(c.pol->Pw[3].wx, 3.0);
    EXPECT_EQ(c.pol->Pw[4].wx, 4.0);
}

TEST_F(IgesEntities, SurplusEndRunsKeepTheShape) {
    // (p+2)-fold start and end knots, range at the knot ends: P[0] and
    // P[5] have no influence and are the points dropped.
    CurveEntity e{6, 2, {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1}, {1, 1.5, 1, 2, 1, 1, 1},
                  {{9, 9, 9}, {0, 0, 0}, {1, 2, 0}, {2, 1, 1}, {3, 0, 0}, {4, 1, 0}, {9, 9, 9}}, {0, 1}};
    Curve c;
    ASSERT_EQ(e.build(&c, &stack), 0);
    EXPECT_TRUE(clamped_on(knots_of(&c), 2, 0, 1));
    // Seven points become five. The two placed at (9, 9, 9), first and last, must leave no trace
    // in the shape.
    EXPECT_EQ(c.pol->n, 4);
    for (int k = 0; k <= 10; ++k) EXPECT_LT(distance(value(&c, k / 10.0), e.at(k / 10.0)), 1e-12);
    // A clamped curve starts and ends on its outer points, which are now the old P[1] and P[5].
    EXPECT_LT(distance(value(&c, 0.0), Point{0, 0, 0}), 1e-15);
    EXPECT_LT(distance(value(&c, 1.0), Point{4, 1, 0}), 1e-15);
}

// ---- periodic forms -----------------------------------------------------------

struct PeriodicResult {
    // A value no successful call returns, so a refused call that wrote its output would be
    // noticed.
    long K = -7;
    double *T = nullptr, *W = nullptr;
    Point *P = nullptr;
};

// Takes copies so that callers can pass braced lists while the routine gets non-const pointers. K
// follows from the number of points, so a case selects K by its point count. PeriodicChecks shows
// that 0 in place of the flag 1 is refused.
short unwrap(std::vector<double> T, std::vector<double> Wt, std::vector<Point> P, short M,
             PeriodicResult *r, AllocationStack *s) {
    const long K = static_cast<long>(P.size()) - 1;
    return N_igspcn(K, M, T.data(), Wt.data(), P.data(), 1, &r->K, &r->T, &r->W, &r->P, s);
}

// Each coordinate encodes the index, so a point found in an output array tells which entity point
// it came from.
std::vector<Point> line_points(int count) {
    std::vector<Point> P;
    for (int i = 0; i < count; ++i) P.push_back({1.0 * i, 10.0 + i, -1.0 * i});
    return P;
}

TEST_F(IgesEntities, RunOfTheDegreeWrapsNothing) {
    PeriodicResult r;
    const std::vector<Point> P = line_points(5);
    // The period runs from T[2] = 0 to T[6] = 1, and the knot 1 is double, as high as the degree.
    // The outer knots are rebuilt from the period: 0 becomes double, 0.7 - 1 = -0.3 goes in front
    // and 0.3 + 1 = 1.3 at the end. The given -0.5, -0.2 and 1.4 do not survive.
    ASSERT_EQ(unwrap({-0.5, -0.2, 0, 0.3, 0.7, 1, 1, 1.4}, {1, 2, 3, 4, 5}, P, 2, &r, &stack), 0);
    EXPECT_EQ(r.K, 4);
    const double expected[8] = {-0.3, 0, 0, 0.3, 0.7, 1, 1, 1.3};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(r.T[i], expected[i], 1e-15) << i;
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(r.W[i], i + 1.0);
        EXPECT_EQ(r.P[i].x, P[i].x);
    }
}

TEST_F(IgesEntities, WrapCopiesPointsAroundTheSeam) {
    const struct {
        short M;
        std::vector<double> T;
        std::vector<int> order;  // entity index of each output point
    } cases[] = {
        {3, {-0.6, -0.4, -0.1, 0, 0.2, 0.5, 0.9, 1.2, 1.5, 1.7}, {5, 1, 2, 3, 4, 5, 1, 2}},
        {2, {-0.4, -0.1, 0, 0.2, 0.5, 0.9, 1.2, 1.5}, {4, 1, 2, 3, 4, 1}},
    };
    for (const auto &k : cases) {
        // A knot vector holds K+M+2 values, so the K+1 points are the knot count minus M and 1: 10
        // - 3 - 1 = 6 in the first case.
        const int count = static_cast<int>(k.T.size()) - k.M - 1;
        const std::vector<Point> P = line_points(count);
        // Weights differing only in W[0]: non-rational, every weight W[1].
        std::vector<double> Wt(count, 0.5);
        // Point 0 is absent from both expected orders, since the last point takes its place, so
        // its weight must not make the result rational.
        Wt[0] = 3;
        PeriodicResult r;
        ASSERT_EQ(unwrap(k.T, Wt, P, k.M, &r, &stack), 0);
        // With a simple seam knot the output gains M-1 points: 6 become 8 for M = 3, and 5 become
        // 6 for M = 2.
        ASSERT_EQ(r.K + 1, static_cast<long>(k.order.size()));
        for (size_t i = 0; i < k.order.size(); ++i) {
            EXPECT_EQ(r.P[i].y, P[k.order[i]].y) << "M " << k.M << " point " << i;
            EXPECT_EQ(r.W[i], 0.5);
        }
        // Rational: the same places, each point with its own weight.
        for (int i = 0; i < count; ++i) Wt[i] = 1.0 + 0.25 * i;
        ASSERT_EQ(unwrap(k.T, Wt, P, k.M, &r, &stack), 0);
        for (size_t i = 0; i < k.order.size(); ++i) {
            EXPECT_NEAR(r.P[i].y, P[k.order[i]].y, 1e-14);
            // Multiples of 0.25 are exact in binary and differ from point to point, so equality
            // also proves that each weight stayed with its point.
            EXPECT_EQ(r.W[i], Wt[k.order[i]]);
        }
    }
}

TEST_F(IgesEntities, PeriodicChecks) {
    PeriodicResult r;
    // The expected name tells which stage refused: knot patterns are judged in N_igspnk, counts
    // and degree in N_igspcn. In the first case the run of three 1s exceeds the degree 2.
    const struct {
        const char *what;
        std::vector<double> T;
        int points;
        short M;
        const char *name;
    } cases[] = {
        {"run longer than the degree", {-0.4, -0.1, 0, 0.2, 1, 1, 1, 1.3}, 5, 2, "N_IGSPNK"},
        {"all knots equal", {1, 1, 1, 1, 1, 1, 1, 1}, 5, 2, "N_IGSPNK"},
        {"K < M", {0, 0.1, 0.2, 0.3, 0.4, 0.5}, 2, 3, "N_IGSPCN"},
        {"M = 1", {0, 0.1, 0.2, 0.3, 0.4, 0.5}, 4, 1, "N_IGSPCN"},
    };
    for (const auto &k : cases) {
        E_clrerr();
        r.K = -7;
        EXPECT_EQ(unwrap(k.T, std::vector<double>(k.points, 1.0), line_points(k.points), k.M, &r, &stack), 1)
            << k.what;
        EXPECT_EQ(NERR.code, 14) << k.what;
        EXPECT_STREQ(NERR.name, k.name) << k.what;
        EXPECT_EQ(r.K, -7) << k.what;  // outputs untouched
    }
    // Knots, weights and counts are consistent here, so that only the flag 0 can cause the
    // refusal.
    double T[8] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
    double Wt[5] = {1, 1, 1, 1, 1};
    Point P[5] = {};
    EXPECT_EQ(N_igspcn(4, 2, T, Wt, P, 0, &r.K, &r.T, &r.W, &r.P, &stack), 1);
    EXPECT_STREQ(NERR.name, "N_IGSPCN");
    double X[16];
    long mout = 0;
    EXPECT_EQ(N_igspnk(0, 3, T, 1, X, &mout), 1);
    EXPECT_STREQ(NERR.name, "N_IGSPNK");
    Point out[8];
    long nout = 0;
    EXPECT_EQ(N_igspnc(0, 5, P, 1, 1, &nout, out), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "N_IGSPNC");
    EXPECT_EQ(N_igspnc(1, 5, P, 1, 1, &nout, out), 0);  // a = c - 1 is enough
    EXPECT_EQ(nout, 6);
}

TEST_F(IgesEntities, UnwrappedPeriodicCurveIsSmoothAtTheSeam) {
    // K = 6 and M = 3 put the period between T[3] = 0 and T[9] = 1.6. The output index becomes 6 +
    // 3 - 1 = 8. P[0] at (9, 9, 9) must be replaced by P[6], or the seam would not close.
    const std::vector<double> T = {-0.9, -0.5, -0.2, 0, 0.3, 0.45, 0.8, 1.1, 1.4, 1.6, 2.0};
    std::vector<Point> P = {{9, 9, 9}, {0, 0, 0}, {2, 1, 0}, {3, 3, 1}, {1, 4, 0}, {-1, 2, 0.5}, {-1, 0, 0}};
    PeriodicResult r;
    ASSERT_EQ(unwrap(T, std::vector<double>(7, 1.0), P, 3, &r, &stack), 0);
    ASSERT_EQ(r.K, 8);
    double V[2] = {T[3], T[3 + 6]};
    Curve c;
    U_inicur(&c);
    ASSERT_EQ(N_igs126(r.K, 3, r.T, r.W, r.P, V, &c, &stack), 0);
    const std::vector<double> U = knots_of(&c);
    const std::vector<ControlPoint> Q = points_of(&c);
    // A cubic with simple knots is continuous up to its second derivative, so orders 0 to 2 must
    // agree across the seam and order 3 need not.
    for (int k = 0; k <= 2; ++k) {
        double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
        for (long i = 0; i < static_cast<long>(Q.size()); ++i) {
            // Each end is differentiated from inside the range, with side 1 at the start and 2 at
            // the end. The weights are equal, so plain sums over the points suffice and no
            // quotient rule is needed.
            const double a = kwref::basis_derivative(U, i, 3, V[0], k, 1);
            const double b = kwref::basis_derivative(U, i, 3, V[1], k, 2);
            const double z = Q[i].wz == Z ? 0.0 : Q[i].wz;
            start[0] += a * Q[i].wx, start[1] += a * Q[i].wy, start[2] += a * z;
            end[0] += b * Q[i].wx, end[1] += b * Q[i].wy, end[2] += b * z;
        }
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(start[d], end[d], 1e-9 * (1 + std::fabs(start[d]))) << "order " << k;
    }
}

TEST_F(IgesEntities, PeriodicSurfaceInBothDirections) {
    const long K1 = 3, K2 = 4;
    std::vector<double> S = {-0.3, 0, 0.4, 0.7, 1.0, 1.2, 1.5};           // M1 = 2, s = 1
    std::vector<double> T = {-0.5, -0.2, 0, 0.1, 0.4, 0.6, 0.9, 1.3, 1.4}; // M2 = 3, s = 1
    std::vector<std::vector<double>> Wv(K1 + 1, std::vector<double>(K2 + 1));
    std::vector<std::vector<Point>> Pv(K1 + 1, std::vector<Point>(K2 + 1));
    std::vector<double *> Wr;
    std::vector<Point *> Pr;
    for (long i = 0; i <= K1; ++i) {
        for (long j = 0; j <= K2; ++j) {
            // Eighths are exact in binary, which allows the equality test on the weights below.
            Wv[i][j] = 1.0 + 0.125 * (i + 2 * j);
            Pv[i][j] = {1.0 * i, 1.0 * j, 10.0 * i + j};
        }
        Wr.push_back(Wv[i].data());
        Pr.push_back(Pv[i].data());
    }
    long K1o = 0, K2o = 0;
    double *So = nullptr, *To = nullptr, **Wo = nullptr;
    Point **Po = nullptr;
    ASSERT_EQ(N_igspsn(K1, K2, 2, 3, S.data(), T.data(), Wr.data(), Pr.data(), 3, 1, &K1o, &K2o, &So, &To,
                       &Wo, &Po, &stack),
              0);
    // 3 + 2 - 1 = 4 along u and 4 + 3 - 1 = 6 along v: each direction grows by its own degree less
    // the seam multiplicity 1.
    ASSERT_EQ(K1o, 4);
    ASSERT_EQ(K2o, 6);
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 6; ++j) {
            // Points 1 to K repeat and point 0 is not used. Along u, i = 0 gives 1 + 2 % 3 = 3 and
            // i = 4 gives 1 + 6 % 3 = 1. Along v, j = 6 gives 1 + 9 % 4 = 2.
            const long ei = 1 + (i - 1 + 3) % 3, ej = 1 + (j - 1 + 4) % 4;
            EXPECT_NEAR(Po[i][j].z, Pv[ei][ej].z, 1e-13) << i << "," << j;
            EXPECT_EQ(Wo[i][j], Wv[ei][ej]) << i << "," << j;
        }
    EXPECT_EQ(N_igspsn(K1, K2, 2, 3, S.data(), T.data(), Wr.data(), Pr.data(), 4, 1, &K1o, &K2o, &So, &To,
                       &Wo, &Po, &stack),
              1);
    EXPECT_EQ(NERR.code, 13);
    EXPECT_STREQ(NERR.name, "N_IGSPSN");
    // One direction: v only, non-rational.
    for (auto &row : Wv) std::fill(row.begin(), row.end(), 2.0);
    ASSERT_EQ(N_igspsn(K1, K2, 2, 3, S.data(), T.data(), Wr.data(), Pr.data(), 2, 1, &K1o, &K2o, &So, &To,
                       &Wo, &Po, &stack),
              0);
    EXPECT_EQ(K1o, 3);
    EXPECT_EQ(K2o, 6);
    EXPECT_EQ(Po[2][0].z, Pv[2][4].z);
    EXPECT_EQ(Wo[2][0], 2.0);
}

// ---- heap failures -------------------------------------------------------------

TEST_F(IgesEntities, EveryAllocatingRoutineReportsAnExhaustedHeap) {
    Random r;
    CurveEntity e = random_entity(r, 6, 3, true);
    // The order matters: V[0] is taken from the full end before V[1] shrinks. Both cuts then fall
    // inside the knots, so both ends need clipping.
    e.V[0] = 0.3 * e.V[1];
    e.V[1] *= 0.7;
    // The callback tells the helper whether the routine reported the failure, which here means a
    // return value of 1.
    for_each_heap_failure([&](AllocationStack *s) {
        Curve c;
        return e.build(&c, s) == 1;
    });
    // Surplus removal alone: an interior run of p+1 on a record of the stack.
    for_each_heap_failure([&](AllocationStack *s) {
        // Getting the record can itself hit the failing allocation; a null result counts as
        // reported.
        Curve *c = S_getcur(5, 2, 8, s);
        if (!c) return true;
        const double U[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
        std::copy(U, U + 9, c->knt->U);
        for (long i = 0; i <= 5; ++i) c->pol->Pw[i] = {1.0 * i, 0, Z, W};
        return N_igscsk(c, s) == 1;
    });
    const long K1 = 3, K2 = 3;
    std::vector<double> S = {0, 0, 0, 0.5, 1, 1, 1}, T = {-0.3, 0, 0.4, 0.7, 1.0, 1.2, 1.5};
    std::vector<std::vector<double>> Wv(K1 + 1, std::vector<double>(K2 + 1, 1.0));
    std::vector<std::vector<Point>> Pv(K1 + 1, std::vector<Point>(K2 + 1, Point{1, 2, 3}));
    // A single different weight makes the surface rational, so the weighted points take part in
    // the run.
    Wv[1][2] = 1.5;
    std::vector<double *> Wr;
    std::vector<Point *> Pr;
    for (long i = 0; i <= K1; ++i) {
        Wr.push_back(Wv[i].data());
        Pr.push_back(Pv[i].data());
    }
    // V lies within [T[2], T[4]] = [0.4, 1.0], the part of the unclamped knots on which the
    // surface is defined.
    double U[2] = {0.25, 0.75}, V[2] = {0.45, 0.95};
    for_each_heap_failure([&](AllocationStack *s) {
        Surface out;
        U_inisur(&out);
        return N_igs128(K1, K2, 2, 2, S.data(), T.data(), Wr.data(), Pr.data(), U, V, &out, s) == 1;
    });
    for_each_heap_failure([&](AllocationStack *s) {
        PeriodicResult res;
        return unwrap({-0.4, -0.1, 0, 0.2, 0.5, 0.9, 1.2, 1.5}, {1, 1, 2, 1, 1}, line_points(5), 2, &res, s) == 1;
    });
    // T serves both directions because S ends in three 1s, a run above the degree 2, which the
    // periodic check would refuse.
    for (short direction : {1, 2, 3})
        for_each_heap_failure([&](AllocationStack *s) {
            long a = 0, b = 0;
            double *So = nullptr, *To = nullptr, **Wo = nullptr;
            Point **Po = nullptr;
            return N_igspsn(K1, K2, 2, 2, T.data(), T.data(), Wr.data(), Pr.data(), direction, 1, &a, &b, &So,
                            &To, &Wo, &Po, s) == 1;
        });
}

}  // namespace
