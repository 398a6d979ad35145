// Element access to the rows of a RealMatrix by storage kind, shared by the
// LU solves and the matrix products.
#ifndef KNOTWORK_NUMERICS_MATRIX_VIEWS_H
#define KNOTWORK_NUMERICS_MATRIX_VIEWS_H

#include <algorithm>

#include "core/internal.h"

namespace knotwork::detail {

// Full rows: entry (i, j) at rows[i][j]. h is the reach of a row beyond the
// diagonal, the highest index, so that loops bounded by the band cover the
// whole matrix.
struct FullView {
    double **rows;
    long h;
    double &operator()(long i, long j) const { return rows[i][j]; }
};

// Banded rows of half band width h: entry (i, j), |j - i| <= h, at
// rows[i][h + j - i].
struct BandView {
    double **rows;
    long h;
    double &operator()(long i, long j) const { return rows[i][h + j - i]; }
};

// The same with the half band width fixed at compile time, so that the
// loops over a row's band have constant bounds.
template <long H>
struct FixedBandView {
    double **rows;
    static constexpr long h = H;
    double &operator()(long i, long j) const { return rows[i][H + j - i]; }
};

// A banded row of bw entries holds the offsets 0..2h, h = bw / 2, only when
// the band width is odd (bw = 2h + 1).
inline bool band_width_usable(long bw) { return bw >= 1 && bw % 2 == 1; }

// The columns of row i that the storage kind allows to be non-zero, for a
// matrix of highest column index m: full 0..m, lower-left 0..i, upper-right
// i..m, banded i-h..i+h within 0..m. False for an unknown kind.
inline bool stored_columns(MatrixStorageKind kind, long i, long m, long bw, long *first,
                           long *last) {
    switch (kind) {
        case KW_MATRIX_FULL: *first = 0; *last = m; return true;
        case KW_MATRIX_LOWER: *first = 0; *last = std::min(i, m); return true;
        case KW_MATRIX_UPPER: *first = i; *last = m; return true;
        case KW_MATRIX_BANDED:
            *first = std::max(0L, i - bw / 2);
            *last = std::min(m, i + bw / 2);
            return true;
        default: return false;
    }
}

}  // namespace knotwork::detail

#endif
