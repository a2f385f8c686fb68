#pragma once
// Edits of the dimension line and the extension lines of existing
// dimensions: "補助線の傾斜" (the extension lines of collinear linear
// dimensions slanted to an angle, to a point, or back upright),
// "寸法図形の伸縮" (an end of the dimension line moved, its run-on changed,
// or an extension line stretched; the one-shot variant stretches the
// extension line under the cursor) and "補助線の伸縮" (the extension lines
// of many linear dimensions stretched to one position).  Each change
// replaces the records by changed copies in one undo step.
//
//   DimLineEditCommands lines(engine, snap, selection);
//   lines.Register(docCommands);

#include <cstddef>
#include <vector>

#include "cad/annotation/dim_command_set.h"

namespace tv {

class CommandMap;

// Program-wide values of the slant: the angle of 絶対角度 and 相対角度
// (degrees).  The mode and the stretch options are the option bar's
// (OptionValues::nSlantKind, nDimStretchKind, bDimStretchBoth,
// bExtStretchBoth).
struct DimLineEditOptions {
  double slantAngle = 0;
};
DimLineEditOptions& DimLineEditConfig();

class DimLineEditCommands : public DimCommandSet {
 public:
  DimLineEditCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();
  // 33449 on the dimension (kind FIG_DIM or FIG_ANGDIM) under `cursor`:
  // the extension line there is grabbed and the next click stretches it.
  bool RunOneShot(int command, int kind, int index, const tagBPOINT& cursor);

  // The extension lines [first, first + count) of dimension `index`
  // stretched to P: the end on P's side of the dimension line goes to the
  // foot of P.  1 changed (the copy's index in *newIndex), 0 unchanged, -1
  // the copy could not be appended.  Logging is the caller's.
  int DimStretchExtLines(const tagBPOINT& p, int index, int first, int count, int* newIndex);

  // 補助線の伸縮 on the listed dimensions (both ends each), one undo step:
  // the number changed, or -1 when a copy could not be appended (what was
  // done stays logged).
  int StretchExtLinesTo(const tagBPOINT& p, const std::vector<int>& dims);

  // The slant's selection kept (collinear, same side), the reference taken
  // from the first; the number kept.
  int DimSlantCollect();
  // Whether the direction a (degrees) leads to the reference side.
  bool DimSlantSideOk(double a) const;
  // The base line through p parallel to the reference line; false when p
  // is not on the reference side.
  bool DimSlantBase(const tagBPOINT& p);
  // The picked dimensions slanted to a along the base line (base false:
  // upright again), one undo step.
  void DimSlantApply(bool withBase, double a);

 private:
  void OnSlantExtensionLines();
  void OnSlantExtensionLinesToPoint();
  void OnStretchDimension();
  void OnStretchExtensionLines();
  void StepSlantExtensionLines(int event);
  void StepSlantExtensionLinesToPoint(int event);
  void StepStretchDimension(int event);
  void StepStretchExtensionLines(int event);

  // 33446/33447 at the first step: the picks collected; true when the
  // command goes on.
  bool SlantFirstStep(bool resetOnly);
  // Prompt 894, picking dimensions one by one or by a range.
  void SlantPickPrompt();
  void PickDimUnder(const tagBPOINT& p);
  // 33261/33449 at the first step: the line of the dimension under p
  // grabbed; true when the command goes on.
  bool StretchGrab(int kind, int index, const tagBPOINT& p, int mode);
  bool StretchApply(const tagBPOINT& p);
  bool EndOneShotAtFirstStep();

  // Slant reference.
  tagBLINE m_refLine{};
  int m_refSide = 0;
  double m_baseAngle = 0;
  tagBLINE m_refExt{};
  tagBPOINT m_refTip{};
  tagBLINE m_base{};
  tagBPOINT m_x{};
  // Stretch: the record, its kind, the grabbed end and line end, the mode
  // and the far end of the picked line.
  int m_kind = 0;
  int m_index = -1;
  int m_end = 0;
  bool m_grabFirst = false;
  int m_mode = 0;
  tagBPOINT m_far{};
  tagBPOINT m_grab{};
  bool m_oneShot = false;
  // 33420: the position the extension lines go to.
  tagBPOINT m_target{};
};

}  // namespace tv
