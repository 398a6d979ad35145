// Surfaces through rows of differing point counts: every row point lies on
// the result (distance by a point inversion of the tests' own: a grid
// search, then Gauss-Newton on reference points), the longest row sets the
// initial v knots, u-boundaries fill their columns (raised, refined or
// copied as they are), and the errors carry their codes and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/alloc_failure.h"
#include "support/geometry_checks.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// A smooth sheet the rows are taken from.
Point sheet(double s, double t) {
    return Point{3.0 * s + 0.2 * t, 4.0 * t - 0.3 * s * s,
                 0.6 * std::sin(2.0 * s) * std::cos(2.5 * t)};
}

// Row i at s = i / n with counts[i] + 1 points at uneven t from 0 to 1.
struct Rows {
    std::vector<std::vector<Point>> points;
    std::vector<Point *> pointers;
    std::vector<long> counts;
    explicit Rows(const std::vector<long> &c) : counts(c) {
        const long n = static_cast<long>(c.size()) - 1;
        for (long i = 0; i <= n; ++i) {
            points.emplace_back();
            for (long k = 0; k <= c[i]; ++k) {
                const double x = static_cast<double>(k) / c[i];
                points.back().push_back(
                    sheet(static_cast<double>(i) / n, x * x * (3.0 - 2.0 * x) * 0.5 + 0.5 * x));
            }
        }
        for (auto &r : points) pointers.push_back(r.data());
    }
    Point **get() { return pointers.data(); }
    long n() const { return static_cast<long>(counts.size()) - 1; }
};

// The distance from P to the surface: the nearest of a 40 x 40 grid of
// samples, refined by Gauss-Newton with central-difference partials.
double distance_to(const Surface *S, const Point &P) {
    const double a = S->uknt->U[0], b = S->uknt->U[S->uknt->m];
    const double c = S->vknt->U[0], d = S->vknt->U[S->vknt->m];
    auto at = [&](double u, double v) {
        return reference_point(S, u, v, u >= b ? 2 : 1, v >= d ? 2 : 1);
    };
    double u = a, v = c, best = gap(at(a, c), P);
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const double x = a + (b - a) * i / 40.0, y = c + (d - c) * j / 40.0;
            const double g = gap(at(x, y), P);
            if (g < best) {
                best = g;
                u = x;
                v = y;
            }
        }
    const double hu = 1e-6 * (b - a), hv = 1e-6 * (d - c);
    for (int it = 0; it < 60; ++it) {
        const double u0 = std::clamp(u, a + hu, b - hu), v0 = std::clamp(v, c + hv, d - hv);
        const Point Su = kwtest::scale(0.5 / hu, kwtest::sub(at(u0 + hu, v), at(u0 - hu, v)));
        const Point Sv = kwtest::scale(0.5 / hv, kwtest::sub(at(u, v0 + hv), at(u, v0 - hv)));
        const Point r = kwtest::sub(P, at(u, v));
        const double A = kwtest::dot3(Su, Su), B = kwtest::dot3(Su, Sv), C = kwtest::dot3(Sv, Sv);
        const double e = kwtest::dot3(Su, r), f = kwtest::dot3(Sv, r);
        const double det = A * C - B * B;
        if (!(det > 0.0)) break;
        u = std::clamp(u + (C * e - B * f) / det, a, b);
        v = std::clamp(v + (A * f - B * e) / det, c, d);
    }
    return gap(at(u, v), P);
}

short fit(Rows &R, short p, short q, Curve **uPair, Curve **vPair, Surface *out, AllocationStack *s,
          double w = 0.5) {
    return N_fitsvp(R.get(), R.n(), R.counts.data(), p, q, w, uPair, vPair, out, s, s);
}

void expect_rows_on(const Surface *S, Rows &R, double tol) {
    for (long i = 0; i <= R.n(); ++i)
        for (const Point &P : R.points[i]) EXPECT_LT(distance_to(S, P), tol) << "row " << i;
}

// A curve in u near the first or last points of the rows (v = 0 or 1 of
// the sheet), of degree p on the given knots.
TestCurve boundary(bool last, short p, const std::vector<double> &knots) {
    const long count = static_cast<long>(knots.size()) - p - 1;
    std::vector<ControlPoint> P;
    for (long k = 0; k < count; ++k) {
        const Point Q = sheet(static_cast<double>(k) / (count - 1), last ? 1.0 : 0.0);
        P.push_back(plain_point(Q.x, Q.y + 0.05 * std::sin(3.0 * k), Q.z));
    }
    return TestCurve(std::move(P), p, knots);
}

TEST(RowFits, RowsOfDifferentCountsLieOnTheSurface) {
    Rows R({4, 8, 6});
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(fit(R, 2, 3, nullptr, nullptr, &out, s), 0);
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.q, 3);
    expect_rows_on(&out, R, 1e-9);
    // The initial v knots: averaged knots of the 9-point row's chord-length
    // parameters, every one of them present in the result.
    const std::vector<Point> &row = R.points[1];
    std::vector<double> t{0.0};
    for (size_t k = 1; k < row.size(); ++k) t.push_back(t.back() + gap(row[k], row[k - 1]));
    for (double &x : t) x /= t.back();
    const std::vector<double> V(out.vknt->U, out.vknt->U + out.vknt->m + 1);
    for (long j = 1; j <= 8 - 3; ++j) {
        const double knot = (t[j] + t[j + 1] + t[j + 2]) / 3.0;
        EXPECT_TRUE(std::any_of(V.begin(), V.end(), [&](double x) {
            return std::fabs(x - knot) < 1e-14;
        })) << knot;
    }
}

TEST(RowFits, OneUBoundaryFillsItsColumnAndTheOtherColumnIsFitted) {
    Rows R({5, 7, 4, 6, 5});
    TestCurve B = boundary(true, 3, {0, 0, 0, 0, 0.35, 0.6, 1, 1, 1, 1});
    Stack s;
    Curve copy = kwtools::copy_on(B.get(), s);
    Curve *pair[2] = {nullptr, &copy};
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(fit(R, 3, 3, pair, nullptr, &out, s), 0);
    const double d = out.vknt->U[out.vknt->m];
    for (int k = 0; k <= 30; ++k) {
        const double u = k / 30.0;
        const short side = k == 30 ? 2 : 1;
        EXPECT_LT(gap(reference_point(&out, u, d, side, 2), reference_point(B.get(), u, side)),
                  1e-12);
    }
    // Column 0 interpolates the rows' first points.
    for (long i = 0; i <= R.n(); ++i) EXPECT_LT(distance_to(&out, R.points[i][0]), 1e-9) << i;
}

TEST(RowFits, UBoundaryDegreesRaiseEachOther) {
    // A degree-2 boundary with p = 3 is raised in place; p = 2 with a
    // degree-3 boundary becomes 3. Either way the boundary keeps its shape
    // and is the surface's edge.
    struct Case {
        short boundary_degree, p;
        std::vector<double> knots;
    };
    const std::vector<Case> cases{{2, 3, {0, 0, 0, 0.5, 1, 1, 1}},
                                  {3, 2, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}}};
    Rows R({5, 7, 4, 6, 5});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p);
        Stack s;
        TestCurve B = boundary(false, c.boundary_degree, c.knots);
        Curve copy = kwtools::copy_on(B.get(), s);
        Curve *pair[2] = {&copy, nullptr};
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(fit(R, c.p, 3, pair, nullptr, &out, s), 0);
        EXPECT_EQ(copy.p, 3);
        EXPECT_EQ(out.p, 3);
        EXPECT_LT(kwtools::curve_deviation(&copy, B.get(), 0.0, 1.0), 1e-12);
        for (int k = 0; k <= 20; ++k)
            EXPECT_LT(gap(reference_point(&out, k / 20.0, 0.0, k == 20 ? 2 : 1, 1),
                          reference_point(B.get(), k / 20.0, k == 20 ? 2 : 1)),
                      1e-12);
    }
}

TEST(RowFits, BoundaryHoldingEveryAveragedKnotIsCopiedUnchanged) {
    // Three rows and p = 2: the averaged u knots have no interior knot, so
    // the boundary lacks none of them and fills its column as it is.
    Rows R({5, 7, 4});
    TestCurve B = boundary(true, 2, {0, 0, 0, 0.3, 0.7, 1, 1, 1});
    Stack s;
    Curve copy = kwtools::copy_on(B.get(), s);
    Curve *pair[2] = {nullptr, &copy};
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(fit(R, 2, 3, pair, nullptr, &out, s), 0);
    ASSERT_EQ(out.net->n, B.get()->pol->n);
    for (long k = 0; k <= out.net->n; ++k)
        EXPECT_TRUE(kwtools::same_bits(out.net->Pw[k][out.net->m], B.points()[k])) << k;
    EXPECT_EQ(std::vector<double>(out.uknt->U, out.uknt->U + out.uknt->m + 1), B.knot_values());
}

TEST(RowFits, VBoundaryReplacesTheFirstRow) {
    Rows R({6, 8, 5, 7});
    std::vector<ControlPoint> P;
    for (int k = 0; k <= 5; ++k) {
        const Point Q = sheet(0.0, k / 5.0);
        P.push_back(plain_point(Q.x, Q.y, Q.z + 0.1));
    }
    TestCurve B(std::move(P), 3, kwtest::clamped_uniform_knots(5, 3));
    Curve *pair[2] = {B.get(), nullptr};
    Stack s;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(fit(R, 3, 3, nullptr, pair, &out, s), 0);
    for (int k = 0; k <= 20; ++k)
        EXPECT_LT(gap(reference_point(&out, 0.0, k / 20.0, 1, k == 20 ? 2 : 1),
                      reference_point(B.get(), k / 20.0, k == 20 ? 2 : 1)),
                  1e-12);
    for (long i = 1; i <= R.n(); ++i)
        for (const Point &Q : R.points[i]) EXPECT_LT(distance_to(&out, Q), 1e-9) << i;
}

TEST(RowFits, PairOfTwoNullEntriesIsNoPair) {
    Rows R({4, 8, 6, 5});
    Curve *none[2] = {nullptr, nullptr};
    Stack s;
    Surface plain, nulls;
    U_inisur(&plain);
    U_inisur(&nulls);
    ASSERT_EQ(fit(R, 3, 3, nullptr, nullptr, &plain, s), 0);
    ASSERT_EQ(fit(R, 3, 3, none, none, &nulls, s), 0);
    EXPECT_TRUE(kwtools::same_net(&nulls, kwtools::net_of(&plain)));
    expect_rows_on(&nulls, R, 1e-9);
}

TEST(RowFits, Errors) {
    struct Case {
        const char *what;
        std::vector<long> counts;
        short p, q;
        double w;
        int spoil;  // 1 rational u-boundary, 2 rational v-boundary, 3 n < 0
        long code;
        const char *name;
    };
    const std::vector<Case> cases{
        {"q = 1", {4, 6, 5}, 2, 1, 0.5, 0, 14, "N_FITCIK"},
        {"p = 0", {4, 6, 5}, 0, 3, 0.5, 0, 3, "N_FITSVP"},
        {"blend above 1", {4, 6, 5}, 2, 3, 1.5, 0, 14, "N_FITCIK"},
        {"a row too short for q", {4, 2, 5}, 2, 3, 0.5, 0, 14, "N_FITCIU"},
        {"a negative count", {4, -1, 5}, 2, 3, 0.5, 0, 14, "N_FITSVP"},
        {"rational u-boundary", {4, 6, 5}, 2, 3, 0.5, 1, 14, "N_FITSVP"},
        {"rational v-boundary", {4, 6, 5}, 2, 3, 0.5, 2, 14, "N_FITSVP"},
        {"no rows", {4, 6, 5}, 2, 3, 0.5, 3, 14, "N_FITSVP"},
        {"one row", {4}, 2, 3, 0.5, 0, 14, "N_FITSPR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<long> counts = c.counts;
        for (long &k : counts) k = std::max(k, 0L);
        Rows R(counts);
        R.counts = c.counts;
        TestCurve B({kwtest::weighted_point(0, 0, 0, 1), kwtest::weighted_point(1, 0, 0, 2),
                     kwtest::weighted_point(2, 1, 0, 1)},
                    2, {0, 0, 0, 1, 1, 1});
        Curve *pair[2] = {B.get(), nullptr};
        Stack s;
        Surface out;
        U_inisur(&out);
        E_clrerr();
        const short status =
            N_fitsvp(R.get(), c.spoil == 3 ? -1 : R.n(), R.counts.data(), c.p, c.q, c.w,
                     c.spoil == 1 ? pair : nullptr, c.spoil == 2 ? pair : nullptr, &out, s, s);
        EXPECT_EQ(status, 1);
        expect_error(c.code, c.name);
    }
}

TEST(RowFits, HeapFailures) {
    Rows R({5, 7, 4, 6, 5});
    TestCurve B = boundary(true, 2, {0, 0, 0, 0.35, 0.6, 1, 1, 1});
    Curve copy;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *s) { copy = kwtools::copy_on(B.get(), s); },
        [&](AllocationStack *s) {
            Curve *pair[2] = {nullptr, &copy};
            Surface out;
            U_inisur(&out);
            return fit(R, 3, 3, pair, nullptr, &out, s);
        },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << k;
            EXPECT_EQ(NERR.code, 15) << k;
        });
}

}  // namespace
