#pragma once
// The keypad sheet "数値キー": the place-value pages mm, cm and m
// (CMmkeyPage, CCmkeyPage, CMkeyPage, templates 427-429) and the
// calculator page, or the short form with the mm page and the calculator.
// InstallKeypadWindows() fills the launchers' hooks (number_keypad.h) with
// these windows.
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

#include "cad/engine/unit_keypad.h"
#include "cad/shell/widgets/dialog_base.h"

class QPushButton;
class QTabWidget;

namespace tv {

class CCalcDisplay;
class CCalucPage;

// One place-value page; unit 0 mm, 1 cm, 2 m.
class CUnitKeyPage : public QWidget {
  Q_OBJECT
 public:
  CUnitKeyPage(int unit, QWidget* parent = nullptr);
  UnitKeypad& Keypad() { return pad_; }
  CCalcDisplay* Display() const { return display_; }
  // Runs the key of a command id: place keys, 1019 "±", 1020 "C", 1025
  // "，"; false for another id.
  bool Command(int id);
  // The page being left and OK: the result into g_KeypadText and the
  // page's unit into g_LengthUnit.
  bool OnKillActive();
  void Redraw();

 private:
  UnitKeypad pad_;
  CCalcDisplay* display_;
  QPushButton* pairKey_ = nullptr;
};

class CMmkeyPage : public CUnitKeyPage {
  Q_OBJECT
 public:
  explicit CMmkeyPage(QWidget* parent = nullptr) : CUnitKeyPage(0, parent) {}
};
class CCmkeyPage : public CUnitKeyPage {
  Q_OBJECT
 public:
  explicit CCmkeyPage(QWidget* parent = nullptr) : CUnitKeyPage(1, parent) {}
};
class CMkeyPage : public CUnitKeyPage {
  Q_OBJECT
 public:
  explicit CMkeyPage(QWidget* parent = nullptr) : CUnitKeyPage(2, parent) {}
};

// The sheet "数値キー".  full: pages mm, cm, m, calculator; else mm and the
// calculator.  A page is left (its result out) when another tab is chosen
// and on OK.
class CNumKeySheet : public CBaseDialog {
  Q_OBJECT
 public:
  CNumKeySheet(bool full, int startPage, QWidget* parent = nullptr);
  QTabWidget* Tabs() const { return tabs_; }
  CCalucPage* Calculator() const { return calc_; }
  void accept() override;
  // Runs modally: 1 for OK, 2 otherwise.
  int Run();

 private:
  void LeavePage(int index);

  QTabWidget* tabs_;
  CCalucPage* calc_;
  int current_ = -1;
  int result_ = 2;
};

int RunFullKeypadSheet(int startPage);
int RunShortKeypadSheet(int startPage);

// Sets g_KeypadWindows to the sheet and the calculator dialog (refresh:
// the application's number format update) and switches the key-unit
// dialogs' keypad buttons over to them.
void InstallKeypadWindows(std::function<void()> refresh);
// Clears those hooks again (the keypad buttons are then disabled).
void UninstallKeypadWindows();

}  // namespace tv
