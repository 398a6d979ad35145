// Skin through sections each within its own tolerance: every section's
// points lie within its tolerance of the result (nearest point by the
// tests' own inversion), the result is non-rational,
// closed families meet themselves with parallel tangents, the sample counts
// follow the derivative bounds, and the errors carry their codes and names.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "construct/derivative_bound_sampling.h"
#include "support/alloc_failure.h"
#include "support/deviation_check.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::weighted_point;
using kwtools::expect_error;
using kwtools::Stack;

constexpr double kPi = 3.14159265358979323846;

Point eval_surface(Surface *S, double u, double v) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_surevn(S, u, v, 1, 1, &P), 0);
    return P;
}

double dist(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// Largest distance of a section's points (dense in its parameter) from S.
double section_deviation(Curve *section, Surface *S, int samples = 60) {
    const kwtest::SurfaceDistance distance(S);
    const double a = section->knt->U[0], b = section->knt->U[section->knt->m];
    double worst = 0.0;
    for (int k = 0; k <= samples; ++k) {
        Point P{0, 0, 0};
        EXPECT_EQ(N_curevn(section, a + (b - a) * k / samples, 1, &P), 0);
        worst = std::max(worst, distance(P));
    }
    return worst;
}

// Open family of unlike sections: a non-rational cubic with an inner knot
// in the plane x = 0, a rational quadratic quarter circle of radius 1.2
// about (1, 0, 0) in the plane x = 1, a non-rational quadratic with two
// spans in x = 2.3.
struct OpenFamily {
    TestCurve s0{{plain_point(0, 0, 0), plain_point(0, 0.3, 0.5), plain_point(0, 0.6, 1.2),
                  plain_point(0, 1.0, 1.1), plain_point(0, 1.3, 0.4)},
                 3,
                 {0, 0, 0, 0, 0.45, 1, 1, 1, 1}};
    TestCurve s1{{weighted_point(1, 0, 1.2, 1), weighted_point(1, 1.2, 1.2, std::sqrt(0.5)),
                  weighted_point(1, 1.2, 0, 1)},
                 2,
                 {0, 0, 0, 1, 1, 1}};
    TestCurve s2{{plain_point(2.3, 0, 0.2), plain_point(2.3, 0.4, 1.3), plain_point(2.3, 1.0, 0.9),
                  plain_point(2.3, 1.4, 0.1)},
                 2,
                 {0, 0, 0, 0.6, 1, 1, 1}};
    std::vector<Curve *> sections{s0.get(), s1.get(), s2.get()};
};

TEST(SectionToleranceSkin, EverySectionLiesWithinItsToleranceOfANonRationalResult) {
    OpenFamily f;
    std::vector<double> tol{1e-3, 2e-3, 5e-4};
    Stack compat, outStack;
    Surface out;
    U_inisur(&out);
    E_seterr(99, "PRESET");  // a success leaves the error state as it was
    ASSERT_EQ(N_ascske(f.sections.data(), 2, 0, 2, 3, tol.data(), &out, compat, outStack), 0);
    EXPECT_EQ(NERR.code, 99);
    EXPECT_STREQ(NERR.name, "PRESET");
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.q, 3);
    for (long i = 0; i <= out.net->n; ++i)
        for (long j = 0; j <= out.net->m; ++j) EXPECT_EQ(out.net->Pw[i][j].w, KW_ABSENT_W);
    for (int i = 0; i <= 2; ++i)
        EXPECT_LE(section_deviation(f.sections[i], &out), 1.03 * tol[i]) << "section " << i;
    // The end sections are the end iso-curves: their end points are kept.
    for (int i : {0, 2}) {
        Point A{0, 0, 0}, B{0, 0, 0};
        Curve *s = f.sections[i];
        N_curevn(s, 0.0, 1, &A);
        N_curevn(s, 1.0, 1, &B);
        const double u = i == 0 ? 0.0 : 1.0;
        EXPECT_LT(dist(eval_surface(&out, u, 0.0), A), 1e-9);
        EXPECT_LT(dist(eval_surface(&out, u, 1.0), B), 1e-9);
    }
}

// Circles of radius 1 about the points (3 cos a, 3 sin a, 0), each in the
// plane through the z axis: a torus family; the last repeats the first.
std::deque<TestCurve> torus_family(long n) {
    std::deque<TestCurve> family;
    const double c = std::sqrt(0.5);
    const double xz[9][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1}, {-1, 0},
                             {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (long i = 0; i <= n; ++i) {
        const double a = 2.0 * kPi * (i % n) / n;
        std::vector<ControlPoint> P;
        for (int k = 0; k < 9; ++k) {
            const double w = (k % 2 == 1) ? c : 1.0;
            const double r = 3.0 + xz[k][0];
            P.push_back(weighted_point(r * std::cos(a), r * std::sin(a), xz[k][1], w));
        }
        family.emplace_back(P, 2, kwtest::quarter_circle_knots());
    }
    return family;
}

// S_u (direction 1) or S_v (direction 2) at (u, v); at the upper end of a
// range the left-hand limit.
Point partial(Surface *S, double u, double v, int direction) {
    Point row0[2], row1[2];
    Point *D[2] = {row0, row1};
    const short su = u >= S->uknt->U[S->uknt->m] ? 2 : 1;
    const short sv = v >= S->vknt->U[S->vknt->m] ? 2 : 1;
    EXPECT_EQ(N_surder(S, u, v, su, sv, 0, 1, 1, D), 0);
    return direction == 1 ? D[1][0] : D[0][1];
}

double cosine(const Point &a, const Point &b) {
    return (a.x * b.x + a.y * b.y + a.z * b.z) /
           (std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) * std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z));
}

TEST(SectionToleranceSkin, ClosedFamilyOfClosedSectionsMeetsItselfSmoothly) {
    // With end tangents the cross fits need two knots more than K holds;
    // with an even cross degree they are new knots, and every line must get
    // the same ones.
    struct Case {
        long n;
        short q;
    };
    for (const Case c : {Case{5, 3}, Case{4, 2}}) {
        SCOPED_TRACE(c.q);
        const long n = c.n;
        std::deque<TestCurve> family = torus_family(n);
        std::vector<Curve *> sections;
        for (TestCurve &s : family) sections.push_back(s.get());
        std::vector<double> tol(n + 1, 1e-3);
        Stack compat, outStack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascske(sections.data(), n, 1, c.q, 3, tol.data(), &out, compat, outStack), 0)
            << NERR.code << " " << (NERR.name ? NERR.name : "");
        EXPECT_EQ(out.p, c.q);
        for (long i = 0; i < n; ++i)
            EXPECT_LE(section_deviation(sections[i], &out, 24), 1.03 * tol[i]) << "section " << i;
        for (double t : {0.0, 0.2, 0.55, 0.9}) {
            // Across the sections: the seam of the family.
            EXPECT_GT(cosine(partial(&out, 0.0, t, 1), partial(&out, 1.0, t, 1)), 1.0 - 1e-9);
            // Along the sections: the seam of each closed section.
            EXPECT_GT(cosine(partial(&out, t, 0.0, 2), partial(&out, t, 1.0, 2)), 1.0 - 1e-9);
        }
    }
}

TEST(SectionToleranceSkin, OnlyTheClosedSectionIsHeldToItsSeamTangent) {
    // Section 0 is a closed circle in the plane y = 0; sections 1 and 2 are
    // open arcs over the same x range in the planes y = 1.5 and y = 3.
    std::deque<TestCurve> family = torus_family(4);
    std::deque<TestCurve> open;
    for (double y : {1.5, 3.0})
        open.emplace_back(std::vector<ControlPoint>{plain_point(2, y, 0), plain_point(2.2, y, 1),
                                                    plain_point(3.6, y, 1.4),
                                                    plain_point(4, y, 0.2)},
                          3, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1});
    std::vector<Curve *> sections{family[0].get(), open[0].get(), open[1].get()};
    std::vector<double> tol{1e-3, 1e-3, 1e-3};
    Stack compat, outStack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascske(sections.data(), 2, 1, 2, 3, tol.data(), &out, compat, outStack), 0)
        << NERR.code << " " << (NERR.name ? NERR.name : "");
    EXPECT_GT(cosine(partial(&out, 0.0, 0.0, 2), partial(&out, 0.0, 1.0, 2)), 1.0 - 1e-9);
    // The open end section is fitted without end conditions: its end
    // tangents are its own directions, not parallel.
    EXPECT_LT(cosine(partial(&out, 1.0, 0.0, 2), partial(&out, 1.0, 1.0, 2)), 0.9);
    for (int i = 0; i <= 2; ++i)
        EXPECT_LE(section_deviation(sections[i], &out, 30), 1.03e-3) << "section " << i;
}

TEST(SectionToleranceSkin, SectionsSharingAPoleStayWithinTolerance) {
    // Quarter meridians of the unit sphere from the north pole, at four
    // longitudes: the line of first control points coincides.
    std::deque<TestCurve> family;
    const double c = std::sqrt(0.5);
    for (int i = 0; i < 4; ++i) {
        const double a = kPi / 2 * i / 3;
        family.emplace_back(
            std::vector<ControlPoint>{weighted_point(0, 0, 1, 1),
                                      weighted_point(std::cos(a), std::sin(a), 1, c),
                                      weighted_point(std::cos(a), std::sin(a), 0, 1)},
            2, std::vector<double>{0, 0, 0, 1, 1, 1});
    }
    std::vector<Curve *> sections;
    for (TestCurve &s : family) sections.push_back(s.get());
    std::vector<double> tol(4, 1e-3);
    Stack compat, outStack;
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascske(sections.data(), 3, 0, 3, 3, tol.data(), &out, compat, outStack), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(section_deviation(sections[i], &out), 1.03e-3) << "section " << i;
}

TEST(SectionToleranceSkin, SectionsWithCornersStayWithinTolerance) {
    // Families with a C0 point in every section: L-shaped polylines of
    // degree 1 (corner at t = 0.5), quadratics with a double knot at 0.4,
    // and a degree-1 polyline of three legs. Dense points of each section,
    // refined near the corners, lie within the tolerance of the skin.
    struct Family {
        const char *what;
        std::deque<TestCurve> sections;
    };
    std::vector<Family> families(3);
    families[0].what = "L-shaped polylines";
    families[1].what = "quadratics with a double knot";
    families[2].what = "three legs";
    for (int i = 0; i < 3; ++i) {
        const double x = 1.0 * i, w = 0.2 * i;
        families[0].sections.emplace_back(
            std::vector<ControlPoint>{plain_point(x, 0, 0), plain_point(x, 1 + w, 0),
                                      plain_point(x, 1 + w, 1 - w)},
            1, std::vector<double>{0, 0, 0.5, 1, 1});
        families[1].sections.emplace_back(
            std::vector<ControlPoint>{plain_point(x, 0, 0), plain_point(x, 0.5, 0.6 + w),
                                      plain_point(x, 1, 0.2), plain_point(x, 1.3 + w, 0.9),
                                      plain_point(x, 1.2, 1.6)},
            2, std::vector<double>{0, 0, 0, 0.4, 0.4, 1, 1, 1});
        families[2].sections.emplace_back(
            std::vector<ControlPoint>{plain_point(x, 0, 0), plain_point(x, 0.7, 0.1 * i),
                                      plain_point(x, 0.9, 0.8), plain_point(x, 1.8 + w, 1.0)},
            1, std::vector<double>{0, 0, 0.3, 0.55, 1, 1});
    }
    const struct {
        int family;
        double t;
    } cases[] = {{0, 1e-3}, {0, 2e-4}, {1, 1e-3}, {2, 2e-4}};
    for (const auto &k : cases) {
        Family &family = families[k.family];
        const double t = k.t;
        SCOPED_TRACE(testing::Message() << family.what << " tol " << t);
        std::vector<Curve *> sections;
        for (TestCurve &c : family.sections) sections.push_back(c.get());
        std::vector<double> tol(3, t);
        Stack compat, outStack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascske(sections.data(), 2, 0, 2, 2, tol.data(), &out, compat, outStack), 0)
            << NERR.code << " " << NERR.name;
        for (int i = 0; i < 3; ++i) {
            // Evenly spread points and a dense run on both sides of
            // every inner knot.
            const kwtest::SurfaceDistance distance(&out, 40);
            const KnotVector *U = sections[i]->knt;
            std::vector<double> at;
            for (int j = 0; j <= 20; ++j) at.push_back(j / 20.0);
            for (long j = sections[i]->p + 1; j < U->m - sections[i]->p; ++j)
                for (int e = -8; e <= 8; ++e) at.push_back(U->U[j] + 0.004 * e);
            double worst = 0.0;
            for (double u : at) {
                Point P{0, 0, 0};
                ASSERT_EQ(N_curevn(sections[i], u, 1, &P), 0);
                worst = std::max(worst, distance(P));
            }
            EXPECT_LE(worst, 1.01 * t) << "section " << i;
        }
    }
}

// Seeded families of degree-2 and degree-3 sections with a corner (an
// inner knot of full multiplicity where the tangent turns), skinned at
// p = 2 and p = 3: every call succeeds, and dense points of each section,
// with a run on both sides of its corner, lie within its tolerance of the
// skin. The final measure of the skin once missed its own fit where the
// fit's parameters left the window of the sample positions.
TEST(SectionToleranceSkin, CornerSectionsAtEveryDegreeStayWithinTolerance) {
    std::mt19937 rng(10307);
    std::uniform_real_distribution<double> r(0.0, 1.0);
    for (int trial = 0; trial < 12; ++trial) {
        const short deg = static_cast<short>(2 + trial % 2);
        const double corner = 0.3 + 0.4 * r(rng);
        const int points = 2 * deg + 1;
        std::deque<TestCurve> family;
        for (int i = 0; i < 4; ++i) {
            std::vector<double> U;
            for (int k = 0; k <= deg; ++k) U.push_back(0.0);
            for (int k = 0; k < deg; ++k) U.push_back(corner);
            for (int k = 0; k <= deg; ++k) U.push_back(1.0);
            std::vector<ControlPoint> P;
            for (int j = 0; j < points; ++j) {
                const double s = static_cast<double>(j) / (points - 1);
                P.push_back(plain_point(i + 0.2 * r(rng), 2 * s + 0.3 * r(rng),
                                        (j == deg ? 1.0 : 0.0) + 0.5 * r(rng)));
            }
            family.emplace_back(P, deg, U);
        }
        for (short p : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " degree " << deg << " p " << p);
            std::vector<Curve *> sections;
            for (TestCurve &c : family) sections.push_back(c.get());
            std::vector<double> tol(4, 1e-3);
            Stack compat, outStack;
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(N_ascske(sections.data(), 3, 0, 3, p, tol.data(), &out, compat, outStack), 0)
                << NERR.code << " " << NERR.name;
            for (int i = 0; i < 4; ++i) {
                const kwtest::SurfaceDistance distance(&out, 160);
                std::vector<double> at;
                for (int j = 0; j <= 30; ++j) at.push_back(j / 30.0);
                for (int e = -8; e <= 8; ++e) at.push_back(corner + 0.004 * e);
                double worst = 0.0;
                for (double u : at) {
                    Point P{0, 0, 0};
                    ASSERT_EQ(N_curevn(sections[i], u, 1, &P), 0);
                    worst = std::max(worst, distance(P));
                }
                EXPECT_LE(worst, 1.01e-3) << "section " << i;
            }
        }
    }
}

TEST(SectionToleranceSkin, APointSectionIsAnApexOfTheSkin) {
    // Two circles of radius 1 and 0.6 and the apex (0, 0, 2) above them.
    const double c = std::sqrt(0.5);
    auto circle = [&](double r, double z) {
        const double xy[9][3] = {{1, 0, 1}, {1, 1, c},  {0, 1, 1},  {-1, 1, c}, {-1, 0, 1},
                                 {-1, -1, c}, {0, -1, 1}, {1, -1, c}, {1, 0, 1}};
        std::vector<ControlPoint> P;
        for (const auto &q : xy) P.push_back(weighted_point(r * q[0], r * q[1], z, q[2]));
        return TestCurve(P, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1});
    };
    auto point = [] {
        return TestCurve({plain_point(0, 0, 2), plain_point(0, 0, 2), plain_point(0, 0, 2)}, 2,
                         {0, 0, 0, 1, 1, 1});
    };
    // Fresh sections for each call: the closure test changes the first and
    // the last in place on the call's stack.
    for (bool apexFirst : {false, true}) {
        SCOPED_TRACE(apexFirst ? "apex first" : "apex last");
        TestCurve lower = circle(1.0, 0.0), upper = circle(0.6, 1.0);
        TestCurve apex = point();
        std::vector<Curve *> sections = apexFirst
                                            ? std::vector<Curve *>{apex.get(), upper.get(), lower.get()}
                                            : std::vector<Curve *>{lower.get(), upper.get(), apex.get()};
        std::vector<double> tol(3, 1e-3);
        Stack compat, outStack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascske(sections.data(), 2, 0, 2, 3, tol.data(), &out, compat, outStack), 0)
            << NERR.code << " " << NERR.name;
        const double u = apexFirst ? 0.0 : 1.0;
        for (int k = 0; k <= 8; ++k) {
            const Point P = eval_surface(&out, u, k / 8.0);
            EXPECT_LE(dist(P, Point{0, 0, 2}), 1e-12);
        }
        EXPECT_LE(section_deviation(lower.get(), &out), 1.01e-3);
        EXPECT_LE(section_deviation(upper.get(), &out), 1.01e-3);
    }
    // Only points: no section to take the skin's shape from.
    TestCurve a = point(), b = point(), c2 = point();
    std::vector<Curve *> points{a.get(), b.get(), c2.get()};
    std::vector<double> tol(3, 1e-3);
    Stack compat, outStack;
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_ascske(points.data(), 2, 0, 2, 3, tol.data(), &out, compat, outStack), 1);
    expect_error(14, "N_ASCSKE");
}

TEST(SectionToleranceSkin, SampleCountsFollowTheSecondDerivativeBound) {
    namespace kd = knotwork::detail;
    double F = 0.0;
    ASSERT_EQ(kd::sample_factor(1e-3, kd::kCurveExponent, "N_ASCSKE", &F), 0);
    EXPECT_NEAR(F, 10.4713, 5e-5);
    auto bound = [](Curve *segment, double *M) { return N_curbsd(segment, M); };
    struct Case {
        const char *what;
        TestCurve curve;
        std::vector<long> counts;
    };
    // |C''| = 2 |P0 - 2 P1 + P2| = 800 for the quadratic on [0, 1].
    Case cases[] = {
        {"straight cubic",
         TestCurve({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(2, 0, 0),
                    plain_point(3, 0, 0)},
                   3, {0, 0, 0, 0, 1, 1, 1, 1}),
         {32}},
        {"quadratic with M = 800",
         TestCurve({plain_point(0, 0, 0), plain_point(0.5, -200, 0), plain_point(1, 0, 0)}, 2,
                   {0, 0, 0, 1, 1, 1}),
         {105}},
        {"three straight pieces",
         TestCurve({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(2, 0, 0),
                    plain_point(3, 0, 0), plain_point(4, 0, 0), plain_point(5, 0, 0)},
                   3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
         {32, 32, 32}},
    };
    for (Case &c : cases) {
        Stack own;
        long *counts = nullptr, last = 0, N = 0;
        ASSERT_EQ(kd::segment_counts(c.curve.get(), F, 3.0, bound, "N_ASCSKE", own, &counts, &last,
                                     &N),
                  0)
            << c.what;
        ASSERT_EQ(last + 1, static_cast<long>(c.counts.size())) << c.what;
        long sum = 0;
        for (long i = 0; i <= last; ++i) {
            EXPECT_EQ(counts[i], c.counts[i]) << c.what;
            sum += counts[i];
        }
        // Pieces share their junctions: N + 1 samples in all.
        EXPECT_EQ(N, sum) << c.what;
    }
}

TEST(SectionToleranceSkin, ErrorsCarryTheirCodesAndNames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *what;
        double tol0;
        short p;
        short q;
        bool guardOff;
        long code;
        const char *name;
    };
    const Case cases[] = {
        {"zero tolerance", 0.0, 3, 2, false, 11, "N_ASCSKE"},
        {"zero tolerance, guard off", 0.0, 3, 2, true, 11, "N_ASCSKE"},
        {"negative tolerance", -1.0, 3, 2, false, 14, "N_ASCSKE"},
        {"tolerance not a number", nan, 3, 2, false, 14, "N_ASCSKE"},
        {"tiny tolerance", 1e-300, 3, 2, false, 14, "N_ASCSKE"},
        {"degree 1 along", 1e-3, 1, 2, false, 14, "N_FITCEK"},
        {"degree 0 across", 1e-3, 3, 0, false, 3, "N_ASCSKE"},
        {"degree across above n", 1e-3, 3, 3, false, 14, "N_ASCSKE"},
    };
    for (const Case &c : cases) {
        OpenFamily f;
        std::vector<double> tol{c.tol0, 1e-3, 1e-3};
        Stack compat, outStack;
        Surface out;
        U_inisur(&out);
        E_clrerr();
        M_NoErrChk(c.guardOff ? 1 : 0);
        EXPECT_EQ(N_ascske(f.sections.data(), 2, 0, c.q, c.p, tol.data(), &out, compat, outStack),
                  1)
            << c.what;
        M_NoErrChk(0);
        expect_error(c.code, c.name);
        EXPECT_EQ(out.net, nullptr) << c.what;
    }
}

TEST(SectionToleranceSkin, SmallPreallocatedOutputAndTinyClosedFamilyFailCleanly) {
    OpenFamily f;
    std::vector<double> tol{1e-3, 1e-3, 1e-3};
    Stack compat, outStack;
    Surface out;
    U_inisur(&out);
    // A 2 x 2 bilinear record is too small for the skin.
    ASSERT_EQ(U_surchk(&out, 1, 1, 1, 1, 3, 3, "TEST", outStack), 0);
    E_clrerr();
    EXPECT_EQ(N_ascske(f.sections.data(), 2, 0, 2, 3, tol.data(), &out, compat, outStack), 1);
    expect_error(9, "N_ASCSKE");

    // Two coincident sections with close = 1: an error, not a crash.
    std::vector<Curve *> pair{f.sections[0], f.sections[0]};
    Surface two;
    U_inisur(&two);
    E_clrerr();
    EXPECT_EQ(N_ascske(pair.data(), 1, 1, 1, 3, tol.data(), &two, compat, outStack), 1);
    EXPECT_NE(NERR.code, 0);
}

TEST(SectionToleranceSkin, EveryRefusedAllocationFailsCleanly) {
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        OpenFamily f;
        std::vector<double> tol{2e-2, 2e-2, 2e-2};
        Surface out;
        U_inisur(&out);
        return N_ascske(f.sections.data(), 2, 0, 2, 3, tol.data(), &out, stack, stack) == 1;
    });
}

}  // namespace
