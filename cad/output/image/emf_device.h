#pragma once
// An enhanced metafile written as a Device: every primitive becomes its
// record (pens and brushes made and selected as objects), device units
// in MM_TEXT, the frame in 0.01 mm from the device's resolution.  The
// replay reads such a file back into any Device.
#include <cstdint>
#include <string>
#include <vector>

#include "cad/engine/device.h"

namespace tv {

class EmfDevice final : public Device {
 public:
  // A picture of width x height pixels at pxPerMm pixels per millimetre;
  // description: the generator text (UTF-8).
  EmfDevice(int width, int height, double pxPerMm, const std::string& description);

  // The finished file: header, records, EOF.  The device takes no more
  // records afterwards.
  std::vector<std::uint8_t> Finish();

  DevCaps Caps() const override;
  DevRect ClipBox() const override { return {0, 0, m_w, m_h}; }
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

 private:
  class Rec;
  void Add(const Rec& r);
  void Bound(int x, int y);
  void Poly(std::uint32_t type16, std::uint32_t type32, const DevPoint* pts, int count);

  int m_w, m_h;
  double m_pxPerMm;
  std::string m_description;
  std::vector<std::uint8_t> m_body;
  std::uint32_t m_records = 0;
  std::uint32_t m_handles = 1;  // handle 0 is the metafile itself
  std::uint32_t m_pen = 0, m_brush = 0, m_font = 0;
  FigColor m_bk = 0xFFFFFF;
  bool m_bounded = false;
  DevRect m_bounds{};
  bool m_finished = false;
};

// The record sums of a metafile: false when the header's byte and record
// counts disagree with the records or EOF is not the last record.
bool EmfCheck(const std::vector<std::uint8_t>& bytes, std::string* why = nullptr);
// Plays a metafile written by EmfDevice into a device; false on a record
// it cannot read.
bool EmfPlay(const std::vector<std::uint8_t>& bytes, Device& device);

}  // namespace tv
