// Placed pictures: the tracker's kept proportions, the painting order, the
// placement and scale arithmetic and the drawing's picture size.

#include "cad/model/cntr_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "cad/model/draw_doc.h"

namespace {

using tv::CCntrTracker;
using tv::CDrawCntrItem;
using tv::CntrItemList;
using tv::CntrRect;

// 2 pixels to the millimetre, device origin at world (-5, 250).
class TwoPixelMap final : public tv::ICntrMapping {
 public:
  // World y runs up and device y down, hence the minus: world (0,0) is pixel (10,500).
  void WorldToDevice(double x, double y, int* dx, int* dy) const override {
    *dx = static_cast<int>(std::lround(10 + 2 * x));
    *dy = static_cast<int>(std::lround(500 - 2 * y));
  }
  // The exact inverse, with half millimetres kept, so a rectangle on whole pixels survives the way
  // there and back.
  void DeviceToWorld(int x, int y, double* wx, double* wy) const override {
    *wx = (x - 10) / 2.0;
    *wy = (500 - y) / 2.0;
  }
};

// Handles 0 to 3 are the corners clockwise from the top left, 4 to 7 the top, right, bottom and
// left sides, and 8 is the middle. Rectangles are given as left, top, right, bottom.
struct AdjustCase {
  int handle;
  int keep;
  CntrRect tracked;
  CntrRect expected;
};

// A corner handle takes the larger of the two factors and keeps the opposite corner. A side handle
// takes its own factor and spreads the other direction about the centre, which can fall on half
// pixels.
TEST(CntrTracker, AdjustRectKeepsProportionsByHandle) {
  // The natural size is 100 x 50 device units; each tracked rectangle is
  // what the pointer made of (0, 0, 100, 50).
  const AdjustCase cases[] = {
      {0, 1, {-20, -5, 100, 50}, {-20, -10, 100, 50}},  // larger factor 1.2
      {1, 1, {0, -40, 110, 50}, {0, -40, 180, 50}},  // larger factor 1.8
      {2, 1, {0, 0, 150, 60}, {0, 0, 150, 75}},
      {3, 1, {10, 0, 100, 70}, {-40, 0, 100, 70}},
      {4, 1, {0, -50, 100, 50}, {-50, -50, 150, 50}},  // horizontal centre kept
      {5, 1, {0, 0, 200, 50}, {0, -25, 200, 75}},  // vertical centre kept
      {6, 1, {0, 0, 100, 25}, {25, 0, 75, 25}},
      {7, 1, {50, 0, 100, 50}, {50, 13, 100, 37}},
      {8, 1, {10, 10, 110, 60}, {10, 10, 110, 60}},  // moving: untouched
      {2, 0, {0, 0, 150, 60}, {0, 0, 150, 60}},  // keep off: untouched
      {5, 0, {0, 0, 200, 50}, {0, 0, 200, 50}},
      {2, 1, {0, 0, 1, 1}, {0, 0, 8, 4}},  // below the minimum size
  };
  for (const AdjustCase& c : cases) {
    CCntrTracker t;
    t.m_bKeepProportions = c.keep;
    t.m_nNaturalWidth = 100;
    t.m_nNaturalHeight = 50;
    CntrRect r = c.tracked;
    // Handle 2 with 150 x 60 has the factors 1.5 and 1.2, so the height becomes 50 * 1.5 = 75.
    // Handle 3 with 90 x 70 has 0.9 and 1.4, so the width becomes 140 and the left edge 100 - 140
    // = -40.
    t.AdjustRect(c.handle, &r);
    EXPECT_EQ(c.expected, r) << "handle " << c.handle << " keep " << c.keep << " got " << r.left
                             << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(CntrTracker, TrackMovesTheHandlesEdgesThenAdjusts) {
  CCntrTracker t;
  t.m_rect = {0, 0, 100, 50};
  t.m_nNaturalWidth = 100;
  t.m_nNaturalHeight = 50;
  EXPECT_EQ(tv::CNTR_HIT_BOTTOM_RIGHT, t.HitTest(100, 50));
  EXPECT_EQ(tv::CNTR_HIT_RIGHT, t.HitTest(100, 25));
  EXPECT_EQ(tv::CNTR_HIT_MIDDLE, t.HitTest(30, 20));
  EXPECT_EQ(tv::CNTR_HIT_NONE, t.HitTest(300, 20));
  // The right handle ignores the vertical 7. The width doubles to 200, so the height becomes 100
  // about the centre 25, from -25 to 75. This relies on kept proportions being the default.
  EXPECT_EQ((CntrRect{0, -25, 200, 75}), t.Track(t.m_rect, tv::CNTR_HIT_RIGHT, 100, 7));
  EXPECT_EQ((CntrRect{5, 6, 105, 56}), t.Track(t.m_rect, tv::CNTR_HIT_MIDDLE, 5, 6));
  t.m_bKeepProportions = 0;
  // Without kept proportions the corner follows the pointer in both directions, to 130 and 90.
  EXPECT_EQ((CntrRect{0, 0, 130, 90}), t.Track(t.m_rect, tv::CNTR_HIT_BOTTOM_RIGHT, 30, 40));
}

// The list as "name.flag" words.
std::string Describe(const CntrItemList& list, const std::map<const CDrawCntrItem*, std::string>& names) {
  std::ostringstream s;
  // Walks in list order, which is the order under test. An item that is not in the map makes at()
  // throw.
  for (int i = 0; i < list.Count(); ++i)
    s << (i ? " " : "") << names.at(list.At(i)) << "." << list.At(i)->m_bBehind;
  return s.str();
}

// Items behind the drawing come before those in front, and each command must keep that. 33246
// moves to the end and in front, 33247 to the start and behind. 33248 and 33249 move one step,
// taking the neighbour's flag when they cross the border. 33480 makes an item the first in front,
// 33481 the last behind. False means nothing changed.
TEST(CntrItemList, OrderCommandsKeepBehindItemsFirst) {
  struct Case {
    int command;
    const char* target;
    bool changed;
    const char* expected;
  };
  const Case cases[] = {
      {33246, "B1", true, "B2.1 F1.0 F2.0 B1.0"},
      {33246, "F2", false, "B1.1 B2.1 F1.0 F2.0"},
      {33247, "F1", true, "F1.1 B1.1 B2.1 F2.0"},
      {33247, "B1", false, "B1.1 B2.1 F1.0 F2.0"},
      {33248, "B2", true, "B1.1 F1.0 B2.0 F2.0"},  // one step forward: in front
      {33248, "B1", true, "B2.1 B1.1 F1.0 F2.0"},
      {33248, "F2", false, "B1.1 B2.1 F1.0 F2.0"},
      {33249, "F1", true, "B1.1 F1.1 B2.1 F2.0"},
      {33249, "F2", true, "B1.1 B2.1 F2.0 F1.0"},
      {33249, "B1", false, "B1.1 B2.1 F1.0 F2.0"},
      {33480, "B1", true, "B2.1 B1.0 F1.0 F2.0"},
      {33480, "F1", false, "B1.1 B2.1 F1.0 F2.0"},
      {33481, "F2", true, "B1.1 B2.1 F2.1 F1.0"},
      {33481, "B2", false, "B1.1 B2.1 F1.0 F2.0"},
  };
  for (const Case& c : cases) {
    CntrItemList list;
    // The items are told apart by address, which stays the same while the list moves its owning
    // pointers about. Both maps are filled anew for each row because each row has its own list.
    std::map<const CDrawCntrItem*, std::string> names;
    std::map<std::string, CDrawCntrItem*> byName;
    for (const char* n : {"B1", "B2", "F1", "F2"}) {
      CDrawCntrItem* it = list.Add(std::make_unique<CDrawCntrItem>());
      it->m_bBehind = n[0] == 'B' ? 1 : 0;
      names[it] = n;
      byName[n] = it;
    }
    EXPECT_EQ(c.changed, list.Order(byName[c.target], c.command)) << c.command << " " << c.target;
    EXPECT_EQ(c.expected, Describe(list, names)) << c.command << " " << c.target;
  }
}

// An empty list gives 1, so a first picture goes behind the drawing; after that the last item
// decides.
TEST(CntrItemList, NewItemTakesTheLastItemsFlag) {
  CntrItemList list;
  EXPECT_EQ(1, list.NewItemBehindFlag());
  CDrawCntrItem* a = list.Add(std::make_unique<CDrawCntrItem>());
  a->m_bBehind = list.NewItemBehindFlag();
  EXPECT_EQ(1, a->m_bBehind);
  a->m_bBehind = 0;
  EXPECT_EQ(0, list.NewItemBehindFlag());
  EXPECT_TRUE(list.AnyInFront());
  // An item that was never added: Order and Take must refuse it and leave the list as it is.
  CDrawCntrItem stranger;
  EXPECT_FALSE(list.Order(&stranger, 33246));
  EXPECT_EQ(nullptr, list.Take(&stranger));
  EXPECT_NE(nullptr, list.Take(a));
  EXPECT_TRUE(list.Empty());
}

// The item hangs from its upper left corner, x1 and y2. An extent of 40 x 20 from (10,100)
// therefore sets x2 to 50 and y1 to 80, and the device rectangle follows from the map.
TEST(CntrItem, PlacementFollowsExtentMovesAndScales) {
  tv::CDrawDoc doc;
  TwoPixelMap map;
  CDrawCntrItem item(&doc, 10, 100);
  EXPECT_EQ(1, item.m_bBehind);
  EXPECT_EQ(100, item.m_nHScale);
  ASSERT_TRUE(item.UpdateFromExtent(40, 20, &map));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_DOUBLE_EQ(50, item.x2);
  EXPECT_DOUBLE_EQ(80, item.y1);
  EXPECT_EQ((CntrRect{30, 300, 110, 340}), item.m_rect);
  EXPECT_FALSE(item.UpdateFromExtent(40, 20, &map));

  // Moved by the tracker: the corner follows, the size stays.
  item.m_rect = {50, 200, 130, 240};
  // Only the corner is read back: (50 - 10) / 2 = 20 and (500 - 200) / 2 = 150. The other two
  // sides come from the kept size of 40 x 20.
  item.MoveToDeviceRect(map);
  EXPECT_DOUBLE_EQ(20, item.x1);
  EXPECT_DOUBLE_EQ(150, item.y2);
  EXPECT_DOUBLE_EQ(60, item.x2);
  EXPECT_DOUBLE_EQ(130, item.y1);
  EXPECT_EQ((CntrRect{50, 200, 130, 240}), item.m_rect);

  // Resized to twice the width.
  item.m_rect = {50, 200, 210, 240};
  item.ScaleFromDeviceRect(map);
  // 160 pixels are 80 mm, twice the natural 40. Only the percentages change here: the world
  // rectangle still runs from x 20 to 60, which is why its centre below is 40.
  EXPECT_EQ(200, item.m_nHScale);
  EXPECT_EQ(100, item.m_nVScale);

  // The scale dialog's values about the centre (40, 140).
  item.m_nHScale = 50;
  item.m_nVScale = 300;
  // The new size is 40 * 50 % = 20 by 20 * 300 % = 60, laid evenly about the centre: x from 30 to
  // 50, y from 110 to 170.
  item.ApplyScale();
  EXPECT_DOUBLE_EQ(30, item.x1);
  EXPECT_DOUBLE_EQ(50, item.x2);
  EXPECT_DOUBLE_EQ(110, item.y1);
  EXPECT_DOUBLE_EQ(170, item.y2);
}

TEST(CntrItem, ScalesFromTheWorldRectangle) {
  CDrawCntrItem item;
  item.x1 = 0;
  item.x2 = 80;
  item.y1 = 0;
  item.y2 = 20;
  item.ScaleFromWorldRect(40, 20);
  EXPECT_EQ(200, item.m_nHScale);
  EXPECT_EQ(100, item.m_nVScale);
  // Unequal percentages switch the kept proportions off; equal ones, as in the next step, switch
  // them on.
  EXPECT_EQ(0, item.m_bKeepProportions);
  // Without a picture that reports its size: the rectangle is the natural size.
  item.ScaleFromWorldRect();
  EXPECT_EQ(100, item.m_nHScale);
  EXPECT_EQ(1, item.m_bKeepProportions);
  // Far beyond the 16-bit field and below one percent: clamped.
  item.x2 = 1e9;
  item.y2 = 1e-9;
  item.ScaleFromWorldRect(1, 1);
  EXPECT_EQ(5000, item.m_nHScale);
  EXPECT_EQ(1, item.m_nVScale);
  // A natural size of zero cannot be divided by, so the scale is set to 100 percent.
  item.ScaleFromWorldRect(0, 0);
  EXPECT_EQ(100, item.m_nHScale);
}

TEST(CntrItem, ExtentReaderGivesTheNaturalSize) {
  // The reader is shared by the whole program, so it is taken out again at the end of the test.
  // The checks here are EXPECT, which lets the test run on to that line after a failure.
  tv::SetPictureExtentReader([](tv::PictureFormat f, const std::string& b, double* w, double* h) {
    if (f != tv::PictureFormat::Png || b.empty()) return false;
    *w = 30;
    *h = 15;
    return true;
  });
  CDrawCntrItem item;
  item.m_format = tv::PictureFormat::Png;
  item.m_bytes = "x";
  // With x1 and y2 at 0 the rectangle is 60 x 15, against a natural 30 x 15: 200 and 100 percent.
  item.x2 = 60;
  item.y1 = -15;
  item.ScaleFromWorldRect();
  EXPECT_EQ(200, item.m_nHScale);
  EXPECT_EQ(100, item.m_nVScale);
  EXPECT_FALSE(item.UpdateFromExtent());  // the same size: no change
  // Clearing the stored width makes the reported size count as new, so the next update applies it.
  item.m_dNaturalWidth = 0;
  EXPECT_TRUE(item.UpdateFromExtent());
  EXPECT_DOUBLE_EQ(60, item.x2);  // 200 % of 30
  tv::SetPictureExtentReader({});
  // Cleared again, so the false below comes from having no reader and not from an unchanged size.
  item.m_dNaturalWidth = 0;
  EXPECT_FALSE(item.UpdateFromExtent());
}

TEST(CntrItem, PictureFormats) {
  EXPECT_EQ(tv::PictureFormat::Jpeg, tv::PictureFormatOfBytes("\xFF\xD8\xFF\xE0"));
  EXPECT_EQ(tv::PictureFormat::Png, tv::PictureFormatOfBytes("\x89PNG\r\n\x1A\n...."));
  EXPECT_EQ(tv::PictureFormat::Gif, tv::PictureFormatOfBytes("GIF89a"));
  EXPECT_EQ(tv::PictureFormat::Bmp, tv::PictureFormatOfBytes("BM...."));
  // The length is given because a plain literal would end at the zero byte and lose part of the
  // signature.
  EXPECT_EQ(tv::PictureFormat::Tiff, tv::PictureFormatOfBytes(std::string("II*\0", 4)));
  // Four bytes are too few to recognise a GIF, so a cut-off start must not match.
  EXPECT_EQ(tv::PictureFormat::Unknown, tv::PictureFormatOfBytes("GIF8"));
  const std::pair<const char*, tv::PictureFormat> exts[] = {
      {"jpg", tv::PictureFormat::Jpeg}, {".JPEG", tv::PictureFormat::Jpeg},
      {"gif", tv::PictureFormat::Gif},  {".png", tv::PictureFormat::Png},
      {"BMP", tv::PictureFormat::Bmp},  {"tif", tv::PictureFormat::Tiff},
      {".tiff", tv::PictureFormat::Tiff}, {"doc", tv::PictureFormat::Unknown},
      {"tvd", tv::PictureFormat::Unknown}, {"", tv::PictureFormat::Unknown}};
  // Extensions match with or without the dot and in either case.
  for (const auto& [e, f] : exts) EXPECT_EQ(f, tv::PictureFormatOfExtension(e)) << e;
}

// The width is fixed at 5000 and the height follows the proportions: 5000 * 10 / 30 = 1666.67, cut
// to 1666. Bounds without a width or height give a square, which avoids a division by zero.
TEST(DrawingPicture, ExtentFromTheDrawingsProportions) {
  struct Case {
    double l, b, r, t;
    int w, h;
  };
  const Case cases[] = {
      {0, 0, 10, 20, 5000, 10000},  // twice as high as wide
      {0, 0, 30, 10, 5000, 1666},  // truncated
      {1e300, 1e300, -1e300, -1e300, 5000, 5000},  // empty
      {5, 0, 5, 10, 5000, 5000},  // no width
      {0, 3, 10, 3, 5000, 5000},  // no height
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    tv::DrawingPictureExtent(c.l, c.b, c.r, c.t, &w, &h);
    EXPECT_EQ(c.w, w);
    EXPECT_EQ(c.h, h) << c.l << " " << c.r;
  }
  // A drawing without figures must give the same square through the document overload.
  tv::CDrawDoc empty;
  int w = 0, h = 0;
  tv::DrawingPictureExtent(empty, &w, &h);
  EXPECT_EQ(5000, w);
  EXPECT_EQ(5000, h);
}

TEST(CntrItems, DocumentListMovesWithTheDrawing) {
  tv::CDrawDoc a, b;
  EXPECT_TRUE(tv::DocCntrItemsView(a).Empty());
  auto item = std::make_unique<CDrawCntrItem>(&b, 0, 0);
  tv::DocCntrItems(b).Add(std::move(item));
  // Taking the drawing must also turn each item's document pointer from b to a, or the item would
  // go on pointing at the drawing it left.
  a.TakeDrawingFrom(b);
  ASSERT_EQ(1, tv::DocCntrItemsView(a).Count());
  EXPECT_EQ(&a, tv::DocCntrItemsView(a).At(0)->m_pDocument);
  EXPECT_TRUE(tv::DocCntrItemsView(b).Empty());
  // Loading starts from an empty drawing, so the placed pictures go as well.
  a.ResetForLoad();
  EXPECT_TRUE(tv::DocCntrItemsView(a).Empty());
}

}  // namespace
