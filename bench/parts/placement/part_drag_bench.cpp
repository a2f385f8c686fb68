// The frame of a part drag: the drag figures of a 10 k-line part (as the
// figure text reader leaves them, in file coordinates) mapped through the
// placement and drawn at the cursor, as the view does on every mouse move.
// Arg 0: factors 1 and no rotation; 1: factors 2 and 1 turned by 30 degrees
// from the bottom right corner.  BM_PartDragFrame draws into a 1600 x 1000
// raster; BM_PartDragMap into a device that draws nothing (the placement
// and the drawing context alone).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <memory>
#include <random>

#include "cad/engine/draw_context.h"
#include "cad/engine/selection.h"
#include "cad/engine/temp_figures.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "cad/parts/part_place_commands.h"
#include "cad/session/draw_session.h"

namespace {

constexpr int kPartLines = 10000;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  tv::TempFigures& temps = session.selection.temps;
  tagLINETYPE types[15]{};
  tv::DrawContext dc;

  explicit Rig(int variant) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(0, 300), dir(-8, 8);
    for (int i = 0; i < kPartLines; ++i) {
      const tagBPOINT p{pos(rng), pos(rng)};
      doc.m_TempLines.push_back({p, {p.x + dir(rng), p.y + dir(rng)}});
    }
    tv::ResetPlacementSettings(settings.part);
    session.partPlaceCommands->Placer().Scale = 1;
    session.partPlaceCommands->Placer().NamedPoints = {-8, 308, -8, 308};
    if (variant == 1) {
      settings.part.PartXFactor = 2;
      settings.part.PartYFactor = 1;
      settings.part.PartAngle = 30;
      settings.part.PartRefPosition = 8;
    }
    DcInit(&dc, types, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1600, 1000);
    DcSetWorldWindow(&dc, 0, 0, 1000, 625);
    DcFitWindow(&dc, nullptr);
    temps.SetContext(&dc);
    session.partPlaceCommands->RefreshDrag();
  }

  // One mouse move: the cursor, then the figures drawn around it.
  void Frame(int i) {
    temps.placement.point = {400.0 + (i % 200), 300.0 + (i % 100)};
    temps.SetupPartPlacement();
    temps.DrawTempFiguresAsPart();
  }
};

void BM_PartDragFrame(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  QImage image(1600, 1000, QImage::Format_RGB32);
  image.fill(Qt::white);
  tv::ImageDevice dev(&image);
  DcPushDC(&rig.dc, &dev);
  DcSelectThinPen(&rig.dc, 0);
  int i = 0;
  for (auto _ : state) rig.Frame(i++);
  DcPopDC(&rig.dc);
  state.SetItemsProcessed(state.iterations() * kPartLines);
}
BENCHMARK(BM_PartDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PartDragMap(benchmark::State& state) {
  Rig rig(static_cast<int>(state.range(0)));
  tv::NullDevice dev;
  DcPushDC(&rig.dc, &dev);
  int i = 0;
  for (auto _ : state) rig.Frame(i++);
  DcPopDC(&rig.dc);
  state.SetItemsProcessed(state.iterations() * kPartLines);
}
BENCHMARK(BM_PartDragMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qargc = 1;
  QGuiApplication app(qargc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
