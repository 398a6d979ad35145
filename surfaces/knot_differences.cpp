// The interior knots that each of two knot vectors of one degree and one
// range lacks against the other, with multiplicity. Knots closer than a
// tolerance relative to the first vector's range are one value; runs are
// sequences of exactly equal knots.
#include <cmath>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;

// One knot vector walked over its interior knots U[p+1 .. m-p-1]; the
// index never moves past the end knot U[m-p].
struct InteriorWalk {
    const double *U;
    long i;
    long end;  // index of the first end knot

    bool exhausted() const { return i >= end; }
    double knot() const { return U[i]; }
    // Moves i onto the last knot of the run of exactly equal interior knots
    // it stands on and gives the run's length.
    long run() {
        long r = 1;
        while (i + 1 < end && U[i] == U[i + 1]) {
            ++i;
            ++r;
        }
        return r;
    }
    void step() {
        if (i < end) ++i;
    }
};

void append(double *list, long *last, double value, long copies) {
    for (long c = 0; c < copies; ++c) list[++*last] = value;
}

}  // namespace

extern "C" {

short N_asckim(KnotVector *A, KnotVector *B, short p, double *listA, long *lastA, double *listB,
               long *lastB) {
    static const char *const name = "N_ASCKIM";
    const double *UA = A->U;
    const double *UB = B->U;
    const long mA = A->m;
    const long mB = B->m;
    if (std::fabs(UA[0] - UB[0]) > PTOL || std::fabs(UA[mA] - UB[mB]) > PTOL)
        return fail(KW_ERR_ARGUMENT, name);
    const double range = UA[mA] - UA[0];
    // A zero range gives no matching tolerance, and equal knots would then
    // never be passed.
    if (!(range > 0.0)) return fail(KW_ERR_ARGUMENT, name);
    const double tol = PTOL * range;
    long jA = -1;
    long jB = -1;
    InteriorWalk a{UA, p + 1L, mA - p};
    InteriorWalk b{UB, p + 1L, mB - p};
    while (!a.exhausted() || !b.exhausted()) {
        if (std::fabs(a.knot() - b.knot()) < tol) {
            const long rA = a.run();
            const long rB = b.run();
            if (rB > rA) append(listA, &jA, b.knot(), rB - rA);
            if (rA > rB) append(listB, &jB, a.knot(), rA - rB);
            a.step();
            b.step();
        } else if (!a.exhausted() && (b.exhausted() || b.knot() > a.knot())) {
            // A's knot is missing from B.
            append(listB, &jB, a.knot(), a.run());
            a.step();
        } else {
            // B's knot is missing from A.
            append(listA, &jA, b.knot(), b.run());
            b.step();
        }
    }
    *lastA = jA;
    *lastB = jB;
    return 0;
}

}  // extern "C"
