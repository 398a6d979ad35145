// Matrix products against a plain triple loop, storage kinds that skip
// known zeros, transposes, vector products, the two-sided product and the
// print.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/internal.h"
#include "numerics/dense_helpers.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

// Each operand exists twice, as a record of some storage kind and as plain rows with explicit
// zeros. The product under test uses the record, the expected result comes from the rows, and
// expect_matches compares the two.
class MatrixProducts : public kwtest::StackTest {
protected:
    // A record of the given kind whose meaningful entries are random and
    // whose entries outside its triangle hold NaN, so that any read of them
    // shows in the result. dense receives the matrix with zeros there.
    RealMatrix make(long n, long m, MatrixStorageKind kind, kwtest::Rows *dense,
                    unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-2.0, 2.0);
        RealMatrix A;
        M_inirma(&A);
        // n and m are highest indices, so a row has m + 1 entries. A failed check does not leave
        // the function, because it returns a value.
        EXPECT_EQ(M_getrma(&A, n, m, kind, m + 1, &stack), 0);
        dense->assign(n + 1, std::vector<double>(m + 1, 0.0));
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j) {
                // The diagonal belongs to both triangles. For a 3 x 3 lower record, (1, 0) and (1,
                // 1) are drawn at random while (1, 2) becomes NaN.
                const bool meaningful = kind == KW_MATRIX_FULL || (kind == KW_MATRIX_LOWER && j <= i) ||
                                        (kind == KW_MATRIX_UPPER && j >= i);
                A.rows[i][j] = meaningful ? u(rng) : std::nan("");
                // Unstored entries stay 0 in dense, which is the value a product must assume for
                // them without reading the record.
                if (meaningful) (*dense)[i][j] = A.rows[i][j];
            }
        return A;
    }
};

using kwtest::Rows;
using kwtest::transpose;

// Compares the entries of R that its kind makes meaningful with expected.
void expect_matches(const RealMatrix &R, const Rows &expected) {
    // A wrong size ends the comparison here, since the loops below would otherwise index past the
    // end of expected.
    ASSERT_EQ(R.n + 1, static_cast<long>(expected.size()));
    ASSERT_EQ(R.m + 1, static_cast<long>(expected[0].size()));
    for (long i = 0; i <= R.n; ++i)
        for (long j = 0; j <= R.m; ++j) {
            // The unstored half of a triangular result holds no defined values, so it is not
            // compared; the tests check the kind itself separately.
            if (R.kind == KW_MATRIX_LOWER && j > i) continue;
            if (R.kind == KW_MATRIX_UPPER && j < i) continue;
            // A NaN fails this check whatever the bound, so an operand entry read from the wrong
            // triangle is reported here.
            EXPECT_NEAR(R.rows[i][j], expected[i][j], 1e-13) << i << "," << j;
        }
}

TEST_F(MatrixProducts, ProductsOfEveryKindPairMatchTheTripleLoop) {
    // Three kinds on each side give nine pairs, so mixed cases such as lower times upper are
    // covered as well as equal ones.
    const MatrixStorageKind kinds[] = {KW_MATRIX_FULL, KW_MATRIX_LOWER, KW_MATRIX_UPPER};
    unsigned seed = 1;
    for (MatrixStorageKind ka : kinds)
        for (MatrixStorageKind kb : kinds) {
            Rows da, db;
            // The seed advances for each operand, so A and B never share their random numbers.
            RealMatrix A = make(4, 4, ka, &da, seed++);
            RealMatrix B = make(4, 4, kb, &db, seed++);
            RealMatrix R;
            // An empty result record leaves it to the product to provide the storage.
            M_inirma(&R);
            ASSERT_EQ(M_rmamul(&A, &B, &R, &stack), 0);
            // Lower times lower stays lower and upper times upper stays upper; a mixed pair can
            // fill the whole matrix.
            const MatrixStorageKind expected_kind = (ka == kb) ? ka : KW_MATRIX_FULL;
            EXPECT_EQ(R.kind, expected_kind) << ka << " " << kb;
            expect_matches(R, kwtest::multiply(da, db));

            RealMatrix T;
            M_inirma(&T);
            ASSERT_EQ(M_rmamtr(&A, &B, &T, &stack), 0);
            expect_matches(T, kwtest::multiply(da, transpose(db)));
            // The second operand enters transposed, so an upper B acts as a lower one. Here it is
            // the unequal pairs that give a triangle, the reverse of the rule for M_rmamul.
            const bool lower = ka == KW_MATRIX_LOWER && kb == KW_MATRIX_UPPER;
            const bool upper = ka == KW_MATRIX_UPPER && kb == KW_MATRIX_LOWER;
            EXPECT_EQ(T.kind, lower ? KW_MATRIX_LOWER : upper ? KW_MATRIX_UPPER : KW_MATRIX_FULL);

            RealMatrix S;
            M_inirma(&S);
            ASSERT_EQ(M_rmamtm(&A, &S, &stack), 0);
            // A triangle times its own transpose is symmetric and generally has entries on both
            // sides of the diagonal, so the result is full for each kind of A.
            EXPECT_EQ(S.kind, KW_MATRIX_FULL);
            expect_matches(S, kwtest::multiply(da, transpose(da)));
        }
}

TEST_F(MatrixProducts, RectangularSizesAndTheSymmetricProduct) {
    Rows da, db;
    RealMatrix A = make(2, 1, KW_MATRIX_FULL, &da, 3);  // 3 x 2
    RealMatrix B = make(2, 2, KW_MATRIX_FULL, &db, 4);  // 3 x 3
    RealMatrix R;
    M_inirma(&R);
    // A has 2 columns and B has 3 rows, so the product does not exist.
    EXPECT_EQ(M_rmamul(&A, &B, &R, &stack), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_RMAMUL");

    Rows dc;
    RealMatrix C = make(1, 3, KW_MATRIX_FULL, &dc, 5);  // 2 x 4
    // R comes from the refused call above and must still be usable. 3 x 2 times 2 x 4 gives 3 x 4,
    // that is, highest indices 2 and 3.
    ASSERT_EQ(M_rmamul(&A, &C, &R, &stack), 0);
    EXPECT_EQ(R.n, 2);
    EXPECT_EQ(R.m, 3);
    EXPECT_EQ(R.bw, 2);  // band width field: the highest row index
    expect_matches(R, kwtest::multiply(da, dc));

    RealMatrix S;
    M_inirma(&S);
    ASSERT_EQ(M_rmamtm(&C, &S, &stack), 0);
    EXPECT_EQ(S.n, 1);
    EXPECT_EQ(S.m, 1);
    // Compared exactly: the two mirrored entries must be the same number, not merely close.
    EXPECT_EQ(S.rows[0][1], S.rows[1][0]);
    expect_matches(S, kwtest::multiply(dc, transpose(dc)));

    RealMatrix T;
    M_inirma(&T);
    // Code 7 was already recorded by the first refusal, so it is cleared before being expected
    // again.
    E_clrerr();
    EXPECT_EQ(M_rmamtr(&A, &C, &T, &stack), 1);  // 2 columns against 4
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_RMAMTR");
}

TEST_F(MatrixProducts, TriangularResultsWriteOnlyTheirTriangle) {
    Rows da, db;
    RealMatrix A = make(3, 3, KW_MATRIX_LOWER, &da, 7);
    RealMatrix B = make(3, 3, KW_MATRIX_LOWER, &db, 8);
    RealMatrix R;
    M_inirma(&R);
    // The result gets its storage in advance, as a full record, so the product has to reuse it and
    // change its kind.
    ASSERT_EQ(M_getrma(&R, 3, 3, KW_MATRIX_FULL, 3, &stack), 0);
    for (long i = 0; i <= 3; ++i)
        for (long j = 0; j <= 3; ++j) R.rows[i][j] = 99.0;
    ASSERT_EQ(M_rmamul(&A, &B, &R, &stack), 0);
    EXPECT_EQ(R.kind, KW_MATRIX_LOWER);
    // The product must leave the positions above the diagonal alone. They keep 99, so after such a
    // product they are leftovers and must not be read as zeros.
    for (long i = 0; i <= 3; ++i)
        for (long j = i + 1; j <= 3; ++j) EXPECT_EQ(R.rows[i][j], 99.0);
    expect_matches(R, kwtest::multiply(da, db));
}

TEST_F(MatrixProducts, BandedOperandsAndSmallResultsAreRefused) {
    Rows da;
    RealMatrix A = make(3, 3, KW_MATRIX_FULL, &da, 9);
    RealMatrix B;
    M_inirma(&B);
    ASSERT_EQ(M_getrma(&B, 3, 3, KW_MATRIX_BANDED, 3, &stack), 0);
    RealMatrix R;
    M_inirma(&R);
    // The product runs while the arguments are evaluated, so NERR already describes it inside the
    // body. Clearing at the end keeps one refusal from vouching for the next, as all three expect
    // code 14.
    auto expect_refused = [](short status, const char *name) {
        EXPECT_EQ(status, 1) << name;
        EXPECT_EQ(NERR.code, 14) << name;
        EXPECT_STREQ(NERR.name, name);
        E_clrerr();
    };
    expect_refused(M_rmamul(&A, &B, &R, &stack), "M_RMAMUL");
    // The banded record is the first operand here and the second in the call before, so both
    // positions are checked.
    expect_refused(M_rmamtr(&B, &A, &R, &stack), "M_RMAMTR");
    expect_refused(M_rmamtm(&B, &R, &stack), "M_RMAMTM");
    EXPECT_EQ(R.rows, nullptr);  // nothing prepared

    RealMatrix small;
    M_inirma(&small);
    // Room for 2 x 2, while the product of A with itself needs 4 x 4.
    ASSERT_EQ(M_getrma(&small, 1, 1, KW_MATRIX_FULL, 2, &stack), 0);
    E_clrerr();
    EXPECT_EQ(M_rmamul(&A, &A, &small, &stack), 1);
    EXPECT_EQ(NERR.code, 9);
    EXPECT_STREQ(NERR.name, "M_RMAMUL");
    // The refused call must not have changed the size of the record it was given.
    EXPECT_EQ(small.n, 1);
}

TEST_F(MatrixProducts, AllocationFailureOfTheResultLeaksNothing) {
    Rows da;
    RealMatrix A = make(2, 2, KW_MATRIX_FULL, &da, 10);
    // The parameter hides the fixture's stack: R draws on the one handed in for this run, while A
    // was built beforehand and is shared by the runs.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        RealMatrix R;
        M_inirma(&R);
        if (M_rmamul(&A, &A, &R, stack)) return true;
        expect_matches(R, kwtest::multiply(da, da));
        return false;
    });
}

// ---- transposes --------------------------------------------------------------------

TEST_F(MatrixProducts, TransposeIntoASeparateRecord) {
    for (MatrixStorageKind kind : {KW_MATRIX_FULL, KW_MATRIX_LOWER, KW_MATRIX_UPPER}) {
        Rows da;
        // The full case is 4 x 5, so swapped sizes would show; triangles are tested square.
        const long m = kind == KW_MATRIX_FULL ? 4 : 3;
        RealMatrix A = make(3, m, kind, &da, 11);
        RealMatrix T;
        M_inirma(&T);
        ASSERT_EQ(M_rmatrp(&A, &T, &stack, &stack), 0);
        EXPECT_EQ(T.n, m);
        EXPECT_EQ(T.m, 3);
        // Mirroring across the diagonal turns a lower triangle into an upper one, while full
        // storage stays full.
        const MatrixStorageKind mirrored =
            kind == KW_MATRIX_LOWER ? KW_MATRIX_UPPER : kind == KW_MATRIX_UPPER ? KW_MATRIX_LOWER : kind;
        EXPECT_EQ(T.kind, mirrored);
        expect_matches(T, transpose(da));
    }

    Rows da;
    RealMatrix A = make(3, 4, KW_MATRIX_FULL, &da, 21);
    RealMatrix small;
    M_inirma(&small);
    // The transpose of the 4 x 5 matrix is 5 x 4, so the width of this record would do but its 4
    // rows do not.
    ASSERT_EQ(M_getrma(&small, 3, 3, KW_MATRIX_FULL, 4, &stack), 0);
    E_clrerr();
    EXPECT_EQ(M_rmatrp(&A, &small, &stack, &stack), 1);  // needs 5 rows
    EXPECT_EQ(NERR.code, 9);
    EXPECT_STREQ(NERR.name, "M_RMATRP");
}

TEST_F(MatrixProducts, TransposeInPlace) {
    // Triangles keep their storage and change kind.
    Rows du;
    RealMatrix U = make(3, 3, KW_MATRIX_UPPER, &du, 12);
    // Remembers the row array, so that the check after the call can tell an in-place change from
    // new storage.
    double **rows = U.rows;
    ASSERT_EQ(M_rmatrp(&U, &U, &stack, &stack), 0);
    EXPECT_EQ(U.rows, rows);
    EXPECT_EQ(U.kind, KW_MATRIX_LOWER);
    expect_matches(U, transpose(du));

    // Full storage gets new rows of the transposed shape.
    Rows df;
    // 2 x 4 becomes 4 x 2: two more rows are needed, so the old row array cannot serve.
    RealMatrix F = make(1, 3, KW_MATRIX_FULL, &df, 13);
    ASSERT_EQ(M_rmatrp(&F, &F, &stack, &stack), 0);
    EXPECT_EQ(F.n, 3);
    EXPECT_EQ(F.m, 1);
    expect_matches(F, transpose(df));

    // An allocation failure leaves A as it was.
    Rows dg;
    RealMatrix G = make(2, 3, KW_MATRIX_FULL, &dg, 14);
    kwtest::for_each_heap_failure([&](AllocationStack *other) {
        // Copying the record copies the row pointer, so H and G share their entries. After a
        // failure H must still have that pointer and the old sizes, and the shared entries must be
        // intact for the next run.
        RealMatrix H = G;
        if (M_rmatrp(&H, &H, &stack, other)) {
            EXPECT_EQ(H.rows, G.rows);
            EXPECT_EQ(H.n, 2);
            EXPECT_EQ(H.m, 3);
            return true;
        }
        expect_matches(H, transpose(dg));
        return false;
    });
}

TEST_F(MatrixProducts, BandedTransposeMovesEntriesAcrossTheDiagonal) {
    const long n = 5, h = 1;
    RealMatrix A;
    M_inirma(&A);
    ASSERT_EQ(M_getrma(&A, n, n, KW_MATRIX_BANDED, 2 * h + 1, &stack), 0);
    Rows d(n + 1, std::vector<double>(n + 1, 0.0));
    for (long i = 0; i <= n; ++i)
        for (long j = std::max(0L, i - h); j <= std::min(n, i + h); ++j) {
            // The value spells out its position: entry (2, 3) is 23. An entry that lands in the
            // wrong place is therefore recognised at once.
            d[i][j] = 10.0 * i + j;
            // Entry (2, 3) is stored at column 1 + 3 - 2 = 2 of row 2. In the transpose it belongs
            // to row 3 at column 1 + 2 - 3 = 0, so the move changes both row and column.
            A.rows[i][h + j - i] = d[i][j];
        }
    const Rows t = transpose(d);
    // Visits just the positions inside the matrix. The two corners of the band record, the first
    // of row 0 and the last of row 5, were never set and are not compared.
    auto check = [&](const RealMatrix &T) {
        EXPECT_EQ(T.kind, KW_MATRIX_BANDED);
        for (long i = 0; i <= n; ++i)
            for (long j = std::max(0L, i - h); j <= std::min(n, i + h); ++j)
                EXPECT_EQ(T.rows[i][h + j - i], t[i][j]) << i << "," << j;
    };
    RealMatrix T;
    M_inirma(&T);
    // The separate transpose comes first because it needs A as it was; the call after it
    // overwrites A.
    ASSERT_EQ(M_rmatrp(&A, &T, &stack, &stack), 0);
    check(T);
    ASSERT_EQ(M_rmatrp(&A, &A, &stack, &stack), 0);
    check(A);
}

// ---- vector products -----------------------------------------------------------------

TEST_F(MatrixProducts, BandedTimesPointsReadsOnlyTheBand) {
    const long n = 4;
    RealMatrix A;
    M_inirma(&A);
    ASSERT_EQ(M_getrma(&A, n, n, KW_MATRIX_BANDED, 3, &stack), 0);
    Rows d(n + 1, std::vector<double>(n + 1, 0.0));
    for (long i = 0; i <= n; ++i)
        for (long k = 0; k < 3; ++k) {
            // The stored column k stands for matrix column i - 1 + k, so the first entry of row 0
            // and the last of row 4 fall outside and hold NaN.
            const long j = i - 1 + k;
            // One statement fills both the band record and the plain rows, so they cannot drift
            // apart.
            A.rows[i][k] = (j < 0 || j > n) ? std::nan("") : (d[i][j] = 1.0 + i - 0.5 * j);
        }
    std::vector<Point> in(n + 1);
    for (long j = 0; j <= n; ++j) in[j] = Point{1.0 * j, 2.0 - j, 0.5 * j * j};
    std::vector<Point> out(n + 1);
    ASSERT_EQ(M_rmapoi(&A, in.data(), out.data()), 0);
    for (long i = 0; i <= n; ++i) {
        double x = 0, y = 0, z = 0;
        // The reference sums over all columns, zeros included. The entries and coordinates are
        // small multiples of 0.5, so the sums are exact and their order makes no difference.
        for (long j = 0; j <= n; ++j) x += d[i][j] * in[j].x, y += d[i][j] * in[j].y, z += d[i][j] * in[j].z;
        EXPECT_DOUBLE_EQ(out[i].x, x);
        EXPECT_DOUBLE_EQ(out[i].y, y);
        EXPECT_DOUBLE_EQ(out[i].z, z);
    }
}

TEST_F(MatrixProducts, ControlPointProductsCarryTheMarkers) {
    Rows d;
    RealMatrix A = make(2, 3, KW_MATRIX_FULL, &d, 15);
    std::vector<ControlPoint> in(4), out(3);
    // Both markers are set in each input, so the product must pass them on. Summing them like
    // coordinates would not in general give the marker.
    for (long j = 0; j <= 3; ++j) in[j] = ControlPoint{1.0 + j, -1.0 * j, KW_ABSENT_Z, KW_ABSENT_W};
    ASSERT_EQ(M_rmacpt(&A, in.data(), out.data()), 0);
    for (long i = 0; i <= 2; ++i) {
        double x = 0;
        for (long j = 0; j <= 3; ++j) x += d[i][j] * in[j].wx;
        EXPECT_NEAR(out[i].wx, x, 1e-14);
        EXPECT_EQ(out[i].wz, KW_ABSENT_Z);
        EXPECT_EQ(out[i].w, KW_ABSENT_W);
    }
    // Now z and weight are present, with weights from 0.5 to 3.5, and out is reused, so the
    // markers left there must be replaced by sums.
    for (long j = 0; j <= 3; ++j) in[j] = ControlPoint{1.0, 2.0, 3.0, 0.5 + j};
    ASSERT_EQ(M_rmacpt(&A, in.data(), out.data()), 0);
    for (long i = 0; i <= 2; ++i) {
        double w = 0;
        for (long j = 0; j <= 3; ++j) w += d[i][j] * in[j].w;
        EXPECT_NEAR(out[i].w, w, 1e-14);
    }

    // Lower-left storage reads only columns 0..i.
    Rows dl;
    RealMatrix L = make(2, 2, KW_MATRIX_LOWER, &dl, 16);
    // The points are the three unit vectors, so row i of the result is row i of L: x takes column
    // 0, y column 1, z column 2. The NaNs above the diagonal would show as wrong coordinates.
    std::vector<Point> pin = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, pout(3);
    ASSERT_EQ(M_rmapoi(&L, pin.data(), pout.data()), 0);
    for (long i = 0; i <= 2; ++i) {
        EXPECT_EQ(pout[i].x, dl[i][0]);
        EXPECT_EQ(pout[i].y, dl[i][1]);
        EXPECT_EQ(pout[i].z, dl[i][2]);
    }
}

TEST_F(MatrixProducts, TwoSidedProductOfAGrid) {
    Rows da, db;
    RealMatrix A = make(2, 2, KW_MATRIX_LOWER, &da, 17);
    RealMatrix B = make(3, 3, KW_MATRIX_UPPER, &db, 18);
    ControlPoint grid[3][4], result[3][4];
    // The grids are passed as arrays of row pointers, so these point into the plain arrays above.
    ControlPoint *P[3], *Q[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = grid[i];
        Q[i] = result[i];
        for (int j = 0; j < 4; ++j) grid[i][j] = ControlPoint{1.0 * i + j, 1.0 * i * j, -1.0 * j, 1.0 + i};
    }
    // A acts on the 3 rows of the grid and B on its 4 columns. The operands are lower and upper,
    // so reading either unstored half would bring in NaN.
    ASSERT_EQ(M_rmcprm(&A, P, &B, Q), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            double e[4] = {0, 0, 0, 0};
            for (int l = 0; l < 3; ++l)
                for (int c = 0; c < 4; ++c) {
                    // The column index of B runs with the grid, so the product is A times P times
                    // the transpose of B. Using db[c][j] would test another product.
                    const double f = da[i][l] * db[j][c];
                    e[0] += f * grid[l][c].wx;
                    e[1] += f * grid[l][c].wy;
                    e[2] += f * grid[l][c].wz;
                    e[3] += f * grid[l][c].w;
                }
            EXPECT_NEAR(result[i][j].wx, e[0], 1e-12);
            EXPECT_NEAR(result[i][j].wy, e[1], 1e-12);
            EXPECT_NEAR(result[i][j].wz, e[2], 1e-12);
            EXPECT_NEAR(result[i][j].w, e[3], 1e-12);
        }

    Rows dr;
    // A 3 x 4 first matrix fits the grid on neither side, so the refusal is for its size.
    RealMatrix R = make(2, 3, KW_MATRIX_FULL, &dr, 19);
    E_clrerr();
    EXPECT_EQ(M_rmcprm(&R, P, &B, Q), 1);
    EXPECT_EQ(NERR.code, 7);
    EXPECT_STREQ(NERR.name, "M_RMCPRM");
    RealMatrix D;
    M_inirma(&D);
    ASSERT_EQ(M_getrma(&D, 3, 3, KW_MATRIX_BANDED, 3, &stack), 0);
    E_clrerr();
    // A is valid again here, so the banded second operand alone causes code 14.
    EXPECT_EQ(M_rmcprm(&A, P, &D, Q), 1);
    EXPECT_EQ(NERR.code, 14);
}

// ---- printing ------------------------------------------------------------------------------

TEST_F(MatrixProducts, PrintShowsTheStoredPositions) {
    RealMatrix A;
    M_inirma(&A);
    ASSERT_EQ(M_getrma(&A, 2, 2, KW_MATRIX_BANDED, 3, &stack), 0);
    double v = 0.5;
    for (long i = 0; i <= 2; ++i)
        for (long k = 0; k < 3; ++k) A.rows[i][k] = (v += 1.0);
    testing::internal::CaptureStdout();
    M_prtrma(&A);
    // The first line gives the highest indices, not the counts, so a 3 x 3 matrix prints as 2 2.
    // The kind is padded to ten characters and each number is followed by a space.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "2 2\nbanded    \n3\n"
              "1.500000 2.500000 3.500000 \n"
              "4.500000 5.500000 6.500000 \n"
              "7.500000 8.500000 9.500000 \n");

    Rows d;
    RealMatrix L = make(1, 1, KW_MATRIX_LOWER, &d, 20);
    // Replaces the random values with fixed ones. Position (0, 1) still holds NaN and must not
    // appear, so row 0 prints a single number.
    L.rows[0][0] = 1, L.rows[1][0] = 2, L.rows[1][1] = -3;
    L.bw = 5000000000L;  // a band width beyond 32 bits prints whole
    testing::internal::CaptureStdout();
    M_prtrma(&L);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1 1\nlowerleft \n5000000000\n1.000000 \n2.000000 -3.000000 \n");

    // 9 is none of the storage kinds. The print then gives the sizes and the band width and leaves
    // out the kind and the entries, as it cannot know which positions are stored.
    L.kind = 9;
    testing::internal::CaptureStdout();
    M_prtrma(&L);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 1\n5000000000\n");
}

}  // namespace
