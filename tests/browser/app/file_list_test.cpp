/*
 * Drives the file list pane of a running viewer application over files written to a temporary
 * folder. Each list test writes its files first and then starts the application on that folder,
 * because the rows are read at the start. Clicks, selections and edits go in through the view's
 * own handlers. Results are read back from the model, the settings, the status bar and the disk.
 * Messages, questions, the trash and program starts are replaceable functions on the view, so no
 * test waits for a user. The last test works on the extension dialog alone, with a settings object
 * and no application.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "app_test_main.h"
#include "browser/app/file_ext_dlg.h"
#include "browser/app/file_info_dlg.h"
#include "browser/app/file_list_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/core/ext_kind.h"
#include "browser/core/viewer_settings.h"
#include "cad/model/doc_summary.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// Members are destroyed in reverse order, so the application goes before the temporary directory
// that holds its profile and the listed folder.
struct FileListTest : ::testing::Test {
  cw::TempDir dir;
  fs::path folder;
  std::unique_ptr<CViewerApp> app;
  std::vector<QString> messages;

  void SetUp() override {
    // Widgets need a QApplication, so this comes before anything that creates one. A failed ASSERT
    // in SetUp keeps the test body from running.
    TestApp();
    ASSERT_TRUE(dir.Create("lmlist"));
    folder = dir.Path() / "files";
    fs::create_directories(folder);
  }
  // A non-empty text is written as it is and the size is then ignored. Otherwise the file gets
  // that many 'x' bytes. Make("b.dwg", 0, "AC1015xxxx") therefore gives 10 bytes, and
  // Make("b.txt", 999) gives 999.
  void Make(const char* name, std::size_t size, const std::string& text = {}) {
    std::ofstream out(folder / name, std::ios::binary);
    out << (text.empty() ? std::string(size, 'x') : text);
  }
  // The type filter is written straight into the settings after InitInstance, so the folder is set
  // again afterwards to list it under that filter. The message hook goes in last, so anything the
  // view says while starting is not in messages. The returned reference belongs to app.
  CFileListView& Start(int style = 1) {
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    EXPECT_TRUE(app->InitInstance({QString::fromStdString(folder.string())}, false));
    app->Settings().typeRow = app->Settings().typeCount;  // all files
    app->SetListStyle(style);
    app->SetCurrentFolder(folder.string(), true);
    CFileListView& v = *app->FileList();
    v.message = [this](const QString& m) { messages.push_back(m); };
    v.WaitForInfo();
    return v;
  }
  // Reads the displayed text in row order, so one comparison checks the cell contents and the sort
  // together.
  static QStringList Column(CFileListView& v, int c) {
    QStringList l;
    for (int r = 0; r < v.Model()->rowCount(); ++r) l << v.Model()->index(r, c).data().toString();
    return l;
  }
  // Names ascending, whatever sort an earlier view left behind.
  static void ByName(CFileListView& v) {
    // Clicking the column that is already sorted reverses it, so this click can end in descending
    // order. The second click then turns it back.
    v.OnColumnClick(0);
    if (!v.SortState().Ascending()) v.OnColumnClick(0);
  }
  // The Rows flag widens the selection from the one cell in column 0 to its whole row.
  static void Select(CFileListView& v, int row, QItemSelectionModel::SelectionFlags f) {
    v.Selection()->select(v.Model()->index(row, 0), f | QItemSelectionModel::Rows);
  }
};

// The four sizes are chosen so that plain text order would be wrong: it puts "1,000" before "999".
// Taking the shorter text first puts the three characters of "999" ahead of the five of "1,000",
// and among equal lengths the text order agrees with the numbers.
TEST_F(FileListTest, DetailsListTheFolderAndSortBySizeTextLengthFirst) {
  Make("a.txt", 2000);
  Make("b.txt", 999);
  Make("c.txt", 1999);
  Make("d.txt", 1000);
  CFileListView& v = Start(1);
  EXPECT_EQ(app->Frame()->PaneArea()->currentWidget(), &v);
  ASSERT_EQ(v.Model()->rowCount(), 4);
  EXPECT_EQ(app->Frame()->StatusPane(1)->text(), QStringLiteral("4 Files"));
  EXPECT_EQ(v.Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("名前"));
  // Sorting by name first makes the next click a change of column, which starts ascending. Without
  // it, a size sort already in force would be reversed instead.
  v.OnColumnClick(0);
  v.OnColumnClick(1);  // first click: ascending
  EXPECT_EQ(Column(v, 1), (QStringList{"999", "1,000", "1,999", "2,000"}));
  v.OnColumnClick(1);
  EXPECT_EQ(Column(v, 1), (QStringList{"2,000", "1,999", "1,000", "999"}));
  EXPECT_EQ(app->Settings().sort, 2);
}

// The modification date sits in column 2 of layout 1 but in column 3 of layout 3. The sort has to
// follow the date and not the column number, so the sorted column moves from 2 to 3 and the
// direction stays.
TEST_F(FileListTest, ModifiedDateSortCarriesToTheDateLayout) {
  Make("a.tvd", 1);
  CFileListView& v = Start(1);
  v.OnColumnClick(0);
  v.OnColumnClick(2);
  EXPECT_EQ(app->Settings().sort, 5);
  app->SetListStyle(3);
  EXPECT_EQ(v.Layout(), 3);
  EXPECT_EQ(v.SortState().sortedColumn, 3);
  EXPECT_TRUE(v.SortState().Ascending());
  // Confirms that column 3 really is the modification date here, so the index checked above stands
  // for the same key.
  EXPECT_EQ(v.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("更新日時"));
  // Name width is shared by the three layouts.
  v.Tree()->header()->resizeSection(0, 211);
  // The header reports the new width while resizeSection runs, so both width lists can be read at
  // once.
  EXPECT_EQ(app->Settings().listWidthA[0], 211);
  EXPECT_EQ(app->Settings().listWidthB[0], 211);
  // Style 0 shows the names in the list view.
  app->SetListStyle(0);
  // isVisibleTo asks whether the child would show if the view itself did, so the check does not
  // depend on the window being on screen.
  EXPECT_TRUE(v.List()->isVisibleTo(&v));
  EXPECT_FALSE(v.Tree()->isVisibleTo(&v));
}

TEST_F(FileListTest, CtrlClickSelectionCountsSizesAndTheSingleFile) {
  Make("a.txt", 100);
  Make("b.txt", 200);
  Make("c.txt", 300);
  Make("d.txt", 400);
  CFileListView& v = Start(1);
  ByName(v);
  for (int r : {0, 1, 3}) Select(v, r, QItemSelectionModel::Select);
  EXPECT_EQ(v.SelCount(), 3);
  // Rows 0, 1 and 3 hold 100, 200 and 400 bytes.
  EXPECT_EQ(v.SelBytes(), 700u);
  EXPECT_TRUE(app->FileToSelect().empty());
  // 700 / 1024 is 0.68, and the text says 0.6KB: the size is cut after one decimal, not rounded.
  EXPECT_EQ(app->Frame()->StatusPane(0)->text(), QStringLiteral("3 個のファイルを選択 0.6KB"));
  for (int r : {0, 3}) Select(v, r, QItemSelectionModel::Deselect);
  EXPECT_EQ(v.SelCount(), 1);
  // With rows 0 and 3 taken out, only row 1 is left. A path is given for this single file, where
  // the selection of three gave an empty one.
  EXPECT_EQ(app->FileToSelect(), (folder / "b.txt").string());
  v.OnSelectAll();
  EXPECT_EQ(v.SelBytes(), 1000u);
}

TEST_F(FileListTest, RenameKeepsOrAddsTheExtensionAndRefusesBadNames) {
  Make("plan.tvd", 10);
  CFileListView& v = Start(1);
  FileListModel& m = *v.Model();
  // Edits the name through setData with EditRole, as an item delegate does. The row is looked up
  // by name each time, since a rename can change the order, and the event loop runs once so that
  // queued work finishes before the next step.
  auto rename = [&](const QString& from, const QString& to) {
    int row = m.FindName(from);
    EXPECT_GE(row, 0) << from.toStdString();
    bool done = m.setData(m.index(row, 0), to, Qt::EditRole);
    QCoreApplication::processEvents();
    return done;
  };
  // A new name without an extension keeps the old one: "plan2" becomes plan2.tvd on disk.
  EXPECT_TRUE(rename("plan.tvd", "plan2"));
  EXPECT_TRUE(fs::exists(folder / "plan2.tvd"));
  EXPECT_GE(m.FindName("plan2.tvd"), 0);
  // An extension in the new name replaces the old one, so the result is plan2.dxf and not
  // plan2.dxf.tvd.
  EXPECT_TRUE(rename("plan2.tvd", "plan2.dxf"));
  EXPECT_TRUE(fs::exists(folder / "plan2.dxf"));
  EXPECT_FALSE(rename("plan2.dxf", "a:b"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("ファイル名には次の文字は使えません。")));
  EXPECT_FALSE(rename("plan2.dxf", "plan2.dxf"));
  EXPECT_FALSE(rename("plan2.dxf", ".."));
  // The unchanged name and ".." are both refused, but together they add just one message, taking
  // the count from 1 to 2.
  EXPECT_EQ(messages.size(), 2u);
  // A read-only file asks first; No changes nothing.
  fs::permissions(folder / "plan2.dxf", fs::perms::owner_read);
  bool asked = false;
  // The comma expression notes that the question came and then returns false, which answers No.
  v.ask = [&](const QString&) { return asked = true, false; };
  Select(v, m.FindName("plan2.dxf"), QItemSelectionModel::ClearAndSelect);
  v.OnRename();
  // Root may write whatever the mode bits say, so the question is not required when the test runs
  // as root.
  EXPECT_TRUE(asked || geteuid() == 0);
}

TEST_F(FileListTest, DeleteMovesToTheTrashAndKeepsRowsThatStay) {
  fs::path data = dir.Path() / "xdg";
  fs::create_directories(data);
  // The home trash lies under XDG_DATA_HOME, so pointing it into the temporary directory keeps the
  // user's own trash out of the test.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.string()));
  Make("x.tvd", 1);
  Make("y.tvd", 1);
  CFileListView& v = Start(1);
  ByName(v);
  Select(v, 0, QItemSelectionModel::ClearAndSelect);
  v.OnDelete(false);
  EXPECT_EQ(v.Model()->rowCount(), 1);
  EXPECT_TRUE(fs::exists(data / "Trash/files/x.tvd"));
  // The trash keeps the file under files and a record of where it came from under info, with
  // .trashinfo added to the name. Both must be there.
  EXPECT_TRUE(fs::exists(data / "Trash/info/x.tvd.trashinfo"));
  // The trash refuses and the question is answered No: the row stays.
  v.moveToTrash = [](const QString&) { return false; };
  v.ask = [](const QString&) { return false; };
  // With x.tvd gone, y.tvd has moved up to row 0 and has to be selected anew.
  Select(v, 0, QItemSelectionModel::ClearAndSelect);
  v.OnDelete(false);
  EXPECT_EQ(v.Model()->rowCount(), 1);
  EXPECT_TRUE(fs::exists(folder / "y.tvd"));
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  qunsetenv("XDG_DATA_HOME");
}

TEST_F(FileListTest, StartApplicationTellsOnceAndDragCarriesFileUrls) {
  Make("a.zz", 1);
  Make("b.zz", 1);
  Make("c.zz", 1);
  CFileListView& v = Start(1);
  ByName(v);
  v.OnSelectAll();
  v.OnStartApplication();
  // Three selected files without a configured program give one message, not three.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("アプリケーションの設定")));
  QStringList started;
  // The lookup gets the extension in capitals and without its dot, so a.zz asks for "ZZ".
  v.configuredProgram = [](const QString& ext) { return ext == QStringLiteral("ZZ") ? QStringLiteral("/bin/true") : QString(); };
  v.startProgram = [&](const QString& prog, const QStringList& args) { return started << prog + " " + args.join(','), true; };
  v.OnStartApplication();
  // The program starts once per file, with that file's path as its argument.
  EXPECT_EQ(started.size(), 3);
  EXPECT_EQ(started[0], QStringLiteral("/bin/true ") + QString::fromStdString((folder / "a.zz").string()));
  // mimeData hands the object to its caller, hence the unique_ptr. The URLs must come to one per
  // file in row order, however many cells of a row are selected.
  std::unique_ptr<QMimeData> data(v.Model()->mimeData(v.Selection()->selectedIndexes()));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 3);
  EXPECT_EQ(data->urls()[1].toLocalFile().toStdString(), (folder / "b.zz").string());
  EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
}

TEST_F(FileListTest, InformationColumnsArriveFromTheWorker) {
  // A DXF file is pairs of group code and value, and code 999 marks a comment. Its value is the
  // text expected in column 5.
  Make("a.dxf", 0, "999\ncomment here\n  0\nSECTION\n");
  // A DWG file begins with its version as six characters, here AC1015, which column 4 shows. The
  // rest is filler.
  Make("b.dwg", 0, "AC1015xxxx");
  CFileListView& v = Start(1);
  ByName(v);
  // The information columns are filled by a worker, so reading them before it has finished could
  // still find empty cells.
  v.WaitForInfo();
  EXPECT_EQ(Column(v, 5), (QStringList{"comment here", ""}));
  EXPECT_EQ(Column(v, 4), (QStringList{"", "AC1015"}));
  Select(v, 1, QItemSelectionModel::ClearAndSelect);
  CInformationDlg dlg(v.Model()->Path(1), app->Settings());
  bool found = false;
  // Searches the value column of all rows, so the place of the version line in the dialog does not
  // matter.
  for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
    if (dlg.List()->topLevelItem(i)->text(1) == QStringLiteral("AC1015 (2000/2000i/2002)")) found = true;
  EXPECT_TRUE(found);
}

TEST_F(FileListTest, SummaryAndDateLayoutsShowNativeProperties) {
  {
    // The inner block ends the writer's life before the application opens the folder.
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(folder / "plan.tvd"));
    // The length of 10 is the eight characters of "[Tevara]" and the two bytes after them.
    std::string contents = std::string("[Tevara]\x08\x02", 10);
    w.WriteStream("Contents", contents.data(), contents.size());
    tv::CDocSummaryProps s;
    s.SetTitle("title1");
    s.SetSubject("sub1");
    s.SetAuthor("me");
    auto& sec = s.AddSection(cw::kFmtidSummaryInformation);
    const std::uint64_t t0 = 133000000000000000ull;
    // File times count units of 100 ns, so 600000000 of them are one minute, and the save lies ten
    // minutes after the print.
    sec.SetFileTime(tv::CDocSummaryProps::PID_LASTSAVE_DTM, t0 + 10 * 600000000ull);
    sec.SetFileTime(tv::CDocSummaryProps::PID_LASTPRINTED, t0);
    ASSERT_EQ(s.WriteToStorage(&w), 1);
    // The streams and the summary are written first, and Commit then finishes the file.
    ASSERT_TRUE(w.Commit());
  }
  Make("other.dxf", 5);
  CFileListView& v = Start(2);
  ByName(v);
  v.WaitForInfo();
  EXPECT_EQ(v.Layout(), 2);
  // other.dxf sorts before plan.tvd, so the native file is the second entry in these lists. The
  // DXF row stays blank in the property columns.
  EXPECT_EQ(Column(v, 1), (QStringList{"", "7"}));
  EXPECT_EQ(Column(v, 2), (QStringList{"", "title1"}));
  EXPECT_EQ(Column(v, 4), (QStringList{"", "me"}));
  app->SetListStyle(3);
  v.WaitForInfo();
  EXPECT_EQ(v.Model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("印刷日時"));
  // The mark ">" stands in the column just before the print date, for a file whose save is later
  // than its print.
  EXPECT_EQ(Column(v, 4), (QStringList{"", ">"}));
  EXPECT_EQ(Column(v, 6), (QStringList{"", "title1"}));
  // A filter row other than the native type leaves the date layout for the details.
  app->SetTypeFilter(6);
  EXPECT_EQ(app->Settings().listStyle, 1);
  EXPECT_EQ(v.Layout(), 1);
  // plan.tvd drops out of the list under the new filter.
  EXPECT_EQ(Column(v, 0), (QStringList{"other.dxf"}));
}

TEST(FileExtDlg, PatternsCustomModeAndRefusedOk) {
  TestApp();
  ViewerSettings s;
  s.types = FixedTypeRows(true, true);
  // The count is taken before the last two rows are added, so typeCount is also the index of the
  // all-files row. Setting typeRow to typeCount selects that row.
  s.typeCount = static_cast<int>(s.types.size());
  s.types.push_back(AllFilesRow());
  s.types.push_back(UserTypeRow());
  CFileExtDlg dlg(s);
  ASSERT_EQ(dlg.List()->count(), 27);
  EXPECT_EQ(dlg.List()->item(0)->text(), QStringLiteral("TVD"));
  dlg.OnPatternCommand(32878);  // AutoCAD
  // Checks each row both ways: .dwg and .dxf must be selected and everything else must not be.
  for (int i = 0; i < 27; ++i)
    EXPECT_EQ(dlg.List()->item(i)->isSelected(), s.types[static_cast<size_t>(i)].ext == ".dwg" ||
                                                     s.types[static_cast<size_t>(i)].ext == ".dxf")
        << i;
  // Custom on: the list keeps its selection, disabled; an empty text is
  // refused and changes nothing.
  dlg.CustomCheck()->setChecked(true);
  EXPECT_FALSE(dlg.List()->isEnabled());
  EXPECT_FALSE(dlg.Button(145)->isEnabled());
  bool beeped = false;
  // Replacing the beep makes the refusal visible to the test.
  dlg.beep = [&] { beeped = true; };
  dlg.CustomBox()->setEditText(QString());
  dlg.accept();
  EXPECT_TRUE(beeped);
  EXPECT_EQ(s.types[0].included, 1);
  EXPECT_EQ(s.optionExtMode, 0);
  dlg.CustomBox()->setEditText(QStringLiteral("ABC"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Once OK is accepted, the disabled list's selection is stored as well: row 0, TVD, is not part
  // of the pattern and becomes 0, and row 5 becomes 1.
  EXPECT_EQ(s.types[0].included, 0);
  EXPECT_EQ(s.types[5].included, 1);
  EXPECT_EQ(s.optionExtMode, 1);

  // Through the runner: the custom text becomes the custom extension.
  bool ok = RunFileExtDialog(nullptr, s, [](QDialog& d) {
    // The callback stands in for the modal run: it types the text and returns the result code
    // without calling accept itself.
    static_cast<CFileExtDlg&>(d).CustomBox()->setEditText(QStringLiteral("DWG"));
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ok);
  // "DWG" is stored in lower case and without a dot in customExt, and optionExt is left empty.
  EXPECT_EQ(s.customExt, "dwg");
  EXPECT_TRUE(s.optionExt.empty());
}

}  // namespace
}  // namespace lm
