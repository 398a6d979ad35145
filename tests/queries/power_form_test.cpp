// Power-form pieces of curves: each piece's polynomials, evaluated by
// Horner's rule, give the curve on its span; joining the pieces gives back
// the curve's knots and control points; bad pieces are refused untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "basis/spline_reference.h"
#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/curves.h"

namespace {

using kwtest::TestCurve;
using Stack = knotwork::detail::LocalStack;

// Shared fixture of the curve and surface tests. The checks read the code and name left in NERR,
// so a record from one test must not be visible in the next.
class PowerFormTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// Builds a rational cubic with seven control points and unequal weights. The interior knots 0.25,
// 0.4 and 0.8 are simple and unevenly placed, so there are four spans of different lengths; the
// refusal test relies on getting exactly four pieces.
TestCurve rational_cubic() {
    const double w[] = {1.0, 0.5, 2.0, 1.5, 0.7, 1.2, 1.0};
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 6; ++i)
        P.push_back(kwtest::weighted_point(i, std::sin(0.7 * i) * 2, 0.5 * i - 1, w[i]));
    // The sizes must fit together: the last point index 6 plus degree 3 plus 1 is 10, the last
    // knot index, hence eleven knots.
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.25, 0.4, 0.8, 1, 1, 1, 1});
}

// A 2-D cubic on [2, 5] with a knot of multiplicity 3 (= p) at 3.2.
TestCurve cubic_with_full_knot() {
    std::vector<ControlPoint> P;
    // The absent markers in z and w make the curve two-dimensional and non-rational, so splitting,
    // joining and Horner evaluation are also run without those coordinates.
    for (int i = 0; i <= 6; ++i)
        P.push_back(ControlPoint{1.0 * i, std::cos(0.9 * i), KW_ABSENT_Z, KW_ABSENT_W});
    return TestCurve(std::move(P), 3, {2, 2, 2, 2, 3.2, 3.2, 3.2, 5, 5, 5, 5});
}

// Fixes the argument so that the function fits the parameterless pointer in Kind.
TestCurve clamped() { return kwtest::clamped_cubic(8); }

// Pairs a trace label with a maker. Storing a function instead of a curve gives every loop pass a
// newly built input, with nothing carried over from the pass before.
struct Kind {
    const char *label;
    TestCurve (*make)();
};
const Kind kKinds[] = {
    {"clamped cubic", clamped},
    {"rational cubic", rational_cubic},
    {"2-D cubic with a knot of multiplicity p", cubic_with_full_knot},
};

std::vector<double> knots_of(const Curve *c) {
    // The index m is inclusive, so the copy ends one past U[m] and holds m + 1 values.
    return std::vector<double>(c->knt->U, c->knt->U + c->knt->m + 1);
}
std::vector<ControlPoint> points_of(const Curve *c) {
    // The same inclusive count as for the knots: n + 1 points, from Pw[0] to Pw[n].
    return std::vector<ControlPoint>(c->pol->Pw, c->pol->Pw + c->pol->n + 1);
}

double gap(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The point of a power-form piece at its parameter t: each homogeneous
// coordinate by Horner's rule, divided by the weight polynomial.
Point horner(const Curve *piece, double t) {
    const ControlPoint *A = piece->pol->Pw;
    // Both flags are read from the first coefficient and applied to the whole piece, so a piece is
    // expected to be uniformly rational or not, and uniformly 2-D or 3-D.
    const bool rational = A[0].w != KW_ABSENT_W;
    const bool flat = A[0].wz == KW_ABSENT_Z;
    double x = 0, y = 0, z = 0, w = 0;
    // Runs from the highest coefficient down, so that A[i] ends up multiplied by t to the power i.
    // With wx = 1, 0, 0, 1 and t = 2, x goes 1, 2, 4, 9, which is 1 + 2^3.
    for (long i = piece->p; i >= 0; --i) {
        x = x * t + A[i].wx;
        y = y * t + A[i].wy;
        z = z * t + (flat ? 0.0 : A[i].wz);
        // Without weights the denominator must be the constant 1. Adding 1 only at i = 0 gives
        // that; adding it at every step would give 1 + t + t^2 + t^3 for a cubic.
        w = w * t + (rational ? A[i].w : (i == 0 ? 1.0 : 0.0));
    }
    return Point{x / w, y / w, z / w};
}

// The non-empty spans [U[k], U[k+1]] of a curve in increasing order.
std::vector<std::pair<double, double>> spans_of(const Curve *c) {
    std::vector<std::pair<double, double>> spans;
    const double *U = c->knt->U;
    // The domain of a clamped curve runs from U[p] to U[n + 1], so the repeated end knots lie
    // outside this range. Repeated interior knots give zero-length spans, which are skipped: for
    // the knot of multiplicity 3 at 3.2, k = 3 and k = 6 are kept and k = 4 and k = 5 dropped,
    // leaving [2, 3.2] and [3.2, 5].
    for (long k = c->p; k <= c->pol->n; ++k)
        if (U[k] < U[k + 1]) spans.emplace_back(U[k], U[k + 1]);
    return spans;
}

// Runs call(stack) with the k-th heap request failing, k = 1, 2, ..., until
// a call makes fewer requests (it must then succeed); every failing call
// reports error 15. A refused block of a basis-maximum search inside the
// knot removal is answered with neutral values, not a failure, so some
// calls succeed. Returns the number of failing calls.
template <class Call>
long count_heap_failures(const Call &call) {
    long failures = 0;
    // There is no upper limit on k: the loop ends at the first call that makes fewer than k
    // requests. A call that makes five requests when nothing is refused ends it at k = 6 at the
    // latest.
    for (long k = 1;; ++k) {
        Stack stack;
        // Cleared in every round, so that a code 15 seen below comes from this call and not from
        // an earlier round.
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = call(stack.get());
        // The count has to belong to this one call, so it is read before the failure setting is
        // changed again.
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        // Fewer than k requests means that the refusal was not reached. The call ran undisturbed,
        // so a nonzero status here is an error of its own and not an injected one.
        if (used < k) {
            EXPECT_EQ(status, 0);
            return failures;
        }
        if (status == 1) {
            ++failures;
            EXPECT_EQ(NERR.code, 15) << k;
        }
    }
}

TEST_F(PowerFormTest, EachPieceIsTheCurveOnItsSpan) {
    for (const Kind &kind : kKinds) {
        // Mode 0 keeps the curve's own parameter on each piece, and mode 7 gives each piece the
        // local parameter from 0 to 1; the interval and sample checks below follow that split.
        for (short mode : {0, 7}) {
            SCOPED_TRACE(std::string(kind.label) + " mode " + std::to_string(mode));
            TestCurve c = kind.make();
            Stack stack;
            Curve **pieces = nullptr;
            long last = -1;
            ASSERT_EQ(N_gprcnp(c.get(), mode, &pieces, &last, stack), 0);
            const auto spans = spans_of(c.get());
            // The output is the index of the last piece, not a count. This is asserted before the
            // loop because spans and pieces are indexed together.
            ASSERT_EQ(last + 1, static_cast<long>(spans.size()));
            for (long j = 0; j <= last; ++j) {
                const Curve *piece = pieces[j];
                ASSERT_EQ(piece->p, 3);
                ASSERT_EQ(piece->pol->n, 3);
                ASSERT_EQ(piece->knt->m, 1);
                const double a = spans[j].first, b = spans[j].second;
                // Compared exactly, not within a tolerance: the ends of a piece's interval must be
                // the very knot values of the curve, or exactly 0 and 1.
                EXPECT_EQ(piece->knt->U[0], mode == 7 ? 0.0 : a);
                EXPECT_EQ(piece->knt->U[1], mode == 7 ? 1.0 : b);
                for (int i = 0; i <= 20; ++i) {
                    const double u = a + (b - a) * i / 20.0;
                    // The local parameter is the fraction of the span covered. On [0.25, 0.4] the
                    // middle sample i = 10 has u = 0.325 and t = 0.5.
                    const double t = mode == 7 ? (u - a) / (b - a) : u;
                    // The last sample lies on the right end of the span. Side 2 makes the
                    // reference use this span there instead of the one that starts at the same
                    // knot.
                    const Point ref = kwref::curve_point(points_of(c.get()), 3, knots_of(c.get()),
                                                         u, i == 20 ? 2 : 1);
                    EXPECT_LT(gap(horner(piece, t), ref), 1e-11) << "u = " << u;
                }
            }
        }
    }
}

TEST_F(PowerFormTest, JoiningThePiecesGivesTheCurveBack) {
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.label);
        TestCurve c = kind.make();
        Stack stack;
        Curve **pieces = nullptr;
        long last = -1;
        // Mode 0 is needed for this comparison, because only pieces that keep their original
        // intervals can give back the original knots.
        ASSERT_EQ(N_gprcnp(c.get(), 0, &pieces, &last, stack), 0);
        Curve joined;
        // The result must start out empty; the join then supplies its polygon and knot vector,
        // with the stack passed to it.
        U_inicur(&joined);
        ASSERT_EQ(N_gprcpn(pieces, last, &joined, stack), 0);
        // Exact equality covers the multiplicities too: simple knots must come back simple, and
        // the knot at 3.2 must come back three times.
        EXPECT_EQ(knots_of(&joined), knots_of(c.get()));
        // The loop below indexes both polygons with one counter, so their sizes must agree first.
        ASSERT_EQ(joined.pol->n, c.get()->pol->n);
        for (long i = 0; i <= joined.pol->n; ++i) {
            const ControlPoint &P = joined.pol->Pw[i];
            const ControlPoint &Q = c.get()->pol->Pw[i];
            EXPECT_NEAR(P.wx, Q.wx, 1e-9) << i;
            EXPECT_NEAR(P.wy, Q.wy, 1e-9) << i;
            // For kinds without z or weight these two fields hold the absent markers, so the
            // comparison also shows that the join keeps a curve 2-D or non-rational.
            EXPECT_NEAR(P.wz, Q.wz, 1e-9) << i;
            EXPECT_NEAR(P.w, Q.w, 1e-9) << i;
        }
    }
}

// Pieces in the local parameter, from a curve with equal spans, are laid
// end to end from 0: the curve mapped affinely onto [0, number of spans].
TEST_F(PowerFormTest, LocalPiecesJoinOnUnitIntervals) {
    TestCurve c = kwtest::clamped_cubic(8);  // 6 spans of length 1/6
    Stack stack;
    Curve **pieces = nullptr;
    long last = -1;
    ASSERT_EQ(N_gprcnp(c.get(), 7, &pieces, &last, stack), 0);
    ASSERT_EQ(last, 5);
    Curve joined;
    U_inicur(&joined);
    ASSERT_EQ(N_gprcpn(pieces, last, &joined, stack), 0);
    const std::vector<double> U = knots_of(c.get());
    const std::vector<double> V = knots_of(&joined);
    // Equal spans matter here. Putting every piece on a unit interval rescales all of them by the
    // same factor 6, so the joints stay as smooth as before and the knot count can match. Unequal
    // spans would be rescaled differently, and the derivatives would jump at the joints.
    ASSERT_EQ(V.size(), U.size());
    for (size_t e = 0; e < U.size(); ++e) EXPECT_NEAR(V[e], 6.0 * U[e], 1e-12) << e;
    // Sixty steps over six spans put ten on each span, and the samples fall on the knots as well:
    // i = 10 is u = 1/6 on the input and 1 on the joined curve.
    for (int i = 0; i <= 60; ++i) {
        const double u = i / 60.0;
        const short side = i == 60 ? 2 : 1;
        const Point a = kwref::curve_point(points_of(c.get()), 3, U, u, side);
        const Point b = kwref::curve_point(points_of(&joined), 3, V, 6.0 * u, side);
        EXPECT_LT(gap(a, b), 1e-9) << u;
    }
}

TEST_F(PowerFormTest, MalformedCurveIsRefusedBeforeAnyAllocation) {
    // A case holds the error code expected from N_gprcnp and a change that breaks one rule of a
    // valid curve. The lambdas capture nothing, which lets them convert to plain function
    // pointers.
    struct Case {
        const char *label;
        long code;
        void (*spoil)(TestCurve &);
    };
    const Case cases[] = {
        {"m differs from n + p + 1", 1, [](TestCurve &c) { c.get()->knt->m -= 1; }},
        {"interior run of p + 1", 4,
         [](TestCurve &c) {
             // Makes U[4] to U[7] equal, a run of four for degree 3. The knots stay in
             // non-decreasing order, so the length of the run is the only rule broken.
             double *U = c.get()->knt->U;
             U[5] = U[6] = U[7] = U[4];
         }},
        {"degree 29", 3,
         [](TestCurve &c) {
             c.get()->p = 29;
             // Adjusts n together with the degree so that m = n + p + 1 still holds: m is 13, n
             // becomes -17, and -17 + 29 + 1 = 13. Otherwise the case would also break the rule
             // tested under code 1.
             c.get()->pol->n = c.get()->knt->m - 30;
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        TestCurve c = kwtest::clamped_cubic(9);
        k.spoil(c);
        Stack stack;
        Curve **pieces = nullptr;
        // An unlikely start value, so that a write to the output during a refused call would show.
        long last = -7;
        E_clrerr();
        // Placed after the curve and the stack are built, so that the count checked below covers
        // the call alone.
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(N_gprcnp(c.get(), 0, &pieces, &last, stack), 1);
        EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        EXPECT_EQ(NERR.code, k.code);
        EXPECT_STREQ(NERR.name, "N_GPRCNP");
        EXPECT_EQ(pieces, nullptr);
        EXPECT_EQ(last, -7);
    }
}

TEST_F(PowerFormTest, BadPiecesAreRefusedWithTheResultUntouched) {
    struct Case {
        const char *label;
        // The last index handed to the join. The curve has four pieces, and 2 passes the first
        // three, itself a valid run, so the spoiled piece is the reason for the refusal.
        long last;
        void (*spoil)(Curve **);
    };
    // The changes are made to pieces 1 and 2 and not to piece 0, so looking at the first piece
    // alone would miss them. The mixed-weight case marks coefficient 2, so comparing only first
    // coefficients would not be enough either.
    const Case cases[] = {
        {"last below 0", -1, [](Curve **) {}},
        {"another degree", 2, [](Curve **P) { P[1]->p = 2; }},
        {"coefficient index not the degree", 2, [](Curve **P) { P[2]->pol->n = 2; }},
        {"knot index not 1", 2, [](Curve **P) { P[1]->knt->m = 2; }},
        {"empty interval", 2, [](Curve **P) { P[1]->knt->U[1] = P[1]->knt->U[0]; }},
        {"decreasing interval", 2, [](Curve **P) { std::swap(P[2]->knt->U[0], P[2]->knt->U[1]); }},
        {"rational and non-rational", 2, [](Curve **P) { P[1]->pol->Pw[2].w = KW_ABSENT_W; }},
        {"2-D and 3-D", 2, [](Curve **P) { P[2]->pol->Pw[0].wz = KW_ABSENT_Z; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        TestCurve c = rational_cubic();
        Stack stack;
        Curve **pieces = nullptr;
        long last = -1;
        ASSERT_EQ(N_gprcnp(c.get(), 0, &pieces, &last, stack), 0);
        // The changes write to pieces 1 and 2, so those must exist before any case is applied.
        ASSERT_EQ(last, 3);
        k.spoil(pieces);
        Curve result;
        U_inicur(&result);
        E_clrerr();
        EXPECT_EQ(N_gprcpn(pieces, k.last, &result, stack), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "N_GPRCPN");
        EXPECT_EQ(result.pol, nullptr);
        EXPECT_EQ(result.knt, nullptr);
    }
}

TEST_F(PowerFormTest, HeapFailureGivesErrorFifteen) {
    TestCurve c = rational_cubic();
    // The callback returns true when the split reports failure. A stack is supplied for every
    // call, while the input curve is shared by all of them.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Curve **pieces = nullptr;
        long last = -1;
        return N_gprcnp(c.get(), 0, &pieces, &last, stack) != 0;
    });
    // The pieces live on a stack of their own because they are the input of every round below; the
    // stack passed to the callback serves only that round's join.
    Stack keep;
    Curve **pieces = nullptr;
    long last = -1;
    ASSERT_EQ(N_gprcnp(c.get(), 7, &pieces, &last, keep), 0);
    const long failures = count_heap_failures([&](AllocationStack *stack) {
        Curve result;
        U_inicur(&result);
        return N_gprcpn(pieces, last, &result, stack);
    });
    // Some refused requests may still end in success, so the number of failures is not fixed. The
    // lower bound keeps the test from passing when hardly any refusal reached the error path.
    EXPECT_GE(failures, 4);
}

// ---- surfaces ------------------------------------------------------------

using kwtest::TestSurface;

// A rational bicubic with one interior knot each way and uneven weights.
TestSurface rational_patch() {
    // Rows run along u and the entries of a row along v. The weights cycle through 0.6, 0.8, 1.0
    // and 1.2: for i = 1 and j = 2, (1 + 4) mod 4 is 1, which gives 0.8.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 4; ++j)
            row.push_back(kwtest::weighted_point(i, j + 0.2 * i, std::sin(0.8 * i + 0.5 * j),
                                                 0.6 + 0.2 * ((i + 2 * j) % 4)));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                       {0, 0, 0, 0, 0.7, 1, 1, 1, 1});
}
TestSurface plain_patch() { return kwtest::bicubic_patch(4, 4); }

// The surface counterpart of Kind, again with a maker so that each pass builds its own surface.
struct SurfaceKindCase {
    const char *label;
    TestSurface (*make)();
};
const SurfaceKindCase kSurfaces[] = {{"bicubic", plain_patch}, {"rational bicubic", rational_patch}};

// The point of a surface from the recursive basis definition.
Point surface_point(const Surface *s, double u, double v) {
    const std::vector<double> U(s->uknt->U, s->uknt->U + s->uknt->m + 1);
    const std::vector<double> V(s->vknt->U, s->vknt->U + s->vknt->m + 1);
    // Side 1 is asked for in both directions, and effective_side settles which side is used from
    // the knots, degree and parameter. Callers can therefore pass the end of the domain without
    // choosing a side, unlike the curve tests.
    const short su = kwref::effective_side(U, s->p, u, 1);
    const short sv = kwref::effective_side(V, s->q, v, 1);
    const bool rational = s->net->Pw[0][0].w != KW_ABSENT_W;
    double x = 0, y = 0, z = 0, w = 0;
    for (long i = 0; i <= s->net->n; ++i)
        for (long j = 0; j <= s->net->m; ++j) {
            // Sums over the whole net without looking up a span, so the reference does not depend
            // on the library's own span search or evaluation.
            const double N = kwref::basis(U, i, s->p, u, su) * kwref::basis(V, j, s->q, v, sv);
            const ControlPoint &P = s->net->Pw[i][j];
            x += N * P.wx;
            y += N * P.wy;
            z += N * P.wz;
            w += N * (rational ? P.w : 1.0);
        }
    return Point{x / w, y / w, z / w};
}

// A power-form patch at (s, t): the double sum of its coefficients times
// s^k t^l, over its weight polynomial.
Point patch_point(const Surface *patch, double s, double t) {
    const bool rational = patch->net->Pw[0][0].w != KW_ABSENT_W;
    double x = 0, y = 0, z = 0, w = 0;
    for (long k = 0; k <= patch->p; ++k)
        for (long l = 0; l <= patch->q; ++l) {
            // std::pow(0, 0) is 1, so the constant coefficient survives on the edges s = 0 and t =
            // 0 without a special case.
            const double f = std::pow(s, static_cast<double>(k)) * std::pow(t, static_cast<double>(l));
            const ControlPoint &A = patch->net->Pw[k][l];
            x += f * A.wx;
            y += f * A.wy;
            z += f * A.wz;
            // Without weights only the constant term contributes, so the denominator is 1 at every
            // (s, t).
            w += f * (rational ? A.w : (k == 0 && l == 0 ? 1.0 : 0.0));
        }
    return Point{x / w, y / w, z / w};
}

TEST_F(PowerFormTest, EachPatchIsTheSurfaceOnItsRectangle) {
    for (const SurfaceKindCase &kind : kSurfaces) {
        for (short mode : {0, 7}) {
            SCOPED_TRACE(std::string(kind.label) + " mode " + std::to_string(mode));
            TestSurface surface = kind.make();
            Surface *S = surface.get();
            Stack stack;
            Surface ***grid = nullptr;
            long nu = -1, nv = -1;
            ASSERT_EQ(N_gprsnp(S, mode, &grid, &nu, &nv, stack), 0);
            ASSERT_EQ(nu, 1);
            ASSERT_EQ(nv, 1);
            // With five control points and degree 3 in each direction, U[4] is the only interior
            // knot. The breakpoints are therefore 0, that knot and 1, and the grid has two patches
            // each way.
            const double ub[3] = {0, S->uknt->U[4], 1};
            const double vb[3] = {0, S->vknt->U[4], 1};
            for (long i = 0; i <= 1; ++i)
                for (long j = 0; j <= 1; ++j) {
                    const Surface *patch = grid[i][j];
                    ASSERT_EQ(patch->net->n, 3);
                    ASSERT_EQ(patch->uknt->m, 1);
                    EXPECT_EQ(patch->uknt->U[0], mode == 7 ? 0.0 : ub[i]);
                    EXPECT_EQ(patch->vknt->U[1], mode == 7 ? 1.0 : vb[j + 1]);
                    for (int a = 0; a <= 6; ++a)
                        for (int b = 0; b <= 6; ++b) {
                            // Samples include the patch edges, so neighbouring patches are both
                            // compared with the surface along their common edge. For the rational
                            // patch, i = 1 and a = 3 give u = 0.4 + 0.6 * 3 / 6 = 0.7, with local
                            // s = 0.5.
                            const double u = ub[i] + (ub[i + 1] - ub[i]) * a / 6.0;
                            const double v = vb[j] + (vb[j + 1] - vb[j]) * b / 6.0;
                            const double s = mode == 7 ? a / 6.0 : u;
                            const double t = mode == 7 ? b / 6.0 : v;
                            EXPECT_LT(gap(patch_point(patch, s, t), surface_point(S, u, v)), 1e-11)
                                << u << ", " << v;
                        }
                }
        }
    }
    // A Bezier patch gives a 1 x 1 grid.
    TestSurface bezier = kwtest::bicubic_patch(3, 3);
    Stack stack;
    Surface ***grid = nullptr;
    long nu = -1, nv = -1;
    ASSERT_EQ(N_gprsnp(bezier.get(), 0, &grid, &nu, &nv, stack), 0);
    EXPECT_EQ(nu, 0);
    EXPECT_EQ(nv, 0);
}

TEST_F(PowerFormTest, JoiningThePatchesGivesTheSurfaceBack) {
    for (const SurfaceKindCase &kind : kSurfaces) {
        SCOPED_TRACE(kind.label);
        TestSurface surface = kind.make();
        Surface *S = surface.get();
        Stack stack;
        Surface ***grid = nullptr;
        long nu = -1, nv = -1;
        ASSERT_EQ(N_gprsnp(S, 0, &grid, &nu, &nv, stack), 0);
        Surface joined;
        U_inisur(&joined);
        ASSERT_EQ(N_gprspn(grid, nu, nv, &joined, stack), 0);
        // Knots must return bit for bit, while the control points below are allowed rounding
        // error, since they are recomputed from the coefficients.
        EXPECT_EQ(std::vector<double>(joined.uknt->U, joined.uknt->U + joined.uknt->m + 1),
                  std::vector<double>(S->uknt->U, S->uknt->U + S->uknt->m + 1));
        EXPECT_EQ(std::vector<double>(joined.vknt->U, joined.vknt->U + joined.vknt->m + 1),
                  std::vector<double>(S->vknt->U, S->vknt->U + S->vknt->m + 1));
        ASSERT_EQ(joined.net->n, S->net->n);
        ASSERT_EQ(joined.net->m, S->net->m);
        for (long i = 0; i <= S->net->n; ++i)
            for (long j = 0; j <= S->net->m; ++j) {
                const ControlPoint &P = joined.net->Pw[i][j];
                const ControlPoint &Q = S->net->Pw[i][j];
                EXPECT_NEAR(P.wx, Q.wx, 1e-9);
                EXPECT_NEAR(P.wy, Q.wy, 1e-9);
                EXPECT_NEAR(P.wz, Q.wz, 1e-9);
                EXPECT_NEAR(P.w, Q.w, 1e-9);
            }
    }
}

TEST_F(PowerFormTest, LocalPatchesJoinOnUnitSquares) {
    TestSurface surface = kwtest::bicubic_patch(5, 6);  // 3 x 4 equal spans
    Surface *S = surface.get();
    Stack stack;
    Surface ***grid = nullptr;
    long nu = -1, nv = -1;
    ASSERT_EQ(N_gprsnp(S, 7, &grid, &nu, &nv, stack), 0);
    Surface joined;
    U_inisur(&joined);
    ASSERT_EQ(N_gprspn(grid, nu, nv, &joined, stack), 0);
    // Exact comparison is sound here because the ends are sums of unit lengths, and small whole
    // numbers have no rounding error.
    EXPECT_EQ(joined.uknt->U[joined.uknt->m], 3.0);
    EXPECT_EQ(joined.vknt->U[joined.vknt->m], 4.0);
    // Shows that the joints came back as simple knots. Three cubic pieces joined with triple knots
    // would need rows 0 to 9; simple knots at 1 and 2 give ten knots in all and a last row of 9 -
    // 3 - 1 = 5.
    EXPECT_EQ(joined.net->n, 5);
    EXPECT_EQ(joined.net->m, 6);
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b) {
            // Twelve is a multiple of both 3 and 4, so the samples meet the interior knots in both
            // directions: a = 4 gives 3u = 1 and b = 3 gives 4v = 1.
            const double u = a / 12.0, v = b / 12.0;
            EXPECT_LT(gap(surface_point(&joined, 3 * u, 4 * v), surface_point(S, u, v)), 1e-9);
        }
}

TEST_F(PowerFormTest, MalformedSurfaceIsRefusedBeforeAnyAllocation) {
    struct Case {
        const char *label;
        long code;
        void (*spoil)(TestSurface &);
    };
    const Case cases[] = {
        {"net and knots disagree", 2, [](TestSurface &s) { s.get()->vknt->m -= 1; }},
        {"interior u run of p + 1", 4,
         [](TestSurface &s) {
             // The run U[4] to U[7] has four equal knots for degree 3, and U[8] remains as a
             // larger interior knot, so the order of the knots is still valid.
             double *U = s.get()->uknt->U;
             U[5] = U[6] = U[7] = U[4];
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        TestSurface s = kwtest::bicubic_patch(8, 5);
        k.spoil(s);
        Stack stack;
        Surface ***grid = nullptr;
        long nu = -3, nv = -3;
        E_clrerr();
        knotwork::detail::set_heap_failure(0);
        EXPECT_EQ(N_gprsnp(s.get(), 0, &grid, &nu, &nv, stack), 1);
        EXPECT_EQ(knotwork::detail::heap_requests(), 0);
        EXPECT_EQ(NERR.code, k.code);
        EXPECT_STREQ(NERR.name, "N_GPRSNP");
        EXPECT_EQ(grid, nullptr);
        EXPECT_EQ(nu, -3);
    }
}

TEST_F(PowerFormTest, BadPatchesAreRefusedWithTheResultUntouched) {
    struct Case {
        const char *label;
        // The last indices handed to the join. The grid is 2 x 2, so 1 and 1 describe it fully,
        // and only the first two cases pass wrong indices with an unspoiled grid.
        long nu, nv;
        void (*spoil)(Surface ***);
    };
    // The spoiled patch is in turn [1][0], [0][1] or [1][1], so a check confined to the first
    // patch, the first row or the first column would let some of these cases through.
    const Case cases[] = {
        {"nu below 0", -1, 1, [](Surface ***) {}},
        {"nv below 0", 1, -1, [](Surface ***) {}},
        {"another u degree", 1, 1, [](Surface ***G) { G[1][0]->p = 2; }},
        {"another v degree", 1, 1, [](Surface ***G) { G[0][1]->q = 2; }},
        {"net rows", 1, 1, [](Surface ***G) { G[1][1]->net->n = 2; }},
        {"net columns", 1, 1, [](Surface ***G) { G[0][1]->net->m = 4; }},
        {"u knot index", 1, 1, [](Surface ***G) { G[1][0]->uknt->m = 2; }},
        {"v knot index", 1, 1, [](Surface ***G) { G[1][1]->vknt->m = 0; }},
        {"empty u interval", 1, 1, [](Surface ***G) { G[1][1]->uknt->U[1] = G[1][1]->uknt->U[0]; }},
        {"decreasing v interval", 1, 1,
         [](Surface ***G) { std::swap(G[0][1]->vknt->U[0], G[0][1]->vknt->U[1]); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        TestSurface s = rational_patch();
        Stack stack;
        Surface ***grid = nullptr;
        long nu = -1, nv = -1;
        // The split must succeed first, because the changes write straight into the patches of its
        // grid.
        ASSERT_EQ(N_gprsnp(s.get(), 0, &grid, &nu, &nv, stack), 0);
        k.spoil(grid);
        Surface out;
        U_inisur(&out);
        E_clrerr();
        EXPECT_EQ(N_gprspn(grid, k.nu, k.nv, &out, stack), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "N_GPRSPN");
        EXPECT_EQ(out.net, nullptr);
    }
}

TEST_F(PowerFormTest, SurfaceHeapFailureGivesErrorFifteen) {
    TestSurface s = rational_patch();
    // Splits in mode 7 and joins patches from mode 0, the reverse of the curve test, so the two
    // tests together put both modes through the failure loops.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Surface ***grid = nullptr;
        long nu = -1, nv = -1;
        return N_gprsnp(s.get(), 7, &grid, &nu, &nv, stack) != 0;
    });
    // As with the curves, the grid needs a stack that outlives all rounds of the join.
    Stack keep;
    Surface ***grid = nullptr;
    long nu = -1, nv = -1;
    ASSERT_EQ(N_gprsnp(s.get(), 0, &grid, &nu, &nv, keep), 0);
    // The result is declared inside the callback, so a round that failed partway leaves nothing in
    // the surface used by the next.
    const long failures = count_heap_failures([&](AllocationStack *stack) {
        Surface out;
        U_inisur(&out);
        return N_gprspn(grid, nu, nv, &out, stack);
    });
    EXPECT_GE(failures, 6);
}

}  // namespace
