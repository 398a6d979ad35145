// The routines of the four matrix element types gathered per type, so that
// one typed test covers the real, integer, Point and ControlPoint matrices.
#ifndef KNOTWORK_TESTS_MATRIX_FAMILIES_H
#define KNOTWORK_TESTS_MATRIX_FAMILIES_H

#include <gtest/gtest.h>

#include "core/internal.h"

namespace kwtest {

// Sample element values, distinct for distinct k, and exact comparison.
inline double sample(double *, int k) { return 0.5 * k; }
inline long sample(long *, int k) { return 3L * k - 7; }
inline Point sample(Point *, int k) { return Point{1.0 * k, -2.0 * k, 0.25 * k}; }
inline ControlPoint sample(ControlPoint *, int k) {
    return ControlPoint{1.0 * k, 2.0 * k, 3.0 * k, 1.0 + k};
}
inline bool same(double a, double b) { return a == b; }
inline bool same(long a, long b) { return a == b; }
inline bool same(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool same(const ControlPoint &a, const ControlPoint &b) {
    return a.wx == b.wx && a.wy == b.wy && a.wz == b.wz && a.w == b.w;
}

template <class Matrix>
struct MatrixFamily;

// code: the three letters of the family (rma, ima, pma, cma); CODE: the same
// in capitals, the tag of the record list; E: the element code of the row
// allocator and its stack lists (R, I, P, C).
#define KWTEST_MATRIX_FAMILY(Matrix, Elem, code, CODE, E, row_pointer_reader, empty_test)  \
    template <>                                                                            \
    struct MatrixFamily<Matrix> {                                                          \
        using Element = Elem;                                                              \
        static constexpr auto make = M_mak##code;                                          \
        static constexpr auto get = M_get##code;                                           \
        static constexpr auto record = S_get##code;                                        \
        static constexpr auto empty = M_ini##code;                                         \
        static constexpr auto define = M_##code##def;                                      \
        static constexpr auto split = M_##code##bre;                                       \
        static constexpr auto indices = M_##code##ind;                                     \
        static constexpr auto row_pointer = row_pointer_reader;                            \
        static constexpr auto is_empty = empty_test;                                       \
        static constexpr auto prepare = M_##code##chk;                                     \
        static constexpr int record_list = KW_LIST_##CODE;                                 \
        static constexpr int element_list = KW_LIST_##E##1D;                               \
        static constexpr int row_list = KW_LIST_##E##2D;                                   \
        static constexpr const char *rows_name = "S_GET" #E "2D";                          \
        static constexpr const char *record_name = "S_GET" #CODE;                          \
        static Element value(int k) { return sample(static_cast<Element *>(nullptr), k); } \
    }

KWTEST_MATRIX_FAMILY(RealMatrix, double, rma, RMA, R, M_rmarmp, M_isrman);
KWTEST_MATRIX_FAMILY(IntegerMatrix, long, ima, IMA, I, M_imaimp, M_isiman);
KWTEST_MATRIX_FAMILY(PointMatrix, Point, pma, PMA, P, M_pmapmp, M_ispman);
KWTEST_MATRIX_FAMILY(ControlPointMatrix, ControlPoint, cma, CMA, C, M_cmacmp, M_iscman);
#undef KWTEST_MATRIX_FAMILY

using MatrixTypes = ::testing::Types<RealMatrix, IntegerMatrix, PointMatrix, ControlPointMatrix>;

// Writes a distinct value into `entries` entries of every row 0..n and reads
// them back; the sanitizer build reports any row shorter than that.
template <class Matrix>
bool rows_hold(Matrix *matrix, long n, long entries) {
    using F = MatrixFamily<Matrix>;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j < entries; ++j)
            matrix->rows[i][j] = F::value(static_cast<int>(i * entries + j));
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j < entries; ++j)
            if (!same(matrix->rows[i][j], F::value(static_cast<int>(i * entries + j))))
                return false;
    return true;
}

}  // namespace kwtest

#endif
