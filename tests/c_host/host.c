/* A C99 host: the public header and the shared library seen from C. */
#include <stdio.h>
#include <string.h>

#include "knotwork.h"

static int failures = 0;

#define CHECK(cond)                                              \
    do {                                                         \
        if (!(cond)) {                                           \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                          \
        }                                                        \
    } while (0)

int main(void) {
    AllocationStack stack;
    Curve *curve;
    long i;

    N_inurbs(&stack);
    curve = S_getcur(4, 3, 8, &stack);
    CHECK(curve != NULL);
    if (!curve) return 1;
    for (i = 0; i <= 8; ++i) curve->knt->U[i] = i < 4 ? 0.0 : (i > 4 ? 1.0 : 0.5);
    for (i = 0; i <= 4; ++i) {
        curve->pol->Pw[i].wx = (double)i;
        curve->pol->Pw[i].wy = 1.0;
        curve->pol->Pw[i].wz = KW_ABSENT_Z;
        curve->pol->Pw[i].w = KW_ABSENT_W;
    }
    CHECK(E_curdef(curve, "HOST") == 0);
    CHECK(E_kntdef(curve->knt, curve->p, "HOST") == 0);

    /* One control point in 3-D among 2-D ones: a bad definition. */
    curve->pol->Pw[2].wz = 0.0;
    E_clrerr();
    CHECK(E_curdef(curve, "HOST") == 1);
    CHECK(NERR.code == 1);
    CHECK(strcmp(NERR.name, "HOST") == 0);
    CHECK(E_errtyp() == 1);

    /* Settings are plain globals with their values at load. */
    CHECK(DMAX == 28);
    CHECK(MTOL == 1e-7);
    CHECK(ITLIM == 50);
    CHECK(sizeof(short) == 2 && sizeof(long) == 8);

    /* The version macros agree with each other (the string is major.minor.patch). */
    {
        char version[32];
        snprintf(version, sizeof version, "%d.%d.%d", KNOTWORK_VERSION_MAJOR,
                 KNOTWORK_VERSION_MINOR, KNOTWORK_VERSION_PATCH);
        CHECK(strcmp(version, KNOTWORK_VERSION_STRING) == 0);
    }

    N_enurbs(&stack);
    for (i = 0; i < KW_STACK_LISTS; ++i) CHECK(stack.head[i] == NULL);
    if (failures) return 1;
    printf("c host: all checks passed\n");
    return 0;
}
