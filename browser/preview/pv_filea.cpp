/*
 * Serves a file front to back through a block buffer. Take hands out single bytes and refills the
 * buffer once pos_ reaches held_; the byte, line and number readers all draw on it, so they share
 * one position. SeekTo and Rewind move the underlying file and empty the buffer together, since
 * bytes left in it would otherwise still be served.
 */
#include "browser/preview/pv_filea.h"

#include <cstring>

namespace lm {

bool CFileA::Take(std::uint8_t* b) {
  if (pos_ >= held_) {
    // A refill that yields nothing leaves held_ at 0, so a further call tries Read again.
    held_ = Read(buf_, sizeof buf_);
    if (held_ == 0) return false;
    pos_ = 0;
  }
  *b = buf_[pos_++];
  return true;
}

bool CFileA::Peek(std::uint8_t* b) {
  if (!Take(b)) return false;
  // A successful Take leaves pos_ at 1 or more, so this step back stays inside the buffer even
  // right after a refill.
  --pos_;
  return true;
}

std::uint32_t CFileA::ReadBytes(void* dst, std::uint32_t n) {
  auto* out = static_cast<std::uint8_t*>(dst);
  std::uint32_t i = 0;
  for (; i < n; ++i)
    if (!Take(out + i)) break;
  return i;
}

std::uint32_t CFileA::Skip(std::uint32_t n) {
  std::uint32_t i = 0;
  std::uint8_t b;
  for (; i < n; ++i)
    if (!Take(&b)) break;
  return i;
}

std::uint32_t CFileA::ReadLine(char* dst, std::uint32_t max) {
  std::uint32_t i = 0, stored = 0;
  std::uint8_t b;
  while (i < max) {
    if (!Take(&b)) break;
    if (b == '\r' || b == '\n') {
      // With "ab\r\ncd" the first call stops at the carriage return and returns 2; the next passes
      // over the line feed and returns 3 for "cd".
      if (i == 0 && stored == 0) {
        ++i;
        continue;
      }
      break;
    }
    dst[stored++] = static_cast<char>(b);
    ++i;
  }
  dst[stored] = '\0';
  // The count: bytes consumed for the line (a passed-over leading line end
  // included), never more than max.
  return i;
}

std::uint32_t CFileA::ReadLineNL(char* dst, std::uint32_t max) {
  std::uint32_t i = 0, stored = 0;
  std::uint8_t b;
  bool ended = false;
  if (afterCr_) {
    afterCr_ = false;
    if (Peek(&b) && b == '\n') {
      Take(&b);
      ++i;
    }
  }
  while (i < max) {
    if (!Take(&b)) break;
    if (b == '\r') {
      afterCr_ = true;
      ended = true;
      break;
    }
    if (b == '\n') {
      ended = true;
      break;
    }
    dst[stored++] = static_cast<char>(b);
    ++i;
  }
  if (ended && i == 0) i = 1;
  dst[stored++] = '\n';
  dst[stored] = '\0';
  return i;
}

std::uint64_t CFileA::SeekTo(std::int32_t pos, unsigned from) {
  held_ = 0;
  pos_ = 9999;
  return Seek(static_cast<std::int64_t>(pos), from);
}

void CFileA::Rewind() {
  SeekToBegin();
  held_ = 0;
  pos_ = 9999;
}

std::uint16_t CFileA::ReadWordBE() {
  std::uint8_t b[2];
  // A short read gives the same value as a stored 0xFFFF.
  if (ReadBytes(b, 2) < 2) return 0xFFFF;
  return static_cast<std::uint16_t>(b[0] * 256 + b[1]);
}

std::uint16_t CFileA::ReadWordLE() {
  std::uint8_t b[2];
  if (ReadBytes(b, 2) < 2) return 0xFFFF;
  return static_cast<std::uint16_t>(b[1] * 256 + b[0]);
}

std::uint32_t CFileA::ReadDWordBE() {
  std::uint8_t b[4];
  if (ReadBytes(b, 4) < 4) return 0xFFFFFFFFu;
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t CFileA::ReadDWordLE() {
  std::uint8_t b[4];
  if (ReadBytes(b, 4) < 4) return 0xFFFFFFFFu;
  return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
}

std::string FileReadCountedString(CFileA& file) {
  std::uint8_t len[2];
  if (file.ReadBytes(len, 2) < 2) return {};
  // Lengths from 0x8000 up turn negative here and give an empty string, with none of their bytes
  // consumed.
  const std::int16_t n = static_cast<std::int16_t>(len[0] | (len[1] << 8));
  if (n < 1) return {};
  std::string s(static_cast<std::size_t>(n), '\0');
  // Shortened to the bytes really read, then to the first NUL; the file stays past everything
  // read.
  s.resize(file.ReadBytes(s.data(), static_cast<std::uint32_t>(n)));
  s.resize(std::strlen(s.c_str()));
  return s;
}

}  // namespace lm
