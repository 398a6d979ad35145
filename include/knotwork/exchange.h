/**
 * @file exchange.h
 * @brief File exchange. Built so far: the join of curve pieces into one composite curve.
 *
 * Every routine that returns a short gives 0 on success and 1 on failure with NERR set (code
 * and reporting name).
 */
#ifndef KNOTWORK_EXCHANGE_H
#define KNOTWORK_EXCHANGE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: composite curves) ==== */

/**
 * @brief Join curve pieces into one composite curve (continuous at every joint).
 *
 * out = the pieces 0..n joined in order into one curve, continuous at every joint (mode 6: each
 * piece keeps its parameter length; otherwise the range [0, 1] shared by arc length, pieces not
 * longer than tol dropped; mode 2 keeps the outer ends of dropped end pieces). The pieces are
 * re-ranged, raised to the highest degree (new arrays on pieceStack) and given weights and z in
 * place; error 14 when no piece is left.
 * @param[in]      n           the highest piece index, n >= 0.
 * @param[in,out]  pieces      n + 1 curves, re-ranged, raised and re-weighted in place (new
 *                             arrays on pieceStack); not null.
 * @param[in]      mode        6 keeps each piece's parameter length; other values share [0, 1]
 *                             by arc length and drop pieces not longer than tol (mode 2 keeps
 *                             the outer ends of dropped end pieces).
 * @param[in]      tol         the length below which a piece is dropped (model units).
 * @param[out]     out         the composite curve: an empty record (U_inicur) or one large
 *                             enough (error 9).
 * @param[in,out]  pieceStack  the stack that owns the pieces' arrays; not null.
 * @param[in,out]  outStack    the stack on which the result is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 "N_IGS102": an invalid curve record (m != n + p + 1, or rational and non-rational
 *     control points mixed);
 *   - 3 "N_IGS102": a degree outside the range the routine accepts;
 *   - 4 "N_IGS102": a knot vector unfit for the degree;
 *   - 9 "N_IGS102": a pre-allocated result too small;
 *   - 11 "N_IGS102": a numerical failure;
 *   - 14 "N_IGS102": an invalid argument;
 *   - 15 "S_GETF1D", "S_GETR1D": out of memory (reported by the allocator);
 *   - the errors of N_gprcle, N_kntsca, N_toocde, passed on unchanged.
 */
KW_API short N_igs102(long n, Curve **pieces, short mode, double tol, Curve *out,
                      AllocationStack *pieceStack, AllocationStack *outStack);


KW_END_DECLS

#endif /* KNOTWORK_EXCHANGE_H */
