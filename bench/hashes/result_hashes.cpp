// Prints one line per case of a fixed table of inputs: the case, the
// status, the error code and routine name, and a 64-bit FNV-1a hash of the
// raw bytes of every result (control points, knots, sizes). Two builds are
// compared by running this program linked against each and comparing the
// lines (scripts/result_hashes.sh), so a change meant to leave the results
// alone can be checked bit for bit on curve points and derivatives, degree
// elevation, interpolation, the banded solves, Coons patches, the knot
// removal within data tolerances and the approximations at tolerances down
// to the rounding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "knotwork.h"
#include "basis/basis_inline.h"
#include "bench/hashes/fnv_hash.h"
#include "bench/speed_shapes.h"
#include "tests/support/curves.h"

namespace {

// ---- hashing --------------------------------------------------------------

using kwbench::Hash;

// m is the last knot index, so m + 1 doubles are hashed. The index goes in first, so a shorter
// vector changes the hash even when the knots it keeps are the same.
void add_knots(Hash &H, const KnotVector *k) {
    H.value(k->m);
    H.bytes(k->U, sizeof(double) * static_cast<std::size_t>(k->m + 1));
}

// A curve without its polygon or its knots adds just its degree. coons_case relies on this,
// because it hashes its boundary curves whatever the status of the call.
void add_curve(Hash &H, const Curve *c) {
    if (!c->pol || !c->knt) {
        H.value(c->p);
        return;
    }
    H.value(c->p);
    H.value(c->pol->n);
    // The comparison is on raw bytes and not on numeric values: 0.0 and -0.0 give different
    // hashes, and a change in the last bit of one coordinate shows up.
    H.bytes(c->pol->Pw, sizeof(ControlPoint) * static_cast<std::size_t>(c->pol->n + 1));
    add_knots(H, c->knt);
}

// The degrees, sizes, rows and knots of a surface or surface function.
template <class Rows>
void add_net(Hash &H, short p, short q, long n, long m, Rows rows, const KnotVector *u,
             const KnotVector *v) {
    // Degrees and sizes go ahead of the data, so two nets with the same bytes but another row
    // split, say 2 x 6 and 3 x 4, hash differently.
    H.value(p);
    H.value(q);
    H.value(n);
    H.value(m);
    // Each row is hashed through its own pointer, so the rows need not be contiguous in memory.
    // The element size comes from the row type, which lets the same template take rows of control
    // points and rows of doubles.
    for (long i = 0; i <= n; ++i)
        H.bytes(rows[i], sizeof(rows[i][0]) * static_cast<std::size_t>(m + 1));
    add_knots(H, u);
    add_knots(H, v);
}

// An empty surface adds nothing, which leaves the hash at the value it had before the call.
void add_surface(Hash &H, const Surface *s) {
    if (s->net) add_net(H, s->p, s->q, s->net->n, s->net->m, s->net->Pw, s->uknt, s->vknt);
}

// Unlike add_curve, a function without values adds nothing at all, not even its degree.
void add_function(Hash &H, const CurveFunction *f) {
    if (!f->cvl) return;
    H.value(f->p);
    H.value(f->cvl->n);
    H.bytes(f->cvl->f, sizeof(double) * static_cast<std::size_t>(f->cvl->n + 1));
    add_knots(H, f->knt);
}

void add_surface_function(Hash &H, const SurfaceFunction *f) {
    if (f->svl) add_net(H, f->p, f->q, f->svl->n, f->svl->m, f->svl->f, f->uknt, f->vknt);
}

// The line of one case: status, NERR and the hash.
void report(const std::string &name, short status, const Hash &H) {
    // The code and name come from the global NERR, so report has to follow the call it describes
    // before another library call can change them. When the call is written as an argument, as in
    // the refusal cases, it still runs before this body. The name is read just for a nonzero code.
    std::printf("%-40s %d %ld %-10s %016llx\n", name.c_str(), status, NERR.code,
                NERR.code ? NERR.name : "-", static_cast<unsigned long long>(H.h));
    // Clearing here keeps the error of one case out of the line of the next.
    E_clrerr();
}

// ---- inputs ----------------------------------------------------------------

// A small linear congruential generator: the same sequence on every build.
struct Random {
    // The state advances modulo 2^64 through unsigned wraparound, so the overflow in the
    // multiplication is well defined and part of the generator.
    std::uint64_t s;
    // The seed is put through one step of the recurrence, so a seed of 0 still gives a nonzero
    // state. uniform() steps once more before it yields its first number.
    explicit Random(std::uint64_t seed) : s(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    double uniform() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits of the state are scaled by 2^-53 (9007199254740992 is 2^53). The
        // conversion is exact and the result lies in [0, 1), never 1.
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    }
    // Gives 0 to n - 1 for a positive n and uses up one draw. Adding or removing a call shifts the
    // later numbers from the same generator, and with them the inputs built from it.
    long below(long n) { return static_cast<long>(uniform() * static_cast<double>(n)); }
};

// Knots for n + 1 control points of degree p: clamped or not, interior
// knots random with multiplicities up to mult, over [a, b].
std::vector<double> random_knots(Random &R, long n, short p, bool clamped, long mult, double a,
                                 double b) {
    // n + 1 control points of degree p need n + p + 2 knots, so the last index m is n + p + 1. For
    // n = 4 and p = 2 that is m = 7: indices 0 to 2 hold a, 3 and 4 are interior, and 5 to 7 hold
    // b.
    const long m = n + p + 1;
    std::vector<double> U(static_cast<std::size_t>(m + 1));
    long e = 0;
    if (clamped)
        for (; e <= p; ++e) U[e] = a;
    double x = a;
    // For clamped knots the random part stops at index n, before the p + 1 end knots. Otherwise
    // the whole vector is random, ends included.
    const long top = clamped ? m - p : m + 1;
    while (e < top) {
        // The step of at least 0.1 keeps distinct knots apart, so a multiplicity comes only from
        // the repeat count drawn below.
        x += 0.1 + R.uniform();
        // A run has 1 to mult copies of x. The last run is cut short when the range fills up, so
        // its multiplicity can be lower than the one drawn.
        long k = 1 + R.below(mult);
        for (; k > 0 && e < top; --k) U[e++] = x;
    }
    if (clamped) {
        // One more step before the end knots keeps the last interior knot strictly below the end,
        // so the end multiplicity stays at p + 1.
        x += 0.1 + R.uniform();
        for (; e <= m; ++e) U[e] = x;
    }
    // Scaled onto [a, b] by its ends.
    const double lo = U[0], hi = U[m];
    // The linear map sends the first knot to a and the last to b and keeps order and
    // multiplicities, since equal inputs give equal outputs.
    for (auto &u : U) u = a + (b - a) * (u - lo) / (hi - lo);
    // The scaling can miss b by a rounding error, so the clamped ends are written again with the
    // exact values.
    if (clamped) {
        for (long i = 0; i <= p; ++i) {
            U[i] = a;
            U[m - i] = b;
        }
    }
    return U;
}

// Points near a Lissajous-like path, with noise below 0.2 in x and y. The draws per point depend
// on the flags: two for x and y, one more for z unless flat, and one more for the weight if
// rational.
std::vector<ControlPoint> random_points(Random &R, long n, bool rational, bool flat) {
    std::vector<ControlPoint> P;
    for (long i = 0; i <= n; ++i) {
        const double x = std::cos(0.3 * i) + 0.2 * R.uniform();
        const double y = std::sin(0.4 * i) + 0.2 * R.uniform();
        const double z = flat ? KW_ABSENT_Z : 0.1 * i + 0.3 * R.uniform();
        if (rational) {
            const double w = 0.5 + R.uniform();
            // Coordinates are stored multiplied by the weight, which lies in [0.5, 1.5). The
            // marker for an absent z is stored as it is, because scaling it would destroy the
            // marker.
            P.push_back(ControlPoint{w * x, w * y, flat ? KW_ABSENT_Z : w * z, w});
        } else {
            P.push_back(ControlPoint{x, y, z, KW_ABSENT_W});
        }
    }
    return P;
}

// The name becomes part of the printed case name, and evaluation also tests it to pick the number
// of samples, so renaming cubic100 changes what is computed.
struct CurveCase {
    std::string name;
    kwtest::TestCurve curve;
};

// The table of curves: the benchmark cubic, the circle, the spiral, and
// seeded random curves of degrees 1..7, clamped or not, rational or not,
// 2-D or 3-D, with simple and multiple knots.
std::vector<CurveCase *> curve_table() {
    // The entries are allocated with new and owned by the caller; main deletes them after the last
    // use.
    std::vector<CurveCase *> T;
    T.push_back(new CurveCase{"cubic100", kwtest::clamped_cubic(99)});
    T.push_back(new CurveCase{"circle", kwtest::unit_circle()});
    T.push_back(new CurveCase{"spiral500", kwbench::spiral_cubic(499)});
    T.push_back(new CurveCase{"wavy40", kwbench::wavy_planar_cubic()});
    // The seed is read as mixed digits: seven degrees times four two-way choices make 112 distinct
    // combinations. Seed 87 gives degree 4, not rational, not flat, unclamped, and multiplicities
    // up to 4, so its name is c87_p4um4.
    for (int seed = 0; seed < 112; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 17);
        const short p = static_cast<short>(1 + seed % 7);
        const bool rational = (seed / 7) % 2 == 1;
        const bool flat = (seed / 14) % 2 == 1;
        const bool clamped = (seed / 28) % 2 == 0;
        const long mult = (seed / 56) % 2 == 0 ? 1 : p;
        // n runs from p + 1 to p + 40, which leaves room for at least one interior knot on a
        // clamped curve.
        const long n = p + 1 + R.below(40);
        std::string name = "c" + std::to_string(seed) + "_p" + std::to_string(p) +
                           (rational ? "r" : "") + (flat ? "f" : "") + (clamped ? "" : "u") +
                           "m" + std::to_string(mult);
        T.push_back(new CurveCase{name, kwtest::TestCurve(random_points(R, n, rational, flat), p,
                                                          random_knots(R, n, p, clamped, mult,
                                                                       -0.5, 2.0))});
    }
    return T;
}

// ---- evaluation ---------------------------------------------------------------

void evaluation(const std::vector<CurveCase *> &T, const std::string &path) {
    for (CurveCase *c : T) {
        Curve *C = c->curve.get();
        const double *U = C->knt->U;
        const long m = C->knt->m;
        // The curve's domain runs from U[p] to U[m - p]. On unclamped curves this is narrower than
        // the knot vector, so the end knots themselves cannot be used as its bounds.
        const double a = U[C->p];
        const double b = U[m - C->p];
        std::vector<double> params;
        const int count = c->name == "cubic100" ? 20001 : 2001;
        for (int i = 0; i < count; ++i) params.push_back(a + (b - a) * i / (count - 1));
        // The knots are where the side argument can matter, as a derivative may jump there. On
        // unclamped curves this list also brings in parameters outside the domain.
        for (long i = 0; i <= m; ++i) params.push_back(U[i]);
        // Four parameters lie outside the domain: two clearly outside and two just one
        // representable double beyond the ends, where a bound test that is off by a rounding would
        // show.
        params.push_back(a - 0.25);
        params.push_back(b + 0.25);
        params.push_back(std::nextafter(a, -1e9));
        params.push_back(std::nextafter(b, 1e9));
        for (short side = 1; side <= 2; ++side) {
            Hash H;
            short status = 0;
            for (double u : params) {
                // P starts at zero, so a call that returns without writing the point still leaves
                // defined bytes to hash.
                Point P{0, 0, 0};
                const short s = N_curevn(C, u, side, &P);
                H.value(s);
                H.value(NERR.code);
                H.value(P);
                // The statuses are combined with OR, so the printed one is nonzero if a single
                // parameter failed. Which parameter failed, and with which code, shows just in the
                // hash.
                status = static_cast<short>(status | s);
                // The error is cleared per parameter, so each hashed code belongs to its own call.
                E_clrerr();
            }
            report(path + "curevn/" + c->name + "/s" + std::to_string(side), status, H);
            // Orders 0 to 3 are asked of curves of each degree, so for degrees 1 and 2 some orders
            // exceed the degree. V has room for order 3, and just the k + 1 requested entries are
            // hashed.
            for (long k = 0; k <= 3; ++k) {
                Hash D;
                short st = 0;
                for (double u : params) {
                    Point V[4] = {};
                    const short s = N_curder(C, u, side, k, V);
                    D.value(s);
                    D.value(NERR.code);
                    D.bytes(V, sizeof(Point) * static_cast<std::size_t>(k + 1));
                    st = static_cast<short>(st | s);
                    E_clrerr();
                }
                report(path + "curder/" + c->name + "/s" + std::to_string(side) + "/k" +
                           std::to_string(k),
                       st, D);
            }
        }
    }
}

// ---- degree elevation ---------------------------------------------------------

void elevation(const std::vector<CurveCase *> &T) {
    for (CurveCase *c : T) {
        // t = 0 asks for no elevation and covers the path where the degree stays the same.
        for (long t = 0; t <= 3; ++t) {
            AllocationStack stack;
            N_inurbs(&stack);
            Curve out;
            U_inicur(&out);
            const short s = N_toocde(c->curve.get(), t, &out, &stack, &stack);
            Hash H;
            // After a failure the output is not hashed, so the line shows the untouched starting
            // value of the hash next to the error code.
            if (!s) add_curve(H, &out);
            report("toocde/" + c->name + "/t" + std::to_string(t), s, H);
            // In place, on a copy.
            Curve copy;
            U_inicur(&copy);
            // The call below overwrites its input, so it works on a copy; the table's curve is
            // needed again for the next t.
            U_curcop(c->curve.get(), &copy, &stack);
            // The same object is input and output, which checks that the routine does not read
            // control points or knots it has already replaced.
            const short s2 = N_toocde(&copy, t, &copy, &stack, &stack);
            Hash H2;
            if (!s2) add_curve(H2, &copy);
            report("toocde-in/" + c->name + "/t" + std::to_string(t), s2, H2);
            N_enurbs(&stack);
        }
    }
    // Surfaces: rows of random curves of one degree on shared knots.
    for (int seed = 0; seed < 24; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 901);
        const short p = static_cast<short>(1 + seed % 4);
        const short q = static_cast<short>(1 + (seed / 4) % 3);
        const bool rational = (seed / 12) % 2 == 1;
        // n and mm are last indices, so the net has n + 1 rows of mm + 1 points. Each exceeds its
        // degree by at least one, which leaves room for an interior knot in both directions.
        const long n = p + 1 + R.below(8), mm = q + 1 + R.below(8);
        std::vector<std::vector<ControlPoint>> rows;
        for (long i = 0; i <= n; ++i) rows.push_back(random_points(R, mm, rational, false));
        kwtest::TestSurface S(std::move(rows), p, q, random_knots(R, n, p, true, 1 + seed % 2, 0, 1),
                              random_knots(R, mm, q, true, 1 + seed % 3, 0, 1));
        for (short dir = 1; dir <= 2; ++dir)
            for (long t = 0; t <= 2; ++t) {
                AllocationStack stack;
                N_inurbs(&stack);
                Surface out;
                U_inisur(&out);
                const short s = N_toosde(S.get(), t, dir, &out, &stack, &stack);
                Hash H;
                if (!s) add_surface(H, &out);
                report("toosde/" + std::to_string(seed) + "/d" + std::to_string(dir) + "/t" +
                           std::to_string(t),
                       s, H);
                N_enurbs(&stack);
            }
    }
    // Scalar functions of one and two parameters.
    for (int seed = 0; seed < 20; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 333);
        const short p = static_cast<short>(1 + seed % 5);
        const long n = p + 1 + R.below(20);
        std::vector<double> f;
        for (long i = 0; i <= n; ++i) f.push_back(std::sin(0.7 * i) + R.uniform());
        kwtest::TestFunction F(f, p, random_knots(R, n, p, true, 1 + seed % 3, 0, 1));
        for (long t = 0; t <= 2; ++t) {
            AllocationStack stack;
            N_inurbs(&stack);
            CurveFunction out;
            U_inicfn(&out);
            const short s = N_toocfe(F.get(), t, &out, &stack, &stack);
            Hash H;
            if (!s) add_function(H, &out);
            report("toocfe/" + std::to_string(seed) + "/t" + std::to_string(t), s, H);
            N_enurbs(&stack);
        }
        std::vector<std::vector<double>> rows;
        // mm is at least 2, the degree used in the second direction. At mm = 2 the knot vector
        // consists of its two clamped ends with no interior knot.
        const long mm = 2 + R.below(5);
        for (long i = 0; i <= n; ++i) {
            std::vector<double> row;
            for (long j = 0; j <= mm; ++j) row.push_back(R.uniform());
            rows.push_back(row);
        }
        kwtest::TestSurfaceFunction G(std::move(rows), p, 2, random_knots(R, n, p, true, 2, 0, 1),
                                      random_knots(R, mm, 2, true, 1, 0, 1));
        for (short dir = 1; dir <= 2; ++dir) {
            AllocationStack stack;
            N_inurbs(&stack);
            SurfaceFunction out;
            U_inisfn(&out);
            const short s = N_toosfe(G.get(), 2, dir, &out, &stack, &stack);
            Hash H;
            if (!s) add_surface_function(H, &out);
            report("toosfe/" + std::to_string(seed) + "/d" + std::to_string(dir), s, H);
            N_enurbs(&stack);
        }
    }
}

// ---- interpolation ----------------------------------------------------------

void interpolation() {
    // Ninety seeds cover five degrees, six sizes and three kinds of data: points with z, points
    // without z, and weighted control points. Seed 47 has degree 3, size choice 3, so n = 7, and
    // points without z.
    for (int seed = 0; seed < 90; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 5150);
        const short p = static_cast<short>(1 + seed % 5);
        // The sizes sit at the edges of the band: n = p leaves no interior knot, and 2p and 2p + 1
        // lie around the point where a band of this width stops filling the matrix. The last two
        // are ordinary and large systems.
        const long sizes[6] = {p, p + 1, 2 * p, 2 * p + 1, 40, 999};
        const long n = std::max<long>(p, sizes[(seed / 5) % 6]);
        const bool flat = (seed / 30) % 3 == 1;
        const bool control = (seed / 30) % 3 == 2;
        std::vector<Point> Q;
        std::vector<ControlPoint> W;
        for (long i = 0; i <= n; ++i) {
            // Consecutive values of t differ by at least about 0.038: the step is 0.05, the sine
            // takes away at most 0.002 and the noise less than 0.01. Neighbouring points are
            // therefore distinct and the chord lengths nonzero.
            const double t = 0.05 * i + 0.02 * std::sin(0.1 * i) + 0.01 * R.uniform();
            Q.push_back(Point{std::cos(t), std::sin(t), flat ? KW_ABSENT_Z : 0.1 * t});
            const double w = 0.5 + R.uniform();
            W.push_back(ControlPoint{w * Q.back().x, w * Q.back().y, w * 0.1 * t, w});
        }
        for (short method = 1; method <= 3; ++method) {
            AllocationStack stack;
            N_inurbs(&stack);
            std::vector<double> u(static_cast<std::size_t>(n + 1));
            std::vector<double> U(static_cast<std::size_t>(n + p + 2));
            // knots refers to the storage of U and does not own it, so U must outlive the fit.
            KnotVector knots{n + p + 1, U.data()};
            // The data go in as an untyped pointer, so type has to match the array chosen here. A
            // mismatch would make the routine step through memory with the wrong point size.
            void *data = control ? static_cast<void *>(W.data()) : static_cast<void *>(Q.data());
            const short type = control ? KW_DATA_CONTROL_POINTS : KW_DATA_POINTS;
            // Each step runs only if the one before succeeded, so s keeps the first failure and
            // the fit does not see parameters that were never computed.
            short s = N_fitcpa(data, n, type, method, u.data());
            if (!s) N_fitkni(u.data(), n, p, &knots);
            Curve C;
            U_inicur(&C);
            if (!s) s = N_fitciu(data, n, type, u.data(), &knots, p, &C, &stack);
            Hash H;
            if (!s) add_curve(H, &C);
            const std::string tag = std::to_string(seed) + "/p" + std::to_string(p) + "/n" +
                                    std::to_string(n) + "/m" + std::to_string(method);
            report("fitciu/" + tag, s, H);
            // This routine takes plain points and no type argument, so the weighted cases skip it.
            // It gets the same method, degree and data as the stepwise fit above.
            if (!control) {
                Curve G;
                U_inicur(&G);
                const short g = N_fitgci(Q.data(), n, p, method, &G, &stack);
                Hash HG;
                if (!g) add_curve(HG, &G);
                report("fitgci/" + tag, g, HG);
            }
            // Scalar values through the same band.
            std::vector<double> v;
            for (long i = 0; i <= n; ++i) v.push_back(Q[i].x + 0.3 * Q[i].y);
            CurveFunction F;
            U_inicfn(&F);
            const short f = N_fitgfi(v.data(), n, p, method, &F, &stack);
            Hash HF;
            if (!f) add_function(HF, &F);
            report("fitgfi/" + tag, f, HF);
            N_enurbs(&stack);
        }
    }
    // Refusals: a repeated parameter (singular), a wrong knot count, n < p.
    {
        AllocationStack stack;
        N_inurbs(&stack);
        std::vector<Point> Q;
        for (int i = 0; i <= 9; ++i) Q.push_back(Point{double(i), double(i * i), 0});
        // The value 0.3 stands at indices 3 and 4 although the two points differ. Both rows of the
        // system are then equal, so no unique solution exists.
        std::vector<double> u = {0, 0.1, 0.2, 0.3, 0.3, 0.5, 0.6, 0.7, 0.8, 1};
        std::vector<double> U(14);
        KnotVector knots{13, U.data()};
        N_fitkni(u.data(), 9, 3, &knots);
        Curve C;
        U_inicur(&C);
        // Nothing is added to this hash, so the three lines below differ just in status and error.
        Hash H;
        report("fitciu/singular", N_fitciu(Q.data(), 9, 1, u.data(), &knots, 3, &C, &stack), H);
        // Ten points of degree 3 need a last knot index of 9 + 3 + 1 = 13. This vector uses the
        // same storage but claims 12.
        KnotVector bad{12, U.data()};
        report("fitciu/badm", N_fitciu(Q.data(), 9, 1, u.data(), &bad, 3, &C, &stack), H);
        report("fitciu/type", N_fitciu(Q.data(), 9, 7, u.data(), &knots, 3, &C, &stack), H);
        N_enurbs(&stack);
    }
}

// ---- Coons patches --------------------------------------------------------------

kwtest::TestCurve boundary(Random &R, long count, short p, const Point &A, const Point &B,
                           double h, bool rational, double a, double b) {
    const double pi = std::acos(-1.0);
    std::vector<ControlPoint> P;
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        // The bump vanishes at t = 0 and, up to rounding, at t = 1, so curves that share a corner
        // meet there within rounding.
        const double bump = h * std::sin(pi * t) * (1 + 0.1 * R.uniform());
        const double x = A.x + (B.x - A.x) * t, y = A.y + (B.y - A.y) * t + 0.3 * bump,
                     z = A.z + (B.z - A.z) * t + bump;
        // The end weights stay 1, so the first and last control points are the corners themselves.
        // Interior weights lie in [0.7, 1.3).
        const double w = rational && i > 0 && i + 1 < count ? 0.7 + 0.6 * R.uniform() : 1.0;
        P.push_back(rational ? ControlPoint{w * x, w * y, w * z, w} : kwtest::plain_point(x, y, z));
    }
    return kwtest::TestCurve(std::move(P), p,
                             random_knots(R, count - 1, p, true, 1 + R.below(2), a, b));
}

// Works on copies of the four boundaries, so the caller's curves stay as they were whatever the
// routine does to its arguments.
void coons_case(const std::string &name, Curve *u0s, Curve *u1s, Curve *v0s, Curve *v1s) {
    AllocationStack stack;
    N_inurbs(&stack);
    Curve u0, u1, v0, v1;
    U_inicur(&u0);
    U_inicur(&u1);
    U_inicur(&v0);
    U_inicur(&v1);
    U_curcop(u0s, &u0, &stack);
    U_curcop(u1s, &u1, &stack);
    U_curcop(v0s, &v0, &stack);
    U_curcop(v1s, &v1, &stack);
    OppositeCurvePair uPair = {&u0, &u1};
    OppositeCurvePair vPair = {&v0, &v1};
    Surface patch;
    U_inisur(&patch);
    const short s = N_ascblc(uPair, vPair, &patch, &stack, &stack);
    Hash H;
    if (!s) add_surface(H, &patch);
    // The boundary copies are hashed after the call and on failure too, so a change in how the
    // routine treats its inputs shows even when the patch is the same.
    add_curve(H, &u0);
    add_curve(H, &u1);
    add_curve(H, &v0);
    add_curve(H, &v1);
    report("ascblc/" + name, s, H);
    N_enurbs(&stack);
}

void coons() {
    kwbench::CoonsBoundaries b;
    coons_case("bench", b.u0.get(), b.u1.get(), b.v0.get(), b.v1.get());
    for (int seed = 0; seed < 40; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 77);
        const Point c00{0, 0, 0}, c10{1, 0, 0.1}, c01{0, 1, -0.05}, c11{1, 1, 0.2};
        const short pu = static_cast<short>(1 + seed % 5), pv = static_cast<short>(1 + (seed / 5) % 4);
        const bool rational = seed % 4 == 3;
        // The range of u1 ends at 1, 2 or 3 while u0 stays on [0, 1], so most seeds pair opposite
        // curves with unequal parameter ranges. Seed 3 gives 1, seed 4 gives 2 and seed 7 gives 3.
        const double hi = seed % 3 == 0 ? 1.0 : 2.0 + seed % 2;
        auto u0 = boundary(R, pu + 2 + R.below(10), pu, c00, c10, 0.15, false, 0, 1);
        // Opposite curves differ in the number of control points and in their knots, and here
        // every fourth seed pairs a rational curve with a non-rational one.
        auto u1 = boundary(R, pu + 1 + R.below(10), pu, c01, c11, -0.1, rational, 0, hi);
        auto v0 = boundary(R, pv + 2 + R.below(10), pv, c00, c01, 0.08, false, 0, 1);
        auto v1 = boundary(R, pv + 1 + R.below(10), static_cast<short>(1 + seed % 3), c10, c11, 0.12,
                           false, 0, 1);
        coons_case(std::to_string(seed), u0.get(), u1.get(), v0.get(), v1.get());
    }
}


// ---- knot removal within data tolerances ----------------------------------------

// One removal input: a curve in arrays of its own (the whole storage is
// hashed, the part beyond the reduced sizes too), the data parameters, the
// error bounds and the knot classes.
struct RemovalInput {
    // The arrays have to agree in length: P has n + 1 points, U has m + 1 knots, u and e both have
    // one entry per data point, and cls has one entry per knot.
    std::vector<ControlPoint> P;
    std::vector<double> U;
    short p = 1;
    std::vector<double> u;
    std::vector<double> e;
    std::vector<long> cls;
};

// Sorted data parameters over [U[0], U[m]] with the ends on the end knots;
// some fall on knots and some repeat.
std::vector<double> data_parameters(Random &R, const std::vector<double> &U, long N) {
    const double a = U.front(), b = U.back();
    std::vector<double> u(static_cast<std::size_t>(N + 1));
    for (long j = 0; j <= N; ++j) {
        const double x = R.uniform();
        if (x < 0.05)
            u[j] = U[static_cast<std::size_t>(R.below(static_cast<long>(U.size())))];
        else
            u[j] = a + (b - a) * R.uniform();
    }
    // Sorting comes before the repeats are made: copying the left neighbour afterwards keeps the
    // order, and a run of such copies can make a value occur more than twice.
    std::sort(u.begin(), u.end());
    for (long j = 1; j < N; ++j)
        if (R.uniform() < 0.03) u[j] = u[j - 1];
    // The ends are set last, so neither the sort nor the repeats can move them off the end knots.
    u[0] = a;
    u[N] = b;
    return u;
}

void removal_case(const std::string &name, const RemovalInput &in, double tol) {
    const long n = static_cast<long>(in.P.size()) - 1;
    const long m = static_cast<long>(in.U.size()) - 1;
    const long N = static_cast<long>(in.u.size()) - 1;
    for (int which = 0; which < 8; ++which) {
        // The removal changes its arrays in place, so each of the eight variants starts from its
        // own copy of the input.
        RemovalInput w = in;
        // The polygon and the knot vector are views of w's vectors. A removal lowers pol.n and
        // knt.m, while the vectors keep their full size, which is why the hash below can cover the
        // whole storage.
        ControlPolygon pol{n, w.P.data()};
        KnotVector knt{m, w.U.data()};
        Curve C{&pol, w.p, &knt};
        short s = 0;
        // which: 0 plain; 1-4 protected ends; 5-7 classes
        static const short types[8] = {0, 1, 2, 3, 3, 0, 3, 2};
        // types and ks are read together by the variant number and passed as the last two
        // arguments. Variant 4, for example, passes type 3 with 4, and variant 7 passes type 2
        // with 3. Variant 0 uses neither.
        static const long ks[8] = {0, 1, 2, 1, 4, 0, 1, 3};
        if (which == 0)
            s = N_fitcra(&C, w.u.data(), w.e.data(), N, tol);
        else if (which < 5)
            s = N_fitcrd(&C, w.u.data(), w.e.data(), N, tol, types[which], ks[which]);
        else {
            // Variant 6 overwrites the classes with 1, so it shows the result when all knots share
            // one class.
            if (which == 6)
                for (long &c : w.cls) c = 1;
            s = N_fitcrp(&C, w.cls.data(), w.u.data(), w.e.data(), N, tol, types[which],
                         ks[which]);
        }
        Hash H;
        H.value(pol.n);
        H.value(knt.m);
        H.bytes(w.P.data(), sizeof(ControlPoint) * w.P.size());
        H.bytes(w.U.data(), sizeof(double) * w.U.size());
        // The error bounds are hashed after the call, so what the removal writes back into them is
        // compared as well as the curve.
        H.bytes(w.e.data(), sizeof(double) * w.e.size());
        if (which >= 5) H.bytes(w.cls.data(), sizeof(long) * w.cls.size());
        report("fitcr/" + name + "/w" + std::to_string(which), s, H);
    }
}

void tolerance_removal() {
    // The range runs from a tolerance of zero, through one too small to matter against rounding,
    // to one so large that the bound hardly restricts anything.
    const double tols[] = {0.0, 1e-300, 1e-9, 1e-5, 1e-3, 0.05, 1.0, 1e30};
    // Random curves with random data, bounds and classes.
    for (int seed = 0; seed < 84; ++seed) {
        // The seed sets the shape of the case. Seed 40 gives degree 6, rational, with z, clamped,
        // interior multiplicities up to 6, n from 7 to 406, and nonzero starting bounds because 40
        // leaves remainder 1 on division by 3.
        Random R(static_cast<std::uint64_t>(seed) + 4242);
        RemovalInput in;
        in.p = static_cast<short>(1 + seed % 7);
        const bool rational = (seed / 7) % 2 == 1;
        const bool flat = (seed / 14) % 2 == 1;
        const bool clamped = (seed / 28) % 3 != 2;
        const long mult = (seed / 28) % 3 == 1 ? in.p : 1 + seed % 2;
        const long n = in.p + 1 + R.below(seed % 5 == 0 ? 400 : 40);
        in.P = random_points(R, n, rational, flat);
        in.U = random_knots(R, n, in.p, clamped, mult, -0.5, 2.0);
        // N lies between 3n + 1 and 5n, so there are always several data points per control point.
        const long N = 1 + 3 * n + R.below(2 * n);
        in.u = data_parameters(R, in.U, N);
        in.e.assign(static_cast<std::size_t>(N + 1), 0.0);
        const bool bounds = seed % 3 == 1;
        for (long i = 0; i < static_cast<long>(in.U.size()); ++i)
            in.cls.push_back(R.below(5) - 1);
        // The bounds are drawn anew for each tolerance and stay below 0.4 of it, so part of the
        // allowance is used up from the start. The two end entries remain zero.
        for (int t = 0; t < 8; ++t) {
            const double tol = tols[t];
            if (bounds)
                for (long j = 1; j < N; ++j) in.e[j] = 0.4 * tol * R.uniform();
            removal_case("r" + std::to_string(seed) + "/p" + std::to_string(in.p) + "/t" + std::to_string(t),
                         in, tol);
        }
    }
    // Interpolants of data: the removal as the fits use it, small to large.
    for (int seed = 0; seed < 30; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 777);
        const short p = static_cast<short>(1 + seed % 5);
        // N goes from 10 to 170 in steps of 20, and every tenth seed uses 2500 for a long curve.
        const long N = seed % 10 == 9 ? 2500 : 10 + 20 * (seed % 10);
        std::vector<Point> Q;
        for (long i = 0; i <= N; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(N);
            Q.push_back(Point{t + 0.001 * R.uniform(), 0.3 * std::sin(7.0 * t) + 0.01 * (seed % 3) * R.uniform(),
                              seed % 2 ? KW_ABSENT_Z : 0.1 * t * t});
        }
        AllocationStack stack;
        N_inurbs(&stack);
        std::vector<double> u(static_cast<std::size_t>(N + 1));
        std::vector<double> U(static_cast<std::size_t>(N + p + 2));
        KnotVector knots{N + p + 1, U.data()};
        Curve C;
        U_inicur(&C);
        short st = N_fitcpa(Q.data(), N, 1, 1 + seed % 3, u.data());
        if (!st) N_fitkni(u.data(), N, p, &knots);
        // If no interpolant can be built, one line with status 1 and an untouched hash marks the
        // seed, and its removal cases are left out.
        if (st || N_fitciu(Q.data(), N, 1, u.data(), &knots, p, &C, &stack)) {
            report("fitcr/interp" + std::to_string(seed) + "/setup", 1, Hash{});
            N_enurbs(&stack);
            continue;
        }
        RemovalInput in;
        in.p = p;
        // Points and knots are copied into vectors before the stack used for the fit is ended, so
        // the removal cases do not depend on it.
        in.P.assign(C.pol->Pw, C.pol->Pw + C.pol->n + 1);
        in.U.assign(C.knt->U, C.knt->U + C.knt->m + 1);
        in.u = u;
        in.e.assign(static_cast<std::size_t>(N + 1), 0.0);
        for (long i = 0; i < static_cast<long>(in.U.size()); ++i)
            in.cls.push_back(1 + R.below(3));
        N_enurbs(&stack);
        const double itols[] = {0.0, 1e-12, 1e-6, 1e-4, 1e-2};
        for (int t = 0; t < 5; ++t)
            removal_case("interp" + std::to_string(seed) + "/p" + std::to_string(p) + "/t" +
                             std::to_string(t),
                         in, itols[t]);
    }
    // Ties: collinear control points on uniform knots (every bound zero),
    // a symmetric zigzag (equal bounds in mirror pairs), and points that are
    // not numbers or infinite.
    for (short p = 1; p <= 4; ++p) {
        for (int shape = 0; shape < 4; ++shape) {
            RemovalInput in;
            in.p = p;
            // With n = 30 + p there are 30 interior knots, 1 to 30, for each degree, and the range
            // ends at 31.
            const long n = 30 + p;
            for (long i = 0; i <= n; ++i) {
                double y = 0.0;
                if (shape == 1) y = (i % 2) ? 1.0 : 0.0;
                if (shape == 2) y = std::fabs(static_cast<double>(i) - 0.5 * n);
                ControlPoint c{static_cast<double>(i), y, 0.0, KW_ABSENT_W};
                // The middle point gets a NaN for odd degrees and an infinity for even ones.
                // Comparisons with NaN are false, so the order of tests in the removal can affect
                // the outcome.
                if (shape == 3 && i == n / 2) c.wy = (p % 2) ? std::nan("") : HUGE_VAL;
                in.P.push_back(c);
            }
            for (long i = 0; i <= p; ++i) in.U.push_back(0.0);
            for (long i = 1; i <= n - p; ++i) in.U.push_back(static_cast<double>(i));
            for (long i = 0; i <= p; ++i) in.U.push_back(static_cast<double>(n - p + 1));
            // For p = 1, n is 31 and N is 93, so the parameters step by one third and every third
            // one falls on a knot.
            const long N = 3 * n;
            for (long j = 0; j <= N; ++j)
                in.u.push_back(static_cast<double>(n - p + 1) * static_cast<double>(j) / N);
            in.e.assign(static_cast<std::size_t>(N + 1), 0.0);
            for (long i = 0; i < static_cast<long>(in.U.size()); ++i) in.cls.push_back(1 + i % 2);
            const double ttols[] = {0.0, 0.5, 1.0, 100.0};
            for (int t = 0; t < 4; ++t)
                removal_case("ties/p" + std::to_string(p) + "/s" + std::to_string(shape) + "/t" +
                                 std::to_string(t),
                             in, ttols[t]);
        }
    }
}

// Faulty input: knots out of order, one knot too many, data outside the
// knots. The errors and what was removed before them stay as they are.
void removal_faults() {
    for (int seed = 0; seed < 24; ++seed) {
        Random R(static_cast<std::uint64_t>(seed) + 99);
        RemovalInput in;
        in.p = static_cast<short>(1 + seed % 4);
        const long n = in.p + 4 + R.below(30);
        in.P = random_points(R, n, seed % 2 == 1, false);
        in.U = random_knots(R, n, in.p, true, 1, 0.0, 1.0);
        const long N = 4 * n;
        in.u = data_parameters(R, in.U, N);
        const int fault = seed % 3;
        if (fault == 0) {
            // k lies between p + 1 and n - 1, so both swapped knots are interior and the clamped
            // ends stay intact.
            const long k = in.p + 1 + R.below(n - in.p - 1);
            std::swap(in.U[k], in.U[k + 1]);
            // Swapping equal knots would leave the vector in order, so in that case the second one
            // is lowered to force the fault.
            if (in.U[k] == in.U[k + 1]) in.U[k + 1] -= 0.5;
        } else if (fault == 1) {
            // A second copy of the first interior knot makes the vector one longer than n + p + 2,
            // while the control points stay as they were.
            in.U.insert(in.U.begin() + in.p + 1, in.U[in.p + 1]);
        } else {
            // The knots end at 1, so adding 3 puts the second half of the data beyond them. The
            // last entry is left at 1, so the parameters are no longer sorted either.
            for (long j = N / 2; j < N; ++j) in.u[j] += 3.0;
        }
        in.e.assign(static_cast<std::size_t>(N + 1), 0.0);
        // The classes are filled after the fault is made, so their number matches a knot vector
        // that has grown by one.
        for (long i = 0; i < static_cast<long>(in.U.size()); ++i) in.cls.push_back(1);
        const double ftols[] = {0.0, 1e-3, 1.0, 1e30};
        for (int t = 0; t < 4; ++t)
            removal_case("fault" + std::to_string(seed) + "/f" + std::to_string(fault) + "/t" +
                             std::to_string(t),
                         in, ftols[t]);
    }
}

// ---- approximations at tolerances down to the rounding ---------------------------

void add_result(Hash &H, short s, const Curve *out) {
    // The status goes into the hash as well as onto the line, so a failed case still differs from
    // an untouched hash.
    H.value(s);
    if (!s) add_curve(H, out);
}

void tight_tolerances() {
    kwtest::TestCurve circle = kwtest::unit_circle();
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 6; ++i)
        P.push_back(kwtest::plain_point(i, std::sin(0.9 * i) + 0.1 * i * i, 0.0));
    // Seven control points of degree 3 need 7 + 3 + 1 = 11 knots, with single interior knots at
    // 0.25, 0.5 and 0.75.
    kwtest::TestCurve cubic(std::move(P), 3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
    Point up{0, 0, 1};
    // Equal coefficients make this function the constant 0.25, and D below has the constant value
    // (0, 0, 1) on the same knots.
    kwtest::TestFunction f({0.25, 0.25, 0.25, 0.25, 0.25}, 1, {0, 0, 0.25, 0.5, 0.75, 1, 1});
    kwtest::TestCurve D(std::vector<ControlPoint>(5, kwtest::plain_point(0, 0, 1)), 1,
                        {0, 0, 0.25, 0.5, 0.75, 1, 1});
    const double tols[] = {0.0, 1e-300, 1e-13, 1e-10, 1e-8, 1e-6};
    for (int t = 0; t < 6; ++t) {
        const double tol = tols[t];
        // Each r selects one routine, with a fresh stack and an empty output per call. The number
        // is part of the case name, so reordering the switch would pair up lines of different
        // routines.
        for (int r = 0; r < 7; ++r) {
            AllocationStack stack;
            N_inurbs(&stack);
            Curve out;
            U_inicur(&out);
            short s = 0;
            KnotVector *shared = nullptr;
            switch (r) {
            case 0: s = N_appnca(circle.get(), 3, 1, 4, nullptr, tol, tol, 1e-9, &out, &stack); break;
            case 1:
                s = N_appoca(circle.get(), 0.1, 3, 1, 4, nullptr, tol, tol, 1e-9, &out, up, &stack);
                break;
            case 2:
                s = N_appocp(cubic.get(), 0.1, 3, 1, 4, nullptr, tol, tol, 1e-9, &out, up, &stack);
                break;
            case 3: s = N_appgca(circle.get(), tol, 3, 2, 1, &out, &stack); break;
            case 4: s = N_appgck(circle.get(), tol, 3, 1, 1, 0, &shared, &out, &stack, &stack); break;
            case 5: s = N_appfoc(circle.get(), f.get(), D.get(), 3, 2, tol, &out, &stack); break;
            default: s = N_appocs(cubic.get(), 0.1, 3, 0, 2, tol, &out, up, &stack); break;
            }
            Hash H;
            add_result(H, s, &out);
            report("tight/r" + std::to_string(r) + "/t" + std::to_string(t), s, H);
            N_enurbs(&stack);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    // "removal" runs only the knot removal and the tight-tolerance calls,
    // "fitcr" only the knot removal.
    const bool fitcr = argc > 1 && std::strcmp(argv[1], "fitcr") == 0;
    // Both arguments leave before the curve table is built, so nothing needs to be freed on this
    // path.
    if (fitcr || (argc > 1 && std::strcmp(argv[1], "removal") == 0)) {
        tolerance_removal();
        removal_faults();
        if (!fitcr) tight_tolerances();
        return 0;
    }
    std::vector<CurveCase *> T = curve_table();
    evaluation(T, "");
    // The baseline build of the evaluation kernels, where the AVX2 one is
    // chosen at load.
    const bool vector = knotwork::detail::use_curve_vector_path(false);
    // The second pass repeats the same curves with a prefix in the case names, so its lines stay
    // apart from those of the first. It is skipped when the call above returned false.
    if (vector) evaluation(T, "baseline/");
    // Puts back the setting found at the start, so the cases below run on the same path as the
    // first evaluation pass.
    knotwork::detail::use_curve_vector_path(vector);
    elevation(T);
    interpolation();
    coons();
    tolerance_removal();
    removal_faults();
    tight_tolerances();
    for (CurveCase *c : T) delete c;
    return 0;
}
