// The S_get allocators: blocks, pointer arrays, multi-level arrays, record
// shells, whole records and arrays of records, all recorded on the stack.
#include <cstdint>
#include <limits>

#include "core/stack_lists.h"

namespace {

using knotwork::detail::block_bytes;
using knotwork::detail::heap_alloc;
using knotwork::detail::heap_free;
using knotwork::detail::new_node;
using knotwork::detail::push_node;

// Capping at the ptrdiff_t maximum, not the size_t maximum, keeps pointer differences inside a
// block representable.
constexpr std::uint64_t kMaxBytes = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());

// Callers use this for bad dimensions and for failed allocations alike, so both reach the user as
// KW_ERR_MEMORY under the name of the S_get function.
template <class T>
T *fail_null(const char *name) {
    E_seterr(KW_ERR_MEMORY, name);
    return nullptr;
}

// Heap blocks and nodes taken by one multi-level allocation; all of them
// are given back when a later request of the same call fails.
class Taken {
public:
    // A failed request is not stored, so give_back frees only real blocks. The count is not tested
    // against the array size: a caller may make at most 12 successful requests.
    void *take(std::size_t bytes) {
        void *block = heap_alloc(bytes);
        if (block) blocks_[count_++] = block;
        return block;
    }
    // Nodes come from the same pool as the blocks, so that a node request failing late still lets
    // give_back undo the whole call.
    AllocationNode *node() { return static_cast<AllocationNode *>(take(sizeof(AllocationNode))); }
    void give_back() {
        while (count_ > 0) heap_free(blocks_[--count_]);
    }

private:
    // The largest user, S_getr4d, takes four blocks and four nodes, 8 of the 12 places.
    void *blocks_[12];
    // There is no destructor: on success the object simply goes out of scope and the blocks belong
    // to the stack, on failure give_back must be called explicitly.
    int count_ = 0;
};

// (d0+1)(d1+1)... for highest indices d >= -1, or false on a bad index or
// when count * element bytes would overflow.
bool element_count(const long *dims, int k, std::size_t element, std::uint64_t *count) {
    // For dims {2, 3} the count runs 1, 3, 12. With k below the number of dimensions, the callers
    // get the size of an outer pointer level from the same dims array.
    std::uint64_t c = 1;
    for (int i = 0; i < k; ++i) {
        if (dims[i] < -1) return false;
        const auto d = static_cast<std::uint64_t>(dims[i] + 1);
        // Tests c * d * element against the limit by division only. An empty dimension (d = 0)
        // skips the test and makes the count 0, where it stays.
        if (d != 0 && c > kMaxBytes / element / d) return false;
        c *= d;
    }
    *count = c;
    return true;
}

// Entries of a pointer level: always room for the first pointer, so that a
// release finds the level below again even when a dimension is empty.
std::size_t pointer_bytes(std::uint64_t count) {
    // Callers pass counts already checked by element_count or an equivalent test, so the product
    // fits.
    return static_cast<std::size_t>(count == 0 ? 1 : count) * sizeof(void *);
}

// Base of the one-level allocators and of the record shells. The block is recorded only once its
// node exists too, so a failure leaves the stack unchanged.
template <class T>
T *alloc1d(long n, int list, AllocationStack *stack, const char *name) {
    std::size_t bytes = 0;
    if (!block_bytes(n, sizeof(T), &bytes)) return fail_null<T>(name);
    void *block = heap_alloc(bytes);
    if (!block) return fail_null<T>(name);
    AllocationNode *node = new_node();
    if (!node) {
        // The block is not on the stack yet, so nobody else would free it.
        heap_free(block);
        return fail_null<T>(name);
    }
    push_node(stack, list, node, block);
    return static_cast<T *>(block);
}

// Highest index 0 means exactly one record. Its fields are not filled in here; that is up to the
// caller or a U_mak or U_ini function.
template <class T>
T *alloc_shell(int list, AllocationStack *stack, const char *name) {
    return alloc1d<T>(0, list, stack, name);
}

// 2-D array [0..n][0..m]: a row array over one element block.
template <class T>
T **alloc2d(long n, long m, int element_list, int row_list, AllocationStack *stack,
            const char *name) {
    // One dims array serves both levels: the first entry alone counts the rows, both together
    // count the elements.
    const long dims[2] = {n, m};
    std::uint64_t rows_count = 0, count = 0;
    if (!element_count(dims, 1, sizeof(T *), &rows_count) ||
        !element_count(dims, 2, sizeof(T), &count))
        return fail_null<T *>(name);
    // From here to the test of rows_node each request is made only if the one before succeeded, so
    // that single test covers all four.
    Taken taken;
    auto **rows = static_cast<T **>(taken.take(pointer_bytes(rows_count)));
    T *block = rows ? static_cast<T *>(taken.take(static_cast<std::size_t>(count) * sizeof(T)))
                    : nullptr;
    AllocationNode *block_node = block ? taken.node() : nullptr;
    AllocationNode *rows_node = block_node ? taken.node() : nullptr;
    if (!rows_node) {
        taken.give_back();
        return fail_null<T *>(name);
    }
    // With n = -1 the loop below does not run, and this line alone links the row array to its
    // block; pointer_bytes has left room for it.
    rows[0] = block;
    // Rows lie one after another: for n = 2, m = 3 they start at elements 0, 4 and 8. With m = -1
    // each row points to the block start.
    for (long i = 0; i <= n; ++i) rows[i] = block + i * (m + 1);
    // Recording comes last, when nothing can fail any more. Elements and rows go on separate
    // lists, matching what the one-level allocators use for the same types.
    push_node(stack, element_list, block_node, block);
    push_node(stack, row_list, rows_node, rows);
    return rows;
}

// 2-D array of pointers to T: the "element block" holds pointers.
template <class T, int ElementList, int RowList>
T ***alloc2p(long n, long m, AllocationStack *stack, const char *name) {
    // Instantiating alloc2d with T * adds one pointer level, hence the lists one step deeper than
    // for a plain array. The pointers in the element block are for the caller to set.
    return alloc2d<T *>(n, m, ElementList, RowList, stack, name);
}

// count is a number of entries, not a highest index, so callers pass n + 1.
template <class T>
T *fill_points(T *out, long count, const double *x, const double *y, const double *z) {
    for (long i = 0; i < count; ++i) out[i] = T{x[i], y[i], z[i]};
    return out;
}

// The coordinates are stored as given, with no multiplication by w; the caller supplies them
// already weighted.
ControlPoint *fill_cpts(ControlPoint *out, long count, const double *wx, const double *wy,
                        const double *wz, const double *w) {
    for (long i = 0; i < count; ++i) out[i] = ControlPoint{wx[i], wy[i], wz[i], w[i]};
    return out;
}

// Pointer array of k+1 records made by `make`, recorded on `list` once all
// records exist (arrays of curves, knot vectors and curve functions).
template <class R, class Make>
R **record_array(long k, int list, AllocationStack *stack, const char *name, Make make) {
    std::size_t bytes = 0;
    // k = -1 is accepted and gives an array without entries; the loop below then makes no record.
    if (!block_bytes(k, sizeof(R *), &bytes)) return fail_null<R *>(name);
    auto **array = static_cast<R **>(heap_alloc(bytes));
    if (!array) return fail_null<R *>(name);
    for (long i = 0; i <= k; ++i) {
        // Each record puts its own parts on the stack while the array is still held only by this
        // function.
        array[i] = make();
        if (!array[i]) {
            // Only the pointer array is freed. Records made so far are already on the stack and
            // stay there until it is released; freeing them here would free them twice. The
            // failing allocator has set the error.
            heap_free(array);
            return nullptr;
        }
    }
    AllocationNode *node = new_node();
    if (!node) {
        // As above, the finished records remain on the stack and only the unrecorded array is
        // given back.
        heap_free(array);
        return fail_null<R *>(name);
    }
    push_node(stack, list, node, array);
    return array;
}

// Array of k+1 record shells, recorded before the shells.
template <class R, class Shell, class Empty>
R **shell_array(long k, short init, int list, AllocationStack *stack, const char *name,
                Shell shell, Empty empty) {
    // alloc1d records the array at once, so the early returns below need no clean-up: the array
    // and the shells made before the failure are released with the stack.
    R **array = alloc1d<R *>(k, list, stack, name);
    if (!array) return nullptr;
    for (long i = 0; i <= k; ++i) {
        array[i] = shell(stack);
        if (!array[i]) return nullptr;
        // Any value of init other than 1 leaves the shells as they came from the allocator.
        if (init == 1) empty(array[i]);
    }
    return array;
}

// 2-D array [0..k1][0..k2] of pointers to records made by `make`.
template <class R, class Make>
R ***record_grid(long k1, long k2, int block_list, int top_list, AllocationStack *stack,
                 const char *name, Make make) {
    // Both levels hold pointers, so both counts use the pointer size.
    const long dims[2] = {k1, k2};
    std::uint64_t top_count = 0, count = 0;
    if (!element_count(dims, 1, sizeof(R *), &top_count) ||
        !element_count(dims, 2, sizeof(R *), &count))
        return fail_null<R **>(name);
    Taken taken;
    auto ***top = static_cast<R ***>(taken.take(pointer_bytes(top_count)));
    if (!top) return fail_null<R **>(name);
    // The block also gets at least one entry, unlike the element block of alloc2d, which is sized
    // exactly.
    auto **block = static_cast<R **>(taken.take(pointer_bytes(count)));
    if (!block) {
        taken.give_back();
        return fail_null<R **>(name);
    }
    top[0] = block;
    // Must precede the loop that follows, which stores through top[i][j]. For k1 = 1, k2 = 2,
    // top[1] points at entry 3 of the block.
    for (long i = 0; i <= k1; ++i) top[i] = block + i * (k2 + 1);
    for (long i = 0; i <= k1; ++i)
        for (long j = 0; j <= k2; ++j) {
            top[i][j] = make();
            if (!top[i][j]) {
                // Frees the two pointer levels, which are not recorded yet; the records already
                // made belong to the stack and are left alone.
                taken.give_back();
                return nullptr;
            }
        }
    // The nodes are requested after the records, so a failure here also leaves complete records on
    // the stack, reachable only through it.
    AllocationNode *block_node = taken.node();
    AllocationNode *top_node = block_node ? taken.node() : nullptr;
    if (!top_node) {
        taken.give_back();
        return fail_null<R **>(name);
    }
    push_node(stack, block_list, block_node, block);
    push_node(stack, top_list, top_node, top);
    return top;
}

}  // namespace

extern "C" {

// ---- blocks -----------------------------------------------------------
short *S_getf1d(long n, AllocationStack *s) { return alloc1d<short>(n, KW_LIST_F1D, s, "S_GETF1D"); }
// In this group n is the highest index, so n + 1 elements are allocated, and n = -1 is allowed.
long *S_geti1d(long n, AllocationStack *s) { return alloc1d<long>(n, KW_LIST_I1D, s, "S_GETI1D"); }
double *S_getr1d(long n, AllocationStack *s) { return alloc1d<double>(n, KW_LIST_R1D, s, "S_GETR1D"); }
Point *S_getp1d(long n, AllocationStack *s) { return alloc1d<Point>(n, KW_LIST_P1D, s, "S_GETP1D"); }
ControlPoint *S_getc1d(long n, AllocationStack *s) {
    return alloc1d<ControlPoint>(n, KW_LIST_C1D, s, "S_GETC1D");
}

// ---- pointer arrays ---------------------------------------------------
short **S_getf1p(long n, AllocationStack *s) { return alloc1d<short *>(n, KW_LIST_F2D, s, "S_GETF1P"); }
// The pointer arrays share their list with the row level of the matching 2-D array. Only the array
// itself is allocated; the caller sets the entries, and what they point to needs its own record on
// the stack.
long **S_geti1p(long n, AllocationStack *s) { return alloc1d<long *>(n, KW_LIST_I2D, s, "S_GETI1P"); }
double **S_getr1p(long n, AllocationStack *s) { return alloc1d<double *>(n, KW_LIST_R2D, s, "S_GETR1P"); }
Point **S_getp1p(long n, AllocationStack *s) { return alloc1d<Point *>(n, KW_LIST_P2D, s, "S_GETP1P"); }
ControlPoint **S_getc1p(long n, AllocationStack *s) {
    return alloc1d<ControlPoint *>(n, KW_LIST_C2D, s, "S_GETC1P");
}
// The entries are of type double **, so the array is kept on the list that also takes the top
// level of S_getr3d.
double ***S_getr12(long n, AllocationStack *s) { return alloc1d<double **>(n, KW_LIST_R3D, s, "S_GETR12"); }
// The list follows the pointer depth: cu2 for an array of Curve *, cu3 for Curve **, cu4 for Curve
// ***.
Curve **S_getcua(long n, AllocationStack *s) { return alloc1d<Curve *>(n, KW_LIST_CU2, s, "S_GETCUA"); }
Curve ***S_getcub(long n, AllocationStack *s) { return alloc1d<Curve **>(n, KW_LIST_CU3, s, "S_GETCUB"); }
Curve ****S_getcuc(long n, AllocationStack *s) { return alloc1d<Curve ***>(n, KW_LIST_CU4, s, "S_GETCUC"); }
Surface **S_getsua(long n, AllocationStack *s) { return alloc1d<Surface *>(n, KW_LIST_SU2, s, "S_GETSUA"); }
KnotVector **S_getkpa(long n, AllocationStack *s) {
    return alloc1d<KnotVector *>(n, KW_LIST_KN2, s, "S_GETKPA");
}

// ---- 2-D arrays -------------------------------------------------------
short **S_getf2d(long n, long m, AllocationStack *s) {
    return alloc2d<short>(n, m, KW_LIST_F1D, KW_LIST_F2D, s, "S_GETF2D");
}
long **S_geti2d(long n, long m, AllocationStack *s) {
    return alloc2d<long>(n, m, KW_LIST_I1D, KW_LIST_I2D, s, "S_GETI2D");
}
double **S_getr2d(long n, long m, AllocationStack *s) {
    return alloc2d<double>(n, m, KW_LIST_R1D, KW_LIST_R2D, s, "S_GETR2D");
}
Point **S_getp2d(long n, long m, AllocationStack *s) {
    return alloc2d<Point>(n, m, KW_LIST_P1D, KW_LIST_P2D, s, "S_GETP2D");
}
ControlPoint **S_getc2d(long n, long m, AllocationStack *s) {
    return alloc2d<ControlPoint>(n, m, KW_LIST_C1D, KW_LIST_C2D, s, "S_GETC2D");
}
// Unlike S_geti2d, the innermost entries are pointers to long, so the block goes on the i2d list
// and the row array on i3d.
long ***S_geti2p(long n, long m, AllocationStack *s) {
    return alloc2p<long, KW_LIST_I2D, KW_LIST_I3D>(n, m, s, "S_GETI2P");
}
double ***S_getr2p(long n, long m, AllocationStack *s) {
    return alloc2p<double, KW_LIST_R2D, KW_LIST_R3D>(n, m, s, "S_GETR2P");
}
Point ***S_getp2p(long n, long m, AllocationStack *s) {
    return alloc2p<Point, KW_LIST_P2D, KW_LIST_P3D>(n, m, s, "S_GETP2P");
}
ControlPoint ***S_getc2p(long n, long m, AllocationStack *s) {
    return alloc2p<ControlPoint, KW_LIST_C2D, KW_LIST_C3D>(n, m, s, "S_GETC2P");
}
// Provides the pointer grid only, with no curves behind it.
Curve ***S_getcs3(long n, long m, AllocationStack *s) {
    return alloc2p<Curve, KW_LIST_CU2, KW_LIST_CU3>(n, m, s, "S_GETCS3");
}
// Only pointers are allocated; S_getsu3 is the variant that also creates the surfaces.
Surface ***S_getss3(long n, long m, AllocationStack *s) {
    return alloc2p<Surface, KW_LIST_SU2, KW_LIST_SU3>(n, m, s, "S_GETSS3");
}

// Rows of differing length over one block. lengths[i] is the highest index of row i, so {2, -1, 0}
// gives rows of 3, 0 and 1 points, 4 in total, starting at points 0, 3 and 3.
Point **S_getp2v(long n, long *lengths, AllocationStack *s) {
    static const char *const name = "S_GETP2V";
    if (n < -1) return fail_null<Point *>(name);
    std::uint64_t total = 0;
    for (long i = 0; i <= n; ++i) {
        if (lengths[i] < -1) return fail_null<Point *>(name);
        total += static_cast<std::uint64_t>(lengths[i] + 1);
        // Tested after every row, so the running total stays bounded and cannot wrap before the
        // check sees it.
        if (total > kMaxBytes / sizeof(Point)) return fail_null<Point *>(name);
    }
    Taken taken;
    auto **rows = static_cast<Point **>(taken.take(pointer_bytes(static_cast<std::uint64_t>(n + 1))));
    auto *block = rows ? static_cast<Point *>(taken.take(static_cast<std::size_t>(total) * sizeof(Point)))
                       : nullptr;
    AllocationNode *block_node = block ? taken.node() : nullptr;
    AllocationNode *rows_node = block_node ? taken.node() : nullptr;
    if (!rows_node) {
        taken.give_back();
        return fail_null<Point *>(name);
    }
    // Needed for n = -1, when the loop sets no row and the one reserved entry must still hold the
    // block.
    rows[0] = block;
    Point *start = block;
    for (long i = 0; i <= n; ++i) {
        rows[i] = start;
        // An empty row adds 0 and shares its start with the next row, so its pointer must not be
        // dereferenced.
        start += lengths[i] + 1;
    }
    push_node(s, KW_LIST_P1D, block_node, block);
    push_node(s, KW_LIST_P2D, rows_node, rows);
    return rows;
}

// ---- 3-D and 4-D arrays of doubles --------------------------------------
double ***S_getr3d(long n, long m, long l, AllocationStack *s) {
    static const char *const name = "S_GETR3D";
    const long dims[3] = {n, m, l};
    std::uint64_t c1 = 0, c2 = 0, c3 = 0;
    // Each level is checked with its own entry size, as a pointer level can be too large even when
    // the elements are few or none.
    if (!element_count(dims, 1, sizeof(void *), &c1) || !element_count(dims, 2, sizeof(void *), &c2) ||
        !element_count(dims, 3, sizeof(double), &c3))
        return fail_null<double **>(name);
    Taken taken;
    auto ***top = static_cast<double ***>(taken.take(pointer_bytes(c1)));
    auto **mid = top ? static_cast<double **>(taken.take(pointer_bytes(c2))) : nullptr;
    auto *elems = mid ? static_cast<double *>(taken.take(static_cast<std::size_t>(c3) * sizeof(double)))
                      : nullptr;
    // The chain of requests ends in nt, so nt is non-null only if all three blocks and three nodes
    // were obtained.
    AllocationNode *ne = elems ? taken.node() : nullptr;
    AllocationNode *nm = ne ? taken.node() : nullptr;
    AllocationNode *nt = nm ? taken.node() : nullptr;
    if (!nt) {
        taken.give_back();
        return fail_null<double **>(name);
    }
    // These two links hold even when a dimension is empty and the loops below leave the first
    // entries unset.
    top[0] = mid;
    mid[0] = elems;
    for (long i = 0; i <= n; ++i) top[i] = mid + i * (m + 1);
    // Runs over the middle level as one flat array of c2 entries instead of by i and j. In the 1,
    // 2, 3 case mid[5] is elems + 20, the same line as top[1][2].
    for (std::uint64_t k = 0; k < c2; ++k) mid[k] = elems + k * static_cast<std::uint64_t>(l + 1);
    // Each block goes on the list for its own pointer depth, so a release needs no knowledge of
    // the array's shape.
    push_node(s, KW_LIST_R1D, ne, elems);
    push_node(s, KW_LIST_R2D, nm, mid);
    push_node(s, KW_LIST_R3D, nt, top);
    return top;
}

// Same scheme as S_getr3d with one more pointer level. For n = m = l = 1 and r = 2 the levels have
// 2, 4, 8 and 24 entries.
double ****S_getr4d(long n, long m, long l, long r, AllocationStack *s) {
    static const char *const name = "S_GETR4D";
    const long dims[4] = {n, m, l, r};
    std::uint64_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    if (!element_count(dims, 1, sizeof(void *), &c1) || !element_count(dims, 2, sizeof(void *), &c2) ||
        !element_count(dims, 3, sizeof(void *), &c3) || !element_count(dims, 4, sizeof(double), &c4))
        return fail_null<double ***>(name);
    Taken taken;
    auto ****top = static_cast<double ****>(taken.take(pointer_bytes(c1)));
    auto ***second = top ? static_cast<double ***>(taken.take(pointer_bytes(c2))) : nullptr;
    auto **third = second ? static_cast<double **>(taken.take(pointer_bytes(c3))) : nullptr;
    auto *elems = third ? static_cast<double *>(taken.take(static_cast<std::size_t>(c4) * sizeof(double)))
                        : nullptr;
    AllocationNode *ne = elems ? taken.node() : nullptr;
    AllocationNode *n3 = ne ? taken.node() : nullptr;
    AllocationNode *n2 = n3 ? taken.node() : nullptr;
    AllocationNode *nt = n2 ? taken.node() : nullptr;
    // One test covers four blocks and four nodes; nothing has been recorded yet, so give_back can
    // free the lot.
    if (!nt) {
        taken.give_back();
        return fail_null<double ***>(name);
    }
    // Links the first entry of each level downwards, for the case that an empty dimension keeps
    // the loops from doing it.
    top[0] = second;
    second[0] = third;
    third[0] = elems;
    for (long i = 0; i <= n; ++i) top[i] = second + i * (m + 1);
    // With the sizes 1, 1, 1, 2 this gives second[3] = third + 6, and the next loop gives third[7]
    // = elems + 21, the last line of three doubles.
    for (std::uint64_t k = 0; k < c2; ++k) second[k] = third + k * static_cast<std::uint64_t>(l + 1);
    for (std::uint64_t k = 0; k < c3; ++k) third[k] = elems + k * static_cast<std::uint64_t>(r + 1);
    push_node(s, KW_LIST_R1D, ne, elems);
    push_node(s, KW_LIST_R2D, n3, third);
    push_node(s, KW_LIST_R3D, n2, second);
    push_node(s, KW_LIST_R4D, nt, top);
    return top;
}

// ---- filled arrays ------------------------------------------------------
ControlPoint *S_getcpa(double *wx, double *wy, double *wz, double *w, long n, AllocationStack *s) {
    // The new array holds copies of the values, so the four input arrays remain the caller's and
    // may be changed afterwards. Each must have n + 1 entries.
    ControlPoint *out = S_getc1d(n, s);
    return out ? fill_cpts(out, n + 1, wx, wy, wz, w) : nullptr;
}

ControlPoint **S_getcpm(double **wx, double **wy, double **wz, double **w, long n, long m,
                        AllocationStack *s) {
    ControlPoint **out = S_getc2d(n, m, s);
    if (!out) return nullptr;
    // Works row by row because the inputs are arrays of row pointers whose rows need not be
    // contiguous.
    for (long i = 0; i <= n; ++i) fill_cpts(out[i], m + 1, wx[i], wy[i], wz[i], w[i]);
    return out;
}

Point *S_getpoa(double *x, double *y, double *z, long n, AllocationStack *s) {
    // S_getp1d has already reported an error if this is null, so no second error is set.
    Point *out = S_getp1d(n, s);
    return out ? fill_points(out, n + 1, x, y, z) : nullptr;
}

Point **S_getpom(double **x, double **y, double **z, long n, long m, AllocationStack *s) {
    Point **out = S_getp2d(n, m, s);
    if (!out) return nullptr;
    // Each of the n + 1 input rows must supply m + 1 values for x, y and z.
    for (long i = 0; i <= n; ++i) fill_points(out[i], m + 1, x[i], y[i], z[i]);
    return out;
}

// ---- record shells ------------------------------------------------------
Curve *S_getcus(AllocationStack *s) { return alloc_shell<Curve>(KW_LIST_CUR, s, "S_GETCUS"); }
// The shells carry no arrays of their own; S_getsur and its like allocate the parts and join them
// with a U_mak function.
Surface *S_getsus(AllocationStack *s) { return alloc_shell<Surface>(KW_LIST_SUR, s, "S_GETSUS"); }
ControlPolygon *S_getpos(AllocationStack *s) { return alloc_shell<ControlPolygon>(KW_LIST_POL, s, "S_GETPOS"); }
ControlNet *S_getnes(AllocationStack *s) { return alloc_shell<ControlNet>(KW_LIST_NET, s, "S_GETNES"); }
KnotVector *S_getkns(AllocationStack *s) { return alloc_shell<KnotVector>(KW_LIST_KNT, s, "S_GETKNS"); }
CoefficientVector *S_getcvl(AllocationStack *s) {
    return alloc_shell<CoefficientVector>(KW_LIST_CVL, s, "S_GETCVL");
}
CoefficientNet *S_getsvl(AllocationStack *s) { return alloc_shell<CoefficientNet>(KW_LIST_SVL, s, "S_GETSVL"); }
CurveFunction *S_getcfs(AllocationStack *s) { return alloc_shell<CurveFunction>(KW_LIST_CFN, s, "S_GETCFS"); }
SurfaceFunction *S_getsfs(AllocationStack *s) {
    return alloc_shell<SurfaceFunction>(KW_LIST_SFN, s, "S_GETSFS");
}

// ---- records with their arrays ------------------------------------------
KnotVector *S_getknt(long m, AllocationStack *s) {
    // Shell first, then the array, each recorded separately. If the array fails, the shell stays
    // on the stack and is freed with it, so the caller gets null and has nothing to clean up.
    KnotVector *knots = S_getkns(s);
    double *U = knots ? S_getr1d(m, s) : nullptr;
    if (!U) return nullptr;
    // Joins shell and array; the knot values themselves are still to be set by the caller.
    U_makknt(knots, U, m);
    return knots;
}

ControlPolygon *S_getpol(long n, AllocationStack *s) {
    ControlPolygon *polygon = S_getpos(s);
    // Skipped when the shell failed, so the first error reported is the one that counts.
    ControlPoint *Pw = polygon ? S_getc1d(n, s) : nullptr;
    if (!Pw) return nullptr;
    U_makpl1(polygon, Pw, n);
    return polygon;
}

ControlNet *S_getnet(long n, long m, AllocationStack *s) {
    ControlNet *net = S_getnes(s);
    // The points are a 2-D array, so one net takes three stack nodes: shell, row array and point
    // block.
    ControlPoint **Pw = net ? S_getc2d(n, m, s) : nullptr;
    if (!Pw) return nullptr;
    U_maknt1(net, Pw, n, m);
    return net;
}

CoefficientVector *S_getcvs(long n, AllocationStack *s) {
    // Same pattern as S_getpol, with plain doubles as coefficients instead of control points.
    CoefficientVector *vector = S_getcvl(s);
    double *f = vector ? S_getr1d(n, s) : nullptr;
    if (!f) return nullptr;
    U_makcvl(vector, f, n);
    return vector;
}

CoefficientNet *S_getsvs(long n, long m, AllocationStack *s) {
    CoefficientNet *net = S_getsvl(s);
    // Uses the double lists r1d and r2d for the coefficients, so they appear there in the dump and
    // not under svl.
    double **f = net ? S_getr2d(n, m, s) : nullptr;
    if (!f) return nullptr;
    U_maksvl(net, f, n, m);
    return net;
}

// Builds the parts before the curve shell, each step only if the last succeeded. m is not derived
// from n and p: for a B-spline m = n + p + 1, so a cubic with n = 3 needs m = 7.
Curve *S_getcur(long n, short p, long m, AllocationStack *s) {
    ControlPolygon *polygon = S_getpol(n, s);
    KnotVector *knots = polygon ? S_getknt(m, s) : nullptr;
    Curve *curve = knots ? S_getcus(s) : nullptr;
    if (!curve) return nullptr;
    U_makcu1(curve, polygon, p, knots);
    return curve;
}

// The u direction goes with n, p and mu, the v direction with m, q and mv; the B-spline relation
// holds separately, mu = n + p + 1 and mv = m + q + 1.
Surface *S_getsur(long n, long m, short p, short q, long mu, long mv, AllocationStack *s) {
    ControlNet *net = S_getnet(n, m, s);
    KnotVector *uknots = net ? S_getknt(mu, s) : nullptr;
    KnotVector *vknots = uknots ? S_getknt(mv, s) : nullptr;
    Surface *surface = vknots ? S_getsus(s) : nullptr;
    // One test suffices because a failure anywhere in the chain carries through to surface. Parts
    // already made stay on the stack.
    if (!surface) return nullptr;
    U_maksu1(surface, net, p, q, uknots, vknots);
    return surface;
}

// Counterpart of S_getcur for scalar coefficients, with the same relation between n, p and m.
CurveFunction *S_getcfn(long n, short p, long m, AllocationStack *s) {
    CoefficientVector *vector = S_getcvs(n, s);
    KnotVector *knots = vector ? S_getknt(m, s) : nullptr;
    CurveFunction *function = knots ? S_getcfs(s) : nullptr;
    if (!function) return nullptr;
    U_makcf1(function, vector, p, knots);
    return function;
}

// Follows S_getsur step by step, with a coefficient net in place of the control net.
SurfaceFunction *S_getsfn(long n, long m, short p, short q, long mu, long mv, AllocationStack *s) {
    CoefficientNet *net = S_getsvs(n, m, s);
    KnotVector *uknots = net ? S_getknt(mu, s) : nullptr;
    KnotVector *vknots = uknots ? S_getknt(mv, s) : nullptr;
    SurfaceFunction *function = vknots ? S_getsfs(s) : nullptr;
    if (!function) return nullptr;
    U_maksf1(function, net, p, q, uknots, vknots);
    return function;
}

// ---- arrays of records --------------------------------------------------
Curve **S_getcu1(long k, short init, AllocationStack *s) {
    // With init = 1 each shell is passed to U_inicur, the state that fit_span_samples' kind of
    // result argument is tested for with U_iscurn.
    return shell_array<Curve>(k, init, KW_LIST_CU2, s, "S_GETCU1", S_getcus, U_inicur);
}

// Creates k + 1 surface shells without nets or knots; use S_getsu3 where those are wanted too.
Surface **S_getsu1(long k, short init, AllocationStack *s) {
    return shell_array<Surface>(k, init, KW_LIST_SU2, s, "S_GETSU1", S_getsus, U_inisur);
}

// Every curve gets its own polygon and knots, nothing is shared. One curve takes 5 stack nodes, so
// k = 2 gives 15 plus one for the pointer array.
Curve **S_getcu2(long n, short p, long m, long k, AllocationStack *s) {
    return record_array<Curve>(k, KW_LIST_CU2, s, "S_GETCU2", [&] { return S_getcur(n, p, m, s); });
}

// m is the highest knot index in each vector, k the highest index in the array of vectors.
KnotVector **S_getkn2(long m, long k, AllocationStack *s) {
    return record_array<KnotVector>(k, KW_LIST_KN2, s, "S_GETKN2", [&] { return S_getknt(m, s); });
}

// The curve functions share the sizes n, p and m but have separate coefficients and knots.
CurveFunction **S_getcf2(long n, short p, long m, long k, AllocationStack *s) {
    return record_array<CurveFunction>(k, KW_LIST_CF2, s, "S_GETCF2",
                                       [&] { return S_getcfn(n, p, m, s); });
}

// k1 and k2 are the highest indices of the grid. One surface takes 8 stack nodes, so k1 = 1, k2 =
// 2 gives 48 plus 2 for the pointer levels.
Surface ***S_getsu3(long n, long m, short p, short q, long mu, long mv, long k1, long k2,
                    AllocationStack *s) {
    return record_grid<Surface>(k1, k2, KW_LIST_SU2, KW_LIST_SU3, s, "S_GETSU3",
                                [&] { return S_getsur(n, m, p, q, mu, mv, s); });
}

SurfaceFunction ***S_getsf3(long n, long m, short p, short q, long mu, long mv, long k1, long k2,
                            AllocationStack *s) {
    // The lambda captures by reference, which is fine because record_grid calls it only before
    // returning.
    return record_grid<SurfaceFunction>(k1, k2, KW_LIST_SF2, KW_LIST_SF3, s, "S_GETSF3",
                                        [&] { return S_getsfn(n, m, p, q, mu, mv, s); });
}

}  // extern "C"
