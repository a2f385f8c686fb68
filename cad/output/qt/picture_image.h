#pragma once
// Picture exports through QImage: the drawing rendered into an RGB32
// image, and the conversions between QImage and the encoders' pictures.
#include <QImage>

#include "cad/output/image/picture_export.h"
#include "cad/output/image/render_export.h"

namespace tv {

// A new w x h RGB32 image with the drawing; false (and a null image) when
// the size is not allowed or the image cannot be allocated.
bool RenderExportImage(const ExportRender& in, QImage* out);

RgbPicture PictureFromImage(const QImage& image);
QImage ImageFromPicture(const RgbPicture& picture);

}  // namespace tv
