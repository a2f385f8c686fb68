#include "cad/engine/pick_list.h"

#include <bit>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "cad/engine/draw_context.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/line_types.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"

namespace tv {

namespace {

// The kind bit of an item's kind value (stretch flags dropped); 0 for 0
// and negative values.
int BaseKind(int k) { return k > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(k))) : 0; }

[[noreturn]] void ThrowListIndex(int n) {
  throw std::invalid_argument("pick list index out of range: " + std::to_string(n));
}

bool DimShowsText(const tagFIGDIMCORE& d) { return d.textKind != DIM_TEXT_NONE && d.text.text.has_value(); }

}  // namespace

// ---- hatch outlines ---------------------------------------------------------------------------

int BuildHatchOutlineOf(CDrawDoc& doc, int hatchIndex, HatchOutline* out) {
  out->Clear();
  const tagFIGHATCH& h = doc.m_Hatches.At(hatchIndex);
  if (h.edgeCount <= 0 || h.firstEdge < 0) return 0;
  const long long end = static_cast<long long>(h.firstEdge) + h.edgeCount;
  if (end > doc.m_HatchEdges.Count()) return 0;
  std::vector<tagHATCHEDGE> elements;
  elements.reserve(static_cast<std::size_t>(h.edgeCount));
  for (int i = h.firstEdge; i < end; ++i) elements.push_back(doc.m_HatchEdges[i]);
  GetAnnotationDraw().BuildHatchOutline(elements.data(), h.edgeCount, out);
  for (HatchOutlineEdge& e : out->edges)
    if (e.arc && e.circ.sweep < 0) {
      e.circ.start = GeoNormalizeAngle(e.circ.start + e.circ.sweep);
      e.circ.sweep = -e.circ.sweep;
    }
  return static_cast<int>(out->edges.size());
}

// ---- set-up -------------------------------------------------------------------------------------

PickLists::PickLists(CDrawDoc& doc) : m_doc(doc) {}

DrawContext* PickLists::Context() const { return m_dc; }

template <class T>
T* PickLists::At(std::vector<T>& list, int n) {
  if (n < 0 || n >= static_cast<int>(list.size())) ThrowListIndex(n);
  return &list[static_cast<std::size_t>(n)];
}

void PickLists::PenSelected(FigColor c) {
  if (DrawContext* dc = Context()) DcSelectThinPen(dc, c);
}

void PickLists::DrawPoints(const tagBPOINT* pts, int count) {
  DrawContext* dc = Context();
  if (!dc || count < 2) return;
  DcDrawPolyline(dc, count - 1, pts);
}

void PickLists::RedrawEntity(int kind, int index) {
  if (index < 0) return;
  m_doc.Painter().DrawEntityAt(m_doc, kind, index, true);
}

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

// ---- pick marks -----------------------------------------------------------------------------------

void PickLists::DrawPickMark(const tagBPOINT& pt, bool bShow, int kind) {
  if (kind < 0) return;
  DrawContext* dc = Context();
  if (!dc) return;
  if (bShow) {
    DcSelectThinPen(dc, g_crSelected);
    if (kind == 0) DcDrawCrossMark(&pt, dc);
    else if (kind == 2) DcDrawSquareMark(&pt, dc);
    else DcDrawCircleMark(&pt, dc);
    return;
  }
  DevRect r;
  if (DcGetMarkRect(dc, &pt, &r) && m_hooks.invalidateRect) m_hooks.invalidateRect(r);
}

void PickLists::AddPickMark(const tagBPOINT& pt, int index, int kind) {
  AppendPickMark(pt, index, kind);
  DrawPickMark(pt, true, kind);
}

void PickLists::AppendPickMark(const tagBPOINT& pt, int index, int kind) {
  tagPICKMARK m;
  m.kind = kind;
  m.index = index;
  m.pt = pt;
  marks.push_back(m);
}

int PickLists::RemoveLastPickMark(bool bErase) {
  if (marks.empty()) return 0;
  if (bErase) DrawPickMark(marks.back().pt, false, marks.back().kind);
  marks.pop_back();
  return static_cast<int>(marks.size());
}

void PickLists::ClearPickMarks(bool bErase) {
  if (bErase)
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
      if (it->kind >= 0) DrawPickMark(it->pt, false, it->kind);
  marks.clear();
}

void PickLists::RedrawPickMarks() {
  for (auto it = marks.rbegin(); it != marks.rend(); ++it)
    if (it->kind >= 0) DrawPickMark(it->pt, true, it->kind);
}

tagPICKMARK* PickLists::GetPickMarkAt(int n) { return At(marks, n); }

// ---- lines ------------------------------------------------------------------------------------------

void PickLists::DrawHighlightLine(const tagPICKLINE& item) {
  DrawContext* dc = Context();
  if (!dc) return;
  if (item.own) DcSelectDotPen(dc, g_crSelected);
  else DcSelectThinPen(dc, g_crSelected);
  DcDrawSegment(item.line.p1.x, item.line.p1.y, item.line.p2.x, item.line.p2.y, dc);
  if (item.own) DcSelectThinPen(dc, g_crSelected);
}

void PickLists::UnhighlightPickedLine(const tagPICKLINE& item) {
  if (DrawContext* dc = Context()) {
    if (item.own) DcSelectDotPen(dc, g_crErase);
    else DcSelectThinPen(dc, g_crErase);
    DcDrawSegment(item.line.p1.x, item.line.p1.y, item.line.p2.x, item.line.p2.y, dc);
    if (item.own) DcSelectThinPen(dc, g_crErase);
  }
  if (item.index < 0) return;
  const int k = BaseKind(item.kind);
  if (k == FIG_LINE || k == FIG_DIM || k == FIG_ANGDIM) RedrawEntity(k, item.index);
}

void PickLists::AddPickedLine(int kind, int index, const tagBLINE& line) {
  tagPICKLINE it;
  it.kind = kind;
  it.index = index;
  it.line = line;
  lines.push_back(it);
  DrawHighlightLine(lines.back());
}

void PickLists::AddPickedTempLine(const tagBLINE& line) {
  tagPICKLINE it;
  it.kind = 0;
  it.index = -1;
  it.line = line;
  it.own = 1;
  lines.push_back(it);
  DrawHighlightLine(lines.back());
}

tagBLINE* PickLists::PickLine(int index, tagBLINE* out) {
  *out = m_doc.m_Lines.At(index).line;
  AddPickedLine(FIG_LINE, index, *out);
  return out;
}

int PickLists::UnpickLastLine() {
  if (lines.empty()) return 0;
  const tagPICKLINE it = lines.back();
  UnhighlightPickedLine(it);
  lines.pop_back();
  return static_cast<int>(lines.size());
}

void PickLists::DeletePickedLine(int n) {
  At(lines, n);
  lines.erase(lines.begin() + n);
}

void PickLists::ClearPickedLines(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
      if (lines[i].kind >= 0) UnhighlightPickedLine(lines[i]);
  lines.clear();
}

void PickLists::RedrawPickedLines() {
  for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
    if (lines[i].kind >= 0) DrawHighlightLine(lines[i]);
}

tagPICKLINE* PickLists::GetPickedLineAt(int n) { return At(lines, n); }

// ---- circles ----------------------------------------------------------------------------------------

void PickLists::DrawHighlightArc(const tagPICKCIRC& item) {
  DrawContext* dc = Context();
  if (!dc) return;
  DcSelectThinPen(dc, g_crSelected);
  DcDrawArc(&item.circ, dc);
}

void PickLists::UnhighlightPickedCircle(const tagPICKCIRC& item) {
  if (DrawContext* dc = Context()) {
    DcSelectThinPen(dc, g_crErase);
    DcDrawArc(&item.circ, dc);
  }
  const int k = BaseKind(item.kind);
  if (k == FIG_CIRCLE || k == FIG_ANGDIM) RedrawEntity(k, item.index);
}

void PickLists::AddPickedCircle(int kind, int index, const tagBCIRC& circ) {
  tagPICKCIRC it;
  it.kind = kind;
  it.index = index;
  it.circ = circ;
  circles.push_back(it);
  DrawHighlightArc(circles.back());
}

tagBCIRC* PickLists::PickCircle(int index, tagBCIRC* out) {
  *out = m_doc.m_Circles.At(index).circ;
  AddPickedCircle(FIG_CIRCLE, index, *out);
  return out;
}

int PickLists::UnpickLastCircle() {
  if (circles.empty()) return 0;
  const tagPICKCIRC it = circles.back();
  UnhighlightPickedCircle(it);
  circles.pop_back();
  return static_cast<int>(circles.size());
}

void PickLists::DeletePickedCircle(int n) {
  At(circles, n);
  circles.erase(circles.begin() + n);
}

void PickLists::ClearPickedCircles(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(circles.size()) - 1; i >= 0; --i)
      if (circles[i].kind >= 0) UnhighlightPickedCircle(circles[i]);
  circles.clear();
}

void PickLists::RedrawPickedCircles() {
  for (int i = static_cast<int>(circles.size()) - 1; i >= 0; --i)
    if (circles[i].kind >= 0) DrawHighlightArc(circles[i]);
}

tagPICKCIRC* PickLists::GetPickedCircleAt(int n) { return At(circles, n); }

// ---- texts ---------------------------------------------------------------------------------------------

void PickLists::DrawTextFrame(const tagBPOINT frame[5], bool bShow) {
  DrawContext* dc = Context();
  if (!dc) return;
  DcSelectThinPen(dc, bShow ? g_crSelected : g_crErase);
  DcDrawPolyline(dc, 4, frame);
}

void PickLists::AddPickedText(int index) {
  tagPICKFRAME it;
  it.kind = FIG_TEXT;
  it.index = index;
  m_doc.GetTextFrame(&m_doc.m_Texts.At(index), it.frame);
  texts.push_back(it);
  DrawTextFrame(texts.back().frame, true);
}

int PickLists::UnpickLastText() {
  if (texts.empty()) return 0;
  DrawTextFrame(texts.back().frame, false);
  texts.pop_back();
  return static_cast<int>(texts.size());
}

void PickLists::ClearPickedTexts(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(texts.size()) - 1; i >= 0; --i)
      if (texts[i].kind >= 0) DrawTextFrame(texts[i].frame, false);
  texts.clear();
}

void PickLists::RedrawPickedTexts() {
  for (int i = static_cast<int>(texts.size()) - 1; i >= 0; --i)
    if (texts[i].kind >= 0) DrawTextFrame(texts[i].frame, true);
}

tagPICKFRAME* PickLists::GetPickedTextAt(int n) { return At(texts, n); }

// ---- hatches --------------------------------------------------------------------------------------------

void PickLists::DrawHatchHighlight(int index, bool bShow) {
  DrawContext* dc = Context();
  if (BuildHatchOutlineAt(index) > 0 && dc) {
    DcSelectThinPen(dc, bShow ? g_crSelected : g_crErase);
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

void PickLists::AddPickedHatch(int index, int kind) {
  tagPICKHATCH it;
  it.kind = kind;
  it.index = index;
  hatches.push_back(it);
  DrawHatchHighlight(index, true);
}

int PickLists::UnpickLastHatch() {
  if (hatches.empty()) return 0;
  const int index = hatches.back().index;
  DrawHatchHighlight(index, false);
  hatches.pop_back();
  return static_cast<int>(hatches.size());
}

void PickLists::ClearPickedHatches(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(hatches.size()) - 1; i >= 0; --i)
      if (hatches[i].kind >= 0) DrawHatchHighlight(hatches[i].index, false);
  hatches.clear();
}

void PickLists::RedrawPickedHatches() {
  for (int i = static_cast<int>(hatches.size()) - 1; i >= 0; --i)
    if (hatches[i].kind >= 0) DrawHatchHighlight(hatches[i].index, true);
}

tagPICKHATCH* PickLists::GetPickedHatchAt(int n) { return At(hatches, n); }

// ---- paths: polylines, curves -------------------------------------------------------------------------

const std::vector<tagBPOINT>* PickLists::PathPoints(int kind, int index, const tagPICKPATH* item,
                                                    int* count) {
  if (item && item->nOwn > 0) {
    *count = static_cast<int>(FigArrayCount(item->nOwn, item->own));
    return &item->own;
  }
  *count = 0;
  if (index < 0) return nullptr;
  switch (BaseKind(kind)) {
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = m_doc.m_Polylines.At(index);
      *count = static_cast<int>(FigArrayCount(p.nPoints, p.points));
      return &p.points;
    }
    case FIG_CURVE: {
      const tagFIGCURVE& c = m_doc.m_Curves.At(index);
      *count = static_cast<int>(FigArrayCount(c.nComputed, c.computed));
      return &c.computed;
    }
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE& e = m_doc.m_Ellipses.At(index);
      *count = static_cast<int>(FigArrayCount(e.nPoints, e.points));
      return &e.points;
    }
    default:
      return nullptr;
  }
}

void PickLists::DrawPathItem(int kind, const tagPICKPATH& item) {
  int n = 0;
  const std::vector<tagBPOINT>* pts = PathPoints(kind, item.index, &item, &n);
  if (pts) DrawPoints(pts->data(), n);
}

void PickLists::DrawPolylineHighlight(const tagPICKPATH& item) {
  PenSelected(g_crSelected);
  DrawPathItem(FIG_POLYLINE, item);
}

void PickLists::UnhighlightPickedPolyline(const tagPICKPATH& item) {
  if (item.nOwn <= 0 && item.index >= 0) {
    const tagFIGPOLY& p = m_doc.m_Polylines.At(item.index);
    if (p.head.lineType != 0 && p.firstSegment >= 0) {
      const int segs = static_cast<int>(FigArrayCount(p.nPoints, p.points)) - 1;
      for (int s = 0; s < segs; ++s) {
        const int li = p.firstSegment + s;
        if (!m_doc.m_Lines.Has(li) || m_doc.m_Lines[li].owner != item.index) continue;
        m_doc.Painter().DrawEntityAt(m_doc, FIG_LINE, li, false);
      }
    }
  }
  PenSelected(g_crErase);
  DrawPathItem(FIG_POLYLINE, item);
  if (item.kind == FIG_POLYLINE) RedrawEntity(FIG_POLYLINE, item.index);
}

void PickLists::AddPickedPolyline(int kind, int index, int nOwn, std::vector<tagBPOINT> own) {
  tagPICKPATH it;
  it.kind = kind;
  it.index = index;
  it.nOwn = nOwn > 0 ? nOwn : 0;
  if (it.nOwn > 0) it.own = std::move(own);
  polylines.push_back(std::move(it));
  DrawPolylineHighlight(polylines.back());
}

int PickLists::UnpickLastPolyline() {
  if (polylines.empty()) return 0;
  UnhighlightPickedPolyline(polylines.back());
  polylines.pop_back();
  return static_cast<int>(polylines.size());
}

void PickLists::ClearPickedPolylines(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(polylines.size()) - 1; i >= 0; --i)
      if (polylines[i].kind >= 0) UnhighlightPickedPolyline(polylines[i]);
  polylines.clear();
}

void PickLists::RedrawPickedPolylines() {
  for (int i = static_cast<int>(polylines.size()) - 1; i >= 0; --i)
    if (polylines[i].kind >= 0) DrawPolylineHighlight(polylines[i]);
}

tagPICKPATH* PickLists::GetPickedPolylineAt(int n) { return At(polylines, n); }

void PickLists::DrawCurveHighlight(const tagPICKPATH& item) {
  PenSelected(g_crSelected);
  DrawPathItem(FIG_CURVE, item);
}

void PickLists::UnhighlightPickedCurve(const tagPICKPATH& item) {
  PenSelected(g_crErase);
  DrawPathItem(FIG_CURVE, item);
  if (item.kind == FIG_CURVE) RedrawEntity(FIG_CURVE, item.index);
}

void PickLists::AddPickedCurve(int kind, int index, int nOwn, std::vector<tagBPOINT> own) {
  tagPICKPATH it;
  it.kind = kind;
  it.index = index;
  it.nOwn = nOwn > 0 ? nOwn : 0;
  if (it.nOwn > 0) it.own = std::move(own);
  curves.push_back(std::move(it));
  DrawCurveHighlight(curves.back());
}

int PickLists::UnpickLastCurve() {
  if (curves.empty()) return 0;
  UnhighlightPickedCurve(curves.back());
  curves.pop_back();
  return static_cast<int>(curves.size());
}

void PickLists::DeletePickedCurve(int n) {
  At(curves, n);
  curves.erase(curves.begin() + n);
}

void PickLists::ClearPickedCurves(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(curves.size()) - 1; i >= 0; --i)
      if (curves[i].kind >= 0) UnhighlightPickedCurve(curves[i]);
  curves.clear();
}

void PickLists::RedrawPickedCurves() {
  for (int i = static_cast<int>(curves.size()) - 1; i >= 0; --i)
    if (curves[i].kind >= 0) DrawCurveHighlight(curves[i]);
}

tagPICKPATH* PickLists::GetPickedCurveAt(int n) { return At(curves, n); }

// ---- ellipses ----------------------------------------------------------------------------------------------

void PickLists::DrawEllipseItem(const tagPICKELLIPSE& item) {
  if (item.nOwn > 0) {
    DrawPoints(item.own.data(), static_cast<int>(FigArrayCount(item.nOwn, item.own)));
    return;
  }
  int n = 0;
  const std::vector<tagBPOINT>* pts = PathPoints(FIG_ELLIPSE, item.index, nullptr, &n);
  if (pts) DrawPoints(pts->data(), n);
}

void PickLists::DrawEllipseHighlight(const tagPICKELLIPSE& item) {
  PenSelected(g_crSelected);
  DrawEllipseItem(item);
}

void PickLists::UnhighlightPickedEllipse(const tagPICKELLIPSE& item) {
  PenSelected(g_crErase);
  DrawEllipseItem(item);
  if (item.kind == FIG_ELLIPSE) RedrawEntity(FIG_ELLIPSE, item.index);
}

void PickLists::AddPickedEllipse(int kind, int index) {
  tagPICKELLIPSE it;
  it.kind = kind;
  it.index = index;
  ellipses.push_back(std::move(it));
  DrawEllipseHighlight(ellipses.back());
}

void PickLists::AddPickedEllipseCopy(const tagPICKELLIPSE& item) {
  ellipses.push_back(item);
  DrawEllipseHighlight(ellipses.back());
}

int PickLists::UnpickLastEllipse() {
  if (ellipses.empty()) return 0;
  UnhighlightPickedEllipse(ellipses.back());
  ellipses.pop_back();
  return static_cast<int>(ellipses.size());
}

void PickLists::DeletePickedEllipse(int n) {
  At(ellipses, n);
  ellipses.erase(ellipses.begin() + n);
}

void PickLists::ClearPickedEllipses(bool bErase) {
  if (bErase)
    for (int i = static_cast<int>(ellipses.size()) - 1; i >= 0; --i)
      if (ellipses[i].kind >= 0) UnhighlightPickedEllipse(ellipses[i]);
  ellipses.clear();
}

void PickLists::RedrawPickedEllipses() {
  for (int i = static_cast<int>(ellipses.size()) - 1; i >= 0; --i)
    if (ellipses[i].kind >= 0) DrawEllipseHighlight(ellipses[i]);
}

tagPICKELLIPSE* PickLists::GetPickedEllipseAt(int n) { return At(ellipses, n); }

tagFIGELLIPSE PickLists::GetPickedEllipseAsFig(int n) {
  const tagPICKELLIPSE& it = *At(ellipses, n);
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = {it.cx, it.cy, it.r, it.start, it.sweep};
  e.ratio = it.ratio;
  e.tilt = it.tilt;
  e.nPoints = it.nOwn;
  e.points = it.own;
  return e;
}

// ---- framed kinds ------------------------------------------------------------------------------------------

bool PickLists::FrameOf(int kind, int index, tagBPOINT frame[5]) {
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

void PickLists::DrawFramed(int kind, const tagPICKFRAME& item, bool bShow) {
  DrawContext* dc = Context();
  tagBPOINT frame[5];
  const bool shows = item.index >= 0 && FrameOf(kind, item.index, frame);
  if (bShow) {
    if (m_hooks.drawEntityInColour) {
      m_hooks.drawEntityInColour(kind, item.index, g_crSelected);
    } else if (dc && item.index >= 0) {
      AnnotationDraw& draw = GetAnnotationDraw();
      switch (kind) {
        case FIG_DIM: draw.DimDrawLinear(g_crSelected, &m_doc.m_Dims.At(item.index), dc); break;
        case FIG_ANGDIM: draw.DimDrawAngular(g_crSelected, &m_doc.m_AngDims.At(item.index), dc); break;
        case FIG_LEADER: draw.LeaderDraw(g_crSelected, &m_doc.m_Leaders.At(item.index), dc); break;
        case FIG_BALLOON:
          draw.LeaderDrawBalloon(g_crSelected, &m_doc.m_Balloons.At(item.index), dc);
          break;
        default: break;
      }
    }
    if (shows) DrawTextFrame(item.frame, true);
    return;
  }
  if (shows) DrawTextFrame(item.frame, false);
  RedrawEntity(kind, item.index);
}

void PickLists::DrawDimHighlight(const tagPICKFRAME& item, bool bShow) { DrawFramed(FIG_DIM, item, bShow); }
void PickLists::DrawAngDimHighlight(const tagPICKFRAME& item, bool bShow) {
  DrawFramed(FIG_ANGDIM, item, bShow);
}
void PickLists::DrawLeaderHighlight(const tagPICKFRAME& item, bool bShow) {
  DrawFramed(FIG_LEADER, item, bShow);
}
void PickLists::DrawBalloonHighlight(const tagPICKFRAME& item, bool bShow) {
  DrawFramed(FIG_BALLOON, item, bShow);
}

namespace {

template <class Draw>
int UnpickLastFramed(std::vector<tagPICKFRAME>& list, Draw draw) {
  if (list.empty()) return 0;
  draw(list.back(), false);
  list.pop_back();
  return static_cast<int>(list.size());
}

template <class Draw>
void ClearFramed(std::vector<tagPICKFRAME>& list, bool bErase, Draw draw) {
  if (bErase)
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
      if (list[i].kind >= 0) draw(list[i], false);
  list.clear();
}

template <class Draw>
void RedrawFramed(std::vector<tagPICKFRAME>& list, Draw draw) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[i].kind >= 0) draw(list[i], true);
}

}  // namespace

#define CW_FRAMED_LIST(Name, list, KIND, Draw)                                                 \
  void PickLists::AddPicked##Name(int kind, int index) {                                       \
    tagPICKFRAME it;                                                                           \
    it.kind = kind;                                                                            \
    it.index = index;                                                                          \
    FrameOf(KIND, index, it.frame);                                                            \
    list.push_back(it);                                                                        \
    Draw(list.back(), true);                                                                   \
  }                                                                                            \
  int PickLists::UnpickLast##Name() {                                                          \
    return UnpickLastFramed(list, [this](const tagPICKFRAME& i, bool b) { Draw(i, b); });      \
  }                                                                                            \
  void PickLists::ClearPicked##Name##s(bool bErase) {                                          \
    ClearFramed(list, bErase, [this](const tagPICKFRAME& i, bool b) { Draw(i, b); });          \
  }                                                                                            \
  void PickLists::RedrawPicked##Name##s() {                                                    \
    RedrawFramed(list, [this](const tagPICKFRAME& i, bool b) { Draw(i, b); });                 \
  }                                                                                            \
  tagPICKFRAME* PickLists::GetPicked##Name##At(int n) { return At(list, n); }

CW_FRAMED_LIST(Dim, dims, FIG_DIM, DrawDimHighlight)
CW_FRAMED_LIST(AngDim, angDims, FIG_ANGDIM, DrawAngDimHighlight)
CW_FRAMED_LIST(Leader, leaders, FIG_LEADER, DrawLeaderHighlight)
CW_FRAMED_LIST(Balloon, balloons, FIG_BALLOON, DrawBalloonHighlight)
#undef CW_FRAMED_LIST

// ---- over all lists ---------------------------------------------------------------------------------------

void PickLists::PickEntityAt(int kind, int index) {
  switch (kind) {
    case FIG_LINE: {
      tagBLINE l;
      PickLine(index, &l);
      break;
    }
    case FIG_POLYLINE:
      m_doc.m_Polylines.At(index);
      AddPickedPolyline(FIG_POLYLINE, index, 0, {});
      break;
    case FIG_CIRCLE: {
      tagBCIRC c;
      PickCircle(index, &c);
      break;
    }
    case FIG_ELLIPSE:
      m_doc.m_Ellipses.At(index);
      AddPickedEllipse(FIG_ELLIPSE, index);
      break;
    case FIG_POINT:
      AddPickMark(m_doc.m_Marks.At(index).pos, index, FIG_POINT);
      break;
    case FIG_TEXT:
      AddPickedText(index);
      break;
    case FIG_DIM:
      AddPickedDim(FIG_DIM, index);
      break;
    case FIG_ANGDIM:
      AddPickedAngDim(FIG_ANGDIM, index);
      break;
    case FIG_LEADER:
      AddPickedLeader(FIG_LEADER, index);
      break;
    case FIG_BALLOON:
      AddPickedBalloon(FIG_BALLOON, index);
      break;
    case FIG_HATCH:
      m_doc.m_Hatches.At(index);
      AddPickedHatch(index, FIG_HATCH);
      break;
    case FIG_CURVE:
      m_doc.m_Curves.At(index);
      AddPickedCurve(FIG_CURVE, index, 0, {});
      break;
    default:
      break;
  }
}

void PickLists::ClearAllPicks(bool bErase) {
  ClearPickMarks(bErase);
  ClearPickedLines(bErase);
  ClearPickedPolylines(bErase);
  ClearPickedCircles(bErase);
  ClearPickedEllipses(bErase);
  ClearPickedTexts(bErase);
  ClearPickedDims(bErase);
  ClearPickedAngDims(bErase);
  ClearPickedLeaders(bErase);
  ClearPickedBalloons(bErase);
  ClearPickedHatches(bErase);
  ClearPickedCurves(bErase);
}

void PickLists::ClearAllPicksOnView(EngineHost* host) {
  if (host) {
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
  RedrawPickedLines();
  RedrawPickedPolylines();
  RedrawPickedCircles();
  RedrawPickedEllipses();
  RedrawPickedTexts();
  RedrawPickMarks();
  RedrawPickedDims();
  RedrawPickedAngDims();
  RedrawPickedLeaders();
  RedrawPickedBalloons();
  RedrawPickedHatches();
  RedrawPickedCurves();
  tagBPOINT pt{0, 0};
  int kind = 0;
  if (m_hooks.snapMarker && m_hooks.snapMarker(&pt, &kind)) DrawPickMark(pt, true, kind);
}

void PickLists::UnpickLastOfKind(int kind) {
  switch (kind) {
    case FIG_LINE: UnpickLastLine(); RedrawPickedLines(); break;
    case FIG_POLYLINE: UnpickLastPolyline(); RedrawPickedPolylines(); break;
    case FIG_CIRCLE: UnpickLastCircle(); RedrawPickedCircles(); break;
    case FIG_ELLIPSE: UnpickLastEllipse(); RedrawPickedEllipses(); break;
    case FIG_DIM: UnpickLastDim(); RedrawPickedDims(); break;
    case FIG_ANGDIM: UnpickLastAngDim(); RedrawPickedAngDims(); break;
    case FIG_LEADER: UnpickLastLeader(); RedrawPickedLeaders(); break;
    case FIG_BALLOON: UnpickLastBalloon(); RedrawPickedBalloons(); break;
    case FIG_HATCH: UnpickLastHatch(); RedrawPickedHatches(); break;
    case FIG_CURVE: UnpickLastCurve(); RedrawPickedCurves(); break;
    case FIG_POINT:
      RemoveLastPickMark(true);
      RedrawPickMarks();
      break;
    case FIG_TEXT:
      RedrawPickedTexts();
      UnpickLastText();
      break;
    default:
      break;
  }
}

void PickLists::RepickFromMark(int n) {
  if (n < 0 || n >= static_cast<int>(marks.size())) return;
  const tagPICKMARK m = marks[static_cast<std::size_t>(n)];
  switch (m.kind) {
    case FIG_LINE: {
      tagBLINE l;
      PickLine(m.index, &l);
      break;
    }
    case FIG_POLYLINE: AddPickedPolyline(FIG_POLYLINE, m.index, 0, {}); break;
    case FIG_CIRCLE: {
      tagBCIRC c;
      PickCircle(m.index, &c);
      break;
    }
    case FIG_ELLIPSE: AddPickedEllipse(FIG_ELLIPSE, m.index); break;
    case FIG_CURVE: AddPickedCurve(FIG_CURVE, m.index, 0, {}); break;
    default: break;
  }
}

void PickLists::UnpickFromMark(int n, bool bRemoveMarks) {
  if (n < 0) n = 0;
  for (int i = static_cast<int>(marks.size()) - 1; i >= n; --i) {
    if (i >= static_cast<int>(marks.size())) continue;
    switch (std::abs(marks[static_cast<std::size_t>(i)].kind)) {
      case FIG_LINE: UnpickLastLine(); break;
      case FIG_POLYLINE: UnpickLastPolyline(); break;
      case FIG_CIRCLE: UnpickLastCircle(); break;
      case FIG_ELLIPSE: UnpickLastEllipse(); break;
      case FIG_CURVE: UnpickLastCurve(); break;
      default: break;
    }
    if (bRemoveMarks) RemoveLastPickMark(true);
  }
}

void PickLists::ClearFramedPicks() {
  auto erase = [this](std::vector<tagPICKFRAME>& list, int kind) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      const tagPICKFRAME& it = list[static_cast<std::size_t>(i)];
      if (it.kind < 0 || it.index < 0) continue;
      tagBPOINT frame[5];
      if (FrameOf(kind, it.index, frame)) DrawTextFrame(it.frame, false);
    }
    list.clear();
  };
  erase(texts, FIG_TEXT);
  erase(dims, FIG_DIM);
  erase(angDims, FIG_ANGDIM);
  erase(leaders, FIG_LEADER);
  erase(balloons, FIG_BALLOON);
}

bool PickLists::AnyPickListNonEmpty() const {
  return !marks.empty() || !lines.empty() || !circles.empty() || !texts.empty() ||
         !hatches.empty() || !polylines.empty() || !ellipses.empty() || !dims.empty() ||
         !angDims.empty() || !leaders.empty() || !balloons.empty() || !curves.empty();
}

namespace {
template <class T>
bool AnyLive(const std::vector<T>& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->kind >= 0) return true;
  return false;
}
template <class T>
int LiveCount(const std::vector<T>& list) {
  int n = 0;
  for (const T& it : list) n += it.kind >= 0 ? 1 : 0;
  return n;
}
}  // namespace

bool PickLists::HasPickedEntities() {
  if (AnyLive(lines) || AnyLive(polylines) || AnyLive(ellipses) || AnyLive(circles) ||
      AnyLive(marks) || AnyLive(texts) || AnyLive(dims) || AnyLive(angDims) || AnyLive(leaders) ||
      AnyLive(balloons) || AnyLive(hatches) || AnyLive(curves))
    return true;
  ClearAllPicks(true);
  return false;
}

int PickLists::CountLive() const {
  return LiveCount(marks) + LiveCount(lines) + LiveCount(circles) + LiveCount(texts) +
         LiveCount(hatches) + LiveCount(polylines) + LiveCount(ellipses) + LiveCount(dims) +
         LiveCount(angDims) + LiveCount(leaders) + LiveCount(balloons) + LiveCount(curves);
}

// ---- work lists ---------------------------------------------------------------------------------------------

int PickLists::AddPreviousFigure(int kind, int index) {
  int r = -1;
  Safe([&] {
    previousFigures.push_back({kind, index});
    nPreviousFigures = static_cast<int>(previousFigures.size());
    r = nPreviousFigures;
  });
  return r;
}

void PickLists::ClearPreviousFigures() {
  previousFigures.clear();
  nPreviousFigures = 0;
}

int PickLists::AddWorkPoint(const tagBPOINT& pt, double key, int a, int b) {
  int r = -1;
  Safe([&] {
    workPoints.push_back({pt.x, pt.y, key, a, b});
    r = static_cast<int>(workPoints.size()) - 1;
  });
  return r;
}

int PickLists::InsertWorkPointAt(int n, const tagBPOINT& pt, double key, int a, int b) {
  if (n < 0 || n > static_cast<int>(workPoints.size())) return -1;
  int r = -1;
  Safe([&] {
    workPoints.insert(workPoints.begin() + n, tagWORKPOINT{pt.x, pt.y, key, a, b});
    r = n;
  });
  return r;
}

int PickLists::AddWorkPointByDistance(const tagBPOINT& base, const tagBPOINT& pt, int a, int b) {
  const double d = GeoDistance(&base, &pt);
  int pos = 0;
  const int n = static_cast<int>(workPoints.size());
  for (; pos < n; ++pos) {
    const tagWORKPOINT& w = workPoints[static_cast<std::size_t>(pos)];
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
  At(workPoints, n);
  workPoints.erase(workPoints.begin() + n);
}

void PickLists::ClearWorkPoints() { workPoints.clear(); }

int PickLists::AddWorkSegment(const tagBLINE& line, int kind, int index) {
  int r = -1;
  Safe([&] {
    workSegments.push_back({line, kind, index});
    r = static_cast<int>(workSegments.size()) - 1;
  });
  return r;
}

void PickLists::ClearWorkSegments() { workSegments.clear(); }

int PickLists::AddHatchEdgeRef(int kind, int index) {
  int r = -1;
  Safe([&] {
    hatchEdges.push_back({kind, index});
    r = static_cast<int>(hatchEdges.size()) - 1;
  });
  return r;
}

int PickLists::AddHatchEdgeLine(const tagBLINE& line) {
  int r = -1;
  Safe([&] {
    m_doc.m_HatchEdgeLines.push_back(line);
    r = static_cast<int>(m_doc.m_HatchEdgeLines.size()) - 1;
  });
  return r;
}

int PickLists::AddHatchEdgeArc(const tagBCIRC& arc) {
  int r = -1;
  Safe([&] {
    hatchEdgeArcs.push_back(arc);
    r = static_cast<int>(hatchEdgeArcs.size()) - 1;
  });
  return r;
}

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

int PickLists::AddWorkVertex(const tagBPOINT& pt) {
  int r = -1;
  Safe([&] {
    m_doc.m_VertexWork.push_back(pt);
    r = static_cast<int>(m_doc.m_VertexWork.size()) - 1;
  });
  return r;
}

tagBPOINT* PickLists::GetWorkVertexAt(int n) { return At(m_doc.m_VertexWork, n); }

void PickLists::ClearWorkVertices() { m_doc.m_VertexWork.clear(); }

int PickLists::AddTaggedPoint(int tag, const tagBPOINT& pt) {
  int r = -1;
  Safe([&] {
    taggedPoints.push_back({tag, pt});
    r = static_cast<int>(taggedPoints.size()) - 1;
  });
  return r;
}

void PickLists::ClearTaggedPoints() { taggedPoints.clear(); }

}  // namespace tv
