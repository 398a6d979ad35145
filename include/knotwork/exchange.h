/* knotwork exchange routines. */
#ifndef KNOTWORK_EXCHANGE_H
#define KNOTWORK_EXCHANGE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== (section: composite curves) ==== */


KW_END_DECLS

#endif /* KNOTWORK_EXCHANGE_H */
