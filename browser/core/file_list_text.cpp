/*
 * Builds printable text lines from list rows and collects the sub-folders to print after a folder.
 * Widths are measured one UTF-8 character at a time: SeqLen finds the character's bytes, CharWidth
 * its places, and the cutting and padding helpers work on those places instead of bytes. The
 * folder order comes from a recursive walk that shares one set of device and inode pairs, so that
 * a folder is listed once.
 */
#include "browser/core/file_list_text.h"

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <utility>

#include "platform/cp932.h"

namespace lm {
namespace {

// Length of the UTF-8 sequence starting at s[i].
std::size_t SeqLen(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  if (i + n > s.size()) n = s.size() - i;
  // A broken sequence ends before the first byte that does not continue it. The result is at least
  // 1, which keeps the callers' loops moving on bad text.
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
  return n;
}

// Places of one character: its bytes in the Japanese code page; a character
// the code page lacks takes one place, or two when it is a wide one.
int CharWidth(const std::string& s, std::size_t i, std::size_t len) {
  if (len == 1) return 1;
  std::size_t replaced = 0;
  // A half-width kana has three bytes in UTF-8 but one in the code page, so it takes one place.
  const std::string b = cw::Utf8ToCp932(std::string_view(s).substr(i, len), &replaced);
  if (replaced == 0) return static_cast<int>(b.size());
  return len >= 3 && static_cast<unsigned char>(s[i]) >= 0xE1 ? 2 : 1;
}

// The longest head of s that takes at most n places.
std::string Head(const std::string& s, int n) {
  std::size_t i = 0;
  int used = 0;
  while (i < s.size()) {
    const std::size_t len = SeqLen(s, i);
    const int w = CharWidth(s, i, len);
    // A full-width character that would straddle the limit is left out: with n = 3, two of them
    // give a head of 2 places, and PadRight fills the third.
    if (used + w > n) break;
    used += w;
    i += len;
  }
  return s.substr(0, i);
}

std::string PadRight(std::string s, int width) {
  const int w = ListTextWidth(s);
  if (w < width) s.append(static_cast<std::size_t>(width - w), ' ');
  return s;
}

std::string PadLeft(std::string s, int width) {
  const int w = ListTextWidth(s);
  if (w < width) s.insert(0, static_cast<std::size_t>(width - w), ' ');
  return s;
}

void Walk(const std::string& folder, std::set<std::pair<dev_t, ino_t>>& seen, std::vector<std::string>& out) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  // Sub-folders are gathered first and the directory closed before descending, so deep trees do
  // not hold a handle open per level.
  std::vector<std::string> subs;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    struct stat st {};
    const std::string path = folder + name;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;  // links are not followed
    if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
    subs.push_back(path + '/');
  }
  closedir(d);
  for (const std::string& s : subs) {
    out.push_back(s);
    Walk(s, seen, out);
  }
}

}  // namespace

int ListTextWidth(const std::string& utf8) {
  int w = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t len = SeqLen(utf8, i);
    w += CharWidth(utf8, i, len);
    i += len;
  }
  return w;
}

std::vector<std::string> FileListLines(const std::vector<ListTextRow>& rows, const ListTextColumns& columns) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  const auto& f = columns.flags;
  auto w = columns.widths;
  // Clamped so that a stray setting can neither give a negative width nor demand huge padding.
  for (int& x : w) x = x < 0 ? 0 : x > 1024 ? 1024 : x;
  int serial = 0;
  for (const ListTextRow& row : rows) {
    const ListTextRow& t = row;
    std::string line;
    if (f[0]) line += PadLeft(std::to_string(++serial), w[0]) + ' ';
    // Item i of flags and widths is t[i - 1], because the serial number has no text in the row.
    line += PadRight(t[0], w[1]) + ' ';
    if (f[2]) line += PadLeft(t[1], w[2] + 1) + ' ';
    if (f[3]) line += t[2] + ' ';
    if (f[4]) line += PadRight(t[3], 4) + ' ';
    if (f[5]) line += PadRight(Head(t[4], w[5]), w[5]) + ' ';
    if (f[6]) line += PadRight(Head(t[5], w[6]), w[6]) + ' ';
    if (f[7]) line += Head(t[6], w[7]);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> SubfolderListOrder(const std::string& folder) {
  std::vector<std::string> out;
  std::string f = folder;
  if (f.empty()) return out;
  if (f.back() != '/') f += '/';
  std::set<std::pair<dev_t, ino_t>> seen;
  struct stat st {};
  // The starting folder counts as seen, so a mount of it further down is not listed again.
  if (stat(f.c_str(), &st) == 0) seen.insert({st.st_dev, st.st_ino});
  Walk(f, seen, out);
  return out;
}

}  // namespace lm
