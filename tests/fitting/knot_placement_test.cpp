// Knot placement for interpolation and least squares, as one table of
// parameters and the knots each rule gives.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fitting/fit_fixtures.h"

namespace {

using kwtest::expect_error;

struct KnotCase {
    const char *what;
    std::vector<double> u;
    std::function<short(double *, KnotVector *)> place;
    std::vector<double> want;
};

std::vector<double> ninths(int r) {
    std::vector<double> u;
    for (int i = 0; i <= r; ++i) u.push_back(i / 9.0);
    return u;
}

class KnotPlacement : public kwtest::StackTest {};

TEST_F(KnotPlacement, Table) {
    const std::vector<double> five = {0, 0.1, 0.4, 0.6, 1};
    const std::vector<double> three = {0, 0.4, 1};
    const std::vector<double> four = {0, 0.2, 0.6, 1};
    const std::vector<KnotCase> cases = {
        {"kni cubic",
         five,
         [](double *u, KnotVector *k) {
             N_fitkni(u, 4, 3, k);
             return 0;
         },
         {0, 0, 0, 0, 1.1 / 3, 1, 1, 1, 1}},
        {"kni Bezier",
         four,
         [](double *u, KnotVector *k) {
             N_fitkni(u, 3, 3, k);
             return 0;
         },
         {0, 0, 0, 0, 1, 1, 1, 1}},
        {"kni linear",
         four,
         [](double *u, KnotVector *k) {
             N_fitkni(u, 3, 1, k);
             return 0;
         },
         {0, 0, 0.2, 0.6, 1, 1}},
        {"knt cubic n=2",
         three,
         [](double *u, KnotVector *k) { return N_fitknt(u, 2, 3, 1, k); },
         {0, 0, 0, 0, 1, 1, 1, 1}},
        {"knt linear two points",
         {0.2, 1},
         [](double *u, KnotVector *k) { return N_fitknt(u, 1, 1, 2, k); },
         {0.2, 0.2, 0.6, 1, 1}},
        {"knt linear start",
         three,
         [](double *u, KnotVector *k) { return N_fitknt(u, 2, 1, 1, k); },
         {0, 0, 0.2, 0.4, 1, 1}},
        {"knt linear end",
         three,
         [](double *u, KnotVector *k) { return N_fitknt(u, 2, 1, 2, k); },
         {0, 0, 0.4, 0.7, 1, 1}},
        {"knt quadratic start",
         four,
         [](double *u, KnotVector *k) { return N_fitknt(u, 3, 2, 1, k); },
         {0, 0, 0, 0.1, 0.4, 1, 1, 1}},
        {"knt quadratic end",
         four,
         [](double *u, KnotVector *k) { return N_fitknt(u, 3, 2, 2, k); },
         {0, 0, 0, 0.4, 0.8, 1, 1, 1}},
        {"knd linear two points",
         {0.2, 1},
         [](double *u, KnotVector *k) {
             N_fitknd(u, 1, 1, k);
             return 0;
         },
         {0.2, 0.2, 0.4, 0.8, 1, 1}},
        {"knd linear one point",
         {0.5},
         [](double *u, KnotVector *k) {
             N_fitknd(u, 0, 1, k);
             return 0;
         },
         {0.5, 0.5, 0.5, 0.5, 0.5}},
        {"knd linear",
         three,
         [](double *u, KnotVector *k) {
             N_fitknd(u, 2, 1, k);
             return 0;
         },
         {0, 0, 0.2, 0.4, 0.7, 1, 1}},
        {"knd quadratic",
         three,
         [](double *u, KnotVector *k) {
             N_fitknd(u, 2, 2, k);
             return 0;
         },
         {0, 0, 0, 0.2, 0.7, 1, 1, 1}},
        {"knh plain",
         five,
         [](double *u, KnotVector *k) {
             N_fitknh(u, 4, 3, 0, 0, k);
             return 0;
         },
         {0, 0, 0, 0, 1.1 / 3, 1, 1, 1, 1}},
        {"knh two start orders",
         four,
         [](double *u, KnotVector *k) {
             N_fitknh(u, 3, 3, 2, 0, k);
             return 0;
         },
         {0, 0, 0, 0, 0.1, 0.8 / 3, 1, 1, 1, 1}},
        {"knh one at each end",
         three,
         [](double *u, KnotVector *k) {
             N_fitknh(u, 2, 2, 1, 1, k);
             return 0;
         },
         {0, 0, 0, 0.2, 0.7, 1, 1, 1}},
        // Ten parameters in four groups ending at 2, 4, 7, 9.
        {"kna grouped",
         ninths(9),
         [](double *u, KnotVector *k) { return N_fitkna(u, 9, 3, 1, k); },
         {0, 0, 3.5 / 9, 6.0 / 9, 1, 1}},
        {"kna one per group",
         five,
         [](double *u, KnotVector *k) { return N_fitkna(u, 4, 4, 3, k); },
         {0, 0, 0, 0, 1.1 / 3, 1, 1, 1, 1}},
        // Five groups of two; the first window holds G_0 and G_1 only.
        {"kah two start orders",
         ninths(9),
         [](double *u, KnotVector *k) { return N_fitkah(u, 9, 6, 3, 2, 0, k); },
         {0, 0, 0, 0, 1.5 / 9, 2.5 / 9, 4.5 / 9, 1, 1, 1, 1}},
        {"kah none held",
         ninths(9),
         [](double *u, KnotVector *k) { return N_fitkah(u, 9, 3, 1, 0, 0, k); },
         {0, 0, 3.5 / 9, 6.0 / 9, 1, 1}},
    };
    for (const KnotCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> u = c.u;
        std::vector<double> U(c.want.size() + 4, -7.0);
        KnotVector k{-1, U.data()};
        ASSERT_EQ(c.place(u.data(), &k), 0);
        ASSERT_EQ(k.m + 1, static_cast<long>(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(U[i], c.want[i], 1e-15) << i;
        EXPECT_EQ(U[c.want.size()], -7.0);
    }
}

TEST_F(KnotPlacement, Codes) {
    std::vector<double> u = ninths(30);
    std::vector<double> U(80, -7.0);
    KnotVector k{-1, U.data()};
    struct Case {
        const char *what;
        std::function<short()> call;
        long code;
        const char *name;
    };
    double *v = u.data();
    const std::vector<Case> cases = {
        {"knt too few points", [&] { return N_fitknt(v, 1, 3, 1, &k); }, 14, "N_FITKNT"},
        {"knt end 0", [&] { return N_fitknt(v, 3, 2, 0, &k); }, 14, "N_FITKNT"},
        {"knt end 3", [&] { return N_fitknt(v, 1, 1, 3, &k); }, 14, "N_FITKNT"},
        {"knt linear one point", [&] { return N_fitknt(v, 0, 1, 1, &k); }, 14, "N_FITKNT"},
        {"knt degree 0", [&] { return N_fitknt(v, 3, 0, 1, &k); }, 3, "N_FITKNT"},
        {"knt degree 29", [&] { return N_fitknt(v, 30, 29, 1, &k); }, 3, "N_FITKNT"},
        {"kna r < n", [&] { return N_fitkna(v, 3, 4, 2, &k); }, 14, "N_FITKNA"},
        {"kna degree 0", [&] { return N_fitkna(v, 9, 3, 0, &k); }, 3, "N_FITKNA"},
        {"kna degree 29", [&] { return N_fitkna(v, 30, 29, 29, &k); }, 3, "N_FITKNA"},
        {"kah n > r", [&] { return N_fitkah(v, 3, 4, 2, 0, 0, &k); }, 14, "N_FITKAH"},
        {"kah no free point", [&] { return N_fitkah(v, 9, 3, 3, 2, 1, &k); }, 14, "N_FITKAH"},
        {"kah degree 29", [&] { return N_fitkah(v, 30, 29, 29, 1, 1, &k); }, 3, "N_FITKAH"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        E_clrerr();
        EXPECT_EQ(c.call(), 1);
        expect_error(c.code, c.name);
        EXPECT_EQ(U[0], -7.0);  // nothing written
        EXPECT_EQ(k.m, -1);
    }
}

TEST_F(KnotPlacement, HeapFailures) {
    std::vector<double> u = ninths(9);
    std::vector<double> U(20);
    KnotVector k{-1, U.data()};
    kwfit::expect_heap_failures([&](AllocationStack *) { return N_fitkna(u.data(), 9, 4, 2, &k); });
    kwfit::expect_heap_failures(
        [&](AllocationStack *) { return N_fitkah(u.data(), 9, 5, 3, 1, 1, &k); });
}

}  // namespace
