// An option file of Orvix7 (one page of symbols) as the program handles
// it: decoded for the editor and encoded back unchanged, its title, the
// split into symbols for each kind, their drag lines and their data lines
// read as the drawing program reads them.
#include <string>

#include "cad/parts/fit_option_data.h"
#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_pages.h"
#include "optbrowser/core/option_text.h"
#include "optbrowser/core/symbol_split.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int OptionFile(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const orvix::OptionText t = orvix::DecodeOptionText(bytes);
  if (orvix::EncodeOptionText(t) != bytes) Fault("option_file", "the text changed on its way back");
  (void)orvix::TitleOfText(bytes, "JW_OPT1");
  const orvix::VectorLineSource src(orvix::SplitCp932Lines(bytes));
  for (int kind = 1; kind <= 4; ++kind) {
    std::string status;
    const orvix::GridLayout g = orvix::LayoutGrid(kind, orvix::DeclaredSymbolCount(src), &status);
    const orvix::SymbolSplit split = orvix::SplitSymbols(src, kind, g.passes);
    orvix::CDrawDoc doc;
    split.StoreInto(doc);
    if (doc.symbolCount < 0 || doc.symbolCount > orvix::kMaxSymbols)
      Fault("option_file", "a symbol count outside the page");
    for (int s = 0; s < doc.symbolCount; ++s) {
      const auto [first, last] = doc.SymbolLineRange(s);
      (void)orvix::DragLines(src, first, last, kind);
      for (const std::string& line : split.symbols[static_cast<std::size_t>(s)].lines) {
        tv::FitDataLine d;
        tv::FitReadDataLine(line, kind, &d);
        (void)orvix::EndLineScale(line);
      }
    }
  }
  return 0;
}

}  // namespace cwfuzz
