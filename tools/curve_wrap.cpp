// The wrap-around piece of a closed curve: the part between two parameters
// that runs through the curve's start and end point, as one curve on [0, 1].
#include "tools/tool_support.h"

extern "C" {

short N_tooccc(Curve *in, double a, double b, double tol, Curve *out, double *seam,
               AllocationStack *in_stack, AllocationStack *out_stack) {
    static const char *const name = "N_TOOCCC";
    using knotwork::detail::fail;
    const double u0 = in->knt->U[0];
    const double um = in->knt->U[in->knt->m];
    if (!(std::fabs(a - b) > PTOL) || a == u0 || a == um || b == u0 || b == um)
        return fail(KW_ERR_ARGUMENT, name);

    knotwork::detail::LocalStack local;
    Curve **pieces = S_getcu1(1, 1, local);
    if (!pieces) return 1;
    // Piece 0 starts at the point at a, piece 1 ends at the point at b; they
    // meet at the curve's start and end point.
    if (a < b) {
        if (N_toocsg(in, u0, a, pieces[0], local, local) || N_currev(pieces[0], pieces[0], local) ||
            N_toocsg(in, b, um, pieces[1], local, local) || N_currev(pieces[1], pieces[1], local))
            return 1;
    } else {
        if (N_toocsg(in, a, um, pieces[0], local, local) ||
            N_toocsg(in, u0, b, pieces[1], local, local))
            return 1;
    }

    // In place the join gives the input record new storage on the output
    // stack; its old parts are released only once everything succeeded.
    const bool in_place = out == in;
    const Curve saved = *in;
    if (in_place) U_inicur(in);
    auto give_back = [&] {
        if (in_place) *in = saved;
        return short(1);
    };

    const double L0 = pieces[0]->knt->U[pieces[0]->knt->m] - pieces[0]->knt->U[0];
    const double L1 = pieces[1]->knt->U[pieces[1]->knt->m] - pieces[1]->knt->U[0];
    const double t = L0 / (L0 + L1);
    *seam = t;
    N_curkts(pieces[0], 0.0, t);
    N_curkts(pieces[1], t, 1.0);

    if (N_igs102(1, pieces, 6, 0.0, out, local, out_stack)) return give_back();
    double *U = out->knt->U;
    for (long i = out->knt->m - out->p; i <= out->knt->m; ++i) U[i] = 1.0;
    long removed = 0;
    if (N_toocrm(out, t, out->p, tol, &removed, out, out_stack)) return give_back();

    if (in_place) {
        Curve old = saved;
        U_kilcur(&old, in_stack);
    }
    return 0;
}

}  // extern "C"
