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
struct DragDisplayFields;
struct DimPreview;

// The slant's angle is DimLineEditOptions (the dimLineEdit area of the
// program settings).

class DimLineEditCommands : public DimCommandSet {
 public:
  DimLineEditCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();
  // 33449 on the dimension (kind FIG_DIM or FIG_ANGDIM) under `cursor`:
  // the extension line there is grabbed and the next click stretches it.
  bool RunOneShot(int command, int kind, int index, const tagBPOINT& cursor);

  // The rubber figure with the cursor at p (world): 寸法図形の伸縮 the
  // dimension as the click would leave it, less the part the drag's own
  // rubber line stands for; 補助線の傾斜 to a point the picked dimensions
  // slanted toward p.  False when the command shows none now.
  bool PreviewAt(const tagBPOINT& p, DimPreview* out);

  // The session's drag display fields: the arc drag of an angular
  // dimension's end (mode 25) reads its reference point and sense there.
  // None: not filled.
  DragDisplayFields* dragFields = nullptr;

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
  // Modes 0 and 1 on an angular dimension: the end of its arc nearer p.
  bool StretchGrabArc(int index, const tagBPOINT& p, int mode);
  bool StretchApply(const tagBPOINT& p);
  // The changed copy the point p would give (false: p is refused): the
  // dimension line or an extension line, or the arc of an angular one.
  bool StretchCopy(const tagBPOINT& p, tagFIGDIM* lin, tagFIGANGDIM* ang);
  bool StretchArcCopy(const tagBPOINT& p, tagFIGANGDIM* out);
  // The arc the drag shows with the cursor at p (modes 0 and 1 on arcs).
  tagBCIRC StretchPreviewArc(const tagBPOINT& p) const;
  // One picked dimension slanted to a (along the base line, or upright
  // again); false when it stays as it is.
  bool SlantCopy(tagFIGDIM* rec, bool withBase, double a) const;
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
  // Arcs: the centre, radius and the angles of the grabbed and fixed ends.
  tagBPOINT m_arcCentre{};
  double m_arcRadius = 0;
  double m_arcGrabAngle = 0;
  double m_arcFixedAngle = 0;
  bool m_oneShot = false;
  // 33420: the position the extension lines go to.
  tagBPOINT m_target{};
};

}  // namespace tv
