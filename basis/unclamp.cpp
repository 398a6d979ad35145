// Unclamping of curves and surfaces in place: the end knots of
// multiplicity p+1 give way to distinct knots and the control points next
// to each end are recomputed, so that the curve or surface stays the same
// on its domain. The routines return no status; a record whose sizes do
// not allow the recurrences, or a caller's knot vector of another size, is
// refused with error 14 and left as it was.
#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

using namespace knotwork::detail;

// The recurrences of one direction with n+1 control lines and degree p:
// knots are read from K and, when W is not null, the new end knots are
// written into W as they are formed (W is K then, so later steps read
// them). combine(t, o, a, b) replaces control line t by a (line t) + b
// (line o).
template <class Combine>
void unclamp_direction(const double *K, double *W, long n, long p, Combine &&combine) {
    const long m = n + p + 1;
    auto set = [W](long i, double value) {
        if (W) W[i] = value;
    };
    for (long i = 0; i <= p - 2; ++i) {
        set(p - i - 1, K[p - i] - (K[n - i + 1] - K[n - i]));
        for (long j = i; j >= 0; --j) {
            const long k = p - 1 - i + j;
            const double alpha = (K[p] - K[k]) / (K[p + j + 1] - K[k]);
            const double b = alpha / (alpha - 1.0);
            combine(j, j + 1, 1.0 - b, b);
        }
    }
    set(0, K[1] - (K[n - p + 2] - K[n - p + 1]));
    for (long i = 0; i <= p - 2; ++i) {
        set(n + i + 2, K[n + i + 1] + (K[p + i + 1] - K[p + i]));
        for (long j = i; j >= 0; --j) {
            const double alpha = (K[n + 1] - K[n - j]) / (K[n - j + i + 2] - K[n - j]);
            const double c = (alpha - 1.0) / alpha;
            combine(n - j, n - j - 1, 1.0 - c, c);
        }
    }
    set(m, K[m - 1] + (K[2 * p] - K[2 * p - 1]));
}

// The sizes of one direction: highest control-line index, degree, knots.
struct DirectionShape {
    long n;
    long p;
    KnotVector *knots;
};

// Unclamps one direction in place on its own knots (given null), or onto
// the caller's knots, which are then copied into the record.
template <class Lines>
void run_direction(const DirectionShape &shape, const KnotVector *given, Lines &&lines) {
    double *own = shape.knots->U;
    if (!given) {
        unclamp_direction(own, own, shape.n, shape.p, lines);
        return;
    }
    unclamp_direction(given->U, nullptr, shape.n, shape.p, lines);
    for (long e = 0; e <= shape.knots->m; ++e) own[e] = given->U[e];
}

// A direction the recurrences can run on (degree at least 1, at least p+1
// control lines, the matching knot count) and, when given, a caller's
// knot vector of the same size.
bool acceptable(const DirectionShape &shape, const KnotVector *given, bool need_given) {
    if (shape.p < 1 || shape.n < shape.p || !shape.knots ||
        shape.knots->m != shape.n + shape.p + 1)
        return false;
    return !need_given || (given && given->m == shape.knots->m);
}

DirectionShape shape_of(const Surface *s, bool along_u) {
    return along_u ? DirectionShape{s->net->n, s->p, s->uknt}
                   : DirectionShape{s->net->m, s->q, s->vknt};
}

// Unclamps the chosen directions of a surface (1 u, 2 v, 3 both, u
// first; another value changes nothing); given holds the caller's knot
// vectors or is null.
void unclamp_surface(Surface *s, short direction, KnotVector *const *given, const char *name) {
    if (direction != KW_DIR_U && direction != KW_DIR_V && direction != KW_DIR_UV) return;
    const bool chosen[2] = {direction != KW_DIR_V, direction != KW_DIR_U};
    // Every chosen direction is checked before anything is written.
    for (int d = 0; d < 2; ++d)
        if (chosen[d] && !acceptable(shape_of(s, d == 0), given ? given[d] : nullptr, given)) {
            fail(KW_ERR_ARGUMENT, name);
            return;
        }
    ControlPoint **P = s->net->Pw;
    const long rows = s->net->n;
    const long columns = s->net->m;
    if (chosen[0])
        run_direction(shape_of(s, true), given ? given[0] : nullptr,
                      [&](long t, long o, double a, double b) {
                          for (long c = 0; c <= columns; ++c)
                              P[t][c] = combine(a, P[t][c], b, P[o][c]);
                      });
    if (chosen[1])
        run_direction(shape_of(s, false), given ? given[1] : nullptr,
                      [&](long t, long o, double a, double b) {
                          for (long r = 0; r <= rows; ++r)
                              P[r][t] = combine(a, P[r][t], b, P[r][o]);
                      });
}

void unclamp_curve(Curve *curve, const KnotVector *given, bool need_given, const char *name) {
    const DirectionShape shape{curve->pol->n, curve->p, curve->knt};
    if (!acceptable(shape, given, need_given)) {
        fail(KW_ERR_ARGUMENT, name);
        return;
    }
    ControlPoint *P = curve->pol->Pw;
    run_direction(shape, given, [P](long t, long o, double a, double b) {
        P[t] = combine(a, P[t], b, P[o]);
    });
}

}  // namespace

extern "C" {

void N_curunc(Curve *curve) { unclamp_curve(curve, nullptr, false, "N_CURUNC"); }

void N_curunu(Curve *curve, KnotVector *knots) { unclamp_curve(curve, knots, true, "N_CURUNU"); }

void N_surunc(Surface *surface, short direction) {
    unclamp_surface(surface, direction, nullptr, "N_SURUNC");
}

void N_suruuv(Surface *surface, KnotVector *uknots, KnotVector *vknots, short direction) {
    KnotVector *const given[2] = {uknots, vknots};
    unclamp_surface(surface, direction, given, "N_SURUUV");
}

}  // extern "C"
