// Crossings of a closed trim polyline with one side of a subdivision box:
// a tolerant segment intersection, the side-of-line test, the corner
// filter, the growth of the four crossing arrays, and the scan that lists
// and classifies the crossings in the side's direction of travel.
#include <algorithm>
#include <cmath>

#include "core/internal.h"
#include "core/overflow_guard.h"

namespace {

using knotwork::detail::division_unsafe;
using knotwork::detail::fail;
using knotwork::detail::greater;
using knotwork::detail::lesser;
using knotwork::detail::LocalStack;

// The four arrays of a crossing list.
struct Crossings {
    double *u = nullptr, *v = nullptr;
    long *seg = nullptr;
    short *code = nullptr;
    long cap = -1;
    long last = -1;

    short append(double x, double y, long s, short c, AllocationStack *stack) {
        if (L_ralarr(&u, &v, &seg, &code, &cap, last + 1, stack)) return 1;
        ++last;
        u[last] = x;
        v[last] = y;
        seg[last] = s;
        code[last] = c;
        return 0;
    }
};

// The directed side P0 -> P1 with its end perpendiculars.
struct Side {
    double ua, va, ub, vb, len, tol;
    short code;

    bool left(double x, double y) const { return L_sitest(ua, va, ub, vb, x, y) == 1; }
    bool beyond(int corner, double x, double y) const {
        if (corner == 1) return L_sitest(ua, va, ua + (vb - va), va + (ua - ub), x, y) == 2;
        return L_sitest(ub, vb, ub + (va - vb), vb + (ub - ua), x, y) == 2;
    }
    bool u_side() const { return code != 3 && code != 4; }
};

// Where the segment A-B meets the line through the side's corner (1: P0,
// 2: P1) perpendicular to the side (the neighbouring side's line): 0 when
// the segment runs parallel to it, 2 when the segment ends before it, else
// 1 with the crossing's offset from the corner towards the box interior
// (left of the side).
int neighbour_offset(const Side &S, int corner, double au, double av, double bu, double bv,
                     double *offset) {
    const double cu = (corner == 1) ? S.ua : S.ub, cv = (corner == 1) ? S.va : S.vb;
    const double du = S.vb - S.va, dv = S.ua - S.ub;  // perpendicular, side length
    const double eu = bu - au, ev = bv - av;
    const double w = eu * dv - ev * du;
    if (!(std::fabs(w) > 0.0) || !(S.len > 0.0)) return 0;
    const double mu = ((cu - au) * dv - (cv - av) * du) / w;
    if (mu < 0.0 || mu > 1.0) return 2;
    const double xu = au + mu * eu - cu, xv = av + mu * ev - cv;
    *offset = (xu * (S.va - S.vb) + xv * (S.ub - S.ua)) / S.len;
    return 1;
}

// True when the segment crosses the neighbouring side's line farther than
// tol from the corner on the box's side of it (on the neighbouring side).
bool crosses_neighbour_apart(const Side &S, int corner, double au, double av, double bu,
                             double bv) {
    double x = 0.0;
    return neighbour_offset(S, corner, au, av, bu, bv, &x) == 1 && x > S.tol;
}

// True when the neighbouring side cannot record the segment's crossing:
// the segment ends before that side's line, or crosses it farther than tol
// beyond the corner, outside the box.
bool missed_by_neighbour(const Side &S, int corner, double au, double av, double bu,
                         double bv) {
    double x = 0.0;
    const int k = neighbour_offset(S, corner, au, av, bu, bv, &x);
    return k == 2 || (k == 1 && x < -S.tol);
}

// The code of a polyline vertex on the side from its next and previous
// neighbours; corner 0 away from the side's ends, else 1 (P0) or 2 (P1).
short vertex_code(const Side &S, int corner, double nx, double ny, double px, double py) {
    const bool nl = S.left(nx, ny), pl = S.left(px, py);
    if (!nl && !pl) return 5;
    if (corner == 0) {
        if (nl && pl) return 4;
        return nl ? 1 : -1;
    }
    const bool nb = S.beyond(corner, nx, ny), pb = S.beyond(corner, px, py);
    if (nl && pl) {
        if (!nb && pb) return 1;
        if (nb && !pb) return -1;
        return 4;
    }
    return (nl && !nb) ? 1 : -1;
}

// Position along the side's direction of travel.
double travel(const Side &S, double u, double v) {
    switch (S.code) {
        case 1: return -v;
        case 3: return u;
        case 4: return -u;
        default: return v;
    }
}

// The crossing lies beyond an end of the side that is on the domain
// boundary (exact comparisons with the domain bounds).
bool dropped_at_domain_end(const Side &S, double s) {
    switch (S.code) {
        case 3: return (S.ua == TES_UMIN && s < S.tol) || (S.ub == TES_UMAX && s > S.len);
        case 4: return (S.ua == TES_UMAX && s < S.tol) || (S.ub == TES_UMIN && s > S.len);
        case 1: return (S.va == TES_VMAX && s < S.tol) || (S.vb == TES_VMIN && s > S.len);
        default: return (S.va == TES_VMIN && s < S.tol) || (S.vb == TES_VMAX && s > S.len);
    }
}

}  // namespace

extern "C" {

long N_teslsi(double a0u, double a0v, double a1u, double a1v, double b0u, double b0v,
              double b1u, double b1v, double tol, double *x, double *y, double *t, double *s) {
    if (lesser(a0u, a1u) - tol >= greater(b0u, b1u) + tol ||
        lesser(b0u, b1u) - tol >= greater(a0u, a1u) + tol ||
        lesser(a0v, a1v) - tol >= greater(b0v, b1v) + tol ||
        lesser(b0v, b1v) - tol >= greater(a0v, a1v) + tol)
        return 0;
    const double dau = a1u - a0u, dav = a1v - a0v, dbu = b1u - b0u, dbv = b1v - b0v;
    const double w = dau * dbv - dav * dbu;
    if (!(std::fabs(w) >= LTOL)) return 0;
    const double cu = b0u - a0u, cv = b0v - a0v;
    const double tn = cu * dbv - cv * dbu;
    if (division_unsafe(tn, w)) return 0;
    const double tt = tn / w;
    *t = tt;
    const double la = std::sqrt(dau * dau + dav * dav);
    if (tt < 0.0 && -tt * la > tol) return 0;
    if (tt > 1.0 && (tt - 1.0) * la > tol) return 0;
    const double sn = cu * dav - cv * dau;
    if (division_unsafe(sn, w)) return 0;
    const double ss = sn / w;
    *s = ss;
    const double lb = std::sqrt(dbu * dbu + dbv * dbv);
    if (ss < 0.0 && -ss * lb > tol) return 0;
    if (ss > 1.0 && (ss - 1.0) * lb > tol) return 0;
    *x = 0.5 * ((a0u + tt * dau) + (b0u + ss * dbu));
    *y = 0.5 * ((a0v + tt * dav) + (b0v + ss * dbv));
    return 1;
}

short L_sitest(double x0, double y0, double x1, double y1, double px, double py) {
    return ((x1 - x0) * (py - y0) - (y1 - y0) * (px - x0) >= 0.0) ? 1 : 2;
}

void L_overlp(double px, double py, double ua, double va, double ub, double vb, double tol,
              short side, short which, short *accept) {
    if (which != 1 && which != 2) return;
    const double cu = (which == 1) ? ua : ub, cv = (which == 1) ? va : vb;
    if ((side == 1 || side == 2) && std::fabs(py - cv) < tol) *accept = 0;
    if ((side == 3 || side == 4) && std::fabs(px - cu) < tol) *accept = 0;
}

short L_ralarr(double **u, double **v, long **segment, short **code, long *capacity, long need,
               AllocationStack *stack) {
    if (*capacity >= need) return 0;
    const long grown = std::max(2 * *capacity, need);
    if (U_ralr1d(u, *capacity, grown, stack) || U_ralr1d(v, *capacity, grown, stack) ||
        U_rali1d(segment, *capacity, grown, stack) || U_ralf1d(code, *capacity, grown, stack))
        return 1;
    *capacity = grown;
    return 0;
}

short N_teslpi(double ua, double va, double ub, double vb, short side, double *U, double *V,
               long n, double lumin, double lumax, double lvmin, double lvmax, double tol,
               double **outU, double **outV, long **outSeg, short **outCode, long *outLast,
               AllocationStack *stack) {
    static const char *const name = "N_TESLPI";
    Side S{ua, va, ub, vb, std::hypot(ub - ua, vb - va), tol, side};
    // Work arrays sized from the side's share of the loop's extent.
    const double W = std::max(lumax - lumin, lvmax - lvmin);
    const double share = (W > 0.0) ? static_cast<double>(n) * S.len / W : static_cast<double>(n);
    const long c = ((share < static_cast<double>(n)) ? static_cast<long>(share) : n) + 5;
    LocalStack local;
    Crossings X;
    X.u = S_getr1d(c, local);
    X.v = X.u ? S_getr1d(c, local) : nullptr;
    X.seg = X.v ? S_geti1d(c, local) : nullptr;
    X.code = X.seg ? S_getf1d(c, local) : nullptr;
    if (!X.code) return 1;
    X.cap = c;

    auto meets = [&](long i, double *x, double *y, double *t, double *s) {
        return N_teslsi(U[i], V[i], U[i + 1], V[i + 1], ua, va, ub, vb, tol, x, y, t, s) != 0;
    };
    // The segments whose box lies more than 2 tol from the side's box have
    // no crossing (the first test of N_teslsi, in the same arithmetic), and
    // a start vertex off the side's line: they are passed over here without
    // a call.
    const double su0 = lesser(ua, ub), su1 = greater(ua, ub);
    const double sv0 = lesser(va, vb), sv1 = greater(va, vb);
    auto passed_over = [&](long k) {
        const double u0 = U[k], u1 = U[k + 1], v0 = V[k], v1 = V[k + 1];
        const bool apart = lesser(u0, u1) - tol >= su1 + tol || su0 - tol >= greater(u0, u1) + tol ||
                           lesser(v0, v1) - tol >= sv1 + tol || sv0 - tol >= greater(v0, v1) + tol;
        if (!apart) return false;
        const bool on = S.u_side() ? std::fabs(u0 - ua) < tol && sv0 < v0 && v0 < sv1
                                   : std::fabs(v0 - va) < tol && su0 < u0 && u0 < su1;
        return !on;
    };
    long last = n - 1;
    long i = 0;
    while (i <= last) {
        while (i <= last && passed_over(i)) ++i;
        if (i > last) break;
        double x = 0.0, y = 0.0, t = 0.0, s = 0.0;
        bool found = meets(i, &x, &y, &t, &s);
        if (found) {
            s *= S.len;
            if ((s < -0.01 * tol || s - S.len > 0.01 * tol) && dropped_at_domain_end(S, s))
                found = false;
        }
        if (!found) {
            // A vertex on the side's line inside its span (a run along it).
            const bool on = S.u_side()
                                ? std::fabs(U[i] - ua) < tol && lesser(va, vb) < V[i] &&
                                      V[i] < greater(va, vb)
                                : std::fabs(V[i] - va) < tol && lesser(ua, ub) < U[i] &&
                                      U[i] < greater(ua, ub);
            if (on) {
                short code = 5;
                double cx, cy, ct, cs;
                if (i == 0 && n >= 2 && meets(n - 1, &cx, &cy, &ct, &cs)) {
                    code = S.left(U[n - 1], V[n - 1]) ? -1 : 5;
                    last = n - 2;
                }
                if (X.append(U[i], V[i], i, code, local)) return 1;
            }
            ++i;
            continue;
        }
        const double seglen = std::hypot(U[i + 1] - U[i], V[i + 1] - V[i]);
        t *= seglen;
        const int corner = (s < tol) ? 1 : (s > S.len - tol) ? 2 : 0;
        // Each case names the points tested against the corner (both must
        // be beyond to reject when two are named), the probe of the corner
        // filter, the recorded segment and code, and the next index.
        long seg = 0, probe = 0, next = i + 1;
        long tested[2] = {-1, -1};
        short code = 0;
        if (tol <= t && t <= seglen - tol) {
            const bool l = S.left(U[i + 1], V[i + 1]);
            seg = i % n;
            tested[0] = l ? i + 1 : i;
            probe = i + 1;
            code = l ? 1 : -1;
        } else if (t < tol) {
            seg = i % n;
            probe = i + 1;
            double cx, cy, ct, cs;
            if (i == 0 && n >= 2 && meets(n - 1, &cx, &cy, &ct, &cs)) {
                tested[0] = 1;
                tested[1] = n - 1;
                code = vertex_code(S, corner, U[1], V[1], U[n - 1], V[n - 1]);
            } else {
                tested[0] = i + 1;
                code = S.left(U[i + 1], V[i + 1]) ? 1 : 5;
            }
            if (i == 0) last = n - 2;
        } else {
            seg = (i + 1) % n;
            double cx, cy, ct, cs;
            if (i < n - 1 && meets(i + 1, &cx, &cy, &ct, &cs)) {
                tested[0] = i;
                tested[1] = i + 2;
                probe = i + 2;
                code = vertex_code(S, corner, U[i + 2], V[i + 2], U[i], V[i]);
            } else {
                tested[0] = i;
                probe = i;
                code = S.left(U[i], V[i]) ? -1 : 5;
            }
            next = i + 2;
        }
        short accept = 1;
        // A segment through the side near a corner that comes from beyond
        // the corner but crosses the neighbouring side's line farther than
        // tol from the corner crosses both sides, and the neighbouring side
        // records its own crossing: this one stays.
        // The same test for a crossing of the side's line just beyond the
        // corner: the segment passes outside the corner and enters through
        // the neighbouring side only, which records that crossing; this one
        // would count the entry twice.
        const bool apart = corner != 0 && tol <= t && t <= seglen - tol &&
                           crosses_neighbour_apart(S, corner, U[i], V[i], U[i + 1], V[i + 1]);
        const bool own = apart && s >= 0.0 && s <= S.len;
        if (apart && !own) accept = 0;
        if (corner != 0 && !own && accept) {
            bool all_beyond = true;
            for (long k : tested)
                if (k >= 0) all_beyond = all_beyond && S.beyond(corner, U[k], V[k]);
            // The points beyond the corner, or the probe within tol of the
            // neighbouring side's line: that side records the crossing,
            // unless the segment crosses this side inside its span and the
            // neighbouring side cannot record it (the segment passes the
            // corner within tol inside the box).
            const bool only_here =
                s >= 0.0 && s <= S.len &&
                missed_by_neighbour(S, corner, U[i], V[i], U[i + 1], V[i + 1]);
            if (all_beyond && !only_here) accept = 0;
            if (accept && !only_here) L_overlp(U[probe], V[probe], ua, va, ub, vb, tol, side, corner, &accept);
        }
        if (accept && X.append(x, y, seg, code, local)) return 1;
        i = next;
    }
    if (side < 1 || side > 4) return fail(KW_ERR_OPTION, name);

    // Stable insertion sort along the direction of travel, then onto the
    // side's line.
    for (long a = 1; a <= X.last; ++a) {
        const double ku = X.u[a], kv = X.v[a];
        const long ks = X.seg[a];
        const short kc = X.code[a];
        long b = a - 1;
        while (b >= 0 && travel(S, X.u[b], X.v[b]) > travel(S, ku, kv)) {
            X.u[b + 1] = X.u[b];
            X.v[b + 1] = X.v[b];
            X.seg[b + 1] = X.seg[b];
            X.code[b + 1] = X.code[b];
            --b;
        }
        X.u[b + 1] = ku;
        X.v[b + 1] = kv;
        X.seg[b + 1] = ks;
        X.code[b + 1] = kc;
    }
    for (long a = 0; a <= X.last; ++a) {
        if (S.u_side())
            X.u[a] = ua;
        else
            X.v[a] = va;
    }
    if (X.last < 0) {
        *outLast = -1;
        return 0;
    }
    double *ru = S_getr1d(X.last, stack);
    double *rv = ru ? S_getr1d(X.last, stack) : nullptr;
    long *rs = rv ? S_geti1d(X.last, stack) : nullptr;
    short *rc = rs ? S_getf1d(X.last, stack) : nullptr;
    if (!rc) return 1;
    std::copy(X.u, X.u + X.last + 1, ru);
    std::copy(X.v, X.v + X.last + 1, rv);
    std::copy(X.seg, X.seg + X.last + 1, rs);
    std::copy(X.code, X.code + X.last + 1, rc);
    *outU = ru;
    *outV = rv;
    *outSeg = rs;
    *outCode = rc;
    *outLast = X.last;
    return 0;
}

}  // extern "C"
