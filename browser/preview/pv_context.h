#pragma once
// The small renderer behind every drawing preview: maps world coordinates
// (millimetres, y up) onto a device rectangle, clips in world coordinates,
// keeps one pen and a hollow brush, and draws segments, polylines, circles,
// arcs and point dots, solid or in one of 15 dash patterns.  It knows no
// documents: callers pass coordinates, colours and line types.
//
// Output goes to a tv::Device (the pane's image, a recorder in tests, a
// printer page).  The renderer keeps its own dash and arc rules (a 3-pixel
// floor for dashes and gaps, device arcs only above 12 degrees, chords for
// tiny or huge arcs) instead of the drawing program's DrawContext.
#include <array>
#include <vector>

#include "browser/preview/pv_doc.h"
#include "cad/engine/device.h"
#include "common/geometry/geo.h"

namespace lm {

class PreviewContext {
 public:
  static constexpr int kSlots = 15;
  static constexpr int kStackSize = 10;

  PreviewContext();
  ~PreviewContext();
  PreviewContext(const PreviewContext&) = delete;
  PreviewContext& operator=(const PreviewContext&) = delete;

  // Sizes the 15 pattern slots; with a table (15 entries) fills slots 1..14
  // with its lengths times factor.  Resets the device stack, the dot radius
  // (4) and the visible window (not set).  Returns 1.
  int Init(const PvLineTypeDef* table, double factor);
  void Free();

  // Device stack (at most kStackSize).
  void PushDC(tv::Device* device);
  void PopDC();
  tv::Device* GetDC() const { return m_dc; }
  int Depth() const { return m_depth; }

  void SetCopyMode();
  void SetXorMode();
  void ReleasePens(bool reselect);
  void SelectStylePen(tv::PenStyle style);

  void SetLineType(int type) { m_lineType = type; }
  int LineType() const { return m_lineType; }
  void SelectColourPen(ColorRef colour, int lineType);
  void SelectPen(ColorRef colour, int width);
  void SelectEntityPen(ColorRef colour, int lineType);
  ColorRef PenColour() const { return m_penColour; }
  int PenWidth() const { return m_penWidth; }

  // Mapping.
  void SetWorldWindow(const tagBLINE& rect) { m_world = rect; }
  const tagBLINE& WorldWindow() const { return m_world; }
  void SetDeviceRect(int left, int top, int right, int bottom);
  const tv::DevRect& DeviceRect() const { return m_rect; }
  void FitWindow();
  void FitWindowWithMargin();
  void FitForPrint();

  int WorldToDeviceX(double x) const;
  int WorldToDeviceY(double y) const;
  tv::DevPoint WorldToDevice(double x, double y) const {
    return {WorldToDeviceX(x), WorldToDeviceY(y)};
  }
  int WorldToDeviceLength(double len) const;
  int WorldToDeviceLengthX(double len) const;
  int WorldToDeviceLengthY(double len) const;
  double DeviceToWorldX(int x) const { return (x - m_dx0) / m_sx + m_wx0; }
  double DeviceToWorldY(int y) const { return (m_dyTotal - y - m_dy0) / m_sy + m_wy0; }
  tagBPOINT DeviceToWorld(int x, int y) const { return {DeviceToWorldX(x), DeviceToWorldY(y)}; }
  double DeviceToWorldLength(double p) const { return p / m_s; }
  double GetWindowWidthPart(unsigned n) const { return n ? m_width / n : 0; }
  double GetWindowHeightPart(unsigned n) const { return n ? m_height / n : 0; }
  double Scale() const { return m_s; }
  double ScaleX() const { return m_sx; }
  double ScaleY() const { return m_sy; }

  // The visible window; true when it is set.
  bool GetClipRect(tagBLINE* out) const;
  bool IsOutsideClip(double x, double y) const;
  int OutCode(double x, double y) const;
  static void PolarPoint(const tagBPOINT& centre, double r, double radians, tagBPOINT* out);

  // Line-type slots.
  void LoadPatterns(const PvLineTypeDef* table, double factor);
  void ScalePatterns();
  int GetPatternCount() const { return static_cast<int>(m_patterns.size()); }
  // World lengths (after the last fit's rounding) and pixel lengths of a slot.
  const std::vector<double>& PatternLengths(int type) const;
  const std::vector<int>& PatternPixels(int type) const;

  // Drawing.
  void DrawSegment(double x1, double y1, double x2, double y2) { DrawClippedSegment(x1, y1, x2, y2); }
  void DrawClippedSegment(double x1, double y1, double x2, double y2);
  void DrawDashedDeviceLine(int x1, int y1, int x2, int y2);
  void DrawPolyline(int segments, const tagBPOINT* points);
  int DrawPatternSegment(const tagBPOINT& from, const tagBPOINT& to, double length, int count,
                         const double* lengths, int index, double* carry);
  void DrawArc(const tagBCIRC& arc);
  void DrawSolidArc(const tagBCIRC& arc);
  void DrawDashedArc(const tagBCIRC& arc);
  void DrawArcPolyline(const tagBPOINT& centre, double r, double start, double sweep,
                       tv::DevPoint from, tv::DevPoint to);
  void DrawPointDot(double x, double y);
  int DotRadius() const { return m_dotRadius; }

  // A device rectangle outline with the current pen and brush.
  void DeviceRectangle(const tv::DevRect& box);

  // Filled shapes of the symbol browser.  The brush colour kNullBrush is
  // the hollow brush every mode change selects.
  static constexpr ColorRef kNullBrush = 0xFFFFFFFFu;
  // At most 8 world points (x, y pairs) filled with the colour and outlined
  // with the current pen; the hollow brush is selected again afterwards.
  void FillPolygon(ColorRef fill, int count, const double* points);
  // Any number of world points filled with the colour (even-odd) and
  // outlined with the current pen; the hollow brush is selected again
  // afterwards.  Nothing for fewer than 3 points or a point not finite.
  void FillWorldPolygon(ColorRef fill, const std::vector<tagBPOINT>& points);
  // Keeps the brush when it has this colour, else selects a solid brush of
  // the colour (hollow for kNullBrush).
  void SelectFillBrush(ColorRef colour);
  ColorRef BrushColour() const { return m_brushColour; }
  // Line type 0 and a 1-pixel solid pen of the colour.
  void SelectSolidColourPen(ColorRef colour);

 private:
  struct Pattern {
    std::vector<double> base;  // lengths as loaded (world)
    std::vector<double> lengths;  // lengths of the rounded pixel counts (world)
    std::vector<int> pixels;
    double total = 0;
    int pixelTotal = 0;
  };
  void ApplyPen();
  void ApplyBrush();
  void Move(tv::DevPoint p) { m_at = p; }
  void LineTo(tv::DevPoint p);
  bool DeviceArc(const tv::DevRect& box, tv::DevPoint s, tv::DevPoint e);
  tv::DevRect ArcBox(const tagBCIRC& arc) const;
  tv::DevPoint DevicePolar(const tagBCIRC& arc, double degrees) const;

  std::array<tv::Device*, kStackSize> m_stack{};
  int m_depth = 0;
  tv::Device* m_dc = nullptr;

  tagBLINE m_world{};
  double m_wx0 = 0, m_wy0 = 0;
  double m_width = 0, m_height = 0;
  tagBLINE m_visible{};
  tv::DevRect m_rect{};
  int m_dx0 = 0, m_dy0 = 0, m_dyTotal = 0;
  double m_sx = 1, m_sy = 1, m_s = 1;
  int m_lineType = 0;
  int m_penWidth = 1;
  std::vector<Pattern> m_patterns;
  double m_polyLength = 0;
  std::vector<double> m_segLengths;
  int m_dotRadius = 4;
  ColorRef m_penColour = 0;
  ColorRef m_brushColour = kNullBrush;
  bool m_hasPen = false;
  tv::PenStyle m_penStyle = tv::PenStyle::Solid;
  tv::RasterOp m_rop = tv::RasterOp::Copy;
  tv::DevPoint m_at{};  // the current position of Move / LineTo
};

}  // namespace lm
