// Plain-text previews, the byte-code guess and the DWG preview image.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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

// What ReadTextFile gave in a child process whose address space is capped
// (a reader that takes the whole file fails there, not in this process),
// and how many bytes the child read meanwhile (rchar of /proc/self/io).
struct ChildText {
  bool ran = false;
  bool tooLarge = false;
  std::uint64_t bytesRead = 0;
  std::string text;
};

std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

ChildText ReadTextInAChild(const fs::path& path, int paneHeight) {
  ChildText r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t cap = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const struct rlimit limit = {cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    const std::uint64_t before = BytesReadSoFar();
    bool tooLarge = false;
    const std::string text = ReadTextFile(path, paneHeight, &tooLarge);
    const std::uint64_t read = BytesReadSoFar() - before;
    const std::uint64_t head[3] = {tooLarge ? 1u : 0u, read, text.size()};
    bool ok = ::write(fds[1], head, sizeof head) == static_cast<ssize_t>(sizeof head);
    ok = ok && ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  if (child > 0) {
    std::string got;
    char block[4096];
    ssize_t n;
    while ((n = ::read(fds[0], block, sizeof block)) > 0) got.append(block, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(child, &status, 0);
    std::uint64_t head[3];
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && got.size() >= sizeof head) {
      std::memcpy(head, got.data(), sizeof head);
      r.ran = got.size() == sizeof head + head[2];
      r.tooLarge = head[0] != 0;
      r.bytesRead = head[1];
      r.text = got.substr(sizeof head);
    }
  }
  ::close(fds[0]);
  return r;
}

// Files without line ends (sparse, made here): the preview reads the lines a
// pane shows, each cut to what a pane shows, and a bounded number of bytes;
// a file larger than a preview reads is not read at all and is marked.
TEST(PreviewText, ReadsOnlyWhatThePaneShows) {
  TempFolder t;
  const std::string longLine(5000, 'x');
  const fs::path big = t.Write("long.txt", "first\n" + longLine + "\nthird\n");
  fs::resize_file(big, std::uintmax_t{200} << 20);  // zeros, no line end, under the limit
  const fs::path huge = t.Write("huge.txt", "");
  fs::resize_file(huge, std::uintmax_t{2} << 30);
  struct Case {
    fs::path path;
    bool tooLarge;
    std::string text;
  } cases[] = {
      {big, false, "first\n" + longLine.substr(0, 1024) + "\nthird\n"},
      {huge, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    const ChildText r = ReadTextInAChild(c.path, 140);
    ASSERT_TRUE(r.ran) << "the reader did not finish within its memory";
    EXPECT_EQ(r.tooLarge, c.tooLarge);
    EXPECT_EQ(r.text, c.text);
    EXPECT_LT(r.bytesRead, 256u * 1024) << "the preview read far more than the pane shows";
  }
  // A long line cut inside a character keeps whole characters only: UTF-8
  // and CP932.
  std::string u = "ab";
  while (u.size() < 1100) u += "\xE3\x81\x82";  // あ in UTF-8: 1024 falls after 2 of its 3 bytes
  std::string s = "a";
  while (s.size() < 1100) s += "\x82\xA0";  // あ in CP932: 1024 falls after its lead byte
  for (const auto& [line, kept] : {std::pair{u, 1022u}, std::pair{s, 1023u}}) {
    const std::string got = ReadTextFile(t.Write("cut.txt", line + "\nnext\n"), 140);
    EXPECT_EQ(got, line.substr(0, kept) + "\nnext\n");
  }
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
