/*
 * Cuts tokens out of a line, compares strings, classifies the bytes of Japanese text and hands out
 * fixed names by index. The tokenizer keeps its place in the caller's resume pointer and writes
 * NULs into the text, which must therefore be writable. Encoding detection scans forward and
 * settles on the first byte that decides.
 */
#include "common/geometry/str.h"

#include <cstring>

namespace {

// CP932 lead byte of a double-byte character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Single-byte katakana letter of CP932 (0xA6-0xDF; 0xA1-0xA5 are punctuation).
bool IsKanaLetter(unsigned char c) { return c >= 0xA6 && c <= 0xDF; }

}  // namespace

char* StrNextToken(char* text, char** resume) {
  if (!text) {
    if (resume) *resume = nullptr;
    return nullptr;
  }
  char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0' || *p == '\n') {
    // No token: resume on the newline or the terminating NUL.
    if (resume) *resume = p;
    return nullptr;
  }
  char* token = p;
  while (*p && *p != ' ' && *p != '\t' && *p != '\n') ++p;
  if (*p == ' ' || *p == '\t') {
    *p = '\0';
    if (resume) *resume = p + 1;
  } else if (*p == '\n') {
    *p = '\0';
    // Stays on the NUL just written instead of going past it, so the next call finds no token and
    // the line ends: "a b\nc" gives a and b.
    if (resume) *resume = p;
  } else {
    if (resume) *resume = p;
  }
  return token;
}

int StrEqual(const char* a, const char* b) {
  if (!a || !b) return a == b ? 1 : 0;
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

int StrIsPrefix(const char* a, const char* b) {
  // Comes before the test of b, so an empty prefix matches even a null b.
  if (!a || *a == '\0') return 1;
  if (!b) return 0;
  return std::strncmp(a, b, std::strlen(a)) == 0 ? 1 : 0;
}

int StrHasDoubleByte(const char* text) {
  if (!text) return 0;
  // No need to step by whole characters: a trail byte follows a lead byte, and the first lead byte
  // already ends the scan.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (IsLeadByte(*p)) return 1;
  return 0;
}

int StrHasKanaOrDoubleByte(const char* text) {
  if (!text) return 0;
  // The range starts at 0xA1, so single-byte punctuation counts too, unlike in IsKanaLetter.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if ((*p >= 0xA1 && *p <= 0xDF) || IsLeadByte(*p)) return 1;
  return 0;
}

int StrCheckUtf8Trail(const char* lead, int n) {
  if (!lead) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(lead);
  for (int i = 1; i <= n; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;  // also stops at the NUL
  return 1;
}

int StrDetectEncoding(const char* text) {
  if (!text) return STR_ENCODING_PLAIN;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (; *p; ++p) {
    unsigned char c = *p;
    if (c == 0x1B && p[1] == '$') return STR_ENCODING_JIS;
    if (c >= 0x81 && c <= 0x9F) return STR_ENCODING_SJIS;
    // These bytes decide nothing, so a text of single-byte katakana letters alone ends as plain.
    if (c < 0x80 || IsKanaLetter(c)) continue;
    int trail = 0;
    if (c >= 0xC0 && c <= 0xDF) trail = 1;
    else if (c >= 0xE0 && c <= 0xEF) trail = 2;
    else if (c >= 0xF0 && c <= 0xF7) trail = 3;
    else if (c >= 0xF8 && c <= 0xFB) trail = 4;
    else if (c >= 0xFC && c <= 0xFD) trail = 5;
    // 0xE6 0x97 0xA5 is accepted here: the lead asks for two trail bytes and both lie in
    // 0x80-0xBF.
    if (trail > 0 && StrCheckUtf8Trail(reinterpret_cast<const char*>(p), trail))
      return STR_ENCODING_UTF8;
    if (c >= 0xA1 && c <= 0xDF) return STR_ENCODING_EUC;
    // EUC second bytes start at 0xA1, so a lower next byte, as in 0xE0 0x40, points to Shift JIS.
    if (p[1] <= 0xA0) return STR_ENCODING_SJIS;
  }
  return STR_ENCODING_PLAIN;
}

const char* GetUnitName(int index) {
  static const char* const kNames[] = {"mm", "cm", "m", "km"};
  if (index < 0 || index >= 4) return "";
  return kNames[index];
}

const char* GetToolBarName(int index) {
  // CP932: 標準, 図形選択, レイヤグループ, レイヤ, 表示, 測定
  static const char* const kNames[] = {
      "\x95\x57\x8F\x80",
      "\x90\x7D\x8C\x60\x91\x49\x91\xF0",
      "\x83\x8C\x83\x43\x83\x84\x83\x4F\x83\x8B\x81\x5B\x83\x76",
      "\x83\x8C\x83\x43\x83\x84",
      "\x95\x5C\x8E\xA6",
      "\x91\xAA\x92\xE8",
  };
  if (index < 0 || index >= 6) return "";
  return kNames[index];
}
