// CP932 <-> UTF-8 and the double-byte helpers over any bytes.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {
namespace {

constexpr const char* kName = "cp932_text";

// Strict check by lead byte: n is the number of trail bytes still to come and cp gathers the
// payload bits. C0 and C1 are refused as lead bytes because they could only spell values below
// 0x80, so the two-byte form needs no overlong test later.
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + n is the index of the last trail byte, so a sequence cut off by the end of the text
    // fails here before s[i + k] is read.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Refuses overlong forms, values above 0x10FFFF and surrogates. ED A0 80, for instance, has
    // well-formed trail bytes but gives 0xD, then 0x360, then 0xD800, and is refused.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

int Cp932Text(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);

  std::size_t replaced = 0;
  const std::string utf8 = cw::Cp932ToUtf8(s, &replaced);
  if (!IsUtf8(utf8)) Fault(kName, "decoding gives ill-formed UTF-8");
  const std::string back = cw::Utf8ToCp932(utf8);
  // Compares decoded texts, not back with s, because CP932 has duplicate codes for some characters
  // and the bytes may differ. Inputs with replacements are left out, as they have already lost
  // what they said.
  if (replaced == 0 && cw::Cp932ToUtf8(back) != utf8)
    Fault(kName, "a decoded text does not survive encoding");
  std::size_t qmarks = 0;
  // Here the raw input stands in for UTF-8, so the encoder also meets ill-formed sequences.
  const std::string encoded = cw::Utf8ToCp932(s, &qmarks);
  if (!IsUtf8(cw::Cp932ToUtf8(encoded))) Fault(kName, "an encoded text decodes ill-formed");

  // Walking character by character covers the text exactly once.
  std::size_t pos = 0, chars = 0;
  while (pos < s.size()) {
    const std::size_t next = cw::MbCharNext(s, pos);
    // This check comes first: it guarantees progress, so the loop ends, and it keeps pos + 1
    // inside the text for the two-byte case below.
    if (next <= pos || next > pos + 2 || next > s.size()) Fault(kName, "MbCharNext left the text");
    if (next - pos != cw::MbCharLength(s, pos)) Fault(kName, "MbCharLength disagrees");
    if (cw::MbCharPrev(s, next) != pos) Fault(kName, "MbCharPrev disagrees");
    if (next - pos == 2 && !cw::MbIsTrailByte(s, pos + 1)) Fault(kName, "trail byte not seen");
    if (cw::MbIsTrailByte(s, pos)) Fault(kName, "a character start seen as a trail byte");
    pos = next;
    ++chars;
  }
  if (chars != cw::MbCharCount(s)) Fault(kName, "MbCharCount disagrees");

  // The limits include ones beyond a short text, which is why len is checked against size as well.
  // An empty input uses 0 in place of size - 1, which would wrap around.
  for (std::size_t max : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, size / 2,
                          size > 0 ? size - 1 : 0, size}) {
    const std::size_t len = cw::MbSafeLength(s, max);
    if (len > max || len > size) Fault(kName, "MbSafeLength too long");
    // A cut at the very end has no byte after it to test, hence len < size.
    if (len < size && cw::MbIsTrailByte(s, len)) Fault(kName, "MbSafeLength cuts a character");
    if (cw::MbTruncate(s, max).size() != len) Fault(kName, "MbTruncate disagrees");
  }
  // The ninth byte is a guard: the callee is told the field has 8 bytes, so at most 7 are text,
  // the NUL lands at index 7 or earlier, and field[8] must still hold 0x55.
  char field[9];
  std::memset(field, 0x55, sizeof field);
  const std::size_t copied = cw::MbCopyToField(field, 8, s);
  if (copied > 7 || field[copied] != '\0' || field[8] != 0x55)
    Fault(kName, "MbCopyToField left its field");
  return 0;
}

}  // namespace cwfuzz
