#pragma once
// The Device over any QPaintDevice through QPainter: printer pages, PDF
// files and print previews, and raster images drawn as a printer draws
// them.  Unlike ImageDevice (the view's backing image, exact pixels for the
// inverting raster operations) everything goes through QPainter: pens keep
// their geometric widths, joins and caps, shapes may be antialiased and
// the inverting operations are honoured only where the paint engine has
// them (raster images), elsewhere drawing copies.

#include <QPainter>

#include "cad/engine/device.h"

class QPaintDevice;

namespace tv {

class PainterDevice final : public Device {
 public:
  // Paints on a painter already active on its device (the print loop's);
  // the painter is left active.  pxPerMm: the device's resolution (0: from
  // the device's logical dots per inch).
  PainterDevice(QPainter* painter, bool printer, double pxPerMmX = 0, double pxPerMmY = 0);
  ~PainterDevice() override;
  PainterDevice(const PainterDevice&) = delete;
  PainterDevice& operator=(const PainterDevice&) = delete;

  DevCaps Caps() const override { return m_caps; }
  DevRect ClipBox() const override { return {0, 0, m_caps.width, m_caps.height}; }
  void SetPen(const DevPen& pen) override;
  void SetBrush(const DevBrush& brush) override;
  void SetRasterOp(RasterOp op) override;
  void SetTextColor(FigColor color) override { m_text = color; }
  void SetBackground(bool transparent, FigColor color) override;
  FigColor BackgroundColor() const override { return m_bk; }
  void Line(DevPoint a, DevPoint b) override;
  void Polyline(const DevPoint* points, int count) override;
  void Polygon(const DevPoint* points, int count) override;
  bool Ellipse(const DevRect& box) override;
  bool Arc(const DevRect& box, DevPoint start, DevPoint end) override;
  void Rectangle(const DevRect& box) override;
  void SetPixel(DevPoint p, FigColor color) override;
  void Text(const DevText& text) override;
  void Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h, int stride) override;

  // Every later Image call draws white pixels transparent (a raster laid
  // over the vector page as a mask).
  void SetWhiteTransparentImages(bool on) { m_whiteTransparent = on; }
  QPainter* Painter() const { return m_painter; }

 private:
  void ApplyPen();
  QPainter* m_painter;
  DevCaps m_caps;
  DevPen m_pen;
  FigColor m_text = 0;
  FigColor m_bk = 0xFFFFFF;
  bool m_bkTransparent = true;
  bool m_whiteTransparent = false;
};

}  // namespace tv
