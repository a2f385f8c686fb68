// The rubber figures of the dimension commands.

#include "cad/annotation/dim_preview.h"

#include <algorithm>
#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/line_types.h"

namespace tv {

namespace {

// Lengths and radii below this draw nothing; DimPreviewAddAngular and DimPreviewAddAngDim hold the
// sweep, in degrees, to the same limit.
constexpr double kShort = 0.001;

// Takes only centre and radius from arc, so it serves both ends of the sweep. The angle is in
// degrees: centre (0, 0), r 10 and angle 90 give (0, 10).
tagBPOINT OnArc(const tagBCIRC& arc, double angle) {
  const double a = angle * 3.14159265358979323846 / 180.0;
  return {arc.cx + arc.r * std::cos(a), arc.cy + arc.r * std::sin(a)};
}

}  // namespace

void DimPreviewAddArrowhead(DimPreview* pv, int kind, int end, const tagBPOINT& tip,
                            double lineAngle, const DimSettings& dims) {
  if (kind <= 0 || kind >= kArrowKinds) return;
  tagBPOINT pts[DIM_OUTLINE_MAX];
  // Zeroed so that a shape which sets no circle leaves r at 0, and the radius test below then adds
  // nothing.
  tagBCIRC circles[2]{};
  const double size = ArrowBuildSize(kind, ArrowDefaultSize(kind, dims), dims);
  if (size < kShort) return;
  // The returned count picks the form: two or more points are strokes or an outline, fewer mean
  // that the shape is in circles.
  const int n = ArrowheadBuildShape(kind, end, tip, 1, lineAngle, size, pts, circles, dims);
  if (n >= 2) {
    // Four points of kind 10 give the strokes 0-1 and 2-3, with nothing joining 1 to 2.
    if (kind == 10) {
      // Separate strokes between consecutive pairs.
      for (int i = 0; i + 1 < n; i += 2) pv->lines.push_back({pts[i], pts[i + 1]});
    } else {
      pv->outlines.emplace_back(pts, pts + n);
    }
    return;
  }
  if (kind == 11) {
    pv->arcs.push_back(circles[0]);
    pv->arcs.push_back(circles[1]);
  } else if (circles[0].r >= kShort) {
    // The copy is forced to a full turn because DimPreviewDraw chooses its circle call by the
    // sweep.
    tagBCIRC c = circles[0];
    c.start = 0;
    c.sweep = 360;
    pv->arcs.push_back(c);
  }
}

void DimPreviewAddLinear(DimPreview* pv, const tagBLINE& line, int kind0, int kind1,
                         const DimSettings& dims, bool withLine) {
  // Tested before the angle is taken, since a line without length has no direction for its heads.
  // It applies with withLine false too.
  if (GeoDistance(&line.p1, &line.p2) < kShort) return;
  if (withLine) pv->lines.push_back(line);
  const double angle = GeoLineAngle(&line);
  DimPreviewAddArrowhead(pv, kind0, 0, line.p1, angle, dims);
  DimPreviewAddArrowhead(pv, kind1, 1, line.p2, angle, dims);
}

void DimPreviewAddAngular(DimPreview* pv, const tagBCIRC& arc, int kind, const DimSettings& dims) {
  if (arc.r < kShort || arc.sweep < kShort) return;
  pv->arcs.push_back(arc);
  // The tangent at each end, counter-clockwise.
  DimPreviewAddArrowhead(pv, kind, 0, OnArc(arc, arc.start), arc.start + 90, dims);
  // An arc from 0 with sweep 90 gets its first head at 0 with line angle 90, and this one at 90
  // with line angle 180.
  DimPreviewAddArrowhead(pv, kind, 1, OnArc(arc, arc.start + arc.sweep), arc.start + arc.sweep + 90,
                         dims);
}

namespace {

// The head of end i of a record, from its outline.
void AddRecordHead(DimPreview* pv, const tagFIGDIMCORE& d, int i) {
  const int kind = d.arrowKind[i];
  if (!d.arrowSet[i] || d.arrowDir[i] == 0 || kind <= 0 || kind >= kArrowKinds) return;
  // The stored count is capped, so a larger one cannot carry the reads below past DIM_OUTLINE_MAX
  // points.
  const int n = std::min<int>(d.outlineCount[i], DIM_OUTLINE_MAX);
  if (n >= 2) {
    if (kind == 10) {
      for (int k = 0; k + 1 < n; k += 2)
        pv->lines.push_back({d.arrowOutline[i][k], d.arrowOutline[i][k + 1]});
    } else {
      pv->outlines.emplace_back(d.arrowOutline[i], d.arrowOutline[i] + n);
    }
    return;
  }
  // The same choice as in DimPreviewAddArrowhead, but from the circles kept in the record, so the
  // current settings have no influence.
  if (kind == 11) {
    pv->arcs.push_back(d.arrowCircles[i][0]);
    pv->arcs.push_back(d.arrowCircles[i][1]);
  } else if (d.arrowCircles[i][0].r >= kShort) {
    tagBCIRC c = d.arrowCircles[i][0];
    c.start = 0;
    c.sweep = 360;
    pv->arcs.push_back(c);
  }
}

// Shared by linear and angular records. Each end's extension line and head are decided separately,
// so hiding one keeps the other.
void AddRecordParts(DimPreview* pv, const tagFIGDIMCORE& d) {
  for (int i = 0; i < 2; ++i) {
    if (d.extShown[i] && GeoDistance(&d.extLine[i].p1, &d.extLine[i].p2) >= kShort)
      pv->lines.push_back(d.extLine[i]);
    AddRecordHead(pv, d, i);
  }
}

}  // namespace

void DimPreviewAddDim(DimPreview* pv, const tagFIGDIMCORE& core, const tagBLINE& dimLine) {
  // Unlike DimPreviewAddLinear, a line that is too short is only left out itself; the extension
  // lines and heads still follow.
  if (GeoDistance(&dimLine.p1, &dimLine.p2) >= kShort) pv->lines.push_back(dimLine);
  AddRecordParts(pv, core);
}

void DimPreviewAddDim(DimPreview* pv, const tagFIGDIM& d) { DimPreviewAddDim(pv, d, d.dimLine); }

void DimPreviewAddAngDim(DimPreview* pv, const tagFIGANGDIM& d) {
  if (d.dimArc.r >= kShort && d.dimArc.sweep >= kShort) pv->arcs.push_back(d.dimArc);
  AddRecordParts(pv, d);
}

void DimPreviewAddValueFrame(DimPreview* pv, const tagFIGDIMCORE& d, const CDrawDoc& doc) {
  if (d.textKind == DIM_TEXT_NONE || !d.text.text || d.text.text.empty()) return;
  tagBPOINT f[5];
  TextGetFrame(&d.text, f, doc);
  if (GeoDistance(&f[0], &f[2]) < kShort) return;
  // Outlines are drawn open, so five points are needed for the four sides.
  pv->outlines.emplace_back(f, f + 5);
}

void DimPreviewAddRadialExtLines(DimPreview* pv, const tagBPOINT& centre, const tagBLINE lines[2],
                                 double a, double s, double over) {
  // The overshoot goes on past a, away from s: with over 2, s 30 and a 50 end at 52, while s 50
  // and a 30 end at 28.
  const double e = a > s ? a + over : a - over;
  for (int i = 0; i < 2; ++i) {
    const tagBLINE& li = lines[i];
    const tagBPOINT far =
        GeoDistance(&centre, &li.p1) > GeoDistance(&centre, &li.p2) ? li.p1 : li.p2;
    const double d = GeoDistance(&centre, &far);
    // Both ends lie on the centre, so there is no direction and the division below would be by
    // zero.
    if (d < kShort) continue;
    // With the centre at (0, 0) and far at (30, 40), d is 50 and the unit vector (0.6, 0.8); s 10
    // then starts the line at (6, 8).
    const double ux = (far.x - centre.x) / d, uy = (far.y - centre.y) / d;
    const tagBLINE l{{centre.x + ux * s, centre.y + uy * s},
                     {centre.x + ux * e, centre.y + uy * e}};
    if (GeoDistance(&l.p1, &l.p2) >= kShort) pv->lines.push_back(l);
  }
}

void DimPreviewDraw(const DimPreview& pv, DrawContext* dc) {
  if (!dc) return;
  for (const tagBLINE& l : pv.lines) DcDrawSegment(l.p1.x, l.p1.y, l.p2.x, l.p2.y, dc);
  for (const tagBCIRC& a : pv.arcs) {
    if (a.sweep >= 360) DcDrawCircleXY(a.cx, a.cy, a.r, dc);
    else DcDrawArc(&a, dc);
  }
  // The count passed is one less than the number of points, hence the need for at least two.
  for (const std::vector<tagBPOINT>& o : pv.outlines)
    if (o.size() >= 2) DcDrawPolyline(dc, static_cast<int>(o.size()) - 1, o.data());
}

}  // namespace tv
