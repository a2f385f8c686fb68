// The page of panes over a folder of 10 000 drawings (Jw_cad copies, DXF
// written by ezdxf, or by hand when it is not there, and native drawings
// from the drawing program's writer): reading the folder, the first page
// (read, and read and drawn) and page turns at 16 and 64 panes, with the
// documents read one after another or on the worker pool; the resident
// memory a page adds and the bytes of one preview document.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "browser/app/pv_pane_page.h"
#include "browser/app/viewer_app.h"
#include "browser/core/file_set.h"
#include "browser/preview/pv_load.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace {

namespace fs = std::filesystem;

QApplication& PagesApp() {
  static int argc = 1;
  static char name[] = "bench_browser";
  static char* argv[] = {name, nullptr};
  // Qt allows one application object in a process, so one that another benchmark has already made
  // is reused. The static argc and argv must outlive it.
  static QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                       : new QApplication(argc, argv);
  return *app;
}

constexpr int kFiles = 10000;

// The temporary folder holds the made source drawings and the viewer's profile; the 10 000 files
// lie in a subfolder of it, so the sources are not listed among them.
struct Drawings {
  cw::TempDir dir;
  fs::path folder;
  std::vector<std::string> files;
};

Drawings& Folder() {
  static std::unique_ptr<Drawings> d;
  // The folder is built once, and later calls return here. Callers make the first call before
  // their loop, which keeps the building out of the timing.
  if (d) return *d;
  d = std::make_unique<Drawings>();
  d->dir.Create("lmpagebench");
  d->folder = d->dir.Path() / "drawings";
  fs::create_directories(d->folder);
  std::vector<fs::path> sources;
  // The iterator's order is unspecified, so which source gets which number can differ between
  // machines.
  for (const auto& e : fs::directory_iterator(fs::path(CW_TESTDATA_DIR) / "jww"))
    if (e.path().extension() == ".jww") sources.push_back(e.path());
  const fs::path dxf = d->dir.Path() / "ezdxf.dxf";
  const QString script = QStringLiteral(
      "import ezdxf,sys\n"
      "d=ezdxf.new()\nm=d.modelspace()\n"
      "for i in range(200): m.add_line((i,0),(0,i)); m.add_circle((i,i),i/4+1)\n"
      "m.add_text('PLAN',dxfattribs={'height':5}).set_placement((10,10))\n"
      "d.saveas(sys.argv[1])\n");
  QProcess::execute(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), script, QString::fromStdString(dxf.string())});
  // The script's exit code is ignored; the file being there is the test. The fallback writes the
  // same 200 lines, from (i, 0) to (0, i), but no circles and no text, so timings with and without
  // ezdxf are not comparable.
  if (!fs::exists(dxf)) {
    std::ofstream o(dxf);
    o << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 200; ++i) o << "0\nLINE\n8\n0\n10\n" << i << "\n20\n0\n11\n0\n21\n" << i << "\n";
    o << "0\nENDSEC\n0\nEOF\n";
  }
  sources.push_back(dxf);
  // A native drawing from the drawing program's own writer.
  {
    tvtest::NativeEnv env;
    tv::CDrawDoc doc;
    tvtest::FillSampleDrawing(doc, &env.state);
    const fs::path tvd = d->dir.Path() / "native.tvd";
    // The native drawing joins the sources only if saving it succeeds; the benchmarks run without
    // it otherwise.
    if (tvtest::Save(doc, env, tvd)) sources.push_back(tvd);
  }
  for (int i = 0; i < kFiles; ++i) {
    // The sources are dealt out in turn, so neighbouring files, and with them each page, mix the
    // kinds. The list is never empty here, because the DXF is always added, so the modulo has a
    // divisor.
    const fs::path& src = sources[static_cast<size_t>(i) % sources.size()];
    char name[32];
    // Five digits with leading zeros make the order by name the same as the order by number.
    std::snprintf(name, sizeof name, "f%05d", i);
    const fs::path to = d->folder / (std::string(name) + src.extension().string());
    std::error_code ec;
    // Links save the disk space of 10 000 copies; where linking fails, as it does across file
    // systems, the file is copied. A link to a test drawing is that drawing, so nothing may write
    // to these files in place.
    fs::create_hard_link(src, to, ec);
    if (ec) fs::copy_file(src, to);
  }
  return *d;
}

// A line of /proc/self/status in KB ("VmRSS:", "VmHWM:").
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  // stol skips the blanks after the key and stops at the unit, so a line "VmRSS:   1234 kB" gives
  // 1234. A missing file or key gives 0.
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0) return std::stol(line.substr(n));
  return 0;
}
long ResidentKb() { return StatusKb("VmRSS:"); }

void BM_OpenFolder(benchmark::State& state) {
  Drawings& d = Folder();
  for (auto _ : state) {
    lm::CFileSet set;
    set.LoadFolder(d.folder.string() + "/", {".jww", ".dxf", ".tvd"}, false, lm::kSortNameAsc);
    benchmark::DoNotOptimize(set.Count());
  }
}
BENCHMARK(BM_OpenFolder)->Unit(benchmark::kMillisecond);

// Members are destroyed in reverse order, so the page goes before the application it was built on.
// Moving a Page leaves both objects at their addresses.
struct Page {
  std::unique_ptr<lm::CViewerApp> app;
  std::unique_ptr<lm::PvPanePage> page;
};

Page MakePage(int panes, bool pooled) {
  PagesApp();
  Drawings& d = Folder();
  Page p;
  p.app = std::make_unique<lm::CViewerApp>(d.dir.Path() / "profile");
  lm::ViewerSettings& s = p.app->Settings();
  s.paneCount = panes;
  // Any count other than 16 gets the free layout of 8 by 8, which fits only 64 panes; a further
  // count in the benchmark arguments needs its own division here.
  s.divideMode = panes == 16 ? lm::kLayout16 : lm::kLayoutFree;
  s.divideX = s.divideY = 8;
  // Made after the settings are filled in, so that the page starts with the wanted division.
  p.page = std::make_unique<lm::PvPanePage>(*p.app);
  p.page->resize(1600, 1000);
  p.page->SetThreadedLoads(pooled);
  return p;
}

std::vector<std::string> SortedFiles() {
  lm::CFileSet set;
  set.LoadFolder(Folder().folder.string() + "/", {".jww", ".dxf", ".tvd"}, false, lm::kSortNameAsc);
  std::vector<std::string> out;
  for (int i = 0; i < set.Count(); ++i) out.push_back(set.Path(i));
  return out;
}

void BM_FirstPage(benchmark::State& state) {
  const int panes = static_cast<int>(state.range(0));
  Page p = MakePage(panes, state.range(1) != 0);
  const auto files = SortedFiles();
  long peak = 0;
  for (auto _ : state) {
    // The growth is taken on each pass and the largest kept, because memory held from an earlier
    // pass makes later differences small or even negative. Starting from 0 drops the negative
    // ones.
    const long before = ResidentKb();
    p.page->ShowFiles(files, 0);
    peak = std::max(peak, ResidentKb() - before);
  }
  state.counters["page_rss_kb"] = static_cast<double>(peak);
  // The process's high-water mark so far (the folder and every page built).
  state.counters["peak_rss_kb"] = static_cast<double>(StatusKb("VmHWM:"));
}
BENCHMARK(BM_FirstPage)->ArgsProduct({{16, 64}, {0, 1}})->ArgNames({"panes", "pooled"})->Unit(benchmark::kMillisecond);

// The first page as the user sees it: read and every pane drawn.
void BM_FirstPageDrawn(benchmark::State& state) {
  const int panes = static_cast<int>(state.range(0));
  Page p = MakePage(panes, state.range(1) != 0);
  const auto files = SortedFiles();
  for (auto _ : state) {
    p.page->ShowFiles(files, 0);
    // grab paints the widget and its panes into a pixmap although the page is never shown on a
    // screen.
    benchmark::DoNotOptimize(p.page->grab());
  }
}
BENCHMARK(BM_FirstPageDrawn)->ArgsProduct({{16, 64}, {0, 1}})->ArgNames({"panes", "pooled"})->Unit(benchmark::kMillisecond);

void BM_PageTurns(benchmark::State& state) {
  const int panes = static_cast<int>(state.range(0));
  Page p = MakePage(panes, state.range(1) != 0);
  const auto files = SortedFiles();
  // The first page is loaded before the timing, so each pass measures one turn.
  p.page->ShowFiles(files, 0);
  int first = 0;
  for (auto _ : state) {
    first += panes;
    // Both pane counts have their last page at 9984: with 16 panes it is full, with 64 it holds
    // the remaining 16 files. The next step reaches 10 000 and goes back to the start.
    if (first >= static_cast<int>(files.size())) first = 0;
    p.page->ShowFiles(p.page->Files(), first);
  }
}
BENCHMARK(BM_PageTurns)->ArgsProduct({{16, 64}, {0, 1}})->ArgNames({"panes", "pooled"})->Unit(benchmark::kMillisecond);

// Bytes one preview document holds, over the drawing kinds of the folder.
void BM_BytesPerDoc(benchmark::State& state) {
  const auto files = SortedFiles();
  double bytes = 0;
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 16 && i < static_cast<int>(files.size()); ++i) {
      const lm::PvDoc doc = lm::LoadPreview(files[static_cast<size_t>(i)]);
      // Capacities are counted instead of sizes, to include what the vectors have reserved. The
      // points of polylines and the characters of texts are added below, since sizeof does not see
      // them.
      size_t b = sizeof(lm::PvDoc) + doc.lines.capacity() * sizeof(lm::PvLine) +
                 doc.polys.capacity() * sizeof(lm::PvPoly) + doc.circs.capacity() * sizeof(lm::PvCirc) +
                 doc.texts.capacity() * sizeof(decltype(doc.texts)::value_type) + doc.textFmts.capacity() * sizeof(lm::PvTextFmt);
      for (const auto& pl : doc.polys) b += pl.points.capacity() * sizeof(tagBPOINT);
      for (const auto& t : doc.texts) b += t.text.capacity();
      bytes += static_cast<double>(b);
      ++n;
    }
  }
  state.counters["bytes_per_doc"] = n ? bytes / n : 0;
}
// The result is an average size and not a time, so one pass is enough.
BENCHMARK(BM_BytesPerDoc)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
