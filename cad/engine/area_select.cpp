/*
 * Picks the entities that a rectangle or an attribute mode covers, or marks their points for a
 * stretch. SelectInArea settles the kinds, stores the rectangle in area and walks the stores. Each
 * record that passes the filters goes to SelectEntityInArea, or in stretch mode to
 * MarkStretchEntity. Both rely on area being set first, and on group states that IsGroupInArea
 * changes so that a group is tested once per scan. The geometry works in the area's own frame,
 * where the rectangle is upright, and joins partial results through AreaDecide.
 */
#include "cad/engine/area_select.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/select_filter.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

// ---- the area ------------------------------------------------------------------------------------

void AreaFrame::Set(const tagBPOINT& c1, const tagBPOINT& c2, bool turnedByAxis, double axisAngle) {
  // The corners are kept as given; only the copies a and b are turned. With corners (0,0) and
  // (10,0) and a 45 degree axis the centre is (5,0), and the turned corners span x 1.46 to 8.54
  // and y -3.54 to 3.54.
  corner1 = c1;
  corner2 = c2;
  tagBPOINT a = c1, b = c2;
  GeoMatrixInit(&toFrame);
  GeoMatrixInit(&back);
  turned = 0;
  if (turnedByAxis) {
    // Both matrices turn about this same centre, so back exactly undoes toFrame.
    const tagBPOINT mid{(c1.x + c2.x) / 2, (c1.y + c2.y) / 2};
    GeoMatrixRotate(&mid, -axisAngle, &toFrame);
    GeoMatrixApply(&toFrame, &a);
    GeoMatrixApply(&toFrame, &b);
    GeoMatrixRotate(&mid, axisAngle, &back);
    turned = 1;
  }
  tagBLINE r{a, b};
  // After the turn either corner may hold the smaller x or y, so the pair is put in order before
  // p1 is read as the minimum and p2 as the maximum.
  GeoNormalizeRect(&r);
  GeoRectToPolygon(&r, outline);
  xmin = r.p1.x;
  ymin = r.p1.y;
  xmax = r.p2.x;
  ymax = r.p2.y;
  hasArea = true;
}

tagBCIRC AreaFrame::In(const tagBCIRC& a) const {
  if (!turned) return a;
  tagBCIRC out;
  GeoMatrixApplyArc(&out, &toFrame, &a);
  return out;
}

namespace {

// p must already be in the area frame. The comparisons are strict, so a point on an edge gets code
// 0 and counts as inside, as in AreaFrame::Contains.
int OutCode(const tagBPOINT& p, const AreaFrame& A) {
  int c = 0;
  if (p.x < A.xmin) c |= GEO_OUT_LEFT;
  if (p.x > A.xmax) c |= GEO_OUT_RIGHT;
  if (p.y < A.ymin) c |= GEO_OUT_BOTTOM;
  if (p.y > A.ymax) c |= GEO_OUT_TOP;
  return c;
}

}  // namespace

int AreaTestSegment(const tagBLINE* seg, const AreaFrame& area, int mode) {
  const int c1 = OutCode(seg->p1, area);
  const int c2 = OutCode(seg->p2, area);
  // A shared bit means both ends lie beyond the same side, so the segment cannot reach the box.
  if (c1 & c2) return 0;
  if (c1 == 0 && c2 == 0) return 1;
  // From here on at least one end is outside, which is a miss in every mode but kAreaPartly.
  // Stretch marking relies on this to get the strict inside test.
  if (mode != kAreaPartly) return 0;
  if (c1 == 0 || c2 == 0) return 1;
  tagBPOINT x;
  // Both ends are outside but on different sides, which the codes cannot settle. For a box from 0
  // to 10, (-5,8) to (4,17) has codes left and top, yet passes above the corner (0,10). So the
  // sides are tried in turn; outline[4] closes the rectangle.
  for (int i = 0; i < 4; ++i) {
    const tagBLINE side{area.outline[i], area.outline[i + 1]};
    if (GeoIntersectLines(seg, &side, &x) != GEO_CROSS_NONE) return 1;
  }
  return 0;
}

int AreaTestArc(const tagBCIRC* arc, const AreaFrame& area, int mode) {
  if (GeoArcInsidePolygonRect(arc, area.outline)) return 1;
  // The test for crossing is left out only for kAreaInside, so unlike AreaTestSegment this one
  // also accepts a crossing arc in kAreaStretch.
  if (mode != kAreaInside && GeoClipArcToPolygonRect(1, arc, area.outline, nullptr) > 0) return 1;
  return 0;
}

// A negative result means "go on with the next part". In partly mode one hit settles the entity,
// otherwise one miss does. Parts that give 1, 1, 0 are accepted at the first in partly mode, and
// rejected at the third in inside mode.
int AreaDecide(int met, int mode) {
  if (mode == kAreaPartly) return met ? 1 : -1;
  return met ? -1 : 0;
}

int AreaTestPathPoints(const tagBPOINT* pts, int count, const AreaFrame& area, int mode) {
  if (count <= 0 || !pts) return 0;
  // One point makes no segment, so without this case the loop would be skipped and inside mode
  // would accept the point wherever it lies.
  if (count == 1) return area.Contains(area.In(pts[0])) ? 1 : 0;
  tagBPOINT prev = area.In(pts[0]);
  for (int i = 1; i < count; ++i) {
    const tagBPOINT cur = area.In(pts[i]);
    const tagBLINE seg{prev, cur};
    const int d = AreaDecide(AreaTestSegment(&seg, area, mode), mode);
    if (d >= 0) return d;
    prev = cur;
  }
  // No segment decided: in partly mode none met the area, otherwise none missed it.
  return mode == kAreaPartly ? 0 : 1;
}

// Expects drawing coordinates. A point already taken into the frame would be turned twice.
bool AreaPointInside(const tagBPOINT& p, const AreaFrame& area, double rayLength) {
  const tagBPOINT q = area.In(p);
  // The box test rejects quickly; the outline test (a point on an edge is
  // inside) decides, and an undecided answer counts as inside the box.
  if (!area.Contains(q)) return false;
  return GeoPointInPolygon(&q, area.outline, 5, rayLength) != 0;
}

// ---- stretch marks ----------------------------------------------------------------------------------

const std::vector<std::uint8_t>* StretchMarks::Find(int kind, int index) const {
  // Looks up without creating an entry, so asking about an unmarked entity leaves Empty and Size
  // unchanged.
  auto it = m_flags.find(Key(kind, index));
  return it == m_flags.end() ? nullptr : &it->second;
}

// Grows the flags but never shrinks or clears them, so marks from an earlier area add up with new
// ones. The reference stays valid while other entities are added, until this entry is erased or
// the table cleared.
std::vector<std::uint8_t>& StretchMarks::Get(int kind, int index, int count) {
  std::vector<std::uint8_t>& v = m_flags[Key(kind, index)];
  if (count > 0 && v.size() < static_cast<std::size_t>(count))
    v.resize(static_cast<std::size_t>(count), 0);
  return v;
}

// An entity without an entry and an index outside the flags both read as unmarked.
bool StretchMarks::IsSet(int kind, int index, int i) const {
  const std::vector<std::uint8_t>* v = Find(kind, index);
  return v && i >= 0 && static_cast<std::size_t>(i) < v->size() &&
         (*v)[static_cast<std::size_t>(i)] != 0;
}

// The states are kept apart from the flags: Erase leaves them, Clear drops them.
int StretchMarks::HatchRefState(int index) const {
  auto it = m_hatchRef.find(index);
  return it == m_hatchRef.end() ? 0 : it->second;
}

// ---- area selection ----------------------------------------------------------------------------------

namespace {

// The order in which kinds are scanned. The entry 2 is a mask bit of its own that also walks the
// line store, so loops that count real kinds start at index 1.
constexpr int kKindOrder[13] = {2,           FIG_LINE,  FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                                FIG_POINT,   FIG_TEXT,  FIG_DIM,      FIG_ANGDIM, FIG_LEADER,
                                FIG_BALLOON, FIG_HATCH, FIG_CURVE};

// A subfig number with no record counts as shown.
bool SubfigHidden(CDrawDoc& doc, const tagFIGHEADS* h) {
  const tagSUBFIG* s = doc.m_Subfigs.Find(h->subfig);
  return s && !s->shown;
}

// Turns the exception for an unknown link into null, so that one bad link does not end a whole
// scan. Link 0 means no membership and is not looked up.
tagFIGGROUP* GroupOf(CDrawDoc& doc, int link) {
  try {
    return link != 0 ? doc.GetGroupOrPart(link) : nullptr;
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

// The text attributes shown by a dimension, leader or balloon, or null.
const tagTEXTATTR* ShownText(const tagFIGDIMCORE& d) {
  return d.textKind != DIM_TEXT_NONE && d.text.text ? &d.text : nullptr;
}

}  // namespace

// Layers are grouped in blocks of 16. With current layer 30, layer 18 passes (both in block 1) and
// layer 15 does not (block 0). A nonzero state lifts the limit.
bool DocSelection::LayerGroupRule(const tagFIGHEADS* head) const {
  const int state = m_engine ? m_engine->State().areaSelectionState : areaSelectionStateNoEngine;
  return state != 0 || head->layer / 16 == m_doc.m_nCurLayer / 16;
}

// The layer group counts here only while no attribute filter is set; otherwise MatchesAttrFilter
// alone gives the answer.
bool DocSelection::AttrRule(int kind, const tagFIGHEADS* head) const {
  if (m_settings.AttrFilter == 0) return LayerGroupRule(head);
  return tv::MatchesAttrFilter(m_doc, m_settings.AttrFilter, head, FullHeadOf(kind, head));
}

// d is the bit from kKindOrder, not the stored kind, so 2 can arrive here for a line. Records with
// a negative state are dropped before any setting is looked at.
bool DocSelection::PassesFilters(int d, int index, const tagFIGHEADS* head) {
  if (head->state < 0) return false;
  switch (d) {
    case 2:
    case FIG_LINE:
    case FIG_POLYLINE: {
      // Valid only for kinds whose record starts with a full tagFIGHEAD, which is why the cast
      // sits inside the line and polyline cases.
      const tagFIGHEAD* full = static_cast<const tagFIGHEAD*>(head);
      switch (m_settings.nLineMatchMode) {
        case 1:
          return full->lineType == 0;
        case 0: {
          // Mode 0 compares against a head filled with the document's current attributes.
          tagFIGHEAD cur;
          m_doc.FillFigHead(&cur);
          return FigSameAttrs(full, &cur) != 0;
        }
        default:
          return AttrRule(FIG_LINE, head);
      }
    }
    case FIG_POINT:
      // The first active filter decides alone: with the colour bit set, neither the marker kind
      // nor the layer group is checked. A negative kind filter means off. Texts below follow the
      // same order with their format.
      if (m_settings.AttrFilter & 1) return head->color == m_doc.m_nCurColor;
      if (m_settings.nMarkerKindFilter >= 0)
        return m_doc.m_Marks[index].kind == m_settings.nMarkerKindFilter;
      return LayerGroupRule(head);
    case FIG_TEXT:
      if (m_settings.AttrFilter & 1) return head->color == m_doc.m_nCurColor;
      if (m_settings.nTextFormatFilter >= 0)
        return m_doc.m_Texts[index].attr.format == m_settings.nTextFormatFilter;
      return LayerGroupRule(head);
    default:
      return AttrRule(d, head);
  }
}

// mask says which stores to walk, while the pick mask and SelectableKinds can narrow it further.
// Returns lastSelected, reset at the start and left at 0 when nothing can be picked.
int DocSelection::SelectInArea(int mask, const tagBPOINT* corner1, const tagBPOINT* corner2) {
  lastSelected = 0;
  // 1. Which kinds.
  const int filter = PickMask();
  bool restrict = false;
  if (filter == FIG_ALL_KINDS) {
    restrict = true;
  } else {
    // n counts the kinds the pick mask asks for, m those also selectable. Asking for three with
    // two selectable gives n = 3, m = 2 and restricts the scan. A request for a single kind (n =
    // 1) is never restricted, even if that kind is switched off.
    int n = 0, m = 0;
    for (int k = 1; k < 13; ++k) {
      if (!(filter & kKindOrder[k])) continue;
      ++n;
      if (m_settings.SelectableKinds & kKindOrder[k]) ++m;
    }
    if (n > 1 && m == 0) {
      Beep();
      Warn(kMsgNoSelectableKind);
      return 0;
    }
    restrict = n > 1 && m < n;
  }
  // 2. The area.
  if (corner1 && corner2) {
    const bool turned = IsAxisAngleOn(temps.Context());
    area.Set(*corner1, *corner2, turned, turned ? GetAxisAngle(temps.Context()) : 0.0);
  } else {
    // The modes from kAreaAll to kAreaSubfig need no rectangle. In the others IsEntityInArea then
    // answers 0. The old bounds remain in area, so hasArea must be checked before they are used.
    area.hasArea = false;
  }
  // 3. Group members.
  UpdateGroupMembers(true);
  // Add mode: an area adds without picking off.
  const int keepSaved = m_settings.bKeepPicked;
  if (m_settings.bAddMode) m_settings.bKeepPicked = 1;
  const bool stretchMode = m_settings.nAreaMode == kAreaStretch;
  // 4. The stores.
  auto scan = [&](auto& store, int d, int kind) {
    const int count = store.Count();
    for (int i = 0; i < count; ++i) {
      const tagFIGHEADS* h = &store[i].head;
      // The filters take the mask bit d, the selection the entity kind; they differ only for the
      // entry 2, where the kind is FIG_LINE.
      if (!PassesFilters(d, i, h)) continue;
      if (stretchMode) MarkStretchEntity(kind, i);
      else SelectEntityInArea(kind, i);
    }
  };
  for (int k = 0; k < 13; ++k) {
    const int d = kKindOrder[k];
    if (!(mask & d)) continue;
    // Selectability of the entry 2 is looked up under the line bit.
    const int sel = d == 2 ? FIG_LINE : d;
    if (restrict && !(m_settings.SelectableKinds & sel)) continue;
    switch (d) {
      case 2:
        scan(m_doc.m_Lines, 2, FIG_LINE);
        break;
      case FIG_LINE:
        scan(m_doc.m_Lines, FIG_LINE, FIG_LINE);
        break;
      case FIG_POLYLINE:
        scan(m_doc.m_Polylines, d, d);
        break;
      case FIG_CIRCLE:
        scan(m_doc.m_Circles, d, d);
        break;
      case FIG_ELLIPSE:
        scan(m_doc.m_Ellipses, d, d);
        break;
      case FIG_POINT:
        scan(m_doc.m_Marks, d, d);
        break;
      case FIG_TEXT:
        scan(m_doc.m_Texts, d, d);
        break;
      case FIG_DIM:
        scan(m_doc.m_Dims, d, d);
        break;
      case FIG_ANGDIM:
        scan(m_doc.m_AngDims, d, d);
        break;
      case FIG_LEADER:
        scan(m_doc.m_Leaders, d, d);
        break;
      case FIG_BALLOON:
        scan(m_doc.m_Balloons, d, d);
        break;
      case FIG_HATCH:
        scan(m_doc.m_Hatches, d, d);
        break;
      case FIG_CURVE:
        scan(m_doc.m_Curves, d, d);
        break;
      default:
        break;
    }
  }
  m_settings.bKeepPicked = keepSaved;
  return lastSelected;
}

// Picks one entity, or the whole group or part it belongs to. Any pick check asks for an editable
// layer; without one a readable layer is enough.
void DocSelection::SelectEntityInArea(int kind, int index) {
  const tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
  if (!h || SubfigHidden(m_doc, h)) return;
  if (m_settings.nPickCheckMode != 0 ? !m_doc.IsLayerEditable(h->layer)
                                     : !m_doc.IsLayerReadable(h->layer))
    return;
  const int link = h->link;
  if (link > 0) {
    if (PickMask() == FIG_PART) return;
    if (m_doc.m_bGroupPick) {
      tagFIGGROUP* g = GroupOf(m_doc, link);
      // A negative state means the group has not been tested in this scan. IsGroupInArea sets it
      // to 0, so later members neither test nor pick the group again. The return below also holds
      // when the group misses: its members are not picked singly.
      if (g && g->state < 0 && IsGroupInArea(link, m_settings.nAreaMode)) PickGroupInArea(link, 1);
      return;
    }
  } else if (link < 0) {
    // With bit 2 of the check mode set, part members come this way even in single mode.
    // CanPickEntity then refuses the first live member, so the warning appears once per part, not
    // once per member.
    if (m_doc.m_bGroupPick || (m_settings.nPickCheckMode & 2)) {
      tagFIGGROUP* g = GroupOf(m_doc, link);
      if (g && g->state < 0 && IsGroupInArea(link, m_settings.nAreaMode)) PickGroupInArea(link, 1);
      return;
    }
  }
  if (CanPickEntity(kind, index) && IsEntityInArea(index, kind)) SelectEntity(index, kind, -1, 1);
}

// mode only decides when the walk may stop; each member is tested in the mode of the settings.
// Returns 0 for an unknown link or a group without live members.
int DocSelection::IsGroupInArea(int link, int mode) {
  tagFIGGROUP* g = GroupOf(m_doc, link);
  if (!g) return 0;
  int result = 0;
  // The two lists are parallel; the shorter one bounds the walk.
  const std::size_t n = std::min(g->memberKinds.size(), g->memberIndexes.size());
  for (std::size_t k = n; k-- > 0;) {
    const int kind = g->memberKinds[k], index = g->memberIndexes[k];
    tagFIGHEADS* h = nullptr;
    try {
      h = m_doc.GetFigAt(index, kind);
    } catch (const std::invalid_argument&) {
      h = nullptr;
    }
    if (!h || h->state < 0) continue;
    // One member that may not be picked rejects the whole group, even after others have met the
    // area.
    if (!CanPickEntity(kind, index)) {
      result = 0;
      break;
    }
    result = IsEntityInArea(index, kind);
    // Inside mode needs every member, so the first miss ends the walk; partly mode needs one, so
    // the first hit does.
    if (mode == kAreaInside && result == 0) break;
    if (mode == kAreaPartly && result == 1) break;
  }
  // Set after a rejection too, which is what keeps the scan from testing the group again.
  g->state = 0;
  return result;
}

// Besides answering, this warns the user, so calling it has a visible effect. The layer check
// comes first, so a part member on a locked layer gets the layer message.
int DocSelection::CanPickEntity(int kind, int index) {
  const tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
  if (!h) return 0;
  if ((m_settings.nPickCheckMode & 1) && !m_doc.IsLayerEditable(h->layer)) {
    Warn(kMsgLayerNotEditable);
    return 0;
  }
  if ((m_settings.nPickCheckMode & 2) && h->link < 0) {
    Warn(m_doc.m_bGroupPick ? kMsgPartMember : kMsgPartInSingleMode);
    return 0;
  }
  // With neither bit set, membership does not matter. Otherwise the sign of link decides: link -3
  // passes with FIG_PART or both bits, and fails with FIG_GROUP alone.
  const int mask = PickMask() & (FIG_GROUP | FIG_PART);
  if (mask == (FIG_GROUP | FIG_PART)) return h->link != 0;
  if (mask == FIG_GROUP) return h->link > 0;
  if (mask == FIG_PART) return h->link < 0;
  return 1;
}

// For separate segments that need not join, given in drawing coordinates. An empty list gives 1,
// or 0 in partly mode.
int DocSelection::AreaTestSegments(const tagBLINE* segs, int count, int mode) const {
  for (int i = 0; i < count; ++i) {
    const tagBLINE s = area.In(segs[i]);
    const int d = AreaDecide(AreaTestSegment(&s, area, mode), mode);
    if (d >= 0) return d;
  }
  return mode == kAreaPartly ? 0 : 1;
}

int DocSelection::AreaTestPath(const tagBPOINT* pts, int count, int mode) const {
  return AreaTestPathPoints(pts, count, area, mode);
}

int DocSelection::IsEntityInArea(int index, int kind) {
  const int mode = m_settings.nAreaMode;
  // These modes look only at the head, so they work without a rectangle.
  if (mode >= kAreaAll && mode <= kAreaSubfig) {
    const tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
    if (!h) return 0;
    switch (mode) {
      case kAreaAll:
        return 1;
      case kAreaSubfig:
        return h->subfig == m_doc.m_nCurSubfig;
      case kAreaLayerGroup:
        return h->layer / 16 == m_doc.m_nCurLayer / 16;
      default:
        return h->layer == m_doc.m_nCurLayer;
    }
  }
  if (!area.hasArea) return 0;
  // A multi-part entity: each part's result through AreaDecide; all parts
  // undecided: inside unless partly-inside mode.
  const int undecided = mode == kAreaPartly ? 0 : 1;
  // Feeds the finished result of one part back into AreaDecide. In inside mode a dimension whose
  // lines are all inside gives 1, which becomes -1, so its text frame still has to pass; a 0 stays
  // 0 and rejects at once.
  auto step = [&](int r) { return AreaDecide(r, mode); };
  auto frameTest = [&](const tagTEXTATTR* attr) {
    if (!attr) return undecided;
    tagBPOINT f[5];
    m_doc.TextMetrics().GetFrame(m_doc, attr, f);
    return AreaTestPath(f, 5, mode);
  };
  switch (kind) {
    case FIG_LINE: {
      const tagBLINE s = area.In(DocLines(m_doc).At(index).line);
      return AreaTestSegment(&s, area, mode);
    }
    // Only the drawn path is tested, not the region it encloses. A closed square from 0 to 100 is
    // not picked in partly mode by an area from 40 to 60, since no side reaches it.
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = m_doc.m_Polylines.At(index);
      return AreaTestPath(p.points.data(), static_cast<int>(FigArrayCount(p.nPoints, p.points)),
                          mode);
    }
    case FIG_CIRCLE: {
      const tagBCIRC a = area.In(m_doc.m_Circles.At(index).circ);
      return AreaTestArc(&a, area, mode);
    }
    // Tested as a chain of outline points, like a polyline.
    case FIG_ELLIPSE: {
      const EllipseChain outline = EllipseOutline(m_doc.m_Ellipses.At(index));
      return AreaTestPath(outline.data(), static_cast<int>(outline.size()), mode);
    }
    case FIG_POINT:
      return area.Contains(area.In(m_doc.m_Marks.At(index).pos)) ? 1 : 0;
    case FIG_TEXT: {
      tagBPOINT f[5];
      m_doc.GetTextFrame(&m_doc.m_Texts.At(index), f);
      return AreaTestPath(f, 5, mode);
    }
    case FIG_DIM: {
      const tagFIGDIM& d = m_doc.m_Dims.At(index);
      tagBLINE segs[3];
      int n = 0;
      // The dimension line always takes part, so the list is never empty; hidden extension lines
      // have no say.
      segs[n++] = d.dimLine;
      for (int e = 0; e < 2; ++e)
        if (d.extShown[e]) segs[n++] = d.extLine[e];
      const int r = step(AreaTestSegments(segs, n, mode));
      if (r >= 0) return r;
      return frameTest(ShownText(d));
    }
    case FIG_ANGDIM: {
      const tagFIGANGDIM& d = m_doc.m_AngDims.At(index);
      const tagBCIRC a = area.In(d.dimArc);
      int r = step(AreaTestArc(&a, area, mode));
      if (r >= 0) return r;
      tagBLINE segs[2];
      int n = 0;
      for (int e = 0; e < 2; ++e)
        if (d.extShown[e]) segs[n++] = d.extLine[e];
      if (n > 0) {
        r = step(AreaTestSegments(segs, n, mode));
        if (r >= 0) return r;
      }
      return frameTest(ShownText(d));
    }
    case FIG_LEADER:
    case FIG_BALLOON: {
      const tagFIGLEADER& l = kind == FIG_LEADER
                                  ? m_doc.m_Leaders.At(index)
                                  : static_cast<const tagFIGLEADER&>(m_doc.m_Balloons.At(index));
      int r;
      if (kind == FIG_BALLOON) {
        const tagBCIRC a = area.In(m_doc.m_Balloons.At(index).balloon);
        r = step(AreaTestArc(&a, area, mode));
        if (r >= 0) return r;
      }
      const int n = static_cast<int>(FigArrayCount(l.vertexCount, l.vertices));
      // AreaTestPath gives 0 for an empty path, which inside mode would take as a rejection, so a
      // leader without vertices skips this step.
      if (n > 0) {
        r = step(AreaTestPath(l.vertices.data(), n, mode));
        if (r >= 0) return r;
      }
      return frameTest(l.hasText ? &l.text : nullptr);
    }
    case FIG_HATCH: {
      HatchOutline o;
      // A hatch whose outline cannot be built is not picked in any rectangle mode.
      if (BuildHatchOutlineOf(m_doc, index, &o) <= 0) return 0;
      for (const HatchOutlineEdge& e : o.edges) {
        int met;
        if (!e.arc) {
          const tagBLINE s = area.In(e.line);
          met = AreaTestSegment(&s, area, mode);
        } else {
          const tagBCIRC a = area.In(e.circ);
          met = AreaTestArc(&a, area, mode);
        }
        const int r = step(met);
        if (r >= 0) return r;
      }
      return undecided;
    }
    case FIG_CURVE: {
      // Picking follows the computed points of the curve, whereas stretch marking uses its control
      // points.
      const tagFIGCURVE& c = m_doc.m_Curves.At(index);
      return AreaTestPath(c.computed.data(),
                          static_cast<int>(FigArrayCount(c.nComputed, c.computed)), mode);
    }
    default:
      return 0;
  }
}

// ---- stretch marking -------------------------------------------------------------------------------------

int DocSelection::StretchSegmentEnds(const tagBLINE& seg, int kind) const {
  const double ray = RayLength();
  const bool a = AreaPointInside(seg.p1, area, ray);
  const bool b = AreaPointInside(seg.p2, area, ray);
  if (a && b) return kind;
  if (a) return kind + 1;
  if (b) return kind + 2;
  return 0;
}

// The result is coded as in StretchSegmentEnds. For a quarter arc about (0,0) with radius 10 from
// 0 degrees, an area around (10,0) alone gives bit + 1. If it also holds the centre, the plain bit
// results, as for an arc wholly inside.
int DocSelection::ArcStretchKind(const tagBCIRC& arc, int bit) const {
  const tagBCIRC a = area.In(arc);
  if (GeoArcInsidePolygonRect(&a, area.outline)) return bit;
  // A full circle has no ends to stretch, so it counts only when wholly inside.
  if (std::fabs(arc.sweep - 360.0) < GEO_TOL) return 0;
  const double ray = RayLength();
  const tagBPOINT centre{arc.cx, arc.cy};
  const bool centreIn = AreaPointInside(centre, area, ray);
  const double s = arc.start / GEO_DEG_PER_RAD;
  const double e = (arc.start + arc.sweep) / GEO_DEG_PER_RAD;
  // Computed from the unturned arc, because AreaPointInside does the turn itself.
  const tagBPOINT ps{arc.cx + arc.r * std::cos(s), arc.cy + arc.r * std::sin(s)};
  const tagBPOINT pe{arc.cx + arc.r * std::cos(e), arc.cy + arc.r * std::sin(e)};
  // The start is tested first, so it wins when both ends are inside but the arc bulges out and the
  // centre is outside.
  if (AreaPointInside(ps, area, ray)) return centreIn ? bit : bit + 1;
  if (AreaPointInside(pe, area, ray)) return centreIn ? bit : bit + 2;
  return 0;
}

void DocSelection::MarkPath(int kind, int index, const std::vector<tagBPOINT>& pts, int count,
                            int subMode) {
  const double ray = RayLength();
  // Sub-mode 2 selects without touching the side table, hence the null checks below.
  std::vector<std::uint8_t>* flags = subMode != 2 ? &stretch.Get(kind, index, count) : nullptr;
  bool any = false, all = true;
  for (int i = 0; i < count; ++i) {
    if (AreaPointInside(pts[static_cast<std::size_t>(i)], area, ray)) {
      any = true;
      if (flags) (*flags)[static_cast<std::size_t>(i)] = 1;
    } else {
      all = false;
    }
  }
  if (kind == FIG_LEADER && flags && count >= 2 &&
      m_doc.m_Leaders[index].text.vAlign != TEXT_MIDDLE) {
    // Unless its text is aligned to the middle, a leader's last two vertices must be marked
    // together or not at all. Flags 0 1 1 0 become 0 1 0 0: the last pair is cleared, the second
    // vertex keeps its mark, and any is worked out afresh.
    std::uint8_t& a = (*flags)[static_cast<std::size_t>(count - 2)];
    std::uint8_t& b = (*flags)[static_cast<std::size_t>(count - 1)];
    if ((a != 0) != (b != 0)) {
      a = b = 0;
      all = false;
    }
    any = false;
    for (int i = 0; i < count; ++i) any = any || (*flags)[static_cast<std::size_t>(i)] != 0;
  }
  if (!any) {
    // Get may have just made an all-zero entry, which is removed so that Find keeps meaning "has
    // marks". Marks from an earlier area keep the entry alive.
    if (flags && std::none_of(flags->begin(), flags->end(), [](std::uint8_t f) { return f != 0; }))
      stretch.Erase(kind, index);
    return;
  }
  // The added 1 says that only some vertices are inside; which ones is in the flags.
  SelectEntity(index, kind, kind + (all ? 0 : 1), subMode);
}

// Works only on editable layers. Part members (negative link) are taken as a whole part or not at
// all, while members of a group are marked one by one.
void DocSelection::MarkStretchEntity(int kind, int index) {
  const tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
  if (!h || SubfigHidden(m_doc, h) || !m_doc.IsLayerEditable(h->layer)) return;
  const int sub = StretchSubMode();
  if (h->link < 0) {
    if (sub == 3) return;
    if (!area.hasArea) {
      PickGroupInArea(h->link, sub);
      return;
    }
    tagFIGGROUP* part = GroupOf(m_doc, h->link);
    if (!part || part->state >= 0) return;
    // IsGroupInArea asks CanPickEntity about each member, and that reads these settings. FIG_PART
    // lets part members through, and check mode 1 asks for editable layers without bit 2, which
    // would refuse every part member.
    SetPickMask(FIG_ALL_KINDS | FIG_PART);
    m_settings.nPickCheckMode = 1;
    if (IsGroupInArea(h->link, kAreaInside)) PickGroupInArea(h->link, sub);
    SetPickMask(FIG_ALL_KINDS);
    return;
  }
  if (!area.hasArea) return;
  const double ray = RayLength();
  switch (kind) {
    case FIG_LINE: {
      const int v = StretchSegmentEnds(DocLines(m_doc).At(index).line, FIG_LINE);
      if (v) SelectEntity(index, kind, v, sub);
      break;
    }
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = m_doc.m_Polylines.At(index);
      MarkPath(kind, index, p.points, static_cast<int>(FigArrayCount(p.nPoints, p.points)), sub);
      break;
    }
    case FIG_CURVE: {
      const tagFIGCURVE& c = m_doc.m_Curves.At(index);
      MarkPath(kind, index, c.control, static_cast<int>(FigArrayCount(c.nControl, c.control)), sub);
      break;
    }
    case FIG_LEADER:
    case FIG_BALLOON: {
      const tagFIGLEADER& l = kind == FIG_LEADER
                                  ? m_doc.m_Leaders.At(index)
                                  : static_cast<const tagFIGLEADER&>(m_doc.m_Balloons.At(index));
      MarkPath(kind, index, l.vertices, static_cast<int>(FigArrayCount(l.vertexCount, l.vertices)),
               sub);
      break;
    }
    case FIG_CIRCLE: {
      const int v = ArcStretchKind(m_doc.m_Circles.At(index).circ, FIG_CIRCLE);
      if (v) SelectEntity(index, kind, v, sub);
      break;
    }
    case FIG_ANGDIM: {
      const int v = ArcStretchKind(m_doc.m_AngDims.At(index).dimArc, FIG_ANGDIM);
      if (v) SelectEntity(index, kind, v, sub);
      break;
    }
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE& e = m_doc.m_Ellipses.At(index);
      const EllipseChain outline = EllipseOutline(e);
      const int n = static_cast<int>(outline.size());
      // Keeps front() and the last index below from being used on an empty outline.
      if (n <= 0) break;
      bool all = true;
      for (int i = 0; i < n && all; ++i)
        all = AreaPointInside(outline[static_cast<std::size_t>(i)], area, ray);
      int v = 0;
      if (all) {
        // An open elliptical arc follows ArcStretchKind: the first and last outline points serve
        // as its ends, and a centre inside gives the plain kind.
        v = FIG_ELLIPSE;
      } else if (std::fabs(e.arc.sweep - 360.0) >= GEO_TOL) {
        const bool centreIn = AreaPointInside({e.arc.cx, e.arc.cy}, area, ray);
        if (AreaPointInside(outline.front(), area, ray))
          v = centreIn ? FIG_ELLIPSE : FIG_ELLIPSE + 1;
        else if (AreaPointInside(outline[static_cast<std::size_t>(n - 1)], area, ray))
          v = centreIn ? FIG_ELLIPSE : FIG_ELLIPSE + 2;
      }
      if (v) SelectEntity(index, kind, v, sub);
      break;
    }
    case FIG_POINT:
      if (AreaPointInside(m_doc.m_Marks.At(index).pos, area, ray))
        SelectEntity(index, kind, FIG_POINT, sub);
      break;
    case FIG_TEXT: {
      tagBPOINT f[5];
      m_doc.GetTextFrame(&m_doc.m_Texts.At(index), f);
      bool all = true;
      // A text cannot be stretched, so all four sides of its frame must lie inside.
      for (int i = 0; i < 4 && all; ++i) {
        const tagBLINE s{area.In(f[i]), area.In(f[i + 1])};
        all = AreaTestSegment(&s, area, kAreaStretch) != 0;
      }
      if (all) SelectEntity(index, kind, FIG_TEXT, sub);
      break;
    }
    case FIG_DIM: {
      // Only the dimension line's ends count; extension lines and text are not looked at.
      const int v = StretchSegmentEnds(m_doc.m_Dims.At(index).dimLine, FIG_DIM);
      if (v) SelectEntity(index, kind, v, sub);
      break;
    }
    case FIG_HATCH: {
      HatchOutline o;
      if (BuildHatchOutlineOf(m_doc, index, &o) <= 0) break;
      bool all = true;
      for (const HatchOutlineEdge& e : o.edges) {
        if (!e.arc) {
          const tagBLINE s = area.In(e.line);
          all = AreaTestSegment(&s, area, kAreaStretch) != 0;
        } else {
          const tagBCIRC a = area.In(e.circ);
          all = GeoArcInsidePolygonRect(&a, area.outline) != 0;
        }
        if (!all) break;
      }
      // The whole outline is inside, so the hatch is taken complete and needs no flags.
      if (all) {
        SelectEntity(index, kind, FIG_HATCH, sub);
        break;
      }
      const tagFIGHATCH& hatch = m_doc.m_Hatches.At(index);
      std::vector<std::uint8_t>* flags =
          sub != 2 ? &stretch.Get(FIG_HATCH, index, hatch.edgeCount) : nullptr;
      bool any = false;
      for (int i = 0; i < hatch.edgeCount; ++i) {
        // Each outline element is marked by its own point (x, y), with flag i standing for element
        // firstEdge + i.
        const tagHATCHEDGE& el = m_doc.m_HatchEdges.At(hatch.firstEdge + i);
        if (AreaPointInside({el.x, el.y}, area, ray)) {
          any = true;
          if (flags) (*flags)[static_cast<std::size_t>(i)] = 1;
        }
      }
      if (!any) {
        if (flags &&
            std::none_of(flags->begin(), flags->end(), [](std::uint8_t f) { return f != 0; }))
          stretch.Erase(FIG_HATCH, index);
        break;
      }
      // Stored only for a partly enclosed hatch with reference mode 1, and not in sub-mode 2,
      // which leaves the side table alone.
      if (hatch.refMode == 1 && sub != 2)
        stretch.SetHatchRefState(index, AreaPointInside(hatch.ref, area, ray) ? 2 : 1);
      SelectEntity(index, kind, FIG_HATCH + 1, sub);
      break;
    }
    default:
      break;
  }
}

void DocSelection::ClearStretchMarks() {
  auto reset = [](auto& list, int bit) {
    // Turns partial codes back into the plain kind while the entries stay in their lists. For a
    // bit of 16, the codes 17 and 18 return to 16, and 32 is left alone as the next bit.
    for (auto& it : list)
      if (it.kind > bit && it.kind < bit * 2) it.kind = bit;
  };
  reset(lists.lines, FIG_LINE);
  reset(lists.polylines, FIG_POLYLINE);
  reset(lists.circles, FIG_CIRCLE);
  reset(lists.ellipses, FIG_ELLIPSE);
  reset(lists.hatches, FIG_HATCH);
  reset(lists.curves, FIG_CURVE);
  reset(lists.dims, FIG_DIM);
  reset(lists.angDims, FIG_ANGDIM);
  stretch.Clear();
}

}  // namespace tv
