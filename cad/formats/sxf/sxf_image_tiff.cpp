/*
 * Turns a bi-level TIFF file into the packed bitmap of an image record. The open is set up with a
 * handler that counts messages, then the tags are checked in turn, each failure returning its own
 * message id. Rows are decoded one at a time into a line buffer and copied into a picture with
 * wider row alignment. The bits beyond the image width are then cleared, and the record is filled
 * last, so an early return leaves it as it was.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "cad/formats/sxf/sxf_image.h"
#include "platform/tiff_library.h"

// The TIFF reader of the scanned-plan image, on its own so that it can be
// checked alone under the sanitizers.

namespace tv {

namespace {

namespace fs = std::filesystem;

// libtiff's messages of one open, kept instead of printed.
int QuietHandler(TIFF*, void* user, const char*, const char*, va_list) {
  ++*static_cast<int*>(user);
  return 1;  // handled
}

// Closes the handle on every return path after the open; a null handle is skipped.
struct TiffCloser {
  const cw::TiffCalls& tiff;
  TIFF* t;
  ~TiffCloser() {
    if (t) tiff.TIFFClose(t);
  }
};

// Rounds up to whole 32-bit words: width 32 gives 4 bytes, width 33 gives 8.
std::size_t RowBytes(int width) { return static_cast<std::size_t>((width + 31) / 32) * 4; }

}  // namespace

int SxfImageLoadTiff(const fs::path& path, tagSXFIMAGE* image) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return kSxfImageCannotOpen;
  const cw::TiffCalls* tiff = cw::Tiff();
  if (!tiff) return kSxfImageCannotOpen;
  // Declared before the TIFF handle so that it outlives it: the handlers hold its address and may
  // still run during reads and the close.
  int messages = 0;
  TIFFOpenOptions* opts = tiff->TIFFOpenOptionsAlloc();
  if (!opts) return kSxfImageNoMemory;
  tiff->TIFFOpenOptionsSetErrorHandlerExtR(opts, QuietHandler, &messages);
  tiff->TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietHandler, &messages);
  // Bounds libtiff's own allocations on hostile tag values.
  tiff->TIFFOpenOptionsSetMaxSingleMemAlloc(opts, 256 * 1024 * 1024);
  TiffCloser tif{*tiff, tiff->TIFFOpenExt(path.c_str(), "r", opts)};
  tiff->TIFFOpenOptionsFree(opts);
  if (!tif.t) return kSxfImageCannotOpen;

  std::uint16_t bits = 0, samples = 0, photometric = 0xFFFF;
  // Photometric 0 means that zero is white, so set bits are already black and need no inversion.
  if (!tiff->TIFFGetField(tif.t, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 1 ||
      !tiff->TIFFGetField(tif.t, TIFFTAG_SAMPLESPERPIXEL, &samples) || samples != 1 ||
      !tiff->TIFFGetField(tif.t, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != 0)
    return kSxfImageNotMono;
  float xres = 0;
  if (!tiff->TIFFGetField(tif.t, TIFFTAG_XRESOLUTION, &xres) || !std::isfinite(xres) || !(xres > 0))
    return kSxfImageNoDpi;
  double dpi = xres;
  std::uint16_t unit = RESUNIT_INCH;
  // Without a unit tag the value counts as dots per inch; 100 per centimetre becomes 254.
  if (tiff->TIFFGetField(tif.t, TIFFTAG_RESOLUTIONUNIT, &unit) && unit == RESUNIT_CENTIMETER) dpi *= 2.54;
  std::uint32_t w = 0, h = 0;
  if (!tiff->TIFFGetField(tif.t, TIFFTAG_IMAGEWIDTH, &w) || !tiff->TIFFGetField(tif.t, TIFFTAG_IMAGELENGTH, &h) ||
      w == 0 || h == 0)
    return kSxfImageNoSize;
  const std::uint32_t longer = std::max(w, h), shorter = std::min(w, h);
  if (longer > static_cast<std::uint32_t>(kSxfImageLongSide) ||
      shorter > static_cast<std::uint32_t>(kSxfImageShortSide))
    return kSxfImageTooLarge;
  // Scanline reading works on strips only.
  if (tiff->TIFFIsTiled(tif.t)) return kSxfImageBadLine;

  const int width = static_cast<int>(w), height = static_cast<int>(h);
  const std::size_t rowBytes = RowBytes(width);
  const tmsize_t scan = tiff->TIFFScanlineSize(tif.t);
  if (scan <= 0 || static_cast<std::size_t>(scan) < (static_cast<std::size_t>(width) + 7) / 8)
    return kSxfImageBadLine;
  std::vector<std::uint8_t> picture, line;
  try {
    picture.assign(rowBytes * static_cast<std::size_t>(height), 0);
    line.assign(static_cast<std::size_t>(scan), 0);
  } catch (const std::bad_alloc&) {
    return kSxfImageNoMemory;
  }
  const std::size_t copy = std::min(rowBytes, static_cast<std::size_t>(scan));
  for (int r = 0; r < height; ++r) {
    if (tiff->TIFFReadScanline(tif.t, line.data(), static_cast<std::uint32_t>(r), 0) < 0)
      return kSxfImageBadLine;
    std::memcpy(picture.data() + rowBytes * static_cast<std::size_t>(r), line.data(), copy);
  }
  // Padding bits past the last pixel stay white.
  if (width % 8) {
    // Width 13 leaves 5 pixels in the last byte, so the mask is 0xF8.
    const std::uint8_t mask = static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    for (int r = 0; r < height; ++r)
      picture[rowBytes * static_cast<std::size_t>(r) + static_cast<std::size_t>(width / 8)] &= mask;
  }
  // Clears the whole bytes after the last pixel, which a longer scanline may have filled: for
  // width 13, bytes 2 and 3.
  for (int r = 0; r < height; ++r)
    std::memset(picture.data() + rowBytes * static_cast<std::size_t>(r) + (width + 7) / 8, 0,
                rowBytes - static_cast<std::size_t>((width + 7) / 8));
  image->bits = std::move(picture);
  image->pixelWidth = width;
  image->pixelHeight = height;
  image->resolution = dpi;
  return 0;
}

}  // namespace tv
