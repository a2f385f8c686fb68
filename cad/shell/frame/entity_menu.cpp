/*
 * Reads from the document what the context menu of an entity depends on, then builds the menu from
 * those facts. The common facts come from the entity's head and its layer, the others from the
 * record of its kind. An entity without a head leaves the facts at their defaults, and the menu
 * then comes out empty.
 */
#include "cad/shell/frame/entity_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"

namespace tv {
namespace {

// Whether the point lies within tol of a shown extension line.
bool OnExtensionLine(const tagFIGDIMCORE& d, const tagBPOINT& p, double tol) {
  // Each dimension has two extension lines; one counts only when its end is given and it is shown.
  for (int i = 0; i < 2; ++i) {
    if (!d.endGiven[i] || !d.extShown[i]) continue;
    const tagBLINE& l = d.extLine[i];
    const double vx = l.p2.x - l.p1.x, vy = l.p2.y - l.p1.y;
    const double len2 = vx * vx + vy * vy;
    // Clamping keeps the nearest point on the segment: for a line from (0,0) to (10,0) and a click
    // at (12,1), t is 1.2, cut to 1, and the distance is measured to (10,0), about 2.24. A line of
    // zero length is treated as its first point.
    const double t =
        len2 > 0 ? std::clamp(((p.x - l.p1.x) * vx + (p.y - l.p1.y) * vy) / len2, 0.0, 1.0) : 0.0;
    if (std::hypot(p.x - (l.p1.x + t * vx), p.y - (l.p1.y + t * vy)) <= tol) return true;
  }
  return false;
}

}  // namespace

EntityMenuFacts EntityMenuFactsOf(CDrawDoc& doc, int kind, int index,
                                  const EntityMenuContext& ctx) {
  EntityMenuFacts f;
  // A line number may be a polyline segment's: its head is read through the
  // line view.
  const tagFIGHEADS* head = nullptr;
  if (index >= 0 && kind == FIG_LINE) head = &DocLines(doc).At(index).head;
  else if (index >= 0 && kind != 0) head = doc.GetFigAt(index, kind);
  if (!head) return f;
  f.kind = kind;
  f.link = (ctx.command == 32800 || ctx.command == 33211) ? 0 : head->link;
  // The layer number is limited to the table before it is used as an index.
  const int layer = std::clamp<int>(head->layer, 0, DOC_LAYERS - 1);
  const CDraftLayer& L = doc.m_Layers[layer];
  f.layerModifiable = L.IsModifiable();
  f.onCurrentLayer = layer == doc.m_nCurLayer;
  f.keepWriteLayer = ctx.keepWriteLayer;
  f.layerEditable = L.editable != 0;
  f.layerShown = L.shown != 0;
  switch (kind) {
    case FIG_POLYLINE:
      f.livePolyline = doc.m_Polylines[index].firstSegment >= 0;
      break;
    case FIG_CIRCLE:
      // A sweep of 360 degrees or more marks a closed circle rather than an arc.
      f.full = doc.m_Circles[index].circ.sweep >= 360;
      break;
    case FIG_ELLIPSE:
      f.full = doc.m_Ellipses[index].arc.sweep >= 360;
      break;
    case FIG_TEXT:
      // Only a single-line text can be a link.
      if (const FigString& t = doc.m_Texts[index].attr.text;
          t && t.view().find_first_of("\r\n") == std::string_view::npos)
        f.textLink = t.view();
      break;
    case FIG_DIM:
    case FIG_ANGDIM: {
      const tagFIGDIMCORE& d = kind == FIG_DIM
                                   ? static_cast<const tagFIGDIMCORE&>(doc.m_Dims[index])
                                   : static_cast<const tagFIGDIMCORE&>(doc.m_AngDims[index]);
      f.onExtensionLine = OnExtensionLine(d, ctx.click, ctx.tolerance);
      f.showsValue = d.textKind != DIM_TEXT_NONE;
      f.linear = d.dimKind == DIM_LINEAR;
      break;
    }
    default:
      break;
  }
  // A link that names no stored group or part has no link text.
  const tagFIGGROUP* g = f.link > 0                            ? doc.m_Groups.Find(f.link - 1)
                         : f.link < 0 && f.link != INT32_MIN ? doc.m_Parts.Find(-f.link - 1)
                                                             : nullptr;
  // Links count from 1 and their sign picks the table: 3 looks up group 2, -3 looks up part 2.
  // INT32_MIN is excluded above because negating it would overflow.
  if (g && g->linkText) f.groupLink = g->linkText.view();
  return f;
}

MenuModel EntityMenuModel(CDrawDoc& doc, int kind, int index, const EntityMenuContext& ctx) {
  const EntityMenuFacts f = EntityMenuFactsOf(doc, kind, index, ctx);
  if (f.kind == 0) return {};
  MenuModel m = EntityMenu(f);
  AppendHelp(m, true);
  return m;
}

}  // namespace tv
