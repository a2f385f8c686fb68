#pragma once
// The option-file list without widgets: which names a kind lists, the
// texts of the five columns, their order, the column widths, the rename
// rule, the clipboard text of selected paths and the selection summary of
// the status bar.  Texts are UTF-8 except the comment, which is returned
// as the file's own bytes (CP932).
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

// Columns of the list.
enum ListColumn : int { kColName = 0, kColSize = 1, kColTime = 2, kColAttr = 3, kColComment = 4 };
inline constexpr int kListColumns = 5;
// Stored widths when nothing was stored yet (a width below 1 takes the
// rest of the list).
inline constexpr std::array<int, kListColumns> kDefaultListWidths{140, 80, 140, 54, -1};

// "JW_OPT1*.DAT" .. "JW_OPT4*.DAT" for kind 0..3 (clamped).
std::string ListPatternOfKind(int kind);
// Whether a file name belongs to kind 0..3: "JW_OPT" and the kind's digit
// at the start, ".DAT" at the end, letter case ignored.
bool NameMatchesKind(std::string_view name, int kind);

// Size column: decimal bytes with thousands separators ("1,572,864").
std::string ListSizeText(std::uint64_t bytes);
// Time column: local time as "%Y/%m/%d %H:%M:%S".
std::string ListTimeText(std::time_t t);
// Attribute column: "R" read-only, "H" hidden, "A" archive, "C"
// compressed, in this order.
std::string ListAttributeText(bool readOnly, bool hidden, bool archive, bool compressed);

// The comment of an option file: when its first line (at most 128 bytes
// read) begins with '#', the rest after the '#' and any blanks, without
// the line end; otherwise empty.  Bytes as the file holds them.
std::string CommentOfLine(std::string_view firstBytes);
std::string ReadFileComment(const std::string& path);

// One listed file.
struct ListEntry {
  std::string name;             // file name with extension (UTF-8)
  std::uint64_t size = 0;
  std::time_t modified = 0;
  std::string attributes;       // ListAttributeText
  std::string comment;          // CP932 bytes
};
// The option files of a kind directly in folder, in directory order:
// regular files (links to files included) whose status can be read;
// folders never.
std::vector<ListEntry> ListKindFiles(const std::string& folder, int kind);

// Order of two cell texts of a column: the size column orders a shorter
// text first and compares equal lengths byte-wise; the other columns
// compare byte-wise.  Negative, 0 or positive.
int CompareListCells(std::string_view a, std::string_view b, int column);

// The stored "Sort" value after a click made column the sort column with
// direction dir (1 ascending): column * 2 + dir for the name, size and
// time columns, 1 for the others.
int SortValueAfterClick(int column, int dir);
// The sort column and direction a stored "Sort" value starts with.
void SortFromValue(int value, int& column, int& dir);

// The width a column with a stored width below 1 takes at creation: the
// client width less a scroll bar less the stored widths (those of 1 or
// more) of the columns before it.
int RestColumnWidth(const std::array<int, kListColumns>& widths, int column, int clientWidth,
                    int scrollBarWidth);

// A rename typed in the list.
enum class RenameCheck { Ok, Empty, BadCharacter };
// The characters a file or folder name must not hold.
inline constexpr std::string_view kBadNameCharacters = "\\/,;:*?\"<>|";
// Checks the typed name; on Ok newName is it, with ".DAT" appended when
// the name holds no '.'.
RenameCheck CheckRenameName(std::string_view typed, std::string& newName);
// Message 193: the refusal of a name with one of the characters above.
std::string BadFileNameMessage();

// The hand-over text of selected paths: each path followed by '|', one
// more '|' at the end; empty without paths.
std::string SelectedPathsText(const std::vector<std::string>& paths);
// The clipboard text of the hand-over text: every '|' a blank, the final
// pair removed (paths separated by single blanks).
std::string CopyNamesFromPathsText(std::string_view pathsText);

// The size part of the selection summary: "0.0KB" for nothing, tenths of
// a kilobyte below 100 KB, whole kilobytes below 1000 KB, then megabytes
// with two decimals (half a unit taken off before rounding).
std::string SelectionSizeText(double bytes);
// The status text of the list selection: "%d 個のファイルを選択 %s" with
// the count and the size text, empty when nothing is selected.
std::string SelectionStatusText(int count, double bytes);
// The status icon of a selection: 0 none, 1 one file, 2 several.
int SelectionIcon(int count);

}  // namespace orvix
