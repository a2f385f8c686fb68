#pragma once
// The code dialogs of the one-line text entry in Qt: the grids of code
// buttons (style 649, special characters 650, equal distribution 651,
// equal reduction 652, properties 646), the sheet "埋め込み文字（Jww互換）"
// with its pages 648, 645 and 647, and the link dialog 654.  The data and
// the choice logic are cad/annotation/text_code_dlgs.h; a click on a code
// button closes the dialog with the chosen string.
#include <QString>

#include <string_view>

#include "cad/annotation/text_code_dlgs.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/property_sheet.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace tv {

// The items of a code dialog laid out in a grid (group boxes for the
// items' groups).  Buttons and the list are named "code<i>" by their item
// index; a click on a button stores its result in the data and signals.
class CTextCodeGrid : public QWidget {
  Q_OBJECT
 public:
  CTextCodeGrid(CTextCodeGridData& data, QWidget* parent = nullptr);
  // The button whose shown caption is shownCp932, or null.
  QAbstractButton* Button(std::string_view shownCp932) const;
  // The "%fn" list of the file-name page, or null.
  QComboBox* Choice() const { return choice_; }

 signals:
  void chosen();

 private:
  CTextCodeGridData& data_;
  QComboBox* choice_ = nullptr;
};

// A code dialog: the grid and the closing button "閉じる".
class CTextCodeDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CTextCodeDlg(CTextCodeGridData& data, QWidget* parent = nullptr);
  CTextCodeGrid* Grid() const { return grid_; }

 private:
  CTextCodeGrid* grid_;
};

// A page of the embedded-text sheet.
class CTextCodePage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CTextCodePage(CTextCodeGridData& data, QWidget* parent = nullptr);
  CTextCodeGrid* Grid() const { return grid_; }

 private:
  CTextCodeGrid* grid_;
};

// The sheet "埋め込み文字（Jww互換）": opened on data.activePage; a chosen code
// closes it; the page shown last is stored back in data.activePage.
class CTextEmbedSheet : public CClosePropertySheet {
  Q_OBJECT
 public:
  CTextEmbedSheet(CTextEmbedSheetData& data, QWidget* parent = nullptr);
  CTextCodePage* Page(int i) const { return pages_[i]; }

 private:
  CTextEmbedSheetData& data_;
  CTextCodePage* pages_[3];
};

// 654 "リンク文字".
class CTextLinkDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CTextLinkDlg(CTextLinkDlgData& data, QWidget* parent = nullptr);
  QLineEdit* LabelEdit() const { return label_; }
  QLineEdit* TargetEdit() const { return target_; }
  QMenu* LinkMenu() const { return menu_; }
  // OK: a label and a target are required (beep and focus on the empty
  // one); the data takes the result.
  void accept() override;

 private:
  void AppendMenuItem(int i);
  void Browse();
  CTextLinkDlgData& data_;
  QLineEdit* label_;
  QLineEdit* target_;
  QToolButton* more_;
  QMenu* menu_;
};

// Each runs its dialog modally: kTextCodeIdOk or kTextCodeIdCancel.
int RunTextCodeDialog(CTextCodeGridData& data, QWidget* parent);
int RunTextEmbedSheetDialog(CTextEmbedSheetData& data, QWidget* parent);
int RunTextLinkDialog(CTextLinkDlgData& data, QWidget* parent);

// Fills the hooks of TextCodeDlgs(): the dialogs over parent, the file
// dialog of the link dialog's "参照(&B)..." and the toolkit's beep.
void InstallTextCodeDialogs(QWidget* parent);

}  // namespace tv
