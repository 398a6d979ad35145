// Fuzz targets of the plain-text readers: every reader with check 0 and 1,
// stream readers on a memory stream, file readers on a scratch file.
#include <string>

#include "fuzz/fuzz_targets.h"
#include "knotwork.h"

namespace kwfuzz {

namespace {

// Runs `read` on a fresh stack, released afterwards.
template <class Read>
void on_fresh_stack(Read read) {
    // Whatever the reader allocates is gone after N_enurbs, so the callers keep their curves,
    // surfaces and pointers inside the lambda and nothing read outlives it.
    AllocationStack stack;
    N_inurbs(&stack);
    read(&stack);
    N_enurbs(&stack);
}

}  // namespace

void fuzz_curve_stream(const std::uint8_t *data, std::size_t size) {
    for (short check : {0, 1}) {
        // Reading moves the stream on, so each check value gets a new one, closed once its run is
        // over.
        std::FILE *in = memory_stream(data, size);
        if (!in) return;
        on_fresh_stack([&](AllocationStack *s) {
            Curve c;
            U_inicur(&c);
            U_inpcup(&c, in, check, s);
        });
        std::fclose(in);
    }
    // The same bytes then go through the reader that takes a path, with check 1 only.
    const char *path = scratch_file(data, size);
    if (!path) return;
    on_fresh_stack([&](AllocationStack *s) {
        Curve c;
        U_inicur(&c);
        U_inpcur(&c, path, 1, s);
    });
}

void fuzz_curve_array(const std::uint8_t *data, std::size_t size) {
    // One scratch file serves both runs, since the reader is given its path and not an open
    // stream; only the allocation stack is renewed.
    const char *path = scratch_file(data, size);
    if (!path) return;
    for (short check : {0, 1})
        on_fresh_stack([&](AllocationStack *s) {
            Curve **curves = nullptr;
            long N = 0;
            U_inpcua(&curves, &N, path, check, s);
        });
}

// Follows the same course as fuzz_curve_stream: two stream runs, then one by path.
void fuzz_surface_stream(const std::uint8_t *data, std::size_t size) {
    for (short check : {0, 1}) {
        std::FILE *in = memory_stream(data, size);
        if (!in) return;
        on_fresh_stack([&](AllocationStack *s) {
            Surface t;
            U_inisur(&t);
            U_inpsup(&t, in, check, s);
        });
        std::fclose(in);
    }
    const char *path = scratch_file(data, size);
    if (!path) return;
    on_fresh_stack([&](AllocationStack *s) {
        Surface t;
        U_inisur(&t);
        U_inpsur(&t, path, 1, s);
    });
}

void fuzz_point_list(const std::uint8_t *data, std::size_t size) {
    const char *path = scratch_file(data, size);
    if (!path) return;
    // This reader has no check argument, so a single run covers it.
    on_fresh_stack([&](AllocationStack *s) {
        Point *points = nullptr;
        long n = 0;
        U_inpp1d(&points, &n, path, s);
    });
}

void fuzz_point_array(const std::uint8_t *data, std::size_t size) {
    const char *path = scratch_file(data, size);
    if (!path) return;
    on_fresh_stack([&](AllocationStack *s) {
        Point **rows = nullptr;
        long n = 0, m = 0;
        U_inpp2d(&rows, &n, &m, path, s);
    });
}

namespace {

// Prefixes a written file with its target's selector byte.
bool seed_from(const std::string &written, char selector, const std::string &seed) {
    std::FILE *in = std::fopen(written.c_str(), "rb");
    std::FILE *out = std::fopen(seed.c_str(), "wb");
    // The selector goes first because run_input takes byte 0 as the target. If either file failed
    // to open, ok is false and nothing is copied.
    bool ok = in && out && std::fputc(selector, out) != EOF;
    // c is an int so that a byte of 255 is not mistaken for EOF.
    for (int c = in ? std::fgetc(in) : EOF; ok && c != EOF; c = std::fgetc(in))
        ok = std::fputc(c, out) != EOF;
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    // Removed on failure too: the temporary file lies in the seed directory, where the mutation
    // driver would load it as a corpus entry.
    std::remove(written.c_str());
    return ok;
}

}  // namespace

// Each seed is written to the one temporary file, then copied behind its selector, and counts only
// if both steps succeed, so the result is 0 to 6. Selectors 0 to 4 must agree with the order of
// the target table, or a seed reaches the wrong reader.
int write_text_seeds(const char *dir) {
    const std::string base = std::string(dir) + "/";
    const std::string tmp = base + "written.tmp";
    int written = 0;
    // A rational 3-D cubic, a 2-D quadratic, a bilinear rational surface,
    // a point list and a 2 x 2 point array.
    ControlPoint P[5] = {{0, 0, 0, 1}, {0.5, 1, 0.25, 0.5}, {2, 2, 1, 2}, {3, 0.5, 0, 1},
                         {4, 1, 1, 1.25}};
    double U[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // Sizes here are highest indices: 4 for five points, and 4 + 3 + 1 = 8 for the nine knots of a
    // cubic.
    ControlPolygon pol{4, P};
    KnotVector knt{8, U};
    Curve cubic{&pol, 3, &knt};
    ControlPoint Q[3] = {{0, 0, KW_ABSENT_Z, KW_ABSENT_W}, {1, 2, KW_ABSENT_Z, KW_ABSENT_W},
                         {3, 1, KW_ABSENT_Z, KW_ABSENT_W}};
    double V[6] = {0, 0, 0, 1, 1, 1};
    ControlPolygon qpol{2, Q};
    KnotVector qknt{5, V};
    Curve quadratic{&qpol, 2, &qknt};
    if (U_outcur(&cubic, tmp.c_str()) == 0 && seed_from(tmp, 0, base + "curve-cubic")) ++written;
    if (U_outcur(&quadratic, tmp.c_str()) == 0 && seed_from(tmp, 0, base + "curve-quadratic"))
        ++written;
    Curve *list[2] = {&cubic, &quadratic};
    if (U_outcua(list, 1, tmp.c_str()) == 0 && seed_from(tmp, 1, base + "curve-array")) ++written;
    ControlPoint row0[2] = {{0, 0, 0, 1}, {1, 0, 0.5, 0.5}}, row1[2] = {{0, 2, 0, 2}, {1, 1, 1, 1}};
    ControlPoint *rows[2] = {row0, row1};
    ControlNet net{1, 1, rows};
    double S[4] = {0, 0, 1, 1};
    // Both directions share the array S, as each needs the same four knots of degree 1.
    KnotVector su{3, S}, sv{3, S};
    Surface patch{&net, 1, 1, &su, &sv};
    if (U_outsur(&patch, tmp.c_str()) == 0 && seed_from(tmp, 2, base + "surface")) ++written;
    Point pts[3] = {{1, 2, 3}, {-0.5, 0, 1e3}, {0, 0, 0}};
    if (U_outp1d(pts, 2, tmp.c_str()) == 0 && seed_from(tmp, 3, base + "point-list")) ++written;
    // The rows overlap in pts: row 0 is points 0 and 1, row 1 is points 1 and 2, so three points
    // fill the 2 x 2 array.
    Point *prow[2] = {pts, pts + 1};
    if (U_outp2d(prow, 1, 1, tmp.c_str()) == 0 && seed_from(tmp, 4, base + "point-array"))
        ++written;
    return written;
}

}  // namespace kwfuzz
