/* knotwork exchange routines. */
#ifndef KNOTWORK_EXCHANGE_H
#define KNOTWORK_EXCHANGE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: composite curves) ==== */

/* out = the pieces 0..n joined in order into one curve, continuous at
 * every joint (mode 6: each piece keeps its parameter length; otherwise
 * the range [0, 1] shared by arc length, pieces not longer than tol
 * dropped; mode 2 keeps the outer ends of dropped end pieces). The pieces
 * are re-ranged, raised to the highest degree (new arrays on pieceStack)
 * and given weights and z in place; error 14 when no piece is left. */
KW_API short N_igs102(long n, Curve **pieces, short mode, double tol, Curve *out,
                      AllocationStack *pieceStack, AllocationStack *outStack);


KW_END_DECLS

#endif /* KNOTWORK_EXCHANGE_H */
