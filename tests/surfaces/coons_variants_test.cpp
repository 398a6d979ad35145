// Coons variants (given correction surface, given corner twists, twists
// through four points) and the fitted correction surface.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Builds Coons surfaces from part of a known patch's data and measures how far they fall from that
// patch. A patch is cut into boundary and cross-derivative curves, which are copied onto a stack,
// handed to a builder and compared by sampling. Corner twists, given or solved from four points,
// go into N_ascbcc; a correction surface, given or fitted by N_ascgtn, goes into N_ascbc3.
// Refusals and heap failures are read from the status and the global error record, which is
// cleared before a test starts.
class CoonsVariants : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// The patch covers u in [0, 2] and v in [1, 2.5]. Unequal sides and a nonzero start make exchanged
// directions or an assumed unit range show up in the results.
constexpr double a = 0.0, b = 2.0, c = 1.0, d = 2.5;

// There is no division by a weight, so this holds only for non-rational points.
Point euclid(const ControlPoint &P) { return Point{P.wx, P.wy, P.wz}; }

// The mixed derivative of a bicubic Bezier net at its four corners: scale
// = 9 / (du dv) times the corner's second difference, taken inwards and
// negated once for each direction that runs backwards from the corner;
// [i][j] as CornerTwists.
struct Twists {
    Point K[2][2];
    // Row pointers into K, the form CornerTwists takes. Calls read and fill this object's own
    // array through them, so it must outlive the call.
    Point *rows[2] = {K[0], K[1]};
    CornerTwists get() { return rows; }
};

Twists bezier_twists(const Net &P, double scale) {
    Twists t;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const int r = i ? 3 : 0, s = j ? 3 : 0, r1 = i ? 2 : 1, s1 = j ? 2 : 1;
            // At corner P[0][3] only the second index runs backwards, so P[1][2] - P[1][3] -
            // P[0][2] + P[0][3] is the negative of the wanted difference. At P[3][3] both indices
            // run backwards and the two negations cancel.
            const double sign = (i == j) ? 1 : -1;
            const double f = sign * scale;
            Point D{P[r1][s1].wx - P[r1][s].wx - P[r][s1].wx + P[r][s].wx,
                    P[r1][s1].wy - P[r1][s].wy - P[r][s1].wy + P[r][s].wy,
                    P[r1][s1].wz - P[r1][s].wz - P[r][s1].wz + P[r][s].wz};
            t.K[i][j] = Point{f * D.x, f * D.y, f * D.z};
        }
    return t;
}

// Copies of the eight curves on a stack, in BoundarySide order.
struct Eight {
    Curve c[8];
    // N_ascbcc raises the degree of the curves it is given, so the builders get copies and B stays
    // usable as the reference. The copies end with the stack s.
    void copy(Boundaries &B, AllocationStack *s) {
        for (int k = 0; k < 8; ++k) c[k] = kwtools::copy_on(B.at(k), s);
    }
    short bc3(Surface *T, Surface *out, AllocationStack *s) {
        // Even entries are boundary curves, odd ones their cross derivatives: 0 and 2 run along v
        // at u = a and u = b, 4 and 6 run along u at v = c and v = d.
        OppositeCurvePair up = {&c[4], &c[6]}, ud = {&c[5], &c[7]};
        OppositeCurvePair vp = {&c[0], &c[2]}, vd = {&c[1], &c[3]};
        return N_ascbc3(up, ud, vp, vd, T, out, s, s);
    }
    short bcc(CornerTwists K, Surface *out, AllocationStack *s) {
        OppositeCurvePair up = {&c[4], &c[6]}, vp = {&c[0], &c[2]};
        return N_ascbcc(up, vp, K, out, s, s);
    }
};

TEST_F(CoonsVariants, CorrectionSurfaceInPlaceOfTheCornerPatch) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Stack stack;
    Eight e, f;
    e.copy(B, stack);
    f.copy(B, stack);
    // For a bicubic Bezier patch the corner patch is the patch itself.
    Surface S, R;
    U_inisur(&S);
    U_inisur(&R);
    // A Coons surface is the sum of two blended surfaces less the correction. Here all three equal
    // the patch P, so P + P - P must give P.
    ASSERT_EQ(e.bc3(B.surface->get(), &S, stack), 0);
    ASSERT_EQ(N_ascbbc(&f.c[0], &f.c[1], &f.c[2], &f.c[3], &f.c[4], &f.c[5], &f.c[6], &f.c[7], 1,
                       &R, stack, stack),
              0);
    EXPECT_LT(kwtools::surface_deviation(&S, &R, a, b, c, d), 1e-13);
    EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), a, b, c, d), 1e-13);
    EXPECT_TRUE(kwtools::same_net(B.surface->get(), bicubic_net()));
}

TEST_F(CoonsVariants, GivenTwistsRebuildABicubicPatch) {
    const Net net = bicubic_net();
    Boundaries B = boundaries_of(net, 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    // 3 * 3 from the two degrees over the side lengths: 9 / (2 * 1.5) = 3.
    Twists K = bezier_twists(net, 9 / ((b - a) * (d - c)));
    Stack stack;
    Eight e;
    e.copy(B, stack);
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(e.bcc(K.get(), &S, stack), 0);
    EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), a, b, c, d), 1e-12);
}

TEST_F(CoonsVariants, GivenTwistsOnLinearBoundariesAndZeroTwists) {
    const Net bilinear = make_net(1, 1, [](int i, int j) {
        return Point{2.0 * i, 1.5 * j, 0.4 * i + 0.3 * j + 0.5 * i * j};
    });
    Boundaries B = boundaries_of(bilinear, 1, 1, {a, a, b, b}, {c, c, d, d});
    Twists K;
    // Only 0.5 * i * j has a mixed derivative. With i = (u - a) / 2 and j = (v - c) / 1.5 it is
    // 0.5 / 3 = 1/6 in z at the four corners.
    const double k = 0.5 / ((b - a) * (d - c));
    for (auto &row : K.K)
        for (auto &t : row) t = Point{0, 0, k};
    Stack stack;
    Eight e;
    e.copy(B, stack);
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(e.bcc(K.get(), &S, stack), 0);
    EXPECT_EQ(S.p, 3);
    EXPECT_EQ(S.q, 3);
    // The boundary curves themselves come back raised from degree 1 to 3, not just the surface.
    for (int i : {0, 2, 4, 6}) EXPECT_EQ(e.c[i].p, 3);
    EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), a, b, c, d), 1e-13);

    // Zero twists: the cross derivative along u = a is the cubic C3'(a),
    // C3'(a), C4'(a), C4'(a) over [c, d].
    const Net net = bicubic_net();
    Boundaries C = boundaries_of(net, 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Twists zero;
    for (auto &row : zero.K)
        for (auto &t : row) t = Point{0, 0, 0};
    Eight z;
    z.copy(C, stack);
    Surface Z;
    U_inisur(&Z);
    ASSERT_EQ(z.bcc(zero.get(), &Z, stack), 0);
    // A cubic Bezier curve over [a, b] starts with the derivative 3 / (b - a), here 1.5, times its
    // first control point difference.
    const double f = 3 / (b - a);
    const ControlPoint T3 = diff(f, net[0][0], net[1][0]), T4 = diff(f, net[0][3], net[1][3]);
    // The doubled end points make this cubic's own derivative zero at c and d, which is what zero
    // twists demand.
    TestCurve want({T3, T3, T4, T4}, 3, bezier_knots(c, d));
    Curve D;
    U_inicur(&D);
    ASSERT_EQ(N_symcbn(&Z, 1, &D, stack), 0);
    for (int s = 0; s <= 10; ++s) {
        const double v = c + (d - c) * s / 10;
        // No span begins at v = d, so the last sample is evaluated with side 2 and the others with
        // side 1.
        EXPECT_LT(gap(reference_point(&D, v, s == 10 ? 2 : 1), reference_point(want.get(), v,
                                                                                 s == 10 ? 2 : 1)),
                  1e-12);
    }
}

TEST_F(CoonsVariants, TwistsThroughFourPoints) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    // These points need not lie on the patch. With fixed boundaries the surface depends linearly
    // on its four twists, so four points give four vector equations for four unknown vectors.
    Point Q[4] = {{0.8, 0.9, 1.0}, {1.5, 1.1, -0.3}, {0.6, 1.9, 0.4}, {1.2, 1.6, 0.9}};
    double u[4] = {0.5, 1.4, 0.6, 1.5}, v[4] = {1.3, 1.4, 2.1, 2.2};
    OppositeCurvePair up = {B.at(4), B.at(6)}, vp = {B.at(0), B.at(2)};
    Twists K;
    ASSERT_EQ(N_ascgt1(up, vp, Q, u, v, K.get()), 0);
    Stack stack;
    Eight e;
    e.copy(B, stack);
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(e.bcc(K.get(), &S, stack), 0);
    for (int k = 0; k < 4; ++k) EXPECT_LT(gap(reference_point(&S, u[k], v[k]), Q[k]), 1e-12) << k;

    // Refusals leave the twists as they were.
    const struct {
        const char *label;
        double u0, v0;
        long code;
    } bad[] = {{"on the boundary", 0.0, 1.3, 11},
               {"twice the same point", 1.4, 1.4, 11},
               {"outside the range", 2.5, 1.3, 6}};
    // Only the first point varies. At u = 0 the twists have no influence, so its equation is
    // empty; (1.4, 1.4) repeats the second point's equation. Both leave the system singular, code
    // 11. u = 2.5 lies beyond b = 2, code 6.
    for (const auto &k : bad) {
        SCOPED_TRACE(k.label);
        double uu[4] = {k.u0, 1.4, 0.6, 1.5}, vv[4] = {k.v0, 1.4, 2.1, 2.2};
        Twists T;
        for (auto &row : T.K)
            for (auto &t : row) t = Point{7, 7, 7};
        E_clrerr();
        EXPECT_EQ(N_ascgt1(up, vp, Q, uu, vv, T.get()), 1);
        EXPECT_EQ(NERR.code, k.code);
        for (auto &row : T.K)
            for (auto &t : row) EXPECT_EQ(t.x, 7.0);
    }
    TestCurve rational(kwtools::points_of(B.at(6)), 3, kwtools::knots_of(B.at(6)));
    U_curnrr(rational.get());
    OppositeCurvePair rp = {B.at(4), rational.get()};
    EXPECT_EQ(N_ascgt1(rp, vp, Q, u, v, K.get()), 1);
    expect_error(14, "N_ASCGT1");
    // The range ends one representable number above d: the two curves of a pair must agree
    // exactly, without a tolerance.
    TestCurve longer(kwtools::points_of(B.at(2)), 3, bezier_knots(c, std::nextafter(d, 3.0)));
    OppositeCurvePair lp = {B.at(0), longer.get()};
    EXPECT_EQ(N_ascgt1(up, lp, Q, u, v, K.get()), 1);
    expect_error(14, "N_ASCGT1");
    Eight h;
    // Copying is a preparation step of its own because bcc changes the curves in place; the status
    // checked is that of bcc.
    kwtools::for_each_prepared_failure([&](AllocationStack *s) { h.copy(B, s); },
                                       [&](AllocationStack *s) {
                                           Surface out;
                                           U_inisur(&out);
                                           return h.bcc(K.get(), &out, s);
                                       },
                                       [&](long k, short status) {
                                           EXPECT_EQ(status, 1) << k;
                                           EXPECT_EQ(NERR.code, 15) << k;
                                       });
    kwtest::for_each_heap_failure(
        [&](AllocationStack *) { return N_ascgt1(up, vp, Q, u, v, K.get()) == 1; });
}

// ---- the fitted correction surface ---------------------------------------

struct Points {
    std::vector<Point> Q;
    std::vector<double> u, v;
    // The highest index, not the count, as N_ascgtn takes it: 49 points give 48.
    long n() const { return static_cast<long>(Q.size()) - 1; }
};

Points inside(const Surface *S, int k) {
    Points p;
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= k; ++j) {
            // Dividing by k + 1 keeps the points off the boundary: k = 3 gives u = 0.5, 1, 1.5.
            const double u = a + (b - a) * i / (k + 1.0), v = c + (d - c) * j / (k + 1.0);
            p.Q.push_back(reference_point(S, u, v));
            p.u.push_back(u);
            p.v.push_back(v);
        }
    return p;
}

short fit(Boundaries &B, Points &p, long nu, long nv, double *U, double *V, Surface *T,
          AllocationStack *s, Curve *A0 = nullptr, Curve *A1 = nullptr, Curve *DA0 = nullptr) {
    // A null A0, A1 or DA0 selects the curve of B, so a test can replace a single one. Null U or V
    // is passed on, which leaves the choice of those knots to N_ascgtn.
    OppositeCurvePair up = {A0 ? A0 : B.at(4), A1 ? A1 : B.at(6)};
    OppositeCurvePair ud = {DA0 ? DA0 : B.at(5), B.at(7)};
    OppositeCurvePair vp = {B.at(0), B.at(2)}, vd = {B.at(1), B.at(3)};
    return N_ascgtn(up, ud, vp, vd, p.Q.data(), p.n(), p.u.data(), p.v.data(), nu, nv, U, V, T,
                    s);
}

Net six_by_six() {
    return make_net(5, 5, [](int i, int j) {
        return Point{0.4 * i + 0.05 * j * j, 0.3 * j - 0.04 * i * j,
                     0.2 * std::sin(i + 0.5 * j) + 0.1 * i};
    });
}

TEST_F(CoonsVariants, FittedCorrectionRebuildsABicubicSpline) {
    std::vector<double> U = kwtest::clamped_uniform_knots(5, 3, a, b);
    std::vector<double> V = kwtest::clamped_uniform_knots(5, 3, c, d);
    Boundaries B = boundaries_of(six_by_six(), 3, 3, U, V);
    // These are 49 points for four unknowns: the curves fix the two outer rings of the 6 x 6 net,
    // leaving indices 2 and 3 in both directions.
    Points p = inside(B.surface->get(), 7);
    Stack stack;
    Surface T;
    ASSERT_EQ(fit(B, p, 5, 5, U.data(), V.data(), &T, stack), 0);
    EXPECT_EQ(T.net->n, 5);
    EXPECT_EQ(T.net->m, 5);
    Eight e;
    e.copy(B, stack);
    Surface S;
    U_inisur(&S);
    // With the knots of the original spline the exact correction lies in the fitted space, so only
    // rounding separates the result from the original.
    ASSERT_EQ(e.bc3(&T, &S, stack), 0);
    EXPECT_LT(kwtools::surface_deviation(&S, B.surface->get(), a, b, c, d), 1e-10);
}

TEST_F(CoonsVariants, FittedCorrectionRingsAndBoundaryPoints) {
    std::vector<double> U = kwtest::clamped_uniform_knots(6, 3, a, b);
    std::vector<double> V = kwtest::clamped_uniform_knots(5, 3, c, d);
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> Ur(a, b), Vr(c, d), Z(-1, 1);
    Points p;
    for (int k = 0; k < 40; ++k) {
        p.Q.push_back(Point{Z(gen), Z(gen), Z(gen)});
        p.u.push_back(Ur(gen));
        p.v.push_back(Vr(gen));
    }
    Points q = p, r = p;
    for (auto &P : q.Q) P.z += 5;
    // One point on each side of the rectangle. The free control points have basis value zero
    // there, so even the distant (9, 9, 9) must not move the fit.
    const double on[][2] = {{a, 1.3}, {b, 2.0}, {0.7, c}, {1.1, d}};
    for (const auto &o : on) {
        r.Q.push_back(Point{9, 9, 9});
        r.u.push_back(o[0]);
        r.v.push_back(o[1]);
    }
    Stack stack;
    Surface Tp, Tq, Tr;
    ASSERT_EQ(fit(B, p, 6, 5, U.data(), V.data(), &Tp, stack), 0);
    ASSERT_EQ(fit(B, q, 6, 5, U.data(), V.data(), &Tq, stack), 0);
    ASSERT_EQ(fit(B, r, 6, 5, U.data(), V.data(), &Tr, stack), 0);
    for (long i = 0; i <= 6; ++i)
        for (long j = 0; j <= 5; ++j) {
            // The two outer rows and columns. Free are i = 2..4 and j = 2..3, six of the 42
            // control points.
            const bool ring = i < 2 || i > 4 || j < 2 || j > 3;
            if (ring) {
                // The rings come from the curves alone, so data shifted by 5 in z must not change
                // a bit.
                EXPECT_TRUE(kwtools::same_bits(Tp.net->Pw[i][j], Tq.net->Pw[i][j]));
            }
            EXPECT_LT(gap(euclid(Tp.net->Pw[i][j]), euclid(Tr.net->Pw[i][j])), 1e-9);
        }
    // The rings are the corner patch refined: the Coons surface of these
    // eight curves from that ring data is the Bezier patch again.
    EXPECT_LT(gap(euclid(Tp.net->Pw[0][0]), euclid(B.surface->get()->net->Pw[0][0])), 1e-15);
}

TEST_F(CoonsVariants, FittedCorrectionThroughOnePoint) {
    // One inner knot in each direction gives a 5 x 5 net whose only free control point, [2][2], is
    // fixed exactly by one data point.
    std::vector<double> U{a, a, a, a, 1.0, b, b, b, b}, V{c, c, c, c, 1.75, d, d, d, d};
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Points p;
    p.Q.push_back(Point{1.2, 1.3, 2.0});
    p.u.push_back(0.9);
    p.v.push_back(1.6);
    Stack stack;
    Surface T;
    ASSERT_EQ(fit(B, p, 4, 4, U.data(), V.data(), &T, stack), 0);
    Eight e;
    e.copy(B, stack);
    Surface S;
    U_inisur(&S);
    ASSERT_EQ(e.bc3(&T, &S, stack), 0);
    EXPECT_LT(gap(reference_point(&S, 0.9, 1.6), p.Q[0]), 1e-12);
    // Knots from one parameter are too few.
    Surface X;
    // U has to be found from the single parameter 0.9, and the refusal comes from the knot
    // routine, not N_ASCGTN.
    EXPECT_EQ(fit(B, p, 4, 4, nullptr, V.data(), &X, stack), 1);
    expect_error(14, "N_FITKNA");
}

TEST_F(CoonsVariants, FittedCorrectionRefusals) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(a, b), bezier_knots(c, d));
    Points p = inside(B.surface->get(), 3);
    std::vector<double> V = kwtest::clamped_uniform_knots(5, 3, c, d);
    // A clamped cubic knot vector needs b four times. The length, 10 entries for nu = 5, is right
    // in these vectors.
    std::vector<double> three_ends{a, a, a, a, 0.7, 1.4, 1.4, b, b, b};
    std::vector<double> decreasing{a, a, a, a, 1.4, 0.7, b, b, b, b};
    std::vector<double> off_range{a, a, a, a, 0.7, 1.4, 1.9, 1.9, 1.9, 1.9};
    const struct {
        const char *label;
        long nu, nv;
        double *U;
        long points;
    } cases[] = {
        {"end repeated three times", 5, 5, three_ends.data(), 8},
        {"decreasing", 5, 5, decreasing.data(), 8},
        {"off the range", 5, 5, off_range.data(), 8},
        {"too few points", 5, 5, nullptr, 2},
        {"nu = 3", 3, 5, nullptr, 8},
    };
    // The points field is a highest index: 8 keeps nine points, 2 keeps three. With nu = 3 the
    // rings use up the four rows and nothing is left to fit.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        Points few = p;
        few.Q.resize(k.points + 1);
        few.u.resize(k.points + 1);
        few.v.resize(k.points + 1);
        Stack stack;
        Surface T;
        EXPECT_EQ(fit(B, few, k.nu, k.nv, k.U, V.data(), &T, stack), 1);
        expect_error(14, "N_ASCGTN");
    }
    TestCurve rational(kwtools::points_of(B.at(5)), 3, kwtools::knots_of(B.at(5)));
    U_curnrr(rational.get());
    Stack stack;
    Surface T;
    EXPECT_EQ(fit(B, p, 4, 4, nullptr, nullptr, &T, stack, nullptr, nullptr, rational.get()), 1);
    expect_error(14, "N_ASCGTN");
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        Surface out;
        return fit(B, p, 4, 5, nullptr, V.data(), &out, s) == 1;
    });
}

// The parameters 1/8 .. 7/8 (with 0 and 1) of the derivative-curve test:
// averaged knot 1/2, window (0.425, 0.575).
TEST_F(CoonsVariants, FittedCorrectionKnotTieGoesToTheEarlierCurve) {
    Boundaries B = boundaries_of(bicubic_net(), 3, 3, bezier_knots(0, 1), bezier_knots(c, d));
    Points p;
    for (double u : {0.125, 0.25, 0.375, 0.4375, 0.5625, 0.625, 0.75, 0.875}) {
        p.Q.push_back(reference_point(B.surface->get(), u, 1.7));
        p.u.push_back(u);
        p.v.push_back(1.7);
    }
    std::vector<double> V{c, c, c, c, 1.75, d, d, d, d};
    // Repeating the last point gives the five control points that a cubic with nine knots needs.
    // The curve's shape changes, but only its inner knot matters here.
    auto with_knot = [&](Curve *base, double knot) {
        const std::vector<ControlPoint> P = kwtools::points_of(base);
        return std::make_unique<TestCurve>(std::vector<ControlPoint>{P[0], P[1], P[2], P[3], P[3]},
                                           3, std::vector<double>{0, 0, 0, 0, knot, 1, 1, 1, 1});
    };
    const struct {
        double a1, da0, expected;
    } cases[] = {{0.5625, 0.4375, 0.5625}, {0.4375, 0.5625, 0.4375}, {0.3, 0.46, 0.46}};
    // 0.5625 and 0.4375 are both exactly 0.0625 from the averaged knot 0.5, and the tie goes to A1
    // whichever side its knot is on. In the last case 0.3 is outside the window, so DA0's 0.46 is
    // taken.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.a1);
        auto A1 = with_knot(B.at(6), k.a1);
        auto DA0 = with_knot(B.at(5), k.da0);
        Stack stack;
        Surface T;
        ASSERT_EQ(fit(B, p, 4, 4, nullptr, V.data(), &T, stack, nullptr, A1->get(), DA0->get()),
                  0);
        // U[4] is the only inner knot for nu = 4. It is compared exactly because it is taken over
        // from the curve.
        EXPECT_EQ(T.uknt->U[4], k.expected);
    }
}

}  // namespace
