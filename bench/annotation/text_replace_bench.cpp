// Variable replacement over a title-block sized drawing: 1 000 keys of a
// list over 10 000 texts, a tenth of which name a key, in the three list
// forms (whole-text percent keys, CSV cells, keys inside texts), each run
// on a fresh copy of the drawing as the command runs it (one undo step).

#include <benchmark/benchmark.h>

#include <string>

#include "cad/annotation/text_replace.h"
#include "cad/model/draw_doc.h"

namespace {

constexpr int kKeys = 1000;
constexpr int kTexts = 10000;

// The texts: every tenth names key (i / 10) % kKeys in the list's form.
void FillTexts(tv::CDrawDoc& d, tv::TextListForm form) {
  for (int i = 0; i < kTexts; ++i) {
    std::string t = "text " + std::to_string(i);
    if (i % 10 == 0) {
      const int k = (i / 10) % kKeys;
      switch (form) {
        case tv::TextListForm::Percent:
          t = "%KEY" + std::to_string(k) + "%";
          break;
        case tv::TextListForm::Csv:
          t = "$" + tv::TextColumnLetters(k % 40) + "$" + std::to_string(k / 40 + 1);
          break;
        case tv::TextListForm::Quoted:
          t = "No. K" + std::to_string(k) + "-A";
          break;
      }
    }
    const tagBPOINT p{static_cast<double>(i % 100) * 10, static_cast<double>(i / 100) * 10};
    d.AppendTextAt(0, t.c_str(), 0, 0, &p);
  }
}

std::string List(tv::TextListForm form) {
  std::string s;
  switch (form) {
    case tv::TextListForm::Percent:
      for (int k = 0; k < kKeys; ++k)
        s += "%KEY" + std::to_string(k) + "%=value " + std::to_string(k) + "\r\n";
      break;
    case tv::TextListForm::Csv:
      for (int row = 0; row < kKeys / 40; ++row) {
        for (int c = 0; c < 40; ++c) s += (c ? "," : "") + std::string("cell") + std::to_string(c);
        s += "\r\n";
      }
      break;
    case tv::TextListForm::Quoted:
      for (int k = 0; k < kKeys; ++k)
        s += "\"K" + std::to_string(k) + "-A\"=V" + std::to_string(k) + "\r\n";
      break;
  }
  return s;
}

void BM_ReplaceVariables(benchmark::State& state) {
  const auto form = static_cast<tv::TextListForm>(state.range(0));
  const std::string list = List(form);
  for (auto _ : state) {
    state.PauseTiming();
    tv::CDrawDoc doc;
    FillTexts(doc, form);
    state.ResumeTiming();
    const tv::TextReplaceResult r = tv::TextReplaceVariables(doc, list, {});
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(form == tv::TextListForm::Percent ? "percent"
                 : form == tv::TextListForm::Csv   ? "csv"
                                                   : "quoted");
}
BENCHMARK(BM_ReplaceVariables)
    ->Arg(static_cast<int>(tv::TextListForm::Percent))
    ->Arg(static_cast<int>(tv::TextListForm::Csv))
    ->Arg(static_cast<int>(tv::TextListForm::Quoted))
    ->Unit(benchmark::kMillisecond);

}  // namespace
