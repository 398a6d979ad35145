// The skin with boundary tangent conditions: sections lie on the skin at
// their parameters (sampled with the recursive basis definition), knots
// across are the averages of chord-length parameters computed here, the
// cross derivative along a shared section equals the adjacent surface's
// (both by one-sided differences) or has the magnitude the boundary curves
// or the section-end polygons prescribe, boundary curves are the end
// columns exactly, rational sections keep their shape (circles keep radius
// 1), and the errors carry their codes and names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "support/alloc_failure.h"
#include "surfaces/skin_fixtures.h"
#include "tools/tool_fixtures.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestSurface;
using kwtest::weighted_point;
using kwtools::expect_error;
using kwtools::gap;
using kwtools::reference_point;
using kwtools::Stack;

// Each test starts with the error state cleared, so the code and name that expect_error checks
// come from the call under test and not from an earlier refusal.
class TangentSkin : public ::testing::Test {
protected:
    void SetUp() override { E_clrerr(); }
};

// Knots without an interior value: eight of them carry one cubic span with four control points.
// kWavyKnots has nine, so its cubics need five control points (5 + 3 + 1 = 9).
const std::vector<double> kBezier3{0, 0, 0, 0, 1, 1, 1, 1};
const std::vector<double> kWavyKnots{0, 0, 0, 0, 0.4, 1, 1, 1, 1};

// ControlPoint holds coordinates multiplied by the weight, so two control points of different
// weight can be the same place. Tests that allow weights to change compare positions through this.
Point euclid(const ControlPoint &P) {
    Point E;
    A_euclid(P, &E);
    return E;
}
// The parameter is not clamped; t = 0 gives A exactly.
Point lerp(const Point &A, const Point &B, double t) {
    return Point{A.x + t * (B.x - A.x), A.y + t * (B.y - A.y), A.z + t * (B.z - A.z)};
}

// The inputs of one call, as copies on the input stack (the routine
// changes them in place there).
struct Inputs {
    std::vector<std::unique_ptr<TestCurve>> held;
    std::vector<std::unique_ptr<TestSurface>> heldSurfaces;
    // The structs are held by value, but their control points and knots live on the stack passed
    // to add_section. That stack must outlive this object, which is why the tests declare it
    // first.
    std::vector<Curve> sections;
    std::vector<Curve *> pointers;
    Surface surfaces[2];
    // Entry 0 belongs to the first section and entry 1 to the last. A null entry means no surface
    // at that end.
    Surface *pair[2]{nullptr, nullptr};
    Curve curves[2];
    Curve *curvePair[2]{nullptr, nullptr};
    // In mode 1 the surface's cross derivative is used as it is and refused if it contradicts the
    // boundary curves; in mode 2 its size may be scaled.
    short modes[2]{1, 1};
    // The defaults suit a skin growing in u: surface 0 meets the first section along its u = 1 end
    // (side 2), surface 1 meets the last along its u = 0 end (side 1).
    short sides[2]{2, 1};
    // Left empty, it reaches the routine as a null pointer and the parameters come from chord
    // lengths. Boundary curves need it filled, with one value per section.
    std::vector<double> params;
    // Once a copy has failed this stays false: the later copies are skipped through the short
    // circuit, and call() reports failure.
    bool ok = true;

    // Copies fail like any other heap request under the failure runs.
    void add_section(TestCurve c, AllocationStack *stack) {
        Curve copy;
        U_inicur(&copy);
        ok = ok && U_curcop(c.get(), &copy, stack) == 0;
        // The struct is stored even when the copy failed, so n() still counts it. Code that reads
        // control points before call() must therefore look at ok first, as ZFamily::fill does.
        sections.push_back(copy);
    }
    // The caller's surface stays unchanged because the routine works on the copy, so a test can
    // measure against the original afterwards. A second call for the same k replaces the first.
    void set_surface(int k, TestSurface &S, short side, short mode, AllocationStack *stack) {
        U_inisur(&surfaces[k]);
        ok = ok && U_surcop(S.get(), &surfaces[k], stack) == 0;
        pair[k] = &surfaces[k];
        sides[k] = side;
        modes[k] = mode;
    }
    void set_curve(int k, TestCurve &C, AllocationStack *stack) {
        U_inicur(&curves[k]);
        ok = ok && U_curcop(C.get(), &curves[k], stack) == 0;
        curvePair[k] = &curves[k];
    }
    Curve **get() {
        // The pointers are rebuilt on each call because push_back may move the sections. The
        // returned array, and the section pointers in it, hold until the next add_section.
        pointers.clear();
        for (Curve &c : sections) pointers.push_back(&c);
        return pointers.data();
    }
    // This is the highest index, not the count: four sections give 3, and a single one gives 0,
    // which the routine refuses.
    long n() const { return static_cast<long>(sections.size()) - 1; }
    // A pair with nothing in it becomes a null pointer here, and boundary() does the same. A test
    // that wants to pass an empty pair has to call N_ascsbc directly.
    Surface **adjacent() { return (pair[0] || pair[1]) ? pair : nullptr; }
    Curve **boundary() { return (curvePair[0] || curvePair[1]) ? curvePair : nullptr; }

    // The stack `in` has to be the one the inputs were copied to, since the routine reworks them
    // there; `os` is for the output surface. A test that needs the original parameters must
    // compute them before this call.
    short call(Surface *out, AllocationStack *in, AllocationStack *os, short p = 3, double tol = 0,
               short direction = 1, KnotVector *knots = nullptr, short compatible = 0) {
        // Incomplete copies must not reach the routine. Returning 1 makes a failed copy look like
        // a failed call, which is what the heap-failure runs expect to see.
        if (!ok) return 1;
        Curve **S = get();
        return N_ascsbc(S, n(), adjacent(), compatible, modes, sides, boundary(), p, tol,
                        direction, params.empty() ? nullptr : params.data(), knots, out, in, os);
    }
};

// A wavy family: section k has five control points in the plane z = 0.8 k
// + 0.1 k^2, on knots with an interior knot 0.4.
void wavy_family(Inputs &I, int n, AllocationStack *stack) {
    // The bound is inclusive, so n = 3 gives four sections. The step in z from section k to the
    // next is 0.9 + 0.2 k, that is 0.9, 1.1, 1.3, so the chord-length parameters are uneven and
    // averaged knots differ from uniform ones.
    for (int k = 0; k <= n; ++k) {
        std::vector<ControlPoint> P;
        for (int j = 0; j < 5; ++j)
            P.push_back(plain_point(j + 0.3 * std::sin(0.9 * k + j), 1 + 0.5 * std::cos(1.7 * k + 0.5 * j),
                                    0.8 * k + 0.1 * k * k));
        I.add_section(TestCurve(P, 3, kWavyKnots), stack);
    }
}

// Sections (cubic Bezier) running from A(t_k) to B(t_k), with inner points
// off the straight line between them.
void family_between(Inputs &I, const std::vector<double> &t,
                    const std::function<Point(double)> &A, const std::function<Point(double)> &B,
                    AllocationStack *stack) {
    // The values in t serve as curve parameters here, but the function does not store them. Unless
    // the caller also puts them into I.params, the skin uses chord lengths.
    for (size_t k = 0; k < t.size(); ++k) {
        const Point a = A(t[k]), b = B(t[k]);
        Point m1 = lerp(a, b, 1.0 / 3), m2 = lerp(a, b, 2.0 / 3);
        // The bulge grows with k, so the sections are not translates of each other. The end points
        // stay exactly A(t_k) and B(t_k), because a clamped curve starts and ends at its outer
        // control points.
        m1.y += 0.3 + 0.1 * k;
        m2.y -= 0.2;
        I.add_section(TestCurve({plain_point(a.x, a.y, a.z), plain_point(m1.x, m1.y, m1.z),
                                 plain_point(m2.x, m2.y, m2.z), plain_point(b.x, b.y, b.z)},
                                3, kBezier3),
                      stack);
    }
}

// A surface of four rows (cubic Bezier across) whose row `at` holds the
// control points of `section` and whose row i is that row moved by
// (i - at) times offset(j).
std::unique_ptr<TestSurface> adjacent_to(const Curve *section, int at, const std::function<Point(long j)> &offset) {
    // Equal steps between the rows make the surface linear in u, so its u-derivative in column j
    // is 3 * offset(j): an offset of 0.5 along z gives 1.5. With at = 3 the section is the u = 1
    // end, with at = 0 the u = 0 end.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= section->pol->n; ++j) {
            // The weighted coordinates are taken as plain ones and the new points carry no weight
            // of their own, so this works for non-rational sections.
            const ControlPoint &P = section->pol->Pw[j];
            const Point o = offset(j);
            row.push_back(plain_point(P.wx + (i - at) * o.x, P.wy + (i - at) * o.y,
                                      P.wz + (i - at) * o.z));
        }
        rows.push_back(row);
    }
    // The section's own knots (m is the last index, hence m + 1 values) make the common side the
    // same curve with the same parameter, so derivatives can be compared at equal v.
    std::vector<double> V(section->knt->U, section->knt->U + section->knt->m + 1);
    return std::make_unique<TestSurface>(rows, 3, section->p, kBezier3, V);
}

// The u-derivative of a surface at u = 0 or u = 1 by second-order
// one-sided differences.
Point du_at_end(const Surface *S, double u, double v) {
    // The step points into the surface: +h at u = 0, -h otherwise, so u must be exactly 0 or 1.
    // The same formula serves both because it divides by the signed 2s. Its error is of order h^2
    // = 1e-8, which is why derivatives are compared to about 1e-6.
    const double h = 1e-4, s = u == 0 ? h : -h;
    // Basis functions defined on half-open spans vanish at the last knot unless it is approached
    // from the left. Side 2 asks for that at parameter 1, here and in the other sampling loops.
    const short sv = v >= 1 ? 2 : 1;
    const auto at = [&](double x) { return reference_point(S, x, v, x >= 1 ? 2 : 1, sv); };
    const Point A = at(u), B = at(u + s), C = at(u + 2 * s);
    return Point{(-3 * A.x + 4 * B.x - C.x) / (2 * s), (-3 * A.y + 4 * B.y - C.y) / (2 * s),
                 (-3 * A.z + 4 * B.z - C.z) / (2 * s)};
}

// Every section lies on the skin (skin in u) at its parameter.
void expect_sections_on_skin(const Surface *S, Curve **sections, const std::vector<double> &t,
                             double tol) {
    // The sections are read as the call left them, possibly with raised degree or other weights.
    // This shows that skin and sections agree; that a section kept its original shape needs a
    // check of its own.
    for (size_t k = 0; k < t.size(); ++k)
        for (int i = 0; i <= 10; ++i) {
            const double v = i / 10.0;
            const short sv = i == 10 ? 2 : 1;
            EXPECT_LT(gap(reference_point(S, t[k], v, t[k] >= 1 ? 2 : 1, sv),
                          reference_point(sections[k], v, sv)),
                      tol)
                << "section " << k << " at " << v;
        }
}

// ---- plain skins -------------------------------------------------------------

TEST_F(TangentSkin, WithoutOptionsItInterpolatesAtChordLengthWithAveragedKnots) {
    Stack stack;
    Inputs I;
    wavy_family(I, 5, stack);
    // The parameters are taken before the call, while the sections are still as given.
    const std::vector<double> t = kwskin::chord_parameters(I.get(), 5);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    ASSERT_EQ(out.net->n, 5);
    EXPECT_EQ(out.p, 3);
    // Six sections give six control points across, so the last knot index is 5 + 3 + 1 = 9. Four
    // knots at each end leave the interior ones at 4 and 5, each the mean of three consecutive
    // parameters.
    ASSERT_EQ(out.uknt->m, 9);
    EXPECT_NEAR(out.uknt->U[4], (t[1] + t[2] + t[3]) / 3, 1e-14);
    EXPECT_NEAR(out.uknt->U[5], (t[2] + t[3] + t[4]) / 3, 1e-14);
    expect_sections_on_skin(&out, I.get(), t, 1e-10);
}

TEST_F(TangentSkin, AnEmptyCurvePairCountsAsNone) {
    Stack stack;
    Inputs I;
    wavy_family(I, 5, stack);
    const std::vector<double> t = kwskin::chord_parameters(I.get(), 5);
    // The pair itself is not null, only its entries are. Inputs::call would turn it into a null
    // pointer, so the routine is called directly.
    Curve *none[2] = {nullptr, nullptr};
    Surface out;
    U_inisur(&out);
    // No params needed, the degree is p and nothing is kept from removal.
    ASSERT_EQ(N_ascsbc(I.get(), 5, nullptr, 0, nullptr, nullptr, none, 2, 0, 1, nullptr, nullptr,
                       &out, stack, stack),
              0);
    EXPECT_EQ(out.p, 2);
    EXPECT_EQ(out.net->n, 5);
    expect_sections_on_skin(&out, I.get(), t, 1e-10);
}

TEST_F(TangentSkin, AToleranceRemovesKnotsAcross) {
    Stack stack;
    Inputs I;
    // Sections moved along a straight line: the skin is linear across.
    for (int k = 0; k <= 5; ++k) {
        // Each section is the previous one moved by (0.2, 0, 0.5). The chords are equal and the
        // parameters are k / 5, so a single cubic span can carry the whole skin.
        std::vector<ControlPoint> P;
        for (int j = 0; j < 5; ++j) P.push_back(plain_point(j + 0.2 * k, std::sin(j), 0.5 * k));
        I.add_section(TestCurve(P, 3, kWavyKnots), stack);
    }
    const std::vector<double> t = kwskin::chord_parameters(I.get(), 5);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack, 3, 1e-6), 0);
    // From last index 9 down to 7 leaves eight knots, the clamped ends of one cubic span.
    EXPECT_EQ(out.uknt->m, 7);  // both interior knots across removed
    expect_sections_on_skin(&out, I.get(), t, 1e-6);
}

// ---- adjacent surfaces ---------------------------------------------------------

TEST_F(TangentSkin, AnAdjacentSurfaceAtTheFirstSectionGivesItsCrossDerivative) {
    for (short side : {2, 3}) {  // already on its u-end, or turned there
        SCOPED_TRACE(side);
        Stack stack;
        Inputs I;
        wavy_family(I, 3, stack);
        // The derivative of A at u = 1 is three times the offset, for j = 0 (0, 0.15, -1.2). It
        // points down while the next sections lie above, so a skin that ignored the condition
        // would fail the comparison.
        auto A = adjacent_to(I.get()[0], 3, [](long j) {
            return Point{0.1 * j, 0.05, -0.4 - 0.05 * j};
        });
        if (side == 3) {
            // A surface whose side 3, turned to side 2, is A: A continued
            // past its u-end, transposed.
            Surface G;
            U_inisur(&G);
            ASSERT_EQ(N_ascadf(A->get(), 1, 2, 3, &G, stack), 0);
            // set_surface takes a TestSurface, so the turned surface is rebuilt from its net and
            // knots. The expected derivative is still read from A, which both passes share.
            TestSurface given(kwtools::net_of(&G), G.p, G.q,
                              std::vector<double>(G.uknt->U, G.uknt->U + G.uknt->m + 1),
                              std::vector<double>(G.vknt->U, G.vknt->U + G.vknt->m + 1));
            I.set_surface(0, given, 3, 1, stack);
        } else {
            I.set_surface(0, *A, 2, 1, stack);
        }
        const std::vector<double> t = kwskin::chord_parameters(I.get(), 3);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(I.call(&out, stack, stack), 0);
        EXPECT_EQ(out.net->n, 4);  // n + 2 control points across
        expect_sections_on_skin(&out, I.get(), t, 1e-10);
        for (double v : {0.0, 0.2, 0.5, 0.9, 1.0}) {
            // In mode 1 the derivatives must agree in size as well as direction, and along the
            // whole section, not just at the corners.
            const Point a = du_at_end(&out, 0, v), b = du_at_end(A->get(), 1, v);
            EXPECT_LT(gap(a, b), 1e-6) << v;
        }
    }
}

TEST_F(TangentSkin, PlanarInputsGiveAPlanarSkinWithTheSurfacesCrossDerivative) {
    // Sections and adjacent surface in the plane z = 0, given without z.
    const auto flat = [](double x, double y) {
        return ControlPoint{x, y, KW_ABSENT_Z, KW_ABSENT_W};
    };
    Stack stack;
    Inputs I;
    for (int k = 0; k <= 3; ++k) {
        std::vector<ControlPoint> P;
        for (int j = 0; j < 4; ++j) P.push_back(flat(j + 0.2 * std::sin(k + j), 1.0 + k + 0.1 * k * k));
        I.add_section(TestCurve(P, 3, kBezier3), stack);
    }
    const Curve *s0 = I.get()[0];
    // The rows are built by hand because adjacent_to goes through wz and plain_point, which would
    // give the points a z. The derivative at u = 1 is 3 (0.1 j, 0.4 + 0.05 j) in column j.
    std::vector<std::vector<ControlPoint>> rows;
    for (int i = 0; i < 4; ++i) {
        std::vector<ControlPoint> row;
        for (long j = 0; j <= 3; ++j) {
            const ControlPoint &P = s0->pol->Pw[j];
            row.push_back(flat(P.wx + (i - 3) * 0.1 * j, P.wy + (i - 3) * (0.4 + 0.05 * j)));
        }
        rows.push_back(row);
    }
    TestSurface A(rows, 3, 3, kBezier3, kBezier3);
    I.set_surface(0, A, 2, 1, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    EXPECT_EQ(out.net->n, 4);
    for (double v : {0.0, 0.3, 0.7, 1.0}) {
        const Point a = du_at_end(&out, 0, v), b = du_at_end(A.get(), 1, v);
        EXPECT_NEAR(a.x, b.x, 1e-6) << v;
        EXPECT_NEAR(a.y, b.y, 1e-6) << v;
        // The bound is looser than for the points below because the difference quotient divides
        // rounding errors by 2e-4.
        EXPECT_NEAR(a.z, 0.0, 1e-9) << v;
        for (double u : {0.0, 0.4, 1.0}) {
            const Point P = reference_point(&out, u, v, u >= 1 ? 2 : 1, v >= 1 ? 2 : 1);
            EXPECT_NEAR(P.z, 0.0, 1e-12) << u << " " << v;
        }
    }
}

TEST_F(TangentSkin, DirectionTwoIsDirectionOneTransposed) {
    Surface result[2];
    // The stack stands outside the loop because both result surfaces live on it and are compared
    // afterwards. The inputs are built anew in each pass, since the call changes them.
    Stack stack;
    for (short direction : {1, 2}) {
        Inputs I;
        wavy_family(I, 3, stack);
        auto A = adjacent_to(I.get()[0], 3, [](long j) {
            return Point{0.1 * j, 0.05, -0.4 - 0.05 * j};
        });
        I.set_surface(0, *A, 2, 1, stack);  // turned to side 4 for direction 2
        U_inisur(&result[direction - 1]);
        ASSERT_EQ(I.call(&result[direction - 1], stack, stack, 3, 0, direction), 0);
    }
    const Surface &a = result[0], &b = result[1];
    // The sizes are asserted before the loops, which index the second net with the first one's
    // bounds. Control points may differ by rounding, but the knots must be equal.
    ASSERT_EQ(a.net->n, b.net->m);
    ASSERT_EQ(a.net->m, b.net->n);
    EXPECT_EQ(a.p, b.q);
    EXPECT_EQ(a.q, b.p);
    for (long i = 0; i <= a.net->n; ++i)
        for (long j = 0; j <= a.net->m; ++j)
            EXPECT_LT(kwskin::distance(a.net->Pw[i][j], b.net->Pw[j][i]), 1e-12);
    for (long k = 0; k <= a.uknt->m; ++k) EXPECT_EQ(a.uknt->U[k], b.vknt->U[k]);
    for (long k = 0; k <= a.vknt->m; ++k) EXPECT_EQ(a.vknt->U[k], b.uknt->U[k]);
}

// ---- boundary curves -------------------------------------------------------------

TestCurve first_boundary() {
    // Five control points on one interior knot 0.5. last_boundary has the same degree and knots,
    // as the pair must: curves with different control point counts are refused.
    return TestCurve({plain_point(0, 0, 0), plain_point(0.2, 0.1, 0.5), plain_point(-0.1, 0, 1.2),
                      plain_point(0.1, -0.1, 1.8), plain_point(0, 0, 2.5)},
                     3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}
TestCurve last_boundary() {
    return TestCurve({plain_point(3, 0, 0), plain_point(3.1, 0.2, 0.6), plain_point(2.9, 0.1, 1.1),
                      plain_point(3.2, 0, 1.9), plain_point(3, 0, 2.4)},
                     3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
}

TEST_F(TangentSkin, BoundaryCurvesAreTheEndColumnsAndKeepTheirKnots) {
    TestCurve C0 = first_boundary(), C1 = last_boundary();
    // A tolerance of 10 exceeds the extent of the whole model, so it would let any interior knot
    // go. The knot 0.5 must survive even then, because the boundary curves need it.
    for (double tol : {0.0, 10.0}) {
        SCOPED_TRACE(tol);
        Stack stack;
        Inputs I;
        I.params = {0, 0.3, 0.7, 1};
        // The section ends are points of the curves at the section parameters. An end that lies
        // off its curve by more than the tolerance is refused.
        family_between(I, I.params, [&](double t) { return reference_point(C0.get(), t, t >= 1 ? 2 : 1); },
                       [&](double t) { return reference_point(C1.get(), t, t >= 1 ? 2 : 1); }, stack);
        I.set_curve(0, C0, stack);
        I.set_curve(1, C1, stack);
        Surface out;
        U_inisur(&out);
        // Degree 1 is requested on purpose of the check below: with boundary curves the degree
        // across comes from them.
        ASSERT_EQ(I.call(&out, stack, stack, 1, tol), 0);
        EXPECT_EQ(out.p, 3);  // the boundary curves' degree
        bool hasHalf = false;
        for (long k = 0; k <= out.uknt->m; ++k) hasHalf = hasHalf || out.uknt->U[k] == 0.5;
        EXPECT_TRUE(hasHalf);
        // With knot removal allowed, the net may have another size and the sections need not be
        // met to 1e-10, so the exact checks apply to tolerance 0.
        if (tol > 0) continue;
        // Four sections at degree 3 alone would give four control points and no interior knot;
        // inserting 0.5 makes five, matching the curves.
        ASSERT_EQ(out.net->n, 4);  // the skin gained the curves' knot 0.5
        for (long i = 0; i <= 4; ++i) {
            // Columns 0 and 3 are the first and last, as the sections have four control points.
            // The comparison is bitwise: the curves' points are taken over, not recomputed.
            EXPECT_TRUE(kwtools::same_bits(out.net->Pw[i][0], C0.points()[i])) << i;
            EXPECT_TRUE(kwtools::same_bits(out.net->Pw[i][3], C1.points()[i])) << i;
        }
        expect_sections_on_skin(&out, I.get(), I.params, 1e-10);
    }
}

// ---- magnitudes ---------------------------------------------------------------

// Both boundary curves leave along z; the adjacent surface below section 0
// is a translation along z, so its derivative curve is one point.
struct ZFamily {
    // The first leg has length 0.3, so the end derivative is 3 * 0.3 = 0.9 along z; for C1 it is 3
    // * 0.4 = 1.2. The tests on magnitudes rest on these two numbers.
    TestCurve C0{{plain_point(0, 0, 0), plain_point(0, 0, 0.3), plain_point(0.1, 0, 0.7),
                  plain_point(0, 0, 1)},
                 3, kBezier3};
    TestCurve C1{{plain_point(2, 0, 0), plain_point(2, 0, 0.4), plain_point(2.2, 0.1, 0.8),
                  plain_point(2, 0, 1.2)},
                 3, kBezier3};
    // The original stays here for comparison, since the routine gets a copy.
    std::unique_ptr<TestSurface> A;

    void fill(Inputs &I, short mode, AllocationStack *stack) {
        I.params = {0, 0.35, 0.7, 1};
        family_between(I, I.params, [&](double t) { return reference_point(C0.get(), t, t >= 1 ? 2 : 1); },
                       [&](double t) { return reference_point(C1.get(), t, t >= 1 ? 2 : 1); }, stack);
        if (!I.ok) return;  // a copy failed under a heap-failure run
        // The derivative is 1.5 along z at each column, against 0.9 and 1.2 from the curves. Mode
        // 1 must therefore refuse this surface, and mode 2 must scale it.
        A = adjacent_to(I.get()[0], 3, [](long) { return Point{0, 0, 0.5}; });
        I.set_surface(0, *A, 2, mode, stack);
        I.set_curve(0, C0, stack);
        I.set_curve(1, C1, stack);
    }
};

TEST_F(TangentSkin, AModeOneDerivativeThatMatchesTheBoundaryCurvesIsKept) {
    // The adjacent surface leaves section 0 along z with 3 (0.3 + j / 30)
    // at column j: 0.9 and 1.2 at the corners, the boundary curves' own end
    // derivatives. The skin keeps it unchanged and the sections' degree.
    Stack stack;
    Inputs I;
    ZFamily Z;
    Z.fill(I, 1, stack);
    // The surface from fill does not match the curves, so it is replaced before the call. Section
    // 0 is still untouched at this point, so it can serve as the common row again.
    Z.A = adjacent_to(I.get()[0], 3, [](long j) { return Point{0, 0, 0.3 + j / 30.0}; });
    I.set_surface(0, *Z.A, 2, 1, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    EXPECT_EQ(out.q, 3);
    for (double v : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        const Point a = du_at_end(&out, 0, v), b = du_at_end(Z.A->get(), 1, v);
        EXPECT_LT(gap(a, b), 1e-6) << v;
    }
    EXPECT_LT(gap(du_at_end(&out, 0, 0), Point{0, 0, 0.9}), 1e-6);
    EXPECT_LT(gap(du_at_end(&out, 0, 1), Point{0, 0, 1.2}), 1e-6);
}

TEST_F(TangentSkin, BothBoundaryCurvesScaleTheDerivativeLinearlyAndRaiseTheSections) {
    Stack stack;
    Inputs I;
    ZFamily Z;
    Z.fill(I, 2, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    // A cubic derivative curve times a linear scale has degree 4. The net has one degree along the
    // sections, so all of them are raised, in place on the input stack.
    for (long k = 0; k <= 3; ++k) EXPECT_EQ(I.get()[k]->p, 4);
    EXPECT_EQ(out.q, 4);
    // The derivative along section 0 keeps the direction z and runs
    // linearly from |C0'(0)| = 0.9 to |C1'(0)| = 1.2.
    for (double v : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        const Point d = du_at_end(&out, 0, v);
        EXPECT_NEAR(d.x, 0, 1e-6) << v;
        EXPECT_NEAR(d.y, 0, 1e-6) << v;
        EXPECT_NEAR(d.z, 0.9 + 0.3 * v, 1e-6) << v;
    }
    // The boundary curves are the skin's end iso-curves.
    for (int i = 0; i <= 10; ++i) {
        const double u = i / 10.0;
        const short su = i == 10 ? 2 : 1;
        // Points are compared at equal u, so the parameter along the boundary curve must be kept
        // as well as its shape.
        EXPECT_LT(gap(reference_point(&out, u, 0, su, 1), reference_point(Z.C0.get(), u, su)), 1e-12);
        EXPECT_LT(gap(reference_point(&out, u, 1, su, 2), reference_point(Z.C1.get(), u, su)), 1e-12);
    }
}

TEST_F(TangentSkin, OneMultipliedSideRaisesTheOther) {
    Stack stack;
    Inputs I;
    // First points along z over length 3, last points over length 6.
    const std::vector<double> z{0, 1, 2, 3};
    family_between(I, z, [](double s) { return Point{0, 0, s}; },
                   [](double s) { return Point{2, 0, 2 * s}; }, stack);
    // Below section 0: corner derivatives of size 3 and 6, matching the
    // section-end polygons (kept). Above section n: size 0.3 (adapted).
    auto A = adjacent_to(I.get()[0], 3, [](long j) { return Point{0, 0, 1 + j / 3.0}; });
    // Here section n is row 0, so B leaves it at u = 0 with 3 * 0.1 = 0.3 in each column. The
    // polygons ask for 3 and 6, so the scale is linear, from 10 to 20.
    auto B = adjacent_to(I.get()[3], 0, [](long) { return Point{0, 0, 0.1}; });
    I.set_surface(0, *A, 2, 2, stack);
    I.set_surface(1, *B, 1, 2, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    // Four sections and one cross derivative at each end make six control points across.
    EXPECT_EQ(out.net->n, 5);
    EXPECT_EQ(out.q, 4);
    for (double v : {0.0, 0.3, 0.6, 1.0}) {
        // The kept side has to go to degree 4 along with the scaled one, and its derivative must
        // not change by that.
        EXPECT_LT(gap(du_at_end(&out, 0, v), du_at_end(A->get(), 1, v)), 1e-6) << v;
        const Point d = du_at_end(&out, 1, v);
        EXPECT_LT(gap(d, Point{0, 0, 3 + 3 * v}), 1e-6) << v;
    }
}

TEST_F(TangentSkin, WithoutBoundaryCurvesTheCornerRatiosChooseTheRule) {
    const std::vector<double> z{0, 1, 2, 3};
    const struct {
        const char *what;
        double lastRise;  // last points rise by lastRise per section (first ones by 1)
        double size0, size1;  // corner derivative sizes of the adjacent surface
        double factor;    // of the adjacent surface's derivative
    } cases[] = {
        // Corner ratios 0.95 against the polygon lengths 3 and 6: kept.
        {"kept", 2.0, 2.85, 5.7, 1.0},
        // Ratios 0.5, polygon lengths 3 and 3.3 within 0.88: the mean of
        // 3 / 1.5 and 3.3 / 1.5.
        {"one factor", 1.1, 1.5, 1.5, 2.1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Stack stack;
        Inputs I;
        const double rise = k.lastRise;
        family_between(I, z, [](double s) { return Point{0, 0, s}; },
                       [rise](double s) { return Point{2, 0, rise * s}; }, stack);
        // The sizes become offsets by dividing by 3, the factor of a cubic's end derivative. The
        // offset runs linearly over the columns, so the size runs linearly from size0 to size1
        // along the section.
        const double a = k.size0 / 3, b = k.size1 / 3;
        auto A = adjacent_to(I.get()[0], 3, [a, b](long j) { return Point{0, 0, a + (b - a) * j / 3.0}; });
        I.set_surface(0, *A, 2, 2, stack);
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(I.call(&out, stack, stack), 0);
        EXPECT_EQ(out.q, 3);  // no linear scale: the sections keep their degree
        for (double v : {0.0, 0.4, 1.0}) {
            const Point want = du_at_end(A->get(), 1, v);
            const Point got = du_at_end(&out, 0, v);
            // In the second case 3 / 3.3 = 0.909 is above 0.88, so one factor serves both corners:
            // 2.1 * 1.5 = 3.15, between the polygon lengths 3 and 3.3.
            EXPECT_LT(gap(got, Point{k.factor * want.x, k.factor * want.y, k.factor * want.z}), 1e-6)
                << v;
        }
    }
}

// ---- rational inputs ------------------------------------------------------------

// Quarter circles of radius 1 about the z axis in the planes z = 3 t_k,
// with first weight 2 (the shape of the standard arc), and the line of
// their first points.
struct ArcFamily {
    // At parameter t the line is at z = 3t, which is where the section of that parameter starts.
    // Its weights are 1, so a first weight of 2 on the sections has to be adapted.
    TestCurve line{{plain_point(1, 0, 0), plain_point(1, 0, 3)}, 1, {0, 0, 1, 1}};
    void fill(Inputs &I, AllocationStack *stack, double firstWeight = 2.0) {
        I.params = {0, 1.0 / 3, 2.0 / 3, 1};
        // A first weight of 2 gives w1 = 1, and a first weight of 1 gives the usual 0.7071. Both
        // keep the ratio at 1/2, so the curve is a circle either way and just its parametrization
        // differs.
        const double w1 = std::sqrt(0.5 * firstWeight);  // w1^2 / (w0 w2) = 1/2
        for (double t : I.params)
            I.add_section(TestCurve({weighted_point(1, 0, 3 * t, firstWeight),
                                     weighted_point(1, 1, 3 * t, w1), weighted_point(0, 1, 3 * t, 1)},
                                    2, {0, 0, 0, 1, 1, 1}),
                          stack);
        I.set_curve(0, line, stack);
    }
};

// The distance is measured from the z axis, so the height of the section plays no part. It samples
// 51 points and expects the parameter range 0 to 1.
double worst_radius_error(Curve *c) {
    double worst = 0;
    for (int i = 0; i <= 50; ++i) {
        const Point P = reference_point(c, i / 50.0, i == 50 ? 2 : 1);
        worst = std::max(worst, std::fabs(std::hypot(P.x, P.y) - 1));
    }
    return worst;
}

TEST_F(TangentSkin, SectionEndWeightsAreMatchedToTheBoundaryCurveWithTheShapeKept) {
    Stack stack;
    Inputs I;
    ArcFamily F;
    F.fill(I, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    for (long k = 0; k <= 3; ++k) {
        Curve *s = I.get()[k];
        EXPECT_NEAR(s->pol->Pw[0].w, 1.0, 1e-12) << k;  // the line's weight
        // Lowering the first weight from 2 to 1 by itself would make w1^2 / (w0 w2) equal to 1,
        // which is no longer a circle. The other weights or the parameter must compensate, and the
        // radius shows whether they did.
        EXPECT_LT(worst_radius_error(s), 1e-12) << k;
        EXPECT_LT(gap(euclid(s->pol->Pw[0]), Point{1, 0, 3 * I.params[k]}), 1e-12);
    }
    expect_sections_on_skin(&out, I.get(), I.params, 1e-10);
}

TEST_F(TangentSkin, ASectionEndOffItsBoundaryCurveIsRefused) {
    Stack stack;
    Inputs I;
    ArcFamily F;
    // The line has weight 1, so wx is its x coordinate. The shift must come before fill, which
    // copies the line; the sections do not depend on it and stay at x = 1.
    for (ControlPoint &P : F.line.points()) P.wx += 2 * MTOL;
    F.fill(I, stack);
    Surface out;
    U_inisur(&out);
    EXPECT_EQ(I.call(&out, stack, stack), 1);
    expect_error(14, "N_ASCSBC");
}

TEST_F(TangentSkin, AnEndTangentTowardsTheOriginShiftsAndEverythingComesBack) {
    Stack stack;
    Inputs I;
    // The line runs along the x axis, so its extension passes through the origin and its tangent
    // is parallel to the position vector of each of its points.
    TestCurve line({plain_point(1, 0, 0), plain_point(2, 0, 0)}, 1, {0, 0, 1, 1});
    I.params = {0, 0.4, 0.7, 1};
    // The weighted control points are saved because the routine works on the inputs in place. They
    // must return to within 1e-12; moving there and back may leave rounding, so bits are not
    // compared.
    std::vector<std::vector<ControlPoint>> before;
    for (double t : I.params) {
        const double x = 1 + t;
        std::vector<ControlPoint> P{weighted_point(x, 0, 0, 1), weighted_point(x, 1, 0, 0.8),
                                    weighted_point(x, 1, 1, 1)};
        before.push_back(P);
        I.add_section(TestCurve(P, 2, {0, 0, 0, 1, 1, 1}), stack);
    }
    I.set_curve(0, line, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    for (long k = 0; k <= 3; ++k)
        for (long j = 0; j <= 2; ++j) {
            EXPECT_LT(kwskin::distance(I.get()[k]->pol->Pw[j], before[k][j]), 1e-12) << k << j;
        }
    for (long i = 0; i <= 1; ++i) {
        EXPECT_LT(gap(euclid(I.curves[0].pol->Pw[i]), euclid(line.points()[i])), 1e-12);
        // The index is 0 for i = 0 and the last row for i = 1, so this reads the two corners of
        // the skin on the line.
        EXPECT_LT(gap(euclid(out.net->Pw[i * out.net->n][0]), euclid(line.points()[i])), 1e-12);
    }
    expect_sections_on_skin(&out, I.get(), I.params, 1e-10);
}

// A rational adjacent surface below section 0 along the line of first
// points, its inner rows re-weighted, so that its strip must be cut.
struct ArcWithSurface {
    ArcFamily F;
    std::unique_ptr<TestSurface> A;
    void fill(Inputs &I, AllocationStack *stack) {
        F.fill(I, stack, 1.0);
        std::vector<std::vector<ControlPoint>> rows;
        const double c = std::sqrt(0.5);
        for (int i = 0; i < 4; ++i) {
            // The rows lie at z = -8, -6, -4 with weight factor 1.5 and at z = 0 with factor 1,
            // the last being section 0. The jump in weight enters the end derivative: along the
            // line it is 3 * 1.5 * 4 = 18, while the line's own is 3.
            const double z = i == 3 ? 0 : -4 - 2 * (2 - i), s = i == 3 ? 1 : 1.5;
            rows.push_back({weighted_point(1, 0, z, s), weighted_point(1, 1, z, s * c),
                            weighted_point(0, 1, z, s)});
        }
        A = std::make_unique<TestSurface>(rows, 3, 2, kBezier3, std::vector<double>{0, 0, 0, 1, 1, 1});
        I.set_surface(0, *A, 2, 2, stack);
    }
};

TEST_F(TangentSkin, ARationalStripIsCutAlongASingleBoundaryCurve) {
    Stack stack;
    Inputs I;
    ArcWithSurface W;
    W.fill(I, stack);
    Surface out;
    U_inisur(&out);
    ASSERT_EQ(I.call(&out, stack, stack), 0);
    // Four sections and one cross derivative make five control points across.
    EXPECT_EQ(out.net->n, 4);
    expect_sections_on_skin(&out, I.get(), I.params, 1e-10);
}

// ---- refusals and heap failures ------------------------------------------------------

TEST_F(TangentSkin, RefusalsWithTheirCodes) {
    const struct {
        const char *what;
        // The code and the name are those of the routine that reports the error. An invalid side
        // is found while the adjacent surface is being turned, hence N_ASCADF in that case.
        long code;
        const char *name;
        std::function<short(Inputs &, Surface *, AllocationStack *)> run;
    } cases[] = {
        {"direction 3", 13, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             wavy_family(I, 3, s);
             return I.call(out, s, s, 3, 0, 3);
         }},
        {"one section", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             wavy_family(I, 0, s);
             return I.call(out, s, s);
         }},
        {"unequal sections taken as compatible", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             // Three sections have five control points and the added one has four, yet the last
             // argument of the call declares them compatible.
             wavy_family(I, 2, s);
             I.add_section(TestCurve({plain_point(0, 0, 5), plain_point(1, 0, 5), plain_point(2, 1, 5),
                                      plain_point(3, 0, 5)},
                                     3, kBezier3),
                           s);
             return I.call(out, s, s, 3, 0, 1, nullptr, 1);
         }},
        {"knots of the wrong length", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             wavy_family(I, 3, s);
             // Nine knots, last index 8; four sections at degree 3 need last index 3 + 3 + 1 = 7.
             static std::vector<double> K{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
             static KnotVector knots{8, K.data()};
             return I.call(out, s, s, 3, 0, 1, &knots);
         }},
        {"boundary curves without params", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             static TestCurve C = first_boundary();
             wavy_family(I, 3, s);
             I.set_curve(0, C, s);
             return I.call(out, s, s);
         }},
        {"a bad junction side", 14, "N_ASCADF",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             wavy_family(I, 3, s);
             static auto A = adjacent_to(I.get()[0], 3, [](long) { return Point{0, 0, -1}; });
             I.set_surface(0, *A, 0, 1, s);
             return I.call(out, s, s);
         }},
        {"an adjacent surface without its side", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             wavy_family(I, 3, s);
             static auto A = adjacent_to(I.get()[0], 3, [](long) { return Point{0, 0, -1}; });
             I.set_surface(0, *A, 2, 1, s);
             // The side set above is valid, but null is passed in place of the sides. Inputs::call
             // cannot do that, so the routine is called directly.
             return N_ascsbc(I.get(), I.n(), I.adjacent(), 0, I.modes, nullptr, nullptr, 3, 0, 1,
                             nullptr, nullptr, out, s, s);
         }},
        {"a derivative of size 0 at a corner", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             wavy_family(I, 3, s);
             // The derivative vanishes at the corner v = 0, and mode 2 would have to scale a
             // vector of size 0 to a prescribed length.
             static auto A = adjacent_to(I.get()[0], 3, [](long j) {
                 return Point{0, 0, j == 0 ? 0.0 : -1.0};
             });
             I.set_surface(0, *A, 2, 2, s);
             return I.call(out, s, s);
         }},
        {"mode 1 against the boundary curves' derivatives", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             static ZFamily Z;
             Z.fill(I, 1, s);
             return I.call(out, s, s);
         }},
        {"boundary curves of different counts", 14, "N_ASCSBC",
         [](Inputs &I, Surface *out, AllocationStack *s) {
             static TestCurve C0 = first_boundary();
             // This curve has a second interior knot, 0.8, and so six control points against five.
             // The section ends are taken from both curves, so they do not cause the refusal.
             static TestCurve C1({plain_point(3, 0, 0), plain_point(3.1, 0.2, 0.6),
                                  plain_point(2.9, 0.1, 1.1), plain_point(3.2, 0, 1.9),
                                  plain_point(3.1, 0, 2.1), plain_point(3, 0, 2.4)},
                                 3, {0, 0, 0, 0, 0.5, 0.8, 1, 1, 1, 1});
             I.params = {0, 0.3, 0.7, 1};
             family_between(I, I.params,
                            [&](double t) { return reference_point(C0.get(), t, t >= 1 ? 2 : 1); },
                            [&](double t) { return reference_point(C1.get(), t, t >= 1 ? 2 : 1); }, s);
             I.set_curve(0, C0, s);
             I.set_curve(1, C1, s);
             return I.call(out, s, s);
         }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // SetUp runs once for the whole table, so the error of the previous case has to be cleared
        // here.
        E_clrerr();
        Stack stack;
        Inputs I;
        Surface out;
        U_inisur(&out);
        EXPECT_EQ(k.run(I, &out, stack), 1);
        expect_error(k.code, k.name);
    }
}

TEST_F(TangentSkin, HeapFailures) {
    // Inputs are built inside the body, on the stack it is given, so each run starts afresh and
    // the copies are exposed to failures too. This family goes through the linear scale and the
    // degree raising.
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        Inputs I;
        ZFamily Z;
        Z.fill(I, 2, stack);
        Surface out;
        U_inisur(&out);
        return I.call(&out, stack, stack) != 0;
    });
    // The second family covers the rational path with a single boundary curve. Its surface is
    // built from constants and not from a copied section, so its fill needs no early return.
    kwtest::for_each_heap_failure([](AllocationStack *stack) {
        Inputs I;
        ArcWithSurface W;
        W.fill(I, stack);
        Surface out;
        U_inisur(&out);
        return I.call(&out, stack, stack) != 0;
    });
}

}  // namespace
