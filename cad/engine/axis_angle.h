#pragma once
// Angle conventions and the axis angle.
//
// Angles are stored counter-clockwise from the x axis in degrees (the
// mathematical convention).  The user may see and type them in the
// surveying convention (clockwise from north, coordinates written y first)
// and relative to a rotated drawing axis.  The axis-angle state (flag, angle
// in the shown convention, orientation sign) lives in the current drawing
// context; the document keeps a copy of the flag and the angle in its angle
// system (CDrawDoc::Angles()).
//
// This file holds the conversions every angle entry and display goes
// through, the logic of the axis-angle dialog (template 405) as plain data,
// the commands 32777, 32798 and 33077 and the step routine of the line mode,
// and AxisAngleSystem, the document's angle system to plug in with
// CDrawDoc::SetAngleSystem.

#include <functional>
#include <string>

#include "cad/model/doc_services.h"
#include "common/geometry/geo.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

class CDrawDoc;
class CommandEngine;
class CommandMap;
class DrawContext;

struct AxisLineSettings;

// ---- the angle convention (0 at program start; not saved) -------------------------
// 0 mathematical convention, 1 surveying convention.  The options of an
// axis angle taken from a line are program settings (AxisLineSettings).
extern int g_bSurveyConvention;  // process-wide: the one angle convention every entry and display of every drawing follows, read by the free conversions below

// ---- conversions -------------------------------------------------------------------------
// a itself in the mathematical convention; in the surveying convention
// 90 - a, less 360 when that exceeds 180.
double AngleToSurvey(double a);
// -a in the surveying convention, else a.
double AngleConventionSign(double a);
// (vx, vy) turned by AngleConventionSign(angle) degrees.
void RotateByConvention(double angle, double vx, double vy, tagBPOINT* out);
// Without an axis angle GeoReduceAngle(angle); with one GeoReduceAngle(angle
// + axis) when bFromAxis differs from the surveying flag, else
// GeoReduceAngle(angle - axis).
double AngleWithAxis(const DrawContext* dc, int bFromAxis, double angle);
// The context's axis angle, negated in the surveying convention
// (also when the axis angle is off); 0 without a context.
double GetAxisAngle(const DrawContext* dc);
// Whether the context (may be null) has the axis angle switched on.
bool IsAxisAngleOn(const DrawContext* dc);
// "%g,%g" of x then y (mathematical) or y then x (surveying).
void FormatCoordPair(double x, double y, std::string* out);
std::string FormatCoordPair(double x, double y);

// ---- the dialog 405 "軸角度の設定" -------------------------------------------------------------
// Control ids of the template.
inline constexpr int kDlgAxisAngle = 405;
inline constexpr int kIdcAxisEnable = 1220;  // "軸角度を有効にする(&E)"
inline constexpr int kIdcAxisAngle = 1214;  // the angle
inline constexpr int kIdcAxisMath = 1718;  // "数学座標(&M)"
inline constexpr int kIdcAxisSurvey = 1120;  // "測量座標(&C)"
inline constexpr int kIdcAxisToGridPass = 1210;  // "線端点をｸﾞﾘｯﾄﾞ通過点にする(&G)"
inline constexpr int kIdcAxisToOrigin = 1414;  // "線端点を図面原点にする(&O)"
inline constexpr int kIdcAxisRange = 1356;  // "線角度(&V):"
inline constexpr int kIdcAxisKeypad = 1265;  // "数値ｷｰ(&K)..."
inline constexpr int kIdcAxisFromLine = 1221;  // "線軸角度(&L)"

// The values the dialog edits and its OK rule; the Qt dialog binds to it.
struct CSetAngleDlgData {
  int bEnabled = 0;
  std::string angleText;  // what the angle field holds (ASCII)
  int bSurvey = 0;
  int bToGridPass = 0;
  int bToOrigin = 0;
  int nRange = 0;  // index into the range combo
  int bFromLine = 0;  // closed by "線軸角度(&L)"
  double angle = 0;  // the angle read by OnOK

  // The two texts of the range combo (CP932).
  static const char* RangeText(int index);
  // Filled from the current settings and the context (may be null): the
  // angle as "%g".
  void LoadFromSettings(const DrawContext* dc, const AxisLineSettings& line);
  // The OK button: the angle must read as -180 < a < 360; then it is added
  // to the angle history (addHistory, may be empty) and true is returned.
  // Otherwise the host beeps and false is returned (the dialog stays open
  // with the focus on the angle).
  bool OnOK(const std::function<void()>& beep,
            const std::function<void(const std::string&)>& addHistory);
};

// ---- the axis-angle commands ---------------------------------------------------------------
inline constexpr int kCmdAxisAngleSettings =
    ID_AXIS_ANGLE_SETTINGS;  // also the line mode's command id
inline constexpr int kCmdToggleAxisAngle = ID_TOGGLE_AXIS_ANGLE;
inline constexpr int kCmdLineAxisAngle = ID_LINE_AXIS_ANGLE;
inline constexpr int kPromptAxisLine = 404;  // "軸角度にする線を指定"
inline constexpr int kAxisLineOptionBar = 593;

// What the axis-angle code asks of the grid, the status bar and the dialog
// service.  Each has a default that does the least.
struct AxisAngleHooks {
  // Whether the grid is shown; erasing and drawing it (Part of the grid code).
  std::function<bool()> gridShown;
  std::function<void()> eraseGrid;
  std::function<void()> drawGrid;
  // The grid's pass point (area start): read and set.  Default: the
  // document's grid origin.
  std::function<tagBPOINT()> gridPassPoint;
  std::function<void(const tagBPOINT&)> setGridPassPoint;
  // The drawing origin becomes a free point at pt (position code -1).
  // Default: the document's origin.
  std::function<void(const tagBPOINT&)> setFreeOrigin;
  // The status-bar panes of paper and scale.
  std::function<void()> updatePaperScalePanes;
  // Runs dialog 405 over the data; IDOK (1) or IDCANCEL (2).  Default:
  // EngineHost::RunDialog(405) with the data as loaded.
  std::function<int(CSetAngleDlgData&)> runDialog;
  // The angle history of the number input.
  std::function<void(const std::string&)> addAngleHistory;
};

class AxisAngleCommands {
 public:
  AxisAngleCommands(CommandEngine& engine, AxisAngleHooks hooks = {});

  AxisAngleHooks& Hooks() { return m_hooks; }

  // The drawing context that holds the axis angle; null when there is none
  // (then only the document's copy changes).
  void SetContext(DrawContext* dc) { m_dc = dc; }
  DrawContext* Context() const;

  // 32777: the dialog, or the end of the line mode while it runs.
  void OnAxisAngleSettings();
  // 32798: the dialog when the axis angle is 0, else on/off.
  void OnToggleAxisAngle();
  bool OnUpdateToggleAxisAngle() const;  // checked
  // 33077: the line mode on or off.
  void OnLineAxisAngle();
  bool OnUpdateLineAxisAngle() const;  // checked while 32777 runs

  // The step routine of command 32777: a line picked at the click point
  // gives the axis angle.
  void StepAxisAngle();
  // The line clipped to the view's world window and turned so that its end
  // nearer to the cursor comes first; the angle it gives (by the range
  // setting) is returned.
  double SetAxisFromLine(const tagBLINE& line, const tagBPOINT& cursor, tagBLINE* oriented) const;
  // Applies an axis angle: x in the mathematical convention unless bStored
  // (then in the shown convention, as partial drawings store it); pass may
  // be null.
  void ApplyAxisAngle(const tagBPOINT* pass, double x, bool bStored);
  // Registers the three commands (handlers and update handlers) in a map
  // (the document's) and the step routine in the engine.
  void Register(CommandMap& docMap);

 private:
  void StartLineMode();
  void RefreshPanes();
  void SetAxis(bool on, double angle, bool setAngle);
  bool GridShown() const { return m_hooks.gridShown && m_hooks.gridShown(); }
  void EraseGrid() {
    if (m_hooks.eraseGrid) m_hooks.eraseGrid();
  }
  void DrawGrid() {
    if (m_hooks.drawGrid) m_hooks.drawGrid();
  }

  CommandEngine& m_engine;
  AxisAngleHooks m_hooks;
  DrawContext* m_dc = nullptr;
};

// The document's angle system over the process-wide convention and the
// context's axis angle.  ApplyStoredAxisAngle goes through ApplyAxisAngle
// when commands are attached.
class AxisAngleSystem : public IAngleSystem {
 public:
  void Attach(AxisAngleCommands* commands) { m_commands = commands; }
  int SurveyConvention() const override { return g_bSurveyConvention; }
  void SetSurveyConvention(int bSurvey) override { g_bSurveyConvention = bSurvey ? 1 : 0; }
  double AngleToSurvey(double a) const override { return tv::AngleToSurvey(a); }
  // The axis angle of the attached commands' context.
  double AngleWithAxis(int bFromAxis, double a) const override {
    return tv::AngleWithAxis(m_commands ? m_commands->Context() : nullptr, bFromAxis, a);
  }
  void ApplyStoredAxisAngle(CDrawDoc& doc, double angle) override;

 private:
  AxisAngleCommands* m_commands = nullptr;
};

}  // namespace tv
