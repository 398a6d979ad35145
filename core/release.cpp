// Early release of single blocks and records, and re-allocation of arrays
// that keeps their contents.
#include <algorithm>

#include "core/stack_lists.h"

namespace {

using knotwork::detail::release_block;

// A 2-D array: its row array from `row_list`, then, when that was found,
// the element block (the first row pointer) from `element_list`.
template <class T>
void release2d(T **rows, int element_list, int row_list, AllocationStack *stack) {
    // The list is walked before rows is read, so a pointer this stack does not record is never
    // dereferenced and the call simply does nothing.
    AllocationNode *node = stack->head[row_list];
    while (node && node->block != rows) node = node->next;
    if (!node) return;
    // The element block's address is kept only in rows[0], so it must be read before the row array
    // is freed. It must still be the start of the block: if the row pointers were permuted, the
    // second release would search for the wrong address.
    T *block = rows[0];
    release_block(stack, row_list, rows);
    release_block(stack, element_list, block);
}

// Sizes are highest indices, not counts. Going from old_n = 4 to new_n = 6 copies the five
// elements 0..4 and leaves 5 and 6 as alloc delivered them; shrinking to 2 copies 0..2. Other
// copies of the old pointer dangle after success, so a record holding one must be updated by the
// caller.
template <class T>
short realloc1d(T **array, long old_n, long new_n, AllocationStack *stack,
                T *(*alloc)(long, AllocationStack *), void (*kill)(T *, AllocationStack *)) {
    T *fresh = alloc(new_n, stack);
    // On failure *array has not been touched, so the caller still owns the old contents.
    if (!fresh) return 1;
    const long keep = std::min(old_n, new_n);
    for (long i = 0; i <= keep; ++i) fresh[i] = (*array)[i];
    // Runs only after the copy, since it frees the source. The kill routine must search the list
    // that alloc pushes on, or the old block would stay allocated.
    kill(*array, stack);
    *array = fresh;
    return 0;
}

// With old indices (2, 3) and new ones (4, 1), rows 0..2 and columns 0..1 are kept, six elements
// in all.
template <class T>
short realloc2d(T ***array, long old_n, long old_m, long new_n, long new_m, AllocationStack *stack,
                T **(*alloc)(long, long, AllocationStack *), void (*kill)(T **, AllocationStack *)) {
    T **fresh = alloc(new_n, new_m, stack);
    if (!fresh) return 1;
    const long rows = std::min(old_n, new_n);
    const long cols = std::min(old_m, new_m);
    // Copied by row and column because a changed highest column index changes the row length, so
    // the two element blocks do not line up.
    for (long i = 0; i <= rows; ++i)
        for (long j = 0; j <= cols; ++j) fresh[i][j] = (*array)[i][j];
    kill(*array, stack);
    *array = fresh;
    return 0;
}

}  // namespace

extern "C" {

// The list constant must match the one the block was recorded on: only that list is searched, and
// a block not found there is left alone without any report to the caller.
void U_kilf1d(short *b, AllocationStack *s) { release_block(s, KW_LIST_F1D, b); }
void U_kili1d(long *b, AllocationStack *s) { release_block(s, KW_LIST_I1D, b); }
void U_kilr1d(double *b, AllocationStack *s) { release_block(s, KW_LIST_R1D, b); }
void U_kilp1d(Point *b, AllocationStack *s) { release_block(s, KW_LIST_P1D, b); }
void U_kilc1d(ControlPoint *b, AllocationStack *s) { release_block(s, KW_LIST_C1D, b); }
// Arrays of long pointers share the list used for the rows of 2-D long arrays. Passing such a row
// array here would free the rows but not their elements.
void U_kili1p(long **b, AllocationStack *s) { release_block(s, KW_LIST_I2D, b); }
// The record releases free the record alone; the arrays it points to need their own calls, as
// U_kilcur makes.
void U_kilknt(KnotVector *r, AllocationStack *s) { release_block(s, KW_LIST_KNT, r); }
void U_kilpol(ControlPolygon *r, AllocationStack *s) { release_block(s, KW_LIST_POL, r); }
void U_kilnet(ControlNet *r, AllocationStack *s) { release_block(s, KW_LIST_NET, r); }
void U_kilcvl(CoefficientVector *r, AllocationStack *s) { release_block(s, KW_LIST_CVL, r); }
void U_kilsvl(CoefficientNet *r, AllocationStack *s) { release_block(s, KW_LIST_SVL, r); }

void U_kilf2d(short **r, AllocationStack *s) { release2d(r, KW_LIST_F1D, KW_LIST_F2D, s); }
void U_kili2d(long **r, AllocationStack *s) { release2d(r, KW_LIST_I1D, KW_LIST_I2D, s); }
void U_kilr2d(double **r, AllocationStack *s) { release2d(r, KW_LIST_R1D, KW_LIST_R2D, s); }
void U_kilp2d(Point **r, AllocationStack *s) { release2d(r, KW_LIST_P1D, KW_LIST_P2D, s); }
void U_kilc2d(ControlPoint **r, AllocationStack *s) { release2d(r, KW_LIST_C1D, KW_LIST_C2D, s); }
void U_kili2p(long ***r, AllocationStack *s) { release2d(r, KW_LIST_I2D, KW_LIST_I3D, s); }

// Peels off one level, then leaves the row and element blocks to U_kilr2d. As there, top[0] is
// read only once top is found, and before it is freed.
void U_kilr3d(double ***top, AllocationStack *s) {
    AllocationNode *node = s->head[KW_LIST_R3D];
    while (node && node->block != top) node = node->next;
    if (!node) return;
    double **middle = top[0];
    release_block(s, KW_LIST_R3D, top);
    U_kilr2d(middle, s);
}

// All the pointers are collected first because they live inside records about to be freed. The
// Curve itself is not released, and its pol and knt must not be used afterwards.
void U_kilcur(Curve *curve, AllocationStack *s) {
    ControlPolygon *polygon = curve->pol;
    ControlPoint *Pw = polygon->Pw;
    KnotVector *knots = curve->knt;
    double *U = knots->U;
    U_kilpol(polygon, s);
    U_kilc1d(Pw, s);
    U_kilknt(knots, s);
    U_kilr1d(U, s);
}

// Both knot arrays are read before anything is freed, so if uknt and vknt are the same record, the
// second pair of releases finds nothing and does no harm.
void U_kilsur(Surface *surface, AllocationStack *s) {
    ControlNet *net = surface->net;
    ControlPoint **Pw = net->Pw;
    KnotVector *uknots = surface->uknt;
    double *U = uknots->U;
    KnotVector *vknots = surface->vknt;
    double *V = vknots->U;
    U_kilnet(net, s);
    U_kilc2d(Pw, s);
    U_kilknt(uknots, s);
    U_kilr1d(U, s);
    U_kilknt(vknots, s);
    U_kilr1d(V, s);
}

void U_kilcfn(CurveFunction *function, AllocationStack *s) {
    CoefficientVector *vector = function->cvl;
    double *f = vector->f;
    KnotVector *knots = function->knt;
    double *U = knots->U;
    U_kilcvl(vector, s);
    U_kilr1d(f, s);
    U_kilknt(knots, s);
    U_kilr1d(U, s);
}

// The coefficients are a 2-D array, hence U_kilr2d where the curve function needs U_kilr1d.
void U_kilsfn(SurfaceFunction *function, AllocationStack *s) {
    CoefficientNet *net = function->svl;
    double **f = net->f;
    KnotVector *uknots = function->uknt;
    double *U = uknots->U;
    KnotVector *vknots = function->vknt;
    double *V = vknots->U;
    U_kilsvl(net, s);
    U_kilr2d(f, s);
    U_kilknt(uknots, s);
    U_kilr1d(U, s);
    U_kilknt(vknots, s);
    U_kilr1d(V, s);
}

short U_ralf1d(short **a, long o, long n, AllocationStack *s) { return realloc1d(a, o, n, s, S_getf1d, U_kilf1d); }
short U_rali1d(long **a, long o, long n, AllocationStack *s) { return realloc1d(a, o, n, s, S_geti1d, U_kili1d); }
// Only the pointers are moved to the new array; the long arrays they refer to stay where they are.
short U_rali1p(long ***a, long o, long n, AllocationStack *s) { return realloc1d(a, o, n, s, S_geti1p, U_kili1p); }
short U_ralr1d(double **a, long o, long n, AllocationStack *s) { return realloc1d(a, o, n, s, S_getr1d, U_kilr1d); }
short U_ralp1d(Point **a, long o, long n, AllocationStack *s) { return realloc1d(a, o, n, s, S_getp1d, U_kilp1d); }
short U_ralc1d(ControlPoint **a, long o, long n, AllocationStack *s) {
    return realloc1d(a, o, n, s, S_getc1d, U_kilc1d);
}

short U_ralf2d(short ***a, long on, long om, long nn, long nm, AllocationStack *s) {
    return realloc2d(a, on, om, nn, nm, s, S_getf2d, U_kilf2d);
}
short U_rali2d(long ***a, long on, long om, long nn, long nm, AllocationStack *s) {
    return realloc2d(a, on, om, nn, nm, s, S_geti2d, U_kili2d);
}
short U_rali2p(long ****a, long on, long om, long nn, long nm, AllocationStack *s) {
    return realloc2d(a, on, om, nn, nm, s, S_geti2p, U_kili2p);
}
short U_ralr2d(double ***a, long on, long om, long nn, long nm, AllocationStack *s) {
    return realloc2d(a, on, om, nn, nm, s, S_getr2d, U_kilr2d);
}
short U_ralp2d(Point ***a, long on, long om, long nn, long nm, AllocationStack *s) {
    return realloc2d(a, on, om, nn, nm, s, S_getp2d, U_kilp2d);
}
short U_ralc2d(ControlPoint ***a, long on, long om, long nn, long nm, AllocationStack *s) {
    return realloc2d(a, on, om, nn, nm, s, S_getc2d, U_kilc2d);
}

}  // extern "C"
