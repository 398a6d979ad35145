// Records: setting them empty, joining parts, building them over caller
// arrays, allocating their storage, setting their sizes, and the emptiness
// predicates.
#include "core/internal.h"

extern "C" {

// ---- set empty ----------------------------------------------------------
void U_inicur(Curve *c) { *c = Curve{nullptr, -1, nullptr}; }
// Null parts and degrees of -1 are the state U_issurn reports as empty. Former part pointers are
// overwritten without being released.
void U_inisur(Surface *s) { *s = Surface{nullptr, -1, -1, nullptr, nullptr}; }
void U_inicfn(CurveFunction *f) { *f = CurveFunction{nullptr, -1, nullptr}; }
void U_inisfn(SurfaceFunction *f) { *f = SurfaceFunction{nullptr, -1, -1, nullptr, nullptr}; }
// The braces fill the fields by position, so reordering the fields of ClosestPointCache changes
// which of them receive -1 and which become null.
void U_inigcp(ClosestPointCache *c) {
    *c = ClosestPointCache{-1, -1, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// ---- join parts -----------------------------------------------------------
void U_makknt(KnotVector *k, double *U, long m) {
    // m is the index of the last knot, so U must hold m + 1 values. The array is referenced, not
    // copied, and has to outlive the record.
    k->m = m;
    k->U = U;
}
void U_makpl1(ControlPolygon *pol, ControlPoint *Pw, long n) {
    pol->n = n;
    pol->Pw = Pw;
}
void U_maknt1(ControlNet *net, ControlPoint **Pw, long n, long m) {
    net->n = n;
    net->m = m;
    net->Pw = Pw;
}
void U_makcvl(CoefficientVector *v, double *f, long n) {
    v->n = n;
    v->f = f;
}
void U_maksvl(CoefficientNet *v, double **f, long n, long m) {
    v->n = n;
    v->m = m;
    v->f = f;
}
// The curve keeps pointers to pol and knt, so two curves built from the same knt share their
// knots, and a U_defknt on it resizes both.
void U_makcu1(Curve *c, ControlPolygon *pol, short p, KnotVector *knt) { *c = Curve{pol, p, knt}; }
void U_maksu1(Surface *s, ControlNet *net, short p, short q, KnotVector *uk, KnotVector *vk) {
    *s = Surface{net, p, q, uk, vk};
}
void U_makcf1(CurveFunction *f, CoefficientVector *cvl, short p, KnotVector *knt) {
    *f = CurveFunction{cvl, p, knt};
}
void U_maksf1(SurfaceFunction *f, CoefficientNet *svl, short p, short q, KnotVector *uk,
              KnotVector *vk) {
    *f = SurfaceFunction{svl, p, q, uk, vk};
}

// ---- build over the caller's arrays -------------------------------------
short U_makcu2(Curve *c, ControlPoint *Pw, long n, short p, double *U, long m, AllocationStack *s) {
    ControlPolygon *pol = S_getpos(s);
    // The second request is made only if the first succeeded, so a null knt stands for failure of
    // either and one test covers both.
    KnotVector *knt = pol ? S_getkns(s) : nullptr;
    // Leaving here keeps *c as it was; a polygon record already obtained is not given back by this
    // function.
    if (!knt) return 1;
    U_makpl1(pol, Pw, n);
    U_makknt(knt, U, m);
    U_makcu1(c, pol, p, knt);
    return 0;
}

// Only the net record and the two knot records come from the stack. The surface refers to the
// caller's Pw, U and V, which must stay alive as long as it is used; later edits of those arrays
// show in the surface.
short U_maksu2(Surface *sf, ControlPoint **Pw, long n, long m, short p, short q, double *U,
               double *V, long mu, long mv, AllocationStack *s) {
    ControlNet *net = S_getnes(s);
    KnotVector *uk = net ? S_getkns(s) : nullptr;
    KnotVector *vk = uk ? S_getkns(s) : nullptr;
    if (!vk) return 1;
    U_maknt1(net, Pw, n, m);
    U_makknt(uk, U, mu);
    U_makknt(vk, V, mv);
    U_maksu1(sf, net, p, q, uk, vk);
    return 0;
}

short U_makcf2(CurveFunction *f, double *coef, long n, short p, double *U, long m,
               AllocationStack *s) {
    CoefficientVector *cvl = S_getcvl(s);
    KnotVector *knt = cvl ? S_getkns(s) : nullptr;
    if (!knt) return 1;
    U_makcvl(cvl, coef, n);
    U_makknt(knt, U, m);
    U_makcf1(f, cvl, p, knt);
    return 0;
}

short U_maksf2(SurfaceFunction *f, double **coef, long n, long m, short p, short q, double *U,
               double *V, long mu, long mv, AllocationStack *s) {
    CoefficientNet *svl = S_getsvl(s);
    KnotVector *uk = svl ? S_getkns(s) : nullptr;
    KnotVector *vk = uk ? S_getkns(s) : nullptr;
    if (!vk) return 1;
    U_maksvl(svl, coef, n, m);
    U_makknt(uk, U, mu);
    U_makknt(vk, V, mv);
    U_maksf1(f, svl, p, q, uk, vk);
    return 0;
}

// S_getcpa supplies the ControlPoint array for the four coordinate arrays; pol itself is the
// caller's and is written only after that succeeds.
short U_makpl2(ControlPolygon *pol, double *wx, double *wy, double *wz, double *w, long n,
               AllocationStack *s) {
    ControlPoint *Pw = S_getcpa(wx, wy, wz, w, n, s);
    if (!Pw) return 1;
    U_makpl1(pol, Pw, n);
    return 0;
}

short U_maknt2(ControlNet *net, double **wx, double **wy, double **wz, double **w, long n, long m,
               AllocationStack *s) {
    ControlPoint **Pw = S_getcpm(wx, wy, wz, w, n, m, s);
    if (!Pw) return 1;
    U_maknt1(net, Pw, n, m);
    return 0;
}

// Works in two stages: the control points first, then U_makcu2 for the records. If the second
// stage fails, the array from the first is not given back here and *c is unchanged. U remains the
// caller's array.
short U_makcu3(Curve *c, double *wx, double *wy, double *wz, double *w, long n, short p,
               double *U, long m, AllocationStack *s) {
    ControlPoint *Pw = S_getcpa(wx, wy, wz, w, n, s);
    if (!Pw) return 1;
    return U_makcu2(c, Pw, n, p, U, m, s);
}

short U_maksu3(Surface *sf, double **wx, double **wy, double **wz, double **w, long n, long m,
               short p, short q, double *U, double *V, long mu, long mv, AllocationStack *s) {
    ControlPoint **Pw = S_getcpm(wx, wy, wz, w, n, m, s);
    if (!Pw) return 1;
    return U_maksu2(sf, Pw, n, m, p, q, U, V, mu, mv, s);
}

// Builds a single polynomial piece on [a, b]: degree n, n + 1 control points and just the two
// knots a and b. With n = 3 the degree is 3 and m is 1, whereas a full clamped cubic knot vector
// would have m = 7, so code that relies on m = n + p + 1 cannot take this record as it stands.
short U_makcpl(Curve *c, ControlPoint *Pw, long n, double a, double b, AllocationStack *s) {
    ControlPolygon *pol = S_getpos(s);
    KnotVector *knt = pol ? S_getkns(s) : nullptr;
    // The argument 1 is a highest index and gives room for U[0] and U[1].
    double *U = knt ? S_getr1d(1, s) : nullptr;
    if (!U) return 1;
    U[0] = a;
    U[1] = b;
    U_makpl1(pol, Pw, n);
    U_makknt(knt, U, 1);
    // n doubles as the degree, so it must fit in a short.
    U_makcu1(c, pol, static_cast<short>(n), knt);
    return 0;
}

// The two-direction form of U_makcpl: u runs over [a, b] with degree n, v over [c, d] with degree
// m. All five allocations come before the first write to sf, so a failure leaves it untouched.
short U_makspl(Surface *sf, ControlPoint **Pw, long n, long m, double a, double b, double c,
               double d, AllocationStack *s) {
    ControlNet *net = S_getnes(s);
    KnotVector *uk = net ? S_getkns(s) : nullptr;
    KnotVector *vk = uk ? S_getkns(s) : nullptr;
    double *U = vk ? S_getr1d(1, s) : nullptr;
    double *V = U ? S_getr1d(1, s) : nullptr;
    if (!V) return 1;
    U[0] = a;
    U[1] = b;
    V[0] = c;
    V[1] = d;
    U_maknt1(net, Pw, n, m);
    U_makknt(uk, U, 1);
    U_makknt(vk, V, 1);
    U_maksu1(sf, net, static_cast<short>(n), static_cast<short>(m), uk, vk);
    return 0;
}

// ---- allocate the storage of a caller's record --------------------------
short U_getcur(Curve *c, long n, short p, long m, AllocationStack *s) {
    ControlPolygon *pol = S_getpol(n, s);
    KnotVector *knt = pol ? S_getknt(m, s) : nullptr;
    if (!knt) return 1;
    U_makcu1(c, pol, p, knt);
    return 0;
}

// Requests the parts at the given sizes but sets no control point or knot value; the caller fills
// them in afterwards.
short U_getsur(Surface *sf, long n, long m, short p, short q, long mu, long mv, AllocationStack *s) {
    ControlNet *net = S_getnet(n, m, s);
    KnotVector *uk = net ? S_getknt(mu, s) : nullptr;
    KnotVector *vk = uk ? S_getknt(mv, s) : nullptr;
    if (!vk) return 1;
    U_maksu1(sf, net, p, q, uk, vk);
    return 0;
}

short U_getcfn(CurveFunction *f, long n, short p, long m, AllocationStack *s) {
    CoefficientVector *cvl = S_getcvs(n, s);
    KnotVector *knt = cvl ? S_getknt(m, s) : nullptr;
    if (!knt) return 1;
    U_makcf1(f, cvl, p, knt);
    return 0;
}

short U_getsfn(SurfaceFunction *f, long n, long m, short p, short q, long mu, long mv,
               AllocationStack *s) {
    CoefficientNet *svl = S_getsvs(n, m, s);
    KnotVector *uk = svl ? S_getknt(mu, s) : nullptr;
    KnotVector *vk = uk ? S_getknt(mv, s) : nullptr;
    if (!vk) return 1;
    U_maksf1(f, svl, p, q, uk, vk);
    return 0;
}

// ---- set sizes ------------------------------------------------------------
void U_defcur(Curve *c, long n, short p, long m) {
    // Writes through pol and knt, so both must exist: a curve fresh from U_inicur cannot be sized
    // this way.
    c->pol->n = n;
    c->p = p;
    c->knt->m = m;
}

// Changes only sizes and degrees. The arrays are neither tested nor moved, so the new sizes must
// not exceed what they hold.
void U_defsur(Surface *s, long n, long m, short p, short q, long mu, long mv) {
    s->net->n = n;
    s->net->m = m;
    s->p = p;
    s->q = q;
    s->uknt->m = mu;
    s->vknt->m = mv;
}

void U_defcfn(CurveFunction *f, long n, short p, long m) {
    f->cvl->n = n;
    f->p = p;
    f->knt->m = m;
}

void U_defsfn(SurfaceFunction *f, long n, long m, short p, short q, long mu, long mv) {
    f->svl->n = n;
    f->svl->m = m;
    f->p = p;
    f->q = q;
    f->uknt->m = mu;
    f->vknt->m = mv;
}

// U_kntchk compares the stored m with the request before calling this. The stored m serves there
// as the capacity, so after lowering it from 9 to 5 a request for 7 fails with KW_ERR_STORAGE.
void U_defknt(KnotVector *k, long m) { k->m = m; }

// ---- emptiness --------------------------------------------------------------
long U_iscurn(Curve *c) { return (!c->pol || c->p == -1 || !c->knt) ? 1 : 0; }
// One missing part, or a degree of -1 in either direction, is enough. The arrays inside the parts
// are not looked at, so a surface whose net has a null Pw can still count as not empty.
long U_issurn(Surface *s) {
    return (!s->net || s->p == -1 || s->q == -1 || !s->uknt || !s->vknt) ? 1 : 0;
}
long U_iscfnn(CurveFunction *f) { return (!f->cvl || f->p == -1 || !f->knt) ? 1 : 0; }
long U_issfnn(SurfaceFunction *f) {
    return (!f->svl || f->p == -1 || f->q == -1 || !f->uknt || !f->vknt) ? 1 : 0;
}

}  // extern "C"
