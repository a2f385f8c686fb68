#pragma once
// The drag display: while the mouse moves over the view, the running
// command shows what the next click would do - the snapped marker, the
// rubber line or rectangle from the previous point, the figure being
// placed, the angle being dragged - and a read-out in the status bar.
//
// What is shown is drawn through the view's drawing context into a
// recording, and the recording is put on the view's device with the
// Not-XOR/XOR raster operations: putting the same recording on the device
// again erases it, so a preview drawn and erased leaves the picture as it
// was, whatever the command changed in between.  The view blits once per
// mouse move.
//
// The drag mode of the command state (0-49) picks the preview; the figures
// and values a preview needs beyond the command state (the reference line
// and point, the stored arc points, the preview box, the option radius) are
// the fields of DragDisplayFields, which the step routines fill.

#include <functional>
#include <string>

#include "cad/engine/device.h"
#include "cad/engine/recording_device.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class DrawContext;
class SnapEngine;
class TempFigures;

// The status-bar read-out settings of the drag display (the dialog
// "ドラッグ表示の設定"): one mode per kind, 0 none.  Position: 1 absolute,
// 2 from the grid origin.  Segment and rectangle: 1 absolute, 2 from the
// base point (segment 0: length and angle instead).  Triangle: 1 absolute,
// 2 the height over the reference line.  Circle: 1 absolute, 2 from the
// centre, 3 the radius.  Arc: 1 the centre, 2 the radius.
struct DragDisplaySettings {
  int position = 1;
  int segment = 0;
  int rectangle = 2;
  int triangle = 2;
  int circle = 3;
  int arc = 2;
  // The arrow instead of the cross-hair cursor mark.
  bool plainCursor = false;
};

// The preview box of the running command (drag modes 20, 21, 41, 42): its
// size in drawing units, its anchor code (0-8: column = code % 3 left,
// centre, right; row = code / 3 bottom, middle, top; negative: centred)
// and its angle in degrees.
struct DragPreviewBox {
  double width = 0;
  double height = 0;
  int anchor = -1;
  double angle = 0;
};

// What the step routines leave for the previews.
struct DragDisplayFields {
  tagBPOINT refPoint{0, 0};  // the reference point of the running command
  tagBLINE refLine{};  // the reference line (modes 17, 22, 25)
  tagBPOINT arcPoints[2]{};  // the stored points of the three-point arc (26)
  // Mode 25: the arc's sense as the command tracks it (0 counter-clockwise
  // from refPoint, 1 clockwise); -1: the cursor's side of refLine decides.
  int arcSense = -1;
  double arcStart = 0;  // the stored start angle and opening of mode 24
  double arcOpening = 360;
  double previewRadius = 0;  // the option radius of mode 23 (drawing units)
  // Mode 23: the corner count of the regular polygon (32814, 33180), the
  // anchor code of the circle of 32837 (as DragPreviewBox::anchor) and its
  // start angle and opening (an opening of 0 or 360: the full circle).
  int polygonSides = 0;
  int circleAnchor = -1;
  double circleStart = 0;
  double circleOpening = 360;
  DragPreviewBox box;
  // Mode 43: the dimension line whose value is placed (its ends are the
  // feet of the two extension lines); the value's box is `box`.
  tagBLINE dimLine{};
  // Mode 46 of the dimension family: the side of the reference line the
  // dimension uses (> 0 left of it, < 0 right, 0 either).
  int dimSide = 0;
  // Modes 33, 34: the option angle last read (control 1230), degrees.
  double optionAngle = 0;
  bool keepProportion = false;  // mode 48: the keep-proportion setting
  // The projected point of the rubber band and the point the preview
  // showed last.
  tagBPOINT projected{0, 0};
  tagBPOINT shownPoint{0, 0};
  // The shown work lines of drag mode 15 (up to two) and their count.
  tagBLINE workLines[2]{};
  int workLineCount = 0;
};

// A rubber rectangle put on a device with an inverting raster operation,
// so that putting it on again takes it off: the view operations' rectangle
// (window zoom, two-button zoom) and the key-plan pane's band.  Showing it
// elsewhere takes the one shown off first.
class InvertingRect {
 public:
  // Shows the rectangle with corners (x0, y0) and (x1, y1) in pen, drawn in
  // rop (NotXor or Xor; Copy is taken as NotXor); show false only takes the
  // shown one off.
  void Show(Device* device, bool show, int x0, int y0, int x1, int y1,
            DevPen pen = {PenStyle::Dot, 1, 0}, RasterOp rop = RasterOp::NotXor);
  // The device's picture was drawn anew: the shown rectangle goes on again.
  void Reshow(Device* device) const;
  // Forgets the shown rectangle without touching the device (its picture
  // was replaced).
  void Forget() { m_rec.Clear(); }
  bool Shown() const { return !m_rec.calls.empty(); }

 private:
  RecordingDevice m_rec;
};

// Puts a recording on a device with the inverting raster operations (Copy
// becomes NotXor): doing it twice leaves the device's picture as it was.
void ReplayInverting(const RecordingDevice& rec, Device* device);

// The angle measured by an angle drag (drag-input state 1).
struct AngleDragState {
  tagBPOINT start{0, 0};
  double length = 0;
  double angle = 0;
};

// The angle of an angle drag of a vector (dx, dy), in degrees: kind 1
// folds it (>= 135 or <= -135 → -180, (-135, -45] → -90, (90, 135) → 90,
// (-45, 0) → 0, otherwise rounded to step and taken only from lower to
// 90), kind -1 rounds it and takes it only from lower to 90, kind 0 rounds
// it.  A value not taken gives previous.
double MeasureDragAngle(int kind, double lower, int step, double dx, double dy, double previous);

class DragDisplay {
 public:
  DragDisplay(CommandEngine& engine, SnapEngine* snap, TempFigures* temps);
  DragDisplay(const DragDisplay&) = delete;
  DragDisplay& operator=(const DragDisplay&) = delete;

  // The view's drawing context (mapping) and the device the preview goes
  // on (the view's backing image); null: nothing is drawn.
  void SetContext(DrawContext* dc) { m_dc = dc; }
  void SetDevice(Device* device) { m_device = device; }

  DragDisplaySettings settings;
  DragDisplayFields fields;
  AngleDragState angleDrag;
  // The status-bar read-out: kind 1 absolute, 2 relative, 3 length and
  // angle, 4 radius, 5 height, 6 angle, 7 x and y ratios.  Unset: none.
  std::function<void(int kind, double a, double b)> showCoordinates;
  // The grid origin of the relative position read-out.
  tagBPOINT gridOrigin{0, 0};
  // The option bar as some previews re-read it: a control's text and a
  // check box's state.  Unset: nothing is re-read.
  std::function<std::string(int id)> optionText;
  std::function<bool(int id)> optionChecked;
  // The fitting previews of drag modes 32-34 at a point (the fittings'
  // placement draws them through the context).  Unset: nothing is drawn.
  std::function<void(DrawContext* dc, int mode, const tagBPOINT& point)> drawFittingPreview;
  // The running command's own figure at the point the drag mode tracked,
  // drawn after the mode's preview (the dimension commands' dimension line,
  // arc or radial line following the cursor).  Unset: nothing more.
  std::function<void(DrawContext* dc, const tagBPOINT& point)> drawCommandPreview;

  // The preview at device point (x, y): what was shown is erased and the
  // preview of the drag mode drawn.
  void UpdateDragPreview(int x, int y);
  // Draws the preview of the running command at device point (x, y) on
  // top of the device (call EraseDragDisplay first).
  void DrawDragDisplay(int x, int y);
  // Takes what was shown off the device.
  void EraseDragDisplay();
  // The device's picture was drawn anew: what was shown is put on it again.
  void OnPictureRedrawn();
  // The rubber rectangle of a view operation (the window zoom, the
  // two-button zoom) from (x0, y0) to (x1, y1), dotted and inverting: the
  // one shown is taken off first; show false only takes it off.
  void ShowViewRect(bool show, int x0, int y0, int x1, int y1);
  bool ViewRectShown() const { return m_viewRect.Shown(); }
  // Forgets what was shown without touching the device.
  void Forget() { m_rec.Clear(); }
  // Something is on the device.
  bool Shown() const { return !m_rec.calls.empty(); }
  // The shown flag: the last preview was drawn in a drag mode other than 0.
  bool shownFlag = false;
  // A read-out was shown by the last preview.
  bool ReadoutShown() const { return m_readout; }
  // The primitives last put on the device.
  const RecordingDevice& Recording() const { return m_rec; }

  // ---- the points -----------------------------------------------------------------------
  // While the display is shown the mouse point in world units, else the
  // drag base point; the cursor mark.
  tagBPOINT ProjectRubberPoint(int x, int y);
  // The device point snapped without disturbing the pick cycle: the snap
  // mark on a snapped point, else the cursor mark.
  tagBPOINT TrackSnapPoint(int x, int y);
  void ShowCursorMark(int x, int y);
  void ShowSnapMark(const tagBPOINT& point);
  // The segment read-out; false when its setting is 0 (the caller shows
  // length and angle).
  bool ShowDragCoordinates(const tagBPOINT& point, const tagBPOINT& base);
  void ShowRubberCoordinates(const tagBPOINT& point);

 private:
  // The rubber point R: projected, grid-snapped or snapped.
  tagBPOINT RubberPoint(int x, int y);
  // S: snapped with the snap mark, else the mouse point with the cursor
  // mark (noMarkUnsnapped: no cursor mark).
  tagBPOINT SnapOrMouse(int x, int y, bool noMarkUnsnapped = false);
  void Readout(int kind, double a, double b);
  void SegmentReadout(const tagBPOINT& p, const tagBPOINT& base);
  void Line(const tagBPOINT& a, const tagBPOINT& b);
  void Constrain(tagBPOINT* p, double* length = nullptr, double* angle = nullptr);
  void DrawBox(const tagBPOINT& at, double angle);
  void DrawBoxAnchored(const tagBPOINT& at, double angle, int anchor);
  // A control's number re-read from the option bar: true and *out when its
  // text holds a number lo <= v <= hi.
  bool OptionNumber(int id, double lo, double hi, double* out) const;
  void DrawAngleDrag();
  void DrawMode(int mode, int x, int y);

  CommandEngine& m_engine;
  SnapEngine* m_snap;
  TempFigures* m_temps;
  DrawContext* m_dc = nullptr;
  Device* m_device = nullptr;
  RecordingDevice m_rec;
  InvertingRect m_viewRect;
  bool m_readout = false;
};

}  // namespace tv
