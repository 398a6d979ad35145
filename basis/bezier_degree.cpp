// Degree elevation of Bezier pieces by a precomputed matrix, and degree
// reduction by one with a bound on the deviation.
#include <cmath>
#include <type_traits>

#include "basis/bezier_internal.h"

namespace knotwork::detail {

// Row i gets C[p][j] * C[t][i - j] / C[n][i], the weight of old point j in new point i. Only
// entries inside the band are written; the others keep what they held. For p = 2, t = 1, row 1 is
// computed as 1/3, 2/3, and row 2 mirrors it into columns 1 and 2 as 2/3, 1/3.
void fill_product_rows(short p, long t, double **rows, long **C) {
    const long n = p + t;
    rows[0][0] = 1.0;
    rows[n][p] = 1.0;
    const long half = n / 2;
    for (long i = 1; i <= half; ++i) {
        const double scale = 1.0 / static_cast<double>(C[n][i]);
        for (long j = band_first(i, t); j <= band_last(i, p); ++j) {
            rows[i][j] = scale * static_cast<double>(C[p][j]) * static_cast<double>(C[t][i - j]);
        }
    }
    // Reversing both indices leaves the matrix unchanged.
    for (long i = half + 1; i < n; ++i) {
        for (long j = band_first(i, t); j <= band_last(i, p); ++j) {
            rows[i][j] = rows[n - i][p - j];
        }
    }
}

short build_product_matrix(short p, long t, RealMatrix *M, const char *name,
                           AllocationStack *stack) {
    if (p < 0) return fail(13, name);
    if (t < 0) return fail(14, name);
    const long n = p + t;
    return build_with_binomials(M, n, p, KW_MATRIX_FULL, p, n, name, stack,
                                [p, t](double **rows, long **C) { fill_product_rows(p, t, rows, C); });
}

// The caller keeps p + t within kMaxDegree, since the binomial table has a fixed size. The
// binomials are needed only while the rows are filled, but M keeps pointing at this object's rows
// and must not outlive them.
void FrameElevationMatrix::build(short p, long t) {
    const long n = p + t;
    long binomials[kMaxDegree + 1][kMaxDegree + 1];
    long *C[kMaxDegree + 1];
    for (long i = 0; i <= n; ++i) {
        rows[i] = cells[i];
        C[i] = binomials[i];
    }
    M_pastri(C, n);
    fill_product_rows(p, t, rows, C);
    M.n = n;
    M.m = p;
    M.rows = rows;
    M.kind = KW_MATRIX_FULL;
    // A positive band width marks the record as built, also for degree 0.
    M.bw = p + 1;
}

}  // namespace knotwork::detail

namespace {

using namespace knotwork::detail;

// Elevation of one line with the caller's matrix, or one built for the call.
template <class Body>
short with_elevation_matrix(RealMatrix *M, short p, long t, Body body) {
    // A matrix built here reports a bad p or t under B_CDEMAT, not under the name of the calling
    // routine.
    return with_matrix(
        M, [&](RealMatrix *local, AllocationStack *stack) { return B_cdemat(p, t, local, stack); },
        body);
}

// The accessors in and out hide the direction, so one elevation loop serves rows and columns, of
// control points or plain values.
template <class T>
short elevate_patch_line(T **P, short p, long t, RealMatrix *M, short direction, long lo,
                         long hi, long index, T **Q, const char *name) {
    return with_elevation_matrix(M, p, t, [&](RealMatrix *E) {
        return with_patch_line(P, Q, direction, index, name, [&](auto in, auto out) {
            elevate_line(E, p, t, lo, hi, in, out);
            return short{0};
        });
    });
}

// Reduction of one line of degree p (p >= 2) by one: the end points are
// kept, the inner points come from the recurrences of the two ends, and
// the bound is the largest deviation of the reduced line from the given
// one, which is where the difference of the two middle Bernstein
// polynomials peaks.
template <class In, class Out>
short reduce_line(short p, const double *a, const double *b, const double *c, const double *d,
                  In P, Out Q, double *bound, const char *name) {
    if (p < 2) return fail(3, name);
    const short r = static_cast<short>((p - 1) / 2);
    const bool odd = (p % 2) == 1;
    Q(0) = P(0);
    // Q must not share storage with P: this store would overwrite P(p - 1), which is still to be
    // read when p > 2.
    Q(p - 1) = P(p);
    const short forward_last = odd ? static_cast<short>(r - 1) : r;
    // Degree elevation gives P(i) = (i/p) Q(i-1) + (1 - i/p) Q(i); solved for Q(i), that is this
    // step. Each point needs its predecessor, so the order is fixed. For p = 4, Q(1) is computed
    // here and Q(2) by the loop from the other end.
    for (short i = 1; i <= forward_last; ++i) Q(i) = combine(a[i], P(i), b[i], Q(i - 1));
    for (short i = static_cast<short>(p - 2); i >= r + 1; --i) {
        Q(i) = combine(c[i], P(i + 1), d[i], Q(i + 1));
    }
    double distance = 0.0;
    // For odd p both recurrences reach the middle point r, and their mean is stored. For p = 3
    // that is Q(1), with both loops empty.
    if (odd) {
        const ControlPoint L = combine(a[r], P(r), b[r], Q(r - 1));
        const ControlPoint R = combine(c[r], P(r + 1), d[r], Q(r + 1));
        Q(r) = combine(0.5, L, 0.5, R);
        const double peak = 0.5 * (1.0 - std::sqrt(1.0 / p));
        double left = 0.0;
        double right = 0.0;
        if (B_bernst(p, r, peak, &left) != 0 || B_bernst(p, r + 1, peak, &right) != 0) return 1;
        // Elevated back, the reduced line misses only P(r) and P(r + 1), by opposite offsets of (p
        // - r)/p times half of L - R; hence the factors of the bound.
        G_discpo(L, R, &distance);
        *bound = 0.5 * (p - r) / p * std::fabs(left - right) * distance;
        return 0;
    }
    // For even p only P(r + 1) is missed. Elevating back puts the midpoint of Q(r) and Q(r + 1)
    // there, as (r + 1)/p is 1/2, which is also where its Bernstein polynomial peaks.
    double middle = 0.0;
    if (B_bernst(p, r + 1, static_cast<double>(r + 1) / p, &middle) != 0) return 1;
    G_discpo(P(r + 1), combine(0.5, Q(r), 0.5, Q(r + 1)), &distance);
    *bound = middle * distance;
    return 0;
}

}  // namespace

extern "C" {

short B_cdemat(short p, long t, RealMatrix *M, AllocationStack *stack) {
    return build_product_matrix(p, t, M, "B_CDEMAT", stack);
}

short B_cdegel(ControlPoint *P, short p, long t, RealMatrix *M, long lo, long hi,
               ControlPoint *Q) {
    return with_elevation_matrix(M, p, t, [&](RealMatrix *E) {
        elevate_line(E, p, t, lo, hi, ArrayLine<ControlPoint>{P}, ArrayLine<ControlPoint>{Q});
        return short{0};
    });
}

short B_fdegel(double *f, short p, long t, RealMatrix *M, long lo, long hi, double *g) {
    // hi - t cannot overflow once t >= 0 and hi >= lo >= 0.
    if (lo < 0 || t < 0 || lo > hi || hi - t > p) return fail(14, "B_FDEGEL");
    // Written as a subtraction so that a huge t cannot overflow p + t.
    if (t > DMAX - p) return fail(3, "B_FDEGEL");
    return with_elevation_matrix(M, p, t, [&](RealMatrix *E) {
        elevate_line(E, p, t, lo, hi, ArrayLine<double>{f}, ArrayLine<double>{g});
        return short{0};
    });
}

short B_sdegel(ControlPoint **P, short p, long t, RealMatrix *M, short direction, long lo,
               long hi, long index, ControlPoint **Q) {
    return elevate_patch_line(P, p, t, M, direction, lo, hi, index, Q, "B_SDEGEL");
}

short B_sfndel(double **f, short p, long t, RealMatrix *M, short direction, long lo, long hi,
               long index, double **g) {
    return elevate_patch_line(f, p, t, M, direction, lo, hi, index, g, "B_SFNDEL");
}

// The coefficients depend on the degree alone, so one call serves any number of lines of degree p.
// Entries a[0] and b[0] are not set. For p = 5, a[1] = c[3] = 5/4 and a[2] = c[2] = 5/3.
void B_degrco(short p, double *a, double *b, double *c, double *d) {
    const double dp = p;
    const short r = static_cast<short>((p - 1) / 2);
    for (short j = 1; j <= r; ++j) {
        a[j] = dp / (p - j);
        b[j] = 1.0 - a[j];
    }
    // Runs down to r because an odd degree reads c[r] and d[r] for its second middle estimate; an
    // even degree leaves them unread.
    for (short i = static_cast<short>(p - 2); i >= r; --i) {
        c[i] = dp / (i + 1);
        d[i] = 1.0 - c[i];
    }
}

short B_cdegre(ControlPoint *P, short p, double *a, double *b, double *c, double *d,
               ControlPoint *Q, double *bound) {
    return reduce_line(p, a, b, c, d, ArrayLine<ControlPoint>{P}, ArrayLine<ControlPoint>{Q},
                       bound, "B_CDEGRE");
}

short B_sdegre(ControlPoint **P, short p, short q, short direction, long index, double *a,
               double *b, double *c, double *d, ControlPoint **Q, double *bound) {
    // The coefficients must come from B_degrco for this degree, and the bound covers only the line
    // at index.
    const short degree = (direction == 1) ? p : q;
    return with_patch_line(P, Q, direction, index, "B_SDEGRE", [&](auto in, auto out) {
        return reduce_line(degree, a, b, c, d, in, out, bound, "B_SDEGRE");
    });
}

}  // extern "C"
