#pragma once
// Pieces of the DXF group layer that stand alone: number parsing as the
// text format writes it, the value type of a binary group code, and the
// text-encoding helpers.
#include <string>
#include <string_view>

namespace tv {

// Value kinds of binary groups.
enum class DxfValueKind { None, String, Real, Int16, Int32, Int64, Byte, Chunk };

// The value kind of group code c in a binary file; None for codes no
// table holds (the file is taken to end there).
DxfValueKind DxfBinaryKind(int code);

// The number at the start of s after blanks, like the C library's atof and
// atol but locale-free; 0 when none.  Non-finite values read as 0.
double DxfParseReal(std::string_view s);
long DxfParseInt(std::string_view s);
// Both of the above from one text in one pass where it is a plain decimal.
void DxfParseRealInt(std::string_view s, double* real, long* integer);

// A text holding only well-formed UTF-8 with at least one non-ASCII
// character.
bool DxfIsUtf8NonAscii(std::string_view s);
// Code page 1252 bytes to UTF-8.
std::string DxfCp1252ToUtf8(std::string_view s);
// Replaces "\U+XXXX" escapes by the UTF-8 of the code point; false when
// there was none (out untouched).
bool DxfDecodeUnicodeEscapes(std::string_view s, std::string* out);
// A string value of the file as a CP932 model text.  encoding: 0 CP932
// (values that are valid UTF-8 with non-ASCII characters are taken as
// UTF-8), 1 code page 1252, 2 UTF-8.
std::string DxfValueToCp932(std::string_view s, int encoding);

// The file encoding of $DWGCODEPAGE and $ACADVER: 0 CP932, 1 code page
// 1252, 2 UTF-8.
int DxfEncodingOf(std::string_view codePage, std::string_view acadVer);

// Whether the text values of a file that declares code page 1252 are in
// fact CP932, as many exporters write Japanese names under the default
// "ANSI_1252": every non-ASCII value that is not UTF-8 must be valid CP932
// text, and its double-byte characters must look Japanese rather than
// Western (a pair whose second byte is non-ASCII too, or whose first byte
// 1252 leaves undefined, against an accented small letter followed by an
// ASCII letter).  data is the whole file, read from byte from on in
// groupMode (0 text, 1 and 2 binary).
bool DxfLooksCp932(std::string_view data, std::size_t from, int groupMode);
// The same judgement over a list of values.
bool DxfValuesLookCp932(const std::string_view* values, std::size_t count);

}  // namespace tv
