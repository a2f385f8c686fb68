/*
 * Finds the pages of a kind on disk and decides which one is shown. ScanPagesNoCase completes the
 * exact-case result of ScanPages from a directory listing, and the other functions work on the
 * PageSet it returns. ranks numbers the existing pages without gaps, which lets a scroll bar skip
 * missing pages.
 */
#include "optbrowser/app/page_choice.h"

#include <unordered_map>

namespace orvix {

namespace {

// Changes ASCII letters only; other bytes stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

PageSet ScanPagesNoCase(const std::filesystem::path& folder, int fileKind) {
  PageSet set = ScanPages(folder, fileKind);
  if (set.count == kPageCount) return set;
  // Names of the folder by their upper-case spelling.
  std::unordered_map<std::string, std::filesystem::path> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    // emplace keeps the first entry when two names differ only in case.
    names.emplace(Upper(it->path().filename().string()), it->path());
  }
  // Ranks are counted anew, since pages found here shift the later ones: with pages 0 and 2
  // present the ranks are 0, -1, 1.
  set.count = 0;
  for (int q = 0; q < kPageCount; ++q) {
    const auto i = static_cast<std::size_t>(q);
    if (!set.titles[i]) {
      auto at = names.find(Upper(set.paths[i].filename().string()));
      if (at != names.end()) {
        set.paths[i] = at->second;
        set.titles[i] = ReadPageTitle(at->second, PageBaseName(fileKind, q));
      }
    }
    set.ranks[i] = set.titles[i] ? set.count++ : -1;
  }
  return set;
}

int ChooseCurrentPage(const PageSet& set, const std::filesystem::path& currentFile,
                      int* remembered) {
  const std::string wanted = Upper(currentFile.string());
  int current = -1;
  for (int q = 0; q < kPageCount; ++q) {
    if (!PageExists(set, q)) continue;
    // Clearing the remembered page here keeps it from overriding the selected file below.
    if (!wanted.empty() && Upper(set.paths[static_cast<std::size_t>(q)].string()) == wanted) {
      current = q;
      *remembered = -1;
    } else if (current < 0) {
      current = q;
    }
  }
  if (current < 0) current = 0;
  if (PageExists(set, *remembered)) current = *remembered;
  *remembered = current;
  return current;
}

int StepPage(const PageSet& set, int page, int direction) {
  for (int q = page + direction; q >= 0 && q < kPageCount; q += direction)
    if (PageExists(set, q)) return q;
  return page;
}

int PageOfRank(const PageSet& set, int rank) {
  if (rank < 0) return -1;
  for (int q = 0; q < kPageCount; ++q)
    if (set.ranks[static_cast<std::size_t>(q)] == rank && PageExists(set, q)) return q;
  return -1;
}

}  // namespace orvix
