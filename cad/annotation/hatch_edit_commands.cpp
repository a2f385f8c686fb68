// Hatch draw order, cut-out, change, conversion to lines and vertex edits.

#include "cad/annotation/hatch_edit_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "cad/annotation/hatch_cutout.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/outline_chain.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

namespace {

// Drawing distance under which two points count as one: a second rectangle corner this close to
// the first is ignored, a repeated click is dropped, and a chain outline ending this close to its
// start gets no extra closing point.
constexpr double kSame = 0.001;
constexpr double kSameAngle = 0.001;

constexpr int kCmdHatchCutout = 33073;
// OnHatchCutout adds 0, 1 or 2 to this id, so the diagonal, outline and points ids must stay
// consecutive and in this order. The traced cut-out lies outside the run and is reached through
// OnCutout.
constexpr int kCmdDiagonalCutout = 32936;
constexpr int kCmdOutlineCutout = 32937;
constexpr int kCmdPointsCutout = 32938;
constexpr int kCmdTracedCutout = 32949;
constexpr int kCmdChangeHatch = 33074;
constexpr int kCmdHatchToLines = 32954;
constexpr int kCmdMoveHatchVertex = 33398;
constexpr int kCmdAddHatchVertex = 33441;

constexpr int kPromptDiagonalHatch = 581;
constexpr int kPromptDiagonalCorner = 582;
constexpr int kPromptOutlineHatch = 583;
constexpr int kPromptOutlineFigure = 584;
constexpr int kPromptPointsHatch = 585;
constexpr int kPromptPointsPoint = 586;
constexpr int kPromptTracedHatch = 597;
constexpr int kPromptTracedFigure = 625;
constexpr int kPromptChange = 598;
constexpr int kPromptToLines = 510;
constexpr int kPromptVertex = 869;
constexpr int kPromptVertexTo = 870;
constexpr int kPromptEdge = 892;
constexpr int kPromptEdgeAt = 893;
constexpr unsigned kNoteToLines = 814;
constexpr unsigned kHintChain = 821;

// Rubber bands of the prompts: an entity pick, a point, a rectangle from
// the first corner, a polygon from the clicked points, two lines from the
// picked vertex's neighbours.
constexpr int kDragPick = 13;
constexpr int kDragPoint = 11;
constexpr int kDragRect = 27;
constexpr int kDragPolygon = 19;
constexpr int kDragTwoRubbers = 22;

// Lines, polylines, circles/arcs, ellipses and curves for a chain; lines
// and circles/arcs for a trace.
constexpr int kMaskChain = FIG_LINE | FIG_POLYLINE | FIG_CIRCLE | FIG_ELLIPSE | FIG_CURVE;
constexpr int kMaskTrace = FIG_LINE | FIG_CIRCLE;

tagBPOINT At(const tagHATCHEDGE& e) { return {e.x, e.y}; }

}  // namespace

// Each hatch is rebuilt as an outline in its own engine, logged as deleted and filled again with a
// callback that stores lines instead of drawing them. The first failure ends the loop with false;
// hatches converted before it stay converted.
bool ConvertHatchesToLines(CDrawDoc& d, std::vector<int> hatches, bool* newStep, int* converted) {
  int n = 0;
  bool ok = true;
  std::optional<UndoStepGuard> step;
  // The guard lives until the function returns, so the whole batch is one undo step. With a null
  // or false newStep no step is opened here.
  if (newStep && *newStep) step.emplace(d);
  for (int index : hatches) {
    const tagFIGHATCH* found = d.m_Hatches.Find(index);
    // Deleted hatches and kinds from HATCH_SOLID up are passed over; they count neither as
    // converted nor as a failure.
    if (!found || found->head.state < 0 || found->pattern >= HATCH_SOLID) continue;
    // A copy of the record, so that the pattern values read below do not depend on the store while
    // lines are added to the document.
    const tagFIGHATCH h = *found;
    HatchEngine engine;
    // The outline and its buffers are made before anything is logged, so a hatch that fails here
    // is left untouched.
    if (engine.BuildHatchOutlineAt(d, index, 0) <= 0 || !engine.AllocHatchRegionBuffers()) {
      engine.ClearHatchEdges();
      ok = false;
      break;
    }
    d.RecordHatchChange(UNDO_DELETED, index);
    // The lines of one hatch stay together under one link: the hatch's own if it has one, else a
    // new group number. Zero or less from NewGroupStep means that none could be had.
    int link = h.head.link;
    if (link == 0) {
      link = d.NewGroupStep();
      if (link <= 0) {
        engine.ClearHatchEdges();
        ok = false;
        break;
      }
    }
    tagBPOINT lo, hi;
    engine.GetHatchOutlineBounds(&lo, &hi);
    engine.env.paper = {lo, hi};
    // Longer than any line across the bounds: a 30 by 20 outline gives 4 * 50 + 1 = 201 against a
    // diagonal of about 36. The 1 keeps the length positive for bounds without extent.
    engine.env.longLine = 4.0 * (std::fabs(hi.x - lo.x) + std::fabs(hi.y - lo.y)) + 1.0;
    // Returns false to the engine when a line could not be added. h is captured by reference,
    // which holds because it is declared before the engine and so outlives the callback.
    engine.out.addLine = [&d, &h, link](const tagBPOINT& p, const tagBPOINT& q) {
      return AddHatchPatternLine(d, h, link, p, q) != 0;
    };
    const double pitch[2] = {h.param1, h.param2};
    bool filled = false;
    // An invalid_argument from the engine becomes an ordinary failed fill, so the outline is still
    // cleared below and the caller gets false and a count instead of an exception.
    try {
      filled = engine.FillHatchPattern(HATCH_OUT_LINES, h.pattern, nullptr, h.refMode != 0, &h.ref,
                                       pitch, h.angle);
    } catch (const std::invalid_argument&) {
      filled = false;
    }
    engine.ClearHatchEdges();
    // Counted before the fill result is looked at: the hatch is already logged as deleted, so the
    // caller has to treat the drawing as changed even when the fill failed.
    ++n;
    if (!filled) {
      ok = false;
      break;
    }
  }
  // Turns false once something was converted, so a further call with the same flag opens no step
  // of its own.
  if (n > 0 && newStep) *newStep = false;
  if (converted) *converted = n;
  return ok;
}

// ---- the command family -----------------------------------------------------------------------

HatchEditCommands::HatchEditCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

// Defined here, where outline_chain.h is included, because destroying m_chain needs the complete
// OutlineChain type.
HatchEditCommands::~HatchEditCommands() = default;

// The chain is made on first use and then kept, as its elements must last from one step to the
// next. The line length and snap tolerance are copied from the engine on each call, so a change
// between two clicks takes effect.
OutlineChain& HatchEditCommands::Chain() {
  if (!m_chain) m_chain = std::make_unique<OutlineChain>(Doc(), m_sel.lists);
  m_chain->longLine = m_engine.longLineLength;
  m_chain->snapTolerance = m_engine.snapRadius;
  return *m_chain;
}

void HatchEditCommands::SetOptions(OptionValues* options) { m_options = options; }

// The options given to SetOptions win over the engine's settings. The pointer is kept, not the
// values, so the object must outlive its use here or be replaced with SetOptions(nullptr).
OptionValues& HatchEditCommands::Options() {
  return m_options ? *m_options : m_engine.Settings().options;
}

void HatchEditCommands::TakeOptions() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
}

const std::vector<int>& HatchEditCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdHatchToFront,  kCmdHatchToBack,  kCmdHatchForward,
                                       kCmdHatchBackward, kCmdHatchCutout,  kCmdDiagonalCutout,
                                       kCmdOutlineCutout, kCmdPointsCutout, kCmdTracedCutout,
                                       kCmdChangeHatch,   kCmdHatchToLines, kCmdMoveHatchVertex,
                                       kCmdAddHatchVertex};
  return ids;
}

// Connects the command ids to their start functions and the step ids to the functions that take
// the events afterwards. The returned count comes from CommandIds(), so an id added here has to be
// added there too.
std::size_t HatchEditCommands::Register(CommandMap& docMap) {
  for (int id : {kCmdHatchToFront, kCmdHatchToBack, kCmdHatchForward, kCmdHatchBackward})
    docMap.On(static_cast<unsigned>(id), [this, id] { OnHatchDrawOrder(id); });
  docMap.On(kCmdHatchCutout, [this] { OnHatchCutout(); });
  for (int id : {kCmdDiagonalCutout, kCmdOutlineCutout, kCmdPointsCutout, kCmdTracedCutout})
    docMap.On(static_cast<unsigned>(id), [this, id] { OnCutout(id); });
  docMap.On(kCmdChangeHatch, [this] { OnChangeHatch(); });
  docMap.On(kCmdHatchToLines, [this] { OnHatchToLines(); });
  docMap.On(kCmdMoveHatchVertex, [this] { OnHatchVertex(kCmdMoveHatchVertex); });
  docMap.On(kCmdAddHatchVertex, [this] { OnHatchVertex(kCmdAddHatchVertex); });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::DiagonalHatchCutout, [this](CommandEngine&, int e) { StepDiagonalCutout(e); });
  // Outline and traced cut-outs share one step function; the flag only selects how a picked figure
  // enters the chain, which kinds can be picked and whether a reset is handled.
  steps.Set(StepId::OutlineHatchCutout,
            [this](CommandEngine&, int e) { StepChainCutout(e, false); });
  steps.Set(StepId::TracedHatchCutout, [this](CommandEngine&, int e) { StepChainCutout(e, true); });
  steps.Set(StepId::OutlinePointsHatchCutout,
            [this](CommandEngine&, int e) { StepPointsCutout(e); });
  steps.Set(StepId::ChangeHatch, [this](CommandEngine&, int e) { StepChangeHatch(e); });
  steps.Set(StepId::HatchToLines, [this](CommandEngine&, int e) { StepHatchToLines(e); });
  steps.Set(StepId::MoveHatchVertex, [this](CommandEngine&, int e) { StepHatchVertex(e, true); });
  steps.Set(StepId::AddHatchVertex, [this](CommandEngine&, int e) { StepHatchVertex(e, false); });
  return CommandIds().size();
}

// ---- draw order -------------------------------------------------------------------------------

int HatchEditCommands::MoveHatchInOrder(int command, int hatch) {
  CDrawDoc& d = Doc();
  const tagFIGHATCH* h = d.m_Hatches.Find(hatch);
  if (!h || h->head.state < 0 || hatch >= d.m_Hatches.Count()) return 0;
  int moves = 0;
  int op = 0;
  switch (command) {
    case kCmdHatchToFront:
      op = UNDO_HATCH_TO_FRONT;
      // Each swap returns the hatch's new place, from which the next one goes on, until a negative
      // answer says there is no further neighbour. From place 2, answers of 3, 4 and -1 give two
      // moves.
      for (int j = hatch; (j = d.HatchSwapNext(j)) >= 0;) ++moves;
      break;
    case kCmdHatchToBack:
      op = UNDO_HATCH_TO_BACK;
      for (int j = hatch; (j = d.HatchSwapPrevious(j)) >= 0;) ++moves;
      break;
    case kCmdHatchForward:
      op = UNDO_HATCH_FORWARD;
      if (d.HatchSwapNext(hatch) >= 0) ++moves;
      break;
    case kCmdHatchBackward:
      op = UNDO_HATCH_BACKWARD;
      if (d.HatchSwapPrevious(hatch) >= 0) ++moves;
      break;
    default:
      return 0;
  }
  // One record with the starting index and the kind of move stands for the whole run of swaps.
  // Nothing is logged when the hatch did not move, so no undo step without effect arises.
  if (moves > 0) d.AddUndoRecord(FIG_HATCH, hatch, op);
  return moves;
}

void HatchEditCommands::OnHatchDrawOrder(int command) {
  const int hatch = m_hooks.contextHatch ? m_hooks.contextHatch() : -1;
  CDrawDoc& d = Doc();
  const tagFIGHATCH* h = d.m_Hatches.Find(hatch);
  if (!h || h->head.state < 0) return;
  // This call and the one with false below bracket the change. The check for a live hatch comes
  // before the first, so that an early return cannot leave the pair half done.
  m_engine.InterruptCommand(true, command);
  MoveHatchInOrder(command, hatch);
  // No highlight outlives the change: a hatch outline erased in the
  // background colour would cut through the fills under it.
  m_sel.lists.hatches.Clear(false);
  m_engine.InterruptCommand(false, 0);
  // The whole view is drawn again in the new order, also when nothing
  // moved: the entity menu's highlight was drawn and erased over it.
  m_engine.Host().RefreshView();
}

// ---- picking the hatch to edit -----------------------------------------------------------------

bool HatchEditCommands::PickHatchToEdit() {
  // m_hatch is set only after the pick has proved to be an editable hatch. On false it keeps its
  // old value, which is why the step functions reset it before they call this.
  int kind = 0;
  const int index = m_engine.PickEntity(m_engine.State().clickPoint, FIG_HATCH, &kind);
  if (index < 0 || kind != FIG_HATCH) return false;
  if (!m_sel.CheckEditable(kind, index)) return false;
  m_sel.lists.AddPickedHatch(index, FIG_HATCH);
  m_hatch = index;
  return true;
}

void HatchEditCommands::UnpickHatch() {
  m_sel.lists.hatches.Clear(true);
  m_hatch = -1;
}

// ---- cut-out ---------------------------------------------------------------------------------

void HatchEditCommands::OnHatchCutout() {
  TakeOptions();
  // Kinds 0, 1 and 2 post 32936, 32937 and 32938; a value outside that range falls back to the
  // diagonal cut-out.
  const int kind = Options().nHollowKind;
  m_engine.Host().PostCommand(kCmdDiagonalCutout + (kind >= 0 && kind <= 2 ? kind : 0));
}

void HatchEditCommands::OnCutout(int command) {
  TakeOptions();
  // Swapped before StartCommand, so that the started command, m_command, the strip and the prompts
  // all agree on the traced form.
  if (command == kCmdOutlineCutout && m_engine.bTraceMode) command = kCmdTracedCutout;
  if (!StartCommand(command)) return;
  m_command = command;
  m_hatch = -1;
  m_justCut = false;
  m_points.clear();
  ShowCommandStrip(command);
  CutoutPrompt();
}

void HatchEditCommands::CutoutPrompt() {
  // Step 1 or less means in every cut-out that the hatch is still to be picked; later steps gather
  // the hole.
  const int step = StepRef();
  switch (m_command) {
    case kCmdDiagonalCutout:
      if (step <= 1) m_engine.SetCommandPrompt(kPromptDiagonalHatch, 1, 0, kDragPick, 0);
      else
        m_engine.SetCommandPrompt(kPromptDiagonalCorner, 2, 0, step == 3 ? kDragRect : kDragPoint,
                                  0);
      break;
    case kCmdPointsCutout:
      // After the hatch pick the step is the number of points plus 2, so step - 1 is the number of
      // the point asked for: with two points in, step is 4 and the prompt counts 3.
      if (step <= 1) m_engine.SetCommandPrompt(kPromptPointsHatch, 1, 0, kDragPick, 0);
      else
        m_engine.SetCommandPrompt(kPromptPointsPoint, step - 1, 0,
                                  m_points.empty() ? kDragPoint : kDragPolygon,
                                  m_points.size() > 1 ? 1 : 0);
      break;
    case kCmdOutlineCutout:
      if (step <= 1) {
        m_engine.SetCommandPrompt(kPromptOutlineHatch, 1, 0, kDragPick, 0);
      } else {
        // The Ctrl hint goes first: the prompt shares its pane and must stay.
        Doc().StatusNotice(kHintChain, 2);
        m_engine.SetCommandPrompt(kPromptOutlineFigure, step - 1, 0, kDragPick, 0);
      }
      break;
    case kCmdTracedCutout:
      if (step <= 1) m_engine.SetCommandPrompt(kPromptTracedHatch, 1, 0, kDragPick, 0);
      else m_engine.SetCommandPrompt(kPromptTracedFigure, step - 1, 0, kDragPick, 0);
      break;
    default:
      break;
  }
}

// Step 1 picks the hatch, step 2 takes the first corner, step 3 the opposite one and makes the
// cut. The prompt is set again after every event, also when the step stays the same.
void HatchEditCommands::StepDiagonalCutout(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    if (step <= 1) {
      ClearMarks();
      UnpickHatch();
      m_justCut = false;
      if (PickHatchToEdit()) step = 2;
    } else if (step == 2) {
      Snapped(&m_first);
      Mark(m_first, 0, -1);
      m_engine.State().dragBasePoint = m_first;
      step = 3;
    } else {
      tagBPOINT second;
      Snapped(&second);
      if (GeoDistance(&second, &m_first) >= kSame) {
        Mark(second, 0, -1);
        tagBPOINT rect[5];
        // The rectangle's sides follow AxisAngle(), not necessarily the x and y directions. The
        // five points are the closed list that HatchHoleFromPoints expects, the last repeating the
        // first.
        CmdAxisRectFromCorners(second, nullptr, rect, m_first, AxisAngle());
        const int made = CutHoleInHatch(Doc(), m_hatch, HatchHoleFromPoints({rect, rect + 5}));
        // On failure only the second corner's mark goes. The step stays 3, so another corner can
        // be given for the same hatch and first corner.
        if (made == kHatchCutNotDrawn || made == kHatchCutFailed) {
          RemoveLastMark();
        } else {
          // The hatch index and m_first are kept on purpose: a Back right after the cut needs
          // both.
          ClearMarks();
          m_justCut = true;
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // After the undo the old hatch may be live again under its old index. If so, the command
      // returns to the moment before the second corner, with the first corner marked. The index
      // and state are checked because the undo may not have brought it back.
      if (m_justCut && m_hatch >= 0 && Doc().m_Hatches.Has(m_hatch) &&
          Doc().m_Hatches[m_hatch].head.state >= 0) {
        Mark(m_first, 0, -1);
        m_engine.State().dragBasePoint = m_first;
        step = 3;
      }
      m_justCut = false;
    } else if (step == 2) {
      UnpickHatch();
      step = 1;
    } else {
      RemoveLastMark();
      step = 2;
    }
  }
  CutoutPrompt();
}

void HatchEditCommands::FinishPointsCutout() {
  // Three different corners are the least that enclose an area; the closing point is added to a
  // copy, so m_points itself stays open.
  if (m_points.size() < 3 || m_hatch < 0) return;
  std::vector<tagBPOINT> hole = m_points;
  hole.push_back(m_points.front());
  const int made = CutHoleInHatch(Doc(), m_hatch, HatchHoleFromPoints(hole));
  // When the copy would not draw, the points and the step are kept, so that the user can step back
  // and change the outline.
  if (made == kHatchCutNotDrawn) return;
  ClearMarks();
  m_sel.lists.ClearPickedLines(true);
  UnpickHatch();
  m_points.clear();
  StepRef() = 1;
}

void HatchEditCommands::StepPointsCutout(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    if (step <= 1) {
      ClearMarks();
      m_sel.lists.ClearPickedLines(true);
      UnpickHatch();
      m_points.clear();
      if (PickHatchToEdit()) step = 2;
    } else {
      tagBPOINT p;
      Snapped(&p);
      const bool dropped = !m_points.empty() && GeoDistance(&p, &m_points.back()) < kSame;
      if (!dropped) {
        // From three points on, a click within the snap radius of the first point closes the
        // outline. The click itself is not stored; the first point serves as the end.
        if (m_points.size() >= 3 && GeoDistance(&p, &m_points.front()) <= m_engine.snapRadius) {
          m_sel.lists.AddPickedTempLine({m_points.back(), m_points.front()});
          FinishPointsCutout();
        } else {
          if (!m_points.empty()) m_sel.lists.AddPickedTempLine({m_points.back(), p});
          Mark(p, 0, -1);
          m_points.push_back(p);
          m_engine.State().dragBasePoint = p;
          // Step 2 is the wait for the first point, so one stored point gives step 3 and three
          // give step 5. The Back branch uses the same rule.
          step = static_cast<int>(m_points.size()) + 2;
        }
      }
    }
  } else if (event == kEventFinish) {
    if (step > 1 && m_points.size() > 2) FinishPointsCutout();
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
    } else if (step == 2 || m_points.empty()) {
      UnpickHatch();
      ClearMarks();
      m_points.clear();
      step = 1;
    } else {
      // There is one temporary line fewer than points, so the first point has none to take back.
      // Removing it leaves step 2 with the hatch still picked.
      if (m_points.size() > 1) m_sel.lists.UnpickLastLine();
      RemoveLastMark();
      m_points.pop_back();
      if (!m_points.empty()) m_engine.State().dragBasePoint = m_points.back();
      step = static_cast<int>(m_points.size()) + 2;
    }
  }
  CutoutPrompt();
}

// The hole a closed chain stands for: its start corner S, then each
// element's outline from one corner to the next (arcs keep their centres,
// polylines and curves their points), the last element ending at S again,
// hidden.  A single element closed on itself gives its own outline.
namespace {

// For an arc element x and y are the centre, not a point on the outline. A visible value of 0
// hides the element's edge, as the last vertex of a hole needs.
tagHATCHEDGE HoleElement(int kind, int visible, double x, double y) {
  tagHATCHEDGE e;
  e.state = 1;
  e.kind = static_cast<std::uint8_t>(kind);
  e.edge = static_cast<std::uint8_t>(visible);
  e.x = x;
  e.y = y;
  return e;
}

std::vector<tagHATCHEDGE> ChainHole(OutlineChain& chain, int count, const tagBPOINT& start) {
  std::vector<tagHATCHEDGE> hole;
  if (count < 1) return hole;
  if (count == 1) {
    ChainGeometry g;
    const int kind = chain.GetChainElement(0, &g);
    // A full circle becomes vertex, centre, vertex, starting and ending at angle 0: centre (10, 5)
    // with radius 3 gives (13, 5), (10, 5) and (13, 5) again, the last hidden.
    if (kind == FIG_CIRCLE && g.circ.sweep >= 360.0) {
      const tagBCIRC& c = g.circ;
      hole.push_back(HoleElement(HATCHEDGE_VERTEX, 1, c.cx + c.r, c.cy));
      hole.push_back(HoleElement(HATCHEDGE_ARC_CCW, 1, c.cx, c.cy));
      hole.push_back(HoleElement(HATCHEDGE_VERTEX, 0, c.cx + c.r, c.cy));
    } else if (g.points.size() >= 4) {
      for (const tagBPOINT& p : g.points)
        hole.push_back(HoleElement(HATCHEDGE_VERTEX, 1, p.x, p.y));
      // An outline whose ends do not meet is closed with its first point. Whichever vertex is then
      // last is hidden.
      if (GeoDistance(&g.points.front(), &g.points.back()) >= kSame)
        hole.push_back(HoleElement(HATCHEDGE_VERTEX, 1, g.points.front().x, g.points.front().y));
      hole.back().edge = 0;
    }
    return hole;
  }
  tagBPOINT from = start;
  hole.push_back(HoleElement(HATCHEDGE_VERTEX, 1, start.x, start.y));
  for (int e = 0; e < count; ++e) {
    // Mark 2 * e + 1 is the corner between element e and the next, so elements 0, 1 and 2 end at
    // marks 1, 3 and 5. The last element ends at the start corner instead.
    const tagBPOINT to = e + 1 < count ? chain.MarkPoint(2 * e + 1) : start;
    ChainGeometry g;
    const int kind = chain.GetChainElement(e, &g);
    if (kind == FIG_CIRCLE) {
      const tagBCIRC& c = g.circ;
      const double a0 = c.start / GEO_DEG_PER_RAD;
      const tagBPOINT s{c.cx + c.r * std::cos(a0), c.cy + c.r * std::sin(a0)};
      // The arc is walked counter-clockwise when its own start point lies nearer the corner come
      // from. For an arc from (1, 0) to (0, 1) about the origin, coming from (1, 0) gives CCW and
      // coming from (0, 1) gives CW.
      const bool ccw = GeoDistance(&s, &from) <= GeoDistance(&s, &to);
      hole.push_back(HoleElement(ccw ? HATCHEDGE_ARC_CCW : HATCHEDGE_ARC_CW, 1, c.cx, c.cy));
    } else if (kind != FIG_LINE && g.points.size() > 2) {
      // The points are turned round in a copy when the element was drawn against the direction of
      // the walk.
      std::vector<tagBPOINT> pts = g.points;
      if (GeoDistance(&pts.back(), &from) < GeoDistance(&pts.front(), &from))
        std::reverse(pts.begin(), pts.end());
      // The element's own end points are left out, since the chain's corners replace them; four
      // points add two vertices here. A plain line adds none and is given by its corners alone.
      for (std::size_t i = 1; i + 1 < pts.size(); ++i)
        hole.push_back(HoleElement(HATCHEDGE_VERTEX, 1, pts[i].x, pts[i].y));
    }
    hole.push_back(HoleElement(HATCHEDGE_VERTEX, e + 1 < count ? 1 : 0, to.x, to.y));
    from = to;
  }
  return hole;
}

}  // namespace

void HatchEditCommands::FinishChainCutout() {
  OutlineChain& chain = Chain();
  int count = chain.Count();
  OptionValues& v = Options();
  // "閉外周" lets two elements close through their crossing.
  const int least = v.bCloseOutline ? 2 : 3;
  // The option holds for one finish only and is cleared even when that finish is refused below.
  v.bCloseOutline = 0;
  if (m_hatch < 0 || count < 1) return;
  // A single element that closes on itself leaves this at the origin, which does no harm because
  // ChainHole reads the start only for two or more elements.
  tagBPOINT start{0, 0};
  if (chain.IsChainClosed(count)) {
    // The first element picked again: the loop is the elements before it,
    // closing at the corner where it was met.
    --count;
    // With five picks, the fifth being the first element again, count becomes 4 and the start
    // corner is mark 7.
    start = chain.MarkPoint(2 * (count - 1) + 1);
  } else if (count > 1) {
    if (count < least) return;
    // The last and first elements have no common corner yet, so their crossing is computed. The
    // midpoint of the two picks goes along as reference: picks at (0, 0) and (10, 4) give (5, 2).
    // Without a crossing the chain stays as it is.
    ChainGeometry a, b;
    chain.GetChainElement(count - 1, &a);
    chain.GetChainElement(0, &b);
    const tagBPOINT p0 = chain.PickPoint(0), pn = chain.PickPoint(count - 1);
    const tagBPOINT ref{(p0.x + pn.x) / 2, (p0.y + pn.y) / 2};
    if (!chain.IntersectPieces(a, b, ref, &start)) return;
  }
  const std::vector<tagHATCHEDGE> hole = ChainHole(chain, count, start);
  // Also catches the empty list that ChainHole returns for a single element that does not close.
  if (hole.size() < 3) return;
  const int made = CutHoleInHatch(Doc(), m_hatch, hole);
  // Chain, picks and step survive a refused cut, so the user can go on from the same chain.
  if (made == kHatchCutNotDrawn || made == kHatchCutFailed) return;
  chain.Clear();
  chain.traceReferenceIndex = -1;
  ClearAllPicks();
  m_hatch = -1;
  StepRef() = 1;
}

void HatchEditCommands::StepChainCutout(int event, bool traced) {
  int& step = StepRef();
  OutlineChain& chain = Chain();
  if (event == kEventPoint) {
    if (step <= 1) {
      ClearAllPicks();
      chain.traceReferenceIndex = -1;
      m_hatch = -1;
      if (PickHatchToEdit()) step = 2;
    } else {
      int kind = 0;
      const tagBPOINT click = m_engine.State().clickPoint;
      const int index = m_engine.PickEntity(click, traced ? kMaskTrace : kMaskChain, &kind);
      if (index >= 0) {
        if (traced) {
          // The chain's own step runs one behind this one, because picking the hatch takes step 1
          // here. Hence the + 1 on values coming back and the step - 1 on values going in.
          step = TraceHatchOutline(chain, kind, index, click, true) + 1;
        } else {
          const int r = chain.AddChainElement(step - 1, kind, index, click, true);
          // Any other answer leaves the step alone, so the same element is asked for again. An
          // element closed on itself is a whole hole and is cut at once, without waiting for a
          // finish event.
          if (r == kChainAdded || r == kChainClosedOnItself) step = chain.Count() + 2;
          if (r == kChainClosedOnItself) FinishChainCutout();
        }
      }
    }
  } else if (event == kEventFinish) {
    if (step > 2) FinishChainCutout();
  } else if (event == kEventReset && traced) {
    // A reset while tracing gives up both the trace and the hatch, and the command starts again at
    // the hatch pick.
    chain.Clear();
    chain.traceReferenceIndex = -1;
    ClearAllPicks();
    m_hatch = -1;
    step = 1;
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
    } else if (step == 2) {
      UnpickHatch();
      step = 1;
    } else {
      step = chain.StepBackChainPick(step - 1) + 1;
    }
  }
  CutoutPrompt();
}

// ---- change ----------------------------------------------------------------------------------

void HatchEditCommands::OnChangeHatch() {
  TakeOptions();
  if (!StartCommand(kCmdChangeHatch)) return;
  m_engine.SetCommandPrompt(kPromptChange, 1, 0, 13, 1);
  // Limits the selection to hatches, so the step function finds its work in m_sel.lists.hatches
  // alone.
  m_engine.SetPickKindMask(FIG_HATCH);
  ShowCommandStrip(kCmdChangeHatch);
}

// Each picked hatch is copied, the copy changed and appended, and the old record logged as
// replaced by it. Mode 1 leaves pattern and pitches alone. Returns the number of hatches replaced.
int HatchEditCommands::ChangePickedHatches(int mode) {
  CDrawDoc& d = Doc();
  const OptionValues& v = Options();
  const IAngleSystem& angles = d.Angles();
  const double b = angles.AngleWithAxis(1, angles.AngleToSurvey(v.hatchAngle));
  const int pattern =
      v.nHatchPattern >= 0 && v.nHatchPattern < HATCH_KIND_COUNT ? v.nHatchPattern : 0;
  const tagHATCHSETTING& setting = HatchSettingAt(pattern, m_engine.Settings().hatch);
  // The pitches start from the stored settings of the pattern; the hook, when set, may put other
  // values over them.
  double pitch[2] = {setting.pitch[0], setting.pitch[1]};
  if (m_hooks.patternPitches) m_hooks.patternPitches(pattern, pitch);
  tagFIGHEAD current;
  d.FillFigHead(&current);
  // Refilled below with the new index of a replaced hatch and the old index of one left as it was,
  // so the list names the figures as they now stand.
  m_sel.lists.previousFigures.clear();
  int changed = 0;
  {
    // The inner block ends the undo step, with all replacements in it, before the picks are
    // cleared.
    UndoStepGuard undo(d);
    auto& list = m_sel.lists.hatches;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].kind <= 0) continue;
      const int index = list[i].index;
      const tagFIGHATCH* h = d.m_Hatches.Find(index);
      if (!h || h->head.state < 0) continue;
      tagFIGHATCH copy = *h;
      if (mode != 1) {
        // A solid hatch takes the document's current line type and width in place of its own, and
        // its angle starts again from 0.
        if (copy.pattern == HATCH_SOLID) {
          copy.head.lineType = current.lineType;
          copy.head.lineWidth = current.lineWidth;
          copy.angle = 0;
        }
        copy.pattern = static_cast<std::uint8_t>(pattern);
        copy.param1 = pitch[0];
        copy.param2 = pitch[1];
      }
      if (mode != 0) {
        if ((mode == 1 && copy.pattern == HATCH_SOLID) || std::fabs(copy.angle - b) < kSameAngle) {
          m_sel.lists.previousFigures.push_back({FIG_HATCH, index});
          continue;
        }
        copy.angle = b;
      }
      copy.head.state = 1;
      const int made = d.AppendHatch(&copy);
      // Logging follows only after the copy is stored, so an old hatch is not given up without a
      // successor. A failed append ends the batch, and the hatches already replaced stay replaced.
      if (made < 0) break;
      d.RecordHatchReplace(index, made);
      m_sel.lists.previousFigures.push_back({FIG_HATCH, made});
      ++changed;
    }
  }
  m_sel.lists.hatches.Clear(true);
  return changed;
}

void HatchEditCommands::StepChangeHatch(int event) {
  if (event == kEventPoint) {
    TakeOptions();
    // A changed hatch goes to the end of the store (drawn last) and its old
    // pattern was erased in the background colour: the view is drawn again.
    if (ChangePickedHatches(Options().nHatchChangeMethod) > 0) m_engine.Host().RefreshView();
  } else if (event == kEventBack) {
    Doc().CancelSelectionOrUndo();
  }
  m_engine.SetCommandPrompt(kPromptChange, 1, 0, 13, 1);
}

// ---- to lines --------------------------------------------------------------------------------

void HatchEditCommands::OnHatchToLines() {
  TakeOptions();
  if (!StartCommand(kCmdHatchToLines)) return;
  m_engine.SetCommandPrompt(kPromptToLines, 1, 0, 13, 1);
  m_engine.SetPickKindMask(FIG_HATCH);
  ShowCommandStrip(kCmdHatchToLines);
}

void HatchEditCommands::StepHatchToLines(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    // The indices are copied out first, because the pick list is cleared before the conversion and
    // could not be read afterwards.
    std::vector<int> picked;
    for (const auto& item : m_sel.lists.hatches)
      if (item.kind > 0) picked.push_back(item.index);
    m_sel.lists.hatches.Clear(true);
    bool newStep = true;
    int converted = 0;
    ConvertHatchesToLines(d, picked, &newStep, &converted);
    // The count decides, not the function's answer: a batch that stopped halfway has still changed
    // the drawing and needs the redraw.
    if (converted > 0) {
      d.StatusNotice(kNoteToLines, 0);
      // The pattern lines are logged without being drawn one by one.
      m_engine.Host().RefreshView();
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  m_engine.SetCommandPrompt(kPromptToLines, 1, 0, 13, 1);
}

// ---- vertices --------------------------------------------------------------------------------

void HatchEditCommands::OnHatchVertex(int command) {
  TakeOptions();
  // The vertex option can turn the move command into the insert command, but not the other way
  // round. This comes before StartCommand, so that the step function with the right flag is
  // started.
  if (command == kCmdMoveHatchVertex && Options().nHatchVertexOp == 1) command = kCmdAddHatchVertex;
  if (!StartCommand(command)) return;
  m_command = command;
  m_hatch = -1;
  m_vertexPlace = -1;
  ShowCommandStrip(command);
  VertexPrompt(command == kCmdMoveHatchVertex);
}

void HatchEditCommands::VertexPrompt(bool move) {
  const bool first = StepRef() <= 1;
  const int prompt =
      move ? (first ? kPromptVertex : kPromptVertexTo) : (first ? kPromptEdge : kPromptEdgeAt);
  m_engine.SetCommandPrompt(prompt, 1, 0, first ? kDragPick : kDragTwoRubbers, 0);
}

// Step 1 picks a hatch together with a vertex or an edge of it, step 2 takes the new position. The
// event leaves the step at 1 when the hatch is not editable or offers no suitable place.
void HatchEditCommands::StepHatchVertex(int event, bool move) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    if (step <= 1) {
      ClearAllPicks();
      m_hatch = -1;
      int kind = 0;
      const int index = m_engine.PickEntity(click, FIG_HATCH, &kind);
      if (index >= 0 && kind == FIG_HATCH && m_sel.CheckEditable(kind, index)) {
        const std::vector<tagHATCHEDGE> el = HatchElements(d, index);
        // For a move a and b are the two neighbours of the vertex, for an insert the ends of the
        // edge. In both cases they are the fixed ends of the two rubber lines.
        tagBPOINT a, b;
        const int place =
            move ? ChooseHatchVertex(el, click, &a, &b) : ChooseHatchEdge(el, click, &a, &b);
        if (place >= 0) {
          m_hatch = index;
          m_vertexPlace = place;
          // A move marks the vertex itself. An insert marks the edge's start element here and its
          // other end on the next line.
          Mark(At(el[place]), 0, place);
          if (!move) Mark(b, 0, -1);
          m_sel.lists.AddPickedHatch(index, FIG_HATCH);
          m_engine.State().dragBasePoint = a;
          if (m_hooks.dragFields) m_hooks.dragFields->refPoint = b;
          step = 2;
        }
      }
    } else if (m_hatch >= 0) {
      tagBPOINT p;
      Snapped(&p);
      // The outline is read again from the store instead of being kept from step 1, so the stored
      // place is checked against its present length before use.
      const std::vector<tagHATCHEDGE> el = HatchElements(d, m_hatch);
      ClearAllPicks();
      if (!el.empty() && m_vertexPlace < static_cast<int>(el.size()))
        ReplaceHatchOutline(d, m_hatch, CopyOutlineWithVertex(el, m_vertexPlace, p, move));
      // The pick ends whether or not the new outline was accepted; after a refusal the hatch is as
      // before and has to be picked again.
      m_hatch = -1;
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
    } else {
      // Back in step 2 only drops the pick; the drawing is not touched, so there is nothing to
      // undo.
      ClearAllPicks();
      m_hatch = -1;
      step = 1;
    }
  }
  VertexPrompt(move);
}

}  // namespace tv
