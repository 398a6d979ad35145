// Degree reduction by one within a tolerance, for curves and for surfaces
// in one direction, and the drivers that repeat it while the accumulated
// change allows. The pass is the elevation pass run backwards: every
// Bezier segment is extracted by knot insertion, reduced by one degree and
// joined to the result by removing the extraction knots again, while a
// bound of the deviation is accumulated per knot span (and per line of a
// net). The pass stops at the first bound above the tolerance; a curve or
// surface that cannot be reduced is no error.
//
// The reduced result is built in scratch and handed over only when the
// whole pass has been accepted: an in-place input then gets new arrays, a
// separate result gets the values. A refused reduction leaves an in-place
// input untouched and a separate result as the caller passed it.
#include <algorithm>
#include <cmath>

#include "tools/degree_support.h"

namespace {

using namespace knotwork::detail;

// Relative tolerance of the search for the extremes of basis functions
// (times the knot range of the reduced direction).
constexpr double kExtremeTolerance = 1e-5;

double distance(const ControlPoint &P, const ControlPoint &Q) {
    double d = 0.0;
    G_discpo(P, Q, &d);
    return d;
}

bool weight_outside(const ControlPoint &P) { return P.w < WMIN || P.w > WMAX; }

// The smallest and largest value of basis function i of Z on each of its
// spans; a failed search gives minima 0 and maxima 1 and leaves the error
// state as it was.
void basis_extremes(KnotVector *Z, long i, short p, double tol, double *mins, double *maxs) {
    const ErrorState before = NERR;
    double at = 0.0;
    if (N_kntmma(Z, i, p, tol, mins, maxs, &at)) {
        NERR = before;
        for (long l = 0; l <= p; ++l) {
            mins[l] = 0.0;
            maxs[l] = 1.0;
        }
    }
}

// The scratch of one reduction pass of degree p over a direction with
// knots U[0..mT] and lines 0..lines, allocated once per call.
struct ReductionScratch {
    // Coefficients of the Bezier reduction.
    double *ca = nullptr, *cb = nullptr, *cc = nullptr, *cd = nullptr;
    // Insertion coefficients of the current segment.
    double *alpha = nullptr;
    // Per removal step k: the join coefficients by walk position, the
    // crossing weight or the end coefficient, the error factors, and where
    // the walk ends.
    double **gamma = nullptr, **delta = nullptr, **F = nullptr;
    double *omega = nullptr, *lambda = nullptr;
    long *iend = nullptr;
    // Per removal step: the support of the error bound (tcount knots) and
    // the clamped knot vector its extremes are taken on, with the extremes
    // of its two basis functions.
    double **T = nullptr;
    long *tcount = nullptr;
    double *Z = nullptr;
    double *mins[2] = {nullptr, nullptr};
    double *maxs[2] = {nullptr, nullptr};
    // Per line: the current segment, the leading points of the next one
    // and the reduced segment.
    ControlPoint *B = nullptr, *N = nullptr, *R = nullptr;
    // Accumulated bound of span i on line c at e[i * (lines + 1) + c].
    double *e = nullptr;

    short make(long p, long mT, long lines, AllocationStack *s) {
        const long count = lines + 1;
        ca = S_getr1d(p, s);
        cb = ca ? S_getr1d(p, s) : nullptr;
        cc = cb ? S_getr1d(p, s) : nullptr;
        cd = cc ? S_getr1d(p, s) : nullptr;
        alpha = cd ? S_getr1d(p, s) : nullptr;
        gamma = alpha ? S_getr2d(p, p, s) : nullptr;
        delta = gamma ? S_getr2d(p, p, s) : nullptr;
        F = delta ? S_getr2d(p, p + 1, s) : nullptr;
        omega = F ? S_getr1d(p, s) : nullptr;
        lambda = omega ? S_getr1d(p, s) : nullptr;
        iend = lambda ? S_geti1d(p, s) : nullptr;
        T = iend ? S_getr2d(p, p + 2, s) : nullptr;
        tcount = T ? S_geti1d(p, s) : nullptr;
        Z = tcount ? S_getr1d(3 * p + 2, s) : nullptr;
        for (int f = 0; f < 2; ++f) {
            mins[f] = Z ? S_getr1d(p, s) : nullptr;
            maxs[f] = mins[f] ? S_getr1d(p, s) : nullptr;
            if (!maxs[f]) return 1;
        }
        B = S_getc1d(count * (p + 1) - 1, s);
        N = B ? S_getc1d(count * (p + 1) - 1, s) : nullptr;
        R = N ? S_getc1d(count * p - 1, s) : nullptr;
        e = R ? S_getr1d((mT + 1) * count - 1, s) : nullptr;
        if (!e) return 1;
        for (long i = 0; i < (mT + 1) * count; ++i) e[i] = 0.0;
        B_degrco(static_cast<short>(p), ca, cb, cc, cd);
        return 0;
    }
};

enum class Outcome { reduced, refused, failed };

// The pass of degree p over the knots U[0..m] of the reduced direction:
// src(l) is line l of the input, dst(l) line l of the result (knots V),
// tol the allowed deviation, h the extreme-search tolerance.
template <class Src, class Dst>
class ReductionPass {
public:
    ReductionPass(const double *U, long m, short p, long lines, const Src &src, const Dst &dst,
                  double *V, bool rational, double tol, double h, ReductionScratch &w)
        : U_(U), m_(m), p_(p), ph_(p - 1), lines_(lines), src_(src), dst_(dst), V_(V),
          rational_(rational), tol_(tol), h_(h), w_(w) {}

    Outcome run(double *max_error) {
        max_error_ = 0.0;
        const Outcome o = walk();
        *max_error = max_error_;
        return o;
    }

private:
    Outcome walk() {
        long a = p_;
        long b = p_ + 1;
        long r = -1;
        long cind = 1;
        long kind = repeat_knot(U_[a], ph_ + 1, V_, 0);
        for (long l = 0; l <= lines_; ++l) {
            const auto P = src_(l);
            dst_(l)[0] = P[0];
            for (long i = 0; i <= p_; ++i) B(l)[i] = P[i];
        }
        while (b < m_) {
            const long mub = knot_run(U_, m_, b);
            const long oldr = r;
            r = p_ - mub;
            const double ua = U_[a];
            const double ub = U_[b];
            const long lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
            extraction_alphas(U_, a, p_, mub, ub, w_.alpha);
            if (oldr > 0) join_tables(oldr, kind, ua, ub);
            for (long l = 0; l <= lines_; ++l) {
                const Outcome o = line_step(l, a, b, mub, r, oldr, kind, cind, lbz);
                if (o != Outcome::reduced) return o;
            }
            if (oldr > 0) cind = w_.iend[oldr - 1] - 1;
            cind += ph_ - lbz + 1;
            if (!close_segment(V_, kind, a, b, m_, p_, ph_, oldr, ua, ub)) break;
        }
        return Outcome::reduced;
    }

    // The knot work of the removal steps k = 0..oldr-1 of ua, once for all
    // lines: the join coefficients, where each walk ends, the crossing
    // weight or end coefficient, and the factors of the error bound.
    //
    // Step k removes one copy of ua from the joined curve of degree
    // ph = p - 1, whose knots are V[0..kind-1], ua (ph - k times) and ub.
    // Where the walks meet, the removed curve differs from it by d times the
    // basis function of the surviving point's neighbour; where they cross,
    // by d times c1 N - c2 N' for the two functions around the new point.
    // The factors are the extremes of those functions of the joined curve
    // on each span of their support T (a piece of that knot vector), and a
    // span of the input gets the factor of the span of T that contains it.
    void join_tables(long oldr, long kind, double ua, double ub) {
        long first = kind;
        long last = kind;
        for (long k = 0; k < oldr; ++k, --first, ++last) {
            long i = first;
            long j = last;
            for (long step = 0; j - i > k; ++i, --j, ++step) {
                w_.gamma[k][step] = (ub - V_[i - 1]) / (ua - V_[i - 1]);
                w_.delta[k][step] = (ub - V_[j - k - 1]) / (ub - ua);
            }
            w_.iend[k] = i;
            const bool crossed = j - i < k;
            // The support: knots i-1 .. i+ph of the joined curve when the
            // walks meet, i-2 .. i+ph when they cross.
            const long from = crossed ? i - 2 : i - 1;
            const long count = crossed ? ph_ + 3 : ph_ + 2;
            double *T = w_.T[k];
            for (long x = 0; x < count; ++x) {
                const long at = from + x;
                T[x] = at < kind ? V_[at] : (at < kind + ph_ - k ? ua : ub);
            }
            w_.tcount[k] = count;
            KnotVector Z = local_knots(T, count, ub);
            const short deg = static_cast<short>(ph_);
            double *F = w_.F[k];
            if (crossed) {
                const double l1 = (ua - V_[i - 2]) / (ub - V_[i - 2]);
                const double l2 = (ua - V_[i - 1]) / (ub - V_[i - 1]);
                const double om = l1 / (l1 + l2);
                const double c1 = om * l1;
                const double c2 = (1.0 - om) * (1.0 - l2);
                w_.omega[k] = om;
                basis_extremes(&Z, ph_, deg, h_, w_.mins[0], w_.maxs[0]);
                basis_extremes(&Z, ph_ + 1, deg, h_, w_.mins[1], w_.maxs[1]);
                const double *mn0 = w_.mins[0], *mx0 = w_.maxs[0];
                const double *mn1 = w_.mins[1], *mx1 = w_.maxs[1];
                F[0] = std::fabs(c1 * mx0[0]);
                for (long l = 1; l <= ph_; ++l)
                    F[l] = std::max(std::fabs(c1 * mx0[l] - c2 * mn1[l - 1]),
                                    std::fabs(c2 * mx1[l - 1] - c1 * mn0[l]));
                F[ph_ + 1] = std::fabs(c2 * mx1[ph_]);
            } else {
                w_.lambda[k] = (ua - V_[i - 1]) / (ub - V_[i - 1]);
                basis_extremes(&Z, ph_, deg, h_, w_.mins[0], w_.maxs[0]);
                for (long l = 0; l <= ph_; ++l) F[l] = w_.maxs[0][l];
            }
        }
    }

    // The support T[0..count-1] as functions ph (and ph + 1) of a clamped
    // knot vector: T[0] ph + 1 times, T[1..], then ub ph + 1 more times.
    KnotVector local_knots(const double *T, long count, double ub) {
        long z = repeat_knot(T[0], ph_ + 1, w_.Z, 0);
        z = copy_knots(T, 1, count - 1, w_.Z, z);
        z = repeat_knot(ub, ph_ + 1, w_.Z, z);
        return KnotVector{z - 1, w_.Z};
    }

    // Adds d F[l] to the bound of every non-empty input span inside the
    // support T of step k, l being the span of T that contains it; false
    // when an entry passes the tolerance.
    bool add_bounds(long line, long k, long a, double d) {
        const double *T = w_.T[k];
        const double *F = w_.F[k];
        long l = w_.tcount[k] - 2;
        for (long ii = a; ii >= 0 && U_[ii] >= T[0]; --ii) {
            if (U_[ii] == U_[ii + 1]) continue;
            while (l > 0 && T[l] > U_[ii]) --l;
            if (!add_bound(line, ii, d * F[l])) return false;
        }
        return true;
    }

    bool add_bound(long l, long span, double amount) {
        double &entry = w_.e[span * (lines_ + 1) + l];
        entry += amount;
        max_error_ = std::max(max_error_, entry);
        return !(entry > tol_);
    }

    Outcome line_step(long l, long a, long b, long mub, long r, long oldr, long kind, long cind,
                      long lbz) {
        ControlPoint *Bl = B(l);
        ControlPoint *Nl = N(l);
        ControlPoint *Rl = R(l);
        const auto Q = dst_(l);
        extract_segment(Bl, Nl, p_, mub, r, w_.alpha);
        double d0 = 0.0;
        if (B_cdegre(Bl, p_, w_.ca, w_.cb, w_.cc, w_.cd, Rl, &d0)) return Outcome::failed;
        if (!add_bound(l, a, d0)) return Outcome::refused;
        long first = kind;
        long last = kind;
        for (long k = 0; k < oldr; ++k, --first, ++last) {
            long i = first;
            long j = last;
            long kj = j - kind;
            for (long step = 0; j - i > k; ++i, --j, --kj, ++step) {
                const double g = w_.gamma[k][step];
                const double dl = w_.delta[k][step];
                Q[i - 1] = mix(g, Q[i - 1], 1.0 - g, Q[i - 2]);
                Rl[kj] = mix(dl, Rl[kj], 1.0 - dl, Rl[kj + 1]);
                if (rational_ && (weight_outside(Q[i - 1]) || weight_outside(Rl[kj])))
                    return Outcome::refused;
            }
            const bool crossed = j - i < k;
            double d = 0.0;
            if (crossed) {
                d = distance(Q[i - 2], Rl[kj + 1]);
            } else {
                const double lm = w_.lambda[k];
                d = distance(Q[i - 1], mix(lm, Rl[kj + 1], 1.0 - lm, Q[i - 2]));
            }
            if (!add_bounds(l, k, a, d)) return Outcome::refused;
            if (crossed) {
                const double om = w_.omega[k];
                Q[i - 2] = mix(om, Rl[kj + 1], 1.0 - om, Q[i - 2]);
            }
        }
        const long from = oldr > 0 ? w_.iend[oldr - 1] - 1 : cind;
        for (long j = lbz; j <= ph_; ++j) Q[from + j - lbz] = Rl[j];
        if (b < m_) next_segment(Bl, Nl, src_(l), p_, r, b);
        return Outcome::reduced;
    }

    ControlPoint *B(long l) const { return w_.B + l * (p_ + 1); }
    ControlPoint *N(long l) const { return w_.N + l * (p_ + 1); }
    ControlPoint *R(long l) const { return w_.R + l * p_; }

    const double *U_;
    long m_;
    short p_;
    long ph_;
    long lines_;
    Src src_;
    Dst dst_;
    double *V_;
    bool rational_;
    double tol_;
    double h_;
    ReductionScratch &w_;
    double max_error_ = 0.0;
};

void weight_range(Curve *c, double *wmin, double *dmax) {
    double wmax = 0.0, dmin = 0.0;
    N_curmwp(c, wmin, &wmax, &dmin, dmax);
}
void weight_range(Surface *s, double *wmin, double *dmax) {
    double wmax = 0.0, dmin = 0.0;
    N_surmwp(s, wmin, &wmax, &dmin, dmax);
}

bool is_empty(Curve *c) { return U_iscurn(c) != 0; }
bool is_empty(Surface *s) { return U_issurn(s) != 0; }
void define_sizes(Curve *c, const rec::Dims1 &d) { U_defcur(c, d.n, d.p, d.m); }
void define_sizes(Surface *s, const rec::Dims2 &d) {
    U_defsur(s, d.n, d.m, d.p, d.q, d.mu, d.mv);
}
void set_empty(Curve *c) { U_inicur(c); }
void set_empty(Surface *s) { U_inisur(s); }

// A separate result prepared by the output protocol before the pass and put
// back as it came when the reduction is not made: an empty record gets its
// parts released again, a pre-allocated one its sizes back.
template <class R>
class SeparateResult {
public:
    using Dims = decltype(rec::dims_of(static_cast<const R *>(nullptr)));

    short prepare(R *out, const Dims &d, const char *name, AllocationStack *stack) {
        out_ = out;
        stack_ = stack;
        was_empty_ = is_empty(out);
        if (!was_empty_) sizes_ = rec::dims_of(out);
        return rec::prepare(out, d, name, stack);
    }
    void restore() {
        if (was_empty_) {
            release_parts(out_, stack_);
            set_empty(out_);
        } else {
            define_sizes(out_, sizes_);
        }
    }

private:
    R *out_ = nullptr;
    AllocationStack *stack_ = nullptr;
    bool was_empty_ = true;
    Dims sizes_{};
};

// Lowers the degree of direction dir of `in` by one when the deviation
// stays within tol; out may be in.
template <class R>
short reduce(R *in, double tol, short dir, short *reduced, R *out, double *max_error,
             AllocationStack *in_stack, AllocationStack *out_stack, const char *name) {
    const Along A = along(in, dir);
    const short p = A.d;
    if (p <= 1) {
        *reduced = 0;
        return 0;
    }
    if (check_shape(in, name)) return 1;
    if (E_kntdef(A.knots, p, name)) return 1;
    const bool rational = rec::rational(in);
    if (rational) {
        double wmin = 0.0, dmax = 0.0;
        weight_range(in, &wmin, &dmax);
        tol = tol * wmin / (1.0 + dmax);
    }
    const double *U = A.knots->U;
    const long mT = A.knots->m;
    const double h = kExtremeTolerance * std::fabs(U[mT] - U[0]);
    long s = 0;
    N_kntnsp(A.knots, p, &s);
    const auto dims = resized(rec::dims_of(in), dir, -s, -1, -s - 1);

    LocalStack local;
    ReductionScratch scratch;
    if (scratch.make(p, mT, A.lines, local)) return 1;
    R work;
    if (attach_new_parts(&work, dims, local)) return 1;
    copy_knots_across(in, &work, dir);

    const bool in_place = in == out;
    SeparateResult<R> separate;
    if (!in_place && separate.prepare(out, dims, name, out_stack)) return 1;

    *reduced = 1;
    double found = 0.0;
    const Outcome outcome = with_record_lines(in, &work, dir, [&](const auto &src, const auto &dst) {
        ReductionPass<std::decay_t<decltype(src)>, std::decay_t<decltype(dst)>> pass(
            U, mT, p, A.lines, src, dst, knots_along(&work, dir), rational, tol, h, scratch);
        return pass.run(&found);
    });
    *max_error = found;
    if (outcome != Outcome::reduced) {
        *reduced = 0;
        if (!in_place) separate.restore();
        return outcome == Outcome::failed ? 1 : 0;
    }
    if (in_place) {
        TargetOf<R> target;
        if (target.prepare(in, in, dims, name, in_stack, in_stack)) {
            *reduced = 0;
            return 1;
        }
        copy_record(&work, in);
        target.commit();
    } else {
        copy_record(&work, out);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_toocdr(Curve *in, double tol, short *reduced, Curve *out, double *maxError,
               AllocationStack *inputStack, AllocationStack *outputStack) {
    return reduce(in, tol, KW_DIR_U, reduced, out, maxError, inputStack, outputStack,
                  "N_TOOCDR");
}

short N_toocda(Curve *in, double tol, Curve *out, AllocationStack *inputStack,
               AllocationStack *outputStack) {
    AllocationStack *stack = inputStack;
    if (out != in) {
        if (U_curcop(in, out, outputStack)) return 1;
        stack = outputStack;
    }
    double total = 0.0;
    short reduced = 1;
    while (reduced == 1 && total < tol) {
        // The error is not written when the degree is 1 or less.
        double err = 0.0;
        if (N_toocdr(out, tol - total, &reduced, out, &err, stack, stack)) return 1;
        total += err;
    }
    return 0;
}

short N_toosdr(Surface *in, double tol, short direction, short *reduced, Surface *out,
               double *maxError, AllocationStack *inputStack, AllocationStack *outputStack) {
    static const char *const name = "N_TOOSDR";
    if (!direction_valid(direction)) return fail(KW_ERR_OPTION, name);
    return reduce(in, tol, direction, reduced, out, maxError, inputStack, outputStack, name);
}

short N_toosda(Surface *in, double tol, Surface *out, AllocationStack *inputStack,
               AllocationStack *outputStack) {
    AllocationStack *stack = inputStack;
    if (out != in) {
        if (U_surcop(in, out, outputStack)) return 1;
        stack = outputStack;
    }
    double total = 0.0;
    short uok = 1, vok = 1;
    short turn = KW_DIR_U;
    while ((uok == 1 || vok == 1) && total <= tol) {
        double err = 0.0;
        if (uok == 1 && turn == KW_DIR_U) {
            if (N_toosdr(out, tol - total, KW_DIR_U, &uok, out, &err, stack, stack)) return 1;
            if (uok == 1) total += err;
        }
        err = 0.0;
        if (vok == 1 && turn == KW_DIR_V) {
            if (N_toosdr(out, tol - total, KW_DIR_V, &vok, out, &err, stack, stack)) return 1;
            if (vok == 1) total += err;
        }
        if (uok == 1 && vok == 1)
            turn = turn == KW_DIR_U ? KW_DIR_V : KW_DIR_U;
        else if (uok == 0)
            turn = KW_DIR_V;
        else
            turn = KW_DIR_U;
    }
    return 0;
}

}  // extern "C"
