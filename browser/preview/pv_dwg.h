#pragma once
// The preview image a DWG file carries: its version code and the
// device-independent bitmap of its image section.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lm {

struct PvDib {
  int width = 0;
  int height = 0;  // rows are stored bottom-up
  std::uint16_t bits = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB as stored (blue, green, red, reserved)
  std::vector<std::uint8_t> pixels;  // DibStride(bits, width) x height
  bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  // The image as 0xFFRRGGBB pixels, top row first (width x height).
  std::vector<std::uint32_t> ToArgb() const;
};

// Bytes per row: whole bytes of the pixels, rounded up to a multiple of 4.
int DibStride(std::uint16_t bits, int width);

struct PvDwgProbe {
  std::string version;  // "AC1018" ...; empty when the file has none
  int number = 0;  // the digits after "AC"
  PvDib image;  // empty when none was read
};

// Reads the version code and, with readImage and a version of 1012 or
// later, the embedded image.  Only uncompressed images of 1, 4, 8, 16, 24
// or 32 bits, 1..8192 pixels a side, with at most 256 palette entries and
// their data inside the file are taken.  On a black background pure black
// and pure white palette entries change places.
PvDwgProbe ReadDwgImage(const std::filesystem::path& path, bool readImage, bool blackBackground);

}  // namespace lm
