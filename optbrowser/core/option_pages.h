#pragma once
// The page files of one option-file kind and their titles.
//
// Kind n (file kind 1-4; the application counts 0-3) has 26 pages in a
// folder: JW_OPT<n>.DAT (page A) and JW_OPT<n>B.DAT to JW_OPT<n>Z.DAT.  A
// page's title is the first non-empty line of its file when that line
// begins with '#' (the rest, leading blanks removed, at most 127 bytes),
// else its base name in lower case (jw_opt1, jw_opt1b).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvix {

inline constexpr int kPageCount = 26;
inline constexpr int kKindCount = 4;
inline constexpr std::size_t kTitleMaxBytes = 127;

// The application's kind (0-3) and the file kind (1-4).
constexpr int FileKindOf(int appKind) { return appKind + 1; }
constexpr int AppKindOf(int fileKind) { return fileKind - 1; }

// Kind names shown by the program (UTF-8), by application kind 0-3.
extern const std::array<const char*, kKindCount> kKindNames;
// File-name patterns of the option files of a kind ("JW_OPT1*.DAT").
std::string KindFilePattern(int fileKind);

// "JW_OPT1" for page 0, "JW_OPT1B" ... "JW_OPT1Z" for pages 1-25.
std::string PageBaseName(int fileKind, int page);
// folder / (base name + ".DAT").
std::filesystem::path PagePath(const std::filesystem::path& folder, int fileKind, int page);
// The letter of a page: 'A' + page.
constexpr char PageLetter(int page) { return static_cast<char>('A' + page); }

// The title of page bytes (CP932): the '#' title line's text, or the base
// name in lower case when the first non-empty line is not a title.
std::string TitleOfText(std::string_view cp932, std::string_view baseName);

// The title of a page file (CP932); nullopt when the file cannot be opened
// for reading (the page is missing).  Reads only up to the first
// non-empty line.
std::optional<std::string> ReadPageTitle(const std::filesystem::path& file,
                                         std::string_view baseName);

// The page-box label of a page: "[A]" followed by the title (UTF-8), or
// "[A]" alone for a missing page.
std::string PageLabel(int page, const std::optional<std::string>& titleCp932);

// The 26 pages of a kind in a folder.
struct PageSet {
  std::array<std::filesystem::path, kPageCount> paths;
  std::array<std::optional<std::string>, kPageCount> titles;  // CP932; nullopt: missing
  std::array<int, kPageCount> ranks{};  // index among the existing pages, -1 missing
  int count = 0;  // existing pages
};
PageSet ScanPages(const std::filesystem::path& folder, int fileKind);

}  // namespace orvix
