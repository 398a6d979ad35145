// A section swept along a trajectory run by run: the trajectory is cut
// into straight and curved runs, each run gets section copies at the
// parameters of a polyline that follows it within half the tolerance,
// every copy is scaled and placed in its frame, the copies of a run are
// skinned with the trajectory's end tangents handed over by two degree-1
// strips, and the run surfaces are joined. Attached to the trajectory at a
// section parameter, the trajectory is an exact boundary (or, with the
// section split there, an exact inner iso-curve) of the result.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/internal.h"
#include "surfaces/skin_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::is_absent_w;
using knotwork::detail::LocalStack;
namespace skin = knotwork::detail::skin;

const char *const kName = "N_ASCSWS";

// The cap on a run's highest polyline parameter index, and the base of the
// frame sub-step thresholds.
const long MAXPTS = 1000;
// Tenfold coarsenings of the polyline tolerance tried before giving up.
const int kCoarsenings = 8;

// One run of the trajectory: its curve, parameters t[0..c] and the number
// of frame sub-steps per parameter interval. The fields point into the
// sweep's per-run arrays.
struct Run {
    Curve *curve;
    double *&t;
    long &c;
    long &s;
    bool straight;
};

class PiecewiseSweep {
public:
    PiecewiseSweep(Curve *trajectory, Curve *section, Curve *orientation, Curve *scaling,
                   short attach, double attachParameter, short degree, Point V0, short uAlong,
                   double tol, Surface *out, AllocationStack *stack)
        : traj_(trajectory), section_(section), orient_(orientation), scaling_(scaling),
          attach_(attach == 1), at_(attachParameter), degree_(degree), V0_(V0),
          uAlong_(uAlong == 1), tol_(tol), out_(out), stack_(stack) {}

    short run();

private:
    short find_runs();
    short run_parameters(Run r);
    short frames();
    short halves();
    short work_records();
    short copies_of_run(const Run &r, long &g);
    short skin_run(Run r, Surface *result);
    short join_along_v(Surface *next);
    short keep_last_copies(const Run &r);
    bool copies_meet() const;

    Curve *traj_;
    Curve *section_;
    Curve *orient_;
    Curve *scaling_;
    bool attach_;
    double at_;
    short degree_;
    Point V0_;
    bool uAlong_;
    double tol_;
    Surface *out_;
    AllocationStack *stack_;
    LocalStack own_;

    Run at(long i) { return Run{curves_[i], t_[i], c_[i], s_[i], flags_[i] == 1}; }

    long R_ = -1;  // highest run index
    Curve **curves_ = nullptr;
    double **t_ = nullptr;
    long *c_ = nullptr;
    long *s_ = nullptr;
    short *flags_ = nullptr;
    bool plain_ = false;
    double *w_ = nullptr;  // frame parameters and their up vectors
    Point *F_ = nullptr;
    long W_ = 0;
    // Section halves: one, or the two parts at the attach parameter.
    Curve half_[2];
    int halves_ = 1;
    bool firstAttached_ = false;
    Curve **copies_[2]{nullptr, nullptr};
    Surface strip_[2][2];
    // The last copies of the previous run, which the next run's first
    // copies must meet for the join.
    Curve last_[2];
    RealMatrix M_;
    CurveFunction den_;
    bool weighted_ = false;  // the copies take the trajectory's weights
};

short PiecewiseSweep::find_runs() {
    double **iv = nullptr;
    short *&flags = flags_;
    if (traj_->p == 1) {
        if (U_iscurl(traj_, MTOL) != 1) return fail(KW_ERR_ARGUMENT, kName);
        iv = S_getr2d(0, 1, own_);
        flags = iv ? S_getf1d(0, own_) : nullptr;
        if (!flags) return 1;
        iv[0][0] = traj_->knt->U[0];
        iv[0][1] = traj_->knt->U[traj_->knt->m];
        flags[0] = 1;
        R_ = 0;
        plain_ = scaling_ && U_iscurl(scaling_, MTOL) == 1 && degree_ == 1;
    } else if (N_curglc(traj_, MTOL, &iv, &flags, &R_, own_)) {
        return 1;
    }
    if (R_ < 0) return fail(KW_ERR_ARGUMENT, kName);
    curves_ = S_getcu1(R_, 1, own_);
    t_ = curves_ ? S_getr1p(R_, own_) : nullptr;
    c_ = t_ ? S_geti1d(R_, own_) : nullptr;
    s_ = c_ ? S_geti1d(R_, own_) : nullptr;
    if (!s_) return 1;
    for (long i = 0; i <= R_; ++i) {
        const Run r = at(i);
        r.t = nullptr;
        r.c = 0;
        r.s = 0;
        if (R_ == 0) {
            if (U_curcop(traj_, r.curve, own_)) return 1;
        } else if (N_toocsg(traj_, iv[i][0], iv[i][1], r.curve, own_, own_)) {
            return 1;
        }
        // An attached run curve is a boundary of the skin: at least its degree.
        if (attach_ && degree_ > traj_->p &&
            N_toocde(r.curve, degree_ - traj_->p, r.curve, own_, own_))
            return 1;
        if (run_parameters(r)) return 1;
    }
    return 0;
}

// The polyline parameters of a run within half the tolerance, coarsened
// tenfold while there are too many, then subdivided up to the least count.
short PiecewiseSweep::run_parameters(Run r) {
    double h = 0.5 * tol_;
    double *t = nullptr;
    long c = 0;
    for (int k = 0;; ++k) {
        Point *points = nullptr;
        if (N_gprcla(r.curve, h, 1, 2, &points, &t, &c, own_)) return 1;
        if (c <= MAXPTS) break;
        U_kilr1d(t, own_);
        if (k == kCoarsenings) return fail(KW_ERR_ARGUMENT, kName);
        h *= 10.0;
    }
    if (c < 1) return fail(KW_ERR_ARGUMENT, kName);
    const long least = scaling_ ? scaling_->pol->n + 1 : degree_;
    if (c < least && !plain_) {
        const long k = (least - c) / c + 1;
        double *d = S_getr1d(c * (k + 1), own_);
        if (!d) return 1;
        for (long i = 0; i < c; ++i)
            for (long j = 0; j <= k; ++j) d[i * (k + 1) + j] = t[i] + j * (t[i + 1] - t[i]) / (k + 1);
        d[c * (k + 1)] = t[c];
        t = d;
        c *= k + 1;
    }
    r.t = t;
    r.c = c;
    return 0;
}

// Up vectors propagated from V0 along all runs, with sub-steps on curved
// runs that are sampled sparsely.
short PiecewiseSweep::frames() {
    W_ = 0;
    for (long i = 0; i <= R_; ++i) {
        const Run r = at(i);
        r.s = 0;
        if (!r.straight) {
            if (r.c > MAXPTS / 2)
                r.s = 0;
            else if (r.c > MAXPTS / 5)
                r.s = 1;
            else if (r.c > MAXPTS / 10)
                r.s = 2;
            else if (r.c > MAXPTS / 20)
                r.s = 3;
            else
                r.s = 4;
        }
        W_ += r.c * (r.s + 1);
    }
    w_ = S_getr1d(W_, own_);
    F_ = w_ ? S_getp1d(W_, own_) : nullptr;
    if (!F_) return 1;
    long g = 0;
    w_[0] = t_[0][0];
    for (long i = 0; i <= R_; ++i) {
        const Run r = at(i);
        for (long j = 0; j < r.c; ++j) {
            for (long k = 1; k <= r.s; ++k)
                w_[++g] = r.t[j] + k * (r.t[j + 1] - r.t[j]) / (r.s + 1);
            w_[++g] = r.t[j + 1];
        }
    }
    return N_asccbv(traj_, w_, W_, F_, V0_);
}

short PiecewiseSweep::halves() {
    U_inicur(&half_[0]);
    U_inicur(&half_[1]);
    const double lo = section_->knt->U[0];
    const double hi = section_->knt->U[section_->knt->m];
    if (attach_ && at_ > lo && at_ < hi) {
        halves_ = 2;
        return N_toocsp(section_, at_, &half_[0], &half_[1], own_);
    }
    firstAttached_ = attach_ && at_ == lo;
    return U_curcop(section_, &half_[0], own_);
}

short PiecewiseSweep::work_records() {
    long cmax = 0;
    for (long i = 0; i <= R_; ++i) cmax = c_[i] > cmax ? c_[i] : cmax;
    for (int h = 0; h < halves_; ++h) {
        const Curve *H = &half_[h];
        copies_[h] = S_getcu2(H->pol->n, H->p, H->knt->m, cmax, own_);
        if (!copies_[h]) return 1;
        for (int k = 0; k < 2; ++k) {
            U_inisur(&strip_[h][k]);
            if (U_getsur(&strip_[h][k], H->pol->n, 1, H->p, 1, H->knt->m, 3, own_)) return 1;
        }
    }
    M_inirma(&M_);
    if (M_getrma(&M_, 3, 3, KW_MATRIX_FULL, 3, own_)) return 1;
    U_inicfn(&den_);
    if (attach_ && !is_absent_w(traj_->pol->Pw[0].w)) {
        for (long i = 0; i <= traj_->pol->n; ++i) weighted_ = weighted_ || traj_->pol->Pw[i].w != 1.0;
        if (weighted_ && U_excden(traj_, &den_, own_)) return 1;
    }
    return 0;
}

// Copies of every half at the run's parameters, scaled and placed in their
// frames; g is the frame index, searched forwards.
short PiecewiseSweep::copies_of_run(const Run &r, long &g) {
    for (long j = 0; j <= r.c; ++j) {
        const double t = r.t[j];
        Point P{0, 0, 0}, T{0, 0, 0}, V{0, 0, 0};
        if (N_curtan(r.curve, t, 1, &P, &T)) return 1;
        if (orient_) {
            Point o{0, 0, 0};
            double len = 0;
            if (N_curevn(orient_, t, 1, &o) || G_vecnor(o, &V, &len)) return 1;
        } else {
            while (g < W_ && w_[g] < t) ++g;
            V = F_[g];
        }
        Point scale{1, 1, 1};
        if (scaling_ && N_curevn(scaling_, t, 1, &scale)) return 1;
        double W = 1.0;
        if (weighted_ && N_cfnevn(&den_, t, 1, &W)) return 1;
        for (int h = 0; h < halves_; ++h) {
            Curve *copy = copies_[h][j];
            if (U_curcop(&half_[h], copy, own_)) return 1;
            if (scaling_) N_cursca(copy, ZERO, scale);
            if (skin::place_in_frame(copy, P, T, V, &M_, own_)) return 1;
            if (!weighted_) continue;
            // The copy takes the trajectory's weight W at t, its shape kept.
            for (long k = 0; k <= copy->pol->n; ++k) {
                ControlPoint &Q = copy->pol->Pw[k];
                const double w = is_absent_w(Q.w) ? 1.0 : Q.w;
                Q = ControlPoint{W * Q.wx, W * Q.wy, W * Q.wz, W * w};
            }
        }
    }
    return 0;
}

// The skin of one run into result: the halves' copies with the run's end
// tangents, joined along u when the section was split.
short PiecewiseSweep::skin_run(Run r, Surface *result) {
    Point D[2][2];
    if (N_curder(r.curve, r.t[0], 1, 1, D[0]) || N_curder(r.curve, r.t[r.c], 1, 1, D[1]))
        return 1;
    short modes[2] = {2, 2};
    short sides[2] = {4, 3};
    Surface second;
    U_inisur(&second);
    Curve runCopy;
    U_inicur(&runCopy);
    for (int h = 0; h < halves_; ++h) {
        Curve **copies = copies_[h];
        Surface *pair[2] = {&strip_[h][0], &strip_[h][1]};
        if (!plain_) {
            if (N_ascdfv(copies[0], 4, pair[0], own_, D[0][1])) return 1;
            if (N_ascdfv(copies[r.c], 3, pair[1], own_, D[1][1])) return 1;
        }
        Curve *curves[2] = {nullptr, nullptr};
        if (halves_ == 2) {
            if (h == 1 && U_curcop(r.curve, &runCopy, own_)) return 1;
            curves[h == 0 ? 1 : 0] = h == 0 ? r.curve : &runCopy;
        } else if (attach_) {
            curves[firstAttached_ ? 0 : 1] = r.curve;
        }
        const bool attached = curves[0] || curves[1];
        Surface *target = h == 0 ? result : &second;
        if (N_ascsbc(copies, r.c, plain_ ? nullptr : pair, 1, modes, sides,
                     attached ? curves : nullptr, degree_, halves_ == 2 ? 0.0 : tol_, 2,
                     attached ? r.t : nullptr, nullptr, target, own_, stack_))
            return 1;
    }
    if (halves_ == 1) return 0;
    const short status = N_toojts(result, &second, 1, MTOL, result, stack_);
    U_kilsur(&second, stack_);
    U_kilcur(&runCopy, own_);
    return status;
}

// Joins the next run's surface to out along v: equal u degrees and u
// knots first (the joins of split halves may keep different knots).
short PiecewiseSweep::join_along_v(Surface *next) {
    if (out_->p < next->p && N_toosde(out_, next->p - out_->p, 1, out_, stack_, stack_)) return 1;
    if (next->p < out_->p && N_toosde(next, out_->p - next->p, 1, next, stack_, stack_)) return 1;
    const long mA = out_->uknt->m, mB = next->uknt->m;
    double *lack = S_getr1d(mA + mB + 1, own_);
    if (!lack) return 1;
    double *lackOut = lack;             // knots of next that out lacks
    double *lackNext = lack + mB + 1;   // knots of out that next lacks
    long lastOut = -1, lastNext = -1;
    if (N_asckim(out_->uknt, next->uknt, out_->p, lackOut, &lastOut, lackNext, &lastNext))
        return 1;
    if (lastOut >= 0) {
        KnotVector X;
        U_makknt(&X, lackOut, lastOut);
        if (N_toosrf(out_, &X, 1, out_, stack_, stack_)) return 1;
    }
    if (lastNext >= 0) {
        KnotVector X;
        U_makknt(&X, lackNext, lastNext);
        if (N_toosrf(next, &X, 1, next, stack_, stack_)) return 1;
    }
    return N_toojts(out_, next, 2, MTOL, out_, stack_);
}

// Keeps the last copies of a run for the comparison with the next run.
short PiecewiseSweep::keep_last_copies(const Run &r) {
    for (int h = 0; h < halves_; ++h) {
        U_inicur(&last_[h]);
        if (U_curcop(copies_[h][r.c], &last_[h], own_)) return 1;
    }
    return 0;
}

// Whether the first copies of the current run coincide with the last ones
// of the previous run within the tolerance (control point by control
// point, which bounds the distance of the curves). Where the trajectory
// turns at a corner the two runs place their copies in different planes,
// and a surface joined from them would pinch the section there.
bool PiecewiseSweep::copies_meet() const {
    for (int h = 0; h < halves_; ++h) {
        const Curve *a = &last_[h];
        const Curve *b = copies_[h][0];
        if (a->pol->n != b->pol->n) return false;
        for (long k = 0; k <= a->pol->n; ++k) {
            Point A, B;
            double wa = 0.0, wb = 0.0;
            A_mapcpt(a->pol->Pw[k], &A, &wa);
            A_mapcpt(b->pol->Pw[k], &B, &wb);
            double d = 0.0;
            G_dispop(A, B, &d);
            if (!(d <= std::max(tol_, MTOL))) return false;
        }
    }
    return true;
}

short PiecewiseSweep::run() {
    U_inisur(out_);
    if (find_runs()) return 1;
    if (!orient_ && frames()) return 1;
    if (halves() || work_records()) return 1;
    long g = 0;
    for (long i = 0; i <= R_; ++i) {
        const Run r = at(i);
        if (copies_of_run(r, g)) return 1;
        if (i > 0 && !copies_meet()) return fail(KW_ERR_ARGUMENT, kName);
        if (i < R_ && keep_last_copies(r)) return 1;
        if (i == 0) {
            if (skin_run(r, out_)) return 1;
            continue;
        }
        Surface next;
        U_inisur(&next);
        const short status = skin_run(r, &next) || join_along_v(&next);
        if (next.net) U_kilsur(&next, stack_);
        if (status) return 1;
    }
    return uAlong_ ? U_swapuv(out_, stack_) : 0;
}

}  // namespace

extern "C" {

short N_ascdfv(Curve *curve, short side, Surface *out, AllocationStack *stack, Point D) {
    const bool uLinear = side == 1 || side == 2;
    const bool along = side == 1 || side == 3;
    const Point sweep = along ? D : Point{-D.x, -D.y, -D.z};
    const double length = std::sqrt(sweep.x * sweep.x + sweep.y * sweep.y + sweep.z * sweep.z);
    if (N_cmsgcl(curve, length, uLinear ? 1 : 2, out, stack, sweep)) return 1;
    // The curve goes to the high boundary for sides 2 and 4.
    ControlPoint **P = out->net->Pw;
    if (side == 2)
        for (long j = 0; j <= out->net->m; ++j) std::swap(P[0][j], P[1][j]);
    if (side == 4)
        for (long i = 0; i <= out->net->n; ++i) std::swap(P[i][0], P[i][1]);
    return 0;
}

short N_ascsws(Curve *trajectory, Curve *section, Curve *orientation, Curve *scaling, short attach,
               double attachParameter, short degree, Point V0, short uAlongTrajectory, double tol,
               Surface *out, AllocationStack *stack) {
    PiecewiseSweep sweep(trajectory, section, orientation, scaling, attach, attachParameter, degree,
                         V0, uAlongTrajectory, tol, out, stack);
    return sweep.run();
}

}  // extern "C"
