// The hatch calls of the annotation renderer: outlines built and patterns
// laid by the region engine (hatch_engine.h).
#include <cmath>
#include <stdexcept>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/hatch_engine.h"

namespace tv {

namespace {

// The engine's work lists as the renderer's outline (arcs counter-clockwise
// from their start).
void CopyOutline(const HatchEngine& engine, HatchOutline* out) {
  out->Clear();
  out->edges.reserve(engine.Refs().size());
  for (const HatchOutlineRef& r : engine.Refs()) {
    HatchOutlineEdge e;
    if (r.kind == HATCH_REF_ARC) {
      e.arc = true;
      e.circ = engine.Arcs()[static_cast<std::size_t>(r.index)];
    } else {
      e.line = engine.Lines()[static_cast<std::size_t>(r.index)];
    }
    out->edges.push_back(e);
  }
}

}  // namespace

int AnnotationRenderer::BuildHatchOutline(const tagHATCHEDGE* elements, int count,
                                          HatchOutline* out) {
  // The drawn edges: the hidden ones are the bridges to the holes, which
  // cancel in every region test and are never shown.
  HatchEngine engine;
  engine.BuildHatchOutline(elements, count, 1);
  CopyOutline(engine, out);
  return static_cast<int>(out->edges.size());
}

void AnnotationRenderer::FillHatchPattern(const tagFIGHATCH* hatch, const HatchOutline& outline,
                                          DrawContext* dc) {
  if (!hatch || !dc || !dc->output.current || outline.edges.empty()) return;
  HatchEngine engine;
  for (const HatchOutlineEdge& e : outline.edges) {
    if (!e.arc) {
      engine.AddOutlineLine(e.line);
    } else if (e.circ.sweep < 0) {
      tagBCIRC c = e.circ;
      c.start = GeoNormalizeAngle(c.start + c.sweep);
      c.sweep = -c.sweep;
      engine.AddOutlineArc(c);
    } else {
      engine.AddOutlineArc(e.circ);
    }
  }
  const tagBLINE& paper = dc->mapping.frameRect;
  engine.env.paper = paper;
  engine.env.longLine =
      4.0 * (std::fabs(paper.p2.x - paper.p1.x) + std::fabs(paper.p2.y - paper.p1.y));
  engine.env.outputRotation = dc->print.rotateOn != 0;
  engine.env.outputTransform = dc->print.rotation;
  engine.AllocHatchRegionBuffers();
  if (hatchWarning) engine.out.warn = hatchWarning;
  const double pitch[2] = {hatch->param1, hatch->param2};
  try {
    engine.FillHatchPattern(HATCH_OUT_DRAW, hatch->pattern, dc, hatch->refMode != 0, &hatch->ref,
                            pitch, hatch->angle);
  } catch (const std::invalid_argument&) {
    // A pattern kind no table knows: the hatch shows its outline only.
  }
  engine.ClearHatchEdges();
}

}  // namespace tv
