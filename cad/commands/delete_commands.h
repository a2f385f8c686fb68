#pragma once
// The delete and cut commands of the editing family.
//
// "図形削除" deletes the picked entities: started with a selection it
// deletes it at once, else each pick or range is deleted as it is made
// (one undo step each; the step back brings the last one back); Enter with
// nothing picked ends it.  It interrupts the running command, which takes
// over again when it ends.  "すべて削除" empties the drawing after asking
// (string 588) and empties the undo log.  "図形切り取り" cuts at a
// rectangle of two corners: inside (CutOutside 0) it deletes what lies
// wholly inside and trims what crosses the border (one undo step); outside
// (1) it keeps only what lies inside, through the figure file, after an
// automatic backup, and empties the undo log.
//
//   DeleteCommands del(engine, snap, selection);
//   del.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;

// Command ids of the family without a symbol of their own.
inline constexpr int kCmdDeleteAll = 32945;  // "すべて削除"
inline constexpr int kCmdSplitDisplayDelete = 33482;  // "削除" of the split display

struct DeleteCommandHooks {
  // The strip's values into the cut settings (EditSettings).  Unset: they
  // stay as they are.
  std::function<void()> takeOptions;
  // The split display's step routine (layer, layer-group or partial-drawing
  // split display) with an event.  Unset: the split display's delete does
  // nothing.
  std::function<void(int event)> splitDisplayStep;
  // Deletes the view's selected embedded object; true when there was one.
  // Unset: there never is.
  std::function<bool()> deleteEmbeddedObject;
  // The picked parts made groups (attribute command "部品をグループ化") in
  // the caller's undo step; false when that failed.  Unset: a part that
  // crosses the border is left as it is, also with CutAllFigures.
  std::function<bool()> groupPickedParts;
  // The picked dimensions, angular dimensions, leaders and balloons
  // dissolved into plain entities, and the picked hatches turned into their
  // pattern lines, in the caller's undo step; false when that failed.
  // Unset: those crossing the border are left as they are (those wholly
  // inside are deleted).
  std::function<bool()> explodePickedDimensions;
  std::function<bool()> convertPickedHatchesToLines;
  // The outside cut: writes what lies inside the closed outline (5 points)
  // to the copy file (all: parts too, as groups); false when it could not.
  std::function<bool(const tagBPOINT outline[5], bool all)> copyRectToFigureFile;
  // Reads the copy file back, placed where its figures were, into a
  // staging drawing and, only when that succeeded, puts its figures in
  // place of the document's (partial drawings stay); false: nothing
  // changed.
  std::function<bool()> replaceFiguresFromCopyFile;
  // Clears the reference overlay of "すべて削除".  Unset: nothing.
  std::function<void()> clearReferenceOverlay;
};

class DeleteCommands : public CommandSet {
 public:
  DeleteCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  DeleteCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Deletes every live picked entity (the lists from the last item to the
  // first: lines, polylines, circles, ellipses, picked points, texts,
  // dimensions, angular dimensions, leaders, balloons, hatches, curves),
  // then empties the pick lists.  The deletions join the caller's open
  // undo step, else they form one of their own.  Returns 0 when something
  // was deleted, else newStep unchanged.
  int DeletePicked(int newStep);

  // The inside cut at the rectangle of two corners (turned by the axis
  // angle when that is on): parts wholly inside go whole; with all, parts
  // that cross are made groups; then everything wholly inside is deleted,
  // what crosses is dissolved where it must be and trimmed.  Logs into the
  // caller's undo step; *newStep becomes 0 when anything changed.  False
  // when a dissolve or an append failed (what was done stays logged).
  bool CutByRectangle(int* newStep, bool all, const tagBPOINT& first, const tagBPOINT& second);

  // Whether 32887 shows checked (it is the running command).
  bool OnUpdateDeleteFigures() const;

 private:
  void OnDeleteFigures();
  void OnSplitDisplayDelete();
  void OnDeleteAll();
  void OnCutFigures();
  void StepDeleteFigures(int event);
  void StepCutFigures(int event);
  void DeletePrompt();
  void CutPrompt();
  void CutOutside(const tagBPOINT& second);
  void ClearTempLines();

  DeleteCommandHooks m_hooks;
  tagBPOINT m_firstCorner{0, 0};
};

}  // namespace tv
