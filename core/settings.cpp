// Exported settings and results, with their values at load.
#include "core/internal.h"

extern "C" {

// These are plain variables with C linkage, so an assignment at run time is seen by all code that
// reads them afterwards.
double MTOL = 1e-7;
double PTOL = 1e-12;
double WTOL = 1e-3;
double LTOL = 1e-12;
double LUDT = 1e-9;
double ZDTL = 1e-8;
double ZCTL = 1e-12;
double WMIN = 1e-3;
double WMAX = 100.0;
// A copy taken at load: changing DMAX later leaves kMaxDegree as it was.
short DMAX = knotwork::detail::kMaxDegree;
long ITLIM = 50;
long CCPLIM = 1000;
long SCPLIM = 10000;
double DEG = 57.29577951308232;

Point UNITX = {1.0, 0.0, 0.0};
Point UNITY = {0.0, 1.0, 0.0};
Point UNITZ = {0.0, 0.0, 1.0};
// Its length is the square root of 3, about 1.732, not 1.
Point UNITV = {1.0, 1.0, 1.0};
Interval UNITSPAN = {0.0, 1.0};
ParameterRectangle UNITSQUARE = {0.0, 1.0, 0.0, 1.0};
Point ZERO = {0.0, 0.0, 0.0};
// The weight is zero too, unlike that of a control point at the origin with weight 1.
ControlPoint CZERO = {0.0, 0.0, 0.0, 0.0};

double TES_AREA = 0.0;
double TES_LENU = 0.0;
double TES_LENV = 0.0;
double TES_UMIN = 0.0;
double TES_UMAX = 1.0;
double TES_VMIN = 0.0;
double TES_VMAX = 1.0;

}  // extern "C"
