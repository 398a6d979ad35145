// Independent chord-length parameters of a family of sections for the
// skin and sweep tests.
#ifndef KNOTWORK_TESTS_SURFACES_SKIN_FIXTURES_H
#define KNOTWORK_TESTS_SURFACES_SKIN_FIXTURES_H

#include <cmath>
#include <vector>

#include "knotwork.h"

namespace kwskin {

// Homogeneous distance: the weights count when both points carry one.
inline double distance(const ControlPoint &a, const ControlPoint &b) {
    const double dw = (a.w == KW_ABSENT_W || b.w == KW_ABSENT_W) ? 0.0 : a.w - b.w;
    return std::sqrt((a.wx - b.wx) * (a.wx - b.wx) + (a.wy - b.wy) * (a.wy - b.wy) +
                     (a.wz - b.wz) * (a.wz - b.wz) + dw * dw);
}

// Chord-length parameters across the sections: the normalised cumulative
// chord of every line of j-th control points, averaged over the lines.
inline std::vector<double> chord_parameters(Curve **S, long n) {
    const long m = S[0]->pol->n;
    std::vector<double> t(n + 1, 0.0);
    for (long j = 0; j <= m; ++j) {
        std::vector<double> c(n + 1, 0.0);
        for (long i = 1; i <= n; ++i)
            c[i] = c[i - 1] + distance(S[i]->pol->Pw[j], S[i - 1]->pol->Pw[j]);
        for (long i = 0; i <= n; ++i) t[i] += c[i] / c[n] / (m + 1);
    }
    t[n] = 1.0;
    return t;
}

}  // namespace kwskin

#endif
