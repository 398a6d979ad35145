// Bracketing of the smallest value of a turn function sampled at a few
// angles, shared by the orientation searches of the point-cloud
// parametrisation and the sphere patch fits. The smallest sample is held
// between the nearest strictly larger samples on either side; a side
// without one is searched outward in steps the caller chooses, the
// centre moving along while the values keep falling, until a larger value
// turns up or the walk has covered the reach the caller allows (a period of
// the function is enough).
#ifndef KNOTWORK_FITTING_TURN_SEARCH_H
#define KNOTWORK_FITTING_TURN_SEARCH_H

#include "core/internal.h"

namespace knotwork::detail {

// A bracket of a minimum: f(middle) = value is below f(left) and f(right).
struct TurnBracket {
    double left = 0.0, middle = 0.0, right = 0.0, value = 0.0;
};

// The samples are f(t[j]) = ft[j], j = 0..m-1 (m >= 1), t ascending; the
// walk beyond them goes in steps of step. On return *found tells whether a
// bracket was made; without one, b->middle and b->value hold the smallest value met (the first of equal
// samples). The walk goes at most reach past the outermost sample. A
// negative value of f (its failure) returns 1 at once; else 0.
inline short bracket_turn(ScalarFunction f, const double *t, const double *ft, long m,
                          double step, double reach, TurnBracket *b, bool *found) {
    long k = 0;
    for (long j = 1; j < m; ++j)
        if (ft[j] < ft[k]) k = j;
    b->middle = t[k];
    b->value = ft[k];
    bool has_left = false, has_right = false;
    for (long j = k - 1; j >= 0 && !has_left; --j)
        if (ft[j] > b->value) b->left = t[j], has_left = true;
    for (long j = k + 1; j < m && !has_right; ++j)
        if (ft[j] > b->value) b->right = t[j], has_right = true;
    const long walks = static_cast<long>(reach / step + 0.5);
    // side -1 walks below t[0], side +1 above t[m-1].
    for (int side = -1; side <= 1; side += 2) {
        bool &have = side < 0 ? has_left : has_right;
        bool &other = side < 0 ? has_right : has_left;
        double &near_end = side < 0 ? b->left : b->right;
        double &far_end = side < 0 ? b->right : b->left;
        const double start = side < 0 ? t[0] : t[m - 1];
        for (long w = 1; w <= walks && !have; ++w) {
            const double x = start + static_cast<double>(side * w) * step;
            const double fx = f(x);
            if (fx < 0.0) return 1;
            if (fx > b->value) {
                near_end = x;
                have = true;
            } else if (fx < b->value) {
                // Still falling: the previous point, never below the old
                // centre's value, closes the other side.
                far_end = x - static_cast<double>(side) * step;
                other = true;
                b->middle = x;
                b->value = fx;
            }
        }
    }
    *found = has_left && has_right;
    return 0;
}

}  // namespace knotwork::detail

#endif
