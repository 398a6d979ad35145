// Searches for neighbouring control points that coincide. They report what
// they find and record no error: the caller decides whether a repeated
// control point is a fault.
#include "core/internal.h"
#include "core/record_traits.h"

using knotwork::detail::rec::homogeneous_gap;

extern "C" {

short E_curcpd(Curve *curve, double tol, long *i) {
    const ControlPolygon *pol = curve->pol;
    for (long k = 1; k <= pol->n; ++k) {
        if (homogeneous_gap(pol->Pw[k - 1], pol->Pw[k]) < tol) {
            *i = k;
            return 1;
        }
    }
    return 0;
}

short E_surcpd(Surface *surface, double tol, long *i, long *j) {
    const ControlNet *net = surface->net;
    ControlPoint *const *P = net->Pw;
    for (long r = 0; r <= net->n; ++r) {
        for (long c = 1; c <= net->m; ++c) {
            if (homogeneous_gap(P[r][c - 1], P[r][c]) < tol) {
                *i = r;
                *j = c;
                return 1;
            }
        }
    }
    for (long c = 0; c <= net->m; ++c) {
        for (long r = 1; r <= net->n; ++r) {
            if (homogeneous_gap(P[r - 1][c], P[r][c]) < tol) {
                *i = r;
                *j = c;
                return 2;
            }
        }
    }
    return 0;
}

short E_curcpe(Curve *curve) {
    const ControlPolygon *pol = curve->pol;
    for (long k = 1; k <= pol->n; ++k)
        if (U_arecpe(pol->Pw[k - 1], pol->Pw[k])) return static_cast<short>(k);
    return 0;
}

}  // extern "C"
