// Sweeps along a trajectory. N_ascswe copies one section n + 1 times,
// optionally scales each copy by a scaling curve, places the copies in the
// frames travelling along the trajectory and skins them, interpolating at
// its own section parameters or within a tolerance. N_ascssk skins several
// sections standing along a trajectory: optionally placed in the
// travelling frames first, then interpolated across the sections plainly
// (mode 1), with the trajectory's tangent as the derivative across the
// first and last section (mode 2), or across every section (mode 3). The
// size of each imposed derivative is the trajectory's first derivative
// scaled by the column's neighbouring control-point chords over the
// neighbouring trajectory chords.
#include <algorithm>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "queries/curve_support.h"
#include "surfaces/skin_support.h"

namespace {

using knotwork::detail::copy_knots;
using knotwork::detail::fail;
using knotwork::detail::is_absent_z;
using knotwork::detail::LocalStack;
namespace skin = knotwork::detail::skin;

double chord(const Point &a, const Point &b) {
    double d = 0.0;
    G_dispop(a, b, &d);
    return d;
}

double chord(const ControlPoint &a, const ControlPoint &b) {
    double d = 0.0;
    G_discpp(a, b, &d);
    return d;
}

// Chords between consecutive entries 1..n, padded at both ends: zeros for
// an open family, the wrapped chords for a closed one.
template <class P>
void padded_chords(const P *X, long n, bool closed, double *d) {
    for (long i = 1; i <= n; ++i) d[i] = chord(X[i], X[i - 1]);
    d[0] = closed ? d[n] : 0.0;
    d[n + 1] = closed ? d[1] : 0.0;
}

// The homogeneous form of a Euclidean derivative D at control point P:
// with the weight derivative wd for rational sections, plain otherwise;
// a 2-D section keeps its z marker.
ControlPoint homogeneous(const ControlPoint &P, const Point &D, bool rational, double wd) {
    ControlPoint H{};
    if (rational)
        A_ratder(P, D, wd, &H);
    else
        A_poicpt(D, &H);
    if (is_absent_z(P.wz)) H.wz = KW_ABSENT_Z;
    return H;
}

struct TrajectoryData {
    Point *C = nullptr;   // points at the section parameters
    Point *D1 = nullptr;  // first derivatives there
    double *d = nullptr;  // padded chords
};


// The trajectory sampling factor of the equal-chord section parameters,
// times the trajectory's extent.
constexpr double kSampling = 0.01;

// Section parameters u[0..n] on the trajectory and the skin knots K: from
// the trajectory's own knots (q = 0, with a midpoints inserted into a copy
// when a > 0) or equal chords with knots of degree qd. o = 1 shifts the
// averaged knots for a closed trajectory.
short sweep_parameters(Curve *trajectory, long n, short q, short qd, bool closed, double s,
                       double *u, KnotVector *inserted, KnotVector **K, AllocationStack *own) {
    long nT = 0, mT = 0;
    short pT = 0;
    ControlPoint *PT = nullptr;
    double *UT = nullptr;
    U_curbre(trajectory, &nT, &PT, &pT, &mT, &UT);
    const long M = closed ? n + qd + 3 : n + qd + 1;
    if (q == 0) {
        const long a = closed ? n - nT + 2 : n - nT;
        const long o = closed ? 1 : 0;
        U_curknp(trajectory, K);
        if (a > 0) {
            double *T = S_getr1d(M, own);
            if (!T) return 1;
            std::copy(UT, UT + mT + 1, T);
            U_makknt(inserted, T, mT);
            N_kntadd(inserted, qd, a);
            *K = inserted;
        }
        const double *V = (*K)->U;
        u[0] = V[0];
        u[n] = V[(*K)->m];
        for (long i = 1; i < n; ++i) {
            double sum = 0.0;
            for (long l = i + o + 1; l <= i + o + qd; ++l) sum += V[l];
            u[i] = sum / qd;
        }
        return 0;
    }
    if (knotwork::detail::equal_chords(trajectory, UT[0], UT[mT], n, s, nullptr, u, false))
        return 1;
    *K = S_getknt(M, own);
    if (!*K) return 1;
    if (closed)
        N_fitknd(u, n, qd, *K);
    else
        N_fitkni(u, n, qd, *K);
    return 0;
}

}  // namespace

extern "C" {

short N_ascswe(Curve *trajectory, Curve *section, long n, long k, Curve *scaling, short q,
               Point V0, short direction, double tol, Surface *out, AllocationStack *stack) {
    // The skin knots are sized by the degree: a negative one would write
    // them before the start of their array.
    if (q < 0) return fail(KW_ERR_ARGUMENT, "N_ASCSWE");
    LocalStack own;
    double extent = 0.0;
    if (N_curext(trajectory, &extent)) return 1;
    const double s = kSampling * extent;
    short qd = q;
    if (q == 0) {
        qd = trajectory->p;
        if (trajectory->pol->n >= n) n = trajectory->pol->n;
    }
    const bool closed = U_iscurc(trajectory) != 0;
    double *u = S_getr1d(n, own);
    if (!u) return 1;
    KnotVector inserted{};
    KnotVector *K = nullptr;
    if (sweep_parameters(trajectory, n, q, qd, closed, s, u, &inserted, &K, own)) return 1;
    Curve **copies = S_getcua(n, own);
    if (!copies) return 1;
    for (long i = 0; i <= n; ++i) {
        copies[i] = S_getcus(own);
        if (!copies[i]) return 1;
        U_inicur(copies[i]);
        if (U_curcop(section, copies[i], own)) return 1;
    }
    if (skin::place_in_frames(trajectory, u, n, k, V0, copies, own, "N_ASCSWE", scaling)) return 1;
    if (tol < PTOL) return N_ascgsu(copies, n, 0, 1, qd, direction, u, K, out, own, stack);
    return N_ascase(copies, n, 0, 1, 2, qd, 0.0, tol, direction, out, own, stack);
}

short N_ascssk(Curve **sections, long n, short compatible, Curve *trajectory, double *q,
               short place, Point V0, long k, short mode, short degree, short direction,
               Surface *out, AllocationStack *sectionStack, AllocationStack *outStack) {
    static const char *const name = "N_ASCSSK";
    if (mode < 1 || mode > 3) return fail(KW_ERR_OPTION, name);
    if (n < 1 || (mode == 3 && (degree < 2 || degree > 3)) ||
        (mode == 2 && (degree < 2 || degree > n + 2)) || (mode == 1 && degree > n))
        return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    TrajectoryData traj;
    if (mode != 1) {
        // The trajectory chords are divisors: consecutive section parameters
        // must give distinct trajectory points (refused before any change).
        traj.C = S_getp1d(n, own);
        traj.D1 = traj.C ? S_getp1d(n, own) : nullptr;
        traj.d = traj.D1 ? S_getr1d(n + 1, own) : nullptr;
        if (!traj.d) return 1;
        for (long i = 0; i <= n; ++i) {
            Point D[2];
            if (N_curder(trajectory, q[i], 1, 1, D)) return 1;
            traj.C[i] = D[0];
            traj.D1[i] = D[1];
        }
        for (long i = 1; i <= n; ++i)
            if (chord(traj.C[i], traj.C[i - 1]) <= MTOL) return fail(KW_ERR_ARGUMENT, name);
    }
    if (compatible == 1 && N_toocco(sections, n, sectionStack)) return 1;
    if (place == 1 && skin::place_in_frames(trajectory, q, n, k, V0, sections, own, name)) return 1;
    bool closed = false;
    if (skin::closure_test(sections, n, sectionStack, &closed)) return 1;
    if (mode == 1)
        return N_ascgsk(sections, n, 0, 0, degree, direction, out, sectionStack, outStack);
    if (skin::check_sections(sections, n, name)) return 1;
    if (direction != 1 && direction != 2) return fail(KW_ERR_OPTION, name);

    Curve *first = sections[0];
    const bool rational = U_iscurr(first) != 0;
    const long nS = mode == 2 ? n + 2 : 2 * n + 1;
    skin::SectionGrid grid;
    if (grid.gather(sections, n, false, own)) return 1;
    if (skin::prepare_result(out, first, nS, degree, direction, name, outStack)) return 1;
    double *t = S_getr1d(n, own);
    double *along = t ? S_getr1d(grid.m, own) : nullptr;
    if (!along || grid.parameters(grid.G, t, along)) return 1;
    KnotVector *K = skin::across_knots(out, direction);
    if (mode == 2)
        N_fitknd(t, n, degree, K);
    else
        N_fitkad(t, n, degree, K);
    padded_chords(traj.C, n, closed, traj.d);

    ControlPoint *P = S_getc1d(n, own);
    ControlPoint *H = P ? S_getc1d(n, own) : nullptr;
    double *e = H ? S_getr1d(n + 1, own) : nullptr;
    double *w = e ? S_getr1d(n, own) : nullptr;
    double *wd = w ? S_getr1d(n, own) : nullptr;
    Curve work;
    U_inicur(&work);
    if (!wd || U_getcur(&work, nS, degree, nS + degree + 1, own)) return 1;
    CurveFunction W;
    U_inicfn(&W);
    const double *d = traj.d;
    for (long j = 0; j <= grid.m; ++j) {
        grid.line(grid.G, j, P);
        for (long i = 0; i <= n; ++i) wd[i] = 0.0;
        if (rational) {
            for (long i = 0; i <= n; ++i) w[i] = P[i].w;
            if (N_fitgfu(w, n, static_cast<short>(std::min<long>(n, degree)), t, &W, own))
                return 1;
            for (long i = 0; i <= n; ++i) {
                double f[2];
                if (N_cfnder(&W, t[i], 1, 1, f)) return 1;
                wd[i] = f[1];
            }
        }
        padded_chords(P, n, closed, e);
        if (mode == 2) {
            double s0 = e[1] / d[1];
            double sn = e[n] / d[n];
            if (closed) s0 = sn = (e[1] + e[n]) / (d[1] + d[n]);
            const Point D0{s0 * traj.D1[0].x, s0 * traj.D1[0].y, s0 * traj.D1[0].z};
            const Point Dn{sn * traj.D1[n].x, sn * traj.D1[n].y, sn * traj.D1[n].z};
            ControlPoint H0 = homogeneous(P[0], D0, rational, wd[0]);
            ControlPoint Hn = homogeneous(P[n], Dn, rational, wd[n]);
            U_defcur(&work, nS, degree, nS + degree + 1);
            if (N_fitcdu(P, n, 2, t, K, degree, &H0, &Hn, &work, own)) return 1;
        } else {
            for (long i = 0; i <= n; ++i) {
                const double s = (e[i] + e[i + 1]) / (d[i] + d[i + 1]);
                const Point Di{s * traj.D1[i].x, s * traj.D1[i].y, s * traj.D1[i].z};
                H[i] = homogeneous(P[i], Di, rational, wd[i]);
            }
            U_defcur(&work, nS, degree, nS + degree + 1);
            if (N_fitcfu(P, H, n, 2, t, K, degree, &work, own)) return 1;
        }
        skin::place_line(out, direction, j, work.pol->Pw, nS);
    }
    copy_knots(first->knt, skin::along_knots(out, direction));
    return E_surwei(out, name);
}

}  // extern "C"
