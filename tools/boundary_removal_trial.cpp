// The boundary test of a trial surface knot removal: the trial surface is
// the single removal of one knot copy, computed only in the lines the
// cross-boundary derivatives read (the two lines next to each selected
// boundary across the removal, and the two rows next to a boundary along
// it when the knot is the first or last interior one); the test bounds how
// far each selected derivative curve moves.
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kTrial = "N_TOOSRD";

bool selects_start(short ends) { return ends == 1 || ends == 3; }
bool selects_end(short ends) { return ends == 2 || ends == 3; }

// The boundary sides of a direction: u 1 (start) and 2 (end), v 3 and 4.
short start_side(short dir) { return dir == KW_DIR_U ? 1 : 3; }

}  // namespace

extern "C" {

short N_toosrd(Surface *in, long r, long s, short direction, short uflags, short vflags,
               Surface *trial) {
    if (direction != KW_DIR_U && direction != KW_DIR_V) {
        std::copy(in->uknt->U, in->uknt->U + in->uknt->m + 1, trial->uknt->U);
        std::copy(in->vknt->U, in->vknt->U + in->vknt->m + 1, trial->vknt->U);
        return 0;
    }
    const Direction D = direction_of(in, direction);
    const long p = D.d, n = D.N, L = D.lines;
    if (r < p + 1 || r > n) return fail(KW_ERR_INDEX, kTrial);
    if (s < 1 || s > p) return fail(KW_ERR_ARGUMENT, kTrial);
    // Flags across the removal pick whole lines; flags along it the rows
    // next to the first or last interior knot.
    const short across = direction == KW_DIR_U ? vflags : uflags;
    const short along = direction == KW_DIR_U ? uflags : vflags;
    LocalStack local;
    ControlPoint *chain = S_getc1d(2 * p, local);
    ControlPoint *line = chain ? S_getc1d(n, local) : nullptr;
    if (!line) return 1;
    std::copy(in->uknt->U, in->uknt->U + in->uknt->m + 1, trial->uknt->U);
    std::copy(in->vknt->U, in->vknt->U + in->vknt->m + 1, trial->vknt->U);
    const double *U = D.knots->U;
    const RemovalWindow w = removal_window(U, p, r, s);
    const bool start_rows = r == p + 1 && selects_start(along);
    const bool end_rows = r == n && selects_end(along);
    ControlPoint **P = in->net->Pw, **Q = trial->net->Pw;
    for (long l = 0; l <= L; ++l) {
        const bool whole = (selects_start(across) && l <= 1) || (selects_end(across) && l >= L - 1);
        if (!whole && !start_rows && !end_rows) continue;
        // The single removal of the line, on a copy of the input's line.
        on_line(direction, P, l, [&](const auto &src) {
            for (long i = 0; i <= n; ++i) line[i] = src[i];
        });
        const Row<ControlPoint> T{line};
        const RemovalPass rp = removal_chain(U, T, p, r, s, chain);
        removal_store(rp, T, w.a, chain);
        removal_compact(T, n, r, s, p, 1);
        on_line(direction, Q, l, [&](const auto &dst) {
            if (whole) {
                for (long i = 0; i < n; ++i) dst[i] = line[i];
                return;
            }
            if (start_rows) dst[0] = line[0], dst[1] = line[1];
            if (end_rows) dst[n - 2] = line[n - 2], dst[n - 1] = line[n - 1];
        });
    }
    KnotVector *K = direction == KW_DIR_U ? trial->uknt : trial->vknt;
    removal_delete_knot(K->U, r, D.knots->m, 0);
    const long mu = in->uknt->m, mv = in->vknt->m;
    if (direction == KW_DIR_U)
        U_defsur(trial, in->net->n - 1, in->net->m, in->p, in->q, mu - 1, mv);
    else
        U_defsur(trial, in->net->n, in->net->m - 1, in->p, in->q, mu, mv - 1);
    return 0;
}

short N_tooste(Surface *in, Surface *trial, long r, long s, short direction, short uflags,
               short vflags, double *du0, double *du1, double *dv0, double *dv1, short minima,
               double *mu0, double *mu1, double *mv0, double *mv1) {
    double *dev[4] = {du0, du1, dv0, dv1};
    double *low[4] = {mu0, mu1, mv0, mv1};
    for (int k = 0; k < 4; ++k) *dev[k] = *low[k] = 0.0;
    if (N_toosrd(in, r, s, direction, uflags, vflags, trial)) return 1;
    if (direction != KW_DIR_U && direction != KW_DIR_V) return 0;
    const Direction D = direction_of(in, direction);
    const short other = direction == KW_DIR_U ? KW_DIR_V : KW_DIR_U;
    const short across = direction == KW_DIR_U ? vflags : uflags;
    const short along = direction == KW_DIR_U ? uflags : vflags;
    // Across the removal first (both boundaries of the other direction),
    // then along it when the knot is the first or last interior one.
    short sides[4];
    int count = 0;
    if (selects_start(across)) sides[count++] = start_side(other);
    if (selects_end(across)) sides[count++] = static_cast<short>(start_side(other) + 1);
    if (r == D.d + 1 && selects_start(along)) sides[count++] = start_side(direction);
    if (r == D.N && selects_end(along)) sides[count++] = static_cast<short>(start_side(direction) + 1);
    for (int k = 0; k < count; ++k) {
        LocalStack local;
        Curve a, b;
        U_inicur(&a);
        U_inicur(&b);
        double bound = 0.0;
        if (N_symcbr(in, sides[k], &a, local) || N_symcbr(trial, sides[k], &b, local) ||
            N_symbcd(&a, &b, &bound))
            return 1;
        *dev[sides[k] - 1] = bound;
        if (minima == 1) {
            Point nearest{};
            N_curipv(&a, &nearest, low[sides[k] - 1]);
        }
    }
    return 0;
}

}  // extern "C"
