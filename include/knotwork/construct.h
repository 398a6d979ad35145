/**
 * @file construct.h
 * @brief Conics, standard surfaces, geometric curve fitting and approximation of
 *        special curves and surfaces (not built yet).
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_CONSTRUCT_H
#define KNOTWORK_CONSTRUCT_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_CONSTRUCT_H */
