#pragma once
// CP932 (Windows Japanese, "Shift_JIS" as Windows writes it) <-> UTF-8.
//
// Texts inside the program are CP932 byte strings exactly as the files hold
// them; these two functions are the only way across to UTF-8 (Qt strings,
// file paths, settings, D-Bus).  They use glibc's iconv "CP932" table, which
// includes the NEC and IBM extension rows (①, ㈱, 髙 ...), the half-width
// katakana 0xA1-0xDF and the user-defined area 0xF040-0xF9FC (mapped to the
// private-use area U+E000-U+E757).  0x5C and 0x7E stay the ASCII backslash
// and tilde.
//
// Replacement rules (no input ever fails or crashes):
//  - Cp932ToUtf8: bytes that are not CP932 become U+FFFD.  A lead byte
//    (0x81-0x9F, 0xE0-0xFC) with a second byte in 0x40-0x7E or 0x80-0xFC is
//    one character: when the table has no such character the pair becomes
//    one U+FFFD.  A lead byte followed by any other byte becomes U+FFFD alone
//    and decoding goes on at that byte (so a line end or an ASCII character
//    after a broken lead byte survives).  A lead byte at the very end, and
//    the single bytes 0x80, 0xA0 and 0xFD-0xFF, also become U+FFFD.  A NUL
//    byte is kept as U+0000.
//  - Utf8ToCp932: a character CP932 cannot hold becomes one '?' (0x3F).  An
//    ill-formed UTF-8 sequence becomes one '?' per offending byte.
// Both functions are thread-safe.
#include <cstddef>
#include <string>
#include <string_view>

namespace cw {

// The replacement characters of the rules above.
inline constexpr char kCp932Replacement = '?';
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";  // U+FFFD

// Decodes CP932 bytes to UTF-8.  *replaced (when given) receives the number
// of U+FFFD characters put in for invalid input.
std::string Cp932ToUtf8(std::string_view cp932, std::size_t* replaced = nullptr);

// Encodes UTF-8 to CP932.  *replaced (when given) receives the number of
// '?' put in for characters CP932 lacks or ill-formed input.
std::string Utf8ToCp932(std::string_view utf8, std::size_t* replaced = nullptr);

}  // namespace cw
