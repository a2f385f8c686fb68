#pragma once
// The browser's buffered forward reader over a file: raw bytes, text lines
// and 16- and 32-bit numbers in either byte order, through a 4096-byte
// buffer.  Read only, no progress.  (The drawing program's buffered file of
// the same name is a different class in namespace cw.)
#include <cstdint>
#include <string>

#include "platform/filea.h"

namespace lm {

class CFileA : public cw::CFile {
 public:
  CFileA() = default;

  // Up to n bytes; fewer only at the end of the file.
  std::uint32_t ReadBytes(void* dst, std::uint32_t n);
  std::uint32_t Skip(std::uint32_t n);
  // One text line without its end into dst (max + 1 bytes, NUL-terminated).
  // A line end met before any byte is passed over but counted; 0 only at
  // the end of the file.
  std::uint32_t ReadLine(char* dst, std::uint32_t max);
  // One line with "\n" appended (dst holds max + 2 bytes).  A line feed
  // directly after a carriage return belongs to it and is dropped; an empty
  // line counts 1; 0 with the text "\n" at the end of the file.
  std::uint32_t ReadLineNL(char* dst, std::uint32_t max);
  std::uint64_t SeekTo(std::int32_t pos, unsigned from = begin);
  void Rewind();
  std::uint16_t ReadWordBE();
  std::uint16_t ReadWordLE();
  std::uint32_t ReadDWordBE();
  std::uint32_t ReadDWordLE();
  std::uint16_t ReadWord(bool littleEndian) { return littleEndian ? ReadWordLE() : ReadWordBE(); }
  std::uint32_t ReadDWord(bool littleEndian) { return littleEndian ? ReadDWordLE() : ReadDWordBE(); }

 private:
  bool Take(std::uint8_t* b);
  bool Peek(std::uint8_t* b);

  std::uint64_t held_ = 0;
  std::uint64_t pos_ = 9999;
  bool afterCr_ = false;  // the last line of ReadLineNL ended with a carriage return
  std::uint8_t buf_[4096] = {};
};

// A 16-bit little-endian length and that many bytes, cut at the first NUL;
// empty for a length below 1.
std::string FileReadCountedString(CFileA& file);

}  // namespace lm
