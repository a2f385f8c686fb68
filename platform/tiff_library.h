#pragma once
// libtiff, loaded the first time a TIFF picture is read: a program that
// reads none never maps it nor the compression libraries it brings.  Code
// that includes this takes libtiff's headers and links nothing of it.

#include <tiffio.h>

#include <string>

#include "platform/shared_library.h"

namespace cw {

#define CW_TIFF_CALLS(X)                                                                  \
  X(TIFFOpen) X(TIFFOpenExt) X(TIFFClose) X(TIFFGetField) X(TIFFGetFieldDefaulted)       \
  X(TIFFIsTiled) X(TIFFScanlineSize) X(TIFFReadScanline) X(TIFFOpenOptionsAlloc)         \
  X(TIFFOpenOptionsFree) X(TIFFOpenOptionsSetErrorHandlerExtR)                           \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc)         \
  X(TIFFSetWarningHandler) X(TIFFSetErrorHandler)

CW_LIBRARY_CALLS(TiffCalls, CW_TIFF_CALLS);

// libtiff's calls; null when it cannot be loaded (why says why).
inline const TiffCalls* Tiff(std::string* why = nullptr) {
  return LoadLibraryCalls<TiffCalls>("libtiff.so.6", why);
}

}  // namespace cw
