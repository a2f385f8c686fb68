#pragma once
// The file list as fixed-width text lines for list printing, and the order
// in which the lists of sub-folders are printed.  Texts are UTF-8; widths
// count the bytes of the Japanese code page, so a full-width character
// takes two places and a half-width one place, as on a fixed-pitch page.
#include <array>
#include <string>
#include <vector>

namespace lm {

// One row of the details list: name, size, modified, attributes, version,
// information 1, information 2.
using ListTextRow = std::array<std::string, 7>;

// Which items a line holds and their widths, in the order serial number,
// name, size, modified, attributes, version, information 1, information 2.
// The name is always printed; the widths of the date and the attributes are
// fixed by their texts.
struct ListTextColumns {
  std::array<int, 8> flags{1, 1, 1, 1, 1, 1, 1, 1};
  std::array<int, 8> widths{3, 12, 9, 19, 4, 4, 40, 40};
};

// The lines of the list, one per row (no line ends); empty when there are
// no rows.  A name longer than its width is kept whole and pushes the rest
// of its line; a version or information text is cut to its width (never
// inside a two-byte character).
std::vector<std::string> FileListLines(const std::vector<ListTextRow>& rows, const ListTextColumns& columns);

// The places a text takes on a fixed-pitch line.
int ListTextWidth(const std::string& utf8);

// The sub-folders whose lists follow the list of `folder` (ending in '/'),
// depth first, each folder's entries in the order the folder lists them;
// names starting with '.' are left out; links to folders are not followed
// and a folder reached twice (bind mounts) is walked once.  Every entry
// ends in '/'.
std::vector<std::string> SubfolderListOrder(const std::string& folder);

}  // namespace lm
