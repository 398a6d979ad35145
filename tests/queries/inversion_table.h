// Random tables of point-inversion queries with reference answers found
// apart from the library's iteration: curves of degrees 1 to 9 and
// surfaces of degrees 1 to 5, rational and not, 2-D and 3-D, some with a
// C0 knot (a corner) or a C0 knot line (a crease), and points on, near,
// along a normal and far from them. The nearest point of each query comes
// from dense sampling refined by ternary search (curves) or by a shrinking
// local grid (surfaces), and is classed as an end/edge, a corner/crease or
// a foot. The start of each query lies within 1e-3 of the parameter range
// of that nearest point.
#ifndef KNOTWORK_TESTS_QUERIES_INVERSION_TABLE_H
#define KNOTWORK_TESTS_QUERIES_INVERSION_TABLE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "queries/curve_query_fixtures.h"
#include "support/curves.h"
#include "support/geometry_checks.h"

namespace kwtest {

// Query classes: on the curve, near it in a random direction, along a
// normal, far away.
enum QueryClass { kOn = 0, kNear = 1, kNormal = 2, kFar = 3 };
// Kinds of nearest point.
enum NearestKind { kFoot = 0, kEnd = 1, kCorner = 2 };

struct InversionQuery {
    Point P;
    QueryClass cls;
    double uRef, vRef;  // parameters of the reference nearest point
    double dRef;        // its distance
    NearestKind kind;
    double u0, v0;      // the start
    bool basin;         // the distance falls all the way from the start to the reference
};

// A random control point at (x, y, z) (z = 0 and no z when flat) with weight
// w (w <= 0: non-rational).
inline ControlPoint table_control(double x, double y, double z, double w, bool flat) {
    const double s = w > 0.0 ? w : 1.0;
    return ControlPoint{s * x, s * y, flat ? KW_ABSENT_Z : s * z, w > 0.0 ? w : KW_ABSENT_W};
}

// A knot vector of degree p over [0, 1] with `inner` interior knots, one of
// them repeated p times when `corner` (a C0 knot); n receives the highest
// control-point index.
inline std::vector<double> table_knots(short p, int inner, bool corner, std::mt19937 &rng,
                                       long *n) {
    std::uniform_real_distribution<double> jitter(-0.25, 0.25);
    std::vector<double> U(static_cast<size_t>(p + 1), 0.0);
    const int repeated = corner && inner > 0 ? static_cast<int>(rng() % inner) : -1;
    for (int i = 0; i < inner; ++i) {
        const double k = (i + 1 + jitter(rng)) / (inner + 1);
        const int copies = i == repeated ? p : 1;
        for (int c = 0; c < copies; ++c) U.push_back(k);
    }
    for (short i = 0; i <= p; ++i) U.push_back(1.0);
    *n = static_cast<long>(U.size()) - p - 2;
    return U;
}

// The knot values of multiplicity at least p strictly inside [0, 1] (every
// interior knot when p = 1).
inline std::vector<double> c0_knots(const std::vector<double> &U, short p) {
    std::vector<double> out;
    size_t i = 0;
    while (i < U.size()) {
        size_t j = i;
        while (j + 1 < U.size() && U[j + 1] == U[i]) ++j;
        if (U[i] > U.front() && U[i] < U.back() && static_cast<long>(j - i + 1) >= p)
            out.push_back(U[i]);
        i = j + 1;
    }
    return out;
}

inline double box_size(const std::vector<Point> &pts) {
    Point lo = pts[0], hi = pts[0];
    for (const Point &q : pts) {
        lo = Point{std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = Point{std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    return dist3(lo, hi);
}

inline Point random_unit(std::mt19937 &rng, bool flat) {
    std::normal_distribution<double> g(0.0, 1.0);
    Point d{g(rng), g(rng), flat ? 0.0 : g(rng)};
    return scale(1.0 / norm3(d), d);
}

// ---- curves ---------------------------------------------------------------

struct TableCurve {
    std::unique_ptr<TestCurve> curve;
    short p;
    bool flat;
    double size;  // diagonal of the control points' box
    std::vector<double> corners;
    std::vector<InversionQuery> queries;
};

// Distance from P to the curve point at u.
inline double curve_distance(Curve *c, double u, const Point &P) {
    Point Q{0, 0, 0};
    N_curevn(c, u, 1, &Q);
    return dist3(Q, P);
}

// Ternary search of the distance on [a, b].
inline double ternary(Curve *c, const Point &P, double a, double b) {
    for (int it = 0; it < 200 && b - a > 1e-17; ++it) {
        const double m1 = a + (b - a) / 3.0, m2 = b - (b - a) / 3.0;
        if (curve_distance(c, m1, P) < curve_distance(c, m2, P))
            b = m2;
        else
            a = m1;
    }
    return 0.5 * (a + b);
}

// distance(x) does not rise (beyond tol) at `steps` equal steps of x from 0
// to 1.
template <class Distance>
inline bool falls_along(Distance &&distance, int steps, double tol) {
    double prev = distance(0.0);
    for (int i = 1; i <= steps; ++i) {
        const double d = distance(static_cast<double>(i) / steps);
        if (d > prev + tol) return false;
        prev = d;
    }
    return true;
}

// The distance does not rise (beyond rounding) from the start t0 to t1.
inline bool falls_towards(Curve *c, const Point &P, double t0, double t1, double tol) {
    return falls_along([&](double x) { return curve_distance(c, t0 + (t1 - t0) * x, P); }, 64,
                       tol);
}

// `count` random curves with `perCurve` queries each.
inline std::vector<TableCurve> curve_table(int count, int perCurve, unsigned seed,
                                           int dense = 4000) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TableCurve> table;
    for (int ci = 0; ci < count; ++ci) {
        TableCurve t;
        t.p = static_cast<short>(1 + ci % 9);
        const bool rational = (ci / 9) % 2 == 1;
        t.flat = (ci / 18) % 2 == 1;
        const bool corner = t.p > 1 && ci % 5 == 0;
        long n = 0;
        std::vector<double> U = table_knots(t.p, static_cast<int>(rng() % 5), corner, rng, &n);
        std::vector<ControlPoint> Pw;
        std::vector<Point> euclid;
        for (long i = 0; i <= n; ++i) {
            const double x = 0.4 * i + coord(rng), y = coord(rng), z = coord(rng);
            const double w = rational ? std::exp(std::log(0.2) + unit(rng) * std::log(25.0)) : 0.0;
            Pw.push_back(table_control(x, y, z, w, t.flat));
            euclid.push_back(Point{x, y, t.flat ? 0.0 : z});
        }
        t.size = box_size(euclid);
        t.corners = c0_knots(U, t.p);
        t.curve = std::make_unique<TestCurve>(Pw, t.p, U);
        Curve *c = t.curve->get();
        std::vector<Point> samples(static_cast<size_t>(dense + 1));
        for (int i = 0; i <= dense; ++i) samples[i] = at(c, static_cast<double>(i) / dense);
        for (int k = 0; k < perCurve; ++k) {
            InversionQuery q{};
            q.cls = static_cast<QueryClass>((perCurve * ci + k) % 4);
            const double us = unit(rng);
            Point D[3];
            N_curder(c, us, 1, 2, D);
            switch (q.cls) {
                case kOn: q.P = D[0]; break;
                case kNear: q.P = add(D[0], scale(0.05 * t.size * unit(rng), random_unit(rng, t.flat))); break;
                case kNormal: {
                    const Point T = scale(1.0 / norm3(D[1]), D[1]);
                    Point N = t.flat ? Point{-T.y, T.x, 0.0} : cross3(T, random_unit(rng, false));
                    N = scale((unit(rng) < 0.5 ? -1.0 : 1.0) / norm3(N), N);
                    q.P = add(D[0], scale(0.3 * t.size * unit(rng), N));
                    break;
                }
                case kFar: q.P = add(D[0], scale(t.size * (1.0 + 2.0 * unit(rng)), random_unit(rng, t.flat))); break;
            }
            int best = 0;
            for (int i = 1; i <= dense; ++i)
                if (dist3(samples[i], q.P) < dist3(samples[best], q.P)) best = i;
            const double a = static_cast<double>(std::max(best - 1, 0)) / dense;
            const double b = static_cast<double>(std::min(best + 1, dense)) / dense;
            q.uRef = ternary(c, q.P, a, b);
            for (double e : {0.0, 1.0})
                if (curve_distance(c, e, q.P) <= curve_distance(c, q.uRef, q.P)) q.uRef = e;
            q.kind = kFoot;
            if (q.uRef <= 1e-9 || q.uRef >= 1.0 - 1e-9) q.kind = kEnd;
            for (double k0 : t.corners)
                if (std::fabs(q.uRef - k0) <= 1e-9) {
                    q.kind = kCorner;
                    if (curve_distance(c, k0, q.P) <= curve_distance(c, q.uRef, q.P)) q.uRef = k0;
                }
            if (q.kind == kEnd) q.uRef = q.uRef < 0.5 ? 0.0 : 1.0;
            q.dRef = curve_distance(c, q.uRef, q.P);
            q.u0 = std::min(1.0, std::max(0.0, q.uRef + 1e-3 * coord(rng)));
            q.basin = falls_towards(c, q.P, q.u0, q.uRef, 1e-14 * t.size);
            t.queries.push_back(q);
        }
        table.push_back(std::move(t));
    }
    return table;
}

// ---- surfaces ---------------------------------------------------------------

struct TableSurface {
    std::unique_ptr<TestSurface> surface;
    short p, q;
    double size;
    std::vector<double> uCorners, vCorners;
    std::vector<InversionQuery> queries;
};

inline double surface_distance(Surface *s, double u, double v, const Point &P) {
    Point S{0, 0, 0};
    N_surevn(s, u, v, 1, 1, &S);
    return dist3(S, P);
}

// The distance does not rise (beyond rounding) along the segment from the
// start to the reference.
inline bool surface_falls(Surface *s, const Point &P, double u0, double v0, double u1, double v1,
                          double tol) {
    return falls_along(
        [&](double x) { return surface_distance(s, u0 + (u1 - u0) * x, v0 + (v1 - v0) * x, P); },
        32, tol);
}

inline std::vector<TableSurface> surface_table(int count, int perSurface, unsigned seed,
                                               int dense = 80) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<TableSurface> table;
    for (int si = 0; si < count; ++si) {
        TableSurface t;
        t.p = static_cast<short>(1 + si % 5);
        t.q = static_cast<short>(1 + (si / 5) % 5);
        const bool rational = (si / 25) % 2 == 1;
        const bool flat = false;
        const bool crease = si % 4 == 0;
        long n = 0, m = 0;
        std::vector<double> U =
            table_knots(t.p, static_cast<int>(rng() % 3), crease && t.p > 1, rng, &n);
        std::vector<double> V =
            table_knots(t.q, static_cast<int>(rng() % 3), crease && t.q > 1 && si % 8 == 0, rng, &m);
        std::vector<std::vector<ControlPoint>> rows;
        std::vector<Point> euclid;
        for (long i = 0; i <= n; ++i) {
            std::vector<ControlPoint> row;
            for (long j = 0; j <= m; ++j) {
                const double x = 0.5 * i + 0.3 * coord(rng), y = 0.5 * j + 0.3 * coord(rng);
                const double z = 0.5 * coord(rng);
                const double w = rational ? std::exp(std::log(0.2) + unit(rng) * std::log(25.0)) : 0.0;
                row.push_back(table_control(x, y, z, w, flat));
                euclid.push_back(Point{x, y, z});
            }
            rows.push_back(std::move(row));
        }
        t.size = box_size(euclid);
        t.uCorners = c0_knots(U, t.p);
        t.vCorners = c0_knots(V, t.q);
        t.surface = std::make_unique<TestSurface>(std::move(rows), t.p, t.q, U, V);
        Surface *s = t.surface->get();
        std::vector<Point> grid(static_cast<size_t>((dense + 1) * (dense + 1)));
        for (int i = 0; i <= dense; ++i)
            for (int j = 0; j <= dense; ++j)
                N_surevn(s, static_cast<double>(i) / dense, static_cast<double>(j) / dense, 1, 1,
                         &grid[i * (dense + 1) + j]);
        for (int k = 0; k < perSurface; ++k) {
            InversionQuery qy{};
            qy.cls = static_cast<QueryClass>((perSurface * si + k) % 4);
            const double us = unit(rng), vs = unit(rng);
            Point S{0, 0, 0};
            N_surevn(s, us, vs, 1, 1, &S);
            // Tangent directions by central differences.
            Point Su{0, 0, 0}, Sv{0, 0, 0};
            {
                const double h = 1e-6;
                Point a{0, 0, 0}, b{0, 0, 0};
                N_surevn(s, std::min(us + h, 1.0), vs, 1, 1, &a);
                N_surevn(s, std::max(us - h, 0.0), vs, 1, 1, &b);
                Su = sub(a, b);
                N_surevn(s, us, std::min(vs + h, 1.0), 1, 1, &a);
                N_surevn(s, us, std::max(vs - h, 0.0), 1, 1, &b);
                Sv = sub(a, b);
            }
            Point N = cross3(Su, Sv);
            if (norm3(N) == 0.0) N = Point{0, 0, 1};
            N = scale((unit(rng) < 0.5 ? -1.0 : 1.0) / norm3(N), N);
            switch (qy.cls) {
                case kOn: qy.P = S; break;
                case kNear: qy.P = add(S, scale(0.05 * t.size * unit(rng), random_unit(rng, false))); break;
                case kNormal: qy.P = add(S, scale(0.3 * t.size * unit(rng), N)); break;
                case kFar: qy.P = add(S, scale(t.size * (1.0 + 2.0 * unit(rng)), random_unit(rng, false))); break;
            }
            int best = 0;
            for (int g = 1; g < static_cast<int>(grid.size()); ++g)
                if (dist3(grid[g], qy.P) < dist3(grid[best], qy.P)) best = g;
            // A shrinking 5 x 5 grid about the best point.
            double cu = static_cast<double>(best / (dense + 1)) / dense;
            double cv = static_cast<double>(best % (dense + 1)) / dense;
            double h = 1.0 / dense;
            double dBest = surface_distance(s, cu, cv, qy.P);
            for (int it = 0; it < 80 && h > 1e-16; ++it) {
                double bu = cu, bv = cv;
                for (int a = -2; a <= 2; ++a)
                    for (int b = -2; b <= 2; ++b) {
                        const double tu = std::min(1.0, std::max(0.0, cu + a * h * 0.5));
                        const double tv = std::min(1.0, std::max(0.0, cv + b * h * 0.5));
                        const double d = surface_distance(s, tu, tv, qy.P);
                        if (d < dBest) {
                            dBest = d;
                            bu = tu;
                            bv = tv;
                        }
                    }
                if (bu == cu && bv == cv) h *= 0.5;
                cu = bu;
                cv = bv;
            }
            qy.uRef = cu;
            qy.vRef = cv;
            qy.kind = kFoot;
            if (cu <= 1e-9 || cu >= 1 - 1e-9 || cv <= 1e-9 || cv >= 1 - 1e-9) qy.kind = kEnd;
            for (double k0 : t.uCorners)
                if (std::fabs(cu - k0) <= 1e-9) qy.kind = kCorner;
            for (double k0 : t.vCorners)
                if (std::fabs(cv - k0) <= 1e-9) qy.kind = kCorner;
            qy.dRef = dBest;
            qy.u0 = std::min(1.0, std::max(0.0, cu + 1e-3 * coord(rng)));
            qy.v0 = std::min(1.0, std::max(0.0, cv + 1e-3 * coord(rng)));
            qy.basin = surface_falls(s, qy.P, qy.u0, qy.v0, cu, cv, 1e-14 * t.size);
            t.queries.push_back(qy);
        }
        table.push_back(std::move(t));
    }
    return table;
}

}  // namespace kwtest

#endif
