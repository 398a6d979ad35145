// Tolerances at and below the rounding of the model: every approximation
// of a curve within a tolerance either returns a result within it (or
// within the rounding floor the tolerance works as) or ends with error 12,
// and does so at once rather than after hours of refits or halvings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "support/curve_deviation.h"
#include "support/curves.h"
#include "support/stack_test.h"

namespace {

using kwtest::plain_point;
using kwtest::TestCurve;
using kwtest::TestFunction;

// The curved planar cubic (i, sin 0.9 i + 0.1 i^2, 0), i = 0..6.
TestCurve planar_cubic() {
    std::vector<ControlPoint> P;
    for (int i = 0; i <= 6; ++i)
        P.push_back(plain_point(i, std::sin(0.9 * i) + 0.1 * i * i, 0.0));
    return TestCurve(std::move(P), 3, {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1});
}

// A routine under test at tolerance tol, and the exact distance of a point
// from the shape its result approximates.
struct Routine {
    const char *name;
    std::function<short(double, Curve *, AllocationStack *)> run;
    std::function<double(const Point &)> off;
    // the largest coordinate of the model, for the rounding floor
    double size;
    // the name a tolerance left unmet is reported under: the error-bounded
    // fit's, or null for the routine's own
    const char *fitter;
};

class TightTolerances : public kwtest::StackTest {};

TEST_F(TightTolerances, EveryApproximationEndsWithinItsToleranceOrWithError12) {
    TestCurve circle = kwtest::unit_circle();
    TestCurve cubic = planar_cubic();
    const Point up{0, 0, 1};
    // The offset of the cubic by 0.1: a point of it lies 0.1 from the cubic.
    auto off_cubic = [&](const Point &X) {
        return std::fabs(kwtest::distance_to_curve(cubic.get(), X, 600) - 0.1);
    };
    auto off_circle = [](double r) {
        return [r](const Point &X) { return std::fabs(std::hypot(X.x, X.y) - r) + std::fabs(X.z); };
    };
    // The displacement of the circle by 0.25 along (0, 0, 1): f constant, D constant.
    TestFunction f({0.25, 0.25, 0.25, 0.25, 0.25}, 1, {0, 0, 0.25, 0.5, 0.75, 1, 1});
    TestCurve D(std::vector<ControlPoint>(5, plain_point(0, 0, 1)), 1, {0, 0, 0.25, 0.5, 0.75, 1, 1});
    const Routine routines[] = {
        {"N_APPNCA",
         [&](double tol, Curve *out, AllocationStack *s) {
             return N_appnca(circle.get(), 3, 1, 4, nullptr, tol, tol, 1e-9, out, s);
         },
         off_circle(1.0), 1.0, "N_APPPCF"},
        {"N_APPOCA",
         [&](double tol, Curve *out, AllocationStack *s) {
             return N_appoca(circle.get(), 0.1, 3, 1, 4, nullptr, tol, tol, 1e-9, out, up, s);
         },
         off_circle(0.9), 1.0, "N_APPPCF"},
        {"N_APPOCP",
         [&](double tol, Curve *out, AllocationStack *s) {
             return N_appocp(cubic.get(), 0.1, 3, 1, 4, nullptr, tol, tol, 1e-9, out, up, s);
         },
         off_cubic, 6.0, "N_APPPCF"},
        {"N_APPGCA",
         [&](double tol, Curve *out, AllocationStack *s) {
             return N_appgca(circle.get(), tol, 3, 2, 1, out, s);
         },
         off_circle(1.0), 1.0, nullptr},
        {"N_APPGCK",
         [&](double tol, Curve *out, AllocationStack *s) {
             KnotVector *shared = nullptr;
             return N_appgck(circle.get(), tol, 3, 1, 1, 0, &shared, out, s, s);
         },
         off_circle(1.0), 1.0, nullptr},
        {"N_APPFOC",
         [&](double tol, Curve *out, AllocationStack *s) {
             return N_appfoc(circle.get(), f.get(), D.get(), 3, 2, tol, out, s);
         },
         [](const Point &X) { return std::fabs(std::hypot(X.x, X.y) - 1.0) + std::fabs(X.z - 0.25); },
         1.0, nullptr},
        {"N_APPOCS",
         [&](double tol, Curve *out, AllocationStack *s) {
             return N_appocs(cubic.get(), 0.1, 3, 0, 2, tol, out, up, s);
         },
         off_cubic, 6.0, nullptr},
    };
    for (const Routine &r : routines) {
        for (double tol : {0.0, 1e-300, 1e-13, 1e-10}) {
            SCOPED_TRACE(testing::Message() << r.name << " tol " << tol);
            E_clrerr();
            Curve out;
            U_inicur(&out);
            const short status = r.run(tol, &out, &stack);
            if (status == 0) {
                // Within the tolerance, or within the rounding floor it works as
                // (2^-42 of the largest coordinate), between the samples too.
                const double allowed = std::max(tol, 2.3e-13 * r.size);
                EXPECT_LE(kwtest::curve_deviation(&out, r.off, 400), 1.05 * allowed);
                continue;
            }
            // The derivative-bound approximations keep refusing a zero tolerance
            // (11) and one whose sample count does not fit a long (14).
            const bool bound_rule = r.fitter == nullptr;
            if (bound_rule && tol == 0.0) {
                EXPECT_EQ(NERR.code, 11);
            } else if (bound_rule && tol == 1e-300) {
                EXPECT_EQ(NERR.code, 14);
            } else {
                EXPECT_EQ(NERR.code, 12);
            }
            EXPECT_STREQ(NERR.name, r.fitter ? r.fitter : r.name);
        }
    }
}

}  // namespace
