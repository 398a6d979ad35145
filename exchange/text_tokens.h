// Reading the numbers of a text layout one white-space separated token at a
// time. A token is read into a bounded buffer and converted whole: a token
// longer than the buffer, one that does not convert completely (numbers run
// together, text in place of a number) or a value outside its type's range
// is refused, as is the end of the stream.
#ifndef KNOTWORK_EXCHANGE_TEXT_TOKENS_H
#define KNOTWORK_EXCHANGE_TEXT_TOKENS_H

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace knotwork::detail {

// The longest token read whole: room for any double written with
// "%18.16f" (DBL_MAX takes 326 characters).
constexpr int kMaxToken = 400;

class TokenReader {
public:
    explicit TokenReader(std::FILE *in) : in_(in) {}

    bool read(long *value) {
        if (!token()) return false;
        errno = 0;
        char *end = nullptr;
        const long v = std::strtol(buffer_, &end, 10);
        if (end == buffer_ || *end != '\0' || errno == ERANGE) return false;
        *value = v;
        return true;
    }

    bool read(short *value) {
        long v = 0;
        if (!read(&v) || v < SHRT_MIN || v > SHRT_MAX) return false;
        *value = static_cast<short>(v);
        return true;
    }

    // An overflowing value is refused; one that underflows reads as the
    // nearest representable value, as the conversion gives it.
    bool read(double *value) {
        if (!token()) return false;
        errno = 0;
        char *end = nullptr;
        const double v = std::strtod(buffer_, &end);
        if (end == buffer_ || *end != '\0') return false;
        if (errno == ERANGE && std::fabs(v) == HUGE_VAL) return false;
        *value = v;
        return true;
    }

private:
    static bool is_space(int c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // The next token into buffer_; false at the end of the stream or for a
    // token longer than kMaxToken. The delimiter after the token is put
    // back, so the stream stands right after the last value read.
    bool token() {
        int c = std::getc(in_);
        while (c != EOF && is_space(c)) c = std::getc(in_);
        if (c == EOF) return false;
        int length = 0;
        while (c != EOF && !is_space(c)) {
            if (length == kMaxToken) return false;
            buffer_[length++] = static_cast<char>(c);
            c = std::getc(in_);
        }
        buffer_[length] = '\0';
        if (c != EOF) std::ungetc(c, in_);
        return true;
    }

    std::FILE *in_;
    char buffer_[kMaxToken + 1];
};

}  // namespace knotwork::detail

#endif
