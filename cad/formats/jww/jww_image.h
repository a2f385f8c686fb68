#pragma once
// Images of Jw_cad drawings: a "^@BM" text names a Windows bitmap (often one
// of the files embedded in the drawing) with the size it takes on the
// sheet and, optionally, the part of the picture it shows.  The conversion
// hands each such text to its placeImage hook; PlaceJwImageItem is the
// program's: the bitmap (cut to the part shown) becomes a picture item of
// the document, its rectangle from the text's start point by the width and
// height the text gives.
//
// Only uncompressed bitmaps can be cut (1, 4, 8, 16, 24 and 32 bits per
// pixel, with or without colour masks); a picture that must be cut and
// cannot be is left out, as is one whose file cannot be read.
#include <cstdint>
#include <string>

#include "cad/formats/jww/jww_convert.h"

namespace tv {
class CDrawDoc;
}

namespace tv::jww {

// The largest bitmap file an image text may name.
inline constexpr std::uintmax_t kJwMaxImageBytes = std::uintmax_t{256} << 20;

// The pixel size of an uncompressed bitmap (false when the bytes are no
// bitmap this reader can cut).
bool JwBmpSize(const std::string& bmp, int* width, int* height);

// The region of bmp (JwImageCropRegion: left column, rows above the bottom
// edge, width, height) as a bitmap of its own at the same colour depth,
// palette and masks.  False when the bitmap cannot be cut or the region is
// not valid.
bool JwCropBmp(const std::string& bmp, const JwImageCrop& region, std::string* out);

// The placeImage hook of the program: the picture as an item of doc.
// Returns false only when the item could not be stored; a picture that
// cannot be read or cut is left out and true is returned, so that the
// conversion goes on.
bool PlaceJwImageItem(CDrawDoc& doc, const JwwImagePlacement& image);

}  // namespace tv::jww
