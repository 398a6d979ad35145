// The 64-bit FNV-1a hash of raw bytes that the hash tables of
// bench/hashes print per result.
#ifndef KNOTWORK_BENCH_HASHES_FNV_HASH_H
#define KNOTWORK_BENCH_HASHES_FNV_HASH_H

#include <cstddef>
#include <cstdint>

namespace kwbench {

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void *p, std::size_t n) {
        const unsigned char *c = static_cast<const unsigned char *>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= c[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void value(const T &v) {
        bytes(&v, sizeof v);
    }
};

}  // namespace kwbench

#endif
