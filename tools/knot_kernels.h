// The knot-insertion kernels shared by the curve and surface tools (and
// usable by the scalar-function tools): repeated insertion of one knot,
// refinement by a sorted list, splitting, clamping of a segment's ends,
// Bezier decomposition and the removal of one knot copy.
//
// A kernel works on "lines": a control polygon seen through an accessor
// with operator[](long) that returns a reference to its element (a curve's
// control-point array, a column or a row of a net, a scalar coefficient
// array). Elements combine with mix(a, X, b, Y) = a X + b Y, which for
// homogeneous control points is the two-term combination with the 2-D and
// non-rational markers kept.
#ifndef KNOTWORK_TOOLS_KNOT_KERNELS_H
#define KNOTWORK_TOOLS_KNOT_KERNELS_H

#include <algorithm>
#include <cmath>

#include "core/arith_inline.h"

namespace knotwork::detail {

inline ControlPoint mix(double a, const ControlPoint &X, double b, const ControlPoint &Y) {
    return combine(a, X, b, Y);
}
inline double mix(double a, double x, double b, double y) { return a * x + b * y; }

// The sweeps that drop the marker tests of mix hold for points that are
// 3-D, of one rational kind, and whose stored values are all below
// kPlainLimit in size: convex combinations of such points never reach a
// marker value, so the plain sum of products gives the same bits.
constexpr double kPlainLimit = 1e300;
inline bool plain_point(const ControlPoint &c, bool rational) {
    return is_rational(c) == rational && std::fabs(c.wx) < kPlainLimit &&
           std::fabs(c.wy) < kPlainLimit && std::fabs(c.wz) < kPlainLimit &&
           (!rational || std::fabs(c.w) < kPlainLimit);
}

// ---- line accessors ----------------------------------------------------

// Column c of a net: the polygon along u.
template <class E>
struct Column {
    E **rows;
    long c;
    E &operator[](long i) const { return rows[i][c]; }
};

// Row r of a net, or any bare array: the polygon along v.
template <class E>
struct Row {
    E *a;
    E &operator[](long i) const { return a[i]; }
};

// Copies P[from..to] to Q[from+shift..to+shift]: one block move for bare
// arrays, element by element through other accessors.
template <class E1, class E2>
void copy_run(const Row<E1> &P, const Row<E2> &Q, long from, long to, long shift) {
    if (to >= from) std::copy(P.a + from, P.a + to + 1, Q.a + from + shift);
}
template <class Src, class Dst>
void copy_run(const Src &P, const Dst &Q, long from, long to, long shift) {
    for (long i = from; i <= to; ++i) Q[i + shift] = P[i];
}

// ---- insertion coefficients ----------------------------------------------

// The coefficient of pass j, point i, of inserting u at span k with
// multiplicity s, degree d: alpha = (u - T[L+i]) / (T[i+k+1] - T[L+i]),
// L = k - d + j.
inline double insertion_alpha(const double *T, double u, long k, long d, long j, long i) {
    const long L = k - d + j;
    return (u - T[L + i]) / (T[i + k + 1] - T[L + i]);
}

// Coefficients computed on demand from the knots.
struct AlphaFromKnots {
    const double *T;
    double u;
    long k;
    long d;
    double operator()(long j, long i) const { return insertion_alpha(T, u, k, d, j, i); }
};

// Coefficients read from a table computed once: table[j][i].
struct AlphaFromTable {
    double *const *table;
    double operator()(long j, long i) const { return table[j][i]; }
};

// Fills table[j][i] for passes j = 1..passes, i = 0..d-j-s.
inline void fill_alpha_table(double **table, const double *T, double u, long k, long s, long d,
                             long passes) {
    for (long j = 1; j <= passes; ++j)
        for (long i = 0; i <= d - j - s; ++i) table[j][i] = insertion_alpha(T, u, k, d, j, i);
}

// The insertion window: R[0..d-s] holds the points k-d..k-s of a line; each
// pass j = 1..passes replaces R[i] by alpha R[i+1] + (1 - alpha) R[i] for
// i = 0..d-j-s and then calls after(j).
template <class E, class Alpha, class After>
void run_window(E *R, long s, long d, long passes, const Alpha &alpha, const After &after) {
    for (long j = 1; j <= passes; ++j) {
        for (long i = 0; i <= d - j - s; ++i) {
            const double a = alpha(j, i);
            R[i] = mix(a, R[i + 1], 1.0 - a, R[i]);
        }
        after(j);
    }
}

template <class E, class Src>
void load_window(E *R, const Src &P, long k, long s, long d) {
    for (long i = 0; i <= d - s; ++i) R[i] = P[k - d + i];
}

// Inserts u r times into the line P[0..N] (span k, multiplicity s, degree
// d), writing Q[0..N+r]. R has room for d+1 elements.
template <class E, class Src, class Dst, class Alpha>
void insert_line(const Src &P, const Dst &Q, long N, long k, long s, long r, long d, E *R,
                 const Alpha &alpha) {
    load_window(R, P, k, s, d);
    copy_run(P, Q, 0, k - d, 0);
    copy_run(P, Q, k - s, N, r);
    long L = k - d;
    run_window(R, s, d, r, alpha, [&](long j) {
        L = k - d + j;
        Q[L] = R[0];
        Q[k + r - j - s] = R[d - j - s];
    });
    for (long i = L + 1; i <= k - s - 1; ++i) Q[i] = R[i - L];
}

// Splits the line P[0..N] at u (span k, multiplicity s < d+1, degree d):
// first[0..k-s] and second[0..N+d-k].
template <class E, class Src, class Dst1, class Dst2, class Alpha>
void split_line(const Src &P, const Dst1 &first, const Dst2 &second, long N, long k, long s,
                long d, E *R, const Alpha &alpha) {
    load_window(R, P, k, s, d);
    copy_run(P, first, 0, k - d, 0);
    copy_run(P, second, k - s, N, d - k);
    run_window(R, s, d, d - s, alpha, [&](long j) {
        first[k - d + j] = R[0];
        second[d - s - j] = R[d - s - j];
    });
}

// The point of the line P at u (span k, multiplicity s, degree d): the
// window refined d - s times.
template <class E, class Src, class Alpha>
E point_of_line(const Src &P, long k, long s, long d, E *R, const Alpha &alpha) {
    load_window(R, P, k, s, d);
    run_window(R, s, d, d - s, alpha, [](long) {});
    return R[0];
}

// ---- segment clamping ------------------------------------------------------

// The sizes and knot positions of the segment [a, b] of a knot vector T
// (degree d): spans ka, kb and multiplicities sa, sb, with b at the end of
// the range taken as kb = mT, sb = d + 1.
struct SegmentSpans {
    long ka, sa, kb, sb;
    // The highest control-point index of the segment.
    long last_point(long d) const { return kb - sb - ka + d; }
};

// Clamps the start of Q (which holds P[ka-d..kb-sb]) at a, in place.
template <class Line>
void clamp_start(const Line &Q, const double *T, double a, const SegmentSpans &sp, long d) {
    for (long j = 1; j <= d - sp.sa; ++j)
        for (long i = 0; i <= d - j - sp.sa; ++i) {
            const double lo = T[sp.ka - d + j + i];
            const double alpha = (a - lo) / (T[sp.ka + i + 1] - lo);
            Q[i] = mix(alpha, Q[i + 1], 1.0 - alpha, Q[i]);
        }
}

// Clamps the end of Q[0..nq] at b, in place; knots left of a count as a
// (the start is clamped first).
template <class Line>
void clamp_end(const Line &Q, long nq, const double *T, double a, double b,
               const SegmentSpans &sp, long d) {
    for (long j = 1; j <= d - sp.sb; ++j)
        for (long i = d - j - sp.sb; i >= 0; --i) {
            const long L = nq + sp.sb - d + j + i;
            double t = T[sp.kb - d + j + i];
            if (t < a) t = a;
            const double alpha = (b - t) / (T[sp.kb + i + 1] - t);
            Q[L] = mix(alpha, Q[L], 1.0 - alpha, Q[L - 1]);
        }
}

// Knots of the segment: d+1 copies of a, T[ka+1..kb-sb], d+1 copies of b.
inline void segment_knots(const double *T, double a, double b, const SegmentSpans &sp, long d,
                          double *out) {
    long w = 0;
    for (long i = 0; i <= d; ++i) out[w++] = a;
    for (long i = sp.ka + 1; i <= sp.kb - sp.sb; ++i) out[w++] = T[i];
    for (long i = 0; i <= d; ++i) out[w++] = b;
}

// ---- refinement --------------------------------------------------------------

// Inserts the ascending knots X[0..r] into the lines of a record in one
// backward sweep (spans a of X[0] and b of X[r] plus one). Lines are moved
// and combined whole through ops: old(dst, src) copies old line src into
// new line dst, shift(dst, src) copies new line src into new line dst, and
// blend(dst, alpha, src) sets new line dst = alpha new[dst] + (1 - alpha)
// new[src]. Tbar receives the merged knots; N is the highest line index.
template <class Ops>
void refine_lines(const double *T, long mT, long d, const double *X, long r, long a, long b,
                  long N, double *Tbar, Ops &ops) {
    for (long j = 0; j <= a; ++j) Tbar[j] = T[j];
    for (long j = b + d; j <= mT; ++j) Tbar[j + r + 1] = T[j];
    for (long j = 0; j <= a - d; ++j) ops.old(j, j);
    for (long j = b - 1; j <= N; ++j) ops.old(j + r + 1, j);
    long i = b + d - 1;
    long k = b + d + r;
    for (long j = r; j >= 0; --j) {
        while (X[j] <= T[i] && i > a) {
            ops.old(k - d - 1, i - d - 1);
            Tbar[k] = T[i];
            --k;
            --i;
        }
        ops.shift(k - d - 1, k - d);
        for (long l = 1; l <= d; ++l) {
            const long ind = k - d + l;
            double alpha = Tbar[k + l] - X[j];
            if (std::fabs(alpha) == 0.0) {
                ops.shift(ind - 1, ind);
            } else {
                alpha = alpha / (Tbar[k + l] - T[i - d + l]);
                ops.blend(ind - 1, alpha, ind);
            }
        }
        Tbar[k] = X[j];
        --k;
    }
}

// The refinement operations on one line (a curve's control points).
template <class Src, class Dst>
struct LineRefineOps {
    Src P;
    Dst Q;
    void old(long dst, long src) { Q[dst] = P[src]; }
    void shift(long dst, long src) { Q[dst] = Q[src]; }
    void blend(long dst, double alpha, long src) { Q[dst] = mix(alpha, Q[dst], 1.0 - alpha, Q[src]); }
};

// ---- Bezier decomposition ------------------------------------------------------

// Splits the knot vector U[0..m] of degree p into its Bezier pieces, one
// per non-empty span. ops holds the current and the next piece:
//   start()            current piece = input points 0..p
//   combine(k, alpha)  current[k] = alpha current[k] + (1 - alpha) current[k-1]
//   hand(dst, src)     next[dst] = current[src]
//   load(dst, src)     next[dst] = input point src
//   emit(a, b)         the current piece is done, on [U[a], U[b]]
//   advance()          the next piece becomes the current one
// alpha has room for p+1 values. Interior multiplicities must be at most p.
template <class Ops>
void decompose(const double *U, long m, long p, double *alpha, Ops &ops) {
    ops.start();
    long a = p;
    long b = p + 1;
    while (b < m) {
        const long i0 = b;
        while (b < m && U[b] == U[b + 1]) ++b;
        const long mult = b - i0 + 1;
        if (mult < p) {
            const double numer = U[b] - U[a];
            for (long j = p; j > mult; --j) alpha[j - mult - 1] = numer / (U[a + j] - U[a]);
            const long r = p - mult;
            for (long j = 1; j <= r; ++j) {
                const long s = mult + j;
                for (long k = p; k >= s; --k) ops.combine(k, alpha[k - s]);
                if (b < m) ops.hand(r - j, p);
            }
        }
        ops.emit(a, b);
        if (b < m) {
            for (long i = p - mult; i <= p; ++i) ops.load(i, b - p + i);
            a = b;
            ++b;
            ops.advance();
        }
    }
}

// ---- removal of one knot copy ---------------------------------------------------

// One removal pass t of the knot u (last copy at index r, multiplicity s,
// degree p) on a line P with knots U, steps 1 to 4: the two recurrences
// into temp, which ends either crossed (two candidates temp[ii-1] and
// temp[jj+1]) or met (P[i] against the blend of the two).
struct RemovalPass {
    long first, last, off;
    long i, j, ii, jj;
    double A = 0.0, B = 0.0;  // the ratios of the last loop step
    bool crossed(long t) const { return j - i < t; }
};

inline RemovalPass removal_indices(long r, long s, long p, long t) {
    RemovalPass rp;
    rp.first = r - p - t;
    rp.last = r - s + t;
    rp.off = rp.first - 1;
    return rp;
}

// The ratio pair of loop step (i, j) of pass t.
inline double removal_left(const double *U, double u, long p, long i) {
    return (U[i + p + 1] - U[i]) / (u - U[i]);
}
inline double removal_right(const double *U, double u, long p, long j, long t) {
    return (U[j + p + 1 - t] - U[j - t]) / (U[j + p + 1 - t] - u);
}

// Runs the recurrences of pass t; ratio(0, i) gives the left ratio at index
// i and ratio(1, j) the right ratio at index j.
template <class E, class Line, class Ratio>
void removal_recurrences(RemovalPass &rp, const Line &P, long t, E *temp, const Ratio &ratio) {
    temp[0] = P[rp.off];
    temp[rp.last + 1 - rp.off] = P[rp.last + 1];
    rp.i = rp.first;
    rp.j = rp.last;
    rp.ii = 1;
    rp.jj = rp.last - rp.off;
    while (rp.j - rp.i > t) {
        rp.A = ratio(0, rp.i);
        rp.B = ratio(1, rp.j);
        temp[rp.ii] = mix(rp.A, P[rp.i], 1.0 - rp.A, temp[rp.ii - 1]);
        temp[rp.jj] = mix(rp.B, P[rp.j], 1.0 - rp.B, temp[rp.jj + 1]);
        ++rp.i;
        ++rp.ii;
        --rp.j;
        --rp.jj;
    }
}

// Step 5: the new points go back into the line.
template <class E, class Line>
void removal_write_back(const RemovalPass &rp, const Line &P, long t, const E *temp) {
    long i = rp.first;
    long j = rp.last;
    while (j - i > t) {
        P[i] = temp[i - rp.off];
        P[j] = temp[j - rp.off];
        ++i;
        --j;
    }
}

// Step 6: the copy at index r - t leaves U[0..m-t].
inline void removal_delete_knot(double *U, long r, long m, long t) {
    for (long k = r - t; k <= m - t - 1; ++k) U[k] = U[k + 1];
}

// The compaction after t >= 1 passes drops t points of P[0..n].
template <class Line>
void removal_compact(const Line &P, long n, long r, long s, long p, long t) {
    const long fout = (2 * r - s - p) / 2;
    long j = fout;
    long i = fout;
    for (long k = 1; k <= t - 1; ++k) {
        if (k % 2 == 1)
            ++i;
        else
            --j;
    }
    for (long k = i + 1; k <= n; ++k) {
        P[j] = P[k];
        ++j;
    }
}

}  // namespace knotwork::detail

#endif
