/*
 * Starts the browser, keeps its current folder and layout, and passes changes of either to the
 * tree, the preview panes and the file list. InitInstance loads the settings, builds and wires the
 * frame and its pages, and then opens the start folder through the tree. The tree reports a folder
 * through its hooks to SetCurrentFolder, whose refresh runs LoadFolder; that refills files_ and
 * emits FolderLoaded for the panes. s_.paneCount tells which page is in use: above 0 the panes, 0
 * the file list, below 0 neither. ExitInstance writes the settings and favourites back once.
 */
#include "browser/app/viewer_app.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <sys/stat.h>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWheelEvent>
#include <unistd.h>

#include "browser/app/commands.h"
#include "browser/app/file_list_view.h"
#include "browser/app/folder_view.h"
#include "browser/core/file_set.h"
#include "browser/app/main_frame.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/pv_plugin_dlg.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_commands.h"
#include "launcher/family_programs.h"
#include "launcher/peer_server.h"
#include "launcher/qt_translations.h"
#include "launcher/label_buddies.h"
#include "browser/app/viewer_dialogs.h"
#include "browser/core/assoc.h"
#include "browser/core/dialog_rules.h"
#include "browser/core/folder_walk.h"

namespace lm {

// Both profiles open in the same folder. The message lambda reads frame_ when it is called, so a
// message shown before the frame exists simply has no parent window.
CViewerApp::CViewerApp(const std::filesystem::path& profileFolder) {
  std::filesystem::path folder = profileFolder.empty() ? cw::ProfileFolder() : profileFolder;
  profile_ = std::make_unique<cw::Profile>("Lumeno7", folder);
  showMessage = [this](const QString& t) { QMessageBox::warning(frame_, QStringLiteral("Lumeno7"), t); };
  runDialog = [](QDialog& d) { return d.exec(); };
  startProcess = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
  cadProfile_ = std::make_unique<cw::Profile>("Tevara7", folder);
}

// ExitInstance has to come first, because it does nothing without a frame. When the program has
// already called it, exited_ turns this second call into a no-op.
CViewerApp::~CViewerApp() {
  ExitInstance();
  delete frame_;
}

CFolderView* CViewerApp::FolderView() { return frame_ ? frame_->FolderView() : nullptr; }

// The order of the steps matters: the settings come before the frame and pages that read them, and
// the signals and tree hooks are connected before the first folder is opened, since that opening
// reaches the panes through them.
bool CViewerApp::InitInstance(const QStringList& args, bool shiftHeld) {
  // The buttons of every message box read in Japanese, like the family's.
  cw::launcher::InstallJapaneseButtonTexts(*QCoreApplication::instance());
  // The mnemonic of every label moves the focus to its control.
  if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance()))
    cw::launcher::InstallLabelBuddies(*gui);
  // Shift at start: forget the layout of bars and windows, keep every setting.
  if (shiftHeld) profile_->DeleteSection("Workspace");
  temp_.Create("LMN");

  AssocLookup assoc;
  LoadEnv env;
  // assoc is captured by reference, so env and its copies may be used only while this function
  // runs.
  env.associated = [&assoc](const std::string& ext, std::string& prog) {
    return assoc.GetAssociatedProgram(ext, prog);
  };
  env.folderExists = [](const std::string& f) { return FolderExists(f); };
  env.familyCad = [] { return cw::launcher::FindFamilyProgram("Tevara7").string(); };
  const char* user = getenv("USER");
  env.userName = user ? user : "";
  LoadSettings(s_, *profile_, cadProfile_.get(), env);
  LoadImagePlugins(QString::fromStdString(s_.spiPath));

  // The argument names the start folder (a file: its folder); never opened.
  for (const QString& a : args) {
    // The first argument that is not an option settles the matter, even when no folder can be
    // derived from it: with "-x /a/b.dwg /c" just /a/b.dwg is looked at and the loop ends.
    if (a.startsWith(QLatin1Char('-'))) continue;
    if (auto f = StartFolderOf(a.toStdString())) s_.curFolder = *f;
    break;
  }

  frame_ = new CMainFrame(*this);
  frame_->RestoreWorkspace();
  // The preview panes fill the pane area for the folder shown.
  panes_ = new PvPanePage(*this, frame_->PaneArea());
  frame_->PaneArea()->addWidget(panes_);
  frame_->PaneArea()->setCurrentWidget(panes_);
  connect(this, &CViewerApp::FolderLoaded, panes_, &PvPanePage::ShowFolder);
  connect(this, &CViewerApp::PageTurn, panes_, &PvPanePage::TurnPage);
  connect(this, &CViewerApp::LayoutChanged, panes_, &PvPanePage::Reload);
  InitPages();
  frame_->firstShown = [this] { return panes_->First(); };
  // The print command follows the files and the layout shown.
  auto printState = [this] {
    // The zero timer puts the check off until the event loop runs again. By then the slots of the
    // signal have finished, so CanPrint judges the new files and layout and not a half-changed
    // state.
    QTimer::singleShot(0, this, [this] {
      if (frame_)
        if (QAction* a = frame_->Action(cmd::kPrint)) a->setEnabled(CanPrint());
    });
  };
  connect(this, &CViewerApp::FolderLoaded, this, printState);
  connect(this, &CViewerApp::LayoutChanged, this, printState);
  // Turning to another page keeps the files the panes already have and changes just the index of
  // the first one shown.
  frame_->showPage = [this](int first) { panes_->ShowFiles(panes_->Files(), first); };
  for (const QString& a : args)
    if (!a.startsWith(QLatin1Char('-')) && QFileInfo(a).isFile()) {
      // The start file is set before the tree opens the start folder further down, so the panes
      // know it when that folder's files arrive. Unlike the loop for the folder, this one passes
      // over arguments that are not existing files.
      panes_->SetStartFile(a.toStdString());
      break;
    }
  CFolderView* tree = frame_->FolderView();
  tree->Model()->SetShowHidden(s_.viewHide != 0);
  auto& hooks = tree->GetHooks();
  hooks.setCurrentFolder = [this](const std::string& f, bool refresh) { SetCurrentFolder(f, refresh); };
  hooks.autoTypeRow = [this](const std::string& name) {
    return s_.autoType ? AutoTypeRow(name, s_.types, s_.typeCount, s_.typeRow) : -1;
  };
  // The folder must be stored before SetTypeFilter, which loads whatever s_.curFolder names at
  // that moment.
  hooks.applyTypeRow = [this](int row, const std::string& folder) {
    frame_->SelectFileTypeItem(row);
    s_.curFolder = folder;
    SetTypeFilter(row);
  };
  // The tree sees "starting" whenever followTree_ is false: during the start-up here and while
  // JumpToFolder expands a folder.
  hooks.starting = [this] { return !followTree_; };
  // The user learns of every dropped file that did not go, and why.
  hooks.dropped = TellFailedDrops(this, [this](const QString& text) {
    if (showMessage) showMessage(text);
  });
  tree->OnInitialUpdate();
  fileList_ = new CFileListView(*this, frame_->PaneArea());
  frame_->PaneArea()->addWidget(fileList_);
  if (s_.paneCount == 0) frame_->PaneArea()->setCurrentWidget(fileList_);
  frame_->show();
  // The filter is installed on the application object and so sees the events of other objects too;
  // it uses the frame, the tree and the pane area, which exist by now.
  qApp->installEventFilter(this);

  // From here until the start folder is open, the tree's selection changes come from this code and
  // not from the user.
  followTree_ = false;
  frame_->SelectFileTypeItem(s_.typeRow);
  tree->OnExpandFolder(s_.curFolder);
  // The start folder could not be shown: the root instead.
  if (!FolderExists(s_.curFolder) || tree->SelectedFolder().empty()) {
    s_.curFolder = s_.systemRoot;
    tree->OnExpandFolder(s_.curFolder);
  }
  followTree_ = true;
  frame_->activateWindow();
  ListenForLauncher();
  return true;
}

// The two lambdas read frame_ and s_.curFolder at the time of a request, so the launcher gets the
// folder shown then, not the one at start-up.
void CViewerApp::ListenForLauncher() {
  // Closing asks about unsaved work as the window's own close does.
  auto h = cw::launcher::PeerServer::ForWindow([this]() -> QWidget* { return frame_; },
                                               [this] { return s_.curFolder; });
  launcherLink_ = std::make_unique<cw::launcher::PeerServer>("Lumeno7", std::move(h));
  launcherLink_->Listen();
}

// Returning without a frame also protects the stored settings: frame_ is created after
// LoadSettings, so a run that ended earlier does not write unloaded values over them.
void CViewerApp::ExitInstance() {
  if (exited_ || !frame_) return;
  exited_ = true;
  SaveSettings(s_, *profile_);
  SaveFavorites(s_, *profile_);
  // Removes the folder and what is in it; links inside are removed, not followed.
  temp_.Remove();
}

// Keeps the rule that s_.curFolder ends in '/', on which OnNewFolder relies when it appends a
// name: "/a/b" is stored as "/a/b/". An empty folder is ignored. Without refresh the path alone
// changes; title, history and files wait for the next LoadFolder.
void CViewerApp::SetCurrentFolder(const std::string& folder, bool refresh) {
  std::string f = folder;
  if (f.empty()) return;
  if (f.back() != '/') f += '/';
  s_.curFolder = f;
  if (refresh) LoadFolder();
}

// Works on s_.curFolder, so callers set that first. The file set is emptied in every mode and
// refilled just when panes show, which leaves it empty while the list or nothing is shown.
void CViewerApp::LoadFolder() {
  AddHistory(s_.history, s_.curFolder);
  if (frame_)
    frame_->setWindowTitle(QStringLiteral("Lumeno7 - %1").arg(QString::fromStdString(s_.curFolder)));
  // The panes' file set; the list view reads the folder itself.
  files_.ClearFileSet();
  if (s_.view && s_.paneCount > 0) {
    ScanFileSet();
    if (frame_) {
      frame_->ClearFileSwitchCombo(files_.Count() > 0);
      for (const CFileInfo& f : files_.Files()) frame_->AddFileSwitchItem(QString::fromStdString(f.m_strName));
    }
    SetFileCount(files_.Count());
  }
  // Emitted after the scan, so that the receivers find files_ complete.
  emit FolderLoaded(QString::fromStdString(s_.curFolder));
  if (fileList_ && s_.paneCount == 0) fileList_->OnUpdateList();
}

// Switches the pane area to the file list. The settings change before the widgets are checked, so
// they hold even when there is no list yet. A style of 7 becomes 3; with -1, a stored style 3
// stays 3 for type row 0 but becomes 1 for another row.
void CViewerApp::SetListStyle(int style) {
  if (style >= 0) s_.listStyle = std::min(style, 3);
  // Tab on a pane: the last style, details when it was none or a style of
  // native drawings while another type is shown.
  else if (s_.listStyle < 0 || (s_.listStyle >= 2 && s_.typeRow != 0)) s_.listStyle = 1;
  s_.paneCount = 0;
  s_.divideMode = 0;  // no split layout while the list shows
  s_.view = 1;
  if (!fileList_ || !frame_) return;
  frame_->PaneArea()->setCurrentWidget(fileList_);
  fileList_->OnListStyle();
}

void CViewerApp::SetFileCount(int count) {
  countText_ = QString::fromStdString(CFileSet::CountText(count));
  if (frame_) frame_->SetStatusTexts(selText_, countText_, QString());
  QTimer::singleShot(0, this, [this] {
    if (frame_)
      if (QAction* a = frame_->Action(cmd::kPrint)) a->setEnabled(CanPrint());
  });
}

// The command states depend on the selection, so they are worked out again here. commands_ is null
// until the pages are set up.
void CViewerApp::SetListSelection(int count, std::uint64_t bytes, const std::string& singlePath) {
  fileToSelect_ = singlePath;
  SetSelectionText(count, bytes);
  if (frame_) frame_->SetStatusTexts(selText_, countText_, QString());
  if (frame_ && commands_) commands_->UpdateActions(*frame_);
}

// A count of 0 or less clears the text. A total of 0 bytes is written as "0.0KB" directly and does
// not go through FormatFileSize.
void CViewerApp::SetSelectionText(int count, std::uint64_t bytes) {
  if (count <= 0) selText_.clear();
  else
    selText_ = QStringLiteral("%1 個のファイルを選択 %2")
                   .arg(count)
                   .arg(QString::fromStdString(bytes == 0 ? std::string("0.0KB") : FormatFileSize(bytes)));
  if (frame_)
    if (QLabel* l = frame_->StatusPane(0)) l->setText(selText_);
}

// A row outside the type table changes nothing. The two open flags are derived from the row each
// time: a row with cadOpens set still gives openInCad false when cadExists is false.
void CViewerApp::SetTypeFilter(int row) {
  if (row < 0 || row >= static_cast<int>(s_.types.size())) return;
  s_.typeRow = row;
  const tabEXTKIND& r = s_.types[row];
  s_.openWithProgram = r.associated != 0;
  s_.openInCad = s_.cadExists && r.cadOpens != 0;
  // The summary and date styles describe native drawings only.
  if (row != 0 && s_.paneCount == 0 && s_.listStyle >= 2) {
    // This path does not run LoadFolder, so the history entry that LoadFolder would have made is
    // added here by hand.
    SetListStyle(1);
    AddHistory(s_.history, s_.curFolder);
    return;
  }
  LoadFolder();
}

// A folder that does not exist leaves everything as it was. followTree_ is false just while the
// tree expands, so that its hook can tell this jump from a click of the user.
void CViewerApp::JumpToFolder(const std::string& folder) {
  if (!FolderExists(folder)) return;
  std::string f = folder.back() == '/' ? folder : folder + '/';
  s_.curFolder = f;
  followTree_ = false;
  if (CFolderView* v = FolderView()) v->OnExpandFolder(f);
  followTree_ = true;
}

// Hiding sets paneCount to -1, which differs from the 0 of the file list, and leaves lastDivide
// alone so that the last layout stays known.
void CViewerApp::OnDivide(int command) {
  if (command == cmd::kHide) {
    // Nothing right of the tree until a layout or list style is chosen.
    s_.divideMode = 0;
    s_.paneCount = -1;
    s_.view = 0;
    files_.ClearFileSet();
    if (panes_) panes_->ShowFiles({}, 0);
    if (frame_) {
      frame_->PaneArea()->setCurrentIndex(0);
      frame_->ClearFileSwitchCombo(false);
    }
    selText_.clear();
    countText_.clear();
    if (frame_) frame_->SetStatusTexts(QString(), QString(), QString());
    return;
  }
  // Must be read before the lines below overwrite view and paneCount. It decides between reading
  // the folder and merely laying out again the files already read.
  const bool wasShown = s_.view != 0 && s_.paneCount > 0;
  s_.divideMode = command;
  s_.lastDivide = command;
  s_.view = 1;
  s_.paneCount = PaneCountOfDivide(command, s_.divideX, s_.divideY);
  if (frame_ && panes_) frame_->PaneArea()->setCurrentWidget(panes_);
  // From the list or hidden: the panes' file set is read first.
  if (!wasShown) LoadFolder();
  else emit LayoutChanged();
}

// mkdir creates a single level and fails when the name is taken; the mode 0777 is reduced by the
// process's umask.
void CViewerApp::OnNewFolder() {
  CMakeFolderDlg dlg(frame_);
  if (CFolderView* v = FolderView()) dlg.move(v->mapToGlobal(QPoint(2, 2)));
  if (runDialog(dlg) != QDialog::Accepted) return;
  std::string path = s_.curFolder + dlg.Name().toStdString();
  // The tree hears of the new folder from its watcher.
  if (mkdir(path.c_str(), 0777) != 0) showMessage(QStringLiteral("フォルダが作成できませんでした。"));
}

// The dialog's result is ignored: the favourites are saved however it was closed, and Chosen()
// alone decides on a jump. The index is checked against the list as it stands afterwards.
void CViewerApp::OnOrganizeFavorites() {
  CFavoriteDlg dlg(s_.favorites, frame_);
  runDialog(dlg);
  SaveFavorites(s_, *profile_);
  int chosen = dlg.Chosen();
  if (chosen >= 0 && chosen < static_cast<int>(s_.favorites.size())) JumpToFolder(s_.favorites[chosen]);
}

void CViewerApp::OnFolderMenu(int command) {
  QString folder;
  switch (command) {
    case cmd::kMyDocuments: folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); break;
    case cmd::kDesktop: folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); break;
    case cmd::kUserFolder: folder = QDir::homePath(); break;
    case cmd::kExplorer: {
      std::string p = FolderView() ? FolderView()->FolderMenuPath() : std::string();
      if (p.empty()) p = s_.curFolder;
      OpenExplorer(p);
      return;
    }
    case cmd::kCurFolderExplorer:
      OpenExplorer(s_.curFolder);
      return;
    default: return;
  }
  JumpToFolder(folder.toStdString());
}

// The failure may be reported long after this returns, even after the application object is gone;
// the QPointer is null then and the message is dropped.
bool CViewerApp::OpenFile(const QString& path) {
  QPointer<CViewerApp> self(this);
  return OpenFileWithProgram(s_, path, [self] {
    if (self && self->showMessage) self->showMessage(QStringLiteral("アプリケーションでファイルが開けませんでした。"));
  });
}

void CViewerApp::OpenExplorer(const std::string& folder) {
  // The folder as one location for the desktop's file manager; no file
  // manager (or one that fails) is said.
  QPointer<CViewerApp> self(this);
  // Left empty when the frame has no openUrl of its own. The frame gets its own guard, since it
  // can go before the application object does.
  std::function<bool(const QString&)> opener;
  if (frame_ && frame_->openUrl) {
    QPointer<CMainFrame> frame(frame_);
    opener = [frame](const QString& f) { return frame && frame->openUrl(QUrl::fromLocalFile(f)); };
  }
  cw::launcher::OpenFolderOnDesktop(QString::fromStdString(folder), opener, [self](const QString& text) {
    if (self && self->showMessage) self->showMessage(text);
  });
}

// The dialog works on copies, filled in before OnInitDialog and taken back after an accept, so a
// cancel leaves the settings untouched.
void CViewerApp::OnPluginSettings() {
  CPluginDlg dlg(frame_);
  dlg.dwgView = s_.dwgView;
  dlg.dwgCom = s_.dwgCom;
  dlg.dwfCom = s_.dwfCom;
  dlg.spiPath = QString::fromStdString(s_.spiPath);
  dlg.converterDir = QString::fromStdString(s_.converterDir);
  dlg.OnInitDialog();
  if (runDialog(dlg) != QDialog::Accepted) return;
  s_.dwgView = dlg.dwgView;
  s_.dwgCom = dlg.dwgCom;
  s_.dwfCom = dlg.dwfCom;
  s_.spiPath = dlg.spiPath.toStdString();
  s_.converterDir = dlg.converterDir.toStdString();
}

void CViewerApp::OnDivideSettings() {
  CDivideDlg dlg(s_.divideX, s_.divideY, frame_);
  if (frame_)
    if (QAction* a = frame_->Action(cmd::kDivideFree))
      if (QWidget* b = frame_->ToolBar()->widgetForAction(a)) {
        QPoint br = b->mapToGlobal(QPoint(b->width(), b->height()));
        dlg.adjustSize();
        // Lines the dialog up with the right edge of the button, 2 pixels below it: for a button
        // corner at (300, 60) and a width of 200 it goes to (101, 62). adjustSize comes first
        // because the width is needed here.
        dlg.move(br.x() - dlg.width() + 1, br.y() + 2);
      }
  if (runDialog(dlg) != QDialog::Accepted) return;
  s_.divideX = dlg.X();
  s_.divideY = dlg.Y();
  profile_->WriteInt("Settings", "Divide_X", s_.divideX);
  profile_->WriteInt("Settings", "Divide_Y", s_.divideY);
  // OnDivide computes the pane count from divideX and divideY, so both are stored before it runs.
  OnDivide(cmd::kDivideFree);
}

void CViewerApp::OnTextExtensions() {
  CTextExtDlg dlg(s_.textExt, frame_);
  if (runDialog(dlg) != QDialog::Accepted) return;
  s_.textExt = dlg.Entries();
  // Has to follow the assignment, as it works on the entries now in s_.
  RebuildTextExtensions(s_);
}

// Activation of the frame reloads changed panes and the event goes on as usual. A wheel turn over
// the pane area becomes a page turn and is swallowed, wherever the focus is; over the tree it is
// left to the tree. Positions are compared in global coordinates because watched can be any
// object.
bool CViewerApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate && frame_ && watched == frame_) ReloadChangedPanes();
  if (event->type() == QEvent::Wheel && frame_ && s_.paneCount > 0 &&
      QApplication::activeWindow() == frame_) {
    auto* we = static_cast<QWheelEvent*>(event);
    QPoint at = we->globalPosition().toPoint();
    CFolderView* tree = frame_->FolderView();
    QRect treeRect(tree->mapToGlobal(QPoint(0, 0)), tree->size());
    QWidget* area = frame_->PaneArea();
    QRect areaRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    // A zoomable pane of the single-pane layout zooms with the wheel itself.
    if (auto* pane = qobject_cast<PvView*>(watched); pane && pane->Zoomable()) return false;
    // Qt delivers a wheel event to the native window object before the widget under the pointer.
    // Without the isWidgetType test it would be swallowed there, before a zoomable pane could get
    // it.
    if (!treeRect.contains(at) && areaRect.contains(at) && watched->isWidgetType()) {
      // One notch up (120) turns to the previous page, one down (-120) to the next.
      int delta = we->angleDelta().y();
      emit PageTurn(delta > 0 ? -1 : 1);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lm
