#pragma once
// The dialogs of external programs and external transformations:
//  - CExecuteBatDlg (561): the program's caption, its description (1289),
//    the argument line (combo 1598, filled with the typed-string history)
//    and "開く(&O)..." (1285), which opens the program file in the text
//    editor;
//  - CExeoptDlg (572 "起動オプション"): a prompt (1027) and a text answer
//    (1289), with "終了(&X)" (1465);
//  - CExeoptSelDlg (574 "起動オプション選択"): a caption (1027) and the
//    items (combo 1090) of a choice text "caption|item|item…", with
//    "終了(&X)";
//  - the window that shows a program running (ShowExtRunProgress).
// Texts pass in and out as CP932.
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tv {

class CExecuteBatDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CExecuteBatDlg(const std::string& caption, const std::string& description,
                 const std::vector<std::string>& history, QWidget* parent = nullptr);
  // The argument line shown first, and the one typed (CP932).
  void SetArguments(const std::string& text);
  std::string Arguments() const;
  // "開く(&O)...": opens the program file for reading or editing.
  std::function<void()> openEditor;

 private:
  QComboBox* args_;
  QPlainTextEdit* description_;
};

class CExeoptDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CExeoptDlg(const std::string& prompt, QWidget* parent = nullptr);
  std::string Answer() const;
  bool Quit() const { return quit_; }
  // IME flag: the input method is asked for while the answer is typed.
  void SetImeWanted(bool on);

 private:
  QLineEdit* answer_;
  bool quit_ = false;
};

class CExeoptSelDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CExeoptSelDlg(const std::string& text, QWidget* parent = nullptr);
  int Selected() const;
  bool Quit() const { return quit_; }
  // The caption and the items of a choice text (leading blanks of items
  // dropped; a '|' at the very end adds no item).
  static void SplitChoice(const std::string& text, std::string* caption,
                          std::vector<std::string>* items);

 private:
  QComboBox* items_;
  bool quit_ = false;
};

// The small modal window of a program that runs longer than a moment:
// "<file name> を実行しています…" (file name UTF-8), a busy bar and
// "キャンセル"; the button, Esc and closing the window call cancel.
// Returns the function that takes the window away (cancel is not called
// after it).
std::function<void()> ShowExtRunProgress(QWidget* parent, const std::string& fileName,
                                         std::function<void()> cancel);

}  // namespace tv
