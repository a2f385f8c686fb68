#include "browser/preview/pv_text.h"

#include <fstream>

#include "browser/preview/pv_plain_file.h"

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

std::string ReadTextFile(const std::filesystem::path& path, int paneHeight) {
  if (!PvIsPlainFile(path)) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const int limit = paneHeight / 14;
  int count = 0;
  std::string out, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (StrDetectKanjiCode(line.c_str()) > 1) return {};
    for (char& ch : line)
      if (ch == '\t') ch = ' ';
    out += line;
    out += '\n';
    if (++count > limit) break;
  }
  return out;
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
