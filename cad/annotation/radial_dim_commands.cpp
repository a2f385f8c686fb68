// The radius and diameter dimension commands.

#include "cad/annotation/radial_dim_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

namespace {

constexpr int kCursorPick = 13;
constexpr int kCursorPoint = 11;
constexpr int kMaskCircles = FIG_CIRCLE;
constexpr int kPromptCircle = 500;
constexpr int kPromptStartPos = 715;
constexpr int kPromptEndPos = 716;
constexpr int kPromptValuePos = 717;

}  // namespace

// The point at a goes into ends[1] in both forms, so callers can treat index 0 as the start and
// index 1 as the end on the circle. With centre (10, 0), r 5 and a 0, ends[1] is (15, 0), and
// ends[0] is (5, 0) for a diameter or (10, 0) for a radius.
void RadialDimEnds(const tagBCIRC& c, double a, bool diameter, tagBPOINT ends[2]) {
  const tagBPOINT centre{c.cx, c.cy};
  GeoPolarPoint(&centre, a, c.r, &ends[1]);
  if (diameter) GeoPolarPoint(&centre, a + 180, c.r, &ends[0]);
  else ends[0] = centre;
}

RadialDimCommands::RadialDimCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& RadialDimCommands::CommandIds() {
  static const std::vector<int> ids = {ID_DIAMETER_DIMENSION_AT_ANGLE, ID_RADIUS_DIMENSION_AT_ANGLE,
                                       ID_RADIUS_DIMENSION, ID_DIAMETER_DIMENSION};
  return ids;
}

std::size_t RadialDimCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The lambda gives a handler for its four names and null for other names in the table. The
  // handlers here and the steps below capture this, so the object must outlive both docMap and the
  // engine's step registry.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnDiameterDimensionAtAngle") return [this] { OnDiameterDimensionAtAngle(); };
    if (name == "OnRadiusDimensionAtAngle") return [this] { OnRadiusDimensionAtAngle(); };
    if (name == "OnRadiusDimension") return [this] { OnRadiusDimension(); };
    if (name == "OnDiameterDimension") return [this] { OnDiameterDimension(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::DiameterDimensionAtAngle,
            [this](CommandEngine&, int e) { StepAtAngle(e, true); });
  steps.Set(StepId::RadiusDimensionAtAngle,
            [this](CommandEngine&, int e) { StepAtAngle(e, false); });
  // Both commands through a point share this step; it tells them apart by the engine's nCommand.
  steps.Set(StepId::RadialDimension, [this](CommandEngine&, int e) { StepRadialDimension(e); });
  return n;
}

// Returns the index of the picked circle or arc, or -1. *circ is a copy and is written on success
// alone, so callers test the result before reading it.
int RadialDimCommands::PickCircleAt(const tagBPOINT& p, tagBCIRC* circ) {
  int kind = 0;
  const int i = m_engine.PickEntity(p, kMaskCircles, &kind);
  if (i < 0 || kind != FIG_CIRCLE || !Doc().m_Circles.Has(i)) return -1;
  *circ = Doc().GetCircleAt(i)->circ;
  return i;
}

// Turns the two ends into a chain whose second value is the distance from the first: ends (5, 0)
// and (15, 0) give the values 0 and 10. A null valuePos leaves haveCurrent as PrepareEnv set it,
// which is the case for the commands at an angle.
bool RadialDimCommands::Build(const tagBPOINT ends[2], int command, const tagBPOINT* valuePos) {
  CDrawDoc& d = Doc();
  DimBuildEnv env(d, m_engine.Settings().dim);
  PrepareEnv(env);
  env.work.chain = {{ends[0], 0}, {ends[1], GeoDistance(&ends[0], &ends[1])}};
  env.work.radialAngle =
      command == ID_DIAMETER_DIMENSION_AT_ANGLE || command == ID_RADIUS_DIMENSION_AT_ANGLE;
  if (valuePos) {
    env.work.current = *valuePos;
    env.work.haveCurrent = true;
  }
  // Opened before the group is taken and the chain is built, so that both belong to the same undo
  // step.
  UndoStepGuard guard(d);
  const int group = DimNewGroupFor(env, 0);
  return DimBuildChain(env, 2, group, command) != 0;
}

// ---- at the angle ----------------------------------------------------------------------------------

void RadialDimCommands::OnDiameterDimensionAtAngle() {
  // Taken before the option values are read, because they decide which of the four commands
  // starts. With nDiameterRadius 1 and bDimAngle off, for example, this handler starts the radius
  // command through a point.
  TakeOptions();
  const OptionValues& v = OptionBarValues();
  const bool radius = v.nDiameterRadius == 1;
  if (radius) {
    if (v.bDimAngle) OnRadiusDimensionAtAngle();
    else OnRadiusDimension();
    return;
  }
  if (!v.bDimAngle) {
    OnDiameterDimension();
    return;
  }
  if (Begin(ID_DIAMETER_DIMENSION_AT_ANGLE, kPromptCircle, kCursorPick))
    CtrlHint(CurrentSettings().Arrow_Type[1], true);
}

void RadialDimCommands::OnRadiusDimensionAtAngle() {
  if (Begin(ID_RADIUS_DIMENSION_AT_ANGLE, kPromptCircle, kCursorPick))
    CtrlHint(CurrentSettings().Arrow_Type[1], true);
}

// One pick builds at once, so there is no step to advance. A pick that misses builds nothing and
// the same prompt returns, ready for the next circle.
void RadialDimCommands::StepAtAngle(int event, bool diameter) {
  if (event == kEventPoint) {
    TakeOptions();
    tagBCIRC c;
    if (PickCircleAt(m_engine.State().clickPoint, &c) >= 0) {
      m_sel.lists.circles.Clear(true);
      // The option bar's angle passes through the document's angle conversion before it serves as
      // a direction. PreviewAtAngle makes the same conversion; change both together or the preview
      // will differ from the build.
      const double a =
          GeoNormalizeAngle(Doc().Angles().AngleToSurvey(OptionBarValues().dimensionAngle));
      tagBPOINT ends[2];
      RadialDimEnds(c, a, diameter, ends);
      Build(ends, diameter ? ID_DIAMETER_DIMENSION_AT_ANGLE : ID_RADIUS_DIMENSION_AT_ANGLE,
            nullptr);
    }
  } else if (event == kEventBack) {
    UndoLastBuild();
  }
  Prompt(kPromptCircle, kCursorPick);
  CtrlHint(CurrentSettings().Arrow_Type[1], true);
}

// ---- through a point --------------------------------------------------------------------------------

void RadialDimCommands::OnRadiusDimension() {
  if (Begin(ID_RADIUS_DIMENSION, kPromptCircle, kCursorPick)) PromptThroughPoint();
}

void RadialDimCommands::OnDiameterDimension() {
  if (Begin(ID_DIAMETER_DIMENSION, kPromptCircle, kCursorPick)) PromptThroughPoint();
}

void RadialDimCommands::PromptThroughPoint() {
  static constexpr int kPrompts[] = {kPromptCircle, kPromptStartPos, kPromptEndPos,
                                     kPromptValuePos};
  // The clamp keeps the table index within 0 to 3 whatever the step holds; a step of 0 prompts for
  // the circle like step 1.
  const int step = std::clamp(StepRef(), 1, 4);
  Prompt(kPrompts[step - 1], step == 1 ? kCursorPick : kCursorPoint);
  CtrlHint(CurrentSettings().Arrow_Type[1], step == 4);
}

bool RadialDimCommands::PreviewAtAngle(const tagBPOINT& p, DimPreview* out) {
  // The circle or arc under the cursor, as the pick would find it.
  CDrawDoc& d = Doc();
  // Without a positive snap radius a small tolerance remains, so a cursor practically on the curve
  // still finds it.
  const double tol = m_engine.snapRadius > 0 ? m_engine.snapRadius : 0.001;
  std::vector<int> near;
  // When the index gives no answer, k runs over all circles instead. The tests in the loop apply
  // to both sources, so the candidates need not be exact hits.
  const bool indexed = FigSpatialIndex::Of(d).Candidates(d, FIG_CIRCLE, p, tol, &near);
  const int count = indexed ? static_cast<int>(near.size()) : d.m_Circles.Size();
  for (int k = 0; k < count; ++k) {
    const int i = indexed ? near[k] : k;
    if (!d.m_Circles.Has(i)) continue;
    const tagFIGCIRC& f = d.m_Circles[i];
    if (f.head.state < 0 || !GeoPointOnArcTol(&p, &f.circ, tol)) continue;
    const bool diameter = m_engine.nCommand == ID_DIAMETER_DIMENSION_AT_ANGLE;
    const double a = GeoNormalizeAngle(d.Angles().AngleToSurvey(OptionBarValues().dimensionAngle));
    tagBPOINT ends[2];
    RadialDimEnds(f.circ, a, diameter, ends);
    const int kind = CurrentSettings().Arrow_Type[1];
    // The first match ends the search. The arrow kind at the start is 0 for a radius, and both
    // ends share the same kind for a diameter.
    DimPreviewAddLinear(out, {ends[0], ends[1]}, diameter ? kind : 0, kind,
                        m_engine.Settings().dim);
    return !out->Empty();
  }
  return false;
}

bool RadialDimCommands::PreviewAt(const tagBPOINT& p, DimPreview* out) {
  const int cmd = m_engine.nCommand;
  if (cmd == ID_DIAMETER_DIMENSION_AT_ANGLE || cmd == ID_RADIUS_DIMENSION_AT_ANGLE)
    return PreviewAtAngle(p, out);
  if (cmd != ID_RADIUS_DIMENSION && cmd != ID_DIAMETER_DIMENSION) return false;
  const int step = StepRef();
  if (step < 2 || step > 4) return false;
  const bool diameter = cmd == ID_DIAMETER_DIMENSION;
  // Works on copies, so moving the cursor leaves m_ends alone until a click commits the change. At
  // step 4 the ends are already settled and are shown as they stand.
  tagBPOINT ends[2] = {m_ends[0], m_ends[1]};
  if (step <= 3) {
    const tagBLINE dimLine{m_ends[0], m_ends[1]};
    tagBPOINT foot;
    GeoPerpendicularFoot(&p, &dimLine, &foot);
    const tagBPOINT centre{m_circle.cx, m_circle.cy};
    // The same test as in StepRadialDimension; the two must agree for the preview to show what the
    // click will do.
    if (GeoDistance(&foot, &centre) > m_circle.r || !diameter) ends[step == 2 ? 0 : 1] = foot;
  }
  const int kind = CurrentSettings().Arrow_Type[1];
  DimPreviewAddLinear(out, {ends[0], ends[1]}, diameter ? kind : 0, kind, m_engine.Settings().dim);
  return !out->Empty();
}

// Step 1 picks the circle, step 2 places the start, step 3 the end, and step 4 the value and
// builds. m_circle and m_ends are set at step 1 and the later steps rely on them.
void RadialDimCommands::StepRadialDimension(int event) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  const bool diameter = m_engine.nCommand == ID_DIAMETER_DIMENSION;
  const tagBPOINT click = m_engine.State().clickPoint;
  // Redraws the temporary line and both marks from m_ends, clearing the old ones first so that
  // they do not pile up. Call it after each change of the ends.
  auto show = [&] {
    lists.ClearPickedLines(true);
    ClearMarks();
    lists.AddPickedTempLine({m_ends[0], m_ends[1]});
    Mark(m_ends[0], -1, -1);
    Mark(m_ends[1], -1, -1);
  };
  if (event == kEventPoint) {
    TakeOptions();
    if (step <= 1) {
      tagBCIRC c;
      if (PickCircleAt(click, &c) >= 0) {
        m_circle = c;
        const tagBPOINT centre{c.cx, c.cy};
        // The click gives just the direction from the centre; the end lands on the circle itself
        // even when the click was slightly off it.
        RadialDimEnds(c, GeoAngleTo(&centre, &click), diameter, m_ends);
        show();
        step = 2;
      }
    } else if (step <= 3) {
      tagBPOINT p;
      Snapped(&p);
      const tagBLINE dimLine{m_ends[0], m_ends[1]};
      tagBPOINT foot;
      // The position is projected onto the dimension line, so the ends slide along it and its
      // direction stays. With centre (0, 0), r 5 and a horizontal line, a point at (8, 3) gives
      // the foot (8, 0) and moves the end; (3, 2) gives (3, 0), which a radius takes and a
      // diameter ignores.
      GeoPerpendicularFoot(&p, &dimLine, &foot);
      const tagBPOINT centre{m_circle.cx, m_circle.cy};
      const int end = step == 2 ? 0 : 1;
      // Both ends are saved before the change, in a slot for each step, so stepping back twice
      // restores first the end and then the start.
      m_prev[end][0] = m_ends[0];
      m_prev[end][1] = m_ends[1];
      // Outside the circle the foot moves the end; inside only a radius
      // end follows it, a diameter keeps its end on the circle.
      if (GeoDistance(&foot, &centre) > m_circle.r || !diameter) m_ends[end] = foot;
      show();
      ++step;
    } else {
      tagBPOINT p;
      Snapped(&p);
      // When nothing was built the step stays at 4 with the line and marks in place, and another
      // value position can be given.
      if (Build(m_ends, m_engine.nCommand, &p)) {
        lists.ClearPickedLines(true);
        ClearMarks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLastBuild();
    } else if (step == 2) {
      lists.ClearPickedLines(true);
      ClearMarks();
      step = 1;
    } else {
      // Undoes the change made by the step before: at step 3 slot 0 holds the ends before the
      // start moved, at step 4 slot 1 holds those before the end moved.
      const int end = step == 3 ? 0 : 1;
      m_ends[0] = m_prev[end][0];
      m_ends[1] = m_prev[end][1];
      show();
      --step;
    }
  }
  PromptThroughPoint();
}

}  // namespace tv
