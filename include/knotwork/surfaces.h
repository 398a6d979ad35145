/**
 * @file surfaces.h
 * @brief Skinning, sweeping, boundary and network surfaces (not built yet).
 *
 * Every routine that returns a short gives 0 on success and 1 on failure
 * with NERR set (code and reporting name).
 */
#ifndef KNOTWORK_SURFACES_H
#define KNOTWORK_SURFACES_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_SURFACES_H */
