// The figure text file: 1 M mixed entities (lines, circles and arcs,
// polylines, texts) written to bytes and read back into a new drawing,
// reported in MB/s; python3-ezdxf writes and reads a DXF of the same
// entities in the same run (ezdxf_pt_peer.py) and the ratio is printed.
// A 10 k-entity part read as a drag outline stands for the per-frame cost
// of the part that follows the cursor.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"
#include "peer_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times figure text writing and reading on drawings filled with repeatable random entities. Fill
// adds the entities to a drawing and can list the same ones for the peer process, and All then
// selects them by index, so it has to run after Fill. The large benchmark times one write and one
// read, then runs the peer on the listed entities and reports both. The drag benchmark writes its
// text once and times only the repeated reads.
double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// n mixed entities; the peer's list of the same when `peer` is given.
void Fill(tv::CDrawDoc& doc, int n, std::ofstream* peer) {
  // The constant seed makes repeated runs of one build draw the same entities.
  std::mt19937_64 rng(38);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < n; ++i) {
    const double px = 1000 * u(rng), py = 1000 * u(rng);
    // Twenty consecutive entities form one cycle: ten lines, three full circles, two arcs, three
    // polylines and two texts. A million entities thus start as 500 000 lines, 250 000 circles and
    // arcs, 150 000 polylines and 100 000 texts.
    const int pick = i % 20;
    if (pick < 10) {
      const tagBLINE l{{px, py}, {px + 50 * u(rng), py + 50 * u(rng)}};
      doc.AppendLineGeom(&l, 0);
      if (peer) *peer << "L " << l.p1.x << ' ' << l.p1.y << ' ' << l.p2.x << ' ' << l.p2.y << '\n';
    } else if (pick < 15) {
      // Values in braces are evaluated left to right, so the random draws keep their order. Picks
      // 10 to 12 give full circles and draw only a radius; 13 and 14 also draw a start angle and a
      // sweep of 10 to 310 degrees.
      const tagBCIRC c{px, py, 1 + 20 * u(rng), pick < 13 ? 0.0 : 360 * u(rng),
                       pick < 13 ? 360.0 : 10 + 300 * u(rng)};
      doc.AppendCircleGeom(0, &c);
      if (peer)
        *peer << "C " << c.cx << ' ' << c.cy << ' ' << c.r << ' ' << c.start << ' ' << c.sweep
              << '\n';
    } else if (pick < 18) {
      tagFIGPOLY p;
      doc.FillFigHead(&p.head);
      p.firstSegment = -1;
      std::vector<tagBPOINT> pts;
      for (int k = 0; k < 4; ++k) pts.push_back({px + 10 * k, py + 20 * u(rng)});
      const int idx = doc.AppendPolyline(4, &p, pts.data());
      // The drawing's polyline is exploded, while the peer still gets its four points as one W
      // record.
      doc.ExplodePolyline(idx);
      if (peer) {
        *peer << 'W';
        for (auto& q : pts) *peer << ' ' << q.x << ' ' << q.y;
        *peer << '\n';
      }
    } else {
      const tagBPOINT at{px, py};
      doc.AppendTextAt(0, "TEXT", 0, 0, &at);
      if (peer) *peer << "T " << px << ' ' << py << " 2.5 TEXT\n";
    }
  }
}

tv::FigureSelection All(tv::CDrawDoc& doc) {
  tv::FigureSelection s;
  for (int i = 0; i < doc.m_Lines.Size(); ++i) s.lines.push_back(i);
  for (int i = 0; i < doc.m_Circles.Size(); ++i) s.circles.push_back(i);
  for (int i = 0; i < doc.m_Polylines.Size(); ++i) s.polylines.push_back(i);
  for (int i = 0; i < doc.m_Texts.Size(); ++i) s.texts.push_back(i);
  return s;
}

void BM_FigureTextWriteRead1M(benchmark::State& state) {
  const int n = 1000000;
  const fs::path dir = fs::temp_directory_path() / ("cw_bench_pt_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path list = dir / "entities.txt";
  tv::CDrawDoc doc;
  {
    // The block closes the list, and so flushes it, before the peer process opens it.
    std::ofstream peer(list);
    // 17 significant digits are enough for a double to survive the trip through text unchanged.
    peer.precision(17);
    Fill(doc, n, &peer);
  }
  const tv::FigureSelection sel = All(doc);
  double writeS = 0, readS = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    auto t0 = Clock::now();
    tv::WriteFigureText(doc, sel, {}, &out);
    // The times are assigned, not summed, which fits the single iteration this benchmark is
    // registered with.
    writeS = Seconds(t0);
    bytes = out.size();
    tv::CDrawDoc back;
    tv::FigureReadOptions o;
    o.mode = tv::FIGTEXT_READ_NO_UNDO;
    // The clock restarts here so that constructing the empty drawing is not counted as reading.
    t0 = Clock::now();
    tv::ReadFigureTextBytes(out, back, o);
    readS = Seconds(t0);
    benchmark::DoNotOptimize(back.m_Lines.Size());
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  state.counters["write_MBps"] = writeS > 0 ? mb / writeS : 0;
  state.counters["read_MBps"] = readS > 0 ? mb / readS : 0;
  state.counters["ours_s"] = writeS + readS;
  std::printf("figure text: %.1f MB, write %.2f s (%.1f MB/s), read %.2f s (%.1f MB/s)\n", mb,
              writeS, mb / writeS, readS, mb / readS);

  const std::optional<std::string> peer = benchpeer::RunPeerProcess(
      {CW_PYTHON, CW_PT_PEER_SCRIPT, list.string(), (dir / "same.dxf").string()});
  double pw = 0, pr = 0, pbytes = 0;
  // The peer has to print write seconds, read seconds and bytes, in that order. With fewer than
  // three numbers the comparison is left out and only the label tells of it.
  if (peer && std::sscanf(peer->c_str(), "%lf %lf %lf", &pw, &pr, &pbytes) == 3) {
    state.counters["ezdxf_s"] = pw + pr;
    state.counters["ezdxf_over_ours"] = (pw + pr) / (writeS + readS);
    std::printf(
        "ezdxf DXF: %.1f MB, write %.2f s (%.1f MB/s), read %.2f s (%.1f MB/s); "
        "ezdxf time / ours %.1f\n",
        pbytes / 1e6, pw, pbytes / 1e6 / pw, pr, pbytes / 1e6 / pr, (pw + pr) / (writeS + readS));
  } else {
    state.SetLabel("ezdxf peer did not run");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FigureTextWriteRead1M)->Iterations(1)->Unit(benchmark::kSecond);

// A 10 k-entity part read as the drag outline, once per frame.
void BM_FigureTextDragOutline10k(benchmark::State& state) {
  tv::CDrawDoc doc;
  Fill(doc, 10000, nullptr);
  std::string bytes;
  tv::WriteFigureText(doc, All(doc), {}, &bytes);
  tv::CDrawDoc target;
  tv::FigureReadOptions o;
  o.mode = tv::FIGTEXT_READ_DRAG;
  for (auto _ : state) {
    // Emptying both lists keeps the figures of one frame out of the next.
    target.m_TempLines.clear();
    target.m_TempCircles.clear();
    tv::ReadFigureTextBytes(bytes, target, o);
    benchmark::DoNotOptimize(target.m_TempLines.size());
  }
}
BENCHMARK(BM_FigureTextDragOutline10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
