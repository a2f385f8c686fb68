/*
 * Copies a TiffShape into libtiff tags, sizes one row buffer and writes it once per line from top
 * to bottom before closing the file. The tags must be set first, because TIFFScanlineSize computes
 * the row size from them.
 */
#pragma once
// Small TIFFs written with libtiff for the image tests.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tifftest {

struct TiffShape {
  std::uint32_t w = 64, h = 32;
  int bits = 1, samples = 1, photometric = 0;
  bool dpi = true;
  int compression = COMPRESSION_NONE;
};

// A TIFF with a diagonal of black pixels.
inline void WriteTiff(const std::filesystem::path& path, const TiffShape& s) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
  if (s.dpi) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  const tmsize_t scan = TIFFScanlineSize(t);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(scan));
  for (std::uint32_t y = 0; y < s.h; ++y) {
    std::fill(row.begin(), row.end(), 0);
    // The leftmost pixel is the highest bit: row 10 sets byte 1 to 0x80 >> 2 = 0x20. With
    // photometric 0, a set bit is black. Rows beyond the width, and other bit depths, stay all
    // zero.
    if (s.bits == 1 && y < s.w) row[y / 8] = static_cast<std::uint8_t>(0x80 >> (y % 8));
    ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
  }
  TIFFClose(t);
}

}  // namespace tifftest
