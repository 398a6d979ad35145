// Two operations on point polylines: the parallel offset in the xy plane
// by a signed distance (each vertex moves to the meeting point of its two
// offset legs), and the mean point and mean turning normal of a polyline.

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"
#include "core/overflow_guard.h"
#include "numerics/turning_normals.h"

namespace {

using knotwork::detail::division_unsafe;
using knotwork::detail::dot;
using knotwork::detail::fail;

constexpr const char *kOffsetName = "G_POLOFF";

// A leg of the polyline moved sideways: its unit xy normal (to the left of
// the direction of travel) and the unbounded line through A + d N along the
// leg.
struct OffsetLeg {
    Point normal;
    Line line;
};

short offset_leg(const Point &A, const Point &B, double d, OffsetLeg &leg) {
    leg.normal = Point{-(B.y - A.y), B.x - A.x, 0.0};
    if (G_vecnip(&leg.normal) != 0) return 1;  // a leg without xy extent
    Point base, dir;
    G_vecpfv(A, d, leg.normal, &base);
    G_vecdif(B, A, &dir);
    G_makln2(&leg.line, base, dir, 0);
    return 0;
}

// The offset of vertex V between the legs `before` and `after`: where their
// offset lines meet. Parallel legs that run on have no meeting point; the
// vertex then moves along their common normal. Legs that turn back on each
// other have no offset vertex at all (error 14).
short offset_vertex(const OffsetLeg &before, const OffsetLeg &after, const Point &V, double d,
                    Point *out) {
    Point X;
    double t1, t2;
    short found = 0;
    if (G_intlnl(before.line, after.line, &X, &t1, &t2, &found) != 0) return 1;
    if (found == 0) {
        if (dot(before.normal, after.normal) < 0.0) return fail(KW_ERR_ARGUMENT, kOffsetName);
        G_vecpfv(V, d, after.normal, &X);
    }
    *out = X;
    return 0;
}

}  // namespace

extern "C" {

short G_poloff(PointPolyline *in, double distance, PointPolyline *out) {
    if (in == nullptr || out == nullptr || in->pts == nullptr || out->pts == nullptr)
        return fail(KW_ERR_ARGUMENT, kOffsetName);
    const long n = in->n;
    if (n < 1 || out->n < n) return fail(KW_ERR_ARGUMENT, kOffsetName);
    const bool closed = G_ispplc(in) != 0;
    const Point *P = in->pts;
    Point *Q = out->pts;  // may be P: every vertex is read before it is written
    OffsetLeg first, previous;
    if (offset_leg(P[0], P[1], distance, first) != 0) return 1;
    if (!closed) G_vecpfv(P[0], distance, first.normal, &Q[0]);
    previous = first;
    for (long i = 1; i < n; ++i) {
        OffsetLeg leg;
        if (offset_leg(P[i], P[i + 1], distance, leg) != 0) return 1;
        if (offset_vertex(previous, leg, P[i], distance, &Q[i]) != 0) return 1;
        previous = leg;
    }
    if (closed) {
        if (offset_vertex(previous, first, P[0], distance, &Q[0]) != 0) return 1;
        Q[n] = Q[0];
    } else {
        G_vecpfv(P[n], distance, previous.normal, &Q[n]);
    }
    out->n = n;
    return 0;
}

short G_polpln(Point *points, long n, Point *mean, Point *normal) {
    static const char *const kName = "G_POLPLN";
    if (points == nullptr || n < 2) return fail(KW_ERR_ARGUMENT, kName);
    Point sum{0.0, 0.0, 0.0};
    for (long i = 0; i <= n; ++i) G_vecsum(sum, points[i], &sum);
    const knotwork::detail::TurningNormals turns = knotwork::detail::sum_turning_normals(
        points, n, knotwork::detail::NormalSide::kFirstNormal);
    if (!turns.any()) return fail(KW_ERR_ARGUMENT, kName);
    const Point N = turns.mean();
    if (division_unsafe(1.0, std::sqrt(dot(N, N)))) return fail(KW_ERR_ZERO_VECTOR, kName);
    G_vecsca(sum, 1.0 / (static_cast<double>(n) + 1.0), mean);
    *normal = N;
    return 0;
}

}  // extern "C"
