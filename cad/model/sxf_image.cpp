/*
 * Resets the image record by assigning a freshly built one.
 */
#include "cad/model/sxf_image.h"

void SxfImageInitRecord(tagSXFIMAGE* image) { *image = tagSXFIMAGE{}; }

void SxfImageFreeRecord(tagSXFIMAGE* image) {
  *image = tagSXFIMAGE{};
  image->head.state = -1;
}
