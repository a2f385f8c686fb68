/*
 * Lets the user pick a rectangular range of the drawing and hands it over for printing.
 * BeginPrintArea starts the command at step 1, and the engine then sends its events to
 * StepPrintArea, which either takes two corners over steps 1 and 2 or places a paper frame with a
 * single click. The settings are refreshed from the option bar through a hook before they are
 * used. The picked rectangle lives in m_range, whose outline is shown through the document's
 * temporary lines, and Prompt matches the message and the drag display to the current step.
 */
#include "cad/commands/print_area_commands.h"

#include <algorithm>

#include "cad/commands/shape_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/paper.h"

namespace tv {

namespace {

constexpr int kPromptPrintArea = 644;
constexpr int kDragPoint = 11;
constexpr int kDragFrame = 20;
constexpr int kDragSecondCorner = 44;
constexpr int kPickEveryKind = 258300;
constexpr int kPaperCount = 20;

tagBPOINT FrameSize(int paper) {
  tagBLINE r{};
  PaperGetSize(paper, &r);
  return {r.p2.x - r.p1.x, r.p2.y - r.p1.y};
}

}  // namespace

// A negative paper means none chosen yet. Document paper 19 is taken as it is, 20 or -1 becomes 0.
void PrintInitAreaPaper(PrintAreaSettings& s, int paper) {
  if (s.paper >= 0) return;
  s.paper = paper >= 0 && paper < kPaperCount ? paper : 0;
}

PrintAreaCommands::PrintAreaCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& PrintAreaCommands::CommandIds() {
  static const std::vector<int> ids = {ID_PRINT_AREA};
  return ids;
}

std::size_t PrintAreaCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "BeginPrintArea") return [this] { BeginPrintArea(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::PrintArea, [this](CommandEngine&, int e) { StepPrintArea(e); });
  return n;
}

void PrintAreaCommands::TakeOptions() {
  if (m_hooks.takeOptions) m_hooks.takeOptions(m_settings);
}

void PrintAreaCommands::Prompt() {
  const int picked = m_range.picked ? 1 : 0;
  // Step 2 is tested before byCorners, so a pending second corner is still asked for if the option
  // has changed meanwhile.
  if (StepRef() == 2) {
    m_engine.SetCommandPrompt(kPromptPrintArea, 2, 2, kDragSecondCorner, picked);
  } else if (m_settings.byCorners) {
    m_engine.SetCommandPrompt(kPromptPrintArea, 1, 2, kDragPoint, picked);
  } else {
    const tagBPOINT size = FrameSize(m_settings.paper);
    if (m_hooks.setFrame) m_hooks.setFrame(size.x, size.y, m_settings.anchor);
    m_engine.SetCommandPrompt(kPromptPrintArea, 0, 0, kDragFrame, picked);
  }
  if (m_hooks.showPrintItem) m_hooks.showPrintItem(m_range.picked);
}

// The five outline points give four segments, the last one closing the rectangle.
void PrintAreaCommands::ShowRange() {
  CDrawDoc& d = Doc();
  d.m_TempLines.clear();
  if (!m_range.picked) return;
  for (int i = 0; i < 4; ++i) d.m_TempLines.push_back({m_range.outline[i], m_range.outline[i + 1]});
}

// Only the flag and the shown lines go; lo, hi and outline keep old values, so picked must be
// tested before they are read.
void PrintAreaCommands::EraseRange() {
  Doc().m_TempLines.clear();
  m_range.picked = false;
}

void PrintAreaCommands::BeginPrintArea() {
  if (!StartCommand(ID_PRINT_AREA)) return;
  TakeOptions();
  // Must come before Prompt, which looks up the frame size by this paper index.
  PrintInitAreaPaper(m_settings, Doc().m_nPaper);
  StepRef() = 1;
  m_engine.SetPickKindMask(kPickEveryKind);
  ShowCommandStrip(ID_PRINT_AREA);
  // A range picked earlier is not erased at the start; it is shown again and can be printed at
  // once.
  ShowRange();
  Prompt();
}

void PrintAreaCommands::RestartPrintArea() {
  TakeOptions();
  int& step = StepRef();
  // A first corner waiting for its partner is dropped, but a range already picked stays.
  if (step == 2) {
    ClearMarks();
    step = 1;
  }
  Prompt();
}

void PrintAreaCommands::StepPrintArea(int event) {
  int& step = StepRef();
  TakeOptions();
  if (event == kEventFinish) {
    if (m_hooks.print) m_hooks.print();
    return;
  }
  if (event == kEventBack || event == kEventReset) {
    ClearAllPicks();
    EraseRange();
    step = 1;
    Prompt();
    return;
  }
  if (event != kEventPoint) return;
  tagBPOINT p;
  Snapped(&p);
  if (step == 2) {
    if (p.x == m_first.x && p.y == m_first.y) return;  // the same point: still the second corner
    // Sorting the coordinates makes the click order irrelevant: (50,10) and (20,40) give lo
    // (20,10) and hi (50,40).
    m_range.lo = {std::min(p.x, m_first.x), std::min(p.y, m_first.y)};
    m_range.hi = {std::max(p.x, m_first.x), std::max(p.y, m_first.y)};
    CmdAxisRectFromCorners(m_range.hi, nullptr, m_range.outline, m_range.lo, 0);
    m_range.picked = true;
    ClearMarks();
    step = 1;
  } else {
    // The first click of a new pick already discards the old range, so in the two-corner mode no
    // range is picked until the second corner.
    EraseRange();
    if (m_settings.byCorners) {
      ClearMarks();
      Mark(p, 0, -1);
      m_first = p;
      step = 2;
    } else {
      const tagBPOINT size = FrameSize(m_settings.paper);
      // The box goes in with the frame size and comes back with the anchor's offset from the
      // lower-left corner. With a 200 by 100 frame anchored at its middle, a click at (500,300)
      // gives lo (400,250) and hi (600,350).
      tagGEOANCHORBOX box{size.x, size.y, 0, 0};
      GeoAnchorInBox(m_settings.anchor, &box);
      m_range.lo = {p.x - box.x, p.y - box.y};
      m_range.hi = {m_range.lo.x + size.x, m_range.lo.y + size.y};
      CmdAxisRectFromCorners(m_range.hi, nullptr, m_range.outline, m_range.lo, AxisAngle());
      m_range.picked = true;
    }
  }
  ShowRange();
  Prompt();
}

}  // namespace tv
