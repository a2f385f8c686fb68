#pragma once
// The QPainter device over a QImage: the view's backing image and the
// raster exports.  Lines are drawn without antialiasing with GDI's
// conventions (the end pixel of a line is left out), so that raster
// operations behave exactly: a shape drawn twice in Xor or NotXor leaves
// the image as it was.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "cad/engine/device.h"

namespace tv {

class ImageDevice final : public Device {
 public:
  // Draws into image (kept by the caller, Format_RGB32 recommended) until
  // destroyed.  pxPerMm is the resolution reported to the drawing context
  // (1.0: none; screens use 1.0 and map by fitting).
  explicit ImageDevice(QImage* image, double pxPerMmX = 1.0, double pxPerMmY = 1.0,
                       bool printer = false);
  ~ImageDevice() override;
  ImageDevice(const ImageDevice&) = delete;
  ImageDevice& operator=(const ImageDevice&) = delete;

  // Ends painting (flushes); the device draws nothing afterwards.
  void End();

  DevCaps Caps() const override;
  DevRect ClipBox() const override;
  void SetPen(const DevPen& pen) override;
  void SetBrush(const DevBrush& brush) override;
  void SetRasterOp(RasterOp op) override;
  void SetTextColor(FigColor color) override;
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

  // Fills the whole image with the colour (copy mode).
  void Fill(FigColor color);

 private:
  void ApplyPen();
  void VerticalText(const DevText& text, const QString& str, const QFont& font,
                    const QFontMetricsF& fm);
  QImage* m_image;
  QPainter m_painter;
  DevCaps m_caps;
  DevPen m_pen;
  RasterOp m_rop = RasterOp::Copy;
  FigColor m_text = 0;
  FigColor m_bk = 0xFFFFFF;
  bool m_bkTransparent = true;
};

// 0x00BBGGRR to a QColor and back.
QColor FigColorToQColor(FigColor c);
FigColor QColorToFigColor(const QColor& c);

}  // namespace tv
