// Point and homogeneous control-point arithmetic. Pure value functions: no
// status, no error state, no allocation. Every result is computed into a
// local before it is stored, so a result may overwrite an operand.

#include <cmath>

#include "core/arith_inline.h"
#include "core/internal.h"

namespace {

using knotwork::detail::is_2d;
using knotwork::detail::is_absent_z;
using knotwork::detail::is_rational;

// Combination of three or four terms: a 2-D term makes the result 2-D, a
// non-rational term makes it non-rational; otherwise every component,
// the weight included, is summed in the order given.
template <int N>
ControlPoint strict_combine(const double (&c)[N], const ControlPoint *const (&P)[N]) {
    bool flat = false;
    bool rational = true;
    ControlPoint r{c[0] * P[0]->wx, c[0] * P[0]->wy, c[0] * P[0]->wz, c[0] * P[0]->w};
    // Starts at 0, unlike the summing loop below, because the first term can also be 2-D or
    // non-rational.
    for (int k = 0; k < N; ++k) {
        flat = flat || is_2d(*P[k]);
        rational = rational && is_rational(*P[k]);
    }
    for (int k = 1; k < N; ++k) {
        r.wx += c[k] * P[k]->wx;
        r.wy += c[k] * P[k]->wy;
        r.wz += c[k] * P[k]->wz;
        r.w += c[k] * P[k]->w;
    }
    // A 2-D term's marker has been summed into wz like a coordinate, so that sum means nothing and
    // is replaced; the next line does the same for the weight.
    if (flat) r.wz = KW_ABSENT_Z;
    if (!rational) r.w = KW_ABSENT_W;
    return r;
}

template <int N>
Point plain_combine(const double (&c)[N], const Point *const (&P)[N]) {
    Point r{c[0] * P[0]->x, c[0] * P[0]->y, c[0] * P[0]->z};
    for (int k = 1; k < N; ++k) {
        r.x += c[k] * P[k]->x;
        r.y += c[k] * P[k]->y;
        r.z += c[k] * P[k]->z;
    }
    return r;
}

// P moved by s D on the coordinates; P's own z decides whether it stays
// 2-D, and its weight is kept.
ControlPoint shift(const ControlPoint &P, double s, const Point &D) {
    // Adds to the stored, weighted coordinates without scaling D by the weight: wx = 6, w = 2 and
    // D.x = 1 give 7, so the Euclidean x moves from 3 to 3.5. A_trlcpt moves it by the whole of D.
    ControlPoint r{P.wx + s * D.x, P.wy + s * D.y, P.wz, P.w};
    if (!is_2d(P)) r.wz = P.wz + s * D.z;
    return r;
}

// Weight of a product term: the product when both are rational, the one
// weight when only one is (the missing one counts as 1), and nothing
// (false) when neither is.
bool product_weight(const ControlPoint &P, const ControlPoint &Q, double *w) {
    const bool pr = is_rational(P);
    const bool qr = is_rational(Q);
    if (pr && qr) {
        *w = P.w * Q.w;
    } else if (pr) {
        *w = P.w;
    } else if (qr) {
        *w = Q.w;
    } else {
        // *w is left untouched here, so a caller must test the result or set a default first.
        return false;
    }
    return true;
}

// Px Qx + Py Qy, plus Pz Qz when both are 3-D.
double coordinate_dot(const ControlPoint &P, const ControlPoint &Q) {
    double d = P.wx * Q.wx + P.wy * Q.wy;
    if (!is_2d(P) && !is_2d(Q)) d += P.wz * Q.wz;
    return d;
}

// Treats the weight as one more coordinate. For 2-D P = (1, 2) with weight 3 and a non-rational
// 2-D Q = (4, 5), the coordinates give 4 + 10 = 14 and the single weight makes it 17.
double dot_with_weight(const ControlPoint &P, const ControlPoint &Q) {
    double d = coordinate_dot(P, Q);
    double w;
    if (product_weight(P, Q, &w)) d += w;
    return d;
}

}  // namespace

extern "C" {

void A_getpoi(double x, double y, double z, Point *out) { *out = Point{x, y, z}; }

void A_getcpt(double wx, double wy, double wz, double w, ControlPoint *out) {
    *out = ControlPoint{wx, wy, wz, w};
}

void A_poicpt(Point P, ControlPoint *out) { *out = ControlPoint{P.x, P.y, P.z, KW_ABSENT_W}; }

void A_initpo(Point P, Point *out) { *out = P; }

void A_initcp(ControlPoint P, ControlPoint *out) { *out = P; }

// The setters write one stored field and rescale nothing: changing w from 2 to 4 with wx = 6 moves
// the Euclidean x from 3 to 1.5.
void A_setcpx(double v, ControlPoint *P) { P->wx = v; }
void A_setcpy(double v, ControlPoint *P) { P->wy = v; }
void A_setcpz(double v, ControlPoint *P) { P->wz = v; }
void A_setcpw(double v, ControlPoint *P) { P->w = v; }

void A_extpoc(Point P, double *x, double *y, double *z) {
    *x = P.x;
    *y = P.y;
    *z = P.z;
}

void A_extcpc(ControlPoint P, double *wx, double *wy, double *wz, double *w) {
    *wx = P.wx;
    *wy = P.wy;
    *wz = P.wz;
    *w = P.w;
}

void A_extzco(ControlPoint P, double *z) { *z = P.wz; }

void A_extwei(ControlPoint P, double *w) { *w = P.w; }

void A_exteco(ControlPoint P, double *x, double *y, double *z) {
    const Point E = knotwork::detail::euclid(P);
    *x = E.x;
    *y = E.y;
    *z = E.z;
}

void A_euclid(ControlPoint P, Point *out) { *out = knotwork::detail::euclid(P); }

void A_euccpt(ControlPoint P, ControlPoint *out) {
    if (!is_rational(P)) {
        *out = P;
        return;
    }
    // (6, 4, 2) with weight 2 becomes (3, 2, 1) with no weight; z starts as absent and is filled
    // in only for a 3-D P.
    ControlPoint r{P.wx / P.w, P.wy / P.w, KW_ABSENT_Z, KW_ABSENT_W};
    if (!is_2d(P)) r.wz = P.wz / P.w;
    *out = r;
}

void A_mapcpt(ControlPoint P, Point *out, double *w) {
    *out = knotwork::detail::euclid(P);
    *w = P.w;
}

// Drops the weight without dividing by it: (6, 4, 2) with weight 2 gives (6, 4, 2), where A_euccpt
// gives (3, 2, 1).
void A_cptpoi(ControlPoint P, Point *out) {
    *out = Point{P.wx, P.wy, is_2d(P) ? 0.0 : P.wz};
}

void A_weight(double w, Point P, ControlPoint *out) { *out = knotwork::detail::weight(w, P); }

void A_rewecp(double w, ControlPoint P, ControlPoint *out) {
    *out = knotwork::detail::weight(w, knotwork::detail::euclid(P));
}

void A_ratder(ControlPoint P, Point D, double wd, ControlPoint *out) {
    const Point E = knotwork::detail::euclid(P);
    const double w = P.w;
    // Product rule for the weighted point w E: the derivative is wd E + w D, and its weight is wd.
    // With E.x = 3, w = 2, D.x = 1 and wd = 0.5, wx is 1.5 + 2 = 3.5.
    ControlPoint r{wd * E.x + w * D.x, wd * E.y + w * D.y, wd * E.z + w * D.z, wd};
    if (is_2d(P)) r.wz = KW_ABSENT_Z;
    *out = r;
}

void A_sumcpt(ControlPoint P, ControlPoint Q, ControlPoint *out) {
    *out = knotwork::detail::combine(1.0, P, 1.0, Q);
}

void A_difcpt(ControlPoint P, ControlPoint Q, ControlPoint *out) {
    *out = knotwork::detail::combine(1.0, P, -1.0, Q);
}

void A_comcpt(double a, ControlPoint P, double b, ControlPoint Q, ControlPoint *out) {
    *out = knotwork::detail::combine(a, P, b, Q);
}

void A_vcocpt(Point a, ControlPoint P, Point b, ControlPoint Q, ControlPoint *out) {
    ControlPoint r;
    r.wx = a.x * P.wx + b.x * Q.wx;
    r.wy = a.y * P.wy + b.y * Q.wy;
    r.wz = knotwork::detail::pair_z(a.z, P.wz, b.z, Q.wz);
    // The weights are not combined, as a and b carry one coefficient per axis and none for the
    // weight: weights 2 and 5 give P's 2.
    r.w = (is_rational(P) && is_rational(Q)) ? P.w : KW_ABSENT_W;
    *out = r;
}

void A_sumpcp(ControlPoint P, Point Q, ControlPoint *out) { *out = shift(P, 1.0, Q); }

void A_difpcp(ControlPoint P, Point Q, ControlPoint *out) { *out = shift(P, -1.0, Q); }

void A_bilcpt(double a, ControlPoint P, double b, ControlPoint Q, double c, ControlPoint R,
              double d, ControlPoint S, ControlPoint *out) {
    *out = strict_combine<4>({a, b, c, d}, {&P, &Q, &R, &S});
}

void A_circpt(ControlPoint O, double a, ControlPoint X, double b, ControlPoint Y,
              ControlPoint *out) {
    *out = strict_combine<3>({1.0, a, b}, {&O, &X, &Y});
}

void A_updcpt(double s, ControlPoint Q, ControlPoint *P) { knotwork::detail::update(s, Q, *P); }

void A_sumpoi(Point P, Point Q, Point *out) { *out = knotwork::detail::combine(1.0, P, 1.0, Q); }

void A_difpoi(Point P, Point Q, Point *out) { *out = knotwork::detail::combine(1.0, P, -1.0, Q); }

void A_compoi(double a, Point P, double b, Point Q, Point *out) {
    *out = knotwork::detail::combine(a, P, b, Q);
}

void A_bilpoi(double a, Point P, double b, Point Q, double c, Point R, double d, Point S,
              Point *out) {
    *out = plain_combine<4>({a, b, c, d}, {&P, &Q, &R, &S});
}

void A_cirpoi(Point O, double a, Point X, double b, Point Y, Point *out) {
    *out = plain_combine<3>({1.0, a, b}, {&O, &X, &Y});
}

void A_updpoi(double s, Point Q, Point *P) { knotwork::detail::update(s, Q, *P); }

void A_vcopoi(Point a, Point P, Point b, Point Q, Point *out) {
    *out = Point{a.x * P.x + b.x * Q.x, a.y * P.y + b.y * Q.y, a.z * P.z + b.z * Q.z};
}

// Scales the weight along with the coordinates, so a rational point keeps its Euclidean position
// for nonzero s: with s = 3, 6/2 becomes 18/6, still 3.
void A_scacpt(double s, ControlPoint P, ControlPoint *out) {
    *out = ControlPoint{s * P.wx, s * P.wy, is_2d(P) ? KW_ABSENT_Z : s * P.wz,
                        is_rational(P) ? s * P.w : KW_ABSENT_W};
}

// Keeps the weight, so here the Euclidean position is scaled: with s = 3, 6/2 becomes 18/2, from 3
// to 9.
void A_scacpo(double s, ControlPoint P, ControlPoint *out) {
    *out = ControlPoint{s * P.wx, s * P.wy, is_2d(P) ? KW_ABSENT_Z : s * P.wz, P.w};
}

void A_scapoi(double s, Point P, Point *out) { *out = Point{s * P.x, s * P.y, s * P.z}; }

void A_dotcpt(ControlPoint P, ControlPoint Q, double *d) { *d = dot_with_weight(P, Q); }

void A_dotcpo(ControlPoint P, ControlPoint Q, double *d, double *w) {
    // product_weight writes nothing when neither operand is rational; this preset marker is then
    // what the caller gets.
    double pw = KW_ABSENT_W;
    product_weight(P, Q, &pw);
    *d = coordinate_dot(P, Q);
    *w = pw;
}

void A_dotpoi(Point P, Point Q, double *d) { *d = knotwork::detail::dot(P, Q); }

// The result gets a real z even from two 2-D operands: (1, 0) and (0, 1) give z = 1.
void A_crocpo(ControlPoint P, ControlPoint Q, ControlPoint *out) {
    const Point u{P.wx, P.wy, is_2d(P) ? 0.0 : P.wz};
    const Point v{Q.wx, Q.wy, is_2d(Q) ? 0.0 : Q.wz};
    const Point c = knotwork::detail::cross(u, v);
    double w = KW_ABSENT_W;
    product_weight(P, Q, &w);
    *out = ControlPoint{c.x, c.y, c.z, w};
}

// The weight counts as a coordinate: a 2-D (3, 4) with weight 12 gives sqrt(25 + 144) = 13, and
// without a weight 5.
void A_magcpt(ControlPoint P, double *m) { *m = std::sqrt(dot_with_weight(P, P)); }

void A_magpoi(Point P, double *m) { *m = std::sqrt(knotwork::detail::dot(P, P)); }

// T must hold at least four full rows of four entries, since the entries are read by plain column
// index and neither size nor kind is checked.
void A_tracpt(RealMatrix *T, ControlPoint P, ControlPoint *out) {
    double **t = T->rows;
    const bool rational = is_rational(P);
    const bool flat = is_2d(P);
    double x = P.wx, y = P.wy, z = P.wz;
    // The matrix acts on Euclidean coordinates, so the weight is taken out here and put back at
    // the end. With wx = 6, w = 2 and a matrix that adds 1 to x, the steps are 3, 4, 8.
    if (rational) {
        x /= P.w;
        y /= P.w;
        if (!flat) z /= P.w;
    }
    ControlPoint r;
    if (flat) {
        // z counts as 0, so the third column drops out and the third row is not evaluated. The
        // divisor must not be 0; for a last row of 0, 0, 0, 1 it is 1.
        const double h = 1.0 / (t[3][0] * x + t[3][1] * y + t[3][3]);
        r.wx = h * (t[0][0] * x + t[0][1] * y + t[0][3]);
        r.wy = h * (t[1][0] * x + t[1][1] * y + t[1][3]);
        r.wz = KW_ABSENT_Z;
    } else {
        const double h = 1.0 / (t[3][0] * x + t[3][1] * y + t[3][2] * z + t[3][3]);
        r.wx = h * (t[0][0] * x + t[0][1] * y + t[0][2] * z + t[0][3]);
        r.wy = h * (t[1][0] * x + t[1][1] * y + t[1][2] * z + t[1][3]);
        r.wz = h * (t[2][0] * x + t[2][1] * y + t[2][2] * z + t[2][3]);
    }
    if (rational) {
        r.wx *= P.w;
        r.wy *= P.w;
        if (!flat) r.wz *= P.w;
        r.w = P.w;
    } else {
        r.w = KW_ABSENT_W;
    }
    *out = r;
}

void A_trapoi(RealMatrix *T, Point P, Point *out) {
    double **t = T->rows;
    const double h = 1.0 / (t[3][0] * P.x + t[3][1] * P.y + t[3][2] * P.z + t[3][3]);
    *out = Point{h * (t[0][0] * P.x + t[0][1] * P.y + t[0][2] * P.z + t[0][3]),
                 h * (t[1][0] * P.x + t[1][1] * P.y + t[1][2] * P.z + t[1][3]),
                 h * (t[2][0] * P.x + t[2][1] * P.y + t[2][2] * P.z + t[2][3])};
}

void A_trlcpt(ControlPoint P, Point D, ControlPoint *out) {
    if (!is_rational(P)) {
        *out = shift(P, 1.0, D);
        return;
    }
    const double w = P.w;
    // Divides, adds D and multiplies back: wx = 6, w = 2 and D.x = 1 give (3 + 1) * 2 = 8, where
    // A_sumpcp gives 7.
    ControlPoint r{(P.wx / w + D.x) * w, (P.wy / w + D.y) * w, P.wz, w};
    if (!is_2d(P)) r.wz = (P.wz / w + D.z) * w;
    *out = r;
}

void A_sclcpt(ControlPoint P, Point O, Point S, ControlPoint *out) {
    // A missing weight counts as 1 in the O terms, while the result keeps P.w as it is, marker
    // included.
    const double w = is_rational(P) ? P.w : 1.0;
    // Scales about O without dividing by the weight. With wx = 6, w = 2, O.x = 1 and S.x = 2, wx
    // becomes 12 - 2 = 10, a Euclidean 5, which is 1 + 2 * (3 - 1).
    ControlPoint r{S.x * P.wx + (1.0 - S.x) * w * O.x, S.y * P.wy + (1.0 - S.y) * w * O.y, P.wz,
                   P.w};
    if (!is_2d(P)) r.wz = S.z * P.wz + (1.0 - S.z) * w * O.z;
    *out = r;
}

}  // extern "C"
