#pragma once
// "フォルダを検索" (F4): the folders below a place that directly hold an
// option file of the current kind ("JW_OPT3*.DAT" for kind 2), hidden
// folders and files included.  The walk runs on a worker thread with a
// stop flag; links to folders are not followed and every folder is entered
// once (device, inode), so loops end.  A modeless window made once.
#include <QDialog>
#include <QSize>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace orvix {

class CFindFolderDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFindFolderDlg(QWidget* parent = nullptr);
  ~CFindFolderDlg() override;

  // Shows folder in the place box (no trailing '/' unless it is the root);
  // clears the status text when there are no results.
  void SetStartPlace(const std::string& folder);
  void OnSearchStart();
  void OnSearchStop();
  void OnGoToFolder();
  void OnBrowse();
  bool Searching() const { return worker_.joinable() && !done_; }
  // Lets events through until the running search ended (tests).
  bool WaitForSearch(int timeoutMs);
  // The window's outer size (for its stored position).
  QSize WindowSize() const { return frameGeometry().size(); }
  const std::string& Pattern() const { return pattern_; }

  QComboBox* PlaceBox() const { return place_; }
  QListWidget* Results() const { return list_; }
  QLabel* Status() const { return status_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stopBtn_; }
  QPushButton* GoButton() const { return go_; }

  // Hooks: the current kind 0..3, the switch to a found folder, messages
  // (message 182) and the folder picker; replaceable by tests.
  std::function<int()> currentKind;
  std::function<void(const std::string& folder)> goToFolder;
  std::function<void(const QString&)> message;
  std::function<QString(const QString& start)> pickFolder;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  struct Shared {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::string status;
    std::vector<std::string> found;
    bool finished = false;
  };
  void Join();
  void OnFinished();
  void PollStatus();

  QComboBox* place_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* go_ = nullptr;
  QPushButton* stopBtn_ = nullptr;
  QTimer* poll_ = nullptr;
  std::string pattern_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  bool done_ = true;
};

// The states of the favourite commands: adding while fewer than 16 are
// kept, organising while any is kept.
bool AddFavoriteEnabled(int count);
bool OrganizeFavoritesEnabled(int count);

// "フォルダを作成": asks a name (placed 2 pixels right of and below the
// folder pane's top-left corner) and makes the folder inside parentFolder;
// message 189 when it cannot.  The made folder, or empty.
std::string RunMakeFolderDialog(QWidget* folderPane, const std::string& parentFolder,
                                const std::function<void(const QString&)>& message = {});
// "お気に入りの整理" over the favourites list; the index of a double-clicked
// entry, or -1.
int RunFavoritesDialog(QWidget* parent, std::vector<std::string>& favorites);

}  // namespace orvix
