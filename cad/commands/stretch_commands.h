#pragma once
// The stretch commands: "引伸ばし" moves what lies inside a range — the
// ends of lines, arcs and dimensions, the vertices of polylines, curves,
// leaders and hatch outlines — and leaves the rest in place; entities
// wholly inside move whole.  A single picked line instead has its end
// stretched to a clicked point (free form) or moved by the option bar's
// offsets (relative form).
//
// The range selection (the selection's stretch marking, area mode 4) puts
// the partial values into the pick lists: kind bit + 1 or + 2 for one end,
// per-vertex marks in the selection's side table.  The move itself is the
// transform engine's (SelectionTransform::TransformSelection with a
// translation).
//
// The engine's stretch stage (CommandEngine::nStretchStage) is the
// stretch selection state: 1 nothing selected by a range yet (the stage
// an area selection moves on from), 2 a range is selected, 3 while the
// range is selected again after a step back.
//
//   StretchCommands stretch(engine, snap, selection, transform);
//   stretch.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SelectionTransform;
class SnapEngine;

// Bar 514 "座標" (OptionValues::bStretchCoord): the free stretch runs as
// the relative one.

// The stretch selection states (CommandEngine::nStretchStage).
inline constexpr int kStretchNoRange = 1;
inline constexpr int kStretchRange = 2;
inline constexpr int kStretchReselect = 3;

struct StretchCommandHooks {
  // Reads the option bar into the program's option values.
  std::function<void()> takeOptions;
};

class StretchCommands : public CommandSet {
 public:
  StretchCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
                  SelectionTransform& transform);

  StretchCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnStretch();
  void OnRelativeStretch();
  void StepStretch(int event);
  void StepRelativeStretch(int event);

  // The range of the last range selection (its two corners), kept for the
  // re-selection after a step back; false when the stretch had none.
  bool Range(tagBPOINT* c1, tagBPOINT* c2) const;

 private:
  int Stage() const;
  void SetStage(int stage);
  void Prompt();
  void PromptRelative();
  // The index of the only picked entity when it is one whole line, else -1.
  int OnlyPickedLine();
  // Selects the stored range again in stretch mode.
  void ReselectRange();
  // Drops the partial marks and the selection.
  void ClearSelection();
  // Replaces line `index` by a copy from a to b; the new index or -1.
  int ReplaceLine(int index, const tagBPOINT& a, const tagBPOINT& b);
  // Applies the translation by v to the selection as one undo step.
  void MoveSelection(const tagBPOINT& v);
  // The snapped click, constrained by the drag constraints from base.
  tagBPOINT ConstrainedClick(const tagBPOINT& base);

  SelectionTransform& m_transform;
  StretchCommandHooks m_hooks;
  tagBPOINT m_range[2]{};
  bool m_hasRange = false;
  std::vector<tagBPOINT> m_work;  // the work points: origin, target
  int m_line = -1;  // the single picked line
  tagBPOINT m_fixed{0, 0};  // its end that stays
};

}  // namespace tv
