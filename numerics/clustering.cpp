// Clustering of a sequence of reals into runs of consecutive values that all
// lie within a tolerance of their run's mean.
#include <algorithm>
#include <cmath>

#include "core/internal.h"

namespace {

// The arrays that receive the runs, and what the selector asks for.
struct Runs {
    const double *values;
    double *means;
    double **members;
    long *counts;
    bool want_means;
    bool want_members;
    long last = -1;

    // Records the run first..last_member with its mean; false after an
    // allocation failure (error 15 set by the allocator).
    bool close(long first, long last_member, double mean, AllocationStack *stack) {
        ++last;
        if (want_means) means[last] = mean;
        if (want_members) {
            const long top = last_member - first;
            double *run = S_getr1d(top, stack);
            if (!run) return false;
            for (long k = 0; k <= top; ++k) run[k] = values[first + k];
            members[last] = run;
            counts[last] = top;
        }
        return true;
    }
};

// Largest |values[l] - mean| over l = first..last.
double spread(const double *values, long first, long last, double mean) {
    double s = 0.0;
    for (long l = first; l <= last; ++l) s = std::max(s, std::fabs(values[l] - mean));
    return s;
}

}  // namespace

extern "C" {

short M_reaclu(double *values, long n, double tol, short selector, double **means, long *r,
               double ***members, long **counts, AllocationStack *stack) {
    // A negative tolerance would leave runs without members.
    if (n < 0 || !(tol >= 0.0)) return knotwork::detail::fail(14, "M_REACLU");
    double *mean_array = S_getr1d(n, stack);
    if (!mean_array) return 1;
    double **member_array = S_getr1p(n, stack);
    if (!member_array) return 1;
    long *count_array = S_geti1d(n, stack);
    if (!count_array) return 1;

    Runs runs{values, mean_array, member_array, count_array, selector == 2 || selector == 3,
              selector == 1 || selector == 3};
    long j = 0;
    bool done = false;
    while (!done) {
        if (j == n) {
            if (!runs.close(n, n, values[n], stack)) return 1;
            break;
        }
        double sum = 0.0;
        double previous = 0.0;
        for (long k = j; k <= n; ++k) {
            sum += values[k];
            const double mean = sum / static_cast<double>(k - j + 1);
            if (spread(values, j, k, mean) > tol) {
                // k > j here: a single value has spread 0.
                if (!runs.close(j, k - 1, previous, stack)) return 1;
                j = k;
                break;
            }
            if (k == n) {
                if (!runs.close(j, n, mean, stack)) return 1;
                done = true;
                break;
            }
            previous = mean;
        }
    }

    if (runs.want_means && means) *means = mean_array;
    if (runs.want_members) {
        if (members) *members = member_array;
        if (counts) *counts = count_array;
    }
    if (r) *r = runs.last;
    return 0;
}

}  // extern "C"
