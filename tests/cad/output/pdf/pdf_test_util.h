#pragma once
// Helpers of the PDF export tests: a small drawing, the export into a
// private folder, and the poppler and qpdf programs that judge the files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_draw.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/output/pdf/pdf_export.h"
#include "cad/output/pdf/pdf_writer.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace pdftest {

// A drawing on A3 landscape with the standard text formats.
inline void MakeDrawing(tv::CDrawDoc& doc, int paper = 3) {
  doc.ResetDocumentState(true);
  doc.EnsureStandardTextFormats();
  doc.m_nPaper = paper;
  tagBLINE r{};
  PaperGetSize(paper, &r);
  doc.m_Native.paperFrame[0] = 0;
  doc.m_Native.paperFrame[1] = 0;
  doc.m_Native.paperFrame[2] = r.p2.x;
  doc.m_Native.paperFrame[3] = r.p2.y;
}

// Opens w to write into *out, the content stream left uncompressed, so that
// a test reads the operators as written.
inline void OpenUncompressed(tv::CPdfWriter& w, std::string* out) {
  w.Open([out](const char* d, std::size_t n) {
    out->append(d, n);
    return true;
  });
  w.SetLevel(0);
}

// The hooks the program installs.
inline tv::PdfExportHooks Hooks() {
  tv::PdfExportHooks h;
  h.textPieces = [](const tv::CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT* format,
                    std::vector<tv::PdfTextPiece>* out) {
    std::vector<tv::TextPiece> pieces;
    const bool ok = format ? tv::TextLayoutPiecesIn(doc, text, format, true, &pieces)
                           : tv::TextLayoutPieces(doc, text, true, &pieces);
    for (tv::TextPiece& p : pieces) {
      tv::PdfTextPiece q;
      q.text = std::move(p.text);
      q.format = p.format;
      out->push_back(std::move(q));
    }
    return ok;
  };
  h.exportHooks.hatchLines = tv::HatchPatternLines;
  h.solidDots = [](tv::CDrawDoc& doc, int index, double pitch,
                   const std::function<void(const tagBPOINT&)>& dot) {
    tv::HatchEngine e;
    const double* f = doc.m_Native.paperFrame;
    e.env.paper = {{f[0], f[1]}, {f[2], f[3]}};
    e.env.longLine = 4 * (f[2] - f[0] + f[3] - f[1]);
    if (e.BuildHatchOutlineAt(doc, index, 0) <= 0 || !e.AllocHatchRegionBuffers()) return false;
    e.out.exportPoint = dot;
    const bool ok = e.DrawHatchDotScreen(nullptr, pitch);
    e.ClearHatchEdges();
    return ok;
  };
  h.overlayArrows = [](const tagBPOINT* pts, int count, int ends, double width) {
    std::vector<std::vector<tagBPOINT>> heads;
    for (const tv::OverlayArrowShape& s :
         count == 2 ? tv::OverlayArrowLineShapes({pts[0], pts[1]}, ends, width, tv::DimSettings{})
                    : tv::OverlayArrowPolylineShapes(pts, count, ends, width, tv::DimSettings{}))
      heads.emplace_back(s.pts, s.pts + s.count);
    return heads;
  };
  return h;
}

// A private folder removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "cwpdfXXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() {
    if (std::getenv("CW_KEEP_TEST_FILES")) return;  // to look at the files by hand
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

// Runs a program with its arguments (no shell); its standard output (and
// error when asked) and exit status (-1 when it could not be started).
struct RunResult {
  int status = -1;
  std::string out;
};
inline RunResult Run(const std::vector<std::string>& args, bool withErrors = false) {
  RunResult r;
  if (args.empty()) return r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  if (withErrors) posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
  else posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc == 0) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      r.out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fds[0]);
  if (rc != 0) return r;
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Whether a program is on the PATH (checks that need it are skipped
// without it).
inline bool HasTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(at, end - at);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The decoded content stream of the page.
inline std::string Contents(const std::filesystem::path& pdf) {
  return Run({"qpdf", "--show-object=6", "--filtered-stream-data", pdf.string()}).out;
}

inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The page rendered at 72 dpi (one pixel per point) as RGB rows.
struct Raster {
  int width = 0, height = 0;
  std::string rgb;
  // The pixel at page point (x, y) (origin at the lower left).
  unsigned Pixel(double x, double y) const {
    const int px = static_cast<int>(x), py = height - 1 - static_cast<int>(y);
    if (px < 0 || py < 0 || px >= width || py >= height) return 0xFFFFFFFF;
    const std::size_t at = (static_cast<std::size_t>(py) * width + px) * 3;
    return static_cast<unsigned char>(rgb[at]) << 16 | static_cast<unsigned char>(rgb[at + 1]) << 8 |
           static_cast<unsigned char>(rgb[at + 2]);
  }
};
inline Raster Render(const std::filesystem::path& pdf) {
  Raster r;
  const std::filesystem::path out = pdf.parent_path() / "page";
  if (Run({"pdftoppm", "-r", "72", "-singlefile", pdf.string(), out.string()}).status != 0) return r;
  const std::string s = ReadFile(out.string() + ".ppm");
  std::istringstream in(s);
  std::string magic;
  int maxv = 0;
  in >> magic >> r.width >> r.height >> maxv;
  in.get();
  r.rgb = s.substr(static_cast<std::size_t>(in.tellg()));
  return r;
}

inline bool IsGray(unsigned px) {
  const int red = px >> 16 & 255, green = px >> 8 & 255, blue = px & 255;
  return std::abs(red - green) < 8 && std::abs(green - blue) < 8;
}

}  // namespace pdftest
