#include "optbrowser/app/page_choice.h"


namespace orvix {

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

int ChooseCurrentPage(const PageSet& set, const std::filesystem::path& currentFile,
                      int* remembered) {
  const std::string wanted = Upper(currentFile.string());
  int current = -1;
  for (int q = 0; q < kPageCount; ++q) {
    if (!PageExists(set, q)) continue;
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
