// The JPEG (libjpeg) and GIF (giflib) encoders of a rendered picture.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <gif_lib.h>

#include "cad/output/image/picture_export.h"
#include "platform/jpeg_library.h"

namespace tv {

namespace {

// libjpeg reports errors through error_exit, which must not return: it
// jumps back to the encoder's failure path.
struct JpegError {
  // Has to stay the first member: libjpeg knows only this part, and JpegErrorExit casts its
  // address back to the whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, because the failure path in EncodeJpeg reads it from
// the struct.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->text);
  std::longjmp(e->jump, 1);
}

// Replaces libjpeg's default handler, which prints messages to stderr.
void JpegQuiet(j_common_ptr) {}

// giflib, loaded the first time a GIF picture is written.
#define CW_GIF_CALLS(X)                                                                  \
  X(GifMakeMapObject) X(GifFreeMapObject) X(EGifOpen) X(EGifPutScreenDesc)              \
  X(EGifPutImageDesc) X(EGifPutLine) X(EGifCloseFile)
// Each giflib function that EncodeGif calls is named in this list; a new call has to be added
// there first.
CW_LIBRARY_CALLS(GifCalls, CW_GIF_CALLS);

}  // namespace

// Fills the output only on success; it is emptied at the start, so no earlier contents survive a
// failure. 65500 is libjpeg's own limit for a side.
bool EncodeJpeg(const RgbPicture& pic, int qualityIndex, int dpi, std::vector<std::uint8_t>* out,
                std::string* message) {
  out->clear();
  if (pic.width <= 0 || pic.height <= 0 || pic.width > 65500 || pic.height > 65500 ||
      pic.pixels.size() < static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height)) {
    if (message) *message = "empty or oversized picture";
    return false;
  }
  std::string why;
  const cw::JpegCalls* jpeg = cw::Jpeg(&why);
  if (!jpeg) {
    if (message) *message = why;
    return false;
  }
  jpeg_compress_struct cinfo;
  JpegError err;
  // Zeroed so that jpeg_destroy_compress finds no memory manager to release if creation itself
  // fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg->jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegQuiet;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Everything the jump may skip lives outside the protected part.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(pic.width) * 3);
  // Returns 0 when set up and 1 when JpegErrorExit jumps here. It must come before the first call
  // that can raise an error, and creating the compressor already can.
  if (setjmp(err.jump)) {
    if (message) *message = err.text;
    jpeg->jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg->jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
  jpeg->jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(pic.width);
  cinfo.image_height = static_cast<JDIMENSION>(pic.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;  // the DIB's byte order
  // Chooses its defaults from the input colour space, so that must be set before, while quality,
  // DCT method and density must come after or they would be overwritten.
  jpeg->jpeg_set_defaults(&cinfo);
  // Maps the index 0..3 to quality 25, 50, 75 or 100; values outside are clamped first.
  jpeg->jpeg_set_quality(&cinfo, std::clamp(qualityIndex, 0, 3) * 25 + 25, TRUE);
  cinfo.dct_method = JDCT_IFAST;
  if (dpi > 0) {
    cinfo.write_JFIF_header = TRUE;
    // Unit 1 is dots per inch. Without a positive dpi the library's default density stays.
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(dpi);
    cinfo.Y_density = static_cast<UINT16>(dpi);
  }
  jpeg->jpeg_start_compress(&cinfo, TRUE);
  // libjpeg advances next_scanline itself as rows are accepted, so it doubles as the index of the
  // source row.
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint32_t* src = pic.pixels.data() + static_cast<std::size_t>(cinfo.next_scanline) * pic.width;
    for (int x = 0; x < pic.width; ++x) {
      // Pixels hold red in bits 16 to 23 and blue lowest: 0x112233 becomes the bytes 33 22 11.
      row[3 * x] = static_cast<std::uint8_t>(src[x]);
      row[3 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(src[x] >> 16);
    }
    JSAMPROW rows[1] = {row.data()};
    if (jpeg->jpeg_write_scanlines(&cinfo, rows, 1) != 1) break;
  }
  const bool complete = cinfo.next_scanline == cinfo.image_height;
  jpeg->jpeg_finish_compress(&cinfo);
  jpeg->jpeg_destroy_compress(&cinfo);
  // Copied only after jpeg_finish_compress, which writes out the rest of the data and sets the
  // final buffer and size. The buffer comes from malloc inside the library, hence the plain free.
  if (complete && buffer) out->assign(buffer, buffer + size);
  std::free(buffer);
  if (!complete && message) *message = "a row was not accepted";
  return complete && !out->empty();
}

namespace {

// Receives the output vector through UserData, as handed to EGifOpen. Returning the full count
// tells giflib that the write succeeded.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

}  // namespace

bool EncodeGif(const RgbPicture& pic, std::vector<std::uint8_t>* out) {
  out->clear();
  if (pic.width <= 0 || pic.height <= 0 || pic.width > 65535 || pic.height > 65535 ||
      pic.pixels.size() < static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height))
    return false;
  // The palette: the picture's own colours while there are at most 256.
  std::unordered_map<std::uint32_t, int> index;
  std::vector<std::uint32_t> colours;
  bool exact = true;
  for (std::uint32_t p : pic.pixels) {
    p &= 0xFFFFFFu;
    if (index.count(p)) continue;
    // The test comes after the lookup, so exactly 256 colours still count as exact; the 257th ends
    // the scan and selects the fixed palette.
    if (colours.size() == 256) {
      exact = false;
      break;
    }
    index.emplace(p, static_cast<int>(colours.size()));
    colours.push_back(p);
  }
  if (!exact) {
    colours.clear();
    // A fixed grid of 6 x 7 x 6 = 252 colours, with the extra step for green. The nesting order
    // defines the index (r * 7 + g) * 6 + b used when the rows are written.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b)
          colours.push_back((static_cast<std::uint32_t>(r * 255 / 5) << 16) |
                            (static_cast<std::uint32_t>(g * 255 / 6) << 8) |
                            static_cast<std::uint32_t>(b * 255 / 5));
  }
  const GifCalls* gifLib = cw::LoadLibraryCalls<GifCalls>("libgif.so.7");
  if (!gifLib) return false;
  // giflib wants a map whose size is a power of two: 5 colours give 3 bits and 8 entries, and a
  // single colour still gets 1 bit. Unused entries are filled with black.
  int bits = 1;
  while ((1 << bits) < static_cast<int>(colours.size())) ++bits;
  ColorMapObject* map = gifLib->GifMakeMapObject(1 << bits, nullptr);
  if (!map) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(1 << bits); ++i) {
    const std::uint32_t c = i < colours.size() ? colours[i] : 0;
    map->Colors[i].Red = static_cast<GifByteType>(c >> 16);
    map->Colors[i].Green = static_cast<GifByteType>(c >> 8);
    map->Colors[i].Blue = static_cast<GifByteType>(c);
  }
  int error = 0;
  GifFileType* gif = gifLib->EGifOpen(out, GifWrite, &error);
  if (!gif) {
    gifLib->GifFreeMapObject(map);
    return false;
  }
  bool ok = gifLib->EGifPutScreenDesc(gif, pic.width, pic.height, bits, 0, map) == GIF_OK &&
            gifLib->EGifPutImageDesc(gif, 0, 0, pic.width, pic.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(pic.width));
  for (int y = 0; ok && y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      const std::uint32_t p = pic.At(x, y);
      if (exact) {
        line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(index[p]);
      } else {
        // Rounds to the nearest grid level: 200 * 5 = 1000 is 3 with remainder 235, above 127, so
        // level 4. The highest index is (5 * 7 + 6) * 6 + 5 = 251.
        const int r = ((p >> 16) & 0xFF) * 5 / 255 + (((p >> 16) & 0xFF) * 5 % 255 > 127 ? 1 : 0);
        const int g = ((p >> 8) & 0xFF) * 6 / 255 + (((p >> 8) & 0xFF) * 6 % 255 > 127 ? 1 : 0);
        const int b = (p & 0xFF) * 5 / 255 + ((p & 0xFF) * 5 % 255 > 127 ? 1 : 0);
        line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((r * 7 + g) * 6 + b);
      }
    }
    ok = gifLib->EGifPutLine(gif, line.data(), pic.width) == GIF_OK;
  }
  // Runs after a failed row too, because it also releases the encoder; an error while closing
  // makes the whole result fail.
  if (gifLib->EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  // giflib made its own copy of the map for the screen, so this one is still ours to free.
  gifLib->GifFreeMapObject(map);
  if (!ok) out->clear();
  return ok;
}

}  // namespace tv
