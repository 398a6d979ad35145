/*
 * Shared by the checked examples: a check that prints an answer next to
 * the value it must have, the report of a failed call, the closing summary,
 * and the corner points of the square whose nine points (corners weighted
 * sqrt(2)/2) are the control points of a rational quadratic circle.
 */
#ifndef KNOTWORK_EXAMPLE_SUPPORT_H
#define KNOTWORK_EXAMPLE_SUPPORT_H

#include <stdio.h>

#include "knotwork.h"

static int failures = 0;

/* The unit circle as nine control points on the square (1,0), (1,1), ...,
 * on the knots 0,0,0, 1/4,1/4, 1/2,1/2, 3/4,3/4, 1,1,1; odd points carry
 * the weight sqrt(2)/2. */
static const double kCircleXY[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
                                       {-1, -1}, {0, -1}, {1, -1}, {1, 0}};

static void check(int ok, const char *what, double got, double want) {
    printf("%-44s %14.10f (expected %.10f) %s\n", what, got, want, ok ? "ok" : "WRONG");
    if (!ok) ++failures;
}

static void report_error(const char *what) {
    printf("%s failed: error %ld in %s\n", what, NERR.code, NERR.name);
    ++failures;
}

/* Releases the stack and gives the exit status of the example. */
static int finish(AllocationStack *stack, const char *what) {
    N_enurbs(stack);
    if (failures) {
        printf("%d check(s) failed\n", failures);
        return 1;
    }
    printf("all %s checks passed\n", what);
    return 0;
}

#endif /* KNOTWORK_EXAMPLE_SUPPORT_H */
