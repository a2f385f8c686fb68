// The move and copy commands.

#include "cad/commands/move_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cad/commands/transform_engine.h"
#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/mouse_input.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"
#include "platform/cp932.h"

namespace tv {

// Sets the move options to values that change nothing: one copy, factors of 1, angles and offsets
// of 0. The flags decide too: with bRotationAngle and bScaleRatio at 0, OnRotate and OnScale start
// the commands that take their values from clicked points, and nMirrorKind 0 leads OnMirror to the
// mirror about a picked line.
void ResetMoveOptions(OptionValues& o) {
  o.copyCount = 1;
  o.freeMoveAngle = 0;
  o.freeMoveScale[0] = o.freeMoveScale[1] = 1;
  o.bMoveOrigin = 0;
  o.prevRelativePair[0] = o.prevRelativePair[1] = 0;
  o.relativePair[0] = o.relativePair[1] = 0;
  o.bRotationAngle = 0;
  o.rotationAngle = 0;
  o.bScaleRatio = 0;
  o.scaleRatio[0] = o.scaleRatio[1] = 1;
  o.bScaleXyEqual = 0;
  o.nMirrorKind = 0;
  o.moveDistance = 0;
  o.shearAngle = 0;
  o.nShearDirection = 0;
  o.bRectCopyOrigin = 0;
}

namespace {

// These three ids come from the option strip, not from the handler name table, so Register binds
// them one by one.
constexpr int kCmdFreeMoveRepeat = 33152;  // "連続"
constexpr int kCmdRelativeExecute = 33200;  // "実行" of the relative move and copy
constexpr int kCmdRotateCopyExecute = 33233;  // "実行" of the rotate copy
// The strip buttons "連続" and "実行" (the relative move's).
constexpr int kIdcRepeat = 1641;
constexpr int kIdcRelativeExecute = 1632;
// Serves both as a length, when points or arms are compared, and as an angle in degrees in
// AngleMoveTurn.
constexpr double kTiny = 0.001;
constexpr double kRadPerDeg = 1.0 / 57.29577951471995;
// Pick masks: lines and polyline segments; the same with linear dimensions.
constexpr int kMaskLines = 2;
// 4098 is 4096 + 2, so the line bit of kMaskLines stays set.
constexpr int kMaskLinesAndDims = 4098;

bool Same(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < kTiny && std::fabs(a.y - b.y) < kTiny;
}

// Turns a vector about (0, 0). The zero case returns the input unchanged, so without a turn the
// coordinates pick up no rounding from the sine and cosine.
tagBPOINT Turn(double x, double y, double degrees) {
  if (degrees == 0) return {x, y};
  const double r = degrees * kRadPerDeg;
  return {x * std::cos(r) - y * std::sin(r), x * std::sin(r) + y * std::cos(r)};
}

// Passes over list entries with a kind of 0 or less or a negative index, which name no figure.
template <class List, class F>
void EachLive(const List& list, F f) {
  for (const auto& item : list)
    if (item.kind > 0 && item.index >= 0) f(item.kind, item.index);
}

}  // namespace

// ---- pure parts ---------------------------------------------------------------------------

void ScaleFactorsByPoints(const tagBPOINT& origin, const tagBPOINT& ref, const tagBPOINT& cursor,
                          bool uniform, double axisAngle, double* fx, double* fy) {
  // Both arms are turned back by the axis angle, so that the ratios below are measured along the
  // axes of the tilted frame. RunScalePointsMoveCopy applies them in the same frame.
  const tagBPOINT r = Turn(ref.x - origin.x, ref.y - origin.y, -axisAngle);
  const tagBPOINT c = Turn(cursor.x - origin.x, cursor.y - origin.y, -axisAngle);
  // A factor of 0 stands for "not determined": the reference arm is shorter than kTiny in that
  // direction, or the cursor lies level with the origin. The branches below replace it, so neither
  // factor leaves as 0 through an exact zero ratio. Example: origin (0, 0), reference (10, 0),
  // cursor (20, 7) gives x = 2 and y = 0; y then becomes 1, or 2 when uniform.
  double x = std::fabs(r.x) < kTiny ? 0 : c.x / r.x;
  double y = std::fabs(r.y) < kTiny ? 0 : c.y / r.y;
  if (x == 0 && y == 0) {
    // Nothing can be derived in either direction. Factors of 1 and 1 tell the caller that there is
    // no change to make.
    x = y = 1;
  } else if (x == 0) {
    x = uniform ? std::fabs(y) : 1;
  } else if (y == 0) {
    y = uniform ? std::fabs(x) : 1;
  } else if (uniform) {
    // The factor of larger size wins and keeps its sign, so -3 and 2 give -3 for both; on equal
    // sizes y is taken. The two branches above use the absolute value instead, so a single known
    // factor never mirrors the other direction.
    x = y = std::fabs(x) > std::fabs(y) ? x : y;
  }
  *fx = x;
  *fy = y;
}

// Gives the shift that brings the moved line to the wanted distance from the reference, on the
// side where it already lies. Example: reference along y = 0, moved line along y = 10, click at
// (5, 10), distance 4. Then f = (5, 0), g = (5, 10), d = 10, at = (5, 4), and the result is (0,
// -6).
tagBPOINT ParallelMoveVector(const tagBLINE& reference, const tagBLINE& moved,
                             const tagBPOINT& click, double distance) {
  tagBPOINT f, g;
  GeoPerpendicularFoot(&click, &reference, &f);
  GeoPerpendicularFoot(&f, &moved, &g);
  const double d = GeoDistance(&f, &g);
  // With the two feet in one place there is no side to move towards, and the division by d below
  // would fail.
  if (d < 1e-9) return {0, 0};
  const tagBPOINT at{f.x + (g.x - f.x) * distance / d, f.y + (g.y - f.y) * distance / d};
  return {at.x - g.x, at.y - g.y};
}

// Returns the signed turn in degrees about pivotFoot that lays the picked line along the direction
// of the reference. The result 0 means that nothing is to be turned: the lines have no
// intersection or already agree within kTiny. pivotFoot is filled in either case.
double AngleMoveTurn(const tagBLINE& reference, const tagBPOINT& refClick, const tagBLINE& picked,
                     const tagBPOINT& pivot, tagBPOINT* pivotFoot) {
  GeoPerpendicularFoot(&pivot, &picked, pivotFoot);
  tagBPOINT x;
  if (!GeoIntersectInfiniteLines(&reference, &picked, &x)) return 0;
  tagBPOINT r;
  GeoPerpendicularFoot(&refClick, &reference, &r);
  // Both directions are measured from the intersection, one towards the click on the reference and
  // one towards the pivot. So the clicked side of the reference decides which of the two possible
  // angles is meant.
  double t =
      GeoAtan2Deg(r.y - x.y, r.x - x.x) - GeoAtan2Deg(pivotFoot->y - x.y, pivotFoot->x - x.x);
  if (std::fabs(t) < kTiny) return 0;
  // Only the size of the angle is kept here, folded to at most 180: a difference of 350 becomes
  // 10. The sign is then set by the side of the picked line on which the reference click lies,
  // which depends on the direction of that line from start to end.
  t = std::fabs(t);
  if (t > 180) t = 360 - t;
  if (GeoIsRightOfLine(&r, &picked)) t = -t;
  return t;
}

// ---- set-up ---------------------------------------------------------------------------------

MoveCommands::MoveCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
                           SelectionTransform& transform)
    : CommandSet(engine, snap, selection), m_transform(transform) {}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It must be kept in step with the handlers bound in Register, the three strip buttons
// included.
const std::vector<int>& MoveCommands::CommandIds() {
  static const std::vector<int> ids = {ID_FREE_MOVE,
                                       ID_FREE_COPY,
                                       ID_RELATIVE_MOVE,
                                       ID_RELATIVE_COPY,
                                       ID_ROTATE_MOVE,
                                       ID_ROTATE_COPY,
                                       ID_ROTATE_MOVE_POINTS,
                                       ID_ROTATE_COPY_POINTS,
                                       ID_SCALE_MOVE,
                                       ID_SCALE_COPY,
                                       ID_SCALE_MOVE_POINTS,
                                       ID_SCALE_COPY_POINTS,
                                       ID_MIRROR_MOVE,
                                       ID_MIRROR_COPY,
                                       ID_TWO_POINT_MIRROR_MOVE,
                                       ID_TWO_POINT_MIRROR_COPY,
                                       ID_POINT_MIRROR_MOVE,
                                       ID_POINT_MIRROR_COPY,
                                       ID_PARALLEL_MOVE,
                                       ID_ANGLE_MOVE,
                                       ID_SHEAR,
                                       ID_RECT_COPY,
                                       kCmdFreeMoveRepeat,
                                       kCmdRelativeExecute,
                                       kCmdRotateCopyExecute};
  return ids;
}

// Binds the set in three ways: menu handlers by name through the table, strip buttons by id, and
// one step function for each StepId. The closures all capture this, so the object must outlive
// their use by the map and the step registry.
std::size_t MoveCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnFreeMove") return [this] { BeginSelecting(ID_FREE_MOVE, 506); };
    if (name == "OnFreeCopy") return [this] { BeginSelecting(ID_FREE_COPY, 535); };
    if (name == "OnRelativeMove") return [this] { BeginSelecting(ID_RELATIVE_MOVE, 511); };
    if (name == "OnRelativeCopy") return [this] { BeginSelecting(ID_RELATIVE_COPY, 539); };
    if (name == "OnRotateMove") return [this] { OnRotate(false); };
    if (name == "OnRotateCopy") return [this] { OnRotate(true); };
    if (name == "OnRotateMovePoints") return [this] { BeginSelecting(ID_ROTATE_MOVE_POINTS, 514); };
    if (name == "OnRotateCopyPoints") return [this] { BeginSelecting(ID_ROTATE_COPY_POINTS, 540); };
    if (name == "OnScaleMove") return [this] { OnScale(false); };
    if (name == "OnScaleCopy") return [this] { OnScale(true); };
    if (name == "OnScaleMovePoints") return [this] { BeginSelecting(ID_SCALE_MOVE_POINTS, 518); };
    if (name == "OnScaleCopyPoints") return [this] { BeginSelecting(ID_SCALE_COPY_POINTS, 542); };
    if (name == "OnMirrorMove") return [this] { OnMirror(false); };
    if (name == "OnMirrorCopy") return [this] { OnMirror(true); };
    if (name == "OnTwoPointMirrorMove")
      return [this] { BeginSelecting(ID_TWO_POINT_MIRROR_MOVE, 707); };
    if (name == "OnTwoPointMirrorCopy")
      return [this] { BeginSelecting(ID_TWO_POINT_MIRROR_COPY, 709); };
    if (name == "OnPointMirrorMove") return [this] { BeginSelecting(ID_POINT_MIRROR_MOVE, 522); };
    if (name == "OnPointMirrorCopy") return [this] { BeginSelecting(ID_POINT_MIRROR_COPY, 546); };
    if (name == "OnParallelMove") return [this] { OnParallelMove(); };
    if (name == "OnAngleMove") return [this] { OnAngleMove(); };
    if (name == "OnShear") return [this] { OnShear(); };
    if (name == "OnRectCopy") return [this] { OnRectCopy(); };
    // nullptr says that the name does not belong to this set.
    return nullptr;
  });
  docMap.On(kCmdFreeMoveRepeat, [this] { OnFreeMoveRepeat(); });
  docMap.On(kCmdRelativeExecute, [this] { OnRelativeExecute(); });
  docMap.On(kCmdRotateCopyExecute, [this] { OnRotateCopyExecute(); });
  // "連続" places a further copy only while the free copy waits for one;
  // the rectangle copy needs the copy file's writer.
  docMap.OnUpdate(kCmdFreeMoveRepeat, [this](CmdUI& ui) {
    ui.Enable(m_engine.nCommand == ID_FREE_COPY && StepRef() == 5);
  });
  docMap.OnUpdate(ID_RECT_COPY,
                  [this](CmdUI& ui) { ui.Enable(static_cast<bool>(m_hooks.writeRectCopyFile)); });

  StepRegistry& steps = m_engine.Steps();
  // The first argument of RunFreeMoveCopy and the count of the other Run methods share one
  // convention: 0 moves, anything else copies. The free copy passes -1, since it places a single
  // copy at each click and does not use the copy count of the option bar.
  steps.Set(StepId::FreeMove, [this](CommandEngine&, int e) {
    RunFreeMoveCopy(0, e);
    ShowStripButtons();
  });
  steps.Set(StepId::FreeCopy, [this](CommandEngine&, int e) {
    RunFreeMoveCopy(-1, e);
    ShowStripButtons();
  });
  steps.Set(StepId::RelativeMove, [this](CommandEngine&, int e) {
    RunRelativeMoveCopy(e, 0);
    ShowStripButtons();
  });
  // CopyCount is asked again at each event, so a count changed in the option bar while the command
  // runs takes effect at the next step.
  steps.Set(StepId::RelativeCopy, [this](CommandEngine&, int e) {
    RunRelativeMoveCopy(e, CopyCount());
    ShowStripButtons();
  });
  steps.Set(StepId::RotateMove, [this](CommandEngine&, int e) { RunRotateMoveCopy(e, 0); });
  steps.Set(StepId::RotateCopy,
            [this](CommandEngine&, int e) { RunRotateMoveCopy(e, CopyCount()); });
  steps.Set(StepId::RotateMovePoints,
            [this](CommandEngine&, int e) { RunRotatePointsMoveCopy(e, 0); });
  steps.Set(StepId::RotateCopyPoints,
            [this](CommandEngine&, int e) { RunRotatePointsMoveCopy(e, 1); });
  steps.Set(StepId::ScaleMove, [this](CommandEngine&, int e) { RunScaleMoveCopy(e, 0); });
  steps.Set(StepId::ScaleCopy, [this](CommandEngine&, int e) { RunScaleMoveCopy(e, CopyCount()); });
  steps.Set(StepId::ScaleMovePoints,
            [this](CommandEngine&, int e) { RunScalePointsMoveCopy(e, 0); });
  steps.Set(StepId::ScaleCopyPoints,
            [this](CommandEngine&, int e) { RunScalePointsMoveCopy(e, CopyCount()); });
  steps.Set(StepId::MirrorMove, [this](CommandEngine&, int e) { RunMirrorMoveCopy(e, 0); });
  steps.Set(StepId::MirrorCopy, [this](CommandEngine&, int e) { RunMirrorMoveCopy(e, 1); });
  steps.Set(StepId::TwoPointMirrorMove,
            [this](CommandEngine&, int e) { RunTwoPointMirrorMoveCopy(e, 0); });
  steps.Set(StepId::TwoPointMirrorCopy,
            [this](CommandEngine&, int e) { RunTwoPointMirrorMoveCopy(e, 1); });
  steps.Set(StepId::PointMirrorMove,
            [this](CommandEngine&, int e) { RunPointMirrorMoveCopy(e, 0); });
  steps.Set(StepId::PointMirrorCopy,
            [this](CommandEngine&, int e) { RunPointMirrorMoveCopy(e, 1); });
  steps.Set(StepId::ParallelMove, [this](CommandEngine&, int e) { StepParallelMove(e); });
  steps.Set(StepId::AngleMove, [this](CommandEngine&, int e) { StepAngleMove(e); });
  steps.Set(StepId::Shear, [this](CommandEngine&, int e) { StepShear(e); });
  steps.Set(StepId::RectCopy, [this](CommandEngine&, int e) { StepRectCopy(e); });
  // The table reports its own count; the 3 are the strip buttons bound by id above.
  return n + 3;
}

// ---- helpers ------------------------------------------------------------------------------------

bool MoveCommands::IsCopy() const { return m_engine.nCommandFamily == kFamilyCopy; }

// Keeps the count between 1 and kMaxMoveCopies. The lower limit matters most: 0 means "move" to
// Transform and the Run methods, so an entry of 0 in a copy command would otherwise take the
// sources away. Going over the upper limit is also reported in the status bar.
int MoveCommands::CopyCount() {
  int n = OptionBarValues().copyCount;
  if (n < 1) n = 1;
  if (n > kMaxMoveCopies) {
    n = kMaxMoveCopies;
    if (IStatusBar* s = Doc().StatusBar())
      s->SetPromptPane(
          cw::Utf8ToCp932("コピー数は " + std::to_string(kMaxMoveCopies) + " までです"), 1);
  }
  return n;
}

// Gathers the selection into one list, ordered by figure type and not by the order of picking. The
// kind is masked with kPickAllKinds, so further bits that a pick entry carries do not reach the
// references.
std::vector<tagFIGREF> MoveCommands::PickedEntities() {
  std::vector<tagFIGREF> v;
  PickLists& l = m_sel.lists;
  auto add = [&v](int kind, int index) { v.push_back({kind & kPickAllKinds, index}); };
  // The marks also hold the points clicked for origins and references, so only entries of kind
  // FIG_POINT with a real index count as selected figures.
  for (const auto& m : l.marks)
    if (m.kind == FIG_POINT && m.index >= 0) add(m.kind, m.index);
  EachLive(l.lines, add);
  EachLive(l.circles, add);
  EachLive(l.texts, add);
  EachLive(l.dims, add);
  EachLive(l.angDims, add);
  EachLive(l.leaders, add);
  EachLive(l.balloons, add);
  EachLive(l.hatches, add);
  EachLive(l.polylines, add);
  EachLive(l.ellipses, add);
  EachLive(l.curves, add);
  return v;
}

// Common door to the transform engine. A result of 0 means that nothing was done, and callers that
// keep a step or a mark rely on it. count is 0 for a move, the number of copies for a copy, or -1
// for the free copy.
int MoveCommands::Transform(const tagGEOMATRIX* m, int count, int linkFilter, bool newStep) {
  const int r = m_transform.TransformSelection(m, count, linkFilter, newStep);
  // A move takes its records away: the view is drawn anew so that none of
  // them stays on screen.
  if (r && count == 0) m_engine.Host().RefreshView();
  return r;
}

bool MoveCommands::HasSelection() { return !PickedEntities().empty(); }

// Selects recorded figures again after an undo. A reference whose lookup throws, gives null or
// shows a negative state is passed over, so the others are still selected.
void MoveCommands::Reselect(const std::vector<tagFIGREF>& refs) {
  for (const tagFIGREF& r : refs) {
    const tagFIGHEADS* h = nullptr;
    try {
      h = Doc().GetFigAt(r.index, r.kind);
    } catch (...) {
      h = nullptr;
    }
    if (h && h->state >= 0) m_sel.SelectEntity(r.index, r.kind, -1, 1);
  }
}

void MoveCommands::SelectPrevious() { m_sel.SelectPreviousFigures(); }

// Asks for figures and opens picking to all kinds, so that a narrower mask set before does not
// limit the new selection.
void MoveCommands::SelectionPrompt(int prompt) {
  m_engine.SetCommandPrompt(prompt, 0, 0, 13, 1);
  m_engine.SetPickKindMask(kPickAllKinds);
}

void MoveCommands::RestartSelection(int prompt) {
  ClearAllPicks();
  StepRef() = 1;
  SelectionPrompt(prompt);
}

// Chooses the text by the command family, which BeginSelecting hands to the engine. A total above
// 0 starts the click counter at 1 of total; a later click has to set its own prompt, as
// RunTwoPointMirrorMoveCopy does with 2 of 2.
void MoveCommands::PromptFor(int movePrompt, int copyPrompt, int total, int dragMode) {
  m_engine.SetCommandPrompt(IsCopy() ? copyPrompt : movePrompt, total ? 1 : 0, total, dragMode, 0);
}

void MoveCommands::SetDragRef(const tagBPOINT& p) {
  if (m_hooks.dragFields) m_hooks.dragFields->refPoint = p;
}

// Shows each button only in the steps where its handler has something to do. For the relative move
// that is step 2 exactly: after an arrow key NudgeRelativeMove sets step 3, and the button goes
// away. The other commands return without touching the strip.
void MoveCommands::ShowStripButtons() {
  if (!m_hooks.showOptionItem) return;
  const int cmd = m_engine.nCommand;
  const int step = StepRef();
  if (cmd == ID_FREE_MOVE || cmd == ID_FREE_COPY)
    m_hooks.showOptionItem(kIdcRepeat, cmd == ID_FREE_COPY && step == 5);
  else if (cmd == ID_RELATIVE_MOVE) m_hooks.showOptionItem(kIdcRelativeExecute, step == 2);
  else if (cmd == ID_RELATIVE_COPY) m_hooks.showOptionItem(kIdcRelativeExecute, step > 1);
}

// Remembers the drawing scale at the time of selection. RunFreeMoveCopy compares it with the scale
// at placement and adjusts the size when the two differ.
void MoveCommands::ShowSelectionBox() {
  m_selScale = Doc().m_dCurScale;
  m_sel.temps.SetTempRectangle();
}

// Starts a command that works on a selection. The option values are taken first so that the
// command begins with what stands in the bar, and the copy series of an earlier command is
// forgotten only once the engine has accepted the new one.
void MoveCommands::BeginSelecting(int command, int prompt) {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(command));
  if (!m_engine.BeginSelectionCommand(command, info ? static_cast<int>(info->family) : 0, 0))
    return;
  m_series.clear();
  SelectionPrompt(prompt);
  ShowStripButtons();
  if (!HasSelection()) return;
  // A selection made before the command: its step runs at once, asking
  // for the next point.
  const CommandTraits* t = FindCommandTraits(command);
  if (!t || !m_engine.Host().BeginViewDraw()) return;
  // m_held tells the step that no click has taken place. RunFreeMoveCopy then asks for the origin
  // instead of using the cursor position as one. It is reset straight after the step, since the
  // next event is a real one.
  m_held = true;
  m_engine.RunStep(t->step, kEventPoint);
  m_held = false;
  m_engine.Host().EndViewDraw();
}

// Handles step 1 for the commands that select first. Returns true only when a point event finds
// something selected, and the step is then already 2; the caller just sets the next prompt. On
// false the command stays in step 1.
bool MoveCommands::SelectionStep(int event, int prompt) {
  int& step = StepRef();
  if (event == kEventBack) {
    Doc().CancelSelectionOrUndo();
    SelectionPrompt(prompt);
    return false;
  }
  if (event == kEventFinish) {
    ClearAllPicks();
    return false;
  }
  if (event != kEventPoint || !HasSelection()) return false;
  step = 2;
  return true;
}

// Runs the transform and prepares what follows. A move goes back to step 1 with the selection
// prompt, and its sources are kept in m_moved. A copy selects its sources again and records the
// step it started from for BackInSeries. On failure the step, m_moved and the series stay as they
// were.
bool MoveCommands::Apply(const tagGEOMATRIX* m, int count, int prompt) {
  const std::vector<tagFIGREF> sources = PickedEntities();
  const int before = StepRef();
  if (!Transform(m, count, 0, true)) return false;
  if (count == 0) {
    m_moved = sources;
    StepRef() = 1;
    SelectionPrompt(prompt);
    return true;
  }
  if (count > 0) {
    // The sources stay selected for the next of the series.
    SelectPrevious();
    m_series.push_back(before);
  }
  return true;
}

// Advances the step by the number of copies made, so the step itself tells how far the series has
// come. Three copies made in step 2 lead to step 5, and the next single copy uses the multiple 5 -
// 1 = 4. Returns false for a finished move as well as for a failure, so true always means that the
// series goes on.
bool MoveCommands::ApplySeriesStep(const tagGEOMATRIX* m, int n, int prompt, bool copy) {
  const int before = StepRef();
  if (!Apply(m, n, prompt) || !copy) return false;
  StepRef() = before + n;
  return true;
}

// Takes back one Apply, which may have made several copies, and returns to the step it began in.
// With three copies from step 2 and then one more, the steps run 2, 5, 6; going back gives 5 and
// then 2. With no record left the step drops by one, but not below 2.
void MoveCommands::BackInSeries(int prompt) {
  int& step = StepRef();
  UndoLast();
  ClearAllPicks();
  SelectPrevious();
  if (!m_series.empty()) {
    step = m_series.back();
    m_series.pop_back();
  } else {
    step = std::max(2, step - 1);
  }
  (void)prompt;
}

// Picks at the click and returns the index, or -1. For a linear dimension the line delivered is
// its dimension line. A hit of another kind also gives -1, although *kind is then already set, so
// line may be used only after a result of 0 or more.
int MoveCommands::PickLine(int mask, int* kind, tagBLINE* line) {
  const int index = m_engine.PickEntity(m_engine.State().clickPoint, mask, kind);
  if (index < 0) return -1;
  if (*kind == FIG_LINE) {
    *line = DocLines(Doc())[index].line;
    return index;
  }
  if (*kind == FIG_DIM) {
    *line = Doc().m_Dims[index].dimLine;
    return index;
  }
  return -1;
}

// Replaces the selection by one figure, or by its whole group when group mode is on and the figure
// has a link. The group members are brought up to date before the group is picked. Returns whether
// anything is selected afterwards.
bool MoveCommands::SelectOne(int kind, int index) {
  ClearAllPicks();
  const int link = Doc().GetFigLink(index, kind);
  if (m_engine.bGroupMode && link != 0 && m_engine.Hooks().pickGroupInArea) {
    Doc().PickHost().UpdateGroupMembers(Doc());
    m_engine.Hooks().pickGroupInArea(link);
  } else {
    m_sel.SelectEntity(index, kind, -1, 1);
  }
  return HasSelection();
}

// The parallel and angle moves clear all picks around each transform, so they call this afterwards
// to keep the reference line visible for the next figure.
void MoveCommands::HighlightReference() {
  if (m_hasRefLine) m_sel.lists.AddPickedTempLine(m_refLine);
}

void MoveCommands::DropReference() {
  m_hasRefLine = false;
  m_refIndex = -1;
  ClearAllPicks();
}

// ---- free move and copy ---------------------------------------------------------------------

void MoveCommands::RunFreeMoveCopy(int count, int event) {
  int& step = StepRef();
  const bool copy = count != 0;
  PickLists& lists = m_sel.lists;
  auto prompt = [&](int m, int c, int drag) {
    m_engine.SetCommandPrompt(copy ? c : m, 0, 0, drag, drag == 13 ? 1 : 0);
    if (drag == 13) m_engine.SetPickKindMask(kPickAllKinds);
  };
  auto place = [&](const tagBPOINT& base, const tagBPOINT& target) {
    FreePlacement f;
    f.origin = base;
    f.target = target;
    double ratio = 1.0;
    const double now = Doc().m_dCurScale;
    // If the drawing scale has changed since the selection, the factor makes up for it: selected
    // at 50 and placed at 100, the figures get 50 / 100 = 0.5. A scale of 1 on either side leaves
    // the size alone, and the test for 0 guards the division.
    if (m_selScale != now && m_selScale != 1.0 && now != 1.0 && now != 0) ratio = m_selScale / now;
    f.scaleX = OptionBarValues().freeMoveScale[0] * ratio;
    f.scaleY = OptionBarValues().freeMoveScale[1] * ratio;
    f.angle = AngleConventionSign(OptionBarValues().freeMoveAngle);
    f.axisTurn = m_axisTurn;
    f.axisAngle = m_axisTurn ? AxisAngle() : 0;
    // The free placement carries origin, target, factors and angles in place of a matrix, so it
    // has to be set before Transform is called with nullptr.
    m_transform.SetFreePlacement(f);
    m_transform.SetOrigin(base);
    const std::vector<tagFIGREF> sources = PickedEntities();
    if (!Transform(nullptr, count, 0, true)) return false;
    if (!copy) m_moved = sources;
    return true;
  };
  auto origin = [&] {
    tagBPOINT p;
    Snapped(&p);
    m_origin = p;
    // Whether the axis turn applies is settled when the origin is taken, while the axis angle
    // itself is read at each placement.
    m_axisTurn = Doc().Angles().m_bAxisOn != 0;
    if (copy && m_hooks.writeCopyFile) m_hooks.writeCopyFile(p);
    Mark(p, 0, -1);
    m_engine.State().dragBasePoint = p;
    step = 3;
    prompt(508, 537, 35);
  };
  auto target = [&](bool repeat) {
    if (lists.marks.empty()) return;
    // The angle and factors typed meanwhile count.
    if (m_hooks.takeOptions) m_hooks.takeOptions();
    const tagBPOINT base = lists.marks.back().pt;
    tagBPOINT t;
    if (repeat) {
      if (lists.workPoints.empty()) return;
      const tagWORKPOINT& w = lists.workPoints.back();
      // The repeat goes on from the last placed copy by the stored offset. With the origin at (0,
      // 0) and a first copy at (30, 10), the next one lands at (60, 20), then (90, 30).
      t = {w.x + DocLength(OptionBarValues().prevRelativePair[0]),
           w.y + DocLength(OptionBarValues().prevRelativePair[1])};
    } else {
      Snapped(&t);
    }
    RemoveLastMark();
    if (!repeat) {
      lists.ClearWorkPoints();
      lists.AddWorkPoint(base, 0, 0, 0);
      // The offset is stored in the units of the option bar, so the repeat above has to convert it
      // back with DocLength.
      OptionBarValues().prevRelativePair[0] = DocUnit(t.x - base.x);
      OptionBarValues().prevRelativePair[1] = DocUnit(t.y - base.y);
    }
    if (!place(base, t)) {
      // The origin mark was taken off before the transform. It is put back on failure because the
      // next attempt reads its base from the last mark.
      Mark(base, 0, -1);
      return;
    }
    if (!copy) {
      step = 4;
      prompt(506, 535, 13);
      return;
    }
    Mark(base, 0, -1);
    lists.AddWorkPoint(t, 0, 0, 0);
    step = 5;
    prompt(508, 537, 35);
  };

  if (event == kEventExecute) {
    if (copy && step == 5) target(true);
    return;
  }
  // Finish counts only while selecting or after a copy. In the other steps the event is used up
  // without effect.
  if (event == kEventFinish) {
    if (step == 5 || step == 1) {
      lists.ClearWorkPoints();
      ClearAllPicks();
      m_sel.temps.ClearTempFigures();
      step = 1;
      prompt(506, 535, 13);
    }
    return;
  }
  if (event == kEventBack) {
    switch (step) {
      case 1:
        Doc().CancelSelectionOrUndo();
        prompt(506, 535, 13);
        break;
      case 2:
        ClearAllPicks();
        step = 1;
        prompt(506, 535, 13);
        break;
      case 3:
        if (OptionBarValues().bMoveOrigin) {
          RemoveLastMark();
          step = 2;
          prompt(507, 536, 11);
        } else {
          ClearAllPicks();
          step = 1;
          prompt(506, 535, 13);
        }
        break;
      case 4:
        // Figures picked since the last move belong to the next one, so only they are dropped; the
        // move itself is taken back by the next press.
        if (HasSelection()) {
          ClearAllPicks();
        } else if (!lists.workPoints.empty()) {
          // The move taken back: its figures selected again, the origin
          // marked, the target asked again.
          const tagBPOINT base{lists.workPoints.back().x, lists.workPoints.back().y};
          UndoLast();
          Reselect(m_moved);
          lists.ClearWorkPoints();
          Mark(base, 0, -1);
          m_engine.State().dragBasePoint = base;
          step = 3;
          prompt(508, 537, 35);
        } else {
          UndoLast();
          step = 1;
          prompt(506, 535, 13);
        }
        break;
      case 5:
        UndoLast();
        ClearAllPicks();
        SelectPrevious();
        lists.RemoveLastWorkPoint();
        if (!lists.workPoints.empty()) {
          const tagBPOINT base{lists.workPoints.front().x, lists.workPoints.front().y};
          Mark(base, 0, -1);
        }
        // Only the origin is left, so no copy of this run remains and the first target is asked
        // for again. Otherwise the step stays 5 and "連続" goes on from the copy before.
        if (lists.workPoints.size() <= 1) {
          step = 3;
          prompt(508, 537, 35);
        }
        break;
      default:
        break;
    }
    return;
  }
  if (event != kEventPoint) return;
  switch (step) {
    // The last move is now final: its origin, kept only for going back, is dropped, and the click
    // is treated as the end of a new selection.
    case 4:
      lists.RemoveLastWorkPoint();
      step = 1;
      [[fallthrough]];
    case 1:
      if (!HasSelection()) return;
      ShowSelectionBox();
      // Without the option for a separate origin, the click that ends the selection also supplies
      // the origin, and the command goes straight on to step 3.
      if (OptionBarValues().bMoveOrigin || m_held) {
        step = 2;
        prompt(507, 536, 11);
        return;
      }
      step = 2;
      origin();
      return;
    case 2:
      origin();
      return;
    case 3:
    case 5:
      target(false);
      return;
    default:
      return;
  }
}

// Checks the same condition as the update handler of the button, then runs the step as
// kEventExecute, which RunFreeMoveCopy takes as a repeat and not as a click.
void MoveCommands::OnFreeMoveRepeat() {
  if (m_engine.nCommand != ID_FREE_COPY || StepRef() != 5) return;
  if (!m_engine.Host().BeginViewDraw()) return;
  m_engine.RunStep(StepId::FreeCopy, kEventExecute);
  m_engine.Host().EndViewDraw();
}

// ---- relative move and copy -----------------------------------------------------------------

void MoveCommands::RunRelativeMoveCopy(int event, int count) {
  int& step = StepRef();
  const bool copy = count != 0;
  const int first = copy ? 539 : 511;
  if (SeriesSelectionEvent(event, first, 746, 747, 31)) return;
  if (event == kEventBack) {
    if (copy) {
      BackInSeries(747);
      PromptFor(746, 747, 0, 31);
    } else {
      RestartSelection(first);
    }
    return;
  }
  if (event != kEventPoint && event != kEventExecute) return;
  if (!HasSelection()) return;
  double x = OptionBarValues().relativePair[0], y = OptionBarValues().relativePair[1];
  // An offset of zero would leave the figures or their copies exactly in place, so the event is
  // ignored and the selection stays.
  if (x == 0 && y == 0) return;
  int n = count;
  if (copy && step >= 3) {
    // m_relLast holds the plain offset of the series, not the multiplied one. An offset of (10, 0)
    // and two copies lead from step 2 to step 4; the next execution then shifts the sources by 10
    // * 3 = 30.
    if (x == m_relLast[0] && y == m_relLast[1]) {
      // The next copy of the series.
      x *= step - 1;
      y *= step - 1;
      n = 1;
    } else {
      // Other offsets start a new series from the sources.
      step = 2;
      m_series.clear();
      n = 1;
    }
  }
  if (step == 2) {
    m_relLast[0] = x;
    m_relLast[1] = y;
  }
  // The offset is meant along the drawing's axes, so it is turned by the axis angle first and
  // converted to drawing lengths after that.
  const tagBPOINT turned = Turn(x, y, AxisAngle());
  const tagBPOINT v{DocLength(turned.x), DocLength(turned.y)};
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixTranslate(&v, &m);
  if (ApplySeriesStep(&m, n, first, copy)) PromptFor(746, 747, 0, 31);
}

void MoveCommands::OnRelativeExecute() {
  StepId id = StepId::None;
  if (m_engine.nCommand == ID_RELATIVE_MOVE) id = StepId::RelativeMove;
  else if (m_engine.nCommand == ID_RELATIVE_COPY) id = StepId::RelativeCopy;
  if (id == StepId::None || !m_engine.Host().BeginViewDraw()) return;
  m_engine.RunStep(id, kEventPoint);
  m_engine.Host().EndViewDraw();
}

// Moves the figures by the typed offset in the direction of an arrow key. True means that the key
// is used up, even when the offset is zero or drawing cannot start; false leaves the key to
// others.
bool MoveCommands::NudgeRelativeMove(int vk) {
  if (m_engine.nCommand != ID_RELATIVE_MOVE || StepRef() < 2) return false;
  // The four arrow codes follow each other as left, up, right, down, so one range test covers
  // them.
  if (vk < VK_LEFT || vk > VK_DOWN) return false;
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  // The key alone gives the direction, so the signs typed in the bar are dropped: with (-5, 2) the
  // right arrow moves by +5 and the down arrow by -2.
  const double x = std::fabs(OptionBarValues().relativePair[0]),
               y = std::fabs(OptionBarValues().relativePair[1]);
  tagBPOINT d{0, 0};
  switch (vk) {
    case VK_LEFT:
      d.x = -x;
      break;
    case VK_UP:
      d.y = y;
      break;
    case VK_RIGHT:
      d.x = x;
      break;
    default:
      d.y = -y;
      break;
  }
  if (d.x == 0 && d.y == 0) return true;
  if (!m_engine.Host().BeginViewDraw()) return true;
  if (!HasSelection()) SelectPrevious();
  if (HasSelection()) {
    const tagBPOINT v{DocLength(d.x), DocLength(d.y)};
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    GeoMatrixTranslate(&v, &m);
    if (Transform(&m, 0, 0, true)) {
      // The moved figures stay selected for the next key.
      SelectPrevious();
      StepRef() = 3;
      m_engine.SetCommandPrompt(746, 0, 0, 49, 0);
      ShowStripButtons();
    }
  }
  m_engine.Host().EndViewDraw();
  return true;
}

// ---- the transforms of one click after the selection -------------------------------------------

void MoveCommands::RunOneClickTransform(int event, int count, const OneClickPrompts& prompts,
                                        const std::function<bool(tagGEOMATRIX*)>& matrixAtClick) {
  int& step = StepRef();
  const int first = count ? prompts.copySelect : prompts.moveSelect;
  if (step == 1) {
    if (SelectionStep(event, first)) PromptFor(prompts.move, prompts.copy, 0, prompts.dragMode);
    return;
  }
  if (event == kEventBack) {
    RestartSelection(first);
    return;
  }
  if (event != kEventPoint || !HasSelection()) return;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  if (!matrixAtClick(&m)) return;
  if (!Transform(&m, count, 0, true)) return;
  RestartSelection(first);
}

// ---- the steps the transforms by points share ------------------------------------------------

bool MoveCommands::PointsSelectionStep(int event, int first, const PointsPrompts& prompts) {
  if (StepRef() != 1) return false;
  if (SelectionStep(event, first)) {
    ShowSelectionBox();
    PromptFor(prompts.originMove, prompts.originCopy, 0, 11);
  }
  return true;
}

// Handles what the series commands have in common and returns true when the event is used up.
// Finish is used up in each step but restarts the selection only from step 3 on. Going back from
// step 3 on is left to the caller, which has a copy to undo.
bool MoveCommands::SeriesSelectionEvent(int event, int first, int movePrompt, int copyPrompt,
                                        int dragMode) {
  const int step = StepRef();
  if (step == 1) {
    if (SelectionStep(event, first)) PromptFor(movePrompt, copyPrompt, 0, dragMode);
    return true;
  }
  if (event == kEventBack && step == 2) {
    RestartSelection(first);
    return true;
  }
  if (event == kEventFinish) {
    if (step >= 3) RestartSelection(first);
    return true;
  }
  return false;
}

// Takes back one clicked point: step 4 gives up the reference, 3 the origin, 2 the selection.
// False from step 5 on means that copies exist and the caller has to undo one.
bool MoveCommands::BackInPointSteps(int first, const PointsPrompts& prompts) {
  int& step = StepRef();
  if (step == 2) {
    ClearAllPicks();
    m_sel.temps.ClearTempFigures();
    step = 1;
    SelectionPrompt(first);
  } else if (step == 3) {
    RemoveLastMark();
    step = 2;
    PromptFor(prompts.originMove, prompts.originCopy, 0, 11);
  } else if (step == 4) {
    RemoveLastMark();
    step = 3;
    PromptFor(prompts.refMove, prompts.refCopy, 0, 11);
  } else {
    return false;
  }
  return true;
}

void MoveCommands::TakePointsOrigin(const tagBPOINT& p, const PointsPrompts& prompts) {
  m_origin = p;
  Mark(p, 0, -1);
  m_engine.State().dragBasePoint = p;
  StepRef() = 3;
  PromptFor(prompts.refMove, prompts.refCopy, 0, 11);
}

bool MoveCommands::TakePointsReference(const tagBPOINT& p) {
  // A reference on the origin gives neither a direction to rotate from nor an arm to scale by, so
  // it is refused and the step stays 3.
  if (Same(p, m_origin)) return false;
  m_ref = p;
  Mark(p, 0, -1);
  SetDragRef(p);
  return true;
}

void MoveCommands::TakePointsTarget(const PointsPrompts& prompts) {
  StepRef() = 4;
  PromptFor(prompts.targetMove, prompts.targetCopy, 0, prompts.targetDrag);
}

// ---- rotate ---------------------------------------------------------------------------------------

void MoveCommands::OnRotate(bool copy) {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!OptionBarValues().bRotationAngle) {
    BeginSelecting(copy ? ID_ROTATE_COPY_POINTS : ID_ROTATE_MOVE_POINTS, copy ? 540 : 514);
    return;
  }
  BeginSelecting(copy ? ID_ROTATE_COPY : ID_ROTATE_MOVE, copy ? 540 : 514);
}

void MoveCommands::RunRotateMoveCopy(int event, int count) {
  int& step = StepRef();
  const bool copy = count != 0;
  const int first = copy ? 540 : 514;
  if (SeriesSelectionEvent(event, first, 515, 541, 11)) return;
  if (event == kEventBack) {
    // step refers to the engine's own counter, so the value that BackInSeries restores is seen in
    // the next line. Step 2 means that the whole series is gone and the centre is asked for again.
    BackInSeries(779);
    if (step == 2) PromptFor(515, 541, 0, 11);
    else m_engine.SetCommandPrompt(779, 0, 0, 31, 0);
    return;
  }
  if (event != kEventPoint && event != kEventExecute) return;
  double angle = AngleConventionSign(OptionBarValues().rotationAngle);
  if (angle == 0 || !HasSelection()) return;
  int n = count;
  if (step == 2) {
    // The centre is clicked: "実行" has nothing to turn about yet.
    if (event != kEventPoint) return;
    Snapped(&m_origin);
  } else {
    if (!copy) return;
    // The copies are turned from the unmoved sources, so the angle grows with the series. With 30
    // degrees and three copies the first click leads to step 5, and the next execution turns one
    // copy by 30 * 4 = 120.
    angle *= step - 1;
    n = 1;
  }
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixRotate(&m_origin, angle, &m);
  if (ApplySeriesStep(&m, n, first, copy)) m_engine.SetCommandPrompt(779, 0, 0, 31, 0);
}

void MoveCommands::OnRotateCopyExecute() {
  StepId id = StepId::None;
  if (m_engine.nCommand == ID_ROTATE_COPY) id = StepId::RotateCopy;
  else if (m_engine.nCommand == ID_ROTATE_COPY_POINTS) id = StepId::RotateCopyPoints;
  if (id == StepId::None || !m_engine.Host().BeginViewDraw()) return;
  m_engine.RunStep(id, kEventExecute);
  m_engine.Host().EndViewDraw();
}

void MoveCommands::RunRotatePointsMoveCopy(int event, int count) {
  int& step = StepRef();
  const bool copy = count != 0;
  const int first = copy ? 540 : 514;
  static constexpr PointsPrompts kPrompts{515, 541, 725, 727, 726, 728, 37};
  if (PointsSelectionStep(event, first, kPrompts)) return;
  if (event == kEventBack) {
    if (!BackInPointSteps(first, kPrompts)) {
      BackInSeries(779);
      // The first four steps belong to selecting and to the points, so the series here starts at 4
      // and not at 2. m_origin and m_ref are still held, so only the target has to be clicked
      // again.
      if (step <= 4) {
        step = 4;
        PromptFor(726, 728, 0, 37);
      } else {
        m_engine.SetCommandPrompt(779, 0, 0, 31, 0);
      }
    }
    return;
  }
  if (event == kEventFinish) {
    if (step >= 5) RestartSelection(first);
    return;
  }
  if (event != kEventPoint && event != kEventExecute) return;
  tagBPOINT p;
  if (step == 2) {
    if (event != kEventPoint) return;
    Snapped(&p);
    TakePointsOrigin(p, kPrompts);
    return;
  }
  if (step == 3) {
    if (event != kEventPoint) return;
    Snapped(&p);
    if (TakePointsReference(p)) TakePointsTarget(kPrompts);
    return;
  }
  if (!HasSelection()) return;
  double angle = 0;
  int n = count;
  if (step == 4) {
    if (event != kEventPoint) return;
    Snapped(&p);
    // The turn is the direction of the target less that of the reference, both seen from the
    // origin: a reference at 30 degrees and a target at 75 give 45. m_angle keeps it, so step 5
    // turns the next copy by 45 * 2 = 90.
    angle = GeoAtan2Deg(p.y - m_origin.y, p.x - m_origin.x) -
            GeoAtan2Deg(m_ref.y - m_origin.y, m_ref.x - m_origin.x);
    RemoveLastMark();
    RemoveLastMark();
    if (std::fabs(angle) < 1e-9) return;
    m_angle = angle;
  } else {
    if (!copy) return;
    angle = m_angle * (step - 3);
    n = 1;
  }
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixRotate(&m_origin, angle, &m);
  if (ApplySeriesStep(&m, n, first, copy)) m_engine.SetCommandPrompt(779, 0, 0, 31, 0);
}

// ---- scale -----------------------------------------------------------------------------------------

void MoveCommands::OnScale(bool copy) {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!OptionBarValues().bScaleRatio) {
    BeginSelecting(copy ? ID_SCALE_COPY_POINTS : ID_SCALE_MOVE_POINTS, copy ? 542 : 518);
    return;
  }
  BeginSelecting(copy ? ID_SCALE_COPY : ID_SCALE_MOVE, copy ? 542 : 518);
}

void MoveCommands::RunScaleMoveCopy(int event, int count) {
  RunOneClickTransform(event, count, {518, 542, 519, 543, 11}, [this](tagGEOMATRIX* m) {
    const double fx = OptionBarValues().scaleRatio[0], fy = OptionBarValues().scaleRatio[1];
    // Two factors of 1 would change nothing, and a factor of 0 would flatten the figures onto a
    // line or a point. In both cases the click is ignored and the selection stays.
    if (fx == 1 && fy == 1) return false;
    if (fx == 0 || fy == 0) return false;
    Snapped(&m_origin);
    GeoMatrixScale(&m_origin, fx, fy, m);
    return true;
  });
}

void MoveCommands::RunScalePointsMoveCopy(int event, int count) {
  const int first = count ? 542 : 518;
  static constexpr PointsPrompts kPrompts{519, 543, 969, 971, 970, 972, 48};
  if (PointsSelectionStep(event, first, kPrompts)) return;
  if (event == kEventBack) {
    BackInPointSteps(first, kPrompts);
    return;
  }
  if (event != kEventPoint) return;
  tagBPOINT p;
  Snapped(&p);
  const int step = StepRef();
  if (step == 2) {
    TakePointsOrigin(p, kPrompts);
    return;
  }
  if (step == 3) {
    if (!TakePointsReference(p)) return;
    // The drag display gets the proportion flag before the target is asked for, so that it can
    // follow the same rule as the factors computed at the click.
    if (m_hooks.dragFields)
      m_hooks.dragFields->keepProportion = OptionBarValues().bScaleXyEqual != 0;
    TakePointsTarget(kPrompts);
    return;
  }
  if (!HasSelection()) return;
  double fx = 1, fy = 1;
  ScaleFactorsByPoints(m_origin, m_ref, p, OptionBarValues().bScaleXyEqual != 0, AxisAngle(), &fx,
                       &fy);
  RemoveLastMark();
  RemoveLastMark();
  if (fx == 1 && fy == 1) return;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  if (const double a = AxisAngle(); a != 0) {
    // The factors belong to the axis frame: turn back, scale, turn again.
    tagGEOMATRIX back, scale, turn;
    GeoMatrixInit(&back);
    GeoMatrixInit(&scale);
    GeoMatrixInit(&turn);
    GeoMatrixRotate(&m_origin, -a, &back);
    GeoMatrixScale(&m_origin, fx, fy, &scale);
    GeoMatrixRotate(&m_origin, a, &turn);
    // The matrix composed first acts first, so the order of the arguments matters. The second call
    // writes into one of its own inputs.
    GeoMatrixCompose(&back, &scale, &m);
    GeoMatrixCompose(&m, &turn, &m);
    // sx and sy are set to the factors of the axis frame, in place of what the two compositions
    // left there.
    m.sx = fx;
    m.sy = fy;
  } else {
    GeoMatrixScale(&m_origin, fx, fy, &m);
  }
  if (!Transform(&m, count, 0, true)) return;
  RestartSelection(first);
}

// ---- mirrors ---------------------------------------------------------------------------------------

void MoveCommands::OnMirror(bool copy) {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (OptionBarValues().nMirrorKind == 1)
    BeginSelecting(copy ? ID_TWO_POINT_MIRROR_COPY : ID_TWO_POINT_MIRROR_MOVE, copy ? 709 : 707);
  else if (OptionBarValues().nMirrorKind == 2)
    BeginSelecting(copy ? ID_POINT_MIRROR_COPY : ID_POINT_MIRROR_MOVE, copy ? 546 : 522);
  else BeginSelecting(copy ? ID_MIRROR_COPY : ID_MIRROR_MOVE, copy ? 544 : 520);
}

void MoveCommands::RunMirrorMoveCopy(int event, int count) {
  RunOneClickTransform(event, count, {520, 544, 521, 545, 13}, [this](tagGEOMATRIX* m) {
    int kind = 0;
    tagBLINE line{};
    if (PickLine(kMaskLines, &kind, &line) < 0 || kind != FIG_LINE) return false;
    XformMirrorMatrix(line, m);
    return true;
  });
}

void MoveCommands::RunTwoPointMirrorMoveCopy(int event, int count) {
  int& step = StepRef();
  const int first = count ? 709 : 707;
  if (step == 1) {
    if (SelectionStep(event, first)) PromptFor(708, 710, 2, 11);
    return;
  }
  if (event == kEventBack) {
    if (step == 3) {
      RemoveLastMark();
      step = 2;
      PromptFor(708, 710, 2, 11);
    } else {
      RestartSelection(first);
    }
    return;
  }
  if (event != kEventPoint) return;
  tagBPOINT p;
  Snapped(&p);
  if (step == 2) {
    m_origin = p;
    Mark(p, 0, -1);
    m_engine.State().dragBasePoint = p;
    step = 3;
    m_engine.SetCommandPrompt(count ? 710 : 708, 2, 2, 11, 0);
    return;
  }
  // Two points in one place define no mirror line, so the click is ignored and the first point
  // stays.
  if (Same(p, m_origin) || !HasSelection()) return;
  RemoveLastMark();
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  XformMirrorMatrix({m_origin, p}, &m);
  if (!Transform(&m, count, 0, true)) {
    // The command stays in step 3, where going back removes one mark, so the mark of the first
    // point has to be there again.
    Mark(m_origin, 0, -1);
    return;
  }
  RestartSelection(first);
}

void MoveCommands::RunPointMirrorMoveCopy(int event, int count) {
  RunOneClickTransform(event, count, {522, 546, 523, 547, 11}, [this](tagGEOMATRIX* m) {
    tagBPOINT p;
    Snapped(&p);
    GeoMatrixPointMirror(&p, m);
    return true;
  });
}

// ---- parallel and angle moves --------------------------------------------------------------------

void MoveCommands::OnParallelMove() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!StartCommand(ID_PARALLEL_MOVE)) return;
  m_hasRefLine = false;
  m_refIndex = -1;
  m_engine.SetCommandPrompt(512, 0, 0, 13, 0);
}

// Unlike the parallel move this command reads no value from the option bar, so the options are not
// taken here.
void MoveCommands::OnAngleMove() {
  if (!StartCommand(ID_ANGLE_MOVE)) return;
  m_hasRefLine = false;
  m_refIndex = -1;
  m_engine.SetCommandPrompt(516, 0, 0, 13, 0);
}

// The finish and back events of the commands that move a figure against a
// reference line (parallel and angle move): back at the first step takes
// back the last move, at the second drops the reference, after a move takes
// it back and offers the reference again (with its click mark when
// remark).  True when the event was one of them.
bool MoveCommands::ReferenceLineEvent(int event, int prompt, bool remark) {
  int& step = StepRef();
  auto restart = [&] {
    DropReference();
    step = 1;
    m_engine.SetCommandPrompt(prompt, 0, 0, 13, 0);
  };
  if (event == kEventFinish) {
    restart();
    return true;
  }
  if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      // A move is undone only if the undo counter has passed the mark in the command state;
      // otherwise there is nothing of this command to take back and it starts over. After one undo
      // the step is 2, so pressing back again drops the reference.
      restart();
    } else if (m_engine.UndoStepCounter() > m_engine.State().undoMark) {
      ClearAllPicks();
      UndoLast();
      HighlightReference();
      if (remark) Mark(m_refClick, 0, -1);
      step = 2;
    } else {
      restart();
    }
    return true;
  }
  // Events other than a point also count as handled, so the code after this call in the two step
  // functions runs for clicks only.
  return event != kEventPoint;
}

void MoveCommands::StepParallelMove(int event) {
  if (ReferenceLineEvent(event, 512, false)) return;
  int& step = StepRef();
  int kind = 0;
  tagBLINE line{};
  if (step == 1) {
    const int index = PickLine(kMaskLinesAndDims, &kind, &line);
    if (index < 0) return;
    m_hasRefLine = true;
    // Lines and dimensions are numbered separately. With a dimension as reference the index is set
    // to -1, so that the line which happens to have the same number can still be moved.
    m_refIndex = kind == FIG_LINE ? index : -1;
    m_refLine = line;
    ClearAllPicks();
    HighlightReference();
    step = 2;
    m_engine.SetCommandPrompt(513, 0, 0, 13, 0);
    return;
  }
  const int index = PickLine(kMaskLines, &kind, &line);
  if (index < 0 || kind != FIG_LINE || index == m_refIndex) return;
  const tagBPOINT click = m_engine.State().clickPoint;
  const tagBPOINT v =
      ParallelMoveVector(m_refLine, line, click, DocLength(OptionBarValues().moveDistance));
  // In group mode the whole group is selected and shifts by the vector computed for the clicked
  // line alone.
  if (!SelectOne(kind, index)) {
    HighlightReference();
    return;
  }
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixTranslate(&v, &m);
  Transform(&m, 0, 0, true);
  ClearAllPicks();
  HighlightReference();
  // The reference stays in force, so each further click moves another line against it.
  step = 3;
}

void MoveCommands::StepAngleMove(int event) {
  if (ReferenceLineEvent(event, 516, true)) return;
  int& step = StepRef();
  int kind = 0;
  tagBLINE line{};
  const int index = PickLine(kMaskLines, &kind, &line);
  if (index < 0 || kind != FIG_LINE) return;
  if (step == 1) {
    m_hasRefLine = true;
    m_refIndex = index;
    m_refLine = line;
    // The click is kept as well as the line: AngleMoveTurn needs it to tell which side of the
    // intersection is meant.
    m_refClick = m_engine.State().clickPoint;
    ClearAllPicks();
    HighlightReference();
    Mark(m_refClick, 0, -1);
    step = 2;
    m_engine.SetCommandPrompt(517, 0, 0, 13, 0);
    return;
  }
  if (index == m_refIndex) return;
  tagBPOINT pivot;
  Snapped(&pivot);
  tagBPOINT foot;
  const double t = AngleMoveTurn(m_refLine, m_refClick, line, pivot, &foot);
  if (t == 0) return;
  if (!SelectOne(kind, index)) {
    HighlightReference();
    Mark(m_refClick, 0, -1);
    return;
  }
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  // The turn is about the foot of the snapped point on the picked line, so that point of the line
  // keeps its place.
  GeoMatrixRotate(&foot, t, &m);
  Transform(&m, 0, 0, true);
  ClearAllPicks();
  HighlightReference();
  Mark(m_refClick, 0, -1);
  step = 3;
}

// ---- shear and rectangle copy ------------------------------------------------------------------

void MoveCommands::OnShear() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!StartCommand(ID_SHEAR)) return;
  m_engine.SetCommandPrompt(528, 1, 2, 11, 0);
}

void MoveCommands::StepShear(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else {
      RemoveLastMark();
      step = 1;
      m_engine.SetCommandPrompt(528, 1, 2, 11, 0);
    }
    return;
  }
  if (event != kEventPoint) return;
  tagBPOINT p;
  Snapped(&p);
  if (step == 1) {
    // The first corner of the area is also the fixed origin of the shear.
    m_corner = p;
    m_origin = p;
    Mark(p, 0, -1);
    m_engine.State().dragBasePoint = p;
    m_engine.State().areaStart = p;
    step = 2;
    m_engine.SetCommandPrompt(528, 2, 2, 27, 0);
    return;
  }
  RemoveLastMark();
  if (OptionBarValues().shearAngle == 0) {
    step = 1;
    m_engine.SetCommandPrompt(528, 1, 2, 11, 0);
    return;
  }
  ClearAllPicks();
  m_sel.SelectInArea(kPickAllKinds, &m_corner, &p);
  if (!HasSelection()) {
    // Nothing lay in the area. The first corner is marked again and the step stays 2, so only the
    // second corner has to be clicked anew.
    Mark(m_corner, 0, -1);
    return;
  }
  // The shift per unit of distance from m_origin is the tangent of the angle: 45 degrees gives k =
  // 1, so a point 10 away across the shear direction shifts by 10.
  const double k = std::tan(OptionBarValues().shearAngle * kRadPerDeg);
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  if (OptionBarValues().nShearDirection) GeoMatrixShearY(&m_origin, k, &m);
  else GeoMatrixShearX(&m_origin, k, &m);
  Transform(&m, 0, 0, true);
  ClearAllPicks();
  step = 1;
  m_engine.SetCommandPrompt(528, 1, 2, 11, 0);
}

void MoveCommands::OnRectCopy() {
  // The rectangle's contents go to the copy file that "図形貼り付け"
  // reads; without its writer there is nothing to do.
  if (!m_hooks.writeRectCopyFile) return;
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!StartCommand(ID_RECT_COPY)) return;
  m_engine.SetCommandPrompt(657, 1, 2, 11, 0);
}

void MoveCommands::StepRectCopy(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      RemoveLastMark();
      step = 1;
      m_engine.SetCommandPrompt(657, 1, 2, 11, 0);
    } else {
      RemoveLastMark();
      m_sel.temps.ClearTempFigures();
      step = 2;
      m_engine.SetCommandPrompt(657, 2, 2, 27, 0);
    }
    return;
  }
  if (event != kEventPoint || !m_hooks.writeRectCopyFile) return;
  tagBPOINT p;
  Snapped(&p);
  auto write = [&](const tagBPOINT& origin) {
    // The order matters: the file is written before the paste command that reads it is sent, and
    // this command is ended first so that the paste starts as a command of its own.
    m_hooks.writeRectCopyFile(m_corner, m_corner2, origin);
    m_engine.OnCommandEnd();
    m_engine.Host().SendCommand(kCmdPasteFigure);
  };
  if (step == 1) {
    m_corner = p;
    Mark(p, 0, -1);
    m_engine.State().dragBasePoint = p;
    m_engine.State().areaStart = p;
    step = 2;
    m_engine.SetCommandPrompt(657, 2, 2, 27, 0);
    return;
  }
  if (step == 2) {
    // Only a second corner on the first one is refused; a rectangle without height or without
    // width is still accepted.
    if (Same(p, m_corner)) return;
    m_corner2 = p;
    // With a separate origin the four sides are drawn as temporary lines, so the rectangle stays
    // visible while step 3 asks for the point. Without it the first corner serves as the origin
    // and the file is written at once.
    if (OptionBarValues().bRectCopyOrigin) {
      m_sel.temps.ClearTempFigures();
      const tagBLINE sides[4] = {{m_corner, {p.x, m_corner.y}},
                                 {{p.x, m_corner.y}, p},
                                 {p, {m_corner.x, p.y}},
                                 {{m_corner.x, p.y}, m_corner}};
      for (const tagBLINE& s : sides) m_sel.temps.AddTempLine(s);
      step = 3;
      m_engine.SetCommandPrompt(658, 0, 0, 11, 0);
      return;
    }
    RemoveLastMark();
    write(m_corner);
    return;
  }
  RemoveLastMark();
  write(p);
}

}  // namespace tv
