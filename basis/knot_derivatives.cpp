// Derivatives with respect to one interior knot t_j: of a B-spline basis
// function, of a rational basis function of a curve or surface, of tables
// of the tensor-product functions one knot affects, and of the points and
// values of curves, surfaces and scalar functions at a fixed parameter.
//
// The knot is given by its index j and a KnotRunEnd flag: 1 when it is the
// first knot of its run of equal knots, 2 when it is the last. The rate of
// N_i,p follows from the knot vector T that holds t_j once more:
//   dN_i,p/dt_j = N^T_i+1,p / (U[i+p+1] - U[i+1]) - N^T_i,p / (U[i+p] - U[i]),
// where the first term is missing for i = j and the second for i = j-p-1,
// and every other function does not depend on t_j. A rational function
// R_i = w_i N_i / W moves as (w_i dN_i - dW R_i) / W.
//
// Routines called on a non-rational curve or surface count every weight as
// 1, so that they give the rates of the plain B-spline basis.
#include <algorithm>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// The end of the run of knots equal to U[j] that faces u: with flag 1 and
// u above the knot the last knot of the run, with flag 2 and u below it
// the first; j itself otherwise (also for an index outside the vector,
// which the single-function routine then refuses).
long run_end_towards(const KnotVector *knots, long j, double u, short flag) {
    const double *U = knots->U;
    const long m = knots->m;
    if (j < 0 || j > m) return j;
    long c = j;
    if (flag == KW_RUN_FIRST && u > U[j]) {
        while (c < m && U[c] == U[c + 1]) ++c;
    } else if (flag == KW_RUN_LAST && u < U[j]) {
        while (c > 0 && U[c] == U[c - 1]) --c;
    }
    return c;
}

bool direction_valid(short dir) { return dir == KW_DIR_U || dir == KW_DIR_V; }

// The parts of a surface that a knot of one direction concerns: the knot
// vector, degree, parameter and side of that direction, and the degree of
// the other.
struct KnotDirection {
    bool along_u;
    KnotVector *knots;
    short degree;
    double t;
    short side;
    short other_degree;
};

KnotDirection knot_direction(const Surface *s, short dir, double u, double v, short sideU,
                             short sideV) {
    if (dir == KW_DIR_U) return {true, s->uknt, s->p, u, sideU, s->q};
    return {false, s->vknt, s->q, v, sideV, s->p};
}

// The window [first, last] of functions in the knot's direction whose
// rates a rational table holds, widened to the functions that are non-zero
// at the parameter: off the knot's own spans they still move, with the
// weight function, although their own B-spline does not depend on the
// knot. The widening needs the span of the parameter in that direction.
short rational_window(const KnotDirection &kd, long window_end, long *first, long *last) {
    long span = 0;
    if (N_kntfsp(kd.knots, kd.degree, kd.t, kd.side, &span)) return 1;
    *first = std::min(window_end - kd.degree - 1, span - kd.degree);
    *last = std::max(window_end, span);
    return 0;
}

}  // namespace

extern "C" {

short N_kntbdk(KnotVector *knots, long i, long j, short p, double u, short flag, short side,
               double *d) {
    if (E_parval(knots, u, "N_KNTBDK")) return 1;
    if (!degree_valid(p)) return fail(KW_ERR_DEGREE, "N_KNTBDK");
    const double *U = knots->U;
    const long m = knots->m;
    if (i < 0 || i > m - p - 1 || j <= p || j > m - p - 1) return fail(KW_ERR_INDEX, "N_KNTBDK");
    long s = 1;
    long insert_at = 0;
    if (flag == KW_RUN_FIRST) {
        if (U[j] == U[j - 1]) return fail(KW_ERR_ARGUMENT, "N_KNTBDK");
        while (j + s <= m && U[j + s] == U[j]) ++s;
        insert_at = j + s;
    } else if (flag == KW_RUN_LAST) {
        if (U[j] == U[j + 1]) return fail(KW_ERR_ARGUMENT, "N_KNTBDK");
        while (j - s >= 0 && U[j - s] == U[j]) ++s;
        insert_at = j + 1;
    } else {
        return fail(KW_ERR_OPTION, "N_KNTBDK");
    }
    if (s >= p) return fail(KW_ERR_KNOT_MULT, "N_KNTBDK");
    if (i < j - p - 1 || i > j) {
        *d = 0.0;
        return 0;
    }
    // T: U with the value U[j] once more at the end of its run.
    LocalStack stack;
    KnotVector *T = S_getknt(m + 1, stack);
    if (!T) return 1;
    for (long e = 0; e < insert_at; ++e) T->U[e] = U[e];
    T->U[insert_at] = U[j];
    for (long e = insert_at; e <= m; ++e) T->U[e + 1] = U[e];
    double rising = 0.0;  // the term of N^T_i+1,p
    double falling = 0.0; // the term of N^T_i,p
    if (i < j) {
        double value = 0.0;
        if (N_kntbas(T, i + 1, p, u, side, &value)) return 1;
        rising = value / (U[i + p + 1] - U[i + 1]);
    }
    if (i > j - p - 1) {
        double value = 0.0;
        if (N_kntbas(T, i, p, u, side, &value)) return 1;
        falling = value / (U[i + p] - U[i]);
    }
    *d = rising - falling;
    return 0;
}

short N_kntadk(KnotVector *knots, long j, short p, double u, short flag, short side, double *d) {
    if (p < 0) return fail(KW_ERR_DEGREE, "N_KNTADK");
    for (long l = 0; l <= p + 1; ++l)
        if (N_kntbdk(knots, j - p - 1 + l, j, p, u, flag, side, &d[l])) return 1;
    return 0;
}

short N_kntrck(Curve *c, long i, long j, double u, short flag, short side, double *d) {
    if (!U_iscurr(c)) return N_kntbdk(c->knt, i, j, c->p, u, flag, side, d);
    LocalStack stack;
    CurveFunction W;
    U_inicfn(&W);
    if (U_excden(c, &W, stack)) return 1;
    double weight_sum = 0.0;
    if (N_cfnevn(&W, u, side, &weight_sum)) return 1;
    double dN = 0.0;
    if (N_kntbdk(c->knt, i, j, c->p, u, flag, side, &dN)) return 1;
    double dW = 0.0;
    if (N_cfndrk(&W, j, u, flag, side, &dW)) return 1;
    double R = 0.0;
    if (N_kntrcb(c, i, u, side, &R)) return 1;
    *d = (W.cvl->f[i] * dN - dW * R) / weight_sum;
    return 0;
}

short N_kntakr(Curve *curve, long j, double u, short flag, short side, double *d) {
    const short p = curve->p;
    if (p < 0) return fail(KW_ERR_DEGREE, "N_KNTAKR");
    const long c = run_end_towards(curve->knt, j, u, flag);
    for (long l = 0; l <= p + 1; ++l)
        if (N_kntrck(curve, c - p - 1 + l, j, u, flag, side, &d[l])) return 1;
    return 0;
}

short N_curdrk(Curve *curve, long j, double u, short flag, short side, Point *out) {
    const short p = curve->p;
    if (p < 0) return fail(KW_ERR_DEGREE, "N_CURDRK");
    LocalStack stack;
    double *d = S_getr1d(p + 1, stack);
    if (!d) return 1;
    const bool rational = U_iscurr(curve) != 0;
    if (rational ? N_kntakr(curve, j, u, flag, side, d)
                 : N_kntadk(curve->knt, j, p, u, flag, side, d))
        return 1;
    const long c = rational ? run_end_towards(curve->knt, j, u, flag) : j;
    long first = c - p - 1;
    long last = c;
    if (rational) {
        const KnotDirection kd{true, curve->knt, p, u, side, 0};
        if (rational_window(kd, c, &first, &last)) return 1;
    }
    PointPolyline E;
    if (U_mapcpl(curve, first, last, &E, stack)) return 1;
    Point sum{0.0, 0.0, 0.0};
    for (long i = first; i <= last; ++i) {
        double rate = 0.0;
        if (i >= c - p - 1 && i <= c)
            rate = d[i - (c - p - 1)];
        else if (N_kntrck(curve, i, j, u, flag, side, &rate))
            return 1;
        update(rate, E.pts[i - first], sum);
    }
    *out = sum;
    return 0;
}

short N_cfndrk(CurveFunction *f, long j, double u, short flag, short side, double *out) {
    if (check_curve_shape(f, "N_CFNDRK")) return 1;
    const short p = f->p;
    LocalStack stack;
    double *d = S_getr1d(p + 1, stack);
    if (!d) return 1;
    if (N_kntadk(f->knt, j, p, u, flag, side, d)) return 1;
    const double *c = f->cvl->f + (j - p - 1);
    double sum = 0.0;
    for (long l = 0; l <= p + 1; ++l) sum += c[l] * d[l];
    *out = sum;
    return 0;
}

short N_kntrsk(Surface *s, long i, long j, long k, double u, double v, short dir, short flag,
               short sideU, short sideV, double *d) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, "N_KNTRSK");
    // a: the factor in u, b: the factor in v; one of them is the rate.
    auto factors = [&](double *a, double *b) -> short {
        if (dir == KW_DIR_U) {
            if (N_kntbdk(s->uknt, i, k, s->p, u, flag, sideU, a)) return 1;
            return N_kntbas(s->vknt, j, s->q, v, sideV, b);
        }
        if (N_kntbas(s->uknt, i, s->p, u, sideU, a)) return 1;
        return N_kntbdk(s->vknt, j, k, s->q, v, flag, sideV, b);
    };
    double a = 0.0;
    double b = 0.0;
    if (!U_issurr(s)) {
        if (factors(&a, &b)) return 1;
        *d = a * b;
        return 0;
    }
    LocalStack stack;
    SurfaceFunction W;
    U_inisfn(&W);
    if (U_exsden(s, &W, stack)) return 1;
    double weight_sum = 0.0;
    if (N_sfnevn(&W, u, v, sideU, sideV, &weight_sum)) return 1;
    double R = 0.0;
    if (N_kntrsb(s, i, j, u, v, sideU, sideV, &R)) return 1;
    if (factors(&a, &b)) return 1;
    double dW = 0.0;
    if (N_sfndrk(&W, k, u, v, dir, flag, sideU, sideV, &dW)) return 1;
    *d = (W.svl->f[i][j] * a * b - dW * R) / weight_sum;
    return 0;
}

short N_kntask(KnotVector *U, KnotVector *V, short p, short q, long k, double u, double v,
               short dir, short flag, short sideU, short sideV, double **values, long *span) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, "N_KNTASK");
    if (!degree_valid(p) || !degree_valid(q)) return fail(KW_ERR_DEGREE, "N_KNTASK");
    const bool along_u = dir == KW_DIR_U;
    LocalStack stack;
    // Q: the functions in u, R: those in v; the knot's direction has p+2
    // (or q+2) rates, the other p+1 (or q+1) basis values.
    const long rows = along_u ? p + 1 : p;
    const long columns = along_u ? q : q + 1;
    double *Q = S_getr1d(rows, stack);
    if (!Q) return 1;
    double *R = S_getr1d(columns, stack);
    if (!R) return 1;
    long other_span = 0;
    if (along_u) {
        if (N_kntadk(U, k, p, u, flag, sideU, Q)) return 1;
        if (N_kntalb(V, q, v, sideV, R, &other_span)) return 1;
    } else {
        if (N_kntalb(U, p, u, sideU, Q, &other_span)) return 1;
        if (N_kntadk(V, k, q, v, flag, sideV, R)) return 1;
    }
    for (long a = 0; a <= rows; ++a)
        for (long b = 0; b <= columns; ++b) values[a][b] = Q[a] * R[b];
    *span = other_span;
    return 0;
}

short N_kntasr(Surface *s, long k, double u, double v, short dir, short flag, short sideU,
               short sideV, double **values, long *span) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, "N_KNTASR");
    const KnotDirection kd = knot_direction(s, dir, u, v, sideU, sideV);
    // The span in the other direction.
    long other_span = 0;
    if (kd.along_u ? N_kntfsp(s->vknt, s->q, v, sideV, &other_span)
                   : N_kntfsp(s->uknt, s->p, u, sideU, &other_span))
        return 1;
    const long e = run_end_towards(kd.knots, k, kd.t, flag);
    const long first = e - kd.degree - 1;
    for (long a = 0; a <= kd.degree + 1; ++a) {
        for (long b = 0; b <= kd.other_degree; ++b) {
            const long along = first + a;
            const long across = other_span - kd.other_degree + b;
            double *slot = kd.along_u ? &values[a][b] : &values[b][a];
            if (kd.along_u ? N_kntrsk(s, along, across, k, u, v, dir, flag, sideU, sideV, slot)
                           : N_kntrsk(s, across, along, k, u, v, dir, flag, sideU, sideV, slot))
                return 1;
        }
    }
    *span = other_span;
    return 0;
}

short N_sfndrk(SurfaceFunction *f, long k, double u, double v, short dir, short flag,
               short sideU, short sideV, double *d) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, "N_SFNDRK");
    if (check_surface_shape(f, "N_SFNDRK")) return 1;
    const short p = f->p;
    const short q = f->q;
    LocalStack stack;
    double **T = S_getr2d(p + 1, q + 1, stack);
    if (!T) return 1;
    long span = 0;
    if (N_kntask(f->uknt, f->vknt, p, q, k, u, v, dir, flag, sideU, sideV, T, &span)) return 1;
    double **c = f->svl->f;
    double sum = 0.0;
    if (dir == KW_DIR_U) {
        for (long a = 0; a <= p + 1; ++a)
            for (long b = 0; b <= q; ++b) sum += c[k - p - 1 + a][span - q + b] * T[a][b];
    } else {
        for (long a = 0; a <= p; ++a)
            for (long b = 0; b <= q + 1; ++b) sum += c[span - p + a][k - q - 1 + b] * T[a][b];
    }
    *d = sum;
    return 0;
}

short N_surdrk(Surface *s, long k, double u, double v, short dir, short flag, short sideU,
               short sideV, Point *out) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, "N_SURDRK");
    if (check_surface_shape(s, "N_SURDRK")) return 1;
    LocalStack stack;
    double **T = S_getr2d(s->p + 1, s->q + 1, stack);
    if (!T) return 1;
    const bool rational = U_issurr(s) != 0;
    long span = 0;
    if (rational ? N_kntasr(s, k, u, v, dir, flag, sideU, sideV, T, &span)
                 : N_kntask(s->uknt, s->vknt, s->p, s->q, k, u, v, dir, flag, sideU, sideV, T,
                            &span))
        return 1;
    const KnotDirection kd = knot_direction(s, dir, u, v, sideU, sideV);
    const long e = rational ? run_end_towards(kd.knots, k, kd.t, flag) : k;
    const long window = e - kd.degree - 1;
    long first = window;
    long last = e;
    if (rational && rational_window(kd, e, &first, &last)) return 1;
    const long across0 = span - kd.other_degree;
    PointNet E;
    if (kd.along_u ? U_mapcnt(s, first, last, across0, span, &E, stack)
                   : U_mapcnt(s, across0, span, first, last, &E, stack))
        return 1;
    Point sum{0.0, 0.0, 0.0};
    for (long along = first; along <= last; ++along) {
        for (long b = 0; b <= kd.other_degree; ++b) {
            double rate = 0.0;
            if (along >= window && along <= e) {
                const long a = along - window;
                rate = kd.along_u ? T[a][b] : T[b][a];
            } else {
                const long across = across0 + b;
                if (kd.along_u ? N_kntrsk(s, along, across, k, u, v, dir, flag, sideU, sideV, &rate)
                               : N_kntrsk(s, across, along, k, u, v, dir, flag, sideU, sideV, &rate))
                    return 1;
            }
            const long a = along - first;
            update(rate, kd.along_u ? E.pts[a][b] : E.pts[b][a], sum);
        }
    }
    *out = sum;
    return 0;
}

}  // extern "C"
