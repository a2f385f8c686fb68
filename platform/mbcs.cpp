#include "platform/mbcs.h"

#include <cstring>

namespace cw {

std::size_t MbCharLength(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  if (IsDBCSLeadByte(s[pos]) && pos + 1 < s.size()) return 2;
  return 1;
}

std::size_t MbCharNext(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  return pos + MbCharLength(s, pos);
}

std::size_t MbCharPrev(std::string_view s, std::size_t pos) {
  if (pos > s.size()) pos = s.size();
  std::size_t i = 0;
  std::size_t prev = 0;
  while (i < pos) {
    prev = i;
    i += MbCharLength(s, i);
  }
  return prev;
}

bool MbIsTrailByte(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return false;
  std::size_t i = 0;
  while (i < pos) {
    const std::size_t len = MbCharLength(s, i);
    if (i + len > pos) return true;  // pos is inside the character at i
    i += len;
  }
  return false;
}

std::size_t MbSafeLength(std::string_view s, std::size_t max_bytes) {
  if (max_bytes >= s.size()) {
    // The whole text fits; only a lone lead byte at the end could be the
    // first half of a character, and it stands alone, so keep it.
    return s.size();
  }
  std::size_t i = 0;
  while (i < max_bytes) {
    const std::size_t len = MbCharLength(s, i);
    if (i + len > max_bytes) break;
    i += len;
  }
  return i;
}

std::string MbTruncate(std::string_view s, std::size_t max_bytes) {
  return std::string(s.substr(0, MbSafeLength(s, max_bytes)));
}

std::size_t MbCopyToField(char* field, std::size_t field_size, std::string_view s) {
  if (field == nullptr || field_size == 0) return 0;
  const std::size_t n = MbSafeLength(s, field_size - 1);
  if (n > 0) std::memcpy(field, s.data(), n);
  std::memset(field + n, 0, field_size - n);
  return n;
}

std::size_t MbCharCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += MbCharLength(s, i)) ++count;
  return count;
}

}  // namespace cw
