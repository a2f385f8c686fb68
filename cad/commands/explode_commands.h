#pragma once
// The explode and divide commands of the editing family.
//
// "線分化" turns the picked polylines into free lines (their own segment
// lines, kept in the polyline's group) and the picked curves into one line
// per chord of their interpolated points (in the curve's group or a new
// one); "ポリライン化" turns the picked curves into polylines.  "分割"
// splits a line, circle, arc, ellipse or elliptic arc at its crossings with
// a base figure or at a point (the foot of the point on a line, its radial
// projection on a circle or ellipse); a full circle or ellipse needs two
// division points.  Every change is one undo step.
//
//   ExplodeCommands explode(engine, snap, selection);
//   explode.Register(docCommands);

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

// A polyline with segment lines is dissolved into them; a curve, or a
// polyline without segment lines, is replaced by one line per pair of
// consecutive points, in the figure's group or a new one.  Logs into the
// caller's undo step.  1, or 0 when a line could not be stored (the lines
// stored so far are taken out again and the figure stays).
int ExplodeFigureToLines(CDrawDoc& doc, int index, int kind);

// The curve replaced by a polyline through its interpolated points (with
// segment lines) in the curve's group or a new one, in the caller's undo
// step.  1, or 0 when it could not be stored (nothing changed).
int CurveToPolyline(CDrawDoc& doc, int curve);

struct ExplodeCommandHooks {
  // The option strip's choice into ExplodeToPolyline (EditSettings).  Unset: the value
  // stays as it is.
  std::function<void()> takeOptions;
  // Dissolves the polyline owning a line that is being replaced.  Default:
  // DissolvePolylineKeepLines (trim_commands.h).
  std::function<void(CDrawDoc&, int line)> dissolvePolylineKeepLines;
};

class ExplodeCommands : public CommandSet {
 public:
  ExplodeCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  ExplodeCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Explodes every live picked curve (marked used); 1, or 0 when one failed.
  // *converted counts the curves converted.
  int ExplodePickedCurves(int* converted = nullptr);
  // Explodes every live picked polyline that has no segment lines (all are
  // marked used); 1, or 0 when one failed.
  int ExplodePickedBarePolylines(int* converted = nullptr);

  // Replaces figure (kind, index) by its pieces between the division points
  // (drawing coordinates); the pieces' count, 0 when nothing was divided.
  int DivideFigure(int kind, int index, const std::vector<tagBPOINT>& points);
  // The points where the figure meets the base figure, or the point base
  // (baseKind FIG_POINT, basePoint) turned into a line as the command does.
  std::vector<tagBPOINT> DivisionPoints(int kind, int index, int baseKind, int baseIndex,
                                        const tagBPOINT& basePoint);

 private:
  void OnExplodeToSegments();
  void OnToPolyline();
  void OnDivide();
  void StepExplodeToSegments(int event);
  void StepToPolyline(int event);
  void StepDivide(int event);
  void DividePrompt();
  // Dissolves the polyline of a line about to be replaced; the free line
  // the line is then, -1 when its polyline still holds it.
  int Dissolve(int line);

  ExplodeCommandHooks m_hooks;
  // The figure being divided, where it was picked, and the first point of
  // a full figure.
  int m_kind = 0;
  int m_index = -1;
  tagBPOINT m_pickPoint{0, 0};
  tagBPOINT m_firstPoint{0, 0};
};

}  // namespace tv
