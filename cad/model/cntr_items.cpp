// Pictures placed on a drawing: placement, scales, order and the tracker.

#include "cad/model/cntr_items.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <utility>

#include "cad/model/draw_doc.h"

namespace tv {

namespace {

// The function-local static is built on first use, so a reader can be installed at any point of
// program start. Until then it is an empty function, which ReadPictureExtent tests for.
PictureExtentReader& ExtentReader() {
  static PictureExtentReader reader;
  return reader;
}

// The atomic counter keeps serials distinct even when items are made on several threads. Counting
// starts at 1.
std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

// The length is passed explicitly because the TIFF signatures contain a zero byte that would end a
// C string early. Data shorter than the signature does not match.
bool StartsWith(const std::string& s, const char* magic, std::size_t n) {
  return s.size() >= n && s.compare(0, n, magic, n) == 0;
}

// trunc(a / b x 100 + 0.5) clamped; 100 when b is no length.
std::int16_t PercentOf(double a, double b) {
  // Written as !(b > 0) so that NaN is caught together with zero and negative lengths. The second
  // test catches an infinite or NaN quotient.
  if (!(b > 0) || !std::isfinite(a / b)) return 100;
  // Adding 0.5 before trunc rounds to the nearest percent: 50 over 80 gives 62.5, then 63. A
  // length of 0 gives 0 and is raised to CNTR_SCALE_MIN.
  return ClampCntrScale(std::trunc(a / b * 100.0 + 0.5));
}

}  // namespace

PictureFormat PictureFormatOfBytes(const std::string& b) {
  if (StartsWith(b, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
  if (StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6)) return PictureFormat::Gif;
  if (StartsWith(b, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
  if (StartsWith(b, "BM", 2)) return PictureFormat::Bmp;
  if (StartsWith(b, "II*\0", 4) || StartsWith(b, "MM\0*", 4)) return PictureFormat::Tiff;
  return PictureFormat::Unknown;
}

PictureFormat PictureFormatOfExtension(const std::string& ext) {
  std::string e = ext;
  // Just one leading dot is dropped, so "..png" stays Unknown.
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  // tolower is undefined for negative values, which a plain char above 0x7F can have, hence the
  // cast to unsigned char.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (e == "jpg" || e == "jpeg") return PictureFormat::Jpeg;
  if (e == "gif") return PictureFormat::Gif;
  if (e == "png") return PictureFormat::Png;
  if (e == "bmp") return PictureFormat::Bmp;
  if (e == "tif" || e == "tiff") return PictureFormat::Tiff;
  return PictureFormat::Unknown;
}

void SetPictureExtentReader(PictureExtentReader reader) { ExtentReader() = std::move(reader); }

// The two outputs are written only on success; on false the caller's variables keep their values.
bool ReadPictureExtent(PictureFormat format, const std::string& bytes, double* widthMm,
                       double* heightMm) {
  const PictureExtentReader& r = ExtentReader();
  if (!r) return false;
  double w = 0, h = 0;
  if (!r(format, bytes, &w, &h)) return false;
  // Zero sizes pass; PercentOf later answers 100 for them instead of dividing.
  if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0) return false;
  *widthMm = w;
  *heightMm = h;
  return true;
}

std::int16_t ClampCntrScale(double percent) {
  // clamp would let NaN through, and converting NaN to an integer is undefined.
  if (!std::isfinite(percent)) return 100;
  const double c = std::clamp(percent, double{CNTR_SCALE_MIN}, double{CNTR_SCALE_MAX});
  // The fraction is cut, not rounded: 62.9 becomes 62. Callers that want rounding do it first, as
  // PercentOf does. The upper limit of 5000 fits an int16.
  return static_cast<std::int16_t>(c);
}

// ---- CDrawCntrItem ------------------------------------------------------------------

CDrawCntrItem::CDrawCntrItem() : m_serial(NextSerial()) {}

// Both corners start at the same point; the rectangle gets its area once UpdateFromExtent supplies
// a natural size.
CDrawCntrItem::CDrawCntrItem(CDrawDoc* doc, double cornerX, double cornerY)
    : x1(cornerX), y1(cornerY), x2(cornerX), y2(cornerY), m_pDocument(doc),
      m_serial(NextSerial()) {}

void CDrawCntrItem::MarkModified() {
  // Items made without a document, as while loading, change silently.
  if (m_pDocument) m_pDocument->SetModifiedFlag(true);
}

bool CDrawCntrItem::UpdateFromExtent(const ICntrMapping* map) {
  double w = 0, h = 0;
  if (!ReadPictureExtent(m_format, m_bytes, &w, &h)) return false;
  return UpdateFromExtent(w, h, map);
}

bool CDrawCntrItem::UpdateFromExtent(double widthMm, double heightMm, const ICntrMapping* map) {
  if (!std::isfinite(widthMm) || !std::isfinite(heightMm)) return false;
  // The exact comparison keeps a repeated report of the same size from marking the document
  // modified.
  if (heightMm == m_dNaturalHeight && widthMm == m_dNaturalWidth) return false;
  m_dNaturalHeight = heightMm;
  m_dNaturalWidth = widthMm;
  // The world rectangle must be sized before UpdateDeviceRect, which maps its corners.
  SizeWorldRectFromScales();
  if (map) UpdateDeviceRect(*map);
  MarkModified();
  return true;
}

// The upper-left corner (x1, y2) is the anchor, so only y1 and x2 are written. A natural size of
// 80 x 60 at 50 percent gives a rectangle 40 wide and 30 high.
void CDrawCntrItem::SizeWorldRectFromScales() {
  y1 = y2 - m_nVScale * m_dNaturalHeight / 100.0;
  x2 = x1 + m_nHScale * m_dNaturalWidth / 100.0;
}

void CDrawCntrItem::UpdateDeviceRect(const ICntrMapping& map) {
  // World y grows upwards and device y downwards, so the smaller world value y1 belongs to the
  // device bottom.
  map.WorldToDevice(x1, y1, &m_rect.left, &m_rect.bottom);
  map.WorldToDevice(x2, y2, &m_rect.right, &m_rect.top);
}

void CDrawCntrItem::MoveToDeviceRect(const ICntrMapping& map) {
  map.DeviceToWorld(m_rect.left, m_rect.top, &x1, &y2);
  // The size comes from the scales, not from the dragged pixels, so repeated moves cannot change
  // it through pixel rounding.
  SizeWorldRectFromScales();
  map.WorldToDevice(x2, y1, &m_rect.right, &m_rect.bottom);
  MarkModified();
}

// Only the scales change here. The world rectangle keeps its old size until it is recomputed from
// them, and the document is not marked modified.
void CDrawCntrItem::ScaleFromDeviceRect(const ICntrMapping& map) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  map.DeviceToWorld(m_rect.left, m_rect.top, &ax, &ay);
  map.DeviceToWorld(m_rect.right, m_rect.bottom, &bx, &by);
  m_nHScale = PercentOf(std::fabs(bx - ax), m_dNaturalWidth);
  m_nVScale = PercentOf(std::fabs(by - ay), m_dNaturalHeight);
}

void CDrawCntrItem::ApplyScale() {
  const double cx = (x1 + x2) / 2.0;
  const double cy = (y1 + y2) / 2.0;
  // Dividing by 200 turns percent into a factor and halves the size in one step: 80 mm at 50
  // percent gives 20 on each side of the centre.
  const double hw = m_nHScale * m_dNaturalWidth / 200.0;
  const double hh = m_nVScale * m_dNaturalHeight / 200.0;
  x1 = cx - hw;
  x2 = cx + hw;
  y1 = cy - hh;
  y2 = cy + hh;
  MarkModified();
}

void CDrawCntrItem::ScaleFromWorldRect() {
  double w = 0, h = 0;
  // When the picture cannot be read, the present world size becomes the natural size, so both
  // scales come out as 100 if the rectangle has an area.
  if (!ReadPictureExtent(m_format, m_bytes, &w, &h)) {
    w = std::fabs(x2 - x1);
    h = std::fabs(y2 - y1);
  }
  ScaleFromWorldRect(w, h);
}

void CDrawCntrItem::ScaleFromWorldRect(double naturalWidth, double naturalHeight) {
  m_dNaturalWidth = naturalWidth;
  m_dNaturalHeight = naturalHeight;
  m_nHScale = PercentOf(std::fabs(x2 - x1), naturalWidth);
  m_nVScale = PercentOf(std::fabs(y2 - y1), naturalHeight);
  // The rounded scales are compared, so a slight distortion still counts as proportional: 100.3
  // and 99.8 percent both become 100.
  m_bKeepProportions = m_nHScale == m_nVScale ? 1 : 0;
}

// ---- CntrItemList ---------------------------------------------------------------------

int CntrItemList::IndexOf(const CDrawCntrItem* item) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == item) return static_cast<int>(i);
  return -1;
}

// The list owns the item from here on. The returned pointer survives growth and reordering of the
// vector, since only the owning pointers move.
CDrawCntrItem* CntrItemList::Add(std::unique_ptr<CDrawCntrItem> item) {
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

// Ownership passes to the caller; discarding the result destroys the item.
std::unique_ptr<CDrawCntrItem> CntrItemList::Take(const CDrawCntrItem* item) {
  const int i = IndexOf(item);
  if (i < 0) return nullptr;
  std::unique_ptr<CDrawCntrItem> p = std::move(m_items[static_cast<std::size_t>(i)]);
  m_items.erase(m_items.begin() + i);
  return p;
}

// Taking the last item's flag lets an item appended by Add keep the behind-first grouping. Add
// does not set the flag itself.
std::int16_t CntrItemList::NewItemBehindFlag() const {
  return m_items.empty() ? std::int16_t{1} : m_items.back()->m_bBehind;
}

bool CntrItemList::AnyInFront() const {
  return std::any_of(m_items.begin(), m_items.end(),
                     [](const auto& p) { return p->m_bBehind == 0; });
}

// Each command changes position and flag together so that items behind the drawing stay ahead of
// those in front of it in the list.
bool CntrItemList::Order(CDrawCntrItem* item, int commandId) {
  const int i = IndexOf(item);
  if (i < 0) return false;
  const int n = Count();
  // Erasing first shifts the later items down by one, so inserting at `to` gives the final index:
  // moving A in A B C to 2 leaves B C, then B C A.
  auto moveTo = [&](int to) {  // `to`: the index the item has afterwards
    auto p = std::move(m_items[static_cast<std::size_t>(i)]);
    m_items.erase(m_items.begin() + i);
    m_items.insert(m_items.begin() + to, std::move(p));
  };
  switch (commandId) {
    case ID_CNTR_ORDER_TO_FRONT:
      if (i == n - 1) return false;
      // An item placed after one in front of the drawing must be in front too. If the last item is
      // behind, the flag can stay.
      if (m_items.back()->m_bBehind == 0) item->m_bBehind = 0;
      moveTo(n - 1);
      return true;
    case ID_CNTR_ORDER_TO_BACK:
      if (i == 0) return false;
      // The mirror case: an item placed before one that is behind the drawing must be behind as
      // well.
      if (m_items.front()->m_bBehind == 1) item->m_bBehind = 1;
      moveTo(0);
      return true;
    case ID_CNTR_ORDER_FORWARD:
      if (i == n - 1) return false;
      // Passing a neighbour in front of the drawing carries the item across the drawing too; the
      // step is still one position.
      if (m_items[static_cast<std::size_t>(i + 1)]->m_bBehind == 0) item->m_bBehind = 0;
      moveTo(i + 1);
      return true;
    case ID_CNTR_ORDER_BACKWARD:
      if (i == 0) return false;
      if (m_items[static_cast<std::size_t>(i - 1)]->m_bBehind == 1) item->m_bBehind = 1;
      moveTo(i - 1);
      return true;
    case ID_CNTR_ORDER_FRONT_OF_DRAWING: {
      if (item->m_bBehind == 0) return false;
      item->m_bBehind = 0;
      // Before the first following item in front of the drawing.
      int j = i + 1;
      while (j < n && m_items[static_cast<std::size_t>(j)]->m_bBehind != 0) ++j;
      // The item's own removal lowers j by one. With flags 1 1 1 0 and the item at 0, j stops at 3
      // and the item ends at 2, backmost of those in front.
      moveTo(j - 1);
      return true;
    }
    case ID_CNTR_ORDER_BEHIND_DRAWING: {
      if (item->m_bBehind == 1) return false;
      item->m_bBehind = 1;
      // After the nearest preceding item behind the drawing.
      int j = i - 1;
      while (j >= 0 && m_items[static_cast<std::size_t>(j)]->m_bBehind != 1) --j;
      // With flags 1 0 0 and the item at 2, j stops at 0 and the item ends at 1. With none behind,
      // j is -1 and it goes to 0.
      moveTo(j + 1);
      return true;
    }
    default:
      return false;
  }
}

CDrawCntrItem* CntrItemList::HitTest(int x, int y) const {
  // Painting runs from first to last, so the search runs backwards to meet the topmost item first.
  for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
    const CntrRect& r = (*it)->m_rect;
    // The edges are sorted because a device rectangle may be stored flipped. Right and bottom are
    // exclusive, so an empty rectangle is never hit.
    const int l = std::min(r.left, r.right), rr = std::max(r.left, r.right);
    const int t = std::min(r.top, r.bottom), b = std::max(r.top, r.bottom);
    if (x >= l && x < rr && y >= t && y < b) return it->get();
  }
  return nullptr;
}

CntrItemList& DocCntrItems(CDrawDoc& doc) {
  if (!doc.m_pCntrItems) doc.m_pCntrItems = std::make_shared<CntrItemList>();
  return *doc.m_pCntrItems;
}

const CntrItemList& DocCntrItemsView(const CDrawDoc& doc) {
  // One shared empty list serves documents without a list. Do not keep the reference: it will not
  // follow a list made later by DocCntrItems.
  static const CntrItemList empty;
  return doc.m_pCntrItems ? *doc.m_pCntrItems : empty;
}

// ---- CCntrTracker -----------------------------------------------------------------------

CntrRect CCntrTracker::HandleRect(int handle) const {
  const CntrRect& r = m_rect;
  const int s = m_nHandleSize;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int x = r.left, y = r.top;
  switch (handle) {
    case CNTR_HIT_TOP_LEFT: x = r.left; y = r.top; break;
    case CNTR_HIT_TOP_RIGHT: x = r.right; y = r.top; break;
    case CNTR_HIT_BOTTOM_RIGHT: x = r.right; y = r.bottom; break;
    case CNTR_HIT_BOTTOM_LEFT: x = r.left; y = r.bottom; break;
    case CNTR_HIT_TOP: x = cx; y = r.top; break;
    case CNTR_HIT_RIGHT: x = r.right; y = cy; break;
    case CNTR_HIT_BOTTOM: x = cx; y = r.bottom; break;
    case CNTR_HIT_LEFT: x = r.left; y = cy; break;
    default: break;
  }
  // The box is centred on the point: a size of 7 spans x - 3 up to, but not including, x + 4.
  return {x - s / 2, y - s / 2, x - s / 2 + s, y - s / 2 + s};
}

int CCntrTracker::HitTest(int x, int y) const {
  // Handles are tested before the interior because their boxes overlap it. Corners come first, so
  // they win over the edge handles when a small rectangle makes the boxes overlap.
  for (int h = 0; h < 8; ++h) {
    const CntrRect b = HandleRect(h);
    if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return h;
  }
  if (x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom)
    return CNTR_HIT_MIDDLE;
  return CNTR_HIT_NONE;
}

// The offsets are totals measured from `start`, not steps since the last call; m_rect is neither
// read nor changed.
CntrRect CCntrTracker::Track(const CntrRect& start, int handle, int dx, int dy) const {
  CntrRect r = start;
  switch (handle) {
    case CNTR_HIT_MIDDLE:
      r.left += dx; r.right += dx; r.top += dy; r.bottom += dy;
      return r;
    case CNTR_HIT_TOP_LEFT: r.left += dx; r.top += dy; break;
    case CNTR_HIT_TOP_RIGHT: r.right += dx; r.top += dy; break;
    case CNTR_HIT_BOTTOM_RIGHT: r.right += dx; r.bottom += dy; break;
    case CNTR_HIT_BOTTOM_LEFT: r.left += dx; r.bottom += dy; break;
    case CNTR_HIT_TOP: r.top += dy; break;
    case CNTR_HIT_RIGHT: r.right += dx; break;
    case CNTR_HIT_BOTTOM: r.bottom += dy; break;
    case CNTR_HIT_LEFT: r.left += dx; break;
    default: return r;
  }
  // The moving edges stop at the minimum size from the fixed ones.
  const bool movesLeft = handle == 0 || handle == 3 || handle == 7;
  const bool movesTop = handle == 0 || handle == 1 || handle == 4;
  // An edge dragged past its opposite gives a negative width and is stopped here instead of
  // flipping: 0 to 100 with the right edge moved by -150 ends at 0 to 4 for a minimum of 4.
  if (r.Width() < m_nMinWidth) {
    if (movesLeft) r.left = r.right - m_nMinWidth;
    else r.right = r.left + m_nMinWidth;
  }
  if (r.Height() < m_nMinHeight) {
    if (movesTop) r.top = r.bottom - m_nMinHeight;
    else r.bottom = r.top + m_nMinHeight;
  }
  AdjustRect(handle, &r);
  return r;
}

void CCntrTracker::AdjustRect(int handle, CntrRect* rect) const {
  if (handle == CNTR_HIT_MIDDLE || handle < 0 || handle > 7 || !m_bKeepProportions) return;
  // Without natural sizes there is no proportion to keep, and the divisions below would be by
  // zero.
  if (m_nNaturalWidth <= 0 || m_nNaturalHeight <= 0) return;
  const int w = std::max(rect->Width(), m_nMinWidth);
  const int h = std::max(rect->Height(), m_nMinHeight);
  const double sx = static_cast<double>(w) / m_nNaturalWidth;
  const double sy = static_cast<double>(h) / m_nNaturalHeight;
  double k = 1.0;
  // A corner follows the factor that grows the picture more: natural 200 x 100 dragged to 300 x
  // 120 gives 1.5 and 1.2, so the result is 300 x 150.
  if (handle <= CNTR_HIT_BOTTOM_LEFT) k = std::max(sx, sy);
  else if (handle == CNTR_HIT_LEFT || handle == CNTR_HIT_RIGHT) k = sx;
  else k = sy;
  // Sizes far beyond any screen are cut before they reach an int.
  const double limit = 1 << 28;
  const int W = static_cast<int>(std::min(std::trunc(m_nNaturalWidth * k), limit));
  const int H = static_cast<int>(std::min(std::trunc(m_nNaturalHeight * k), limit));
  // The edge opposite the handle stays fixed; the left and right handles fall to the default and
  // keep the vertical centre.
  switch (handle) {
    case 0: case 1: case 4: rect->top = rect->bottom - H; break;
    case 2: case 3: case 6: rect->bottom = rect->top + H; break;
    default: {
      // The shift rounds down for negative coordinates too, where division would round towards
      // zero: -3 gives -2, not -1.
      const int c = (rect->top + rect->bottom) >> 1;
      rect->top = c - (H >> 1);
      rect->bottom = c + (H >> 1);
    }
  }
  switch (handle) {
    case 0: case 3: case 7: rect->left = rect->right - W; break;
    case 1: case 2: case 5: rect->right = rect->left + W; break;
    default: {
      const int c = (rect->left + rect->right) >> 1;
      rect->left = c - (W >> 1);
      rect->right = c + (W >> 1);
    }
  }
}

// ---- the drawing as a picture -----------------------------------------------------------

void DrawingPictureExtent(double left, double bottom, double right, double top, int* width,
                          int* height) {
  *width = 5000;
  *height = 5000;
  // The 5000 x 5000 default is already stored, so each early return leaves it in place. The
  // negated comparisons also reject NaN.
  const double w = right - left, h = top - bottom;
  if (!(w > 0) || !(h > 0) || !std::isfinite(h / w)) return;
  // Extents of 420 x 297 give 3535.7, cut to 3535.
  const double v = std::trunc(5000.0 * h / w);
  // Very flat drawings would get height 0, and very tall ones could overflow an int; both keep the
  // square default.
  if (v < 1 || v > 1e9) return;
  *height = static_cast<int>(v);
}

void DrawingPictureExtent(CDrawDoc& doc, int* width, int* height) {
  // This pass must come first, since m_ExtMin and m_ExtMax are read right after it.
  doc.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  DrawingPictureExtent(doc.m_ExtMin.x, doc.m_ExtMin.y, doc.m_ExtMax.x, doc.m_ExtMax.y, width,
                       height);
}

}  // namespace tv
