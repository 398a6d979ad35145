// Caller-side tables for the basis and derivative routines, over vectors:
// row-pointer views of 2-D tables of doubles, points or control points, and
// the four-level basis tables of surfaces. Entries start at a given fill
// value so that a test can tell which ones a routine wrote.
#ifndef KNOTWORK_TESTS_BASIS_EVAL_TABLES_H
#define KNOTWORK_TESTS_BASIS_EVAL_TABLES_H

#include <vector>

#include "knotwork.h"

namespace kwtest {

// T[r][c], r = 0..rows, c = 0..cols.
template <class T>
class Table2 {
public:
    Table2(long rows, long cols, T fill)
        : values(static_cast<size_t>((rows + 1) * (cols + 1)), fill), rows_(rows + 1) {
        for (long r = 0; r <= rows; ++r) rows_[r] = values.data() + r * (cols + 1);
    }
    T **get() { return rows_.data(); }
    std::vector<T> values;

private:
    std::vector<T *> rows_;
};

// B[k][l][i][j], k = 0..du, l = 0..dv, i = 0..p, j = 0..q.
class Table4 {
public:
    Table4(long du, long dv, int p, int q, double fill)
        : values(static_cast<size_t>((du + 1) * (dv + 1) * (p + 1) * (q + 1)), fill),
          rows_((du + 1) * (dv + 1) * (p + 1)),
          blocks_((du + 1) * (dv + 1)),
          top_(du + 1) {
        for (size_t r = 0; r < rows_.size(); ++r) rows_[r] = values.data() + r * (q + 1);
        for (size_t b = 0; b < blocks_.size(); ++b) blocks_[b] = rows_.data() + b * (p + 1);
        for (long k = 0; k <= du; ++k) top_[k] = blocks_.data() + k * (dv + 1);
    }
    double ****get() { return top_.data(); }
    std::vector<double> values;

private:
    std::vector<double *> rows_;
    std::vector<double **> blocks_;
    std::vector<double ***> top_;
};

// D[q][j][i], q = 0..k, j = 0..p, i = 0..n: the layout of the
// many-parameter derivative routine.
class Table3 {
public:
    Table3(long k, int p, long n, double fill)
        : values(static_cast<size_t>((k + 1) * (p + 1) * (n + 1)), fill),
          rows_((k + 1) * (p + 1)),
          top_(k + 1) {
        for (size_t r = 0; r < rows_.size(); ++r) rows_[r] = values.data() + r * (n + 1);
        for (long q = 0; q <= k; ++q) top_[q] = rows_.data() + q * (p + 1);
    }
    double ***get() { return top_.data(); }
    std::vector<double> values;

private:
    std::vector<double *> rows_;
    std::vector<double **> top_;
};

}  // namespace kwtest

#endif
