// Shared pieces of the degree-change and scalar-function tool tests:
// high-degree curves and functions with mixed interior multiplicities,
// knot multiplicity tables, and comparisons of curves, surfaces and
// functions by dense sampling with the library's evaluators.
#ifndef KNOTWORK_TESTS_TOOLS_DEGREE_FIXTURES_H
#define KNOTWORK_TESTS_TOOLS_DEGREE_FIXTURES_H

#include <map>

#include "tools/tool_fixtures.h"

namespace kwdeg {

using kwtest::TestCurve;
using kwtest::TestFunction;
using kwtest::TestSurface;
using kwtest::TestSurfaceFunction;

// Knots of degree p on [0, 1]: p + 1 copies of each end and the given
// interior values, each repeated its multiplicity.
inline std::vector<double> knots_with(short p, const std::vector<std::pair<double, int>> &inner) {
    std::vector<double> U(static_cast<size_t>(p + 1), 0.0);
    for (const auto &run : inner)
        for (int k = 0; k < run.second; ++k) U.push_back(run.first);
    for (int k = 0; k <= p; ++k) U.push_back(1.0);
    return U;
}

// A wavy, asymmetric 3-D degree-12 curve with a simple interior knot
// followed by one of multiplicity 4: the layout where a fixed join
// coefficient would change the shape.
inline TestCurve degree12_curve() {
    const std::vector<double> U = knots_with(12, {{0.3, 1}, {0.55, 4}});
    const long n = static_cast<long>(U.size()) - 12 - 2;
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i);
        P.push_back(kwtest::plain_point(t + 0.3 * std::sin(t), std::cos(0.7 * t) * (1 + 0.1 * t),
                                        0.05 * t * t - std::sin(1.3 * t)));
    }
    return TestCurve(std::move(P), 12, U);
}

// The curves every degree tool is checked on: 3-D, 2-D, rational, the
// circle, and the degree-12 layout above.
inline const kwtools::CurveKind kDegreeCurveKinds[] = {
    {"3-D cubic", [] { return kwtest::clamped_cubic(9); }},
    {"3-D cubic with a double knot", kwtools::cubic_with_double_knot},
    {"2-D quartic", kwtools::planar_quartic},
    {"rational cubic", kwtools::rational_cubic},
    {"rational circle", kwtest::unit_circle},
    {"degree 12, multiplicities 1 and 4", degree12_curve},
};

// Coefficients that are not all equal (with all coefficients equal every
// combination keeps the value and a wrong coefficient goes unseen).
inline double wavy(long i) {
    const double t = static_cast<double>(i);
    return std::sin(1.7 * t) + 0.2 * t - 0.03 * t * t;
}

inline TestFunction function_on(short p, const std::vector<double> &U) {
    const long n = static_cast<long>(U.size()) - p - 2;
    std::vector<double> c;
    for (long i = 0; i <= n; ++i) c.push_back(wavy(i));
    return TestFunction(std::move(c), p, U);
}

inline TestSurfaceFunction surface_function_on(short p, short q, const std::vector<double> &U,
                                               const std::vector<double> &V) {
    const long n = static_cast<long>(U.size()) - p - 2;
    const long m = static_cast<long>(V.size()) - q - 2;
    std::vector<std::vector<double>> rows;
    for (long i = 0; i <= n; ++i) {
        std::vector<double> row;
        for (long j = 0; j <= m; ++j) row.push_back(wavy(i) * (1.0 + 0.3 * j) + std::cos(0.9 * j));
        rows.push_back(std::move(row));
    }
    return TestSurfaceFunction(std::move(rows), p, q, U, V);
}

// The distinct knot values and their multiplicities.
inline std::map<double, int> multiplicities(const KnotVector *k) {
    std::map<double, int> runs;
    for (long i = 0; i <= k->m; ++i) ++runs[k->U[i]];
    return runs;
}

inline std::vector<double> values_of(const KnotVector *k) {
    return std::vector<double>(k->U, k->U + k->m + 1);
}

// The parameters of a dense sample of [lo, hi] with both ends (hi exactly),
// each with the side that keeps it inside its span.
template <class F>
void for_each_sample(double lo, double hi, int samples, const F &f) {
    for (int i = 0; i < samples; ++i) f(lo + (hi - lo) * i / samples, 1);
    f(hi, 2);
}

// Largest distance between two curves evaluated at the same parameters.
inline double sampled_gap(Curve *a, Curve *b, int samples = 300) {
    double worst = 0.0;
    for_each_sample(a->knt->U[0], a->knt->U[a->knt->m], samples, [&](double u, short side) {
        Point P{0, 0, 0}, Q{0, 0, 0};
        EXPECT_EQ(N_curevn(a, u, side, &P), 0);
        EXPECT_EQ(N_curevn(b, u, side, &Q), 0);
        worst = std::max(worst, kwtools::gap(P, Q));
    });
    return worst;
}

inline double sampled_gap(Surface *a, Surface *b, int samples = 20) {
    double worst = 0.0;
    for_each_sample(a->uknt->U[0], a->uknt->U[a->uknt->m], samples, [&](double u, short su) {
        for_each_sample(a->vknt->U[0], a->vknt->U[a->vknt->m], samples, [&](double v, short sv) {
            Point P{0, 0, 0}, Q{0, 0, 0};
            EXPECT_EQ(N_surevn(a, u, v, su, sv, &P), 0);
            EXPECT_EQ(N_surevn(b, u, v, su, sv, &Q), 0);
            worst = std::max(worst, kwtools::gap(P, Q));
        });
    });
    return worst;
}

inline double sampled_gap(CurveFunction *a, CurveFunction *b, int samples = 300) {
    double worst = 0.0;
    for_each_sample(a->knt->U[0], a->knt->U[a->knt->m], samples, [&](double u, short side) {
        double x = 0.0, y = 0.0;
        EXPECT_EQ(N_cfnevn(a, u, side, &x), 0);
        EXPECT_EQ(N_cfnevn(b, u, side, &y), 0);
        worst = std::max(worst, std::fabs(x - y));
    });
    return worst;
}

inline double sampled_gap(SurfaceFunction *a, SurfaceFunction *b, int samples = 20) {
    double worst = 0.0;
    for_each_sample(a->uknt->U[0], a->uknt->U[a->uknt->m], samples, [&](double u, short su) {
        for_each_sample(a->vknt->U[0], a->vknt->U[a->vknt->m], samples, [&](double v, short sv) {
            double x = 0.0, y = 0.0;
            EXPECT_EQ(N_sfnevn(a, u, v, su, sv, &x), 0);
            EXPECT_EQ(N_sfnevn(b, u, v, su, sv, &y), 0);
            worst = std::max(worst, std::fabs(x - y));
        });
    });
    return worst;
}

// Runs attempt(stack) on a fresh stack filled by setup(stack), with the
// k-th heap request from then on failing, for k = 1, 2, ... until a call
// makes fewer than k requests. A call may fail (status 1, error 15, and
// then intact() must hold) or get past the failure where the routine has a
// fallback for it (status 0); the last call must succeed. Returns the
// number of failures that were passed on as status 1.
template <class Setup, class Attempt, class Intact>
long for_each_heap_failure_with_fallbacks(const Setup &setup, const Attempt &attempt,
                                          const Intact &intact) {
    long failed = 0;
    kwtools::for_each_prepared_failure(setup, attempt, [&](long k, short status) {
        EXPECT_TRUE(status == 0 || status == 1) << "k = " << k;
        if (status == 1) {
            ++failed;
            EXPECT_EQ(NERR.code, 15) << "k = " << k;
            intact();
        } else {
            EXPECT_EQ(NERR.code, 0) << "k = " << k;
        }
    });
    return failed;
}

// Copies of function records on a stack.
inline CurveFunction copy_on(CurveFunction *f, AllocationStack *stack) {
    CurveFunction out;
    U_inicfn(&out);
    EXPECT_EQ(U_cfnchk(&out, f->cvl->n, f->p, f->knt->m, "TEST", stack), 0);
    for (long i = 0; i <= f->cvl->n; ++i) out.cvl->f[i] = f->cvl->f[i];
    for (long i = 0; i <= f->knt->m; ++i) out.knt->U[i] = f->knt->U[i];
    return out;
}

inline SurfaceFunction copy_on(SurfaceFunction *f, AllocationStack *stack) {
    SurfaceFunction out;
    U_inisfn(&out);
    EXPECT_EQ(U_sfnchk(&out, f->svl->n, f->svl->m, f->p, f->q, f->uknt->m, f->vknt->m, "TEST",
                       stack),
              0);
    for (long i = 0; i <= f->svl->n; ++i)
        for (long j = 0; j <= f->svl->m; ++j) out.svl->f[i][j] = f->svl->f[i][j];
    for (long i = 0; i <= f->uknt->m; ++i) out.uknt->U[i] = f->uknt->U[i];
    for (long i = 0; i <= f->vknt->m; ++i) out.vknt->U[i] = f->vknt->U[i];
    return out;
}

inline std::vector<std::vector<double>> net_of(const SurfaceFunction *f) {
    std::vector<std::vector<double>> rows;
    for (long i = 0; i <= f->svl->n; ++i) rows.emplace_back(f->svl->f[i], f->svl->f[i] + f->svl->m + 1);
    return rows;
}

}  // namespace kwdeg

#endif
