// Keeps every IGES file a test writes, for the check by an independent
// IGES reader (tests/iges_check). When the environment variable
// KW_IGES_KEEP names a directory, keep_iges() copies the file there as
// <suite>.<test>.<k>.igs with a manifest <suite>.<test>.<k>.txt beside it;
// otherwise it does nothing. The manifest holds what was written, one item
// per line:
//   counts <lines> <curves> <surfaces>       entities of types 110, 126, 128
//   loadonly                                 (optional) check the load only:
//                                            geometry below the independent
//                                            reader's resolution
//   line x0 y0 z0 x1 y1 z1                   each 110 entity, in file order
//   curve <rational> <k>                     each 126 entity, in file order,
//   t x y z                                  then k points of the curve
//   surface <rational> <k>                   each 128 entity, in file order,
//   u v x y z                                then k points of the surface
// Curve and surface points are the library's evaluation of the records
// handed to the writer; line end points are the parameters of the written
// file (the tests check them against the expected segments).
#ifndef KNOTWORK_TESTS_SUPPORT_IGES_KEEP_H
#define KNOTWORK_TESTS_SUPPORT_IGES_KEEP_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "knotwork.h"
#include "support/iges_reader.h"
#include "support/temp_dir.h"

namespace kwtest {

namespace iges_keep_detail {

inline bool rational(const ControlPoint &P) { return P.w != KW_ABSENT_W; }

// Parameters spread evenly over [a, b], ends included.
inline std::vector<double> spread(double a, double b, int count) {
    std::vector<double> t;
    for (int k = 0; k <= count; ++k) t.push_back(a + (b - a) * k / count);
    t.back() = b;
    return t;
}

inline void write_curve(std::FILE *out, Curve *c) {
    const KnotVector *K = c->knt;
    const double a = K->U[0], b = K->U[K->m];
    std::vector<double> t = spread(a, b, 16);
    // The distinct interior knots too, where pieces of a split curve meet.
    for (long e = c->p + 1; e < K->m - c->p && t.size() < 64; ++e)
        if (K->U[e] != K->U[e - 1]) t.push_back(K->U[e]);
    std::fprintf(out, "curve %d %zu\n", rational(c->pol->Pw[0]) ? 1 : 0, t.size());
    for (double x : t) {
        Point P{0, 0, 0};
        EXPECT_EQ(N_curevn(c, x, x == b ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &P), 0);
        std::fprintf(out, "%.17g %.17g %.17g %.17g\n", x, P.x, P.y, P.z);
    }
}

inline void write_surface(std::FILE *out, Surface *s) {
    const double a = s->uknt->U[0], b = s->uknt->U[s->uknt->m];
    const double c = s->vknt->U[0], d = s->vknt->U[s->vknt->m];
    const std::vector<double> u = spread(a, b, 6), v = spread(c, d, 6);
    std::fprintf(out, "surface %d %zu\n", rational(s->net->Pw[0][0]) ? 1 : 0, u.size() * v.size());
    for (double x : u)
        for (double y : v) {
            Point P{0, 0, 0};
            EXPECT_EQ(N_surevn(s, x, y, x == b ? KW_SIDE_LEFT : KW_SIDE_RIGHT,
                               y == d ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &P),
                      0);
            std::fprintf(out, "%.17g %.17g %.17g %.17g %.17g\n", x, y, P.x, P.y, P.z);
        }
}

}  // namespace iges_keep_detail

// Keeps the IGES file at `path`, written from `curves` and `surfaces` (in
// the order written; lines come from the file), when KW_IGES_KEEP is set.
inline void keep_iges(const std::string &path, const std::vector<Curve *> &curves,
                      const std::vector<Surface *> &surfaces, bool load_only = false) {
    const char *dir = std::getenv("KW_IGES_KEEP");
    if (!dir || !*dir) return;
    static int kept = 0;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = std::string(dir) + "/" + (test ? test->test_suite_name() : "none") + "." +
                       (test ? test->name() : "none") + "." + std::to_string(++kept);
    std::replace(base.begin() + static_cast<long>(std::string(dir).size()) + 1, base.end(), '/',
                 '_');
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::filesystem::copy_file(path, base + ".igs",
                               std::filesystem::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << "cannot keep " << path << " in " << dir << ": " << error.message();

    const IgesFile f = read_iges(read_text(path));
    std::vector<const IgesEntity *> lines;
    for (const IgesEntity &e : f.entities)
        if (e.type == 110) lines.push_back(&e);
    std::FILE *out = std::fopen((base + ".txt").c_str(), "w");
    ASSERT_NE(out, nullptr) << "cannot write the manifest in " << dir;
    std::fprintf(out, "counts %zu %zu %zu\n", lines.size(), curves.size(), surfaces.size());
    if (load_only) std::fprintf(out, "loadonly\n");
    for (const IgesEntity *e : lines) {
        std::fprintf(out, "line");
        for (size_t k = 1; k <= 6; ++k) std::fprintf(out, " %.17g", param(*e, k));
        std::fprintf(out, "\n");
    }
    for (Curve *c : curves) iges_keep_detail::write_curve(out, c);
    for (Surface *s : surfaces) iges_keep_detail::write_surface(out, s);
    std::fclose(out);
}

}  // namespace kwtest

#endif
