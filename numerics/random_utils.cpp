// The library's pseudo-random generator, extremes of 1-D and 2-D arrays, and
// exchanges of two values.
#include <cstdint>
#include <utility>

#include "core/internal.h"

namespace {

// Generator state: 7 when the library is loaded, advanced by every draw and
// never reseeded, so a given sequence of calls always yields the same values.
std::uint64_t random_state = 7;

// Smallest (selector 1) or largest (2) of the count values at(0..count-1);
// any other selector gives the first without reading the others.
template <typename T, typename At>
T extreme(long count, short selector, At at) {
    T best = at(0);
    if (selector == 1) {
        for (long k = 1; k < count; ++k)
            if (at(k) < best) best = at(k);
    } else if (selector == 2) {
        for (long k = 1; k < count; ++k)
            if (at(k) > best) best = at(k);
    }
    return best;
}

template <typename T>
T extreme_1d(const T *a, long n, short selector) {
    return extreme<T>(n + 1, selector, [a](long k) { return a[k]; });
}

// Rows before columns: entry k is [k / (m+1)][k % (m+1)].
template <typename T>
T extreme_2d(T *const *a, long n, long m, short selector) {
    if (m < 0) return a[0][0];
    const long width = m + 1;
    return extreme<T>((n + 1) * width, selector,
                      [a, width](long k) { return a[k / width][k % width]; });
}

}  // namespace

extern "C" {

long M_inrand(void) {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<long>((random_state >> 16) % 2147483647u);
}

long M_fliflo(void) { return (M_inrand() % 2 == 1) ? 2 : 1; }

long M_i1mima(long *a, long n, short selector) { return extreme_1d(a, n, selector); }
double M_r1mima(double *a, long n, short selector) { return extreme_1d(a, n, selector); }
long M_i2mima(long **a, long n, long m, short selector) { return extreme_2d(a, n, m, selector); }
double M_r2mima(double **a, long n, long m, short selector) {
    return extreme_2d(a, n, m, selector);
}

void M_inswap(long *a, long *b) { std::swap(*a, *b); }
void M_reswap(double *a, double *b) { std::swap(*a, *b); }
void M_poswap(Point *a, Point *b) { std::swap(*a, *b); }
void M_cpswap(ControlPoint *a, ControlPoint *b) { std::swap(*a, *b); }

}  // extern "C"
