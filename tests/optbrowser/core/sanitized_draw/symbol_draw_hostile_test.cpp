// Every drawer over random, truncated and hostile symbol lines: nothing
// may crash, overflow or hang.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cad/engine/recording_device.h"
#include "optbrowser/core/symbol_draw.h"

namespace orvix {
namespace {

// The device and context are static and prepared once, for kind 4, although all four kinds are
// drawn. Apart from the cleared recording, whatever one hostile symbol leaves in the context is
// there for the next, so a failure may depend on earlier draws.
void Draw(int kind, const std::vector<std::string>& text) {
  static tv::RecordingDevice dev(300, 200);
  static lm::PreviewContext pc;
  static bool ready = false;
  if (!ready) {
    PrepareSymbolContext(pc, 4);
    ready = true;
  }
  dev.Clear();
  // The views point into the caller's strings, which must stay unchanged until the draw returns.
  std::vector<std::string_view> views(text.begin(), text.end());
  SymbolDrawOptions o;
  // Even kinds take the printing path and odd kinds the screen path, so each kind is tried in one
  // mode only.
  o.printing = kind % 2 == 0;
  // No result is checked: a case passes when this call returns.
  DrawSymbolInCell(pc, dev, kind, views, {0, 0, 300, 200}, o);
}

// Lines are built from tokens that sit on limits: codes the drawers know, integers at and beyond
// the 32-bit range, values that overflow or are not finite, solid codes, open quotes and lone lead
// bytes.
TEST(SymbolDrawHostile, RandomTokens) {
  std::mt19937 rng(11);
  const char* tokens[] = {"0",
                          "1",
                          "2",
                          "-1",
                          "7",
                          "8",
                          "9",
                          "999",
                          "990",
                          "500",
                          "700",
                          "760",
                          "765",
                          "768",
                          "10000",
                          "10001",
                          "20001",
                          "19999",
                          "2147483647",
                          "-2147483648",
                          "4294967296",
                          "1e999",
                          "-1e999",
                          "nan",
                          "inf",
                          "1e-320",
                          "-7",
                          "99",
                          "1099",
                          "1999",
                          "9999",
                          "E",
                          "e",
                          "a",
                          "a0",
                          "a1",
                          "a2",
                          "a3",
                          "a4",
                          "a5",
                          "a6",
                          "a7",
                          "a8",
                          "a9",
                          "A5",
                          "\"",
                          "\"\x81\x45\x81\x45",
                          "\"^u",
                          "\"^d2",
                          "\"\xA5",
                          "\"\x81",
                          "S",
                          "s",
                          "#",
                          "0.001",
                          "-360",
                          "720",
                          "1e300",
                          "-1e300",
                          "3.5",
                          "\x82",
                          "+5"};
  for (int round = 0; round < 1500; ++round) {
    // The kinds take turns, so 1500 rounds give each of them 375 symbols.
    const int kind = 1 + round % 4;
    // The cast turns the upper half of the generator's 32-bit range into negative numbers, so the
    // header's count may be negative as well as huge.
    std::vector<std::string> lines{std::to_string(static_cast<int>(rng())) + " name"};
    const int n = static_cast<int>(rng() % 10);
    for (int i = 0; i < n; ++i) {
      std::string l;
      // Between 0 and 16 tokens; with none the line stays empty and is still passed on.
      const int count = static_cast<int>(rng() % 17);
      for (int k = 0; k < count; ++k) {
        if (k) l += ' ';
        l += tokens[rng() % std::size(tokens)];
      }
      // Now and then a line cut anywhere, as a truncated file leaves it.
      if (rng() % 5 == 0 && !l.empty()) l.resize(rng() % l.size());
      lines.push_back(l);
    }
    // The closing line is any token, so the symbol often has no valid end code.
    lines.push_back(tokens[rng() % std::size(tokens)]);
    Draw(kind, lines);
  }
}

TEST(SymbolDrawHostile, NamedCases) {
  // Fixed inputs for single limits: no lines at all, a header alone, a 10 MB data line, a field of
  // 65536 digits, S lines with 0 and -3, text sizes 99 and -7, and solids whose extents are tiny,
  // huge or reversed.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"2147483647 n"},
      {"1 n", std::string(10 << 20, '9'), "999"},
      {"1 n", "1 2 " + std::string(1 << 16, '1') + " 0 0 0", "999"},
      {"2147483647 n", "2147483647 -2147483648 1e308 -1e308 1e308 1e308 2 1 w E 1e308 8", "999"},
      {"1 n", "S 0", "1 1 0 0 0 0 2 1 w E -1 0", "995"},
      {"1 n", "S -3", "1 2 0 1999 0 -1999 10000 1999 w \"x", "999"},
      {"1 n", "5 0 0 0 1 0 10000 -7 w \"A", "5 0 0 0 1 0 10000 99 w \"A", "999"},
      {"1 n", "5 0 0 0 1 0 9999 1", "5 0 0 0 1 0 2 9", "999"},
      {"1 n", "5 0 0 0 0 0 2 1 w a5 -1e-9 1e-9 0 1e300 255", "999"},
      {"1 n", "5 0 0 0 0 0 2 1 w a2 1e300 1 0 0 255", "999"},
      {"1 n", "5 0 0 0 0 0 2 1 w a6 -1e6 1e6 1e6 -1e6 255", "999"},
      {"1 n", "5 0 0 0 10 370 2 1 w a4 -3 0 0 0 255", "999"},
      {"1 n", "768 0 0", "5 0 0 0 1 1 2 1 w a1 1 1 1 1 255", "999"},
  };
  // Each case runs under every kind, 14 x 4 = 56 draws, so lines written for one kind also reach
  // the drawers of the others.
  for (int kind = 1; kind <= 4; ++kind)
    for (const auto& c : cases) Draw(kind, c);
}

}  // namespace
}  // namespace orvix
