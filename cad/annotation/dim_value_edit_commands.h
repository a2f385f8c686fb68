#pragma once
// Edits of the value of existing dimensions: "寸法値変更" (a value measured
// again between two picked extension lines, also for plain number texts),
// "寸法値移動" (the value dragged to a free place), "寸法値反転" (the value
// turned to the other side of the dimension line) and "寸法値位置" (the
// value put at one of six standard places).  Every change replaces the
// record by a changed copy in one undo step.
//
// The one-shot variants (move, flip and position of the dimension under the
// cursor) run inside an interrupted command and start it again when done:
//
//   DimValueEditCommands values(engine, snap, selection);
//   values.Register(docCommands);
//   values.RunOneShot(33414, dimIndex, cursor);

#include <cstddef>
#include <vector>

#include "cad/annotation/dim_command_set.h"

namespace tv {

class CommandMap;
struct DimPreview;
struct DragDisplayFields;

// The shown text composed again from prefix, value and suffix and its
// width measured with the record's format; 0 when the text could not be
// composed.
int DimRebuildValueText(tagFIGDIMCORE* d, const CDrawDoc& doc);

// The program-wide values of the value commands are DimValueEditOptions
// (the dimValueEdit area of the program settings).

class DimValueEditCommands : public DimCommandSet {
 public:
  DimValueEditCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();
  // The one-shot variants on dimension `index` (of the store of the kind the
  // command takes) under `cursor`: 33414, 33470 and 33383.  False when the
  // command is none of them or the dimension may not be edited.
  bool RunOneShot(int command, int kind, int index, const tagBPOINT& cursor);

  // The value text of dimension `index` moved to `at`: with fromDrag the
  // alignment follows the dragged anchor and the side of the line, else it
  // is `code` (nothing when the value already stands there with it).
  // True when the record was replaced.
  bool MoveDimensionValue(bool fromDrag, int index, const tagBPOINT& at, int code);
  bool FlipDimensionValue(int index);
  bool FlipAngDimensionValue(int index);

  // 寸法値位置: the six candidate points of the picked dimension, the row
  // on the right of T0→T1 first (anchor codes 0, 1, 2), then the other
  // (6, 7, 8); each row ordered before T0, centre, beyond T1.
  struct PositionCandidates {
    tagBPOINT t0{}, t1{};
    bool reversed = false;
    tagBPOINT point[2][3]{};
  };
  const PositionCandidates& Candidates() const { return m_cand; }

  // The rubber figure with the cursor at p (world): the frame of the value
  // where the click would put it (寸法値移動 at the dragged point, 寸法値位置
  // at the candidate the click chooses).  False when the command shows none
  // now.
  bool PreviewAt(const tagBPOINT& p, DimPreview* out);
  // The session's drag display fields (the drag's box is emptied while a
  // value is dragged).  None: left alone.
  DragDisplayFields* dragFields = nullptr;

 private:
  void OnChangeDimensionValue();
  void OnMoveDimensionValue();
  void OnFlipDimensionValue();
  void OnDimensionValuePosition();
  void StepChangeDimensionValue(int event);
  void StepMoveDimensionValue(int event);
  void StepFlipDimensionValue(int event);
  void StepDimensionValuePosition(int event);
  // The move and position commands start over: options taken, no
  // dimension, not a one-shot, the pick prompt.
  void BeginDimPick(int command, int prompt);

  void PromptChange();
  // 32968 at the second line: the record measured again; true when
  // something changed.
  bool ApplyChange(const tagBLINE& l1, const tagBLINE& l2);
  // 33413/33414 and 33469/33470 on a dimension (cursor pick or given).
  bool TakeMoveDimension(int index);
  bool TakePositionDimension(int index);
  // The one-shot ends when it returns to its first step.
  bool EndOneShotAtFirstStep();
  int PickDimAt(const tagBPOINT& p, int mask, int* kind);
  bool ShowsValue(const tagFIGDIMCORE& d) const { return d.textKind != 0; }
  tagBPOINT ConstrainedDragPoint(const tagBPOINT& p) const;
  bool ReplaceDim(int index, tagFIGDIM& copy);
  // MoveDimensionValue's changed copy; false when nothing would change.
  bool MovedValueCopy(bool fromDrag, int index, const tagBPOINT& at, int code, tagFIGDIM* out);
  // 寸法値位置: the candidate a click at `click` chooses and its code.
  tagBPOINT PositionFor(const tagBPOINT& click, int* code) const;
  void ClearDragBox();

  // 32968: the picked record (kind FIG_DIM or FIG_TEXT) and lines.
  int m_pickKind = 0;
  int m_pickIndex = -1;
  std::vector<tagBLINE> m_lines;
  std::vector<int> m_lineIndex;
  // The dimension a move or position run works on, its value's angle and
  // the drag base.
  int m_dim = -1;
  double m_valueAngle = 0;
  tagBPOINT m_dragBase{};
  PositionCandidates m_cand;
  bool m_oneShot = false;
};

}  // namespace tv
