// Arc length of a Bezier curve by halving until the control polygon and
// the chord agree.
#include "basis/bezier_halving.h"

namespace {

using namespace knotwork::detail;

// The allowance of the recursion: a number, not negative.
inline bool valid_allowance(double a) { return a >= 0.0; }

// An accepted piece adds polygon + chord to the sum and leaves its
// deviation, the allowance it used.
struct AddToSum {
    double *sum;
    bool operator()(const PieceLengths &len, double deviation, double *allowance, double,
                    double) {
        *sum += len.polygon + len.chord;
        *allowance = deviation;
        return false;
    }
};

// The recursion of B_reclen from the piece itself. The halves go into
// work, or, when work is null, into a block taken only when the piece has
// to be halved.
short measure_piece(const ControlPoint *P, short p, double *allowance, double *sum,
                    ControlPoint *work, const char *name) {
    const PieceLengths len = piece_lengths(P, p);
    AddToSum add{sum};
    if (is_flat(len, *allowance, p, point_noise(P, p))) {
        add(len, used_allowance(len, *allowance), allowance, 0.0, 1.0);
        return 0;
    }
    auto halve = [&](ControlPoint *halves) -> short {
        if (halve_piece(P, p, len, allowance, kLengthHalvings, halves, 0.0, 1.0, add) ==
            HalvingEnd::bound)
            return fail(KW_ERR_ITERATION, name);
        return 0;
    };
    if (work != nullptr) return halve(work);
    LocalStack stack;
    ControlPoint *own = S_getc1d(halving_scratch(p, kLengthHalvings) - 1, stack);
    if (own == nullptr) return 1;
    return halve(own);
}

}  // namespace

namespace {

#if defined(KW_VECTOR_PATH)
// The build of the halvings, chosen when the library is loaded.
bool halving_vector = knotwork::detail::processor_has_avx2();
#endif

}  // namespace

namespace knotwork::detail {

bool halving_vector_path_in_use() {
#if defined(KW_VECTOR_PATH)
    return halving_vector;
#else
    return false;
#endif
}

bool halving_vector_path_available() {
#if defined(KW_VECTOR_PATH)
    return processor_has_avx2();
#else
    return false;
#endif
}

bool use_halving_vector_path(bool on) {
#if defined(KW_VECTOR_PATH)
    const bool was = halving_vector;
    halving_vector = on && processor_has_avx2();
    return was;
#else
    (void)on;
    return false;
#endif
}

short bezier_arc_length(const ControlPoint *P, short p, double tolerance, double *length,
                        ControlPoint *work) {
    if (!valid_allowance(tolerance) || p < 0) return fail(14, "B_ARCLEN");
    double allowance = 2.0 * tolerance;
    double sum = 0.0;
    if (measure_piece(P, p, &allowance, &sum, work, "B_ARCLEN") != 0) return 1;
    *length = 0.5 * sum;
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

short B_arclen(ControlPoint *P, short p, double tolerance, double *length) {
    return bezier_arc_length(P, p, tolerance, length, nullptr);
}

short B_reclen(ControlPoint *P, short p, double *allowance, double *sum) {
    if (!valid_allowance(*allowance) || p < 0) return fail(14, "B_RECLEN");
    return measure_piece(P, p, allowance, sum, nullptr, "B_RECLEN");
}

}  // extern "C"
