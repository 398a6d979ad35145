// Storage that follows what a stream delivers: an array on an allocation
// stack that grows geometrically (doubling from a small start) as
// elements are appended. The text readers use it on streams whose size
// cannot be found (pipes, FIFOs), where a count read from the stream
// cannot be checked against the bytes left: the values are read ahead
// into such an array, and only when the stream has delivered all of them
// is the record they fill allocated at its full size.
#ifndef KNOTWORK_EXCHANGE_GROWING_ARRAY_H
#define KNOTWORK_EXCHANGE_GROWING_ARRAY_H

#include <cstring>

#include "core/stack_lists.h"
#include "exchange/text_tokens.h"

namespace knotwork::detail {

template <class T, T *(*Get)(long, AllocationStack *), int List>
class GrowingArray {
public:
    explicit GrowingArray(AllocationStack *stack) : stack_(stack) {}
    ~GrowingArray() {
        if (data_) release_block(stack_, List, data_);
    }
    GrowingArray(const GrowingArray &) = delete;
    GrowingArray &operator=(const GrowingArray &) = delete;

    // Appends one element; false (with error 15 from the allocator) when
    // the heap refuses the next, doubled block.
    bool push(const T &value) {
        if (size_ == capacity_ && !grow()) return false;
        data_[size_++] = value;
        return true;
    }
    long size() const { return size_; }
    const T &operator[](long i) const { return data_[i]; }

private:
    static constexpr long kFirst = 256;

    bool grow() {
        const long capacity = capacity_ == 0 ? kFirst : 2 * capacity_;
        T *fresh = Get(capacity - 1, stack_);
        if (!fresh) return false;
        if (size_ > 0) std::memcpy(fresh, data_, static_cast<size_t>(size_) * sizeof(T));
        if (data_) release_block(stack_, List, data_);
        data_ = fresh;
        capacity_ = capacity;
        return true;
    }

    AllocationStack *stack_;
    T *data_ = nullptr;
    long size_ = 0;
    long capacity_ = 0;
};

// Reals read ahead from a stream and handed out again in order, with the
// reading interface of a TokenReader.
class StagedReals {
public:
    explicit StagedReals(AllocationStack *stack) : values_(stack) {}

    // Reads `count` reals from `in`. 0 when all were read; 14 when the
    // stream ends first or holds something else; 15 when the heap refuses.
    long fill(TokenReader &in, long count) {
        for (long i = 0; i < count; ++i) {
            double v = 0.0;
            if (!in.read(&v)) return KW_ERR_ARGUMENT;
            if (!values_.push(v)) return KW_ERR_MEMORY;
        }
        return 0;
    }

    bool read(double *value) {
        if (next_ >= values_.size()) return false;
        *value = values_[next_++];
        return true;
    }

private:
    GrowingArray<double, S_getr1d, KW_LIST_R1D> values_;
    long next_ = 0;
};

}  // namespace knotwork::detail

#endif
