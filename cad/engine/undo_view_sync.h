#pragma once
// The view's side of the undo log: the changes the document announces
// while a command logs them and while a step is undone or redone
// (IUndoObserver) become redraws through the document's painter (the entity
// drawer) and pick-list updates through its pick host (the selection's pick
// lists).
//
// A session holds one for its document; constructing it connects it and
// destroying it disconnects it:
//
//   UndoViewSync undoSync{doc};   // declared after the document

#include "cad/model/draw_doc.h"

namespace tv {

class UndoViewSync : public IUndoObserver {
 public:
  explicit UndoViewSync(CDrawDoc& doc);
  ~UndoViewSync() override;
  UndoViewSync(const UndoViewSync&) = delete;
  UndoViewSync& operator=(const UndoViewSync&) = delete;

  void OnUndoStepBegin(CDrawDoc&, UndoPhase) override {}
  void OnUndoStepEnd(CDrawDoc&, UndoPhase) override {}
  void OnUndoChange(CDrawDoc& doc, UndoPhase phase, const UndoChange& c) override;

 private:
  CDrawDoc& m_doc;
};

// Connects `sync` to `doc` again (after the document's observer was reset).
inline void ConnectUndoNotifications(CDrawDoc& doc, UndoViewSync& sync) {
  doc.SetUndoObserver(&sync);
}

}  // namespace tv
