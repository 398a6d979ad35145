// Files any host can trust: every real written comes back as the same
// double at every scale (text files through the library's readers, IGES
// files through the test reader and the library's entity readers), the
// bytes do not depend on the host's numeric locale, failed writes are
// reported, IGES records keep their columns and a positive resolution, and
// readers on streams of unknown size (FIFOs) use memory as the stream
// delivers values, not as its counts announce.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/curves.h"
#include "support/iges_keep.h"
#include "support/iges_reader.h"
#include "support/same_records.h"
#include "support/stack_test.h"
#include "support/stdout_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace kwtest;

// These two values mark a component that a control point does not have: a point with wz equal to Z
// is planar, and one with w equal to W carries no weight. They are markers, not numbers to compute
// with, so the checks below test for them before dividing or comparing.
constexpr double Z = KW_ABSENT_Z;
constexpr double W = KW_ABSENT_W;

// The seed is read as a decimal number from the environment, so a failing run can be repeated or
// varied without a rebuild. Text that is not a number gives 0. The tests add 0 to 4 to it, so each
// random test draws its own sequence.
unsigned long seed() {
    const char *s = std::getenv("KW_SEED");
    return s ? std::strtoul(s, nullptr, 10) : 104ul;
}

// Random data over a few binades around a scale, with full mantissas,
// zeros of both signs, close knots and weights at and beyond the bounds.
class Random {
public:
    explicit Random(unsigned long s) : g_(s) {}
    // The distribution is built anew for each draw, so g_ is the only state. The data therefore
    // depend on the order of the calls: a draw added or removed in the middle shifts everything
    // drawn after it.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g_); }
    int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(g_); }
    // One draw in 25 gives -0.0 and one gives 0.0. The rest are a full-mantissa factor below 1 in
    // size times a power of two from 1/64 to 64, so no result exceeds 64 times the scale.
    double value(double scale) {
        const int k = integer(0, 24);
        if (k == 0) return -0.0;
        if (k == 1) return 0.0;
        return scale * uniform(-1.0, 1.0) * std::ldexp(1.0, integer(-6, 6));
    }
    // Weights in [lo, hi], spread over the binades between, the bounds
    // themselves among them.
    double weight(double lo, double hi) {
        const int k = integer(0, 9);
        if (k == 0) return lo;
        if (k == 1) return hi;
        // Drawing the logarithm uniformly gives every binade the same share. Between 1e-18 and
        // 1e18 about half of these draws lie below 1, where a plain uniform draw would almost
        // never leave the top few binades. Both bounds must be positive.
        return std::exp(uniform(std::log(lo), std::log(hi)));
    }
    // Clamped knots for n+1 points of degree p over [a, a + length]: random
    // interior knots, one pair of them 2e-13 of the length apart and one
    // pair a single ulp apart.
    std::vector<double> knots(long n, short p, double a, double length) {
        // There are n - p interior knots and p + 1 at each end, n + p + 2 in total. For n = 5 and
        // p = 3 that is 2 inside and 8 at the ends, 10 knots, the last with index m = 9.
        std::vector<double> inner;
        for (long k = 0; k < n - p; ++k) inner.push_back(a + length * uniform(0.05, 0.95));
        std::sort(inner.begin(), inner.end());
        if (inner.size() >= 2) inner[1] = inner[0] + 2e-13 * length;
        // The target 2|x| + 1 lies above x for any sign of x, so the step always goes up by one
        // ulp. Knots this close merge into one if a writer prints too few digits. The second sort
        // restores the order in case a moved knot has passed its neighbour.
        if (inner.size() >= 4) inner[3] = std::nextafter(inner[2], 2 * std::fabs(inner[2]) + 1);
        std::sort(inner.begin(), inner.end());
        std::vector<double> U(static_cast<size_t>(p + 1), a);
        U.insert(U.end(), inner.begin(), inner.end());
        U.insert(U.end(), static_cast<size_t>(p + 1), a + length);
        return U;
    }

private:
    std::mt19937_64 g_;
};

// The struct owns its curves and surfaces through unique_ptr, so the raw pointers that the tests
// collect with get() stay valid when it is returned or moved, but only as long as the struct
// itself lives.
struct Scaled {
    double scale;
    std::vector<std::unique_ptr<TestCurve>> curves;
    std::vector<std::unique_ptr<TestSurface>> surfaces;
    std::vector<Point> points;
};

// Curves of the four kinds and surfaces, plain and rational, at a scale;
// weights within [wlo, whi].
Scaled scaled_data(Random &r, double scale, double wlo, double whi) {
    Scaled d;
    d.scale = scale;
    // The bits of k choose the kind: 0 is planar and plain, 1 planar and rational, 2 solid and
    // plain, 3 solid and rational, and 4 to 7 repeat these. Tests that pick a curve by index rely
    // on this, for example curves[3] as a solid rational one.
    for (int k = 0; k < 8; ++k) {
        const bool rational = k % 2 == 1, solid = (k / 2) % 2 == 1;
        const short p = static_cast<short>(r.integer(1, 5));
        // At least p + 1 points are made, the fewest that a clamped curve of degree p can have.
        // With n equal to p there are no interior knots.
        const long n = p + r.integer(0, 6);
        std::vector<ControlPoint> P;
        for (long i = 0; i <= n; ++i) {
            const double w = rational ? r.weight(wlo, whi) : W;
            P.push_back({r.value(scale), r.value(scale), solid ? r.value(scale) : Z, w});
        }
        // The first four curves start at knot 0. The other four start away from it, so their first
        // knots also need all their digits.
        const double a = k >= 4 ? scale * r.uniform(0.5, 2.0) : 0.0;
        d.curves.push_back(std::make_unique<TestCurve>(P, p, r.knots(n, p, a, scale)));
    }
    for (int k = 0; k < 2; ++k) {
        const short p = static_cast<short>(r.integer(1, 3)),
                    q = static_cast<short>(r.integer(1, 3));
        const long n = p + r.integer(0, 3), m = q + r.integer(0, 3);
        std::vector<std::vector<ControlPoint>> rows;
        for (long i = 0; i <= n; ++i) {
            std::vector<ControlPoint> row;
            for (long j = 0; j <= m; ++j)
                row.push_back({r.value(scale), r.value(scale), r.value(scale),
                               k == 1 ? r.weight(wlo, whi) : W});
            rows.push_back(row);
        }
        // The first direction runs over [0, scale]. The second starts at -scale with length 2 *
        // scale, so it ends at +scale and brings negative knots into the files.
        d.surfaces.push_back(std::make_unique<TestSurface>(rows, p, q, r.knots(n, p, 0.0, scale),
                                                           r.knots(m, q, -scale, 2 * scale)));
    }
    // The tests cut these twelve points in two ways, as three rows of four and as six lines of
    // two. Changing the number means changing those index computations too.
    for (int k = 0; k < 12; ++k)
        d.points.push_back({r.value(scale), r.value(scale), r.value(scale)});
    return d;
}

// The range is wide enough to need three-digit exponents at one end and sixteen digits before the
// decimal point at the other, so a fixed number of decimals could not pass at every entry.
const double kScales[] = {1e-300, 1e-6, 1.0, 1e6, 1e15};

// The tests write their files below dir and hand the fixture's stack to the readers. Names are
// reused from one pass to the next, so a file has to be read back before the next write to the
// same name.
class ExactFiles : public StackTest {
protected:
    TempDir dir;
    std::string path(const std::string &name) const { return dir.file(name); }
};

// ---- text files ---------------------------------------------------------

TEST_F(ExactFiles, TextRoundTripsAreBitExactAtEveryScale) {
    Random r(seed());
    for (double scale : kScales) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Weights far beyond the checked bounds: read without the check.
        Scaled d = scaled_data(r, scale, 1e-18, 1e18);
        // The list borrows its pointers from d and is filled in the same loop that tests each
        // curve alone. The array file written afterwards then holds the same curves in the same
        // order.
        std::vector<Curve *> list;
        for (auto &c : d.curves) {
            list.push_back(c->get());
            ASSERT_EQ(U_outcur(c->get(), path("c.crv").c_str()), 0);
            Curve back;
            U_inicur(&back);
            ASSERT_EQ(U_inpcur(&back, path("c.crv").c_str(), 0, &stack), 0);
            EXPECT_TRUE(same_curve(&back, c->get()));
        }
        // The library's counts are highest indices, not sizes: eight curves are passed as 7, and
        // the reader gives back N = 7. The same holds for the points and the grid below.
        ASSERT_EQ(U_outcua(list.data(), static_cast<long>(list.size()) - 1, path("a.cua").c_str()),
                  0);
        Curve **array = nullptr;
        long N = 0;
        ASSERT_EQ(U_inpcua(&array, &N, path("a.cua").c_str(), 0, &stack), 0);
        ASSERT_EQ(N + 1, static_cast<long>(list.size()));
        for (long i = 0; i <= N; ++i) EXPECT_TRUE(same_curve(array[i], list[i]));
        for (auto &s : d.surfaces) {
            ASSERT_EQ(U_outsur(s->get(), path("s.srf").c_str()), 0);
            Surface back;
            U_inisur(&back);
            ASSERT_EQ(U_inpsur(&back, path("s.srf").c_str(), 0, &stack), 0);
            EXPECT_TRUE(same_surface(&back, s->get()));
        }
        const long n = static_cast<long>(d.points.size()) - 1;
        ASSERT_EQ(U_outp1d(d.points.data(), n, path("p.p1d").c_str()), 0);
        Point *points = nullptr;
        long pn = 0;
        ASSERT_EQ(U_inpp1d(&points, &pn, path("p.p1d").c_str(), &stack), 0);
        ASSERT_EQ(pn, n);
        // The comparison is on bytes because == takes -0.0 and 0.0 as equal. A writer that lost
        // the sign of a zero would pass an ordinary comparison.
        EXPECT_EQ(std::memcmp(points, d.points.data(), d.points.size() * sizeof(Point)), 0);
        // Three rows of four points are laid over the flat vector, so the highest indices passed
        // are 2 and 3. The rows borrow from d.points, which must not grow while they are in use.
        Point *rows[3] = {&d.points[0], &d.points[4], &d.points[8]};
        ASSERT_EQ(U_outp2d(rows, 2, 3, path("p.p2d").c_str()), 0);
        Point **grid = nullptr;
        long gn = 0, gm = 0;
        ASSERT_EQ(U_inpp2d(&grid, &gn, &gm, path("p.p2d").c_str(), &stack), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(grid[i], rows[i], 4 * sizeof(Point)), 0);
        // The records read in this pass were handed the stack, so these two calls come after the
        // last comparison. Nothing below them may use array, points or grid.
        N_enurbs(&stack);
        N_inurbs(&stack);
    }
}

TEST_F(ExactFiles, TinyWeightsPassTheCheckedRead) {
    // Weights of 1e-18 with points scaled alike: written as 0 before, which
    // the checked read refused (5). WMIN is lowered for the check.
    const double saved = WMIN;
    // The bound has to lie below the smallest weight in the curve, 1e-18, or the checked read
    // would refuse the file for a reason other than lost digits. WMIN is shared by the whole
    // library, so it is put back at the end.
    WMIN = 1e-20;
    TestCurve c({{1e-18, 0, Z, 1e-18}, {2e-18, 1e-18, Z, 1.5e-18}, {0, 3e-18, Z, 1e-18}}, 2,
                {0, 0, 0, 1, 1, 1});
    ASSERT_EQ(U_outcur(c.get(), path("w.crv").c_str()), 0);
    Curve back;
    U_inicur(&back);
    E_clrerr();
    EXPECT_EQ(U_inpcur(&back, path("w.crv").c_str(), 1, &stack), 0) << NERR.code;
    // The weights lie within WTOL of each other: the read drops them,
    // dividing each point by its weight.
    EXPECT_EQ(back.pol->Pw[1].wx, 2e-18 / 1.5e-18);
    // A plain curve has the absence marker here and not 1.0. Together with the line above, this
    // shows that the middle point was divided once, 2e-18 / 1.5e-18, or about 1.333, and that its
    // weight was then removed.
    EXPECT_EQ(back.pol->Pw[1].w, W);
    WMIN = saved;
}

TEST_F(ExactFiles, ReadersTakeEveryRealForm) {
    // Each token is the last coordinate of a single point. Values too small for a double become a
    // zero of the same sign and are accepted, while one too large is refused. The empty token
    // leaves the file one number short, so it tests the end of the file rather than a malformed
    // number.
    const struct {
        const char *token;
        double value;  // NAN: refused
    } cases[] = {
        {"1.5", 1.5},    {"+1.5", 1.5},     {"-0", -0.0},   {".5", 0.5},        {"5.", 5.0},
        {"1e-06", 1e-6}, {"1E+15", 1e15},   {"0x1p3", 8.0}, {"-0x1p-2", -0.25}, {"5e-324", 5e-324},
        {"1e-400", 0.0}, {"-1e-400", -0.0}, {"1e400", NAN}, {"1,5", NAN},       {"--1", NAN},
        {"+-1", NAN},    {"1.5x", NAN},     {"0x", NAN},    {"e5", NAN},        {"", NAN},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.token);
        // The leading 0 is the highest index, so the file announces exactly one point, and the
        // token completes it as z.
        write_text(path("one.p1d"), std::string("0\n1 2 ") + k.token + "\n");
        Point *points = nullptr;
        long n = -7;
        E_clrerr();
        const short status = U_inpp1d(&points, &n, path("one.p1d").c_str(), &stack);
        // NAN only marks the refused cases. It compares unequal to itself, so it has to be
        // recognised with isnan and not with ==.
        if (std::isnan(k.value)) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(NERR.code, 14);
            continue;
        }
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(same_bits(points[0].z, k.value)) << points[0].z;
    }
}

// ---- IGES files ---------------------------------------------------------

double number(const IgesEntity &e, size_t i) {
    // at() throws when a record is shorter than expected, so a missing parameter ends the test
    // instead of reading past the vector. strtod follows LC_NUMERIC, so this helper needs a locale
    // with a decimal point.
    return std::strtod(e.params.at(i).c_str(), nullptr);
}

// The parameters of a written curve entity against the curve, bit for bit;
// the entity read back by N_igs126 has the same knots and weights.
void expect_curve_entity(const IgesEntity &e, Curve *c, AllocationStack *stack) {
    // Here n and m are the last indices of the points and the knots, which is why each loop below
    // runs up to and including them.
    const long n = c->pol->n, m = c->knt->m;
    const short p = c->p;
    // The fixed part is 7 parameters, the entity type among them. It is followed by the knots, one
    // weight and three coordinates for each point, the two ends of the domain and the three
    // components of a normal. A cubic with four points has n = 3 and m = 7, which makes 7 + 8 + 16
    // + 5 = 36.
    ASSERT_EQ(e.params.size(), static_cast<size_t>(7 + (m + 1) + 4 * (n + 1) + 5));
    // A curve counts as polynomial when each of its weights is absent or exactly 1. The entity
    // still has a weight for each point, so 1.0 is expected in those places and never the absence
    // marker.
    bool polynomial = true;
    for (long i = 0; i <= n; ++i)
        if (c->pol->Pw[i].w != W && c->pol->Pw[i].w != 1.0) polynomial = false;
    size_t at = 7;
    std::vector<double> T, Wt;
    std::vector<Point> P;
    for (long i = 0; i <= m; ++i, ++at) {
        EXPECT_TRUE(same_bits(number(e, at), c->knt->U[i])) << "knot " << i;
        T.push_back(number(e, at));
    }
    for (long i = 0; i <= n; ++i, ++at) {
        const double w = polynomial ? 1.0 : c->pol->Pw[i].w;
        EXPECT_TRUE(same_bits(number(e, at), w)) << "weight " << i;
        Wt.push_back(number(e, at));
    }
    // The file holds the points themselves, not their weighted coordinates. The expected value is
    // one division per coordinate, and since the bits must agree, a writer that multiplied by 1 /
    // w would fail by a last digit here.
    for (long i = 0; i <= n; ++i, at += 3) {
        const ControlPoint &Q = c->pol->Pw[i];
        const bool rational = Q.w != W;
        const double x = rational ? Q.wx / Q.w : Q.wx, y = rational ? Q.wy / Q.w : Q.wy;
        // The absence marker is tested before any division. A planar curve has no z, but the
        // entity needs one, so 0.0 is expected.
        const double z = Q.wz == Z ? 0.0 : (rational ? Q.wz / Q.w : Q.wz);
        EXPECT_TRUE(same_bits(number(e, at), x) && same_bits(number(e, at + 1), y) &&
                    same_bits(number(e, at + 2), z))
            << "point " << i;
        P.push_back({number(e, at), number(e, at + 1), number(e, at + 2)});
    }
    // The domain runs from knot p to knot m - p. For clamped knots these equal the first and last
    // knot, but for unclamped ones they lie inside the knot range.
    EXPECT_TRUE(same_bits(number(e, at), c->knt->U[p]));
    EXPECT_TRUE(same_bits(number(e, at + 1), c->knt->U[m - p]));
    double V[2] = {number(e, at), number(e, at + 1)};
    Curve back;
    U_inicur(&back);
    ASSERT_EQ(N_igs126(n, p, T.data(), Wt.data(), P.data(), V, &back, stack), 0);
    ASSERT_EQ(back.knt->m, m);
    for (long i = 0; i <= m; ++i) EXPECT_TRUE(same_bits(back.knt->U[i], c->knt->U[i]));
    for (long i = 0; i <= n; ++i) {
        const ControlPoint &Q = back.pol->Pw[i];
        // The weights are compared only for rational curves. A polynomial one may come back with
        // the absence marker in place of the 1.0 that was written, which is why the marker is read
        // as 1.0 further down.
        if (!polynomial) {
            EXPECT_TRUE(same_bits(Q.w, c->pol->Pw[i].w)) << "weight " << i;
        }
        const double w = Q.w == W ? 1.0 : Q.w;
        // Bits cannot be compared here: the point is multiplied by its weight on the way in and
        // divided by it again, and each step rounds. The bound of 4e-16 is relative and leaves
        // room for about two such roundings. For a coordinate of 0 it is 0, so a zero must come
        // back exactly.
        EXPECT_NEAR(Q.wx / w, P[i].x, 4e-16 * std::fabs(P[i].x));
    }
}

// This does for a surface what expect_curve_entity does for a curve: it walks the parameters in
// file order with one running index, keeps the parsed values, and rebuilds the surface from them.
// Of the rebuilt surface only the two knot vectors are compared.
void expect_surface_entity(const IgesEntity &e, Surface *s, AllocationStack *stack) {
    const long n = s->net->n, m = s->net->m, mu = s->uknt->m, mv = s->vknt->m;
    // Ten fixed parameters come first, then both knot vectors, the weights, the points and the
    // four ends of the domain. A bilinear patch has 4 + 4 knots and 4 points, so it needs 10 + 8 +
    // 16 + 4 = 38.
    ASSERT_EQ(e.params.size(),
              static_cast<size_t>(10 + (mu + 1) + (mv + 1) + 4 * (n + 1) * (m + 1) + 4));
    bool polynomial = true;
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j)
            if (s->net->Pw[i][j].w != W && s->net->Pw[i][j].w != 1.0) polynomial = false;
    size_t at = 10;
    std::vector<double> S, T;
    for (long i = 0; i <= mu; ++i, ++at) {
        EXPECT_TRUE(same_bits(number(e, at), s->uknt->U[i]));
        S.push_back(number(e, at));
    }
    for (long i = 0; i <= mv; ++i, ++at) {
        EXPECT_TRUE(same_bits(number(e, at), s->vknt->U[i]));
        T.push_back(number(e, at));
    }
    // In the file the first index runs fastest, so the loops below have j outside and i inside.
    // The values are stored as [i][j] because N_igs128 takes one row for each i. Swapping the
    // loops would transpose any net that is not symmetric.
    std::vector<std::vector<double>> Wr(n + 1, std::vector<double>(m + 1));
    std::vector<std::vector<Point>> Pr(n + 1, std::vector<Point>(m + 1));
    for (long j = 0; j <= m; ++j)
        for (long i = 0; i <= n; ++i, ++at) {
            EXPECT_TRUE(same_bits(number(e, at), polynomial ? 1.0 : s->net->Pw[i][j].w));
            Wr[i][j] = number(e, at);
        }
    for (long j = 0; j <= m; ++j)
        for (long i = 0; i <= n; ++i, at += 3) {
            // Unlike the curve check, this has no case for an absent z, because the surfaces
            // passed in by these tests give z for every point.
            const ControlPoint &Q = s->net->Pw[i][j];
            const bool rational = Q.w != W;
            EXPECT_TRUE(same_bits(number(e, at), rational ? Q.wx / Q.w : Q.wx) &&
                        same_bits(number(e, at + 1), rational ? Q.wy / Q.w : Q.wy) &&
                        same_bits(number(e, at + 2), rational ? Q.wz / Q.w : Q.wz))
                << "point " << i << "," << j;
            Pr[i][j] = {number(e, at), number(e, at + 1), number(e, at + 2)};
        }
    double U[2] = {number(e, at), number(e, at + 1)}, V[2] = {number(e, at + 2), number(e, at + 3)};
    // N_igs128 takes arrays of row pointers. They point into Wr and Pr, so those must not be
    // resized from here until the call has returned.
    std::vector<double *> wrows;
    std::vector<Point *> prows;
    for (long i = 0; i <= n; ++i) {
        wrows.push_back(Wr[i].data());
        prows.push_back(Pr[i].data());
    }
    Surface back;
    U_inisur(&back);
    ASSERT_EQ(N_igs128(n, m, s->p, s->q, S.data(), T.data(), wrows.data(), prows.data(), U, V,
                       &back, stack),
              0);
    for (long i = 0; i <= mu; ++i) EXPECT_TRUE(same_bits(back.uknt->U[i], s->uknt->U[i]));
    for (long i = 0; i <= mv; ++i) EXPECT_TRUE(same_bits(back.vknt->U[i], s->vknt->U[i]));
}

// Reads a written file with the test reader and keeps it for the
// independent reader; geometry below its resolution (1e-7 mm) is kept for
// the load checks only.
IgesFile valid_iges(const std::string &file, const std::vector<Curve *> &curves,
                    const std::vector<Surface *> &surfaces, double scale = 1.0) {
    // Faults are added as failures that do not stop the test, so one run shows every fault in the
    // file and still goes on to compare the entities. Among the scales used here only 1e-300 falls
    // under the limit given to keep_iges.
    IgesFile f = read_iges(read_text(file));
    for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
    keep_iges(file, curves, surfaces, scale < 1e-7);
    return f;
}

TEST_F(ExactFiles, IgesRoundTripsAreBitExactAtEveryScale) {
    Random r(seed() + 1);
    for (double scale : kScales) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        Scaled d = scaled_data(r, scale, WMIN, WMAX);
        std::vector<Curve *> curves;
        std::vector<Surface *> surfaces;
        for (auto &c : d.curves) curves.push_back(c->get());
        for (auto &s : d.surfaces) surfaces.push_back(s->get());
        const std::string file = path("exact.igs");
        // The resolution follows the scale, so it stays small against the geometry. At scale
        // 1e-300 it is 1e-309, which is below the normal range of a double but still positive, so
        // the writer has to accept it.
        ASSERT_EQ(U_cutigs(curves.data(), static_cast<long>(curves.size()) - 1, 1e-9 * scale,
                           file.c_str()),
                  0);
        IgesFile f = valid_iges(file, curves, {}, scale);
        ASSERT_EQ(f.entities.size(), curves.size());
        for (size_t k = 0; k < curves.size(); ++k)
            expect_curve_entity(f.entities[k], curves[k], &stack);
        // The resolution comes back as given.
        ASSERT_EQ(U_sutigs(surfaces.data(), static_cast<long>(surfaces.size()) - 1, file.c_str()),
                  0);
        f = valid_iges(file, {}, surfaces, scale);
        ASSERT_EQ(f.entities.size(), surfaces.size());
        for (size_t k = 0; k < surfaces.size(); ++k)
            expect_surface_entity(f.entities[k], surfaces[k], &stack);
        // Lines, curves and surfaces in one file.
        Point *lines[6];
        // One colour is given for each element, so the three vectors have the lengths of the lists
        // they go with: 6 lines, 8 curves and 2 surfaces.
        std::vector<long> colours(6, 3), cc(curves.size(), 4), sc(surfaces.size(), 5);
        // Line k runs from point 2k to point 2k + 1, so the six lines use the twelve points once
        // each.
        for (int k = 0; k < 6; ++k) lines[k] = &d.points[2 * k];
        ASSERT_EQ(
            U_lcsigs(lines, 5, colours.data(), curves.data(), static_cast<long>(curves.size()) - 1,
                     cc.data(), surfaces.data(), static_cast<long>(surfaces.size()) - 1, sc.data(),
                     1e-9 * scale, file.c_str()),
            0);
        f = valid_iges(file, curves, surfaces, scale);
        ASSERT_EQ(f.entities.size(), 6 + curves.size() + surfaces.size());
        // Parameter 0 of a line is its entity type, followed by the two end points. The start is
        // in parameters 1 to 3 and the end, with e = 1, in 4 to 6.
        for (int k = 0; k < 6; ++k)
            for (int e = 0; e < 2; ++e) {
                const Point &P = lines[k][e];
                EXPECT_TRUE(same_bits(number(f.entities[k], 1 + 3 * e), P.x) &&
                            same_bits(number(f.entities[k], 2 + 3 * e), P.y) &&
                            same_bits(number(f.entities[k], 3 + 3 * e), P.z));
            }
        for (size_t k = 0; k < curves.size(); ++k)
            expect_curve_entity(f.entities[6 + k], curves[k], &stack);
        N_enurbs(&stack);
        N_inurbs(&stack);
    }
}

// Global parameter 19 of a file, as text.
std::string resolution_text(const std::string &file) {
    // Only the first 72 columns of a record carry data, and the rest are the section letter and
    // sequence number. Joining them lets a parameter be found even when it continues on the next
    // record.
    const IgesFile f = read_iges(read_text(file));
    std::string g;
    for (const std::string &r : f.global) g += r.substr(0, 72);
    // Parameters 1..18 hold no string with a delimiter but the Hollerith
    // ones, whose counts are skipped.
    size_t at = 0;
    for (int i = 1; i < 19; ++i) {
        while (g[at] == ' ') ++at;
        size_t h = at;
        while (std::isdigit(static_cast<unsigned char>(g[h]))) ++h;
        // A string is written as its length, an H and then the characters, and may contain a
        // delimiter. For "1H,," the count moves at from 0 to 3, past the comma that is the
        // string's content, and the next search finds the real delimiter. Searching without the
        // count would be one parameter off from there on.
        if (h > at && g[h] == 'H') at = h + 1 + std::stoul(g.substr(at, h - at));
        at = g.find_first_of(",;", at) + 1;
    }
    const size_t end = g.find_first_of(",;", at);
    std::string text = g.substr(at, end - at);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

TEST_F(ExactFiles, ResolutionIsPositiveOrRefused) {
    TestCurve c({{0, 0, 0, W}, {1.5, 2.25, 0.5, W}, {2, -1, 1, W}, {3, 3, 0, W}}, 3,
                {0, 0, 0, 0, 1, 1, 1, 1});
    Curve *curves[1] = {c.get()};
    long colours[1] = {2};
    Point a[2] = {{0, 0, 0}, {1, 1, 1}};
    Point *lines[1] = {a};
    const std::string file = path("tol.igs");
    for (double tol :
         {0.0, -0.0, -1.0, -1e-300, double(NAN), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(tol);
        // The expected name is the one the error is reported under. U_p1digs and U_cpligs report
        // theirs as U_lcsigs, so a caller cannot tell from NERR.name which of the three was
        // called.
        const struct {
            std::function<short()> write;
            const char *name;
        } writers[] = {
            {[&] { return U_cutigs(curves, 0, tol, file.c_str()); }, "U_CUTIGS"},
            {[&] {
                 return U_lcsigs(lines, 0, colours, curves, 0, colours, nullptr, -1, nullptr, tol,
                                 file.c_str());
             },
             "U_lcsigs"},
            {[&] { return U_p1digs(a, 1, tol, 2, 1, 0.1, file.c_str()); }, "U_lcsigs"},
            {[&] { return U_cpligs(curves, 0, tol, 1, colours, 1, 3, file.c_str()); }, "U_lcsigs"},
        };
        for (const auto &w : writers) {
            // The file is removed before each call. The last check then proves that a refused call
            // created nothing, and not merely that it failed after opening the file.
            std::remove(file.c_str());
            E_clrerr();
            EXPECT_EQ(w.write(), 1);
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, w.name);
            EXPECT_FALSE(file_exists(file));
        }
    }
    // U_sutigs writes MTOL: a host setting of 0 is refused too.
    TestSurface patch({{{0, 0, 0, W}, {0, 1, 0, W}}, {{1, 0, 0, W}, {1, 1, 1, W}}}, 1, 1,
                      {0, 0, 1, 1}, {0, 0, 1, 1});
    Surface *surfaces[1] = {patch.get()};
    // The setting is shared by the whole library, so it is saved here and restored before the
    // accepted resolutions are tried.
    const double saved = MTOL;
    MTOL = 0.0;
    std::remove(file.c_str());
    E_clrerr();
    EXPECT_EQ(U_sutigs(surfaces, 0, file.c_str()), 1);
    EXPECT_EQ(NERR.code, 14);
    EXPECT_STREQ(NERR.name, "U_SUTIGS");
    EXPECT_FALSE(file_exists(file));
    MTOL = saved;
    // These are values that short formats spoil: 5e-324 is the smallest positive double and would
    // print as 0 with fixed decimals, and 0.1 + 0.2 needs 17 digits to differ from 0.3.
    for (double tol : {1e-15, 1e-20, 5e-324, 0.1 + 0.2, 1e300}) {
        ASSERT_EQ(U_cutigs(curves, 0, tol, file.c_str()), 0);
        const std::string text = resolution_text(file);
        EXPECT_TRUE(same_bits(std::strtod(text.c_str(), nullptr), tol)) << text;
        EXPECT_GT(std::strtod(text.c_str(), nullptr), 0.0);
        // A real in an IGES file is told from an integer by its decimal point. 1e300 is the case
        // that matters, since common shortest formats print it without one.
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        valid_iges(file, {c.get()}, {});
    }
}

TEST_F(ExactFiles, FileNameBytesOutsidePrintableAsciiBecomeUnderscores) {
    TestCurve c({{0, 0, 0, W}, {1.5, 2.25, 0.5, W}, {2, -1, 1, W}, {3, 3, 0, W}}, 3,
                {0, 0, 0, 0, 1, 1, 1, 1});
    Curve *curves[1] = {c.get()};
    // The replacement works on bytes and not on characters, so an accented letter that takes two
    // bytes in UTF-8 becomes two underscores. The length of the name in the file does not change.
    for (const std::string name :
         {"new\nline.igs", "\xc3\xa9t\xc3\xa9_courbe.igs", "tab\there\x7f.igs"}) {
        const std::string file = path(name);
        ASSERT_EQ(U_cutigs(curves, 0, 1e-6, file.c_str()), 0);
        ASSERT_TRUE(file_exists(file));  // written at the path given
        const IgesFile f = valid_iges(file, {c.get()}, {});
        ASSERT_EQ(f.global.size(), 5u);
        // The global section shows the last 30 bytes of the path, padded with blanks on the left:
        // a path of 20 bytes gets 10 blanks. The fixed width is what allows the comparison at
        // column 17 of the first record.
        std::string shown = file.size() > 30 ? file.substr(file.size() - 30) : file;
        for (char &ch : shown)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
                ch = '_';
        shown = std::string(30 - shown.size(), ' ') + shown;
        EXPECT_EQ(f.global[0].substr(16, 30), shown);
    }
}

TEST_F(ExactFiles, ClosedFlagFollowsTheCurveEnds) {
    // Closed periodic cubics on uniform unclamped knots, the last three
    // control points repeating the first three: the curve closes although
    // its end control points differ. Their open counterparts (one point
    // moved) are not closed.
    Random r(seed() + 2);
    int closed = 0, open = 0;
    for (int trial = 0; trial < 50; ++trial) {
        const short p = 3;
        const long n = p + r.integer(3, 9);
        std::vector<ControlPoint> P;
        // The loop makes n - p + 1 free points and the next one repeats the first p, which gives n
        // + 1 in all. For n = 6 that is 4 random points and 3 repeated ones. The n + p + 2 knots
        // below are spaced 0.5 apart with none repeated.
        for (long i = 0; i <= n - p; ++i)
            P.push_back({r.uniform(-5, 5), r.uniform(-5, 5), r.uniform(-5, 5), W});
        for (short k = 0; k < p; ++k) P.push_back(P[k]);
        std::vector<double> U;
        for (long i = 0; i <= n + p + 1; ++i) U.push_back(0.5 * i);
        TestCurve c(P, p, U);
        Curve *list[1] = {c.get()};
        ASSERT_EQ(U_cutigs(list, 0, 1e-9, path("closed.igs").c_str()), 0);
        // Not kept for the independent reader: its manifest samples the
        // whole knot range, beyond the domain of these unclamped curves.
        IgesFile f = read_iges(read_text(path("closed.igs")));
        for (const std::string &fault : f.faults) ADD_FAILURE() << fault;
        closed += f.entities.at(0).params.at(4) == "1";
        // The last point has weight 1/6 at the end of the domain, so moving it by 0.5 shifts that
        // end by about 0.083, far more than the resolution of 1e-9. The start does not move,
        // because n is at least 6 and only the first three points act there. The change is made in
        // place, so list sees it.
        c.points()[n].wx += 0.5;
        ASSERT_EQ(U_cutigs(list, 0, 1e-9, path("open.igs").c_str()), 0);
        f = read_iges(read_text(path("open.igs")));
        open += f.entities.at(0).params.at(4) == "0";
    }
    EXPECT_EQ(closed, 50);
    EXPECT_EQ(open, 50);
}

// ---- failed writes ------------------------------------------------------

TEST_F(ExactFiles, WritesThatFailAreReported) {
    // The device opens like any file, but each write to it fails as if the disk were full. That
    // reaches the error paths behind a successful open, which an unwritable path would not.
    if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const char *full = "/dev/full";
    TestCurve c({{0, 0, 0, W}, {1.5, 2.25, 0.5, W}, {2, -1, 1, W}, {3, 3, 0, W}}, 3,
                {0, 0, 0, 0, 1, 1, 1, 1});
    TestSurface s({{{0, 0, 0, W}, {0, 1, 0, W}}, {{1, 0, 0, W}, {1, 1, 1, W}}}, 1, 1, {0, 0, 1, 1},
                  {0, 0, 1, 1});
    Curve *curves[1] = {c.get()};
    Surface *surfaces[1] = {s.get()};
    long colours[1] = {2};
    Point pts[2] = {{0, 0, 0}, {1, 1, 1}};
    Point *rows[1] = {pts};
    // Two of the writers take an open stream, so this helper opens the device for them. Were it
    // buffered, a short record would sit in memory and fail only in fclose, after the status had
    // been taken. The -1 for a failed open matches no expected status, so it shows as a failure.
    const auto stream = [&](const std::function<short(std::FILE *)> &write) {
        std::FILE *f = std::fopen(full, "w");
        if (!f) return short{-1};
        std::setvbuf(f, nullptr, _IONBF, 0);  // every write reaches the device
        const short status = write(f);
        std::fclose(f);
        return status;
    };
    const struct {
        const char *name;
        std::function<short()> write;
    } writers[] = {
        {"U_OUTCUP", [&] { return stream([&](std::FILE *f) { return U_outcup(c.get(), f); }); }},
        {"U_OUTSUP", [&] { return stream([&](std::FILE *f) { return U_outsup(s.get(), f); }); }},
        {"U_OUTCUR", [&] { return U_outcur(c.get(), full); }},
        {"U_OUTCUA", [&] { return U_outcua(curves, 0, full); }},
        {"U_OUTSUR", [&] { return U_outsur(s.get(), full); }},
        {"U_OUTP1D", [&] { return U_outp1d(pts, 1, full); }},
        {"U_OUTP2D", [&] { return U_outp2d(rows, 0, 1, full); }},
        {"U_CUTIGS", [&] { return U_cutigs(curves, 0, 1e-6, full); }},
        {"U_SUTIGS", [&] { return U_sutigs(surfaces, 0, full); }},
        {"U_lcsigs",
         [&] {
             return U_lcsigs(rows, 0, colours, curves, 0, colours, surfaces, 0, colours, 1e-6,
                             full);
         }},
        {"U_lcsigs", [&] { return U_p1digs(pts, 1, 1e-6, 2, 2, 0.1, full); }},
        {"U_lcsigs", [&] { return U_cpligs(curves, 0, 1e-6, 1, colours, 1, 3, full); }},
        {"U_lcsigs", [&] { return U_spligs(surfaces, 0, 1e-6, 1, colours, 1, 3, full); }},
    };
    // The writers that take a path manage their own stream. Data this small can fit in its buffer,
    // so the error may appear only when the buffer is flushed or the file closed, and status 1 is
    // required in that case too.
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        E_clrerr();
        EXPECT_EQ(w.write(), 1);
        EXPECT_EQ(NERR.code, 18);
        EXPECT_STREQ(NERR.name, w.name);
    }
}

// ---- the host's locale --------------------------------------------------

// Sets LC_NUMERIC to a locale with a decimal comma; false when the host
// has none.
bool comma_locale() {
    // setlocale returns null for a locale that is not installed, and the decimal character is
    // checked because the name alone proves nothing. On success the locale stays set for the whole
    // process, so the caller has to restore it.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name) &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0)
            return true;
    std::setlocale(LC_NUMERIC, "C");
    return false;
}

// The text of an IGES file with its two dates masked.
std::string masked(const std::string &text) {
    std::string t = text;
    // A date is 15 characters after "15H", with its dot at offset 3 + 8 = 11. Other strings of
    // that length lack the dot there and are left as they are. The mask is as long as the date, so
    // columns and later offsets stay where they were.
    for (size_t at = t.find("15H"); at != std::string::npos; at = t.find("15H", at + 3))
        if (at + 18 <= t.size() && t[at + 11] == '.') t.replace(at + 3, 15, "YYYYMMDD.HHNNSS");
    return t;
}

TEST_F(ExactFiles, HostLocaleChangesNoByte) {
    Random r(seed() + 3);
    Scaled d = scaled_data(r, 1.0, WMIN, WMAX);
    std::vector<Curve *> curves;
    std::vector<Surface *> surfaces;
    for (auto &c : d.curves) curves.push_back(c->get());
    for (auto &s : d.surfaces) surfaces.push_back(s->get());
    const long nc = static_cast<long>(curves.size()) - 1,
               ns = static_cast<long>(surfaces.size()) - 1;
    Point *rows[3] = {&d.points[0], &d.points[4], &d.points[8]};
    // One vector serves for every colour argument below. Twelve entries are enough, since the
    // longest list passed with it has eight elements.
    std::vector<long> colours(12, 3);
    Point *lines[6];
    for (int k = 0; k < 6; ++k) lines[k] = &d.points[2 * k];
    // Each writer is wrapped so that it takes only a path. The table can then be run twice, before
    // and after the change of locale, with everything else unchanged.
    const struct {
        const char *name;
        bool iges;
        std::function<short(const std::string &)> write;
    } writers[] = {
        {"U_outcur", false, [&](const std::string &f) { return U_outcur(curves[3], f.c_str()); }},
        {"U_outcua", false,
         [&](const std::string &f) { return U_outcua(curves.data(), nc, f.c_str()); }},
        {"U_outsur", false, [&](const std::string &f) { return U_outsur(surfaces[1], f.c_str()); }},
        {"U_outp1d", false,
         [&](const std::string &f) { return U_outp1d(d.points.data(), 11, f.c_str()); }},
        {"U_outp2d", false, [&](const std::string &f) { return U_outp2d(rows, 2, 3, f.c_str()); }},
        {"U_cutigs", true,
         [&](const std::string &f) { return U_cutigs(curves.data(), nc, 1e-7, f.c_str()); }},
        {"U_sutigs", true,
         [&](const std::string &f) { return U_sutigs(surfaces.data(), ns, f.c_str()); }},
        {"U_lcsigs", true,
         [&](const std::string &f) {
             return U_lcsigs(lines, 5, colours.data(), curves.data(), nc, colours.data(),
                             surfaces.data(), ns, colours.data(), 1e-7, f.c_str());
         }},
        {"U_p1digs", true,
         [&](const std::string &f) {
             return U_p1digs(d.points.data(), 11, 1e-7, 2, 2, 0.125, f.c_str());
         }},
        {"U_cpligs", true,
         [&](const std::string &f) {
             return U_cpligs(curves.data(), nc, 1e-7, 1, colours.data(), 1, 3, f.c_str());
         }},
        {"U_spligs", true,
         [&](const std::string &f) {
             return U_spligs(surfaces.data(), ns, 1e-7, 1, colours.data(), 1, 3, f.c_str());
         }},
        {"U_prtcur", false,
         [&](const std::string &f) {
             // The print functions write to standard output, so their text is captured and stored
             // in a file. They then go through the same comparison as the real file writers.
             write_text(f, printed([&] { U_prtcur(curves[7]); }, ""));
             return short{0};
         }},
        {"U_prtsur", false,
         [&](const std::string &f) {
             write_text(f, printed([&] { U_prtsur(surfaces[1]); }, ""));
             return short{0};
         }},
        {"U_prtknt", false,
         [&](const std::string &f) {
             write_text(f, printed([&] { U_prtknt(curves[2]->knt); }, ""));
             return short{0};
         }},
    };
    std::vector<std::string> written;
    // Each writer writes the same path in both locales (the IGES files
    // carry it); a copy of the C-locale file is kept for the readers.
    for (const auto &w : writers) {
        // This pass runs in the "C" locale, in which a program starts, so its files are the
        // reference for the second pass.
        ASSERT_EQ(w.write(path(w.name)), 0) << w.name;
        written.push_back(read_text(path(w.name)));
        write_text(path(std::string(w.name) + ".c"), written.back());
    }
    if (!comma_locale())
        GTEST_SKIP() << "no locale with a decimal comma here (generate de_DE.UTF-8 with localedef "
                        "and point LOCPATH at it, as .ci/run does)";
    for (size_t k = 0; k < written.size(); ++k) {
        const auto &w = writers[k];
        const std::string file = path(w.name);
        ASSERT_EQ(w.write(file), 0) << w.name;
        const std::string text = read_text(file);
        // An IGES file records when it was written, and the second pass may fall in a later
        // second, so the dates are masked on both sides. The other outputs carry no time and must
        // agree byte for byte.
        if (w.iges)
            EXPECT_EQ(masked(text), masked(written[k])) << w.name;
        else
            EXPECT_EQ(text, written[k]) << w.name;
    }
    // Every reader reads the C-locale files under the comma locale.
    Curve back;
    // A reader that parsed with the host's locale would stop at the point in "1.5" and see 1.
    // Comparing the values as well as the status would catch that.
    U_inicur(&back);
    EXPECT_EQ(U_inpcur(&back, path("U_outcur.c").c_str(), 0, &stack), 0);
    EXPECT_TRUE(same_curve(&back, curves[3]));
    Curve **array = nullptr;
    long N = 0;
    EXPECT_EQ(U_inpcua(&array, &N, path("U_outcua.c").c_str(), 0, &stack), 0);
    for (long i = 0; i <= N && N == nc; ++i) EXPECT_TRUE(same_curve(array[i], curves[i]));
    Surface sback;
    U_inisur(&sback);
    EXPECT_EQ(U_inpsur(&sback, path("U_outsur.c").c_str(), 0, &stack), 0);
    EXPECT_TRUE(same_surface(&sback, surfaces[1]));
    Point *points = nullptr;
    long n = 0, m = 0;
    EXPECT_EQ(U_inpp1d(&points, &n, path("U_outp1d.c").c_str(), &stack), 0);
    EXPECT_EQ(std::memcmp(points, d.points.data(), 12 * sizeof(Point)), 0);
    Point **grid = nullptr;
    EXPECT_EQ(U_inpp2d(&grid, &n, &m, path("U_outp2d.c").c_str(), &stack), 0);
    EXPECT_EQ(std::memcmp(grid[2], rows[2], 4 * sizeof(Point)), 0);
    // The host's locale is left as it was set.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    // The locale belongs to the process and not to the fixture. Left as it is, it would change how
    // strtod reads numbers in the tests that run afterwards.
    std::setlocale(LC_NUMERIC, "C");
}

// ---- streams of unknown size ----------------------------------------------

// Feeds `text` into a new FIFO at `fifo` from a thread while `read` takes
// it by path.
short through_fifo(const std::string &fifo, const std::string &text,
                   const std::function<short(const std::string &)> &read) {
    // A FIFO left by an earlier call would make mkfifo fail. The result -1 then means that no FIFO
    // could be made, which callers can tell apart from the 0 and 1 of the readers.
    std::remove(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0) return -1;
    // A reader that refuses its input closes the FIFO while data are still being written. Ignoring
    // the signal turns that into a failed write, which ends the loop below; otherwise it would
    // kill the whole test program. The setting stays in force afterwards.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread feeder([&] {
        // Opening either end of a FIFO waits for the other, so the writer needs its own thread.
        // For the same reason `read` must open the path: if it did not, this call would not return
        // and the join below would wait for ever.
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t k = write(fd, text.data() + done, text.size() - done);
            if (k <= 0) break;
            done += static_cast<size_t>(k);
        }
        // Closing the only writing end is what the reader sees as the end of the stream. Without
        // it a reader asking for more values than the text holds would wait and never fail.
        close(fd);
    });
    const short status = read(fifo);
    feeder.join();
    std::remove(fifo.c_str());
    return status;
}

TEST_F(ExactFiles, HugeCountsInFifosAreRefusedAsTheStreamEnds) {
    // In most cases the values run out early, some only after a complete part: "10^9 curves" holds
    // one whole curve and ends where the second should begin. The case of 5*10^7 empty rows needs
    // no further values at all, so the end of the stream cannot refuse it and the counts
    // themselves must.
    const struct {
        const char *what;
        int reader;  // 0 curve, 1 curve stream, 2 curve array, 3 surface, 4 surface stream,
                     // 5 point list, 6 point array
        std::string text;
        const char *name;
    } cases[] = {
        {"curve of 10^9 points", 0, "1000000000\n3\n0\n2\n0 0\n1 1\n2 0\n", "U_INPCUP"},
        {"curve of 10^9 points, stream", 1, "1000000000\n3\n1\n3\n0 0 0 1\n", "U_INPCUP"},
        {"10^9 curves", 2, "999999999\n1\n1\n0\n2\n0 0\n1 1\n0 0 1 1\n", "U_INPCUA"},
        {"array curve of 10^9 points", 2, "0\n1000000000\n3\n0\n2\n0 0\n1 1\n", "U_INPCUA"},
        {"surface of 10^9 points", 3, "999999 999\n3 3\n0\n0 0 0 1 0 0\n", "U_INPSUP"},
        {"surface of 10^9 points, stream", 4, "999 999999\n1 1\n1\n0 0 0 1\n", "U_INPSUP"},
        {"list of 10^9 points", 5, "999999999\n1 2 3\n4 5 6\n", "U_INPP1D"},
        {"array of 2*10^8 rows", 6, "200000000 0\n1 2 3\n", "U_INPP2D"},
        {"array of 10^9 columns", 6, "0 999999999\n1 2 3\n", "U_INPP2D"},
        {"array of 5*10^7 empty rows", 6, "50000000 -1\n", "U_INPP2D"},
    };
    // A single request above 64 MB fails: a reader that sized its result
    // by the count would end with 15, not 14.
    knotwork::detail::set_heap_size_cap(std::size_t{1} << 26);
    // The cap makes the two kinds of failure differ. A list of 10^9 points at 24 bytes each would
    // ask for 24 GB at once and fail for want of memory, while one that grows with the values
    // stays far below 64 MB and fails because they run out.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Curve curve;
        Surface surface;
        Curve **curves = nullptr;
        Point *points = nullptr;
        Point **rows = nullptr;
        // The start value -7 is a count that no file here contains. Finding it unchanged after the
        // call shows that a refused read leaves its output arguments alone.
        long n = -7, m = -7;
        U_inicur(&curve);
        U_inisur(&surface);
        E_clrerr();
        const short status = through_fifo(path("fifo"), k.text, [&](const std::string &f) {
            std::FILE *in = nullptr;
            short s = 1;
            // Cases 1 and 4 open the stream here, inside the callback, because the open has to
            // happen while the feeder is running. They close it before returning, which also
            // releases a feeder still waiting to write.
            switch (k.reader) {
            case 0: return U_inpcur(&curve, f.c_str(), 1, &stack);
            case 1:
                in = std::fopen(f.c_str(), "r");
                s = U_inpcup(&curve, in, 1, &stack);
                std::fclose(in);
                return s;
            case 2: return U_inpcua(&curves, &n, f.c_str(), 1, &stack);
            case 3: return U_inpsur(&surface, f.c_str(), 1, &stack);
            case 4:
                in = std::fopen(f.c_str(), "r");
                s = U_inpsup(&surface, in, 1, &stack);
                std::fclose(in);
                return s;
            case 5: return U_inpp1d(&points, &n, f.c_str(), &stack);
            default: return U_inpp2d(&rows, &n, &m, f.c_str(), &stack);
            }
        });
        if (status == -1) {
            // GTEST_SKIP returns from the test at once, so the cap is reset first. It is not part
            // of the fixture and would otherwise limit the tests that follow.
            knotwork::detail::set_heap_size_cap(0);
            GTEST_SKIP() << "no FIFO here";
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, k.name);
        EXPECT_TRUE(stack_empty(stack));
        EXPECT_TRUE(U_iscurn(&curve) && U_issurn(&surface) && !curves && !points && !rows &&
                    n == -7 && m == -7);
    }
    knotwork::detail::set_heap_size_cap(0);
}

TEST_F(ExactFiles, FifosDeliverTheSameRecordsAsFiles) {
    // Enough values that the read-ahead storage grows several times.
    Random r(seed() + 4);
    std::vector<ControlPoint> P;
    // The file holds 3001 points of four numbers and 3005 knots, 15009 values besides the header.
    // It is also far larger than the other curves, so in the array file one long record is
    // followed by eight short ones.
    const long n = 3000;
    for (long i = 0; i <= n; ++i)
        P.push_back({r.value(1.0), r.value(1.0), r.value(1.0), r.weight(WMIN, WMAX)});
    TestCurve big(P, 3, r.knots(n, 3, 0.0, 1.0));
    Scaled d = scaled_data(r, 1e6, WMIN, WMAX);
    std::vector<Curve *> curves = {big.get()};
    for (auto &c : d.curves) curves.push_back(c->get());
    ASSERT_EQ(U_outcur(big.get(), path("c").c_str()), 0);
    ASSERT_EQ(U_outcua(curves.data(), static_cast<long>(curves.size()) - 1, path("a").c_str()), 0);
    ASSERT_EQ(U_outsur(d.surfaces[1]->get(), path("s").c_str()), 0);
    std::vector<Point> many;
    for (long i = 0; i < 2000; ++i) many.push_back({r.value(1.0), r.value(1.0), r.value(1.0)});
    ASSERT_EQ(U_outp1d(many.data(), 1999, path("p").c_str()), 0);
    // The grid is made of two rows of 1000 points taken from the flat list, so the highest indices
    // passed are 1 and 999.
    Point *rows[2] = {&many[0], &many[1000]};
    ASSERT_EQ(U_outp2d(rows, 1, 999, path("g").c_str()), 0);

    Curve back;
    U_inicur(&back);
    ASSERT_EQ(through_fifo(path("fifo"), read_text(path("c")),
                           [&](const std::string &f) {
                               std::FILE *in = std::fopen(f.c_str(), "r");
                               const short s = U_inpcup(&back, in, 0, &stack);
                               // The stream is closed inside the callback, so the reading end is
                               // gone before through_fifo joins the feeder, even if the reader
                               // stopped early.
                               std::fclose(in);
                               return s;
                           }),
              0);
    EXPECT_TRUE(same_curve(&back, big.get()));
    Curve **array = nullptr;
    long N = 0;
    ASSERT_EQ(through_fifo(
                  path("fifo"), read_text(path("a")),
                  [&](const std::string &f) { return U_inpcua(&array, &N, f.c_str(), 0, &stack); }),
              0);
    ASSERT_EQ(N + 1, static_cast<long>(curves.size()));
    for (long i = 0; i <= N; ++i) EXPECT_TRUE(same_curve(array[i], curves[i]));
    Surface sback;
    U_inisur(&sback);
    ASSERT_EQ(
        through_fifo(path("fifo"), read_text(path("s")),
                     [&](const std::string &f) { return U_inpsur(&sback, f.c_str(), 0, &stack); }),
        0);
    EXPECT_TRUE(same_surface(&sback, d.surfaces[1]->get()));
    Point *points = nullptr;
    long pn = 0, pm = 0;
    ASSERT_EQ(through_fifo(
                  path("fifo"), read_text(path("p")),
                  [&](const std::string &f) { return U_inpp1d(&points, &pn, f.c_str(), &stack); }),
              0);
    EXPECT_EQ(std::memcmp(points, many.data(), many.size() * sizeof(Point)), 0);
    Point **grid = nullptr;
    ASSERT_EQ(through_fifo(path("fifo"), read_text(path("g")),
                           [&](const std::string &f) {
                               return U_inpp2d(&grid, &pn, &pm, f.c_str(), &stack);
                           }),
              0);
    // The second row is the one compared, because it is right only if the reader has taken exactly
    // 1000 points for the first.
    EXPECT_EQ(std::memcmp(grid[1], rows[1], 1000 * sizeof(Point)), 0);
}

TEST_F(ExactFiles, ReadingAheadReportsAnExhaustedHeap) {
    // Every heap request of a read through a FIFO fails in turn: each
    // failure gives status 1 with error 15 and leaves nothing on the stack
    // (checked by the sanitizer build's leak detection).
    TestCurve a({{0, 0, Z, 1}, {1, 2, Z, 2}, {3, 2, Z, 1}, {4, 0, Z, 1}}, 3,
                {0, 0, 0, 0, 1, 1, 1, 1});
    TestSurface t({{{0, 0, 0, W}, {0, 1, 0, W}}, {{1, 0, 0, W}, {1, 1, 1, W}}}, 1, 1, {0, 0, 1, 1},
                  {0, 0, 1, 1});
    // The same curve stands twice in the list, so the array file holds two records. A failure
    // during the second then has a finished first one to give back.
    Curve *list[2] = {a.get(), a.get()};
    Point pts[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    Point *rows[1] = {pts};
    ASSERT_EQ(U_outcur(a.get(), path("c").c_str()), 0);
    ASSERT_EQ(U_outcua(list, 1, path("a").c_str()), 0);
    ASSERT_EQ(U_outsur(t.get(), path("s").c_str()), 0);
    ASSERT_EQ(U_outp1d(pts, 2, path("p").c_str()), 0);
    ASSERT_EQ(U_outp2d(rows, 0, 2, path("g").c_str()), 0);
    const struct {
        const char *file;
        std::function<short(const std::string &, AllocationStack *)> read;
    } readers[] = {
        {"c",
         [](const std::string &f, AllocationStack *st) {
             Curve c;
             U_inicur(&c);
             return U_inpcur(&c, f.c_str(), 1, st);
         }},
        {"a",
         [](const std::string &f, AllocationStack *st) {
             Curve **c = nullptr;
             long N = 0;
             return U_inpcua(&c, &N, f.c_str(), 1, st);
         }},
        {"s",
         [](const std::string &f, AllocationStack *st) {
             Surface c;
             U_inisur(&c);
             return U_inpsur(&c, f.c_str(), 1, st);
         }},
        {"p",
         [](const std::string &f, AllocationStack *st) {
             Point *q = nullptr;
             long n = 0;
             return U_inpp1d(&q, &n, f.c_str(), st);
         }},
        {"g",
         [](const std::string &f, AllocationStack *st) {
             Point **q = nullptr;
             long n = 0, m = 0;
             return U_inpp2d(&q, &n, &m, f.c_str(), st);
         }},
    };
    for (const auto &r : readers) {
        SCOPED_TRACE(r.file);
        // The text is loaded once, before any request is made to fail, and is then sent again for
        // each attempt. The attempts therefore all see the same input and differ only in which
        // request fails.
        const std::string text = read_text(path(r.file));
        // The callback reports whether the read ended with status 1, as it must for each request
        // that fails. The result is the number of requests that were tried.
        const long points = for_each_heap_failure([&](AllocationStack *st) {
            return through_fifo(path("fifo"), text,
                                [&](const std::string &f) { return r.read(f, st); }) == 1;
        });
        EXPECT_GE(points, 2);  // the read-ahead block and the record
    }
}

TEST_F(ExactFiles, EmptyRowsAreReadOnlyAlone) {
    // A second count of -1 means rows without points. One such row is accepted and so is a file
    // without rows, even when it names columns as in "-1 4". From two rows on it is refused,
    // because no value would have to follow however large the first count is.
    const struct {
        const char *text;
        short status;
        long n, m;
    } cases[] = {
        {"50000000 -1", 1, 0, 0}, {"2 -1\n", 1, 0, 0},  {"0 -1\n", 0, 0, -1},
        {"-1 -1\n", 0, -1, -1},   {"-1 4\n", 0, -1, 4},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.text);
        write_text(path("rows"), k.text);
        Point **rows = nullptr;
        long n = -7, m = -7;
        E_clrerr();
        ASSERT_EQ(U_inpp2d(&rows, &n, &m, path("rows").c_str(), &stack), k.status);
        // For refused files n and m in the table are only fillers. What counts is the error and
        // that n still has its start value, so the caller sees no half-read size.
        if (k.status) {
            EXPECT_EQ(NERR.code, 14);
            EXPECT_STREQ(NERR.name, "U_INPP2D");
            EXPECT_EQ(n, -7);
        } else {
            EXPECT_EQ(n, k.n);
            EXPECT_EQ(m, k.m);
        }
    }
}

}  // namespace
