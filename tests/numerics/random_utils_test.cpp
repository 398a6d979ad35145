// The random generator from its load state, extremes of arrays and swaps.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>

#include "core/internal.h"

namespace {

// The generator's recurrence, written out independently: state * 1103515245
// + 12345 modulo 2^64, the value (state >> 16) modulo 2^31 - 1.
struct ReferenceGenerator {
    std::uint64_t state;
    long next() {
        state = state * 1103515245ULL + 12345ULL;
        return static_cast<long>((state >> 16) % 2147483647ULL);
    }
};

// The only test of this program that draws: the state is shared and never
// reseeded, so the values from load are seen in a process of its own.
TEST(RandomGenerator, SequenceFromLoadAndCoinFlips) {
    const long first[] = {117868, 712643302, 33131021, 545472745, 1205632164};
    for (long expected : first) EXPECT_EQ(M_inrand(), expected);

    // Later draws follow the same recurrence; the coin flip is 2 for an odd
    // draw and 1 for an even one.
    ReferenceGenerator ref{7};
    for (int k = 0; k < 5; ++k) ref.next();
    int flips[3] = {0, 0, 0};
    for (int k = 0; k < 2000; ++k) {
        if (k % 2 == 0) {
            const long v = M_inrand();
            ASSERT_EQ(v, ref.next());
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 2147483646);
        } else {
            const long f = M_fliflo();
            ASSERT_EQ(f, ref.next() % 2 == 1 ? 2 : 1);
            ++flips[f];
        }
    }
    EXPECT_GT(flips[1], 400);
    EXPECT_GT(flips[2], 400);
}

TEST(ArrayExtremes, SelectorPicksLargestSmallestOrFirst) {
    double r[] = {3.0, -1.0, 7.0};
    EXPECT_EQ(M_r1mima(r, 2, 2), 7.0);
    EXPECT_EQ(M_r1mima(r, 2, 1), -1.0);
    EXPECT_EQ(M_r1mima(r, 2, 0), 3.0);
    EXPECT_EQ(M_r1mima(r, 2, 5), 3.0);

    long i[] = {4, 9, -2, 9, 0};
    EXPECT_EQ(M_i1mima(i, 4, 2), 9);
    EXPECT_EQ(M_i1mima(i, 4, 1), -2);
    for (short s : {0, 1, 2}) EXPECT_EQ(M_i1mima(i, 0, s), 4);  // n = 0: entry 0

    long irows[3][4] = {{5, 6, 7, 8}, {1, 20, 3, 4}, {9, -3, 11, 2}};
    long *ia[] = {irows[0], irows[1], irows[2]};
    EXPECT_EQ(M_i2mima(ia, 2, 3, 2), 20);
    EXPECT_EQ(M_i2mima(ia, 2, 3, 1), -3);
    EXPECT_EQ(M_i2mima(ia, 2, 3, 3), 5);
    EXPECT_EQ(M_i2mima(ia, 1, 1, 1), 1);  // only [0..1][0..1] is read

    double rrows[2][2] = {{0.5, -DBL_MAX}, {DBL_MAX, 0.0}};
    double *ra[] = {rrows[0], rrows[1]};
    EXPECT_EQ(M_r2mima(ra, 1, 1, 2), DBL_MAX);
    EXPECT_EQ(M_r2mima(ra, 1, 1, 1), -DBL_MAX);
    EXPECT_EQ(M_r2mima(ra, 1, 1, 0), 0.5);
}

TEST(Swaps, ExchangeEveryComponentMarkersIncluded) {
    long a = 1, b = -2;
    M_inswap(&a, &b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1);

    double x = 0.25, y = -8.0;
    M_reswap(&x, &y);
    EXPECT_EQ(x, -8.0);
    EXPECT_EQ(y, 0.25);

    Point P{1, 2, KW_ABSENT_Z}, Q{4, 5, 6};
    M_poswap(&P, &Q);
    EXPECT_EQ(P.z, 6.0);
    EXPECT_EQ(Q.z, KW_ABSENT_Z);
    EXPECT_EQ(Q.x, 1.0);

    ControlPoint C{1, 2, KW_ABSENT_Z, KW_ABSENT_W}, D{3, 4, 5, 0.5};
    M_cpswap(&C, &D);
    EXPECT_EQ(C.wz, 5.0);
    EXPECT_EQ(C.w, 0.5);
    EXPECT_EQ(D.wz, KW_ABSENT_Z);
    EXPECT_EQ(D.w, KW_ABSENT_W);
    EXPECT_EQ(D.wy, 2.0);
}

}  // namespace
