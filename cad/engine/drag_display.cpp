/*
 * Draws the rubber bands, marks and previews that follow the mouse during a command, and takes
 * them off again. DrawDragDisplay puts a recorder in front of the drawing context, lets the angle
 * drag or the drag mode draw into it, and then replays the recording on the device with inverting
 * operations. Replaying the same recording once more erases it, so the recording must stay
 * unchanged while it is visible and must be erased before the next one is made. The mode code
 * turns the mouse position into a point, snapped or constrained as the mode needs, and keeps it in
 * fields.shownPoint.
 */
#include "cad/engine/drag_display.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/engine/number_parse.h"
#include "cad/engine/option_readback.h"
#include "cad/res/ids/command_traits.h"
#include "cad/engine/snap.h"
#include "cad/engine/temp_figures.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

namespace {

// Used as a tolerance both for drawing lengths and for angles in degrees.
constexpr double kTiny = 0.001;
// The figure angle's check box of the strips of drag mode 41.
constexpr int kIdcOptAngleCheck = 1627;

tagBPOINT Along(const tagBPOINT& from, double worldAngle, double length) {
  const double r = worldAngle / GEO_DEG_PER_RAD;
  return {from.x + length * std::cos(r), from.y + length * std::sin(r)};
}

// > 0 when p lies left of a → b.
double Side(const tagBPOINT& a, const tagBPOINT& b, const tagBPOINT& p) {
  // The cross product of a → b and a → p; a point on the line gives 0, so callers choose which
  // side that case belongs to.
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

double MeasureDragAngle(int kind, double lower, int step, double dx, double dy, double previous) {
  const double a = GeoAtan2Deg(dy, dx);
  const double s = step > 0 ? static_cast<double>(step) : 0.0;
  // Kind 1 first sends every direction outside the first quadrant to a quarter turn: 100 becomes
  // 90, -50 becomes -90 and 170 becomes -180. Angles from 0 to 90 fall through to the step
  // rounding.
  if (kind == 1) {
    if (a >= 135.0 || a <= -135.0) return -180.0;
    if (a > -135.0 && a <= -45.0) return -90.0;
    if (a > 90.0 && a < 135.0) return 90.0;
    if (a > -45.0 && a < 0.0) return 0.0;
  }
  const double r = AngleRoundToStep(a, s);
  if (kind == 0) return r;
  // Outside lower to 90 the last accepted angle is kept. With a lower limit of 50 and a step of
  // 15, a direction of 40 rounds to 45 and gives previous.
  return r >= lower && r <= 90.0 ? r : previous;
}

DragDisplay::DragDisplay(CommandEngine& engine, SnapEngine* snap, TempFigures* temps)
    : m_engine(engine), m_snap(snap), m_temps(temps) {}

// ---- showing and erasing --------------------------------------------------------------------

void ReplayInverting(const RecordingDevice& rec, Device* device) {
  if (!device || rec.calls.empty()) return;
  Device& d = *device;
  const DevCaps caps = d.Caps();
  // A device without an area is skipped on the showing and on the erasing pass alike.
  if (caps.width <= 0 || caps.height <= 0) return;
  bool first = true;
  DevPen pen;
  RasterOp rop = RasterOp::Copy;
  for (const DevCall& c : rec.calls) {
    // Everything goes on with an inverting operation, so that the second
    // pass takes it off again.
    const RasterOp op = c.rop == RasterOp::Copy ? RasterOp::NotXor : c.rop;
    // Pen and operation are sent just when they change; the first call sends both because the
    // device's current state is not known here.
    if (first || !(c.pen == pen)) d.SetPen(c.pen);
    if (first || op != rop) d.SetRasterOp(op);
    // Recorded brushes are not replayed: this one default brush serves the whole recording.
    if (first) d.SetBrush(DevBrush{});
    first = false;
    pen = c.pen;
    rop = op;
    switch (c.op) {
      case DevOp::Line:
        d.Line(c.points[0], c.points[1]);
        break;
      case DevOp::Polyline:
        d.Polyline(c.points.data(), static_cast<int>(c.points.size()));
        break;
      case DevOp::Polygon:
        d.Polygon(c.points.data(), static_cast<int>(c.points.size()));
        break;
      case DevOp::Ellipse:
        d.Ellipse(c.box);
        break;
      case DevOp::Arc:
        d.Arc(c.box, c.points[0], c.points[1]);
        break;
      case DevOp::Rectangle:
        d.Rectangle(c.box);
        break;
      case DevOp::Pixel:
        // A pixel in an inverting operation: a one-pixel line.
        d.Line(c.points[0], {c.points[0].x + 1, c.points[0].y});
        break;
      // These calls are dropped on both passes, so text and images in a preview do not appear on
      // the device.
      case DevOp::Text:
      case DevOp::GlyphRun:
      case DevOp::Image:
        break;
    }
  }
  // Later drawing gets the device back in copy mode. The pen and the brush are not put back.
  d.SetRasterOp(RasterOp::Copy);
}

void InvertingRect::Show(Device* device, bool show, int x0, int y0, int x1, int y1, DevPen pen,
                         RasterOp rop) {
  // The old recording erases the old rectangle before it is cleared; clearing first would leave
  // that rectangle on the screen. With show false the work ends there.
  ReplayInverting(m_rec, device);
  m_rec.Clear();
  if (!show) return;
  m_rec.SetPen(pen);
  m_rec.SetRasterOp(rop == RasterOp::Copy ? RasterOp::NotXor : rop);
  // The first corner is repeated to close the outline, which as a polyline needs no brush.
  const DevPoint c[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  m_rec.Polyline(c, 5);
  ReplayInverting(m_rec, device);
}

// A bare replay toggles the rectangle, so this is for a picture that was repainted without it;
// over a rectangle still visible it would erase it.
void InvertingRect::Reshow(Device* device) const { ReplayInverting(m_rec, device); }

void DragDisplay::EraseDragDisplay() {
  // Clearing after the replay makes a second erase do nothing; otherwise it would draw the preview
  // again.
  ReplayInverting(m_rec, m_device);
  m_rec.Clear();
}

void DragDisplay::OnPictureRedrawn() {
  // The repaint has wiped the inverted figures, so one replay brings them back. Called while they
  // are still visible, it would remove them.
  ReplayInverting(m_rec, m_device);
  m_viewRect.Reshow(m_device);
}

void DragDisplay::ShowViewRect(bool show, int x0, int y0, int x1, int y1) {
  m_viewRect.Show(m_device, show, x0, y0, x1, y1);
}

void DragDisplay::UpdateDragPreview(int x, int y) {
  // The erase needs the old recording, which DrawDragDisplay clears.
  EraseDragDisplay();
  DrawDragDisplay(x, y);
}

void DragDisplay::DrawDragDisplay(int x, int y) {
  // Reset before anything can return, so the flag speaks for this draw alone; Readout sets it
  // again.
  m_readout = false;
  if (!m_dc) return;
  // This drops the recording without replaying it, so a preview still on the device must have been
  // erased by now.
  m_rec.Clear();
  if (m_device) {
    const DevCaps caps = m_device->Caps();
    DevCaps rc = m_rec.Caps();
    // The recorder takes on the device's width and height and keeps its own other capabilities.
    rc.width = caps.width;
    rc.height = caps.height;
    m_rec.SetCaps(rc);
  }
  // From here each path must reach DcPopDC, or the context would go on drawing into the recorder.
  // The inverting mode is set after the push and taken back before the pop.
  if (!DcPushDC(m_dc, &m_rec)) return;
  DcSetXorMode(m_dc);
  CommandState& st = m_engine.State();
  const int cmd = m_engine.nCommand;
  if (m_temps && (cmd == ID_FREE_MOVE || cmd == ID_FREE_COPY)) {
    const TransformEngine& X = m_temps->Xform();
    // Factors of 1 and 1.005 count as uniform, 1 and 1.02 do not.
    m_temps->bUniformScale = std::fabs(X.xFactor - X.yFactor) < 0.01 ? 1 : 0;
  }
  // The angle drag takes the place of the drag mode's figure and leaves shownFlag and
  // fields.shownPoint as they were.
  if (st.dragInputState == 1) {
    DrawAngleDrag();
  } else {
    DrawMode(st.dragMode, x, y);
    // Set after DrawMode on purpose: ProjectRubberPoint reads it there and must still find it
    // false during the first draw.
    shownFlag = st.dragMode != 0;
    // The hook runs while the recorder is in place, so what it draws through the context is shown
    // and erased with the rest.
    if (drawCommandPreview && st.dragMode != 0) drawCommandPreview(m_dc, fields.shownPoint);
  }
  DcSetCopyMode(m_dc);
  DcPopDC(m_dc);
  // The recording is the preview; it goes on the device now.
  ReplayInverting(m_rec, m_device);
}

// ---- points and marks -------------------------------------------------------------------------

void DragDisplay::ShowCursorMark(int x, int y) {
  if (settings.plainCursor) {
    m_dc->feedback.cursorValid = 0;
    return;
  }
  DcSetCrossCursor(m_dc, x, y);
  DcDrawCursorMark(m_dc);
}

void DragDisplay::ShowSnapMark(const tagBPOINT& point) {
  if (settings.plainCursor) return;
  DcDrawCircleMark(&point, m_dc);
}

tagBPOINT DragDisplay::ProjectRubberPoint(int x, int y) {
  // Until a mode has been drawn the result is the base point and not the mouse, which makes the
  // first rubber line collapse so that Line leaves it out. The cursor mark follows the mouse in
  // both cases.
  fields.projected = shownFlag ? DcDeviceToWorld(m_dc, {x, y}) : m_engine.State().dragBasePoint;
  ShowCursorMark(x, y);
  return fields.projected;
}

tagBPOINT DragDisplay::TrackSnapPoint(int x, int y) {
  // Unlike ProjectRubberPoint this takes the mouse position from the first draw on.
  // fields.projected keeps the unsnapped position even when a snap point is returned.
  fields.projected = DcDeviceToWorld(m_dc, {x, y});
  tagBPOINT p = fields.projected;
  if (m_snap && m_snap->ResolveSnapKeepCycle(fields.projected, &p) > 0) {
    ShowSnapMark(p);
    return p;
  }
  ShowCursorMark(x, y);
  return fields.projected;
}

tagBPOINT DragDisplay::RubberPoint(int x, int y) {
  // The cursor mark is drawn by this call, before it is known whether anything snaps.
  const tagBPOINT w = ProjectRubberPoint(x, y);
  tagBPOINT p = w;
  if (m_snap) {
    // The grid is asked first, and a hit there ends the search: nearby snap points are then not
    // considered and no snap mark is shown.
    if (m_snap->SnapToGridIfOn(w, &p) > 0) return p;
    if (m_snap->ResolveSnapKeepCycle(w, &p) > 0) {
      ShowSnapMark(p);
      return p;
    }
  }
  return w;
}

tagBPOINT DragDisplay::SnapOrMouse(int x, int y, bool noMarkUnsnapped) {
  // This variant leaves fields.projected alone, so after it that field still holds the position of
  // an earlier draw.
  const tagBPOINT w = DcDeviceToWorld(m_dc, {x, y});
  tagBPOINT p = w;
  if (m_snap && m_snap->ResolveSnapKeepCycle(w, &p) > 0) {
    ShowSnapMark(p);
    return p;
  }
  if (!noMarkUnsnapped) ShowCursorMark(x, y);
  return w;
}

// ---- read-outs ---------------------------------------------------------------------------------

void DragDisplay::Readout(int kind, double a, double b) {
  // The flag is set even when no callback is attached. The kinds as used here: 1 a position, 2 an
  // offset, 3 a length with a direction, 4 a radius, 5 a distance to a line, 6 an angle, 7 two
  // scale factors.
  m_readout = true;
  if (showCoordinates) showCoordinates(kind, a, b);
}

void DragDisplay::ShowRubberCoordinates(const tagBPOINT& point) {
  // Any other setting shows nothing, and m_readout stays false.
  if (settings.position == 1) Readout(1, point.x, point.y);
  else if (settings.position == 2) Readout(2, point.x - gridOrigin.x, point.y - gridOrigin.y);
}

bool DragDisplay::ShowDragCoordinates(const tagBPOINT& point, const tagBPOINT& base) {
  // The false result tells SegmentReadout that neither coordinate form is chosen and that it
  // should show length and direction.
  if (settings.segment == 1) Readout(1, point.x, point.y);
  else if (settings.segment == 2) Readout(2, point.x - base.x, point.y - base.y);
  else return false;
  return true;
}

void DragDisplay::SegmentReadout(const tagBPOINT& p, const tagBPOINT& base) {
  if (ShowDragCoordinates(p, base)) return;
  const DragConstraint c(m_engine, m_dc);
  Readout(3, GeoDistance(&base, &p), c.AxisDirection(base, p));
}

// ---- drawing helpers -------------------------------------------------------------------------

void DragDisplay::Line(const tagBPOINT& a, const tagBPOINT& b) {
  // A rubber line collapsed onto its base point (the first move after a
  // click, before anything was shown, or a collapsed fixed length) shows
  // nothing: an inverting dot at the base point would only be noise.
  if (a.x == b.x && a.y == b.y) return;
  DcDrawSegment(a.x, a.y, b.x, b.y, m_dc);
}

bool DragDisplay::OptionNumber(int id, double lo, double hi, double* out) const {
  if (!optionText) return false;
  double v = 0;
  // The range test is negated so that NaN fails too. On failure *out is not written, which lets
  // callers keep their earlier value.
  if (NumParseSigned(optionText(id).c_str(), &v) != 1 || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

void DragDisplay::Constrain(tagBPOINT* p, double* length, double* angle) {
  // The base goes in as a copy: the broken line's start radius moves it.
  tagBPOINT base = m_engine.State().dragBasePoint;
  // The local length is needed when the caller passes none: a null length would make ConstrainDrag
  // take its leader form.
  double l = 0, a = 0;
  DragConstraint(m_engine, m_dc).ConstrainDrag(&base, p, length ? length : &l, angle ? angle : &a);
}

void DragDisplay::DrawBox(const tagBPOINT& at, double angle) {
  DrawBoxAnchored(at, angle, fields.box.anchor);
}

void DragDisplay::DrawBoxAnchored(const tagBPOINT& at, double angle, int anchor) {
  const DragPreviewBox& b = fields.box;
  const double hx = b.width / 2, hy = b.height / 2;
  double dx = 0, dy = 0;
  // The code is row * 3 + column and names the place of the box that sits on the point; 4 is the
  // centre. Code 5 with a width of 10 gives dx = -5 and dy = 0, the middle of the right side. A
  // code outside 0 to 8 also centres the box.
  if (anchor >= 0 && anchor <= 8) {
    dx = (1 - anchor % 3) * hx;
    dy = (1 - anchor / 3) * hy;
  }
  DcSetRotatedBox(m_dc, 1, at.x, at.y, dx, dy, hx, hy, angle);
  DcDrawRotatedBox(m_dc);
}

void DragDisplay::DrawAngleDrag() {
  const AngleDragState& a = angleDrag;
  const DragConstraint c(m_engine, m_dc);
  // The dragged angle is kept in the axis system, while drawing needs world angles.
  const double world = c.WorldAngle(a.angle);
  Line(a.start, Along(a.start, world, a.length));
  if (a.length > 0) {
    const double from = c.WorldAngle(0);
    double sweep = world - from;
    if (sweep < 0) sweep = -sweep;
    // The arc starts at the smaller angle because the sweep was made positive: with the axis at 0,
    // a drag to -40 draws from -40 over 40 degrees.
    const double start = world < from ? world : from;
    if (sweep > 0) DcDrawArcXY(a.start.x, a.start.y, a.length, start, sweep, m_dc);
  }
  Readout(6, a.angle, 0);
}

// ---- the modes ---------------------------------------------------------------------------------

void DragDisplay::DrawMode(int mode, int x, int y) {
  CommandState& st = m_engine.State();
  // This is a reference into the command state, so a line length that mode 46 writes there is seen
  // through it in the same draw. The base below is a copy and stays fixed.
  const DragConstraintInputs& in = st.dragConstraints;
  const tagBPOINT base = st.dragBasePoint;
  const int cmd = m_engine.nCommand;
  const DragConstraint constraint(m_engine, m_dc);
  tagBPOINT p{0, 0};
  switch (mode) {
    case 10:
    case 13: {
      // Returning instead of breaking leaves fields.shownPoint at the point of the previous draw.
      if (mode == 13 && st.deleteCursor) return;
      p = DcDeviceToWorld(m_dc, {x, y});
      ShowCursorMark(x, y);
      ShowRubberCoordinates(p);
      break;
    }
    case 11:
    case 12:
      if (mode == 11 && st.measureCursor) return;
      p = SnapOrMouse(x, y);
      break;
    case 14:
    case 18:
    case 19: {
      p = RubberPoint(x, y);
      double length = 0, angle = 0;
      // Just mode 14 follows the command's rule; 18 and 19 run to the snapped mouse point.
      if (mode == 14) Constrain(&p, &length, &angle);
      Line(base, p);
      SegmentReadout(p, base);
      break;
    }
    case 16: {
      // The strip's angle field gives the line direction when it holds a
      // number from 0 to 90.  The base is constrained as a copy, so it is
      // the same after drawing.
      double step = 0;
      // The value is stored in the command state and stays there after the draw. An empty or
      // out-of-range field leaves the previous direction in force.
      if (OptionNumber(kIdcOptHatchAngle, 0, 90, &step)) st.dragConstraints.lineDirection = step;
      p = RubberPoint(x, y);
      double length = 0, angle = 0;
      Constrain(&p, &length, &angle);
      Line(base, p);
      SegmentReadout(p, base);
      break;
    }
    case 15: {
      p = RubberPoint(x, y);
      Constrain(&p);
      const double left = constraint.UnitToDrawingLength(in.lineOffsetLeft);
      const double right = constraint.UnitToDrawingLength(in.lineOffsetRight);
      const double d = GeoDistance(&base, &p);
      auto offsetLine = [&](double off) {
        tagBLINE l{base, p};
        if (d > 0) {
          // The unit normal on the left of base → p, so a positive offset shifts to the left: from
          // (0,0) to (10,0) an offset of 2 gives the line y = 2. A drag of zero length has no
          // normal and stays collapsed.
          const double nx = -(p.y - base.y) / d, ny = (p.x - base.x) / d;
          l.p1 = {base.x + nx * off, base.y + ny * off};
          l.p2 = {p.x + nx * off, p.y + ny * off};
        }
        return l;
      };
      // Offsets that agree need one line; drawn twice with an inverting operation, the line would
      // cancel itself. An offset within the tolerance of 0 is drawn exactly on the drag line.
      if (std::fabs(left - right) < kTiny) {
        fields.workLines[0] = offsetLine(std::fabs(left) < kTiny ? 0.0 : left);
        fields.workLineCount = 1;
      } else {
        fields.workLines[0] = offsetLine(left);
        fields.workLines[1] = offsetLine(right);
        fields.workLineCount = 2;
      }
      for (int i = 0; i < fields.workLineCount; ++i)
        Line(fields.workLines[i].p1, fields.workLines[i].p2);
      SegmentReadout(p, base);
      break;
    }
    case 17: {
      p = RubberPoint(x, y);
      const tagBLINE& ref = fields.refLine;
      // The mouse point is first dropped onto the reference line. This is skipped for a line
      // without length, which has no direction.
      if (GeoDistance(&ref.p1, &ref.p2) > 0) {
        tagBPOINT foot;
        GeoPerpendicularFoot(&p, &ref, &foot);
        p = foot;
      }
      double angle = 0;
      // Rounding the direction keeps the distance, which can take the point off the reference line
      // again; the intersection below brings it back.
      constraint.ConstrainAngleStep(&angle, base, &p);
      const double refAngle = constraint.AxisDirection(ref.p1, ref.p2);
      // A direction parallel to the reference line has no single crossing, so the rounded point
      // stands. Opposite directions count as parallel too: 30 and -150 differ by 180.
      if (std::fabs(angle - refAngle) > kTiny &&
          std::fabs(std::fabs(angle - refAngle) - 180) > kTiny) {
        const tagBLINE l{base, p};
        tagBPOINT cross;
        if (GeoIntersectInfiniteLines(&l, &ref, &cross)) p = cross;
      }
      Line(base, p);
      SegmentReadout(p, base);
      break;
    }
    case 20:
      p = SnapOrMouse(x, y);
      DrawBox(p, fields.box.angle);
      ShowRubberCoordinates(p);
      break;
    case 21:
    case 37: {
      p = SnapOrMouse(x, y);
      // The turn from the reference direction to the mouse direction: a reference at 30 and a
      // mouse at 90 degrees give 60. Drawing uses the raw difference; just the read-out is
      // reduced.
      const double angle = GeoAtan2Deg(p.y - base.y, p.x - base.x) -
                           GeoAtan2Deg(fields.refPoint.y - base.y, fields.refPoint.x - base.x);
      if (mode == 21) {
        // Mode 21 turns the preview box and adds its own angle, while mode 37 rotates the
        // temporary figures about the base.
        DrawBox(base, fields.box.angle + angle);
      } else if (m_temps) {
        tagGEOMATRIX m;
        GeoMatrixInit(&m);
        GeoMatrixRotate(&base, angle, &m);
        m_temps->DrawTempFigures(&m);
      }
      Readout(6, GeoReduceAngle(angle), 0);
      break;
    }
    case 22: {
      p = fields.projected = DcDeviceToWorld(m_dc, {x, y});
      // Without a snap no cursor mark is drawn in this mode.
      if (m_snap && m_snap->ResolveSnapKeepCycle(fields.projected, &p) > 0) ShowSnapMark(p);
      Line(base, p);
      Line(fields.refPoint, p);
      // The second setting shows the height of the triangle, the distance of the moving corner
      // from the reference line.
      if (settings.triangle == 1) Readout(1, p.x, p.y);
      else if (settings.triangle == 2) Readout(5, GeoDistanceToLine(&p, &fields.refLine), 0);
      break;
    }
    case 23: {
      p = TrackSnapPoint(x, y);
      // The stored radius is the fallback when the option bar holds no usable positive number; a
      // typed one is converted from the user's unit.
      double r = fields.previewRadius;
      // The circle follows the radius as it is typed into the bar.
      if (double typed = 0; cmd == ID_CIRCLE_CENTER_RADIUS &&
                            OptionNumber(kIdcOptRadius, 0, 999999.999999, &typed) && typed > 0)
        r = constraint.UnitToDrawingLength(typed);
      if (r > 0 && (cmd == ID_REGULAR_POLYGON || cmd == ID_REGULAR_POLYGON_BY_POINTS)) {
        // The regular polygon of the option radius centred at the point,
        // its first corner in the figure's direction.
        const int n = fields.polygonSides;
        // Fewer than three sides draw no outline, but the point is still shown in the read-out.
        if (n >= 3) {
          const double a0 = constraint.WorldAngle(fields.box.angle);
          tagBPOINT prev = Along(p, a0, r);
          // Running to n inclusive closes the outline: with n = 4 the corners lie at a0 + 90, 180,
          // 270 and 360, the last one being the first corner again.
          for (int i = 1; i <= n; ++i) {
            const tagBPOINT next = Along(p, a0 + 360.0 * i / n, r);
            Line(prev, next);
            prev = next;
          }
        }
      } else if (r > 0) {
        // The circle of the option radius placed by its anchor code: the
        // point is that place of the circle's box.
        tagBPOINT c = p;
        const int an = fields.circleAnchor;
        // The same code as for the box anchor: with r = 5, code 0 puts the centre 5 to the right
        // of and 5 above the point, code 4 on the point itself.
        if (an >= 0 && an <= 8) {
          c.x += (1 - an % 3) * r;
          c.y += (1 - an / 3) * r;
        }
        const double open = fields.circleOpening;
        // An opening that is not strictly between 0 and 360 means a full circle.
        if (open <= 0 || open >= 360) DcDrawCircleXY(c.x, c.y, r, m_dc);
        else DcDrawArcXY(c.x, c.y, r, fields.circleStart, open, m_dc);
      }
      ShowRubberCoordinates(p);
      break;
    }
    case 24: {
      p = TrackSnapPoint(x, y);
      const double r = GeoDistance(&base, &p);
      // A radius this small draws nothing, but the break, unlike a return, still stores p as the
      // shown point.
      if (r < kTiny) break;
      if (std::fabs(fields.arcOpening - 360) < kTiny) DcDrawCircleXY(base.x, base.y, r, m_dc);
      else DcDrawArcXY(base.x, base.y, r, fields.arcStart, fields.arcOpening, m_dc);
      if (settings.circle == 1) Readout(1, p.x, p.y);
      else if (settings.circle == 2) Readout(2, p.x - base.x, p.y - base.y);
      else if (settings.circle == 3) Readout(4, r, 0);
      break;
    }
    case 25: {
      p = TrackSnapPoint(x, y);
      // The reference point fixes the radius and the first end; the mouse supplies just the
      // direction of the other end.
      const double r = GeoDistance(&base, &fields.refPoint);
      const double a0 =
          GeoNormalizeAngle(GeoAtan2Deg(fields.refPoint.y - base.y, fields.refPoint.x - base.x));
      const double a1 = GeoNormalizeAngle(GeoAtan2Deg(p.y - base.y, p.x - base.x));
      // A stored sense of 0 or more decides the turning direction, 0 meaning counter-clockwise
      // from the reference point. A negative one leaves the choice to the side of the reference
      // line on which the mouse lies.
      const bool left = fields.arcSense >= 0 ? fields.arcSense == 0
                                             : Side(fields.refLine.p1, fields.refLine.p2, p) >= 0;
      // The arc is drawn as a start and a positive sweep, so the clockwise case starts at the
      // mouse angle. With a0 = 350 and a1 = 20 the counter-clockwise sweep is -330 + 360 = 30 from
      // 350, the clockwise one 330 from 20.
      double sweep = left ? a1 - a0 : a0 - a1;
      if (sweep < 0) sweep += 360;
      if (sweep >= 360 || r < kTiny) break;
      DcDrawArcXY(base.x, base.y, r, left ? a0 : a1, sweep, m_dc);
      if (settings.arc == 1) Readout(1, base.x, base.y);
      else if (settings.arc == 2) Readout(4, r, 0);
      break;
    }
    case 26: {
      p = TrackSnapPoint(x, y);
      const tagBPOINT& s = fields.arcPoints[0];
      const tagBPOINT& e = fields.arcPoints[1];
      // Three distinct points are needed to define the arc, so nothing is drawn while the mouse is
      // on one of its ends.
      if (GeoDistance(&p, &s) < kTiny || GeoDistance(&p, &e) < kTiny) break;
      tagBCIRC arc;
      if (GeoArcThroughThreePoints(&p, &s, &e, 1.0, &arc) < 0) break;
      DcDrawArc(&arc, m_dc);
      if (settings.arc == 1) Readout(1, arc.cx, arc.cy);
      else if (settings.arc == 2) Readout(4, arc.r, 0);
      break;
    }
    case 27:
    case 44:
    case 45: {
      // While a pick filter is active, a position that snaps to nothing gets no cursor mark.
      p = SnapOrMouse(x, y, m_engine.pickFilter.active != 0);
      // An area selection keeps its first corner apart from the drag base, so the running
      // command's base is not used for it.
      const tagBPOINT from = st.dragInputState == 27 ? st.areaStart : base;
      // The step work value serves as the angle of the rectangle.
      DcSetRotatedRect(m_dc, 1, from.x, from.y, p.x, p.y, st.stepWork);
      DcDrawRotatedRect(m_dc);
      if (settings.rectangle == 1) Readout(1, p.x, p.y);
      else if (settings.rectangle == 2) Readout(2, p.x - from.x, p.y - from.y);
      break;
    }
    case 28:
      p = ProjectRubberPoint(x, y);
      Line(base, p);
      break;
    case 29:
    case 30: {
      p = ProjectRubberPoint(x, y);
      tagBPOINT g = p;
      // A grid point is taken as it is, without the leader constraint. Otherwise the snapped or
      // free point goes through the leader form, which can move it away from the place where the
      // snap mark was drawn.
      if (!(m_snap && m_snap->SnapToGridIfOn(p, &g) > 0)) {
        if (m_snap && m_snap->ResolveSnapKeepCycle(p, &g) > 0) ShowSnapMark(g);
        tagBPOINT b = base;
        double angle = 0;
        // The null length selects the leader form; the base goes in as a copy because the call
        // takes a pointer to it.
        constraint.ConstrainDrag(&b, &g, nullptr, &angle);
      }
      p = g;
      Line(base, p);
      tagBPOINT end = p, from = base;
      if (LeaderLastLegEnd(m_dc, in, p, &end)) {
        Line(p, end);
        // The balloon must continue the leg drawn last, so its direction now starts at p instead
        // of the base.
        from = p;
      }
      if (mode == 30 && in.balloonRadius > 0) {
        const double d = GeoDistance(&from, &end);
        if (d > 0) {
          // The centre lies one radius beyond the end of the leg, so the circle touches it: from
          // (0,0) to (10,0) with radius 5, k is 1.5 and the centre (15,0).
          const double k = (d + in.balloonRadius) / d;
          const tagBPOINT c{from.x + (end.x - from.x) * k, from.y + (end.y - from.y) * k};
          DcDrawCircleXY(c.x, c.y, in.balloonRadius, m_dc);
        }
      }
      SegmentReadout(p, base);
      break;
    }
    case 36:
    case 40:
    case 35: {
      if (mode == 35) ShowCursorMark(x, y);
      p = RubberPoint(x, y);
      Constrain(&p);
      // Mode 40 moves the picked entities without a rubber line; the other two draw the line and
      // move the temporary figures.
      if (mode != 40) Line(base, p);
      if (m_temps) {
        tagGEOMATRIX m;
        GeoMatrixInit(&m);
        // The shift uses the constrained point, so the figures move by exactly the vector that the
        // read-out shows.
        const tagBPOINT v{p.x - base.x, p.y - base.y};
        GeoMatrixTranslate(&v, &m);
        if (mode == 40) m_temps->DrawPickedTransformed(&m);
        else m_temps->DrawTempFigures(&m);
      }
      SegmentReadout(p, base);
      break;
    }
    case 38:
    case 39:
      p = SnapOrMouse(x, y);
      if (m_temps) {
        // The point is stored before the setup so that the setup and the drawing after it work
        // with the current mouse position.
        m_temps->placement.point = p;
        m_temps->SetupPartPlacement();
        if (mode == 38) m_temps->DrawTempFiguresAsPart();
        else m_temps->DrawTempFiguresAsPartScaled();
      }
      ShowRubberCoordinates(p);
      break;
    case 32:
    case 33:
    case 34:
      p = TrackSnapPoint(x, y);
      if (mode != 32) {
        double a = 0;
        // A field that cannot be read leaves the last good angle in place for the preview.
        if (OptionNumber(kIdcOptAngle, -360, 360, &a)) fields.optionAngle = a;
      }
      if (drawFittingPreview) drawFittingPreview(m_dc, mode, p);
      break;
    case 43: {
      // The dimension value's box at the mouse point, anchored on the side
      // of the dimension line and of the two extension lines where the
      // point lies: left of the first extension line the box ends at the
      // point, right of the second it starts there, between them it is
      // centred; above the dimension line it stands on the point, below it
      // hangs from it.
      p = DcDeviceToWorld(m_dc, {x, y});
      ShowCursorMark(x, y);
      const tagBLINE& d = fields.dimLine;
      const double len = GeoDistance(&d.p1, &d.p2);
      // Centred and unturned is the fallback for a dimension line without length, which has no
      // direction to measure against.
      int anchor = 4;
      double angle = 0;
      if (len > 0) {
        const double ux = (d.p2.x - d.p1.x) / len, uy = (d.p2.y - d.p1.y) / len;
        // The point in the dimension line's own coordinates. For a line from (0,0) to (10,0) and
        // the point (12,3), along is 12 and across 3, which gives column 0, row 0 and anchor 0:
        // the box starts at the point and stands on it.
        const double along = (p.x - d.p1.x) * ux + (p.y - d.p1.y) * uy;
        const double across = -(p.x - d.p1.x) * uy + (p.y - d.p1.y) * ux;
        const int col = along < 0 ? 2 : along > len ? 0 : 1;
        const int row = across > 0 ? 0 : across < 0 ? 2 : 1;
        anchor = row * 3 + col;
        angle = GeoAtan2Deg(uy, ux);
      }
      DrawBoxAnchored(p, angle, anchor);
      ShowRubberCoordinates(p);
      break;
    }
    case 41:
    case 42:
      if (mode == 41 && optionText) {
        // The figure angle re-read: with the angle check box on it is the
        // step work value, otherwise the command's stored angle is.
        double a = 0;
        // Read whether or not the check box is on; an unreadable number with the box checked falls
        // back to the stored angle.
        const bool typed = OptionNumber(kIdcOptAngle, -360, 360, &a);
        if (optionChecked && optionChecked(kIdcOptAngleCheck) && typed)
          st.stepWork = AngleWithAxis(m_dc, 1, AngleConventionSign(a));
        else st.stepWork = fields.box.angle;
      }
      p = RubberPoint(x, y);
      // This must follow the update above, since Constrain hands the step work value to the
      // command's rule.
      Constrain(&p);
      Line(base, p);
      DrawBox(p, st.stepWork);
      break;
    case 46: {
      p = RubberPoint(x, y);
      double length = 0, angle = 0;
      if (cmd == ID_LINE_LENGTH_ANGLE) {
        double l = 0;
        // Stored before Constrain, whose rule for this command turns the line length into a fixed
        // length.
        if (OptionNumber(kIdcOptDistance, 0, 999999.999999, &l)) st.dragConstraints.lineLength = l;
      }
      Constrain(&p, &length, &angle);
      const CommandTraits* t = FindCommandTraits(cmd);
      if (t && t->family == ID_FAMILY_DIMENSIONS) {
        // The dimension collapses when the direction turned by 180 degrees
        // falls on the other side of the reference line than its own.
        const tagBPOINT back{2 * base.x - p.x, 2 * base.y - p.y};
        // The mirrored point is tested: base (5,5) and p (8,5) give back (2,5). A result of
        // exactly 0, or a dimSide of 0, does not collapse the line.
        const double side = Side(fields.refLine.p1, fields.refLine.p2, back);
        if ((fields.dimSide > 0 && side < 0) || (fields.dimSide < 0 && side > 0)) p = base;
      } else if (in.lineLength == 0) {
        // Without a length there is nothing to show: the line is left out and the read-out gives
        // length 0.
        p = base;
      }
      Line(base, p);
      Readout(3, GeoDistance(&base, &p), angle);
      break;
    }
    case 48: {
      p = SnapOrMouse(x, y);
      const tagBPOINT& r = fields.refPoint;
      const double ox = r.x - base.x, oy = r.y - base.y;
      // The factor is the mouse offset over the reference offset: with the base at the origin,
      // reference (10,5) and mouse (20,5) give 2 and 1. A value of 0 marks an axis without
      // reference extent; a mouse beyond the base gives a negative factor, which mirrors.
      double fx = std::fabs(ox) < kTiny ? 0 : (p.x - base.x) / ox;
      double fy = std::fabs(oy) < kTiny ? 0 : (p.y - base.y) / oy;
      if (fields.keepProportion) {
        // The factor of larger magnitude wins with its sign, so -3 and 2 become -3 for both. If
        // just one axis has a factor, the other takes its magnitude, without the mirroring.
        if (fx != 0 && fy != 0) fx = fy = std::fabs(fx) > std::fabs(fy) ? fx : fy;
        else if (fx == 0) fx = fy == 0 ? 1 : std::fabs(fy);
        else fy = std::fabs(fx);
      }
      // A remaining 0 becomes 1, since scaling by 0 would flatten the figures onto a line.
      if (fx == 0) fx = 1;
      if (fy == 0) fy = 1;
      if (m_temps) {
        tagGEOMATRIX m;
        GeoMatrixInit(&m);
        GeoMatrixScale(&base, fx, fy, &m);
        m_temps->DrawTempFigures(&m);
      }
      Readout(7, fx, fy);
      break;
    }
    default:
      // 0-9, 31, 47 and beyond: nothing here.
      return;
  }
  fields.shownPoint = p;
}

}  // namespace tv
