// Arc length of a Bezier curve by recursive halving until the control
// polygon and the chord agree.
#include <algorithm>
#include <cmath>

#include "basis/bezier_internal.h"

namespace {

using namespace knotwork::detail;

// Halvings below the piece handed to B_reclen. A piece that reaches this
// depth is accepted with its current estimate, so that a tolerance of 0, or
// one that rounding cannot meet, still ends after at most 2^kMaxHalvings
// pieces.
constexpr int kMaxHalvings = 18;

// The allowance of the recursion: a number, not negative.
inline bool valid_allowance(double a) { return a >= 0.0; }

// Scratch of one measurement, taken once: the halves of every level (level
// d uses halves[2d(p+1) ..]) and the de Casteljau triangle of a split.
struct Workspace {
    ControlPoint *halves;
    ControlPoint *triangle;
};

// Accepts the piece when its polygon and chord differ by at most the
// allowance (or at the depth limit): adds polygon + chord to the sum and
// leaves the accepted difference in the allowance.
bool accepted(const ControlPoint *P, short p, double *allowance, double *sum, int depth) {
    double polygon = 0.0;
    double chord = 0.0;
    G_discpl(const_cast<ControlPoint *>(P), p, &polygon);
    G_discpp(P[0], P[p], &chord);
    const double difference = std::fabs(polygon - chord);
    // A difference that is not a number cannot shrink by halving either.
    if (difference > *allowance && depth < kMaxHalvings) return false;
    *sum += polygon + chord;
    *allowance = difference;
    return true;
}

void measure(const ControlPoint *P, short p, double *allowance, double *sum, int depth,
             const Workspace &work);

// Splits an unaccepted piece at 0.5 and measures the halves; what the left
// half does not use of the allowance passes to the right half.
void measure_halves(const ControlPoint *P, short p, double *allowance, double *sum, int depth,
                    const Workspace &work) {
    ControlPoint *left = work.halves + 2L * depth * (p + 1);
    ControlPoint *right = left + p + 1;
    split_bezier(P, p, 0.5, left, right, work.triangle);
    double left_allowance = *allowance / 2.0;
    measure(left, p, &left_allowance, sum, depth + 1, work);
    double right_allowance = std::max(0.0, *allowance - left_allowance);
    measure(right, p, &right_allowance, sum, depth + 1, work);
    *allowance = left_allowance + right_allowance;
}

void measure(const ControlPoint *P, short p, double *allowance, double *sum, int depth,
             const Workspace &work) {
    if (!accepted(P, p, allowance, sum, depth)) measure_halves(P, p, allowance, sum, depth, work);
}

// The recursion from the piece itself; scratch is taken only when the piece
// has to be halved.
short measure_piece(ControlPoint *P, short p, double *allowance, double *sum) {
    if (accepted(P, p, allowance, sum, 0)) return 0;
    LocalStack stack;
    Workspace work{S_getc1d(2L * kMaxHalvings * (p + 1) - 1, stack), nullptr};
    if (work.halves == nullptr) return 1;
    work.triangle = S_getc1d(p, stack);
    if (work.triangle == nullptr) return 1;
    measure_halves(P, p, allowance, sum, 0, work);
    return 0;
}

}  // namespace

extern "C" {

short B_arclen(ControlPoint *P, short p, double tolerance, double *length) {
    if (!valid_allowance(tolerance)) return fail(14, "B_ARCLEN");
    double allowance = 2.0 * tolerance;
    double sum = 0.0;
    if (measure_piece(P, p, &allowance, &sum) != 0) return 1;
    *length = 0.5 * sum;
    return 0;
}

short B_reclen(ControlPoint *P, short p, double *allowance, double *sum) {
    if (!valid_allowance(*allowance)) return fail(14, "B_RECLEN");
    return measure_piece(P, p, allowance, sum);
}

}  // extern "C"
