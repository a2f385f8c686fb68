#pragma once
// The line commands: two-point, continuous and broken lines, parallel lines
// and line copies, horizontal/vertical and perpendicular lines, centre and
// tangent lines, angle lines, the angle point and the line change.
//
// Every command follows one life cycle.  Its handler begins it through the
// engine (and stops when the engine refuses), sets the first prompt with
// its drag mode and shows its option bar.  The engine then calls the step
// routine once per event: kEventPoint (a click), kEventBack (undo while it
// runs), kEventFinish (right button, "PenUp", "選択終了"), kEventExecute (an
// option-bar button, or the end of a command with a run open).  A step
// routine ends by setting the prompt of the step it is in.  One result is
// one undo step (an UndoStepGuard around it); step back at the first step
// undoes the last one.
//
//   LineCommands lines(engine, snap, selection);
//   lines.Register(docCommands);   // handlers by the command table's names,
//                                  // step routines into engine.Steps()
//
// The option values are the g_* settings of line_options.h; the dialogs are
// the data of line_dialogs.h run through the hooks below.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/commands/line_dialogs.h"
#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;

// What the line commands ask of the outside.  Each has a default.
struct LineCommandHooks {
  // The dialogs, opened near a world point: 1 (OK) with the data taken, 2
  // (Cancel).  Default: the engine host's RunDialog answer with the data as
  // preset (for 411 its OK rule is applied to the preset texts).
  std::function<int(CLineAngleDlgData&, const tagBPOINT& near)> runLineAngleDialog;
  std::function<int(CLineVertDlgData&, const tagBPOINT& near)> runLineVertDialog;
  std::function<int(CLineParaDlgData&, const tagBPOINT& near)> runLineParaDialog;
  std::function<int(CLineCopyDlgData&, const tagBPOINT& near)> runLineCopyDialog;
  // The drawing area of the lines across it (the paper frame in world
  // units).  Default: the document's paper times its scale.
  std::function<tagBLINE()> drawingArea;
  // A length in the user's unit in drawing units, and back.  Default: the
  // document's scale and length unit.
  std::function<double(double)> unitToDrawing;
  std::function<double(double)> drawingToUnit;
  // The option bar's current texts and check boxes into the settings:
  // before a click or an execute reaches a step routine, and before a
  // handler chooses its variant by a check box (which restarts the command
  // before any read-back).
  std::function<void()> takeOptions;
  // The option bar shows the settings again (a measured distance).
  std::function<void()> refreshOptionBar;
  // The separate colour and layer of points given to a point the angle
  // point made (the layers' rule).  Default: it keeps the current ones.
  std::function<void(int pointIndex)> applyPointAttributes;
};

class LineCommands : public CommandSet {
 public:
  LineCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  LineCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  // The ids of the commands Register handles.
  static const std::vector<int>& CommandIds();

  // ---- reusable operations ---------------------------------------------------------
  // Vertex n of a line being entered from the click: the snapped or picked
  // point, its pick kind and index.  0 when it coincides with vertex n-1
  // (the click is ignored), else 1.
  int SnapPolylineVertex(int n, int kinds[], int indexes[], tagBPOINT vertices[]);
  // Moves the first point of a line onto a picked figure (kind 4 a line, 16
  // a circle/arc; other kinds leave it).
  void ExtendLineToFigure(int index, int kind, tagBLINE* line, const tagBLINE& reference);
  // Finishes an open continuous or broken line run: group, polyline, undo.
  void FinishLineRun();
  // Whether a run is open and its line and arc count (tests).
  bool RunOpen() const { return m_runOpen; }
  int RunLineCount() const;

 private:
  // One segment of an open continuous or broken line run: its one or two
  // lines, the corner arcs that join it to the segment before, the lines'
  // geometry before their ends were joined to the next segment, and the
  // pick result of its end vertex.  A segment that ends on the run's first
  // vertex is joined to the first segment as well: `closes`, the arcs of
  // that corner, and both segments' lines as they were before that join.
  struct RunSegment {
    int lines[2] = {-1, -1};
    int count = 0;
    int arcs[2] = {-1, -1};
    int arcCount = 0;
    tagBLINE open[2]{};
    int endKind = -1;
    int endIndex = -1;
    bool closes = false;
    int closeArcs[2] = {-1, -1};
    int closeArcCount = 0;
    tagBLINE beforeClose[2]{};
    tagBLINE firstBeforeClose[2]{};
  };

  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  void Begin(int command, int prompt, int n1, int n2, int drag, int param);
  // Begins `command` unless the bar's flag (read after TakeOptions) asks
  // for its variant: then the variant's own start runs instead.
  void BeginUnlessVariant(bool variant, void (LineCommands::*startVariant)(), int command,
                          int prompt, int n1, int n2, int drag, int param);
  // The tangent found: the line added as one undo step, the circles no
  // longer shown picked, its end marked (kind, index) and kept as the last
  // created.  False when the line could not be added.
  bool AppendTangent(const tagBLINE& line, const tagBPOINT& end, int kind, int index);
  // Back at the first step of the tangent commands: the last tangent taken
  // back with its end's mark, the first circle shown picked again.  False
  // when there was none (only the undo ran).
  bool TakeBackTangent();
  void Prompt(int prompt, int n1, int n2, int drag, int param);
  double Len(double v) const;
  double ToUnit(double v) const;
  tagBLINE DrawingArea() const;
  // Back in a two-step command: at the first step the last result is
  // undone, at a later one the picks go and the first step comes again.
  void BackToFirstStep(int& step);
  void DrawLine(int index, bool draw);
  void DrawCircle(int index, bool draw);
  int Pick(const tagBPOINT& p, int mask, int* kind);
  void Highlight(int kind, int index);
  bool CapCopies(long long n);

  // Run records.
  int WriteRunLine(const tagBLINE& l, int count);
  int WriteRunArc(const tagBCIRC& c);
  void EraseRunRecord(int kind, int index);

  // Handlers.
  void OnTwoPointLine();
  void OnTwoPointLineOrtho();
  void OnContinuousLine();
  void OnBrokenLine();
  void OnHorizontalVerticalLine();
  void OnPerpendicularLine();
  void OnDropPerpendicular();
  void OnPerpendicularDivisionLines();
  void OnParallelLines();
  void OnParallelThroughPoint();
  void OnParallelRepeat();
  void OnLineCopy();
  void OnLineCopyRepeat();
  void OnRepeatedLineCopy();
  void OnCenterLine();
  void OnCenterLineOfLines();
  void OnTangentLine();
  void OnTangentToCircle();
  void OnAngleLine();
  void OnLineLengthAngle();
  void OnAnglePoint();
  void OnModifyLine();

  // Step routines.
  void StepTwoPointLine(int event);
  void StepContinuousLine(int event);
  void StepBrokenLine(int event);
  void StepHorizontalVerticalLine(int event);
  void StepPerpendicularLine(int event);
  void StepDropPerpendicular(int event);
  void StepPerpendicularDivisionLines(int event);
  void StepParallelLines(int event);
  void StepLineCopy(int event);
  void StepRepeatedLineCopy(int event);
  void StepCenterLine(int event);
  void StepCenterLineOfLines(int event);
  void StepTangentLine(int event);
  void StepTangentToCircle(int event);
  void StepAngleLine(int event);
  void StepLineLengthAngle(int event);
  void StepAnglePoint(int event);
  void StepModifyLine(int event);

  // Parts of the steps.
  void ContinuousSegment();
  void ContinuousStepBack();
  // Joins the last segment, ended on the first vertex, to the first
  // segment; and takes that join back.
  void CloseRunCorner(const double offsets[2], double r);
  void OpenRunCorner();
  void BrokenWritePending();
  void ParallelCreate();
  void LineCopyCreate();
  int MakeCopy(int kind, int index, double spacing, bool outside, int* newIndex);
  int DialogLineAngle(CLineAngleDlgData& data, const tagBPOINT& near);

  LineCommandHooks m_hooks;

  // The open run (continuous and broken lines) and its side table.
  bool m_runOpen = false;
  int m_circleCountAtStart = 0;
  std::vector<RunSegment> m_run;
  std::vector<int> m_freeLines;  // records of removed segments, reused first
  std::vector<int> m_freeArcs;
  // The broken line's pending segment and start circle.
  tagBLINE m_pending{};
  int m_startCircle = -1;
  // Parallel lines: the base, the temporary centre line, the side.
  tagBLINE m_parallelBase{};
  bool m_parallelSide = true;  // right of the base
  // Line copy: the base entity and the side.
  int m_copyKind = 0;
  int m_copyIndex = -1;
  tagBLINE m_copyLine{};
  bool m_copyOutside = true;
  // Angle lines and points: the base.
  tagBPOINT m_basePoint{0, 0};
  double m_baseAngle = 0;
};

}  // namespace tv
