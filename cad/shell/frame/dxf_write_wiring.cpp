/*
 * Supplies the DXF writer with two callbacks, one turning a hatch into plain line segments and one
 * cutting a text into runs. Both append to the caller's list, so entries already there stay.
 */
#include "cad/shell/frame/dxf_write_wiring.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {

// The pattern lines of hatch #index; a hatch whose outline cannot be
// built gives none.
bool HatchPatternLines(CDrawDoc& doc, int index, std::vector<tagBLINE>* lines) {
  const tagFIGHATCH* found = doc.m_Hatches.Find(index);
  if (!found) return true;
  const tagFIGHATCH h = *found;
  if (h.pattern >= HATCH_KIND_COUNT) return true;
  HatchEngine engine;
  if (engine.BuildHatchOutlineAt(doc, index, 0) <= 0 || !engine.AllocHatchRegionBuffers()) {
    engine.ClearHatchEdges();
    return true;
  }
  tagBPOINT lo, hi;
  engine.GetHatchOutlineBounds(&lo, &hi);
  engine.env.paper = {lo, hi};
  // The length is derived from the outline's box: 30 wide and 20 high gives 4 * 50 + 1 = 201. The
  // added 1 keeps it above zero even for a box without size.
  engine.env.longLine = 4.0 * (std::fabs(hi.x - lo.x) + std::fabs(hi.y - lo.y)) + 1.0;
  engine.out.exportSegment = [lines](const tagBPOINT& p, const tagBPOINT& q) {
    lines->push_back({p, q});
    return true;
  };
  const double pitch[2] = {h.param1, h.param2};
  // Segments sent before the engine throws stay in the list, and the edges are still cleared
  // below.
  try {
    engine.FillHatchPattern(HATCH_OUT_EXPORT, h.pattern, nullptr, h.refMode != 0, &h.ref, pitch,
                            h.angle);
  } catch (const std::invalid_argument&) {
  }
  engine.ClearHatchEdges();
  return true;
}

}  // namespace

void InstallDxfWriteWiring() {
  DxfWriteHooks& hooks = ProgramDxfWrite().hooks;
  hooks.exportHooks.hatchLines = HatchPatternLines;
  hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                        std::vector<DxfTextPiece>* out) {
    std::vector<TextPiece> pieces;
    // A failed layout returns before anything is appended.
    if (!TextLayoutPieces(doc, text, true, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
}

}  // namespace tv
