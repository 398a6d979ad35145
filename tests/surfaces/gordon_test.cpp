// Gordon surfaces through networks of iso-curves of a known bicubic patch,
// each curve warped by its own monotone reparametrisation with exact
// crossing tables: the prepared curves meet their crossings at the common
// values, the Boolean sum passes through every curve of both families and
// reproduces the patch, and the errors carry their codes and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <deque>
#include <memory>
#include <vector>

#include "support/alloc_failure.h"
#include "surfaces/network_fixtures.h"

namespace {

using kwnet::Network;
using kwnet::patch_point;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Four u-curves and five v-curves give highest indices n = 3 and m = 4. Because the two counts
// differ, swapping the families or the table indices changes the sizes instead of going unnoticed.
const std::vector<double> kV{0.0, 0.3, 0.65, 1.0};       // u-curves at these v
const std::vector<double> kW{0.0, 0.2, 0.45, 0.7, 1.0};  // v-curves at these u

// A non-null sentinel that is only compared, never dereferenced. An error path that stored null in
// its outputs would still be caught, which a null starting value could not show.
double *const kUnwritten = reinterpret_cast<double *>(0x10);

// Replaces the network's curves in place and hands back the common parameters through u and v: u
// gets m + 1 values, one per v-curve, and v gets n + 1, one per u-curve. Returns the status, 0 on
// success and 1 on error.
short prepare(Network &N, short d, double **u, double **v, AllocationStack *s) {
    return N_asccpg(N.u(), N.v(), N.n(), N.m(), N.uRows.data(), N.vRows.data(), d, u, v, s, s);
}

// The parameter arrays cross over here: the u-curves go in with v, since each lies at a constant
// v, and the v-curves go in with u. One degree serves all four degree arguments. The curves must
// already share their ranges, so prepare normally runs first.
short gordon(Network &N, double *u, double *v, short degree, short mode, Surface *out,
             AllocationStack *s) {
    return N_ascgor(N.u(), v, N.n(), N.v(), u, N.m(), degree, degree, degree, degree, mode, out, s,
                    s);
}

// Needs at least one element, since an empty vector would divide zero by zero.
double mean(const std::vector<double> &x) {
    double sum = 0.0;
    for (double e : x) sum += e;
    return sum / static_cast<double>(x.size());
}

// Checks three things in turn: the common values are the means of the crossing tables, the
// u-curves span exactly the range of those values, and both families reach the patch points at
// them. The network is rebuilt for each degree because preparation changes its curves.
TEST(GordonNetwork, PreparedCurvesMeetTheirCrossingsAtTheCommonValues) {
    for (short d : {1, 2}) {
        SCOPED_TRACE(d);
        Stack s;
        Network N(kV, kW, true, s);
        double *u = kUnwritten, *v = kUnwritten;
        ASSERT_EQ(prepare(N, d, &u, &v, s), 0);
        for (long j = 0; j <= N.m(); ++j) EXPECT_NEAR(u[j], mean(N.uTable[j]), 1e-15);
        for (long i = 0; i <= N.n(); ++i) {
            // Each row of either table belongs to one v-curve, so the values for u-curve i lie
            // down a column. That is why v needs this gathering step while u[j] is simply the mean
            // of row j.
            std::vector<double> column;
            for (long j = 0; j <= N.m(); ++j) column.push_back(N.vTable[j][i]);
            EXPECT_NEAR(v[i], mean(column), 1e-15);
        }
        for (long i = 0; i <= N.n(); ++i) {
            Curve *C = N.u()[i];
            // Composing a curve with a map of degree d multiplies the degrees: the degree 6 curves
            // stay at 6 for d = 1 and become 12 for d = 2.
            EXPECT_EQ(C->p, 6 * d);
            EXPECT_DOUBLE_EQ(C->knt->U[0], u[0]);
            EXPECT_DOUBLE_EQ(C->knt->U[C->knt->m], u[N.m()]);
            // The v-curve at u = kW[j] and the u-curve at v = kV[i] cross at patch_point(kW[j],
            // kV[i]), so u-curve i must be there at u[j]. The loop further down asks the same of
            // v-curve j at v[i].
            for (long j = 0; j <= N.m(); ++j)
                EXPECT_LT(gap(reference_point(C, u[j]), patch_point(kW[j], kV[i])), 1e-12)
                    << i << " " << j;
        }
        for (long j = 0; j <= N.m(); ++j) {
            Curve *C = N.v()[j];
            EXPECT_EQ(C->p, 6 * d);
            for (long i = 0; i <= N.n(); ++i)
                EXPECT_LT(gap(reference_point(C, v[i]), patch_point(kW[j], kV[i])), 1e-12)
                    << i << " " << j;
        }
    }
}

// Samples the surface along whole curves, not just at the crossings: u-curve i must equal the
// surface at constant v[i], and v-curve j the surface at constant u[j].
TEST(GordonNetwork, SurfacePassesThroughEveryCurveOfBothFamilies) {
    Stack s;
    Network N(kV, kW, true, s);
    double *u = nullptr, *v = nullptr;
    ASSERT_EQ(prepare(N, 1, &u, &v, s), 0);
    Surface out;
    U_inisur(&out);
    E_seterr(99, "PRESET");  // a success leaves the error state as it was
    ASSERT_EQ(gordon(N, u, v, 3, 1, &out, s), 0);
    EXPECT_EQ(NERR.code, 99);
    EXPECT_STREQ(NERR.name, "PRESET");
    // The skins and the interpolant are asked for degree 3, but the curves have degree 6, and
    // their sum can only hold them at the higher degree.
    EXPECT_EQ(out.p, 6);
    EXPECT_EQ(out.q, 6);
    // The absent-weight marker shows that the result is non-rational, like the curves it came
    // from.
    EXPECT_EQ(out.net->Pw[0][0].w, KW_ABSENT_W);
    const double u0 = u[0], u1 = u[N.m()], v0 = v[0], v1 = v[N.n()];
    for (int k = 0; k <= 40; ++k) {
        // Only k = 40, the upper end of the range, is evaluated with side 2. The surface and the
        // curve get the same side, so both are read alike at that end.
        const short side = k == 40 ? 2 : 1;
        const double t = u0 + (u1 - u0) * k / 40.0;
        for (long i = 0; i <= N.n(); ++i)
            EXPECT_LT(
                gap(reference_point(&out, t, v[i], side, 1), reference_point(N.u()[i], t, side)),
                1e-9)
                << "u-curve " << i << " at " << t;
        const double r = v0 + (v1 - v0) * k / 40.0;
        for (long j = 0; j <= N.m(); ++j)
            EXPECT_LT(
                gap(reference_point(&out, u[j], r, 1, side), reference_point(N.v()[j], r, side)),
                1e-9)
                << "v-curve " << j << " at " << r;
    }
}

// With no warp, all curves of a family have the same parameter at a crossing, so the mean equals
// each table entry and the map onto the common values is the identity. For example, the v-curve at
// 0.2 is met at u = 0.4 on [0, 2], and the u-curve at 0.3 at v = 0.15 on [0, 0.5].
TEST(GordonNetwork, AlignedNetworkKeepsItsCurvesAndReproducesThePatch) {
    Stack s;
    Network N(kV, kW, false, s);  // u-curves on [0, 2], v-curves on [0, 0.5], no warp
    double *u = nullptr, *v = nullptr;
    ASSERT_EQ(prepare(N, 1, &u, &v, s), 0);
    // One table column is enough here, and one row for v below, because without a warp the other
    // entries agree with it.
    for (long j = 0; j <= N.m(); ++j) EXPECT_DOUBLE_EQ(u[j], N.uTable[j][0]);
    for (long i = 0; i <= N.n(); ++i) EXPECT_DOUBLE_EQ(v[i], N.vTable[0][i]);
    for (int k = 0; k <= 30; ++k) {
        const short side = k == 30 ? 2 : 1;
        for (long i = 0; i <= N.n(); ++i) {
            const double t = 2.0 * k / 30.0;
            // Compares the curve after preparation with the fixture's own member at the same
            // parameter, so a change of parametrisation shows up as well as a change of shape.
            EXPECT_LT(gap(reference_point(N.u()[i], t, side), N.uMembers[i].at(t)), 1e-12);
        }
        for (long j = 0; j <= N.m(); ++j) {
            const double t = 0.5 * k / 30.0;
            EXPECT_LT(gap(reference_point(N.v()[j], t, side), N.vMembers[j].at(t)), 1e-12);
        }
    }
    // The network of a bicubic patch's iso-curves, skinned with degree 3,
    // is that patch.
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(gordon(N, u, v, 3, 1, &out, s), 0);
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b) {
            const double x = a / 12.0, y = b / 12.0;
            // Patch coordinates in [0, 1] are scaled to the surface's ranges, so x = 0.5, y = 0.5
            // is read at (1.0, 0.25).
            EXPECT_LT(gap(reference_point(&out, 2.0 * x, 0.5 * y, a == 12 ? 2 : 1, b == 12 ? 2 : 1),
                          patch_point(x, y)),
                      1e-11);
        }
}

// Straight degree-15 curves x = t (u-curves at y = V[i]) and y = t
// (v-curves at x = W[j]).
struct LineNetwork {
    std::vector<std::unique_ptr<kwtest::TestCurve>> owned;
    std::vector<Curve> curves;
    std::vector<Curve *> u, v;
    std::vector<std::vector<double>> uTable, vTable;
    std::vector<double *> uRows, vRows;
    LineNetwork(const std::vector<double> &V, const std::vector<double> &W, AllocationStack *s) {
        curves.reserve(V.size() + W.size());
        // Builds one line as a single Bezier segment. Sixteen control points evenly spaced at k/15
        // make the moving coordinate equal to t exactly, even though the degree is 15.
        auto line = [&](bool along_u, double at) {
            std::vector<ControlPoint> P;
            for (int k = 0; k <= 15; ++k)
                P.push_back(along_u ? kwtest::plain_point(k / 15.0, at, 0)
                                    : kwtest::plain_point(at, k / 15.0, 0));
            // Sixteen zeros followed by sixteen ones: degree 15 with 16 control points needs 15 +
            // 15 + 2 = 32 knots.
            std::vector<double> U(16, 0.0);
            U.resize(32, 1.0);
            kwtest::TestCurve c(std::move(P), 15, std::move(U));
            // The local TestCurve ends with this call, so the network keeps a copy made on the
            // stack s.
            curves.push_back(kwtools::copy_on(c.get(), s));
        };
        for (double y : V) line(true, y);
        for (double x : W) line(false, x);
        // Pointers are taken only after the last push_back, so no later growth can move the
        // curves. The u-curves fill the first V.size() places and the v-curves follow.
        for (size_t i = 0; i < V.size(); ++i) u.push_back(&curves[i]);
        for (size_t j = 0; j < W.size(); ++j) v.push_back(&curves[V.size() + j]);
        // The u-curves run as x = t, so each of them meets the v-curve at x = W[j] at parameter
        // W[j], and row j repeats that value. In the same way, each v-curve meets the u-curves at
        // the values of V.
        for (double x : W) uTable.push_back(std::vector<double>(V.size(), x));
        for (size_t j = 0; j < W.size(); ++j) vTable.push_back(V);
        // The row pointers refer to the tables' own storage, so this object must outlive the calls
        // that use them.
        for (auto &r : uTable) uRows.push_back(r.data());
        for (auto &r : vTable) vRows.push_back(r.data());
    }
};

// Each failing call must return 1, set the expected code and routine name, and leave the outputs
// alone. A two-by-two network at the end marks the limit from the other side, where the linear map
// still works.
TEST(GordonNetwork, PreparationErrors) {
    struct Case {
        const char *what;
        short d;
        bool swap;  // u-curve 0 meets v-curves 1 and 2 in the wrong order
        std::vector<double> V, W;
        long code;
        const char *name;
    };
    // Two v-curves give each u-curve only two crossings, too few for a quadratic map, so that
    // error comes from the fitting routine. The other two are raised by the preparation itself.
    const std::vector<Case> cases{
        {"degree code 3", 3, false, kV, kW, 13, "N_ASCCPG"},
        {"quadratic with two v-curves", 2, false, kV, {0.0, 1.0}, 14, "N_FITGFU"},
        {"quadratic map falling at a knot", 2, true, kV, kW, 8, "N_ASCCPG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Stack s;
        Network N(c.V, c.W, true, s);
        // Row index j runs over v-curves and column 0 is u-curve 0. After the swap its parameters
        // fall between common values 1 and 2, so the map from common to own parameter would run
        // backwards there.
        if (c.swap) std::swap(N.uTable[1][0], N.uTable[2][0]);
        double *u = kUnwritten, *v = kUnwritten;
        // Clears the previous case's error so that expect_error can only see the one raised by
        // this call.
        E_clrerr();
        EXPECT_EQ(prepare(N, c.d, &u, &v, s), 1);
        expect_error(c.code, c.name);
        EXPECT_EQ(u, kUnwritten);
        EXPECT_EQ(v, kUnwritten);
    }
    {
        SCOPED_TRACE("degree 15 doubled");
        Stack s;
        // Three curves per family are enough for a quadratic fit, so the crossings raise no error
        // and the refusal comes from the degree: 15 doubled would be 30.
        LineNetwork L({0.0, 0.5, 1.0}, {0.0, 0.4, 1.0}, s);
        double *u = kUnwritten, *v = kUnwritten;
        EXPECT_EQ(
            N_asccpg(L.u.data(), L.v.data(), 2, 2, L.uRows.data(), L.vRows.data(), 2, &u, &v, s, s),
            1);
        expect_error(3, "N_GPRCRP");
        EXPECT_EQ(u, kUnwritten);
    }
    {
        SCOPED_TRACE("linear with two curves per family");
        Stack s;
        // Two crossings are just enough to fix a linear map.
        Network N({0.0, 1.0}, {0.0, 1.0}, true, s);
        double *u = kUnwritten, *v = kUnwritten;
        ASSERT_EQ(prepare(N, 1, &u, &v, s), 0);
        for (long i = 0; i <= 1; ++i)
            for (long j = 0; j <= 1; ++j) {
                // V and W are both {0, 1}, so the loop indices are themselves the patch
                // coordinates of the four corners.
                EXPECT_LT(gap(reference_point(N.u()[i], u[j]), patch_point(j, i)), 1e-12);
                EXPECT_LT(gap(reference_point(N.v()[j], v[i]), patch_point(j, i)), 1e-12);
            }
    }
}

// A consistent network whose quadratic map rises at its one interior knot
// but falls at its end: u-curve 2 runs as x = 0.04 t + 0.96 t^2, the others
// as x = t, so its crossings come early against the common values and the
// map through them overshoots the curve's end before coming back. The
// composed curve would leave [0, 1] in x with status 0.
TEST(GordonNetwork, QuadraticMapFallingAtItsEndIsRefused) {
    Stack s;
    const std::vector<double> V{0.0, 0.5, 1.0}, W{0.0, 0.0025, 0.01, 1.0};
    // A deque does not move its elements as it grows, so the curves stay where they were built.
    std::deque<kwtest::TestCurve> made;
    for (size_t i = 0; i < V.size(); ++i) {
        // With end values 0 and 1, a middle control value c gives x = 2c t(1 - t) + t^2. For c =
        // 0.5 that is x = t, and for c = 0.02 it is x = 0.04 t + 0.96 t^2.
        const double inner = i == 2 ? 0.02 : 0.5;
        made.emplace_back(std::vector<ControlPoint>{kwtest::plain_point(0, V[i], 0),
                                                    kwtest::plain_point(inner, V[i], 0),
                                                    kwtest::plain_point(1, V[i], 0)},
                          2, std::vector<double>{0, 0, 0, 1, 1, 1});
    }
    for (double x : W)
        made.emplace_back(std::vector<ControlPoint>{kwtest::plain_point(x, 0, 0),
                                                    kwtest::plain_point(x, 0.5, 0),
                                                    kwtest::plain_point(x, 1, 0)},
                          2, std::vector<double>{0, 0, 0, 1, 1, 1});
    std::vector<Curve> curves;
    for (kwtest::TestCurve &c : made) curves.push_back(kwtools::copy_on(c.get(), s));
    // The order of construction decides the families: three u-curves first, then four v-curves.
    // The pointers are taken after the vector has stopped growing.
    std::vector<Curve *> u{&curves[0], &curves[1], &curves[2]};
    std::vector<Curve *> v{&curves[3], &curves[4], &curves[5], &curves[6]};
    std::vector<std::vector<double>> uTable, vTable;
    for (double x : W) {
        // The positive root of 0.96 t^2 + 0.04 t = x. For x = 0.01 the square root is 0.2 and t2 =
        // 0.16 / 1.92, about 0.083; for x = 1 it is 1.96 and t2 = 1.
        const double t2 = (-0.04 + std::sqrt(0.0016 + 3.84 * x)) / 1.92;
        // The common value is the mean of this row. For x = 0.01 it is about 0.034, which u-curve
        // 2 must map to 0.083, while 1 still maps to 1. This steep start is what makes the
        // quadratic overshoot.
        uTable.push_back({x, x, t2});
        vTable.push_back(V);
    }
    std::vector<double *> uRows, vRows;
    for (auto &r : uTable) uRows.push_back(r.data());
    for (auto &r : vTable) vRows.push_back(r.data());
    double *uv = kUnwritten, *vv = kUnwritten;
    E_clrerr();
    EXPECT_EQ(N_asccpg(u.data(), v.data(), 2, 3, uRows.data(), vRows.data(), 2, &uv, &vv, s, s), 1);
    expect_error(8, "N_ASCCPG");
    EXPECT_EQ(uv, kUnwritten);
    EXPECT_EQ(vv, kUnwritten);
}

// The checks share one network. It is first used unprepared, then prepared once, and every change
// made to it later is undone, so the order of the blocks matters.
TEST(GordonNetwork, SurfaceErrors) {
    Stack s;
    Network N(kV, kW, true, s);
    Surface out;
    U_inisur(&out);
    // Before preparation the u-curves have different ranges.
    std::vector<double> u0(kW), v0(kV);
    EXPECT_EQ(gordon(N, u0.data(), v0.data(), 3, 1, &out, s), 1);
    expect_error(14, "N_ASCGOR");

    double *u = nullptr, *v = nullptr;
    ASSERT_EQ(prepare(N, 1, &u, &v, s), 0);
    EXPECT_EQ(gordon(N, u, v, 3, 5, &out, s), 1);
    expect_error(13, "N_ASCGOR");
    // The grid is evaluated before the mode is read.
    std::vector<double> outside(u, u + N.m() + 1);
    outside[2] = u[N.m()] + 0.5;
    // The mode is 5 here as well, so getting code 6 instead of 13 shows which check comes first.
    EXPECT_EQ(gordon(N, outside.data(), v, 3, 5, &out, s), 1);
    expect_error(6, "N_CUREVN");
    EXPECT_EQ(N_ascgor(N.u(), v, -1, N.v(), u, N.m(), 3, 3, 3, 3, 1, &out, s, s), 1);
    expect_error(14, "N_ASCGOR");
    // The negative degree must be refused in both modes, with the same code.
    for (short mode : {0, 1}) {
        EXPECT_EQ(N_ascgor(N.u(), v, N.n(), N.v(), u, N.m(), 3, -2, 3, 3, mode, &out, s, s), 1);
        expect_error(3, "N_ASCGOR");
    }

    // A rational first curve is refused before anything is allocated.
    for (int family = 0; family < 2; ++family) {
        Curve **C = family == 0 ? N.u() : N.v();
        const long last = family == 0 ? N.n() : N.m();
        // Giving every control point of one family a real weight makes its curves rational, while
        // the other family stays non-rational. Each family's check is therefore tested separately.
        for (long i = 0; i <= last; ++i)
            for (long k = 0; k <= C[i]->pol->n; ++k) C[i]->pol->Pw[k].w = 1.0;
        // Makes the first heap allocation fail. A refusal that came after an allocation would
        // report 15, the heap error, so code 14 shows that the check comes earlier.
        knotwork::detail::set_heap_failure(1);
        EXPECT_EQ(gordon(N, u, v, 3, 1, &out, s), 1);
        // Switched off before the checks, which may allocate memory themselves.
        knotwork::detail::set_heap_failure(0);
        expect_error(14, "N_ASCGOR");
        // Puts the absent marker back; otherwise the second pass would have two rational families
        // and could not show that the v-curves are checked.
        for (long i = 0; i <= last; ++i)
            for (long k = 0; k <= C[i]->pol->n; ++k) C[i]->pol->Pw[k].w = KW_ABSENT_W;
    }
}

TEST(GordonNetwork, RangesThatDisagreeBecomeTheUnitInterval) {
    // Mode 0 skins by chord length on [0, 1] while the prepared u-curves
    // run over [u_0, u_m] = [0, 1.75] and the v-curves over [0, 2.2].
    Stack s;
    Network N(kV, kW, true, s);
    double *u = nullptr, *v = nullptr;
    ASSERT_EQ(prepare(N, 1, &u, &v, s), 0);
    // Guards the premise of the test: if the prepared range were already [0, 1], the knot checks
    // below would prove nothing.
    ASSERT_NEAR(u[N.m()], 1.75, 1e-12);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(gordon(N, u, v, 3, 0, &out, s), 0);
    EXPECT_EQ(out.uknt->U[0], 0.0);
    EXPECT_EQ(out.uknt->U[out.uknt->m], 1.0);
    EXPECT_EQ(out.vknt->U[0], 0.0);
    EXPECT_EQ(out.vknt->U[out.vknt->m], 1.0);
    // The corners of the network are the corners of the patch.
    for (int a = 0; a <= 1; ++a)
        for (int b = 0; b <= 1; ++b)
            EXPECT_LT(gap(reference_point(&out, a, b, a ? 2 : 1, b ? 2 : 1), patch_point(a, b)),
                      1e-12);
}

// Covers the quadratic preparation first, then the surface construction in both modes. Each
// attempt gets a newly built network, because preparation changes the curves and a failed run must
// not affect the next.
TEST(GordonNetwork, HeapFailures) {
    std::unique_ptr<Network> N;
    double *u = nullptr, *v = nullptr;
    kwtools::for_each_prepared_failure(
        [&](AllocationStack *s) {
            N = std::make_unique<Network>(kV, kW, true, s);
            // Resets both outputs before each attempt, so the check afterwards concerns that
            // attempt alone.
            u = v = kUnwritten;
        },
        [&](AllocationStack *s) { return prepare(*N, 2, &u, &v, s); },
        [&](long k, short status) {
            EXPECT_EQ(status, 1) << k;
            EXPECT_EQ(NERR.code, 15) << k;
            EXPECT_EQ(u, kUnwritten) << k;
            EXPECT_EQ(v, kUnwritten) << k;
        });
    for (short mode : {0, 1}) {
        SCOPED_TRACE(mode);
        kwtools::for_each_prepared_failure(
            [&](AllocationStack *s) {
                N = std::make_unique<Network>(kV, kW, true, s);
                // This preparation is part of the setup and must succeed; the failures under test
                // are those of the surface call. A failed ASSERT here leaves only the lambda, not
                // the whole test.
                ASSERT_EQ(prepare(*N, 1, &u, &v, s), 0);
            },
            [&](AllocationStack *s) {
                Surface out;
                U_inisur(&out);
                return gordon(*N, u, v, 3, mode, &out, s);
            },
            [&](long k, short status) {
                EXPECT_EQ(status, 1) << k;
                EXPECT_EQ(NERR.code, 15) << k;
            });
    }
}

}  // namespace

namespace {

// The loop builds the binomial coefficient as a running product: d = 3, k = 2 gives 2 / 1 = 2,
// then 2 * 3 / 2 = 3. At t = 0 and t = 1 it relies on std::pow(0, 0) being 1, so the end control
// points get weight 1.
double bernstein(int d, int k, double t) {
    double c = 1.0;
    for (int i = 1; i <= k; ++i) c = c * (d - k + i) / i;
    return c * std::pow(t, k) * std::pow(1.0 - t, d - k);
}

// A tensor Bezier patch of degrees (a, b) on [0, 1]^2 with seeded control
// points, evaluated by the Bernstein sums.
struct PolynomialPatch {
    int a, b;
    // Indexed C[k][l], with k = 0..a along u and l = 0..b along v.
    std::vector<std::vector<Point>> C;
    // The Bezier points of the iso-curve at u = t (along v) or v = t (along u).
    std::vector<Point> iso(bool at_u, double t) const {
        // Summing over the fixed direction leaves the points of the running one. A (2, 1) patch
        // cut at constant u sums three rows into two points, and at constant v sums two columns
        // into three.
        const int along = at_u ? b : a, across = at_u ? a : b;
        std::vector<Point> P(along + 1, Point{0, 0, 0});
        for (int k = 0; k <= along; ++k)
            for (int l = 0; l <= across; ++l) {
                const double w = bernstein(across, l, t);
                const Point &X = at_u ? C[l][k] : C[k][l];
                P[k] = Point{P[k].x + w * X.x, P[k].y + w * X.y, P[k].z + w * X.z};
            }
        return P;
    }
    // The full double sum, independent of the library under test, serves as the exact value to
    // compare with.
    Point at(double u, double v) const {
        Point P{0, 0, 0};
        for (int k = 0; k <= a; ++k)
            for (int l = 0; l <= b; ++l) {
                const double w = bernstein(a, k, u) * bernstein(b, l, v);
                P.x += w * C[k][l].x;
                P.y += w * C[k][l].y;
                P.z += w * C[k][l].z;
            }
        return P;
    }
};

// The Bezier curve of degree d on [0, 1] with the given points, on s.
Curve *bezier(const std::vector<Point> &P, int d, AllocationStack *s) {
    // The arguments are the highest control point index, the degree and the highest knot index.
    // For d = 3 that means 4 points and 8 knots, four zeros followed by four ones.
    Curve *c = S_getcur(d, static_cast<short>(d), 2 * d + 1, s);
    for (int k = 0; k <= d; ++k) {
        c->pol->Pw[k] = ControlPoint{P[k].x, P[k].y, P[k].z, KW_ABSENT_W};
        c->knt->U[k] = 0.0;
        c->knt->U[d + 1 + k] = 1.0;
    }
    return c;
}

}  // namespace

// Networks of iso-curves of a polynomial patch whose outer curves lie
// inside the other family's range (and, for comparison, on its boundary):
// in mode 1 with skin and interpolant degrees equal to the patch's, the
// surface reproduces the patch over the whole square, so it passes through
// every network curve along its whole length.
TEST(GordonNetwork, OuterCurvesInsideTheOtherFamilysRange) {
    // A fixed seed makes the drawn values and patches repeat from run to run with the same
    // library.
    std::mt19937 rng(1030);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    struct Case {
        int a, b;
        std::vector<double> u, v;  // v-curves at u, u-curves at v
    };
    std::vector<Case> cases = {
        {2, 1, {0.1, 0.4, 0.6, 0.9}, {0.1, 0.4, 0.6, 0.9}},
        {2, 1, {0.0, 1.0 / 3, 2.0 / 3, 1.0}, {0.0, 1.0 / 3, 2.0 / 3, 1.0}},
        {3, 2, {0.05, 0.3, 0.55, 0.8}, {0.0, 0.35, 0.6, 1.0}},
        {3, 3, {0.0, 0.25, 0.5, 0.75, 1.0}, {0.2, 0.35, 0.5, 0.7, 0.85}},
    };
    // Random interior values in both directions.
    for (int k = 0; k < 3; ++k) {
        std::uniform_real_distribution<double> inner(0.02, 0.98);
        // Five u values and four v values, each more than the degree (3 and 2) requires, so
        // interpolation can reproduce the polynomial exactly.
        Case c{3, 2, {}, {}};
        for (int i = 0; i < 5; ++i) c.u.push_back(inner(rng));
        for (int i = 0; i < 4; ++i) c.v.push_back(inner(rng));
        // The draws come in no order, but the curves must be passed with increasing parameters.
        std::sort(c.u.begin(), c.u.end());
        std::sort(c.v.begin(), c.v.end());
        cases.push_back(c);
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case &c = cases[k];
        SCOPED_TRACE(testing::Message() << "case " << k);
        PolynomialPatch S{c.a, c.b, {}};
        S.C.assign(c.a + 1, std::vector<Point>(c.b + 1));
        for (auto &row : S.C)
            for (Point &P : row) P = Point{coord(rng), coord(rng), coord(rng)};
        S.C[c.a][c.b].x += 2.0;
        Stack s;
        const long n = static_cast<long>(c.v.size()) - 1, m = static_cast<long>(c.u.size()) - 1;
        std::vector<Curve *> uc, vc;
        // No preparation is needed: every iso-curve is a Bezier curve on [0, 1] that keeps the
        // patch's own parameter, so the crossings already agree at c.u and c.v.
        for (double v : c.v) uc.push_back(bezier(S.iso(false, v), c.a, s));
        for (double u : c.u) vc.push_back(bezier(S.iso(true, u), c.b, s));
        // Copies, because the case is const and the call takes pointers to non-const values.
        std::vector<double> u = c.u, v = c.v;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(N_ascgor(uc.data(), v.data(), n, vc.data(), u.data(), m, c.a, c.b, c.a, c.b, 1,
                           &out, s, s),
                  0)
            << NERR.code << " " << NERR.name;
        // The range must be the curves' full [0, 1], even where the outermost values are, for
        // example, 0.1 and 0.9. The surface then extends beyond the outer curves.
        EXPECT_EQ(out.uknt->U[0], 0.0);
        EXPECT_EQ(out.uknt->U[out.uknt->m], 1.0);
        EXPECT_EQ(out.vknt->U[0], 0.0);
        EXPECT_EQ(out.vknt->U[out.vknt->m], 1.0);
        auto at = [&](double x, double y) {
            return reference_point(&out, x, y, x >= 1.0 ? 2 : 1, y >= 1.0 ? 2 : 1);
        };
        // Keeps only the largest deviation, so each case reports one failure instead of thousands.
        double worst = 0.0;
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                const double x = i / 40.0, y = j / 40.0;
                worst = std::max(worst, gap(at(x, y), S.at(x, y)));
            }
        // Follows the network curves themselves, since values such as 1/3 fall between the grid
        // lines at multiples of 1/40.
        for (int e = 0; e <= 100; ++e) {
            const double t = e / 100.0;
            for (double vi : c.v)
                worst = std::max(worst, gap(at(t, vi), S.at(t, vi)));
            for (double uj : c.u)
                worst = std::max(worst, gap(at(uj, t), S.at(uj, t)));
        }
        EXPECT_LE(worst, 1e-10);
    }
}
