// IGES files of lines (entity 110), rational B-spline curves (126) and
// surfaces (128): Start, Global, Directory Entry, Parameter Data and
// Terminate sections of 80-column records. Every record is built in a
// bounded buffer and written exactly 80 columns wide. Every real (knots,
// weights, coordinates, ranges, normals, the resolution and the largest
// coordinate) is written in the shortest form that reads back as the same
// double, with a decimal point and, where that is shorter, an exponent,
// in the C locale's form whatever the host's locale. An entity's
// parameters are packed into the 64 data columns of its records, a
// parameter and its delimiter never split across two, and the header,
// each knot list, each weight column, each control point and the ranges
// and normal each start a new record. The entity's line count is found by
// running the same packing without output. A path longer than its
// 30-column field keeps its last 30 characters, and a byte of it outside
// printable ASCII is written as '_'. The two dates of the Global section
// are the time the file is written, in UTC. Data that could still not be
// written (values that are not finite, a resolution that is not positive,
// colours wider than their field, sections beyond 9,999,999 records) is
// refused before the file is created; a write or close that fails is
// reported with error 18, the file left as far as it was written.
#include "exchange/iges_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "core/arith_inline.h"
#include "core/number_text.h"
#include "exchange/finite_values.h"

namespace knotwork::detail {

namespace {

constexpr long kMaxRecords = 9999999;
constexpr long kColourLow = -9999999;
constexpr long kColourHigh = 99999999;
constexpr int kRecordData = 72;     // columns before the section letter
constexpr int kParameterData = 65;  // columns before a P record's pointer
constexpr int kPathField = 30;
constexpr int kParameterColumns = 64;  // data columns of a P record

// A real of the IGES files: the shortest text that reads back as the same
// double, with a decimal point before any exponent ("1.0", "1.5E-13",
// "-0.0") and the exponent letter E. At most 24 characters.
struct IgesReal {
    char text[kShortestReal + 4];
};

IgesReal iges_real(double v) {
    char shortest[kShortestReal];
    const int length = shortest_real(v, shortest);
    IgesReal r{};
    int at = 0;
    bool point = false;
    for (int k = 0; k < length; ++k) {
        const char c = shortest[k];
        if (c == '.') point = true;
        if (c == 'e') {
            if (!point) {
                r.text[at++] = '.';
                r.text[at++] = '0';
                point = true;
            }
            r.text[at++] = 'E';
            continue;
        }
        r.text[at++] = c;
    }
    if (!point) {
        r.text[at++] = '.';
        r.text[at++] = '0';
    }
    r.text[at] = '\0';
    return r;
}

// The data columns of one record, built in a bounded buffer.
class Fields {
public:
    void text(const char *s) {
        while (*s) put(*s++);
    }
    void real(double v) { text(iges_real(v).text); }
    void integer(long v, int width) {
        char tmp[32];
        std::snprintf(tmp, sizeof tmp, "%*ld", width, v);
        text(tmp);
    }
    // Blanks up to `columns` (nothing when the data already reaches it).
    void pad(int columns) {
        while (length_ < columns) put(' ');
    }
    int length() const { return length_; }
    const char *data() const { return buffer_; }

private:
    void put(char c) {
        if (length_ < kCapacity) buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }
    static constexpr int kCapacity = 160;
    char buffer_[kCapacity + 1] = {0};
    int length_ = 0;
};

bool finite_point(const Point &P) {
    return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

// A control point can be written: finite Euclidean coordinates and weight.
bool finite_control_point(const ControlPoint &P) {
    return finite_point(euclid(P)) && (is_absent_w(P.w) || std::isfinite(P.w));
}

// PROP3: non-rational, or every weight exactly 1.
template <class Visit>
short polynomial_flag(Visit each_point) {
    short flag = 1;
    each_point([&](const ControlPoint &P) {
        if (!is_absent_w(P.w) && P.w != 1.0) flag = 0;
    });
    return flag;
}

short curve_polynomial(Curve *c) {
    return polynomial_flag([&](auto f) {
        for (long i = 0; i <= c->pol->n; ++i) f(c->pol->Pw[i]);
    });
}

short surface_polynomial(Surface *s) {
    return polynomial_flag([&](auto f) {
        for (long i = 0; i <= s->net->n; ++i)
            for (long j = 0; j <= s->net->m; ++j) f(s->net->Pw[i][j]);
    });
}

short curve_planar(Curve *c, double tol) { return (!U_iscur3(c) && !U_iscurl(c, tol)) ? 1 : 0; }

// The Euclidean point at u in the span s (U[s] < U[s+1], U[s] <= u <=
// U[s+1]) from the triangular recurrence of the p+1 basis functions there;
// it holds at the domain ends of unclamped knots too. The z of a 2-D curve
// counts as 0.
Point point_in_span(const Curve *c, long s, double u) {
    const int p = c->p;
    const double *U = c->knt->U;
    double N[kMaxDegree + 1], left[kMaxDegree + 1], right[kMaxDegree + 1];
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double t = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        N[j] = saved;
    }
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    for (int j = 0; j <= p; ++j) {
        const ControlPoint &P = c->pol->Pw[s - p + j];
        x += N[j] * P.wx;
        y += N[j] * P.wy;
        z += is_absent_z(P.wz) ? 0.0 : N[j] * P.wz;
        w += N[j] * (is_absent_w(P.w) ? 1.0 : P.w);
    }
    return Point{x / w, y / w, z / w};
}

// PROP2 closed: the curve's end points, at the ends of its domain
// [U[p], U[m-p]], lie within the resolution of each other.
short curve_closed(const Curve *c, double tol) {
    const long p = c->p, m = c->knt->m;
    const double *U = c->knt->U;
    if (p < 1 || p > kMaxDegree || m - p - 1 < p) return 0;
    long first = p, last = m - p - 1;
    while (first < last && U[first + 1] == U[first]) ++first;
    while (last > first && U[last + 1] == U[last]) --last;
    if (U[first + 1] == U[first]) return 0;  // no span: checked out by the box
    const Point a = point_in_span(c, first, U[p]);
    const Point b = point_in_span(c, last, U[m - p]);
    return std::hypot(std::hypot(a.x - b.x, a.y - b.y), a.z - b.z) <= tol ? 1 : 0;
}

long colour_of(const long *list, long i) { return list ? list[i] : (i + 2) % 8; }

// Calls visit(type, index within its kind, entity number k) for every
// entity in file order: all lines, then all curves, then all surfaces.
template <class Visit>
void for_each_entity(const IgesJob &job, Visit visit) {
    long k = 0;
    for (long i = 0; i <= job.nl; ++i) visit(110, i, k++);
    for (long i = 0; i <= job.nc; ++i) visit(126, i, k++);
    for (long i = 0; i <= job.ns; ++i) visit(128, i, k++);
}

long entity_colour(const IgesJob &job, int type, long i) {
    if (type == 110) return job.line_colours[i];
    if (type == 126) return colour_of(job.curve_colours, i);
    return colour_of(job.surface_colours, i);
}

class IgesFile {
public:
    explicit IgesFile(std::FILE *f) : f_(f) {}

    // A record of a section: its data padded to column 72, the letter and
    // the sequence number.
    void record(Fields &d, char letter, long *sequence) {
        d.pad(kRecordData);
        std::fprintf(f_, "%.*s%c%7ld\n", kRecordData, d.data(), letter, ++*sequence);
    }
    void start(Fields &d) { record(d, 'S', &s_); }
    void global(Fields &d) { record(d, 'G', &g_); }
    void directory(Fields &d) { record(d, 'D', &d_); }

    // A parameter record: data to column 65, the directory pointer.
    void parameter(Fields &d, long pointer) {
        d.pad(kParameterData);
        Fields r;
        char data[kParameterData + 1];
        std::snprintf(data, sizeof data, "%.*s", kParameterData, d.data());
        r.text(data);
        r.integer(pointer, 7);
        record(r, 'P', &p_);
    }

    void terminate() {
        std::fprintf(f_, "S%7ldG%7ldD%7ldP%7ld%40sT%7d\n", s_, g_, d_, p_, "", 1);
    }

private:
    std::FILE *f_;
    long s_ = 0, g_ = 0, d_ = 0, p_ = 0;
};

// The parameters of one entity, packed into its P records: each parameter
// with its delimiter (',' and ';' after the last) goes on the current
// record while it fits the 64 data columns, else on a new one. A group
// (see group()) starts a new record. Without a file the records are only
// counted, which gives the entity's line count.
class Parameters {
public:
    Parameters(IgesFile *out, long pointer) : out_(out), pointer_(pointer) {}

    void integer(long v, int width) {
        char text[32];
        std::snprintf(text, sizeof text, "%*ld", width, v);
        put(text);
    }
    void real(double v) { put(iges_real(v).text); }
    // The next parameter starts a new record.
    void group() { group_ = true; }
    // Writes the last parameter with ';' and the last record; the count of
    // records written.
    long finish() {
        emit(';');
        flush();
        return records_;
    }

private:
    // The previous parameter is written once the next one is known, so
    // that the last one can take ';'.
    void put(const char *text) {
        if (pending_length_ > 0) emit(',');
        if (group_) flush();
        group_ = false;
        pending_length_ = 0;
        while (text[pending_length_] && pending_length_ < kPending) {
            pending_[pending_length_] = text[pending_length_];
            ++pending_length_;
        }
        pending_[pending_length_] = '\0';
    }
    void emit(char delimiter) {
        if (pending_length_ == 0) return;
        if (current_.length() + pending_length_ + 1 > kParameterColumns) flush();
        current_.text(pending_);
        const char end[2] = {delimiter, '\0'};
        current_.text(end);
        pending_length_ = 0;
    }
    void flush() {
        if (current_.length() == 0) return;
        ++records_;
        if (out_) out_->parameter(current_, pointer_);
        current_ = Fields();
    }

    static constexpr int kPending = 40;
    IgesFile *out_;
    long pointer_;
    Fields current_;
    char pending_[kPending + 1] = {0};
    int pending_length_ = 0;
    bool group_ = false;
    long records_ = 0;
};

void put_point(Parameters &out, const Point &P) {
    out.group();
    out.real(P.x);
    out.real(P.y);
    out.real(P.z);
}

long write_line(Parameters &out, const Point *L) {
    out.integer(110, 3);
    put_point(out, L[0]);
    put_point(out, L[1]);
    return out.finish();
}

long write_curve(Parameters &out, Curve *c, double tol) {
    const long n = c->pol->n, m = c->knt->m;
    const double *U = c->knt->U;
    const ControlPoint *Pw = c->pol->Pw;
    const short planar = curve_planar(c, tol);
    const short polynomial = curve_polynomial(c);
    const short closed = curve_closed(c, tol);
    out.integer(126, 3);
    out.integer(n, 5);
    out.integer(c->p, 3);
    for (short flag : {planar, closed, polynomial, short{0}}) out.integer(flag, 2);
    out.group();
    for (long i = 0; i <= m; ++i) out.real(U[i]);
    out.group();
    for (long i = 0; i <= n; ++i) out.real(polynomial ? 1.0 : Pw[i].w);
    for (long i = 0; i <= n; ++i) put_point(out, euclid(Pw[i]));
    // The parameter range is the domain [U[p], U[m-p]]: a curve whose end
    // knots are not clamped is defined only there.
    const short p = c->p;
    out.group();
    out.real(U[p]);
    out.real(U[m - p]);
    out.group();
    out.real(0.0);
    out.real(0.0);
    out.real(planar ? 1.0 : 0.0);
    return out.finish();
}

long write_surface(Parameters &out, Surface *s) {
    const long n = s->net->n, m = s->net->m;
    const long mu = s->uknt->m, mv = s->vknt->m;
    const double *U = s->uknt->U, *V = s->vknt->U;
    ControlPoint **Pw = s->net->Pw;
    const short polynomial = surface_polynomial(s);
    out.integer(128, 3);
    out.integer(n, 5);
    out.integer(m, 5);
    out.integer(s->p, 3);
    out.integer(s->q, 3);
    for (short flag : {static_cast<short>(U_issurc(s, 1) ? 1 : 0),
                       static_cast<short>(U_issurc(s, 2) ? 1 : 0), polynomial, short{0}, short{0}})
        out.integer(flag, 2);
    out.group();
    for (long i = 0; i <= mu; ++i) out.real(U[i]);
    out.group();
    for (long i = 0; i <= mv; ++i) out.real(V[i]);
    for (long j = 0; j <= m; ++j) {
        out.group();
        for (long i = 0; i <= n; ++i) out.real(polynomial ? 1.0 : Pw[i][j].w);
    }
    for (long j = 0; j <= m; ++j)
        for (long i = 0; i <= n; ++i) put_point(out, euclid(Pw[i][j]));
    // The ranges are the domain in each direction, as for curves.
    const short p = s->p, q = s->q;
    out.group();
    out.real(U[p]);
    out.real(U[mu - p]);
    out.group();
    out.real(V[q]);
    out.real(V[mv - q]);
    return out.finish();
}

// Writes the P records of entity i of a kind (only counts them without a
// file) and gives their number.
long write_entity(IgesFile *file, const IgesJob &job, int type, long i, long pointer) {
    Parameters out(file, pointer);
    if (type == 110) return write_line(out, job.lines[i]);
    if (type == 126) return write_curve(out, job.curves[i], job.tol);
    return write_surface(out, job.surfaces[i]);
}

long entity_lines(const IgesJob &job, int type, long i) {
    return write_entity(nullptr, job, type, i, 0);
}

// Everything that decides whether the file can be written, before it is
// created; *largest receives global parameter 20.
short check_job(const IgesJob &job, double *largest) {
    // The minimum resolution of the Global section must be positive.
    if (!std::isfinite(job.tol) || !(job.tol > 0.0)) return fail(KW_ERR_ARGUMENT, job.name);
    double big = 0.0;
    const auto take = [&big](double v) { big = std::fmax(big, std::fabs(v)); };
    for (long i = 0; i <= job.nl; ++i) {
        const Point *L = job.lines[i];
        if (!finite_point(L[0]) || !finite_point(L[1])) return fail(KW_ERR_ARGUMENT, job.name);
        const long colour = job.line_colours[i];
        if (colour < kColourLow || colour > kColourHigh) return fail(KW_ERR_ARGUMENT, job.name);
        for (int e = 0; e < 2; ++e) {
            take(L[e].x);
            take(L[e].y);
            take(L[e].z);
        }
    }
    for (long i = 0; i <= job.nc; ++i) {
        if (!curve_finite(job.curves[i], finite_control_point))
            return fail(KW_ERR_ARGUMENT, job.name);
        const long colour = colour_of(job.curve_colours, i);
        if (colour < kColourLow || colour > kColourHigh) return fail(KW_ERR_ARGUMENT, job.name);
    }
    for (long i = 0; i <= job.ns; ++i) {
        if (!surface_finite(job.surfaces[i], finite_control_point))
            return fail(KW_ERR_ARGUMENT, job.name);
        const long colour = colour_of(job.surface_colours, i);
        if (colour < kColourLow || colour > kColourHigh) return fail(KW_ERR_ARGUMENT, job.name);
    }
    // Section sizes: two D records per entity, the P records as packed.
    long entities = 0, records = 0;
    bool too_many = false;
    for_each_entity(job, [&](int type, long i, long) {
        ++entities;
        if (too_many) return;
        const long lines = entity_lines(job, type, i);
        if (lines > kMaxRecords - records) too_many = true;
        else records += lines;
    });
    if (too_many || entities > kMaxRecords / 2) return fail(KW_ERR_ARGUMENT, job.name);
    // The boxes of the curves and surfaces.
    for (long i = 0; i <= job.nc; ++i) {
        Box b;
        if (N_curbox(job.curves[i], &b)) return 1;
        for (double v : {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}) take(v);
    }
    for (long i = 0; i <= job.ns; ++i) {
        Box b;
        if (N_surbox(job.surfaces[i], &b)) return 1;
        for (double v : {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}) take(v);
    }
    *largest = 1.001 * big;
    if (!std::isfinite(*largest)) return fail(KW_ERR_ARGUMENT, job.name);
    return 0;
}

// The date and time of global parameters 18 and 25 as a string of the
// Global section: 15HYYYYMMDD.HHNNSS, in UTC.
struct IgesDate {
    char text[64];  // 18 characters and the terminator; room for any int
};

IgesDate iges_date(std::time_t when) {
    std::tm utc{};
#if defined(_WIN32)
    const bool known = when != static_cast<std::time_t>(-1) && gmtime_s(&utc, &when) == 0;
#else
    const bool known = when != static_cast<std::time_t>(-1) && gmtime_r(&when, &utc) != nullptr;
#endif
    // A clock that cannot be read, or a year beyond four digits, writes
    // the start of the epoch: the field keeps its form.
    if (!known || utc.tm_year < -1900 || utc.tm_year > 9999 - 1900) {
        utc = std::tm{};
        utc.tm_year = 70;
        utc.tm_mday = 1;
    }
    IgesDate d{};
    std::snprintf(d.text, sizeof d.text, "15H%04d%02d%02d.%02d%02d%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return d;
}

// A byte the fixed-format records can carry: printable ASCII.
char printable(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x7e ? c : '_';
}

void write_globals(IgesFile &out, const IgesJob &job, const char *path, double largest) {
    const IgesDate date = iges_date(std::time(nullptr));
    Fields g1;
    g1.text(",,8H");
    g1.text(job.product);
    g1.text(",30H");
    const size_t length = std::strlen(path);
    const char *tail = length > kPathField ? path + (length - kPathField) : path;
    for (size_t k = std::strlen(tail); k < static_cast<size_t>(kPathField); ++k) g1.text(" ");
    for (const char *c = tail; *c; ++c) {
        const char shown[2] = {printable(*c), '\0'};
        g1.text(shown);
    }
    g1.text(",1H ,1H ,");
    out.global(g1);
    Fields g2;
    g2.text(" 32, 38, 7,308, 15,1H , 1.0,1,2HIN,");
    out.global(g2);
    Fields g3;
    g3.text("1, 0.001,");
    g3.text(date.text);
    g3.text(", ");
    g3.real(job.tol);
    g3.text(",");
    out.global(g3);
    Fields g4;
    g4.real(largest);
    g4.text(",1H ,1H ,  9,0,");
    out.global(g4);
    Fields g5;
    g5.text(date.text);
    g5.text(";");
    out.global(g5);
}

void write_directory(IgesFile &out, const IgesJob &job) {
    long pointer = 1;
    long subscript[3] = {0, 0, 0};
    for_each_entity(job, [&](int type, long i, long) {
        Fields first;
        for (long v : {static_cast<long>(type), pointer, 0L, 1L, 4L, 0L, 0L, 0L})
            first.integer(v, 8);
        first.text("00000000");
        out.directory(first);
        const long lines = entity_lines(job, type, i);
        Fields second;
        for (long v : {static_cast<long>(type), 1L, entity_colour(job, type, i), lines, 0L, 0L, 0L})
            second.integer(v, 8);
        second.text("NURBSURF");
        second.integer(++subscript[type == 110 ? 0 : type == 126 ? 1 : 2], 8);
        out.directory(second);
        pointer += lines;
    });
}

}  // namespace

short write_iges(const IgesJob &job, const char *path) {
    double largest = 0.0;
    if (check_job(job, &largest)) return 1;
    std::FILE *f = std::fopen(path, "w");
    if (!f) return fail(KW_ERR_FILE, job.name);
    IgesFile out(f);
    Fields s1;
    s1.text(job.start_text);
    out.start(s1);
    Fields s2;
    out.start(s2);
    write_globals(out, job, path, largest);
    write_directory(out, job);
    for_each_entity(job, [&](int type, long i, long k) {
        write_entity(&out, job, type, i, 2 * k + 1);
    });
    out.terminate();
    // A full disk shows in the stream's error indicator or in the close;
    // what was written stays in the file.
    const bool written = !std::ferror(f);
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) return fail(KW_ERR_FILE, job.name);
    return 0;
}

}  // namespace knotwork::detail

using knotwork::detail::IgesJob;
using knotwork::detail::write_iges;

extern "C" {

short U_cutigs(Curve **curves, long n, double tol, const char *path) {
    constexpr const char *kName = "U_CUTIGS";
    if (n < 0) return knotwork::detail::fail(KW_ERR_ARGUMENT, kName);
    const IgesJob job{kName, "Nurbs curves written out using the", "Vuvi 7.0", tol,
                      nullptr, -1, nullptr, curves, n, nullptr, nullptr, -1, nullptr};
    return write_iges(job, path);
}

short U_sutigs(Surface **surfaces, long n, const char *path) {
    constexpr const char *kName = "U_SUTIGS";
    if (n < 0) return knotwork::detail::fail(KW_ERR_ARGUMENT, kName);
    const IgesJob job{kName, "Nurbs surfaces written out using the", "Vuvi 7.0", MTOL,
                      nullptr, -1, nullptr, nullptr, -1, nullptr, surfaces, n, nullptr};
    return write_iges(job, path);
}

short U_lcsigs(Point **lines, long nl, long *lineColours, Curve **curves, long nc,
               long *curveColours, Surface **surfaces, long ns, long *surfaceColours, double tol,
               const char *path) {
    constexpr const char *kName = "U_lcsigs";
    if (nl < 0 && nc < 0 && ns < 0) return knotwork::detail::fail(KW_ERR_ARGUMENT, kName);
    // A kind with a negative count is absent: its arrays are not read.
    const IgesJob job{kName, "Nurbs lines/curves/surfaces written out using the", "Vuvi 8.0",
                      tol, lines, nl < 0 ? -1 : nl, lineColours, curves, nc < 0 ? -1 : nc,
                      curveColours, surfaces, ns < 0 ? -1 : ns, surfaceColours};
    return write_iges(job, path);
}

}  // extern "C"
