/**
 * @file fitting.h
 * @brief Curve and surface interpolation and approximation (not built yet).
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_FITTING_H
#define KNOTWORK_FITTING_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_FITTING_H */
