/*
 * Shows a small modeless window with a running count while a long operation works on the same
 * thread. The operation calls Start and SetSource, then IsCancelled again and again, and finally
 * Stop. Poll, driven by the timer and by IsCancelled, shows the window once the delay is over and
 * refreshes it afterwards. Meanwhile an application-wide event filter keeps input from the main
 * window.
 */
#include "browser/app/counter_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace lm {

namespace {
// Counts from the first call, so only differences between two readings mean anything.
qint64 SteadyMs() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.elapsed();
}
}  // namespace

CCounterDlg::CCounterDlg(QWidget* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(mainWindow) {
  setObjectName(QStringLiteral("counterDlg"));
  setWindowTitle(QStringLiteral("検索中..."));
  setModal(false);
  setWindowOpacity(229.0 / 255.0);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  icon_ = new QLabel(this);
  icon_->setFixedSize(32, 32);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("counterCaption"));
  caption_->setMinimumWidth(180);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("counterValue"));
  auto* texts = new QVBoxLayout;
  texts->addWidget(caption_);
  texts->addWidget(count_);
  top->addWidget(icon_);
  top->addLayout(texts, 1);
  lay->addLayout(top);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  lay->addWidget(line);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel->setObjectName(QStringLiteral("counterCancel"));
  connect(cancel, &QPushButton::clicked, this, &CCounterDlg::reject);
  lay->addWidget(cancel, 0, Qt::AlignRight);
  timer_ = new QTimer(this);
  timer_->setInterval(200);
  connect(timer_, &QTimer::timeout, this, &CCounterDlg::Poll);
  clock = SteadyMs;
  ToggleIcon();
}

// Takes the filter off even when Stop was not called.
CCounterDlg::~CCounterDlg() { Block(false); }

// Input is blocked at once, though the window appears only after the delay: 2 seconds at clock
// 5000 gives due time 7000.
void CCounterDlg::Start(int seconds) {
  cancelled_ = false;
  shown_ = false;
  armed_ = true;
  due_ = clock() + qint64(seconds) * 1000;
  timer_->start();
  Block(true);
}

// The counter is kept as a pointer and read at each refresh, so it must stay valid while polling
// goes on. The full caption goes into the tool tip, since the label may be shortened.
void CCounterDlg::SetSource(const QString& caption, const long* counter) {
  caption_->setText(fontMetrics().elidedText(caption, Qt::ElideRight, std::max(caption_->width(), 180)));
  caption_->setToolTip(caption);
  counter_ = counter;
}

QString CCounterDlg::CounterText() const { return count_->text(); }
QString CCounterDlg::CaptionText() const { return caption_->toolTip(); }

void CCounterDlg::Poll() {
  if (!armed_) return;
  const qint64 now = clock();
  if (now < due_) return;
  count_->setText(counter_ ? QString::number(*counter_) : QString());
  if (shown_) {
    ToggleIcon();
  } else {
    if (main_) {
      // The size must be settled before it is used for centring.
      adjustSize();
      const QRect r = main_->frameGeometry();
      move(r.center() - rect().center());
    }
    show();
    raise();
    shown_ = true;
  }
  // Counted from now, so a late poll does not cause a burst of refreshes.
  due_ = now + 1000;
}

void CCounterDlg::ToggleIcon() {
  iconToggle_ ^= 1;
  const QIcon ic = style()->standardIcon(iconToggle_ ? QStyle::SP_BrowserReload : QStyle::SP_FileDialogContentsView);
  icon_->setPixmap(ic.pixmap(32, 32));
}

// Pumping events here lets the timer, repaints and the cancel button work during the operation.
// Once cancelled it stops pumping.
bool CCounterDlg::IsCancelled() {
  Poll();
  if (!cancelled_) {
    // A quit request met while pumping ends the operation as a cancel.
    const bool temporary = !blocked_;
    if (temporary) qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (temporary) qApp->removeEventFilter(this);
  }
  return cancelled_;
}

void CCounterDlg::Stop() {
  armed_ = false;
  timer_->stop();
  Block(false);
  hide();
}

// Only marks the cancel and hides; the main window stays blocked until Stop.
void CCounterDlg::reject() {
  QApplication::beep();
  cancelled_ = true;
  hide();
}

void CCounterDlg::Block(bool on) {
  // Ignoring a repeated state keeps installing and removing the filter in pairs.
  if (!main_ || blocked_ == on) return;
  blocked_ = on;
  if (on) qApp->installEventFilter(this);
  else qApp->removeEventFilter(this);
}

bool CCounterDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit) {
    cancelled_ = true;
    // Swallowed, so the application keeps running while the operation winds up.
    return true;
  }
  if (blocked_ && main_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel: case QEvent::Shortcut:
      case QEvent::ShortcutOverride: {
        auto* w = qobject_cast<QWidget*>(watched);
        // Input for the main window's widgets waits; the counter's own cancel works.
        if (w && w->window() == main_) return true;
        break;
      }
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace lm
