// The figure-pattern family: the diagonal, outline chain, outline points
// and traced figure patterns.

#include "cad/annotation/figure_pattern_commands.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "cad/annotation/hatch_commands.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/outline_chain.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

namespace {

// Each command has one prompt for picking its outline and another for the placement click.
constexpr int kPromptDiagonal = 596;
constexpr int kPromptDiagonalPlace = 642;
constexpr int kPromptOutline = 898;
constexpr int kPromptOutlinePlace = 899;
constexpr int kPromptPoints = 669;
constexpr int kPromptPointsPlace = 897;
constexpr int kPromptTraced = 904;
constexpr int kPromptTracedPlace = 905;
constexpr unsigned kHintCtrlPick = 821;
constexpr unsigned kStatusTooNarrow = 901;
constexpr unsigned kStatusTooLow = 902;
constexpr int kPromptWorking = 903;
// Drag modes: the snapped cursor, the picking cursor, the rubber line
// from the previous outline point and the rectangle from the anchor.
constexpr int kDragPoint = 11;
constexpr int kDragPick = 13;
constexpr int kDragOutlinePoint = 19;
constexpr int kDragRect = 27;
// Lines (polyline segments too) and circles or arcs: what a trace starts at.
constexpr int kMaskLinesArcs = 18;
// The Jw_cad parts' auxiliary line type.
constexpr int kLineTypeAuxiliary = 10;

// Wraps a plain point as an outline element, so that point lists and picked chains can share
// TileOverElements.
tagHATCHEDGE OutlineVertex(const tagBPOINT& p) {
  tagHATCHEDGE e{};
  e.state = 1;
  e.kind = HATCHEDGE_VERTEX;
  e.edge = 1;
  e.x = p.x;
  e.y = p.y;
  return e;
}

}  // namespace

// Index 1 gives FIG_LINE, while index 13 and numbers outside the table give -1. Test for -1 before
// using the result as a mask, because it has all bits set.
int FigKindBit(int n) {
  static constexpr int kBits[] = {2,          FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                                  FIG_POINT,  FIG_TEXT,   FIG_DIM,      FIG_ANGDIM, FIG_LEADER,
                                  FIG_BALLOON, FIG_HATCH, FIG_CURVE,    -1};
  if (n < 0 || n >= static_cast<int>(std::size(kBits))) return -1;
  return kBits[n];
}

// The figure's extents are not measured again, so the tile pitch stays the one that the loaded
// extents give.
void DropLineType10DragFigures(FigurePatternFigure* figure) {
  std::erase_if(figure->lines,
                [](const tagFIGLINE& l) { return l.head.lineType == kLineTypeAuxiliary; });
  std::erase_if(figure->circles,
                [](const tagFIGCIRC& c) { return c.head.lineType == kLineTypeAuxiliary; });
}

// The HatchCommands object is owned here for its chain, its close request and its point picking;
// its own commands are not registered by this class.
FigurePatternCommands::FigurePatternCommands(CommandEngine& engine, SnapEngine& snap,
                                             DocSelection& selection)
    : CommandSet(engine, snap, selection),
      m_outline(std::make_unique<HatchCommands>(engine, snap, selection)) {}

// Defined where HatchCommands is a complete type, which deletion through the unique_ptr needs.
FigurePatternCommands::~FigurePatternCommands() = default;

const std::vector<int>& FigurePatternCommands::CommandIds() {
  static const std::vector<int> ids = {ID_FAMILY_FIGURE_PATTERNS, ID_DIAGONAL_FIGURE_PATTERN,
                                       ID_OUTLINE_FIGURE_PATTERN, ID_OUTLINE_POINTS_FIGURE_PATTERN,
                                       ID_TRACED_FIGURE_PATTERN};
  return ids;
}

// The handlers and steps capture this object, so it must outlive the command map's and the step
// registry's use of them. The returned count comes from the command map and does not include the
// four steps.
std::size_t FigurePatternCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnFigurePattern") return [this] { OnFigurePattern(); };
    if (name == "OnDiagonalFigurePattern") return [this] { OnDiagonalFigurePattern(); };
    if (name == "OnOutlineFigurePattern") return [this] { OnOutlineFigurePattern(); };
    if (name == "OnOutlinePointsFigurePattern") return [this] { OnOutlinePointsFigurePattern(); };
    if (name == "OnTracedFigurePattern") return [this] { OnTracedFigurePattern(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::DiagonalFigurePattern,
            [this](CommandEngine&, int e) { StepDiagonalFigurePattern(e); });
  steps.Set(StepId::OutlineFigurePattern,
            [this](CommandEngine&, int e) { StepOutlineFigurePattern(e); });
  steps.Set(StepId::OutlinePointsFigurePattern,
            [this](CommandEngine&, int e) { StepOutlinePointsFigurePattern(e); });
  steps.Set(StepId::TracedFigurePattern,
            [this](CommandEngine&, int e) { StepTracedFigurePattern(e); });
  return n;
}

bool FigurePatternCommands::LoadFigurePattern(FigurePatternFigure* figure) {
  *figure = FigurePatternFigure{};
  const bool loaded = m_hooks.loadFigure && m_hooks.loadFigure(figure);
  // Auxiliary lines are dropped before the test for emptiness, so a part made of nothing else is
  // reported as empty. On false the callers keep their placement step, and the user can choose
  // another part and click again.
  if (loaded && m_hooks.isJwPart && m_hooks.isJwPart()) DropLineType10DragFigures(figure);
  if (!loaded || (figure->lines.empty() && figure->circles.empty())) {
    Doc().StatusWarn(kStatusFigurePatternEmpty);
    return false;
  }
  return true;
}

// The callers pass a closed ring whose last point repeats the first, for instance five points for
// a rectangle.
bool FigurePatternCommands::TileOverOutline(const std::vector<tagBPOINT>& vertices,
                                            const FigurePatternFigure& figure,
                                            const tagBPOINT& base) {
  std::vector<tagHATCHEDGE> elements;
  for (const tagBPOINT& v : vertices) elements.push_back(OutlineVertex(v));
  return TileOverElements(elements, figure, base);
}

bool FigurePatternCommands::TileOverElements(const std::vector<tagHATCHEDGE>& elements,
                                             const FigurePatternFigure& figure,
                                             const tagBPOINT& base) {
  // The outline lives only in the engine's work lists while it is cut.
  if (elements.size() < 2) return false;
  HatchEngine engine;
  if (engine.BuildHatchOutline(elements.data(), static_cast<int>(elements.size()), 0) <= 0)
    return false;
  if (!engine.AllocHatchRegionBuffers()) return false;
  FigurePatternTiler tiler(Doc(), engine);
  FigurePatternReport report;
  report.warn = [this](const std::string& text) {
    // The tiler hands over a text, not a number, so its content selects the status message;
    // whatever is not the too-narrow text is shown as too low.
    Doc().StatusWarn(text == kFigurePatternTooNarrow ? kStatusTooNarrow : kStatusTooLow);
  };
  report.prompt = [this](const std::string&) { m_engine.ShowPrompt(kPromptWorking); };
  const double angle = m_hooks.patternAngle ? m_hooks.patternAngle() : 0.0;
  // False also covers a run the user aborted, in which case the pieces made so far stay in the
  // drawing.
  const bool ok = tiler.TileFigurePattern(figure, base, angle, report);
  engine.ClearHatchEdges();
  return ok;
}

// ---- the family ---------------------------------------------------------------------------

void FigurePatternCommands::OnFigurePattern() {
  if (m_engine.nCommandFamily == ID_FAMILY_FIGURE_PATTERNS) m_engine.EndCommand(true);
  const bool exists = m_hooks.partFileExists && m_hooks.partFileExists();
  // The chooser is run when there is no part file yet; cancelling it ends the command below.
  if (exists || (m_hooks.choosePartFile && m_hooks.choosePartFile())) {
    int sub = mode;
    // mode is the offset of the last used command from the diagonal one. A value outside the
    // family, such as an unset negative one, falls back to the diagonal pattern.
    if (sub < 0 || sub > ID_TRACED_FIGURE_PATTERN - ID_DIAGONAL_FIGURE_PATTERN) sub = 0;
    m_engine.Host().PostCommand(ID_DIAGONAL_FIGURE_PATTERN + sub);
    return;
  }
  m_engine.EndCommand(true);
  m_engine.ResetCommand(true);
}

// ---- starting a command -------------------------------------------------------------------

bool FigurePatternCommands::Begin(int command, int prompt, int drag) {
  if (!StartCommand(command)) return false;
  // The family command and the bar's mode list restart this one.
  mode = command - ID_DIAGONAL_FIGURE_PATTERN;
  OptionBarValues().nPatternKind = mode;
  // Left over from an earlier run, these would let Back reopen a placement that no longer belongs
  // to this command.
  m_lastMade = -1;
  m_savedStep = 1;
  m_clickClosed = false;
  m_engine.SetCommandPrompt(prompt, command == ID_DIAGONAL_FIGURE_PATTERN ? 0 : 1, 0, drag, 0);
  ShowCommandStrip(command);
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
  if (command == ID_OUTLINE_FIGURE_PATTERN) Doc().StatusNotice(kHintCtrlPick, 2);
  return true;
}

// Relies on the four command ids being consecutive, as do the offsets computed in OnFigurePattern
// and Begin.
bool FigurePatternCommands::Running() const {
  const int c = m_engine.nCommand;
  return c >= ID_DIAGONAL_FIGURE_PATTERN && c <= ID_TRACED_FIGURE_PATTERN;
}

void FigurePatternCommands::PromptCurrent() {
  switch (m_engine.nCommand) {
    case ID_DIAGONAL_FIGURE_PATTERN:
      PromptDiagonal();
      break;
    case ID_OUTLINE_FIGURE_PATTERN:
      PromptChain(false);
      break;
    case ID_TRACED_FIGURE_PATTERN:
      PromptChain(true);
      break;
    case ID_OUTLINE_POINTS_FIGURE_PATTERN:
      PromptPoints();
      break;
    default:
      break;
  }
}

void FigurePatternCommands::OnPartNameButton() {
  // The last test runs the chooser itself, so a cancelled choice leaves the options and the prompt
  // as they were.
  if (!Running() || !m_hooks.choosePartFile || !m_hooks.choosePartFile()) return;
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
  // At the placement step the preview shows the new part.
  PromptCurrent();
}

void FigurePatternCommands::OnDiagonalFigurePattern() {
  Begin(ID_DIAGONAL_FIGURE_PATTERN, kPromptDiagonal, kDragPoint);
}

void FigurePatternCommands::OnOutlineFigurePattern() {
  // In trace mode the traced command is started in place of this one, so Begin also remembers the
  // traced variant as the mode.
  if (m_engine.bTraceMode) {
    OnTracedFigurePattern();
    return;
  }
  Begin(ID_OUTLINE_FIGURE_PATTERN, kPromptOutline, kDragPick);
}

void FigurePatternCommands::OnOutlinePointsFigurePattern() {
  Begin(ID_OUTLINE_POINTS_FIGURE_PATTERN, kPromptPoints, kDragPoint);
}

void FigurePatternCommands::OnTracedFigurePattern() {
  Begin(ID_TRACED_FIGURE_PATTERN, kPromptTraced, kDragPick);
}

// The hook supplies the drag mode for the placement step; without a hook the plain snapped cursor
// is used.
int FigurePatternCommands::PlacementDrag() {
  return m_hooks.showPlacement ? m_hooks.showPlacement() : kDragPoint;
}

void FigurePatternCommands::EndFigurePatternOutline() { m_sel.temps.ClearTempFigures(); }

// ---- the diagonal pattern ----------------------------------------------------------------

void FigurePatternCommands::PromptDiagonal() {
  const int step = StepRef();
  if (step == 3) {
    m_engine.SetCommandPrompt(kPromptDiagonalPlace, 0, 0, PlacementDrag(), 0);
  } else if (step == 2) {
    m_engine.SetCommandPrompt(kPromptDiagonal, 2, 2, kDragRect, 0);
  } else {
    m_engine.SetCommandPrompt(kPromptDiagonal, 1, 2, kDragPoint, 0);
  }
}

// Step 1 takes the first corner, step 2 the opposite corner and step 3 the base point of the
// pattern. The two corners are kept as marks, so the step and the number of marks must change
// together.
void FigurePatternCommands::StepDiagonalFigurePattern(int event) {
  if (event == kEventPoint) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    // Without marks there is no first corner to compare with, so the click starts a new rectangle
    // whatever the step says.
    if (step <= 1 || lists.marks.empty()) {
      ClearMarks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      m_lastMade = -1;
      step = 2;
    } else if (step == 2) {
      // A second click on the first corner would give a rectangle without size; it is ignored and
      // the step stays at 2.
      if (!GeoPointsEqual(&p, &lists.marks[0].pt)) {
        Mark(p, kind, -1);
        step = 3;
      }
    } else if (lists.marks.size() >= 2) {
      FigurePatternFigure figure;
      if (LoadFigurePattern(&figure)) {
        tagBPOINT rect[5];
        CmdAxisRectFromCorners(lists.marks[1].pt, nullptr, rect, lists.marks[0].pt, AxisAngle());
        // After success the corners stay marked and m_lastMade is set, so that Back can undo the
        // pattern and ask for the placement again. A failed or aborted tiling drops them.
        if (TileOverOutline({rect, rect + 5}, figure, p)) m_lastMade = 0;
        else ClearMarks();
        EndFigurePatternOutline();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // The undone pattern's corners are still marked, so the command returns to step 3 and the
      // same rectangle can be filled from another base point.
      if (m_lastMade >= 0 && lists.marks.size() >= 2) {
        m_lastMade = -1;
        step = 3;
      }
    } else {
      // From step 3 this removes the second corner and returns to the rubber rectangle; from step
      // 2 it removes the first corner as well.
      RemoveLastMark();
      --step;
      if (step <= 1) ClearMarks();
    }
  }
  PromptDiagonal();
}

// ---- the outline chain and the traced outline --------------------------------------------

void FigurePatternCommands::SyncChainSettings() {
  // Called at the start of each chain step, so a snap radius or long-line length changed between
  // two clicks applies to the next pick.
  m_outline->Chain().snapTolerance = m_engine.snapRadius;
  m_outline->Chain().longLine = m_engine.longLineLength;
}

bool FigurePatternCommands::PlaceChainFigurePattern(const FigurePatternFigure& figure,
                                                    const tagBPOINT& base) {
  int& step = StepRef();
  // Leaving the placement step first means that an outline which cannot be built puts the user
  // back at picking, with the chain intact.
  step = m_savedStep;
  OutlineChain& chain = m_outline->Chain();
  // A pending "閉外周" closes the chain between its free ends.
  const bool close = OptionBarValues().bCloseOutline != 0;
  // The close request is used up by this attempt, whether or not it succeeds.
  OptionBarValues().bCloseOutline = 0;
  std::vector<tagHATCHEDGE> elements;
  // The preset -2 makes a close request with fewer than two elements end like a build that returns
  // -2: the chain is kept and picking goes on.
  int built = -2;
  if (!close || chain.Count() >= 2) {
    m_outline->SetCloseRequest(close);
    built = m_outline->BuildChainOutline(&elements);
    // Reset straight after the build, so that the request does not close a later chain by itself.
    m_outline->SetCloseRequest(false);
  }
  if (built == -2) {
    EndFigurePatternOutline();
    return false;
  }
  // A result of 0 or another negative value makes no pattern, yet the chain is cleared below and
  // the command starts over.
  if (built > 0) TileOverElements(elements, figure, base);
  chain.Clear();
  ClearAllPicks();
  EndFigurePatternOutline();
  step = 1;
  return true;
}

void FigurePatternCommands::PromptChain(bool traced) {
  const int step = StepRef();
  // Step -1 stands for the placement click; positive steps follow the progress of picking.
  if (step == -1) {
    Doc().StatusNotice(0, 2);
    m_engine.SetCommandPrompt(traced ? kPromptTracedPlace : kPromptOutlinePlace, 0, 0,
                              PlacementDrag(), 0);
    return;
  }
  if (!traced) Doc().StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(traced ? kPromptTraced : kPromptOutline, step, 0, kDragPick,
                            step >= 2 ? 1 : 0);
}

// Picking and placement share this handler. Finish saves the picking step and switches to -1, the
// next point places the pattern, and Back returns to the saved step. The traced variant differs in
// how a click extends the chain and in its prompts.
void FigurePatternCommands::StepChainFigurePattern(int event, bool traced) {
  int& step = StepRef();
  SyncChainSettings();
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  OutlineChain& chain = m_outline->Chain();
  if (event == kEventPoint) {
    if (step == -1) {
      // The placement position: the figure is loaded afresh and tiled.
      FigurePatternFigure figure;
      if (LoadFigurePattern(&figure)) {
        tagBPOINT base;
        Snapped(&base);
        PlaceChainFigurePattern(figure, base);
      }
    } else {
      int kind = 0;
      // Elements are picked at the raw click point, whereas the placement above uses the snapped
      // one.
      const tagBPOINT p = m_engine.State().clickPoint;
      if (traced) {
        const int index = m_engine.PickEntity(p, kMaskLinesArcs, &kind);
        if (index >= 0) step = TraceHatchOutline(chain, kind, index, p, false);
      } else {
        const bool ctrl = m_engine.Host().IsKeyDown(kKeyControl);
        const int index = m_engine.PickEntity(p, CmdPickMaskByCtrl(ctrl), &kind);
        // A refused element leaves the step as it is. After an accepted one the step is the
        // element count plus one, so two elements give step 3.
        if (index >= 0 && chain.AddChainElement(step, kind, index, p, false) == kChainAdded)
          step = chain.Count() + 1;
      }
    }
  } else if (event == kEventFinish) {
    // The placement position is always asked.
    if (step > 0) {
      m_savedStep = step;
      step = -1;
    }
  } else if (event == kEventBack) {
    if (step == -1) step = m_savedStep;
    else if (step <= 1) UndoLast();
    else step = chain.StepBackChainPick(1);
  } else if (event == kEventReset) {
    chain.Clear();
    ClearAllPicks();
    EndFigurePatternOutline();
    step = 1;
  }
  PromptChain(traced);
}

// ---- the outline points ---------------------------------------------------------------------

void FigurePatternCommands::PromptPoints() {
  const int step = StepRef();
  if (step == -1) {
    m_engine.SetCommandPrompt(kPromptPointsPlace, 0, 0, PlacementDrag(), 0);
  } else if (step <= 1) {
    m_engine.SetCommandPrompt(kPromptPoints, 1, 0, kDragPoint, 0);
  } else {
    // step is the number of marks plus one, so step 4 means three points, the least that a finish
    // accepts.
    m_engine.SetCommandPrompt(kPromptPoints, step, 0, kDragOutlinePoint, step >= 4 ? 1 : 0);
  }
}

// Collects corner points as marks and the edges between them as picked lines, then asks for the
// placement at step -1. A finish event or a click that closes the outline leads there. Marks,
// lines and step have to stay in agreement, since Back takes them away together.
void FigurePatternCommands::StepOutlinePointsFigurePattern(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == -1) {
      FigurePatternFigure figure;
      if (LoadFigurePattern(&figure)) {
        std::vector<tagBPOINT> corners;
        for (const auto& m : lists.marks) corners.push_back(m.pt);
        // Closes the ring unless its ends already meet: marks A, B, C become A, B, C, A. Four
        // entries are therefore the least for an area, and A, B, A with three is not tiled.
        if (corners.size() >= 3 && !GeoPointsEqual(&corners.front(), &corners.back()))
          corners.push_back(corners.front());
        if (corners.size() >= 4) TileOverOutline(corners, figure, p);
        // The points are cleared whether or not anything was tiled, so the next click starts a new
        // outline.
        ClearMarks();
        lists.ClearPickedLines(true);
        EndFigurePatternOutline();
        m_clickClosed = false;
        step = 1;
      }
    } else {
      if (step <= 1) {
        ClearMarks();
        lists.ClearPickedLines(true);
      }
      if (m_outline->AddOutlinePoint(p, kind)) {
        // Closed by a click near the first point: the placement is asked
        // before anything is made.
        m_savedStep = step;
        m_clickClosed = true;
        step = -1;
      } else {
        // Taken from the marks, not counted up, so a click that added no point does not advance
        // the step.
        step = static_cast<int>(lists.marks.size()) + 1;
        if (!lists.marks.empty()) st.dragBasePoint = lists.marks.back().pt;
      }
    }
  } else if (event == kEventFinish) {
    // Fewer than three points enclose no area, so the finish is ignored and picking goes on.
    if (step > 0 && lists.marks.size() >= 3) {
      m_savedStep = step;
      m_clickClosed = false;
      step = -1;
    }
  } else if (event == kEventBack) {
    if (step == -1) {
      // Back to the points as before the finish; a closing click's edge
      // goes with it.
      step = m_savedStep;
      if (m_clickClosed && !lists.lines.empty()) lists.UnpickLastLine();
      m_clickClosed = false;
    } else if (step <= 1) {
      UndoLast();
    } else {
      // A point goes together with the edge that led to it; the first point has no edge, hence the
      // test for an empty list.
      RemoveLastMark();
      if (!lists.lines.empty()) lists.UnpickLastLine();
      step = static_cast<int>(lists.marks.size()) + 1;
    }
    // The rubber line has to start at the last remaining point after one was removed or the
    // placement was left.
    if (step > 1 && !lists.marks.empty()) st.dragBasePoint = lists.marks.back().pt;
  } else if (event == kEventReset) {
    ClearMarks();
    lists.ClearPickedLines(true);
    EndFigurePatternOutline();
    m_clickClosed = false;
    step = 1;
  }
  PromptPoints();
}

}  // namespace tv
