// The ellipse commands: by two diagonal corners, and by typed semi-axes
// placed at a centre.

#include "cad/commands/ellipse_commands.h"

#include <cmath>

#include "cad/commands/ellipse_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

namespace {

// Prompts: the corners (1/2, 2/2) and the centre.
constexpr int kPromptCorners = 594;
constexpr int kPromptCentre = 451;
// Two clicks closer than this are one point.
constexpr double kSamePoint = 0.001;

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

// Projects the diagonal onto the axis direction and its normal, so the side lengths come out
// signed. With corners (0,0) and (10,4) and angle 0, along is 10 and across 4, giving centre
// (5,2), a 5, b 2 and tilt 0; with the corners swapped, along is -10 and the tilt becomes 180.
// `out` is written only on success.
bool EllipseFromCorners(const tagBPOINT& first, const tagBPOINT& second, double axisAngle,
                        EllipseByCorners* out) {
  // The diagonal in the axis frame: x along the axis, y across it.
  const double dx = second.x - first.x, dy = second.y - first.y;
  const double c = std::cos(axisAngle * kDegToRad), s = std::sin(axisAngle * kDegToRad);
  const double along = dx * c + dy * s, across = -dx * s + dy * c;
  // The negated comparisons also reject NaN, which a plain `<` test would let through.
  if (!(std::fabs(along) >= kSamePoint) || !(std::fabs(across) >= kSamePoint)) return false;
  // The midpoint of the diagonal does not depend on the axis angle, so it needs no rotation back.
  out->centre = {(first.x + second.x) / 2.0, (first.y + second.y) / 2.0};
  out->a = std::fabs(along) / 2.0;
  out->b = std::fabs(across) / 2.0;
  // The a axis points from the first corner to the corner along the axis.
  out->tilt = GeoNormalizeAngle(along >= 0 ? axisAngle : axisAngle + 180.0);
  return true;
}

EllipseCommands::EllipseCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& EllipseCommands::CommandIds() {
  static const std::vector<int> ids = {ID_ELLIPSE, ID_ELLIPSE_CENTER};
  return ids;
}

// A name not matched here gets a null handler. The lambdas capture `this`, so this object must
// outlive both the map and the engine's step registry.
std::size_t EllipseCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnEllipse") return [this] { OnEllipse(); };
    if (name == "OnEllipseCenter") return [this] { OnEllipseCenter(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Ellipse, [this](CommandEngine&, int e) { StepEllipse(e); });
  steps.Set(StepId::EllipseCenter, [this](CommandEngine&, int e) { StepEllipseCenter(e); });
  return n;
}

// ---- helpers ---------------------------------------------------------------------------

bool EllipseCommands::Begin(int command, int prompt, int n1, int n2, int drag) {
  if (!StartCommand(command)) return false;
  // Cleared for each run, so that stepping back in StepEllipse cannot reopen an ellipse made by an
  // earlier run.
  m_made = false;
  UpdatePreview();
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, 0);
  ShowCommandStrip(command);
  return true;
}

void EllipseCommands::Prompt(int prompt, int n1, int n2, int drag) {
  UpdatePreview();
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, 0);
}

double EllipseCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}


// Fills the drag box for the centre command only, and only when the hook supplies the fields. The
// typed values are semi-axes, hence the doubling: 30 and 20 make a box of 60 by 40 before unit
// conversion.
void EllipseCommands::UpdatePreview() {
  DragDisplayFields* f = m_hooks.dragFields;
  if (!f || m_engine.nCommand != ID_ELLIPSE_CENTER) return;
  // The box the ellipse is inscribed in, centred on the cursor.
  const IAngleSystem& a = m_engine.Doc().Angles();
  f->box.width = 2.0 * Len(OptionBarValues().ellipseAxes[0]);
  f->box.height = 2.0 * Len(OptionBarValues().ellipseAxes[1]);
  f->box.anchor = 4;
  f->box.angle = a.AngleWithAxis(1, a.SurveyConvention() ? -OptionBarValues().ellipseAxisAngle
                                                         : OptionBarValues().ellipseAxisAngle);
}

// ---- ellipse by two corners --------------------------------------------------------------

void EllipseCommands::OnEllipse() {
  // Options are taken before the check box is read, since its current state decides which of the
  // two commands starts.
  TakeOptions();
  if (OptionBarValues().bEllipseCoord) {
    OnEllipseCenter();
    return;
  }
  Begin(ID_ELLIPSE, kPromptCorners, 1, 2, 11);
}

void EllipseCommands::StepEllipse(int event) {
  if (event == kEventPoint) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == 1) {
      // The marks of the last ellipse stay until this click, because stepping back needs the first
      // of them.
      ClearMarks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      step = 2;
    } else {
      // The first corner is kept only as a mark, so without one there is nothing to build from.
      // This and the two refusals below leave the step at 2, waiting for another click.
      if (m_sel.lists.marks.empty()) return;
      const tagBPOINT first = m_sel.lists.marks[0].pt;
      if (GeoDistance(&first, &p) < kSamePoint) return;
      EllipseByCorners e;
      // Corners on one side line of the axis frame make no ellipse: the
      // click is refused as the coinciding one is.
      if (!EllipseFromCorners(first, p, AxisAngle(), &e)) return;
      Mark(p, kind, -1);
      const int index = AddEllipse(Doc(), e.centre, e.a, e.b, e.tilt);
      st.lastCreated = index;
      if (index >= 0) m_made = true;
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // Stepping back after a build drops the second corner and resumes at step 2 from the first.
      // As lastCreated is then reset to -1, a further back at step 1 undoes without reopening a
      // corner pair.
      if (st.lastCreated >= 0 && m_made && !m_sel.lists.marks.empty()) {
        RemoveLastMark();
        if (!m_sel.lists.marks.empty()) st.dragBasePoint = m_sel.lists.marks[0].pt;
        step = 2;
      }
      st.lastCreated = -1;
    } else {
      RemoveLastMark();
      step = 1;
    }
  }
  if (step == 1) Prompt(kPromptCorners, 1, 2, 11);
  else Prompt(kPromptCorners, 2, 2, 27);
}

// ---- ellipse by its centre -----------------------------------------------------------------

void EllipseCommands::OnEllipseCenter() {
  TakeOptions();
  Begin(ID_ELLIPSE_CENTER, kPromptCentre, 0, 0, 20);
}

// A single-step command: each accepted click places one ellipse, and the closing Prompt refreshes
// the preview box with the current options.
void EllipseCommands::StepEllipseCenter(int event) {
  if (event == kEventPoint) TakeOptions();
  if (event == kEventPoint) {
    // A zero semi-axis refuses the click before anything is marked or added.
    if (OptionBarValues().ellipseAxes[0] == 0 || OptionBarValues().ellipseAxes[1] == 0) {
      Prompt(kPromptCentre, 0, 0, 20);
      return;
    }
    tagBPOINT p;
    const int kind = Snapped(&p);
    const IAngleSystem& angles = Doc().Angles();
    const bool survey = angles.SurveyConvention() != 0;
    // The same sign rule as in UpdatePreview, so the placed ellipse keeps the tilt of the
    // previewed box.
    const double tilt = angles.AngleWithAxis(
        1, survey ? -OptionBarValues().ellipseAxisAngle : OptionBarValues().ellipseAxisAngle);
    EllipseArcRange range;
    // Open angles of 0 or 360 give the full ellipse even when the full-ellipse box is off.
    const bool arc = !OptionBarValues().bFullEllipse && OptionBarValues().ellipseOpenAngle > 0 &&
                     OptionBarValues().ellipseOpenAngle < 360;
    if (arc) {
      range.sweep = OptionBarValues().ellipseOpenAngle;
      // In the survey convention the converted start angle becomes the end of the sweep: if it
      // converts to 90 with an open angle of 60, the range starts at 30 and sweeps 60.
      range.start =
          survey ? GeoNormalizeAngle(angles.AngleToSurvey(OptionBarValues().ellipseStartAngle) -
                                     OptionBarValues().ellipseOpenAngle)
                 : GeoNormalizeAngle(OptionBarValues().ellipseStartAngle);
    }
    // Replaces the previous centre's mark, so repeated placements do not pile up marks.
    RemoveLastMark();
    const int index =
        AddEllipse(Doc(), p, Len(OptionBarValues().ellipseAxes[0]),
                   Len(OptionBarValues().ellipseAxes[1]), tilt, arc ? &range : nullptr);
    m_engine.State().lastCreated = index;
    if (index >= 0) m_made = true;
    Mark(p, kind, -1);
  } else if (event == kEventBack) {
    ClearMarks();
    UndoLast();
  }
  Prompt(kPromptCentre, 0, 0, 20);
}

}  // namespace tv
