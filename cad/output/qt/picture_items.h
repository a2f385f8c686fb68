#pragma once
// Decoding and painting of the pictures placed on a drawing
// (cad/model/cntr_items.h).
//
// PaintImageItems paints the items of one side of the drawing (behind or
// in front of it) through the context's current device: each item's world
// rectangle is mapped to the device, cut to the device's clip box, and the
// visible part is sampled from the picture into device pixels.  Decoded
// pictures are kept in a cache by item: a preview of at most
// kPicturePreviewSide pixels on the longer side with its halvings, so that
// zooming a view samples a level near the shown size; the full picture is
// decoded only while the item is shown larger than its preview.  A picture
// that cannot be decoded is drawn as its frame with the diagonals.

#include <cstdint>
#include <string>

#include "cad/model/cntr_items.h"

class QImage;

namespace tv {

class CDrawDoc;
struct DrawContext;

inline constexpr int kPicturePreviewSide = 2048;

// Paints the document's items whose behind flag matches `behind`, in list
// order.  The screen view calls it before (behind) and after (in front of)
// the drawing; print and export renderers do the same.
void PaintImageItems(const CDrawDoc& doc, DrawContext& dc, bool behind);

// The natural size in millimetres: pixels over the picture's resolution,
// 96 dpi when it names none.  False when the bytes cannot be decoded.
bool DecodePictureExtent(PictureFormat format, const std::string& bytes, double* widthMm,
                         double* heightMm);
// Installs DecodePictureExtent as the model's extent reader.
void InstallPictureExtentReader();

// The picture decoded in full (null image when it cannot be).
QImage DecodePicture(const std::string& bytes);

// Drops every cached picture (tests and memory pressure).
void ClearPictureCache();
// Pictures decoded since the process started (cache misses; tests).
std::uint64_t PictureDecodeCount();

}  // namespace tv
