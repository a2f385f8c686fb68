#pragma once
// The attribute dialogs: 479 "色と太さ" (`CColorDlg`, the colour-and-width
// table of 32987 with its ".cwc" files and presets), 671 "レイヤ属性"
// (`CLayerAllDlg`, the choice of 33412), 669 "レイヤ名属性の設定"
// (`CLayerNameAttrDlg`, the program's layer-name attributes) with its entry
// dialog 670 "レイヤ名の属性" (`CAddLayerNameDlg`), 638 "グループ名"
// (`CGroupNameDlg`), and the installation of the attribute engine's
// dialog and profile hooks.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cad/layers/color_width_file.h"
#include "cad/layers/layer_name_attr.h"
#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;

namespace cw {
class Profile;
}

namespace tv {

class CColorIndexBtn;
class CListCtrlEx;
class CDrawDoc;
class AttributeEngine;
class RecentLists;

// The colour buttons of these dialogs: a click on the last 12 pixels (the
// arrow strip) sets "no colour" (-1), elsewhere opens the palette.

// 479 "色と太さ": sixteen rows "0"-"F", each with a from colour (1544 + n),
// a to colour (1696 + n) and a width combo (1090 + n) of list positions.
class CColorDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CColorDlg(const ColorWidthDlgRows& rows, const std::array<int, 16>& basicIndexes,
            int standardWidth, QWidget* parent = nullptr);

  // The rows as shown (read on OK).
  ColorWidthDlgRows Rows() const { return d_; }
  // The palette: true with the chosen index (in: the current one).  Unset:
  // CPalletDlg over the program's palette.
  std::function<bool(int& index)> pickColor;
  // The file names of open and save; empty cancels.  Unset: file dialogs.
  std::function<QString()> openFileName;
  std::function<QString()> saveFileName;
  // Messages (file errors); unset: a message box.
  std::function<void(const QString&)> showMessage;
  // The recent ".cwc" files (menu 289, newest first) and a path that joins
  // them.  Unset: none.
  std::function<QStringList()> recentFiles;
  std::function<void(const QString&)> addRecent;

  // A tool-bar button (1285, 1286, 5000-5006).
  void OnToolButton(int id);
  // An entry of the open button's drop-down: that file read into the rows.
  void OpenRecent(const QString& file);
  // A colour button of row n: to = false the from colour.
  void OnColorButton(int row, bool to, bool noColour);
  void accept() override;

 private:
  void Refresh();
  void TakeCombos();
  bool ReadFile(const QString& file);
  ColorWidthDlgRows d_;
  std::array<int, 16> basic_;
  int standardWidth_;
  std::array<CColorIndexBtn*, 16> from_{};
  std::array<CColorIndexBtn*, 16> to_{};
  std::array<QComboBox*, 16> width_{};
};

// 671 "レイヤ属性": Result() 0 closed, 1-3 the mode to apply, 32796 or 33402
// the dialog to open instead.
class CLayerAllDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // lnaFile: the layer-name attribute file (its name is shown); colorMode:
  // the document's colour correspondence mode (0 off, 1, 2); namesLoaded:
  // layer-name attributes are in force.
  CLayerAllDlg(const QString& lnaFile, int colorMode, bool namesLoaded, QWidget* parent = nullptr);
  int Result() const { return result_; }
  void OnButton(int id);

 private:
  int colorMode_;
  int result_ = 0;
};

// 670 "レイヤ名の属性": the name (combo 1542), the colour (1278), the line
// type (1229; its 16th item no change) and the width (1218, list
// positions; "×" no change).  A refused OK beeps and keeps the focus.
class CAddLayerNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // names: the document's layer names (UTF-8) for the combo.
  CAddLayerNameDlg(const LayerNameAttrEdit& e, const QStringList& names, QWidget* parent = nullptr);
  LayerNameAttrEdit Edit() const { return e_; }
  std::function<bool(int& index)> pickColor;
  void accept() override;
  void OnColorButton(bool noColour);

 private:
  void Take();
  LayerNameAttrEdit e_;
  QComboBox* name_ = nullptr;
  CColorIndexBtn* colour_ = nullptr;
  QComboBox* lineType_ = nullptr;
  QComboBox* width_ = nullptr;
};

// 669 "レイヤ名属性の設定" over the program's list.
class CLayerNameAttrDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CLayerNameAttrDlg(LayerNameAttrList& list, const QStringList& layerNames,
                    QWidget* parent = nullptr);
  LayerNameAttrDlgModel& Model() { return model_; }
  CListCtrlEx* List() const { return list_; }

  // The entry dialog (in: the starting values); true on OK.  Unset:
  // CAddLayerNameDlg.
  std::function<bool(LayerNameAttrEdit& e)> runEntryDialog;
  // Question 425 (true Yes) and 773 (QMessageBox::Yes / No / Cancel).
  std::function<bool()> askReplace;
  std::function<int()> askSaveAs;
  std::function<QString()> openFileName;
  std::function<QString()> saveFileName;
  std::function<void(const QString&)> showMessage;
  // The recent ".lna" files (menu 288, newest first) and a path that joins
  // them.  Unset: none.
  std::function<QStringList()> recentFiles;
  std::function<void(const QString&)> addRecent;

  void OnButton(int id);  // 1348, 1249, 1250, 1349, 1350, 1248, 1285, 1286
  // An entry of the open button's drop-down: after the modified list is
  // saved (or dropped), that file becomes the list.
  void OpenRecent(const QString& file);
  // Step before new, open and closing: false abandons the action.
  bool SaveIfModified();
  void accept() override;  // "閉じる"
  void reject() override;  // Escape and the close box: edits kept

 private:
  void Fill();
  bool WriteTo(const QString& file);
  bool ReadFile(const QString& file);
  LayerNameAttrList& lna_;
  QStringList names_;
  LayerNameAttrDlgModel model_;
  CListCtrlEx* list_ = nullptr;
  QLabel* path_ = nullptr;
  std::array<QPushButton*, 5> edit_{};
};

// 638 "グループ名": the name (edit 1393, at most 256 characters) and
// "%d ｸﾞﾙｰﾌﾟ".
class CGroupNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CGroupNameDlg(const QString& name, int groups, QWidget* parent = nullptr);
  QString Name() const;

 private:
  QLineEdit* edit_ = nullptr;
};

// The recent lists of the dialogs' open buttons (288 ".lna", 289 ".cwc"):
// the entries of the keyed list of the program's recent lists, newest
// first, and a new path at their top.  Without the lists (null): empty,
// nothing.
QStringList AttrRecentFiles(RecentLists* recent, int key);
void AttrAddRecentFile(RecentLists* recent, int key, const QString& file);
// A drop-down menu of recent files beside an open button: its entries are
// filled as it opens ("(なし)" disabled when empty); choosing one calls open.
QMenu* AttrRecentMenu(QWidget* parent, std::function<QStringList()> entries,
                      std::function<void(const QString&)> open);

// The attribute engine's dialogs (32987, 33412, 33195) and the profile rows
// Displays\Color_Wide#n (width indexes; the dialog shows list positions).
// openDialog: runs a menu command (32796, 33402) chosen in 671.
// lnaFile: the current layer-name attribute file; basic: the basic 16
// colours' indexes.
// sendCommand: runs such a command now, after which 671 shows again with
// the drawing's colour correspondence mode (colorMode); unset: openDialog
// posts it and 33412 ends.
struct AttrDialogHost {
  cw::Profile* profile = nullptr;
  std::function<void(int command)> openDialog;
  std::function<void(int command)> sendCommand;
  std::function<int()> colorMode;
  // The dialog of 671 (Result() after it closed); unset: DoModal.
  std::function<void(CLayerAllDlg& dlg)> runLayerAllDlg;
  // The basic 16 colours' indexes; unset: the standard colours'.
  std::function<std::array<int, 16>()> basicIndexes;
  std::function<int()> standardWidth;
  // The program's layer-name attributes whose file and state 671 shows
  // (null: none).
  const LayerNameAttrList* layerNameAttrs = nullptr;
  // The program's recent lists ("Cwc List", "Lna List") of the dialogs'
  // open buttons; null: none.
  RecentLists* recent = nullptr;
};
void InstallAttributeDialogs(AttributeEngine& attrs, const AttrDialogHost& host, QWidget* parent);

// Runs 669 over the program's list with the document's layer names;
// afterwards the write layer takes its attributes again.  true when closed
// with "閉じる".  recent: the program's recent lists (its open button's
// ".lna" files); null: none.
bool RunLayerNameAttrDialog(CDrawDoc& doc, LayerNameAttrList& list, RecentLists* recent,
                            QWidget* parent);
// The document's distinct non-empty layer names, from layer 255 down.
QStringList DocumentLayerNames(const CDrawDoc& doc);

}  // namespace tv
