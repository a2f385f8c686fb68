/*
 * Carries out the commands on the selected files and on the favourite and history folders, and
 * keeps menu and tool-bar actions in step with the state. Run maps a command id to its handler;
 * the handlers take their files from SelectedPaths, which asks the list or the panes according to
 * paneCount. Dialogs, the trash, the clipboard and program starts go through hooks_, whose
 * defaults the constructor sets. UpdateActions derives the action states from settings and
 * selection, and EnableMenuItems copies them to a popup. Send-to ids are positions in sendTo_, so
 * they hold until LoadSendToList reads the folder again.
 */
#include "browser/app/viewer_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "browser/app/about_dlg.h"
#include "browser/app/commands.h"
#include "browser/app/file_info_dlg.h"
#include "browser/app/file_list_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/viewer_app.h"
#include "browser/core/archive.h"
#include "browser/core/ext_apps.h"
#include "browser/core/file_drop.h"
#include "browser/core/file_set.h"
#include "browser/core/folder_walk.h"
#include "browser/core/pane_grid.h"
#include "platform/atomic_file.h"

namespace lm {

namespace {
QString U(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Fills the hooks with the real dialogs and desktop calls. owner asks for the frame at each use,
// so a dialog gets the frame that exists at that time as its parent.
CViewerCommands::CViewerCommands(CViewerApp& app, QObject* parent) : QObject(parent), app_(app) {
  auto owner = [this]() -> QWidget* { return app_.Frame(); };
  hooks_.ask = [owner](const QString& t) {
    return QMessageBox::question(owner(), QStringLiteral("Lumeno7"), t) == QMessageBox::Yes;
  };
  hooks_.message = [owner](const QString& t) { QMessageBox::warning(owner(), QStringLiteral("Lumeno7"), t); };
  hooks_.beep = [] { QApplication::beep(); };
  hooks_.openUrl = [this](const QString& p) { return app_.OpenFile(p); };
  hooks_.startProgram = [](const QString& prog, const QStringList& args) {
    return QProcess::startDetached(prog, args);
  };
  hooks_.moveToTrash = [](const QString& p) { return QFile::moveToTrash(p); };
  // An empty result means that the user cancelled. A name typed without a suffix gets the default
  // one: "list" becomes "list.tvn".
  hooks_.saveFileName = [this, owner]() {
    QFileDialog d(owner(), QString(), U(app_.Settings().curFolder),
                  QStringLiteral("連続印刷ファイル (*.tvn);;テキスト ファイル (*.txt);;すべてのファイル (*)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("tvn"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    return d.selectedFiles().front();
  };
  // name carries the proposed text in and the typed text out; on a cancel it is left unchanged and
  // false is returned.
  hooks_.renameDialog = [owner](QString& name) {
    CRenameDlg dlg(owner());
    dlg.Edit()->setText(name);
    if (dlg.exec() != QDialog::Accepted) return false;
    name = dlg.Name();
    return true;
  };
  hooks_.shiftHeld = [] { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; };
  hooks_.setClipboard = [](const QString& t) { QGuiApplication::clipboard()->setText(t); };
  hooks_.folderExists = [](const QString& f) { return QFileInfo(f).isDir(); };
  // A widget that is not a dialog is not run and gives 0, the same value as a rejected dialog.
  hooks_.runDialog = [](QWidget& w) {
    auto* d = qobject_cast<QDialog*>(&w);
    return d ? d->exec() : 0;
  };
  LoadSendToList();
}

// The one source of the selection for the commands: the list's own paths when paneCount is 0,
// nothing when the panes are hidden (below 0), else the panes' files by index. The result is a
// copy, so a handler may reload the folder while it still uses the paths.
std::vector<std::string> CViewerCommands::SelectedPaths() const {
  const ViewerSettings& s = app_.Settings();
  if (s.paneCount == 0) {
    CFileListView* list = const_cast<CViewerApp&>(app_).FileList();
    return list ? list->GetSelectedPaths() : std::vector<std::string>{};
  }
  std::vector<std::string> out;
  PvPanePage* page = const_cast<CViewerApp&>(app_).Panes();
  if (!page || s.paneCount < 0) return out;
  const auto& files = page->Files();
  // An index outside the present files is dropped: with 5 files, a selection of 1 and 9 gives the
  // file at 1 alone.
  for (int i : page->Selection())
    if (i >= 0 && i < static_cast<int>(files.size())) out.push_back(files[static_cast<size_t>(i)]);
  return out;
}

// The id ranges are tried first, then the single ids. True means that the id belongs here, not
// that something was done: with nothing selected a command still returns true. False lets the
// caller look for another handler.
bool CViewerCommands::Run(int id) {
  if (id >= cmd::kFavoriteFirst && id <= vcmd::kFavoriteLast) {
    OnFavoriteFolder(id);
    return true;
  }
  if (id >= cmd::kHistoryFirst && id <= vcmd::kHistoryLast) {
    OnHistoryFolder(id);
    return true;
  }
  if (id >= vcmd::kSortFirst && id <= vcmd::kSortLast) {
    OnSortOrder(id);
    return true;
  }
  if (id >= vcmd::kSendToFirst && id <= vcmd::kSendToLast) {
    OnSendTo(id);
    return true;
  }
  switch (id) {
    case vcmd::kOpenWithApp: case vcmd::kOpenInTevara: case vcmd::kOpenInQuonz: case vcmd::kOpenInWistan:
      OnOpenWithApplication();
      return true;
    // The Shift key is read at the moment the command runs; held down, it asks for permanent
    // deletion instead of the trash.
    case vcmd::kDelete: OnDelete(hooks_.shiftHeld && hooks_.shiftHeld()); return true;
    case vcmd::kCopyNames: OnCopyFileNames(); return true;
    case vcmd::kExportNames: OnExportFileNames(); return true;
    case vcmd::kPaneRename: {
      const auto sel = SelectedPaths();
      if (sel.empty()) return true;
      // OnRename takes its file from renamePath. The pane command fills it from the first selected
      // file, while kRename counts on its being set beforehand.
      renamePath = U(sel.front());
      OnRename();
      return true;
    }
    case vcmd::kRename: OnRename(); return true;
    case vcmd::kFileInfo: {
      const auto sel = SelectedPaths();
      if (sel.empty()) return true;
      CInformationDlg dlg(U(sel.front()), app_.Settings(), app_.Frame());
      hooks_.runDialog(dlg);
      return true;
    }
    case cmd::kAddFavorite: OnAddFavorite(); return true;
    case cmd::kClearHistory: OnClearHistory(); return true;
    case cmd::kAbout: OnAbout(); return true;
    case vcmd::kSelectAll: {
      if (PvPanePage* page = app_.Panes(); page && app_.Settings().paneCount > 0) {
        page->SelectAll();
      } else if (CFileListView* list = app_.FileList()) {
        list->OnSelectAll();
      }
      return true;
    }
    default: return false;
  }
}

// Goes from the last file to the first: a, b, c are opened as c, b, a. A file that cannot be
// opened gets its own message and does not stop the others.
void CViewerCommands::OnOpenWithApplication() {
  const auto paths = SelectedPaths();
  for (auto it = paths.rbegin(); it != paths.rend(); ++it)
    if (!hooks_.openUrl(U(*it))) hooks_.message(QStringLiteral("アプリケーションでファイルが開けませんでした。"));
}

// In list mode the list view does its own deleting. For the panes, permanent asks once for the
// whole selection; otherwise the files go to the trash one by one.
void CViewerCommands::OnDelete(bool permanent) {
  if (app_.Settings().paneCount == 0) {
    if (CFileListView* list = app_.FileList()) list->OnDelete(permanent);
    return;
  }
  const auto paths = SelectedPaths();
  if (paths.empty()) return;
  if (permanent &&
      !hooks_.ask(QStringLiteral("%1 個のファイルを完全に削除しますか？").arg(static_cast<int>(paths.size()))))
    return;
  // Once the user agrees to a permanent deletion, later files that the trash refuses are deleted
  // without a question; a "no" spares that file alone. If the trash refuses a, b and c and the
  // answers are no for a and yes for b, then a stays and b and c are deleted.
  bool askedPermanent = permanent;
  for (const auto& p : paths) {
    const QString q = U(p);
    if (permanent) {
      QFile::remove(q);
      continue;
    }
    if (hooks_.moveToTrash(q)) continue;
    // The trash refused: deleted only when the user says so.
    if (!askedPermanent && !hooks_.ask(q + QStringLiteral("\nごみ箱に移動できません。完全に削除しますか？")))
      continue;
    askedPermanent = true;
    QFile::remove(q);
  }
  // The selection holds indexes into the old file list, which would point at other files after the
  // reload.
  if (PvPanePage* page = app_.Panes()) page->Selection().clear();
  if (CMainFrame* f = app_.Frame()) f->RunCommand(cmd::kRefresh);
  else app_.LoadFolder();
}

// With nothing selected the clipboard keeps what it had.
void CViewerCommands::OnCopyFileNames() {
  const auto paths = SelectedPaths();
  if (paths.empty()) return;
  hooks_.setClipboard(U(CopyNamesText(paths)));
}

void CViewerCommands::OnExportFileNames() {
  const auto paths = SelectedPaths();
  if (paths.empty()) return;
  const QString file = hooks_.saveFileName();
  if (file.isEmpty()) return;
  if (!ExportFileNames(paths, file)) hooks_.message(file + QStringLiteral("\nファイルに書き込めませんでした。"));
}

// Commit is reached only after the whole text has been written; a failure before that returns
// false without it. An empty selection counts as success and creates no file.
bool CViewerCommands::ExportFileNames(const std::vector<std::string>& paths, const QString& file) {
  if (paths.empty()) return true;
  const std::string text = ExportNamesText(paths);
  cw::AtomicFile out;
  if (!out.Create(file.toStdString())) return false;
  size_t done = 0;
  while (done < text.size()) {
    // write may take less than it was offered: of 5000 bytes the first call may store 4096, and
    // the next one then starts at 4096 with 904 left. A result of 0 is treated as a failure too,
    // so the loop cannot run forever.
    const ssize_t n = ::write(out.Handle(), text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return out.Commit();
}

void CViewerCommands::OnRename() {
  if (renamePath.isEmpty()) return;
  const QString oldPath = renamePath;
  // The path is used up at once, so a rename that is cancelled or refused leaves nothing behind
  // for a later command.
  renamePath.clear();
  QFileInfo fi(oldPath);
  if (!fi.exists()) return;
  if (!fi.isWritable() && !hooks_.ask(oldPath + QStringLiteral(" は読み取り専用ファイルですが、\n名前を変更しますか？")))
    return;
  const std::string oldName = fi.fileName().toStdString();
  std::string stem, ext;
  // The dialog shows the stem alone. RenameTarget gets the full old name beside the typed text and
  // decides whether the result is unchanged, refused or a new name.
  SplitRenameName(oldName, stem, ext);
  QString typed = U(stem);
  if (!hooks_.renameDialog(typed)) return;
  std::string newName;
  switch (RenameTarget(oldName, typed.toStdString(), newName)) {
    case RenameCheck::Unchanged: return;
    case RenameCheck::Refused: hooks_.message(InvalidNameMessage()); return;
    case RenameCheck::Ok: break;
  }
  const QString newPath = fi.absolutePath() + QLatin1Char('/') + U(newName);
  // A name already taken and a rename that fails end in the same message, and the folder is not
  // reloaded.
  if (QFileInfo::exists(newPath) || !QFile::rename(oldPath, newPath)) {
    hooks_.message(oldPath + QStringLiteral(" は名称を変更できませんでした。"));
    return;
  }
  // The new name can move the file to another place in the order, so after the reload it is looked
  // up by its path, selected, and its page is shown.
  app_.LoadFolder();
  if (PvPanePage* page = app_.Panes()) {
    const auto& files = page->Files();
    for (int i = 0; i < static_cast<int>(files.size()); ++i)
      if (U(files[static_cast<size_t>(i)]) == newPath) {
        page->Selection() = {i};
        page->GoToFile(i);
        break;
      }
  }
}

// The favourites are written to the profile at once, but only when an entry was added; a refused
// one beeps, and any other outcome is silent.
void CViewerCommands::OnAddFavorite() {
  ViewerSettings& s = app_.Settings();
  switch (AddFavoriteFolder(s.favorites, s.curFolder)) {
    case FavoriteAdd::Added: SaveFavorites(s, app_.Profile()); break;
    case FavoriteAdd::Refused: hooks_.beep(); break;
    default: break;
  }
}

// The id's distance from kFavoriteFirst is the index in the list. TakeFolderEntry gives back a
// folder to change to, or nothing.
void CViewerCommands::OnFavoriteFolder(int id) {
  ViewerSettings& s = app_.Settings();
  const auto before = s.favorites.size();
  auto f = TakeFolderEntry(s.favorites, id - cmd::kFavoriteFirst,
                           [this](const std::string& p) { return hooks_.folderExists(U(p)); });
  if (f) {
    app_.ChangeFolder(*f);
    return;
  }
  // No folder came back but the list has changed its size, so an entry was removed: the user hears
  // a beep and the changed list is saved.
  if (s.favorites.size() != before) {
    hooks_.beep();
    SaveFavorites(s, app_.Profile());
  }
}

// Works like the favourites, except that a shortened history is not written to the profile here.
void CViewerCommands::OnHistoryFolder(int id) {
  ViewerSettings& s = app_.Settings();
  const auto before = s.history.size();
  auto f = TakeFolderEntry(s.history, id - cmd::kHistoryFirst,
                           [this](const std::string& p) { return hooks_.folderExists(U(p)); });
  if (f) app_.ChangeFolder(*f);
  else if (s.history.size() != before) hooks_.beep();
}

void CViewerCommands::OnClearHistory() { ClearHistoryKeepFirst(app_.Settings().history); }

// Choosing the order already in force does nothing, which spares a reload. Otherwise the selection
// is cleared first, because its indexes would name other files in the new order; the list's stored
// sort state is reset to -1 before the folder is read again.
void CViewerCommands::OnSortOrder(int id) {
  ViewerSettings& s = app_.Settings();
  const int order = id - vcmd::kSortFirst;
  if (order == s.sort) return;
  s.sort = order;
  if (PvPanePage* page = app_.Panes()) page->Selection().clear();
  CFileListView::StoredSortState().fill(-1);
  app_.LoadFolder();
}

// The folder lies under the user's generic data location, usually ~/.local/share. The call returns
// a path and does not create the folder.
QString CViewerCommands::SendToFolder() const {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/CW/Lumeno7/SendTo");
}

void CViewerCommands::LoadSendToList() { sendTo_ = ListSendTo(SendToFolder().toStdString()); }

// The send-to folder is read afresh for each popup, so entries added meanwhile appear. With no
// entries the popup is left unchanged and null is returned. The submenu is a child of the popup
// and is deleted with it.
QMenu* CViewerCommands::AddSendToMenu(QMenu& popup) {
  LoadSendToList();
  if (sendTo_.empty()) return nullptr;
  auto* sub = new QMenu(QStringLiteral("送る(&N)"), &popup);
  for (int i = 0; i < static_cast<int>(sendTo_.size()); ++i) {
    QAction* a = sub->addAction(U(sendTo_[static_cast<size_t>(i)].name));
    const int id = vcmd::kSendToFirst + i;
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { OnSendTo(id); });
  }
  QAction* firstSep = nullptr;
  for (QAction* a : popup.actions())
    if (a->isSeparator()) {
      firstSep = a;
      break;
    }
  if (firstSep) {
    // New separator, then the submenu, before the first separator.
    popup.insertSeparator(firstSep);
    // Both insertions go before the old separator, so Open, separator, Delete becomes Open,
    // separator, Send to, separator, Delete.
    popup.insertMenu(firstSep, sub);
  } else {
    // At the top, followed by the new separator.
    QAction* first = popup.actions().isEmpty() ? nullptr : popup.actions().front();
    // Without a separator, A, B becomes Send to, separator, A, B. For an empty popup first is
    // null, and Qt then appends both.
    popup.insertMenu(first, sub);
    popup.insertSeparator(first);
  }
  // A menu that begins with 印刷 keeps it apart from what follows.
  const QList<QAction*> acts = popup.actions();
  // acts was read after the insertions above, so acts[1] is the entry that is second now. With a
  // single entry the null puts the separator at the end.
  if (!acts.isEmpty() && acts.front()->data().toInt() == cmd::kPrint)
    popup.insertSeparator(acts.size() > 1 ? acts[1] : nullptr);
  return sub;
}

// Turns the popup into a list of ids, lets the rule in lm::AddOpenInMenuItems edit that list, and
// rebuilds the popup from it. Existing actions are used again, so their connections and states
// survive.
void CViewerCommands::AddOpenInMenuItems(QMenu& popup, const QString& name) {
  const ViewerSettings& s = app_.Settings();
  const QList<QAction*> old = popup.actions();
  std::vector<int> ids;
  std::map<int, QAction*> byId;
  int other = 0;
  for (QAction* a : old) {
    bool ok = false;
    int id = a->data().toInt(&ok);
    if (!ok || id <= 0 || a->isSeparator() || a->menu() || byId.count(id)) id = --other;
    ids.push_back(id);
    byId[id] = a;
  }
  OpenInMenuState st;
  // A pointer into the live settings, not a copy; it is needed just for the call below.
  st.types = &s.types;
  st.typeRow = s.typeRow;
  st.typeRows = s.typeCount;
  st.selCount = static_cast<int>(SelectedPaths().size());
  st.openWithApp = s.openWithProgram;
  st.cadKnown = !s.cadExe.empty();
  st.quonzKnown = !s.quonzExe.empty();
  st.wistanKnown = !s.wistanExe.empty();
  // The namespace must be written out, because inside the class the plain name finds this method
  // instead of the free function.
  lm::AddOpenInMenuItems(ids, st, name.toStdString());
  // The texts of the entries it may add (the "Shell" menu).
  static const std::map<int, const char*> kTexts = {
      {openin::kTevaraEnter, "Tevara7で開く(&B)\tEnter"}, {openin::kQuonzEnter, "Quonz2で開く(&E)\tEnter"},
      {openin::kWistanEnter, "Wistan4で開く(&A)\tEnter"}, {openin::kTevara, "Tevara7で開く(&B)"},
      {openin::kQuonz, "Quonz2で開く(&E)"},               {openin::kWistan, "Wistan4で開く(&A)"}};
  // removeAction takes an action out of the menu without deleting it, which is why the pointers in
  // byId can be added again below.
  for (QAction* a : old) popup.removeAction(a);
  for (int id : ids) {
    if (auto it = byId.find(id); it != byId.end()) {
      popup.addAction(it->second);
      continue;
    }
    auto t = kTexts.find(id);
    // An id that has neither an old action nor a text is left out of the popup.
    if (t == kTexts.end()) continue;
    QAction* a = popup.addAction(QString::fromUtf8(t->second));
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] {
      if (CMainFrame* f = app_.Frame()) f->RunCommand(id);
      else Run(id);
    });
  }
  // Deletes the old entries that the rule dropped, but just those the popup owns; an action
  // belonging to another object, such as one shared with the main menu, has to stay alive.
  for (QAction* a : old)
    if (!popup.actions().contains(a) && a->parent() == &popup) a->deleteLater();
}

// Refreshes the frame's actions first and then copies their enabled state to the popup's entries
// with the same id. An entry that is the frame's own action needs no copy, and one whose id the
// frame does not know keeps its state.
void CViewerCommands::EnableMenuItems(QMenu& popup) {
  CMainFrame* f = app_.Frame();
  if (!f) return;
  UpdateActions(*f);
  for (QAction* a : popup.actions()) {
    if (a->isSeparator() || a->menu()) continue;
    bool ok = false;
    const int id = a->data().toInt(&ok);
    if (!ok || id <= 0) continue;
    if (QAction* rule = f->Action(id); rule && rule != a) a->setEnabled(rule->isEnabled());
  }
}

// An id beyond the current list or an empty selection does nothing. A program entry gets the
// selected files in one start; a folder entry gets them copied one after another.
void CViewerCommands::OnSendTo(int id) {
  const int i = id - vcmd::kSendToFirst;
  if (i < 0 || i >= static_cast<int>(sendTo_.size())) return;
  const auto paths = SelectedPaths();
  if (paths.empty()) return;
  const SendToEntry& e = sendTo_[static_cast<size_t>(i)];
  if (e.kind == SendToEntry::Program) {
    const auto argv = ExecArguments(e.exec, paths);
    if (argv.empty()) return;
    QStringList args;
    // argv[0] is the program itself, so the arguments begin at 1.
    for (size_t k = 1; k < argv.size(); ++k) args << U(argv[k]);
    if (!hooks_.startProgram(U(argv[0]), args))
      hooks_.message(U(e.name) + QStringLiteral("\nプログラムを起動できませんでした。"));
    return;
  }
  // A file that is replaced stays as it was until its copy is whole: a copy
  // that fails (a full device) loses nothing, and the user is told why.
  std::vector<DropFailure> failed;
  for (const auto& p : paths) {
    const QString src = U(p);
    // The copy keeps the file's name: /a/x.dwg sent to /t is written as /t/x.dwg. Refusing to
    // overwrite skips that file and goes on with the next.
    const QString dst = U(e.target) + QLatin1Char('/') + QFileInfo(src).fileName();
    if (QFileInfo::exists(dst) && !hooks_.ask(dst + QStringLiteral("\nは既に存在します。上書きしますか？")))
      continue;
    CopyFileOver(p, dst.toStdString(), failed);
  }
  // Failures are collected over the loop, so the user gets one message for the whole batch.
  if (!failed.empty()) hooks_.message(QString::fromStdString(DropFailureText(failed, false)));
}

void CViewerCommands::OnAbout() {
  CAboutDlg dlg(app_.Frame());
  hooks_.runDialog(dlg);
}

// Works out the states anew from the settings and the selection and keeps nothing between calls,
// so it has to run again after either changes. An id without an action in the frame is skipped.
void CViewerCommands::UpdateActions(CMainFrame& f) {
  const ViewerSettings& s = app_.Settings();
  const bool sel = !SelectedPaths().empty();
  auto enable = [&f](int id, bool on) {
    if (QAction* a = f.Action(id)) a->setEnabled(on);
  };
  enable(cmd::kAddFavorite, static_cast<int>(s.favorites.size()) < kMaxFavorites);
  enable(cmd::kOrganizeFavorites, !s.favorites.empty());
  for (int id : {int(vcmd::kOpenWithApp), int(vcmd::kDelete), int(vcmd::kCopyNames), int(vcmd::kExportNames)})
    enable(id, sel);
  // Must come after the loop above, which enables this action by the selection alone; here the
  // type row's own setting is added to the condition.
  if (QAction* a = f.Action(vcmd::kOpenWithApp)) a->setEnabled(sel && s.openWithProgram);
  PvPanePage* page = app_.Panes();
  enable(cmd::kPrevPage, page && s.paneCount > 0 && page->HasPrevPage());
  enable(cmd::kNextPage, page && s.paneCount > 0 && page->HasNextPage());
  for (int id = vcmd::kSortFirst; id <= vcmd::kSortLast; ++id)
    if (QAction* a = f.Action(id)) {
      // The sort commands are enabled for the panes only, while the check mark follows the stored
      // order in every mode.
      a->setEnabled(s.paneCount > 0);
      a->setChecked(id - vcmd::kSortFirst == s.sort);
    }
  for (int id = kLayout1; id <= kLayoutFree; ++id)
    if (QAction* a = f.Action(id)) a->setChecked(s.paneCount > 0 && id == s.divideMode);
  const int styles[4] = {cmd::kListView, cmd::kDetailView, cmd::kSummaryView, cmd::kDateView};
  for (int k = 0; k < 4; ++k)
    if (QAction* a = f.Action(styles[k])) {
      a->setCheckable(true);
      a->setChecked(s.paneCount == 0 && s.listStyle == k);
      // Styles 2 and 3 can be chosen for type row 0 alone, in line with SetTypeFilter, which falls
      // back to style 1 for another row.
      if (k >= 2) a->setEnabled(s.typeRow == 0);
    }
  if (QAction* a = f.Action(cmd::kHide)) a->setChecked(s.view == 0);
  // The tools on the selected files.
  const tabEXTKIND* row =
      s.typeRow >= 0 && s.typeRow < static_cast<int>(s.types.size()) ? &s.types[static_cast<size_t>(s.typeRow)] : nullptr;
  // row is null when typeRow lies outside the table; no conversion is offered then.
  enable(cmd::kConvert, sel && row && row->convertible != 0);
  enable(cmd::kTextReplace, sel && s.typeRow == 0);
  enable(cmd::kArchive, sel);
  enable(cmd::kMail, sel && ProgramOnPath("xdg-email"));
  // A single type: its row says whether Tevara7 opens it.  All files: the
  // selected files' own types do (the file menus offer it by them).
  bool cadOpensSelection = s.openInCad;
  // Reached when no single type row applies. The answer starts as true, and the first selected
  // file whose type the program does not open makes it false, so a mixed selection is not offered.
  if (!cadOpensSelection && sel && s.cadExists && (s.typeRow < 0 || s.typeRow >= s.typeCount)) {
    cadOpensSelection = true;
    for (const std::string& p : SelectedPaths()) {
      const std::string noDot = FsExtensionNoDotLower(p);
      // The search covers the first typeCount rows and never runs past the table's end. The table
      // keeps extensions with their dot, so "dwg" is compared as ".dwg"; a file without an
      // extension matches no row.
      const auto row = std::find_if(s.types.begin(), s.types.begin() + std::min<size_t>(s.types.size(), s.typeCount),
                                    [&noDot](const tabEXTKIND& r) { return !noDot.empty() && r.ext == "." + noDot; });
      // The test for the end has to stand before row->cadOpens, since the end iterator must not be
      // dereferenced.
      if (row == s.types.begin() + std::min<size_t>(s.types.size(), s.typeCount) || !row->cadOpens) {
        cadOpensSelection = false;
        break;
      }
    }
  }
  // The type alone is not enough: the path of the program must be known as well.
  enable(cmd::kOpenInTevara, sel && cadOpensSelection && !s.cadExe.empty());
  enable(cmd::kOpenInQuonz, sel && !s.quonzExe.empty());
  enable(cmd::kOpenInWistan, sel && !s.wistanExe.empty());
  enable(cmd::kStartApp, sel);
  enable(cmd::kPrint, app_.CanPrint());
}

}  // namespace lm
