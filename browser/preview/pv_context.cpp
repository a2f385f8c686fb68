/*
 * Turns world coordinates into device pixels and breaks dashed lines, polylines and arcs into
 * plain strokes for the device on top of a small stack. A fit call derives scale, centre and
 * visible window from the world window and device rectangle, then rescales the dash table to whole
 * pixels, so it has to follow Init and both rectangles and be repeated when any of them changes.
 * Segments are clipped in world units before conversion, while dashes are laid out in pixels for
 * single segments and in world lengths for polylines and arcs. The line type, pen, brush and
 * current position are shared state that the drawing calls read.
 */
#include "browser/preview/pv_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/paper.h"

namespace lm {

namespace {

// Degrees per radian: dividing degrees by it gives radians. Arc records hold degrees, while
// PolarPoint and DrawArcPolyline take radians.
constexpr double kDeg = 57.29577951471995;
constexpr double kTurn = 6.283185307;
// Radians. A dash of an arc that turns no more than this is drawn as chords instead of a device
// arc.
constexpr double kFourDegrees = 0.06981317007777778;
constexpr int kGdiLimit = 32767;
// Device values beyond this are clamped before the int conversion.
constexpr double kDeviceLimit = 1 << 30;

// NaN becomes 0 and large values are clamped first, because converting a double that does not fit
// an int is undefined behaviour.
int ToInt(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -kDeviceLimit, kDeviceLimit);
  return static_cast<int>(v);  // toward zero
}

bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Empty results for types outside the table, kept at namespace scope so that the returned
// references stay valid.
const std::vector<double> kNoLengths;
const std::vector<int> kNoPixels;

}  // namespace

PreviewContext::PreviewContext() = default;
PreviewContext::~PreviewContext() = default;

// The world window, device rectangle and scale are left as they were. Freshly loaded slots have no
// pixel counts until a fit runs ScalePatterns, and until then DrawDashedDeviceLine draws solid.
int PreviewContext::Init(const PvLineTypeDef* table, double factor) {
  m_patterns.assign(kSlots, Pattern{});
  if (table) LoadPatterns(table, factor);
  m_depth = 0;
  m_stack.fill(nullptr);
  m_dc = nullptr;
  m_dotRadius = 4;
  m_hasPen = false;
  m_visible = {};
  return 1;
}

// With no slots left, a line type of 0 or more is past the end of the table and is drawn solid.
void PreviewContext::Free() {
  m_patterns.clear();
  m_segLengths.clear();
}

// ---- devices and pens -------------------------------------------------------

void PreviewContext::PushDC(tv::Device* device) {
  // A push on a full stack or of a null device changes nothing, so a PopDC belongs only to a push
  // that raised Depth(). The pen is not sent to the new device; a mode call does that, whereas
  // SelectPen skips a pen it believes is already selected.
  if (m_depth >= kStackSize || !device) return;
  m_stack[m_depth++] = device;
  m_dc = device;
}

void PreviewContext::PopDC() {
  if (m_depth <= 0) return;
  // Forgets the remembered pen, which was sent to the device being popped, so that the next Select
  // call reaches the device underneath.
  ReleasePens(false);
  m_stack[--m_depth] = nullptr;
  // With the stack empty nothing is drawn until the next push: the device
  // popped last may be gone by then.
  m_dc = m_depth > 0 ? m_stack[m_depth - 1] : nullptr;
}

void PreviewContext::ApplyPen() {
  if (!m_dc) return;
  tv::DevPen pen;
  pen.style = m_penStyle;
  pen.width = m_penWidth;
  pen.color = m_penColour & 0xFFFFFFu;
  m_dc->SetPen(pen);
}

void PreviewContext::ApplyBrush() {
  // Every mode change and pen release falls back to the hollow brush.
  m_brushColour = kNullBrush;
  if (m_dc) m_dc->SetBrush(tv::DevBrush{});
}

// The values are recorded even when no device is pushed. The line type is kept, unlike in
// SetXorMode.
void PreviewContext::SetCopyMode() {
  m_rop = tv::RasterOp::Copy;
  if (m_dc) {
    // Passes the device's own background colour back, so the colour itself does not change.
    m_dc->SetBackground(true, m_dc->BackgroundColor());
    m_dc->SetRasterOp(m_rop);
  }
  m_penColour = 0;
  m_penWidth = 1;
  m_penStyle = tv::PenStyle::Solid;
  m_hasPen = true;
  ApplyPen();
  ApplyBrush();
}

// A not-xor with the black pen inverts the pixels below, so drawing the same shape a second time
// restores them.
void PreviewContext::SetXorMode() {
  m_rop = tv::RasterOp::NotXor;
  if (m_dc) m_dc->SetRasterOp(m_rop);
  SelectStylePen(tv::PenStyle::Solid);
  ApplyBrush();
  m_lineType = 0;
}

// With false the pen is merely marked unknown and nothing goes to the device. With true a black
// solid pen of 1 pixel and the hollow brush are selected at once.
void PreviewContext::ReleasePens(bool reselect) {
  m_hasPen = false;
  m_brushColour = kNullBrush;
  if (!reselect) return;
  m_penColour = 0;
  m_penWidth = 1;
  m_penStyle = tv::PenStyle::Solid;
  m_hasPen = true;
  ApplyPen();
  ApplyBrush();
}

void PreviewContext::SelectStylePen(tv::PenStyle style) {
  m_penColour = 0;
  m_penWidth = 1;
  m_penStyle = style;
  m_hasPen = true;
  ApplyPen();
}

// Compares the colour alone: the current width is kept, and a pen that already has the colour
// keeps its style too. SelectPen is the call that checks width and style as well.
void PreviewContext::SelectColourPen(ColorRef colour, int lineType) {
  m_lineType = lineType;
  if (m_hasPen && m_penColour == colour) return;
  m_penColour = colour;
  m_penStyle = tv::PenStyle::Solid;
  m_hasPen = true;
  ApplyPen();
}

void PreviewContext::SelectPen(ColorRef colour, int width) {
  if (m_hasPen && m_penColour == colour && m_penWidth == width &&
      m_penStyle == tv::PenStyle::Solid)
    return;
  m_penColour = colour;
  m_penWidth = width;
  m_penStyle = tv::PenStyle::Solid;
  m_hasPen = true;
  ApplyPen();
}

void PreviewContext::SelectEntityPen(ColorRef colour, int lineType) {
  m_lineType = lineType;
  SelectPen(colour, 1);
}

// ---- mapping ------------------------------------------------------------------

void PreviewContext::SetDeviceRect(int left, int top, int right, int bottom) {
  m_rect = {left, top, right, bottom};
}

void PreviewContext::FitWindow() {
  // A window without size (or with NaN corners) shows an A4 sheet instead.
  const double ww = m_world.p2.x - m_world.p1.x, wh = m_world.p2.y - m_world.p1.y;
  // The negated comparisons also catch NaN, for which ww <= 0 would be false. The sheet replaces
  // m_world itself, so WorldWindow() reports it afterwards.
  if (!(ww > 0) || !(wh > 0) || !std::isfinite(ww) || !std::isfinite(wh)) PaperGetSize(4, &m_world);
  const tv::DevRect& r = m_rect;
  // The shift rounds down, so the sum top + bottom is kept apart in m_dyTotal. With top 0 and
  // bottom 5, m_dy0 is 2 and the world centre lands on pixel 5 - 0 - 2 = 3, which
  // DeviceToWorldY(3) turns back into the centre exactly.
  m_dx0 = (r.left + r.right) >> 1;
  m_dy0 = (r.top + r.bottom) >> 1;
  m_dyTotal = r.top + r.bottom;
  m_wx0 = (m_world.p1.x + m_world.p2.x) / 2;
  m_wy0 = (m_world.p1.y + m_world.p2.y) / 2;
  m_width = m_world.p2.x - m_world.p1.x;
  m_height = m_world.p2.y - m_world.p1.y;
  const double dw = r.right - r.left, dh = r.bottom - r.top;
  // The smaller ratio makes the whole window fit: 200 x 100 pixels for a world of 100 x 100 gives
  // min(2, 1) = 1, with the spare width split between both sides.
  m_s = std::min(dw / m_width, dh / m_height);
  m_sx = m_sy = m_s;
  // A rectangle without width would lead to a division by a zero scale. Both x values at zero are
  // also what GetClipRect takes as "not set".
  if (dw < 1) {
    m_visible.p1.x = m_visible.p2.x = 0;
  } else {
    // One pixel wider than the rectangle on both sides, so that strokes along the border are not
    // clipped away.
    m_visible.p1.x = DeviceToWorldX(r.left - 1);
    m_visible.p2.x = DeviceToWorldX(r.right + 1);
  }
  if (dh < 1) {
    m_visible.p1.y = m_visible.p2.y = 0;
  } else {
    // Pixel y grows downwards, so the bottom edge gives the smaller world y.
    m_visible.p1.y = DeviceToWorldY(r.bottom + 1);
    m_visible.p2.y = DeviceToWorldY(r.top - 1);
  }
  ScalePatterns();
}

// Shrinks the stored rectangle itself: 0,0,100,100 becomes 2,2,94,94. A second call without a new
// SetDeviceRect would shrink it again.
void PreviewContext::FitWindowWithMargin() {
  m_rect.left += 2;
  m_rect.top += 2;
  m_rect.right -= 6;
  m_rect.bottom -= 6;
  FitWindow();
}

void PreviewContext::FitForPrint() {
  const double ww = m_world.p2.x - m_world.p1.x, wh = m_world.p2.y - m_world.p1.y;
  if (!(ww > 0) || !(wh > 0) || !std::isfinite(ww) || !std::isfinite(wh)) PaperGetSize(4, &m_world);
  const tv::DevRect& r = m_rect;
  m_dyTotal = r.top + r.bottom;
  m_dx0 = (r.left + r.right) >> 1;
  m_wx0 = (m_world.p1.x + m_world.p2.x) / 2;
  m_dy0 = (r.top + r.bottom) >> 1;
  m_wy0 = (m_world.p1.y + m_world.p2.y) / 2;
  m_width = m_world.p2.x - m_world.p1.x;
  m_height = m_world.p2.y - m_world.p1.y;
  // Equal scales; a page whose y axis points up (top above bottom in
  // numbers) keeps a negative y scale, a pixel page a positive one.
  const double sx = std::abs((r.right - r.left) / m_width);
  const double sy = std::abs((r.bottom - r.top) / m_height);
  const double k = std::min(sx, sy);
  // m_s stays positive for lengths and dashes, while m_sy alone carries the direction of the y
  // axis.
  m_sx = k;
  m_sy = r.bottom < r.top ? -k : k;
  m_s = k;
  double x1 = DeviceToWorldX(r.left), x2 = DeviceToWorldX(r.right);
  double y1 = DeviceToWorldY(r.bottom), y2 = DeviceToWorldY(r.top);
  // Which edge has the smaller world coordinate depends on the direction of the page axes, so the
  // corners are sorted; OutCode and the clipping need p1 <= p2.
  m_visible = {{std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)}};
  ScalePatterns();
}

int PreviewContext::WorldToDeviceX(double x) const {
  // Truncates after adding a half, working from the window centre: an offset of 1.7 pixels gives
  // 2, an offset of -1.7 gives -1.
  return ToInt(std::trunc((x - m_wx0) * m_sx + 0.5) + m_dx0);
}

int PreviewContext::WorldToDeviceY(double y) const {
  // The subtraction turns y over. With top 0, bottom 100 and scale 2, a point 10 units above the
  // centre gives 100 - 20 - 50 = 30, which is above the middle pixel 50.
  return ToInt(m_dyTotal - std::trunc((y - m_wy0) * m_sy + 0.5) - m_dy0);
}

int PreviewContext::WorldToDeviceLength(double len) const { return ToInt(len * m_s + 0.5); }
int PreviewContext::WorldToDeviceLengthX(double len) const { return ToInt(len * m_sx + 0.5); }
// FitForPrint may leave m_sy negative, but a length must not be.
int PreviewContext::WorldToDeviceLengthY(double len) const { return ToInt(len * std::abs(m_sy) + 0.5); }

bool PreviewContext::GetClipRect(tagBLINE* out) const {
  if (out) *out = m_visible;
  return m_visible.p1.x != 0 || m_visible.p2.x != 0;
}

// Points on the border count as inside. NaN fails all four comparisons and counts as inside too,
// so callers test for finite values first.
bool PreviewContext::IsOutsideClip(double x, double y) const {
  return x < m_visible.p1.x || x > m_visible.p2.x || y < m_visible.p1.y || y > m_visible.p2.y;
}

// Bit 1 is left, 2 right, 4 below and 8 above the visible window; left and above together give 9.
// Zero means inside, and a bit shared by both ends of a segment means that it cannot cross the
// window.
int PreviewContext::OutCode(double x, double y) const {
  int c = 0;
  if (x < m_visible.p1.x) c = 1;
  else if (x > m_visible.p2.x) c = 2;
  if (y < m_visible.p1.y) c |= 4;
  else if (y > m_visible.p2.y) c |= 8;
  return c;
}

void PreviewContext::PolarPoint(const tagBPOINT& centre, double r, double radians, tagBPOINT* out) {
  out->x = centre.x + r * std::cos(radians);
  out->y = centre.y + r * std::sin(radians);
}

// ---- line types -------------------------------------------------------------------

void PreviewContext::LoadPatterns(const PvLineTypeDef* table, double factor) {
  if (m_patterns.size() < kSlots) m_patterns.resize(kSlots);
  // Slot 0 stays empty because line type 0 is solid.
  for (int i = 1; i < kSlots; ++i) {
    Pattern& p = m_patterns[i];
    const int n = std::clamp(table[i].count, 0, 10);
    p.base.assign(n, 0.0);
    p.lengths.assign(n, 0.0);
    p.pixels.assign(n, 0);
    p.total = 0;
    p.pixelTotal = 0;
    for (int j = 0; j < n; ++j) {
      // The sign is kept: a positive length is a dash, a negative one a gap. Totals therefore add
      // absolute values.
      p.base[j] = p.lengths[j] = table[i].lengths[j] * factor;
      p.total += std::abs(p.lengths[j]);
    }
  }
}

void PreviewContext::ScalePatterns() {
  // The pixel counts come from the loaded lengths every time, so zooming
  // out and back in gives the dashes of the first fit again.
  for (std::size_t i = 1; i < m_patterns.size(); ++i) {
    Pattern& pt = m_patterns[i];
    pt.total = 0;
    pt.pixelTotal = 0;
    for (std::size_t j = 0; j < pt.base.size(); ++j) {
      int p = WorldToDeviceLength(pt.base[j]);
      // Dashes and gaps get at least 3 pixels so that they stay visible when zoomed out. At scale
      // 2 a dash of 4 gives 8 pixels, and a gap of -1 gives -1, which is widened to -3. A length
      // of zero is treated as a gap.
      if (pt.base[j] > 0) p = std::max(p, 3);
      else p = std::min(p, -3);
      pt.pixels[j] = p;
      pt.pixelTotal += std::abs(p);
      // The rounded pixels are turned back into world units so that polylines and arcs, which step
      // in world lengths, match the dashes of single lines: the gap of -3 pixels at scale 2
      // becomes -1.5. Without a usable scale the loaded length stands in.
      pt.lengths[j] = m_s > 0 && std::isfinite(m_s) ? p / m_s : pt.base[j];
      pt.total += std::abs(pt.lengths[j]);
    }
  }
}

// The reference points into the slot: a later fit changes its values, and Init or Free ends its
// life.
const std::vector<double>& PreviewContext::PatternLengths(int type) const {
  if (type < 0 || type >= static_cast<int>(m_patterns.size())) return kNoLengths;
  return m_patterns[type].lengths;
}

const std::vector<int>& PreviewContext::PatternPixels(int type) const {
  if (type < 0 || type >= static_cast<int>(m_patterns.size())) return kNoPixels;
  return m_patterns[type].pixels;
}

// ---- segments ------------------------------------------------------------------------

void PreviewContext::LineTo(tv::DevPoint p) {
  // The position moves on even without a device, so the next stroke starts where it would have
  // otherwise.
  if (m_dc) m_dc->Line(m_at, p);
  m_at = p;
}

// Cohen-Sutherland clipping in world units, so that far-off coordinates are cut before they are
// rounded to pixels. A dash pattern is afterwards fitted to the visible part, not to the whole
// segment.
void PreviewContext::DrawClippedSegment(double x1, double y1, double x2, double y2) {
  if (!Finite(x1, y1, x2, y2)) return;
  const tagBLINE& v = m_visible;
  int c1 = OutCode(x1, y1), c2 = OutCode(x2, y2);
  for (int guard = 0; guard < 8; ++guard) {
    if ((c1 | c2) == 0) break;
    if (c1 & c2) return;
    // Keeps the outside end in x1, y1, so the steps below have one end to move. The ends may
    // therefore come out in reverse order.
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    // No division by zero: the other end does not share this outside bit, so it differs in x here,
    // or in y in the branch below. With the left edge at 0, the segment (-50,0) to (50,100) has
    // its start moved to (0,50).
    if (c1 & 3) {
      const double x = (c1 & 1) ? v.p1.x : v.p2.x;
      y1 += (y2 - y1) * (x - x1) / (x2 - x1);
      x1 = x;
    } else {
      const double y = (c1 & 4) ? v.p1.y : v.p2.y;
      x1 += (x2 - x1) * (y - y1) / (y2 - y1);
      y1 = y;
    }
    c1 = OutCode(x1, y1);
    // Rounding could leave an end a hair outside after its cut; such a segment is dropped after
    // eight passes instead of looping on.
    if (guard == 7 && (c1 | c2)) return;
  }
  const tv::DevPoint a = WorldToDevice(x1, y1), b = WorldToDevice(x2, y2);
  if (m_lineType == 0 || m_lineType >= static_cast<int>(m_patterns.size())) {
    Move(a);
    LineTo(b);
  } else {
    DrawDashedDeviceLine(a.x, a.y, b.x, b.y);
  }
}

// Fits the pattern so that a line starts and ends with a dash of about the same length, by
// resizing the first dash to h. For {8,-4} and 40 pixels, k is 3 and h is (8 + 4) / 2 = 6: the
// dashes are 0-6, 10-18, 22-30 and a closing 34-40.
void PreviewContext::DrawDashedDeviceLine(int x1, int y1, int x2, int y2) {
  const Pattern* pt = m_lineType > 0 && m_lineType < static_cast<int>(m_patterns.size())
                          ? &m_patterns[m_lineType]
                          : nullptr;
  if (!pt || pt->pixels.empty() || pt->pixelTotal <= 0) {
    Move({x1, y1});
    LineTo({x2, y2});
    return;
  }
  const std::vector<int>& p = pt->pixels;
  const int n = static_cast<int>(p.size());
  const int P = pt->pixelTotal, f = p[0];
  if (x1 == x2 || y1 == y2) {
    // Along an axis in integers, from the smaller coordinate up.
    const bool vertical = x1 == x2;
    // Starting from the smaller coordinate gives the same pixels whichever way round the ends are
    // passed.
    int a = vertical ? y1 : x1, b = vertical ? y2 : x2;
    if (a > b) std::swap(a, b);
    const int fixed = vertical ? x1 : y1;
    auto at = [&](long long pos) -> tv::DevPoint {
      const int c = static_cast<int>(std::clamp<long long>(a + pos, INT32_MIN, INT32_MAX));
      return vertical ? tv::DevPoint{fixed, c} : tv::DevPoint{c, fixed};
    };
    // Converted coordinates reach 2^30 on either side of zero, so their difference may not fit an
    // int.
    const long long L = static_cast<long long>(b) - a;
    long long k = 0, h = 0;
    if (L >= P) {
      k = L / P;
      // The closing dash takes the odd pixel when the sum is odd.
      h = (f + (L - k * P)) >> 1;
    } else if (L >= P - f) {
      // Shorter than one pattern but longer than its gaps: with {8,-4} and 8 pixels h is 2, giving
      // 0-2 and 6-8. Below this limit k stays 0 and one solid line is drawn.
      k = 1;
      h = (L + f - P) >> 1;
    }
    long long pos = 0;
    for (long long pass = 0; pass < k; ++pass) {
      for (int j = 0; j < n; ++j) {
        const long long len = j == 0 ? h : p[j];
        if (len > 0) {
          Move(at(pos));
          LineTo(at(pos + len));
          pos += len;
        } else {
          pos -= len;
        }
      }
      h = f;
    }
    Move(at(pos));
    LineTo(at(L));
    return;
  }
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  // Not zero, since axis-parallel lines, including single points, have returned above.
  const double L = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / L, uy = dy / L;
  auto at = [&](double pos) -> tv::DevPoint {
    return {ToInt(x1 + std::trunc(pos * ux)), ToInt(y1 + std::trunc(pos * uy))};
  };
  double k = 0, h = 0;
  if (L >= P) {
    k = std::floor(L / P);
    h = (f + (L - k * P)) / 2;
  } else if (L >= P - f) {
    k = 1;
    h = (L + f - P) / 2;
  }
  double pos = 0;
  for (double pass = 0; pass < k; ++pass) {
    for (int j = 0; j < n; ++j) {
      const double len = j == 0 ? h : p[j];
      if (len > 0) {
        Move(at(pos));
        LineTo(at(pos + len));
        pos += len;
      } else {
        pos -= len;
      }
    }
    h = f;
  }
  Move(at(pos));
  // Ends on the given point instead of a computed one, so no rounding gap is left at the end.
  LineTo({x2, y2});
}

// Reads segments + 1 points. One dash pattern runs on across the vertices, with index and h
// carrying the phase from segment to segment.
void PreviewContext::DrawPolyline(int segments, const tagBPOINT* points) {
  if (segments <= 0 || !points) return;
  const Pattern* pt = m_lineType > 0 && m_lineType < static_cast<int>(m_patterns.size())
                          ? &m_patterns[m_lineType]
                          : nullptr;
  if (!pt || pt->lengths.empty() || !(pt->total > 0)) {
    for (int i = 0; i < segments; ++i)
      DrawSegment(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    return;
  }
  m_segLengths.resize(segments);
  double T = 0;
  for (int i = 0; i < segments; ++i) {
    const double d = GeoDistance(&points[i], &points[i + 1]);
    // A length that is not finite counts as zero, which keeps it out of the total and makes the
    // loop below skip the segment.
    m_segLengths[i] = std::isfinite(d) ? d : 0;
    T += m_segLengths[i];
  }
  m_polyLength = T;
  const int n = static_cast<int>(pt->lengths.size());
  const double* lengths = pt->lengths.data();
  double P = pt->total;
  const double f = lengths[0];
  const int keep = m_lineType;
  // DrawPatternSegment hands its dashes to DrawSegment, which would break them up again under a
  // dashed line type. The caller's type is put back at the end.
  m_lineType = 0;
  double h = -1;
  // With {8,-4} and a total of 10, P becomes 4 and h is 3: dash 3, gap 4, dash 3. With a total of
  // 3, h would be negative, and the line below makes it 5.5, longer than the whole polyline, which
  // is then drawn solid.
  if (P > T) {
    P -= f;
    h = (T - P) / 2;
  }
  if (h < 0) h = (f + (T - P * std::trunc(T / P))) / 2;
  int index = 0;
  for (int i = 0; i < segments; ++i) {
    if (m_segLengths[i] == 0) continue;
    index = DrawPatternSegment(points[i], points[i + 1], m_segLengths[i], n, lengths, index, &h);
  }
  m_lineType = keep;
  m_segLengths.clear();
}

// On entry carry holds what is left of element index, positive in a dash and negative in a gap; on
// return it describes the end of the segment in the same way. With {8,-4}, carry 6 and length 9,
// the dash covers 0-6 and the gap would run to 10, so index 1 and carry -1 go on to the next
// segment.
int PreviewContext::DrawPatternSegment(const tagBPOINT& from, const tagBPOINT& to, double L,
                                       int count, const double* lengths, int index, double* carry) {
  if (count <= 0 || !(L > 0) || !std::isfinite(L)) return index;
  double cycle = 0;
  for (int j = 0; j < count; ++j) cycle += std::abs(lengths[j]);
  double o = *carry, t = 0;
  // Moves the phase on to `target` without drawing: o becomes what is left
  // of the element there (a dash positive, a gap zero or negative).
  auto skipTo = [&](double target) {
    double rem = target - t;
    t = target;
    // The target lies within the current element, which just gets shorter.
    if (!(rem > std::abs(o)) || !(cycle > 0)) {
      o = o > 0 ? o - rem : -(std::abs(o) - rem);
      return;
    }
    // Whole cycles are dropped, so a long hidden stretch costs at most about one pass over the
    // pattern. With {8,-4}, 5 left of the dash and 100 to skip, 95 leaves 11; the gap takes 4 and
    // the next dash 7, leaving 1.
    rem = std::fmod(rem - std::abs(o), cycle);
    index = (index + 1) % count;
    o = lengths[index];
    while (rem > std::abs(o)) {
      rem -= std::abs(o);
      index = (index + 1) % count;
      o = lengths[index];
    }
    o = o > 0 ? o - rem : -(std::abs(o) - rem);
  };
  // The part of the segment inside the visible window, as distances from
  // its start; outside it the phase is only moved on.
  const double dx = to.x - from.x, dy = to.y - from.y;
  double t0 = 0, t1 = 1;
  // Liang-Barsky step for one window edge: negative p means the segment enters there and raises
  // t0, positive p means it leaves and lowers t1. A segment parallel to the edge passes if it lies
  // on the inner side.
  auto edge = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  const tagBLINE& v = m_visible;
  const bool inside = edge(-dx, from.x - v.p1.x) && edge(dx, v.p2.x - from.x) &&
                      edge(-dy, from.y - v.p1.y) && edge(dy, v.p2.y - from.y);
  if (!inside) {
    // The phase still moves on by the full length, so dashes on later segments do not shift when
    // this one scrolls out of view.
    skipTo(L);
    *carry = o;
    return index;
  }
  const double tIn = t0 * L, tOut = t1 * L;
  // If the first element reaches into the window nothing is skipped; it is drawn from its start
  // and DrawSegment clips it.
  if (tIn > std::abs(o)) skipTo(tIn);
  const double ux = dx / L, uy = dy / L;
  // Positions beyond double precision (a step that does not move t) end
  // the walk as if past the window.
  for (int guard = 0; L > std::abs(o) + t; ++guard) {
    if (t > tOut || guard > 1000000 || (o != 0 && !(t + std::abs(o) > t))) {
      skipTo(L);
      *carry = o;
      return index;
    }
    if (o > 0) {
      DrawSegment(from.x + t * ux, from.y + t * uy, from.x + (t + o) * ux, from.y + (t + o) * uy);
      t += o;
    } else {
      t += std::abs(o);
    }
    index = (index + 1) % count;
    o = lengths[index];
  }
  // The last element reaches the end of the segment or beyond. A dash is drawn up to the vertex,
  // and its unused length continues after the corner.
  if (o > 0) {
    DrawSegment(from.x + t * ux, from.y + t * uy, to.x, to.y);
    *carry = o + t - L;
  } else {
    *carry = -(t + std::abs(o) - L);
  }
  return index;
}

// ---- arcs --------------------------------------------------------------------------------

tv::DevRect PreviewContext::ArcBox(const tagBCIRC& arc) const {
  const tv::DevPoint c = WorldToDevice(arc.cx, arc.cy);
  // Separate x and y radii in 64 bits: centre plus radius can exceed an int before the clamp.
  const long long rx = WorldToDeviceLengthX(arc.r), ry = WorldToDeviceLengthY(arc.r);
  auto cl = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); };
  return {cl(c.x - rx), cl(c.y - ry), cl(c.x + rx), cl(c.y + ry)};
}

tv::DevPoint PreviewContext::DevicePolar(const tagBCIRC& arc, double degrees) const {
  tagBPOINT p;
  PolarPoint({arc.cx, arc.cy}, arc.r, degrees / kDeg, &p);
  return WorldToDevice(p.x, p.y);
}

bool PreviewContext::DeviceArc(const tv::DevRect& box, tv::DevPoint s, tv::DevPoint e) {
  // Without a device this reports success, so callers do not work out chords that nobody would
  // see. False from a device makes most callers fall back to chords.
  return m_dc ? m_dc->Arc(box, s, e) : true;
}

void PreviewContext::DrawArc(const tagBCIRC& arc) {
  if (!Finite(arc.cx, arc.cy, arc.r, arc.start) || !std::isfinite(arc.sweep) || !(arc.r > 0)) return;
  tagBCIRC parts[GEO_CLIP_ARC_MAX];
  int count = GeoClipArcToRect(1, &arc, &m_visible, parts);
  // A negative count drops the arc, zero draws it whole, and a positive one gives the number of
  // pieces.
  if (count < 0) return;
  if (count == 0) {
    parts[0] = arc;
    count = 1;
  }
  count = std::min(count, GEO_CLIP_ARC_MAX);
  // DrawDashedArc indexes the table and reads its first length unchecked, so slots without a
  // pattern must be sorted out here.
  if (m_lineType == 0 || m_lineType >= static_cast<int>(m_patterns.size()) ||
      m_patterns[m_lineType].lengths.empty()) {
    for (int i = count - 1; i >= 0; --i) DrawSolidArc(parts[i]);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const tagBCIRC& a = parts[i];
    // Split at 360 degrees: start 300 with sweep 120 becomes 300-360 and 0-60. The pattern is
    // fitted to the two pieces separately.
    if (a.start + a.sweep > 360) {
      tagBCIRC first = a, second = a;
      first.sweep = 360 - a.start;
      second.start = 0;
      second.sweep = a.start + a.sweep - 360;
      DrawDashedArc(first);
      DrawDashedArc(second);
    } else {
      DrawDashedArc(a);
    }
  }
}

void PreviewContext::DrawSolidArc(const tagBCIRC& arc) {
  const tv::DevRect box = ArcBox(arc);
  const tagBPOINT centre{arc.cx, arc.cy};
  if (arc.sweep >= 360) {
    if (m_dc && m_dc->Ellipse(box)) return;
    const tv::DevPoint s = DevicePolar(arc, arc.start);
    DrawArcPolyline(centre, arc.r, arc.start / kDeg, kTurn, s, s);
    return;
  }
  const tv::DevPoint S = DevicePolar(arc, arc.start), E = DevicePolar(arc, arc.start + arc.sweep);
  const long long m = std::llabs(static_cast<long long>(E.x) - S.x) + std::llabs(static_cast<long long>(E.y) - S.y);
  const long long d = 2LL * WorldToDeviceLengthX(arc.r);
  // A device arc needs two end points that are clearly apart, since equal ones cannot tell a tiny
  // arc from a full circle. Small sweeps and diameters out of range go to chords.
  if (m >= 2 && d > 2 && d < kGdiLimit && arc.sweep > 12) {
    // How far the end lies past a multiple of 90 degrees. An end at 90.5 gives 0.5, so the device
    // arc stops at 90 and a short line covers the rest.
    const double R = std::fmod(arc.start + arc.sweep, 90.0);
    if (R <= 0 || R > 1.1) {
      if (DeviceArc(box, S, E)) return;
    } else {
      const tv::DevPoint E2 = DevicePolar(arc, arc.start + arc.sweep - R);
      DeviceArc(box, S, E2);
      if (!(E2 == E)) {
        Move(E2);
        LineTo(E);
      }
      return;
    }
  }
  // Both ends on one pixel mean either a tiny arc or a nearly closed circle; the middle point and
  // the arc length tell them apart. The nearly closed circle goes on to the chords below.
  if (m == 0) {
    const tv::DevPoint M = DevicePolar(arc, arc.start + arc.sweep / 2);
    if (M == S) {
      Move(S);
      LineTo({S.x + 1, S.y});
      return;
    }
    if (WorldToDeviceLength(GeoArcLength(&arc)) < 2) {
      Move(S);
      LineTo(M);
      return;
    }
  }
  DrawArcPolyline(centre, arc.r, arc.start / kDeg, arc.sweep / kDeg, S, E);
}

void PreviewContext::DrawArcPolyline(const tagBPOINT& centre, double r, double start, double sweep,
                                     tv::DevPoint from, tv::DevPoint to) {
  if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep)) return;
  // About one chord per 3 world units, at least 4. Radius 50 over a quarter turn gives
  // trunc(26.18) - 1 = 25 chords; at scale 0.2 the arc has some 15.7 pixels and the limit below
  // lowers that to 16.
  double chords = std::trunc(r * sweep / 3.0);
  chords = chords < 5 ? 4 : chords - 1;
  // Never more chords than the arc has pixels.
  const double pixels = std::abs(r * sweep * m_s);
  chords = std::min(chords, std::max(4.0, std::ceil(pixels)));
  const int n = static_cast<int>(std::min(chords, 1e6));
  const double step = sweep / n;
  Move(from);
  tv::DevPoint last = from;
  double a = start;
  for (int i = 0; i < n; ++i) {
    a += step;
    tagBPOINT p;
    PolarPoint(centre, r, a, &p);
    const tv::DevPoint q = WorldToDevice(p.x, p.y);
    if (!(q == last)) {
      LineTo(q);
      last = q;
    }
  }
  // The caller's end pixel closes the arc, because the summed angle steps may round to a
  // neighbouring one.
  if (!(to == last)) {
    Move(last);
    LineTo(to);
  }
}

// Walks the pattern along the arc length, where a length divided by r gives the angle in radians.
// Needs a line type whose slot has lengths; DrawArc checks that.
void PreviewContext::DrawDashedArc(const tagBCIRC& arcIn) {
  const Pattern& pt = m_patterns[m_lineType];
  const int n = static_cast<int>(pt.lengths.size());
  const double* lengths = pt.lengths.data();
  const double P = pt.total, f = lengths[0];
  const double r = arcIn.r;
  if (!(P > 0) || !(r > 0)) {
    DrawSolidArc(arcIn);
    return;
  }
  const tagBPOINT centre{arcIn.cx, arcIn.cy};
  const tv::DevRect box = ArcBox(arcIn);
  const int dia = WorldToDeviceLength(2 * r);
  const bool gdi = dia >= 2 && dia < kGdiLimit;
  double sweep = arcIn.sweep;
  bool chord = false;
  const double R = std::fmod(arcIn.start + arcIn.sweep, 90.0);
  if (R > 0 && R <= 1.1) {
    // A tail of at most 1.1 degrees past a quadrant point, if shorter than one pattern, is taken
    // out of the dash walk and closed by a straight line at the end.
    if (R < sweep && P > kTurn * r * R / 360) {
      sweep -= R;
      chord = true;
    } else if (R >= sweep) {
      chord = true;
    }
  }
  double a = arcIn.start / kDeg, remaining = sweep / kDeg;
  const double end = a + remaining;
  double k = std::floor(r * remaining / P);
  // Bounds the walk; for a pattern that starts with a dash, the remainder is then covered by the
  // closing part.
  k = std::min(k, 1e5);
  double rest = std::fmod(r * remaining, P);
  // For a pattern that starts with a gap, h has to stay negative so that the first element remains
  // a gap.
  if (f < 0) rest = -rest;
  double h = (rest + f) / 2;
  auto devAt = [&](double radians) {
    tagBPOINT p;
    PolarPoint(centre, r, radians, &p);
    return WorldToDevice(p.x, p.y);
  };
  tv::DevPoint lastEnd = devAt(a);
  auto drawPart = [&](double from, double dA, bool force) {
    const tv::DevPoint D1 = devAt(from), D2 = devAt(from + dA);
    lastEnd = D2;
    // A dash within one pixel is dropped, except the closing part of a full circle, whose ends
    // coincide although it may be the entire circle.
    if (D1 == D2 && !force) return;
    if (gdi && dA > kFourDegrees && DeviceArc(box, D1, D2)) return;
    DrawArcPolyline(centre, r, from, dA, D1, D2);
  };
  for (double pass = 0; pass < k; ++pass) {
    for (int j = 0; j < n; ++j) {
      const double len = j == 0 ? h : lengths[j];
      const double dA = std::abs(len) / r;
      remaining -= dA;
      if (len > 0) drawPart(a, dA, false);
      a += dA;
    }
    h = f;
  }
  // Runs to the end angle fixed before the loop, so rounding in the summed steps does not open a
  // gap. A pattern that starts with a gap gets no closing dash.
  if (h > 0) drawPart(a, end - a, arcIn.sweep >= 360);
  if (chord) {
    const tv::DevPoint to = DevicePolar(arcIn, arcIn.start + arcIn.sweep);
    if (!(to == lastEnd)) {
      Move(lastEnd);
      LineTo(to);
    }
  }
}

void PreviewContext::DrawPointDot(double x, double y) {
  // The centre decides: a dot centred outside the window is left out even if its rim would reach
  // in. Its radius is in pixels and does not follow the zoom.
  if (!std::isfinite(x) || !std::isfinite(y) || IsOutsideClip(x, y)) return;
  const tv::DevPoint c = WorldToDevice(x, y);
  if (m_dc) m_dc->Ellipse({c.x - m_dotRadius, c.y - m_dotRadius, c.x + m_dotRadius, c.y + m_dotRadius});
}

void PreviewContext::DeviceRectangle(const tv::DevRect& box) {
  if (m_dc) m_dc->Rectangle(box);
}

// ---- filled shapes ---------------------------------------------------------------------------

void PreviewContext::SelectFillBrush(ColorRef colour) {
  // The hollow marker must escape the mask, which would turn it into white, 0xFFFFFF.
  if (colour != kNullBrush) colour &= 0xFFFFFFu;
  if (colour == m_brushColour) return;
  m_brushColour = colour;
  if (!m_dc) return;
  tv::DevBrush b;
  b.null = colour == kNullBrush;
  b.color = b.null ? 0 : colour;
  m_dc->SetBrush(b);
}

void PreviewContext::SelectSolidColourPen(ColorRef colour) {
  m_lineType = 0;
  SelectPen(colour, 1);
}

void PreviewContext::FillWorldPolygon(ColorRef fill, const std::vector<tagBPOINT>& points) {
  if (points.size() < 3 || points.size() > 1000000) return;
  std::vector<tv::DevPoint> dev;
  dev.reserve(points.size());
  for (const tagBPOINT& p : points) {
    // Returns before the brush is touched, so a rejected polygon leaves the device state as it
    // was.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    dev.push_back(WorldToDevice(p.x, p.y));
  }
  SelectFillBrush(fill);
  if (m_dc) m_dc->Polygon(dev.data(), static_cast<int>(dev.size()));
  SelectFillBrush(kNullBrush);
}

void PreviewContext::FillPolygon(ColorRef fill, int count, const double* points) {
  if (!points || count < 1) return;
  // Points after the eighth are ignored, and the array must hold two doubles for each point used.
  // One or two points are passed on to the device here, unlike in FillWorldPolygon.
  count = std::min(count, 8);
  tv::DevPoint dev[8];
  for (int i = 0; i < count; ++i) {
    const double x = points[2 * i], y = points[2 * i + 1];
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    dev[i] = WorldToDevice(x, y);
  }
  SelectFillBrush(fill);
  if (m_dc) m_dc->Polygon(dev, count);
  SelectFillBrush(kNullBrush);
}

}  // namespace lm
