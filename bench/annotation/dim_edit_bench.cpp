// 補助線の伸縮 on 5 000 linear dimensions: every extension line stretched
// to one position (old records logged deleted, new ones added, one undo
// step), then the undo of that step.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_line_edit_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"

namespace {

// Times stretching the extension lines of a grid of dimensions together with undoing that stretch.
// Each pass builds a fresh Rig with the timer stopped; its constructor fills the document and
// keeps what AppendDim returned for each dimension in dims, which is then handed to the edit
// command.
constexpr int kDims = 5000;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;
  std::vector<int> dims;

  Rig() {
    doc.EnsureStandardTextFormats();
    dims.reserve(kDims);
    for (int i = 0; i < kDims; ++i) {
      // A hundred to a row: i = 250 gives x = 50 * 40 = 2000 and y = 2 * 30 = 60. Each dimension
      // is 30 wide, so neighbours in a row stay 10 apart.
      const double x = (i % 100) * 40.0, y = (i / 100) * 30.0;
      tagFIGDIM d;
      FigInitDim(&d);
      d.head.state = 1;
      d.dimKind = DIM_LINEAR;
      d.dimLine = {{x, y + 20}, {x + 30, y + 20}};
      for (int e = 0; e < 2; ++e) {
        const double ex = x + 30.0 * e;
        d.endGiven[e] = d.extShown[e] = 1;
        d.endPoint[e] = {ex, y};
        d.extLine[e] = {{ex, y + 1}, {ex, y + 22}};
        d.arrowSet[e] = 1;
        d.arrowPos[e] = {ex, y + 20};
      }
      d.textKind = DIM_TEXT_COMPOSED;
      d.value = "30";
      FigDimBuildText(&d);
      d.text.pos = {x + 15, y + 21};
      dims.push_back(doc.AppendDim(&d, true));
    }
  }
};

void BM_StretchExtensionLines(benchmark::State& state) {
  int changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    state.ResumeTiming();
    // The top row has y = 1470 and its extension lines end at 1492, so the target y of 5000 lies
    // beyond all of them.
    changed = rig->session.dimLineEditCommands->StretchExtLinesTo({0, 5000}, rig->dims);
    rig->doc.UndoStep(false);
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["changed"] = changed;
}
BENCHMARK(BM_StretchExtensionLines)->Unit(benchmark::kMillisecond);

}  // namespace
