#pragma once
// Pictures of the drawing as files: the export options ("Papers" keys of
// the image page), the picture size of each mode, and the encoders of a
// rendered picture as a device-independent bitmap (BMP file), JPEG and GIF.
#include <cstdint>
#include <string>
#include <vector>

#include "common/geometry/geo.h"

namespace tv {

struct ImageExportOptions {
  int mode = 0;  // "Export_Image": 0 what the window shows, 1 longer side in pixels, 2 dpi
  int pixels = 800;  // "Export_Pixcel": 32-3840
  int dpi = 96;  // "Export_Dpi": 72-400
  int jpegQuality = 2;  // "Jpeg_Quality": index 0-3, libjpeg quality index * 25 + 25
  int monochrome = 0;  // "Image_Color": 1 monochrome (mode 2)
  int emfColour = 0;  // "Emf_Color": 0 as they are, 1 white drawn black, 2 all black
};

// Pixels per metre of a resolution: 15746 at 400 dpi, otherwise the
// rounding of dpi / 0.0254 made even.
int PixelsPerMetre(int dpi);

struct ImageSize {
  int width = 0;
  int height = 0;
  tagBLINE world{};  // the drawing rectangle the picture covers
  int resolution = 0;  // pixels per metre; 0 none
};
// The picture size of modes 1 and 2.  paperInWindow: the whole paper shows
// in the window (mode 1 then takes the paper, else the window); window:
// the view's world window; clientW/H: the view's client size.
ImageSize ExportImageSize(const ImageExportOptions& o, const tagBLINE& paperFrame,
                          bool paperInWindow, const tagBLINE& window, int clientW, int clientH);

// Whether a picture of w x h pixels of 4 bytes may be allocated (checked
// in 64 bits against a limit of 2 GiB).
bool PictureSizeAllowed(std::int64_t w, std::int64_t h);

// A rendered picture: rows top-down, pixels 0x00RRGGBB.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)] & 0xFFFFFFu;
  }
};

// The packed DIB: a 40-byte BITMAPINFOHEADER, the palette, then the
// bottom-up rows padded to 4 bytes.  bitCount 24, or 1 (white pixels take
// palette entry 1 white, all others entry 0 black).  resolution: pixels
// per metre on both axes.  Empty when the picture is empty or too large.
std::vector<std::uint8_t> DibFromPicture(const RgbPicture& picture, int resolution, int bitCount);
// The BMP file of a DIB ("BM", size, offset of the bits, then the DIB);
// empty when the header is not 40 bytes.  The image size is recomputed
// unless the DIB is run-length compressed.
std::vector<std::uint8_t> WriteDibFile(const std::vector<std::uint8_t>& dib);

// JPEG of the picture: quality q * 25 + 25 (q the index 0-3), baseline
// tables, fast integer DCT; with dpi > 0 the JFIF density in dots per inch.
// False (and *message) on any encoder failure.
bool EncodeJpeg(const RgbPicture& picture, int qualityIndex, int dpi,
                std::vector<std::uint8_t>* out, std::string* message = nullptr);

// GIF89a of the picture: the exact palette when it has at most 256
// colours, otherwise a fixed 6 x 7 x 6 colour cube (nearest entry, no
// dithering).
bool EncodeGif(const RgbPicture& picture, std::vector<std::uint8_t>* out);

}  // namespace tv
