#pragma once
// Plain geometry over one dimension, angular-dimension, leader or balloon
// record in drawing coordinates (degrees counter-clockwise): arrowhead
// outlines from the shape table, effective ends, the placement of the value
// text, arc helpers, end points, transforms of one end and hit tests.
// Nothing here touches a document store.  The dimension settings are
// handed in.
//
// Ends are 0 and 1.  Arrowhead directions: 0 none, 1 inside (the head sits
// between the ends and points outward), 2 outside (the head sits beyond the
// end and points inward).
//
// Text placement codes: 0 beyond end 0, 1 inside next to end 0, 2 centred,
// 3 inside next to end 1, 4 beyond end 1, -1 free.
//
// DimSwapEnds, the exchange of everything of the two ends, lives with the
// transform engine (cad/commands/transform_annot.cpp); it is declared here
// too.

#include <functional>
#include <optional>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/dim_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

inline constexpr int kDimPlaceBeyond0 = 0;
inline constexpr int kDimPlaceInside0 = 1;
inline constexpr int kDimPlaceCentre = 2;
inline constexpr int kDimPlaceInside1 = 3;
inline constexpr int kDimPlaceBeyond1 = 4;
inline constexpr int kDimPlaceFree = -1;

// Alignment bytes of a text.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCentre = 6;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignTop = 0;
inline constexpr int kAlignMiddle = 24;
inline constexpr int kAlignBottom = 8;

// A point transformer (one point in place).
using DimPointXform = std::function<void(tagBPOINT*)>;

// ---- arrowhead shapes ---------------------------------------------------------------

// The unit outline of a kind as it is currently built (the user shape for
// kinds 2-5 under the length-and-angle mode).
ArrowUnitOutline ArrowUnitShape(int kind, const DimSettings& dims);
// Rebuilds the user shape of kinds 2-5 (DimSettings::userOpen, userClosed)
// from the arrow length and opening angle of the settings.  Call after
// those settings change.
void ArrowRebuildUserShape(DimSettings& s);
// The kind's default size: its size factor, 0 outside 0-11.
double ArrowDefaultSize(int kind, const DimSettings& dims);
// The size an outline is built with: 1.0 for kinds 2-5 under the
// length-and-angle mode, else `size`.
double ArrowBuildSize(int kind, double size, const DimSettings& dims);
// Kinds of the other program's numbering (0-11) in this numbering; 0 for
// values outside.
int ArrowKindFromJw(int jwKind);

// The outline of one arrowhead: rotated by the line angle (turned by 180
// for end 0 inside and end 1 outside), scaled by size, moved to the tip.
// Kinds 1, 6, 7 fill circles[0] with the circle of radius 1.25 x size; kind
// 11 fills both arcs; they return 0.  Other kinds return the outline's
// point count (0 for kind 0 and kinds outside 0-11).
int ArrowheadBuildShape(int kind, int end, const tagBPOINT& tip, int direction, double lineAngle,
                        double size, tagBPOINT out[DIM_OUTLINE_MAX], tagBCIRC circles[2],
                        const DimSettings& dims);

// ---- storing and rebuilding the arrowheads of a dimension ------------------------------

// Stores one end (kind, direction, tip, size; a negative size the kind's
// default; kind and direction both 0 when either is) and clears its outline
// count.  Returns the size to build with, or -1.0 when no arrowhead
// results.
double DimSetArrowhead(tagFIGDIMCORE* d, int end, int direction, const tagBPOINT& tip, int kind,
                       double size, const DimSettings& dims);
// Stores and builds one end with the kind's default size; direction 2 also
// runs the line (arc) on by Extend beyond the tip.  arrowSet of the end
// becomes 1.
void DimPlaceArrowheadLinear(tagFIGDIM* d, int end, int kind, int direction, const tagBPOINT& tip,
                             const DimSettings& dims);
void DimPlaceArrowheadAngular(tagFIGANGDIM* d, int end, int kind, int direction,
                              const tagBPOINT& tip, const DimSettings& dims);
// Both ends again from the stored kind, direction and size.
void DimUpdateLinearArrowheads(tagFIGDIM* d, const DimSettings& dims);
void DimUpdateAngularArrowheads(tagFIGANGDIM* d, const DimSettings& dims);
// One end again with the given values (nothing unless arrowSet is 1); a
// size of exactly 0 clears the end's kind, direction and size.
void DimUpdateArrowheadLinear(tagFIGDIM* d, int end, int kind, int direction, double size,
                              const DimSettings& dims);
void DimUpdateArrowheadAngular(tagFIGANGDIM* d, int end, int kind, int direction, double size,
                               const DimSettings& dims);
// The end's arrowhead gone (arrowSet, kind, direction, size, outline).
void DimClearArrowheadEnd(tagFIGDIMCORE* d, int end);
void DimClearFirstArrowhead(tagFIGDIMCORE* d);
// The end's measured point and extension line gone (endGiven, extShown 0).
void DimClearEnd(tagFIGDIMCORE* d, int end);
// The readers' entry: ignored when size < 0.001; stores the direction, and
// when it is not 0 kind, tip and size, and sets arrowSet.
void DimSetArrowheadData(int kind, int direction, double size, const tagBPOINT& tip, int end,
                         tagFIGDIMCORE* d);

// The direction of the dimension line (first to second point), and the
// tangent direction at a point of an angular record's arc.
double DimLineAngle(const tagFIGDIM* d);
double DimArcTangentAngle(const tagFIGANGDIM* d, const tagBPOINT& tip);

// ---- effective ends ---------------------------------------------------------------------

// arrowPos[i] where arrowSet[i], else the dimension line's end i.
void DimEffectiveEnds(const tagFIGDIM* d, tagBPOINT out[2]);
// The arc's start and end points.
void DimGetArcEndPoints(const tagFIGANGDIM* d, tagBPOINT out[2]);
// arrowPos[i] where arrowSet[i], else the arc's start (end) point.
void DimEffectiveAngularEnds(const tagFIGANGDIM* d, tagBPOINT out[2]);
// The arc from the first effective end counter-clockwise to the second.
tagBCIRC DimEffectiveArc(const tagFIGANGDIM* d);

// ---- text placement ---------------------------------------------------------------------

// True when the direction reads forwards: truncated toward zero (after a
// 0.001 push away from zero) it lies in -89..90.
bool DimLineReadable(double angle);
// Measures the value text's placement: returns the code, the offset along
// the line (arc) and the distance from it.
int DimGetTextPlacement(const tagFIGDIM* d, double* offset, double* distance);
void DimSetTextPlacement(tagFIGDIM* d, int code, bool flip, double offset, double distance);
int DimGetAngularTextPlacement(const tagFIGANGDIM* d, double* offset, double* distance);
void DimSetAngularTextPlacement(tagFIGANGDIM* d, int code, bool flip, double offset,
                                double distance);
// Arrowhead sizes times sizeFactor (unless 0); the placement again with
// offset and distance times textFactor (unless 0).
void DimScaleAnnotation(tagFIGDIM* d, double sizeFactor, double textFactor,
                        const DimSettings& dims);
void DimScaleAngularAnnotation(tagFIGANGDIM* d, double sizeFactor, double textFactor,
                               const DimSettings& dims);

// Exchanges endGiven, extShown, endPoint, extLine and the arrowheads of
// the two ends.
void DimSwapEnds(tagFIGDIMCORE* d);

// ---- end points -------------------------------------------------------------------------

// Each given end's point 10 units beyond its extension line's first point.
void DimPlaceEndPoints(tagFIGDIMCORE* d);
// DimPlaceEndPoints as soon as one given end point lies on its extension
// line's ray (direction agreement within tol in both components).
void DimFixEndPoints(tagFIGDIMCORE* d, double tol);
// End `end` of the dimension line at the effective end moved outward by
// overshoot (nothing under 0.001).
void DimSetLineEndFromArrow(tagFIGDIM* d, int end, double overshoot);
// Each given end point becomes the arc's centre.
void DimSetEndsToArcCentre(tagFIGANGDIM* d);
// 0 hidden extension line, 1 its first point on the end point's side of
// the dimension line, 2 otherwise.
int DimExtLineSide(int end, const tagFIGDIM* d);
// 0 hidden, 1 first point at the centre or inside the radius, 2 outside.
int DimExtLineSideAngular(int end, const tagFIGANGDIM* d);
// The side of the dimension line the extension line's first point lies
// on: 1 right, 0 left (GeoIsRightOfLine).
int DimExtLineSideOfLine(int end, const tagFIGDIM* d);

// ---- transforms of one end ----------------------------------------------------------------

// Moves point `part` (1 first, 2 second) of the dimension line by xf,
// turning the ends' points by the change of direction, then that end's
// parts and the value text; rebuilds the arrowheads.  Returns the line's
// new direction.
double DimMoveLineEnd(tagFIGDIM* d, const DimPointXform& xf, int part, const DimSettings& dims);
double DimMoveLineEnd(tagFIGDIM* d, const tagGEOMATRIX* m, int part, const DimSettings& dims);
// The matrix on end `end` (0/1) of the dimension line and that side's parts.
void DimTransformEnd(const tagGEOMATRIX* m, tagFIGDIM* d, int end);

// ---- arcs ---------------------------------------------------------------------------------

// Lengthens the arc at the end by an arc length (nothing under 0.001).
void DimExtendArc(tagFIGANGDIM* d, int end, double length);
// Arc length between the arc's end and the effective end on that side.
double DimGetArcOvershoot(const tagFIGANGDIM* d, int end);
void DimFitArcToArrowheads(tagFIGANGDIM* d);
void DimNormalizeArc(tagFIGANGDIM* d);
// The record moved onto a new arc, keeping placement, overshoots and
// extension-line gaps.
void DimSetArcGeometry(tagFIGANGDIM* d, const tagBCIRC& arc, const DimSettings& dims);

// ---- hit tests ----------------------------------------------------------------------------

// The dimension line, then shown extension lines 1 and 0.
std::optional<tagBLINE> DimHitTestLines(const tagBPOINT& p, double tol, const tagFIGDIM* d);
// Shown extension lines 1 then 0: the end index (line copied to *out), or -1.
int DimHitExtLine(const tagBPOINT& p, double tol, const tagFIGDIMCORE* d, tagBLINE* out);
// 1 when a shown extension line (1 first) passes the segment test.
int DimHitExtLines(const tagFIGDIMCORE* d, const std::function<bool(const tagBLINE&)>& hit);
// The first vertex within tol (box test): 1 and *out, else 0.
int LeaderHitVertex(const tagFIGLEADER* l, const tagBPOINT& p, double tol, tagBPOINT* out);

// ---- leaders ------------------------------------------------------------------------------

void LeaderInit(tagFIGLEADER* l);
void LeaderFree(tagFIGLEADER* l);
void LeaderFreeVertices(tagFIGLEADER* l);
void LeaderFreeVertexMarks(tagFIGLEADER* l);
void LeaderClearText(tagFIGLEADER* l);
// Negative size the kind's default, under 0.001 none (kind 0); builds at
// vertex 0 along the first segment.
void LeaderSetArrowhead(tagFIGLEADER* l, int kind, double size, const DimSettings& dims);
void LeaderUpdateArrowhead(tagFIGLEADER* l, const DimSettings& dims);
// A copied record's own vertex array (count taken from vertexCount); 1, or
// 0 after a memory failure.
int LeaderCopyVertices(tagFIGLEADER* l);
// Which side of the last segment the text is on: 0 left, 1 right, -1 no
// text or no segment; and putting the text back on a side of it.
int LeaderTextSide(const tagFIGLEADER* l, const DimSettings& dims);
void LeaderPlaceTextOnSide(tagFIGLEADER* l, int side, const DimSettings& dims);

// ---- text formats -------------------------------------------------------------------------

void DimRenumberTextFormat(tagFIGDIMCORE* d, int oldFormat, int newFormat);
void LeaderRenumberTextFormat(tagFIGLEADER* l, int oldFormat, int newFormat);

}  // namespace tv
