// The option page document over a fake editor and dialogs.

#include "optbrowser/core/option_doc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "opt_fixture.h"

namespace orvix {
namespace {

struct FakeHost : DocHost {
  OptionText text;
  bool modified = false;
  bool writable = false;
  int editStates = 0;
  SaveAnswer answer = SaveAnswer::Cancel;
  std::filesystem::path choose;  // empty: the dialog is cancelled
  std::filesystem::path proposed;
  int dialogs = 0;
  std::vector<std::string> errors;

  OptionText Text() const override { return text; }
  void SetText(const OptionText& t) override { text = t; }
  bool IsTextModified() const override { return modified; }
  void SetTextModified(bool m) override { modified = m; }
  void SetWritable(bool w) override { writable = w; }
  void UpdateEditState() override { ++editStates; }
  SaveAnswer AskSaveChanges(const std::string&) override { return answer; }
  bool ChooseSavePath(const std::filesystem::path& p, std::filesystem::path* chosen) override {
    ++dialogs;
    proposed = p;
    if (choose.empty()) return false;
    *chosen = choose;
    return true;
  }
  void ReportError(const std::string& m) override { errors.push_back(m); }
};

class OptionDocTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = test::FreshDir("doc"); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir / "ro.DAT", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  FakeHost host;
};

TEST_F(OptionDocTest, OpenAndStoreGiveTheSameBytes) {
  const std::vector<std::string> files = {
      test::Page({"#建具", "1", "999", "1 ドア①髙", "1 2 0 0 0 0", "999"}),
      "3\n999\n1 a\n999",  // LF, no final line end
      "1\r\n999\r\n\x1A",  // end-of-file mark
      "1\r\n\x81\x20\xFF\r\n",  // bytes that are no characters
      "1\r\n\x81\x60\r\n",  // wave dash
      "",
  };
  int k = 0;
  for (const std::string& bytes : files) {
    const auto in = dir / ("in" + std::to_string(k) + ".DAT");
    const auto out = dir / ("out" + std::to_string(k) + ".DAT");
    ++k;
    test::WriteBytes(in, bytes);
    CDrawDoc doc(&host);
    doc.selectedSymbol = 3;
    host.modified = true;
    ASSERT_TRUE(doc.OnOpenDocument(in));
    EXPECT_EQ(doc.selectedSymbol, -1);
    EXPECT_FALSE(host.modified);
    EXPECT_EQ(doc.PathName(), in);
    ASSERT_TRUE(doc.DoSave(out, false));
    EXPECT_EQ(doc.PathName(), in);  // not replaced
    EXPECT_EQ(test::ReadBytes(out), bytes) << k;
  }
  // A saved file ends with its last character: no terminator.
  host.text = DecodeOptionText("1\r\n999");
  CDrawDoc doc(&host);
  ASSERT_TRUE(doc.Store(dir / "t.DAT"));
  EXPECT_EQ(test::ReadBytes(dir / "t.DAT"), "1\r\n999");
}

TEST_F(OptionDocTest, FailedSaveKeepsThePreviousFile) {
  const auto ro = dir / "ro.DAT";
  test::WriteBytes(ro, "old");
  ::chmod(ro.c_str(), 0444);
  host.text = DecodeOptionText("new");
  host.modified = true;
  CDrawDoc doc(&host);
  EXPECT_FALSE(doc.DoSave(ro, true));
  EXPECT_EQ(test::ReadBytes(ro), "old");
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_TRUE(host.modified);
  // Save As into a folder that does not exist: nothing is left behind.
  host.choose = dir / "no" / "such.DAT";
  EXPECT_FALSE(doc.DoSave({}, true));
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
  EXPECT_TRUE(doc.PathName().empty());
  // Only the page file itself sits in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(OptionDocTest, SaveAsAndTheQuestion) {
  host.text = DecodeOptionText("1\r\n");
  CDrawDoc doc(&host);
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_TRUE(host.writable);
  EXPECT_EQ(doc.symbolCount, 0);
  EXPECT_EQ(doc.selectedSymbol, -1);
  EXPECT_EQ(host.text.utf8, "");
  // Not modified: nothing asked.
  EXPECT_TRUE(doc.SaveModified());
  host.text.utf8 = "2\n999\n";
  host.modified = true;
  // Cancel at the question.
  host.answer = SaveAnswer::Cancel;
  EXPECT_FALSE(doc.SaveModified());
  EXPECT_TRUE(doc.IsModified());
  // Discard.
  host.answer = SaveAnswer::Discard;
  EXPECT_TRUE(doc.SaveModified());
  // Save: the dialog opens (no path yet) and is cancelled.
  host.answer = SaveAnswer::Save;
  EXPECT_FALSE(doc.SaveModified());
  EXPECT_EQ(host.dialogs, 1);
  EXPECT_EQ(host.proposed, std::filesystem::path("無題"));
  EXPECT_TRUE(host.modified);
  // Save with a chosen path: written, path taken, flags cleared.
  host.choose = dir / "JW_OPT1.DAT";
  EXPECT_TRUE(doc.SaveModified());
  EXPECT_EQ(doc.PathName(), host.choose);
  EXPECT_FALSE(host.modified);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(test::ReadBytes(host.choose), "2\r\n999\r\n");
  // Save again goes to the same path without a dialog.
  host.text.utf8 += "1 a\n999\n";
  EXPECT_TRUE(doc.OnFileSave());
  EXPECT_EQ(host.dialogs, 2);
  EXPECT_EQ(test::ReadBytes(host.choose), "2\r\n999\r\n1 a\r\n999\r\n");
  EXPECT_EQ(doc.Title(), "JW_OPT1.DAT");
}

TEST_F(OptionDocTest, OpenFailureLeavesTheEditorAlone) {
  host.text.utf8 = "kept";
  CDrawDoc doc(&host);
  EXPECT_FALSE(doc.OnOpenDocument(dir / "missing.DAT"));
  EXPECT_FALSE(doc.OnOpenDocument(dir));
  EXPECT_EQ(host.text.utf8, "kept");
  EXPECT_EQ(host.errors.size(), 2u);
}

TEST_F(OptionDocTest, SymbolRanges) {
  CDrawDoc doc;
  doc.symbolCount = 2;
  doc.firstLines[0] = 4;
  doc.firstLines[1] = 9;
  doc.firstLines[2] = 15;
  EXPECT_EQ(doc.SymbolLineRange(1), std::make_pair(9, 15));
  EXPECT_EQ(doc.SymbolLineRange(2), std::make_pair(0, 0));
  EXPECT_EQ(doc.SymbolLineRange(-1), std::make_pair(0, 0));
}

}  // namespace
}  // namespace orvix
