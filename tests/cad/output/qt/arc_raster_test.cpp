// One-pixel arcs and circles of the image device: every pixel lies within
// a pixel of the true circle, the pixels are 8-connected, partial arcs end
// at their rays (also across 0 degrees), arcs far outside the image cost
// nothing and set nothing, and dashes laid along an arc keep their pattern.

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "cad/engine/line_types.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Px {
  int x, y;
};

std::vector<Px> Ink(const QImage& img) {
  std::vector<Px> out;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != 0xFFFFFFFFu) out.push_back({x, y});
  return out;
}

// The number of 8-connected groups of the pixels.
int Groups(const QImage& img, const std::vector<Px>& ink) {
  std::vector<int> seen(static_cast<std::size_t>(img.width() * img.height()), 0);
  auto at = [&](int x, int y) -> int& {
    return seen[static_cast<std::size_t>(y * img.width() + x)];
  };
  int groups = 0;
  for (const Px& p : ink) {
    if (at(p.x, p.y)) continue;
    ++groups;
    std::vector<Px> stack{p};
    at(p.x, p.y) = 1;
    while (!stack.empty()) {
      const Px q = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = q.x + dx, y = q.y + dy;
          if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) continue;
          if (at(x, y) || img.pixel(x, y) == 0xFFFFFFFFu) continue;
          at(x, y) = 1;
          stack.push_back({x, y});
        }
    }
  }
  return groups;
}

// Angle of (x, y) about the centre, counter-clockwise as seen, [0, 2 pi).
double AngleOf(double x, double y, double cx, double cy) {
  double a = std::atan2(-(y - cy), x - cx);
  return a < 0 ? a + 2 * kPi : a;
}

// Within the arc from a0 over sweep (radians), with a tolerance.
bool OnArc(double a, double a0, double sweep, double tol) {
  double d = std::fmod(a - a0 + 4 * kPi, 2 * kPi);
  return d <= sweep + tol || d >= 2 * kPi - tol;
}

TEST(ArcRaster, PixelsFollowTheCircle) {
  tv::test::GuiTestApp();
  struct Case {
    const char* what;
    int cx, cy, r;
    double startDeg, sweepDeg;  // sweep 360: the whole circle by Ellipse
  };
  const Case cases[] = {
      {"circle", 100, 100, 60, 0, 360},
      {"small circle", 100, 100, 3, 0, 360},
      {"quarter", 100, 100, 50, 10, 90},
      {"across 0 degrees", 100, 100, 70, 300, 120},
      {"long arc", 100, 100, 40, 45, 300},
      {"just short of a turn", 100, 100, 30, 200, 355},
      {"clipped by the image", 20, 180, 90, 0, 360},
      {"huge radius through the image", 100, 100 + 3000000, 3000000, 80, 20},
  };
  for (const Case& c : cases) {
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    const auto t0 = std::chrono::steady_clock::now();
    {
      tv::ImageDevice dev(&img);
      dev.SetPen({tv::PenStyle::Solid, 1, 0x000000});
      const tv::DevRect box{c.cx - c.r, c.cy - c.r, c.cx + c.r, c.cy + c.r};
      if (c.sweepDeg == 360) {
        ASSERT_TRUE(dev.Ellipse(box)) << c.what;
      } else {
        const double a0 = c.startDeg * kPi / 180, a1 = (c.startDeg + c.sweepDeg) * kPi / 180;
        const tv::DevPoint s{c.cx + static_cast<int>(std::lround(c.r * std::cos(a0))),
                             c.cy - static_cast<int>(std::lround(c.r * std::sin(a0)))};
        const tv::DevPoint e{c.cx + static_cast<int>(std::lround(c.r * std::cos(a1))),
                             c.cy - static_cast<int>(std::lround(c.r * std::sin(a1)))};
        ASSERT_TRUE(dev.Arc(box, s, e)) << c.what;
      }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << c.what;
    const std::vector<Px> ink = Ink(img);
    ASSERT_FALSE(ink.empty()) << c.what;
    const double a0 = c.startDeg * kPi / 180, sweep = c.sweepDeg * kPi / 180;
    const double tol = 1.5 / c.r;
    int off = 0, outside = 0;
    for (const Px& p : ink) {
      const double d = std::hypot(p.x - c.cx, p.y - c.cy);
      if (std::fabs(d - c.r) > 1.0) ++off;
      if (!OnArc(AngleOf(p.x, p.y, c.cx, c.cy), a0, sweep, tol)) ++outside;
    }
    EXPECT_EQ(off, 0) << c.what;
    EXPECT_EQ(outside, 0) << c.what;
    EXPECT_EQ(Groups(img, ink), 1) << c.what;
    // Both ends reached: a pixel within 1.5 pixels of each end point.
    if (c.sweepDeg != 360 && c.r < 1000) {
      for (double a : {a0, a0 + sweep}) {
        const double ex = c.cx + c.r * std::cos(a), ey = c.cy - c.r * std::sin(a);
        bool near = false;
        for (const Px& p : ink) near = near || std::hypot(p.x - ex, p.y - ey) <= 1.5;
        EXPECT_TRUE(near) << c.what << " end at " << a;
      }
    }
  }
}

TEST(ArcRaster, ArcsFarOutsideTheImageSetNothing) {
  tv::test::GuiTestApp();
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  const auto t0 = std::chrono::steady_clock::now();
  {
    tv::ImageDevice dev(&img);
    dev.SetPen({tv::PenStyle::Solid, 1, 0x000000});
    // Circles round the image, beside it, and arcs whose part near the image is not drawn.
    dev.Ellipse({-20000000, -20000000, 20000000, 20000000});
    dev.Ellipse({5000, 5000, 9000, 9000});
    dev.Arc({-1000000, -1000000, 1000000, 1000000}, {1000000, 0}, {0, -1000000});
    dev.Arc({-50, -1000, 150, -800}, {150, -900}, {-50, -900});
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_TRUE(Ink(img).empty());
}

TEST(ArcRaster, DashesAlongAnArcKeepThePattern) {
  tv::test::GuiTestApp();
  // One world unit a pixel; pattern 12 on, 6 off, laid centred on the arc.
  std::array<tagLINETYPE, 15> types{};
  types[2].count = 2;
  types[2].lengths[0] = 12;
  types[2].lengths[1] = -6;
  QImage img(400, 400, QImage::Format_RGB32);
  img.fill(Qt::white);
  tv::DrawContext dc;
  DcInit(&dc, types.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 400, 400);
  DcSetWorldWindow(&dc, 0, 0, 400, 400);
  DcFitWindow(&dc, nullptr);
  const double r = 150, start = 10, sweep = 200;
  double on = 0, off = 0, total = 0;
  {
    tv::ImageDevice dev(&img);
    DcPushDC(&dc, &dev);
    DcSelectPen(2, 1, 0x000000, &dc);
    on = DcGetPitchLength(&dc, 2, 0);
    off = -DcGetPitchLength(&dc, 2, 1);
    total = DcGetPitch(&dc, 2).total;
    DcDrawArcXY(200, 200, r, start, sweep, &dc);
    DcPopDC(&dc);
  }
  ASSERT_GT(on, 4);
  ASSERT_GT(off, 4);
  // The layout the pattern asks for: whole repetitions, the first dash
  // taking half of what is left over.
  const double length = r * sweep * kPi / 180, T = total;
  const double reps = std::floor(length / T), first = (on + length - reps * T) / 2;
  std::vector<std::pair<double, double>> dashes;  // along the arc, from its start
  dashes.push_back({0, first});
  for (double at = first + off; at + on <= length; at += T) dashes.push_back({at, at + on});
  auto inkNear = [&](double along) {
    const double a = (start * kPi / 180) + along / r;
    const double x = DcWorldToDevice(&dc, 200 + r * std::cos(a), 0).x;
    const double y = DcWorldToDevice(&dc, 0, 200 + r * std::sin(a)).y;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = static_cast<int>(std::lround(x)) + dx,
                  py = static_cast<int>(std::lround(y)) + dy;
        if (img.pixel(px, py) != 0xFFFFFFFFu) return true;
      }
    return false;
  };
  int checked = 0;
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    const double mid = (dashes[i].first + dashes[i].second) / 2;
    EXPECT_TRUE(inkNear(mid)) << "dash " << i;
    if (i + 1 < dashes.size()) {
      EXPECT_FALSE(inkNear((dashes[i].second + dashes[i + 1].first) / 2)) << "gap after " << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
