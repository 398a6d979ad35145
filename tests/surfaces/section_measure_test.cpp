// Measuring a section against a skin: a section of an interpolating skin
// comes back at its own parameter with no deviation; a section moved by h
// along z is bounded by h; refusals leave the error grid untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "surfaces/skin_fixtures.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtools::Stack;

// Four open sections, cubic with five control points, at heights 0..3.
struct Skin {
    std::vector<Curve> curves;
    // Points into curves, and the arrays behind curves and out are taken from the caller's stack,
    // so that stack must outlive the Skin; the tests declare it first.
    std::vector<Curve *> S;
    Surface out;
    // Entry i is the parameter at which the skin should hold section i; the tests compare against
    // it.
    std::vector<double> t;
    explicit Skin(AllocationStack *stack) {
        for (int i = 0; i <= 3; ++i) {
            std::vector<ControlPoint> P;
            for (int j = 0; j < 5; ++j)
                P.push_back(plain_point(j, 0.3 * std::sin(i + j), 1.0 * i + 0.1 * j * i));
            TestCurve c(P, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
            curves.push_back(kwtools::copy_on(c.get(), stack));
        }
        // Pointers are taken only once curves is full, because push_back may move the elements and
        // leave earlier pointers dangling.
        for (Curve &c : curves) S.push_back(&c);
        U_inisur(&out);
        // EXPECT rather than ASSERT, since gtest's fatal checks cannot be used in a constructor.
        EXPECT_EQ(N_ascgsk(S.data(), 3, 1, 1, 3, 1, &out, stack, stack), 0);
        t = kwskin::chord_parameters(S.data(), 3);
    }
};

TEST(SectionMeasureTest, ASectionOfTheSkinHasNoDeviation) {
    Stack stack;
    Skin k(stack);
    // The value 9.0 marks entries not written; each row has room for the five values in vl.
    std::vector<std::vector<double>> rows(4, std::vector<double>(5, 9.0));
    std::vector<double *> E;
    for (auto &r : rows) E.push_back(r.data());
    double vl[] = {0, 0.25, 0.5, 0.75, 1};
    double t = 0, err = 0;
    // The parameter passed in is 0.05 off, so a t within 1e-7 of k.t[1] cannot be a mere echo of
    // it.
    ASSERT_EQ(N_ascici(&k.out, k.S[1], 2, k.t[1] + 0.05, 1e-9, 1e-9, vl, 4, E.data(), 1, &t,
                       &err),
              0);
    EXPECT_NEAR(t, k.t[1], 1e-7);
    EXPECT_NEAR(err, 0.0, 1e-6);
    for (double e : rows[1]) EXPECT_NEAR(e, 0.0, 1e-6);
    EXPECT_EQ(rows[0][0], 9.0);

    // Moved by h along z: the bound is about h.
    TestCurve moved(kwtools::points_of(k.S[2]), 3, kwtools::knots_of(k.S[2]));
    // An equal shift of all control points translates the whole curve, so no point is farther than
    // 0.01 from where it was.
    for (ControlPoint &P : moved.points()) P.wz += 0.01;
    ASSERT_EQ(N_ascici(&k.out, moved.get(), 2, k.t[2], 1e-9, 1e-9, vl, 4, E.data(), 2, &t, &err),
              0);
    // The lower limit only rules out a vanishing deviation; the upper one allows 1 percent over
    // 0.01.
    EXPECT_GT(err, 0.001);
    EXPECT_LT(err, 0.0101);
}

TEST(SectionMeasureTest, RefusalsLeaveTheGridUntouched) {
    Stack stack;
    Skin k(stack);
    // Six columns, so that even the case with mSec = 5 has a full row.
    std::vector<std::vector<double>> rows(4, std::vector<double>(6, 9.0));
    std::vector<double *> E;
    for (auto &r : rows) E.push_back(r.data());
    double vl[] = {0, 0.2, 0.4, 0.6, 0.8, 1};
    TestCurve shorter({plain_point(0, 0, 0), plain_point(1, 0, 0), plain_point(2, 0, 0),
                       plain_point(3, 0, 0)},
                      3, {0, 0, 0, 0, 1, 1, 1, 1});
    struct Case {
        const char *label;
        Curve *R;
        short dir;
        long mSec, i, code;
    } cases[] = {{"fewer control points", shorter.get(), 2, 3, 1, 14},
                 {"mSec one too large", k.S[1], 2, 5, 1, 14},
                 {"negative index", k.S[1], 2, 4, -1, 14},
                 {"direction 3", k.S[1], 3, 4, 1, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        double t = 7, err = 7;
        // Cleared each time so that an earlier case's error cannot satisfy expect_error.
        E_clrerr();
        EXPECT_EQ(N_ascici(&k.out, c.R, c.dir, 0.5, 1e-9, 1e-9, vl, c.mSec, E.data(), c.i, &t,
                           &err),
                  1);
        kwtools::expect_error(c.code, "N_ASCICI");
        for (auto &r : rows)
            for (double e : r) EXPECT_EQ(e, 9.0);
    }
    std::vector<double> vl5 = {0, 0.25, 0.5, 0.75, 1};
    // The skin is built beforehand, so the failures strike the measuring call alone.
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        double t = 0, err = 0;
        return N_ascici(&k.out, k.S[1], 2, k.t[1], 1e-9, 1e-9, vl5.data(), 4, E.data(), 1, &t,
                        &err) == 1;
    });
}

}  // namespace
