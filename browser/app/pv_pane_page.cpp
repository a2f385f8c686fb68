/*
 * Shows one page of a file list as a grid of preview panes and keeps the selection, which is held
 * as indexes into files_. ShowFolder, Reload, TurnPage and GoToFile choose the first file and end
 * in BuildPage, which replaces all the panes and loads their documents, on the thread pool or in
 * place. BuildPage handles events while it waits, so calls can come in during a build; busy_ marks
 * that time, and a page asked for then is parked in pendingFirst_ and built afterwards. Widgets
 * are touched on the GUI thread alone; the workers only run LoadPreview and post its result back.
 */
#include "browser/app/pv_pane_page.h"

#include <QDir>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QThread>
#include <QPagedPaintDevice>
#include <QPainter>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "browser/app/counter_dlg.h"
#include "browser/app/main_frame.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_commands.h"
#include "browser/core/file_set.h"
#include "browser/preview/pv_load.h"
#include "cad/output/qt/image_device.h"

namespace lm {

PvPanePage::PvPanePage(CViewerApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("panePage"));
  pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

PvPanePage::~PvPanePage() {
  // Tasks that have not begun loading skip it, and the queued ones are dropped. The wait is needed
  // because a running task still uses this object to post its result.
  if (batch_) batch_->cancel = true;
  pool_.clear();
  pool_.waitForDone();
}

// Takes the smallest square that holds the panes unless divideX x divideY gives exactly that
// count: 12 panes make 4 x 4, but 4 x 3 when the divide values are 4 and 3. A square count ignores
// the divide values, so 16 panes stay 4 x 4 even with 8 and 2.
void PvPanePage::GridOf(int panes, int divideX, int divideY, int* cols, int* rows) {
  int c = 1;
  while (c * c < panes) ++c;
  int r = c;
  if (c * c != panes && divideX > 0 && divideY > 0 && divideX * divideY == panes) {
    c = divideX;
    r = divideY;
  }
  *cols = std::max(1, c);
  *rows = std::max(1, r);
}

// The settings are read once, when the pane is made, so a changed setting reaches the panes with
// the next build. The callbacks instead look at the page's state at the time of the call, and the
// index they take is a position in files_, not a slot of the page.
PvViewEnv PvPanePage::MakeEnv(int panes) {
  const ViewerSettings& s = app_.Settings();
  PvViewEnv env;
  env.panes = panes;
  env.memo = s.memo;
  env.back = s.backColor;
  env.viewAttr = s.viewAttr;
  env.wheel = s.wheel;
  env.printColour = s.printColor != 0;
  env.printFileDate = s.printFileDate != 0;
  env.openWithApp = s.openWithProgram;
  env.draw.viewLayer = s.viewLayer;
  env.draw.refer = s.referColor;
  env.isSelected = [this](int i) { return selected_.count(i) != 0; };
  env.selectSingle = [this](int i) {
    selected_ = {i};
    anchor_ = i;
    current_ = i;
    SelectionChanged();
  };
  env.toggleSelection = [this](int i) {
    if (!selected_.erase(i)) selected_.insert(i);
    anchor_ = i;
    SelectionChanged();
  };
  // The anchor stays where it is, so further ranges turn about the same file: with anchor 3,
  // choosing 6 selects 3 to 6 and then choosing 1 selects 1 to 3. Without an anchor the range is
  // the one file.
  env.selectRange = [this](int i) {
    const int a = anchor_ < 0 ? i : anchor_;
    selected_.clear();
    for (int k = std::min(a, i); k <= std::max(a, i); ++k) selected_.insert(k);
    SelectionChanged();
  };
  env.selectedPaths = [this](int i) {
    QStringList out;
    // A file outside the selection gets an empty list, not the paths of the others. Indexes are
    // checked below because BuildPage can replace files_ without clearing selected_.
    if (!selected_.count(i)) return out;
    for (int k : selected_)
      if (k >= 0 && k < static_cast<int>(files_.size())) out << QString::fromStdString(files_[k]);
    return out;
  };
  env.frameCommand = [this](int id) {
    // These two ids are the previous and next page, the same ones UpdateFrame enables; they are
    // handled here and the rest goes to the frame.
    if (id == 32774 || id == 32775) {
      TurnPage(id == 32774 ? -1 : 1);
      return;
    }
    if (CMainFrame* f = app_.Frame()) f->RunCommand(id);
  };
  env.toggleSinglePane = [this](int i) { ToggleSinglePane(i); };
  env.setListStyle = [this](int style) { app_.SetListStyle(style); };
  env.extendFileMenu = [this](QMenu& m) {
    CViewerCommands* c = app_.Commands();
    if (!c) return;
    // Stays empty unless exactly one file is selected.
    QString one;
    if (selected_.size() == 1 && *selected_.begin() < static_cast<int>(files_.size()))
      one = QString::fromStdString(files_[static_cast<size_t>(*selected_.begin())]);
    c->AddOpenInMenuItems(m, one);
    c->EnableMenuItems(m);
    c->AddSendToMenu(m);
  };
  env.openFile = [this](const QString& path) { return app_.OpenFile(path); };
  env.showMessage = [this](const QString& t) {
    if (app_.showMessage) app_.showMessage(t);
  };
  return env;
}

void PvPanePage::ReaderMessage(const std::string& message) {
  if (message.empty()) return;
  if (app_.showMessage) app_.showMessage(QString::fromStdString(message));
}

// Writes into the document as well as the pane, so BuildPage calls it before SetDocument. If the
// file cannot be read by stat, doc.info keeps what it had.
void PvPanePage::SetCaptionDetails(PvView* v, PvDoc& doc, int index) {
  const bool known = index >= 0 && index < static_cast<int>(files_.size());
  const ViewerSettings& s = app_.Settings();
  // Files of every type side by side: each caption tells its type by its icon.
  const bool mixed = s.typeRow >= s.typeCount;
  if (!details_ || !mixed || !known) {
    if (v->HasSmallIcon()) v->SetSmallIcon(QIcon());
  } else {
    v->SetSmallIcon(GetFileIcon(QString::fromStdString(files_[static_cast<size_t>(index)]), false));
  }
  // Sorted by size or date: that value beside the name.
  if (!details_ || !known) return;
  struct stat st {};
  if (::stat(files_[static_cast<size_t>(index)].c_str(), &st) != 0) return;
  const std::string info = PaneInfoText(s.sort, static_cast<std::uint64_t>(st.st_size), st.st_mtime);
  if (!info.empty()) doc.info = info;
}

void PvPanePage::PublishSelection() {
  // Count and bytes of the selected files for the status bar.
  std::uint64_t bytes = 0;
  int count = 0;
  for (int i : selected_) {
    if (i < 0 || i >= static_cast<int>(files_.size())) continue;
    ++count;
    std::error_code ec;
    const auto n = std::filesystem::file_size(files_[static_cast<size_t>(i)], ec);
    // A file whose size cannot be read is still counted but adds no bytes.
    if (!ec) bytes += n;
  }
  app_.SetSelectionText(count, bytes);
}

void PvPanePage::SelectAll() {
  for (int i = 0; i < static_cast<int>(files_.size()); ++i) selected_.insert(i);
  SelectionChanged();
}

void PvPanePage::SelectionChanged() {
  for (PvView* v : views_) v->SelectionChanged();
  PublishSelection();
  if (CViewerCommands* c = app_.Commands())
    if (CMainFrame* f = app_.Frame()) c->UpdateActions(*f);
}

void PvPanePage::ShowFolder(const QString& folder) {
  std::string want = folder.toStdString();
  // The folder is compared with a closing slash, both with shownFolder_ and with the application's
  // file set, so "/a/b" becomes "/a/b/".
  if (!want.empty() && want.back() != '/') want += '/';
  // The same folder again (a refresh): the file selected alone, else the
  // current page, stays in view.
  std::string keepPath;
  int keepIndex = -1;
  if (want == shownFolder_) {
    if (selected_.size() == 1 && *selected_.begin() < static_cast<int>(files_.size()))
      keepPath = files_[static_cast<size_t>(*selected_.begin())];
    keepIndex = current_;
  }
  shownFolder_ = want;
  files_.clear();
  selected_.clear();
  const ViewerSettings& s = app_.Settings();
  const CFileSet& set = app_.Files();
  if (!set.Folder().empty() && set.Folder() == want) {
    // The application's file set: the type filter and the sort order.
    for (int i = 0; i < set.Count(); ++i) files_.push_back(set.Path(i));
  } else {
    QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString& n : names) {
      const std::string path = dir.filePath(n).toStdString();
      const std::string ext = PvExtensionLower(path);
      // Files of type 33 are listed only when their extension is among the text extensions of the
      // settings.
      if (PvFileTypeOf(ext) != 33 || IsTextExtension(s, ext)) files_.push_back(path);
    }
  }
  current_ = 0;
  int first = 0;
  if (!keepPath.empty()) {
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (files_[i] == keepPath) {
        selected_ = {static_cast<int>(i)};
        keepIndex = static_cast<int>(i);
        break;
      }
  }
  // The list may have become shorter since: index 7 in a list that now has 5 files becomes 4.
  if (keepIndex >= 0 && !files_.empty()) first = current_ = std::min(keepIndex, static_cast<int>(files_.size()) - 1);
  // The start file wins over the place kept above. Both sides are made absolute and normalised, so
  // "x/../a" matches "a". It is cleared even when not found, so it is tried for one folder only.
  if (!startFile_.empty()) {
    const std::filesystem::path want = std::filesystem::absolute(startFile_).lexically_normal();
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (std::filesystem::absolute(files_[i]).lexically_normal() == want) {
        selected_ = {static_cast<int>(i)};
        first = current_ = static_cast<int>(i);
        break;
      }
    startFile_.clear();
  }
  ShowFiles(files_, s.paneCount == 1 ? first : PageStartOf(first, s.paneCount));
}

void PvPanePage::Reload() {
  const int panes = app_.Settings().paneCount;
  // A file selected alone comes before current_; an index past the end of the list falls back to
  // the first file.
  int index = selected_.size() == 1 ? *selected_.begin() : current_;
  if (index >= static_cast<int>(files_.size())) index = 0;
  ShowFiles(files_, panes == 1 ? index : PageStartOf(index, panes));
}

void PvPanePage::TurnPage(int direction) {
  const int panes = app_.Settings().paneCount;
  if (panes <= 0 || printing_) return;
  // During a build, steps count from the page last asked for: with 16 panes, two quick turns from
  // file 0 lead to 32, not twice to 16. A step that would leave the list is ignored.
  const int base = busy_ && pendingFirst_ >= 0 ? pendingFirst_ : first_;
  const int next = base + direction * panes;
  if (next < 0 || next >= static_cast<int>(files_.size())) return;
  if (busy_) {
    // The build under way stops its pending reads and this page follows.
    pendingFirst_ = next;
    return;
  }
  ShowFiles(files_, next);
}

void PvPanePage::GoToFile(int index) {
  const int panes = app_.Settings().paneCount;
  if (panes <= 0 || busy_ || printing_ || index < 0 || index >= static_cast<int>(files_.size())) return;
  const int start = panes == 1 ? index : PageStartOf(index, panes);
  if (start != first_) ShowFiles(files_, start);
  // Set after ShowFiles, since BuildPage puts current_ back to the page's first file.
  current_ = index;
  if (PvView* v = Pane(index - first_)) v->setFocus();
}

void PvPanePage::ToggleSinglePane(int index) {
  if (printing_) return;
  ViewerSettings& s = app_.Settings();
  if (s.paneCount == 1) {
    if (lastSplitCmd_ == 0) return;
    if (index >= 0) current_ = index;
    app_.OnDivide(lastSplitCmd_);
    return;
  }
  if (index >= 0) {
    current_ = index;
    // Selected alone as well, because Reload looks at a single selected file before current_.
    selected_ = {index};
    anchor_ = index;
  }
  app_.OnDivide(kLayout1);
}

PaneLayout PvPanePage::CurrentLayout() const {
  const ViewerSettings& s = app_.Settings();
  PaneLayout l;
  // The stored command counts only if its layout has the stored number of panes. Otherwise the
  // grid comes from the count and layoutCmd is 0, which BuildPage does not remember as a layout to
  // return to.
  if (s.divideMode >= kLayout1 && s.divideMode <= kLayoutFree &&
      LayoutOfCommand(s.divideMode, s.divideX, s.divideY).paneCount == s.paneCount) {
    l = LayoutOfCommand(s.divideMode, s.divideX, s.divideY);
  } else {
    l.layoutCmd = 0;
    l.paneCount = std::min(s.paneCount, kMaxPanes);
    GridOf(std::max(1, l.paneCount), s.divideX, s.divideY, &l.cols, &l.rows);
  }
  return l;
}

PvLoadOptions PvPanePage::LoadOptions() const {
  const ViewerSettings& s = app_.Settings();
  PvLoadOptions lo;
  lo.back = s.backColor;
  lo.viewArea = s.viewArea != 0;
  lo.refer = s.referColor;
  lo.referText = s.referText;
  return lo;
}

void PvPanePage::Relayout() {
  grid_.treeWidth = 0;
  ComputePaneGrid(grid_, width(), height());
  for (int i = 0; i < PaneCount(); ++i) {
    const PaneRect r = SlotRect(grid_, i);
    views_[i]->setGeometry(r.x, r.y, r.w, r.h);
  }
}

void PvPanePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
}

void PvPanePage::ShowFiles(const std::vector<std::string>& files, int first) { BuildPage(files, first, 5); }

// Returns true also when the page was only parked or the layout has no panes, and false when the
// counter was cancelled or the call came during a build of a print job. When a parked page
// follows, the result is that page's.
bool PvPanePage::BuildPage(const std::vector<std::string>& files, int first, int delay, bool details) {
  if (busy_) {
    // Asked for while a page is built (a folder loaded through pumped
    // messages): the build stops its pending reads and this page follows.
    if (printing_) return false;
    if (&files != &files_) files_ = files;
    // Kept at 0 or above because a negative value means that nothing is waiting.
    pendingFirst_ = std::max(0, first);
    return true;
  }
  if (&files != &files_) files_ = files;
  busy_ = true;
  details_ = details;
  // The old batch is given up before its panes are deleted, so a late result no longer matches
  // batch_ and is dropped. Pointers obtained from Pane() do not survive this point.
  if (batch_) batch_->cancel = true;
  pool_.clear();
  batch_.reset();
  for (PvView* v : views_) delete v;
  views_.clear();
  const ViewerSettings& s = app_.Settings();
  const PaneLayout layout = CurrentLayout();
  const int panes = layout.paneCount;
  const int count = static_cast<int>(files_.size());
  first_ = std::clamp(first, 0, std::max(0, count - 1));
  if (panes > 1 && layout.layoutCmd != 0) lastSplitCmd_ = layout.layoutCmd;
  // This early way out must release busy_ too, or later builds would only be parked.
  if (panes <= 0) {
    busy_ = false;
    UpdateFrame();
    emit PageShown();
    return true;
  }
  ApplyLayout(grid_, layout);
  grid_.treeWidth = 0;
  // A widget without a size yet is laid out as 800 x 600; resizeEvent places the panes again
  // later.
  const QSize area = size().isEmpty() ? QSize(800, 600) : size();
  ComputePaneGrid(grid_, area.width(), area.height());
  // Kept as a member because ReloadChangedPanes hands the same values to the documents it reopens.
  content_ = PvContentEnv{};
  content_.paneSquare = grid_.paneSquare;
  content_.paneHeight = grid_.cyRow;
  content_.panes = panes;
  content_.dwgView = s.dwgView;
  content_.dwgCom = s.dwgCom;
  content_.isTextExtension = [this](const std::string& e) { return IsTextExtension(app_.Settings(), e); };
  for (int i = 0; i < panes; ++i) {
    auto* v = new PvView(MakeEnv(panes), this);
    const PaneRect r = SlotRect(grid_, i);
    v->setGeometry(r.x, r.y, r.w, r.h);
    views_.push_back(v);
    v->show();
  }
  CMainFrame* frame = app_.Frame();
  // The waiting loop lets user input through, so both boxes are disabled during the build. Their
  // former state is stored and put back, as they may have been disabled already.
  QWidget* boxes[2] = {frame ? frame->TypeCombo() : nullptr, frame ? frame->FileSwitchCombo() : nullptr};
  bool boxWasEnabled[2] = {};
  for (int k = 0; k < 2; ++k)
    if (boxes[k]) {
      boxWasEnabled[k] = boxes[k]->isEnabled();
      boxes[k]->setEnabled(false);
    }
  if (counter_) {
    counter_->setWindowTitle(QStringLiteral("読込み..."));
    counter_->SetSource(QString::fromStdString(s.curFolder), nullptr);
    counter_->Start(delay);
  }
  const PvLoadOptions lo = LoadOptions();
  const int filled = FilledSlots(first_, panes, count);
  pendingFirst_ = -1;
  bool cancelled = false;
  if (threaded_) {
    // Each build has its own Batch, shared with its tasks; it carries the cancel flag, and its
    // address tells a current result from an old one.
    auto batch = std::make_shared<Batch>();
    batch_ = batch;
    pending_ = filled;
    for (int i = 0; i < filled; ++i) {
      const std::string path = files_[static_cast<size_t>(first_ + i)];
      // The path is captured as a copy, since files_ may be replaced while the worker reads.
      pool_.start([this, batch, path, lo, i] {
        std::shared_ptr<PvDoc> doc;
        std::string message;
        // A cancelled task skips the load but still posts its null document.
        if (!batch->cancel) doc = std::make_shared<PvDoc>(LoadPreview(path, lo, &message));
        QMetaObject::invokeMethod(
            this,
            [this, batch, doc, i, message] {
              // This test must precede the count, or a result of an abandoned build would lower
              // pending_ of the present one. A null document still counts, or the loop below would
              // wait for it forever.
              if (batch_ != batch) return;
              --pending_;
              // What a reader tells the user is shown here, on this thread.
              ReaderMessage(message);
              if (doc && i < PaneCount()) {
                PvView* v = views_[static_cast<size_t>(i)];
                SetCaptionDetails(v, *doc, first_ + i);
                v->SetDocument(doc, first_ + i, content_);
              }
            },
            Qt::QueuedConnection);
      });
    }
    // The ways out are tested before each wait. The wait sleeps until an event arrives, and each
    // finished load posts one, so the loop wakes to see pending_ fall.
    while (pending_ > 0) {
      if (counter_ && counter_->IsCancelled()) {
        cancelled = true;
        break;
      }
      if (pendingFirst_ >= 0 || pending_ <= 0) break;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // After an early exit, loads not yet begun are skipped. One already reading runs to its end
    // without being waited for, and its result is dropped because batch_ is now null.
    batch->cancel = true;
    pool_.clear();
    batch_.reset();
    pending_ = 0;
  } else {
    for (int i = 0; i < filled; ++i) {
      std::string message;
      auto doc = std::make_shared<PvDoc>(LoadPreview(files_[static_cast<size_t>(first_ + i)], lo, &message));
      ReaderMessage(message);
      SetCaptionDetails(views_[static_cast<size_t>(i)], *doc, first_ + i);
      views_[static_cast<size_t>(i)]->SetDocument(std::move(doc), first_ + i, content_);
      if (counter_ && counter_->IsCancelled()) {
        cancelled = true;
        break;
      }
      if (pendingFirst_ >= 0) break;
    }
  }
  if (counter_) counter_->Stop();
  for (int k = 0; k < 2; ++k)
    if (boxes[k]) boxes[k]->setEnabled(boxWasEnabled[k]);
  current_ = first_;
  PublishSelection();
  // One pane shown: it takes the keys (Enter returns to the grid).
  if (panes == 1 && !views_.empty() && isVisible()) views_.front()->setFocus();
  // Released before the signal, so that a slot connected to PageShown can ask for another page at
  // once. The signal is also sent for a page cut short by a newer request.
  busy_ = false;
  UpdateFrame();
  emit PageShown();
  if (pendingFirst_ >= 0 && !printing_) {
    // Cleared before the call, so the next build starts with nothing waiting. During a print job
    // the parked page is discarded instead.
    const int next = pendingFirst_;
    pendingFirst_ = -1;
    return BuildPage(files_, next, delay, details);
  }
  pendingFirst_ = -1;
  return !cancelled;
}

int PvPanePage::ReloadChangedPanes() {
  if (busy_ || printing_ || app_.Settings().paneCount <= 0) return 0;
  // A reader's message may let events run; with busy_ set, BuildPage cannot delete the panes this
  // loop is walking through.
  busy_ = true;
  const PvLoadOptions lo = LoadOptions();
  int n = 0;
  for (PvView* v : views_) {
    const PvDoc* d = v->Document();
    if (!d || !IsFileChanged(*d)) continue;
    const int index = v->FileIndex();
    if (index < 0 || index >= static_cast<int>(files_.size())) continue;
    std::string message;
    v->SetDocument(std::make_shared<PvDoc>(LoadPreview(files_[static_cast<size_t>(index)], lo, &message)), index,
                   content_);
    ReaderMessage(message);
    v->update();
    ++n;
  }
  busy_ = false;
  return n;
}

// The lm:: prefix is needed because the member of the same name hides the free function.
bool PvPanePage::HasPrevPage() const { return lm::HasPrevPage(first_, app_.Settings().paneCount); }
bool PvPanePage::HasNextPage() const {
  return lm::HasNextPage(first_, app_.Settings().paneCount, static_cast<int>(files_.size()));
}
QString PvPanePage::PageText() const {
  return QString::fromStdString(lm::PageText(first_, app_.Settings().paneCount, static_cast<int>(files_.size())));
}

void PvPanePage::UpdateFrame() {
  CMainFrame* f = app_.Frame();
  if (!f) return;
  const int panes = app_.Settings().paneCount;
  const int count = static_cast<int>(files_.size());
  // The range ends at the last file index, 39 for 40 files, and the position is first_. When the
  // files fit on one page, -1 is passed.
  f->ShowPageScrollBar(panes > 0 && count > panes ? count - 1 : -1, first_);
  if (QAction* a = f->Action(32774)) a->setEnabled(HasPrevPage());
  if (QAction* a = f->Action(32775)) a->setEnabled(HasNextPage());
  if (QLabel* l = f->StatusPane(2)) l->setText(PageText());
}

void PvPanePage::PrintPage(QPagedPaintDevice& device) {
  // Without margins the device's width and height cover the whole sheet, as the image does.
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
  // The sheet in 0.1 mm, drawn into an image of one pixel per unit.
  const QSizeF mm = device.pageLayout().fullRectPoints().size() * (25.4 / 72.0);
  const int w = static_cast<int>(mm.width() * 10), h = static_cast<int>(mm.height() * 10);
  if (w <= 0 || h <= 0 || views_.empty()) return;
  QImage sheet(w, h, QImage::Format_RGB32);
  {
    tv::ImageDevice dev(&sheet, 10.0, 10.0, true);
    dev.Fill(0xFFFFFF);
    int cols = 1, rows = 1;
    const ViewerSettings& s = app_.Settings();
    GridOf(static_cast<int>(views_.size()), s.divideX, s.divideY, &cols, &rows);
    const int margin = 100;
    // A4 gives 2100 x 2970 units, so a 2 x 2 grid has cells of 950 x 1385. Slot 3 starts at 1050,
    // 1485 and, 10 units in on each side, is drawn from 1060, 1495 to 1990, 2860.
    const int cw = (w - 2 * margin) / cols, ch = (h - 2 * margin) / rows;
    for (int i = 0; i < static_cast<int>(views_.size()); ++i) {
      if (!views_[i]->Document()) continue;
      const int x = margin + (i % cols) * cw, y = margin + (i / cols) * ch;
      views_[i]->PrintCell(dev, {x + 10, y + 10, x + cw - 10, y + ch - 10});
    }
    // The device paints into sheet, so it is ended and destroyed before the image is drawn on the
    // page.
    dev.End();
  }
  QPainter p(&device);
  const QRect target(QPoint(0, 0), QSize(device.width(), device.height()));
  p.drawImage(target, sheet);
}

}  // namespace lm
