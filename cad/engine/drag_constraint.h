#pragma once
// Drag constraints: the direction step, the horizontal-only and
// vertical-only directions, a fixed direction, the length pitch and the
// fixed lengths that shape a dragged point relative to a base point.  The
// rubber band and the step routines apply the same constraint, so that a
// click lands where the rubber band showed it.
//
// The option values read here live in one plain struct,
// DragConstraintInputs, held by the command state
// (CommandState::dragConstraints); the option bar fills it.
//
// A direction value is 0 for free, a positive step in degrees, -90 for
// vertical only, -180 for horizontal only, and any other negative value
// for the fixed direction of its absolute value.  Directions are measured
// in the axis system of the drawing context (the axis angle, see
// axis_angle.h).

#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class DrawContext;

// The option values that drive the drag constraints.  Lengths are in the
// user's length unit unless noted.
struct DragConstraintInputs {
  double lineDirection = 0;  // every command without its own direction below
  double moveDirection = 0;  // strip 509: 32894, 32895, 33207
  double stretchDirection = 0;  // strip 514: 32908
  double textDirection = 0;  // strip 493: 32922, 32923, 32960, 33095
  double externalAngle = 0;  // 33191: the external transformation's angle step (15 or 0)
  double leaderDirection = 0;  // strips 507, 508: 33356 and the leader form
  double leaderPitch = 0;  // strips 507, 508: the leader form (0 none)
  double commonPitch = 0;  // the length step of every other command (0 none)
  double dimensionSlantAngle = 0;  // 33447
  double dimensionSlantLength = 0;  // 33447: the document's slant length (fixed length)
  double lineLength = 0;  // 33487: the option bar's line length (control 1384)
  bool dimValueOnLine = true;  // 33413, 33414: "寸法線上" keeps the value on its line
  // The two left/right line offsets (control 1376) of drag mode 15.
  double lineOffsetLeft = 0;
  double lineOffsetRight = 0;
  // The leader and balloon dialogs "引出し線" and "バルーン" (drag modes 29,
  // 30): first-leg length "引出し線長さ" and last-leg length "最終線の長さ"
  // (0 none; drawing units, used as they are), the last-leg direction code
  // "方向" (0 left, 1 right, 2 up, 3 down, 4 none) and the balloon radius.
  double leaderFirstLength = 0;
  double leaderLastLength = 0;
  int leaderLastDirection = 4;
  double balloonRadius = 0;
  // The minimum drag length: its index (0, 1, 2) and value (0.0, 0.05,
  // 0.1); set both with SetDragAngleMode.
  int minDragIndex = 0;
  double minDragLength = 0.0;
};

// The minimum drag length of an index: 0 → 0.0, 1 → 0.05, 2 → 0.1 (0.0 for
// any other index).
double MinDragLengthOfIndex(int index);
// Stores the minimum-drag-length index and its value.
void SetDragAngleMode(DragConstraintInputs& in, int index);

// a rounded to the nearest multiple of s (s > 0), halves going away from
// zero; strictly inside (-s/2, s/2) gives 0.  A step s <= 0 leaves a.
double AngleRoundToStep(double a, double s);

// A direction a (degrees, axis system, (-180, 180]) under a direction value
// d: free, rounded to the step, vertical (+90 or -90 by the sign of a),
// horizontal (180 beyond ±90, else 0) or the fixed angle -d.
double ApplyDirectionValue(double a, double d);

// The constraint a command drags under.
struct DragRule {
  double direction = 0;  // the direction value d
  double pitch = 0;  // length step p (user's unit); negative: the fixed length |p|
  bool fixedAngle = false;  // direction is an angle (degrees) used as it is
  bool off = false;  // no constraint at all: the point stays
};
// The rule of a command: its direction value and length step from the
// inputs; stepWork is the command state's step work value (the fixed
// direction of 33199, 33261, 33449, 33413, 33414).
DragRule DragRuleOfCommand(int command, const DragConstraintInputs& in, double stepWork);

// The direction code of a leader's last leg as an angle in the axis system:
// 0 → 180, 1 → 0, 2 → 90, 3 → 270; false for 4 (none) or any other code.
bool LeaderLastLegAngle(int code, double* angle);
// The end of the leader's last leg drawn from point: the last-leg length
// in the last-leg direction (turned out of the axis system of dc); false
// when the direction is none or the length is 0.
bool LeaderLastLegEnd(const DrawContext* dc, const DragConstraintInputs& in, const tagBPOINT& point,
                      tagBPOINT* end);

// The drag constraints of the running command of an engine, measured in the
// axis system of a drawing context (null: no axis angle).
class DragConstraint {
 public:
  DragConstraint(CommandEngine& engine, const DrawContext* dc) : m_engine(engine), m_dc(dc) {}

  // Constrains *point dragged from *base.  With outLength the command's
  // rule applies: out length is the final length (from the moved base for
  // the broken line), out angle the resulting direction in the axis system
  // (0 for a drag not longer than the minimum drag length, unwritten when
  // the rule is off).  For the broken line (33211) with a start radius the
  // base moves by that radius along the resulting direction: callers that
  // must keep the base pass a copy.  Without outLength it is the leader
  // form: the leader direction, and the point placed at the first-leg
  // length, else the leader pitch, else the mouse distance along it.
  void ConstrainDrag(tagBPOINT* base, tagBPOINT* point, double* outLength, double* outAngle) const;
  // The direction base → point rounded by the line direction (when
  // positive), the point moved onto it at the same distance; out angle the
  // rounded direction in the axis system, 0 for a drag not longer than the
  // minimum drag length (the point stays).
  void ConstrainAngleStep(double* outAngle, const tagBPOINT& base, tagBPOINT* point) const;

  // A length in the user's length unit in drawing units: divided by the
  // document's scale (when not 0), times 10 for cm and 1000 for m.
  double UnitToDrawingLength(double length) const;
  // The direction base → point in the axis system, (-180, 180].
  double AxisDirection(const tagBPOINT& base, const tagBPOINT& point) const;
  // An angle of the axis system as a world angle.
  double WorldAngle(double axisAngle) const;

 private:
  void ConstrainLeader(const tagBPOINT& base, tagBPOINT* point, double* outAngle) const;

  CommandEngine& m_engine;
  const DrawContext* m_dc;
};

}  // namespace tv
