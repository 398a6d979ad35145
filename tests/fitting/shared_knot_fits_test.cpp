// Automatic interpolation, held-tangent least squares and the shared knot
// vector of a family of fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::empty_curve;
using kwfit::ref_derivative;
using kwfit::ref_point;

// Builds n + 1 points of a wavy row. The term 0.4 sin(0.7 i + k) changes by at most 0.8 sin(0.35),
// about 0.27, between neighbours, so t grows by more than 0.7 each step and chord-length
// parameters increase strictly. k shifts the wave and the plane z = 0.1 k, so the rows of a family
// are similar but not equal.
std::vector<Point> row(int k, long n) {
    std::vector<Point> Q;
    for (long i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) + 0.4 * std::sin(0.7 * i + k);
        Q.push_back(Point{t, std::sin(0.3 * t + 0.2 * k), 0.1 * k});
    }
    return Q;
}

// Counts by exact equality, so a knot that differs in the last bit is not found. The end pointer
// is U + m + 1 because m is the highest index.
long count_of(const KnotVector *K, double v) {
    return std::count(K->U, K->U + K->m + 1, v);
}

// Every interior knot of the curve lies in the shared vector at least as
// often as in the curve.
void expect_covered(const Curve &C, const KnotVector *S) {
    // Interior knots run from index p + 1 to n, so the clamped ends are left out. A knot that
    // occurs twice in the curve is visited twice, and each visit asks for two copies in S.
    const double *U = C.knt->U;
    for (long i = C.p + 1; i <= C.pol->n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(count_of(S, U[i]), count_of(C.knt, U[i]));
    }
}

// Nine values give m = 8, since the record stores the highest index. No allocation stack is
// involved; the callers keep the vector alive for as long as they use the record.
KnotVector make_knots(std::vector<double> &U) {
    KnotVector K;
    U_makknt(&K, U.data(), static_cast<long>(U.size()) - 1);
    return K;
}

// Two allocation stacks keep lifetimes apart: stack serves the curves, and shared_stack is passed
// as the last argument of the fits, for the shared vector that several curves use. The base
// fixture is set up first and torn down last, so shared_stack is opened and closed within its
// lifetime.
class SharedKnotFits : public kwtest::StackTest {
protected:
    void SetUp() override {
        kwtest::StackTest::SetUp();
        N_inurbs(&shared_stack);
    }
    void TearDown() override {
        N_enurbs(&shared_stack);
        kwtest::StackTest::TearDown();
    }
    AllocationStack shared_stack;
};

TEST_F(SharedKnotFits, FamilyStaysCoveredByTheSharedVector) {
    for (const int routine : {0, 1}) {  // N_fitcik, N_fitcak
        SCOPED_TRACE(routine);
        // A null S asks the first fit to create the shared vector; the later fits of the family
        // receive it and hand back the vector to use next.
        KnotVector *S = nullptr;
        std::vector<Curve> fits;
        for (int k = 0; k < 5; ++k) {
            std::vector<Point> Q = row(k, 14);
            Curve C = empty_curve();
            const short st = routine == 0
                                 ? N_fitcik(Q.data(), 14, nullptr, nullptr, nullptr, 0, &S, 0.5, 3,
                                            &C, &stack, &shared_stack)
                                 : N_fitcak(Q.data(), 14, nullptr, nullptr, nullptr, 0, &S, 0.5, 8,
                                            3, &C, &stack, &shared_stack);
            ASSERT_EQ(st, 0);
            if (k == 0) {
                // The new shared vector has the curve's knot values but must be separate in both
                // record and array. If either were common to the two, a later change to S would
                // alter a curve already returned.
                ASSERT_NE(S, C.knt);
                ASSERT_NE(S->U, C.knt->U);
                ASSERT_EQ(S->m, C.knt->m);
                for (long i = 0; i <= S->m; ++i) EXPECT_EQ(S->U[i], C.knt->U[i]);
            }
            if (routine == 0) {
                // No parameters are passed, so interpolation must meet each point at its
                // chord-length parameter. The approximation has 8 + 1 = 9 control points for 15
                // data, so just its end points are checked.
                kwfit::expect_passes_through(&C, Q, kwfit::chord_parameters(Q), 1e-9);
            } else {
                kwtest::expect_point_eq(ref_point(&C, 0.0), Q[0]);
                kwtest::expect_point_near(ref_point(&C, 1.0), Q[14], 1e-12);
            }
            fits.push_back(C);
            // Earlier curves are checked again after each fit: a new S that covers the latest
            // curve but has lost a knot of an older one would otherwise go unnoticed.
            for (const Curve &F : fits) expect_covered(F, S);
        }
    }
}

TEST_F(SharedKnotFits, BlendZeroAddsEveryKnotAndNoNewKnotKeepsTheRecord) {
    std::vector<Point> Q = row(1, 12);
    for (const int routine : {0, 1}) {
        SCOPED_TRACE(routine);
        auto fit = [&](KnotVector **S, double w, Curve *C) {
            return routine == 0 ? N_fitcik(Q.data(), 12, nullptr, nullptr, nullptr, 0, S, w, 3, C,
                                           &stack, &shared_stack)
                                : N_fitcak(Q.data(), 12, nullptr, nullptr, nullptr, 0, S, w, 7, 3,
                                           C, &stack, &shared_stack);
        };
        KnotVector *S = nullptr;
        Curve A = empty_curve();
        ASSERT_EQ(fit(&S, 0.0, &A), 0);
        // Saved as a number because S may point to another record after the next fit. There are n
        // - p inner knots, 12 - 3 = 9 for interpolation and 7 - 3 = 4 for approximation, so m goes
        // from 16 to 25 and from 11 to 15.
        const long m0 = S->m;
        const long inner = A.pol->n - A.p;
        // The same data again with w = 0: nothing snaps, every inner knot
        // is added once more.
        Curve B = empty_curve();
        ASSERT_EQ(fit(&S, 0.0, &B), 0);
        EXPECT_EQ(S->m, m0 + inner);
        for (long i = A.p + 1; i <= A.pol->n; ++i) EXPECT_EQ(count_of(S, A.knt->U[i]), 2);
        // w = 1: every inner knot finds itself; the same record stays.
        KnotVector *before = S;
        Curve C = empty_curve();
        // Here S holds each inner knot twice and the match is at distance 0. With nothing to add,
        // the pointer must stay the same and the curve's knots must equal those of the first fit
        // exactly.
        ASSERT_EQ(fit(&S, 1.0, &C), 0);
        EXPECT_EQ(S, before);
        for (long i = 0; i <= C.knt->m; ++i) EXPECT_EQ(C.knt->U[i], A.knt->U[i]);
    }
}

TEST_F(SharedKnotFits, SnappingWindow) {
    // Degree 2, four data at 0, 1/4, 3/4, 1: the degree-2 knot is 1/2, the
    // window for w = 1 is the open interval (1/4, 3/4). The shared vectors
    // are of degree 3, so the scan starts at their fifth knot.
    std::vector<Point> Q = {Point{0, 0, 0}, Point{1, 1, 0}, Point{3, 1, 0}, Point{4, 0, 0}};
    // Passed explicitly, so that the window does not depend on chord lengths. The unsnapped knot
    // is the mean of the two inner parameters, (0.25 + 0.75) / 2 = 0.5.
    std::vector<double> u = {0.0, 0.25, 0.75, 1.0};
    struct Case {
        const char *what;
        std::vector<double> inner;
        double want;
        long added;
    };
    // In the first row 0.375 and 0.625 are both 0.125 away from 0.5. In the second the candidates
    // sit on the ends of the open window, so 0.5 stays and has to be added. In the third the
    // distances are 0.2, 0.05 and 0.2.
    const std::vector<Case> cases = {
        {"equal distances: the lower", {0.25, 0.375, 0.625, 0.75}, 0.375, 0},
        {"window ends are not taken", {0.25, 0.75}, 0.5, 1},
        {"nearest of several", {0.3, 0.45, 0.7}, 0.45, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> U = {0, 0, 0, 0};
        U.insert(U.end(), c.inner.begin(), c.inner.end());
        for (int i = 0; i < 4; ++i) U.push_back(1.0);
        KnotVector K = make_knots(U);
        KnotVector *S = &K;
        Curve C = empty_curve();
        ASSERT_EQ(N_fitcik(Q.data(), 3, u.data(), nullptr, nullptr, 0, &S, 1.0, 2, &C, &stack,
                           &shared_stack),
                  0);
        // Four control points of degree 2 give m = 6, and the one interior knot is at index 3.
        EXPECT_EQ(C.knt->U[3], c.want);
        // K is the record S started from. When a knot is added, this can hold only if S has moved
        // to another record and K kept its length; a change in place would raise both sides and
        // fail.
        EXPECT_EQ(S->m, K.m + c.added);
        kwfit::expect_passes_through(&C, Q, u, 1e-12);
    }
}

TEST_F(SharedKnotFits, ParametersAgainstTheSharedRange) {
    std::vector<Point> Q = row(2, 10);
    std::vector<double> U2 = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    KnotVector K2 = make_knots(U2);
    // Computed parameters are mapped onto [0, 2].
    for (const int routine : {0, 1}) {
        SCOPED_TRACE(routine);
        // A fresh pointer for each routine, so both start from K2 itself and not from a vector
        // that the previous fit extended.
        KnotVector *S = &K2;
        Curve C = empty_curve();
        const short st = routine == 0 ? N_fitcik(Q.data(), 10, nullptr, nullptr, nullptr, 0, &S,
                                                 0.5, 3, &C, &stack, &shared_stack)
                                      : N_fitcak(Q.data(), 10, nullptr, nullptr, nullptr, 0, &S,
                                                 0.5, 6, 3, &C, &stack, &shared_stack);
        ASSERT_EQ(st, 0);
        EXPECT_EQ(C.knt->U[0], 0.0);
        EXPECT_EQ(C.knt->U[C.knt->m], 2.0);
        if (routine == 0) {
            // The expected parameters are the chord-length ones times 2, the length of the shared
            // range. The check is for interpolation, as an approximation need not meet the inner
            // points.
            std::vector<double> u = kwfit::chord_parameters(Q);
            for (double &v : u) v *= 2.0;
            kwfit::expect_passes_through(&C, Q, u, 1e-9);
        }
    }
    std::vector<double> u01 = kwfit::chord_parameters(Q);
    // The end is off by 1e-6, and that is enough for a refusal: parameters given by the caller
    // must match the shared range, while computed ones are mapped onto it.
    std::vector<double> Ub = {0, 0, 0, 0, 0.5, 1.000001, 1.000001, 1.000001, 1.000001};
    KnotVector Kb = make_knots(Ub);
    // Four equal knots span no range, which is refused with 14. Ubad falls from 0.5 to 0.2, so it
    // is no knot vector at all and gets code 4.
    std::vector<double> Ueq = {1, 1, 1, 1};
    KnotVector Keq = make_knots(Ueq);
    std::vector<double> Ubad = {0, 0, 0, 0.5, 0.2, 1, 1, 1};
    KnotVector Kbad = make_knots(Ubad);
    Point zero{0, 0, 0};
    Point t{1, 0, 0};
    struct Case {
        const char *what;
        KnotVector *S;
        double *u;
        double w;
        short p;
        Point *T0;
        long code;
        const char *cik, *cak;
    };
    const std::vector<Case> cases = {
        {"given [0,1] against [0,2]", &K2, u01.data(), 0.5, 3, nullptr, 14, "N_FITCIK", "N_FITCAK"},
        {"given [0,1] against [0,1.000001]", &Kb, u01.data(), 0.5, 3, nullptr, 14, "N_FITCIK",
         "N_FITCAK"},
        {"p = 1", &K2, nullptr, 0.5, 1, nullptr, 14, "N_FITCIK", "N_FITCAK"},
        {"w above 1", &K2, nullptr, 1.5, 3, nullptr, 14, "N_FITCIK", "N_FITCAK"},
        {"w below 0", nullptr, nullptr, -0.1, 3, nullptr, 14, "N_FITCIK", "N_FITCAK"},
        {"all knots equal", &Keq, nullptr, 0.5, 3, nullptr, 14, "N_FITCIK", "N_FITCAK"},
        {"invalid shared vector", &Kbad, nullptr, 0.5, 3, nullptr, 4, "N_FITCIK", "N_FITCAK"},
        {"zero tangent", nullptr, nullptr, 0.5, 3, &zero, 17, "G_VECNIP", "N_FITTAU"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const int routine : {0, 1}) {
            E_clrerr();
            KnotVector *S = c.S;
            // Snapshot of the shared values. After a refusal both the pointer and these values
            // must be unchanged, so that a family can go on with the vector it had.
            const std::vector<double> before =
                S ? std::vector<double>(S->U, S->U + S->m + 1) : std::vector<double>();
            // A private copy for each run, because the fits write rescaled tangents back into
            // their arguments.
            Point T0 = c.T0 ? *c.T0 : t;
            Curve C = empty_curve();
            const short st =
                routine == 0
                    ? N_fitcik(Q.data(), 10, c.u, c.T0 ? &T0 : nullptr, nullptr, 1, &S, c.w, c.p, &C,
                               &stack, &shared_stack)
                    : N_fitcak(Q.data(), 10, c.u, c.T0 ? &T0 : nullptr, nullptr, 1, &S, c.w, 6, c.p,
                               &C, &stack, &shared_stack);
            EXPECT_EQ(st, 1);
            // N_fitcak rescales through N_fittau, which reports a zero tangent as 14.
            const long code = routine == 1 && c.code == 17 ? 14 : c.code;
            kwtest::expect_error(code, routine == 0 ? c.cik : c.cak);
            EXPECT_EQ(S, c.S);
            if (S) {
                EXPECT_EQ(std::vector<double>(S->U, S->U + S->m + 1), before);
            }
        }
    }
}

TEST_F(SharedKnotFits, TangentsRescaledAndHeld) {
    std::vector<Point> Q = row(3, 12);
    // L is the length of the polygon through the data. With the scale flag at 1 the tangents count
    // as directions: D0 of length 2 and D1 of length 5 both come back with length L times the
    // length of the parameter range.
    double L = 0.0;
    for (size_t i = 1; i < Q.size(); ++i) L += kwtest::dist3(Q[i - 1], Q[i]);
    const Point D0{0.0, 2.0, 0.0};
    const Point D1{3.0, 4.0, 0.0};
    std::vector<double> U2 = {0, 0, 0, 0, 2, 2, 2, 2};
    KnotVector K2 = make_knots(U2);
    struct Case {
        const char *what;
        int routine;  // 0 N_fitcik, 1 N_fitcak, 2 N_fitcat, 3 N_fittau
        bool on_two;  // shared vector (or parameters) on [0, 2]
    };
    const std::vector<Case> cases = {
        {"cik", 0, false}, {"cik on [0,2]", 0, true}, {"cak", 1, false},
        {"cak on [0,2]", 1, true}, {"cat", 2, false}, {"tau", 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // a and b are input and output. Copies are passed so that D0 and D1 stay available for the
        // comparison of directions.
        Point a = D0, b = D1;
        KnotVector *S = c.on_two ? &K2 : nullptr;
        Curve C = empty_curve();
        std::vector<double> u = kwfit::chord_parameters(Q);
        short st = 1;
        if (c.routine == 0)
            st = N_fitcik(Q.data(), 12, nullptr, &a, &b, 1, &S, 0.5, 3, &C, &stack, &shared_stack);
        else if (c.routine == 1)
            st = N_fitcak(Q.data(), 12, nullptr, &a, &b, 1, &S, 0.5, 7, 3, &C, &stack,
                          &shared_stack);
        else if (c.routine == 2)
            st = N_fitcat(Q.data(), 12, 7, 3, &a, &b, 1, 2, &C, &stack);
        else {
            // N_fittau places no knots itself. Highest control point index 6 and degree 3 need m =
            // 6 + 3 + 1 = 10, hence eleven values, and the chord-length parameters are passed
            // along with them.
            std::vector<double> Kv = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
            KnotVector K = make_knots(Kv);
            st = N_fittau(Q.data(), 12, 6, 3, &a, &b, 1, 1, u.data(), &K, &C, &stack);
        }
        ASSERT_EQ(st, 0);
        const double range = c.on_two ? 2.0 : 1.0;
        EXPECT_NEAR(kwtest::norm3(a), L * range, 1e-12 * L);
        EXPECT_NEAR(kwtest::norm3(b), L * range, 1e-12 * L);
        // A cosine of 1 means that rescaling kept both the direction and its sign. Length and
        // direction together determine the vector, so no component has to be compared.
        EXPECT_NEAR(kwtest::dot3(a, D0) / (kwtest::norm3(a) * kwtest::norm3(D0)), 1.0, 1e-14);
        EXPECT_NEAR(kwtest::dot3(b, D1) / (kwtest::norm3(b) * kwtest::norm3(D1)), 1.0, 1e-14);
        // The end derivatives are compared with the vectors as written back, not as passed in. On
        // [0, 2] the far end is evaluated at 2, which is why range is used as the parameter.
        kwtest::expect_point_near(ref_derivative(&C, 0.0, 1), a, 1e-8 * L);
        kwtest::expect_point_near(ref_derivative(&C, range, 1), b, 1e-8 * L);
        kwtest::expect_point_near(ref_point(&C, 0.0), Q[0], 1e-12);
        kwtest::expect_point_near(ref_point(&C, range), Q[12], 1e-10);
    }
}

TEST_F(SharedKnotFits, HeldTangentFitErrors) {
    std::vector<Point> Q = row(0, 10);
    std::vector<Point> same(11, Point{1, 2, 3});
    std::vector<double> u = kwfit::chord_parameters(Q);
    std::vector<double> Kv = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    KnotVector K = make_knots(Kv);
    // Coincident data with scale 1: the tangents get length 0 and are held.
    {
        Point a{1, 0, 0}, b{0, 1, 0};
        std::vector<double> uu(11);
        // Uniform parameters are supplied because coincident points have a total chord length of
        // 0, by which no chord-length parameter can be divided.
        for (int i = 0; i <= 10; ++i) uu[i] = i / 10.0;
        Curve C = empty_curve();
        ASSERT_EQ(N_fittau(same.data(), 10, 4, 3, &a, &b, 1, 1, uu.data(), &K, &C, &stack), 0);
        // A length of 0 that comes from the data is accepted and held as a zero end derivative. A
        // zero tangent passed in for scaling is refused in the table below, since it has no
        // direction to scale.
        EXPECT_EQ(kwtest::norm3(a), 0.0);
        EXPECT_EQ(kwtest::norm3(b), 0.0);
        kwtest::expect_point_near(ref_derivative(&C, 0.0, 1), Point{0, 0, 0}, 1e-10);
        kwtest::expect_point_near(ref_derivative(&C, 1.0, 1), Point{0, 0, 0}, 1e-10);
    }
    Point zero{0, 0, 0};
    Point t{1, 0, 0};
    // The highest data index is r = 10. By the labels each held tangent lowers the largest n by
    // one: for N_fittau from r - 3 = 7 without tangents to r - 5 = 5 with two, for N_fitcat from r
    // - 2 = 8 to r - 3 = 7 with one. The name is that of the routine reporting the error, so a bad
    // method passed to N_fitcat appears under N_FITCPA. The callbacks pass copies of t and zero,
    // which keeps the originals unchanged for later rows.
    const std::vector<kwfit::CodeCase<Curve>> cases = {
        {"tau n > r - 3", [&](Curve *C) { return N_fittau(Q.data(), 10, 8, 3, nullptr, nullptr, 1, 0, u.data(), &K, C, &stack); }, 14, "N_FITTAU"},
        {"tau kind 3", [&](Curve *C) { return N_fittau(Q.data(), 10, 4, 3, nullptr, nullptr, 3, 0, u.data(), &K, C, &stack); }, 13, "N_FITTAU"},
        {"tau zero tangent", [&](Curve *C) { Point z = zero; return N_fittau(Q.data(), 10, 4, 3, &z, nullptr, 1, 1, u.data(), &K, C, &stack); }, 14, "N_FITTAU"},
        {"tau two tangents, n > r - 5", [&](Curve *C) { Point a = t, b = t; return N_fittau(Q.data(), 10, 6, 3, &a, &b, 1, 0, u.data(), &K, C, &stack); }, 14, "N_FITTAU"},
        {"cat n > r - 2", [&](Curve *C) { return N_fitcat(Q.data(), 10, 9, 3, nullptr, nullptr, 0, 2, C, &stack); }, 14, "N_FITCAT"},
        {"cat one tangent, n > r - 3", [&](Curve *C) { Point a = t; return N_fitcat(Q.data(), 10, 8, 3, &a, nullptr, 0, 2, C, &stack); }, 14, "N_FITCAT"},
        {"cat zero tangent", [&](Curve *C) { Point z = zero; return N_fitcat(Q.data(), 10, 5, 3, &z, nullptr, 1, 2, C, &stack); }, 17, "G_VECNIP"},
        {"cat bad method", [&](Curve *C) { return N_fitcat(Q.data(), 10, 5, 3, nullptr, nullptr, 0, 9, C, &stack); }, 13, "N_FITCPA"},
    };
    kwfit::expect_codes(cases, empty_curve);
}

TEST_F(SharedKnotFits, HeapFailureLeavesTheSharedVector) {
    std::vector<Point> Q = row(4, 12);
    std::vector<double> u = kwfit::chord_parameters(Q);
    std::vector<double> Kv = {0, 0, 0, 0, 0.3, 0.5, 0.8, 1, 1, 1, 1};
    for (const int routine : {0, 1}) {
        for (const bool first : {true, false}) {
            SCOPED_TRACE(testing::Message() << routine << " " << first);
            // The record is built on a copy, so Kv remains an untouched reference for the
            // comparison after a failure.
            std::vector<double> Us = Kv;
            KnotVector K = make_knots(Us);
            kwfit::expect_heap_failures([&](AllocationStack *s) {
                // Reset in each run, because a successful run may leave S pointing to a new
                // record. Curve and shared vector both use the stack handed in, so failures can
                // strike the allocations of either.
                KnotVector *S = first ? nullptr : &K;
                Curve C = empty_curve();
                const short st = routine == 0
                                     ? N_fitcik(Q.data(), 12, nullptr, nullptr, nullptr, 0, &S,
                                                0.2, 3, &C, s, s)
                                     : N_fitcak(Q.data(), 12, nullptr, nullptr, nullptr, 0, &S,
                                                0.2, 7, 3, &C, s, s);
                if (st) {
                    // A fit that fails part way must not publish a half-built vector: a null S
                    // stays null, and a given one stays the same record with the same values.
                    EXPECT_EQ(S, first ? nullptr : &K);
                    EXPECT_EQ(std::vector<double>(K.U, K.U + K.m + 1), Kv);
                }
                return st;
            });
        }
    }
    std::vector<double> Kt = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    KnotVector K = make_knots(Kt);
    // One held tangent with scaling on. The knots Kt suit highest index 4 and degree 3, as 4 + 3 +
    // 1 = 8; the tangent is rebuilt in each run because the call rescales it.
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        Point a{1, 0, 0};
        return N_fittau(Q.data(), 12, 4, 3, &a, nullptr, 1, 1, u.data(), &K, &C, s);
    });
    kwfit::expect_heap_failures([&](AllocationStack *s) {
        Curve C = empty_curve();
        Point a{1, 0, 0};
        return N_fitcat(Q.data(), 12, 6, 3, &a, nullptr, 1, 2, &C, s);
    });
}


TEST_F(SharedKnotFits, ToleranceFamilyOnOneVector) {
    const double tol = 1e-3;
    for (const short refit : {0, 1}) {
        SCOPED_TRACE(refit);
        KnotVector *S = nullptr;
        std::vector<Curve> fits;
        // ITLIM is a global that N_fitcek lowers while it works. It is read before the first fit
        // and compared after each one, so a limit that was not restored would show at once.
        const long itlim = ITLIM;
        for (int k = 0; k < 4; ++k) {
            std::vector<Point> Q = row(k, 30);
            Curve C = empty_curve();
            KnotVector *before = S;
            E_clrerr();
            ASSERT_EQ(N_fitcek(Q.data(), 30, 3, nullptr, nullptr, 0, tol, &S, refit, &C, &stack,
                               &shared_stack),
                      0);
            // NERR is inspected although the call returned 0, because status alone would not
            // reveal a code 12 left in the record. E_clrerr just before makes sure that it is not
            // an old one.
            EXPECT_NE(NERR.code, 12);
            EXPECT_NE(S, before);  // always a new record
            EXPECT_EQ(ITLIM, itlim);
            EXPECT_EQ(C.p, 3);
            // Highest index 30 would mean as many control points as data, so the fit must have
            // saved at least one.
            EXPECT_LT(C.pol->n, 30);
            // Measures the distance to the curve, not to the point at a given parameter. The
            // factor leaves room for rounding in the measurement; the end points have their own,
            // tighter checks below.
            for (long j = 1; j < 30; ++j) EXPECT_LE(kwfit::distance_to_curve(&C, Q[j]), tol * (1 + 1e-9)) << j;
            kwtest::expect_point_near(ref_point(&C, 0.0), Q[0], 1e-12);
            kwtest::expect_point_near(ref_point(&C, 1.0), Q[30], 1e-10);
            if (k == 0) {
                ASSERT_EQ(S->m, C.knt->m);
                for (long i = 0; i <= S->m; ++i) EXPECT_EQ(S->U[i], C.knt->U[i]);
            }
            fits.push_back(C);
            for (const Curve &F : fits) expect_covered(F, S);
        }
    }
}

TEST_F(SharedKnotFits, ToleranceWithoutRefitIsOneRemovalOfTheInterpolant) {
    std::vector<Point> Q = row(2, 20);
    const double tol = 1e-3;
    KnotVector *S = nullptr;
    Curve C = empty_curve();
    ASSERT_EQ(N_fitcek(Q.data(), 20, 3, nullptr, nullptr, 0, tol, &S, 0, &C, &stack,
                       &shared_stack),
              0);
    // The interpolant at chord-length parameters, reduced by one removal
    // pass over all interior knots.
    std::vector<double> u = kwfit::chord_parameters(Q);
    // Chord-length parameters, as N_fitcek received none. The error list e starts at zero for all
    // 21 points, because the interpolant passes through them and removal has not used up any
    // tolerance yet.
    std::vector<double> e(21, 0.0);
    Curve I = empty_curve();
    ASSERT_EQ(N_fitgci(Q.data(), 20, 3, 2, &I, &stack), 0);
    ASSERT_EQ(N_fitcra(&I, u.data(), e.data(), 20, tol), 0);
    // Stops the test if the sizes differ; with equal n and degree both knot vectors have the same
    // length, and the loop that follows stays inside I.
    ASSERT_EQ(C.pol->n, I.pol->n);
    for (long i = 0; i <= C.knt->m; ++i) EXPECT_NEAR(C.knt->U[i], I.knt->U[i], 1e-15);
    for (long j = 1; j < 20; ++j) EXPECT_LE(kwfit::distance_to_curve(&C, Q[j]), tol * (1 + 1e-9));
}

TEST_F(SharedKnotFits, ToleranceErrorsRestoreTheLimit) {
    std::vector<Point> Q = row(1, 12);
    std::vector<double> U2 = {0, 0, 0, 0.5, 1, 1, 1};  // degree 2
    KnotVector K2 = make_knots(U2);
    Point zero{0, 0, 0};
    // In the last row the tangent is rejected by an inner routine when ITLIM has already been
    // changed, so that row covers the way out that has to put the limit back. The other rows are
    // refused by N_fitcek itself.
    const long itlim = ITLIM;
    struct Case {
        const char *what;
        short p;
        long n;
        KnotVector *S;
        Point *Ts;
        long code;
        const char *name;
    };
    // K2 has three equal knots at each end, which fits degree 2 but not the requested degree 3, so
    // it is reported with code 4 like an invalid vector.
    const std::vector<Case> cases = {
        {"p < 2", 1, 12, nullptr, nullptr, 14, "N_FITCEK"},
        {"n < p", 3, 2, nullptr, nullptr, 14, "N_FITCEK"},
        {"shared vector of another degree", 3, 12, &K2, nullptr, 4, "N_FITCEK"},
        {"zero tangent after the limit is lowered", 3, 12, nullptr, &zero, 17, "G_VECNIP"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        KnotVector *S = c.S;
        Point T = zero;
        Curve C = empty_curve();
        EXPECT_EQ(N_fitcek(Q.data(), c.n, c.p, c.Ts ? &T : nullptr, nullptr, 1, 1e-3, &S, 1, &C,
                           &stack, &shared_stack),
                  1);
        kwtest::expect_error(c.code, c.name);
        EXPECT_EQ(ITLIM, itlim);
        EXPECT_EQ(S, c.S);
    }
}

TEST_F(SharedKnotFits, ToleranceHeapFailureLeavesTheSharedVector) {
    std::vector<Point> Q = row(3, 16);
    std::vector<double> Kv = {0, 0, 0, 0, 0.3, 0.5, 0.8, 1, 1, 1, 1};
    const long itlim = ITLIM;
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        std::vector<double> Us = Kv;
        KnotVector K = make_knots(Us);
        kwfit::expect_heap_failures([&](AllocationStack *s) {
            KnotVector *S = first ? nullptr : &K;
            Curve C = empty_curve();
            const short st =
                N_fitcek(Q.data(), 16, 3, nullptr, nullptr, 0, 1e-3, &S, 1, &C, s, s);
            // Checked before looking at st, because the limit has to be back after success and
            // after failure alike. S and the values of K are compared on failure only, since
            // success gives S a new record.
            EXPECT_EQ(ITLIM, itlim);
            if (st) {
                EXPECT_EQ(S, first ? nullptr : &K);
                EXPECT_EQ(std::vector<double>(K.U, K.U + K.m + 1), Kv);
            }
            return st;
        });
    }
}

}  // namespace
