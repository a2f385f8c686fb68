// Symbols dropped by the option-file browser: the payload, the files taken
// and the command of each kind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "cad/parts/fit_option_data.h"
#include "cad/parts/option_symbol_drop.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Checks how a symbol file dropped from the browser becomes a command. A payload holds the kind on
// its first line and an absolute path on the second; the drop function turns it into a command
// number and moves the file to the hand-over name in the base folder, from where the fit code
// takes it. The fixture gives each test its own base folder. The pending file is state outside the
// fixture, so it is emptied before a test begins.
class OptionSymbolDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/opt-drop-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::path ignored;
    FitTakeDroppedOptionFile(&ignored);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  fs::path Make(const std::string& name, const std::string& text) {
    // The stream is a temporary that ends with this statement, so the text is written out and the
    // file closed before its path is returned.
    std::ofstream(base_ / name, std::ios::binary) << text;
    return base_ / name;
  }
  fs::path base_;
};

TEST_F(OptionSymbolDrop, PayloadsRead) {
  // Kinds 1 to 4 pass and 0 and 5 fail. "12" fails too, so the first digit is not read alone. One
  // newline after the path is accepted, a second path is not.
  struct Case {
    std::string payload;
    bool ok;
    int kind;
    const char* path;
  } cases[] = {
      {"2\n/tmp/a b.dat", true, 2, "/tmp/a b.dat"},
      {"4\n/x\n", true, 4, "/x"},
      {OptionSymbolPayload(1, "/p/q.dat"), true, 1, "/p/q.dat"},
      {"0\n/x", false, 0, ""},
      {"5\n/x", false, 0, ""},
      {"12\n/x", false, 0, ""},
      {"1\nrelative", false, 0, ""},
      {"1\n/a\n/b", false, 0, ""},
      {"1", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    int kind = 0;
    fs::path path;
    EXPECT_EQ(ParseOptionSymbolPayload(c.payload, &kind, &path), c.ok) << c.payload;
    if (c.ok) {
      EXPECT_EQ(kind, c.kind);
      EXPECT_EQ(path, fs::path(c.path));
    }
  }
}

TEST_F(OptionSymbolDrop, EachKindStartsItsCommandAndTheFileMoves) {
  for (int kind = 1; kind <= 4; ++kind) {
    const fs::path file = Make("optsym-" + std::to_string(kind) + ".dat", "3 Name\r\n999\r\n");
    EXPECT_EQ(TakeOptionSymbolDrop(OptionSymbolPayload(kind, file), base_), 33113u + kind);
    EXPECT_FALSE(fs::exists(file));
    fs::path dropped;
    ASSERT_TRUE(FitTakeDroppedOptionFile(&dropped));
    EXPECT_EQ(dropped, base_ / "_opt.dat");
    std::ifstream in(dropped, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "3 Name\r\n999\r\n");
  }
}

TEST_F(OptionSymbolDrop, OtherFilesAreRefused) {
  const fs::path outside =
      fs::temp_directory_path() / ("opt-drop-outside-" + std::to_string(::getpid()));
  std::ofstream(outside) << "x";
  // The link has an accepted name and lies in the base folder, but its target is outside.
  const fs::path link = base_ / "optsym-link.dat";
  fs::create_symlink(outside, link);
  fs::create_directories(base_ / "sub");
  const fs::path deeper = Make("sub/optsym-x.dat", "x");
  const fs::path handover = Make("_opt.dat", "x");
  for (const fs::path& p : {outside, link, deeper, handover, base_ / "missing.dat", base_})
    EXPECT_EQ(TakeOptionSymbolDrop(OptionSymbolPayload(2, p), base_), 0u) << p;
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(deeper));
  fs::path dropped;
  EXPECT_FALSE(FitTakeDroppedOptionFile(&dropped));
  fs::remove(outside);
}

}  // namespace
}  // namespace tv
