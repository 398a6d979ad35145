// Polylines of trim curves: the chord error of a parameter interval of a
// trim curve mapped onto the surface, and the march that cuts a trim curve
// into chords whose images stay within the chord tolerance.
#include <algorithm>
#include <cmath>

#include "core/geom_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::combine;
using knotwork::detail::difference;
using knotwork::detail::distance;
using knotwork::detail::dot;
using knotwork::detail::euclid;
using knotwork::detail::fail;
using knotwork::detail::length;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_TESPTC";
// Largest image of the chord tolerance in the parameter domain, as a
// fraction of the diagonal of the curve's box.
constexpr double kParameterFraction = 0.01;

// The curve's (x, y) at t clamped into the surface's parameter rectangle.
short domain_point(Surface *surface, Curve *curve, double t, double *u, double *v) {
    Point P;
    if (N_curevn(curve, t, 1, &P) != 0) return 1;
    *u = P.x;
    *v = P.y;
    U_surpcl(surface, u, v);
    return 0;
}

// The polyline arrays on the caller's stack, doubling when full.
struct Polyline {
    double *u = nullptr, *v = nullptr;
    long cap = -1;
    long last = -1;

    short allocate(long c, AllocationStack *s) {
        u = S_getr1d(c, s);
        v = u ? S_getr1d(c, s) : nullptr;
        if (!v) return 1;
        cap = c;
        return 0;
    }
    // Room for index k.
    short reserve(long k, AllocationStack *s) {
        if (k <= cap) return 0;
        long c = cap;
        while (c < k) c = 2 * c + 1;
        if (U_ralr1d(&u, cap, c, s) || U_ralr1d(&v, cap, c, s)) return 1;
        cap = c;
        return 0;
    }
};

// The shortcut of a straight trim on a bilinear patch that is affine: the
// corner edges at (0, 0) meet at a right angle and the net is a
// parallelogram within tol, so the image of a straight line is straight.
bool affine_right_angled(Surface *surface, double tol) {
    ControlPoint **P = surface->net->Pw;
    const Point P00 = euclid(P[0][0]), P10 = euclid(P[1][0]);
    const Point P01 = euclid(P[0][1]), P11 = euclid(P[1][1]);
    const Point A = difference(P00, P10), B = difference(P00, P01);
    const double ab = dot(A, B), la = length(A) * length(B);
    if (M_chkfop(ab, la, 4) != 0) return false;
    if (!(std::fabs(ab) / la < 0.002)) return false;
    const Point twist{P00.x - P10.x - P01.x + P11.x, P00.y - P10.y - P01.y + P11.y,
                      P00.z - P10.z - P01.z + P11.z};
    return length(twist) <= tol;
}

// Number of chords to start from, as a double clamped to [1, 2^31 - 1]
// (a length that is not a number gives 1).
double first_count(double len, double w) {
    const double n0 = std::trunc(len / std::sqrt(w));
    if (!(n0 >= 1.0)) return 1.0;
    return std::min(n0, 2147483647.0);
}

// The length of the curve's image, sampled with p steps per knot span.
short image_length(Surface *surface, Curve *curve, double *len) {
    const short p = curve->p;
    const long m = curve->knt->m;
    const double *U = curve->knt->U;
    const double end = U[m];
    Point prev;
    if (N_suresc(surface, curve, U[0], &prev) != 0) return 1;
    double from = U[0], sum = 0.0;
    for (long j = p + 1; j <= m; ++j) {
        if (j < m && U[j + 1] == U[j]) continue;  // the last of a run
        if (!(U[j] > from)) continue;
        for (short k = 1; k <= p; ++k) {
            const double t = std::min(from + (U[j] - from) * k / p, end);
            Point Q;
            if (N_suresc(surface, curve, t, &Q) != 0) return 1;
            sum += distance(prev, Q);
            prev = Q;
        }
        from = U[j];
    }
    *len = sum;
    return 0;
}

}  // namespace

extern "C" {

short N_tespae(Surface *surface, Curve *curve, double t0, double t1, double *err) {
    const double s[4] = {t0, (2.0 * t0 + t1) / 3.0, (t0 + 2.0 * t1) / 3.0, t1};
    double qu[4], qv[4];
    Point S[4];
    for (int k = 0; k < 4; ++k) {
        if (domain_point(surface, curve, s[k], &qu[k], &qv[k]) != 0) return 1;
        if (N_surevn(surface, qu[k], qv[k], 1, 1, &S[k]) != 0) return 1;
    }
    Point mid;
    if (N_surevn(surface, 0.5 * (qu[0] + qu[3]), 0.5 * (qv[0] + qv[3]), 1, 1, &mid) != 0)
        return 1;
    ControlPoint P[4];
    if (B_gcubin(S, P) != 0) return 1;
    Point C[4];
    for (int k = 0; k < 4; ++k) C[k] = euclid(P[k]);
    double d1 = 0.0, d2 = 0.0;
    if (G_dispab(C[1], C[0], C[3], &d1) != 0 || G_dispab(C[2], C[0], C[3], &d2) != 0) return 1;
    // The cubic's middle point, 0.125 C0 + 0.375 C1 + 0.375 C2 + 0.125 C3.
    const Point cm = combine(0.125, combine(1.0, C[0], 1.0, C[3]), 0.375, combine(1.0, C[1], 1.0, C[2]));
    *err = std::max({d1, d2, distance(mid, cm)});
    return 0;
}

short N_tesptc(Surface *surface, Curve *curve, double tol, double **u, double **v, long *n,
               AllocationStack *stack) {
    if (!(tol >= MTOL)) return fail(KW_ERR_TESSELLATION, kName);
    ControlPoint *Pw = curve->pol->Pw;
    const long np = curve->pol->n;
    if (curve->p == 1 && surface->net->n == 1 && surface->net->m == 1 &&
        affine_right_angled(surface, tol)) {
        double *pu = S_getr1d(np, stack);
        double *pv = pu ? S_getr1d(np, stack) : nullptr;
        if (!pv) return 1;
        for (long i = 0; i <= np; ++i) {
            const Point P = euclid(Pw[i]);
            pu[i] = P.x;
            pv[i] = P.y;
        }
        *u = pu;
        *v = pv;
        *n = np;
        return 0;
    }
    *n = -1;

    // The working tolerance w, capped so that its image in the parameter
    // domain stays a small part of the curve's extent.
    Box box;
    if (N_curbox(curve, &box) != 0) return 1;
    const double diag = std::sqrt((box.xmax - box.xmin) * (box.xmax - box.xmin) +
                                  (box.ymax - box.ymin) * (box.ymax - box.ymin) +
                                  (box.zmax - box.zmin) * (box.zmax - box.zmin));
    double u0, u1, v0, v1;
    U_surpar(surface, &u0, &u1, &v0, &v1);
    const double ratio = std::max(u1 - u0, v1 - v0) / std::max(TES_LENU, TES_LENV);
    double w = tol;
    if (w * ratio > kParameterFraction * diag) w = kParameterFraction * diag / ratio;
    if (!(w >= MTOL)) w = MTOL;
    const double h = 0.5 * w;

    LocalStack local;
    Curve **pieces = nullptr;
    long last_piece = -1;
    if (N_tooccp(curve, &pieces, &last_piece, local) != 0) return 1;
    double len = 0.0;
    if (image_length(surface, curve, &len) != 0) return 1;
    double ca = 0.0, cb = 0.0;
    U_curpar(curve, &ca, &cb);
    const double n0 = first_count(len, w);
    const double s1 = (cb - ca) / n0;
    const double K = (n0 < 10.0) ? 3.0 * n0 : 2.0 * n0;

    Polyline out;
    if (out.allocate(static_cast<long>(std::min(K, 4096.0)), stack)) return 1;
    if (domain_point(surface, curve, ca, &out.u[0], &out.v[0]) != 0) return 1;
    out.last = 0;
    double t0 = ca, s = s1, e = 0.0;

    for (long pc = 0; pc <= last_piece; ++pc) {
        Curve *piece = pieces[pc];
        const bool last_one = (pc == last_piece);
        double a = 0.0, b = 0.0;
        U_curpar(piece, &a, &b);
        double m = s1;
        if (pc > 0 && e / h < 0.001 && s / s1 < 0.001) s = s1;
        double t1 = std::min(t0 + s1, b);
        while (t1 <= b && t1 > t0) {
            // Grow the chord while its error stays below h.
            bool skip_piece = false;
            for (;;) {
                if (N_tespae(surface, piece, t0, t1, &e) != 0) {
                    // An exhausted heap is an error wherever the chord ends.
                    if (NERR.code == KW_ERR_MEMORY) return 1;
                    if (t1 < b) {
                        e = 0.0;
                    } else if (t0 > a) {
                        return 1;
                    } else {
                        // The whole piece cannot be measured: acceptable only
                        // when its image is shorter than w.
                        Point A, B;
                        if (N_suresc(surface, piece, a, &A) || N_suresc(surface, piece, b, &B))
                            return 1;
                        if (distance(A, B) > w) return fail(KW_ERR_NUMERIC, kName);
                        if (last_piece == 0) {
                            if (U_ralr1d(&out.u, out.cap, 0, stack) ||
                                U_ralr1d(&out.v, out.cap, 0, stack))
                                return 1;
                            *u = out.u;
                            *v = out.v;
                            *n = 0;
                            return 0;
                        }
                        if (!last_one) {
                            skip_piece = true;
                            break;
                        }
                        e = 0.5 * (w + h);
                    }
                }
                if (!(e < h && t1 < b)) break;
                t1 = std::min(t1 + s, b);
            }
            if (skip_piece) {
                t0 = b;
                break;
            }
            s = t1 - t0;
            m = std::min(m, s);
            // Refine by halving until h <= e < w (or the chord ends the piece
            // with e < w). Halving stops before the step would be shorter
            // than PTOL (b - a) or would no longer move t1.
            while (!(e < w && (e >= h || t1 == b))) {
                const double half = 0.5 * s;
                const double next = (e >= w) ? std::max(t1 - half, a) : std::min(t1 + half, b);
                if (half < PTOL * (b - a) || next == t1) {
                    if (e >= w) return fail(KW_ERR_NUMERIC, kName);
                    break;
                }
                s = half;
                m = std::min(m, s);
                t1 = next;
                if (N_tespae(surface, piece, t0, t1, &e) != 0) return 1;
            }
            // Accept the chord.
            const long k = out.last + 1;
            if (out.reserve(k, stack)) return 1;
            if (0.01 * m >= b - t1) t1 = b;
            if (domain_point(surface, piece, t1, &out.u[k], &out.v[k]) != 0) return 1;
            const bool same = std::fabs(out.u[k] - out.u[k - 1]) < PTOL &&
                              std::fabs(out.v[k] - out.v[k - 1]) < PTOL;
            if (t0 == a && t1 == b && same) {
                // The whole piece maps to one point.
                if (last_piece == 0) {
                    if (U_ralr1d(&out.u, out.cap, k - 1, stack) ||
                        U_ralr1d(&out.v, out.cap, k - 1, stack))
                        return 1;
                    *u = out.u;
                    *v = out.v;
                    *n = k - 1;
                    return 0;
                }
                if (last_one) {  // the polyline still ends at the curve's end
                    out.u[k - 1] = out.u[k];
                    out.v[k - 1] = out.v[k];
                }
            } else {
                if (!(t1 < b && same)) out.last = k;  // a repeated inner point is dropped
                s = t1 - t0;
                m = std::min(m, s);
            }
            t0 = t1;
            t1 = std::min(t0 + s, b);
        }
    }
    if (out.last < out.cap &&
        (U_ralr1d(&out.u, out.cap, out.last, stack) || U_ralr1d(&out.v, out.cap, out.last, stack)))
        return 1;
    *u = out.u;
    *v = out.v;
    *n = out.last;
    return 0;
}

}  // extern "C"
