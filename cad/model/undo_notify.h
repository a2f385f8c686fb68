#pragma once
// What the undo log tells the parts that show the drawing.  The log itself
// never draws or picks: logging a change through a Record…Change function,
// and replaying a step (undo or redo), announce each change to the
// document's undo observer (CDrawDoc::SetUndoObserver), which the engine
// turns into redraws and pick-list updates (cad/engine/undo_view_sync.h).

namespace tv {

class CDrawDoc;

// Why a change happens.
enum class UndoPhase {
  Record,  // a command logs it (the Record…Change functions)
  Undo,  // a step is undone
  Redo,  // a step is redone
};

// One changed item.
struct UndoChange {
  int op = 0;  // UNDO_* of the record
  int kind = 0;  // FIG_* kind bit, FIG_TEXTFORMAT, FIG_GROUP or FIG_PART
  int index = 0;  // index in its store (groups and parts: the number)
  int oldState = 0;  // the item's state before the change
  int newState = 0;  // and after it (both 0 for draw-order changes)
  bool shown = false;  // the item is to be drawn (else erased)
  bool reselect = false;  // an undone deletion whose item goes back into the pick list
};

class IUndoObserver {
 public:
  virtual ~IUndoObserver() = default;
  // A replayed step begins and ends (not sent for steps that are logged).
  virtual void OnUndoStepBegin(CDrawDoc&, UndoPhase) {}
  virtual void OnUndoStepEnd(CDrawDoc&, UndoPhase) {}
  // One item changed.  Kinds: UNDO_DELETED and UNDO_ADDED change an
  // item's state; the UNDO_HATCH_* ops change the hatches' draw order;
  // UNDO_POLYLINE_SPLIT dissolves (newState -1) or re-forms (1) a polyline
  // and its segment lines; any other op is unknown (show everything anew).
  virtual void OnUndoChange(CDrawDoc&, UndoPhase, const UndoChange&) {}
};

}  // namespace tv
