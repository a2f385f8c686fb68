#pragma once
// The point commands: free points, the intersection point of two entities,
// division points (between two points, on a circle or ellipse, along a line,
// polyline, elliptic arc or curve), the coordinate point and the coordinate
// line (typed offsets from a base or from the drawing origin, each result the
// next base), and the change of existing points' marker and angle.  Each
// click or execute that makes something is one undo step.  The life cycle
// is the line commands'.
//
//   PointCommands points(engine, snap, selection);
//   points.Register(docCommands);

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

// The "作成" buttons of the coordinate bars post these.
inline constexpr int kCmdCreateCoordinateLine = 33071;
inline constexpr int kCmdCreateCoordinatePoint = 33072;

// The n - 1 points that divide the polyline pts[0..count) into n parts of
// equal length, in order from the first point.  Pure geometry: a polyline
// without length or n < 2 gives none.
std::vector<tagBPOINT> PolylineDivisionPoints(const tagBPOINT* pts, int count, int n);

// Every crossing of two entities taken whole: lines as infinite lines,
// circles and arcs as full circles, ellipses and elliptic arcs as whole
// ellipses.  kinds[i] is FIG_LINE, FIG_CIRCLE or FIG_ELLIPSE, indices[i]
// the entity's index.  Coinciding crossings are reported once.
std::vector<tagBPOINT> IntersectWholeEntities(CDrawDoc& doc, const int kinds[2],
                                              const int indices[2], double longLine);

// The parametric angle (degrees, [0, 360)) of a point seen on an ellipse
// record: the angle t with centre + rot(tilt) (a cos t, a ratio sin t) in the
// direction of the point.
double EllipseParamAngle(const tagFIGELLIPSE& e, const tagBPOINT& p);

// What the point commands ask of the outside.  Each has a default.
struct PointCommandHooks {
  // A new point takes the points' own colour and layer.  Default: nothing.
  std::function<void(int pointIndex)> applyPointAttributes;
  // A length in the user's unit in drawing units.  Default:
  // UnitToDrawingLength (the document's scale, the program's length unit).
  std::function<double(double)> unitToDrawing;
  // The option bar's current texts and check boxes into the settings.
  std::function<void()> takeOptions;
};

class PointCommands : public CommandSet {
 public:
  PointCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  PointCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table (and the two "作成" commands by id), the step routines
  // into the engine.  Returns how many named handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Makes the n - 1 points dividing the polyline into n parts of equal
  // length, each logged as added; with newStep they form (or join) an undo
  // step of their own, else they join the one open.  Returns 0 when a point
  // could not be stored (those made before stay), else 1.
  int AddPolylineDivisionPoints(const tagBPOINT* pts, int count, int n, bool newStep);

  // A new point with the current marker, attributes and the points' own
  // colour and layer, logged as added; its index or -1.
  int StorePoint(const tagBPOINT& p);

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int n1, int n2, int drag, int param = 0);
  void Prompt(int prompt, int n1, int n2, int drag, int param = 0);
  void ShowBar(int strip, int value);
  double Len(double v) const;
  int DivisionCount() const;
  void MakeIntersectionPoint(const tagBPOINT& p);

  void OnFreePoint();
  void OnIntersectionPoint();
  void OnDivisionPoints();
  void OnDivideArcPoints();
  void OnDivideEntityPoints();
  void OnCoordinatePoint();
  void OnCreateCoordinatePoint();
  void OnCoordinateLine();
  void OnCreateCoordinateLine();
  void OnModifyPoint();

  void StepFreePoint(int event);
  void StepIntersectionPoint(int event);
  void StepDivisionPoints(int event);
  void StepDivideArcPoints(int event);
  void StepDivideEntityPoints(int event);
  void StepCoordinatePoint(int event);
  void StepCoordinateLine(int event);
  void StepModifyPoint(int event);

  PointCommandHooks m_hooks;

  // The first point (coordinate point) or line (coordinate line) of the
  // current run; -1 none.
  int m_firstPoint = -1;
  int m_firstLine = -1;
};

}  // namespace tv
