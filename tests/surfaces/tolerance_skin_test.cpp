// The skin within a tolerance: the section points stay within the
// tolerance of the skin, the degree across is the highest one, at a single
// degree it is the interpolating skin with its knots removed; refusals,
// compaction and heap failures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/alloc_failure.h"
#include "surfaces/skin_fixtures.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtools::expect_error;
using kwtools::Stack;

// n + 1 open cubic sections of seven control points on one knot vector,
// varying smoothly from section to section.
struct Sections {
    std::vector<Curve> curves;
    std::vector<Curve *> S;
    Sections(long n, AllocationStack *stack, double wave = 0.3) {
        for (long i = 0; i <= n; ++i) {
            std::vector<ControlPoint> P;
            for (int j = 0; j <= 6; ++j)
                P.push_back(plain_point(j + 0.05 * i * i, wave * std::sin(0.4 * i + 0.5 * j),
                                        1.0 * i + 0.02 * j * i));
            TestCurve c(P, 3, {0, 0, 0, 0, 0.2, 0.45, 0.7, 1, 1, 1, 1});
            curves.push_back(kwtools::copy_on(c.get(), stack));
        }
        for (Curve &c : curves) S.push_back(&c);
    }
    Curve **get() { return S.data(); }
};

// The largest distance of sampled points of the sections from the skin.
double worst_section_distance(Curve **S, long n, const Surface *skin) {
    double worst = 0.0;
    for (long i = 0; i <= n; ++i)
        for (int k = 0; k <= 12; ++k) {
            const Point P = kwtools::reference_point(S[i], k / 12.0, k == 12 ? 2 : 1);
            worst = std::max(worst, kwtools::distance_to_surface(skin, P));
        }
    return worst;
}

class ToleranceSkin : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
    Stack stack;
};

TEST_F(ToleranceSkin, SectionsStayWithinTol) {
    // Gentle sections whose refits succeed, and wavy ones whose refits
    // miss (each start degree given up until the highest one).
    const double tol = 2e-3;
    for (double wave : {0.05, 0.8}) {
        for (short direction : {1, 2}) {
            SCOPED_TRACE(direction);
            Sections F(8, stack, wave);
            Surface out;
            U_inisur(&out);
            E_seterr(99, "PRESET");  // a success leaves the error state as it was
            ASSERT_EQ(N_ascase(F.get(), 8, 0, 1, 2, 4, 0.0, tol, direction, &out, stack, stack), 0);
            EXPECT_EQ(NERR.code, 99);
            EXPECT_STREQ(NERR.name, "PRESET");
            const long across = direction == 1 ? out.net->n : out.net->m;
            EXPECT_EQ(direction == 1 ? out.p : out.q, 4);
            if (wave < 0.1) {
                EXPECT_LT(across, 8);  // fewer control points than sections
            }
            EXPECT_EQ((direction == 1 ? out.uknt : out.vknt)->m, across + 5);
            EXPECT_LE(worst_section_distance(F.get(), 8, &out), 1.05 * tol);
        }
    }
}

TEST_F(ToleranceSkin, OneDegreeIsTheInterpolatingSkinReduced) {
    // tol = 0 removes nothing: the interpolating skin itself.
    Sections A(6, stack), B(6, stack);
    Surface out, ref;
    U_inisur(&out);
    U_inisur(&ref);
    ASSERT_EQ(N_ascase(A.get(), 6, 0, 1, 3, 3, 0.0, 0.0, 1, &out, stack, stack), 0);
    ASSERT_EQ(N_ascgsk(B.get(), 6, 0, 1, 3, 1, &ref, stack, stack), 0);
    ASSERT_EQ(out.net->n, 6);
    EXPECT_LT(kwtools::surface_deviation(&out, &ref, 0, 1, 0, 1), 1e-12);
    // A tolerance lets knots go; the result stays within it at the sections.
    Sections C(6, stack);
    Surface red;
    U_inisur(&red);
    ASSERT_EQ(N_ascase(C.get(), 6, 0, 1, 3, 3, 0.0, 0.02, 1, &red, stack, stack), 0);
    EXPECT_EQ(red.p, 3);
    EXPECT_LT(red.net->n, 6);
    EXPECT_LE(worst_section_distance(C.get(), 6, &red), 0.021);
}

TEST_F(ToleranceSkin, PreparedResultKeepsItsArrays) {
    Sections F(8, stack, 0.05);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(U_getsur(&out, 10, 8, 4, 3, 15, 12, stack), 0);
    ControlPoint **rows = out.net->Pw;
    ASSERT_EQ(N_ascase(F.get(), 8, 0, 1, 2, 4, 0.0, 2e-3, 1, &out, stack, stack), 0);
    EXPECT_EQ(out.net->Pw, rows);
    EXPECT_LT(out.net->n, 8);
    EXPECT_EQ(out.net->m, 6);
}

TEST_F(ToleranceSkin, Refusals) {
    Sections F(4, stack);
    TestCurve shorter({plain_point(0, 0, 9), plain_point(1, 0, 9), plain_point(2, 1, 9),
                       plain_point(3, 0, 9)},
                      3, {0, 0, 0, 0, 1, 1, 1, 1});
    std::vector<Curve *> mixed(F.S);
    mixed[2] = shorter.get();
    const struct {
        const char *what;
        Curve **S;
        short qmin, qmax, direction;
        long code;
    } cases[] = {
        {"qmax above n", F.get(), 2, 5, 1, 14},
        {"qmax below qmin", F.get(), 3, 2, 1, 14},
        {"qmin below 1", F.get(), 0, 2, 1, 14},
        {"a shorter section without compatibility", mixed.data(), 2, 3, 1, 14},
        {"direction 3", F.get(), 2, 3, 3, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(N_ascase(c.S, 4, 0, 1, c.qmin, c.qmax, 0.0, 0.01, c.direction, &out, stack,
                           stack),
                  1);
        expect_error(c.code, "N_ASCASE");
        EXPECT_EQ(out.net, nullptr);
        EXPECT_EQ(F.S[1]->pol->n, 6);
    }
}

// (The compatibility step is skipped: its knot removal treats a failed
// basis-maximum search, out of memory included, as neutral factors.)
TEST_F(ToleranceSkin, HeapFailures) {
    std::vector<Sections> families;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *s) {
            families.clear();
            families.emplace_back(5, s, 0.05);
        },
        [&](AllocationStack *s) {
            Surface out;
            U_inisur(&out);
            return N_ascase(families.back().get(), 5, 0, 1, 2, 3, 0.0, 2e-3, 1, &out, s, s);
        },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << "k = " << k;
            EXPECT_EQ(NERR.code, 15) << "k = " << k;
        });
}

}  // namespace
