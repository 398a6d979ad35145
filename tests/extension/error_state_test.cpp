// The error state after a successful extension or evaluation beyond the
// domain: far out the knot removals that finish an extension may tolerate a
// failed search on the way, and a call that succeeds must still leave NERR
// as it found it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "extension/extension_fixtures.h"

namespace {

using namespace kwext;
using kwtest::TestSurface;

std::string label(const char *name, short kind, short end) {
    return std::string(name) + " kind " + std::to_string(kind) + " end " + std::to_string(end);
}

struct Call {
    std::string what;
    std::function<short(AllocationStack *)> run;
};

TEST(ExtensionErrorState, SuccessesFarOutLeaveThePresetError) {
    TestCurve curve = planar_cubic();
    TestSurface surface = translational_patch();
    Curve *c = curve.get();
    Surface *s = surface.get();
    std::vector<Call> calls;
    for (short kind : {2, 3, 4}) {
        // Mirrored surface strips far out in u grow with the reach: kind 2
        // goes to 1e4 there (its cost grows fastest), the others to where
        // the removals' basis searches start to fail.
        const double u = kind == 4 ? 2e5 : kind == 3 ? 1e5 : 1e4;
        // Mirrored curve pieces far out grow in proportion to the reach.
        const double reach = kind == 3 ? 1e3 : 1e7;
        calls.push_back({label("N_sureve u", kind, 0), [=](AllocationStack *st) {
                             Surface copy;
                             U_inisur(&copy);
                             short flag = 0;
                             Point P;
                             return N_sureve(s, u, 0.5, 0, kind, &copy, &flag, &P, nullptr, st);
                         }});
        calls.push_back({label("N_sureve -u", kind, 0), [=](AllocationStack *st) {
                             Surface copy;
                             U_inisur(&copy);
                             short flag = 0;
                             Point P;
                             return N_sureve(s, 0.5, -u, 0, kind, &copy, &flag, &P, nullptr, st);
                         }});
        calls.push_back({label("N_cureve", kind, 0), [=](AllocationStack *st) {
                             Curve copy;
                             U_inicur(&copy);
                             short flag = 0;
                             Point P;
                             return N_cureve(c, 1.0 + reach, 0, kind, &copy, &flag, &P, st);
                         }});
        for (short end : {1, 2}) {
            calls.push_back({label("N_curxcr", kind, end), [=](AllocationStack *st) {
                                 Curve out;
                                 U_inicur(&out);
                                 return N_curxcr(c, end == 1 ? -reach : 1.0 + reach, end, kind, &out, st, st);
                             }});
            calls.push_back({label("N_curxcd", kind, end), [=](AllocationStack *st) {
                                 Curve out;
                                 U_inicur(&out);
                                 return N_curxcd(c, 20.0, 2, end, kind, &out, st, st);
                             }});
        }
    }
    for (short kind : {2, 4})
        for (short end : {1, 2})
            calls.push_back({label("N_curxcp", kind, end), [=](AllocationStack *st) {
                                 Curve out;
                                 U_inicur(&out);
                                 const Point far =
                                     end == 1 ? Point{-1e4, -2e3, 0} : Point{1e4, -3e3, 0};
                                 return N_curxcp(c, far, end, kind, &out, st, st);
                             }});
    // Mirrored strips far out are added in many steps: they go a few ranges.
    for (short kind : {2, 3, 4, 6})
        for (short side : {1, 2}) {
            const double reach = kind == 2 || kind == 3 ? 3.0 : 2e5;
            const double d = kind == 2 || kind == 3 ? 3.0 : 20.0;
            calls.push_back({label("N_surxsr", kind, side), [=](AllocationStack *st) {
                                 Surface out;
                                 U_inisur(&out);
                                 return N_surxsr(s, side == 1 ? -reach : 1.0 + reach, 1, side, kind, &out, st,
                                                 st);
                             }});
            calls.push_back({label("N_surxsd", kind, side), [=](AllocationStack *st) {
                                 Surface out;
                                 U_inisur(&out);
                                 return N_surxsd(s, d, 2, side, kind, &out, st, st);
                             }});
        }
    for (const Call &k : calls) {
        Stack st;
        E_seterr(99, "PRESET");
        ASSERT_EQ(k.run(st), 0) << k.what;
        EXPECT_EQ(NERR.code, 99) << k.what;
        EXPECT_STREQ(NERR.name, "PRESET") << k.what;
    }
}

}  // namespace
