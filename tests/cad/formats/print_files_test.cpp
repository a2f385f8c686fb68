/*
 * Writes and reads back the small print files, ".pwc", ".pmd" and ".tvn", and then the print
 * settings stored inside a ".tvd". The golden tests fill a form, save it to the fixture's
 * temporary directory, compare the raw bytes and load them into a fresh form. The tests of bad
 * input skip the disk and hand text straight to ReadPwc, ReadPmd or ParseTvn, to show which fields
 * keep their old values and where the limits lie. A seeded damage loop then runs the three readers
 * over broken bytes and checks that their results stay in range.
 */
#include "cad/formats/print_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "native_test_util.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

// gtest builds a new fixture for each test, so tests can reuse names such as "a.pwc" without
// meeting each other's files. A failed ASSERT in SetUp keeps the test body from running without a
// directory.
class PrintFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Create("prn")); }
  std::filesystem::path P(const char* name) const { return dir.Path() / name; }
  // The read result is dereferenced unconditionally, so call this only for a file whose save has
  // already been asserted.
  std::string Bytes(const char* name) const { return *cw::ReadWholeFile(P(name)); }
  cw::TempDir dir;
};

// Index 0 stays false from the value initialisation and 10 is switched off in the loop, leaving 1
// to 9 and 11 to 16 usable.
WidthUsable UsableAllBut10() {
  WidthUsable u{};
  for (std::size_t i = 1; i < 17; ++i) u[i] = i != 10;
  return u;
}

// Neighbouring slots get different colours, so an index that is off by one shows up: widthColors
// runs from 0x10 to 0x100, penColors from 0xABCDEF down to 0xABCDE0.
PrintWidthColorForm SampleWidthForm() {
  PrintWidthColorForm f;
  f.widthMode = 1;
  f.colorMode = 0;
  f.monochrome = 0;
  f.figureColors = 1;
  for (std::size_t i = 1; i < 17; ++i) f.widthColors[i] = 0x10 * static_cast<std::uint32_t>(i);
  for (std::size_t p = 0; p < 16; ++p) {
    f.penColors[p] = 0xABCDEF - static_cast<std::uint32_t>(p);
    f.widthTexts[p] = p == 3 ? "0" : "0.25";
  }
  // One text more than there are pens: it has no colour beside it and is written alone as
  // "#17=0.5".
  f.widthTexts[16] = "0.5";
  return f;
}

TEST_F(PrintFiles, PwcGoldenAndReadBack) {
  ASSERT_TRUE(SavePwcFile(P("a.pwc"), SampleWidthForm(), UsableAllBut10()));
  std::string expected = "[Mode]\r\nFlag=1 0 0 1\r\n[WideColor]\r\n";
  for (int i = 1; i <= 16; ++i) {
    if (i == 10) continue;
    char line[40];
    std::snprintf(line, sizeof line, "#%02d=%06x\r\n", i, 0x10 * i);
    expected += line;
  }
  expected += "[ColorWide]\r\n";
  for (int p = 0; p < 16; ++p) {
    char line[60];
    // Pens count from 0 in the form and from 1 in the file, so p = 3 gives "#04=abcdec 0".
    std::snprintf(line, sizeof line, "#%02d=%06x %s\r\n", p + 1, 0xABCDEF - p, p == 3 ? "0" : "0.25");
    expected += line;
  }
  expected += "#17=0.5\r\n";
  EXPECT_EQ(expected, Bytes("a.pwc"));

  PrintWidthColorForm back;
  ASSERT_TRUE(LoadPwcFile(P("a.pwc"), back, UsableAllBut10()));
  PrintWidthColorForm want = SampleWidthForm();
  want.widthColors[10] = 0;  // index 10 holds no width: neither written nor read
  EXPECT_EQ(want.widthMode, back.widthMode);
  EXPECT_EQ(want.colorMode, back.colorMode);
  EXPECT_EQ(want.widthColors, back.widthColors);
  EXPECT_EQ(want.penColors, back.penColors);
  EXPECT_EQ(want.widthTexts, back.widthTexts);
}

TEST_F(PrintFiles, PwcReadingIsBounded) {
  // Starting from a filled form instead of a default one lets the checks tell a value that was
  // kept from one that was reset.
  PrintWidthColorForm f = SampleWidthForm();
  const std::string text =
      "[WideColor]\r\n#01=ff123456\r\n#02=zz\r\n#10=111111\r\n"
      "[ColorWide]\r\n#01=00ff00 " + std::string(400, 'x') + "\r\n#02=\r\n#03=q 5\r\n#17=\r\n";
  ReadPwc(cw::IniDocument::Parse(text, cw::IniFlavor::Private), f, UsableAllBut10());
  // No Mode section: the standard modes.
  EXPECT_EQ(0, f.widthMode);
  // The sample had colorMode 0 and widthMode 1, so a missing section resets the modes, whereas a
  // missing or bad colour line leaves its slot alone.
  EXPECT_EQ(1, f.colorMode);
  EXPECT_EQ(0, f.monochrome);
  EXPECT_EQ(1, f.figureColors);
  EXPECT_EQ(0x123456u, f.widthColors[1]);  // masked
  EXPECT_EQ(0x20u, f.widthColors[2]);  // bad value kept the old
  EXPECT_EQ(0xA0u, f.widthColors[10]);  // index without width not read
  EXPECT_EQ(0x00ff00u, f.penColors[0]);
  // The value is cut at the text limit, the colour and blank taking 7 of it.
  EXPECT_EQ(PRINT_FILE_TEXT_MAX - 7, f.widthTexts[0].size());
  // An empty "#02=" keeps the pen's old colour 0xABCDEF - 1, and so does "#03=q 5", whose colour
  // is not hexadecimal, with 0xABCDEF - 2.
  EXPECT_EQ(0xABCDEEu, f.penColors[1]);
  EXPECT_EQ(0xABCDEDu, f.penColors[2]);
  EXPECT_EQ("0.5", f.widthTexts[16]);
}

TEST_F(PrintFiles, PmdGoldenWithAndWithoutPrinter) {
  PrintMethodForm f;
  f.range = 1;
  f.byCorners = 0;
  f.areaPaper = 4;
  f.areaAnchor = 6;
  f.method = 2;
  f.paper = 5;
  f.factor = 75;
  f.rotate = 1;
  f.moveX = 2.5;
  f.moveY = -1;
  f.fills = 0;
  f.sameSizeWidths = 1;
  PrintMethodPrinter p{"Office Laser", 9, 1};
  bool withPrinter = false;
  ASSERT_TRUE(SavePmdFile(P("a.pmd"), f, p, &withPrinter));
  EXPECT_TRUE(withPrinter);
  // Area holds range, byCorners, areaPaper and areaAnchor; Factor holds method, paper and factor;
  // Position holds rotate, moveX and moveY; Primitive holds fills and sameSizeWidths. The order
  // within a line is part of the format.
  const std::string mode =
      "[Mode]\r\nArea=1 0 4 6\r\nFactor=2 5 75\r\nPosition=1 2.5 -1\r\nPrimitive=0 1\r\n";
  EXPECT_EQ(mode + "[Printer]\r\nName=Office Laser\r\nPaper=9 1\r\n", Bytes("a.pmd"));

  PrintMethodForm back;
  PrintMethodPrinter bp;
  ASSERT_TRUE(LoadPmdFile(P("a.pmd"), back, &bp));
  EXPECT_EQ(f.areaAnchor, back.areaAnchor);
  EXPECT_EQ(f.factor, back.factor);
  EXPECT_EQ(f.moveX, back.moveX);
  EXPECT_EQ(f.moveY, back.moveY);
  EXPECT_EQ(f.fills, back.fills);
  EXPECT_EQ("Office Laser", bp.name);
  EXPECT_EQ(9, bp.paperCode);
  EXPECT_EQ(1, bp.orientation);

  // A paper code of 0 drops the whole Printer section, and the flag reports that to the caller.
  p.paperCode = 0;
  ASSERT_TRUE(SavePmdFile(P("b.pmd"), f, p, &withPrinter));
  EXPECT_FALSE(withPrinter);
  EXPECT_EQ(mode, Bytes("b.pmd"));
  // bp still holds "Office Laser" from the first load, so the empty name below shows that loading
  // a file without a printer clears the old one.
  ASSERT_TRUE(LoadPmdFile(P("b.pmd"), back, &bp));
  EXPECT_TRUE(bp.name.empty());
}

TEST_F(PrintFiles, PmdKeepsFieldsThatDoNotParse) {
  PrintMethodForm f;
  f.factor = 300;
  f.areaAnchor = 2;
  PrintMethodPrinter p;
  ReadPmd(cw::IniDocument::Parse("[Mode]\r\nFactor=1 3 0\r\nArea=1 1 2 9\r\nPosition=0 x 4\r\n"
                                 "[Printer]\r\nPaper=-7 2\r\n",
                                 cw::IniFlavor::Private),
          f, &p);
  EXPECT_EQ(1, f.method);
  EXPECT_EQ(3, f.paper);
  EXPECT_EQ(300, f.factor);  // 0 is out of range
  EXPECT_EQ(2, f.areaAnchor);  // 9 is out of range
  EXPECT_EQ(0.0, f.moveX);
  EXPECT_EQ(0.0, f.moveY);  // the scan stopped at "x"
  // Numbers outside the accepted range do not reach the form: -7 ends as -1 and orientation 2 as
  // 0.
  EXPECT_EQ(-1, p.paperCode);
  EXPECT_EQ(0, p.orientation);
}

TEST_F(PrintFiles, TvnLines) {
  const std::set<std::string> present = {"/d/a.tvd", "/d/b.tvd", "/d/c d.tvd"};
  // Stands in for the disk, so the parser's check for existing files depends on this set alone.
  auto exists = [&](const std::string& s) { return present.count(s) > 0; };
  // The expected mark is 1 when the line has no number or an unreadable one, and 0 when the file
  // is missing even though the line says 1. Blanks inside a path belong to it.
  struct Case {
    const char* line;
    int checked;
    const char* path;
  } cases[] = {
      {"0 /d/a.tvd", 0, "/d/a.tvd"},
      {"1 /d/a.tvd", 1, "/d/a.tvd"},
      {"/d/b.tvd", 1, "/d/b.tvd"},
      {"1 /d/missing.tvd", 0, "/d/missing.tvd"},
      {"1\t/d/c d.tvd", 1, "/d/c d.tvd"},
      {"x /d/a.tvd", 1, "/d/a.tvd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const char* end : {"\n", "\r\n"}) {
      const PrintList l = ParseTvn(std::string(c.line) + end, exists);
      ASSERT_EQ(1u, l.size());
      EXPECT_EQ(c.checked, l[0].checked);
      EXPECT_EQ(c.path, l[0].path);
    }
  }
  // A line longer than 269 characters is skipped whole.
  const std::string longLine = "1 /" + std::string(300, 'a') + ".tvd\r\n";
  // The long line has 3 + 300 + 4 = 307 characters, so only the entry after it is left.
  EXPECT_EQ(1u, ParseTvn(longLine + "0 /d/a.tvd\r\n", exists).size());
}

TEST_F(PrintFiles, TvnGoldenAndReadBack) {
  const PrintList list = {{1, "/d/a.tvd"}, {0, "/d/部分.dxf"}};
  ASSERT_TRUE(SaveTvnFile(P("a.tvn"), list));
  // The list holds UTF-8 while the file holds CP932, so the expected bytes are converted.
  EXPECT_EQ(std::string("1 /d/a.tvd\r\n0 /d/") + cw::Utf8ToCp932("部分") + ".dxf\r\n", Bytes("a.tvn"));
  PrintList back;
  ASSERT_TRUE(LoadTvnFile(P("a.tvn"), back, [](const std::string&) { return true; }));
  EXPECT_EQ(list, back);
  // A missing file is a failure and also empties the list, which still held two entries here.
  EXPECT_FALSE(LoadTvnFile(P("none.tvn"), back, nullptr));
  EXPECT_TRUE(back.empty());
}

TEST_F(PrintFiles, AddRule) {
  PrintList l;
  EXPECT_TRUE(PrintListAdd(l, "/d/a.tvd"));
  EXPECT_FALSE(PrintListAdd(l, "/d/a.tvd"));
  EXPECT_TRUE(PrintListAdd(l, "/d/X.TVD"));
  EXPECT_TRUE(PrintListAdd(l, "/d/y.jww"));
  EXPECT_FALSE(PrintListAdd(l, "/d/z.txt"));
  // A bare "tvd" has no dot and so no extension; the duplicate and ".txt" are refused as well,
  // which leaves three entries.
  EXPECT_FALSE(PrintListAdd(l, "tvd"));
  ASSERT_EQ(3u, l.size());
  EXPECT_EQ(1, l[1].checked);
  EXPECT_TRUE(HasTvnExtension("/a/b.TVN"));
  // Only the end of the path counts, not a directory that happens to be called "a.tvn".
  EXPECT_FALSE(HasTvnExtension("/a.tvn/b"));
  EXPECT_FALSE(HasTvnExtension("/a/b.tvnx"));
}

// Random bytes and random damage to valid files never break the readers.
TEST_F(PrintFiles, DamagedFilesDoNotCrash) {
  std::mt19937 rng(7);
  PrintMethodForm pf;
  PrintMethodPrinter pp{"P", 9, 1};
  ASSERT_TRUE(SavePmdFile(P("v.pmd"), pf, pp, nullptr));
  ASSERT_TRUE(SavePwcFile(P("v.pwc"), SampleWidthForm(), UsableAllBut10()));
  ASSERT_TRUE(SaveTvnFile(P("v.tvn"), {{1, "/d/a.tvd"}, {0, "/d/b.sfc"}}));
  const std::string seeds[] = {Bytes("v.pmd"), Bytes("v.pwc"), Bytes("v.tvn")};
  for (int round = 0; round < 300; ++round) {
    // The three seeds take turns, 100 rounds each, and the damaged bytes go to all three readers
    // whatever format they came from.
    std::string b = seeds[round % 3];
    const int hits = 1 + static_cast<int>(rng() % 12);
    for (int h = 0; h < hits; ++h) {
      // The position may equal the size, which insert and erase accept; only the overwrite below
      // has to exclude it.
      const std::size_t at = rng() % (b.size() + 1);
      switch (rng() % 3) {
        case 0: if (at < b.size()) b[at] = static_cast<char>(rng()); break;
        case 1: b.insert(at, std::string(1 + rng() % 40, static_cast<char>(rng()))); break;
        default: b.erase(at, rng() % 20); break;
      }
    }
    PrintWidthColorForm wf;
    ReadPwc(cw::IniDocument::Parse(b, cw::IniFlavor::Private), wf, UsableAllBut10());
    for (const std::string& t : wf.widthTexts) EXPECT_LE(t.size(), PRINT_FILE_TEXT_MAX);
    for (std::uint32_t c : wf.penColors) EXPECT_EQ(0u, c & 0xFF000000u);
    PrintMethodForm mf;
    PrintMethodPrinter mp;
    ReadPmd(cw::IniDocument::Parse(b, cw::IniFlavor::Private), mf, &mp);
    EXPECT_GE(mf.factor, 1);
    EXPECT_LE(mf.factor, 10000);
    EXPECT_GE(mp.paperCode, -1);
    for (const PrintListEntry& e : ParseTvn(b, [](const std::string&) { return true; }))
      EXPECT_FALSE(e.path.empty());
  }
}

// The record goes into a ".tvd" and comes back unchanged.
TEST_F(PrintFiles, DrawingKeepsItsPrintSettings) {
  tvtest::NativeEnv env;
  CDrawDoc doc;
  // This is a reference into env.state, so the reset further down also wipes s; that is why the
  // expected values are copied into saved first.
  tagPRINTSET& s = env.state.printSettings;
  s.method = 1;
  s.paper = 6;
  s.moveX = -3.5;
  s.colorMode = 0;
  for (std::size_t i = 0; i < 16; ++i) s.penColors[i] = static_cast<std::uint32_t>(i * 0x010203);
  for (std::size_t i = 1; i < 17; ++i) s.widthColors[i] = static_cast<std::uint32_t>(i);
  for (std::size_t i = 0; i < 17; ++i) s.penWidths[i] = 0.05 * static_cast<double>(i);
  const tagPRINTSET saved = s;
  ASSERT_TRUE(tvtest::Save(doc, env, P("p.tvd")));
  // Cleared before loading, so that matching values can only have come from the file.
  env.state.printSettings = tagPRINTSET{};
  auto back = tvtest::Load(env, P("p.tvd"));
  ASSERT_TRUE(back);
  EXPECT_EQ(saved, env.state.printSettings);
}

}  // namespace
}  // namespace tv
