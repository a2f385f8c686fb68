// Solids and line hatches drawn into the view's backing image through the
// entity drawer: outlines larger than the view, loops ended by an element
// whose edge flag is 0, and holes.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/engine/sample_drawing.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

constexpr FigColor kInk = 0x0000C0;
constexpr FigColor kPaper = 0xFFFFFF;

struct El {
  std::uint8_t kind;  // 0 vertex, 1 and 2 arc centres
  std::uint8_t edge;  // 0 ends the loop
  double x, y;
};

// A rectangle as one loop of four vertices, the last one ending the loop
// by its edge flag when `flagged`.
std::vector<El> Rect(double x1, double y1, double x2, double y2, bool flagged) {
  return {{0, 1, x1, y1},
          {0, 1, x2, y1},
          {0, 1, x2, y2},
          {0, flagged ? std::uint8_t{0} : std::uint8_t{1}, x1, y2}};
}

std::vector<El> operator+(std::vector<El> a, const std::vector<El>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// World rectangle and what is expected of the pixels inside it (2 pixels in
// from its edges): all ink, none, or at least some.
enum class Expect { All, None, Some };
struct Region {
  double x1, y1, x2, y2;
  Expect expect;
};

struct Case {
  const char* what;
  std::uint8_t pattern;  // HATCH_SOLID or a line hatch
  std::vector<El> outline;
  std::vector<Region> regions;
};

// The view shows x 0..100, y 20..120 (centre 50, 70) in 200 x 200 pixels.
QImage Draw(const Case& c) {
  tv::CDrawDoc doc;
  doc.m_ColorTable[1] = kInk;
  const int first = doc.m_HatchEdges.Size();
  for (const El& e : c.outline) {
    tagHATCHEDGE h;
    h.state = 1;
    h.kind = e.kind;
    h.edge = e.edge;
    h.x = e.x;
    h.y = e.y;
    doc.m_HatchEdges.Append(h);
  }
  tagFIGHATCH h;
  h.head = sample::Head(1);
  h.pattern = c.pattern;
  h.param1 = c.pattern == HATCH_SOLID ? 0 : 3;
  h.angle = c.pattern == HATCH_SOLID ? 0 : 45;
  h.ref = {c.outline[0].x, c.outline[0].y};
  h.firstEdge = first;
  h.edgeCount = static_cast<int>(c.outline.size());
  doc.m_Hatches.Append(h);

  tv::DisplayState display;
  display.crErase = display.crBackground = kPaper;
  display.bShowHatches = 1;
  QImage img(200, 200, QImage::Format_RGB32);
  img.fill(tv::FigColorToQColor(kPaper));
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 200);
  DcSetWorldWindow(&dc, 0, 20, 100, 120);
  DcFitWindow(&dc, nullptr);
  tv::EntityDrawer drawer(doc, &display);
  tv::ImageDevice dev(&img);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  drawer.DrawAll(&dc);
  DcPopDC(&dc);
  dev.End();
  return img;
}

TEST(HatchInView, OutlinesLargerThanTheViewAndHoles) {
  tv::test::GuiTestApp();
  const double B = 1000, H = 1e7;  // far beyond the view; beyond the device's range
  const Region whole{0, 20, 100, 120, Expect::All};
  const std::vector<El> ring = {{0, 1, B, 70},  {2, 1, 50, 70}, {0, 0, B, 70}, {0, 1, 80, 70},
                                {2, 1, 50, 70}, {0, 0, 80, 70}, {0, 1, B, 70}};
  const Case cases[] = {
      {"solid round the view", HATCH_SOLID, Rect(-B, -B, B, B, false), {whole}},
      {"solid, loop ended by its flag", HATCH_SOLID, Rect(-B, -B, B, B, true), {whole}},
      {"huge solid, loop ended by its flag", HATCH_SOLID, Rect(-H, -H, H, H, true), {whole}},
      {"solid with a hole off the view",
       HATCH_SOLID,
       Rect(-B, -B, B, B, true) + Rect(500, 500, 600, 600, true),
       {whole}},
      {"solid with a hole in the view",
       HATCH_SOLID,
       Rect(-B, -B, B, B, true) + Rect(10, 30, 30, 50, true),
       {{10, 30, 30, 50, Expect::None},
        {40, 60, 100, 120, Expect::All},
        {0, 60, 100, 120, Expect::All}}},
      {"hatch round the view with a hole off it",
       1,
       Rect(-B, -B, B, B, true) + Rect(500, 500, 600, 600, true),
       {{0, 20, 100, 120, Expect::Some}}},
      {"hatch with a hole in the view",
       1,
       Rect(-B, -B, B, B, true) + Rect(10, 30, 40, 60, true),
       {{10, 30, 40, 60, Expect::None}, {50, 70, 100, 120, Expect::Some}}},
      {"three loops: two holes",
       HATCH_SOLID,
       Rect(-B, -B, B, B, true) + Rect(10, 30, 30, 50, true) + Rect(60, 80, 90, 110, true),
       {{10, 30, 30, 50, Expect::None},
        {60, 80, 90, 110, Expect::None},
        {35, 20, 55, 120, Expect::All}}},
      {"ring of circles, hole in the view",
       HATCH_SOLID,
       ring,
       {{40, 60, 60, 80, Expect::None}, {0, 110, 100, 120, Expect::All}}},
  };
  for (const Case& c : cases) {
    const QImage img = Draw(c);
    for (const Region& r : c.regions) {
      // World to pixels: 2 pixels a unit, y up from 120 at the top.
      const int x1 = static_cast<int>(r.x1 * 2) + 2, x2 = static_cast<int>(r.x2 * 2) - 2;
      const int y1 = static_cast<int>((120 - r.y2) * 2) + 2,
                y2 = static_cast<int>((120 - r.y1) * 2) - 2;
      int ink = 0, all = 0;
      for (int y = std::max(y1, 0); y < std::min(y2, 200); ++y)
        for (int x = std::max(x1, 0); x < std::min(x2, 200); ++x) {
          ++all;
          if (tv::QColorToFigColor(img.pixelColor(x, y)) == kInk) ++ink;
        }
      const std::string where = std::string(c.what) + " in " + std::to_string(r.x1) + "," +
                                std::to_string(r.y1) + " .. " + std::to_string(r.x2) + "," +
                                std::to_string(r.y2);
      ASSERT_GT(all, 0) << where;
      switch (r.expect) {
        case Expect::All:
          EXPECT_EQ(ink, all) << where;
          break;
        case Expect::None:
          EXPECT_EQ(ink, 0) << where;
          break;
        case Expect::Some:
          EXPECT_GT(ink, all / 20) << where;
          break;
      }
    }
  }
}

}  // namespace

namespace {

// The drawing through the entity drawer with `renderer` as the annotation
// drawer, as the program draws it, into the same 200 x 200 view.
QImage DrawThroughRenderer(tv::CDrawDoc& doc, tv::AnnotationRenderer& renderer) {
  tv::DisplayState display;
  display.crErase = display.crBackground = kPaper;
  display.bShowHatches = 1;
  QImage img(200, 200, QImage::Format_RGB32);
  img.fill(tv::FigColorToQColor(kPaper));
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 200);
  DcSetWorldWindow(&dc, 0, 20, 100, 120);
  DcFitWindow(&dc, nullptr);
  tv::EntityDrawer drawer(doc, &display);
  tv::SetAnnotationDraw(&renderer);
  tv::ImageDevice dev(&img);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  drawer.DrawAll(&dc);
  DcPopDC(&dc);
  dev.End();
  tv::SetAnnotationDraw(nullptr);
  return img;
}

// Hatches are drawn in store order before every other entity: a solid fill
// later in the store hides a line hatch under it, an earlier one does not,
// and lines (such as a hatch turned into lines) always show over a solid.
TEST(HatchInView, StoreOrderAndLinesOverSolids) {
  tv::test::GuiTestApp();
  constexpr FigColor kFill = 0x00C000;
  struct Case {
    const char* what;
    bool solidFirst;  // the solid before the line hatch in the store
    bool withLine;  // a line across the solid
    FigColor expect;  // at the line, and inside the solid where the hatch runs
  };
  const Case cases[] = {
      {"solid over the hatch", false, false, kFill},
      {"hatch over the solid", true, false, kInk},
      {"line over the solid", false, true, kInk},
  };
  for (const Case& c : cases) {
    tv::CDrawDoc doc;
    doc.m_ColorTable[1] = kInk;
    doc.m_ColorTable[2] = kFill;
    auto add = [&doc](std::uint8_t pattern, int colour) {
      const int first = doc.m_HatchEdges.Size();
      for (const El& e : Rect(10, 30, 90, 110, false) + std::vector<El>{{0, 1, 10, 30}})
        doc.AppendHatchEdgeAt(e.kind, e.edge, e.x, e.y);
      tagFIGHATCH h;
      h.head = sample::Head(colour);
      h.pattern = pattern;
      h.param1 = pattern == HATCH_SOLID ? 0 : 2;
      h.angle = pattern == HATCH_SOLID ? 0 : 90;
      h.ref = {10, 30};
      h.firstEdge = first;
      h.edgeCount = doc.m_HatchEdges.Size() - first;
      doc.m_Hatches.Append(h);
    };
    if (c.solidFirst) add(HATCH_SOLID, 2);
    add(0, 1);
    if (!c.solidFirst) add(HATCH_SOLID, 2);
    if (c.withLine) {
      tagFIGLINE l;
      FigInitLine(&l);
      l.head = sample::Head(1);
      l.line = {{0, 70}, {100, 70}};
      doc.AppendLine(&l);
    }
    tv::AnnotationRenderer renderer(doc);
    const QImage img = DrawThroughRenderer(doc, renderer);
    // Count the colours inside the outline (2 pixels in) on row y = 70.
    int expected = 0, all = 0;
    for (int x = 24; x < 176; ++x) {
      ++all;
      if (tv::QColorToFigColor(img.pixelColor(x, 100)) == c.expect) ++expected;
    }
    if (c.expect == kFill) EXPECT_EQ(expected, all) << c.what;
    else EXPECT_GT(expected, c.withLine ? all - 2 : all / 8) << c.what;
  }
}

// A family of more scan lines than the cap (a huge outline zoomed in, its
// lines two pixels apart) is cut short and says so through the renderer's
// warning hook; the drawing goes on.
TEST(HatchInView, TooManyLinesWarnAndDrawOn) {
  tv::test::GuiTestApp();
  tv::CDrawDoc doc;
  doc.m_ColorTable[1] = kInk;
  const int first = doc.m_HatchEdges.Size();
  for (const El& e : Rect(-2e6, -2e6, 2e6, 2e6, false) + std::vector<El>{{0, 1, -2e6, -2e6}})
    doc.AppendHatchEdgeAt(e.kind, e.edge, e.x, e.y);
  tagFIGHATCH h;
  h.head = sample::Head(1);
  h.pattern = 0;
  h.param1 = 1;
  h.angle = 30;
  h.ref = {0, 0};
  h.firstEdge = first;
  h.edgeCount = doc.m_HatchEdges.Size() - first;
  doc.m_Hatches.Append(h);
  tv::AnnotationRenderer renderer(doc);
  std::vector<std::string> warnings;
  renderer.hatchWarning = [&warnings](const std::string& w) { warnings.push_back(w); };
  DrawThroughRenderer(doc, renderer);
  EXPECT_FALSE(warnings.empty());
}

}  // namespace
