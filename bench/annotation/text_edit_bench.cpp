// 文字サイズ変更 on 10 000 texts picked by one range: the area selection
// of the texts and the apply engine giving each a new format (old records
// logged deleted, new ones added, one undo step), then the undo of that
// step.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "cad/annotation/text_edit_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"

namespace {

// Times a bulk text format change and, in a second benchmark, its undo alone. Both start each pass
// from a new Rig filled with texts of random format, alignment, position and angle, and set the
// wanted format in the rig's options. SelectInArea must come before ApplyToPicked, which works on
// what is picked.
constexpr int kTexts = 10000;

struct Rig {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession session{{host, settings}};
  tv::CDrawDoc& doc = session.doc;

  Rig() {
    doc.EnsureStandardTextFormats();
    std::mt19937_64 rng(145);
    std::uniform_real_distribution<double> pos(0, 400), ang(0, 360);
    std::uniform_int_distribution<int> code(0, 8), format(0, 4);
    for (int i = 0; i < kTexts; ++i) {
      tagFIGTEXT t;
      FigInitText(&t);
      t.head.state = 1;
      // Formats are drawn from 0 to 4, so the format 7 set in the options differs from every
      // text's starting one.
      t.attr.format = static_cast<std::uint8_t>(format(rng));
      TextAttrSetAlignCode(code(rng), &t.attr);
      t.attr.pos = {pos(rng), pos(rng)};
      t.attr.angle = ang(rng);
      doc.AppendText("\x95\xb6\x8e\x9a TEXT 123", &t);
    }
  }
};

void BM_ChangeTextSizeByRange(benchmark::State& state) {
  int changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    rig->settings.options.nTextFormat = 7;
    state.ResumeTiming();
    // Text positions lie within 0 to 400 on both axes, so this window encloses them all with 50 to
    // spare.
    const tagBPOINT c1{-50, -50}, c2{450, 450};
    rig->session.selection.SelectInArea(FIG_TEXT, &c1, &c2);
    changed = rig->session.textEditCommands->ApplyToPicked(tv::ID_CHANGE_TEXT_SIZE);
    // The rig is destroyed here, with the timer stopped, so tearing down the document is not
    // counted.
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
  state.counters["changed"] = changed;
}
BENCHMARK(BM_ChangeTextSizeByRange)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoTextSizeChange(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    rig->settings.options.nTextFormat = 7;
    const tagBPOINT c1{-50, -50}, c2{450, 450};
    rig->session.selection.SelectInArea(FIG_TEXT, &c1, &c2);
    rig->session.textEditCommands->ApplyToPicked(tv::ID_CHANGE_TEXT_SIZE);
    state.ResumeTiming();
    // The only timed call: the selection and the change that it reverts were done while the timer
    // was stopped.
    rig->doc.UndoStep(false);
    state.PauseTiming();
    rig.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoTextSizeChange)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
