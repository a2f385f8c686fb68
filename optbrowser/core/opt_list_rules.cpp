/*
 * Turns a folder of option files into list rows and makes the texts around that list.
 * ListKindFiles walks the folder, filters names with NameMatchesKind and fills each row from the
 * file's status and first bytes; size and time stay raw in the row and get their texts separately.
 * CompareListCells works on finished texts, so it depends on how ListSizeText formats them. Other
 * functions encode the sort setting, compute a column width, check a typed name and build the path
 * and selection texts. Nothing is kept between calls.
 */
#include "optbrowser/core/opt_list_rules.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/geometry/num.h"

namespace orvix {
namespace {

// Changes ASCII letters only, whatever the locale, so bytes of multibyte UTF-8 characters are
// compared as they are.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (UpperAscii(s[i]) != UpperAscii(prefix[i])) return false;
  return true;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && StartsWithNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// to_chars ignores the locale, so the decimal point stays '.'.
std::string Fixed(double v, int decimals) {
  char buf[512];  // the longest double in fixed notation fits
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::string ListPatternOfKind(int kind) {
  kind = std::clamp(kind, 0, 3);
  return "JW_OPT" + std::to_string(kind + 1) + "*.DAT";
}

// A kind out of range matches nothing here, whereas ListPatternOfKind clamps it. For kind 0
// "jw_opt1a.dat" matches, because anything may stand between head and suffix.
bool NameMatchesKind(std::string_view name, int kind) {
  if (kind < 0 || kind > 3) return false;
  const std::string head = "JW_OPT" + std::to_string(kind + 1);
  // "JW_OPT1.DAT" is the shortest name: head and suffix must not overlap.
  return name.size() >= head.size() + 4 && StartsWithNoCase(name, head) && EndsWithNoCase(name, ".DAT");
}

std::string ListSizeText(std::uint64_t bytes) {
  char buf[96];
  // A 64-bit value has at most 20 digits, so the buffer leaves ample room for the separators added
  // in place.
  std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(bytes));
  NumInsertThousandsSeparators(buf, sizeof buf);
  return buf;
}

std::string ListTimeText(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  char buf[64];
  // Zero-padded fields from year down to second make byte order equal time order for four-digit
  // years, which CompareListCells needs.
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string ListAttributeText(bool readOnly, bool hidden, bool archive, bool compressed) {
  std::string s;
  if (readOnly) s += 'R';
  if (hidden) s += 'H';
  if (archive) s += 'A';
  if (compressed) s += 'C';
  return s;
}

std::string CommentOfLine(std::string_view bytes) {
  // The same limit as the buffer of ReadFileComment, so a longer input gives the same comment as
  // the file would.
  bytes = bytes.substr(0, std::min<size_t>(bytes.size(), 128));
  const size_t end = bytes.find_first_of("\r\n");
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  if (bytes.empty() || bytes[0] != '#') return {};
  size_t i = 1;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
  return std::string(bytes.substr(i));
}

std::string ReadFileComment(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting if the path is a FIFO without a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  char buf[128];
  size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the buffer is full. End of
  // file or an error stops it, and what has arrived is used.
  while (got < sizeof buf) {
    const ssize_t n = read(fd, buf + got, sizeof buf - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return CommentOfLine(std::string_view(buf, got));
}

std::vector<ListEntry> ListKindFiles(const std::string& folder, int kind) {
  std::vector<ListEntry> out;
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return out;
  const int dfd = dirfd(dir.get());
  while (const dirent* e = readdir(dir.get())) {
    if (!NameMatchesKind(e->d_name, kind)) continue;
    struct stat st {};
    // Flag 0 follows links, so a link to a regular file is listed and a dangling one is skipped.
    if (fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    ListEntry row;
    row.name = e->d_name;
    row.size = static_cast<std::uint64_t>(st.st_size);
    row.modified = st.st_mtime;
    // Read-only: no write permission for anyone (as the mode says, also
    // for a user whom the system would let write anyway).
    const bool readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // No archive bit here; compression is what the file system reports.
    struct statx sx {};
    // The attribute bit means something only when the mask says the file system supports it; a
    // failed statx counts as not compressed.
    const bool compressed = statx(dfd, e->d_name, 0, STATX_BASIC_STATS, &sx) == 0 &&
                            (sx.stx_attributes_mask & STATX_ATTR_COMPRESSED) &&
                            (sx.stx_attributes & STATX_ATTR_COMPRESSED);
    row.attributes = ListAttributeText(readOnly, e->d_name[0] == '.', false, compressed);
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    row.comment = ReadFileComment(path + e->d_name);
    out.push_back(std::move(row));
  }
  return out;
}

int CompareListCells(std::string_view a, std::string_view b, int column) {
  // Without leading zeros the longer number is the larger: "999" comes before "1,024", though byte
  // order would put '1' first. At equal length the separators line up and byte order is numeric
  // order.
  if (column == kColSize && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int SortValueAfterClick(int column, int dir) {
  if (column >= kColName && column <= kColTime) return column * 2 + (dir != 0 ? 1 : 0);
  return 1;
}

// Undoes SortValueAfterClick: 5 gives column 2, direction 1. Values 6 to 9 are accepted too,
// although a click never produces them. A column outside the list, as from 10 or -2, falls back to
// name ascending.
void SortFromValue(int value, int& column, int& dir) {
  column = value / 2;
  dir = value & 1;
  if (column < 0 || column >= kListColumns) {
    column = 0;
    dir = 1;
  }
}

// With the default widths, column 4, a client width of 600 and a scroll bar of 16, the result is
// 600 - 16 - 414 = 170. It turns negative when the earlier columns need more than the client
// width.
int RestColumnWidth(const std::array<int, kListColumns>& widths, int column, int clientWidth,
                    int scrollBarWidth) {
  // Stored widths come from the profile: summed wide, so that no value
  // there can overflow.
  long long w = static_cast<long long>(clientWidth) - scrollBarWidth;
  for (int i = 0; i < column && i < kListColumns; ++i)
    if (widths[static_cast<size_t>(i)] >= 1) w -= widths[static_cast<size_t>(i)];
  return static_cast<int>(std::clamp<long long>(w, INT32_MIN, INT32_MAX));
}

// newName is written only on Ok. "door" becomes "door.DAT", while "door.txt" stays as typed.
RenameCheck CheckRenameName(std::string_view typed, std::string& newName) {
  if (typed.empty()) return RenameCheck::Empty;
  if (typed.find_first_of(kBadNameCharacters) != std::string_view::npos) return RenameCheck::BadCharacter;
  newName = std::string(typed);
  if (newName.find('.') == std::string::npos) newName += ".DAT";
  return RenameCheck::Ok;
}

std::string BadFileNameMessage() {
  return "ファイル名には次の文字は使えません。 \n         \\ / , ; : * ? \" < > |";
}

std::string SelectedPathsText(const std::vector<std::string>& paths) {
  std::string s;
  for (const auto& p : paths) s += p + "|";
  if (!s.empty()) s += "|";
  return s;
}

std::string CopyNamesFromPathsText(std::string_view text) {
  // Paths are UTF-8 here, so no byte of a multibyte character equals '|'.
  std::string s(text);
  // The final pair must go before the replacement, or it would turn into two trailing blanks:
  // "a|b||" gives "a b".
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "||") == 0) s.resize(s.size() - 2);
  std::replace(s.begin(), s.end(), '|', ' ');
  return s;
}

// Taking off half a unit makes the rounding act as a cut: 2000 bytes are 1.953 KB, less 0.05 is
// 1.903, shown as "1.9KB" and not "2.0KB". Values just below 100 therefore do not show as
// "100.0KB". A megabyte here is 1000 KB of 1024 bytes. The max with 0 keeps tiny sizes from going
// negative, and the negated test also catches NaN.
std::string SelectionSizeText(double bytes) {
  if (!(bytes > 0)) return "0.0KB";
  const double k = bytes / 1024.0;
  if (k >= 1000) return Fixed(std::max(0.0, k / 1000 - 0.005), 2) + "MB";
  if (k >= 100) return std::to_string(static_cast<long long>(k)) + "KB";
  return Fixed(std::max(0.0, k - 0.05), 1) + "KB";
}

std::string SelectionStatusText(int count, double bytes) {
  if (count < 1) return {};
  return std::to_string(count) + " 個のファイルを選択 " + SelectionSizeText(bytes);
}

int SelectionIcon(int count) { return count <= 0 ? 0 : (count == 1 ? 1 : 2); }

}  // namespace orvix
