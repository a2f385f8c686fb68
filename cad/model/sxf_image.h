#pragma once
// The drawing's one raster image (a scanned plan placed as a rectangle in
// drawing coordinates).  The document embeds one record; state -1 means the
// drawing has no image.  Loading, drawing and the image commands work on
// this record from the exchange code; the document only clears it, reads
// its head and corners, and lets the bulk operations re-layer, move or
// release it.

#include <cstdint>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

struct tagSXFIMAGE {
  tagFIGHEAD head;  // state 1 image present, -1 none
  FigString fileName;  // TIFF path as given
  tagBPOINT corners[5]{};  // bottom-left, bottom-right, top-right, top-left, first again
  std::vector<std::uint8_t> bits;  // the loaded 1-bit image; empty while not loaded
  std::int32_t pixelWidth = 0;
  std::int32_t pixelHeight = 0;
  double resolution = 0;  // dots per inch
  double width = 0;  // millimetres, corner 0 to corner 1
  double height = 0;  // millimetres, corner 0 to corner 3
  std::int32_t reserved = 0;
  double angle = 0;  // direction of corner 0 -> corner 1, degrees
  std::int32_t rotated = 0;
  std::int32_t deviceRect[4]{};  // where it was last drawn: left, top, right, bottom
};

// Every field zero.
void SxfImageInitRecord(tagSXFIMAGE* image);
// Frees the file name and the image, zeroes the record and sets the state
// to -1.
void SxfImageFreeRecord(tagSXFIMAGE* image);
// State 0 or more.
inline bool SxfImageIsLive(const tagSXFIMAGE* image) { return image->head.state >= 0; }
