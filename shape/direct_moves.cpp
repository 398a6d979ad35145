// Direct moves of one curve or surface point, in place and without
// allocating: by changing one control point's weight (the point slides
// along the line towards that control point), or by translating listed
// control points by shares of one displacement. Mode 1 measures and moves;
// mode 2 moves again from the values mode 1 handed back.
#include <cmath>

#include "core/arith_inline.h"
#include "core/overflow_guard.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail;

// What the two forms need of a curve: the control point of an index pair,
// its basis value and the point at the parameters.
struct CurveForm {
    Curve *c;
    const char *name;
    long count() const { return c->pol->n + 1; }
    ControlPoint &point(long i, long) { return c->pol->Pw[i]; }
    short basis(long i, long, double u, double, double *R) {
        return N_kntcbf(c, i, u, KW_SIDE_RIGHT, R);
    }
    short evaluate(double u, double, Point *P) { return N_curevn(c, u, KW_SIDE_RIGHT, P); }
    bool rational() const { return U_iscurr(c) != 0; }
    // A 2-D curve keeps its z marker; a surface takes z from its point.
    bool keeps_marker() const { return U_iscur3(c) == 0; }
    // Linear index of the list to control point indices.
    void split(long x, long *i, long *j) const { *i = x, *j = 0; }
    double negligible() const { return PTOL * std::fabs(c->knt->U[c->knt->m] - c->knt->U[0]); }
};

struct SurfaceForm {
    Surface *s;
    const char *name;
    long count() const { return (s->net->n + 1) * (s->net->m + 1); }
    ControlPoint &point(long i, long j) { return s->net->Pw[i][j]; }
    short basis(long i, long j, double u, double v, double *R) {
        return N_kntsbf(s, i, j, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, R);
    }
    short evaluate(double u, double v, Point *P) {
        return N_surevn(s, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, P);
    }
    bool rational() const { return U_issurr(s) != 0; }
    bool keeps_marker() const { return false; }
    void split(long x, long *i, long *j) const {
        *i = x / (s->net->m + 1);
        *j = x % (s->net->m + 1);
    }
    double negligible() const {
        const KnotVector *U = s->uknt, *V = s->vknt;
        return PTOL * std::fmin(U->U[U->m] - U->U[0], V->U[V->m] - V->U[0]);
    }
};

// Stores the moved Euclidean point E with weight w, keeping a 2-D curve 2-D.
template <class Form> void store(Form &form, ControlPoint &P, double w, const Point &E) {
    P = weight(w, E);
    if (form.keeps_marker()) P.wz = KW_ABSENT_Z;
}

template <class Form>
short move_by_weight(Form form, long i, long j, double u, double v, double d, double *w,
                     double *D, double *R, short mode) {
    if (!form.rational()) return fail(KW_ERR_ARGUMENT, form.name);
    if (mode != 1 && mode != 2) return fail(KW_ERR_OPTION, form.name);
    ControlPoint &P = form.point(i, j);
    const Point E = euclid(P);
    if (mode == 1) {
        if (form.basis(i, j, u, v, R)) return 1;
        Point C;
        if (form.evaluate(u, v, &C)) return 1;
        G_dispop(E, C, D);
        *w = P.w;
    }
    const double e = *R * (*D - d);
    if (division_unsafe(d, e)) return fail(KW_ERR_ARGUMENT, form.name);
    const double moved = *w * (1.0 + d / e);
    if (!(moved >= WMIN && moved <= WMAX)) return fail(KW_ERR_WEIGHT, form.name);
    store(form, P, moved, E);
    return 0;
}

template <class Form>
short move_by_shares(Form form, long *indices, double *f, long k, double u, double v, double d,
                     double *alpha, short mode, Point G) {
    // Every listed index is tested, so an unsorted list cannot reach past
    // the control points.
    for (long l = 0; l <= k; ++l)
        if (indices[l] < 0 || indices[l] >= form.count()) return fail(KW_ERR_INDEX, form.name);
    if (mode != 1 && mode != 2) return fail(KW_ERR_OPTION, form.name);
    if (mode == 1) {
        const double t = form.negligible();
        double L;
        G_vecmag(G, &L);
        double S = 0.0;
        for (long l = 0; l <= k; ++l) {
            long i, j;
            form.split(indices[l], &i, &j);
            double R;
            if (form.basis(i, j, u, v, &R)) return 1;
            if (R < t) f[l] = 0.0;
            S += f[l] * R;
        }
        if (division_unsafe(d, L * S)) return fail(KW_ERR_ARGUMENT, form.name);
        *alpha = d / (L * S);
    }
    for (long l = 0; l <= k; ++l) {
        long i, j;
        form.split(indices[l], &i, &j);
        ControlPoint &P = form.point(i, j);
        Point E = euclid(P);
        update(*alpha * f[l], G, E);
        store(form, P, P.w, E);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_shacmw(Curve *curve, long i, double u, double d, double *w, double *D, double *R,
               short mode) {
    CurveForm form{curve, "N_SHACMW"};
    if (i < 0 || i > curve->pol->n) return fail(KW_ERR_INDEX, form.name);
    return move_by_weight(form, i, 0, u, 0.0, d, w, D, R, mode);
}

short N_shasmw(Surface *surface, long i, long j, double u, double v, double d, double *w,
               double *D, double *R, short mode) {
    SurfaceForm form{surface, "N_SHASMW"};
    if (i < 0 || i > surface->net->n) return fail(KW_ERR_INDEX, form.name);
    if (j < 0 || j > surface->net->m) return fail(KW_ERR_INDEX, form.name);
    return move_by_weight(form, i, j, u, v, d, w, D, R, mode);
}

short N_shacrp(Curve *curve, long *indices, double *f, long k, double u, double d, double *alpha,
               short mode, Point G) {
    return move_by_shares(CurveForm{curve, "N_SHACRP"}, indices, f, k, u, 0.0, d, alpha, mode, G);
}

short N_shasrp(Surface *surface, long *indices, double *f, long k, double u, double v, double d,
               double *alpha, short mode, Point G) {
    return move_by_shares(SurfaceForm{surface, "N_SHASRP"}, indices, f, k, u, v, d, alpha, mode,
                          G);
}

}  // extern "C"
