// Approximation of planar curves within a tolerance by chains of circular
// arcs and straight segments (one rational quadratic), and the two tests of
// an arc chain against points: the polyline test (points and segments) and
// the lighter interior-point test.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "construct/biarc_output.h"
#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kWindowName = "N_APPBCW";

// The split-stack size of the span splits: 20 at load, doubled when a push
// would pass it, never reduced, so later calls start with the larger arrays.
long split_stack_size = 20;

// The circles of the arcs of a chain.
struct ArcCircle {
    Point centre, start, end;
    double radius, a0, a1;
};

// Recovers the circles of the nb/2 arcs; a chain of up to 16 arcs uses the
// inline buffer, a longer one an array on local.
class ArcCircles {
public:
    short recover(const ControlPoint *arcs, long nb, AllocationStack *local) {
        count_ = nb / 2;
        data_ = inline_;
        if (count_ > kInline) {
            auto *block = S_getr1d(static_cast<long>(count_ * kDoubles) - 1, local);
            if (!block) return 1;
            data_ = reinterpret_cast<ArcCircle *>(block);
        }
        for (long i = 0; i < count_; ++i) {
            ArcCircle &c = data_[i];
            if (B_circra(&c.centre, &c.radius, &c.a0, &c.a1, &c.start, &c.end, arcs[2 * i],
                         arcs[2 * i + 1], arcs[2 * i + 2]))
                return 1;
        }
        return 0;
    }
    long count() const { return count_; }
    const ArcCircle &operator[](long i) const { return data_[i]; }
    // The deviation of P from arc i, -DBL_MAX outside its angular range.
    short deviation(long i, const Point &P, double &d) const {
        const ArcCircle &c = data_[i];
        return G_dispca(c.radius, c.a0, c.a1, P, c.centre, c.start, c.end, &d);
    }

private:
    static constexpr long kInline = 16;
    static constexpr long kDoubles = sizeof(ArcCircle) / sizeof(double);
    static_assert(sizeof(ArcCircle) % sizeof(double) == 0, "ArcCircle is a block of doubles");
    ArcCircle inline_[kInline];
    ArcCircle *data_ = inline_;
    long count_ = 0;
};

// The Euclidean point and first derivative of in at u.
short point_and_tangent(Curve *in, double u, Point &P, Point &T) {
    Point D[2];
    if (N_curder(in, u, KW_SIDE_RIGHT, 1, D)) return 1;
    P = D[0];
    T = D[1];
    return 0;
}

}  // namespace

namespace knotwork::detail {

short ArcOutput::put(const ControlPoint *B, long nb, const char *name) {
    if (written + nb > room) {
        if (!grow) return fail(KW_ERR_STORAGE, name);
        long next = 2 * room;
        if (next < written + nb) next = written + nb;
        if (U_ralc1d(&out->pol->Pw, room, next, stack) ||
            U_ralr1d(&out->knt->U, room + 3, next + 3, stack))
            return 1;
        room = next;
        out->pol->n = next;
        out->knt->m = next + 3;
    }
    for (long i = 0; i <= nb; ++i) out->pol->Pw[written + i] = B[i];
    return 0;
}

short split_span(Curve *in, double t0, double t1, double tol, ArcChainTest test, ArcOutput &out,
                 long *room, AllocationStack *local, const char *name) {
    long size = *room;
    double *lo = S_getr1d(size, local);
    double *hi = lo ? S_getr1d(size, local) : nullptr;
    if (!hi) return 1;
    long top = -1;
    auto push = [&](double a, double b) -> short {
        if (top + 1 > size) {
            if (U_ralr1d(&lo, size, 2 * size, local) || U_ralr1d(&hi, size, 2 * size, local))
                return 1;
            size *= 2;
            if (size > *room) *room = size;
        }
        ++top;
        lo[top] = a;
        hi[top] = b;
        return 0;
    };
    const double mid0 = 0.5 * (t0 + t1);
    if (!(t0 < mid0 && mid0 < t1)) return fail(KW_ERR_ITERATION, name);
    if (push(mid0, t1) || push(t0, mid0)) return 1;
    while (top >= 0) {
        const double u0 = lo[top], u1 = hi[top];
        --top;
        Point P[2], T[2];
        if (point_and_tangent(in, u0, P[0], T[0]) || point_and_tangent(in, u1, P[1], T[1]))
            return 1;
        ControlPoint B[KW_BIARC_MAX_LAST + 1];
        long nb = 0;
        short pass = 0;
        if (N_fitbia(B, &nb, P[0], T[0], P[1], T[1]) || test(B, nb, P, 1, tol, &pass)) return 1;
        if (pass) {
            if (out.put(B, nb, name)) return 1;
            out.written += nb;
            continue;
        }
        const double mid = 0.5 * (u0 + u1);
        if (!(u0 < mid && mid < u1)) return fail(KW_ERR_ITERATION, name);
        if (push(mid, u1) || push(u0, mid)) return 1;
    }
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

short N_appbpe(ControlPoint *arcs, long nb, Point *Q, long k, double tol, short *pass) {
    *pass = 1;
    LocalStack local;
    ArcCircles circles;
    if (circles.recover(arcs, nb, local)) return 1;
    // The nearest arc of every point (whose angular range holds its foot).
    long *nearest = S_geti1d(k, local);
    if (!nearest) return 1;
    for (long j = 0; j <= k; ++j) {
        long best = -1;
        double dbest = DBL_MAX;
        for (long i = 0; i < circles.count(); ++i) {
            double d;
            if (circles.deviation(i, Q[j], d)) return 1;
            if (d == -DBL_MAX) continue;
            if (best < 0 || d < dbest) best = i, dbest = d;
        }
        if (best < 0 || dbest > tol) {
            *pass = 0;
            return 0;
        }
        nearest[j] = best;
    }
    for (long j = 0; j < k; ++j) {
        double worst = -DBL_MAX;
        for (long i : {nearest[j], nearest[j + 1]}) {
            const ArcCircle &c = circles[i];
            double d;
            if (G_dislci(c.radius, c.a0, c.a1, c.centre, c.start, c.end, Q[j], Q[j + 1], &d))
                return 1;
            if (d > worst) worst = d;
        }
        if (worst < 0.0 || worst > tol) {
            *pass = 0;
            return 0;
        }
    }
    return 0;
}

short N_appber(ControlPoint *arcs, long nb, Point *Q, long k, double tol, short *pass) {
    *pass = 1;
    LocalStack local;
    ArcCircles circles;
    if (circles.recover(arcs, nb, local)) return 1;
    for (long j = 1; j < k; ++j) {
        double best = DBL_MAX;
        for (long i = 0; i < circles.count(); ++i) {
            double d;
            if (circles.deviation(i, Q[j], d)) return 1;
            if (d != -DBL_MAX && d < best) best = d;
        }
        if (best > tol) {
            *pass = 0;
            return 0;
        }
    }
    return 0;
}

short N_appbcw(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    using namespace knotwork::detail;
    static const char *const name = kWindowName;
    LocalStack local;
    for (long i = 0; i <= in->pol->n; ++i) {
        const ControlPoint &P = in->pol->Pw[i];
        if (!is_absent_z(P.wz) && P.wz != 0.0) return fail(KW_ERR_ARGUMENT, name);
        // A coordinate that is not finite has no polyline to follow.
        if (!std::isfinite(P.wx) || !std::isfinite(P.wy)) return fail(KW_ERR_ARGUMENT, name);
    }
    // A weight outside [WMIN, WMAX] (zero or negative among them) can send the
    // curve through infinity between its control points.
    if (E_curwei(in, name)) return 1;
    Point *Q = nullptr;
    double *t = nullptr;
    long np = 0;
    if (N_gprcla(in, 0.5 * tol, KW_TOL_ABSOLUTE, 3, &Q, &t, &np, local)) return 1;
    // A piece whose polyline is one point has no arc to carry it (and its
    // chain would have no knots between the triple ends).
    if (np < 1) return fail(KW_ERR_ARGUMENT, name);
    const bool empty = U_iscurn(out) != 0;
    // The room of a pre-allocated output: what its arrays hold at entry.
    long room_n = 0;
    if (!empty) room_n = out->pol->n < out->knt->m - 3 ? out->pol->n : out->knt->m - 3;
    long written = 0;
    if (in->p == 1) {
        if (U_curchk(out, 2 * np, 2, 2 * np + 3, name, stack)) return 1;
        ControlPoint *C = out->pol->Pw;
        C[0] = weight(1.0, Q[0]);
        for (long i = 0; i < np; ++i) {
            C[2 * i + 1] = weight(1.0, midpoint(Q[i], Q[i + 1]));
            C[2 * i + 2] = weight(1.0, Q[i + 1]);
        }
        written = 2 * np;
    } else {
        Point *T = S_getp1d(np, local);
        if (!T) return 1;
        for (long i = 0; i <= np; ++i) {
            Point P;
            if (point_and_tangent(in, t[i], P, T[i])) return 1;
        }
        if (U_curchk(out, 8 * np, 2, 8 * np + 3, name, stack)) return 1;
        ArcOutput sink;
        sink.out = out;
        sink.stack = stack;
        sink.grow = empty;
        sink.room = empty ? 8 * np : room_n;
        bool closed = distance(Q[0], Q[np]) < MTOL;
        long s = 0, step = np;
        while (s < np) {
            long e = closed ? np / 2 : (s + step < np ? s + step : np);
            long lo = s, hi = e, kept = 0;
            bool growing = true, split = false;
            while (lo != e) {
                ControlPoint B[KW_BIARC_MAX_LAST + 1];
                long nb = 0;
                short pass = 0;
                if (N_fitbia(B, &nb, Q[s], T[s], Q[e], T[e]) ||
                    N_appbpe(B, nb, Q + s, e - s, 0.5 * tol, &pass))
                    return 1;
                if (pass) {
                    if (sink.put(B, nb, name)) return 1;
                    kept = nb;
                    lo = e;
                    if (growing && e < np) {
                        e = e + step < np ? e + step : np;
                        hi = e;
                    }
                } else if (e - s == 1) {
                    long size = split_stack_size;
                    if (split_span(in, t[s], t[e], 0.5 * tol, N_appbpe, sink, &size, local, name))
                        return 1;
                    split_stack_size = size;
                    split = true;
                    break;  // the span is covered: the run ends here
                } else {
                    hi = e;
                    growing = false;
                }
                if (!growing) e = (lo + hi) / 2;
            }
            if (!split) sink.written += kept;
            step = e - s > 1 ? e - s : 1;
            s = e;
            closed = false;
        }
        written = sink.written;
    }
    if (arc_end_knots(out, written, KW_PARAM_CHORD, local)) return 1;
    return empty ? U_curcmp(out, stack) : 0;
}

short N_appbca(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    static const char *const name = "N_APPBCA";
    LocalStack local;
    Curve **pieces = nullptr;
    long last = 0;
    if (N_tooccp(in, &pieces, &last, local)) return 1;
    Curve **arcs = S_getcua(last, local);
    if (!arcs) return 1;
    long N = 0;
    for (long i = 0; i <= last; ++i) {
        arcs[i] = S_getcus(local);
        if (!arcs[i]) return 1;
        U_inicur(arcs[i]);
        if (N_appbcw(pieces[i], tol, arcs[i], local)) return 1;
        N += arcs[i]->pol->n;
    }
    if (U_curchk(out, N, 2, N + 3, name, stack)) return 1;
    ControlPoint *C = out->pol->Pw;
    double *U = out->knt->U;
    const double u0 = arcs[0]->knt->U[0];
    long c = 0, m = 0;
    for (int r = 0; r < 3; ++r) U[m++] = u0;
    double base = u0;
    for (long i = 0; i <= last; ++i) {
        const Curve &a = *arcs[i];
        for (long j = 0; j <= a.pol->n; ++j) C[c + j] = a.pol->Pw[j];
        for (long j = 3; j < a.knt->m; ++j) U[m++] = a.knt->U[j] + base;
        c += a.pol->n;
        base = U[m - 1];
    }
    U[m++] = base;
    double a, b;
    U_curpar(in, &a, &b);
    N_curkts(out, a, b);
    return 0;
}

}  // extern "C"
