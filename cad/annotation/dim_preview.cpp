// The rubber figures of the dimension commands.

#include "cad/annotation/dim_preview.h"

#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_settings.h"
#include "cad/engine/line_types.h"

namespace tv {

namespace {

constexpr double kShort = 0.001;

tagBPOINT OnArc(const tagBCIRC& arc, double angle) {
  const double a = angle * 3.14159265358979323846 / 180.0;
  return {arc.cx + arc.r * std::cos(a), arc.cy + arc.r * std::sin(a)};
}

}  // namespace

void DimPreviewAddArrowhead(DimPreview* pv, int kind, int end, const tagBPOINT& tip,
                            double lineAngle) {
  if (kind <= 0 || kind >= kArrowKinds) return;
  tagBPOINT pts[DIM_OUTLINE_MAX];
  tagBCIRC circles[2]{};
  const double size = ArrowBuildSize(kind, ArrowDefaultSize(kind));
  if (size < kShort) return;
  const int n = ArrowheadBuildShape(kind, end, tip, 1, lineAngle, size, pts, circles);
  if (n >= 2) {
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
    tagBCIRC c = circles[0];
    c.start = 0;
    c.sweep = 360;
    pv->arcs.push_back(c);
  }
}

void DimPreviewAddLinear(DimPreview* pv, const tagBLINE& line, int kind0, int kind1,
                         bool withLine) {
  if (GeoDistance(&line.p1, &line.p2) < kShort) return;
  if (withLine) pv->lines.push_back(line);
  const double angle = GeoLineAngle(&line);
  DimPreviewAddArrowhead(pv, kind0, 0, line.p1, angle);
  DimPreviewAddArrowhead(pv, kind1, 1, line.p2, angle);
}

void DimPreviewAddAngular(DimPreview* pv, const tagBCIRC& arc, int kind) {
  if (arc.r < kShort || arc.sweep < kShort) return;
  pv->arcs.push_back(arc);
  // The tangent at each end, counter-clockwise.
  DimPreviewAddArrowhead(pv, kind, 0, OnArc(arc, arc.start), arc.start + 90);
  DimPreviewAddArrowhead(pv, kind, 1, OnArc(arc, arc.start + arc.sweep),
                         arc.start + arc.sweep + 90);
}

void DimPreviewDraw(const DimPreview& pv, DrawContext* dc) {
  if (!dc) return;
  for (const tagBLINE& l : pv.lines) DcDrawSegment(l.p1.x, l.p1.y, l.p2.x, l.p2.y, dc);
  for (const tagBCIRC& a : pv.arcs) {
    if (a.sweep >= 360) DcDrawCircleXY(a.cx, a.cy, a.r, dc);
    else DcDrawArc(&a, dc);
  }
  for (const std::vector<tagBPOINT>& o : pv.outlines)
    if (o.size() >= 2) DcDrawPolyline(dc, static_cast<int>(o.size()) - 1, o.data());
}

}  // namespace tv
