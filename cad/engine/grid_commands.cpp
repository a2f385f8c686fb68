/*
 * Carries out the grid's commands: showing, hiding and subdividing it, its settings dialog, and
 * the picks that give its angle, area or pass point. The document's grid record and the session
 * options hold the state, and SyncLattice copies them into the lattice before asking for a new
 * layout. A change to a shown grid runs in a fixed order: erase, write the record or options,
 * sync, draw. The view, the snap mode and the dialog are reached through hooks, each tested before
 * it is called.
 */
#include "cad/engine/grid_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "common/geometry/num.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr double kDefaultPitch = 20.0;

// %g keeps six significant digits, so 1234.5678 becomes "1234.57" and a pitch shown in the dialog
// is rounded to that.
std::string Format(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

// Type 2 gives lines and every other value dots. The angle, area flag and realSize come back at
// their defaults, not at the session's values.
GridOptions GridOptionsFromSaved(int big, int hit, int four, int type) {
  GridOptions o;
  o.onlyWhenZoomed = big != 0 ? 1 : 0;
  o.snapWhenHidden = hit != 0 ? 1 : 0;
  o.fractions = four != 0 ? 1 : 0;
  o.display = type == 2 ? 1 : 0;
  return o;
}

void GridOptionsToSaved(const GridOptions& o, int* big, int* hit, int* four, int* type) {
  *big = o.onlyWhenZoomed;
  *hit = o.snapWhenHidden;
  *four = o.fractions;
  *type = o.display == 1 ? 2 : 1;
}

// Negative pitches pass, since only the size matters here; SetPitches strips the sign before
// storing.
bool GridPitchUsable(double v) { return std::isfinite(v) && v != 0 && std::fabs(v) < 1000000; }

// The counts are checked before the division, so a zero never divides. A 420 by 297 paper divided
// 10 by 10 gives 42 and 29.7.
bool GridDividePaper(double paperWidth, double paperHeight, int nx, int ny, double* x, double* y) {
  if (nx < 1 || nx > 1000 || ny < 1 || ny > 1000) return false;
  *x = paperWidth / nx;
  *y = paperHeight / ny;
  return true;
}

bool GridParseDivision(const std::string& text, int* out) {
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  // For an empty or all-blank text both positions are npos, so it has to leave before the loop
  // indexes the text.
  if (b == std::string::npos) return false;
  long v = 0;
  for (std::size_t i = b; i <= e; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Tested after every digit, so v never passes 10009 and a long run of digits cannot overflow.
    if (v > 1000) return false;
  }
  if (v < 1) return false;
  *out = static_cast<int>(v);
  return true;
}

// ---- dialog 402 --------------------------------------------------------------------------

bool CGridDlgData::OnOK(const std::function<void()>& beep, int* badField) {
  double vx = 0, vy = 0, a = 0;
  int bad = 0;
  // The first field that fails is the one reported. x, y and angle are written only after all
  // three have parsed.
  if (NumParsePositive(xText.c_str(), &vx) <= 0) bad = kIdcGridX;
  else if (NumParsePositive(yText.c_str(), &vy) <= 0) bad = kIdcGridY;
  else if (NumParseAngleInside90(angleText.c_str(), &a) <= 0) bad = kIdcGridAngle;
  if (bad) {
    if (beep) beep();
    if (badField) *badField = bad;
    return false;
  }
  // The histories take the values in the order typed, before the survey exchange below.
  if (realSize) {
    AddDistanceHistory(vx);
    AddDistanceHistory(vy);
  } else {
    AddMmHistory(vx);
    AddMmHistory(vy);
  }
  AddAngleHistory(a);
  // Under the survey convention the X field holds the mathematical Y: 10 and 20 typed leave x = 20
  // and y = 10. OnGridSettings exchanges them the same way when it fills the texts.
  if (survey) std::swap(vx, vy);
  x = vx;
  y = vy;
  angle = a;
  return true;
}

// Converts without looking at the current realSize, so call it only when the switch really
// changes. With a scale of 100, "20" becomes "2000" when turned on and "20" again when turned off;
// a text that does not parse stays as typed.
void CGridDlgData::SetRealSize(bool on) {
  const double k = displayScale > 0 ? displayScale : 1.0;
  for (std::string* t : {&xText, &yText}) {
    if (NumCheckDecimal(t->c_str()) <= 0) continue;
    double v = 0;
    if (NumParsePositive(t->c_str(), &v) <= 0) continue;
    *t = Format(on ? v * k : v / k);
  }
  realSize = on ? 1 : 0;
}

bool CGridDlgData::ApplyDivision(int nx, int ny) {
  double w = paperWidth, h = paperHeight;
  // The counts belong to the fields as shown, so under survey nx divides the paper height; OnOK
  // exchanges the results back.
  if (survey) std::swap(w, h);
  double vx = 0, vy = 0;
  if (!GridDividePaper(w, h, nx, ny, &vx, &vy)) return false;
  xText = Format(vx);
  yText = Format(vy);
  angleText = "0";
  // The divided intervals are in paper mm, so the real-size reading has to be off for OnOK's
  // caller to take them unscaled.
  realSize = 0;
  wholePaper = 1;
  return true;
}

// ---- commands ------------------------------------------------------------------------------

GridCommands::GridCommands(CommandEngine& engine, tagGRID& lattice, int& divisions)
    : m_engine(engine), m_grid(lattice), m_divisions(divisions) {}

bool GridCommands::Shown() const { return m_engine.Doc().m_Grid.shown != 0; }

void GridCommands::SyncLattice() {
  const CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  m_grid.shown = static_cast<std::uint8_t>(r.shown ? 1 : 0);
  // The layout gives the intervals their signs (the direction indices
  // grow in); the record keeps their sizes.
  m_grid.xPitch = std::copysign(std::fabs(r.pitchX), m_grid.xPitch < 0 ? -1.0 : 1.0);
  // A lattice pitch of zero counts as positive, which is how LoadFromDocument clears the old
  // directions.
  m_grid.yPitch = std::copysign(std::fabs(r.pitchY), m_grid.yPitch < 0 ? -1.0 : 1.0);
  m_grid.areaStart = r.origin;
  m_grid.angle = options.angle;
  m_grid.wholePaper = static_cast<std::uint8_t>(options.wholePaper ? 1 : 0);
  // An area grid keeps the origin its layout gave it; the pass point reaches it only through
  // areaStart.
  if (m_grid.wholePaper) m_grid.origin = r.origin;
  if (m_hooks.layout) m_hooks.layout(&m_grid, nullptr);
}

// Tests the record's shown flag, so it must be called before that flag is cleared and before the
// lattice changes.
void GridCommands::Erase() {
  if (!Shown()) return;
  if (m_hooks.eraseGrid) m_hooks.eraseGrid();
}

void GridCommands::Draw() {
  if (m_hooks.drawGrid) m_hooks.drawGrid();
  else if (m_hooks.redraw) m_hooks.redraw();
}

// Shown, laid out anew and drawn.
void GridCommands::ShowGrid() {
  // Set before the sync, which copies the flag into the lattice.
  m_engine.Doc().m_Grid.shown = 1;
  SyncLattice();
  Draw();
}

// OnGridSettings divides by this value, so zero, negative and non-finite scales become 1.
double GridCommands::DisplayScale() const {
  const double k = m_hooks.displayScale ? m_hooks.displayScale() : 1.0;
  return k > 0 && std::isfinite(k) ? k : 1.0;
}

bool GridCommands::LoadFromDocument() {
  CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  r.shown = r.shown ? 1 : 0;
  bool ok = true;
  for (double* p : {&r.pitchX, &r.pitchY}) {
    if (GridPitchUsable(*p)) continue;
    *p = kDefaultPitch;
    ok = false;
  }
  if (!std::isfinite(r.origin.x) || !std::isfinite(r.origin.y)) r.origin = {0, 0};
  // The record has no area, so a loaded drawing starts with the whole paper. The option is set
  // directly, without a call to optionsChanged.
  options.wholePaper = 1;
  // Drops the signs left by the previous layout, so that SyncLattice starts from positive
  // directions.
  m_grid.xPitch = m_grid.yPitch = 0;
  SyncLattice();
  if (!ok && m_hooks.message)
    m_hooks.message(cw::Utf8ToCp932("グリッド間隔が不正なため 20 にしました"));
  return ok;
}

bool GridCommands::SetPitches(double x, double y) {
  // Both pitches are checked before anything is erased or stored, so a bad one leaves the grid as
  // it was.
  if (!GridPitchUsable(x) || !GridPitchUsable(y)) {
    if (m_hooks.message) m_hooks.message(cw::Utf8ToCp932("グリッド間隔が不正です"));
    return false;
  }
  Erase();
  CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  r.pitchX = std::fabs(x);
  r.pitchY = std::fabs(y);
  SyncLattice();
  if (Shown()) Draw();
  return true;
}

// Only stores the options and reports them; the caller has to sync the lattice and redraw.
void GridCommands::SetOptions(const GridOptions& o) {
  if (o == options) return;
  options = o;
  if (m_hooks.optionsChanged) m_hooks.optionsChanged(options);
}

// Leaves the grid snap when the grid goes out of sight, unless the options let it stay. Other snap
// modes are not touched.
void GridCommands::HideSnapSwitch(int toMode) {
  if (options.snapWhenHidden) return;
  if (!m_hooks.snapMode || !m_hooks.setSnapMode) return;
  if (m_hooks.snapMode() == kSnapGrid) m_hooks.setSnapMode(toMode);
}

void GridCommands::OnToggleGrid() {
  CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  if (r.shown) {
    Erase();
    r.shown = 0;
    SyncLattice();
    HideSnapSwitch(kSnapEndOrCross);
    // Without an erase hook Erase did nothing, so a repaint takes the grid off the view.
    if (!m_hooks.eraseGrid && m_hooks.redraw) m_hooks.redraw();
    return;
  }
  ShowGrid();
}

void GridCommands::OnGridToggle() {
  if (options.fractions && m_hooks.showFractionMenu) {
    m_hooks.showFractionMenu();
    return;
  }
  OnToggleGrid();
}

void GridCommands::OnGridHide() {
  CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  if (r.shown) {
    Erase();
    r.shown = 0;
    SyncLattice();
    if (!m_hooks.eraseGrid && m_hooks.redraw) m_hooks.redraw();
  }
  // Runs even when the grid was already hidden, unlike in OnToggleGrid, where hiding and switching
  // go together.
  HideSnapSwitch(kSnapEndOrCross);
}

// Maps the consecutive ids onto the table: 33149 is index 3 and gives 4. An id outside the range
// gives 1, undivided.
int GridCommands::DivisionOf(int id) {
  static constexpr int kN[] = {1, 2, 3, 4, 5, 10};
  if (id < kCmdGridDivideFirst || id > kCmdGridDivideLast) return 1;
  return kN[id - kCmdGridDivideFirst];
}

void GridCommands::OnGridDivide(int id) {
  const int n = DivisionOf(id);
  // Choosing the division already shown does nothing, while on a hidden grid the same choice shows
  // it.
  if (Shown() && m_divisions == n) return;
  Erase();
  m_divisions = n;
  ShowGrid();
}

bool GridCommands::OnUpdateGridDivide(int id) const {
  return Shown() && m_divisions == DivisionOf(id);
}

void GridCommands::OnGridPassPoint() {
  // Choosing the command again while it runs ends it.
  if (m_engine.nCommand == kCmdGridPassPoint) {
    m_engine.InterruptCommand(false, 0);
    return;
  }
  m_engine.InterruptCommand(true, kCmdGridPassPoint);
  m_engine.BeginCommandCore(kCmdGridPassPoint, 0);
  m_engine.ShowOptionBar(kGridOptionBar, 0, 0);
  m_engine.State().step = 4;
  m_engine.SetCommandPrompt(kPromptGridPass, 0, 0, 11, 0);
}

void GridCommands::PromptStep(int step) {
  CommandState& st = m_engine.State();
  st.step = step;
  switch (step) {
    case 1:
      m_engine.SetCommandPrompt(kPromptGridLine, 0, 0, 13, 0);
      break;
    case 2:
      m_engine.SetCommandPrompt(kPromptGridArea, 1, 2, 11, 0);
      break;
    case 3:
      m_engine.SetCommandPrompt(kPromptGridArea, 2, 2, 45, 0);
      break;
    default:
      m_engine.SetCommandPrompt(kPromptGridPass, 0, 0, 11, 0);
      break;
  }
}

void GridCommands::BeginRangeStep(int step) {
  m_engine.InterruptCommand(true, kCmdGridSettings);
  m_engine.BeginCommandCore(kCmdGridSettings, 0);
  m_engine.ShowOptionBar(kGridOptionBar, 0, 0);
  m_hasLine = false;
  PromptStep(step);
}

void GridCommands::EndCommand() {
  // The held line is released before the command is interrupted, so its highlight does not stay
  // behind.
  if (m_hasLine && m_hooks.releaseLine) m_hooks.releaseLine();
  m_hasLine = false;
  m_engine.InterruptCommand(false, 0);
}

void GridCommands::StepGridPoint(int event) {
  CommandState& st = m_engine.State();
  CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  // The pass point command has a single step, so it is taken as step 4 whatever the state holds.
  const int step = m_engine.nCommand == kCmdGridPassPoint ? 4 : st.step;
  switch (step) {
    case 1:
      if (event == kEventPoint) {
        tagBLINE line{};
        // A new pick replaces the held line, and a miss keeps the earlier one. The angle is not
        // taken until the finish event.
        if (m_hooks.pickLine && m_hooks.pickLine(st.clickPoint, &line)) {
          m_line = line;
          m_hasLine = true;
        }
      } else if (event == kEventFinish) {
        if (m_hasLine) {
          // A square lattice direction repeats every 90 degrees, and fmod keeps the sign: 120
          // gives 30 and -120 gives -30, inside the range the options require.
          const double a = std::fmod(GeoLineAngle(&m_line), 90.0);
          if (m_hooks.releaseLine) m_hooks.releaseLine();
          m_hasLine = false;
          Erase();
          GridOptions o = options;
          o.angle = a;
          SetOptions(o);
        }
        // Reached without a line too: the grid is then shown at its old angle and the pass point
        // step follows.
        ShowGrid();
        PromptStep(4);
      } else if (event == kEventBack) {
        EndCommand();
      }
      return;
    case 2:
      if (event == kEventPoint) {
        // The rubber rectangle turns with the grid.
        st.stepWork = options.angle;
        st.dragBasePoint = st.clickPoint;
        st.areaStart = st.clickPoint;
        PromptStep(3);
      } else if (event == kEventFinish) {
        ShowGrid();
        PromptStep(4);
      } else if (event == kEventBack) {
        EndCommand();
      }
      return;
    case 3:
      if (event == kEventPoint) {
        const tagBPOINT a = st.dragBasePoint, b = st.clickPoint;
        // The corners may be picked in any order: (50, 10) and (20, 40) give (20, 10) to (50, 40).
        const tagBLINE rect{{std::min(a.x, b.x), std::min(a.y, b.y)},
                            {std::max(a.x, b.x), std::max(a.y, b.y)}};
        Erase();
        GridOptions o = options;
        o.wholePaper = 0;
        SetOptions(o);
        // The lattice is filled here rather than by SyncLattice, which would put the old pass
        // point into areaStart and lay out without the rectangle.
        m_grid.wholePaper = 0;
        m_grid.angle = options.angle;
        m_grid.xPitch = std::fabs(r.pitchX);
        m_grid.yPitch = std::fabs(r.pitchY);
        m_grid.areaStart = rect.p1;
        if (m_hooks.layout) {
          m_hooks.layout(&m_grid, &rect);
        } else {
          m_grid.origin = rect.p1;
          m_grid.areaStart = rect.p1;
        }
        // The area's first corner is the pass point now.
        r.origin = m_grid.areaStart;
        // Syncs again, now from the pass point just stored, so record and lattice agree.
        ShowGrid();
        PromptStep(4);
      } else if (event == kEventFinish) {
        ShowGrid();
        PromptStep(4);
      } else if (event == kEventBack) {
        PromptStep(2);
      }
      return;
    default:
      if (event != kEventPoint) {
        EndCommand();
        return;
      }
      Erase();
      r.origin = st.clickPoint;
      ShowGrid();
      // Under the settings command the step stays at 4, so further clicks keep moving the pass
      // point until another event ends it.
      if (m_engine.nCommand == kCmdGridPassPoint) EndCommand();
      return;
  }
}

void GridCommands::OnGridPassPointHere() {
  tagBPOINT pt{};
  if (!m_hooks.lastPickMark || !m_hooks.lastPickMark(&pt)) return;
  Erase();
  m_engine.Doc().m_Grid.origin = pt;
  ShowGrid();
  // Switches to the grid snap unless the end-or-cross mode is in use.
  if (m_hooks.snapMode && m_hooks.setSnapMode && m_hooks.snapMode() != kSnapEndOrCross)
    m_hooks.setSnapMode(kSnapGrid);
}

void GridCommands::OnGridSettings() {
  if (m_engine.nCommand == kCmdGridSettings) {
    EndCommand();
    return;
  }
  if (!m_hooks.runDialog) return;
  CDrawDoc::Grid& r = m_engine.Doc().m_Grid;
  const double k = DisplayScale();
  CGridDlgData d;
  d.displayScale = k;
  if (m_hooks.paperSize) m_hooks.paperSize(&d.paperWidth, &d.paperHeight);
  d.survey = g_bSurveyConvention != 0;
  d.realSize = options.realSize;
  double sx = std::fabs(r.pitchX), sy = std::fabs(r.pitchY);
  // The record keeps paper lengths; they are multiplied by the scale for display and divided by it
  // again after OK.
  if (options.realSize) {
    sx *= k;
    sy *= k;
  }
  if (d.survey) std::swap(sx, sy);
  d.xText = Format(sx);
  d.yText = Format(sy);
  d.angleText = Format(options.angle);
  d.shown = r.shown ? 1 : 0;
  d.wholePaper = options.wholePaper;
  d.onlyWhenZoomed = options.onlyWhenZoomed;
  d.snapWhenHidden = options.snapWhenHidden;
  d.fractions = options.fractions;
  d.display = options.display;
  if (m_hooks.runDialog(d) != 1) return;

  double x = d.x, y = d.y;
  if (d.realSize) {
    x /= k;
    y /= k;
  }
  // Checked again because the scale can carry a valid entry out of range: 20000 typed at a scale
  // of 0.01 becomes 2000000.
  if (!GridPitchUsable(x) || !GridPitchUsable(y)) {
    if (m_hooks.message) m_hooks.message(cw::Utf8ToCp932("グリッド間隔が不正です"));
    return;
  }
  // Lists what alters the grid's appearance. A change of fractions counts only when a subdivision
  // is in use, because it resets the division to 1 below.
  const bool changed = x != std::fabs(r.pitchX) || y != std::fabs(r.pitchY) ||
                       d.angle != options.angle || d.wholePaper != options.wholePaper ||
                       d.onlyWhenZoomed != options.onlyWhenZoomed || d.display != options.display ||
                       (d.fractions != options.fractions && m_divisions != 1);
  const bool wasShown = r.shown != 0;
  const bool show = d.shown != 0;
  bool erased = false;
  // Erased here, while the record, options and divisions still describe the grid on the view.
  if (wasShown && (changed || !show)) {
    Erase();
    erased = true;
  }
  r.pitchX = x;
  r.pitchY = y;
  r.shown = show ? 1 : 0;
  GridOptions o = options;
  o.angle = d.angle;
  o.wholePaper = d.wholePaper ? 1 : 0;
  o.realSize = d.realSize;
  o.onlyWhenZoomed = d.onlyWhenZoomed;
  o.snapWhenHidden = d.snapWhenHidden;
  // Compared before o.fractions is overwritten; turning the option either way returns to the
  // undivided grid.
  if (d.fractions != o.fractions) m_divisions = 1;
  o.fractions = d.fractions;
  o.display = d.display;
  SetOptions(o);
  const double cur = m_engine.Doc().m_dCurScale > 0 ? m_engine.Doc().m_dCurScale : 1.0;
  SetPresetTextPair(cur * x, cur * y);
  SyncLattice();
  // A grid that stayed shown and unchanged was not erased, so it is not drawn again.
  if (show && (erased || !wasShown)) Draw();
  else if (!show && wasShown && !m_hooks.eraseGrid && m_hooks.redraw) m_hooks.redraw();
  // A range button closes the dialog with OK, so the settings above are already stored when its
  // step begins.
  switch (d.rangeMode) {
    case 10:
      BeginRangeStep(2);
      break;
    case 20:
      BeginRangeStep(4);
      break;
    case 30:
      BeginRangeStep(1);
      break;
    default:
      // Hiding through the dialog falls back to the free snap, not to end-or-cross as the hide
      // commands do.
      if (!show && m_hooks.snapMode && m_hooks.setSnapMode && !options.snapWhenHidden &&
          m_hooks.snapMode() == kSnapGrid)
        m_hooks.setSnapMode(kSnapFree);
      break;
  }
}

// The handlers capture this object, so it must outlive their use by the map.
void GridCommands::Register(CommandMap& docMap) {
  docMap.On(kCmdGridSettings, [this] { OnGridSettings(); });
  docMap.On(kCmdGridToggle, [this] { OnGridToggle(); });
  docMap.OnUpdate(kCmdGridToggle, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(Shown() ? 1 : 0);
  });
  docMap.On(kCmdToggleGrid, [this] { OnToggleGrid(); });
  docMap.On(kCmdGridHide, [this] { OnGridHide(); });
  docMap.OnUpdate(kCmdGridHide, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(OnUpdateGridHide() ? 1 : 0);
  });
  docMap.OnRange(kCmdGridDivideFirst, kCmdGridDivideLast,
                 [this](unsigned id) { OnGridDivide(static_cast<int>(id)); });
  for (int id = kCmdGridDivideFirst; id <= kCmdGridDivideLast; ++id)
    docMap.OnUpdate(static_cast<unsigned>(id), [this, id](CmdUI& ui) {
      ui.Enable();
      ui.SetCheck(OnUpdateGridDivide(id) ? 1 : 0);
    });
  docMap.On(kCmdGridPassPoint, [this] { OnGridPassPoint(); });
  docMap.OnUpdate(kCmdGridPassPoint, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(m_engine.nCommand == kCmdGridPassPoint ? 1 : 0);
  });
  docMap.On(kCmdGridPassPointHere, [this] { OnGridPassPointHere(); });
}

void GridCommands::RegisterStep() {
  m_engine.Steps().Set(StepId::GridPoint,
                       [this](CommandEngine&, int event) { StepGridPoint(event); });
}

}  // namespace tv
