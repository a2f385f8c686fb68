// bench_pdf_deflate [DRAWING.dxf]
//
// The deflate of the content stream of a drawing of 1 000 000 entities (the
// DXF given, e.g. lines1m.dxf of bench/dxf/dxf_bench_gen.py, else a drawing
// made in memory like it: 800 000 lines and 200 000 circles over 1600 x 900).
// The page's operators are taken once from an export without deflate, then
// given to the PDF writer's content stream (its pieces on its worker
// threads, as an export runs) and, turn about, to zlib as the writer used
// it before: level 1, pieces of 256 kB primed with the 32 kB before them,
// joined by sync flushes.  Three turns; the medians of the CPU time of the
// process and of the wall time, the stream sizes, whether zlib inflates the
// writer's stream to the operators again, and `qpdf --check` of the whole
// drawing exported as a file.  Prints the row
//   GOAL-ROW|pdf-deflate-1m|...
// CW_PDF_DEFLATE_WORKERS=n gives the writer n worker threads instead of
// the machine's idle processors.  Arguments starting with "--" are ignored.  Exit status 1 when the stream does not inflate to the operators or qpdf
// finds the file unsound.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/output/pdf_text_hooks.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/draw_doc.h"
#include "cad/output/pdf/pdf_export.h"
#include "cad/output/pdf/pdf_writer.h"

extern char** environ;

namespace {

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Random {
  std::uint64_t s = 1;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

std::unique_ptr<tv::CDrawDoc> MakeLinesDoc() {
  auto doc = std::make_unique<tv::CDrawDoc>();
  doc->ResetDocumentState(true);
  doc->EnsureStandardTextFormats();
  doc->m_nPaper = 1;
  doc->m_Native.paperFrame[2] = 1600;
  doc->m_Native.paperFrame[3] = 900;
  Random r;
  for (int i = 0; i < 800000; ++i) {
    const double x = r.Next() * 1600, y = r.Next() * 900;
    const tagBLINE l{{x, y}, {x + (r.Next() - 0.5) * 60, y + (r.Next() - 0.5) * 60}};
    const int at = doc->AppendLineGeom(&l, 0);
    doc->m_Lines[at].head.color = static_cast<std::uint8_t>(1 + i % 7);
  }
  for (int i = 0; i < 200000; ++i) {
    const tagBCIRC c{r.Next() * 1600, r.Next() * 900, 1 + r.Next() * 19, 0, 360};
    doc->AppendCircleGeom(0, &c);
  }
  return doc;
}

// The bytes of the first stream of a PDF (the page's content stream).
std::string PageOperators(const std::string& pdf) {
  const std::size_t length = pdf.find("/Length ");
  const std::size_t from = pdf.find("stream\r\n", length);
  if (length == std::string::npos || from == std::string::npos) return {};
  const std::size_t n = std::strtoull(pdf.c_str() + length + 8, nullptr, 10);
  return pdf.substr(from + 8, n);
}

// The writer's content stream of the operators (given in writes of 4 kB).
std::string WriterStream(const std::string& text) {
  tv::CPdfWriter w;
  std::string out;
  w.Open([&out](const char* d, std::size_t n) {
    out.append(d, n);
    return true;
  });
  w.SetLevel(tv::PDF_CONTENT_LEVEL);
  if (const char* workers = std::getenv("CW_PDF_DEFLATE_WORKERS")) w.SetDeflateWorkers(std::atoi(workers));
  w.BeginStream();
  for (std::size_t at = 0; at < text.size(); at += 4096)
    w.Write(std::string_view(text).substr(at, std::min<std::size_t>(4096, text.size() - at)));
  w.EndStream();
  w.Close();
  return PageOperators(out);
}

// zlib as the writer used it before, on one thread.
std::string ZlibStream(const std::string& text) {
  constexpr std::size_t kPiece = 262144, kWindow = 32768;
  std::string out = "\x78\x01";
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> buf(deflateBound(&z, kPiece) + 64);
  for (std::size_t at = 0; at < text.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, text.size() - at);
    const bool last = at + n == text.size();
    deflateReset(&z);
    if (at > 0)
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(text.data() + at - kWindow), kWindow);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
    z.avail_in = static_cast<uInt>(n);
    for (;;) {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      const int r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
      out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - z.avail_out);
      if (r == Z_STREAM_END || (!last && z.avail_in == 0 && z.avail_out != 0)) break;
    }
  }
  deflateEnd(&z);
  const uLong adler = adler32_z(1, reinterpret_cast<const Bytef*>(text.data()), text.size());
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int RunQpdfCheck(const std::string& file) {
  std::vector<char*> argv = {const_cast<char*>("qpdf"), const_cast<char*>("--check"),
                             const_cast<char*>(file.c_str()), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "qpdf", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  std::string source = "1 M LINE+CIRCLE made in memory";
  // Options meant for the Google Benchmark programs (scripts/bench.sh
  // passes its arguments to every program) are not drawings.
  if (argc > 1 && std::string_view(argv[1]).substr(0, 2) != "--") {
    tv::DxfProgram program;
    program.options.logfile = 0;
    program.automation = true;
    if (tv::ReadDxf(*doc, argv[1], program).error != 0) {
      std::fprintf(stderr, "bench_pdf_deflate: %s could not be opened\n", argv[1]);
      return 1;
    }
    source = std::filesystem::path(argv[1]).filename().string();
  } else {
    doc = MakeLinesDoc();
  }
  const tv::PdfExportHooks hooks = tv::bench::PdfTextHooks();
  std::string plain;
  {
    tv::CPdfWriter w;
    w.Open([&plain](const char* d, std::size_t n) {
      plain.append(d, n);
      return true;
    });
    w.SetLevel(0);
    if (!tv::ExportPdfTo(*doc, w, {}, hooks)) return 1;
  }
  const std::string text = PageOperators(plain);
  plain = std::string();
  std::vector<double> cpu, wall, zcpu;
  std::string packed, zpacked;
  for (int turn = 0; turn < 3; ++turn) {
    double c0 = Now(CLOCK_PROCESS_CPUTIME_ID), w0 = Now(CLOCK_MONOTONIC);
    packed = WriterStream(text);
    cpu.push_back(Now(CLOCK_PROCESS_CPUTIME_ID) - c0);
    wall.push_back(Now(CLOCK_MONOTONIC) - w0);
    c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    zpacked = ZlibStream(text);
    zcpu.push_back(Now(CLOCK_PROCESS_CPUTIME_ID) - c0);
  }
  std::string back(text.size() + 64, '\0');
  uLongf size = static_cast<uLongf>(back.size());
  const bool inflates =
      uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                 reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())) == Z_OK &&
      size == text.size() && back.compare(0, size, text) == 0;
  const char* tmp = std::getenv("TMPDIR");
  const std::string file = (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                            ("cw_bench_deflate_" + std::to_string(getpid()) + ".pdf"))
                               .string();
  const bool exported = tv::ExportPdf(*doc, file, {}, hooks);
  const int qpdf = exported ? RunQpdfCheck(file) : 1;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  const double ratio = static_cast<double>(packed.size()) / static_cast<double>(zpacked.size());
  std::printf("content stream of %s: %.1f MB of operators\n", source.c_str(), text.size() / 1e6);
  std::printf("  writer (igzip pieces): %.0f ms CPU, %.0f ms wall, %.2f MB%s\n",
              Median(cpu) * 1e3, Median(wall) * 1e3, packed.size() / 1e6,
              inflates ? ", inflates to the operators" : ", DOES NOT INFLATE to the operators");
  std::printf("  zlib level 1 pieces as before (one thread): %.0f ms CPU, %.2f MB\n",
              Median(zcpu) * 1e3, zpacked.size() / 1e6);
  const std::string check = qpdf == 0    ? "qpdf --check ok"
                             : qpdf < 0 ? "qpdf not installed"
                                        : "qpdf --check FAILED";
  std::printf("GOAL-ROW|pdf-deflate-1m|%.0f ms CPU, %.0f ms wall to compress the 1 M drawing's "
              "content (zlib before: %.0f ms CPU); size %.2f × zlib's; %s\n",
              Median(cpu) * 1e3, Median(wall) * 1e3, Median(zcpu) * 1e3, ratio, check.c_str());
  return inflates && qpdf <= 0 ? 0 : 1;
}
