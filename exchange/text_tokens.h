// Reading the numbers of a text layout one white-space separated token at a
// time. A token is read into a bounded buffer and converted whole: a token
// longer than the buffer, one that does not convert completely (numbers run
// together, text in place of a number) or a value outside its type's range
// is refused, as is the end of the stream. Numbers are read in the C
// locale's form whatever the host's locale. The reader also tells how many
// tokens the rest of the stream can still hold, so that a count read from
// a file is checked against the file before it sizes an allocation.
#ifndef KNOTWORK_EXCHANGE_TEXT_TOKENS_H
#define KNOTWORK_EXCHANGE_TEXT_TOKENS_H

#include <climits>
#include <cstdio>

#include "core/number_text.h"

namespace knotwork::detail {

// The longest token read whole: room for any double written in fixed
// notation with 16 decimals (DBL_MAX takes 326 characters).
constexpr int kMaxToken = 400;

class TokenReader {
public:
    explicit TokenReader(std::FILE *in) : in_(in) {}

    bool read(long *value) {
        return token() && parse_integer(buffer_, buffer_ + length_, value);
    }

    bool read(short *value) {
        long v = 0;
        if (!read(&v) || v < SHRT_MIN || v > SHRT_MAX) return false;
        *value = static_cast<short>(v);
        return true;
    }

    // An overflowing value is refused; one that underflows reads as the
    // nearest representable value, as the C library's conversion gives it.
    bool read(double *value) { return token() && parse_real(buffer_, buffer_ + length_, value); }

    // Whether the size of the stream is known, so that tokens_left()
    // bounds what it can still deliver.
    bool size_known() { return tokens_left() != LONG_MAX; }

    // The most tokens the rest of the stream can hold: every token takes a
    // character and is preceded by a separator (the stream stands right
    // after the last token read). LONG_MAX when the stream cannot be
    // positioned (a pipe, a terminal), whose size is unknown.
    long tokens_left() {
        if (!ended_) {
            ended_ = true;
            end_ = stream_end();
        }
        if (end_ < 0) return LONG_MAX;
        const long here = std::ftell(in_);
        if (here < 0) return LONG_MAX;
        return end_ > here ? (end_ - here) / 2 : 0;
    }

private:
    // The offset of the stream's end, found by a seek to the end and back;
    // -1 when the stream cannot be positioned.
    long stream_end() {
        const long here = std::ftell(in_);
        if (here < 0 || std::fseek(in_, 0, SEEK_END) != 0) return -1;
        const long end = std::ftell(in_);
        if (std::fseek(in_, here, SEEK_SET) != 0) return -1;
        return end;
    }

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
        length_ = 0;
        while (c != EOF && !is_space(c)) {
            if (length_ == kMaxToken) return false;
            buffer_[length_++] = static_cast<char>(c);
            c = std::getc(in_);
        }
        buffer_[length_] = '\0';
        if (c != EOF) std::ungetc(c, in_);
        return true;
    }

    std::FILE *in_;
    bool ended_ = false;
    long end_ = -1;
    int length_ = 0;
    char buffer_[kMaxToken + 1];
};

// What a count read from a file still asks of the rest of the file, in
// tokens: take() answers false as soon as the file cannot hold it, without
// forming any product that could overflow.
class TokenBudget {
public:
    explicit TokenBudget(long tokens) : left_(tokens) {}
    // `items` items of `each` tokens (items >= 0, each >= 1).
    bool take(long items, long each = 1) {
        if (items < 0 || items > left_ / each) return false;
        left_ -= items * each;
        return true;
    }

private:
    long left_;
};

}  // namespace knotwork::detail

#endif
