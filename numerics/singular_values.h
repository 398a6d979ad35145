// The cut of negligible singular values before a solve from a singular
// value decomposition.
#ifndef KNOTWORK_NUMERICS_SINGULAR_VALUES_H
#define KNOTWORK_NUMERICS_SINGULAR_VALUES_H

namespace knotwork::detail {

// Sets to 0, in place, every singular value W[0..n] at or below the largest
// times `factor` times the relative threshold of the solve (6e-8); false,
// with W unchanged, when even the largest is at or below that threshold.
bool edit_singular_values(double *W, double factor, long n);

}  // namespace knotwork::detail

#endif
