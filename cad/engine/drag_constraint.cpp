/*
 * Turns a dragged point into the point a command accepts, with its direction stepped or fixed and
 * its length stepped or fixed. DragRuleOfCommand reduces the option values to a direction value
 * and a pitch. ConstrainDrag measures the drag in the axis system, applies the direction there,
 * converts the result to a world angle and projects the point onto that line. The leader form and
 * the angle-step form place the point at a chosen distance instead of projecting it. The
 * DragConstraint methods store nothing: they read the engine's command state at each call and
 * answer through their pointers.
 */
#include "cad/engine/drag_constraint.h"

#include <cmath>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"

namespace tv {

namespace {

// (-180, 180].
double FoldHalfTurn(double a) {
  // fmod keeps the sign of a and leaves it inside (-360, 360), so one correction by a full turn is
  // enough: 270 becomes -90 and -180 becomes 180.
  a = std::fmod(a, 360.0);
  if (a > 180.0) a -= 360.0;
  if (a <= -180.0) a += 360.0;
  return a;
}

tagBPOINT Along(const tagBPOINT& from, double worldAngle, double length) {
  const double r = worldAngle / GEO_DEG_PER_RAD;
  return {from.x + length * std::cos(r), from.y + length * std::sin(r)};
}

}  // namespace

double MinDragLengthOfIndex(int index) {
  switch (index) {
    case 1:
      return 0.05;
    case 2:
      return 0.1;
    default:
      return 0.0;
  }
}

void SetDragAngleMode(DragConstraintInputs& in, int index) {
  in.minDragIndex = index;
  in.minDragLength = MinDragLengthOfIndex(index);
}

double AngleRoundToStep(double a, double s) {
  // Written as a negation so that a NaN step also returns a unchanged.
  if (!(s > 0)) return a;
  if (a > -s / 2 && a < s / 2) return 0.0;
  // Half a step is added away from zero and the remainder cut off: with s = 15, a = 50 gives 57.5
  // - 12.5 = 45, and -50 gives -45.
  const double t = a > 0 ? a + s / 2 : a - s / 2;
  return t - std::fmod(t, s);
}

double ApplyDirectionValue(double a, double d) {
  if (d == 0) return a;
  // The rounded value is not folded again, so -175 with a step of 15 comes out as -180, outside
  // the half-open range of the input.
  if (d > 0) return AngleRoundToStep(a, d);
  // This test and the next must stay ahead of the final return, which would read -90 and -180 as
  // fixed directions of 90 and 180 degrees. A drag of exactly 0 counts as upward.
  if (d == -90) return a < 0 ? -90.0 : 90.0;
  if (d == -180) return std::fabs(a) > 90 ? 180.0 : 0.0;
  return -d;
}

DragRule DragRuleOfCommand(int command, const DragConstraintInputs& in, double stepWork) {
  // Every command starts from the line direction and the common pitch; a case overrides just the
  // values in which its commands differ.
  DragRule r;
  r.direction = in.lineDirection;
  r.pitch = in.commonPitch;
  switch (command) {
    case ID_BROKEN_LINE:
      r.pitch = 0;
      break;
    case ID_FREE_MOVE:
    case ID_FREE_COPY:
    case ID_MOVE_PARTIAL_DRAWING:
      r.direction = in.moveDirection;
      break;
    case ID_STRETCH:
      r.direction = in.stretchDirection;
      break;
    case ID_MOVE_TEXT:
    case ID_MOVE_TEXT_NESTED:
    case ID_COPY_TEXT:
    case ID_COPY_TEXT_NESTED:
      r.direction = in.textDirection;
      r.pitch = 0;
      break;
    case ID_EXTERNAL_TRANSFORM:
      r.direction = in.externalAngle;
      r.pitch = 0;
      break;
    case ID_LEADER_CONTINUOUS:
      r.direction = in.leaderDirection;
      break;
    case ID_SLANT_EXTENSION_LINES_TO_POINT:
      r.direction = in.dimensionSlantAngle;
      // A negative pitch means a fixed length, and fabs makes it negative whatever sign was
      // stored. A stored length of 0 gives pitch 0, which leaves the length free.
      r.pitch = -std::fabs(in.dimensionSlantLength);
      break;
    case ID_LINE_LENGTH_ANGLE:
      r.pitch = -std::fabs(in.lineLength);
      break;
    case ID_TANGENT_TO_CIRCLE:
    case ID_STRETCH_DIMENSION:
    case ID_STRETCH_DIMENSION_EXTENSION_LINES:
      // The step work value is taken as a plain angle here, so -90 means that direction and not
      // the vertical-only code.
      r.direction = stepWork;
      r.fixedAngle = true;
      break;
    case ID_MOVE_DIMENSION_VALUE:
    case ID_MOVE_LINEAR_DIMENSION_VALUE:
      r.direction = stepWork;
      r.fixedAngle = true;
      r.pitch = 0;
      r.off = !in.dimValueOnLine;
      break;
    default:
      break;
  }
  return r;
}

bool LeaderLastLegAngle(int code, double* angle) {
  static const double kAngles[4] = {180.0, 0.0, 90.0, 270.0};
  // For a rejected code *angle is left unwritten.
  if (code < 0 || code > 3) return false;
  *angle = kAngles[code];
  return true;
}

bool LeaderLastLegEnd(const DrawContext* dc, const DragConstraintInputs& in, const tagBPOINT& point,
                      tagBPOINT* end) {
  double a = 0;
  // Either reason to fail leaves *end untouched, so a caller can preset it to the point itself.
  if (in.leaderLastLength == 0 || !LeaderLastLegAngle(in.leaderLastDirection, &a)) return false;
  *end = Along(point, AngleWithAxis(dc, 1, a), in.leaderLastLength);
  return true;
}

// ---- DragConstraint ------------------------------------------------------------------------

double DragConstraint::UnitToDrawingLength(double length) const {
  const CDrawDoc& doc = m_engine.Doc();
  // The scale division comes before the unit factor: 2 cm at a scale of 0.5 gives 2 / 0.5 * 10 =
  // 40. Other unit codes keep a factor of 1.
  if (doc.m_dCurScale != 0) length /= doc.m_dCurScale;
  if (doc.m_nLengthUnit == 1) length *= 10;
  else if (doc.m_nLengthUnit == 2) length *= 1000;
  return length;
}

double DragConstraint::AxisDirection(const tagBPOINT& base, const tagBPOINT& point) const {
  const double a = GeoAtan2Deg(point.y - base.y, point.x - base.x);
  return FoldHalfTurn(AngleWithAxis(m_dc, 0, a));
}

double DragConstraint::WorldAngle(double axisAngle) const {
  return AngleWithAxis(m_dc, 1, axisAngle);
}

void DragConstraint::ConstrainDrag(tagBPOINT* base, tagBPOINT* point, double* outLength,
                                   double* outAngle) const {
  // A null outLength is the switch to the leader form, so a caller that has no use for the length
  // must still pass a variable to get the command's rule.
  if (!outLength) {
    ConstrainLeader(*base, point, outAngle);
    return;
  }
  const CommandState& st = m_engine.State();
  const DragConstraintInputs& in = st.dragConstraints;
  const int command = m_engine.nCommand;

  const double length = GeoDistance(base, point);
  *outLength = length;
  const DragRule rule = DragRuleOfCommand(command, in, st.stepWork);
  // The mouse distance has already been stored in *outLength at this point, while *outAngle keeps
  // whatever the caller had in it.
  if (rule.off) return;
  if (length <= in.minDragLength) {
    if (outAngle) *outAngle = 0.0;
    return;
  }

  double angle = 0;  // the resulting direction as the caller sees it
  double world = 0;  // the same as a world angle
  if (rule.fixedAngle) {
    // A fixed angle is already a world angle, so it skips the axis conversion and is reported
    // unchanged.
    angle = world = rule.direction;
  } else {
    angle = ApplyDirectionValue(AxisDirection(*base, *point), rule.direction);
    world = WorldAngle(angle);
  }
  if (outAngle) *outAngle = angle;

  // With a free direction and no pitch the projection is skipped, so the point keeps its exact
  // coordinates instead of picking up rounding from the sine and cosine.
  if (rule.fixedAngle || rule.direction != 0 || rule.pitch != 0) {
    const double r = world / GEO_DEG_PER_RAD;
    const double ux = std::cos(r), uy = std::sin(r);
    // Signed distance along the direction: from (0,0) to (10,3) under horizontal-only it is 10,
    // and the point becomes (10,0). It is negative when the mouse lies behind the base of a fixed
    // direction.
    double along = (point->x - base->x) * ux + (point->y - base->y) * uy;  // the foot
    if (rule.pitch > 0) {
      // For example 0.3 / 0.1 evaluates to slightly less than 3, and without the small allowance
      // it would be cut to 2 steps. A drag shorter than one step ends on the base.
      const double step = UnitToDrawingLength(rule.pitch);
      // Down to a multiple of the step; a length that is one already (up to
      // rounding of the division) keeps it.
      if (step > 0) along = std::trunc(along / step + (along < 0 ? -1e-9 : 1e-9)) * step;
    } else if (rule.pitch < 0) {
      // A fixed length replaces the projected distance, sign included, so the point lands ahead of
      // the base even when the mouse is behind it.
      along = UnitToDrawingLength(-rule.pitch);
    }
    *point = {base->x + along * ux, base->y + along * uy};
    *outLength = std::fabs(along);
  }

  // This comes after the point is final: just the base moves, and the length is then measured
  // again from its new place.
  if (command == ID_BROKEN_LINE && st.brokenLineStartRadius != 0) {
    *base = Along(*base, world, st.brokenLineStartRadius);
    *outLength = GeoDistance(base, point);
  }
}

void DragConstraint::ConstrainLeader(const tagBPOINT& base, tagBPOINT* point,
                                     double* outAngle) const {
  const DragConstraintInputs& in = m_engine.State().dragConstraints;
  const double d = in.leaderDirection;
  double length = GeoDistance(&base, point);
  // The first-leg length wins over the pitch, and the pitch over the mouse distance. The chosen
  // value is also the one tested against the minimum below, so a long enough fixed length applies
  // even to a very short drag.
  if (in.leaderFirstLength != 0) length = in.leaderFirstLength;
  else if (in.leaderPitch != 0) length = in.leaderPitch;
  if (length <= in.minDragLength) {
    if (outAngle) *outAngle = 0.0;
    return;
  }
  const double angle = ApplyDirectionValue(AxisDirection(base, *point), d);
  if (outAngle) *outAngle = angle;
  // With nothing to apply the point stays exactly where it was, but its direction has already been
  // reported.
  if (d == 0 && in.leaderFirstLength == 0 && in.leaderPitch == 0) return;
  *point = Along(base, WorldAngle(angle), length);
}

void DragConstraint::ConstrainAngleStep(double* outAngle, const tagBPOINT& base,
                                        tagBPOINT* point) const {
  const DragConstraintInputs& in = m_engine.State().dragConstraints;
  const double length = GeoDistance(&base, point);
  if (length <= in.minDragLength) {
    *outAngle = 0.0;
    return;
  }
  double angle = AxisDirection(base, *point);
  // Negative direction values (vertical, horizontal, fixed) have no effect in this form; the
  // direction then stays free.
  if (in.lineDirection > 0) angle = AngleRoundToStep(angle, in.lineDirection);
  *point = Along(base, WorldAngle(angle), length);
  *outAngle = angle;
}

}  // namespace tv
