#pragma once
// Paper, scale and units of the drawing: "用紙と縮尺の設定" (32980),
// "用紙の設定" (32914, with the pick of the drawing's origin), "縮尺の設定"
// (32915), "単位と有効桁の設定" (32913), the change of paper and scale
// "用紙と縮尺の変更" (32981: the picked area is written to a figure file,
// the drawing emptied, paper and scale set and the figures read back at the
// new scale) and "範囲コピー" (33506: a dragged rectangle of the view onto
// the clipboard).
//
// The dialogs' data and OK rules are here; the shell runs the dialogs
// (cad/shell/dialogs/paper_dlgs.h) through PaperScaleHooks.  The figure file
// and the clipboard are hooks as well (the session and the shell fill them).
//
//   PaperScaleCommands paper(engine, snap, selection);
//   paper.Register(docCommands);

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;
class CommandMap;
struct CmdUI;
struct DimSettings;

// ---- numbers and papers ------------------------------------------------------------------

// A scale text: an integer (an optional sign, then digits) of value v with
// 0 < v <= 1e15.  Stores v and returns 1; else 0 (value untouched).
int NumParseScale(const char* text, double* value);
// "%.0f" of the scale when it is 1 or more, else of its reciprocal, into
// buf (128 bytes); 1 when the reciprocal was written (the kind "倍尺").
int PaperFormatScale(char* buf, double scale);
// Whether the orientation choice applies to a paper list position: A0-A4,
// B4, B5 (positions 0-6) or the position `extra` (14 the postcard; -1 none).
bool PaperEnableOrientation(int position, int extra);
// The scale of a text and its kind (1 "倍尺": the reciprocal).
inline double ScaleFromKind(double v, int kind) { return kind == 1 ? 1.0 / v : v; }

// Sets the drawing's paper from a list position and the rotated flag (the
// position PAPER_POSITION_UNSPECIFIED - shift is "指定なし": the extents of
// the entities) and stores the anchor.  Both paper frames take the
// rectangle.  Returns 0 when nothing changed (an empty drawing with
// "指定なし"), else 1.
int SetPaperAndAnchor(CDrawDoc& doc, int anchor, int rotated, int position, int shift);
// The paper rectangle the document holds (its frame; the sheet of its
// paper index when the frame is empty).
tagBLINE DocPaperRect(const CDrawDoc& doc);

// Applies m to every live entity of partial drawing `subfig` (>= 0) or,
// with -1, of layer group `group`: lines, polylines, circles (radius times
// the scale), ellipses (outline rebuilt), points, texts (position only;
// sizes stay), dimensions, angular dimensions, leaders, balloons, hatches,
// curves (rebuilt), and the SXF image when it belongs to the partial
// drawing.  The whole transform is one undo step; when a kind cannot be
// transformed the step is taken back and false returned (the drawing is as
// it was).  *changed (when given) tells whether anything moved.
bool TransformFigs(CDrawDoc& doc, const DimSettings& dim, const tagGEOMATRIX& m, int subfig,
                   int group, bool* changed = nullptr);

// ---- the dialogs' data ------------------------------------------------------------------

// Scale text and kind as the scale dialogs show them.
struct ScaleChoice {
  int kind = 0;  // 0 "縮尺", 1 "倍尺"
  std::string text;  // combo 1232
  double value = 0;  // parsed by Ok()
  void Preset(double scale);
  // NumParseScale on the text; false: the dialog stays (beep, focus 1232).
  bool Ok();
  double Scale() const { return ScaleFromKind(value, kind); }
};

// "ﾚｲﾔｸﾞﾙｰﾌﾟ(&G):" of the scale dialogs.
inline constexpr int kGroupsUnchanged = 0;
inline constexpr int kGroupsWriteOnly = 1;
inline constexpr int kGroupsAll = 2;

// Dialog 469 "用紙と縮尺の設定".
struct CPaperScaleDlgData {
  int orientation = 0;  // 0 "横", 1 "縦"
  int position = 0;  // paper list position (0-15)
  int anchor = 0;  // 0-8, -1 free
  ScaleChoice scale;
  int unit = 0;  // 0 mm, 1 cm, 2 m
  int digits = 3;  // 0-4
  int changeFigures = 0;  // "図形も変更する(&Z)"
  int groupMode = 0;
  bool OrientationEnabled() const { return PaperEnableOrientation(position, 14); }
  bool ChangeFiguresEnabled() const { return groupMode != 0; }
  // A new paper: without the orientation choice the orientation is 0.
  void OnPaperChanged();
};

// Dialog 434 "用紙の設定".
struct CPaperDlgData {
  int orientation = 0;
  int position = 0;
  int anchor = 0;
  std::string info;  // edit 1052 (CP932)
  bool OrientationEnabled() const { return PaperEnableOrientation(position, 14); }
  void OnPaperChanged();
  // "ｻｲｽﾞ: %g, %g  原点: %g, %g mm".
  static std::string InfoText(double width, double height, double ox, double oy);
};
// Results of the paper dialog.
inline constexpr int kPaperDlgOk = 1;
inline constexpr int kPaperDlgCancel = 2;
inline constexpr int kPaperDlgPickOrigin = 3;  // closed with "設定(&O)"

// Dialog 435 "縮尺の設定".
struct CScaleDlgData {
  ScaleChoice scale;
  int groupMode = 0;
  int changeFigures = 0;
  bool ChangeFiguresEnabled() const { return groupMode != 0; }
};

// Dialog 436 "単位と有効桁の設定".
struct CUnitDlgData {
  int digits = 3;  // 0-4
  int unit = 0;  // 0 mm, 1 cm, 2 m
};

// Dialog 470 "用紙と縮尺の変更".
struct CChangeScaleDlgData {
  static constexpr int kUnspecified = 14;  // "指定なし" (the postcard is not listed)
  double drawingScale = 1;
  double areaWidth = 0, areaHeight = 0;  // statics 1308, 1309
  int calcLock = 0;
  int details = 0;  // the detail part shown
  int position = 0;  // 0-14
  int orientation = 0;
  ScaleChoice scale;
  int changeTextSize = 0;  // 1326
  int defaultTextSize = 0;  // 1656, only with 1326
  int changeEndMarks = 0;  // 1584 (detail)
  int moveDimValues = 0;  // 1688 (detail)
  int changeMarkers = 0;  // 1645 (detail)

  bool OrientationEnabled() const { return PaperEnableOrientation(position, -1); }
  void OnPaperChanged();
  // "尺度計算(&C)": the scale at which the area fits the chosen paper; false
  // (nothing changes) for "指定なし", the lock, or an area without size.
  bool CalculateScale();
  // The four size factors passed to the figure file (text sizes, end marks,
  // dimension value positions, markers): f = old / new scale or 0 where the
  // option is off (the detail ones only while the details are shown).
  std::array<double, 4> SizeFactors(double newScale) const;
};

// ---- settings the application keeps --------------------------------------------------------

struct PaperScaleSettings {
  int unit = 0;
  int digits = 3;
  int groupMode = 0;  // "Layer_Scale"
  int changeFigures = 0;  // "All_Scale"
  // The change of paper and scale's options and its detail part.
  int changeTextSize = 0;
  int defaultTextSize = 0;
  int changeEndMarks = 0;
  int moveDimValues = 0;
  int changeMarkers = 0;
  int details = 0;
  int copyType = 0;  // "Copy_Type": 0 off, 1 bitmap, 2 metafile
};

struct PaperScaleHooks {
  // Dialogs: 1 OK, anything else Cancel (the paper dialog also
  // kPaperDlgPickOrigin).  Unset: Cancel.
  std::function<int(CPaperScaleDlgData&)> runPaperScaleDialog;
  std::function<int(CPaperDlgData&)> runPaperDialog;
  std::function<int(CScaleDlgData&)> runScaleDialog;
  std::function<int(CUnitDlgData&)> runUnitDialog;
  std::function<int(CChangeScaleDlgData&)> runChangeScaleDialog;
  // The coordinate dialog "座標" near a point, preset with *x, *y: 1 OK.
  std::function<int(const tagBPOINT& near, double* x, double* y)> runCoordDialog;
  // The paper frame changed: the view's paper, the snap's frame, the grid
  // and the view history follow.
  std::function<void()> paperChanged;
  // The status bar's paper and scale panes; the layer-group buttons.
  std::function<void()> updatePanes;
  // Unit or digits changed: the number format is rebuilt.
  std::function<void()> numberFormatChanged;
  // The settings were changed by a dialog: the application keeps them.
  std::function<void(const PaperScaleSettings&)> saveSettings;
  // "ｵﾌﾟｼｮﾝ(&O)..." of the scale dialogs.
  std::function<void()> openScaleOptions;
  // The option bar's values read again (the typed sizes of the running
  // command follow the new scale and unit).
  std::function<void()> takeOptions;
  std::function<void()> refreshView;
  std::function<void(bool on)> waitCursor;
  // The figure file of the change of paper and scale: the entities inside
  // outline written relative to the area's centre with the size factors to
  // a private temporary file (its path into *path), the drawing left as it
  // was.  False: nothing written.
  std::function<bool(const tagBPOINT outline[5], const std::array<double, 4>& factors,
                     std::string* path)>
      writeAreaFile;
  // The file read back into the drawing centred on `centre`, rescaled from
  // the file's scale to the drawing's, in the open undo step (with
  // defaultTexts the text styles are reset from the template first).
  // False: the read failed.
  std::function<bool(const std::string& path, const tagBPOINT& centre, bool defaultTexts)>
      readAreaFile;
  // The area of the view between two world corners onto the clipboard as
  // "Copy_Type" says (1 bitmap, 2 metafile).  False: the clipboard could
  // not be opened.
  std::function<bool(const tagBPOINT& lo, const tagBPOINT& hi, int copyType)> copyAreaToClipboard;
  // "Copy_Type" as the application holds it now; unset: the settings' value.
  std::function<int()> copyType;
  // The view's world window (x1, y1, x2, y2).
  std::function<std::array<double, 4>()> viewWindow;
};

class PaperScaleCommands : public CommandSet {
 public:
  PaperScaleCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  PaperScaleHooks& Hooks() { return m_hooks; }
  PaperScaleSettings& Settings() { return m_settings; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The paper set and, for an anchor 0-8, the origin moved to its point of
  // the paper rectangle.  False when nothing changed.
  bool ApplyPaper(int anchor, int rotated, int position);
  // The layer groups (all, or the write group) take the current scale;
  // with figures their entities are scaled about (0, 0) by old / new.
  // True when a group changed.
  bool RescaleLayerGroups(bool allGroups, bool changeFigures);
  // The running command's typed sizes follow the new scale and unit.
  void RescaleCommandSizes();
  // Scale and current scale, the layer groups by the mode, the sizes.
  void SetScale(double scale, int groupMode, int changeFigures);

  void OnPaperAndScale();  // 32980
  void OnPaperSetting();  // 32914
  void OnScaleSettings();  // 32915
  void OnUnitsSettings();  // 32913
  void OnChangePaperScale();  // 32981
  void OnCopyAreaToClipboard();  // 33506
  void OnUpdateCopyAreaToClipboard(CmdUI& ui) const;

  // The change itself (after the dialog's OK): false when nothing changed.
  bool ChangePaperAndScale(const tagBPOINT outline[5], const CChangeScaleDlgData& d);

  // Step routines.
  void StepPaperSetting(int event);
  void StepChangePaperAndScale(int event);
  void StepCopyAreaToClipboard(int event);

 private:
  void SetOrigin(const tagBPOINT& p);
  void PaperStatus();
  int CopyType() const;
  int Message(unsigned id, unsigned flags);

  PaperScaleHooks m_hooks;
  PaperScaleSettings m_settings;
  tagBPOINT m_first{0, 0};
  std::array<double, 4> m_firstView{};
};

}  // namespace tv
