// The application's side of the page of panes: the counter window, the
// commands on selected files, folder switches, found files and reloads.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>
#include <atomic>
#include <thread>

#include "browser/app/commands.h"
#include "browser/app/counter_dlg.h"
#include "browser/app/folder_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_commands.h"
#include "browser/core/file_set.h"
#include "browser/core/folder_walk.h"
#include "browser/core/pane_grid.h"

namespace lm {

// Creates counter_ and commands_, so it has to run once frame_ and panes_ exist. Until then
// ScanFileSet reads the folder directly and RunViewerCommand returns false.
void CViewerApp::InitPages() {
  // The interface face of the family when it is installed.
  const UiFonts fonts = ChooseUiFonts();
  if (fonts.ui != QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()) {
    QFont f = QApplication::font();
    f.setFamily(fonts.ui);
    QApplication::setFont(f);
  }
  DetectDwgConverter(s_);
  counter_ = new CCounterDlg(frame_, frame_);
  commands_ = new CViewerCommands(*this, this);
  panes_->SetCounter(counter_);
  connect(frame_->FileSwitchCombo(), &QComboBox::activated, this, [this](int i) { GoToFile(i); });
  connect(panes_, &PvPanePage::PageShown, this, [this] {
    if (!frame_) return;
    const int cur = panes_->Current();
    // Only the user's own choice emits activated, so setting the index here does not lead back
    // into GoToFile.
    if (cur >= 0 && cur < frame_->FileSwitchCombo()->count()) frame_->FileSwitchCombo()->setCurrentIndex(cur);
    commands_->UpdateActions(*frame_);
  });
  frame_->busy = [this] { return panes_->Busy(); };
}

// Reads the folder on a worker thread while this thread keeps the counter window going, then hands
// the result to files_ sorted by s_.sort.
void CViewerApp::ScanFileSet() {
  // Ends the path with exactly one slash: "/d/p//" becomes "/d/p/", and "/" stays as it is.
  std::string f = s_.curFolder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f != "/") f += '/';
  const std::vector<std::string> tails = PatternsOfFilter(s_);
  const bool hidden = s_.viewHide != 0;
  // Without the window, or asked again through messages pumped meanwhile:
  // read here and now.
  static bool scanning = false;
  if (!counter_ || scanning) {
    files_.LoadFolder(f, tails, hidden, s_.sort);
    return;
  }
  scanning = true;
  std::atomic<bool> cancel{false}, done{false};
  std::atomic<long> found{0};
  long shown = 0;
  std::vector<CFileInfo> scan;
  counter_->setWindowTitle(QStringLiteral("ファイル検索..."));
  // The window keeps a pointer to this local until Stop, so shown has to outlive the whole loop
  // below.
  counter_->SetSource(QStringLiteral("ﾌｧｲﾙ数"), &shown);
  counter_->Start(3);
  std::thread worker([&] {
    // The worker fills scan without a lock; this thread may touch it only after join. What the two
    // share while both run is atomic.
    scan = ScanFolder(f, tails, hidden, &cancel, nullptr, &found);
    done = true;
  });
  while (!done) {
    shown = found.load();
    if (counter_->IsCancelled()) cancel = true;
    if (!done) QThread::msleep(5);
  }
  worker.join();
  counter_->Stop();
  scanning = false;
  // A cancelled scan arrives here too, with whatever ScanFolder had returned by then.
  files_.SetScan(f, std::move(scan), s_.sort);
}

bool CViewerApp::RunViewerCommand(int id) { return commands_ && commands_->Run(id); }

// The file set and the panes are emptied before the folder is checked, so a folder that no longer
// exists leaves them empty.
void CViewerApp::ChangeFolder(const std::string& folder) {
  if (folder.empty()) return;
  files_.ClearFileSet();
  if (panes_) panes_->ShowFiles({}, 0);
  if (!FolderExists(folder)) return;
  JumpToFolder(folder);
}

// Switches folder with the view off, picks the type row for the file, then turns on a single pane
// and loads the folder once with that file as the start.
void CViewerApp::ShowFoundFile(const std::string& folder, const std::string& file) {
  // Nothing is shown while the folder switches.
  s_.view = 0;
  s_.paneCount = -1;
  ChangeFolder(folder);
  const std::string ext = FsExtensionNoDotLower(file);
  int row = s_.typeCount;  // all files when no row lists the extension
  for (int i = 0; i < s_.typeCount && i < static_cast<int>(s_.types.size()); ++i) {
    std::string e = s_.types[static_cast<size_t>(i)].ext;
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    if (!ext.empty() && e == ext) {
      row = i;
      break;
    }
  }
  // A row equal to the current one, or one past the end of types, leaves the filter and its open
  // modes alone.
  if (row != s_.typeRow && row < static_cast<int>(s_.types.size())) {
    s_.typeRow = row;
    const tabEXTKIND& r = s_.types[static_cast<size_t>(row)];
    s_.openWithProgram = r.associated != 0;
    s_.openInCad = s_.cadExists && r.cadOpens != 0;
    if (frame_) frame_->SelectFileTypeItem(row);
  }
  s_.view = 1;
  s_.divideMode = kLayout1;
  s_.lastDivide = kLayout1;
  s_.paneCount = 1;
  if (frame_ && panes_) frame_->PaneArea()->setCurrentWidget(panes_);
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  // The start file has to be set before LoadFolder, which fills the panes.
  if (panes_) panes_->SetStartFile(f + file);
  s_.curFolder = f;
  LoadFolder();
}

void CViewerApp::GoToFile(int index) {
  if (panes_) panes_->GoToFile(index);
}

void CViewerApp::ReloadChangedPanes() {
  if (panes_ && s_.view != 0) panes_->ReloadChangedPanes();
}

}  // namespace lm
