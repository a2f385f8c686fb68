#pragma once
// Partial drawings and scale areas: the settings dialog's command (33209),
// the choice of the write partial drawing (33436), the show commands
// (33438-33440), moving a partial drawing with its entities (33207), moving
// its base point (33208), moving entities into the write partial drawing
// (33210), and the scale-area commands (32934 add, 33380 move, 33381
// resize, 32935 delete, 32951 show).  The record rules are in
// cad/layers/subfig_ops.h and scale_area_ops.h; the dialogs come through
// the hooks.
//
//   SubfigCommands subfigs(engine, snap, selection);
//   subfigs.Hooks().runSettingsDialog = ...;
//   subfigs.Register(docCommands);
#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CommandMap;
class SubfigDialogModel;
struct DimSettings;
struct DisplayState;
struct DragDisplayFields;

// The scale dialog of a new scale area: in, the axis angle (degrees) and
// the coordinate system (0 mathematical, 1 surveying) a new partial drawing
// takes; out, the area's scale (already the reciprocal for "倍尺") and the
// partial drawing it is bound to (-1 none).
struct ScaleAreaDlgData {
  double axisAngle = 0;
  int coordSystem = 0;
  double scale = 0;
  int subfig = -1;
};

struct SubfigHooks {
  // The option bar's current values into the program's option values.
  std::function<void()> takeOptions;
  // "Write_Layer": the write partial drawing stays shown.
  std::function<bool()> keepWriteLayer;
  // 33209: runs the settings dialog over the model until it is closed (by
  // any means: Escape and the close box end it like the buttons do).
  std::function<void(SubfigDialogModel&)> runSettingsDialog;
  // 33436: the write-partial-drawing list; the chosen index or -1.  The
  // list may toggle shown flags (ToggleSubfigShown); it sets *shownChanged.
  std::function<int(bool* shownChanged)> runSelectDialog;
  // The scale dialog of a new area; 1 OK, 2 Cancel.
  std::function<int(ScaleAreaDlgData&)> runScaleDialog;
  // The program's display state (its show-scale-areas flag); null: none.
  DisplayState* display = nullptr;
  // The drag display's fields (the move preview's box), or null.
  DragDisplayFields* dragFields = nullptr;
  // The status bar's paper and scale panes shown anew.
  std::function<void()> updatePaperScalePanes;
};

// Transforms every live entity of partial drawing `subfig` by m, as one
// undo step; false when an append failed.
bool TransformSubfigEntities(CDrawDoc& doc, const DimSettings& dim, int subfig,
                             const tagGEOMATRIX& m);

class SubfigCommands : public CommandSet {
 public:
  SubfigCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  SubfigHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The partial drawing the move commands work on.
  int MovePart() const { return m_movePart; }
  void SetMovePart(int n) { m_movePart = n; }
  // The area last created, moved, resized or deleted (-1 none).
  int LastArea() const { return m_lastArea; }

  void OnPartialDrawingSettings();
  void OnSelectWritePartialDrawing();
  void OnShow(int how);  // 0 invert, 1 write only, 2 all
  void OnMovePartialDrawing();
  void OnMovePartialDrawingBase();
  void OnPartialDrawingAttributes();
  void OnScaleArea();
  void OnMoveScaleArea();
  void OnResizeScaleArea();
  void OnDeleteScaleArea();
  void OnShowScaleAreas();

  // The cursor at world point p while scale areas are shown: the area under
  // it gives the current scale and, when bound to another live partial
  // drawing, makes that the write partial drawing; leaving the areas gives
  // back the scale that was current before.  True when the scale changed.
  bool TrackScaleArea(const tagBPOINT& p);

 private:
  bool KeepWriteLayer() const { return m_hooks.keepWriteLayer && m_hooks.keepWriteLayer(); }
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  void Refresh();
  void StepMovePartialDrawing(int event);
  void StepMovePartialDrawingBase(int event);
  void StepScaleArea(int event);
  void StepMoveScaleArea(int event);
  void StepResizeScaleArea(int event);
  void StepDeleteScaleArea(int event);
  void BeginArea(int command, int prompt, int drag);
  void ToggleLastArea();

  SubfigHooks m_hooks;
  int m_movePart = 0;
  int m_lastArea = -1;
  tagBPOINT m_first{0, 0};  // add: the first corner
  int m_area = -1;  // move and resize: the area picked in step 1
  int m_fixedCorner = 0;  // resize: the corner kept
  int m_trackArea = -1;  // the area under the cursor (-1 none)
  double m_scaleOutside = 0;  // the scale before the cursor entered it
};

}  // namespace tv
