// Sizes of curves and surfaces from their Euclidean control points: boxes,
// box diagonals, the control points nearest to and farthest from the
// origin, and the mean distance of a curve from the origin at its Greville
// abscissae.
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

// The Euclidean control point whose distance from the origin is best by
// the order (strictly better to replace, so the first of equals wins).
template <class Better>
void extreme_point(const ControlPoint *Pw, long n, Point *P, double *distance, Better better) {
    Point pick = euclid(Pw[0]);
    double d = norm(pick);
    for (long i = 1; i <= n; ++i) {
        const Point E = euclid(Pw[i]);
        const double e = norm(E);
        if (better(e, d)) {
            pick = E;
            d = e;
        }
    }
    *P = pick;
    *distance = d;
}

// The diagonal of the box that box_of gives for the record.
template <class Record>
short box_diagonal(short (*box_of)(Record *, Box *), Record *record, double *size) {
    Box box;
    if (box_of(record, &box)) return 1;
    G_boxdia(&box, size);
    return 0;
}

}  // namespace

extern "C" {

short N_curbox(Curve *C, Box *box) {
    LocalStack local;
    PointPolyline polyline;
    if (U_mapcpl(C, 0, C->pol->n, &polyline, local)) return 1;
    G_polbox(&polyline, box);
    return 0;
}

short N_curext(Curve *C, double *size) {
    return box_diagonal(N_curbox, C, size);
}

short N_surbox(Surface *S, Box *box) {
    LocalStack local;
    PointNet net;
    if (U_mapcnt(S, 0, S->net->n, 0, S->net->m, &net, local)) return 1;
    G_netbox(&net, box);
    return 0;
}

short N_surext(Surface *S, double *size) {
    return box_diagonal(N_surbox, S, size);
}

void N_curipv(Curve *C, Point *P, double *distance) {
    extreme_point(C->pol->Pw, C->pol->n, P, distance, [](double e, double d) { return e < d; });
}

void N_curmpv(Curve *C, Point *P, double *distance) {
    extreme_point(C->pol->Pw, C->pol->n, P, distance, [](double e, double d) { return e > d; });
}

void N_surmpv(Surface *S, Point *P, double *distance) {
    ControlPoint **rows = S->net->Pw;
    Point pick = euclid(rows[0][0]);
    double d = norm(pick);
    for (long i = 0; i <= S->net->n; ++i) {
        Point row_pick;
        double e = 0.0;
        extreme_point(rows[i], S->net->m, &row_pick, &e, [](double a, double b) { return a > b; });
        if (e > d) {
            pick = row_pick;
            d = e;
        }
    }
    *P = pick;
    *distance = d;
}

short N_curadm(Curve *C, double *mean) {
    LocalStack local;
    const long n = C->pol->n;
    double *g = S_getr1d(n, local);
    if (!g) return 1;
    N_kntand(C->knt, C->p, g);
    double sum = 0.0;
    for (long i = 0; i <= n; ++i) {
        Point Q;
        if (N_curevn(C, g[i], KW_SIDE_RIGHT, &Q)) return 1;
        sum += norm(Q);
    }
    *mean = sum / static_cast<double>(n + 1);
    return 0;
}

}  // extern "C"
