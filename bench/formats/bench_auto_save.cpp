// The automatic save the user waits for at a command start: a drawing of
// 100 k and 1 M entities written as the automatic copy (atomic write,
// no backup) over the copy of the previous run.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "cad/formats/auto_save.h"
#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"

namespace {

// Half lines, a quarter circles and arcs, a quarter points.
std::unique_ptr<tv::CDrawDoc> MakeAutoSaveDrawing(int entities) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::CDrawDoc& d = *doc;
  for (int i = 0; i < entities; ++i) {
    const double x = (i % 1000) * 10.0;
    const double y = (i / 1000) * 10.0;
    const int k = i % 4;
    if (k < 2) {
      tagBLINE l{{x, y}, {x + 7, y + 3}};
      d.AppendLineGeom(&l, 0);
    } else if (k == 2) {
      tagBCIRC c{x, y, 4, 0.0, i % 8 == 2 ? 360.0 : 120.0};
      d.AppendCircleGeom(0, &c);
    } else {
      tagBPOINT p{x, y};
      d.AppendMarkGeom(&p, 0);
    }
  }
  d.SetModifiedFlag(true);
  return doc;
}

void BM_AutoSave(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  auto doc = MakeAutoSaveDrawing(entities);
  cw::TempDir dir;
  if (!dir.Create("autosave")) {
    state.SkipWithError("no temporary folder");
    return;
  }
  tv::DocFileApp app;
  app.backupFolder = dir.Path().string() + "/";
  app.autoSavePath = tv::AutoSaveName(app.backupFolder, 1);
  app.keepBackup = 1;  // suspended by the automatic save
  for (auto _ : state) {
    if (!tv::AutoSave(*doc, app)) {
      state.SkipWithError("the automatic save failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * entities);
}
BENCHMARK(BM_AutoSave)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
