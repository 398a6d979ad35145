// Closure test of surfaces: whether the opposite boundaries of a surface
// coincide (order 0, on the control net) and, for order 1, whether the
// derivatives across the seam agree in direction at samples along it.
#include <cmath>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

// One seam test of order 1. Along the seam the other direction's knots
// K[0..mk] of degree d are walked span by span; at d + 1 samples per span
// the two sides of the seam are evaluated by `at(t, end, alongSide, table)`
// (end 0 or 1 of the seam direction, alongSide the side taken along the
// seam) and their derivatives across the seam are read by `across(table)`.
// Returns 0 with *closed set, or 1 on a failure.
template <class Eval, class Across>
short seam_closed(const double *K, long mk, short d, const ClosureTolerances *tol,
                  Point **A, Point **B, Eval at, Across across, bool *closed) {
    *closed = false;
    const long samples = d > 0 ? d : 1;
    long i = d;
    for (;;) {
        // Spans of zero length are skipped; running out of knots this way
        // means the knot vector has no span left inside its domain.
        while (i < mk && K[i] == K[i + 1]) ++i;
        if (i >= mk - d) return fail(KW_ERR_KNOTS, "N_SURCGC");
        const double h = (K[i + 1] - K[i]) / static_cast<double>(samples);
        for (long j = 0; j <= samples; ++j) {
            const bool last = j == samples;
            const double t = last ? K[i + 1] : K[i] + static_cast<double>(j) * h;
            const short alongSide = last ? KW_SIDE_LEFT : KW_SIDE_RIGHT;
            if (at(t, 0, alongSide, A) || at(t, 1, alongSide, B)) return 1;
            double gap = 0.0;
            G_dispop(A[0][0], B[0][0], &gap);
            if (gap > tol->tol[0]) return 0;
            // A derivative of zero length cannot give an angle: the seam
            // counts as not closed, without a failure.
            const Point a = across(A);
            const Point b = across(B);
            double la = 0.0;
            double lb = 0.0;
            G_vecmag(a, &la);
            G_vecmag(b, &lb);
            if (la == 0.0 || lb == 0.0) return 0;
            const ErrorState saved = NERR;
            double angle = 0.0;
            if (G_vecang(a, b, &angle)) {
                NERR = saved;
                return 0;
            }
            if (angle > tol->tol[1]) return 0;
        }
        ++i;
        if (i == mk - d) break;
    }
    *closed = true;
    return 0;
}

}  // namespace

extern "C" {

short N_surcgc(Surface *surface, long order, ClosureTolerances *tol, short direction,
               short *result) {
    if (order < 0 || order > 1) return fail(KW_ERR_ARGUMENT, "N_SURCGC");
    const bool testU = direction == KW_DIR_U || direction == KW_DIR_UV;
    const bool testV = direction == KW_DIR_V || direction == KW_DIR_UV;
    bool closedU = false;
    bool closedV = false;
    if (order == 0) {
        // The net predicates read MTOL: it holds the distance tolerance for
        // the two tests and gets its own value back before anything else.
        const double saved = MTOL;
        MTOL = tol->tol[0];
        closedU = testU && U_issurc(surface, 1) != 0;
        closedV = testV && U_issurc(surface, 2) != 0;
        MTOL = saved;
    } else if (testU || testV) {
        if (check_surface_shape(surface, "N_SURCGC")) return 1;
        long mu, mv;
        double *U, *V;
        U_surknt(surface, &mu, &mv, &U, &V);
        LocalStack stack;
        Point **A = S_getp2d(1, 1, stack);
        if (!A) return 1;
        Point **B = S_getp2d(1, 1, stack);
        if (!B) return 1;
        if (testU) {
            // Seam u = U[0] against u = U[mu], sampled along v.
            auto at = [&](double t, int end, short alongSide, Point **D) {
                const double u = end == 0 ? U[0] : U[mu];
                const short seamSide = end == 0 ? KW_SIDE_RIGHT : KW_SIDE_LEFT;
                return N_surder(surface, u, t, seamSide, alongSide, 1, 1, 1, D);
            };
            auto across = [](Point **D) { return D[1][0]; };
            if (seam_closed(V, mv, surface->q, tol, A, B, at, across, &closedU)) return 1;
        }
        if (testV) {
            auto at = [&](double t, int end, short alongSide, Point **D) {
                const double v = end == 0 ? V[0] : V[mv];
                const short seamSide = end == 0 ? KW_SIDE_RIGHT : KW_SIDE_LEFT;
                return N_surder(surface, t, v, alongSide, seamSide, 1, 1, 1, D);
            };
            auto across = [](Point **D) { return D[0][1]; };
            if (seam_closed(U, mu, surface->p, tol, A, B, at, across, &closedV)) return 1;
        }
    }
    *result = static_cast<short>((closedU ? 1 : 0) + (closedV ? 2 : 0));
    return 0;
}

}  // extern "C"
