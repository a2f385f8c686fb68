/*
 * Draws an export picture onto a device in one of two ways. In mode 2 with a page renderer, it
 * paints white paper and hands the page over; otherwise it sets up its own DrawContext, fits the
 * world rectangle to the pixels, paints the background and calls the supplied drawers.
 */
#include "cad/output/image/render_export.h"

#include "cad/engine/draw_context.h"

namespace tv {

bool RenderExportPicture(Device& device, const ExportRender& in) {
  if (in.width <= 0 || in.height <= 0) return false;
  if (in.mode == 2 && in.printPage) {
    // White paper, then the page as printing draws it.
    device.SetPen({PenStyle::Null, 1, 0xFFFFFF});
    device.SetBrush({false, 0xFFFFFF});
    device.Rectangle({0, 0, in.width + 1, in.height + 1});
    device.SetBrush({});
    return in.printPage(device, in.world, {0, 0, in.width, in.height}) != 0;
  }
  if (!in.drawAll) return false;
  DrawContext dc;
  DcInit(&dc, in.lineTypes, 1.0);
  DcSetDeviceRect(&dc, 0, 0, in.width, in.height);
  DcSetWorldWindow(&dc, in.world.p1.x, in.world.p1.y, in.world.p2.x, in.world.p2.y);
  DcFitWindow(&dc, nullptr);
  if (in.lineTypes) DcScaleLineTypes(&dc, in.lineTypes, 1.0);
  // From here on the device is attached to dc, so every later path has to reach DcPopDC.
  if (!DcPushDC(&dc, &device)) return false;
  DcSetCopyMode(&dc);
  if (in.widthsMm) DcSetWidthTable(1, &dc, nullptr, in.widthsMm);
  const FigColor paper = in.mode == 2 ? 0xFFFFFF : in.background;
  device.SetBackground(true, paper);
  device.SetPen({PenStyle::Null, 1, paper});
  device.SetBrush({false, paper});
  device.Rectangle({0, 0, in.width + 1, in.height + 1});
  device.SetBrush({});
  DcResetPens(&dc, 1);
  if (in.mode != 2 && in.drawGrid) in.drawGrid(&dc);
  const bool mono = in.mode == 2 && in.monochrome;
  // Begun after the paper is filled, so that only the drawing is forced to black.
  if (mono) DcBeginSingleColour(&dc, 0x000000);
  in.drawAll(&dc);
  if (mono) DcEndSingleColour(&dc);
  DcPopDC(&dc);
  return true;
}

}  // namespace tv
