// Angle conventions, the axis angle and its commands.

#include "cad/engine/axis_angle.h"

#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/draw_context.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

int g_bSurveyConvention = 0;

// ---- conversions ----------------------------------------------------------------------------

double AngleToSurvey(double a) {
  // The result lies above -180 and up to 180 for input in that same range: 100 gives -10, -90
  // gives 180, and -100 gives 190, which becomes -170. Applying the function twice returns the
  // same direction, so it also converts back.
  if (!g_bSurveyConvention) return a;
  const double r = 90.0 - a;
  return r > 180.0 ? r - 360.0 : r;
}

double AngleConventionSign(double a) { return g_bSurveyConvention ? -a : a; }

void RotateByConvention(double angle, double vx, double vy, tagBPOINT* out) {
  // A positive angle turns counter-clockwise in the mathematical convention and clockwise in the
  // surveying one: turning (1, 0) by 90 gives (0, 1) or (0, -1). The vector comes in by value, so
  // out may be the point it was read from.
  const double rad = AngleConventionSign(angle) / GEO_DEG_PER_RAD;
  const double c = std::cos(rad), s = std::sin(rad);
  out->x = c * vx - s * vy;
  out->y = s * vx + c * vy;
}

bool IsAxisAngleOn(const DrawContext* dc) { return dc && dc->mapping.axisAngleOn != 0; }

double AngleWithAxis(const DrawContext* dc, int bFromAxis, double angle) {
  if (!IsAxisAngleOn(dc)) return GeoReduceAngle(angle);
  const double axis = dc->mapping.axisAngle;
  // The stored axis angle is in the shown convention, so its sign flips with the flag. With axis
  // 30 in the mathematical convention, 10 measured from the axis becomes 40, and 40 becomes 10 on
  // the way back.
  if ((bFromAxis != 0) != (g_bSurveyConvention != 0)) return GeoReduceAngle(angle + axis);
  return GeoReduceAngle(angle - axis);
}

double GetAxisAngle(const DrawContext* dc) {
  const double a = dc ? dc->mapping.axisAngle : 0.0;
  return g_bSurveyConvention ? -a : a;
}

void FormatCoordPair(double x, double y, std::string* out) {
  // Surveying writes the y coordinate first, so x = 10, y = 20 reads "20,10". The numbers
  // themselves are not converted.
  const double first = g_bSurveyConvention ? y : x;
  const double second = g_bSurveyConvention ? x : y;
  *out = NumToStringG(first) + "," + NumToStringG(second);
}

std::string FormatCoordPair(double x, double y) {
  std::string s;
  FormatCoordPair(x, y, &s);
  return s;
}

// ---- the dialog's data ------------------------------------------------------------------------

const char* CSetAngleDlgData::RangeText(int index) {
  // "-90＜度＜90", "-180＜度≦180"
  static const char* const kTexts[2] = {
      "-90\x81\x83\x93x\x81\x83"
      "90",
      "-180\x81\x83\x93x\x81\x85"
      "180"};
  return index == 1 ? kTexts[1] : kTexts[0];
}

void CSetAngleDlgData::LoadFromSettings(const DrawContext* dc, const AxisLineSettings& line) {
  // The conditional binds looser than &&, so a null context gives 0 here without being read.
  bEnabled = dc && dc->mapping.axisAngleOn ? 1 : 0;
  angle = dc ? dc->mapping.axisAngle : 0.0;
  // OnOK reads the angle back from this text, so a dialog has to edit angleText; a change to angle
  // alone is overwritten there.
  angleText = NumToStringG(angle);
  bSurvey = g_bSurveyConvention;
  bToGridPass = line.bAxisLineToGridPass;
  bToOrigin = line.bAxisLineToOrigin;
  nRange = line.nAxisLineRange == 1 ? 1 : 0;
  bFromLine = 0;
}

bool CSetAngleDlgData::OnOK(const std::function<void()>& beep,
                            const std::function<void(const std::string&)>& addHistory) {
  // Parsing goes into a local, so a rejected text leaves angle at its earlier value and adds
  // nothing to the history.
  double a = 0;
  if (!NumParseAngleMinus180To360(angleText.c_str(), &a)) {
    if (beep) beep();
    return false;
  }
  angle = a;
  if (addHistory) addHistory(angleText);
  return true;
}

// ---- commands ---------------------------------------------------------------------------------

AxisAngleCommands::AxisAngleCommands(CommandEngine& engine, AxisAngleHooks hooks)
    : m_engine(engine), m_hooks(std::move(hooks)) {}

DrawContext* AxisAngleCommands::Context() const { return m_dc; }

void AxisAngleCommands::RefreshPanes() {
  if (m_hooks.updatePaperScalePanes) m_hooks.updatePaperScalePanes();
}

// The flag (and with setAngle the angle) in the context and in the
// document's copy.
void AxisAngleCommands::SetAxis(bool on, double angle, bool setAngle) {
  // The document's copy is written even without a context, because the toggle and its check mark
  // then read their state from it. With setAngle false the angle survives, so switching off and on
  // again brings back the same axis.
  IAngleSystem& copy = m_engine.Doc().Angles();
  if (DrawContext* dc = Context()) {
    dc->mapping.axisAngleOn = on ? 1 : 0;
    if (setAngle) dc->mapping.axisAngle = angle;
  }
  copy.m_bAxisOn = on;
  if (setAngle) copy.m_dAxisAngle = angle;
}

void AxisAngleCommands::OnAxisAngleSettings() {
  // The line mode runs under this same command id, so choosing the command again ends the mode
  // instead of opening the dialog.
  if (m_engine.nCommand == kCmdAxisAngleSettings) {
    m_engine.InterruptCommand(false, 0);
    return;
  }
  CSetAngleDlgData data;
  // The context given to these commands is the one the dialog shows.
  data.LoadFromSettings(m_dc, m_engine.Settings().axisLine);
  // The dialog edits data in place, so the old state is kept here for the comparison that decides
  // whether the grid must be erased.
  const bool wasOn = data.bEnabled != 0;
  const double oldAngle = data.angle;

  int r;
  if (m_hooks.runDialog) {
    // A runDialog hook has to check the input itself before it returns 1, since OnOK is called
    // here only on the default path. There a failed check turns into 2, which leaves every setting
    // as it was.
    r = m_hooks.runDialog(data);
  } else {
    r = m_engine.Host().RunDialog(kDlgAxisAngle);
    if (r == 1 && !data.OnOK([this] { m_engine.Host().Beep(); }, m_hooks.addAngleHistory)) r = 2;
  }
  if (r != 1) return;

  bool on = data.bEnabled != 0;
  // An angle of 0 is the same as no axis, so the flag is dropped even if the box was ticked.
  // OnToggleAxisAngle relies on this and opens the dialog when the angle is 0.
  if (data.angle == 0.0) on = false;
  g_bSurveyConvention = data.bSurvey ? 1 : 0;
  AxisLineSettings& line = m_engine.Settings().axisLine;
  line.bAxisLineToGridPass = data.bToGridPass ? 1 : 0;
  line.bAxisLineToOrigin = data.bToOrigin ? 1 : 0;
  line.nAxisLineRange = data.nRange == 1 ? 1 : 0;
  if (DrawContext* dc = Context()) dc->mapping.angleSign = g_bSurveyConvention ? -1 : 1;

  // The convention and the line options are stored by now, but the typed angle and the enable box
  // are ignored: the old axis stays until a line is picked.
  if (data.bFromLine) {
    StartLineMode();
    return;
  }
  // The erase hook runs while the context still holds the old axis; after SetAxis it could no
  // longer find the angle the grid was drawn with.
  if (GridShown() && (data.angle != oldAngle || on != wasOn)) EraseGrid();
  SetAxis(on, data.angle, true);
  DrawGrid();
  RefreshPanes();
}

void AxisAngleCommands::OnToggleAxisAngle() {
  const DrawContext* dc = Context();
  const double angle = dc ? dc->mapping.axisAngle : m_engine.Doc().Angles().m_dAxisAngle;
  if (angle == 0.0) {
    OnAxisAngleSettings();
    return;
  }
  const bool on = dc ? dc->mapping.axisAngleOn != 0 : m_engine.Doc().Angles().m_bAxisOn;
  if (GridShown()) EraseGrid();
  SetAxis(!on, angle, false);
  DrawGrid();
  RefreshPanes();
}

bool AxisAngleCommands::OnUpdateToggleAxisAngle() const {
  const DrawContext* dc = Context();
  return dc ? dc->mapping.axisAngleOn != 0 : m_engine.Doc().Angles().m_bAxisOn;
}

void AxisAngleCommands::StartLineMode() {
  // InterruptCommand notes the running command for later, and BeginCommandCore keeps that note.
  // BeginCommand would set nResumeCommand to 0, and the interrupted command would not come back
  // after the pick.
  m_engine.InterruptCommand(true, kCmdLineAxisAngle);
  m_engine.BeginCommandCore(kCmdAxisAngleSettings, 0);
  m_engine.SetCommandPrompt(kPromptAxisLine, 0, 0, 13, 0);
  m_engine.ShowOptionBar(kAxisLineOptionBar, 0, 0);
}

void AxisAngleCommands::OnLineAxisAngle() {
  if (m_engine.nCommand == kCmdAxisAngleSettings) {
    m_engine.InterruptCommand(false, 0);
    return;
  }
  StartLineMode();
}

bool AxisAngleCommands::OnUpdateLineAxisAngle() const {
  return m_engine.nCommand == kCmdAxisAngleSettings;
}

double AxisAngleCommands::SetAxisFromLine(const tagBLINE& line, const tagBPOINT& cursor,
                                          tagBLINE* oriented) const {
  // The whole line is the fallback when there is no context, the window is empty or the line
  // misses it. Otherwise the ends are those of the visible part, so the end near the cursor is one
  // the user can see.
  tagBLINE l = line;
  if (const DrawContext* dc = Context()) {
    tagBLINE rect{{dc->mapping.xmin, dc->mapping.ymin}, {dc->mapping.xmax, dc->mapping.ymax}};
    GeoNormalizeRect(&rect);
    tagBLINE out[2];
    if (rect.p2.x > rect.p1.x && rect.p2.y > rect.p1.y &&
        GeoClipLineToRect(0, &line, &rect, out) > 0)
      l = out[0];
  }
  const tagBPOINT ends[2] = {l.p1, l.p2};
  // Index 1 means p2 is nearer. After the swap p1 is the near end, and the angle is that of the
  // direction leading away from the cursor.
  if (GeoNearestPointIndex(&cursor, ends, 2) == 1) GeoSwapPoint(&l.p1, &l.p2);
  if (oriented) *oriented = l;
  double a = GeoLineAngle(&l);
  // fmod keeps the sign: 120 gives 30 and -120 gives -30. A direction of 90 gives 0.
  if (m_engine.Settings().axisLine.nAxisLineRange == 0) a = std::fmod(a, 90.0);
  return a;
}

void AxisAngleCommands::StepAxisAngle() {
  const tagBPOINT cursor = m_engine.State().clickPoint;
  int kind = 0;
  const int index = m_engine.PickEntity(cursor, 2, &kind);
  // A click that hits nothing leaves the mode running, so the user can click again.
  if (index < 0) return;
  tagBLINE line{};
  m_engine.Doc().GetLineGeometry(index, &line);
  tagBLINE oriented{};
  const double a = SetAxisFromLine(line, cursor, &oriented);
  const AxisLineSettings& options = m_engine.Settings().axisLine;
  if (options.bAxisLineToOrigin) {
    if (m_hooks.setFreeOrigin) m_hooks.setFreeOrigin(oriented.p1);
    else m_engine.Doc().m_Origin = oriented.p1;
  }
  ApplyAxisAngle(options.bAxisLineToGridPass ? &oriented.p1 : nullptr, a, false);
  m_engine.InterruptCommand(false, 0);
}

void AxisAngleCommands::ApplyAxisAngle(const tagBPOINT* pass, double x, bool bStored) {
  // From here on x is in the shown convention, like the stored angle it is compared with. In
  // surveying, a line at 30 becomes 60.
  if (!bStored) x = AngleToSurvey(x);
  const tagBPOINT gridPass =
      m_hooks.gridPassPoint ? m_hooks.gridPassPoint() : m_engine.Doc().m_Grid.origin;
  const bool passChanged = pass && !GeoPointsEqual(pass, &gridPass);
  DrawContext* dc = Context();
  const IAngleSystem& copy = m_engine.Doc().Angles();
  const bool on = dc ? dc->mapping.axisAngleOn != 0 : copy.m_bAxisOn;
  const double cur = dc ? dc->mapping.axisAngle : copy.m_dAxisAngle;
  const int sign = g_bSurveyConvention ? -1 : 1;

  if (std::fabs(x) < 0.001) {
    if (!on && !passChanged) {
      RefreshPanes();
      return;
    }
    if (GridShown()) EraseGrid();
    // A stored zero also clears the angle. A zero from a line only switches the axis off and keeps
    // the old angle for the toggle command.
    SetAxis(false, 0.0, bStored);
  } else {
    const int curSign = dc ? dc->mapping.angleSign : sign;
    // The sign is compared too, because the same number means another direction after the
    // convention has changed. When nothing differs the grid is left alone.
    if (on && cur == x && curSign == sign && !passChanged) {
      RefreshPanes();
      return;
    }
    if (GridShown()) EraseGrid();
    if (dc) dc->mapping.angleSign = sign;
    SetAxis(true, x, true);
  }
  // The pass point moves between erasing and drawing, so the old grid is removed at its old place
  // and the new one appears at the new place.
  if (passChanged) {
    if (m_hooks.setGridPassPoint) m_hooks.setGridPassPoint(*pass);
    else m_engine.Doc().m_Grid.origin = *pass;
  }
  DrawGrid();
  RefreshPanes();
}

// The handlers capture this, so the object must outlive both the map and the engine's step table.
void AxisAngleCommands::Register(CommandMap& docMap) {
  docMap.On(kCmdAxisAngleSettings, [this] { OnAxisAngleSettings(); });
  docMap.On(kCmdToggleAxisAngle, [this] { OnToggleAxisAngle(); });
  docMap.OnUpdate(kCmdToggleAxisAngle, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(OnUpdateToggleAxisAngle() ? 1 : 0);
  });
  docMap.On(kCmdLineAxisAngle, [this] { OnLineAxisAngle(); });
  docMap.OnUpdate(kCmdLineAxisAngle, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(OnUpdateLineAxisAngle() ? 1 : 0);
  });
  m_engine.Steps().Set(StepId::AxisAngle, [this](CommandEngine&, int) { StepAxisAngle(); });
}

void AxisAngleSystem::ApplyStoredAxisAngle(CDrawDoc& doc, double angle) {
  // Without attached commands there is no context or grid to update, so the base class handles the
  // angle. A stored angle is already in the shown convention, hence true.
  if (m_commands) {
    m_commands->ApplyAxisAngle(nullptr, angle, true);
    return;
  }
  IAngleSystem::ApplyStoredAxisAngle(doc, angle);
}

}  // namespace tv
