// Clustering of reals into runs close to their means.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/internal.h"
#include "support/alloc_failure.h"
#include "support/stack_test.h"

namespace {

// Exercises the splitting of a list of reals into contiguous runs whose members stay within a
// tolerance of the run's mean. M_reaclu takes the last index of the input, the tolerance and a
// selector, and hands back the last run index along with means, member arrays and counts. The
// fixture's cluster asks for all of them and copies them into vectors that the tests compare. The
// remaining tests call M_reaclu directly to see which outputs it writes for each selector, after
// bad arguments and after failed allocations.
class RealClustering : public kwtest::StackTest {
protected:
    struct Result {
        long r = -9;
        std::vector<double> means;
        std::vector<std::vector<double>> members;
    };

    Result cluster(const std::vector<double> &values, double tol) {
        Result res;
        double *means = nullptr;
        double **members = nullptr;
        long *counts = nullptr;
        std::vector<double> v = values;
        EXPECT_EQ(M_reaclu(v.data(), static_cast<long>(v.size()) - 1, tol, 3, &means, &res.r,
                           &members, &counts, &stack),
                  0);
        for (long k = 0; k <= res.r; ++k) {
            res.means.push_back(means[k]);
            // counts[k] is the last member index of run k, so a run of one value has count 0 and
            // the end pointer needs the + 1.
            res.members.emplace_back(members[k], members[k] + counts[k] + 1);
        }
        return res;
    }
};

TEST_F(RealClustering, HandMadeCases) {
    auto a = cluster({0, 0.001, 0.002, 1, 1.001}, 0.01);
    ASSERT_EQ(a.r, 1);
    EXPECT_NEAR(a.means[0], 0.001, 1e-15);
    EXPECT_NEAR(a.means[1], 1.0005, 1e-15);
    EXPECT_EQ(a.members[0], (std::vector<double>{0, 0.001, 0.002}));

    // The candidate (0, 10) already has spread 5.
    auto b = cluster({0, 10, 10, 10}, 3);
    ASSERT_EQ(b.r, 1);
    EXPECT_EQ(b.members[0], (std::vector<double>{0}));
    EXPECT_EQ(b.members[1], (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(b.means[1], 10);

    auto c = cluster({0, 1, 2}, 0.4);
    ASSERT_EQ(c.r, 2);
    EXPECT_EQ(c.means[2], 2);
    // The tolerance is inclusive: the run (0, 1) has mean 0.5 and deviation 0.5, which passes here
    // but not at 0.4 above. Adding 2 would move the mean to 1 and the deviation to 1, so 2 starts
    // a new run.
    auto d = cluster({0, 1, 2}, 0.5);
    ASSERT_EQ(d.r, 1);
    EXPECT_EQ(d.means[0], 0.5);
    EXPECT_EQ(d.members[1], (std::vector<double>{2}));

    auto e = cluster({3.5}, 0.0);
    ASSERT_EQ(e.r, 0);
    EXPECT_EQ(e.means[0], 3.5);
}

TEST_F(RealClustering, RunsPartitionTheInputAndStayWithinTolerance) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> jitter(-0.02, 0.02);
    std::vector<double> values;
    for (int c = 0; c < 12; ++c)
        for (int k = 0; k <= c % 4; ++k) values.push_back(c + jitter(rng));
    // Group c has c % 4 + 1 values within 0.02 of c, so members differ from their mean by at most
    // 0.04 and each group fits in one run.
    const double tol = 0.05;
    auto res = cluster(values, tol);
    size_t next = 0;
    for (long k = 0; k <= res.r; ++k) {
        double sum = 0;
        for (double x : res.members[k]) {
            ASSERT_LT(next, values.size());
            EXPECT_EQ(x, values[next++]);  // contiguous, in input order
            sum += x;
        }
        const double mean = sum / static_cast<double>(res.members[k].size());
        EXPECT_NEAR(res.means[k], mean, 1e-12);
        for (double x : res.members[k]) EXPECT_LE(std::fabs(x - mean), tol + 1e-12);
    }
    // Together with the in-order comparison above, this shows that no input value was dropped or
    // repeated.
    EXPECT_EQ(next, values.size());
    EXPECT_EQ(res.r, 11);  // the twelve groups are 1 apart
}

TEST_F(RealClustering, SelectorDecidesWhatIsWritten) {
    double v[] = {0, 0.1, 5};
    double sentinel_means = 0;
    double *means = &sentinel_means;
    double **members = nullptr;
    long *counts = nullptr;
    long r = -9;
    // The selector works as two bits: 1 asks for members and counts, 2 for means, 3 for both. With
    // 0 just the last run index is written.
    ASSERT_EQ(M_reaclu(v, 2, 0.2, 0, &means, &r, &members, &counts, &stack), 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(means, &sentinel_means);
    EXPECT_EQ(members, nullptr);

    // Means only: the member addresses may be null.
    ASSERT_EQ(M_reaclu(v, 2, 0.2, 2, &means, &r, nullptr, nullptr, &stack), 0);
    EXPECT_NEAR(means[0], 0.05, 1e-15);
    EXPECT_EQ(means[1], 5);

    // Members only.
    means = &sentinel_means;
    ASSERT_EQ(M_reaclu(v, 2, 0.2, 1, nullptr, &r, &members, &counts, &stack), 0);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(members[0][1], 0.1);
}

TEST_F(RealClustering, NegativeToleranceIsError14) {
    double v[] = {0, 1, 2};
    long r = -9;
    double *means = nullptr;
    // NaN must be refused too, although a plain tol < 0 test is false for it.
    for (double tol : {-1e-9, -1.0, std::nan("")}) {
        E_clrerr();
        EXPECT_EQ(M_reaclu(v, 2, tol, 2, &means, &r, nullptr, nullptr, &stack), 1);
        EXPECT_EQ(NERR.code, 14);
        EXPECT_STREQ(NERR.name, "M_REACLU");
        EXPECT_EQ(r, -9);
    }
    E_clrerr();
    // A last index of -1 means an empty input, which is an error and not a result without runs.
    EXPECT_EQ(M_reaclu(v, -1, 0.1, 2, &means, &r, nullptr, nullptr, &stack), 1);
    EXPECT_EQ(NERR.code, 14);
}

TEST_F(RealClustering, AllocationFailureWritesNothing) {
    double v[] = {0, 0.01, 1, 2, 2.01};
    kwtest::for_each_heap_failure([&v](AllocationStack *stack) {
        double *means = nullptr;
        double **members = nullptr;
        long *counts = nullptr;
        long r = -9;
        if (M_reaclu(v, 4, 0.1, 3, &means, &r, &members, &counts, stack)) {
            // Outputs must stay untouched on failure, whichever allocation failed, so the callee
            // may assign them only after its last allocation.
            EXPECT_EQ(r, -9);
            EXPECT_EQ(means, nullptr);
            EXPECT_EQ(members, nullptr);
            return true;
        }
        // The runs are (0, 0.01), (1) and (2, 2.01), so the last run index is 2.
        EXPECT_EQ(r, 2);
        return false;
    });
}

}  // namespace
