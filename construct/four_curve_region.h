// The sample count of the four-curve region rebuild, shared with its tests.
#ifndef KNOTWORK_CONSTRUCT_FOUR_CURVE_REGION_H
#define KNOTWORK_CONSTRUCT_FOUR_CURVE_REGION_H

namespace knotwork::detail {

// Sample intervals of a boundary pair of degree p whose larger control-point
// highest index is c: 8 below 10, 17 below 20, else 28, and never fewer than
// p + 4.
long region_sample_intervals(short p, long c);

}  // namespace knotwork::detail

#endif
