#include "cad/shell/frame/splash_wnd.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace tv {
namespace {
constexpr int kClientWidth = 400;
constexpr QSize kPictureSize(360, 160);
}  // namespace

QPixmap ProductPicture(QSize size) {
  QPixmap p(size);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grad(0, 0, 0, size.height());
  grad.setColorAt(0, QColor(0x1E, 0x4E, 0x8C));
  grad.setColorAt(1, QColor(0x3C, 0x8C, 0xC8));
  g.fillRect(p.rect(), grad);
  // A drawing sheet with a few lines, and the product name.
  const double s = size.width() / 360.0;
  g.setPen(QPen(QColor(255, 255, 255, 90), 1.2 * s));
  for (int i = 0; i < 6; ++i)
    g.drawLine(QPointF((200 + i * 24) * s, 20 * s), QPointF((140 + i * 36) * s, 150 * s));
  g.drawEllipse(QPointF(300 * s, 60 * s), 34 * s, 34 * s);
  QFont f = g.font();
  f.setPixelSize(static_cast<int>(44 * s));
  f.setBold(true);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRectF(20 * s, 40 * s, 300 * s, 70 * s), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Tevara7"));
  f.setPixelSize(static_cast<int>(14 * s));
  f.setBold(false);
  g.setFont(f);
  g.drawText(QRectF(22 * s, 104 * s, 300 * s, 24 * s), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("2D CAD"));
  return p;
}

QSize CSplashWnd::FitPicture(QSize picture, int clientWidth) {
  if (picture.width() <= 0 || clientWidth - picture.width() <= 2) return picture;
  return QSize(clientWidth, picture.height() * clientWidth / picture.width());
}

// The splash stays out of the window manager's hands: a window it manages
// would be the main window's relative there, and a window manager that
// guards the focus (openbox) then keeps the main window of a program just
// started behind the program the user started it from.
CSplashWnd::CSplashWnd(const QString& version, const QString& notice)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("Splash401"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);

  // The picture is scaled to the client width when it is narrower.
  const QSize pic = FitPicture(kPictureSize, kClientWidth);
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("1029"));
  picture_->setPixmap(ProductPicture(pic));
  picture_->setGeometry(0, 0, pic.width(), pic.height());
  version_ = new QLabel(QStringLiteral("Version ") + version, this);
  version_->setObjectName(QStringLiteral("1027"));
  version_->setGeometry(12, pic.height() + 8, kClientWidth - 24, 20);
  notice_ = new QLabel(notice, this);
  notice_->setObjectName(QStringLiteral("1028"));
  notice_->setGeometry(12, pic.height() + 30, kClientWidth - 24, 20);
  resize(kClientWidth, pic.height() + 58);
  // Centred on the screen.
  if (QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

CSplashWnd::~CSplashWnd() { timer_.stop(); }

bool CSplashWnd::CreateSplash(bool fadeAvailable) {
  layered_ = fadeAvailable;
  show();
  return true;
}

void CSplashWnd::StartCloseTimer(bool fade) {
  timer_.stop();
  if (!fade) {
    layered_ = false;
    interval_ = 600;
  } else if (layered_) {
    fadeCounter_ = 150;
    interval_ = 60;
  } else {
    interval_ = 1200;
  }
  timer_.start(interval_, this);
}

void CSplashWnd::OnTimerTick() {
  if (layered_ && fadeCounter_ != 0) {
    fadeCounter_ -= 5;
    if (fadeCounter_ >= 100) return;
    opacity_ = fadeCounter_ * 255 / 100;
    setWindowOpacity(opacity_ / 255.0);
    return;
  }
  timer_.stop();
  if (onClose) onClose();
}

void CSplashWnd::timerEvent(QTimerEvent* e) {
  if (e->timerId() == timer_.timerId()) OnTimerTick();
  else QWidget::timerEvent(e);
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), Qt::white);
  g.setPen(QColor(0x80, 0x80, 0x80));
  g.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tv
