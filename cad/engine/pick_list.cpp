/*
 * Keeps a drawing's selection in one list per entity kind, paints and erases the highlights, and
 * holds the work lists that commands fill. A pick reads the entity from the document's store
 * through Make, appends it, and paints it from its place in the list through PickKind::Draw.
 * Erasing generally draws the same shape again in HighlightColour(false) and then lets the painter
 * restore the entity. Operations on the whole selection reach the lists through ForEachList and
 * WithList. The hatch edge lines and the work vertices live in the document, so they are shared
 * with whatever else uses that document.
 */
#include "cad/engine/pick_list.h"

#include <bit>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "cad/engine/draw_context.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/line_types.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"

namespace tv {

namespace {

// The kind bit of an item's kind value (stretch flags dropped); 0 for 0
// and negative values.
int BaseKind(int k) {
  // bit_floor keeps the highest set bit, so 0x12 gives 0x10. Flags are dropped only as long as
  // their bits lie below the kind's bit.
  return k > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(k))) : 0;
}

[[noreturn]] void ThrowListIndex(int n) {
  throw std::invalid_argument("pick list index out of range: " + std::to_string(n));
}

bool DimShowsText(const tagFIGDIMCORE& d) {
  return d.textKind != DIM_TEXT_NONE && d.text.text.has_value();
}

// The pointer leads into the vector's own storage, so it holds only until the list next grows,
// shrinks or is cleared.
template <class T>
T* CheckedAt(std::vector<T>& list, int n) {
  if (n < 0 || n >= static_cast<int>(list.size())) ThrowListIndex(n);
  return &list[static_cast<std::size_t>(n)];
}

// An item that refers to entity `index` and carries nothing else.
template <class Item>
Item RefItem(int kind, int index) {
  Item it;
  it.kind = kind;
  it.index = index;
  return it;
}

// The kinds a step of a command picks and marks with a pick mark.
bool IsStepKind(int k) {
  // The value must be one bare bit: a kind with stretch flags added is refused, as are 0 and
  // negative values.
  constexpr int kStepKinds = FIG_LINE | FIG_POLYLINE | FIG_CIRCLE | FIG_ELLIPSE | FIG_CURVE;
  return k > 0 && std::has_single_bit(static_cast<unsigned>(k)) && (k & kStepKinds) != 0;
}

void PenSelected(DrawContext* dc, FigColor c) {
  if (dc) DcSelectThinPen(dc, c);
}

// DcDrawPolyline takes the number of segments, not of points: five points are passed as 4. Fewer
// than two points make no segment, so nothing is drawn.
void DrawPoints(DrawContext* dc, const tagBPOINT* pts, int count) {
  if (!dc || count < 2) return;
  DcDrawPolyline(dc, count - 1, pts);
}

// A picked line in colour c: dotted for a line that is no entity.
void DrawLineItem(DrawContext* dc, const tagPICKLINE& item, FigColor c) {
  if (!dc) return;
  if (item.own) DcSelectDotPen(dc, c);
  else DcSelectThinPen(dc, c);
  DcDrawSegment(item.line.p1.x, item.line.p1.y, item.line.p2.x, item.line.p2.y, dc);
  // The thin pen is selected again so that whatever is drawn next does not come out dotted.
  if (item.own) DcSelectThinPen(dc, c);
}

void DrawArcItem(DrawContext* dc, const tagPICKCIRC& item, FigColor c) {
  if (!dc) return;
  DcSelectThinPen(dc, c);
  DcDrawArc(&item.circ, dc);
}

// A polyline or curve item: its own points or the entity's; erasing an
// item of the whole entity (kind exactly `kind`) draws the entity again.
void DrawPathItem(PickLists& L, int kind, const tagPICKPATH& item, bool bShow) {
  // The pen must be chosen before the points are drawn. PathPoints gives null for an item with
  // neither own points nor an entity, and then no highlight is drawn. A kind value with stretch
  // flags differs from `kind`, so hiding such an item takes away its highlight without drawing the
  // entity again.
  PenSelected(L.Context(), L.HighlightColour(bShow));
  int n = 0;
  const std::vector<tagBPOINT>* pts = L.PathPoints(kind, item.index, &item, &n);
  if (pts) DrawPoints(L.Context(), pts->data(), n);
  if (!bShow && item.kind == kind) L.RedrawEntity(kind, item.index);
}

// Dimensions, angular dimensions, leaders and balloons: shown, the entity
// in the selection colour and the frame of its text; hidden, the frame
// erased and the entity drawn again.
void DrawFramedItem(PickLists& L, int kind, const tagPICKFRAME& item, bool bShow) {
  DrawContext* dc = L.Context();
  CDrawDoc& doc = L.Doc();
  tagBPOINT frame[5];
  // FrameOf is called only to learn whether the entity shows a text now; the local frame is then
  // dropped. The frame drawn below is the one stored in the item when it was made, so hiding
  // covers the same place as showing did.
  const bool shows = item.index >= 0 && L.FrameOf(kind, item.index, frame);
  if (bShow) {
    // When the hook is set it takes over drawing the entity completely; the switch below is only
    // the fallback for a missing hook. The text frame is drawn in either case.
    if (L.Hooks().drawEntityInColour) {
      L.Hooks().drawEntityInColour(kind, item.index, L.Display().crSelected);
    } else if (dc && item.index >= 0) {
      AnnotationDraw& draw = GetAnnotationDraw();
      const FigColor c = L.Display().crSelected, back = L.Display().crBackground;
      switch (kind) {
        case FIG_DIM:
          draw.DimDrawLinear(c, back, &doc.m_Dims.At(item.index), dc);
          break;
        case FIG_ANGDIM:
          draw.DimDrawAngular(c, back, &doc.m_AngDims.At(item.index), dc);
          break;
        case FIG_LEADER:
          draw.LeaderDraw(c, back, &doc.m_Leaders.At(item.index), dc);
          break;
        case FIG_BALLOON:
          draw.LeaderDrawBalloon(c, back, &doc.m_Balloons.At(item.index), dc);
          break;
        default:
          break;
      }
    }
    if (shows) L.DrawTextFrame(item.frame, true);
    return;
  }
  // The frame goes first, because erasing it can damage the entity's own drawing, which the redraw
  // then restores.
  if (shows) L.DrawTextFrame(item.frame, false);
  L.RedrawEntity(kind, item.index);
}

}  // namespace

// ---- hatch outlines ---------------------------------------------------------------------------

int BuildHatchOutlineOf(CDrawDoc& doc, int hatchIndex, HatchOutline* out) {
  // Returns the number of outline edges, or 0 with an empty outline when the hatch has no edges or
  // its range does not fit the edge store. With firstEdge 10 and edgeCount 4, end is 14, so the
  // store must hold at least 14 edges and 10 to 13 are read. The sum is taken in long long so that
  // two large ints cannot overflow.
  out->Clear();
  const tagFIGHATCH& h = doc.m_Hatches.At(hatchIndex);
  if (h.edgeCount <= 0 || h.firstEdge < 0) return 0;
  const long long end = static_cast<long long>(h.firstEdge) + h.edgeCount;
  if (end > doc.m_HatchEdges.Count()) return 0;
  std::vector<tagHATCHEDGE> elements;
  elements.reserve(static_cast<std::size_t>(h.edgeCount));
  for (int i = h.firstEdge; i < end; ++i) elements.push_back(doc.m_HatchEdges[i]);
  GetAnnotationDraw().BuildHatchOutline(elements.data(), h.edgeCount, out);
  // Arcs are turned to run with a positive sweep, covering the same piece: start 1.0 with sweep
  // -0.4 becomes start 0.6 with sweep 0.4. The start has to be moved first, while the sweep still
  // has its old sign.
  for (HatchOutlineEdge& e : out->edges)
    if (e.arc && e.circ.sweep < 0) {
      e.circ.start = GeoNormalizeAngle(e.circ.start + e.circ.sweep);
      e.circ.sweep = -e.circ.sweep;
    }
  return static_cast<int>(out->edges.size());
}

// ---- one list --------------------------------------------------------------------------------

template <class ItemT, int K>
ItemT PickList<ItemT, K>::Make(int kind, int index) const {
  return PickKind<ItemT, K>::Make(*m_lists, kind, index);
}

template <class ItemT, int K>
void PickList<ItemT, K>::Show(const Item& item) const {
  PickKind<ItemT, K>::Draw(*m_lists, item, true);
}

template <class ItemT, int K>
void PickList<ItemT, K>::Hide(const Item& item) const {
  PickKind<ItemT, K>::Draw(*m_lists, item, false);
}

// The parameter is moved from by the push, so the drawing reads the stored item through back().
template <class ItemT, int K>
void PickList<ItemT, K>::Add(Item item) {
  this->push_back(std::move(item));
  Show(this->back());
}

// Make runs before Add, so an index outside the store throws before the list or the screen has
// changed.
template <class ItemT, int K>
void PickList<ItemT, K>::Pick(int index) {
  Add(Make(kKind, index));
}

// The item is hidden before it is removed because Draw needs its data. Unlike Clear, this calls
// Hide even for an item with a negative kind. An empty list gives 0, the same result as removing
// the only item.
template <class ItemT, int K>
int PickList<ItemT, K>::UnpickLast(bool bErase) {
  if (this->empty()) return 0;
  if (bErase) Hide(this->back());
  this->pop_back();
  return static_cast<int>(this->size());
}

// At is called only for its range check. Later items move down by one: after Delete(1) the former
// item 2 is item 1, so indices kept elsewhere must be adjusted.
template <class ItemT, int K>
void PickList<ItemT, K>::Delete(int n) {
  At(n);
  this->erase(this->begin() + n);
}

// All items stay in the list until the last one is hidden. Picked-off items are dropped without
// being drawn, and with bErase false the screen is left as it is.
template <class ItemT, int K>
void PickList<ItemT, K>::Clear(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(this->size()) - 1; i >= 0; --i)
      if ((*this)[static_cast<std::size_t>(i)].kind >= 0)
        Hide((*this)[static_cast<std::size_t>(i)]);
  this->clear();
}

template <class ItemT, int K>
void PickList<ItemT, K>::Redraw() {
  for (int i = static_cast<int>(this->size()) - 1; i >= 0; --i)
    if ((*this)[static_cast<std::size_t>(i)].kind >= 0) Show((*this)[static_cast<std::size_t>(i)]);
}

template <class ItemT, int K>
ItemT* PickList<ItemT, K>::At(int n) {
  return CheckedAt<Item>(*this, n);
}

// A kind of 0 counts as live too, since only negative values mark an item as picked off.
template <class ItemT, int K>
bool PickList<ItemT, K>::AnyLive() const {
  for (auto it = this->rbegin(); it != this->rend(); ++it)
    if (it->kind >= 0) return true;
  return false;
}

template <class ItemT, int K>
int PickList<ItemT, K>::CountLive() const {
  int n = 0;
  for (const Item& it : *this) n += it.kind >= 0 ? 1 : 0;
  return n;
}

// ---- the kinds ------------------------------------------------------------------------------

// The store of each kind: marks, lines and circles copy their geometry,
// the framed kinds their text frame; the other kinds only check the index
// (their items are drawn from the store).
template <class ItemT, int K>
ItemT PickKind<ItemT, K>::Make(PickLists& L, int kind, int index) {
  // The store is chosen by the list's K alone; `kind` is merely recorded in the item. A value
  // carrying stretch flags therefore still reads the right store.
  ItemT it = RefItem<ItemT>(kind, index);
  CDrawDoc& doc = L.Doc();
  // FrameOf's result can be ignored because it sets the frame to zero before it looks for a text.
  if constexpr (std::is_same_v<ItemT, tagPICKFRAME>) L.FrameOf(K, index, it.frame);
  else if constexpr (K == FIG_POINT) it.pt = doc.m_Marks.At(index).pos;
  else if constexpr (K == FIG_LINE) it.line = DocLines(doc).At(index).line;
  else if constexpr (K == FIG_CIRCLE) it.circ = doc.m_Circles.At(index).circ;
  else if constexpr (K == FIG_HATCH) doc.m_Hatches.At(index);
  else if constexpr (K == FIG_POLYLINE) doc.m_Polylines.At(index);
  else if constexpr (K == FIG_ELLIPSE) doc.m_Ellipses.At(index);
  else if constexpr (K == FIG_CURVE) doc.m_Curves.At(index);
  return it;
}

// Drawing with bShow false erases the highlight.  The general definition
// serves the framed annotations (dimensions, angular dimensions, leaders,
// balloons); every other kind has its own below.  Each kind's list is
// instantiated after its drawing.
template <class ItemT, int K>
void PickKind<ItemT, K>::Draw(PickLists& L, const ItemT& item, bool bShow) {
  DrawFramedItem(L, K, item, bShow);
}
template class PickList<tagPICKFRAME, FIG_DIM>;
template class PickList<tagPICKFRAME, FIG_ANGDIM>;
template class PickList<tagPICKFRAME, FIG_LEADER>;
template class PickList<tagPICKFRAME, FIG_BALLOON>;

// Pick marks: the marker of the item's kind.
template <>
void PickKind<tagPICKMARK, FIG_POINT>::Draw(PickLists& L, const tagPICKMARK& item, bool bShow) {
  L.DrawPickMark(item.pt, bShow, item.kind);
}
// This line has to stay below the specialization above it. Instantiating the list uses Draw
// through Show and Hide, and C++ does not allow a specialization to be declared after such a use.
template class PickList<tagPICKMARK, FIG_POINT>;

// Lines: erasing a line of a dimension or an angular dimension draws that
// entity again.
template <>
void PickKind<tagPICKLINE, FIG_LINE>::Draw(PickLists& L, const tagPICKLINE& item, bool bShow) {
  DrawLineItem(L.Context(), item, L.HighlightColour(bShow));
  if (bShow || item.index < 0) return;
  // For a line belonging to a dimension, item.index is the dimension's index, not a line's, so the
  // kind bit and the index must be handed on together. Lines of other kinds only lose their
  // highlight.
  const int k = BaseKind(item.kind);
  if (k == FIG_LINE || k == FIG_DIM || k == FIG_ANGDIM) L.RedrawEntity(k, item.index);
}
template class PickList<tagPICKLINE, FIG_LINE>;

// Circles and arcs: erasing an arc of an angular dimension draws the
// dimension again.
template <>
void PickKind<tagPICKCIRC, FIG_CIRCLE>::Draw(PickLists& L, const tagPICKCIRC& item, bool bShow) {
  DrawArcItem(L.Context(), item, L.HighlightColour(bShow));
  // No index test is needed here, because RedrawEntity ignores a negative index.
  if (bShow) return;
  const int k = BaseKind(item.kind);
  if (k == FIG_CIRCLE || k == FIG_ANGDIM) L.RedrawEntity(k, item.index);
}
template class PickList<tagPICKCIRC, FIG_CIRCLE>;

// Texts: the frame alone.
template <>
void PickKind<tagPICKFRAME, FIG_TEXT>::Draw(PickLists& L, const tagPICKFRAME& item, bool bShow) {
  L.DrawTextFrame(item.frame, bShow);
}
template class PickList<tagPICKFRAME, FIG_TEXT>;

// Hatches: the outline; erasing does not draw the hatch again.
template <>
void PickKind<tagPICKHATCH, FIG_HATCH>::Draw(PickLists& L, const tagPICKHATCH& item, bool bShow) {
  // The item stores no outline; it is built from the hatch both when showing and when hiding. The
  // hatch must not change in between, or the lines erased would differ from those drawn.
  L.DrawHatchHighlight(item.index, bShow);
}
template class PickList<tagPICKHATCH, FIG_HATCH>;

// Polylines: erasing one drawn with a line type first erases the line
// segments it owns; a whole polyline (kind exactly FIG_POLYLINE) is drawn
// again.
template <>
void PickKind<tagPICKPATH, FIG_POLYLINE>::Draw(PickLists& L, const tagPICKPATH& item, bool bShow) {
  CDrawDoc& doc = L.Doc();
  // This has to come before DrawPathItem, which ends by drawing a whole polyline again; erasing
  // segments afterwards would cut into the fresh drawing. An item that carries its own points
  // leaves the entity's segments alone.
  if (!bShow && item.nOwn <= 0 && item.index >= 0) {
    const tagFIGPOLY& p = doc.m_Polylines.At(item.index);
    if (p.head.lineType != 0 && p.firstSegment >= 0) {
      DocLines(doc).ForEachSegmentOf(item.index, [&](const LineView& l) {
        if (l.owner == item.index) doc.Painter().DrawEntityAt(doc, FIG_LINE, l.index, false);
      });
    }
  }
  DrawPathItem(L, FIG_POLYLINE, item, bShow);
}
template class PickList<tagPICKPATH, FIG_POLYLINE>;

// Ellipses: a complete copy carries its own points.
template <>
void PickKind<tagPICKELLIPSE, FIG_ELLIPSE>::Draw(PickLists& L, const tagPICKELLIPSE& item,
                                                 bool bShow) {
  PenSelected(L.Context(), L.HighlightColour(bShow));
  // The item's own points are handled here because PathPoints accepts only a tagPICKPATH as
  // carrier. It gets nullptr below and so answers from the store.
  if (item.nOwn > 0) {
    DrawPoints(L.Context(), item.own.data(), static_cast<int>(FigArrayCount(item.nOwn, item.own)));
  } else {
    int n = 0;
    const std::vector<tagBPOINT>* pts = L.PathPoints(FIG_ELLIPSE, item.index, nullptr, &n);
    if (pts) DrawPoints(L.Context(), pts->data(), n);
  }
  if (!bShow && item.kind == FIG_ELLIPSE) L.RedrawEntity(FIG_ELLIPSE, item.index);
}
template class PickList<tagPICKELLIPSE, FIG_ELLIPSE>;

// Curves: the computed points.
template <>
void PickKind<tagPICKPATH, FIG_CURVE>::Draw(PickLists& L, const tagPICKPATH& item, bool bShow) {
  DrawPathItem(L, FIG_CURVE, item, bShow);
}
template class PickList<tagPICKPATH, FIG_CURVE>;

// ---- set-up -------------------------------------------------------------------------------------

PickLists::PickLists(CDrawDoc& doc) : m_doc(doc) {}

void PickLists::RedrawEntity(int kind, int index) {
  if (index < 0) return;
  m_doc.Painter().DrawEntityAt(m_doc, kind, index, true);
}

// Only a failed allocation is caught and turned into false; other exceptions, such as an index out
// of range, pass through to the caller. Work that f finished before the failure is not undone, so
// callers set their result as the last step inside f.
bool PickLists::Safe(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const std::bad_alloc& e) {
    if (m_hooks.reportMemory) m_hooks.reportMemory();
    else ReportAndDeleteException(e);
    return false;
  }
}

// ---- drawing ---------------------------------------------------------------------------------------

void PickLists::DrawPickMark(const tagBPOINT& pt, bool bShow, int kind) {
  if (kind < 0) return;
  DrawContext* dc = Context();
  if (!dc) return;
  // The marker goes by the exact value: 0 a cross, 2 a square, anything else a circle.
  if (bShow) {
    DcSelectThinPen(dc, m_display->crSelected);
    if (kind == 0) DcDrawCrossMark(&pt, dc);
    else if (kind == 2) DcDrawSquareMark(&pt, dc);
    else DcDrawCircleMark(&pt, dc);
    return;
  }
  // A mark is not painted over but removed by having its rectangle repainted, so nothing happens
  // here without the invalidateRect hook.
  DevRect r;
  if (DcGetMarkRect(dc, &pt, &r) && m_hooks.invalidateRect) m_hooks.invalidateRect(r);
}

void PickLists::DrawTextFrame(const tagBPOINT frame[5], bool bShow) {
  DrawContext* dc = Context();
  if (!dc) return;
  DcSelectThinPen(dc, HighlightColour(bShow));
  DcDrawPolyline(dc, 4, frame);
}

// The outline passes through the same hatch edge lists that AddHatchEdgeRef and its companions
// fill. Edges collected there earlier are lost, even when there is no context to draw on.
void PickLists::DrawHatchHighlight(int index, bool bShow) {
  DrawContext* dc = Context();
  if (BuildHatchOutlineAt(index) > 0 && dc) {
    DcSelectThinPen(dc, HighlightColour(bShow));
    for (const tagFIGREF& e : hatchEdges) {
      if (e.kind == kHatchEdgeLine) {
        const tagBLINE& l = m_doc.m_HatchEdgeLines[static_cast<std::size_t>(e.index)];
        DcDrawSegment(l.p1.x, l.p1.y, l.p2.x, l.p2.y, dc);
      } else {
        DcDrawArc(&hatchEdgeArcs[static_cast<std::size_t>(e.index)], dc);
      }
    }
  }
  ClearHatchEdges();
}

// ---- items of one kind -------------------------------------------------------------------------------

tagBLINE* PickLists::PickLine(int index, tagBLINE* out) {
  // The geometry is read back from the item just added. If Pick throws, *out keeps its old value.
  lines.Pick(index);
  *out = lines.back().line;
  return out;
}

void PickLists::AddPickedPolyline(int kind, int index, int nOwn, std::vector<tagBPOINT> own) {
  // The item is built without Make, so the index is not checked here but first used when Add draws
  // the item. With nOwn zero or negative, `own` is discarded and the points come from the store.
  tagPICKPATH it = RefItem<tagPICKPATH>(kind, index);
  it.nOwn = nOwn > 0 ? nOwn : 0;
  if (it.nOwn > 0) it.own = std::move(own);
  polylines.Add(std::move(it));
}

// Only what the item itself carries is copied; the store is not consulted. An item added by Pick
// holds just kind and index, so its record has zero geometry and no points.
tagFIGELLIPSE PickLists::GetPickedEllipseAsFig(int n) {
  const tagPICKELLIPSE& it = *ellipses.At(n);
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = {it.cx, it.cy, it.r, it.start, it.sweep};
  e.ratio = it.ratio;
  e.tilt = it.tilt;
  e.nPoints = it.nOwn;
  e.points = it.own;
  return e;
}

// ---- store access ----------------------------------------------------------------------------------------

const std::vector<tagBPOINT>* PickLists::PathPoints(int kind, int index, const tagPICKPATH* item,
                                                    int* count) {
  // An item's own points win over the store. Callers must go by *count rather than the vector's
  // size, and null always comes with a count of 0. The result points into the item, the store or a
  // per-thread buffer, so it should be used at once and not kept.
  if (item && item->nOwn > 0) {
    *count = static_cast<int>(FigArrayCount(item->nOwn, item->own));
    return &item->own;
  }
  *count = 0;
  if (index < 0) return nullptr;
  switch (BaseKind(kind)) {
    case FIG_POLYLINE: {
      // Copied out as below; the copy holds until the next call.
      thread_local std::vector<tagBPOINT> copied;
      // Polylines and ellipses have separate buffers, so a call for one kind leaves the other's
      // points intact, but two polylines cannot be held at the same time.
      const tagFIGPOLY& p = m_doc.m_Polylines.At(index);
      *count = static_cast<int>(FigArrayCount(p.nPoints, p.points));
      copied.assign(p.points.begin(), p.points.begin() + *count);
      return &copied;
    }
    case FIG_CURVE: {
      const tagFIGCURVE& c = m_doc.m_Curves.At(index);
      *count = static_cast<int>(FigArrayCount(c.nComputed, c.computed));
      return &c.computed;
    }
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE& e = m_doc.m_Ellipses.At(index);
      if (!e.outlineOnDemand) {
        *count = static_cast<int>(FigArrayCount(e.nPoints, e.points));
        return &e.points;
      }
      // An outline made on demand is copied out; the copy holds until the
      // next call.
      thread_local std::vector<tagBPOINT> made;
      const EllipseChain outline = EllipseOutline(e);
      made.assign(outline.begin(), outline.end());
      *count = static_cast<int>(made.size());
      return &made;
    }
    default:
      return nullptr;
  }
}

bool PickLists::FrameOf(int kind, int index, tagBPOINT frame[5]) {
  // Clearing first means that every false result leaves an all-zero frame. Texts always give true;
  // the other kinds do so only while they show a text, whose attributes then go to the text
  // metrics.
  for (int i = 0; i < 5; ++i) frame[i] = {0, 0};
  const tagTEXTATTR* attr = nullptr;
  switch (BaseKind(kind)) {
    case FIG_TEXT:
      m_doc.GetTextFrame(&m_doc.m_Texts.At(index), frame);
      return true;
    case FIG_DIM: {
      const tagFIGDIM& d = m_doc.m_Dims.At(index);
      if (DimShowsText(d)) attr = &d.text;
      break;
    }
    case FIG_ANGDIM: {
      const tagFIGANGDIM& d = m_doc.m_AngDims.At(index);
      if (DimShowsText(d)) attr = &d.text;
      break;
    }
    case FIG_LEADER: {
      const tagFIGLEADER& l = m_doc.m_Leaders.At(index);
      if (l.hasText) attr = &l.text;
      break;
    }
    case FIG_BALLOON: {
      const tagFIGBALLOON& b = m_doc.m_Balloons.At(index);
      if (b.hasText) attr = &b.text;
      break;
    }
    default:
      return false;
  }
  if (!attr) return false;
  m_doc.TextMetrics().GetFrame(m_doc, attr, frame);
  return true;
}

// ---- over all lists ---------------------------------------------------------------------------------------

template <class Self, class F>
void PickLists::ForEachList(Self& self, F f, bool marksAfterTexts) {
  // The lists have different types, so f must be generic and compile for each of them. Self may be
  // const or not, which lets counting and changing operations share this one order.
  if (!marksAfterTexts) f(self.marks);
  f(self.lines);
  f(self.polylines);
  f(self.circles);
  f(self.ellipses);
  f(self.texts);
  if (marksAfterTexts) f(self.marks);
  f(self.dims);
  f(self.angDims);
  f(self.leaders);
  f(self.balloons);
  f(self.hatches);
  f(self.curves);
}

template <class F>
bool PickLists::WithList(int kind, F f) {
  // The kind must equal a list's bit exactly; with flags added, or 0, no list is found and f is
  // not called. ForEachList cannot stop early, so `found` makes the remaining lists pass by.
  bool found = false;
  ForEachList(*this, [&](auto& list) {
    if (!found && list.kKind == kind) {
      found = true;
      f(list);
    }
  });
  return found;
}

void PickLists::PickEntityAt(int kind, int index) {
  WithList(kind, [index](auto& list) { list.Pick(index); });
}

void PickLists::ClearAllPicks(bool bErase) {
  ForEachList(*this, [bErase](auto& list) { list.Clear(bErase); });
}

void PickLists::ClearAllPicksOnView(EngineHost* host) {
  if (host) {
    // If the host refuses to start drawing, the picks stay in their lists, so selection and screen
    // still agree.
    if (!host->BeginViewDraw()) return;
    ClearAllPicks(true);
    host->EndViewDraw();
    return;
  }
  m_doc.Painter().BeginViewDraw(m_doc);
  ClearAllPicks(true);
  m_doc.Painter().EndViewDraw(m_doc);
}

void PickLists::RedrawPickHighlights() {
  // With true the marks come after the lines, circles, paths and texts, so those highlights do not
  // cover them. The current snap marker, if the hook reports one, is drawn last of all.
  ForEachList(
      *this, [](auto& list) { list.Redraw(); }, true);
  tagBPOINT pt{0, 0};
  int kind = 0;
  if (m_hooks.snapMarker && m_hooks.snapMarker(&pt, &kind)) DrawPickMark(pt, true, kind);
}

void PickLists::UnpickLastOfKind(int kind) {
  if (kind == FIG_TEXT) {
    // The frames are drawn again before the last one goes.
    texts.Redraw();
    texts.UnpickLast();
    return;
  }
  // Erasing the last item can paint over highlights that cross it, so the remaining ones are drawn
  // again afterwards.
  WithList(kind, [](auto& list) {
    list.UnpickLast();
    list.Redraw();
  });
}

void PickLists::RepickFromMark(int n) {
  // An index outside the list is ignored here instead of throwing. A picked-off mark has a
  // negative kind, fails IsStepKind and is not picked again.
  if (n < 0 || n >= static_cast<int>(marks.size())) return;
  const tagPICKMARK m = marks[static_cast<std::size_t>(n)];
  if (IsStepKind(m.kind)) WithList(m.kind, [&m](auto& list) { list.Pick(m.index); });
}

void PickLists::UnpickFromMark(int n, bool bRemoveMarks) {
  // Marks and entity lists are taken to have grown in step, so walking back from the last mark
  // removes the matching last items. With marks line, circle, line and n = 1, the second line
  // goes, then the circle, and the first line stays. A negative n means all marks. With
  // bRemoveMarks false the marks remain, and a second call would take further items.
  if (n < 0) n = 0;
  for (int i = static_cast<int>(marks.size()) - 1; i >= n; --i) {
    // The size is tested again because the marks can shrink inside the loop.
    if (i >= static_cast<int>(marks.size())) continue;
    // The sign is dropped so that a mark that was picked off still releases its entity's item.
    const int kind = std::abs(marks[static_cast<std::size_t>(i)].kind);
    if (IsStepKind(kind)) WithList(kind, [](auto& list) { list.UnpickLast(); });
    if (bRemoveMarks) RemoveLastPickMark(true);
  }
}

void PickLists::ClearFramedPicks() {
  ForEachList(*this, [this](auto& list) {
    // Only the lists whose items are text frames are touched. Unlike Clear(true), this erases just
    // the frames and does not draw the entities again.
    if constexpr (std::is_same_v<typename std::remove_reference_t<decltype(list)>::Item,
                                 tagPICKFRAME>) {
      for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        const tagPICKFRAME& it = list[static_cast<std::size_t>(i)];
        if (it.kind < 0 || it.index < 0) continue;
        tagBPOINT frame[5];
        if (FrameOf(list.kKind, it.index, frame)) DrawTextFrame(it.frame, false);
      }
      list.clear();
    }
  });
}

// Picked-off items count here as well, in contrast to HasPickedEntities.
bool PickLists::AnyPickListNonEmpty() const {
  bool any = false;
  ForEachList(*this, [&any](const auto& list) { any = any || !list.empty(); });
  return any;
}

bool PickLists::HasPickedEntities() {
  bool any = false;
  ForEachList(*this, [&any](const auto& list) { any = any || list.AnyLive(); });
  if (any) return true;
  // Reached only when nothing is live, so this draws nothing and just drops the picked-off
  // leftovers. Asking the question can thus empty the lists and make item indices held by a caller
  // invalid.
  ClearAllPicks(true);
  return false;
}

// Pick marks count as items of their own: a line picked together with its mark adds 2.
int PickLists::CountLive() const {
  int n = 0;
  ForEachList(*this, [&n](const auto& list) { n += list.CountLive(); });
  return n;
}

// ---- work lists ---------------------------------------------------------------------------------------------

template <class T>
int PickLists::AppendSafely(std::vector<T>& list, T value) {
  // The new element's index, or -1 when memory runs out; the list is then unchanged, since a
  // failed push_back has no effect.
  int r = -1;
  Safe([&] {
    list.push_back(std::move(value));
    r = static_cast<int>(list.size()) - 1;
  });
  return r;
}

int PickLists::AddPreviousFigure(int kind, int index) {
  // The result is the new count, not an index as with the other Add methods: the first figure
  // gives 1. nPreviousFigures must follow every change of the vector.
  if (AppendSafely(previousFigures, tagFIGREF{kind, index}) < 0) return -1;
  nPreviousFigures = static_cast<int>(previousFigures.size());
  return nPreviousFigures;
}

void PickLists::ClearPreviousFigures() {
  previousFigures.clear();
  nPreviousFigures = 0;
}

int PickLists::AddWorkPoint(const tagBPOINT& pt, double key, int a, int b) {
  return AppendSafely(workPoints, tagWORKPOINT{pt.x, pt.y, key, a, b});
}

int PickLists::InsertWorkPointAt(int n, const tagBPOINT& pt, double key, int a, int b) {
  // n equal to the size is allowed and appends. The key is stored as given, so keeping the list in
  // order is up to the caller.
  if (n < 0 || n > static_cast<int>(workPoints.size())) return -1;
  int r = -1;
  Safe([&] {
    workPoints.insert(workPoints.begin() + n, tagWORKPOINT{pt.x, pt.y, key, a, b});
    r = n;
  });
  return r;
}

int PickLists::AddWorkPointByDistance(const tagBPOINT& base, const tagBPOINT& pt, int a, int b) {
  // Keeps the points ascending by distance from base, so all of them must have been added with the
  // same base. With keys 1, 4 and 9, a point at distance 5 goes in at index 2; at equal distance
  // it goes after the existing one.
  const double d = GeoDistance(&base, &pt);
  int pos = 0;
  const int n = static_cast<int>(workPoints.size());
  for (; pos < n; ++pos) {
    const tagWORKPOINT& w = workPoints[static_cast<std::size_t>(pos)];
    // Tested before the distance, because a point within tolerance may lie slightly nearer to base
    // than the stored one. The stored point's index is returned and the new a and b are dropped.
    if (std::fabs(w.x - pt.x) <= GEO_TOL && std::fabs(w.y - pt.y) <= GEO_TOL) return pos;
    if (d < w.key) break;
  }
  return InsertWorkPointAt(pos, pt, d, a, b);
}

int PickLists::RemoveLastWorkPoint() {
  if (!workPoints.empty()) workPoints.pop_back();
  return static_cast<int>(workPoints.size());
}

void PickLists::DeleteWorkPoint(int n) {
  CheckedAt(workPoints, n);
  workPoints.erase(workPoints.begin() + n);
}

void PickLists::ClearWorkPoints() { workPoints.clear(); }

int PickLists::AddWorkSegment(const tagBLINE& line, int kind, int index) {
  return AppendSafely(workSegments, tagWORKSEGMENT{line, kind, index});
}

void PickLists::ClearWorkSegments() { workSegments.clear(); }

int PickLists::AddHatchEdgeRef(int kind, int index) {
  return AppendSafely(hatchEdges, tagFIGREF{kind, index});
}

int PickLists::AddHatchEdgeLine(const tagBLINE& line) {
  return AppendSafely(m_doc.m_HatchEdgeLines, line);
}

int PickLists::AddHatchEdgeArc(const tagBCIRC& arc) { return AppendSafely(hatchEdgeArcs, arc); }

// The three lists are emptied together because the references in hatchEdges are indices into the
// other two.
void PickLists::ClearHatchEdges() {
  hatchEdges.clear();
  m_doc.m_HatchEdgeLines.clear();
  hatchEdgeArcs.clear();
}

int PickLists::BuildHatchOutlineAt(int index) {
  ClearHatchEdges();
  HatchOutline o;
  if (BuildHatchOutlineOf(m_doc, index, &o) <= 0) return 0;
  for (const HatchOutlineEdge& e : o.edges) {
    const int at = e.arc ? AddHatchEdgeArc(e.circ) : AddHatchEdgeLine(e.line);
    if (at < 0 || AddHatchEdgeRef(e.arc ? kHatchEdgeArc : kHatchEdgeLine, at) < 0) {
      ClearHatchEdges();
      return 0;
    }
  }
  return static_cast<int>(hatchEdges.size());
}

int PickLists::AddWorkVertex(const tagBPOINT& pt) { return AppendSafely(m_doc.m_VertexWork, pt); }

// The pointer is good only until the next AddWorkVertex or ClearWorkVertices.
tagBPOINT* PickLists::GetWorkVertexAt(int n) { return CheckedAt(m_doc.m_VertexWork, n); }

void PickLists::ClearWorkVertices() { m_doc.m_VertexWork.clear(); }

int PickLists::AddTaggedPoint(int tag, const tagBPOINT& pt) {
  return AppendSafely(taggedPoints, tagTAGGEDPOINT{tag, pt});
}

void PickLists::ClearTaggedPoints() { taggedPoints.clear(); }

}  // namespace tv
