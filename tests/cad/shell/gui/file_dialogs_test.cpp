// The customised file dialogs offscreen: their added controls by variant,
// OK and Cancel, the history pick and its message, the buttons' commands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <memory>

#include "cad/shell/dialogs/file_dialogs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::SpinUntil;

// Finds an added control by its number, which is its object name in decimal. Null when it was not
// made or is of another type, so tests that need the control check it first.
template <class W>
W* Ctl(QWidget* dlg, int id) {
  return dlg->findChild<W*>(QString::number(id));
}

// A fresh root for each test with two real folders: `a` is where the dialogs start and `b` is the
// other entry of the history. It also sets up the application, which must exist before a dialog is
// made, so a test creates its Folders first.
struct Folders {
  std::filesystem::path root, a, b;
  explicit Folders(const std::string& name) : root(FreshFolder(name)) {
    test::TestApp();
    a = root / "a";
    b = root / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
  }
};

FileDialogSetup DrawingSetup(const Folders& f, bool open) {
  FileDialogSetup s;
  s.open = open;
  s.title = open ? "開く" : "名前を付けて保存";
  s.filters = {{"Tevara図面 (*.tvd)", "*.tvd"}, {"DXF (*.dxf)", "*.dxf"}, {kAllFilesText, "*.*"}};
  // Counted from 1: 2 is the DXF filter, while the rows of the type combo count from 0.
  s.selectedFilter = 2;
  s.defaultExt = "dxf";
  s.initialFolder = f.a.string();
  // "gone" is not created, so picking it has to fail.
  s.folderHistory = {f.a.string(), f.b.string(), (f.root / "gone").string()};
  // Runs parallel to folderHistory: the combo shows these names, and the row picked selects the
  // path at the same index.
  s.folderHistoryDisplay = {"A", "B", "Gone"};
  return s;
}

// OK as the user presses it.
void ClickOk(CFileDialogEx* dlg) {
  ASSERT_NE(dlg->OkButton(), nullptr);
  ASSERT_TRUE(dlg->OkButton()->isEnabled());
  dlg->OkButton()->click();
}

// Shown and laid out.
void Show(QWidget* w) {
  test::TestApp();
  w->show();
  // Handles events until the window is up, so that visibility and geometry can be read afterwards.
  SpinUntil([w] { return w->isVisible(); });
}

TEST(FileDialogs, DrawingDialogControlsByModeAndVariant) {
  Folders f("fd-controls");
  struct Case {
    const char* what;
    bool open;
    int saveMode;
    bool openAlt;
    bool dots, props, convert;
  };
  // The "..." and property buttons belong to saving, and the convert button to both directions.
  // The open variant drops the convert button, and save mode 3 drops all three.
  const Case cases[] = {
      {"open", true, 0, false, false, false, true},
      {"open, variant", true, 0, true, false, false, false},
      {"save", false, 0, false, true, true, true},
      {"save, export", false, 1, false, true, true, true},
      {"save, orthographic export", false, 3, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileDialogSetup s = DrawingSetup(f, c.open);
    s.saveMode = c.saveMode;
    s.openAlt = c.openAlt;
    std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
    Show(dlg.get());
    // A control that was not made counts as not visible, so the table does not tell a missing
    // control from a hidden one.
    auto visible = [&](int id) {
      QWidget* w = Ctl<QWidget>(dlg.get(), id);
      return w && w->isVisible();
    };
    EXPECT_TRUE(visible(1522));
    EXPECT_TRUE(visible(1027));
    EXPECT_EQ(visible(1769), c.dots);
    EXPECT_EQ(visible(1689), c.props);
    EXPECT_EQ(visible(1480), c.convert);
    auto* history = Ctl<QComboBox>(dlg.get(), 1522);
    ASSERT_EQ(history->count(), 3);
    EXPECT_EQ(history->itemText(1), QStringLiteral("B"));
    // No historyFolder is set, so no entry is selected although the start folder is in the list.
    EXPECT_EQ(history->currentIndex(), -1);
    dlg->reject();
  }
}

// A name typed without an extension is saved with the chosen type's.
TEST(FileDialogs, ChosenTypeGivesTheExtensionOfABareName) {
  Folders f("fd-suffix");
  // Rows 0 and 1 have an extension of their own. Row 2 is the all-files filter, which names none,
  // so the default extension "dxf" is used and "plan" becomes "plan.dxf".
  for (const auto& [row, suffix] : {std::pair{0, ".tvd"}, {1, ".dxf"}, {2, ".dxf"}}) {
    std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(DrawingSetup(f, false), nullptr));
    Show(dlg.get());
    dlg->FileTypeCombo()->setCurrentIndex(row);
    dlg->FileNameBox()->setText(QStringLiteral("plan"));
    ClickOk(dlg.get());
    EXPECT_EQ(std::filesystem::path(dlg->Result().path).filename().string(), std::string("plan") + suffix)
        << row;
  }
}

TEST(FileDialogs, OkAppliesCancelChangesNothing) {
  Folders f("fd-ok");
  // The file has to be on disk before the dialog opens; the temporary stream closes at once.
  std::ofstream(f.a / "x.tvd") << "x";
  FileDialogSetup s = DrawingSetup(f, true);
  {
    std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
    Show(dlg.get());
    // The setup starts on filter 2. Choosing the first one must come back as 1, since the result
    // counts from 1 like the setup.
    dlg->selectNameFilter(QStringLiteral("Tevara図面 (*.tvd)"));
    dlg->FileNameBox()->setText(QStringLiteral("x.tvd"));
    ClickOk(dlg.get());
    const FileDialogResult r = dlg->Result();
    EXPECT_EQ(r.outcome, FileDialogResult::Ok);
    EXPECT_EQ(r.path, (f.a / "x.tvd").string());
    EXPECT_EQ(r.selectedFilter, 1);
    EXPECT_EQ(r.currentFolder, f.a.string());
  }
  {
    std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
    Show(dlg.get());
    dlg->FileNameBox()->setText(QStringLiteral("x.tvd"));
    // A name is already typed here, yet after Cancel the path has to be empty.
    dlg->reject();
    const FileDialogResult r = dlg->Result();
    EXPECT_EQ(r.outcome, FileDialogResult::Cancel);
    EXPECT_TRUE(r.path.empty());
  }
}

TEST(FileDialogs, HistoryPickEndsForAReopenOrReports985) {
  Folders f("fd-history");
  std::vector<QString> messages;
  // The hooks are shared by all dialogs and this one refers to the local `messages`, so it is
  // cleared at the end of the test.
  FileDialogHooks().message = [&](QWidget*, const QString& t) { messages.push_back(t); };
  FileDialogSetup s = DrawingSetup(f, false);
  s.historyFolder = f.b.string();
  std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
  Show(dlg.get());
  auto* history = Ctl<QComboBox>(dlg.get(), 1522);
  EXPECT_EQ(history->currentIndex(), 1);  // the folder the dialog was opened for
  dlg->FileNameBox()->setText(QStringLiteral("typed"));

  // A folder that is gone: message 985, nothing selected, still open.
  history->setCurrentIndex(2);
  // setCurrentIndex does not send activated, which Qt keeps for the user's own choice, so the test
  // sends it. Row 2 is the folder that does not exist.
  emit history->activated(2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("指定したフォルダに切り替えられませんでした。"));
  EXPECT_EQ(history->currentIndex(), -1);
  EXPECT_TRUE(dlg->isVisible());

  // An existing one ends the dialog with the folder and the typed name.
  emit history->activated(1);
  // The failed pick left the combo without a selection, so the row has to come from the signal's
  // argument. The dialog ends with an outcome of its own, neither Ok nor Cancel.
  EXPECT_FALSE(dlg->isVisible());
  const FileDialogResult r = dlg->Result();
  EXPECT_EQ(r.outcome, FileDialogResult::FolderPicked);
  EXPECT_EQ(r.pickedFolder, f.b.string());
  // Typed before the failed pick, so the name has survived that as well.
  EXPECT_EQ(r.typedName, "typed");
  FileDialogHooks().message = nullptr;
}

TEST(FileDialogs, ButtonsOfTheSaveDialog) {
  Folders f("fd-buttons");
  std::vector<std::pair<unsigned, int>> sent;  // command, filter index meanwhile
  // Plain commands are recorded with 0 and convert commands with the filter index they carry, so
  // the pair also tells which hook was called.
  FileDialogHooks().sendCommand = [&](unsigned id) { sent.emplace_back(id, 0); };
  FileDialogHooks().sendConvertCommand = [&](unsigned id, const ConvertRequest& from) {
    sent.emplace_back(id, from.filterIndex);
  };
  // Changes the name in place and returns true, upon which the dialog puts the new name in its
  // box: "plan" becomes "A-01_plan".
  FileDialogHooks().runCadFileNameDlg = [](std::string& name) {
    name = "A-01_" + name;
    return true;
  };
  FileDialogSetup s = DrawingSetup(f, false);
  std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
  Show(dlg.get());
  dlg->FileNameBox()->setText(QStringLiteral("plan"));
  QTest::mouseClick(Ctl<QPushButton>(dlg.get(), 1769), Qt::LeftButton);
  EXPECT_EQ(dlg->FileNameBox()->text(), QStringLiteral("A-01_plan"));
  QTest::mouseClick(Ctl<QPushButton>(dlg.get(), 1689), Qt::LeftButton);
  QTest::mouseClick(Ctl<QPushButton>(dlg.get(), 1480), Qt::LeftButton);
  // The "..." button goes through the name hook and sends no command, so three clicks leave two
  // entries.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, 33161u);
  // 2 is the setup's selected filter, DXF, counted from 1.
  EXPECT_EQ(sent[1], std::make_pair(33085u, 2));

  // For a person to look at: the save dialog with its custom area.
  test::Spin(50);
  dlg->grab().save(QString::fromUtf8(CW_BINARY_DIR) + QStringLiteral("/file_dialog_save.png"));

  // Narrow: "..." stays left of OK and Cancel.
  dlg->resize(200, dlg->height());
  // A window does not shrink below its minimum size, so 200 may not be reached; the wait is just
  // for a width under 1000.
  SpinUntil([&] { return dlg->width() < 1000; });
  const QRect dots = Ctl<QPushButton>(dlg.get(), 1769)->geometry();
  // mapTo gives the button's left edge in the dialog's coordinates, whatever widget it sits in.
  EXPECT_LT(dots.right(), dlg->OkButton()->mapTo(dlg.get(), QPoint(0, 0)).x());
  EXPECT_LT(dots.right(), dlg->CancelButton()->mapTo(dlg.get(), QPoint(0, 0)).x());
  EXPECT_EQ(dots.width(), dots.height());
  dlg->reject();
  // Clears the hooks in one go, since two of them refer to the local `sent`.
  FileDialogHooks() = {};
}

TEST(FileDialogs, PartSaveComment) {
  Folders f("fd-part");
  FileDialogSetup s;
  s.kind = FileDialogSetup::PartSave;
  s.open = false;
  s.filters = {{"部品 (*.pt)", "*.pt"}};
  s.selectedFilter = 1;
  s.defaultExt = "pt";
  s.initialFolder = f.a.string();
  s.folderHistory = {f.a.string(), f.b.string()};
  s.comment = "元のコメント";
  // Both rounds type the same comment and name. OK must return them, with the default extension
  // giving "door.pt", and Cancel must return an empty comment although one was typed.
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
    Show(dlg.get());
    auto* comment = Ctl<QLineEdit>(dlg.get(), 1289);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->text(), QStringLiteral("元のコメント"));
    EXPECT_NE(Ctl<QComboBox>(dlg.get(), 1522), nullptr);
    comment->setText(QStringLiteral("扉"));
    dlg->FileNameBox()->setText(QStringLiteral("door"));
    if (ok) ClickOk(dlg.get());
    else dlg->reject();
    const FileDialogResult r = dlg->Result();
    if (ok) {
      EXPECT_EQ(r.outcome, FileDialogResult::Ok);
      EXPECT_EQ(r.comment, "扉");
      EXPECT_EQ(r.path, (f.a / "door.pt").string());
    } else {
      EXPECT_EQ(r.outcome, FileDialogResult::Cancel);
      EXPECT_TRUE(r.comment.empty());
    }
  }
  // A history pick keeps the comment typed so far.
  std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
  Show(dlg.get());
  Ctl<QLineEdit>(dlg.get(), 1289)->setText(QStringLiteral("途中"));
  // Row 1 is folder b, which exists, so the dialog closes at once and its result can be read.
  emit Ctl<QComboBox>(dlg.get(), 1522)->activated(1);
  EXPECT_EQ(dlg->Result().outcome, FileDialogResult::FolderPicked);
  EXPECT_EQ(dlg->Result().comment, "途中");
}

TEST(FileDialogs, BatchDialogShowsTheFirstLine) {
  Folders f("fd-bat");
  std::ofstream(f.a / "run.sh") << "#!/bin/sh echo 変形\r\nsecond line\n";
  // The same word in another encoding than in run.sh, which is written in this source's UTF-8. The
  // preview has to show both correctly.
  std::ofstream(f.a / "sjis.bat") << "REM \x95\xcf\x8c\x60\r\n";  // 変形 in CP932
  FileDialogSetup s;
  s.kind = FileDialogSetup::BatchOpen;
  s.open = true;
  s.initialFolder = f.a.string();
  s.folderHistory = {f.a.string(), f.b.string()};
  std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
  Show(dlg.get());
  // Row 0 is the start folder, selected here without a historyFolder being set.
  EXPECT_EQ(Ctl<QComboBox>(dlg.get(), 1522)->currentIndex(), 0);
  // The cast is unchecked and relies on MakeFileDialog making a CFileBatDlg for the kind
  // BatchOpen.
  auto* bat = static_cast<CFileBatDlg*>(dlg.get());
  auto* preview = Ctl<QLineEdit>(dlg.get(), 1289);
  ASSERT_NE(preview, nullptr);
  // Called directly with a full path in place of a selection in the list. The preview takes the
  // first line without its line end; the second line must not appear.
  bat->OnFileNameChange(QString::fromStdString((f.a / "run.sh").string()));
  EXPECT_EQ(preview->text(), QStringLiteral("#!/bin/sh echo 変形"));
  bat->OnFileNameChange(QString::fromStdString((f.a / "sjis.bat").string()));
  EXPECT_EQ(preview->text(), QStringLiteral("REM 変形"));
  // A file that cannot be read leaves the text.
  bat->OnFileNameChange(QString::fromStdString((f.a / "missing").string()));
  EXPECT_EQ(preview->text(), QStringLiteral("REM 変形"));
  dlg->reject();
}

TEST(FileDialogs, ObjectDialogLink) {
  Folders f("fd-obj");
  std::ofstream(f.a / "p.png") << "x";
  FileDialogSetup s;
  s.kind = FileDialogSetup::ObjectOpen;
  s.open = true;
  s.initialFolder = f.a.string();
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
    Show(dlg.get());
    auto* link = Ctl<QCheckBox>(dlg.get(), 1793);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isChecked());
    EXPECT_FALSE(Ctl<QPushButton>(dlg.get(), 1243)->isEnabled());  // no object dialog yet
    link->setChecked(true);
    dlg->FileNameBox()->setText(QStringLiteral("p.png"));
    if (ok) ClickOk(dlg.get());
    else dlg->reject();
    const FileDialogResult r = dlg->Result();
    // The box is ticked in both rounds, but a cancelled dialog must report no link.
    EXPECT_EQ(r.link, ok);
    EXPECT_EQ(r.outcome, ok ? FileDialogResult::Ok : FileDialogResult::Cancel);
  }
}

}  // namespace
}  // namespace tv

#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace tv {
namespace {

// The open dialog of the started program in its detail view: every drawing
// format the program reads is named in the type column (not the desktop's
// "unknown"), and every column is as wide as what it shows.
TEST(FileDialogs, TheTypeColumnNamesEveryDrawingFormat) {
  // Starts the application through StartApp with a profile folder of its own, unlike the tests
  // above, which use TestApp.
  auto app = test::StartApp(FreshFolder("fd-types-profile"));
  const std::filesystem::path folder = FreshFolder("fd-types");
  const struct {
    const char* file;
    const char* type;
  } cases[] = {
      {"plan.jww", "Jw_cad 図面"},   {"part.jws", "Jw_cad 部品"},   {"old.jwc", "JW_CAD図面"},
      {"sym.jwk", "JW_CAD図形"},     {"site.dxf", "DXF"},          {"a.sfc", "SXF"},
      {"b.p21", "SXF電子納品"},      {"room.tvd", "Tevara図面"},
  };
  // The files hold just an "x", so the type has to be told from the extension, not from the
  // content.
  for (const auto& c : cases) std::ofstream(folder / c.file) << "x";
  FileDialogSetup s;
  s.open = true;
  s.title = "開く";
  // With the all-files filter no file is hidden, so the row count below can reach the full number.
  s.filters = {{kAllFilesText, "*.*"}};
  s.selectedFilter = 1;
  s.initialFolder = folder.string();
  std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(s, nullptr));
  dlg->setViewMode(QFileDialog::Detail);
  dlg->resize(900, 500);
  Show(dlg.get());
  auto* model = dlg->findChild<QFileSystemModel*>();
  auto* tree = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(model, nullptr);
  ASSERT_NE(tree, nullptr);
  const QModelIndex root = model->index(QString::fromStdString(folder.string()));
  // QFileSystemModel reads folders in the background and its rows arrive later, so the test waits
  // up to five seconds for the full number.
  ASSERT_TRUE(SpinUntil([&] { return model->rowCount(root) == int(std::size(cases)); }, 5000));
  for (const auto& c : cases) {
    // Column 2 of QFileSystemModel is the type, after name and size.
    const QModelIndex i = model->index(QString::fromStdString((folder / c.file).string()), 2);
    EXPECT_EQ(model->data(i).toString().toStdString(), c.type) << c.file;
  }
  // The condition is never true, so this handles events for the full 200 ms and gives the column
  // widths time to settle.
  SpinUntil([] { return false; }, 200);
  for (int col = 0; col < tree->header()->count(); ++col) {
    if (tree->header()->isSectionHidden(col)) continue;
    // The widest text of the column without icon or margins, so it is the least width at which
    // nothing is cut off.
    int widest = 0;
    for (int row = 0; row < model->rowCount(root); ++row)
      widest = std::max(widest, tree->fontMetrics().horizontalAdvance(
                                    model->data(model->index(row, col, root)).toString()));
    EXPECT_GE(tree->columnWidth(col), widest) << "column " << col;
  }
  // A dialog of the toolkit's own (as its static functions make them) the
  // same.
  QFileDialog plain(nullptr, QStringLiteral("開く"), QString::fromStdString(folder.string()));
  // A native dialog would have no QFileSystemModel child to look for.
  plain.setOption(QFileDialog::DontUseNativeDialog, true);
  plain.setViewMode(QFileDialog::Detail);
  Show(&plain);
  auto* plainModel = plain.findChild<QFileSystemModel*>();
  ASSERT_NE(plainModel, nullptr);
  const QModelIndex plainRoot = plainModel->index(QString::fromStdString(folder.string()));
  ASSERT_TRUE(
      SpinUntil([&] { return plainModel->rowCount(plainRoot) == int(std::size(cases)); }, 5000));
  // This dialog did not come from MakeFileDialog, so the type names must not depend on that
  // function.
  const QModelIndex jww = plainModel->index(QString::fromStdString((folder / "plan.jww").string()), 2);
  EXPECT_EQ(plainModel->data(jww).toString().toStdString(), "Jw_cad 図面");
}

}  // namespace
}  // namespace tv
