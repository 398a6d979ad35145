/* knotwork extension routines. */
#ifndef KNOTWORK_EXTENSION_H
#define KNOTWORK_EXTENSION_H

#include "types.h"

KW_BEGIN_DECLS

KW_END_DECLS

#endif /* KNOTWORK_EXTENSION_H */
