// The file dialogs' variants without windows: what each is shown with and
// the reopen-in-a-history-folder protocol.
#include <gtest/gtest.h>

#include <deque>

#include "cad/shell/settings/file_dialog.h"
#include "shell_test_util.h"

namespace {

using shelltest::FakeHost;
using shelltest::ScopedEnv;
using shelltest::TempFolder;
namespace fs = std::filesystem;

// Runs the file prompts against a scripted dialog instead of a window and checks the setups they
// pass and the results they hand back. Each Run records its setup before giving the next queued
// answer, so the number of recorded setups tells how often a prompt reopened. The fixture supplies
// settings over a temporary folder tree; a test fills a folder history, queues answers, calls a
// prompt and compares the return value, the caller's path and the recorded setups. Answers must be
// queued before the call, and the record cleared wherever a later call's shows are counted.
class Script : public tv::FileDialogUi {
 public:
  std::deque<tv::FileDialogResult> answers;
  std::vector<tv::FileDialogSetup> shown;
  tv::FileDialogResult Run(const tv::FileDialogSetup& setup) override {
    shown.push_back(setup);
    // front() on an empty deque is undefined, so a test must queue an answer for every show it
    // expects: one reopen needs two.
    tv::FileDialogResult r = answers.front();
    answers.pop_front();
    return r;
  }
};

// Answer for a folder chosen in the history: path stays unset, and the name and comment typed so
// far travel with it so that the reopened dialog can show them again.
tv::FileDialogResult Picked(const std::string& folder, const std::string& name,
                            const std::string& comment = {}) {
  tv::FileDialogResult r;
  r.outcome = tv::FileDialogResult::FolderPicked;
  r.pickedFolder = folder;
  r.typedName = name;
  r.comment = comment;
  return r;
}

// Accepted answer; comment and link keep their defaults until a test sets them on its own copy.
tv::FileDialogResult Ok(const std::string& path) {
  tv::FileDialogResult r;
  r.outcome = tv::FileDialogResult::Ok;
  r.path = path;
  r.selectedFilter = 1;
  return r;
}

// Members are built in declaration order: profile takes its folder from tmp, and app is built from
// profile and host, so app has to stay below them.
struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "cfg"};
  FakeHost host;
  tv::DrawAppSettings app{profile, host};
  Script ui;
  Fixture() {
    // The history folders must really exist, because the starting folder is chosen by what is
    // found on disk.
    fs::create_directories(tmp.Path() / "p1");
    fs::create_directories(tmp.Path() / "p2");
  }
};

TEST(FileDialogVariants, DrawingDialogCarriesModeVariantAndPickedFolder) {
  Fixture f;
  f.app.values.folder.tvd = {f.tmp.Str("p1"), f.tmp.Str("p2")};
  // The label stands in for the special folder's path at the front of a history entry: with the
  // temporary root labelled ホーム, its subfolder p1 is displayed as ホーム/p1.
  f.app.specialFolderPaths = {f.tmp.Str()};
  f.app.specialFolderLabels = {"ホーム"};
  tv::FileDialogState state;
  state.saveMode = 3;
  state.openDialogAlt = true;
  // The first answer asks for a reopen in p2 and the second accepts there, so a correct prompt
  // shows twice and uses up both.
  f.ui.answers = {Picked(f.tmp.Str("p2"), "typed.dxf"), Ok(f.tmp.Str("p2/typed.dxf"))};
  std::string path;
  ASSERT_TRUE(tv::PromptFileName(f.app, state, f.ui, path, "保存", 0, false));
  ASSERT_EQ(f.ui.shown.size(), 2u);
  const tv::FileDialogSetup& first = f.ui.shown[0];
  EXPECT_EQ(first.kind, tv::FileDialogSetup::Drawing);
  EXPECT_EQ(first.saveMode, 3);
  EXPECT_TRUE(first.openAlt);
  EXPECT_TRUE(first.historyFolder.empty());
  ASSERT_EQ(first.folderHistoryDisplay.size(), 2u);
  EXPECT_EQ(first.folderHistoryDisplay[0], "ホーム/p1");
  // Reopened in the picked folder, with the typed name, the folder shown
  // selected in the history.
  const tv::FileDialogSetup& again = f.ui.shown[1];
  EXPECT_EQ(again.initialFolder, f.tmp.Str("p2"));
  EXPECT_EQ(again.fileName, "typed.dxf");
  EXPECT_EQ(again.historyFolder, f.tmp.Str("p2"));
  EXPECT_EQ(path, f.tmp.Str("p2/typed.dxf"));
}

TEST(FileDialogVariants, AnUntitledDrawingStartsInTheUsersFolder) {
  // A drawing with no folder of its own (new, or fetched from an FTP site):
  // the drawing folders first, then the user's documents, then home.
  Fixture f;
  const std::string home = f.tmp.Str("home"), documents = f.tmp.Str("home/Documents");
  fs::create_directories(home);
  // Both variables point into the temporary tree so that the real user's home and documents folder
  // cannot decide the result.
  ScopedEnv homeEnv("HOME", home.c_str());
  ScopedEnv config("XDG_CONFIG_HOME", f.tmp.Str("xdg").c_str());
  struct Case {
    std::vector<std::string> history;
    bool documentsExist;
    std::string want;
  };
  // In the third case neither gone/deeper nor gone exists, so the climb ends at the temporary
  // root. In the fourth the same climb would reach only "/", which is passed over for the
  // documents folder, while the last case accepts "/" because the history names it outright.
  const Case cases[] = {
      {{}, true, documents},
      {{}, false, home},
      {{f.tmp.Str("gone/deeper"), "relative"}, true, f.tmp.Str()},  // an existing parent
      {{"/nonexistent-cw-folder"}, true, documents},  // only the root would be left
      {{f.tmp.Str("p2"), f.tmp.Str("p1")}, true, f.tmp.Str("p2")},
      {{"/"}, true, "/"},  // the root chosen by the user
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // The cases share one tree, so the folder is made or removed each time; the second case
    // removes what the first created. The error_code overload keeps a folder that is already
    // absent from throwing.
    if (c.documentsExist) fs::create_directories(documents);
    else fs::remove(documents, ec);
    f.app.values.folder.tvd = c.history;
    f.ui.shown.clear();
    f.ui.answers = {tv::FileDialogResult{}};  // cancelled
    tv::FileDialogState state;
    // A bare name gives the prompt no folder to start from, and it must still be offered as the
    // file name.
    std::string path = "plan.dxf";
    EXPECT_FALSE(tv::PromptFileName(f.app, state, f.ui, path, "名前を付けて保存", 0, false));
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0].initialFolder, c.want) << c.want;
    EXPECT_EQ(f.ui.shown[0].fileName, "plan.dxf");
  }
}

TEST(FileDialogVariants, PartSaveKeepsNameAndCommentAcrossAReopen) {
  struct Case {
    const char* what;
    std::deque<tv::FileDialogResult> answers;
    bool ok;
    std::string comment;  // after the call
    size_t shows;
  };
  Fixture f;
  f.app.values.folder.pt = {f.tmp.Str("p1"), f.tmp.Str("p2")};
  tv::FileDialogResult okWithComment = Ok(f.tmp.Str("p2/door.pt"));
  okWithComment.comment = "新しいコメント";
  // In "pick then cancel" the comment 途中 is carried into the second show but never reaches the
  // caller, who keeps 元; only an accepted answer writes the comment back.
  const std::vector<Case> cases = {
      {"ok at once", {okWithComment}, true, "新しいコメント", 1},
      {"pick then ok",
       {Picked(f.tmp.Str("p2"), "door", "途中"), okWithComment},
       true,
       "新しいコメント",
       2},
      {"pick then cancel", {Picked(f.tmp.Str("p2"), "door", "途中"), {}}, false, "元", 2},
      {"cancel", {{}}, false, "元", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one dialog, so old setups would spoil the count and the indices below.
    f.ui.shown.clear();
    f.ui.answers = c.answers;
    std::string path = f.tmp.Str("p1/old.pt");
    std::string comment = "元";
    const bool ok =
        tv::PromptPartSave(f.app, f.ui, path, comment, "部品の保存", {{"部品 (*.pt)", "*.pt"}});
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(comment, c.comment);
    ASSERT_EQ(f.ui.shown.size(), c.shows);
    EXPECT_EQ(f.ui.shown[0].kind, tv::FileDialogSetup::PartSave);
    EXPECT_FALSE(f.ui.shown[0].open);
    EXPECT_EQ(f.ui.shown[0].comment, "元");
    EXPECT_EQ(f.ui.shown[0].defaultExt, "pt");
    EXPECT_EQ(f.ui.shown[0].fileName, "old.pt");
    EXPECT_EQ(f.ui.shown[0].folderHistory, f.app.values.folder.pt);
    if (c.shows > 1) {
      EXPECT_EQ(f.ui.shown[1].comment, "途中");
      EXPECT_EQ(f.ui.shown[1].fileName, "door");
      EXPECT_EQ(f.ui.shown[1].initialFolder, f.tmp.Str("p2"));
    }
    // Cancelling leaves the caller's path as it was, even after a folder was picked in between.
    EXPECT_EQ(path, ok ? f.tmp.Str("p2/door.pt") : f.tmp.Str("p1/old.pt"));
  }
}

TEST(FileDialogVariants, BatchAndObjectDialogs) {
  Fixture f;
  f.app.values.folder.bat = {f.tmp.Str("p1")};
  f.ui.answers = {Picked(f.tmp.Str("p1"), "x.sh"), Ok(f.tmp.Str("p1/x.sh"))};
  std::string path;
  ASSERT_TRUE(tv::PromptBatchOpen(f.app, f.ui, path, "外部変形", {{"Shell (*.sh)", "*.sh"}}));
  EXPECT_EQ(f.ui.shown[0].kind, tv::FileDialogSetup::BatchOpen);
  EXPECT_TRUE(f.ui.shown[0].open);
  EXPECT_EQ(f.ui.shown[0].initialFolder, f.tmp.Str("p1"));
  EXPECT_EQ(path, f.tmp.Str("p1/x.sh"));

  // An empty pick ends like cancel instead of reopening for ever.
  f.ui.shown.clear();
  // Only one answer is queued, so a prompt that reopened here would ask an empty script.
  f.ui.answers = {Picked("", "x")};
  EXPECT_FALSE(tv::PromptBatchOpen(f.app, f.ui, path, "外部変形", {}));
  EXPECT_EQ(f.ui.shown.size(), 1u);

  tv::FileDialogResult linked = Ok(f.tmp.Str("p1/a.png"));
  linked.link = true;
  f.ui.answers = {linked};
  bool link = false;
  std::string object;
  ASSERT_TRUE(tv::PromptObjectOpen(f.ui, object, link, "オブジェクトの挿入", {}));
  EXPECT_TRUE(link);
  EXPECT_EQ(f.ui.shown.back().kind, tv::FileDialogSetup::ObjectOpen);
  f.ui.answers = {{}};
  // The accepted call left link true; it is reset so that the check below shows the cancelled call
  // did not set it.
  link = false;
  EXPECT_FALSE(tv::PromptObjectOpen(f.ui, object, link, "オブジェクトの挿入", {}));
  EXPECT_FALSE(link);
}

}  // namespace
