// The floating-point overflow guard in a form the compiler can inline into
// the library's inner loops. These helpers give exactly the answers of the
// exported M_chkfop and read the same switch (M_NoErrChk).
#ifndef KNOTWORK_CORE_OVERFLOW_GUARD_H
#define KNOTWORK_CORE_OVERFLOW_GUARD_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace knotwork::detail {

// The guard switch: while above 0 every operation is reported safe. Set
// only by M_NoErrChk; 0 at load.
extern long VELQCHKBYPASS;

inline bool guard_off() { return VELQCHKBYPASS > 0; }

// The biased binary exponent field of x: 1..2046 for normal numbers, 0 for
// zero and subnormal numbers, 2047 for infinities and NaN.
inline int biased_exponent(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff);
}

inline bool is_normal_exponent(int e) { return e != 0 && e != 0x7ff; }

// Largest spread of binary exponents for which the logarithm tests below
// cannot fire. For normal x = f 2^(e-1023) with f in [1, 2),
// ln|x| = (e - 1023) ln 2 + ln f with 0 <= ln f < ln 2. Hence
//   ln|a| - ln|b| lies in ((ea - eb - 1) ln 2, (ea - eb + 1) ln 2) and
//   ln|a| + ln|b| lies in [(ea + eb - 2046) ln 2, (ea + eb - 2044) ln 2).
// With the spread at most 1000 both stay inside (-694, 696), while the
// tests need a value beyond ln DBL_MIN = -708.39 or ln DBL_MAX = 709.78; the
// rounding of three logarithms and one addition (below 1e-12) cannot bridge
// a gap of 12, so the logarithms need not be taken at all.
constexpr int kSafeExponentSpread = 1000;

// The logarithm tests, as the guard defines them (a and b nonzero).
inline bool product_log_unsafe(double a, double b) {
    const double L = std::log(std::fabs(a)) + std::log(std::fabs(b));
    return L >= std::log(DBL_MAX) || L <= std::log(DBL_MIN);
}

inline bool quotient_log_unsafe(double a, double b) {
    const double la = std::log(std::fabs(a));
    const double lb = std::log(std::fabs(b));
    return la >= lb + std::log(DBL_MAX) || la <= lb + std::log(DBL_MIN);
}

// a * b overflows or falls below the normal range (guard switch not read).
inline bool product_out_of_range(double a, double b) {
    if (a == 0.0 || b == 0.0) return false;
    const int ea = biased_exponent(a);
    const int eb = biased_exponent(b);
    if (is_normal_exponent(ea) && is_normal_exponent(eb)) {
        const int k = ea + eb - 2046;
        if (k >= -kSafeExponentSpread && k <= kSafeExponentSpread) return false;
    }
    return product_log_unsafe(a, b);
}

// b is zero, or a / b overflows or falls below the normal range (guard
// switch not read).
inline bool quotient_out_of_range(double a, double b) {
    if (b == 0.0) return true;
    if (a == 0.0) return false;
    const int ea = biased_exponent(a);
    const int eb = biased_exponent(b);
    if (is_normal_exponent(ea) && is_normal_exponent(eb)) {
        const int k = ea - eb;
        if (k >= -kSafeExponentSpread && k <= kSafeExponentSpread) return false;
    }
    return quotient_log_unsafe(a, b);
}

// Sign as the guard counts it: zero (and NaN) count as negative.
inline int guard_sign(double x) { return x > 0.0 ? 1 : -1; }

inline bool sum_out_of_range(double a, double b) {
    if (guard_sign(a) != guard_sign(b)) return false;
    return std::fabs(b) >= DBL_MAX - std::fabs(a);
}

inline bool difference_out_of_range(double a, double b) {
    if (guard_sign(a) * guard_sign(b) > 0) return false;
    return -std::fabs(b) <= std::fabs(a) - DBL_MAX;
}

// True when the division a / b must not be carried out: b is zero or the
// quotient leaves the normal range. False while the guard is off. Same
// answer as M_chkfop(a, b, 4).
inline bool division_unsafe(double a, double b) {
    return !guard_off() && quotient_out_of_range(a, b);
}

// True when a * b would overflow or fall below the normal range; false
// while the guard is off. Same answer as M_chkfop(a, b, 3).
inline bool multiplication_unsafe(double a, double b) {
    return !guard_off() && product_out_of_range(a, b);
}

// The whole guard: 1 when the operation (1 +, 2 -, 3 *, 4 /) is unsafe or
// the code is unknown, 0 when safe or while the guard is off.
inline long check_operation(double a, double b, short operation) {
    if (guard_off()) return 0;
    switch (operation) {
        case 1: return sum_out_of_range(a, b) ? 1 : 0;
        case 2: return difference_out_of_range(a, b) ? 1 : 0;
        case 3: return product_out_of_range(a, b) ? 1 : 0;
        case 4: return quotient_out_of_range(a, b) ? 1 : 0;
        default: return 1;
    }
}

}  // namespace knotwork::detail

#endif
