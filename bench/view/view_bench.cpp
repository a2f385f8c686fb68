// One wheel zoom step of the drawing view over a drawing of 100 000
// entities: the window step, the redraw into the backing image and the
// blit to the widget (offscreen platform); one mouse move with the rubber
// line of the two-point line over 100 000 and 1 000 000 entities; the redraw
// of 100 000 and 1 000 000 lines lying on the paper at a visible length.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdint>
#include <memory>

#include "cad/shell/view/draw_view.h"

namespace {

using namespace tv;

QApplication* App() {
  static QApplication* app = [] {
    // Another benchmark of the program may have made it already.
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return a;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "bench_view";
    static char* argv[] = {arg0, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

// 90 000 short lines in a lattice over the A3 paper and 10 000 circles.
struct Fixture {
  std::unique_ptr<CDrawView> view;
  explicit Fixture(int entities) {
    App();
    DrawViewConfig c;
    c.background = 0xFFFFFF;
    view = std::make_unique<CDrawView>(c);
    view->resize(1600, 1000);
    view->show();
    QApplication::processEvents();
    CDrawDoc& doc = view->Doc();
    const int circles = entities / 10, lines = entities - circles;
    for (int i = 0; i < lines; ++i) {
      const double x = 10 + (i % 300) * 1.3, y = 10 + (i / 300) * 0.9;
      tagBLINE l{{x, y}, {x + 1.1, y + 0.7}};
      doc.AppendLineGeom(&l, 0);
    }
    for (int i = 0; i < circles; ++i) {
      tagBCIRC cc{12 + (i % 100) * 4.0, 12 + (i / 100) * 2.7, 1.2, 0, 360};
      doc.AppendCircleGeom(0, &cc);
    }
    view->RefreshView();
    view->RedrawBacking();
  }
};

void WheelStep(CDrawView* v, bool in) {
  QWidget* c = v->Canvas();
  const QPoint at(c->width() / 3, c->height() / 2);
  v->OnMouseWheel(Qt::NoModifier, c->mapToGlobal(at), in ? -120 : 120);
  c->repaint();  // redraw into the backing image and one blit
}

void BM_WheelZoomStep(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  bool in = true;
  int steps = 0;
  for (auto _ : state) {
    WheelStep(f.view.get(), in);
    if (++steps % 2 == 0) in = !in;
  }
  state.SetLabel("windows of 1/2, 1/4, 1/2 and 1 paper in turn");
}
BENCHMARK(BM_WheelZoomStep)->Arg(100000)->Unit(benchmark::kMillisecond);

// The redraw alone (the whole paper shown).
void BM_RedrawBacking(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.view->RedrawBacking());
}
BENCHMARK(BM_RedrawBacking)->Arg(100000)->Unit(benchmark::kMillisecond);

// The redraw of lines lying on the paper at a visible length (5 to 40 mm,
// every direction, seven colours): what redraw_bench.py times in the
// running program, here in process.
struct VisibleLines {
  std::unique_ptr<CDrawView> view;
  explicit VisibleLines(int lines) {
    App();
    DrawViewConfig c;
    c.background = 0xFFFFFF;
    view = std::make_unique<CDrawView>(c);
    view->resize(1600, 1000);
    view->show();
    QApplication::processEvents();
    CDrawDoc& doc = view->Doc();
    std::uint64_t seed = 1;
    auto unit = [&seed] {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < lines; ++i) {
      const double x = 20 + 380 * unit(), y = 20 + 257 * unit();
      const double a = 6.283185307179586 * unit(), len = 5 + 35 * unit();
      tagBLINE l{{x, y}, {x + len * std::cos(a), y + len * std::sin(a)}};
      doc.AppendLineGeom(&l, 0);
      doc.m_Lines[doc.m_Lines.Count() - 1].head.color = static_cast<std::uint8_t>(1 + i % 7);
    }
    view->RefreshView();
    view->RedrawBacking();
  }
};

void BM_RedrawVisibleLines(benchmark::State& state) {
  VisibleLines f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.view->RedrawBacking());
  state.SetLabel("every line on the paper, 5 to 40 mm");
}
BENCHMARK(BM_RedrawVisibleLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The blit alone (a repaint whose picture is current).
void BM_Blit(benchmark::State& state) {
  Fixture f(1000);
  for (auto _ : state) f.view->Canvas()->repaint();
}
BENCHMARK(BM_Blit)->Unit(benchmark::kMillisecond);

// One mouse move of the two-point line: the snap of the rubber point, the
// rubber line erased and drawn again in the backing image, and one blit.
void BM_RubberLineMove(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  DrawSession& s = f.view->Session();
  s.engine.nCommand = ID_TWO_POINT_LINE;
  s.engine.State().dragMode = 14;
  s.engine.State().dragBasePoint = {100, 100};
  QWidget* c = f.view->Canvas();
  int i = 0;
  for (auto _ : state) {
    const QPointF at(c->width() / 3 + (i % 40) * 7, c->height() / 2 + (i % 30) * 5);
    ++i;
    QMouseEvent e(QEvent::MouseMove, at, c->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    f.view->CanvasMouseMove(&e);
    c->repaint();
  }
  state.SetLabel("snap + preview + blit per move");
}
BENCHMARK(BM_RubberLineMove)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  App();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
