/*
 * Drives a CFolderView and its FolderTreeModel over a real directory tree in a temporary folder,
 * with a made-up mount table. The view asks for its mounts and reports the chosen folder and type
 * row through hooks, which the fixture answers from its own members. The tests change the disk or
 * the mounts, then expand, select or refresh, and check the model's rows. Folders are listed
 * lazily, so an item can show an expand button while it has no rows. The watcher tests ask for no
 * refresh and run the event loop until the model catches up.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <QTreeView>
#include <filesystem>
#include <map>

#include "app_test_main.h"
#include "browser/app/folder_view.h"
#include "browser/core/ext_kind.h"
#include "browser/core/folder_walk.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// The hooks capture this and record into the vectors, so a test reads what the view reported from
// current and typeRows.
struct TreeTest : ::testing::Test {
  cw::TempDir dir;
  std::string root;
  std::vector<MountPoint> mounts;
  std::unique_ptr<CFolderView> view;
  std::vector<std::string> current;
  std::vector<int> typeRows;

  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmtree"));
    // Canonical, so that string comparisons with the model's paths hold even if the temporary
    // folder is reached through a symbolic link.
    root = fs::canonical(dir.Path()).string();
    for (const char* d : {"Work/Plans/old", "Work/Docs", "dxf_2024", "empty"})
      fs::create_directories(fs::path(root) / d);
    MountPoint m;
    m.root = root;
    m.label = "tree";
    m.device = "/dev/fake1";
    mounts = {m};
    view = std::make_unique<CFolderView>();
    auto& h = view->GetHooks();
    // Hands out a copy of the current table, so a test edits mounts and then calls OnUpdateDrive()
    // to make the view see the change.
    h.mounts = [this] { return mounts; };
    h.setCurrentFolder = [this](const std::string& f, bool) { current.push_back(f); };
    h.autoTypeRow = [](const std::string& name) {
      auto rows = FixedTypeRows(false, false);
      return AutoTypeRow(name, rows, static_cast<int>(rows.size()), 0);
    };
    h.applyTypeRow = [this](int row, const std::string&) { typeRows.push_back(row); };
    // Comes after the hooks are set, because the initial update already needs the mount table to
    // build the root.
    view->OnInitialUpdate();
  }
  FolderTreeModel* M() { return view->Model(); }
};

TEST_F(TreeTest, RootsHaveMarkersAndFoldersListOnExpansion) {
  ASSERT_EQ(M()->RootCount(), 1);
  QModelIndex r = M()->index(0, 0);
  EXPECT_TRUE(M()->hasChildren(r));
  EXPECT_EQ(M()->rowCount(r), 0);  // not read yet
  view->Tree()->expand(r);
  // Work, dxf_2024 and empty; the deeper folders are not counted.
  EXPECT_EQ(M()->rowCount(r), 3);
  QModelIndex empty = M()->FindChild(r, "empty");
  QModelIndex work = M()->FindChild(r, "Work");
  EXPECT_FALSE(M()->hasChildren(empty));
  EXPECT_TRUE(M()->hasChildren(work));
}

// An item's folders are read once when it first opens (by a click or by the
// walk to the start folder), and afresh each time it opens again.
TEST_F(TreeTest, FirstExpansionReadsTheFolderOnceReopeningReadsItAgain) {
  std::map<std::string, int> reads;
  // The handler already installed is kept and called on, so that counting does not cut off
  // whatever relies on it.
  auto watch = M()->onListed;
  M()->onListed = [&](const std::string& f) {
    ++reads[f];
    if (watch) watch(f);
  };
  // Shown and laid out, as in the program's window.
  view->resize(300, 400);
  view->show();
  view->Tree()->doItemsLayout();
  const QModelIndex r = M()->index(0, 0);
  view->Tree()->expand(r);
  EXPECT_EQ(reads[root], 1);
  // The walk has to open Work to reach Plans, but finds the root already open, so Work is read
  // once and the root's count stays at 1.
  view->OnExpandFolder(root + "/Work/Plans/");
  EXPECT_EQ(reads[root + "/Work"], 1);
  EXPECT_EQ(reads[root], 1);
  const QModelIndex work = M()->FindChild(r, "Work");
  ASSERT_TRUE(work.isValid());
  // Closed and opened again (the selection elsewhere): read again, with
  // the folder made meanwhile.
  view->Tree()->setCurrentIndex(r);
  view->Tree()->collapse(work);
  fs::create_directory(fs::path(root) / "Work" / "Later");
  view->Tree()->expand(work);
  EXPECT_EQ(reads[root + "/Work"], 2);
  EXPECT_TRUE(M()->FindChild(work, "Later").isValid());
}

TEST_F(TreeTest, ExpandWalkSelectsTheFolderOrStopsAtItsParent) {
  view->OnExpandFolder(root + "/Work/Plans/");
  EXPECT_EQ(view->SelectedFolder(), root + "/Work/Plans");
  ASSERT_FALSE(current.empty());
  // The hook gets the path with a slash at the end, while SelectedFolder() returns it without one.
  EXPECT_EQ(current.back(), root + "/Work/Plans/");
  // Gone does not exist, so the walk ends at Work, the deepest folder of the path that does.
  view->OnExpandFolder(root + "/Work/Gone/deeper/");
  EXPECT_EQ(view->SelectedFolder(), root + "/Work");
}

TEST_F(TreeTest, VanishedFolderIsDroppedWhenSelected) {
  view->OnExpandFolder(root + "/Work/");
  QModelIndex work = M()->FindChild(M()->index(0, 0), "Work");
  view->Tree()->expand(work);
  QModelIndex docs = M()->FindChild(work, "Docs");
  ASSERT_TRUE(docs.isValid());
  // The row for Docs was listed before this, so the model still holds it until the selection finds
  // the folder missing.
  fs::remove(fs::path(root) / "Work/Docs");
  view->Tree()->setCurrentIndex(docs);
  EXPECT_FALSE(M()->FindChild(work, "Docs").isValid());
}

TEST_F(TreeTest, FolderNameChoosesTheType) {
  view->OnExpandFolder(root + "/dxf_2024/");
  // One call in total, counted from the initial update on: the walk to the folder must not apply a
  // type twice.
  ASSERT_EQ(typeRows.size(), 1u);
  EXPECT_EQ(typeRows[0], 6);  // ".dxf"
}

TEST_F(TreeTest, RefreshAddsAndDropsFolders) {
  view->OnExpandFolder(root + "/Work/");
  QModelIndex r = M()->index(0, 0);
  fs::create_directory(fs::path(root) / "fresh");
  fs::remove(fs::path(root) / "empty");
  // The root was opened by the walk above, so the refresh has a listing to compare with the disk:
  // fresh is added, empty dropped and Work kept.
  M()->RefreshSubtree(r);
  EXPECT_TRUE(M()->FindChild(r, "fresh").isValid());
  EXPECT_FALSE(M()->FindChild(r, "empty").isValid());
  EXPECT_TRUE(M()->FindChild(r, "Work").isValid());
}

// A folder whose item was never expanded gets its expand button when a
// folder is made inside it, and loses it when its last folder goes.
TEST_F(TreeTest, RefreshGivesUnexpandedFoldersTheirMarker) {
  QModelIndex r = M()->index(0, 0);
  view->Tree()->expand(r);
  // A plain index is enough here, since the refreshes below change no row directly under the root.
  const QModelIndex empty = M()->FindChild(r, "empty");
  ASSERT_TRUE(empty.isValid());
  ASSERT_FALSE(M()->hasChildren(empty));
  fs::create_directory(fs::path(root) / "empty" / "inner");
  M()->RefreshSubtree(r);
  EXPECT_TRUE(M()->hasChildren(empty));
  // The button comes from looking for a subfolder, not from listing the item; its rows are still
  // read on expansion.
  EXPECT_FALSE(M()->IsListed(empty));
  view->Tree()->expand(empty);
  EXPECT_EQ(M()->rowCount(empty), 1);
  // Removed again while the item is collapsed and unlisted: no button.
  fs::create_directory(fs::path(root) / "dxf_2024" / "sub");
  M()->RefreshSubtree(r);
  const QModelIndex dxf = M()->FindChild(r, "dxf_2024");
  ASSERT_TRUE(M()->hasChildren(dxf));
  fs::remove(fs::path(root) / "dxf_2024" / "sub");
  M()->RefreshSubtree(r);
  EXPECT_FALSE(M()->hasChildren(dxf));
}

TEST_F(TreeTest, MountTableChanges) {
  view->Tree()->expand(M()->index(0, 0));
  ASSERT_GT(M()->rowCount(M()->index(0, 0)), 0);
  // Another medium on the same folder: the root starts over, unread.
  mounts[0].device = "/dev/fake2";
  view->OnUpdateDrive();
  // The path is the same as before, so it is the changed device alone that discards the rows.
  EXPECT_EQ(M()->rowCount(M()->index(0, 0)), 0);
  EXPECT_TRUE(M()->hasChildren(M()->index(0, 0)));
  // The copy keeps the device, so two mounts differing in root and label must give two roots.
  MountPoint extra = mounts[0];
  extra.root = root + "/Work";
  extra.label = "work";
  mounts.push_back(extra);
  view->OnUpdateDrive();
  EXPECT_EQ(M()->RootCount(), 2);
  mounts.erase(mounts.begin());
  view->OnUpdateDrive();
  ASSERT_EQ(M()->RootCount(), 1);
  // Row 0 must now be the second mount, which shows that the right root was removed.
  EXPECT_EQ(M()->PathOf(M()->index(0, 0)), root + "/Work");
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

TEST_F(TreeTest, FoldersMadeElsewhereAppear) {
  ASSERT_EQ(view->WatcherCount(), 1);
  QModelIndex r = M()->index(0, 0);
  view->Tree()->expand(r);
  // Changes reach the model through the event loop, so this alternates sleeping and processing
  // events, for 200 rounds of 10 ms or about two seconds at most.
  auto waitFor = [&](auto pred) {
    for (int i = 0; i < 200 && !pred(); ++i) {
      QThread::msleep(10);
      QApplication::processEvents();
    }
    // Asked once more, because the last round may have been the one that brought the change.
    return pred();
  };
  fs::create_directory(fs::path(root) / "made");
  EXPECT_TRUE(waitFor([&] { return M()->FindChild(r, "made").isValid(); }));
  fs::rename(fs::path(root) / "made", fs::path(root) / "renamed");
  EXPECT_TRUE(waitFor([&] { return M()->FindChild(r, "renamed").isValid() && !M()->FindChild(r, "made").isValid(); }));
  fs::remove(fs::path(root) / "renamed");
  EXPECT_TRUE(waitFor([&] { return !M()->FindChild(r, "renamed").isValid(); }));
  view->StopWatchers();
  EXPECT_EQ(view->WatcherCount(), 0);
}

// A folder made inside a folder whose item was never expanded gives that
// item its expand button without any refresh asked for.
TEST_F(TreeTest, FolderMadeInAnUnexpandedFolderGivesItsButton) {
  QModelIndex r = M()->index(0, 0);
  view->Tree()->expand(r);
  // Persistent, because the events processed below may change the model's rows while the index is
  // held.
  const QPersistentModelIndex empty = M()->FindChild(r, "empty");
  ASSERT_TRUE(empty.isValid());
  ASSERT_FALSE(M()->hasChildren(empty));
  fs::create_directory(fs::path(root) / "empty" / "inner");
  for (int i = 0; i < 200 && !M()->hasChildren(empty); ++i) {
    QThread::msleep(10);
    QApplication::processEvents();
  }
  EXPECT_TRUE(M()->hasChildren(empty));
  view->StopWatchers();
}

}  // namespace
}  // namespace lm
