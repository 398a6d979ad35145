// Arranging an unordered set of patches that tile a four-sided region into a
// rectangular grid of copies that all run like a chosen start patch.
//
// Corners of all patches are merged within MTOL into identifiers; two
// patches are neighbours across a side when the other patch holds both
// identifiers of that side. Walks go from a patch across a side and then
// straight on (out across the side opposite to the one they came in by),
// which gives the grid's shape, then places the copies, and finally each
// copy is exchanged and reversed to run like the previous patch on its line.

#include <utility>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_TOOSNT";
constexpr long kNotPlaced = -10;
constexpr long kNone = -2;      // no neighbour found across the side
constexpr long kCollapsed = -1; // the side has no neighbour by construction

// The tables of one call: corner identifiers and neighbours, four per patch.
struct Tables {
    long **corner;    // [patch][corner]
    long **neighbour; // [patch][side]
};

// The first side of v whose neighbour is p, or -1.
long side_towards(const Tables &t, long v, long p) {
    for (long e = 0; e < 4; ++e)
        if (t.neighbour[v][e] == p) return e;
    return -1;
}

// Gives every corner point an identifier: the first listed point within
// MTOL, or a new one.
short identify_corners(Surface **patches, long N, Tables &t, AllocationStack *local) {
    Point *listed = S_getp1d(4 * (N + 1), local);
    t.corner = S_geti2d(N, 3, local);
    if (!listed || !t.corner) return 1;
    const double limit = MTOL * MTOL;
    long count = 0;
    for (long k = 0; k <= N; ++k) {
        double u0, u1, v0, v1;
        U_surpar(patches[k], &u0, &u1, &v0, &v1);
        const double us[4] = {u0, u1, u1, u0};
        const double vs[4] = {v0, v0, v1, v1};
        for (int c = 0; c < 4; ++c) {
            Point P;
            if (N_surevn(patches[k], us[c], vs[c], 1, 1, &P)) return 1;
            long id = count;
            for (long i = 0; i < count; ++i) {
                double d;
                G_disqpp(P, listed[i], &d);
                if (d <= limit) {
                    id = i;
                    break;
                }
            }
            if (id == count) listed[count++] = P;
            t.corner[k][c] = id;
        }
    }
    return 0;
}

// Fills the neighbour table from shared corner identifiers.
short find_neighbours(long N, Tables &t, AllocationStack *local) {
    t.neighbour = S_geti2d(N, 3, local);
    if (!t.neighbour) return 1;
    for (long k = 0; k <= N; ++k)
        for (int d = 0; d < 4; ++d) t.neighbour[k][d] = kNone;
    for (long k = 0; k <= N; ++k) {
        const long *ck = t.corner[k];
        for (int d = 0; d < 4; ++d) {
            if (t.neighbour[k][d] >= kCollapsed) continue;
            const long A = ck[d], B = ck[(d + 1) % 4];
            if (A == B || (A == ck[(d + 3) % 4] && B == ck[(d + 2) % 4])) {
                t.neighbour[k][d] = kCollapsed;
                continue;
            }
            for (long l = 0; l <= N; ++l) {
                if (l == k) continue;
                const long *cl = t.corner[l];
                int matches = 0, second = -1;
                for (int c = 0; c < 4 && matches < 2; ++c)
                    if (cl[c] == A || cl[c] == B) {
                        ++matches;
                        second = c;
                    }
                if (matches < 2) continue;
                t.neighbour[k][d] = l;
                long shared;
                if (second == 1)
                    shared = 0;
                else if (second == 2)
                    shared = 1;
                else
                    shared = (cl[0] == A || cl[0] == B) ? 3 : 2;
                t.neighbour[l][shared] = k;
                break;
            }
        }
    }
    return 0;
}

// One walk: from a patch across one of its sides, then straight on.
class Walk {
public:
    Walk(const Tables &t, long from, long side) : t_(t), prev_(from), cur_(t.neighbour[from][side]) {}
    // The patch reached, or a negative value when the walk has ended.
    long current() const { return cur_; }
    // Steps on into the next patch; 1 with error 7 when the current patch
    // does not refer back to the one the walk came from.
    short advance() {
        const long e = side_towards(t_, cur_, prev_);
        if (e < 0) return fail(7, kName);
        prev_ = cur_;
        cur_ = t_.neighbour[cur_][(e + 2) % 4];
        return 0;
    }

private:
    const Tables &t_;
    long prev_;
    long cur_;
};

// Counts the steps of a walk from s across side d until it leaves the
// patches or returns to s; *closed tells which. More than N steps means the
// walk circles without reaching s: error 7.
short count_walk(const Tables &t, long s, long d, long N, long *steps, bool *closed) {
    Walk walk(t, s, d);
    *steps = 0;
    *closed = false;
    while (walk.current() >= 0) {
        if (walk.current() == s) {
            *closed = true;
            return 0;
        }
        if (++*steps > N) return fail(7, kName);
        if (walk.advance()) return 1;
    }
    return 0;
}

// The grids and per-patch cells being filled.
struct Placement {
    Surface **patches;
    Surface ***grid;
    long **indices;
    long *row_of;
    long *column_of;
    AllocationStack *stack;

    short place(long k, long r, long c) {
        Surface *copy = S_getsus(stack);
        if (!copy) return 1;
        U_inisur(copy);
        if (U_surcop(patches[k], copy, stack)) return 1;
        grid[r][c] = copy;
        indices[r][c] = k;
        row_of[k] = r;
        column_of[k] = c;
        return 0;
    }

    // Walks from `from` across `side`, placing each patch reached `count`
    // cells on in steps of (dr, dc), or until the walk ends.
    short place_line(const Tables &t, long from, long side, long r, long c, long dr, long dc,
                     long count) {
        Walk walk(t, from, side);
        for (long i = 0; i < count; ++i) {
            if (i > 0 && walk.advance()) return 1;
            if (walk.current() < 0) return 0;
            r += dr;
            c += dc;
            if (place(walk.current(), r, c)) return 1;
        }
        return 0;
    }
};

// The side of start-row patch x that leads up the grid: of the two sides
// next to the side x shares with its row neighbour y, the one holding a
// corner of y's own up side. For a patch that runs like the start patch
// this is side 2; the down side is its opposite.
short up_side(const Tables &t, long x, long y, long y_up, long *up) {
    const long e = side_towards(t, x, y);
    if (e < 0) return fail(7, kName);
    const long a = t.corner[y][y_up], b = t.corner[y][(y_up + 1) % 4];
    const long *cx = t.corner[x];
    for (long side : {(e + 1) % 4, (e + 3) % 4})
        if (cx[side] == a || cx[side] == b || cx[(side + 1) % 4] == a ||
            cx[(side + 1) % 4] == b) {
            *up = side;
            return 0;
        }
    return fail(7, kName);
}

void set_identity(PatchParameterMap *map) {
    map->row[0][0] = 1, map->row[0][1] = 0, map->row[0][2] = 0;
    map->row[1][0] = 0, map->row[1][1] = 1, map->row[1][2] = 0;
}

// One turning move and the updates that follow it.
struct Turn {
    Surface *copy;
    long *corner;
    PatchParameterMap *map;  // null when no map is kept
    double umin, umax, vmin, vmax;
    AllocationStack *stack;

    short exchange() {
        if (U_swapuv(copy, stack)) return 1;
        std::swap(corner[1], corner[3]);
        if (map)
            for (int j = 0; j < 3; ++j) std::swap(map->row[0][j], map->row[1][j]);
        std::swap(umin, vmin);
        std::swap(umax, vmax);
        return 0;
    }
    short reverse_u() {
        if (N_surrev(copy, 1, copy, stack)) return 1;
        std::swap(corner[0], corner[1]);
        std::swap(corner[2], corner[3]);
        if (map) reflect(map->row[0], umin + umax);
        return 0;
    }
    short reverse_v() {
        if (N_surrev(copy, 2, copy, stack)) return 1;
        std::swap(corner[1], corner[2]);
        std::swap(corner[0], corner[3]);
        if (map) reflect(map->row[1], vmin + vmax);
        return 0;
    }
    static void reflect(double *row, double sum) {
        row[0] = -row[0];
        row[1] = -row[1];
        row[2] = sum - row[2];
    }
};

PatchParameterMap *usable(PatchParameterMap **maps, long k) {
    PatchParameterMap *map = maps ? maps[k] : nullptr;
    return map && map->row[0] && map->row[1] ? map : nullptr;
}

// Turns the copy of patch k to run like the already turned patch p before
// it on its line. along_rows: a row neighbour (else a column neighbour);
// forward: p lies on the lower-index side (left or below).
short turn_copy(Tables &t, Surface *copy, long k, long p, bool along_rows, bool forward,
                PatchParameterMap **maps, AllocationStack *stack) {
    Turn turn{copy, t.corner[k], usable(maps, k), 0, 0, 0, 0, stack};
    if (turn.map) {
        U_surpar(copy, &turn.umin, &turn.umax, &turn.vmin, &turn.vmax);
        set_identity(turn.map);
    }
    const long e = side_towards(t, k, p);
    if (e < 0) return fail(7, kName);
    // Along a row the side facing p must be a u side, along a column a v side.
    const bool facing_v_side = e == 0 || e == 2;
    if (along_rows == facing_v_side && turn.exchange()) return 1;
    const bool flip_across = forward ? (e == 1 || e == 2) : (e == 0 || e == 3);
    if (flip_across && (along_rows ? turn.reverse_u() : turn.reverse_v())) return 1;
    // The copy now faces p with the right side; whether it runs the other
    // way along that side is read from its corners as they are after the
    // exchange and the reversal above.
    const long *cp = t.corner[p];
    const bool flip_along = forward ? turn.corner[0] == cp[2] : turn.corner[2] == cp[0];
    if (flip_along && (along_rows ? turn.reverse_v() : turn.reverse_u())) return 1;
    return 0;
}

short turn_all(Tables &t, const Placement &pl, long s, long r0, long c0, long R, long K,
               PatchParameterMap **maps) {
    if (PatchParameterMap *map = usable(maps, s)) set_identity(map);
    for (long c = c0 + 1; c <= K; ++c)
        if (turn_copy(t, pl.grid[r0][c], pl.indices[r0][c], pl.indices[r0][c - 1], true, true,
                      maps, pl.stack))
            return 1;
    for (long c = c0 - 1; c >= 0; --c)
        if (turn_copy(t, pl.grid[r0][c], pl.indices[r0][c], pl.indices[r0][c + 1], true, false,
                      maps, pl.stack))
            return 1;
    for (long c = 0; c <= K; ++c) {
        for (long r = r0 + 1; r <= R; ++r)
            if (turn_copy(t, pl.grid[r][c], pl.indices[r][c], pl.indices[r - 1][c], false, true,
                          maps, pl.stack))
                return 1;
        for (long r = r0 - 1; r >= 0; --r)
            if (turn_copy(t, pl.grid[r][c], pl.indices[r][c], pl.indices[r + 1][c], false, false,
                          maps, pl.stack))
                return 1;
    }
    return 0;
}

}  // namespace

extern "C" short N_toosnt(Surface **patches, long N, Surface ****grid, long *rows, long *columns,
                          long ***indices, long *row_of, long *column_of, long start,
                          PatchParameterMap **maps, AllocationStack *stack) {
    if (start > N || N < 0 || !row_of || !column_of || !patches || !grid || !rows || !columns ||
        !indices)
        return fail(14, kName);
    LocalStack local;
    Tables t{};
    if (identify_corners(patches, N, t, local)) return 1;
    if (find_neighbours(N, t, local)) return 1;

    // The shape: steps across sides 0 and 2 are rows, across 1 and 3 columns.
    const long s = start < 0 ? 0 : start;
    long steps[4] = {0, 0, 0, 0};
    bool closed[4] = {false, false, false, false};
    for (long d = 0; d < 4; ++d) {
        if (d >= 2 && closed[d - 2]) continue;
        if (count_walk(t, s, d, N, &steps[d], &closed[d])) return 1;
    }
    const long R = steps[0] + steps[2];
    const long K = steps[1] + steps[3];
    const long r0 = closed[0] ? 0 : steps[0];
    const long c0 = closed[1] ? 0 : steps[3];
    if ((R + 1) * (K + 1) - 1 != N) return fail(7, kName);
    *rows = R;
    *columns = K;

    Surface ***cells = S_getss3(R, K, stack);
    long **index = S_geti2d(R, K, stack);
    if (!cells || !index) return 1;
    *grid = cells;
    *indices = index;
    for (long r = 0; r <= R; ++r)
        for (long c = 0; c <= K; ++c) {
            cells[r][c] = nullptr;
            index[r][c] = -1;
        }
    for (long k = 0; k <= N; ++k) row_of[k] = column_of[k] = kNotPlaced;

    Placement pl{patches, cells, index, row_of, column_of, stack};
    if (pl.place(s, r0, c0)) return 1;
    if (pl.place_line(t, s, 1, r0, c0, 0, 1, K - c0)) return 1;
    if (pl.place_line(t, s, 3, r0, c0, 0, -1, c0)) return 1;
    // Columns: up and down from each start-row patch, along its own up side.
    long *up = S_geti1d(K, local);
    if (!up) return 1;
    up[c0] = 2;
    for (long c = c0 + 1; c <= K; ++c)
        if (index[r0][c] >= 0 && index[r0][c - 1] >= 0 &&
            up_side(t, index[r0][c], index[r0][c - 1], up[c - 1], &up[c]))
            return 1;
    for (long c = c0 - 1; c >= 0; --c)
        if (index[r0][c] >= 0 && index[r0][c + 1] >= 0 &&
            up_side(t, index[r0][c], index[r0][c + 1], up[c + 1], &up[c]))
            return 1;
    for (long c = 0; c <= K; ++c) {
        const long k = index[r0][c];
        if (k < 0) continue;
        if (pl.place_line(t, k, (up[c] + 2) % 4, r0, c, -1, 0, r0)) return 1;
        if (pl.place_line(t, k, up[c], r0, c, 1, 0, R - r0)) return 1;
    }
    for (long r = 0; r <= R; ++r)
        for (long c = 0; c <= K; ++c)
            if (!cells[r][c]) return fail(7, kName);
    for (long k = 0; k <= N; ++k)
        if (row_of[k] == kNotPlaced) return fail(7, kName);

    if (start >= 0 && turn_all(t, pl, s, r0, c0, R, K, maps)) return 1;
    return 0;
}
