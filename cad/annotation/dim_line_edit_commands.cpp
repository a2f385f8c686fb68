// Edits of the dimension line and the extension lines of dimensions.

#include "cad/annotation/dim_line_edit_commands.h"

#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_preview.h"
#include "cad/annotation/dim_value.h"
#include "cad/annotation/dim_value_edit_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

namespace {

// Serves both as a distance in drawing units and as an angle in degrees, as in the ray tests of
// the stretch code.
constexpr double kSame = 0.001;
constexpr int kCursorPick = 13;
constexpr int kCursorPoint = 11;
constexpr int kFamilyDim = 32827;

constexpr int kPromptSlant = 894;
constexpr int kPromptSlantBase = 895;
constexpr int kPromptSlantTo = 896;
constexpr int kPromptStretch = 819;
constexpr int kPromptStretchTo = 820;
constexpr int kPromptExtTarget = 885;
constexpr int kPromptExtDims = 886;
// The drag codes are passed to SetCommandPrompt in the place where the pick steps pass a cursor
// code.
constexpr int kDragStretchLine = 15;
constexpr int kDragStretchArc = 25;
constexpr int kDragSlantTo = 46;

// Compares each axis by itself, so two points up to about 0.0014 apart on a diagonal still count
// as the same.
bool Near(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

tagBPOINT Polar(const tagBPOINT& c, double a, double d) {
  tagBPOINT q;
  GeoPolarPoint(&c, a, d, &q);
  return q;
}

tagBPOINT Foot(const tagBPOINT& p, const tagBLINE& l) {
  tagBPOINT f;
  GeoPerpendicularFoot(&p, &l, &f);
  return f;
}

// Folds the difference into 0 to 180 degrees, so directions on both sides of zero compare as
// close: 350 and 10 differ by 340, which becomes 20.
double AngleDiff(double a, double b) {
  double d = std::fabs(GeoNormalizeAngle(a - b));
  return d > 180 ? 360 - d : d;
}

// Whether p lies on segment l within tol.
// Both ends of a on the infinite line through b.
bool Collinear(const tagBLINE& a, const tagBLINE& b) {
  // A line shorter than the tolerance has no usable direction and would make the division below
  // meaningless, so nothing is collinear with it.
  const double len = GeoDistance(&b.p1, &b.p2);
  if (len < kSame) return false;
  auto off = [&](const tagBPOINT& p) {
    // The cross product divided by the length is the distance from the infinite line. With b from
    // (0,0) to (10,0) and p at (3,2) it is |10*2 - 0*3| / 10 = 2.
    return std::fabs((b.p2.x - b.p1.x) * (p.y - b.p1.y) - (b.p2.y - b.p1.y) * (p.x - b.p1.x)) / len;
  };
  return off(a.p1) < kSame && off(a.p2) < kSame;
}

// A segment of almost no length is tested as a point. Otherwise p must pass two tests, along the
// segment and across it, each with the tolerance.
bool OnSegment(const tagBPOINT& p, const tagBLINE& l, double tol) {
  const double len = GeoDistance(&l.p1, &l.p2);
  if (len < kSame) return GeoDistance(&p, &l.p1) <= tol;
  // t is the distance from p1 along the segment, in drawing units. For a segment from (0,0) to
  // (10,0) and tol 0.5, the point (10.4,0.3) has t = 10.4, which is within 10.5, and lies 0.3 off
  // the line, so it is a hit.
  const double t = ((p.x - l.p1.x) * (l.p2.x - l.p1.x) + (p.y - l.p1.y) * (l.p2.y - l.p1.y)) / len;
  if (t < -tol || t > len + tol) return false;
  const tagBPOINT f = Foot(p, l);
  return GeoDistance(&p, &f) <= tol;
}

// The end of an extension line farther from the tip (the object side).
const tagBPOINT& ObjectEnd(const tagFIGDIMCORE& d, int end) {
  // The order of p1 and p2 is not relied on: the end is chosen by its distance from the stored
  // tip, and p1 wins a tie. The result refers into the record and lives no longer than it does.
  const tagBLINE& e = d.extLine[end];
  return GeoDistance(&e.p1, &d.arrowPos[end]) >= GeoDistance(&e.p2, &d.arrowPos[end]) ? e.p1 : e.p2;
}

}  // namespace

DimLineEditCommands::DimLineEditCommands(CommandEngine& engine, SnapEngine& snap,
                                         DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& DimLineEditCommands::CommandIds() {
  // ID_STRETCH_DIMENSION_EXTENSION_LINES is not listed, because that command is started through
  // RunOneShot with a dimension already chosen.
  static const std::vector<int> ids = {ID_SLANT_EXTENSION_LINES, ID_SLANT_EXTENSION_LINES_TO_POINT,
                                       ID_STRETCH_DIMENSION, ID_STRETCH_EXTENSION_LINES};
  return ids;
}

std::size_t DimLineEditCommands::Register(CommandMap& docMap) {
  // Each row ties a start handler to the step function that receives the later events of the same
  // command.
  return RegisterCommandRows(
      docMap,
      {{"OnSlantExtensionLines", [this] { OnSlantExtensionLines(); }, StepId::SlantExtensionLines,
        [this](int e) { StepSlantExtensionLines(e); }},
       {"OnSlantExtensionLinesToPoint", [this] { OnSlantExtensionLinesToPoint(); },
        StepId::SlantExtensionLinesToPoint, [this](int e) { StepSlantExtensionLinesToPoint(e); }},
       {"OnStretchDimension", [this] { OnStretchDimension(); }, StepId::StretchDimension,
        [this](int e) { StepStretchDimension(e); }},
       {"OnStretchExtensionLines", [this] { OnStretchExtensionLines(); },
        StepId::StretchExtensionLines, [this](int e) { StepStretchExtensionLines(e); }}});
}

// ---- slant ------------------------------------------------------------------------------------

int DimLineEditCommands::DimSlantCollect() {
  // Reduces the picked dimensions to those that can be slanted together and returns how many
  // remain. The first one that passes supplies the reference line, side, angle and tip; the others
  // must fit it. The rejected ones are unhighlighted and dropped from the list.
  CDrawDoc& d = Doc();
  auto& dims = m_sel.lists.dims;
  bool haveRef = false;
  int kept = 0;
  for (int n = 0; n < static_cast<int>(dims.size());) {
    tagPICKFRAME& it = dims[n];
    if (it.kind <= 0 || !d.m_Dims.Has(it.index)) {
      ++n;
      continue;
    }
    const tagFIGDIM& r = d.m_Dims.At(it.index);
    // Slanting turns an extension line about its end point, so a linear dimension with at least
    // one given end is required.
    bool keep = r.dimKind == DIM_LINEAR && (r.endGiven[0] || r.endGiven[1]);
    bool setsRef = false;
    if (keep && !haveRef) {
      const int j = r.endGiven[0] ? 0 : 1;
      m_refLine = r.dimLine;
      // The side is taken from the object end of the first given extension line. The loop below
      // holds every given end against it, this record's other end included, so a dimension with
      // its ends on both sides is rejected even as the reference.
      m_refSide = GeoIsRightOfLine(&ObjectEnd(r, j), &r.dimLine) ? 1 : 0;
      m_baseAngle = GeoAngleTo360(&r.endPoint[j], &r.arrowPos[j]);
      m_refExt = r.extLine[j];
      m_refTip = r.arrowPos[j];
      setsRef = true;
    }
    if (keep) {
      // The reference line's first point must fall on this dimension line within 0.001. The
      // reference record itself passes, since its own point is its own foot.
      tagBPOINT f = Foot(m_refLine.p1, r.dimLine);
      keep = GeoDistance(&f, &m_refLine.p1) <= kSame;
      for (int e = 0; keep && e < 2; ++e)
        if (r.endGiven[e] && (GeoIsRightOfLine(&ObjectEnd(r, e), &m_refLine) ? 1 : 0) != m_refSide)
          keep = false;
    }
    if (!keep) {
      dims.Hide(it);
      // n is not advanced after a deletion, because the next entry has moved into this place. The
      // entry is hidden first, as its reference is of no use once it is deleted.
      dims.Delete(n);
      continue;
    }
    if (setsRef) {
      // The reference counts only once its record has passed all tests. Until then the next
      // candidate overwrites the m_ref values.
      haveRef = true;
      ClearMarks();
      Mark({(m_refTip.x + m_refExt.p1.x) / 2, (m_refTip.y + m_refExt.p1.y) / 2}, 0, -1);
    }
    ++kept;
    ++n;
  }
  return kept;
}

// Tells whether direction a, from the object towards the dimension line, suits the side the
// objects are on. It steps back against a from the line's first point and looks at the side
// reached. With the line from (0,0) to (10,0) and the objects below it, a = 60 leads back to
// (-5,-8.66) and passes, while a = -60 leads to (-5,8.66) and fails.
bool DimLineEditCommands::DimSlantSideOk(double a) const {
  const double len = GeoDistance(&m_refLine.p1, &m_refLine.p2);
  const tagBPOINT q = Polar(m_refLine.p1, a - 180, len);
  const int side = GeoSideOfLine(&q, &m_refLine);
  return side >= 0 && side == m_refSide;
}

// Sets the base line through p, parallel to the reference dimension line, on which the slanted
// extension lines will stand. A point on the wrong side is refused before any mark or stored value
// changes.
bool DimLineEditCommands::DimSlantBase(const tagBPOINT& p) {
  if (GeoSideOfLine(&p, &m_refLine) != m_refSide) return false;
  ClearMarks();
  Mark(p, 0, -1);
  const double a = GeoLineAngle(&m_refLine);
  // A unit piece for the intersections; the long line only shows it.
  m_base = {p, Polar(p, a, 1.0)};
  m_sel.lists.AddPickedTempLine({Polar(p, a + 180, 1e5), Polar(p, a, 1e5)});
  return true;
}

// Slants one copied record and returns false when there is nothing to do or no base intersection.
// The record may be partly changed by then, so callers have to discard it. With a base the ends
// turn to angle a; without one a is ignored and they turn back to a right angle with the dimension
// line.
bool DimLineEditCommands::SlantCopy(tagFIGDIM* rec, bool withBase, double a) const {
  tagFIGDIM& r = *rec;
  const tagBPOINT oldArrow0 = r.arrowPos[0];
  for (int i = 0; i < 2; ++i) {
    if (!r.endGiven[i]) continue;
    double ai = a;
    if (withBase) {
      tagBPOINT x;
      if (!GeoIntersectInfiniteLines(&m_base, &r.extLine[i], &x)) return false;
      // The pivot becomes the point where the extension line meets the base. It must be set before
      // dP is measured, because dP is the length kept from this new pivot to the tip.
      r.endPoint[i] = x;
    } else {
      // The direction from the end point to its foot on the dimension line is the unslanted one.
      // If the tip is already there, the record is reported as unchanged.
      const tagBPOINT f = Foot(r.endPoint[i], r.dimLine);
      if (Near(f, r.arrowPos[i])) return false;
      ai = GeoAngleTo360(&r.endPoint[i], &f);
    }
    const double dP = GeoDistance(&r.endPoint[i], &r.arrowPos[i]);
    const double dA = GeoDistance(&r.arrowPos[i], &r.extLine[i].p1);
    const double dB = GeoDistance(&r.arrowPos[i], &r.extLine[i].p2);
    // The length along the extension line is kept, not the height above the base. With the pivot
    // at (0,0), the tip at (0,10) and a = 60, the tip goes to (5,8.66), so the dimension line
    // comes closer to the base. Resetting takes it back to (0,10).
    r.arrowPos[i] = Polar(r.endPoint[i], ai, dP);
    // Both ends of the extension line are laid out again from the new tip at their old distances:
    // p1 towards the pivot, p2 on the far side of the tip.
    const double b = GeoAngleTo360(&r.arrowPos[i], &r.endPoint[i]);
    r.extLine[i].p1 = Polar(r.arrowPos[i], b, dA);
    r.extLine[i].p2 = Polar(r.arrowPos[i], b + 180, dB);
  }
  // The dimension line and the text are shifted by the move of tip 0, which is why its old
  // position was saved before the loop.
  const double dx = r.arrowPos[0].x - oldArrow0.x, dy = r.arrowPos[0].y - oldArrow0.y;
  for (tagBPOINT* p : {&r.dimLine.p1, &r.dimLine.p2, &r.text.pos}) {
    p->x += dx;
    p->y += dy;
  }
  // The outlines are built from the stored tips, so this comes after the tips have moved.
  DimUpdateLinearArrowheads(&r, m_engine.Settings().dim);
  return true;
}

// Replaces each picked dimension by a slanted copy under one undo guard. A dimension that
// SlantCopy declines is unhighlighted and stays as it was; a failed append ends the loop, keeping
// the replacements already recorded.
void DimLineEditCommands::DimSlantApply(bool withBase, double a) {
  CDrawDoc& d = Doc();
  a = GeoNormalizeAngle(a);
  auto& dims = m_sel.lists.dims;
  UndoStepGuard guard(d);
  for (tagPICKFRAME& it : dims) {
    if (it.kind <= 0 || !d.m_Dims.Has(it.index)) continue;
    tagFIGDIM r = d.m_Dims.At(it.index);
    const bool changed = SlantCopy(&r, withBase, a);
    dims.Hide(it);
    if (!changed) continue;
    const int k = d.AppendDim(&r, true);
    if (k < 0) break;
    d.RecordDimReplace(it.index, k);
  }
  dims.Clear(false);
}

// Adds the dimension at the click only when no live pick exists, so a selection made beforehand is
// not extended by the click that confirms it.
void DimLineEditCommands::PickDimUnder(const tagBPOINT& p) {
  if (m_sel.lists.dims.AnyLive()) return;
  int kind = 0;
  const int i = m_engine.PickEntity(p, FIG_DIM, &kind);
  if (i < 0 || kind != FIG_DIM || !m_sel.CheckEditable(FIG_DIM, i)) return;
  m_sel.lists.dims.Pick(i);
}

void DimLineEditCommands::SlantPickPrompt() {
  m_engine.SetCommandPrompt(kPromptSlant, 0, 0, kCursorPick, 1);
  m_engine.SetPickKindMask(FIG_DIM);
}

// Returns true when the command should go on to ask for a base point. With resetOnly the slant is
// taken out at once and the result is false, so the caller stays at step 1. That path skips
// DimSlantCollect, since no common reference is needed.
bool DimLineEditCommands::SlantFirstStep(bool resetOnly) {
  ClearMarks();
  m_sel.lists.ClearPickedLines(true);
  PickDimUnder(m_engine.State().clickPoint);
  if (resetOnly) {
    DimSlantApply(false, 0);
    return false;
  }
  if (DimSlantCollect() > 0) return true;
  m_sel.lists.dims.Clear(true);
  return false;
}

void DimLineEditCommands::OnSlantExtensionLines() {
  TakeOptions();
  // Option 1 is the variant that points at the new direction, which is a command of its own with
  // three steps.
  if (OptionBarValues().nSlantKind == 1) {
    OnSlantExtensionLinesToPoint();
    return;
  }
  if (Begin(ID_SLANT_EXTENSION_LINES, kPromptSlant, kCursorPick)) SlantPickPrompt();
}

void DimLineEditCommands::OnSlantExtensionLinesToPoint() {
  TakeOptions();
  if (Begin(ID_SLANT_EXTENSION_LINES_TO_POINT, kPromptSlant, kCursorPick)) SlantPickPrompt();
}

void DimLineEditCommands::StepSlantExtensionLines(int event) {
  int& step = StepRef();
  const int mode = OptionBarValues().nSlantKind;
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      // Option 0 only removes a slant, so it finishes within the first step.
      if (SlantFirstStep(mode == 0)) step = 2;
    } else if (step == 2) {
      double a = 0;
      const double entered = m_engine.Settings().dimLineEdit.slantAngle;
      if (mode == 3) {
        if (std::fabs(entered) < kSame) return;
        // In option 3 the entered angle is relative to the present direction of the reference
        // extension line. With a base angle of 90 and 15 entered, a is 105, or 75 under the survey
        // convention, where the sign turns round.
        a = m_baseAngle + (m_engine.Doc().Angles().SurveyConvention() ? -entered : entered);
      } else {
        // Otherwise the entered angle is measured from the drawing's axis, whose own direction is
        // added.
        a = entered + AxisAngle();
      }
      tagBPOINT p;
      Snapped(&p);
      // The angle is tested first because DimSlantBase already draws the mark and the base line.
      // If either refuses, the step stays at 2 and another point can be given.
      if (DimSlantSideOk(a) && DimSlantBase(p)) {
        DimSlantApply(true, a);
        ClearAllPicks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    ClearAllPicks();
    // Going back at step 1 undoes the last change; at step 2 it only gives up the picks.
    if (step == 1) UndoLast();
    step = 1;
  }
  if (step == 1) SlantPickPrompt();
  else m_engine.SetCommandPrompt(kPromptSlantBase, 0, 0, kCursorPoint, 0);
}

void DimLineEditCommands::StepSlantExtensionLinesToPoint(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    if (step == 1) {
      if (SlantFirstStep(false)) step = 2;
    } else if (step == 2) {
      tagBPOINT p;
      Snapped(&p);
      // DimSlantBase has to run first, as it sets the m_base used by the intersection. m_x, where
      // the base meets the reference extension line, is the pivot of the drag and of the angle
      // taken in step 3.
      if (DimSlantBase(p) && GeoIntersectInfiniteLines(&m_base, &m_refExt, &m_x)) {
        m_engine.State().dragBasePoint = m_x;
        // The drag's rubber line from X never collapses here; the slanted
        // dimensions are the command's preview.
        if (dragFields) {
          dragFields->refLine = m_refLine;
          dragFields->dimSide = 0;
        }
        step = 3;
      }
    } else if (step == 3) {
      const tagBPOINT p = m_engine.State().clickPoint;
      const double a = GeoAngleTo360(&m_x, &p);
      // A click that would put the objects on the other side of the line is ignored and the drag
      // goes on.
      if (DimSlantSideOk(a)) {
        Mark(p, 0, -1);
        DimSlantApply(true, a);
        ClearAllPicks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    // From the direction step this goes back to the base point alone. The dimensions stay picked
    // and the reference values stay valid, so only the reference mark, removed with the others,
    // has to be drawn again.
    if (step == 3) {
      m_sel.lists.ClearPickedLines(true);
      ClearMarks();
      Mark({(m_refTip.x + m_refExt.p1.x) / 2, (m_refTip.y + m_refExt.p1.y) / 2}, 0, -1);
      step = 2;
    } else {
      ClearAllPicks();
      if (step == 1) UndoLast();
      step = 1;
    }
  }
  if (step == 1) SlantPickPrompt();
  else if (step == 2) m_engine.SetCommandPrompt(kPromptSlantBase, 0, 0, kCursorPoint, 0);
  else m_engine.SetCommandPrompt(kPromptSlantTo, 0, 0, kDragSlantTo, 0);
}

// ---- 33261/33449 寸法図形の伸縮 ---------------------------------------------------------------

void DimLineEditCommands::OnStretchDimension() {
  TakeOptions();
  // Clears what a one-shot run may have left, so that this command repeats after each stretch
  // instead of ending.
  m_oneShot = false;
  m_index = -1;
  Begin(ID_STRETCH_DIMENSION, kPromptStretch, kCursorPick);
}

// Ends a command started by RunOneShot. On true the command is already over, and the caller must
// return without showing a prompt.
bool DimLineEditCommands::EndOneShotAtFirstStep() {
  if (!m_oneShot) return false;
  m_oneShot = false;
  m_index = -1;
  m_engine.InterruptCommand(false, 0);
  return true;
}

// Starts the stretch of one extension line with the dimension and cursor already known. The
// command, the record and its editability are checked before the running command is interrupted,
// so a refusal up to there leaves that command alone.
bool DimLineEditCommands::RunOneShot(int command, int kind, int index, const tagBPOINT& cursor) {
  if (command != ID_STRETCH_DIMENSION_EXTENSION_LINES) return false;
  CDrawDoc& d = Doc();
  if (kind == FIG_DIM ? !d.m_Dims.Has(index) : kind == FIG_ANGDIM ? !d.m_AngDims.Has(index) : true)
    return false;
  if (!m_sel.CheckEditable(kind, index)) return false;
  m_engine.InterruptCommand(true, command);
  if (!m_engine.BeginCommandCore(command, kFamilyDim)) return false;
  ShowCommandStrip(command);
  m_oneShot = true;
  StepRef() = 1;
  m_engine.State().clickPoint = cursor;
  // Mode 2 needs a shown extension line under the cursor. Without one the new command is closed
  // again and the caller is told that nothing started.
  if (!StretchGrab(kind, index, cursor, 2)) {
    EndOneShotAtFirstStep();
    return false;
  }
  return true;
}

// Finds what lies under p and prepares the drag. Mode 0 moves an end of the dimension, mode 1
// changes how far its line runs on, mode 2 changes an extension line. The line kept is turned so
// that p1 is the fixed far end and p2 the grabbed one. Nothing is stored when p misses.
bool DimLineEditCommands::StretchGrab(int kind, int index, const tagBPOINT& p, int mode) {
  CDrawDoc& d = Doc();
  const double tol = m_engine.snapRadius;
  const tagFIGDIMCORE* core = kind == FIG_DIM
                                  ? static_cast<const tagFIGDIMCORE*>(&d.m_Dims.At(index))
                                  : &d.m_AngDims.At(index);
  tagBLINE line{};
  int end = 0;
  if (mode == 2) {
    tagBLINE ext;
    end = DimHitExtLine(p, tol, core, &ext);
    if (end < 0) return false;
    // The end nearer to the cursor is grabbed, and m_grabFirst remembers whether that is p1, since
    // the two ends follow different rules in StretchCopy.
    const bool first = GeoDistance(&p, &ext.p1) <= GeoDistance(&p, &ext.p2);
    m_grabFirst = first;
    line = first ? tagBLINE{ext.p2, ext.p1} : ext;
  } else if (kind == FIG_ANGDIM) {
    return StretchGrabArc(index, p, mode);
  } else {
    const tagFIGDIM& r = d.m_Dims.At(index);
    if (!OnSegment(p, r.dimLine, tol)) return false;
    tagBLINE l = r.dimLine;
    // Mode 0 grabs the effective ends, where the tips are; mode 1 keeps the drawn ends, which may
    // run on beyond the tips.
    if (mode == 0) {
      tagBPOINT e[2];
      DimEffectiveEnds(&r, e);
      l = {e[0], e[1]};
    }
    end = GeoDistance(&p, &l.p1) <= GeoDistance(&p, &l.p2) ? 0 : 1;
    line = end == 0 ? tagBLINE{l.p2, l.p1} : l;
  }
  m_kind = kind;
  m_index = index;
  m_end = end;
  m_mode = mode;
  m_far = line.p1;
  m_grab = line.p2;
  m_sel.lists.AddPickedLine(kind, index, line);
  // Packs end and mode into one number: end 1 in mode 2 gives 21.
  Mark(m_grab, kind, end + 10 * mode);
  m_engine.State().dragBasePoint = m_far;
  // The rubber line runs on the picked line itself, not beside it.
  m_engine.State().dragConstraints.lineOffsetLeft = 0;
  m_engine.State().dragConstraints.lineOffsetRight = 0;
  // Step 2 stands for a drag along a straight line; StretchGrabArc uses step 3 for a drag around
  // an arc. The step function and the preview choose by this number.
  StepRef() = 2;
  m_engine.SetCommandPrompt(kPromptStretchTo, 0, 0, kDragStretchLine, 0);
  return true;
}

bool DimLineEditCommands::StretchGrabArc(int index, const tagBPOINT& p, int mode) {
  const tagFIGANGDIM& r = Doc().m_AngDims.At(index);
  // The comparison is written as a negation so that a radius that is not a number is refused along
  // with zero and negative ones.
  if (!(r.dimArc.r > 0) || !GeoPointOnArcTol(&p, &r.dimArc, m_engine.snapRadius)) return false;
  tagBPOINT e[2];
  DimEffectiveAngularEnds(&r, e);
  const int end = GeoDistance(&p, &e[0]) <= GeoDistance(&p, &e[1]) ? 0 : 1;
  m_kind = FIG_ANGDIM;
  m_index = index;
  m_end = end;
  m_mode = mode;
  m_arcCentre = {r.dimArc.cx, r.dimArc.cy};
  m_arcRadius = r.dimArc.r;
  m_grab = e[end];
  m_far = e[1 - end];
  // Both angles are fixed at the grab, and StretchPreviewArc measures from one or the other
  // depending on the mode.
  m_arcGrabAngle = GeoAngleTo(&m_arcCentre, &e[end]);
  m_arcFixedAngle = GeoAngleTo(&m_arcCentre, &e[1 - end]);
  m_sel.lists.AddPickedCircle(FIG_ANGDIM, index, r.dimArc);
  Mark(m_grab, FIG_ANGDIM, end + 10 * mode);
  // The arc drag (mode 25) turns around the centre; its reference point is
  // the centre itself, so it draws no arc of its own: the changed
  // dimension is the command's preview (PreviewAt).
  m_engine.State().dragBasePoint = m_arcCentre;
  if (dragFields) {
    dragFields->refPoint = m_arcCentre;
    // The same turning sense as in StretchPreviewArc: 0 for end 1, which runs counter-clockwise,
    // and 1 for end 0.
    dragFields->arcSense = end == 1 ? 0 : 1;
  }
  StepRef() = 3;
  m_engine.SetCommandPrompt(kPromptStretchTo, 0, 0, kDragStretchArc, 0);
  return true;
}

// Builds the stretched copy in linOut or angOut, whichever suits the grabbed record, without
// changing the document. An angular record gets here only in mode 2, since its arc modes go
// through StretchArcCopy.
bool DimLineEditCommands::StretchCopy(const tagBPOINT& p, tagFIGDIM* linOut, tagFIGANGDIM* angOut) {
  CDrawDoc& d = Doc();
  if (m_index < 0) return false;
  if (m_kind == FIG_DIM ? !d.m_Dims.Has(m_index) : !d.m_AngDims.Has(m_index)) return false;
  if (Near(p, m_grab)) return false;
  // p must lie in the direction from the fixed end to the grabbed end, at any distance. This also
  // refuses a point behind the fixed end, which would turn the line round.
  if (AngleDiff(GeoAngleTo360(&m_far, &p), GeoAngleTo360(&m_far, &m_grab)) > kSame) return false;
  const OptionValues& v = OptionBarValues();
  const bool both = m_oneShot ? v.bExtStretchBoth != 0 : v.bDimStretchBoth != 0;
  const bool angular = m_kind == FIG_ANGDIM;
  tagFIGDIM& lin = *linOut;
  tagFIGANGDIM& ang = *angOut;
  tagFIGDIMCORE* r = nullptr;
  if (angular) {
    ang = d.m_AngDims.At(m_index);
    r = &ang;
  } else {
    lin = d.m_Dims.At(m_index);
    r = &lin;
  }
  const int e = m_end, o = 1 - m_end;
  if (m_mode == 0) {
    double offset = 0, distance = 0;
    // The placement is measured before the end moves and restored after the value is written anew,
    // so the text keeps its place relative to the changed line.
    const int code = DimGetTextPlacement(&lin, &offset, &distance);
    const tagBPOINT mv{p.x - m_grab.x, p.y - m_grab.y};
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    GeoMatrixTranslate(&mv, &m);
    DimTransformEnd(&m, &lin, e);
    DimUpdateLinearArrowheads(&lin, m_engine.Settings().dim);
    if (lin.value) {
      DimRefreshLinearValue(&lin, d, m_engine.Settings().dim);
      DimSetTextPlacement(&lin, code, false, offset, distance);
    }
  } else if (m_mode == 1) {
    tagBPOINT eff[2];
    DimEffectiveEnds(&lin, eff);
    const double out = GeoAngleTo360(&eff[o], &eff[e]);
    // The run-on is measured from the tip, and a point back between the ends counts as none. With
    // tips at (0,0) and (10,0) and end 1 grabbed, p = (13,0) gives 3 and moves p2 to (13,0); for
    // both ends p1 goes to (-3,0). With p = (8,0) the run is 0 and p2 falls on the tip.
    double run = GeoDistance(&eff[e], &p);
    if (run > kSame && AngleDiff(GeoAngleTo360(&eff[e], &p), out) > kSame) run = 0;
    const int ends[2] = {e, o};
    for (int n = 0; n < (both ? 2 : 1); ++n) {
      const int k = ends[n];
      const double dir = GeoAngleTo360(&eff[1 - k], &eff[k]);
      const tagBPOINT q = Polar(eff[k], dir, run);
      if (k == 0) lin.dimLine.p1 = q;
      else lin.dimLine.p2 = q;
    }
  } else {
    tagBPOINT eff[2];
    if (angular) DimEffectiveAngularEnds(&ang, eff);
    else DimEffectiveEnds(&lin, eff);
    const tagBPOINT centre{ang.dimArc.cx, ang.dimArc.cy};
    const double dist = GeoDistance(&eff[e], &p);
    const double D = GeoAngleTo360(&eff[e], &p);
    tagBLINE& ext = r->extLine[e];
    const tagBPOINT& grabbed = m_grabFirst ? ext.p1 : ext.p2;
    // Beyond the effective end seen from the grabbed point: the other side.
    const bool beyond =
        AngleDiff(GeoAngleTo360(&eff[e], &p), GeoAngleTo360(&eff[e], &grabbed)) > 90 &&
        dist > kSame;
    const bool hasOther = both && r->extShown[o];
    if (m_grabFirst) {
      // The first point may not be pulled across the tip to the other side.
      if (beyond) return false;
      ext.p1 = p;
      if (hasOther) {
        const double od =
            angular ? GeoAngleTo360(&eff[o], &centre) : GeoAngleTo360(&eff[o], &r->extLine[o].p1);
        // The other extension line gets the same distance from its own tip. Linear dimensions
        // reuse direction D; the lines of an angular one meet at the centre, so the other line
        // needs its own direction. With tip (0,10), p = (0,2) and the other tip at (20,10), the
        // linear case gives (20,2).
        r->extLine[o].p1 = Polar(eff[o], angular ? od : D, dist);
      }
    } else {
      if (beyond) {
        // Pulled back past the tip, the second point stops there, so the extension line ends
        // exactly at the dimension line.
        ext.p2 = eff[e];
        if (hasOther) r->extLine[o].p2 = eff[o];
      } else {
        ext.p2 = p;
        if (hasOther) {
          const double od = angular ? GeoAngleTo360(&centre, &eff[o]) : D;
          r->extLine[o].p2 = Polar(eff[o], od, dist);
        }
      }
    }
  }
  return true;
}

bool DimLineEditCommands::StretchApply(const tagBPOINT& p) {
  tagFIGDIM lin;
  tagFIGANGDIM ang;
  const bool arc = m_kind == FIG_ANGDIM && m_mode != 2;
  // The copy is made before the undo guard is opened, so a refused point leaves neither a record
  // nor an undo step.
  if (!(arc ? StretchArcCopy(p, &ang) : StretchCopy(p, &lin, &ang))) return false;
  CDrawDoc& d = Doc();
  UndoStepGuard guard(d);
  if (m_kind == FIG_ANGDIM) {
    const int k = d.AppendAngDim(&ang, true);
    if (k < 0) return false;
    d.RecordAngDimReplace(m_index, k);
  } else {
    const int k = d.AppendDim(&lin, true);
    if (k < 0) return false;
    d.RecordDimReplace(m_index, k);
  }
  return true;
}

bool DimLineEditCommands::StretchArcCopy(const tagBPOINT& p, tagFIGANGDIM* out) {
  CDrawDoc& d = Doc();
  if (m_index < 0 || m_kind != FIG_ANGDIM || !d.m_AngDims.Has(m_index)) return false;
  // At the centre the cursor has no direction, so no arc can be derived from it.
  if (Near(p, m_grab) || Near(p, m_arcCentre)) return false;
  tagFIGANGDIM& ang = *out;
  ang = d.m_AngDims.At(m_index);
  const double r = ang.dimArc.r;
  if (!(r > 0)) return false;
  const tagBCIRC drawn = StretchPreviewArc(p);
  if (!(drawn.sweep >= kSame)) return false;
  const int e = m_end, o = 1 - m_end;
  if (m_mode == 0) {
    // The effective arc with the grabbed end at the cursor's angle.
    DimSetArcGeometry(&ang, drawn, m_engine.Settings().dim);
    // The value is refreshed after the geometry, because it depends on the new arc, and the text
    // is rebuilt from it last.
    DimRefreshAngularValue(&ang, m_engine.Settings().dim);
    DimRebuildValueText(&ang, d);
    return true;
  }
  // Run-on: the grabbed end goes on by the drawn arc's length, unless the
  // cursor lies back inside the arc (then none); the other end keeps its
  // own or, for both ends, takes the same.
  const tagBCIRC eff = DimEffectiveArc(&ang);
  // The cursor's angle is counted from the start of the effective arc; less than the sweep means
  // it lies on the arc. The run is otherwise sweep in radians times radius: 30 degrees at radius
  // 100 gives about 52.36.
  const double inside = GeoNormalizeAngle(GeoAngleTo(&m_arcCentre, &p) - eff.start);
  const double run = inside < eff.sweep ? 0.0 : drawn.sweep * 3.14159265358979323846 / 180.0 * r;
  const bool both = OptionBarValues().bDimStretchBoth != 0;
  // The other end's overshoot must be read before the arc is fitted to the arrowheads, as it is
  // measured from the arc's present end. Both run-ons are then added to the fitted arc.
  const double other = both ? run : DimGetArcOvershoot(&ang, o);
  DimFitArcToArrowheads(&ang);
  DimExtendArc(&ang, e, run);
  DimExtendArc(&ang, o, other);
  DimNormalizeArc(&ang);
  return true;
}

tagBCIRC DimLineEditCommands::StretchPreviewArc(const tagBPOINT& p) const {
  // Mode 0: from the fixed end to the cursor; mode 1: from the grabbed end
  // outward to the cursor.  End 1 runs counter-clockwise, end 0 clockwise.
  const double from = m_mode == 0 ? m_arcFixedAngle : m_arcGrabAngle;
  const double a = GeoAngleTo(&m_arcCentre, &p);
  tagBCIRC arc{m_arcCentre.x, m_arcCentre.y, m_arcRadius, 0, 0};
  // Only the cursor's angle matters, not its distance from the centre. For end 1 from 30 to a
  // cursor at 100 the arc starts at 30 and sweeps 70; for end 0 from 30 to a cursor at 350 it
  // starts at 350 and sweeps 40.
  if (m_end == 1) {
    arc.start = GeoNormalizeAngle(from);
    arc.sweep = GeoNormalizeAngle(a - from);
  } else {
    arc.start = GeoNormalizeAngle(a);
    arc.sweep = GeoNormalizeAngle(from - a);
  }
  return arc;
}

// Uses the same copy routines as the final click, so what is shown is what would be stored. The
// document stays unchanged, and false means there is nothing to draw.
bool DimLineEditCommands::PreviewAt(const tagBPOINT& p, DimPreview* out) {
  const int cmd = m_engine.nCommand;
  const int step = StepRef();
  CDrawDoc& d = Doc();
  if (cmd == ID_SLANT_EXTENSION_LINES_TO_POINT) {
    if (step != 3 || Near(p, m_x)) return false;
    const double a = GeoAngleTo360(&m_x, &p);
    if (!DimSlantSideOk(a)) return false;
    const tagBLINE rubber{m_x, p};
    for (const tagPICKFRAME& it : m_sel.lists.dims) {
      if (it.kind <= 0 || !d.m_Dims.Has(it.index)) continue;
      tagFIGDIM r = d.m_Dims.At(it.index);
      if (!SlantCopy(&r, true, a)) continue;
      // The drag's rubber line from X already lies along the reference
      // extension line: drawn twice it would wipe itself out.
      for (int i = 0; i < 2; ++i)
        if (Collinear(r.extLine[i], rubber)) r.extShown[i] = 0;
      DimPreviewAddDim(out, r);
      DimPreviewAddValueFrame(out, r, d);
    }
    return !out->Empty();
  }
  if (cmd != ID_STRETCH_DIMENSION && cmd != ID_STRETCH_DIMENSION_EXTENSION_LINES) return false;
  if (step == 3) {
    tagFIGANGDIM ang;
    if (!StretchArcCopy(p, &ang)) return false;
    DimPreviewAddAngDim(out, ang);
    DimPreviewAddValueFrame(out, ang, d);
    return !out->Empty();
  }
  if (step != 2) return false;
  // The click must lie on the ray from the far end through the grabbed
  // one: the cursor's foot on it.
  const tagBLINE ray{m_far, m_grab};
  // The free cursor is projected onto the ray because StretchCopy accepts only points on it. A
  // foot behind the far end is turned down next.
  tagBPOINT q = Foot(p, ray);
  if (AngleDiff(GeoAngleTo360(&m_far, &q), GeoAngleTo360(&m_far, &m_grab)) > kSame) return false;
  tagFIGDIM lin;
  tagFIGANGDIM ang;
  if (!StretchCopy(q, &lin, &ang)) return false;
  // The drag's rubber line runs from the far end to the cursor: the line
  // (mode 0 and 1) or the extension line (mode 2) it stands for is left
  // out, only what lies beyond it is added.
  tagFIGDIMCORE& r = m_kind == FIG_ANGDIM ? static_cast<tagFIGDIMCORE&>(ang) : lin;
  // Hidden in the copy only, as the rubber line already shows this extension line.
  if (m_mode == 2) r.extShown[m_end] = 0;
  if (m_kind == FIG_ANGDIM) {
    DimPreviewAddAngDim(out, ang);
  } else if (m_mode == 2) {
    DimPreviewAddDim(out, lin);
  } else {
    const tagBPOINT& farEnd = m_end == 0 ? lin.dimLine.p2 : lin.dimLine.p1;
    const tagBPOINT& grabEnd = m_end == 0 ? lin.dimLine.p1 : lin.dimLine.p2;
    // A line without length takes the place of the dimension line, so the heads, text and
    // extension lines are added without it. The two pieces pushed below are what remains between
    // the line's drawn ends and the rubber line's ends.
    DimPreviewAddDim(out, lin, {farEnd, farEnd});
    if (!Near(farEnd, m_far)) out->lines.push_back({farEnd, m_far});
    if (!Near(grabEnd, q)) out->lines.push_back({q, grabEnd});
  }
  DimPreviewAddValueFrame(out, r, d);
  return !out->Empty();
}

void DimLineEditCommands::StepStretchDimension(int event) {
  int& step = StepRef();
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      int kind = 0;
      const int i = m_engine.PickEntity(click, FIG_DIM | FIG_ANGDIM, &kind);
      if (i < 0 || (kind != FIG_DIM && kind != FIG_ANGDIM) || !m_sel.CheckEditable(kind, i)) return;
      // The option value is the grab mode itself. StretchGrab sets the next step and its prompt,
      // so this returns at once; after a miss the pick prompt simply stays.
      StretchGrab(kind, i, click, OptionBarValues().nDimStretchKind);
      return;
    }
    if (step == 2 || step == 3) {
      tagBPOINT p = click;
      // An arc takes the snapped point, while a straight stretch uses the click as it is, since
      // StretchCopy needs it on the ray within 0.001 degrees.
      if (step == 3) Snapped(&p);
      if (!StretchApply(p)) return;
      ClearAllPicks();
      step = 1;
      // The picks are cleared and the step reset before a one-shot command is ended; the ordinary
      // command goes on to the next pick.
      if (EndOneShotAtFirstStep()) return;
    }
  } else if (event == kEventBack) {
    if (step == 1) UndoLast();
    ClearAllPicks();
    step = 1;
    if (EndOneShotAtFirstStep()) return;
  }
  if (step == 1) Prompt(kPromptStretch, kCursorPick);
}

// ---- 33420 補助線の伸縮 ---------------------------------------------------------------------

int DimLineEditCommands::DimStretchExtLines(const tagBPOINT& p, int index, int first, int count,
                                            int* newIndex) {
  // Moves the chosen extension lines of one dimension to the level of p and appends the result as
  // a new record. Returns 1 when changed, 0 when there is nothing to move and -1 when the append
  // fails. No undo entry is made here; the caller does that with newIndex.
  CDrawDoc& d = Doc();
  tagFIGDIM r = d.m_Dims.At(index);
  bool changed = false;
  const int pSide = GeoIsRightOfLine(&p, &r.dimLine);
  for (int e = first; e < first + count && e < 2; ++e) {
    if (!r.extShown[e]) continue;
    tagBLINE& ext = r.extLine[e];
    tagBPOINT x = Foot(p, ext);
    // A target already on the extension line is used exactly, without the rounding of the
    // projection.
    if (Near(x, p)) x = p;
    // The end on the target's side of the dimension line moves. With the line at y = 10, an
    // extension line from (0,2) to (0,12) and the target (5,4), p1 lies on the target's side and
    // goes to the foot (0,4).
    tagBPOINT& moved = GeoIsRightOfLine(&ext.p1, &r.dimLine) == pSide ? ext.p1 : ext.p2;
    if (Near(moved, x)) continue;
    moved = x;
    changed = true;
  }
  if (!changed) return 0;
  const int k = d.AppendDim(&r, true);
  if (k < 0) return -1;
  if (newIndex) *newIndex = k;
  return 1;
}

int DimLineEditCommands::StretchExtLinesTo(const tagBPOINT& p, const std::vector<int>& dims) {
  CDrawDoc& d = Doc();
  std::vector<std::pair<int, int>> done;
  done.reserve(dims.size());
  bool failed = false;
  // All copies are appended first and recorded afterwards as one group, the deletions before the
  // additions. If an append fails, the dimensions finished so far are still recorded and the
  // result is -1.
  for (int i : dims) {
    int k = -1;
    const int rc = DimStretchExtLines(p, i, 0, 2, &k);
    if (rc < 0) {
      failed = true;
      break;
    }
    if (rc > 0) done.emplace_back(i, k);
  }
  UndoStepGuard guard(d);
  for (const auto& [oldIndex, newIndex] : done) d.RecordDimChange(UNDO_DELETED, oldIndex);
  for (const auto& [oldIndex, newIndex] : done) d.RecordDimChange(UNDO_ADDED, newIndex);
  return failed ? -1 : static_cast<int>(done.size());
}

void DimLineEditCommands::OnStretchExtensionLines() {
  TakeOptions();
  if (Begin(ID_STRETCH_EXTENSION_LINES, kPromptExtTarget, kCursorPoint))
    m_engine.SetCommandPrompt(kPromptExtTarget, 0, 0, kCursorPoint, 0);
}

void DimLineEditCommands::StepStretchExtensionLines(int event) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step == 1) {
      // The target is kept in a member through steps 2 and 3, so further dimensions can be
      // stretched to it until the user finishes.
      Snapped(&m_target);
      Mark(m_target, 0, -1);
      step = 2;
    } else {
      // The dimension under the cursor, or every dimension the range left
      // picked.
      std::vector<int> targets;
      for (const tagPICKFRAME& it : m_sel.lists.dims)
        if (it.kind > 0 && d.m_Dims.Has(it.index)) targets.push_back(it.index);
      // A range leaves the extension lines of dimensions picked.
      for (const tagPICKLINE& it : m_sel.lists.lines)
        if (it.kind > 0 && (it.kind & FIG_DIM) && d.m_Dims.Has(it.index) &&
            (targets.empty() || targets.back() != it.index))
          targets.push_back(it.index);
      // The click itself picks a dimension only when no selection is there to work on.
      if (targets.empty()) {
        int kind = 0;
        const int i = m_engine.PickEntity(m_engine.State().clickPoint, FIG_DIM, &kind);
        if (i >= 0 && kind == FIG_DIM && m_sel.CheckEditable(FIG_DIM, i)) targets.push_back(i);
      }
      if (!targets.empty()) {
        const int rc = StretchExtLinesTo(m_target, targets);
        m_sel.lists.dims.Clear(false);
        m_sel.lists.ClearPickedLines(false);
        if (rc < 0) {
          ClearAllPicks();
          step = 1;
        } else {
          // Step 3 accepts the same picks as step 2 but makes Back undo the last change instead of
          // giving up the target. It is also entered when no line needed moving.
          step = 3;
        }
      }
    }
  } else if (event == kEventFinish) {
    // Finishing drops the target and asks for a new one; the command itself stays active.
    ClearAllPicks();
    step = 1;
  } else if (event == kEventBack) {
    if (step == 2) {
      ClearMarks();
      step = 1;
    } else {
      UndoLast();
    }
  }
  if (step == 1) m_engine.SetCommandPrompt(kPromptExtTarget, 0, 0, kCursorPoint, 0);
  else m_engine.SetCommandPrompt(kPromptExtDims, 0, 0, kCursorPick, 1);
}

}  // namespace tv
