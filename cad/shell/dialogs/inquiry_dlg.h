#pragma once
// "測定" (440): the result window of every measurement and tally — up to
// four tabs of editable text, the value list behind ">" / ">>", 記憶, 文字,
// 保存 (".txt" / ".csv", written atomically) and 有効桁.
#include <QRect>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/commands/measure_texts.h"
#include "cad/shell/widgets/dialog_base.h"

class QPushButton;
class QTabBar;
class QPlainTextEdit;

namespace tv {

struct MeasSettings;
struct OptionValues;

class CInqueryDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // d is read at the start and receives the answers (remember, command,
  // text to place).
  explicit CInqueryDlg(InquiryData& d, QWidget* parent = nullptr);

  // The texts of the tabs as they stand (edits kept).
  std::vector<std::string> TabTexts();
  // What "文字(&T)..." hands on: the selected text, else every tab's text
  // joined with CR LF.
  std::string TextToPlace();
  // Writes the selected text (or the joined tabs) to the file, one line per
  // CR; false when it could not be written.
  bool SaveText(const std::filesystem::path& file);
  // Chooses value i of the ">" list (what its menu does).
  void ChooseValue(int i);

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* RememberButton() const { return remember_; }
  QPushButton* TextButton() const { return text_; }
  QPushButton* ValueButton() const { return value_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* DigitsButton() const { return digits_; }
  QTabBar* Tabs() const { return tabs_; }
  QPlainTextEdit* Edit() const { return edit_; }

  // Test seams: the save file chooser and the digits dialog.
  std::function<std::filesystem::path()> chooseSaveFile;
  std::function<bool()> runDigitsDialog;
  // The option values whose digits the bars show (null: none).
  OptionValues* barValues = nullptr;
  // The number settings the digits dialog edits (null: no digits dialog).
  MeasSettings* measSettings = nullptr;

 protected:
  void OnInitDialog() override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void OnTabChanged(int index);
  void OnRemember();
  void OnText();
  void OnValue();
  void OnSave();
  void OnDigits();

  InquiryData& d_;
  std::vector<std::string> texts_;  // CP932, the tabs' texts
  int current_ = 0;
  QTabBar* tabs_;
  QPlainTextEdit* edit_;
  QPushButton *ok_, *cancel_, *remember_, *text_, *value_, *save_, *digits_;
};

class DrawSession;
class CDrawApp;

// The measuring commands' windows in the program: the result window, the
// text find dialog of the text tally, part comments, the document's name,
// the typed history; and the context menu's "図形情報".
void InstallMeasureDialogs(DrawSession& session, std::function<void(const std::string&)> addTyped,
                           QWidget* parent);

// The significant-digits dialog (584) over the number settings m; true on
// OK.  bars: the option values whose digits the bars show (null: none).
bool RunMeasureDigitsDialog(QWidget* parent, MeasSettings& m, OptionValues* bars);

// Runs the window for d (the program's hook of the measuring commands);
// kInquiryOk or kInquiryCancel.  bars: as RunMeasureDigitsDialog's; meas:
// the number settings its digits button edits (null: none).
int RunInquiryDialog(InquiryData& d, QWidget* parent, OptionValues* bars = nullptr,
                     MeasSettings* meas = nullptr);

}  // namespace tv
