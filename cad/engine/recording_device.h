#pragma once
// A device that records every call, for tests: the primitives in order with
// the pen, brush and raster operation in force when each was drawn.

#include <string>
#include <vector>

#include "cad/engine/device.h"

namespace tv {

enum class DevOp { Line, Polyline, Polygon, Ellipse, Arc, Rectangle, Pixel, Text, Image, GlyphRun };

struct DevCall {
  DevOp op = DevOp::Line;
  std::vector<DevPoint> points;  // Line: a, b; Arc: start, end; Pixel: the point
  DevRect box;  // Ellipse, Arc, Rectangle, Image
  DevPen pen;
  DevBrush brush;
  RasterOp rop = RasterOp::Copy;
  FigColor color = 0;  // Pixel colour; Text colour
  DevText text;
  DevGlyphRun run;  // GlyphRun
};

class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(int width = 640, int height = 480) {
    m_caps.width = width;
    m_caps.height = height;
  }

  std::vector<DevCall> calls;
  int penChanges = 0;  // SetPen calls
  int brushChanges = 0;  // SetBrush calls
  bool failArcs = false;  // Arc and Ellipse report failure
  DevPen pen;
  DevBrush brush;
  RasterOp rop = RasterOp::Copy;
  FigColor textColor = 0;

  void Clear() { calls.clear(); }
  // Calls of one kind.
  std::vector<DevCall> Of(DevOp op) const;
  int Count(DevOp op) const;

  DevCaps Caps() const override { return m_caps; }
  DevRect ClipBox() const override { return {0, 0, m_caps.width, m_caps.height}; }
  void SetCaps(const DevCaps& caps) { m_caps = caps; }
  void SetPen(const DevPen& p) override {
    pen = p;
    ++penChanges;
  }
  void SetBrush(const DevBrush& b) override {
    brush = b;
    ++brushChanges;
  }
  void SetRasterOp(RasterOp op) override { rop = op; }
  void SetTextColor(FigColor c) override { textColor = c; }
  void SetBackground(bool, FigColor c) override { m_bk = c; }
  FigColor BackgroundColor() const override { return m_bk; }
  void Line(DevPoint a, DevPoint b) override;
  void Polyline(const DevPoint* points, int count) override;
  void Polygon(const DevPoint* points, int count) override;
  bool Ellipse(const DevRect& box) override;
  bool Arc(const DevRect& box, DevPoint start, DevPoint end) override;
  void Rectangle(const DevRect& box) override;
  void SetPixel(DevPoint p, FigColor color) override;
  void Text(const DevText& text) override;
  void GlyphRun(const DevGlyphRun& run) override;
  void Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h, int stride) override;

 private:
  DevCall Make(DevOp op) const;
  DevCaps m_caps;
  FigColor m_bk = 0xFFFFFF;
};

}  // namespace tv
