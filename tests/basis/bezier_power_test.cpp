// Conversion of Bezier pieces to and from the power basis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/bezier_reference.h"
#include "support/alloc_failure.h"

using namespace bzref;

namespace {

// Power polynomial sum c[i] u^i on homogeneous coordinates, projected. The
// weight of non-rational coefficients is the constant 1, not a coefficient
// of each power.
H power_h(const ControlPoint *c, int p, double u) {
    // Only the first coefficient decides, so a row must be rational throughout or not at all.
    const bool rational = c[0].w != KW_ABSENT_W;
    H acc{0, 0, 0, 0};
    // Horner's scheme from the highest power down, on all four homogeneous coordinates at once;
    // the division by the weight waits until project.
    for (int i = p; i >= 0; --i) {
        const H ci = homogeneous(c[i]);
        acc = H{acc.x * u + ci.x, acc.y * u + ci.y, acc.z * u + ci.z, acc.w * u + ci.w};
    }
    // Without this, constant weights of 1 would be summed over the powers: for p = 2 and u = 2 the
    // result would be 1 + 2 + 4 = 7, and the projection would divide by 7.
    if (!rational) acc.w = 1.0;
    return acc;
}
Point power_point(const ControlPoint *c, int p, double u) { return project(power_h(c, p, u)); }

// Evaluates each row in v first, then uses the results as the coefficients of a polynomial in u.
// The rows stay homogeneous in between, since dividing by the weight early would give a different
// surface.
Point power_point2(ControlPoint **c, int p, int q, double u, double v) {
    std::vector<ControlPoint> rows(p + 1);
    for (int i = 0; i <= p; ++i) {
        const H h = power_h(c[i], q, v);
        // Passes the absent weight on, so that the second evaluation also treats the weight as the
        // constant 1 and not as a coefficient of each power of u.
        rows[i] = ControlPoint{h.x, h.y, h.z, c[0][0].w == KW_ABSENT_W ? KW_ABSENT_W : h.w};
    }
    return power_point(rows.data(), p, u);
}

TEST(BezierPowerMatrices, SmallCasesAreExact) {
    Stack stack;
    RealMatrix M = empty_matrix();
    ASSERT_EQ(B_powmat(0, &M, stack.get()), 0);
    EXPECT_EQ(M.rows[0][0], 1.0);
    // Emptied before reuse: a builder given a record that already has rows works in that storage
    // and refuses it when it is too small, as BuildersRefuseBadArguments checks.
    M = empty_matrix();
    ASSERT_EQ(B_ipomat(0, &M, stack.get()), 0);
    EXPECT_EQ(M.rows[0][0], 1.0);

    M = empty_matrix();
    ASSERT_EQ(B_powmat(1, &M, stack.get()), 0);
    // Power i of u draws only on control points 0 to i, hence a lower triangle, here with
    // bandwidth p = 1.
    EXPECT_EQ(M.kind, KW_MATRIX_LOWER);
    EXPECT_EQ(M.bw, 1);
    EXPECT_EQ(M.rows[0][0], 1.0);
    EXPECT_EQ(M.rows[1][0], -1.0);
    EXPECT_EQ(M.rows[1][1], 1.0);

    // Row i holds the coefficient of u^i in terms of the control points: for p = 2, the middle row
    // gives -2 P0 + 2 P1.
    const double pow2[3][3] = {{1, 0, 0}, {-2, 2, 0}, {1, -2, 1}};
    // The way back: the middle row says that P1 is a0 + a1 / 2. All entries of both tables are
    // exact in binary, so they are compared without a tolerance.
    const double ipo2[3][3] = {{1, 0, 0}, {1, 0.5, 0}, {1, 1, 1}};
    RealMatrix B = empty_matrix();
    RealMatrix I = empty_matrix();
    ASSERT_EQ(B_powmat(2, &B, stack.get()), 0);
    ASSERT_EQ(B_ipomat(2, &I, stack.get()), 0);
    for (int i = 0; i <= 2; ++i) {
        // Stops at the diagonal, because only the lower triangle carries entries.
        for (int j = 0; j <= i; ++j) {
            EXPECT_EQ(B.rows[i][j], pow2[i][j]);
            EXPECT_EQ(I.rows[i][j], ipo2[i][j]);
        }
    }
}

TEST(BezierPowerMatrices, EntriesFollowTheClosedFormsAndInvertEachOther) {
    Stack stack;
    for (short p = 0; p <= 12; ++p) {
        RealMatrix B = empty_matrix();
        RealMatrix I = empty_matrix();
        ASSERT_EQ(B_powmat(p, &B, stack.get()), 0);
        ASSERT_EQ(B_ipomat(p, &I, stack.get()), 0);
        for (int i = 0; i <= p; ++i) {
            for (int j = 0; j <= i; ++j) {
                // For p = 3, i = 2, j = 1 the entry is -3 * 2 = -6, the factor of P1 in the u^2
                // coefficient of a cubic. These are integers that doubles hold exactly, so
                // equality is required.
                const double sign = ((i - j) % 2 == 0) ? 1.0 : -1.0;
                EXPECT_EQ(B.rows[i][j], sign * binomial(p, i) * binomial(i, j)) << p << " " << i << " " << j;
                // For the same indices, 2 / 3. Such quotients round, so the tolerance is relative
                // to the entry.
                const double inverse = binomial(i, j) / binomial(p, j);
                EXPECT_NEAR(I.rows[i][j], inverse, 1e-12 * inverse) << p << " " << i << " " << j;
            }
        }
        // The entries of B grow from at most 4200 at p = 10 to 34650 at p = 12, and terms of that
        // size cancel in the product, which would strain the fixed bound of 1e-11.
        if (p > 10) continue;
        // The product of the two lower-left triangles is the identity.
        for (int i = 0; i <= p; ++i) {
            for (int j = 0; j <= i; ++j) {
                double sum = 0.0;
                // Outside j <= k <= i one of the two factors lies above its diagonal and is zero.
                for (int k = j; k <= i; ++k) sum += I.rows[i][k] * B.rows[k][j];
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-11) << p << " " << i << " " << j;
            }
        }
    }
}

TEST(BezierPowerMatrices, ReexpressionRewritesThePolynomial) {
    Stack stack;
    const short p = 4;
    // x over [c, d] = [-1, 3], y over [a, b] = [2, 5].
    RealMatrix T = empty_matrix();
    // The interval of the new variable y comes first, then that of the old variable x.
    ASSERT_EQ(B_repmat(p, 2.0, 5.0, -1.0, 3.0, &T, stack.get()), 0);
    // Expanding x^j in y gives powers up to j only, so coefficient i of the new polynomial
    // collects the old ones from j = i upward.
    EXPECT_EQ(T.kind, KW_MATRIX_UPPER);
    const double c[5] = {0.5, -1.0, 2.0, 0.25, -0.75};
    double dcoef[5];
    for (int i = 0; i <= p; ++i) {
        dcoef[i] = 0.0;
        for (int j = i; j <= p; ++j) dcoef[i] += T.rows[i][j] * c[j];
    }
    for (double y : {2.0, 3.3, 5.0}) {
        // The linear map that carries [2, 5] onto [-1, 3]: y = 2, 3.3, 5 gives x = -1, about
        // 0.733, and 3. Both polynomials must agree at matching x and y.
        const double x = -1.0 + (y - 2.0) * 4.0 / 3.0;
        double px = 0.0, py = 0.0;
        for (int j = p; j >= 0; --j) px = px * x + c[j];
        for (int i = p; i >= 0; --i) py = py * y + dcoef[i];
        EXPECT_NEAR(py, px, 1e-12);
    }
    // The inverse builder with the intervals exchanged gives the same matrix.
    RealMatrix S = empty_matrix();
    // The comparison below is exact, so the two builders must keep doing the same arithmetic in
    // the same order.
    ASSERT_EQ(B_iremat(p, -1.0, 3.0, 2.0, 5.0, &S, stack.get()), 0);
    for (int i = 0; i <= p; ++i) {
        for (int j = i; j <= p; ++j) EXPECT_EQ(S.rows[i][j], T.rows[i][j]);
    }
    // Unchanged intervals give the identity.
    RealMatrix E = empty_matrix();
    RealMatrix F = empty_matrix();
    ASSERT_EQ(B_repmat(p, 0.0, 1.0, 0.0, 1.0, &E, stack.get()), 0);
    ASSERT_EQ(B_iremat(p, 2.5, 7.0, 2.5, 7.0, &F, stack.get()), 0);
    for (int i = 0; i <= p; ++i) {
        for (int j = i; j <= p; ++j) {
            EXPECT_NEAR(E.rows[i][j], i == j ? 1.0 : 0.0, 1e-15);
            EXPECT_NEAR(F.rows[i][j], i == j ? 1.0 : 0.0, 1e-15);
        }
    }
}

TEST(BezierPowerMatrices, BuildersRefuseBadArguments) {
    Stack stack;
    RealMatrix M = empty_matrix();
    // Every refused call must leave M empty, which is also why the one record can serve all the
    // calls below without being reset.
    const auto check = [&](short status, long code, const char *name) {
        EXPECT_EQ(status, 1);
        EXPECT_ERROR(code, name);
        EXPECT_EQ(M.rows, nullptr);
    };
    check(B_powmat(-1, &M, stack.get()), 13, "B_POWMAT");
    check(B_ipomat(-2, &M, stack.get()), 13, "B_IPOMAT");
    check(B_repmat(-1, 0, 0, 0, 1, &M, stack.get()), 13, "B_REPMAT");
    // An interval of positive length is still refused when it is as short as 1e-13; the next case
    // has its ends reversed.
    check(B_repmat(3, 1.0, 1.0 + 1e-13, 0, 1, &M, stack.get()), 14, "B_REPMAT");
    check(B_repmat(3, 2.0, 1.0, 0, 1, &M, stack.get()), 14, "B_REPMAT");
    // B_iremat takes the intervals the other way round, so the one it divides by, and has to
    // check, is its second.
    check(B_iremat(3, 0, 1, 5.0, 5.0, &M, stack.get()), 14, "B_IREMAT");
    check(B_iremat(-1, 0, 1, 0, 1, &M, stack.get()), 13, "B_IREMAT");
    RealMatrix small = empty_matrix();
    // This record already has storage, but too little for degree 3. Each builder must report that
    // under its own name instead of writing past the end.
    ASSERT_EQ(M_getrma(&small, 2, 2, KW_MATRIX_LOWER, 2, stack.get()), 0);
    EXPECT_EQ(B_powmat(3, &small, stack.get()), 1);
    EXPECT_ERROR(9, "B_POWMAT");
    EXPECT_EQ(B_ipomat(3, &small, stack.get()), 1);
    EXPECT_ERROR(9, "B_IPOMAT");
    EXPECT_EQ(B_repmat(3, 0, 1, 0, 1, &small, stack.get()), 1);
    EXPECT_ERROR(9, "B_REPMAT");
    EXPECT_EQ(B_iremat(3, 0, 1, 0, 1, &small, stack.get()), 1);
    EXPECT_ERROR(9, "B_IREMAT");
}

TEST(BezierPowerConversion, CurveCoefficientsGiveTheBezierPoints) {
    Stack stack;
    for (bool rational : {false, true}) {
        auto P = sample_curve(4, rational, 21);
        std::vector<ControlPoint> A(5);
        // On [0, 1] the coefficients are the Bernstein-to-power matrix applied.
        RealMatrix B = empty_matrix();
        // Filled beforehand, so both conversions below can use it; the interval is handled apart
        // from this matrix.
        ASSERT_EQ(B_powmat(4, &B, stack.get()), 0);
        ASSERT_EQ(B_cbepow(P.data(), 4, &B, 0.0, 1.0, A.data(), stack.get()), 0);
        for (int i = 0; i <= 4; ++i) {
            // Coefficient i needs only the control points up to i, so the sum stops at the
            // diagonal.
            double x = 0.0;
            for (int j = 0; j <= i; ++j) x += B.rows[i][j] * P[j].wx;
            EXPECT_NEAR(A[i].wx, x, 1e-12);
        }
        // On [2, 4], u = 2, 3, 4 give the points at t = 0, 0.5, 1.
        ASSERT_EQ(B_cbepow(P.data(), 4, &B, 2.0, 4.0, A.data(), stack.get()), 0);
        for (double t : {0.0, 0.5, 1.0, 0.15}) {
            // The coefficients are in the variable of [2, 4], so t = 0.15 on the Bezier curve
            // matches u = 2.3.
            EXPECT_POINT_NEAR(power_point(A.data(), 4, 2.0 + 2.0 * t), curve(P.data(), 4, t), 1e-11);
        }
        // A curve without weights must give coefficients without weights: the marker has to
        // survive and not turn into a number.
        EXPECT_EQ(A[0].w == KW_ABSENT_W, !rational);
    }
}

TEST(BezierPowerConversion, RoundTripReturnsTheControlPointsAndWeights) {
    Stack stack;
    for (bool rational : {false, true}) {
        auto P = sample_curve(5, rational, 8);
        std::vector<ControlPoint> A(6), Q(6);
        RealMatrix B = empty_matrix();
        RealMatrix I = empty_matrix();
        // Both calls must be given the same interval, or the second would return the control
        // points of another part of the curve.
        ASSERT_EQ(B_cbepow(P.data(), 5, &B, -1.5, 2.0, A.data(), stack.get()), 0);
        ASSERT_EQ(B_cpobez(A.data(), 5, &I, -1.5, 2.0, Q.data(), stack.get()), 0);
        for (int i = 0; i <= 5; ++i) {
            EXPECT_NEAR(Q[i].wx, P[i].wx, 1e-11);
            EXPECT_NEAR(Q[i].wy, P[i].wy, 1e-11);
            EXPECT_NEAR(Q[i].wz, P[i].wz, 1e-11);
            if (rational) {
                EXPECT_NEAR(Q[i].w, P[i].w, 1e-11);
            } else {
                // The marker is compared exactly, since it tells that the weight is absent and is
                // no result of arithmetic.
                EXPECT_EQ(Q[i].w, KW_ABSENT_W);
            }
        }
        // The callers' records were empty and stay so.
        EXPECT_EQ(B.rows, nullptr);
        EXPECT_EQ(I.rows, nullptr);
        EXPECT_EQ(M_isrman(&B), 1);
    }
}

TEST(BezierPowerConversion, ShortIntervalIsRefusedOnlyTowardsThePowerBasis) {
    Stack stack;
    auto P = sample_curve(3, false);
    // The value 3 marks the output, which the refused conversion must not touch.
    std::vector<ControlPoint> A(4, ControlPoint{3, 3, 3, 3});
    // Going to the power basis means dividing by the interval length, here 1e-13; the way back
    // multiplies by it, so the same interval is accepted there.
    EXPECT_EQ(B_cbepow(P.data(), 3, nullptr, 1.0, 1.0 + 1e-13, A.data(), stack.get()), 1);
    EXPECT_ERROR(14, "B_REPMAT");
    EXPECT_EQ(A[0].wx, 3.0);
    // The points of P merely stand in as coefficients, since only the status matters. A null
    // matrix pointer is accepted in both directions.
    EXPECT_EQ(B_cpobez(P.data(), 3, nullptr, 1.0, 1.0 + 1e-13, A.data(), stack.get()), 0);
}

TEST(BezierPowerConversion, NegativeDegreeIsReportedByTheFirstBuilder) {
    Stack stack;
    ControlPoint P[1] = {cp(0, 0, 0)};
    ControlPoint Q[1];
    // The name in the record shows which builder runs first: B_REPMAT on the way to the power
    // basis, B_IPOMAT on the way back.
    EXPECT_EQ(B_cbepow(P, -1, nullptr, 0, 1, Q, stack.get()), 1);
    EXPECT_ERROR(13, "B_REPMAT");
    EXPECT_EQ(B_cpobez(P, -1, nullptr, 0, 1, Q, stack.get()), 1);
    EXPECT_ERROR(13, "B_IPOMAT");
    RealMatrix I = empty_matrix();
    // With this matrix supplied, B_cpobez has no need to build it, so the bad degree gets as far
    // as B_IREMAT, which reports it.
    ASSERT_EQ(B_ipomat(2, &I, stack.get()), 0);
    EXPECT_EQ(B_cpobez(P, -1, &I, 0, 1, Q, stack.get()), 1);
    EXPECT_ERROR(13, "B_IREMAT");
}

TEST(BezierPowerConversion, PatchCoefficientsAndRoundTrip) {
    Stack stack;
    const short p = 2;
    const short q = 3;
    Grid<ControlPoint> P(p, q);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            // The weights run from 1 to 2.25 and depend on both i and j, so mixing up the two
            // directions would show.
            P[i][j] = cpw(i + 0.2 * jitter(i + 5 * j), j + 0.2 * jitter(3 * i + j), jitter(i * j + 1),
                          1.0 + 0.25 * (i + j));
        }
    }
    Grid<ControlPoint> A(p, q), Q(p, q);
    ASSERT_EQ(B_sbepow(P.ptr(), p, q, nullptr, nullptr, 1.0, 3.0, -2.0, 0.5, A.ptr(), stack.get()), 0);
    for (double u : {0.0, 0.3, 1.0}) {
        for (double v : {0.0, 0.6, 1.0}) {
            // The point at (0.3, 0.6) of the patch is reached at u = 1.6, v = -0.5 in the power
            // form.
            EXPECT_POINT_NEAR(power_point2(A.ptr(), p, q, 1.0 + 2.0 * u, -2.0 + 2.5 * v),
                              patch(P.ptr(), p, q, u, v), 1e-11);
        }
    }
    RealMatrix Iu = empty_matrix();
    RealMatrix Iv = empty_matrix();
    // Only the matrix for u is prepared. The one for v stays empty, so this call covers a supplied
    // matrix and a missing one together, and the empty record must come back empty.
    ASSERT_EQ(B_ipomat(p, &Iu, stack.get()), 0);
    ASSERT_EQ(B_spobez(A.ptr(), p, q, &Iu, &Iv, 1.0, 3.0, -2.0, 0.5, Q.ptr(), stack.get()), 0);
    EXPECT_EQ(Iv.rows, nullptr);
    for (int i = 0; i <= p; ++i) {
        for (int j = 0; j <= q; ++j) {
            EXPECT_NEAR(Q[i][j].wx, P[i][j].wx, 1e-11);
            EXPECT_NEAR(Q[i][j].w, P[i][j].w, 1e-11);
        }
    }
}

TEST(BezierPowerConversion, AllocationFailuresAreReported) {
    auto P = sample_curve(3, true);
    Grid<ControlPoint> S(2, 2, cpw(1, 2, 3, 2));
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        // The value 7 marks the output, which must be unchanged whenever the conversion fails.
        std::vector<ControlPoint> A(4, ControlPoint{7, 7, 7, 7});
        // Made inside the callback so that every round starts with an empty record.
        RealMatrix M = empty_matrix();
        const bool failed = B_cbepow(P.data(), 3, &M, 0.0, 2.0, A.data(), stack) != 0;
        if (failed) {
            EXPECT_EQ(A[0].wx, 7.0);
        }
        return failed;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        std::vector<ControlPoint> A(4);
        return B_cpobez(P.data(), 3, nullptr, 0.0, 2.0, A.data(), stack) != 0;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Grid<ControlPoint> A(2, 2);
        // With both matrices null the conversion has to build them itself, so their storage is
        // among the requests that can fail.
        return B_sbepow(S.ptr(), 2, 2, nullptr, nullptr, 0, 1, 0, 1, A.ptr(), stack) != 0;
    });
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Grid<ControlPoint> A(2, 2);
        return B_spobez(S.ptr(), 2, 2, nullptr, nullptr, 0, 1, 0, 1, A.ptr(), stack) != 0;
    });
    // The builders are also run on their own, with an empty record in each round so that they must
    // request the storage for the matrix.
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        RealMatrix M = empty_matrix();
        return B_ipomat(6, &M, stack) != 0;
    });
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        RealMatrix M = empty_matrix();
        return B_repmat(6, 0, 2, 0, 1, &M, stack) != 0;
    });
}

}  // namespace
