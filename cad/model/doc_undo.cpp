// The undo log: records of {step, op, kind, index} grouped into steps by
// UndoStepGuard, state changes instead of copies, polyline dissolving and
// re-forming, undo and redo (announced to the undo observer, never drawn
// here) and the undo command.

#include <algorithm>
#include <new>
#include <stdexcept>

#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"
#include "cad/model/undo_dispatch.h"

namespace tv {

namespace {

constexpr bool IsEntityKind(int kind) {
  switch (kind) {
    case FIG_LINE:
    case FIG_POLYLINE:
    case FIG_CIRCLE:
    case FIG_ELLIPSE:
    case FIG_POINT:
    case FIG_TEXT:
    case FIG_DIM:
    case FIG_ANGDIM:
    case FIG_LEADER:
    case FIG_BALLOON:
    case FIG_HATCH:
    case FIG_CURVE:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CDrawDoc::ItemExists(int kind, int index) const {
  auto* self = const_cast<CDrawDoc*>(this);
  if (IsEntityKind(kind)) {
    try {
      return self->GetFigAt(index, kind) != nullptr;
    } catch (const std::invalid_argument&) {
      return false;
    }
  }
  switch (kind) {
    case FIG_TEXTFORMAT:
      return m_TextFormats.Has(index);
    case FIG_GROUP:
      return m_Groups.Has(index - 1);
    case FIG_PART:
      return m_Parts.Has(index - 1);
    default:
      return true;  // nothing to look up
  }
}

int CDrawDoc::SetFigState(int index, int kind, int state) {
  ++m_nChangeCounter;
  if (IsEntityKind(kind)) {
    tagFIGHEADS* head = GetFigAt(index, kind);
    if (state == 1) {
      // An entity whose partial drawing was deleted meanwhile comes back
      // in the sheet's, never in one that is gone.
      const tagSUBFIG* subfig = m_Subfigs.Find(head->subfig);
      if (head->subfig > 0 && (!subfig || subfig->state < 0)) {
        head->subfig = 0;
      }
      // An item whose text format is gone comes back with format 0 rather
      // than staying lost.
      tagTEXTATTR* attr = nullptr;
      switch (kind) {
        case FIG_TEXT:
          attr = &m_Texts[index].attr;
          break;
        case FIG_DIM:
          if (m_Dims[index].value) attr = &m_Dims[index].text;
          break;
        case FIG_ANGDIM:
          if (m_AngDims[index].value) attr = &m_AngDims[index].text;
          break;
        case FIG_LEADER:
          if (m_Leaders[index].text.text) attr = &m_Leaders[index].text;
          break;
        case FIG_BALLOON:
          if (m_Balloons[index].text.text) attr = &m_Balloons[index].text;
          break;
        default:
          break;
      }
      if (attr && attr->format != 0) {
        const tagTEXTFORMAT* format = m_TextFormats.Find(attr->format);
        if (!format || format->state < 0) {
          attr->format = 0;
          TextRecomputeWidth(attr, nullptr);
        }
      }
    }
    head->state = state;
    return 1;
  }
  switch (kind) {
    case FIG_TEXTFORMAT:
      m_TextFormats.At(index).state = state;
      return 1;
    case FIG_GROUP:
      GetGroupByNumber(index)->state = state;
      return 1;
    case FIG_PART:
      GetPartByNumber(index)->state = state;
      return 1;
    default:
      return 0;
  }
}

int CDrawDoc::GetFigState(int index, int kind) {
  tagFIGHEADS* h = GetFigAt(index, kind);
  return h ? h->state : -1;
}

int CDrawDoc::SetFigStateSafe(int index, int kind, int state) {
  try {
    return SetFigState(index, kind, state);
  } catch (const std::invalid_argument&) {
    return 0;
  }
}

int CDrawDoc::FigStateOrNone(int index, int kind) {
  try {
    tagFIGHEADS* h = GetFigAt(index, kind);
    return h ? h->state : -1;
  } catch (const std::invalid_argument&) {
    return -1;
  }
}

void CDrawDoc::SetPolylineState(int index, int state) {
  ++m_nChangeCounter;
  tagFIGPOLY& poly = m_Polylines.At(index);
  int first, end;
  if (SegmentRange(&poly, &first, &end)) {
    const int count = end - first;
    tagFIGGROUP* group = poly.head.link >= 1 ? m_Groups.Find(poly.head.link - 1) : nullptr;
    if (group) {
      if (state == -1) FigGroupRemoveMember(index, FIG_POLYLINE, group);
      else if (!FigGroupHasMember(group, index, FIG_POLYLINE))
        FigGroupAddMember(FIG_POLYLINE, group, index);
    }
    // Taken apart, the segments become free lines.  The lines made the
    // first time are kept when the polyline is put together again, so that
    // a redo brings back the very lines the later records of its step name.
    auto it = m_FreedLines.find(index);
    const bool reuse = it != m_FreedLines.end() && it->second.firstSegment == first &&
                       it->second.count == count &&
                       m_Lines.Has(it->second.firstLine + count - 1);
    if (state == -1) {
      int firstLine = reuse ? it->second.firstLine : m_Lines.Size();
      for (int k = 0; k < count; ++k) {
        tagFIGLINE line;
        FigInitLine(&line);
        line.head = poly.head;
        line.head.state = 1;
        line.line = tagBLINE{poly.points[static_cast<std::size_t>(k)],
                             poly.points[static_cast<std::size_t>(k) + 1]};
        if (reuse) {
          m_Lines[firstLine + k] = line;
          NoteFigChange(FIG_LINE, firstLine + k);
        } else {
          const int li = m_Lines.Append(line);
          if (k == 0) firstLine = li;
          NoteFigChange(FIG_LINE, li);
        }
      }
      m_FreedLines[index] = FreedLines{first, firstLine, count, true};
      if (group)
        for (int k = 0; k < count; ++k)
          if (!FigGroupHasMember(group, firstLine + k, FIG_LINE))
            FigGroupAddMember(FIG_LINE, group, firstLine + k);
    } else if (reuse) {
      FreedLines& f = it->second;
      f.active = false;
      for (int k = 0; k < count; ++k) {
        tagFIGLINE& line = m_Lines[f.firstLine + k];
        line.head.state = -1;
        // Dead, they are no group's members: a later count of the group's
        // new records must not take them in.
        line.head.link = 0;
        if (group) FigGroupRemoveMember(f.firstLine + k, FIG_LINE, group);
        NoteFigChange(FIG_LINE, f.firstLine + k);
      }
    }
  }
  poly.head.state = state;
}

void CDrawDoc::BeginStepIfNeeded(bool bModified) {
  SettleFigIndex();
  if (m_nStepGuards > 0 && m_bStepBegun) return;
  if (bModified) SetModifiedFlag();
  ++m_nUndoStep;
  if (m_nStepGuards > 0) m_bStepBegun = true;
}

int CDrawDoc::AddUndoRecord(int kind, int index, int op) {
  SettleFigIndex();
  // The log names free lines only: a segment whose polyline was taken apart
  // is logged as the line it was made into; one of a whole polyline is no
  // line to log.
  if (kind == FIG_LINE && index >= kSegmentBase) {
    index = FreedLineOf(index);
    if (index < 0) throw std::invalid_argument("undo record names a polyline's segment");
  }
  // A record naming nothing is refused before anything changes.
  if (op == UNDO_DELETED && !ItemExists(kind, index))
    throw std::invalid_argument("undo record names no item");
  try {
    m_UndoLog.resize(static_cast<std::size_t>(std::clamp(m_nUndoPos, 0, UndoEnd())));
    // Room for the record before anything changes; the log grows
    // geometrically so that logging stays amortised O(1).
    if (m_UndoLog.size() == m_UndoLog.capacity())
      m_UndoLog.reserve(std::max<std::size_t>(64, 2 * m_UndoLog.size()));
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return 0;
  }
  BeginStepIfNeeded(true);
  ++m_nChangeCounter;
  tagUNDOREC r;
  r.step = m_nUndoStep;
  r.op = static_cast<std::uint16_t>(op);
  r.kind = kind;
  r.index = index;
  if (op == UNDO_DELETED) SetFigState(index, kind, -1);
  m_UndoLog.push_back(r);
  m_nUndoPos = UndoEnd();
  if (kind < FIG_GROUP) m_bChanged = true;
  return UndoEnd();
}

int CDrawDoc::NewGroupStep() {
  UndoStepGuard step(*this);
  int g = NewGroup();
  if (g <= 0) {
    BeginStepIfNeeded(false);
    return 0;
  }
  AddUndoRecord(FIG_GROUP, g, UNDO_ADDED);
  return g;
}

bool CDrawDoc::ContinueUndoStep() {
  if (m_nStepGuards == 0 || m_nUndoStep == 0 || m_nUndoPos != UndoEnd()) return false;
  m_bStepBegun = true;
  return true;
}

void CDrawDoc::EndUndoStep() {
  if (m_nStepGuards == 0 || !m_bStepBegun) return;
  m_bStepBegun = false;
  ++m_nChangeCounter;
}

int CDrawDoc::RecordChange(int kind, int op, int index) {
  if (kind == FIG_LINE && index >= kSegmentBase) {
    const int freed = FreedLineOf(index);
    if (freed >= 0) index = freed;
  }
  if (m_pUndoObserver != &m_defUndoObserver) {
    UndoChange c;
    c.op = op;
    c.kind = kind;
    c.index = index;
    c.oldState = FigStateOrNone(index, kind);
    c.newState = op == UNDO_DELETED ? -1 : c.oldState;
    c.shown = op == UNDO_ADDED;
    m_pUndoObserver->OnUndoChange(*this, UndoPhase::Record, c);
  }
  return AddUndoRecord(kind, index, op);
}

int CDrawDoc::RecordReplace(int kind, int oldIndex, int newIndex) {
  UndoStepGuard step(*this);
  RecordChange(kind, UNDO_DELETED, oldIndex);
  RecordChange(kind, UNDO_ADDED, newIndex);
  return 0;
}

bool CDrawDoc::CanUndo() const { return m_nUndoStep > 0 && m_nUndoStep > m_Cmd.undoMark; }

int CDrawDoc::FirstLiveHatch() const {
  for (int i = 0; i < m_Hatches.Count(); ++i)
    if (m_Hatches[i].head.state >= 0) return i;
  return -1;
}

int CDrawDoc::LastLiveHatch() const {
  for (int i = m_Hatches.Count() - 1; i >= 0; --i)
    if (m_Hatches[i].head.state >= 0) return i;
  return -1;
}

void CDrawDoc::ApplyUndoRecord(const tagUNDOREC& r, bool bUndo, bool bReselect) {
  const int kind = r.kind, index = r.index;
  ++m_nChangeCounter;
  const bool hatchOk = m_Hatches.Has(index) && index < m_Hatches.Count();
  const UndoPhase phase = bUndo ? UndoPhase::Undo : UndoPhase::Redo;
  UndoChange c;
  c.op = r.op;
  c.kind = kind;
  c.index = index;
  switch (r.op) {
    case UNDO_DELETED:
    case UNDO_ADDED: {
      // Undo of a deletion and redo of a creation bring the item back.
      const bool restore = (r.op == UNDO_DELETED) == bUndo;
      // The state before is looked up only for someone listening.
      const bool observed = m_pUndoObserver != &m_defUndoObserver;
      if (observed && IsEntityKind(kind)) c.oldState = FigStateOrNone(index, kind);
      if (!SetFigStateSafe(index, kind, restore ? 1 : -1)) return;
      if (!observed) return;
      c.newState = restore ? 1 : -1;
      c.shown = restore;
      c.reselect = bUndo && restore && bReselect;
      m_pUndoObserver->OnUndoChange(*this, phase, c);
      return;
    }
    case UNDO_HATCH_TO_FRONT:
      if (!hatchOk) return;
      if (bUndo) {
        for (int j = LastLiveHatch(); j > index;) {
          int k = HatchSwapPrevious(j);
          if (k < 0) break;
          j = k;
        }
      } else {
        for (int j = index; j >= 0;) j = HatchSwapNext(j);
      }
      break;
    case UNDO_HATCH_TO_BACK:
      if (!hatchOk) return;
      if (bUndo) {
        for (int j = FirstLiveHatch(); j >= 0 && j < index;) {
          int k = HatchSwapNext(j);
          if (k < 0) break;
          j = k;
        }
      } else {
        for (int j = index; j >= 0;) j = HatchSwapPrevious(j);
      }
      break;
    case UNDO_HATCH_FORWARD:
      if (hatchOk) HatchSwapNext(index);
      break;
    case UNDO_HATCH_BACKWARD:
      if (hatchOk) HatchSwapPrevious(index);
      break;
    case UNDO_POLYLINE_SPLIT:
      if (!m_Polylines.Has(index)) return;
      // Undo re-forms the polyline, redo dissolves it again.
      c.oldState = m_Polylines[index].head.state;
      SetPolylineState(index, bUndo ? 1 : -1);
      c.newState = bUndo ? 1 : -1;
      c.shown = bUndo;
      c.reselect = bUndo && bReselect;
      break;
    default:
      break;
  }
  m_pUndoObserver->OnUndoChange(*this, phase, c);
}

void CDrawDoc::UndoStep(bool bReselect) {
  SettleFigIndex();
  if (!CanUndo()) return;
  const int step = m_nUndoStep;
  m_pUndoObserver->OnUndoStepBegin(*this, UndoPhase::Undo);
  for (int i = std::min(m_nUndoPos, UndoEnd()) - 1; i >= 0; --i) {
    const tagUNDOREC r = m_UndoLog[static_cast<std::size_t>(i)];
    if (r.step != step) break;
    ApplyUndoRecord(r, true, bReselect);
    m_nUndoPos = i;
  }
  --m_nUndoStep;
  // Records logged after this under a guard that is still open begin a
  // step of their own.
  m_bStepBegun = false;
  m_pUndoObserver->OnUndoStepEnd(*this, UndoPhase::Undo);
  if (Settings().checkLayersPerOp) UpdateLayersInUse(true);
}

void CDrawDoc::CancelSelectionOrUndo() {
  if (m_pPick->HasPickedEntities(*this)) m_pPick->ClearAllPicks(*this, true);
  else UndoStep(false);
}

int CDrawDoc::TrimUndoLog() {
  int result = m_nUndoStep;
  const int pos = std::clamp(m_nUndoPos, 0, UndoEnd());
  if (pos < UndoEnd()) result = m_UndoLog[static_cast<std::size_t>(pos)].step - 1;
  m_UndoLog.resize(static_cast<std::size_t>(pos));
  return result;
}

void CDrawDoc::ClearUndoLog() {
  std::vector<tagUNDOREC>().swap(m_UndoLog);
  m_nUndoPos = 0;
  m_nUndoStep = 0;
  m_bStepBegun = false;
}

void CDrawDoc::OnEditRedo() {
  SettleFigIndex();
  m_pPainter->BeginViewDraw(*this);
  if (m_Cmd.command == 0 && m_pPick->HasPickedEntities(*this)) m_pPick->ClearAllPicks(*this, true);
  // Only a step that is there to redo advances the counter.
  const int next = m_nUndoStep + 1;
  if (m_nUndoPos >= 0 && m_nUndoPos < UndoEnd() &&
      m_UndoLog[static_cast<std::size_t>(m_nUndoPos)].step == next) {
    m_nUndoStep = next;
    m_bStepBegun = false;
    m_pUndoObserver->OnUndoStepBegin(*this, UndoPhase::Redo);
    while (m_nUndoPos < UndoEnd()) {
      const tagUNDOREC r = m_UndoLog[static_cast<std::size_t>(m_nUndoPos)];
      if (r.step != next) break;
      ApplyUndoRecord(r, false, false);
      ++m_nUndoPos;
    }
    m_pUndoObserver->OnUndoStepEnd(*this, UndoPhase::Redo);
  }
  m_pPainter->EndViewDraw(*this);
  m_Cmd.canUndo = m_nUndoStep > m_Cmd.undoMark;
  if (Settings().checkLayersPerOp) UpdateLayersInUse(true);
}

bool CDrawDoc::OnUpdateEditRedo() const { return m_Cmd.step <= 1 && m_nUndoPos < UndoEnd(); }

void CDrawDoc::OnEditUndo() {
  const bool alt = m_pApp->IsAltKeyDown();
  m_pPainter->BeginViewDraw(*this);
  if (m_Cmd.snapPending) {
    m_pApp->InvalidateSnapMarker(*this);
    m_Cmd.snapPending = false;
    m_pPainter->EndViewDraw(*this);
    return;
  }
  if (m_Cmd.capture) {
    m_Cmd.capture = false;
    m_Cmd.dragMode = m_Cmd.command != 0 ? 13 : 0;
  } else {
    UndoDispatch d = UndoDispatchLookup(m_Cmd.family, m_Cmd.command, alt, m_Cmd.lineSymbolMode);
    // The selection first, then the newest step of the log.
    auto documentUndo = [this] {
      if (m_pPick->HasPickedEntities(*this)) m_pPick->ClearAllPicks(*this, true);
      else UndoStep(false);
    };
    // At a command's first step the undo reaches every earlier step of the
    // drawing: the command's routine takes its step back with the whole
    // log open to it, and when it has nothing of its own to take back the
    // document's undo runs.
    const bool firstStep = m_Cmd.step <= 1;
    switch (d.kind) {
      case UndoDispatch::Idle:
        documentUndo();
        break;
      case UndoDispatch::AreaZoom:
        m_Cmd.capture = false;
        m_pApp->RestoreSuspendedCommand(*this);
        break;
      case UndoDispatch::Routine: {
        if (!firstStep) {
          m_pApp->RunStepRoutine(*this, d.routine, d.event);
          break;
        }
        const int command = m_Cmd.command, step = m_Cmd.step, undoStep = m_nUndoStep;
        const int undoPos = m_nUndoPos;
        const std::uint64_t changes = ChangeCounter();
        const bool picked = m_pPick->AnythingPicked(*this);
        const int mark = m_Cmd.undoMark;
        m_Cmd.undoMark = 0;
        m_pApp->RunStepRoutine(*this, d.routine, d.event);
        const bool untouched = m_Cmd.command == command && m_Cmd.step == step &&
                               m_nUndoStep == undoStep && m_nUndoPos == undoPos &&
                               ChangeCounter() == changes &&
                               m_pPick->AnythingPicked(*this) == picked;
        if (untouched && m_Cmd.undoMark == 0) documentUndo();
        // The routine may have set a mark of its own.
        if (m_Cmd.undoMark == 0) m_Cmd.undoMark = mark;
        break;
      }
      case UndoDispatch::None:
        if (firstStep) documentUndo();
        break;
    }
    // Steps undone below the command's start are no longer before it.
    if (m_Cmd.command != 0 && m_Cmd.undoMark > m_nUndoStep) m_Cmd.undoMark = m_nUndoStep;
  }
  m_Cmd.canUndo = m_Cmd.undoMark < m_nUndoStep;
  m_pPainter->EndViewDraw(*this);
}

bool CDrawDoc::OnUpdateEditUndo() const {
  // Enabled only when the undo will do something: take back a pending snap
  // point or a drag, step a command back beyond its first step, drop the
  // selection or undo a step of the log.
  if (m_Cmd.snapPending || m_Cmd.capture) return true;
  if (m_Cmd.command == 1 || m_Cmd.command == 2) return m_Cmd.canUndo;
  if (m_Cmd.command != 0 && m_Cmd.step > 1) return true;
  return m_nUndoStep > 0 || m_pPick->AnythingPicked(*this);
}

}  // namespace tv
