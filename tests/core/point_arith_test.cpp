// Point and control-point arithmetic: the marker rules of every combinator
// as truth tables over 2-D / 3-D and rational / non-rational operands, the
// conversions, products and transforms against hand-worked values, and the
// inline forms that evaluators use against the exported routines, bit for
// bit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

constexpr double MZ = KW_ABSENT_Z;
constexpr double MW = KW_ABSENT_W;

// The four kinds of operand.
struct Kind {
    bool flat;
    bool rational;
};
const Kind kKinds[] = {{false, true}, {false, false}, {true, true}, {true, false}};

// Stored components with the kind's markers put in.
ControlPoint make(const Kind &k, double wx, double wy, double wz, double w) {
    return ControlPoint{wx, wy, k.flat ? MZ : wz, k.rational ? w : MW};
}

std::string describe(const Kind &p, const Kind &q) {
    auto one = [](const Kind &k) {
        return std::string(k.flat ? "2-D" : "3-D") + (k.rational ? " rational" : " non-rational");
    };
    return "P " + one(p) + ", Q " + one(q);
}

bool same_bits(const void *a, const void *b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// ---- two-operand combinators: the pair rule on z, the strict rule on w ----

// Expected z by (P flat, Q flat) and expected w by (P rational, Q rational),
// worked out by hand for P = (1, 2, 3, 2) and Q = (10, 20, 30, 4).
struct PairTable {
    const char *routine;
    double x, y;
    double z[2][2];  // [P flat][Q flat]
    double w[2][2];  // [P rational][Q rational]
};

void check_pair(const PairTable &t, const ControlPoint &r, const Kind &kp, const Kind &kq) {
    SCOPED_TRACE(std::string(t.routine) + ": " + describe(kp, kq));
    EXPECT_EQ(r.wx, t.x);
    EXPECT_EQ(r.wy, t.y);
    EXPECT_EQ(r.wz, t.z[kp.flat][kq.flat]);
    EXPECT_EQ(r.w, t.w[kp.rational][kq.rational]);
}

TEST(PointArithPairRule, SumDifferenceCombinationTruthTable) {
    const PairTable sum{"A_sumcpt", 11, 22, {{33, 3}, {30, MZ}}, {{MW, MW}, {MW, 6}}};
    const PairTable dif{"A_difcpt", -9, -18, {{-27, 3}, {-30, MZ}}, {{MW, MW}, {MW, -2}}};
    // a = 2, b = -3: 2 P - 3 Q.
    const PairTable com{"A_comcpt", -28, -56, {{-84, 6}, {-90, MZ}}, {{MW, MW}, {MW, -8}}};
    for (const Kind &kp : kKinds) {
        for (const Kind &kq : kKinds) {
            const ControlPoint P = make(kp, 1, 2, 3, 2);
            const ControlPoint Q = make(kq, 10, 20, 30, 4);
            ControlPoint r;
            A_sumcpt(P, Q, &r);
            check_pair(sum, r, kp, kq);
            A_difcpt(P, Q, &r);
            check_pair(dif, r, kp, kq);
            A_comcpt(2.0, P, -3.0, Q, &r);
            check_pair(com, r, kp, kq);
        }
    }
}

TEST(PointArithPairRule, ComponentwiseCombinationKeepsFirstWeight) {
    // a = (2, 3, 4), b = (5, 6, 7); the weight is P's, not combined.
    const PairTable vco{"A_vcocpt", 52, 126, {{222, 12}, {210, MZ}}, {{MW, MW}, {MW, 2}}};
    for (const Kind &kp : kKinds) {
        for (const Kind &kq : kKinds) {
            ControlPoint r;
            A_vcocpt(Point{2, 3, 4}, make(kp, 1, 2, 3, 2), Point{5, 6, 7}, make(kq, 10, 20, 30, 4),
                     &r);
            check_pair(vco, r, kp, kq);
        }
    }
}

TEST(PointArithPairRule, ResultMayOverwriteAnOperand) {
    for (const Kind &kp : kKinds) {
        for (const Kind &kq : kKinds) {
            SCOPED_TRACE(describe(kp, kq));
            const ControlPoint P0 = make(kp, 1, 2, 3, 2);
            const ControlPoint Q0 = make(kq, 10, 20, 30, 4);
            ControlPoint apart;
            A_sumcpt(P0, Q0, &apart);
            ControlPoint P = P0;
            A_sumcpt(P, Q0, &P);
            EXPECT_TRUE(same_bits(&P, &apart, sizeof P));
            ControlPoint Q = Q0;
            A_comcpt(2.0, P0, -3.0, Q, &Q);
            A_comcpt(2.0, P0, -3.0, Q0, &apart);
            EXPECT_TRUE(same_bits(&Q, &apart, sizeof Q));
        }
    }
}

// ---- three- and four-operand combinators: the strict rule ----

// Operand k is 10^k (1, 2, 3) with weight k + 1; bit k of `flat` makes it
// 2-D, bit k of `plain` non-rational.
struct StrictCase {
    const char *routine;
    int count;
    void (*call)(const ControlPoint *op, ControlPoint *out);
    double x, y, z, w;
};

const StrictCase kStrictCases[] = {
    // 1 P + 2 Q + 3 R + 4 S
    {"A_bilcpt", 4,
     [](const ControlPoint *op, ControlPoint *out) {
         A_bilcpt(1.0, op[0], 2.0, op[1], 3.0, op[2], 4.0, op[3], out);
     },
     4321, 8642, 12963, 30},
    // O + 2 X + 3 Y
    {"A_circpt", 3,
     [](const ControlPoint *op, ControlPoint *out) { A_circpt(op[0], 2.0, op[1], 3.0, op[2], out); },
     321, 642, 963, 14},
};

TEST(PointArithStrictRule, AnyMarkedTermMarksTheResult) {
    for (const StrictCase &c : kStrictCases) {
        const int patterns = 1 << c.count;
        for (int flat = 0; flat < patterns; ++flat) {
            for (int plain = 0; plain < patterns; ++plain) {
                ControlPoint op[4];
                double scale = 1.0;
                for (int k = 0; k < c.count; ++k, scale *= 10.0) {
                    op[k] = make(Kind{(flat >> k & 1) != 0, (plain >> k & 1) == 0}, scale,
                                 2 * scale, 3 * scale, k + 1.0);
                }
                ControlPoint r;
                c.call(op, &r);
                SCOPED_TRACE(::testing::Message() << c.routine << ": 2-D mask " << flat
                                                  << ", non-rational mask " << plain);
                EXPECT_EQ(r.wx, c.x);
                EXPECT_EQ(r.wy, c.y);
                EXPECT_EQ(r.wz, flat == 0 ? c.z : MZ);
                EXPECT_EQ(r.w, plain == 0 ? c.w : MW);
            }
        }
    }
}

// ---- the accumulator rule ----

TEST(PointArithAccumulator, TermAloneDecidesBothMarkers) {
    for (const Kind &acc : kKinds) {
        for (const Kind &kq : kKinds) {
            SCOPED_TRACE("accumulator / term: " + describe(acc, kq));
            ControlPoint P = make(acc, 1, 2, 3, 2);
            A_updcpt(0.5, make(kq, 10, 20, 30, 4), &P);
            EXPECT_EQ(P.wx, 6.0);
            EXPECT_EQ(P.wy, 12.0);
            // A 2-D or non-rational term sets the marker whatever the
            // accumulator held; a 3-D or rational term adds to a 3-D or
            // rational accumulator.
            if (kq.flat) {
                EXPECT_EQ(P.wz, MZ);
            } else if (!acc.flat) {
                EXPECT_EQ(P.wz, 18.0);
            }
            if (!kq.rational) {
                EXPECT_EQ(P.w, MW);
            } else if (acc.rational) {
                EXPECT_EQ(P.w, 4.0);
            }
        }
    }
}

TEST(PointArithAccumulator, SumFromCzeroTakesTheKindOfItsTerms) {
    // Weighted sum 0.25 A + 0.75 B started from CZERO, for every kind of term.
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(describe(k, k));
        ControlPoint sum = CZERO;
        A_updcpt(0.25, make(k, 4, 8, 12, 2), &sum);
        A_updcpt(0.75, make(k, 8, -4, 4, 6), &sum);
        EXPECT_EQ(sum.wx, 7.0);
        EXPECT_EQ(sum.wy, -1.0);
        EXPECT_EQ(sum.wz, k.flat ? MZ : 6.0);
        EXPECT_EQ(sum.w, k.rational ? 5.0 : MW);
    }
    EXPECT_EQ(CZERO.wx, 0.0);
    EXPECT_EQ(CZERO.wz, 0.0);
    EXPECT_EQ(CZERO.w, 0.0);
}

// ---- one-sided rules ----

TEST(PointArithOneSided, PointOffsetKeepsControlPointMarkers) {
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(describe(k, k));
        const ControlPoint P = make(k, 1, 2, 3, 2);
        const Point Q{10, 20, 30};
        ControlPoint r;
        A_sumpcp(P, Q, &r);
        EXPECT_EQ(r.wx, 11.0);
        EXPECT_EQ(r.wy, 22.0);
        EXPECT_EQ(r.wz, k.flat ? MZ : 33.0);
        EXPECT_EQ(r.w, P.w);
        A_difpcp(P, Q, &r);
        EXPECT_EQ(r.wx, -9.0);
        EXPECT_EQ(r.wy, -18.0);
        EXPECT_EQ(r.wz, k.flat ? MZ : -27.0);
        EXPECT_EQ(r.w, P.w);
    }
}

TEST(PointArithOneSided, ScalingsKeepMarkers) {
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(describe(k, k));
        const ControlPoint P = make(k, 1, -2, 3, 2);
        ControlPoint r;
        A_scacpt(-1.5, P, &r);
        EXPECT_EQ(r.wx, -1.5);
        EXPECT_EQ(r.wy, 3.0);
        EXPECT_EQ(r.wz, k.flat ? MZ : -4.5);
        EXPECT_EQ(r.w, k.rational ? -3.0 : MW);
        A_scacpo(-1.5, P, &r);
        EXPECT_EQ(r.wx, -1.5);
        EXPECT_EQ(r.wz, k.flat ? MZ : -4.5);
        EXPECT_EQ(r.w, k.rational ? 2.0 : MW);
    }
}

TEST(PointArithOneSided, TranslationAndScalingMoveTheEuclideanPoint) {
    // Euclidean (1, 2, 3) moved by (10, 20, 30) is (11, 22, 33); a 2-D point
    // ignores the move's z. Euclidean (2, 3, 4) scaled about O = (1, 1, 1) by
    // S = (2, 3, 4), O + S (E - O), is (3, 7, 13). Both keep the weight.
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(describe(k, k));
        const double w = k.rational ? 2.0 : 1.0;
        ControlPoint P = make(k, w * 1, w * 2, w * 3, 2);
        ControlPoint r;
        A_trlcpt(P, Point{10, 20, 30}, &r);
        EXPECT_EQ(r.wx, w * 11);
        EXPECT_EQ(r.wy, w * 22);
        EXPECT_EQ(r.wz, k.flat ? MZ : w * 33);
        EXPECT_EQ(r.w, P.w);
        if (k.flat) {  // a z move that would overflow the marker is not applied
            A_trlcpt(P, Point{10, 20, 1e308}, &r);
            EXPECT_EQ(r.wz, MZ);
        }
        P = make(k, w * 2, w * 3, w * 4, 2);
        A_sclcpt(P, Point{1, 1, 1}, Point{2, 3, 4}, &r);
        EXPECT_EQ(r.wx, w * 3);
        EXPECT_EQ(r.wy, w * 7);
        EXPECT_EQ(r.wz, k.flat ? MZ : w * 13);
        EXPECT_EQ(r.w, P.w);
    }
}

// ---- conversions ----

TEST(PointArithConversion, EuclideanFormsOfEveryKind) {
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(describe(k, k));
        const double w = k.rational ? 4.0 : 1.0;
        const ControlPoint P = make(k, w * 0.5, w * -1.25, w * 2.0, 4.0);
        const double z = k.flat ? 0.0 : 2.0;
        Point e;
        A_euclid(P, &e);
        EXPECT_EQ(e.x, 0.5);
        EXPECT_EQ(e.y, -1.25);
        EXPECT_EQ(e.z, z);
        double x, y, ez, weight;
        A_exteco(P, &x, &y, &ez);
        EXPECT_EQ(x, 0.5);
        EXPECT_EQ(y, -1.25);
        EXPECT_EQ(ez, z);
        A_mapcpt(P, &e, &weight);
        EXPECT_EQ(e.x, 0.5);
        EXPECT_EQ(e.z, z);
        EXPECT_EQ(weight, P.w);
        ControlPoint c;
        A_euccpt(P, &c);
        EXPECT_EQ(c.wx, 0.5);
        EXPECT_EQ(c.wy, -1.25);
        EXPECT_EQ(c.wz, k.flat ? MZ : 2.0);  // the z marker survives here
        EXPECT_EQ(c.w, MW);
        A_cptpoi(P, &e);  // no division
        EXPECT_EQ(e.x, w * 0.5);
        EXPECT_EQ(e.z, k.flat ? 0.0 : w * 2.0);
    }
}

TEST(PointArithConversion, WeightingAndReweighting) {
    ControlPoint c;
    A_weight(2.0, Point{1, 2, 3}, &c);
    EXPECT_EQ(c.wx, 2.0);
    EXPECT_EQ(c.wy, 4.0);
    EXPECT_EQ(c.wz, 6.0);
    EXPECT_EQ(c.w, 2.0);
    A_weight(MW, Point{1, 2, MZ}, &c);  // the weight marker copies the point
    EXPECT_EQ(c.wx, 1.0);
    EXPECT_EQ(c.wy, 2.0);
    EXPECT_EQ(c.wz, MZ);
    EXPECT_EQ(c.w, MW);

    // Re-weighting goes through the Euclidean point: (2, 4, 6) / 2 * 3.
    A_rewecp(3.0, ControlPoint{2, 4, 6, 2}, &c);
    EXPECT_EQ(c.wx, 3.0);
    EXPECT_EQ(c.wy, 6.0);
    EXPECT_EQ(c.wz, 9.0);
    EXPECT_EQ(c.w, 3.0);
    A_rewecp(3.0, ControlPoint{2, 4, MZ, 2}, &c);  // a 2-D point comes out with z = 0
    EXPECT_EQ(c.wz, 0.0);

    A_poicpt(Point{1, 2, MZ}, &c);
    EXPECT_EQ(c.wz, MZ);
    EXPECT_EQ(c.w, MW);
}

TEST(PointArithConversion, RationalDerivativeMatchesDifferenceQuotient) {
    // Homogeneous curve C^w(t) = (w C, w) with C(t) = (t, t^2, 1 + t) and
    // w(t) = 1 + t^2; its derivative at t = 0.5 by central differences.
    auto homog = [](double t) {
        const double w = 1.0 + t * t;
        return ControlPoint{w * t, w * t * t, w * (1.0 + t), w};
    };
    const double t = 0.5, h = 1e-5;
    const ControlPoint P = homog(t);
    const Point D{1.0, 2.0 * t, 1.0};
    ControlPoint r;
    A_ratder(P, D, 2.0 * t, &r);
    const ControlPoint a = homog(t + h), b = homog(t - h);
    EXPECT_NEAR(r.wx, (a.wx - b.wx) / (2 * h), 1e-9);
    EXPECT_NEAR(r.wy, (a.wy - b.wy) / (2 * h), 1e-9);
    EXPECT_NEAR(r.wz, (a.wz - b.wz) / (2 * h), 1e-9);
    EXPECT_EQ(r.w, 1.0);

    ControlPoint flat = P;
    flat.wz = MZ;
    A_ratder(flat, D, 2.0 * t, &r);
    EXPECT_EQ(r.wz, MZ);
    EXPECT_NEAR(r.wx, (a.wx - b.wx) / (2 * h), 1e-9);
}

TEST(PointArithConversion, BuildersAndAccessorsStoreAsGiven) {
    ControlPoint c;
    A_getcpt(1, 2, MZ, MW, &c);
    double wx, wy, wz, w;
    A_extcpc(c, &wx, &wy, &wz, &w);
    EXPECT_EQ(wx, 1.0);
    EXPECT_EQ(wy, 2.0);
    EXPECT_EQ(wz, MZ);
    EXPECT_EQ(w, MW);
    A_setcpx(5, &c);
    A_setcpy(6, &c);
    A_setcpz(7, &c);
    A_setcpw(8, &c);
    A_extzco(c, &wz);
    A_extwei(c, &w);
    EXPECT_EQ(c.wx, 5.0);
    EXPECT_EQ(c.wy, 6.0);
    EXPECT_EQ(wz, 7.0);
    EXPECT_EQ(w, 8.0);
    ControlPoint copy;
    A_initcp(c, &copy);
    EXPECT_TRUE(same_bits(&copy, &c, sizeof c));

    Point p, q;
    A_getpoi(1, 2, 3, &p);
    A_initpo(p, &q);
    double x, y, z;
    A_extpoc(q, &x, &y, &z);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 3.0);
}

// ---- products and lengths ----

TEST(PointArithProducts, DotProductWeightTermByKind) {
    // P = (1, 2, 3, w 2), Q = (4, 5, 6, w 3): coordinates give 32, or 14
    // without z; the weight term is 6, the one weight, or nothing.
    const double coord[2][2] = {{32, 14}, {14, 14}};  // [P flat][Q flat]
    const double weight[2][2] = {{0, 3}, {2, 6}};     // [P rational][Q rational]
    const double prod[2][2] = {{MW, 3}, {2, 6}};
    for (const Kind &kp : kKinds) {
        for (const Kind &kq : kKinds) {
            SCOPED_TRACE(describe(kp, kq));
            const ControlPoint P = make(kp, 1, 2, 3, 2);
            const ControlPoint Q = make(kq, 4, 5, 6, 3);
            double d, w;
            A_dotcpt(P, Q, &d);
            EXPECT_EQ(d, coord[kp.flat][kq.flat] + weight[kp.rational][kq.rational]);
            A_dotcpo(P, Q, &d, &w);
            EXPECT_EQ(d, coord[kp.flat][kq.flat]);
            EXPECT_EQ(w, prod[kp.rational][kq.rational]);
        }
    }
    double d;
    A_dotpoi(Point{1, 2, 3}, Point{4, 5, 6}, &d);
    EXPECT_EQ(d, 32.0);
}

TEST(PointArithProducts, CrossProductReadsMissingZAsZero) {
    // Two 2-D non-rational vectors give (0, 0, Px Qy - Py Qx).
    ControlPoint r;
    A_crocpo(ControlPoint{2, 3, MZ, MW}, ControlPoint{5, 7, MZ, MW}, &r);
    EXPECT_EQ(r.wx, 0.0);
    EXPECT_EQ(r.wy, 0.0);
    EXPECT_EQ(r.wz, 14.0 - 15.0);
    EXPECT_EQ(r.w, MW);
    // (1, 0, 0) x (0, 1, 0) = (0, 0, 1); weights 2 and 3 multiply.
    A_crocpo(ControlPoint{1, 0, 0, 2}, ControlPoint{0, 1, 0, 3}, &r);
    EXPECT_EQ(r.wx, 0.0);
    EXPECT_EQ(r.wy, 0.0);
    EXPECT_EQ(r.wz, 1.0);
    EXPECT_EQ(r.w, 6.0);
    // One rational operand: its own weight.
    A_crocpo(ControlPoint{0, 1, 0, MW}, ControlPoint{0, 0, 1, 5}, &r);
    EXPECT_EQ(r.wx, 1.0);
    EXPECT_EQ(r.w, 5.0);
}

TEST(PointArithProducts, Magnitudes) {
    double m;
    A_magcpt(ControlPoint{1, 2, 2, 4}, &m);  // sqrt(1 + 4 + 4 + 16)
    EXPECT_EQ(m, 5.0);
    A_magcpt(ControlPoint{3, 4, MZ, MW}, &m);  // z and weight left out
    EXPECT_EQ(m, 5.0);
    A_magcpt(ControlPoint{2, 3, 6, MW}, &m);
    EXPECT_EQ(m, 7.0);
    A_magpoi(Point{2, -3, 6}, &m);
    EXPECT_EQ(m, 7.0);
}

// ---- point twins ----

TEST(PointArithPoints, FormulasOnThreeCoordinates) {
    const Point P{1, 2, 3}, Q{10, 20, 30}, R{100, 200, 300}, S{1000, 2000, 3000};
    struct Case {
        const char *routine;
        Point got;
        Point want;
    };
    Point sum, dif, com, bil, cir, vco, sca, upd = P;
    A_sumpoi(P, Q, &sum);
    A_difpoi(P, Q, &dif);
    A_compoi(2, P, -3, Q, &com);
    A_bilpoi(1, P, 2, Q, 3, R, 4, S, &bil);
    A_cirpoi(P, 2, Q, 3, R, &cir);
    A_vcopoi(Point{2, 3, 4}, P, Point{5, 6, 7}, Q, &vco);
    A_scapoi(-2, P, &sca);
    A_updpoi(0.5, Q, &upd);
    const Case cases[] = {
        {"A_sumpoi", sum, {11, 22, 33}},     {"A_difpoi", dif, {-9, -18, -27}},
        {"A_compoi", com, {-28, -56, -84}},  {"A_bilpoi", bil, {4321, 8642, 12963}},
        {"A_cirpoi", cir, {321, 642, 963}},  {"A_vcopoi", vco, {52, 126, 222}},
        {"A_scapoi", sca, {-2, -4, -6}},     {"A_updpoi", upd, {6, 12, 18}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.got.x, c.want.x);
        EXPECT_EQ(c.got.y, c.want.y);
        EXPECT_EQ(c.got.z, c.want.z);
    }
}

// ---- transforms ----

// A 4x4 matrix over a local array.
struct Matrix4 {
    double a[4][4];
    double *rows[4];
    RealMatrix T;
    explicit Matrix4(const double (&v)[4][4]) {
        std::memcpy(a, v, sizeof a);
        for (int i = 0; i < 4; ++i) rows[i] = a[i];
        T = RealMatrix{3, 3, rows, KW_MATRIX_FULL, 0};
    }
};

TEST(PointArithTransform, RotationAndTranslationOfEveryKind) {
    // Quarter turn about z, then move by (1, 2, 3): (x, y, z) -> (1 - y, 2 + x, 3 + z).
    Matrix4 m({{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {0, 0, 0, 1}});
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(describe(k, k));
        const double w = k.rational ? 2.0 : 1.0;
        ControlPoint r;
        A_tracpt(&m.T, make(k, w * 4, w * 5, w * 6, 2.0), &r);
        EXPECT_EQ(r.wx, w * -4.0);
        EXPECT_EQ(r.wy, w * 6.0);
        EXPECT_EQ(r.wz, k.flat ? MZ : w * 9.0);
        EXPECT_EQ(r.w, k.rational ? 2.0 : MW);
    }
    Point p;
    A_trapoi(&m.T, Point{4, 5, 6}, &p);
    EXPECT_EQ(p.x, -4.0);
    EXPECT_EQ(p.y, 6.0);
    EXPECT_EQ(p.z, 9.0);
}

TEST(PointArithTransform, FlatPointIgnoresRowAndColumnTwo) {
    const double nan = std::nan("");
    Matrix4 m({{2, 0, nan, 1}, {0, 3, nan, -1}, {nan, nan, nan, nan}, {0, 0, nan, 1}});
    ControlPoint r;
    A_tracpt(&m.T, ControlPoint{2, 4, MZ, 2}, &r);  // Euclidean (1, 2)
    EXPECT_EQ(r.wx, 2.0 * 3.0);
    EXPECT_EQ(r.wy, 2.0 * 5.0);
    EXPECT_EQ(r.wz, MZ);
    EXPECT_EQ(r.w, 2.0);
}

TEST(PointArithTransform, PerspectiveDivision) {
    // Row 3 = (0, 0, 1, 1): every coordinate divided by z + 1.
    Matrix4 m({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}});
    Point p;
    A_trapoi(&m.T, Point{2, 4, 1}, &p);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 0.5);
    ControlPoint r;
    A_tracpt(&m.T, ControlPoint{6, 12, 3, 3}, &r);  // Euclidean (2, 4, 1), weight 3
    EXPECT_EQ(r.wx, 3.0);
    EXPECT_EQ(r.wy, 6.0);
    EXPECT_EQ(r.wz, 1.5);
    EXPECT_EQ(r.w, 3.0);
}

// ---- inline forms ----

TEST(PointArithInline, InlineFormsGiveTheExportedBits) {
    // Awkward values (non-representable fractions, signed zeros, markers)
    // so that any difference in the order of operations shows.
    const double vals[] = {0.1, -0.0, 1.0 / 3.0, 7e-3, -2.5e10, MZ, MW};
    const double scales[] = {0.3, -1.0 / 7.0, 0.0};
    for (double a : vals) {
        for (double b : vals) {
            const ControlPoint P{a, b, b, a == MZ ? 0.7 : a};
            const ControlPoint Q{b, 0.2, a, b == MZ ? MW : 1.0 / 3.0};
            for (double s : scales) {
                ControlPoint inl = P, exp = P;
                knotwork::detail::update(s, Q, inl);
                A_updcpt(s, Q, &exp);
                EXPECT_TRUE(same_bits(&inl, &exp, sizeof inl));
                const ControlPoint c = knotwork::detail::combine(s, P, 0.9, Q);
                A_comcpt(s, P, 0.9, Q, &exp);
                EXPECT_TRUE(same_bits(&c, &exp, sizeof c));
            }
            Point e;
            A_euclid(P, &e);
            const Point ie = knotwork::detail::euclid(P);
            EXPECT_TRUE(same_bits(&e, &ie, sizeof e));
        }
    }
}

}  // namespace
