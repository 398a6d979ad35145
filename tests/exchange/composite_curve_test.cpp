// Joining chains of curves into one composite curve.
#include <gtest/gtest.h>

#include <vector>

#include "queries/curve_query_fixtures.h"
#include "support/alloc_failure.h"

namespace {

using namespace kwtest;

class CompositeCurve : public ::testing::Test {
protected:
    void SetUp() override {
        E_clrerr();
        N_inurbs(&pieces);
        N_inurbs(&output);
        U_inicur(&out);
    }
    void TearDown() override {
        N_enurbs(&pieces);
        N_enurbs(&output);
    }
    // Copies a test curve onto the pieces' stack, so that the join may
    // replace its arrays there.
    Curve *piece(TestCurve &c) {
        Curve *copy = S_getcus(&pieces);
        U_inicur(copy);
        EXPECT_EQ(U_curcop(c.get(), copy, &pieces), 0);
        return copy;
    }
    short join(std::vector<Curve *> list, short mode, double tol) {
        return N_igs102(static_cast<long>(list.size()) - 1, list.data(), mode, tol, &out, &pieces,
                        &output);
    }
    AllocationStack pieces;
    AllocationStack output;
    Curve out;
};

double first(const Curve *c) {
    return c->knt->U[0];
}
double last(const Curve *c) {
    return c->knt->U[c->knt->m];
}

TEST_F(CompositeCurve, OwnParameterLengthsAndPassingThroughEachPiece) {
    TestCurve a = plain_curve({{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0, 0}}, 3, 0.0, 2.0);
    TestCurve b2 = plain_curve({{3, 0, 0}, {4, 1, 0}, {5, 0, 0}}, 2, 5.0, 6.0);
    TestCurve c = full_circle(1.0, Point{4, 0, 0});  // starts at (5, 0, 0)
    // The joins work on copies; the test curves stay as they were.
    Curve *pa = piece(a), *pb = piece(b2), *pc = piece(c);
    ASSERT_EQ(join({pa, pb, pc}, 6, 0.0), 0);
    EXPECT_EQ(out.p, 3);
    EXPECT_EQ(first(&out), 0.0);
    EXPECT_EQ(last(&out), 4.0);
    EXPECT_EQ(first(pb), 2.0);
    EXPECT_EQ(last(pb), 3.0);
    // Each piece in its slot, at its own parameters shifted.
    for (double t : {0.0, 0.3, 1.1, 2.0}) expect_point_near(at(&out, t), at(a.get(), t), 1e-12);
    for (double t : {2.0, 2.25, 2.9}) expect_point_near(at(&out, t), at(b2.get(), t + 3.0), 1e-12);
    for (double t : {3.0, 3.4, 3.95, 4.0})
        expect_point_near(at(&out, t), at(c.get(), t - 3.0), 1e-12);
    // The joints have multiplicity 3.
    long mult = 0;
    for (long k = 0; k <= out.knt->m; ++k) mult += out.knt->U[k] == 2.0 ? 1 : 0;
    EXPECT_EQ(mult, 3);
}

TEST_F(CompositeCurve, ArcLengthShares) {
    // Straight pieces of lengths 1, 2 and 1.
    TestCurve a = plain_curve({{0, 0, 0}, {1, 0, 0}}, 1, 0.0, 7.0);
    TestCurve b = plain_curve({{1, 0, 0}, {1, 2, 0}}, 1);
    TestCurve c = plain_curve({{1, 2, 0}, {2, 2, 0}}, 1, -3.0, 1.0);
    ASSERT_EQ(join({piece(a), piece(b), piece(c)}, 1, 0.0), 0);
    const std::vector<double> want = {0, 0, 0.25, 0.75, 1, 1};
    ASSERT_EQ(out.knt->m, 5);
    for (long k = 0; k <= 5; ++k) EXPECT_NEAR(out.knt->U[k], want[k], 1e-12);
    expect_point_near(at(&out, 0.5), Point{1, 1, 0}, 1e-12);
}

TEST_F(CompositeCurve, ShortPiecesAreDropped) {
    TestCurve a = plain_curve({{0, 0, 0}, {1, 0, 0}}, 1);
    TestCurve tiny = plain_curve({{1, 0, 0}, {1.0001, 0, 0}}, 1);
    TestCurve c = plain_curve({{1.0001, 0, 0}, {2.0001, 0, 0}}, 1);
    ASSERT_EQ(join({piece(a), piece(tiny), piece(c)}, 1, 0.001), 0);
    ASSERT_EQ(out.pol->n, 2);
    EXPECT_NEAR(out.knt->U[2], 1 / 2.0001, 1e-12);
    EXPECT_EQ(last(&out), 1.0);

    // A dropped last piece: the kept ones share less than [0, 1].
    N_enurbs(&output);
    U_inicur(&out);
    TestCurve d = plain_curve({{2.0001, 0, 0}, {2.0002, 0, 0}}, 1);
    TestCurve b = plain_curve({{1, 0, 0}, {2.0001, 0, 0}}, 1);
    ASSERT_EQ(join({piece(a), piece(b), piece(d)}, 1, 0.001), 0);
    EXPECT_NEAR(last(&out), 2.0001 / 2.0002, 1e-12);

    // Mode 2 keeps the outer end of a dropped first piece.
    N_enurbs(&output);
    U_inicur(&out);
    TestCurve lead = plain_curve({{-0.0001, 0, 0}, {0, 0, 0}}, 1);
    ASSERT_EQ(join({piece(lead), piece(a)}, 2, 0.001), 0);
    expect_point_eq(euclid_point(out.pol->Pw[0]), Point{-0.0001, 0, 0});
    ASSERT_EQ(join({piece(lead), piece(a)}, 1, 0.001), 0);
    expect_point_eq(euclid_point(out.pol->Pw[0]), Point{0, 0, 0});
}

TEST_F(CompositeCurve, DegreesWeightsAndDimensions) {
    const double c = std::sqrt(0.5);
    // A rational quarter arc (last weight 1 scaled to 2), then a 2-D
    // non-rational line of degree 1, then a dropped piece of degree 4.
    TestCurve arc({weighted_point(1, 0, 0, 2.0), weighted_point(1, 1, 0, 2 * c),
                   weighted_point(0, 1, 0, 2.0)},
                  2, {0, 0, 0, 1, 1, 1});
    TestCurve flat({ControlPoint{0, 1, KW_ABSENT_Z, KW_ABSENT_W},
                    ControlPoint{-1, 1, KW_ABSENT_Z, KW_ABSENT_W}},
                   1, {0, 0, 1, 1});
    TestCurve quartic =
        plain_curve({{-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}, {-1, 1, 0}}, 4, 0.0, 1.0);
    Curve *qa = piece(arc), *qb = piece(flat), *qc = piece(quartic);
    ASSERT_EQ(join({qa, qb, qc}, 1, 1e-6), 0);
    EXPECT_EQ(out.p, 4);
    EXPECT_EQ(qa->p, 4);
    EXPECT_EQ(qb->p, 4);
    for (long i = 0; i <= out.pol->n; ++i) {
        EXPECT_NE(out.pol->Pw[i].w, KW_ABSENT_W);
        EXPECT_NE(out.pol->Pw[i].wz, KW_ABSENT_Z);
    }
    // The line's weights are the arc's last weight (2).
    EXPECT_DOUBLE_EQ(out.pol->Pw[out.pol->n].w, 2.0);
    // Still the same shapes, in the shares of their lengths.
    const double L1 = kPi / 2, L = L1 + 1.0;
    for (double t : {0.0, 0.3, 0.9}) EXPECT_NEAR(norm3(at(&out, t * L1 / L)), 1.0, 1e-12);
    expect_point_near(at(&out, (L1 + 0.5) / L), Point{-0.5, 1, 0}, 1e-12);
    expect_point_near(at(&out, last(&out)), Point{-1, 1, 0}, 1e-12);
}

TEST_F(CompositeCurve, GapsAreClosedAtTheMidpoint) {
    TestCurve a = plain_curve({{0, 0, 0}, {1, 0, 0}}, 1);
    TestCurve b = plain_curve({{1, 0.2, 0}, {2, 0, 0}}, 1);
    ASSERT_EQ(join({piece(a), piece(b)}, 6, 0.0), 0);
    ASSERT_EQ(out.pol->n, 2);
    expect_point_eq(euclid_point(out.pol->Pw[1]), Point{1, 0.1, 0});
    EXPECT_EQ(out.pol->Pw[1].w, KW_ABSENT_W);
    EXPECT_EQ(out.pol->Pw[1].wz, 0.0);
}

TEST_F(CompositeCurve, Errors) {
    TestCurve dot = plain_curve({{1, 1, 1}, {1, 1, 1}}, 1);
    TestCurve empty = plain_curve({{0, 0, 0}, {1, 0, 0}}, 1, 2.0, 2.0);
    EXPECT_EQ(join({piece(dot)}, 1, 0.0), 1);
    expect_error(14, "N_IGS102");
    EXPECT_EQ(out.pol, nullptr);
    EXPECT_EQ(join({piece(empty)}, 6, 0.0), 1);
    expect_error(14, "N_IGS102");

    TestCurve a = plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3);
    TestCurve b = plain_curve({{0, 1, 0}, {-1, 1, 0}}, 1);
    Curve small;
    U_inicur(&small);
    ASSERT_EQ(U_getcur(&small, 3, 3, 7, &output), 0);
    EXPECT_EQ(N_igs102(1, std::vector<Curve *>{piece(a), piece(b)}.data(), 6, 0.0, &small, &pieces,
                       &output),
              1);
    expect_error(9, "N_IGS102");

    // Pieces whose arrays are the test's own (not on any stack), made anew
    // for every attempt: the degree raising puts its arrays on s.
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        TestCurve ca = plain_curve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3);
        TestCurve cb = plain_curve({{0, 1, 0}, {-1, 1, 0}}, 1);
        std::vector<Curve *> list = {ca.get(), cb.get()};
        Curve result;
        U_inicur(&result);
        return N_igs102(1, list.data(), 1, 0.0, &result, s, s) == 1;
    });
}

}  // namespace
