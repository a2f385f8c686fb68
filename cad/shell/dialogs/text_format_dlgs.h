#pragma once
// The text settings sheet "文字の設定": the format page (template 422
// "文字属性") with its add and edit dialog (425) and move dialog (700), and
// the text settings page (424 "文字情報").
#include <QString>

#include <functional>
#include <string>

#include "cad/annotation/text_format_commands.h"
#include "cad/annotation/text_formats.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/property_sheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace tv {

class DrawSession;
class EngineHost;

// The general text settings the text settings page edits.
struct TextInfoValues {
  double angle = 0;  // default text angle, degrees
  double lineSpacing = 0;  // default line spacing, mm
  int origin = 0;  // 9-position alignment code 0-8
  bool halveHalfWidthSpacing = false;
  bool syllabaryOrder = false;  // word list in syllabary order
  bool adjustAngleOnMove = false;  // text angles adjusted by move and copy
};

// What the sheet needs from the program around it.
struct TextSheetContext {
  int initialFormat = 0;  // the row selected when the format page opens
  // Stores the format page's selection when the sheet closes (OK or cancel).
  std::function<void(int)> storeSelection;
  // The general settings (both pages only); read and written by the page.
  TextInfoValues* info = nullptr;
  // Yes/no question; tests replace it (default: a message box).
  std::function<bool(const QString&)> ask;
};

// Add and edit dialog (template 425).
class CFormatAddDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // adding: the "all fonts" check box is disabled.
  CFormatAddDlg(const TextFormatValues& values, bool adding, QWidget* parent = nullptr);
  const TextFormatValues& Values() const { return values_; }
  bool AllFonts() const;
  // OK: numbers out of range beep and focus the first bad field.
  void accept() override;
  QLineEdit* HeightEdit() const { return height_; }
  QLineEdit* WidthEdit() const { return width_; }
  QLineEdit* SpacingEdit() const { return spacing_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void ChooseFont();
  TextFormatValues values_;
  QLineEdit* height_;
  QLineEdit* width_;
  QLineEdit* spacing_;
  QRadioButton* vertical_;
  QPushButton* font_;
  QCheckBox* allFonts_;
  QLineEdit* lastFocus_ = nullptr;
};

// Move dialog (template 700 "文字属性の移動").
class CFormatMoveDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CFormatMoveDlg(const TextFormatPage& page, QWidget* parent = nullptr);
  // The chosen destination index, -1 none.
  int Destination() const { return dest_; }
  QComboBox* Targets() const { return targets_; }

 private:
  void Chosen(int row);
  const TextFormatPage& page_;
  QComboBox* targets_;
  QLabel* use_;
  QLabel* sizes_;
  QPushButton* ok_ = nullptr;
  int dest_ = -1;
};

// Format page (template 422).
class CFormatPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CFormatPage(CDrawDoc& doc, bool moveAndInsert, TextSheetContext& ctx, QWidget* parent = nullptr);
  TextFormatPage& Model() { return model_; }
  QTreeWidget* List() const { return list_; }
  void Refill();
  bool InsertRequested() const { return insert_; }
  // The dialogs the buttons open; tests replace them.
  std::function<bool(TextFormatValues&, bool adding, bool* allFonts)> runAddDlg;
  std::function<int()> runMoveDlg;  // the destination index, -1 cancelled

  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnUnused();
  void OnMove();

 signals:
  void closeSheet(bool insert);

 private:
  void UpdateButtons();
  TextFormatPage model_;
  TextSheetContext& ctx_;
  QTreeWidget* list_;
  QPushButton* add_;
  QPushButton* edit_;
  QPushButton* delete_;
  QPushButton* unused_;
  QPushButton* move_ = nullptr;
  QPushButton* insert_button_ = nullptr;
  bool insert_ = false;
  bool filling_ = false;
};

// Text settings page (template 424).
class CTextInfoPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CTextInfoPage(TextInfoValues& values, QWidget* parent = nullptr);
  // Checks and stores the values; false after a beep with the bad field
  // focused.
  bool Leave();
  QComboBox* AngleCombo() const { return angle_; }
  QComboBox* SpacingCombo() const { return spacing_; }
  QCheckBox* HalveCheck() const { return halve_; }

 private:
  TextInfoValues& values_;
  QComboBox* angle_;
  QComboBox* spacing_;
  QButtonGroup* origin_;
  QCheckBox* halve_;
  QCheckBox* syllabary_;
  QCheckBox* adjust_;
};

// The sheet "文字の設定" in the given mode; returns how it closed.
TextSheetResult RunTextSettingsSheet(CDrawDoc& doc, TextSheetMode mode, TextSheetContext& ctx,
                                     QWidget* parent);

// The program settings the text settings page reads and stores (null: kept
// in values only).
struct TextInfoStore {
  int* halveHalfWidthSpacing = nullptr;
  int* syllabaryOrder = nullptr;
  int* adjustAngleOnMove = nullptr;
  int* dimensionFormat = nullptr;  // the format number of dimension values
  // The page's values kept between openings by the frame (null: by the
  // session's sheet hook).
  TextInfoValues* values = nullptr;
};

// Installs the sheet and the template insertion as the hooks of the
// session's text-format commands.
void InstallTextFormatDialogs(DrawSession& session, EngineHost& host, QWidget* parent,
                              TextInfoStore store = {});

}  // namespace tv
