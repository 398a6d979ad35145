// Row layout of the matrix records: how long the rows of each storage kind
// are, shared by the allocators and the preparation of result matrices.
#ifndef KNOTWORK_CORE_MATRIX_LAYOUT_H
#define KNOTWORK_CORE_MATRIX_LAYOUT_H

#include "core/internal.h"

namespace knotwork::detail {

inline bool is_banded(MatrixStorageKind kind) { return kind == KW_MATRIX_BANDED; }

// Highest column index of the rows that M_getrma and its twins allocate:
// banded rows hold bw entries, but at least two; every other kind holds
// full rows of m+1 entries.
inline long matrix_row_highest(MatrixStorageKind kind, long m, long bw) {
    if (!is_banded(kind)) return m;
    return bw == 1 ? 1 : bw - 1;
}

// The same for S_getrma and its twins: banded rows of exactly bw entries.
inline long record_row_highest(MatrixStorageKind kind, long m, long bw) {
    return is_banded(kind) ? bw - 1 : m;
}

// Entries each row must hold for a matrix of this kind, highest column
// index and band width: the band for a banded matrix, the full row for the
// full, lower-left and upper-right kinds (and for unknown kinds, which are
// stored as full rows). Applied to a record's own fields it gives the
// entries its rows are known to hold.
inline long row_entries(MatrixStorageKind kind, long m, long bw) {
    return is_banded(kind) ? bw : m + 1;
}

// Entry (i, j) of a banded matrix with half band width h = bw / 2; valid
// for |j - i| <= h.
template <class T>
inline T &band_entry(T **rows, long bw, long i, long j) {
    return rows[i][bw / 2 + j - i];
}

}  // namespace knotwork::detail

#endif
