// The parametric dialogs' rules without Qt: listing, OK, previews, the
// declared variables and "更新".
#include "cad/parts/param_dlg_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/geometry/expr.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

constexpr const char* kDoor =
    "!Door\r\n{\r\n?$100:2000$Width\r\nW=900\r\n?Depth\r\n_D = 40\r\n}\r\n%%\r\n"
    "ﾛ 0 0 W _D\r\n?keep\r\nW=1\r\n";

TEST(PrmDialogs, ListsPrmFilesAndAcceptsTheExtensionInAnyCase) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("prmdlg"));
  for (const char* n : {"b.prm", "A.PRM", "c.pt", ".hidden.prm"})
    std::ofstream(dir.Path() / n) << "%%\n";
  EXPECT_EQ(PrmListFiles(dir.Path().string()), (std::vector<std::string>{"A.PRM", "b.prm"}));
  std::string path, title;
  EXPECT_TRUE(PrmCallAccept(dir.Path().string(), "A.PRM", &path, &title));
  EXPECT_EQ(title, "A");
  EXPECT_EQ(path, (dir.Path() / "A.PRM").string());
  EXPECT_FALSE(PrmCallAccept(dir.Path().string(), "c.pt", &path, &title));
  EXPECT_FALSE(PrmCallAccept(dir.Path().string(), "missing.prm", &path, &title));
}

TEST(PrmDialogs, PreviewWindowComesFromTheVariables) {
  const PartPreview p =
      PrmPreviewOf(PrmScriptFromText("!T\nA=0\nB=100\nC=0\nD=50\n%%\n/ 0 0 B D X\n"), true, 'X');
  EXPECT_TRUE(p.opened);
  EXPECT_EQ(p.commentLine, "T");
  ASSERT_TRUE(p.hasWindow);
  EXPECT_EQ(p.window.p2.x, 100);
  EXPECT_EQ(p.window.p2.y, 50);
  ASSERT_EQ(p.paths.size(), 1u);
  EXPECT_EQ(p.paths[0].color, -1);  // highlighted by its tag
  EXPECT_FALSE(PrmPreviewOf(PrmScriptFromText("A=1\n/ 0 0 1 1\n"), true).opened);
}

TEST(PrmDialogs, ListsDeclarationsWithTheirRanges) {
  ExprEvaluator& e = PrmEvaluator();
  e.ExprEvaluate("W=1200");
  const auto items = PrmListVariables(PrmScriptFromText(kDoor), e);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].decl.label, "Width");
  EXPECT_EQ(items[0].variable, "W");
  EXPECT_EQ(items[0].value, 1200);  // the default line is not evaluated here
  EXPECT_EQ(items[1].variable, "_D");
  const PrmNumberAsk a = PrmAskFor(items[1]);
  EXPECT_EQ(a.low, -1000000);
  EXPECT_EQ(a.high, 1000000);
  EXPECT_TRUE(PrmListVariables(PrmScriptFromText("?x\nW=1\n%%\n"), e).empty());
}

// Declarations listed from a header with 100 000 labels of one length and
// a loop to the last: each label is taken and each jump made at once, and
// the listing ends at its step limit in a moment (it took minutes when
// labels were looked for one by one; the bound is far above a loaded
// machine's time so that only that fault trips it).
TEST(PrmDialogs, ListingAmongManyLabelsEndsInAMoment) {
  std::string script = "{\n?Width\nW=1\n";
  for (int i = 0; i < 100000; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, ".l%06d\n", i);
    script += b;
  }
  // The loop counts its rounds in L (variables are single letters).
  script += ".l999999\nL=L+1\nGOTO l999999\n}\n%%\n";
  ExprEvaluator& e = PrmEvaluator();
  e.ExprEvaluate("L=0");
  const auto t0 = std::chrono::steady_clock::now();
  const auto items = PrmListVariables(PrmScriptFromText(script), e);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].variable, "W");
  EXPECT_GT(e.ExprEvaluate("L"), 1000);
}

TEST(PrmDialogs, EditingStopsAtTheFirstCancel) {
  ExprEvaluator& e = PrmEvaluator();
  auto items = PrmListVariables(PrmScriptFromText(kDoor), e);
  int asked = 0;
  const int at = PrmEditVariables(items, 0, 1, e, [&](PrmNumberAsk& a, int) {
    ++asked;
    a.value = 750;
    return asked == 1;
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(e.ExprEvaluate("W"), 750);
}

TEST(PrmDialogs, UpdateRewritesOnlyTheDefaultLines) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("prmupd"));
  const auto path = dir.Path() / "door.prm";
  std::ofstream(path, std::ios::binary) << kDoor;
  ExprEvaluator& e = PrmEvaluator();
  e.ExprEvaluate("W=12345.678");
  e.ExprEvaluate("_D=40");
  ASSERT_TRUE(PrmWriteDefaults(path, e));
  const std::string want =
      "!Door\r\n{\r\n?$100:2000$Width\r\nW=12345.678\r\n?Depth\r\n_D =40\r\n}\r\n%%\r\n"
      "ﾛ 0 0 W _D\r\n?keep\r\nW=1\r\n";
  EXPECT_EQ(ReadAll(path), want);
  EXPECT_FALSE(PrmWriteDefaults(dir.Path() / "none.prm", e));
}

TEST(PrmDialogs, NumberDialogTakesPlainDecimalsInRange) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case c : {Case{"900", true}, Case{"-5.5", true}, Case{"2*450", false},
                       Case{"W", false}, Case{"3000", false}, Case{"", false}}) {
    double v = 0;
    EXPECT_EQ(PrmKeyAccept(c.text, -10, 2000, &v), c.ok) << c.text;
  }
  EXPECT_EQ(PrmSplitChoices("a,,b,"), (std::vector<std::string>{"a", "b"}));
  int x = 0, y = 0;
  EXPECT_TRUE(PrmParsePos(PrmPosText(-3, 40), &x, &y));
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 40);
}

}  // namespace
}  // namespace tv
