// Plain-text files of curves, curve arrays, surfaces, point lists and point
// arrays: the writers put the numbers of a record in their fixed order, the
// readers take them back token by token. Every value a reader takes from a
// file is checked before it sizes anything: degrees within the build limit,
// enough control points for the degree, sizes whose element counts do not
// overflow, and counts that the rest of the file can hold (every number
// takes a character and a separator), so that a few bytes never make a
// reader allocate more than the file could fill. On a stream whose size
// cannot be found (a pipe, a FIFO) the values are read ahead into storage
// that grows as they arrive, and the record is allocated only once the
// stream has delivered them. Every real is written in the shortest form
// that reads back as the same double, and every number is written and read
// in the C locale's form whatever the host's locale. A writer reports a
// write that failed (the stream's error indicator, and for the file-level
// routines the close) with error 18 under its own name.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "exchange/finite_values.h"
#include "exchange/growing_array.h"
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
    // Closes the file now; false when the close failed.
    bool close() {
        const int result = std::fclose(file_);
        file_ = nullptr;
        return result == 0;
    }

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

// A stream-level writer's result: 18 under its name when the stream's
// error indicator is set.
short stream_written(std::FILE *out, const char *name) {
    return std::ferror(out) ? fail(KW_ERR_FILE, name) : 0;
}

// A file-level writer's result: 18 under its name when a write or the
// close failed. The file is closed either way and left as it is.
short file_written(OpenFile &file, const char *name) {
    const bool written = !std::ferror(file.get());
    const bool closed = file.close();
    return written && closed ? 0 : fail(KW_ERR_FILE, name);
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
    for (long i = 0; i <= c.n; ++i) put_point(out, c.Pw[i], c.layout.kind, " ", RealText::kExact);
    for (long i = 0; i <= c.m; ++i) put_real_line(out, c.U[i], RealText::kExact);
}

struct CurveHeader {
    long n;
    short p;
    short rational;
    short dimension;
};

// The reals of a curve's points per point.
long point_reals(const CurveHeader &h) {
    return 2 + (h.dimension != 2 ? 1 : 0) + (h.rational != 0 ? 1 : 0);
}

// All reals of a curve: points and knots (countable by the header check).
long curve_reals(const CurveHeader &h) { return (h.n + 1) * point_reals(h) + h.n + h.p + 2; }

// The tokens every curve of an array file takes before its own sizes are
// known: its four header values (the sizes then bound the rest).
constexpr long kLeastCurveTokens = 4;

// n, p and the two flags, checked before anything is allocated; the rest
// of the stream must hold the n+1 control points and n+p+2 knots.
short read_curve_header(TokenReader &in, CurveHeader *h, const char *name) {
    if (!in.read(&h->n) || !in.read(&h->p) || !in.read(&h->rational) || !in.read(&h->dimension))
        return fail(KW_ERR_ARGUMENT, name);
    if (check_direction(h->n, h->p, name)) return 1;
    TokenBudget budget(in.tokens_left());
    if (!budget.take(h->n + 1, point_reals(*h) + 1) || !budget.take(h->p + 1))
        return fail(KW_ERR_ARGUMENT, name);
    return 0;
}

// The control points and knots into a curve prepared for the header's
// sizes; a flag other than 0 reads as rational, a dimension other than 2
// as 3-D, and the values a kind omits get their markers. `in` is the
// stream's reader or the reals read ahead from it.
template <class Source>
short read_curve_body(Source &in, const CurveHeader &h, Curve *curve, const char *name) {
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
        for (long j = 0; j <= s.m; ++j) put_point(out, s.Pw[i][j], s.kind, " ", RealText::kExact);
    for (long i = 0; i <= s.mu; ++i) put_real_line(out, s.U[i], RealText::kExact);
    for (long i = 0; i <= s.mv; ++i) put_real_line(out, s.V[i], RealText::kExact);
}

// ---- points ---------------------------------------------------------

void put_plain_point(std::FILE *out, const Point &P) {
    const ControlPoint C{P.x, P.y, P.z, KW_ABSENT_W};
    put_point(out, C, 2, " ", RealText::kExact);
}

template <class Source>
bool read_point(Source &in, Point *P) {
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
    // A stream of unknown size: the curves are read one by one and their
    // pointers kept in growing storage, the array is allocated at the end.
    const bool ahead = !in.size_known();
    LocalStack local;
    GrowingArray<Curve *, S_getcua, KW_LIST_CU2> read_so_far(local);
    Curve **array = ahead ? nullptr : S_getcua(count, stack);
    if (!ahead && !array) return fail(KW_ERR_MEMORY, kInpcua);
    for (long i = 0; i <= count; ++i) {
        CurveHeader h{};
        if (read_curve_header(in, &h, kInpcua)) return 1;
        Curve *curve = nullptr;
        if (ahead) {
            StagedReals staged(local);
            if (const long code = staged.fill(in, curve_reals(h))) return fail(code, kInpcua);
            curve = S_getcur(h.n, h.p, h.n + h.p + 1, stack);
            if (!curve) return fail(KW_ERR_MEMORY, kInpcua);
            if (read_curve_body(staged, h, curve, kInpcua)) return 1;
        } else {
            curve = S_getcur(h.n, h.p, h.n + h.p + 1, stack);
            if (!curve) return fail(KW_ERR_MEMORY, kInpcua);
            if (read_curve_body(in, h, curve, kInpcua)) return 1;
        }
        if (finish_curve(curve, check, kInpcua)) return 1;
        if (!ahead) array[i] = curve;
        else if (!read_so_far.push(curve)) return fail(KW_ERR_MEMORY, kInpcua);
    }
    if (ahead) {
        array = S_getcua(count, stack);
        if (!array) return fail(KW_ERR_MEMORY, kInpcua);
        for (long i = 0; i <= count; ++i) array[i] = read_so_far[i];
    }
    *curves = array;
    *N = count;
    return 0;
}

// The reals of a record ahead of its allocation when the stream's size is
// unknown: 0, or the failure reported (14 under the reader's name when the
// stream ends early, 15 from the allocator).
short read_ahead(TokenReader &in, StagedReals &staged, long count, const char *name) {
    const long code = staged.fill(in, count);
    if (code == KW_ERR_MEMORY) return 1;
    return code ? fail(code, name) : 0;
}

// Reads a record's reals from the stream, or from what was read ahead.
template <class Read>
short read_from(bool ahead, TokenReader &in, StagedReals &staged, Read read) {
    return ahead ? read(staged) : read(in);
}

// The (n+1)(m+1) points of a surface, then its u and v knots.
template <class Source>
short read_surface_body(Source &in, Surface *surface, long n, long m, short rational) {
    ControlPoint **Pw = surface->net->Pw;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            double wx = 0.0, wy = 0.0, wz = 0.0, w = KW_ABSENT_W;
            if (!in.read(&wx) || !in.read(&wy) || !in.read(&wz) || (rational && !in.read(&w)))
                return fail(KW_ERR_ARGUMENT, kInpsup);
            A_getcpt(wx, wy, wz, w, &Pw[i][j]);
        }
    for (long i = 0; i <= surface->uknt->m; ++i)
        if (!in.read(&surface->uknt->U[i])) return fail(KW_ERR_ARGUMENT, kInpsup);
    for (long i = 0; i <= surface->vknt->m; ++i)
        if (!in.read(&surface->vknt->U[i])) return fail(KW_ERR_ARGUMENT, kInpsup);
    return 0;
}

}  // namespace

extern "C" {

short U_outcup(Curve *curve, FILE *stream) {
    write_curve(curve, stream);
    return stream_written(stream, "U_OUTCUP");
}

short U_outcur(Curve *curve, const char *path) {
    constexpr const char *kName = "U_OUTCUR";
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    write_curve(curve, file.get());
    return file_written(file, kName);
}

short U_outcua(Curve **curves, long N, const char *path) {
    constexpr const char *kName = "U_OUTCUA";
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    std::fprintf(file.get(), "%ld\n", N);
    for (long i = 0; i <= N; ++i) write_curve(curves[i], file.get());
    return file_written(file, kName);
}

short U_outsup(Surface *surface, FILE *stream) {
    write_surface(surface, stream);
    return stream_written(stream, "U_OUTSUP");
}

short U_outsur(Surface *surface, const char *path) {
    constexpr const char *kName = "U_OUTSUR";
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    write_surface(surface, file.get());
    return file_written(file, kName);
}

short U_outp1d(Point *points, long n, const char *path) {
    constexpr const char *kName = "U_OUTP1D";
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    std::fprintf(file.get(), "%ld\n", n);
    for (long i = 0; i <= n; ++i) put_plain_point(file.get(), points[i]);
    return file_written(file, kName);
}

short U_outp2d(Point **rows, long n, long m, const char *path) {
    constexpr const char *kName = "U_OUTP2D";
    OpenFile file(path, "w");
    if (!file.get()) return fail(KW_ERR_FILE, kName);
    std::fprintf(file.get(), "%ld %ld\n", n, m);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) put_plain_point(file.get(), rows[i][j]);
    return file_written(file, kName);
}

short U_inpcup(Curve *curve, FILE *stream, short check, AllocationStack *stack) {
    TokenReader in(stream);
    CurveHeader h{};
    if (read_curve_header(in, &h, kInpcup)) return 1;
    const bool ahead = !in.size_known();
    LocalStack local;
    StagedReals staged(local);
    if (ahead && read_ahead(in, staged, curve_reals(h), kInpcup)) return 1;
    const bool fresh = U_iscurn(curve) != 0;
    StackMark mark(stack);
    if (U_curchk(curve, h.n, h.p, h.n + h.p + 1, kInpcup, stack)) return 1;
    if (read_from(ahead, in, staged,
                  [&](auto &source) { return read_curve_body(source, h, curve, kInpcup); }))
        return 1;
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
    if (rational != 0 && rational != 1) return fail(KW_ERR_OPTION, kInpsup);
    const long mu = n + p + 1, mv = m + q + 1;
    const long per_point = rational == 1 ? 4 : 3;
    TokenBudget budget(in.tokens_left());
    if (!budget.take((n + 1) * (m + 1), per_point) || !budget.take(mu + 1) ||
        !budget.take(mv + 1))
        return fail(KW_ERR_ARGUMENT, kInpsup);
    // The budget above also keeps this count within a long.
    const long reals = (n + 1) * (m + 1) * per_point + mu + 1 + mv + 1;
    const bool ahead = !in.size_known();
    LocalStack local;
    StagedReals staged(local);
    if (ahead && read_ahead(in, staged, reals, kInpsup)) return 1;
    const bool fresh = U_issurn(surface) != 0;
    StackMark mark(stack);
    if (U_surchk(surface, n, m, p, q, mu, mv, kInpsup, stack)) return 1;
    if (read_from(ahead, in, staged,
                  [&](auto &source) { return read_surface_body(source, surface, n, m, rational); }))
        return 1;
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
    const bool ahead = !in.size_known();
    LocalStack local;
    StagedReals staged(local);
    if (ahead && read_ahead(in, staged, 3 * (count + 1), kName)) return 1;
    StackMark mark(stack);
    Point *list = S_getp1d(count, stack);
    if (!list) return 1;
    const auto read = [&](auto &source) {
        for (long i = 0; i <= count; ++i)
            if (!read_point(source, &list[i])) return fail(KW_ERR_ARGUMENT, kName);
        return short{0};
    };
    if (read_from(ahead, in, staged, read)) {
        mark.release();
        return 1;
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
    // Rows without points take nothing in the file, so their number is not
    // bounded by it: several empty rows are refused.
    if (rm == -1 && rn > 0) return fail(KW_ERR_ARGUMENT, kName);
    TokenBudget budget(in.tokens_left());
    if (!budget.take((rn + 1) * (rm + 1), 3)) return fail(KW_ERR_ARGUMENT, kName);
    const bool ahead = !in.size_known();
    LocalStack local;
    StagedReals staged(local);
    if (ahead && read_ahead(in, staged, 3 * (rn + 1) * (rm + 1), kName)) return 1;
    StackMark mark(stack);
    Point **array = S_getp2d(rn, rm, stack);
    if (!array) return 1;
    const auto read = [&](auto &source) {
        for (long i = 0; i <= rn; ++i)
            for (long j = 0; j <= rm; ++j)
                if (!read_point(source, &array[i][j])) return fail(KW_ERR_ARGUMENT, kName);
        return short{0};
    };
    if (read_from(ahead, in, staged, read)) {
        mark.release();
        return 1;
    }
    *rows = array;
    *n = rn;
    *m = rm;
    return 0;
}

}  // extern "C"
