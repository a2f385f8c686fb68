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
#include <QSemaphore>
#include <cstdint>
#include <vector>

#include "cad/engine/device.h"

namespace tv {

// Sets single pixels of an RGB32 image in a raster operation; pixels
// outside the image are passed over.
class PixelPlotter {
 public:
  PixelPlotter(uchar* bits, qsizetype bytesPerLine, int w, int h, FigColor colour, RasterOp op)
      : m_bits(bits), m_bpl(bytesPerLine), m_w(w), m_h(h), m_src(PixelOfColour(colour)), m_op(op) {}
  void operator()(std::int64_t x, std::int64_t y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    auto* px = reinterpret_cast<std::uint32_t*>(m_bits + y * m_bpl) + x;
    switch (m_op) {
      case RasterOp::Copy:
        *px = m_src | 0xFF000000u;
        break;
      case RasterOp::Xor:
        *px = (*px ^ m_src) | 0xFF000000u;
        break;
      case RasterOp::NotXor:
        *px = ~(*px ^ m_src) | 0xFF000000u;
        break;
    }
  }
  // 0x00BBGGRR as the RGB bits of an RGB32 pixel.
  static std::uint32_t PixelOfColour(FigColor c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }

 private:
  uchar* m_bits;
  qsizetype m_bpl;
  std::int64_t m_w, m_h;
  std::uint32_t m_src;
  RasterOp m_op;
};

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
  // Glyph outlines of the IPA font the face maps to (glyph_fonts.h), each
  // scaled into its cell; runs wholly outside the image are passed over
  // before any font is looked up.
  void GlyphRun(const DevGlyphRun& run) override;
  void Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h, int stride) override;

  // Fills the whole image with the colour (copy mode).
  void Fill(FigColor color);

  // While on, one-pixel solid lines drawn in copy mode are kept and set
  // together: the image is cut into bands of rows, each band's pixels set
  // by a thread of its own with the lines in drawing order, so every pixel
  // ends as the lines drawn one by one leave it.  Once many lines are kept
  // the threads set them while further lines are kept; anything else drawn,
  // batching turned off and the device's end wait for them and set the
  // rest.  bands: how many (0: one a processor this process may run on).
  void SetLineBatching(bool on, int bands = 0);
  bool KeepsThinLines() const override;
  void TakeThinLines(const DevThinLine* lines, std::size_t count) override;
  // The vector is kept as it is: each band's thread sets the pixels of its
  // lines in its rows, read from the vector itself.
  void TakeThinLineVector(std::vector<DevThinLine>&& lines) override;
  // A vector taken before (by this device or another: a device lives for
  // one redraw), emptied once its lines were set, so that a redraw gathers
  // its runs of lines into memory the last one used instead of new pages.
  std::vector<DevThinLine> SpareThinLineVector() override;

 private:
  struct KeptLine {
    DevPoint a, b;
    std::uint32_t pixel;  // RGB32 with the alpha byte set
  };
  // A one-pixel solid line in copy mode (pixel: its RGB32 with the alpha
  // byte set) kept while batching, or passed over when it lies wholly
  // beside the image; false when its ends lie beyond what is kept.
  bool KeepThinLine(DevPoint a, DevPoint b, std::uint32_t pixel);
  void FlushLines() {
    if (m_keptCount > 0 || !m_taken.empty() || m_setters > 0) SetKeptLines(true);
  }
  // Hands the kept lines to the band threads once those setting the lines
  // kept before are done; with `finish` waits for them too.
  void SetKeptLines(bool finish);
  void WaitForSetters();
  // True once the threads setting lines are done (then none is).
  bool SettersDone();
  // The bands of rows the kept lines are set in: each band has a list of
  // its own, holding the lines whose rows reach into it.
  void SetBands();
  // The pixels of `lines` in the rows [top, bottom).
  void SetKeptLinesInRows(const std::vector<KeptLine>& lines, int top, int bottom) const;
  // Those of a band: its kept lines and the lines of the vectors taken.
  void SetBandLines(int band, int top, int bottom) const;
  // The device pen handed to the painter, once a painter call draws with
  // it: one-pixel solid lines are set here without the painter, so a
  // drawing whose lines change colour at every line builds no painter pen
  // for them.
  void ApplyPen();
  void SyncPen() {
    if (m_penDirty) ApplyPen();
  }
  bool ThinSolidPen() const;
  // A one-pixel solid line whose pixels all lie in the image, in the
  // raster operation Op: x (or y) runs from `from` to `stop` by `step`
  // with the other coordinate `across` steps from `base`.
  void ThinLine(std::int64_t from, std::int64_t stop, std::int64_t step, bool alongX,
                std::int64_t base, std::int64_t t0, std::int64_t n, std::int64_t d);
  template <RasterOp Op>
  void ThinLineInside(std::int64_t from, std::int64_t stop, std::int64_t step, bool alongX,
                      std::int64_t base, std::int64_t t0, std::int64_t n, std::int64_t d);
  // A direction, y up.
  struct Dir {
    double u, v;
  };
  // One-pixel circles and arcs of circles set pixel by pixel, from the ray
  // `from` counter-clockwise to the ray `to` (once round when whole); false
  // when the circle is beyond what they handle.
  bool TraceCircle(const DevRect& box, Dir from, Dir to, bool whole);
  void TraceCirclePart(const PixelPlotter& plot, std::int64_t sx, std::int64_t sy, std::int64_t D,
                       Dir from, Dir to, bool whole);
  PixelPlotter Plotter(FigColor colour) const {
    return PixelPlotter(m_bits, m_bpl, m_caps.width, m_caps.height, colour, m_rop);
  }
  void VerticalText(const DevText& text, const QString& str, const QFont& font,
                    const QFontMetricsF& fm);
  QImage* m_image;
  QPainter m_painter;
  DevCaps m_caps;
  DevPen m_pen;
  bool m_penDirty = false;  // m_pen not yet handed to the painter
  RasterOp m_rop = RasterOp::Copy;
  FigColor m_text = 0;
  FigColor m_bk = 0xFFFFFF;
  bool m_bkTransparent = true;
  bool m_brushNull = true;
  uchar* m_bits = nullptr;  // the image's pixels while painting
  qsizetype m_bpl = 0;
  bool m_batching = false;
  int m_bands = 0;
  int m_bandRows = 1;  // rows a band (the last may have fewer)
  std::vector<int> m_bandOf;  // the band of each row
  // A list a band, the lines in drawing order: those kept, not yet handed
  // to the threads (m_keptCount of them), and those being set by
  // m_setters threads.
  std::vector<std::vector<KeptLine>> m_kept, m_setting;
  std::size_t m_keptCount = 0;
  // Vectors of lines taken whole, in drawing order: those not yet handed
  // to the threads (m_takenCount lines) and those being set.  Lines are
  // kept or taken, never both at once: either hands the other over first.
  std::vector<std::vector<DevThinLine>> m_taken, m_takenSetting;
  std::size_t m_takenCount = 0;
  int m_setters = 0;
  QSemaphore m_setDone;  // a release from each of them when done
};

// 0x00BBGGRR to a QColor and back.
QColor FigColorToQColor(FigColor c);
FigColor QColorToFigColor(const QColor& c);
// The Qt line style of a device pen style (Null and unknown: solid).
Qt::PenStyle QtPenStyleOf(PenStyle style);

}  // namespace tv
