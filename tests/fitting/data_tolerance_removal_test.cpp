// Knot removal within data tolerances: the accumulated bounds keep every
// inner datum within the tolerance of the reduced curve; end protection and
// knot classes limit what may go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/fit_fixtures.h"
#include "tools/knot_kernels.h"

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

// ---- the order of the removals against a reference -------------------------------

// A polyline (degree 1, simple interior knots U[2..n]) with its data.
struct Polyline {
    std::vector<double> U;
    std::vector<ControlPoint> P;
    std::vector<double> u;
};

// The removal of a polyline written from its rule, step by step over the
// whole knot vector: of the knots not yet rejected (and of the lowest class
// that has any), the one of least bound goes first, the lower index on a
// tie; its bound is the distance of the control point it drops, P[r-1],
// from the blend of P[r-2] and P[r] at U[r]; the trial adds the bound times
// that point's hat function to the error of every inner datum and passes
// when none exceeds tol. A protected or failed knot is rejected for the
// call. close tells whether a trial was decided by less than a relative
// 1e-9 (where another rounding of the basis values could decide otherwise);
// the bounds are formed as the removal forms them, so near ties are decided
// alike.
struct Reference {
    std::vector<double> U;
    std::vector<ControlPoint> P;
    std::vector<double> e;
    std::vector<long> cls;
    bool close = false;
};

Reference reference_removal(const Polyline &L, double tol, short type, long k,
                            std::vector<long> cls) {
    Reference R{L.U, L.P, std::vector<double>(L.u.size(), 0.0), std::move(cls)};
    const bool classes = !R.cls.empty();
    std::vector<char> rejected(R.U.size(), 0);
    long cmax = 0;
    for (long c : R.cls) cmax = std::max(cmax, c);
    long c = 1;
    const long N = static_cast<long>(L.u.size()) - 1;
    for (;;) {
        const long n = static_cast<long>(R.P.size()) - 1;
        if (n <= 1) break;
        long best = -1;
        double b = 0.0;
        for (long r = 2; r <= n; ++r) {
            if (rejected[r] || (classes && R.cls[r] != c)) continue;
            const double a = (R.U[r] - R.U[r - 1]) / (R.U[r + 1] - R.U[r - 1]);
            const ControlPoint &X = R.P[r], &Y = R.P[r - 2];
            const ControlPoint blend{a * X.wx + (1.0 - a) * Y.wx, a * X.wy + (1.0 - a) * Y.wy,
                                     a * X.wz + (1.0 - a) * Y.wz, KW_ABSENT_W};
            double d = 0.0;
            G_discpo(R.P[r - 1], blend, &d);
            if (best < 0 || d < b) {
                best = r;
                b = d;
            }
        }
        if (best < 0) {
            if (classes && c < cmax) {
                ++c;
                continue;
            }
            break;
        }
        const long r = best;
        const bool guarded = ((type == 1 || type == 3) && r <= 1 + k) ||
                             ((type == 2 || type == 3) && r >= n - k + 1);
        std::vector<double> t = R.e;
        bool pass = !guarded;
        for (long j = 1; j < N && pass; ++j) {
            const double x = L.u[j];
            double hat = 0.0;
            if (x > R.U[r - 1] && x < R.U[r])
                hat = (x - R.U[r - 1]) / (R.U[r] - R.U[r - 1]);
            else if (x >= R.U[r] && x < R.U[r + 1])
                hat = (R.U[r + 1] - x) / (R.U[r + 1] - R.U[r]);
            t[j] = R.e[j] + hat * b;
            if (hat > 0.0 && t[j] != tol && std::fabs(t[j] - tol) <= 1e-9 * tol) R.close = true;
            pass = t[j] <= tol;
        }
        if (!pass) {
            rejected[r] = 1;
            continue;
        }
        R.e = t;
        R.U.erase(R.U.begin() + r);
        R.P.erase(R.P.begin() + r - 1);
        rejected.erase(rejected.begin() + r);
        if (classes) R.cls.erase(R.cls.begin() + r);
    }
    return R;
}

// n + 1 control points of a random walk over increasing x, knots in
// random steps, 3n + 1 sorted data parameters.
Polyline random_polyline(unsigned seed, long n) {
    kwtest::Random rng(seed);
    Polyline L;
    double x = 0.0, y = 0.0, z = 0.0;
    for (long i = 0; i <= n; ++i) {
        L.P.push_back(kwtest::plain_point(x, y, z));
        x += 0.5 + rng.uniform(0.0, 1.0);
        y += rng.uniform(0.0, 1.0) - 0.5;
        z += 0.2 * (rng.uniform(0.0, 1.0) - 0.5);
    }
    L.U = {0.0, 0.0};
    double v = 0.0;
    for (long i = 2; i <= n; ++i) L.U.push_back(v += 0.2 + rng.uniform(0.0, 1.0));
    v += 0.2 + rng.uniform(0.0, 1.0);
    L.U.push_back(v);
    L.U.push_back(v);
    for (long j = 0; j <= 3 * n; ++j) L.u.push_back(v * rng.uniform(0.0, 1.0));
    std::sort(L.u.begin(), L.u.end());
    L.u.front() = 0.0;
    L.u.back() = v;
    return L;
}

// A zigzag on integer knots: every first bound is the same, so every
// choice of the first steps is a tie.
Polyline zigzag(long n) {
    Polyline L;
    for (long i = 0; i <= n; ++i) L.P.push_back(kwtest::plain_point(i, i % 2, 0.0));
    L.U = {0.0};
    for (long i = 1; i <= n + 1; ++i) L.U.push_back(static_cast<double>(i - 1));
    L.U.push_back(static_cast<double>(n));
    for (long j = 0; j <= 4 * n; ++j) L.u.push_back(0.25 * static_cast<double>(j));
    return L;
}

// Two straight legs on integer knots: the inner points of a leg have the
// bound zero at first, then bounds of a rounding as the knots thin out.
Polyline vee(long n) {
    Polyline L = zigzag(n);
    for (long i = 0; i <= n; ++i)
        L.P[i] = kwtest::plain_point(i, std::fabs(static_cast<double>(i) - 0.5 * n), 0.0);
    return L;
}

TEST_F(DataToleranceRemoval, PolylinesLoseTheirKnotsInTheOrderOfTheRule) {
    struct Case {
        const char *what;
        Polyline L;
        double tol;
        short type;
        long k;
        bool classes;
    };
    std::vector<Case> cases;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        for (double tol : {0.02, 0.2, 1.0}) {
            cases.push_back({"random", random_polyline(seed, 200), tol, 0, 0, false});
            cases.push_back({"random, start k 3", random_polyline(seed, 200), tol, 1, 3, false});
            cases.push_back({"random, both k 1", random_polyline(seed, 200), tol, 3, 1, false});
            cases.push_back({"random, classes", random_polyline(seed, 200), tol, 2, 2, true});
        }
    }
    for (double tol : {1.0, 2.5, 3.5}) {
        cases.push_back({"zigzag", zigzag(150), tol, 0, 0, false});
        cases.push_back({"zigzag, end k 2", zigzag(150), tol, 2, 2, false});
        // (at tol 1 with these classes a trial lands a rounding from tol)
        if (tol > 1.0) cases.push_back({"zigzag, classes", zigzag(150), tol, 0, 0, true});
    }
    for (double tol : {0.0, 1e-15, 1e-13}) {
        cases.push_back({"vee", vee(160), tol, 0, 0, false});
        cases.push_back({"vee, both k 2", vee(160), tol, 3, 2, false});
        cases.push_back({"vee, classes", vee(160), tol, 0, 0, true});
    }
    unsigned cseed = 99;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " tol " << c.tol);
        std::vector<long> cls;
        if (c.classes) {
            kwtest::Random rng(++cseed);
            for (std::size_t i = 0; i < c.L.U.size(); ++i) cls.push_back(static_cast<long>(rng.uniform(0.0, 4.0)));
        }
        const Reference R = reference_removal(c.L, c.tol, c.type, c.k, cls);
        ASSERT_FALSE(R.close);
        std::vector<double> U = c.L.U;
        std::vector<ControlPoint> P = c.L.P;
        std::vector<double> u = c.L.u;
        std::vector<double> e(u.size(), 0.0);
        std::vector<long> got = cls;
        ControlPolygon pol{static_cast<long>(P.size()) - 1, P.data()};
        KnotVector knt{static_cast<long>(U.size()) - 1, U.data()};
        Curve C{&pol, 1, &knt};
        const long N = static_cast<long>(u.size()) - 1;
        const short st = c.classes ? N_fitcrp(&C, got.data(), u.data(), e.data(), N, c.tol, c.type, c.k)
                         : c.type ? N_fitcrd(&C, u.data(), e.data(), N, c.tol, c.type, c.k)
                                  : N_fitcra(&C, u.data(), e.data(), N, c.tol);
        ASSERT_EQ(st, 0);
        ASSERT_EQ(knt.m + 1, static_cast<long>(R.U.size()));
        EXPECT_LT(knt.m, static_cast<long>(c.L.U.size()) - 1);
        EXPECT_EQ(std::vector<double>(U.begin(), U.begin() + knt.m + 1), R.U);
        ASSERT_EQ(pol.n + 1, static_cast<long>(R.P.size()));
        for (long i = 0; i <= pol.n; ++i) {
            EXPECT_EQ(P[i].wx, R.P[i].wx);
            EXPECT_EQ(P[i].wy, R.P[i].wy);
        }
        for (long j = 0; j <= N; ++j) EXPECT_NEAR(e[j], R.e[j], 1e-12 * c.tol + 1e-300) << j;
        if (c.classes) {
            EXPECT_EQ(std::vector<long>(got.begin(), got.begin() + knt.m + 1), R.cls);
        }
    }
}

// The point of a curve at u from the reference basis functions of the span
// holding u (the others vanish there).
Point local_reference_point(const Curve *C, double u) {
    const std::vector<double> U(C->knt->U, C->knt->U + C->knt->m + 1);
    const long p = C->p;
    const long n = C->pol->n;
    const short side = kwfit::side_at(U, C->p, u);
    long span = p;
    while (span < n && U[span + 1] <= u) ++span;
    Point X{0, 0, 0};
    for (long i = std::max<long>(0, span - p - 1); i <= std::min(n, span + 1); ++i) {
        const double N = kwref::basis(U, i, C->p, u, side);
        X.x += N * C->pol->Pw[i].wx;
        X.y += N * C->pol->Pw[i].wy;
        X.z += N * C->pol->Pw[i].wz;
    }
    return X;
}

TEST_F(DataToleranceRemoval, LargeInterpolantsKeepEveryDatumWithinItsBound) {
    for (const short p : {2, 3, 5}) {
        for (const double tol : {1e-13, 1e-7, 1e-3}) {
            SCOPED_TRACE(testing::Message() << "p " << p << " tol " << tol);
            Fit f;
            const long N = 1000;
            for (long i = 0; i <= N; ++i) {
                const double t = static_cast<double>(i) / N;
                f.Q.push_back(Point{std::cos(9 * t) + 0.01 * std::sin(200 * t),
                                    std::sin(9 * t), t * t});
            }
            interpolate(f, p, &stack);
            const std::vector<double> U0(f.C.knt->U, f.C.knt->U + f.C.knt->m + 1);
            Fit g = f, h = f;
            std::vector<double> Ug(U0), Uh(U0);
            std::vector<ControlPoint> Pg(f.C.pol->Pw, f.C.pol->Pw + f.C.pol->n + 1), Ph = Pg;
            ControlPolygon polg{f.C.pol->n, Pg.data()}, polh{f.C.pol->n, Ph.data()};
            KnotVector kg{f.C.knt->m, Ug.data()}, kh{f.C.knt->m, Uh.data()};
            g.C = Curve{&polg, p, &kg};
            h.C = Curve{&polh, p, &kh};
            ASSERT_EQ(N_fitcra(&f.C, f.u.data(), f.e.data(), N, tol), 0);
            // Every knot left is one of the input's, in order.
            const std::vector<double> U(f.C.knt->U, f.C.knt->U + f.C.knt->m + 1);
            EXPECT_TRUE(std::includes(U0.begin(), U0.end(), U.begin(), U.end()));
            EXPECT_EQ(f.C.knt->m, f.C.pol->n + p + 1);
            if (tol >= 1e-3) {
                EXPECT_LT(f.C.pol->n, N / 2);
            }
            for (long j = 1; j < N; ++j) {
                const double d = kwtest::dist3(local_reference_point(&f.C, f.u[j]), f.Q[j]);
                ASSERT_LE(d, f.e[j] + 1e-12) << j;
                ASSERT_LE(f.e[j], tol) << j;
            }
            // One class for all, or protection of no position, is the
            // plain removal to the bit.
            std::vector<long> cls(U0.size(), 1);
            ASSERT_EQ(N_fitcrp(&g.C, cls.data(), g.u.data(), g.e.data(), N, tol, 0, 0), 0);
            ASSERT_EQ(N_fitcrd(&h.C, h.u.data(), h.e.data(), N, tol, 3, 0), 0);
            for (const Fit *o : {&g, &h}) {
                ASSERT_EQ(o->C.pol->n, f.C.pol->n);
                EXPECT_EQ(std::vector<double>(o->C.knt->U, o->C.knt->U + o->C.knt->m + 1), U);
                EXPECT_EQ(o->e, f.e);
                for (long i = 0; i <= f.C.pol->n; ++i) {
                    EXPECT_EQ(o->C.pol->Pw[i].wx, f.C.pol->Pw[i].wx);
                    EXPECT_EQ(o->C.pol->Pw[i].wz, f.C.pol->Pw[i].wz);
                }
            }
        }
    }
}

// The removal of a curve of any degree in its plain form, on whole arrays:
// every step scans all candidates for the least bound (the lower index on
// a tie), tries it on every inner datum in the support of the changed
// control points, and on success removes one copy with the knot-removal
// kernels, shifts every array and recomputes every bound not rejected.
// Returns the status; C, e and cls change as the removal changes them.
short plain_removal(Curve *C, const std::vector<double> &u, std::vector<double> &e, double tol,
                    short type, long k, long *cls) {
    namespace kd = knotwork::detail;
    const long p = C->p;
    const long N = static_cast<long>(u.size()) - 1;
    std::vector<char> rejected(C->knt->m + 1, 0);
    if (cls)
        for (long i = 0; i <= C->knt->m; ++i) rejected[i] = cls[i] <= 0;
    long cmax = 0;
    if (cls)
        for (long i = 0; i <= C->knt->m; ++i) cmax = std::max(cmax, cls[i]);
    long c = 1;
    for (;;) {
        long n = C->pol->n, m = C->knt->m;
        double *U = C->knt->U;
        if (n <= p) return 0;
        // Runs not joined to an end knot, by their last copy.
        long best = -1, bs = 0;
        double b = 0.0;
        for (long i = p + 1; i <= n;) {
            long r = i;
            while (r < n && U[r + 1] == U[r]) ++r;
            const long s = r - i + 1;
            if (U[i] != U[i - 1] && U[r] != U[r + 1] && s <= p && !rejected[r] &&
                (!cls || cls[r] == c)) {
                double d = 0.0;
                if (N_toocrb(C, r, s, &d)) return 1;
                if (best < 0 || d < b) {
                    best = r;
                    bs = s;
                    b = d;
                }
            }
            i = r + 1;
        }
        if (best < 0) {
            if (cls && c < cmax) {
                ++c;
                continue;
            }
            return 0;
        }
        const long r = best, s = bs;
        const bool guarded = ((type == 1 || type == 3) && r <= p + k) ||
                             ((type == 2 || type == 3) && r >= n - k + 1);
        const bool odd = (p + s) % 2 == 1;
        const long i0 = odd ? r - (p + s + 1) / 2 : r - (p + s) / 2;
        double A = 0.0, alpha = 0.0, beta = 0.0;
        if (odd) {
            alpha = (U[r] - U[i0]) / (U[i0 + p + 1] - U[i0]);
            beta = (U[r] - U[i0 + 1]) / (U[i0 + p + 2] - U[i0 + 1]);
            A = alpha / (alpha + beta);
        }
        std::vector<double> t = e;
        bool pass = !guarded;
        const long hi = odd ? i0 + p + 2 : i0 + p + 1;
        for (long j = 1; j < N && pass; ++j) {
            if (!(u[j] > U[i0] && u[j] < U[hi])) continue;
            double N0 = 0.0, N1 = 0.0;
            if (N_kntbas(C->knt, i0, static_cast<short>(p), u[j], KW_SIDE_RIGHT, &N0)) return 1;
            double w = N0;
            if (odd) {
                if (N_kntbas(C->knt, i0 + 1, static_cast<short>(p), u[j], KW_SIDE_RIGHT, &N1))
                    return 1;
                w = std::fabs(A * alpha * N0 - (1.0 - A) * (1.0 - beta) * N1);
            }
            t[j] = e[j] + w * b;
            pass = t[j] <= tol;
        }
        if (!pass) {
            rejected[r] = 1;
            continue;
        }
        e = t;
        const kd::Row<ControlPoint> P{C->pol->Pw};
        const double ur = U[r];
        std::vector<ControlPoint> T(2 * p + 1);
        kd::RemovalPass rp = kd::removal_indices(r, s, p, 0);
        kd::removal_recurrences(rp, P, 0, T.data(), [&](int side, long idx) {
            return side == 0 ? kd::removal_left(U, ur, p, idx) : kd::removal_right(U, ur, p, idx, 0);
        });
        if (odd) T[rp.jj + 1] = kd::mix(A, T[rp.jj + 1], 1.0 - A, T[rp.ii - 1]);
        kd::removal_write_back(rp, P, 0, T.data());
        kd::removal_delete_knot(U, r, m, 0);
        kd::removal_compact(P, n, r, s, p, 1);
        rejected.erase(rejected.begin() + r);
        rejected.push_back(0);
        if (cls)
            for (long i = r; i < m; ++i) cls[i] = cls[i + 1];
        U_defcur(C, n - 1, static_cast<short>(p), m - 1);
    }
}

// A curve of degree p with n + 1 control points: straight legs with a few
// bends (bounds of zero and of a rounding, many alike) or a random walk, on
// uniform or random knots with some double ones, and 3n + 1 sorted data.
struct Shape {
    std::vector<ControlPoint> P;
    std::vector<double> U;
    std::vector<double> u;
    short p;
};

Shape shape_of(unsigned seed, short p, long n, bool legs) {
    kwtest::Random rng(seed);
    Shape S;
    S.p = p;
    for (long i = 0; i <= n; ++i) {
        if (legs)
            S.P.push_back(kwtest::plain_point(i, std::fabs(static_cast<double>(i % 60) - 30.0), 0.0));
        else
            S.P.push_back(kwtest::plain_point(i + rng.uniform(0.0, 0.5), rng.uniform(-1.0, 1.0),
                                              rng.uniform(-0.2, 0.2)));
    }
    S.U.assign(p + 1, 0.0);
    double v = 0.0;
    while (static_cast<long>(S.U.size()) < n + 1) {
        v += legs ? 1.0 : 0.2 + rng.uniform(0.0, 1.0);
        S.U.push_back(v);
        if (!legs && p > 1 && rng.uniform(0.0, 1.0) < 0.1 && static_cast<long>(S.U.size()) < n + 1)
            S.U.push_back(v);
    }
    v += 1.0;
    for (long i = 0; i <= p; ++i) S.U.push_back(v);
    for (long j = 0; j <= 3 * n; ++j) S.u.push_back(v * rng.uniform(0.0, 1.0));
    std::sort(S.u.begin(), S.u.end());
    S.u.front() = 0.0;
    S.u.back() = v;
    return S;
}

TEST_F(DataToleranceRemoval, AnyDegreeFollowsThePlainRemovalToTheBit) {
    int compared = 0;
    for (short p = 2; p <= 5; ++p) {
        for (int legs = 0; legs <= 1; ++legs) {
            for (double tol : {0.0, 1e-14, 1e-3, 0.3}) {
                for (int mode = 0; mode < 3; ++mode) {
                    SCOPED_TRACE(testing::Message()
                                 << "p " << p << " legs " << legs << " tol " << tol << " mode " << mode);
                    const Shape S = shape_of(300u + p * 10u + legs, p, 110, legs == 1);
                    const short type = mode == 1 ? 3 : 0;
                    const long k = mode == 1 ? 2 : 0;
                    std::vector<long> cls;
                    kwtest::Random rc(7u + p);
                    for (std::size_t i = 0; i < S.U.size(); ++i)
                        cls.push_back(static_cast<long>(rc.uniform(0.0, 3.0)));
                    Shape A = S, B = S;
                    std::vector<long> ca = cls, cb = cls;
                    ControlPolygon pa{static_cast<long>(A.P.size()) - 1, A.P.data()};
                    ControlPolygon pb{static_cast<long>(B.P.size()) - 1, B.P.data()};
                    KnotVector ka{static_cast<long>(A.U.size()) - 1, A.U.data()};
                    KnotVector kb{static_cast<long>(B.U.size()) - 1, B.U.data()};
                    Curve CA{&pa, p, &ka}, CB{&pb, p, &kb};
                    std::vector<double> ea(S.u.size(), 0.0), eb = ea;
                    const long N = static_cast<long>(S.u.size()) - 1;
                    std::vector<double> u = S.u;
                    const short st =
                        mode == 2 ? N_fitcrp(&CA, ca.data(), u.data(), ea.data(), N, tol, type, k)
                                  : N_fitcrd(&CA, u.data(), ea.data(), N, tol, type, k);
                    ASSERT_EQ(st, 0);
                    ASSERT_EQ(plain_removal(&CB, S.u, eb, tol, type, k, mode == 2 ? cb.data() : nullptr), 0);
                    ASSERT_EQ(pa.n, pb.n);
                    ASSERT_EQ(ka.m, kb.m);
                    EXPECT_EQ(std::vector<double>(A.U.begin(), A.U.begin() + ka.m + 1),
                              std::vector<double>(B.U.begin(), B.U.begin() + kb.m + 1));
                    EXPECT_EQ(ea, eb);
                    for (long i = 0; i <= pa.n; ++i) {
                        EXPECT_EQ(A.P[i].wx, B.P[i].wx) << i;
                        EXPECT_EQ(A.P[i].wy, B.P[i].wy) << i;
                        EXPECT_EQ(A.P[i].wz, B.P[i].wz) << i;
                    }
                    if (mode == 2) {
                        EXPECT_EQ(std::vector<long>(ca.begin(), ca.begin() + ka.m + 1),
                                  std::vector<long>(cb.begin(), cb.begin() + kb.m + 1));
                    }
                    compared += pa.n < static_cast<long>(S.P.size()) - 1;
                }
            }
        }
    }
    // Most of the table removes something.
    EXPECT_GT(compared, 50);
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
