#pragma once
// Drawing of the entities that belong to the text, dimension and hatching
// subsystem: texts, point markers, dimensions, leaders, balloons and hatch
// outlines and patterns.  Entity drawing calls them through this interface;
// that subsystem installs its own implementation with SetAnnotationDraw.
// The base class is a working least renderer: texts as one device text per
// line scaled into the text's frame, markers, dimensions, leaders and
// balloons from their stored geometry, hatch outlines from their elements,
// solids filled and line hatches laid at their angle and pitch.

#include <string>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

// One edge of a built hatch outline.
struct HatchOutlineEdge {
  bool arc = false;
  tagBLINE line{};  // straight edge
  tagBCIRC circ{};  // arc edge (counter-clockwise from start)
};

// A built outline: its edges in order; loops end where an element's edge
// flag is 0.
struct HatchOutline {
  std::vector<HatchOutlineEdge> edges;
  bool HasArcs() const;
  void Clear() { edges.clear(); }
};

class AnnotationDraw {
 public:
  virtual ~AnnotationDraw() = default;

  // A text attribute in the format (null: nothing is drawn).
  virtual void TextDraw(const tagTEXTATTR* attr, const tagTEXTFORMAT* format, FigColor colour,
                        DrawContext* dc);
  // The link underline of a text in link mode: a single-line text whose
  // content is a hyperlink gets the bottom edge of its frame.
  virtual void DrawTextLinkUnderline(FigColor colour, const tagFIGTEXT* text,
                                     const tagTEXTFORMAT* format, DrawContext* dc);
  virtual void MarkDraw(FigColor colour, const tagFIGMARK* mark, DrawContext* dc);
  // Dimensions, leaders and balloons in the colour; their filled
  // terminators fill on the output's background colour.
  virtual void DimDrawLinear(FigColor colour, FigColor background, const tagFIGDIM* dim,
                             DrawContext* dc);
  virtual void DimDrawAngular(FigColor colour, FigColor background, const tagFIGANGDIM* dim,
                              DrawContext* dc);
  virtual void LeaderDraw(FigColor colour, FigColor background, const tagFIGLEADER* leader,
                          DrawContext* dc);
  virtual void LeaderDrawBalloon(FigColor colour, FigColor background, const tagFIGBALLOON* balloon,
                                 DrawContext* dc);

  // The outline of a hatch from its elements (count elements from
  // `elements`); returns the number of edges.
  virtual int BuildHatchOutline(const tagHATCHEDGE* elements, int count, HatchOutline* out);
  // An element whose edge flag is 0 makes the outline irregular.
  virtual bool IsHatchOutlineIrregular(const tagHATCHEDGE* elements, int count);
  // Fills (solid, pattern 8) or patterns the outline with the current pen.
  virtual void FillHatchPattern(const tagFIGHATCH* hatch, const HatchOutline& outline,
                                DrawContext* dc);
};

// The installed implementation (never null; the least renderer by default).
AnnotationDraw& GetAnnotationDraw();
// Null restores the least renderer; the object is not owned.
void SetAnnotationDraw(AnnotationDraw* draw);

// ---- Solids in the view ------------------------------------------------------------
// Window-edge code of a point on the clip window: left 1, right 2, bottom
// 4, top 8 (within 0.001), 0 inside.
int HatchWindowEdgeCode(const DrawContext* dc, const tagBPOINT* pt);
// The window corners (0 (xmin, ymin), 1 (xmin, ymax), 2 (xmax, ymax),
// 3 (xmax, ymin)) to go round from exit code a to entry code b, given which
// corners lie inside the outline; returns how many were written to out.
int InsertWindowCorners(int a, int b, const bool cornerInside[4], int out[3]);
// True when the outline (straight edges only) has no edge inside the clip
// window and the window's centre is not inside it.
bool IsHatchOutlineOffView(const HatchOutline& outline, const DrawContext* dc);
// Fills the visible part of a solid (straight edges, one loop) as one
// clipped polygon in the colour.
void FillSolidInView(const HatchOutline& outline, FigColor colour, DrawContext* dc);

}  // namespace tv
