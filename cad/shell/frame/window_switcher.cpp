/*
 * Switches between running instances through an InstanceLink. ShowWindowSwitcher makes a fresh
 * dialog; DoModal has Prepare load the instances into a SwitcherList and then runs the dialog. Key
 * events reach OnTab, which moves the selection, and OnKeyUp, which activates the chosen instance
 * and closes. done_ keeps OnKeyUp from acting twice and is not reset, so a dialog serves for one
 * showing.
 */
#include "cad/shell/frame/window_switcher.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tv {

SwitcherList::SwitcherList(std::vector<InstanceInfo> entries) {
  if (entries.size() < 2) return;
  entries_ = std::move(entries);
  // The walk follows the order of use: entry 1 is the instance used
  // before this one.
  selected_ = 1;
}

void SwitcherList::Next() {
  if (entries_.empty()) return;
  // With three entries the selection runs 1, 2, 0, 1.
  selected_ = (selected_ + 1) % static_cast<int>(entries_.size());
}

const InstanceInfo* SwitcherList::Chosen() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<std::size_t>(selected_)];
}

QString InstanceTitle(const QString& windowTitle, const QString& program) {
  const QString suffix = QStringLiteral(" - ") + program;
  QString t = windowTitle;
  // Qt's placeholder for the modified mark is dropped first; "plan.tvd[*] - Tevara7" becomes
  // "plan.tvd".
  t.remove(QStringLiteral("[*]"));
  if (t.endsWith(suffix)) t.chop(suffix.size());
  return t;
}

CNextDrawDlg::CNextDrawDlg(InstanceLink& link, QWidget* parent)
    : CBaseDialog(kTemplate, parent), link_(link) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("CNextDrawDlg"));
  listCtrl_ = DlgControl(new QListWidget(this), kList);
  listCtrl_->setSortingEnabled(false);
  listCtrl_->setFocusPolicy(Qt::NoFocus);
  listCtrl_->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(6, 6, 6, 6);
  lay->addWidget(listCtrl_);
  ctrlHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0; };
}

bool CNextDrawDlg::Prepare() {
  list_ = SwitcherList(link_.Instances());
  listCtrl_->clear();
  if (list_.Empty()) return false;
  const QIcon icon = QApplication::windowIcon();
  for (const InstanceInfo& i : list_.Entries()) {
    const QString text = i.title.isEmpty() ? QStringLiteral("Tevara7") : i.title;
    auto* item = new QListWidgetItem(icon, text, listCtrl_);
    if (i.minimized) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  listCtrl_->setCurrentRow(list_.Selected());
  const int rows = listCtrl_->count();
  // At most twelve rows count for the height. With 3 rows of 20 pixels and a frame of 1 it is 60 +
  // 2 + 4 = 66.
  listCtrl_->setFixedSize(
      360, std::min(rows, 12) * listCtrl_->sizeHintForRow(0) + 2 * listCtrl_->frameWidth() + 4);
  return true;
}

int CNextDrawDlg::DoModal() {
  if (!Prepare()) return QDialog::Accepted;
  PrepareTemplate();
  return exec();
}

void CNextDrawDlg::showEvent(QShowEvent* e) {
  CBaseDialog::showEvent(e);
  grabKeyboard();
  // A Ctrl released before the grab sent its key release elsewhere, so its state is asked once the
  // event loop runs; otherwise the list would stay open.
  QTimer::singleShot(0, this, [this] {
    if (!done_ && ctrlHeld && !ctrlHeld()) OnKeyUp();
  });
}

void CNextDrawDlg::OnTab() {
  list_.Next();
  listCtrl_->setCurrentRow(list_.Selected());
}

void CNextDrawDlg::OnKeyUp() {
  if (done_) return;
  done_ = true;
  if (isVisible()) releaseKeyboard();
  // chosen points into list_, so the list may be emptied only after Activate.
  if (const InstanceInfo* chosen = list_.Chosen()) link_.Activate(chosen->id);
  list_ = SwitcherList({});
  accept();
}

bool CNextDrawDlg::event(QEvent* e) {
  // Tab is caught here because QWidget::event would use it to move the focus.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      OnTab();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      // Marks the dialog finished, so that releasing Ctrl after Escape activates nothing.
      done_ = true;
      releaseKeyboard();
      reject();
      return true;
    }
  } else if (e->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab's own release and auto-repeat must not end the walk while Ctrl is down.
    if (!k->isAutoRepeat() && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
      OnKeyUp();
      return true;
    }
    return true;
  }
  return CBaseDialog::event(e);
}

void ActivateProgramWindow(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->showNormal();
  }
  window->raise();
  window->activateWindow();
}

void ShowWindowSwitcher(InstanceLink& link, QWidget* parent) {
  CNextDrawDlg dlg(link, parent);
  dlg.DoModal();
}

}  // namespace tv
