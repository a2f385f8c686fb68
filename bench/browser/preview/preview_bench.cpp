// Preview reads: bytes per second, records per second and the bytes one
// preview document holds, per reader.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"

namespace {

// Counts the elements in use, not the reserved capacity, so the figure does not depend on how the
// vectors grew.
std::size_t DocBytes(const lm::PvDoc& d) {
  std::size_t n = sizeof d + d.lines.size() * sizeof(lm::PvLine) +
                  d.circs.size() * sizeof(lm::PvCirc) + d.textFmts.size() * sizeof(lm::PvTextFmt);
  for (const auto& p : d.polys) n += sizeof p + p.points.size() * sizeof(tagBPOINT);
  for (const auto& t : d.texts) n += sizeof t + t.text.size();
  return n;
}

void Report(benchmark::State& state, std::size_t fileBytes, const lm::PvDoc& doc) {
  // Called after the loop, when iterations() is the final count; the library divides these totals
  // by the measured time. The document size below is a plain value and no rate.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fileBytes));
  state.counters["records/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * doc.RecordCount()), benchmark::Counter::kIsRate);
  state.counters["doc_bytes"] = static_cast<double>(DocBytes(doc));
}

void BM_JwwPreview(benchmark::State& state) {
  const std::filesystem::path f = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / "Test7.jww";
  // Kept outside the loop because the report needs the records of the last document. Replacing the
  // previous document is part of each pass.
  lm::PvDoc last;
  for (auto _ : state) {
    last = lm::LoadPreview(f);
    benchmark::DoNotOptimize(last.lines.data());
  }
  Report(state, std::filesystem::file_size(f), last);
}
BENCHMARK(BM_JwwPreview);

// A DXF of 10 000 INSERTs of one block of 200 lines.
std::string InsertDxf() {
  // The block holds 200 upright lines, one at each x from 0 to 199 and running from y = 0 to y =
  // 5.
  std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n";
  for (int i = 0; i < 200; ++i)
    s += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) +
         "\n21\n5\n";
  s += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  // A hundred inserts make a row, 300 apart, with rows 10 apart, so the copies, 199 wide and 5
  // high, do not overlap. Insert 250 lands at (15000, 20).
  for (int i = 0; i < 10000; ++i)
    s += "0\nINSERT\n8\n0\n2\nB\n10\n" + std::to_string(i % 100 * 300) + "\n20\n" +
         std::to_string(i / 100 * 10) + "\n";
  s += "0\nENDSEC\n0\nEOF\n";
  return s;
}

void BM_DxfInserts(benchmark::State& state) {
  const std::string bytes = InsertDxf();
  lm::PvDoc last;
  for (auto _ : state) {
    lm::PvDoc doc;
    lm::ReadDxfPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            bytes.size());
    // Runs once the whole file is read, and is timed together with the reading.
    lm::FinishDxf(doc);
    benchmark::DoNotOptimize(doc.lines.data());
    // Moved, not copied, so that keeping the document adds little to the measured time.
    last = std::move(doc);
  }
  Report(state, bytes.size(), last);
}
BENCHMARK(BM_DxfInserts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
