/*
 * Checks the folder pane and the commands around it: making folders, arranging favourites, the
 * pane's minimum width and dropping files onto the tree. Drops are tried at three depths: the bare
 * rule that picks copy or move, the transfer of files, and the view with its messages to the user.
 * A full device and a folder that takes no files need real mounts, so one test runs this program
 * again inside a private mount namespace, with a filter that picks the matching test. The work
 * folder reaches that run through an environment variable.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_test_main.h"
#include "browser/app/commands.h"
#include "browser/app/folder_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_dialogs.h"
#include "browser/core/file_drop.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "tests/support/private_tmpfs.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// The application starts on a folder work with two subfolders, src and dst, all on one file
// system. The message hook is set before InitInstance, so anything said during the start is
// recorded too.
struct PaneTest : ::testing::Test {
  cw::TempDir dir;
  std::unique_ptr<CViewerApp> app;
  std::vector<QString> messages;
  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmpane"));
    fs::create_directories(dir.Path() / "work/src");
    fs::create_directories(dir.Path() / "work/dst");
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    app->showMessage = [this](const QString& m) { messages.push_back(m); };
    ASSERT_TRUE(app->InitInstance({QString::fromStdString((dir.Path() / "work").string())}, false));
  }
};

TEST_F(PaneTest, NewFolderInTheCurrentFolder) {
  QString answer = "plans";
  // The hook fills in the dialog in place of a user. It reads answer by reference, so a later
  // assignment changes what the next run types.
  app->runDialog = [&](QDialog& d) {
    auto& dlg = static_cast<CMakeFolderDlg&>(d);
    dlg.Edit()->setText(answer);
    dlg.accept();
    return d.result();
  };
  app->Frame()->RunCommand(cmd::kNewFolder);
  std::string cur = app->Settings().curFolder;
  EXPECT_TRUE(fs::is_directory(cur + "plans"));
  EXPECT_TRUE(messages.empty());
  // The same name again: the dialog accepts it, and making the folder is what fails, so the
  // message comes from the application.
  app->Frame()->RunCommand(cmd::kNewFolder);  // exists already
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("フォルダが作成できませんでした。"));
  answer = "a:b";  // refused by the dialog, which stays open
  app->runDialog = [&](QDialog& d) {
    auto& dlg = static_cast<CMakeFolderDlg&>(d);
    QString shown;
    // The dialog reports a bad name through its own hook, not the application's, so the refusal
    // shows up in this local string.
    dlg.showMessage = [&](const QString& m) { shown = m; };
    dlg.Edit()->setText(answer);
    dlg.accept();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("フォルダ名には次の文字は使えません。")));
    return d.result();
  };
  app->Frame()->RunCommand(cmd::kNewFolder);
  EXPECT_FALSE(fs::exists(cur + "a:b"));
  CMakeFolderDlg d;
  // A name that is too long is cut to length: 300 characters go in and 255 remain.
  d.Edit()->setText(QString(300, 'x'));
  EXPECT_EQ(d.Name().size(), 255);
}

TEST_F(PaneTest, FavouritesDialogMovesAndSavesOnClose) {
  app->Settings().favorites = {"/a/", "/b/", "/c/"};
  app->runDialog = [&](QDialog& d) {
    auto& dlg = static_cast<CFavoriteDlg&>(d);
    EXPECT_FALSE(dlg.Button(1)->isEnabled());  // first entry: no up
    // One step down and one step up restore the original order, so the deletion that follows
    // removes "/c/" and leaves "/a/" and "/b/".
    dlg.MoveSelected(+1);
    EXPECT_EQ(dlg.List()->currentRow(), 1);
    dlg.MoveSelected(-1);
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    dlg.List()->setCurrentRow(2);
    dlg.OnDelete();
    EXPECT_EQ(dlg.List()->currentRow(), 1);  // the new last one
    dlg.accept();
    return d.result();
  };
  app->Frame()->RunCommand(cmd::kOrganizeFavorites);
  EXPECT_EQ(app->Settings().favorites, (std::vector<std::string>{"/a/", "/b/"}));
  // A second profile object on the same directory reads what was really stored, not what the
  // application holds in memory.
  cw::Profile p("Lumeno7", dir.Path() / "profile");
  // Entries are numbered from 0, so Item#1 is the second one. The deleted third entry must lose
  // its key, or it would come back with the next start.
  EXPECT_EQ(p.GetString("Favorite", "Item#1"), "/b/");
  EXPECT_FALSE(p.HasValue("Favorite", "Item#2"));

  // With a single entry there is nowhere to move it, so just the first button stays enabled. Once
  // the list is empty, none is.
  std::vector<std::string> one{"/x/"};
  CFavoriteDlg d(one);
  EXPECT_TRUE(d.Button(0)->isEnabled());
  EXPECT_FALSE(d.Button(1)->isEnabled());
  EXPECT_FALSE(d.Button(2)->isEnabled());
  EXPECT_FALSE(d.Button(3)->isEnabled());
  d.OnDelete();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(d.Button(i)->isEnabled());
}

TEST_F(PaneTest, PaneEdgeStopsAtOneHundred) {
  auto* splitter = app->Frame()->findChild<QSplitter*>("frameSplitter");
  ASSERT_NE(splitter, nullptr);
  app->Frame()->resize(1000, 600);
  // Lets the new frame size reach the splitter before its parts are set.
  QApplication::processEvents();
  // Asks for 40 pixels, and the pane stops at its minimum of 100.
  splitter->setSizes({40, 960});
  EXPECT_EQ(splitter->sizes()[0], 100);
}

TEST_F(PaneTest, DropsMoveOrCopyAndRefuseTheirOwnFolder) {
  CFolderView* v = app->FolderView();
  // The canonical path has its symbolic links resolved, so it can be compared as text with the
  // paths the tree gives.
  std::string work = fs::canonical(dir.Path() / "work").string();
  std::string src = work + "/src", dst = work + "/dst";
  std::ofstream(src + "/a.tvd") << "a";
  std::ofstream(src + "/b.tvd") << "b";
  // Expanding to a folder also makes it the current item, which is how the test gets its index.
  v->OnExpandFolder(dst + "/");
  QModelIndex dstItem = v->Tree()->currentIndex();
  ASSERT_EQ(v->Model()->PathOf(dstItem), dst);
  QModelIndex srcItem = v->Model()->FindChild(dstItem.parent(), "src");
  // Both points are taken once and used for all the drops below, so the rows must stay where they
  // are.
  QPoint onDst = v->Tree()->visualRect(dstItem).center();
  QPoint onSrc = v->Tree()->visualRect(srcItem).center();

  // No files, or a point below the last row, means that nothing can be dropped.
  EXPECT_EQ(v->DropActionAt(onDst, {}, Qt::NoModifier), Qt::IgnoreAction);
  EXPECT_EQ(v->DropActionAt(QPoint(5, 5000), {src + "/a.tvd"}, Qt::NoModifier), Qt::IgnoreAction);
  // Source and target share a file system, so a plain drop moves. Control turns it into a copy.
  EXPECT_EQ(v->DropActionAt(onDst, {src + "/a.tvd"}, Qt::NoModifier), Qt::MoveAction);
  EXPECT_EQ(v->DropActionAt(onDst, {src + "/a.tvd"}, Qt::ControlModifier), Qt::CopyAction);
  EXPECT_FALSE(v->DropFiles(onSrc, {src + "/a.tvd"}, Qt::NoModifier));  // its own folder
  EXPECT_TRUE(fs::exists(src + "/a.tvd"));
  EXPECT_TRUE(v->DropFiles(onDst, {src + "/a.tvd"}, Qt::NoModifier));
  EXPECT_FALSE(fs::exists(src + "/a.tvd"));
  EXPECT_TRUE(fs::exists(dst + "/a.tvd"));
  EXPECT_TRUE(v->DropFiles(onDst, {src + "/b.tvd"}, Qt::ControlModifier));
  EXPECT_TRUE(fs::exists(src + "/b.tvd"));
  EXPECT_TRUE(fs::exists(dst + "/b.tvd"));
  // Nothing went wrong: nothing is said.
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
  // The same name in the target: the file stays, and the user is told which
  // and why.
  std::ofstream(src + "/c.tvd") << "c";
  std::ofstream(dst + "/c.tvd") << "other";
  // The drop returns true although the file could not be moved: the value says the drop was taken,
  // and failures are told through the message.
  EXPECT_TRUE(v->DropFiles(onDst, {src + "/c.tvd"}, Qt::NoModifier));
  QApplication::processEvents();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(), "次のファイルは移動できませんでした。\n" + src +
                                           "/c.tvd\n    同じ名前のファイルがあります。");
  EXPECT_TRUE(fs::exists(src + "/c.tvd"));
}

// Drops onto a device that fills up and into a folder that takes no files,
// on real file systems: this program again, in a mount namespace of its own
// with a small tmpfs (FolderDropInside below).  Skipped where the machine
// allows no private mounts.
TEST(FolderDrop, FullDevicesAndLockedFoldersAreTold) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmfull"));
  const fs::path work = fs::canonical(t.Path());
  // src stays on the ordinary file system and dev becomes the mount point, so the two are
  // different devices inside the namespace.
  fs::create_directories(work / "src");
  fs::create_directories(work / "dev");
  // Everything the child needs is made before the fork: it calls nothing
  // that takes a lock another thread of this process may hold.
  const std::string dev = (work / "dev").string();
  // The filter picks the test that does the work, and the variable tells it where. The exit code
  // brings its outcome back: 0 is success, and 77 means that the namespace or the mount could not
  // be made.
  const int code = cw::test::RunInPrivateTmpfs("test_browser_app", "FolderDropInside.*", "CW_DROP_WORK=" + work.string(), dev, "512k");
  if (code == 77) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
  EXPECT_EQ(code, 0) << "the drops in the namespace failed (output above)";
}

// Runs only in the namespace FolderDrop.FullDevicesAndLockedFoldersAreTold
// makes: <work>/dev is a tmpfs of 512 KiB, <work>/src a folder on another
// device.
TEST(FolderDropInside, TheUserIsToldWhichFilesDidNotGoAndWhy) {
  const char* w = std::getenv("CW_DROP_WORK");
  // In an ordinary run of the whole program the variable is missing, and the test steps aside.
  if (!w) GTEST_SKIP() << "runs inside the namespace that FolderDrop makes";
  TestApp();
  const fs::path work(w);
  const std::string src = (work / "src").string(), dev = (work / "dev").string();
  const std::string target = dev + "/target", locked = dev + "/locked", moving = dev + "/moving";
  for (const std::string& f : {target, locked, moving}) fs::create_directories(f);
  // Fills the file with a repeating pattern of letters. The step i * 7 % 26 stays between 0 and
  // 25, so i = 4 gives 28 % 26 = 2, the letter c.
  auto put = [](const std::string& path, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // 300 KiB and 400 KiB each fit the 512 KiB device alone, but not together.
  put(src + "/filler.tvd", 300 * 1024);
  put(src + "/big.tvd", 400 * 1024);
  put(moving + "/m.tvd", 1000);
  // An unusual mode, so that the copy's permissions can be shown to come from the source.
  fs::permissions(src + "/big.tvd", fs::perms(0640));

  cw::TempDir profile;
  ASSERT_TRUE(profile.Create("lmfullp"));
  CViewerApp app(profile.Path() / "profile");
  std::vector<QString> messages;
  app.showMessage = [&](const QString& m) { messages.push_back(m); };
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(src)}, false));
  CFolderView* v = app.FolderView();
  // Expands the tree to the folder, checks that the right item became current and gives the middle
  // of its row as the drop point.
  auto pointOn = [&](const std::string& folder) {
    v->OnExpandFolder(folder + "/");
    const QModelIndex i = v->Tree()->currentIndex();
    EXPECT_EQ(v->Model()->PathOf(i), folder);
    return v->Tree()->visualRect(i).center();
  };

  // Onto the full device (another device: a copy).  The file that fits is
  // there; the one that does not leaves nothing under its name.
  const QPoint onTarget = pointOn(target);
  EXPECT_EQ(v->DropActionAt(onTarget, {src + "/big.tvd"}, Qt::NoModifier), Qt::CopyAction);
  // The order matters: filler.tvd goes first and leaves at most 212 KiB, too little for big.tvd.
  EXPECT_TRUE(v->DropFiles(onTarget, {src + "/filler.tvd", src + "/big.tvd"}, Qt::NoModifier));
  QApplication::processEvents();
  EXPECT_EQ(fs::file_size(target + "/filler.tvd"), 300u * 1024);
  EXPECT_FALSE(fs::exists(target + "/big.tvd")) << "a cut copy stayed under the file's name";
  // The file that could not be copied is still whole at its source.
  EXPECT_EQ(fs::file_size(src + "/big.tvd"), 400u * 1024);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(), "次のファイルはコピーできませんでした。\n" + src +
                                           "/big.tvd\n    ディスクの空き容量が足りません。");
  // With room made, the same drop goes.
  fs::remove(target + "/filler.tvd");
  messages.clear();
  EXPECT_TRUE(v->DropFiles(onTarget, {src + "/big.tvd"}, Qt::NoModifier));
  QApplication::processEvents();
  EXPECT_EQ(fs::file_size(target + "/big.tvd"), 400u * 1024);
  EXPECT_EQ(fs::status(target + "/big.tvd").permissions(), fs::perms(0640));  // as the source's
  EXPECT_TRUE(messages.empty());

  // Moved into a folder of the same device that takes no files (immutable):
  // the rename is refused, and said.
  const int fd = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // The present flags are read first and the immutable bit is added to them, so the others are
  // kept. Mode bits would not stop a process running as root, but this flag does.
  const bool lockedNow = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  ::close(fd);
  if (!lockedNow) GTEST_SKIP() << "this tmpfs takes no immutable folder";
  const QPoint onLocked = pointOn(locked);
  // Both folders lie on the same small device, so a plain drop is a move here.
  EXPECT_EQ(v->DropActionAt(onLocked, {moving + "/m.tvd"}, Qt::NoModifier), Qt::MoveAction);
  messages.clear();
  EXPECT_TRUE(v->DropFiles(onLocked, {moving + "/m.tvd"}, Qt::NoModifier));
  QApplication::processEvents();
  EXPECT_TRUE(fs::exists(moving + "/m.tvd"));
  EXPECT_FALSE(fs::exists(locked + "/m.tvd"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(), "次のファイルは移動できませんでした。\n" + moving +
                                           "/m.tvd\n    ファイルへのアクセスが拒否されました。");
}

TEST(FileDrop, OtherDeviceCopiesShiftMoves) {
  // The arguments are same device, Control and Shift, in that order. Without keys, another device
  // means a copy and the same device a move. Shift forces the move, and Control forces the copy.
  EXPECT_EQ(DropEffectFor(false, false, false), DropEffect::Copy);
  EXPECT_EQ(DropEffectFor(false, false, true), DropEffect::Move);
  EXPECT_EQ(DropEffectFor(true, false, false), DropEffect::Move);
  EXPECT_EQ(DropEffectFor(true, true, false), DropEffect::Copy);
  struct stat a, b;
  // The rest needs two different devices, so the test stops where both paths lie on one.
  if (stat("/dev/shm", &a) != 0 || stat("/tmp", &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "/dev/shm and /tmp share a file system here";
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmdrop"));
  // The process number keeps runs at the same time from sharing a file.
  std::string shmFile = "/dev/shm/lm_drop_" + std::to_string(getpid());
  std::ofstream(shmFile) << "x";
  EXPECT_FALSE(SameDevice(shmFile, t.Path().string()));
  std::vector<DropFailure> failed;
  // With false the file is copied, so the source must still be there afterwards.
  EXPECT_TRUE(TransferFiles({shmFile}, t.Path().string(), false, failed));
  EXPECT_TRUE(fs::exists(shmFile));
  // A name that exists in the target is never replaced.
  EXPECT_FALSE(TransferFiles({shmFile}, t.Path().string(), true, failed));
  // The copy made above already has this name in the target, so the move fails and is the one
  // failure recorded.
  EXPECT_EQ(failed.size(), 1u);
  // This file lies outside the temporary directory, so it has to be removed by hand.
  fs::remove(shmFile);
}

}  // namespace
}  // namespace lm
