// Glyph runs: 10 000 runs of Japanese text (every tenth a column) drawn
// into a 1920 x 1080 image through the QPainter device, at fit (14 pixels a
// line) and zoomed eight times about the image's centre (most runs then lie
// outside the image and are passed over).  Part of bench_render.

#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/output/qt/glyph_fonts.h"
#include "cad/output/qt/image_device.h"
#include "platform/cp932.h"

namespace {

// Measures drawing many short text runs whose fonts, angles and positions repeat exactly from run
// to run. MakeRuns turns words into positioned glyph cells before timing starts, scaled by the
// benchmark's argument. The timed loop then clears the image and passes the runs one by one to a
// new device.
constexpr int kRuns = 10000;

struct Lcg {
  std::uint64_t s = 4242;
  double Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits fill a double's mantissa exactly, giving values from 0 up to but not
    // including 1.
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
  }
};

std::vector<tv::DevGlyphRun> MakeRuns(double zoom) {
  const double line = 14 * zoom;
  static const char* const kWords[] = {"平面図", "断面図",         "立面図ABC", "１階平面図",
                                       "寸法",   "縦書きテキスト", "キッチン",  "浴室",
                                       "W=1200", "ＲＣ造３階建",   "設計図書",  "配置図 S=1/100"};
  const double half = line * 0.45;
  Lcg r;
  std::vector<tv::DevGlyphRun> runs;
  runs.reserve(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    tv::DevGlyphRun run;
    run.font.face = cw::Utf8ToCp932(i % 3 ? "ＭＳ ゴシック" : "ＭＳ 明朝");
    run.font.lineSize = line;
    run.font.halfWidth = half;
    run.vertical = i % 10 == 0;
    // A column wins over a slant: run 70 is divisible by both 10 and 7 and gets 270 degrees.
    run.angle = run.vertical ? 270 : (i % 7 == 0 ? 30 : 0);
    const std::string text = cw::Utf8ToCp932(kWords[i % std::size(kWords)]);
    // Positions spread from the centre: at zoom 8, x runs from -6720 to 8640 on an image 1920
    // wide.
    double x = 960 + (r.Next() * 1920 - 960) * zoom, y = 540 + (r.Next() * 1080 - 540) * zoom;
    const double ax = std::cos(run.angle * 3.14159265358979 / 180);
    // Image y grows downwards, hence the minus sign: 270 degrees gives +1, so a column runs down.
    const double ay = -std::sin(run.angle * 3.14159265358979 / 180);
    for (std::size_t k = 0; k < text.size(); ++k) {
      tv::DevGlyphCell c;
      c.x = x;
      c.y = y;
      const auto b = static_cast<unsigned char>(text[k]);
      // In CP932 these values are lead bytes of a two-byte character. The length test keeps a lead
      // byte at the end of the text from reading past it.
      const bool wide = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) && k + 1 < text.size();
      // The lead byte goes into the high half, and ++k consumes the trail byte so that the loop
      // does not take it for a character.
      c.code =
          wide ? static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[++k])) : b;
      // At zoom 1 the half width is 6.3, so a wide cell advances 13.3 pixels and a narrow one 7.
      c.advance = (wide ? 2 : 1) * half + line * 0.05;
      run.cells.push_back(c);
      x += c.advance * ax;
      y += c.advance * ay;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

void BM_GlyphRuns(benchmark::State& state) {
  const std::vector<tv::DevGlyphRun> runs = MakeRuns(static_cast<double>(state.range(0)));
  QImage image(1920, 1080, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    tv::ImageDevice dev(&image);
    dev.SetTextColor(0x000000);
    for (const tv::DevGlyphRun& run : runs) dev.GlyphRun(run);
    dev.End();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["runs"] = kRuns;
  state.counters["faces"] = static_cast<double>(tv::GlyphFaceCacheStats().loads);
}

BENCHMARK(BM_GlyphRuns)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
