/**
 * @file knotwork.h
 * @brief knotwork: NURBS curves and surfaces behind a plain C interface.
 *
 * Every routine that can fail returns a 16-bit status (0 success, 1 failure)
 * and records the failure in NERR: the error code and the name of the
 * routine that found it. Results are allocated on the AllocationStack the
 * caller passes last; the caller releases it with N_enurbs.
 */
#ifndef KNOTWORK_H
#define KNOTWORK_H

#include "knotwork/version.h"
#include "knotwork/types.h"
#include "knotwork/core.h"
#include "knotwork/numerics.h"
#include "knotwork/basis.h"
#include "knotwork/tools.h"
#include "knotwork/queries.h"
#include "knotwork/fitting.h"
#include "knotwork/symbolic.h"
#include "knotwork/extension.h"
#include "knotwork/construct.h"
#include "knotwork/shape.h"
#include "knotwork/surfaces.h"
#include "knotwork/tessellate.h"
#include "knotwork/exchange.h"

#endif /* KNOTWORK_H */
