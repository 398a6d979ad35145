// Filling of an n-sided hole: patch count and degrees, shared inner edges,
// outer edges on the sides, the centre's normal, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "surfaces/coons_fixtures.h"

namespace {

using namespace kwcoons;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Builds closed loops of cubic sides, has N_ascnpi fill them with one patch per corner, and
// samples the patches against the loop and against each other. polygon makes the sides, fill
// copies them onto an allocation stack and makes the call, and the tests evaluate the result with
// reference_point. Patch i starts at corner i, runs along side i in u and ends at the common
// centre, so neighbouring patches meet along an edge from a side's midpoint to the centre.
class NSidedFill : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

constexpr double kPi = 3.14159265358979323846;

// A regular polygon of k sides in the plane z = lift (x, y) as straight
// cubic sides on [0, 1]; `bulge` lifts the inner control points in z.
struct Loop {
    std::vector<std::unique_ptr<TestCurve>> sides;
    std::vector<Point> corners;
};

// Corners run counterclockwise from (1, 0), and side i joins corner i to corner i + 1, the last
// side returning to corner 0. A nonzero gap_size opens the loop at a single place.
Loop polygon(int k, double gap_size = 0, double bulge = 0) {
    Loop L;
    for (int i = 0; i < k; ++i) {
        const double t = 2 * kPi * i / k;
        L.corners.push_back(Point{std::cos(t), std::sin(t), 0});
    }
    for (int i = 0; i < k; ++i) {
        const Point A = L.corners[i], B = L.corners[(i + 1) % k];
        std::vector<ControlPoint> P;
        for (int j = 0; j <= 3; ++j) {
            // Evenly spaced control points make x and y linear in the parameter, so parameter 0.5
            // is the midpoint of the chord. With bulge 0.2 the height there is 0.2 (3/8 + 3/8) =
            // 0.15.
            const double s = j / 3.0;
            const double z = (j == 1 || j == 2) ? bulge : 0;
            P.push_back(plain_point(A.x + s * (B.x - A.x), A.y + s * (B.y - A.y), z));
        }
        // Moves only the end of side 0, so it misses the start of side 1, while corners keeps the
        // closed polygon.
        if (i == 0) P.back().wx += gap_size;
        L.sides.push_back(std::make_unique<TestCurve>(P, 3, bezier_knots(0, 1)));
    }
    return L;
}

// Distance of X from the segment A B.
double off_segment(Point X, Point A, Point B) {
    const Point d{B.x - A.x, B.y - A.y, B.z - A.z}, e{X.x - A.x, X.y - A.y, X.z - A.z};
    // Clamping the projection to [0, 1] measures a point beyond either end to that end, not to the
    // infinite line. A and B must differ, or the division is by zero.
    const double s = std::max(0.0, std::min(1.0, (d.x * e.x + d.y * e.y + d.z * e.z) /
                                                     (d.x * d.x + d.y * d.y + d.z * d.z)));
    return gap(X, Point{A.x + s * d.x, A.y + s * d.y, A.z + s * d.z});
}

// With given = 0 the call writes the centre and normal to P and N; with 1 it takes them from the
// caller. The count is passed as a last index, so three sides give 2.
short fill(Loop &L, AllocationStack *stack, Surface ***patches, Point *P, Point *N,
           short given = 0) {
    std::vector<Curve *> c;
    for (auto &s : L.sides) {
        Curve *x = S_getcus(stack);
        *x = kwtools::copy_on(s->get(), stack);
        c.push_back(x);
    }
    return N_ascnpi(c.data(), nullptr, static_cast<long>(c.size()) - 1, 30.0, P, N, given, patches,
                    stack, stack);
}

TEST_F(NSidedFill, PolygonsOfThreeFourAndFiveSides) {
    for (int k : {3, 4, 5}) {
        SCOPED_TRACE(k);
        Loop L = polygon(k);
        Stack stack;
        Surface **S = nullptr;
        Point P{0, 0, 0}, N{0, 0, 0};
        ASSERT_EQ(fill(L, stack, &S, &P, &N), 0)
            << NERR.code << " " << (NERR.name ? NERR.name : "");
        ASSERT_NE(S, nullptr);
        // The absolute value accepts a normal on either side of the plane.
        EXPECT_NEAR(std::fabs(N.z), 1.0, 1e-12);
        EXPECT_NEAR(std::hypot(P.x, P.y), 0.0, 1e-12);
        for (int i = 0; i < k; ++i) {
            Surface *A = S[i], *B = S[(i + 1) % k];
            EXPECT_GE(A->p, 3);
            EXPECT_GE(A->q, 3);
            // Along E[i]: the v knots of patch i and the u knots of patch i+1.
            ASSERT_EQ(A->vknt->m, B->uknt->m);
            // The knots must agree exactly, because the loop below uses one t0 as v in patch i and
            // as u in patch i + 1.
            for (long e = 0; e <= A->vknt->m; ++e) EXPECT_EQ(A->vknt->U[e], B->uknt->U[e]);
            const double ua = A->uknt->U[A->uknt->m], vb = B->vknt->U[B->vknt->m];
            for (int s = 0; s <= 10; ++s) {
                const double t0 = A->vknt->U[0] + (A->vknt->U[A->vknt->m] - A->vknt->U[0]) * s / 10;
                const short side = s == 10 ? 2 : 1;
                EXPECT_LT(
                    gap(reference_point(A, ua, t0, 2, side), reference_point(B, t0, vb, side, 2)),
                    1e-9);
            }
            // The edge v = c of patch i runs along side i from corner i to
            // its midpoint; the centre is the corner (u end, v end).
            const Point Ci = L.corners[i], Cj = L.corners[(i + 1) % k];
            // Only the first half of side i belongs to patch i; the second half borders patch i +
            // 1.
            const Point Mi{0.5 * (Ci.x + Cj.x), 0.5 * (Ci.y + Cj.y), 0};
            for (int s = 0; s <= 10; ++s) {
                const double u = A->uknt->U[0] + (ua - A->uknt->U[0]) * s / 10;
                EXPECT_LT(
                    off_segment(reference_point(A, u, A->vknt->U[0], s == 10 ? 2 : 1, 1), Ci, Mi),
                    1e-9);
            }
            EXPECT_LT(gap(reference_point(A, ua, A->vknt->U[A->vknt->m], 2, 2), P), 1e-9);
            EXPECT_LT(gap(reference_point(A, A->uknt->U[0], A->vknt->U[0]), Ci), 1e-9);
            // A planar loop gives a planar filling.
            for (int s = 0; s <= 6; ++s)
                for (int t = 0; t <= 6; ++t) {
                    const Point X = reference_point(
                        A, A->uknt->U[0] + (ua - A->uknt->U[0]) * s / 6,
                        A->vknt->U[0] + (A->vknt->U[A->vknt->m] - A->vknt->U[0]) * t / 6,
                        s == 6 ? 2 : 1, t == 6 ? 2 : 1);
                    EXPECT_NEAR(X.z, 0.0, 1e-9);
                }
        }
    }
}

TEST_F(NSidedFill, GivenCentreAndNormalAndANonPlanarLoop) {
    Loop L = polygon(4, 0, 0.2);
    Stack stack;
    Surface **S = nullptr;
    Point P{0.05, -0.02, 0.3}, N{0, 0, 5};
    ASSERT_EQ(fill(L, stack, &S, &P, &N, 1), 0) << NERR.code << " " << (NERR.name ? NERR.name : "");
    EXPECT_EQ(P.x, 0.05);
    EXPECT_EQ(P.z, 0.3);
    // The given normal has length 5 and must come back as a unit vector, while the centre stays as
    // given.
    EXPECT_NEAR(N.z, 1.0, 1e-15);
    for (int i = 0; i < 4; ++i) {
        Surface *A = S[i];
        EXPECT_LT(gap(reference_point(A, A->uknt->U[A->uknt->m], A->vknt->U[A->vknt->m], 2, 2), P),
                  1e-9);
        // The side itself along v = c (the first half of side i).
        Curve *C = L.sides[i]->get();
        for (int s = 0; s <= 8; ++s) {
            const double u = A->uknt->U[0] + (A->uknt->U[A->uknt->m] - A->uknt->U[0]) * s / 8;
            const Point X = reference_point(A, u, A->vknt->U[0], s == 8 ? 2 : 1, 1);
            // Nearest of 401 samples on the first half of the side. They lie at most about 0.0019
            // apart, so sampling alone adds under 0.001 to the distance, within the bound of 2e-3.
            double best = 1e9;
            for (int r = 0; r <= 400; ++r)
                best = std::min(best, gap(X, reference_point(C, 0.5 * r / 400)));
            EXPECT_LT(best, 2e-3);
        }
    }
}

TEST_F(NSidedFill, Refusals) {
    {
        Loop L = polygon(3);
        Stack stack;
        Surface **S = nullptr;
        Point P{0, 0, 0}, N{0, 0, 0};
        // Two sides are too few to enclose a hole, and the last index passed is therefore 1.
        std::vector<Curve *> c{L.sides[0]->get(), L.sides[1]->get()};
        EXPECT_EQ(N_ascnpi(c.data(), nullptr, 1, 30, &P, &N, 0, &S, stack, stack), 1);
        expect_error(14, "N_ASCNPI");
    }
    // The closure scale is 10 (1 + diagonal), the diagonal about 1.9.
    const struct {
        double gap;
        short status;
    } gaps[] = {{1e-3, 1}, {1e-6, 0}};
    for (const auto &g : gaps) {
        SCOPED_TRACE(g.gap);
        // SetUp runs once per test, not per row, so the error state is cleared here as well.
        E_clrerr();
        Loop L = polygon(4, g.gap);
        Stack stack;
        Surface **S = nullptr;
        Point P{0, 0, 0}, N{0, 0, 0};
        const short status = fill(L, stack, &S, &P, &N);
        if (g.status == 1) {
            EXPECT_EQ(status, 1);
            expect_error(14, "N_ASCNPI");
            // A refusal must leave the caller's patch pointer as it was, still null.
            EXPECT_EQ(S, nullptr);
        } else {
            EXPECT_EQ(status, 0) << NERR.code;
        }
    }
}

TEST_F(NSidedFill, HeapFailure) {
    Loop L = polygon(3);
    // Declared outside the lambdas because the first one fills it with fresh stack copies and the
    // second one passes it to the call under test.
    std::vector<Curve *> c(3);
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *s) {
            for (int i = 0; i < 3; ++i) {
                c[i] = S_getcus(s);
                *c[i] = kwtools::copy_on(L.sides[i]->get(), s);
            }
        },
        [&](AllocationStack *s) {
            Surface **S = nullptr;
            Point P{0, 0, 0}, N{0, 0, 0};
            const short status = N_ascnpi(c.data(), nullptr, 2, 30, &P, &N, 0, &S, s, s);
            if (status == 1) {
                EXPECT_EQ(S, nullptr);
                EXPECT_EQ(P.x, 0.0);
            }
            return status;
        },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << k;
            // A failed allocation reports 15, distinct from the 14 that refused input gives.
            EXPECT_EQ(NERR.code, 15) << k;
        });
}

}  // namespace
