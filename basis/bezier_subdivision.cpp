// Subdivision of a Bezier curve, the segment or patch adjacent to a piece
// across one of its ends, and the composition of a curve with a Bezier
// function.
#include <algorithm>

#include "basis/bezier_internal.h"

namespace knotwork::detail {

void split_bezier(const ControlPoint *P, short p, double t, ControlPoint *L, ControlPoint *R,
                  ControlPoint *W) {
    std::copy(P, P + p + 1, W);
    L[0] = P[0];
    R[p] = P[p];
    const double s = 1.0 - t;
    for (short i = 1; i <= p; ++i) {
        for (short j = 0; j <= p - i; ++j) W[j] = combine(s, W[j], t, W[j + 1]);
        L[i] = W[0];
        R[p - i] = W[p - i];
    }
}

}  // namespace knotwork::detail

namespace {

using namespace knotwork::detail;

inline double alternating(long exponent) { return (exponent % 2 == 0) ? 1.0 : -1.0; }

// The adjacent segment with the side and flag already validated and the
// binomial rows 0..p at hand; it allocates nothing.
//
// Each new control point comes from a difference recurrence: the output
// index i is fixed so that the i-th difference of the output at the
// junction equals the one the flag asks for (the continuation matches the
// differences of the polynomial, the reflection mirrors the polygon).
void adjacent_segment(const ControlPoint *P, short p, short side, short flag, long **C,
                      ControlPoint *Q) {
    // The output is written from index 0 up ("forward") or from index p
    // down; Y(j) is its j-th point in that order.
    const bool forward = (side == 1) == (flag == 1);
    auto Y = [Q, p, forward](long j) -> ControlPoint & { return forward ? Q[j] : Q[p - j]; };
    Y(0) = (side == 1) ? P[0] : P[p];
    for (long i = 1; i <= p; ++i) {
        // A: the forward difference D(i) at the start or the backward
        // difference E(i) at the end of P.
        ControlPoint A = CZERO;
        for (long j = 0; j <= i; ++j) {
            const double binomial = static_cast<double>(C[i][j]);
            if (side == 1) {
                update(alternating(i - j) * binomial, P[j], A);
            } else {
                update(alternating(j) * binomial, P[p - j], A);
            }
        }
        ControlPoint B = CZERO;
        for (long j = 0; j < i; ++j) {
            update(alternating(i - 1 - j) * static_cast<double>(C[i][j]), Y(j), B);
        }
        double sign = 1.0;
        if (side == 1) {
            sign = (flag == 1) ? -1.0 : alternating(i);
        } else {
            sign = (flag == 0) ? 1.0 : alternating(i - 1);
        }
        ControlPoint scaled;
        A_scacpt(sign, A, &scaled);
        A_sumcpt(scaled, B, &Y(i));
    }
}

// Side 1 or 2, flag 0 or 1; error 13 under "B_CEXTSD" otherwise.
short check_side_and_flag(short side, short flag) {
    if (side != 1 && side != 2) return fail(13, "B_CEXTSD");
    if (flag != 0 && flag != 1) return fail(13, "B_CEXTSD");
    return 0;
}

}  // namespace

extern "C" {

short B_csplit(ControlPoint *P, short p, double t, ControlPoint *L, ControlPoint *R) {
    if (!(t >= 0.0 && t <= 1.0)) return fail(6, "B_CSPLIT");
    if (t == 0.0 || t == 1.0) {
        for (short i = 0; i <= p; ++i) {
            L[i] = (t == 0.0) ? P[0] : P[i];
            R[i] = (t == 0.0) ? P[i] : P[p];
        }
        return 0;
    }
    LocalStack stack;
    ControlPoint *W = S_getc1d(p, stack);
    if (W == nullptr) return 1;
    split_bezier(P, p, t, L, R, W);
    return 0;
}

short B_cextsd(ControlPoint *P, short p, short side, short flag, long **T, ControlPoint *Q) {
    if (check_side_and_flag(side, flag) != 0) return 1;
    LocalStack stack;
    long **C = triangle_or_built(T, p, stack, "B_CEXTSD");
    if (C == nullptr) return 1;
    adjacent_segment(P, p, side, flag, C, Q);
    return 0;
}

short B_sextsd(Surface *S, short direction, short side, short flag, long **T, Surface *out,
               AllocationStack *stack) {
    // Every argument is checked before the output is prepared, so that a
    // failing call never leaves S with new, unfilled arrays.
    if (direction != 1 && direction != 2) return fail(13, "B_SEXTSD");
    if (U_issurn(S) != 0) return fail(14, "B_SEXTSD");
    const long n = S->net->n;
    const long m = S->net->m;
    const short p = S->p;
    const short q = S->q;
    if ((direction == 1 && n != p) || (direction == 2 && m != q)) return fail(14, "B_SEXTSD");
    if (check_side_and_flag(side, flag) != 0) return 1;
    const long mu = S->uknt->m;
    const long mv = S->vknt->m;
    const short degree = (direction == 1) ? p : q;

    LocalStack scratch;
    long **C = triangle_or_built(T, std::max(p, q), scratch, "B_SEXTSD");
    if (C == nullptr) return 1;
    ControlPoint *line = S_getc1d(std::max(p, q), scratch);
    if (line == nullptr) return 1;
    ControlPoint *result = S_getc1d(std::max(p, q), scratch);
    if (result == nullptr) return 1;

    // In place, the new patch is built in arrays of its own and replaces
    // S's parts only once it is complete.
    Surface fresh;
    Surface *target = out;
    if (out == S) {
        U_inisur(&fresh);
        if (U_getsur(&fresh, n, m, p, q, mu, mv, stack) != 0) return 1;
        target = &fresh;
    } else if (U_surchk(out, n, m, p, q, mu, mv, "B_SEXTSD", stack) != 0) {
        return 1;
    }

    ControlPoint **P = S->net->Pw;
    ControlPoint **Q = target->net->Pw;
    const long lines = (direction == 1) ? m : n;
    for (long k = 0; k <= lines; ++k) {
        for (long i = 0; i <= degree; ++i) line[i] = (direction == 1) ? P[i][k] : P[k][i];
        adjacent_segment(line, degree, side, flag, C, result);
        for (long i = 0; i <= degree; ++i) {
            if (direction == 1) {
                Q[i][k] = result[i];
            } else {
                Q[k][i] = result[i];
            }
        }
    }
    // The adjacent patch carries the parameter ranges of S.
    std::copy(S->uknt->U, S->uknt->U + mu + 1, target->uknt->U);
    std::copy(S->vknt->U, S->vknt->U + mv + 1, target->vknt->U);

    if (out == S) {
        Surface old = *S;
        *S = fresh;
        U_kilsur(&old, stack);
    }
    return 0;
}

short B_crepar(ControlPoint *P, short p, double *f, short k, long **T, ControlPoint *Q) {
    if (p < 0 || k < 0) return fail(14, "B_CREPAR");
    const long degree = static_cast<long>(p) * k;
    if (degree > DMAX || degree > kBinomialRowLimit) return fail(3, "B_CREPAR");
    LocalStack stack;
    long **C = triangle_or_built(T, degree, stack, "B_CREPAR");
    if (C == nullptr) return 1;
    ControlPoint **levels[2] = {S_getc2d(p, degree, stack), nullptr};
    if (levels[0] == nullptr) return 1;
    levels[1] = S_getc2d(p, degree, stack);
    if (levels[1] == nullptr) return 1;

    // de Casteljau with the parameter replaced by f: at level i, polynomial
    // j (of degree k i) is (1 - f) old[j] + f old[j+1], formed exactly by
    // the product rule of Bezier polynomials.
    for (short j = 0; j <= p; ++j) levels[0][j][0] = P[j];
    for (long i = 1; i <= p; ++i) {
        ControlPoint **old = levels[(i - 1) % 2];
        ControlPoint **fresh = levels[i % 2];
        const long top = k * i;
        const long previous = k * (i - 1);
        for (long c = 0; c <= top; ++c) {
            const double scale = 1.0 / static_cast<double>(C[top][c]);
            const long first = std::max(0L, c - k);
            const long last = std::min(c, previous);
            for (long j = 0; j <= p - i; ++j) {
                ControlPoint sum = CZERO;
                for (long l = first; l <= last; ++l) {
                    const double fl = f[c - l];
                    const double weight = static_cast<double>(C[previous][l] * C[k][c - l]);
                    update(weight, combine(1.0 - fl, old[j][l], fl, old[j + 1][l]), sum);
                }
                A_scacpt(scale, sum, &fresh[j][c]);
            }
        }
    }
    std::copy(levels[p % 2][0], levels[p % 2][0] + degree + 1, Q);
    return 0;
}

}  // extern "C"
