// The rules shared by the local curve fits through point sequences: the
// working copy of the points (a 2-D marker read as z = 0), chord vectors
// with their end extension and the unit chords, the five-point and
// three-point tangent rules, and the six-case classification of a span
// with the conic and parabolic constructions of its segments.
//
// Index conventions (P[0..n] the points): D[i+1] = P[i] - P[i-1] for
// i = 1..n, D[0], D[1], D[n+2], D[n+3] the extended chords; U[i] = D[i]/|D[i]|
// for i = 2..n+1 (arrays of n + 4 entries serve both).
#ifndef KNOTWORK_CONSTRUCT_LOCAL_RULES_H
#define KNOTWORK_CONSTRUCT_LOCAL_RULES_H

#include "core/internal.h"

namespace knotwork::detail {

// The constant of the two-conic split of an S-shaped span.
constexpr double kSplitAlfa = 0.66;

// P[0..n] = Q[0..n] with a z marker read as 0; true when every point of Q
// carries the marker (the caller then makes its result 2-D).
bool flat_copy(const Point *Q, long n, Point *P);

// |P[0] - P[n]| < MTOL.
bool closed_points(const Point *P, long n);

// D[0..n+3] of P[0..n]: wrapped when closed, extrapolated otherwise.
void chord_vectors(const Point *P, long n, bool closed, Point *D);

// U[2..n+1]; a zero chord fails with error 17 "G_VECNOR".
short unit_chords(const Point *D, long n, Point *U);

// The five-point rule for T[0..n]. When a1 + a2 is below LTOL (or equal to
// it with ratio_at_ltol false) the ratio is flat_alpha; otherwise
// a1 / (a1 + a2).
void five_point_tangents(const Point *D, long n, double flat_alpha, bool ratio_at_ltol, Point *T);

// The three-point rule for T[0..n] with the parameters v[0..n] of P by the
// method (N_fitcpa); a refused division gives error 11 under name.
short three_point_tangents(const Point *P, long n, short method, bool closed, const Point *D,
                           double *v, Point *T, const char *name);

// Normalises T[0..n] in place (error 17 "G_VECNIP").
short normalise_tangents(Point *T, long n);

// The middle weight of a conic segment with ends P0, P2 and apex P1;
// 1 when the three points coincide.
double conic_weight(const Point &P0, const Point &P1, const Point &P2);

// The segment kinds of a span (see span_case).
enum class SpanCase { Conic = 1, Straight = 2, Split = 3, HalfCircle = 4, Removed = 5, Run = 6 };

// Classifies the span P[i-1]..P[i] (i = 1..n); X receives the tangent-line
// intersection (case 1). Fails only when the line intersection fails.
short span_case(const Point *P, const Point *T, const Point *U, long i, long n, short corner,
                Point &X, SpanCase &kind);

// Removes P[i] (case 5): the points, tangents and unit chords after it move
// down by one and n decreases.
void remove_point(Point *P, Point *T, Point *U, long i, long &n);

// The leg lengths e1, e2 of the two-conic split of a span from A0 to A1
// (tangents T0, T1, unit chord U): conic form 0.25 d / (1 + ...), parabolic
// form 0.125 d / (...), whose divisions are guarded (false, with error 11
// under name unless name is null).
bool split_legs(const Point &A0, const Point &A1, const Point &T0, const Point &T1,
                const Point &U, bool rational, const char *name, double &e1, double &e2);

// Appends the control points of one span's segments of the given kind
// after C[k] (k advances) and, when E is not null, the segment ends after
// E[j]. X is the tangent-line intersection (conic case). A split span must
// have passed split_legs. rational: weights; otherwise the weight marker.
void append_span(SpanCase kind, const Point &A0, const Point &A1, const Point &T0,
                 const Point &T1, const Point &U, const Point &X, bool rational, ControlPoint *C,
                 long &k, Point *E, long &j);

// The span walk: from P[0] over every span, appending the control points of
// each span's segments to C (C[0] = P[0]) and the segment ends to E
// (E[0] = P[0]). rational: conic segments with weights; otherwise parabolic
// ones without. k and j receive the highest indices of C and E; n shrinks
// with removed points. Errors under name (the parabolic split's refused
// divisions, 11).
short span_chain(Point *P, Point *T, Point *U, long &n, short corner, bool rational,
                 const char *name, ControlPoint *C, long &k, Point *E, long &j);

// The knot vector {0,0,0, v[1],v[1], ..., v[j-1],v[j-1], 1,1,1} into U.
void double_knots(const double *v, long j, double *U);

// The knots of an arc chain in out's control points 0..N (arc ends at the
// even indices): parameters of the arc ends by the method, triple at the
// ends and double at junctions; out's sizes become N, 2, N + 3.
short arc_end_knots(Curve *out, long N, short method, AllocationStack *local);

}  // namespace knotwork::detail

#endif
