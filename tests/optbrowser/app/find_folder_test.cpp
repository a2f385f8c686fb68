/*
 * Runs the find-folder dialog on temporary directory trees, where a search lists the folders that
 * hold option files of the kind currentKind returns. The dialog tests set the callbacks and the
 * start place, call OnSearchStart, and let WaitForSearch finish before they read results, because
 * the search goes on after the start call returns. Two further tests check the favourites limits
 * and the file matching functions without a dialog.
 */
#include "optbrowser/app/find_folder_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "browser/core/find_files.h"
#include "optbrowser/core/opt_list_rules.h"
#include "ui_test_app.h"

namespace fs = std::filesystem;
using namespace orvix;

namespace {

struct Tree {
  fs::path path;
  Tree() {
    // An array and not a pointer to a literal, since mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/ox_find_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Makes the parent folders first, because opening a stream doesn't create them.
  void Write(const std::string& rel) const {
    fs::create_directories((path / rel).parent_path());
    std::ofstream(path / rel) << "1";
  }
};

// Relative paths remove the temporary folder's name, which differs on each run, and sorting makes
// the comparison independent of the order in which folders are found.
std::vector<std::string> Items(const QListWidget* list, const fs::path& base) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i)
    out.push_back(fs::relative(list->item(i)->text().toStdString(), base).string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(FindFolder, FoldersHoldingTheKindsFilesHiddenIncludedLoopsEnd) {
  UiTestApp();
  Tree t;
  t.Write("a/JW_OPT3.DAT");
  // Covers two rules at once: hidden folders are searched, and the letter case of the file name
  // doesn't matter.
  t.Write("b/.hidden/jw_opt3c.dat");
  t.Write("c/JW_OPT4.DAT");
  fs::create_directories(t.path / "f/JW_OPT3.DAT");  // a folder of that name
  // Leads back to the root, so a walk that followed it blindly would go round a/loop/a/loop
  // without end.
  fs::create_directory_symlink(t.path, t.path / "a/loop");
  // Reaches a folder with a matching file, yet c/link must not be listed as a second place for it.
  fs::create_directory_symlink(t.path / "a", t.path / "c/link");
  CFindFolderDlg dlg;
  int kind = 2;
  // Captured by reference, so each search sees the value kind has by then. Kind 2 gives
  // JW_OPT3*.DAT, one more than the kind.
  dlg.currentKind = [&] { return kind; };
  std::string went;
  dlg.goToFolder = [&](const std::string& f) { went = f; };
  dlg.SetStartPlace(t.path.string() + "/");
  EXPECT_EQ(dlg.PlaceBox()->currentText().toStdString(), t.path.string());
  dlg.OnSearchStart();
  EXPECT_FALSE(dlg.StartButton()->isEnabled());
  ASSERT_TRUE(dlg.WaitForSearch(10000));
  EXPECT_EQ(dlg.Pattern(), "JW_OPT3*.DAT");
  EXPECT_EQ(Items(dlg.Results(), t.path), (std::vector<std::string>{"a", "b/.hidden"}));
  EXPECT_EQ(dlg.Status()->text().toStdString(), " 2 個のﾌｫﾙﾀﾞが見つかりました。");
  EXPECT_TRUE(dlg.GoButton()->isEnabled());
  EXPECT_TRUE(dlg.StartButton()->isEnabled());
  EXPECT_FALSE(dlg.StopButton()->isEnabled());
  dlg.OnGoToFolder();
  // The test selects no row, and the first result is the one handed over, as a full path.
  EXPECT_EQ(went, dlg.Results()->item(0)->text().toStdString());

  // Another kind changes the next search only.
  kind = 3;
  dlg.OnSearchStart();
  ASSERT_TRUE(dlg.WaitForSearch(10000));
  EXPECT_EQ(dlg.Pattern(), "JW_OPT4*.DAT");
  // The earlier results are replaced, not added to.
  EXPECT_EQ(Items(dlg.Results(), t.path), (std::vector<std::string>{"c"}));
  kind = 0;
  dlg.OnSearchStart();
  ASSERT_TRUE(dlg.WaitForSearch(10000));
  EXPECT_EQ(dlg.Results()->count(), 0);
  EXPECT_EQ(dlg.Status()->text().toStdString(), " ﾌｫﾙﾀﾞは見つかりません。");
  EXPECT_FALSE(dlg.GoButton()->isEnabled());
}

TEST(FindFolder, EmptyPlaceAsksForOneAndStopEnds) {
  UiTestApp();
  CFindFolderDlg dlg;
  std::vector<QString> messages;
  dlg.message = [&](const QString& m) { messages.push_back(m); };
  // Blanks alone count as no place: a message appears and no search begins.
  dlg.PlaceBox()->setEditText("   ");
  dlg.OnSearchStart();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].toStdString(), "探す場所を入力して下さい。");
  EXPECT_FALSE(dlg.Searching());

  Tree t;
  for (int i = 0; i < 200; ++i) t.Write("d" + std::to_string(i) + "/e/JW_OPT1.DAT");
  dlg.currentKind = [] { return 0; };
  dlg.SetStartPlace(t.path.string());
  dlg.OnSearchStart();
  dlg.OnSearchStop();
  ASSERT_TRUE(dlg.WaitForSearch(10000));
  // The stop may come before, during or after the last folder, so any count up to 200 is right.
  EXPECT_LE(dlg.Results()->count(), 200);
  EXPECT_TRUE(dlg.StartButton()->isEnabled());
}

TEST(FindFolder, MainWindowWaitsWhileTheStopButtonWorks) {
  UiTestApp();
  Tree t;
  for (int i = 0; i < 50; ++i) t.Write("d" + std::to_string(i) + "/JW_OPT2.DAT");
  QWidget main;
  main.show();
  // Owned by main, which deletes it at the end of the test.
  auto* dlg = new CFindFolderDlg(&main);
  dlg->currentKind = [] { return 1; };
  dlg->SetStartPlace(t.path.string());
  dlg->show();
  dlg->OnSearchStart();
  // A quick search may already be over, so the states during a search are checked only while it
  // runs.
  if (dlg->Searching()) {
    EXPECT_FALSE(main.isEnabled());
    // The dialog is a child of the disabled main window, but its Stop button has to stay usable.
    EXPECT_TRUE(dlg->StopButton()->isEnabled());
    EXPECT_TRUE(dlg->StopButton()->isEnabledTo(dlg));
  }
  ASSERT_TRUE(dlg->WaitForSearch(10000));
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(dlg->Results()->count(), 50);
  // Esc hides the window; the object lives on.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dlg, &esc);
  EXPECT_FALSE(dlg->isVisible());
}

TEST(FindFolder, FavouriteCommandStates) {
  EXPECT_TRUE(AddFavoriteEnabled(0));
  EXPECT_TRUE(AddFavoriteEnabled(15));
  // Sixteen entries are the limit: with 15 one more may be added, with 16 none.
  EXPECT_FALSE(AddFavoriteEnabled(16));
  EXPECT_FALSE(OrganizeFavoritesEnabled(0));
  EXPECT_TRUE(OrganizeFavoritesEnabled(1));
}

TEST(FindFolder, PatternWalkKeepsTheExtensionForm) {
  Tree t;
  t.Write("a/x.jww");
  // This function takes a bare extension or "*", while the one below takes a pattern for the whole
  // name, which x.jww doesn't fit.
  EXPECT_TRUE(lm::HasMatchingFile((t.path / "a").string(), "jww", false, {}));
  EXPECT_TRUE(lm::HasMatchingFile((t.path / "a").string(), "*", false, {}));
  EXPECT_FALSE(lm::HasFileMatchingPattern((t.path / "a").string(), ListPatternOfKind(0), true, {}));
}
