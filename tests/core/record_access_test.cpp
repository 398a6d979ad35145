// Record access: breakers and accessors hand out the record's own parts,
// a record broken apart and made again is the same record, setters replace
// arrays only, clamps bring parameters into the end knots.
#include "record_samples.h"

namespace {

using kwtest::StackTest;

class RecordAccessTest : public StackTest {};

TEST_F(RecordAccessTest, CurveBrokenApartAndMadeAgainIsTheSameCurve) {
    ControlPoint P[4] = {{0, 0, 0, 1}, {1, 2, 0, 0.5}, {3, 2, 1, 2}, {4, 0, 0, 1}};
    double U[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    Curve c;
    ASSERT_EQ(U_makcu2(&c, P, 3, 3, U, 7, &stack), 0);

    long n, m;
    short p;
    ControlPoint *Pw;
    double *K;
    U_curbre(&c, &n, &Pw, &p, &m, &K);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(p, 3);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(Pw, P);  // handed out, not copied
    EXPECT_EQ(K, U);

    Curve again;
    ASSERT_EQ(U_makcu2(&again, Pw, n, p, K, m, &stack), 0);
    EXPECT_EQ(again.pol->n, c.pol->n);
    EXPECT_EQ(again.p, c.p);
    EXPECT_EQ(again.knt->m, c.knt->m);
    EXPECT_EQ(again.pol->Pw, c.pol->Pw);
    EXPECT_EQ(again.knt->U, c.knt->U);

    // The one-field accessors agree with the breaker.
    short d;
    U_curdeg(&c, &d);
    EXPECT_EQ(d, 3);
    long n2 = -5, m2 = -5;
    U_curind(&c, &n2, &m2);
    EXPECT_EQ(n2, 3);
    EXPECT_EQ(m2, 7);
    KnotVector *kv = nullptr;
    U_curknp(&c, &kv);
    EXPECT_EQ(kv, c.knt);
    double *K2 = nullptr;
    U_curknt(&c, &m2, &K2);
    EXPECT_EQ(K2, U);
    ControlPoint *P2 = nullptr;
    U_curpol(&c, &n2, &P2);
    EXPECT_EQ(P2, P);
    P2 = nullptr;
    K2 = nullptr;
    U_curpwu(&c, &P2, &K2);
    EXPECT_EQ(P2, P);
    EXPECT_EQ(K2, U);
    kv = nullptr;
    U_curpku(&c, &P2, &kv, &K2);
    EXPECT_EQ(kv, c.knt);
    ControlPolygon *pol = nullptr;
    U_curppk(&c, &pol, &d, &kv);
    EXPECT_EQ(pol, c.pol);
    long nb;
    ControlPoint *Pb;
    U_polbre(pol, &nb, &Pb);
    EXPECT_EQ(nb, 3);
    EXPECT_EQ(Pb, P);
    long mb;
    double *Kb;
    U_kntbre(kv, &mb, &Kb);
    EXPECT_EQ(mb, 7);
    EXPECT_EQ(Kb, U);

    // Writes through a handed-out array change the curve.
    Pw[2].wx = 9;
    EXPECT_EQ(c.pol->Pw[2].wx, 9);
}

TEST_F(RecordAccessTest, SurfaceAccessorsHandOutTheNetAndBothKnotVectors) {
    ControlPoint rowA[3] = {
        {0, 0, 0, kwtest::kNoW}, {0, 1, 0, kwtest::kNoW}, {0, 2, 0, kwtest::kNoW}};
    ControlPoint rowB[3] = {
        {1, 0, 1, kwtest::kNoW}, {1, 1, 1, kwtest::kNoW}, {1, 2, 1, kwtest::kNoW}};
    ControlPoint *rows[2] = {rowA, rowB};
    double U[4] = {0, 0, 2, 2};
    double V[6] = {-1, -1, -1, 5, 5, 5};
    Surface s;
    ASSERT_EQ(U_maksu2(&s, rows, 1, 2, 1, 2, U, V, 3, 5, &stack), 0);

    long n, m, mu, mv;
    short p, q;
    ControlPoint **Pw;
    double *Ku, *Kv;
    U_surbre(&s, &n, &m, &Pw, &p, &q, &mu, &mv, &Ku, &Kv);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(q, 2);
    EXPECT_EQ(mu, 3);
    EXPECT_EQ(mv, 5);
    EXPECT_EQ(Pw, rows);
    EXPECT_EQ(Ku, U);
    EXPECT_EQ(Kv, V);

    Surface again;
    ASSERT_EQ(U_maksu2(&again, Pw, n, m, p, q, Ku, Kv, mu, mv, &stack), 0);
    EXPECT_EQ(again.net->Pw[1][2].wz, 1);
    EXPECT_EQ(again.vknt->U[3], 5);

    short d1, d2;
    U_surdeg(&s, &d1, &d2);
    EXPECT_EQ(d1, 1);
    EXPECT_EQ(d2, 2);
    long a, b, c, e;
    U_surind(&s, &a, &b, &c, &e);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(e, 5);
    KnotVector *uk, *vk;
    U_surknp(&s, &uk, &vk);
    EXPECT_EQ(uk, s.uknt);
    EXPECT_EQ(vk, s.vknt);
    double *K1, *K2;
    U_surknt(&s, &c, &e, &K1, &K2);
    EXPECT_EQ(K1, U);
    EXPECT_EQ(K2, V);
    ControlPoint **P2;
    U_surnet(&s, &a, &b, &P2);
    EXPECT_EQ(P2, rows);
    U_surpwu(&s, &P2, &K1, &K2);
    EXPECT_EQ(P2, rows);
    EXPECT_EQ(K2, V);
    uk = vk = nullptr;
    U_surpku(&s, &P2, &uk, &vk, &K1, &K2);
    EXPECT_EQ(uk, s.uknt);
    EXPECT_EQ(vk, s.vknt);
    EXPECT_EQ(K1, U);
    ControlNet *net;
    U_surnpk(&s, &net, &d1, &d2, &uk, &vk);
    EXPECT_EQ(net, s.net);
    U_netbre(net, &a, &b, &P2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(P2, rows);

    double u0, u1, v0, v1;
    U_surpar(&s, &u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 0);
    EXPECT_EQ(u1, 2);
    EXPECT_EQ(v0, -1);
    EXPECT_EQ(v1, 5);
}

TEST_F(RecordAccessTest, FunctionAccessorsMirrorTheCurveAndSurfaceOnes) {
    double f[3] = {1, 2, 4};
    double U[5] = {0, 0, 0.5, 1, 1};
    CurveFunction g;
    ASSERT_EQ(U_makcf2(&g, f, 2, 1, U, 4, &stack), 0);
    long n, m;
    short p;
    double *F, *K;
    U_cfnbre(&g, &n, &F, &p, &m, &K);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(F, f);
    EXPECT_EQ(K, U);
    CurveFunction again;
    ASSERT_EQ(U_makcf2(&again, F, n, p, K, m, &stack), 0);
    EXPECT_EQ(again.cvl->f[2], 4);
    U_cfndeg(&g, &p);
    EXPECT_EQ(p, 1);
    U_cfnind(&g, &n, &m);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(m, 4);
    KnotVector *kv;
    U_cfnknp(&g, &kv);
    EXPECT_EQ(kv, g.knt);
    U_cfnknt(&g, &m, &K);
    EXPECT_EQ(K, U);
    U_cfncvl(&g, &n, &F);
    EXPECT_EQ(F, f);
    F = nullptr;
    K = nullptr;
    U_cfnfuu(&g, &F, &K);
    EXPECT_EQ(F, f);
    EXPECT_EQ(K, U);
    kv = nullptr;
    U_cfnfku(&g, &F, &kv, &K);
    EXPECT_EQ(kv, g.knt);
    CoefficientVector *cv;
    U_cfncpk(&g, &cv, &p, &kv);
    EXPECT_EQ(cv, g.cvl);

    double r0[2] = {1, 2}, r1[2] = {3, 4};
    double *rows[2] = {r0, r1};
    double Ku[4] = {0, 0, 1, 1};
    double Kv[4] = {2, 2, 3, 3};
    SurfaceFunction h;
    ASSERT_EQ(U_maksf2(&h, rows, 1, 1, 1, 1, Ku, Kv, 3, 3, &stack), 0);
    long a, b, mu, mv;
    short q;
    double **G;
    double *A, *B;
    U_sfnbre(&h, &a, &b, &G, &p, &q, &mu, &mv, &A, &B);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(G, rows);
    EXPECT_EQ(A, Ku);
    EXPECT_EQ(B, Kv);
    U_sfndeg(&h, &p, &q);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(q, 1);
    U_sfnind(&h, &a, &b, &mu, &mv);
    EXPECT_EQ(mu, 3);
    EXPECT_EQ(mv, 3);
    KnotVector *uk, *vk;
    U_sfnknp(&h, &uk, &vk);
    EXPECT_EQ(vk, h.vknt);
    U_sfnknt(&h, &mu, &mv, &A, &B);
    EXPECT_EQ(B, Kv);
    U_sfnsvl(&h, &a, &b, &G);
    EXPECT_EQ(G, rows);
    U_sfnfuv(&h, &G, &A, &B);
    EXPECT_EQ(A, Ku);
    CoefficientNet *cn;
    U_sfnspk(&h, &cn, &p, &q, &uk, &vk);
    EXPECT_EQ(cn, h.svl);
    EXPECT_EQ(uk, h.uknt);
}

TEST_F(RecordAccessTest, SettersReplaceArraysAndKeepSizes) {
    ControlPoint P[3] = {{0, 0, 0, kwtest::kNoW}, {1, 0, 0, kwtest::kNoW}, {2, 0, 0, kwtest::kNoW}};
    ControlPoint Q[3] = {{5, 5, 5, kwtest::kNoW}, {6, 5, 5, kwtest::kNoW}, {7, 5, 5, kwtest::kNoW}};
    double U[6] = {0, 0, 0, 1, 1, 1};
    double V[6] = {0, 0, 0, 3, 3, 3};
    Curve c;
    ASSERT_EQ(U_makcu2(&c, P, 2, 2, U, 5, &stack), 0);
    ControlPolygon *pol = c.pol;
    KnotVector *knt = c.knt;
    U_curspu(&c, Q, V);
    long n, m;
    short p;
    ControlPoint *Pw;
    double *K;
    U_curbre(&c, &n, &Pw, &p, &m, &K);
    EXPECT_EQ(Pw, Q);
    EXPECT_EQ(K, V);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(c.pol, pol);  // the inner records stay
    EXPECT_EQ(c.knt, knt);
    EXPECT_EQ(P[1].wx, 1);  // the old arrays are neither freed nor changed

    double f[3] = {1, 2, 3}, g[3] = {4, 5, 6};
    CurveFunction fn;
    ASSERT_EQ(U_makcf2(&fn, f, 2, 2, U, 5, &stack), 0);
    U_cfnsfu(&fn, g, V);
    EXPECT_EQ(fn.cvl->f, g);
    EXPECT_EQ(fn.knt->U, V);
    EXPECT_EQ(fn.cvl->n, 2);

    ControlPoint *rows1[1] = {P}, *rows2[1] = {Q};
    double Ku[2] = {0, 1}, Kv[4] = {0, 0, 1, 1};
    Surface s;
    ASSERT_EQ(U_maksu2(&s, rows1, 0, 2, 0, 0, Ku, Kv, 1, 3, &stack), 0);
    U_surspu(&s, rows2, Kv, Ku);
    EXPECT_EQ(s.net->Pw, rows2);
    EXPECT_EQ(s.uknt->U, Kv);
    EXPECT_EQ(s.vknt->U, Ku);
    EXPECT_EQ(s.uknt->m, 1);  // sizes untouched

    double *fr1[1] = {f}, *fr2[1] = {g};
    SurfaceFunction sf;
    ASSERT_EQ(U_maksf2(&sf, fr1, 0, 2, 0, 0, Ku, Kv, 1, 3, &stack), 0);
    U_sfnsfu(&sf, fr2, Kv, Ku);
    EXPECT_EQ(sf.svl->f, fr2);
    EXPECT_EQ(sf.uknt->U, Kv);
    EXPECT_EQ(sf.svl->m, 2);
}

TEST_F(RecordAccessTest, ClampsUseTheEndKnots) {
    ControlPoint P[3] = {{0, 0, 0, kwtest::kNoW}, {1, 0, 0, kwtest::kNoW}, {2, 0, 0, kwtest::kNoW}};
    double U[6] = {0.5, 0.5, 0.5, 2, 2, 2};  // the first knot repeated
    Curve c;
    ASSERT_EQ(U_makcu2(&c, P, 2, 2, U, 5, &stack), 0);
    double a, b;
    U_curpar(&c, &a, &b);
    EXPECT_EQ(a, 0.5);
    EXPECT_EQ(b, 2);

    struct Case {
        double in, out;
    } cases[] = {{-3, 0.5}, {0.5, 0.5},  {0.49999, 0.5}, {1.25, 1.25},
                 {2, 2},    {2.0001, 2}, {1e300, 2}};
    for (const Case &k : cases) {
        double u = k.in;
        U_curpcl(&c, &u);
        EXPECT_EQ(u, k.out) << "u = " << k.in;
    }

    ControlPoint *rows[1] = {P};
    double Ku[2] = {-1, 1}, Kv[6] = {10, 10, 10, 20, 20, 20};
    Surface s;
    ASSERT_EQ(U_maksu2(&s, rows, 0, 2, 0, 2, Ku, Kv, 1, 5, &stack), 0);
    double u = -2, v = 15;  // u clamped, v inside
    U_surpcl(&s, &u, &v);
    EXPECT_EQ(u, -1);
    EXPECT_EQ(v, 15);
    u = 0.25;
    v = 25;
    U_surpcl(&s, &u, &v);
    EXPECT_EQ(u, 0.25);
    EXPECT_EQ(v, 20);
    u = 0.5;
    v = 12;
    U_surpcl(&s, &u, &v);  // a pair inside the domain is unchanged
    EXPECT_EQ(u, 0.5);
    EXPECT_EQ(v, 12);
}

}  // namespace
