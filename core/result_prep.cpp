// Preparation of result records: a producing routine hands its result
// record here once the sizes are known. An empty record gets new storage on
// the caller's stack; an allocated one is reused when it is large enough
// (else error 9 under the producing routine's name) and relabelled with the
// new sizes.
#include "core/internal.h"
#include "core/matrix_layout.h"

namespace {

// The protocol shared by every record type: each step is one call of the
// record's own empty test, allocator, capacity check and size setter.
template <class Empty, class Allocate, class Capacity, class Resize>
short prepare(Empty is_empty, Allocate allocate, Capacity capacity_fails, Resize resize) {
    if (is_empty()) return allocate() != 0 ? 1 : 0;
    if (capacity_fails()) return 1;
    resize();
    return 0;
}

// The record routines of one matrix element type.
template <class Matrix>
struct MatrixOps {
    long (*is_empty)(Matrix *);
    short (*allocate)(Matrix *, long, long, MatrixStorageKind, long, AllocationStack *);
    short (*storage)(Matrix *, long, long, const char *);
    void (*define)(Matrix *, long, long, MatrixStorageKind, long);
};

constexpr MatrixOps<RealMatrix> kRealOps{M_isrman, M_getrma, E_rmasto, M_rmadef};
constexpr MatrixOps<IntegerMatrix> kIntegerOps{M_isiman, M_getima, E_imasto, M_imadef};
constexpr MatrixOps<PointMatrix> kPointOps{M_ispman, M_getpma, E_pmasto, M_pmadef};
constexpr MatrixOps<ControlPointMatrix> kControlPointOps{M_iscman, M_getcma, E_cmasto,
                                                         M_cmadef};

// A reused matrix must have rows long enough for the new layout: the full,
// lower-left and upper-right kinds share rows of m+1 entries, a banded
// matrix's rows hold its band width. Rows that are too short are refused
// with error 9 rather than written past.
template <class Matrix>
bool rows_too_short(const Matrix *matrix, long m, MatrixStorageKind kind, long bw,
                    const char *name) {
    using knotwork::detail::row_entries;
    if (row_entries(matrix->kind, matrix->m, matrix->bw) >= row_entries(kind, m, bw)) return false;
    E_seterr(KW_ERR_STORAGE, name);
    return true;
}

template <class Matrix>
short prepare_matrix(const MatrixOps<Matrix> &ops, Matrix *matrix, long n, long m,
                     MatrixStorageKind kind, long bw, const char *name, AllocationStack *stack) {
    return prepare([&] { return ops.is_empty(matrix) != 0; },
                   [&] { return ops.allocate(matrix, n, m, kind, bw, stack); },
                   [&] {
                       return ops.storage(matrix, n, m, name) != 0 ||
                              rows_too_short(matrix, m, kind, bw, name);
                   },
                   [&] { ops.define(matrix, n, m, kind, bw); });
}

}  // namespace

extern "C" {

short U_curchk(Curve *curve, long n, short p, long m, const char *name, AllocationStack *stack) {
    return prepare([&] { return U_iscurn(curve) != 0; },
                   [&] { return U_getcur(curve, n, p, m, stack); },
                   [&] { return E_cursto(curve, n, m, name) != 0; },
                   [&] { U_defcur(curve, n, p, m); });
}

short U_surchk(Surface *surface, long n, long m, short p, short q, long mu, long mv,
               const char *name, AllocationStack *stack) {
    return prepare([&] { return U_issurn(surface) != 0; },
                   [&] { return U_getsur(surface, n, m, p, q, mu, mv, stack); },
                   [&] { return E_sursto(surface, n, m, mu, mv, name) != 0; },
                   [&] { U_defsur(surface, n, m, p, q, mu, mv); });
}

short U_cfnchk(CurveFunction *function, long n, short p, long m, const char *name,
               AllocationStack *stack) {
    return prepare([&] { return U_iscfnn(function) != 0; },
                   [&] { return U_getcfn(function, n, p, m, stack); },
                   [&] { return E_cfnsto(function, n, m, name) != 0; },
                   [&] { U_defcfn(function, n, p, m); });
}

short U_sfnchk(SurfaceFunction *function, long n, long m, short p, short q, long mu, long mv,
               const char *name, AllocationStack *stack) {
    return prepare([&] { return U_issfnn(function) != 0; },
                   [&] { return U_getsfn(function, n, m, p, q, mu, mv, stack); },
                   [&] { return E_sfnsto(function, n, m, mu, mv, name) != 0; },
                   [&] { U_defsfn(function, n, m, p, q, mu, mv); });
}

short M_rmachk(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
               const char *name, AllocationStack *stack) {
    return prepare_matrix(kRealOps, matrix, n, m, kind, bw, name, stack);
}

short M_imachk(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
               const char *name, AllocationStack *stack) {
    return prepare_matrix(kIntegerOps, matrix, n, m, kind, bw, name, stack);
}

short M_pmachk(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
               const char *name, AllocationStack *stack) {
    return prepare_matrix(kPointOps, matrix, n, m, kind, bw, name, stack);
}

short M_cmachk(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
               const char *name, AllocationStack *stack) {
    return prepare_matrix(kControlPointOps, matrix, n, m, kind, bw, name, stack);
}

}  // extern "C"
