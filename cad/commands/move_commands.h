#pragma once
// The move and copy commands: free, relative, rotate, mirror (about a
// picked line, two points or a point) and scale moves with their copy
// twins, rotate and scale by points, parallel move, angle move, shear and
// the rectangle copy.  Each collects a selection (or takes the current
// one), asks for its reference points and hands one transform to the
// session's transform engine (SelectionTransform); copies keep the sources
// selected and continue their series on the next execution.  Every
// operation is one undo step.
//
//   MoveCommands moves(engine, snap, selection, transform);
//   moves.Register(docCommands);
//   moves.NudgeRelativeMove(VK_LEFT);   // Ctrl+arrow of the view

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/engine/pick_list.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class SelectionTransform;
struct DragDisplayFields;
struct OptionValues;

// The commands' option values are fields of the program's option values
// (OptionValues) that the option bar shows and reads back.  Lengths are in
// the user's length unit, angles in degrees.
//   copyCount            "数" 1233: copies per execution
//   freeMoveAngle        1230 of the free move: the placed figures' turn
//   freeMoveScale[2]     1573 of the free move
//   bMoveOrigin          1414 "原点": the origin is clicked separately
//   prevRelativePair[2]  the last free displacement ("＝" takes it)
//   relativePair[2]      1631 "XY座標"
//   bRotationAngle       1604: by the typed angle (1) or by points (0)
//   rotationAngle        1230 of the rotate bar
//   bScaleRatio          1823: by the typed factors (1) or by points (0)
//   scaleRatio[2]        1573 of the scale bar
//   bScaleXyEqual        1824 "XY等倍"
//   nMirrorKind          0 line, 1 two points, 2 point
//   moveDistance         1222 of the parallel move
//   shearAngle           1424
//   nShearDirection      1421 "X方向" (0) / 1422 "Y方向" (1)
//   bRectCopyOrigin      1414 of the rectangle copy

// More copies than this in one execution are not made: the count is cut
// down to it and the status bar says so.
inline constexpr int kMaxMoveCopies = 1000;

// The option values back at their defaults (tests).
void ResetMoveOptions(OptionValues& o);

// The factors of a scale by points: for each axis (in the frame turned by
// axisAngle degrees) the cursor's offset from the origin over the
// reference point's, 0 when the reference offset is under 0.001; both 0
// give 1, 1; one 0 becomes the other's absolute value when uniform, else
// 1; with uniform and both non-zero both take the one of larger absolute
// value.
void ScaleFactorsByPoints(const tagBPOINT& origin, const tagBPOINT& ref, const tagBPOINT& cursor,
                          bool uniform, double axisAngle, double* fx, double* fy);

// The translation of the parallel move: F the foot of the click on the
// reference line, G the foot of F on the moved line; the point at distance
// (drawing units) from F toward G, minus G (0 when F and G coincide).
tagBPOINT ParallelMoveVector(const tagBLINE& reference, const tagBLINE& moved,
                             const tagBPOINT& click, double distance);

// The turn of the angle move about the foot of the rotation point on the
// picked line, in degrees (0 when the lines are parallel or the turn is
// under 0.001).
double AngleMoveTurn(const tagBLINE& reference, const tagBPOINT& refClick, const tagBLINE& picked,
                     const tagBPOINT& pivot, tagBPOINT* pivotFoot);

struct MoveCommandHooks {
  // The option bar's current values into the program's option values.
  // Unset: the values stay as they are.
  std::function<void()> takeOptions;
  // The drag display's fields (the reference point of the by-points
  // previews, the scale's keep-proportion setting); null: none.
  DragDisplayFields* dragFields = nullptr;
  // Writes the selection (or the entities inside a rectangle) relative to
  // origin into the copy file that "図形貼り付け" reads: the figure-text
  // writer.  Unset: no file is written and the rectangle copy is disabled.
  std::function<bool(const tagBPOINT& origin)> writeCopyFile;
  std::function<bool(const tagBPOINT& corner1, const tagBPOINT& corner2, const tagBPOINT& origin)>
      writeRectCopyFile;
  // Shows or hides a control of the shown option strip ("連続" of the free
  // copy, "実行" of the relative move).  Unset: the strip stays as built.
  std::function<void(int id, bool show)> showOptionItem;
};

class MoveCommands : public CommandSet {
 public:
  MoveCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
               SelectionTransform& transform);

  MoveCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Ctrl with an arrow key (VK_LEFT … VK_DOWN) while the relative move runs
  // at step 2 or later: the selection moves by the bar's X or Y offset in
  // the key's direction.  False when the key is not the relative move's.
  bool NudgeRelativeMove(int vk);

  // The option-bar buttons: "連続" of the free copy, "実行" of the
  // relative move and copy, "実行" of the rotate copy.
  void OnFreeMoveRepeat();
  void OnRelativeExecute();
  void OnRotateCopyExecute();

 private:
  // ---- handlers
  void BeginSelecting(int command, int prompt);
  void OnRotate(bool copy);
  void OnScale(bool copy);
  void OnMirror(bool copy);
  void OnParallelMove();
  void OnAngleMove();
  void OnShear();
  void OnRectCopy();

  // ---- shared cores
  void RunFreeMoveCopy(int count, int event);
  void RunRelativeMoveCopy(int event, int count);
  void RunRotateMoveCopy(int event, int count);
  void RunRotatePointsMoveCopy(int event, int count);
  void RunMirrorMoveCopy(int event, int count);
  void RunTwoPointMirrorMoveCopy(int event, int count);
  void RunPointMirrorMoveCopy(int event, int count);
  void RunScaleMoveCopy(int event, int count);
  void RunScalePointsMoveCopy(int event, int count);
  // The prompts of a transform made by one click after the selection: the
  // selection's (move, copy) and the click's (move, copy, drag mode).
  struct OneClickPrompts {
    int moveSelect, copySelect, move, copy, dragMode;
  };
  // Selection, back and click of the scale by factors and the mirrors:
  // matrixAtClick fills the operation's matrix (initialised) from the
  // click, false when the click makes none.
  void RunOneClickTransform(int event, int count, const OneClickPrompts& prompts,
                            const std::function<bool(tagGEOMATRIX*)>& matrixAtClick);
  // The prompts of the transforms by points (rotate, scale): for the origin,
  // the reference point and the target point with its drag mode.
  struct PointsPrompts {
    int originMove, originCopy, refMove, refCopy, targetMove, targetCopy, targetDrag;
  };
  // Step 1 (the selection, then the selection's box and the origin's
  // prompt); false at the later steps.
  bool PointsSelectionStep(int event, int first, const PointsPrompts& prompts);
  // The events the series transforms by values (relative, rotate by an
  // angle) share: the selection step (then the prompt of step 2), back
  // from step 2 and the finish (a restart once the series has begun).
  // False for the events left to the command: back from a later step and
  // the points and executions from step 2 on.
  bool SeriesSelectionEvent(int event, int first, int movePrompt, int copyPrompt, int dragMode);
  // Back from steps 2 to 4; false at a later step (nothing done).
  bool BackInPointSteps(int first, const PointsPrompts& prompts);
  // Step 2: the origin taken and marked; step 3 follows.
  void TakePointsOrigin(const tagBPOINT& p, const PointsPrompts& prompts);
  // Step 3: the reference point taken and marked (false on the origin);
  // TakePointsTarget then goes on to step 4.
  bool TakePointsReference(const tagBPOINT& p);
  void TakePointsTarget(const PointsPrompts& prompts);
  void StepParallelMove(int event);
  void StepAngleMove(int event);
  bool ReferenceLineEvent(int event, int prompt, bool remark);
  void StepShear(int event);
  void StepRectCopy(int event);

  // ---- helpers
  bool IsCopy() const;
  int CopyCount();
  bool HasSelection();
  // The transform engine's TransformSelection, and the view drawn anew
  // after a move.
  int Transform(const tagGEOMATRIX* m, int count, int linkFilter, bool newStep);
  std::vector<tagFIGREF> PickedEntities();
  void Reselect(const std::vector<tagFIGREF>& refs);
  void SelectPrevious();
  // The selection step: event 1 with a selection goes on; 0 clears the
  // selection or undoes.  True when the routine should go on with the
  // event at step 2.
  bool SelectionStep(int event, int prompt);
  void SelectionPrompt(int prompt);
  // The picks cleared and the command back at its selection step.
  void RestartSelection(int prompt);
  // Runs the engine; after a copy reselects the sources and advances the
  // step by the copies made, after a move returns to step 1.  False when
  // the engine failed (nothing else changes).
  bool Apply(const tagGEOMATRIX* m, int count, int prompt);
  // Apply for the next of a series: true when a copy was made, the step
  // then past the copies made.
  bool ApplySeriesStep(const tagGEOMATRIX* m, int n, int prompt, bool copy);
  // Takes the last copies of the series back: the sources selected again,
  // the step where it was before them.
  void BackInSeries(int prompt);
  void ShowSelectionBox();
  void PromptFor(int movePrompt, int copyPrompt, int total, int dragMode);
  void HighlightReference();
  void DropReference();
  int PickLine(int mask, int* kind, tagBLINE* line);
  bool SelectOne(int kind, int index);
  void SetDragRef(const tagBPOINT& p);
  // "連続" only while the free copy waits for a further copy; "実行" only
  // where the relative move or copy can execute.
  void ShowStripButtons();

  SelectionTransform& m_transform;
  MoveCommandHooks m_hooks;
  // The operation's origin, reference point and the last relative offsets.
  tagBPOINT m_origin{0, 0};
  tagBPOINT m_ref{0, 0};
  double m_relLast[2] = {0, 0};
  // The drawing scale when the selection was made (free move).
  double m_selScale = 1.0;
  // The reference line of the parallel and angle moves and its click.
  bool m_hasRefLine = false;
  int m_refIndex = -1;
  tagBLINE m_refLine{};
  tagBPOINT m_refClick{0, 0};
  // The first corner of the shear and the rectangle copy.
  tagBPOINT m_corner{0, 0};
  tagBPOINT m_corner2{0, 0};
  // The entities of the last move (reselected when it is taken back).
  std::vector<tagFIGREF> m_moved;
  // The step before each execution of the running copy series.
  std::vector<int> m_series;
  // The step runs for a selection held when the command began.
  bool m_held = false;
  // The free placement turns by the axis angle first.
  bool m_axisTurn = false;
  // The angle of the rotate copy by points.
  double m_angle = 0;
};

}  // namespace tv
