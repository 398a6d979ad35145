// Shared pieces of the knot-tool tests: a stack that releases itself,
// curves and surfaces of every kind (3-D, 2-D, rational), copies of them on
// a stack, reference points from the recursive basis definition, and
// comparisons of two curves or surfaces sampled densely.
#ifndef KNOTWORK_TESTS_TOOLS_TOOL_FIXTURES_H
#define KNOTWORK_TESTS_TOOLS_TOOL_FIXTURES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "basis/spline_reference.h"
#include "core/internal.h"
#include "support/curves.h"

namespace kwtools {

using kwtest::TestCurve;
using kwtest::TestSurface;

// An allocation stack released when it goes out of scope.
using Stack = knotwork::detail::LocalStack;

// True when `block` is recorded on the given list of the stack.
inline bool on_stack(AllocationStack *stack, int list, const void *block) {
    for (AllocationNode *node = stack->head[list]; node; node = node->next)
        if (node->block == block) return true;
    return false;
}

inline void expect_error(long code, const char *name) {
    EXPECT_EQ(NERR.code, code);
    ASSERT_NE(NERR.name, nullptr);
    EXPECT_STREQ(NERR.name, name);
}

// ---- curves --------------------------------------------------------------

inline std::vector<double> knots_of(const Curve *c) {
    return std::vector<double>(c->knt->U, c->knt->U + c->knt->m + 1);
}
inline std::vector<ControlPoint> points_of(const Curve *c) {
    return std::vector<ControlPoint>(c->pol->Pw, c->pol->Pw + c->pol->n + 1);
}

// The point of a curve at u from the recursive basis definition.
inline Point reference_point(const Curve *c, double u, short side = 1) {
    return kwref::curve_point(points_of(c), c->p, knots_of(c), u, side);
}

inline Point eval(Curve *c, double u, short side = 1) {
    Point P{0, 0, 0};
    EXPECT_EQ(N_curevn(c, u, side, &P), 0) << "at u = " << u;
    return P;
}

inline double gap(const Point &a, const Point &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The largest distance between the reference points of a and b at
// `samples` + 1 parameters spread over [lo, hi] (ends included).
inline double curve_deviation(const Curve *a, const Curve *b, double lo, double hi,
                              int samples = 200) {
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i) {
        const double u = lo + (hi - lo) * i / samples;
        const short side = (i == samples) ? 2 : 1;
        worst = std::max(worst, gap(reference_point(a, u, side), reference_point(b, u, side)));
    }
    return worst;
}

// Bitwise equality of two control points, markers included.
inline bool same_bits(const ControlPoint &a, const ControlPoint &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A record's arrays as plain values, to check later that nothing changed.
struct CurveSnapshot {
    ControlPolygon *pol;
    KnotVector *knt;
    ControlPoint *Pw;
    double *U;
    short p;
    std::vector<ControlPoint> points;
    std::vector<double> knots;
    explicit CurveSnapshot(const Curve *c)
        : pol(c->pol), knt(c->knt), Pw(c->pol->Pw), U(c->knt->U), p(c->p), points(points_of(c)),
          knots(knots_of(c)) {}
    bool unchanged(const Curve *c) const {
        if (c->pol != pol || c->knt != knt || c->pol->Pw != Pw || c->knt->U != U || c->p != p)
            return false;
        if (c->pol->n + 1 != static_cast<long>(points.size()) ||
            c->knt->m + 1 != static_cast<long>(knots.size()))
            return false;
        for (size_t i = 0; i < points.size(); ++i)
            if (!same_bits(points[i], c->pol->Pw[i])) return false;
        for (size_t i = 0; i < knots.size(); ++i)
            if (knots[i] != c->knt->U[i]) return false;
        return true;
    }
};

// Every control point of `after` has a z and a weight exactly when those
// of `before` have them.
inline void expect_markers_kept(const Curve *before, const Curve *after) {
    const bool flat = before->pol->Pw[0].wz == KW_ABSENT_Z;
    const bool plain = before->pol->Pw[0].w == KW_ABSENT_W;
    for (long i = 0; i <= after->pol->n; ++i) {
        EXPECT_EQ(after->pol->Pw[i].wz == KW_ABSENT_Z, flat) << i;
        EXPECT_EQ(after->pol->Pw[i].w == KW_ABSENT_W, plain) << i;
    }
}

// A copy of c on the stack (new parts), for in-place tools.
inline Curve copy_on(Curve *c, AllocationStack *stack) {
    Curve out;
    U_inicur(&out);
    EXPECT_EQ(U_curcop(c, &out, stack), 0);
    return out;
}

// A clamped cubic with an interior double knot, 3-D.
inline TestCurve cubic_with_double_knot() {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 7; ++i)
        P.push_back(kwtest::plain_point(i, std::sin(1.1 * i), 0.3 * i * i - std::cos(i)));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.2, 0.45, 0.45, 0.7, 1, 1, 1, 1});
}

// A 2-D quartic (z marker in every control point) on [1, 3].
inline TestCurve planar_quartic() {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 6; ++i)
        P.push_back(ControlPoint{static_cast<double>(i), std::cos(0.8 * i) + 0.2 * i, KW_ABSENT_Z,
                                 KW_ABSENT_W});
    return TestCurve(std::move(P), 4, {1, 1, 1, 1, 1, 1.5, 2.25, 3, 3, 3, 3, 3});
}

// A rational cubic with uneven weights and interior knots, 3-D.
inline TestCurve rational_cubic() {
    std::vector<ControlPoint> P;
    const double w[] = {1.0, 0.5, 2.0, 1.5, 0.7, 1.2, 1.0};
    for (int i = 0; i <= 6; ++i)
        P.push_back(kwtest::weighted_point(i, std::sin(0.7 * i) * 2, 0.5 * i - 1, w[i]));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.25, 0.4, 0.8, 1, 1, 1, 1});
}

// Largest distance from the unit circle's radius over samples of c.
inline double radius_error(Curve *c, int samples = 400) {
    double worst = 0.0;
    const double lo = c->knt->U[0];
    const double hi = c->knt->U[c->knt->m];
    for (int i = 0; i <= samples; ++i) {
        const Point P = reference_point(c, lo + (hi - lo) * i / samples, i == samples ? 2 : 1);
        worst = std::max(worst, std::fabs(std::sqrt(P.x * P.x + P.y * P.y) - 1.0));
    }
    return worst;
}

// ---- surfaces ------------------------------------------------------------

// The point of a surface at (u, v) as the double sum over all basis
// functions from the recursive definition.
inline Point reference_point(const Surface *s, double u, double v, short su = 1, short sv = 1) {
    const std::vector<double> U(s->uknt->U, s->uknt->U + s->uknt->m + 1);
    const std::vector<double> V(s->vknt->U, s->vknt->U + s->vknt->m + 1);
    const short eu = kwref::effective_side(U, s->p, u, su);
    const short ev = kwref::effective_side(V, s->q, v, sv);
    const bool rational = s->net->Pw[0][0].w != KW_ABSENT_W;
    double x = 0, y = 0, z = 0, w = 0;
    for (long i = 0; i <= s->net->n; ++i) {
        const double Nu = kwref::basis(U, i, s->p, u, eu);
        if (Nu == 0.0) continue;
        for (long j = 0; j <= s->net->m; ++j) {
            const double N = Nu * kwref::basis(V, j, s->q, v, ev);
            const ControlPoint &P = s->net->Pw[i][j];
            x += N * P.wx;
            y += N * P.wy;
            z += N * (P.wz == KW_ABSENT_Z ? 0.0 : P.wz);
            w += N * (rational ? P.w : 1.0);
        }
    }
    return Point{x / w, y / w, z / w};
}

// The largest distance between a and b over a grid of samples of the
// rectangle [u0, u1] x [v0, v1].
inline double surface_deviation(const Surface *a, const Surface *b, double u0, double u1,
                                double v0, double v1, int samples = 24) {
    double worst = 0.0;
    for (int i = 0; i <= samples; ++i)
        for (int j = 0; j <= samples; ++j) {
            const double u = u0 + (u1 - u0) * i / samples;
            const double v = v0 + (v1 - v0) * j / samples;
            const short su = i == samples ? 2 : 1;
            const short sv = j == samples ? 2 : 1;
            worst = std::max(worst, gap(reference_point(a, u, v, su, sv),
                                        reference_point(b, u, v, su, sv)));
        }
    return worst;
}

// Distance from P to a surface on [0, 1] x [0, 1]: the nearest of dense
// samples, refined by a pattern search that halves its step.
inline double distance_to_surface(const Surface *S, const Point &P, int samples = 40) {
    double bu = 0, bv = 0, best = 1e300;
    for (int a = 0; a <= samples; ++a)
        for (int b = 0; b <= samples; ++b) {
            const double u = 1.0 * a / samples, v = 1.0 * b / samples;
            const double d = gap(reference_point(S, u, v), P);
            if (d < best) best = d, bu = u, bv = v;
        }
    for (double h = 1.0 / samples; h > 1e-12;) {
        bool moved = false;
        for (int du = -1; du <= 1; ++du)
            for (int dv = -1; dv <= 1; ++dv) {
                const double u = std::min(1.0, std::max(0.0, bu + du * h));
                const double v = std::min(1.0, std::max(0.0, bv + dv * h));
                const double d = gap(reference_point(S, u, v), P);
                if (d < best) best = d, bu = u, bv = v, moved = true;
            }
        if (!moved) h /= 2;
    }
    return best;
}

// A copy of s on the stack (new parts), for in-place tools.
inline Surface copy_on(Surface *s, AllocationStack *stack) {
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(U_surcop(s, &out, stack), 0);
    return out;
}

// A rational patch: a quarter of a unit cylinder (rational quadratic in u)
// swept along z (cubic in v), every point at distance 1 from the z axis.
inline TestSurface cylinder_patch() {
    const double c = std::sqrt(0.5);
    const double arc[3][3] = {{1, 0, 1}, {1, 1, c}, {0, 1, 1}};
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 3; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 4; ++j)
            row.push_back(kwtest::weighted_point(arc[i][0], arc[i][1], 0.5 * j + 0.1 * j * j,
                                                 arc[i][2]));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 2, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
}

// A non-rational bicubic with interior knots of several multiplicities.
inline TestSurface uneven_bicubic() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 6; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 5; ++j)
            row.push_back(kwtest::plain_point(i + 0.2 * j, j - 0.1 * i,
                                              std::sin(0.9 * i) * std::cos(0.7 * j)));
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 2, {0, 0, 0, 0, 0.3, 0.3, 0.6, 1, 1, 1, 1},
                       {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1});
}

// A rational height field with uneven weights, bicubic in u, quadratic in v.
inline TestSurface rational_bicubic() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 5; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 6; ++j) {
            const double w = 0.6 + 0.15 * static_cast<double>((j * 7 + i * 3) % 9);
            row.push_back(kwtest::weighted_point(i + 0.1 * j, j, std::sin(0.5 * i) * std::cos(0.4 * j),
                                                 w));
        }
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 3, 2, {0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1},
                       {0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1});
}

// A 2-D patch (z marker in every control point), quadratic by cubic.
inline TestSurface planar_patch() {
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i <= 4; ++i) {
        std::vector<ControlPoint> row;
        for (int j = 0; j <= 5; ++j)
            row.push_back(ControlPoint{i + 0.3 * std::sin(j), j + 0.2 * i * i, KW_ABSENT_Z,
                                       KW_ABSENT_W});
        rows.push_back(std::move(row));
    }
    return TestSurface(std::move(rows), 2, 3, {0, 0, 0, 0.35, 0.8, 1, 1, 1},
                       {0, 0, 0, 0, 0.5, 0.75, 1, 1, 1, 1});
}

inline std::vector<std::vector<ControlPoint>> net_of(const Surface *s) {
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= s->net->n; ++i)
        rows.emplace_back(s->net->Pw[i], s->net->Pw[i] + s->net->m + 1);
    return rows;
}

inline bool same_net(const Surface *s, const std::vector<std::vector<ControlPoint>> &rows) {
    if (s->net->n + 1 != static_cast<long>(rows.size())) return false;
    for (long i = 0; i <= s->net->n; ++i) {
        if (s->net->m + 1 != static_cast<long>(rows[i].size())) return false;
        for (long j = 0; j <= s->net->m; ++j)
            if (!same_bits(s->net->Pw[i][j], rows[i][j])) return false;
    }
    return true;
}

// ---- shared test frame -------------------------------------------------------

// Every knot-tool test starts with a clear error state.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// The kinds of curve and surface the shape-keeping checks run on.
struct CurveKind {
    const char *label;
    TestCurve (*make)();
};
struct SurfaceKind {
    const char *label;
    TestSurface (*make)();
};
inline const SurfaceKind kSurfaceKinds[] = {
    {"bicubic", [] { return kwtest::bicubic_patch(8, 7); }},
    {"uneven bicubic", uneven_bicubic},
    {"rational bicubic", rational_bicubic},
    {"cylinder", cylinder_patch},
    {"2-D patch", planar_patch},
};

// Runs `attempt(stack)` with the k-th heap request failing, k = 1, 2, ...,
// each time on a fresh stack that `setup(stack)` has filled without any
// failure, until a call makes fewer than k requests (it must then
// succeed). `each(k, status)` checks every call that met its failure,
// while its stack is still alive.
template <class Setup, class Attempt, class Each>
void for_each_prepared_failure(const Setup &setup, const Attempt &attempt, const Each &each) {
    for (long k = 1;; ++k) {
        Stack stack;
        setup(stack.get());
        E_clrerr();
        knotwork::detail::set_heap_failure(k);
        const short status = attempt(stack.get());
        const long used = knotwork::detail::heap_requests();
        knotwork::detail::set_heap_failure(0);
        if (used < k) {
            EXPECT_EQ(status, 0);
            break;
        }
        each(k, status);
    }
}

// As above, where each failing call must return 1 with error 15, and
// `intact()` then checks that the in-place input is as it was.
template <class Setup, class Attempt, class Intact>
void for_each_in_place_failure(const Setup &setup, const Attempt &attempt, const Intact &intact) {
    for_each_prepared_failure(setup, attempt, [&](long k, short status) {
        EXPECT_EQ(status, 1) << "k = " << k;
        EXPECT_EQ(NERR.code, 15) << "k = " << k;
        intact();
    });
}

}  // namespace kwtools

#endif
