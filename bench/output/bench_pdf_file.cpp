// The PDF export as the user waits for it: a drawing of N mixed entities
// (lines in five line types and eight colours, arcs, full circles and
// texts) exported to a finished file on disk, 100 000 and 1 000 000
// entities.  Reports the wall time (real time), the CPU time and the file's
// size; the drawing is built once per size, outside the timed part.
//
// Run one size a few times, e.g.
//   bench_output --benchmark_filter='BM_ExportPdfFile/1000000' --benchmark_repetitions=5
// The file goes to $TMPDIR (else /tmp); with CW_PDF_FILE_KEEP=<file> it is
// kept there instead.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "bench/goal_row.h"
#include "bench/output/pdf_text_hooks.h"
#include "cad/annotation/annotation_renderer.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/output/pdf/pdf_export.h"

namespace pdf_file_bench {

constexpr double kSheetW = 841, kSheetH = 594;  // A1 landscape

struct MixRandom {
  std::uint64_t s = 987654321;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

// Per ten entities: six lines, two arcs, one circle, one text.
std::unique_ptr<tv::CDrawDoc> MakeMixedDoc(int count) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  doc->ResetDocumentState(true);
  doc->EnsureStandardTextFormats();
  doc->m_nPaper = 1;
  doc->m_Native.paperFrame[2] = kSheetW;
  doc->m_Native.paperFrame[3] = kSheetH;
  // Line types 1-4: dashed, dotted, chain, two-dot chain.
  const std::vector<std::vector<double>> patterns = {
      {3, 1}, {0.3, 0.7}, {6, 1, 0.5, 1}, {6, 1, 0.5, 1, 0.5, 1}};
  for (std::size_t t = 0; t < patterns.size(); ++t) {
    tagLINETYPE& lt = doc->m_LineTypes[t + 1];
    lt.count = static_cast<std::int32_t>(patterns[t].size());
    for (std::size_t k = 0; k < patterns[t].size(); ++k) lt.lengths[k] = patterns[t][k];
  }
  MixRandom r;
  for (int i = 0; i < count; ++i) {
    const int kind = i % 10;
    const double x = r.Next() * kSheetW, y = r.Next() * kSheetH;
    const auto colour = static_cast<std::uint8_t>(1 + (i / 7) % 8);
    const auto lineType = static_cast<std::uint8_t>((i / 3) % 5);
    if (kind < 6) {
      const tagBLINE l{{x, y}, {x + (r.Next() - 0.5) * 40, y + (r.Next() - 0.5) * 40}};
      const int at = doc->AppendLineGeom(&l, 0);
      doc->m_Lines[at].head.color = colour;
      doc->m_Lines[at].head.lineType = lineType;
    } else if (kind < 9) {
      const bool full = kind == 8;
      const tagBCIRC c{x, y, 1 + r.Next() * 20, full ? 0 : r.Next() * 360,
                       full ? 360 : 20 + r.Next() * 300};
      const int at = doc->AppendCircleGeom(0, &c);
      doc->m_Circles[at].head.color = colour;
      doc->m_Circles[at].head.lineType = lineType;
    } else {
      const tagBPOINT at{x, y};
      doc->AppendTextAt(1 + i % 3, "A-12 \x90\x7d\x96\xca", 0, 0, &at);  // 図面
    }
  }
  return doc;
}

void BM_ExportPdfFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  auto doc = MakeMixedDoc(count);
  const tv::PdfExportHooks hooks = tv::bench::PdfTextHooks();
  std::filesystem::path file;
  if (const char* keep = std::getenv("CW_PDF_FILE_KEEP")) {
    file = keep;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    file = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
           ("cw_bench_pdf_" + std::to_string(::getpid()) + ".pdf");
  }
  const cw::goal_row::Clock clock;
  bool exported = true;
  for (auto _ : state) {
    if (!tv::ExportPdf(*doc, file, {}, hooks)) {
      state.SkipWithError("export failed");
      exported = false;
    }
  }
  if (exported && state.iterations() > 0 && (count == 100000 || count == 1000000)) {
    const auto n = static_cast<double>(state.iterations());
    cw::goal_row::Record(count == 100000 ? "pdf-100k" : "pdf-1m",
                         cw::goal_row::CpuWall(clock.CpuSeconds() / n, clock.WallSeconds() / n) +
                             " to the finished file");
  }
  std::error_code ec;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
  if (!std::getenv("CW_PDF_FILE_KEEP")) std::filesystem::remove(file, ec);
}
BENCHMARK(BM_ExportPdfFile)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace pdf_file_bench

// The benchmark main is in bench_output.cpp.
