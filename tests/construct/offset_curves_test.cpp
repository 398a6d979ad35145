// Planar offset curves: exact lines and arcs, sampled free-form offsets
// (N_appocs).

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "construct/construct_checks.h"
#include "support/deviation_check.h"
#include "support/alloc_failure.h"
#include "core/internal.h"

namespace {

using namespace kwtest;

class OffsetCurve : public ConstructTest {};

const Point kUp{0, 0, 1};
const Point kDown{0, 0, -1};
const Point kZero{0, 0, 0};

// A cubic line from (1, 1) to (4, 7) on [2, 5]; 2-D when asked.
TestCurve straight(bool two_d = false) {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 3; ++i)
        P.push_back(ControlPoint{1.0 + i, 1.0 + 2.0 * i, two_d ? KW_ABSENT_Z : 0.0, KW_ABSENT_W});
    return TestCurve(std::move(P), 3, clamped_uniform_knots(3, 3, 2.0, 5.0));
}

// The full circle of radius 5 about (1, 2), in the plane z = 0 or 2-D.
TestCurve circle5(bool two_d = false, bool clockwise = false) {
    std::vector<ControlPoint> P = planar_circle_points(1.0, 2.0, 5.0, clockwise);
    if (!two_d)
        for (ControlPoint &q : P) q.wz = 0.0;
    return TestCurve(std::move(P), 2, quarter_circle_knots());
}

// A gently curved planar cubic on [0, 2] (no line, no arc).
TestCurve wave(bool two_d = false) {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 6; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(ControlPoint{t, 0.6 * std::sin(0.8 * t), two_d ? KW_ABSENT_Z : 0.0,
                                 KW_ABSENT_W});
    }
    return TestCurve(std::move(P), 3, clamped_uniform_knots(6, 3, 0.0, 2.0));
}

bool planar_2d(const Curve *c) {
    for (long i = 0; i <= c->pol->n; ++i)
        if (c->pol->Pw[i].wz != KW_ABSENT_Z) return false;
    return true;
}

Point euclid_of(const ControlPoint &P) {
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, P.wz == KW_ABSENT_Z ? 0.0 : P.wz / w};
}

// The unit tangent of a curve at u by central differences.
Point unit_tangent(Curve *c, double u, double h) {
    const Point D = central_difference([&](double s) { return point_on(c, s); }, u, h);
    return scale(1.0 / norm3(D), D);
}

TEST_F(OffsetCurve, LineGivesAnExactSegment) {
    TestCurve line = straight();
    const Point A{1, 1, 0}, B{4, 7, 0};
    const Point W = scale(1.0 / std::sqrt(5.0), Point{-2, 1, 0});  // unit normal x chord
    struct Case {
        Point normal;
        double d;
        short p, method;
        double tol;
    } cases[] = {
        {kUp, 0.5, 3, 2, 1e-3},
        {scale(3.0, kUp), -0.75, 5, 4, -1.0},  // tol and p play no part
        {kDown, 0.5, 1, 1, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " normal z " << c.normal.z);
        Curve out = fresh();
        ASSERT_EQ(N_appocs(line.get(), c.d, c.p, 0, c.method, c.tol, &out, c.normal, &stack), 0);
        ASSERT_EQ(out.p, 1);
        ASSERT_EQ(out.pol->n, 1);
        EXPECT_EQ(knots_of(&out), (std::vector<double>{0, 0, 1, 1}));
        const double side = c.normal.z > 0 ? c.d : -c.d;
        expect_point_near(point_on(&out, 0.0), add(A, scale(side, W)), 1e-12);
        expect_point_near(point_on(&out, 1.0), add(B, scale(side, W)), 1e-12);
        EXPECT_NEAR(dist3(point_on(&out, 0.0), point_on(&out, 1.0)), dist3(A, B), 1e-12);
    }
}

TEST_F(OffsetCurve, CircleGivesTheArcOnTheSideOfNormalCrossTangent) {
    struct Case {
        short p;
        Point normal;
        bool clockwise;
        short degree;
    } cases[] = {
        {3, kUp, false, 2}, {3, kDown, false, 2}, {2, kUp, true, 2},
        {4, kDown, false, 4}, {5, kUp, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "p " << c.p << " normal z " << c.normal.z);
        TestCurve circle = circle5(false, c.clockwise);
        Curve out = fresh();
        ASSERT_EQ(N_appocs(circle.get(), 1.0, c.p, 0, 2, 1e-3, &out, c.normal, &stack), 0);
        EXPECT_EQ(out.p, c.degree);
        EXPECT_NE(out.pol->Pw[0].w, KW_ABSENT_W);
        const Point centre{1, 2, 0};
        const double a = out.knt->U[0], b = out.knt->U[out.knt->m];
        // N x T points inwards when the circle runs counter-clockwise seen
        // from the tip of N, outwards otherwise.
        const bool inwards = (c.normal.z > 0) != c.clockwise;
        for (int i = 0; i <= 64; ++i) {
            const Point P = point_on(&out, a + (b - a) * i / 64.0);
            EXPECT_NEAR(dist3(P, centre), inwards ? 4.0 : 6.0, 1e-9) << i;
            EXPECT_NEAR(P.z, 0.0, 1e-12);
        }
    }
}

TEST_F(OffsetCurve, FreeFormSamplesLieAtTheDistance) {
    struct Case {
        double d;
        short p, ends, method;
        double tol;
    } cases[] = {{0.2, 3, 0, 2, 1e-3}, {-0.15, 3, 1, 1, 1e-3}, {0.1, 4, 0, 4, 1e-4},
                 {0.0, 3, 0, 2, 1e-3}};
    TestCurve in = wave();
    const CurveDistance distance(in.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " method " << c.method);
        Curve out = fresh();
        ASSERT_EQ(N_appocs(in.get(), c.d, c.p, c.ends, c.method, c.tol, &out, kUp, &stack), 0);
        EXPECT_EQ(out.p, c.p);
        EXPECT_EQ(out.knt->U[0], 0.0);
        EXPECT_EQ(out.knt->U[out.knt->m], 2.0);
        for (int i = 0; i <= 300; ++i) {
            const Point R = point_on(&out, 2.0 * i / 300.0);
            EXPECT_NEAR(distance(R), std::fabs(c.d), 1.01 * c.tol) << i;
        }
        // The offset moves along normal x T: to the left of the travel.
        const Point T = unit_tangent(in.get(), 0.5, 1e-5);
        const Point R = point_on(&out, 0.5);
        const Point C = point_on(in.get(), 0.5);
        if (c.method == 4) expect_point_near(R, add(C, scale(c.d, cross3(kUp, T))), 1.01 * c.tol);
        EXPECT_GE(c.d * dot3(sub(R, C), cross3(kUp, T)), 0.0);
        if (c.ends == 1) {
            const Point P0 = euclid_of(out.pol->Pw[0]);
            const Point P1 = euclid_of(out.pol->Pw[1]);
            const Point D = sub(P1, P0);
            const Point T0 = unit_tangent(in.get(), 1e-6, 1e-6);
            EXPECT_LT(norm3(cross3(scale(1.0 / norm3(D), D), T0)), 1e-5);
        }
    }
}

// The planar cubic of 40 control points (3 cos a, 2 sin a + 0.1 sin 5a, 0),
// a = 1.5 pi i / 39, on clamped uniform knots.
TestCurve wavy_arc() {
    const double pi = std::acos(-1.0);
    std::vector<ControlPoint> P;
    for (int i = 0; i < 40; ++i) {
        const double a = 1.5 * pi * i / 39.0;
        P.push_back(plain_point(3 * std::cos(a), 2 * std::sin(a) + 0.1 * std::sin(5 * a), 0.0));
    }
    return TestCurve(std::move(P), 3, clamped_uniform_knots(39, 3));
}

// The true offset C(s) + d (n x T(s)) with T by central differences, and
// by one-sided differences of second order within h of the ends (so that
// the tangent is taken at s itself there too).
Point true_offset(Curve *c, double s, double d, const Point &n) {
    const double a = c->knt->U[0], b = c->knt->U[c->knt->m];
    const double h = 1e-6 * (b - a);
    Point T;
    if (s - a < h || b - s < h) {
        const double g = (s - a < h ? 1.0 : -1.0) * 1e-5 * (b - a);
        const Point D = scale(1.0 / (2.0 * g),
                              add(add(scale(-3.0, point_on(c, s)), scale(4.0, point_on(c, s + g))),
                                  scale(-1.0, point_on(c, s + 2.0 * g))));
        T = scale(1.0 / norm3(D), D);
    } else {
        T = unit_tangent(c, s, h);
    }
    return add(point_on(c, s), scale(d, cross3(scale(1.0 / norm3(n), n), T)));
}

// The largest distance of the points of `from` (at `samples` + 1 equally
// spaced parameters of [a, b]) from the curve `to` on [a, b]: the nearest
// entry of a table of twice as many points of `to`, refined by a ternary
// search between its neighbours.
double one_sided_gap(const std::function<Point(double)> &from,
                     const std::function<Point(double)> &to, double a, double b, int samples) {
    const int table = 2 * samples;
    std::vector<Point> T;
    for (int i = 0; i <= table; ++i) T.push_back(to(a + (b - a) * i / table));
    double worst = 0.0;
    for (int k = 0; k <= samples; ++k) {
        const Point Q = from(a + (b - a) * k / samples);
        int best = 0;
        for (int i = 0; i <= table; ++i)
            if (dist3(T[i], Q) < dist3(T[best], Q)) best = i;
        double lo = a + (b - a) * std::max(best - 1, 0) / table;
        double hi = a + (b - a) * std::min(best + 1, table) / table;
        for (int it = 0; it < 60; ++it) {
            const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
            if (dist3(to(m1), Q) < dist3(to(m2), Q))
                hi = m2;
            else
                lo = m1;
        }
        const double g = std::min(dist3(to(0.5 * (lo + hi)), Q), dist3(T[best], Q));
        worst = std::max(worst, g);
    }
    return worst;
}

TEST_F(OffsetCurve, SampledOffsetStaysWithinTheToleranceOfTheTrueOffset) {
    TestCurve arc = wavy_arc();
    TestCurve gentle = wave();
    TestCurve flat = wave(true);
    struct Case {
        Curve *in;
        double d;
        short p;
        double tol;
        Point normal;
    } cases[] = {
        {arc.get(), 0.1, 3, 1e-4, kUp},     {arc.get(), -0.25, 3, 1e-3, kUp},
        {arc.get(), 0.1, 5, 1e-5, kDown},   {gentle.get(), 0.3, 3, 1e-6, kUp},
        {flat.get(), -0.2, 4, 1e-4, kUp},
        // Quartic and quintic at 1e-8: the refined sampling needs far
        // fewer samples than the derivative-bound counts (whose segment cap
        // they pass).
        {arc.get(), 0.1, 4, 1e-8, kUp},     {gentle.get(), 0.3, 5, 1e-8, kDown},
        {flat.get(), -0.2, 4, 1e-8, kUp},   {arc.get(), -0.05, 6, 1e-8, kUp},
        {arc.get(), 0.1, 3, 1e-8, kUp},     {gentle.get(), 0.3, 3, 1e-8, kDown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " p " << c.p << " tol " << c.tol);
        Curve out = fresh();
        ASSERT_EQ(N_appocs(c.in, c.d, c.p, 0, 4, c.tol, &out, c.normal, &stack), 0);
        EXPECT_EQ(out.p, c.p);
        const double a = c.in->knt->U[0], b = c.in->knt->U[c.in->knt->m];
        EXPECT_EQ(out.knt->U[0], a);
        EXPECT_EQ(out.knt->U[out.knt->m], b);
        auto result = [&](double u) { return point_on(&out, u); };
        auto offset = [&](double u) { return true_offset(c.in, u, c.d, c.normal); };
        // Every point of the result near the offset, and every point of
        // the offset near the result.
        EXPECT_LE(one_sided_gap(result, offset, a, b, 500), c.tol);
        EXPECT_LE(one_sided_gap(offset, result, a, b, 500), c.tol);
    }
}

// One planar shape on 10 to 640 cubic spans: the offset at the sample
// parameters holds the tolerance both ways against the true offset, and the
// control-point count follows the shape (it stays within a narrow band).
TEST_F(OffsetCurve, SameShapeOnMoreSpansKeepsTheToleranceAndItsSize) {
    const double pi = std::acos(-1.0);
    long smallest = LONG_MAX, largest = 0;
    for (long K : {10L, 40L, 160L, 640L}) {
        SCOPED_TRACE(testing::Message() << K << " spans");
        const long n = K + 2;
        std::vector<ControlPoint> P;
        for (long i = 0; i <= n; ++i) {
            const double a = 1.5 * pi * static_cast<double>(i) / static_cast<double>(n);
            P.push_back(ControlPoint{3 * std::cos(a), 2 * std::sin(a) + 0.1 * std::sin(5 * a),
                                     0.0, KW_ABSENT_W});
        }
        TestCurve in(std::move(P), 3, clamped_uniform_knots(n, 3));
        Curve out = fresh();
        ASSERT_EQ(N_appocs(in.get(), 0.1, 3, 0, 4, 1e-4, &out, kUp, &stack), 0);
        auto result = [&](double u) { return point_on(&out, u); };
        auto offset = [&](double u) { return true_offset(in.get(), u, 0.1, kUp); };
        EXPECT_LE(one_sided_gap(result, offset, 0.0, 1.0, 1000), 1e-4);
        EXPECT_LE(one_sided_gap(offset, result, 0.0, 1.0, 1000), 1e-4);
        smallest = std::min(smallest, out.pol->n);
        largest = std::max(largest, out.pol->n);
    }
    EXPECT_LE(largest, 2 * smallest);
}

// The wavy planar shape (3 cos a, 2 sin a + 0.1 sin 5a) on K spans in
// other forms: 0 a plain cubic, 1 rational (weights 1 + 0.4 sin 3a), 2 on
// uneven knots, 3 in the plane through (1, 2, 3) of normal (1, 1, 1), 4
// 2-D, 5 a quartic with every fifth inner knot doubled (C2 there), 6 a
// cubic with every ninth inner knot doubled (only C1 there).
TestCurve wavy_form(int kind, long K) {
    const double pi = std::acos(-1.0);
    const short p = kind == 5 ? 4 : 3;
    std::vector<double> gaps;
    for (long i = 0; i < K; ++i) {
        const double w = std::sin(1.7 * static_cast<double>(i));
        gaps.push_back(kind == 2 ? 1.0 + 0.6 * w * w : 1.0);
    }
    double total = 0.0;
    for (double g : gaps) total += g;
    std::vector<double> U(p + 1, 0.0);
    double at = 0.0;
    for (long i = 1; i < K; ++i) {
        at += gaps[i - 1];
        U.push_back(at / total);
        if ((kind == 5 && i % 5 == 0) || (kind == 6 && i % 9 == 0)) U.push_back(at / total);
    }
    for (int e = 0; e <= p; ++e) U.push_back(1.0);
    const long n = static_cast<long>(U.size()) - p - 2;
    const double r2 = 1.0 / std::sqrt(2.0), r6 = 1.0 / std::sqrt(6.0);
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double a = 1.5 * pi * static_cast<double>(i) / static_cast<double>(n);
        const double x = 3 * std::cos(a), y = 2 * std::sin(a) + 0.1 * std::sin(5 * a);
        if (kind == 1)
            P.push_back(weighted_point(x, y, 0.0, 1.0 + 0.4 * std::sin(3 * a)));
        else if (kind == 3)
            P.push_back(plain_point(1 + x * r2 + y * r6, 2 - x * r2 + y * r6, 3 - 2 * y * r6));
        else
            P.push_back(ControlPoint{x, y, kind == 4 ? KW_ABSENT_Z : 0.0, KW_ABSENT_W});
    }
    return TestCurve(std::move(P), p, std::move(U));
}

// Inputs of a few and of many spans, rational, on uneven knots, out of the
// coordinate planes, 2-D, of degree 4 with C2 knots, with C1 knots: the
// offset at the sample parameters stays within tol of the true offset.
// Where every point of the result lies within tol of the offset point at
// the same parameter (dense samples), both one-sided distances do; only
// otherwise are they measured.
TEST_F(OffsetCurve, ManySpansInEveryFormKeepTheToleranceBothWays) {
    struct Case {
        int kind;
        double d;
        short p;
    } cases[] = {{0, 0.1, 3}, {1, 0.1, 3}, {1, -0.2, 5}, {2, 0.1, 3}, {2, -0.2, 4},
                 {3, 0.1, 3}, {3, -0.2, 5}, {4, 0.1, 3}, {5, 0.1, 3}, {5, -0.2, 5},
                 {6, 0.1, 3}, {6, -0.2, 4}};
    const double tol = 1e-4;
    for (long K : {24L, 300L})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " spans " << K << " d " << c.d
                                            << " p " << c.p);
            TestCurve in = wavy_form(c.kind, K);
            const Point normal = c.kind == 3 ? Point{1, 1, 1} : kUp;
            Curve out = fresh();
            ASSERT_EQ(N_appocs(in.get(), c.d, c.p, 0, 4, tol, &out, normal, &stack), 0);
            EXPECT_EQ(out.p, c.p);
            EXPECT_EQ(out.knt->U[0], 0.0);
            EXPECT_EQ(out.knt->U[out.knt->m], 1.0);
            if (c.kind == 4) {
                EXPECT_TRUE(planar_2d(&out));
            }
            auto result = [&](double u) { return point_on(&out, u); };
            auto offset = [&](double u) { return true_offset(in.get(), u, c.d, normal); };
            const long samples = 8 * (K + out.pol->n);
            double worst = 0.0;
            for (long i = 0; i <= samples; ++i) {
                const double u = static_cast<double>(i) / static_cast<double>(samples);
                worst = std::max(worst, dist3(result(u), offset(u)));
            }
            if (worst > tol) {
                EXPECT_LE(one_sided_gap(result, offset, 0.0, 1.0, 1000), tol);
                EXPECT_LE(one_sided_gap(offset, result, 0.0, 1.0, 1000), tol);
            }
        }
}

// The work of the offset follows its shape, not the input's span count:
// 16 times the spans of one shape take about the same heap requests and
// time (a sampling that starts from every span took 14 times the requests
// and 8 times the time).
TEST_F(OffsetCurve, WorkOnMoreSpansOfOneShapeStaysAboutTheSame) {
    long requests[2] = {0, 0};
    double seconds[2] = {0.0, 0.0};
    const long spans[2] = {40, 640};
    for (int k = 0; k < 2; ++k) {
        TestCurve in = wavy_form(0, spans[k]);
        seconds[k] = 1e300;
        for (int run = 0; run < 3; ++run) {
            AllocationStack st;
            N_inurbs(&st);
            Curve out = fresh();
            knotwork::detail::set_heap_failure(0);
            const auto t0 = std::chrono::steady_clock::now();
            const short status = N_appocs(in.get(), 0.1, 3, 0, 4, 1e-4, &out, kUp, &st);
            const auto t1 = std::chrono::steady_clock::now();
            requests[k] = knotwork::detail::heap_requests();
            seconds[k] = std::min(seconds[k], std::chrono::duration<double>(t1 - t0).count());
            EXPECT_EQ(status, 0);
            N_enurbs(&st);
        }
    }
    EXPECT_LE(requests[1], 2 * requests[0]);
    EXPECT_LE(seconds[1], 4.0 * seconds[0]);
}

TEST_F(OffsetCurve, ZeroNormal) {
    TestCurve line = straight();
    TestCurve circle = circle5();
    TestCurve free_form = wave();
    Curve out = fresh();
    EXPECT_EQ(N_appocs(line.get(), 0.5, 3, 0, 2, 1e-3, &out, kZero, &stack), 1);
    EXPECT_EQ(NERR.code, 17);
    E_clrerr();
    out = fresh();
    EXPECT_EQ(N_appocs(free_form.get(), 0.5, 3, 0, 2, 1e-3, &out, kZero, &stack), 1);
    EXPECT_EQ(NERR.code, 17);
    E_clrerr();
    E_clrerr();
    out = fresh();
    EXPECT_EQ(N_appocs(circle.get(), 0.5, 3, 0, 2, 1e-3, &out, kZero, &stack), 1);
    expect_error(17, "G_VECNIP");
}

TEST_F(OffsetCurve, TwoDimensionalInputGivesTwoDimensionalResult) {
    TestCurve line = straight(true);
    TestCurve circle = circle5(true);
    TestCurve free_form = wave(true);
    for (Curve *in : {line.get(), circle.get(), free_form.get()}) {
        Curve out = fresh();
        ASSERT_EQ(N_appocs(in, 0.3, 3, 0, 2, 1e-3, &out, kUp, &stack), 0);
        EXPECT_TRUE(planar_2d(&out));
    }
}

TEST_F(OffsetCurve, ToleranceErrorsOnTheSampledPath) {
    TestCurve free_form = wave();
    TestCurve line = straight();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ToleranceCase cases[] = {
        {0.0, 0, 11}, {0.0, 1, 11}, {-1.0, 0, 14}, {nan, 0, 14}, {1e-300, 0, 14}};
    // Method 4 too: its refined sampling leaves a count that cannot fit
    // to the same refusal at once.
    TestCurve many = wavy_form(0, 300);
    const ToleranceRoutine routines[] = {{"N_APPOCS",
                                          [&](double tol) {
                                              Curve out = fresh();
                                              return N_appocs(free_form.get(), 0.2, 3, 0, 2, tol,
                                                              &out, kUp, &stack);
                                          }},
                                         {"N_APPOCS", [&](double tol) {
                                              Curve out = fresh();
                                              return N_appocs(many.get(), 0.2, 3, 0, 4, tol,
                                                              &out, kUp, &stack);
                                          }}};
    expect_tolerance_errors(routines, cases);
    // Lines and arcs do not read tol.
    for (const ToleranceCase &c : cases) {
        M_NoErrChk(c.guard_off);
        Curve exact = fresh();
        const short status = N_appocs(line.get(), 0.2, 3, 0, 2, c.tol, &exact, kUp, &stack);
        M_NoErrChk(0);
        EXPECT_EQ(status, 0) << c.tol;
    }
}

TEST_F(OffsetCurve, DegreesOutsideTheRangeOnTheSampledPath) {
    TestCurve free_form = wave();
    TestCurve circle = circle5();
    for (short bad : {-2, 0, 29}) {
        SCOPED_TRACE(testing::Message() << "degree " << bad);
        Curve out = fresh();
        EXPECT_EQ(N_appocs(free_form.get(), 0.2, bad, 0, 2, 1e-3, &out, kUp, &stack), 1);
        expect_error(3, "N_APPOCS");
        // An arc takes p only as the choice of its construction.
        Curve arc = fresh();
        EXPECT_EQ(N_appocs(circle.get(), 1.0, bad, 0, 2, 1e-3, &arc, kUp, &stack), 0);
    }
}

TEST_F(OffsetCurve, DistanceOrNormalThatIsNotANumber) {
    // These used to give status 0 with NaN control points.
    TestCurve free_form = wave();
    TestCurve line = straight();
    TestCurve circle = circle5();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Curve *curve;
        double d;
        Point normal;
        short status;
    } cases[] = {
        {free_form.get(), nan, kUp, 1},         {line.get(), nan, kUp, 1},
        {circle.get(), nan, kUp, 1},            {free_form.get(), inf, kUp, 1},
        {free_form.get(), 0.2, {nan, 0, 1}, 1}, {line.get(), 0.2, {0, inf, 1}, 1},
        {circle.get(), 0.2, {nan, 0, 1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " normal " << c.normal.x << " "
                                        << c.normal.y);
        E_clrerr();
        Curve out = fresh();
        EXPECT_EQ(N_appocs(c.curve, c.d, 3, 0, 2, 1e-3, &out, c.normal, &stack), c.status);
        if (c.status == 1) expect_error(14, "N_APPOCS");
    }
}

TEST_F(OffsetCurve, HeapFailures) {
    TestCurve line = straight();
    TestCurve circle = circle5();
    TestCurve free_form = wave();
    for (Curve *in : {line.get(), circle.get()})
        EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                      Curve out = fresh();
                      return N_appocs(in, 0.3, 3, 0, 2, 1e-2, &out, kUp, st) == 1;
                  }),
                  0);
    // With end derivatives, and at the sample parameters (refined sampling).
    for (short ends : {1, 0})
        EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                      Curve out = fresh();
                      return N_appocs(free_form.get(), 0.3, 3, ends, ends ? 2 : 4, 1e-2, &out,
                                      kUp, st) == 1;
                  }),
                  0);
}

}  // namespace
