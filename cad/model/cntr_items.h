#pragma once
// Pictures placed on a drawing (container items).
//
// Each item holds the bytes of a picture file (JPEG, GIF, PNG, BMP or TIFF)
// as they were inserted, its placement in world coordinates (millimetres on
// the paper; (x1, y2) is the upper-left corner, y grows upwards), its
// natural size in millimetres, and its scales in percent.  The device
// rectangle is the placement on the view the item was last mapped to.
//
// The document's item list is the painting order, back to front: the items
// behind the drawing first, then the items in front of it.  Decoding and
// painting live above this layer (cad/output/qt); the natural size of a
// picture comes through the program's extent reader (SetPictureExtentReader)
// so that this layer needs no image library.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class CDrawDoc;

// The kinds of picture an item can hold; the number is the format tag of
// the file's item records.
enum class PictureFormat : std::uint32_t {
  Unknown = 0,
  Jpeg = 1,
  Gif = 2,
  Png = 3,
  Bmp = 4,
  Tiff = 5,
};

// The format the bytes start like (magic numbers); Unknown otherwise.
PictureFormat PictureFormatOfBytes(const std::string& bytes);
// The format of a file extension with or without its dot, any case
// ("jpg", ".JPEG", "tif" ...); Unknown otherwise.
PictureFormat PictureFormatOfExtension(const std::string& ext);

// An integer rectangle in device units (y grows downwards).
struct CntrRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const CntrRect&) const = default;
};

// The world-to-device mapping of the view an item is shown in.
class ICntrMapping {
 public:
  virtual ~ICntrMapping() = default;
  virtual void WorldToDevice(double x, double y, int* dx, int* dy) const = 0;
  virtual void DeviceToWorld(int x, int y, double* wx, double* wy) const = 0;
};

// The natural size of a picture in millimetres (pixels over its
// resolution, 96 dpi when it names none); false when the bytes cannot be
// decoded.  Installed by the program (cad/output/qt); without one every
// extent is unavailable.
using PictureExtentReader =
    std::function<bool(PictureFormat format, const std::string& bytes, double* widthMm,
                       double* heightMm)>;
void SetPictureExtentReader(PictureExtentReader reader);
bool ReadPictureExtent(PictureFormat format, const std::string& bytes, double* widthMm,
                       double* heightMm);

inline constexpr int CNTR_SCALE_MIN = 1;
inline constexpr int CNTR_SCALE_MAX = 5000;
// A scale clamped to CNTR_SCALE_MIN .. CNTR_SCALE_MAX (non-finite: 100).
std::int16_t ClampCntrScale(double percent);

class CDrawCntrItem {
 public:
  // Without a document (made while loading): scales 100, keep proportions
  // and behind the drawing.
  CDrawCntrItem();
  // On a document: a point at the upper-left corner `corner`, natural sizes
  // 0, scales 100, keep proportions, behind the drawing.
  CDrawCntrItem(CDrawDoc* doc, double cornerX, double cornerY);

  // ---- the picture ---------------------------------------------------------------
  PictureFormat m_format = PictureFormat::Unknown;
  std::string m_bytes;  // the picture file as inserted
  // A number of its own for each item made in this process (caches key on
  // it together with the bytes' size).
  std::uint64_t Serial() const { return m_serial; }

  // ---- placement ------------------------------------------------------------------
  CntrRect m_rect;  // device rectangle
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // world rectangle
  double m_dNaturalHeight = 0;  // millimetres
  double m_dNaturalWidth = 0;
  std::int32_t m_bKeepProportions = 1;
  std::int16_t m_nVScale = 100;  // percent
  std::int16_t m_nHScale = 100;
  std::int16_t m_bBehind = 1;  // 1 behind the drawing, 0 in front of it

  CDrawDoc* m_pDocument = nullptr;

  // Takes the natural size (millimetres) the picture reports; nothing when
  // it cannot be had or equals the stored one.  Otherwise keeps x1 and y2,
  // sizes the world rectangle by the scales, recomputes the device
  // rectangle (when a mapping is given) and marks the document modified.
  // True when the size changed.
  bool UpdateFromExtent(const ICntrMapping* map = nullptr);
  bool UpdateFromExtent(double widthMm, double heightMm, const ICntrMapping* map = nullptr);
  // Device left/bottom from (x1, y1), right/top from (x2, y2).
  void UpdateDeviceRect(const ICntrMapping& map);
  // After a move of the device rectangle: x1 and y2 from its left and top,
  // the world size from the scales; device right and bottom follow.
  void MoveToDeviceRect(const ICntrMapping& map);
  // After a resize of the device rectangle: the scales from its world size.
  void ScaleFromDeviceRect(const ICntrMapping& map);
  // After the scales were set: the world rectangle about its centre.
  void ApplyScale();
  // Natural sizes from the picture (or, when it cannot be decoded, from the
  // world rectangle), then the scales from the world rectangle.
  void ScaleFromWorldRect();
  void ScaleFromWorldRect(double naturalWidth, double naturalHeight);

  // The world rectangle as it should be for the scales (x1, y2 kept).
  void SizeWorldRectFromScales();

 private:
  void MarkModified();
  std::uint64_t m_serial;
};

// The command ids that move an item in the painting order.
inline constexpr int ID_CNTR_ORDER_TO_FRONT = 33246;
inline constexpr int ID_CNTR_ORDER_TO_BACK = 33247;
inline constexpr int ID_CNTR_ORDER_FORWARD = 33248;
inline constexpr int ID_CNTR_ORDER_BACKWARD = 33249;
inline constexpr int ID_CNTR_ORDER_FRONT_OF_DRAWING = 33480;
inline constexpr int ID_CNTR_ORDER_BEHIND_DRAWING = 33481;

class CntrItemList {
 public:
  int Count() const { return static_cast<int>(m_items.size()); }
  bool Empty() const { return m_items.empty(); }
  CDrawCntrItem* At(int i) const { return m_items[static_cast<std::size_t>(i)].get(); }
  // -1 when the item is not in the list.
  int IndexOf(const CDrawCntrItem* item) const;
  bool Contains(const CDrawCntrItem* item) const { return IndexOf(item) >= 0; }

  // Appends at the end of the painting order; returns the item.
  CDrawCntrItem* Add(std::unique_ptr<CDrawCntrItem> item);
  // Takes the item out of the list (null when it is not there).
  std::unique_ptr<CDrawCntrItem> Take(const CDrawCntrItem* item);
  void Clear() { m_items.clear(); }

  // The behind flag a new item takes: that of the last item, 1 when empty.
  std::int16_t NewItemBehindFlag() const;
  // Whether any item is in front of the drawing.
  bool AnyInFront() const;

  // Moves the item for one of the order commands (ID_CNTR_ORDER_*); true
  // when the list or the item's flag changed.
  bool Order(CDrawCntrItem* item, int commandId);

  // The topmost item whose device rectangle holds (x, y); null for none.
  CDrawCntrItem* HitTest(int x, int y) const;

 private:
  std::vector<std::unique_ptr<CDrawCntrItem>> m_items;
};

// The document's item list (made on first use).
CntrItemList& DocCntrItems(CDrawDoc& doc);
// The document's item list or an empty one; never makes a list.
const CntrItemList& DocCntrItemsView(const CDrawDoc& doc);

// ---- the tracker -------------------------------------------------------------------

// Handles of the tracker rectangle.
inline constexpr int CNTR_HIT_NONE = -1;
inline constexpr int CNTR_HIT_TOP_LEFT = 0;
inline constexpr int CNTR_HIT_TOP_RIGHT = 1;
inline constexpr int CNTR_HIT_BOTTOM_RIGHT = 2;
inline constexpr int CNTR_HIT_BOTTOM_LEFT = 3;
inline constexpr int CNTR_HIT_TOP = 4;
inline constexpr int CNTR_HIT_RIGHT = 5;
inline constexpr int CNTR_HIT_BOTTOM = 6;
inline constexpr int CNTR_HIT_LEFT = 7;
inline constexpr int CNTR_HIT_MIDDLE = 8;

// The rectangle tracker that moves and resizes an item in the view; while
// resizing it can keep the item's proportions.
class CCntrTracker {
 public:
  CntrRect m_rect;
  int m_bKeepProportions = 1;
  int m_nNaturalWidth = 0;  // device units
  int m_nNaturalHeight = 0;
  int m_nHandleSize = 7;  // pixels
  int m_nMinWidth = 4;  // smallest tracked size
  int m_nMinHeight = 4;

  // The handle at (x, y): 0-7, CNTR_HIT_MIDDLE inside, CNTR_HIT_NONE.
  int HitTest(int x, int y) const;
  // The box of a handle 0-7 in device units.
  CntrRect HandleRect(int handle) const;
  // Drags `handle` of `start` by (dx, dy): the edges of the handle follow
  // the pointer (the whole rectangle for the middle), the rectangle is kept
  // normal and at least the minimum size, then AdjustRect.
  CntrRect Track(const CntrRect& start, int handle, int dx, int dy) const;
  // Resizing with kept proportions: corners take the larger factor, the
  // left and right edges the horizontal one (keeping the vertical centre),
  // the top and bottom edges the vertical one (keeping the horizontal
  // centre).  Nothing for the middle handle or without keep-proportions.
  void AdjustRect(int handle, CntrRect* rect) const;
};

// ---- the drawing as a picture ------------------------------------------------------

// The size (0.01 mm) a drawing takes as a picture: 5000 wide and as high as
// its extents' proportions give (truncated); 5000 x 5000 for empty or
// degenerate extents.
void DrawingPictureExtent(double left, double bottom, double right, double top, int* width,
                          int* height);
// The document's extents are computed anew.
void DrawingPictureExtent(CDrawDoc& doc, int* width, int* height);

}  // namespace tv
