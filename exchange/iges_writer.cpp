// IGES files of lines (entity 110), rational B-spline curves (126) and
// surfaces (128): Start, Global, Directory Entry, Parameter Data and
// Terminate sections of 80-column records. Every record is built in a
// bounded buffer and written exactly 80 columns wide: a real that does not
// fit its fixed-point field is written in exponent notation of the same
// width, a header count wider than its field takes room from the blank
// padding, and a path longer than its 30-column field keeps its last 30
// characters. Weights other than all 1 are written with 17 significant
// digits, two to a record, so that rational geometry comes back exactly.
// The two dates of the Global section are the time the file is written,
// in UTC. Data that could still not be written (values that are not
// finite, colours wider than their field, sections beyond 9,999,999
// records) is refused before the file is created.
#include "exchange/iges_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>

#include "core/arith_inline.h"
#include "exchange/finite_values.h"

namespace knotwork::detail {

namespace {

constexpr long kMaxRecords = 9999999;
constexpr long kColourLow = -9999999;
constexpr long kColourHigh = 99999999;
constexpr int kRecordData = 72;     // columns before the section letter
constexpr int kParameterData = 65;  // columns before a P record's pointer
constexpr int kPathField = 30;

// Column counts of the value fields and their fixed-point decimals, or,
// for a field of significant digits, their count.
struct RealField {
    int width;
    int decimals;
    bool significant = false;
};
constexpr RealField kValue{19, 12};     // knots, points, ranges
constexpr RealField kNormal{15, 6};     // the curve normal
constexpr RealField kUnitWeight{13, 6}; // weights all 1
// Other weights: 17 significant digits, which give every double back
// exactly; 24 columns hold any finite value (-1.7976931348623157E+308).
constexpr RealField kWeight{24, 17, true};
constexpr RealField kResolution{18, 13};
constexpr RealField kLargest{22, 10};

// Weights per record: four of the unit form, two of the full form.
constexpr int kUnitWeightsPerRecord = 4;
constexpr int kWeightsPerRecord = 2;

long weight_records(long n, short polynomial) {
    return n / (polynomial ? kUnitWeightsPerRecord : kWeightsPerRecord) + 1;
}

// The data columns of one record, built in a bounded buffer.
class Fields {
public:
    void text(const char *s) {
        while (*s) put(*s++);
    }
    void real(double v, RealField f) {
        char tmp[400];
        if (f.significant) {
            // "%#G" keeps the decimal point (and trailing zeros) of a real.
            std::snprintf(tmp, sizeof tmp, "%#*.*G", f.width, f.decimals, v);
            text(tmp);
            return;
        }
        std::snprintf(tmp, sizeof tmp, "%*.*f", f.width, f.decimals, v);
        // Exponent notation of the same width when the fixed form is wider
        // (a finite value then always fits: width 13 holds -1.23457E+308).
        for (int p = f.width - 8; std::strlen(tmp) > static_cast<size_t>(f.width) && p >= 0; --p)
            std::snprintf(tmp, sizeof tmp, "%*.*E", f.width, p, v);
        text(tmp);
    }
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

// Line counts of the entities, as their records are written below: the
// header, the knots three to a record, the weights, one record per point,
// the range (and for a curve the normal).
long curve_lines(Curve *c) {
    const long n = c->pol->n, m = c->knt->m;
    return 1 + (m / 3 + 1) + weight_records(n, curve_polynomial(c)) + (n + 1) + 2;
}

// Line count of a surface, or kMaxRecords + 1 when it would pass the limit.
long surface_lines(Surface *s) {
    const long n = s->net->n, m = s->net->m;
    const long per_column = weight_records(n, surface_polynomial(s)) + n + 1;
    if (m + 1 > kMaxRecords / per_column) return kMaxRecords + 1;
    return 1 + (s->uknt->m / 3 + 1) + (s->vknt->m / 3 + 1) + (m + 1) * per_column + 2;
}

short curve_planar(Curve *c, double tol) { return (!U_iscur3(c) && !U_iscurl(c, tol)) ? 1 : 0; }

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

long entity_lines(const IgesJob &job, int type, long i) {
    if (type == 110) return 3;
    if (type == 126) return curve_lines(job.curves[i]);
    return surface_lines(job.surfaces[i]);
}

long entity_colour(const IgesJob &job, int type, long i) {
    if (type == 110) return job.line_colours[i];
    if (type == 126) return colour_of(job.curve_colours, i);
    return colour_of(job.surface_colours, i);
}

// Everything that decides whether the file can be written, before it is
// created; *largest receives global parameter 20.
short check_job(const IgesJob &job, double *largest) {
    if (!std::isfinite(job.tol)) return fail(KW_ERR_ARGUMENT, job.name);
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
    // Section sizes: two D records per entity, the P records by the counts.
    long entities = 0, records = 0;
    bool too_many = false;
    for_each_entity(job, [&](int type, long i, long) {
        ++entities;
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

    // Values in records of `per` each, joined by " , " and ended by
    // `end` (the last record by `last_end`).
    template <class Value>
    void values(long count, int per, RealField f, const char *end, const char *last_end,
                long pointer, Value value) {
        for (long j = 0; j < count; j += per) {
            Fields d;
            const long last = j + per < count ? j + per : count;
            for (long i = j; i < last; ++i) {
                if (i > j) d.text(" , ");
                d.real(value(i), f);
            }
            d.text(last == count ? last_end : end);
            parameter(d, pointer);
        }
    }

    void point(const Point &P, const char *end, long pointer) {
        const double c[3] = {P.x, P.y, P.z};
        values(3, 3, kValue, end, end, pointer, [&](long i) { return c[i]; });
    }

    void terminate() {
        std::fprintf(f_, "S%7ldG%7ldD%7ldP%7ld%40sT%7d\n", s_, g_, d_, p_, "", 1);
    }

private:
    std::FILE *f_;
    long s_ = 0, g_ = 0, d_ = 0, p_ = 0;
};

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

void write_globals(IgesFile &out, const IgesJob &job, const char *path, double largest) {
    const IgesDate date = iges_date(std::time(nullptr));
    Fields g1;
    g1.text(",,8H");
    g1.text(job.product);
    g1.text(",30H");
    const size_t length = std::strlen(path);
    const char *tail = length > kPathField ? path + (length - kPathField) : path;
    for (size_t k = std::strlen(tail); k < static_cast<size_t>(kPathField); ++k) g1.text(" ");
    g1.text(tail);
    g1.text(",1H ,1H ,");
    out.global(g1);
    Fields g2;
    g2.text(" 32, 38, 7,308, 15,1H , 1.0,1,2HIN,");
    out.global(g2);
    Fields g3;
    g3.text("1, 0.001,");
    g3.text(date.text);
    g3.text(", ");
    g3.real(job.tol, kResolution);
    g3.text(",");
    out.global(g3);
    Fields g4;
    g4.real(largest, kLargest);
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

void write_line(IgesFile &out, const Point *L, long pointer) {
    Fields h;
    h.text("110,");
    out.parameter(h, pointer);
    out.point(L[0], ",", pointer);
    out.point(L[1], ";", pointer);
}

void header(IgesFile &out, std::initializer_list<std::pair<long, int>> fields, long pointer) {
    Fields h;
    for (const auto &f : fields) {
        h.integer(f.first, f.second);
        h.text(",");
    }
    out.parameter(h, pointer);
}

void write_curve(IgesFile &out, Curve *c, double tol, long pointer) {
    const long n = c->pol->n, m = c->knt->m;
    const double *U = c->knt->U;
    const ControlPoint *Pw = c->pol->Pw;
    const short planar = curve_planar(c, tol);
    const short polynomial = curve_polynomial(c);
    header(out, {{126, 3}, {n, 5}, {c->p, 3}, {planar, 2}, {U_iscurc(c) ? 1 : 0, 2},
                 {polynomial, 2}, {0, 2}},
           pointer);
    out.values(m + 1, 3, kValue, ",", ",", pointer, [&](long i) { return U[i]; });
    out.values(n + 1, polynomial ? kUnitWeightsPerRecord : kWeightsPerRecord,
               polynomial ? kUnitWeight : kWeight, ",", ",", pointer,
               [&](long i) { return polynomial ? 1.0 : Pw[i].w; });
    for (long i = 0; i <= n; ++i) out.point(euclid(Pw[i]), ",", pointer);
    // The parameter range is the domain [U[p], U[m-p]]: a curve whose end
    // knots are not clamped is defined only there.
    const short p = c->p;
    out.values(2, 2, kValue, ",", ",", pointer, [&](long i) { return i == 0 ? U[p] : U[m - p]; });
    out.values(3, 3, kNormal, ";", ";", pointer,
               [&](long i) { return i == 2 && planar ? 1.0 : 0.0; });
}

void write_surface(IgesFile &out, Surface *s, long pointer) {
    const long n = s->net->n, m = s->net->m;
    const long mu = s->uknt->m, mv = s->vknt->m;
    const double *U = s->uknt->U, *V = s->vknt->U;
    ControlPoint **Pw = s->net->Pw;
    const short polynomial = surface_polynomial(s);
    header(out, {{128, 3}, {n, 5}, {m, 5}, {s->p, 3}, {s->q, 3}, {U_issurc(s, 1) ? 1 : 0, 2},
                 {U_issurc(s, 2) ? 1 : 0, 2}, {polynomial, 2}, {0, 2}, {0, 2}},
           pointer);
    out.values(mu + 1, 3, kValue, ",", ",", pointer, [&](long i) { return U[i]; });
    out.values(mv + 1, 3, kValue, ",", ",", pointer, [&](long i) { return V[i]; });
    for (long j = 0; j <= m; ++j)
        out.values(n + 1, polynomial ? kUnitWeightsPerRecord : kWeightsPerRecord,
                   polynomial ? kUnitWeight : kWeight, ",", ",", pointer,
                   [&](long i) { return polynomial ? 1.0 : Pw[i][j].w; });
    for (long j = 0; j <= m; ++j)
        for (long i = 0; i <= n; ++i) out.point(euclid(Pw[i][j]), ",", pointer);
    // The ranges are the domain in each direction, as for curves.
    const short p = s->p, q = s->q;
    out.values(2, 2, kValue, ",", ",", pointer,
               [&](long i) { return i == 0 ? U[p] : U[mu - p]; });
    out.values(2, 2, kValue, ";", ";", pointer,
               [&](long i) { return i == 0 ? V[q] : V[mv - q]; });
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
        const long pointer = 2 * k + 1;
        if (type == 110) write_line(out, job.lines[i], pointer);
        else if (type == 126) write_curve(out, job.curves[i], job.tol, pointer);
        else write_surface(out, job.surfaces[i], pointer);
    });
    out.terminate();
    std::fclose(f);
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
