// Subdivision, adjacent segments and patches, and composition of Bezier
// pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "basis/bezier_reference.h"
#include "support/alloc_failure.h"

using namespace bzref;

namespace {

// The tests split, extend and reparametrise Bezier curves and patches, then compare the results
// with de Casteljau evaluation of the original piece, which also works outside [0, 1]. Where the
// control points themselves are known they are compared in homogeneous form, and an absent weight
// matches only another absent weight. Refusal tests fill the output with 5s or keep a copy of a
// point beforehand, so that an early write shows up. Surfaces hold pointers into an allocation
// stack, which has to outlive them and their copies.
void expect_same(const ControlPoint &a, const ControlPoint &b, double tol) {
    EXPECT_NEAR(a.wx, b.wx, tol);
    EXPECT_NEAR(a.wy, b.wy, tol);
    EXPECT_NEAR(a.wz, b.wz, tol);
    if (a.w == KW_ABSENT_W || b.w == KW_ABSENT_W) {
        EXPECT_EQ(a.w, b.w);
    } else {
        EXPECT_NEAR(a.w, b.w, tol);
    }
}

// Both halves are parametrised over [0, 1] again: s on the left is t * s on P, and s on the right
// is t + (1 - t) * s. With t = 0.3 and s = 0.7 these are 0.21 and 0.79.
TEST(BezierSplit, HalvesReproduceThePiece) {
    for (bool rational : {false, true}) {
        for (double t : {0.5, 0.3, 0.9}) {
            auto P = sample_curve(4, rational, 3);
            std::vector<ControlPoint> L(5), R(5);
            ASSERT_EQ(B_csplit(P.data(), 4, t, L.data(), R.data()), 0);
            for (double s : {0.0, 0.25, 0.7, 1.0}) {
                EXPECT_POINT_NEAR(curve(L.data(), 4, s), curve(P.data(), 4, t * s), 1e-13);
                EXPECT_POINT_NEAR(curve(R.data(), 4, s), curve(P.data(), 4, t + (1 - t) * s), 1e-13);
            }
            // The junction belongs to both halves and must be identical, not merely close, or the
            // pieces would no longer join exactly.
            expect_same(L[4], R[0], 0.0);
            EXPECT_EQ(L[2].w == KW_ABSENT_W, !rational);
        }
    }
}

// At t = 0 the left piece collapses to P[0] repeated and the right one is P itself; at t = 1 the
// roles swap. Zero tolerance demands that no rounding enters at the ends.
TEST(BezierSplit, EndParametersGiveADegeneratePiece) {
    auto P = sample_curve(3, true);
    std::vector<ControlPoint> L(4), R(4);
    ASSERT_EQ(B_csplit(P.data(), 3, 0.0, L.data(), R.data()), 0);
    for (int i = 0; i <= 3; ++i) {
        expect_same(L[i], P[0], 0.0);
        expect_same(R[i], P[i], 0.0);
    }
    ASSERT_EQ(B_csplit(P.data(), 3, 1.0, L.data(), R.data()), 0);
    for (int i = 0; i <= 3; ++i) {
        expect_same(L[i], P[i], 0.0);
        expect_same(R[i], P[3], 0.0);
    }
}

TEST(BezierSplit, ParameterOutsideTheUnitIntervalIsRefused) {
    auto P = sample_curve(2, false);
    std::vector<ControlPoint> L(3, ControlPoint{5, 5, 5, 5}), R(3, ControlPoint{5, 5, 5, 5});
    // NaN compares false with everything, so a test written as t < 0 or t > 1 would let it
    // through; it needs a check that fails for unordered values.
    for (double t : {-0.1, 1.5, std::nan("")}) {
        // Clearing first ensures that the error read below comes from this round and not from the
        // previous parameter.
        E_clrerr();
        EXPECT_EQ(B_csplit(P.data(), 2, t, L.data(), R.data()), 1);
        EXPECT_ERROR(6, "B_CSPLIT");
    }
    // These checks must come before the allocation runs, whose calls use the same arrays with a
    // valid parameter.
    EXPECT_EQ(L[0].wx, 5.0);
    EXPECT_EQ(R[2].wx, 5.0);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return B_csplit(P.data(), 2, 0.4, L.data(), R.data()) != 0;
    });
}

// The step from P[0] to P[1] is (1, 2, 4). Side 2 continues past the end to (3, 6, 11), and side 1
// goes back before the start to (0, 0, -1). Continuing on side 1 ends at P[0], while reflecting
// starts there, so the same segment comes out in opposite order.
TEST(BezierAdjacent, LineSegmentContinuesAndReflects) {
    ControlPoint P[2] = {cp(1, 2, 3), cp(2, 4, 7)};
    ControlPoint Q[2];
    ASSERT_EQ(B_cextsd(P, 1, 2, 0, nullptr, Q), 0);
    expect_same(Q[0], P[1], 0.0);
    expect_same(Q[1], cp(3, 6, 11), 0.0);
    ASSERT_EQ(B_cextsd(P, 1, 1, 0, nullptr, Q), 0);
    expect_same(Q[0], cp(0, 0, -1), 0.0);
    expect_same(Q[1], P[0], 0.0);
    ASSERT_EQ(B_cextsd(P, 1, 1, 1, nullptr, Q), 0);
    expect_same(Q[0], P[0], 0.0);
    expect_same(Q[1], cp(0, 0, -1), 0.0);
}

TEST(BezierAdjacent, ContinuationFollowsThePolynomialBeyondEitherEnd) {
    for (bool rational : {false, true}) {
        auto P = sample_curve(5, rational, 4);
        std::vector<ControlPoint> after(6), before(6);
        ASSERT_EQ(B_cextsd(P.data(), 5, 2, 0, nullptr, after.data()), 0);
        ASSERT_EQ(B_cextsd(P.data(), 5, 1, 0, nullptr, before.data()), 0);
        for (double s : {0.0, 0.3, 0.8, 1.0}) {
            // Side 2 covers parameters 1 to 2 of P and side 1 covers -1 to 0. At t = 2 the
            // absolute Bernstein values of degree 5 add up to (1 + 2)^5 = 243, so rounding is
            // amplified and the tolerance is wider than for a split.
            EXPECT_POINT_NEAR(curve(after.data(), 5, s), curve(P.data(), 5, s + 1.0), 1e-9);
            EXPECT_POINT_NEAR(curve(before.data(), 5, s), curve(P.data(), 5, s - 1.0), 1e-9);
        }
        // Continuing the continuation back beyond its start returns P.
        std::vector<ControlPoint> back(6);
        // The continuation covers [1, 2] of P, so stepping back from its start covers [0, 1]
        // again. Two extrapolations in a row explain the looser tolerance.
        ASSERT_EQ(B_cextsd(after.data(), 5, 1, 0, nullptr, back.data()), 0);
        for (int i = 0; i <= 5; ++i) expect_same(back[i], P[i], 1e-8);
    }
}

TEST(BezierAdjacent, ReflectionMirrorsThePolygonThroughTheJunction) {
    auto P = sample_curve(4, true, 6);
    // A triangle given by the caller serves as well as the routine's own.
    Stack stack;
    // The arguments are highest indices, so the table has rows and columns 0 to 4, as degree 4
    // requires. It must be filled by M_pastri before it is passed on.
    long **T = S_geti2d(4, 4, stack.get());
    ASSERT_NE(T, nullptr);
    M_pastri(T, 4);
    for (short side : {1, 2}) {
        std::vector<ControlPoint> Q(5);
        ASSERT_EQ(B_cextsd(P.data(), 4, side, 1, T, Q.data()), 0);
        // The junction is the end point on the chosen side, and it is its own mirror image, so Q
        // keeps it at the same index as P.
        const ControlPoint J = (side == 1) ? P[0] : P[4];
        for (int k = 0; k <= 4; ++k) {
            // The mirror acts on homogeneous coordinates, weight included: a junction weight of 1
            // and a point weight of 1.4 give 0.6. This is not the Euclidean mirror image when
            // weights differ.
            const ControlPoint mirror{2 * J.wx - P[k].wx, 2 * J.wy - P[k].wy, 2 * J.wz - P[k].wz,
                                      2 * J.w - P[k].w};
            expect_same(Q[k], mirror, 1e-11);
        }
    }
}

// The side may be 1 or 2 and the flag 0 or 1. One argument at a time is wrong here, and the error
// is cleared in between so that each refusal has to report itself.
TEST(BezierAdjacent, UnknownSideOrFlagIsRefusedBeforeAnythingIsWritten) {
    auto P = sample_curve(2, false);
    std::vector<ControlPoint> Q(3, ControlPoint{5, 5, 5, 5});
    EXPECT_EQ(B_cextsd(P.data(), 2, 3, 0, nullptr, Q.data()), 1);
    EXPECT_ERROR(13, "B_CEXTSD");
    E_clrerr();
    EXPECT_EQ(B_cextsd(P.data(), 2, 2, 2, nullptr, Q.data()), 1);
    EXPECT_ERROR(13, "B_CEXTSD");
    E_clrerr();
    EXPECT_EQ(B_cextsd(P.data(), 2, 1, -1, nullptr, Q.data()), 1);
    EXPECT_ERROR(13, "B_CEXTSD");
    for (const auto &q : Q) EXPECT_EQ(q.wx, 5.0);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        return B_cextsd(P.data(), 2, 2, 0, nullptr, Q.data()) != 0;
    });
}

// A single Bezier patch of degrees (p, q) as a Surface on the given stack.
Surface make_patch(short p, short q, long n, long m, AllocationStack *stack) {
    // The returned struct is a shallow copy: net and knot vectors stay on the caller's stack and
    // are valid only as long as that stack is.
    Surface S;
    U_inisur(&S);
    EXPECT_EQ(U_getsur(&S, n, m, p, q, n + p + 1, m + q + 1, stack), 0);
    for (long i = 0; i <= n; ++i) {
        for (long j = 0; j <= m; ++j) {
            S.net->Pw[i][j] = cpw(i + 0.1 * jitter(i + 3 * j), j + 0.1 * jitter(5 * i + j), jitter(i * j),
                                  1.0 + 0.1 * (i + j));
        }
    }
    // For n == p this is p + 1 zeros followed by p + 1 twos, such as 0, 0, 0, 2, 2, 2 for p = 2,
    // which makes one patch. A larger n only adds more twos. Using [0, 2] and [-1, 1] instead of
    // [0, 1] reveals a routine that resets the knots.
    for (long k = 0; k <= n + p + 1; ++k) S.uknt->U[k] = (k <= p) ? 0.0 : 2.0;
    for (long k = 0; k <= m + q + 1; ++k) S.vknt->U[k] = (k <= q) ? -1.0 : 1.0;
    return S;
}

TEST(BezierAdjacentPatch, EveryLineIsTheAdjacentSegmentOfTheLine) {
    Stack stack;
    Surface S = make_patch(2, 3, 2, 3, stack.get());
    // Direction 1 extends in u, where a line is a column and must be gathered from separate rows.
    // In direction 2 a row of the net already is a contiguous curve and is passed directly.
    for (short direction : {1, 2}) {
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(B_sextsd(&S, direction, 2, 0, nullptr, &out, stack.get()), 0);
        EXPECT_EQ(out.p, 2);
        EXPECT_EQ(out.q, 3);
        if (direction == 1) {
            // Column j continues beyond the end of the u direction.
            for (long j = 0; j <= 3; ++j) {
                std::vector<ControlPoint> column(3);
                for (int i = 0; i <= 2; ++i) column[i] = S.net->Pw[i][j];
                for (double s : {0.0, 0.5, 1.0}) {
                    std::vector<ControlPoint> got(3);
                    for (int i = 0; i <= 2; ++i) got[i] = out.net->Pw[i][j];
                    EXPECT_POINT_NEAR(curve(got.data(), 2, s), curve(column.data(), 2, s + 1.0), 1e-11);
                }
            }
        } else {
            for (long i = 0; i <= 2; ++i) {
                for (double s : {0.0, 0.5, 1.0}) {
                    EXPECT_POINT_NEAR(curve(out.net->Pw[i], 3, s), curve(S.net->Pw[i], 3, s + 1.0), 1e-10);
                }
            }
        }
        // The new patch keeps the knots of S and is not shifted along the parameter axis: u still
        // runs over [0, 2], not [2, 4].
        for (long k = 0; k <= S.uknt->m; ++k) EXPECT_EQ(out.uknt->U[k], S.uknt->U[k]);
        for (long k = 0; k <= S.vknt->m; ++k) EXPECT_EQ(out.vknt->U[k], S.vknt->U[k]);
    }
}

TEST(BezierAdjacentPatch, InPlaceReplacesTheNetAndKeepsTheKnots) {
    Stack stack;
    Surface S = make_patch(2, 2, 2, 2, stack.get());
    // The column and its expected extension are taken before the in-place call, because S.net
    // points to a different net afterwards.
    std::vector<ControlPoint> column(3);
    for (int i = 0; i <= 2; ++i) column[i] = S.net->Pw[i][1];
    std::vector<ControlPoint> expected(3);
    ASSERT_EQ(B_cextsd(column.data(), 2, 1, 1, nullptr, expected.data()), 0);
    ControlNet *old_net = S.net;
    ASSERT_EQ(B_sextsd(&S, 1, 1, 1, nullptr, &S, stack.get()), 0);
    // A new net is installed instead of overwriting the old one, so pointers to the old net held
    // elsewhere do not follow the surface.
    EXPECT_NE(S.net, old_net);
    for (int i = 0; i <= 2; ++i) expect_same(S.net->Pw[i][1], expected[i], 1e-14);
    EXPECT_EQ(S.uknt->U[0], 0.0);
    EXPECT_EQ(S.uknt->U[5], 2.0);
    EXPECT_EQ(S.vknt->U[0], -1.0);
}

TEST(BezierAdjacentPatch, BadArgumentsLeaveTheSurfaceAsItWas) {
    Stack stack;
    // n = 4 exceeds p = 2, so direction 1 is refused, while v with m = q = 2 still qualifies and
    // lets the later calls reach the other checks.
    Surface S = make_patch(2, 2, 4, 2, stack.get());  // two patches in u
    ControlNet *net = S.net;
    const ControlPoint before = S.net->Pw[1][1];
    // Input and output are the same surface in the first four calls, so preparing the output too
    // early would destroy the input. Both the net pointer and one of its points are checked.
    const auto unchanged = [&] {
        EXPECT_EQ(S.net, net);
        expect_same(S.net->Pw[1][1], before, 0.0);
    };
    EXPECT_EQ(B_sextsd(&S, 1, 1, 0, nullptr, &S, stack.get()), 1);
    EXPECT_ERROR(14, "B_SEXTSD");
    unchanged();
    EXPECT_EQ(B_sextsd(&S, 3, 1, 0, nullptr, &S, stack.get()), 1);
    EXPECT_ERROR(13, "B_SEXTSD");
    unchanged();
    // v is a single patch: the side and the flag are checked before the
    // output is prepared.
    EXPECT_EQ(B_sextsd(&S, 2, 0, 0, nullptr, &S, stack.get()), 1);
    EXPECT_ERROR(13, "B_CEXTSD");
    unchanged();
    EXPECT_EQ(B_sextsd(&S, 2, 1, 5, nullptr, &S, stack.get()), 1);
    EXPECT_ERROR(13, "B_CEXTSD");
    unchanged();
    Surface empty;
    U_inisur(&empty);
    // An empty surface has no net to read, so it is refused as input, and the output S must
    // survive that too.
    EXPECT_EQ(B_sextsd(&empty, 1, 1, 0, nullptr, &S, stack.get()), 1);
    EXPECT_ERROR(14, "B_SEXTSD");
    unchanged();
}

// An output that already has storage must be large enough: degrees 2 by 2 do not fit into a 1 by 1
// patch, and it is not replaced by a bigger one. Only an empty output gets new storage.
TEST(BezierAdjacentPatch, TooSmallOutputIsRefused) {
    Stack stack;
    Surface S = make_patch(2, 2, 2, 2, stack.get());
    Surface out = make_patch(1, 1, 1, 1, stack.get());
    EXPECT_EQ(B_sextsd(&S, 1, 2, 0, nullptr, &out, stack.get()), 1);
    EXPECT_ERROR(9, "B_SEXTSD");
}

TEST(BezierAdjacentPatch, AllocationFailuresLeaveTheSurfaceWhole) {
    Stack outer;
    const Surface S = make_patch(2, 3, 2, 3, outer.get());
    // T shares its net with S, so a partial write would alter both and comparing them would show
    // nothing. This separate copy of the corner catches it.
    const ControlPoint corner = S.net->Pw[2][3];
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Surface T = S;  // the same parts, which live on the outer stack
        const bool failed = B_sextsd(&T, 2, 1, 0, nullptr, &T, stack) != 0;
        if (failed) {
            EXPECT_EQ(T.net, S.net);
            expect_same(T.net->Pw[2][3], corner, 0.0);
        }
        return failed;
    });
    // The same sweep with an empty output, where net and knot vectors must be created as well,
    // giving other allocations that can fail.
    kwtest::for_each_heap_failure([&](AllocationStack *stack) {
        Surface T = S;
        Surface out;
        U_inisur(&out);
        return B_sextsd(&T, 1, 2, 1, nullptr, &out, stack) != 0;
    });
}

TEST(BezierComposition, IdentityAndLinearFunctionsGivePiecesOfTheCurve) {
    for (bool rational : {false, true}) {
        auto P = sample_curve(3, rational, 12);
        // Coefficients 0 and 1 are the function f(s) = s, so the composition must return P's own
        // control points.
        double identity[2] = {0.0, 1.0};
        std::vector<ControlPoint> Q(4);
        ASSERT_EQ(B_crepar(P.data(), 3, identity, 1, nullptr, Q.data()), 0);
        for (int i = 0; i <= 3; ++i) expect_same(Q[i], P[i], 1e-14);
        // This is f(s) = 0.2 + 0.5s, so the result is the part of P between 0.2 and 0.7; s = 0.4
        // lands on 0.4.
        double piece[2] = {0.2, 0.7};
        ASSERT_EQ(B_crepar(P.data(), 3, piece, 1, nullptr, Q.data()), 0);
        for (double s : {0.0, 0.4, 1.0}) {
            EXPECT_POINT_NEAR(curve(Q.data(), 3, s), curve(P.data(), 3, 0.2 + 0.5 * s), 1e-13);
        }
        // A degree 0 function gives a result of degree 3 * 0 = 0: one control point, the curve's
        // point at 0.35.
        double constant[1] = {0.35};
        ControlPoint single[1];
        ASSERT_EQ(B_crepar(P.data(), 3, constant, 0, nullptr, single), 0);
        EXPECT_POINT_NEAR(curve(single, 0, 0.0), curve(P.data(), 3, 0.35), 1e-14);
    }
}

TEST(BezierComposition, CurveOfAFunctionIsTheComposition) {
    auto P = sample_curve(4, true, 2);
    // The degrees multiply, 4 * 2 = 8, hence 9 points. Only the middle coefficient lies above 1;
    // the values stay lower, for example f(0.5) = 0.025 + 0.7 + 0.15 = 0.875.
    double f[3] = {0.1, 1.4, 0.6};  // leaves [0, 1] in the middle
    std::vector<ControlPoint> Q(9);
    ASSERT_EQ(B_crepar(P.data(), 4, f, 2, nullptr, Q.data()), 0);
    for (double s : {0.0, 0.25, 0.5, 0.9, 1.0}) {
        EXPECT_POINT_NEAR(curve(Q.data(), 8, s), curve(P.data(), 4, function(f, 2, s)), 1e-11);
    }
}

TEST(BezierComposition, DegreeProductAboveTheLimitIsRefused) {
    auto P = sample_curve(7, false);
    double f[6] = {0, 0.2, 0.4, 0.6, 0.8, 1};
    // Degree 7 * 5 = 35 would need 36 points, so the array is large enough and the refusal comes
    // from the degree alone.
    std::vector<ControlPoint> Q(36, ControlPoint{5, 5, 5, 5});
    EXPECT_EQ(B_crepar(P.data(), 7, f, 5, nullptr, Q.data()), 1);
    EXPECT_ERROR(3, "B_CREPAR");
    EXPECT_EQ(Q[0].wx, 5.0);
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        // Degree 3 * 2 = 6 is within the limit, so these calls get past the degree check to the
        // allocations. Of f only the first three coefficients are used.
        return B_crepar(P.data(), 3, f, 2, nullptr, Q.data()) != 0;
    });
}

}  // namespace
