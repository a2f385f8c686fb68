#pragma once
// The output a drawing context draws into: integer device pixels, y
// downwards, with GDI-like primitives and state.  The screen backing image,
// printers, raster and vector exports and test recorders implement it;
// entity drawing never talks to a device directly but through the drawing
// context (draw_context.h).
//
// Conventions shared by every implementation:
//  - Line(a, b) is MoveTo(a) + LineTo(b): the pixel at b is not drawn, so
//    consecutive pieces never cover a joint twice.
//  - Ellipse and Rectangle take a bounding box whose right and bottom edges
//    lie just outside the shape; they are outlined with the pen and filled
//    with the brush (nothing when the brush is null).
//  - Arc runs counter-clockwise as seen on the device from the ray through
//    `start` to the ray through `end` on the ellipse inscribed in the box;
//    equal rays give the whole ellipse.
//  - Ellipse and Arc return false when the device cannot draw the shape
//    (coordinates beyond what it handles); the caller then approximates it.
//  - Colours are 0x00BBGGRR.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A colour as 0x00BBGGRR.
using FigColor = std::uint32_t;

namespace tv {

struct DevPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const DevPoint&, const DevPoint&) = default;
};

struct DevRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const DevRect&, const DevRect&) = default;
};

// Pen styles, numbered as the style pens of the drawing context take them.
enum class PenStyle : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };

// Raster operations: Copy draws the pen colour; Xor gives pen ^ destination;
// NotXor gives ~(pen ^ destination).  Drawing the same thing twice in Xor or
// NotXor leaves the destination as it was.
enum class RasterOp : int { Copy = 0, Xor = 1, NotXor = 2 };

struct DevPen {
  PenStyle style = PenStyle::Solid;
  int width = 1;  // pixels; 0 and 1 are both one pixel
  FigColor color = 0;
  bool geometric = false;  // width scaled, bevelled joins (print pens)
  bool flatEnds = false;  // flat end caps for geometric pens
  friend bool operator==(const DevPen&, const DevPen&) = default;
};

struct DevBrush {
  bool null = true;  // hollow
  FigColor color = 0;
  friend bool operator==(const DevBrush&, const DevBrush&) = default;
};

// A font request.  The face is a CP932 byte string as text formats hold it.
struct DevFont {
  std::string face;
  int height = 0;  // cell height in pixels
  int weight = 400;  // 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// One line of text placed into a box: the text is drawn in the font, scaled
// so that its advance is `advance` pixels along the base line and its cell
// `height` pixels across it, turned by `angle` degrees counter-clockwise
// (as seen on the device) about `origin`, the lower-left corner of the box.
struct DevText {
  DevPoint origin;
  double angle = 0;
  double advance = 0;  // 0: the font's natural advance
  double height = 0;  // 0: the font's height
  bool vertical = false;  // characters stacked downwards along the base line
  std::string text;  // CP932
  DevFont font;
};

// The font of a glyph run: the face as the drawing names it (CP932, an
// "@" before it is ignored) and its size in device pixels.  A glyph is
// scaled so that the font's ascent plus descent spans `lineSize` across the
// line and half its em spans `halfWidth` along it.
struct DevGlyphFont {
  std::string face;
  double lineSize = 0;
  double halfWidth = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  friend bool operator==(const DevGlyphFont&, const DevGlyphFont&) = default;
};

// One character of a glyph run and its cell.  The cell is the box that
// starts at (x, y), the lower-left corner as seen along the run, runs
// `advance` pixels along the run's direction and `lineSize` pixels across
// it (to the left of the direction).
struct DevGlyphCell {
  double x = 0;
  double y = 0;
  double advance = 0;
  // The character as CP932: one byte, or lead byte * 256 + trail byte for a
  // two-byte (full-width) character.
  std::uint16_t code = 0;
  bool Wide() const { return code > 0xFF; }
  friend bool operator==(const DevGlyphCell&, const DevGlyphCell&) = default;
};

// Characters of one font placed cell by cell along a direction (degrees,
// counter-clockwise as seen on the device).  A vertical run is a column:
// its two-byte characters stand upright in their cells in their vertical
// forms (their tops towards the start of the run), its one-byte characters
// lie along the direction as in a horizontal run.  Glyphs start at the
// beginning of their cells; in the text colour, transparent.
struct DevGlyphRun {
  DevGlyphFont font;
  double angle = 0;
  bool vertical = false;
  std::vector<DevGlyphCell> cells;
};

// The four corners of a cell of the run (lower start, lower end, upper end,
// upper start as seen along the run), in device pixels.
struct DevGlyphCorners {
  double x[4];
  double y[4];
};
DevGlyphCorners GlyphCellCorners(const DevGlyphRun& run, const DevGlyphCell& cell);

// The device rectangle round all cells of the run (left/top inclusive,
// right/bottom exclusive); an empty rectangle for a run without cells.
DevRect GlyphRunBounds(const DevGlyphRun& run);

struct DevCaps {
  double pxPerMmX = 1.0;  // resolution; 1.0 when the device has none
  double pxPerMmY = 1.0;
  bool printer = false;  // a printer or print-like export
  int width = 0;  // device size in pixels
  int height = 0;
};

// A one-pixel solid line of a colour, worked out apart from the device.
struct DevThinLine {
  DevPoint a, b;
  FigColor color = 0;
};
// Thin lines handed over a vector at a time have their ends within this
// many pixels of the origin either way.
inline constexpr int kThinLineReach = 1 << 26;

class Device {
 public:
  virtual ~Device() = default;

  virtual DevCaps Caps() const = 0;
  // The drawable area (device rectangle of the whole surface).
  virtual DevRect ClipBox() const = 0;

  virtual void SetPen(const DevPen& pen) = 0;
  virtual void SetBrush(const DevBrush& brush) = 0;
  virtual void SetRasterOp(RasterOp op) = 0;
  virtual void SetTextColor(FigColor color) = 0;
  // Transparent text background or the opaque colour.
  virtual void SetBackground(bool transparent, FigColor color) = 0;
  virtual FigColor BackgroundColor() const = 0;

  virtual void Line(DevPoint a, DevPoint b) = 0;
  virtual void Polyline(const DevPoint* points, int count) = 0;
  virtual void Polygon(const DevPoint* points, int count) = 0;
  virtual bool Ellipse(const DevRect& box) = 0;
  virtual bool Arc(const DevRect& box, DevPoint start, DevPoint end) = 0;
  virtual void Rectangle(const DevRect& box) = 0;
  virtual void SetPixel(DevPoint p, FigColor color) = 0;
  virtual void Text(const DevText& text) = 0;
  // Characters placed cell by cell in one font.  Devices without glyphs of
  // their own draw each cell as a one-character text (DrawGlyphRunAsTexts).
  virtual void GlyphRun(const DevGlyphRun& run);
  // A 0x00RRGGBB (alpha ignored) image of w x h pixels, rows `stride`
  // pixels apart, stretched into dst.
  virtual void Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h, int stride) = 0;

  // Devices that keep one-pixel solid lines drawn in copy mode to set them
  // together say so here while they do: a long run of such lines may then
  // be worked out on several threads and handed over in drawing order.
  virtual bool KeepsThinLines() const { return false; }
  // Lines as Line draws them one by one, each with a one-pixel solid pen of
  // its colour, in order; the pen set before is the pen afterwards.  Only
  // while KeepsThinLines.
  virtual void TakeThinLines(const DevThinLine* lines, std::size_t count);
  // The same for lines whose ends lie within kThinLineReach, the vector
  // handed over: the device may keep it until it has set them.
  virtual void TakeThinLineVector(std::vector<DevThinLine>&& lines);
  // An empty vector to gather such lines into before handing it over: one
  // a device took before and has set since, its room (and memory) kept,
  // or a new one.  On the thread that draws.
  virtual std::vector<DevThinLine> SpareThinLineVector() { return {}; }
};


// A glyph run as one Text call per cell, each character in its cell.
void DrawGlyphRunAsTexts(Device& device, const DevGlyphRun& run);

// A device that draws nothing (measuring passes, headless documents).
class NullDevice final : public Device {
 public:
  explicit NullDevice(DevCaps caps = {}) : m_caps(caps) {}
  DevCaps Caps() const override { return m_caps; }
  DevRect ClipBox() const override { return {0, 0, m_caps.width, m_caps.height}; }
  void SetPen(const DevPen&) override {}
  void SetBrush(const DevBrush&) override {}
  void SetRasterOp(RasterOp) override {}
  void SetTextColor(FigColor) override {}
  void SetBackground(bool, FigColor color) override { m_bk = color; }
  FigColor BackgroundColor() const override { return m_bk; }
  void Line(DevPoint, DevPoint) override {}
  void Polyline(const DevPoint*, int) override {}
  void Polygon(const DevPoint*, int) override {}
  bool Ellipse(const DevRect&) override { return true; }
  bool Arc(const DevRect&, DevPoint, DevPoint) override { return true; }
  void Rectangle(const DevRect&) override {}
  void SetPixel(DevPoint, FigColor) override {}
  void Text(const DevText&) override {}
  void GlyphRun(const DevGlyphRun&) override {}
  void Image(const DevRect&, const std::uint32_t*, int, int, int) override {}

 private:
  DevCaps m_caps;
  FigColor m_bk = 0xFFFFFF;
};

}  // namespace tv
