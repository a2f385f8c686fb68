// Undo notifications turned into redraws and pick-list updates.

#include "cad/engine/undo_view_sync.h"

#include "cad/model/line_view.h"

namespace tv {

namespace {

bool IsEntityKind(int kind) {
  // One kind bit of an entity store (not a text format, group or part).
  return kind != 0 && (kind & (kind - 1)) == 0 && (kind & FIG_ALL_KINDS) == kind;
}

}  // namespace

UndoViewSync::UndoViewSync(CDrawDoc& doc) : m_doc(doc) { doc.SetUndoObserver(this); }

UndoViewSync::~UndoViewSync() {
  if (&m_doc.UndoObserver() == this) m_doc.SetUndoObserver(nullptr);
}

void UndoViewSync::OnUndoChange(CDrawDoc& doc, UndoPhase phase, const UndoChange& c) {
  IFigPainter& painter = doc.Painter();
  switch (c.op) {
    case UNDO_DELETED:
    case UNDO_ADDED:
      if (!IsEntityKind(c.kind)) return;
      painter.DrawEntityAt(doc, c.kind, c.index, c.shown);
      if (c.reselect) doc.PickHost().PickEntityAt(doc, c.kind, c.index);
      return;
    case UNDO_POLYLINE_SPLIT:
      if (phase == UndoPhase::Record) return;
      if (c.shown) {
        // Re-formed: the polyline over its segment lines, picked again.
        painter.DrawPolylineOverSegments(doc, c.index);
        if (c.reselect) doc.PickHost().PickEntityAt(doc, FIG_POLYLINE, c.index);
      } else {
        // Dissolved: the polyline erased, its segment lines drawn.
        painter.DrawEntityAt(doc, FIG_POLYLINE, c.index, false);
        DocLines(doc).ForEachSegmentOf(c.index, [&](const LineView& l) {
          painter.DrawEntityAt(doc, FIG_LINE, l.index, true);
        });
      }
      return;
    default:
      // The hatches' draw order changed, or an op this view does not know:
      // the whole drawing anew.
      painter.RedrawAll(doc);
      return;
  }
}

}  // namespace tv
