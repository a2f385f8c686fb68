#pragma once
// The page of preview panes in the frame's pane area: the files of the
// current folder that have a preview, laid out in the layout's grid (1, 4,
// 9, 16, 25 or the chosen columns x rows), one PvView each, turned page by
// page.  Keeps the selection of files until the file list owns it.
#include <QStringList>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "browser/app/pv_view.h"

class QGridLayout;
class QPagedPaintDevice;

namespace lm {

class CViewerApp;

class PvPanePage : public QWidget {
  Q_OBJECT
 public:
  explicit PvPanePage(CViewerApp& app, QWidget* parent = nullptr);

  // Lists the folder's files and shows the page holding the selected file
  // (the first one when none is selected).
  void ShowFolder(const QString& folder);
  // Shows files[first ..] in the layout's panes: the hook the file list
  // and paging drive.
  void ShowFiles(const std::vector<std::string>& files, int first);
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

  // Prints the page's panes into cells of one sheet (0.1 mm units, each
  // cell with its caption band): the hook the browser's print command uses.
  void PrintPage(QPagedPaintDevice& device);
  // Grid of a pane count: columns and rows.
  static void GridOf(int panes, int divideX, int divideY, int* cols, int* rows);

 private:
  PvViewEnv MakeEnv(int panes);
  void SelectionChanged();

  CViewerApp& app_;
  QGridLayout* grid_ = nullptr;
  std::vector<PvView*> views_;
  std::vector<std::string> files_;
  int first_ = 0;
  std::set<int> selected_;
  int anchor_ = -1;
  std::string startFile_;
};

}  // namespace lm
