// Greedy knot removal from surfaces: the removal bound of one knot is the
// largest curve bound of the columns or rows it is measured on, exactly
// inserted knots come out again, random surfaces move by no more than the
// tolerance, keep lists hold their knots, and bad input is refused.
#include "tools/tool_fixtures.h"

#include <cfloat>
#include <limits>
#include <string>

#include "support/alloc_failure.h"

namespace {

using namespace kwtools;

using SurfaceRemovalTest = ToolTest;

// Column c (direction 1) or row c (direction 2) of a net as a curve.
TestCurve line_curve(Surface *s, short dir, long c) {
    std::vector<ControlPoint> P;
    // Fixing the second index walks down a column, so the curve takes the u degree and the u
    // knots. The points and knots are copied, and the curve can be used without touching the
    // surface.
    if (dir == 1) {
        for (long i = 0; i <= s->net->n; ++i) P.push_back(s->net->Pw[i][c]);
        return TestCurve(std::move(P), s->p,
                         std::vector<double>(s->uknt->U, s->uknt->U + s->uknt->m + 1));
    }
    // Fixing the first index walks along a row, which belongs to the v degree and the v knots.
    for (long j = 0; j <= s->net->m; ++j) P.push_back(s->net->Pw[c][j]);
    return TestCurve(std::move(P), s->q, std::vector<double>(s->vknt->U, s->vknt->U + s->vknt->m + 1));
}

// Gives the expected value by a separate route: each line becomes a curve, the curve routine
// measures it, and the largest result wins. Starting from -1 means that an empty range from > to
// returns -1, the same answer the surface routine gives for an empty range.
double largest_curve_bound(Surface *s, short dir, long r, long mult, long from, long to) {
    double worst = -1.0;
    for (long c = from; c <= to; ++c) {
        TestCurve curve = line_curve(s, dir, c);
        double b = -1.0;
        EXPECT_EQ(N_toocrb(curve.get(), r, mult, &b), 0);
        worst = std::max(worst, b);
    }
    return worst;
}

std::vector<double> uknots(const Surface *s) {
    return std::vector<double>(s->uknt->U, s->uknt->U + s->uknt->m + 1);
}
std::vector<double> vknots(const Surface *s) {
    return std::vector<double>(s->vknt->U, s->vknt->U + s->vknt->m + 1);
}

TEST_F(SurfaceRemovalTest, BoundIsTheLargestBoundOfTheLines) {
    for (const SurfaceKind &kind : kSurfaceKinds) {
        SCOPED_TRACE(kind.label);
        TestSurface surface = kind.make();
        Surface *s = surface.get();
        for (short dir : {1, 2}) {
            const double *U = dir == 1 ? s->uknt->U : s->vknt->U;
            const long d = dir == 1 ? s->p : s->q;
            const long N = dir == 1 ? s->net->n : s->net->m;
            const long lines = dir == 1 ? s->net->m : s->net->n;
            // Visits each distinct interior knot once, with r as the index of its last copy. For
            // the knots 0,0,0,0,0.3,0.3,0.6,1,1,1,1 with d = 3 and N = 6, the first round gives r
            // = 5 and mult = 2, the second r = 6 and mult = 1. The test r < N keeps the run from
            // entering the end knots.
            for (long i = d + 1; i <= N;) {
                long r = i;
                while (r < N && U[r] == U[r + 1]) ++r;
                const long mult = r - i + 1;
                i = r + 1;
                SCOPED_TRACE("direction " + std::to_string(dir) + " r " + std::to_string(r));
                const double expected = largest_curve_bound(s, dir, r, mult, 0, lines);
                // DBL_MAX marks a slot that holds no bound yet, so the first call must replace it
                // instead of taking the maximum with it. The repeated call then starts from a real
                // bound and must leave it as it is.
                double slot = DBL_MAX;
                ASSERT_EQ(N_toosrb(s, r, mult, 0, lines, dir, &slot), 0);
                EXPECT_DOUBLE_EQ(slot, expected);
                ASSERT_EQ(N_toosrb(s, r, mult, 0, lines, dir, &slot), 0);  // repeat
                EXPECT_DOUBLE_EQ(slot, expected);
                // A held value takes part in the maximum.
                for (double held : {0.5 * expected, 2.0 * expected + 1.0}) {
                    // Half the expected bound must be raised to the expected one, while the larger
                    // value must stay. The added 1.0 keeps the second value above the bound even
                    // when that bound is zero.
                    double v = held;
                    ASSERT_EQ(N_toosrb(s, r, mult, 0, lines, dir, &v), 0);
                    EXPECT_DOUBLE_EQ(v, std::max(held, expected));
                }
                // A part of the lines, with the caller's work arrays.
                double L[16], Lc[16], R[16], Rc[16];
                ControlPoint T[16];
                double part = DBL_MAX;
                // The fast variant gets all its work arrays from the caller, so the heap request
                // count has to be zero after the call.
                knotwork::detail::set_heap_failure(0);
                ASSERT_EQ(N_toosrb_fast(s, r, mult, 1, 2, dir, &part, L, Lc, R, Rc, T), 0);
                EXPECT_EQ(knotwork::detail::heap_requests(), 0);
                EXPECT_DOUBLE_EQ(part, largest_curve_bound(s, dir, r, mult, 1, 2));
                // An empty range measures nothing.
                double empty = DBL_MAX;
                ASSERT_EQ(N_toosrb(s, r, mult, 3, 2, dir, &empty), 0);
                // The unset mark must not survive an empty range, since a later reader would take
                // DBL_MAX for an enormous bound; it turns into -1.
                EXPECT_EQ(empty, -1.0);
                // A slot that already holds a bound keeps it when no line is measured, because the
                // maximum with nothing is the held value.
                double kept = 0.25;
                ASSERT_EQ(N_toosrb_fast(s, r, mult, 3, 2, dir, &kept, L, Lc, R, Rc, T), 0);
                EXPECT_EQ(kept, 0.25);
            }
        }
    }
}

TEST_F(SurfaceRemovalTest, BoundRefusesBadArguments) {
    TestSurface surface = uneven_bicubic();  // p = 3, n = 6; q = 2, m = 5
    Surface *s = surface.get();
    struct Case {
        const char *label;
        long r, mult, first, last;
        short dir;
        long code;
    };
    // For u the last copy r must lie in 4 to 6, the multiplicity s in 1 to 3 and the lines in 0 to
    // 5. For v the lines are rows, so their last index is 6 and a range up to 7 is too long. Code
    // 7 covers both r and the line range.
    const Case cases[] = {
        {"direction 0", 5, 2, 0, 5, 0, 13},
        {"direction 3", 5, 2, 0, 5, 3, 13},
        {"r at the degree", 3, 1, 0, 5, 1, 7},
        {"r above n", 7, 1, 0, 5, 1, 7},
        {"s 0", 5, 0, 0, 5, 1, 14},
        {"s above the degree", 5, 4, 0, 5, 1, 14},
        {"range below 0", 5, 2, -1, 5, 1, 7},
        {"range past the net", 5, 2, 0, 6, 1, 7},
        {"v range past the net", 3, 1, 0, 7, 2, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        double slot = 0.5;
        E_clrerr();
        EXPECT_EQ(N_toosrb(s, c.r, c.mult, c.first, c.last, c.dir, &slot), 1);
        expect_error(c.code, "N_TOOSRB");
        EXPECT_EQ(slot, 0.5);
    }
    // A refusal treats an unset slot differently from a held one: DBL_MAX becomes -1.0, where the
    // 0.5 above stayed.
    double slot = DBL_MAX;
    EXPECT_EQ(N_toosrb(s, 5, 2, 0, 5, 3, &slot), 1);
    EXPECT_EQ(slot, -1.0);
    slot = DBL_MAX;
    ASSERT_EQ(N_toosrb(s, 5, 2, 0, 5, 1, &slot), 0);
    EXPECT_DOUBLE_EQ(slot, largest_curve_bound(s, 1, 5, 2, 0, 5));
    // A failed heap request counts as a refusal too, so the held 0.125 must survive it. The return
    // value tells the helper whether this round failed.
    kwtest::for_each_heap_failure([&](AllocationStack *) {
        double v = 0.125;
        const bool failed = N_toosrb(s, 5, 2, 0, 5, 1, &v) != 0;
        if (failed) {
            EXPECT_EQ(v, 0.125);
        }
        return failed;
    });
}

// A copy of the surface on the stack refined in u by X and in v by Y.
Surface refined(Surface *s, std::vector<double> X, std::vector<double> Y, AllocationStack *stack) {
    Surface out = copy_on(s, stack);
    // An empty list skips its direction, so no knot vector is ever built from zero values. Both
    // refinements work in place on the copy, and the caller's surface stays as it was.
    if (!X.empty()) {
        kwtest::TestKnots knots(std::move(X));
        EXPECT_EQ(N_toosrf(&out, knots.get(), 1, &out, stack, stack), 0);
    }
    if (!Y.empty()) {
        kwtest::TestKnots knots(std::move(Y));
        EXPECT_EQ(N_toosrf(&out, knots.get(), 2, &out, stack, stack), 0);
    }
    // Only the struct is returned by value. Its net and knots belong to the stack passed in, so
    // the result must not be used after that stack is gone.
    return out;
}

// Equal here means equal sizes and stored coordinates within tol. The failing row and column are
// printed, since one wrong point often shows which line of the net went wrong.
void expect_same_net(const Surface *a, const Surface *b, double tol) {
    ASSERT_EQ(a->net->n, b->net->n);
    ASSERT_EQ(a->net->m, b->net->m);
    for (long i = 0; i <= a->net->n; ++i)
        for (long j = 0; j <= a->net->m; ++j) {
            const ControlPoint &P = a->net->Pw[i][j];
            const ControlPoint &Q = b->net->Pw[i][j];
            EXPECT_NEAR(P.wx, Q.wx, tol) << i << "," << j;
            EXPECT_NEAR(P.wy, Q.wy, tol) << i << "," << j;
            EXPECT_NEAR(P.wz, Q.wz, tol) << i << "," << j;
            EXPECT_NEAR(P.w, Q.w, tol) << i << "," << j;
        }
}

using SurfaceRemover = short (*)(Surface *, double, short, Surface *, AllocationStack *);
// Fits the routine with keep lists to the signature shared by the removers. Both lists are null
// with a last index of 0, so no knot is held.
short toosrk_none(Surface *in, double tol, short dir, Surface *out, AllocationStack *stack) {
    return N_toosrk(in, nullptr, 0, nullptr, 0, tol, dir, out, stack);
}
// The name is more than a label: tests pass it to expect_error, so it must equal the routine name
// that the remover reports.
struct RemoverCase {
    const char *name;
    SurfaceRemover remove;
};
// The order matters, because the random surface test picks entries 0 and 1 by index.
const RemoverCase kRemovers[] = {
    {"N_TOOSRA", N_toosra}, {"N_TOOSRR", N_toosrr}, {"N_TOOSRK", toosrk_none}};

TEST_F(SurfaceRemovalTest, ExactlyInsertedKnotsComeOutAgain) {
    // The value 0.5 occurs twice, so a knot inserted with multiplicity 2 has to come out
    // completely as well.
    const std::vector<double> X = {0.15, 0.5, 0.5, 0.85};
    const std::vector<double> Y = {0.3, 0.62};
    for (const SurfaceKind &kind : {kSurfaceKinds[0], kSurfaceKinds[2]}) {
        for (const RemoverCase &r : kRemovers) {
            SCOPED_TRACE(std::string(kind.label) + " " + r.name);
            TestSurface base = kind.make();
            Stack stack;
            Surface in = refined(base.get(), X, Y, stack);
            // These are the refined knots, taken before any removal. Removing in one direction
            // must leave the other direction refined, so u_only is compared with V and v_only with
            // U.
            const std::vector<double> V = vknots(&in);
            const std::vector<double> U = uknots(&in);
            Surface u_only;
            U_inisur(&u_only);
            ASSERT_EQ(r.remove(&in, 1e-9, 1, &u_only, stack), 0);
            EXPECT_EQ(uknots(&u_only), uknots(base.get()));
            EXPECT_EQ(vknots(&u_only), V);
            Surface v_only;
            U_inisur(&v_only);
            ASSERT_EQ(r.remove(&in, 1e-9, 2, &v_only, stack), 0);
            EXPECT_EQ(uknots(&v_only), U);
            EXPECT_EQ(vknots(&v_only), vknots(base.get()));
            // Direction 3 removes in both directions at once, here with the input as output. It
            // has to come last because the two calls before it need the refined surface.
            ASSERT_EQ(r.remove(&in, 1e-9, 3, &in, stack), 0);
            EXPECT_EQ(uknots(&in), uknots(base.get()));
            EXPECT_EQ(vknots(&in), vknots(base.get()));
            expect_same_net(&in, base.get(), 1e-12);
            for (short bad : {0, 4}) {
                E_clrerr();
                EXPECT_EQ(r.remove(&in, 1e-9, bad, &in, stack), 1);
                expect_error(13, r.name);
            }
        }
    }
}

TEST_F(SurfaceRemovalTest, RandomSurfacesMoveByNoMoreThanTheTolerance) {
    const double tol = 1e-3;
    std::vector<double> X;
    // Fifteen knots from 0.0665 to 0.9415 go into each direction. The net grows from last indices
    // 5 and 6 to 20 and 21.
    for (int i = 1; i < 16; ++i) X.push_back(i / 16.0 + 0.004);
    for (const RemoverCase &r : {kRemovers[0], kRemovers[1]}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(r.name) + " seed " + std::to_string(seed));
            TestSurface base = kwtest::bicubic_patch(5, 6);
            Stack stack;
            Surface in = refined(base.get(), X, X, stack);
            unsigned long long state = seed;
            // Rows 0 and n and columns 0 and m are left out, so the noise does not move the edges
            // of the patch.
            for (long i = 1; i < in.net->n; ++i)
                for (long j = 1; j < in.net->m; ++j) {
                    // The unsigned product wraps modulo 2^64, which C++ defines, so each seed
                    // gives the same surface on every platform.
                    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                    // The shift keeps 53 bits, and dividing by 2^53 gives a value in [0, 1). Less
                    // 0.5 and scaled, the change of wz stays within 1.5e-4, well below the
                    // tolerance of 1e-3, so many knots should still be removable.
                    in.net->Pw[i][j].wz += 3e-4 * (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5);
                }
            Surface out;
            U_inisur(&out);
            ASSERT_EQ(r.remove(&in, tol, 3, &out, stack), 0);
            // The last indices add up to 20 + 21 = 41 before the removal and must end below 37, so
            // at least five knots have to go. Without this check a remover that did nothing would
            // pass.
            EXPECT_LT(out.net->n + out.net->m, in.net->n + in.net->m - 4);
            // The tolerance limits the whole movement over both directions together, not the error
            // of each single removal.
            EXPECT_LE(surface_deviation(&in, &out, 0, 1, 0, 1, 60), tol);
        }
    }
}

TEST_F(SurfaceRemovalTest, NegativeOrNanToleranceRemovesNothing) {
    TestSurface base = uneven_bicubic();
    for (double tol : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        for (const RemoverCase &r : kRemovers) {
            Stack stack;
            // The inserted 0.45 and 0.6 could be removed exactly. If they stay, it is the
            // tolerance that held them.
            Surface in = refined(base.get(), {0.45}, {0.6}, stack);
            const auto net = net_of(&in);
            // The row pointer is compared as well as the values, so the remover may not even
            // replace the net by an equal copy when nothing is removed.
            ControlPoint **rows = in.net->Pw;
            ASSERT_EQ(r.remove(&in, tol, 3, &in, stack), 0);
            EXPECT_EQ(in.net->Pw, rows) << r.name;
            EXPECT_TRUE(same_net(&in, net)) << r.name;
        }
    }
}

TEST_F(SurfaceRemovalTest, KeepListsHoldTheirKnots) {
    TestSurface base = kwtest::bicubic_patch(9, 8);
    Surface *s = base.get();
    Stack stack;
    const double tol = 1e6;  // everything else goes
    Surface plain;
    U_inisur(&plain);
    // This is the reference for empty keep lists: the routine with lists must then give the same
    // net and the same u knots.
    ASSERT_EQ(N_toosra(s, tol, 3, &plain, stack), 0);
    Surface none;
    U_inisur(&none);
    ASSERT_EQ(N_toosrk(s, nullptr, 0, nullptr, 0, tol, 3, &none, stack), 0);
    EXPECT_TRUE(same_net(&none, net_of(&plain)));
    EXPECT_EQ(uknots(&none), uknots(&plain));
    // The input's own u knots keep every interior u knot.
    std::vector<double> U = uknots(s);
    Surface own;
    U_inisur(&own);
    // The length argument is the last index of the list, hence size - 1. Even with a tolerance of
    // 1e6 every listed knot has to stay, so the net comes back unchanged.
    ASSERT_EQ(N_toosrk(s, U.data(), static_cast<long>(U.size()) - 1, nullptr, 0, tol, 1, &own, stack), 0);
    EXPECT_EQ(uknots(&own), U);
    EXPECT_TRUE(same_net(&own, net_of(s)));
    // A value that is no knot holds the pass: neither it nor the next keeps.
    const double u5 = U[5], u6 = U[6];
    // The middle value lies between two knots and matches neither. The list is followed in order
    // and stops there, so u5 is kept but u6, although listed, is removed.
    std::vector<double> list = {0.0, u5, 0.5 * (u5 + u6), u6};
    Surface held;
    U_inisur(&held);
    ASSERT_EQ(N_toosrk(s, list.data(), 3, nullptr, 0, tol, 1, &held, stack), 0);
    EXPECT_EQ(uknots(&held), (std::vector<double>{0, 0, 0, 0, u5, 1, 1, 1, 1}));
    // A list of first knots only keeps nothing and reads nothing past it.
    std::vector<double> firsts = {0.0, 0.0};
    Surface all;
    U_inisur(&all);
    ASSERT_EQ(N_toosrk(s, firsts.data(), 1, nullptr, 0, tol, 1, &all, stack), 0);
    // With no interior knot left, the last row index equals the degree 3.
    EXPECT_EQ(all.net->n, 3);
    // The v list is not read for direction 1.
    Surface unread;
    U_inisur(&unread);
    // The address 16 is not meant to be read: any access to the v list would most likely crash the
    // test. Only the u direction is reduced, so the v knots must match the input.
    ASSERT_EQ(N_toosrk(s, nullptr, 0, reinterpret_cast<double *>(16), 5, tol, 1, &unread, stack), 0);
    EXPECT_EQ(unread.net->n, 3);
    EXPECT_EQ(vknots(&unread), vknots(s));
}

// A real bound above the not-removable mark (coordinates near 1e27) must
// not make the choice of direction loop.
TEST_F(SurfaceRemovalTest, HugeCoordinatesEndTheLoop) {
    TestSurface base = kwtest::bicubic_patch(4, 4);
    Surface *s = base.get();
    for (long i = 0; i <= 4; ++i)
        for (long j = 0; j <= 4; ++j) {
            ControlPoint &P = s->net->Pw[i][j];
            P.wx *= 1e27;
            P.wy *= 1e27;
            // The factor jumps between 0 and 4 from point to point: row 1, column 0 gives 7 % 5 =
            // 2, so 2e27. With such uneven heights, removing a knot costs an error of that same
            // enormous order.
            P.wz = 1e27 * ((i * 7 + j * 3) % 5);
        }
    for (const RemoverCase &r : kRemovers) {
        Stack stack;
        Surface out;
        U_inisur(&out);
        ASSERT_EQ(r.remove(s, 1.0, 3, &out, stack), 0) << r.name;
        // Last indices of 4 with degree 3 leave one interior knot in each direction. Neither fits
        // a tolerance of 1.0, so the loop must end with both still in place.
        EXPECT_EQ(out.net->n, 4);
        EXPECT_EQ(out.net->m, 4);
    }
}

TEST_F(SurfaceRemovalTest, MalformedSurfacesAreRefused) {
    for (const RemoverCase &r : kRemovers) {
        TestSurface base = uneven_bicubic();
        // The last knot index has to be n + p + 1 = 6 + 3 + 1 = 10. Lowering it to 9 breaks that
        // relation, which is reported with code 2.
        base.get()->uknt->m -= 1;
        Stack stack;
        Surface out;
        U_inisur(&out);
        E_clrerr();
        EXPECT_EQ(r.remove(base.get(), 1.0, 3, &out, stack), 1);
        expect_error(2, r.name);
        TestSurface runs = uneven_bicubic();
        double *U = runs.get()->uknt->U;
        // The interior u knots turn from 0.3, 0.3, 0.6 into 0.3, 0.6, 0.3. The sizes still agree,
        // so the check of the order has to find this one, with code 4. A fresh surface is used
        // because the first one is already damaged.
        std::swap(U[5], U[6]);  // decreasing knots
        E_clrerr();
        EXPECT_EQ(r.remove(runs.get(), 1.0, 3, &out, stack), 1);
        expect_error(4, r.name);
    }
}

TEST_F(SurfaceRemovalTest, HeapFailureLeavesTheInputUnchanged) {
    TestSurface base = rational_bicubic();
    for (const RemoverCase &r : kRemovers) {
        SCOPED_TRACE(r.name);
        Surface in;
        std::vector<std::vector<ControlPoint>> before;
        ControlPoint **rows = nullptr;
        long failures = 0;
        for_each_prepared_failure(
            [&](AllocationStack *stack) {
                in = refined(base.get(), {0.5}, {0.5}, stack);
                before = net_of(&in);
                rows = in.net->Pw;
            },
            [&](AllocationStack *stack) { return r.remove(&in, 1e-9, 3, &in, stack); },
            [&](long k, short status) {
                if (status == 0) return;  // a refused basis-maximum search
                ++failures;
                EXPECT_EQ(NERR.code, 15) << k;
                // A failing call may leave only two states: both removals done, or the input with
                // its old row pointer and values. A net reduced in just one direction misses the
                // sizes here and then also fails the comparison with the snapshot.
                if (in.net->n == base.get()->net->n && in.net->m == base.get()->net->m) {
                    EXPECT_LT(surface_deviation(&in, base.get(), 0, 1, 0, 1, 10), 1e-12);
                } else {
                    EXPECT_TRUE(in.net->Pw == rows && same_net(&in, before)) << k;
                }
            });
        // Rounds that succeed return early and check nothing, so this lower limit makes sure that
        // enough refused requests were really examined for each remover.
        EXPECT_GE(failures, 8);
    }
}

}  // namespace
