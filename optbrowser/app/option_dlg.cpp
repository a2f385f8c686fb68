/*
 * Lets the user pick the application's look and applies it to the running program. COptionDlg
 * turns a look number into a radio button and a scheme and back again, and reports the user's
 * choices through onLookChange. LookController connects that hook to SetApplicationLook, which
 * sets style and palette, derives the colour set and passes it to the panes through optional
 * hooks. OnViewOptions keeps the look from before the dialog, so that cancel can apply it again.
 */
#include "optbrowser/app/option_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "browser/app/shell_utils.h"

namespace orvix {
namespace {

// Red sits in the high byte: 0x336699 gives 51, 102, 153. Hex packs the same order and drops
// alpha, so the two are inverses for opaque colours.
QColor Rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
std::uint32_t Hex(const QColor& c) {
  return (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
         static_cast<std::uint32_t>(c.blue());
}

// Button order of the dialog: look 0 first, as the buttons are numbered.
const char* const kLookNames[6] = {"Windows 2000(&1)", "Office XP(&2)", "Windows XP(&3)",
                                   "Office 2003(&4)",  "VS 2005(&5)",   "Office 2007(&6)"};

}  // namespace

COptionDlg::COptionDlg(int look, bool largeButtons, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("オプション"));
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("画面のデザイン"), this);
  auto* grid = new QGridLayout(group);
  buttons_ = new QButtonGroup(this);
  for (int i = 0; i < 6; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(kLookNames[i]), group);
    buttons_->addButton(b, i);
    grid->addWidget(b, i, 0, 1, 2);
  }
  auto* schemeLabel = new QLabel(QStringLiteral("配色(&C):"), group);
  scheme_ = new QComboBox(group);
  scheme_->addItems({QStringLiteral("Blue"), QStringLiteral("Black"), QStringLiteral("Silver"),
                     QStringLiteral("Aqua")});
  schemeLabel->setBuddy(scheme_);
  grid->addWidget(schemeLabel, 6, 0);
  grid->addWidget(scheme_, 6, 1);
  top->addWidget(group);
  large_ = new QCheckBox(QStringLiteral("ﾂｰﾙﾊﾞｰを大きなﾎﾞﾀﾝにする(&B)"), this);
  top->addWidget(large_);
  top->addWidget(lm::OkCancel(this));

  // The controls are filled before the signals are connected, so opening the dialog applies and
  // stores nothing.
  int button = 0, scheme = 0;
  ButtonsFromLook(look, button, scheme);
  buttons_->button(button)->setChecked(true);
  scheme_->setCurrentIndex(scheme);
  scheme_->setEnabled(button == 5);
  large_->setChecked(largeButtons);
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int) { OnLookChange(); });
  connect(scheme_, &QComboBox::activated, this, [this](int) { OnLookChange(); });
}

// checkedId is -1 while no button is checked; that reads as button 0.
int COptionDlg::Button() const { return std::max(0, buttons_->checkedId()); }
int COptionDlg::Scheme() const { return std::max(0, scheme_->currentIndex()); }
bool COptionDlg::LargeButtons() const { return large_->isChecked(); }

void COptionDlg::OnLookChange() {
  scheme_->setEnabled(Button() == 5);
  if (onLookChange) onLookChange(Look());
}

// Looks 0 to 4 get black text, looks from 5 on the theme's own text colour. Roles not set here
// keep the value of the standard palette.
QPalette PaletteOfLook(int look, const QPalette& standard) {
  const LookTheme t = ThemeOfLook(look);
  QPalette p = standard;
  p.setColor(QPalette::Window, Rgb(t.window));
  p.setColor(QPalette::Button, Rgb(t.button));
  p.setColor(QPalette::Base, Rgb(t.base));
  p.setColor(QPalette::Highlight, Rgb(t.highlight));
  p.setColor(QPalette::WindowText, Rgb(look >= 5 ? t.text : 0));
  p.setColor(QPalette::ButtonText, Rgb(look >= 5 ? t.text : 0));
  return p;
}

SystemColors SystemColorsOf(const QPalette& palette, int look) {
  SystemColors s;
  s.window = Hex(palette.color(QPalette::Base));
  s.windowText = Hex(palette.color(QPalette::Text));
  s.buttonFace = Hex(palette.color(QPalette::Button));
  s.inactiveCaption = Hex(palette.color(QPalette::Inactive, QPalette::Mid));
  s.inactiveCaptionText = Hex(palette.color(QPalette::Inactive, QPalette::WindowText));
  s.themeText = ThemeOfLook(look).text;
  return s;
}

void LookController::SetInitialLook(int look) { look_ = std::clamp(look, 0, kLookCount - 1); }

void LookController::SetApplicationLook(int look) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A negative look leaves look_ alone; one beyond the last is held at kLookCount - 1.
  if (look >= 0) look_ = std::clamp(look, 0, kLookCount - 1);
  // The style comes first, because the palette below is built over the standard palette of the
  // style in force. A running Fusion style is kept.
  if (!QApplication::style() || QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const QPalette pal = PaletteOfLook(look_, QApplication::style()->standardPalette());
  QApplication::setPalette(pal);
  // The hooks below hand out colors_, so it has to be computed before they run.
  colors_ = ColorSetOfLook(look_, SystemColorsOf(pal, look_));
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
  if (treeColor) treeColor(colors_);
  if (listColor) listColor(colors_);
  if (previewColor) previewColor(colors_);
  // While the option dialog is open this stores every look clicked, not just the final one.
  if (look >= 0 && storeLook) storeLook(look_);
  QApplication::restoreOverrideCursor();
}

bool LookController::OnViewOptions(QWidget* parent) {
  const int before = look_;
  COptionDlg dlg(look_, largeButtons_, parent);
  dlg.onLookChange = [this](int look) { SetApplicationLook(look); };
  const int result = execDialog ? execDialog(dlg) : dlg.exec();
  if (result != QDialog::Accepted) {
    // Applying the earlier look also stores it again, replacing what the clicks in the dialog
    // stored.
    if (look_ != before) SetApplicationLook(before);
    return false;
  }
  if (dlg.LargeButtons() != largeButtons_) {
    largeButtons_ = dlg.LargeButtons();
    if (applyLargeButtons) applyLargeButtons(largeButtons_);
  }
  return true;
}

}  // namespace orvix
