// The QPainter image device: GDI line conventions, raster operations that
// undo themselves, arcs and fills, and a whole drawing rendered into a PNG
// (kept beside the test binary for a person to look at) checked by probing
// pixels.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/resource.h>

#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/grid_lattice.h"
#include "cad/engine/line_types.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/engine/sample_drawing.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

using tv::DevPoint;
using tv::ImageDevice;

QGuiApplication* App() { return tv::test::GuiTestApp(); }

QImage Blank(int w, int h, FigColor c = 0xFFFFFF) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(tv::FigColorToQColor(c));
  return img;
}

FigColor At(const QImage& img, int x, int y) { return tv::QColorToFigColor(img.pixelColor(x, y)); }

// The colour at (x, y) or at one of its eight neighbours.
bool Near(const QImage& img, DevPoint p, FigColor c, int reach = 1) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const int x = p.x + dx, y = p.y + dy;
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && At(img, x, y) == c)
        return true;
    }
  return false;
}

std::filesystem::path OutputDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

TEST(ImageDevice, LinesLeaveOutTheirEndPixel) {
  App();
  QImage img = Blank(20, 20);
  {
    ImageDevice dev(&img);
    dev.SetPen({tv::PenStyle::Solid, 1, 0x0000FF});
    dev.Line({2, 5}, {8, 5});
    dev.Line({8, 5}, {8, 10});
    dev.Line({-100000000, 15}, {100000000, 15});  // far ends are cut, not walked
  }
  EXPECT_EQ(At(img, 2, 5), 0x0000FFu);
  EXPECT_EQ(At(img, 7, 5), 0x0000FFu);
  EXPECT_EQ(At(img, 8, 5), 0x0000FFu);  // drawn by the second line's start
  EXPECT_EQ(At(img, 8, 9), 0x0000FFu);
  EXPECT_EQ(At(img, 8, 10), 0xFFFFFFu);
  EXPECT_EQ(At(img, 0, 15), 0x0000FFu);
  EXPECT_EQ(At(img, 19, 15), 0x0000FFu);
}

TEST(ImageDevice, XorAndNotXorTwiceRestoreTheImage) {
  App();
  for (tv::RasterOp op : {tv::RasterOp::Xor, tv::RasterOp::NotXor}) {
    QImage img = Blank(120, 100, 0x336699);
    {
      ImageDevice dev(&img);
      dev.SetPen({tv::PenStyle::Solid, 1, 0x0000FF});
      dev.Line({10, 10}, {90, 10});
      dev.SetPen({tv::PenStyle::Solid, 1, 0xFFFFFF});
      dev.Polyline(std::vector<DevPoint>{{5, 90}, {60, 20}, {110, 90}}.data(), 3);
    }
    const QImage original = img.copy();
    for (int pass = 0; pass < 2; ++pass) {
      ImageDevice dev(&img);
      dev.SetRasterOp(op);
      dev.SetPen({tv::PenStyle::Solid, 1, 0x000000});
      dev.Line({0, 0}, {119, 99});
      dev.Line({30, 5}, {30, 95});
      const DevPoint pts[4] = {{10, 50}, {50, 60}, {100, 30}, {110, 80}};
      dev.Polyline(pts, 4);
      dev.Ellipse({20, 20, 70, 70});
      dev.Arc({30, 30, 90, 90}, {90, 60}, {60, 30});
      dev.Rectangle({5, 5, 40, 30});
      dev.SetPixel({3, 3}, 0x00FF00);
      dev.SetPen({tv::PenStyle::Solid, 3, 0x0000FF});
      dev.Line({5, 95}, {115, 60});
      dev.SetPen({tv::PenStyle::Dot, 1, 0x000000});
      dev.Line({5, 40}, {115, 45});
      if (pass == 0) {
        EXPECT_NE(img, original);
      }
    }
    ASSERT_EQ(img.sizeInBytes(), original.sizeInBytes());
    EXPECT_EQ(0, std::memcmp(img.constBits(), original.constBits(),
                             static_cast<std::size_t>(img.sizeInBytes())))
        << static_cast<int>(op);
  }
}

// The pixels of a one-pixel solid line by the rule the device keeps: from
// a towards b along the main axis, b left out, the other coordinate
// t * d(minor) / d(main) rounded with halves upwards; pixels outside the
// image passed over.
void ReferenceLine(QImage& img, DevPoint a, DevPoint b, FigColor colour, tv::RasterOp op) {
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  if (dx == 0 && dy == 0) return;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t main = alongX ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t minor = alongX ? dy : dx;
  const int stepX = alongX ? (dx > 0 ? 1 : -1) : 0, stepY = alongX ? 0 : (dy > 0 ? 1 : -1);
  const std::uint32_t src = tv::PixelPlotter::PixelOfColour(colour);
  for (std::int64_t t = 0; t < main; ++t) {
    const __int128 num = 2 * static_cast<__int128>(t) * minor + main;
    __int128 q = num / (2 * main);
    if (num % (2 * main) != 0 && num < 0) --q;
    const std::int64_t x = alongX ? a.x + t * stepX : a.x + static_cast<std::int64_t>(q);
    const std::int64_t y = alongX ? a.y + static_cast<std::int64_t>(q) : a.y + t * stepY;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
    auto* px = reinterpret_cast<std::uint32_t*>(img.scanLine(static_cast<int>(y))) + x;
    switch (op) {
      case tv::RasterOp::Copy: *px = src | 0xFF000000u; break;
      case tv::RasterOp::Xor: *px = (*px ^ src) | 0xFF000000u; break;
      case tv::RasterOp::NotXor: *px = ~(*px ^ src) | 0xFF000000u; break;
    }
  }
}

TEST(ImageDevice, ThinLinesSetExactlyThePixelsOfTheirRule) {
  App();
  // Lines inside the image, crossing its edges, beyond it and very long,
  // in every direction, in the three raster operations and changing colour
  // at every line.
  std::uint64_t seed = 12345;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  };
  for (tv::RasterOp op : {tv::RasterOp::Copy, tv::RasterOp::Xor, tv::RasterOp::NotXor}) {
    QImage got = Blank(97, 61, 0x336699), want = got.copy();
    {
      ImageDevice dev(&got);
      dev.SetRasterOp(op);
      for (int i = 0; i < 4000; ++i) {
        const int reach = i % 10 == 0 ? 3000 : (i % 3 == 0 ? 30 : 0);
        const DevPoint a{next(-reach, 96 + reach), next(-reach, 60 + reach)};
        const DevPoint b = i % 7 == 0 ? DevPoint{a.x + next(-3, 3), next(-reach, 60 + reach)}
                                      : DevPoint{next(-reach, 96 + reach), next(-reach, 60 + reach)};
        const FigColor c = static_cast<FigColor>(next(0, 0xFFFFFF));
        dev.SetPen({tv::PenStyle::Solid, i % 2, c});
        dev.Line(a, b);
        ReferenceLine(want, a, b, c, op);
      }
    }
    ASSERT_EQ(got.sizeInBytes(), want.sizeInBytes());
    EXPECT_EQ(0, std::memcmp(got.constBits(), want.constBits(),
                             static_cast<std::size_t>(got.sizeInBytes())))
        << static_cast<int>(op);
  }
}

// One random drawing: thin lines in copy mode (crossing, overlapping in
// other colours, along and across the rows where bands meet, partly and
// wholly outside the image, very long) mixed with what is not kept for a
// batch: wide and dashed pens, circles, polygons, single pixels, Xor lines.
void RandomDrawing(ImageDevice& dev, int w, int h, int count, std::uint64_t seed) {
  auto next = [&seed](int lo, int hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  };
  for (int i = 0; i < count; ++i) {
    const FigColor c = static_cast<FigColor>(next(0, 0xFFFFFF));
    const int kind = next(0, 99);
    if (kind < 88) {
      const int reach = i % 10 == 0 ? 3000 : (i % 3 == 0 ? 30 : 0);
      DevPoint a{next(-reach, w - 1 + reach), next(-reach, h - 1 + reach)};
      DevPoint b{next(-reach, w - 1 + reach), next(-reach, h - 1 + reach)};
      if (i % 11 == 0) b.y = a.y;  // along a row, often one where bands meet
      if (i % 13 == 0) b.x = a.x + next(-2, 2);
      if (i % 17 == 0) a.y = b.y + next(-1, 1);
      if (i % 5 == 0) {  // short, in a few colours: many pixels drawn over
        b = {a.x + next(-12, 12), a.y + next(-12, 12)};
      }
      dev.SetPen({tv::PenStyle::Solid, i % 2, c});
      dev.Line(a, b);
    } else if (kind < 90) {
      dev.SetPen({tv::PenStyle::Solid, 3, c});
      dev.Line({next(0, w), next(0, h)}, {next(0, w), next(0, h)});
    } else if (kind < 92) {
      dev.SetPen({tv::PenStyle::Dash, 1, c});
      dev.Line({next(0, w), next(0, h)}, {next(0, w), next(0, h)});
    } else if (kind < 94) {
      dev.SetPen({tv::PenStyle::Solid, 1, c});
      const int x = next(-20, w), y = next(-20, h), r = next(1, 40);
      dev.Ellipse({x, y, x + r, y + r});
    } else if (kind < 95) {
      dev.SetPen({tv::PenStyle::Solid, 1, c});
      dev.SetBrush({false, c ^ 0xFFFFFFu});
      const DevPoint tri[3] = {{next(0, w), next(0, h)}, {next(0, w), next(0, h)},
                               {next(0, w), next(0, h)}};
      dev.Polygon(tri, 3);
      dev.SetBrush({true, 0});
    } else if (kind < 97) {
      dev.SetPixel({next(-2, w + 2), next(-2, h + 2)}, c);
    } else {
      dev.SetRasterOp(tv::RasterOp::Xor);
      dev.SetPen({tv::PenStyle::Solid, 1, c});
      dev.Line({next(0, w), next(0, h)}, {next(0, w), next(0, h)});
      dev.SetRasterOp(tv::RasterOp::Copy);
    }
  }
}

TEST(ImageDevice, LinesSetInBandsGiveThePixelsOfLinesSetOneByOne) {
  App();
  // Bands of rows that do not divide the height, of one row, more bands
  // than rows, and as many as the processors give.
  struct Case {
    int w, h, bands;
  };
  for (const Case& c : {Case{211, 157, 1}, Case{211, 157, 2}, Case{211, 157, 3},
                        Case{211, 157, 7}, Case{211, 157, 16}, Case{211, 157, 0},
                        Case{97, 23, 23}, Case{97, 23, 40}}) {
    QImage serial = Blank(c.w, c.h, 0x336699), banded = serial.copy();
    {
      ImageDevice dev(&serial);
      RandomDrawing(dev, c.w, c.h, 6000, 777);
    }
    {
      ImageDevice dev(&banded);
      dev.SetLineBatching(true, c.bands);
      RandomDrawing(dev, c.w, c.h, 6000, 777);
    }
    ASSERT_EQ(banded.sizeInBytes(), serial.sizeInBytes());
    EXPECT_EQ(0, std::memcmp(banded.constBits(), serial.constBits(),
                             static_cast<std::size_t>(serial.sizeInBytes())))
        << c.w << " x " << c.h << ", " << c.bands << " bands";
  }
}

TEST(ImageDevice, LinesOnTheRowsWhereBandsMeetGiveThePixelsOfLinesSetOneByOne) {
  App();
  // Each band sets the lines whose rows reach into it: lines ending on the
  // last row of a band or the first of the next, along those rows, across
  // every band and beyond the image, drawn over each other in turn; a batch
  // in which the middle bands get none; more bands than rows; the bands
  // changed while lines are kept.
  struct Case {
    int w, h, bands, other;
  };
  for (const Case& c : {Case{120, 100, 4, 4}, Case{120, 101, 3, 5}, Case{64, 6, 9, 2},
                        Case{64, 1, 3, 1}, Case{120, 100, 1, 4}}) {
    auto draw = [&c](ImageDevice& dev, bool batch) {
      if (batch) dev.SetLineBatching(true, c.bands);
      const int rows =
          (c.h + std::max(1, std::min(c.bands, c.h)) - 1) / std::max(1, std::min(c.bands, c.h));
      FigColor colour = 0x102030;
      auto line = [&dev, &colour](DevPoint a, DevPoint b) {
        colour = (colour * 2654435761u + 0x9E3779u) & 0xFFFFFFu;
        dev.SetPen({tv::PenStyle::Solid, 1, colour});
        dev.Line(a, b);
      };
      for (int round = 0; round < 3; ++round) {
        if (batch && round == 2) dev.SetLineBatching(true, c.other);
        for (int edge = 0; edge <= c.h; edge += rows) {
          for (int dy = -1; dy <= 1; ++dy) {
            const int y = edge + dy;
            line({-5, y}, {c.w + 5, y});  // along the row
            line({c.w - 1 - round, y}, {round, y});
            line({3 + round, y}, {3 + round, y + 1});  // one step down
            line({7, y + 1}, {9 + round, y});  // one step up
            line({11, y - 4}, {60, y});  // ending on it
            line({13, y}, {13 + 3 * round, y + rows});
          }
        }
        // Across every band and past the image at both ends.
        for (int x = round; x < c.w; x += 7) line({x, -30}, {c.w - 1 - x, c.h + 30});
        line({c.w / 2, c.h + 400}, {c.w / 2 + 1, -400});
        // Between two thick lines, which set the lines kept before them, a
        // batch wholly in the first and the last band: none in between.
        dev.SetPen({tv::PenStyle::Solid, 3, 0x00FF00});
        dev.Line({0, 0}, {c.w, c.h});
        for (int i = 0; i < 40; ++i) {
          line({i, 0}, {c.w - i, rows > 2 ? rows - 2 : 0});
          line({c.w - i, c.h - 1}, {i, c.h - (rows > 2 ? rows - 2 : 1)});
        }
        dev.SetPen({tv::PenStyle::Solid, 3, 0x0000FF});
        dev.Line({c.w, 0}, {0, c.h});
      }
    };
    QImage serial = Blank(c.w, c.h, 0x336699), banded = serial.copy();
    {
      ImageDevice dev(&serial);
      draw(dev, false);
    }
    {
      ImageDevice dev(&banded);
      draw(dev, true);
    }
    EXPECT_EQ(0, std::memcmp(banded.constBits(), serial.constBits(),
                             static_cast<std::size_t>(serial.sizeInBytes())))
        << c.w << " x " << c.h << ", " << c.bands << " then " << c.other << " bands";
  }
}

TEST(ImageDevice, BatchesOfManyLinesGiveThePixelsOfLinesSetOneByOne) {
  App();
  // Many more lines than a batch holds, over an image of a screen's width:
  // batches set while further lines are kept, circles drawn between them,
  // batching turned off near the end.
  const int w = 1600, h = 1000;
  auto draw = [w, h](ImageDevice& dev, bool batch) {
    std::uint64_t seed = 99;
    auto next = [&seed](int lo, int hi) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return lo + static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
    };
    if (batch) dev.SetLineBatching(true);
    for (int i = 0; i < 400000; ++i) {
      if (batch && i == 350000) dev.SetLineBatching(false);
      if (i % 70001 == 5000) {  // drawn over the lines before it, under those after
        dev.SetPen({tv::PenStyle::Solid, 1, 0x0000FF});
        dev.Ellipse({i % 1000, 300, i % 1000 + 400, 700});
      }
      const DevPoint a{next(-40, w + 40), next(-40, h + 40)};
      const DevPoint b{a.x + next(-60, 60), a.y + next(-60, 60)};
      dev.SetPen({tv::PenStyle::Solid, 1, static_cast<FigColor>(next(1, 7) * 0x231F17)});
      dev.Line(a, b);
    }
  };
  QImage serial = Blank(w, h), banded = Blank(w, h);
  {
    ImageDevice dev(&serial);
    draw(dev, false);
  }
  {
    ImageDevice dev(&banded);
    draw(dev, true);
  }
  EXPECT_EQ(0, std::memcmp(banded.constBits(), serial.constBits(),
                           static_cast<std::size_t>(serial.sizeInBytes())));
}

TEST(ImageDevice, PainterShapesTakeThePenLastSetAfterThinLines) {
  App();
  // Thin lines change the pen without the painter; a shape the painter
  // draws next must still be drawn in the pen set last.
  QImage img = Blank(200, 120);
  {
    ImageDevice dev(&img);
    dev.SetPen({tv::PenStyle::Solid, 1, 0x0000FF});
    dev.Line({0, 2}, {50, 2});
    dev.SetPen({tv::PenStyle::Solid, 1, 0x00FF00});
    dev.Ellipse({10, 10, 70, 40});  // not a circle: the painter draws it
    dev.SetPen({tv::PenStyle::Solid, 1, 0xFF0000});
    dev.Line({0, 4}, {50, 4});
    dev.SetPen({tv::PenStyle::Solid, 1, 0x00FFFF});
    dev.Rectangle({100, 10, 150, 50});
    dev.SetPen({tv::PenStyle::Solid, 1, 0x000000});
    dev.Line({0, 6}, {50, 6});
    dev.SetPen({tv::PenStyle::Solid, 3, 0xFF00FF});
    dev.Line({10, 80}, {190, 80});
    dev.SetPen({tv::PenStyle::Solid, 1, 0x808080});
    dev.Line({0, 8}, {50, 8});
    dev.SetPen({tv::PenStyle::Dot, 1, 0x0080FF});
    dev.Line({10, 100}, {190, 100});
    dev.SetPen({tv::PenStyle::Solid, 1, 0xFFFF00});
    const DevPoint tri[3] = {{160, 60}, {190, 60}, {175, 75}};
    dev.Polygon(tri, 3);
  }
  EXPECT_EQ(At(img, 10, 2), 0x0000FFu);
  EXPECT_TRUE(Near(img, {40, 10}, 0x00FF00u));
  EXPECT_TRUE(Near(img, {70, 25}, 0x00FF00u));
  EXPECT_EQ(At(img, 10, 4), 0xFF0000u);
  EXPECT_TRUE(Near(img, {125, 10}, 0x00FFFFu));
  EXPECT_EQ(At(img, 10, 6), 0x000000u);
  EXPECT_EQ(At(img, 100, 80), 0xFF00FFu);
  EXPECT_EQ(At(img, 100, 81), 0xFF00FFu);
  EXPECT_EQ(At(img, 10, 8), 0x808080u);
  EXPECT_TRUE(Near(img, {100, 100}, 0x0080FFu));
  EXPECT_TRUE(Near(img, {175, 60}, 0xFFFF00u));
}

TEST(ImageDevice, XorModeOfTheContextErasesItsRubberBand) {
  App();
  QImage img = Blank(200, 200, 0xFFFFFF);
  tv::DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 200);
  DcSetWorldWindow(&dc, 0, 0, 200, 200);
  DcFitWindow(&dc, nullptr);
  const QImage original = img.copy();
  for (int pass = 0; pass < 2; ++pass) {
    ImageDevice dev(&img);
    DcPushDC(&dc, &dev);
    DcSetXorMode(&dc);
    DcDrawSegment(10, 10, 190, 150, &dc);
    DcDrawCircleXY(100, 100, 50, &dc);
    DcDrawArcXY(100, 100, 70, 10, 120, &dc);
    DcPopDC(&dc);
    if (pass == 0) {
      EXPECT_EQ(At(img, 100, 200 - 150), 0x000000u);  // inverted white
    }
  }
  EXPECT_EQ(img, original);
}

TEST(ImageDevice, FilledShapesAndText) {
  App();
  QImage img = Blank(200, 100);
  {
    ImageDevice dev(&img);
    dev.SetPen({tv::PenStyle::Solid, 1, 0x000000});
    dev.SetBrush({false, 0x00FF00});
    const DevPoint tri[3] = {{10, 90}, {90, 90}, {50, 10}};
    dev.Polygon(tri, 3);
    dev.Ellipse({110, 10, 190, 90});
    EXPECT_FALSE(dev.Ellipse({0, 0, 1 << 28, 1 << 28}));  // beyond the device: refused
    dev.SetTextColor(0xFF0000);
    tv::DevText t;
    t.origin = {100, 98};
    t.advance = 90;
    t.height = 20;
    t.text = "Ab";
    t.font.height = 20;
    dev.Text(t);
  }
  EXPECT_EQ(At(img, 50, 60), 0x00FF00u);
  EXPECT_EQ(At(img, 150, 50), 0x00FF00u);
  int blue = 0;
  for (int y = 78; y < 100; ++y)
    for (int x = 100; x < 195; ++x)
      if (At(img, x, y) == 0xFF0000u) ++blue;
  EXPECT_GT(blue, 20);
}

TEST(Rendering, EveryEntityKindIntoAPng) {
  App();
  tv::DisplayState display;
  display.crErase = display.crBackground = 0xFFFFFF;
  display.crDisplayLayer = 0x909090;
  display.bLinkMode = 0;
  display.bShowHatches = display.bShowTexts = 1;
  tv::CDrawDoc doc;
  sample::Build(doc);
  const int hidden = sample::AddLine(doc, 20, 290, 180, 290, sample::C_LINE, 16);
  doc.m_LayerGroups[1].shown = 0;
  sample::AddLine(doc, 20, 235, 100, 235, sample::C_LINE, 2);
  doc.m_Layers[2].editable = 0;
  (void)hidden;

  QImage img = Blank(800, 600, display.crErase);
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 800, 600);
  DcSetWorldWindow(&dc, 0, 0, 400, 300);
  DcFitWindow(&dc, nullptr);
  tv::EntityDrawer drawer(doc, &display);
  {
    ImageDevice dev(&img);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    ASSERT_EQ(drawer.DrawAll(&dc), 1);
    // The grid's reference lines over it, in the grid colour.
    tagGRID grid;
    grid.shown = 1;
    grid.wholePaper = 1;
    grid.xPitch = grid.yPitch = 50;
    dc.mapping.frameRect = {{0, 0}, {400, 300}};
    GridLayout(&grid, &dc);
    dc.marks.gridDrawMode = 0;
    DcSelectThinPen(&dc, display.crGrid);
    GridDraw(&dc, &grid);
    DcPopDC(&dc);
  }
  const auto png = OutputDir() / "render_all_kinds.png";
  ASSERT_TRUE(img.save(QString::fromStdString(png.string()), "PNG"));

  auto dev = [&](double x, double y) { return DcWorldToDevice(&dc, x, y); };
  using namespace sample;
  struct Probe {
    const char* what;
    tagBPOINT at;
    FigColor colour;
  };
  const Probe probes[] = {
      {"line", {100, 20}, ColourOf(C_LINE)},
      {"polyline", {60, 80}, ColourOf(C_POLY)},
      {"circle", {340, 80}, ColourOf(C_CIRCLE)},
      {"arc", {300, 105}, ColourOf(C_CIRCLE)},
      {"solid", {230, 145}, ColourOf(C_SOLID)},
      {"dimension", {260, 270}, ColourOf(C_DIM)},
      {"extension line", {220, 260}, ColourOf(C_DIM)},
      {"angular dimension", {90, 120}, ColourOf(C_ANGDIM)},
      {"leader", {160, 280}, ColourOf(C_LEADER)},
      {"balloon", {198, 290}, ColourOf(C_BALLOON)},
      {"marker", {40 + 5, 250}, ColourOf(C_POINT)},
      {"display layer", {60, 235}, 0x909090},
      {"grid dot", {50, 50}, display.crGrid},
  };
  for (const Probe& p : probes) EXPECT_TRUE(Near(img, dev(p.at.x, p.at.y), p.colour)) << p.what;
  // Hidden group: nothing at its line.
  EXPECT_FALSE(Near(img, dev(100, 290), ColourOf(C_LINE))) << "hidden line drawn";
  // The dashed line has gaps: both colours along it.
  int on = 0, off = 0;
  for (int x = dev(30, 40).x; x < dev(170, 40).x; ++x)
    (At(img, x, dev(30, 40).y) == ColourOf(C_LINE) ? on : off)++;
  EXPECT_GT(on, 50);
  EXPECT_GT(off, 30);
  // Line hatch: the hatch colour inside its square, not outside.
  int hatch = 0;
  for (int y = dev(0, 218).y; y < dev(0, 182).y; ++y)
    for (int x = dev(122, 0).x; x < dev(178, 0).x; ++x)
      if (At(img, x, y) == ColourOf(C_HATCH)) ++hatch;
  EXPECT_GT(hatch, 200);
  // Text pixels inside the text's frame.
  int ink = 0;
  for (int y = dev(0, 162).y; y < dev(0, 150).y; ++y)
    for (int x = dev(20, 0).x; x < dev(65, 0).x; ++x)
      if (At(img, x, y) == ColourOf(C_TEXT)) ++ink;
  EXPECT_GT(ink, 30);
  // Ellipse and curve leave their colours somewhere along them.
  EXPECT_TRUE(Near(
      img,
      dev(320 + 50 * std::cos(20 / GEO_DEG_PER_RAD), 200 + 50 * std::sin(20 / GEO_DEG_PER_RAD)),
      ColourOf(C_ELLIPSE), 2));
  EXPECT_TRUE(Near(img, dev(200, 20), ColourOf(C_CURVE), 2));
}

}  // namespace

namespace {

// The free lines worked out on several threads draw the pixels of the
// serial walk: a random drawing with colours, hidden layers, deleted
// records, dashed and wide lines, lines partly or wholly off the view and
// other kinds drawn before and after the lines; and a drawing stopped at a
// poll stops at the record the serial walk stops at.
TEST(Rendering, FreeLinesWorkedOutOnThreadsGiveThePixelsOfTheSerialWalk) {
  App();
  tv::DisplayState display;
  display.crErase = display.crBackground = 0xFFFFFF;
  display.bShowHatches = display.bShowTexts = 1;
  tv::CDrawDoc doc;
  sample::Build(doc);
  doc.m_Layers[3].shown = 0;
  std::uint64_t seed = 4242;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  };
  for (int i = 0; i < 150000; ++i) {
    const double x = next(-500, 4500) / 10.0, y = next(-500, 3500) / 10.0;
    // Dashed and wide lines only in some stretches: runs without them are
    // worked out whole, runs with them stop where they come.
    const bool mixed = (i >= 40000 && i < 60000) || i % 33331 == 7;
    const int idx =
        sample::AddLine(doc, x, y, x + next(-400, 400) / 10.0, y + next(-400, 400) / 10.0,
                        next(0, 13), next(0, 5), mixed && next(0, 9) == 0 ? 2 : 0);
    if (mixed && next(0, 19) == 0) doc.m_Lines[idx].head.lineWidth = 2;
    if (next(0, 96) == 0) doc.m_Lines[idx].head.state = -1;
  }
  for (int i = 0; i < 60; ++i) {
    const tagBCIRC c{next(0, 400) * 1.0, next(0, 300) * 1.0, next(2, 60) * 1.0, 0, 360};
    const int idx = doc.AppendCircleGeom(0, &c);
    doc.m_Circles[idx].head.color = static_cast<std::uint8_t>(next(0, 13));
  }
  const int w = 1200, h = 900;
  // abortAt: the poll that asks the drawing to stop (0: none does).
  auto render = [&](int threads, int abortAt) {
    int polls = 0;
    if (abortAt > 0) tv::SetDrawAbortPoll([&] { return ++polls == abortAt; });
    QImage img = Blank(w, h);
    tv::DrawContext dc;
    DcInit(&dc, doc.m_LineTypes.data(), 1.0);
    DcSetDeviceRect(&dc, 0, 0, w, h);
    DcSetWorldWindow(&dc, 0, 0, 400, 300);
    DcFitWindow(&dc, nullptr);
    int px[17];
    for (int& p : px) p = 1;
    px[2] = 3;
    DcSetWidthTable(1, &dc, px, nullptr);
    tv::EntityDrawer drawer(doc, &display);
    drawer.lineWalkThreads = threads;
    {
      ImageDevice dev(&img);
      dev.SetLineBatching(true);
      DcPushDC(&dc, &dev);
      DcSetCopyMode(&dc);
      const int drawn = drawer.DrawAll(&dc);
      if (abortAt == 0) {
        EXPECT_EQ(drawn, 1);
      }
      dev.SetLineBatching(false);
      DcPopDC(&dc);
    }
    tv::SetDrawAbortPoll({});
    return img;
  };
  // Polls 5 and 11 fall in runs worked out whole, 14 in the stretch with
  // dashed lines.
  for (int abortAt : {0, 5, 11, 14}) {
    const QImage serial = render(1, abortAt);
    if (abortAt > 0) {
      EXPECT_FALSE(serial == render(1, 0)) << "stopped at poll " << abortAt;
    }
    for (int threads : {2, 3, 8, 0}) {
      const QImage split = render(threads, abortAt);
      EXPECT_EQ(0, std::memcmp(split.constBits(), serial.constBits(),
                               static_cast<std::size_t>(serial.sizeInBytes())))
          << threads << " threads, stopped at poll " << abortAt;
    }
  }
}

}  // namespace

namespace {

// A redraw gathers the lines worked out on threads into the memory the
// redraw before used, not into new pages: the second of two redraws of
// 300 000 thin lines (6 MB of them) faults in almost none, and draws the
// same picture.
TEST(Rendering, ARedrawGathersItsLinesIntoTheMemoryOfTheOneBefore) {
  App();
  tv::DisplayState display;
  display.crErase = display.crBackground = 0xFFFFFF;
  tv::CDrawDoc doc;
  std::uint64_t seed = 77;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  };
  constexpr int kLines = 300000;
  for (int i = 0; i < kLines; ++i) {
    const double x = next(0, 4000) / 10.0, y = next(0, 3000) / 10.0;
    sample::AddLine(doc, x, y, x + next(-300, 300) / 10.0, y + next(-300, 300) / 10.0,
                    next(1, 7), 0, 0);
  }
  const int w = 1200, h = 900;
  QImage img = Blank(w, h);
  auto render = [&] {
    img.fill(Qt::white);
    tv::DrawContext dc;
    DcInit(&dc, doc.m_LineTypes.data(), 1.0);
    DcSetDeviceRect(&dc, 0, 0, w, h);
    DcSetWorldWindow(&dc, 0, 0, 400, 300);
    DcFitWindow(&dc, nullptr);
    tv::EntityDrawer drawer(doc, &display);
    drawer.lineWalkThreads = 4;
    ImageDevice dev(&img);
    dev.SetLineBatching(true);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    EXPECT_EQ(drawer.DrawAll(&dc), 1);
    dev.SetLineBatching(false);
    DcPopDC(&dc);
  };
  render();
  const QImage first = img.copy();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  render();
  getrusage(RUSAGE_SELF, &after);
  EXPECT_TRUE(img == first);
  const long pages = kLines * static_cast<long>(sizeof(tv::DevThinLine)) / 4096;
  EXPECT_LT(after.ru_minflt - before.ru_minflt, pages / 8)
      << "the lines' " << pages << " pages were faulted in again";
}

}  // namespace
