/*
 * Filters the application's events and turns an Esc in the frame's own widgets into a call of
 * endCommand. The filter picks out Esc presses without Ctrl or Alt, FrameTakesEscape judges them
 * by the parent chain of the focus, and a key that is taken is consumed. The frame is the filter's
 * QObject parent, so the filter is destroyed with it.
 */
#include "cad/shell/frame/frame_escape.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tv {

namespace {

class FrameEscapeFilter : public QObject {
 public:
  FrameEscapeFilter(QWidget* frame, const QWidget* view, std::function<void()> endCommand)
      : QObject(frame), frame_(frame), view_(view), endCommand_(std::move(endCommand)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Escape || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return false;
    // The key is judged once, where it is delivered first: at the focus.
    QWidget* focus = QApplication::focusWidget();
    if (o != focus || !FrameTakesEscape(frame_, view_, focus)) return false;
    if (endCommand_) endCommand_();
    return true;
  }

 private:
  QPointer<QWidget> frame_;
  QPointer<const QWidget> view_;
  std::function<void()> endCommand_;
};

}  // namespace

bool FrameTakesEscape(const QWidget* frame, const QWidget* view, const QWidget* focus) {
  if (!frame || !focus || QApplication::activePopupWidget() || QApplication::activeModalWidget())
    return false;
  if (view && (focus == view || view->isAncestorOf(focus))) return false;
  const QWidget* below = nullptr;
  // Climbs from the focus towards the frame; below is the widget just left, which shows whether
  // the path came through a viewport. A dialog met before the frame keeps its Esc.
  for (const QWidget* w = focus; w; below = w, w = w->parentWidget()) {
    if (w == frame) return true;
    if (qobject_cast<const QDialog*>(w)) return false;
    // An item view's in-place editor (a child of its viewport) keeps its
    // Esc to close the edit.
    if (const auto* items = qobject_cast<const QAbstractItemView*>(w))
      if (below && below == items->viewport() && focus != below) return false;
  }
  // The top was reached without meeting the frame, so the focus is in another window.
  return false;
}

void InstallFrameEscape(QWidget* frame, const QWidget* view, std::function<void()> endCommand) {
  if (!frame || !qApp) return;
  qApp->installEventFilter(new FrameEscapeFilter(frame, view, std::move(endCommand)));
}

}  // namespace tv
