// Knot removal within data tolerances: the accumulated bounds keep every
// inner datum within the tolerance of the reduced curve; end protection and
// knot classes limit what may go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwfit::ref_point;

// An interpolant of data, with the parameters of the fit and zero bounds.
struct Fit {
    std::vector<Point> Q;
    std::vector<double> u;
    std::vector<double> e;
    std::vector<double> K;
    KnotVector knots;
    Curve C;
    long N() const { return static_cast<long>(Q.size()) - 1; }
};

void interpolate(Fit &f, short p, AllocationStack *stack) {
    const long N = f.N();
    f.u.assign(N + 1, 0.0);
    f.e.assign(N + 1, 0.0);
    ASSERT_EQ(N_fitcpa(f.Q.data(), N, 1, 2, f.u.data()), 0);
    f.K.assign(N + p + 2, 0.0);
    U_makknt(&f.knots, f.K.data(), N + p + 1);
    N_fitkni(f.u.data(), N, p, &f.knots);
    U_inicur(&f.C);
    ASSERT_EQ(N_fitciu(f.Q.data(), N, 1, f.u.data(), &f.knots, p, &f.C, stack), 0);
}

Fit smooth_fit(long N, short p, AllocationStack *stack) {
    Fit f;
    for (long i = 0; i <= N; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(N);
        f.Q.push_back(Point{t, 0.3 * std::sin(3.0 * t), 0.1 * t * t});
    }
    interpolate(f, p, stack);
    return f;
}

// Every inner datum within its bound and the bound within tol; the end
// bounds untouched.
void expect_within(const Fit &f, double tol) {
    const long N = f.N();
    for (long j = 1; j < N; ++j) {
        SCOPED_TRACE(j);
        const double d = kwtest::dist3(ref_point(&f.C, f.u[j]), f.Q[j]);
        EXPECT_LE(d, f.e[j] + 1e-12);
        EXPECT_LE(f.e[j], tol);
    }
    EXPECT_EQ(f.e[0], 0.0);
    EXPECT_EQ(f.e[N], 0.0);
}

class DataToleranceRemoval : public kwtest::StackTest {};

TEST_F(DataToleranceRemoval, BoundsHoldTheData) {
    for (const short p : {2, 3}) {
        for (const double tol : {1e-3, 1e-2}) {
            SCOPED_TRACE(testing::Message() << "p " << p << " tol " << tol);
            Fit f = smooth_fit(24, p, &stack);
            const long n0 = f.C.pol->n;
            ASSERT_EQ(N_fitcra(&f.C, f.u.data(), f.e.data(), f.N(), tol), 0);
            EXPECT_LT(f.C.pol->n, n0);
            EXPECT_EQ(f.C.knt->m, f.C.pol->n + p + 1);
            expect_within(f, tol);
            // A second pass on the reduced curve keeps the data within tol.
            ASSERT_EQ(N_fitcrd(&f.C, f.u.data(), f.e.data(), f.N(), tol, 0, 0), 0);
            expect_within(f, tol);
        }
    }
}

TEST_F(DataToleranceRemoval, InsertedKnotGoesAgainWithoutMovingTheCurve) {
    Fit f = smooth_fit(12, 3, &stack);
    // A knot inserted in the middle of a span adds nothing to the shape: its
    // bound is rounding and it is the only knot that can go at 1e-12.
    const double a = f.C.knt->U[6];
    const double b = f.C.knt->U[7];
    Curve ins;
    U_inicur(&ins);
    ASSERT_EQ(N_toocki(&f.C, 0.5 * (a + b), 1, &ins, &stack, &stack), 0);
    const long n0 = ins.pol->n;
    std::vector<ControlPoint> before(f.C.pol->Pw, f.C.pol->Pw + f.C.pol->n + 1);
    Curve orig = f.C;
    f.C = ins;
    ASSERT_EQ(N_fitcra(&f.C, f.u.data(), f.e.data(), f.N(), 1e-12), 0);
    EXPECT_EQ(f.C.pol->n, n0 - 1);
    for (int i = 0; i <= 200; ++i) {
        const double t = i / 200.0;
        EXPECT_LE(kwtest::dist3(ref_point(&f.C, t), ref_point(&orig, t)), 1e-12);
    }
    expect_within(f, 1e-12);
}

TEST_F(DataToleranceRemoval, TrialEqualToTolPassesAndTiesGoLow) {
    // A symmetric zigzag of degree 1: both interior corners have the bound 1,
    // and removing one corner blocks the other. The lower index goes, and
    // its datum reaches the tolerance exactly.
    Fit f;
    f.Q = {Point{0, 0, 0}, Point{1, 1, 0}, Point{2, 0, 0}, Point{3, 1, 0}};
    interpolate(f, 1, &stack);
    double b2 = 0.0, b3 = 0.0;
    ASSERT_EQ(N_toocrb(&f.C, 2, 1, &b2), 0);
    ASSERT_EQ(N_toocrb(&f.C, 3, 1, &b3), 0);
    ASSERT_EQ(b2, b3);
    const double second = f.C.knt->U[3];
    ASSERT_EQ(N_fitcra(&f.C, f.u.data(), f.e.data(), f.N(), b2), 0);
    ASSERT_EQ(f.C.pol->n, 2);
    EXPECT_EQ(f.C.knt->U[2], second);
    EXPECT_EQ(f.e[1], b2);
    EXPECT_EQ(f.e[2], 0.0);
    expect_within(f, b2);
}

TEST_F(DataToleranceRemoval, EndProtectionAndClasses) {
    const double tol = 1.0;  // every knot could go
    struct Case {
        const char *what;
        short type;
        long k;
        std::vector<long> classes;  // empty: no classes
        bool keep_first, keep_last;
        long want_n;  // -1: not checked
    };
    const long N = 10;
    const short p = 3;  // interpolant: knot indices 4..9 interior, n = 10
    const std::vector<Case> cases = {
        {"both ends protected", 3, 1, {}, true, true, 5},
        {"start protected", 1, 1, {}, true, false, 4},
        {"end protected", 2, 1, {}, false, true, 4},
        {"type 0: none", 0, 1, {}, false, false, 3},
        {"type 7: none", 7, 1, {}, false, false, 3},
        {"all class 0", 0, 0, std::vector<long>(N + p + 2, 0), true, true, 10},
        {"all class 2", 0, 0, std::vector<long>(N + p + 2, 2), false, false, 3},
    };
    Fit base = smooth_fit(N, p, &stack);
    const double first = base.C.knt->U[p + 1];
    const double lastk = base.C.knt->U[base.C.pol->n];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fit f = smooth_fit(N, p, &stack);
        if (c.classes.empty()) {
            ASSERT_EQ(N_fitcrd(&f.C, f.u.data(), f.e.data(), N, tol, c.type, c.k), 0);
        } else {
            std::vector<long> cl = c.classes;
            ASSERT_EQ(N_fitcrp(&f.C, cl.data(), f.u.data(), f.e.data(), N, tol, c.type, c.k), 0);
        }
        const double *U = f.C.knt->U;
        const long n = f.C.pol->n;
        if (c.keep_first) {
            EXPECT_EQ(U[p + 1], first);
        }
        if (c.keep_last) {
            EXPECT_EQ(U[n], lastk);
        }
        EXPECT_EQ(n, c.want_n);
        expect_within(f, tol);
    }
    // Type 0 equals N_fitcra exactly.
    Fit a = smooth_fit(N, p, &stack);
    Fit b = smooth_fit(N, p, &stack);
    ASSERT_EQ(N_fitcra(&a.C, a.u.data(), a.e.data(), N, 0.01), 0);
    ASSERT_EQ(N_fitcrd(&b.C, b.u.data(), b.e.data(), N, 0.01, 0, 2), 0);
    ASSERT_EQ(a.C.pol->n, b.C.pol->n);
    for (long i = 0; i <= a.C.knt->m; ++i) EXPECT_EQ(a.C.knt->U[i], b.C.knt->U[i]);
    EXPECT_EQ(a.e, b.e);
}

TEST_F(DataToleranceRemoval, ClassTwoOnlyOnceClassOneIsEmpty) {
    // One call over classes 1 and 2 equals a call over class 1 alone
    // followed by a call over class 2 alone; class 0 never goes.
    const long N = 14;
    const short p = 3;
    const double tol = 2e-3;
    std::vector<long> cl(N + p + 2, 1);
    for (const long i : {4, 5}) cl[i] = 0;
    for (const long i : {6, 7, 8}) cl[i] = 2;
    Fit a = smooth_fit(N, p, &stack);
    const double k4 = a.C.knt->U[4], k5 = a.C.knt->U[5];
    std::vector<long> ca = cl;
    ASSERT_EQ(N_fitcrp(&a.C, ca.data(), a.u.data(), a.e.data(), N, tol, 0, 0), 0);
    EXPECT_EQ(a.C.knt->U[4], k4);
    EXPECT_EQ(a.C.knt->U[5], k5);
    expect_within(a, tol);

    Fit b = smooth_fit(N, p, &stack);
    std::vector<long> cb = cl;
    for (long &c : cb)
        if (c == 2) c = -2;
    ASSERT_EQ(N_fitcrp(&b.C, cb.data(), b.u.data(), b.e.data(), N, tol, 0, 0), 0);
    for (long &c : cb) c = c == -2 ? 2 : (c == 1 ? 0 : c);
    ASSERT_EQ(N_fitcrp(&b.C, cb.data(), b.u.data(), b.e.data(), N, tol, 0, 0), 0);
    ASSERT_EQ(a.C.pol->n, b.C.pol->n);
    EXPECT_LT(a.C.pol->n, N);
    for (long i = 0; i <= a.C.knt->m; ++i) EXPECT_EQ(a.C.knt->U[i], b.C.knt->U[i]);
    EXPECT_EQ(a.e, b.e);
}

TEST_F(DataToleranceRemoval, NoInteriorKnot) {
    Fit f = smooth_fit(3, 3, &stack);
    ASSERT_EQ(N_fitcra(&f.C, f.u.data(), f.e.data(), 3, 1.0), 0);
    EXPECT_EQ(f.C.pol->n, 3);
}

TEST_F(DataToleranceRemoval, HeapFailureLeavesCurveAndBounds) {
    Fit f = smooth_fit(12, 3, &stack);
    const std::vector<double> U0(f.C.knt->U, f.C.knt->U + f.C.knt->m + 1);
    const long n0 = f.C.pol->n;
    std::vector<long> cl(f.C.knt->m + 1, 1);
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        kwtest::for_each_heap_failure(
            [&](AllocationStack *) {
                double *u = f.u.data(), *e = f.e.data();
                const short st = which == 0   ? N_fitcra(&f.C, u, e, 12, 0.0)
                                 : which == 1 ? N_fitcrd(&f.C, u, e, 12, 0.0, 3, 1)
                                              : N_fitcrp(&f.C, cl.data(), u, e, 12, 0.0, 3, 1);
                return st == 1;
            },
            [&](long) {
                EXPECT_TRUE(kwfit::allocator_name(NERR.name));
                EXPECT_EQ(f.C.pol->n, n0);
                EXPECT_EQ(std::vector<double>(f.C.knt->U, f.C.knt->U + f.C.knt->m + 1), U0);
                EXPECT_EQ(f.e, std::vector<double>(13, 0.0));
            });
    }
}

}  // namespace
