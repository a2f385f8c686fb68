#include "cad/output/qt/image_device.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QPolygon>
#include <QString>
#include <QGlyphRun>
#include <QTextLayout>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"
#include "platform/processors.h"

namespace tv {

Qt::PenStyle QtPenStyleOf(PenStyle style) {
  switch (style) {
    case PenStyle::Dash:
      return Qt::DashLine;
    case PenStyle::Dot:
      return Qt::DotLine;
    case PenStyle::DashDot:
      return Qt::DashDotLine;
    case PenStyle::DashDotDot:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

QColor FigColorToQColor(FigColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

FigColor QColorToFigColor(const QColor& c) {
  return static_cast<FigColor>(c.red()) | (static_cast<FigColor>(c.green()) << 8) |
         (static_cast<FigColor>(c.blue()) << 16);
}

namespace {

QPainter::CompositionMode ModeOf(RasterOp op) {
  switch (op) {
    case RasterOp::Xor:
      return QPainter::RasterOp_SourceXorDestination;
    case RasterOp::NotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// t * n / d rounded (halves upwards) for t = t0, t0 + 1, ... (|n| <= d,
// d > 0), one step at a time without a division.
struct RoundSteps {
  RoundSteps(std::int64_t t0, std::int64_t n, std::int64_t d) : inc(2 * n), den(2 * d) {
    if (t0 == 0) {  // a line drawn from its start: no division
      q = 0;
      rem = d;
      return;
    }
    constexpr std::int64_t kSmall = std::int64_t{1} << 30;
    if (std::llabs(t0) < kSmall && std::llabs(n) < kSmall && d < kSmall) {
      const std::int64_t num = 2 * t0 * n + d;
      q = num / den;
      if (num % den != 0 && num < 0) --q;
      rem = num - q * den;
      return;
    }
    const __int128 num = 2 * static_cast<__int128>(t0) * n + d;
    __int128 qq = num / den;
    if (num % den != 0 && num < 0) --qq;
    q = static_cast<std::int64_t>(qq);
    rem = static_cast<std::int64_t>(num - qq * den);
  }
  void Next() {
    rem += inc;
    if (rem >= den) {
      rem -= den;
      ++q;
    } else if (rem < 0) {
      rem += den;
      --q;
    }
  }
  std::int64_t q = 0, rem = 0;
  std::int64_t inc, den;
};

// Device coordinates handed to QPainter stay in a range its fixed-point
// rasteriser handles.
constexpr int kQtLimit = 1 << 23;

// Puts the pixel at px and those of the count steps after it: a step moves
// px by `major`, and by `minor` as well where the walk's rounding (across,
// as RoundSteps keeps it) carries over.  The carry is taken as a mask: it
// comes at steps the slope makes unpredictable.
template <class Put>
[[gnu::always_inline]] inline void WalkSteps(std::uint32_t* px, std::int64_t count,
                                             const RoundSteps& across, std::ptrdiff_t major,
                                             std::ptrdiff_t minor, Put put) {
  std::int64_t rem = across.rem;
  const std::int64_t inc = across.inc, den = across.den;
  put(px);
  if (inc >= 0) {
    for (std::int64_t k = 0; k < count; ++k) {
      rem += inc;
      const std::int64_t carry = -static_cast<std::int64_t>(rem >= den);
      rem -= den & carry;
      px += major + (minor & carry);
      put(px);
    }
  } else {
    for (std::int64_t k = 0; k < count; ++k) {
      rem += inc;
      const std::int64_t borrow = rem >> 63;
      rem += den & borrow;
      px += major - (minor & borrow);
      put(px);
    }
  }
}

// Lines kept for a batch have ends within this range (t * n of their steps
// stays far inside 64 bits), and a batch holds at most kKeptMax of them.
constexpr int kKeptLimit = kThinLineReach;
constexpr std::size_t kKeptMax = std::size_t{1} << 16;
// Bands set at once at most (by default one a processor).
constexpr int kMaxBands = 8;

// Taken vectors of lines once set, emptied, for the lines of the next
// redraw: at most kSpareBytes of room in all (the lines of a redraw of
// about a million), shared by the devices of every thread.
class SpareLineVectors {
 public:
  // Never destroyed: a device may still end after the program's statics.
  static SpareLineVectors& Instance() {
    static auto* spares = new SpareLineVectors;
    return *spares;
  }
  void Put(std::vector<DevThinLine>&& lines) {
    const std::size_t room = sizeof(DevThinLine) * lines.capacity();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (room == 0 || m_bytes + room > kSpareBytes) return;
    lines.clear();
    m_bytes += room;
    m_vectors.push_back(std::move(lines));
  }
  std::vector<DevThinLine> Take() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vectors.empty()) return {};
    std::vector<DevThinLine> lines = std::move(m_vectors.back());
    m_vectors.pop_back();
    m_bytes -= sizeof(DevThinLine) * lines.capacity();
    return lines;
  }

 private:
  static constexpr std::size_t kSpareBytes = std::size_t{24} << 20;
  std::mutex m_mutex;
  std::vector<std::vector<DevThinLine>> m_vectors;
  std::size_t m_bytes = 0;
};

bool InQtRange(const DevRect& r) {
  return std::abs(r.left) < kQtLimit && std::abs(r.right) < kQtLimit &&
         std::abs(r.top) < kQtLimit && std::abs(r.bottom) < kQtLimit;
}

}  // namespace

ImageDevice::ImageDevice(QImage* image, double pxPerMmX, double pxPerMmY, bool printer)
    : m_image(image) {
  m_caps.pxPerMmX = pxPerMmX;
  m_caps.pxPerMmY = pxPerMmY;
  m_caps.printer = printer;
  m_caps.width = image->width();
  m_caps.height = image->height();
  m_painter.begin(image);
  m_bits = image->bits();
  m_bpl = image->bytesPerLine();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
  m_painter.setBrush(Qt::NoBrush);
  ApplyPen();
  SetBands();
}

ImageDevice::~ImageDevice() {
  End();
  WaitForSetters();
}

void ImageDevice::End() {
  if (!m_painter.isActive()) return;
  FlushLines();
  m_painter.end();
}

DevCaps ImageDevice::Caps() const { return m_caps; }

DevRect ImageDevice::ClipBox() const { return {0, 0, m_caps.width, m_caps.height}; }

void ImageDevice::ApplyPen() {
  if (!m_painter.isActive()) return;
  m_penDirty = false;
  if (m_pen.style == PenStyle::Null) {
    m_painter.setPen(Qt::NoPen);
    return;
  }
  QPen pen(FigColorToQColor(m_pen.color));
  pen.setStyle(QtPenStyleOf(m_pen.style));
  pen.setWidth(m_pen.width <= 1 ? 0 : m_pen.width);
  if (m_pen.geometric) {
    pen.setJoinStyle(Qt::BevelJoin);
    pen.setCapStyle(m_pen.flatEnds ? Qt::FlatCap : Qt::RoundCap);
  } else {
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
  }
  m_painter.setPen(pen);
}

void ImageDevice::SetPen(const DevPen& pen) {
  if (pen == m_pen) return;
  m_pen = pen;
  m_penDirty = true;
}

void ImageDevice::SetBrush(const DevBrush& brush) {
  if (!m_painter.isActive()) return;
  m_brushNull = brush.null;
  if (brush.null) m_painter.setBrush(Qt::NoBrush);
  else m_painter.setBrush(FigColorToQColor(brush.color));
}

void ImageDevice::SetRasterOp(RasterOp op) {
  m_rop = op;
  if (m_painter.isActive()) m_painter.setCompositionMode(ModeOf(op));
}

void ImageDevice::SetTextColor(FigColor color) { m_text = color; }

void ImageDevice::SetBackground(bool transparent, FigColor color) {
  m_bkTransparent = transparent;
  m_bk = color;
}

bool ImageDevice::KeepThinLine(DevPoint a, DevPoint b, std::uint32_t pixel) {
  if (std::abs(a.x) >= kKeptLimit || std::abs(a.y) >= kKeptLimit || std::abs(b.x) >= kKeptLimit ||
      std::abs(b.y) >= kKeptLimit)
    return false;
  // Every pixel of the line lies between its ends: one wholly beside the
  // image sets none.
  if (std::max(a.x, b.x) < 0 || std::max(a.y, b.y) < 0 || std::min(a.x, b.x) >= m_caps.width ||
      std::min(a.y, b.y) >= m_caps.height)
    return true;
  // An image without rows shows none.
  if (m_bandOf.empty()) return true;
  // Vectors taken before go first.
  if (!m_taken.empty()) SetKeptLines(false);
  if (m_keptCount == 0) {
    const std::size_t share = kKeptMax / m_kept.size() + kKeptMax / 16;
    for (std::vector<KeptLine>& band : m_kept) band.reserve(share);
  }
  // The line goes to the list of every band its rows reach into.
  const int last = m_caps.height - 1;
  const int k0 = m_bandOf[std::max(std::min(a.y, b.y), 0)];
  const int k1 = m_bandOf[std::min(std::max(a.y, b.y), last)];
  for (int k = k0; k <= k1; ++k) m_kept[k].push_back({a, b, pixel});
  if (++m_keptCount >= kKeptMax) SetKeptLines(false);
  return true;
}

void ImageDevice::Line(DevPoint a, DevPoint b) {
  if (!m_painter.isActive()) return;
  if (a == b) return;
  if (m_pen.style == PenStyle::Null) return;
  if (m_batching && m_rop == RasterOp::Copy && m_pen.width <= 1 &&
      m_pen.style == PenStyle::Solid &&
      KeepThinLine(a, b, PixelPlotter::PixelOfColour(m_pen.color) | 0xFF000000u))
    return;
  FlushLines();
  if (m_pen.width > 1 || m_pen.style != PenStyle::Solid) {
    SyncPen();
    m_painter.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    return;
  }
  // One-pixel solid lines are set here, pixel by pixel, from a to b with b
  // left out, in the raster operation in force.  The pixel of each step is
  // computed from the whole line, so clipping to the image keeps them.
  const int W = m_caps.width, H = m_caps.height;
  if (W <= 0 || H <= 0) return;
  const PixelPlotter plot = Plotter(m_pen.color);
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  if (std::llabs(dx) >= std::llabs(dy)) {
    const std::int64_t step = dx > 0 ? 1 : -1;
    // x runs from a.x towards b.x, b.x excluded; limit to the image columns.
    std::int64_t lo = dx > 0 ? a.x : std::int64_t{b.x} + 1;
    std::int64_t hi = dx > 0 ? std::int64_t{b.x} - 1 : a.x;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, W - 1);
    if (lo > hi) return;
    const std::int64_t adx = std::llabs(dx);
    std::int64_t x = step > 0 ? lo : hi;
    const std::int64_t stop = step > 0 ? hi : lo;
    // The rows run monotonically from a.y to b.y: with both in the image,
    // every pixel is.
    if (a.y >= 0 && a.y < H && b.y >= 0 && b.y < H) {
      ThinLine(x, stop, step, true, a.y, (x - a.x) * step, dy, adx);
      return;
    }
    RoundSteps across((x - a.x) * step, dy, adx);
    for (;; x += step, across.Next()) {
      plot(x, a.y + across.q);
      if (x == stop) break;
    }
  } else {
    const std::int64_t step = dy > 0 ? 1 : -1;
    std::int64_t lo = dy > 0 ? a.y : std::int64_t{b.y} + 1;
    std::int64_t hi = dy > 0 ? std::int64_t{b.y} - 1 : a.y;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, H - 1);
    if (lo > hi) return;
    const std::int64_t ady = std::llabs(dy);
    std::int64_t y = step > 0 ? lo : hi;
    const std::int64_t stop = step > 0 ? hi : lo;
    if (a.x >= 0 && a.x < W && b.x >= 0 && b.x < W) {
      ThinLine(y, stop, step, false, a.x, (y - a.y) * step, dx, ady);
      return;
    }
    RoundSteps across((y - a.y) * step, dx, ady);
    for (;; y += step, across.Next()) {
      plot(a.x + across.q, y);
      if (y == stop) break;
    }
  }
}

template <RasterOp Op>
void ImageDevice::ThinLineInside(std::int64_t from, std::int64_t stop, std::int64_t step,
                                 bool alongX, std::int64_t base, std::int64_t t0, std::int64_t n,
                                 std::int64_t d) {
  const std::uint32_t src = PixelPlotter::PixelOfColour(m_pen.color);
  RoundSteps across(t0, n, d);
  // The pixel's address moves by `major` a step and by `minor` when the
  // other coordinate does.
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(m_bpl / 4);
  const std::ptrdiff_t major = alongX ? step : step * row;
  const std::ptrdiff_t minor = alongX ? row : 1;
  std::uint32_t* px = reinterpret_cast<std::uint32_t*>(m_bits) +
                      (alongX ? (base + across.q) * row + from : from * row + base + across.q);
  // Steps after the first pixel: (stop - from) * step.
  WalkSteps(px, (stop - from) * step, across, major, minor, [src](std::uint32_t* at) {
    if constexpr (Op == RasterOp::Copy) *at = src | 0xFF000000u;
    else if constexpr (Op == RasterOp::Xor) *at = (*at ^ src) | 0xFF000000u;
    else *at = ~(*at ^ src) | 0xFF000000u;
  });
}

void ImageDevice::ThinLine(std::int64_t from, std::int64_t stop, std::int64_t step, bool alongX,
                           std::int64_t base, std::int64_t t0, std::int64_t n, std::int64_t d) {
  switch (m_rop) {
    case RasterOp::Copy:
      ThinLineInside<RasterOp::Copy>(from, stop, step, alongX, base, t0, n, d);
      break;
    case RasterOp::Xor:
      ThinLineInside<RasterOp::Xor>(from, stop, step, alongX, base, t0, n, d);
      break;
    case RasterOp::NotXor:
      ThinLineInside<RasterOp::NotXor>(from, stop, step, alongX, base, t0, n, d);
      break;
  }
}

namespace {

// floor(a / b) and ceil(a / b) for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Narrows the steps [t0, t1] of a line to those whose other coordinate,
// base + floor((2 t n + d) / (2 d)) (the rounding of the walk), lies in
// [m0, m1]; false when none do.
bool KeepAcross(std::int64_t n, std::int64_t d, std::int64_t base, std::int64_t m0,
                std::int64_t m1, std::int64_t* t0, std::int64_t* t1) {
  const std::int64_t k0 = m0 - base, k1 = m1 - base;
  if (n == 0) return k0 <= 0 && 0 <= k1;
  if (n > 0) {
    *t0 = std::max(*t0, CeilDiv(d * (2 * k0 - 1), 2 * n));
    *t1 = std::min(*t1, CeilDiv(d * (2 * k1 + 1), 2 * n) - 1);
  } else {
    *t0 = std::max(*t0, FloorDiv(-d * (2 * k1 + 1), -2 * n) + 1);
    *t1 = std::min(*t1, FloorDiv(d * (1 - 2 * k0), -2 * n));
  }
  return *t0 <= *t1;
}

// The threads setting bands of lines: kept from one redraw to the next.
QThreadPool& BandThreads() {
  static QThreadPool pool;
  static const bool ready = [] {
    pool.setExpiryTimeout(-1);
    pool.setMaxThreadCount(kMaxBands);
    return true;
  }();
  (void)ready;
  return pool;
}

}  // namespace

void ImageDevice::SetLineBatching(bool on, int bands) {
  bands = std::max(0, bands);
  if (!on || bands != m_bands) FlushLines();
  m_batching = on;
  if (bands != m_bands) {
    m_bands = bands;
    SetBands();
  }
}

void ImageDevice::SetBands() {
  const int H = m_caps.height;
  int bands = m_bands > 0 ? m_bands : std::min(cw::UsableProcessors(), kMaxBands);
  bands = std::max(1, std::min(bands, H));
  m_bandRows = std::max(1, (H + bands - 1) / bands);
  // With rows rounded up, fewer bands may cover the image.
  bands = std::max(1, (H + m_bandRows - 1) / m_bandRows);
  m_bandOf.resize(static_cast<std::size_t>(std::max(H, 0)));
  for (int y = 0; y < H; ++y) m_bandOf[y] = y / m_bandRows;
  m_kept.resize(bands);
  m_setting.resize(bands);
}

bool ImageDevice::KeepsThinLines() const {
  return m_batching && m_rop == RasterOp::Copy && m_painter.isActive();
}

void ImageDevice::TakeThinLines(const DevThinLine* lines, std::size_t count) {
  // Each line as Line takes it after the pen was set to it.  A thin solid
  // pen never reaches the painter, so only the kept pen is put back.
  const DevPen keep = m_pen;
  const bool keeping = KeepsThinLines();
  for (std::size_t i = 0; i < count; ++i) {
    const DevThinLine& l = lines[i];
    if (l.a == l.b) continue;
    if (keeping && KeepThinLine(l.a, l.b, PixelPlotter::PixelOfColour(l.color) | 0xFF000000u))
      continue;
    m_pen = {PenStyle::Solid, 1, l.color};
    Line(l.a, l.b);
  }
  m_pen = keep;
}

void ImageDevice::TakeThinLineVector(std::vector<DevThinLine>&& lines) {
  if (lines.empty()) return;
  if (!KeepsThinLines() || m_bandOf.empty()) {
    TakeThinLines(lines.data(), lines.size());
    return;
  }
  // Lines kept before go first.
  if (m_keptCount > 0) SetKeptLines(false);
  m_takenCount += lines.size();
  m_taken.push_back(std::move(lines));
  // To the threads at once when they are free; else with the vectors that
  // follow, unless many wait already.
  if (SettersDone() || m_takenCount >= 4 * kKeptMax) SetKeptLines(false);
}

void ImageDevice::WaitForSetters() {
  if (m_setters > 0) m_setDone.acquire(m_setters);
  m_setters = 0;
  for (std::vector<KeptLine>& band : m_setting) band.clear();
  for (std::vector<DevThinLine>& lines : m_takenSetting)
    SpareLineVectors::Instance().Put(std::move(lines));
  m_takenSetting.clear();
}

std::vector<DevThinLine> ImageDevice::SpareThinLineVector() {
  return SpareLineVectors::Instance().Take();
}

bool ImageDevice::SettersDone() {
  if (m_setters > 0 && !m_setDone.tryAcquire(m_setters)) return false;
  m_setters = 0;
  WaitForSetters();
  return true;
}

void ImageDevice::SetKeptLines(bool finish) {
  WaitForSetters();
  if (m_keptCount == 0 && m_taken.empty()) return;
  m_setting.swap(m_kept);
  m_takenSetting.swap(m_taken);
  const std::size_t count = m_keptCount + m_takenCount;
  m_keptCount = 0;
  m_takenCount = 0;
  const int H = m_caps.height, rows = m_bandRows;
  const int bands = static_cast<int>(m_setting.size());
  // Few lines are not worth the threads: this one sets them band by band.
  if (bands == 1 || (m_bands <= 0 && count < 4096)) {
    for (int k = 0; k < bands; ++k) SetBandLines(k, k * rows, std::min(H, (k + 1) * rows));
    WaitForSetters();
    return;
  }
  // This thread takes the first band when it waits anyway.
  const bool here = finish;
  for (int k = here ? 1 : 0; k < bands; ++k) {
    if (m_setting[k].empty() && m_takenSetting.empty()) continue;
    const int top = k * rows, bottom = std::min(H, top + rows);
    ++m_setters;
    BandThreads().start([this, k, top, bottom] {
      SetBandLines(k, top, bottom);
      m_setDone.release();
    });
  }
  if (!here) return;
  SetBandLines(0, 0, std::min(H, rows));
  WaitForSetters();
}

namespace {

// The pixels Line sets for one-pixel solid lines in copy mode, those of the
// rows [top, bottom) only: the walk of each line is narrowed to the steps
// whose pixels lie in the image's columns (W of them) and these rows, so
// no pixel needs a test.  Lines whose ends lie beyond kKeptLimit are never
// kept or taken; any such is passed over here.
template <class L, class PixelOf>
void SetLinesInRows(const L* lines, std::size_t count, PixelOf pixelOf, int top, int bottom,
                    std::int64_t W, std::ptrdiff_t row, std::uint32_t* bits) {
  for (const L* it = lines; it != lines + count; ++it) {
    const L& l = *it;
    if (std::max(l.a.y, l.b.y) < top || std::min(l.a.y, l.b.y) >= bottom) continue;
    if (std::abs(l.a.x) >= kKeptLimit || std::abs(l.a.y) >= kKeptLimit ||
        std::abs(l.b.x) >= kKeptLimit || std::abs(l.b.y) >= kKeptLimit)
      continue;
    const std::int64_t dx = std::int64_t{l.b.x} - l.a.x, dy = std::int64_t{l.b.y} - l.a.y;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    // Along the main axis from a (t = 0) towards b, b left out; across it
    // the rounding of t * n / d.
    const std::int64_t major = alongX ? dx : dy, n = alongX ? dy : dx;
    const std::int64_t d = std::llabs(major), step = major > 0 ? 1 : -1;
    const std::int64_t a0 = alongX ? l.a.x : l.a.y, a1 = alongX ? l.a.y : l.a.x;
    // The main axis's limits: the columns of the image, or the band's rows.
    const std::int64_t lo = alongX ? 0 : top, hi = alongX ? W - 1 : bottom - 1;
    std::int64_t t0 = 0, t1 = d - 1;
    if (step > 0) {
      t0 = std::max(t0, lo - a0);
      t1 = std::min(t1, hi - a0);
    } else {
      t0 = std::max(t0, a0 - hi);
      t1 = std::min(t1, a0 - lo);
    }
    if (t0 > t1) continue;
    // The walk's cross coordinate stays between a1 and a1 + n: a line that
    // lies across wholly inside the limits needs no cut there (most short
    // lines do, and the cut costs two divisions).
    const std::int64_t m0 = alongX ? top : 0, m1 = alongX ? bottom - 1 : W - 1;
    if ((a1 + std::min<std::int64_t>(n, 0) < m0 || a1 + std::max<std::int64_t>(n, 0) > m1) &&
        !KeepAcross(n, d, a1, m0, m1, &t0, &t1))
      continue;
    RoundSteps across(t0, n, d);
    const std::ptrdiff_t majorStep = alongX ? step : step * row;
    const std::ptrdiff_t minorStep = alongX ? row : 1;
    const std::int64_t p = a0 + t0 * step, q = a1 + across.q;
    const std::uint32_t src = pixelOf(l);
    WalkSteps(bits + (alongX ? q * row + p : p * row + q), t1 - t0, across, majorStep, minorStep,
              [src](std::uint32_t* at) { *at = src; });
  }
}

}  // namespace

void ImageDevice::SetKeptLinesInRows(const std::vector<KeptLine>& lines, int top,
                                     int bottom) const {
  SetLinesInRows(
      lines.data(), lines.size(), [](const KeptLine& l) { return l.pixel; }, top, bottom,
      m_caps.width, static_cast<std::ptrdiff_t>(m_bpl / 4), reinterpret_cast<std::uint32_t*>(m_bits));
}

void ImageDevice::SetBandLines(int band, int top, int bottom) const {
  SetKeptLinesInRows(m_setting[band], top, bottom);
  for (const std::vector<DevThinLine>& lines : m_takenSetting)
    SetLinesInRows(
        lines.data(), lines.size(),
        [](const DevThinLine& l) { return PixelPlotter::PixelOfColour(l.color) | 0xFF000000u; },
        top, bottom, m_caps.width, static_cast<std::ptrdiff_t>(m_bpl / 4),
        reinterpret_cast<std::uint32_t*>(m_bits));
}

void ImageDevice::Polyline(const DevPoint* points, int count) {
  for (int i = 0; i + 1 < count; ++i) Line(points[i], points[i + 1]);
}

void ImageDevice::Polygon(const DevPoint* points, int count) {
  if (!m_painter.isActive() || count < 2) return;
  FlushLines();
  QPolygon poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (std::abs(points[i].x) >= kQtLimit || std::abs(points[i].y) >= kQtLimit) return;
    poly << QPoint(points[i].x, points[i].y);
  }
  SyncPen();
  m_painter.drawPolygon(poly);
}

bool ImageDevice::Ellipse(const DevRect& box) {
  if (!m_painter.isActive()) return true;
  FlushLines();
  if (m_brushNull && ThinSolidPen() && box.right - box.left == box.bottom - box.top)
    return TraceCircle(box, {1, 0}, {1, 0}, true);
  if (!InQtRange(box)) return false;
  SyncPen();
  m_painter.drawEllipse(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
  return true;
}

bool ImageDevice::Arc(const DevRect& box, DevPoint start, DevPoint end) {
  if (!m_painter.isActive()) return true;
  FlushLines();
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  if (ThinSolidPen() && box.right - box.left == box.bottom - box.top) {
    // The rays' directions, y up.
    const double su = start.x - cx, sv = cy - start.y, eu = end.x - cx, ev = cy - end.y;
    const double sl = std::sqrt(su * su + sv * sv), el = std::sqrt(eu * eu + ev * ev);
    const Dir s = sl > 0 ? Dir{su / sl, sv / sl} : Dir{1, 0};
    const Dir e = el > 0 ? Dir{eu / el, ev / el} : Dir{1, 0};
    return TraceCircle(box, s, e, s.u == e.u && s.v == e.v);
  }
  if (!InQtRange(box)) return false;
  const double a0 = std::atan2(-(start.y - cy), start.x - cx);
  const double a1 = std::atan2(-(end.y - cy), end.x - cx);
  double span = std::fmod((a1 - a0) * 180.0 / M_PI, 360.0);
  if (span <= 0) span += 360.0;
  SyncPen();
  m_painter.drawArc(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top),
                    static_cast<int>(std::lround(a0 * 180.0 / M_PI * 16)),
                    static_cast<int>(std::lround(span * 16)));
  return true;
}

bool ImageDevice::ThinSolidPen() const {
  return m_pen.style == PenStyle::Solid && m_pen.width <= 1;
}

bool ImageDevice::TraceCircle(const DevRect& box, Dir from, Dir to, bool whole) {
  // Twice the coordinates relative to the centre are integers: the circle
  // is U^2 + V^2 = D^2 with U = 2x - (left + right), V = (top + bottom) - 2y
  // (V up), D the box's width.
  constexpr std::int64_t kLimit = std::int64_t{1} << 28;
  const std::int64_t sx = std::int64_t{box.left} + box.right,
                     sy = std::int64_t{box.top} + box.bottom;
  const std::int64_t D = std::int64_t{box.right} - box.left;
  if (D < 0 || std::llabs(sx) > kLimit || std::llabs(sy) > kLimit || D > kLimit) return false;
  const int W = m_caps.width, H = m_caps.height;
  if (W <= 0 || H <= 0) return true;
  const double cx = sx / 2.0, cy = sy / 2.0, r = D / 2.0;
  if (cx + r < -1 || cy + r < -1 || cx - r > W || cy - r > H) return true;
  const PixelPlotter plot = Plotter(m_pen.color);
  if (D < 2) {
    plot(static_cast<std::int64_t>(std::floor(cx)), static_cast<std::int64_t>(std::floor(cy)));
    return true;
  }
  // The parts of the circle inside the image widened by two pixels (their
  // ends lie outside it, so no pixel inside is set twice).
  const double xl = -2, xr = W + 1, yt = -2, yb = H + 1;
  if (cx - r >= xl && cx + r <= xr && cy - r >= yt && cy + r <= yb) {
    TraceCirclePart(plot, sx, sy, D, from, to, whole);
    return true;
  }
  auto inside = [&](double a) {
    const double x = cx + r * std::cos(a), y = cy - r * std::sin(a);
    return x >= xl && x <= xr && y >= yt && y <= yb;
  };
  const double a0 = std::atan2(from.v, from.u);
  double sweep = whole ? 2 * M_PI : std::fmod(std::atan2(to.v, to.u) - a0, 2 * M_PI);
  if (sweep <= 0) sweep += 2 * M_PI;
  double cuts[8];
  int n = 0;
  auto cutX = [&](double x) {  // the circle meets the column x
    const double u = x - cx;
    if (std::fabs(u) >= r) return;
    const double v = std::sqrt(r * r - u * u);
    cuts[n++] = std::atan2(v, u);
    cuts[n++] = std::atan2(-v, u);
  };
  auto cutY = [&](double y) {
    const double v = cy - y;
    if (std::fabs(v) >= r) return;
    const double u = std::sqrt(r * r - v * v);
    cuts[n++] = std::atan2(v, u);
    cuts[n++] = std::atan2(v, -u);
  };
  cutX(xl);
  cutX(xr);
  cutY(yt);
  cutY(yb);
  if (n == 0) {
    if (inside(0)) TraceCirclePart(plot, sx, sy, D, from, to, whole);
    return true;
  }
  for (int i = 0; i < n; ++i)
    if (cuts[i] < 0) cuts[i] += 2 * M_PI;
  for (int i = 1; i < n; ++i)  // at most eight: sorted in place
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  for (int i = 0; i < n; ++i) {
    const double lo = cuts[i], hi = i + 1 < n ? cuts[i + 1] : cuts[0] + 2 * M_PI;
    if (hi - lo < 1e-12 || !inside((lo + hi) / 2)) continue;
    // The part [lo, hi] met with the arc [a0, a0 + sweep].
    double s = std::fmod(lo - a0, 2 * M_PI);
    if (s < 0) s += 2 * M_PI;
    const double len = hi - lo;
    for (double base : {s, s - 2 * M_PI}) {
      const double b = std::max(base, 0.0), e = std::min(base + len, sweep);
      if (e > b)
        TraceCirclePart(plot, sx, sy, D, {std::cos(a0 + b), std::sin(a0 + b)},
                        {std::cos(a0 + e), std::sin(a0 + e)}, false);
    }
  }
  return true;
}

void ImageDevice::TraceCirclePart(const PixelPlotter& plot, std::int64_t sx, std::int64_t sy,
                                  std::int64_t D, Dir from, Dir to, bool whole) {
  // Walks the pixels nearest the circle counter-clockwise (as seen) from
  // the ray `from`, one 8-connected step at a time, until the ray `to` is
  // passed (that pixel left out); `whole` goes once round.
  const double cx = sx / 2.0, cy = sy / 2.0, r = D / 2.0;
  std::int64_t x = std::llround(cx + r * from.u);
  std::int64_t y = std::llround(cy - r * from.v);
  const std::int64_t x0 = x, y0 = y;
  const std::int64_t D2 = D * D;
  // Beyond half a turn the end ray is first met from its far side: the walk
  // is armed once it has passed the opposite ray.
  const bool longArc = whole || from.u * to.v - from.v * to.u < 0;
  bool armed = !longArc, seenBehind = false;
  const std::int64_t maxSteps = 8 * (D + 4);
  for (std::int64_t step = 0; step <= maxSteps; ++step) {
    const std::int64_t U = 2 * x - sx, V = sy - 2 * y;
    const double side = static_cast<double>(U) * to.v - static_cast<double>(V) * to.u;
    if (!armed) {
      if (side < 0) seenBehind = true;
      else if (seenBehind && side > 0) armed = true;
    }
    if (armed && side <= 0) break;
    if (step > 0 && x == x0 && y == y0) break;
    plot(x, y);
    // The next pixel: one step along the tangent's main axis, the other
    // coordinate chosen nearest the circle.
    if (std::llabs(V) >= std::llabs(U)) {
      x += V > 0 ? -1 : 1;
      const std::int64_t Un = 2 * x - sx, base = Un * Un - D2;
      std::int64_t best = 0, bestErr = -1;
      for (int dy = -1; dy <= 1; ++dy) {
        const std::int64_t Vn = V - 2 * dy;
        const std::int64_t err = std::llabs(base + Vn * Vn);
        if (bestErr < 0 || err < bestErr) {
          bestErr = err;
          best = dy;
        }
      }
      y += best;
    } else {
      y += U > 0 ? -1 : 1;
      const std::int64_t Vn = sy - 2 * y, base = Vn * Vn - D2;
      std::int64_t best = 0, bestErr = -1;
      for (int dx = -1; dx <= 1; ++dx) {
        const std::int64_t Un = U + 2 * dx;
        const std::int64_t err = std::llabs(base + Un * Un);
        if (bestErr < 0 || err < bestErr) {
          bestErr = err;
          best = dx;
        }
      }
      x += best;
    }
  }
}

void ImageDevice::Rectangle(const DevRect& box) {
  if (!m_painter.isActive() || !InQtRange(box)) return;
  FlushLines();
  SyncPen();
  m_painter.drawRect(QRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1));
}

void ImageDevice::SetPixel(DevPoint p, FigColor color) {
  if (!m_painter.isActive()) return;
  FlushLines();
  Plotter(color)(p.x, p.y);
}

namespace {

// The characters of a vertical line, one string each (surrogate pairs kept
// together); the long-vowel mark and the full-width minus stand upright as
// a vertical bar.
std::vector<QString> VerticalCharacters(const QString& str) {
  std::vector<QString> out;
  for (qsizetype i = 0; i < str.size(); ++i) {
    QChar ch = str[i];
    if (ch == QChar(0x30FC) || ch == QChar(0xFF0D)) ch = QChar(0xFF5C);
    if (ch.isHighSurrogate() && i + 1 < str.size()) {
      out.push_back(str.mid(i, 2));
      ++i;
    } else {
      out.emplace_back(ch);
    }
  }
  return out;
}

}  // namespace

namespace {

// Fonts, their metrics and the shaped lines drawn in them, kept from one
// draw to the next (a redraw asks for the same few fonts and texts again).
struct CachedFont {
  QFont font;
  QFontMetricsF metrics{QFont()};
};

struct CachedRun {
  QString text;
  double natural = 0;  // advance in the font
  QList<QGlyphRun> glyphs;  // the line shaped, base line at y = ascent
};

class TextCache {
 public:
  const CachedFont& Font(const DevFont& f) {
    std::string key = FontKey(f);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    if (m_fonts.size() > 256) m_fonts.clear();
    CachedFont c;
    if (!f.face.empty()) c.font.setFamily(QString::fromUtf8(cw::Cp932ToUtf8(f.face).c_str()));
    c.font.setPixelSize(std::max(1, std::min(f.height > 0 ? f.height : 12, 4096)));
    c.font.setWeight(f.weight >= 600 ? QFont::Bold : QFont::Normal);
    c.font.setItalic(f.italic);
    c.font.setUnderline(f.underline);
    c.font.setStrikeOut(f.strikeOut);
    c.metrics = QFontMetricsF(c.font);
    return m_fonts.emplace(std::move(key), std::move(c)).first->second;
  }

  const CachedRun& Run(const DevFont& f, const CachedFont& font, const std::string& text) {
    std::string key = FontKey(f);
    key += '\0';
    key += text;
    auto it = m_runs.find(key);
    if (it != m_runs.end()) return it->second;
    if (m_runs.size() > 16384) m_runs.clear();
    CachedRun r;
    r.text = QString::fromUtf8(cw::Cp932ToUtf8(text).c_str());
    r.natural = font.metrics.horizontalAdvance(r.text);
    if (!f.underline && !f.strikeOut) {
      QTextLayout layout(r.text, font.font);
      layout.beginLayout();
      QTextLine line = layout.createLine();
      layout.endLayout();
      if (line.isValid()) r.glyphs = layout.glyphRuns();
    }
    return m_runs.emplace(std::move(key), std::move(r)).first->second;
  }

  void Clear() {
    m_runs.clear();
    m_fonts.clear();
  }

 private:
  static std::string FontKey(const DevFont& f) {
    std::string key = f.face;
    key += '\0';
    key += std::to_string(f.height);
    key += f.weight >= 600 ? 'b' : 'n';
    key += f.italic ? 'i' : '-';
    key += f.underline ? 'u' : '-';
    key += f.strikeOut ? 's' : '-';
    return key;
  }
  std::unordered_map<std::string, CachedFont> m_fonts;
  std::unordered_map<std::string, CachedRun> m_runs;
};

TextCache& Texts() {
  thread_local TextCache cache;
  // The application's thread lets its fonts go while the application still
  // stands (fonts outliving it are not safe to release).
  static const bool cleared = [] {
    qAddPostRoutine([] { Texts().Clear(); });
    return true;
  }();
  (void)cleared;
  return cache;
}

}  // namespace

void ImageDevice::Text(const DevText& text) {
  if (!m_painter.isActive() || text.text.empty()) return;
  FlushLines();
  if (std::abs(text.origin.x) >= kQtLimit || std::abs(text.origin.y) >= kQtLimit) return;
  const CachedFont& cf = Texts().Font(text.font);
  const QFont& font = cf.font;
  const QFontMetricsF& fm = cf.metrics;
  const double cell = fm.ascent() + fm.descent();
  const CachedRun& run = Texts().Run(text.font, cf, text.text);
  if (text.vertical) {
    VerticalText(text, run.text, font, fm);
    return;
  }
  const double natural = run.natural;
  if (natural <= 0 || cell <= 0) return;
  const double kx = text.advance > 0 ? text.advance / natural : 1.0;
  const double ky = text.height > 0 ? text.height / cell : 1.0;
  if (!(kx > 0) || !(ky > 0) || kx > 1e4 || ky > 1e4) return;
  m_painter.save();
  m_painter.setFont(font);
  m_painter.setPen(FigColorToQColor(m_text));
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  QTransform t;
  t.translate(text.origin.x, text.origin.y);
  t.rotate(-text.angle);
  t.scale(kx, ky);
  m_painter.setTransform(t);
  if (!m_bkTransparent) {
    m_painter.fillRect(QRectF(0, -cell, natural, cell), FigColorToQColor(m_bk));
  }
  if (!run.glyphs.isEmpty()) {
    const QPointF at(0, -fm.descent() - fm.ascent());
    for (const QGlyphRun& g : run.glyphs) m_painter.drawGlyphRun(at, g);
  } else {
    m_painter.drawText(QPointF(0, -fm.descent()), run.text);
  }
  m_painter.restore();
}

void ImageDevice::VerticalText(const DevText& text, const QString& str, const QFont& font,
                               const QFontMetricsF& fm) {
  // Upright, the column runs down from the origin, `height` pixels wide to
  // its right; each character gets an equal share of the advance and is
  // centred in it, a full-width character filling the column's width.
  const std::vector<QString> chars = VerticalCharacters(str);
  const double cell = fm.ascent() + fm.descent();
  const double em = fm.horizontalAdvance(QChar(0x3042)) > 0 ? fm.horizontalAdvance(QChar(0x3042))
                                                            : font.pixelSize();
  if (chars.empty() || cell <= 0 || em <= 0) return;
  const double size = font.pixelSize();
  const double step = text.advance > 0 ? text.advance / static_cast<double>(chars.size()) : size;
  const double width = text.height > 0 ? text.height : size;
  const double kx = width / em, ky = std::min(size, step) / cell;
  if (!(kx > 0) || !(ky > 0) || kx > 1e4 || ky > 1e4) return;
  m_painter.save();
  m_painter.setFont(font);
  m_painter.setPen(FigColorToQColor(m_text));
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  QTransform box;
  box.translate(text.origin.x, text.origin.y);
  box.rotate(-text.angle);
  if (!m_bkTransparent) {
    m_painter.setTransform(box);
    m_painter.fillRect(QRectF(0, 0, width, step * static_cast<double>(chars.size())),
                       FigColorToQColor(m_bk));
  }
  for (std::size_t k = 0; k < chars.size(); ++k) {
    QTransform t = box;
    t.translate(width / 2, step * (static_cast<double>(k) + 0.5));
    t.scale(kx, ky);
    m_painter.setTransform(t);
    const double advance = fm.horizontalAdvance(chars[k]);
    m_painter.drawText(QPointF(-advance / 2, (fm.ascent() - fm.descent()) / 2), chars[k]);
  }
  m_painter.restore();
}

void ImageDevice::Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h, int stride) {
  if (!m_painter.isActive() || !pixels || w <= 0 || h <= 0 || stride < w || !InQtRange(dst)) return;
  FlushLines();
  const QImage img(reinterpret_cast<const uchar*>(pixels), w, h, stride * 4, QImage::Format_RGB32);
  m_painter.drawImage(QRect(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top), img);
}

void ImageDevice::Fill(FigColor color) {
  if (!m_painter.isActive()) return;
  FlushLines();
  m_painter.save();
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  m_painter.fillRect(m_image->rect(), FigColorToQColor(color));
  m_painter.restore();
}

}  // namespace tv
