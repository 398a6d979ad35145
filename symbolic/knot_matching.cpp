// Matching the knot vectors of two product factors (N_symkvm): both are
// brought onto one parameter range and walked in step, and each breakpoint
// value one vector lacks is listed once for it, whatever its multiplicity.
// Multiplicities of shared values are not compared.
//
// The walk ends when a step would move an index past its vector's last
// knot, so that several knots within PTOL of an end cannot make it read
// past the array; the values listed so far stay. A dry walk over the knots
// as the range matching will leave them measures both lists first, and
// nothing is written or re-ranged unless both fit.
#include <algorithm>
#include <cmath>

#include "basis/knot_lists_internal.h"
#include "symbolic/product_scheme.h"

namespace {

using namespace knotwork::detail;

struct Counter {
    long count = 0;
    void operator()(double) { ++count; }
};

// Writes into a list with room for knots 0..capacity; counts what it
// could not write.
struct Writer {
    KnotVector *out;
    long capacity;
    long count = 0;
    void operator()(double v) {
        if (count <= capacity) out->U[count] = v;
        ++count;
    }
};

// The walk of the matching over knots read through u1 and u2 (indices
// 0..m1 and 0..m2): add1 receives the values the first vector lacks, add2
// those the second lacks.
template <class Read1, class Read2, class Sink1, class Sink2>
void walk(const Read1 &u1, long m1, long p1, const Read2 &u2, long m2, long p2, Sink1 &add1,
          Sink2 &add2) {
    long i = p1 + 1;
    long j = p2 + 1;
    const long e1 = m1 - p1 - 1;
    const long e2 = m2 - p2 - 1;
    while (i <= e1 || j <= e2) {
        const long i0 = i;
        const long j0 = j;
        // 1: the same breakpoint in both.
        if (std::fabs(u1(i) - u2(j)) < PTOL) {
            while (i <= e1 && u1(i) == u1(i + 1)) ++i;
            while (j <= e2 && u2(j) == u2(j + 1)) ++j;
            if (i + 1 > m1 || j + 1 > m2) return;
            ++i;
            ++j;
        }
        // 2: a value of the first that the second lacks.
        if (u1(i) < u2(j)) {
            while (i <= e1 && u1(i) == u1(i + 1)) ++i;
            add2(u1(i));
            if (i + 1 > m1) return;
            ++i;
        }
        // 3: a value of the second that the first lacks.
        if (u1(i) > u2(j)) {
            while (j <= e2 && u2(j) == u2(j + 1)) ++j;
            add1(u2(j));
            if (j + 1 > m2) return;
            ++j;
        }
        // Knots that compare neither way (not a number) end the walk.
        if (i == i0 && j == j0) return;
    }
}

}  // namespace

namespace knotwork::detail {

short match_knot_vectors(KnotVector *K1, KnotVector *K2, short p1, short p2, KnotVector *list1,
                         KnotVector *list2, const char *name) {
    if (p1 < 0 || p2 < 0 || K1->m < 2 * p1 + 1 || K2->m < 2 * p2 + 1)
        return fail(KW_ERR_KNOTS, name);
    const double *U1 = K1->U;
    const double *U2 = K2->U;
    const long m1 = K1->m;
    const long m2 = K2->m;
    const int moved = vector_to_move(K1, K2);
    if (moved < 0) return fail(KW_ERR_KNOTS, name);

    Counter c1, c2;
    walk_as_matched(K1, p1, K2, p2, moved,
                    [&](const auto &r1, const auto &r2) { walk(r1, m1, p1, r2, m2, p2, c1, c2); });
    if (check_room(list1, c1.count, name) || check_room(list2, c2.count, name)) return 1;

    Interval range;
    if (moved == 1) {
        G_makitv(&range, U2[0], U2[m2]);
        N_kntsca(K1, p1, range);
    } else if (moved == 2) {
        G_makitv(&range, U1[0], U1[m1]);
        N_kntsca(K2, p2, range);
    }
    Writer w1{list1, list1->m};
    Writer w2{list2, list2->m};
    walk([U1](long k) { return U1[k]; }, m1, p1, [U2](long k) { return U2[k]; }, m2, p2, w1, w2);
    // The re-ranged knots are those the dry walk read, so the counts agree.
    U_defknt(list1, std::min(w1.count, w1.capacity + 1) - 1);
    U_defknt(list2, std::min(w2.count, w2.capacity + 1) - 1);
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

void N_symkvm(KnotVector *U1, KnotVector *U2, short p1, short p2, KnotVector *list1,
              KnotVector *list2) {
    match_knot_vectors(U1, U2, p1, p2, list1, list2, "N_SYMKVM");
}

}  // extern "C"
