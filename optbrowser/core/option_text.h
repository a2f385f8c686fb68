#pragma once
// The text of a JW_OPT option file as the program holds it, and the lines
// the option logic reads from it.
//
// A page file is CP932 text.  The editor works on Unicode, so a file is
// decoded losslessly: every byte sequence comes back byte for byte when the
// text is encoded again, whatever it holds (invalid double-byte pairs, stray
// lead bytes, NUL bytes, lone carriage returns, a final 0x1A).
//
//   OptionText t = DecodeOptionText(bytes);   // t.utf8 for the editor
//   ...
//   std::string back = EncodeOptionText(t);   // == bytes when unchanged
//
// Bytes that have no character of their own (a byte of an undecodable pair,
// a lead byte without a trail, 0x80, 0xA0, 0xFD-0xFF, NUL, and a carriage
// return that is not part of the file's line end) become one reserved code
// point each: U+F700 + the byte value.  Encoding turns those code points
// back into their bytes.
//
// The option logic never sees Unicode: it reads the text through a
// LineSource, line by line, as CP932 bytes cut to the reader's limit (255
// bytes for the symbol grid, 259 for the drag) without splitting a
// double-byte character.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

// The first reserved code point (U+F700 + byte, bytes 0x00-0xFF).
inline constexpr char32_t kRawByteBase = 0xF700;

enum class LineEnd : unsigned char { CrLf, Lf };

// A decoded option file.
struct OptionText {
  // UTF-8; lines separated by '\n' (a final '\n' when the file ends with a
  // line end).
  std::string utf8;
  // The file's line end: CR LF when every line end of the file is CR LF
  // (also when it has none), else LF (and every CR is a reserved byte).
  LineEnd lineEnd = LineEnd::CrLf;
  // The file ended with the end-of-file mark 0x1A (not part of utf8).
  bool eofMark = false;
};

// Lossless decoding and encoding of a whole file.
OptionText DecodeOptionText(std::string_view cp932);
std::string EncodeOptionText(const OptionText& text);

// One piece of text (no line-end handling): CP932 <-> UTF-8 with the
// reserved code points above.  Characters that CP932 cannot hold are
// written as '?' by the encoder; *replaced (when given) counts them.
std::string DecodeCp932Lossless(std::string_view cp932);
std::string EncodeCp932Lossless(std::string_view utf8, std::size_t* replaced = nullptr);

// Byte limits of the readers.
inline constexpr std::size_t kGridLineBytes = 255;
inline constexpr std::size_t kDragLineBytes = 259;

// The lines of the option text, as CP932 bytes without their line ends.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual int LineCount() const = 0;
  // Line i (0 <= i < LineCount()), at most maxBytes bytes, cut before a
  // double-byte character that would not fit.  Empty for an i out of range.
  virtual std::string Line(int i, std::size_t maxBytes) const = 0;
};

// A LineSource over CP932 lines held in memory.
class VectorLineSource : public LineSource {
 public:
  VectorLineSource() = default;
  explicit VectorLineSource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int LineCount() const override;
  std::string Line(int i, std::size_t maxBytes) const override;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Splits CP932 file bytes into lines: LF ends a line, a CR before it is
// dropped; a final line without a line end counts, an empty tail after
// the last line end does not; a final 0x1A is left out.
std::vector<std::string> SplitCp932Lines(std::string_view cp932);

// The lines of a decoded text as CP932 (what an editor showing it holds).
std::vector<std::string> LinesOfText(const OptionText& text);

// One editor line (UTF-8, no line end) as the LineSource gives it: encoded
// losslessly, a final carriage return dropped, cut to maxBytes.
std::string Cp932LineOfUtf8(std::string_view utf8Line, std::size_t maxBytes);

// Cuts a CP932 line to maxBytes without splitting a double-byte character.
std::string CutLine(std::string_view cp932, std::size_t maxBytes);

}  // namespace orvix
