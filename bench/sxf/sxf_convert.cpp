// A drawing opened and written as SXF in one process, as a user waits for
// the finished file: the program's open of the source (native ".tvd", or
// any type the open hub reads) and the program's save hub writing ".sfc"
// or ".p21" with the writer's hooks the program installs (texts laid out
// into pieces, linear dimension end points settled).  Timed from outside
// (sxf_write_bench.py): the whole process from its start to its exit with
// the file on disk.
//
//   sxf_convert IN OUT             open IN, write OUT (its type by name)
//   sxf_convert --make N OUT.tvd [P]
//                                  save the mixed drawing of N entities,
//                                  with P > 0 dealt out over P partial
//                                  drawings (the sheet keeps none)
//
// Only calls the program had before the writer's rework are used, so the
// same source builds against an older tree for before/after runs.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/formats/mixed_drawing.h"
#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_geometry.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/format_settings.h"
#include "cad/model/draw_doc.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  tv::DocFileApp app;
  app.prepareIndex = false;  // nobody picks in a converter
  tv::FormatSettings formats;
  tv::SxfWriteHooks& hooks = formats.sxfWrite.hooks;
  hooks.checkDimEndPoints = [](tagFIGDIM* d, double tolerance) {
    tv::DimFixEndPoints(d, tolerance);
  };
  hooks.textPieces = [](const tv::CDrawDoc& doc, const tagFIGTEXT& text,
                        std::vector<tv::SxfTextPiece>* out) {
    std::vector<tv::TextPiece> pieces;
    if (!tv::TextLayoutPieces(doc, text, true, &pieces)) return false;
    for (tv::TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
  app.formats = &formats;
  app.warn = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };

  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--make") {
    const int n = std::atoi(argv[2]);
    const int parts = argc == 5 ? std::atoi(argv[4]) : 0;
    if (n <= 0 || parts < 0) return 2;
    auto doc = tv::bench::MixedBenchDrawing(n);
    if (parts > 0) {
      std::vector<int> subfigs;
      for (int p = 0; p < parts; ++p)
        subfigs.push_back(doc->AppendNamedSubfig(("P" + std::to_string(p)).c_str()));
      auto deal = [&](auto& store) {
        for (int i = 0; i < store.Size(); ++i)
          store[i].head.subfig = static_cast<decltype(store[i].head.subfig)>(subfigs[i % parts]);
      };
      deal(doc->m_Lines);
      deal(doc->m_Circles);
      deal(doc->m_Texts);
      deal(doc->m_Marks);
      deal(doc->m_Hatches);
      deal(doc->m_Ellipses);
    }
    return tv::SaveNativeFile(*doc, argv[3], false, app) ? 0 : 1;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: sxf_convert IN OUT | --make N OUT.tvd\n");
    return 2;
  }
  const double cpu0 = CpuSeconds();
  tv::CDrawDoc doc;
  if (!tv::OpenDocument(doc, argv[1], app)) {
    std::fprintf(stderr, "sxf_convert: cannot open %s\n", argv[1]);
    return 1;
  }
  const double cpu1 = CpuSeconds();
  if (!tv::WriteFileByType(doc, argv[2], app)) {
    std::fprintf(stderr, "sxf_convert: cannot write %s\n", argv[2]);
    return 1;
  }
  // The steps' CPU on stderr: the open, then the write.
  if (std::getenv("SXF_CONVERT_STEPS"))
    std::fprintf(stderr, "open %.3f s CPU, write %.3f s CPU\n", cpu1 - cpu0, CpuSeconds() - cpu1);
  return 0;
}
