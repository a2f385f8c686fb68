// Page names, paths and titles of the option files of one kind.

#include "optbrowser/core/option_pages.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "platform/regular_file.h"

namespace orvix {

const std::array<const char*, kKindCount> kKindNames = {"建具平面", "建具断面", "建具立面",
                                                        "線記号変形"};

// fileKind goes into the name unchanged, so 1 gives "JW_OPT1*.DAT"; ListPatternOfKind counts from
// 0 and adds one.
std::string KindFilePattern(int fileKind) { return "JW_OPT" + std::to_string(fileKind) + "*.DAT"; }

// Page 0 has no letter, and a page out of range gets the same plain name.
std::string PageBaseName(int fileKind, int page) {
  std::string name = "JW_OPT" + std::to_string(fileKind);
  if (page > 0 && page < kPageCount) name.push_back(PageLetter(page));
  return name;
}

std::filesystem::path PagePath(const std::filesystem::path& folder, int fileKind, int page) {
  return folder / (PageBaseName(fileKind, page) + ".DAT");
}

namespace {

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The title of the first non-empty line (carriage returns dropped).
std::string TitleOfLine(std::string_view line, std::string_view baseName) {
  // A line without '#' carries no title, so the lowercased base name stands in, such as "jw_opt1".
  // The empty test must come first because front() needs a character.
  if (line.empty() || line.front() != '#') return LowerAscii(baseName);
  std::size_t i = 1;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return cw::MbTruncate(line.substr(i), kTitleMaxBytes);
}

std::string WithoutCr(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r') out.push_back(c);
  return out;
}

}  // namespace

// Carriage returns go before the empty test, so a line holding only "\r" counts as blank. "\r\n#
// A\n" gives "A".
std::string TitleOfText(std::string_view cp932, std::string_view baseName) {
  std::size_t start = 0;
  while (start < cp932.size()) {
    // Searching bytes is enough, as no second byte of a CP932 character equals '\n'.
    std::size_t end = cp932.find('\n', start);
    if (end == std::string_view::npos) end = cp932.size();
    const std::string line = WithoutCr(cp932.substr(start, end - start));
    if (!line.empty()) return TitleOfLine(line, baseName);
    start = end + 1;
  }
  return LowerAscii(baseName);
}

// nullopt means the file could not be opened; an empty file still gets the lowercased base name.
// TitleOfText finds the title by the same rule in text already loaded.
std::optional<std::string> ReadPageTitle(const std::filesystem::path& file,
                                         std::string_view baseName) {
  const int fd = cw::OpenRegularFileForReading(file);
  if (fd < 0) return std::nullopt;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(fdopen(fd, "rb"), &std::fclose);
  if (!f) {
    // Once fdopen succeeds fclose also closes fd; only on failure must it be closed here.
    close(fd);
    return std::nullopt;
  }
  // The first non-empty line; only its first bytes matter.
  std::string line;
  bool keep = true;  // still within the title's bytes of this line
  char buf[4096];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (n == 0) break;
    for (std::size_t k = 0; k < n; ++k) {
      const char c = buf[k];
      if (c == '\n') {
        if (!line.empty()) return TitleOfLine(line, baseName);
        keep = true;
        continue;
      }
      if (c == '\r' || !keep) continue;
      line.push_back(c);
      // Bounds the memory for a file without line breaks. The extra 8192 bytes leave room for the
      // '#' and blanks that TitleOfLine skips.
      if (line.size() > kTitleMaxBytes + 8192) keep = false;
    }
  }
  // Reached when the file ends without a newline after the title, or holds no non-empty line at
  // all.
  return TitleOfLine(line, baseName);
}

std::string PageLabel(int page, const std::optional<std::string>& titleCp932) {
  std::string label = "[";
  label.push_back(PageLetter(page));
  label.push_back(']');
  // A page without a title shows just its letter in brackets.
  if (titleCp932) label += cw::Cp932ToUtf8(*titleCp932);
  return label;
}

PageSet ScanPages(const std::filesystem::path& folder, int fileKind) {
  PageSet set;
  for (int q = 0; q < kPageCount; ++q) {
    const auto i = static_cast<std::size_t>(q);
    set.paths[i] = PagePath(folder, fileKind, q);
    set.titles[i] = ReadPageTitle(set.paths[i], PageBaseName(fileKind, q));
    // Ranks number the readable pages without gaps, and -1 marks the others. Counting from 0, if
    // only the first and third pages can be read, they get ranks 0 and 1 and count ends at 2.
    set.ranks[i] = set.titles[i] ? set.count++ : -1;
  }
  return set;
}

}  // namespace orvix
