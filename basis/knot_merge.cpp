// Merging and comparing knot vectors: for two vectors (N_kntkvm) or an
// array of them (N_kntmer, N_kntmik, N_kntmrt), the knots each vector lacks
// for a common knot vector. The array merges also snap, average or re-range
// the caller's vectors in place so that the later insertions give exactly
// equal vectors.
//
// Every run scan stops at the last knot of its vector, and every scan loop
// stops with error 14 when a pass would make no progress, so that vectors
// outside what the merges presuppose cannot make them read past an array
// or loop.
#include <algorithm>
#include <cmath>

#include "basis/knot_lists_internal.h"

namespace {

using namespace knotwork::detail;

// Tolerance of the snapping merge.
constexpr double kSnapTol = 1e-8;

// The last index of the run of exactly equal knots that starts at i, never
// beyond the last knot m.
template <class Read>
long run_last(const Read &u, long i, long m) {
    long e = i;
    while (e < m && u(e + 1) == u(e)) ++e;
    return e;
}

// The two-vector walk over the interior knots: add1 receives what the
// first vector lacks, add2 what the second lacks. A vector whose interior
// is exhausted compares above every knot of the other.
template <class Read1, class Read2, class Sink1, class Sink2>
void walk_pair(const Read1 &u1, long m1, const Read2 &u2, long m2, long p, Sink1 &add1,
               Sink2 &add2) {
    long i = p + 1;
    long j = p + 1;
    while (i < m1 - p || j < m2 - p) {
        const bool done1 = i >= m1 - p;
        const bool done2 = j >= m2 - p;
        if (!done1 && !done2 && std::fabs(u1(i) - u2(j)) < PTOL) {
            const long ie = run_last(u1, i, m1);
            const long je = run_last(u2, j, m2);
            const long s1 = ie - i + 1;
            const long s2 = je - j + 1;
            for (long c = s1; c < s2; ++c) add1(u2(je));
            for (long c = s2; c < s1; ++c) add2(u1(ie));
            i = ie + 1;
            j = je + 1;
        } else if (done2 || (!done1 && u1(i) < u2(j))) {
            const long ie = run_last(u1, i, m1);
            for (long c = i; c <= ie; ++c) add2(u1(i));
            i = ie + 1;
        } else {
            const long je = run_last(u2, j, m2);
            for (long c = j; c <= je; ++c) add1(u2(j));
            j = je + 1;
        }
    }
}

struct Counter {
    long count = 0;
    void operator()(double) { ++count; }
};

struct Writer {
    KnotVector *out;
    long count = 0;
    void operator()(double v) { out->U[count++] = v; }
};

// The scan state of the array merges: one position per vector (in the
// frame for a few vectors, else on local), one list per vector with room for
// T+1 knots on the caller's stack: knot-vector records of S_getkn2, or, when
// frame lists are given and the set is small enough, records in those and
// the knots of all lists in one block.
class ArrayScan {
public:
    ArrayScan(KnotVector **vectors, long n) : vectors_(vectors), n_(n) {}

    short prepare(AllocationStack *local, AllocationStack *stack,
                  FrameMergeLists *frame = nullptr) {
        long T = 0;
        for (long k = 0; k <= n_; ++k) T += vectors_[k]->m;
        room_ = T;
        const bool few = n_ < kFrameMergeVectors;
        pos = few ? pos_frame_ : S_geti1d(n_, local);
        if (!pos) return 1;
        mult = few ? mult_frame_ : S_geti1d(n_, local);
        if (!mult) return 1;
        if (frame && few) {
            // n_ < kFrameMergeVectors and T counts knots held in memory:
            // the size cannot overflow.
            double *knots = S_getr1d((n_ + 1) * (T + 1) - 1, stack);
            if (!knots) return 1;
            for (long k = 0; k <= n_; ++k) {
                frame->records[k] = KnotVector{-1, knots + k * (T + 1)};
                frame->lists[k] = &frame->records[k];
            }
            lists = frame->lists;
        } else {
            lists = S_getkn2(T, n_, stack);
            if (!lists) return 1;
        }
        for (long k = 0; k <= n_; ++k) {
            pos[k] = 0;
            U_defknt(lists[k], -1);
        }
        return 0;
    }
    double knot(long k) const { return vectors_[k]->U[pos[k]]; }
    double *knots(long k) const { return vectors_[k]->U; }
    long last(long k) const { return vectors_[k]->m; }
    // The smallest current knot.
    double smallest() const {
        double v = knot(0);
        for (long k = 1; k <= n_; ++k)
            if (knot(k) < v) v = knot(k);
        return v;
    }
    // True when some vector has passed its last knot.
    bool any_passed() const {
        for (long k = 0; k <= n_; ++k)
            if (pos[k] > last(k)) return true;
        return false;
    }
    // Appends v to list k `copies` times; false when that would pass the
    // list's room.
    bool append(long k, double v, long copies) {
        KnotVector *list = lists[k];
        if (list->m + copies > room_) return false;
        for (long c = 0; c < copies; ++c) list->U[++list->m] = v;
        return true;
    }

    long *pos = nullptr;
    long *mult = nullptr;
    KnotVector **lists = nullptr;

private:
    KnotVector **vectors_;
    long n_;
    long room_ = 0;
    long pos_frame_[kFrameMergeVectors];
    long mult_frame_[kFrameMergeVectors];
};

// 1 while some vector still has its position below its highest index.
short scan_pending(const long *pos, KnotVector *const *vectors, long n) {
    for (long k = 0; k <= n; ++k)
        if (pos[k] < vectors[k]->m) return 1;
    return 0;
}

// Knots within tol of v count as v; the knot that is v always does, so a
// tolerance of 0 or less compares exactly.
bool matches(double x, double v, double tol) { return x == v || std::fabs(x - v) < tol; }

// Re-ranges a vector onto [low, high] (end runs of p+1 knots set exactly);
// false when the vector is too short for p or has no range to map.
bool rerange(KnotVector *knots, long p, double low, double high) {
    double *U = knots->U;
    const long m = knots->m;
    if (p < 0 || m < 2 * p + 1 || !(U[m] != U[0])) return false;
    Interval range;
    G_makitv(&range, low, high);
    N_kntsca(knots, static_cast<short>(p), range);
    return true;
}

// The passes of the merges that list the largest multiplicity of every
// value: each pass takes the smallest current knot v, measures every
// vector's run at v (run(U, pos, last, v), 0 when its knot does not match),
// chooses the pass value from v and the matched runs (value(v, sum of their
// knots, count)), writes it over every matched run, appends it to each list
// as often as that vector's run falls short of the longest one, and moves
// the matched vectors past their runs.
template <class Pending, class Run, class Value>
short multiplicity_merge(KnotVector **vectors, long n, KnotVector ***out, AllocationStack *stack,
                         const char *name, Pending pending, Run run, Value value,
                         FrameMergeLists *frame = nullptr) {
    if (n < 0) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    ArrayScan scan(vectors, n);
    if (scan.prepare(local, stack, frame)) return 1;
    while (pending(scan.pos, vectors, n)) {
        // A vector that has passed its last knot while another still has
        // knots: the vectors end at different values.
        if (scan.any_passed()) return fail(KW_ERR_ARGUMENT, name);
        const double v = scan.smallest();
        long M = 0;
        long matched = 0;
        double sum = 0.0;
        for (long k = 0; k <= n; ++k) {
            const double x = scan.knot(k);
            scan.mult[k] = run(scan.knots(k), scan.pos[k], scan.last(k), v);
            if (scan.mult[k] == 0) continue;
            M = std::max(M, scan.mult[k]);
            sum += x;
            ++matched;
        }
        if (matched == 0) return fail(KW_ERR_ARGUMENT, name);
        const double a = value(v, sum, matched);
        for (long k = 0; k <= n; ++k) {
            double *U = scan.knots(k);
            for (long e = scan.pos[k]; e < scan.pos[k] + scan.mult[k]; ++e) U[e] = a;
            if (!scan.append(k, a, M - scan.mult[k])) return fail(KW_ERR_ARGUMENT, name);
            scan.pos[k] += scan.mult[k];
        }
    }
    *out = scan.lists;
    return 0;
}

}  // namespace

extern "C" {

short L_notdon(long *positions, KnotVector **vectors, long n) {
    return scan_pending(positions, vectors, n);
}

short L_notfi1(long *positions, KnotVector **vectors, long n) {
    return scan_pending(positions, vectors, n);
}

short L_notfi2(long *positions, KnotVector **vectors, long n) {
    return scan_pending(positions, vectors, n);
}

}  // extern "C"

namespace knotwork::detail {

// The merge of N_kntmer. A vector's run at v: its knot within the
// tolerance of v and every next knot closer than the tolerance to the
// (already snapped) current one, all snapped to v in place.
short snap_merge(KnotVector **vectors, long n, KnotVector ***out, AllocationStack *stack,
                 FrameMergeLists *frame) {
    auto snap_run = [](double *U, long pos, long last, double v) -> long {
        if (!matches(U[pos], v, kSnapTol)) return 0;
        long e = pos;
        U[e] = v;
        while (e < last && std::fabs(U[e + 1] - U[e]) < kSnapTol) U[++e] = v;
        return e - pos + 1;
    };
    return multiplicity_merge(vectors, n, out, stack, "N_KNTMER", L_notdon, snap_run,
                              [](double v, double, long) { return v; }, frame);
}

short merge_knots_listed(KnotVector **vectors, long n, FrameMergeLists &frame, KnotVector ***out,
                         AllocationStack *stack) {
    return snap_merge(vectors, n, out, stack, &frame);
}

short merge_missing_knots(KnotVector *K1, KnotVector *K2, short p, KnotVector *add1,
                          KnotVector *add2, const char *name) {
    if (p < 0 || p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
    if (K1->m < 2 * p + 1 || K2->m < 2 * p + 1) return fail(KW_ERR_KNOTS, name);
    const double *U1 = K1->U;
    const double *U2 = K2->U;
    const long m1 = K1->m;
    const long m2 = K2->m;
    const int moved = vector_to_move(K1, K2);
    if (moved < 0) return fail(KW_ERR_KNOTS, name);

    // A dry walk over the knots as they will be after the re-ranging
    // measures both lists; nothing is written unless both fit.
    auto plain1 = [U1](long k) { return U1[k]; };
    auto plain2 = [U2](long k) { return U2[k]; };
    Counter c1, c2;
    walk_as_matched(K1, p, K2, p, moved, [&](const auto &r1, const auto &r2) {
        walk_pair(r1, m1, r2, m2, p, c1, c2);
    });
    if (check_room(add1, c1.count, name) || check_room(add2, c2.count, name)) return 1;

    if (moved == 1) rerange(K1, p, U2[0], U2[m2]);
    if (moved == 2) rerange(K2, p, U1[0], U1[m1]);
    Writer w1{add1};
    Writer w2{add2};
    walk_pair(plain1, m1, plain2, m2, p, w1, w2);
    U_defknt(add1, w1.count - 1);
    U_defknt(add2, w2.count - 1);
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

void N_kntkvm(KnotVector *K1, KnotVector *K2, short p, KnotVector *add1, KnotVector *add2) {
    static const char *const name = "N_KNTKVM";
    if (check_degree_and_knots(K1, p, name) || check_degree_and_knots(K2, p, name)) return;
    merge_missing_knots(K1, K2, p, add1, add2, name);
}

short N_kntmer(KnotVector **vectors, long n, KnotVector ***out, AllocationStack *stack) {
    return knotwork::detail::snap_merge(vectors, n, out, stack, nullptr);
}

short N_kntmik(KnotVector **vectors, long n, double tol, KnotVector ***out,
               AllocationStack *stack) {
    static const char *const name = "N_KNTMIK";
    if (n < 0) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    ArrayScan scan(vectors, n);
    if (scan.prepare(local, stack)) return 1;
    // d_k: the last knot equal to the first; the common range [lo, hi].
    double lo = vectors[0]->U[0];
    double hi = vectors[0]->U[vectors[0]->m];
    for (long k = 0; k <= n; ++k) {
        const double *U = vectors[k]->U;
        const long m = vectors[k]->m;
        long d = 0;
        while (d < m && U[d + 1] == U[0]) ++d;
        scan.mult[k] = d;
        if (U[0] < lo) lo = U[0];
        if (U[m] > hi) hi = U[m];
    }
    for (long k = 0; k <= n; ++k) {
        const double *U = vectors[k]->U;
        const long m = vectors[k]->m;
        if (std::fabs(U[0] - lo) > tol || std::fabs(U[m] - hi) > tol) {
            if (!rerange(vectors[k], scan.mult[k], lo, hi)) return fail(KW_ERR_KNOTS, name);
        }
    }
    for (long k = 0; k <= n; ++k) {
        const double *U = vectors[k]->U;
        const long m = vectors[k]->m;
        const long start = scan.mult[k] + 1;
        scan.pos[k] = start <= m ? run_last([U](long e) { return U[e]; }, start, m) : m;
    }
    while (L_notfi1(scan.pos, vectors, n)) {
        const double v = scan.smallest();
        bool advanced = false;
        for (long k = 0; k <= n; ++k) {
            const double *U = scan.knots(k);
            if (!matches(U[scan.pos[k]], v, tol)) {
                if (!scan.append(k, v, 1)) return fail(KW_ERR_ARGUMENT, name);
            } else if (scan.pos[k] < scan.last(k)) {
                scan.pos[k] = run_last([U](long e) { return U[e]; }, scan.pos[k] + 1, scan.last(k));
                advanced = true;
            }
        }
        if (!advanced) return fail(KW_ERR_ARGUMENT, name);
    }
    *out = scan.lists;
    return 0;
}

short N_kntmrt(KnotVector **vectors, long n, double tol, KnotVector ***out,
               AllocationStack *stack) {
    // A vector's run at v: the exactly equal knots from its knot when that
    // is within tol of v; the pass value is the mean of the matched runs.
    auto exact_run = [tol](double *U, long pos, long last, double v) -> long {
        if (!matches(U[pos], v, tol)) return 0;
        return run_last([U](long i) { return U[i]; }, pos, last) - pos + 1;
    };
    return multiplicity_merge(vectors, n, out, stack, "N_KNTMRT", L_notfi2, exact_run,
                              [](double, double sum, long matched) { return sum / matched; });
}

}  // extern "C"
