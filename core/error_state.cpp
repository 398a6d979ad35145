// The last error: its code and the name of the routine that found it.
#include "core/internal.h"

extern "C" {

ErrorState NERR = {0, " "};

void E_seterr(long code, const char *name) {
    NERR.code = code;
    NERR.name = name;
}

void E_clrerr(void) {
    NERR.code = 0;
    NERR.name = " ";
}

long E_errtyp(void) { return NERR.code; }

}  // extern "C"
