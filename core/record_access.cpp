// Accessors of the spline records: breakers that hand out all parts at
// once, one-field accessors, setters of the arrays and parameter clamps.
// Pure field reads and writes: no checks, no allocation, no error state.
#include "core/internal.h"
#include "core/record_traits.h"

namespace {

using namespace knotwork::detail::rec;

// ---- one-parameter records (Curve, CurveFunction) ----------------------

template <class R, class E>
void break_1d(R *r, long *n, E **a, short *p, long *m, double **U) {
    *n = part(r)->n;
    *a = elements(part(r));
    *p = r->p;
    *m = r->knt->m;
    *U = r->knt->U;
}

// n and m are highest indices, not counts: loops over these arrays run 0..n and 0..m. A record
// with n = 3 and m = 7 holds four elements and eight knots.
template <class R> void indices_1d(R *r, long *n, long *m) {
    *n = part(r)->n;
    *m = r->knt->m;
}

// *U is the record's own array, so writing through it changes the knots of this record and of any
// other record that shares the same KnotVector.
template <class R> void knots_1d(R *r, long *m, double **U) {
    *m = r->knt->m;
    *U = r->knt->U;
}

// The overloads of part() and elements() pick pol and Pw for a Curve, cvl and f for a
// CurveFunction. E is deduced from the caller's pointer, so a mismatched element type fails to
// compile.
template <class R, class E> void inner_1d(R *r, long *n, E **a) {
    *n = part(r)->n;
    *a = elements(part(r));
}

// No sizes come with the two pointers; the caller needs n and m from elsewhere, for instance
// indices_1d, before walking the arrays.
template <class R, class E> void arrays_1d(R *r, E **a, double **U) {
    *a = elements(part(r));
    *U = r->knt->U;
}

// *U repeats (*k)->U as it is at this moment. After a later set_1d the record in *k shows the new
// array, while the plain pointer still refers to the old one.
template <class R, class E> void arrays_records_1d(R *r, E **a, KnotVector **k, double **U) {
    *a = elements(part(r));
    *k = r->knt;
    *U = r->knt->U;
}

// Hands out the inner records themselves, so a size or array changed through them changes r as
// well. *p is a copy: a new degree written there does not reach r.
template <class R, class P> void records_1d(R *r, P **inner, short *p, KnotVector **k) {
    *inner = part(r);
    *p = r->p;
    *k = r->knt;
}

// Swaps the pointers only: n, p and m stay, so a must hold at least n + 1 elements and U at least
// m + 1 knots. The former arrays are not released here, so a caller that has to release them must
// fetch their addresses first, as compact_record does.
template <class R, class E> void set_1d(R *r, E *a, double *U) {
    // elements() returns a reference to the pointer field, which is why the call can stand on the
    // left of an assignment.
    elements(part(r)) = a;
    r->knt->U = U;
}

// ---- two-parameter records (Surface, SurfaceFunction) ------------------

template <class R, class E>
void break_2d(R *r, long *n, long *m, E ***a, short *p, short *q, long *mu, long *mv, double **U,
              double **V) {
    *n = part(r)->n;
    *m = part(r)->m;
    *a = elements(part(r));
    *p = r->p;
    *q = r->q;
    *mu = r->uknt->m;
    *mv = r->vknt->m;
    *U = r->uknt->U;
    *V = r->vknt->U;
}

// p goes with the first array index and uknt, q with the second index and vknt.
template <class R> void degrees_2d(R *r, short *p, short *q) {
    *p = r->p;
    *q = r->q;
}

// The pairs are n with mu (rows, u direction) and m with mv (columns, v direction). Here m is an
// element index, unlike the m of a one-parameter record, which is the last knot index.
template <class R> void indices_2d(R *r, long *n, long *m, long *mu, long *mv) {
    *n = part(r)->n;
    *m = part(r)->m;
    *mu = r->uknt->m;
    *mv = r->vknt->m;
}

template <class R> void knot_records_2d(R *r, KnotVector **uk, KnotVector **vk) {
    *uk = r->uknt;
    *vk = r->vknt;
}

template <class R> void knots_2d(R *r, long *mu, long *mv, double **U, double **V) {
    *mu = r->uknt->m;
    *mv = r->vknt->m;
    *U = r->uknt->U;
    *V = r->vknt->U;
}

// *a is a table of row pointers, addressed as a[i][j] with i in 0..n and j in 0..m.
template <class R, class E> void inner_2d(R *r, long *n, long *m, E ***a) {
    *n = part(r)->n;
    *m = part(r)->m;
    *a = elements(part(r));
}

template <class R, class E> void arrays_2d(R *r, E ***a, double **U, double **V) {
    *a = elements(part(r));
    *U = r->uknt->U;
    *V = r->vknt->U;
}

template <class R, class P>
void records_2d(R *r, P **inner, short *p, short *q, KnotVector **uk, KnotVector **vk) {
    *inner = part(r);
    *p = r->p;
    *q = r->q;
    *uk = r->uknt;
    *vk = r->vknt;
}

// Sizes and degrees stay as they are, so a needs rows 0..n with columns 0..m, U needs mu + 1 knots
// and V needs mv + 1.
template <class R, class E> void set_2d(R *r, E **a, double *U, double *V) {
    elements(part(r)) = a;
    r->uknt->U = U;
    // This assignment runs last, so if uknt and vknt were one shared record, both directions would
    // end up with V. Different U and V need two distinct knot records.
    r->vknt->U = V;
}

// u brought into [lo, hi]; a value inside (or NaN) is left alone.
inline void clamp(double lo, double hi, double *u) {
    // With bounds 0 and 1, -0.1 becomes 0 and 1.2 becomes 1. Both comparisons are strict, so a
    // value equal to a bound is not written.
    if (*u < lo)
        *u = lo;
    else if (*u > hi)
        *u = hi;
}

}  // namespace

extern "C" {

// ---- Curve ----------------------------------------------------------------

void U_curbre(Curve *curve, long *n, ControlPoint **Pw, short *p, long *m, double **U) {
    break_1d(curve, n, Pw, p, m, U);
}
void U_curdeg(Curve *curve, short *p) { *p = curve->p; }
void U_curind(Curve *curve, long *n, long *m) { indices_1d(curve, n, m); }
void U_curknp(Curve *curve, KnotVector **knots) { *knots = curve->knt; }
void U_curknt(Curve *curve, long *m, double **U) { knots_1d(curve, m, U); }
void U_curpol(Curve *curve, long *n, ControlPoint **Pw) { inner_1d(curve, n, Pw); }
void U_curpwu(Curve *curve, ControlPoint **Pw, double **U) { arrays_1d(curve, Pw, U); }
void U_curpku(Curve *curve, ControlPoint **Pw, KnotVector **knots, double **U) {
    arrays_records_1d(curve, Pw, knots, U);
}
void U_curppk(Curve *curve, ControlPolygon **polygon, short *p, KnotVector **knots) {
    records_1d(curve, polygon, p, knots);
}
// The range is taken from the outermost knots U[0] and U[m], not from U[p] and U[m - p]. For p = 2
// and knots {0, 0, 0, 1, 1, 1}, m is 5 and both choices give 0 and 1; they can differ when the end
// knots are not repeated.
void U_curpar(Curve *curve, double *a, double *b) {
    *a = curve->knt->U[0];
    *b = curve->knt->U[curve->knt->m];
}
void U_curspu(Curve *curve, ControlPoint *Pw, double *U) { set_1d(curve, Pw, U); }
// Uses the bounds U_curpar reports and overwrites *u in place; a caller that must know whether the
// value was outside has to keep a copy.
void U_curpcl(Curve *curve, double *u) {
    clamp(curve->knt->U[0], curve->knt->U[curve->knt->m], u);
}

// ---- Surface --------------------------------------------------------------

void U_surbre(Surface *surface, long *n, long *m, ControlPoint ***Pw, short *p, short *q,
              long *mu, long *mv, double **U, double **V) {
    break_2d(surface, n, m, Pw, p, q, mu, mv, U, V);
}
void U_surdeg(Surface *surface, short *p, short *q) { degrees_2d(surface, p, q); }
void U_surind(Surface *surface, long *n, long *m, long *mu, long *mv) {
    indices_2d(surface, n, m, mu, mv);
}
void U_surknp(Surface *surface, KnotVector **uknots, KnotVector **vknots) {
    knot_records_2d(surface, uknots, vknots);
}
void U_surknt(Surface *surface, long *mu, long *mv, double **U, double **V) {
    knots_2d(surface, mu, mv, U, V);
}
void U_surnet(Surface *surface, long *n, long *m, ControlPoint ***Pw) {
    inner_2d(surface, n, m, Pw);
}
void U_surpwu(Surface *surface, ControlPoint ***Pw, double **U, double **V) {
    arrays_2d(surface, Pw, U, V);
}
// The knot arrays are also reachable through the returned knot records, whose m fields give their
// last indices. The net sizes are not handed out, so they must be known from elsewhere.
void U_surpku(Surface *surface, ControlPoint ***Pw, KnotVector **uknots, KnotVector **vknots,
              double **U, double **V) {
    *Pw = surface->net->Pw;
    knot_records_2d(surface, uknots, vknots);
    *U = surface->uknt->U;
    *V = surface->vknt->U;
}
void U_surnpk(Surface *surface, ControlNet **net, short *p, short *q, KnotVector **uknots,
              KnotVector **vknots) {
    records_2d(surface, net, p, q, uknots, vknots);
}
void U_surpar(Surface *surface, double *u0, double *u1, double *v0, double *v1) {
    *u0 = surface->uknt->U[0];
    *u1 = surface->uknt->U[surface->uknt->m];
    *v0 = surface->vknt->U[0];
    *v1 = surface->vknt->U[surface->vknt->m];
}
void U_surspu(Surface *surface, ControlPoint **Pw, double *U, double *V) {
    set_2d(surface, Pw, U, V);
}
// The two directions are clamped independently: on [0, 1] by [0, 2] the pair (1.5, 1) becomes (1,
// 1).
void U_surpcl(Surface *surface, double *u, double *v) {
    clamp(surface->uknt->U[0], surface->uknt->U[surface->uknt->m], u);
    clamp(surface->vknt->U[0], surface->vknt->U[surface->vknt->m], v);
}

// ---- CurveFunction --------------------------------------------------------

void U_cfnbre(CurveFunction *function, long *n, double **f, short *p, long *m, double **U) {
    break_1d(function, n, f, p, m, U);
}
void U_cfndeg(CurveFunction *function, short *p) { *p = function->p; }
void U_cfnind(CurveFunction *function, long *n, long *m) { indices_1d(function, n, m); }
void U_cfnknp(CurveFunction *function, KnotVector **knots) { *knots = function->knt; }
void U_cfnknt(CurveFunction *function, long *m, double **U) { knots_1d(function, m, U); }
void U_cfncvl(CurveFunction *function, long *n, double **f) { inner_1d(function, n, f); }
void U_cfnfuu(CurveFunction *function, double **f, double **U) { arrays_1d(function, f, U); }
void U_cfnfku(CurveFunction *function, double **f, KnotVector **knots, double **U) {
    arrays_records_1d(function, f, knots, U);
}
void U_cfncpk(CurveFunction *function, CoefficientVector **vector, short *p,
              KnotVector **knots) {
    records_1d(function, vector, p, knots);
}
void U_cfnsfu(CurveFunction *function, double *f, double *U) { set_1d(function, f, U); }

// ---- SurfaceFunction ------------------------------------------------------

void U_sfnbre(SurfaceFunction *function, long *n, long *m, double ***f, short *p, short *q,
              long *mu, long *mv, double **U, double **V) {
    break_2d(function, n, m, f, p, q, mu, mv, U, V);
}
void U_sfndeg(SurfaceFunction *function, short *p, short *q) { degrees_2d(function, p, q); }
void U_sfnind(SurfaceFunction *function, long *n, long *m, long *mu, long *mv) {
    indices_2d(function, n, m, mu, mv);
}
void U_sfnknp(SurfaceFunction *function, KnotVector **uknots, KnotVector **vknots) {
    knot_records_2d(function, uknots, vknots);
}
void U_sfnknt(SurfaceFunction *function, long *mu, long *mv, double **U, double **V) {
    knots_2d(function, mu, mv, U, V);
}
void U_sfnsvl(SurfaceFunction *function, long *n, long *m, double ***f) {
    inner_2d(function, n, m, f);
}
void U_sfnfuv(SurfaceFunction *function, double ***f, double **U, double **V) {
    arrays_2d(function, f, U, V);
}
void U_sfnspk(SurfaceFunction *function, CoefficientNet **net, short *p, short *q,
              KnotVector **uknots, KnotVector **vknots) {
    records_2d(function, net, p, q, uknots, vknots);
}
void U_sfnsfu(SurfaceFunction *function, double **f, double *U, double *V) {
    set_2d(function, f, U, V);
}

// ---- inner records --------------------------------------------------------

void U_kntbre(KnotVector *knots, long *m, double **U) {
    *m = knots->m;
    *U = knots->U;
}
void U_polbre(ControlPolygon *polygon, long *n, ControlPoint **Pw) {
    *n = polygon->n;
    *Pw = polygon->Pw;
}
void U_netbre(ControlNet *net, long *n, long *m, ControlPoint ***Pw) {
    *n = net->n;
    *m = net->m;
    *Pw = net->Pw;
}

}  // extern "C"
