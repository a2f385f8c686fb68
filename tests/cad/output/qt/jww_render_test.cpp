// The Jw_cad drawings of the test data opened and drawn through the image
// device: each is written as a PNG beside the test program (jww_png/) for a
// look, and pixels are probed where the drawing has figures: the middle of
// its longest lines and a point on its largest circles carry ink, the
// paper's corners none.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_builders.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "common/geometry/paper.h"
#include "platform/error_report.h"
#include "tests/cad/formats/jww_read_util.h"
#include "tests/cad/output/qt/gui_app.h"

namespace {

// Draws documents read from Jw_cad files into an in-memory image and checks the result by looking
// at pixels. One test takes the drawings found on disk through reading, Render and a PNG, then
// probes a few lines and circles with InkNear. The other reads a plan with known wall outlines and
// counts the pixels that DeepInside accepts. World y grows upwards and image rows downwards, so
// rows are measured from paper.p2.y throughout.
constexpr FigColor kPaper = 0xFFFFFF;
// The image size and the world-to-pixel conversions in both tests share this factor: a paper 420
// wide becomes 1680 pixels.
constexpr double kPxPerMm = 4.0;

// A directory that cannot be opened sets ec and gives no entries instead of throwing, so without
// test data the list is empty and the test skips. Directory order is unspecified, hence the sort.
std::vector<std::filesystem::path> RealDrawings() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path root = std::filesystem::path(CW_TESTDATA_DIR) / "jww";
  std::error_code ec;
  for (const auto& sub : {root, root / "blocks"})
    for (const auto& e : std::filesystem::directory_iterator(sub, ec))
      if (e.path().extension() == ".jww") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

struct Rendered {
  QImage img;
  tagBLINE paper{};
};

Rendered Render(tv::CDrawDoc& doc) {
  Rendered r;
  PaperGetSize(doc.m_nPaper, &r.paper);
  const double w = r.paper.p2.x - r.paper.p1.x, h = r.paper.p2.y - r.paper.p1.y;
  r.img = QImage(static_cast<int>(w * kPxPerMm), static_cast<int>(h * kPxPerMm),
                 QImage::Format_RGB32);
  r.img.fill(tv::FigColorToQColor(kPaper));
  tv::DisplayState display;
  // Both colours must equal kPaper, because the probes take any pixel of another colour for ink.
  display.crErase = display.crBackground = kPaper;
  display.bShowHatches = 1;
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, r.img.width(), r.img.height());
  DcSetWorldWindow(&dc, r.paper.p1.x, r.paper.p1.y, r.paper.p2.x, r.paper.p2.y);
  DcFitWindow(&dc, nullptr);
  tv::AnnotationRenderer renderer(doc);
  tv::SetAnnotationDraw(&renderer);
  {
    tv::EntityDrawer drawer(doc, &display);
    tv::ImageDevice dev(&r.img);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    drawer.DrawAll(&dc);
    DcPopDC(&dc);
    dev.End();
  }
  // The pointer installed above refers to a local renderer, so it has to be cleared before this
  // function returns or later drawing would follow a dangling pointer.
  tv::SetAnnotationDraw(nullptr);
  return r;
}

// Ink (any pixel not paper) within 1.5 pixels of the world point.
bool InkNear(const Rendered& r, const tagBPOINT& p) {
  // World to pixel, rounded to the nearest: 10.3 from the left edge is 41.2, so column 41.
  const int px = static_cast<int>(std::lround((p.x - r.paper.p1.x) * kPxPerMm));
  const int py = static_cast<int>(std::lround((r.paper.p2.y - p.y) * kPxPerMm));
  // Searches the 5 by 5 block around that pixel, corners included, so a thin line that lands
  // slightly off the computed place still counts.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int x = px + dx, y = py + dy;
      // A point on or near the paper's edge has part of its block outside the image; those pixels
      // are passed over.
      if (x < 0 || y < 0 || x >= r.img.width() || y >= r.img.height()) continue;
      if (tv::QColorToFigColor(r.img.pixelColor(x, y)) != kPaper) return true;
    }
  return false;
}

TEST(JwwRender, RealDrawingsLookLikeTheirFigures) {
  tv::test::GuiTestApp();
  const auto files = RealDrawings();
  if (files.empty()) GTEST_SKIP() << "no test drawings";
  QDir().mkpath("jww_png");
  tv::JwwProgram program;
  const tv::DimSettings dims;
  // A scale of zero or less is replaced by 1.0, and a negative result is reported as failure. dims
  // is held by reference, so it must outlive the reading of the files.
  program.hooks.addArrowLines = [&dims](tv::CDrawDoc& doc, const tv::jww::JwwArrowItem& a) {
    tv::DimBuildEnv env(doc, dims);
    return tv::JwArrowToLines(env, a.pos, a.angle, a.scale > 0 ? a.scale : 1.0, a.code, 0) >= 0;
  };
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    tv::CDrawDoc doc;
    tv::DocFileApp app;
    // An unreadable drawing ends the whole test here, whereas the EXPECT checks below let the
    // remaining drawings run.
    ASSERT_TRUE(tv::ReadJwwDocument(doc, path, app, program));
    EXPECT_TRUE(reports.entries.empty());
    const Rendered r = Render(doc);
    const std::string png = "jww_png/" + path.stem().string() + ".png";
    EXPECT_TRUE(r.img.save(QString::fromStdString(png)));

    // The longest shown lines of the drawing: ink at their middles.
    std::vector<int> order;
    for (int i = 0; i < doc.m_Lines.Size(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      // Lines that are deleted, hidden or paper-coloured leave no ink that InkNear could tell from
      // the background.
      if (l.head.state >= 0 && doc.IsFigVisible(&l.head) && doc.m_ColorTable[l.head.color] != kPaper)
        order.push_back(i);
    }
    auto len = [&](int i) {
      const tagBLINE& g = doc.m_Lines[i].line;
      return std::hypot(g.p2.x - g.p1.x, g.p2.y - g.p1.y);
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return len(a) > len(b); });
    int probed = 0;
    for (int i : order) {
      const tagBLINE& g = doc.m_Lines[i].line;
      const tagBPOINT mid{(g.p1.x + g.p2.x) / 2, (g.p1.y + g.p2.y) / 2};
      // Middles off the paper are skipped without using up one of the five probes.
      if (mid.x < r.paper.p1.x || mid.x > r.paper.p2.x || mid.y < r.paper.p1.y ||
          mid.y > r.paper.p2.y)
        continue;
      EXPECT_TRUE(InkNear(r, mid)) << "line " << i;
      if (++probed == 5) break;
    }
    // The limit is on the index: only the first five stored circles are considered, and skipped
    // ones count towards it. Arcs are left out because the probed rightmost point need not lie on
    // them.
    for (int i = 0; i < doc.m_Circles.Size() && i < 5; ++i) {
      const tagFIGCIRC& c = doc.m_Circles[i];
      if (c.head.state < 0 || !doc.IsFigVisible(&c.head) || c.circ.sweep < 360 || c.circ.r < 1)
        continue;
      EXPECT_TRUE(InkNear(r, {c.circ.cx + c.circ.r, c.circ.cy})) << "circle " << i;
    }
    // Half a millimetre in from the top left is pixel (2, 2), so the block covers columns and rows
    // 0 to 4.
    EXPECT_FALSE(InkNear(r, {r.paper.p1.x + 0.5, r.paper.p2.y - 0.5}));
  }
}

// Whether p lies inside the polygon at least margin away from its edges.
bool DeepInside(const std::vector<tagBPOINT>& poly, const tagBPOINT& p, double margin) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const tagBPOINT &a = poly[i], &b = poly[j];
    // Even-odd rule: each edge crossed to the right of p flips the answer. The uneven comparison
    // counts a shared vertex once and rejects horizontal edges before the division by b.y - a.y.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // Position of the edge's nearest point to p, held between its ends; an edge of zero length
    // uses its single point.
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    if (std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) < margin) return false;
  }
  return in;
}

// The walls of a Jw_cad plan as the screen's backing image shows them:
// every pixel inside a wall, a triangle and a wall placed through a block
// is filled (a fill that crossed itself would leave half of each wall
// empty).
TEST(JwwRender, WallSolidsAreFilledWhole) {
  tv::test::GuiTestApp();
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  ASSERT_TRUE(tv::ReadJwwDocument(doc, jwwtest::Case("walls.jww"), app, tv::JwwProgram{}));
  const Rendered r = Render(doc);
  QDir().mkpath("jww_png");
  r.img.save(QStringLiteral("jww_png/walls.png"));
  const double cx = (r.paper.p1.x + r.paper.p2.x) / 2, cy = (r.paper.p1.y + r.paper.p2.y) / 2;
  for (std::size_t i = 0; i < jwwtest::WallSolids().size(); ++i) {
    std::vector<tagBPOINT> poly = jwwtest::WallSolids()[i].outline;
    // The outlines are given about the origin, which the drawing places at the middle of the
    // paper.
    for (tagBPOINT& q : poly) q = {q.x + cx, q.y + cy};
    double lo[2] = {poly[0].x, poly[0].y}, hi[2] = {poly[0].x, poly[0].y};
    for (const tagBPOINT& q : poly) {
      lo[0] = std::min(lo[0], q.x), lo[1] = std::min(lo[1], q.y);
      hi[0] = std::max(hi[0], q.x), hi[1] = std::max(hi[1], q.y);
    }
    // Bounding box in pixels with a little slack, clamped to the image. x1 and y1 are exclusive,
    // and the highest world y gives the first row.
    const int x0 = std::max(0, static_cast<int>((lo[0] - r.paper.p1.x) * kPxPerMm) - 1);
    const int x1 = std::min(r.img.width(), static_cast<int>((hi[0] - r.paper.p1.x) * kPxPerMm) + 2);
    const int y0 = std::max(0, static_cast<int>((r.paper.p2.y - hi[1]) * kPxPerMm) - 1);
    const int y1 = std::min(r.img.height(), static_cast<int>((r.paper.p2.y - lo[1]) * kPxPerMm) + 2);
    int inside = 0, filled = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // World position of the pixel's centre: column 0 lies 0.125 from the left edge.
        const tagBPOINT w{r.paper.p1.x + (x + 0.5) / kPxPerMm, r.paper.p2.y - (y + 0.5) / kPxPerMm};
        // The margin is 0.375 in world units, which keeps partly covered edge pixels out of the
        // count.
        if (!DeepInside(poly, w, 1.5 / kPxPerMm)) continue;
        ++inside;
        if (tv::QColorToFigColor(r.img.pixelColor(x, y)) != kPaper) ++filled;
      }
    // Without this floor a solid with no pixels inside would pass the next check as 0 of 0.
    ASSERT_GT(inside, 100) << "solid " << i;
    EXPECT_EQ(filled, inside) << "solid " << i << ": " << filled << " of " << inside
                              << " pixels inside filled";
  }
  EXPECT_TRUE(reports.entries.empty());
}

}  // namespace
