// Greedy knot removal from curves within a tolerance: exactly inserted knots
// come out again, random curves move by no more than the tolerance, the
// simple bound, protected ends and parameters kept clear hold what they
// should, and bad input is refused before anything is written.
#include "tools/tool_fixtures.h"

#include <cfloat>
#include <climits>
#include <limits>
#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using CurveRemovalTest = ToolTest;

// A small deterministic generator for the random curves.
struct Lcg {
    unsigned long long state;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

// A non-rational 3-D curve of degree p with n + 1 random control points and
// random simple interior knots on [0, 1], none closer than about 0.2 / n.
TestCurve random_curve(short p, long n, unsigned long long seed) {
    Lcg g{seed};
    std::vector<ControlPoint> P;
    double x = 0.0;
    for (long i = 0; i <= n; ++i) {
        x += 0.5 + g.next();
        P.push_back(kwtest::plain_point(x, 2.0 * g.next() - 1.0, 0.5 * g.next()));
    }
    std::vector<double> U(p + 1, 0.0);
    const long inner = n - p;
    for (long i = 1; i <= inner; ++i)
        U.push_back((i + 0.6 * (g.next() - 0.5)) / (inner + 1));
    for (int i = 0; i <= p; ++i) U.push_back(1.0);
    return TestCurve(std::move(P), p, std::move(U));
}

TestCurve bezier_cubic() {
    std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0), kwtest::plain_point(1, 2, 0.5),
                                   kwtest::plain_point(3, 2.5, -0.5), kwtest::plain_point(4, 0, 1)};
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 1, 1, 1, 1});
}

// A copy of c on the stack refined by the ascending knots X.
Curve refined(Curve *c, std::vector<double> X, AllocationStack *stack) {
    Curve out = copy_on(c, stack);
    kwtest::TestKnots knots(std::move(X));
    EXPECT_EQ(N_toocrf(&out, knots.get(), &out, stack, stack), 0);
    return out;
}

void expect_same_points(const Curve *a, const Curve *b, double tol) {
    ASSERT_EQ(a->pol->n, b->pol->n);
    for (long i = 0; i <= a->pol->n; ++i) {
        const ControlPoint &P = a->pol->Pw[i];
        const ControlPoint &Q = b->pol->Pw[i];
        EXPECT_NEAR(P.wx, Q.wx, tol) << i;
        EXPECT_NEAR(P.wy, Q.wy, tol) << i;
        EXPECT_NEAR(P.wz, Q.wz, tol) << i;
        EXPECT_NEAR(P.w, Q.w, tol) << i;
    }
}

using Remover = short (*)(Curve *, double, Curve *, AllocationStack *);

short toocrd_none(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    return N_toocrd(in, tol, 0, 5, out, stack);
}
short toocrc_none(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    return N_toocrc(in, nullptr, -1, nullptr, tol, out, stack);
}
short toocac_none(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    return N_toocac(in, nullptr, -1, nullptr, tol, out, stack);
}

struct RemoverCase {
    const char *name;
    Remover remove;
};
const RemoverCase kRemovers[] = {
    {"N_TOOCRA", N_toocra},   {"N_TOOCRR", N_toocrr},     {"N_TOOCRD", toocrd_none},
    {"N_TOOCRC", toocrc_none}, {"N_TOOCAC", toocac_none},
};

// Knots inserted exactly (one of them twice) are removed again, and only
// they: the knots and control points before the insertion come back.
TEST_F(CurveRemovalTest, ExactlyInsertedKnotsComeOutAgain) {
    struct Case {
        const char *label;
        TestCurve (*make)();
        std::vector<double> X;
    };
    const Case cases[] = {
        {"clamped cubic", [] { return kwtest::clamped_cubic(8); }, {0.1, 0.33, 0.33, 0.52, 0.9}},
        {"rational cubic", rational_cubic, {0.1, 0.3, 0.3, 0.55, 0.9}},
        {"Bezier cubic", bezier_cubic, {0.2, 0.5, 0.5, 0.7}},
        {"2-D quartic", planar_quartic, {1.2, 2.0, 2.0, 2.6}},
    };
    for (const Case &c : cases) {
        for (const RemoverCase &r : kRemovers) {
            SCOPED_TRACE(std::string(c.label) + " " + r.name);
            TestCurve base = c.make();
            Stack stack;
            Curve in = refined(base.get(), c.X, stack);
            ASSERT_EQ(in.pol->n, base.get()->pol->n + static_cast<long>(c.X.size()));
            ASSERT_EQ(r.remove(&in, 1e-9, &in, stack), 0);
            EXPECT_EQ(knots_of(&in), knots_of(base.get()));
            expect_same_points(&in, base.get(), 1e-12);
            expect_markers_kept(base.get(), &in);
        }
    }
}

// Random cubics and quintics with a tolerance that lets many knots go: the
// result stays within tol of the input at densely sampled parameters.
TEST_F(CurveRemovalTest, RandomCurvesMoveByNoMoreThanTheTolerance) {
    const double tol = 1e-3;
    for (short p : {3, 5}) {
        for (unsigned long long seed = 1; seed <= 4; ++seed) {
            // Smooth data: the control points of a curve refined many times.
            TestCurve base = random_curve(p, p + 4, seed);
            std::vector<double> X;
            for (int i = 1; i < 40; ++i) X.push_back(i / 40.0 + 0.003);
            for (const RemoverCase &r : {kRemovers[0], kRemovers[1]}) {
                SCOPED_TRACE(std::string(r.name) + " p = " + std::to_string(p) +
                             " seed = " + std::to_string(seed));
                Stack stack;
                Curve in = refined(base.get(), X, stack);
                // Moving each interior control point a little makes the
                // removal bounds real.
                Lcg g{seed * 77};
                for (long i = 1; i < in.pol->n; ++i) in.pol->Pw[i].wy += 2e-4 * (g.next() - 0.5);
                Curve out;
                U_inicur(&out);
                ASSERT_EQ(r.remove(&in, tol, &out, stack), 0);
                EXPECT_LT(out.pol->n, in.pol->n - 10);
                EXPECT_LE(curve_deviation(&in, &out, 0.0, 1.0, 3000), tol);
            }
        }
    }
}

// The removal does not depend on where the knots sit or on their scale: the
// same curve over [0, 1] and over shifted and scaled ranges (up to a range
// of 2e5, where the basis-maximum search of the removal bound once failed
// on every knot) loses the same knots, stays within tol and leaves the
// error state as it was.
TEST_F(CurveRemovalTest, KnotRangeDoesNotChangeTheRemoval) {
    const double tol = 1e-3;
    struct Range {
        double shift, scale;
    };
    const Range ranges[] = {{1e4, 1.0}, {0.0, 2e5}, {-3.0, 1e-4}, {1e3, 1e3}};
    for (unsigned long long seed = 1; seed <= 3; ++seed) {
        TestCurve base = random_curve(3, 7, seed);
        std::vector<double> X;
        for (int i = 1; i < 60; ++i) X.push_back(i / 60.0 + 0.002);
        Stack stack;
        Curve in = refined(base.get(), X, stack);
        Lcg g{seed * 31};
        for (long i = 1; i < in.pol->n; ++i) in.pol->Pw[i].wy += 2e-4 * (g.next() - 0.5);
        Curve unit_out;
        U_inicur(&unit_out);
        ASSERT_EQ(N_toocra(&in, tol, &unit_out, stack), 0);
        ASSERT_LT(unit_out.pol->n, in.pol->n - 10);
        for (const Range &r : ranges) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " shift " << r.shift
                                            << " scale " << r.scale);
            Curve moved = copy_on(&in, stack);
            for (long k = 0; k <= moved.knt->m; ++k)
                moved.knt->U[k] = r.shift + r.scale * moved.knt->U[k];
            Curve out;
            U_inicur(&out);
            E_seterr(5, "BEFORE");
            ASSERT_EQ(N_toocra(&moved, tol, &out, stack), 0);
            EXPECT_EQ(NERR.code, 5);
            EXPECT_EQ(out.pol->n, unit_out.pol->n);
            EXPECT_LE(curve_deviation(&moved, &out, r.shift, r.shift + r.scale, 3000), tol);
            E_clrerr();
        }
    }
}

// A long chain (400 control points on a helix with a ripple): most knots
// go, the result stays within tol of the input, and protected end zones
// keep their knots while the middle thins out as without them.
TEST_F(CurveRemovalTest, LongChainsStayWithinTheToleranceAndKeepTheirEnds) {
    const long n = 399;
    const double pi = std::acos(-1.0);
    std::vector<ControlPoint> P;
    for (long k = 0; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        P.push_back(kwtest::plain_point(std::cos(8 * pi * t), std::sin(8 * pi * t),
                                        t + 0.05 * std::sin(14 * pi * t)));
    }
    TestCurve base(std::move(P), 3, kwtest::clamped_uniform_knots(n, 3));
    const std::vector<double> U = knots_of(base.get());
    const double tol = 1e-4;
    Stack stack;
    Curve all;
    U_inicur(&all);
    ASSERT_EQ(N_toocra(base.get(), tol, &all, stack), 0);
    EXPECT_LT(all.pol->n, n / 3);
    EXPECT_LE(curve_deviation(base.get(), &all, 0.0, 1.0, 1200), tol);
    const long count = 6;
    Curve ends;
    U_inicur(&ends);
    ASSERT_EQ(N_toocrd(base.get(), tol, 3, count, &ends, stack), 0);
    EXPECT_LT(ends.pol->n, n / 3);
    EXPECT_LE(curve_deviation(base.get(), &ends, 0.0, 1.0, 1200), tol);
    const std::vector<double> K = knots_of(&ends);
    for (long i = 1; i <= count; ++i) {
        EXPECT_EQ(K[3 + i], U[3 + i]) << i;
        EXPECT_EQ(K[K.size() - 4 - i], U[U.size() - 4 - i]) << i;
    }
}

// Degree 1: the vertex goes exactly when its distance from the chord point
// at its own parameter is within tol.
TEST_F(CurveRemovalTest, DegreeOneVertexGoesWithinItsChordDistance) {
    struct Case {
        double a;  // the vertex's parameter
        double x, y;
    };
    const Case cases[] = {{0.5, 1.0, 0.3}, {0.25, 0.2, -0.4}, {0.8, 3.0, 0.05}};
    for (const Case &c : cases) {
        std::vector<ControlPoint> P = {kwtest::plain_point(0, 0, 0),
                                       kwtest::plain_point(c.x, c.y, 0.1),
                                       kwtest::plain_point(4, 1, 0)};
        TestCurve line(std::move(P), 1, {0, 0, c.a, 1, 1});
        const double cx = 4 * c.a, cy = c.a, cz = 0.0;
        const double d = std::sqrt((c.x - cx) * (c.x - cx) + (c.y - cy) * (c.y - cy) +
                                   (0.1 - cz) * (0.1 - cz));
        for (const RemoverCase &r : kRemovers) {
            SCOPED_TRACE(r.name);
            Stack stack;
            Curve out;
            U_inicur(&out);
            ASSERT_EQ(r.remove(line.get(), d * (1 - 1e-9), &out, stack), 0);
            EXPECT_EQ(out.pol->n, 2);
            ASSERT_EQ(r.remove(line.get(), d * (1 + 1e-9), &out, stack), 0);
            ASSERT_EQ(out.pol->n, 1);
            EXPECT_EQ(out.pol->Pw[1].wx, 4.0);
        }
    }
}

TEST_F(CurveRemovalTest, NegativeOrNanToleranceRemovesNothing) {
    TestCurve base = kwtest::clamped_cubic(8);
    for (double tol : {-1e-9, std::numeric_limits<double>::quiet_NaN()}) {
        for (const RemoverCase &r : kRemovers) {
            SCOPED_TRACE(r.name);
            Stack stack;
            Curve in = refined(base.get(), {0.2, 0.5}, stack);
            const CurveSnapshot before(&in);
            ASSERT_EQ(r.remove(&in, tol, &in, stack), 0);
            EXPECT_TRUE(before.unchanged(&in));
        }
    }
}

// In place and into a separate record give the same curve; in place after
// a removal the record has new arrays of exactly the new sizes.
TEST_F(CurveRemovalTest, InPlaceAndSeparateResultAgree) {
    TestCurve base = rational_cubic();
    Stack stack;
    Curve in = refined(base.get(), {0.15, 0.6}, stack);
    Curve out;
    U_inicur(&out);
    ASSERT_EQ(N_toocra(&in, 1e-9, &out, stack), 0);
    const CurveSnapshot before(&in);
    ASSERT_EQ(N_toocra(&in, 1e-9, &in, stack), 0);
    EXPECT_NE(in.pol->Pw, before.Pw);
    EXPECT_NE(in.knt->U, before.U);
    EXPECT_EQ(in.pol, before.pol);
    EXPECT_TRUE(on_stack(stack, KW_LIST_C1D, in.pol->Pw));
    EXPECT_TRUE(on_stack(stack, KW_LIST_R1D, in.knt->U));
    EXPECT_FALSE(on_stack(stack, KW_LIST_C1D, before.Pw));
    ASSERT_EQ(in.pol->n, out.pol->n);
    EXPECT_EQ(knots_of(&in), knots_of(&out));
    for (long i = 0; i <= in.pol->n; ++i) EXPECT_TRUE(same_bits(in.pol->Pw[i], out.pol->Pw[i]));
    // A curve without interior knots: a separate out is a full copy.
    TestCurve bez = bezier_cubic();
    Curve copy;
    U_inicur(&copy);
    ASSERT_EQ(N_toocra(bez.get(), 1.0, &copy, stack), 0);
    EXPECT_EQ(knots_of(&copy), knots_of(bez.get()));
    for (long i = 0; i <= 3; ++i) EXPECT_TRUE(same_bits(copy.pol->Pw[i], bez.get()->pol->Pw[i]));
}

// A rational knot whose removal would bring a weight above WMAX stays.
TEST_F(CurveRemovalTest, WeightAboveTheLimitKeepsTheKnot) {
    std::vector<ControlPoint> P = {kwtest::weighted_point(0, 0, 0, 1),
                                   kwtest::weighted_point(1, 2, 0, 5),
                                   kwtest::weighted_point(2, 0, 0, 1)};
    TestCurve c(std::move(P), 2, {0, 0, 0, 1, 1, 1});
    for (const RemoverCase &r : kRemovers) {
        SCOPED_TRACE(r.name);
        Stack stack;
        Curve in = refined(c.get(), {0.5}, stack);
        const double saved = WMAX;
        WMAX = 4.0;
        Curve out;
        U_inicur(&out);
        const short status = r.remove(&in, 1e-6, &out, stack);
        WMAX = saved;
        ASSERT_EQ(status, 0);
        EXPECT_EQ(out.pol->n, 3);
        ASSERT_EQ(r.remove(&in, 1e-6, &out, stack), 0);
        EXPECT_EQ(out.pol->n, 2);
        EXPECT_NEAR(out.pol->Pw[1].w, 5.0, 1e-12);
    }
}

// Huge tolerance, simple knots: the end zones of N_toocrd.
TEST_F(CurveRemovalTest, ProtectedEndZonesKeepTheirKnots) {
    TestCurve base = random_curve(3, 12, 9);
    const std::vector<double> U = knots_of(base.get());
    const long n = base.get()->pol->n;
    Stack stack;
    Curve all;
    U_inicur(&all);
    ASSERT_EQ(N_toocra(base.get(), 1e6, &all, stack), 0);
    ASSERT_EQ(all.pol->n, 3);
    struct Case {
        short type;
        long count;
        std::vector<double> kept;  // interior knots left
    };
    const Case cases[] = {
        {0, 3, {}},
        {4, 3, {}},
        {1, 0, {}},
        {3, -2, {}},
        {3, 1, {U[4], U[n]}},
        {1, 2, {U[4], U[5]}},
        {2, 2, {U[n - 1], U[n]}},
        {1, n - 3, std::vector<double>(U.begin() + 4, U.begin() + n + 1)},
        {3, 5, std::vector<double>(U.begin() + 4, U.begin() + n + 1)},
        {2, LONG_MAX, std::vector<double>(U.begin() + 4, U.begin() + n + 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " count " + std::to_string(c.count));
        Curve out;
        U_inicur(&out);
        ASSERT_EQ(N_toocrd(base.get(), 1e6, c.type, c.count, &out, stack), 0);
        const std::vector<double> K = knots_of(&out);
        EXPECT_EQ(std::vector<double>(K.begin() + 4, K.end() - 4), c.kept);
        if (c.kept.empty()) {
            ASSERT_EQ(out.pol->n, all.pol->n);
            for (long i = 0; i <= 3; ++i) EXPECT_TRUE(same_bits(out.pol->Pw[i], all.pol->Pw[i]));
        }
    }
}

// Parameters kept clear: a listed t strictly inside span x keeps the curve
// as it was on that span (flag 2) and on the spans beside it (flags 1, 3).
TEST_F(CurveRemovalTest, ListedParametersKeepTheirSpans) {
    TestCurve base = random_curve(3, 14, 5);
    const std::vector<double> U = knots_of(base.get());
    using Constrained = short (*)(Curve *, double *, long, short *, double, Curve *,
                                  AllocationStack *);
    const Constrained routines[] = {N_toocrc, N_toocac};
    for (Constrained remove : routines) {
        for (short flag : {1, 2, 3}) {
            for (long x : {3L, 7L, 12L}) {
                SCOPED_TRACE("flag " + std::to_string(flag) + " span " + std::to_string(x));
                double t[2] = {2.0, 0.5 * (U[x] + U[x + 1])};  // the first holds nothing
                short flags[2] = {flag, flag};
                Stack stack;
                Curve out;
                U_inicur(&out);
                ASSERT_EQ(remove(base.get(), t, 1, flags, 1e6, &out, stack), 0);
                EXPECT_LT(out.pol->n, base.get()->pol->n);
                const long lo = flag == 2 ? x : std::max(3L, x - 1);
                const long hi = flag == 2 ? x + 1 : std::min(15L, x + 2);
                EXPECT_LT(curve_deviation(base.get(), &out, U[lo], U[hi]), 1e-12);
                // The span's own knots stay.
                const std::vector<double> K = knots_of(&out);
                EXPECT_NE(std::find(K.begin(), K.end(), U[x + 1]), K.end());
            }
        }
    }
}

// The windows are open and never reach past the domain: t at an end knot,
// outside the range or on a window's end holds nothing.
TEST_F(CurveRemovalTest, ParametersOnWindowEndsOrOutsideHoldNothing) {
    TestCurve base = random_curve(3, 8, 3);
    Stack stack;
    Curve all;
    U_inicur(&all);
    ASSERT_EQ(N_toocrr(base.get(), 1e6, &all, stack), 0);
    ASSERT_EQ(all.pol->n, 3);
    for (double t : {0.0, 1.0, -0.5, 1.5}) {
        for (short flag : {1, 2}) {
            double list[1] = {t};
            short flags[1] = {flag};
            Curve out;
            U_inicur(&out);
            ASSERT_EQ(N_toocrc(base.get(), list, 0, flags, 1e6, &out, stack), 0);
            EXPECT_EQ(out.pol->n, 3) << t;
            Curve refined_out;
            U_inicur(&refined_out);
            ASSERT_EQ(N_toocac(base.get(), list, 0, flags, 1e6, &refined_out, stack), 0);
            EXPECT_EQ(refined_out.pol->n, 3) << t;
        }
    }
}

TEST_F(CurveRemovalTest, InvalidFlagIsRefusedFirst) {
    TestCurve bez = bezier_cubic();
    bez.get()->knt->m = 3;  // a broken curve: the flags are read first
    using Constrained = short (*)(Curve *, double *, long, short *, double, Curve *,
                                  AllocationStack *);
    const struct {
        Constrained remove;
        const char *name;
    } routines[] = {{N_toocrc, "N_TOOCRC"}, {N_toocac, "N_TOOCAC"}};
    for (const auto &r : routines) {
        for (short bad : {0, 4, -1}) {
            double t[2] = {0.5, 0.5};
            short flags[2] = {1, bad};
            Stack stack;
            Curve out;
            U_inicur(&out);
            E_clrerr();
            EXPECT_EQ(r.remove(bez.get(), t, 1, flags, 1.0, &out, stack), 1);
            expect_error(KW_ERR_ARGUMENT, r.name);
            EXPECT_EQ(out.pol, nullptr);
        }
    }
}

// Malformed curves are refused before anything is read past their arrays
// or written.
TEST_F(CurveRemovalTest, MalformedCurvesAreRefused) {
    struct Case {
        const char *label;
        long code;
        void (*spoil)(TestCurve &);
    };
    const Case cases[] = {
        {"sizes disagree", 1, [](TestCurve &c) { c.get()->pol->n -= 1; }},
        {"interior run longer than p", 4,
         [](TestCurve &c) {
             double *U = c.get()->knt->U;
             U[5] = U[6] = U[7] = U[4];
         }},
        {"decreasing knots", 4, [](TestCurve &c) { std::swap(c.get()->knt->U[5], c.get()->knt->U[6]); }},
        {"degree 0", 3,
         [](TestCurve &c) {
             c.get()->p = 0;
             c.get()->knt->m = c.get()->pol->n + 1;
         }},
    };
    for (const Case &c : cases) {
        for (const RemoverCase &r : kRemovers) {
            SCOPED_TRACE(std::string(c.label) + " " + r.name);
            TestCurve curve = kwtest::clamped_cubic(9);
            c.spoil(curve);
            const CurveSnapshot before(curve.get());
            Stack stack;
            E_clrerr();
            EXPECT_EQ(r.remove(curve.get(), 1.0, curve.get(), stack), 1);
            expect_error(c.code, r.name);
            EXPECT_TRUE(before.unchanged(curve.get()));
        }
    }
}

TEST_F(CurveRemovalTest, TooSmallResultIsRefused) {
    TestCurve base = kwtest::clamped_cubic(8);
    for (const RemoverCase &r : kRemovers) {
        Stack stack;
        Curve *small = S_getcur(4, 3, 8, stack);
        E_clrerr();
        EXPECT_EQ(r.remove(base.get(), 1.0, small, stack), 1);
        expect_error(KW_ERR_STORAGE, r.name);
    }
}

// Heap failure: status 1, error 15; before the first removal the input is
// unchanged, and a failing compaction leaves a valid reduced curve. A
// refused scratch block of a basis-maximum search is no failure: that
// search answers with neutral values and the call succeeds within tol.
TEST_F(CurveRemovalTest, HeapFailureLeavesTheInputUnchanged) {
    TestCurve base = rational_cubic();
    const long original = base.get()->pol->n;
    for (const RemoverCase &r : kRemovers) {
        SCOPED_TRACE(r.name);
        for (bool in_place : {true, false}) {
            Curve in;
            Curve out;
            std::optional<CurveSnapshot> before;
            long failures = 0;
            for_each_prepared_failure(
                [&](AllocationStack *stack) {
                    in = refined(base.get(), {0.3, 0.6}, stack);
                    U_inicur(&out);
                    before.emplace(&in);
                },
                [&](AllocationStack *stack) {
                    return r.remove(&in, 1e-9, in_place ? &in : &out, stack);
                },
                [&](long k, short status) {
                    Curve *result = in_place ? &in : &out;
                    if (status == 0) {
                        EXPECT_EQ(result->pol->n, original) << k;
                        return;
                    }
                    ++failures;
                    EXPECT_EQ(NERR.code, 15) << k;
                    if (!in_place) {
                        EXPECT_TRUE(before->unchanged(&in)) << k;
                    } else if (result->pol->n == original) {
                        EXPECT_LT(curve_deviation(result, base.get(), 0, 1), 1e-12) << k;
                    } else {
                        EXPECT_TRUE(before->unchanged(&in)) << k;
                    }
                });
            EXPECT_GE(failures, 6);
        }
    }
}

}  // namespace
