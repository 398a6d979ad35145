// The new boundary strip of the surface extensions (mirrored, mirrored with
// a second-derivative adjustment, continued polynomial, tangent strip) and
// the surface extension to a parameter value (N_surxsr).
#include <algorithm>
#include <cmath>
#include <limits>

#include "basis/bezier_internal.h"
#include "extension/surface_strip.h"

namespace knotwork::detail::ext {

namespace {

// Components of homogeneous points: x, y, z (absent for 2-D), w (absent
// for non-rational). Sums leave the markers of `like` in place.
template <class F> ControlPoint per_component(const ControlPoint &like, F f) {
    ControlPoint r = like;
    r.wx = f(0);
    r.wy = f(1);
    if (!is_2d(like)) r.wz = f(2);
    if (is_rational(like)) r.w = f(3);
    return r;
}
inline double comp(const ControlPoint &X, int k) {
    return k == 0 ? X.wx : k == 1 ? X.wy : k == 2 ? X.wz : X.w;
}

// The working rows and knots of the strip in the u frame.
struct Frame {
    long n, m, mu;
    short p;
    const double *U;
    ControlPoint **P;
};
Frame frame_of(Surface *S) {
    return Frame{S->net->n, S->net->m, S->uknt->m, S->p, S->uknt->U, S->net->Pw};
}

short tangent_strip(Surface *S, bool start, double a, Surface *R, const char *name,
                    AllocationStack *local) {
    const Frame F = frame_of(S);
    const short p = F.p;
    if (rec::prepare(R, rec::Dims2{F.n + p, F.m, p, S->q, F.mu + p, S->vknt->m}, name, local))
        return 1;
    copy_knots(S->vknt->U, 0, S->vknt->m, R->vknt->U, 0);
    ControlPoint **Q = R->net->Pw;
    const long shift = start ? p : 0;
    for (long i = 0; i <= F.n; ++i)
        for (long j = 0; j <= F.m; ++j) Q[i + shift][j] = F.P[i][j];
    const double tau = start ? -p * (F.U[0] - a) / (F.U[p + 1] - F.U[0])
                             : p * (a - F.U[F.mu]) / (F.U[F.mu] - F.U[F.mu - p - 1]);
    for (long j = 0; j <= F.m; ++j) {
        const ControlPoint &B = F.P[start ? 0 : F.n][j];
        const ControlPoint &N = F.P[start ? 1 : F.n - 1][j];
        const Point E0 = euclid(B), E1 = euclid(N);
        const Point T = start ? combine(1.0 - tau, E0, tau, E1) : combine(1.0 + tau, E0, -tau, E1);
        ControlPoint Z = is_rational(N) ? weight(N.w, T) : ControlPoint{T.x, T.y, T.z, KW_ABSENT_W};
        if (is_2d(B)) Z.wz = KW_ABSENT_Z;
        Q[start ? 0 : F.n + p][j] = Z;
        for (short i = 1; i < p; ++i) {
            const double t = double(i) / p;
            if (start)
                Q[i][j] = combine(1.0 - t, Z, t, B);
            else
                Q[F.n + i][j] = combine(1.0 - t, B, t, Z);
        }
    }
    if (start) {
        repeat_knot(a, p + 1, R->uknt->U, 0);
        copy_knots(F.U, 1, F.mu, R->uknt->U, p + 1);
    } else {
        copy_knots(F.U, 0, F.mu - 1, R->uknt->U, 0);
        repeat_knot(a, p + 1, R->uknt->U, F.mu);
    }
    return 0;
}

// The weight rate, the reference row and, for kind 3, the least-squares
// pair (y0, y1) of the rational mirrored strip.
struct RationalAdjust {
    double rho = -1e20;
    long ref = 0;
    double y0 = 0.0, y1 = 0.0;
};

}  // namespace

short build_strip(Surface *S, bool start, short kind, double ur, double a6, Surface *R,
                  StripRemovals *plan, const char *name, AllocationStack *local) {
    Frame F = frame_of(S);
    const short p = F.p;
    const short g = p;
    *plan = StripRemovals{};
    if (kind == 6) {
        plan->joint = 1;
        return tangent_strip(S, start, a6, R, name, local);
    }
    long s = 0, r = 0, e = 0;
    double x = ur;
    if (kind == 4) {
        double inner = 0.0;
        const Raw c{F.n, p, F.mu, nullptr, const_cast<double *>(F.U)};
        r = std::min<long>(end_run(c, start, &inner), p);
        x = inner;
    } else {
        if (N_kntfsm(S->uknt, p, ur, start ? KW_SIDE_LEFT : KW_SIDE_RIGHT, &s, &r)) return 1;
        // At the far end knot the multiplicity counts as p: the whole net is
        // mirrored.
        r = std::min<long>(r, p);
    }
    const long c = r < p ? p - r : 0;
    if (c > 0 && N_tooski(S, x, c, 1, S, local, local)) return 1;
    const long mu_old = F.mu;
    F = frame_of(S);
    const long nw = F.n, muw = F.mu;
    const double *Uw = F.U;
    if (kind == 4)
        e = p;
    else
        e = start ? s : mu_old - s - 1;
    const long np = nw + e;
    if (rec::prepare(R, rec::Dims2{np, F.m, p, S->q, np + p + 1, S->vknt->m}, name, local))
        return 1;
    copy_knots(S->vknt->U, 0, S->vknt->m, R->vknt->U, 0);
    ControlPoint **Q = R->net->Pw;
    double *Un = R->uknt->U;
    // Knots.
    if (kind == 4) {
        if (start) {
            repeat_knot(a6, p + 1, Un, 0);
            copy_knots(Uw, 1, muw, Un, p + 1);
        } else {
            copy_knots(Uw, 0, muw - 1, Un, 0);
            repeat_knot(a6, p + 1, Un, muw);
        }
    } else if (start) {
        copy_knots(Uw, 1, muw, Un, s + 1);
        for (long j = s, i = p + 1; j >= p + 1; --j, ++i) Un[j] = Un[j + 1] - (Uw[i] - Uw[i - 1]);
        repeat_knot(a6, p + 1, Un, 0);
    } else {
        // The input's knots beyond ur, mirrored about the end: in W they sit
        // c places further up.
        copy_knots(Uw, 0, muw - 1, Un, 0);
        long w = muw;
        for (long i = mu_old - p - 1; i >= s + 1; --i, ++w) Un[w] = Un[w - 1] + (Uw[i + c + 1] - Uw[i + c]);
        repeat_knot(a6, p + 1, Un, w);
    }
    // Old rows.
    const long shift = start ? e : 0;
    for (long i = 0; i <= nw; ++i)
        for (long j = 0; j <= F.m; ++j) Q[i + shift][j] = F.P[i][j];
    plan->inserted = c;
    plan->x = x;
    plan->joint = kind == 2 ? 1 : kind == 3 ? 2 : g;
    const bool rational = is_rational(F.P[0][0]);
    const double h0 = start ? Uw[g + 1] - Uw[0] : Uw[muw] - Uw[muw - g - 1];
    // One strip row of 2e + 1 entries per column; S[e] the boundary point.
    ControlPoint *strip = S_getc1d(2 * e, local);
    if (!strip) return 1;
    auto load = [&](long j) {
        for (long i = 0; i <= e; ++i) strip[start ? e + i : i] = F.P[start ? i : nw - e + i][j];
    };
    auto store = [&](long j) {
        for (long i = 1; i <= e; ++i) Q[start ? e - i : nw + i][j] = strip[start ? e - i : e + i];
    };
    const int in = start ? 1 : -1;  // step inwards along the strip
    if (kind == 4) {
        long **B = triangle_or_built(nullptr, p, local, name);
        if (!B) return 1;
        const double L = start ? ur - Uw[0] : Uw[muw] - ur;
        for (long j = 0; j <= F.m; ++j) {
            load(j);
            ControlPoint Y[kMaxDegree + 1], Dk[kMaxDegree + 1], fresh[kMaxDegree + 1];
            for (short k = 0; k <= p; ++k) Y[k] = strip[e + in * k];
            end_differences(Raw{p, p, 2L * p + 1, Y, nullptr}, true, B, Dk);
            if (!continue_points(Dk, B, p, p, L / h0, true, fresh))
                return fail(KW_ERR_NUMERIC, name);
            for (short k = 1; k <= p; ++k) {
                const ControlPoint &X = fresh[p - k];
                if (rational && !(X.w >= WMIN && X.w <= WMAX)) return fail(KW_ERR_WEIGHT, name);
                strip[e - in * k] = X;
            }
            store(j);
        }
        return 0;
    }
    // Mirrored strips.
    const double h1 = start ? Uw[g + 2] - Uw[g + 1] : Uw[muw - g - 1] - Uw[muw - g - 2];
    RationalAdjust adj;
    auto mirror_row = [&](long j) -> short {
        load(j);
        const Point E0 = euclid(strip[e]), E1 = euclid(strip[e + in]);
        Point normal;
        double len = 0.0;
        if (G_vecnor(difference(E0, E1), &normal, &len)) return fail(KW_ERR_ZERO_VECTOR, name);
        Plane plane;
        G_makpln(&plane, E0, normal);
        for (long i = 1; i <= e; ++i)
            if (G_reflcp(strip[e + in * i], plane, &strip[e - in * i])) return 1;
        return 0;
    };
    if (rational) {
        // The largest weight rate and its first row.
        for (long j = 0; j <= F.m; ++j) {
            const ControlPoint &B0 = F.P[start ? 0 : nw][j], &B1 = F.P[start ? 1 : nw - 1][j];
            const double rate = (2.0 * g / h0) * (B1.w - B0.w) / B0.w;
            if (rate > adj.rho) {
                adj.rho = rate;
                adj.ref = j;
            }
        }
    }
    const bool second = kind == 3 && g >= 2;
    const double a1 = g / h0, a2 = g * (g - 1.0) / (h0 * (h0 + h1)), b = (2.0 * h0 + h1) / h0;
    if (rational && second) {
        if (mirror_row(adj.ref)) return 1;
        // The reference row's points at the strip positions e-2..e+2 (the
        // same positions on both sides).
        ControlPoint X[5];
        for (int i = -2; i <= 2; ++i) X[i + 2] = strip[e + i];
        // One equation per homogeneous component (no z row for 2-D).
        const bool flat = is_2d(X[2]);
        const int rows = flat ? 3 : 4;
        RealMatrix A;
        M_inirma(&A);
        if (M_getrma(&A, rows - 1, 1, KW_MATRIX_FULL, 0, local)) return 1;
        double rhs[4], sol[2];
        const double cc = -2.0 * adj.rho * a1;
        int row = 0;
        for (int k = 0; k < 4; ++k) {
            if (k == 2 && flat) continue;
            const double d01 = comp(X[2], k) - comp(X[3], k);
            A.rows[row][0] = a1 * d01;
            A.rows[row][1] = comp(X[2], k);
            rhs[row] = a2 * (b * (comp(X[3], k) - comp(X[1], k)) + (comp(X[0], k) - comp(X[4], k))) +
                       cc * d01;
            ++row;
        }
        if (M_lsslsy(&A, rhs, sol)) return 1;
        adj.y0 = sol[0];
        adj.y1 = sol[1];
    }
    for (long j = 0; j <= F.m; ++j) {
        if (mirror_row(j)) return 1;
        const ControlPoint B0 = strip[e];
        const ControlPoint in1 = strip[e + in];
        if (!rational && second) {
            const double f = 2.0 + h1 / h0;
            const ControlPoint new1 = strip[e - in], in2 = strip[e + 2 * in];
            strip[e - 2 * in] = per_component(in2, [&](int k) {
                return comp(in2, k) + f * (comp(new1, k) - comp(in1, k));
            });
        } else if (rational) {
            const double f3 = 2.0 + adj.rho * h0 / g;
            strip[e - in] = combine(f3, B0, -1.0, in1);
            if (second) {
                const double f4 = f3 * (adj.y0 + 2.0 * adj.rho);
                const double sgn = start ? 1.0 : -1.0;
                const ControlPoint Sm1 = strip[e - 1], Sp1 = strip[e + 1];
                const ControlPoint from = strip[e + 2 * in];
                strip[e - 2 * in] = per_component(from, [&](int k) {
                    return comp(from, k) + sgn * b * (comp(Sm1, k) - comp(Sp1, k)) +
                           (f4 * (comp(B0, k) - comp(Sp1, k)) + adj.y1 * comp(B0, k)) / a2;
                });
            }
        }
        store(j);
    }
    return 0;
}

}  // namespace knotwork::detail::ext

namespace knotwork::detail::ext {

short extend_surface_strip(Surface *in, bool along_u, bool start, short kind, double ur,
                           double a6, Surface *out, AllocationStack *e, AllocationStack *f,
                           const char *name, Removals removals) {
    double joint = 0.0;
    StripRemovals plan;
    const short dir = along_u ? 1 : 2;
    return extend_in_u_frame(
        in, along_u, out, e, f, name,
        [&](Surface *S, Surface *R, AllocationStack *local) -> short {
            joint = start ? S->uknt->U[0] : S->uknt->U[S->uknt->m];
            return build_strip(S, start, kind, ur, a6, R, &plan, name, local);
        },
        [&](Surface *result, AllocationStack *owner) -> short {
            long removed = 0;
            if (plan.inserted > 0 && removals != Removals::None &&
                N_toosrm(result, plan.x, plan.inserted, 100.0 * MTOL, dir, &removed, result, owner))
                return 1;
            if (plan.joint > 0 && removals == Removals::All &&
                N_toosrm(result, joint, plan.joint, MTOL, dir, &removed, result, owner))
                return 1;
            return 0;
        });
}

namespace {

// In the u frame of S: adds `times` more pieces beyond the chosen end, each
// column's piece the mirror image of that column's piece before it through
// the plane normal to its end leg at its end; the first mirrored piece is
// S's own end piece from the knot `joint` (of multiplicity p) to the end.
// Every piece carries the same knots, so R grows linearly with `times`.
short mirror_repeats(Surface *S, bool start, long times, double joint, Surface *R,
                     const char *name, AllocationStack *local) {
    const long n = S->net->n, m = S->net->m;
    const short p = S->p;
    ControlPoint **P = S->net->Pw;
    MirrorLayout L;
    if (!mirror_layout(S->uknt->U, S->uknt->m, p, n, start, times, joint, &L))
        return fail(KW_ERR_KNOTS, name);
    const long nn = L.nn, q = L.q;
    if (rec::prepare(R, rec::Dims2{nn, m, p, S->q, L.mm, S->vknt->m}, name, local)) return 1;
    copy_knots(S->vknt->U, 0, S->vknt->m, R->vknt->U, 0);
    ControlPoint **Q = R->net->Pw;
    // In the frame of the end: at the start the rows are written back to
    // front.
    auto row = [&](long i) { return start ? Q[nn - i] : Q[i]; };
    for (long i = 0; i <= n; ++i) std::copy(P[start ? n - i : i], P[start ? n - i : i] + m + 1, row(i));
    for (long k = 0; k < times; ++k) {
        const long cn = n + k * q;
        ControlPoint *end = row(cn), *inner = row(cn - 1);
        for (long j = 0; j <= m; ++j) {
            Point normal;
            double c = 0.0;
            if (!leg_plane(end[j], inner[j], &normal, &c)) return fail(KW_ERR_ZERO_VECTOR, name);
            Plane plane;
            G_makpln(&plane, euclid(end[j]), normal);
            for (long i = 1; i <= q; ++i)
                if (G_reflcp(row(cn - i)[j], plane, &row(cn + i)[j])) return 1;
        }
    }
    mirror_knots(S->uknt->U, S->uknt->m, p, start, times, L, R->uknt->U);
    return 0;
}

}  // namespace

short extend_surface_repeats(Surface *in, bool along_u, bool start, long times, double joint,
                             double outer, Surface *out, AllocationStack *e, AllocationStack *f,
                             const char *name) {
    return extend_in_u_frame(
        in, along_u, out, e, f, name,
        [&](Surface *S, Surface *R, AllocationStack *local) -> short {
            if (mirror_repeats(S, start, times, joint, R, name, local)) return 1;
            // The last end knots are the target itself (the mirrored joints
            // land on the step targets up to rounding).
            if (is_finite(outer))
                for (short j = 0; j <= R->p; ++j) R->uknt->U[start ? j : R->uknt->m - j] = outer;
            return 0;
        },
        [](Surface *, AllocationStack *) -> short { return 0; });
}

}  // namespace knotwork::detail::ext

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kToParamS = "N_SURXSR";
constexpr double kSurfaceSplit = 0.9313;

// Whether a mirrored reach is added in steps: kinds 2 and 3 beyond the
// split threshold; the other mirrored kinds (all but 4 and 6) only when the
// reach passes the whole range, where one mirror image has nothing left to
// mirror. A side code other than 1 and 2 is never split.
bool splits(short kind, short side, double reach, double R) {
    if (kind == 4 || kind == 6 || (side != 1 && side != 2)) return false;
    return kind == 2 || kind == 3 ? reach > kSurfaceSplit * R : reach > R;
}

short extend_to(Surface *in, double u, bool along_u, bool start, short kind, Surface *out,
                AllocationStack *e, AllocationStack *f, const char *name,
                Removals removals = Removals::All) {
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const short g = along_u ? in->p : in->q;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    bool snapped = false;
    const double ur = snap_to_interior_knot(K->U, K->m, g, start ? 2.0 * K0 - u : 2.0 * Km - u,
                                            kKnotTol * R, &snapped);
    // The new end knots: u, or the mirror image of the knot ur snapped to.
    double outer = u;
    if (snapped && kind != 6) outer = start ? 2.0 * K0 - ur : 2.0 * Km - ur;
    return extend_surface_strip(in, along_u, start, kind, ur, outer, out, e, f, name, removals);
}

}  // namespace

namespace knotwork::detail::ext {

short surface_mirror_chain(Surface *in, bool along_u, bool start, short kind, double first,
                           double second, long repeats, double outer, Surface *out,
                           AllocationStack *e, AllocationStack *f, const char *name,
                           double *joint) {
    return chain(
        in, out, repeats > 0 ? 2 : 1, e, f,
        [&](Surface *target, AllocationStack *owner) {
            return extend_to(in, first, along_u, start, kind, target, owner, owner, name);
        },
        [&](Surface *target, long i, AllocationStack *owner) {
            if (i == 1) {
                const KnotVector *T = along_u ? target->uknt : target->vknt;
                *joint = start ? T->U[0] : T->U[T->m];
                // Mirror images follow: the joint they repeat keeps its
                // multiplicity.
                return extend_to(target, second, along_u, start, kind, target, owner, owner, name,
                                 repeats > 0 ? Removals::KeepJoint : Removals::All);
            }
            return extend_surface_repeats(target, along_u, start, repeats, *joint, outer, target,
                                          owner, owner, name);
        });
}

short surface_to_parameter(Surface *in, double u, bool along_u, short side, short kind,
                           Surface *out, AllocationStack *e, AllocationStack *f,
                           const char *name, bool tidy) {
    const bool start = side == 1;
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    const double reach = start ? K0 - u : u - Km;
    if (!splits(kind, side, reach, R))
        return extend_to(in, u, along_u, start, kind, out, e, f, name,
                         tidy ? Removals::All : Removals::None);
    // The part left over beyond the whole steps, one step on, then every
    // further step the mirror image of the whole piece the step before
    // added: each piece is built once and the result grows linearly.
    const double step = kSplitStep * R;
    double left = 0.0;
    const long steps = split_steps(reach, kSurfaceSplit * R, step, &left);
    auto target_of = [&](long remaining) {
        return start ? u + static_cast<double>(remaining) * step
                     : u - static_cast<double>(remaining) * step;
    };
    double joint = 0.0;
    return surface_mirror_chain(in, along_u, start, kind, target_of(steps), target_of(steps - 1),
                                steps - 1, u, out, e, f, name, &joint);
}

short surface_split_steps(const Surface *in, double u, bool along_u, short side, short kind,
                          double *left) {
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    const double reach = side == 1 ? K0 - u : u - Km;
    if (!splits(kind, side, reach, R)) return 0;
    return static_cast<short>(
        std::min<long>(split_steps(reach, kSurfaceSplit * R, kSplitStep * R, left), 3));
}

}  // namespace knotwork::detail::ext

extern "C" {

short N_surxsr(Surface *in, double u, short direction, short side, short kind, Surface *out,
               AllocationStack *e, AllocationStack *f) {
    return keeping_error_state([&]() -> short {
        if (E_surdef(in, kToParamS) || E_kntdef(in->uknt, in->p, kToParamS) ||
            E_kntdef(in->vknt, in->q, kToParamS))
            return 1;
        if (!is_finite(u)) return fail(KW_ERR_ARGUMENT, kToParamS);
        const bool along_u = direction == 1;
        const bool start = side == 1;
        const KnotVector *K = along_u ? in->uknt : in->vknt;
        const double K0 = K->U[0], Km = K->U[K->m];
        if (start ? !(u < K0) : !(u > Km)) return fail(KW_ERR_PARAMETER, kToParamS);
        return surface_to_parameter(in, u, along_u, side, kind, out, e, f, kToParamS);
    });
}

}  // extern "C"

namespace {

constexpr const char *kByDistance = "N_SURXSD";
// Where the five measuring isocurves lie, as fractions of the other range.
constexpr double kIsoFractions[5] = {0.07, 0.19, 0.45, 0.73, 0.92};
// Relative tolerance of a kind 3 strip's measured length, and the trial
// strips its search may build.
constexpr double kStripTol = 0.05;
// A trial strip is accepted this close to d: the tolerance less the
// accuracy of the measured lengths and a margin for the rounding of long
// strips measured piece by piece.
constexpr double kStripAim = kStripTol - kPartLengthAcc - 0.015;
constexpr int kStripPasses = 60;

// The mean new end knot of the isocurves extended by d (at least one must
// extend, else error 11).
short mean_end_knot(Surface *in, double d, bool along_u, bool start, short kind, double *ubar) {
    const KnotVector *other = along_u ? in->vknt : in->uknt;
    const double a = other->U[0], b = other->U[other->m];
    const short iso_kind = kind == 4 ? 4 : kind == 6 ? 2 : 3;
    double sum = 0.0;
    int count = 0;
    for (double t : kIsoFractions) {
        LocalStack scratch;
        Curve iso, ext;
        U_inicur(&iso);
        U_inicur(&ext);
        if (N_tooscx(in, (1.0 - t) * a + t * b, along_u ? 1 : 2, &iso, scratch)) return 1;
        // A failing extension only drops out of the mean.
        if (N_curxcd(&iso, d, 1, start ? 1 : 2, iso_kind, &ext, scratch, scratch)) continue;
        sum += start ? ext.knt->U[0] : ext.knt->U[ext.knt->m];
        ++count;
    }
    if (count == 0) return fail(KW_ERR_NUMERIC, kByDistance);
    *ubar = sum / count;
    return 0;
}

// The strip for the end knot ubar into out (no split).
short strip_for(Surface *in, double ubar, bool along_u, bool start, short kind, Surface *out,
                AllocationStack *e, AllocationStack *f) {
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const short g = along_u ? in->p : in->q;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    const double ur = snap_to_interior_knot(K->U, K->m, g, start ? 2.0 * K0 - ubar : 2.0 * Km - ubar,
                                            kKnotTol * R);
    const double outer = start ? 2.0 * K0 - ur : 2.0 * Km - ur;
    return extend_surface_strip(in, along_u, start, kind, ur, outer, out, e, f, kByDistance);
}

// The mean arc length of the new strip of ext along the five measuring
// isocurves, from its new end knot to the joint.
short strip_length(Surface *ext, bool along_u, bool start, double joint, double *mean) {
    const KnotVector *other = along_u ? ext->vknt : ext->uknt;
    const KnotVector *K = along_u ? ext->uknt : ext->vknt;
    const double a = other->U[0], b = other->U[other->m];
    const double end = start ? K->U[0] : K->U[K->m];
    double sum = 0.0;
    for (double t : kIsoFractions) {
        LocalStack scratch;
        Curve iso;
        U_inicur(&iso);
        if (N_tooscx(ext, (1.0 - t) * a + t * b, along_u ? 1 : 2, &iso, scratch)) return 1;
        double L = 0.0;
        if (arc_length(&iso, start ? end : joint, start ? joint : end, kPartLengthAcc, &L)) return 1;
        sum += L;
    }
    *mean = sum / 5.0;
    return 0;
}

// The remainders a length search may add on top of its best short strip.
constexpr int kMaxRemainders = 8;

short by_distance(Surface *in, double d, bool along_u, short side, short kind, Surface *out,
                  AllocationStack *e, AllocationStack *f, int depth);

// Searches the reach r whose strip, build(r, target, e, f), has a mean
// length along the five measuring isocurves within kStripAim of d, from the
// first guess r0 and up to rmax (false position on a bracket of reaches,
// the strip length growing with the reach). The strip length may jump where
// the mirrored portion crosses a knot, and a strip may stay short of d
// however far it reaches: then the longest strip short of d is built and
// the rest of d added on it in place (as a plain mirror for kind 3). A length that cannot be met is an
// error, never a strip of another length.
template <class Build>
short meet_length(Surface *in, double d, double r0, double rmax, bool along_u, short side,
                  short kind, const Build &build, Surface *out, AllocationStack *e,
                  AllocationStack *f, int depth) {
    const bool start = side == 1;
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const double joint = start ? K->U[0] : K->U[K->m];
    double r = std::min(r0, rmax);
    LengthBracket bracket(d);
    double best = 0.0, Lbest = 0.0;  // the longest trial short of d
    bool met = false;
    for (int pass = 0; pass < kStripPasses; ++pass) {
        LocalStack scratch;
        Surface trial;
        U_inisur(&trial);
        if (build(r, &trial, scratch, scratch)) return 1;
        double L = 0.0;
        if (strip_length(&trial, along_u, start, joint, &L)) {
            // A strip whose length cannot be measured (its arc lengths do not
            // converge) counts as too long: the search turns back from it.
            if (NERR.code == KW_ERR_MEMORY) return 1;
            bracket.record(r, 0.0, false);
            if (!bracket.next(&r)) break;
            continue;
        }
        if (std::fabs(L - d) < kStripAim * d) {
            met = true;
            break;
        }
        if (L < d && L > Lbest) {
            best = r;
            Lbest = L;
        }
        bracket.record(r, L, true);
        if (bracket.bracketed()) {
            if (!bracket.next(&r)) break;
        } else {
            if (r >= rmax) break;
            r = std::min(rmax, L > 0.0 ? r * std::max(d / L, 1.25) : 2.0 * r);
        }
    }
    if (met) return build(r, out, e, f);
    if (depth >= kMaxRemainders || !(Lbest > 0.0)) return fail(KW_ERR_ITERATION, kByDistance);
    return chain(
        in, out, 1, e, f,
        [&](Surface *target, AllocationStack *owner) { return build(best, target, owner, owner); },
        [&](Surface *target, long, AllocationStack *owner) {
            // The rest is a plain mirror: the second-derivative adjustment
            // belongs to the joint with the surface, and on a strip already
            // adjusted it would compound.
            return by_distance(target, d - Lbest, along_u, side, kind == 3 ? 2 : kind, target,
                               owner, owner, depth + 1);
        });
}

// One strip by d: the strip for the measured end knot; kind 3, whose
// second-derivative adjustment lengthens the strip beyond the plain mirror
// image the isocurves measured, has its reach corrected until the strip as
// built has the length d.
short extend_by(Surface *in, double d, double ubar, bool along_u, short side, short kind,
                Surface *out, AllocationStack *e, AllocationStack *f, int depth) {
    const bool start = side == 1;
    // The rest of a length (depth > 0) is measured as built as well.
    if (kind != 3 && depth == 0) return strip_for(in, ubar, along_u, start, kind, out, e, f);
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    auto build = [&](double r, Surface *target, AllocationStack *te, AllocationStack *tf) {
        return strip_for(in, start ? K0 - r : Km + r, along_u, start, kind, target, te, tf);
    };
    // Reaches up to the whole range (beyond it there is nothing to mirror).
    return meet_length(in, d, start ? K0 - ubar : ubar - Km, R, along_u, side, kind, build, out,
                       e, f, depth);
}

short by_distance(Surface *in, double d, bool along_u, short side, short kind, Surface *out,
                  AllocationStack *e, AllocationStack *f, int depth) {
    const bool start = side == 1;
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    double ubar = 0.0;
    if (mean_end_knot(in, d, along_u, start, kind, &ubar)) return 1;
    const double reach = start ? K0 - ubar : ubar - Km;
    if (!splits(kind, side, reach, R))
        return extend_by(in, d, ubar, along_u, side, kind, out, e, f, depth);
    // A long mirror: the extension to a parameter (a leftover piece, one
    // step, then mirror images of the whole piece before, each built once),
    // its reach searched until the strip as built has the length d.
    auto build = [&](double r, Surface *target, AllocationStack *te, AllocationStack *tf) {
        return surface_to_parameter(in, start ? K0 - r : Km + r, along_u, side, kind, target, te,
                                    tf, kByDistance);
    };
    return meet_length(in, d, reach, HUGE_VAL, along_u, side, kind, build, out, e, f, depth);
}

}  // namespace

extern "C" {

short N_surxsd(Surface *in, double d, short direction, short side, short kind, Surface *out,
               AllocationStack *e, AllocationStack *f) {
    return keeping_error_state([&]() -> short {
        if (E_surdef(in, kByDistance) || E_kntdef(in->uknt, in->p, kByDistance) ||
            E_kntdef(in->vknt, in->q, kByDistance))
            return 1;
        if (!is_finite(d) || !(d > 0.0)) return fail(KW_ERR_ARGUMENT, kByDistance);
        return by_distance(in, d, direction == 1, side, kind, out, e, f, 0);
    });
}

}  // extern "C"
