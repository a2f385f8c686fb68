#include "browser/preview/pv_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>

#include "browser/preview/pv_plain_file.h"
#include "platform/regular_file.h"

namespace lm {

int StrDetectKanjiCode(const char* text) {
  if (!text) return 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned c = p[0], d = p[1];
    if (c == 0x1B && d == '$') return 4;
    if (c < 0x80) continue;
    if (c >= 0x81 && c <= 0x9F) return 1;
    if (c >= 0xA1 && c <= 0xDF) continue;  // half-width katakana in CP932
    if (d <= 0xA0) return 1;
  }
  return 0;
}

namespace {

// The most of one line a pane shows: a longer line is cut here (at the start
// of a character) and the rest of it is read over.
constexpr std::size_t kTextLineBytes = 1024;
// What the preview reads besides the lines it keeps: empty lines and the
// rest of lines that are too long.  The file is read no further.
constexpr std::uint64_t kTextSkipBytes = 64 * 1024;

// Whether text[0, n) is UTF-8, a sequence cut off at n allowed.
bool LooksUtf8(const unsigned char* text, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const unsigned c = text[i];
    std::size_t more = 0;
    if (c < 0x80) more = 0;
    else if (c >= 0xC2 && c <= 0xDF) more = 1;
    else if (c >= 0xE0 && c <= 0xEF) more = 2;
    else if (c >= 0xF0 && c <= 0xF4) more = 3;
    else return false;
    for (std::size_t k = 1; k <= more && i + k < n; ++k)
      if ((text[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// Cuts a line longer than n bytes to at most n, never inside a character:
// of UTF-8 when the line reads as UTF-8, else of CP932.
void CutLine(std::string& line, std::size_t n) {
  if (line.size() <= n) return;
  const auto* b = reinterpret_cast<const unsigned char*>(line.data());
  std::size_t cut = n;
  if (LooksUtf8(b, n)) {
    while (cut > 0 && (b[cut] & 0xC0) == 0x80) --cut;
  } else {
    std::size_t i = 0;
    while (i < n) {
      const unsigned c = b[i];
      const std::size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
      if (i + width > n) break;
      i += width;
    }
    cut = i;
  }
  line.resize(cut);
}

}  // namespace

std::string ReadTextFile(const std::filesystem::path& path, int paneHeight, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) return {};
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || static_cast<std::uint64_t>(st.st_size) > kPvMaxInputBytes) {
    // Larger than a preview reads: not read at all, and marked.
    if (tooLarge) *tooLarge = stated;
    ::close(fd);
    return {};
  }
  const int limit = std::max(0, paneHeight / 14);
  const std::uint64_t budget = std::uint64_t(limit + 1) * (kTextLineBytes + 2) + kTextSkipBytes;
  std::uint64_t taken = 0;
  int count = 0;
  std::string out, line;
  bool cut = false;  // the line in hand was cut; its rest is read over
  // 1: enough lines, -1: a line in EUC-JP or JIS (nothing is shown), 0: on.
  auto endLine = [&]() {
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    cut = false;
    // A line ends at a NUL byte, as the text the pane draws does.
    if (const auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    if (line.empty()) return 0;
    if (StrDetectKanjiCode(line.c_str()) > 1) return -1;
    for (char& ch : line)
      if (ch == '\t') ch = ' ';
    out += line;
    out += '\n';
    line.clear();
    return ++count > limit ? 1 : 0;
  };
  char block[4096];
  int end = 0;
  while (end == 0 && taken < budget) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, budget - taken));
    const ssize_t n = ::read(fd, block, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    taken += static_cast<std::uint64_t>(n);
    for (ssize_t i = 0; i < n && end == 0; ++i) {
      const char ch = block[i];
      if (ch == '\n') {
        end = endLine();
      } else if (!cut) {
        line.push_back(ch);
        if (line.size() > kTextLineBytes) {
          CutLine(line, kTextLineBytes);
          cut = true;
        }
      }
    }
  }
  // The last line: ended by the end of the file, or by what the preview reads.
  if (end == 0) end = endLine();
  ::close(fd);
  return end < 0 ? std::string() : out;
}

std::vector<unsigned char> FsReadFileHead(const std::filesystem::path& path) {
  if (!PvIsPlainFile(path)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<unsigned char> head(2048, 0);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  if (in.bad()) return {};
  return head;
}

}  // namespace lm
