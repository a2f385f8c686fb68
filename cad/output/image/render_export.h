#pragma once
// The drawing rendered for a picture export onto any device: the world
// rectangle fitted to the device's pixels, like the screen (mode 1: the
// screen background, millimetre widths, the grid when shown) or like
// printing (mode 2: white paper, widths at the picture's resolution,
// black only when monochrome).
#include <functional>

#include "cad/engine/device.h"
#include "common/geometry/geo.h"

struct tagLINETYPE;

namespace tv {

class DrawContext;

struct ExportRender {
  tagBLINE world{};  // the drawing rectangle of the picture
  int width = 0;  // device pixels
  int height = 0;
  int mode = 1;  // 1 screen-like, 2 print-like
  int resolution = 0;  // pixels per metre (mode 2)
  bool monochrome = false;  // mode 2: everything black
  FigColor background = 0xFFFFFF;  // mode 1 background
  const tagLINETYPE* lineTypes = nullptr;  // the document's 15 line types
  const double* widthsMm = nullptr;  // the document's 17 widths
  // Draws the drawing (the session's entity drawer); required.
  std::function<int(DrawContext*)> drawAll;
  // Mode 1: draws the grid when it is shown (optional).
  std::function<void(DrawContext*)> drawGrid;
  // Mode 2: the print renderer of one page on the device (world window,
  // device rectangle); unset: drawAll with millimetre widths.
  std::function<int(Device&, const tagBLINE& window, const DevRect& page)> printPage;
};

// Fills the device's background and draws; false when the device could
// not be taken or drawAll is missing.
bool RenderExportPicture(Device& device, const ExportRender& in);

}  // namespace tv
