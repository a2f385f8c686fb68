// Pictures on the drawing: decoding through Qt's image readers, a cache of
// previews and their halvings, and sampling into device pixels.

#include "cad/output/qt/picture_items.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {

constexpr double kDefaultDpi = 96.0;
// What the full-size pictures of the cache may take together.
constexpr std::size_t kFullBudgetBytes = std::size_t{512} << 20;

QByteArray Bytes(const std::string& s) {
  // The array points at the string's own bytes, so s must stay alive and unchanged while it is
  // used.
  return QByteArray::fromRawData(s.data(), static_cast<qsizetype>(s.size()));
}

// Opaque 32-bit pixels: transparent parts over white.
QImage Opaque(QImage img) {
  if (img.isNull()) return img;
  if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB32);
  QImage out(img.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, img);
  // Painting has to end before out is returned, since an image must not go away under an active
  // painter.
  p.end();
  return out;
}

QImage Read(const std::string& bytes, int maxSide, QSize* fullSize) {
  QByteArray data = Bytes(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  // Many formats give the size without decoding the pixels. When none is given the picture is read
  // unscaled, and fullSize is taken from the result below.
  const QSize size = reader.size();
  if (fullSize) *fullSize = size;
  // Scaling is left to the reader and keeps the proportions: 4000 x 3000 with maxSide 2048 is read
  // as 2048 x 1536. A maxSide of 0 asks for the full picture.
  if (maxSide > 0 && size.isValid() && std::max(size.width(), size.height()) > maxSide)
    reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
  QImage img = reader.read();
  if (fullSize && !size.isValid() && !img.isNull()) *fullSize = img.size();
  return Opaque(std::move(img));
}

// The last pixels sampled for a picture, with the inputs that made them, so that an unchanged
// repaint can use them again. source points at an image of the same CachedPicture and is only
// compared.
struct Sample {
  DevRect dst{}, clip{};
  const QImage* source = nullptr;
  std::vector<std::uint32_t> pixels;
};

struct CachedPicture {
  std::size_t byteCount = 0;
  // Keeps a picture that cannot be decoded from being tried again at each paint.
  bool failed = false;
  QSize fullSize;
  std::vector<QImage> levels;  // the preview, then halvings down to a few pixels
  QImage full;  // only while shown larger than the preview
  Sample last;
  std::uint64_t lastUse = 0;
};

// Use the fields and methods with mutex held. clock counts uses rather than time: each Entry call
// hands out the next number, so the smallest lastUse is the oldest. Map elements stay in place
// when others are added, so references to entries hold until they are erased.
struct PictureCache {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, CachedPicture> entries;
  std::uint64_t clock = 0;
  std::uint64_t decodes = 0;

  std::size_t FullBytes() const {
    std::size_t n = 0;
    for (const auto& [k, e] : entries) n += static_cast<std::size_t>(e.full.sizeInBytes());
    return n;
  }
  // Drops the oldest full pictures until `more` bytes fit the budget.
  void MakeRoom(std::size_t more, std::uint64_t keep) {
    // Previews are neither counted nor dropped, so a picture that loses its full image can still
    // be shown. The loop gives up when nothing but `keep` is left, which means a single picture
    // above the budget is loaded all the same.
    while (FullBytes() + more > kFullBudgetBytes) {
      CachedPicture* oldest = nullptr;
      std::uint64_t oldestKey = 0;
      for (auto& [k, e] : entries)
        if (k != keep && !e.full.isNull() && (!oldest || e.lastUse < oldest->lastUse)) {
          oldest = &e;
          oldestKey = k;
        }
      if (!oldest) return;
      (void)oldestKey;
      // A full picture read later would have the same address, and the sample would pass for one
      // taken from it. So the sample goes together with its source.
      if (oldest->last.source == &oldest->full) oldest->last = Sample{};
      oldest->full = QImage();
    }
  }
};

PictureCache& Cache() {
  static PictureCache cache;
  return cache;
}

CachedPicture& Entry(PictureCache& cache, const CDrawCntrItem& item) {
  CachedPicture& e = cache.entries[item.Serial()];
  // A new entry has no levels and has not failed, so the second test catches it even when the item
  // has no bytes and the counts agree at 0.
  if (e.byteCount != item.m_bytes.size() || (e.levels.empty() && !e.failed)) {
    e = CachedPicture{};
    e.byteCount = item.m_bytes.size();
    ++cache.decodes;
    QImage preview = Read(item.m_bytes, kPicturePreviewSide, &e.fullSize);
    if (preview.isNull()) {
      e.failed = true;
    } else {
      e.levels.push_back(preview);
      // Stops once a side is 8 or less: 2048 x 1536 is halved down to 16 x 12 and last 8 x 6.
      while (e.levels.back().width() > 8 && e.levels.back().height() > 8) {
        // b refers into levels. The scaled image is finished before push_back can move the
        // vector's contents.
        const QImage& b = e.levels.back();
        e.levels.push_back(b.scaled(std::max(1, b.width() / 2), std::max(1, b.height() / 2),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
      }
    }
  }
  e.lastUse = ++cache.clock;
  return e;
}

// The smallest level at least as large as the shown size (the full picture
// when even the preview is smaller and the full one is larger).
const QImage* SourceFor(PictureCache& cache, CachedPicture& e, const CDrawCntrItem& item, int w,
                        int h) {
  // Goes from the smallest level up: with a 2048 x 1536 preview, a shown size of 300 x 200 skips
  // 256 x 192 and takes 512 x 384.
  for (auto it = e.levels.rbegin(); it != e.levels.rend(); ++it)
    if (it->width() >= w && it->height() >= h) return &*it;
  const QImage& preview = e.levels.front();
  if (e.fullSize.width() > preview.width() || e.fullSize.height() > preview.height()) {
    if (e.full.isNull()) {
      const std::size_t need = static_cast<std::size_t>(e.fullSize.width()) *
                               static_cast<std::size_t>(std::max(1, e.fullSize.height())) * 4;
      // Room is made before decoding, from the size at 4 bytes a pixel: 8000 x 6000 needs
      // 192,000,000 bytes.
      cache.MakeRoom(need, item.Serial());
      ++cache.decodes;
      e.full = Read(item.m_bytes, 0, nullptr);
    }
    // If the full read fails, the preview is stretched instead.
    if (!e.full.isNull()) return &e.full;
  }
  return &preview;
}

// Nearest samples of `src` stretched over dst, for the pixels of clip.
void SampleInto(const QImage& src, const DevRect& dst, const DevRect& clip,
                std::vector<std::uint32_t>* out) {
  // Needs a dst with some width and height, a clip inside it, and a src of 32-bit pixels, as
  // Opaque delivers.
  const int cw = clip.right - clip.left, ch = clip.bottom - clip.top;
  const double dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  out->resize(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
  std::vector<int> xs(static_cast<std::size_t>(cw));
  for (int x = 0; x < cw; ++x) {
    // Looks up the middle of the device pixel: with a source 100 wide over a dst 400 wide, pixel
    // 10 gives 10.5 * 100 / 400 = 2.625, so column 2. The columns are the same for each row and
    // are worked out once.
    const double sx = (clip.left + x - dst.left + 0.5) * src.width() / dw;
    xs[static_cast<std::size_t>(x)] = std::clamp(static_cast<int>(sx), 0, src.width() - 1);
  }
  for (int y = 0; y < ch; ++y) {
    const double syf = (clip.top + y - dst.top + 0.5) * src.height() / dh;
    const int sy = std::clamp(static_cast<int>(syf), 0, src.height() - 1);
    const auto* row = reinterpret_cast<const std::uint32_t*>(src.constScanLine(sy));
    std::uint32_t* o = out->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cw);
    for (int x = 0; x < cw; ++x) o[x] = row[xs[static_cast<std::size_t>(x)]] & 0x00FFFFFFu;
  }
}

// Leaves its grey pen selected on the device; PaintImageItems has to reset the context's pens
// afterwards.
void DrawFrame(DrawContext& dc, const DevRect& r) {
  Device& d = *dc.output.current;
  DevPen pen;
  pen.color = 0x808080;
  d.SetPen(pen);
  const DevPoint pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom},
                           {r.left, r.bottom}, {r.left, r.top}};
  d.Polyline(pts, 5);
  d.Line({r.left, r.top}, {r.right, r.bottom});
  d.Line({r.right, r.top}, {r.left, r.bottom});
}

// Device rectangles beyond this are cut before any arithmetic.
constexpr long long kFar = 1LL << 28;

}  // namespace

// The format argument is not used: QImageReader finds the format from the bytes.
bool DecodePictureExtent(PictureFormat, const std::string& bytes, double* widthMm,
                         double* heightMm) {
  QByteArray data = Bytes(bytes);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // The resolution comes with the decoded picture; one pixel of it is
  // enough (a scaled read would scale the resolution too).
  if (size.isValid() && reader.supportsOption(QImageIOHandler::ClipRect))
    reader.setClipRect(QRect(0, 0, 1, 1));
  const QImage img = reader.read();
  if (img.isNull()) return false;
  if (!size.isValid()) size = img.size();
  // The reader reports the size before the picture's orientation is applied, so a quarter turn
  // swaps the sides. The 270 degree turn contains this bit too.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  if (size.width() <= 0 || size.height() <= 0) return false;
  // Dots per metre to dots per inch: 11811 is about 300 dpi, at which 3000 pixels come to about
  // 254 mm.
  auto dpi = [](int dpm) { return dpm > 0 ? dpm * 0.0254 : kDefaultDpi; };
  const double dx = dpi(img.dotsPerMeterX()), dy = dpi(img.dotsPerMeterY());
  *widthMm = size.width() / dx * 25.4;
  *heightMm = size.height() / dy * 25.4;
  return true;
}

void InstallPictureExtentReader() { SetPictureExtentReader(DecodePictureExtent); }

QImage DecodePicture(const std::string& bytes) { return Read(bytes, 0, nullptr); }

void ClearPictureCache() {
  PictureCache& c = Cache();
  std::lock_guard lock(c.mutex);
  // Only the entries go; the decode count runs on.
  c.entries.clear();
}

std::uint64_t PictureDecodeCount() {
  PictureCache& c = Cache();
  std::lock_guard lock(c.mutex);
  return c.decodes;
}

void PaintImageItems(const CDrawDoc& doc, DrawContext& dc, bool behind) {
  const CntrItemList& items = DocCntrItemsView(doc);
  if (items.Empty() || !dc.output.current) return;
  Device& device = *dc.output.current;
  const DevRect box = device.ClipBox();
  PictureCache& cache = Cache();
  // Held for the whole paint, because e, s and src below point into the cache.
  std::lock_guard lock(cache.mutex);
  bool framed = false;
  for (int i = 0; i < items.Count(); ++i) {
    const CDrawCntrItem& item = *items.At(i);
    if ((item.m_bBehind != 0) != behind) continue;
    const DevPoint a = DcWorldToDevice(&dc, item.x1, item.y2);
    const DevPoint b = DcWorldToDevice(&dc, item.x2, item.y1);
    // The corners are sorted here, so it does not matter which way the mapping flips them. long
    // long keeps the differences below from overflowing int.
    const long long l = std::min(a.x, b.x), r = std::max(a.x, b.x);
    const long long t = std::min(a.y, b.y), bt = std::max(a.y, b.y);
    if (r - l < 1 || bt - t < 1) continue;
    // Items more than 268435456 device pixels wide or high are not painted at all.
    if (r - l > kFar || bt - t > kFar) continue;
    const DevRect dst{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r),
                      static_cast<int>(bt)};
    const DevRect clip{std::max(dst.left, box.left), std::max(dst.top, box.top),
                       std::min(dst.right, box.right), std::min(dst.bottom, box.bottom)};
    // Tested before Entry, so a picture wholly outside the clip box is not decoded.
    if (clip.right <= clip.left || clip.bottom <= clip.top) continue;
    CachedPicture& e = Entry(cache, item);
    if (e.failed) {
      DrawFrame(dc, dst);
      framed = true;
      continue;
    }
    const QImage* src = SourceFor(cache, e, item, dst.right - dst.left, dst.bottom - dst.top);
    Sample& s = e.last;
    // Sampling runs again only when the source image, the place or the visible part has changed.
    if (s.source != src || !(s.dst == dst) || !(s.clip == clip)) {
      s.source = src;
      s.dst = dst;
      s.clip = clip;
      SampleInto(*src, dst, clip, &s.pixels);
    }
    const int cw = clip.right - clip.left;
    // The sample already has the size of clip, so it is drawn one to one and the stride is the
    // width.
    device.Image(clip, s.pixels.data(), cw, clip.bottom - clip.top, cw);
  }
  // The frames' pen is not the context's: it selects its own again.
  if (framed) DcResetPens(&dc, 1);
  // Pictures not painted for the longest time (deleted ones among them)
  // leave the cache once it holds many.
  constexpr std::size_t kKeep = 64;
  // Done after the loop, since erasing an entry would leave e, s and src dangling. A drawing that
  // shows more than 64 pictures loses the ones painted first and decodes them again next time.
  while (cache.entries.size() > kKeep) {
    auto oldest = cache.entries.begin();
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    cache.entries.erase(oldest);
  }
}

}  // namespace tv
