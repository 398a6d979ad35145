// A surface through rows of points of differing counts: within its
// tolerance of every point (dense sampling refined by a pattern search),
// boundary curves taken as given, the tolerance fractions, refused
// allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtools::reference_point;
using kwtools::Stack;

double height(double x, double y) { return 0.1 * std::sin(2 * x + y); }

// Rows i = 0..4 along u (x = i / 4), row i with 8 + i points along v.
struct Rows {
    std::vector<std::vector<Point>> pts;
    std::vector<Point *> ptr;
    std::vector<long> last;
    Rows() {
        for (int i = 0; i <= 4; ++i) {
            std::vector<Point> row;
            const int c = 8 + i;
            for (int j = 0; j <= c; ++j) {
                const double x = i / 4.0, y = double(j) / c;
                row.push_back(Point{x, y, height(x, y)});
            }
            pts.push_back(row);
            last.push_back(c);
        }
        for (auto &r : pts) ptr.push_back(r.data());
    }
};

double distance_to(Surface *s, const Point &Q, int grid = 40) {
    const KnotVector *U = s->uknt, *V = s->vknt;
    const double u0 = U->U[0], u1 = U->U[U->m], v0 = V->U[0], v1 = V->U[V->m];
    auto at = [&](double u, double v) {
        u = std::min(std::max(u, u0), u1);
        v = std::min(std::max(v, v0), v1);
        return kwtest::dist3(reference_point(s, u, v, u == u1 ? 2 : 1, v == v1 ? 2 : 1), Q);
    };
    double best = 1e300, bu = u0, bv = v0;
    for (int i = 0; i <= grid; ++i)
        for (int j = 0; j <= grid; ++j) {
            const double u = u0 + (u1 - u0) * i / grid, v = v0 + (v1 - v0) * j / grid;
            const double d = at(u, v);
            if (d < best) best = d, bu = u, bv = v;
        }
    for (double h = (u1 - u0) / grid; h > 1e-12; h *= 0.5)
        for (bool moved = true; moved;) {
            moved = false;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) {
                    const double d = at(bu + a * h, bv + b * h);
                    if (d < best) best = d, bu += a * h, bv += b * h, moved = true;
                }
        }
    return best;
}

class RowSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

TEST_F(RowSurfaceTest, EveryPointWithinTheTolerance) {
    for (double f3 : {0.0, 0.4}) {
        Rows rows;
        Stack stack;
        Surface out;
        U_inisur(&out);
        const double tol = 1e-3;
        ASSERT_EQ(N_fitsap(rows.ptr.data(), 4, rows.last.data(), 3, 3, tol, 0.3, 0.3, f3, nullptr,
                           nullptr, &out, stack, stack),
                  0);
        EXPECT_EQ(out.p, 3);
        EXPECT_EQ(out.q, 3);
        for (const auto &r : rows.pts)
            for (const Point &P : r) EXPECT_LT(distance_to(&out, P), tol) << P.x << " " << P.y;
    }
}

// Rows of differing lengths over other shapes, tolerances and splits of
// the tolerance: every datum within tol of the surface (or the unmet
// promise reported as 12, never a status 0 beyond tol).
TEST_F(RowSurfaceTest, TheStagesAddUpOverAClassOfRows) {
    struct Case {
        int shape;
        long n;
        double tol, f1, f2, f3;
    } cases[] = {{0, 10, 1e-4, 0.5, 0.5, 0.0},  {0, 10, 1e-4, 0.01, 0.01, 0.0},
                 {0, 10, 1e-3, 0.3, 0.3, 0.4},  {1, 6, 1e-4, 0.4, 0.4, 0.2},
                 {1, 8, 1e-5, 0.5, 0.5, 0.0},   {2, 7, 1e-3, 0.2, 0.6, 0.2}};
    int held = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " tol " << c.tol << " f " << c.f1
                                        << "/" << c.f2 << "/" << c.f3);
        std::vector<std::vector<Point>> pts;
        std::vector<Point *> ptr;
        std::vector<long> last;
        for (long i = 0; i <= c.n; ++i) {
            const long count = 8 + (i * 7) % 13;
            std::vector<Point> row;
            for (long j = 0; j <= count; ++j) {
                const double a = double(i) / c.n, b = double(j) / count;
                if (c.shape == 0) {
                    const double x = 5 * a, y = 4 * b;
                    row.push_back(Point{x, y, 0.5 * std::sin(x) * std::cos(y)});
                } else if (c.shape == 1) {
                    const double x = a * a + 0.3 * a, y = 2 * b;
                    row.push_back(Point{x, y, 0.2 * std::exp(-x) * std::sin(3 * y)});
                } else {
                    const double t = 1.5 * a, s = 2.5 * b;  // a patch of a cylinder
                    row.push_back(Point{std::cos(t), std::sin(t), s});
                }
            }
            pts.push_back(row);
            last.push_back(count);
        }
        for (auto &r : pts) ptr.push_back(r.data());
        Stack stack;
        Surface out;
        U_inisur(&out);
        E_clrerr();
        const short status = N_fitsap(ptr.data(), c.n, last.data(), 3, 3, c.tol, c.f1, c.f2, c.f3,
                                      nullptr, nullptr, &out, stack, stack);
        if (status != 0) {
            kwtools::expect_error(12, "N_FITSAP");
            continue;
        }
        ++held;
        // Every third datum, from a coarser start grid (the distance search
        // is the cost of this test; the shapes are gentle graphs).
        double worst = 0.0;
        long k = 0;
        for (const auto &r : pts)
            for (const Point &P : r)
                if (k++ % 3 == 0) worst = std::max(worst, distance_to(&out, P, 16));
        EXPECT_LE(worst, c.tol);
    }
    EXPECT_EQ(held, 6);
}

TEST_F(RowSurfaceTest, FractionsAndBoundaryCurves) {
    Rows rows;
    Stack stack;
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_fitsap(rows.ptr.data(), 4, rows.last.data(), 3, 3, 1e-3, 0.25, 0.25, 0.5000001,
                       nullptr, nullptr, &out, stack, stack),
              1);
    kwtools::expect_error(14, "N_FITSAP");
    ASSERT_EQ(N_fitsap(rows.ptr.data(), 4, rows.last.data(), 3, 3, 1e-3, 0.25, 0.25, 0.5, nullptr,
                       nullptr, &out, stack, stack),
              0);

    // A quadratic boundary curve along u at the v start, with p = 3: raised
    // in place to degree 3, and the surface's boundary traces it.
    kwtest::TestCurve edge({kwtest::plain_point(0, 0, 0), kwtest::plain_point(0.5, -0.05, 0.1),
                            kwtest::plain_point(1, 0, height(1, 0))},
                           2, {0, 0, 0, 1, 1, 1});
    Curve copy = kwtools::copy_on(edge.get(), stack);
    Curve *pair[2] = {&copy, nullptr};
    Surface with;
    U_inisur(&with);
    ASSERT_EQ(N_fitsap(rows.ptr.data(), 4, rows.last.data(), 3, 3, 1e-3, 0.3, 0.3, 0.3, pair,
                       nullptr, &with, stack, stack),
              0);
    EXPECT_EQ(copy.p, 3);
    const double v0 = with.vknt->U[0];
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const short side = t == 1.0 ? 2 : 1;
        kwtest::expect_point_near(reference_point(&with, t, v0, side, 1), reference_point(edge.get(), t, side),
                                  1e-9);
    }
    // A rational boundary curve: 14.
    kwtest::TestCurve arc = kwtest::unit_circle();
    Curve *rational[2] = {arc.get(), nullptr};
    Surface bad;
    U_inisur(&bad);
    EXPECT_EQ(N_fitsap(rows.ptr.data(), 4, rows.last.data(), 3, 3, 1e-3, 0.3, 0.3, 0.3, rational,
                       nullptr, &bad, stack, stack),
              1);
    kwtools::expect_error(14, "N_FITSAP");
}

TEST_F(RowSurfaceTest, EveryRefusedAllocationFailsCleanly) {
    // A refused scratch block inside a knot removal's basis-maximum search
    // is answered with neutral values, so some refusals end in success; every
    // failure must be error 15, and nothing may leak (sanitizer build).
    Rows rows;
    long failures = 0;
    for (long k = 1;; ++k) {
        Stack stack;
        Surface out;
        U_inisur(&out);
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = N_fitsap(rows.ptr.data(), 4, rows.last.data(), 3, 3, 1e-2, 0.3, 0.3,
                                      0.3, nullptr, nullptr, &out, stack, stack);
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (used < k) {
            EXPECT_EQ(status, 0);
            break;
        }
        if (status == 1) {
            EXPECT_EQ(NERR.code, 15) << "k = " << k;
            ++failures;
        }
    }
    EXPECT_GT(failures, 10);
}

}  // namespace
