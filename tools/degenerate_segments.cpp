// Removal of degenerate curve segments (N_toords) and surface strips
// (N_toordp): stretches of a parameter direction that collapse in space are
// squeezed to a tiny width (first pass, knots and bounds only, the shape
// kept) and then collapsed into one joint at their midpoint or cut away at
// an end (second pass); a direction made only of touching degenerate
// stretches goes to the knot removal within the tolerance instead.
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

// Relative width to which long stretches are squeezed.
constexpr double kSqueeze = 5e-5;

// A run: intervals i..j of the list, each ending where the next starts.
struct Run {
    long i, j;
};

// The next run starting at interval i.
Run run_from(double **iv, long last, long i) {
    long j = i;
    while (j < last && iv[j][1] == iv[j + 1][0]) ++j;
    return {i, j};
}

long last_copy(KnotVector *K, long p, double u) {
    long span = 0;
    N_kntfsp(K, static_cast<short>(p), u, KW_SIDE_RIGHT, &span);
    return span;
}
long before_first_copy(KnotVector *K, long p, double u) {
    long span = 0;
    N_kntfsp(K, static_cast<short>(p), u, KW_SIDE_LEFT, &span);
    return span;
}

// The first pass on the knots U[0..m] and the interval bounds for one run
// whose ends have multiplicity p: a run longer than eps is mapped affinely
// onto a width of 0.998 eps about its midpoint (eps at an end), the
// stretches beside it onto what is left of the range.
void squeeze_run(KnotVector *K, long p, double **iv, long last, const Run &run, double eps) {
    double *U = K->U;
    const long m = K->m;
    const double U0 = U[0], Um = U[m];
    const double s = iv[run.i][0], e = iv[run.j][1];
    const double len = e - s;
    if (!(len > eps)) return;
    const long a = last_copy(K, p, s);
    const long b = before_first_copy(K, p, e) + 1;
    const auto inner = [&](double lo, double hi, long k0, long k1) {
        const double f = (hi - lo) / len;
        for (long k = k0; k <= k1; ++k) U[k] = lo + (U[k] - s) * f;
        for (long k = run.i; k < run.j; ++k) {
            iv[k][1] = lo + (iv[k][1] - s) * f;
            iv[k + 1][0] = lo + (iv[k + 1][0] - s) * f;
        }
    };
    const auto before = [&](double to) {
        const double f = (to - U0) / (s - U0);
        const auto map = [&](double x) { return x == U0 ? U0 : U0 + (x - U0) * f; };
        for (long k = p + 1; k <= a - p; ++k) U[k] = map(U[k]);
        for (long k = 0; k < run.i; ++k) {
            iv[k][0] = map(iv[k][0]);
            iv[k][1] = map(iv[k][1]);
        }
    };
    const auto after = [&](double from) {
        const double f = (Um - from) / (Um - e);
        const auto map = [&](double x) { return x == Um ? Um : from + (x - e) * f; };
        for (long k = b + p; k <= m - p - 1; ++k) U[k] = map(U[k]);
        for (long k = run.j + 1; k <= last; ++k) {
            iv[k][0] = map(iv[k][0]);
            iv[k][1] = map(iv[k][1]);
        }
    };
    if (s != U0 && e != Um) {
        const double mid = 0.5 * (s + e);
        const double lo = mid - 0.499 * eps;
        const double hi = mid + 0.499 * eps;
        inner(lo, hi, a + 1, b - 1);
        before(lo);
        after(hi);
        for (long k = a - p + 1; k <= a; ++k) U[k] = lo;
        for (long k = b; k <= b + p - 1; ++k) U[k] = hi;
        iv[run.i][0] = lo;
        iv[run.j][1] = hi;
    } else if (e == Um) {
        const double hi = Um - eps;
        inner(hi, Um, a + 1, m - p - 1);
        before(hi);
        for (long k = a - p + 1; k <= a; ++k) U[k] = hi;
        iv[run.i][0] = hi;
    } else {
        const double lo = U0 + eps;
        inner(U0, lo, p + 1, b - 1);
        after(lo);
        for (long k = b; k <= b + p - 1; ++k) U[k] = lo;
        iv[run.j][1] = lo;
    }
}

// The record a direction is worked on: a curve, or a surface seen along u
// (rows) or v (columns).
struct CurveHost {
    Curve *c;
    AllocationStack *stack;
    KnotVector *knots() const { return c->knt; }
    long degree() const { return c->p; }
    long last_line() const { return c->pol->n; }
    short insert(double u, long times) { return N_toocki(c, u, times, c, stack, stack); }
    short remove_all(double tol) { return N_toocra(c, tol, c, stack); }
    void move(long dst, long src) { c->pol->Pw[dst] = c->pol->Pw[src]; }
    short resize(long n, long m) {
        double *U = c->knt->U;
        ControlPoint *P = c->pol->Pw;
        if (U_ralr1d(&U, c->knt->m, m, stack)) return 1;
        U_makknt(c->knt, U, m);
        if (U_ralc1d(&P, c->pol->n, n, stack)) return 1;
        U_makpl1(c->pol, P, n);
        return 0;
    }
};

struct SurfaceHost {
    Surface *s;
    short dir;
    AllocationStack *stack;
    KnotVector *knots() const { return dir == KW_DIR_U ? s->uknt : s->vknt; }
    long degree() const { return dir == KW_DIR_U ? s->p : s->q; }
    long last_line() const { return dir == KW_DIR_U ? s->net->n : s->net->m; }
    short insert(double u, long times) { return N_tooski(s, u, times, dir, s, stack, stack); }
    short remove_all(double tol) { return N_toosra(s, tol, dir, s, stack); }
    void move(long dst, long src) {
        ControlPoint **P = s->net->Pw;
        if (dir == KW_DIR_U) {
            for (long j = 0; j <= s->net->m; ++j) P[dst][j] = P[src][j];
        } else {
            for (long i = 0; i <= s->net->n; ++i) P[i][dst] = P[i][src];
        }
    }
    short resize(long n, long m) {
        knots()->m = m;
        if (dir == KW_DIR_U)
            s->net->n = n;
        else
            s->net->m = n;
        return 0;
    }
};

// Raises the multiplicity of the interior value u to p.
template <class Host>
short raise_to_degree(Host &h, double u) {
    KnotVector *K = h.knots();
    const long p = h.degree();
    if (!(u > K->U[0] && u < K->U[K->m])) return 0;
    long span = 0, mult = 0;
    N_kntfsm(K, static_cast<short>(p), u, KW_SIDE_RIGHT, &span, &mult);
    return mult < p ? h.insert(u, p - mult) : 0;
}

// The second pass for one run: an interior run becomes one joint of
// multiplicity p at its midpoint (the line there taken from the curve's
// point at the midpoint), a run at an end is cut away.
template <class Host>
short collapse_run(Host &h, double s, double e) {
    const long p = h.degree();
    KnotVector *K = h.knots();
    const double U0 = K->U[0], Um = K->U[K->m];
    long n = h.last_line();
    long m = K->m;
    long new_n = 0, new_m = 0;
    if (s != U0 && e != Um) {
        const double mid = 0.5 * (s + e);
        if (raise_to_degree(h, mid)) return 1;
        K = h.knots();
        n = h.last_line();
        m = K->m;
        double *U = K->U;
        const long a = last_copy(K, p, s);
        const long b = last_copy(K, p, mid);
        const long c = last_copy(K, p, e);
        for (long k = a - p + 1; k <= a; ++k) U[k] = mid;
        for (long k = c + 1; k <= m; ++k) U[a + k - c] = U[k];
        h.move(a - p, b - p);
        for (long k = c - p + 1; k <= n; ++k) h.move(a - p + 1 + k - (c - p + 1), k);
        new_m = a + m - c;
        new_n = a + n - c;
    } else if (e == Um) {
        double *U = K->U;
        const long a = last_copy(K, p, s);
        for (long k = a - p + 1; k <= a + 1; ++k) U[k] = Um;
        h.move(a - p, n);
        new_m = a + 1;
        new_n = a - p;
    } else {
        double *U = K->U;
        const long b = before_first_copy(K, p, e);
        for (long k = b + p + 1; k <= m; ++k) U[k - b] = U[k];
        for (long k = b + 1; k <= n; ++k) h.move(k - b, k);
        new_m = m - b;
        new_n = n - b;
    }
    return h.resize(new_n, new_m);
}

// Both passes over the runs of one direction; *whole is set when the runs
// cover the whole range (then the knot removal within tol runs instead).
template <class Host>
short reduce_direction(Host &h, double **iv, long last, double tol) {
    const long p = h.degree();
    const double eps = kSqueeze * (h.knots()->U[h.knots()->m] - h.knots()->U[0]);
    for (long i = 0; i <= last;) {
        const Run run = run_from(iv, last, i);
        KnotVector *K = h.knots();
        if (iv[run.i][0] == K->U[0] && iv[run.j][1] == K->U[K->m]) return h.remove_all(tol);
        if (raise_to_degree(h, iv[run.i][0]) || raise_to_degree(h, iv[run.j][1])) return 1;
        squeeze_run(h.knots(), p, iv, last, run, eps);
        i = run.j + 1;
    }
    for (long i = 0; i <= last;) {
        const Run run = run_from(iv, last, i);
        if (collapse_run(h, iv[run.i][0], iv[run.j][1])) return 1;
        i = run.j + 1;
    }
    return 0;
}

// The working copy of the two-stack tools: in place the input's record is
// emptied and given a copy of itself on stack e (restored on failure); an
// empty out receives the copy on stack f; otherwise a scratch copy on the
// local stack is copied into out at the end.
template <class R>
struct WorkingCopy {
    R *in, *out;
    AllocationStack *e, *f, *local;
    R saved{};
    R scratch{};
    R *work = nullptr;
    AllocationStack *stack = nullptr;
    enum { kInPlace, kIntoOut, kScratch } mode = kScratch;

    short start(bool out_empty) {
        if (out == in) {
            mode = kInPlace;
            saved = *in;
            init(in);
            if (copy(&saved, in, e)) {
                *in = saved;
                return 1;
            }
            work = in;
            stack = e;
        } else if (out_empty) {
            mode = kIntoOut;
            if (copy(in, out, f)) return 1;
            work = out;
            stack = f;
        } else {
            init(&scratch);
            if (copy(in, &scratch, local)) return 1;
            work = &scratch;
            stack = local;
        }
        return 0;
    }
    short failed() {
        if (mode == kInPlace) *in = saved;
        return 1;
    }
    short finish(const char *name) {
        if (mode == kInPlace) {
            release(&saved, e);
        } else if (mode == kScratch) {
            if (rec::prepare(out, rec::dims_of(work), name, f)) return 1;
            if (copy(work, out, f)) return 1;
        }
        return 0;
    }
    static void init(Curve *c) { U_inicur(c); }
    static void init(Surface *s) { U_inisur(s); }
    static short copy(Curve *a, Curve *b, AllocationStack *s) { return U_curcop(a, b, s); }
    static short copy(Surface *a, Surface *b, AllocationStack *s) { return U_surcop(a, b, s); }
    static void release(Curve *c, AllocationStack *s) { U_kilcur(c, s); }
    static void release(Surface *c, AllocationStack *s) { U_kilsur(c, s); }
};

// A list of exactly one interval that is the whole range: that direction
// lies within tol as a whole and is left alone.
bool whole_range_only(double **iv, long last, const KnotVector *K) {
    return last == 0 && iv[0][0] == K->U[0] && iv[0][1] == K->U[K->m];
}

}  // namespace

extern "C" {

short N_toords(Curve *in, double tol, long *count, Curve *out, AllocationStack *stack_e,
               AllocationStack *stack_f) {
    static const char *const name = "N_TOORDS";
    *count = 0;
    if (check_curve_shape(in, name) || E_kntdef(in->knt, in->p, name)) return 1;
    if (in->pol->n <= in->p) return 0;
    LocalStack local;
    double **iv = nullptr;
    long last = -1;
    if (N_curgds(in, tol, &iv, &last, local)) return 1;
    if (last < 0 || whole_range_only(iv, last, in->knt)) return 0;
    WorkingCopy<Curve> w{in, out, stack_e, stack_f, local};
    if (w.start(U_iscurn(out) != 0)) return 1;
    CurveHost host{w.work, w.stack};
    if (reduce_direction(host, iv, last, tol)) return w.failed();
    if (w.finish(name)) return w.failed();
    *count = last + 1;
    return 0;
}

short N_toordp(Surface *in, double tol, short direction, long *count_u, long *count_v,
               Surface *out, AllocationStack *stack_e, AllocationStack *stack_f) {
    static const char *const name = "N_TOORDP";
    *count_u = 0;
    *count_v = 0;
    if (direction < 1 || direction > 3) return 0;
    if (check_surface_shape(in, name) || E_kntdef(in->uknt, in->p, name) ||
        E_kntdef(in->vknt, in->q, name))
        return 1;
    const bool no_u = in->net->n <= in->p;
    const bool no_v = in->net->m <= in->q;
    if ((direction == 1 && no_u) || (direction == 2 && no_v) || (direction == 3 && no_u && no_v))
        return 0;
    LocalStack local;
    double **iu = nullptr, **iv = nullptr;
    long lu = -1, lv = -1;
    if (N_surgdp(in, tol, direction, &iu, &lu, &iv, &lv, local)) return 1;
    if (lu >= 0 && whole_range_only(iu, lu, in->uknt)) lu = -1;
    if (lv >= 0 && whole_range_only(iv, lv, in->vknt)) lv = -1;
    if (lu < 0 && lv < 0) return 0;
    WorkingCopy<Surface> w{in, out, stack_e, stack_f, local};
    if (w.start(U_issurn(out) != 0)) return 1;
    if (lu >= 0) {
        SurfaceHost host{w.work, KW_DIR_U, w.stack};
        if (reduce_direction(host, iu, lu, tol)) return w.failed();
        *count_u = lu + 1;
    }
    if (lv >= 0) {
        SurfaceHost host{w.work, KW_DIR_V, w.stack};
        if (reduce_direction(host, iv, lv, tol)) return w.failed();
        *count_v = lv + 1;
    }
    U_surcmp(w.work, w.stack);
    if (w.finish(name)) return w.failed();
    return 0;
}

}  // extern "C"
