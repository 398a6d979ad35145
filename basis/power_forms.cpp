// Power-form curves and surfaces: evaluation, derivatives up to order 5,
// and re-expression on a new parameter interval. A piece holds homogeneous
// power-basis coefficients in the raw parameter (p+1 of them, or (p+1) x
// (q+1) for a patch) and its interval as the two knots of each knot
// vector; it is rational when its first coefficient carries a weight and
// 2-D when that coefficient carries the z marker.
#include <algorithm>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// A curve record that can be read as a power-form piece: p+1 coefficients
// and the two knots of its interval.
bool curve_piece_shape(const Curve *c) {
    return c->p >= 0 && c->pol && c->knt && c->pol->n == c->p && c->knt->m == 1;
}

bool surface_piece_shape(const Surface *s) {
    return s->p >= 0 && s->q >= 0 && s->net && s->uknt && s->vknt && s->net->n == s->p &&
           s->net->m == s->q && s->uknt->m == 1 && s->vknt->m == 1;
}

bool inside(const KnotVector *k, double t) { return t >= k->U[0] && t <= k->U[1]; }

// A homogeneous derivative sum.
struct Homogeneous {
    double x, y, z, w;
};

// Partial derivatives S(k, l), k = 0..du, l = 0..dv (each at most 5), of
// the power form sum a(i, j) u^i v^j with degrees p (at most kMaxDegree
// for q) and q: every entry of the table is cleared and those of the shape
// (the triangle k + l <= du when triangle, else the rectangle) are
// written. uf holds p+1 doubles and vf (min(dv, q) + 1) (q + 1) doubles of
// scratch for the powers and falling factorials. Entries beyond the degree
// are 0 for a polynomial piece and come out of the quotient rule for a
// rational one.
template <class Coefficient, class Entry>
void power_form_derivatives(Coefficient &&a, int p, int q, double u, double v, int du, int dv,
                            bool triangle, bool rational, bool flat, double *uf, double *vf,
                            Entry &&S) {
    // Row l of the v factors holds j!/(j-l)! v^(j-l) at entry j >= l.
    const int lmax = std::min(dv, q);
    const long stride = q + 1;
    vf[0] = 1.0;
    for (int j = 1; j <= q; ++j) vf[j] = vf[j - 1] * v;
    for (int l = 1; l <= lmax; ++l) {
        double *row = vf + l * stride;
        const double *previous = row - stride;
        for (int j = l; j <= q; ++j) row[j] = j * previous[j - 1];
    }
    uf[0] = 1.0;
    for (int i = 1; i <= p; ++i) uf[i] = uf[i - 1] * u;
    Homogeneous A[kMaxOrder + 1][kMaxOrder + 1] = {};
    Homogeneous column[kBasisSlots];
    const int kmax = std::min(du, p);
    for (int k = 0; k <= kmax; ++k) {
        // The u factors become i!/(i-k)! u^(i-k), updated in place.
        if (k > 0)
            for (int i = p; i >= k; --i) uf[i] = i * uf[i - 1];
        for (int j = 0; j <= q; ++j) {
            Homogeneous c{0.0, 0.0, 0.0, 0.0};
            for (int i = k; i <= p; ++i) {
                const ControlPoint &P = a(i, j);
                const double f = uf[i];
                c.x += f * P.wx;
                c.y += f * P.wy;
                if (!flat) c.z += f * P.wz;
                if (rational) c.w += f * P.w;
            }
            column[j] = c;
        }
        const int top = triangle ? std::min(lmax, du - k) : lmax;
        for (int l = 0; l <= top; ++l) {
            const double *row = vf + l * stride;
            Homogeneous &h = A[k][l];
            for (int j = l; j <= q; ++j) {
                h.x += row[j] * column[j].x;
                h.y += row[j] * column[j].y;
                h.z += row[j] * column[j].z;
                h.w += row[j] * column[j].w;
            }
        }
    }
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l <= dv; ++l) S(k, l) = Point{0.0, 0.0, 0.0};
    const double w00 = A[0][0].w;
    const auto &C = kBinomials.c;
    for (int k = 0; k <= du; ++k) {
        const int top = triangle ? du - k : dv;
        for (int l = 0; l <= top; ++l) {
            Point s{A[k][l].x, A[k][l].y, A[k][l].z};
            if (rational) {
                for (int j = 1; j <= l; ++j) update(-C[l][j] * A[0][j].w, S(k, l - j), s);
                for (int i = 1; i <= k; ++i) {
                    Point inner{0.0, 0.0, 0.0};
                    update(A[i][0].w, S(k - i, l), inner);
                    for (int j = 1; j <= l; ++j)
                        update(C[l][j] * A[i][j].w, S(k - i, l - j), inner);
                    update(-static_cast<double>(C[k][i]), inner, s);
                }
                s = Point{s.x / w00, s.y / w00, s.z / w00};
            }
            if (flat) s.z = 0.0;
            S(k, l) = s;
        }
    }
}

}  // namespace

extern "C" {

short N_cplevn(Curve *piece, double u, Point *out) {
    if (!curve_piece_shape(piece)) return fail(KW_ERR_ARGUMENT, "N_CPLEVN");
    if (E_parval(piece->knt, u, "N_CPLEVN")) return 1;
    M_cplevn(piece->pol->Pw, piece->p, u, out);
    return 0;
}

short N_cplder(Curve *piece, double u, long k, Point *D) {
    if (!curve_piece_shape(piece)) return fail(KW_ERR_ARGUMENT, "N_CPLDER");
    if (!inside(piece->knt, u) || k > kMaxOrder || k < 0)
        return fail(KW_ERR_ARGUMENT, "N_CPLDER");
    const short p = piece->p;
    if (p > kMaxDegree) return fail(KW_ERR_DEGREE, "N_CPLDER");
    const ControlPoint *A = piece->pol->Pw;
    const bool rational = !is_absent_w(A[0].w);
    const bool flat = is_absent_z(A[0].wz);
    double uf[kBasisSlots];
    double vf[1];
    power_form_derivatives([A](int i, int) -> const ControlPoint & { return A[i]; }, p, 0, u,
                           0.0, static_cast<int>(k), 0, false, rational, flat, uf, vf,
                           [D](int r, int) -> Point & { return D[r]; });
    return 0;
}

short N_cplrep(Curve *piece, double c, double d, Curve *out, AllocationStack *inStack,
               AllocationStack *outStack) {
    const short p = piece->p;
    // An empty piece has no interval: the matrix builder refuses its degree.
    if (p >= 0 && !curve_piece_shape(piece)) return fail(KW_ERR_ARGUMENT, "N_CPLREP");
    const double a = p >= 0 ? piece->knt->U[0] : c;
    const double b = p >= 0 ? piece->knt->U[1] : d;
    LocalStack stack;
    RealMatrix T;
    M_inirma(&T);
    if (B_iremat(p, a, b, c, d, &T, stack)) return 1;
    ControlPoint *old = piece->pol->Pw;
    if (out == piece) {
        ControlPoint *fresh = S_getc1d(p, inStack);
        if (!fresh) return 1;
        M_rmacpt(&T, old, fresh);
        double *U = piece->knt->U;
        U[0] = c;
        U[1] = d;
        U_curspu(piece, fresh, U);
        U_kilc1d(old, inStack);
        return 0;
    }
    if (U_curchk(out, p, p, 1, "N_CPLREP", outStack)) return 1;
    M_rmacpt(&T, old, out->pol->Pw);
    out->knt->U[0] = c;
    out->knt->U[1] = d;
    return 0;
}

short N_splevn(Surface *surface, double u, double v, Point *out) {
    if (!surface_piece_shape(surface)) return fail(KW_ERR_ARGUMENT, "N_SPLEVN");
    if (E_parval(surface->uknt, u, "N_SPLEVN")) return 1;
    if (E_parval(surface->vknt, v, "N_SPLEVN")) return 1;
    M_splevn(surface->net->Pw, surface->p, surface->q, u, v, out);
    return 0;
}

short N_splder(Surface *surface, double u, double v, short shape, long du, long dv,
               Point **table) {
    if (!surface_piece_shape(surface)) return fail(KW_ERR_ARGUMENT, "N_SPLDER");
    if (!inside(surface->uknt, u) || !inside(surface->vknt, v) || du > kMaxOrder ||
        dv > kMaxOrder || du < 0 || dv < 0)
        return fail(KW_ERR_ARGUMENT, "N_SPLDER");
    const short p = surface->p;
    const short q = surface->q;
    if (p > kMaxDegree || q > kMaxDegree) return fail(KW_ERR_DEGREE, "N_SPLDER");
    const long rows = std::min<long>(dv, q) + 1;
    const std::size_t count = static_cast<std::size_t>((p + 1) + rows * (q + 1));
    double *work = static_cast<double *>(heap_alloc(count * sizeof(double)));
    if (!work) return fail(KW_ERR_MEMORY, "N_SPLDER");
    ControlPoint **A = surface->net->Pw;
    const bool rational = !is_absent_w(A[0][0].w);
    const bool flat = is_absent_z(A[0][0].wz);
    const bool triangle = shape == 1 && du == dv;
    power_form_derivatives(
        [A](int i, int j) -> const ControlPoint & { return A[i][j]; }, p, q, u, v,
        static_cast<int>(du), static_cast<int>(dv), triangle, rational, flat, work,
        work + (p + 1), [table](int k, int l) -> Point & { return table[k][l]; });
    heap_free(work);
    return 0;
}

short N_splrep(Surface *in, double a, double b, double c, double d, Surface *out,
               AllocationStack *inStack, AllocationStack *outStack) {
    const short p = in->p;
    const short q = in->q;
    const bool empty = p < 0 || q < 0;
    if (!empty && !surface_piece_shape(in)) return fail(KW_ERR_ARGUMENT, "N_SPLREP");
    LocalStack stack;
    RealMatrix Tu;
    RealMatrix Tv;
    M_inirma(&Tu);
    M_inirma(&Tv);
    // An empty patch has no domain: the matrix builder refuses its degree.
    const double u0 = empty ? a : in->uknt->U[0];
    const double u1 = empty ? b : in->uknt->U[1];
    const double v0 = empty ? c : in->vknt->U[0];
    const double v1 = empty ? d : in->vknt->U[1];
    if (B_iremat(p, u0, u1, a, b, &Tu, stack)) return 1;
    if (B_iremat(q, v0, v1, c, d, &Tv, stack)) return 1;
    ControlPoint **old = in->net->Pw;
    if (out == in) {
        ControlPoint **fresh = S_getc2d(p, q, inStack);
        if (!fresh) return 1;
        if (M_rmcprm(&Tu, old, &Tv, fresh)) return 1;
        double *U = in->uknt->U;
        double *V = in->vknt->U;
        U[0] = a;
        U[1] = b;
        V[0] = c;
        V[1] = d;
        U_surspu(in, fresh, U, V);
        U_kilc2d(old, inStack);
        return 0;
    }
    if (U_surchk(out, p, q, p, q, 1, 1, "N_SPLREP", outStack)) return 1;
    if (M_rmcprm(&Tu, old, &Tv, out->net->Pw)) return 1;
    out->uknt->U[0] = a;
    out->uknt->U[1] = b;
    out->vknt->U[0] = c;
    out->vknt->U[1] = d;
    return 0;
}

}  // extern "C"
