#include "launcher/frame_fit.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace cw::launcher {

namespace {

constexpr char kWatchName[] = "cwFrameFitWatch";

// Lives as a child of the window it watches; deletes itself when done.
class FrameFitWatch : public QObject {
 public:
  FrameFitWatch(QWidget& window, FramePlacer place, int patienceMs)
      : QObject(&window), window_(&window), place_(std::move(place)), patienceMs_(patienceMs) {
    setObjectName(QLatin1String(kWatchName));
    window.installEventFilter(this);
    clock_.start();
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, [this] { Check(); });
    poll_.start();
    Check();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == window_) {
      switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
          // The frame is known once the event has been handled.
          QTimer::singleShot(0, this, [this] { Check(); });
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  void Finish() {
    done_ = true;
    poll_.stop();
    if (window_) window_->removeEventFilter(this);
    deleteLater();
  }

  void Check() {
    if (done_) return;
    if (!window_) return Finish();
    QWidget& w = *window_;
    if (w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
      return Finish();
    const qint64 now = clock_.elapsed();
    const bool patient = now <= patienceMs_;
    // Not framed yet: no window manager, or one that has not come to it.
    const QMargins frame = w.isVisible() ? FrameMargins(w) : QMargins();
    if (frame.isNull()) {
      if (!patient) Finish();
      return;
    }
    QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect work = s->availableGeometry();
    const QRect outer = w.frameGeometry();
    if (work.contains(outer)) {
      // Found inside by itself, the window manager's placement (or the
      // user's) stands.  A placement the watch asked for is reported at
      // once, before the window manager has carried it out, and one still
      // placing the window may put it back where it first meant to: the
      // frame is watched until the patience runs out.
      if (asked_ == 0 || !patient) Finish();
      return;
    }
    // The window manager may take a while to carry out a placement: ask
    // again only when the window still sits where it was asked to leave.
    if (asked_ > 0 && outer == lastOuter_ && now - askedAt_ < 500) return;
    if (asked_ >= kMaxAsks) return Finish();
    const QRect target = place_ ? place_(work, outer) : FitFrameRect(work, outer);
    ++asked_;
    askedAt_ = now;
    lastOuter_ = outer;
    w.setGeometry(target.marginsRemoved(frame));
  }

  // A window manager that never carries out a placement is asked this many
  // times, half a second apart at the least; one slowed by a busy machine
  // answers within them.  Each placement the watch asks for counts, also
  // when the window manager carried out the one before.
  static constexpr int kMaxAsks = 40;

  QPointer<QWidget> window_;
  FramePlacer place_;
  int patienceMs_;
  QElapsedTimer clock_;
  QTimer poll_;
  bool done_ = false;
  int asked_ = 0;
  qint64 askedAt_ = 0;
  QRect lastOuter_;
};

}  // namespace

QRect FitFrameRect(const QRect& work, const QRect& frame) {
  QRect r = frame;
  r.setWidth(std::min(r.width(), work.width()));
  r.setHeight(std::min(r.height(), work.height()));
  r.moveLeft(std::clamp(r.left(), work.left(), work.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), work.top(), work.bottom() + 1 - r.height()));
  return r;
}

QMargins FrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

void FitFrameWhenFramed(QWidget& window, FramePlacer place, int patienceMs) {
  if (!window.isWindow()) return;
  if (window.findChild<FrameFitWatch*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly)) return;
  new FrameFitWatch(window, std::move(place), patienceMs);
}

}  // namespace cw::launcher
