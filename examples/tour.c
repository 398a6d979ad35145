/*
 * A short tour of the calling pattern: a stack of your own, a record built
 * on it, a check, the error state after a bad call, and the release.
 */
#include <stdio.h>

#include "knotwork.h"

int main(void) {
    AllocationStack stack;
    Curve curve;
    long i;

    N_inurbs(&stack); /* clear the stack before first use */

    /* A quadratic curve with four control points: 4 + 2 + 1 = 7 knots
     * above the first, so the highest knot index is 6. */
    U_inicur(&curve);
    if (U_getcur(&curve, 3, 2, 6, &stack)) {
        printf("allocation failed: error %ld in %s\n", NERR.code, NERR.name);
        return 1;
    }
    {
        static const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
        for (i = 0; i <= 6; ++i) curve.knt->U[i] = knots[i];
        for (i = 0; i <= 3; ++i) {
            ControlPoint P = {(double)i, (double)(i * i), 0.0, KW_ABSENT_W};
            curve.pol->Pw[i] = P; /* non-rational: the weight is the marker */
        }
    }

    if (E_curinp(&curve, "TOUR") == 0)
        printf("curve of degree %d with %ld control points is valid\n", curve.p, curve.pol->n + 1);

    /* Break the knot vector: the check fails and NERR tells why and where. */
    curve.knt->U[3] = 2.0;
    if (E_curinp(&curve, "TOUR") != 0)
        printf("after a bad knot: error %ld reported by %s\n", E_errtyp(), NERR.name);
    E_clrerr();

    U_shwstk(&stack); /* what the stack holds */
    N_enurbs(&stack); /* release everything the curve used */
    return 0;
}
