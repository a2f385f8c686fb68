/*
 * Drives a folder browser that shows either one option file at a time beside its symbol grid or a
 * plain file list, with s_.divide choosing between them. InitInstance builds the windows and wires
 * them back to this object through callbacks. A folder that is opened ends in BuildPageSet, which
 * scans it and picks a page, and then in LoadCurrentPage, which fills the document and refreshes
 * status and actions. currentPage_, curFile_ and the remembered indexes in s_ carry the place from
 * one step to the next. LoadCurrentPage replaces the text without asking, so SaveModified has to
 * come before it.
 */
#include "optbrowser/app/viewer_app.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <cstdio>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>

#include "browser/app/about_dlg.h"
#include "browser/app/folder_view.h"
#include "browser/app/viewer_dialogs.h"
#include "optbrowser/app/app_commands.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/file_list_ctrl.h"
#include "optbrowser/app/find_folder_dlg.h"
#include "optbrowser/app/option_dlg.h"
#include "optbrowser/app/text_view.h"
#include "optbrowser/app/ui_commands.h"
#include "optbrowser/core/opt_list_rules.h"
#include "launcher/family_programs.h"
#include "launcher/help_window.h"
#include "launcher/label_buddies.h"
#include "launcher/peer_server.h"
#include "launcher/qt_translations.h"
#include "platform/profile.h"

namespace orvix {

namespace {

// Gives a path exactly one trailing '/', so folders can be compared as strings and file names
// appended: "/a" and "/a//" both become "/a/". The root stays "/", and an empty string becomes "/"
// too, so emptiness must be tested before calling this.
std::string WithSlash(std::string f) {
  if (f.empty() || f.back() != '/') f += '/';
  while (f.size() > 1 && f[f.size() - 2] == '/' && f.back() == '/') f.pop_back();
  return f;
}

// A folder as the favourites and the history keep it: no trailing '/'
// except for the root.
std::string WithoutSlash(std::string f) {
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// Uses the error_code form so that an unreadable or vanished path gives false instead of throwing.
bool FolderExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && std::filesystem::is_directory(f, ec);
}

}  // namespace

// Opens two profiles, both in profileFolder when one is given. Settings are read with the help of
// both, but SaveSettings writes to profile_ alone.
CViewerApp::CViewerApp(const std::filesystem::path& profileFolder) {
  profile_ = profileFolder.empty() ? std::make_unique<cw::Profile>("Orvix7")
                                   : std::make_unique<cw::Profile>("Orvix7", profileFolder);
  cadProfile_ = profileFolder.empty() ? std::make_unique<cw::Profile>("Tevara7")
                                      : std::make_unique<cw::Profile>("Tevara7", profileFolder);
  // Rank 0 is a real scroll position, so pages that have not been scanned are marked with -1.
  // ResetPageSet does the same.
  for (auto& r : pages_.ranks) r = -1;
  // frame_ is read when the message appears, not now, so the default box also works before the
  // frame exists: it then has no parent.
  showMessage = [this](const QString& m) {
    QMessageBox::warning(frame_, QStringLiteral("Orvix7"), m);
  };
  runDialog = [](QDialog& d) { return d.exec(); };
}

// The order matters: ExitInstance still measures the splitters and the search window, and the
// launcher link and the event filter both reach for frame_, so these end before the frame is
// deleted.
CViewerApp::~CViewerApp() {
  ExitInstance();
  launcherLink_.reset();
  qApp->removeEventFilter(this);
  // The frame and everything in it (text view, list, search window) go
  // first; the document loses its editor.
  doc_.SetHost(nullptr);
  delete frame_;
  frame_ = nullptr;
  textView_ = nullptr;
  list_ = nullptr;
  findDlg_ = nullptr;
}

CDrawView* CViewerApp::DrawView() { return frame_ ? frame_->DrawView() : nullptr; }

void CViewerApp::LoadSettings() {
  // The orvix:: prefix picks the free function; without it the name would mean this member.
  orvix::LoadSettings(s_, *profile_, cadProfile_.get(), DefaultSettingsEnv());
  // Set after loading, so each start begins with this scope whatever the profile held.
  s_.printScope = 1;
  settingsLoaded_ = true;
}

// Copies the window geometry into s_ and then writes s_ out, so it needs the widgets alive. A
// search window that was not shown in this run leaves the stored position as it was.
void CViewerApp::SaveSettings() {
  if (findDlg_ && findShown_) {
    // QRect::right() and bottom() are the last pixel inside, hence the + 1 when storing. A window
    // at left 100 and 300 wide has right() 399 and is kept as 400.
    const QRect r = findDlg_->frameGeometry();
    s_.findFolderPos = std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                       std::to_string(r.right() + 1) + "," + std::to_string(r.bottom() + 1);
  }
  if (frame_) {
    // value() falls back to the stored width if the splitter has no first pane. The text pane
    // below falls back to 0, which InitInstance ignores.
    s_.driveX = frame_->OuterSplitter()->sizes().value(0, s_.driveX);
    // The text pane's share, as the workspace keeps it (Shift at start forgets it).
    profile_->WriteInt("Workspace", "TextPaneHeight", frame_->InnerSplitter()->sizes().value(1, 0));
  }
  orvix::SaveSettings(s_, *profile_);
}

// Start-up runs in a fixed order: settings, then the text view, the frame that takes it, the list
// and looks, the tree hooks, and last the first folder, whose loading uses all of them.
bool CViewerApp::InitInstance(const QStringList& args, bool shiftHeld, bool shiftCtrlHeld) {
  // The buttons of every message box read in Japanese, like the family's.
  cw::launcher::InstallJapaneseButtonTexts(*QCoreApplication::instance());
  // The mnemonic of every label moves the focus to its control.
  if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance()))
    cw::launcher::InstallLabelBuddies(*gui);
  // Has to precede LoadSettings and the reading of TextPaneHeight further down, or the old layout
  // would be picked up before it is reset.
  if (shiftHeld) ResetWorkspace(*profile_);
  LoadSettings();
  // The first argument that names an existing folder or file wins. Options starting with '-' and
  // paths that do not exist are passed over, and with no match the folder from the settings stays.
  for (const QString& a : args) {
    if (a.startsWith(QLatin1Char('-'))) continue;
    // A folder, or the folder of a file (which is not opened).
    const QFileInfo fi(a);
    if (fi.isDir()) {
      // The canonical path has its symbolic links resolved, so the title, history and tree get one
      // spelling of the folder.
      s_.pathName = WithSlash(fi.canonicalFilePath().toStdString());
      break;
    }
    if (fi.isFile()) {
      s_.pathName = WithSlash(fi.canonicalPath().toStdString());
      break;
    }
  }
  auto* text = new CTextView;
  textView_ = text;
  text->SetEditMode(s_.edit != 0);
  text->SetPageDisplay(s_.divide == kDividePages);
  // The document works on the text view through this host pointer; the destructor clears it before
  // the view is deleted.
  doc_.SetHost(text);
  frame_ = new CMainFrame(*this, text);
  frame_->PlaceWindow(shiftCtrlHeld);
  CDrawView* view = frame_->DrawView();
  // The callbacks from here on capture this and look up frame_ and s_ when they run, so they see
  // the current state. The text view is captured directly, as it lives as long as the frame.
  view->scrollTextTo = [text](int line) { text->ScrollToLine(line); };
  text->sendCommand = [this](int id) { frame_->RunCommand(id); };
  text->redrawGrid = [this] { frame_->DrawView()->update(); };
  text->reloadDisplayMode = [this] { ReloadDisplayMode(); };
  text->documentPath = [this] { return doc_.PathName().string(); };
  text->currentFilePath = [this] { return curFile_.string(); };
  text->editModeChanged = [this](bool on) { s_.edit = on ? 1 : 0; };
  text->showPopupMenu = [](QMenu* m, const QPoint& at) { m->popup(at); };
  // textChanged also fires when a program sets the text, so the modified flag is taken from the
  // view instead of simply being set. The grid is redrawn because it reads the same lines.
  connect(text, &QPlainTextEdit::textChanged, this, [this] {
    doc_.SetModifiedFlag(textView_->IsTextModified());
    if (frame_) frame_->DrawView()->update();
  });

  list_ = new CFileListCtrl(s_);
  view->SetListWidget(list_);
  // The list is filled from the folder and kind current at that moment, and curFile_ is handed
  // over with them, so OnListStyle needs no arguments.
  view->fillList = [this] {
    list_->ApplyListStyle();
    list_->FillList(s_.pathName, s_.fileType, curFile_.string());
  };
  list_->selectionChanged = [this](int count, double bytes, const std::string& current) {
    SetListSelection(count, bytes, current);
  };
  list_->fileCountChanged = [this](int files) { SetFileCountText(files); };
  list_->resetPageBox = [this] { frame_->ResetPageBox(false); };
  list_->sendCommand = [this](int id) { frame_->RunCommand(id); };
  list_->showPopupMenu = [](QMenu* m, const QPoint& at) { m->popup(at); };

  // The look controller knows no widgets; the callbacks below carry its colours and sizes to the
  // tree, list, grid and frame. They must be in place before SetApplicationLook runs near the end
  // of start-up.
  looks_ = std::make_unique<LookController>();
  looks_->SetInitialLook(s_.applicationLook);
  looks_->SetLargeButtons(s_.largeIcon != 0);
  looks_->treeColor = [this](const LookColorSet& c) {
    // Splits a 0xRRGGBB value into its bytes: 0x336699 gives red 51, green 102 and blue 153.
    auto rgb = [](std::uint32_t v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); };
    frame_->FolderView()->OnTreeColor(rgb(c.treeBack), rgb(c.treeText));
  };
  looks_->listColor = [this](const LookColorSet& c) { list_->SetLookColors(c); };
  looks_->previewColor = [this](const LookColorSet& c) {
    frame_->DrawView()->SetEraseColour(c.previewBack);
  };
  // A new look goes to the profile at once as well as into s_, so it does not depend on an orderly
  // exit.
  looks_->storeLook = [this](int look) {
    s_.applicationLook = look;
    profile_->WriteInt("Workspace", "ApplicationLook", look);
  };
  looks_->applyLargeButtons = [this](bool large) { frame_->SetLargeButtons(large); };
  // The controller was given the button size before applyLargeButtons was attached, so the frame
  // has to be told directly here.
  frame_->SetLargeButtons(s_.largeIcon != 0);

  findDlg_ = new CFindFolderDlg(frame_);
  findDlg_->currentKind = [this] { return s_.fileType; };
  findDlg_->goToFolder = [this](const std::string& f) { ChangeFolder(f); };
  findDlg_->message = [this](const QString& m) {
    if (showMessage) showMessage(m);
  };
  if (!s_.findFolderPos.empty()) {
    int l = 0, t = 0, r = 0, b = 0;
    // All four numbers must parse before the position is used, though just left and top are
    // applied; the size is left to the dialog.
    if (std::sscanf(s_.findFolderPos.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) == 4)
      findDlg_->move(l, t);
  }

  lm::CFolderView* tree = frame_->FolderView();
  auto& hooks = tree->GetHooks();
  // The tree's selection loads its folder (also when the application itself
  // makes the tree expand: that expansion ends in one selection, and the
  // application asked about unsaved changes before).
  hooks.setCurrentFolder = [this](const std::string& f, bool) {
    // followTree_ is true when the user picks a folder, and then unsaved text is asked about. A
    // cancel leaves the loaded page and s_.pathName untouched.
    if (followTree_ && !SaveModified()) return;
    BuildPageSet(f, true);
  };
  hooks.starting = [this] { return !followTree_; };
  // Files dropped on a folder of the tree: the user learns of every one that
  // did not go, and why (the same message as the drawing browser's).
  hooks.dropped = lm::TellFailedDrops(this, [this](const QString& text) {
    if (showMessage) showMessage(text);
  });
  tree->OnInitialUpdate();
  frame_->SelectKind(s_.fileType);
  looks_->SetApplicationLook(-1);
  frame_->show();
  // Pane sizes are set after show(), since a splitter has no real sizes until it is laid out.
  frame_->SizePanes(&s_.driveX);
  const int textHeight = profile_->GetInt("Workspace", "TextPaneHeight", -1);
  if (textHeight > 0) {
    const QList<int> sizes = frame_->InnerSplitter()->sizes();
    // The grid gets what the stored text height leaves over: with 600 in total and 200 stored, the
    // panes become 400 and 200. A stored height above the total gives the grid 0 instead of a
    // negative size.
    const int total = sizes.value(0) + sizes.value(1);
    frame_->InnerSplitter()->setSizes({std::max(0, total - textHeight), textHeight});
  }
  UpdateEditState();
  // Installed on the application, not the frame, because wheel events go to whichever child widget
  // lies under the pointer.
  qApp->installEventFilter(this);

  // Off for the start folder, so the tree's first selection loads it without asking about changes.
  followTree_ = false;
  ExpandFolderPane();
  // BuildPageSet sets the title to "Orvix7 - " plus the folder, which is more than eight
  // characters, so a shorter title means that no folder was loaded. The system root, or the home
  // folder if none is set, is tried instead.
  if (frame_->windowTitle().size() < 8 || !FolderExists(s_.pathName)) {
    s_.pathName = WithSlash(s_.systemRoot.empty() ? QDir::homePath().toStdString() : s_.systemRoot);
    ExpandFolderPane();
  }
  followTree_ = true;
  ListenForLauncher();
  return true;
}

// Called last in start-up, when window and folder can already be reported. The folder is given as
// empty until the title shows one, because s_.pathName may hold a stored path that was not loaded.
void CViewerApp::ListenForLauncher() {
  // The window's title names the folder once one is loaded.
  // Closing asks about unsaved work as the window's own close does.
  auto h = cw::launcher::PeerServer::ForWindow(
      [this]() -> QWidget* { return frame_; },
      [this] { return frame_ && frame_->windowTitle().size() >= 8 ? s_.pathName : std::string(); });
  launcherLink_ = std::make_unique<cw::launcher::PeerServer>("Orvix7", std::move(h));
  launcherLink_->Listen();
}

void CViewerApp::ExitInstance() {
  // Without settingsLoaded_, an application that ends before InitInstance would write default
  // values over the stored ones. exited_ lets both an explicit call and the destructor come here
  // with one save.
  if (exited_ || !settingsLoaded_) return;
  exited_ = true;
  SaveSettings();
}

// Shows s_.pathName in the tree, whose selection hook then loads it through BuildPageSet.
// followTree_ is off meanwhile so the hook does not ask about unsaved text, and the old value is
// put back because InitInstance calls this with it already off.
void CViewerApp::ExpandFolderPane() {
  if (!frame_) return;
  const bool keep = followTree_;
  followTree_ = false;
  frame_->FolderView()->OnExpandFolder(s_.pathName);
  followTree_ = keep;
  // A folder the tree does not show is still loaded.
  if (frame_->windowTitle().size() < 8 && FolderExists(s_.pathName))
    BuildPageSet(s_.pathName, true);
}

// Valid from InitInstance until the destructor; textView_ is not checked here.
LineSource& CViewerApp::Lines() { return *textView_; }

// ---- pages ------------------------------------------------------------------

void CViewerApp::ResetPageSet() {
  // A fresh PageSet also drops the titles and paths of the old folder, and the selection totals
  // below go with them, so nothing from it remains in the status.
  pages_ = PageSet{};
  for (auto& r : pages_.ranks) r = -1;
  currentPage_ = 0;
  selCount_ = 0;
  selBytes_ = 0;
  if (frame_) {
    frame_->ResetPageBox(true);
    frame_->SetStatusIcon(0);
  }
}

// Makes a folder current: title, history, page scan and choice of page. With load false the
// document is left alone, which OnSave relies on to keep the text it has just written.
void CViewerApp::BuildPageSet(const std::string& folderIn, bool load) {
  const std::string folder = WithSlash(folderIn);
  if (frame_) {
    QString shown = QString::fromStdString(WithoutSlash(folder));
    frame_->setWindowTitle(QStringLiteral("Orvix7 - %1").arg(shown));
  }
  // Remembered pages, one per kind, are dropped when the path differs from the one in s_. Both
  // sides end in '/', so "/a" and "/a/" count as the same folder.
  if (folder != s_.pathName) {
    s_.pathName = folder;
    s_.indexes = {-1, -1, -1, -1};
  }
  AddFolderHistory(folder);
  ResetPageSet();
  // ResetPageSet leaves page 0; -1 says that no page is chosen, and stays so in list display,
  // where the scan below is skipped.
  currentPage_ = -1;
  int remembered = s_.indexes[static_cast<std::size_t>(s_.fileType)];
  if (s_.divide == kDividePages) {
    pages_ = ScanPagesNoCase(folder, FileKindOf(s_.fileType));
    for (int q = 0; q < kPageCount; ++q)
      if (frame_)
        frame_->AddPageEntry(
            QString::fromStdString(PageLabel(q, pages_.titles[static_cast<std::size_t>(q)])));
    // curFile_ serves as a hint here: the file selected in the list or just saved can decide the
    // page. It is cleared afterwards so the hint works once, and the choice is written back as the
    // remembered page of this kind.
    currentPage_ = ChooseCurrentPage(pages_, curFile_, &remembered);
    curFile_.clear();
    s_.indexes[static_cast<std::size_t>(s_.fileType)] = remembered;
    SetFileCountText(pages_.count);
  }
  if (load) LoadCurrentPage();
  emit StateChanged();
}

// Puts currentPage_ into the document, or an empty document and a filled list in list display. The
// old text is lost, so callers settle unsaved changes first.
void CViewerApp::LoadCurrentPage() {
  if (!frame_) return;
  // GoToRank and the wheel do nothing while this is set, so moving the scroll bar below cannot
  // start a second load inside this one.
  busy_ = true;
  CDrawView* view = frame_->DrawView();
  const bool pages = s_.divide == kDividePages;
  // The scroll range ends at count - 1: five pages scroll from 0 to 4. With one page or none, or
  // in list display, -1 is passed instead.
  if (pages && pages_.count > 1)
    view->SetPageScroll(pages_.count - 1, currentPage_ >= 0
                                              ? pages_.ranks[static_cast<std::size_t>(currentPage_)]
                                              : 0);
  else view->SetPageScroll(-1, 0);
  // Both copies are emptied, since the grid appends to statusCp_ and would otherwise add to the
  // text of the previous page.
  statusText_.clear();
  statusCp_.clear();
  if (pages) {
    curPageFile_.clear();
    if (currentPage_ >= 0 && currentPage_ < kPageCount) {
      const std::filesystem::path path = pages_.paths[static_cast<std::size_t>(currentPage_)];
      curPageFile_ = path;
      curFile_ = path;
      std::error_code ec;
      // The file is tested again on disk because it may have gone since the scan. In that case, or
      // if the page has no file, the document becomes an empty one without a path.
      if (PageExists(pages_, currentPage_) && std::filesystem::is_regular_file(path, ec)) {
        statusCp_ = path.filename().string();
        statusText_ = QString::fromStdString(statusCp_);
        if (doc_.OnOpenDocument(path)) doc_.SetPathName(path);
      } else {
        doc_.OnNewDocument();
        doc_.SetPathName({});
      }
      // The selected symbol is an index into the old text and means nothing in the new one.
      doc_.selectedSymbol = -1;
      view->ResetSelection();
    }
  } else {
    doc_.OnNewDocument();
    doc_.SetPathName({});
    curPageFile_.clear();
    view->OnListStyle();
  }
  if (pages) {
    // StepPage gives back the same page when there is no other in that direction, so a changed
    // result means the button can be enabled.
    prevAvail_ = StepPage(pages_, currentPage_, -1) != currentPage_;
    nextAvail_ = StepPage(pages_, currentPage_, 1) != currentPage_;
    if (frame_->isVisible()) frame_->FolderView()->Tree()->setFocus();
  }
  frame_->SelectPage(pages ? currentPage_ : -1);
  UpdateEditState();
  ShowStatus();
  view->update();
  // Cleared before UpdateActions, because UpdateCommand disables the next and previous page
  // commands while it is set.
  busy_ = false;
  frame_->UpdateActions();
  emit PageLoaded();
}

// Handles a choice in the page box. The box has already moved by then, so an entry without a label
// and a cancelled save both set it back to currentPage_.
void CViewerApp::SwitchToPage(int index, const QString& label) {
  curFile_.clear();
  if (label.isEmpty()) {
    frame_->SelectPage(currentPage_);
    return;
  }
  if (index == currentPage_) return;
  if (!SaveModified()) {
    frame_->SelectPage(currentPage_);
    return;
  }
  s_.indexes[static_cast<std::size_t>(s_.fileType)] = index;
  currentPage_ = index;
  LoadCurrentPage();
}

// Switches the option-file kind within the same folder. An unchanged or out-of-range kind is
// ignored, which also keeps the index into s_.indexes valid.
void CViewerApp::SetKind(int kind) {
  if (kind == s_.fileType || kind < 0 || kind >= kKindCount) return;
  if (!SaveModified()) {
    frame_->SelectKind(s_.fileType);
    return;
  }
  // The page must be stored before s_.fileType changes, or it would be remembered under the new
  // kind.
  if (s_.divide == kDividePages) s_.indexes[static_cast<std::size_t>(s_.fileType)] = currentPage_;
  else curFile_.clear();
  s_.fileType = kind;
  if (frame_) frame_->SelectKind(kind);
  BuildPageSet(s_.pathName, true);
}

// Asks about unsaved text once, here; the expansion that follows loads without asking again.
// s_.pathName must be set first, since ExpandFolderPane takes the folder from it.
void CViewerApp::ChangeFolder(const std::string& folder) {
  if (!SaveModified()) return;
  s_.pathName = WithSlash(folder);
  pages_.count = 0;
  ResetPageSet();
  ExpandFolderPane();
}

void CViewerApp::OnNextPage() {
  if (!SaveModified()) return;
  // On the last page StepPage returns the same index, and that page is simply loaded again.
  // OnPreviousPage mirrors this at the first page.
  if (s_.divide == kDividePages) currentPage_ = StepPage(pages_, currentPage_, 1);
  s_.indexes[static_cast<std::size_t>(s_.fileType)] = currentPage_;
  LoadCurrentPage();
}

void CViewerApp::OnPreviousPage() {
  if (!SaveModified()) return;
  if (s_.divide == kDividePages) currentPage_ = StepPage(pages_, currentPage_, -1);
  s_.indexes[static_cast<std::size_t>(s_.fileType)] = currentPage_;
  LoadCurrentPage();
}

// Turns to the page at a scroll position. The check for a negative page comes first because ranks
// is indexed with it just below.
void CViewerApp::GoToRank(int rank) {
  if (busy_ || currentPage_ < 0) return;
  // The bar came back to the page already shown, so its position is set again and nothing is
  // reloaded.
  if (rank == pages_.ranks[static_cast<std::size_t>(currentPage_)]) {
    frame_->DrawView()->SetPageScroll(pages_.count - 1, rank);
    return;
  }
  const int page = PageOfRank(pages_, rank);
  if (page < 0 || !SaveModified()) return;
  currentPage_ = page;
  s_.indexes[static_cast<std::size_t>(s_.fileType)] = page;
  LoadCurrentPage();
}

// ---- display modes -------------------------------------------------------------

void CViewerApp::OnPageDisplay() {
  // Set first, because BuildPageSet scans for pages just in this mode. No question about unsaved
  // text is asked here: OnCommand does that before calling.
  s_.divide = kDividePages;
  frame_->DrawView()->OnListStyle();
  // The page of the file selected in the list is shown.
  BuildPageSet(s_.pathName, false);
  // BuildPageSet was told not to load, so this is the one load of the switch.
  LoadCurrentPage();
}

void CViewerApp::OnDetailsStyle() { ShowFileList(0); }

void CViewerApp::OnListStyle() { ShowFileList(1); }

// Covers three cases: coming from the pages, asking for the style already shown, which rereads the
// folder, and changing between list and details, which just restyles the list.
void CViewerApp::ShowFileList(int listView) {
  if (!SaveModified()) return;
  if (s_.divide == kDividePages) {
    // Kept before ResetPageSet sets currentPage_ to 0, so that page display can return to this
    // page.
    s_.indexes[static_cast<std::size_t>(s_.fileType)] = currentPage_;
    s_.divide = kDivideList;
    s_.listView = listView;
    // LoadCurrentPage updates these two in page display alone, so they are cleared by hand here.
    prevAvail_ = nextAvail_ = false;
    ResetPageSet();
    frame_->ResetPageBox(false);
    LoadCurrentPage();
  } else if (s_.listView == listView) {
    ResetPageSet();
    frame_->ResetPageBox(false);
    LoadCurrentPage();
  } else {
    s_.listView = listView;
    frame_->DrawView()->OnListStyle();
  }
  emit StateChanged();
}

// ---- selection status --------------------------------------------------------------

void CViewerApp::SetListSelection(int count, double bytes, const std::string& singlePath) {
  selCount_ = count;
  selBytes_ = bytes;
  // A single selected file becomes the hint for BuildPageSet, so switching to page display can
  // open that file. With none or several selected there is no such file.
  curFile_ = count == 1 ? std::filesystem::path(singlePath) : std::filesystem::path();
  UpdateSelectionStatus();
}

void CViewerApp::UpdateSelectionStatus() {
  statusCp_ = SelectionStatusText(selCount_, selBytes_);
  statusText_ = QString::fromStdString(statusCp_);
  if (frame_) frame_->SetStatusIcon(SelectionIcon(selCount_));
  ShowStatus();
}

void CViewerApp::SetFileCountText(int count) {
  // The plural 's' is added above one: "0 File", "1 File", "2 Files".
  countText_ = QStringLiteral("%1 File").arg(count);
  if (count > 1) countText_ += QLatin1Char('s');
  ShowStatus();
}

void CViewerApp::StatusTextChanged() {
  // The grid writes through StatusTextSink into statusCp_; this carries its addition over to the
  // text the frame shows.
  statusText_ = QString::fromStdString(statusCp_);
  ShowStatus();
}

void CViewerApp::ShowStatus() {
  if (frame_) frame_->SetStatusTexts(statusText_, countText_);
}

// ---- folders -------------------------------------------------------------------------

void CViewerApp::AddFolderHistory(const std::string& folderIn) {
  const std::string folder = WithoutSlash(folderIn);
  auto& h = s_.history;
  // Removing the folder before inserting it keeps the newest first and free of duplicates: opening
  // C with A, B, C listed gives C, A, B. The oldest entries fall off beyond kMaxHistory.
  h.erase(std::remove(h.begin(), h.end(), folder), h.end());
  h.insert(h.begin(), folder);
  if (h.size() > static_cast<std::size_t>(kMaxHistory)) h.resize(kMaxHistory);
}

void CViewerApp::SaveFavorites() { orvix::SaveFavorites(s_, *profile_); }

void CViewerApp::OnSpecialFolder(int command) {
  QString path;
  if (command == kCmdMyDocuments)
    path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  else if (command == kCmdDesktop)
    path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  else path = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  // Qt may return an empty path or one that does not exist, and then the current folder stays.
  if (!path.isEmpty() && QFileInfo(path).isDir()) ChangeFolder(path.toStdString());
}

bool CViewerApp::GoToListedFolder(std::vector<std::string>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  // A copy, not a reference: ChangeFolder leads to AddFolderHistory, which rearranges s_.history,
  // and that can be the very list passed in.
  const std::string f = list[static_cast<std::size_t>(index)];
  if (FolderExists(f)) {
    ChangeFolder(f);
    return false;
  }
  if (beep) beep();
  else QApplication::beep();
  list.erase(list.begin() + index);
  return true;
}

void CViewerApp::OnFavoriteFolder(int index) {
  // True means an entry was dropped, so the shortened list is written at once.
  if (GoToListedFolder(s_.favorites, index)) SaveFavorites();
}

void CViewerApp::OnHistoryFolder(int index) { GoToListedFolder(s_.history, index); }

void CViewerApp::OnAddFavorite() {
  // Stored without the trailing '/', the same form as the existing entries, so the search for a
  // duplicate finds it. A full list takes no more.
  const std::string f = WithoutSlash(s_.pathName);
  auto& list = s_.favorites;
  if (static_cast<int>(list.size()) >= kMaxFavorites) return;
  if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
  SaveFavorites();
}

void CViewerApp::OnOrganizeFavorites() {
  const int chosen = organizeFavorites ? organizeFavorites(s_.favorites)
                                       : RunFavoritesDialog(frame_, s_.favorites);
  // The dialog edits the list in place, so it is saved even when nothing was chosen. The chosen
  // index counts in the edited list.
  SaveFavorites();
  if (chosen >= 0) OnFavoriteFolder(chosen);
}

void CViewerApp::OnExplorer(bool contextFolder) {
  std::string f = s_.pathName;
  if (contextFolder && frame_ && !frame_->FolderView()->FolderMenuPath().empty())
    f = frame_->FolderView()->FolderMenuPath();
  // No file manager (or one that fails) is said.
  QPointer<CViewerApp> self(this);
  // The message may arrive after this object is destroyed; the QPointer then reads as null and the
  // message is dropped.
  cw::launcher::OpenFolderOnDesktop(QString::fromStdString(f), {}, [self](const QString& text) {
    if (self && self->showMessage) self->showMessage(text);
  });
}

// ---- document -------------------------------------------------------------------------

bool CViewerApp::SaveModified() {
  // Without a text view there is no text to lose, so the caller may go on.
  if (!textView_) return true;
  return doc_.SaveModified();
}

// Saves the page text and then brings the page set in line with the disk. List display has no page
// text and returns false.
bool CViewerApp::OnSave(bool saveAs) {
  if (s_.divide != kDividePages) return false;
  const bool ok = saveAs ? doc_.OnFileSaveAs() : doc_.OnFileSave();
  if (!ok || doc_.PathName().empty()) return ok;
  // The page box shows the saved title; a page saved under another name of
  // this folder joins the set and becomes the current page.
  curFile_ = doc_.PathName();
  // Scans again without loading, so the text and cursor stay. The lines after it therefore do what
  // LoadCurrentPage would have done for the page file, buttons, scroll bar and page box.
  BuildPageSet(s_.pathName, false);
  if (PageExists(pages_, currentPage_) &&
      pages_.paths[static_cast<std::size_t>(currentPage_)] == doc_.PathName())
    curPageFile_ = doc_.PathName();
  prevAvail_ = StepPage(pages_, currentPage_, -1) != currentPage_;
  nextAvail_ = StepPage(pages_, currentPage_, 1) != currentPage_;
  frame_->DrawView()->SetPageScroll(
      pages_.count > 1 ? pages_.count - 1 : -1,
      PageExists(pages_, currentPage_) ? pages_.ranks[static_cast<std::size_t>(currentPage_)] : 0);
  frame_->SelectPage(currentPage_);
  frame_->UpdateActions();
  return ok;
}

void CViewerApp::OnEditMode() {
  if (textView_) textView_->OnEditMode();
}

void CViewerApp::UpdateEditState() {
  if (!textView_) return;
  textView_->SetPageDisplay(s_.divide == kDividePages);
  textView_->UpdateEditState();
}

void CViewerApp::OnWindowUpdate() {
  if (textView_) textView_->OnWindowUpdate();
}

void CViewerApp::ReloadDisplayMode() {
  if (s_.divide == kDividePages) {
    // The page shown is loaded again from its file.
    curFile_ = curPageFile_;
    // Together with curFile_ this points BuildPageSet back at the page on screen.
    s_.indexes[static_cast<std::size_t>(s_.fileType)] = currentPage_;
    OnPageDisplay();
  } else {
    // Asking for the style already shown takes the branch of ShowFileList that reloads the list.
    OnCommand(s_.listView ? kCmdListStyle : kCmdDetailsStyle);
  }
}

void CViewerApp::OnEditorOpen() {
  if (openInEditor) {
    // In list display curFile_ is empty unless exactly one file is selected.
    openInEditor(s_.divide == kDividePages ? doc_.PathName().string() : curFile_.string());
    return;
  }
  if (textView_) textView_->OnEditorOpen();
}

void CViewerApp::OnEditorNew() {
  if (openInEditor) {
    openInEditor(std::string());
    return;
  }
  if (textView_) textView_->OnEditorNew();
}

// ---- help ---------------------------------------------------------------------------------

QString CViewerApp::HelpFolder() const {
  if (!helpFolder.isEmpty()) return helpFolder;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/help-orvix");
}

void CViewerApp::ShowHelp() {
  // The contents page, in the program's own help window; a page that is not
  // there is said with the help file.
  const QString page = HelpFolder() + QStringLiteral("/index.html");
  // False means the page could not be shown, and the message then names the file that was tried.
  if (cw::launcher::ShowHelpPage(page, QStringLiteral("Orvix7 ヘルプ"))) return;
  const QString text = QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: ") + page;
  if (showMessage) showMessage(text);
  else QMessageBox::warning(frame_, QStringLiteral("Orvix7"), text);
}

// ---- commands -----------------------------------------------------------------------------

bool CViewerApp::CanPrint() const { return s_.divide != kDivideList && pages_.count > 0; }

// Returns true for an id it knows, even if the user cancelled or the command does nothing in the
// current mode. False is left for unknown ids.
bool CViewerApp::OnCommand(int id) {
  // Favourites and history use runs of ids, and the offset from the first is the list index:
  // kCmdFavoriteFirst + 2 is the third favourite. An offset past the end of the list is refused by
  // GoToListedFolder.
  if (id >= kCmdFavoriteFirst && id <= kCmdFavoriteLast) {
    OnFavoriteFolder(id - kCmdFavoriteFirst);
    return true;
  }
  if (id >= kCmdHistoryFirst && id <= kCmdHistoryLast) {
    OnHistoryFolder(id - kCmdHistoryFirst);
    return true;
  }
  switch (id) {
    case kCmdNextPage:
      OnNextPage();
      return true;
    case kCmdPrevPage:
      OnPreviousPage();
      return true;
    case kCmdPageDisplay:
      // OnPageDisplay does not ask about unsaved text itself.
      if (!SaveModified()) return true;
      OnPageDisplay();
      return true;
    case kCmdListStyle:
      OnListStyle();
      return true;
    case kCmdDetailsStyle:
      OnDetailsStyle();
      return true;
    case kCmdMyDocuments:
    case kCmdDesktop:
    case kCmdUserFolder:
      OnSpecialFolder(id);
      return true;
    case kCmdAddFavorite:
      OnAddFavorite();
      return true;
    case kCmdOrganizeFavorites:
      OnOrganizeFavorites();
      return true;
    case kCmdExplorer:
      OnExplorer(false);
      return true;
    case kCmdFolderExplorer:
      OnExplorer(true);
      return true;
    case kCmdExpandFolder:
      ExpandFolderPane();
      return true;
    case kCmdUpdateDrive:
      frame_->FolderView()->OnUpdateDrive();
      return true;
    case kCmdEditMode:
      OnEditMode();
      return true;
    case kCmdWindowUpdate:
      OnWindowUpdate();
      return true;
    case kCmdEditorOpen:
      OnEditorOpen();
      return true;
    case kCmdEditorNew:
      OnEditorNew();
      return true;
    case kCmdSave:
      OnSave(false);
      return true;
    case kCmdSaveAs:
      OnSave(true);
      return true;
    case kCmdPrint:
      OnFilePrint();
      return true;
    case kCmdExit:
      if (frame_) frame_->close();
      return true;
    case kCmdFindFolder:
      findDlg_->show();
      // Lets SaveSettings record the window's position, which means something once it has been
      // shown.
      findShown_ = true;
      findDlg_->raise();
      findDlg_->activateWindow();
      findDlg_->SetStartPlace(s_.pathName);
      return true;
    case kCmdMakeFolder: {
      // The tree hears of the new folder from its watcher.
      RunMakeFolderDialog(frame_->FolderView(), s_.pathName, showMessage);
      return true;
    }
    case kCmdViewOptions:
      looks_->OnViewOptions(frame_);
      return true;
    case kCmdRename:
      // In page display the command is taken but does nothing; the same goes for Delete.
      if (s_.divide == kDivideList) list_->OnRenameFile();
      return true;
    case kCmdDelete:
      // Shift is read from the keyboard when the command runs, so menu, tool bar and key behave
      // alike.
      if (s_.divide == kDivideList)
        list_->OnDeleteFiles(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
      return true;
    case kCmdCopyNames:
      if (s_.divide == kDivideList) list_->OnCopyFileNames();
      else textView_->copy();
      return true;
    case kCmdSelectAll:
      if (s_.divide == kDivideList) list_->OnSelectAllFiles();
      else textView_->selectAll();
      return true;
    case kCmdListColor:
      list_->ApplyListStyle();
      return true;
    case kCmdListStyleApply:
      frame_->DrawView()->OnListStyle();
      return true;
    case kCmdHelp:
      ShowHelp();
      return true;
    case kCmdAbout: {
      lm::CAboutDlg dlg(frame_);
      if (runDialog) runDialog(dlg);
      else dlg.exec();
      return true;
    }
    default:
      break;
  }
  return false;
}

// Works out the state of an action from the current mode. Commands without a case stay enabled,
// and checked stays -1 for those without a check mark.
void CViewerApp::UpdateCommand(int id, QAction* a) {
  const bool pages = s_.divide == kDividePages;
  bool enabled = true;
  int checked = -1;
  switch (id) {
    case kCmdPrevPage:
      enabled = !busy_ && pages && prevAvail_;
      break;
    case kCmdNextPage:
      enabled = !busy_ && pages && nextAvail_;
      break;
    case kCmdPageDisplay:
      checked = pages;
      break;
    case kCmdListStyle:
      enabled = settingsLoaded_;
      checked = !pages && s_.listView;
      break;
    case kCmdDetailsStyle:
      enabled = settingsLoaded_;
      checked = !pages && !s_.listView;
      break;
    case kCmdSave:
    case kCmdSaveAs:
      enabled = pages;
      break;
    case kCmdPrint:
      enabled = CanPrint();
      break;
    case kCmdEditMode:
      checked = s_.edit != 0;
      break;
    case kCmdEditorOpen:
      // Page display needs no selection, as the page itself is opened.
      enabled = pages || selCount_ > 0;
      break;
    case kCmdAddFavorite:
      enabled = static_cast<int>(s_.favorites.size()) < kMaxFavorites;
      break;
    case kCmdOrganizeFavorites:
      enabled = !s_.favorites.empty();
      break;
    case kCmdRename:
      enabled = !pages && list_ && list_->CanRename();
      break;
    case kCmdDelete:
      enabled = !pages && list_ && list_->CanDelete();
      break;
    case kCmdCopyNames:
      enabled = pages || (list_ && list_->CanDelete());
      break;
    case kCmdFindFolder:
      enabled = findDlg_ != nullptr;
      break;
    default:
      break;
  }
  a->setEnabled(enabled);
  // -1 leaves the mark alone, while 0 and 1 clear and set it.
  if (checked >= 0 && a->isCheckable()) a->setChecked(checked != 0);
}

// ---- wheel ------------------------------------------------------------------------------------

bool CViewerApp::eventFilter(QObject* watched, QEvent* event) {
  // Sees the events of the whole application, so everything but a wheel turn in page display is
  // passed on first.
  if (event->type() != QEvent::Wheel || !frame_ || s_.divide != kDividePages)
    return QObject::eventFilter(watched, event);
  auto* w = static_cast<QWheelEvent*>(event);
  // With another window active, such as a dialog, the wheel is left to it. A null active window is
  // let through, so the wheel still turns pages when the program is in the background.
  if (QApplication::activeWindow() != frame_ && QApplication::activeWindow() != nullptr)
    return false;
  // Global coordinates are needed because the watched object can be any widget, with its own
  // origin.
  const QPoint global = w->globalPosition().toPoint();
  CDrawView* view = frame_->DrawView();
  lm::CFolderView* tree = frame_->FolderView();
  if (tree->rect().contains(tree->mapFromGlobal(global))) return false;
  if (!view->rect().contains(view->mapFromGlobal(global))) return false;
  // The page scroll bar scrolls itself.
  if (view->PageScrollBar()->isVisible() &&
      view->PageScrollBar()->geometry().contains(view->mapFromGlobal(global)))
    return false;
  // Swallowed during a load, so a quick turn of the wheel does not start another page change
  // inside it.
  if (busy_) return true;
  const int delta = w->angleDelta().y();
  // Just the sign counts: one event turns one page, whatever its delta.
  if (delta > 0 && prevAvail_) OnPreviousPage();
  else if (delta < 0 && nextAvail_) OnNextPage();
  // Consumed at the first and last page too, so the turn does not go on to the widget under the
  // pointer.
  return true;
}

}  // namespace orvix
