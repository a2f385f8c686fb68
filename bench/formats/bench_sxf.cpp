// Reading and writing SXF drawings: 100 k features on the sheet, 10 k group
// sub-figures placed on the sheet, one solid fill with 500 holes, 1 M
// features on the sheet (its ratio to the 100 k case shows growth); the time
// of the whole read (library parse and conversion) and the peak resident
// memory of the process after it (ru_maxrss, kilobytes).  The files are
// written once through the library's write calls; the write case saves
// the drawing each of them reads into.  The second argument is the form:
// 1 ".sfc" (feature comments), 0 ".p21" (the AP202 instance graph, made
// by saving the drawing the ".sfc" gives), so both run side by side.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cad/formats/native_format.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/model/draw_doc.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"

namespace {

void WriteTables() {
  tv::SxfLayerRec layer;
  std::strcpy(layer.name, "L1");
  tv::SxfWriteTable(1, tv::SXF_TABLE_LAYER, &layer);
  tv::SxfColourRec colour;
  std::strcpy(colour.name, "red");
  tv::SxfWriteTable(1, tv::SXF_TABLE_COLOUR, &colour);
  tv::SxfLineTypeRec type;
  std::strcpy(type.name, "continuous");
  tv::SxfWriteTable(1, tv::SXF_TABLE_LINETYPE, &type);
  tv::SxfFontRec font;
  std::strcpy(font.name, "Gothic");
  tv::SxfWriteTable(1, tv::SXF_TABLE_FONT, &font);
}

bool Open(const std::filesystem::path& p) {
  char a[tv::SXF_HEADER_SIZE]{}, o[tv::SXF_HEADER_SIZE]{}, t3[tv::SXF_HEADER_SIZE]{},
      t4[tv::SXF_HEADER_SIZE]{};
  return tv::SXFopen_part21(p.c_str(), 1, 0.001, 0.001, 0, 2, 1, a, o, t3, t4) >= 0;
}

tv::SxfLineRec Line(int i) {
  tv::SxfLineRec l;
  l.x1 = (i % 1000) * 10.0;
  l.y1 = (i / 1000) * 10.0;
  l.x2 = l.x1 + 7;
  l.y2 = l.y1 + 3;
  return l;
}

// kind 0: 100 k features (or `features`); 1: 10 k groups; 2: a fill with
// 500 holes; 3: 1 M features.
bool MakeFile(const std::filesystem::path& p, int kind, int features = 0) {
  if (!Open(p)) return false;
  WriteTables();
  tv::SxfSheetRec sheet;
  std::strcpy(sheet.name, "S");
  sheet.size = 9;
  sheet.width = 20000;
  sheet.height = 20000;
  if (kind == 0 || kind == 3) {
    tv::SxfWriteAssemblyName(1, tv::SXF_ASM_SHEET, &sheet);
    if (features <= 0) features = kind == 0 ? 100000 : 1000000;
    for (int i = 0; i < features; ++i) {
      if (i % 4 == 3) {
        tv::SxfCircleRec c;
        c.cx = (i % 1000) * 10.0;
        c.cy = (i / 1000) * 10.0;
        c.radius = 4;
        tv::SxfWriteNextFeature(1, "CIRCLE", &c);
      } else {
        const tv::SxfLineRec l = Line(i);
        tv::SxfWriteNextFeature(1, "LINE", &l);
      }
    }
  } else if (kind == 1) {
    for (int g = 0; g < 10000; ++g) {
      tv::SxfSubfigRec s;
      std::snprintf(s.name, sizeof s.name, "G%d", g);
      s.kind = 3;
      tv::SxfWriteAssemblyName(1, tv::SXF_ASM_SUBFIG, &s);
      for (int i = 0; i < 3; ++i) {
        const tv::SxfLineRec l = Line(i);
        tv::SxfWriteNextFeature(1, "LINE", &l);
      }
    }
    tv::SxfWriteAssemblyName(1, tv::SXF_ASM_SHEET, &sheet);
    for (int g = 0; g < 10000; ++g) {
      tv::SxfSfigLocateRec loc;
      std::snprintf(loc.name, sizeof loc.name, "G%d", g);
      loc.x = (g % 100) * 20.0;
      loc.y = (g / 100) * 20.0;
      tv::SxfWriteNextFeature(1, "SFIG_LOCATE", &loc);
    }
  } else {
    tv::SxfCurveRec curve;
    curve.visible = 0;
    tv::SxfWriteAssemblyName(1, tv::SXF_ASM_CURVE, &curve);
    tv::SxfPolylineRec outer;
    outer.count = 5;
    outer.xs = {0, 5000, 5000, 0, 0};
    outer.ys = {0, 0, 5000, 5000, 0};
    tv::SxfWriteNextFeature(1, "POLYLINE", &outer);
    tv::SxfFillColourRec fill;
    fill.boundary = 1;
    for (int h = 0; h < 500; ++h) {
      tv::SxfWriteAssemblyName(1, tv::SXF_ASM_CURVE, &curve);
      tv::SxfArcRec hole;
      hole.cx = 100 + (h % 25) * 200.0;
      hole.cy = 100 + (h / 25) * 200.0;
      hole.radius = 50;
      hole.end = 360;
      tv::SxfWriteNextFeature(1, "ARC", &hole);
      fill.holes.push_back(h + 2);
    }
    fill.holeCount = 500;
    tv::SxfWriteAssemblyName(1, tv::SXF_ASM_SHEET, &sheet);
    tv::SxfWriteNextFeature(1, "FILL_AREA_STYLE_COLOUR", &fill);
  }
  return tv::SXFclose_part21() >= 0;
}

// The file of a case in the form asked for.
bool MakeFileAs(const std::filesystem::path& dir, int kind, int form, std::filesystem::path* out) {
  const auto sfc = dir / "bench.sfc";
  if (!MakeFile(sfc, kind)) return false;
  *out = sfc;
  if (form == 1) return true;
  tv::CDrawDoc doc;
  doc.ResetDocumentState(true);
  if (tv::ReadSxfInto(doc, sfc, 1, {}, {}).status != 0) return false;
  // The free 20 m sheet has no paper of ours; the saved drawing takes A0.
  doc.m_nPaper = 0;
  *out = dir / "bench.p21";
  return tv::WriteSxfTo(doc, *out, 0, {}, {}).status == 0;
}

void BM_SxfRead(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int form = static_cast<int>(state.range(1));
  cw::TempDir dir;
  if (!dir.Create("sxfbench")) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::path path;
  if (!MakeFileAs(dir.Path(), kind, form, &path)) {
    state.SkipWithError("the file could not be written");
    return;
  }
  for (auto _ : state) {
    tv::CDrawDoc doc;
    doc.ResetDocumentState(true);
    const tv::SxfReadResult r = tv::ReadSxfInto(doc, path, form, {}, {});
    if (r.status != 0) {
      state.SkipWithError("the read failed");
      return;
    }
    benchmark::DoNotOptimize(doc.m_Lines.Size());
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SxfRead)
    ->ArgNames({"features100k_groups10k_holes500_features1m", "sfc"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SxfWrite(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int form = static_cast<int>(state.range(1));
  cw::TempDir dir;
  if (!dir.Create("sxfbench")) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto source = dir.Path() / "source.sfc";
  const auto target = dir.Path() / (form == 1 ? "bench.sfc" : "bench.p21");
  tv::CDrawDoc doc;
  doc.ResetDocumentState(true);
  if (!MakeFile(source, kind) || tv::ReadSxfInto(doc, source, 1, {}, {}).status != 0) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  for (auto _ : state) {
    const tv::SxfWriteResult r = tv::WriteSxfTo(doc, target, form, {}, {});
    if (r.status != 0) {
      state.SkipWithError("the write failed");
      return;
    }
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(target));
}
BENCHMARK(BM_SxfWrite)
    ->ArgNames({"features100k_groups10k_holes500_features1m", "sfc"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// --sxf-native IN OUT: the SXF drawing IN (".sfc" or ".p21") read and saved
// in our own format as OUT (to compare readers).
int SxfNativeChild(const char* in, const char* out) {
  tv::CDrawDoc doc;
  doc.ResetDocumentState(true);
  const bool sfc = std::filesystem::path(in).extension() == ".sfc";
  const tv::SxfReadResult r = tv::ReadSxfInto(doc, in, sfc ? 1 : 0, {}, {});
  std::printf("status %d %s\n%s\n", r.status, r.message.c_str(), r.leftOut.c_str());
  for (const std::string& l : r.log) std::printf("log %s\n", l.c_str());
  if (r.status != 0) return 1;
  tv::NativeIo io;
  return tv::SaveNativeDrawing(doc, out, io).ok ? 0 : 1;
}

// --sxf-make sfc|p21 N FILE [NATIVE]: the drawing of N features on the sheet (the
// 100 k and 1 M cases above at those sizes) as FILE, for the whole-process
// benchmarks; prints "payload BYTES", the size of the "Contents" stream of
// the same drawing saved in our own format (kept as NATIVE when given).
int SxfMakeChild(const char* form, const char* count, const char* file, const char* nativeFile) {
  const int features = std::atoi(count);
  const bool sfc = std::strcmp(form, "sfc") == 0;
  if (features <= 0 || (!sfc && std::strcmp(form, "p21") != 0)) return 2;
  cw::TempDir dir;
  if (!dir.Create("sxfmake")) return 1;
  const auto made = dir.Path() / "bench.sfc";
  if (!MakeFile(made, 0, features)) return 1;
  tv::CDrawDoc doc;
  doc.ResetDocumentState(true);
  if (tv::ReadSxfInto(doc, made, 1, {}, {}).status != 0) return 1;
  std::error_code ec;
  if (sfc) {
    std::filesystem::copy_file(made, file, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return 1;
  } else {
    // As MakeFileAs: the free sheet saved on A0.
    doc.m_nPaper = 0;
    if (tv::WriteSxfTo(doc, file, 0, {}, {}).status != 0) return 1;
  }
  const std::filesystem::path native =
      nativeFile ? std::filesystem::path(nativeFile) : dir.Path() / "payload.tvd";
  tv::NativeIo io;
  if (!tv::SaveNativeDrawing(doc, native, io).ok) return 1;
  cw::CompoundEntry e;
  const cw::CompoundStorage root = cw::OpenCompoundFile(native);
  if (!root.valid() || !root.Find(cw::kContentsStreamName, &e)) return 1;
  std::printf("payload %llu\n", static_cast<unsigned long long>(e.size));
  return 0;
}
