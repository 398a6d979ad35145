// Error-bounded fit of the dense samples of an evaluated curve: a reduced
// degree-1 interpolant finds the feature points, the samples are thinned or
// thickened between them, a degree-2 interpolant with a double knot at each
// feature point is reduced, refitted by least squares at the target degree,
// measured sample by sample, smoothed at its remaining corners and reduced
// once more within the budget, and finally raised to the target degree.
//
// Every intermediate record lives on the routine's own stack. A failed
// least-squares refit is not fatal (the degree-2 curve carries on), nor are
// the inversions of the measurement or the corner insertions and removals;
// running out of memory always is.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "core/internal.h"
#include "fitting/fit_support.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::distance;
using knotwork::detail::euclid;
using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_APPPCF";

// The relative rounding floor of the tolerances: 2^-42 (about 2.3e-13) times
// the largest sample coordinate.
constexpr double kToleranceFloor = 1024.0 * DBL_EPSILON;
// The rounding allowed on a measured error entry against tolMax.
constexpr double kLimitSlack = 1e-12;

bool out_of_memory() { return NERR.code == KW_ERR_MEMORY; }

ControlPoint plain(const Point &P) { return ControlPoint{P.x, P.y, P.z, KW_ABSENT_W}; }

Point scaled(double a, const Point &v) { return Point{a * v.x, a * v.y, a * v.z}; }

// The state of one fit. Arrays are on the routine's own stack `ls`.
struct Fit {
    // the call's data
    Point *Q;
    long n;
    CurveEvaluator f;
    double *T;
    short mode;
    double *F;
    FittingParameterFunction g;
    short p;
    double tolD, tolP, eps, tolMin, tolMax;
    AllocationStack *ls;
    // the largest error entry a measured sample may have: tolMax and its
    // rounding
    double limit = 0.0;
    // node values of the samples and the sample indices of the feature
    // points (the first and the last sample included)
    double *s = nullptr;
    long *feat = nullptr;
    long nf = 0;
    // end conditions
    bool ends = false;
    Point D0{0, 0, 0}, Dn{0, 0, 0};
    // the working samples R[0..c] at curve parameters Tr and fitting
    // parameters S, the feature indices among them, and their error bounds
    Point *R = nullptr;
    double *Tr = nullptr;
    double *S = nullptr;
    long *orig = nullptr;
    long *rfeat = nullptr;
    long c = 0;
    double *E = nullptr;
    bool changed = false;
};

// Node values by the mode; they must increase from the first to the last
// and never decrease in between, since they become knots.
short node_values(Fit &w) {
    const long n = w.n;
    w.s = S_getr1d(n, w.ls);
    if (!w.s) return 1;
    double *s = w.s;
    switch (w.mode) {
    case KW_FITPAR_CHORD:
    case KW_FITPAR_CENTRIPETAL:
        s[0] = 0.0;
        s[n] = 1.0;
        for (long i = 1; i < n; ++i) s[i] = w.F[i];
        break;
    case KW_FITPAR_CURVE:
        for (long i = 0; i <= n; ++i) s[i] = w.T[i];
        break;
    default:
        if (w.g(w.T[0], &s[0]) || w.g(w.T[n], &s[n])) return 1;
        for (long i = 1; i < n; ++i)
            if (w.g(w.T[i], &s[i])) return 1;
        break;
    }
    for (long i = 1; i <= n; ++i)
        if (!(s[i] >= s[i - 1])) return fail(KW_ERR_ARGUMENT, kName);
    if (!(s[n] > s[0]) || !std::isfinite(s[0]) || !std::isfinite(s[n]))
        return fail(KW_ERR_ARGUMENT, kName);
    return 0;
}

// Stage 1: the interior knots that survive the reduction of the degree-1
// interpolant within 60 tolMin mark the feature points.
short feature_points(Fit &w) {
    const long n = w.n;
    Curve *L = S_getcur(n, 1, n + 2, w.ls);
    if (!L) return 1;
    for (long i = 0; i <= n; ++i) L->pol->Pw[i] = plain(w.Q[i]);
    double *U = L->knt->U;
    U[0] = U[1] = w.s[0];
    for (long i = 1; i < n; ++i) U[i + 1] = w.s[i];
    U[n + 1] = U[n + 2] = w.s[n];
    if (N_toocrr(L, 60.0 * w.tolMin, L, w.ls)) return 1;
    const long m = L->knt->m;
    w.feat = S_geti1d(std::max<long>(m - 2, 1), w.ls);
    if (!w.feat) return 1;
    w.feat[0] = 0;
    w.nf = 1;
    long i = 1;
    for (long e = 2; e <= m - 2 && i < n; ++e) {
        const double u = L->knt->U[e];
        while (i < n - 1 && w.s[i] < u) ++i;
        w.feat[w.nf++] = i++;
    }
    w.feat[w.nf++] = n;
    U_kilcur(L, w.ls);
    return 0;
}

// The start derivative of the parabola through three samples at their node
// values: d1 = Q1 - Q0 over h1, d2 = Q2 - Q1 over h2 (mirrored at the end).
Point parabola_end(const Point &d1, const Point &d2, double h1, double h2) {
    const double h12 = h1 + h2;
    return knotwork::detail::combine((h1 + h12) / (h1 * h12), d1, -h1 / (h2 * h12), d2);
}

// Stage 2: end derivatives from given tangents or a smooth closure.
short end_conditions(Fit &w, Point *ts, Point *te) {
    using knotwork::detail::difference;
    using knotwork::detail::dot;
    using knotwork::detail::length;
    const long n = w.n;
    const Point *Q = w.Q;
    const double *s = w.s;
    const bool given = ts && te;
    if (!given && !(distance(Q[0], Q[n]) <= w.eps && n > 2)) return 0;
    Point D0 = parabola_end(difference(Q[1], Q[0]), difference(Q[2], Q[1]), s[1] - s[0],
                            s[2] - s[1]);
    Point Dn = parabola_end(difference(Q[n], Q[n - 1]), difference(Q[n - 1], Q[n - 2]),
                            s[n] - s[n - 1], s[n - 1] - s[n - 2]);
    const double L0 = length(D0), Ln = length(Dn);
    if (given) {
        Point a = *ts, b = *te;
        if (G_vecnip(&a) || G_vecnip(&b)) return 1;
        w.D0 = scaled(L0, a);
        w.Dn = scaled(Ln, b);
        w.ends = true;
        return 0;
    }
    if (L0 > w.eps && Ln > w.eps && dot(D0, Dn) / (L0 * Ln) > 0.9986) {
        const Point mean = knotwork::detail::combine(0.5 / L0, D0, 0.5 / Ln, Dn);
        w.D0 = scaled(L0, mean);
        w.Dn = scaled(Ln, mean);
        w.ends = true;
    }
    return 0;
}

// Stage 3: at least three samples between consecutive feature points;
// a stretch with fewer gets three new ones, evenly in curve parameter,
// beside the samples it has (a new one within a sixteenth of the stretch
// of a given one is left out), so every given sample stays measured. orig[c] is the given
// sample's index of working sample c, -1 for a new one.
short resample(Fit &w) {
    const long cap = w.n + 3 * w.nf + 1;
    w.R = S_getp1d(cap, w.ls);
    w.Tr = w.R ? S_getr1d(cap, w.ls) : nullptr;
    w.orig = w.Tr ? S_geti1d(cap, w.ls) : nullptr;
    w.rfeat = w.orig ? S_geti1d(w.nf, w.ls) : nullptr;
    if (!w.rfeat) return 1;
    long c = 0;
    auto given = [&](long i) {
        w.R[c] = w.Q[i];
        w.Tr[c] = w.T[i];
        w.orig[c] = i;
    };
    given(0);
    w.rfeat[0] = 0;
    for (long k = 1; k < w.nf; ++k) {
        const long a = w.feat[k - 1], b = w.feat[k];
        if (b - a - 1 >= 3) {
            for (long i = a + 1; i < b; ++i) {
                ++c;
                given(i);
            }
        } else {
            w.changed = true;
            long i = a + 1;
            const double gap = (w.T[b] - w.T[a]) / 16.0;
            for (long q = 1; q <= 3; ++q) {
                const double t = w.T[a] + static_cast<double>(q) * (w.T[b] - w.T[a]) / 4.0;
                for (; i < b && w.T[i] <= t; ++i) {
                    ++c;
                    given(i);
                }
                // Near a given sample the new one is left out: two samples
                // a rounding apart would make the interpolation singular.
                if (t - w.Tr[c] < gap || (i < b && w.T[i] - t < gap)) continue;
                ++c;
                w.Tr[c] = t;
                w.orig[c] = -1;
                if (w.f(t, &w.R[c])) return 1;
            }
            for (; i < b; ++i) {
                ++c;
                given(i);
            }
        }
        ++c;
        given(b);
        w.rfeat[k] = c;
    }
    w.c = c;
    return 0;
}

// Stage 4: fitting parameters of the resampled set. Chord and centripetal
// modes keep the caller's fitting parameters at the caller's samples, since
// the result is measured against them; a new sample takes its value
// linearly in curve parameter between the given samples around it.
short fitting_parameters(Fit &w) {
    w.S = S_getr1d(w.c, w.ls);
    if (!w.S) return 1;
    if (w.mode == KW_FITPAR_CURVE) {
        for (long i = 0; i <= w.c; ++i) w.S[i] = w.Tr[i];
    } else if (!w.changed) {
        for (long i = 0; i <= w.c; ++i) w.S[i] = w.s[i];
    } else if (w.mode == KW_FITPAR_FUNCTION) {
        for (long i = 0; i <= w.c; ++i)
            if (w.g(w.Tr[i], &w.S[i])) return 1;
    } else {
        long last = 0;
        for (long q = 0; q <= w.c; ++q) {
            if (w.orig[q] >= 0) {
                w.S[q] = w.s[w.orig[q]];
                last = q;
                continue;
            }
            long next = q + 1;
            while (w.orig[next] < 0) ++next;
            const long a = w.orig[last], b = w.orig[next];
            const double dt = w.T[b] - w.T[a];
            w.S[q] = dt > 0.0 ? w.s[a] + (w.Tr[q] - w.T[a]) / dt * (w.s[b] - w.s[a]) : w.s[a];
        }
    }
    return 0;
}

// Stage 5: the degree-2 interpolant with a double knot at every interior
// feature point, reduced within 0.95 tolMin.
short quadratic_interpolant(Fit &w, Curve *K) {
    const long c = w.c;
    const double *S = w.S;
    w.E = S_getr1d(c, w.ls);
    KnotVector *kv = w.E ? S_getknt(w.ends ? c + 5 : c + 3, w.ls) : nullptr;
    if (!kv) return 1;
    for (long i = 0; i <= c; ++i) w.E[i] = 0.0;
    if (w.ends) w.E[1] = w.E[c - 1] = 0.1 * w.tolMin;
    double *U = kv->U;
    long e = 0;
    for (int r = 0; r < 3; ++r) U[e++] = S[0];
    if (w.ends) U[e++] = 0.5 * (S[0] + S[1]);
    for (long k = 1; k < w.nf; ++k) {
        const long a = w.rfeat[k - 1], b = w.rfeat[k];
        for (long q = a + 1; q + 1 < b; ++q) U[e++] = 0.5 * (S[q] + S[q + 1]);
        if (k + 1 < w.nf) {
            U[e++] = S[b];
            U[e++] = S[b];
            w.E[b] = 0.15 * w.tolMin;
        }
    }
    if (w.ends) U[e++] = 0.5 * (S[c - 1] + S[c]);
    for (int r = 0; r < 3; ++r) U[e++] = S[c];
    const short st = w.ends ? N_fitcdu(w.R, c, 1, w.S, kv, 2, &w.D0, &w.Dn, K, w.ls)
                            : N_fitciu(w.R, c, 1, w.S, kv, 2, K, w.ls);
    U_kilknt(kv, w.ls);
    if (st) return 1;
    return N_fitcra(K, w.S, w.E, c, 0.95 * w.tolMin);
}

// The least-squares fit of samples R[0..r] at S on the clamped knots kv:
// the end samples are held, and with end conditions the end derivatives
// too. At clamped ends these conditions fix the first and last control
// point (and their neighbours, P1 = P0 + D0 (U[p+1] - U[1]) / p and its
// mirror), so the inner control points solve the unconstrained normal
// equations of the inner samples, whose matrix is banded with half width
// p: factored as a band, the refit costs linear time in the samples.
short least_squares(Fit &w, Point *R, double *S, long r, KnotVector *kv, short p, Curve *K) {
    using knotwork::detail::combine;
    const long m = kv->m;
    const long nc = m - p - 1;
    const double *U = kv->U;
    const long lo = w.ends ? 2 : 1;
    const long hi = w.ends ? nc - 2 : nc - 1;
    if (hi < lo || r < 2) return fail(KW_ERR_ARGUMENT, kName);
    Curve *F = S_getcur(nc, p, m, w.ls);
    if (!F) return 1;
    for (long e = 0; e <= m; ++e) F->knt->U[e] = U[e];
    ControlPoint *P = F->pol->Pw;
    // Samples without a z coordinate fit in the plane z = 0 and give a
    // result without one.
    bool flat = true;
    for (long i = 0; i <= r && flat; ++i) flat = knotwork::detail::is_absent_z(R[i].z);
    auto at = [&](long i) {
        Point X = R[i];
        if (knotwork::detail::is_absent_z(X.z)) X.z = 0.0;
        return X;
    };
    Point fixed[4] = {at(0), at(0), at(r), at(r)};
    if (w.ends) {
        fixed[1] = combine(1.0, fixed[0], (U[p + 1] - U[1]) / p, w.D0);
        fixed[2] = combine(1.0, fixed[3], -(U[m - 1] - U[m - p - 1]) / p, w.Dn);
    }
    // Fixed control point j as an index into `fixed`, or -1 for an unknown.
    auto fixed_slot = [&](long j) -> int {
        if (j == 0) return 0;
        if (j == nc) return 3;
        if (w.ends && j == 1) return 1;
        if (w.ends && j == nc - 1) return 2;
        return -1;
    };
    const long nu = hi - lo;
    const long bw = 2 * p + 1;
    RealMatrix A;
    M_inirma(&A);
    if (M_getrma(&A, nu, nu, KW_MATRIX_BANDED, bw, w.ls)) return 1;
    Point *rhs = S_getp1d(nu, w.ls);
    if (!rhs) return 1;
    for (long i = 0; i <= nu; ++i) {
        std::fill(A.rows[i], A.rows[i] + bw, 0.0);
        rhs[i] = Point{0, 0, 0};
    }
    knotwork::detail::BasisWalker walk(kv, p);
    double N[knotwork::detail::kMaxDegree + 1];
    for (long i = 1; i < r; ++i) {
        long span = 0;
        if (walk.row(S[i], N, &span)) return 1;
        Point target = at(i);
        for (long a = 0; a <= p; ++a) {
            const int slot = fixed_slot(span - p + a);
            if (slot >= 0) target = combine(1.0, target, -N[a], fixed[slot]);
        }
        for (long a = 0; a <= p; ++a) {
            const long ja = span - p + a;
            if (fixed_slot(ja) >= 0) continue;
            const long ra = ja - lo;
            knotwork::detail::update(N[a], target, rhs[ra]);
            for (long b = 0; b <= p; ++b) {
                const long jb = span - p + b;
                if (fixed_slot(jb) >= 0) continue;
                A.rows[ra][p + (jb - lo) - ra] += N[a] * N[b];
            }
        }
    }
    if (M_ludcmp(&A) || M_forbac(&A, rhs, KW_DATA_POINTS, P + lo, w.ls)) return 1;
    for (long j = 0; j <= nc; ++j) {
        const int slot = fixed_slot(j);
        if (slot >= 0) P[j] = plain(fixed[slot]);
        if (flat) P[j].wz = KW_ABSENT_Z;
    }
    *K = *F;
    return 0;
}

// The redistributed samples of a degree-p refit.
struct Samples {
    Point *R;
    double *T;
    double *S;
    long c;
};

// The curve parameter at fitting value v, linear in the fitting parameter
// between the samples that enclose it; j is a forward cursor.
double curve_parameter(const Fit &w, double v, long &j) {
    while (j < w.c - 1 && w.S[j + 1] < v) ++j;
    const double d = w.S[j + 1] - w.S[j];
    if (!(d > 0.0)) return w.Tr[j];
    return w.Tr[j] + (v - w.S[j]) / d * (w.Tr[j + 1] - w.Tr[j]);
}

// Stage 6, p > 2: the knots of degree p (interior multiplicities raised by
// p - 2) and the samples spread so that every span holds p + 1 of them.
// Modes 2 and 3 then recompute the fitting parameters of the new set and
// map the knots piece by piece between the samples at high-multiplicity
// knots.
short raise_and_redistribute(Fit &w, const KnotVector *k2, short p, KnotVector **out,
                             Samples &sm) {
    const double *U2 = k2->U;
    const long m2 = k2->m;
    // distinct values and multiplicities
    double *v = S_getr1d(m2, w.ls);
    long *mult = v ? S_geti1d(m2, w.ls) : nullptr;
    if (!mult) return 1;
    long L = -1;
    for (long e = 0; e <= m2; ++e) {
        if (L >= 0 && U2[e] == v[L]) {
            ++mult[L];
        } else {
            v[++L] = U2[e];
            mult[L] = 1;
        }
    }
    long m = 2 * (p + 1) - 1;
    for (long l = 1; l < L; ++l) m += mult[l] + p - 2;
    KnotVector *kv = S_getknt(m, w.ls);
    if (!kv) return 1;
    long e = 0;
    for (long l = 0; l <= L; ++l) {
        const long r = (l == 0 || l == L) ? p + 1 : mult[l] + p - 2;
        for (long q = 0; q < r; ++q) kv->U[e++] = v[l];
    }
    const long cap = w.c + 1 + (p + 1) * L;
    sm.R = S_getp1d(cap, w.ls);
    sm.T = sm.R ? S_getr1d(cap, w.ls) : nullptr;
    sm.S = sm.T ? S_getr1d(cap, w.ls) : nullptr;
    if (!sm.S) return 1;
    long k = 0, i = 1, j = 0;
    sm.R[0] = w.R[0];
    sm.T[0] = w.Tr[0];
    sm.S[0] = w.S[0];
    for (long l = 1; l <= L; ++l) {
        const double va = v[l - 1], vb = v[l];
        const long start = i;
        if (l == L)
            i = w.c;
        else
            while (i <= w.c && w.S[i] < vb) ++i;
        if (i - start >= p + 1) {
            for (long q = start; q < i; ++q) {
                ++k;
                sm.R[k] = w.R[q];
                sm.T[k] = w.Tr[q];
                sm.S[k] = w.S[q];
            }
        } else {
            // p + 1 new samples evenly in fitting value, merged with the
            // samples already there, which stay measured.
            long q = start;
            for (long r = 1; r <= p + 1; ++r) {
                const double fv = va + static_cast<double>(r) * (vb - va) / (p + 2);
                for (; q < i && w.S[q] <= fv; ++q) {
                    ++k;
                    sm.R[k] = w.R[q];
                    sm.T[k] = w.Tr[q];
                    sm.S[k] = w.S[q];
                }
                if (sm.S[k] == fv) continue;
                ++k;
                sm.T[k] = curve_parameter(w, fv, j);
                if (w.f(sm.T[k], &sm.R[k])) return 1;
                if (w.mode == KW_FITPAR_CURVE)
                    sm.S[k] = sm.T[k];
                else if (w.mode == KW_FITPAR_FUNCTION) {
                    if (w.g(sm.T[k], &sm.S[k])) return 1;
                } else
                    sm.S[k] = fv;
            }
            for (; q < i; ++q) {
                ++k;
                sm.R[k] = w.R[q];
                sm.T[k] = w.Tr[q];
                sm.S[k] = w.S[q];
            }
        }
        if (i <= w.c && (l == L || w.S[i] == vb)) {
            ++k;
            sm.R[k] = w.R[i];
            sm.T[k] = w.Tr[i];
            sm.S[k] = w.S[i];
            ++i;
        }
    }
    sm.c = k;
    *out = kv;
    return 0;
}

// Stage 6: the least-squares refit at degree p. On success K takes the new
// curve, the working samples become those of the refit and *done is set;
// on a failure other than an exhausted heap K stays the degree-2 curve.
short refit(Fit &w, Curve *K, bool *done) {
    *done = false;
    Curve K6;
    U_inicur(&K6);
    short st = 0;
    Samples sm{w.R, w.Tr, w.S, w.c};
    if (w.p == 2) {
        st = least_squares(w, w.R, w.S, w.c, K->knt, 2, &K6);
    } else {
        KnotVector *kv = nullptr;
        st = raise_and_redistribute(w, K->knt, w.p, &kv, sm);
        if (!st) st = least_squares(w, sm.R, sm.S, sm.c, kv, w.p, &K6);
    }
    if (st) return out_of_memory() ? 1 : 0;
    double *E = S_getr1d(sm.c, w.ls);
    if (!E) return 1;
    U_kilcur(K, w.ls);
    *K = K6;
    w.R = sm.R;
    w.Tr = sm.T;
    w.S = sm.S;
    w.c = sm.c;
    w.E = E;
    *done = true;
    return 0;
}

// A stage's curve with its samples and error entries, to fall back to
// when a later stage leaves a sample outside its tolerances.
struct Stage {
    Curve K;
    Point *R = nullptr;
    double *Tr = nullptr;
    double *S = nullptr;
    double *E = nullptr;
    long c = 0;
};

// Copies the curve `from` into `to` (made empty first) and the error
// entries E[0..c] into a new array *copy, both on the fit's stack.
short copy_state(Fit &w, Curve *from, Curve *to, const double *E, long c, double **copy) {
    U_inicur(to);
    if (U_curcop(from, to, w.ls)) return 1;
    *copy = S_getr1d(c, w.ls);
    if (!*copy) return 1;
    std::copy(E, E + c + 1, *copy);
    return 0;
}

short keep(Fit &w, Curve *K, Stage &st) {
    if (copy_state(w, K, &st.K, w.E, w.c, &st.E)) return 1;
    st.R = w.R;
    st.Tr = w.Tr;
    st.S = w.S;
    st.c = w.c;
    return 0;
}

short fall_back(Fit &w, Curve *K, const Stage &st) {
    U_kilcur(K, w.ls);
    Curve from = st.K;
    if (copy_state(w, &from, K, st.E, st.c, &w.E)) return 1;
    w.R = st.R;
    w.Tr = st.Tr;
    w.S = st.S;
    w.c = st.c;
    return 0;
}

// Stage 7: the error bound of every inner sample from its distance to the
// curve point at its fitting parameter and to its nearest curve point.
// *over tells whether a sample misses its tolerances (before the end
// entries of a degree-2 end-derivative fit are widened).
short measure(Fit &w, Curve *K, bool *over) {
    const long c = w.c;
    w.E[0] = w.E[c] = 0.0;
    *over = false;
    for (long i = 1; i < c; ++i) {
        Point at;
        if (N_curevn(K, w.S[i], KW_SIDE_RIGHT, &at)) return 1;
        const double epar = distance(w.R[i], at);
        double u = w.S[i];
        Point near = at;
        if (N_gprpin(K, w.S[i], w.eps, 1e-6, &u, &near, w.R[i]) && out_of_memory()) return 1;
        const double egeo = std::min(epar, distance(w.R[i], near));
        w.E[i] = std::max(epar + w.tolMax - w.tolP, egeo + w.tolMax - w.tolD);
        // Not within: also a distance that is not a number.
        if (!(w.E[i] <= w.limit)) *over = true;
    }
    if (w.ends && K->p == 2) {
        w.E[1] *= 1.1;
        if (c - 1 != 1) w.E[c - 1] *= 1.1;
    }
    return 0;
}

// Stage 8: every knot run of multiplicity at least the degree q is a
// corner. Where moving its joint control point onto the C1 position keeps
// every error bound within tolMax the bounds take the move; otherwise two
// knots around the corner confine the rounding. Then one copy of each such
// run goes. `budget` (at most tolMax) bounds the predicted errors and sets
// how close to a corner its rounding is confined; *changed tells whether the
// curve moved.
short smooth_corners(Fit &w, Curve *K, double budget, bool *changed) {
    *changed = false;
    const short q = K->p;
    const long m = K->knt->m;
    const double *U = K->knt->U;
    const ControlPoint *P = K->pol->Pw;
    const double *S = w.S;
    const long c = w.c;
    const double gap = 1e-4 * (S[c] - S[0]);
    double *queue = S_getr1d(std::max<long>(2 * m, 1), w.ls);
    double *Ep = queue ? S_getr1d(c, w.ls) : nullptr;
    if (!Ep) return 1;
    long nq = 0, runs = 0, j = 0;
    for (long e = q + 1; e <= m - q - 1;) {
        long s = e;
        while (s + 1 <= m - q - 1 && U[s + 1] == U[e]) ++s;
        const long next = s + 1;
        if (s - e + 1 < q) {
            e = next;
            continue;
        }
        ++runs;
        while (j < c && S[j] < U[s]) ++j;
        const long i0 = s - q;
        const double a = (U[s] - U[i0]) / (U[s + 1] - U[i0]);
        const ControlPoint X = knotwork::detail::combine(a, P[i0 + 1], 1.0 - a, P[i0 - 1]);
        double dist = 0.0;
        G_discpo(P[i0], X, &dist);
        e = next;
        if (dist < w.eps) continue;
        bool over = false;
        for (long l = 0; l <= c; ++l) {
            Ep[l] = w.E[l];
            if (!(S[l] > U[i0] && S[l] < U[s + 1]) && l != j) continue;
            double N = 0.0;
            if (N_kntbas(K->knt, i0, q, S[l], KW_SIDE_RIGHT, &N)) {
                if (out_of_memory()) return 1;
                over = true;
                break;
            }
            Ep[l] = N * dist + w.E[l];
            if (!(Ep[l] <= budget)) over = true;
        }
        if (!over) {
            for (long l = 0; l <= c; ++l) w.E[l] = Ep[l];
            continue;
        }
        const double b = std::min(1.0, std::max(0.0, (budget - w.E[j]) / dist));
        double uL = b * U[i0] + (1.0 - b) * U[s];
        if (j > 0 && uL < S[j - 1])
            uL = S[j - 1];
        else if (uL > U[s] - gap)
            uL = U[s] - gap;
        double uR = b * U[s + 1] + (1.0 - b) * U[s];
        if (j < c && uR > S[j + 1])
            uR = S[j + 1];
        else if (uR < U[s] + gap)
            uR = U[s] + gap;
        queue[nq++] = uL;
        queue[nq++] = uR;
        w.E[j] = budget;
    }
    if (nq > 0) {
        // The refinement takes its knots in ascending order.
        std::sort(queue, queue + nq);
        KnotVector X{nq - 1, queue};
        if (N_toocrf(K, &X, K, w.ls, w.ls) && out_of_memory()) return 1;
    }
    if (runs == 0) return 0;
    *changed = true;
    // Collect the corner values of the refined curve first: each removal
    // changes the knot vector in place.
    const double *V = K->knt->U;
    const long mv = K->knt->m;
    long nr = 0;
    for (long e = q + 1; e <= mv - q - 1;) {
        long s = e;
        while (s + 1 <= mv - q - 1 && V[s + 1] == V[e]) ++s;
        if (s - e + 1 >= q) queue[nr++] = V[e];
        e = s + 1;
    }
    for (long r = 0; r < nr; ++r) {
        long removed = 0;
        if (N_toocrm(K, queue[r], 1, DBL_MAX, &removed, K, w.ls) && out_of_memory()) return 1;
    }
    return 0;
}

// Stage 10: a degree-2 curve with end conditions gets its end tangents
// back by projecting its second and second-to-last control points onto the
// end tangent lines (a middle knot first when it has only three).
short restore_end_tangents(Fit &w, Curve *K) {
    if (K->p != 2 || !w.ends) return 0;
    if (K->pol->n == 2) {
        const double mid = 0.5 * (K->knt->U[0] + K->knt->U[K->knt->m]);
        if (N_toocki(K, mid, 1, K, w.ls, w.ls)) return 1;
    }
    const long n = K->pol->n;
    Line L;
    Point X;
    double t = 0.0;
    short found = 0;
    G_makln2(&L, w.R[0], w.D0, 0);
    if (!G_prjpln(L, euclid(K->pol->Pw[1]), &X, &t, &found)) K->pol->Pw[1] = plain(X);
    G_makln2(&L, w.R[w.c], w.Dn, 0);
    if (!G_prjpln(L, euclid(K->pol->Pw[n - 1]), &X, &t, &found))
        K->pol->Pw[n - 1] = plain(X);
    return 0;
}

// Stage 8 with a check: the corners are smoothed within tolMax and the
// errors measured again, since removing a corner knot also moves the curve
// at the samples beside the corner. A smoothing that leaves a sample
// outside its tolerances is tried again with the rounding confined closer
// to the corners (a quarter of the budget each time); after the last try
// the corners stay as they were.
constexpr int kCornerTries = 4;

short smooth_and_measure(Fit &w, Curve *K) {
    Stage before;
    if (keep(w, K, before)) return 1;
    double budget = w.tolMax;
    for (int t = 0; t < kCornerTries; ++t, budget *= 0.25) {
        bool changed = false, over = false;
        if (smooth_corners(w, K, budget, &changed)) return 1;
        if (!changed) return 0;
        if (measure(w, K, &over)) return 1;
        if (!over) return 0;
        if (fall_back(w, K, before)) return 1;
    }
    return 0;
}

// Stages 9 and 10, then the measurement of the result: when the end
// tangents moved a sample outside its tolerances, the curve before the
// final reduction is taken instead, and when even that misses the
// tolerances the fit ends with error 12.
short finish(Fit &w, Curve *K) {
    Stage smoothed;
    if (keep(w, K, smoothed)) return 1;
    if (N_fitcra(K, w.S, w.E, w.c, w.tolMax) || restore_end_tangents(w, K)) return 1;
    bool over = false;
    if (measure(w, K, &over)) return 1;
    if (!over) return 0;
    if (fall_back(w, K, smoothed) || restore_end_tangents(w, K) || measure(w, K, &over)) return 1;
    return over ? fail(KW_ERR_ITERATION, kName) : 0;
}

// Stages 1 to 10 on the samples of w; K receives the fitted curve (on w.ls).
short run(Fit &w, Point *ts, Point *te, Curve *K) {
    if (node_values(w) || feature_points(w) || end_conditions(w, ts, te) || resample(w) ||
        fitting_parameters(w))
        return 1;
    U_inicur(K);
    if (quadratic_interpolant(w, K)) return 1;
    // The degree-2 curve is kept: a refit that leaves a sample outside its
    // tolerances gives way to it.
    Stage quadratic;
    bool refitted = false, over = false;
    if (keep(w, K, quadratic) || refit(w, K, &refitted) || measure(w, K, &over)) return 1;
    if (over && refitted && (fall_back(w, K, quadratic) || measure(w, K, &over))) return 1;
    if (over) return fail(KW_ERR_ITERATION, kName);
    return smooth_and_measure(w, K) || finish(w, K);
}

// The samples of a refinement round: the given ones with the midpoints of
// the stretches where the curve strays from the evaluated one.
struct Round {
    Point *Q;
    double *T;
    double *F;
    long n;
};

// The curve between the samples: the evaluated point at the middle curve
// parameter of every pair of consecutive working samples of the fit must
// lie within tolDistance of K (its nearest point, by inversion from the
// middle fitting value). Where one does not, it joins the samples: next
// receives the working samples with those midpoints (fitting parameters
// recomputed with modes 2 and 3) and *added the number of new samples.
short check_between(Fit &w, Curve *K, Round &next, long *added) {
    const long n = w.c;
    const Point *R = w.R;
    const double *T = w.Tr;
    Point *M = S_getp1d(n - 1, w.ls);
    double *tm = M ? S_getr1d(n - 1, w.ls) : nullptr;
    long *strays = tm ? S_geti1d(n - 1, w.ls) : nullptr;
    if (!strays) return 1;
    long count = 0;
    for (long i = 0; i < n; ++i) {
        strays[i] = 0;
        tm[i] = 0.5 * (T[i] + T[i + 1]);
        if (!(tm[i] > T[i] && tm[i] < T[i + 1])) continue;
        if (w.f(tm[i], &M[i])) return 1;
        const double guess = 0.5 * (w.S[i] + w.S[i + 1]);
        Point at;
        if (N_curevn(K, guess, KW_SIDE_RIGHT, &at)) return 1;
        double u = guess;
        Point near = at;
        if (N_gprpin(K, guess, w.eps, 1e-6, &u, &near, M[i]) && out_of_memory()) return 1;
        const double e = std::min(distance(M[i], at), distance(M[i], near));
        if (!(e <= w.tolD * (1.0 + kLimitSlack))) {
            strays[i] = 1;
            ++count;
        }
    }
    *added = count;
    if (count == 0) return 0;
    const long nn = n + count;
    next.Q = S_getp1d(nn, w.ls);
    next.T = next.Q ? S_getr1d(nn, w.ls) : nullptr;
    next.F = next.T ? S_getr1d(nn, w.ls) : nullptr;
    if (!next.F) return 1;
    long k = 0;
    for (long i = 0; i <= n; ++i) {
        next.Q[k] = R[i];
        next.T[k++] = T[i];
        if (i < n && strays[i]) {
            next.Q[k] = M[i];
            next.T[k++] = tm[i];
        }
    }
    next.n = nn;
    // Chord and centripetal modes: a midpoint takes the middle fitting
    // value of its pair, and every other sample keeps its own, so the
    // caller's samples stay at the fitting parameters they were given.
    if (w.mode == KW_FITPAR_CHORD || w.mode == KW_FITPAR_CENTRIPETAL) {
        k = 0;
        for (long i = 0; i <= n; ++i) {
            next.F[k++] = w.S[i];
            if (i < n && strays[i]) next.F[k++] = 0.5 * (w.S[i] + w.S[i + 1]);
        }
    }
    return 0;
}

// The bounds of the refinement: each round adds the midpoints of every
// stretch that strays; a curve that still strays after the last round, or
// whose samples would pass the bound, ends the fit with error 12. The
// samples may grow to eight times the given ones (the sampler sized those
// from the curve and the tolerance; the stretches between feature points
// and the spans of the refit each add a few), at least 4096 and at most
// 65536, and the rounds to 4 plus the doublings from 4096 to that bound.
constexpr long kMinSampleBound = 1L << 12;
constexpr long kMaxSampleBound = 1L << 16;

struct RefineBounds {
    long samples;
    int rounds;
};

RefineBounds refine_bounds(long n) {
    RefineBounds b{kMinSampleBound, 4};
    const long wanted = 8 * (n + 1);
    b.samples = std::min(kMaxSampleBound, std::max(kMinSampleBound, wanted));
    for (long s = kMinSampleBound; s < b.samples; s *= 2) ++b.rounds;
    return b;
}

}  // namespace

extern "C" {

short N_apppcf(Point *points, long n, CurveEvaluator evaluator, Point *startTangent,
               Point *endTangent, double *parameters, short mode, double *fitting,
               FittingParameterFunction parameterFunction, short p, double tolDistance,
               double tolParameter, double eps, Curve *out, AllocationStack *stack) {
    if (p < 2 || n < 2 || mode < KW_FITPAR_CHORD || mode > KW_FITPAR_FUNCTION)
        return fail(KW_ERR_ARGUMENT, kName);
    // Distances at least 0: a bound that is not a number fails no test, so
    // every knot removal would pass it.
    if (!(tolDistance >= 0.0) || !(tolParameter >= 0.0) || !(eps >= 0.0))
        return fail(KW_ERR_ARGUMENT, kName);
    // The arrays and callbacks the mode reads must be there.
    const bool by_chord = mode == KW_FITPAR_CHORD || mode == KW_FITPAR_CENTRIPETAL;
    if (!points || !parameters || !evaluator || (by_chord && !fitting) ||
        (mode == KW_FITPAR_FUNCTION && !parameterFunction))
        return fail(KW_ERR_ARGUMENT, kName);
    // A tolerance below the rounding of the samples works as that floor.
    double size = 0.0;
    for (long i = 0; i <= n; ++i) {
        const Point &Q = points[i];
        size = std::max(size, std::max(std::fabs(Q.x), std::fabs(Q.y)));
        if (!knotwork::detail::is_absent_z(Q.z)) size = std::max(size, std::fabs(Q.z));
    }
    if (!std::isfinite(size)) return fail(KW_ERR_ARGUMENT, kName);
    tolDistance = std::max(tolDistance, kToleranceFloor * size);
    tolParameter = std::max(tolParameter, kToleranceFloor * size);
    knotwork::detail::SettingGuard<long> guard(ITLIM);
    ITLIM = 4;
    // The reports of tolerated failures on the way (a refit, an inversion)
    // do not outlive a success.
    const ErrorState entry = NERR;
    LocalStack own;
    const RefineBounds bounds = refine_bounds(n);
    Round now{points, parameters, fitting, n};
    for (int round = 0;; ++round) {
        Fit w{now.Q,
              now.n,
              evaluator,
              now.T,
              mode,
              now.F,
              parameterFunction,
              p,
              tolDistance,
              tolParameter,
              eps,
              std::min(tolDistance, tolParameter),
              std::max(tolDistance, tolParameter),
              own};
        w.limit = w.tolMax * (1.0 + kLimitSlack);
        Curve K;
        if (run(w, startTangent, endTangent, &K)) return 1;
        Round next{nullptr, nullptr, nullptr, 0};
        long added = 0;
        if (check_between(w, &K, next, &added)) return 1;
        if (added == 0) {
            const short st = K.p < p ? N_toocde(&K, p - K.p, out, own, stack)
                                     : U_curcop(&K, out, stack);
            if (st) return 1;
            NERR = entry;
            return 0;
        }
        if (round + 1 >= bounds.rounds || next.n > bounds.samples)
            return fail(KW_ERR_ITERATION, kName);
        now = next;
    }
}

}  // extern "C"
