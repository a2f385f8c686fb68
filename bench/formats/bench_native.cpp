// Saving and opening a native drawing of mixed entities: in this process
// at one million, and at 10 k, 100 k and 1 M with the opening timed as a
// whole new process (start, open, exit) and the memory each step needs.
//
// Memory counters (MB): payload_MB is the size of the drawing's "Contents"
// stream; rss_MB the resident size after the step, peak_MB the peak
// resident size during it (both of the whole process), doc_MB what the
// opened document adds to the process; the *_x counters are those sizes
// divided by the payload.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/native_format.h"
#include "cad/model/doc_summary.h"
#include "bench/formats/mixed_drawing.h"
#include "bench/formats/self_process.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/model/record_ops.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"

extern char** environ;

// Every heap allocation of this program is counted, so that the opening
// process can report how many a load makes.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// The replaced operators pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kEntities = 1000000;

std::unique_ptr<tv::CDrawDoc> MakeDrawing(int entities = kEntities) {
  return tv::bench::MixedBenchDrawing(entities);
}

struct Fixture {
  cw::TempDir dir;
  std::filesystem::path path;
  std::unique_ptr<tv::CDrawDoc> doc;
  tv::NativeDocState state;
  tv::NativeAppState app;
  tv::CDocSummaryProps summary;
  tv::NativeIo io;
  Fixture() {
    dir.Create("tvdbench");
    path = dir.Path() / "big.tvd";
    doc = MakeDrawing();
    io.state = &state;
    io.app = &app;
    io.summary = &summary;
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_SaveNative(benchmark::State& st) {
  Fixture& f = Shared();
  for (auto _ : st) {
    if (!tv::SaveNativeDrawing(*f.doc, f.path, f.io).ok) st.SkipWithError("save failed");
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(f.path));
  st.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  st.counters["entities/s"] =
      benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
  st.counters["file_MB"] = bytes / 1e6;
}
BENCHMARK(BM_SaveNative)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenNative(benchmark::State& st) {
  Fixture& f = Shared();
  if (!std::filesystem::exists(f.path)) tv::SaveNativeDrawing(*f.doc, f.path, f.io);
  for (auto _ : st) {
    auto fresh = std::make_unique<tv::CDrawDoc>();
    if (!tv::LoadNativeDrawing(f.path, *fresh, f.io).ok) st.SkipWithError("open failed");
    st.PauseTiming();
    fresh.reset();
    st.ResumeTiming();
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(f.path));
  st.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  st.counters["entities/s"] =
      benchmark::Counter(kEntities, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenNative)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- sizes, new processes and memory --------------------------------------------------

// A value in kB of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  return 0;
}

// A value in kB of /proc/self/smaps_rollup ("AnonHugePages").
long RollupKb(const char* key) {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  const std::size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::atol(line.c_str() + n + 1);
  return 0;
}

// Starts the peak resident size afresh at the current resident size.
void ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

std::uint64_t PayloadBytes(const std::filesystem::path& path) {
  cw::CompoundEntry e;
  const cw::CompoundStorage root = cw::OpenCompoundFile(path);
  return root.valid() && root.Find(cw::kContentsStreamName, &e) ? e.size : 0;
}

// One drawing of each size, kept while its benchmarks run; its file stays.
struct SizedDrawing {
  int entities = 0;
  std::unique_ptr<tv::CDrawDoc> doc;
  std::filesystem::path path;
};

cw::TempDir& SizedDir() {
  static cw::TempDir dir;
  if (dir.Path().empty()) dir.Create("tvdsizes");
  return dir;
}

std::filesystem::path SizedPath(int entities) {
  return SizedDir().Path() / ("d" + std::to_string(entities) + ".tvd");
}

SizedDrawing& Sized(int entities) {
  static SizedDrawing s;
  if (s.entities != entities) {
    s.doc.reset();
    s.doc = MakeDrawing(entities);
    s.entities = entities;
    s.path = SizedPath(entities);
  }
  return s;
}

std::filesystem::path SizedFile(int entities) {
  const std::filesystem::path path = SizedPath(entities);
  if (!std::filesystem::exists(path)) {
    tv::NativeIo io;
    tv::SaveNativeDrawing(*Sized(entities).doc, path, io);
  }
  return path;
}

void BM_SaveSized(benchmark::State& st) {
  SizedDrawing& s = Sized(static_cast<int>(st.range(0)));
  tv::NativeIo io;
  long before = 0, peak = 0;
  for (auto _ : st) {
    st.PauseTiming();
    ResetPeak();
    before = StatusKb("VmRSS");
    st.ResumeTiming();
    if (!tv::SaveNativeDrawing(*s.doc, s.path, io).ok) st.SkipWithError("save failed");
    st.PauseTiming();
    peak = StatusKb("VmHWM");
    st.ResumeTiming();
  }
  const double payload = static_cast<double>(PayloadBytes(s.path)) / (1024.0 * 1024.0);
  st.counters["payload_MB"] = payload;
  st.counters["rss_MB"] = Mb(before);
  st.counters["peak_MB"] = Mb(peak);
  st.counters["save_extra_MB"] = Mb(peak - before);
  st.counters["peak_x"] = payload > 0 ? Mb(peak) / payload : 0;
}

// Runs this program anew with flag and file; its standard output into *out,
// its resource use into *ru, the wall time of the whole process (ms) into
// *wallMs.  False when it could not run or failed.
bool RunOpenChild(const char* flagText, const std::string& file, std::string* out,
                  struct rusage* ru, double* wallMs) {
  return bench_formats::RunSelf({flagText, file}, out, ru, wallMs);
}

// Each iteration runs this program anew to open the file and exit; the
// time is the whole process's (load_ms the open alone, cpu_ms the process's
// processor time, which a busy machine disturbs less).
void BM_OpenProcess(benchmark::State& st) {
  const std::filesystem::path path = SizedFile(static_cast<int>(st.range(0)));
  const std::string file = path.string();
  double loadMs = 0, cpuMs = 0, rss = 0, peak = 0, docMb = 0, allocs = 0;
  for (auto _ : st) {
    std::string out;
    struct rusage ru {};
    double wallMs = 0;
    if (!bench_formats::RunSelf({"--open-child", file}, &out, &ru, &wallMs)) {
      st.SkipWithError("open process failed");
      break;
    }
    long base = 0, r = 0, h = 0, a = 0;
    std::sscanf(out.c_str(), "%lf %ld %ld %ld %ld", &loadMs, &base, &r, &h, &a);
    allocs = static_cast<double>(a);
    rss = Mb(r);
    peak = Mb(h);
    cpuMs = bench_formats::ChildCpuMs(ru);
    docMb = Mb(r - base);
  }
  const double payload = static_cast<double>(PayloadBytes(path)) / (1024.0 * 1024.0);
  st.counters["payload_MB"] = payload;
  st.counters["load_ms"] = loadMs;
  st.counters["cpu_ms"] = cpuMs;
  st.counters["rss_MB"] = rss;
  st.counters["peak_MB"] = peak;
  st.counters["doc_MB"] = docMb;
  st.counters["allocs"] = allocs;
  st.counters["doc_x"] = payload > 0 ? docMb / payload : 0;
  st.counters["peak_x"] = payload > 0 ? peak / payload : 0;
}

// The opening process: prints the time of the open (ms), the resident size
// before and after it and the peak (kB).
int OpenChild(const char* file) {
  const long base = StatusKb("VmRSS");
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::NativeIo io;
  const long allocs0 = g_allocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = tv::LoadNativeDrawing(file, *doc, io).ok;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.3f %ld %ld %ld %ld\n", ms, base, StatusKb("VmRSS"), StatusKb("VmHWM"),
              g_allocations.load() - allocs0);
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);  // as a program would end: without tearing the drawing down
}

// The opening process of the index figure: the normal open (the index laid
// out beside it), then the index waited for; prints the resident size
// before the open and after it, the peak (kB) and the index's bytes.
int OpenIndexChild(const char* file) {
  const long base = StatusKb("VmRSS");
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::DocFileApp app;
  const bool ok = tv::OpenDocumentFile(*doc, file, app, nullptr);
  const std::size_t bytes = tv::FigSpatialIndex::Of(*doc).MemoryBytes();
  std::printf("%ld %ld %ld %zu\n", base, StatusKb("VmRSS"), StatusKb("VmHWM"), bytes);
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The table rows of the benchmark script for a 1 M drawing (FILE, or the
// mixed drawing of a million entities): the open in a new process (the
// median and the worst of kGoalRuns, the whole process's CPU and wall
// time: the goal holds for every run), and the memory the opened document
// adds, resident and at its peak (the process's peak less what it held
// before the open: the harness's own libraries are no part of the
// document), without and with the index, as shares of the payload
// (medians); the whole process's peak is printed beside them.
constexpr int kGoalRuns = 7;

int GoalRows(const char* fileArg) {
  const std::string file = fileArg ? std::string(fileArg) : SizedFile(1000000).string();
  const double payload = static_cast<double>(PayloadBytes(file)) / (1024.0 * 1024.0);
  std::vector<double> cpu, wall, load, rss, peak, rssIndex, peakIndex, program, processIndex;
  for (int rep = 0; rep < kGoalRuns; ++rep) {
    std::string out;
    struct rusage ru {};
    double ms = 0;
    if (!RunOpenChild("--open-child", file, &out, &ru, &ms)) return 1;
    double loadMs = 0;
    long base = 0, r = 0, h = 0, a = 0;
    std::sscanf(out.c_str(), "%lf %ld %ld %ld %ld", &loadMs, &base, &r, &h, &a);
    cpu.push_back(bench_formats::ChildCpuMs(ru));
    wall.push_back(ms);
    load.push_back(loadMs);
    rss.push_back(Mb(r - base));
    peak.push_back(Mb(h - base));
    if (!RunOpenChild("--open-index-child", file, &out, &ru, &ms)) return 1;
    std::size_t bytes = 0;
    std::sscanf(out.c_str(), "%ld %ld %ld %zu", &base, &r, &h, &bytes);
    rssIndex.push_back(Mb(r - base));
    program.push_back(Mb(base));
    peakIndex.push_back(Mb(h - base));
    processIndex.push_back(Mb(h));
  }
  const double x = payload > 0 ? 1 / payload : 0;
  std::printf(
      "GOAL-ROW|tvd-open-1m|%.2f s CPU (worst %.2f s CPU of %d), %.2f s wall (new process; the "
      "read %.0f ms)\n",
      MedianOf(cpu) / 1e3, *std::max_element(cpu.begin(), cpu.end()) / 1e3, kGoalRuns,
      MedianOf(wall) / 1e3, MedianOf(load));
  std::printf(
      "GOAL-ROW|memory-1m|%.2f x payload resident, %.2f x peak; with the index %.2f x resident, "
      "%.2f x peak (payload %.1f MB; resident and peak are what the open adds to the process, "
      "the program before the open %.2f x, the whole process's peak %.2f x)\n",
      MedianOf(rss) * x, MedianOf(peak) * x, MedianOf(rssIndex) * x, MedianOf(peakIndex) * x,
      payload, MedianOf(program) * x, MedianOf(processIndex) * x);
  return 0;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000)->Arg(1000000);
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
  b->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);
  b->DisplayAggregatesOnly(true);
}
BENCHMARK(BM_SaveSized)->Apply(Sizes);
BENCHMARK(BM_OpenProcess)->Apply(Sizes);

}  // namespace

// ---- memory per store ---------------------------------------------------------------

// The bytes glibc's allocator takes for a block of n bytes.
std::size_t Chunk(std::size_t n) {
  return n == 0 ? 0 : std::max<std::size_t>(32, (n + 8 + 15) & ~std::size_t{15});
}
template <class V>
std::size_t VecHeap(const V& v) {
  return Chunk(v.capacity() * sizeof(typename V::value_type));
}
std::size_t FlagHeap(const FigFlags& f) {
  return f.empty() ? 0 : Chunk(sizeof(std::size_t) + f.size());
}
std::size_t StrHeap(const FigString& s) {
  return s.size() > FigString::kInlineMax ? Chunk(s.size() + 1) : 0;
}

// Points taken from a reader's shared blocks take their own bytes there.
std::size_t PointHeap(const FigPoints& p) {
  if (p.InPool()) return p.capacity() * sizeof(tagBPOINT);
  return p.capacity() ? Chunk(8 + p.capacity() * sizeof(tagBPOINT)) : 0;
}

std::size_t Heap(const tagFIGPOLY& r) { return PointHeap(r.points) + FlagHeap(r.stretchFlags); }
std::size_t Heap(const tagFIGELLIPSE& r) { return VecHeap(r.points); }
std::size_t Heap(const tagFIGTEXT& r) { return StrHeap(r.attr.text); }
std::size_t Heap(const tagFIGCURVE& r) {
  return VecHeap(r.control) + FlagHeap(r.stretchFlags) + VecHeap(r.computed);
}
template <class T>
std::size_t Heap(const T&) {
  return 0;
}

template <class T>
void StoreRow(const char* name, const tv::CFigStore<T>& store, double payload, double* total) {
  std::size_t heap = 0, allocs = 0;
  for (const T& r : store) {
    const std::size_t h = Heap(r);
    heap += h;
    allocs += h ? 1 : 0;
  }
  const double recMb = static_cast<double>(store.Size()) * sizeof(T) / (1024.0 * 1024.0);
  const double heapMb = static_cast<double>(heap) / (1024.0 * 1024.0);
  *total += recMb + heapMb;
  std::printf("%-12s %9d %6zu %9.2f %9.2f %9zu %6.3f\n", name, store.Size(), sizeof(T), recMb,
              heapMb, allocs, payload > 0 ? (recMb + heapMb) / payload : 0.0);
}

// Opens the file and prints, per store, the records, the record size, the
// MB of the records and of what they own on the heap, the records owning
// heap blocks, and the share of the payload.
int Breakdown(const char* file) {
  const long base = StatusKb("VmRSS");
  const long baseAnon = StatusKb("RssAnon");
  const long baseFile = StatusKb("RssFile");
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::NativeIo io;
  if (!tv::LoadNativeDrawing(file, *doc, io).ok) return 1;
  const double payload = static_cast<double>(PayloadBytes(file)) / (1024.0 * 1024.0);
  const tv::CDrawDoc& d = *doc;
  // The segments are read from the polylines: what their numbers cost.
  const int segments = d.SegmentNumberCount();
  const double runsMb =
      static_cast<double>(d.m_SegmentRuns.capacity() * sizeof(tv::CDrawDoc::SegmentRun)) /
      (1024.0 * 1024.0);
  std::printf("payload %.2f MB, document %.2f MB resident, %d segments (numbers %.2f MB, %.3f x)\n",
              payload, Mb(StatusKb("VmRSS") - base), segments, runsMb,
              payload > 0 ? runsMb / payload : 0.0);
  std::printf("%-12s %9s %6s %9s %9s %9s %6s\n", "store", "records", "bytes", "rec_MB", "heap_MB",
              "heap_recs", "x");
  double total = 0;
  StoreRow("lines", d.m_Lines, payload, &total);
  StoreRow("polylines", d.m_Polylines, payload, &total);
  StoreRow("circles", d.m_Circles, payload, &total);
  StoreRow("ellipses", d.m_Ellipses, payload, &total);
  StoreRow("points", d.m_Marks, payload, &total);
  StoreRow("texts", d.m_Texts, payload, &total);
  StoreRow("hatches", d.m_Hatches, payload, &total);
  StoreRow("hatch edges", d.m_HatchEdges, payload, &total);
  StoreRow("curves", d.m_Curves, payload, &total);
  std::printf("total %.2f MB (%.3f x payload)\n", total, payload > 0 ? total / payload : 0.0);
  std::printf("resident growth: anonymous %.2f MB, file-backed %.2f MB\n",
              Mb(StatusKb("RssAnon") - baseAnon), Mb(StatusKb("RssFile") - baseFile));
  const struct mallinfo2 mi = ::mallinfo2();
  std::printf("heap: in use %.2f MB, free %.2f MB, mapped %.2f MB; huge pages %.2f MB\n",
              Mb(static_cast<long>(mi.uordblks / 1024)), Mb(static_cast<long>(mi.fordblks / 1024)),
              Mb(static_cast<long>(mi.hblkhd / 1024)), Mb(RollupKb("AnonHugePages")));
  // The spatial index, made by the first query of every kind; the peak is
  // what its build held at most besides.
  ResetPeak();
  const long beforeIndex = StatusKb("VmRSS");
  tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(*doc);
  std::vector<int> cand;
  for (const int kind : {FIG_LINE, FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE, FIG_POINT, FIG_TEXT,
                         FIG_DIM, FIG_ANGDIM, FIG_LEADER, FIG_BALLOON, FIG_HATCH, FIG_CURVE})
    index.Candidates(*doc, kind, tagBPOINT{0, 0}, 1, &cand);
  const double indexMb = Mb(StatusKb("VmRSS") - beforeIndex);
  const double buildPeakMb = Mb(StatusKb("VmHWM") - beforeIndex);
  std::printf("spatial index %.2f MB (%.3f x payload; arrays %.2f MB), its build's peak %.2f MB\n",
              indexMb, payload > 0 ? indexMb / payload : 0.0,
              static_cast<double>(index.MemoryBytes()) / (1024.0 * 1024.0), buildPeakMb);
  return 0;
}

int JwwBenchChild(const char* step, const char* file);  // bench_jww.cpp
int SxfMakeChild(const char* form, const char* count, const char* file, const char* native);
int SxfNativeChild(const char* in, const char* out);  // bench_sxf.cpp  // bench_sxf.cpp

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--open-child") == 0) return OpenChild(argv[2]);
  // --jww-child read|open FILE: one step on a Jw_cad drawing in this process.
  if (argc == 4 && std::strcmp(argv[1], "--jww-child") == 0) return JwwBenchChild(argv[2], argv[3]);
  // --sxf-make sfc|p21 N FILE [NATIVE]: an SXF drawing of N features (bench_sxf.cpp).
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--sxf-make") == 0)
    return SxfMakeChild(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
  // --sxf-native IN OUT: an SXF drawing saved in our own format.
  if (argc == 4 && std::strcmp(argv[1], "--sxf-native") == 0)
    return SxfNativeChild(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--open-index-child") == 0) return OpenIndexChild(argv[2]);
  // --breakdown FILE: memory per store of the opened file.
  if (argc == 3 && std::strcmp(argv[1], "--breakdown") == 0) return Breakdown(argv[2]);
  // --make N FILE: saves the drawing of N entities as FILE (for profiling).
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
    tv::NativeIo io;
    return tv::SaveNativeDrawing(*MakeDrawing(std::atoi(argv[2])), argv[3], io).ok ? 0 : 1;
  }
  // --goal-rows [FILE]: the table rows of the open and the memory at 1 M.
  if (argc >= 2 && std::strcmp(argv[1], "--goal-rows") == 0)
    return GoalRows(argc >= 3 ? argv[2] : nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
