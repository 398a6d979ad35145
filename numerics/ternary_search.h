// Ternary search for the smallest value of a function that is unimodal on
// an interval: each round drops the outer third on the side of the larger
// of the two inner values. The largest value is the smallest of -f.
#ifndef KNOTWORK_NUMERICS_TERNARY_SEARCH_H
#define KNOTWORK_NUMERICS_TERNARY_SEARCH_H

namespace knotwork::detail {

// The middle of the bracket left after `rounds` rounds on [a, b]; the
// bracket shrinks to (2/3)^rounds of its width.
template <class F>
double ternary_minimum_at(F f, double a, double b, int rounds) {
    for (int k = 0; k < rounds; ++k) {
        const double m1 = a + (b - a) / 3.0, m2 = b - (b - a) / 3.0;
        if (f(m1) < f(m2))
            b = m2;
        else
            a = m1;
    }
    return 0.5 * (a + b);
}

}  // namespace knotwork::detail

#endif
