// Curve extension by a length and to a parameter value: the old range is
// kept, the new piece has the asked length (dense polyline), a tangent piece
// is straight and tangent, a mirrored piece mirrors the end portion, a
// continued piece continues the end polynomial (Lagrange extrapolation).
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;

// The largest distance between a and b on the old range of b, sampled.
double old_range_gap(const Curve *a, const Curve *b) {
    return kwtools::curve_deviation(a, b, first_knot(b), last_knot(b));
}

struct EndCase {
    short end;
};

class TangentByLength : public ::testing::TestWithParam<EndCase> {};

TEST_P(TangentByLength, StraightTangentPieceOfTheAskedLength) {
    const bool start = GetParam().end == 1;
    TestCurve in = kwtools::cubic_with_double_knot();
    Curve *c = in.get();
    const double L = polyline_length(c, first_knot(c), last_knot(c));
    const double D = 0.3 * L;
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curxcd(c, D, 1, GetParam().end, 2, &out, e, f), 0);
    EXPECT_EQ(out.pol->n, c->pol->n + 3);
    EXPECT_LT(old_range_gap(&out, c), 1e-12);
    const double joint = start ? first_knot(c) : last_knot(c);
    const double tip = start ? first_knot(&out) : last_knot(&out);
    const Point E = reference_point(c, joint, start ? 1 : 2);
    const Point T = reference_point(&out, tip, start ? 1 : 2);
    EXPECT_NEAR(dist3(E, T), D, 1e-9 * L);
    // Straight and tangent: every point of the piece lies on the tangent.
    const Point d = unit(derivative(c, joint, start ? 1 : 2));
    for (int i = 0; i <= 10; ++i) {
        const Point X = reference_point(&out, tip + (joint - tip) * i / 10.0, 1);
        EXPECT_LT(norm3(cross3(sub(X, E), d)), 1e-9 * L) << i;
    }
    // The same speed on both sides of the joint.
    kwtest::expect_point_near(derivative(&out, joint, 1), derivative(&out, joint, 2), 1e-8 * L);
}

INSTANTIATE_TEST_SUITE_P(Ends, TangentByLength, ::testing::Values(EndCase{1}, EndCase{2}));

TEST(CurveExtensionByLength, TinyTangentStepIsRaisedToTheKnotFloor) {
    TestCurve in = kwtools::cubic_with_double_knot();
    Curve *c = in.get();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    const double D = 1e-9;
    ASSERT_EQ(N_curxcd(c, D, 1, 1, 2, &out, e, f), 0);
    EXPECT_DOUBLE_EQ(first_knot(&out), -1e-6);
    EXPECT_NEAR(dist3(reference_point(&out, first_knot(&out)), reference_point(c, 0.0)), D, 1e-15);
}

// Half the curve's length by fraction, for the tangent and continued kinds.
TEST(CurveExtensionByLength, FractionAddsHalfTheLength) {
    struct Case {
        short kind;
        double tol;
    } cases[] = {{2, 0.02}, {4, 0.05}};
    for (const Case &k : cases) {
        TestCurve in = planar_cubic();
        Curve *c = in.get();
        const double L = polyline_length(c, 0, 1);
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcd(c, 0.5, 2, 2, k.kind, &out, e, f), 0) << k.kind;
        EXPECT_NEAR(polyline_length(&out, 1.0, last_knot(&out)), 0.5 * L, k.tol * 0.5 * L)
            << k.kind;
        EXPECT_LT(old_range_gap(&out, c), 1e-9) << k.kind;
    }
}

// The mirrored piece: C_new(2 U0 - t) is the mirror image of C(t) up to
// the mirrored end, of arc length within 5 % of D.
void expect_mirrored_start(Curve *c, Curve *out, double D) {
    const double U0 = first_knot(c);
    const double ue = 2.0 * U0 - first_knot(out);
    const Point O = reference_point(c, U0);
    const Point n = unit(derivative(c, U0, 1));
    for (int i = 0; i <= 20; ++i) {
        const double t = U0 + (ue - U0) * i / 20.0;
        kwtest::expect_point_near(reference_point(out, 2.0 * U0 - t), mirror(reference_point(c, t), O, n),
                                  1e-9);
    }
    EXPECT_NEAR(polyline_length(out, first_knot(out), U0), D, 0.05 * D);
    EXPECT_LT(old_range_gap(out, c), 1e-12);
}

TEST(CurveExtensionByLength, MirroredPieceMirrorsTheEndPortion) {
    TestCurve in = planar_cubic();
    Curve *c = in.get();
    const double L = polyline_length(c, 0, 1);
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curxcd(c, 0.4 * L, 1, 1, 3, &out, e, f), 0);
    expect_mirrored_start(c, &out, 0.4 * L);
}

TEST(CurveExtensionByLength, MirrorSearchStopsAtTheBracketNotAtTheFarEnd) {
    // A straight cubic whose speed is small on most of its range: a step
    // capped at the far end overshoots D, and the bracket must be refined.
    TestCurve in({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0.01, 0, 0),
                  kwtest::plain_point(0.02, 0, 0), kwtest::plain_point(1, 0, 0)},
                 3, {0, 0, 0, 0, 1, 1, 1, 1});
    Curve *c = in.get();
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curxcd(c, 0.6, 1, 1, 3, &out, e, f), 0);
    EXPECT_NEAR(polyline_length(&out, first_knot(&out), 0.0), 0.6, 0.05 * 0.6);
}

// The curve beyond the joint J over [J, J + h] is the mirror image of the
// curve over [J - h, J] through the plane at C(J) normal to its tangent.
double mirror_gap(Curve *c, double J, double h) {
    const Point O = reference_point(c, J, 2);
    const Point n = unit(derivative(c, J, 2));
    double worst = 0.0;
    for (int i = 1; i <= 20; ++i) {
        const double t = h * i / 20.0;
        worst = std::max(worst, dist3(reference_point(c, J + t, i == 20 ? 2 : 1),
                                      mirror(reference_point(c, J - t, 1), O, n)));
    }
    return worst;
}

TEST(CurveExtensionByLength, LongMirrorIsTheFirstStepsThenMirrorsOfTheLastPiece) {
    TestCurve in = planar_cubic();
    Curve *c = in.get();
    double L = 0.0;
    ASSERT_EQ(N_gprcle(c, 0, 1, 0.01, 2, &L), 0);
    const double Lp = polyline_length(c, 0, 1);
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curxcd(c, 3.0 * L, 1, 2, 3, &out, e, f), 0);
    // 3 L - 5 x 0.4671 L is the first piece, then one step of 0.4671 L: the
    // same as the two single extensions.
    Stack g;
    Curve seq;
    U_inicur(&seq);
    double first = 3.0 * L;
    for (int i = 0; i < 5; ++i) first -= 0.4671 * L;
    ASSERT_EQ(N_curxcd(c, first, 1, 2, 3, &seq, g, g), 0);
    const double E0 = last_knot(&seq);
    ASSERT_EQ(N_curxcd(&seq, 0.4671 * L, 1, 2, 3, &seq, g, g), 0);
    const double E1 = last_knot(&seq);
    const long ms = seq.knt->m;
    for (long j = 0; j < ms - seq.p; ++j) EXPECT_DOUBLE_EQ(out.knt->U[j], seq.knt->U[j]) << j;
    EXPECT_LT(kwtools::curve_deviation(&out, &seq, 0, E1), 1e-12);
    // Four more pieces, each the mirror image of the one before, with the
    // knots of the second piece.
    const double h = E1 - E0;
    EXPECT_NEAR(last_knot(&out), E1 + 4 * h, 1e-12);
    long ja = 0;
    while (seq.knt->U[ja] != E0) ++ja;
    EXPECT_EQ(out.knt->m, ms + 4 * (ms - seq.p - ja));
    for (int k = 0; k < 4; ++k) EXPECT_LT(mirror_gap(&out, E1 + k * h, h), 1e-9) << k;
    EXPECT_NEAR(polyline_length(&out, 1.0, last_knot(&out)), 3.0 * Lp, 0.05 * 3.0 * Lp);
}

// A wavy cubic with nine control points on uniform knots.
TestCurve nine_point_cubic() {
    std::vector<ControlPoint> P;
    for (int i = 0; i < 9; ++i) P.push_back(kwtest::plain_point(i, std::sin(1.3 * i), 0.2 * i));
    return TestCurve(P, 3, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6});
}

TEST(CurveExtensionByLength, LongMirrorsGrowInProportionToTheirLength) {
    TestCurve in = nine_point_cubic();
    Curve *c = in.get();
    const double L = polyline_length(c, 0, 6);
    double lo = HUGE_VAL, hi = 0.0;
    for (double times : {5.0, 50.0, 100.0, 200.0}) {
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcd(c, times * L, 1, 2, 3, &out, e, f), 0) << times;
        const double per_length = static_cast<double>(out.pol->n + 1) / times;
        lo = std::min(lo, per_length);
        hi = std::max(hi, per_length);
        if (times == 5.0) {
            EXPECT_LT(old_range_gap(&out, c), 1e-12);
            EXPECT_NEAR(polyline_length(&out, 6.0, last_knot(&out), 8000), 5.0 * L, 0.05 * 5.0 * L);
        }
    }
    EXPECT_LT(hi, 2.0 * lo);
    // The same by parameter values: 25, 50, 100 times the range beyond the end.
    lo = HUGE_VAL, hi = 0.0;
    for (double times : {25.0, 50.0, 100.0}) {
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcr(c, 6.0 + 6.0 * times, 2, 3, &out, e, f), 0) << times;
        EXPECT_EQ(last_knot(&out), 6.0 + 6.0 * times);
        for (long j = 0; j < out.knt->m; ++j) ASSERT_LE(out.knt->U[j], out.knt->U[j + 1]);
        const double per_length = static_cast<double>(out.pol->n + 1) / times;
        lo = std::min(lo, per_length);
        hi = std::max(hi, per_length);
    }
    EXPECT_LT(hi, 2.0 * lo);
}

TEST(CurveExtensionByLength, HugeMirroredReachesReturnAtOnce) {
    TestCurve in = nine_point_cubic();
    Curve *c = in.get();
    const double L = polyline_length(c, 0, 6);
    // No single block above 256 MB, so that a result of many gigabytes is
    // refused by its allocation on any machine.
    knotwork::detail::set_heap_size_cap(std::size_t{1} << 28);
    struct Case {
        const char *what;
        std::function<short(Curve *, AllocationStack *)> call;
    } cases[] = {
        {"by 3e7 L", [&](Curve *out, AllocationStack *s) { return N_curxcd(c, 3e7 * L, 1, 2, 3, out, s, s); }},
        {"to 1e100", [&](Curve *out, AllocationStack *s) { return N_curxcr(c, 1e100, 2, 3, out, s, s); }},
        {"to -1e100", [&](Curve *out, AllocationStack *s) { return N_curxcr(c, -1e100, 1, 3, out, s, s); }},
    };
    for (const Case &k : cases) {
        Stack s;
        Curve out;
        U_inicur(&out);
        E_clrerr();
        const auto t0 = std::chrono::steady_clock::now();
        const short status = k.call(&out, s);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(seconds, 1.0) << k.what;
        if (status != 0) {
            EXPECT_EQ(NERR.code, 15) << k.what;
        }
    }
    knotwork::detail::set_heap_size_cap(0);
}

// Continued polynomial: same number of points, the end polynomial carried
// on beyond the end.
TEST(CurveExtensionByLength, ContinuedPieceContinuesTheEndPolynomial) {
    struct Case {
        const char *what;
        TestCurve *curve;
        double a, b;  // the end segment at the start
    };
    TestCurve bezier({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0),
                      kwtest::plain_point(3, 2, 1), kwtest::plain_point(4, 0, 0)},
                     3, {0, 0, 0, 0, 1, 1, 1, 1});
    TestCurve spline = planar_cubic();
    Case cases[] = {{"one segment", &bezier, 0.0, 1.0}, {"simple first knot", &spline, 0.0, 0.35}};
    for (const Case &k : cases) {
        Curve *c = k.curve->get();
        const double D = 0.2 * polyline_length(c, 0, last_knot(c));
        Stack e, f;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcd(c, D, 1, 1, 4, &out, e, f), 0) << k.what;
        EXPECT_EQ(out.pol->n, c->pol->n) << k.what;
        const double u0 = first_knot(&out);
        EXPECT_LT(u0, 0.0);
        for (int i = 0; i <= 10; ++i) {
            const double t = u0 * i / 10.0;
            kwtest::expect_point_near(reference_point(&out, t), extrapolate(c, k.a, k.b, t), 1e-9);
        }
        EXPECT_LT(old_range_gap(&out, c), 1e-9) << k.what;
        EXPECT_NEAR(polyline_length(&out, u0, 0.0), D, 0.03 * D) << k.what;
    }
}

// A Bezier zigzag of degree p: (i, +-1) alternating, ending at (p, 0). Its
// continued end polynomial grows like h^p, which a secant on the length
// overshoots.
TestCurve zigzag(short p) {
    std::vector<ControlPoint> P;
    P.push_back(kwtest::plain_point(0, 0, 0));
    for (short i = 1; i < p; ++i) P.push_back(kwtest::plain_point(i, i % 2 ? 1 : -1, 0));
    P.push_back(kwtest::plain_point(p, 0, 0));
    std::vector<double> U(p + 1, 0.0);
    U.insert(U.end(), p + 1, 1.0);
    return TestCurve(P, p, U);
}

// The length is met both as an absolute length (mode 1) and as a fraction
// of the curve's own length (mode 2), whose measured value the target then
// depends on as well.
TEST(CurveExtensionByLength, ContinuedPieceOfHighDegreeMeetsTheLength) {
    for (short p : {3, 4, 5, 6, 7})
        for (double share : {0.4, 1.0})
            for (short mode : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "degree " << p << " share " << share << " mode "
                                                << mode);
                TestCurve in = zigzag(p);
                Curve *c = in.get();
                const double D = share * polyline_length(c, 0, 1);
                Stack e, f;
                Curve out;
                U_inicur(&out);
                ASSERT_EQ(N_curxcd(c, mode == 2 ? share : D, mode, 2, 4, &out, e, f), 0);
                const double u1 = last_knot(&out);
                EXPECT_NEAR(polyline_length(&out, 1.0, u1), D, 0.03 * D);
                for (int i = 0; i <= 8; ++i) {
                    const double t = 1.0 + (u1 - 1.0) * i / 8.0;
                    const Point X = extrapolate(c, 0.0, 1.0, t);
                    EXPECT_LT(dist3(reference_point(&out, t), X), 1e-9 * (1.0 + norm3(X)));
                }
                EXPECT_LT(old_range_gap(&out, c), 1e-9);
            }
}

TEST(CurveExtensionByLength, ContinuedPieceThatCannotReachTheLengthIsRefused) {
    // A length so large that every piece reaching it overflows.
    TestCurve in = zigzag(5);
    Stack e, f;
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_curxcd(in.get(), 1e300, 1, 2, 4, &out, e, f), 1);
    expect_error(11, "N_CURXCD");
}

// Every trial piece of a segment with all weights 2 keeps weight 2.
TEST(CurveExtension, ContinuedRationalPieceOutsideTheWeightRange) {
    TestCurve in = rational_segment(2.0);
    const double saved = WMAX;
    WMAX = 1.5;
    Stack e, f;
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_curxcd(in.get(), 0.5, 1, 1, 4, &out, e, f), 1);
    expect_error(5, "N_CURXCD");
    EXPECT_EQ(N_curxcr(in.get(), -0.2, 1, 4, &out, e, f), 1);
    expect_error(5, "N_CURXCR");
    WMAX = saved;
}

TEST(CurveExtensionByLength, RefusedArguments) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double len;
        short mode, kind;
        long code;
    } cases[] = {{0.5, 1, 5, 13}, {0.5, 1, 1, 13}, {-0.1, 1, 2, 14}, {0.0, 1, 2, 14},
                 {0.0, 1, 4, 14}, {-0.1, 1, 3, 14}, {0.0, 1, 3, 11}, {inf, 1, 2, 14},
                 {-inf, 1, 4, 14}, {nan, 1, 3, 14}, {nan, 2, 2, 14}, {inf, 2, 4, 14}};
    for (const Case &k : cases) {
        TestCurve in = planar_cubic();
        Stack e, f;
        Curve out;
        U_inicur(&out);
        E_clrerr();
        EXPECT_EQ(N_curxcd(in.get(), k.len, k.mode, 1, k.kind, &out, e, f), 1) << k.len;
        expect_error(k.code, "N_CURXCD");
        EXPECT_TRUE(U_iscurn(&out)) << k.len;
    }
}

TEST(CurveExtensionByLength, BadRecordsAndDegenerateLegs) {
    {  // m < n + p + 1
        TestCurve in = planar_cubic();
        in.get()->knt->m = 8;
        Stack e, f;
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_curxcd(in.get(), 0.1, 1, 1, 3, &out, e, f), 1);
        expect_error(1, "N_CURXCD");
        EXPECT_TRUE(U_iscurn(&out));
        EXPECT_EQ(N_curxcr(in.get(), -0.1, 1, 3, &out, e, f), 1);
        expect_error(1, "N_CURXCR");
    }
    {  // degree 0
        TestCurve in({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0, 0)}, 0, {0, 0.5, 1});
        Stack e, f;
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_curxcd(in.get(), 0.1, 1, 1, 2, &out, e, f), 1);
        expect_error(3, "N_CURXCD");
    }
    {  // coincident end control points
        TestCurve in({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0, 0, 0),
                      kwtest::plain_point(1, 1, 0), kwtest::plain_point(2, 0, 0)},
                     3, {0, 0, 0, 0, 1, 1, 1, 1});
        for (short kind : {2, 3}) {
            Stack e, f;
            Curve out;
            U_inicur(&out);
            EXPECT_EQ(N_curxcr(in.get(), -0.5, 1, kind, &out, e, f), 1);
            expect_error(17, "N_CURXCR");
        }
    }
}

// In place with e != f: the result lives on e and survives releasing f.
TEST(CurveExtensionInPlace, ResultOwnedByTheInputStack) {
    TestCurve in = planar_cubic();
    const double L = polyline_length(in.get(), 0, 1);
    struct Case {
        short kind;
        double D;
    } cases[] = {{2, 0.3 * L}, {3, 2.5 * L}, {4, 0.3 * L}};
    for (const Case &k : cases) {
        Stack e;
        Curve c = copy_on(in.get(), e);
        {
            Stack f;
            ASSERT_EQ(N_curxcd(&c, k.D, 1, 2, k.kind, &c, e, f), 0) << k.kind;
        }
        EXPECT_LT(old_range_gap(&c, in.get()), 1e-9) << k.kind;
        EXPECT_NEAR(polyline_length(&c, 1.0, last_knot(&c)), k.D, 0.05 * k.D) << k.kind;
    }
}

TEST(CurveExtensionInPlace, HeapFailuresLeaveTheInputAsItWas) {
    TestCurve in = planar_cubic();
    for (short kind : {2, 3, 4}) {
        expect_in_place_heap_failures(in.get(), [&](Curve *c, AllocationStack *e) {
            Stack f;
            return N_curxcd(c, 2.0, 1, 1, kind, c, e, f);
        });
        expect_in_place_heap_failures(in.get(), [&](Curve *c, AllocationStack *e) {
            Stack f;
            return N_curxcr(c, 2.2, 2, kind, c, e, f);
        });
    }
}

TEST(CurveExtensionByLength, HeapFailureOfASeparateResult) {
    TestCurve in = planar_cubic();
    for (short kind : {2, 3, 4})
        expect_heap_failures([&](AllocationStack *f) {
            Curve out;
            U_inicur(&out);
            return N_curxcd(in.get(), 0.3, 1, 2, kind, &out, f, f);
        });
}

// ---- extension to a parameter ---------------------------------------------

TEST(CurveExtensionToParameter, TangentPieceJoinsAtAThirdOfTheSpeed) {
    TestCurve in = planar_cubic();
    Curve *c = in.get();
    const double u = -0.5;
    Stack e, f;
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_curxcr(c, u, 1, 2, &out, e, f), 0);
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(out.knt->U[j], u);
    const double l = dist3(euclid_of(c, 0), euclid_of(c, 1));
    const Point P0 = reference_point(c, 0.0);
    EXPECT_NEAR(dist3(reference_point(&out, u), P0), l * 0.5 / 0.35, 1e-12);
    kwtest::expect_point_near(derivative(&out, 0.0, 2), scale(1.0 / 3.0, derivative(c, 0.0, 1)),
                              1e-9);
    EXPECT_LT(old_range_gap(&out, c), 1e-12);
}

TEST(CurveExtensionToParameter, TableOfCases) {
    TestCurve line({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 0.5, 0),
                    kwtest::plain_point(2, 0.2, 0)},
                   1, {0, 0, 0.4, 1, 1});
    TestCurve cubic = planar_cubic();
    Stack e, f;
    {  // degree 1: kind 3 is kind 2
        Curve a, b;
        U_inicur(&a);
        U_inicur(&b);
        ASSERT_EQ(N_curxcr(line.get(), -0.3, 1, 3, &a, e, f), 0);
        ASSERT_EQ(N_curxcr(line.get(), -0.3, 1, 2, &b, e, f), 0);
        EXPECT_TRUE(kwtools::points_of(&a).size() == kwtools::points_of(&b).size());
        EXPECT_EQ(kwtools::knots_of(&a), kwtools::knots_of(&b));
        EXPECT_LT(kwtools::curve_deviation(&a, &b, -0.3, 1.0), 1e-15);
    }
    {  // a reach of R: two mirrored steps, the first to u + 0.4671 R
        Curve once, two;
        U_inicur(&once);
        U_inicur(&two);
        ASSERT_EQ(N_curxcr(cubic.get(), -1.0, 1, 3, &once, e, f), 0);
        EXPECT_EQ(first_knot(&once), -1.0);
        ASSERT_EQ(N_curxcr(cubic.get(), -1.0 + 0.4671, 1, 3, &two, e, f), 0);
        ASSERT_EQ(N_curxcr(&two, -1.0, 1, 3, &two, f, f), 0);
        EXPECT_EQ(kwtools::knots_of(&once), kwtools::knots_of(&two));
        EXPECT_LT(kwtools::curve_deviation(&once, &two, -1.0, 1.0), 1e-12);
    }
    {  // a mirror parameter next to a knot snaps onto it; the first knot is u
        const double u = -0.35 + 3e-7;
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcr(cubic.get(), u, 1, 3, &out, e, f), 0);
        EXPECT_EQ(first_knot(&out), u);
        const Point O = reference_point(cubic.get(), 0.0);
        const Point n = unit(derivative(cubic.get(), 0.0, 1));
        kwtest::expect_point_near(reference_point(&out, u),
                                  mirror(reference_point(cubic.get(), 0.35), O, n), 1e-12);
        EXPECT_EQ(out.pol->n, cubic.get()->pol->n + 3);
    }
    {  // continued polynomial: exactly from u, n kept
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_curxcr(cubic.get(), 1.4, 2, 4, &out, e, f), 0);
        EXPECT_EQ(last_knot(&out), 1.4);
        EXPECT_EQ(out.pol->n, cubic.get()->pol->n);
        for (int i = 0; i <= 8; ++i) {
            const double t = 1.0 + 0.4 * i / 8.0;
            kwtest::expect_point_near(reference_point(&out, t, 2),
                                      extrapolate(cubic.get(), 0.6, 1.0, t), 1e-9);
        }
        EXPECT_LT(old_range_gap(&out, cubic.get()), 1e-9);
    }
}

// Far out the continued piece's control points grow like the reach to the
// power p; the curve inside its old range must still be the old curve to
// rounding, and the new piece the end polynomial continued (Lagrange
// extrapolation of the end span), at both ends and with interior knots.
TEST(CurveExtensionToParameter, ContinuedPieceFarOutKeepsTheOldCurve) {
    TestCurve bezier({kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0),
                      kwtest::plain_point(3, 2, 1), kwtest::plain_point(4, 0, 0)},
                     3, {0, 0, 0, 0, 1, 1, 1, 1});
    TestCurve spline = planar_cubic();
    struct Shape {
        const char *what;
        TestCurve *curve;
        double first_span, last_span;  // the inner knots of the end spans
    } shapes[] = {{"bezier", &bezier, 1.0, 0.0}, {"spline", &spline, 0.35, 0.6}};
    for (const Shape &k : shapes) {
        Curve *c = k.curve->get();
        double size = 0.0;
        for (long i = 0; i <= c->pol->n; ++i) size = std::max(size, norm3(euclid_of(c, i)));
        for (short end : {1, 2})
            for (double reach : {10.0, 1e2, 1e3, 1e4, 1e5, 1e7, 1e9, 1e12, 1e15}) {
                const double u = end == 1 ? -reach : 1.0 + reach;
                Stack e, f;
                Curve out;
                U_inicur(&out);
                ASSERT_EQ(N_curxcr(c, u, end, 4, &out, e, f), 0) << k.what << " " << u;
                EXPECT_EQ(end == 1 ? first_knot(&out) : last_knot(&out), u);
                const double worst = kwtools::curve_deviation(&out, c, 0.0, 1.0, 49);
                EXPECT_LE(worst, 1e-12 * size) << k.what << " end " << end << " u " << u;
                const double a = end == 1 ? 0.0 : k.last_span, b = end == 1 ? k.first_span : 1.0;
                for (double share : {0.01, 0.3, 1.0}) {
                    const double t = end == 1 ? -share * reach : 1.0 + share * reach;
                    const Point X = extrapolate(c, a, b, t);
                    const Point Y = reference_point(&out, t, end == 1 ? 1 : 2);
                    EXPECT_LE(dist3(X, Y), 1e-9 * std::max(norm3(X), size))
                        << k.what << " end " << end << " u " << u << " at " << t;
                }
            }
        // By a length: the same piece, its interval matched to the length.
        for (short end : {1, 2})
            for (double D : {1e3, 1e6, 1e12}) {
                Stack e, f;
                Curve out;
                U_inicur(&out);
                ASSERT_EQ(N_curxcd(c, D, 1, end, 4, &out, e, f), 0) << k.what << " " << D;
                const double worst = kwtools::curve_deviation(&out, c, 0.0, 1.0, 49);
                EXPECT_LE(worst, 1e-12 * size) << k.what << " end " << end << " D " << D;
            }
    }
}

TEST(CurveExtensionToParameter, RefusedArguments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double u;
        short end, kind;
        long code;
    } cases[] = {{-0.5, 1, 5, 13}, {0.0, 1, 2, 6},  {0.3, 1, 4, 6},  {1.0, 2, 3, 6},
                 {nan, 1, 2, 14},  {-HUGE_VAL, 1, 3, 14}, {HUGE_VAL, 2, 4, 14}};
    for (const Case &k : cases) {
        TestCurve in = planar_cubic();
        Stack e, f;
        Curve out;
        U_inicur(&out);
        EXPECT_EQ(N_curxcr(in.get(), k.u, k.end, k.kind, &out, e, f), 1) << k.u;
        expect_error(k.code, "N_CURXCR");
    }
}

}  // namespace
