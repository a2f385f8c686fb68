#pragma once
// Double-byte character helpers for CP932 byte strings.
//
// A CP932 text is a sequence of characters of one or two bytes.  A byte in
// 0x81-0x9F or 0xE0-0xFC starts a double-byte character and takes the next
// byte with it, whatever that byte is (as the Windows code-page functions
// do); every other byte is a character of its own, among them the
// single-byte (half-width) katakana 0xA1-0xDF.  A lead byte that is the
// last byte of the text stands alone.  Because trail bytes overlap both the
// ASCII and the lead-byte ranges, character boundaries are always found by
// walking from the start of the text.
#include <cstddef>
#include <string>
#include <string_view>

namespace cw {

// Lead byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
constexpr bool IsDBCSLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool IsDBCSLeadByte(char c) { return IsDBCSLeadByte(static_cast<unsigned char>(c)); }

// Single-byte (half-width) katakana and its punctuation: 0xA1-0xDF.
constexpr bool IsKanaByte(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }
constexpr bool IsKanaByte(char c) { return IsKanaByte(static_cast<unsigned char>(c)); }

// Bytes of the character that starts at pos: 2 for a lead byte followed by
// another byte, 1 otherwise, 0 at or past the end.
std::size_t MbCharLength(std::string_view s, std::size_t pos);

// Start of the character after the one at pos (never past s.size()).
std::size_t MbCharNext(std::string_view s, std::size_t pos);

// Start of the character before pos (0 when pos is 0).  pos may point into
// the middle of a character; the result is always a character start below
// pos.  Walks from the start of the text.
std::size_t MbCharPrev(std::string_view s, std::size_t pos);

// True when the byte at pos is the second byte of a double-byte character.
bool MbIsTrailByte(std::string_view s, std::size_t pos);

// The longest prefix of s, in bytes, that is at most max_bytes long and does
// not cut a double-byte character.
std::size_t MbSafeLength(std::string_view s, std::size_t max_bytes);

// s cut to at most max_bytes without splitting a double-byte character.
std::string MbTruncate(std::string_view s, std::size_t max_bytes);

// Copies s into a fixed field of field_size bytes: at most field_size - 1
// bytes, cut on a character boundary, then NUL; the rest of the field is
// zero-filled so that file images are deterministic.  Nothing is written
// when field_size is 0.  Returns the number of text bytes copied.
std::size_t MbCopyToField(char* field, std::size_t field_size, std::string_view s);

template <std::size_t N>
std::size_t MbCopyToField(char (&field)[N], std::string_view s) {
  return MbCopyToField(field, N, s);
}

// Number of characters (not bytes) in s.
std::size_t MbCharCount(std::string_view s);

}  // namespace cw
