// The floating-point overflow guard: each operation at its overflow,
// underflow and zero-divisor boundaries, the switch, and the inline forms
// the library's inner loops use.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

// Every test leaves the guard switched on, even when an expectation fails.
class OverflowGuard : public ::testing::Test {
protected:
    // Switching on here as well means a test doesn't depend on the state left behind by code
    // outside this fixture.
    void SetUp() override { M_NoErrChk(0); }
    void TearDown() override { M_NoErrChk(0); }
};

// One row of the table. Operation codes are 1 for a + b, 2 for a - b, 3 for a * b and 4 for a / b;
// the expected answer is 1 for unsafe and 0 for in range. The last field is only printed when a
// check fails.
struct GuardCase {
    double a;
    double b;
    short operation;
    long expected;
    const char *why;
};

// Both limits are inclusive, so a result equal to DBL_MAX or DBL_MIN is already unsafe. A code
// outside 1 to 4 is unsafe whatever its operands.
const GuardCase kCases[] = {
    // division: the divisor is b
    {1.0, 0.0, 4, 1, "division by zero"},
    {0.0, 0.0, 4, 1, "zero divisor is tested before the zero dividend"},
    {-3.0, -0.0, 4, 1, "negative zero divisor"},
    {0.0, 5.0, 4, 0, "zero dividend"},
    {6.0, 3.0, 4, 0, "ordinary quotient"},
    {1e300, 1e-10, 4, 1, "quotient 1e310 beyond DBL_MAX"},
    {-1e300, 1e-10, 4, 1, "negative quotient beyond -DBL_MAX"},
    {1e-300, 1e10, 4, 1, "quotient 1e-310 below DBL_MIN"},
    {1e-300, -1e10, 4, 1, "negative quotient below the normal range"},
    {1e300, 1e-7, 4, 0, "quotient 1e307 in range"},
    {1e-300, 1e7, 4, 0, "quotient 1e-307 in range"},
    {DBL_MAX, 1.0, 4, 1, "quotient equal to DBL_MAX counts as overflow"},
    {DBL_MAX, 2.0, 4, 0, "half of DBL_MAX"},
    {DBL_MIN, 1.0, 4, 1, "quotient equal to DBL_MIN counts as underflow"},
    {DBL_MIN, 0.5, 4, 0, "twice DBL_MIN"},
    {DBL_MIN, DBL_MIN, 4, 0, "tiny over tiny is 1"},
    {DBL_MAX, DBL_MAX, 4, 0, "huge over huge is 1"},
    {DBL_MAX, DBL_MIN, 4, 1, "huge over tiny"},
    {DBL_MIN, DBL_MAX, 4, 1, "tiny over huge"},
    {4.9e-324, 1.0, 4, 1, "subnormal dividend"},
    {1.0, 4.9e-324, 4, 1, "subnormal divisor"},
    {std::numeric_limits<double>::infinity(), 1.0, 4, 1, "infinite dividend"},
    // multiplication
    {1e200, 1e200, 3, 1, "product 1e400 overflows"},
    {-1e200, 1e200, 3, 1, "negative product overflows"},
    {1e-200, 1e-200, 3, 1, "product 1e-400 underflows"},
    {0.0, 1e308, 3, 0, "zero factor"},
    {1e308, 0.0, 3, 0, "zero factor second"},
    {1e154, 1e154, 3, 0, "product 1e308 in range"},
    {1e155, 1e154, 3, 1, "product 1e309 overflows"},
    {1e-154, 1e-154, 3, 1, "product 1e-308 below DBL_MIN"},
    {1e-153, -1e-154, 3, 0, "product -1e-307 in range"},
    {DBL_MAX, 1.0, 3, 1, "product equal to DBL_MAX"},
    {DBL_MAX, 0.5, 3, 0, "half of DBL_MAX"},
    {DBL_MIN, 1.0, 3, 1, "product equal to DBL_MIN"},
    {DBL_MIN, 2.0, 3, 0, "twice DBL_MIN"},
    {3.0, -7.0, 3, 0, "ordinary product"},
    // addition: opposite signs never overflow; zero counts as negative
    {1e308, 1e308, 1, 1, "sum 2e308 overflows"},
    {-1e308, -1e308, 1, 1, "sum -2e308 overflows"},
    {1e308, -1e308, 1, 0, "opposite signs"},
    {DBL_MAX / 2, DBL_MAX / 2, 1, 1, "sum reaching DBL_MAX exactly"},
    {0.75 * DBL_MAX, 0.2 * DBL_MAX, 1, 0, "sum 0.95 DBL_MAX"},
    {0.0, DBL_MAX, 1, 0, "zero has the sign of a negative number"},
    {0.0, -DBL_MAX, 1, 1, "zero and -DBL_MAX count as equal signs"},
    {1.5, 2.5, 1, 0, "ordinary sum"},
    // subtraction: equal signs never overflow
    {1e308, -1e308, 2, 1, "difference 2e308 overflows"},
    {-1e308, 1e308, 2, 1, "difference -2e308 overflows"},
    {1e308, 1e308, 2, 0, "equal signs"},
    {-1e308, -1e308, 2, 0, "equal negative signs"},
    {DBL_MAX / 2, -DBL_MAX / 2, 2, 1, "difference reaching DBL_MAX exactly"},
    {0.75 * DBL_MAX, -0.2 * DBL_MAX, 2, 0, "difference 0.95 DBL_MAX"},
    {0.0, DBL_MAX, 2, 1, "zero minus DBL_MAX reaches the limit"},
    {-DBL_MAX, 0.0, 2, 0, "two negative signs"},
    {5.0, -2.0, 2, 0, "ordinary difference"},
    // unknown operation codes
    {1.0, 1.0, 7, 1, "code 7"},
    {1.0, 1.0, 0, 1, "code 0"},
    {1.0, 1.0, -1, 1, "code -1"},
    {1.0, 1.0, 5, 1, "code 5"},
};

// The exported routine and the inline form are held to the same table, so a change to one alone
// shows up here. EXPECT doesn't stop the loop, so one run reports each failing row.
TEST_F(OverflowGuard, AnswersEachOperationAtItsBoundaries) {
    for (const GuardCase &c : kCases) {
        EXPECT_EQ(M_chkfop(c.a, c.b, c.operation), c.expected)
            << c.why << ": M_chkfop(" << c.a << ", " << c.b << ", " << c.operation << ")";
        EXPECT_EQ(knotwork::detail::check_operation(c.a, c.b, c.operation), c.expected)
            << c.why << " (inline form)";
    }
}

// The table is replayed with an expected answer of 0 throughout, including the zero divisors and
// the unknown codes.
TEST_F(OverflowGuard, SwitchedOffReportsEverythingSafeAndSwitchesBackOn) {
    M_NoErrChk(1);
    for (const GuardCase &c : kCases) {
        EXPECT_EQ(M_chkfop(c.a, c.b, c.operation), 0) << c.why << " with the guard off";
        EXPECT_EQ(knotwork::detail::check_operation(c.a, c.b, c.operation), 0) << c.why;
    }
    // The helpers that return bool must obey the same switch as the routines that take an
    // operation code.
    EXPECT_FALSE(knotwork::detail::division_unsafe(1.0, 0.0));
    EXPECT_FALSE(knotwork::detail::multiplication_unsafe(1e200, 1e200));

    // Any value above 0 switches it off; 0 or less switches it on again.
    M_NoErrChk(0);
    EXPECT_EQ(M_chkfop(1.0, 0.0, 4), 1);
    EXPECT_TRUE(knotwork::detail::division_unsafe(1.0, 0.0));
    M_NoErrChk(42);
    EXPECT_EQ(M_chkfop(1.0, 0.0, 4), 0);
    M_NoErrChk(-5);
    EXPECT_EQ(M_chkfop(1.0, 0.0, 4), 1);
    // An unknown code is unsafe again too, so switching on restores the whole rule and not just
    // the range tests.
    EXPECT_EQ(M_chkfop(1.0, 1.0, 7), 1);
}

TEST_F(OverflowGuard, RecordsNoError) {
    // A recognisable error is planted first, so the test would notice the guard overwriting it as
    // well as clearing it.
    E_seterr(11, "SOMEONE");
    EXPECT_EQ(M_chkfop(1.0, 0.0, 4), 1);
    EXPECT_EQ(M_chkfop(1.0, 1.0, 9), 1);
    EXPECT_EQ(NERR.code, 11);
    EXPECT_STREQ(NERR.name, "SOMEONE");
    // TearDown resets only the switch, so the planted error has to be cleared here.
    E_clrerr();
}

// The guard's rule with the logarithms always taken, written out from its
// definition: the shortcuts of the inline form must give the same answer on
// every pair, in particular near the boundaries and for subnormals,
// infinities and NaN.
long reference_guard(double a, double b, short operation) {
    // The natural logarithms are about 709.78 and -708.40, so the two limits are not mirror
    // images.
    const double lmax = std::log(DBL_MAX);
    const double lmin = std::log(DBL_MIN);
    // Zero and NaN fail the comparison and get the negative sign, which is why 0 + DBL_MAX has
    // opposite signs but 0 - DBL_MAX goes on to the range test.
    const double sa = a > 0 ? 1.0 : -1.0;
    const double sb = b > 0 ? 1.0 : -1.0;
    switch (operation) {
        case 1:
            if (sa != sb) return 0;
            // The test is rearranged so that the sum itself is never formed. For 1e308 + 1e308 it
            // compares 1e308 with about 0.8e308 and answers 1.
            return std::fabs(b) >= DBL_MAX - std::fabs(a) ? 1 : 0;
        case 2:
            if (sa * sb > 0) return 0;
            return -std::fabs(b) <= std::fabs(a) - DBL_MAX ? 1 : 0;
        case 3: {
            // Zero has to leave early, because its logarithm is minus infinity and would read as
            // underflow.
            if (a == 0 || b == 0) return 0;
            const double L = std::log(std::fabs(a)) + std::log(std::fabs(b));
            // For 1e155 * 1e154 the logarithms add up to about 711.5, above 709.78, so the answer
            // is 1; 1e154 * 1e154 gives about 709.2 and passes. A NaN makes both comparisons false
            // and yields 0.
            return (L >= lmax || L <= lmin) ? 1 : 0;
        }
        case 4: {
            // The divisor comes first, so 0 / 0 answers 1.
            if (b == 0) return 1;
            if (a == 0) return 0;
            const double la = std::log(std::fabs(a));
            const double lb = std::log(std::fabs(b));
            // For 1e300 / 1e-10, la is about 690.8 and lb + lmax about 686.8, so the quotient
            // overflows.
            return (la >= lb + lmax || la <= lb + lmin) ? 1 : 0;
        }
        default:
            return 1;
    }
}

TEST_F(OverflowGuard, ShortcutsAgreeWithTheLogarithmRuleEverywhere) {
    // Magnitudes spread over the whole double range, densely around the
    // exponents where the shortcuts hand over to the logarithms (spreads
    // near 1000) and where the tests fire (near the ends of the range).
    double values[400];
    int count = 0;
    // These are the two ends of each power-of-two interval: the power itself and the last double
    // before the next one. With exponent 1023 the second is DBL_MAX.
    const double mantissas[] = {1.0, 1.9999999999999998};
    for (int e = -1074; e <= 1023; ++e) {
        // The bands near 510 in magnitude matter for pairs: 2^512 * 2^512 is 2^1024, just past the
        // range.
        const bool dense = e <= -1015 || e >= 1010 || (e >= -515 && e <= -505) ||
                           (e >= 505 && e <= 515) || (e >= -3 && e <= 3);
        if (!dense && e % 61 != 0) continue;
        for (double f : mantissas) {
            const double x = std::ldexp(f, e);
            // Stopping at 390 leaves room in the array for the six special values appended below.
            // The present bands produce 270 values, so the cap isn't reached; check it when
            // widening them.
            if (count < 390 && std::isfinite(x) && x != 0.0) values[count++] = x;
        }
    }
    values[count++] = 0.0;
    values[count++] = DBL_MAX;
    values[count++] = DBL_MIN;
    values[count++] = std::numeric_limits<double>::infinity();
    values[count++] = std::numeric_limits<double>::quiet_NaN();
    // This is the largest subnormal, one step below the underflow limit.
    values[count++] = std::nextafter(DBL_MIN, 0.0);
    ASSERT_LE(count, 400);

    long mismatches = 0;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // Bit 0 negates a and bit 1 negates b, which also brings in negative zero.
            for (int signs = 0; signs < 4; ++signs) {
                const double a = (signs & 1) ? -values[i] : values[i];
                const double b = (signs & 2) ? -values[j] : values[j];
                for (short op = 1; op <= 4; ++op) {
                    const long want = reference_guard(a, b, op);
                    if (M_chkfop(a, b, op) != want ||
                        knotwork::detail::check_operation(a, b, op) != want) {
                        // Only the first nine mismatches are printed, since the grid makes over a
                        // million comparisons; the rest are still counted for the final check.
                        if (++mismatches < 10) {
                            ADD_FAILURE() << "a=" << a << " b=" << b << " op=" << op
                                          << " expected " << want;
                        }
                    }
                }
                if (knotwork::detail::division_unsafe(a, b) != (reference_guard(a, b, 4) == 1) ||
                    knotwork::detail::multiplication_unsafe(a, b) !=
                        (reference_guard(a, b, 3) == 1)) {
                    if (++mismatches < 10) ADD_FAILURE() << "inline helper a=" << a << " b=" << b;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
