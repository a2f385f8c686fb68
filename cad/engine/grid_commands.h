#pragma once
// The grid's commands on the document: the settings dialog (template 402)
// and its paper division (template 583) as headless data, showing, hiding
// and subdividing the grid, and its pass point.  Every change of a shown
// grid erases it before the record changes and draws it again afterwards
// (through the hooks; the view's full repaint does both by default).
//
//   GridCommands grid(engine, session.grid, session.gridDivisions);
//   grid.Hooks().runDialog = [](CGridDlgData& d) { return RunGridDialog(d, ...); };
//   grid.Register(docCommands);

#include <functional>
#include <string>

#include "cad/engine/grid_lattice.h"

namespace tv {

class CommandEngine;
class CommandMap;

inline constexpr int kCmdGridSettings = 32778;  // "グリッドの設定(&G)..."
inline constexpr int kCmdToggleGrid = 32797;  // グリッド表示切替
inline constexpr int kCmdGridHide = 33144;  // "グリッドを非表示"
inline constexpr int kCmdGridToggle = 33145;  // グリッド(Ctrl+G)
inline constexpr int kCmdGridDivideFirst = 33146;  // 1/1 .. 1/10: 33146-33151
inline constexpr int kCmdGridDivideLast = 33151;
inline constexpr int kCmdGridPassPoint = 33250;  // "グリッドの通過点を指定"
inline constexpr int kCmdGridPassPointHere = 33252;  // "現在位置をグリッドの通過点にする"

inline constexpr int kDlgGrid = 402;
inline constexpr int kDlgGridDivide = 583;
inline constexpr int kIdcGridX = 1212;  // "&X間隔:"
inline constexpr int kIdcGridY = 1213;  // "&Y間隔:"
inline constexpr int kIdcGridAngle = 1214;  // "角度(&A):"
inline constexpr int kIdcGridRealSize = 1578;  // "実寸値(S)"
inline constexpr int kIdcGridDivide = 1654;  // "分割数(&D)..."
inline constexpr int kIdcGridShown = 1210;  // "ｸﾞﾘｯﾄﾞを表示(&G)"
inline constexpr int kIdcGridWhole = 1211;  // "全図面を対象(&Z)"
inline constexpr int kIdcGridZoomedOnly = 1682;  // "図面拡大のみで表示(&V)"
inline constexpr int kIdcGridSnapHidden = 1592;  // "非表示でも選択(&H)"
inline constexpr int kIdcGridFractions = 1640;  // "1/N間隔ｸﾞﾘｯﾄﾞ(&4)"
inline constexpr int kIdcGridDots = 1675;  // "点表示(&T)"
inline constexpr int kIdcGridLines = 1120;  // "線表示(&S)"
inline constexpr int kIdcGridArea = 1215;  // "範囲指定(&R)"
inline constexpr int kIdcGridPass = 1216;  // "通過点(&P)"
inline constexpr int kIdcGridLineAngle = 1217;  // "線の角度(&L)"
inline constexpr int kIdcGridKeypad = 1265;  // "数値ｷｰ(&K)..."
inline constexpr int kIdcGridDivX = 1235;  // "&X分割数:"
inline constexpr int kIdcGridDivY = 1236;  // "&Y分割数:"
inline constexpr int kIdcGridDivXSpin = 1372;
inline constexpr int kIdcGridDivYSpin = 1374;

inline constexpr int kPromptGridPass = 401;  // "グリッドの通過点を指定"
inline constexpr int kPromptGridArea = 400;  // "グリッド領域を対角2点で指定"
inline constexpr int kPromptGridLine = 402;  // "グリッドの角度にする線を指定"
inline constexpr int kGridOptionBar = 593;

// The grid's program options (kept in the settings as "Displays"
// "Grid_Big", "Grid_Hit", "Grid_4" and "Grid_Type").  The grid angle and
// the area flag have no place in the file's grid record (which holds the
// shown flag, the intervals and the pass point): they are kept here with
// the options, for the session, and not saved.
struct GridOptions {
  int realSize = 1;  // the dialog shows the intervals in real size
  int snapWhenHidden = 0;  // the grid snap stays while the grid is hidden (Grid_Hit)
  int onlyWhenZoomed = 0;  // the full grid only while less than the paper shows (Grid_Big)
  int fractions = 0;  // Ctrl+G offers the 1/N subdivisions (Grid_4)
  int display = 0;  // 0 dots, 1 lines (Grid_Type 1 and 2)
  double angle = 0;  // the grid angle, degrees (-90, 90)
  int wholePaper = 1;  // the lattice covers the paper; 0: the area given last
  bool operator==(const GridOptions&) const = default;
};

// The options as the settings keep them ("Grid_Big", "Grid_Hit", "Grid_4",
// "Grid_Type": 1 dots, 2 lines) and back; realSize is not kept.
GridOptions GridOptionsFromSaved(int big, int hit, int four, int type);
void GridOptionsToSaved(const GridOptions& o, int* big, int* hit, int* four, int* type);

// A pitch the lattice can be laid out with: finite and 0 < |v| < 1000000.
bool GridPitchUsable(double v);

// The paper divided nx by ny: the intervals (paper width / nx, height / ny).
// false (nothing written) for counts outside 1..1000.
bool GridDividePaper(double paperWidth, double paperHeight, int nx, int ny, double* x, double* y);
// A division count as typed in dialog 583: an unsigned integer 1..1000.
bool GridParseDivision(const std::string& text, int* out);

// The state of dialog 402 (the texts as typed) and its OK rule.
struct CGridDlgData {
  std::string xText, yText, angleText;
  int realSize = 1;
  int shown = 1;
  int wholePaper = 1;
  int onlyWhenZoomed = 0;
  int snapWhenHidden = 0;
  int fractions = 0;
  int display = 0;
  double displayScale = 1.0;  // real size = paper mm x this
  double paperWidth = 420, paperHeight = 297;  // paper mm
  bool survey = false;  // X and Y are shown exchanged
  int rangeMode = 0;  // 10 area, 20 pass point, 30 line angle (closed by their buttons)
  // Taken by OnOK: the intervals as typed (real size or paper mm, X and Y
  // back in the mathematical order) and the angle.
  double x = 0, y = 0, angle = 0;

  // X and Y must be 0 < v < 1000000, the angle -90 < a < 90; a failure
  // beeps and names the field to focus (kIdcGridX, kIdcGridY or
  // kIdcGridAngle) in *badField.
  bool OnOK(const std::function<void()>& beep, int* badField = nullptr);
  // "実寸値(S)": the interval texts that hold a positive number multiplied
  // (on) or divided (off) by the display scale.
  void SetRealSize(bool on);
  // "分割数(&D)..." closed with OK: the paper divided, angle 0, real size
  // off, whole paper on.
  bool ApplyDivision(int nx, int ny);
};

struct GridHooks {
  // Erases the shown grid (the erase pen over it) and draws it (grid
  // colour); unset: the view is repainted after the change (redraw).
  std::function<void()> eraseGrid;
  std::function<void()> drawGrid;
  std::function<void()> redraw;
  // The lasting snap mode and its change.
  std::function<int()> snapMode;
  std::function<void(int)> setSnapMode;
  // Dialog 402 over its data: 1 OK, 2 cancel; unset: nothing changes.
  std::function<int(CGridDlgData&)> runDialog;
  // The last pick mark (false: none).
  std::function<bool(tagBPOINT*)> lastPickMark;
  // The popup of the 1/N subdivisions (Ctrl+G with fractions on).
  std::function<void()> showFractionMenu;
  // The options changed (to keep them in the settings).
  std::function<void(const GridOptions&)> optionsChanged;
  // The paper (mm) and the display scale; unset: A3 and 1.
  std::function<void(double*, double*)> paperSize;
  std::function<double()> displayScale;
  // A message to the user (CP932).
  std::function<void(const std::string&)> message;
  // Lays the lattice out in the view's context: over rect (an area grid's
  // new area) or, with rect null, as the record says.  Unset: the lattice
  // keeps its layout until the view draws it.
  std::function<void(tagGRID* lattice, const tagBLINE* rect)> layout;
  // Picks the line at a point (polyline segments included) and holds it as
  // the only picked line; false when none is there.  Unset: none.
  std::function<bool(const tagBPOINT& at, tagBLINE* line)> pickLine;
  // Lets go of the held line (its highlight erased).
  std::function<void()> releaseLine;
};

class GridCommands {
 public:
  // The document's grid record (shown, intervals, pass point) is the
  // grid's state; lattice is its layout, which SyncLattice brings up to
  // date from the record and the options.
  GridCommands(CommandEngine& engine, tagGRID& lattice, int& divisions);

  GridHooks& Hooks() { return m_hooks; }
  GridOptions options;

  // Checks the document's grid record as a file left it: a pitch that is
  // not usable becomes 20 with a message, a pass point that is not finite
  // the origin; then the lattice follows.  false when a pitch was replaced.
  bool LoadFromDocument();
  // The lattice brought up to date with the document's record and the
  // options (shown, intervals, pass point, angle, area flag), then laid
  // out.  Readers of the lattice call it after the record changed
  // elsewhere (a file read, the axis angle's pass point).
  void SyncLattice();
  bool Shown() const;

  void OnGridSettings();  // 32778
  void OnGridToggle();  // 33145
  void OnToggleGrid();  // 32797
  void OnGridHide();  // 33144
  bool OnUpdateGridHide() const { return !Shown(); }
  void OnGridDivide(int id);  // 33146-33151
  bool OnUpdateGridDivide(int id) const;
  void OnGridPassPoint();  // 33250
  void OnGridPassPointHere();  // 33252
  // The step routine of 32778 and 33250: step 1 takes the grid angle from
  // a line, steps 2 and 3 the area by two corners, step 4 the pass point.
  void StepGridPoint(int event);
  // Begins 32778 at a range step (1 line angle, 2 area, 4 pass point).
  void BeginRangeStep(int step);

  // Shown intervals and flags: false (nothing changed, a message) when a
  // pitch is not usable.
  bool SetPitches(double x, double y);
  void SetOptions(const GridOptions& o);

  static int DivisionOf(int id);

  // The command handlers and their update handlers in the document's map.
  void Register(CommandMap& docMap);
  // The step routine of the pass point (StepId::GridPoint) in the engine.
  void RegisterStep();

 private:
  void Erase();
  void Draw();
  void HideSnapSwitch(int toMode);
  void ShowGrid();
  void EndCommand();
  void PromptStep(int step);
  double DisplayScale() const;

  CommandEngine& m_engine;
  tagGRID& m_grid;
  int& m_divisions;
  GridHooks m_hooks;
  bool m_hasLine = false;  // step 1: a line is held
  tagBLINE m_line{};
};

}  // namespace tv
