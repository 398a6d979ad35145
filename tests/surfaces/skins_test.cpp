// Skins through section curves: every section is the skin's iso-curve at
// its parameter (sampled with the recursive basis definition), the end
// rows are the end sections, a closed skin has equal first derivatives
// across its seam (from the end control points of each line), and the
// errors carry their codes and names.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "surfaces/skin_fixtures.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestKnots;
using kwtools::expect_error;
using kwtools::reference_point;
using kwtools::Stack;
using kwskin::chord_parameters;
using kwskin::distance;

// Nine knots for degree 3 and five control points (5 + 3 + 1 = 9), clamped at both ends with one
// inner knot at 0.4. The highest index is therefore 8, which the knot counts in the tests below
// build on.
const std::vector<double> kSectionKnots{0, 0, 0, 0, 0.4, 1, 1, 1, 1};

// Section i of a family: a cubic with five control points in the plane
// z = height, wavy so that no line across the sections is straight.
TestCurve section(double height, double phase, double weight = 0.0) {
    // A weight of 0, the default, stands for no weight at all and gives plain points. A positive
    // weight gives every point of the section that same weight.
    std::vector<ControlPoint> P;
    for (int j = 0; j < 5; ++j) {
        const double x = j + 0.3 * std::sin(phase + j);
        const double y = 1.0 + 0.5 * std::cos(1.7 * phase + 0.5 * j);
        P.push_back(weight > 0.0 ? kwtest::weighted_point(x, y, height, weight)
                                 : plain_point(x, y, height));
    }
    return TestCurve(P, 3, kSectionKnots);
}

// A family of sections copied onto a stack (the skins change them in
// place there). A closed family repeats section 0 at the end.
struct Family {
    // The curves are held by value and the library is handed the addresses in pointers, so curves
    // must not grow or be copied elsewhere once pointers is filled.
    std::vector<Curve> curves;
    std::vector<Curve *> pointers;

    Family(long n, bool closed, AllocationStack *stack, double weight = 0.0) {
        for (long i = 0; i <= n; ++i) {
            // In a closed family the last index maps back to 0, so with n = 4 the sections are 0,
            // 1, 2, 3, 0. Section n is then built from exactly the same numbers as section 0, with
            // no rounding difference from an angle of 2 pi. Open heights run 0, 0.9, 2.0, 3.3, so
            // the spacing is uneven and the parameters are not simply i / n.
            const long k = (closed && i == n) ? 0 : i;
            // A closed family winds around the z axis: sections at angles.
            TestCurve c = section(closed ? 0.0 : 0.8 * k + 0.1 * k * k, 0.9 * k, weight);
            if (closed) {
                const double a = 2.0 * M_PI * k / n;
                for (ControlPoint &P : c.points()) {
                    // The old x becomes the distance from the z axis and the old y becomes the
                    // height. Since x is never below -0.3, the radius stays at 2.7 or more and no
                    // section touches or crosses the axis.
                    const double r = 3.0 + P.wx;
                    const double w = weight > 0.0 ? P.w : 1.0;
                    P = ControlPoint{w * r * std::cos(a), w * r * std::sin(a), P.wy, P.w};
                }
            }
            curves.push_back(kwtools::copy_on(c.get(), stack));
        }
        // Addresses are taken in a second pass because push_back may move the curves while the
        // vector is still growing, which would leave earlier pointers dangling.
        for (Curve &c : curves) pointers.push_back(&c);
    }
    Curve **get() { return pointers.data(); }
};

// Distance between evaluated points in space, unlike kwskin::distance, which compares control
// points in homogeneous form, weights included.
double gap(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The point of the skin at parameter s across the sections and v along.
Point skin_point(const Surface *S, short direction, double s, double v) {
    // Direction 1 puts the sections across the first surface parameter, direction 2 across the
    // second. The helpers here and in across hide that swap so the same checks serve both.
    return direction == 1 ? reference_point(S, s, v) : reference_point(S, v, s);
}

// Every section i lies on the skin at t[i]: sampled along the section.
void expect_sections_on_skin(const Surface *S, short direction, Curve **sections,
                             const std::vector<double> &t, double tol) {
    // The length of t decides how many sections are checked, not the size of the family. A caller
    // can pass a single parameter to test just the first section.
    for (size_t i = 0; i < t.size(); ++i)
        for (int k = 0; k <= 20; ++k) {
            const double v = k / 20.0;
            EXPECT_LT(gap(skin_point(S, direction, t[i], v), reference_point(sections[i], v)), tol)
                << "section " << i << " at v = " << v;
        }
}

// The control point l of line j across the sections.
const ControlPoint &across(const Surface *S, short direction, long l, long j) {
    // The first index of the net follows u, so the index across the sections comes first in
    // direction 1 and second in direction 2.
    return direction == 1 ? S->net->Pw[l][j] : S->net->Pw[j][l];
}

// The first derivatives across the sections at the start and the end of
// every line of a non-rational skin (direction 1) agree.
void expect_equal_seam_derivatives(const Surface *S) {
    const double *U = S->uknt->U;
    const long mu = S->uknt->m;
    const long N = S->net->n;
    const short p = S->p;
    // End derivatives of a clamped B-spline are a knot factor times the difference of the two
    // outermost control points. For p = 3 and mu = 10 the factors are 3 / (U[4] - U[1]) and 3 /
    // (U[9] - U[6]). Comparing control point differences without them would be right only when the
    // first and last knot spans are equal.
    const double a = p / (U[p + 1] - U[1]);
    const double b = p / (U[mu - 1] - U[mu - p - 1]);
    for (long j = 0; j <= S->net->m; ++j) {
        const ControlPoint &P0 = S->net->Pw[0][j], &P1 = S->net->Pw[1][j];
        const ControlPoint &Q0 = S->net->Pw[N - 1][j], &Q1 = S->net->Pw[N][j];
        // Weights are left out of the comparison, so this holds for plain control points; a
        // rational skin would need the quotient rule.
        EXPECT_NEAR(a * (P1.wx - P0.wx), b * (Q1.wx - Q0.wx), 1e-8) << "line " << j;
        EXPECT_NEAR(a * (P1.wy - P0.wy), b * (Q1.wy - Q0.wy), 1e-8) << "line " << j;
        EXPECT_NEAR(a * (P1.wz - P0.wz), b * (Q1.wz - Q0.wz), 1e-8) << "line " << j;
    }
}

class SkinTest : public ::testing::Test {
protected:
    // The error record is global and outlives a call, so each test starts by clearing what an
    // earlier one may have left.
    void SetUp() override { E_clrerr(); }
};

TEST_F(SkinTest, OpenSkinsCarryEverySectionInBothDirections) {
    // The cases include the highest degree allowed for the number of sections (q = n = 2) and the
    // lowest, q = 1, where the skin runs straight between neighbouring sections.
    struct Case {
        long n;
        short q;
        short direction;
    } cases[] = {{2, 2, 1}, {2, 2, 2}, {4, 3, 1}, {4, 3, 2}, {5, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " q " << c.q << " dir " << c.direction);
        Stack stack;
        Family f(c.n, false, stack);
        Surface out;
        U_inisur(&out);
        E_seterr(99, "PRESET");  // a success leaves the error state as it was
        // The first flag asks for the sections to be made compatible, the second for a closed skin
        // where the end sections meet. Here the ends differ, so the second flag has no effect and
        // the net keeps n + 1 rows.
        ASSERT_EQ(N_ascgsk(f.get(), c.n, 1, 1, c.q, c.direction, &out, stack, stack), 0);
        EXPECT_EQ(NERR.code, 99);
        EXPECT_STREQ(NERR.name, "PRESET");
        const long rows = c.direction == 1 ? out.net->n : out.net->m;
        EXPECT_EQ(rows, c.n);
        EXPECT_EQ(c.direction == 1 ? out.p : out.q, c.q);
        EXPECT_EQ(c.direction == 1 ? out.q : out.p, 3);
        for (long j = 0; j <= 4; ++j) {
            // The first row must be a bit-for-bit copy of section 0, while the last row may differ
            // from section n by rounding.
            EXPECT_TRUE(kwtools::same_bits(across(&out, c.direction, 0, j), f.get()[0]->pol->Pw[j]));
            EXPECT_LT(distance(across(&out, c.direction, c.n, j), f.get()[c.n]->pol->Pw[j]), 1e-12);
        }
        // The parameters are worked out afresh from the sections, after the call, because the skin
        // may have changed the sections in place.
        expect_sections_on_skin(&out, c.direction, f.get(), chord_parameters(f.get(), c.n), 1e-9);
        if (c.n == 2 && c.q == 2) {
            const KnotVector *K = c.direction == 1 ? out.uknt : out.vknt;
            // Three sections at degree 2 give a highest knot index of 2 + 2 + 1 = 5 and leave no
            // room for inner knots. The assertion comes first so that the six values read below
            // exist.
            ASSERT_EQ(K->m, 5);
            EXPECT_EQ(std::vector<double>(K->U, K->U + 6),
                      (std::vector<double>{0, 0, 0, 1, 1, 1}));
        }
    }
}

TEST_F(SkinTest, CallerParametersAndKnotsAreUsed) {
    Stack stack;
    Family f(3, false, stack);
    // These values are not the chord-length parameters of the family, so a skin that ignored them
    // would miss sections 1 and 2. The knots below fit n = q = 3, with highest index 3 + 3 + 1 =
    // 7.
    double t[] = {0.0, 0.2, 0.7, 1.0};
    TestKnots K({0, 0, 0, 0, 1, 1, 1, 1});
    Surface out;
    U_inisur(&out);
    E_seterr(99, "PRESET");  // a success leaves the error state as it was
    ASSERT_EQ(N_ascgsu(f.get(), 3, 1, 1, 3, 1, t, K.get(), &out, stack, stack), 0);
    EXPECT_EQ(NERR.code, 99);
    EXPECT_STREQ(NERR.name, "PRESET");
    expect_sections_on_skin(&out, 1, f.get(), {0.0, 0.2, 0.7, 1.0}, 1e-9);
}

TEST_F(SkinTest, RationalSectionsGiveARationalSkin) {
    Stack stack;
    Family f(3, false, stack, 2.0);
    // With weight 2 everywhere the weights would cancel out. One point of weight 1 makes them vary
    // along section 1 and across the sections, so they really affect the skin's shape.
    f.get()[1]->pol->Pw[2] = kwtest::weighted_point(2.0, 1.0, 1.0, 1.0);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascgsk(f.get(), 3, 1, 1, 2, 1, &out, stack, stack), 0);
    EXPECT_NE(out.net->Pw[0][0].w, KW_ABSENT_W);
    expect_sections_on_skin(&out, 1, f.get(), chord_parameters(f.get(), 3), 1e-9);
}

TEST_F(SkinTest, ClosedFamiliesMeetWithEqualDerivatives) {
    Stack stack;
    Family f(4, true, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascgsk(f.get(), 4, 1, 1, 3, 1, &out, stack, stack), 0);
    // Closing adds two rows to those of an open skin: the highest row index is 4 + 2 = 6, and the
    // highest knot index 6 + 3 + 1 = 10.
    EXPECT_EQ(out.net->n, 6);
    EXPECT_EQ(out.uknt->m, 10);
    expect_sections_on_skin(&out, 1, f.get(), chord_parameters(f.get(), 4), 1e-9);
    expect_equal_seam_derivatives(&out);

    Surface open;
    U_inisur(&open);
    // With the closing flag at 0 the same sections, though their ends coincide, give an ordinary
    // open skin with highest row index n = 4.
    ASSERT_EQ(N_ascgsk(f.get(), 4, 1, 0, 3, 1, &open, stack, stack), 0);
    EXPECT_EQ(open.net->n, 4);
}

TEST_F(SkinTest, RefusalsCarryTheirCodes) {
    struct Case {
        const char *label;
        long n;
        bool closed;
        short q, direction;
        long code;
    } cases[] = {
        {"q above n", 2, false, 3, 1, 14},
        {"closed with q = 1", 4, true, 1, 1, 14},
        {"direction 3", 2, false, 2, 3, 13},
        {"a single section", 0, false, 2, 1, 14},
        {"degree 0", 3, false, 0, 1, 3},
        {"negative degree", 3, false, -2, 1, 3},
        {"negative degree, closed", 4, true, -3, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        // The family gets at least two sections even when the call is told n = 0, so the refusal
        // comes from the count passed in and not from the data.
        Family f(c.n < 1 ? 1 : c.n, c.closed, stack);
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_ascgsk(f.get(), c.n, 1, 1, c.q, c.direction, &out, stack, stack), 1);
        EXPECT_EQ(NERR.code, c.code);
        // For q above n and for closed with q = 1 only the code is checked, not which routine
        // reported it. The single section also gives 14, but there the name is checked too.
        if (c.code != 14 || c.n == 0) {
            EXPECT_STREQ(NERR.name, "N_ASCGSK");
        }
    }
}

TEST_F(SkinTest, DirectionIsTestedAfterTheEndSectionsAreMadeCompatible) {
    Stack stack;
    Family f(2, false, stack);
    TestKnots extra({0.7});
    // The extra knot raises the highest knot index of section 2 from 8 to 9 while section 0 stays
    // at 8, so the two ends start out incompatible.
    ASSERT_EQ(N_toocrf(f.get()[2], extra.get(), f.get()[2], stack, stack), 0);
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_ascgsk(f.get(), 2, 1, 1, 2, 3, &out, stack, stack), 1);
    expect_error(13, "N_ASCGSK");
    // Nine is the old highest index 8 plus the merged knot 0.7. Section 0 having reached it shows
    // that the sections were already changed when direction 3 was refused, so a failed call can
    // still alter its input.
    EXPECT_EQ(f.get()[0]->knt->m, static_cast<long>(kSectionKnots.size()));
    EXPECT_EQ(f.get()[0]->knt->m, f.get()[2]->knt->m);
    EXPECT_EQ(out.net, nullptr);
}

TEST_F(SkinTest, WrongKnotCountLeavesTheResultUntouched) {
    Stack stack;
    Family f(2, false, stack);
    double t[] = {0.0, 0.5, 1.0};
    // For n = 2 and q = 2 the highest index must be 5; these seven knots end at 6.
    TestKnots K({0, 0, 0, 0.5, 1, 1, 1});  // highest index n + q + 2
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_ascgsu(f.get(), 2, 1, 1, 2, 1, t, K.get(), &out, stack, stack), 1);
    expect_error(14, "N_ASCGSU");
    EXPECT_EQ(out.net, nullptr);
}

TEST_F(SkinTest, UntestedSectionsMustShareSizesAndKinds) {
    struct Case {
        const char *label;
        // Plain function pointers suffice because the lambdas capture nothing. They return void,
        // which the ASSERT macros inside them require.
        void (*spoil)(Curve *c, AllocationStack *stack);
    } cases[] = {
        {"one more knot",
         [](Curve *c, AllocationStack *stack) {
             TestKnots extra({0.6});
             ASSERT_EQ(N_toocrf(c, extra.get(), c, stack, stack), 0);
         }},
        {"rational among plain", [](Curve *c, AllocationStack *) {
             // A weight of 1 leaves the shape of the section as it was; only its kind changes from
             // plain to rational, and that alone must be refused.
             for (long j = 0; j <= c->pol->n; ++j) c->pol->Pw[j].w = 1.0;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        Family f(3, false, stack);
        c.spoil(f.get()[1], stack);
        Surface out;
        U_inisur(&out);
        // The first flag is 0, so nothing makes the sections compatible and the mismatch in
        // section 1 is an error.
        EXPECT_EQ(N_ascgsk(f.get(), 3, 0, 1, 2, 1, &out, stack, stack), 1);
        expect_error(14, "N_ASCGSK");
    }
}

TEST_F(SkinTest, AResultWeightOutOfRangeIsReportedWithTheSurfaceFilled) {
    Stack stack;
    Family f(2, false, stack, 1.0);
    for (Curve *c : f.pointers) {
        ControlPoint &P = c->pol->Pw[2];
        // At weight 1 the homogeneous coordinates equal the plain ones, so they can be passed on
        // directly. Each section gets the same small weight at point 2, so interpolating that line
        // gives 1e-4 in the middle row as well.
        P = kwtest::weighted_point(P.wx, P.wy, P.wz, 1e-4);
    }
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_ascgsk(f.get(), 2, 1, 1, 2, 1, &out, stack, stack), 1);
    expect_error(5, "N_ASCGSK");
    // Error 5 differs from the refusals above: status 1 comes back with a net that is filled and
    // can be read.
    ASSERT_NE(out.net, nullptr);
    EXPECT_NEAR(out.net->Pw[1][2].w, 1e-4, 1e-12);
}

TEST_F(SkinTest, LeastSquaresSkinsHoldTheEndSections) {
    Stack stack;
    Family f(10, false, stack);
    Surface out;
    U_inisur(&out);
    E_seterr(99, "PRESET");  // a success leaves the error state as it was
    ASSERT_EQ(N_ascask(f.get(), 10, 1, 1, 5, 3, 1, &out, stack, stack), 0);
    EXPECT_EQ(NERR.code, 99);
    EXPECT_STREQ(NERR.name, "PRESET");
    // M = 5 sets the highest row index whatever the number of sections, here eleven. The knots
    // then end at 5 + 3 + 1 = 9.
    EXPECT_EQ(out.net->n, 5);
    EXPECT_EQ(out.uknt->m, 9);
    const std::vector<double> t = chord_parameters(f.get(), 10);
    // Just section 0 is sampled, since the least-squares fit does not pass through the inner
    // sections.
    expect_sections_on_skin(&out, 1, f.get(), {t[0]}, 1e-9);
    for (long j = 0; j <= 4; ++j) {
        EXPECT_LT(distance(out.net->Pw[0][j], f.get()[0]->pol->Pw[j]), 1e-12);
        EXPECT_LT(distance(out.net->Pw[5][j], f.get()[10]->pol->Pw[j]), 1e-12);
    }
    // The inner sections are only approximated, but stay close.
    for (int k = 0; k <= 10; ++k)
        EXPECT_LT(gap(reference_point(&out, t[5], k / 10.0), reference_point(f.get()[5], k / 10.0)),
                  0.5);
}

TEST_F(SkinTest, LeastSquaresWithAsManyControlPointsAsSectionsInterpolates) {
    Stack stack;
    Family f(5, false, stack);
    Surface out;
    U_inisur(&out);
    // With M = n = 5 there are as many unknown rows as sections, so the fit has no freedom left
    // and must meet each one.
    ASSERT_EQ(N_ascask(f.get(), 5, 1, 1, 5, 3, 2, &out, stack, stack), 0);
    expect_sections_on_skin(&out, 2, f.get(), chord_parameters(f.get(), 5), 1e-8);
}

TEST_F(SkinTest, ClosedLeastSquaresSkinsMeetWithEqualDerivatives) {
    Stack stack;
    Family f(12, true, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(N_ascask(f.get(), 12, 1, 1, 6, 3, 1, &out, stack, stack), 0);
    // Unlike the closed interpolating skin, which gains two rows, the closed fit keeps the highest
    // index M = 6. The input is just large enough: n = 12 is at least M + 5 = 11.
    EXPECT_EQ(out.net->n, 6);
    for (long j = 0; j <= 4; ++j) {
        EXPECT_LT(distance(out.net->Pw[0][j], f.get()[0]->pol->Pw[j]), 1e-9);
        // The last row is compared with section 0 because section 12 repeats it.
        EXPECT_LT(distance(out.net->Pw[6][j], f.get()[0]->pol->Pw[j]), 1e-9);
    }
    expect_equal_seam_derivatives(&out);
}

TEST_F(SkinTest, LeastSquaresRefusals) {
    struct Case {
        const char *label;
        // The values sit one step past each limit: M = 5 with n = 4, and n = 12 where M + 5 = 13.
        long n, M;
        bool closed;
    } cases[] = {{"M above n", 4, 5, false}, {"closed with n < M + 5", 12, 8, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Stack stack;
        Family f(c.n, c.closed, stack);
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_ascask(f.get(), c.n, 1, 1, c.M, 3, 1, &out, stack, stack), 1);
        EXPECT_EQ(NERR.code, 14);
    }
    Stack stack;
    Family f(12, true, stack);
    double t[13];
    for (int i = 0; i <= 12; ++i) t[i] = i / 12.0;
    // Thirteen knots have highest index 12, while M = 6 and q = 3 call for 6 + 3 + 1 = 10.
    TestKnots K({0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 0.9, 1, 1, 1, 1});  // M + q + 3
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(N_ascasu(f.get(), 12, 1, 1, 6, 3, 1, t, K.get(), &out, stack, stack), 1);
    expect_error(14, "N_ASCASU");
    EXPECT_EQ(N_ascask(f.get(), 12, 1, 1, 6, 3, 0, &out, stack, stack), 1);
    expect_error(13, "N_ASCASK");
}

// Every heap request of every skin (the closure test's included) failing
// in turn: status 1, error 15, nothing leaked.
TEST_F(SkinTest, HeapFailures) {
    struct Case {
        const char *label;
        long n;
        bool closed;
        bool squares;
    } cases[] = {{"open", 3, false, false},
                 {"closed", 4, true, false},
                 {"least squares", 6, false, true},
                 {"closed least squares", 12, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The family is built in one callback and used in another, so it lives out here. The
        // vector serves as a slot that can be emptied and refilled.
        std::vector<Family> families;
        kwtools::for_each_prepared_failure(
            [&](AllocationStack *stack) {
                // Every pass gets new sections on its own stack, because the skin changes them in
                // place and the previous ones belong to an earlier stack.
                families.clear();
                families.emplace_back(c.n, c.closed, stack);
            },
            [&](AllocationStack *stack) {
                Surface out;
                U_inisur(&out);
                Curve **S = families.back().get();
                // M is 6 for the closed fit, as 12 sections steps allow, and 4 for the open one
                // with n = 6, so without a heap failure neither count would be refused.
                return c.squares ? N_ascask(S, c.n, 1, 1, c.closed ? 6 : 4, 3, 1, &out, stack, stack)
                                 : N_ascgsk(S, c.n, 1, 1, 3, 1, &out, stack, stack);
            },
            [&](long k, short status) {
                EXPECT_EQ(status, 1) << "k = " << k;
                EXPECT_EQ(NERR.code, 15) << "k = " << k;
            });
    }
}

}  // namespace
