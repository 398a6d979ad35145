// Fuzz targets of the IGES entity conversions: counts, degrees, flags and
// values decoded from the input bytes, the arrays sized from the decoded
// counts (empty when a count is negative, so a routine that read them
// would fail under the sanitizers), a fresh stack per call.
#include <cmath>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "knotwork.h"

namespace kwfuzz {

namespace {

// A cursor over the input that it doesn't own. Each call takes the next bytes, so the order of
// calls in a target is its input format, and reordering them changes what a saved input means.
// Past the end next() gives 0 without advancing, so a short or empty input still decodes to a full
// set of arguments.
class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // With high = 12 a byte is taken modulo 14: 0 gives -1, 13 gives 12 and 14 gives -1 again. An
    // exhausted input therefore decodes as -1.
    long count(long high) { return static_cast<long>(next() % (high + 2)) - 1; }  // -1..high
    // A value: mostly small multiples of 1/8, sometimes a special one.
    double value() {
        // Bytes below 240 give (b - 100) / 8, from -12.5 through 0 at b = 100 to 17.375 at 239.
        const std::uint8_t b = next();
        static const double special[] = {0.0, 1.0, 2.0, 0.5, 1e-3, 100.0, 1e101, -1e101,
                                         NAN, INFINITY, -INFINITY, 1e-300, 1e300, -0.0};
        // There are 14 special values for 16 bytes, so 254 and 255 wrap round to 0.0 and 1.0.
        if (b >= 240) return special[(b - 240) % (sizeof special / sizeof special[0])];
        return (static_cast<double>(b) - 100.0) / 8.0;
    }
    double weight() {
        const std::uint8_t b = next();
        // Bytes up to 249 give positive weights from 0.5 to about 2.06. The other six read a
        // further value, which may be zero, negative or not finite.
        return b >= 250 ? value() : 0.5 + b / 160.0;
    }
    // count knots, non-decreasing unless the first byte asks for raw values.
    std::vector<double> knots(long count) {
        std::vector<double> T(count > 0 ? static_cast<std::size_t>(count) : 0);
        // This byte is taken even when count gives no knots. Multiples of 8 ask for raw values,
        // and so does an exhausted input, whose knots are then all -12.5.
        const bool raw = next() % 8 == 0;
        double t = 0.0;
        for (double &k : T) {
            if (raw) {
                k = value();
            } else {
                // Steps are 0, 0.25, 0.5 or 0.75; a step of 0 repeats the knot, which gives
                // multiple knots.
                t += (next() % 4) * 0.25;
                k = t;
            }
        }
        return T;
    }
    // Braces evaluate from left to right, so the three coordinates take their bytes in a fixed
    // order.
    Point point() { return Point{value(), value(), value()}; }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The knot count for highest control point index K and degree M: K = 3 and M = 3 give 8 knots,
// indices 0 to 7.
long size_of(long K, long M) { return K >= 0 && M >= 0 ? K + M + 2 : 0; }

// A range: two knots picked by index, or raw values.
void range_from(Bytes &in, const std::vector<double> &T, double *V) {
    for (int e = 0; e < 2; ++e) {
        const std::uint8_t b = in.next();
        // With 8 knots, b = 10 picks T[2] exactly, while b = 11 picks T[3] plus 0.125, half the
        // smallest nonzero step, to land off the knot. The two ends are chosen independently, so
        // the range may be reversed or empty.
        V[e] = (!T.empty() && b < 200) ? T[b % T.size()] + (b % 3 == 2 ? 0.125 : 0.0) : in.value();
    }
}

template <class Run>
void on_stack(Run run) {
    AllocationStack stack;
    N_inurbs(&stack);
    run(&stack);
    N_enurbs(&stack);
}

// Owns the weights and points of a (K1 + 1) by (K2 + 1) net and the row pointers the conversions
// take. Wr and Pr point into W and P, so those must not be resized afterwards, and a copy of a
// Grid would still point into the original.
struct Grid {
    std::vector<std::vector<double>> W;
    std::vector<std::vector<Point>> P;
    std::vector<double *> Wr;
    std::vector<Point *> Pr;
    Grid(Bytes &in, long K1, long K2) {
        const std::size_t rows = K1 >= 0 ? static_cast<std::size_t>(K1 + 1) : 0;
        const std::size_t cols = K2 >= 0 ? static_cast<std::size_t>(K2 + 1) : 0;
        W.assign(rows, std::vector<double>(cols));
        P.assign(rows, std::vector<Point>(cols));
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t j = 0; j < cols; ++j) {
                W[i][j] = in.weight();
                P[i][j] = in.point();
            }
            Wr.push_back(W[i].data());
            Pr.push_back(P[i].data());
        }
    }
};

}  // namespace

void fuzz_igs126(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long K = in.count(12);
    const short M = static_cast<short>(in.count(6));
    // K and M are decoded separately: with M = -1 and K = 3 there are no knots, but still four
    // weights and points.
    std::vector<double> T = in.knots(size_of(K, M));
    std::vector<double> Wt;
    std::vector<Point> P;
    for (long i = 0; i <= K; ++i) {
        Wt.push_back(in.weight());
        P.push_back(in.point());
    }
    double V[2];
    range_from(in, T, V);
    on_stack([&](AllocationStack *s) {
        Curve c;
        U_inicur(&c);
        N_igs126(K, M, T.data(), Wt.data(), P.data(), V, &c, s);
    });
}

void fuzz_igs128(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long K1 = in.count(6), K2 = in.count(6);
    const short M1 = static_cast<short>(in.count(4)), M2 = static_cast<short>(in.count(4));
    std::vector<double> S = in.knots(size_of(K1, M1)), T = in.knots(size_of(K2, M2));
    Grid g(in, K1, K2);
    double U[2], V[2];
    range_from(in, S, U);
    range_from(in, T, V);
    on_stack([&](AllocationStack *s) {
        Surface out;
        U_inisur(&out);
        N_igs128(K1, K2, M1, M2, S.data(), T.data(), g.Wr.data(), g.Pr.data(), U, V, &out, s);
    });
}

void fuzz_igspcn(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long K = in.count(12);
    const short M = static_cast<short>(in.count(6));
    const short periodic = static_cast<short>(in.next() % 3);
    std::vector<double> T = in.knots(size_of(K, M));
    std::vector<double> Wt;
    std::vector<Point> P;
    for (long i = 0; i <= K; ++i) {
        Wt.push_back(in.weight());
        P.push_back(in.point());
    }
    on_stack([&](AllocationStack *s) {
        long Kout = 0;
        double *To = nullptr, *Wo = nullptr;
        Point *Po = nullptr;
        // The lines below use the outputs and read T[M] and T[M + K], which exist only when K and
        // M are at least 0, so they rely on a nonzero return for negative counts.
        if (N_igspcn(K, M, T.data(), Wt.data(), P.data(), periodic, &Kout, &To, &Wo, &Po, s))
            return;
        // The open form converted over [T(0), T(K)].
        double V[2] = {T[M], T[M + K]};
        Curve c;
        U_inicur(&c);
        // Feeds the converted arrays to the second conversion within the same on_stack call,
        // before the stack is ended.
        N_igs126(Kout, M, To, Wo, Po, V, &c, s);
    });
}

void fuzz_igspsn(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long K1 = in.count(6), K2 = in.count(6);
    const short M1 = static_cast<short>(in.count(4)), M2 = static_cast<short>(in.count(4));
    const short direction = static_cast<short>(in.next() % 5);
    const short periodic = static_cast<short>(in.next() % 3);
    std::vector<double> S = in.knots(size_of(K1, M1)), T = in.knots(size_of(K2, M2));
    Grid g(in, K1, K2);
    on_stack([&](AllocationStack *s) {
        long a = 0, b = 0;
        double *So = nullptr, *To = nullptr, **Wo = nullptr;
        Point **Po = nullptr;
        N_igspsn(K1, K2, M1, M2, S.data(), T.data(), g.Wr.data(), g.Pr.data(), direction,
                 periodic, &a, &b, &So, &To, &Wo, &Po, s);
    });
}

void fuzz_igs104(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    double v[11];
    // Filled by a loop because reading the values inside the call's argument list would leave
    // their order unspecified.
    for (double &x : v) x = in.value();
    const short type = static_cast<short>(in.next() % 6);
    on_stack([&](AllocationStack *s) {
        Curve c;
        U_inicur(&c);
        N_igs104(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], type, &c, s);
    });
}

void fuzz_igs106(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long n = in.count(12);
    const short mode = static_cast<short>(in.next() % 8);
    // Holds n + 1 points, none when n is -1. The first point has no repeat byte; later ones read
    // one, and a multiple of 3 copies the previous point.
    std::vector<Point> P;
    // A repeat of the previous point is likely, so that the dropping runs.
    for (long i = 0; i <= n; ++i) P.push_back(i > 0 && in.next() % 3 == 0 ? P.back() : in.point());
    on_stack([&](AllocationStack *s) {
        Curve c;
        U_inicur(&c);
        N_igs106(n, P.data(), mode, &c, s);
    });
}

void fuzz_igs112(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long N = in.count(6);
    std::vector<double> T = in.knots(N >= 0 ? N + 1 : 0);
    // N segments have N + 1 breakpoints and 12 coefficients each, 3 rows of 4.
    std::vector<double> coef(N > 0 ? static_cast<std::size_t>(12 * N) : 0);
    for (double &x : coef) x = in.next() % 3 == 0 ? 0.0 : in.value();
    on_stack([&](AllocationStack *s) {
        Curve c;
        U_inicur(&c);
        // Views the flat array as N blocks of [3][4]: element [1][2][3] is coef[12 + 8 + 3], the
        // last one when N = 2.
        N_igs112(N, T.data(), reinterpret_cast<double(*)[3][4]>(coef.data()), &c, s);
    });
}

void fuzz_igs114(const std::uint8_t *data, std::size_t size) {
    Bytes in(data, size);
    const long M = in.count(3), N = in.count(3);
    std::vector<double> TU = in.knots(M >= 0 ? M + 1 : 0), TV = in.knots(N >= 0 ? N + 1 : 0);
    const std::size_t patches = M > 0 && N > 0 ? static_cast<std::size_t>(M * N) : 0;
    std::vector<double> coef(48 * patches);
    for (double &x : coef) x = in.next() % 3 == 0 ? 0.0 : in.value();
    // One pointer per row of N patches, 48 doubles a patch: with M = 2 and N = 3, rows[1] starts
    // at coef[144] of 288. It stays empty unless M and N are both positive.
    std::vector<double (*)[48]> rows;
    for (long i = 0; patches && i < M; ++i)
        rows.push_back(reinterpret_cast<double(*)[48]>(coef.data() + 48 * i * N));
    on_stack([&](AllocationStack *s) {
        Surface out;
        U_inisur(&out);
        N_igs114(M, N, TU.data(), TV.data(), rows.data(), &out, s);
    });
}

}  // namespace kwfuzz
