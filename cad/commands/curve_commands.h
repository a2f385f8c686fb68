#pragma once
// The curve commands: curves through the clicked points (曲線, kind 1),
// through the midpoints of the clicked polygon's edges (kind 2), cubic
// Bezier curves (kind 3), the sine curve along a picked base line (stored
// as one polyline in a new group) and the change of the division count of
// existing curves.  The point lists are computed by cad/model/curve_geom.h.
// Each result is one undo step; the life cycle is the line commands'.
//
//   CurveCommands curves(engine, snap, selection);
//   curves.Register(docCommands);

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class PickLists;
class SnapEngine;
class CDrawDoc;

// The most points one sine curve gets; a longer curve is refused with a
// status message.
inline constexpr int kMaxSinePoints = 100000;

// The sine curve along the base line: origin, start and end projected on
// the line, cycle length, amplitude and step in drawing units.  The curve's
// x axis runs along the line from the start's foot towards the end's, its
// y axis to the left, both through the clicked origin.  Empty when the feet
// of start and end coincide (0.001), the cycle length or the step is not
// above 0, or the curve would need more than kMaxSinePoints points
// (*tooMany set).
std::vector<tagBPOINT> SineCurvePoints(const tagBLINE& base, const tagBPOINT& origin,
                                       const tagBPOINT& start, const tagBPOINT& end, double cycle,
                                       double amplitude, double step, bool* tooMany = nullptr);

// Builds a curve of the given kind, closed flag, divisions (0 automatic) and
// group link from the first `count` pick marks' points, computes its points
// and appends it with the current attributes; with `log` it is logged as
// added (within the caller's undo step).  Returns its index; -1 when its
// points could not be computed or none resulted: then the pick marks and
// the picked lines are cleared.
int AppendCurveFromMarks(CDrawDoc& doc, PickLists& picks, int count, int divisions, bool log,
                         bool closed, int kind, int link);

// A Bezier curve (kind 3) from the pick marks: the marks after the last
// whole segment are removed first; divisions 0 take the default of the
// mean spacing (BezierDefaultDivisions).  The record is not appended.
// Empty when fewer than one whole segment is marked or the computation
// failed.
std::optional<tagFIGCURVE> BuildBezierCurveFromMarks(CDrawDoc& doc, PickLists& picks, int divisions,
                                                     bool closed);

// What the curve commands ask of the outside.  Each has a default.
struct CurveCommandHooks {
  // A length in the user's unit in drawing units.  Default: the document's
  // scale and length unit.
  std::function<double(double)> unitToDrawing;
  // The option bar's current values into the settings (curve_options.h).
  std::function<void()> takeOptions;
};

class CurveCommands : public CommandSet {
 public:
  CurveCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  CurveCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int n, int drag, int param);
  double Len(double v) const;
  int Divisions() const;
  bool NearFirstMark(const tagBPOINT& p) const;
  void FollowLastMark();
  void RebuildBezierLines();
  void PreviewBezierSegment(std::size_t firstMark);

  void OnCurve();
  void OnControlPointCurve();
  void OnBezierCurve();
  void OnSineCurve();
  void OnCurveDivisions();

  void StepCurve(int event);
  void StepControlPointCurve(int event);
  void StepSplineCurve(int event, int kind);
  void FinishSplineCurve(int kind);
  void StepBezierCurve(int event);
  void FinishBezierCurve();
  void StepSineCurve(int event);
  void StepCurveDivisions(int event);

  CurveCommandHooks m_hooks;
  bool m_made = false;  // the last finish stored a curve
  bool m_madeClosed = false;  // … and it was closed (its closing mark added)
  tagBLINE m_base{};  // the sine curve's base line
};

}  // namespace tv
