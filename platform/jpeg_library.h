#pragma once
// libjpeg, loaded the first time a JPEG picture is read or written.  Code
// that includes this takes libjpeg's header and links nothing of it.

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <string>

#include "platform/shared_library.h"

namespace cw {

#define CW_JPEG_CALLS(X)                                                                   \
  X(jpeg_std_error) X(jpeg_CreateCompress) X(jpeg_CreateDecompress) X(jpeg_mem_dest)      \
  X(jpeg_stdio_src) X(jpeg_set_defaults) X(jpeg_set_quality) X(jpeg_start_compress)       \
  X(jpeg_write_scanlines) X(jpeg_finish_compress) X(jpeg_read_header)                     \
  X(jpeg_destroy_compress) X(jpeg_destroy_decompress)

CW_LIBRARY_CALLS(JpegCalls, CW_JPEG_CALLS);

// libjpeg's calls; null when it cannot be loaded (why says why).
inline const JpegCalls* Jpeg(std::string* why = nullptr) {
  return LoadLibraryCalls<JpegCalls>("libjpeg.so.62", why);
}

}  // namespace cw
