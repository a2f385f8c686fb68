// Dimension redraw: 10 000 linear dimensions (built by the chain builder,
// arrows, extension lines and values) and 2 000 leaders with texts drawn
// through the entity drawer and the renderer into a 1920 x 1080 image at
// fit.
//
// With CW_DIM_DUMP=<file> the dimensions and leaders are also written as
// lines "D x1 y1 x2 y2 value" and "L x0 y0 x1 y1 x2 y2 text" for
// bench/render/compare_librecad.sh.

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_builders.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"

namespace {

// Times redrawing a fixed drawing of dimensions and leaders, and can write the same drawing out as
// text. FillDimensions makes the records for both uses: dimensions go through DimBuildChain, while
// leaders are filled in by hand, arrowhead included, and appended directly. The benchmark builds
// the document and the fitted view once, then each pass clears the image and draws everything
// through a new device. The random generator has a fixed seed, so the dump holds the same records
// that are drawn.
void FillDimensions(tv::CDrawDoc& d, int dims, int leaders) {
  d.EnsureStandardTextFormats();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> xy(0, 1000), len(5, 60);
  const tv::DimSettings dimSettings;
  tv::DimBuildEnv env(d, dimSettings);
  env.settings.Arrow_Type[0] = 5;
  for (int i = 0; i < dims; ++i) {
    const tagBPOINT p{xy(rng), xy(rng)};
    const double l = len(rng);
    // Every fourth dimension is vertical, starting with the first: 2 500 of 10 000.
    const bool vertical = i % 4 == 0;
    const tagBPOINT q = vertical ? tagBPOINT{p.x, p.y + l} : tagBPOINT{p.x + l, p.y};
    env.work.chain = {{p, 0}, {q, l}};
    const std::size_t n = 2;
    // The measured points sit 8 to the left of a vertical dimension's chain points and 8 below a
    // horizontal one's; the extension lines run from them to the chain.
    env.work.endPoints = {{p.x - (vertical ? 8 : 0), p.y - (vertical ? 0 : 8)},
                          {q.x - (vertical ? 8 : 0), q.y - (vertical ? 0 : 8)}};
    env.work.extLines.resize(n);
    for (std::size_t k = 0; k < n; ++k)
      env.work.extLines[k] = {env.work.endPoints[k], env.work.chain[k].pt};
    env.work.extShown = {1, 1};
    tv::DimBuildChain(env, 2, 0, 32845);
  }
  for (int i = 0; i < leaders; ++i) {
    const tagBPOINT p{xy(rng), xy(rng)};
    tagFIGLEADER l;
    l.head.state = 1;
    l.vertices = {p, {p.x + 10, p.y + 10}, {p.x + 30, p.y + 10}};
    l.vertexCount = 3;
    l.arrowKind = 5;
    l.arrowSize = 0.5;
    // The first leader segment runs by (10, 10), so both parts of its unit direction are 10 /
    // 14.142 = 0.7071.
    const double c = 10 / std::hypot(10.0, 10.0);
    l.outlineCount = 4;
    // Middle of the arrowhead's base, 3.75 back from the tip p along the segment, about (2.65,
    // 2.65) from p. The corners lie 0.625 to either side at right angles, making the base 1.25
    // wide.
    const tagBPOINT base{p.x + 3.75 * c, p.y + 3.75 * c};
    l.arrowOutline[0] = {base.x + 0.625 * c, base.y - 0.625 * c};
    l.arrowOutline[1] = p;
    l.arrowOutline[2] = {base.x - 0.625 * c, base.y + 0.625 * c};
    // Repeats the first corner to close the triangle, hence an outline count of 4 for three
    // corners.
    l.arrowOutline[3] = l.arrowOutline[0];
    l.hasText = 1;
    l.text.text = std::string("A-") + std::to_string(i);
    l.text.pos = {p.x + 10, p.y + 11};
    l.text.vAlign = TEXT_BOTTOM;
    l.text.lineSpacing = -1;
    d.AppendLeader(nullptr, &l, true);
  }
}

void BM_DimensionRedrawImage(benchmark::State& state) {
  tv::CDrawDoc d;
  FillDimensions(d, 10000, 2000);
  tv::AnnotationRenderer renderer(d);
  tv::SetAnnotationDraw(&renderer);
  tv::DisplayState display;
  display.crErase = display.crBackground = 0xFFFFFF;
  tv::DrawContext dc;
  DcInit(&dc, d.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  DcSetWorldWindow(&dc, 0, 0, 1000, 1000);
  DcFitWindow(&dc, nullptr);
  QImage image(1920, 1080, QImage::Format_RGB32);
  tv::EntityDrawer drawer(d, &display);
  for (auto _ : state) {
    image.fill(Qt::white);
    tv::ImageDevice dev(&image);
    // The device lives for one pass only, so it must be popped from the context before it goes out
    // of scope.
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    drawer.DrawAll(&dc);
    DcPopDC(&dc);
    dev.End();
    benchmark::DoNotOptimize(image.constBits());
  }
  // The renderer is a local that was registered by address; clearing the registration keeps a
  // dangling pointer from outliving this function.
  tv::SetAnnotationDraw(nullptr);
  // 10 000 dimensions plus 2 000 leaders; change it together with the FillDimensions arguments
  // above.
  state.SetItemsProcessed(state.iterations() * 12000);
}
BENCHMARK(BM_DimensionRedrawImage)->Unit(benchmark::kMillisecond);

}  // namespace

// The records as text lines for the peer script.
void DumpDimensions(const char* path) {
  tv::CDrawDoc d;
  // Same counts as the redraw benchmark, so that both work on the same drawing.
  FillDimensions(d, 10000, 2000);
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  for (int i = 0; i < d.m_Dims.Size(); ++i) {
    const tagFIGDIM& r = d.m_Dims[i];
    std::fprintf(f, "D %.6f %.6f %.6f %.6f %s\n", r.endPoint[0].x, r.endPoint[0].y, r.endPoint[1].x,
                 r.endPoint[1].y, r.value.c_str());
  }
  for (int i = 0; i < d.m_Leaders.Size(); ++i) {
    const tagFIGLEADER& l = d.m_Leaders[i];
    std::fprintf(f, "L %.6f %.6f %.6f %.6f %.6f %.6f %s\n", l.vertices[0].x, l.vertices[0].y,
                 l.vertices[1].x, l.vertices[1].y, l.vertices[2].x, l.vertices[2].y,
                 l.text.text.c_str());
  }
  std::fclose(f);
}
