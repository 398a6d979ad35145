// The error state and the shared argument checks: codes, reporting names
// and the order in which the tests decide.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/internal.h"
#include "support/stack_test.h"

namespace {

TEST(ErrorState, SetClearAndRead) {
    static const char *const name = "N_TESTER";
    E_seterr(7, name);
    EXPECT_EQ(E_errtyp(), 7);
    EXPECT_EQ(NERR.name, name);  // the very pointer, not a copy
    E_clrerr();
    EXPECT_EQ(E_errtyp(), 0);
    EXPECT_STREQ(NERR.name, " ");
}

struct KnotCase {
    std::vector<double> U;
    short p;
    short code;
};

TEST(Checks, KnotVectors) {
    const double tiny = 1e-13;  // below PTOL, but the knots are not equal
    const KnotCase cases[] = {
        {{0, 0, 0, 0.5, 1, 1, 1}, 2, 0},
        {{0, 0, 0, 1, 1, 1, 1}, 2, 4},              // end run of four
        {{0, 0, 0, 0.6, 0.4, 1, 1, 1}, 2, 4},       // decrease
        {{0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, 2, 4},  // interior run of three
        {{0, 0, 0, 0.5, 0.5, 1, 1, 1}, 2, 0},
        {{0, 0, 0, 0, 1, 1, 1}, 2, 4},              // start run of four
        {{0, 0, 1, 1, 1}, 2, 4},                    // start run of two
        {{0, 0, 0, 2, 1, 1, 1}, 2, 4},              // end below an interior knot
        {{0, 0, 0, tiny, 1, 1, 1}, 2, 0},           // distinct, however close
        {{0, 0, 0, 1, 1, 1}, 2, 0},                 // no interior knots
        {{0, 0, 1, 1}, 1, 0},
        {{0, 0, 0, 0, 0, 0}, 2, 4},
    };
    for (const KnotCase &c : cases) {
        std::vector<double> U = c.U;
        KnotVector k{static_cast<long>(U.size()) - 1, U.data()};
        E_clrerr();
        EXPECT_EQ(E_kntdef(&k, c.p, "KNOTS"), c.code != 0 ? 1 : 0) << ::testing::PrintToString(U);
        EXPECT_EQ(NERR.code, c.code) << ::testing::PrintToString(U);
        if (c.code) {
            EXPECT_STREQ(NERR.name, "KNOTS");
        }
    }
}

class CurveChecks : public kwtest::StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        ASSERT_EQ(U_getcur(&curve, 4, 3, 8, &stack), 0);
        const double U[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        for (int i = 0; i <= 8; ++i) curve.knt->U[i] = U[i];
        for (int i = 0; i <= 4; ++i) curve.pol->Pw[i] = {double(i), 0, 0, KW_ABSENT_W};
        E_clrerr();
    }
    short def() { return E_curdef(&curve, "N_CURVE"); }
    Curve curve;
};

TEST_F(CurveChecks, Definition) {
    EXPECT_EQ(def(), 0);
    curve.pol->Pw[3].w = 1.0;  // one rational point among non-rational ones
    EXPECT_EQ(def(), 1);
    EXPECT_EQ(NERR.code, 1);
    EXPECT_STREQ(NERR.name, "N_CURVE");
    curve.pol->Pw[3].w = KW_ABSENT_W;
    curve.pol->Pw[4].wz = KW_ABSENT_Z;  // one 2-D point among 3-D ones
    EXPECT_EQ(def(), 1);
    EXPECT_EQ(NERR.code, 1);
    curve.pol->Pw[4].wz = 0;

    // Sizes are tested before the degree: a mismatch with p above DMAX is 1.
    curve.p = 29;
    EXPECT_EQ(def(), 1);
    EXPECT_EQ(NERR.code, 1);
    curve.knt->m = 4 + 29 + 1;
    EXPECT_EQ(def(), 1);
    EXPECT_EQ(NERR.code, 3);
}

TEST_F(CurveChecks, WeightsAndFullInput) {
    EXPECT_EQ(E_curwei(&curve, "W"), 0);  // non-rational always passes
    for (int i = 0; i <= 4; ++i) curve.pol->Pw[i].w = (i % 2) ? 0.001 : 100.0;
    EXPECT_EQ(E_curwei(&curve, "W"), 0);  // the bounds are allowed
    curve.pol->Pw[2].w = 0.0009;
    EXPECT_EQ(E_curwei(&curve, "W"), 1);
    EXPECT_EQ(NERR.code, 5);

    // E_curinp stops at the first failing check.
    curve.knt->U[4] = 2;  // knots bad too
    E_clrerr();
    EXPECT_EQ(E_curinp(&curve, "INP"), 1);
    EXPECT_EQ(NERR.code, 5);
    curve.pol->Pw[2].w = 1;
    EXPECT_EQ(E_curinp(&curve, "INP"), 1);
    EXPECT_EQ(NERR.code, 4);
    curve.knt->U[4] = 0.5;
    EXPECT_EQ(E_curinp(&curve, "INP"), 0);
}

TEST_F(CurveChecks, Parameters) {
    KnotVector *k = curve.knt;
    EXPECT_EQ(E_parval(k, 0.0, "P"), 0);
    EXPECT_EQ(E_parval(k, 1.0, "P"), 0);
    EXPECT_EQ(E_parval(k, 1.0 + 1e-15, "P"), 1);
    EXPECT_EQ(NERR.code, 6);
    EXPECT_EQ(E_parval(k, std::nan(""), "P"), 1);
    EXPECT_EQ(E_endpar(k, 0.5, "P"), 0);
    EXPECT_EQ(E_endpar(k, 0.0, "P"), 1);
    EXPECT_EQ(E_endpar(k, 1.0, "P"), 1);
    EXPECT_EQ(E_endpar(k, std::nan(""), "P"), 1);
    EXPECT_EQ(NERR.code, 6);
}

TEST(Checks, SurfaceDefinitionAndWeights) {
    AllocationStack stack;
    N_inurbs(&stack);
    Surface s;
    ASSERT_EQ(U_getsur(&s, 1, 2, 1, 1, 3, 4, &stack), 0);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) s.net->Pw[i][j] = {0, 0, KW_ABSENT_Z, 2.0};
    const double U[4] = {0, 0, 1, 1}, V[5] = {0, 0, 0.5, 1, 1};
    for (int i = 0; i <= 3; ++i) s.uknt->U[i] = U[i];
    for (int i = 0; i <= 4; ++i) s.vknt->U[i] = V[i];
    E_clrerr();
    EXPECT_EQ(E_surinp(&s, "S"), 0);  // z markers are not tested for surfaces
    s.net->Pw[1][2].w = KW_ABSENT_W;
    EXPECT_EQ(E_surdef(&s, "S"), 1);
    EXPECT_EQ(NERR.code, 2);
    s.net->Pw[1][2].w = 200;
    EXPECT_EQ(E_surdef(&s, "S"), 0);
    EXPECT_EQ(E_surwei(&s, "S"), 1);
    EXPECT_EQ(NERR.code, 5);
    s.net->Pw[1][2].w = 2;
    s.vknt->m = 5;  // sizes wrong in v only
    EXPECT_EQ(E_surdef(&s, "S"), 1);
    EXPECT_EQ(NERR.code, 2);
    s.vknt->m = 4;
    s.q = 30;
    s.vknt->m = 2 + 30 + 1;
    EXPECT_EQ(E_surdef(&s, "S"), 1);
    EXPECT_EQ(NERR.code, 3);
    N_enurbs(&stack);
}

TEST(Checks, StorageOfRecordsAndMatrices) {
    AllocationStack stack;
    N_inurbs(&stack);
    Curve c;
    ASSERT_EQ(U_getcur(&c, 10, 3, 14, &stack), 0);
    E_clrerr();
    EXPECT_EQ(E_cursto(&c, 10, 14, "STO"), 0);
    EXPECT_EQ(E_cursto(&c, 11, 10, "STO"), 1);
    EXPECT_EQ(NERR.code, 9);
    EXPECT_STREQ(NERR.name, "STO");

    SurfaceFunction f;
    ASSERT_EQ(U_getsfn(&f, 3, 4, 1, 1, 5, 6, &stack), 0);
    EXPECT_EQ(E_sfnsto(&f, 3, 4, 5, 6, "F"), 0);
    EXPECT_EQ(E_sfnsto(&f, 3, 4, 5, 7, "F"), 1);
    CurveFunction g;
    ASSERT_EQ(U_getcfn(&g, 3, 1, 5, &stack), 0);
    EXPECT_EQ(E_cfnsto(&g, 4, 5, "G"), 1);
    Surface s;
    ASSERT_EQ(U_getsur(&s, 3, 4, 1, 1, 5, 6, &stack), 0);
    EXPECT_EQ(E_sursto(&s, 3, 5, 5, 6, "S"), 1);

    // Matrices compare highest indices only, not kind or band width.
    RealMatrix A{4, 4, nullptr, KW_MATRIX_BANDED, 3};
    EXPECT_EQ(E_rmasto(&A, 4, 4, "M"), 0);
    EXPECT_EQ(E_rmasto(&A, 4, 5, "M"), 1);
    IntegerMatrix I{2, 3, nullptr, 0, 3};
    EXPECT_EQ(E_imasto(&I, 3, 3, "M"), 1);
    PointMatrix P{2, 3, nullptr, 0, 3};
    EXPECT_EQ(E_pmasto(&P, 2, 3, "M"), 0);
    ControlPointMatrix C{2, 3, nullptr, 0, 3};
    EXPECT_EQ(E_cmasto(&C, 1, 1, "M"), 0);
    N_enurbs(&stack);
}

}  // namespace
