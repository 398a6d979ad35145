// Grid approximation of a surface by adaptive subdivision until every
// sub-patch is flat, and the projection of many points onto the bilinear
// cells of that grid through a bucket table in the plane perpendicular to
// the surface's dominant normal.
#include <cfloat>
#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"

namespace {

using namespace knotwork::detail;

// Capacities (highest indices) of the region stack and of the two
// parameter lists of the grid approximation. They only grow, and later
// calls start with the grown sizes.
long g_regionCapacity = 40;
long g_uListCapacity = 100;
long g_vListCapacity = 100;

// Angle tolerance (degrees) of the dominant normal, width of the edge band
// in model units, and the growth step of a bucket's index array.
constexpr double kNormalAngleTol = 1.0;
constexpr double kBandWidth = 0.005;
constexpr long kBucketStep = 10;

// A sorted parameter list with highest index last; a value within PTOL of
// an entry is not inserted again. Grows the list (doubling *capacity) when
// full; returns 1 when that fails.
short insert_parameter(double **list, long *last, long *capacity, double value,
                       AllocationStack *stack) {
    if (*last + 1 > *capacity) {
        if (U_ralr1d(list, *capacity, 2 * *capacity, stack)) return 1;
        *capacity *= 2;
    }
    double *L = *list;
    // Bisection for the first entry not below value.
    long lo = 0;
    long hi = *last + 1;
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        if (L[mid] < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    if ((lo <= *last && std::fabs(L[lo] - value) <= PTOL) ||
        (lo > 0 && std::fabs(L[lo - 1] - value) <= PTOL))
        return 0;
    for (long k = *last; k >= lo; --k) L[k + 1] = L[k];
    L[lo] = value;
    ++*last;
    return 0;
}

// The region stack of the subdivision: four parallel arrays.
struct Regions {
    double *ulo = nullptr, *uhi = nullptr, *vlo = nullptr, *vhi = nullptr;
    long top = -1;

    bool get(long capacity, AllocationStack *stack) {
        ulo = S_getr1d(capacity, stack);
        uhi = ulo ? S_getr1d(capacity, stack) : nullptr;
        vlo = uhi ? S_getr1d(capacity, stack) : nullptr;
        vhi = vlo ? S_getr1d(capacity, stack) : nullptr;
        return vhi != nullptr;
    }
    bool grow(long capacity, AllocationStack *stack) {
        return !U_ralr1d(&ulo, capacity, 2 * capacity, stack) &&
               !U_ralr1d(&uhi, capacity, 2 * capacity, stack) &&
               !U_ralr1d(&vlo, capacity, 2 * capacity, stack) &&
               !U_ralr1d(&vhi, capacity, 2 * capacity, stack);
    }
    void push(double a, double b, double c, double d) {
        ++top;
        ulo[top] = a;
        uhi[top] = b;
        vlo[top] = c;
        vhi[top] = d;
    }
};

// Candidate feet of the points by where they lie: in the parameter
// rectangle of the cell that produced them, outside it, or in the band
// along the domain boundary. Row i of a category holds (u, v, distance);
// distance DBL_MAX means none.
constexpr int kInCell = 0;
constexpr int kOffCell = 1;
constexpr int kInBand = 2;

struct Feet {
    double **rows[3] = {nullptr, nullptr, nullptr};

    bool get(long n, AllocationStack *stack) {
        for (double **&r : rows) {
            r = S_getr2d(n, 2, stack);
            if (!r) return false;
            for (long i = 0; i <= n; ++i) r[i][2] = DBL_MAX;
        }
        return true;
    }
    bool has(int category, long i) const { return rows[category][i][2] != DBL_MAX; }
    void offer(int category, long i, double u, double v, double d) {
        double *f = rows[category][i];
        if (d < f[2]) {
            f[0] = u;
            f[1] = v;
            f[2] = d;
        }
    }
};

// Buckets of point indices over a rectangle of the projection plane.
struct Buckets {
    double xmin = 0.0, ymin = 0.0, c = 1.0;
    long nx = 0, ny = 0;
    long **used = nullptr;      // highest index in use, -1 when empty
    long **capacity = nullptr;  // highest index the array holds
    long ***index = nullptr;

    long column(double x) const { return clamp_index((x - xmin) / c, nx); }
    long row(double y) const { return clamp_index((y - ymin) / c, ny); }

    static long clamp_index(double t, long last) {
        if (!(t > 0.0)) return 0;
        if (t >= static_cast<double>(last)) return last;
        return static_cast<long>(t);
    }
};

}  // namespace

extern "C" {

short N_gprsla(Surface *surface, double tol, short mode, short output, Point ***grid, double **u,
               double **v, long *nu, long *nv, AllocationStack *stack) {
    if (check_surface_shape(surface, "N_GPRSLA")) return 1;
    long n, m, mu, mv;
    ControlPoint **P;
    short p, q;
    double *U, *V;
    U_surbre(surface, &n, &m, &P, &p, &q, &mu, &mv, &U, &V);
    if (mode == 2) {
        double size = 0.0;
        if (N_surext(surface, &size)) return 1;
        tol *= size;
    }
    LocalStack own;
    Regions regions;
    if (!regions.get(g_regionCapacity, own)) return 1;
    double *ulist = S_getr1d(g_uListCapacity, own);
    if (!ulist) return 1;
    double *vlist = S_getr1d(g_vListCapacity, own);
    if (!vlist) return 1;
    Surface *work = S_getsur(n, m, p, q, mu, mv, own);
    if (!work) return 1;
    long lu = 1;
    long lv = 1;
    ulist[0] = U[0];
    ulist[1] = U[mu];
    vlist[0] = V[0];
    vlist[1] = V[mv];
    regions.push(U[0], U[mu], V[0], V[mv]);
    while (regions.top >= 0) {
        const long t = regions.top--;
        const double ulo = regions.ulo[t], uhi = regions.uhi[t];
        const double vlo = regions.vlo[t], vhi = regions.vhi[t];
        U_defsur(work, n, m, p, q, mu, mv);
        if (N_toossg(surface, ulo, uhi, vlo, vhi, work, stack, own)) return 1;
        short flat = 0;
        short direction = 0;
        if (U_issflt(work, tol, &flat, &direction)) return 1;
        if (flat) continue;
        if (regions.top + 2 > g_regionCapacity) {
            if (!regions.grow(g_regionCapacity, own)) return 1;
            g_regionCapacity *= 2;
        }
        if (direction == 1) {
            const double vm = 0.5 * (vlo + vhi);
            if (insert_parameter(&vlist, &lv, &g_vListCapacity, vm, own)) return 1;
            regions.push(ulo, uhi, vlo, vm);
            regions.push(ulo, uhi, vm, vhi);
        } else {
            const double um = 0.5 * (ulo + uhi);
            if (insert_parameter(&ulist, &lu, &g_uListCapacity, um, own)) return 1;
            regions.push(ulo, um, vlo, vhi);
            regions.push(um, uhi, vlo, vhi);
        }
    }
    if (output == 1 || output == 3) {
        Point **G = S_getp2d(lu, lv, stack);
        if (!G) return 1;
        for (long a = 0; a <= lu; ++a)
            for (long b = 0; b <= lv; ++b)
                if (N_surevn(surface, ulist[a], vlist[b], 1, 1, &G[a][b])) return 1;
        *grid = G;
    }
    if (output == 2 || output == 3) {
        double *ul = S_getr1d(lu, stack);
        if (!ul) return 1;
        double *vl = S_getr1d(lv, stack);
        if (!vl) return 1;
        for (long a = 0; a <= lu; ++a) ul[a] = ulist[a];
        for (long b = 0; b <= lv; ++b) vl[b] = vlist[b];
        *u = ul;
        *v = vl;
    }
    *nu = lu;
    *nv = lv;
    return 0;
}

short N_gprpsp(Surface *surface, Point *P, long n, short nearestOnly, short dropEdge, double tol,
               Point **points, double **u, double **v, long *count, AllocationStack *stack) {
    // Without points there is nothing to project (and no nearest point to
    // search for).
    if (n < 0) {
        *count = -1;
        *points = nullptr;
        *u = nullptr;
        *v = nullptr;
        return 0;
    }
    LocalStack own;
    Point **G = nullptr;
    double *ul = nullptr;
    double *vl = nullptr;
    long nu = 0;
    long nv = 0;
    if (N_gprsla(surface, tol, 2, 3, &G, &ul, &vl, &nu, &nv, own)) return 1;
    Point N;
    if (G_mxapln(G, nu, nv, kNormalAngleTol, &N)) return 1;
    long mu, mv;
    double *U, *V;
    U_surknt(surface, &mu, &mv, &U, &V);
    const double u0 = U[0], u1 = U[mu], v0 = V[0], v1 = V[mv];
    // The edge band in parameter lengths, from the mean control polylines.
    double area = 0.0, Lu = 0.0, Lv = 0.0;
    if (N_gprsme(surface, &area, &Lu, &Lv)) return 1;
    const double du = division_unsafe(kBandWidth * (u1 - u0), Lu) ? 0.0 : kBandWidth * (u1 - u0) / Lu;
    const double dv = division_unsafe(kBandWidth * (v1 - v0), Lv) ? 0.0 : kBandWidth * (v1 - v0) / Lv;
    auto inBand = [&](double a, double b) {
        return a <= u0 + du || a >= u1 - du || b <= v0 + dv || b >= v1 - dv;
    };
    // A frame on the dominant normal, its first axis along the longer of two
    // mid-lines of the surface.
    const double um = 0.5 * (u0 + u1);
    const double vm = 0.5 * (v0 + v1);
    Point Pm, Sa, Sb;
    if (N_surevn(surface, um, vm, 1, 1, &Pm)) return 1;
    if (N_surevn(surface, um, v0, 1, 1, &Sa)) return 1;
    if (N_surevn(surface, u1, vm, 1, 1, &Sb)) return 1;
    const Point A = combine(1.0, Sa, -1.0, Pm);
    const Point B = combine(1.0, Sb, -1.0, Pm);
    Point e1, e2;
    if (dot(A, A) > dot(B, B)) {
        e2 = cross(N, A);
        e1 = cross(e2, N);
    } else {
        e1 = cross(B, N);
        e2 = cross(N, e1);
    }
    if (G_vecnip(&e1) || G_vecnip(&e2)) return 1;
    RealMatrix T;
    M_inirma(&T);
    if (G_traort(Pm, e1, e2, N, ZERO, UNITX, UNITY, UNITZ, &T, own)) return 1;
    Point *TP = S_getp1d(n, own);
    if (!TP) return 1;
    Point **TG = S_getp2d(nu, nv, own);
    if (!TG) return 1;
    for (long i = 0; i <= n; ++i) A_trapoi(&T, P[i], &TP[i]);
    for (long a = 0; a <= nu; ++a)
        for (long b = 0; b <= nv; ++b) A_trapoi(&T, G[a][b], &TG[a][b]);
    // The bucket table: about one bucket per grid point over the xy box of
    // the transformed grid and points.
    double xmin = TG[0][0].x, xmax = xmin, ymin = TG[0][0].y, ymax = ymin;
    auto extend = [&](const Point &X) {
        xmin = std::fmin(xmin, X.x);
        xmax = std::fmax(xmax, X.x);
        ymin = std::fmin(ymin, X.y);
        ymax = std::fmax(ymax, X.y);
    };
    for (long a = 0; a <= nu; ++a)
        for (long b = 0; b <= nv; ++b) extend(TG[a][b]);
    for (long i = 0; i <= n; ++i) extend(TP[i]);
    xmin -= MTOL;
    xmax += MTOL;
    ymin -= MTOL;
    ymax += MTOL;
    const double W = xmax - xmin;
    const double H = ymax - ymin;
    const double cells = static_cast<double>(nu + 1) * static_cast<double>(nv + 1);
    Buckets bk;
    bk.xmin = xmin;
    bk.ymin = ymin;
    // A very thin box would give far more buckets than grid points: the
    // side is kept at least the longer extent over four times the count.
    bk.c = std::fmax(std::sqrt(W * H / cells), std::fmax(W, H) / (4.0 * cells));
    bk.nx = static_cast<long>(W / bk.c);
    bk.ny = static_cast<long>(H / bk.c);
    bk.used = S_geti2d(bk.nx, bk.ny, own);
    if (!bk.used) return 1;
    bk.capacity = S_geti2d(bk.nx, bk.ny, own);
    if (!bk.capacity) return 1;
    bk.index = S_geti2p(bk.nx, bk.ny, own);
    if (!bk.index) return 1;
    for (long a = 0; a <= bk.nx; ++a) {
        for (long b = 0; b <= bk.ny; ++b) {
            bk.used[a][b] = -1;
            bk.capacity[a][b] = kBucketStep;
            bk.index[a][b] = S_geti1d(kBucketStep, own);
            if (!bk.index[a][b]) return 1;
        }
    }
    for (long i = 0; i <= n; ++i) {
        const long a = bk.column(TP[i].x);
        const long b = bk.row(TP[i].y);
        if (bk.used[a][b] == bk.capacity[a][b]) {
            if (U_rali1d(&bk.index[a][b], bk.capacity[a][b], bk.capacity[a][b] + kBucketStep, own))
                return 1;
            bk.capacity[a][b] += kBucketStep;
        }
        bk.index[a][b][++bk.used[a][b]] = i;
    }
    Feet feet;
    if (!feet.get(n, own)) return 1;
    short *selected = S_getf1d(n, own);
    if (!selected) return 1;
    for (long i = 0; i <= n; ++i) selected[i] = 0;
    if (nearestOnly == 1) {
        // For every grid point the nearest point in the plane, by rings of
        // buckets until no unvisited bucket can hold a nearer one.
        const double c2 = bk.c * bk.c;
        const long rings = std::max(bk.nx, bk.ny);
        for (long a = 0; a <= nu; ++a) {
            for (long b = 0; b <= nv; ++b) {
                const Point &g = TG[a][b];
                const long ix = bk.column(g.x);
                const long iy = bk.row(g.y);
                const double xlo = xmin + ix * bk.c, xhi = xlo + bk.c;
                const double ylo = ymin + iy * bk.c, yhi = ylo + bk.c;
                double bound = std::fmin(std::fmin((g.x - xlo) * (g.x - xlo), (xhi - g.x) * (xhi - g.x)),
                                         std::fmin((g.y - ylo) * (g.y - ylo), (yhi - g.y) * (yhi - g.y)));
                double best = DBL_MAX;
                long nearest = -1;
                // Each ring adds the buckets at Chebyshev index distance r;
                // the inner ones were searched before.
                for (long r = 0; best > bound && r <= rings; ++r) {
                    for (long i2 = std::max(0L, ix - r); i2 <= std::min(bk.nx, ix + r); ++i2) {
                        for (long j2 = std::max(0L, iy - r); j2 <= std::min(bk.ny, iy + r); ++j2) {
                            if (std::max(i2 > ix ? i2 - ix : ix - i2, j2 > iy ? j2 - iy : iy - j2) != r) continue;
                            for (long k = 0; k <= bk.used[i2][j2]; ++k) {
                                const long pi = bk.index[i2][j2][k];
                                double d2 = 0.0;
                                G_disqp2(TP[pi], g, &d2);
                                if (d2 < best) {
                                    best = d2;
                                    nearest = pi;
                                }
                            }
                        }
                    }
                    bound += c2;
                }
                if (nearest >= 0) selected[nearest] = 1;
            }
        }
    }
    // Every point of the buckets under a cell is projected onto the cell.
    for (long a = 0; a < nu; ++a) {
        for (long b = 0; b < nv; ++b) {
            const Point *corners[4] = {&TG[a][b], &TG[a + 1][b], &TG[a][b + 1], &TG[a + 1][b + 1]};
            long ilo = bk.nx, ihi = 0, jlo = bk.ny, jhi = 0;
            for (const Point *X : corners) {
                const long ix = bk.column(X->x);
                const long iy = bk.row(X->y);
                ilo = std::min(ilo, ix);
                ihi = std::max(ihi, ix);
                jlo = std::min(jlo, iy);
                jhi = std::max(jhi, iy);
            }
            const double ua = ul[a], ub = ul[a + 1], va = vl[b], vb = vl[b + 1];
            for (long i2 = ilo; i2 <= ihi; ++i2) {
                for (long j2 = jlo; j2 <= jhi; ++j2) {
                    for (long k = 0; k <= bk.used[i2][j2]; ++k) {
                        const long pi = bk.index[i2][j2][k];
                        if (nearestOnly == 1 && !selected[pi]) continue;
                        Point foot;
                        double fu = 0.0, fv = 0.0, d = 0.0;
                        short found = 0;
                        if (G_prjphp(MTOL, ua, ub, va, vb, G[a][b], G[a + 1][b], G[a][b + 1],
                                     G[a + 1][b + 1], P[pi], &foot, &fu, &fv, &d, &found))
                            return 1;
                        // A parameter whose construction ran parallel to its
                        // edge carries no position: such a foot is no foot.
                        if (!found || fu == DBL_MAX || fv == DBL_MAX) continue;
                        int category = kOffCell;
                        if (inBand(fu, fv))
                            category = kInBand;
                        else if (fu >= ua && fu <= ub && fv >= va && fv <= vb)
                            category = kInCell;
                        feet.offer(category, pi, fu, fv, d);
                    }
                }
            }
        }
    }
    // Accepted points in input order, with the parameters of their best
    // category of foot.
    long accepted = 0;
    auto accepts = [&](long i) {
        if (dropEdge == 1 && feet.has(kInBand, i)) return false;
        return feet.has(kInCell, i) || feet.has(kOffCell, i) || feet.has(kInBand, i);
    };
    for (long i = 0; i <= n; ++i)
        if (accepts(i)) ++accepted;
    *count = accepted - 1;
    if (accepted == 0) {
        *points = nullptr;
        *u = nullptr;
        *v = nullptr;
        return 0;
    }
    Point *outP = S_getp1d(accepted - 1, stack);
    if (!outP) return 1;
    double *outU = S_getr1d(accepted - 1, stack);
    if (!outU) return 1;
    double *outV = S_getr1d(accepted - 1, stack);
    if (!outV) return 1;
    long k = 0;
    for (long i = 0; i <= n; ++i) {
        if (!accepts(i)) continue;
        const int category =
            feet.has(kInCell, i) ? kInCell : (feet.has(kOffCell, i) ? kOffCell : kInBand);
        G_veccop(P[i], &outP[k]);
        outU[k] = feet.rows[category][i][0];
        outV[k] = feet.rows[category][i][1];
        ++k;
    }
    *points = outP;
    *u = outU;
    *v = outV;
    return 0;
}

}  // extern "C"
