// The split display's repaint in the drawing view (offscreen platform):
// the 16 tiles drawn into the backing image with their labels, in the
// layer split, the group split and the partial-drawing split, over 100 000
// and 1 000 000 lines and circles on all 256 layers and 20 partial
// drawings.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "cad/shell/view/draw_view.h"

namespace {

using namespace tv;

QApplication* SplitApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "bench_view";
  static char* argv[] = {arg0, nullptr};
  return new QApplication(argc, argv);
}

std::unique_ptr<CDrawView> MakeSplitView(int entities) {
  SplitApp();
  DrawViewConfig c;
  c.background = 0x000000;
  auto view = std::make_unique<CDrawView>(c);
  view->resize(1600, 1000);
  view->show();
  QApplication::processEvents();
  CDrawDoc& doc = view->Doc();
  while (doc.m_Subfigs.Count() < 20) doc.AppendNamedSubfig(nullptr);
  for (int i = 0; i < entities; ++i) {
    const double x = 10 + (i % 300) * 1.3, y = 10 + (i / 300 % 300) * 0.9;
    tagFIGHEADS* head;
    if (i % 10 == 9) {
      tagBCIRC cc{x, y, 1.2, 0, 360};
      head = &doc.m_Circles[doc.AppendCircleGeom(0, &cc)].head;
    } else {
      tagBLINE l{{x, y}, {x + 1.1, y + 0.7}};
      head = &doc.m_Lines[doc.AppendLineGeom(&l, 0)].head;
    }
    head->layer = static_cast<std::uint8_t>(i % 256);
    head->color = static_cast<std::uint8_t>(1 + i % 8);
    head->subfig = i % 20;
  }
  return view;
}

void BM_SplitViewRepaint(benchmark::State& state) {
  auto view = MakeSplitView(static_cast<int>(state.range(0)));
  const int mode = static_cast<int>(state.range(1));
  view->Session().docCommands.Dispatch(mode == 1 ? 33000u : mode == 2 ? 33100u : 33435u);
  if (view->SplitModeShown() != mode) state.SkipWithError("the split display did not start");
  for (auto _ : state) benchmark::DoNotOptimize(view->RedrawBacking());
}
BENCHMARK(BM_SplitViewRepaint)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 3}})
    ->ArgNames({"entities", "mode"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
