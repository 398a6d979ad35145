// Joining two surfaces along a boundary (N_toojts): the last row (u) or
// column (v) of the first net and the first of the second are averaged into
// one, the knot vectors of the join direction are chained with the join
// value of multiplicity p, and that knot is then removed as often as the
// tolerance allows.
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_TOOJTS";

// The point (i along the join direction, j across it) of a net.
ControlPoint &net_at(const Surface &s, short dir, long i, long j) {
    return dir == KW_DIR_U ? s.net->Pw[i][j] : s.net->Pw[j][i];
}

// A point of the non-rational input of a mixed join, given weight 1 (its
// coordinates as they are).
ControlPoint weighted(ControlPoint P, bool give_weight) {
    if (give_weight) P.w = 1.0;
    return P;
}

}  // namespace

extern "C" {

short N_toojts(Surface *a, Surface *b, short direction, double tol, Surface *out,
               AllocationStack *stack) {
    if (check_surface_shape(a, kName) || check_surface_shape(b, kName)) return 1;
    const short dir = direction == KW_DIR_U ? KW_DIR_U : KW_DIR_V;
    const short across = dir == KW_DIR_U ? KW_DIR_V : KW_DIR_U;
    // The nets must agree across the join: the same number of lines and the
    // same degree there.
    if (direction_of(a, across).N != direction_of(b, across).N ||
        direction_of(a, across).d != direction_of(b, across).d)
        return fail(KW_ERR_ARGUMENT, kName);
    const bool rational_a = U_issurr(a) != 0;
    const bool rational_b = U_issurr(b) != 0;
    const bool mixed = rational_a != rational_b;

    LocalStack local;
    Surface sa = *a;
    Surface sb = *b;
    const long da = direction_of(a, dir).d;
    const long db = direction_of(b, dir).d;
    if (da != db) {
        Surface raised;
        U_inisur(&raised);
        Surface *lower = da < db ? a : b;
        if (N_toosde(lower, std::labs(da - db), dir, &raised, local, local)) return 1;
        (da < db ? sa : sb) = raised;
    }
    const Direction A = direction_of(&sa, dir);
    const Direction B = direction_of(&sb, dir);
    const long d = A.d;
    const long along = A.N + B.N;
    const long lines = A.lines;
    rec::Dims2 dims{};
    if (dir == KW_DIR_U)
        dims = rec::Dims2{along, lines, static_cast<short>(d), sa.q, along + d + 1, sa.vknt->m};
    else
        dims = rec::Dims2{lines, along, sa.p, static_cast<short>(d), sa.uknt->m, along + d + 1};

    const bool replaces_input = out == a || out == b;
    Surface saved{};
    if (replaces_input) {
        saved = *out;
        if (attach_new_parts(out, dims, stack)) return 1;
    } else if (rec::prepare(out, dims, kName, stack)) {
        return 1;
    }

    // Knots along the join: a's but its last, then b's after its first
    // p + 1, shifted to start where a ends; across: a's.
    const double *Ua = A.knots->U;
    const double *Ub = B.knots->U;
    const double join = Ua[A.knots->m];
    const double shift = join - Ub[0];
    double *Uo = dir == KW_DIR_U ? out->uknt->U : out->vknt->U;
    long w = copy_knots(Ua, 0, A.knots->m - 1, Uo, 0);
    for (long e = d + 1; e <= B.knots->m; ++e) Uo[w++] = Ub[e] + shift;
    const KnotVector *Va = direction_of(&sa, across).knots;
    copy_knots(Va->U, 0, Va->m, dir == KW_DIR_U ? out->vknt->U : out->uknt->U, 0);

    // The net; in a mixed join the non-rational side's points get weight 1
    // first, so the removal below sees one kind of point.
    const Surface &o = *out;
    for (long j = 0; j <= lines; ++j) {
        for (long i = 0; i < A.N; ++i) net_at(o, dir, i, j) = weighted(net_at(sa, dir, i, j), mixed && !rational_a);
        net_at(o, dir, A.N, j) = combine(0.5, weighted(net_at(sa, dir, A.N, j), mixed && !rational_a),
                                         0.5, weighted(net_at(sb, dir, 0, j), mixed && !rational_b));
        for (long i = 1; i <= B.N; ++i)
            net_at(o, dir, A.N + i, j) = weighted(net_at(sb, dir, i, j), mixed && !rational_b);
    }
    if (replaces_input) U_kilsur(&saved, stack);

    // The join knot goes as often as tol allows; the joined surface is
    // valid whatever the removal reports.
    long removed = 0;
    N_toosrm(out, join, d, tol, dir, &removed, out, stack);
    return 0;
}

}  // extern "C"
