#include "cad/commands/transform_engine.h"

#include <cmath>

#include "cad/commands/transform_annot.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"

namespace tv {

// A first engine: lines, circles and points, moved or copied by a matrix or
// the free placement (no partial picks, no kind changes).

SelectionTransform::SelectionTransform(CDrawDoc& doc, PickLists& lists)
    : m_doc(doc), m_lists(lists) {}

void SelectionTransform::XformPoint(const tagGEOMATRIX* m, const tagBPOINT& in, tagBPOINT* out) {
  if (m) {
    GeoMatrixApplyTo(m, &in, out);
    return;
  }
  tagBPOINT v{(in.x - m_free.origin.x) * m_free.scaleX, (in.y - m_free.origin.y) * m_free.scaleY};
  const double r = m_free.angle * M_PI / 180.0;
  out->x = m_free.target.x + v.x * std::cos(r) - v.y * std::sin(r);
  out->y = m_free.target.y + v.x * std::sin(r) + v.y * std::cos(r);
}

int SelectionTransform::TransformSelection(const tagGEOMATRIX* matrix, int count, int linkFilter,
                                           bool newStep) {
  UndoStepGuard step(m_doc);
  m_op = XformOp{};
  m_op.matrix = matrix;
  m_op.count = count;
  m_op.linkFilter = linkFilter;
  m_op.newStep = newStep;
  m_lists.ClearPreviousFigures();
  const int n = count == 0 ? 1 : std::abs(count);
  for (auto& item : m_lists.lines) {
    if (item.kind < 0 || item.kind != FIG_LINE) continue;
    tagFIGLINE rec = m_doc.m_Lines.At(item.index);
    if (count == 0) {
      if (linkFilter != 0 && rec.head.link != linkFilter) continue;
      m_doc.RecordLineChange(UNDO_DELETED, item.index);
    }
    for (int k = 0; k < n; ++k) {
      XformPoint(matrix, rec.line.p1, &rec.line.p1);
      XformPoint(matrix, rec.line.p2, &rec.line.p2);
      rec.head.state = 1;
      const int i = m_doc.AppendLine(&rec);
      if (i < 0) return 0;
      m_doc.RecordLineChange(UNDO_ADDED, i);
      if (count == 0) m_lists.AddPreviousFigure(FIG_LINE, i);
    }
    if (count != 0) m_lists.AddPreviousFigure(FIG_LINE, item.index);
  }
  for (auto& item : m_lists.circles) {
    if (item.kind < 0 || item.kind != FIG_CIRCLE) continue;
    tagFIGCIRC rec = m_doc.m_Circles.At(item.index);
    if (count == 0) {
      if (linkFilter != 0 && rec.head.link != linkFilter) continue;
      m_doc.RecordCircleChange(UNDO_DELETED, item.index);
    }
    for (int k = 0; k < n; ++k) {
      tagBPOINT c{rec.circ.cx, rec.circ.cy}, p{rec.circ.cx + rec.circ.r, rec.circ.cy};
      XformPoint(matrix, c, &c);
      XformPoint(matrix, p, &p);
      rec.circ.cx = c.x;
      rec.circ.cy = c.y;
      rec.circ.r = std::hypot(p.x - c.x, p.y - c.y);
      rec.head.state = 1;
      const int i = m_doc.AppendCircle(&rec);
      if (i < 0) return 0;
      m_doc.RecordCircleChange(UNDO_ADDED, i);
      if (count == 0) m_lists.AddPreviousFigure(FIG_CIRCLE, i);
    }
    if (count != 0) m_lists.AddPreviousFigure(FIG_CIRCLE, item.index);
  }
  if (!TransformPickedTexts(*this) || !TransformPickedDims(*this) ||
      !TransformPickedAngDims(*this) || !TransformPickedLeaders(*this) ||
      !TransformPickedBalloons(*this) || !TransformPickedHatches(*this))
    return 0;
  if (count >= 0) m_lists.ClearAllPicks(true);
  return 1;
}

int SelectionTransform::CopyLink(int link) { return link == 0 ? 0 : 0; }

void SelectionTransform::PlacePoint(tagBPOINT* p) const {
  const_cast<SelectionTransform*>(this)->XformPoint(nullptr, *p, p);
}

void SelectionTransform::PlacePointBySign(tagBPOINT* p) const { PlacePoint(p); }

double SelectionTransform::PlaceCircle(tagBCIRC* arc) const {
  tagBPOINT c{arc->cx, arc->cy};
  PlacePoint(&c);
  arc->cx = c.x;
  arc->cy = c.y;
  arc->r *= std::fabs(m_free.scaleX);
  return m_free.angle;
}

void SelectionTransform::ClearPartialSelection() {}

void XformMirrorMatrix(const tagBLINE& line, tagGEOMATRIX* out) { GeoMatrixMirrorLine(&line, out); }

}  // namespace tv
