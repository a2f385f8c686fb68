// Hostile option texts: nothing may crash, hang or read out of bounds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "cad/parts/fit_option_data.h"
#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_pages.h"
#include "optbrowser/core/option_text.h"
#include "optbrowser/core/symbol_split.h"

namespace orvix {
namespace {

// Everything the program does with a page's text.
void Exercise(std::string_view bytes) {
  const OptionText t = DecodeOptionText(bytes);
  // Decoding must lose nothing: whatever the bytes, even half a double-byte character or a lone
  // CR, encoding has to give the same bytes back. A failed ASSERT returns only from this helper,
  // so the calling loop goes on with its next input.
  ASSERT_EQ(EncodeOptionText(t), bytes);
  (void)TitleOfText(bytes, "JW_OPT1");
  const VectorLineSource src(SplitCp932Lines(bytes));
  for (int kind = 1; kind <= 4; ++kind) {
    std::string status = "x";
    const GridLayout g = LayoutGrid(kind, DeclaredSymbolCount(src), &status);
    const SymbolSplit split = SplitSymbols(src, kind, g.passes);
    // A fresh document for each kind keeps symbols of the previous kind out of the line ranges
    // read below.
    CDrawDoc doc;
    split.StoreInto(doc);
    ASSERT_LE(doc.symbolCount, kMaxSymbols);
    for (int s = 0; s < doc.symbolCount; ++s) {
      const auto [first, last] = doc.SymbolLineRange(s);
      (void)DragLines(src, first, last, kind);
      // The index is bounded by the document but used on the split, so the document must not count
      // more symbols than the split holds.
      for (const std::string& line : split.symbols[static_cast<std::size_t>(s)].lines) {
        tv::FitDataLine d;
        tv::FitReadDataLine(line, kind, &d);
        (void)EndLineScale(line);
      }
    }
  }
}

std::string Page(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A title, the count 3 and three symbols, the first ended by 995 with two numbers after it, the
// others by 999. Arc, text, multiplier and S lines are mixed in, so that cuts and edits strike
// many line forms.
const std::string kSample =
    Page({"#\x8c\x9a\x8b\xef", "3", "999", "2 \x83\x68\x83\x41", "1 2 0 0 600 0 2 1 w E 90 13", "0",
          "1 1 5 5 6 6", "995 70 25", "S 3", "1 a", "700 2", "1 1 0 0 10 10 10000 1103 w \"AB",
          "999", "1 b", "5 0 0 0 10 10 0 1 w a2 5 0 0 2 255", "999"});

TEST(OptionHostile, EveryTruncation) {
  // Both ends count: n = 0 gives the empty text and n = size the whole page. Between them some
  // cuts part a CR from its LF or split a double-byte character.
  for (std::size_t n = 0; n <= kSample.size(); ++n)
    Exercise(std::string_view(kSample).substr(0, n));
}

TEST(OptionHostile, RandomBytesAndMutations) {
  // The fixed seed repeats the same inputs on each run, so a failing round can be reproduced.
  std::mt19937 rng(20261215);
  for (int round = 0; round < 400; ++round) {
    std::string bytes = kSample;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % bytes.size();
      switch (rng() % 3) {
        case 0:
          bytes[at] = static_cast<char>(rng() & 0xFF);
          break;
        case 1:
          bytes.erase(at, 1 + rng() % 5);
          break;
        default:
          bytes.insert(at, 1, static_cast<char>(rng() & 0xFF));
          break;
      }
      // An erase can take the last byte, and the next edit computes rng() % bytes.size(), which
      // would then divide by zero.
      if (bytes.empty()) bytes = "9";
    }
    Exercise(bytes);
  }
  for (int round = 0; round < 100; ++round) {
    std::string bytes(rng() % 2000, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    Exercise(bytes);
  }
}

TEST(OptionHostile, ExtremeValues) {
  Exercise(
      Page({"2147483647", "999", "1 a", "1 2 1e999 nan inf -inf 9999 99 w E 1e308 -7", "999"}));
  Exercise(Page({"-2147483648", "999", "99999999999999999999 a", "999"}));
  Exercise(Page({"64", "999", "1", "999", "1", "999"}));
  // The page declares 100 symbols but carries 200 blocks, so the declared count and the real one
  // disagree.
  std::vector<std::string> many = {"100", "999"};
  for (int i = 0; i < 200; ++i) {
    many.push_back("1 s");
    many.push_back("999");
  }
  Exercise(Page(many));
  // A 10 MB line as count line, header, data line and end line.
  const std::string huge(10u << 20, '7');
  Exercise(Page({huge}));
  Exercise(Page({"1", "999", "1 " + huge, "1 2 " + huge, "999 " + huge}));
  std::string dbcs;
  for (int i = 0; i < (5 << 20); ++i) dbcs += "\x8c\x9a";
  Exercise(Page({"#" + dbcs, "1", "999", "1 " + dbcs, "999"}));
}

TEST(OptionHostile, FilesOnDisk) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("orvix_san_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (std::size_t n = 0; n <= kSample.size(); n += 7) {
    const auto f = dir / "JW_OPT1.DAT";
    {
      // The inner block closes the stream, which flushes the bytes before the file is read back.
      std::ofstream o(f, std::ios::binary | std::ios::trunc);
      o.write(kSample.data(), static_cast<std::streamsize>(n));
    }
    // This holds for n = 0 too: an empty file must still yield a title.
    ASSERT_TRUE(ReadPageTitle(f, "JW_OPT1").has_value());
    std::string error;
    auto bytes = ReadOptionFile(f, &error);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), n);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvix
