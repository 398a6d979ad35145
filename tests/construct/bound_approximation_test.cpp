// Approximation of curves and surfaces by derivative bounds: N_appgca,
// N_appgck, N_appgsa.

#include <cmath>
#include <limits>
#include <vector>

#include "construct/construct_checks.h"
#include "support/deviation_check.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Checks the approximation of curves and surfaces by non-rational splines within a tolerance.
// Small builders supply the inputs: a space cubic, a rational circle, a planar cubic and a surface
// linear in u. The tests run N_appgca, N_appgck or N_appgsa on them and compare the result with
// the input through curve_deviation or surface_deviation, along with degree, parameter range and
// dimension. N_appgck is called in sequence with one knot vector pointer that starts null and is
// carried from call to call. The remaining tests cover refused tolerances and degrees, a vanishing
// end derivative and failing heap requests.
class BoundApproximation : public ConstructTest {};

// A 3-D cubic on [2, 5].
TestCurve cubic_on_range() {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= 6; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(plain_point(t, std::sin(0.9 * t) + 0.1 * t * t, std::cos(0.6 * t) - 0.3 * t));
    }
    // Seven control points of degree 3 leave 6 - 3 = 3 interior knots. The range [2, 5] makes a
    // result left on [0, 1] visible.
    return TestCurve(std::move(P), 3, clamped_uniform_knots(6, 3, 2.0, 5.0));
}

// The rational quadratic circle of radius 2 about (1, -1, 0.5), 3-D.
TestCurve rational_circle() {
    std::vector<ControlPoint> P = planar_circle_points(1.0, -1.0, 2.0);
    // Coordinates are stored multiplied by the weight, so wz = 0.5 w puts each point at height 0.5
    // whatever its weight.
    for (ControlPoint &q : P) q.wz = 0.5 * q.w;
    return TestCurve(std::move(P), 2, quarter_circle_knots());
}

// A 2-D cubic on [0, 1] (every control point carries the absent-z marker).
TestCurve planar_cubic() {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= 5; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(ControlPoint{t, std::sin(1.1 * t), KW_ABSENT_Z, KW_ABSENT_W});
    }
    return TestCurve(std::move(P), 3, clamped_uniform_knots(5, 3));
}

// Looks at each control point, since a single remaining weight would make the curve rational.
bool non_rational(const Curve *c) {
    for (long i = 0; i <= c->pol->n; ++i)
        if (c->pol->Pw[i].w != KW_ABSENT_W) return false;
    return true;
}

// Looks at each control point, so a result with mixed two- and three-dimensional points does not
// count as planar.
bool planar_2d(const Curve *c) {
    for (long i = 0; i <= c->pol->n; ++i)
        if (c->pol->Pw[i].wz != KW_ABSENT_Z) return false;
    return true;
}

// The angle between two vectors is zero (and they point the same way).
void expect_same_direction(const Point &a, const Point &b) {
    // The cross product's length is |a||b| times the sine of the angle, so dividing out the
    // lengths makes the bound independent of scale. The comparison is strict, so a zero vector
    // fails it. The dot product below then rules out opposite directions, for which the sine is
    // zero too.
    EXPECT_LT(norm3(cross3(a, b)), 1e-9 * norm3(a) * norm3(b));
    EXPECT_GT(dot3(a, b), 0.0);
}

// The Euclidean position of control point i.
Point control(const Curve *c, long i) {
    const ControlPoint &P = c->pol->Pw[i];
    const double w = P.w == KW_ABSENT_W ? 1.0 : P.w;
    return Point{P.wx / w, P.wy / w, P.wz == KW_ABSENT_Z ? 0.0 : P.wz / w};
}

TEST_F(BoundApproximation, CurvesStayWithinTolerance) {
    enum Fixture { kCubic, kCircle, kPlanar };
    // The table mixes the method numbers 1 to 4 with output degrees from 1 to 5, so the degree
    // asked for is often not that of the input.
    struct Case {
        Fixture fixture;
        double tol;
        short p;
        short method;
        short ends;
    } cases[] = {
        {kCubic, 1e-3, 3, 2, 0}, {kCubic, 1e-4, 3, 4, 0},  {kCubic, 1e-3, 2, 1, 1},
        {kCubic, 1e-3, 1, 3, 0}, {kCircle, 1e-3, 3, 2, 0}, {kCircle, 1e-4, 4, 4, 1},
        {kPlanar, 1e-3, 3, 2, 1}, {kPlanar, 1e-3, 5, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "fixture " << c.fixture << " p " << c.p << " method "
                                        << c.method << " ends " << c.ends);
        // The inputs are built anew for each case, so no case depends on what an earlier call did
        // to them.
        TestCurve cubic = cubic_on_range();
        TestCurve circle = rational_circle();
        TestCurve planar = planar_cubic();
        Curve *in = c.fixture == kCubic ? cubic.get()
                    : c.fixture == kCircle ? circle.get()
                                           : planar.get();
        Curve out = fresh();
        ASSERT_EQ(N_appgca(in, c.tol, c.p, c.method, c.ends, &out, &stack), 0);
        EXPECT_EQ(out.p, c.p);
        EXPECT_TRUE(non_rational(&out));
        // Works in both directions: a planar input must give a planar result, and a spatial input
        // must not lose its z.
        EXPECT_EQ(planar_2d(&out), c.fixture == kPlanar);
        // The extra one percent leaves room for the error of measuring the deviation.
        EXPECT_LE(curve_deviation(&out, in), 1.01 * c.tol);
        // Every method gives the input's range [U[0], U[m]].
        EXPECT_EQ(out.knt->U[0], in->knt->U[0]);
        EXPECT_EQ(out.knt->U[out.knt->m], in->knt->U[in->knt->m]);
        // A clamped curve starts along the line from its first to its second control point and
        // ends along the line between its last two. With positive weights this holds for the
        // rational circle as well, provided the points are Euclidean, which is why control()
        // divides by the weight. Comparing these legs compares end tangents by direction, not by
        // length.
        if (c.ends == 1) {
            const long n = out.pol->n;
            const long k = in->pol->n;
            expect_same_direction(sub(control(&out, 1), control(&out, 0)),
                                  sub(control(in, 1), control(in, 0)));
            expect_same_direction(sub(control(&out, n), control(&out, n - 1)),
                                  sub(control(in, k), control(in, k - 1)));
        }
    }
}

TEST_F(BoundApproximation, QuadraticWithEndDerivativesKeepsAnInteriorKnotAtEachEnd) {
    // A parabola: without protection every interior knot could go.
    TestCurve parabola({plain_point(0, 0, 0), plain_point(1, 2, 0), plain_point(2, 0, 0)}, 2,
                       clamped_uniform_knots(2, 2));
    Curve plain = fresh();
    ASSERT_EQ(N_appgca(parabola.get(), 1e-3, 2, 4, 0, &plain, &stack), 0);
    // Highest index 2 at degree 2 means a single Bezier span, with no interior knot left.
    EXPECT_EQ(plain.pol->n, 2);
    Curve kept = fresh();
    ASSERT_EQ(N_appgca(parabola.get(), 1e-3, 2, 4, 1, &kept, &stack), 0);
    // Knots 0,0,0, k1, .., k2, 1,1,1 with k1 < k2 interior.
    ASSERT_GE(kept.knt->m, 7);
    // At degree 2 the start knot fills indices 0 to 2 and the end knot the last three, so U[3] and
    // U[m - 3] are the outermost interior knots. With m = 7 they are indices 3 and 4, two separate
    // entries; m = 6 would leave just one.
    EXPECT_GT(kept.knt->U[3], 0.0);
    EXPECT_LT(kept.knt->U[kept.knt->m - 3], 1.0);
    EXPECT_LE(curve_deviation(&kept, parabola.get()), 1.01e-3);
}

TEST_F(BoundApproximation, ToleranceErrors) {
    TestCurve cubic = cubic_on_range();
    TestSurface patch = bicubic_patch(4, 4);
    KnotVector *shared = nullptr;
    // The three lambdas reduce routines with different argument lists to functions of the
    // tolerance alone, so one table can drive them. Each call gets a fresh result record.
    auto gca = [&](double tol) {
        Curve out = fresh();
        return N_appgca(cubic.get(), tol, 3, 2, 0, &out, &stack);
    };
    auto gck = [&](double tol) {
        Curve out = fresh();
        return N_appgck(cubic.get(), tol, 3, 0, 0, 0, &shared, &out, &stack, &stack);
    };
    auto gsa = [&](double tol) {
        Surface out;
        U_inisur(&out);
        return N_appgsa(patch.get(), tol, 3, 3, 2, &out, &stack);
    };
    // Comparisons with not-a-number are false, so a plain "tol < 0" test would let this value
    // through; it needs a case of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ToleranceCase cases[] = {
        {0.0, 0, 11}, {0.0, 1, 11}, {-1.0, 0, 14}, {nan, 0, 14}, {1e-300, 0, 14},
    };
    const ToleranceRoutine routines[] = {{"N_APPGCA", gca}, {"N_APPGCK", gck}, {"N_APPGSA", gsa}};
    expect_tolerance_errors(routines, cases);
    // The N_appgck lambda captures shared by reference, so a knot vector left behind by any of the
    // refused calls would show here.
    EXPECT_EQ(shared, nullptr);
}

TEST_F(BoundApproximation, DegreesOutsideTheRangeAreRefused) {
    // A degree below 1 would leave the fit's knot placement without room
    // for its end knots; above DMAX no fit exists.
    TestCurve cubic = cubic_on_range();
    TestSurface patch = bicubic_patch(4, 4);
    for (short bad : {-2, 0, 29}) {
        SCOPED_TRACE(testing::Message() << "degree " << bad);
        Curve out = fresh();
        EXPECT_EQ(N_appgca(cubic.get(), 1e-3, bad, 2, 0, &out, &stack), 1);
        expect_error(3, "N_APPGCA");
        // Puts the bad degree in one direction at a time with a valid 3 in the other, so a check
        // of only p or only q would be noticed.
        const short degrees[2][2] = {{bad, 3}, {3, bad}};
        for (const auto &pq : degrees) {
            Surface s;
            U_inisur(&s);
            EXPECT_EQ(N_appgsa(patch.get(), 1e-3, pq[0], pq[1], 4, &s, &stack), 1);
            expect_error(3, "N_APPGSA");
        }
    }
}

TEST_F(BoundApproximation, SharedKnotVectorFamily) {
    // ITLIM is global, and the calls below must leave it as they found it. It is compared after
    // both the first and the second call.
    const long itlim = ITLIM;
    TestCurve first = cubic_on_range();
    TestCurve second = clamped_cubic(7);
    KnotVector *shared = nullptr;
    Curve a = fresh();
    // shared is null on entry and must be set on return. The next call receives that same pointer
    // for a different curve, and both results must keep the tolerance.
    ASSERT_EQ(N_appgck(first.get(), 1e-3, 3, 1, 1, 0, &shared, &a, &stack, &stack), 0);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(ITLIM, itlim);
    EXPECT_LE(curve_deviation(&a, first.get()), 1.01e-3);
    Curve b = fresh();
    ASSERT_EQ(N_appgck(second.get(), 1e-3, 3, 0, 0, 1, &shared, &b, &stack, &stack), 0);
    EXPECT_EQ(ITLIM, itlim);
    EXPECT_LE(curve_deviation(&b, second.get()), 1.01e-3);
    EXPECT_TRUE(non_rational(&b));

    // A 2-D curve gives a 2-D result.
    TestCurve planar = planar_cubic();
    // A separate null pointer keeps this planar curve apart from the family above.
    KnotVector *own = nullptr;
    Curve c = fresh();
    ASSERT_EQ(N_appgck(planar.get(), 1e-3, 3, 0, 0, 0, &own, &c, &stack, &stack), 0);
    EXPECT_TRUE(planar_2d(&c));
}

TEST_F(BoundApproximation, SharedFitErrors) {
    TestCurve cubic = cubic_on_range();
    KnotVector *shared = nullptr;
    Curve out = fresh();
    // Degree 1 is refused from within: the recorded name is N_FITCEK, not N_APPGCK.
    EXPECT_EQ(N_appgck(cubic.get(), 1e-3, 1, 0, 0, 0, &shared, &out, &stack, &stack), 1);
    expect_error(14, "N_FITCEK");

    // First two control points equal: C'(U[0]) = 0.
    TestCurve flat_start({plain_point(0, 0, 0), plain_point(0, 0, 0), plain_point(1, 1, 0),
                          plain_point(2, 0, 1)},
                         3, clamped_uniform_knots(3, 3));
    // The previous call left an error in NERR; without clearing it the next check could read a
    // stale record.
    E_clrerr();
    Curve bad = fresh();
    EXPECT_EQ(N_appgck(flat_start.get(), 1e-3, 3, 1, 1, 0, &shared, &bad, &stack, &stack), 1);
    EXPECT_EQ(NERR.code, 17);
    // The failed calls must not hand out a knot vector, or a later call would take it for that of
    // an existing family.
    EXPECT_EQ(shared, nullptr);
}

// A surface linear in u over [1, 3] (two rows, degree 1) and cubic in v.
TestSurface linear_in_u() {
    // The outer index runs along u. Two rows and the knots {1, 1, 3, 3} make one linear span in u,
    // while each row holds the six points of a cubic in v.
    std::vector<std::vector<ControlPoint>> rows(2);
    for (long j = 0; j <= 5; ++j) {
        const double y = static_cast<double>(j);
        rows[0].push_back(plain_point(0.0, y, std::sin(0.8 * y)));
        rows[1].push_back(plain_point(3.0, y + 0.5, std::cos(0.7 * y)));
    }
    return TestSurface(std::move(rows), 1, 3, {1, 1, 3, 3}, clamped_uniform_knots(5, 3));
}

TEST_F(BoundApproximation, SurfacesStayWithinTolerance) {
    TestSurface patch = bicubic_patch(5, 4);
    // A parameter rectangle other than the unit square: u on [-1, 1].
    KnotVector *U = patch.get()->uknt;
    // Maps the knots in place from [0, 1] to [-1, 1]: 0 goes to -1, 0.5 to 0 and 1 to 1. An affine
    // change of all knots leaves the shape alone. The end values are exact in floating point, so
    // the checks below can use equality.
    for (long k = 0; k <= U->m; ++k) U->U[k] = -1.0 + 2.0 * U->U[k];
    // Different degrees in the two directions expose a mix-up of p and q.
    struct Case {
        short p, q, method;
    } cases[] = {{3, 3, 2}, {3, 2, 4}, {1, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " " << c.q << " method " << c.method);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_appgsa(patch.get(), 1e-3, c.p, c.q, c.method, &out, &stack), 0);
        EXPECT_EQ(out.p, c.p);
        EXPECT_EQ(out.q, c.q);
        EXPECT_EQ(out.net->Pw[0][0].w, KW_ABSENT_W);
        EXPECT_EQ(out.uknt->U[0], -1.0);
        EXPECT_EQ(out.uknt->U[out.uknt->m], 1.0);
        EXPECT_EQ(out.vknt->U[0], 0.0);
        EXPECT_EQ(out.vknt->U[out.vknt->m], 1.0);
        EXPECT_LE(surface_deviation(&out, patch.get()), 1.01e-3);
    }
}

TEST_F(BoundApproximation, SurfaceLinearInOneDirection) {
    TestSurface ruled = linear_in_u();
    // The two methods share the range and tolerance checks, but the exact row count is required of
    // method 4 alone.
    for (short method : {4, 1}) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_appgsa(ruled.get(), 1e-3, 3, 3, method, &out, &stack), 0);
        EXPECT_EQ(out.uknt->U[0], 1.0);
        EXPECT_EQ(out.uknt->U[out.uknt->m], 3.0);
        EXPECT_LE(surface_deviation(&out, ruled.get()), 1.01e-3);
        if (method == 4) {
            // One Bezier span in u, raised from 1 to p: p + 1 rows.
            EXPECT_EQ(out.net->n, 3);
            EXPECT_EQ(out.uknt->m, 7);
        }
    }
}

// The knot removal tolerates a refused block in its basis-maximum search,
// so some failure points end in success with NERR 15.
TEST_F(BoundApproximation, HeapFailures) {
    TestCurve cubic = cubic_on_range();
    TestSurface patch = bicubic_patch(3, 3);
    TestSurface ruled = linear_in_u();
    // A failure is acceptable here only as a return of 1. The tolerance is 1e-2, looser than in
    // the accuracy tests, and the routine is repeated for many failure points.
    EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                  Curve out = fresh();
                  return N_appgca(cubic.get(), 1e-2, 3, 2, 1, &out, st) == 1;
              }),
              0);
    EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                  // Reset for each attempt, so each run starts as the first curve of a family
                  // does. Passing st for both stack arguments exposes both to the failing heap.
                  KnotVector *shared = nullptr;
                  Curve out = fresh();
                  return N_appgck(cubic.get(), 1e-2, 3, 1, 1, 0, &shared, &out, st, st) == 1;
              }),
              0);
    for (short method : {2, 4})
        EXPECT_GT(for_each_heap_failure_tolerated([&](AllocationStack *st) {
                      Surface out;
                      U_inisur(&out);
                      // Method 4 gets the surface linear in u and method 2 the bicubic patch, so
                      // both kinds of input meet failing allocations.
                      Surface *in = method == 4 ? ruled.get() : patch.get();
                      return N_appgsa(in, 1e-2, 3, 3, method, &out, st) == 1;
                  }),
                  0);
}

}  // namespace
