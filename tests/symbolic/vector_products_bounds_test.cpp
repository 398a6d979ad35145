// Dot and cross products of surfaces, the normal surface, and the
// convex-hull bounds, checked against pointwise products, the surface
// derivatives and densely sampled maxima.
#include <functional>
#include <limits>

#include "support/alloc_failure.h"
#include "symbolic/symbolic_fixtures.h"

namespace {

using namespace kwsym;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;

// Compares symbolic results with references built by plain vector arithmetic from evaluated points
// and derivatives. Products and normals must match the reference within a tolerance over a
// parameter grid, whereas a bound only has to be no smaller than the largest sample. Product
// results start from U_inisfn or U_inisur and are built on the fixture's stack; the bound routines
// take no stack and write to plain variables. Further tests pin exact values, refused arguments
// with their error code and routine name, and behaviour when heap requests fail. That last test
// stands outside the fixture because its harness hands a stack to each call.
class VectorProducts : public kwtest::StackTest {};

// Reference cross product a x b. Operand order matters: swapping a and b flips the sign of every
// component, which the swapped-operand check further down relies on.
Point cross_of(const Point &a, const Point &b) {
    return Point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Point &a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The partial derivative of orders (k, l) of a surface at (u, v).
Point partial(Surface *S, double u, double v, long k, long l) {
    // Three rows of three hold derivative orders 0 to 2 in each direction, so k and l must not
    // exceed 2. D passes the rows as pointers, and the wanted derivative is read from row k,
    // column l.
    Point rows[3][3];
    Point *D[3] = {rows[0], rows[1], rows[2]};
    EXPECT_EQ(N_surder(S, u, v, 1, 1, 0, k, l, D), 0);
    return rows[k][l];
}

// kind 0: 3-D; 1: rational; 2: 2-D.
void shape(TestSurface &S, int kind) {
    // Kind 0 falls through both tests and leaves the surface as it was built.
    if (kind == 1) make_rational(S);
    if (kind == 2) make_planar(S);
}

// Runs all nine pairings of plain, rational and planar operands, then three special cases: a
// surface with itself, and two planar surfaces in both operand orders.
TEST_F(VectorProducts, DotAndCrossAtManyParameters) {
    for (int k1 = 0; k1 < 3; ++k1) {
        for (int k2 = 0; k2 < 3; ++k2) {
            TestSurface S1 = kwtest::bicubic_patch(4, 3);
            TestSurface S2 = kwtest::bicubic_patch(3, 5);
            shape(S1, k1);
            shape(S2, k2);
            // The change is linear in the homogeneous coordinates and leaves the weight alone, so
            // the projected x becomes -x + 0.3y for a rational surface too.
            for (auto &row : S2.rows())
                for (auto &P : row) P.wx = -P.wx + 0.3 * P.wy;  // not parallel to S1
            // One rational operand is enough to need a denominator. Without one, den keeps its
            // null svl and must not be evaluated, which is why the value below is chosen by this
            // flag.
            const bool rational = k1 == 1 || k2 == 1;
            SurfaceFunction num, den;
            U_inisfn(&num);
            U_inisfn(&den);
            ASSERT_EQ(N_sympsd(S1.get(), S2.get(), &num, &den, &stack), 0);
            EXPECT_EQ(den.svl == nullptr, !rational);
            Surface X;
            U_inisur(&X);
            ASSERT_EQ(N_sympcs(S1.get(), S2.get(), &X, &stack), 0);
            // The z coordinate must be present even when both operands are planar, because their
            // cross product lies entirely along z.
            EXPECT_NE(X.net->Pw[0][0].wz, KW_ABSENT_Z);
            for (double u : params(0, 1, 7))
                for (double v : params(0, 1, 7)) {
                    const Point a = surface_point(S1.get(), u, v);
                    const Point b = surface_point(S2.get(), u, v);
                    // A 2-D operand leaves the z term out of the dot product.
                    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
                    const double value = rational
                                             ? surface_value(&num, u, v) / surface_value(&den, u, v)
                                             : surface_value(&num, u, v);
                    // The tolerance is absolute near zero and relative for large values: a dot
                    // product of 50 allows 5.1e-9.
                    EXPECT_NEAR(value, dot, 1e-10 * (1 + std::fabs(dot)));
                    const Point c = cross_of(a, b);
                    EXPECT_LT(gap(surface_point(&X, u, v), c), 1e-10 * (1 + length(c)));
                }
        }
    }
    // |S|^2 of a non-rational surface; the denominator stays as passed.
    TestSurface S = kwtest::bicubic_patch(4, 3);
    SurfaceFunction num, den;
    U_inisfn(&num);
    U_inisfn(&den);
    ASSERT_EQ(N_sympsd(S.get(), S.get(), &num, &den, &stack), 0);
    EXPECT_EQ(den.p, -1);
    // Multiplying two factors of u degree 3 adds the degrees, 3 + 3 = 6.
    EXPECT_EQ(num.p, 6);
    const Point P = surface_point(S.get(), 0.3, 0.6);
    EXPECT_NEAR(surface_value(&num, 0.3, 0.6), P.x * P.x + P.y * P.y + P.z * P.z, 1e-10);
    // Two 2-D surfaces: x = y = 0; swapped operands negate.
    TestSurface F1 = kwtest::bicubic_patch(3, 3);
    TestSurface F2 = kwtest::bicubic_patch(3, 3);
    make_planar(F1);
    make_planar(F2);
    // Keeps the two planar surfaces from being parallel. With a = (x, y) and b = (x, 0.5x - y),
    // the z component is 0.5x^2 - 2xy rather than zero everywhere.
    for (auto &row : F2.rows())
        for (auto &Q : row) Q.wy = 0.5 * Q.wx - Q.wy;
    Surface ab, ba;
    U_inisur(&ab);
    U_inisur(&ba);
    ASSERT_EQ(N_sympcs(F1.get(), F2.get(), &ab, &stack), 0);
    ASSERT_EQ(N_sympcs(F2.get(), F1.get(), &ba, &stack), 0);
    for (long i = 0; i <= ab.net->n; ++i)
        for (long j = 0; j <= ab.net->m; ++j) {
            // Compared exactly, not within a tolerance: x and y of a planar cross product must be
            // true zeros, not rounding residue.
            EXPECT_EQ(ab.net->Pw[i][j].wx, 0.0);
            EXPECT_EQ(ab.net->Pw[i][j].wy, 0.0);
            EXPECT_DOUBLE_EQ(ab.net->Pw[i][j].wz, -ba.net->Pw[i][j].wz);
        }
}

TEST_F(VectorProducts, NormalSurface) {
    for (int kind = 0; kind < 2; ++kind) {
        TestSurface S = kwtest::bicubic_patch(4, 3);
        if (kind) make_rational(S);
        Surface N;
        U_inisur(&N);
        ASSERT_EQ(N_symnor(S.get(), &N, &stack), 0);
        // Plain case: S_u has u degree 2 and S_v has 3, giving 5. Rational case: the quotient rule
        // puts each derivative over the squared weight, of degree 6, and the product of the two
        // has degree 12.
        EXPECT_EQ(N.p, kind ? 12 : 5);
        for (double u : params(0, 1, 6))
            for (double v : params(0, 1, 6)) {
                // S_u x S_v in this order fixes the direction of the normal. It is not normalised,
                // so its length is compared as well.
                const Point n =
                    cross_of(partial(S.get(), u, v, 1, 0), partial(S.get(), u, v, 0, 1));
                EXPECT_LT(gap(surface_point(&N, u, v), n), 1e-9 * (1 + length(n)));
            }
    }
    // A simple interior u knot gives multiplicity 4 (degree 5).
    TestSurface S = kwtest::bicubic_patch(4, 3);
    Surface N;
    U_inisur(&N);
    ASSERT_EQ(N_symnor(S.get(), &N, &stack), 0);
    // At a simple knot the cubic S is C2, so S_u is only C1 and so is the product. Degree 5 with
    // one continuous derivative needs multiplicity 5 - 1 = 4.
    EXPECT_EQ(multiplicity(N.uknt, 0.5), 4);
    // A single bicubic patch: degrees (5, 5).
    TestSurface B = kwtest::bicubic_patch(3, 3);
    Surface NB;
    U_inisur(&NB);
    ASSERT_EQ(N_symnor(B.get(), &NB, &stack), 0);
    EXPECT_EQ(NB.p, 5);
    EXPECT_EQ(NB.q, 5);
    // Without interior knots, degree 5 has six control points in u, and n is the index of the last
    // one.
    EXPECT_EQ(NB.net->n, 5);
}

// Degree limits in u: rational 7 passes and 8 gives 3; non-rational 14
// passes and 15 gives 3.
TEST_F(VectorProducts, NormalSurfaceDegreeLimits) {
    // Builds a single patch of degree p in u and 1 in v. In the rational form the weights grow
    // along the first column and stay 1 in the second.
    auto patch = [](short p, bool rational) {
        std::vector<std::vector<ControlPoint>> rows;
        for (int i = 0; i <= p; ++i)
            rows.push_back(
                {rational ? weighted_point(i, 0, 0.1 * i * i, 1 + 0.1 * i)
                          : plain_point(i, 0, 0.1 * i * i),
                 rational ? weighted_point(i, 1, 0.2 * i, 1.0) : plain_point(i, 1, 0.2 * i)});
        // p + 1 zeros followed by p + 1 ones: for p = 7, eight of each, so there is no interior
        // knot.
        std::vector<double> U(p + 1, 0.0);
        U.resize(2 * p + 2, 1.0);
        return TestSurface(rows, p, 1, U, {0, 0, 1, 1});
    };
    // The normal has u degree 4p when rational and 2p - 1 otherwise. The accepted cases reach 4 *
    // 7 = 28 and 2 * 14 - 1 = 27; the refused ones would need 32 and 29.
    const struct {
        short p;
        bool rational;
        bool ok;
    } cases[] = {{7, true, true}, {8, true, false}, {14, false, true}, {15, false, false}};
    for (const auto &c : cases) {
        TestSurface S = patch(c.p, c.rational);
        Surface N;
        U_inisur(&N);
        E_clrerr();
        EXPECT_EQ(N_symnor(S.get(), &N, &stack), c.ok ? 0 : 1) << c.p;
        if (!c.ok) {
            // The expected error carries the name of the cross product routine, not of N_symnor,
            // which was the one called.
            expect_error(3, "N_SYMPCS");
        }
    }
}

// A ends at 1 + 5e-13 and B at 1, while A also has an interior knot at 1 - 5e-13. That knot is
// distinct within A but lies only 5e-13 below B's end. Both products must refuse the pair with
// code 4, each under its own name.
TEST_F(VectorProducts, KnotNearTheOtherEnd) {
    std::vector<std::vector<ControlPoint>> ra(6, std::vector<ControlPoint>(4));
    std::vector<std::vector<ControlPoint>> rb(5, std::vector<ControlPoint>(4));
    for (size_t i = 0; i < ra.size(); ++i)
        for (size_t j = 0; j < 4; ++j) ra[i][j] = plain_point(i, j, 0.1 * i * j);
    for (size_t i = 0; i < rb.size(); ++i)
        for (size_t j = 0; j < 4; ++j) rb[i][j] = plain_point(j, i, 1.0);
    TestSurface A(ra, 3, 3,
                  {0, 0, 0, 0, 0.5, 1 - 5e-13, 1 + 5e-13, 1 + 5e-13, 1 + 5e-13, 1 + 5e-13},
                  {0, 0, 0, 0, 1, 1, 1, 1});
    TestSurface B(rb, 3, 3, {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1});
    Surface X;
    U_inisur(&X);
    EXPECT_EQ(N_sympcs(A.get(), B.get(), &X, &stack), 1);
    expect_error(4, "N_SYMPCS");
    SurfaceFunction n, d;
    U_inisfn(&n);
    U_inisfn(&d);
    EXPECT_EQ(N_sympsd(A.get(), B.get(), &n, &d, &stack), 1);
    expect_error(4, "N_SYMPSD");
}

// ---- bounds -----------------------------------------------------------------

TestCurve rational_cubic() {
    // Seven points with weights cycling through 1, 1.3 and 1.6, so the weight function varies and
    // derivative bounds cannot treat the curve as polynomial.
    std::vector<ControlPoint> P;
    for (long i = 0; i <= 6; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(weighted_point(t, std::sin(0.9 * t), std::cos(0.6 * t), 1.0 + 0.3 * (i % 3)));
    }
    return TestCurve(std::move(P), 3, kwtest::clamped_uniform_knots(6, 3));
}

TEST_F(VectorProducts, KnotsThatAreNotNumbersStayInsideTheArrays) {
    // No result is promised for such a record, but the breakpoint walk must
    // end inside the knot and control-point arrays wherever the NaN sits.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (long at = 0; at <= 10; ++at) {
        SCOPED_TRACE(testing::Message() << "NaN at knot " << at);
        // A fresh curve for each position, since the previous one still holds its NaN.
        TestCurve A = space_cubic();
        A.get()->knt->U[at] = nan;
        Point v{0, 0, 0};
        double b = 0.0;
        E_clrerr();
        // The status is ignored on purpose: either answer is acceptable. Ordered comparisons with
        // NaN are false, so a walk that waits for a knot to exceed or equal a value could
        // otherwise run on past the end.
        N_symbcp(A.get(), &v, &b);
        E_clrerr();
        N_symcpp(A.get(), &v, &b);
    }
}

TEST_F(VectorProducts, BoundsAreAtLeastTheSampledMaxima) {
    TestCurve A = rational_cubic();
    TestCurve B = space_cubic();
    // Starts at -1 so that a bound that was never written fails the comparison with the
    // non-negative sampled maximum.
    double bound = -1;
    ASSERT_EQ(N_symbcd(A.get(), B.get(), &bound), 0);
    // Sampling can only underestimate the true maximum, so a correct bound is never below it
    // beyond rounding. The test therefore shows that the bound holds, not that it is tight.
    double sampled = 0;
    for (double u : params(0, 1, 400))
        sampled = std::max(sampled, gap(point_at(A.get(), u), point_at(B.get(), u)));
    EXPECT_GE(bound, sampled - 1e-12);
    // Curve derivatives.
    Point vec{0, 0, 0};
    double b1 = -1, b2 = -1;
    ASSERT_EQ(N_symbcp(A.get(), &vec, &b1), 0);
    // The returned vector is the one that attains the bound, so its length must reproduce the
    // bound.
    EXPECT_NEAR(length(vec), b1, 1e-12);
    ASSERT_EQ(N_symcpp(A.get(), &vec, &b2), 0);
    double s1 = 0, s2 = 0;
    for (double u : params(0, 1, 400)) {
        Point D[3];
        ASSERT_EQ(N_curder(A.get(), u, 1, 2, D), 0);
        s1 = std::max(s1, length(D[1]));
        s2 = std::max(s2, length(D[2]));
    }
    EXPECT_GE(b1, s1 - 1e-9);
    EXPECT_GE(b2, s2 - 1e-9);
    // The change from moving a knot.
    double bk = -1;
    ASSERT_EQ(N_symbkd(B.get(), 5, 0.05, &bk), 0);
    // Rebuilds the curve from the same control points with only knot 5 shifted, which makes the
    // sampled gap exactly the change that the bound has to cover.
    std::vector<double> V = B.knot_values();
    V[5] += 0.05;
    TestCurve moved(B.points(), 3, V);
    double sk = 0;
    for (double u : params(0, 1, 400))
        sk = std::max(sk, gap(point_at(B.get(), u), point_at(moved.get(), u)));
    EXPECT_GE(bk, sk - 1e-12);
    EXPECT_GT(bk, 0.0);
    // Surface derivatives of a rational surface.
    TestSurface S = kwtest::bicubic_patch(4, 4);
    make_rational(S);
    // Pairs derivative orders with the selector of the bound routine. N_symbsf takes 1 for u and 2
    // for v; N_symbss takes 1 for uu, 2 for vv and 3 for the mixed derivative.
    const struct {
        long k, l;
        std::function<short(Point *, double *)> call;
    } cases[] = {
        {1, 0, [&](Point *p, double *b) { return N_symbsf(S.get(), 1, p, b); }},
        {0, 1, [&](Point *p, double *b) { return N_symbsf(S.get(), 2, p, b); }},
        {2, 0, [&](Point *p, double *b) { return N_symbss(S.get(), 1, p, b); }},
        {0, 2, [&](Point *p, double *b) { return N_symbss(S.get(), 2, p, b); }},
        {1, 1, [&](Point *p, double *b) { return N_symbss(S.get(), 3, p, b); }},
    };
    for (const auto &c : cases) {
        double bs = -1;
        ASSERT_EQ(c.call(&vec, &bs), 0) << c.k << c.l;
        double ss = 0;
        for (double u : params(0, 1, 30))
            for (double v : params(0, 1, 30))
                ss = std::max(ss, length(partial(S.get(), u, v, c.k, c.l)));
        EXPECT_GE(bs, ss - 1e-9) << c.k << c.l;
    }
    // The surface difference and a knot shift of a surface.
    TestSurface T = kwtest::bicubic_patch(4, 4);
    double bd = -1;
    // Index 4 is the interior knot in both directions. Here only success and a positive bound are
    // required, with no sampled comparison.
    ASSERT_EQ(N_symbsk(T.get(), 4, 4, 0.05, -0.05, 3, &bd), 0);
    EXPECT_GT(bd, 0.0);
    ASSERT_EQ(N_symbsd(T.get(), T.get(), &bd), 0);
    EXPECT_EQ(bd, 0.0);
}

TEST_F(VectorProducts, BoundFacts) {
    // Identical curves: 0; a copy translated by t: |t|.
    TestCurve C = space_cubic();
    TestCurve D = space_cubic();
    double b = -1;
    ASSERT_EQ(N_symbcd(C.get(), D.get(), &b), 0);
    EXPECT_EQ(b, 0.0);
    // Every point moves by the same vector, so the bound is exact here: sqrt(0.09 + 0.16 + 1.44) =
    // 1.3.
    ASSERT_EQ(N_symcpc(D.get(), Point{0.3, -0.4, 1.2}, 1), 0);
    ASSERT_EQ(N_symbcd(C.get(), D.get(), &b), 0);
    EXPECT_NEAR(b, std::sqrt(0.09 + 0.16 + 1.44), 1e-12);
    // A line from a to b: |b - a|, the vector b - a; second derivative 0.
    TestCurve L({plain_point(1, 2, 3), plain_point(4, 6, 3)}, 1, {0, 0, 1, 1});
    // Starts at values that the results below do not contain, so a vector left unwritten is
    // noticed.
    Point v{9, 9, 9};
    ASSERT_EQ(N_symbcp(L.get(), &v, &b), 0);
    EXPECT_DOUBLE_EQ(b, 5.0);
    EXPECT_EQ(v.x, 3.0);
    EXPECT_EQ(v.y, 4.0);
    ASSERT_EQ(N_symcpp(L.get(), &v, &b), 0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(v.x, 0.0);
    // Ties keep the earliest piece: derivative pieces (2, 0, 0) and (0, 2, 0).
    TestCurve Z({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(1, 1, 0)}, 1,
                {0, 0, 0.5, 1, 1});
    // Both pieces have length 2, for example (1, 0, 0) / 0.5 = (2, 0, 0). The first must win, so a
    // later piece may replace the vector only when it is strictly longer.
    ASSERT_EQ(N_symbcp(Z.get(), &v, &b), 0);
    EXPECT_DOUBLE_EQ(b, 2.0);
    EXPECT_EQ(v.x, 2.0);
    EXPECT_EQ(v.y, 0.0);
    // A rational line with weights 1 and 2 has a second derivative: refused.
    TestCurve R({weighted_point(0, 0, 0, 1), weighted_point(1, 0, 0, 2)}, 1, {0, 0, 1, 1});
    // Degree 1 alone does not make the second derivative vanish: dividing by a weight that changes
    // along the line bends the parametrisation. The refusal is reported under N_SYMCND, not under
    // the called routine's name.
    EXPECT_EQ(N_symcpp(R.get(), &v, &b), 1);
    expect_error(14, "N_SYMCND");
    // Degree 1 in u with weights varying only in v: S_uu bound 0.
    TestSurface W(
        {{weighted_point(0, 0, 0, 1), weighted_point(0, 1, 0, 2), weighted_point(0, 2, 1, 1)},
         {weighted_point(1, 0, 1, 1), weighted_point(1, 1, 0, 2), weighted_point(1, 2, 2, 1)}},
        1, 2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1});
    b = -1;
    // At a fixed v the weight does not change with u, so the surface is linear in u and S_uu is
    // zero. This must succeed, unlike the rational line above.
    ASSERT_EQ(N_symbss(W.get(), 1, &v, &b), 0);
    EXPECT_EQ(b, 0.0);
}

TEST_F(VectorProducts, BoundArgumentErrors) {
    // Knots (0,0,0,0,0.3,0.6,0.6,1,1,1,1): simple at 4, double at 5 and 6.
    TestCurve C({plain_point(0, 0, 0), plain_point(1, 1, 0), plain_point(2, 0, 1),
                 plain_point(3, 2, 0), plain_point(4, 0, 0), plain_point(5, 1, 1),
                 plain_point(6, 0, 0)},
                3, {0, 0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1, 1});
    // The moved knot must stay strictly between its neighbours. Knot 4 may not go from 0.3 to 0.6
    // or to 0. Of the double knot 0.6, index 5 may only move down and index 6 only up. A zero
    // shift passes for the simple knot 4 but not for 6, whose left neighbour is equal.
    const struct {
        long r;
        double delta;
        bool ok;
    } cases[] = {{3, -0.01, false}, {7, 0.01, false}, {4, 0.3, false}, {4, -0.3, false},
                 {5, -0.1, true},   {5, 0.1, false},  {6, 0.1, true},  {6, -0.1, false},
                 {4, 0.0, true},    {6, 0.0, false}};
    for (const auto &c : cases) {
        double b = -7;
        E_clrerr();
        EXPECT_EQ(N_symbkd(C.get(), c.r, c.delta, &b), c.ok ? 0 : 1) << c.r << " " << c.delta;
        if (!c.ok) {
            expect_error(14, "N_SYMBKD");
            // A refused call must leave the output as it was.
            EXPECT_EQ(b, -7);
        }
        if (c.ok && c.delta == 0.0) {
            EXPECT_EQ(b, 0.0);
        }
    }
    TestSurface S = kwtest::bicubic_patch(4, 4);
    double b = -7;
    // With a last argument of 0 neither knot moves, so the end index 0 and the large shift of 1.0
    // are accepted and the bound is 0.
    ASSERT_EQ(N_symbsk(S.get(), 0, 0, 1.0, 1.0, 0, &b), 0);
    EXPECT_EQ(b, 0.0);
    // Index 3 is the last of the zero knots at the start. The value 0.1 would fit before 0.5, but
    // end knots may not move.
    EXPECT_EQ(N_symbsk(S.get(), 3, 4, 0.1, 0.1, 3, &b), 1);
    expect_error(14, "N_SYMBSK");
    Point v{9, 9, 9};
    b = -7;
    // Selector 4 is one past the mixed derivative. Both the bound and the vector must keep their
    // old values.
    EXPECT_EQ(N_symbss(S.get(), 4, &v, &b), 1);
    expect_error(14, "N_SYMBSS");
    EXPECT_EQ(b, -7);
    EXPECT_EQ(v.x, 9);
    // A bad selector here gives code 13 under N_SYMSRD, not code 14 under the name of the called
    // routine as for N_symbss.
    EXPECT_EQ(N_symbsf(S.get(), 3, &v, &b), 1);
    expect_error(13, "N_SYMSRD");
}

TEST(VectorProductsMemory, EveryAllocationFailure) {
    // Each entry builds its operands and results inside the call, so every repetition starts from
    // the same state. The names serve only as failure messages. The bound routines ignore the
    // stack parameter, which is there to give all entries one signature.
    const struct {
        const char *name;
        std::function<short(AllocationStack *)> call;
    } calls[] = {
        {"N_SYMPSD",
         [](AllocationStack *s) {
             TestSurface A = kwtest::bicubic_patch(4, 3);
             // A rational operand makes the call build the denominator too, so failures in that
             // part are reached.
             make_rational(A);
             TestSurface B = kwtest::bicubic_patch(3, 4);
             SurfaceFunction n, d;
             U_inisfn(&n);
             U_inisfn(&d);
             return N_sympsd(A.get(), B.get(), &n, &d, s);
         }},
        {"N_SYMPCS",
         [](AllocationStack *s) {
             TestSurface A = kwtest::bicubic_patch(4, 3);
             TestSurface B = kwtest::bicubic_patch(3, 4);
             Surface X;
             U_inisur(&X);
             return N_sympcs(A.get(), B.get(), &X, s);
         }},
        {"N_SYMNOR",
         [](AllocationStack *s) {
             TestSurface A = kwtest::bicubic_patch(4, 3);
             Surface X;
             U_inisur(&X);
             return N_symnor(A.get(), &X, s);
         }},
        {"N_SYMBCD",
         [](AllocationStack *) {
             TestCurve A = space_cubic();
             TestCurve B = planar_quadratic();
             double b = 0;
             return N_symbcd(A.get(), B.get(), &b);
         }},
        {"N_SYMBSD",
         [](AllocationStack *) {
             TestSurface A = kwtest::bicubic_patch(4, 3);
             TestSurface B = kwtest::bicubic_patch(3, 3);
             double b = 0;
             return N_symbsd(A.get(), B.get(), &b);
         }},
        {"N_SYMBKD",
         [](AllocationStack *) {
             TestCurve A = space_cubic();
             double b = 0;
             return N_symbkd(A.get(), 5, 0.05, &b);
         }},
        {"N_SYMBSK",
         [](AllocationStack *) {
             TestSurface A = kwtest::bicubic_patch(4, 4);
             double b = 0;
             return N_symbsk(A.get(), 4, 4, 0.05, 0.05, 3, &b);
         }},
        {"N_SYMBCP",
         [](AllocationStack *) {
             TestCurve A = rational_cubic();
             Point v;
             double b = 0;
             return N_symbcp(A.get(), &v, &b);
         }},
        {"N_SYMCPP",
         [](AllocationStack *) {
             TestCurve A = rational_cubic();
             Point v;
             double b = 0;
             return N_symcpp(A.get(), &v, &b);
         }},
        {"N_SYMBSF",
         [](AllocationStack *) {
             TestSurface A = kwtest::bicubic_patch(4, 3);
             make_rational(A);
             Point v;
             double b = 0;
             return N_symbsf(A.get(), 1, &v, &b);
         }},
        {"N_SYMBSS",
         [](AllocationStack *) {
             TestSurface A = kwtest::bicubic_patch(3, 3);
             make_rational(A);
             Point v;
             double b = 0;
             return N_symbss(A.get(), 3, &v, &b);
         }},
    };
    for (const auto &c : calls) {
        // The harness expects true when the call failed, so the status is turned into a flag here.
        const long points =
            kwtest::for_each_heap_failure([&](AllocationStack *s) { return c.call(s) != 0; });
        // Guards against an empty pass: a routine that made no heap request would have had no
        // failure to test.
        EXPECT_GT(points, 0) << c.name;
    }
}

}  // namespace
