// Rational circles and arcs: the sweep rule, the three representations,
// the weights of a unit arc.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "construct/conic_support.h"
#include "construct/construct_checks.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

// Checks the builders of rational circles and arcs in degrees 2, 4 and 5. A table of start and end
// angles drives the main tests: the fixture's build makes an arc and checks its degree, segment
// count and knots, then check_arc compares sampled points with the circle of the frame. Other
// tests compare the builders with the dispatcher N_concir, read the weights of a unit arc, and go
// through refused input and failing heap requests.
struct Sweep {
    // Start and end angle in degrees. An end below the start wraps round, so 30 to 10 sweeps 340.
    // Equal angles and whole turns mean the full circle. Just past a turn there is a small margin:
    // 360.05 still closes the circle, while 360.1 leaves an arc of 0.1.
    double a, b;
    double D;            // the sweep the arc must cover
    // In this table k2 is D / 90 rounded up and k4 is D / 120 rounded up: 90.5 degrees needs two
    // quadratic segments but one quartic, and 125 needs two of either.
    long k2, k4;         // segments of type 2 and type 4
};

// The sweep rule of the builders; D = 360 is the full circle.
const Sweep kSweeps[] = {
    {0, 0, 360, 4, 3},
    {0, 360, 360, 4, 3},
    {0, 720, 360, 4, 3},
    {30, 10, 340, 4, 3},
    {0, 360.05, 360, 4, 3},
    {0, 360.1, 0.1, 1, 1},
    {0, 90, 90, 1, 1},
    {0, 90.5, 90.5, 2, 1},
    {0, 270, 270, 3, 3},
    {152.000000006, 152.000000006, 360, 4, 3},
    {-45, 80, 125, 2, 2},
};

// Holds the radius and frame shared by the tests. build uses ASSERT, which leaves only build
// itself, so callers wrap it in ASSERT_NO_FATAL_FAILURE before using the curve.
class Circles : public ConstructTest {
protected:
    const double r = 2.5;
    Frame f;

    // Builds the arc of type `type` for the sweep and checks its degree,
    // its k segments (n = k p) and knots: 0 and 1 p+1 times, each i/k p times.
    void build(const Sweep &s, short type, short p, long k, Curve *c) {
        *c = fresh();
        ASSERT_EQ(N_concir(r, s.a, s.b, type, c, &stack, f.Q, f.X, f.Y), 0);
        ASSERT_EQ(c->p, p);
        ASSERT_EQ(c->pol->n, k * p);
        // For k = 2 and p = 2 this gives {0, 0, 0, 0.5, 0.5, 1, 1, 1}. The knots are compared
        // exactly, so the builder's interior knots must equal the rounded quotient i / k.
        std::vector<double> want(p + 1, 0.0);
        for (long i = 1; i < k; ++i) want.insert(want.end(), p, double(i) / double(k));
        want.insert(want.end(), p + 1, 1.0);
        EXPECT_EQ(knots_of(c), want);
    }

    // Radius, plane, ends and middle of an arc against the frame's circle.
    void check_arc(Curve *c, const Sweep &s, double end_tol) {
        const Point N = f.normal();
        for (double u : dense(0.0, 1.0, 64)) {
            const Point P = curve_at(c, u);
            // Distance from the centre and height above the plane are both needed: the first alone
            // would accept any curve on the sphere.
            EXPECT_NEAR(dist3(P, f.Q), r, 1e-12) << "u=" << u;
            EXPECT_NEAR(dot3(sub(P, f.Q), N), 0.0, 1e-12) << "u=" << u;
        }
        expect_point_near(curve_at(c, 0.0), f.at(r, s.a), end_tol);
        expect_point_near(curve_at(c, 1.0), f.at(r, s.a + s.D), end_tol);
        // Radius and ends do not fix the parametrization or which way round the arc goes; the
        // middle point settles the direction.
        EXPECT_NEAR(angle_gap(f.angle(curve_at(c, 0.5)), s.a + 0.5 * s.D), 0.0, 1e-7);
        if (s.D == 360.0) {
            // Closing within a tolerance is not enough for a full circle: its first and last
            // control points must agree.
            EXPECT_TRUE(same_control_point(c->pol->Pw[0], c->pol->Pw[c->pol->n]));
        }
    }
};

TEST_F(Circles, QuadraticSweepsCountsAndKnots) {
    for (const Sweep &s : kSweeps) {
        SCOPED_TRACE(testing::Message() << s.a << ".." << s.b);
        Curve c;
        ASSERT_NO_FATAL_FAILURE(build(s, 2, 2, s.k2, &c));
        // The middle weight of a quadratic arc is the cosine of half its segment angle. For 125
        // degrees in two segments that is cos(31.25 degrees). It sits at the odd indices, while
        // the segment ends have weight 1.
        const double w = std::cos(rad(s.D / s.k2) / 2.0);
        for (long i = 0; i <= c.pol->n; ++i)
            EXPECT_NEAR(c.pol->Pw[i].w, i % 2 ? w : 1.0, 1e-15) << i;
        check_arc(&c, s, 1e-12);
    }
}

TEST_F(Circles, QuarticSweepsAndAngleFractions) {
    for (const Sweep &s : kSweeps) {
        SCOPED_TRACE(testing::Message() << s.a << ".." << s.b);
        Curve c;
        ASSERT_NO_FATAL_FAILURE(build(s, 4, 4, s.k4, &c));
        check_arc(&c, s, 1e-12);
        // Local parameters 1/4, 1/2, 3/4 of each segment sit at those
        // fractions of its angle.
        const double phi = s.D / double(s.k4);
        for (long i = 0; i < s.k4; ++i)
            for (double l : {0.25, 0.5, 0.75}) {
                // For the full circle in three segments, i = 1 and l = 0.25 give u = 1.25 / 3 and
                // an angle 150 degrees past the start.
                const double u = (double(i) + l) / double(s.k4);
                const double want_angle = s.a + (double(i) + l) * phi;
                EXPECT_NEAR(angle_gap(f.angle(curve_at(&c, u)), want_angle), 0.0, 1e-9)
                    << "segment " << i << " at " << l;
            }
    }
}

TEST_F(Circles, QuarterParameterOfA120DegreeSegment) {
    knotwork::detail::QuarticReparam q;
    // 120 degrees is the segment angle of a full circle in three pieces. The two parameters, about
    // 0.268 and 0.732, are mirror images about 1/2.
    ASSERT_TRUE(knotwork::detail::quartic_reparam(rad(120.0), "TEST", q));
    EXPECT_NEAR(q.tq, 2.0 - std::sqrt(3.0), 1e-14);
    EXPECT_NEAR(q.t3, 1.0 - q.tq, 1e-14);
}

TEST_F(Circles, QuinticSweepsAndFullCircleWeights) {
    for (const Sweep &s : kSweeps) {
        SCOPED_TRACE(testing::Message() << s.a << ".." << s.b);
        Curve c;  // one segment on the knots of UNITSPAN (0, 1 at load)
        ASSERT_NO_FATAL_FAILURE(build(s, 5, 5, 1, &c));
        // Positive weights keep the denominator of the curve above zero over the whole range.
        for (long i = 0; i <= 5; ++i) EXPECT_GT(c.pol->Pw[i].w, 0.0);
        check_arc(&c, s, s.D == 360.0 ? 1e-12 : MTOL);
        if (s.D == 360.0) {
            // The full circle has fixed weights, compared exactly; an arc of less than a turn is
            // held only to the positive sign above.
            const double w[6] = {5, 1, 1, 1, 1, 5};
            for (int i = 0; i < 6; ++i) EXPECT_EQ(c.pol->Pw[i].w, w[i]);
        }
    }
}

TEST_F(Circles, BuildersCalledDirectlyAgreeWithTheDispatch) {
    using Builder = short (*)(double, double, double, Curve *, AllocationStack *, Point, Point,
                              Point);
    // The entries of builders and types correspond by position.
    const Builder builders[3] = {N_conci2, N_conci4, N_conci5};
    const short types[3] = {2, 4, 5};
    for (int t = 0; t < 3; ++t) {
        Curve a = fresh(), b = fresh();
        ASSERT_EQ(builders[t](r, 20.0, 250.0, &a, &stack, f.Q, f.X, f.Y), 0);
        ASSERT_EQ(N_concir(r, 20.0, 250.0, types[t], &b, &stack, f.Q, f.X, f.Y), 0);
        ASSERT_EQ(a.pol->n, b.pol->n);
        for (long i = 0; i <= a.pol->n; ++i)
            EXPECT_TRUE(same_control_point(a.pol->Pw[i], b.pol->Pw[i]));
    }
}

TEST_F(Circles, Errors) {
    Curve c = fresh();
    for (short type : {3, 6, 0}) {
        E_clrerr();
        EXPECT_EQ(N_concir(1, 0, 90, type, &c, &stack, f.Q, f.X, f.Y), 1);
        expect_error(13, "N_CONCIR");
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        short type;
        const char *name;
    } names[] = {{2, "N_CONCI2"}, {4, "N_CONCI4"}, {5, "N_CONCI5"}};
    // The type is valid here, so the error must carry the name of the builder and not that of the
    // dispatcher.
    for (const auto &n : names) {
        for (double bad : {nan, inf, -inf}) {
            E_clrerr();
            Curve d = fresh();
            EXPECT_EQ(N_concir(1, bad, 90, n.type, &d, &stack, f.Q, f.X, f.Y), 1);
            expect_error(14, n.name);
            E_clrerr();
            EXPECT_EQ(N_concir(1, 0, bad, n.type, &d, &stack, f.Q, f.X, f.Y), 1);
            expect_error(14, n.name);
        }
        E_clrerr();
        Curve d = fresh();
        // A zero x axis has no direction. Only the code is checked, not the name of the routine
        // that reported it.
        EXPECT_EQ(N_concir(1, 0, 90, n.type, &d, &stack, f.Q, ZERO, f.Y), 1);
        EXPECT_EQ(NERR.code, 17);
    }
    // A sweep too small for the tangent lines to meet.
    E_clrerr();
    Curve d = fresh();
    EXPECT_EQ(N_concir(1, 10, 10 + 1e-5, 2, &d, &stack, f.Q, f.X, f.Y), 1);
    expect_error(14, "N_CONCI2");
    // A record whose storage is too small.
    Curve small = fresh();
    // The 45 degree arc leaves a record sized for one segment, highest index 2. The 300 degree arc
    // needs four segments, index 8, so reusing the record must fail.
    ASSERT_EQ(N_concir(1, 0, 45, 2, &small, &stack, f.Q, f.X, f.Y), 0);
    E_clrerr();
    EXPECT_EQ(N_concir(1, 0, 300, 2, &small, &stack, f.Q, f.X, f.Y), 1);
    expect_error(9, "N_CONCI2");
}

TEST_F(Circles, UnitArcWeights) {
    double w[KW_CONCIW_MAX_WEIGHTS];
    long n = -1;
    ASSERT_EQ(N_conciw(0, 180, 2, w, &n), 0);
    ASSERT_EQ(n, 4);
    const double c45 = std::cos(rad(45.0));
    const double want[5] = {1, c45, 1, c45, 1};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], want[i], 1e-15);
    // Equal angles mean a full circle here too: three quartic segments give 3 * 4 = 12.
    ASSERT_EQ(N_conciw(0, 0, 4, w, &n), 0);
    EXPECT_EQ(n, 12);
    ASSERT_EQ(N_conciw(10, 10, 5, w, &n), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(w[0], 5.0);
    // Failures write nothing.
    for (int i = 0; i < KW_CONCIW_MAX_WEIGHTS; ++i) w[i] = -7.0;
    n = -3;
    EXPECT_EQ(N_conciw(0, 90, 3, w, &n), 1);
    // The name is that of N_concir, which shows that N_conciw passes the type on to the
    // dispatcher.
    expect_error(13, "N_CONCIR");
    EXPECT_EQ(n, -3);
    for (int i = 0; i < KW_CONCIW_MAX_WEIGHTS; ++i) EXPECT_EQ(w[i], -7.0);
    const Point saved = UNITX;
    // The unit arc takes its axis from the global UNITX, so zeroing it provokes the zero-axis
    // error. It is put back before the checks, since other code reads the same global.
    UNITX = ZERO;
    EXPECT_EQ(N_conciw(0, 90, 2, w, &n), 1);
    UNITX = saved;
    EXPECT_EQ(NERR.code, 17);
    EXPECT_EQ(n, -3);
}

TEST_F(Circles, HeapFailures) {
    for (short type : {2, 4, 5})
        for (double b : {360.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " to " << b);
            EXPECT_GT(for_each_heap_failure([&](AllocationStack *s) {
                          Curve c;
                          U_inicur(&c);
                          return N_concir(1.5, 10, b, type, &c, s, f.Q, f.X, f.Y) == 1;
                      }),
                      0);
            // N_conciw has no stack parameter, so the one offered is ignored and the failures
            // strike what it allocates itself.
            EXPECT_GT(for_each_heap_failure([&](AllocationStack *) {
                          double w[KW_CONCIW_MAX_WEIGHTS];
                          long n;
                          return N_conciw(10, b, type, w, &n) == 1;
                      }),
                      0);
        }
}

}  // namespace
