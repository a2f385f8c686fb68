// Solids of line symbols painted into a QImage: the filled pixels against
// the areas of the shapes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/output/qt/image_device.h"
#include "optbrowser/core/symbol_draw.h"

namespace orvix {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr ColorRef kFill = 0x0000FF;  // red

void EnsureApp() {
  static QGuiApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_optbrowser_core_qt";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

// Cells large enough that the pixel left out at the end of every scan line
// stays well below the tolerance.
constexpr int kW = 1200, kH = 900;

// One line symbol drawn into a white image.
struct Painted {
  QImage image{kW, kH, QImage::Format_RGB32};
  lm::PreviewContext pc;
  double scale = 0;  // pixels per world unit

  explicit Painted(const std::vector<std::string>& text) {
    EnsureApp();
    image.fill(Qt::white);
    PrepareSymbolContext(pc, 4);
    std::vector<std::string_view> views(text.begin(), text.end());
    SymbolDrawOptions o;
    o.colours = SymbolColoursFor(0xFFFFFF);
    {
      tv::ImageDevice dev(&image);
      DrawSymbolInCell(pc, dev, 4, views, {0, 0, kW, kH}, o);
      dev.End();
    }
    scale = pc.Scale();
  }
  bool Filled(int x, int y) const {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  }
  long Count() const {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += Filled(x, y);
    return n;
  }
};

std::string Shape(const char* word, double a, double x2, double y2, double d = 0) {
  return "1 0 0 0 " + std::to_string(x2) + " " + std::to_string(y2) + " 3 1 w " + word + " " +
         std::to_string(a) + " 1 0 " + std::to_string(d) + " 255";
}

TEST(SolidFillImage, DiscSectorAndRing) {
  const struct {
    const char* name;
    std::string line;
    double areaWorld;
    bool centreEmpty;
  } cases[] = {
      {"disc", Shape("a2", 4, 0, 0), kPi * 16, false},
      {"quarter sector", Shape("a2", 4, 0, 90), kPi * 16 / 4, false},
      {"ring 2/1", Shape("a5", 2, 0, 0, 1), kPi * (4 - 1), true},
      {"half ring 2/1", Shape("a5", 2, 0, 180, 1), kPi * (4 - 1) / 2, true},
  };
  for (const auto& c : cases) {
    Painted p({"1 s", c.line, "999"});
    const double want = c.areaWorld * p.scale * p.scale;
    EXPECT_NEAR(static_cast<double>(p.Count()), want, want * 0.02) << c.name;
    const tv::DevPoint centre = p.pc.WorldToDevice(0, 0);
    if (c.centreEmpty) {
      EXPECT_FALSE(p.Filled(centre.x, centre.y - 3)) << c.name;
      EXPECT_FALSE(p.Filled(centre.x + 5, centre.y - 5)) << c.name;
    }
  }
}

TEST(SolidFillImage, ElongatedEllipticSector) {
  // Radius 4 flattened to a half, a full ellipse filled as a sector.  Its
  // 25 units of length give the least 20 chords: the area of the
  // flattened 20-gon.
  Painted p({"1 s", "1 0 0 0 0 0 3 1 w a2 -4 0.5 0 0 255", "999"});
  const double want = 0.5 * 20 * std::sin(2 * kPi / 20) * 16 * 0.5 * p.scale * p.scale;
  EXPECT_NEAR(static_cast<double>(p.Count()), want, want * 0.02);
}

TEST(SolidFillImage, ScanLinesThroughVerticesOfANotchedOutline) {
  EnsureApp();
  QImage image(kW, kH, QImage::Format_RGB32);
  image.fill(Qt::white);
  lm::PreviewContext pc;
  PrepareSymbolContext(pc, 4);
  pc.SetWorldWindow({{-12, -8}, {12, 8}});
  pc.SetDeviceRect(0, 0, kW, kH);
  pc.FitWindowWithMargin();
  tv::ImageDevice dev(&image);
  pc.PushDC(&dev);
  pc.SetCopyMode();
  // A rectangle 8 x 4 with a notch down to its middle from the top; the
  // notch's bottom vertex lies on the centre line.
  SolidOutline s;
  s.SetRayLength(40);
  for (const tagBPOINT& v :
       std::vector<tagBPOINT>{{-4, -2}, {4, -2}, {4, 2}, {0, 0}, {-4, 2}, {-4, -2}})
    s.AddSolidPoint(v, 0);
  pc.SelectSolidColourPen(kFill);
  s.FillSolid(pc);
  pc.PopDC();
  dev.End();
  long n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  const double want = (32 - 8) * pc.Scale() * pc.Scale();
  EXPECT_NEAR(static_cast<double>(n), want, want * 0.02);
  // Left and right of the notch's bottom vertex both filled.
  const tv::DevPoint v = pc.WorldToDevice(0, 0);
  EXPECT_EQ(image.pixel(v.x - 10, v.y + 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(v.x + 10, v.y + 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(image.pixel(v.x, v.y - 10) & 0xFFFFFF, 0xFF0000u);  // inside the notch
}

}  // namespace
}  // namespace orvix

namespace orvix {
namespace {

// Ink of the text's colour inside the rectangle.
long InkIn(const QImage& img, int x0, int y0, int x1, int y1) {
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
      n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

TEST(SymbolTextImage, HorizontalAndVerticalTextsInkTheirBoxes) {
  // Size 10 (height 10 at s = 1): "AB" left of (0, 0) on the base line,
  // and a vertical column of two kanji running down from (-10, 6).
  Painted h({"1 s", "5 0 0 0 1 0 10000 10 w \"AB", "999"});
  const tv::DevPoint o = h.pc.WorldToDevice(0, 0);
  const int em = static_cast<int>(10 * h.scale);
  EXPECT_GT(InkIn(h.image, o.x, o.y - em, o.x + em, o.y), em * em / 20);
  EXPECT_EQ(InkIn(h.image, o.x, o.y + 2, o.x + em, o.y + em), 0);  // nothing below the base line
  EXPECT_EQ(InkIn(h.image, o.x - em, o.y - em, o.x - 2, o.y), 0);  // nothing before its start

  Painted v({"1 s", "5 0 -10 6 -10 0 10000 1010 w \"\x8c\x9a\x8b\xef", "999"});
  const tv::DevPoint a = v.pc.WorldToDevice(-10, 6);
  // Heading down, the column lies to the left of its direction: toward +x.
  EXPECT_GT(InkIn(v.image, a.x, a.y, a.x + em, a.y + 2 * em), em * em / 10);
  EXPECT_EQ(InkIn(v.image, a.x - em, a.y, a.x - 2, a.y + 2 * em), 0);
}

}  // namespace
}  // namespace orvix
