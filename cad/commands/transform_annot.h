#pragma once
// The transform engine's routines for texts, dimensions, angular
// dimensions, leaders, balloons and hatches.  Each walks its picked list
// from the last item to the first under the operation in x.Op() (moving, or
// making x.Op().copies copies, logging each change, filling the previous
// figures) and returns 0 when an append failed (the operation ends), else 1.
//
// The helpers below them are shared with the text commands and the drag
// preview: the text rules (a text is never mirrored itself; under a
// mirroring transform it is re-anchored so that its box lands where the
// mirrored box lies), the dimension, leader and balloon rules and the hatch
// outline rebuild of unequal factors.
//
// Recomputations that belong to the dimension subsystem (text placement
// along the dimension line, arrowheads, value texts, arc fitting) go through
// AnnotXformHooks (cad/annotation/annot_xform_hooks.h); an empty entry uses
// the built-in behaviour named beside it, which moves the stored points with
// the entity and keeps its texts.
#include <functional>

#include "cad/annotation/annot_xform_hooks.h"
#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class SelectionTransform;

// ---- texts ------------------------------------------------------------------------------------
// The point under the sign transform of negative factors (the matrix when
// there is none; the free placement by the factors' signs).
void XformPointBySign(SelectionTransform& x, tagBPOINT* p);
// The direction in [0, 360) of the baseline (frame corner 0 to 1) under the
// operation's transform; a text without width takes its angle's direction.
double XformBaselineAngle(SelectionTransform& x, const tagBPOINT frame[5], const tagTEXTATTR& t);
// The insertion point transformed, the angle that of the baseline.
void XformTextNormal(SelectionTransform& x, CDrawDoc& doc, tagTEXTATTR* t);
// A mirroring transform: the text keeps reading forwards; its box goes
// where the mirrored box lies and the anchor that lands on the transformed
// insertion point becomes its alignment.
void XformTextMirrored(SelectionTransform& x, CDrawDoc& doc, tagTEXTATTR* t);
// The alignment whose anchor on `frame` is p (corners first, then edge
// midpoints, from corner 3 down to 0); when found, the text is placed by
// it on its own frame.  Returns the text's alignment code.
int ReanchorText(CDrawDoc& doc, const tagBPOINT& p, tagTEXTATTR* t, const tagBPOINT frame[5]);
// A horizontal text turned beyond (90, 270], a vertical one beyond (0,
// 180], turns by 180 with its alignment mirrored; the box stays.
void KeepTextUpright(const CDrawDoc& doc, tagTEXTATTR* t);
// The text of a text entity or annotation under the operation: normal or
// mirrored, then upright when `upright`.
void XformTextAttr(SelectionTransform& x, CDrawDoc& doc, tagTEXTATTR* t, bool upright);

// ---- dimensions -------------------------------------------------------------------------------
// Base points, extension lines and terminator positions of both ends.
void XformDimPoints(SelectionTransform& x, tagFIGDIMCORE* d);
// The whole dimension; the dimension line's direction when it has a value
// text, else 0.
double XformDim(SelectionTransform& x, CDrawDoc& doc, tagFIGDIM* d);
// The value text after the transform: readable along `direction`, on its
// side of the line, placed by the measured placement, reformatted when
// `reformat`.
void ReplaceDimText(CDrawDoc& doc, const DimSettings& dim, tagFIGDIM* d, int code, double direction,
                    double offset, double distance, bool reformat);
// The dimension arc; returns the matrix angle (the placement angle under
// the free placement).
double XformAngDimArc(SelectionTransform& x, tagBCIRC* arc);
void XformAngDim(SelectionTransform& x, CDrawDoc& doc, tagFIGANGDIM* d);
// Under a shear an angular dimension only follows its arc's centre.
void ShearAngDim(SelectionTransform& x, CDrawDoc& doc, tagFIGANGDIM* d);
// Exchanges everything of the two ends.
void DimSwapEnds(tagFIGDIMCORE* d);
// One end of an arc moved about its kept centre (part 1 the start, 2 the
// end).
void XformArcEndPoint(SelectionTransform& x, tagBCIRC* arc, int part);

// ---- leaders and balloons -----------------------------------------------------------------------
// All vertices, or the marked ones when partial.
void XformLeaderVertices(SelectionTransform& x, tagFIGLEADER* l, bool partial);
void XformLeader(SelectionTransform& x, CDrawDoc& doc, tagFIGLEADER* l, bool partial);
void ShearLeader(SelectionTransform& x, CDrawDoc& doc, tagFIGLEADER* l);
// part 0 whole, else partly selected.
void XformBalloon(SelectionTransform& x, CDrawDoc& doc, int part, tagFIGBALLOON* b);

// ---- hatches ----------------------------------------------------------------------------------
bool HatchHasArcs(CDrawDoc& doc, const tagFIGHATCH& h);
// The arc of an outline arc element between the vertices before and after
// it (counter-clockwise sweep), and its start point in outline order.
bool HatchArcFromEdges(const tagHATCHEDGE& before, const tagHATCHEDGE& centre,
                       const tagHATCHEDGE& after, tagBCIRC* arc, tagBPOINT* start);
// Re-creates the outline under unequal factors, arcs as chains of vertices;
// the record's first element and count name the new elements.  0 on
// failure.
int RebuildHatchOutline(SelectionTransform& x, CDrawDoc& doc, tagFIGHATCH* h);

// ---- the per-kind routines of the engine --------------------------------------------------------
int TransformPickedTexts(SelectionTransform& x);
int TransformPickedDims(SelectionTransform& x);
int TransformPickedAngDims(SelectionTransform& x);
int TransformPickedLeaders(SelectionTransform& x);
int TransformPickedBalloons(SelectionTransform& x);
int TransformPickedHatches(SelectionTransform& x);

}  // namespace tv
