// The wait at the first pick after opening a drawing of a million mixed
// entities, and what the spatial index of picking and snapping holds, as
// a share of the drawing's payload (its "Contents" stream).
//
// Three ways side by side, each run five times in turns (medians, CPU and
// wall):
//   lazy      the drawing is read (the reader and the text widths, as an
//             open does) and the index is laid out by the first pick;
//   at open   the drawing is read and the index laid out before the open
//             returns (FigSpatialIndex::Prepare);
//   beside    the normal open (tv::OpenDocumentFile), which lays the index
//             out on a worker thread while the first frame is drawn.
// After the open every way draws the first frame (every entity through the
// entity drawer into a device that draws nothing: a real frame takes
// longer, so the index has had less time than it would), then picks once.
// The first pick is made where nothing lies, so that it asks every kind.
//
// Then a DXF drawing of a million entities (lines1m.dxf of
// bench/dxf/dxf_bench_gen.py: 800 000 LINE and 200 000 CIRCLE) opened the
// normal way five times: the open, the first frame, the first pick right
// after it (in the middle of the drawing, among its lines), and the processor time the index still takes after the first
// frame (all threads, from the frame's end until the index is complete and
// the pick answered).  CW_DXF_BENCH_DIR names a folder that holds the
// drawing already; without it the drawing is generated into a private
// folder first.
//
// The last lines are the table rows of the benchmark script:
//   GOAL-ROW|index-first-pick-1m|<the normal open's first pick and index>
//   GOAL-ROW|dxf-1m-first-pick|<the DXF open's first pick, open, index>
//
//   bench_index [entities] [--no-dxf] [--open FILE]     (1000000 unless given)
//
// --open FILE measures the DXF case with another drawing (of any format
// the open reads) and prints no row for it.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "cad/engine/device.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/pick.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/native_format.h"
#include "bench/formats/mixed_drawing.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace {

struct IndexBenchClock {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = Cpu();
  static double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  // Milliseconds since the start: wall, CPU.
  std::pair<double, double> Ms() const {
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                .count(),
            (Cpu() - cpu) * 1000.0};
  }
};

struct IndexBenchRun {
  double openWall = 0, openCpu = 0, frameWall = 0, frameCpu = 0, pickWall = 0, pickCpu = 0,
         indexMb = 0, afterFrameCpu = 0;
};

// The first frame: every entity through the drawer.
void IndexBenchFirstFrame(tv::CDrawDoc& doc, IndexBenchRun* r) {
  const IndexBenchClock c;
  tv::DevCaps caps;
  caps.width = 1920;
  caps.height = 1080;
  tv::NullDevice dev(caps);
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1920, 1080);
  DcSetWorldWindow(&dc, 0, 0, 10000, 10000);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  tv::EntityDrawer drawer(doc);
  drawer.SetContext(&dc);
  drawer.DrawAll(&dc);
  DcPopDC(&dc);
  std::tie(r->frameWall, r->frameCpu) = c.Ms();
}

double IndexBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The first pick, by default where nothing lies (every kind is asked).
void IndexBenchFirstPick(tv::CDrawDoc& doc, IndexBenchRun* r,
                         const tagBPOINT& at = tagBPOINT{5005.5, 5008.5}) {
  tv::PickQuery q;
  q.doc = &doc;
  q.pt = at;
  q.radius = 0.3;
  tv::PickCycle cycle;
  int kind = 0;
  const IndexBenchClock c;
  const int hit = tv::PickEntityIn(cycle, q, tv::kPickAllKinds, &kind);
  std::tie(r->pickWall, r->pickCpu) = c.Ms();
  if (hit >= 0) std::printf("(the first pick found %d of kind %d)\n", hit, kind);
  r->indexMb = static_cast<double>(tv::FigSpatialIndex::Of(doc).MemoryBytes()) / (1 << 20);
}

IndexBenchRun IndexBenchLazy(const std::string& path, tv::DocFileApp& app, bool prepare) {
  IndexBenchRun r;
  auto doc = std::make_unique<tv::CDrawDoc>();
  const IndexBenchClock c;
  if (!tv::OpenDocument(*doc, path, app)) std::exit(1);
  tv::RecomputeStoredTextWidths(*doc);
  if (prepare) tv::FigSpatialIndex::Of(*doc).Prepare(*doc);
  std::tie(r.openWall, r.openCpu) = c.Ms();
  IndexBenchFirstFrame(*doc, &r);
  IndexBenchFirstPick(*doc, &r);
  return r;
}

IndexBenchRun IndexBenchBeside(const std::string& path, tv::DocFileApp& app) {
  IndexBenchRun r;
  auto doc = std::make_unique<tv::CDrawDoc>();
  const IndexBenchClock c;
  if (!tv::OpenDocumentFile(*doc, path, app, nullptr)) std::exit(1);
  std::tie(r.openWall, r.openCpu) = c.Ms();
  IndexBenchFirstFrame(*doc, &r);
  IndexBenchFirstPick(*doc, &r);
  return r;
}

// The DXF open as the frame makes it, the first frame and the first pick
// right after it; then the index is waited for (nothing when it is
// complete), and the processor time of every thread from the frame's end
// to here is what the index still took after the frame.
IndexBenchRun IndexBenchDxf(const std::string& path, tv::DocFileApp& app) {
  IndexBenchRun r;
  auto doc = std::make_unique<tv::CDrawDoc>();
  const IndexBenchClock c;
  if (!tv::OpenDocumentFile(*doc, path, app, nullptr)) std::exit(1);
  std::tie(r.openWall, r.openCpu) = c.Ms();
  IndexBenchFirstFrame(*doc, &r);
  const double frameEnd = IndexBenchClock::Cpu();
  // In the middle of the drawing, among its lines.
  IndexBenchFirstPick(*doc, &r,
                      {doc->m_ExtMin.x / 2 + doc->m_ExtMax.x / 2 + 0.37,
                       doc->m_ExtMin.y / 2 + doc->m_ExtMax.y / 2 + 0.21});
  tv::FigSpatialIndex::Of(*doc).Wait();
  r.afterFrameCpu = (IndexBenchClock::Cpu() - frameEnd) * 1000.0;
  return r;
}

// lines1m.dxf in CW_DXF_BENCH_DIR, or generated into `dir`.
std::string IndexBenchDxfFile(const std::filesystem::path& dir) {
  const char* given = std::getenv("CW_DXF_BENCH_DIR");
  const std::filesystem::path folder = given && *given ? std::filesystem::path(given) : dir;
  const std::filesystem::path file = folder / "lines1m.dxf";
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return file.string();
  int status = -1;
  cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/bench/dxf/dxf_bench_gen.py",
                        folder.string(), "lines1m.dxf"},
                       &status);
  return status == 0 && std::filesystem::exists(file, ec) ? file.string() : std::string();
}

double IndexBenchMed(const std::vector<IndexBenchRun>& runs, double IndexBenchRun::* f) {
  std::vector<double> v;
  for (const IndexBenchRun& r : runs) v.push_back(r.*f);
  return IndexBenchMedian(v);
}

void IndexBenchRow(const char* name, const std::vector<IndexBenchRun>& runs, double payloadMb) {
  auto med = [&](double IndexBenchRun::* f) { return IndexBenchMed(runs, f); };
  const double mb = med(&IndexBenchRun::indexMb);
  std::printf("%-9s %9.1f %9.1f %10.1f %10.1f %10.2f %10.2f %9.2f %7.3f\n", name,
              med(&IndexBenchRun::openWall), med(&IndexBenchRun::openCpu),
              med(&IndexBenchRun::frameWall), med(&IndexBenchRun::frameCpu),
              med(&IndexBenchRun::pickWall), med(&IndexBenchRun::pickCpu), mb,
              payloadMb > 0 ? mb / payloadMb : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  int entities = 1000000;
  bool dxf = true;
  std::string other;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-dxf") dxf = false;
    else if (std::string(argv[i]) == "--open" && i + 1 < argc) other = argv[++i];
    else if (argv[i][0] != '-') entities = std::atoi(argv[i]);
  }
  cw::TempDir dir;
  if (!dir.Create("indexbench")) return 1;
  const std::string path = (dir.Path() / "plan.tvd").string();
  tv::DocFileApp app;
  if (!tv::SaveNativeFile(*tv::bench::MixedBenchDrawing(entities), path, false, app)) return 1;
  cw::CompoundEntry e;
  const cw::CompoundStorage root = cw::OpenCompoundFile(path);
  const double payloadMb =
      root.valid() && root.Find(cw::kContentsStreamName, &e) ? e.size / double(1 << 20) : 0;

  std::vector<IndexBenchRun> lazy, atOpen, beside;
  for (int rep = 0; rep < 5; ++rep) {
    lazy.push_back(IndexBenchLazy(path, app, false));
    atOpen.push_back(IndexBenchLazy(path, app, true));
    beside.push_back(IndexBenchBeside(path, app));
  }
  std::printf("%d entities, payload %.2f MB; medians of 5 (ms, MB)\n", entities, payloadMb);
  std::printf("%-9s %9s %9s %10s %10s %10s %10s %9s %7s\n", "index", "open_wall", "open_cpu",
              "frame_wall", "frame_cpu", "pick1_wall", "pick1_cpu", "index_MB", "x_pay");
  IndexBenchRow("lazy", lazy, payloadMb);
  IndexBenchRow("at open", atOpen, payloadMb);
  IndexBenchRow("beside", beside, payloadMb);
  const double mb = IndexBenchMed(beside, &IndexBenchRun::indexMb);
  if (entities == 1000000)
    std::printf(
      "GOAL-ROW|index-first-pick-1m|first pick %.1f ms wall after the first frame (index built "
      "beside it; open %.0f ms wall, was %.0f ms with the index built in it); index %.3f x "
      "payload\n",
      IndexBenchMed(beside, &IndexBenchRun::pickWall), IndexBenchMed(beside, &IndexBenchRun::openWall),
      IndexBenchMed(atOpen, &IndexBenchRun::openWall), payloadMb > 0 ? mb / payloadMb : 0.0);
  if (!dxf) return 0;

  const std::string dxfPath = other.empty() ? IndexBenchDxfFile(dir.Path()) : other;
  if (dxfPath.empty()) {
    std::printf("no DXF drawing (dxf_bench_gen.py needs python3-ezdxf)\n");
    return 1;
  }
  std::vector<IndexBenchRun> opens;
  for (int rep = 0; rep < 5; ++rep) opens.push_back(IndexBenchDxf(dxfPath, app));
  std::printf("%s; medians of 5 (ms)\n", dxfPath.c_str());
  std::printf("%-9s %9s %9s %10s %10s %10s %10s %9s %12s\n", "dxf", "open_wall", "open_cpu",
              "frame_wall", "frame_cpu", "pick1_wall", "pick1_cpu", "index_MB",
              "after_frame_cpu");
  auto med = [&](double IndexBenchRun::* f) { return IndexBenchMed(opens, f); };
  std::printf("%-9s %9.1f %9.1f %10.1f %10.1f %10.2f %10.2f %9.2f %12.1f\n", "open",
              med(&IndexBenchRun::openWall), med(&IndexBenchRun::openCpu),
              med(&IndexBenchRun::frameWall), med(&IndexBenchRun::frameCpu),
              med(&IndexBenchRun::pickWall), med(&IndexBenchRun::pickCpu),
              med(&IndexBenchRun::indexMb), med(&IndexBenchRun::afterFrameCpu));
  // The build of the whole index of the drawing, on one thread, again and
  // again on the same document.
  {
    tv::CDrawDoc doc;
    if (!tv::OpenDocument(doc, dxfPath, app)) return 1;
    std::vector<double> builds;
    for (int rep = 0; rep < 5; ++rep) {
      tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(doc);
      index.InvalidateAll();
      const IndexBenchClock c;
      index.Prepare(doc);
      builds.push_back(c.Ms().second);
    }
    std::printf("index build of the DXF drawing, one thread: %.1f ms CPU (median of 5)\n",
                IndexBenchMedian(builds));
  }
  if (!other.empty()) return 0;
  std::printf(
      "GOAL-ROW|dxf-1m-first-pick|first pick %.2f ms wall after the first frame; open %.2f s "
      "CPU, %.2f s wall; index work after the first frame %.0f ms CPU\n",
      med(&IndexBenchRun::pickWall), med(&IndexBenchRun::openCpu) / 1000.0,
      med(&IndexBenchRun::openWall) / 1000.0, med(&IndexBenchRun::afterFrameCpu));
  return 0;
}
