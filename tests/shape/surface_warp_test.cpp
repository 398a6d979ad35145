// Surface warps along a polyline and inside a polygon, on a flat bicubic
// net whose control points sit at their Greville abscissae (the surface is
// the plane z = 0, S(u, v) = (u, v, 0)). Over the uniform interior spans the
// chord-length places of a block of rows are evenly spaced, so the
// parameter image of each region control point is known in closed form, and
// with degree-1 profiles of middle value 1 the heights are the hat
// functions: ridge height (1 - d / width), bump height hat(s) hat(t).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using namespace kwtest;

constexpr long kLast = 21;  // highest net index; 19 uniform spans of 1/19
constexpr short kDeg = 3;

double greville(long i) {
    const std::vector<double> U = clamped_uniform_knots(kLast, kDeg);
    return (U[i + 1] + U[i + 2] + U[i + 3]) / 3.0;
}

TestSurface flat_net() {
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= kLast; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= kLast; ++j) row.push_back(plain_point(greville(i), greville(j), 0.0));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), kDeg, kDeg, clamped_uniform_knots(kLast, kDeg),
                       clamped_uniform_knots(kLast, kDeg));
}

double hat(double x) { return 1.0 - std::fabs(2.0 * x - 1.0); }

// The image in [lo, hi] of region row i when the bordered rows r0..r0 + 6
// are evenly spaced (five region rows).
double image_of(long i, long r0, double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(i - r0) / 6.0;
}

class SurfaceWarpTest : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        ASSERT_EQ(U_surcop(source_.get(), &in_, &stack), 0);
    }
    Surface fresh() {
        Surface s;
        U_inisur(&s);
        return s;
    }
    Surface copy_of(Surface *s) {
        Surface c = fresh();
        EXPECT_EQ(U_surcop(s, &c, &stack), 0);
        return c;
    }
    CurveFunction curve_profile(double value, short p) {
        CurveFunction f;
        U_inicfn(&f);
        EXPECT_EQ(N_shacrb(value, p, &f, 1, &stack), 0);
        return f;
    }
    SurfaceFunction surface_profile(double value, short p) {
        SurfaceFunction f;
        U_inisfn(&f);
        EXPECT_EQ(N_shasrb(value, p, p, &f, 1, &stack), 0);
        return f;
    }
    PointPolyline poly(std::vector<Point> &pts) {
        return PointPolyline{static_cast<long>(pts.size()) - 1, pts.data()};
    }
    // Every control point of s at (x, y) of the flat net, raised by dz(i, j).
    template <class F> void expect_net(const Surface &s, F dz) {
        for (long i = 0; i <= kLast; ++i)
            for (long j = 0; j <= kLast; ++j) {
                const ControlPoint &P = s.net->Pw[i][j];
                EXPECT_NEAR(P.wx, greville(i), 1e-12) << i << "," << j;
                EXPECT_NEAR(P.wy, greville(j), 1e-12) << i << "," << j;
                EXPECT_NEAR(P.wz, dz(i, j), 1e-12) << i << "," << j;
                EXPECT_EQ(P.w, KW_ABSENT_W);
            }
    }

    TestSurface source_ = flat_net();
    Surface in_ = fresh();
};

// ---- ridge along a polyline ----

struct Ridge {
    double ***dist;
    long k[4];
};

class RidgeTest : public SurfaceWarpTest {
protected:
    // The vertical ridge u = u0 reaching past both v ends.
    short ridge(Surface *in, Surface *out, double u0, double width, Curve *dirCurve,
                CurveFunction *profile, double height, short mode, short refine,
                AllocationStack *st) {
        pts_ = {{u0, -0.5, 0.0}, {u0, 1.5, 0.0}};
        PointPolyline line = poly(pts_);
        return N_shaspw(in, &line, 0, 0, dirCurve, Point{0, 0, 1}, profile, height, 1e-6, width,
                        mode, refine, &dist_, &k_[0], &k_[1], &k_[2], &k_[3], out, st, st);
    }
    std::vector<Point> pts_;
    double **dist_ = nullptr;
    long k_[4] = {0, 0, 0, 0};
};

// Rows 8..12 are the region of the ridge u = 0.5, width 0.2: bordered rows
// 7..13 evenly spaced over [0.3, 0.7].
double ridge_share(long i, long j) {
    if (i < 8 || i > 12 || j < 1 || j > kLast - 1) return -1.0;
    return 1.0 - std::fabs(image_of(i, 7, 0.3, 0.7) - 0.5) / 0.2;
}

TEST_F(RidgeTest, HeightFallsLinearlyToTheWidth) {
    CurveFunction hat1 = curve_profile(1.0, 1);
    Surface out = fresh();
    ASSERT_EQ(ridge(&in_, &out, 0.5, 0.2, nullptr, &hat1, 0.3, 1, 0, &stack), 0) << NERR.name;
    EXPECT_EQ(k_[0], 8);
    EXPECT_EQ(k_[1], 16);
    EXPECT_EQ(k_[2], 1);
    EXPECT_EQ(k_[3], kLast + kDeg);
    expect_net(out, [](long i, long j) { return std::max(0.0, 0.3 * ridge_share(i, j)); });
    // The middle row lies on the ridge line: the full height.
    EXPECT_NEAR(out.net->Pw[10][5].wz, 0.3, 1e-12);
    expect_net(in_, [](long, long) { return 0.0; });
}

TEST_F(RidgeTest, ProfilesAndDirections) {
    // A negative height takes the profile's values: (1 - 2t) + 2t 3 at
    // t = 0.5 (1 - d / w), 1 + 4t = 1 + 2 share.
    CurveFunction three = curve_profile(3.0, 1);
    Surface out = fresh();
    ASSERT_EQ(ridge(&in_, &out, 0.5, 0.2, nullptr, &three, -1.0, 1, 0, &stack), 0);
    expect_net(out, [](long i, long j) {
        const double f = ridge_share(i, j);
        return f < 0 ? 0.0 : 1.0 + 2.0 * f;
    });
    // A direction curve (0, 0, 2t): the height times 2t = share.
    TestCurve rising({plain_point(0, 0, 0), plain_point(0, 0, 2)}, 1, {0, 0, 1, 1});
    CurveFunction hat1 = curve_profile(1.0, 1);
    Surface out2 = fresh();
    Surface in2 = copy_of(source_.get());
    ASSERT_EQ(ridge(&in2, &out2, 0.5, 0.2, rising.get(), &hat1, 0.3, 1, 0, &stack), 0);
    expect_net(out2, [](long i, long j) {
        const double f = std::max(0.0, ridge_share(i, j));
        return 0.3 * f * f;
    });
    // A cubic profile: the ridge line still gets the full height.
    CurveFunction cubic = curve_profile(2.0, 3);
    Surface out3 = fresh();
    Surface in3 = copy_of(source_.get());
    ASSERT_EQ(ridge(&in3, &out3, 0.5, 0.2, nullptr, &cubic, 0.3, 1, 0, &stack), 0);
    EXPECT_NEAR(out3.net->Pw[10][7].wz, 0.3, 1e-12);
    EXPECT_EQ(out3.net->Pw[7][7].wz, 0.0);
    EXPECT_EQ(out3.net->Pw[13][7].wz, 0.0);
}

TEST_F(RidgeTest, FirstAndLastRowsAndColumnsNeverMove) {
    CurveFunction hat1 = curve_profile(1.0, 1);
    ASSERT_EQ(ridge(&in_, &in_, 0.05, 0.2, nullptr, &hat1, 0.3, 1, 1, &stack), 0) << NERR.name;
    EXPECT_EQ(k_[0], 1);
    const long n = in_.net->n, m = in_.net->m;
    bool moved = false;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            const double z = in_.net->Pw[i][j].wz;
            if (i == 0 || j == 0 || i == n || j == m) {
                EXPECT_EQ(z, 0.0) << i << "," << j;
            }
            moved = moved || z > 0.0;
        }
    EXPECT_TRUE(moved);
}

TEST_F(RidgeTest, RepeatAndItsRefusals) {
    CurveFunction hat1 = curve_profile(1.0, 1);
    Surface out = fresh();
    ASSERT_EQ(ridge(&in_, &out, 0.5, 0.2, nullptr, &hat1, 0.3, 1, 0, &stack), 0);
    // Twice with a doubled height: each repeat starts from the prepared input.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(N_shaspw(&in_, nullptr, 0, 0, nullptr, Point{0, 0, 1}, &hat1, 0.6, 1e-6, 0.2, 2,
                           0, &dist_, &k_[0], &k_[1], &k_[2], &k_[3], &out, &stack, &stack),
                  0);
        expect_net(out, [](long i, long j) { return std::max(0.0, 0.6 * ridge_share(i, j)); });
    }
    auto repeat = [&](Surface *target) {
        return N_shaspw(&in_, nullptr, 0, 0, nullptr, Point{0, 0, 1}, &hat1, 0.6, 1e-6, 0.2, 2,
                        0, &dist_, &k_[0], &k_[1], &k_[2], &k_[3], target, &stack, &stack);
    };
    EXPECT_EQ(repeat(&in_), 1);
    expect_error(14, "N_SHASPW");
    TestSurface small = bicubic_patch(5, 5);
    EXPECT_EQ(repeat(small.get()), 1);
    expect_error(14, "N_SHASPW");
    const long saved = k_[0];
    k_[0] = 0;  // the first row never moves
    EXPECT_EQ(repeat(&out), 1);
    expect_error(14, "N_SHASPW");
    k_[0] = saved;
    // Width below PTOL, and a mode out of range.
    EXPECT_EQ(ridge(&in_, &out, 0.5, 0.5 * PTOL, nullptr, &hat1, 0.3, 1, 0, &stack), 1);
    expect_error(14, "N_SHASPW");
    EXPECT_EQ(ridge(&in_, &out, 0.5, 0.2, nullptr, &hat1, 0.3, 4, 0, &stack), 1);
    expect_error(13, "N_SHASPW");
}

TEST_F(RidgeTest, VanishingProfilesMoveNothing) {
    // A cubic of middle value 0 has R(0.5) = 0; a degree-1 one has a weight
    // sum of 0 at 0.5.
    for (short p : {3, 1}) {
        SCOPED_TRACE(p);
        CurveFunction zero = curve_profile(0.0, p);
        EXPECT_EQ(ridge(&in_, &in_, 0.5, 0.2, nullptr, &zero, 0.3, 1, 0, &stack), 1);
        expect_error(14, "N_SHASPW");
        expect_net(in_, [](long, long) { return 0.0; });
    }
}

TEST_F(RidgeTest, CleanRemovesTheInsertedKnots) {
    CurveFunction hat1 = curve_profile(1.0, 1);
    const long before = in_.uknt->m;
    ASSERT_EQ(ridge(&in_, &in_, 0.5, 0.2, nullptr, &hat1, 0.0, 1, 1, &stack), 0);
    const long refined = in_.uknt->m;
    EXPECT_GT(refined, before);
    ASSERT_EQ(ridge(&in_, &in_, 0.5, 0.2, nullptr, &hat1, 0.0, 3, 1, &stack), 0);
    // Height 0 moved nothing: the knots inserted in the cleaned range go.
    EXPECT_LT(in_.uknt->m, refined);
    EXPECT_LT(in_.vknt->m, refined);
}

TEST_F(RidgeTest, EachHeapFailureIsReported) {
    CurveFunction hat1 = curve_profile(1.0, 1);
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  Surface in = fresh(), out = fresh();
                  if (U_surcop(source_.get(), &in, st)) return true;
                  return ridge(&in, &out, 0.5, 0.2, nullptr, &hat1, 0.3, 1, 1, st) == 1;
              }),
              0);
}

TEST_F(RidgeTest, AnUnlistableKnotCountIsRefused) {
    // A least knot count no list can hold is refused by its allocation,
    // before the input is refined.
    CurveFunction hat1 = curve_profile(1.0, 1);
    pts_ = {{0.5, -0.5, 0.0}, {0.5, 1.5, 0.0}};
    PointPolyline line = poly(pts_);
    for (long nk : {LONG_MAX, LONG_MAX - 3}) {
        Surface out = fresh();
        EXPECT_EQ(N_shaspw(&in_, &line, nk, nk, nullptr, Point{0, 0, 1}, &hat1, 0.3, 1e-6, 0.2,
                           1, 1, &dist_, &k_[0], &k_[1], &k_[2], &k_[3], &out, &stack, &stack),
                  1);
        expect_error(15, "S_GETR1D");
        EXPECT_EQ(in_.uknt->m, kLast + kDeg + 1);
    }
}

// ---- bump inside a polygon ----

class BumpTest : public SurfaceWarpTest {
protected:
    short bump(Surface *in, Surface *out, std::vector<Point> corners, SurfaceFunction *profile,
               double height, short mode, short refine, AllocationStack *st) {
        pts_ = std::move(corners);
        PointPolyline polygon = poly(pts_);
        return N_shasrw(in, &polygon, 0, 0, 1, 1, 1, 1, nullptr, Point{0, 0, 1}, profile, height,
                        1e-6, mode, refine, &uP_, &vP_, &k_[0], &k_[1], &k_[2], &k_[3], &inside_,
                        out, st, st);
    }
    static std::vector<Point> rectangle(double x0, double x1, double y0, double y1) {
        return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    }
    std::vector<Point> pts_;
    double *uP_ = nullptr, *vP_ = nullptr;
    long **inside_ = nullptr;
    long k_[4] = {0, 0, 0, 0};
};

// Rows and columns 8..12 are the region of the box [0.3, 0.7]^2; bordered
// rows 7..13 are evenly spaced, so s = (i - 7) / 6.
double bump_height(long i, long j) {
    if (i < 8 || i > 12 || j < 8 || j > 12) return 0.0;
    return 0.3 * hat((i - 7) / 6.0) * hat((j - 7) / 6.0);
}

TEST_F(BumpTest, HeightFollowsTheProfileOverTheBox) {
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    Surface out = fresh();
    ASSERT_EQ(bump(&in_, &out, rectangle(0.3, 0.7, 0.3, 0.7), &hat11, 0.3, 1, 0, &stack), 0)
        << NERR.name;
    EXPECT_EQ(k_[0], 8);
    EXPECT_EQ(k_[1], 16);
    expect_net(out, bump_height);
    EXPECT_NEAR(out.net->Pw[10][10].wz, 0.3, 1e-12);  // the centre of the box
    for (int i = 0; i <= 6; ++i) EXPECT_NEAR(uP_[i], i / 6.0, 1e-12);
}

TEST_F(BumpTest, OnlyABoxBeyondAnEdgeMovesThatEdge) {
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    Surface out = fresh();
    ASSERT_EQ(bump(&in_, &out, rectangle(-0.2, 0.4, 0.3, 0.7), &hat11, 0.3, 1, 0, &stack), 0)
        << NERR.name;
    EXPECT_EQ(k_[0], 0);
    // The box parameters start at the share of the box outside the domain.
    EXPECT_NEAR(uP_[0], 0.2 / 0.6, 1e-12);
    double row0 = 0.0;
    for (long j = 0; j <= kLast; ++j) {
        row0 = std::max(row0, out.net->Pw[0][j].wz);
        EXPECT_EQ(out.net->Pw[kLast][j].wz, 0.0);
        EXPECT_EQ(out.net->Pw[j][0].wz, 0.0);
        EXPECT_EQ(out.net->Pw[j][kLast].wz, 0.0);
    }
    EXPECT_GT(row0, 0.0);
    // A box inside the domain leaves every boundary row and column.
    Surface out2 = fresh();
    ASSERT_EQ(bump(&in_, &out2, rectangle(0.05, 0.95, 0.05, 0.95), &hat11, 0.3, 1, 1, &stack), 0);
    const long n = out2.net->n, m = out2.net->m;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j)
            if (i == 0 || j == 0 || i == n || j == m) {
                EXPECT_EQ(out2.net->Pw[i][j].wz, 0.0);
            }
}

TEST_F(BumpTest, ARegionOfOneRowOrColumn) {
    // Without refinement or its check (refine = 2) the box [0.3, 0.5] holds
    // the single region row 8 between rows 7 and 9, so that row sits at the
    // middle of the box, s = 1/2, and rises by the full hat in v; the same
    // with the directions exchanged, and for a single region point.
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    const struct {
        double x0, x1, y0, y1;
        bool one_row, one_column;
    } cases[] = {
        {0.3, 0.5, 0.3, 0.7, true, false},
        {0.3, 0.7, 0.3, 0.5, false, true},
        {0.3, 0.5, 0.3, 0.5, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.one_row + 2 * c.one_column);
        Surface in = copy_of(source_.get()), out = fresh();
        ASSERT_EQ(bump(&in, &out, rectangle(c.x0, c.x1, c.y0, c.y1), &hat11, 0.3, 1, 2, &stack),
                  0)
            << NERR.name;
        const long rows = k_[1] - kDeg - k_[0], cols = k_[3] - kDeg - k_[2];
        EXPECT_EQ(rows == 1, c.one_row);
        EXPECT_EQ(cols == 1, c.one_column);
        if (c.one_row) {
            EXPECT_NEAR(uP_[1], 0.5, 1e-12);
        }
        if (c.one_column) {
            EXPECT_NEAR(vP_[1], 0.5, 1e-12);
        }
        auto share = [](long i, long r0, long count) {
            return count == 1 ? 1.0 : hat((i - r0 + 1) / (count + 1.0));
        };
        expect_net(out, [&](long i, long j) {
            if (i < k_[0] || i >= k_[0] + rows || j < k_[2] || j >= k_[2] + cols) return 0.0;
            return 0.3 * share(i, k_[0], rows) * share(j, k_[2], cols);
        });
    }
}

TEST_F(BumpTest, APolygonEnclosingNoImageChangesNothing) {
    // A thin frame along three sides of the box [0.3, 0.7]^2 (width 0.02),
    // while the images lie at least 1/15 inside the box.
    const double a = 0.3, b = 0.7, e = 0.02;
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    ASSERT_EQ(bump(&in_, &in_,
                   {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}, {a, b - e, 0}, {b - e, b - e, 0},
                    {b - e, a + e, 0}, {a, a + e, 0}, {a, a, 0}},
                   &hat11, 0.3, 1, 0, &stack),
              0);
    expect_net(in_, [](long, long) { return 0.0; });
}

TEST_F(BumpTest, BumpRefusals) {
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    // A box of no width with refine = 1, with the division guard on and off.
    for (long guard : {0L, 1L}) {
        M_NoErrChk(guard);
        EXPECT_EQ(bump(&in_, &in_, {{0.5, 0.3, 0}, {0.5, 0.7, 0}, {0.5, 0.5, 0}}, &hat11, 0.3, 1,
                       1, &stack),
                  1);
        expect_error(14, "N_SHASRW");
    }
    M_NoErrChk(0);
    // Profiles with R(0.5, 0.5) = 0 or a vanishing weight sum.
    for (short p : {3, 1}) {
        SurfaceFunction zero = surface_profile(0.0, p);
        EXPECT_EQ(bump(&in_, &in_, rectangle(0.3, 0.7, 0.3, 0.7), &zero, 0.3, 1, 0, &stack), 1);
        expect_error(14, "N_SHASRW");
        expect_net(in_, [](long, long) { return 0.0; });
    }
    // A box that misses the domain.
    EXPECT_EQ(bump(&in_, &in_, rectangle(1.2, 1.5, 0.3, 0.7), &hat11, 0.3, 1, 0, &stack), 1);
    expect_error(14, "N_SHASRW");
}

TEST_F(BumpTest, RepeatsAndTheirRefusals) {
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    Surface out = fresh();
    ASSERT_EQ(bump(&in_, &out, rectangle(0.3, 0.7, 0.3, 0.7), &hat11, 0.3, 1, 0, &stack), 0);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(bump(&in_, &out, {}, &hat11, 0.3, 2, 0, &stack), 0);
        expect_net(out, bump_height);
    }
    EXPECT_EQ(bump(&in_, &in_, {}, &hat11, 0.3, 2, 0, &stack), 1);
    expect_error(14, "N_SHASRW");
    TestSurface small = bicubic_patch(5, 5);
    EXPECT_EQ(bump(&in_, small.get(), {}, &hat11, 0.3, 2, 0, &stack), 1);
    expect_error(14, "N_SHASRW");
    k_[1] = kLast + kDeg + 2;
    EXPECT_EQ(bump(&in_, &out, {}, &hat11, 0.3, 2, 0, &stack), 1);
    expect_error(14, "N_SHASRW");
}

TEST_F(BumpTest, AnUnlistableKnotCountIsRefused) {
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    pts_ = rectangle(0.3, 0.7, 0.3, 0.7);
    PointPolyline polygon = poly(pts_);
    Surface out = fresh();
    EXPECT_EQ(N_shasrw(&in_, &polygon, LONG_MAX, LONG_MAX, 1, 1, 1, 1, nullptr, Point{0, 0, 1},
                       &hat11, 0.3, 1e-6, 1, 1, &uP_, &vP_, &k_[0], &k_[1], &k_[2], &k_[3],
                       &inside_, &out, &stack, &stack),
              1);
    expect_error(15, "S_GETR1D");
    EXPECT_EQ(in_.uknt->m, kLast + kDeg + 1);
}

TEST_F(BumpTest, EachHeapFailureIsReported) {
    SurfaceFunction hat11 = surface_profile(1.0, 1);
    EXPECT_GT(for_each_heap_failure([&](AllocationStack *st) {
                  Surface in = fresh(), out = fresh();
                  if (U_surcop(source_.get(), &in, st)) return true;
                  return bump(&in, &out, rectangle(0.3, 0.7, 0.3, 0.7), &hat11, 0.3, 1, 1, st) ==
                         1;
              }),
              0);
}

}  // namespace
