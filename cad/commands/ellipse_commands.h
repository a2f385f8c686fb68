#pragma once
// The ellipse commands: the ellipse inscribed in the rectangle of two
// diagonal corners (in the axis frame when the axis angle is on), and the
// ellipse or elliptic arc of typed semi-axes placed by its centre.  Each
// ellipse is one undo step.  The life cycle is the line commands'.
//
//   EllipseCommands ellipses(engine, snap, selection);
//   ellipses.Register(docCommands);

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
struct DragDisplayFields;

// The ellipse inscribed in the rectangle of the diagonal first-second,
// whose sides run along the axis angle (degrees; 0 along x) and across it:
// centre, semi-axis a along the side from the first corner in the axis
// direction, b across, and the direction of a.  False when a side is
// shorter than 0.001 (no ellipse).
struct EllipseByCorners {
  tagBPOINT centre{0, 0};
  double a = 0, b = 0, tilt = 0;
};
bool EllipseFromCorners(const tagBPOINT& first, const tagBPOINT& second, double axisAngle,
                        EllipseByCorners* out);

// What the ellipse commands ask of the outside.  Each has a default.
struct EllipseCommandHooks {
  // A length in the user's unit in drawing units.  Default: the document's
  // scale and length unit.
  std::function<double(double)> unitToDrawing;
  // The option bar's current texts and check boxes into the settings.
  std::function<void()> takeOptions;
  // The drag display's fields (the rubber band's box), or null.
  DragDisplayFields* dragFields = nullptr;
};

class EllipseCommands : public CommandSet {
 public:
  EllipseCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  EllipseCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int n1, int n2, int drag);
  void Prompt(int prompt, int n1, int n2, int drag);
  double Len(double v) const;
  void UpdatePreview();

  void OnEllipse();
  void OnEllipseCenter();
  void StepEllipse(int event);
  void StepEllipseCenter(int event);

  EllipseCommandHooks m_hooks;
  bool m_made = false;  // this command made an ellipse since it began
};

}  // namespace tv
