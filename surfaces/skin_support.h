// Pieces shared by the skins and sweeps through families of section
// curves: the closure test, the check that every section has the first
// one's sizes and kinds, the grid of section control points with its
// cyclically shifted copy, and the placement of a line across the sections
// into the result net.
#ifndef KNOTWORK_SURFACES_SKIN_SUPPORT_H
#define KNOTWORK_SURFACES_SKIN_SUPPORT_H

#include <climits>

#include "core/internal.h"

namespace knotwork::detail::skin {

// Makes the first and last sections compatible and tells whether they
// coincide within MTOL. A failed step of the coincidence test is a failure
// (status 1, NERR kept), not an open family; otherwise the caller's error
// state comes back (the test clears it to tell a failure from an answer 0).
inline short closure_test(Curve **sections, long n, AllocationStack *stack, bool *same) {
    const ErrorState entry = NERR;
    E_clrerr();
    const long answer = U_arecuc(sections[0], sections[n], MTOL, stack);
    if (answer == 0 && NERR.code != 0) return 1;
    NERR = entry;
    *same = answer == 1;
    return 0;
}

// Every section must have section 0's control-point and knot highest
// indices, degree, and rational and 3-D kinds: the skin reads each one
// with section 0's sizes.
inline short check_sections(Curve **sections, long n, const char *name) {
    const Curve *first = sections[0];
    const bool rational = !is_absent_w(first->pol->Pw[0].w);
    const bool solid = !is_absent_z(first->pol->Pw[0].wz);
    for (long i = 1; i <= n; ++i) {
        const Curve *s = sections[i];
        if (s->pol->n != first->pol->n || s->knt->m != first->knt->m || s->p != first->p ||
            rational != !is_absent_w(s->pol->Pw[0].w) || solid != !is_absent_z(s->pol->Pw[0].wz))
            return fail(KW_ERR_ARGUMENT, name);
    }
    return 0;
}

// The grid of section control points, row i the control points of section
// i, and (for a closed family) its shifted copy whose row i is row
// (n/2 + i) mod n of the grid, row n where that remainder is 0. Rows are
// pointers into the sections' own arrays.
struct SectionGrid {
    ControlPoint **G = nullptr;
    ControlPoint **H = nullptr;
    long n = 0;  // highest section index
    long m = 0;  // highest control-point index of a section

    short gather(Curve **sections, long last, bool closed, AllocationStack *own) {
        n = last;
        m = sections[0]->pol->n;
        G = S_getc1p(n, own);
        if (!G) return 1;
        for (long i = 0; i <= n; ++i) G[i] = sections[i]->pol->Pw;
        if (!closed) return 0;
        H = S_getc1p(n, own);
        if (!H) return 1;
        for (long i = 0; i <= n; ++i) {
            const long r = (n / 2 + i) % n;
            H[i] = G[r == 0 ? n : r];
        }
        return 0;
    }

    // The parameters across the sections of a grid (G or H), by chord length.
    short parameters(ControlPoint **grid, double *across, double *along) const {
        return N_fitspa(grid, n, m, 2, 2, across, along);
    }

    // Line j across the sections of a grid into D.
    void line(ControlPoint **grid, long j, ControlPoint *D) const {
        for (long i = 0; i <= n; ++i) D[i] = grid[i][j];
    }

    // The index, in the shifted family, of the seam section.
    long seam() const { return (n + 1) / 2; }
};

// Sizes of a skin result: N is the highest control-point index across the
// sections, direction 1 puts them in the rows, direction 2 in the columns.
inline short prepare_result(Surface *out, const Curve *first, long N, short q, short direction,
                            const char *name, AllocationStack *stack) {
    const long m = first->pol->n;
    const long mk = first->knt->m;
    if (direction == 1) return U_surchk(out, N, m, q, first->p, N + q + 1, mk, name, stack);
    return U_surchk(out, m, N, first->p, q, mk, N + q + 1, name, stack);
}

// The knot vector of a skin result in the direction across the sections,
// and the one along them.
inline KnotVector *across_knots(Surface *out, short direction) {
    return direction == 1 ? out->uknt : out->vknt;
}
inline KnotVector *along_knots(Surface *out, short direction) {
    return direction == 1 ? out->vknt : out->uknt;
}

// Control points 0..N of a line across the sections into grid line j of
// the net.
inline void place_line(Surface *out, short direction, long j, const ControlPoint *P, long N) {
    ControlPoint **net = out->net->Pw;
    for (long i = 0; i <= N; ++i) {
        if (direction == 1)
            net[i][j] = P[i];
        else
            net[j][i] = P[i];
    }
}

// Places a curve drawn in its own coordinates, in place, in the frame at P
// with unit tangent T and up vector V: a curve point (x, y, z) goes to
// P + x T + y (V x T) + z V. M is the transform record (empty or 4 x 4).
inline short place_in_frame(Curve *c, Point P, Point T, Point V, RealMatrix *M,
                            AllocationStack *own) {
    Point B{0, 0, 0};
    G_veccro(V, T, &B);
    if (G_traort(ZERO, UNITX, UNITY, UNITZ, P, T, B, V, M, own)) return 1;
    N_curtra(c, M);
    return 0;
}

// Places curves[0..n] in place in the frames travelling along a trajectory
// at parameters u[0..n]: up vectors by N_asccbv over k intermediate steps
// between consecutive parameters (k <= 0 counts as 1); a curve point
// (x, y, z) goes to P + x T + y (V x T) + z V, with P and T the trajectory
// point and unit tangent at u[i] and V the up vector there. With a
// scaling curve G, each curve is first scaled about the origin by the
// coordinates of G(u[i]) along its own axes (a 2-D curve becomes 3-D).
// A step count whose n (k + 1) frames overflow a long is 14 under name.
inline short place_in_frames(Curve *trajectory, const double *u, long n, long k, Point V0,
                             Curve **curves, AllocationStack *own, const char *name,
                             Curve *scaling = nullptr) {
    if (k <= 0) k = 1;
    if (n > 0 && k > LONG_MAX / n - 1) return fail(KW_ERR_ARGUMENT, name);
    const long N = n * (k + 1);
    double *w = S_getr1d(N, own);
    Point *F = w ? S_getp1d(N, own) : nullptr;
    if (!F) return 1;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j <= k; ++j) w[i * (k + 1) + j] = u[i] + j * (u[i + 1] - u[i]) / (k + 1);
    w[N] = u[n];
    if (N_asccbv(trajectory, w, N, F, V0)) return 1;
    RealMatrix T;
    M_inirma(&T);
    if (M_getrma(&T, 3, 3, KW_MATRIX_FULL, 3, own)) return 1;
    for (long i = 0; i <= n; ++i) {
        if (scaling) {
            Point g{0, 0, 0};
            if (N_curevn(scaling, u[i], 1, &g)) return 1;
            N_cursca(curves[i], ZERO, g);
        }
        Point P{0, 0, 0};
        Point X{0, 0, 0};
        if (N_curtan(trajectory, u[i], 1, &P, &X)) return 1;
        if (place_in_frame(curves[i], P, X, F[i * (k + 1)], &T, own)) return 1;
    }
    return 0;
}

}  // namespace knotwork::detail::skin

#endif
