/*
 * Builds the modal number sheet out of place-value pages and a calculator page, and hooks it into
 * the program's keypad launchers. A button press goes through Command into the page's UnitKeypad,
 * which holds the number being entered, and Redraw then shows it. A page hands its number out in
 * OnKillActive, which LeavePage calls when another tab is chosen and when OK is pressed. Run turns
 * result_ into 1 or 2, so result_ has to be set before the dialog closes.
 */
#include "cad/shell/dialogs/keypad_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/calculator_dlg.h"
#include "cad/shell/dialogs/calculator_display.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "platform/cp932.h"

namespace tv {

namespace {

QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }

// unit indexes the array without a check, so it must be 0, 1 or 2.
const char* PageCaption(int unit) {
  static const char* const kCaptions[] = {"ｍｍ", "ｃｍ", "ｍ"};
  return kCaptions[unit];
}

}  // namespace

CUnitKeyPage::CUnitKeyPage(int unit, QWidget* parent) : QWidget(parent), pad_(unit) {
  // The object name is the page's template number: unit 0 gives "427", unit 2 gives "429".
  setObjectName(QString::number(427 + pad_.Unit()));
  setWindowTitle(QString::fromUtf8(PageCaption(pad_.Unit())));
  auto* outer = new QVBoxLayout(this);
  display_ = new CCalcDisplay(this);
  display_->setMinimumSize(260, 44);
  outer->addWidget(display_);
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  outer->addLayout(grid);
  for (int i = 0; i < pad_.RowCount(); ++i) {
    for (int d = 0; d < 10; ++d) {
      // A row covers ten consecutive ids starting at its firstId; Command later passes the same id
      // to KeyId.
      const int id = pad_.RowAt(i).firstId + d;
      auto* b = new QPushButton(QString::fromStdString(pad_.KeyText(i, d)), this);
      b->setObjectName(QString::number(id));
      b->setAutoDefault(false);
      // A key takes no focus, so clicking it leaves the keyboard focus where it was.
      b->setFocusPolicy(Qt::NoFocus);
      b->setMinimumWidth(52);
      connect(b, &QPushButton::clicked, this, [this, id] { Command(id); });
      grid->addWidget(b, i, d);
    }
  }
  struct Key {
    int id;
    const char* text;
  };
  const Key keys[] = {{1019, "±"}, {1020, "C"}, {1025, "，"}};
  int col = 0;
  for (const Key& k : keys) {
    auto* b = new QPushButton(QString::fromUtf8(k.text), this);
    b->setObjectName(QString::number(k.id));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // Copied because the click handler outlives the local keys array that k refers to.
    const int id = k.id;
    connect(b, &QPushButton::clicked, this, [this, id] { Command(id); });
    grid->addWidget(b, pad_.RowCount(), col, 1, 2);
    // Each key spans two columns of the ten above, so the three start at columns 0, 2 and 4.
    col += 2;
    if (k.id == 1025) pairKey_ = b;
  }
  Redraw();
}

// An id that the pad does not know returns false and skips the redraw.
bool CUnitKeyPage::Command(int id) {
  if (id == 1019) pad_.KeySign();
  else if (id == 1020) pad_.KeyClear();
  else if (id == 1025) {
    pad_.KeyPair();
    // The caption is read back from the pad after KeyPair, so the two cannot drift apart.
    pairKey_->setText(pad_.PairMode() ? QStringLiteral("CC") : QStringLiteral("，"));
  } else if (!pad_.KeyId(id)) return false;
  Redraw();
  return true;
}

bool CUnitKeyPage::OnKillActive() {
  UnitKeypadResultOut(pad_, g_LengthUnit);
  return true;
}

void CUnitKeyPage::Redraw() {
  display_->Show(FromCp932(pad_.DisplayText()), pad_.PairMode(), FromCp932(pad_.PairPrefix()),
                 false);
}

CNumKeySheet::CNumKeySheet(bool full, int startPage, QWidget* parent)
    : CBaseDialog(full ? 441 : 617, parent) {
  setWindowTitle(QStringLiteral("数値キー"));
  auto* v = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  v->addWidget(tabs_);
  const int units = full ? 3 : 1;
  for (int u = 0; u < units; ++u) {
    auto* page = new CUnitKeyPage(u, tabs_);
    tabs_->addTab(page, page->windowTitle());
  }
  calc_ = new CCalucPage(tabs_);
  tabs_->addTab(calc_, calc_->windowTitle());
  // When the calculator ends the sheet, its own result is stored and QDialog::accept is called
  // past the override, so LeavePage does not run.
  calc_->endOwner = [this](int r) {
    result_ = r;
    if (r == 1) QDialog::accept();
    else reject();
  };
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  QPushButton* cancel = box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  for (QPushButton* b : {ok, cancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(box, &QDialogButtonBox::accepted, this, &CNumKeySheet::accept);
  connect(box, &QDialogButtonBox::rejected, this, &CNumKeySheet::reject);
  v->addWidget(box);
  // An out-of-range page opens the nearest tab: with four tabs, 9 opens tab 3.
  tabs_->setCurrentIndex(std::clamp(startPage, 0, tabs_->count() - 1));
  current_ = tabs_->currentIndex();
  tabs_->currentWidget()->setFocus();
  // Connected after the start page is set, so opening on another tab does not count as leaving
  // page 0. When the signal arrives the tabs already show the new page, hence current_ for the old
  // one.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    LeavePage(current_);
    current_ = index;
    if (QWidget* w = tabs_->widget(index)) w->setFocus();
  });
}

void CNumKeySheet::LeavePage(int index) {
  QWidget* w = tabs_->widget(index);
  if (auto* u = qobject_cast<CUnitKeyPage*>(w)) u->OnKillActive();
  else if (auto* c = qobject_cast<CCalucPage*>(w)) c->OnKillActive();
}

void CNumKeySheet::accept() {
  LeavePage(tabs_->currentIndex());
  result_ = 1;
  QDialog::accept();
}

int CNumKeySheet::Run() {
  DoModal();
  return result_ == 1 ? 1 : 2;
}

int RunFullKeypadSheet(int startPage) {
  CNumKeySheet sheet(true, startPage, QApplication::activeWindow());
  return sheet.Run();
}

int RunShortKeypadSheet(int startPage) {
  CNumKeySheet sheet(false, startPage, QApplication::activeWindow());
  return sheet.Run();
}

void InstallKeypadWindows(std::function<void()> refresh) {
  g_KeypadWindows.runFullSheet = RunFullKeypadSheet;
  g_KeypadWindows.runShortSheet = RunShortKeypadSheet;
  g_KeypadWindows.runCalculator = [] { return RunCalculatorDialog(QApplication::activeWindow()); };
  g_KeypadWindows.updateNumberFormat = std::move(refresh);
  InstallNumberKeypad();
}

// Also clears g_OpenKeypadForItem, which is not one of the g_KeypadWindows hooks.
void UninstallKeypadWindows() {
  g_KeypadWindows.runFullSheet = nullptr;
  g_KeypadWindows.runShortSheet = nullptr;
  g_KeypadWindows.runCalculator = nullptr;
  g_KeypadWindows.updateNumberFormat = nullptr;
  g_OpenKeypadForItem = nullptr;
}

}  // namespace tv
