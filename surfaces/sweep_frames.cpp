// Orientation vectors carried along a trajectory: each vector is its
// predecessor projected onto the plane normal to the next tangent and
// normalised, so it turns as little as possible. On a closed trajectory a
// backward pass from the repaired last vector removes the mismatch between
// the two ends.
#include "core/internal.h"

namespace {

// v - (v . T) T, normalised in place (error 17 when it vanishes).
short project_normal(const Point &v, const Point &T, Point *out) {
    double d = 0.0;
    G_vecdot(v, T, &d);
    A_compoi(1.0, v, -d, T, out);
    return G_vecnip(out);
}

}  // namespace

extern "C" {

short N_asccbv(Curve *trajectory, double *u, long n, Point *V, Point V0) {
    knotwork::detail::LocalStack own;
    G_veccop(V0, &V[0]);
    if (G_vecnip(&V[0])) return 1;
    Point *T = S_getp1d(n, own);
    if (!T) return 1;
    for (long i = 1; i <= n; ++i) {
        Point C{0, 0, 0};
        if (N_curtan(trajectory, u[i], 1, &C, &T[i])) return 1;
        if (project_normal(V[i - 1], T[i], &V[i])) return 1;
    }
    if (!U_iscurc(trajectory)) return 0;
    double gap = 0.0;
    G_dispop(V[n], V[0], &gap);
    if (gap <= MTOL) return 0;
    A_initpo(V[0], &V[n]);
    for (long i = n; i >= 2; --i) {
        Point W{0, 0, 0};
        if (project_normal(V[i], T[i - 1], &W)) return 1;
        Point mean{0, 0, 0};
        A_compoi(0.5, V[i - 1], 0.5, W, &mean);
        V[i - 1] = mean;
        if (G_vecnip(&V[i - 1])) return 1;
    }
    return 0;
}

}  // extern "C"
