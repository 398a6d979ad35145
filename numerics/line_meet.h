// The meeting point of two unbounded lines, for the constructions that
// need one and treat parallel lines as a failure of their own.
#ifndef KNOTWORK_NUMERICS_LINE_MEET_H
#define KNOTWORK_NUMERICS_LINE_MEET_H

#include "core/internal.h"

namespace knotwork::detail {

// The closest approach of the line through A along U and the line through
// B along W into X; parallel lines give 17 under `name`, a failed
// intersection keeps its own report.
inline short meet_lines(Point A, Point U, Point B, Point W, Point *X, const char *name) {
    Line L1, L2;
    G_makln2(&L1, A, U, 0);
    G_makln2(&L2, B, W, 0);
    double t1 = 0, t2 = 0;
    short found = 0;
    if (G_intlnl(L1, L2, X, &t1, &t2, &found) != 0) return 1;
    if (found == 0) return fail(KW_ERR_ZERO_VECTOR, name);
    return 0;
}

}  // namespace knotwork::detail

#endif
