#pragma once
// The calculator of the number keypad: the page "電卓" of the sheet
// "数値キー" (CCalucPage, template 441), the smaller page (CCalucMiniPage,
// template 617) and the dialog that hosts it alone (CCalucDlg, template
// 618).  Both pages run a CalcEngine; keys are buttons named by their
// command ids, and the keyboard works as the accelerators of the pages.
#include <QString>
#include <QWidget>

#include <functional>

#include "cad/engine/calculator.h"
#include "cad/shell/widgets/dialog_base.h"

class QAbstractButton;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv {

class CCalcDisplay;

class CCalucBasePage : public QWidget {
  Q_OBJECT
 public:
  // small: the page of the calculator-only dialog.
  CCalucBasePage(bool small, QWidget* parent = nullptr);

  CalcEngine& Engine() { return calc_; }
  CCalcDisplay* Display() const { return display_; }
  // Runs the key of a command id (the table of the page's keys); false for
  // an id that is no key of the page.
  bool Command(int id);
  // The page being left and OK: the result into g_KeypadText; unless
  // g_CalcOnly, g_LengthUnit is raised by 100.
  bool OnKillActive();
  // Shows the engine's state.
  void Redraw();

  // Asked to end the window that holds the page: 1 OK, 2 cancel.
  std::function<void(int)> endOwner;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QPushButton* AddKey(int id, const QString& text);
  void ShowRecallMenu();
  void ToggleCalcOnly();

  bool small_;
  CalcEngine calc_;
  CCalcDisplay* display_;
  QLineEdit* copyEdit_;
  QPushButton* pairKey_ = nullptr;
  QToolButton* calcOnly_ = nullptr;
};

class CCalucPage : public CCalucBasePage {
  Q_OBJECT
 public:
  explicit CCalucPage(QWidget* parent = nullptr) : CCalucBasePage(false, parent) {}
};

class CCalucMiniPage : public CCalucBasePage {
  Q_OBJECT
 public:
  explicit CCalucMiniPage(QWidget* parent = nullptr) : CCalucBasePage(true, parent) {}
};

// Template 618 "数値キー": the small calculator page alone.
class CCalucDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CCalucDlg(QWidget* parent = nullptr);
  CCalucMiniPage* Page() const { return page_; }
  void accept() override;

 private:
  CCalucMiniPage* page_;
};

// Runs CCalucDlg modally: 1 for OK, 2 otherwise.
int RunCalculatorDialog(QWidget* parent = nullptr);

}  // namespace tv
