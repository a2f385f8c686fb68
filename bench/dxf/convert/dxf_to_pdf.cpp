// dxf_to_pdf DRAWING.dxf OUT.pdf
//
// Opens a DXF drawing as the program opens it (ReadDxf into a fresh
// document: groups, tables, blocks, every entity and insertion, the paper
// fitted to the drawing) and writes all of it as a PDF file as the
// program's PDF export does (the drawing's paper, print colours, line
// types, texts laid out as the program lays them out), then ends.  This is
// the whole process that compare_peers.sh times beside LibreCAD's
// `dxf2pdf` on the same files: a finished PDF on disk from a DXF file.
//
// Neither the read nor the PDF writer needs a Qt application, so none is
// made.  The document is left to the end of the process rather than freed
// record by record.  Exit status 0 when the PDF was written.  With
// CW_DXF_TO_PDF_TIMES set, the CPU and wall time of the read and of the
// export go to standard error.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/output/pdf_text_hooks.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/draw_doc.h"
#include "cad/output/pdf/pdf_export.h"

namespace {

double DxfToPdfSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double DxfToPdfCpuSeconds() { return DxfToPdfSeconds(CLOCK_PROCESS_CPUTIME_ID); }
double DxfToPdfWallSeconds() { return DxfToPdfSeconds(CLOCK_MONOTONIC); }

}  // namespace

int main(int argc, char** argv) {
  const bool times = std::getenv("CW_DXF_TO_PDF_TIMES") != nullptr;
  const double t0 = DxfToPdfCpuSeconds();
  const double w0 = DxfToPdfWallSeconds();
  if (argc != 3) {
    std::fputs("usage: dxf_to_pdf DRAWING.dxf OUT.pdf\n", stderr);
    return 2;
  }
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::DxfProgram program;
  program.options.logfile = 0;
  program.automation = true;  // no message boxes: failures end the process
  if (tv::ReadDxf(*doc, argv[1], program).error != 0) {
    std::fprintf(stderr, "dxf_to_pdf: %s could not be opened\n", argv[1]);
    return 1;
  }
  const double t1 = DxfToPdfCpuSeconds();
  const double w1 = DxfToPdfWallSeconds();
  if (!tv::ExportPdf(*doc, argv[2], {}, tv::bench::PdfTextHooks())) {
    std::fprintf(stderr, "dxf_to_pdf: %s could not be written\n", argv[2]);
    return 1;
  }
  if (times)
    std::fprintf(stderr,
                 "dxf_to_pdf: CPU before the read %.3f s, read %.3f s, PDF %.3f s; wall: read "
                 "%.3f s, PDF %.3f s\n",
                 t0, t1 - t0, DxfToPdfCpuSeconds() - t1, w1 - w0, DxfToPdfWallSeconds() - w1);
  // The process ends here: its memory goes back to the system whole.
  (void)doc.release();
  return 0;
}
