/*
 * Runs the folder search window and two small favourites and folder-making dialogs. A search walks
 * the tree on a worker thread that shares one mutex-guarded Shared block with the window: the
 * worker writes its progress and results there, a timer copies the progress to the status line,
 * and a call queued to the GUI thread ends the search through OnFinished. The main window is
 * disabled from OnSearchStart until OnFinished or the destructor enables it again. Stopping only
 * raises a flag, so buttons and results change when the worker has really ended.
 */
#include "optbrowser/app/find_folder_dlg.h"

#include <sys/stat.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "browser/app/viewer_dialogs.h"
#include "browser/core/find_files.h"
#include "optbrowser/app/ui_commands.h"
#include "optbrowser/core/opt_list_rules.h"
#include "optbrowser/core/option_settings.h"

namespace orvix {

CFindFolderDlg::CFindFolderDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("フォルダを検索"));
  setModal(false);
  auto* top = new QVBoxLayout(this);
  auto* placeRow = new QHBoxLayout;
  auto* placeLabel = new QLabel(QStringLiteral("探す場所:"), this);
  place_ = new QComboBox(this);
  place_->setEditable(true);
  place_->setCompleter(nullptr);
  place_->setInsertPolicy(QComboBox::InsertAlphabetically);
  place_->setCompleter(nullptr);  // a typed place is taken as typed
  place_->addItem(QStringLiteral("/"));
  place_->addItem(QDir::homePath());
  // The insert policy governs entries the user types; addItem just appends, so the two starting
  // entries are sorted by hand.
  place_->model()->sort(0);
  place_->setMinimumWidth(260);
  browse_ = new QPushButton(QStringLiteral("..."), this);
  browse_->setFixedWidth(24);
  placeRow->addWidget(placeLabel);
  placeRow->addWidget(place_, 1);
  placeRow->addWidget(browse_);
  top->addLayout(placeRow);
  list_ = new QListWidget(this);
  list_->setSortingEnabled(true);
  top->addWidget(list_, 1);
  status_ = new QLabel(this);
  status_->setMinimumWidth(200);
  top->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(QStringLiteral("検索開始(&I)"), this);
  start_->setDefault(true);
  go_ = new QPushButton(QStringLiteral("ﾌｫﾙﾀﾞ(&F)"), this);
  go_->setEnabled(false);
  stopBtn_ = new QPushButton(QStringLiteral("検索終了(&P)"), this);
  stopBtn_->setEnabled(false);
  buttons->addWidget(start_);
  buttons->addWidget(go_);
  buttons->addWidget(stopBtn_);
  top->addLayout(buttons);

  poll_ = new QTimer(this);
  poll_->setInterval(100);
  connect(poll_, &QTimer::timeout, this, [this] { PollStatus(); });
  connect(start_, &QPushButton::clicked, this, [this] { OnSearchStart(); });
  connect(stopBtn_, &QPushButton::clicked, this, [this] { OnSearchStop(); });
  connect(go_, &QPushButton::clicked, this, [this] { OnGoToFolder(); });
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnGoToFolder(); });

  // Default hooks. currentKind and goToFolder get none here, so their users test them for being
  // empty.
  message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  pickFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("フォルダの参照"), start);
  };
}

CFindFolderDlg::~CFindFolderDlg() {
  // The flag comes before Join, which would otherwise wait for the whole walk. The queued finish
  // call does nothing once the dialog is gone, so a main window still disabled by a running search
  // is enabled here.
  if (shared_) shared_->stop = true;
  Join();
  if (!done_ && parentWidget()) parentWidget()->window()->setEnabled(true);
}

void CFindFolderDlg::Join() {
  if (worker_.joinable()) worker_.join();
}

void CFindFolderDlg::SetStartPlace(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  place_->setEditText(QString::fromStdString(f));
  // With a search running the list is empty as well, so the text goes too, until the next
  // PollStatus tick writes it again.
  if (list_->count() == 0) status_->clear();
}

void CFindFolderDlg::OnSearchStart() {
  if (Searching()) return;
  const std::string place = lm::NormalizePlace(place_->currentText().toStdString());
  if (place.empty()) {
    if (message) message(QStringLiteral("探す場所を入力して下さい。"));
    return;
  }
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier worker
  // is joined first.
  Join();
  pattern_ = ListPatternOfKind(currentKind ? currentKind() : 0);
  list_->clear();
  go_->setEnabled(false);
  start_->setEnabled(false);
  stopBtn_->setEnabled(true);
  status_->clear();
  done_ = false;
  // No other command of the program runs while the walk goes on.
  if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
    main->setEnabled(false);
    // Disabling a widget also disables its children, this dialog included; without this the stop
    // button could not be pressed.
    setEnabled(true);
  }
  // A fresh block for each search: a stop flag raised earlier cannot end the new walk, and the
  // pointer tells a late finish call which search it belongs to.
  shared_ = std::make_shared<Shared>();
  auto shared = shared_;
  // The worker gets copies and the shared block, so it reads no member of the dialog while the GUI
  // thread may change it.
  const std::string pattern = pattern_;
  QPointer<CFindFolderDlg> self(this);
  worker_ = std::thread([shared, pattern, place, self] {
    std::vector<std::string> found;
    lm::FindFoldersMatching(
        place, pattern, true, [&] { return shared->stop.load(); },
        [&](const std::string& folderPattern) {
          std::lock_guard<std::mutex> lock(shared->mutex);
          shared->status = folderPattern;
          if (!shared->status.empty() && shared->status.back() == '*') shared->status += ".*";
        },
        found);
    {
      // The walk fills a local list without the lock; it is handed over in one step together with
      // finished.
      std::lock_guard<std::mutex> lock(shared->mutex);
      shared->found = std::move(found);
      shared->finished = true;
    }
    // Widgets may only be touched on the GUI thread, so the end is queued to the application
    // object, which lives there. The dialog may be gone by then, or hold another search, hence
    // both tests.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, shared] {
          if (self && self->shared_ == shared) self->OnFinished();
        },
        Qt::QueuedConnection);
  });
  poll_->start();
}

void CFindFolderDlg::PollStatus() {
  if (!shared_) return;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  // Once finished is set the last text stays until OnFinished puts the result there.
  if (!shared_->finished) status_->setText(QString::fromStdString(shared_->status));
}

void CFindFolderDlg::OnFinished() {
  poll_->stop();
  // Posting this call was the worker's last step, so the wait is short.
  Join();
  done_ = true;
  if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->setEnabled(true);
  std::vector<std::string> found;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    found = shared_->found;
  }
  for (const auto& f : found) list_->addItem(QString::fromStdString(f));
  start_->setEnabled(true);
  stopBtn_->setEnabled(false);
  if (list_->count() > 0) {
    status_->setText(QStringLiteral(" %1 個のﾌｫﾙﾀﾞが見つかりました。").arg(list_->count()));
    // The list sorts itself, so row 0 is the first folder in sort order, not the first one found.
    list_->setCurrentRow(0);
    go_->setEnabled(true);
  } else {
    status_->setText(QStringLiteral(" ﾌｫﾙﾀﾞは見つかりません。"));
  }
}

bool CFindFolderDlg::WaitForSearch(int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done_ && t.elapsed() < timeoutMs) {
    // done_ is set by the queued OnFinished, so sleeping alone would never see the end; events
    // have to run. With no search started done_ is already true and the loop is skipped.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return done_;
}

void CFindFolderDlg::OnSearchStop() {
  if (shared_) shared_->stop = true;
}

void CFindFolderDlg::OnGoToFolder() {
  QListWidgetItem* item = list_->currentItem();
  if (!item || !goToFolder) return;
  goToFolder(item->text().toStdString());
}

void CFindFolderDlg::OnBrowse() {
  if (!pickFolder) return;
  const QString dir = pickFolder(place_->currentText());
  if (!dir.isEmpty()) SetStartPlace(dir.toStdString());
}

void CFindFolderDlg::closeEvent(QCloseEvent* e) {
  OnSearchStop();
  if (parentWidget()) parentWidget()->window()->activateWindow();
  QDialog::closeEvent(e);
}

void CFindFolderDlg::reject() {
  // Esc: the focus goes back to the main window and this one hides; a
  // running search ends with what it found.
  OnSearchStop();
  if (parentWidget()) parentWidget()->window()->activateWindow();
  hide();
}

bool AddFavoriteEnabled(int count) { return count < kMaxFavorites; }
bool OrganizeFavoritesEnabled(int count) { return count != 0; }

std::string RunMakeFolderDialog(QWidget* folderPane, const std::string& parentFolder,
                                const std::function<void(const QString&)>& message) {
  lm::CMakeFolderDlg dlg(folderPane);
  dlg.setWindowTitle(QStringLiteral("フォルダを作成"));
  if (folderPane) dlg.move(folderPane->mapToGlobal(QPoint(2, 2)));
  if (dlg.exec() != QDialog::Accepted) return {};
  std::string path = parentFolder;
  // "/a" and "b" give "/a/b", "/" and "b" give "/b"; an empty parent also counts as the root.
  if (path.empty() || path.back() != '/') path += '/';
  path += dlg.Name().toStdString();
  // Makes the last folder of the path only, with 0777 cut down by the umask. A missing parent, an
  // existing name or a lack of rights all end in the same message and an empty result.
  if (mkdir(path.c_str(), 0777) != 0) {
    const QString text = QStringLiteral("フォルダが作成できませんでした。");
    if (message) message(text);
    else QMessageBox::warning(folderPane, QStringLiteral("Orvix7"), text);
    return {};
  }
  return path;
}

int RunFavoritesDialog(QWidget* parent, std::vector<std::string>& favorites) {
  lm::CFavoriteDlg dlg(favorites, parent);
  dlg.setWindowTitle(QStringLiteral("お気に入りの整理"));
  dlg.exec();
  // The result of exec() is not looked at; the choice is what the dialog reports, however it was
  // closed.
  return dlg.Chosen();
}

}  // namespace orvix
