/*
 * Asks for a display magnification as a whole percentage and shows the size of a screen below it.
 * The constructor builds the widgets and connects OK to accept(), which reads the spin box's text
 * through ParsePercent. A good value goes into percent_ and closes the dialog; a bad one brings up
 * RangeMessage and leaves it open. Until then percent_ keeps the constructor's value, so Percent()
 * after a cancel gives the starting magnification.
 */
#include "cad/shell/dialogs/zoom_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace tv {

CViewPerDlg::CViewPerDlg(int percent, QWidget* parent)
    : CBaseDialog(603, parent), percent_(percent) {
  setWindowTitle(QStringLiteral("表示倍率"));
  auto* top = new QVBoxLayout(this);

  auto* row = new QHBoxLayout;
  spin_ = new QSpinBox(this);
  spin_->setObjectName(QStringLiteral("1359"));
  // The range is checked on OK so that a value outside it gets the message.
  spin_->setRange(0, 999999);
  spin_->setValue(percent);
  auto* label = new QLabel(QStringLiteral("倍率(&S):"), this);
  label->setBuddy(spin_);
  row->addWidget(label);
  row->addWidget(spin_, 1);
  row->addWidget(new QLabel(QStringLiteral("%"), this));
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad->setObjectName(QStringLiteral("1265"));
  // Push buttons in a dialog are auto-default, so without this Enter would press the keypad button
  // while it has the focus.
  keypad->setAutoDefault(false);
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad, &QPushButton::clicked, this, [this] {
    if (g_OpenKeypadForItem)
      if (auto* edit = spin_->findChild<QLineEdit*>()) g_OpenKeypadForItem(edit, this, nullptr);
  });
  row->addWidget(keypad);
  top->addLayout(row);

  auto* screen = new QGroupBox(QStringLiteral("画面ｻｲｽﾞ"), this);
  auto* screenLayout = new QVBoxLayout(screen);
  // The dialog is not on a screen yet, so the parent's screen is measured; without a parent it is
  // the primary one.
  screen_ = new QLineEdit(ScreenSizeText(parent), screen);
  screen_->setObjectName(QStringLiteral("1052"));
  screenLayout->addWidget(screen_);
  top->addWidget(screen);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CViewPerDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
}

QString CViewPerDlg::ScreenSizeText(const QWidget* w) {
  QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!s) return {};
  const double ratio = s->devicePixelRatio();
  // Qt reports geometry in device-independent pixels, so the ratio brings back physical ones: a
  // width of 1280 at ratio 1.5 gives 1920.
  const int px = static_cast<int>(std::lround(s->geometry().width() * ratio));
  const int py = static_cast<int>(std::lround(s->geometry().height() * ratio));
  const QSizeF mm = s->physicalSize();
  char buf[128];
  std::snprintf(buf, sizeof buf, "%d x %d : %.1f x %.1f mm", px, py, mm.width(), mm.height());
  return QString::fromLatin1(buf);
}

QString CViewPerDlg::RangeMessage() {
  return QStringLiteral("%1 から %2 までの整数を入力してください。")
      .arg(kMinPercent)
      .arg(kMaxPercent);
}

// Surrounding blanks are dropped and both limits count as valid: " 10 " gives 10, while "9",
// "12.5" and an empty text fail. *out is written only on success.
bool CViewPerDlg::ParsePercent(const QString& text, int* out) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok || v < kMinPercent || v > kMaxPercent) return false;
  *out = v;
  return true;
}

void CViewPerDlg::accept() {
  int v = 0;
  // The text is parsed instead of value(), because an emptied field can leave the last valid
  // number in value().
  if (!ParsePercent(spin_->text(), &v)) {
    if (showMessage) showMessage(RangeMessage());
    else QMessageBox::warning(this, windowTitle(), RangeMessage());
    spin_->setFocus();
    spin_->selectAll();
    return;
  }
  percent_ = v;
  QDialog::accept();
}

}  // namespace tv
