// Elementary surface transformations and control-net queries, checked on
// the evaluated surface.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/elementary_fixtures.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwelem::off_plane;
using kwelem::point_at;
using kwelem::rational_surface;
using kwelem::rotate;
using kwelem::Stack;
using kwtest::add;
using kwtest::cross3;
using kwtest::dist3;
using kwtest::dot3;
using kwtest::expect_error;
using kwtest::expect_point_near;
using kwtest::scale;
using kwtest::sub;
using kwtest::TestSurface;

constexpr double kPi = 3.14159265358979323846;

// A flat (2-D) non-rational bilinear-by-quadratic surface.
TestSurface flat_surface() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 1; ++i) {
        std::vector<ControlPoint> row;
        // Row 0 is (1, 0), (1, 0.5), (1, 1) and row 1 is (2, 1), (2, 1.5), (2, 2). The tests below
        // take their expected numbers from these points, so changing the formula means changing
        // those too.
        for (int j = 0; j <= 2; ++j)
            row.push_back(ControlPoint{1.0 + i, 0.5 * j + i, KW_ABSENT_Z, KW_ABSENT_W});
        rows.push_back(row);
    }
    return TestSurface(rows, 1, 2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1});
}

struct Sample {
    double u, v;
};

// Returns (count + 1) squared samples with v running fastest, both ends of each knot range
// included. The step divides by count, so count must be positive.
std::vector<Sample> grid(Surface *s, int count) {
    const double u0 = s->uknt->U[0], u1 = s->uknt->U[s->uknt->m];
    const double v0 = s->vknt->U[0], v1 = s->vknt->U[s->vknt->m];
    std::vector<Sample> out;
    for (int a = 0; a <= count; ++a)
        for (int b = 0; b <= count; ++b)
            out.push_back({u0 + (u1 - u0) * a / count, v0 + (v1 - v0) * b / count});
    return out;
}

TEST(SurfaceReversal, BothDirectionsInPlaceAndSeparate) {
    Stack stack;
    // Each pass builds fresh surfaces, so the second direction does not start from a net already
    // reversed in the first.
    for (short dir = 1; dir <= 2; ++dir) {
        auto original = rational_surface();
        auto in_place = rational_surface();
        Surface separate = kwelem::empty_surface();
        ASSERT_EQ(N_surrev(original.get(), dir, &separate, stack.get()), 0);
        ASSERT_EQ(N_surrev(in_place.get(), dir, in_place.get(), stack.get()), 0);
        Surface *s = original.get();
        // Reversal sends u to U[0] + U[mu] - u. The u range 0..2 gives the sum 2 and the v range
        // -1..1 gives 0, so the point once at u = 0.5 is now found at u = 1.5.
        const double cu = 2.0;  // U[0] + U[mu]
        const double cv = 0.0;  // V[0] + V[mv]
        for (const Sample &t : grid(s, 8)) {
            const Point want = point_at(s, t.u, t.v);
            const double u = dir == 1 ? cu - t.u : t.u;
            const double v = dir == 2 ? cv - t.v : t.v;
            expect_point_near(point_at(&separate, u, v), want, 1e-13);
            expect_point_near(point_at(in_place.get(), u, v), want, 1e-13);
        }
        // Both calls should move the same numbers to the same places, so the nets are compared
        // exactly. A swap that overwrote a row or column before reading it would show up in the
        // in-place result.
        for (long i = 0; i <= 4; ++i)
            for (long j = 0; j <= 4; ++j) {
                const ControlPoint &a = separate.net->Pw[i][j];
                const ControlPoint &b = in_place.get()->net->Pw[i][j];
                EXPECT_EQ(a.wx, b.wx);
                EXPECT_EQ(a.w, b.w);
            }
        // The other direction's knots are untouched, the input too.
        KnotVector *other = dir == 1 ? in_place.get()->vknt : in_place.get()->uknt;
        KnotVector *source = dir == 1 ? s->vknt : s->uknt;
        for (long e = 0; e <= other->m; ++e) EXPECT_EQ(other->U[e], source->U[e]);
        // The in-place call worked on another surface, so this knot could change only if the call
        // with a separate output had written to its input.
        EXPECT_EQ(s->uknt->U[3], 0.4);
    }
    // The reflected knots: U = 0,0,0,0.4,1.5,2,2,2 reversed gives 0.5 and 1.6.
    auto surface = rational_surface();
    ASSERT_EQ(N_surrev(surface.get(), 1, surface.get(), stack.get()), 0);
    // Knot e becomes U[0] + U[7] - U[7 - e]. Index 3 therefore takes 2 - 1.5 = 0.5 and index 4
    // takes 2 - 0.4 = 1.6, which keeps the vector ascending.
    EXPECT_NEAR(surface.get()->uknt->U[3], 0.5, 1e-15);
    EXPECT_NEAR(surface.get()->uknt->U[4], 1.6, 1e-15);
}

TEST(SurfaceReversal, TwiceRestoresTheSurface) {
    Stack stack;
    auto original = rational_surface();
    auto twice = rational_surface();
    for (short dir = 1; dir <= 2; ++dir) {
        ASSERT_EQ(N_surrev(twice.get(), dir, twice.get(), stack.get()), 0);
        ASSERT_EQ(N_surrev(twice.get(), dir, twice.get(), stack.get()), 0);
    }
    // Control points are only moved, so two reversals must restore them bit for bit. The knots go
    // through a subtraction each time and may pick up rounding, hence the tolerance in the next
    // loop.
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 4; ++j) {
            EXPECT_EQ(twice.rows()[i][j].wx, original.rows()[i][j].wx);
            EXPECT_EQ(twice.rows()[i][j].w, original.rows()[i][j].w);
        }
    for (long e = 0; e <= 8; ++e)
        EXPECT_NEAR(twice.get()->vknt->U[e], original.get()->vknt->U[e], 1e-15);
    // Without interior knots only the columns are reversed.
    auto flat = flat_surface();
    ASSERT_EQ(N_surrev(flat.get(), 2, flat.get(), stack.get()), 0);
    // Row 1 had wy = 1, 1.5, 2 and now reads 2, 1.5, 1.
    EXPECT_EQ(flat.rows()[1][0].wy, 2.0);
    EXPECT_EQ(flat.rows()[1][2].wy, 1.0);
}

TEST(SurfaceReversal, Refusals) {
    Stack stack;
    auto s = rational_surface();
    Surface out = kwelem::empty_surface();
    // Directions are 1 for u and 2 for v; the values just outside that range are tried, once with
    // a separate output and once in place.
    EXPECT_EQ(N_surrev(s.get(), 3, &out, stack.get()), 1);
    expect_error(13, "N_SURREV");
    EXPECT_EQ(N_surrev(s.get(), 0, s.get(), stack.get()), 1);
    expect_error(13, "N_SURREV");
    Surface small = kwelem::empty_surface();
    // The record has columns 0..3 where the surface needs 0..4. Its rows and both knot vectors are
    // large enough, so only the column count can cause the refusal.
    ASSERT_EQ(U_getsur(&small, 4, 3, 2, 3, 7, 8, stack.get()), 0);
    EXPECT_EQ(N_surrev(s.get(), 1, &small, stack.get()), 1);
    expect_error(9, "N_SURREV");
    kwtest::for_each_heap_failure([&](AllocationStack *a) {
        Surface result = kwelem::empty_surface();
        return N_surrev(s.get(), 2, &result, a) == 1;
    });
}

TEST(SurfaceTransform, RotationIsRigid) {
    auto original = rational_surface();
    auto rotated = rational_surface();
    const Point Q{0.5, 1, -1};
    const Point D{2, -1, 2};
    ASSERT_EQ(N_surrot(rotated.get(), -63.0, Q, D), 0);
    // D has length sqrt(4 + 1 + 4) = 3, and the reference rotation is given the unit axis.
    // N_surrot gets D unscaled, so the comparison also shows that the length of the axis does not
    // affect the result.
    const Point k = scale(1.0 / 3.0, D);
    const auto samples = grid(original.get(), 6);
    for (size_t i = 0; i < samples.size(); ++i) {
        const Point P = point_at(original.get(), samples[i].u, samples[i].v);
        const Point R = point_at(rotated.get(), samples[i].u, samples[i].v);
        expect_point_near(R, rotate(P, Q, k, -63.0 * kPi / 180.0), 1e-12);
        // Pairs each sample with another one spread over the grid: with 49 samples, i = 0 goes
        // with 5 and i = 1 with 16. Equal distances before and after show that the map is rigid,
        // independently of the reference rotation.
        const Sample &o = samples[(i * 11 + 5) % samples.size()];
        EXPECT_NEAR(dist3(R, point_at(rotated.get(), o.u, o.v)),
                    dist3(P, point_at(original.get(), o.u, o.v)), 1e-12);
    }
    auto flat = flat_surface();
    ASSERT_EQ(N_surrot(flat.get(), 90.0, Point{0, 0, 0}, Point{0, 0, 1}), 0);
    // A quarter turn about the z axis takes (1, 0) to (0, 1). This axis keeps the surface in its
    // plane, so the z marker must survive and not be treated as a coordinate.
    EXPECT_NEAR(flat.rows()[0][0].wx, 0.0, 1e-15);
    EXPECT_NEAR(flat.rows()[0][0].wy, 1.0, 1e-15);
    EXPECT_EQ(flat.rows()[0][0].wz, KW_ABSENT_Z);
    // A zero axis has no direction. The error is recorded under the name of the vector routine,
    // not under N_SURROT.
    EXPECT_EQ(N_surrot(flat.get(), 90.0, Point{0, 0, 0}, Point{0, 0, 0}), 1);
    expect_error(17, "G_VECNIP");
}

TEST(SurfaceTransform, AffineMapsOfTheControlNet) {
    Stack stack;
    auto original = rational_surface();
    auto moved = rational_surface();
    auto scaled = rational_surface();
    auto mapped = rational_surface();
    auto weighted = rational_surface();
    const Point v{1, -2, 0.5};
    const Point centre{0.5, 0.5, 0.5};
    const Point f{-1, 2, 0.25};
    N_surtrl(moved.get(), v);
    N_sursca(scaled.get(), centre, f);
    N_surswe(weighted.get(), 2.0);
    RealMatrix T;
    // The matrix record is initialised before memory is requested for it. The sizes are highest
    // indices, so 3, 3 gives the 4 by 4 matrix filled below.
    M_inirma(&T);
    ASSERT_EQ(M_getrma(&T, 3, 3, KW_MATRIX_FULL, 0, stack.get()), 0);
    // With points as columns this maps (x, y, z) to (2 - y, x, 3z - 1), for example (1, 2, 3) to
    // (0, 1, 8). The last row 0, 0, 0, 1 leaves the weights alone.
    const double rows[4][4] = {{0, -1, 0, 2}, {1, 0, 0, 0}, {0, 0, 3, -1}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) T.rows[i][j] = rows[i][j];
    N_surtra(mapped.get(), &T);
    // An affine map of the control points moves every surface point by the same map at unchanged
    // parameters, so each result is compared with the mapped original point.
    for (const Sample &t : grid(original.get(), 7)) {
        const Point P = point_at(original.get(), t.u, t.v);
        expect_point_near(point_at(moved.get(), t.u, t.v), add(P, v), 1e-12);
        const Point d = sub(P, centre);
        // Each axis is scaled about the centre by its own factor. The -1 in x mirrors: x = 2 goes
        // to 0.5 - 1.5 = -1.
        expect_point_near(point_at(scaled.get(), t.u, t.v),
                          Point{centre.x + f.x * d.x, centre.y + f.y * d.y, centre.z + f.z * d.z},
                          1e-12);
        Point want;
        A_trapoi(&T, P, &want);
        expect_point_near(point_at(mapped.get(), t.u, t.v), want, 1e-12);
        expect_point_near(point_at(weighted.get(), t.u, t.v), P, 1e-14);
    }
    // A common factor on the weighted coordinates and weights cancels in the division, so the
    // points above would also match if the call did nothing. This line shows that the weights did
    // change.
    EXPECT_EQ(weighted.rows()[3][2].w, 2.0 * original.rows()[3][2].w);
    // A flat surface stays flat.
    auto flat = flat_surface();
    N_surtrl(flat.get(), v);
    EXPECT_EQ(flat.rows()[1][1].wz, KW_ABSENT_Z);
    // The control point (2, 1.5) moves by 1 in x to 3. The z part of the translation, 0.5, has no
    // stored coordinate to go to.
    EXPECT_EQ(flat.rows()[1][1].wx, 3.0);
}

TEST(SurfaceTransform, RerangingTheKnots) {
    auto original = rational_surface();
    auto same = rational_surface();
    N_surkts(same.get(), 0.0, 2.0, -1.0, 1.0);
    // Asking for the range the knots already have must return them exactly, without rounding from
    // a rescale; hence EXPECT_EQ. The v-only case below expects the same of u.
    for (long e = 0; e <= 7; ++e) EXPECT_EQ(same.get()->uknt->U[e], original.get()->uknt->U[e]);
    for (long e = 0; e <= 8; ++e) EXPECT_EQ(same.get()->vknt->U[e], original.get()->vknt->U[e]);
    auto v_only = rational_surface();
    N_surkts(v_only.get(), 0.0, 2.0, 10.0, 14.0);
    for (long e = 0; e <= 7; ++e) EXPECT_EQ(v_only.get()->uknt->U[e], original.get()->uknt->U[e]);
    auto both = rational_surface();
    N_surkts(both.get(), -1.0, 0.0, 10.0, 14.0);
    // Only the parameters are stretched, so the same point is found at the mapped pair. For both,
    // u = 1 goes to -1 + 0.5 = -0.5, and v = 0 goes to 10 + 2 = 12.
    for (const Sample &t : grid(original.get(), 6)) {
        const Point want = point_at(original.get(), t.u, t.v);
        expect_point_near(point_at(v_only.get(), t.u, 10.0 + 2.0 * (t.v + 1.0)), want, 1e-12);
        expect_point_near(point_at(both.get(), -1.0 + 0.5 * t.u, 10.0 + 2.0 * (t.v + 1.0)), want,
                          1e-12);
    }
}

TEST(SurfaceProjection, ParallelProjection) {
    Stack stack;
    auto original = rational_surface();
    // The members are a point on the plane, its normal and the projection direction. Direction and
    // normal have the dot product 0.5 - 0.2 + 1 = 1.3; it must not be zero, or the lines would
    // miss the plane.
    const PlaneProjection proj{Point{1, 1, 1}, Point{1, 1, 1}, Point{0.5, -0.2, 1}};
    Surface out = kwelem::empty_surface();
    ASSERT_EQ(N_surprj(original.get(), 1, proj, &out, stack.get()), 0);
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 4; ++j) {
            Point E;
            A_euclid(out.net->Pw[i][j], &E);
            EXPECT_NEAR(off_plane(E, proj.point, proj.normal), 0.0, 1e-13);
            // Parallel projection is affine, so the weights carry over unchanged.
            EXPECT_EQ(out.net->Pw[i][j].w, original.rows()[i][j].w);
        }
    for (const Sample &t : grid(original.get(), 5)) {
        const Point P = point_at(original.get(), t.u, t.v);
        const Point R = point_at(&out, t.u, t.v);
        // Lying on the plane and being displaced parallel to the direction together fix the image,
        // as a line not parallel to the plane meets it once.
        EXPECT_NEAR(off_plane(R, proj.point, proj.normal), 0.0, 1e-12);
        EXPECT_NEAR(kwtest::norm3(cross3(sub(R, P), proj.dir_or_eye)), 0.0, 1e-11);
    }
    // A flat surface lies in z = 0: projecting it along the normal of that
    // plane keeps its points (now stored in 3-D).
    auto flat = flat_surface();
    const PlaneProjection down{Point{0, 0, 0}, Point{0, 0, 3}, Point{0, 0, 1}};
    ASSERT_EQ(N_surprj(flat.get(), 1, down, flat.get(), stack.get()), 0);
    // The output is the input surface here. The point (2, 2) keeps its coordinates, z turns from
    // the absent marker into a real 0, and the surface stays non-rational.
    EXPECT_EQ(flat.rows()[1][2].wx, 2.0);
    EXPECT_EQ(flat.rows()[1][2].wy, 2.0);
    EXPECT_EQ(flat.rows()[1][2].wz, 0.0);
    EXPECT_EQ(flat.rows()[1][2].w, KW_ABSENT_W);
}

TEST(SurfaceProjection, CentralProjectionIsThePerspectiveImage) {
    Stack stack;
    const Point eye{1, 0, 6};
    const PlaneProjection proj{Point{0, 0, -2}, Point{0, 0, -1}, eye};
    // The first pass takes a surface with weights, the second one without. The second result must
    // gain weights, because a perspective image divides by a depth that varies from point to
    // point.
    for (int which = 0; which < 2; ++which) {
        auto original = which == 0 ? rational_surface() : kwtest::bicubic_patch(4, 5);
        auto in_place = which == 0 ? rational_surface() : kwtest::bicubic_patch(4, 5);
        Surface out = kwelem::empty_surface();
        ASSERT_EQ(N_surprj(original.get(), 2, proj, &out, stack.get()), 0);
        ASSERT_EQ(N_surprj(in_place.get(), 2, proj, in_place.get(), stack.get()), 0);
        for (long i = 0; i <= out.net->n; ++i)
            for (long j = 0; j <= out.net->m; ++j) {
                const ControlPoint &P = original.rows()[i][j];
                Point E;
                A_euclid(P, &E);
                // nv . (e - E) with nv = (0, 0, -1); a = nv . (e - q) = -8.
                const double b = -(6.0 - E.z);
                // A point at z = 0 has b = -6. With weight 1 the rational case expects -6, the
                // non-rational one -6 / -8 = 0.75. The constant factor between the two forms
                // cancels in the division and does not move the image.
                const double want = which == 0 ? P.w * b : b / -8.0;
                EXPECT_NEAR(out.net->Pw[i][j].w, want, 1e-13);
            }
        for (const Sample &t : grid(original.get(), 6)) {
            const Point P = point_at(original.get(), t.u, t.v);
            for (Surface *s : {&out, in_place.get()}) {
                const Point R = point_at(s, t.u, t.v);
                // The image must lie in the plane z = -2, and the vectors from the eye to the
                // point and to its image must be parallel. Together these define the perspective
                // image without using the library's formula.
                EXPECT_NEAR(R.z, -2.0, 1e-12);
                EXPECT_NEAR(kwtest::norm3(cross3(sub(R, eye), sub(P, eye))), 0.0, 1e-10);
            }
        }
    }
}

TEST(SurfaceProjection, Refusals) {
    Stack stack;
    auto s = rational_surface();
    Surface out = kwelem::empty_surface();
    // The mode must be 1 for a direction or 2 for an eye point; 0 is neither.
    EXPECT_EQ(N_surprj(s.get(), 0, PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{0, 0, 1}},
                       &out, stack.get()),
              1);
    expect_error(13, "N_SURPRJ");
    // The direction (1, 1, 0) is perpendicular to the normal (0, 0, 1) and so runs parallel to the
    // plane, where no intersection exists.
    EXPECT_EQ(N_surprj(s.get(), 1, PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{1, 1, 0}},
                       &out, stack.get()),
              1);
    expect_error(14, "N_SURPRJ");
    // A zero direction cannot be normalised, and the error appears under the vector routine's
    // name.
    EXPECT_EQ(N_surprj(s.get(), 1, PlaneProjection{Point{0, 0, 0}, Point{0, 1, 0}, Point{0, 0, 0}},
                       &out, stack.get()),
              1);
    expect_error(17, "G_VECNOR");
    // An eye inside the range of the control points: some lie behind it.
    const auto before = s.rows();
    // Input and output are the same surface, so a refusal reached halfway through the net must not
    // leave some points already projected. The loop below compares wz and w exactly for that
    // reason.
    EXPECT_EQ(N_surprj(s.get(), 2, PlaneProjection{Point{0, 0, -5}, Point{0, 0, 1}, Point{0, 0, 0.2}},
                       s.get(), stack.get()),
              1);
    expect_error(11, "N_SURPRJ");
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 4; ++j) {
            EXPECT_EQ(s.rows()[i][j].wz, before[i][j].wz);
            EXPECT_EQ(s.rows()[i][j].w, before[i][j].w);
        }
    Surface small = kwelem::empty_surface();
    // The net fits, but the u knots end at index 6 where n + p + 1 = 4 + 2 + 1 = 7 is needed.
    ASSERT_EQ(U_getsur(&small, 4, 4, 2, 3, 6, 8, stack.get()), 0);
    EXPECT_EQ(N_surprj(s.get(), 1, PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{0, 0, 1}},
                       &small, stack.get()),
              1);
    expect_error(9, "N_SURPRJ");
    // The output starts empty on each run, so its storage has to be allocated and an allocation
    // can fail.
    kwtest::for_each_heap_failure([&](AllocationStack *a) {
        Surface result = kwelem::empty_surface();
        return N_surprj(s.get(), 1,
                        PlaneProjection{Point{0, 0, 0}, Point{0, 0, 1}, Point{0, 0, 1}}, &result,
                        a) == 1;
    });
}

TEST(SurfaceQuery, ExtremeWeightsAndDistances) {
    auto s = rational_surface();
    double wmin, wmax, dmin, dmax;
    N_surmwp(s.get(), &wmin, &wmax, &dmin, &dmax);
    double want_wmin = 1e300, want_wmax = -1e300, want_dmin = 1e300, want_dmax = -1e300;
    for (const auto &row : s.rows())
        for (const ControlPoint &P : row) {
            want_wmin = std::min(want_wmin, P.w);
            want_wmax = std::max(want_wmax, P.w);
            // The length of the weighted coordinates is divided by the weight to get the distance
            // of the Euclidean point from the origin, the same quantity as in the curve query.
            const double d = std::sqrt(P.wx * P.wx + P.wy * P.wy + P.wz * P.wz) / P.w;
            want_dmin = std::min(want_dmin, d);
            want_dmax = std::max(want_dmax, d);
        }
    EXPECT_EQ(wmin, want_wmin);
    EXPECT_EQ(wmax, want_wmax);
    EXPECT_NEAR(dmin, want_dmin, 1e-15);
    EXPECT_NEAR(dmax, want_dmax, 1e-14);
    auto flat = flat_surface();
    N_surmwp(flat.get(), &wmin, &wmax, &dmin, &dmax);
    EXPECT_EQ(wmin, KW_ABSENT_W);
    EXPECT_EQ(wmax, KW_ABSENT_W);
    // The nearest control point is (1, 0) at distance 1 and the farthest is (2, 2) at sqrt(8). The
    // absent z has to count as 0; using the marker as a number would spoil both.
    EXPECT_NEAR(dmin, 1.0, 1e-15);
    EXPECT_NEAR(dmax, std::sqrt(8.0), 1e-15);
}

}  // namespace
