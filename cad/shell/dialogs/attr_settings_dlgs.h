#pragma once
// The attribute settings dialogs: 431 "図形色とレイヤの設定" (`CPrimAttrDlg`,
// the figure-kind colours and layers of a drawing), 478 "色と線種の設定"
// (`CAttrDlg`, the display colours, basic 16 colours, current line type and
// width), 607 "線太さの設定" (`CWideDlg`) with its row editor 608
// "線太さの編集" (`CWideEditDlg`), and the frame commands that open them
// (32880, 33351, 33294).
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "cad/layers/attr_settings.h"
#include "cad/model/doc_file_state.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace tv {

class CColorBtn;
class CColorIndexBtn;
class CDrawDoc;
class CMainFrame;
class CommandMap;
class DrawAppSettings;
class PrintProgram;

// A colour from a palette: true with the chosen index (in: the current).
using AttrPickColor = std::function<bool(int& index)>;

// 431 "図形色とレイヤの設定": colour buttons 1544-1551 (the eight colours),
// layer-group combos 1090-1098 and layer combos 1100-1108 of the nine
// figure kinds ("0"-"F" and a last item "not set"), "開く(&O)..." 1285.
class CPrimAttrDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CPrimAttrDlg(CDrawDoc& doc, QWidget* parent = nullptr);

  // The colour choice; unset: the basic-colour pop-up, then the 216
  // palette when more colours are asked for.
  AttrPickColor pickColor;
  // The template to read "[color&layer]" from; empty cancels.  Unset: an
  // open dialog.
  std::function<QString()> openFileName;

  void OnColorButton(int slot, bool noColour);
  void OnOpen();
  void accept() override;

 private:
  void Refresh();
  CDrawDoc& doc_;
  std::array<std::int32_t, kFigKindColors> colours_{};
  bool colorMode_ = false;
  std::array<CColorIndexBtn*, kFigKindColors> colourBtn_{};
  std::array<QComboBox*, kFigKindRows> group_{};
  std::array<QComboBox*, kFigKindRows> layer_{};
};

// What 478 "色と線種の設定" shows and hands back.
struct AttrDlgValues {
  int colorIndex = 0;  // 1544, the current figure colour
  AttrDisplayColors display{};  // 1545-1551
  bool reverse = true;  // 1436 Reverse_Color
  int lineType = 0;  // 1229
  int width = 1;  // 1218, a width index (-1 none)
  std::array<double, 17> widths{};  // the drawing's widths the list shows
  int widthDisplay = 3;  // 1581: 0 never ... 3 always
  std::array<std::uint32_t, 16> basic{};  // 1027-1042
};

class CAttrDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CAttrDlg(const AttrDlgValues& v, QWidget* parent = nullptr);
  AttrDlgValues Values() const { return v_; }

  AttrPickColor pickColor;  // unset: CPallet216Dlg
  // Message boxes by string id (802-807); unset: a message box.
  std::function<void(int id)> showMessage;
  // "線太さ(&T)...": the drawing's width dialog; true with the new widths.
  // Unset: the button is disabled.
  std::function<bool(std::array<double, 17>& widths)> editWidths;
  // "線ﾋﾟｯﾁ(&N)...": the line-pitch sheet; true when the pitches changed.
  // Unset: the button is disabled.
  std::function<bool()> editLinePitch;
  bool pitchesChanged = false;

  // 1544 (the figure colour), 1545-1551 (display colours), 1027-1042 (the
  // basic colours).
  void OnColorButton(int id);
  // 1332, 1334, 1804, 1805, 1221, 1222.
  void OnButton(int id);
  void accept() override;

 private:
  void Refresh();
  void FillWidths();
  void Take();
  AttrDlgValues v_;
  CColorIndexBtn* figure_ = nullptr;
  std::array<CColorBtn*, kDispColorCount> display_{};
  std::array<CColorBtn*, 16> basic_{};
  QCheckBox* reverse_ = nullptr;
  QComboBox* lineType_ = nullptr;
  QComboBox* width_ = nullptr;
  QComboBox* widthDisplay_ = nullptr;
  std::array<int, 17> widthOfItem_{};
};

// The widths 607 "線太さの設定" edits.
struct WideDlgValues {
  std::array<double, 17> mm{};
  std::array<std::int32_t, 17> px{};
  int standard = 3;  // Wide_Base, a width index 1-9 (-1 none)
  int display = 3;  // View_Wide
};

// 608 "線太さの編集" on one row: the width (1639, read-only for basic rows),
// the pixel width (1233, 1-10), "線太さで表示する(&V)" (1629) and the keypad
// (1265).  A duplicate extended width is refused with 800.
class CWideEditDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // row: the width index (1-9 basic, 11-16 extended).
  CWideEditDlg(const WideDlgValues& v, int row, QWidget* parent = nullptr);
  double Width() const { return mm_; }
  int Pixels() const { return px_; }  // 0: drawn at its width
  std::function<void(int id)> showMessage;
  void accept() override;

 private:
  void Sync();
  WideDlgValues v_;
  int row_;
  double mm_ = 0;
  int px_ = 0;
  QLineEdit* width_ = nullptr;
  QSpinBox* pixels_ = nullptr;
  QCheckBox* atWidth_ = nullptr;
  QPushButton* keypad_ = nullptr;
};

class CWideDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CWideDlg(const WideDlgValues& v, QWidget* parent = nullptr);
  WideDlgValues Values() const { return v_; }

  // The row editor: true with the row's new width and pixel width.
  // Unset: CWideEditDlg.
  std::function<bool(const WideDlgValues& v, int row, double& mm, int& px)> editRow;
  // "既定値に設定(&D)": the shown widths as the program's defaults.
  std::function<void(const WideDlgValues& v)> saveDefaults;

  // "編集(&E)..." on the selected row (a basic row first).
  void OnEdit();
  void OnDefaults();
  void accept() override;
  QTreeWidget* BasicList() const { return basic_; }
  QTreeWidget* ExtendedList() const { return extended_; }

 private:
  void Fill(int selectRow);
  void Take();
  WideDlgValues v_;
  QTreeWidget* basic_ = nullptr;
  QTreeWidget* extended_ = nullptr;
  QComboBox* standard_ = nullptr;
  QComboBox* display_ = nullptr;
};

// 431 on a drawing (the menu command 33351; the layer dialog and the
// dimension settings open it the same way).  true on OK.
bool RunFigureColorAndLayerDialog(CDrawDoc& doc, QWidget* parent);

// 32880, 33351 and 33294 on the frame's map, on the frame's drawing.
void RegisterAttributeSettingsCommands(CommandMap& map, CMainFrame& frame,
                                       DrawAppSettings& settings, PrintProgram& print);

}  // namespace tv
