// Degree elevation without a change of shape or parametrisation, for
// curves, surfaces (in one direction) and scalar functions of one and two
// parameters. One pass serves all four: it walks the knot vector of the
// raised direction once, extracts each Bezier segment by knot insertion,
// raises it with the Bezier elevation matrix and joins it to the result by
// removing the extraction knots again, so the whole Bezier decomposition is
// never stored. The knot-dependent coefficients are computed once per
// segment and applied to every line of a net.
#include <type_traits>

#include "basis/bezier_internal.h"
#include "tools/degree_support.h"

namespace {

using namespace knotwork::detail;

// How a pass combines its elements. MarkedOps uses the arithmetic with the
// 2-D and non-rational markers (mix and the sums of the elevation matrix),
// for control points and coefficients alike. PlainOps<rational> serves
// lines whose points all pass plain_point: extraction and elevation form
// only convex combinations of them, so the same sums of products without
// the marker tests give the same bits. The joins extrapolate, so each join
// result is tested: marker() tells when one has reached a marker value, and
// the pass is then run again with MarkedOps.
struct MarkedOps : MixOps {
    template <class E>
    static void raise(const RealMatrix *M, short p, long t, long lo, long hi, const E *B, E *R) {
        elevate_line(M, p, t, lo, hi, ArrayLine<const E>{B}, ArrayLine<E>{R});
    }
    template <class E>
    static bool marker(const E &) {
        return false;
    }
};

template <bool Rational>
struct PlainOps {
    static ControlPoint blend(double a, const ControlPoint &X, double b, const ControlPoint &Y) {
        return ControlPoint{a * X.wx + b * Y.wx, a * X.wy + b * Y.wy, a * X.wz + b * Y.wz,
                            Rational ? a * X.w + b * Y.w : KW_ABSENT_W};
    }
    static void raise(const RealMatrix *M, short p, long t, long lo, long hi,
                      const ControlPoint *B, ControlPoint *R) {
        for (long i = lo; i <= hi; ++i) {
            const double *row = M->rows[i];
            double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
            for (long j = band_first(i, t); j <= band_last(i, p); ++j) {
                const double c = row[j];
                x += c * B[j].wx;
                y += c * B[j].wy;
                z += c * B[j].wz;
                if (Rational) w += c * B[j].w;
            }
            R[i] = ControlPoint{x, y, z, Rational ? w : KW_ABSENT_W};
        }
    }
    static bool marker(const ControlPoint &c) {
        return is_absent_z(c.wz) || (Rational && is_absent_w(c.w));
    }
};

// The kind of pass the points of a record allow: plain when every point
// passes plain_point for the rational kind of the first one, marked when
// one fails or the record holds coefficients.
enum PassKind { kMarkedPass, kPlainPass, kPlainRationalPass };
template <class R>
PassKind pass_kind(R *r) {
    if constexpr (!std::is_same_v<ElementOf<R>, ControlPoint>) {
        return kMarkedPass;
    } else {
        const bool rational = is_rational(rec::at(r, 0, 0));
        bool plain = true;
        rec::for_each_point(r, [&](const ControlPoint &c) { plain = plain && plain_point(c, rational); });
        if (!plain) return kMarkedPass;
        return rational ? kPlainRationalPass : kPlainPass;
    }
}

// Frame room for the scratch of a one-line pass (B, N and R) at the degree
// limit.
constexpr long kFrameElements = 3 * (kMaxDegree + 1) + 1;

// The scratch of one pass, set up once per call: per line the current
// Bezier segment B[0..p], the leading points N[0..p] of the next segment
// and the raised segment R[0..p+t], in one heap block (in the frame for a
// single line); in the frame the
// insertion coefficients, the join coefficients by removal step and walk
// position (the position counts from the first index of the walk, so the
// tables never grow with the knot index) and the elevation matrix, all
// sized by the degree limit.
template <class E>
struct ElevationScratch {
    E *B = nullptr;
    E *N = nullptr;
    E *R = nullptr;
    long bs = 0;  // stride of B and N per line
    long rs = 0;  // stride of R per line
    double alpha[kMaxDegree];
    double gamma[kMaxDegree][kMaxDegree];
    double delta[kMaxDegree][kMaxDegree];
    FrameElevationMatrix matrix;

    E frame[kFrameElements];

    short make(short p, long t, long lines, AllocationStack *stack) {
        bs = p + 1;
        rs = p + t + 1;
        const long count = lines + 1;
        const long size = count * (2 * bs + rs);
        B = size <= kFrameElements ? frame : element_block<E>(size, stack);
        if (!B) return 1;
        N = B + count * bs;
        R = N + count * bs;
        matrix.build(p, t);
        return 0;
    }
};

// The pass over the knots U[0..m] of degree p, raising by t (t = 0 runs it
// with the identity matrix), combining elements by Ops. src(l) and dst(l)
// are line l of the input and of the result; V receives the result's
// knots, copies of values of U. False when a join result reached a marker
// value under Ops (never under MarkedOps).
template <class Ops, class E, class Src, class Dst>
bool elevation_pass(const double *U, long m, short p, long t, long lines, const Src &src,
                    const Dst &dst, double *V, ElevationScratch<E> &w) {
    bool clean = true;
    const long ph = p + t;
    long a = p;
    long b = p + 1;
    long r = -1;
    long cind = 1;
    long kind = repeat_knot(U[a], ph + 1, V, 0);
    for (long l = 0; l <= lines; ++l) {
        const auto P = src(l);
        const auto Q = dst(l);
        E *B = w.B + l * w.bs;
        Q[0] = P[0];
        for (long i = 0; i <= p; ++i) B[i] = P[i];
    }
    // The walk runs at least once, so a single segment that already ends at
    // b = m (degree 0) is raised too.
    for (;;) {
        const long mul = knot_run(U, m, b);
        const long oldr = r;
        r = p - mul;
        const double ua = U[a];
        const double ub = U[b];
        const long lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
        const long rbz = r > 0 ? ph - (r + 1) / 2 : ph;
        extraction_alphas(U, a, p, mul, ub, w.alpha);
        // Join coefficients: the removal of ua (oldr - 1 times) reads only
        // knots already in V, since j - tr stays below kind.
        if (oldr > 1) {
            const double den = ub - ua;
            long first = kind - 2;
            long last = kind;
            for (long tr = 1; tr < oldr; ++tr, --first, ++last) {
                long step = 0;
                for (long i = first, j = last; j - i > tr; ++i, --j, ++step) {
                    w.gamma[tr][step] = i < cind ? (ub - V[i]) / (ua - V[i]) : 0.0;
                    w.delta[tr][step] = j >= lbz ? (ub - V[j - tr]) / den : 0.0;
                }
            }
        }
        for (long l = 0; l <= lines; ++l) {
            const auto P = src(l);
            const auto Q = dst(l);
            E *B = w.B + l * w.bs;
            E *N = w.N + l * w.bs;
            E *R = w.R + l * w.rs;
            extract_segment<Ops>(B, N, p, mul, r, w.alpha);
            Ops::raise(&w.matrix.M, p, t, lbz, ph, B, R);
            if (oldr > 1) {
                long first = kind - 2;
                long last = kind;
                for (long tr = 1; tr < oldr; ++tr, --first, ++last) {
                    long kj = last - kind + 1;
                    long step = 0;
                    for (long i = first, j = last; j - i > tr; ++i, --j, --kj, ++step) {
                        if (i < cind) {
                            const double g = w.gamma[tr][step];
                            Q[i] = Ops::blend(g, Q[i], 1.0 - g, Q[i - 1]);
                            clean = clean && !Ops::marker(Q[i]);
                        }
                        if (j >= lbz) {
                            const double d = w.delta[tr][step];
                            R[kj] = Ops::blend(d, R[kj], 1.0 - d, R[kj + 1]);
                            clean = clean && !Ops::marker(R[kj]);
                        }
                    }
                }
            }
            for (long j = lbz; j <= rbz; ++j) Q[cind + j - lbz] = R[j];
            if (b < m) next_segment(B, N, P, p, r, b);
        }
        cind += rbz - lbz + 1;
        if (!close_segment(V, kind, a, b, m, p, ph, oldr, ua, ub)) return clean;
    }
}

// Raises the degree of direction dir of `in` by t into out (which may be
// in). copy_at_zero: t = 0 copies instead of running the pass.
template <class R>
short elevate(R *in, long t, short dir, R *out, AllocationStack *in_stack,
              AllocationStack *out_stack, const char *name, bool copy_at_zero) {
    const Along A = along(in, dir);
    const short p = A.d;
    // The frame arrays of the pass hold degrees up to kMaxDegree, whatever DMAX
    // holds.
    if (t < 0 || p < 0 || t > DMAX - p || t > kMaxDegree - p) return fail(KW_ERR_DEGREE, name);
    if (E_kntdef(A.knots, p, name)) return 1;
    if (check_shape(in, name)) return 1;
    long s = 0;
    N_kntnsp(A.knots, p, &s);
    const auto dims = resized(rec::dims_of(in), dir, t * s, t, t * (s + 1));
    const bool copy = copy_at_zero && t == 0;
    // All scratch comes before the result: an in-place input is changed
    // only once nothing can fail any more.
    LocalStack local;
    ElevationScratch<ElementOf<R>> work;
    if (!copy && work.make(p, t, A.lines, local)) return 1;
    R old = *in;
    const PassKind kind = pass_kind(&old);
    // The pass from the lines of `old` into the element array `to` and the
    // knots V of the raised direction.
    const auto run = [&](auto to, double *V) {
        with_lines(rec::elements(rec::part(&old)), to, dir, [&](const auto &src, const auto &dst) {
            const double *U = A.knots->U;
            const long m = A.knots->m;
            bool clean = false;
            if constexpr (std::is_same_v<ElementOf<R>, ControlPoint>) {
                if (kind == kPlainPass)
                    clean = elevation_pass<PlainOps<false>>(U, m, p, t, A.lines, src, dst, V, work);
                else if (kind == kPlainRationalPass)
                    clean = elevation_pass<PlainOps<true>>(U, m, p, t, A.lines, src, dst, V, work);
            }
            if (!clean) elevation_pass<MarkedOps>(U, m, p, t, A.lines, src, dst, V, work);
        });
    };
    if constexpr (std::is_same_v<ElementOf<R>, ControlPoint>) {
        // In place, a curve or surface keeps its records and its knots
        // across: only the points and the raised direction's knots change.
        if (in == out && !copy)
            return refill_in_place(in, dims, dir, in_stack, [&](auto Q, double *V) {
                run(Q, V);
                return true;
            });
    }
    TargetOf<R> target;
    if (target.prepare(in, out, dims, name, in_stack, out_stack)) return 1;
    if (copy) {
        copy_record(&old, out);
    } else {
        copy_knots_across(&old, out, dir);
        run(rec::elements(rec::part(out)), knots_along(out, dir));
    }
    target.commit();
    return 0;
}

// Direction test of the two-parameter records, before any other.
template <class R>
short elevate_direction(R *in, long t, short dir, R *out, AllocationStack *in_stack,
                        AllocationStack *out_stack, const char *name, bool copy_at_zero) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    return elevate(in, t, dir, out, in_stack, out_stack, name, copy_at_zero);
}

}  // namespace

extern "C" {

short N_toocde(Curve *in, long t, Curve *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    return elevate(in, t, KW_DIR_U, out, in_stack, out_stack, "N_TOOCDE", true);
}

short N_toosde(Surface *in, long t, short direction, Surface *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    return elevate_direction(in, t, direction, out, in_stack, out_stack, "N_TOOSDE", true);
}

short N_toocfe(CurveFunction *in, long t, CurveFunction *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    return elevate(in, t, KW_DIR_U, out, in_stack, out_stack, "N_TOOCFE", false);
}

short N_toosfe(SurfaceFunction *in, long t, short dir, SurfaceFunction *out,
               AllocationStack *in_stack, AllocationStack *out_stack) {
    return elevate_direction(in, t, dir, out, in_stack, out_stack, "N_TOOSFE", false);
}

}  // extern "C"
