// Scalar spline functions of one and two parameters: values, derivatives,
// grids, and the rational basis function a weight function defines.
#include <algorithm>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"

namespace {

using namespace knotwork::detail;

// Sum over i = 0..p of Nu[i] times the sum over j = 0..q of Nv[j]
// c[row0+i][col0+j]: the tensor-product value at one parameter pair, v
// first so that each coefficient row is combined once.
double tensor_value(double **c, long row0, long col0, const double *Nu, int p,
                    const double *Nv, int q) {
    // The caller passes row0 and col0 as span minus degree, so exactly the coefficients whose
    // basis functions can be non-zero on that span are read: with p = 2 and span 4, rows 2 to 4.
    double value = 0.0;
    for (int i = 0; i <= p; ++i) {
        // Shifting the row pointer by col0 lets j index the coefficients and Nv alike.
        const double *row = c[row0 + i] + col0;
        double t = 0.0;
        for (int j = 0; j <= q; ++j) t += Nv[j] * row[j];
        value += Nu[i] * t;
    }
    return value;
}

// Callers turn a false result into the parameter error under their own name.
bool pair_in_range(const SurfaceFunction *f, double u, double v) {
    return param_in_range(f->uknt, u) && param_in_range(f->vknt, v);
}

}  // namespace

extern "C" {

short N_cfnevn(CurveFunction *f, double u, short side, double *value) {
    return with_basis_row(f, u, side, "N_CFNEVN", [&](const double *N, long s) {
        // Shifted so that c[j] belongs to N[j], the function with index s - p + j; for p = 3 and s
        // = 5 the sum uses coefficients 2 to 5.
        const double *c = f->cvl->f + (s - f->p);
        double sum = 0.0;
        for (int j = 0; j <= f->p; ++j) sum += c[j] * N[j];
        *value = sum;
    });
}

// d needs room for k + 1 entries, with the value itself in d[0]. The order is not clipped to the
// degree here as it is in N_sfnder, so the rows 0..k of D are all read.
short N_cfnder(CurveFunction *f, double u, short side, long k, double *d) {
    return with_basis_derivatives(f, u, side, k, "N_CFNDER", [&](double **D, long s) {
        const double *c = f->cvl->f + (s - f->p);
        for (long r = 0; r <= k; ++r) {
            double sum = 0.0;
            for (int j = 0; j <= f->p; ++j) sum += c[j] * D[r][j];
            d[r] = sum;
        }
    });
}

// Computes w_i N_i(u) / W(u), where W(u) is the function's own value at u. With N_i = 0.5, w_i = 2
// and W = 4 the result is 0.25. On an error return value is left unwritten.
short N_cfnrbf(CurveFunction *W, long i, double u, short side, double *value) {
    double b = 0.0;
    if (N_kntbas(W->knt, i, W->p, u, side, &b)) return 1;
    double total = 0.0;
    if (N_cfnevn(W, u, side, &total)) return 1;
    // Read only now: the index has passed the basis function's test and the
    // function its shape test.
    const double wi = W->cvl->f[i];
    // A vanishing weight sum leaves the rational basis undefined.
    if (division_unsafe(b * wi, total)) return fail(KW_ERR_NUMERIC, "N_CFNRBF");
    *value = b * wi / total;
    return 0;
}

short N_sfnevn(SurfaceFunction *f, double u, double v, short sideU, short sideV,
               double *value) {
    if (!pair_in_range(f, u, v)) return fail(KW_ERR_PARAMETER, "N_SFNEVN");
    if (check_surface_shape(f, "N_SFNEVN")) return 1;
    const short p = f->p;
    const short q = f->q;
    LocalStack stack;
    // The size passed is the highest index, not the count: tensor_value reads Nu[0] to Nu[p].
    double *Nu = S_getr1d(p, stack);
    if (!Nu) return 1;
    double *Nv = S_getr1d(q, stack);
    if (!Nv) return 1;
    long su = 0;
    long sv = 0;
    if (N_kntalb(f->uknt, p, u, sideU, Nu, &su)) return 1;
    if (N_kntalb(f->vknt, q, v, sideV, Nv, &sv)) return 1;
    *value = tensor_value(f->svl->f, su - p, sv - q, Nu, p, Nv, q);
    return 0;
}

// nu and nv are highest indices, so us holds nu + 1 parameters, and values[a][b] receives the
// function at (us[a], vs[b]).
short N_sfnevg(SurfaceFunction *f, double *us, double *vs, long nu, long nv, short sideU,
               short sideV, double **values) {
    // Must come first, since us[nu] and vs[nv] are read by the next test.
    if (nu < 0 || nv < 0) return fail(KW_ERR_INDEX, "N_SFNEVG");
    // Only the two end pairs are tested here; that bounds the parameters between them when us and
    // vs are monotonic.
    if (!pair_in_range(f, us[0], vs[0]) || !pair_in_range(f, us[nu], vs[nv]))
        return fail(KW_ERR_PARAMETER, "N_SFNEVG");
    if (check_surface_shape(f, "N_SFNEVG")) return 1;
    const short p = f->p;
    const short q = f->q;
    LocalStack stack;
    double **NU = S_getr2d(nu, p, stack);
    if (!NU) return 1;
    double **NV = S_getr2d(nv, q, stack);
    if (!NV) return 1;
    long *su = S_geti1d(nu, stack);
    if (!su) return 1;
    long *sv = S_geti1d(nv, stack);
    if (!sv) return 1;
    // The basis rows are tabulated once per parameter and shared by the grid: nu = 9 and nv = 19
    // take 30 rows for 200 points.
    if (N_kntabu(f->uknt, p, us, nu, sideU, NU, su)) return 1;
    if (N_kntabu(f->vknt, q, vs, nv, sideV, NV, sv)) return 1;
    for (long a = 0; a <= nu; ++a)
        for (long b = 0; b <= nv; ++b)
            values[a][b] = tensor_value(f->svl->f, su[a] - p, sv[b] - q, NU[a], p, NV[b], q);
    return 0;
}

// ders[k][l] receives the derivative of order k in u and l in v, so it needs ku + 1 rows of kv + 1
// entries.
short N_sfnder(SurfaceFunction *f, double u, double v, short sideU, short sideV, long ku,
               long kv, double **ders) {
    if (!pair_in_range(f, u, v)) return fail(KW_ERR_PARAMETER, "N_SFNDER");
    if (ku < 0 || kv < 0) return fail(KW_ERR_ARGUMENT, "N_SFNDER");
    if (check_surface_shape(f, "N_SFNDER")) return 1;
    const short p = f->p;
    const short q = f->q;
    // Derivatives above the degree vanish on a polynomial piece, so only orders up to p and q are
    // computed. With p = 3 and ku = 5, rows 4 and 5 keep the zeros set below.
    const long du = std::min<long>(ku, p);
    const long dv = std::min<long>(kv, q);
    LocalStack stack;
    double **NU = S_getr2d(du, p, stack);
    if (!NU) return 1;
    double **NV = S_getr2d(dv, q, stack);
    if (!NV) return 1;
    long su = 0;
    long sv = 0;
    if (N_kntadb(f->uknt, p, u, sideU, du, NU, &su)) return 1;
    if (N_kntadb(f->vknt, q, v, sideV, dv, NV, &sv)) return 1;
    // Clears the full requested table, both for the orders beyond the degree and because the
    // results are added with +=.
    for (long k = 0; k <= ku; ++k)
        for (long l = 0; l <= kv; ++l) ders[k][l] = 0.0;
    double t[kBasisSlots];
    double **c = f->svl->f;
    // For each order l the coefficients are first combined in v into t, one entry per row; t is
    // then reused for every order k in u.
    for (long l = 0; l <= dv; ++l) {
        for (int i = 0; i <= p; ++i) {
            const double *row = c[su - p + i] + (sv - q);
            double sum = 0.0;
            for (int j = 0; j <= q; ++j) sum += NV[l][j] * row[j];
            t[i] = sum;
        }
        for (long k = 0; k <= du; ++k) {
            double sum = 0.0;
            for (int i = 0; i <= p; ++i) sum += NU[k][i] * t[i];
            ders[k][l] += sum;
        }
    }
    return 0;
}

// The surface counterpart of N_cfnrbf: the two one-dimensional basis values are multiplied with
// the weight and divided by the function's value at (u, v).
short N_sfnrbf(SurfaceFunction *w, long i, long j, double u, double v, short sideU,
               short sideV, double *value) {
    double bu = 0.0;
    double bv = 0.0;
    if (N_kntbas(w->uknt, i, w->p, u, sideU, &bu)) return 1;
    if (N_kntbas(w->vknt, j, w->q, v, sideV, &bv)) return 1;
    double total = 0.0;
    if (N_sfnevn(w, u, v, sideU, sideV, &total)) return 1;
    // Read only now: both indices have passed the basis functions' tests
    // and the function its shape test.
    const double wij = w->svl->f[i][j];
    // A vanishing weight sum leaves the rational basis undefined.
    if (division_unsafe(wij * bu * bv, total)) return fail(KW_ERR_NUMERIC, "N_SFNRBF");
    *value = wij * bu * bv / total;
    return 0;
}

}  // extern "C"
