#pragma once
// The page of preview panes in the frame's pane area: the files of the
// current folder that have a preview, laid out in the layout's grid (1, 4,
// 9, 16, 25 or the chosen columns x rows), one PvView each, turned page by
// page.  Keeps the selection of files until the file list owns it.
#include <QStringList>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browser/app/pv_view.h"
#include "browser/core/pane_grid.h"
#include "browser/preview/pv_load.h"

class QGridLayout;
class QPagedPaintDevice;

namespace lm {

class CViewerApp;
class CCounterDlg;

class PvPanePage : public QWidget {
  Q_OBJECT
 public:
  explicit PvPanePage(CViewerApp& app, QWidget* parent = nullptr);
  ~PvPanePage() override;

  // Lists the folder's files and shows the page holding the selected file
  // (the first one when none is selected).
  void ShowFolder(const QString& folder);
  // Shows files[first ..] in the layout's panes: the hook the file list
  // and paging drive.
  void ShowFiles(const std::vector<std::string>& files, int first);
  // The same with the counter window armed for delay seconds; false when
  // its cancel ended the build (the pages of a print job).  Without
  // details the captions get no size, date or icon (the print list).
  bool BuildPage(const std::vector<std::string>& files, int first, int delay, bool details = true);
  // A print job rebuilds the panes page by page: page turns, jumps and
  // reloads asked for meanwhile are ignored.
  void SetPrinting(bool on) { printing_ = on; }
  bool Printing() const { return printing_; }
  // -1 previous page, +1 next page.
  void TurnPage(int direction);
  // Rebuilds the current page (a new layout).
  void Reload();
  // A file to select when its folder is shown (the start argument).
  void SetStartFile(const std::string& path) { startFile_ = path; }

  int PaneCount() const { return static_cast<int>(views_.size()); }
  PvView* Pane(int i) const { return i >= 0 && i < PaneCount() ? views_[i] : nullptr; }
  int First() const { return first_; }
  const std::vector<std::string>& Files() const { return files_; }
  std::set<int>& Selection() { return selected_; }
  // Selects every file of the folder (not just the page's).
  void SelectAll();

  // Prints the page's panes into cells of one sheet (0.1 mm units, each
  // cell with its caption band): the hook the browser's print command uses.
  void PrintPage(QPagedPaintDevice& device);
  // Grid of a pane count: columns and rows.
  static void GridOf(int panes, int divideX, int divideY, int* cols, int* rows);

  // A page is being built: page builds, turns and reloads wait (a turn
  // asked for meanwhile cancels the pending reads and follows the build).
  bool Busy() const { return busy_; }
  // Documents of a page are read on a pool of worker threads (true) or one
  // after another on this thread.
  void SetThreadedLoads(bool on) { threaded_ = on; }
  bool ThreadedLoads() const { return threaded_; }
  // The window shown while a page takes long (none: no window, no cancel).
  void SetCounter(CCounterDlg* counter) { counter_ = counter; }
  // The current file (the one selected alone last, else the first shown).
  int Current() const { return current_; }
  // Shows the page holding index and gives its pane the focus.
  void GoToFile(int index);
  // Enter or a double click on a pane: the file alone, or back to the last
  // grid of several panes with the page that holds the file.
  void ToggleSinglePane(int index);
  // The last layout command with more than one pane.
  int LastSplitCmd() const { return lastSplitCmd_; }
  // Reopens the panes whose files changed on disk; the number reopened.
  int ReloadChangedPanes();
  // Geometry of the last layout (tree width 0: the tree is beside the page).
  const PaneGrid& Grid() const { return grid_; }
  bool HasPrevPage() const;
  bool HasNextPage() const;
  QString PageText() const;

 signals:
  // A page was built (paging state, page text and panes are current).
  void PageShown();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  PvViewEnv MakeEnv(int panes);
  // What a pane's caption shows beside the name: the small file icon under
  // the all-files and the chosen-types rows, the size or date text when
  // the files are sorted by it.
  void SetCaptionDetails(PvView* v, PvDoc& doc, int index);
  // Shows what a reader had to tell the user (nothing for an empty text).
  void ReaderMessage(const std::string& message);
  void SelectionChanged();
  void PublishSelection();
  void Relayout();
  void UpdateFrame();
  PvLoadOptions LoadOptions() const;
  PaneLayout CurrentLayout() const;

  CViewerApp& app_;
  PaneGrid grid_;
  PvContentEnv content_;
  QThreadPool pool_;
  struct Batch {
    std::atomic<bool> cancel{false};
  };
  std::shared_ptr<Batch> batch_;
  int pending_ = 0;
  int pendingFirst_ = -1;
  bool busy_ = false;
  bool printing_ = false;
  bool details_ = true;
  bool threaded_ = true;
  CCounterDlg* counter_ = nullptr;
  int current_ = 0;
  int lastSplitCmd_ = kLayout16;
  std::vector<PvView*> views_;
  std::vector<std::string> files_;
  int first_ = 0;
  std::set<int> selected_;
  int anchor_ = -1;
  std::string startFile_;
  std::string shownFolder_;
};

}  // namespace lm
