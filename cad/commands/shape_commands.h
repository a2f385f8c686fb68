#pragma once
// The shape commands: the rectangle by two diagonal corners or by its side
// lengths placed at a point, the regular polygon (centre and start-angle
// point, or centre with a typed start angle) and the triangle on a picked
// base line (apex by click, or from side lengths typed in dialog 419).
// Rectangles and polygons become one polyline in a new group (or, with
// "線分化", separate lines in that group); a triangle adds two lines.  Each
// result is one undo step.  The life cycle is the line commands'.
//
//   ShapeCommands shapes(engine, snap, selection);
//   shapes.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/commands/shape_dialogs.h"
#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct DragDisplayFields;

// The circumradius of a regular polygon of n corners whose size is a radius
// or (sizeIsSide) a side length: s / (2 sin(180/n)).
double CmdPolygonRadius(double size, bool sizeIsSide, int n);

// The anchor code's offset (0-8, row 0 the top) in a w x h box from its
// lower-left corner.
tagBPOINT GeoAnchorInBox(int anchor, double w, double h);

// What the shape commands ask of the outside.  Each has a default.
struct ShapeCommandHooks {
  // Dialog 419 opened near a world point: 1 (OK) with the data taken, 2
  // (Cancel).  Default: the engine host's RunDialog answer with the preset
  // data through its OK rule.
  std::function<int(CTriangleDlgData&, const tagBPOINT& near)> runTriangleDialog;
  // A length in the user's unit in drawing units.  Default: the document's
  // scale and length unit.
  std::function<double(double)> unitToDrawing;
  // The option bar's current texts and check boxes into the settings.
  std::function<void()> takeOptions;
  // The drag display's fields (the rubber band's box and polygon), or null.
  DragDisplayFields* dragFields = nullptr;
};

class ShapeCommands : public CommandSet {
 public:
  ShapeCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  ShapeCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Stores the document's vertex work list as the shape: a new group in a
  // new undo step, then one line per side (with "線分化") or one polyline
  // with its segment lines, all linked to the group.  Returns the first
  // line or the polyline, -1 when nothing could be stored.
  int CmdStoreOutline();

  // The option bar changed: the rubber band's box of the running
  // rectangle by side lengths takes the bar's anchor at once (the drag
  // display draws from the fields set here).
  void OnOptionsChanged();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int n1, int n2, int drag);
  void Prompt(int prompt, int n1, int n2, int drag);
  double Len(double v) const;
  void UpdatePreview();
  int PickBaseLine(tagBLINE* line);
  void StoreOutline(const tagBPOINT* pts, int n);

  void OnRectangle();
  void OnRectangleBySides();
  void OnRegularPolygon();
  void OnRegularPolygonByPoints();
  void OnTriangle();
  void OnTriangleBySides();

  void StepRectangle(int event);
  void StepRectangleBySides(int event);
  void StepRegularPolygon(int event);
  void StepTriangle(int event);
  void StepTriangleBySides(int event);

  void RectangleBySidesAt(const tagBPOINT& p);
  void PolygonAt(const tagBPOINT& centre, double start);

  ShapeCommandHooks m_hooks;

  // The triangle's base line and its pick.
  int m_baseIndex = -1;
  tagBLINE m_base{};
  bool m_made = false;  // this command made a shape since it began
};

}  // namespace tv
