// How a curve or surface lays out its control points in the text files and
// the printed listings: the rational flag, the dimension and the point kind
// (1 x y, 2 x y z, 3 wx wy w, 4 wx wy wz w), and the values of one point
// line. The text writers and the printers share it, so a printed record and
// a written file never disagree on the kind.
#ifndef KNOTWORK_EXCHANGE_TEXT_LAYOUT_H
#define KNOTWORK_EXCHANGE_TEXT_LAYOUT_H

#include <cstdio>

#include "core/internal.h"
#include "core/number_text.h"

namespace knotwork::detail {

// How the reals of a layout are written: the files in the shortest form
// that reads back as the same double, the printed listings in fixed
// notation with 16 decimals in at least 18 columns. Both in the C
// locale's form.
enum class RealText { kExact, kListing };

inline void put_real(std::FILE *out, double value, RealText form) {
    if (form == RealText::kExact) {
        char text[kShortestReal];
        shortest_real(value, text);
        std::fputs(text, out);
    } else {
        char text[kFixedReal];
        fixed_real(value, 18, 16, text);
        std::fputs(text, out);
    }
}

struct CurveLayout {
    short rational;  // 1 rational, 0 not
    short dimension; // 3 or 2
    short kind;      // the point kind 1..4
};

inline short point_kind(short rational, short dimension) {
    return static_cast<short>((rational ? 3 : 1) + (dimension == 3 ? 1 : 0));
}

inline CurveLayout curve_layout(Curve *curve) {
    CurveLayout layout;
    layout.rational = U_iscurr(curve) ? 1 : 0;
    layout.dimension = U_iscur3(curve) ? 3 : 2;
    layout.kind = point_kind(layout.rational, layout.dimension);
    return layout;
}

// A curve's sizes, arrays and layout, as the writers and printers use them.
struct CurveView {
    long n, m;
    ControlPoint *Pw;
    short p;
    double *U;
    CurveLayout layout;
};

inline CurveView curve_view(Curve *curve) {
    CurveView v{};
    U_curbre(curve, &v.n, &v.Pw, &v.p, &v.m, &v.U);
    v.layout = curve_layout(curve);
    return v;
}

// The rational flag of a surface; its points are always x y z (kind 2) or
// wx wy wz w (kind 4).
inline short surface_rational(Surface *surface) { return U_issurr(surface) ? 1 : 0; }
inline short surface_kind(Surface *surface) { return point_kind(surface_rational(surface), 3); }

// A surface's sizes, arrays, rational flag and point kind.
struct SurfaceView {
    long n, m, mu, mv;
    ControlPoint **Pw;
    short p, q;
    double *U, *V;
    short rational;
    short kind;
};

inline SurfaceView surface_view(Surface *surface) {
    SurfaceView v{};
    U_surbre(surface, &v.n, &v.m, &v.Pw, &v.p, &v.q, &v.mu, &v.mv, &v.U, &v.V);
    v.rational = surface_rational(surface);
    v.kind = surface_kind(surface);
    return v;
}

// The values written for a point of the given kind, in order; their count.
inline int point_values(const ControlPoint &P, short kind, double values[4]) {
    double wx = 0.0, wy = 0.0, wz = 0.0, w = 0.0;
    A_extcpc(P, &wx, &wy, &wz, &w);
    values[0] = wx;
    values[1] = wy;
    switch (kind) {
    case 1: return 2;
    case 2: values[2] = wz; return 3;
    case 3: values[2] = w; return 3;
    default: values[2] = wz; values[3] = w; return 4;
    }
}

// One point line: the kind's values with `separator` between them.
inline void put_point(std::FILE *out, const ControlPoint &P, short kind, const char *separator,
                      RealText form) {
    double values[4];
    const int count = point_values(P, kind, values);
    for (int k = 0; k < count; ++k) {
        if (k > 0) std::fputs(separator, out);
        put_real(out, values[k], form);
    }
    std::fputc('\n', out);
}

// One real on a line of its own.
inline void put_real_line(std::FILE *out, double value, RealText form) {
    put_real(out, value, form);
    std::fputc('\n', out);
}

}  // namespace knotwork::detail

#endif
