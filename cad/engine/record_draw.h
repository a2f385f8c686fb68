#pragma once
// Drawing one entity record into a drawing context.  Each function selects
// the pen for the record and draws its stored geometry.
//
// Plain form: takes a colour and uses the record's line type and width.
// Scaled form: takes a colour and a pen factor and selects a pen scaled for
// the output device (the geometric pen for lines).
// Lines are drawn as clipped dashed segments in the plain form and as plain
// segments in the scaled form; circles and arcs as arcs; polylines, ellipses
// and curves as polylines through their points (only as many points as both
// the record's count and its array hold).

#include <cstdint>

#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {
class DrawContext;
}

// A colour as 0x00BBGGRR.
using FigColor = std::uint32_t;

void FigDrawLine(FigColor color, const tagFIGLINE* line, tv::DrawContext* dc);
void FigDrawPolyline(FigColor color, const tagFIGPOLY* poly, tv::DrawContext* dc);
void FigDrawCircle(FigColor color, const tagFIGCIRC* circ, tv::DrawContext* dc);
void FigDrawEllipse(FigColor color, const tagFIGELLIPSE* ellipse, tv::DrawContext* dc);
void CurveDrawRecord(FigColor color, const tagFIGCURVE* curve, tv::DrawContext* dc);

void FigDrawLineScaled(FigColor color, double penFactor, const tagFIGLINE* line,
                       tv::DrawContext* dc);
void FigDrawPolylineScaled(FigColor color, double penFactor, const tagFIGPOLY* poly,
                           tv::DrawContext* dc);
void FigDrawCircleScaled(FigColor color, double penFactor, const tagFIGCIRC* circ,
                         tv::DrawContext* dc);
void FigDrawEllipseScaled(FigColor color, double penFactor, const tagFIGELLIPSE* ellipse,
                          tv::DrawContext* dc);
void CurveDrawRecordScaled(FigColor color, double penFactor, const tagFIGCURVE* curve,
                           tv::DrawContext* dc);

// One line terminator by kind: 0 nothing; 1 circle 0 filled in the colour;
// 2, 3, 10 and kinds above 11 the open polyline through the outline points;
// 4 and 8 the outline polygon filled in the background colour; 5 and 9
// filled in the colour; 6 the outline of circle 0; 7 circle 0 filled in the
// background colour (that of the output: text boxes and solids fill in it);
// 11 both circles.  Filled kinds (1, 4, 5, 7, 8, 9) are
// skipped when the tip lies outside the context's window.  count is limited
// to the 5 outline points a record holds.
void FigDrawTerminator(int kind, const tagBPOINT* tip, const tagBPOINT* outline, int count,
                       const tagBCIRC circles[2], FigColor color, FigColor background,
                       tv::DrawContext* dc);

// For end 1 then end 0: the extension line when shown, then the terminator
// when shown (filled terminators on the background colour).
void DimDrawParts(const tagFIGDIMCORE* dim, tv::DrawContext* dc, FigColor color,
                  FigColor background);
