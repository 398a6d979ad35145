// The new boundary strip of the surface extensions (mirrored, mirrored with
// a second-derivative adjustment, continued polynomial, tangent strip) and
// the surface extension to a parameter value (N_surxsr).
#include <algorithm>
#include <cmath>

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
                           const char *name) {
    LocalStack local;
    Surface S, R;
    U_inisur(&S);
    U_inisur(&R);
    if (U_surcop(in, &S, local)) return 1;
    if (!along_u && U_swapuv(&S, local)) return 1;
    const double joint = start ? S.uknt->U[0] : S.uknt->U[S.uknt->m];
    StripRemovals plan;
    if (build_strip(&S, start, kind, ur, a6, &R, &plan, name, local)) return 1;
    if (!along_u && U_swapuv(&R, local)) return 1;
    const rec::Dims2 sizes = rec::dims_of(&R);
    SurfaceTarget result;
    if (result.prepare(in, out, sizes, name, e, f)) return 1;
    rec::for_each_index(sizes, [&](long i, long j) { out->net->Pw[i][j] = R.net->Pw[i][j]; });
    rec::copy_knots(&R, out);
    AllocationStack *owner = (out == in) ? e : f;
    const short dir = along_u ? 1 : 2;
    long removed = 0;
    if ((plan.inserted > 0 &&
         N_toosrm(out, plan.x, plan.inserted, 100.0 * MTOL, dir, &removed, out, owner)) ||
        (plan.joint > 0 && N_toosrm(out, joint, plan.joint, MTOL, dir, &removed, out, owner))) {
        result.undo();
        return 1;
    }
    result.commit();
    return 0;
}

}  // namespace knotwork::detail::ext

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kToParamS = "N_SURXSR";
constexpr double kSurfaceSplit = 0.9313;

short extend_to(Surface *in, double u, bool along_u, bool start, short kind, Surface *out,
                AllocationStack *e, AllocationStack *f) {
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const short g = along_u ? in->p : in->q;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    bool snapped = false;
    const double ur = snap_to_interior_knot(K->U, K->m, g, start ? 2.0 * K0 - u : 2.0 * Km - u,
                                            kKnotTol * R, &snapped);
    // The new end knots: u, or the mirror image of the knot ur snapped to.
    double outer = u;
    if (snapped && kind != 6) outer = start ? 2.0 * K0 - ur : 2.0 * Km - ur;
    return extend_surface_strip(in, along_u, start, kind, ur, outer, out, e, f, kToParamS);
}

}  // namespace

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
        const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
        if (start ? !(u < K0) : !(u > Km)) return fail(KW_ERR_PARAMETER, kToParamS);
        const double reach = start ? K0 - u : u - Km;
        if ((kind != 2 && kind != 3) || (side != 1 && side != 2) || !(reach > kSurfaceSplit * R))
            return extend_to(in, u, along_u, start, kind, out, e, f);
        const double step = kSplitStep * R;
        double left = 0.0;
        const long steps = split_steps(reach, kSurfaceSplit * R, step, &left);
        auto target_of = [&](long remaining) {
            return start ? u + static_cast<double>(remaining) * step
                         : u - static_cast<double>(remaining) * step;
        };
        return chain(
            in, out, steps, e, f,
            [&](Surface *target, AllocationStack *owner) {
                return extend_to(in, target_of(steps), along_u, start, kind, target, owner, owner);
            },
            [&](Surface *target, long i, AllocationStack *owner) {
                return extend_to(target, target_of(steps - i), along_u, start, kind, target, owner,
                                 owner);
            });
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
constexpr int kStripPasses = 30;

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

// One extension by d, no split: the strip for the measured end knot. The
// second-derivative adjustment of kind 3 lengthens the strip beyond the
// plain mirror image the isocurves measured, so for kind 3 the strip as
// built is measured and its reach corrected (false position on a bracket
// of reaches, the strip length growing with the reach) until the mean
// length is within kStripTol of d.
short extend_by(Surface *in, double d, double ubar, bool along_u, bool start, short kind,
                Surface *out, AllocationStack *e, AllocationStack *f) {
    if (kind != 3) return strip_for(in, ubar, along_u, start, kind, out, e, f);
    const KnotVector *K = along_u ? in->uknt : in->vknt;
    const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
    const double joint = start ? K0 : Km;
    auto end_of = [&](double r) { return start ? K0 - r : Km + r; };
    // Reaches up to the whole range (beyond it there is nothing to mirror).
    double r = std::min(start ? K0 - ubar : ubar - Km, R);
    LengthBracket bracket(d);
    for (int pass = 0; pass < kStripPasses; ++pass) {
        LocalStack scratch;
        Surface trial;
        U_inisur(&trial);
        if (strip_for(in, end_of(r), along_u, start, kind, &trial, scratch, scratch)) return 1;
        double L = 0.0;
        if (strip_length(&trial, along_u, start, joint, &L)) return 1;
        if (std::fabs(L - d) < kStripTol * d) break;
        bracket.record(r, L, true);
        if (bracket.bracketed()) {
            if (!bracket.next(&r)) break;
        } else {
            // The whole net is mirrored already: nothing reaches further.
            if (r >= R) break;
            r = std::min(R, L > 0.0 ? r * std::max(d / L, 1.25) : 2.0 * r);
        }
    }
    return strip_for(in, end_of(r), along_u, start, kind, out, e, f);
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
        const bool along_u = direction == 1;
        const bool start = side == 1;
        const KnotVector *K = along_u ? in->uknt : in->vknt;
        const double K0 = K->U[0], Km = K->U[K->m], R = Km - K0;
        double ubar = 0.0;
        if (mean_end_knot(in, d, along_u, start, kind, &ubar)) return 1;
        auto reach_of = [&](double end_knot) { return start ? K0 - end_knot : end_knot - Km; };
        const bool splits = (kind == 2 || kind == 3) && (side == 1 || side == 2);
        if (!splits || !(reach_of(ubar) > kSurfaceSplit * R))
            return extend_by(in, d, ubar, along_u, start, kind, out, e, f);
        // A long mirror: the chain d_{i+1} = d_i - x_i, x_i = d_i R / (2 Delta_i),
        // measured on the input while Delta_i stays beyond the threshold; then
        // one extension by the last d and the x_i in place, last first.
        LocalStack local;
        long cap = 8, count = 0;
        double *x = S_getr1d(cap - 1, local);
        if (!x) return 1;
        double di = d;
        while (reach_of(ubar) > kSurfaceSplit * R) {
            if (count == cap) {
                double *grown = S_getr1d(2 * cap - 1, local);
                if (!grown) return 1;
                std::copy(x, x + cap, grown);
                x = grown;
                cap *= 2;
            }
            x[count] = di * R / (2.0 * reach_of(ubar));
            di -= x[count];
            ++count;
            if (mean_end_knot(in, di, along_u, start, kind, &ubar)) return 1;
        }
        return chain(
            in, out, count, e, f,
            [&](Surface *target, AllocationStack *owner) {
                return extend_by(in, di, ubar, along_u, start, kind, target, owner, owner);
            },
            [&](Surface *target, long i, AllocationStack *owner) {
                return N_surxsd(target, x[count - i], direction, side, kind, target, owner, owner);
            });
    });
}

}  // extern "C"
