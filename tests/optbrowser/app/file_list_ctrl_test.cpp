/*
 * Drives the file list control against real files in throwaway folders and checks both the widget
 * and the disk afterwards. A test typically makes a Folder, an OptSettings and a list over those
 * settings, hooks the list's callbacks to record what it reports, and calls FillList before it
 * works with rows. The settings object is shared with the list: tests read back the sort value and
 * column widths the list wrote, and change listView to steer it. The callbacks also answer
 * questions in place of a dialog. UiTestApp comes first in each test because widgets need a
 * running QApplication.
 */
#include "optbrowser/app/file_list_ctrl.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <memory>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ui_test_app.h"

namespace fs = std::filesystem;
using namespace orvix;

namespace {

// A temporary directory that goes away with the object. The tests declare it before the list, so
// the list is destroyed first, while its folder still exists. Don't copy it, because each copy
// would remove the same directory.
struct Folder {
  fs::path path;
  // base: where the folder is made (the trash of a file depends on its
  // file system).
  explicit Folder(const std::string& base = "/tmp") {
    // mkdtemp overwrites the six X in place, so it needs a writable string and not a literal.
    std::string tmpl = base + "/ox_list_XXXXXX";
    path = mkdtemp(tmpl.data());
  }
  ~Folder() {
    // The error_code form keeps remove_all from throwing, which would end the program when it
    // happens in a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // The size is a minimum: head is padded with 'x' up to it, and a longer head is kept whole. The
  // temporary stream closes at the end of its statement, so the bytes are on disk before a list
  // reads them.
  void Write(const std::string& name, size_t size, const std::string& head = {}) const {
    std::string text = head;
    text.resize(std::max(size, head.size()), 'x');
    std::ofstream(path / name, std::ios::binary) << text;
  }
  // The trailing slash lets tests append a bare file name to get the full path the list is
  // expected to return.
  std::string Str() const { return path.string() + "/"; }
};

// Names come in display order, so comparing with them checks the sorting as well as which files
// are listed.
std::vector<std::string> RowNames(const CFileListCtrl& list) {
  std::vector<std::string> out;
  for (int r = 0; r < list.Model()->Count(); ++r) out.push_back(list.Model()->At(r).entry.name);
  return out;
}

// Replaces the selection. Select without Clear adds each row to the ones before it, hence the
// clearing up front; an empty vector leaves nothing selected. The selection model signals after
// each step, so a recording callback ends with the last state.
void SelectRows(CFileListCtrl& list, const std::vector<int>& rows) {
  list.Selection()->clearSelection();
  for (int r : rows)
    list.Selection()->select(list.Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

TEST(FileList, ListsTheKindsFilesOnly) {
  UiTestApp();
  Folder f;
  // The head is 2 + 8 + 2 = 12 bytes, more than the 10 asked for, so the file is 12 bytes long and
  // its first line stays complete.
  f.Write("JW_OPT1.DAT", 10, "# \x8C\x9A\x8B\xEF\x95\xBD\x96\xCA\r\n");  // CP932
  f.Write("JW_OPT1B.DAT", 3);
  f.Write("JW_OPT2.DAT", 3);
  // A directory whose name fits the kind must not become a row.
  fs::create_directory(f.path / "JW_OPT1X.DAT");
  OptSettings s;
  CFileListCtrl list(s);
  int resets = 0, files = -1;
  list.resetPageBox = [&] { ++resets; };
  list.fileCountChanged = [&](int n) { files = n; };
  // Kind 0 takes the JW_OPT1 names, so JW_OPT2.DAT drops out and two files are counted.
  list.FillList(f.Str(), 0, "");
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"JW_OPT1.DAT", "JW_OPT1B.DAT"}));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(files, 2);
  EXPECT_EQ(list.Model()->At(0).text[kColComment].toStdString(), "建具平面");
  EXPECT_EQ(list.Model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "コメント");
  // The current file (any letter case) is selected and stays current.
  list.FillList(f.Str(), 0, f.Str() + "jw_opt1b.dat");
  EXPECT_EQ(list.SelCount(), 1);
  // The path carries the spelling on disk, not the lower case that was passed in.
  EXPECT_EQ(list.CurrentFile(), f.Str() + "JW_OPT1B.DAT");
  // The double bar follows the path even when only one file is selected.
  EXPECT_EQ(list.GetSelectedPaths(), f.Str() + "JW_OPT1B.DAT||");
}

TEST(FileList, RestColumnTakesTheClientWidth) {
  UiTestApp();
  Folder f;
  OptSettings s;
  // The first four widths add up to 140 + 80 + 140 + 54 = 414, the figure subtracted below. The
  // fifth is left at 0 for the control to work out.
  s.listWidth = {140, 80, 140, 54, 0};
  CFileListCtrl list(s);
  list.resize(900, 400);
  list.show();
  // The show and resize events have to be handled before the widths are read.
  PumpEvents();
  // Room for a scroll bar is held back even though this list has no rows.
  const int sb = list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list.Tree());
  const int client = list.width() - 2 * list.Tree()->frameWidth();
  EXPECT_EQ(s.listWidth[4], client - sb - 414);
  EXPECT_EQ(list.Tree()->header()->sectionSize(4), s.listWidth[4]);
  // A border dragged by the user is stored at once.
  int changes = 0;
  list.settingsChanged = [&] { ++changes; };
  list.Tree()->header()->resizeSection(1, 95);
  EXPECT_EQ(s.listWidth[1], 95);
  EXPECT_GE(changes, 1);
}

// Calls EndRename directly, without an editor. The steps build on each other: the file renamed to
// JW_OPT1.b.DAT later serves as the occupied target. EndRename returns true for an unchanged name
// and false for a refused one.
TEST(FileList, RenameRules) {
  UiTestApp();
  Folder f;
  f.Write("JW_OPT1.DAT", 5);
  f.Write("JW_OPT1B.DAT", 6);
  OptSettings s;
  CFileListCtrl list(s);
  std::vector<QString> messages;
  list.message = [&](const QString& m) { messages.push_back(m); };
  list.FillList(f.Str(), 0, "");
  // Looks the row up anew for each step, since renames and refills can move the rows.
  auto rowOf = [&](const char* name) { return list.Model()->FindName(QString::fromUtf8(name)); };

  // No extension: ".DAT" added (the file leaves the kind's list).
  ASSERT_TRUE(list.EndRename(rowOf("JW_OPT1B.DAT"), "A"));
  EXPECT_TRUE(fs::exists(f.path / "A.DAT"));
  EXPECT_FALSE(fs::exists(f.path / "JW_OPT1B.DAT"));
  // A name with a dot keeps it.
  f.Write("JW_OPT1C.DAT", 1);
  // JW_OPT1C.DAT was written after the list was filled, so it needs a refill to get a row.
  list.Refill();
  ASSERT_TRUE(list.EndRename(rowOf("JW_OPT1C.DAT"), "JW_OPT1.b.DAT"));
  EXPECT_TRUE(fs::exists(f.path / "JW_OPT1.b.DAT"));
  // The new row is selected and current.
  EXPECT_EQ(list.CurrentFile(), f.Str() + "JW_OPT1.b.DAT");
  // The same name: nothing happens.
  const auto before = fs::last_write_time(f.path / "JW_OPT1.DAT");
  EXPECT_TRUE(list.EndRename(rowOf("JW_OPT1.DAT"), "JW_OPT1.DAT"));
  EXPECT_EQ(fs::last_write_time(f.path / "JW_OPT1.DAT"), before);
  EXPECT_TRUE(messages.empty());
  // A forbidden character: message 193, the name kept.
  EXPECT_FALSE(list.EndRename(rowOf("JW_OPT1.DAT"), "x?y"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("ファイル名には次の文字は使えません。"));
  EXPECT_TRUE(fs::exists(f.path / "JW_OPT1.DAT"));
  // Never over an existing file.
  EXPECT_FALSE(list.EndRename(rowOf("JW_OPT1.DAT"), "JW_OPT1.b.DAT"));
  EXPECT_EQ(messages.size(), 2u);
  // The sizes 5 and 1 tell the two files apart, so they show that neither replaced the other.
  EXPECT_EQ(fs::file_size(f.path / "JW_OPT1.DAT"), 5u);
  EXPECT_EQ(fs::file_size(f.path / "JW_OPT1.b.DAT"), 1u);
  // A read-only file asks first; No keeps the name and starts no editing.
  fs::permissions(f.path / "JW_OPT1.DAT", fs::perms::owner_read);
  list.Refill();
  std::vector<QString> questions;
  list.ask = [&](const QString& q) {
    questions.push_back(q);
    return false;
  };
  SelectRows(list, {rowOf("JW_OPT1.DAT")});
  // Works on the selected row, and asks before any editor opens.
  list.OnRenameFile();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].endsWith(" は読み取り専用ﾌｧｲﾙですが，\n名前を変更しますか？"));
  EXPECT_FALSE(list.Renaming());
  // An empty text changes nothing.
  EXPECT_FALSE(list.EndRename(rowOf("JW_OPT1.DAT"), ""));
  // The refusal is silent: the count is still two, from the forbidden character and the occupied
  // name.
  EXPECT_EQ(messages.size(), 2u);
}

TEST(FileList, SortsBySizeAndStoresTheSortValue) {
  UiTestApp();
  Folder f;
  // The sizes 9, 10, 999 and 1000 reveal a comparison as text, which would put 10 and 1000 before
  // 9.
  f.Write("JW_OPT1A.DAT", 1000);
  f.Write("JW_OPT1B.DAT", 9);
  f.Write("JW_OPT1C.DAT", 999);
  f.Write("JW_OPT1D.DAT", 10);
  OptSettings s;
  int stores = 0;
  CFileListCtrl list(s);
  list.settingsChanged = [&] { ++stores; };
  list.FillList(f.Str(), 0, "");
  EXPECT_EQ(RowNames(list).front(), "JW_OPT1A.DAT");  // name ascending
  list.OnColumnClick(kColSize);
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"JW_OPT1B.DAT", "JW_OPT1D.DAT", "JW_OPT1C.DAT", "JW_OPT1A.DAT"}));
  EXPECT_EQ(s.sort, 3);
  // A second click on the same column reverses the order; the stored value goes from 3 for
  // ascending size to 2 for descending.
  list.OnColumnClick(kColSize);
  EXPECT_EQ(RowNames(list).front(), "JW_OPT1A.DAT");
  EXPECT_EQ(s.sort, 2);
  // The attribute column sorts but stores name ascending.
  list.OnColumnClick(kColAttr);
  EXPECT_EQ(list.SortColumn(), kColAttr);
  EXPECT_EQ(s.sort, 1);
  // One store for each of the three clicks; filling the list stores nothing.
  EXPECT_EQ(stores, 3);
  // A stored value starts the next list the same way.
  OptSettings s2;
  s2.sort = 3;
  CFileListCtrl list2(s2);
  list2.FillList(f.Str(), 0, "");
  EXPECT_EQ(RowNames(list2).front(), "JW_OPT1B.DAT");
  EXPECT_EQ(list2.SortColumn(), kColSize);
}

TEST(FileList, SelectionMakesTheCurrentFile) {
  UiTestApp();
  Folder f;
  f.Write("JW_OPT1.DAT", 1024);
  // Together the files hold exactly 1572864 bytes. The expected 1.53MB fits 1572864 / 1024 = 1536
  // and 1536 / 1000 = 1.536 with the last digit cut, not rounded to 1.54.
  f.Write("JW_OPT1B.DAT", 1572864 - 1024);
  OptSettings s;
  CFileListCtrl list(s);
  // The starting values -1 and "x" differ from what is expected below, so a callback that never
  // runs is noticed.
  int count = -1;
  double bytes = -1;
  std::string current = "x";
  list.selectionChanged = [&](int c, double b, const std::string& file) {
    count = c;
    bytes = b;
    current = file;
  };
  list.FillList(f.Str(), 0, "");
  SelectRows(list, {0, 1});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(bytes, 1572864.0);
  // With two files selected there is no current file; it takes exactly one.
  EXPECT_EQ(current, "");
  EXPECT_EQ(SelectionStatusText(count, bytes), "2 個のファイルを選択 1.53MB");
  SelectRows(list, {1});
  EXPECT_EQ(count, 1);
  EXPECT_EQ(current, f.Str() + "JW_OPT1B.DAT");
  EXPECT_TRUE(list.CanRename());
  list.OnSelectAllFiles();
  EXPECT_EQ(count, 2);
  list.OnCopyFileNames();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            f.Str() + "JW_OPT1.DAT " + f.Str() + "JW_OPT1B.DAT");
}

TEST(FileList, DeleteGoesToTheTrashOrAsksFirst) {
  UiTestApp();
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only in the test environment's own home (never the user's trash).
  if (!home || !data) GTEST_SKIP() << "run through ctest";
  Folder f(home);
  f.Write("JW_OPT1.DAT", 4);
  f.Write("JW_OPT1B.DAT", 4);
  OptSettings s;
  CFileListCtrl list(s);
  std::vector<QString> questions;
  bool answer = false;
  list.ask = [&](const QString& q) {
    questions.push_back(q);
    return answer;
  };
  list.FillList(f.Str(), 0, "");
  const fs::path trash = fs::path(data) / "Trash" / "files";
  std::error_code ec;
  // Removes the whole trash folder, so a JW_OPT1.DAT left by an earlier run can't satisfy the
  // check below or take the name.
  fs::remove_all(trash.parent_path(), ec);  // the test home's trash

  SelectRows(list, {0});
  list.OnDeleteFiles(false);
  EXPECT_TRUE(questions.empty());
  EXPECT_FALSE(fs::exists(f.path / "JW_OPT1.DAT"));
  EXPECT_TRUE(fs::exists(trash / "JW_OPT1.DAT"));
  // The row goes without a call to Refill.
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"JW_OPT1B.DAT"}));

  // Shift: asked first; No keeps the file.
  SelectRows(list, {0});
  list.OnDeleteFiles(true);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(fs::exists(f.path / "JW_OPT1B.DAT"));
  answer = true;
  // Nothing is selected again here: the selection outlives the refused question. The callback
  // holds answer by reference, so it now says yes.
  list.OnDeleteFiles(true);
  EXPECT_FALSE(fs::exists(f.path / "JW_OPT1B.DAT"));
  // A confirmed Shift delete bypasses the trash.
  EXPECT_FALSE(fs::exists(trash / "JW_OPT1B.DAT"));
  EXPECT_EQ(list.Model()->Count(), 0);
  EXPECT_EQ(list.SelCount(), 0);
}

TEST(FileList, KeysAndDoubleClickReachTheFrame) {
  UiTestApp();
  Folder f;
  f.Write("JW_OPT1.DAT", 4);
  OptSettings s;
  CFileListCtrl list(s);
  std::vector<int> commands;
  list.sendCommand = [&](int id) { commands.push_back(id); };
  list.FillList(f.Str(), 0, "");
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(list.Tree(), &tab);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], 32779);
  emit list.Tree()->doubleClicked(list.Model()->index(0, 0));
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1], 32846);
  // A context menu asked from the keyboard opens at the first selected
  // row's label.
  list.resize(500, 300);
  list.show();
  SelectRows(list, {0});
  QPoint shownAt;
  // The handler has to dispose of the menu it receives. deleteLater leaves it alive until the
  // caller has returned.
  list.showPopupMenu = [&](QMenu* m, const QPoint& at) {
    shownAt = at;
    m->deleteLater();
  };
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QApplication::sendEvent(list.Tree(), &key);
  const QRect r = list.Tree()->visualRect(list.Model()->index(0, 0));
  // The event itself says (0, 0), so the position must come from the row: 5 pixels in from its
  // left, at its bottom edge.
  EXPECT_EQ(shownAt, list.Tree()->viewport()->mapToGlobal(QPoint(r.left() + 5, r.bottom())));
  // The context menu's states follow the selection.
  SelectRows(list, {});
  std::unique_ptr<QMenu> menu(list.BuildContextMenu(nullptr));
  for (QAction* a : menu->actions()) {
    if (a->data().toInt() == 32773 || a->data().toInt() == 32774) {
      EXPECT_FALSE(a->isEnabled());
    }
  }
}

TEST(FileList, RowColoursDragDataAndListStyle) {
  UiTestApp();
  Folder f;
  f.Write("JW_OPT1.DAT", 4);
  f.Write("JW_OPT1B.DAT", 5);
  f.Write("JW_OPT1C.DAT", 6);
  OptSettings s;
  CFileListCtrl list(s);
  LookColorSet look5 = ColorSetOfLook(5, SystemColors{});
  list.SetLookColors(look5);
  list.FillList(f.Str(), 0, "");
  auto colour = [&](int row, int col) {
    return list.Model()->data(list.Model()->index(row, col), Qt::BackgroundRole).value<QColor>();
  };
  // Details: even rows white, odd rows the look's row colour; the sorted
  // column (name) 235 and the sorted row colour.
  EXPECT_EQ(colour(0, 1), QColor(255, 255, 255));
  EXPECT_EQ(colour(1, 1), QColor(241, 246, 255));
  EXPECT_EQ(colour(0, 0), QColor(235, 235, 235));
  EXPECT_EQ(colour(1, 0), QColor(221, 226, 235));
  list.OnColumnClick(kColSize);
  EXPECT_EQ(colour(0, 0), QColor(255, 255, 255));
  // The shading follows the sorted column from 0 to 1. The sizes 4, 5 and 6 keep the rows in the
  // same order as the names did.
  EXPECT_EQ(colour(0, 1), QColor(235, 235, 235));
  // The drag carries the selected files as file URLs.
  SelectRows(list, {0, 2});
  // Asking for column 0 only gives one index per row, so two selected files yield two URLs. The
  // caller owns the returned object.
  std::unique_ptr<QMimeData> data(list.Model()->mimeData(list.Selection()->selectedRows(0)));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 2);
  EXPECT_TRUE(data->urls()[0].isLocalFile());
  EXPECT_TRUE(data->urls()[0].toLocalFile().startsWith(QString::fromStdString(f.Str())));
  EXPECT_TRUE(list.Model()->supportedDragActions() & Qt::MoveAction);
  // List style with looks 5-8: the list's background is the row colour.
  s.listView = 1;
  // Changing s.listView takes effect only at the next ApplyListStyle or FillList.
  list.ApplyListStyle();
  EXPECT_EQ(list.List()->palette().color(QPalette::Base), QColor(241, 246, 255));
  // No colour per row in this style, so the palette's base colour shows through.
  EXPECT_FALSE(list.Model()->data(list.Model()->index(1, 0), Qt::BackgroundRole).isValid());
  // A refill in the other style shows that style's view.
  list.show();
  list.FillList(f.Str(), 0, "");
  EXPECT_TRUE(list.List()->isVisible());
  EXPECT_FALSE(list.Tree()->isVisible());
  s.listView = 0;
  list.FillList(f.Str(), 0, "");
  EXPECT_TRUE(list.Tree()->isVisible());
  s.listView = 1;
  list.ApplyListStyle();
  list.SetLookColors(ColorSetOfLook(1, SystemColors{}));
  EXPECT_EQ(list.List()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

TEST(FileList, InPlaceRenameThroughTheEditor) {
  UiTestApp();
  Folder f;
  f.Write("JW_OPT1.DAT", 4);
  f.Write("JW_OPT1B.DAT", 5);
  OptSettings s;
  CFileListCtrl list(s);
  list.resize(600, 300);
  list.show();
  list.FillList(f.Str(), 0, "");
  SelectRows(list, {1});
  list.OnRenameFile();
  ASSERT_TRUE(list.Renaming());
  auto* editor = list.Tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // Typed without an extension: ".DAT" is added, and JW_OPT1Z.DAT still belongs to kind 0, so the
  // row stays.
  editor->setText("JW_OPT1Z");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(editor, &enter);
  // Closing an editor can go through queued events, so they run before the state is read.
  PumpEvents();
  EXPECT_FALSE(list.Renaming());
  EXPECT_TRUE(fs::exists(f.path / "JW_OPT1Z.DAT"));
  EXPECT_FALSE(fs::exists(f.path / "JW_OPT1B.DAT"));
  EXPECT_EQ(list.CurrentFile(), f.Str() + "JW_OPT1Z.DAT");
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"JW_OPT1.DAT", "JW_OPT1Z.DAT"}));
  // Esc ends the editing without a change.
  list.OnRenameFile();
  // The first editor is finished with, so the pointer is fetched again. The renamed row is still
  // selected, which lets the second rename start on it.
  editor = list.Tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(editor, &esc);
  PumpEvents();
  EXPECT_FALSE(list.Renaming());
  EXPECT_TRUE(fs::exists(f.path / "JW_OPT1Z.DAT"));
}
