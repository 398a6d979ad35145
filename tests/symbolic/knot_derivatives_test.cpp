// Derivatives with respect to a knot, checked against finite differences of
// the spline with that knot moved.
#include <functional>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;

// Adds nothing to its base, which supplies the `stack` that the tests pass to the library calls.
// The memory test at the end is a plain TEST because its calls receive their stack as an argument.
class KnotDerivatives : public kwtest::StackTest {};

// Control points of a winding 3-D curve (weights when rational).
std::vector<ControlPoint> winding(long count, bool rational) {
    std::vector<ControlPoint> P;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        // The rational weights cycle through 1.0, 1.9, 1.6, 1.3 as i grows. They are positive, so
        // the denominator cannot vanish, and neighbours differ, so the weight terms do not simply
        // cancel.
        const double w = rational ? 1.0 + 0.3 * ((3 * i) % 4) : KW_ABSENT_W;
        const double x = t, y = std::sin(0.9 * t) + 0.1 * t * t, z = std::cos(0.6 * t) - 0.3 * t;
        P.push_back(rational ? weighted_point(x, y, z, w) : plain_point(x, y, z));
    }
    return P;
}

// A degree-p curve on the knots U.
TestCurve curve_on(const std::vector<double> &U, short p, bool rational = false) {
    // The knot count fixes the number of control points: 11 knots of degree 3 give 11 - 3 - 1 = 7.
    // Moving a knot keeps the count, so the control points stay identical and only the knot's
    // influence is measured.
    return TestCurve(winding(static_cast<long>(U.size()) - p - 1, rational), p, U);
}

// Clamped knots of degree p with the interior values given.
std::vector<double> clamped(short p, const std::vector<double> &interior) {
    // The first interior value lands at index p + 1, and the tests choose k by that rule. With p =
    // 3 and {0.2, 0.45, 0.7}, indices 0 to 3 hold 0, index 5 holds 0.45 and the last four hold 1.
    std::vector<double> U(p + 1, 0.0);
    U.insert(U.end(), interior.begin(), interior.end());
    U.resize(U.size() + p + 1, 1.0);
    return U;
}

// The curve's point at u with knot k set to tau.
Point moved_point(const std::vector<double> &U, short p, bool rational, long k, double tau,
                  double u) {
    // Works on a copy, so the caller's U stays the reference for the next difference. The caller
    // must keep tau between the neighbouring knots, since nothing here sorts V again.
    std::vector<double> V = U;
    V[k] = tau;
    TestCurve C = curve_on(V, p, rational);
    return point_at(C.get(), u);
}

// Parameters that avoid every knot of the fixtures: at u = U[k] the
// spline is not smooth in the knot's value, so differences say nothing.
std::vector<double> off_knots(int count = 40) {
    std::vector<double> u;
    // With count 40 the knots 0.3, 0.55, 0.6 and 0.8 fall on whole multiples of 1/40, while the
    // samples sit 0.37 of a step past one. The nearest is 0.37 / 40 = 0.00925 away, far more than
    // the steps h, so a moved knot never crosses a sample.
    for (int i = 0; i < count; ++i) u.push_back((i + 0.37) / count);
    return u;
}

// Largest absolute coordinate over the points, 0 for an empty list. The higher-order tests use it
// to scale their tolerance.
double largest(const std::vector<Point> &v) {
    double m = 0;
    for (const Point &P : v) m = std::max({m, std::fabs(P.x), std::fabs(P.y), std::fabs(P.z)});
    return m;
}

TEST_F(KnotDerivatives, FirstOrderCurvesAndFunctions) {
    // A central difference has truncation error of order h squared and rounding error of order
    // 1e-16 / h, so this step leaves both well below the 1e-5 tolerance.
    const double h = 1e-6;
    for (int rational = 0; rational < 2; ++rational) {
        const std::vector<double> U = clamped(3, {0.2, 0.45, 0.7});
        TestCurve C = curve_on(U, 3, rational == 1);
        Curve D;
        U_inicur(&D);
        // Index 5 is 0.45, a simple interior knot. Being simple, it is both the first and the last
        // of its run, so side 1 (rational) and side 2 (polynomial) are both accepted for it.
        const long k = 5;
        ASSERT_EQ(rational ? N_symckr(C.get(), k, 1, &D, &stack)
                           : N_symckd(C.get(), k, 2, &D, &stack),
                  0);
        // The polynomial derivative keeps degree 3. The quotient rule squares the denominator in
        // the rational case, which doubles the degree to 6.
        EXPECT_EQ(D.p, rational ? 6 : 3);
        for (double u : params()) {
            const Point a = moved_point(U, 3, rational == 1, k, U[k] + h, u);
            const Point b = moved_point(U, 3, rational == 1, k, U[k] - h, u);
            const Point fd{(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)};
            EXPECT_LT(gap(point_at(&D, u), fd), 1e-5) << rational << " " << u;
        }
    }
    // A function.
    TestFunction f = cubic_function();
    CurveFunction g;
    U_inicfn(&g);
    ASSERT_EQ(N_symfkd(f.get(), 4, 1, &g, &stack), 0);
    for (double u : params()) {
        auto value = [&](double tau) {
            // Rebuilds the function with knot 4 at tau. These knots and six coefficients have to
            // agree with cubic_function(), whose knot 4 is taken as 0.3 below; otherwise the
            // differences would describe another spline than g.
            std::vector<double> V = {0, 0, 0, 0, tau, 0.6, 1, 1, 1, 1};
            TestFunction F({0.5, 1.5, -0.5, 2.0, 1.0, 0.25}, 3, V);
            return value_at(F.get(), u);
        };
        EXPECT_NEAR(value_at(&g, u), (value(0.3 + h) - value(0.3 - h)) / (2 * h), 1e-5);
    }
}

TEST_F(KnotDerivatives, FirstOrderSurfacesBothDirections) {
    const double h = 1e-6;
    for (int rational = 0; rational < 2; ++rational) {
        for (short dir = 1; dir <= 2; ++dir) {
            TestSurface S = kwtest::bicubic_patch(5, 4);
            if (rational) make_rational(S);
            const long k = 4;
            Surface D;
            U_inisur(&D);
            ASSERT_EQ(rational ? N_symskr(S.get(), k, 1, dir, &D, &stack)
                               : N_symskd(S.get(), k, 2, dir, &D, &stack),
                      0);
            // Points into the surface's own knot vector, so writing K->U[k] moves the knot of S
            // itself. D is already computed at this point and is not affected by the moves.
            KnotVector *K = dir == 1 ? S.get()->uknt : S.get()->vknt;
            const double tau = K->U[k];
            for (double u : params(0, 1, 6))
                for (double v : params(0, 1, 6)) {
                    K->U[k] = tau + h;
                    const Point a = surface_point(S.get(), u, v);
                    K->U[k] = tau - h;
                    const Point b = surface_point(S.get(), u, v);
                    // Puts back the saved value instead of adding h again, which could leave a
                    // rounding error. The next sample and the surface function built from S
                    // further down both need the original knots.
                    K->U[k] = tau;
                    const Point fd{(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h),
                                   (a.z - b.z) / (2 * h)};
                    EXPECT_LT(gap(surface_point(&D, u, v), fd), 1e-5 * (1 + std::fabs(fd.z)))
                        << rational << dir << " " << u << " " << v;
                }
            // The surface function of the same coefficients (z of the net).
            if (!rational) {
                // Without weights wz is the plain z coordinate, so a scalar function with these
                // coefficients and the same knots is the z component of S.
                std::vector<std::vector<double>> rows;
                for (auto &row : S.rows()) {
                    rows.emplace_back();
                    for (auto &P : row) rows.back().push_back(P.wz);
                }
                TestSurfaceFunction F(
                    rows, 3, 3,
                    std::vector<double>(S.get()->uknt->U, S.get()->uknt->U + S.get()->uknt->m + 1),
                    std::vector<double>(S.get()->vknt->U, S.get()->vknt->U + S.get()->vknt->m + 1));
                SurfaceFunction G;
                U_inisfn(&G);
                ASSERT_EQ(N_symsfk(F.get(), k, 1, dir, &G, &stack), 0);
                // Compares two computed derivatives with no difference quotient between them,
                // hence 1e-12 in place of 1e-5.
                for (double u : params(0, 1, 6))
                    for (double v : params(0, 1, 6))
                        EXPECT_NEAR(surface_value(&G, u, v), surface_point(&D, u, v).z, 1e-12);
            }
        }
    }
}

TEST_F(KnotDerivatives, SmallExampleAndDoubleKnot) {
    TestCurve C(
        {plain_point(1, 0, 0), plain_point(2, 1, 0), plain_point(4, 0, 1), plain_point(7, 3, 2)}, 2,
        {0, 0, 0, 1, 2, 2, 2});
    for (short side : {short(1), short(2)}) {
        Curve D;
        U_inicur(&D);
        ASSERT_EQ(N_symckd(C.get(), 3, side, &D, &stack), 0);
        // The differentiated knot appears once more in the result: 1 becomes double, which gives 8
        // knots and, at degree 2, five control points.
        EXPECT_EQ(std::vector<double>(D.knt->U, D.knt->U + D.knt->m + 1),
                  (std::vector<double>{0, 0, 0, 1, 1, 2, 2, 2}));
        // Entry i is the difference P[i-1] - P[i] divided by U[i+2] - U[i]. For x this gives
        // (1-2)/1 = -1, (2-4)/2 = -1 and (4-7)/1 = -3. The outer entries are 0 because the end
        // points of a clamped curve do not depend on an interior knot.
        const double x[5] = {0, 1 - 2, (2 - 4) / 2.0, 4 - 7, 0};
        ASSERT_EQ(D.pol->n, 4);
        for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(D.pol->Pw[i].wx, x[i]);
    }
    // A double knot of a cubic: k = 4 side 1 and k = 5 side 2.
    TestCurve Dk = curve_on({0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}, 3);
    Curve A, B;
    U_inicur(&A);
    U_inicur(&B);
    ASSERT_EQ(N_symckd(Dk.get(), 4, 1, &A, &stack), 0);
    ASSERT_EQ(N_symckd(Dk.get(), 5, 2, &B, &stack), 0);
    for (long e = 0; e <= A.knt->m; ++e) EXPECT_EQ(A.knt->U[e], B.knt->U[e]);
    // The nonzero coefficients run from k - p to k: 1 to 4 for k = 4 and 2 to 5 for k = 5. So both
    // results share one knot vector with 0.5 tripled, yet differ as curves. Neighbouring x
    // coordinates differ by 1, so a coefficient inside the range cannot be zero by chance.
    EXPECT_NE(A.pol->Pw[1].wx, 0.0);
    EXPECT_EQ(A.pol->Pw[5].wx, 0.0);
    EXPECT_EQ(B.pol->Pw[1].wx, 0.0);
    EXPECT_NE(B.pol->Pw[5].wx, 0.0);
}

TEST_F(KnotDerivatives, ErrorCodesInTestOrder) {
    // Index 4 is the simple knot 0.25, 5 and 6 hold 0.5, and 7 to 9 hold 0.75. With 14 knots n is
    // 9, so k = 10 is the first index past the interior. Side 1 wants the first knot of a run,
    // which makes k = 6 the wrong end.
    TestCurve cubic = curve_on(clamped(3, {0.25, 0.5, 0.5, 0.75, 0.75, 0.75}), 3);
    TestCurve rational = curve_on(clamped(3, {0.5}), 3, true);
    TestCurve line = curve_on(clamped(1, {0.5}), 1);
    TestSurface S = kwtest::bicubic_patch(4, 4);
    Curve D;
    U_inicur(&D);
    Surface E;
    U_inisur(&E);
    // The calls are stored and run later, one by one, so each can start from a cleared error
    // record. The lambdas refer to the curves above and must not outlive this test. The expected
    // name is that of the routine reporting the error, which is not always the one called:
    // N_symckr with k = p reports N_TOOCFI.
    const struct {
        const char *what;
        std::function<short()> call;
        long code;
        const char *name;
    } cases[] = {
        {"rational", [&] { return N_symckd(rational.get(), 4, 1, &D, &stack); }, 14, "N_SYMCKD"},
        {"direction", [&] { return N_symskd(S.get(), 4, 1, 3, &E, &stack); }, 13, "N_SYMSKD"},
        {"k = p", [&] { return N_symckd(cubic.get(), 3, 1, &D, &stack); }, 14, "N_SYMCKD"},
        {"k = n + 1", [&] { return N_symckd(cubic.get(), 10, 1, &D, &stack); }, 14, "N_SYMCKD"},
        {"wrong end", [&] { return N_symckd(cubic.get(), 6, 1, &D, &stack); }, 14, "N_SYMCKD"},
        {"side 3", [&] { return N_symckd(cubic.get(), 4, 3, &D, &stack); }, 13, "N_SYMCKD"},
        {"triple knot", [&] { return N_symckd(cubic.get(), 7, 1, &D, &stack); }, 21, "N_SYMCKD"},
        {"degree 1", [&] { return N_symckd(line.get(), 2, 1, &D, &stack); }, 21, "N_SYMCKD"},
        {"rational k = p", [&] { return N_symckr(rational.get(), 3, 1, &D, &stack); }, 6,
         "N_TOOCFI"},
        {"rational k = m + 1", [&] { return N_symckr(rational.get(), 9, 1, &D, &stack); }, 14,
         "N_SYMCKD"},
        {"rational second k = m + 1", [&] { return N_symrk2(rational.get(), 9, 1, &D, &stack); },
         14, "N_SYMCKH"},
        {"order p", [&] { return N_symckh(cubic.get(), 4, 1, 3, &D, &stack); }, 14, "N_SYMCKH"},
        {"order with a double knot", [&] { return N_symckh(cubic.get(), 5, 1, 2, &D, &stack); }, 21,
         "N_SYMCKD"},
    };
    for (const auto &c : cases) {
        // Without this, a code left by the previous row could satisfy a row that reports nothing.
        E_clrerr();
        EXPECT_EQ(c.call(), 1) << c.what;
        EXPECT_EQ(NERR.code, c.code) << c.what;
        EXPECT_STREQ(NERR.name, c.name) << c.what;
    }
    // Degree 10 rational: 3p = 30 above DMAX.
    std::vector<double> U(11, 0.0);
    // Eleven zeros, 0.5 at index 11 and eleven ones make 23 knots, so k = 11 is a valid simple
    // knot and only the degree stands in the way.
    U.push_back(0.5);
    U.resize(23, 1.0);
    TestCurve high = curve_on(U, 10, true);
    EXPECT_EQ(N_symrk2(high.get(), 11, 1, &D, &stack), 1);
    EXPECT_EQ(NERR.code, 3);
}

TEST_F(KnotDerivatives, EqualWeightsEvaluateLikeTheEuclideanCurve) {
    const std::vector<double> U = clamped(3, {0.3, 0.6});
    TestCurve plain = curve_on(U, 3);
    TestCurve rational = curve_on(U, 3);
    // A weight shared by all points cancels in the quotient, so the curve keeps its shape while
    // the rational routine has to be used.
    for (ControlPoint &P : rational.points()) P = weighted_point(P.wx, P.wy, P.wz, 2.0);
    Curve a, b;
    U_inicur(&a);
    U_inicur(&b);
    ASSERT_EQ(N_symckd(plain.get(), 4, 1, &a, &stack), 0);
    ASSERT_EQ(N_symckr(rational.get(), 4, 1, &b, &stack), 0);
    // The degree is still doubled although the weights are equal, so the two results have
    // different control points and can only be compared by evaluation.
    EXPECT_EQ(b.p, 6);
    for (double u : params()) EXPECT_LT(gap(point_at(&a, u), point_at(&b, u)), 1e-12);
}

// Second order: the second difference with the knot moved; one-sided at a
// double knot (moving down for side 1, up for side 2).
TEST_F(KnotDerivatives, SecondOrderAgainstSecondDifferences) {
    // Rounding error in a second difference grows like 1e-16 / h squared: about 1e-8 here, but
    // about 1e-4 with the 1e-6 of the first-order tests, which would exceed the tolerance.
    const double h = 1e-4;
    for (short p = 3; p <= 6; ++p) {
        for (int dbl = 0; dbl < 2; ++dbl) {
            if (dbl && p == 3) continue;  // s + r - 1 = p: refused (21)
            for (short side : {short(1), short(2)}) {
                const std::vector<double> interior = dbl ? std::vector<double>{0.3, 0.55, 0.55, 0.8}
                                                         : std::vector<double>{0.3, 0.55, 0.8};
                const std::vector<double> U = clamped(p, interior);
                const long first = p + 2;  // index of 0.55 (first of its run)
                // Side 2 moves the last knot of the run and side 1 the first. For a simple knot
                // they are the same index, so both sides must match the same central difference.
                const long k = dbl && side == 2 ? first + 1 : first;
                TestCurve C = curve_on(U, p);
                Curve D;
                U_inicur(&D);
                ASSERT_EQ(N_symckh(C.get(), k, side, 2, &D, &stack), 0) << p << dbl << side;
                // Each order repeats the knot once more at an unchanged degree, which adds one
                // control point per order.
                EXPECT_EQ(D.pol->n, C.get()->pol->n + 2);
                std::vector<Point> got, fd;
                for (double u : off_knots()) {
                    auto at = [&](double t) { return moved_point(U, p, false, k, U[k] + t, u); };
                    Point e;
                    if (!dbl) {
                        const Point a = at(h), b = at(0), c = at(-h);
                        e = Point{(a.x - 2 * b.x + c.x) / (h * h), (a.y - 2 * b.y + c.y) / (h * h),
                                  (a.z - 2 * b.z + c.z) / (h * h)};
                    } else {
                        // A knot of a pair can move only away from its twin; a step across it
                        // would leave the knots out of order. Hence the samples at 0, h, 2h and 3h
                        // on one side.
                        const double s = side == 1 ? -1.0 : 1.0;
                        const Point a = at(0), b = at(s * h), c = at(2 * s * h), d = at(3 * s * h);
                        auto f = [&](double x0, double x1, double x2, double x3) {
                            // One-sided second difference, exact for quadratics: t squared gives
                            // (0 - 5 + 16 - 9) = 2 after dividing by h squared. The formula holds
                            // for either sign of the step because h enters squared.
                            return (2 * x0 - 5 * x1 + 4 * x2 - x3) / (h * h);
                        };
                        e = Point{f(a.x, b.x, c.x, d.x), f(a.y, b.y, c.y, d.y),
                                  f(a.z, b.z, c.z, d.z)};
                    }
                    fd.push_back(e);
                    got.push_back(point_at(&D, u));
                }
                // The comparison waits until all samples are known, because the tolerance follows
                // the largest difference. The floor of 1 keeps it from shrinking to nothing when
                // the derivatives are small.
                const double scale = std::max(1.0, largest(fd));
                for (size_t i = 0; i < fd.size(); ++i)
                    EXPECT_LT(gap(got[i], fd[i]), 1e-5 * scale)
                        << "p " << p << " double " << dbl << " side " << side << " i " << i;
            }
        }
    }
}

// Orders 3 and 4 on a quintic: the central difference of order r - 1.
TEST_F(KnotDerivatives, HigherOrdersOnAQuintic) {
    const double h = 1e-5;
    const std::vector<double> U = clamped(5, {0.2, 0.45, 0.7});
    const long k = 7;
    // On degree 5 with a simple knot, order 4 is the highest accepted, since order p is refused.
    for (long r = 3; r <= 4; ++r) {
        TestCurve C = curve_on(U, 5);
        Curve D;
        U_inicur(&D);
        ASSERT_EQ(N_symckh(C.get(), k, 1, r, &D, &stack), 0) << r;
        // Differentiates the moved curve r - 1 times exactly and leaves one difference to take, so
        // rounding grows only like 1 / h. Order 3 thus rests on order 2, tested above, and order 4
        // on the pass for r = 3.
        auto lower = [&](double tau, double u) {
            std::vector<double> V = U;
            V[k] = tau;
            TestCurve X = curve_on(V, 5);
            Curve L;
            U_inicur(&L);
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
            // lambda returns a Point.
            EXPECT_EQ(N_symckh(X.get(), k, 1, r - 1, &L, &stack), 0);
            return point_at(&L, u);
        };
        std::vector<Point> got, fd;
        for (double u : off_knots(20)) {
            const Point a = lower(U[k] + h, u), b = lower(U[k] - h, u);
            fd.push_back(
                Point{(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)});
            got.push_back(point_at(&D, u));
        }
        const double scale = std::max(1.0, largest(fd));
        for (size_t i = 0; i < fd.size(); ++i)
            EXPECT_LT(gap(got[i], fd[i]), 1e-5 * scale) << r << " " << i;
    }
}

TEST_F(KnotDerivatives, RationalSecondOrder) {
    const double h = 1e-4;
    const std::vector<double> U = clamped(4, {0.3, 0.6});
    const long k = 5;
    TestCurve C = curve_on(U, 4, true);
    Curve D;
    U_inicur(&D);
    ASSERT_EQ(N_symrk2(C.get(), k, 1, &D, &stack), 0);
    // Differentiating the quotient twice brings the denominator to its third power, so the degree
    // is 3p = 12.
    EXPECT_EQ(D.p, 12);
    std::vector<Point> got, fd;
    for (double u : off_knots()) {
        const Point a = moved_point(U, 4, true, k, U[k] + h, u);
        const Point b = moved_point(U, 4, true, k, U[k], u);
        const Point c = moved_point(U, 4, true, k, U[k] - h, u);
        fd.push_back(Point{(a.x - 2 * b.x + c.x) / (h * h), (a.y - 2 * b.y + c.y) / (h * h),
                           (a.z - 2 * b.z + c.z) / (h * h)});
        got.push_back(point_at(&D, u));
    }
    const double scale = std::max(1.0, largest(fd));
    for (size_t i = 0; i < fd.size(); ++i) EXPECT_LT(gap(got[i], fd[i]), 1e-5 * scale) << i;
}

TEST(KnotDerivativesMemory, EveryAllocationFailure) {
    const struct {
        const char *name;
        // Each call builds its inputs and result afresh, so it can be repeated any number of times
        // without one run seeing what another left behind.
        std::function<short(AllocationStack *)> call;
    } calls[] = {
        {"N_SYMCKD",
         [](AllocationStack *s) {
             TestCurve C = curve_on(clamped(3, {0.5}), 3);
             Curve D;
             U_inicur(&D);
             return N_symckd(C.get(), 4, 1, &D, s);
         }},
        {"N_SYMFKD",
         [](AllocationStack *s) {
             TestFunction f = cubic_function();
             CurveFunction g;
             U_inicfn(&g);
             return N_symfkd(f.get(), 4, 1, &g, s);
         }},
        {"N_SYMSKD",
         [](AllocationStack *s) {
             TestSurface S = kwtest::bicubic_patch(4, 4);
             Surface D;
             U_inisur(&D);
             return N_symskd(S.get(), 4, 1, 2, &D, s);
         }},
        {"N_SYMSFK",
         [](AllocationStack *s) {
             // Three rows of four coefficients at degree 2 need 3 + 3 = 6 knots in u and 4 + 3 = 7
             // in v. Direction 2 with k = 3 picks the 0.5 in v.
             TestSurfaceFunction f({{1, 2, 3, 1}, {2, 1, 0, 2}, {0, 1, 1, 3}}, 2, 2,
                                   {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1});
             SurfaceFunction g;
             U_inisfn(&g);
             return N_symsfk(f.get(), 3, 1, 2, &g, s);
         }},
        {"N_SYMCKH",
         [](AllocationStack *s) {
             // Degree 4 is needed here: order 3 would be refused on a cubic. The knot 0.5 is at
             // index p + 1 = 5.
             TestCurve C = curve_on(clamped(4, {0.5}), 4);
             Curve D;
             U_inicur(&D);
             return N_symckh(C.get(), 5, 2, 3, &D, s);
         }},
        {"N_SYMFKH",
         [](AllocationStack *s) {
             TestFunction f = cubic_function();
             CurveFunction g;
             U_inicfn(&g);
             return N_symfkh(f.get(), 4, 1, 2, &g, s);
         }},
        {"N_SYMCKR",
         [](AllocationStack *s) {
             TestCurve C = curve_on(clamped(3, {0.5}), 3, true);
             Curve D;
             U_inicur(&D);
             return N_symckr(C.get(), 4, 1, &D, s);
         }},
        {"N_SYMRK2",
         [](AllocationStack *s) {
             TestCurve C = curve_on(clamped(3, {0.5}), 3, true);
             Curve D;
             U_inicur(&D);
             return N_symrk2(C.get(), 4, 1, &D, s);
         }},
        {"N_SYMSKR",
         [](AllocationStack *s) {
             TestSurface S = kwtest::bicubic_patch(4, 4);
             make_rational(S);
             Surface D;
             U_inisur(&D);
             return N_symskr(S.get(), 4, 1, 1, &D, s);
         }},
    };
    for (const auto &c : calls) {
        // The status is turned into a flag that is true when the routine reported failure.
        const long points =
            kwtest::for_each_heap_failure([&](AllocationStack *s) { return c.call(s) != 0; });
        // Guards against a row that passes only because no allocation was ever made to fail.
        EXPECT_GT(points, 0) << c.name;
    }
}

}  // namespace
