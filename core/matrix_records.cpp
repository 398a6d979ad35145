// The matrix records: join, allocate, empty, size, read and test the real,
// integer, Point and ControlPoint matrices. One template per operation
// serves all four element types.
#include <type_traits>

#include "core/matrix_layout.h"
#include "core/stack_lists.h"

namespace {

using knotwork::detail::heap_alloc;
using knotwork::detail::heap_free;

// The element type of a matrix record's rows.
template <class Matrix>
using Element = std::remove_pointer_t<std::remove_pointer_t<decltype(Matrix::rows)>>;

// Per element type: the 2-D allocator of the rows, the stack list of the
// record and the reporting name of the record allocator.
template <class E, E **(*AllocateRows)(long, long, AllocationStack *), int List>
struct FamilyOf {
    static constexpr auto rows = AllocateRows;
    static constexpr int list = List;
};

template <class Matrix>
struct Family;
template <>
struct Family<RealMatrix> : FamilyOf<double, S_getr2d, KW_LIST_RMA> {
    // Passed to E_seterr by get_record when the record or its node cannot be had; a failure of the
    // rows is recorded by the 2-D allocator instead.
    static constexpr const char *name = "S_GETRMA";
};
template <>
struct Family<IntegerMatrix> : FamilyOf<long, S_geti2d, KW_LIST_IMA> {
    static constexpr const char *name = "S_GETIMA";
};
template <>
struct Family<PointMatrix> : FamilyOf<Point, S_getp2d, KW_LIST_PMA> {
    static constexpr const char *name = "S_GETPMA";
};
template <>
struct Family<ControlPointMatrix> : FamilyOf<ControlPoint, S_getc2d, KW_LIST_CMA> {
    static constexpr const char *name = "S_GETCMA";
};

// Stores the row pointer as given and copies no entries, so the record and the caller share the
// rows afterwards. Nothing is checked: kind and bw must describe how the rows were really
// allocated.
template <class Matrix>
void make(Matrix *matrix, long n, long m, Element<Matrix> **rows, MatrixStorageKind kind,
          long bw) {
    matrix->n = n;
    matrix->m = m;
    matrix->rows = rows;
    matrix->kind = kind;
    matrix->bw = bw;
}

// Fills a record the caller supplies. The rows are allocated before any field is written, so a
// return of 1 leaves the record exactly as it was.
template <class Matrix>
short get_rows(Matrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
               AllocationStack *stack) {
    // A banded matrix with m = 9 and bw = 3 gets highest column 2, so three entries a row; with bw
    // = 1 it gets highest column 1, one entry more than the band needs.
    const long row_highest = knotwork::detail::matrix_row_highest(kind, m, bw);
    Element<Matrix> **rows = Family<Matrix>::rows(n, row_highest, stack);
    if (!rows) return 1;  // error 15 recorded by the 2-D allocator
    // Stores the caller's m and bw, not row_highest: m stays the logical highest column even where
    // banded rows are much shorter.
    make(matrix, n, m, rows, kind, bw);
    return 0;
}

// Allocates the record as well as its rows and links the record into the stack's list for its
// type. nullptr means failure, with the error already recorded.
template <class Matrix>
Matrix *get_record(long n, long m, MatrixStorageKind kind, long bw, AllocationStack *stack) {
    // Differs from get_rows for a band width of 1: here the highest column is 0 and a row has a
    // single entry.
    const long row_highest = knotwork::detail::record_row_highest(kind, m, bw);
    Element<Matrix> **rows = Family<Matrix>::rows(n, row_highest, stack);
    if (!rows) return nullptr;
    // The rows are recorded already; only the record and its node can be
    // lost here, so those are given back on failure.
    auto *record = static_cast<Matrix *>(heap_alloc(sizeof(Matrix)));
    // No node is asked for when the record failed, so the one test of node below covers both
    // failures.
    AllocationNode *node = record ? knotwork::detail::new_node() : nullptr;
    if (!node) {
        heap_free(record);
        E_seterr(KW_ERR_MEMORY, Family<Matrix>::name);
        return nullptr;
    }
    // Linked only once record and node both exist, so the error path above never frees a record
    // that a list points to.
    knotwork::detail::push_node(stack, Family<Matrix>::list, node, record);
    make(record, n, m, rows, kind, bw);
    return record;
}

// Frees nothing: it just forgets the row pointer, so the rows must be released through whatever
// allocated them. kind keeps its old value, which is_empty does not read.
template <class Matrix>
void set_empty(Matrix *matrix) {
    // 0 would not mark an empty matrix: m = 0 still means one entry in a full row, and is_empty
    // accepts it.
    matrix->n = -1;
    matrix->m = -1;
    matrix->rows = nullptr;
    matrix->bw = 0;
}

// Leaves rows alone and allocates nothing. After set_empty, a call with n = 3, m = 3 and bw = 4
// still gives a record that is_empty reports as empty, since rows is null.
template <class Matrix>
void define(Matrix *matrix, long n, long m, MatrixStorageKind kind, long bw) {
    matrix->n = n;
    matrix->m = m;
    matrix->kind = kind;
    matrix->bw = bw;
}

template <class Matrix>
void split(const Matrix *matrix, long *n, long *m, Element<Matrix> ***rows,
           MatrixStorageKind *kind, long *bw) {
    *n = matrix->n;
    *m = matrix->m;
    *rows = matrix->rows;
    *kind = matrix->kind;
    *bw = matrix->bw;
}

template <class Matrix>
void indices(const Matrix *matrix, long *n, long *m) {
    *n = matrix->n;
    *m = matrix->m;
}

template <class Matrix>
long is_empty(const Matrix *matrix) {
    // bw must be positive for every kind, not just the banded one: a full matrix stored with bw =
    // 0 counts as empty even when its rows exist.
    const bool allocated = matrix->n >= 0 && matrix->m >= 0 && matrix->rows && matrix->bw > 0;
    return allocated ? 0 : 1;
}

}  // namespace

extern "C" {

// Templates cannot have C linkage, so each record type gets its own exported name; the compiler
// picks the template instance from the type of x.
void M_makrma(RealMatrix *x, long n, long m, double **rows, MatrixStorageKind kind, long bw) {
    make(x, n, m, rows, kind, bw);
}
void M_makima(IntegerMatrix *x, long n, long m, long **rows, MatrixStorageKind kind, long bw) {
    make(x, n, m, rows, kind, bw);
}
void M_makpma(PointMatrix *x, long n, long m, Point **rows, MatrixStorageKind kind, long bw) {
    make(x, n, m, rows, kind, bw);
}
void M_makcma(ControlPointMatrix *x, long n, long m, ControlPoint **rows, MatrixStorageKind kind,
              long bw) {
    make(x, n, m, rows, kind, bw);
}

short M_getrma(RealMatrix *x, long n, long m, MatrixStorageKind kind, long bw,
               AllocationStack *stack) {
    return get_rows(x, n, m, kind, bw, stack);
}
short M_getima(IntegerMatrix *x, long n, long m, MatrixStorageKind kind, long bw,
               AllocationStack *stack) {
    return get_rows(x, n, m, kind, bw, stack);
}
short M_getpma(PointMatrix *x, long n, long m, MatrixStorageKind kind, long bw,
               AllocationStack *stack) {
    return get_rows(x, n, m, kind, bw, stack);
}
short M_getcma(ControlPointMatrix *x, long n, long m, MatrixStorageKind kind, long bw,
               AllocationStack *stack) {
    return get_rows(x, n, m, kind, bw, stack);
}

RealMatrix *S_getrma(long n, long m, MatrixStorageKind kind, long bw, AllocationStack *stack) {
    return get_record<RealMatrix>(n, m, kind, bw, stack);
}
IntegerMatrix *S_getima(long n, long m, MatrixStorageKind kind, long bw, AllocationStack *stack) {
    return get_record<IntegerMatrix>(n, m, kind, bw, stack);
}
PointMatrix *S_getpma(long n, long m, MatrixStorageKind kind, long bw, AllocationStack *stack) {
    return get_record<PointMatrix>(n, m, kind, bw, stack);
}
ControlPointMatrix *S_getcma(long n, long m, MatrixStorageKind kind, long bw,
                             AllocationStack *stack) {
    return get_record<ControlPointMatrix>(n, m, kind, bw, stack);
}

void M_inirma(RealMatrix *x) { set_empty(x); }
void M_iniima(IntegerMatrix *x) { set_empty(x); }
void M_inipma(PointMatrix *x) { set_empty(x); }
void M_inicma(ControlPointMatrix *x) { set_empty(x); }

void M_rmadef(RealMatrix *x, long n, long m, MatrixStorageKind kind, long bw) {
    define(x, n, m, kind, bw);
}
void M_imadef(IntegerMatrix *x, long n, long m, MatrixStorageKind kind, long bw) {
    define(x, n, m, kind, bw);
}
void M_pmadef(PointMatrix *x, long n, long m, MatrixStorageKind kind, long bw) {
    define(x, n, m, kind, bw);
}
void M_cmadef(ControlPointMatrix *x, long n, long m, MatrixStorageKind kind, long bw) {
    define(x, n, m, kind, bw);
}

void M_rmabre(RealMatrix *x, long *n, long *m, double ***rows, MatrixStorageKind *kind,
              long *bw) {
    split(x, n, m, rows, kind, bw);
}
void M_imabre(IntegerMatrix *x, long *n, long *m, long ***rows, MatrixStorageKind *kind,
              long *bw) {
    split(x, n, m, rows, kind, bw);
}
void M_pmabre(PointMatrix *x, long *n, long *m, Point ***rows, MatrixStorageKind *kind,
              long *bw) {
    split(x, n, m, rows, kind, bw);
}
void M_cmabre(ControlPointMatrix *x, long *n, long *m, ControlPoint ***rows,
              MatrixStorageKind *kind, long *bw) {
    split(x, n, m, rows, kind, bw);
}

void M_rmaind(RealMatrix *x, long *n, long *m) { indices(x, n, m); }
void M_imaind(IntegerMatrix *x, long *n, long *m) { indices(x, n, m); }
void M_pmaind(PointMatrix *x, long *n, long *m) { indices(x, n, m); }
void M_cmaind(ControlPointMatrix *x, long *n, long *m) { indices(x, n, m); }

// The pointer handed out is the record's own, so writes through it change the matrix; it is null
// after set_empty.
void M_rmarmp(RealMatrix *x, double ***rows) { *rows = x->rows; }
void M_imaimp(IntegerMatrix *x, long ***rows) { *rows = x->rows; }
void M_pmapmp(PointMatrix *x, Point ***rows) { *rows = x->rows; }
void M_cmacmp(ControlPointMatrix *x, ControlPoint ***rows) { *rows = x->rows; }

long M_isrman(RealMatrix *x) { return is_empty(x); }
long M_isiman(IntegerMatrix *x) { return is_empty(x); }
long M_ispman(PointMatrix *x) { return is_empty(x); }
long M_iscman(ControlPointMatrix *x) { return is_empty(x); }

}  // extern "C"
