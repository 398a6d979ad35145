// Point inversion from random starts: every success is a local minimum of
// the distance. A status-0 answer fails the test when a monotone descent
// from it, checked point by point along a straight path in the parameter
// domain, reaches a point more than 20 eps1 nearer. The curves are open and
// closed (a C0 seam, or a G1 seam), of degrees 1 to 7, rational and not;
// the surfaces are open, closed in u, and with C0 knot lines (creases). A
// parameter the iteration produces itself never fails the evaluation
// (error 6). The global nearest point is checked against dense sampling.
// The quick tests use fixed seeds; the DISABLED_ ones run a
// larger table with the seed from KW_SEED.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "queries/curve_query_fixtures.h"
#include "queries/inversion_table.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace {

using kwtest::c0_knots;
using kwtest::curve_distance;
using kwtest::dist3;
using kwtest::surface_distance;
using kwtest::table_control;
using kwtest::table_knots;
using kwtest::TestCurve;
using kwtest::TestSurface;

// The iteration limit of these runs, restored afterwards.
struct IterationLimit {
    long saved = ITLIM;
    IterationLimit() { ITLIM = 50; }
    ~IterationLimit() { ITLIM = saved; }
};

unsigned seed_or(unsigned fallback) {
    const char *s = std::getenv("KW_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : fallback;
}

// Whether a monotone descent from a parameter reaches a point more than
// drop below its distance d: dist(t) is the distance at offset t along one
// parameter (wrapped or clamped by dist itself); each sense is walked out
// from t = 1e-13 to 0.2 in steps of 5 %, point by point, while the distance
// does not rise, and the lowest distance on the way is compared.
template <class Dist>
bool descends(Dist &&dist, double d, double drop) {
    for (double sense : {1.0, -1.0}) {
        double last = d;
        for (double t = 1e-13; t <= 0.2; t *= 1.05) {
            const double now = dist(sense * t);
            if (now > last) break;
            last = now;
        }
        if (last < d - drop) return true;
    }
    return false;
}

std::string knots_text(const KnotVector *K) {
    std::string out = "; knots";
    for (long e = 0; e <= K->m; ++e) out += " " + std::to_string(K->U[e]);
    return out;
}

struct Tally {
    int calls = 0, successes = 0, falseSuccesses = 0, evaluationErrors = 0, failures = 0;
    // By class (curves: open, C0 seam, G1 seam; surfaces: open, closed in
    // u, creases): calls, failures, false successes.
    int byClass[3][3] = {};
};

// A random curve of degree p over [0, 1]: open, closed with a C0 seam
// (first point = last point) or closed with a G1 seam (the end tangents
// also in line); rational with random weights when asked.
std::unique_ptr<TestCurve> random_curve(short p, int seam, bool rational, std::mt19937 &rng) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long n = 0;
    std::vector<double> U = table_knots(p, static_cast<int>(rng() % 4), rng() % 3 == 0, rng, &n);
    while (seam != 0 && n < 3) {
        // Room for a closed shape: more inner knots.
        U.insert(U.begin() + p + 1, 0.5 * (U[p] + U[p + 1]));
        ++n;
    }
    std::vector<Point> E;
    const bool flat = rng() % 2 == 0;
    for (long i = 0; i <= n; ++i) {
        const double a = 6.283185307179586 * i / (n + 1);
        E.push_back(Point{std::cos(a) + 0.4 * coord(rng), std::sin(a) + 0.4 * coord(rng),
                          flat ? 0.0 : 0.4 * coord(rng)});
    }
    std::vector<double> w(static_cast<size_t>(n + 1), 0.0);
    if (rational)
        for (double &x : w) x = std::exp(std::log(0.3) + unit(rng) * std::log(10.0));
    if (seam != 0) {
        E[n] = E[0];
        if (rational) w[n] = w[0];
        if (seam == 2 && n >= 3) {
            const double lambda = 0.5 + unit(rng);
            E[n - 1] = Point{E[0].x + lambda * (E[0].x - E[1].x), E[0].y + lambda * (E[0].y - E[1].y),
                             E[0].z + lambda * (E[0].z - E[1].z)};
        }
    }
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) P.push_back(table_control(E[i].x, E[i].y, E[i].z, w[i], flat));
    return std::make_unique<TestCurve>(std::move(P), p, std::move(U));
}

// A query point: near the curve point at a random parameter, far away, or
// near the middle of the shape (near centres of curvature).
Point random_query(const std::function<Point(double, double)> &at, bool flat, std::mt19937 &rng,
                   int cls) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> g(0.0, 1.0);
    const Point S = at(unit(rng), unit(rng));
    const double spread = cls == 0 ? 1e-3 : cls == 1 ? 0.3 : cls == 2 ? 5.0 : 0.0;
    if (cls == 3) return Point{0.2 * g(rng), 0.2 * g(rng), flat ? 0.0 : 0.2 * g(rng)};
    return Point{S.x + spread * g(rng), S.y + spread * g(rng), flat ? 0.0 : S.z + spread * g(rng)};
}

Tally run_curves(unsigned seed, int count, int starts) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Tally tally;
    for (int c = 0; c < count; ++c) {
        const short p = static_cast<short>(1 + c % 7);
        const int seam = (c / 7) % 3;
        const bool rational = (c / 21) % 2 == 1;
        auto curve = random_curve(p, seam, rational, rng);
        Curve *C = curve->get();
        const bool closed = seam != 0;
        const bool flat = curve->points()[0].wz == KW_ABSENT_Z;
        auto at = [C](double u, double) {
            Point Q{0, 0, 0};
            N_curevn(C, u, 1, &Q);
            return Q;
        };
        const double eps1 = 1e-10 * 3.0;
        for (int k = 0; k < starts; ++k) {
            const Point P = random_query(at, flat, rng, k % 4);
            const double u0 = unit(rng);
            double u = -1;
            Point F{0, 0, 0};
            E_clrerr();
            ++tally.calls;
            ++tally.byClass[seam][0];
            const short status = N_gprpin(C, u0, eps1, 1e-10, &u, &F, P);
            if (status != 0) {
                ++tally.failures;
                ++tally.byClass[seam][1];
                if (NERR.code == 6) ++tally.evaluationErrors;
                continue;
            }
            ++tally.successes;
            const double d = curve_distance(C, u, P);
            auto dist = [&](double t) {
                double x = u + t;
                if (closed) {
                    while (x < 0.0) x += 1.0;
                    while (x > 1.0) x -= 1.0;
                }
                x = std::min(std::max(x, 0.0), 1.0);
                return curve_distance(C, x, P);
            };
            if (descends(dist, d, 20.0 * eps1)) {
                ++tally.falseSuccesses;
                ++tally.byClass[seam][2];
                ADD_FAILURE() << "curve " << c << " p " << p << " seam " << seam << " rational "
                              << rational << " start " << u0 << ": status 0 at u " << u
                              << " (d " << d << ") is no local minimum" << knots_text(C->knt);
            }
        }
    }
    return tally;
}

// A random surface over [0, 1]^2: open, closed in u (first row = last row),
// or with C0 knot lines in both directions.
std::unique_ptr<TestSurface> random_surface(short p, short q, int kind, bool rational,
                                            std::mt19937 &rng) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    long n = 0, m = 0;
    const bool crease = kind == 2;
    std::vector<double> U = table_knots(p, 1 + static_cast<int>(rng() % 2), crease && p > 1, rng, &n);
    std::vector<double> V = table_knots(q, static_cast<int>(rng() % 3), crease && q > 1, rng, &m);
    if (crease && p == 1) U.insert(U.begin() + 2, 0.5 * (U[1] + U[2])), ++n;
    std::vector<std::vector<ControlPoint>> rows;
    for (long i = 0; i <= n; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= m; ++j) {
            double x, y, z;
            if (kind == 1) {
                // A tube around the z axis, closed in u.
                const double a = 6.283185307179586 * i / (n + 1);
                const double r = 1.0 + 0.3 * coord(rng);
                x = r * std::cos(a);
                y = r * std::sin(a);
                z = 0.6 * j + 0.2 * coord(rng);
            } else {
                x = 0.5 * i + 0.3 * coord(rng);
                y = 0.5 * j + 0.3 * coord(rng);
                z = 0.5 * coord(rng);
            }
            const double w = rational ? std::exp(std::log(0.3) + unit(rng) * std::log(10.0)) : 0.0;
            row.push_back(table_control(x, y, z, w, false));
        }
        rows.push_back(std::move(row));
    }
    if (kind == 1) rows[n] = rows[0];
    return std::make_unique<TestSurface>(std::move(rows), p, q, U, V);
}

Tally run_surfaces(unsigned seed, int count, int starts) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Tally tally;
    for (int c = 0; c < count; ++c) {
        const short p = static_cast<short>(1 + c % 4);
        const short q = static_cast<short>(1 + (c / 4) % 3);
        const int kind = (c / 12) % 3;
        const bool rational = (c / 36) % 2 == 1;
        auto surface = random_surface(p, q, kind, rational, rng);
        Surface *S = surface->get();
        auto at = [S](double u, double v) {
            Point Q{0, 0, 0};
            N_surevn(S, u, v, 1, 1, &Q);
            return Q;
        };
        const double eps1 = 1e-10 * 3.0;
        for (int k = 0; k < starts; ++k) {
            const Point P = random_query(at, false, rng, k % 4);
            const double u0 = unit(rng), v0 = unit(rng);
            double u = -1, v = -1;
            Point F{0, 0, 0};
            E_clrerr();
            ++tally.calls;
            ++tally.byClass[kind][0];
            const short status = N_gprsin(S, u0, v0, eps1, 1e-10, &u, &v, &F, P);
            if (status != 0) {
                ++tally.failures;
                ++tally.byClass[kind][1];
                if (NERR.code == 6) ++tally.evaluationErrors;
                continue;
            }
            ++tally.successes;
            const double d = surface_distance(S, u, v, P);
            auto clampv = [](double x) { return std::min(std::max(x, 0.0), 1.0); };
            auto wrapu = [&](double x) {
                if (kind == 1) {
                    while (x < 0.0) x += 1.0;
                    while (x > 1.0) x -= 1.0;
                }
                return clampv(x);
            };
            const bool alongU = descends(
                [&](double t) { return surface_distance(S, wrapu(u + t), v, P); }, d, 20.0 * eps1);
            const bool alongV = descends(
                [&](double t) { return surface_distance(S, u, clampv(v + t), P); }, d, 20.0 * eps1);
            if (alongU || alongV) {
                ++tally.falseSuccesses;
                ++tally.byClass[kind][2];
                ADD_FAILURE() << "surface " << c << " (" << p << ", " << q << ") kind " << kind
                              << " rational " << rational << " start (" << u0 << ", " << v0
                              << "): status 0 at (" << u << ", " << v << ") d " << d
                              << " is no local minimum";
            }
        }
    }
    return tally;
}

// The nearest distance from P to a curve over [0, 1] by dense sampling,
// each local minimum of the samples refined by ternary search.
double sampled_nearest(Curve *C, const Point &P, int samples) {
    std::vector<double> d(static_cast<size_t>(samples + 1));
    for (int i = 0; i <= samples; ++i) d[i] = curve_distance(C, static_cast<double>(i) / samples, P);
    double best = std::min(d[0], d[samples]);
    for (int i = 0; i <= samples; ++i) {
        const bool low = (i == 0 || d[i] <= d[i - 1]) && (i == samples || d[i] <= d[i + 1]);
        if (!low) continue;
        const double a = static_cast<double>(std::max(i - 1, 0)) / samples;
        const double b = static_cast<double>(std::min(i + 1, samples)) / samples;
        best = std::min(best, curve_distance(C, kwtest::ternary(C, P, a, b), P));
    }
    return best;
}

// A symmetric curve: control points mirrored in the plane x = 0 on
// symmetric clamped knots, so that a point on that plane has a foot on it
// and often two nearer symmetric ones.
std::unique_ptr<TestCurve> symmetric_curve(short p, bool rational, std::mt19937 &rng) {
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const long n = p + 1 + static_cast<long>(rng() % 4);
    std::vector<ControlPoint> P(static_cast<size_t>(n + 1));
    for (long i = 0; i <= n / 2; ++i) {
        const double x = -1.0 + 2.0 * i / n + (2 * i == n ? 0.0 : 0.2 * coord(rng));
        const double y = coord(rng), z = 0.3 * coord(rng);
        const double w = rational ? 0.4 + 2.0 * unit(rng) : 0.0;
        P[i] = table_control(2 * i == n ? 0.0 : x, y, z, w, false);
        P[n - i] = table_control(2 * i == n ? 0.0 : -x, y, z, w, false);
    }
    return std::make_unique<TestCurve>(std::move(P), p, kwtest::clamped_uniform_knots(n, p));
}

struct NearestTally {
    int calls = 0, failures = 0, farther = 0;
};

NearestTally run_nearest(unsigned seed, int count, int perCurve) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> g(0.0, 1.0);
    NearestTally tally;
    for (int c = 0; c < count; ++c) {
        const short p = static_cast<short>(1 + c % 7);
        const int shape = (c / 7) % 4;  // open, C0 seam, G1 seam, symmetric
        const bool rational = (c / 28) % 2 == 1;
        auto curve = shape == 3 ? symmetric_curve(p, rational, rng)
                                : random_curve(p, shape, rational, rng);
        Curve *C = curve->get();
        std::vector<Point> E;
        for (const ControlPoint &Q : curve->points()) {
            const double w = Q.w == KW_ABSENT_W ? 1.0 : Q.w;
            E.push_back(Point{Q.wx / w, Q.wy / w, Q.wz == KW_ABSENT_Z ? 0.0 : Q.wz / w});
        }
        const double size = kwtest::box_size(E);
        const double eps1 = 1e-10 * size;
        for (int k = 0; k < perCurve; ++k) {
            Point P{0, 0, 0};
            const int cls = k % 3;
            const Point S = [&] {
                Point Q{0, 0, 0};
                N_curevn(C, unit(rng), 1, &Q);
                return Q;
            }();
            if (cls == 0) P = S;  // on the curve
            else if (cls == 1) P = Point{S.x + 0.2 * size * g(rng), S.y + 0.2 * size * g(rng), S.z};
            else P = Point{0.3 * g(rng), 0.3 * g(rng), 0.3 * g(rng)};
            if (shape == 3) P.x = 0.0;  // on the mirror plane
            double u = -1;
            Point F{0, 0, 0};
            short found = 0;
            AllocationStack stack;
            N_inurbs(&stack);
            E_clrerr();
            ++tally.calls;
            const short status = N_gprgcp(C, -1.0, eps1, 1e-10, nullptr, &u, &F, &found, &stack, P);
            N_enurbs(&stack);
            const double ref = sampled_nearest(C, P, 3000);
            if (status != 0 || found != 1) {
                ++tally.failures;
                ADD_FAILURE() << "curve " << c << " p " << p << " shape " << shape << " rational "
                              << rational << ": status " << status << " error " << NERR.code;
                continue;
            }
            if (dist3(F, P) > ref + 1e-9 * size) {
                ++tally.farther;
                ADD_FAILURE() << "curve " << c << " p " << p << " shape " << shape << " rational "
                              << rational << ": distance " << dist3(F, P) << " against " << ref
                              << " (size " << size << ")";
            }
        }
    }
    return tally;
}

void report(const char *what, const Tally &t) {
    std::printf("%s: %d calls, %d status 0, %d false successes, %d failures (%d error 6)\n", what,
                t.calls, t.successes, t.falseSuccesses, t.failures, t.evaluationErrors);
    for (int k = 0; k < 3; ++k)
        std::printf("  class %d: %d calls, %d failures, %d false successes\n", k, t.byClass[k][0],
                    t.byClass[k][1], t.byClass[k][2]);
}

// No false success and no evaluation error; most calls succeed.
void expect_sound(const char *what, const Tally &t) {
    report(what, t);
    EXPECT_EQ(t.falseSuccesses, 0);
    EXPECT_EQ(t.evaluationErrors, 0);
    EXPECT_GT(t.successes, t.calls / 2);
}

TEST(InversionLocalMinimum, CurvesFromRandomStarts) {
    IterationLimit limit;
    expect_sound("curves", run_curves(4101, 126, 8));
}

TEST(InversionLocalMinimum, SurfacesFromRandomStarts) {
    IterationLimit limit;
    expect_sound("surfaces", run_surfaces(4102, 72, 6));
}

// N_gprgcp on open curves, closed ones with C0 and G1 seams and symmetric
// ones with the point on the mirror plane, degrees 1 to 7, rational and
// not: status 0 and the nearest distance within 1e-9 of the size of the
// sampled one.
TEST(InversionLocalMinimum, GlobalNearestPointOnRandomCurves) {
    IterationLimit limit;
    const NearestTally t = run_nearest(4103, 112, 3);
    std::printf("nearest: %d calls, %d failures, %d farther\n", t.calls, t.failures, t.farther);
    EXPECT_EQ(t.failures + t.farther, 0);
}

TEST(InversionLocalMinimum, DISABLED_LargeTablesWithTheSeedOfKwSeed) {
    IterationLimit limit;
    const unsigned seed = seed_or(1);
    const Tally c = run_curves(seed, 2100, 40);
    report("curves", c);
    const Tally s = run_surfaces(seed + 1, 720, 40);
    report("surfaces", s);
    EXPECT_EQ(c.falseSuccesses + s.falseSuccesses, 0);
    EXPECT_EQ(c.evaluationErrors + s.evaluationErrors, 0);
    const NearestTally g = run_nearest(seed + 2, 1120, 10);
    std::printf("nearest: %d calls, %d failures, %d farther\n", g.calls, g.failures, g.farther);
    EXPECT_EQ(g.failures + g.farther, 0);
}

}  // namespace
