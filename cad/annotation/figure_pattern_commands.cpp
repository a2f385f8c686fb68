// The figure-pattern family and the diagonal figure pattern.

#include "cad/annotation/figure_pattern_commands.h"

#include <cstring>
#include <string>

#include "cad/annotation/hatch_engine.h"
#include "cad/commands/shape_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

namespace {

constexpr int kPromptDiagonal = 596;
constexpr int kPromptDiagonalPlace = 642;
constexpr unsigned kStatusTooNarrow = 901;
constexpr unsigned kStatusTooLow = 902;
constexpr int kPromptWorking = 903;
// Drag modes: the snapped cursor and the rectangle from the anchor.
constexpr int kDragPoint = 11;
constexpr int kDragRect = 27;

}  // namespace

FigurePatternCommands::FigurePatternCommands(CommandEngine& engine, SnapEngine& snap,
                                             DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& FigurePatternCommands::CommandIds() {
  static const std::vector<int> ids = {ID_FAMILY_FIGURE_PATTERNS, ID_DIAGONAL_FIGURE_PATTERN};
  return ids;
}

std::size_t FigurePatternCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnFigurePattern") return [this] { OnFigurePattern(); };
    if (name == "OnDiagonalFigurePattern") return [this] { OnDiagonalFigurePattern(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::DiagonalFigurePattern,
                       [this](CommandEngine&, int e) { StepDiagonalFigurePattern(e); });
  return n;
}

bool FigurePatternCommands::LoadFigurePattern(FigurePatternFigure* figure) {
  *figure = FigurePatternFigure{};
  const bool loaded = m_hooks.loadFigure && m_hooks.loadFigure(figure);
  if (!loaded || (figure->lines.empty() && figure->circles.empty())) {
    Doc().StatusWarn(kStatusFigurePatternEmpty);
    return false;
  }
  return true;
}

bool FigurePatternCommands::TileOverOutline(const std::vector<tagBPOINT>& vertices,
                                            const FigurePatternFigure& figure,
                                            const tagBPOINT& base) {
  // The outline lives only in the engine's work lists while it is cut.
  std::vector<tagHATCHEDGE> elements;
  for (const tagBPOINT& v : vertices) {
    tagHATCHEDGE e{};
    e.state = 1;
    e.kind = 0;
    e.edge = 1;
    e.x = v.x;
    e.y = v.y;
    elements.push_back(e);
  }
  HatchEngine engine;
  if (engine.BuildHatchOutline(elements.data(), static_cast<int>(elements.size()), 0) <= 0)
    return false;
  if (!engine.AllocHatchRegionBuffers()) return false;
  FigurePatternTiler tiler(Doc(), engine);
  FigurePatternReport report;
  report.warn = [this](const std::string& text) {
    Doc().StatusWarn(text == kFigurePatternTooNarrow ? kStatusTooNarrow : kStatusTooLow);
  };
  report.prompt = [this](const std::string&) { m_engine.ShowPrompt(kPromptWorking); };
  const double angle = m_hooks.patternAngle ? m_hooks.patternAngle() : 0.0;
  const bool ok = tiler.TileFigurePattern(figure, base, angle, report);
  engine.ClearHatchEdges();
  return ok;
}

// ---- the family ---------------------------------------------------------------------------

void FigurePatternCommands::OnFigurePattern() {
  if (m_engine.nCommandFamily == ID_FAMILY_FIGURE_PATTERNS) m_engine.EndCommand(true);
  const bool exists = m_hooks.partFileExists && m_hooks.partFileExists();
  if (exists || (m_hooks.choosePartFile && m_hooks.choosePartFile())) {
    int sub = mode;
    if (sub < 0 || sub > ID_TRACED_FIGURE_PATTERN - ID_DIAGONAL_FIGURE_PATTERN) sub = 0;
    m_engine.Host().PostCommand(ID_DIAGONAL_FIGURE_PATTERN + sub);
    return;
  }
  m_engine.EndCommand(true);
  m_engine.ResetCommand(true);
}

// ---- the diagonal pattern ----------------------------------------------------------------

void FigurePatternCommands::OnDiagonalFigurePattern() {
  if (!StartCommand(ID_DIAGONAL_FIGURE_PATTERN)) return;
  mode = 0;
  m_lastMade = -1;
  m_engine.SetCommandPrompt(kPromptDiagonal, 0, 0, kDragPoint, 0);
  ShowCommandStrip(ID_DIAGONAL_FIGURE_PATTERN);
}

void FigurePatternCommands::PromptDiagonal() {
  const int step = StepRef();
  if (step == 3) {
    const int drag = m_hooks.showPlacement ? m_hooks.showPlacement() : kDragPoint;
    m_engine.SetCommandPrompt(kPromptDiagonalPlace, 0, 0, drag, 0);
  } else if (step == 2) {
    m_engine.SetCommandPrompt(kPromptDiagonal, 2, 2, kDragRect, 0);
  } else {
    m_engine.SetCommandPrompt(kPromptDiagonal, 1, 2, kDragPoint, 0);
  }
}

void FigurePatternCommands::StepDiagonalFigurePattern(int event) {
  if (event == kEventPoint) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step <= 1 || lists.marks.empty()) {
      ClearMarks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      m_lastMade = -1;
      step = 2;
    } else if (step == 2) {
      if (!GeoPointsEqual(&p, &lists.marks[0].pt)) {
        Mark(p, kind, -1);
        step = 3;
      }
    } else if (lists.marks.size() >= 2) {
      FigurePatternFigure figure;
      if (LoadFigurePattern(&figure)) {
        tagBPOINT rect[5];
        CmdAxisRectFromCorners(lists.marks[1].pt, nullptr, rect, lists.marks[0].pt, AxisAngle());
        if (TileOverOutline({rect, rect + 5}, figure, p)) m_lastMade = 0;
        else ClearMarks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      if (m_lastMade >= 0 && lists.marks.size() >= 2) {
        m_lastMade = -1;
        step = 3;
      }
    } else {
      RemoveLastMark();
      --step;
      if (step <= 1) ClearMarks();
    }
  }
  PromptDiagonal();
}

}  // namespace tv
