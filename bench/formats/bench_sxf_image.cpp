// Painting the scanned-plan image: an A0 sheet at 400 dpi (18724 x 13244
// pixels) on a 1600 x 1000 view, fitted and at one picture pixel per
// device pixel, the first paint (sampling) and the repeat (the kept
// samples), with the peak resident size.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/formats/sxf/sxf_image.h"

namespace {

long PeakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

tagSXFIMAGE& A0() {
  static tagSXFIMAGE img = [] {
    tagSXFIMAGE i;
    SxfImageInitRecord(&i);
    i.pixelWidth = tv::kSxfImageLongSide;
    i.pixelHeight = tv::kSxfImageShortSide;
    i.resolution = 400;
    i.bits.assign(static_cast<std::size_t>((i.pixelWidth + 31) / 32) * 4 * i.pixelHeight, 0x5A);
    tv::SxfImageSetFrame(&i, {0, 841}, 1189, 841, 0);
    return i;
  }();
  return img;
}

// fit: the whole sheet in the view; else a window one picture pixel per
// device pixel (1600 x 1000 pixels of 25.4 / 400 mm).
void Paint(benchmark::State& state, bool fit, bool repeat) {
  tagSXFIMAGE& img = A0();
  tv::RecordingDevice dev{1600, 1000};
  tv::DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcPushDC(&dc, &dev);
  DcSetDeviceRect(&dc, 0, 0, 1600, 1000);
  const double px = 25.4 / 400;
  if (fit) DcSetWorldWindow(&dc, 0, -200, 1189, 1041);
  else DcSetWorldWindow(&dc, 300, 400, 300 + 1600 * px, 400 + 1000 * px);
  tagBPOINT poly[5];
  DcFitWindow(&dc, poly);
  for (auto _ : state) {
    if (!repeat) tv::SxfImageDropCache();
    tv::SxfImageDrawRecord(img, &dc, 0);
    dev.Clear();
  }
  state.counters["peak_kB"] = static_cast<double>(PeakKb());
  DcFree(&dc);
}

void BM_SxfImageFitFirst(benchmark::State& s) { Paint(s, true, false); }
void BM_SxfImageFitRepeat(benchmark::State& s) { Paint(s, true, true); }
void BM_SxfImageOneToOneFirst(benchmark::State& s) { Paint(s, false, false); }
void BM_SxfImageOneToOneRepeat(benchmark::State& s) { Paint(s, false, true); }
BENCHMARK(BM_SxfImageFitFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SxfImageFitRepeat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SxfImageOneToOneFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SxfImageOneToOneRepeat)->Unit(benchmark::kMillisecond);

}  // namespace
