#pragma once
// Line types and the drawing primitives of the drawing context: dash
// patterns laid out in device pixels (3-pixel minimum, centred on the piece
// of line they decorate, carried across polyline vertices), clipped
// segments, arcs (device arcs for radii of 2 to 16383 pixels, line pieces
// otherwise), points, marks, fills, the paper frame and the stored feedback
// shapes (cursor, rotated rectangle and box).

#include "cad/engine/draw_context.h"

// ---- Line-type slots -------------------------------------------------------------
// Slot access; an index outside the slots throws std::invalid_argument.
const tv::CLinePitch& DcGetPitch(const tv::DrawContext* dc, int lineType);
const tv::CLineDot& DcGetDots(const tv::DrawContext* dc, int lineType);
double DcGetPitchLength(const tv::DrawContext* dc, int lineType, int element);

// The centred layout shared by segments and polylines: for a piece of length
// d and a pattern of total t whose first element is l0, the number of whole
// repetitions and the length of the first element (negative for a gap).
// Zero repetitions mean the piece is drawn solid.
void DcCentrePattern(double d, double t, double l0, int* repetitions, double* first);

// ---- Segments and polylines ---------------------------------------------------------
void DcDrawSegment(double x1, double y1, double x2, double y2, tv::DrawContext* dc);
void DcDrawClippedSegment(const tagBLINE* segment, tv::DrawContext* dc);
void DcDashDeviceSegment(tv::DevPoint a, tv::DevPoint b, tv::DrawContext* dc);
// n segments through n + 1 points.
void DcDrawPolyline(tv::DrawContext* dc, int n, const tagBPOINT* points);
// Clips to the clip window keeping the direction; 0 when nothing is inside.
int DcClipSegmentKeepDirection(const tv::DrawContext* dc, tagBLINE* segment);

// ---- Arcs ----------------------------------------------------------------------------
void DcDrawArc(const tagBCIRC* arc, tv::DrawContext* dc);
void DcDrawCircleXY(double x, double y, double r, tv::DrawContext* dc);
void DcDrawArcXY(double x, double y, double r, double start, double sweep, tv::DrawContext* dc);
void DcDrawSolidArc(tv::DrawContext* dc, const tagBCIRC* arc);
void DcDashArc(tv::DrawContext* dc, const tagBCIRC* arc);
// Line pieces along the arc; their number comes from the arc's device
// length (one piece per 3 pixels, at most DC_ARC_PIECES_MAX).
void DcDrawArcPolyline(tv::DrawContext* dc, const tagBCIRC* arc);
inline constexpr int DC_ARC_PIECES_MAX = 4096;

// ---- Points, marks, fills ---------------------------------------------------------------
void DcDrawPoint(const tagBPOINT* pt, tv::DrawContext* dc);
void DcDrawPointDot(const tagBPOINT* pt, tv::DrawContext* dc);
void DcDrawCrossMark(const tagBPOINT* pt, tv::DrawContext* dc);
void DcDrawCircleMark(const tagBPOINT* pt, tv::DrawContext* dc);
void DcDrawSquareMark(const tagBPOINT* pt, tv::DrawContext* dc);
void DcDrawCrossMarkPen(tv::DrawContext* dc, const tagBPOINT* pt, FigColor colour);
void DcDrawCircleMarkPen(tv::DrawContext* dc, const tagBPOINT* pt, FigColor colour);
// Empty (all 0) when the point is outside the clip window; returns 0 then.
int DcGetMarkRect(const tv::DrawContext* dc, const tagBPOINT* pt, tv::DevRect* out);
// 3 or 4 points (more are not taken; fewer draw nothing).
void DcFillPolygon(const tagBPOINT* points, tv::DrawContext* dc, FigColor colour, int count);
void DcDrawRecordRules(tv::DrawContext* dc, FigColor colour, const tagBPOINT points[4], int count);
void DcDrawWorldRect(const tagBPOINT* p1, const tagBPOINT* p2, tv::DrawContext* dc);
void DcDrawDeviceRect(tv::DrawContext* dc, const tv::DevRect& rect);
void DcDrawPaperFrame(tv::DrawContext* dc, FigColor colour, const tagBLINE* paper, FigColor shadow);

// ---- Stored feedback shapes ----------------------------------------------------------
void DcSetCrossCursor(tv::DrawContext* dc, int x, int y);
void DcSetXCursor(tv::DrawContext* dc, const tagBPOINT* pt);
void DcDrawCursorMark(tv::DrawContext* dc);
void DcSetRotatedRect(tv::DrawContext* dc, int bAdjust, double x1, double y1, double x2, double y2,
                      double angle);
void DcDrawRotatedRect(tv::DrawContext* dc);
void DcSetRotatedBox(tv::DrawContext* dc, int bAdjust, double x, double y, double dx, double dy,
                     double hx, double hy, double angle);
void DcDrawRotatedBox(tv::DrawContext* dc);
