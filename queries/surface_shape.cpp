// Shape recognition of surfaces: a plane quadrilateral, a surface of
// revolution (with its axis, sweep and generatrix), a ruled surface or a
// translational surface, within a distance tolerance. The tests run in a
// fixed order and the first that succeeds decides.
#include <cmath>

#include "basis/basis_inline.h"

namespace {

using namespace knotwork::detail;

Point sub(const Point &a, const Point &b) { return combine(1.0, a, -1.0, b); }

double length(const Point &v) { return std::sqrt(dot(v, v)); }

// Outcome of one recognition test: the shape was found, the next test is
// to be tried, or the routine ends with status 1.
enum class Outcome { Found, Next, Failed };

// The sample parameters of one direction: the start of the domain and 2d
// points in every non-empty span, the last exactly at its end. Writes them
// to t and returns their highest index.
long sample_parameters(const double *T, long k, short d, double *t) {
    long last = 0;
    t[0] = T[d];
    double a = T[d];
    const long steps = d > 0 ? 2 * d : 1;
    for (long i = d + 1; i < k; ++i) {
        while (i < k && T[i] == T[i + 1]) ++i;
        const double b = T[i];
        if (b > a) {
            const double h = (b - a) / static_cast<double>(steps);
            for (long j = 1; j <= steps; ++j)
                t[++last] = j == steps ? b : a + static_cast<double>(j) * h;
        }
        a = b;
    }
    return last;
}

// Classifies a curve with N_curtyp. A failure abandons the current test
// like an unrecognised curve, except that exhausted storage ends the
// routine: *failed is then set.
short classify(Curve *c, double tol, Point *P1, Point *P2, Point *P3, Point *P4, double *radius,
               double *sweep, short *type, bool *failed) {
    const short status = N_curtyp(c, tol, P1, P2, P3, P4, radius, sweep, type);
    *failed = status != 0 && NERR.code == KW_ERR_MEMORY;
    return status;
}

// The surface with its sizes and the records the tests share.
struct Shape {
    Surface *S;
    double tol;
    long n, m, mu, mv;
    short p, q;
    double *U, *V;
    // Capacities of the two result curves.
    long cn, cm;
    short cp;
    Curve *first = nullptr;
    Curve *second = nullptr;
    // Scratch of the revolution tests and the sample parameters.
    Point *centres = nullptr;
    Point *axes = nullptr;
    double *sweeps = nullptr;
    double *samples = nullptr;

    // The iso-curve of direction 1 (along u at v = t) or 2 (along v at
    // u = t) into curve, whose sizes are reset to its capacity first.
    short iso(double t, short direction, Curve *curve, AllocationStack *stack) const {
        U_defcur(curve, cn, cp, cm);
        return N_tooscx(S, t, direction, curve, stack);
    }
};

// The outputs of the routine.
struct Results {
    Curve **A, **B;
    Point *P1, *P2, *P3, *P4, *P5, *P6;
    double *D1, *D2, *D3, *D4, *D5;
    short *kind, *direction;
};

Outcome plane_test(const Shape &s, const Results &r) {
    ControlPoint **P = s.S->net->Pw;
    const long n = s.n, m = s.m;
    const Point C[4] = {euclid(P[0][0]), euclid(P[n][0]), euclid(P[n][m]), euclid(P[0][m])};
    // Edge k runs from corner k to corner k+1; the normal at corner k
    // crosses the incoming edge with the outgoing one.
    Point E[4];
    for (int k = 0; k < 4; ++k) E[k] = sub(C[(k + 1) % 4], C[k]);
    Point N[4];
    for (int k = 0; k < 4; ++k) N[k] = cross(E[(k + 3) % 4], E[k]);
    int longest = 0;
    for (int k = 1; k < 4; ++k)
        if (length(N[k]) > length(N[longest])) longest = k;
    if (length(N[longest]) < MTOL) return Outcome::Next;
    Point normal{0.0, 0.0, 0.0};
    Point centre{0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
        const double sign = dot(N[k], N[longest]) < 0.0 ? -1.0 : 1.0;
        update(0.25 * sign, N[k], normal);
        update(0.25, C[k], centre);
    }
    if (G_vecnip(&normal)) return Outcome::Failed;
    const double d = -dot(normal, centre);
    for (long i = 0; i <= n; ++i) {
        for (long j = 0; j <= m; ++j) {
            double value = 0.0;
            G_dispnp(normal.x, normal.y, normal.z, d, euclid(P[i][j]), &value);
            if (std::fabs(value) > s.tol) return Outcome::Next;
        }
    }
    // Boundary control points against their straight edges.
    auto near_edge = [&](const ControlPoint &X, const Point &A, const Point &B, bool *ok) {
        double dist = 0.0;
        if (G_dispab(euclid(X), A, B, &dist)) return false;
        *ok = dist <= s.tol;
        return true;
    };
    bool ok = true;
    for (long i = 1; i < n && ok; ++i) {
        if (!near_edge(P[i][0], C[0], C[1], &ok)) return Outcome::Failed;
        if (ok && !near_edge(P[i][m], C[3], C[2], &ok)) return Outcome::Failed;
    }
    for (long j = 1; j < m && ok; ++j) {
        if (!near_edge(P[0][j], C[0], C[3], &ok)) return Outcome::Failed;
        if (ok && !near_edge(P[n][j], C[1], C[2], &ok)) return Outcome::Failed;
    }
    if (!ok) return Outcome::Next;
    *r.P1 = C[0];
    *r.P2 = C[1];
    *r.P3 = C[2];
    *r.P4 = C[3];
    *r.kind = KW_SHAPE_PLANE;
    return Outcome::Found;
}

// Surface of revolution whose circles run along `circles` (1: along u,
// sampled in v; 2: along v, sampled in u).
Outcome revolution_test(const Shape &s, const Results &r, short circles, AllocationStack *stack,
                        AllocationStack *own) {
    const bool alongU = circles == KW_DIR_U;
    const long last = alongU ? sample_parameters(s.V, s.mv, s.q, s.samples)
                             : sample_parameters(s.U, s.mu, s.p, s.samples);
    long K = 0;
    Point sumCentre{0.0, 0.0, 0.0};
    Point sumAxis{0.0, 0.0, 0.0};
    double sumSweep = 0.0;
    for (long k = 0; k <= last; ++k) {
        if (s.iso(s.samples[k], circles, s.second, stack)) return Outcome::Failed;
        if (U_iscurp(s.second)) continue;
        Point centre, axis, X, Y;
        double radius = 0.0, sweep = 0.0;
        short type = 0;
        bool failed = false;
        if (classify(s.second, s.tol, &centre, &axis, &X, &Y, &radius, &sweep, &type, &failed) ||
            type != KW_SHAPE_CIRCLE)
            return failed ? Outcome::Failed : Outcome::Next;
        s.centres[K] = centre;
        s.axes[K] = axis;
        s.sweeps[K] = sweep;
        ++K;
        update(1.0, centre, sumCentre);
        update(1.0, axis, sumAxis);
        sumSweep += sweep;
    }
    // Without a circle there is no axis to average.
    if (K == 0) return Outcome::Next;
    const double f = 1.0 / static_cast<double>(K);
    const Point centre = combine(f, sumCentre, 0.0, sumCentre);
    const Point axis = combine(f, sumAxis, 0.0, sumAxis);
    const double sweep = f * sumSweep;
    if (length(axis) < s.tol) return Outcome::Next;
    Line line;
    G_makln2(&line, centre, axis, 0);
    for (long k = 0; k < K; ++k) {
        double d = 0.0;
        if (G_displn(line, s.centres[k], &d)) return Outcome::Failed;
        if (d > s.tol || length(sub(s.axes[k], axis)) > s.tol ||
            std::fabs(s.sweeps[k] - sweep) > s.tol)
            return Outcome::Next;
    }
    // The generatrix: the iso-curve across the circles at the start.
    const short across = alongU ? KW_DIR_V : KW_DIR_U;
    if (s.iso(alongU ? s.U[0] : s.V[0], across, s.first, stack)) return Outcome::Failed;
    *r.A = s.first;
    *r.D4 = sweep;
    *r.P1 = centre;
    *r.P2 = axis;
    Point G1, G2, G3, G4;
    double radius = 0.0, gsweep = 0.0;
    short type = 0;
    bool failed = false;
    if (classify(s.first, s.tol, &G1, &G2, &G3, &G4, &radius, &gsweep, &type, &failed))
        return failed ? Outcome::Failed : Outcome::Next;
    if (type == KW_SHAPE_LINE) {
        // G1 is the start of the line and G2 its chord.
        const Point end = combine(1.0, G1, 1.0, G2);
        Point F1, F2;
        double t = 0.0;
        short found = 0;
        if (G_prjpln(line, G1, &F1, &t, &found) || G_prjpln(line, end, &F2, &t, &found))
            return Outcome::Failed;
        const double r1 = length(sub(G1, F1));
        const double r2 = length(sub(end, F2));
        *r.kind = std::fabs(r1 - r2) < s.tol ? 6 : 7;
        const Point radial = r1 > r2 ? sub(G1, F1) : sub(end, F2);
        *r.P3 = cross(axis, radial);
        *r.P6 = *r.P3;
        *r.P5 = radial;
        *r.P1 = F1;
        *r.D5 = length(sub(F1, F2));
        if (G_vecnip(r.P3) || G_vecnip(r.P5) || G_vecnip(r.P6)) return Outcome::Failed;
        if (N_curlin(G1, G2, s.first, stack)) return Outcome::Failed;
        *r.D1 = r1;
        *r.D2 = r2;
        *r.direction = across;
        return Outcome::Found;
    }
    if (type == KW_SHAPE_CIRCLE) {
        double d = 0.0;
        if (G_displn(line, G1, &d)) return Outcome::Failed;
        *r.P4 = G1;
        *r.P3 = G2;
        *r.P5 = G3;
        *r.P6 = G4;
        *r.kind = d < s.tol ? 4 : 5;
        *r.D1 = radius;
        *r.D2 = d;
        *r.D3 = gsweep;
        *r.direction = circles;
        return Outcome::Found;
    }
    Point centroid, normal;
    short planar = 0;
    if (U_iscurf(s.first, s.tol, &centroid, &normal, &planar, own)) return Outcome::Failed;
    if (planar) *r.P3 = normal;
    *r.kind = 8;
    *r.direction = circles;
    return Outcome::Found;
}

// Ruled or translational surface whose lines run along `lines` (1: along
// u, sampled in v; 2: along v, sampled in u). *status receives the status
// of a classification that ends the last test.
Outcome ruled_test(const Shape &s, const Results &r, short lines, bool lastTest,
                   AllocationStack *stack, AllocationStack *own, short *status) {
    const bool alongU = lines == KW_DIR_U;
    const long last = alongU ? sample_parameters(s.V, s.mv, s.q, s.samples)
                             : sample_parameters(s.U, s.mu, s.p, s.samples);
    Point chords{0.0, 0.0, 0.0};
    for (long k = 0; k <= last; ++k) {
        if (s.iso(s.samples[k], lines, s.first, own)) return Outcome::Failed;
        Point start, chord, X, Y;
        double radius = 0.0, sweep = 0.0;
        short type = 0;
        bool failed = false;
        const short st =
            classify(s.first, s.tol, &start, &chord, &X, &Y, &radius, &sweep, &type, &failed);
        if (st || type != KW_SHAPE_LINE) {
            if (lastTest || failed) {
                *status = st;
                return Outcome::Failed;
            }
            return Outcome::Next;
        }
        update(1.0, chord, chords);
    }
    // The two boundaries across the lines, at the start and the end.
    const short across = alongU ? KW_DIR_V : KW_DIR_U;
    const double lo = alongU ? s.U[0] : s.V[0];
    const double hi = alongU ? s.U[s.mu] : s.V[s.mv];
    if (s.iso(lo, across, s.first, stack)) return Outcome::Failed;
    if (s.iso(hi, across, s.second, stack)) return Outcome::Failed;
    *r.direction = lines;
    *r.A = s.first;
    const Point shift = combine(1.0 / static_cast<double>(last + 1), chords, 0.0, chords);
    Curve copy;
    U_inicur(&copy);
    if (U_curcop(s.first, &copy, own)) return Outcome::Failed;
    N_curtrl(&copy, shift);
    // The comparison answers 0 also when a step of it fails; only
    // exhausted storage is told apart (the caller's error state otherwise
    // stays as it was).
    const ErrorState saved = NERR;
    E_clrerr();
    const long same = U_arecuc(&copy, s.second, s.tol, stack);
    if (!same && NERR.code == KW_ERR_MEMORY) return Outcome::Failed;
    if (NERR.code == KW_ERR_NONE) NERR = saved;
    if (same) {
        *r.P1 = shift;
        *r.D1 = length(shift);
        *r.kind = KW_SHAPE_TRANSLATIONAL;
    } else {
        *r.B = s.second;
        *r.kind = KW_SHAPE_RULED;
    }
    return Outcome::Found;
}

}  // namespace

extern "C" {

short N_surtyp(Surface *S, double tol, Curve **A, Curve **B, Point *P1, Point *P2, Point *P3,
               Point *P4, Point *P5, Point *P6, double *D1, double *D2, double *D3, double *D4,
               double *D5, short *kind, short *direction, AllocationStack *stack) {
    *A = nullptr;
    *B = nullptr;
    for (Point *X : {P1, P2, P3, P4, P5, P6}) *X = ZERO;
    for (double *X : {D1, D2, D3, D4, D5}) *X = 0.0;
    *kind = KW_SHAPE_NONE;
    *direction = KW_SHAPE_DIR_NONE;
    if (check_surface_shape(S, "N_SURTYP")) return 1;
    // Every comparison with a tolerance that is not a number is false.
    if (std::isnan(tol)) return fail(KW_ERR_ARGUMENT, "N_SURTYP");
    Shape s{};
    s.S = S;
    s.tol = tol;
    ControlPoint **Pw;
    U_surbre(S, &s.n, &s.m, &Pw, &s.p, &s.q, &s.mu, &s.mv, &s.U, &s.V);
    const Results r{A, B, P1, P2, P3, P4, P5, P6, D1, D2, D3, D4, D5, kind, direction};
    Outcome outcome = plane_test(s, r);
    if (outcome != Outcome::Next) return outcome == Outcome::Found ? 0 : 1;
    // Past the plane test: the two result curves on the caller's stack,
    // each with room for an iso-curve of either direction.
    s.cn = std::max(s.n, s.m);
    s.cp = std::max(s.p, s.q);
    s.cm = std::max(s.mu, s.mv);
    s.first = S_getcur(s.cn, s.cp, s.cm, stack);
    if (!s.first) return 1;
    s.second = S_getcur(s.cn, s.cp, s.cm, stack);
    if (!s.second) return 1;
    LocalStack own;
    const long slots = 2 * s.cn * (s.cp + 1) + 1;
    s.centres = S_getp1d(slots, own);
    if (!s.centres) return 1;
    s.axes = S_getp1d(slots, own);
    if (!s.axes) return 1;
    s.sweeps = S_getr1d(slots, own);
    if (!s.sweeps) return 1;
    s.samples = S_getr1d(slots, own);
    if (!s.samples) return 1;
    for (short circles : {KW_DIR_U, KW_DIR_V}) {
        outcome = revolution_test(s, r, circles, stack, own);
        if (outcome != Outcome::Next) return outcome == Outcome::Found ? 0 : 1;
    }
    short status = 1;
    for (short lines : {KW_DIR_U, KW_DIR_V}) {
        outcome = ruled_test(s, r, lines, lines == KW_DIR_V, stack, own, &status);
        if (outcome != Outcome::Next) return outcome == Outcome::Found ? 0 : status;
    }
    return 0;
}

}  // extern "C"
