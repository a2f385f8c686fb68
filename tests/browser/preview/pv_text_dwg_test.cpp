// Plain-text previews, the byte-code guess and the DWG preview image.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "browser/preview/pv_dwg.h"
#include "browser/preview/pv_text.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

struct TempFolder {
  cw::TempDir dir;
  TempFolder() { dir.Create("PVT"); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    fs::path p = dir.Path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

TEST(PreviewText, DetectKanjiCode) {
  struct Case {
    const char* text;
    int code;
  } cases[] = {
      {"abc", 0},
      {"\x82\xa0", 1},
      {"\x1b$B", 4},
      {"\xb1\xb2\xb3", 0},  // half-width katakana only
      {"\xe0\x40", 1},
      {"\xe0\xa1", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrDetectKanjiCode(c.text), c.code) << c.text;
}

TEST(PreviewText, KeepsPaneHeightOver14PlusOneLines) {
  TempFolder t;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\t" + std::to_string(i) + "\r\n\r\n";
  const std::string got = ReadTextFile(t.Write("a.txt", text), 140);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 11);
  EXPECT_EQ(got.substr(0, 7), "line 0\n");
  // An escape sequence of JIS, an empty file, a missing file: nothing.
  EXPECT_EQ(ReadTextFile(t.Write("b.txt", "\x1b$B$\"\x1b(B\n"), 140), "");
  EXPECT_EQ(ReadTextFile(t.Write("c.txt", "\n\n\r\n"), 140), "");
  EXPECT_EQ(ReadTextFile(t.dir.Path() / "none.txt", 140), "");
}

TEST(PreviewText, FileHeadIsZeroFilled) {
  TempFolder t;
  const auto head = FsReadFileHead(t.Write("h.bin", "abc"));
  ASSERT_EQ(head.size(), 2048u);
  EXPECT_EQ(head[2], 'c');
  EXPECT_EQ(head[3], 0);
  EXPECT_TRUE(FsReadFileHead(t.dir.Path() / "none").empty());
}

TEST(PreviewDwg, Strides) {
  EXPECT_EQ(DibStride(4, 37), 20);
  EXPECT_EQ(DibStride(24, 37), 112);
  EXPECT_EQ(DibStride(1, 37), 8);
  EXPECT_EQ(DibStride(8, 37), 40);
  EXPECT_EQ(DibStride(32, 1), 4);
}

void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  if (s.size() < at + 4) s.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// A DWG head with an image section at 64 holding one bitmap entry: a 1-bit
// 2 x 2 image with a black and a white palette entry.
std::string DwgWithImage(const char* version = "AC1015") {
  std::string s(200, '\0');
  std::memcpy(s.data(), version, 6);
  Put32(s, 13, 64);
  s[84] = 1;  // entry count at A + 20
  s[85] = 2;  // bitmap
  Put32(s, 86, 100);
  Put32(s, 90, 40 + 8 + 8);
  Put32(s, 100, 40);
  Put32(s, 104, 2);
  Put32(s, 108, 2);
  Put16(s, 112, 1);
  Put16(s, 114, 1);
  Put32(s, 116, 0);  // compression
  Put32(s, 132, 2);  // colours used
  Put32(s, 140, 0x000000);
  Put32(s, 144, 0xFFFFFF);
  s[148] = static_cast<char>(0x80);  // bottom row: white, black
  s[152] = static_cast<char>(0x40);  // top row: black, white
  return s;
}

TEST(PreviewDwg, ReadsEmbeddedImage) {
  TempFolder t;
  const PvDwgProbe p = ReadDwgImage(t.Write("a.dwg", DwgWithImage()), true, false);
  EXPECT_EQ(p.version, "AC1015");
  ASSERT_FALSE(p.image.Empty());
  const auto argb = p.image.ToArgb();
  ASSERT_EQ(argb.size(), 4u);
  EXPECT_EQ(argb[0], 0xFF000000u);  // top row first
  EXPECT_EQ(argb[1], 0xFFFFFFFFu);
  EXPECT_EQ(argb[2], 0xFFFFFFFFu);
  // On a black background black and white change places.
  const PvDwgProbe b = ReadDwgImage(t.Write("b.dwg", DwgWithImage()), true, true);
  EXPECT_EQ(b.image.ToArgb()[0], 0xFFFFFFFFu);
}

TEST(PreviewDwg, OldVersionsKeepTheirCodeOnly) {
  TempFolder t;
  const PvDwgProbe p = ReadDwgImage(t.Write("a.dwg", DwgWithImage("AC1009")), true, false);
  EXPECT_EQ(p.version, "AC1009");
  EXPECT_TRUE(p.image.Empty());
  EXPECT_TRUE(ReadDwgImage(t.Write("b.dwg", "XY1015"), true, false).version.empty());
  EXPECT_TRUE(ReadDwgImage(t.Write("c.dwg", "AC"), true, false).version.empty());
}

TEST(PreviewDwg, DamagedImagesAreRefused) {
  const std::function<void(std::string&)> damage[] = {
      [](std::string& s) { Put32(s, 100, 12); },  // header size
      [](std::string& s) { Put32(s, 116, 1); },  // compressed
      [](std::string& s) { Put16(s, 114, 3); },  // bit count
      [](std::string& s) { Put32(s, 104, 9000); },  // too wide
      [](std::string& s) { Put32(s, 108, 0xFFFFFFFF); },  // negative height
      [](std::string& s) { Put32(s, 132, 300); },  // palette
      [](std::string& s) { Put32(s, 90, 20); },  // data beyond the entry
      [](std::string& s) { Put32(s, 86, 0x7FFFFFF0); },  // entry beyond the file
      [](std::string& s) { Put32(s, 13, 0xFFFFFFF0); },  // section address
      [](std::string& s) { s.resize(150); },  // cut short
  };
  TempFolder t;
  int i = 0;
  for (const auto& d : damage) {
    std::string s = DwgWithImage();
    d(s);
    const PvDwgProbe p = ReadDwgImage(t.Write("d" + std::to_string(i) + ".dwg", s), true, false);
    EXPECT_TRUE(p.image.Empty()) << i;
    EXPECT_EQ(p.version, "AC1015") << i;
    ++i;
  }
}

}  // namespace
}  // namespace lm
