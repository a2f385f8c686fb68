#pragma once
// Which page of a kind's page set is shown, without windows: the page a
// file selected in the list stands for, the remembered page of the kind,
// stepping to the previous or next existing page, the page of a scroll-bar
// position.
#include <filesystem>
#include <string>

#include "optbrowser/core/option_pages.h"

namespace orvix {

// The current page of a freshly scanned set: the page of currentFile
// (compared without regard to letter case) when it is one of the set's
// files, else the first existing page; a remembered page (the page last
// shown of the kind, -1 none) that exists wins over both, except over the
// selected file.  Page 0 when no page exists.  *remembered becomes the
// page chosen.
int ChooseCurrentPage(const PageSet& set, const std::filesystem::path& currentFile,
                      int* remembered);

// Scans the 26 pages of a kind like ScanPages, with the page files found
// whatever the letter case of their names (jw_opt1b.dat is page B; an
// exact-case name wins when both exist).  Directories never count.
PageSet ScanPagesNoCase(const std::filesystem::path& folder, int fileKind);

inline bool PageExists(const PageSet& set, int page) {
  return page >= 0 && page < kPageCount && set.titles[static_cast<std::size_t>(page)].has_value();
}
// The next (+1) or previous (-1) existing page from page; page itself when
// there is none.
int StepPage(const PageSet& set, int page, int direction);
// The page whose rank among the existing pages is rank; -1 when none.
int PageOfRank(const PageSet& set, int rank);

}  // namespace orvix
