// A skin through section curves that meets adjacent surfaces with tangent
// continuity and takes given boundary curves as its first and last columns.
//
// The skin is built with the sections as rows (u across the sections) and
// swapped at the end for direction 2. The steps, in order:
// - the adjacent surfaces are turned so that their junction lies on the
//   side facing the skin; inputs are normalised and weight-checked;
// - rational inputs are all made rational, the sections' end weights are
//   matched to the boundary curves, the configuration is moved off the
//   origin when a boundary curve's end tangent points at it, and copies of
//   the adjacent surfaces' two lines next to the junction are adjusted so
//   that they continue the boundary curves' end tangents in homogeneous
//   space;
// - each adjacent surface gives a derivative curve along its shared
//   section, checked against the boundary curves (mode 1) or with its
//   magnitude adapted to them (other modes), possibly raising the degree
//   of the sections by one;
// - every line of j-th section control points is interpolated across the
//   sections with one factored collocation matrix, with the derivative
//   curves' control points as end derivatives; the boundary curves are the
//   first and last columns, with the knots across merged with theirs;
// - knots across are removed within a tolerance, keeping the boundary
//   curves' own knots.
// The caller's records are changed in place on the input stack; a shift
// off the origin is undone on every exit.
#include <cmath>

#include "core/geom_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::is_absent_w;
using knotwork::detail::is_absent_z;
using knotwork::detail::LocalStack;

const char *const kName = "N_ASCSBC";

// The control point (0, 0, 0, 1): the origin in the collinearity tests.
const ControlPoint ORIGIN{0.0, 0.0, 0.0, 1.0};
// Least ratio of two magnitudes that counts as agreeing, and least ratio of
// the two sides' reference magnitudes for one common factor.
const double dper = 0.92;
const double lper = 0.88;

bool rational(const Curve *c) { return !is_absent_w(c->pol->Pw[0].w); }
bool rational(const Surface *s) { return !is_absent_w(s->net->Pw[0][0].w); }

// num / den into out; a refused division is 14 under the skin's name.
short divide(double num, double den, double *out) {
    if (M_chkfop(num, den, 4) != 0) return fail(KW_ERR_ARGUMENT, kName);
    *out = num / den;
    return 0;
}

// The smaller of two magnitudes over the larger.
short ratio(double a, double b, double *out) { return b > a ? divide(a, b, out) : divide(b, a, out); }

// The junction-side lines of an adjacent surface: the boundary line on
// the shared section and the inner line next to it, L + 1 points each, as
// copies on the local stack.
struct Strip {
    ControlPoint *boundary = nullptr;
    ControlPoint *inner = nullptr;
    long L = 0;
};

// Moves the caller's records back by -T on every exit once they were
// shifted by T.
struct ShiftBack {
    Curve **sections = nullptr;
    long n = 0;
    Curve *curves[2]{nullptr, nullptr};
    Surface *surfaces[2]{nullptr, nullptr};
    Point T{0, 0, 0};
    bool active = false;

    ShiftBack() = default;
    ShiftBack(const ShiftBack &) = delete;
    ShiftBack &operator=(const ShiftBack &) = delete;
    static void move(Curve *c, Point v) {
        if (c) N_curtrl(c, v);
    }
    static void move(Surface *s, Point v) {
        if (s) N_surtrl(s, v);
    }
    void apply(Point v) {
        for (int k = 0; k < 2; ++k) {
            move(curves[k], v);
            move(surfaces[k], v);
        }
        for (long k = 0; k <= n; ++k) move(sections[k], v);
    }
    ~ShiftBack() {
        if (active) apply(Point{-T.x, -T.y, -T.z});
    }
};

class TangentSkin {
public:
    TangentSkin(Curve **sections, long n, Surface **surfaces, short compatible, short *modes,
                short *sides, Curve **curves, short p, double tol, short direction,
                double *params, KnotVector *knots, Surface *out, AllocationStack *in,
                AllocationStack *os)
        : sec_(sections), n_(n), compatible_(compatible), sides_(sides), p_(p), tol_(tol),
          dir_(direction), params_(params), knots_(knots), out_(out), in_(in), os_(os) {
        if (surfaces) {
            S_[0] = surfaces[0];
            S_[1] = surfaces[1];
        }
        if (curves) {
            C_[0] = curves[0];
            C_[1] = curves[1];
        }
        modesGiven_ = modes != nullptr;
        for (int k = 0; k < 2; ++k) mode_[k] = (S_[k] && modes) ? modes[k] : 1;
        c_ = (C_[0] ? 1 : 0) + (C_[1] ? 2 : 0);
        e_ = (S_[0] ? 1 : 0) + (S_[1] ? 2 : 0);
        shift_.sections = sections;
        shift_.n = n;
    }

    short run();

private:
    short check_entry();
    short orient();
    short normalise();
    short prepare_rational();
    short match_end_weights();
    short shift_off_origin();
    short copy_strips();
    short adjust_strips();
    short derivative_curves();
    short agree_mode1();
    short make_compatible();
    short adapt_magnitudes();
    short adapt_side(int k, double m0, double m1, bool *multiplied);
    short reference_magnitudes(double ms[2], double me[2]);
    short build();

    bool adapted(int k) const { return S_[k] && mode_[k] != 1; }

    Curve **sec_;
    long n_;
    short compatible_;
    short *sides_;
    short p_;
    double tol_;
    short dir_;
    double *params_;
    KnotVector *knots_;
    Surface *out_;
    AllocationStack *in_;
    AllocationStack *os_;
    LocalStack own_;

    Surface *S_[2]{nullptr, nullptr};
    Curve *C_[2]{nullptr, nullptr};
    short mode_[2]{1, 1};
    int c_ = 0;  // boundary curves present: 1 first, 2 last, 3 both
    int e_ = 0;  // adjacent surfaces present, alike
    bool modesGiven_ = false;
    bool rational_ = false;
    bool raise_ = false;
    Strip strip_[2];
    Curve D_[2];         // derivative curves, on the input stack
    Curve *final_[2]{nullptr, nullptr};
    Curve scaled_[2];    // adapted or raised copies, on the local stack
    ShiftBack shift_;
};

short TangentSkin::check_entry() {
    if (dir_ != 1 && dir_ != 2) return fail(KW_ERR_OPTION, kName);
    if (n_ < 1) return fail(KW_ERR_ARGUMENT, kName);
    // The averaged knots need a degree; with boundary curves theirs is used.
    if (c_ == 0 && p_ < 1) return fail(KW_ERR_ARGUMENT, kName);
    if (c_ != 0 && !params_) return fail(KW_ERR_ARGUMENT, kName);
    if (e_ != 0 && (!modesGiven_ || !sides_)) return fail(KW_ERR_ARGUMENT, kName);
    // Both boundary curves are read at one curve's indices.
    if (c_ == 3 && (C_[0]->pol->n != C_[1]->pol->n || C_[0]->p != C_[1]->p ||
                    C_[0]->knt->m != C_[1]->knt->m))
        return fail(KW_ERR_ARGUMENT, kName);
    return 0;
}

// Surface 0 gets its junction on its far side (u-end, or v-end for
// direction 2), surface 1 on its near side (u-start, or v-start).
short TangentSkin::orient() {
    const short want[2] = {static_cast<short>(dir_ == 1 ? 2 : 4),
                           static_cast<short>(dir_ == 1 ? 1 : 3)};
    for (int k = 0; k < 2; ++k) {
        if (!S_[k] || sides_[k] == want[k]) continue;
        const short d = (sides_[k] == 1 || sides_[k] == 2) ? 1 : 2;
        if (N_ascadf(S_[k], d, sides_[k], want[k], S_[k], in_)) return 1;
    }
    return 0;
}

short TangentSkin::normalise() {
    for (int k = 0; k < 2; ++k)
        if (S_[k] && rational(S_[k])) U_surrpr(S_[k]);
    auto curve = [](Curve *c) {
        if (is_absent_z(c->pol->Pw[0].wz)) U_cur2t3(c);
        if (rational(c)) U_currpr(c, 0);
    };
    for (int k = 0; k < 2; ++k)
        if (C_[k]) curve(C_[k]);
    for (long k = 0; k <= n_; ++k) curve(sec_[k]);
    for (int k = 0; k < 2; ++k)
        if (S_[k] && rational(S_[k])) {
            if (E_surwei(S_[k], kName)) return 1;
            rational_ = true;
        }
    for (int k = 0; k < 2; ++k)
        if (C_[k] && rational(C_[k])) {
            if (E_curwei(C_[k], kName)) return 1;
            rational_ = true;
        }
    for (long k = 0; k <= n_; ++k)
        if (rational(sec_[k])) {
            if (E_curwei(sec_[k], kName)) return 1;
            rational_ = true;
        }
    return 0;
}

// ---- rational preparation ------------------------------------------------

short TangentSkin::prepare_rational() {
    for (int k = 0; k < 2; ++k) {
        if (S_[k] && !rational(S_[k])) U_surnrr(S_[k]);
        if (C_[k] && !rational(C_[k])) U_curnrr(C_[k]);
    }
    for (long k = 0; k <= n_; ++k)
        if (!rational(sec_[k])) U_curnrr(sec_[k]);
    if (c_ == 0) return 0;
    if (match_end_weights() || shift_off_origin() || copy_strips()) return 1;
    return adjust_strips();
}

// Every section's end control points must lie on the boundary curves at
// the section's parameter; an end weight off the curve's is replaced by a
// reparametrisation of the section (shape kept).
short TangentSkin::match_end_weights() {
    for (long k = 0; k <= n_; ++k) {
        Curve *s = sec_[k];
        const long last = s->pol->n;
        Point Ef, El;
        double w[2] = {0, 0};
        A_mapcpt(s->pol->Pw[0], &Ef, &w[0]);
        A_mapcpt(s->pol->Pw[last], &El, &w[1]);
        const Point ends[2] = {Ef, El};
        bool marked = false;
        for (int i = 0; i < 2; ++i) {
            if (!C_[i]) continue;
            ControlPoint H;
            if (N_curevr(C_[i], params_[k], 1, &H)) return 1;
            Point E;
            double wc = 0;
            A_mapcpt(H, &E, &wc);
            double gap = 0;
            G_dispop(ends[i], E, &gap);
            if (gap > MTOL) return fail(KW_ERR_ARGUMENT, kName);
            if (std::fabs(w[i] - wc) > WTOL) {
                w[i] = wc;
                marked = true;
            }
        }
        if (marked && N_gprsew(s, w[0], w[1])) return 1;
    }
    return 0;
}

short TangentSkin::shift_off_origin() {
    bool shift = false;
    for (int i = 0; i < 2; ++i) {
        if (!C_[i]) continue;
        const ControlPoint *P = C_[i]->pol->Pw;
        const long k = C_[i]->pol->n;
        if (G_arecpl(ORIGIN, P[0], P[1], 3) == 1 || G_arecpl(P[k - 1], P[k], ORIGIN, 3) == 1)
            shift = true;
    }
    if (!shift) return 0;
    Point T{0, 0, 0};
    const long ends[2] = {0, n_};
    for (long k : ends) {
        Point A, B;
        A_euclid(sec_[k]->pol->Pw[0], &A);
        A_euclid(sec_[k]->pol->Pw[sec_[k]->pol->n], &B);
        A_sumpoi(T, A, &T);
        A_sumpoi(T, B, &T);
    }
    A_scapoi(0.25, T, &T);
    double size = 0;
    G_dispop(T, ZERO, &size);
    if (size <= MTOL) {
        double far = 0;
        N_curmpv(C_[0] ? C_[0] : C_[1], &T, &far);
    }
    for (int k = 0; k < 2; ++k) {
        shift_.curves[k] = C_[k];
        shift_.surfaces[k] = S_[k];
    }
    shift_.T = T;
    shift_.apply(T);
    shift_.active = true;
    return 0;
}

// Surface 0 ends on section 0 with its last row (direction 1) or column
// (direction 2), surface 1 starts on section n with its first one.
short TangentSkin::copy_strips() {
    for (int k = 0; k < 2; ++k) {
        if (!S_[k]) continue;
        ControlPoint **P = S_[k]->net->Pw;
        const long ns = S_[k]->net->n;
        const long ms = S_[k]->net->m;
        Strip &s = strip_[k];
        s.L = dir_ == 1 ? ms : ns;
        s.boundary = S_getc1d(s.L, own_);
        s.inner = s.boundary ? S_getc1d(s.L, own_) : nullptr;
        if (!s.inner) return 1;
        for (long i = 0; i <= s.L; ++i) {
            if (dir_ == 1) {
                A_initcp(P[k == 0 ? ns : 0][i], &s.boundary[i]);
                A_initcp(P[k == 0 ? ns - 1 : 1][i], &s.inner[i]);
            } else {
                A_initcp(P[i][k == 0 ? ms : 0], &s.boundary[i]);
                A_initcp(P[i][k == 0 ? ms - 1 : 1], &s.inner[i]);
            }
        }
    }
    return 0;
}

// The boundary curve's control point next to the shared section: its
// second for surface 0 (section 0), its last but one for surface 1.
ControlPoint beside_corner(const Curve *C, int k) {
    const long last = C->pol->n;
    return C->pol->Pw[k == 0 ? 1 : last - 1];
}

short TangentSkin::adjust_strips() {
    if (c_ == 3) {
        // Both boundary curves: the strips must already continue them.
        for (int k = 0; k < 2; ++k) {
            if (!S_[k]) continue;
            const Strip &s = strip_[k];
            for (int i = 0; i < 2; ++i) {
                const long j = i == 0 ? 0 : s.L;
                const ControlPoint B = beside_corner(C_[i], k);
                const long ok = k == 0 ? G_arecpl(s.inner[j], s.boundary[j], B, 4)
                                       : G_arecpl(B, s.boundary[j], s.inner[j], 4);
                if (ok != 1) return fail(KW_ERR_ARGUMENT, kName);
            }
        }
        return 0;
    }
    const int i = c_ == 1 ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
        if (!adapted(k)) continue;
        Strip &s = strip_[k];
        const long j = i == 0 ? 0 : s.L;
        const ControlPoint B = beside_corner(C_[i], k);
        if (G_arecpl(B, s.boundary[j], s.inner[j], 3) != 1) return fail(KW_ERR_ARGUMENT, kName);
        if (G_arecpl(B, s.boundary[j], s.inner[j], 4) == 1) continue;
        double w = 0, r = 0;
        if (N_ascgws(&w, &r, B, s.boundary[j], s.inner[j])) return 1;
        for (long t = 0; t <= s.L; ++t) A_comcpt(1.0 - r, s.boundary[t], r, s.inner[t], &s.inner[t]);
        double f = 0;
        if (divide(w, s.inner[j].w, &f)) return 1;
        for (long t = 0; t <= s.L; ++t) A_scacpt(f, s.inner[t], &s.inner[t]);
    }
    return 0;
}

// ---- derivative conditions ---------------------------------------------

short TangentSkin::derivative_curves() {
    for (int k = 0; k < 2; ++k) {
        if (!S_[k]) continue;
        U_inicur(&D_[k]);
        if (!rational_ || c_ == 0) {
            const short side = dir_ == 1 ? (k == 0 ? 2 : 1) : (k == 0 ? 4 : 3);
            if (N_symcbn(S_[k], side, &D_[k], in_)) return 1;
            continue;
        }
        // From the adjusted strip: the derivative across the junction in
        // the surface's own cross direction, with its own knots along.
        const Surface *S = S_[k];
        const bool u = dir_ == 1;
        const short across = u ? S->p : S->q;
        const short along = u ? S->q : S->p;
        const KnotVector *K = u ? S->uknt : S->vknt;
        const KnotVector *A = u ? S->vknt : S->uknt;
        const long last = u ? S->net->n : S->net->m;
        const double span = k == 0 ? K->U[last + 1] - K->U[last] : K->U[across + 1] - K->U[across];
        double factor = 0;
        if (divide(across, span, &factor)) return 1;
        const Strip &s = strip_[k];
        if (U_getcur(&D_[k], s.L, along, A->m, in_)) return 1;
        for (long t = 0; t <= A->m; ++t) D_[k].knt->U[t] = A->U[t];
        for (long t = 0; t <= s.L; ++t) {
            ControlPoint d;
            if (k == 0)
                A_difcpt(s.boundary[t], s.inner[t], &d);
            else
                A_difcpt(s.inner[t], s.boundary[t], &d);
            A_scacpt(factor, d, &D_[k].pol->Pw[t]);
        }
    }
    return 0;
}

// Mode 1 takes an adjacent surface's derivative as it is: at each corner
// it must equal the boundary curve's end derivative.
short TangentSkin::agree_mode1() {
    const double *BU = (C_[0] ? C_[0] : C_[1])->knt->U;
    const long Bm = (C_[0] ? C_[0] : C_[1])->knt->m;
    for (int i = 0; i < 2; ++i) {
        if (!C_[i]) continue;
        for (int k = 0; k < 2; ++k) {
            if (!S_[k] || mode_[k] != 1) continue;
            ControlPoint D[2];
            if (N_currdr(C_[i], k == 0 ? BU[0] : BU[Bm], 1, 1, D)) return 1;
            const ControlPoint corner = D_[k].pol->Pw[i == 0 ? 0 : D_[k].pol->n];
            if (U_arecpe(D[1], corner) != 1) return fail(KW_ERR_ARGUMENT, kName);
        }
    }
    return 0;
}

short TangentSkin::make_compatible() {
    Curve **all = S_getcua(n_ + 2, in_);
    if (!all) return 1;
    long count = n_;
    for (long k = 0; k <= n_; ++k) all[k] = sec_[k];
    for (int k = 0; k < 2; ++k)
        if (S_[k]) all[++count] = &D_[k];
    if (compatible_ == 0) return N_toocco(all, count, in_);
    const Curve *first = sec_[0];
    for (long k = 1; k <= count; ++k)
        if (all[k]->pol->n != first->pol->n || all[k]->knt->m != first->knt->m ||
            all[k]->p != first->p)
            return fail(KW_ERR_ARGUMENT, kName);
    return 0;
}

// Polygon length through the points of a curve at the section parameters.
short length_at_params(Curve *C, const double *u, long n, AllocationStack *own, double *L) {
    ControlPoint *P = S_getc1d(n, own);
    if (!P) return 1;
    for (long k = 0; k <= n; ++k)
        if (N_curevr(C, u[k], 1, &P[k])) return 1;
    G_discpl(P, n, L);
    return 0;
}

// The magnitudes the derivative curves are measured against at the
// sections' first points (index 0) and last points (index 1), at section
// 0 (ms) and section n (me).
short TangentSkin::reference_magnitudes(double ms[2], double me[2]) {
    double L[2] = {0, 0};       // polygon lengths through the sections' end points
    double Lc[2] = {0, 0};      // polygon lengths through the curve points
    ControlPoint *P = S_getc1d(n_, own_);
    if (!P) return 1;
    for (int i = 0; i < 2; ++i) {
        if (C_[i]) {
            Curve *C = C_[i];
            ControlPoint D[2];
            if (N_currdr(C, C->knt->U[0], 1, 1, D)) return 1;
            A_magcpt(D[1], &ms[i]);
            if (N_currdr(C, C->knt->U[C->knt->m], 1, 1, D)) return 1;
            A_magcpt(D[1], &me[i]);
            if (c_ == i + 1 && length_at_params(C, params_, n_, own_, &Lc[i])) return 1;
        } else {
            for (long k = 0; k <= n_; ++k) P[k] = sec_[k]->pol->Pw[i == 0 ? 0 : sec_[k]->pol->n];
            G_discpl(P, n_, &L[i]);
            ms[i] = me[i] = L[i];
        }
    }
    if (c_ == 1 || c_ == 2) {
        const int have = c_ - 1;
        const int miss = 1 - have;
        double f = 0;
        if (divide(L[miss], Lc[have], &f)) return 1;
        ms[miss] = f * ms[have];
        me[miss] = f * me[have];
    }
    return 0;
}

// Adapts derivative curve k to the reference magnitudes m0 (first points)
// and m1 (last points) at its section.
short TangentSkin::adapt_side(int k, double m0, double m1, bool *multiplied) {
    Curve *D = &D_[k];
    final_[k] = D;
    if (mode_[k] == 1) return 0;
    double a0 = 0, a1 = 0;
    A_magcpt(D->pol->Pw[0], &a0);
    A_magcpt(D->pol->Pw[D->pol->n], &a1);
    double r0 = 0, r1 = 0;
    if (ratio(a0, m0, &r0) || ratio(a1, m1, &r1)) return 1;
    const bool keep = r0 >= dper && r1 >= dper;
    bool one = false;
    if (c_ == 0) {
        double rm = 0;
        if (ratio(m0, m1, &rm)) return 1;
        one = rm >= lper;
    }
    const bool side = (c_ == 1 && r1 >= dper) || (c_ == 2 && r0 >= dper);
    if (c_ == 0 && keep) return 0;
    double f0 = 0, f1 = 0;
    if (divide(m0, a0, &f0) || divide(m1, a1, &f1)) return 1;
    U_inicur(&scaled_[k]);
    if (one || side) {
        const double factor = one ? 0.5 * (f0 + f1) : (c_ == 1 ? f0 : f1);
        if (U_curcop(D, &scaled_[k], own_)) return 1;
        N_sympk4(factor, &scaled_[k]);
        final_[k] = &scaled_[k];
        return 0;
    }
    CurveFunction g;
    U_inicfn(&g);
    if (U_getcfn(&g, 1, 1, 3, own_)) return 1;
    g.cvl->f[0] = f0;
    g.cvl->f[1] = f1;
    const double unit[4] = {0.0, 0.0, 1.0, 1.0};
    for (int t = 0; t < 4; ++t) g.knt->U[t] = unit[t];
    if (N_sympf4(&g, D, &scaled_[k], own_)) return 1;
    final_[k] = &scaled_[k];
    // The product is one degree higher whatever its control points: the
    // sections follow it, also when the derivative curve is a single point.
    *multiplied = true;
    raise_ = true;
    return 0;
}

short TangentSkin::adapt_magnitudes() {
    final_[0] = S_[0] ? &D_[0] : nullptr;
    final_[1] = S_[1] ? &D_[1] : nullptr;
    if (!adapted(0) && !adapted(1)) return 0;
    double ms[2] = {0, 0}, me[2] = {0, 0};
    if (reference_magnitudes(ms, me)) return 1;
    bool multiplied[2] = {false, false};
    if (S_[0] && adapt_side(0, ms[0], ms[1], &multiplied[0])) return 1;
    if (S_[1] && adapt_side(1, me[0], me[1], &multiplied[1])) return 1;
    if (S_[0] && S_[1] && multiplied[0] != multiplied[1]) {
        const int other = multiplied[0] ? 1 : 0;
        Curve raised;
        U_inicur(&raised);
        if (N_toocde(final_[other], 1, &raised, own_, own_)) return 1;
        scaled_[other] = raised;
        final_[other] = &scaled_[other];
    }
    return 0;
}

// ---- the skin --------------------------------------------------------------

short TangentSkin::run() {
    if (check_entry() || orient() || normalise()) return 1;
    if (rational_ && prepare_rational()) return 1;
    if (e_ != 0 && derivative_curves()) return 1;
    if (e_ != 0 && c_ != 0 && agree_mode1()) return 1;
    if (make_compatible()) return 1;
    if (e_ != 0 && adapt_magnitudes()) return 1;
    if (raise_)
        for (long k = 0; k <= n_; ++k)
            if (N_toocde(sec_[k], 1, sec_[k], in_, in_)) return 1;
    if (build()) return 1;
    if (tol_ > 0.0) {
        const Curve *B = C_[0] ? C_[0] : C_[1];
        double *keep = B ? B->knt->U : nullptr;
        const long lastKeep = B ? B->knt->m : -1;
        if (N_toosrk(out_, keep, lastKeep, nullptr, 0, tol_, 1, out_, os_)) return 1;
    }
    if (dir_ == 2 && U_swapuv(out_, os_)) return 1;
    if (shift_.active) N_surtrl(out_, Point{-shift_.T.x, -shift_.T.y, -shift_.T.z});
    return E_surwei(out_, kName);
}

short TangentSkin::build() {
    Curve *first = sec_[0];
    const long m = first->pol->n;
    const short q = first->p;
    const long mv = first->knt->m;
    const Curve *B = C_[0] ? C_[0] : C_[1];
    const short deg = B ? B->p : p_;
    // The column fits have one extra control point per end derivative.
    const long nFit = n_ + (e_ == 0 ? 0 : (e_ == 3 ? 2 : 1));
    if (nFit < deg) return fail(KW_ERR_ARGUMENT, kName);
    ControlPoint *ends[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
        if (!S_[k]) continue;
        long count = 0;
        U_curpol(final_[k], &count, &ends[k]);
        // Each derivative condition belongs to one column.
        if (count != m) return fail(KW_ERR_ARGUMENT, kName);
    }
    ControlPoint *data = S_getc1d(n_, own_);
    double *u = data ? S_getr1d(n_, own_) : nullptr;
    if (!u) return 1;
    if (B || params_) {
        for (long k = 0; k <= n_; ++k) u[k] = params_[k];
    } else {
        ControlPoint **grid = S_getc1p(n_, own_);
        if (!grid) return 1;
        for (long k = 0; k <= n_; ++k) grid[k] = sec_[k]->pol->Pw;
        if (N_fitspr(grid, n_, m, 2, 2, 1, u)) return 1;
    }
    const long muFit = nFit + deg + 1;
    KnotVector *K = knots_;
    if (K) {
        if (K->m != muFit) return fail(KW_ERR_ARGUMENT, kName);
    } else {
        K = S_getknt(muFit, own_);
        if (!K) return 1;
        if (e_ == 0) N_fitkni(u, n_, deg, K);
        if ((e_ == 1 || e_ == 2) && N_fitknt(u, n_, deg, static_cast<short>(e_), K)) return 1;
        if (e_ == 3) N_fitknd(u, n_, deg, K);
    }
    ControlPolygon *pol = S_getpol(nFit, own_);
    if (!pol) return 1;
    Curve column;
    U_makcu1(&column, pol, deg, K);

    // Knots of the boundary curves the skin lacks (list A) and skin knots
    // they lack (list B).
    long lastA = -1, lastB = -1;
    double *listA = nullptr, *listB = nullptr;
    if (B) {
        listB = S_getr1d(nFit, own_);
        listA = listB ? S_getr1d(B->pol->n, own_) : nullptr;
        if (!listA) return 1;
        if (N_asckim(K, B->knt, deg, listA, &lastA, listB, &lastB)) return 1;
    }
    const long N = nFit + lastA + 1;
    const long mu = muFit + lastA + 1;
    if (U_surchk(out_, N, m, deg, q, mu, mv, kName, os_)) return 1;
    ControlPoint **net = nullptr;
    double *U = nullptr, *V = nullptr;
    U_surpwu(out_, &net, &U, &V);
    ControlPoint *line = S_getc1d(N, own_);
    if (!line) return 1;
    auto place = [&](long j, const ControlPoint *P) {
        for (long i = 0; i <= N; ++i) net[i][j] = P[i];
    };
    for (int i = 0; i < 2; ++i) {
        if (!C_[i]) continue;
        // The refined curve must fill the column exactly.
        if (C_[i]->pol->n + lastB + 1 != N) return fail(KW_ERR_ARGUMENT, kName);
        if (lastB >= 0) {
            if (N_toocrp(C_[i], listB, lastB, line)) return 1;
            place(i == 0 ? 0 : m, line);
        } else {
            place(i == 0 ? 0 : m, C_[i]->pol->Pw);
        }
    }
    RealMatrix A;
    M_inirma(&A);
    if (N_fitrma(K, deg, u, n_, static_cast<short>(e_), &A, own_)) return 1;
    const long j0 = C_[0] ? 1 : 0;
    const long j1 = C_[1] ? m - 1 : m;
    for (long j = j0; j <= j1; ++j) {
        for (long k = 0; k <= n_; ++k) data[k] = sec_[k]->pol->Pw[j];
        short status = 0;
        if (e_ == 0) status = N_fitcim(data, n_, 2, deg == 1 ? 1 : 0, &A, pol->Pw);
        if (e_ == 1) status = N_fitctm(data, n_, 2, deg, K, &ends[0][j], 1, &A, pol->Pw);
        if (e_ == 2) status = N_fitctm(data, n_, 2, deg, K, &ends[1][j], 2, &A, pol->Pw);
        if (e_ == 3) status = N_fitcdm(data, n_, 2, deg, K, &ends[0][j], &ends[1][j], &A, pol->Pw);
        if (status) return 1;
        if (lastA >= 0) {
            if (N_toocrp(&column, listA, lastA, line)) return 1;
            place(j, line);
        } else {
            place(j, pol->Pw);
        }
    }
    if (lastA >= 0) {
        KnotVector X, *merged = S_getknt(mu, own_);
        if (!merged) return 1;
        U_makknt(&X, listA, lastA);
        if (N_kntref(K, deg, &X, merged)) return 1;
        for (long t = 0; t <= mu; ++t) U[t] = merged->U[t];
    } else {
        for (long t = 0; t <= mu; ++t) U[t] = K->U[t];
    }
    for (long t = 0; t <= mv; ++t) V[t] = first->knt->U[t];
    return 0;
}

}  // namespace

extern "C" {

short N_ascsbc(Curve **sections, long n, Surface **surfaces, short compatible, short *modes,
               short *sides, Curve **curves, short p, double tol, short direction, double *params,
               KnotVector *knots, Surface *out, AllocationStack *inputStack,
               AllocationStack *outputStack) {
    TangentSkin skin(sections, n, surfaces, compatible, modes, sides, curves, p, tol, direction,
                     params, knots, out, inputStack, outputStack);
    return skin.run();
}

}  // extern "C"
