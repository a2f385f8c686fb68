#pragma once
// The circle commands: the circle from a centre and a touching element or
// point ("円"), from a centre and the option radius placed by an anchor
// (its coordinate twin), the end-point circle on a line's extension, the
// circle touching three elements, the circle of the option radius touching
// two elements (optionally only the arc part between the touch points), and
// "円変更", which changes the radius, start and sweep of a circle, arc,
// ellipse or elliptic arc through dialog 489 or 641.  Each result is one
// undo step; the life cycle is the line commands'.
//
//   CircleCommands circles(engine, snap, selection);
//   circles.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/commands/circle_dialogs.h"
#include "cad/commands/circle_geometry.h"
#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

struct tagPICKMARK;

namespace tv {

class CommandMap;
struct DragDisplayFields;

// What the circle commands ask of the outside.  Each has a default.
struct CircleCommandHooks {
  // Dialogs 489 and 641 opened near a world point: 1 (OK) with the data
  // taken, 2 (Cancel).  Default: the engine host's RunDialog answer with
  // the preset data through its OK rule.
  std::function<int(CCircleEditDlgData&, const tagBPOINT& near)> runCircleEditDialog;
  std::function<int(CEllipseEditDlgData&, const tagBPOINT& near)> runEllipseEditDialog;
  // A length in the user's unit in drawing units, and back.  Default: the
  // document's scale and length unit.
  std::function<double(double)> unitToDrawing;
  std::function<double(double)> drawingToUnit;
  // The option bar's current texts and check boxes into the settings.
  std::function<void()> takeOptions;
  // The drag display's fields (the rubber band's circle), or null.
  DragDisplayFields* dragFields = nullptr;
};

class CircleCommands : public CommandSet {
 public:
  CircleCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  CircleCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The geometry of line record #index and circle record #index; an index
  // outside the store throws std::invalid_argument.
  tagBLINE LineGeometryAt(int index);
  tagBCIRC CircleGeometryAt(int index);

  // The option bar changed: the rubber band's circle of the running
  // circle-by-radius command takes the bar's radius, arc and anchor at
  // once (the drag display draws from the fields set here).
  void OnOptionsChanged();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  void Begin(int command, int prompt, int n1, int n2, int drag, int param = 0);
  void Prompt(int prompt, int n1, int n2, int drag, int param = 0);
  double Len(double v) const;
  double ToUnit(double v) const;
  void UpdatePreview(int drag);
  // Appends a circle with the current attributes as a new undo step; its
  // index or -1.
  int AppendCircleLogged(const tagBCIRC& c);
  // The element of a click: the snapped point, or when nothing was snapped
  // the line or circle picked there (the point moved onto it when onto),
  // else the free point.
  TangentElement FormElement(bool onto);
  // The element a pick mark holds, its geometry read again.
  TangentElement ElementOfMark(const tagPICKMARK& m);
  void Highlight(const TangentElement& e);
  void UnhighlightLastOf(int kind);
  void ClearHighlights();

  void OnCircle();
  void OnCircleCenterRadius();
  void OnEndPointCircle();
  void OnTangentCircle3();
  void OnTangentCircle2Radius();
  void OnModifyCircle();

  void StepCircle(int event);
  void StepCircleCenterRadius(int event);
  void StepEndPointCircle(int event);
  void StepTangentCircle3(int event);
  void StepTangentCircle2Radius(int event);
  void StepModifyCircle(int event);

  void ModifyCircleAt(int index, const tagBPOINT& at);
  void ModifyEllipseAt(int index, const tagBPOINT& at);
  int RunCircleDialog(CCircleEditDlgData& data, const tagBPOINT& at);
  int RunEllipseDialog(CEllipseEditDlgData& data, const tagBPOINT& at);
  // A shown start angle (the user's convention and axis) as a drawing
  // start angle of an arc of the sweep, and back.
  double DrawingStart(double shown, double sweep) const;
  double ShownStart(double start, double sweep) const;

  CircleCommandHooks m_hooks;
  bool m_made = false;  // this command made a result since it began
  tagBCIRC m_candidate{};  // the two-tangent circle whose arc part is chosen
};

}  // namespace tv
