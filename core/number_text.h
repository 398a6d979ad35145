// Numbers as text in the C locale's form, whatever locale the host has set:
// the one formatter and the one parser behind every file, listing and
// printout of the library. They never consult or change the locale
// (std::to_chars / std::from_chars), so a host that calls setlocale gets
// the same bytes and reads the same values as one that does not.
#ifndef KNOTWORK_CORE_NUMBER_TEXT_H
#define KNOTWORK_CORE_NUMBER_TEXT_H

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

namespace knotwork::detail {

// Room for the shortest form of any double and its terminator
// ("-2.2250738585072014e-308" takes 24 characters).
constexpr int kShortestReal = 32;

// The shortest text that reads back as exactly `v` ("1.5", "1e-13",
// "-0", "inf", "nan"): fixed or exponent notation, whichever is shorter.
// Returns its length; the text is terminated.
inline int shortest_real(double v, char (&out)[kShortestReal]) {
    const std::to_chars_result r = std::to_chars(out, out + kShortestReal - 1, v);
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - out);
}

// Room for printf's "%.*f" of any double with up to 40 decimals, padded
// to a width of up to 40 (DBL_MAX has 309 integer digits).
constexpr int kFixedReal = 400;

// printf's "%<width>.<decimals>f" in the C locale: right-aligned in at
// least `width` columns. `width` and `decimals` at most 40. Returns the
// length; the text is terminated.
inline int fixed_real(double v, int width, int decimals, char (&out)[kFixedReal]) {
    char digits[kFixedReal];
    const std::to_chars_result r =
        std::to_chars(digits, digits + kFixedReal - 1, v, std::chars_format::fixed, decimals);
    // A value the buffer cannot hold writes nothing; width and length are
    // kept inside the buffer so the copy below is bounded on every path.
    int length = r.ec == std::errc() ? static_cast<int>(r.ptr - digits) : 0;
    if (length < 0 || length > kFixedReal - 1) length = 0;
    int pad = width > length ? width - length : 0;
    if (pad > kFixedReal - 1 - length) pad = kFixedReal - 1 - length;
    std::memset(out, ' ', static_cast<size_t>(pad));
    std::memcpy(out + pad, digits, static_cast<size_t>(length));
    out[pad + length] = '\0';
    return pad + length;
}

namespace number_text_detail {

// True when the decimal number in [first, last) (digits, an optional
// point, an optional exponent) lies below 1 in magnitude, so that a value
// out of range underflowed rather than overflowed.
inline bool below_one(const char *first, const char *last) {
    long position = 0;  // decimal exponent of the leading nonzero digit
    bool seen = false, point = false;
    long integer_digits = 0, leading_zeros = 0;
    const char *p = first;
    for (; p < last && ((*p >= '0' && *p <= '9') || *p == '.'); ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (!seen && *p == '0') {
            if (point) ++leading_zeros;
            continue;
        }
        if (!seen) seen = true;
        if (!point) ++integer_digits;
    }
    if (!seen) return true;
    position = integer_digits > 0 ? integer_digits - 1 : -(leading_zeros + 1);
    long exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) ++p;
        const std::from_chars_result r = std::from_chars(p, last, exponent);
        if (r.ec == std::errc::result_out_of_range) exponent = LONG_MAX / 2;
        if (negative) exponent = -exponent;
    }
    if (exponent < LONG_MIN / 4) return true;
    if (exponent > LONG_MAX / 4) return false;
    return position + exponent < 0;
}

}  // namespace number_text_detail

// Reads the whole of [first, last) as a double: decimal or exponent form,
// an optional sign (also '+'), inf, infinity and nan in any case, and
// hexadecimal form after "0x". False for any other text and for a value
// that overflows; one that underflows reads as zero of its sign, as the C
// library's conversion gives it.
inline bool parse_real(const char *first, const char *last, double *value) {
    if (first == last) return false;
    const bool negative = *first == '-';
    const char *body = first;
    if (*body == '+' || *body == '-') ++body;
    if (body == last || *body == '+' || *body == '-') return false;
    std::chars_format format = std::chars_format::general;
    const char *digits = body;
    if (last - body > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        format = std::chars_format::hex;
        digits = body + 2;
        if (*digits == '+' || *digits == '-') return false;
    }
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(digits, last, v, format);
    if (r.ptr != last) return false;
    if (r.ec == std::errc::result_out_of_range) {
        if (format == std::chars_format::hex || !number_text_detail::below_one(digits, last))
            return false;
        v = 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    *value = negative ? -v : v;
    return true;
}

// Reads the whole of [first, last) as a decimal long with an optional
// sign; false for other text and for a value outside a long.
inline bool parse_integer(const char *first, const char *last, long *value) {
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-') return false;
    }
    long v = 0;
    const std::from_chars_result r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || first == last) return false;
    *value = v;
    return true;
}

}  // namespace knotwork::detail

#endif
