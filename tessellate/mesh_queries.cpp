// Queries on a tessellation mesh held as counter-clockwise neighbour
// lists: all points, edges and triangles, and the neighbourhood of an edge,
// a point or a triangle. A closed list repeats its first entry at its end;
// a list starting with -1 belongs to a deleted point. A point where two
// boundaries touch has one run of neighbours per side, the runs separated
// by -1; a -1 next to a neighbour closes no triangle.
#include <algorithm>
#include <initializer_list>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// Reads entry 0 without looking at listLast, so every list needs that slot, even an empty one. A
// -1 further along only separates two runs and does not mark the point deleted.
inline bool deleted(long **lists, long p) { return lists[p][0] == -1; }

// n <= 1 gives 14, an index outside 0..n gives 7, both under name.
short check_points(long n, std::initializer_list<long> idx, const char *name) {
    // n is the highest point index, so n <= 1 means fewer than three points.
    if (n <= 1) return fail(KW_ERR_ARGUMENT, name);
    for (long p : idx)
        if (p < 0 || p > n) return fail(KW_ERR_INDEX, name);
    return 0;
}

// Copies k parallel arrays [0..last] onto the stack; an empty result
// (last < 0) gives null arrays.
template <int K>
short copy_out(long *const (&from)[K], long last, long **const (&to)[K],
               AllocationStack *stack) {
    // The outputs are assigned only after all K allocations have succeeded; a failure leaves the
    // caller's pointers as they were.
    long *made[K] = {};
    if (last >= 0)
        for (int k = 0; k < K; ++k) {
            if (!(made[k] = S_geti1d(last, stack))) return 1;
            std::copy(from[k], from[k] + last + 1, made[k]);
        }
    for (int k = 0; k < K; ++k) *to[k] = made[k];
    return 0;
}

// Total number of entries of the lists of the points that are not deleted.
long total_entries(long **lists, long *listLast, long n) {
    // Separators and closing repeats count too. The sum is therefore an upper bound for callers
    // that take at most one result per entry.
    long t = 0;
    for (long j = 0; j <= n; ++j)
        if (!deleted(lists, j)) t += listLast[j] + 1;
    return t;
}

// Returns the first position. In a closed list 4, 7, 9, 4 a search for 4 gives 0, which has a
// successor, and not the closing repeat, which has none.
long position_of(const long *list, long last, long x) {
    for (long p = 0; p <= last; ++p)
        if (list[p] == x) return p;
    return -1;
}

}  // namespace

extern "C" {

// Counts first, then fills an array of exactly that size. count starts at -1 because it is a
// highest index; when all points are deleted the result is null with last -1 and still succeeds.
short N_tesbap(long **lists, long * /*listLast*/, long n, long **points, long *last,
               AllocationStack *stack) {
    long count = -1;
    for (long j = 0; j <= n; ++j)
        if (!deleted(lists, j)) ++count;
    long *out = nullptr;
    if (count >= 0) {
        if (!(out = S_geti1d(count, stack))) return 1;
        long k = 0;
        for (long j = 0; j <= n; ++j)
            if (!deleted(lists, j)) out[k++] = j;
    }
    *points = out;
    *last = count;
    return 0;
}

// An edge stands in the lists of both its ends and is taken from the end with the lower index. The
// same comparison drops the -1 separators, since j is never negative.
short N_tesbae(long **lists, long *listLast, long n, long **first, long **second, long *last,
               AllocationStack *stack) {
    LocalStack local;
    // One entry yields at most one pair, so the entry total bounds the work arrays; the final size
    // is known only after the scan.
    const long size = std::max(4 * n + 1, total_entries(lists, listLast, n)) - 1;
    long *a = S_geti1d(std::max(size, 0L), local);
    long *b = a ? S_geti1d(std::max(size, 0L), local) : nullptr;
    if (!b) return 1;
    long h = -1;
    for (long j = 0; j <= n; ++j) {
        if (deleted(lists, j)) continue;
        for (long k = 0; k <= listLast[j]; ++k)
            if (j < lists[j][k]) {
                ++h;
                a[h] = j;
                b[h] = lists[j][k];
            }
    }
    if (copy_out<2>({a, b}, h, {first, second}, stack)) return 1;
    *last = h;
    return 0;
}

// Two consecutive neighbours e, f of j span the triangle j, e, f, which its three corners all see.
// It is kept only from its smallest corner: 2, 5, 9 is taken at point 2, while points 5 and 9 see
// 5, 9, 2 and 9, 2, 5 and fail the test.
short N_tesbat(long **lists, long *listLast, long n, long **first, long **second, long **third,
               long *last, AllocationStack *stack) {
    LocalStack local;
    const long size = std::max(2 * n + 1, total_entries(lists, listLast, n));
    long **T = S_geti2d(2, std::max(size - 1, 0L), local);
    if (!T) return 1;
    long h = -1;
    for (long j = 0; j <= n; ++j) {
        if (deleted(lists, j)) continue;
        // Stops one short because each step reads k + 1. In a closed list the repeated first entry
        // supplies the triangle that closes the ring.
        for (long k = 0; k < listLast[j]; ++k) {
            const long e = lists[j][k], f = lists[j][k + 1];
            // A separator in either place fails this test, so no triangle spans two runs.
            if (j < e && j < f) {
                ++h;
                T[0][h] = j;
                T[1][h] = e;
                T[2][h] = f;
            }
        }
    }
    if (copy_out<3>({T[0], T[1], T[2]}, h, {first, second, third}, stack)) return 1;
    *last = h;
    return 0;
}

// With counter-clockwise lists, the entry after j in the list of i is the apex on one side of the
// edge, and the entry after i in the list of j the apex on the other. A deleted end gives last -1
// with the arrays untouched; points that are not neighbours are an index error.
short N_tesblt(long **lists, long *listLast, long n, long i, long j, long **first,
               long **second, long **third, long *last, AllocationStack *stack) {
    static const char *const name = "N_TESBLT";
    if (check_points(n, {i, j}, name)) return 1;
    if (deleted(lists, i) || deleted(lists, j)) {
        *last = -1;
        return 0;
    }
    const long p = position_of(lists[i], listLast[i], j);
    if (p < 0) return fail(KW_ERR_INDEX, name);
    const long q = position_of(lists[j], listLast[j], i);
    if (q < 0) return fail(KW_ERR_INDEX, name);
    long t[3][2];
    long h = -1;
    // At the end of a run there is no apex, so a boundary edge gives one triangle.
    if (p < listLast[i] && lists[i][p + 1] != -1) {
        ++h;
        t[0][h] = i;
        t[1][h] = j;
        t[2][h] = lists[i][p + 1];
    }
    if (q < listLast[j] && lists[j][q + 1] != -1) {
        ++h;
        t[0][h] = j;
        t[1][h] = i;
        t[2][h] = lists[j][q + 1];
    }
    if (h < 0) return fail(KW_ERR_INDEX, name);
    if (copy_out<3>({t[0], t[1], t[2]}, h, {first, second, third}, stack)) return 1;
    *last = h;
    return 0;
}

short N_tesbpl(long **lists, long *listLast, long n, long i, long **first, long **second,
               long *last, AllocationStack *stack) {
    if (check_points(n, {i}, "N_TESBPL")) return 1;
    if (deleted(lists, i) || listLast[i] < 0) {
        *last = -1;
        return 0;
    }
    // Entry 0 is not -1 here, so h ends at 0 or more and the allocations below are never empty.
    long h = -1;
    for (long k = 0; k <= listLast[i]; ++k) h += lists[i][k] != -1;
    long *a = S_geti1d(h, stack);
    long *b = a ? S_geti1d(h, stack) : nullptr;
    if (!b) return 1;
    std::fill(a, a + h + 1, i);
    std::copy_if(lists[i], lists[i] + listLast[i] + 1, b, [](long x) { return x != -1; });
    *first = a;
    *second = b;
    *last = h;
    return 0;
}

// Copies the list as it stands, separators and closing repeat included, so last + 1 can exceed the
// number of distinct neighbours.
short N_tesbpp(long **lists, long *listLast, long n, long i, long **neighbours, long *last,
               AllocationStack *stack) {
    if (check_points(n, {i}, "N_TESBPP")) return 1;
    if (deleted(lists, i) || listLast[i] < 0) {
        *last = -1;
        return 0;
    }
    const long h = listLast[i];
    long *a = S_geti1d(h, stack);
    if (!a) return 1;
    std::copy(lists[i], lists[i] + h + 1, a);
    *neighbours = a;
    *last = h;
    return 0;
}

short N_tesbpt(long **lists, long *listLast, long n, long i, long **first, long **second,
               long **third, long *last, AllocationStack *stack) {
    if (check_points(n, {i}, "N_TESBPT")) return 1;
    if (deleted(lists, i) || listLast[i] < 1) {
        *last = -1;
        return 0;
    }
    const long *L = lists[i];
    long h = -1;
    // Counts adjacent pairs without a separator: 4, 7, -1, 9, 2 has two, so h is 1. The filling
    // loop below must use the same condition.
    for (long k = 0; k < listLast[i]; ++k) h += (L[k] != -1 && L[k + 1] != -1);
    if (h < 0) {
        *last = -1;
        return 0;
    }
    long *a = S_geti1d(h, stack);
    long *b = a ? S_geti1d(h, stack) : nullptr;
    long *c = b ? S_geti1d(h, stack) : nullptr;
    if (!c) return 1;
    long w = 0;
    for (long k = 0; k < listLast[i]; ++k)
        if (L[k] != -1 && L[k + 1] != -1) {
            a[w] = i;
            b[w] = L[k];
            c[w] = L[k + 1];
            ++w;
        }
    *first = a;
    *second = b;
    *third = c;
    *last = h;
    return 0;
}

// Asks N_tesblt for both triangles at each edge and keeps the one that is not the given triangle,
// so at most three result. Corners that are not joined by an edge fail with the error of N_tesblt.
short N_tesbtt(long **lists, long *listLast, long n, long i, long j, long k, long **first,
               long **second, long **third, long *last, AllocationStack *stack) {
    if (check_points(n, {i, j, k}, "N_TESBTT")) return 1;
    if (deleted(lists, i) || deleted(lists, j) || deleted(lists, k)) {
        *last = -1;
        return 0;
    }
    const long edges[3][3] = {{i, j, k}, {j, k, i}, {k, i, j}};  // ends, opposite point
    long t[3][3];
    long h = -1;
    for (const auto &e : edges) {
        LocalStack local;
        long *a = nullptr, *b = nullptr, *c = nullptr, m = -1;
        if (N_tesblt(lists, listLast, n, e[0], e[1], &a, &b, &c, &m, local)) return 1;
        // A single triangle means a boundary edge with nothing across it.
        if (m != 1) continue;
        // The given triangle is recognised by its opposite point, so its corners may come in
        // either orientation. For 0, 1, 2 and edge 0-1 with apexes 2 and 5, c[0] is 2 and the
        // second triangle, 1, 0, 5, is taken.
        const int pick = (c[0] == e[2]) ? 1 : 0;
        ++h;
        t[0][h] = a[pick];
        t[1][h] = b[pick];
        t[2][h] = c[pick];
    }
    if (h >= 0 && copy_out<3>({t[0], t[1], t[2]}, h, {first, second, third}, stack)) return 1;
    *last = h;
    return 0;
}

}  // extern "C"
