// Plain-text files of curves, curve arrays, surfaces, point lists and point
// arrays: the writers put the numbers of a record in their fixed order, the
// readers take them back token by token. Every value a reader takes from a
// file is checked before it sizes anything: degrees within the build limit,
// enough control points for the degree, sizes whose element counts do not
// overflow, and counts that the rest of the file can hold (every number
// takes a character and a separator), so that a few bytes never make a
// reader allocate more than the file could fill.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "exchange/finite_values.h"
#include "exchange/stack_mark.h"
#include "exchange/text_layout.h"
#include "exchange/text_tokens.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kInpcup = "U_INPCUP";
constexpr const char *kInpcua = "U_INPCUA";
constexpr const char *kInpsup = "U_INPSUP";

// Closes the file on every exit of the routine that opened it.
class OpenFile {
public:
    OpenFile(const char *path, const char *mode) : file_(std::fopen(path, mode)) {}
    ~OpenFile() {
        if (file_) std::fclose(file_);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    std::FILE *get() const { return file_; }

private:
    std::FILE *file_;
};

// The highest degree a file may give: DMAX, never above the build limit.
short degree_limit() { return std::min<short>(DMAX, kMaxDegree); }

// Degree and count checks of one direction: n + 1 control points of degree
// p, with n + p + 2 knots that can be counted.
short check_direction(long n, short p, const char *name) {
    if (p < 1 || p > degree_limit()) return fail(KW_ERR_DEGREE, name);
    if (n < p || n > LONG_MAX - p - 2) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// (n + 1)(m + 1) for n, m >= -1 fits in a long.
bool product_fits(long n, long m) {
    if (n < -1 || m < -1 || n == LONG_MAX || m == LONG_MAX) return false;
    return n + 1 == 0 || m + 1 <= LONG_MAX / (n + 1);
}

// ---- curves ---------------------------------------------------------

void write_curve(Curve *curve, std::FILE *out) {
    const CurveView c = curve_view(curve);
    std::fprintf(out, "%ld\n%hd\n%hd\n%hd\n", c.n, c.p, c.layout.rational, c.layout.dimension);
    for (long i = 0; i <= c.n; ++i) put_point(out, c.Pw[i], c.layout.kind, " ");
    for (long i = 0; i <= c.m; ++i) put_real_line(out, c.U[i]);
}

struct CurveHeader {
    long n;
    short p;
    short rational;
    short dimension;
};

// The tokens every curve of an array file takes before its own sizes are
// known: its four header values (the sizes then bound the rest).
constexpr long kLeastCurveTokens = 4;

// n, p and the two flags, checked before anything is allocated; the rest
// of the stream must hold the n+1 control points and n+p+2 knots.
short read_curve_header(TokenReader &in, CurveHeader *h, const char *name) {
    if (!in.read(&h->n) || !in.read(&h->p) || !in.read(&h->rational) || !in.read(&h->dimension))
        return fail(KW_ERR_ARGUMENT, name);
    if (check_direction(h->n, h->p, name)) return 1;
    const long values = 2 + (h->dimension != 2 ? 1 : 0) + (h->rational != 0 ? 1 : 0);
    TokenBudget budget(in.tokens_left());
    if (!budget.take(h->n + 1, values + 1) || !budget.take(h->p + 1))
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// The control points and knots into a curve prepared for the header's
// sizes; a flag other than 0 reads as rational, a dimension other than 2
// as 3-D, and the values a kind omits get their markers.
short read_curve_body(TokenReader &in, const CurveHeader &h, Curve *curve, const char *name) {
    const bool rational = h.rational != 0;
    const bool solid = h.dimension != 2;
    ControlPoint *Pw = curve->pol->Pw;
    for (long i = 0; i <= h.n; ++i) {
        double wx = 0.0, wy = 0.0, wz = KW_ABSENT_Z, w = KW_ABSENT_W;
        if (!in.read(&wx) || !in.read(&wy) || (solid && !in.read(&wz)) ||
            (rational && !in.read(&w)))
            return fail(KW_ERR_ARGUMENT, name);
        A_getcpt(wx, wy, wz, w, &Pw[i]);
    }
    double *U = curve->knt->U;
    const long m = h.n + h.p + 1;
    for (long i = 0; i <= m; ++i)
        if (!in.read(&U[i])) return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// Every stored coordinate and weight is a finite number (the z and weight
// markers are finite).
bool finite_values(const ControlPoint &P) {
    return std::isfinite(P.wx) && std::isfinite(P.wy) && std::isfinite(P.wz) &&
           std::isfinite(P.w);
}

// With check 1: finite values (else 14), the input checks, then the
// normalisation.
short finish_curve(Curve *curve, short check, const char *name) {
    if (check != 1) return 0;
    if (!curve_finite(curve, finite_values)) return fail(KW_ERR_ARGUMENT, name);
    if (E_curinp(curve, name)) return 1;
    U_currpr(curve, 1);
    return 0;
}

// ---- surfaces -------------------------------------------------------

void write_surface(Surface *surface, std::FILE *out) {
    const SurfaceView s = surface_view(surface);
    std::fprintf(out, "%ld %ld\n%hd %hd\n%hd\n", s.n, s.m, s.p, s.q, s.rational);
    for (long i = 0; i <= s.n; ++i)
        for (long j = 0; j <= s.m; ++j) put_point(out, s.Pw[i][j], s.kind, " ");
    for (long i = 0; i <= s.mu; ++i) put_real_line(out, s.U[i]);
    for (long i = 0; i <= s.mv; ++i) put_real_line(out, s.V[i]);
}

// ---- points ---------------------------------------------------------

void put_plain_point(std::FILE *out, const Point &P) {
    const ControlPoint C{P.x, P.y, P.z, KW_ABSENT_W};
    put_point(out, C, 2, " ");
}

bool read_point(TokenReader &in, Point *P) {
    double x = 0.0, y = 0.0, z = 0.0;
    if (!in.read(&x) || !in.read(&y) || !in.read(&z)) return false;
    A_getpoi(x, y, z, P);
    return true;
}

// The curve array of a file: N, then N+1 curves, each checked and
// normalised with check 1.
short read_curve_array(TokenReader &in, short check, AllocationStack *stack, Curve ***curves,
                       long *N) {
    long count = 0;
    if (!in.read(&count) || count < -1 || count == LONG_MAX) return fail(KW_ERR_ARGUMENT, kInpcua);
    TokenBudget budget(in.tokens_left());
    if (!budget.take(count + 1, kLeastCurveTokens)) return fail(KW_ERR_ARGUMENT, kInpcua);
    Curve **array = S_getcua(count, stack);
    if (!array) return fail(KW_ERR_MEMORY, kInpcua);
    for (long i = 0; i <= count; ++i) {
        CurveHeader h{};
        if (read_curve_header(in, &h, kInpcua)) return 1;
        array[i] = S_getcur(h.n, h.p, h.n + h.p + 1, stack);
        if (!array[i]) return fail(KW_ERR_MEMORY, kInpcua);
        if (read_curve_body(in, h, array[i], kInpcua)) return 1;
        if (finish_curve(array[i], check, kInpcua)) return 1;
    }
    *curves = array;
    *N = count;
    return 0;
}

}  // namespace

extern "C" {

short U_outcup(Curve *curve, FILE *stream) {
    write_curve(curve, stream);
    return 0;
}

short U_outcur(Curve *curve, const char *path) {
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, "U_OUTCUR");
    return U_outcup(curve, file.get());
}

short U_outcua(Curve **curves, long N, const char *path) {
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, "U_OUTCUA");
    std::fprintf(file.get(), "%ld\n", N);
    for (long i = 0; i <= N; ++i) write_curve(curves[i], file.get());
    return 0;
}

short U_outsup(Surface *surface, FILE *stream) {
    write_surface(surface, stream);
    return 0;
}

short U_outsur(Surface *surface, const char *path) {
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, "U_OUTSUR");
    return U_outsup(surface, file.get());
}

short U_outp1d(Point *points, long n, const char *path) {
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, "U_OUTP1D");
    std::fprintf(file.get(), "%ld\n", n);
    for (long i = 0; i <= n; ++i) put_plain_point(file.get(), points[i]);
    return 0;
}

short U_outp2d(Point **rows, long n, long m, const char *path) {
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, "U_OUTP2D");
    std::fprintf(file.get(), "%ld %ld\n", n, m);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) put_plain_point(file.get(), rows[i][j]);
    return 0;
}

short U_inpcup(Curve *curve, FILE *stream, short check, AllocationStack *stack) {
    TokenReader in(stream);
    CurveHeader h{};
    if (read_curve_header(in, &h, kInpcup)) return 1;
    const bool fresh = U_iscurn(curve) != 0;
    StackMark mark(stack);
    if (U_curchk(curve, h.n, h.p, h.n + h.p + 1, kInpcup, stack)) return 1;
    if (read_curve_body(in, h, curve, kInpcup)) return 1;
    if (check == 1 && !curve_finite(curve, finite_values)) {
        // Values the library cannot use: the storage prepared here goes
        // again and the record is left empty, as it came.
        if (fresh) {
            mark.release();
            U_inicur(curve);
        }
        return fail(KW_ERR_ARGUMENT, kInpcup);
    }
    return finish_curve(curve, check, kInpcup);
}

short U_inpcur(Curve *curve, const char *path, short check, AllocationStack *stack) {
    OpenFile file(path, "r");
    if (!file.get()) return fail(KW_ERR_FILE, "U_INPCUR");
    return U_inpcup(curve, file.get(), check, stack);
}

short U_inpcua(Curve ***curves, long *N, const char *path, short check, AllocationStack *stack) {
    OpenFile file(path, "r");
    if (!file.get()) return fail(KW_ERR_FILE, kInpcua);
    TokenReader in(file.get());
    StackMark mark(stack);
    Curve **array = nullptr;
    long count = 0;
    if (read_curve_array(in, check, stack, &array, &count)) {
        // The outputs stay as they were, so nothing read is left behind.
        mark.release();
        return 1;
    }
    *curves = array;
    *N = count;
    return 0;
}

short U_inpsup(Surface *surface, FILE *stream, short check, AllocationStack *stack) {
    TokenReader in(stream);
    long n = 0, m = 0;
    short p = 0, q = 0, rational = 0;
    if (!in.read(&n) || !in.read(&m) || !in.read(&p) || !in.read(&q) || !in.read(&rational))
        return fail(KW_ERR_ARGUMENT, kInpsup);
    if (check_direction(n, p, kInpsup) || check_direction(m, q, kInpsup)) return 1;
    if (!product_fits(n, m)) return fail(KW_ERR_ARGUMENT, kInpsup);
    const long mu = n + p + 1, mv = m + q + 1;
    TokenBudget budget(in.tokens_left());
    if (!budget.take((n + 1) * (m + 1), rational == 1 ? 4 : 3) || !budget.take(mu + 1) ||
        !budget.take(mv + 1))
        return fail(KW_ERR_ARGUMENT, kInpsup);
    const bool fresh = U_issurn(surface) != 0;
    StackMark mark(stack);
    if (U_surchk(surface, n, m, p, q, mu, mv, kInpsup, stack)) return 1;
    if (rational != 0 && rational != 1) return fail(KW_ERR_OPTION, kInpsup);
    ControlPoint **Pw = surface->net->Pw;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            double wx = 0.0, wy = 0.0, wz = 0.0, w = KW_ABSENT_W;
            if (!in.read(&wx) || !in.read(&wy) || !in.read(&wz) || (rational && !in.read(&w)))
                return fail(KW_ERR_ARGUMENT, kInpsup);
            A_getcpt(wx, wy, wz, w, &Pw[i][j]);
        }
    for (long i = 0; i <= mu; ++i)
        if (!in.read(&surface->uknt->U[i])) return fail(KW_ERR_ARGUMENT, kInpsup);
    for (long i = 0; i <= mv; ++i)
        if (!in.read(&surface->vknt->U[i])) return fail(KW_ERR_ARGUMENT, kInpsup);
    if (check != 1) return 0;
    if (!surface_finite(surface, finite_values)) {
        // As for curves: what was prepared here goes, the record stays empty.
        if (fresh) {
            mark.release();
            U_inisur(surface);
        }
        return fail(KW_ERR_ARGUMENT, kInpsup);
    }
    if (E_surinp(surface, kInpsup)) return 1;
    U_surrpr(surface);
    return 0;
}

short U_inpsur(Surface *surface, const char *path, short check, AllocationStack *stack) {
    OpenFile file(path, "r");
    if (!file.get()) return fail(KW_ERR_FILE, "U_INPSUR");
    return U_inpsup(surface, file.get(), check, stack);
}

short U_inpp1d(Point **points, long *n, const char *path, AllocationStack *stack) {
    constexpr const char *kName = "U_INPP1D";
    OpenFile file(path, "r");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    TokenReader in(file.get());
    long count = 0;
    if (!in.read(&count) || count < -1 || count == LONG_MAX) return fail(KW_ERR_ARGUMENT, kName);
    TokenBudget budget(in.tokens_left());
    if (!budget.take(count + 1, 3)) return fail(KW_ERR_ARGUMENT, kName);
    StackMark mark(stack);
    Point *list = S_getp1d(count, stack);
    if (!list) return 1;
    for (long i = 0; i <= count; ++i)
        if (!read_point(in, &list[i])) {
            mark.release();
            return fail(KW_ERR_ARGUMENT, kName);
        }
    *points = list;
    *n = count;
    return 0;
}

short U_inpp2d(Point ***rows, long *n, long *m, const char *path, AllocationStack *stack) {
    constexpr const char *kName = "U_INPP2D";
    OpenFile file(path, "r");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    TokenReader in(file.get());
    long rn = 0, rm = 0;
    if (!in.read(&rn) || !in.read(&rm) || !product_fits(rn, rm))
        return fail(KW_ERR_ARGUMENT, kName);
    TokenBudget budget(in.tokens_left());
    if (!budget.take((rn + 1) * (rm + 1), 3)) return fail(KW_ERR_ARGUMENT, kName);
    StackMark mark(stack);
    Point **array = S_getp2d(rn, rm, stack);
    if (!array) return 1;
    for (long i = 0; i <= rn; ++i)
        for (long j = 0; j <= rm; ++j)
            if (!read_point(in, &array[i][j])) {
                mark.release();
                return fail(KW_ERR_ARGUMENT, kName);
            }
    *rows = array;
    *n = rn;
    *m = rm;
    return 0;
}

}  // extern "C"
