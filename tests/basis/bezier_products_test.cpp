// Exact products of Bezier pieces, checked against the products of their
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "basis/bezier_reference.h"
#include "support/alloc_failure.h"

using namespace bzref;

namespace {

// The tests multiply Bezier pieces with the library routines, evaluate the result by de Casteljau
// and compare it with the product of the operands' values at the same parameter. Degrees add under
// multiplication, so a product of degrees p and q has coefficients 0 to p + q, and outputs are
// sized p + q + 1. Routines take an optional product matrix: some calls pass one built by
// B_cprmat, others nullptr. The later tests turn from values to the calling rules: partial output
// ranges, refused ranges, and the state left behind by an empty matrix or a failed allocation.
const double kParams[] = {0.0, 0.17, 0.5, 0.83, 1.0};

// Operand order fixes the sign: x cross y gives (0, 0, 1), y cross x gives (0, 0, -1). The
// arguments are Euclidean points, so rational curves have to be projected first.
Point cross3(const Point &a, const Point &b) {
    return Point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot3(const Point &a, const Point &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The stride of 5 keeps neighbouring seeds apart: seed 1 draws jitter 1, 6, 11 and seed 2 draws 2,
// 7, 12, so two factors of a product share no coefficients. Degree p yields p + 1 values, hence
// one value for degree 0.
std::vector<double> sample_function(int p, int seed) {
    std::vector<double> f;
    for (int i = 0; i <= p; ++i) f.push_back(jitter(seed + 5 * i));
    return f;
}

// Multiplying by the constant 1 raises the degree without changing the function, which is why the
// product weights for degrees p and q must agree with the weights that raise degree p by q.
TEST(BezierProductMatrix, EqualsTheElevationMatrix) {
    Stack stack;
    for (short p : {0, 2, 5}) {
        for (short q : {0, 1, 4}) {
            RealMatrix A = empty_matrix();
            RealMatrix B = empty_matrix();
            ASSERT_EQ(B_cprmat(p, q, &A, stack.get()), 0);
            ASSERT_EQ(B_cdemat(p, q, &B, stack.get()), 0);
            // n and m are highest indices, not counts: p = 2 and q = 1 give n = 3 and m = 2, a
            // matrix of 4 rows and 3 columns.
            EXPECT_EQ(A.n, p + q);
            EXPECT_EQ(A.m, p);
            for (long k = 0; k <= p + q; ++k) {
                // Row k combines coefficient i of one factor with k - i of the other, so i is
                // limited by 0 <= k - i <= q as well as by p. For p = 2, q = 1 the rows use
                // columns 0, 0..1, 1..2 and 2. Entries outside this band are not compared.
                for (long i = std::max(0L, k - q); i <= std::min<long>(p, k); ++i) {
                    EXPECT_EQ(A.rows[k][i], B.rows[k][i]);
                }
            }
        }
    }
    // Degrees 2 and 1 need highest indices 3 and 2, but this matrix already has storage for only 1
    // and 1. It is refused rather than enlarged, unlike the empty matrices above.
    RealMatrix small = empty_matrix();
    ASSERT_EQ(M_getrma(&small, 1, 1, KW_MATRIX_FULL, 1, stack.get()), 0);
    EXPECT_EQ(B_cprmat(2, 1, &small, stack.get()), 1);
    EXPECT_ERROR(9, "B_CPRMAT");
}

// Degree 0 factors are included because they shrink the band to one entry per row or column; with
// p = q = 0 the output is a single coefficient.
TEST(BezierProducts, FunctionProductIsTheProductOfValues) {
    Stack stack;
    for (short p : {0, 1, 3}) {
        for (short q : {0, 2, 5}) {
            auto f = sample_function(p, 1);
            auto g = sample_function(q, 2);
            RealMatrix M = empty_matrix();
            ASSERT_EQ(B_cprmat(p, q, &M, stack.get()), 0);
            std::vector<double> h(p + q + 1);
            ASSERT_EQ(B_cfnprt(f.data(), p, g.data(), q, &M, 0, p + q, h.data()), 0);
            for (double t : kParams) {
                EXPECT_NEAR(function(h.data(), p + q, t), function(f.data(), p, t) * function(g.data(), q, t),
                            1e-13);
            }
        }
    }
}

// Here (1 - t) times t equals t(1 - t), half the middle quadratic Bernstein polynomial 2t(1 - t),
// so the coefficients are 0, 1/2, 0.
TEST(BezierProducts, KnownFunctionProducts) {
    double f[2] = {1, 0};
    double g[2] = {0, 1};
    double h[3];
    ASSERT_EQ(B_cfnprt(f, 1, g, 1, nullptr, 0, 2, h), 0);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_DOUBLE_EQ(h[1], 0.5);
    EXPECT_EQ(h[2], 0.0);
    // The constant 1 of degree 2 times g raises g to degree 3.
    double one[3] = {1, 1, 1};
    double g1[2] = {2, -4};
    double raised[4];
    ASSERT_EQ(B_cfnprt(one, 2, g1, 1, nullptr, 0, 3, raised), 0);
    // A linear function raised to degree 3 has its own values at k/3 as coefficients. g1 is 2 -
    // 6t, which gives 2, 0, -2, -4.
    for (int k = 0; k <= 3; ++k) EXPECT_NEAR(raised[k], 2.0 - 6.0 * k / 3.0, 1e-15);
}

// Contrasts the two ways a scalar function can multiply a rational curve: on the Euclidean points,
// or on all four homogeneous coordinates.
TEST(BezierProducts, FunctionTimesCurve) {
    auto f = sample_function(2, 3);
    for (bool rational : {false, true}) {
        auto P = sample_curve(3, rational, 4);
        std::vector<ControlPoint> Q(6), Q4(6);
        ASSERT_EQ(B_cfncur(f.data(), 2, P.data(), 3, nullptr, 0, 5, Q.data()), 0);
        ASSERT_EQ(B_cfncu4(f.data(), 2, P.data(), 3, nullptr, 0, 5, Q4.data()), 0);
        for (double t : kParams) {
            const double ft = function(f.data(), 2, t);
            const Point X = curve(P.data(), 3, t);
            // B_cfncur scales the rational curve; its weights are P's raised.
            EXPECT_POINT_NEAR(curve(Q.data(), 5, t), (Point{ft * X.x, ft * X.y, ft * X.z}), 1e-12);
            // B_cfncu4 scales the homogeneous polynomial: points stay.
            if (rational) {
                // f multiplies the weight as well as wx, wy and wz, so it cancels in the
                // projection. The comparison therefore needs f(t) to be nonzero at the sampled
                // parameters.
                EXPECT_POINT_NEAR(curve(Q4.data(), 5, t), X, 1e-12);
                // Since the projected point hides the factor, the homogeneous weight is where the
                // scaling can be seen.
                EXPECT_NEAR(curve_h(Q4.data(), 5, t).w, ft * curve_h(P.data(), 3, t).w, 1e-12);
            }
        }
        // Without weights the two routines must agree, and B_cfncu4 must keep the absent-weight
        // marker instead of storing f as a weight.
        if (!rational) {
            for (int k = 0; k <= 5; ++k) {
                EXPECT_EQ(Q[k].wx, Q4[k].wx);
                EXPECT_EQ(Q4[k].w, KW_ABSENT_W);
            }
        }
    }
}

TEST(BezierProducts, CrossProductOfCurves) {
    for (bool rational : {false, true}) {
        auto P = sample_curve(2, rational, 5);
        auto R = sample_curve(3, rational, 6);
        // S holds the product with its operands swapped. self is P with itself, of degree 2 + 2 =
        // 4, hence 5 points.
        std::vector<ControlPoint> Q(6), S(6), self(5);
        ASSERT_EQ(B_curcro(P.data(), 2, R.data(), 3, nullptr, 0, 5, Q.data()), 0);
        ASSERT_EQ(B_curcro(R.data(), 3, P.data(), 2, nullptr, 0, 5, S.data()), 0);
        ASSERT_EQ(B_curcro(P.data(), 2, P.data(), 2, nullptr, 0, 4, self.data()), 0);
        for (double t : kParams) {
            const Point c = cross3(curve(P.data(), 2, t), curve(R.data(), 3, t));
            EXPECT_POINT_NEAR(curve(Q.data(), 5, t), c, 1e-12);
        }
        // Swapping the operands negates the vector part, while the product of the weights is
        // unchanged. Bernstein coefficients are unique, so the sign change shows in the
        // homogeneous coordinates themselves, not just in the evaluated points.
        for (int k = 0; k <= 5; ++k) {
            EXPECT_NEAR(S[k].wx, -Q[k].wx, 1e-12);
            EXPECT_NEAR(S[k].wz, -Q[k].wz, 1e-12);
        }
        // P cross P is zero at any parameter, so the vector coefficients must vanish too, also for
        // rational P, where only the weight remains.
        for (int k = 0; k <= 4; ++k) {
            EXPECT_NEAR(self[k].wx, 0.0, 1e-12);
            EXPECT_NEAR(self[k].wy, 0.0, 1e-12);
            EXPECT_NEAR(self[k].wz, 0.0, 1e-12);
        }
        // Both operands share the rational flag here, so the weight must be absent exactly when
        // neither has one.
        EXPECT_EQ(Q[0].w == KW_ABSENT_W, !rational);
    }
}

TEST(BezierProducts, DotProductOfCurves) {
    auto P = sample_curve(3, false, 7);
    auto R = sample_curve(2, false, 8);
    auto Pr = sample_curve(3, true, 9);
    // 42 marks den as unwritten. With two non-rational operands there is no denominator, and the
    // array has to come back untouched.
    std::vector<double> num(6), den(6, 42.0);
    ASSERT_EQ(B_curprt(P.data(), 3, R.data(), 2, nullptr, 0, 5, num.data(), den.data()), 0);
    for (double t : kParams) {
        EXPECT_NEAR(function(num.data(), 5, t), dot3(curve(P.data(), 3, t), curve(R.data(), 2, t)), 1e-12);
    }
    for (double d : den) EXPECT_EQ(d, 42.0);

    // A rational curve with a non-rational one: the denominator is the
    // rational curve's weight polynomial raised to degree 5.
    ASSERT_EQ(B_curprt(Pr.data(), 3, R.data(), 2, nullptr, 0, 5, num.data(), den.data()), 0);
    // num alone is not the dot product once a weight is involved: it carries the factor den, so
    // the value is recovered as num / den. R counts as having weight 1.
    for (double t : kParams) {
        EXPECT_NEAR(function(den.data(), 5, t), curve_h(Pr.data(), 3, t).w, 1e-12);
        EXPECT_NEAR(function(num.data(), 5, t) / function(den.data(), 5, t),
                    dot3(curve(Pr.data(), 3, t), curve(R.data(), 2, t)), 1e-12);
    }
    // Two rational curves.
    auto Rr = sample_curve(2, true, 10);
    ASSERT_EQ(B_curprt(Pr.data(), 3, Rr.data(), 2, nullptr, 0, 5, num.data(), den.data()), 0);
    for (double t : kParams) {
        EXPECT_NEAR(function(num.data(), 5, t) / function(den.data(), 5, t),
                    dot3(curve(Pr.data(), 3, t), curve(Rr.data(), 2, t)), 1e-12);
    }
}

// The degrees differ by direction within each operand, (2, 1) and (1, 2), so mixing up u and v
// would pick wrong coefficients. The products are 3 by 3 in degree, stored as 4 by 4 grids.
TEST(BezierProducts, PatchProductsAreProductsOfValues) {
    const short p = 2, q = 1, r = 1, s = 2;
    Grid<double> f(p, q), g(r, s);
    Grid<ControlPoint> P(p, q), R(r, s), Pn(p, q), Rn(r, s);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            f[i][j] = jitter(i + 3 * j);
            // Weights run from 1.0 to 1.5 here and from 0.8 to 1.4 in R. Being positive, they keep
            // the weight above zero on the unit square, so the projection never divides by zero
            // there.
            P[i][j] = cpw(i + jitter(2 * i + j), j + jitter(i + 4 * j), jitter(i * j + 2), 1.0 + 0.2 * i + 0.1 * j);
            Pn[i][j] = cp(jitter(7 * i + j), jitter(i + 11 * j), jitter(5 * i + 3 * j));
        }
    }
    for (int i = 0; i <= r; ++i) {
        for (int j = 0; j <= s; ++j) {
            g[i][j] = jitter(13 * i + j);
            R[i][j] = cpw(jitter(i + j), j - jitter(3 * i), i + jitter(j + 9), 0.8 + 0.3 * j);
            Rn[i][j] = cp(jitter(2 * i + 9 * j), jitter(i + 6 * j), jitter(4 * i + j));
        }
    }
    Grid<double> h(p + r, q + s), num(p + r, q + s), den(p + r, q + s, 42.0);
    Grid<ControlPoint> FS(p + r, q + s), C(p + r, q + s);
    Stack stack;
    // Mu combines the u degrees, p of the first operand and r of the second, in that order. It is
    // passed along with nullptr for v, so a supplied and an omitted matrix are exercised in one
    // call.
    RealMatrix Mu = empty_matrix();
    ASSERT_EQ(B_cprmat(p, r, &Mu, stack.get()), 0);
    ASSERT_EQ(B_sfnprt(f.ptr(), p, q, g.ptr(), r, s, &Mu, nullptr, 0, p + r, 0, q + s, h.ptr()), 0);
    ASSERT_EQ(B_sfnsur(f.ptr(), p, q, R.ptr(), r, s, &Mu, nullptr, 0, p + r, 0, q + s, FS.ptr()), 0);
    ASSERT_EQ(B_surcro(P.ptr(), p, q, R.ptr(), r, s, nullptr, nullptr, 0, p + r, 0, q + s, C.ptr()), 0);
    ASSERT_EQ(B_surprt(Pn.ptr(), p, q, Rn.ptr(), r, s, nullptr, nullptr, 0, p + r, 0, q + s, num.ptr(),
                       den.ptr()),
              0);
    // This must precede the rational call further down, which fills den with real denominators.
    for (int i = 0; i <= p + r; ++i) {
        for (int j = 0; j <= q + s; ++j) EXPECT_EQ(den[i][j], 42.0);
    }
    for (double u : {0.0, 0.3, 1.0}) {
        for (double v : {0.0, 0.65, 1.0}) {
            const double fv = surface_function(f.ptr(), p, q, u, v);
            EXPECT_NEAR(surface_function(h.ptr(), p + r, q + s, u, v), fv * surface_function(g.ptr(), r, s, u, v),
                        1e-12);
            const Point X = patch(R.ptr(), r, s, u, v);
            EXPECT_POINT_NEAR(patch(FS.ptr(), p + r, q + s, u, v), (Point{fv * X.x, fv * X.y, fv * X.z}), 1e-12);
            EXPECT_POINT_NEAR(patch(C.ptr(), p + r, q + s, u, v),
                              cross3(patch(P.ptr(), p, q, u, v), X), 1e-12);
            EXPECT_NEAR(surface_function(num.ptr(), p + r, q + s, u, v),
                        dot3(patch(Pn.ptr(), p, q, u, v), patch(Rn.ptr(), r, s, u, v)), 1e-12);
        }
    }
    // Rational operands give the denominator too.
    ASSERT_EQ(B_surprt(P.ptr(), p, q, R.ptr(), r, s, nullptr, nullptr, 0, p + r, 0, q + s, num.ptr(),
                       den.ptr()),
              0);
    const double u = 0.4, v = 0.7;
    EXPECT_NEAR(surface_function(num.ptr(), p + r, q + s, u, v) / surface_function(den.ptr(), p + r, q + s, u, v),
                dot3(patch(P.ptr(), p, q, u, v), patch(R.ptr(), r, s, u, v)), 1e-12);
}

TEST(BezierProducts, OnlyTheRequestedRangeIsWritten) {
    auto f = sample_function(2, 1);
    auto g = sample_function(3, 2);
    std::vector<double> all(6), part(6, 9.0);
    ASSERT_EQ(B_cfnprt(f.data(), 2, g.data(), 3, nullptr, 0, 5, all.data()), 0);
    // The range is inclusive at both ends, so 5, 5 asks for one coefficient. It is stored at its
    // own index 5, not at the start of the array, so a caller still needs the full-sized output.
    ASSERT_EQ(B_cfnprt(f.data(), 2, g.data(), 3, nullptr, 5, 5, part.data()), 0);
    EXPECT_EQ(part[5], all[5]);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(part[k], 9.0);
    Grid<double> F(1, 1, 1.0), G(1, 1, 2.0), H(2, 2, 9.0), all2(2, 2);
    ASSERT_EQ(B_sfnprt(F.ptr(), 1, 1, G.ptr(), 1, 1, nullptr, nullptr, 0, 2, 0, 2, all2.ptr()), 0);
    // Rows 1..2 and column 2 are requested. H[0][2] lies outside in u only and H[1][1] in v only,
    // so each direction's bound is tested by itself.
    ASSERT_EQ(B_sfnprt(F.ptr(), 1, 1, G.ptr(), 1, 1, nullptr, nullptr, 1, 2, 2, 2, H.ptr()), 0);
    EXPECT_EQ(H[1][2], all2[1][2]);
    EXPECT_EQ(H[2][2], all2[2][2]);
    EXPECT_EQ(H[0][2], 9.0);
    EXPECT_EQ(H[1][1], 9.0);
}

TEST(BezierProducts, BadOutputRangesAreRefusedUnderEachName) {
    double f[3] = {1, 2, 3};
    ControlPoint P[3] = {cp(1, 0, 0), cp(0, 1, 0), cp(0, 0, 1)};
    Grid<double> F(2, 2, 1.0);
    Grid<ControlPoint> S(2, 2, cp(1, 2, 3));
    double out[8];
    ControlPoint cout_[8];
    Grid<double> fout(4, 4, 0.0);
    Grid<ControlPoint> cgrid(4, 4, cp(0, 0, 0));
    struct Range {
        long lo, hi;
    };
    // Degrees 2 and 2: outputs 0..4.
    for (const Range &r : {Range{-1, 2}, Range{0, 5}, Range{3, 2}}) {
        // The routine has already run when its status is passed in, so NERR describes that call.
        // The name must be that of the routine the caller used, even where the work is shared.
        const auto check = [&](short status, const char *name) {
            EXPECT_EQ(status, 1) << name;
            EXPECT_ERROR(14, name);
        };
        check(B_cfnprt(f, 2, f, 2, nullptr, r.lo, r.hi, out), "B_CFNPRT");
        check(B_cfncur(f, 2, P, 2, nullptr, r.lo, r.hi, cout_), "B_CFNCUR");
        check(B_cfncu4(f, 2, P, 2, nullptr, r.lo, r.hi, cout_), "B_CFNCU4");
        check(B_curcro(P, 2, P, 2, nullptr, r.lo, r.hi, cout_), "B_CURCRO");
        check(B_curprt(P, 2, P, 2, nullptr, r.lo, r.hi, out, out), "B_CURPRT");
        check(B_sfnprt(F.ptr(), 2, 2, F.ptr(), 2, 2, nullptr, nullptr, r.lo, r.hi, 0, 4, fout.ptr()), "B_SFNPRT");
        // This call and B_surprt put the bad range in v with a valid u range; the other two patch
        // routines do the reverse.
        check(B_sfnsur(F.ptr(), 2, 2, S.ptr(), 2, 2, nullptr, nullptr, 0, 4, r.lo, r.hi, cgrid.ptr()), "B_SFNSUR");
        check(B_surcro(S.ptr(), 2, 2, S.ptr(), 2, 2, nullptr, nullptr, r.lo, r.hi, 0, 4, cgrid.ptr()), "B_SURCRO");
        check(B_surprt(S.ptr(), 2, 2, S.ptr(), 2, 2, nullptr, nullptr, 0, 4, r.lo, r.hi, fout.ptr(), fout.ptr()),
              "B_SURPRT");
    }
}

// An empty matrix is treated as not supplied: the product is still formed, and the caller's matrix
// is not filled in as a side effect.
TEST(BezierProducts, EmptyMatricesStayEmptyAndFailedBuildsAreReported) {
    auto f = sample_function(3, 1);
    auto P = sample_curve(2, true);
    RealMatrix M = empty_matrix();
    std::vector<ControlPoint> Q(6);
    ASSERT_EQ(B_cfncur(f.data(), 3, P.data(), 2, &M, 0, 5, Q.data()), 0);
    EXPECT_EQ(M.rows, nullptr);
    EXPECT_EQ(M_isrman(&M), 1);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        // The array is refilled on each run, so a value of 4 after a failure shows that this
        // attempt did not write that coefficient.
        std::vector<double> h(6, 4.0);
        const bool failed = B_cfnprt(f.data(), 3, f.data(), 2, nullptr, 0, 5, h.data()) != 0;
        if (failed) {
            EXPECT_EQ(h[2], 4.0);
        }
        return failed;
    });
    Grid<ControlPoint> S(1, 2, cpw(1, 2, 3, 2));
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        Grid<ControlPoint> C(2, 4);
        RealMatrix Mu = empty_matrix();
        RealMatrix Mv = empty_matrix();
        const bool failed = B_surcro(S.ptr(), 1, 2, S.ptr(), 1, 2, &Mu, &Mv, 0, 2, 0, 4, C.ptr()) != 0;
        // These checks stand outside any test of failed, because the caller's matrices must stay
        // empty after success as well as after failure.
        EXPECT_EQ(Mu.rows, nullptr);
        EXPECT_EQ(Mv.rows, nullptr);
        return failed;
    });
}

}  // namespace
