// Listings of curves, surfaces, functions and knot vectors on the standard
// output, in the text files' layouts, with a pause between the blocks. A
// pause prints its prompt and reads two characters (the key and the end of
// the line on a line-buffered terminal); a closed input returns at once.
#include <cstdio>

#include "exchange/text_layout.h"

namespace {

using namespace knotwork::detail;

void pause() {
    std::fputs("Hit any key to continue...\n", stdout);
    std::fflush(stdout);
    std::getchar();
    std::getchar();
}

void print_reals(const double *values, long last) {
    for (long i = 0; i <= last; ++i) put_real_line(stdout, values[i], RealText::kListing);
}

}  // namespace

extern "C" {

short U_prtcur(Curve *curve) {
    const CurveView c = curve_view(curve);
    std::printf("%ld\n%hd\n%hd\n%hd\n", c.n, c.p, c.layout.rational, c.layout.dimension);
    pause();
    for (long i = 0; i <= c.n; ++i)
        put_point(stdout, c.Pw[i], c.layout.kind, "  ", RealText::kListing);
    pause();
    print_reals(c.U, c.m);
    return 0;
}

short U_prtsur(Surface *surface) {
    const SurfaceView s = surface_view(surface);
    std::printf("%ld %ld\n%hd %hd\n%hd\n", s.n, s.m, s.p, s.q, s.rational);
    pause();
    for (long i = 0; i <= s.n; ++i) {
        for (long j = 0; j <= s.m; ++j)
            put_point(stdout, s.Pw[i][j], s.kind, " ", RealText::kListing);
        pause();
    }
    pause();
    print_reals(s.U, s.mu);
    pause();
    print_reals(s.V, s.mv);
    return 0;
}

void U_prtcfn(CurveFunction *function) {
    long n = 0, m = 0;
    double *f = nullptr, *U = nullptr;
    short p = 0;
    U_cfnbre(function, &n, &f, &p, &m, &U);
    std::printf("%ld\n%hd\n", n, p);
    pause();
    print_reals(f, n);
    pause();
    print_reals(U, m);
}

void U_prtsfn(SurfaceFunction *function) {
    long n = 0, m = 0, mu = 0, mv = 0;
    double **f = nullptr, *U = nullptr, *V = nullptr;
    short p = 0, q = 0;
    U_sfnbre(function, &n, &m, &f, &p, &q, &mu, &mv, &U, &V);
    std::printf("%ld %ld\n%hd %hd\n", n, m, p, q);
    pause();
    for (long i = 0; i <= n; ++i) {
        print_reals(f[i], m);
        pause();
    }
    pause();
    print_reals(U, mu);
    pause();
    print_reals(V, mv);
}

void U_prtknt(KnotVector *knots) {
    long m = 0;
    double *U = nullptr;
    U_kntbre(knots, &m, &U);
    std::printf("%ld\n", m);
    pause();
    print_reals(U, m);
    pause();
}

}  // extern "C"
