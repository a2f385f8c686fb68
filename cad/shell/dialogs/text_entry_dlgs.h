#pragma once
// The text entry windows over the logic of cad/annotation/text_entry.h: the
// one-line entry (439 "文字"), the multi-line entry (421 "複数行文字"), the
// replacement string (461 "置換え文字") and the search and replacement
// strings (462 "文字列の置換え"); the outside text editor and the input
// method of the main window.
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

#include "cad/annotation/text_entry.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class QAction;

namespace tv {

class CText1Window : public CBaseDialog {
  Q_OBJECT
 public:
  CText1Window(CText1Dlg& data, QWidget* parent = nullptr);
  CText1Dlg& Data() { return data_; }
  QComboBox* Combo() const { return combo_; }
  QListWidget* Words() const { return words_; }
  QAction* Action(int idc) const;
  // Tests answer the word-file dialog (unset: a file dialog).
  std::function<QString()> chooseWordFile;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void FromData();  // the data's text into the combo, all selected
  void UpdateStates();
  void FillWords();
  void OnComboEdited(const QString& t);
  void OnOpenWords();
  void EndWith(int result);

  CText1Dlg& data_;
  QComboBox* combo_ = nullptr;
  QListWidget* words_ = nullptr;
  QCheckBox* wordCheck_ = nullptr;
  QLabel* count_ = nullptr;
  QToolBar* bar1_ = nullptr;
  QToolBar* bar2_ = nullptr;
  QToolButton* open_ = nullptr;
  bool filling_ = false;
};

class CTextnWindow : public CBaseDialog {
  Q_OBJECT
 public:
  CTextnWindow(CTextnDlg& data, QWidget* parent = nullptr);
  QPlainTextEdit* Edit() const { return edit_; }
  QAction* Action(int idc) const;
  // Tests answer the file dialogs (unset: file dialogs).
  std::function<QString()> chooseOpenFile;
  std::function<QString()> chooseSaveFile;
  void OnOpen();
  void OnSave();
  void OnEditor();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void ToEdit();
  CTextnDlg& data_;
  QPlainTextEdit* edit_ = nullptr;
  QToolBar* bar_ = nullptr;
  bool filling_ = false;
};

class CTextrWindow : public CBaseDialog {
  Q_OBJECT
 public:
  CTextrWindow(CTextrDlg& data, QWidget* parent = nullptr);
  QComboBox* Combo() const { return combo_; }
  void accept() override;

 private:
  CTextrDlg& data_;
  QComboBox* combo_ = nullptr;
};

class CTextRepWindow : public CBaseDialog {
  Q_OBJECT
 public:
  CTextRepWindow(CTextRepDlg& data, QWidget* parent = nullptr);
  QComboBox* SearchCombo() const { return search_; }
  QComboBox* ReplaceCombo() const { return replace_; }
  void accept() override;

 private:
  CTextRepDlg& data_;
  QComboBox* search_ = nullptr;
  QComboBox* replace_ = nullptr;
};

// The outside editor's command: the words of $VISUAL, else of $EDITOR,
// else the Exec line of the desktop entry xdg-mime names as the default for
// text/plain (field codes removed).  Empty when there is none.
QStringList TextEditorCommand();
// Starts the editor on file with an argument list (no shell) and waits for
// it to end; false when it could not be started.
bool RunTextEditor(const std::filesystem::path& file);

// The input method of the application's focus window.
class QtTextIme : public TextImeWindow {
 public:
  bool IsOpen() const override;
  void SetOpen(bool open) override;
};

// Installs the four windows, the editor, beep, messages and the input
// method into TextEntry(); parent owns the windows.
void InstallTextEntryDialogs(QWidget* parent);

}  // namespace tv
