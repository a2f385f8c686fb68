// The split display drawn offscreen: every tile equals the drawing's paper
// fitted into a tile-sized image by the document's own bulk drawing of
// that layer, group or partial drawing (pixel for pixel), the labels show
// the picks, and the view runs the split commands from a click on a tile.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <string>

#include "cad/engine/draw_context.h"
#include "cad/engine/entity_draw.h"
#include "cad/layers/split_draw.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "cad/shell/dialogs/split_dlgs.h"
#include "platform/cp932.h"
#include "tests/cad/shell/view/view_test_util.h"

namespace tv {
namespace {

constexpr int kW = 800, kH = 600;
constexpr FigColor kBack = 0xFFFFFF;
const tagBLINE kPaper{{0, 0}, {420, 297}};

// Entities of several colours and line types on layers 0x20-0x2F, 0x31,
// 0x7C and partial drawings 0-5, overlapping across layers.
void BuildTiles(CDrawDoc& doc) {
  while (doc.m_Subfigs.Count() < 6) doc.AppendNamedSubfig(nullptr);
  int n = 0;
  for (int layer : {0x20, 0x21, 0x22, 0x25, 0x2F, 0x31, 0x7C, 0x22, 0x21}) {
    for (int k = 0; k < 6; ++k, ++n) {
      const double x = 20 + (n * 37) % 380, y = 20 + (n * 23) % 250;
      tagBLINE l{{x, y}, {x + 60 + k * 10, y + 30 - k * 9}};
      const int i = doc.AppendLineGeom(&l, 0);
      doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
      doc.m_Lines[i].head.color = static_cast<std::uint8_t>(1 + n % 8);
      doc.m_Lines[i].head.lineType = static_cast<std::uint8_t>(k % 4);
      doc.m_Lines[i].head.subfig = n % 6;
      tagBCIRC c{x + 20, y + 10, 8.0 + k * 6, 0, k % 2 ? 200.0 : 360.0};
      const int j = doc.AppendCircleGeom(0, &c);
      doc.m_Circles[j].head.layer = static_cast<std::uint8_t>(layer);
      doc.m_Circles[j].head.color = static_cast<std::uint8_t>(2 + n % 7);
      doc.m_Circles[j].head.subfig = (n + 3) % 6;
    }
  }
  doc.DeleteSubfig(4);  // its tile stays empty
}

struct Canvas {
  QImage image;
  ImageDevice device;
  Canvas(int w, int h) : image(w, h, QImage::Format_RGB32), device(&image) {
    device.Fill(kBack);
  }
};

// The document's bulk drawing of a tile's item in a tile-sized image.
QImage Reference(CDrawDoc& doc, EntityDrawer& drawer, const SplitView& v, int tile) {
  Canvas c(kW / 4, kH / 4);
  DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, kW / 4, kH / 4);
  DcSetWorldWindow(&dc, kPaper.p1.x, kPaper.p1.y, kPaper.p2.x, kPaper.p2.y);
  DcFitWindowWithMargin(&dc, nullptr);
  drawer.SetViewDevice(&c.device);
  drawer.SetContext(&dc);
  doc.SetPainter(&drawer);
  const int item = SplitItemOfTile(v, tile);
  if (v.mode == SPLIT_LAYERS) {
    doc.ApplyToAllFigs(BULK_DRAW_LAYER_OWN, item, 0);
  } else if (v.mode == SPLIT_LAYER_GROUPS) {
    for (int l = 0; l < 16; ++l) doc.ApplyToAllFigs(BULK_DRAW_LAYER_OWN, item * 16 + l, 0);
  } else if (SplitSubfigLive(doc, item)) {
    doc.ApplyToAllFigs(BULK_DRAW_SUBFIG_OWN, item, 0);
  }
  doc.SetPainter(nullptr);
  drawer.SetViewDevice(nullptr);
  drawer.SetContext(nullptr);
  c.device.End();
  DcFree(&dc);
  DcDestroy(&dc);
  return c.image;
}

QImage Split(CDrawDoc& doc, EntityDrawer& drawer, const SplitView& v, const SplitPicks& picks,
             bool labels) {
  Canvas c(kW, kH);
  DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, kW, kH);
  DcSetWorldWindow(&dc, 0, 0, 10, 10);
  DcFitWindow(&dc, nullptr);
  const DcMapping before = dc.mapping;
  DcPushDC(&dc, &c.device);
  DcSetCopyMode(&dc);
  SplitTileRenderer r(drawer);
  SplitDrawStyle style;
  style.colours = {kBack, 0x0000FF};
  style.labelFont.height = 13;
  style.labels = labels;
  EXPECT_TRUE(r.DrawTiles(&dc, v, picks, kPaper, kW, kH, style));
  DcPopDC(&dc);
  // The view's mapping is as it was.
  EXPECT_EQ(dc.mapping.s, before.s);
  EXPECT_EQ(dc.mapping.dev, before.dev);
  c.device.End();
  DcFree(&dc);
  DcDestroy(&dc);
  return c.image;
}

TEST(SplitView, EachTileEqualsTheBulkDrawingOfItsItem) {
  test::ViewTestApp();
  CDrawDoc doc;
  BuildTiles(doc);
  EntityDrawer drawer(doc);
  for (const SplitView v : {SplitView{SPLIT_LAYERS, 0x20}, SplitView{SPLIT_LAYER_GROUPS, -1},
                            SplitView{SPLIT_PARTIAL, 0}}) {
    const QImage split = Split(doc, drawer, v, {}, false);
    int inked = 0;
    for (int t = 0; t < kSplitTiles; ++t) {
      const QImage ref = Reference(doc, drawer, v, t);
      const DevRect r = SplitTileRect(t, kW, kH);
      int differ = 0;
      // Row and column 0 of a tile hold the dividing lines.
      for (int y = 1; y < ref.height(); ++y)
        for (int x = 1; x < ref.width(); ++x) {
          if (ref.pixel(x, y) != split.pixel(r.left + x, r.top + y)) ++differ;
          if (ref.pixel(x, y) != 0xFFFFFFFFu) ++inked;
        }
      EXPECT_EQ(differ, 0) << "mode " << v.mode << " tile " << t;
    }
    EXPECT_GT(inked, 500) << "mode " << v.mode;  // the tiles are not empty
    // The dividing lines in the inverse of the background.
    EXPECT_EQ(split.pixel(kW / 4, 10), 0xFF000000u);
    EXPECT_EQ(split.pixel(10, kH / 2), 0xFF000000u);
  }
}

TEST(SplitView, LabelsShowThePicks) {
  test::ViewTestApp();
  CDrawDoc doc;
  BuildTiles(doc);
  EntityDrawer drawer(doc);
  const SplitView v{SPLIT_LAYERS, 0x20};
  const QImage img = Split(doc, drawer, v, {3, 0x21, 0x25}, true);
  auto countIn = [&](int tile, QRgb colour) {
    const DevRect r = SplitTileRect(tile, kW, kH);
    int n = 0;
    for (int y = r.top + 1; y < r.top + 13; ++y)
      for (int x = r.left + 1; x < r.left + 30; ++x) n += img.pixel(x, y) == colour ? 1 : 0;
    return n;
  };
  const QRgb hit = 0xFFFF0000u;  // 0x0000FF as red
  EXPECT_GT(countIn(1, hit), 50);
  EXPECT_GT(countIn(5, hit), 50);
  EXPECT_EQ(countIn(2, hit), 0);
  EXPECT_GT(countIn(2, 0xFF000000u), 50);  // the inverse background
  // Partial drawings: a deleted one (4) and tiles past the store (6-15)
  // have neither entities nor a label.
  const QImage sub = Split(doc, drawer, {SPLIT_PARTIAL, 0}, {}, true);
  auto inkIn = [&](int tile) {
    const DevRect r = SplitTileRect(tile, kW, kH);
    int n = 0;
    for (int y = r.top + 1; y < r.bottom; ++y)
      for (int x = r.left + 1; x < r.right; ++x) n += sub.pixel(x, y) != 0xFFFFFFFFu ? 1 : 0;
    return n;
  };
  EXPECT_GT(inkIn(0), 100);
  EXPECT_GT(inkIn(5), 100);
  for (int t : {4, 6, 9, 15}) EXPECT_EQ(inkIn(t), 0) << t;
}

TEST(SplitView, ViewRunsTheLayerSplitFromATileClick) {
  auto p = test::MakeView(kW, kH);
  CDrawView& view = *p.view;
  BuildTiles(view.Doc());
  view.Doc().m_nCurLayer = 0x21;
  view.Session().docCommands.Dispatch(33000);
  EXPECT_EQ(view.SplitModeShown(), SPLIT_LAYERS);
  EXPECT_TRUE(view.Host().IsSplitDisplayOn());
  EXPECT_EQ(view.Nav().splitFirst, 0x20);
  view.RedrawBacking();
  const int w = view.Canvas()->width(), h = view.Canvas()->height();
  QTest::mouseClick(view.Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(w / 4 + 20, 20));
  EXPECT_EQ(view.Session().engine.State().step, 2);
  EXPECT_EQ(view.Session().layerOps.sourceLayer, 0x21);
  // The next page by the view's paging.
  view.Nav().OnZoomUp();
  EXPECT_EQ(view.Nav().splitFirst, 0x30);
  view.RedrawBacking();
  // The same command again ends the split display.
  view.Session().docCommands.Dispatch(33000);
  EXPECT_EQ(view.SplitModeShown(), 0);
  EXPECT_FALSE(view.Host().IsSplitDisplayOn());
  (void)h;
}

// The question box: "はい" takes the check as left, "いいえ" changes
// nothing; the question shows in the text.
TEST(SplitView, DivSubfigDialogAnswers) {
  test::ViewTestApp();
  struct Case {
    bool checkIn, toggle;
    int button;
    bool yes, checkOut;
  };
  for (const Case c : {Case{false, true, 1, true, true}, Case{true, false, 1, true, true},
                       Case{true, true, 1, true, false}, Case{false, true, 2, false, false},
                       Case{true, true, 2, false, true}}) {
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<CDivSubfigDlg*>(QApplication::activeModalWidget());
      if (!d) return;
      shown = d->TextLabel()->text();
      if (c.toggle) d->findChild<QCheckBox*>(QStringLiteral("1486"))->click();
      d->findChild<QAbstractButton*>(QString::number(c.button))->click();
    });
    bool check = c.checkIn;
    const std::string text = cw::Utf8ToCp932("部分図  [ 3 ]  の図形を削除します。");
    EXPECT_EQ(RunDivSubfigDialog(text, &check, nullptr), c.yes);
    EXPECT_EQ(check, c.checkOut);
    EXPECT_TRUE(shown.contains(QStringLiteral("[ 3 ]")));
  }
}

}  // namespace
}  // namespace tv
