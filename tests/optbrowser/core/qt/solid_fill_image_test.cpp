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
  for (const tagBPOINT& v : std::vector<tagBPOINT>{{-4, -2}, {4, -2}, {4, 2}, {0, 0}, {-4, 2}, {-4, -2}})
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
