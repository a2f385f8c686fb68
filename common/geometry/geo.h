#pragma once
// Geo: plain 2D geometry records and the elementary operations over them.
// Coordinates are drawing millimetres with y upwards; angles are degrees,
// counter-clockwise from the positive x axis.  All tolerances are fixed.

#include <cstdint>

struct tagBPOINT {
  double x;
  double y;
};

// A segment from p1 to p2; also a rectangle given by two corners.  A
// normalised rectangle has the lower-left corner in p1 (xmin, ymin) and the
// upper-right corner in p2 (xmax, ymax).
struct tagBLINE {
  tagBPOINT p1;
  tagBPOINT p2;
};

// Circle or arc: centre, radius, start angle and counter-clockwise sweep in
// degrees.  A sweep of exactly 360 marks a full circle.
struct tagBCIRC {
  double cx;
  double cy;
  double r;
  double start;
  double sweep;
};

// Pen-stroke point.
struct tagFPOINT {
  float x;
  float y;
};

static_assert(sizeof(tagBPOINT) == 16);
static_assert(sizeof(tagBLINE) == 32);
static_assert(sizeof(tagBCIRC) == 40);
static_assert(sizeof(tagFPOINT) == 8);

// Fixed constants.
inline constexpr double GEO_DEG_PER_RAD = 57.29577951471995;  // 180 / 3.1415926535
inline constexpr double GEO_PI = 3.1415926535;
inline constexpr double GEO_2PI = 6.283185307;
inline constexpr double GEO_TOL = 0.001;  // coincidence
inline constexpr double GEO_ONLINE_TOL = 0.01;  // point off an oblique line, arc slack
inline constexpr double GEO_PARALLEL_TOL = 0.0001;  // slope difference, duplicate angles
inline constexpr double GEO_PARAM_SNAP = 1e-6;  // segment parameters snapped to 0 / 1

// Kinds of GeoClassifyLine.
inline constexpr int GEO_LINE_VERTICAL = 0;
inline constexpr int GEO_LINE_HORIZONTAL = 1;
inline constexpr int GEO_LINE_OBLIQUE = 2;

// Bits of GeoOutCode.
inline constexpr int GEO_OUT_LEFT = 0x1;
inline constexpr int GEO_OUT_RIGHT = 0x10;
inline constexpr int GEO_OUT_BOTTOM = 0x100;
inline constexpr int GEO_OUT_TOP = 0x1000;

// ---- Angles ---------------------------------------------------------------
double GeoAtan2Deg(double dy, double dx);  // (-180, 180]
double GeoReduceAngle(double a);  // fmod 360, sign kept, near 0/360 -> 0
double GeoNormalizeAngle(double a);  // [0, 360)
double GeoLineAngle(const tagBLINE* line);  // p1 -> p2, (-180, 180]
double GeoLineAngle360(const tagBLINE* line);  // [0, 360)
double GeoLineAbsAngle(const tagBLINE* line);  // inclination [0, 90]
double GeoAngleTo(const tagBPOINT* a, const tagBPOINT* b);
double GeoAngleTo360(const tagBPOINT* a, const tagBPOINT* b);
double GeoArcAngleOfPoint(const tagBCIRC* arc, const tagBPOINT* pt);
double GeoArcAngleOfPoint360(const tagBCIRC* arc, const tagBPOINT* pt);
double GeoAngleBetween(const tagBPOINT* a, const tagBPOINT* centre, const tagBPOINT* b);
int GeoAngleCloserTo(double a, double b, double c);  // 1 when a is strictly closer to c than to b
int GeoAngleInRange(double a, double a1, double a2);  // ccw range a1..a2, ends included
int GeoSortAngles(int count, double* angles);  // returns the new count

// ---- Distances and directions -----------------------------------------------
double GeoDistance(const tagBPOINT* a, const tagBPOINT* b);
double GeoLineLength(const tagBLINE* line);
// Returns the length; a line shorter than 0.001 gives sin 0, cos 1.
double GeoLineDirection(const tagBLINE* line, double* sinOut, double* cosOut);
void GeoPerpendicularFoot(const tagBPOINT* pt, const tagBLINE* line, tagBPOINT* foot);
double GeoDistanceToLine(const tagBPOINT* pt, const tagBLINE* line);

// ---- Point and line tests -------------------------------------------------------
int GeoPointsNear(const tagBPOINT* a, const tagBPOINT* b, double tol);
int GeoPointsEqual(const tagBPOINT* a, const tagBPOINT* b);
int GeoLineIsDegenerate(const tagBLINE* line);
int GeoLinesEqual(const tagBLINE* a, const tagBLINE* b);
int GeoClassifyLine(const tagBLINE* line);  // GEO_LINE_VERTICAL / _HORIZONTAL / _OBLIQUE
int GeoLinesPerpendicular(const tagBLINE* a, const tagBLINE* b);
int GeoPointInLineBox(const tagBPOINT* pt, const tagBLINE* line);
int GeoLineInLineBox(const tagBLINE* a, const tagBLINE* b);
int GeoPointOnLine(const tagBPOINT* pt, const tagBLINE* line);
int GeoPointOnLineTol(const tagBPOINT* pt, const tagBLINE* line, double tol);
int GeoIsRightOfLine(const tagBPOINT* pt, const tagBLINE* line);
int GeoSideOfLine(const tagBPOINT* pt, const tagBLINE* line);  // -1 on, 1 right, 0 left
int GeoPointInCircle(const tagBPOINT* pt, const tagBCIRC* circ);
int GeoPointOnArcTol(const tagBPOINT* pt, const tagBCIRC* arc, double tol);
int GeoPointInArcSweep(const tagBPOINT* pt, const tagBCIRC* arc);

// ---- Boxes, rectangles and out-codes ------------------------------------------
void GeoLineXRange(const tagBLINE* line, double* minOut, double* maxOut);
void GeoLineYRange(const tagBLINE* line, double* minOut, double* maxOut);
void GeoNormalizeRect(tagBLINE* rect);
// a: two corners in either order; b: a normalised rectangle.
int GeoRectsOverlap(const tagBLINE* a, const tagBLINE* b);
void GeoRectToPolygon(const tagBLINE* rect, tagBPOINT poly[5]);
// rect is normalised: p1 = (xmin, ymin), p2 = (xmax, ymax).
int GeoOutCode(const tagBPOINT* pt, const tagBLINE* rect);
int GeoOutCodeInPolygonRect(const tagBPOINT* pt, const tagBPOINT poly[5]);
void GeoBoundsInit(tagBPOINT* minPt, tagBPOINT* maxPt);
void GeoBoundsAddPoint(const tagBPOINT* pt, tagBPOINT* minPt, tagBPOINT* maxPt);

// ---- Point arithmetic and selection ---------------------------------------------
void GeoPointZero(tagBPOINT* pt);
void GeoPointAdd(tagBPOINT* pt, const tagBPOINT* v);
void GeoPointSub(tagBPOINT* pt, const tagBPOINT* v);
void GeoPointScale(tagBPOINT* pt, double factor);
void GeoPointDivide(tagBPOINT* pt, double factor);
void GeoMidpoint(const tagBPOINT* a, const tagBPOINT* b, tagBPOINT* out);
void GeoLineMidpoint(const tagBLINE* line, tagBPOINT* out);
void GeoPolarPoint(const tagBPOINT* pt, double angle, double distance, tagBPOINT* out);
void GeoLineFromPointAngle(const tagBPOINT* pt, double angle, double length, tagBLINE* out);
int GeoNearestPointIndex(const tagBPOINT* pt, const tagBPOINT* pts, int count);
const tagBPOINT* GeoNearerOfTwo(const tagBPOINT* pt, const tagBPOINT pts[2]);
tagBPOINT* GeoNearerOfTwo(const tagBPOINT* pt, tagBPOINT pts[2]);
const tagBPOINT* GeoNearerEnd(const tagBLINE* line, const tagBPOINT* pt);
tagBPOINT* GeoNearerEnd(tagBLINE* line, const tagBPOINT* pt);

void GeoSwapPoint(tagBPOINT* a, tagBPOINT* b);
void GeoSwapLine(tagBLINE* a, tagBLINE* b);
void GeoSwapRect(tagBLINE* a, tagBLINE* b);
void GeoSwapCirc(tagBCIRC* a, tagBCIRC* b);
void NumSwapDouble(double* a, double* b);
void NumSwapInt(int* a, int* b);
void NumSwapLong(std::int32_t* a, std::int32_t* b);
void NumSwapShort(std::int16_t* a, std::int16_t* b);
void NumSwapWord(std::uint16_t* a, std::uint16_t* b);
void NumSwapChar(char* a, char* b);
