/**
 * @file types.h
 * @brief Records, option codes, callbacks and exported settings of knotwork.
 *
 * Every record is a plain C struct. Counts are highest indices: a count n
 * means the n+1 elements 0..n. Degrees, flags and option codes are 16-bit
 * (short), counts and indices 64-bit (long), coordinates doubles. The
 * interface assumes an LP64 platform (16-bit short, 64-bit long); the
 * header refuses to compile elsewhere. Record, constant and setting names
 * carry no library prefix.
 */
#ifndef KNOTWORK_TYPES_H
#define KNOTWORK_TYPES_H

#include <float.h>
#include <stdio.h>

#if defined(_WIN32)
#  if defined(KNOTWORK_BUILDING)
#    define KW_API __declspec(dllexport)
#  else
#    define KW_API __declspec(dllimport)
#  endif
#else
#  define KW_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#  define KW_BEGIN_DECLS extern "C" {
#  define KW_END_DECLS }
#else
#  define KW_BEGIN_DECLS
#  define KW_END_DECLS
#endif

#ifdef __cplusplus
static_assert(sizeof(short) == 2, "knotwork needs a 16-bit short");
static_assert(sizeof(long) == 8, "knotwork needs a 64-bit long");
#else
typedef char kw_short_is_16_bits[(sizeof(short) == 2) ? 1 : -1];
typedef char kw_long_is_64_bits[(sizeof(long) == 8) ? 1 : -1];
#endif

/** @def KW_API
 * Marks a routine or setting exported from the shared library. */
/** @def KW_BEGIN_DECLS
 * Opens the C-linkage block of a header (extern "C" in C++). */
/** @def KW_END_DECLS
 * Closes the C-linkage block of a header. */

KW_BEGIN_DECLS

/* ---- markers --------------------------------------------------------- */

/** z of a 2-D point or control point. */
#define KW_ABSENT_Z DBL_MAX
/** Weight of a non-rational control point (coordinates unweighted, w = 1). */
#define KW_ABSENT_W (-DBL_MAX)

/* ---- points ---------------------------------------------------------- */

/** A 3-D point or vector. */
typedef struct Point {
    double x, y, z;
} Point;
/** @var Point::x
 * X coordinate. */
/** @var Point::y
 * Y coordinate. */
/** @var Point::z
 * Z coordinate, KW_ABSENT_Z for a 2-D point. */

/** A homogeneous control point: coordinates already multiplied by w. */
typedef struct ControlPoint {
    double wx, wy, wz, w;
} ControlPoint;
/** @var ControlPoint::wx
 * X times w. */
/** @var ControlPoint::wy
 * Y times w. */
/** @var ControlPoint::wz
 * Z times w, KW_ABSENT_Z for a 2-D control point. */
/** @var ControlPoint::w
 * The weight, KW_ABSENT_W for a non-rational control point (coordinates unweighted). */

/* ---- spline records -------------------------------------------------- */

/** A knot vector: m + 1 non-decreasing knots U[0..m]. */
typedef struct KnotVector {
    long m; /**< highest knot index */
    double *U; /**< the m+1 knots */
} KnotVector;

/** The control points of a curve. */
typedef struct ControlPolygon {
    long n; /**< highest control-point index */
    ControlPoint *Pw; /**< the n+1 control points */
} ControlPolygon;

/** The control net of a surface: rows along u, columns along v. */
typedef struct ControlNet {
    long n; /**< highest row index (u direction) */
    long m; /**< highest column index (v direction) */
    ControlPoint **Pw; /**< n+1 row pointers, each to m+1 control points */
} ControlNet;

/** The coefficients of a scalar curve function. */
typedef struct CoefficientVector {
    long n; /**< highest coefficient index */
    double *f; /**< the n+1 coefficients */
} CoefficientVector;

/** The coefficient net of a scalar surface function. */
typedef struct CoefficientNet {
    long n; /**< highest row index (u direction) */
    long m; /**< highest column index (v direction) */
    double **f; /**< n+1 row pointers, each to m+1 coefficients */
} CoefficientNet;

/** A B-spline curve; p = -1 marks an empty record. */
typedef struct Curve {
    ControlPolygon *pol; /**< the control polygon; null in an empty record */
    short p; /**< the degree; -1 in an empty record */
    KnotVector *knt; /**< the knot vector, m = n + p + 1; null in an empty record */
} Curve;

/** A tensor-product B-spline surface; p = q = -1 marks an empty record. */
typedef struct Surface {
    ControlNet *net; /**< the control net; null in an empty record */
    short p; /**< the degree in u; -1 in an empty record */
    short q; /**< the degree in v; -1 in an empty record */
    KnotVector *uknt; /**< the u knot vector, mu = n + p + 1 */
    KnotVector *vknt; /**< the v knot vector, mv = m + q + 1 */
} Surface;

/** A scalar non-rational spline function of one parameter. */
typedef struct CurveFunction {
    CoefficientVector *cvl; /**< the coefficients; null in an empty record */
    short p; /**< the degree; -1 in an empty record */
    KnotVector *knt; /**< the knot vector, m = n + p + 1 */
} CurveFunction;

/** A scalar spline function of two parameters. */
typedef struct SurfaceFunction {
    CoefficientNet *svl; /**< the coefficient net; null in an empty record */
    short p; /**< the degree in u; -1 in an empty record */
    short q; /**< the degree in v; -1 in an empty record */
    KnotVector *uknt; /**< the u knot vector */
    KnotVector *vknt; /**< the v knot vector */
} SurfaceFunction;

/** Power forms are conventions on Curve and Surface: the knot vectors hold
 * only [a, b] (and [c, d]) and the control points are homogeneous
 * power-basis coefficients in the raw parameter. */
typedef Curve PowerFormCurve;
typedef Surface PowerFormSurface; /**< The power-form convention on Surface. */

/** Two curves at the start and the end of the cross direction of a patch. */
typedef Curve *OppositeCurvePair[2];

/** The two surfaces adjacent to a skin with tangent conditions: [0] ends on
 * the first section, [1] on the last; either may be null. */
typedef Surface *AdjacentSurfacePair[2];

/** CrossDerivativeMode: how an adjacent surface's cross-boundary derivative
 * enters a skin with tangent conditions. */
typedef short CrossDerivativeMode;
enum {
    KW_CROSS_DERIVATIVE_KEPT = 1, /**< taken unchanged (must agree with the boundary curves) */
    KW_CROSS_DERIVATIVE_ADAPTED = 2 /**< its magnitude adapted (so is any value but 1) */
};

/* ---- matrices -------------------------------------------------------- */

/** Storage kinds of the matrix records. */
typedef int MatrixStorageKind;
enum {
    KW_MATRIX_FULL = 0, /**< row i holds columns 0..m */
    KW_MATRIX_LOWER = 1, /**< only entries with j <= i are used */
    KW_MATRIX_UPPER = 2, /**< only entries with j >= i are used */
    KW_MATRIX_BANDED = 3 /**< row i holds columns i-h..i+h, h = bw/2 */
};

/** A matrix of doubles in one of the MatrixStorageKinds. */
typedef struct RealMatrix {
    long n; /**< highest row index */
    long m; /**< highest column index */
    double **rows; /**< n+1 row pointers */
    MatrixStorageKind kind; /**< the MatrixStorageKind */
    long bw; /**< band width */
} RealMatrix;

/** A matrix of longs in one of the MatrixStorageKinds. */
typedef struct IntegerMatrix {
    long n; /**< highest row index */
    long m; /**< highest column index */
    long **rows; /**< n+1 row pointers */
    MatrixStorageKind kind; /**< the MatrixStorageKind */
    long bw; /**< band width */
} IntegerMatrix;

/** A matrix of Points in one of the MatrixStorageKinds. */
typedef struct PointMatrix {
    long n; /**< highest row index */
    long m; /**< highest column index */
    Point **rows; /**< n+1 row pointers */
    MatrixStorageKind kind; /**< the MatrixStorageKind */
    long bw; /**< band width */
} PointMatrix;

/** A matrix of ControlPoints in one of the MatrixStorageKinds. */
typedef struct ControlPointMatrix {
    long n; /**< highest row index */
    long m; /**< highest column index */
    ControlPoint **rows; /**< n+1 row pointers */
    MatrixStorageKind kind; /**< the MatrixStorageKind */
    long bw; /**< band width */
} ControlPointMatrix;

/** A full 4x4 RealMatrix applied as x' = T x, translation in column 3. */
typedef RealMatrix HomogeneousTransform;

/* ---- small geometric records ----------------------------------------- */

/** A line through base along direction; bounded = 1 is the segment
 * base .. base + direction. */
typedef struct Line {
    Point base; /**< a point of the line (the start of a segment) */
    Point dir; /**< the direction (base + dir is the end of a segment) */
    short bounded; /**< 1 for the segment base .. base + dir, 0 for the unbounded line */
} Line;

/** A plane through a point with a (not necessarily unit) normal. */
typedef struct Plane {
    Point point; /**< a point of the plane */
    Point normal; /**< the normal, not necessarily of unit length */
} Plane;

/** An axis-parallel box. */
typedef struct Box {
    double xmin, xmax, ymin, ymax, zmin, zmax;
} Box;
/** @var Box::xmin
 * Lowest x. */
/** @var Box::xmax
 * Highest x. */
/** @var Box::ymin
 * Lowest y. */
/** @var Box::ymax
 * Highest y. */
/** @var Box::zmin
 * Lowest z. */
/** @var Box::zmax
 * Highest z. */

/** A closed interval [low, high]. */
typedef struct Interval {
    double low, high;
} Interval;
/** @var Interval::low
 * Lower end. */
/** @var Interval::high
 * Upper end. */

/** A rectangle [umin, umax] x [vmin, vmax] of the parameter plane. */
typedef struct ParameterRectangle {
    double umin, umax, vmin, vmax;
} ParameterRectangle;
/** @var ParameterRectangle::umin
 * Lowest u. */
/** @var ParameterRectangle::umax
 * Highest u. */
/** @var ParameterRectangle::vmin
 * Lowest v. */
/** @var ParameterRectangle::vmax
 * Highest v. */

/** A polyline of points. */
typedef struct PointPolyline {
    long n; /**< highest point index */
    Point *pts; /**< the n+1 points */
} PointPolyline;

/** A net of points: n + 1 rows of m + 1 points. */
typedef struct PointNet {
    long n; /**< highest row index */
    long m; /**< highest column index */
    Point **pts; /**< n+1 row pointers, each to m+1 points */
} PointNet;

/** A circle frame: centre and orthonormal in-plane axes; angles in degrees. */
typedef struct CircleFrame {
    Point centre; /**< the centre */
    Point X; /**< the unit axis of angle 0 */
    Point Y; /**< the unit axis of angle 90 degrees */
} CircleFrame;

/* ---- error state ----------------------------------------------------- */

/** The error state: the last error recorded (see NERR). */
typedef struct ErrorState {
    long code; /**< last error code, 0 when none */
    const char *name; /**< reporting routine, " " when none */
} ErrorState;

/** Error codes stored in NERR. */
typedef long ErrorCode;
enum {
    KW_ERR_NONE = 0,
    KW_ERR_CURVE_DEF = 1, /**< curve definition invalid */
    KW_ERR_SURFACE_DEF = 2, /**< surface definition invalid */
    KW_ERR_DEGREE = 3, /**< degree out of range or unsupported */
    KW_ERR_KNOTS = 4, /**< knot vector invalid or unsuitable */
    KW_ERR_WEIGHT = 5, /**< weight outside [WMIN, WMAX] */
    KW_ERR_PARAMETER = 6, /**< parameter outside its range */
    KW_ERR_INDEX = 7, /**< index out of range, element not found */
    KW_ERR_DIVISOR = 8, /**< zero or negative divisor */
    KW_ERR_STORAGE = 9, /**< pre-allocated result too small */
    KW_ERR_NUMERIC = 11, /**< numerical failure */
    KW_ERR_ITERATION = 12, /**< iteration limit reached */
    KW_ERR_OPTION = 13, /**< invalid option code */
    KW_ERR_ARGUMENT = 14, /**< invalid argument */
    KW_ERR_MEMORY = 15, /**< memory exhausted */
    KW_ERR_BAND = 16, /**< collocation row outside the band */
    KW_ERR_ZERO_VECTOR = 17, /**< zero-length or degenerate direction */
    KW_ERR_FILE = 18, /**< file cannot be opened */
    KW_ERR_TESSELLATION = 19, /**< invalid tessellation input */
    KW_ERR_ORDER = 20, /**< derivative order above 5 */
    KW_ERR_KNOT_MULT = 21 /**< knot multiplicity not below the degree */
};

/* ---- allocation stack ------------------------------------------------ */

/** One node of an allocation-stack list. */
typedef struct AllocationNode {
    void *block; /**< the recorded block */
    struct AllocationNode *next; /**< next node of the same list */
} AllocationNode;

/** Number of lists of an AllocationStack. */
#define KW_STACK_LISTS 37

/** The lists of an AllocationStack, in release and dump order. */
enum {
    KW_LIST_F1D = 0, KW_LIST_F2D, KW_LIST_I1D, KW_LIST_I2D, KW_LIST_I3D,
    KW_LIST_R1D, KW_LIST_R2D, KW_LIST_R3D, KW_LIST_R4D,
    KW_LIST_P1D, KW_LIST_P2D, KW_LIST_P3D,
    KW_LIST_C1D, KW_LIST_C2D, KW_LIST_C3D,
    KW_LIST_CUR, KW_LIST_CU2, KW_LIST_CU3, KW_LIST_CU4,
    KW_LIST_SUR, KW_LIST_SU2, KW_LIST_SU3,
    KW_LIST_POL, KW_LIST_NET, KW_LIST_KNT, KW_LIST_KN2,
    KW_LIST_CVL, KW_LIST_SVL,
    KW_LIST_CFN, KW_LIST_CF2, KW_LIST_SFN, KW_LIST_SF2, KW_LIST_SF3,
    KW_LIST_IMA, KW_LIST_RMA, KW_LIST_PMA, KW_LIST_CMA
};

/** The per-call allocator: one singly linked list per kind of block. */
typedef struct AllocationStack {
    AllocationNode *head[KW_STACK_LISTS]; /**< list heads (KW_LIST_...); null when empty */
} AllocationStack;

/* ---- caches ---------------------------------------------------------- */

/** Samples of one curve kept between nearest-point queries. */
typedef struct ClosestPointCache {
    long spans; /**< non-empty spans sampled; -1 when not built */
    long samples; /**< interior samples per span; -1 when not built */
    double ***boxes; /**< per span a 2 x 3 table: lowest and highest x, y, z */
    double *starts; /**< per span the knot where it begins */
    Point *centres; /**< per span the mean of its control points */
    Point *points; /**< spans * (samples + 1) + 1 sampled points */
    short *filled; /**< per span 1 once its points are evaluated */
} ClosestPointCache;

/** Tolerances of the closure tests of curves and surfaces: tol[0] the
 * distance of the seam points, tol[1] the angle in degrees between the seam
 * derivatives, tol[2] the difference of the seam curvatures (curves only). */
typedef struct ClosureTolerances {
    double tol[3]; /**< distance, angle in degrees, curvature difference */
} ClosureTolerances;

/** A projection onto a plane, passed by value: a point of the target plane,
 * its normal (any length), and the projection direction (parallel
 * projection) or the eye point (central projection). */
typedef struct PlaneProjection {
    Point point; /**< a point of the target plane */
    Point normal; /**< the plane normal, any length */
    Point dir_or_eye; /**< projection direction (mode 1) or eye point (mode 2) */
} PlaneProjection;

/** Parameter intervals handed back together: intervals[i][0] and
 * intervals[i][1] are the start and end of interval i, in increasing order;
 * last is the highest row index (-1: none). The routines that find them
 * take the two parts as separate arguments. */
typedef struct ParameterIntervalList {
    double **intervals; /**< rows [start, end] of the intervals */
    long last; /**< highest row index, -1 when none */
} ParameterIntervalList;

/* ---- option codes ---------------------------------------------------- */

/** EvaluationSide */
enum {
    KW_SIDE_RIGHT = 1, /**< right-hand limit: U[i] <= u < U[i+1] */
    KW_SIDE_LEFT = 2 /**< left-hand limit: U[i] < u <= U[i+1] */
};

/** DataKind */
enum {
    KW_DATA_POINTS = 1, /**< the data are Points */
    KW_DATA_CONTROL_POINTS = 2 /**< the data are ControlPoints */
};

/** ParameterMethod */
enum {
    KW_PARAM_UNIFORM = 1, /**< uniform parameters */
    KW_PARAM_CHORD = 2, /**< chord length */
    KW_PARAM_CENTRIPETAL = 3 /**< square root of the chord length */
};

/** DirectionFlag */
enum {
    KW_DIR_U = 1, /**< u direction */
    KW_DIR_V = 2, /**< v direction */
    KW_DIR_UV = 3 /**< both, where allowed */
};

/** EndSelector */
enum {
    KW_END_NONE = 0, /**< neither end */
    KW_END_START = 1, /**< start only */
    KW_END_END = 2, /**< end only */
    KW_END_BOTH = 3 /**< both ends */
};

/** BoundarySide */
enum {
    KW_SIDE_U_START = 1, /**< row 0 of the net */
    KW_SIDE_U_END = 2, /**< last row */
    KW_SIDE_V_START = 3, /**< column 0 */
    KW_SIDE_V_END = 4 /**< last column */
};

/** CircleType */
enum {
    KW_CIRCLE_QUADRATIC = 2, /**< rational quadratic circle */
    KW_CIRCLE_CUBIC = 3, /**< cubic single arc */
    KW_CIRCLE_QUARTIC = 4, /**< rational quartic circle */
    KW_CIRCLE_QUINTIC = 5 /**< rational quintic circle */
};

/** CurveShapeType */
enum {
    KW_SHAPE_LINE = 1, /**< a straight line */
    KW_SHAPE_CIRCLE = 2, /**< a circle or an arc */
    KW_SHAPE_NONE = 11 /**< neither (also: no surface shape) */
};

/** SurfaceShapeType (4 to 8 are kinds of surface of revolution) */
enum {
    KW_SHAPE_PLANE = 3,
    KW_SHAPE_REVOLUTION_FIRST = 4,
    KW_SHAPE_REVOLUTION_LAST = 8,
    KW_SHAPE_RULED = 9,
    KW_SHAPE_TRANSLATIONAL = 10
};

/** SurfaceShapeDirection: the parameter direction of the characteristic
 * lines or circles of a recognised surface. */
enum {
    KW_SHAPE_DIR_U = 1, /**< along u */
    KW_SHAPE_DIR_V = 2, /**< along v */
    KW_SHAPE_DIR_NONE = 12 /**< no direction */
};

/** KnotRunEnd: which end of its run of equal knots a knot is. */
enum {
    KW_RUN_FIRST = 1, /**< U[j] differs from U[j-1] */
    KW_RUN_LAST = 2 /**< U[j] differs from U[j+1] */
};

/** ProjectionMode: how a curve or surface is projected onto a plane. */
enum {
    KW_PROJECT_PARALLEL = 1, /**< along the projection direction */
    KW_PROJECT_CENTRAL = 2 /**< from the eye point */
};

/** DerivativeTableShape: which entries (k, l) of a derivative table of
 * orders du, dv are computed; no value is rejected. */
enum {
    KW_TABLE_RECTANGLE = 0, /**< k <= du and l <= dv (so does any value but 1) */
    KW_TABLE_TRIANGLE = 1 /**< with du = dv only k + l <= du, else the rectangle */
};

/** Tolerance mode of the arc-length and polyline routines. */
enum {
    KW_TOL_ABSOLUTE = 1, /**< the tolerance is a distance */
    KW_TOL_RELATIVE = 2 /**< the tolerance times the size or length the routine names */
};

/* ---- callbacks ------------------------------------------------------- */

/** Writes the curve point at t; returns 0, or 1 after setting NERR. */
typedef short (*CurveEvaluator)(double t, Point *out);
/** Writes the surface point at (u, v); returns 0, or 1 after setting NERR. */
typedef short (*SurfaceEvaluator)(double u, double v, Point *out);
/** A function of one variable for the minimiser. */
typedef double (*ScalarFunction)(double x);
/** Writes the fitting parameter *s of curve parameter t; returns 0, or 1 after setting NERR.
 * Its values must not decrease along the curve. */
typedef short (*FittingParameterFunction)(double t, double *s);

/** FittingParameterMode: where each sample of an evaluated curve sits in the fit's range. */
enum {
    KW_FITPAR_CHORD = 2, /**< chord length on [0, 1] */
    KW_FITPAR_CENTRIPETAL = 3, /**< centripetal on [0, 1] */
    KW_FITPAR_CURVE = 4, /**< the evaluator's own parameter */
    KW_FITPAR_FUNCTION = 5 /**< the value of a FittingParameterFunction */
};

/* ==== tessellation records ==== */

/** BoxClass: a parameter box of the tessellation against the trim loops. */
typedef short BoxClass;
enum {
    KW_BOX_NO_CORNER = -2, /**< class grid: no box has its low corner at the node */
    KW_BOX_OUTSIDE = -1,   /**< outside the trimmed region */
    KW_BOX_CROSSED = 0,    /**< crossed by a loop */
    KW_BOX_INSIDE = 1,     /**< inside the trimmed region */
    KW_BOX_CONTAINS = 2,   /**< a loop lies inside the box */
    KW_BOX_CROSSED_CONTAINS = 3 /**< crossed, and a loop lies inside */
};

/** CrossingCode: the kind of a point on a box side. */
typedef short CrossingCode;
enum {
    KW_CROSS_GRID = -2,   /**< a plain grid point */
    KW_CROSS_LEAVE = -1,  /**< a trim polyline leaves the box here */
    KW_CROSS_ENTER = 1,   /**< a trim polyline enters the box here */
    KW_CROSS_TOUCH_IN = 4, /**< a vertex touches the side from inside */
    KW_CROSS_TOUCH_OUT = 5 /**< a vertex touches from outside, or the polyline runs along the side */
};

/* ==== surface fitting records ==== */

/** Optional first derivatives with respect to u on the two u boundaries of
 *  a grid of (n+1) x (m+1) points: entry j of an array is the derivative at
 *  (u_0, v_j) (start) or (u_n, v_j) (end), or null. */
typedef struct EndDerivativeArrays {
    Point **start; /**< m+1 pointers to the derivatives at (u_0, v_j), each may be null */
    Point **end;   /**< m+1 pointers to the derivatives at (u_n, v_j), each may be null */
} EndDerivativeArrays;

/** Optional first derivatives with respect to v at the two ends of one
 *  grid row i. */
typedef struct EndDerivativePair {
    Point *start; /**< the derivative at (u_i, v_0), or null */
    Point *end;   /**< the derivative at (u_i, v_m), or null */
} EndDerivativePair;

/** The four sides of a surface fitted to scattered data, as boundary curves
 *  or as curves of the derivative across them: entry 0 the v-min side (net
 *  column 0, a curve along u), 1 the u-max side (row n, along v), 2 the
 *  v-max side (column m, along u), 3 the u-min side (row 0, along v). A
 *  null entry leaves that side free. A derivative curve is the derivative
 *  across its side towards increasing parameter, over the parameter of the
 *  boundary curve of the same entry. */
typedef Curve *SurfaceBoundaryCurves[4];

/** ObservationStorage: how a scattered-data fit holds its observation
 *  matrix. */
enum {
    KW_STORAGE_ASSEMBLED = 1, /**< a dense array of rows 0..N and columns 0..K */
    KW_STORAGE_IMPLICIT = 2   /**< per-row basis values, read through an ObservationMatrixAccessor */
};

/** LeastSquaresMethod: the built-in solution of a scattered-data fit. */
enum {
    KW_LSQ_SVD = 1,   /**< singular value decomposition of the assembled matrix */
    KW_LSQ_NORMAL = 2 /**< normal equations with a pivoted LU factorisation */
};

/** Solver choice of a scattered-data fit: this value selects the built-in
 *  LeastSquaresMethod, any other value the caller's LeastSquaresSolver. */
enum { KW_SOLVER_BUILT_IN = 1 };

/** BaseSurfaceKind: the surface onto which a point cloud inside four
 *  boundary curves is projected for its parameters. */
enum {
    KW_BASE_BILINEAR_COONS = 6, /**< the bilinearly blended Coons surface of the curves */
    KW_BASE_LEAST_SQUARES = 7,  /**< a biquadratic least-squares surface through a sample and the curves */
    KW_BASE_BICUBIC_COONS = 8   /**< a bicubic Coons surface with fitted cross-boundary derivatives */
};

/** Entries of the implicit observation matrix of the scattered-data fit in
 *  progress: row >= 0 with column < 0 writes the whole row, row < 0 with
 *  column >= 0 the whole column, both >= 0 the single entry into out[0].
 *  Returns 0, or 1 with error 7 for a request outside the matrix. */
typedef short (*ObservationMatrixAccessor)(long row, long column, double *out);

/** A caller's solver of the scattered-data least-squares system
 *  min |A X - B| (rows 0..R, columns 0..K, for x, y and z): with assembled
 *  storage A holds the matrix and accessor is null; with implicit storage A
 *  is null and accessor reads the matrix. It writes X[0..K] as complete
 *  ControlPoints (non-rational ones carry the AbsentWeightMarker) and
 *  returns 1 for failure, any other value for success. */
typedef short (*LeastSquaresSolver)(double **A, ObservationMatrixAccessor accessor, long R, long K,
                                    Point *B, ControlPoint *X);
/* ==== boundary and network surface records ==== */

/** CornerTwists: the mixed derivatives d2S/dudv at the four corners of a patch over
 * [a, b] x [c, d], as two row pointers of two Points each: [i][j] is the twist where u is a
 * (i = 0) or b (i = 1) and v is c (j = 0) or d (j = 1). */
typedef Point **CornerTwists;

/* ---- exported settings (values at load) ------------------------------ */

extern KW_API ErrorState NERR; /**< the last error (E_seterr, E_clrerr, E_errtyp) */

extern KW_API double MTOL;  /**< 1e-7: model-space distance tolerance */
extern KW_API double PTOL;  /**< 1e-12: parameter and knot tolerance */
extern KW_API double WTOL;  /**< 1e-3: weights equal when closer */
extern KW_API double LTOL;  /**< 1e-12: degeneracy of determinants */
extern KW_API double LUDT;  /**< 1e-9: smallest LU pivot */
extern KW_API double ZDTL;  /**< 1e-8: quadratic discriminant threshold */
extern KW_API double ZCTL;  /**< 1e-12: zero-coefficient threshold */
extern KW_API double WMIN;  /**< 1e-3: smallest weight */
extern KW_API double WMAX;  /**< 100: largest weight */
extern KW_API short DMAX;   /**< 28: highest degree */
extern KW_API long ITLIM;   /**< 50: Newton iteration limit */
extern KW_API long CCPLIM;  /**< 1000: span cap of the conical spiral */
extern KW_API long SCPLIM;  /**< 10000: exported, read by no routine */
extern KW_API double DEG;   /**< degrees per radian */

extern KW_API Point UNITX;                   /**< the unit x vector (1,0,0) */
extern KW_API Point UNITY;                   /**< the unit y vector (0,1,0) */
extern KW_API Point UNITZ;                   /**< the unit z vector (0,0,1) */
extern KW_API Point UNITV;                   /**< the vector (1,1,1) */
extern KW_API Interval UNITSPAN;             /**< the interval [0, 1] */
extern KW_API ParameterRectangle UNITSQUARE; /**< the square [0, 1] x [0, 1] */
extern KW_API Point ZERO;                    /**< the zero point (0,0,0) */
extern KW_API ControlPoint CZERO;            /**< the zero control point (0,0,0,0) */

/** Values of the last trimmed-surface tessellation. */
extern KW_API double TES_AREA; /**< the size estimate of the last tessellation */
extern KW_API double TES_LENU; /**< the average polygon length in u of the last tessellation */
extern KW_API double TES_LENV; /**< the average polygon length in v of the last tessellation */
extern KW_API double TES_UMIN; /**< the rescaled lowest u of the last tessellation */
extern KW_API double TES_UMAX; /**< the rescaled highest u of the last tessellation */
extern KW_API double TES_VMIN; /**< the rescaled lowest v of the last tessellation */
extern KW_API double TES_VMAX; /**< the rescaled highest v of the last tessellation */

KW_END_DECLS

#endif /* KNOTWORK_TYPES_H */
