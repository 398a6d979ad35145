// Surface extension by a distance: on an extrusion every isocurve is the
// same profile, so the new end knot is the one the profile's own extension
// by that length gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;
using kwtools::surface_deviation;

// The planar cubic profile extruded along z (rows along u).
TestSurface extrusion() {
    TestCurve profile = planar_cubic();
    std::vector<std::vector<ControlPoint>> rows;
    for (const ControlPoint &C : profile.points())
        rows.push_back({ControlPoint{C.wx, C.wy, 0, KW_ABSENT_W}, ControlPoint{C.wx, C.wy, 1, KW_ABSENT_W},
                        ControlPoint{C.wx, C.wy, 2, KW_ABSENT_W}});
    return TestSurface(rows, 3, 2, profile.knot_values(), {0, 0, 0, 1, 1, 1});
}

double profile_end_knot(double d, short side, short kind) {
    TestCurve profile = planar_cubic();
    Stack s;
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(N_curxcd(profile.get(), d, 1, side, kind, &out, s, s), 0);
    return side == 1 ? out.knt->U[0] : out.knt->U[out.knt->m];
}

TEST(SurfaceByDistance, EndKnotFromTheProfileAndTheStripOfThatKnot) {
    struct Case {
        short kind, side, iso_kind;
    } cases[] = {{4, 1, 4}, {6, 2, 2}};
    for (const Case &k : cases) {
        TestSurface in = extrusion();
        const double d = 1.3;
        const double knot = profile_end_knot(d, k.side, k.iso_kind);
        Stack e, f;
        Surface out, ref;
        U_inisur(&out);
        U_inisur(&ref);
        ASSERT_EQ(N_surxsd(in.get(), d, 1, k.side, k.kind, &out, e, f), 0) << k.kind;
        const double got = k.side == 1 ? out.uknt->U[0] : out.uknt->U[out.uknt->m];
        EXPECT_NEAR(got, knot, 1e-12) << k.kind;
        ASSERT_EQ(N_surxsr(in.get(), knot, 1, k.side, k.kind, &ref, e, f), 0);
        EXPECT_LT(surface_deviation(&out, &ref, std::min(got, 0.0), std::max(got, 1.0), 0, 1), 1e-9);
        EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-9);
    }
}

// A wavy surface of degree p in u with interior knots, quadratic in v.
TestSurface wavy(short p) {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 6; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 2; ++j)
            row.push_back(kwtest::plain_point(0.5 * i, 0.8 * j, 0.4 * std::sin(1.1 * i) + 0.1 * i * j));
        rows.push_back(row);
    }
    std::vector<double> U =
        p == 3 ? std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}
               : std::vector<double>{0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1};
    return TestSurface(rows, p, 2, U, {0, 0, 0, 1, 1, 1});
}

// Length of the surface's isocurve along u at v over [a, b], as a polyline
// through reference points.
double iso_length(const Surface *s, double v, double a, double b, int samples = 2000) {
    double L = 0.0;
    Point prev = kwtools::reference_point(s, a, v);
    for (int i = 1; i <= samples; ++i) {
        const Point P = kwtools::reference_point(s, a + (b - a) * i / samples, v);
        L += dist3(prev, P);
        prev = P;
    }
    return L;
}

TEST(SurfaceByDistance, MirroredStripsHaveTheAskedLength) {
    const double d = 0.5;
    for (short p : {2, 3})
        for (short kind : {2, 3})
            for (short side : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "degree " << p << " kind " << kind << " side " << side);
                TestSurface in = wavy(p);
                Stack e, f;
                Surface out;
                U_inisur(&out);
                ASSERT_EQ(N_surxsd(in.get(), d, 1, side, kind, &out, e, f), 0);
                const double a = out.uknt->U[0], b = out.uknt->U[out.uknt->m];
                double mean = 0.0;
                for (double t : {0.07, 0.19, 0.45, 0.73, 0.92})
                    mean += 0.2 * (side == 1 ? iso_length(&out, t, a, 0.0) : iso_length(&out, t, 1.0, b));
                EXPECT_NEAR(mean, d, 0.05 * d);
                EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-7);
            }
}

// Long mirrors (several ranges beyond the threshold) have the asked length
// along the measuring isocurves, keep the surface in its old range, and
// grow in proportion to the distance (each mirrored piece built once).
TEST(SurfaceByDistance, LongMirrorsHaveTheAskedLengthAndGrowLinearly) {
    for (short kind : {2, 3})
        for (short side : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " side " << side);
            long rows[2] = {0, 0};
            int k = 0;
            for (double d : {9.0, 36.0}) {
                TestSurface in = extrusion();
                Stack e, f;
                Surface out;
                U_inisur(&out);
                ASSERT_EQ(N_surxsd(in.get(), d, 1, side, kind, &out, e, f), 0) << d;
                const double a = out.uknt->U[0], b = out.uknt->U[out.uknt->m];
                double mean = 0.0;
                for (double t : {0.07, 0.19, 0.45, 0.73, 0.92})
                    mean += 0.2 * (side == 1 ? iso_length(&out, t, a, 0.0, 8000)
                                             : iso_length(&out, t, 1.0, b, 8000));
                EXPECT_NEAR(mean, d, 0.05 * d) << d;
                EXPECT_LT(surface_deviation(&out, in.get(), 0, 1, 0, 1), 1e-9);
                rows[k++] = out.net->n;
            }
            const double ratio = double(rows[1]) / double(rows[0]);
            EXPECT_GT(ratio, 2.0);
            EXPECT_LT(ratio, 8.0);
        }
}

TEST(SurfaceByDistance, FailingIsocurvesDropOutOfTheMean) {
    // Columns 0 and 1 start with a repeated control point, so the tangent
    // extensions of the isocurves at 0.07 and 0.19 (which blend only those
    // columns) fail; the other three blend column 2 in and extend.
    std::vector<std::vector<ControlPoint>> rows;
    const double y[4] = {0.0, 0.0, 1.0, 1.5};
    for (int i = 0; i <= 3; ++i)
        rows.push_back({kwtest::plain_point(i == 0 ? 1 : i, y[i], 0),
                        kwtest::plain_point(i == 0 ? 1 : i, y[i] + 0.2, 1),
                        kwtest::plain_point(i, y[i] + 0.4 * i, 2)});
    TestSurface in(rows, 3, 1, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0.3, 1, 1});
    const double d = 0.7;
    double sum = 0.0;
    int ok = 0;
    for (double t : {0.07, 0.19, 0.45, 0.73, 0.92}) {
        Stack s;
        Curve iso, ext;
        U_inicur(&iso);
        U_inicur(&ext);
        ASSERT_EQ(N_tooscx(in.get(), t, 1, &iso, s), 0);
        if (N_curxcd(&iso, d, 1, 1, 2, &ext, s, s) == 0) {
            sum += ext.knt->U[0];
            ++ok;
        }
    }
    ASSERT_EQ(ok, 3);
    Stack e, f;
    Surface out;
    U_inisur(&out);
    E_seterr(99, "PRESET");
    ASSERT_EQ(N_surxsd(in.get(), d, 1, 1, 6, &out, e, f), 0);
    EXPECT_NEAR(out.uknt->U[0], sum / 3.0, 1e-12);
    // The failed isocurve extensions leave no trace in the error state.
    EXPECT_EQ(NERR.code, 99);
    EXPECT_STREQ(NERR.name, "PRESET");
}

TEST(SurfaceByDistance, RefusalsAndInPlaceHeapFailures) {
    TestSurface in = extrusion();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double d : {0.0, -1.0, nan, HUGE_VAL}) {
        Stack e, f;
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_surxsd(in.get(), d, 1, 1, 4, &out, e, f), 1) << d;
        kwtools::expect_error(14, "N_SURXSD");
        EXPECT_TRUE(U_issurn(&out));
    }
    for (long k = 1; k <= 5000; ++k) {
        Stack e;
        Surface c = kwtools::copy_on(in.get(), e);
        ControlNet *net = c.net;
        std::vector<ControlPoint> before;
        for (long i = 0; i <= c.net->n; ++i)
            for (long j = 0; j <= c.net->m; ++j) before.push_back(c.net->Pw[i][j]);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = N_surxsd(&c, 0.8, 1, 2, 4, &c, e, e);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (used < k) {
            EXPECT_EQ(status, 0);
            break;
        }
        if (status == 0) continue;
        EXPECT_EQ(NERR.code, 15) << k;
        ASSERT_EQ(c.net, net);
        size_t w = 0;
        for (long i = 0; i <= c.net->n; ++i)
            for (long j = 0; j <= c.net->m; ++j)
                EXPECT_TRUE(kwtools::same_bits(before[w++], c.net->Pw[i][j]));
    }
}

}  // namespace
