// Evaluation far beyond the domain: every kind agrees with the extension
// to the parameter (built where it can be), the tangent line is the line
// C(end) + C'(end)(u - end) also on rational curves, and points however far
// out are answered without memory growing with the distance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;

double size_of(Curve *c) {
    double s = 1.0;
    for (long i = 0; i <= c->pol->n; ++i) s = std::max(s, norm3(euclid_of(c, i)));
    return s;
}

// N_cureve on a fresh copy.
short evaluate(Curve *c, double u, long order, short kind, Point *out) {
    Stack stack;
    Curve copy;
    U_inicur(&copy);
    short flag = 0;
    return N_cureve(c, u, order, kind, &copy, &flag, out, stack);
}

// The rational cubic of the issue: weights 1 + 0.3 sin 2i.
std::unique_ptr<TestCurve> wavy_rational_cubic() {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 5; ++i)
        P.push_back(kwtest::weighted_point(i, 0.3 * std::sin(1.3 * i), 0.1 * i * i,
                                           1 + 0.3 * std::sin(2.0 * i)));
    return std::make_unique<TestCurve>(std::move(P), 3,
                                       std::vector<double>{0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1});
}

TEST(FarEvaluation, TangentLineOfRationalCurvesIsTheEndTangent) {
    std::mt19937 rng(102);
    std::vector<std::unique_ptr<TestCurve>> curves;
    curves.push_back(wavy_rational_cubic());
    for (short p = 2; p <= 7; ++p) curves.push_back(random_curve(rng, p, true, p % 2 == 0));
    for (auto &tc : curves) {
        Curve *c = tc->get();
        for (bool start : {true, false}) {
            const double end = start ? 0.0 : 1.0;
            const Point E = reference_point(c, end, start ? 1 : 2);
            const Point d = derivative(c, end, start ? 1 : 2);
            for (double t : {0.5, 10.0, 1e3, 1e6, 1e12}) {
                SCOPED_TRACE(testing::Message() << "p " << c->p << " start " << start << " t " << t);
                const double u = start ? -t : 1.0 + t;
                Point D[3];
                ASSERT_EQ(evaluate(c, u, 2, 2, D), 0);
                const Point expected = kwtest::add(E, scale(u - end, d));
                EXPECT_LT(dist3(D[0], expected), 1e-12 * (norm3(E) + t * norm3(d)));
                EXPECT_LT(dist3(D[1], d), 1e-12 * norm3(d));
                EXPECT_EQ(norm3(D[2]), 0.0);
            }
        }
    }
}

// Kinds 3 and 4 against the extension to the parameter evaluated at u, on
// random curves of degrees 2-7, rational and not, 2-D and 3-D, both ends,
// from one step to several hundred mirrored pieces.
TEST(FarEvaluation, AgreesWithTheExtendedRecord) {
    std::mt19937 rng(1021);
    for (int trial = 0; trial < 24; ++trial) {
        const short p = static_cast<short>(2 + trial % 6);
        auto tc = random_curve(rng, p, trial % 2 == 1, trial % 3 == 0);
        Curve *c = tc->get();
        const double size = size_of(c);
        for (short kind : {3, 4})
            for (bool start : {true, false})
                for (double t : {0.4, 0.93, 1.7, 2.6, 7.3, 41.7, 230.3}) {
                    if (kind == 4 && t > 8.0) continue;
                    SCOPED_TRACE(testing::Message() << "trial " << trial << " kind " << kind
                                                    << " start " << start << " t " << t);
                    const double u = start ? -t : 1.0 + t;
                    Stack stack;
                    Curve rec;
                    U_inicur(&rec);
                    Point want[2], got[2];
                    if (N_curxcr(c, u, start ? 1 : 2, kind, &rec, stack, stack)) {
                        // New weights out of range: refused the same way.
                        const long code = NERR.code;
                        EXPECT_EQ(evaluate(c, u, 1, kind, got), 1);
                        EXPECT_EQ(NERR.code, code);
                        continue;
                    }
                    ASSERT_EQ(N_curder(&rec, u, 1, 1, want), 0);
                    ASSERT_EQ(evaluate(c, u, 1, kind, got), 0);
                    const double scale0 = kind == 4 ? norm3(want[0]) + size : size;
                    EXPECT_LT(dist3(got[0], want[0]), 1e-9 * scale0);
                    EXPECT_LT(dist3(got[1], want[1]), 1e-8 * (norm3(want[1]) + size));
                    Point P;
                    ASSERT_EQ(evaluate(c, u, 0, kind, &P), 0);
                    EXPECT_LT(dist3(P, want[0]), 1e-9 * scale0);
                }
    }
}

// However far out, a mirrored point takes no memory beyond a few pieces
// (single heap requests capped at 4 MB) and lies within the reach of the
// mirror images of the curve; the continued polynomial overflows into 11.
TEST(FarEvaluation, FarPointsNeedNoMemoryGrowingWithTheDistance) {
    std::mt19937 rng(7);
    auto tc = random_curve(rng, 3, true, false);
    TestCurve cubic = planar_cubic();
    for (Curve *c : {tc->get(), cubic.get()}) {
        const double size = size_of(c);
        knotwork::detail::set_heap_size_cap(4u << 20);
        for (double t : {1e3, 1e6, 1e12, 1e300})
            for (bool start : {true, false}) {
                SCOPED_TRACE(testing::Message() << "t " << t << " start " << start);
                const double u = start ? -t : 1.0 + t;
                Point D[2];
                ASSERT_EQ(evaluate(c, u, 1, 3, D), 0);
                EXPECT_TRUE(std::isfinite(D[0].x) && std::isfinite(D[1].x));
                E_clrerr();
                const short st = evaluate(c, u, 0, 4, D);
                if (st == 0) {
                    EXPECT_TRUE(std::isfinite(D[0].x));
                } else {
                    EXPECT_TRUE(NERR.code == 11 || NERR.code == 5) << NERR.code;
                }
                if (t >= 1e300) {
                    EXPECT_EQ(st, 1);
                }
                ASSERT_EQ(evaluate(c, u, 1, 2, D), 0);
                EXPECT_TRUE(std::isfinite(D[0].x));
            }
        knotwork::detail::set_heap_size_cap(0);
        (void)size;
    }
}

}  // namespace

namespace {

short evaluate_surface(Surface *s, double u, double v, short kind, Point *P, Point **D,
                       long order) {
    Stack stack;
    Surface copy;
    U_inisur(&copy);
    short flag = 0;
    return N_sureve(s, u, v, order, kind, &copy, &flag, P, D, stack);
}

// The extension to u in direction 1, then to v in direction 2, built.
short extended_record(Surface *s, double u, double v, short kind, Surface *out,
                      AllocationStack *stack) {
    Surface mid;
    U_inisur(&mid);
    Surface *at = s;
    if (u < 0.0 || u > 1.0) {
        if (N_surxsr(s, u, 1, u < 0.0 ? 1 : 2, kind, &mid, stack, stack)) return 1;
        at = &mid;
    }
    if (v < 0.0 || v > 1.0) return N_surxsr(at, v, 2, v < 0.0 ? 1 : 2, kind, out, stack, stack);
    *out = *at;
    return 0;
}

// Every kind, beyond one boundary or a corner, from one step to many
// mirrored pieces: N_sureve is the extension built to (u, v) evaluated
// there, point and first partial derivatives.
TEST(FarEvaluation, SurfacesAgreeWithTheExtendedRecord) {
    std::mt19937 rng(10210);
    for (int trial = 0; trial < 8; ++trial) {
        const short p = static_cast<short>(2 + trial % 3), q = static_cast<short>(2 + (trial / 3) % 2);
        const bool rational = trial % 2 == 1;
        auto ts = random_surface(rng, p, q, rational);
        Surface *s = ts->get();
        for (short kind : {2, 3, 4, 5, 6}) {
            const double reaches[] = {0.4, 1.3, 3.1, 17.7};
            for (double t : reaches)
                for (int where = 0; where < 4; ++where) {
                    if (kind == 4 && t > 4.0) continue;
                    double u = 0.3, v = 0.6;
                    if (where == 0) u = 1.0 + t;
                    if (where == 1) u = -t;
                    if (where == 2) v = 1.0 + t;
                    if (where == 3) {
                        u = -t;
                        v = 1.0 + 0.5 * t;
                    }
                    // The second rows of a rational kind 3 strip come from a
                    // least-squares fit on the first row of largest weight
                    // rate, which a corner's second extension picks among all
                    // rows of the first: not a property of the pieces near
                    // the point.
                    if (where == 3 && rational && kind == 3) continue;
                    SCOPED_TRACE(testing::Message() << "trial " << trial << " kind " << kind
                                                    << " u " << u << " v " << v);
                    Stack stack;
                    Surface rec;
                    U_inisur(&rec);
                    Point D[2][2], W[2][2];
                    Point *rows[2] = {D[0], D[1]}, *wrows[2] = {W[0], W[1]};
                    if (extended_record(s, u, v, kind, &rec, stack)) {
                        const long code = NERR.code;
                        EXPECT_EQ(evaluate_surface(s, u, v, kind, nullptr, rows, 1), 1);
                        EXPECT_EQ(NERR.code, code);
                        continue;
                    }
                    const double ua = rec.uknt->U[0], ub = rec.uknt->U[rec.uknt->m];
                    const double va = rec.vknt->U[0], vb = rec.vknt->U[rec.vknt->m];
                    const double uu = std::min(std::max(u, ua), ub), vv = std::min(std::max(v, va), vb);
                    ASSERT_EQ(N_surder(&rec, uu, vv, 1, 1, 1, 1, 1, wrows), 0);
                    ASSERT_EQ(evaluate_surface(s, u, v, kind, nullptr, rows, 1), 0);
                    const double size = 10.0 + norm3(W[0][0]);
                    EXPECT_LT(dist3(D[0][0], W[0][0]), 1e-9 * size);
                    EXPECT_LT(dist3(D[1][0], W[1][0]), 1e-8 * (size + norm3(W[1][0])));
                    EXPECT_LT(dist3(D[0][1], W[0][1]), 1e-8 * (size + norm3(W[0][1])));
                }
        }
    }
}

// Far out every kind answers without memory growing with the distance
// (single heap requests capped at 4 MB): a finite point, or 11 where the
// continued polynomial or the line overflows.
TEST(FarEvaluation, FarSurfacePointsNeedNoMemoryGrowingWithTheDistance) {
    std::mt19937 rng(77);
    for (bool rational : {false, true}) {
        auto ts = random_surface(rng, 3, 2, rational);
        Surface *s = ts->get();
        knotwork::detail::set_heap_size_cap(4u << 20);
        for (short kind : {2, 3, 4, 5, 6})
            for (double t : {1e3, 1e6, 1e12, 1e300})
                for (int where = 0; where < 3; ++where) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " t " << t << " where " << where);
                    const double u = where == 1 ? 0.5 : -t, v = where == 0 ? 0.5 : 1.0 + t;
                    Point P;
                    E_clrerr();
                    const short st = evaluate_surface(s, u, v, kind, &P, nullptr, 0);
                    if (st == 0) {
                        EXPECT_TRUE(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z));
                    } else {
                        EXPECT_TRUE(NERR.code == 11 || (rational && NERR.code == 5)) << NERR.code;
                        EXPECT_TRUE(kind == 4 || kind == 6 || rational) << kind;
                    }
                }
        knotwork::detail::set_heap_size_cap(0);
    }
}

}  // namespace

namespace {

// The scratch of a far evaluation: a refused heap request is error 15 with
// nothing leaked (the copy is released with its stack), or, where a knot
// removal on the way answers it with its fallback, the same point.
void expect_refusals(const std::function<short(AllocationStack *, Point *)> &call) {
    Point want{0, 0, 0};
    {
        Stack st;
        ASSERT_EQ(call(st, &want), 0);
    }
    long failed = 0;
    kwtest::heap_failure_loop<short>(
        [&](AllocationStack *st) {
            Point P{0, 0, 0};
            const short status = call(st, &P);
            if (status == 0) {
                EXPECT_LT(dist3(P, want), 1e-9 * (1.0 + norm3(want)));
            }
            return status;
        },
        [&](long k, short status, bool injected) {
            if (!injected) {
                EXPECT_EQ(status, 0) << "k = " << k;
                return;
            }
            if (status == 0) return;
            ++failed;
            EXPECT_EQ(NERR.code, 15) << "k = " << k;
        });
    EXPECT_GT(failed, 2);
}

TEST(FarEvaluation, RefusedScratchIsReported) {
    TestCurve cubic = planar_cubic();
    TestSurface patch = translational_patch();
    for (short kind : {3, 4}) {
        SCOPED_TRACE(testing::Message() << "curve kind " << kind);
        expect_refusals([&](AllocationStack *st, Point *P) {
            Curve copy;
            U_inicur(&copy);
            short flag = 0;
            return N_cureve(cubic.get(), 1e6, 0, kind, &copy, &flag, P, st);
        });
    }
    for (short kind : {2, 4}) {
        SCOPED_TRACE(testing::Message() << "surface kind " << kind);
        expect_refusals([&](AllocationStack *st, Point *P) {
            Surface copy;
            U_inisur(&copy);
            short flag = 0;
            return N_sureve(patch.get(), -1e6, 0.5, 0, kind, &copy, &flag, P, nullptr, st);
        });
    }
}

}  // namespace
