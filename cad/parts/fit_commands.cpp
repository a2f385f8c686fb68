// The fitting commands: plan and section along a base line or two points,
// elevation at a point or in a rectangle, and the drop commands that read
// the option file first.

#include "cad/parts/fit_commands.h"

#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kMaskAnyLine = 2;
// The kDrag values go to SetCommandPrompt as the drag mode of a step. DrawPreview compares its
// mode argument with kDragFitting and kDragElevation, so a step prompted with one of the other two
// gets no fitting preview.
constexpr int kDragPickLine = 13;
constexpr int kDragPoint = 11;
constexpr int kDragFitting = 32;
constexpr int kDragElevation = 33;

constexpr const char* kNoData = "建具データがありません";

}  // namespace

// Returns a reference into the engine's settings, so writes through it, as in TakeEndSizes, change
// the stored settings and not a copy.
FitSettings& FittingCommands::Fit() { return m_engine.Settings().Fit; }

FittingCommands::FittingCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& FittingCommands::CommandIds() {
  // Static, so the returned reference stays valid after the call and the list is built once.
  static const std::vector<int> ids = {
      ID_FITTING_FIRST,          ID_FITTING_FIRST + 1,     ID_FITTING_FIRST + 2,
      ID_FITTING_PLAN_BY_LINE,   ID_FITTING_PLAN_BY_POINT, ID_FITTING_SECTION_BY_LINE,
      ID_FITTING_SECTION_BY_POINT, ID_FITTING_ELEVATION,   ID_FITTING_ELEVATION_RECT};
  return ids;
}

std::size_t FittingCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // Maps the handler names to members; a name not listed here gets a null handler. The lambdas
  // capture this, so the object must outlive the map and the step registry.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnFittingPlanDrop") return [this] { OnFittingPlanDrop(); };
    if (name == "OnFittingSectionDrop") return [this] { OnFittingSectionDrop(); };
    if (name == "OnFittingElevationDrop") return [this] { OnFittingElevationDrop(); };
    if (name == "OnFittingPlanByLine") return [this] { OnFittingPlanByLine(); };
    if (name == "OnFittingPlanByPoint") return [this] { OnFittingPlanByPoint(); };
    if (name == "OnFittingSectionByLine") return [this] { OnFittingSectionByLine(); };
    if (name == "OnFittingSectionByPoint") return [this] { OnFittingSectionByPoint(); };
    if (name == "OnFittingElevation") return [this] { OnFittingElevation(); };
    if (name == "OnFittingElevationRect") return [this] { OnFittingElevationRect(); };
    return nullptr;
  });
  // Plan and section share these step handlers. What is drawn depends on nCommand and the loaded
  // data, not on the handler.
  StepRegistry& s = m_engine.Steps();
  s.Set(StepId::FittingByLine, [this](CommandEngine&, int e) { StepFittingByLine(e); });
  s.Set(StepId::FittingByPoint, [this](CommandEngine&, int e) { StepFittingByPoint(e); });
  s.Set(StepId::FittingElevation, [this](CommandEngine&, int e) { StepFittingElevation(e); });
  s.Set(StepId::FittingElevationRect,
        [this](CommandEngine&, int e) { StepFittingElevationRect(e); });
  return n;
}

// ---- data -----------------------------------------------------------------------------------

bool FittingCommands::ReadDropped(int kind) {
  if (m_engine.nCommand != kCmdIdle) m_engine.OnCommandEnd();
  std::filesystem::path path;
  const bool fromDrop = FitTakeDroppedOptionFile(&path);
  if (!fromDrop) path = FitOptionDataPath();
  if (FitReadOptionData(m_data, path, kind, fromDrop) <= 1) return false;
  TakeEndSizes();
  return true;
}

// Copies the sizes that came with the data into the settings. Without them the user's current
// depth and frame width stay.
void FittingCommands::TakeEndSizes() {
  if (!m_data.endSizes) return;
  Fit().depth = m_data.endDepth;
  Fit().frameWidth = m_data.endFrameWidth;
}

// Makes sure m_data suits the command, reading the default file only when it must. Plan and
// section use the same data: after a plan, asking for a section just changes the kind, while
// elevation data is reread.
bool FittingCommands::EnsureData(int kind) {
  const bool planLike = kind == kFitKindPlan || kind == kFitKindSection;
  const bool held = m_data.count > 1 &&
                    (planLike ? (m_data.kind == kFitKindPlan || m_data.kind == kFitKindSection)
                              : m_data.kind == kind);
  if (held) {
    if (planLike) m_data.kind = kind;
    return true;
  }
  const std::filesystem::path path = FitOptionDataPath();
  if (!path.empty() && FitReadOptionData(m_data, path, kind, false) > 1) {
    TakeEndSizes();
    return true;
  }
  // A failed read may have left m_data partly filled, so it is emptied; the next command then
  // tries the file again instead of taking it as held.
  m_data = FitOptionData{};
  if (m_hooks.message) m_hooks.message(cw::Utf8ToCp932(kNoData));
  return false;
}

// ---- the commands ---------------------------------------------------------------------------

void FittingCommands::OnFittingPlanDrop() {
  if (!ReadDropped(kFitKindPlan)) return;
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
  Begin(Fit().twoPoint ? ID_FITTING_PLAN_BY_POINT : ID_FITTING_PLAN_BY_LINE);
}

void FittingCommands::OnFittingSectionDrop() {
  if (!ReadDropped(kFitKindSection)) return;
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
  Begin(Fit().twoPoint ? ID_FITTING_SECTION_BY_POINT : ID_FITTING_SECTION_BY_LINE);
}

void FittingCommands::OnFittingElevationDrop() {
  if (!ReadDropped(kFitKindElevation)) return;
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
  // The rectangle goes through its own handler because that also zeroes the elevation base offsets
  // before starting.
  if (Fit().elevMode != 0) OnFittingElevationRect();
  else Begin(ID_FITTING_ELEVATION);
}

void FittingCommands::OnFittingPlanByLine() {
  if (EnsureData(kFitKindPlan)) Begin(ID_FITTING_PLAN_BY_LINE);
}
void FittingCommands::OnFittingPlanByPoint() {
  if (EnsureData(kFitKindPlan)) Begin(ID_FITTING_PLAN_BY_POINT);
}
void FittingCommands::OnFittingSectionByLine() {
  if (EnsureData(kFitKindSection)) Begin(ID_FITTING_SECTION_BY_LINE);
}
void FittingCommands::OnFittingSectionByPoint() {
  if (EnsureData(kFitKindSection)) Begin(ID_FITTING_SECTION_BY_POINT);
}
void FittingCommands::OnFittingElevation() {
  if (EnsureData(kFitKindElevation)) Begin(ID_FITTING_ELEVATION);
}
void FittingCommands::OnFittingElevationRect() {
  if (!EnsureData(kFitKindElevation)) return;
  Fit().elevBaseX = 0;
  Fit().elevBaseY = 0;
  Begin(ID_FITTING_ELEVATION_RECT);
}

// Common start of the commands. If StartCommand refuses, strip, prompt and m_justPlaced stay as
// they were.
void FittingCommands::Begin(int command) {
  if (!StartCommand(command)) return;
  m_justPlaced = false;
  ShowCommandStrip(command);
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
  switch (command) {
    case ID_FITTING_ELEVATION:
      m_engine.SetCommandPrompt(kPromptFitElevation, 0, 0, kDragElevation, 0);
      break;
    case ID_FITTING_ELEVATION_RECT:
      m_engine.SetCommandPrompt(kPromptFitElevationRect, 1, 2, kDragPoint, 0);
      break;
    default:
      FitShowPrompt();
      break;
  }
}

bool FittingCommands::IsPlanCommand() const {
  const int c = m_engine.nCommand;
  return c == ID_FITTING_PLAN_BY_LINE || c == ID_FITTING_PLAN_BY_POINT;
}

// Prompts are addressed as offsets 0 to 4 from this base, so the plan and section prompts must
// each be consecutive and in the same order. Any command that is not a plan gets the section base,
// so call it only for plan and section commands.
int FittingCommands::PromptBase() const {
  return IsPlanCommand() ? kPromptFitPlanLine : kPromptFitSectionLine;
}

// Steps: 1 takes the base line or first point, 2 the second point, 3 the start on the base line, 4
// and 5 the placing. Step 4 follows step 3; step 5 is used when step 3 was skipped. Both points of
// a pair share prompt B + 1.
void FittingCommands::FitShowPrompt() {
  const int B = PromptBase();
  const bool byPoint = m_engine.nCommand == ID_FITTING_PLAN_BY_POINT ||
                       m_engine.nCommand == ID_FITTING_SECTION_BY_POINT;
  switch (StepRef()) {
    case 1:
      if (byPoint) m_engine.SetCommandPrompt(B + 1, 1, 2, kDragPoint, 0);
      else m_engine.SetCommandPrompt(B, 0, 0, kDragPickLine, 0);
      break;
    case 2:
      m_engine.SetCommandPrompt(B + 1, 2, 2, kDragPoint, 0);
      break;
    case 3:
      m_engine.SetCommandPrompt(B + 2, 0, 0, kDragPoint, 0);
      break;
    case 4:
      m_engine.SetCommandPrompt(B + 3, 0, 0, kDragFitting, 0);
      break;
    default:
      m_engine.SetCommandPrompt(B + 4, 0, 0, kDragFitting, 0);
      break;
  }
}

// ---- plan and section steps -----------------------------------------------------------------

void FittingCommands::SetBaseLine(const tagBLINE& line) {
  m_frame.base = line;
  // Built along a direction in [0, 180): a line drawn the other way round
  // (also one of exactly 180 degrees) is reversed.
  double a = GeoLineAngle(&line);
  // For example, -30 becomes 150 and 270 becomes 90, each with the ends swapped so that p1 to p2
  // still matches the angle. A single correction is enough for angles from -180 up to, but not
  // including, 360.
  if (a < 0 || a >= 180) {
    a = a < 0 ? a + 180 : a - 180;
    std::swap(m_frame.base.p1, m_frame.base.p2);
  }
  m_frame.angle = a;
}

void FittingCommands::ShowStrip(int strip) {
  m_engine.ShowOptionBar(strip, 0, 0);
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
}

void FittingCommands::AfterBaseLine() {
  if (Fit().innerByMouse) {
    StepRef() = 3;
    FitShowPrompt();
  } else {
    EnterPlacementStep(5);
  }
}

// Step is 4 or 5 and must be set before FitShowPrompt, which reads it. The takeSizes hook runs
// before the strip is replaced.
void FittingCommands::EnterPlacementStep(int step) {
  if (m_hooks.takeSizes) m_hooks.takeSizes();
  StepRef() = step;
  ShowStrip(kStripFitPlace);
  FitShowPrompt();
}

void FittingCommands::PlaceAt(const tagBPOINT& point) {
  TakeFlags();
  FitEmitter out(Doc(), true, nullptr, m_engine.Settings().FitJw);
  if (m_hooks.currentTextFormat) out.currentTextFormat = m_hooks.currentTextFormat();
  DrawFitting(point, out);
}

// Used by both PlaceAt and DrawPreview, so the preview and the placed fitting come from the same
// frame, corner and data; only the emitter differs.
void FittingCommands::DrawFitting(const tagBPOINT& point, FitEmitter& out) {
  const int c = m_engine.nCommand;
  if (c == ID_FITTING_ELEVATION || c == ID_FITTING_ELEVATION_RECT) {
    // Works on a copy, so forcing mode 0 for the one-point command leaves the user's stored
    // rectangle choice alone.
    FitSettings s = Fit();
    if (c == ID_FITTING_ELEVATION) s.elevMode = 0;
    FitDrawElevation(point, m_corner, m_data, s, out);
  } else {
    FitDrawPlan(point, m_frame, m_data, Fit(), out);
  }
}

void FittingCommands::StepFittingByLine(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    if (step == 1) {
      int kind = 0;
      const int i = m_engine.PickEntity(m_engine.State().clickPoint, kMaskAnyLine, &kind);
      // No line under the click: the step stays at 1 and the user can pick again.
      if (i < 0) return;
      tagBLINE l;
      Doc().GetLineGeometry(i, &l);
      m_sel.lists.AddPickedLine(FIG_LINE, i, l);
      SetBaseLine(l);
      AfterBaseLine();
    } else if (step == 2) {
      StepFittingByPoint(event);
    } else if (step == 3) {
      // The click need not lie on the base line; its perpendicular foot becomes the start. The
      // guide runs from there at right angles, so a base at 30 degrees gives a guide at 120.
      GeoPerpendicularFoot(&p, &m_frame.base, &m_frame.start);
      Mark(m_frame.start, 0, -1);
      GeoLineFromPointAngle(&m_frame.start, m_frame.angle + 90, 1000, &m_frame.guide);
      EnterPlacementStep(4);
    } else {
      // The picked line can be released before drawing because m_frame holds its own copy.
      m_sel.lists.ClearPickedLines(true);
      PlaceAt(p);
      ClearMarks();
      ShowStrip(kStripFitBase);
      step = 1;
      FitShowPrompt();
    }
    return;
  }
  if (event != kEventBack) return;
  if (step == 1) {
    UndoLast();
  } else if (step == 4) {
    // Only the start mark is taken back. The base line stays picked and m_frame stays valid, so
    // step 3 can be repeated.
    RemoveLastMark();
    step = 3;
    ShowStrip(kStripFitBase);
    FitShowPrompt();
  } else {
    // From step 3 or 5 the base line itself is dropped, and input begins again at step 1.
    m_sel.lists.ClearPickedLines(true);
    ClearMarks();
    ShowStrip(kStripFitBase);
    step = 1;
    FitShowPrompt();
  }
}

void FittingCommands::StepFittingByPoint(int event) {
  int& step = StepRef();
  if (event == kEventPoint && step == 1) {
    tagBPOINT p;
    Snapped(&p);
    Mark(p, 0, -1);
    step = 2;
    FitShowPrompt();
    return;
  }
  if (event == kEventPoint && step == 2) {
    tagBPOINT p;
    Snapped(&p);
    // The first point is kept only as the last mark, so without a mark there is no line to build.
    if (m_sel.lists.marks.empty()) return;
    const tagBPOINT first = m_sel.lists.marks.back().pt;
    // Two equal points give no direction. The click is ignored before the mark is removed, so the
    // first point survives and step 2 goes on.
    if (GeoPointsEqual(&first, &p)) return;
    RemoveLastMark();
    const tagBLINE l{first, p};
    m_sel.lists.AddPickedTempLine(l);
    SetBaseLine(l);
    AfterBaseLine();
    return;
  }
  if (event == kEventBack && step == 2) {
    RemoveLastMark();
    step = 1;
    FitShowPrompt();
    return;
  }
  if (event == kEventPoint && step == 1) return;
  // Steps 3 to 5 and the step back at 1 go as by a base line.
  StepFittingByLine(event);
}

// ---- elevation steps ------------------------------------------------------------------------

void FittingCommands::StepFittingElevation(int event) {
  ClearMarks();
  if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    Mark(p, 0, -1);
    PlaceAt(p);
  } else if (event == kEventBack) {
    UndoLast();
  }
}

void FittingCommands::StepFittingElevationRect(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    if (step == 1) {
      m_corner = p;
      // Marks of the previous rectangle are kept after placing, for the step back, and go only
      // when a new corner is given.
      ClearMarks();
      Mark(p, 0, -1);
      step = 2;
      m_engine.SetCommandPrompt(kPromptFitElevationRect, 2, 2, kDragElevation, 0);
    } else {
      Mark(p, 0, -1);
      PlaceAt(p);
      m_justPlaced = true;
      step = 1;
      m_engine.SetCommandPrompt(kPromptFitElevationRect, 1, 2, kDragPoint, 0);
    }
    return;
  }
  if (event != kEventBack) return;
  if (step == 2) {
    RemoveLastMark();
    step = 1;
    m_engine.SetCommandPrompt(kPromptFitElevationRect, 1, 2, kDragPoint, 0);
    return;
  }
  UndoLast();
  // Right after placing, a step back also reopens the rectangle: the second mark goes, the first
  // stays and m_corner still holds it. If a new corner was given and taken back meanwhile,
  // m_justPlaced is still true but the marks are empty, so only the undo runs.
  if (m_justPlaced && !m_sel.lists.marks.empty()) {
    RemoveLastMark();
    step = 2;
    m_engine.SetCommandPrompt(kPromptFitElevationRect, 2, 2, kDragElevation, 0);
  }
  // Cleared so that a further step back at step 1 does not reopen the rectangle again.
  m_justPlaced = false;
}

// ---- preview --------------------------------------------------------------------------------

void FittingCommands::DrawPreview(DrawContext* dc, int mode, const tagBPOINT& point) {
  const int c = m_engine.nCommand;
  const bool plan = c == ID_FITTING_PLAN_BY_LINE || c == ID_FITTING_PLAN_BY_POINT ||
                    c == ID_FITTING_SECTION_BY_LINE || c == ID_FITTING_SECTION_BY_POINT;
  const bool elev = c == ID_FITTING_ELEVATION || c == ID_FITTING_ELEVATION_RECT;
  // Draws only when the drag mode fits the command: plan and section at steps 4 and 5, elevation
  // by rectangle once the first corner is set.
  if (!dc || (!(plan && mode == kDragFitting) && !(elev && mode == kDragElevation))) return;
  TakeFlags();
  FitEmitter out(Doc(), false, dc, m_engine.Settings().FitJw);
  DrawFitting(point, out);
}

}  // namespace tv
