// The constructions shared by the curve extensions (see curve_pieces.h).
#include "extension/curve_pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/bezier_internal.h"

namespace knotwork::detail::ext {

short check_extension_input(Curve *c, const char *name) {
    if (E_curdef(c, name)) return 1;
    if (c->p < 1) return fail(KW_ERR_DEGREE, name);
    return E_kntdef(c->knt, c->p, name);
}

short arc_length(Curve *c, double a, double b, double acc, double *length) {
    return N_gprcle(c, a, b, acc, 2, length);
}

short arc_search(Curve *c, bool start, double D, double du, const char *name, double *ue,
                 double tol) {
    const double U0 = c->knt->U[0];
    const double Um = c->knt->U[c->knt->m];
    // A step below the spacing guard finds nothing the guard would keep,
    // and a step that rounds away would never reach the far end.
    du = std::max(du, kKnotTol * (Um - U0));
    const double far = start ? Um : U0;
    auto measure = [&](double t, double *L) {
        return start ? arc_length(c, U0, t, kPartLengthAcc, L)
                     : arc_length(c, t, Um, kPartLengthAcc, L);
    };
    auto close_enough = [&](double L, bool *met) -> short {
        const double gap = std::fabs(D - L);
        if (M_chkfop(gap, D, 4)) return fail(KW_ERR_NUMERIC, name);
        *met = gap / D < tol;
        return 0;
    };
    double a = start ? U0 : Um, La = 0.0, b = a, Lb = 0.0;
    for (;;) {
        b = a;
        Lb = La;
        a = start ? std::min(a + du, Um) : std::max(a - du, U0);
        if (measure(a, &La)) return 1;
        bool met = false;
        if (close_enough(La, &met)) return 1;
        if (met) {
            *ue = a;
            return 0;
        }
        if (La > D) break;
        if (a == far) {
            *ue = far;
            return 0;
        }
    }
    // False position on the bracket (b, Lb) .. (a, La), Lb <= D < La. The
    // length is far from linear in the parameter on some curves (rational
    // ones above all), so after the first plain steps an end of the bracket
    // that stays put has its residual halved (Illinois): the search then
    // converges on the length instead of stopping at a trial of any length.
    // A bracket that narrows to rounding with the length still unmet is an
    // error, never a piece of the wrong length.
    double rb = Lb - D, ra = La - D;
    int kept = 0;  // +1: a stayed put last time, -1: b did
    for (int it = 0; it < kSearchIterations; ++it) {
        const double t = b + (0.0 - rb) * (a - b) / (ra - rb);
        if (!(t != a && t != b) || !(std::fabs(a - b) > kRounding * (std::fabs(a) + std::fabs(b))))
            break;
        double Lt = 0.0;
        if (measure(t, &Lt)) return 1;
        bool met = false;
        if (close_enough(Lt, &met)) return 1;
        if (met) {
            *ue = t;
            return 0;
        }
        const bool plain = it + 1 < kSearchRefinements;
        if (Lt > D) {
            a = t;
            ra = Lt - D;
            if (kept == -1 && !plain) rb *= 0.5;
            kept = -1;
        } else {
            b = t;
            rb = Lt - D;
            if (kept == 1 && !plain) ra *= 0.5;
            kept = 1;
        }
    }
    return fail(KW_ERR_ITERATION, name);
}

short spacing_guard(Curve *c, bool start, double ue, Reflection *out) {
    const double *U = c->knt->U;
    const double gap = kKnotTol * (U[c->knt->m] - U[0]);
    long s = 0, r = 0;
    if (N_kntfsm(c->knt, c->p, ue, start ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &s, &r)) return 1;
    if (start) {
        if (ue != U[s + 1] && ue - U[s] < gap && U[s] + gap < U[s + 1]) ue = U[s] + gap;
    } else {
        if (ue != U[s] && U[s + 1] - ue < gap && U[s + 1] - gap > U[s]) ue = U[s + 1] - gap;
    }
    *out = Reflection{ue, s, r};
    return 0;
}

short end_leg(const Raw &c, bool start, const char *name, EndLeg *leg) {
    const Point end = euclid(c.P[start ? 0 : c.n]);
    const Point next = euclid(c.P[start ? 1 : c.n - 1]);
    const Point d = difference(end, next);
    const double l = length(d);
    if (!(l > 0.0) || M_chkfop(1.0, l, 4)) return fail(KW_ERR_ZERO_VECTOR, name);
    leg->t = Point{d.x / l, d.y / l, d.z / l};
    leg->l = l;
    return 0;
}

short build_tangent(Curve *in, bool start, const EndLeg &leg, double d, double outer,
                    Curve *out, AllocationStack *e, AllocationStack *f, const char *name) {
    const Raw c = raw_of(in);
    const short p = c.p;
    const ControlPoint &Pe = c.P[start ? 0 : c.n];
    const ControlPoint &Pn = c.P[start ? 1 : c.n - 1];
    const Point E = euclid(Pe);
    const Point target{E.x + d * leg.t.x, E.y + d * leg.t.y, E.z + d * leg.t.z};
    // The new end carries the neighbour's weight, so that the line keeps the
    // curve's end speed also for a rational curve.
    ControlPoint Q = is_rational(Pn) ? weight(Pn.w, target)
                                     : ControlPoint{target.x, target.y, target.z, KW_ABSENT_W};
    if (is_2d(Pe)) Q.wz = KW_ABSENT_Z;
    CurveTarget result;
    if (result.prepare(in, out, rec::Dims1{c.n + p, p, c.m + p}, name, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    double *V = out->knt->U;
    if (start) {
        P[0] = Q;
        for (short j = 1; j < p; ++j) P[j] = combine(1.0 - double(j) / p, Q, double(j) / p, Pe);
        std::copy(c.P, c.P + c.n + 1, P + p);
        long w = repeat_knot(outer, p + 1, V, 0);
        copy_knots(c.U, 1, c.m, V, w);
    } else {
        std::copy(c.P, c.P + c.n + 1, P);
        for (short j = 1; j < p; ++j)
            P[c.n + j] = combine(1.0 - double(j) / p, Pe, double(j) / p, Q);
        P[c.n + p] = Q;
        long w = copy_knots(c.U, 0, c.m - 1, V, 0);
        repeat_knot(outer, p + 1, V, w);
    }
    result.commit();
    return 0;
}

short extend_tangent_to(Curve *in, bool start, double u, Curve *out, AllocationStack *e,
                        AllocationStack *f, const char *name) {
    const Raw c = raw_of(in);
    EndLeg leg;
    if (end_leg(c, start, name, &leg)) return 1;
    // The end speed is p l / (end span); the line covers it over the
    // parameter distance to u.
    const double span = start ? c.U[c.p + 1] - c.U[0] : c.U[c.m] - c.U[c.m - c.p - 1];
    const double reach = start ? c.U[0] - u : u - c.U[c.m];
    const double speed = c.p * leg.l / span;
    if (M_chkfop(speed, reach, 3)) return fail(KW_ERR_NUMERIC, name);
    return build_tangent(in, start, leg, speed * reach, u, out, e, f, name);
}

short build_reflected(Curve *in, bool start, const Reflection &ref, double outer, Curve *out,
                      AllocationStack *e, AllocationStack *f, const char *name) {
    const Raw c = raw_of(in);
    const short p = c.p;
    Plane plane;
    {
        EndLeg leg;
        if (end_leg(c, start, name, &leg)) return 1;
        G_makpln(&plane, euclid(c.P[start ? 0 : c.n]), leg.t);
    }
    // The working curve passes through a control point at ue: ue gets
    // multiplicity p (the input itself when it has it already).
    LocalStack local;
    Curve work = *in;
    long s = ref.s;
    if (ref.r < p) {
        U_inicur(&work);
        if (N_toocki(in, ref.ue, p - ref.r, &work, local, local)) return 1;
        if (!start) s += p - ref.r;
    }
    const Raw W = raw_of(&work);
    const rec::Dims1 d = start ? rec::Dims1{c.n + s, p, c.m + s}
                               : rec::Dims1{c.n + W.n - s + p, p, c.m + W.m - s - 1};
    CurveTarget result;
    if (result.prepare(in, out, d, name, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    double *V = out->knt->U;
    auto mirror = [&](const ControlPoint &X, ControlPoint *Y) { return G_reflcp(X, plane, Y); };
    if (start) {
        for (long i = 0; i < s; ++i)
            if (mirror(W.P[s - i], &P[i])) {
                result.undo();
                return 1;
            }
        std::copy(c.P, c.P + c.n + 1, P + s);
        long w = repeat_knot(outer, p + 1, V, 0);
        for (long j = s; j >= p + 1; --j) V[w++] = 2.0 * c.U[0] - W.U[j];
        copy_knots(c.U, 1, c.m, V, w);
    } else {
        std::copy(c.P, c.P + c.n + 1, P);
        long i = c.n + 1;
        for (long j = W.n - 1; j >= s - p; --j)
            if (mirror(W.P[j], &P[i++])) {
                result.undo();
                return 1;
            }
        long w = copy_knots(c.U, 0, c.m - 1, V, 0);
        for (long j = W.m - p - 1; j >= s + 1; --j) V[w++] = 2.0 * c.U[c.m] - W.U[j];
        repeat_knot(outer, p + 1, V, w);
    }
    result.commit();
    return 0;
}

bool mirror_layout(const double *U, long m, short p, long n, bool start, long times, double joint,
                   MirrorLayout *out) {
    // In the frame of the end: at the start the knots are read back to
    // front and negated.
    auto knot_in = [&](long j) { return start ? -U[m - j] : U[j]; };
    const double J = start ? -joint : joint;
    long ja = 0;
    while (ja <= m && knot_in(ja) != J) ++ja;
    long run = 0;
    while (ja + run <= m && knot_in(ja + run) == J) ++run;
    if (ja == 0 || run != p || ja + p > m - p) return false;
    // The piece runs from the point at the joint to the end point; each
    // mirror adds as many points and knots as it has beyond the joint.
    const long q = n - (ja - 1);
    constexpr long kHuge = std::numeric_limits<long>::max() / 4;
    const long grow = (times > 0 && q > (kHuge - m) / times) ? kHuge : times * q;
    out->q = q;
    out->nn = grow >= kHuge ? kHuge : n + grow;
    out->mm = grow >= kHuge ? kHuge : m + grow;
    return true;
}

void mirror_knots(const double *U, long m, short p, bool start, long times, const MirrorLayout &L,
                  double *V) {
    const long mm = L.mm, q = L.q, kq = q - p;
    auto knot = [&](long j) -> double { return start ? -V[mm - j] : V[j]; };
    auto set_knot = [&](long j, double x) {
        if (start)
            V[mm - j] = -x;
        else
            V[j] = x;
    };
    for (long j = 0; j <= m; ++j) set_knot(j, start ? -U[m - j] : U[j]);
    for (long k = 0; k < times; ++k) {
        const long cm = m + k * q;
        const double Ek = knot(cm);
        const double Jk = knot(cm - p - kq - 1);
        for (long i = 0; i < kq; ++i) set_knot(cm + i, 2.0 * Ek - knot(cm - p - 1 - i));
        for (long i = 0; i <= p; ++i) set_knot(cm + kq + i, 2.0 * Ek - Jk);
    }
}

short mirror_end_piece(Curve *in, bool start, long times, double joint, Curve *out,
                       AllocationStack *e, AllocationStack *f, const char *name) {
    const Raw c = raw_of(in);
    const short p = c.p;
    MirrorLayout L;
    if (!mirror_layout(c.U, c.m, p, c.n, start, times, joint, &L)) return fail(KW_ERR_KNOTS, name);
    const long nn = L.nn, q = L.q;
    CurveTarget result;
    if (result.prepare(in, out, rec::Dims1{nn, p, L.mm}, name, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    // In the frame of the end: at the start the points are written back to
    // front.
    auto point = [&](long i) -> ControlPoint & { return start ? P[nn - i] : P[i]; };
    for (long i = 0; i <= c.n; ++i) point(i) = c.P[start ? c.n - i : i];
    for (long k = 0; k < times; ++k) {
        const long cn = c.n + k * q;
        Point n;
        double cc = 0.0;
        if (!leg_plane(point(cn), point(cn - 1), &n, &cc)) {
            result.undo();
            return fail(KW_ERR_ZERO_VECTOR, name);
        }
        Plane plane;
        G_makpln(&plane, euclid(point(cn)), n);
        for (long i = 1; i <= q; ++i)
            if (G_reflcp(point(cn - i), plane, &point(cn + i))) {
                result.undo();
                return 1;
            }
    }
    mirror_knots(c.U, c.m, p, start, times, L, out->knt->U);
    result.commit();
    return 0;
}

namespace {

// The components of a homogeneous point that carry a value (no markers).
inline int components(const ControlPoint &X) { return 2 + !is_2d(X) + is_rational(X); }
inline double &component(ControlPoint &X, int i) {
    if (i == 0) return X.wx;
    if (i == 1) return X.wy;
    if (i == 2) return is_2d(X) ? X.w : X.wz;
    return X.w;
}
inline double component(const ControlPoint &X, int i) {
    return component(const_cast<ControlPoint &>(X), i);
}

}  // namespace

namespace {

// a * b, or false when the overflow guard refuses a product that would
// leave the range of doubles upwards (a product that only falls below the
// normal range is harmless here).
inline bool guarded_product(double a, double b, double *out) {
    if (M_chkfop(a, b, 3) && !(std::fabs(a) < 1.0 && std::fabs(b) < 1.0) &&
        !(std::log(std::fabs(a)) + std::log(std::fabs(b)) < 0.0))
        return false;
    *out = a * b;
    return true;
}
inline bool guarded_sum(double a, double b, double *out) {
    if (M_chkfop(a, b, 1)) return false;
    *out = a + b;
    return true;
}

}  // namespace

bool continue_points(const ControlPoint *Dk, long **C, short p, short orders, double ratio,
                     bool start, ControlPoint *Q) {
    // Q[k] holds the point k steps away from the joint. The points grow
    // like ratio^p: every product and sum is offered to the overflow guard.
    ControlPoint X[kMaxDegree + 1];
    X[0] = Dk[0];
    double g = 1.0;
    for (short k = 1; k <= orders; ++k) {
        if (!guarded_product(g, ratio, &g)) return false;
        // The k-th derivatives outwards agree at the joint:
        // sum_{j=0..k} (-1)^(k-j) C(k, j) X[j] = (h/h0)^k Dk[k], solved for X[k].
        ControlPoint v = Dk[0];
        const int nc = components(v);
        for (int i = 0; i < nc; ++i) {
            double sum = 0.0;
            if (!guarded_product(g, component(Dk[k], i), &sum)) return false;
            for (short j = 0; j < k; ++j) {
                const double sign = ((k - j) % 2 == 0) ? 1.0 : -1.0;
                double term = 0.0;
                if (!guarded_product(-sign * static_cast<double>(C[k][j]), component(X[j], i),
                                     &term) ||
                    !guarded_sum(sum, term, &sum))
                    return false;
            }
            component(v, i) = sum;
        }
        X[k] = v;
    }
    if (start)
        for (short k = 1; k <= orders; ++k) Q[p - k] = X[k];
    else
        for (short k = 1; k <= orders; ++k) Q[k - 1] = X[k];
    return true;
}

long end_run(const Raw &c, bool start, double *x) {
    const short p = c.p;
    long k = 1;
    if (start) {
        while (p + k + 1 < c.m && c.U[p + k + 1] == c.U[p + 1]) ++k;
        *x = c.U[p + 1];
    } else {
        while (c.m - p - k - 1 > 0 && c.U[c.m - p - k - 1] == c.U[c.m - p - 1]) ++k;
        *x = c.U[c.m - p - 1];
    }
    return k;
}

void end_differences(const Raw &W, bool start, long **C, ControlPoint *Dk) {
    const short p = W.p;
    auto point_from_end = [&](long j) -> const ControlPoint & {
        return start ? W.P[j] : W.P[W.n - j];
    };
    for (short kk = 0; kk <= p; ++kk) {
        ControlPoint s = point_from_end(0);
        const int nc = components(s);
        for (int i = 0; i < nc; ++i) {
            double sum = 0.0;
            for (short j = 0; j <= kk; ++j) {
                const double sign = (j % 2 == 0) ? 1.0 : -1.0;
                sum += sign * static_cast<double>(C[kk][j]) * component(point_from_end(j), i);
            }
            component(s, i) = sum;
        }
        Dk[kk] = s;
    }
}

short build_continued(Curve *in, bool start, double h, double D, Curve *out, AllocationStack *e,
                      AllocationStack *f, const char *name, bool removals) {
    const Raw c = raw_of(in);
    const short p = c.p;
    double ue = 0.0;
    const long k = end_run(c, start, &ue);
    LocalStack local;
    long **C = triangle_or_built(nullptr, p, local, name);
    if (!C) return 1;
    Curve work = *in;
    if (k < p) {
        U_inicur(&work);
        if (N_toocki(in, ue, p - k, &work, local, local)) return 1;
    }
    const Raw W = raw_of(&work);
    ControlPoint Dk[kMaxDegree + 1];
    end_differences(W, start, C, Dk);
    const double h0 = start ? W.U[p + 1] - W.U[0] : W.U[W.m] - W.U[W.m - p - 1];
    CurveTarget result;
    if (result.prepare(in, out, rec::Dims1{W.n + p, p, W.m + p}, name, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    double *V = out->knt->U;
    ControlPoint *fresh = start ? P : P + W.n + 1;
    if (start) {
        std::copy(W.P, W.P + W.n + 1, P + p);
        copy_knots(W.U, 1, W.m, V, p + 1);
    } else {
        std::copy(W.P, W.P + W.n + 1, P);
        copy_knots(W.U, 0, W.m - 1, V, 0);
    }
    const double U0 = c.U[0], Um = c.U[c.m];
    // Builds the piece for the trial length t.
    enum class Piece { Built, Weight, Overflow };
    auto build = [&](double t) {
        if (!continue_points(Dk, C, p, p, t / h0, start, fresh)) return Piece::Overflow;
        if (start)
            repeat_knot(U0 - t, p + 1, V, 0);
        else
            repeat_knot(Um + t, p + 1, V, W.m);
        if (!is_rational(W.P[0])) return Piece::Built;
        for (short j = 0; j < p; ++j)
            if (!(fresh[j].w >= WMIN && fresh[j].w <= WMAX)) return Piece::Weight;
        return Piece::Built;
    };
    auto failed = [&](short status) {
        result.undo();
        return status;
    };
    auto refusal = [&](Piece why) {
        return failed(fail(why == Piece::Weight ? KW_ERR_WEIGHT : KW_ERR_NUMERIC, name));
    };
    if (h > 0.0) {
        const Piece built = build(h);
        if (built != Piece::Built) return refusal(built);
    } else {
        // Length matching. The piece's length grows like t^p, so a secant
        // on it overshoots: the search first brackets D (doubling t from
        // the end segment's own length), then narrows the bracket by false
        // position, falling back to halving when one end of the bracket
        // stays put. A trial whose piece cannot be built counts as too long;
        // a length that is never met is an error, never a short piece.
        LengthBracket bracket(D);
        double t = h0;
        Piece why = Piece::Overflow;
        bool met = false;
        for (int pass = 0; pass < kLengthPasses && !met; ++pass) {
            const Piece built = build(t);
            double Lt = 0.0;
            if (built == Piece::Built) {
                const short st = start ? arc_length(out, U0 - t, U0, kPartLengthAcc, &Lt)
                                       : arc_length(out, Um, Um + t, kPartLengthAcc, &Lt);
                if (st) return failed(1);
                met = std::fabs(D - Lt) < kLengthAim * D;
                if (met) break;
            } else {
                why = built;
            }
            bracket.record(t, Lt, built == Piece::Built);
            if (!bracket.bracketed())
                t = 2.0 * t;
            else if (!bracket.next(&t))
                break;
        }
        if (!met) return refusal(why);
    }
    // The follow-up removals act on the result in place, with the stack
    // that owns it. The joint is smooth in exact arithmetic, but far out
    // the removal mixes the old points with the new ones, which grow like
    // (h / h0)^p, and would move the old curve by their rounding: a copy is
    // removed only while the curve stays within rounding of the old one.
    AllocationStack *owner = (out == in) ? e : f;
    const double tol = joint_tolerance(c);
    long removed = 0;
    if (removals && N_toocrm(out, start ? U0 : Um, p, tol, &removed, out, owner))
        return failed(1);
    if (removals && k < p && N_toocrm(out, ue, p - k, tol, &removed, out, owner))
        return failed(1);
    result.commit();
    return 0;
}

double joint_tolerance(const Raw &c) {
    double size = 0.0;
    for (long i = 0; i <= c.n; ++i) {
        const Point X = euclid(c.P[i]);
        size = std::max({size, std::fabs(X.x), std::fabs(X.y), std::fabs(X.z)});
    }
    return std::min(MTOL, kJointRounding * size);
}

MirrorPower mirror_power(const Point &n1, double c1, const Point &n2, double c2, double q) {
    MirrorPower M;
    M.n1 = n1;
    M.c1 = c1;
    // The second plane's normal on the side of the first's.
    Point m = n2;
    double c = c2;
    double d = dot(n1, m);
    if (d < 0.0) {
        m = Point{-m.x, -m.y, -m.z};
        c = -c;
        d = -d;
    }
    const Point a = cross(n1, m);
    const double s = length(a);
    if (!(s > 1e-12)) {
        // Parallel planes: the pair shifted q times their distance.
        M.nq = n1;
        M.cq = c1 + q * (c - c1);
        return M;
    }
    // A point of the shared line, and the angle from the first plane to the
    // second about it.
    const double k = 1.0 / (s * s);
    const Point O = combine((c1 - c * d) * k, n1, (c - c1 * d) * k, m);
    const Point axis{a.x / s, a.y / s, a.z / s};
    const double phi = std::atan2(s, d);
    constexpr double kTurn = 6.283185307179586;
    const double angle = std::fmod(q * phi, kTurn);
    const Point side = cross(axis, n1);
    M.nq = combine(std::cos(angle), n1, std::sin(angle), side);
    M.cq = dot(M.nq, O);
    return M;
}

bool leg_plane(const ControlPoint &joint, const ControlPoint &inner, Point *n, double *c) {
    const Point E0 = euclid(joint);
    const Point d = difference(E0, euclid(inner));
    const double l = length(d);
    if (!(l > 0.0) || M_chkfop(1.0, l, 4)) return false;
    *n = Point{d.x / l, d.y / l, d.z / l};
    *c = dot(*n, E0);
    return true;
}

ControlPoint apply_power(const MirrorPower &M, const ControlPoint &P) {
    const bool flat = is_2d(P);
    const double w = is_rational(P) ? P.w : 1.0;
    Point H{P.wx, P.wy, flat ? 0.0 : P.wz};
    auto reflect = [&](const Point &n, double c) {
        const double t = 2.0 * (dot(n, H) - c * w);
        H = Point{H.x - t * n.x, H.y - t * n.y, H.z - t * n.z};
    };
    reflect(M.n1, M.c1);
    reflect(M.nq, M.cq);
    return ControlPoint{H.x, H.y, flat ? KW_ABSENT_Z : H.z, P.w};
}

ChainReduction reduce_on_chain(const double *V, long m, bool start, double J1, double u) {
    auto nearest = [&](double x) {
        long best = 0;
        for (long j = 1; j <= m; ++j)
            if (std::fabs(V[j] - x) < std::fabs(V[best] - x)) best = j;
        while (best > 0 && V[best - 1] == V[best]) --best;
        return best;
    };
    ChainReduction r;
    const double end = start ? V[0] : V[m];
    r.k1 = nearest(J1);
    r.k2 = nearest(0.5 * (end + J1));
    const double lambda = std::fabs(V[r.k2] - V[r.k1]);
    // u ends a whole number k of pieces past J1: the k-th is the second
    // (k odd) or the third (k even) piece under the motion taken q times.
    const double k = std::max(1.0, std::nearbyint(std::fabs(u - V[r.k1]) / lambda));
    const bool odd = std::fmod(k, 2.0) == 1.0;
    r.q = odd ? 0.5 * (k - 1.0) : 0.5 * (k - 2.0);
    r.x = odd ? V[r.k2] : end;
    return r;
}

}  // namespace knotwork::detail::ext
