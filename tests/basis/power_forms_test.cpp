// Power-form curves and surfaces: points, derivatives against the
// polynomials written out and against differences, and re-expression on
// new intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/elementary_fixtures.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwelem::Stack;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;

// j!/(j-r)! t^(j-r), the r-th derivative of t^j.
double power_derivative(int j, int r, double t) {
    // Returning early for r > j avoids a negative exponent, which would make pow infinite at t =
    // 0. For r = j the power is t^0 = 1, also at t = 0. With j = 3 and r = 2 the factor is 3 * 2 =
    // 6 and the result 6t.
    if (r > j) return 0.0;
    double f = 1.0;
    for (int i = 0; i < r; ++i) f *= j - i;
    return f * std::pow(t, j - r);
}

// A non-rational cubic piece on [a, b] with coefficients chosen by hand.
TestCurve cubic_piece(double a, double b) {
    // Coefficient j multiplies u^j directly, so x(u) = 1 + 0.5u - 2u^2 + 0.75u^3 whatever a and b
    // are. The interval sets where the piece may be evaluated, and a two-value knot vector holds
    // it.
    return TestCurve({plain_point(1.0, -2.0, 0.5), plain_point(0.5, 3.0, -1.0),
                      plain_point(-2.0, 0.25, 2.0), plain_point(0.75, -1.5, 1.25)},
                     3, {a, b});
}

// A rational quadratic piece: homogeneous coefficients with weights
// 1 + 0.5u + 0.25u^2 (positive on [-1, 2]).
TestCurve rational_piece() {
    // The weight is smallest at u = -1, where it is 0.75, and reaches 3 at u = 2, so the division
    // by it is well conditioned on the whole domain.
    return TestCurve({ControlPoint{1.0, 0.0, 2.0, 1.0}, ControlPoint{-1.0, 2.0, 0.5, 0.5},
                      ControlPoint{0.5, -0.5, 1.0, 0.25}},
                     2, {-1.0, 2.0});
}

Point evaluate_piece(Curve *c, double u) {
    // A fatal assertion cannot be used in a function that returns a value, so a failure is
    // recorded and the preset zero point is returned.
    Point P{0, 0, 0};
    EXPECT_EQ(N_cplevn(c, u, &P), 0);
    return P;
}

TEST(PowerFormCurve, DerivativesOfTheSquare) {
    TestCurve square({plain_point(0, 0, 0), plain_point(0, 0, 0), plain_point(1, 0, 0)}, 2,
                     {0.0, 2.0});
    Point D[4];
    // For x = u^2 at u = 1 the orders 0 to 3 are 1, 2, 2 and 0. These small integers are exact in
    // floating point, which allows a tolerance of 0. Order 3 lies beyond the degree and must be
    // written as zero.
    ASSERT_EQ(N_cplder(square.get(), 1.0, 3, D), 0);
    expect_point_near(D[0], Point{1, 0, 0}, 0.0);
    expect_point_near(D[1], Point{2, 0, 0}, 0.0);
    expect_point_near(D[2], Point{2, 0, 0}, 0.0);
    expect_point_near(D[3], Point{0, 0, 0}, 0.0);
    Point P;
    ASSERT_EQ(N_cplevn(square.get(), 1.5, &P), 0);
    expect_point_near(P, Point{2.25, 0, 0}, 1e-15);
}

TEST(PowerFormCurve, PolynomialDerivativesMatchTheWrittenOutPolynomial) {
    auto piece = cubic_piece(-1.0, 2.0);
    const auto &A = piece.points();
    // Both ends of the domain are included, and 0 as well, where every power but the constant one
    // vanishes.
    for (double u : {-1.0, -0.3, 0.0, 1.1, 2.0}) {
        Point D[6];
        ASSERT_EQ(N_cplder(piece.get(), u, 5, D), 0);
        // Orders 4 and 5 exceed the degree; power_derivative makes the expected value zero there.
        for (int r = 0; r <= 5; ++r) {
            Point want{0, 0, 0};
            for (int j = 0; j <= 3; ++j) {
                const double f = power_derivative(j, r, u);
                want.x += f * A[j].wx;
                want.y += f * A[j].wy;
                want.z += f * A[j].wz;
            }
            expect_point_near(D[r], want, 1e-12);
        }
        // The derivative routine and the plain evaluator must agree on order 0.
        expect_point_near(D[0], evaluate_piece(piece.get(), u), 1e-14);
    }
}

TEST(PowerFormCurve, RationalDerivativesMatchDifferences) {
    auto piece = rational_piece();
    Curve *c = piece.get();
    // The error of a central difference falls with h^2, while rounding grows as h shrinks; 1e-4
    // balances the two. The parameters below stay more than h away from the ends -1 and 2, since a
    // step outside would be refused.
    const double h = 1e-4;
    for (double u : {-0.5, 0.4, 1.5}) {
        Point D[6];
        ASSERT_EQ(N_cplder(c, u, 5, D), 0);
        expect_point_near(D[0], evaluate_piece(c, u), 1e-14);
        // Each order is the derivative of the one below it.
        for (int r = 1; r <= 5; ++r) {
            Point up[6], down[6];
            // The shifted calls ask for orders up to r - 1, and the top one is differenced. An
            // error at one order therefore shows up at that order instead of accumulating from the
            // point upwards.
            ASSERT_EQ(N_cplder(c, u + h, r - 1, up), 0);
            ASSERT_EQ(N_cplder(c, u - h, r - 1, down), 0);
            const Point want{(up[r - 1].x - down[r - 1].x) / (2 * h),
                             (up[r - 1].y - down[r - 1].y) / (2 * h),
                             (up[r - 1].z - down[r - 1].z) / (2 * h)};
            // The allowance grows with the size of the derivative, because the difference error
            // scales with it.
            expect_point_near(D[r], want, 2e-5 * (1 + kwtest::norm3(want)));
        }
    }
}

TEST(PowerFormCurve, ConstantWeightGivesThePolynomialDerivatives) {
    auto plain = cubic_piece(0.0, 1.0);
    std::vector<ControlPoint> doubled;
    for (int j = 0; j <= 3; ++j) {
        const ControlPoint &P = plain.points()[j];
        // A weight of 2 in the constant term and 0 in the others means w(u) = 2 throughout.
        // Doubling the coordinates as well cancels it, so the rational path has to reproduce the
        // plain derivatives, including the zeros of orders 4 and 5.
        doubled.push_back(ControlPoint{2 * P.wx, 2 * P.wy, 2 * P.wz, j == 0 ? 2.0 : 0.0});
    }
    TestCurve rational(doubled, 3, {0.0, 1.0});
    Point A[6], B[6];
    ASSERT_EQ(N_cplder(plain.get(), 0.6, 5, A), 0);
    ASSERT_EQ(N_cplder(rational.get(), 0.6, 5, B), 0);
    for (int r = 0; r <= 5; ++r) expect_point_near(B[r], A[r], 1e-13);
}

TEST(PowerFormCurve, FlatPieceHasZeroZ) {
    // The absent z marker must be treated as a flat curve and give z = 0 at each order, not enter
    // the arithmetic as a number. The x numerator equals the weight, so x is 1 everywhere.
    TestCurve flat({ControlPoint{1, 2, KW_ABSENT_Z, 1.0}, ControlPoint{0.5, -1, KW_ABSENT_Z, 0.5}},
                   1, {0.0, 1.0});
    Point D[4];
    ASSERT_EQ(N_cplder(flat.get(), 0.5, 3, D), 0);
    for (int r = 0; r <= 3; ++r) EXPECT_EQ(D[r].z, 0.0);
    // (1 + 0.5u, 2 - u) / (1 + 0.5u) at u = 0.5.
    EXPECT_NEAR(D[0].x, 1.0, 1e-15);
    // The numerator is 2 - 0.5 = 1.5 and the weight 1 + 0.5 * 0.5 = 1.25, so y is 1.2.
    EXPECT_NEAR(D[0].y, 1.5 / 1.25, 1e-15);
}

TEST(PowerFormCurve, RefusesParametersOrdersAndShapes) {
    TestCurve square({plain_point(0, 0, 0), plain_point(0, 0, 0), plain_point(1, 0, 0)}, 2,
                     {0.0, 2.0});
    // Orders run from 0 to 5, so 6 and -1 are the nearest refused values. Eight slots leave space
    // above the highest order requested here.
    Point D[8];
    Point P = kwtest::sentinel_point();
    EXPECT_EQ(N_cplder(square.get(), 1.0, 6, D), 1);
    expect_error(14, "N_CPLDER");
    EXPECT_EQ(N_cplder(square.get(), 1.0, -1, D), 1);
    expect_error(14, "N_CPLDER");
    EXPECT_EQ(N_cplder(square.get(), 2.5, 2, D), 1);
    expect_error(14, "N_CPLDER");
    // The same parameter outside the domain is code 14 from N_cplder but code 6 from N_cplevn;
    // callers that test the code must tell the two apart.
    EXPECT_EQ(N_cplevn(square.get(), 2.5, &P), 1);
    expect_error(6, "N_CPLEVN");
    // The output point is left alone on refusal, so a caller keeps its previous value.
    kwtest::expect_point_eq(P, kwtest::sentinel_point());
    // Degree and coefficient count disagree.
    TestCurve bad({plain_point(0, 0, 0), plain_point(1, 0, 0)}, 2, {0.0, 1.0});
    EXPECT_EQ(N_cplevn(bad.get(), 0.5, &P), 1);
    expect_error(14, "N_CPLEVN");
}

TEST(PowerFormCurve, ReexpressionKeepsEveryPoint) {
    Stack stack;
    // The square on [0, 2] on [0, 1] is 4 v^2.
    TestCurve square({plain_point(0, 0, 0), plain_point(0, 0, 0), plain_point(1, 0, 0)}, 2,
                     {0.0, 2.0});
    Curve out = kwelem::empty_curve();
    // Substituting u = 2v turns u^2 into 4v^2, so the third coefficient goes from 1 to 4 and the
    // lower two stay 0.
    ASSERT_EQ(N_cplrep(square.get(), 0.0, 1.0, &out, stack.get(), stack.get()), 0);
    EXPECT_NEAR(out.pol->Pw[0].wx, 0.0, 1e-15);
    EXPECT_NEAR(out.pol->Pw[1].wx, 0.0, 1e-15);
    EXPECT_NEAR(out.pol->Pw[2].wx, 4.0, 1e-15);
    // A non-rational piece must stay non-rational: the absent weight marker is carried over and
    // not replaced by a computed number.
    EXPECT_EQ(out.pol->Pw[2].w, KW_ABSENT_W);
    EXPECT_EQ(out.knt->U[0], 0.0);
    EXPECT_EQ(out.knt->U[1], 1.0);
    expect_point_near(evaluate_piece(&out, 0.5), evaluate_piece(square.get(), 1.0), 1e-15);
    // The input is unchanged.
    EXPECT_EQ(square.points()[2].wx, 1.0);
    EXPECT_EQ(square.knot_values()[1], 2.0);

    // A rational piece in place and into a separate record: the same points
    // at corresponding parameters.
    auto original = rational_piece();
    auto in_place = rational_piece();
    Curve separate = kwelem::empty_curve();
    ASSERT_EQ(N_cplrep(original.get(), 3.0, 9.0, &separate, stack.get(), stack.get()), 0);
    // Input and output are the same record here, so new coefficients must not overwrite old ones
    // that are still needed.
    ASSERT_EQ(N_cplrep(in_place.get(), 3.0, 9.0, in_place.get(), stack.get(), stack.get()), 0);
    EXPECT_EQ(in_place.get()->knt->U[0], 3.0);
    EXPECT_EQ(in_place.get()->knt->U[1], 9.0);
    for (double u : {-1.0, -0.2, 0.7, 2.0}) {
        // The domain grows from length 3 to length 6, hence the factor 2: u = -1 goes to 3 and u =
        // 2 goes to 9.
        const double t = 3.0 + (u + 1.0) * 2.0;
        const Point want = evaluate_piece(original.get(), u);
        expect_point_near(evaluate_piece(&separate, t), want, 1e-12);
        expect_point_near(evaluate_piece(in_place.get(), t), want, 1e-12);
    }
}

TEST(PowerFormCurve, ReexpressionInPlaceReleasesTheOldArray) {
    Stack owner;
    // The argument is the highest index, so A has the four slots 0 to 3 that a cubic needs.
    ControlPoint *A = S_getc1d(3, owner.get());
    ASSERT_NE(A, nullptr);
    auto cubic = cubic_piece(0.0, 1.0);
    for (int j = 0; j <= 3; ++j) A[j] = cubic.points()[j];
    Curve piece = kwelem::empty_curve();
    // The piece takes A as its coefficient array, with owner as the stack that A was allocated
    // from. The in-place call below is given the same stack, so it can release A there.
    ASSERT_EQ(U_makcpl(&piece, A, 3, 0.0, 1.0, owner.get()), 0);
    ASSERT_EQ(N_cplrep(&piece, -2.0, 2.0, &piece, owner.get(), nullptr), 0);
    // The new array has to be obtained while the old one is still held, which is why the two
    // addresses differ.
    EXPECT_NE(piece.pol->Pw, A);
    for (double u : {0.0, 0.25, 1.0}) {
        Point P;
        // The interval [0, 1] now runs from -2 to 2, so u = 0.25 corresponds to -1.
        ASSERT_EQ(N_cplevn(&piece, -2.0 + 4.0 * u, &P), 0);
        expect_point_near(P, evaluate_piece(cubic.get(), u), 1e-13);
    }
    // The owner stack frees the new array and no longer holds the old one
    // (the sanitizer build reports a double release or a leak).
}

TEST(PowerFormCurve, ReexpressionFailuresLeaveThePieceUnchanged) {
    Stack stack;
    auto piece = cubic_piece(0.0, 1.0);
    // Taken as a copy, since the calls below write to the same record when they succeed.
    const std::vector<ControlPoint> before = piece.points();
    // An interval of zero length has no mapping onto it. The error carries the name B_IREMAT, the
    // routine that detects it, not that of the function called here.
    EXPECT_EQ(N_cplrep(piece.get(), 1.0, 1.0, piece.get(), stack.get(), stack.get()), 1);
    expect_error(14, "B_IREMAT");
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(piece.points()[j].wx, before[j].wx);
    EXPECT_EQ(piece.knot_values()[1], 1.0);
    // Knot vectors of another size and a degree that is not the coefficient
    // count are refused before anything is written.
    TestCurve long_knots(before, 3, {0.0, 0.5, 1.0});
    EXPECT_EQ(N_cplrep(long_knots.get(), 0.0, 2.0, long_knots.get(), stack.get(), stack.get()),
              1);
    expect_error(14, "N_CPLREP");
    // Four coefficients imply degree 3, so a stated degree of 2 contradicts them.
    TestCurve wrong_degree(before, 2, {0.0, 1.0});
    Curve out = kwelem::empty_curve();
    EXPECT_EQ(N_cplrep(wrong_degree.get(), 0.0, 2.0, &out, stack.get(), stack.get()), 1);
    expect_error(14, "N_CPLREP");
    // An empty piece: the matrix builder refuses its degree.
    Curve empty = kwelem::empty_curve();
    EXPECT_EQ(N_cplrep(&empty, 0.0, 1.0, &out, stack.get(), stack.get()), 1);
    expect_error(13, "B_IREMAT");
    // A pre-allocated output that is too small.
    Curve small = kwelem::empty_curve();
    ASSERT_EQ(U_getcur(&small, 1, 1, 1, stack.get()), 0);
    EXPECT_EQ(N_cplrep(piece.get(), 0.0, 2.0, &small, stack.get(), stack.get()), 1);
    expect_error(9, "N_CPLREP");
}

TEST(PowerFormCurve, ReexpressionAllocationFailures) {
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        auto piece = cubic_piece(0.0, 1.0);
        Curve out = kwelem::empty_curve();
        return N_cplrep(piece.get(), 0.0, 3.0, &out, s, s) == 1;
    });
    // The piece is built anew in each run, because a successful in-place call changes its domain
    // to [0, 3].
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        auto piece = cubic_piece(0.0, 1.0);
        const bool failed = N_cplrep(piece.get(), 0.0, 3.0, piece.get(), s, s) == 1;
        if (failed) {
            // The end knot is still 1, so the new interval may be stored only after the
            // allocations have succeeded.
            EXPECT_EQ(piece.get()->knt->U[1], 1.0);
        }
        return failed;
    });
}

// ---- surfaces ----------------------------------------------------------

// A bicubic-by-quadratic non-rational patch on [-1, 1] x [0, 2].
TestSurface polynomial_patch(bool flat = false) {
    // The row index i is the power of u and the column index j the power of v, giving four rows of
    // three coefficients.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j) {
            // The constant term gets an extra 1. For i = 2 and j = 1 the sum is 1.0 - 0.3 = 0.7.
            const double x = 0.5 * i - 0.3 * j + (i == 0 && j == 0 ? 1.0 : 0.0);
            // The cosine gives irregular coefficients, so swapped rows or columns would not go
            // unnoticed.
            const double y = std::cos(1.0 + i + 2.0 * j);
            const double z = flat ? KW_ABSENT_Z : 0.2 * i * j - 0.7 + j;
            row.push_back(ControlPoint{x, y, z, KW_ABSENT_W});
        }
        rows.push_back(row);
    }
    return TestSurface(rows, 3, 2, {-1.0, 1.0}, {0.0, 2.0});
}

// A rational bilinear-by-quadratic patch with weights 1 + 0.3u + 0.2v +
// 0.1uv + 0.05v^2.
TestSurface rational_patch() {
    // w[i][j] belongs to u^i v^j, and the 0.0 means there is no u v^2 term. On [0, 1] x [-0.5,
    // 1.5] the weight is smallest at u = 0, v = -0.5, where it is 1 - 0.1 + 0.0125 = 0.9125, so it
    // stays positive.
    const double w[2][3] = {{1.0, 0.2, 0.05}, {0.3, 0.1, 0.0}};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 1; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j)
            row.push_back(ControlPoint{0.4 * i + j + 0.5, 0.7 * i - 0.2 * j * j, 1.0 - i + 0.5 * j,
                                       w[i][j]});
        rows.push_back(row);
    }
    return TestSurface(rows, 1, 2, {0.0, 1.0}, {-0.5, 1.5});
}

Point patch_point(Surface *s, double u, double v) {
    // As with evaluate_piece, a failure is recorded without leaving the test, and the zero point
    // stands in for the result.
    Point P{0, 0, 0};
    EXPECT_EQ(N_splevn(s, u, v, &P), 0);
    return P;
}

// The (k, l) partial derivative of a non-rational patch, term by term.
Point polynomial_partial(TestSurface &patch, int k, int l, double u, double v) {
    Point S{0, 0, 0};
    const auto &rows = patch.rows();
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) {
            // The partial derivative of u^i v^j is the product of two one-variable derivatives.
            // The sum uses wx, wy and wz without a division, so it holds for patches without
            // weights.
            const double f = power_derivative(static_cast<int>(i), k, u) *
                             power_derivative(static_cast<int>(j), l, v);
            S.x += f * rows[i][j].wx;
            S.y += f * rows[i][j].wy;
            S.z += f * rows[i][j].wz;
        }
    return S;
}

// Supplies the array of row pointers that N_splder writes through, over one block of cells preset
// with the sentinel. In a 3 by 2 table row 2 starts at cell 4. The pointers lead into cells, so
// that vector must keep its size.
struct Table {
    explicit Table(int rows, int columns)
        : cells(rows * columns, kwtest::sentinel_point()), pointers(rows) {
        for (int r = 0; r < rows; ++r) pointers[r] = cells.data() + r * columns;
    }
    Point **get() { return pointers.data(); }
    std::vector<Point> cells;
    std::vector<Point *> pointers;
};

TEST(PowerFormSurface, PointsAndDerivativesOfAPolynomialPatch) {
    auto patch = polynomial_patch();
    Surface *s = patch.get();
    for (double u : {-1.0, -0.2, 0.6, 1.0})
        for (double v : {0.0, 0.9, 2.0}) {
            expect_point_near(patch_point(s, u, v), polynomial_partial(patch, 0, 0, u, v), 1e-13);
            // Six columns for v orders 0 to 4 leave the last one as a guard against writing too
            // far.
            Table T(6, 6);
            ASSERT_EQ(N_splder(s, u, v, 0, 5, 4, T.get()), 0);
            // Orders 4 and 5 in u exceed the degree 3 and must come out as zero, and so must
            // orders 3 and 4 in v.
            for (int k = 0; k <= 5; ++k)
                for (int l = 0; l <= 4; ++l)
                    expect_point_near(T.get()[k][l], polynomial_partial(patch, k, l, u, v), 1e-11);
            // The column beyond dv is not written.
            kwtest::expect_point_eq(T.get()[0][5], kwtest::sentinel_point());
        }
}

TEST(PowerFormSurface, TriangleShapeWritesOnlyLowTotalOrders) {
    auto patch = polynomial_patch();
    Table T(3, 3);
    // The fourth argument selects the shape: 0 for the full rectangle, 1 for the triangle k + l <=
    // 2.
    ASSERT_EQ(N_splder(patch.get(), 0.3, 1.2, 1, 2, 2, T.get()), 0);
    for (int k = 0; k <= 2; ++k)
        for (int l = 0; l <= 2; ++l) {
            // The entries (1, 2), (2, 1) and (2, 2) lie outside the triangle and are expected to
            // be zero, although a cubic by quadratic patch has non-zero partials there.
            const Point want = k + l <= 2 ? polynomial_partial(patch, k, l, 0.3, 1.2) : Point{0, 0, 0};
            expect_point_near(T.get()[k][l], want, 1e-12);
        }
    // Unequal orders give the full rectangle whatever the shape.
    Table R(3, 2);
    ASSERT_EQ(N_splder(patch.get(), 0.3, 1.2, 1, 2, 1, R.get()), 0);
    // Entry (2, 1) has total order 3 and would fall outside a triangle of order 2, so a correct
    // value shows that the rectangle was computed.
    expect_point_near(R.get()[2][1], polynomial_partial(patch, 2, 1, 0.3, 1.2), 1e-12);
}

TEST(PowerFormSurface, RationalDerivativesMatchDifferences) {
    auto patch = rational_patch();
    Surface *s = patch.get();
    const double h = 1e-4;
    // The parameters keep a distance of more than h from the edges of [0, 1] x [-0.5, 1.5], so the
    // four shifted calls stay inside the domain.
    for (double u : {0.2, 0.55, 0.8})
        for (double v : {-0.2, 0.4, 1.1}) {
            Table T(4, 4);
            ASSERT_EQ(N_splder(s, u, v, 0, 3, 3, T.get()), 0);
            expect_point_near(T.get()[0][0], patch_point(s, u, v), 1e-14);
            // Every other entry is the u derivative of the entry above it
            // (or, in row 0, the v derivative of its left neighbour): a
            // central difference of the table itself.
            Table uu(4, 4), ud(4, 4), vu(4, 4), vd(4, 4);
            ASSERT_EQ(N_splder(s, u + h, v, 0, 3, 3, uu.get()), 0);
            ASSERT_EQ(N_splder(s, u - h, v, 0, 3, 3, ud.get()), 0);
            ASSERT_EQ(N_splder(s, u, v + h, 0, 3, 3, vu.get()), 0);
            ASSERT_EQ(N_splder(s, u, v - h, 0, 3, 3, vd.get()), 0);
            for (int k = 0; k <= 3; ++k)
                for (int l = 0; l <= 3; ++l) {
                    // The point itself has no lower order to be differenced and was compared with
                    // the evaluator above.
                    if (k == 0 && l == 0) continue;
                    // Entry (2, 1) is checked against the u difference of entry (1, 1). Row 0 has
                    // no row above it, so (0, 2) is checked against the v difference of (0, 1).
                    const Point a = k > 0 ? uu.get()[k - 1][l] : vu.get()[0][l - 1];
                    const Point b = k > 0 ? ud.get()[k - 1][l] : vd.get()[0][l - 1];
                    const Point want{(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h),
                                     (a.z - b.z) / (2 * h)};
                    expect_point_near(T.get()[k][l], want, 1e-5 * (1 + kwtest::norm3(want)));
                }
        }
}

TEST(PowerFormSurface, OrdersBeyondTheDegree) {
    // Bilinear patches: zero beyond the degree when polynomial, not when
    // rational.
    std::vector<std::vector<ControlPoint>> plain = {
        {plain_point(0, 0, 0), plain_point(0, 1, 0)}, {plain_point(1, 0, 0), plain_point(1, 1, 1)}};
    // The rows give a00 = (0, 0, 0), a01 = (0, 1, 0), a10 = (1, 0, 0) and a11 = (1, 1, 1).
    TestSurface bilinear(plain, 1, 1, {0.0, 1.0}, {0.0, 1.0});
    Table T(4, 4);
    ASSERT_EQ(N_splder(bilinear.get(), 0.5, 0.5, 0, 3, 3, T.get()), 0);
    // S = a00 + a10 u + a01 v + a11 u v, so S_uv = a11.
    expect_point_near(T.get()[1][1], Point{1, 1, 1}, 0.0);
    for (int k = 0; k <= 3; ++k)
        for (int l = 0; l <= 3; ++l)
            if (k >= 2 || l >= 2) kwtest::expect_point_eq(T.get()[k][l], Point{0, 0, 0});
    // The weight is 1 + 0.5u + 0.5v, which is 1.5 at the centre. Dividing by it keeps the higher
    // derivatives from vanishing, so a shortcut that stops at the degree would be wrong for
    // rational patches.
    std::vector<std::vector<ControlPoint>> weighted = {
        {ControlPoint{0, 0, 0, 1.0}, ControlPoint{0, 1, 0, 0.5}},
        {ControlPoint{1, 0, 0, 0.5}, ControlPoint{1, 1, 1, 0.0}}};
    TestSurface rational(weighted, 1, 1, {0.0, 1.0}, {0.0, 1.0});
    ASSERT_EQ(N_splder(rational.get(), 0.5, 0.5, 0, 3, 3, T.get()), 0);
    // A lower bound is enough here: the test asks that these orders are not zero, while their
    // values are compared with differences in another test.
    EXPECT_GT(kwtest::norm3(T.get()[2][0]), 1e-3);
    EXPECT_GT(kwtest::norm3(T.get()[3][3]), 1e-3);
}

TEST(PowerFormSurface, FlatPatchHasZeroZ) {
    auto patch = polynomial_patch(true);
    // The orders asked for include the point and the mixed partials, and z has to be exactly 0 in
    // all nine entries.
    Table T(3, 3);
    ASSERT_EQ(N_splder(patch.get(), 0.2, 0.2, 0, 2, 2, T.get()), 0);
    for (int k = 0; k <= 2; ++k)
        for (int l = 0; l <= 2; ++l) EXPECT_EQ(T.get()[k][l].z, 0.0);
    EXPECT_EQ(patch_point(patch.get(), 0.2, 0.2).z, 0.0);
}

TEST(PowerFormSurface, RefusesParametersOrdersShapesAndAFailedBlock) {
    auto patch = polynomial_patch();
    Surface *s = patch.get();
    // Seven rows and columns leave space for order 6, so a wrongly accepted order would show as a
    // changed cell instead of a write outside the table.
    Table T(7, 7);
    Point P = kwtest::sentinel_point();
    EXPECT_EQ(N_splevn(s, 1.5, 0.0, &P), 1);
    expect_error(6, "N_SPLEVN");
    EXPECT_EQ(N_splevn(s, 0.0, -0.1, &P), 1);
    expect_error(6, "N_SPLEVN");
    kwtest::expect_point_eq(P, kwtest::sentinel_point());
    const struct {
        double u, v;
        long du, dv;
    } bad[] = {{1.5, 0, 1, 1}, {0, 2.1, 1, 1}, {0, 0, 6, 1}, {0, 0, 1, 6}, {0, 0, -1, 1}, {0, 0, 1, -2}};
    for (const auto &c : bad) {
        EXPECT_EQ(N_splder(s, c.u, c.v, 0, c.du, c.dv, T.get()), 1);
        expect_error(14, "N_SPLDER");
    }
    // No cell has changed, so the arguments must be checked before the table is first written.
    for (const Point &cell : T.cells) kwtest::expect_point_eq(cell, kwtest::sentinel_point());
    // Allocation failure is switched on for this one call and off again before the checks, so that
    // later code can allocate. The workspace has to be obtained before output starts, which the
    // sentinel check below confirms.
    knotwork::detail::set_heap_failure(1);
    EXPECT_EQ(N_splder(s, 0.0, 0.0, 0, 2, 2, T.get()), 1);
    knotwork::detail::set_heap_failure(0);
    expect_error(15, "N_SPLDER");
    for (const Point &cell : T.cells) kwtest::expect_point_eq(cell, kwtest::sentinel_point());
}

TEST(PowerFormSurface, ReexpressionOntoTheSameDomainIsTheIdentity) {
    Stack stack;
    auto patch = rational_patch();
    Surface out = kwelem::empty_surface();
    // The target intervals equal the patch's own, so the coefficients should come back unchanged
    // apart from rounding, weights included.
    ASSERT_EQ(N_splrep(patch.get(), 0.0, 1.0, -0.5, 1.5, &out, stack.get(), stack.get()), 0);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) {
            const ControlPoint &a = patch.rows()[i][j];
            const ControlPoint &b = out.net->Pw[i][j];
            EXPECT_NEAR(b.wx, a.wx, 1e-14);
            EXPECT_NEAR(b.wy, a.wy, 1e-14);
            EXPECT_NEAR(b.wz, a.wz, 1e-14);
            EXPECT_NEAR(b.w, a.w, 1e-14);
        }
}

TEST(PowerFormSurface, ReexpressionKeepsEveryPoint) {
    Stack stack;
    auto original = polynomial_patch();
    auto in_place = polynomial_patch();
    Surface separate = kwelem::empty_surface();
    // The patch on [-1, 1] x [0, 2] is moved to the unit square, once into a separate record and
    // once over itself.
    ASSERT_EQ(N_splrep(original.get(), 0.0, 1.0, 0.0, 1.0, &separate, stack.get(), stack.get()), 0);
    ASSERT_EQ(N_splrep(in_place.get(), 0.0, 1.0, 0.0, 1.0, in_place.get(), stack.get(), stack.get()),
              0);
    EXPECT_EQ(separate.uknt->U[1], 1.0);
    EXPECT_EQ(in_place.get()->vknt->U[1], 1.0);
    for (double t : {0.0, 0.3, 1.0})
        for (double r : {0.0, 0.45, 1.0}) {
            // The old parameters follow from u = -1 + 2t and v = 2r, so t = 0.3 corresponds to u =
            // -0.4.
            const Point want = patch_point(original.get(), -1.0 + 2.0 * t, 2.0 * r);
            expect_point_near(patch_point(&separate, t, r), want, 1e-12);
            expect_point_near(patch_point(in_place.get(), t, r), want, 1e-12);
        }
    // A rational patch onto an unrelated domain.
    auto rational = rational_patch();
    Surface moved = kwelem::empty_surface();
    // The two directions change differently: u is stretched from length 1 to 3, while v shrinks
    // from length 2 to 1.
    ASSERT_EQ(N_splrep(rational.get(), 2.0, 5.0, -1.0, 0.0, &moved, stack.get(), stack.get()), 0);
    for (double t : {0.0, 0.6, 1.0})
        for (double r : {0.0, 0.2, 1.0})
            expect_point_near(patch_point(&moved, 2.0 + 3.0 * t, -1.0 + r),
                              patch_point(rational.get(), t, -0.5 + 2.0 * r), 1e-12);
}

TEST(PowerFormSurface, ReexpressionFailures) {
    Stack stack;
    auto patch = polynomial_patch();
    // A copy of the coefficients, to compare with after the refused in-place calls.
    const auto before = patch.rows();
    EXPECT_EQ(N_splrep(patch.get(), 0.5, 0.5, 0.0, 1.0, patch.get(), stack.get(), stack.get()), 1);
    expect_error(14, "B_IREMAT");
    // Here the u interval is valid and the v interval is empty. The u knots must still be
    // unchanged afterwards, so both directions have to be checked before either one is stored.
    EXPECT_EQ(N_splrep(patch.get(), 0.0, 1.0, 3.0, 3.0, patch.get(), stack.get(), stack.get()), 1);
    expect_error(14, "B_IREMAT");
    EXPECT_EQ(patch.get()->net->Pw[2][1].wx, before[2][1].wx);
    EXPECT_EQ(patch.get()->uknt->U[0], -1.0);
    // A degree that is not the coefficient count, or a longer knot vector.
    TestSurface wrong(before, 2, 2, {-1.0, 1.0}, {0.0, 2.0});
    EXPECT_EQ(N_splrep(wrong.get(), 0, 1, 0, 1, wrong.get(), stack.get(), stack.get()), 1);
    expect_error(14, "N_SPLREP");
    TestSurface knots(before, 3, 2, {-1.0, 0.0, 1.0}, {0.0, 2.0});
    EXPECT_EQ(N_splrep(knots.get(), 0, 1, 0, 1, knots.get(), stack.get(), stack.get()), 1);
    expect_error(14, "N_SPLREP");
    // A patch without coefficients is refused by B_IREMAT because of its degree, with code 13
    // rather than the 14 used for an empty interval.
    Surface empty = kwelem::empty_surface();
    Surface out = kwelem::empty_surface();
    EXPECT_EQ(N_splrep(&empty, 0, 1, 0, 1, &out, stack.get(), stack.get()), 1);
    expect_error(13, "B_IREMAT");
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        auto piece = polynomial_patch();
        Surface result = kwelem::empty_surface();
        return N_splrep(piece.get(), 0, 1, 0, 1, &result, s, s) == 1;
    });
    // In place, a failed allocation must leave the old domain: the u knots still start at -1. A
    // new patch per run keeps a successful call from changing the input of another run.
    kwtest::for_each_heap_failure([](AllocationStack *s) {
        auto piece = polynomial_patch();
        const bool failed = N_splrep(piece.get(), 0, 1, 0, 1, piece.get(), s, s) == 1;
        if (failed) {
            EXPECT_EQ(piece.get()->uknt->U[0], -1.0);
        }
        return failed;
    });
}

TEST(PowerFormSurface, PointsOnTheDomainEdgesAreAccepted) {
    auto patch = polynomial_patch();
    Table T(2, 2);
    // The four corners are evaluated, which shows that both ends of each interval belong to the
    // domain.
    for (double u : {-1.0, 1.0})
        for (double v : {0.0, 2.0}) {
            ASSERT_EQ(N_splder(patch.get(), u, v, 0, 1, 1, T.get()), 0);
            expect_point_near(T.get()[0][0], polynomial_partial(patch, 0, 0, u, v), 1e-13);
        }
}

}  // namespace
