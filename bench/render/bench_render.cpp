// Full redraw: 100 000 lines, 20 000 arcs and 1 000 texts drawn by the
// entity drawing into a 1920 x 1080 image through the QPainter device, once
// with every entity solid and once with dashed line types.
//
// Run with --benchmark_repetitions=10 for median, min and max.
//
// With CW_RENDER_DUMP=<file> the drawing is also written as text lines
// ("L x1 y1 x2 y2", "A cx cy r start sweep", "T x y height text") for
// compare_librecad.sh, which turns it into DXF.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/entity_draw.h"
#include "cad/model/record_ops.h"
#include "cad/output/qt/image_device.h"

namespace {

constexpr int kLines = 100000;
constexpr int kArcs = 20000;
constexpr int kTexts = 1000;
constexpr double kWorldW = 1600, kWorldH = 900;

// A small deterministic generator (the same drawing on every run).
struct Lcg {
  std::uint64_t s = 12345;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

std::unique_ptr<tv::CDrawDoc> MakeDoc(int lineType) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  doc->m_ColorTable[1] = 0x000000;
  doc->m_ColorTable[2] = 0xC00000;
  doc->m_ColorTable[3] = 0x0000C0;
  doc->m_LineTypes[2].count = 2;
  doc->m_LineTypes[2].lengths[0] = 4;
  doc->m_LineTypes[2].lengths[1] = -2;
  tagTEXTFORMAT f;
  FigInitState(&f);
  f.height = 5;
  f.width = 4;
  f.spacing = 0.5;
  const int format = doc->AppendTextFormat(&f);
  Lcg r;
  for (int i = 0; i < kLines; ++i) {
    tagFIGLINE l;
    FigInitLine(&l);
    l.head.color = 1;
    l.head.lineType = static_cast<std::uint8_t>(lineType);
    const double x = r.Next() * kWorldW, y = r.Next() * kWorldH;
    l.line = {{x, y}, {x + (r.Next() - 0.5) * 60, y + (r.Next() - 0.5) * 60}};
    doc->m_Lines.Append(l);
  }
  for (int i = 0; i < kArcs; ++i) {
    tagFIGCIRC c;
    FigInitHead(&c.head);
    c.head.color = 2;
    c.head.lineType = static_cast<std::uint8_t>(lineType);
    c.circ = {r.Next() * kWorldW, r.Next() * kWorldH, 2 + r.Next() * 30, r.Next() * 360,
              20 + r.Next() * 300};
    doc->m_Circles.Append(c);
  }
  for (int i = 0; i < kTexts; ++i) {
    tagFIGTEXT t;
    FigInitText(&t);
    t.head.color = 3;
    t.attr.format = static_cast<std::uint8_t>(format);
    t.attr.pos = {r.Next() * kWorldW, r.Next() * kWorldH};
    t.attr.vAlign = TEXT_BOTTOM;
    t.attr.text = "TEXT " + std::to_string(i);
    doc->TextRecomputeWidth(&t.attr, nullptr);
    doc->m_Texts.Append(t);
  }
  return doc;
}

void Dump(const tv::CDrawDoc& doc, const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  for (int i = 0; i < doc.m_Lines.Count(); ++i) {
    const tagBLINE& l = doc.m_Lines[i].line;
    std::fprintf(f, "L %.6f %.6f %.6f %.6f\n", l.p1.x, l.p1.y, l.p2.x, l.p2.y);
  }
  for (int i = 0; i < doc.m_Circles.Count(); ++i) {
    const tagBCIRC& c = doc.m_Circles[i].circ;
    std::fprintf(f, "A %.6f %.6f %.6f %.6f %.6f\n", c.cx, c.cy, c.r, c.start, c.sweep);
  }
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    const tagTEXTATTR& a = doc.m_Texts[i].attr;
    std::fprintf(f, "T %.6f %.6f %.6f %s\n", a.pos.x, a.pos.y, 5.0, a.text.c_str());
  }
  std::fclose(f);
}

void Redraw(benchmark::State& state, int lineType) {
  auto doc = MakeDoc(lineType);
  QImage image(1920, 1080, QImage::Format_RGB32);
  tv::DrawContext dc;
  DcInit(&dc, doc->m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  DcSetWorldWindow(&dc, 0, 0, kWorldW, kWorldH);
  DcFitWindowWithMargin(&dc, nullptr);
  tv::EntityDrawer drawer(*doc);
  for (auto _ : state) {
    image.fill(Qt::white);
    tv::ImageDevice dev(&image);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    drawer.DrawAll(&dc);
    DcPopDC(&dc);
    dev.End();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["entities"] = kLines + kArcs + kTexts;
  if (const char* out = std::getenv("CW_RENDER_PNG"))
    image.save(QString::fromUtf8(out) + (lineType ? "_dashed.png" : "_solid.png"));
}

void BM_RedrawSolid(benchmark::State& state) { Redraw(state, 0); }
void BM_RedrawLineTypes(benchmark::State& state) { Redraw(state, 2); }
// With --benchmark_repetitions=N the runs are summed up as median, min and
// max (besides mean and deviation).
double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double MaxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_RedrawSolid)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf);
BENCHMARK(BM_RedrawLineTypes)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf);

// The pixels of 1 000 000 one-pixel lines in seven colours, 17 to 140
// pixels long in every direction, set in a 1920 x 1080 image by the device
// alone: one by one (0) or kept and set in bands of rows (1), wall time.
void BM_ThinLines(benchmark::State& state) {
  struct Seg {
    tv::DevPoint a, b;
    FigColor c;
  };
  std::vector<Seg> segs;
  Lcg r;
  for (int i = 0; i < 1000000; ++i) {
    const double x = 70 + 1780 * r.Next(), y = 70 + 940 * r.Next();
    const double a = 6.283185307179586 * r.Next(), len = 17.5 + 122.5 * r.Next();
    segs.push_back({{static_cast<int>(x), static_cast<int>(y)},
                    {static_cast<int>(x + len * std::cos(a)), static_cast<int>(y + len * std::sin(a))},
                    static_cast<FigColor>((1 + i % 7) * 0x231F17)});
  }
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    tv::ImageDevice dev(&image);
    if (state.range(0)) dev.SetLineBatching(true);
    for (const Seg& s : segs) {
      dev.SetPen({tv::PenStyle::Solid, 1, s.c});
      dev.Line(s.a, s.b);
    }
    dev.End();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ThinLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  if (const char* path = std::getenv("CW_RENDER_DUMP")) Dump(*MakeDoc(0), path);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
