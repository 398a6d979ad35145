// A seeded-mutation fuzz driver built by the ordinary compiler: it replays
// a seed corpus and then a fixed sequence of mutations of it (bit flips,
// byte insertions and deletions, digit runs, splices), each through the
// same entry as the libFuzzer build. The sequence depends only on the
// corpus, so a failing iteration can be written out again with --dump and
// added to the corpus.
//
//   fuzz_driver <corpus-dir> [iterations]
//   fuzz_driver --dump <corpus-dir> <iteration> <out-file>
//   fuzz_driver --write-seeds <dir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr long kDefaultIterations = 100000;
constexpr std::size_t kMaxInput = 1 << 16;

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

std::vector<Bytes> load_corpus(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<Bytes> corpus;
    for (const std::string &name : names) {
        std::ifstream in(name, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

// Characters that make readers take other paths than random bytes do.
std::uint8_t interesting(Random &r) {
    static const char kChars[] = "0123456789-+.eE \n\tx9";
    return static_cast<std::uint8_t>(kChars[r.below(sizeof kChars - 1)]);
}

void mutate_once(Bytes &b, const std::vector<Bytes> &corpus, Random &r) {
    switch (r.below(6)) {
    case 0:  // bit flip
        if (!b.empty()) b[r.below(b.size())] ^= static_cast<std::uint8_t>(1u << r.below(8));
        break;
    case 1:  // byte insertion
        b.insert(b.begin() + static_cast<long>(r.below(b.size() + 1)),
                 r.below(2) ? interesting(r) : static_cast<std::uint8_t>(r.next()));
        break;
    case 2: {  // deletion of a few bytes
        if (b.empty()) break;
        const std::size_t at = r.below(b.size());
        const std::size_t n = std::min(b.size() - at, 1 + r.below(8));
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        break;
    }
    case 3: {  // a run of digits
        Bytes run(1 + r.below(40));
        for (auto &c : run) c = static_cast<std::uint8_t>('0' + r.below(10));
        b.insert(b.begin() + static_cast<long>(r.below(b.size() + 1)), run.begin(), run.end());
        break;
    }
    case 4: {  // splice: this input's head, another's tail
        const Bytes &other = corpus[r.below(corpus.size())];
        const std::size_t head = r.below(b.size() + 1);
        const std::size_t tail = r.below(other.size() + 1);
        b.resize(head);
        b.insert(b.end(), other.begin() + static_cast<long>(tail), other.end());
        break;
    }
    default:  // one byte replaced by an interesting one
        if (!b.empty()) b[r.below(b.size())] = interesting(r);
    }
    if (b.size() > kMaxInput) b.resize(kMaxInput);
}

// The input of iteration i: a corpus entry mutated 1 to 4 times.
Bytes mutation(const std::vector<Bytes> &corpus, long i) {
    Random r(0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(i) * 0xBF58476D1CE4E5B9ull));
    r.next();
    Bytes b = corpus[r.below(corpus.size())];
    const std::size_t rounds = 1 + r.below(4);
    for (std::size_t k = 0; k < rounds; ++k) mutate_once(b, corpus, r);
    return b;
}

int usage() {
    std::fprintf(stderr,
                 "usage: fuzz_driver <corpus-dir> [iterations]\n"
                 "       fuzz_driver --dump <corpus-dir> <iteration> <out-file>\n"
                 "       fuzz_driver --write-seeds <dir>\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        const int n = kwfuzz::write_text_seeds(argv[2]);
        std::printf("%d seed files written\n", n);
        return n > 0 ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "--dump") {
        const std::vector<Bytes> corpus = load_corpus(argv[2]);
        if (corpus.empty()) return usage();
        const Bytes b = mutation(corpus, std::atol(argv[3]));
        std::ofstream out(argv[4], std::ios::binary);
        out.write(reinterpret_cast<const char *>(b.data()), static_cast<long>(b.size()));
        return out ? 0 : 1;
    }
    if (argc < 2 || argc > 3) return usage();
    const std::vector<Bytes> corpus = load_corpus(argv[1]);
    if (corpus.empty()) {
        std::fprintf(stderr, "empty corpus: %s\n", argv[1]);
        return 1;
    }
    const long iterations = argc == 3 ? std::atol(argv[2]) : kDefaultIterations;
    for (const Bytes &b : corpus) kwfuzz::run_input(b.data(), b.size());
    for (long i = 0; i < iterations; ++i) {
        const Bytes b = mutation(corpus, i);
        kwfuzz::run_input(b.data(), b.size());
    }
    std::printf("%zu corpus inputs and %ld mutations run\n", corpus.size(), iterations);
    return 0;
}
