// Copy and compaction of the four spline records and of knot vectors: an
// empty target is allocated, a larger one reused, a smaller one refused
// with error 9 under the copying routine's name; compaction keeps every
// value and swaps the arrays on the stack.
#include "record_samples.h"

namespace {

using kwtest::StackTest;

long all_blocks(const AllocationStack &stack) {
    long count = 0;
    for (int list = 0; list < KW_STACK_LISTS; ++list) count += kwtest::list_length(stack, list);
    return count;
}

// Per record type: a sample with known values (markers included), the
// routines under test and an exact comparison.
template <class R>
struct Family;

template <>
struct Family<Curve> {
    static constexpr auto copy = U_curcop;
    static constexpr auto compact = U_curcmp;
    static constexpr const char *name = "U_CURCOP";
    // A 2-D rational quadratic with 5 control points (n 4, m 7).
    static Curve sample(AllocationStack *s) {
        std::vector<ControlPoint> P;
        for (int i = 0; i <= 4; ++i)
            P.push_back({1.0 * i, 0.5 * i * i, kwtest::kNoZ, 1.0 + 0.25 * i});
        return kwtest::make_curve(s, P, 2, {0, 0, 0, 0.25, 0.5, 1, 1, 1});
    }
    static void empty(Curve *r) { U_inicur(r); }
    static short allocate(Curve *r, long grow, AllocationStack *s) {
        return U_getcur(r, 4 + grow, 2, 7 + grow, s);
    }
    static short fits(Curve *r, long grow) { return E_cursto(r, 4 + grow, 7 + grow, "T") == 0; }
    static bool is_empty(Curve *r) { return U_iscurn(r) == 1; }
    static const void *storage(const Curve *r) { return r->pol->Pw; }
    static bool equal(const Curve *a, const Curve *b) { return kwtest::same_record(*a, *b); }
};

template <>
struct Family<CurveFunction> {
    static constexpr auto copy = U_cfncop;
    static constexpr auto compact = U_cfncmp;
    static constexpr const char *name = "U_CFNCOP";
    static CurveFunction sample(AllocationStack *s) {
        return kwtest::make_function(s, {3, -1, 0.125, 7, kwtest::kNoW}, 2);
    }
    static void empty(CurveFunction *r) { U_inicfn(r); }
    static short allocate(CurveFunction *r, long grow, AllocationStack *s) {
        return U_getcfn(r, 4 + grow, 2, 7 + grow, s);
    }
    static short fits(CurveFunction *r, long grow) {
        return E_cfnsto(r, 4 + grow, 7 + grow, "T") == 0;
    }
    static bool is_empty(CurveFunction *r) { return U_iscfnn(r) == 1; }
    static const void *storage(const CurveFunction *r) { return r->cvl->f; }
    static bool equal(const CurveFunction *a, const CurveFunction *b) {
        return kwtest::same_record(*a, *b);
    }
};

// Sizes of the surface samples: n 2, m 3, p 1, q 2, mu 4, mv 6.
template <>
struct Family<Surface> {
    static constexpr auto copy = U_surcop;
    static constexpr auto compact = U_surcmp;
    static constexpr const char *name = "U_SURCOP";
    static Surface sample(AllocationStack *s) {
        return kwtest::make_surface(s, 2, 3, 1, 2, [](long i, long j) {
            return ControlPoint{1.0 * i, 1.0 * j, 0.5 * i * j, kwtest::kNoW};
        });
    }
    static void empty(Surface *r) { U_inisur(r); }
    static short allocate(Surface *r, long grow, AllocationStack *s) {
        return U_getsur(r, 2 + grow, 3 + grow, 1, 2, 4 + grow, 6 + grow, s);
    }
    static short fits(Surface *r, long grow) {
        return E_sursto(r, 2 + grow, 3 + grow, 4 + grow, 6 + grow, "T") == 0;
    }
    static bool is_empty(Surface *r) { return U_issurn(r) == 1; }
    static const void *storage(const Surface *r) { return r->net->Pw; }
    static bool equal(const Surface *a, const Surface *b) { return kwtest::same_record(*a, *b); }
};

template <>
struct Family<SurfaceFunction> {
    static constexpr auto copy = U_sfncop;
    static constexpr auto compact = U_sfncmp;
    static constexpr const char *name = "U_SFNCOP";
    static SurfaceFunction sample(AllocationStack *s) {
        return kwtest::make_surface_function(s, 2, 3, 1, 2,
                                             [](long i, long j) { return i - 0.25 * j; });
    }
    static void empty(SurfaceFunction *r) { U_inisfn(r); }
    static short allocate(SurfaceFunction *r, long grow, AllocationStack *s) {
        return U_getsfn(r, 2 + grow, 3 + grow, 1, 2, 4 + grow, 6 + grow, s);
    }
    static short fits(SurfaceFunction *r, long grow) {
        return E_sfnsto(r, 2 + grow, 3 + grow, 4 + grow, 6 + grow, "T") == 0;
    }
    static bool is_empty(SurfaceFunction *r) { return U_issfnn(r) == 1; }
    static const void *storage(const SurfaceFunction *r) { return r->svl->f; }
    static bool equal(const SurfaceFunction *a, const SurfaceFunction *b) {
        return kwtest::same_record(*a, *b);
    }
};

template <class R>
class CopyTest : public StackTest {
protected:
    using F = Family<R>;
};

using RecordTypes = ::testing::Types<Curve, CurveFunction, Surface, SurfaceFunction>;
TYPED_TEST_SUITE(CopyTest, RecordTypes);

TYPED_TEST(CopyTest, CopyOntoAnEmptyRecordAllocatesExactlyItsSizes) {
    using F = typename TestFixture::F;
    TypeParam source = F::sample(&this->stack);
    TypeParam target;
    F::empty(&target);
    ASSERT_EQ(F::copy(&source, &target, &this->stack), 0);
    EXPECT_TRUE(F::equal(&source, &target));
    EXPECT_NE(F::storage(&target), F::storage(&source));
    EXPECT_TRUE(F::fits(&target, 0));
    EXPECT_FALSE(F::fits(&target, 1));  // nothing more than the source's sizes
}

TYPED_TEST(CopyTest, CopyOntoALargerRecordReusesItsArraysAndShortensIt) {
    using F = typename TestFixture::F;
    TypeParam source = F::sample(&this->stack);
    TypeParam target;
    F::empty(&target);
    ASSERT_EQ(F::allocate(&target, 3, &this->stack), 0);
    const void *before = F::storage(&target);
    const long blocks = all_blocks(this->stack);
    ASSERT_EQ(F::copy(&source, &target, &this->stack), 0);
    EXPECT_EQ(F::storage(&target), before);
    EXPECT_EQ(all_blocks(this->stack), blocks);  // nothing allocated
    EXPECT_TRUE(F::equal(&source, &target));
}

TYPED_TEST(CopyTest, CopyOntoASmallerRecordFailsWithError9AndLeavesIt) {
    using F = typename TestFixture::F;
    TypeParam source = F::sample(&this->stack);
    TypeParam target;
    F::empty(&target);
    ASSERT_EQ(F::allocate(&target, -1, &this->stack), 0);
    TypeParam witness;  // the target's contents before the call
    F::empty(&witness);
    ASSERT_EQ(F::copy(&target, &witness, &this->stack), 0);

    EXPECT_EQ(F::copy(&source, &target, &this->stack), 1);
    EXPECT_TRUE(kwtest::reported(9, F::name)) << NERR.code << " " << NERR.name;
    EXPECT_TRUE(F::equal(&target, &witness));
}

TYPED_TEST(CopyTest, CopyOntoItselfChangesNothing) {
    using F = typename TestFixture::F;
    TypeParam source = F::sample(&this->stack);
    TypeParam witness;
    F::empty(&witness);
    ASSERT_EQ(F::copy(&source, &witness, &this->stack), 0);
    ASSERT_EQ(F::copy(&source, &source, &this->stack), 0);
    EXPECT_TRUE(F::equal(&source, &witness));
}

TYPED_TEST(CopyTest, AllocationFailureLeavesTheEmptyTargetEmpty) {
    using F = typename TestFixture::F;
    TypeParam source = F::sample(&this->stack);
    TypeParam target;
    const long points = kwtest::for_each_heap_failure([&](AllocationStack *s) {
        F::empty(&target);
        const bool failed = F::copy(&source, &target, s) == 1;
        if (failed) {
            EXPECT_TRUE(F::is_empty(&target));
        }
        return failed;
    });
    EXPECT_GT(points, 0);
}

TYPED_TEST(CopyTest, CompactionAfterLoweringSizesKeepsEveryValue) {
    using F = typename TestFixture::F;
    TypeParam source = F::sample(&this->stack);
    TypeParam record;  // over-allocated, then filled with the sample's sizes
    F::empty(&record);
    ASSERT_EQ(F::allocate(&record, 2, &this->stack), 0);
    ASSERT_EQ(F::copy(&source, &record, &this->stack), 0);
    const void *before = F::storage(&record);
    const long blocks = all_blocks(this->stack);

    ASSERT_EQ(F::compact(&record, &this->stack), 0);
    EXPECT_NE(F::storage(&record), before);
    EXPECT_TRUE(F::equal(&source, &record));
    EXPECT_TRUE(F::fits(&record, 0));
    EXPECT_FALSE(F::fits(&record, 1));
    EXPECT_EQ(all_blocks(this->stack), blocks);  // the old arrays left the stack
}

TYPED_TEST(CopyTest, CompactionOntoAnotherStackLeavesTheOldArraysThere) {
    using F = typename TestFixture::F;
    AllocationStack other;
    N_inurbs(&other);
    TypeParam record = F::sample(&other);
    TypeParam witness;
    F::empty(&witness);
    ASSERT_EQ(F::copy(&record, &witness, &this->stack), 0);
    const long theirs = all_blocks(other);
    const long ours = all_blocks(this->stack);
    const void *before = F::storage(&record);

    ASSERT_EQ(F::compact(&record, &this->stack), 0);
    EXPECT_NE(F::storage(&record), before);
    EXPECT_EQ(all_blocks(other), theirs);
    EXPECT_GT(all_blocks(this->stack), ours);
    EXPECT_TRUE(F::equal(&record, &witness));
    N_enurbs(&other);
}

TYPED_TEST(CopyTest, CompactionAllocationFailureLeavesTheRecordUnchanged) {
    using F = typename TestFixture::F;
    TypeParam record = F::sample(&this->stack);
    TypeParam witness;
    F::empty(&witness);
    ASSERT_EQ(F::copy(&record, &witness, &this->stack), 0);
    const void *before = F::storage(&record);
    kwtest::for_each_heap_failure([&](AllocationStack *s) {
        const bool failed = F::compact(&record, s) == 1;
        if (failed) {
            EXPECT_EQ(F::storage(&record), before);
            EXPECT_TRUE(F::equal(&record, &witness));
        }
        // The last round succeeds with the arrays on s, which is released
        // after it: the record is not read again.
        return failed;
    });
}

class KnotCopyTest : public StackTest {};

TEST_F(KnotCopyTest, CopyIntoANullPointerStoresANewKnotVector) {
    double U[7] = {0, 0, 0, 0.5, 1, 1, 1};
    KnotVector source;
    U_makknt(&source, U, 6);
    KnotVector *target = nullptr;
    ASSERT_EQ(U_kntcop(&source, &target, &stack), 0);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m, 6);
    EXPECT_NE(target->U, U);
    for (int e = 0; e <= 6; ++e) EXPECT_EQ(target->U[e], U[e]);
}

TEST_F(KnotCopyTest, CopyIntoALargerVectorShortensItAndASmallerOneFails) {
    double U[5] = {1, 1, 2, 3, 3};
    KnotVector source;
    U_makknt(&source, U, 4);

    KnotVector *large = S_getknt(9, &stack);
    ASSERT_NE(large, nullptr);
    double *storage = large->U;
    ASSERT_EQ(U_kntcop(&source, &large, &stack), 0);
    EXPECT_EQ(large->m, 4);
    EXPECT_EQ(large->U, storage);
    EXPECT_EQ(large->U[3], 3);

    KnotVector *small = S_getknt(3, &stack);
    ASSERT_NE(small, nullptr);
    small->U[0] = -7;
    EXPECT_EQ(U_kntcop(&source, &small, &stack), 1);
    EXPECT_TRUE(kwtest::reported(9, "U_KNTCOP"));
    EXPECT_EQ(small->m, 3);
    EXPECT_EQ(small->U[0], -7);
}

TEST_F(KnotCopyTest, PreparationReportsUnderTheCallersName) {
    KnotVector *k = S_getknt(2, &stack);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(U_kntchk(&k, 3, "N_CALLER", &stack), 1);
    EXPECT_TRUE(kwtest::reported(9, "N_CALLER"));
    EXPECT_EQ(U_kntchk(&k, 1, "N_CALLER", &stack), 0);
    EXPECT_EQ(k->m, 1);
    // Sizes are logical: after shrinking, the old size no longer fits.
    EXPECT_EQ(U_kntchk(&k, 2, "N_CALLER", &stack), 1);

    KnotVector *fresh = nullptr;
    const long points = kwtest::for_each_heap_failure(
        [&](AllocationStack *s) {
            fresh = nullptr;
            const bool failed = U_kntchk(&fresh, 5, "N_CALLER", s) == 1;
            if (failed) {
                EXPECT_EQ(fresh, nullptr);
            }
            return failed;
        },
        [](long) { EXPECT_TRUE(kwtest::reported(15, "N_CALLER")); });
    EXPECT_GT(points, 0);

    double U[3] = {0, 1, 2};
    KnotVector source;
    U_makknt(&source, U, 2);
    kwtest::for_each_heap_failure(
        [&](AllocationStack *s) {
            KnotVector *t = nullptr;
            return U_kntcop(&source, &t, s) == 1;
        },
        [](long) { EXPECT_TRUE(kwtest::reported(15, "U_KNTCOP")); });
}

}  // namespace
