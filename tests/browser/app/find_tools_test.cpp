/*
 * Runs the viewer's tool commands from end to end: folder search, drawing search, CSV export,
 * archives, mail, application settings and conversion. The fixture builds a small tree of drawings
 * with fixed times and starts the application on it. Modeless search windows are found as children
 * of the frame and operated through their controls. Modal dialogs arrive at the runDialog hook,
 * which fills them in and returns their result. Outside programs are replaced by hooks or by shell
 * scripts that log their arguments, so the tests can compare exact argument lists.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_test_main.h"
#include "browser/app/archive_cmd.h"
#include "browser/app/commands.h"
#include "browser/app/csv_dlg.h"
#include "browser/app/batch_dlgs.h"
#include "browser/app/ext_apps_dlg.h"
#include "platform/profile.h"
#include "browser/app/find_dlgs.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/core/archive.h"
#include "browser/core/csv_export.h"
#include "platform/temp_dir.h"

namespace lm {

// Declared in lm itself, because inside the unnamed namespace below the same line would name a
// different variable.
extern std::function<QString(QWidget*, const QString& initial)> g_csvSaveName;

namespace {
namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of its statement, before the time is set, since
// a later write would change the time again. Fixed times give the searches an order that can be
// predicted.
void Write(const fs::path& p, const std::string& bytes, std::time_t when = 1700000000) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  timespec ts[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

// A JWW header of a version (230 = "2.30") with a two-line memo.
void WriteJww(const fs::path& p, int version, const std::string& memo, std::time_t when) {
  std::string b = "JwwData.";
  // The version is stored low byte first: 700 is 0x02BC, so BC and then 02, and 230 is E6 and then
  // 00.
  b += {char(version & 0xFF), char(version >> 8), 0, 0};
  // The memo's length takes a single byte, so a memo may have at most 255 bytes. "Plan\r\nSub" has
  // 9.
  b += char(memo.size());
  b += memo;
  Write(p, b, when);
}

struct FindTools : ::testing::Test {
  cw::TempDir dir;
  std::unique_ptr<CViewerApp> app;
  std::vector<QString> messages;
  std::string root;
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmtools"));
    root = (dir.Path() / "tree").string();
    // The times put old.jww first, new.jww 100 seconds later and zz.jww 200 seconds later, an
    // order that neither the names nor the folders give. The first memo lines differ too: two say
    // Plan and one says Elev.
    WriteJww(dir.Path() / "tree/a/new.jww", 230, "Plan\r\nSub", 1700000100);
    WriteJww(dir.Path() / "tree/b/old.jww", 700, "Plan\r\nOther", 1700000000);
    WriteJww(dir.Path() / "tree/b/c/zz.jww", 230, "Elev\r\nSub", 1700000200);
    Write(dir.Path() / "tree/b/c/readme.txt", "x");
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    ASSERT_TRUE(app->InitInstance({QString::fromStdString(root)}, false));
    app->showMessage = [this](const QString& m) { messages.push_back(m); };
  }
  // Ends the application while the temporary tree and the messages vector its hook writes to still
  // exist.
  void TearDown() override {
    app->ExitInstance();
    app.reset();
  }
  std::vector<QString> Column(QTreeWidget* t, int c) {
    std::vector<QString> v;
    for (int i = 0; i < t->topLevelItemCount(); ++i) v.push_back(t->topLevelItem(i)->text(c));
    return v;
  }
};

TEST_F(FindTools, FolderSearchReachedByF4ListsAndGoes) {
  // Going through the frame's action checks that the command is enabled and bound to its key, not
  // just that the dialog works.
  QAction* a = app->Frame()->Action(cmd::kFindFolder);
  ASSERT_TRUE(a->isEnabled());
  EXPECT_EQ(a->shortcut(), QKeySequence(Qt::Key_F4));
  a->trigger();
  // The window is a child of the frame, and trigger returns while it stays open, so the test can
  // go on and operate it.
  auto* d = app->Frame()->findChild<CFindFolderDlg*>();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  // Typed in capitals, this still finds the .jww files, so case does not count.
  d->ExtBox()->setEditText(QStringLiteral("JWW"));
  d->PlaceBox()->setEditText(QString::fromStdString(root + "/"));
  d->StartButton()->click();
  // Folders are listed here, not files: a, b and b/c each hold a .jww file.
  ASSERT_EQ(d->Results()->count(), 3);
  EXPECT_EQ(d->Results()->item(0)->text(), QString::fromStdString(root + "/a"));
  EXPECT_EQ(d->Status()->text(), QStringLiteral(" 3 個のﾌｫﾙﾀﾞが見つかりました。"));
  EXPECT_TRUE(d->GoButton()->isEnabled());
  d->Results()->setCurrentRow(2);
  d->GoButton()->click();
  // Going to a result sets the folder, with a closing slash, and also moves the type filter to the
  // extension searched for.
  EXPECT_EQ(app->Settings().curFolder, root + "/b/c/");
  const auto& row = app->Settings().types[static_cast<size_t>(app->Settings().typeRow)];
  EXPECT_EQ(row.ext, ".jww");
  // "*" selects the all-files row.
  d->ExtBox()->setEditText(QStringLiteral("*"));
  d->StartButton()->click();
  d->Results()->setCurrentRow(0);
  d->GoButton()->click();
  EXPECT_EQ(app->Settings().typeRow, app->Settings().typeCount);
  // Empty texts are refused with their messages.
  d->ExtBox()->setEditText(QString());
  d->StartButton()->click();
  d->ExtBox()->setEditText(QStringLiteral("jww"));
  d->PlaceBox()->setEditText(QStringLiteral("  "));
  d->StartButton()->click();
  // Just the two refused starts have spoken, so the earlier searches added no message.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], QStringLiteral("拡張子を入力してください。"));
  EXPECT_EQ(messages[1], QStringLiteral("探す場所を入力して下さい。"));
  // A second F4 reuses the same window.
  a->trigger();
  EXPECT_EQ(app->Frame()->findChildren<CFindFolderDlg*>().size(), 1);
}

TEST_F(FindTools, DrawingSearchRefineSortAndInformation) {
  // The CAD button checked further down needs a CAD program in the settings, and /bin/true serves
  // as a harmless one. It is set before the window opens.
  app->Settings().cadExists = true;
  app->Settings().cadExe = "/bin/true";
  QAction* a = app->Frame()->Action(cmd::kFindFile);
  EXPECT_EQ(a->shortcut(), QKeySequence(Qt::Key_F3));
  a->trigger();
  auto* d = app->Frame()->findChild<CFindFileDlg*>();
  ASSERT_NE(d, nullptr);
  d->ExtBox()->setCurrentIndex(kFindTvd);
  // The choices in the item box depend on the file type: 5, 3 and 2 for the three types tried
  // here.
  EXPECT_EQ(d->ItemBox()->count(), 5);
  d->ItemBox()->setCurrentIndex(3);
  d->ExtBox()->setCurrentIndex(kFindQnz);
  EXPECT_EQ(d->ItemBox()->count(), 3);
  // Index 3 does not exist in a list of three entries, so the choice falls back to the first.
  EXPECT_EQ(d->ItemBox()->currentIndex(), 0);
  d->ExtBox()->setCurrentIndex(kFindJwc);
  EXPECT_EQ(d->ItemBox()->count(), 2);
  d->ExtBox()->setCurrentIndex(kFindJww);
  d->PlaceBox()->setEditText(QString::fromStdString(root));
  // The root itself holds no drawing, so without the subfolders the search would find nothing.
  d->SubfolderCheck()->setChecked(true);
  d->OnSearchStart();
  EXPECT_EQ(d->Status()->text(), QStringLiteral(" 3 個のﾌｧｲﾙが見つかりました。"));
  // Sorted by modification time, newest first.
  EXPECT_EQ(Column(d->Results(), 0), (std::vector<QString>{"zz.jww", "new.jww", "old.jww"}));
  // Column 1 orders by time, as the expected names show. The first click on it gives ascending
  // order although the list was already in time order, newest first, and the second click reverses
  // it.
  d->OnColumnClick(1);
  EXPECT_EQ(Column(d->Results(), 0), (std::vector<QString>{"old.jww", "new.jww", "zz.jww"}));
  EXPECT_EQ(d->Results()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  d->OnColumnClick(1);
  EXPECT_EQ(Column(d->Results(), 0), (std::vector<QString>{"zz.jww", "new.jww", "old.jww"}));
  EXPECT_EQ(d->Results()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  // The information of a row and the Tevara7 button by version.
  d->Results()->setCurrentItem(d->Results()->topLevelItem(2));
  // old.jww has version 700 and leaves the button off. new.jww, with version 230, turns it on
  // further down.
  EXPECT_FALSE(d->CadButton()->isEnabled());
  EXPECT_TRUE(d->OpenButton()->isEnabled());
  ASSERT_EQ(d->Info()->topLevelItemCount(), 5);
  // The stored 700 is shown as 7.00, after the file's name.
  EXPECT_EQ(d->Info()->topLevelItem(0)->text(1), QStringLiteral("old.jww /7.00"));
  d->Results()->setCurrentItem(d->Results()->topLevelItem(1));
  EXPECT_TRUE(d->CadButton()->isEnabled());
  QStringList started;
  d->startProgram = [&](const QString& p, const QStringList& args) {
    started = QStringList{p} + args;
    return true;
  };
  d->CadButton()->click();
  EXPECT_EQ(started, (QStringList{"/bin/true", QString::fromStdString(root + "/a/new.jww")}));

  // Refine with empty criteria keeps the result.
  EXPECT_TRUE(d->RefineRadio()->isEnabled());
  d->RefineRadio()->click();
  // A refinement works on the present result, so the place no longer matters and its box is
  // disabled.
  EXPECT_FALSE(d->PlaceBox()->isEnabled());
  d->OnSearchStart();
  EXPECT_EQ(d->ResultPaths().size(), 3u);
  // By text: the first information field.
  d->RefineRadio()->click();
  // Capitals match "Plan" as well, which keeps new.jww and old.jww and drops zz.jww with its
  // "Elev".
  d->TextBox()->setEditText(QStringLiteral("PLAN"));
  d->OnSearchStart();
  EXPECT_EQ(d->ResultPaths().size(), 2u);
  // To nothing: message 172 and back to a new search.
  d->RefineRadio()->click();
  d->NameBox()->setEditText(QStringLiteral("nothing"));
  d->OnSearchStart();
  EXPECT_EQ(d->Status()->text(), QStringLiteral(" ﾌｧｲﾙは見つかりません。"));
  // An empty result leaves nothing to refine, so the choice is disabled and the window returns to
  // a new search by itself.
  EXPECT_FALSE(d->RefineRadio()->isEnabled());
  EXPECT_TRUE(d->NewRadio()->isChecked());
  EXPECT_TRUE(d->PlaceBox()->isEnabled());
  // The histories hold the texts, newest first.
  EXPECT_EQ(app->Settings().findText.front(), "PLAN");
  EXPECT_EQ(app->Settings().findFile.front(), "nothing");

  // Showing a drawing switches the browser to its folder and type.
  d->NameBox()->setEditText(QString());
  d->TextBox()->setEditText(QString());
  d->OnSearchStart();
  // The first row is zz.jww, the newest of the three, which lies in b/c.
  d->Results()->setCurrentItem(d->Results()->topLevelItem(0));
  d->ShowButton()->click();
  EXPECT_EQ(app->Settings().curFolder, root + "/b/c/");
}

TEST_F(FindTools, StopDuringWalkListsEachFindOnce) {
  // The 300 extra folders make the walk long enough for a stop to arrive in the middle of it.
  for (int i = 0; i < 300; ++i) WriteJww(dir.Path() / ("tree/many/d" + std::to_string(i) + "/f.jww"), 230, "x\r\ny", 1700000000);
  ShowFindFileDlg(*app);
  auto* d = app->Frame()->findChild<CFindFileDlg*>();
  d->ExtBox()->setCurrentIndex(kFindJww);
  d->PlaceBox()->setEditText(QString::fromStdString(root));
  d->SubfolderCheck()->setChecked(true);
  // The stop button is pressed from the event loop while the walk runs.
  QTimer::singleShot(60, d->StopButton(), [d] { d->StopButton()->click(); });
  // Returns when the walk has finished or been stopped. How many files were found by then depends
  // on timing, so the checks below hold for either case and do not ask for a fixed count.
  d->OnSearchStart();
  const auto paths = d->ResultPaths();
  // A set drops repeats, so equal sizes prove that no path was listed twice.
  std::set<std::string> unique(paths.begin(), paths.end());
  EXPECT_EQ(unique.size(), paths.size());
  EXPECT_EQ(d->Results()->topLevelItemCount(), static_cast<int>(paths.size()));
  EXPECT_TRUE(app->Frame()->isEnabled());
}

TEST_F(FindTools, CsvCommandWritesTheChosenFile) {
  // The settings keep the chosen columns as packed bytes, and their order is the order of the
  // columns in the CSV file.
  app->Settings().csv = CsvColumnsToBytes({5, 12, 13});
  // Includes the subfolders. The root has no files of its own, so the rows counted at the end come
  // from below it.
  app->Settings().csvSub = 1;
  app->Settings().typeRow = app->Settings().typeCount;  // all files
  app->Settings().curFolder = root + "/";
  const std::string out = dir.Path().string() + "/list.csv";
  // Takes the place of the save dialog and gives back a fixed path.
  g_csvSaveName = [&](QWidget*, const QString&) { return QString::fromStdString(out); };
  int shown = 0;
  app->runDialog = [&](QDialog& dlg) {
    auto* c = qobject_cast<CCsvDlg*>(&dlg);
    EXPECT_NE(c, nullptr);
    ++shown;
    EXPECT_EQ(c->OutputList()->count(), 3);
    // The three columns already chosen are not offered again, so the two lists split 17 columns
    // between them.
    EXPECT_EQ(c->AvailableList()->count(), 14);
    c->OnAdd();  // column 1 goes to the end
    EXPECT_EQ(c->OutputList()->count(), 4);
    return int(QDialog::Accepted);
  };
  app->Frame()->Action(cmd::kExportCsv)->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(CsvColumnsFromBytes(app->Settings().csv), (std::vector<int>{5, 12, 13, 1}));
  std::ifstream in(out, std::ios::binary);
  std::string first;
  std::getline(in, first);
  // getline takes off the line feed and leaves the carriage return, which shows that the lines end
  // in CRLF. The column added in the dialog comes last.
  EXPECT_EQ(first, "ファイル名,バージョン,表題,連番\r");
  int rows = 0;
  for (std::string l; std::getline(in, l);) ++rows;
  // The three drawings and readme.txt give one row each.
  EXPECT_EQ(rows, 4);
}

TEST_F(FindTools, ArchiveAndMailCommands) {
  app->Settings().curFolder = root + "/b/c/";
  QStringList mail;
  ArchiveHooks& h = ArchiveHooksOf();
  // The hooks are shared beyond this test, so a copy is kept and put back at the end.
  const ArchiveHooks saved = h;
  h.start = [&](const QString& p, const QStringList& args) {
    mail = QStringList{p} + args;
    return true;
  };
  const std::string c = root + "/b/c/";
  // Without the program on PATH there is no start to record, so this part runs only where it is
  // installed.
  if (ProgramOnPath("xdg-email")) {
    // The file "a b.txt" is never created, as only the argument list is compared. Its space must
    // not split it into two arguments.
    SendMail(*app, {c + "zz.jww", c + "readme.txt", c + "a b.txt"});
    EXPECT_EQ(mail, (QStringList{"xdg-email", "--attach", QString::fromStdString(c + "zz.jww"), "--attach",
                                 QString::fromStdString(c + "readme.txt"), "--attach",
                                 QString::fromStdString(c + "a b.txt")}));
  }
  // A new archive in the current folder: its name comes back.
  h.saveName = [&](QWidget*, const QString&, const QStringList&, const QString&) {
    return QString::fromStdString(c + "pack.zip");
  };
  // The name returned is relative to the current folder, and it comes back only for an archive
  // newly made there.
  EXPECT_EQ(MakeArchive(*app, {c + "zz.jww", c + "readme.txt"}), "pack.zip");
  // Chosen again (it exists now): members added, nothing reported.
  EXPECT_EQ(MakeArchive(*app, {c + "readme.txt"}), "");
  // Into another folder: nothing reported.
  h.saveName = [&](QWidget*, const QString&, const QStringList&, const QString&) {
    return QString::fromStdString(root + "/other.zip");
  };
  EXPECT_EQ(MakeArchive(*app, {c + "readme.txt"}), "");
  // The empty answer above means there was nothing to show in the current folder, not that the
  // archive failed.
  EXPECT_TRUE(fs::exists(root + "/other.zip"));
  // One archive selected: refreshed in place.
  EXPECT_EQ(MakeArchive(*app, {c + "pack.zip"}), "|pack.zip");
  // Cancel: nothing.
  h.saveName = [](QWidget*, const QString&, const QStringList&, const QString&) { return QString(); };
  EXPECT_EQ(MakeArchive(*app, {c + "readme.txt"}), "");
  // An empty list of files is accepted and gives an empty answer.
  EXPECT_EQ(MakeArchive(*app, {}), "");
  // LZH through the lha program, names after "--".
  if (ProgramOnPath("lha")) {
    h.run = saved.run;
    // A name that starts with a dash would be read as an option if it did not follow "--".
    Write(dir.Path() / "tree/b/c/-x.txt", "dash");
    h.saveName = [&](QWidget*, const QString&, const QStringList&, const QString&) {
      return QString::fromStdString(c + "p.lzh");
    };
    EXPECT_EQ(MakeArchive(*app, {c + "-x.txt", c + "readme.txt"}), "p.lzh");
    std::vector<ArchiveMember> m;
    ASSERT_TRUE(ListArchive(c + "p.lzh", m));
    // Listing the finished archive proves that both files went in, the one with the dash included.
    EXPECT_EQ(m.size(), 2u);
  }
  // The hooks set above refer to local variables of this test, so they must not outlive it.
  h = saved;
}

TEST_F(FindTools, ApplicationSettingsStoreLowerCaseAndRefuseRepeats) {
  int step = 0;
  // One hook serves both dialogs: the command opens the list, and each OnAdd in the list opens the
  // entry dialog through this same function. The cast tells which of them has arrived.
  app->runDialog = [&](QDialog& dlg) {
    if (auto* list = qobject_cast<CComdlistDlg*>(&dlg)) {
      list->OnAdd();
      // The second round offers DXF again. The entry dialog opens, so step reaches 2, but the list
      // keeps one row and a message is given.
      list->OnAdd();
      EXPECT_EQ(list->List()->topLevelItemCount(), 1);
      EXPECT_EQ(list->List()->topLevelItem(0)->text(0), QStringLiteral("DXF"));
      // The list shows only the file name of the program, while the profile keeps the full path.
      EXPECT_EQ(list->List()->topLevelItem(0)->text(1), QStringLiteral("my cad"));
      return int(QDialog::Accepted);
    }
    auto* c = qobject_cast<CCommandDlg*>(&dlg);
    EXPECT_NE(c, nullptr);
    c->ExtBox()->setEditText(QStringLiteral("DXF"));
    c->ProgramEdit()->setText(QStringLiteral("/opt/bin/my cad"));
    c->accept();
    ++step;
    return c->result();
  };
  app->Frame()->Action(cmd::kAppSettings)->trigger();
  EXPECT_EQ(step, 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("既に定義済みの拡張子です。"));
  // The extension is stored in lower case together with a number, and the program path has a key
  // of its own, so the space in "my cad" cannot be taken for a separator.
  EXPECT_EQ(app->Profile().GetString("Application", "Item#0A", ""), "dxf 1");
  EXPECT_EQ(app->Profile().GetString("Application", "Item#0B", ""), "/opt/bin/my cad");
}

// Outside programs get their arguments as lists: a fake converter and a
// fake mail program record what they were given, one argument a line.
void WriteRecorder(const fs::path& program, const fs::path& log) {
  // "$@" in quotes passes each argument on whole, spaces included, and >> appends, so the runs for
  // several files add up in one log.
  Write(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
}

// A file that does not exist yet gives an empty vector. The wait for the mail log relies on this.
std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> v;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST_F(FindTools, ConverterAndMailGetArgumentLists) {
  const fs::path conv = dir.Path() / "conv";
  const fs::path log = dir.Path() / "argv.log";
  WriteRecorder(conv / "WexlarCon", log);
  ViewerSettings& s = app->Settings();
  s.converterDir = conv.string();
  // Puts the type filter on the DXF row, since the files to convert are DXF.
  for (int i = 0; i < s.typeCount; ++i)
    if (s.types[static_cast<size_t>(i)].ext == ".dxf") s.typeRow = i;
  const std::string src = dir.Path().string() + "/in/";
  const std::string body = "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n";
  // Each name would suffer if it passed through a command line: a space, a quotation mark, a
  // leading dash and characters outside ASCII.
  const std::vector<std::string> names = {"a b.dxf", "q\"t.dxf", "-lead.dxf", "図面.dxf"};
  std::vector<std::string> paths;
  for (const auto& n : names) {
    Write(src + n, body);
    paths.push_back(src + n);
  }
  s.curFolder = src;
  app->runDialog = [&](QDialog& d) {
    auto* c = qobject_cast<CFileConvertDlg*>(&d);
    EXPECT_NE(c, nullptr);
    // DWG is the last target offered, so it is chosen by position.
    EXPECT_EQ(c->ExtBox()->itemText(c->ExtBox()->count() - 1), QStringLiteral("DWG"));
    c->ExtBox()->setCurrentIndex(c->ExtBox()->count() - 1);
    c->accept();
    return c->result();
  };
  ConvertFiles(*app, paths);
  // Read without any waiting, so ConvertFiles must return only after the converter has run for
  // every file.
  const auto argv = Lines(log);
  // Four files with three arguments each: the source, the target and the format switch. File i
  // starts at i * 3, so the second file has entries 3 to 5.
  ASSERT_EQ(argv.size(), 12u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fs::path(argv[i * 3]).filename().string(), names[i]);  // the patched copy keeps the name
    // Cutting four characters removes ".dxf", so "a b.dxf" becomes "a b.dwg" in the same folder.
    EXPECT_EQ(argv[i * 3 + 1], src + names[i].substr(0, names[i].size() - 4) + ".dwg");
    EXPECT_EQ(argv[i * 3 + 2], "-dwg");
    std::ifstream in(src + names[i], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), body);  // the user's DXF is untouched
  }
  // Mail: one "--attach" per file to the program found on PATH.
  const fs::path bin = dir.Path() / "bin";
  const fs::path mailLog = dir.Path() / "mail.log";
  WriteRecorder(bin / "xdg-email", mailLog);
  const QByteArray oldPath = qgetenv("PATH");
  // The folder with the fake program goes first on PATH, so it is found before an installed one.
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + oldPath);
  SendMail(*app, {paths[0], paths[2], paths[3]});
  // The mail program is started without waiting for it. The loop gives it up to 100 times 20 ms,
  // two seconds in all, to write six lines: two arguments for each of three files.
  for (int i = 0; i < 100 && Lines(mailLog).size() < 6; ++i) QThread::msleep(20);
  qputenv("PATH", oldPath);
  EXPECT_EQ(Lines(mailLog), (std::vector<std::string>{"--attach", paths[0], "--attach", paths[2], "--attach", paths[3]}));
}

}  // namespace
}  // namespace lm
