// The PDF export of a large drawing: 100 000 entities (lines, arcs, texts
// and hatched squares whose pattern becomes lines) plus a solid the size of
// an A1 sheet filled with a dot screen.  Reports the export time and the
// file's size.
//
// With CW_PDF_KEEP=<file> the last export is kept there, and with
// CW_PDF_DUMP=<file> the drawing is written as text lines ("L x1 y1 x2 y2",
// "A cx cy r start sweep", "T x y height text") for compare_pdf.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/output/pdf_text_hooks.h"
#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/output/pdf/pdf_export.h"
#include "cad/output/pdf/pdf_writer.h"
#include "common/geometry/paper.h"

namespace {

constexpr int kLines = 60000, kArcs = 25000, kTexts = 10000, kHatches = 5000;
constexpr double kW = 841, kH = 594;  // A1 landscape

struct Lcg {
  std::uint64_t s = 12345;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

std::unique_ptr<tv::CDrawDoc> MakeDoc(FILE* dump) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  doc->ResetDocumentState(true);
  doc->EnsureStandardTextFormats();
  doc->m_nPaper = 1;
  doc->m_Native.paperFrame[2] = kW;
  doc->m_Native.paperFrame[3] = kH;
  Lcg r;
  for (int i = 0; i < kLines; ++i) {
    const double x = r.Next() * kW, y = r.Next() * kH;
    const tagBLINE l{{x, y}, {x + (r.Next() - 0.5) * 60, y + (r.Next() - 0.5) * 60}};
    doc->AppendLineGeom(&l, 0);
    if (dump) std::fprintf(dump, "L %g %g %g %g\n", l.p1.x, l.p1.y, l.p2.x, l.p2.y);
  }
  for (int i = 0; i < kArcs; ++i) {
    const tagBCIRC c{r.Next() * kW, r.Next() * kH, 2 + r.Next() * 30, r.Next() * 360,
                     20 + r.Next() * 300};
    doc->AppendCircleGeom(0, &c);
    if (dump) std::fprintf(dump, "A %g %g %g %g %g\n", c.cx, c.cy, c.r, c.start, c.sweep);
  }
  for (int i = 0; i < kTexts; ++i) {
    const tagBPOINT at{r.Next() * kW, r.Next() * kH};
    doc->AppendTextAt(1, "TEXT \x90\x7d\x96\xca", 0, 0, &at);  // 図面
    if (dump) std::fprintf(dump, "T %g %g 3 TEXT\n", at.x, at.y);
  }
  for (int i = 0; i < kHatches; ++i) {
    const double x = r.Next() * (kW - 10), y = r.Next() * (kH - 10);
    const int first = doc->m_HatchEdges.Size();
    const double sq[][2] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}, {x, y}};
    for (int k = 0; k < 5; ++k) doc->AppendHatchEdgeAt(0, k < 4 ? 1 : 0, sq[k][0], sq[k][1]);
    const int h = doc->AppendHatchFromEdges(first, 5, 0);
    doc->m_Hatches[h].pattern = 0;
    doc->m_Hatches[h].param1 = 2;
    doc->m_Hatches[h].angle = 45;
  }
  // The dotted solid over the whole sheet.
  const int first = doc->m_HatchEdges.Size();
  const double sheet[][2] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}, {0, 0}};
  for (int k = 0; k < 5; ++k) doc->AppendHatchEdgeAt(0, k < 4 ? 1 : 0, sheet[k][0], sheet[k][1]);
  const int solid = doc->AppendHatchFromEdges(first, 5, 0);
  doc->m_Hatches[solid].pattern = HATCH_SOLID;
  doc->m_Hatches[solid].param1 = 5;
  return doc;
}

tv::PdfExportHooks Hooks() {
  tv::PdfExportHooks h = tv::bench::PdfTextHooks();
  h.exportHooks.hatchLines = tv::HatchPatternLines;
  h.solidDots = [](tv::CDrawDoc& doc, int index, double pitch,
                   const std::function<void(const tagBPOINT&)>& dot) {
    tv::HatchEngine e;
    e.env.paper = {{0, 0}, {kW, kH}};
    e.env.longLine = 4 * (kW + kH);
    if (e.BuildHatchOutlineAt(doc, index, 0) <= 0 || !e.AllocHatchRegionBuffers()) return false;
    e.out.exportPoint = dot;
    const bool ok = e.DrawHatchDotScreen(nullptr, pitch);
    e.ClearHatchEdges();
    return ok;
  };
  return h;
}

void BM_ExportPdf(benchmark::State& state) {
  FILE* dump = nullptr;
  if (const char* d = std::getenv("CW_PDF_DUMP")) dump = std::fopen(d, "w");
  auto doc = MakeDoc(dump);
  if (dump) std::fclose(dump);
  const tv::PdfExportHooks hooks = Hooks();
  std::string out;
  for (auto _ : state) {
    out.clear();
    tv::CPdfWriter w;
    w.Open([&out](const char* d, std::size_t n) {
      out.append(d, n);
      return true;
    });
    if (!tv::ExportPdfTo(*doc, w, {}, hooks)) state.SkipWithError("export failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  if (const char* keep = std::getenv("CW_PDF_KEEP")) {
    if (FILE* f = std::fopen(keep, "wb")) {
      std::fwrite(out.data(), 1, out.size(), f);
      std::fclose(f);
    }
  }
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmark main is in bench_output.cpp.
