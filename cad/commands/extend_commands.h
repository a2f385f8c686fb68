#pragma once
// Extending figures to a base and cutting them between two points.
//
// "線伸縮" brings lines, arcs and elliptic arcs to a base figure or point:
// each keeps the side it was clicked on and ends at the base (a line passes
// it by the extension length, or stops short of it when the length is
// negative).  "中取り" (one point) takes out the part of a line between its
// nearest crossings on either side of the click; "2点中取り" takes out the
// part of a figure between its intersections with two bases, "両端取り"
// keeps only that part.  A line dragged across figures changes them all in
// one undo step.  The figure under the context menu is extended, or cut
// between two bases or between its crossings, by the context entries.
//
//   ExtendCommands extend(engine, snap, selection);
//   extend.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionValues;
struct EditSettings;

// Takes the option bar's read-back into the extension length of "線伸縮"
// and the cut-middle choice (EditSettings of command_settings.h).
void TakeExtendOptions(EditSettings& s, const OptionValues& v);

// The arc (same centre and radius) between the directions of pts[0] and
// pts[1] seen from its centre: the one that holds p's direction when inside
// is true, the other one when it is false.
void ArcBetweenPointsBySide(const tagBPOINT pts[2], tagBCIRC* arc, bool inside, const tagBPOINT& p);

struct ExtendCommandHooks {
  // The option bar's current values into the extension length and the cut-middle mode
  // (EditSettings).
  std::function<void()> takeOptions;
  // Stores a line, circle or ellipse record; the new index or -1.  Default:
  // the document's appends.
  std::function<int(const tagFIGLINE&)> appendLine;
  std::function<int(const tagFIGCIRC&)> appendCircle;
  std::function<int(tagFIGELLIPSE&)> appendEllipse;
};

class ExtendCommands : public CommandSet {
 public:
  ExtendCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  ExtendCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // ---- the figure edits (each logs into the caller's undo step) ----------------
  // Figure [1] brought to base [0] (index -1 or kind FIG_POINT: the point
  // pts[0]) on the side of pts[1], a line passing the base by length
  // (drawing units).  1 changed, 0 nothing to do, -1 a record could not be
  // stored (nothing changed).
  int ExtendToBase(const int kinds[2], const int indexes[2], const tagBPOINT pts[2], double length);
  // The figure cut (keep false) or kept (keep true) between its
  // intersections with the two bases; p is the click on the figure.  1 when
  // it was replaced.
  int TrimFigureByTwoBases(const int baseKinds[2], const int baseIndexes[2],
                           const tagBPOINT basePoints[2], int kind, int index, const tagBPOINT& p,
                           bool keep);
  // The part between pts[0] and pts[1] kept, or taken out; pts[2] is the
  // click on the figure.  1 when the figure was replaced.
  int KeepBetweenPoints(int kind, int index, const tagBPOINT pts[3]);
  int CutBetweenPoints(int kind, int index, const tagBPOINT pts[3]);
  // The one-point cut: line `line` loses its part between its nearest
  // crossings with other lines on either side of p.  True when it changed.
  bool CutMiddleAt(int line, const tagBPOINT& p);
  // Picks and marks (at the crossing) every line, circle and ellipse the
  // line crosses, after the marks already there; the number marked.
  int CollectFence(const tagBLINE& fence);

  // ---- the context menu's entries -------------------------------------------------
  // The figure under the context menu and the point the menu was opened at.
  void SetContextFigure(int kind, int index, const tagBPOINT& p);
  // "指定図形を伸縮": suspends the running command and asks for the base;
  // the context figure is extended to it at once.
  bool BeginExtendPicked();
  // "指定図形を交点で中取りする": asks for two bases; the context figure is
  // cut between them at once.
  bool BeginCutMiddlePicked();
  // "指定図形を交点間で中取りする": the one-point cut of the context line
  // at the context point, in its own undo step; the running command goes on.
  bool CutMiddlePicked();

 private:
  void OnExtendLine();
  void OnCutMiddle();
  void OnCutMiddleTwoFigures();
  void OnTrimBothEnds();
  void StepExtendLine(int event);
  void StepExtendPicked(int event);
  void StepCutMiddle(int event);
  void StepTwoBases(int event);
  void StepCutMiddlePicked(int event);
  void ExtendPrompt();
  void TwoBasesPrompt();
  // Applies the running two-base command to the figure under the cursor or
  // to every figure marked after the two bases.
  void TrimByTwoBases();
  // The base of a click at the first steps: the snapped point, or the
  // figure under the cursor, or the click point; marked and picked.
  void ChooseBase();
  // Replaces figure (kind, index) by the given pieces: all stored or none
  // (-1).  On success the old figure is logged deleted (its polyline
  // dissolved first) and the pieces added; 1.
  int Replace(int kind, int index, const std::vector<tagFIGLINE>& lines,
              const std::vector<tagFIGCIRC>& circles, std::vector<tagFIGELLIPSE>& ellipses);
  // The geometry of a base standing against figure (kind, index): a figure
  // base's own, a point base's line (to the foot on a line figure, to the
  // centre of an arc or ellipse).  False when it has none.
  bool BaseGeometry(int baseKind, int baseIndex, const tagBPOINT& basePoint, int kind, int index,
                    int* outKind, tagBLINE* line, tagBCIRC* circ, tagFIGELLIPSE* rec);
  // The crossing of base and figure, both extended, nearest ref.
  bool IntersectExtendedPair(int baseKind, const tagBLINE& baseLine, const tagBCIRC& baseCirc,
                             const tagFIGELLIPSE& baseRec, int kind, int index,
                             const tagBPOINT& ref, tagBPOINT* out);
  int StoreLine(const tagFIGLINE& rec);
  int StoreCircle(const tagFIGCIRC& rec);
  int StoreEllipse(tagFIGELLIPSE& rec);
  bool Editable(int kind, int index);
  bool IsBase(int kind, int index) const;
  void ClearHighlights();

  ExtendCommandHooks m_hooks;
  // The flag of the next deletion record: 1 until the event's first
  // replacement opened its undo step.
  int m_newStep = 1;
  // The context figure and point.
  int m_ctxKind = 0;
  int m_ctxIndex = -1;
  tagBPOINT m_ctxPoint{0, 0};
  // The bases of the running command while its figures are changed.
  int m_baseKinds[2] = {0, 0};
  int m_baseIndexes[2] = {-1, -1};
};

}  // namespace tv
