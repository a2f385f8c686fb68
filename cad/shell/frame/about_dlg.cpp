/*
 * Shows the about box and reacts to its link, its update button and F1. The constructor creates
 * the labels and buttons, taking the link's address and the update check from Help(). OnInitDialog
 * then enlarges the version line and, under a raised interface scale, redraws the picture, so it
 * relies on the labels the constructor made. Clicks on the link arrive through eventFilter, and
 * keys go to the help lookup before the base dialog.
 */
#include "cad/shell/frame/about_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "cad/shell/frame/help.h"
#include "cad/shell/frame/ui_globals.h"

namespace tv {

namespace {

// The about box's picture: the program's name on a drawing-sheet band.
QPixmap AboutPicture(double scale) {
  // All sizes derive from the scale, so a larger picture is drawn anew and stays sharp instead of
  // being stretched: scale 1.5 gives 360 x 96 pixels.
  const int w = static_cast<int>(240 * scale), h = static_cast<int>(64 * scale);
  QPixmap pm(w, h);
  pm.fill(Qt::white);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0, 64, 160), 2 * scale));
  g.drawRect(QRectF(2 * scale, 2 * scale, w - 4 * scale, h - 4 * scale));
  // Seven vertical lines split the width into eighths, at x = 30, 60 and so on to 210 for a width
  // of 240. They start at 3 * scale, the inner edge of the frame, whose pen of width 2 * scale is
  // centred on 2 * scale. The name is drawn last so that it lies over them.
  for (int i = 1; i < 8; ++i) {
    const double x = w * i / 8.0;
    g.setPen(QPen(QColor(200, 215, 240), 1));
    g.drawLine(QPointF(x, 3 * scale), QPointF(x, h - 3 * scale));
  }
  QFont f = g.font();
  f.setPixelSize(static_cast<int>(30 * scale));
  f.setBold(true);
  g.setFont(f);
  g.setPen(QColor(0, 64, 160));
  g.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Tevara7"));
  return pm;
}

}  // namespace

QString CAboutDlg::VersionLine(const QString& version) {
  return QStringLiteral("Version ") + version;
}

CAboutDlg::CAboutDlg(const QString& version, const QString& copyright, QWidget* parent)
    : CBaseDialog(kTemplate, parent) {
  setWindowTitle(QStringLiteral("バージョン情報"));
  setObjectName(QStringLiteral("CAboutDlg"));
  // White background and black static texts; the link is blue.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("128"));
  const QIcon appIcon = QApplication::windowIcon();
  // Without an application icon the style's standard computer icon fills the place.
  icon->setPixmap(appIcon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32)
                                   : appIcon.pixmap(32));
  picture_ = DlgControl(new QLabel(this), kPicture);
  picture_->setPixmap(AboutPicture(1.0));
  version_ = DlgControl(new QLabel(VersionLine(version), this), kVersion);
  copyright_ = DlgControl(new QLabel(copyright, this), kCopyright);
  link_ = DlgControl(new QLabel(QString::fromStdString(Help().makerSiteAddress), this), kSiteLink);
  QPalette lp = link_->palette();
  lp.setColor(QPalette::WindowText, QColor(0, 0, 255));
  link_->setPalette(lp);
  link_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the dialog watches the link's mouse events itself in
  // eventFilter.
  link_->installEventFilter(this);
  auto* ok = DlgControl(new QPushButton(QStringLiteral("OK"), this), 1);
  ok->setDefault(true);
  update_ = DlgControl(new QPushButton(QStringLiteral("ｱｯﾌﾟﾃﾞｰﾄ(&U)"), this), kUpdate);
  update_->setEnabled(static_cast<bool>(Help().checkForUpdate));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(update_, &QPushButton::clicked, this, &CAboutDlg::OnUpdate);

  auto* texts = new QVBoxLayout;
  texts->addWidget(version_);
  texts->addWidget(copyright_);
  texts->addWidget(link_);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(update_);
  buttons->addStretch(1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(picture_, 0, 0, 1, 3, Qt::AlignHCenter);
  grid->addWidget(icon, 1, 0, Qt::AlignTop);
  grid->addLayout(texts, 1, 1);
  grid->addLayout(buttons, 1, 2);
  // The fixed-size constraint keeps the box at its layout's size hint, so it grows by itself when
  // OnInitDialog sets a larger font or picture, and the user cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::OnInitDialog() {
  // The version line: the dialog's font, 3 pixels taller and bold.
  QFont f = font();
  // pixelSize() is -1 for a font sized in points. In that case 2.25 points are added, which equal
  // 3 pixels at 96 dpi.
  if (f.pixelSize() > 0) f.setPixelSize(f.pixelSize() + 3);
  else f.setPointSizeF(f.pointSizeF() + 2.25);
  f.setWeight(QFont::Bold);
  version_->setFont(f);
  // Under a raised interface scale the picture grows with it, centred.
  if (g_UiScale > 1.0) picture_->setPixmap(AboutPicture(g_UiScale));
}

void CAboutDlg::OnUpdate() {
  if (!Help().checkForUpdate) return;
  // A non-zero result closes the box as OK would; zero leaves it open.
  if (Help().checkForUpdate(true) != 0) accept();
}

void CAboutDlg::OnSiteLink() {
  ShellOpenUrl(QUrl(QString::fromStdString(Help().makerSiteAddress)));
}

bool CAboutDlg::eventFilter(QObject* o, QEvent* e) {
  if (o == link_ && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    OnSiteLink();
    // Returning true ends the handling of this release; other events, including other mouse
    // buttons, go on to the base class.
    return true;
  }
  return CBaseDialog::eventFilter(o, e);
}

void CAboutDlg::keyPressEvent(QKeyEvent* e) {
  // A key that the help lookup takes stops here. The rest must reach the base class, or the dialog
  // would lose its usual keys such as Escape.
  if (HelpOnF1(e->key(), static_cast<unsigned>(kTemplate))) return;
  CBaseDialog::keyPressEvent(e);
}

}  // namespace tv
