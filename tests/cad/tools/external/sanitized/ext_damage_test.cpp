// Damaged program files and results: the readers skip what they cannot use
// and never read or write outside what they own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/tools/external/ext_directives.h"
#include "cad/tools/external/ext_interchange.h"

namespace tv::ext {
namespace {

// Joins 0 to 6 pieces per line, about one in ten a raw byte and the rest tokens, so that keywords
// are often valid but badly combined. The token list must not be empty, as size() - 1 would wrap
// around.
std::string RandomText(std::mt19937& rng, const std::vector<std::string>& tokens, int lines) {
  std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
  std::uniform_int_distribution<int> count(0, 6), byte(0, 255), chance(0, 9);
  std::string s;
  for (int i = 0; i < lines; ++i) {
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
      if (chance(rng) == 0) s += static_cast<char>(byte(rng));
      else s += tokens[pick(rng)];
    }
    // The second draw happens only when the first fails, giving about half CR LF and a quarter
    // each of LF and CR.
    s += chance(rng) < 5 ? "\r\n" : (chance(rng) < 5 ? "\n" : "\r");
  }
  return s;
}

TEST(ExtDamage, RandomProgramFiles) {
  std::mt19937 rng(11);
  const std::vector<std::string> tokens = {
      "REM ", "rem", "' ", "// ", "# ", "#", "#jw", "#tv", "#tt", "#pt", "#jww", "#hm", "|", "_",
      "/", "#h0", "#h4", "#hc", "#h/", "#g1", "#gf", "#1", "#9", "#0", "-", "+", "<", "ln", "ci",
      "ch", "#c", "#f", "#i", "#k", "#o", "#s", "#c&&", "#e", "#dbg", "#:1", "#:2", " ", "\t",
      "a", "漢"};
  for (int round = 0; round < 400; ++round) {
    const std::string content = RandomText(rng, tokens, 30);
    for (int kind = 0; kind <= 5; ++kind) {
      ExtState st;
      ExtReadOutcome r = ReadExtDirectivesText(st, content, kind, nullptr, {1, 2});
      if (!r.ok) continue;
      int step = 0;
      // The cap is needed because a menu step reads the content again and may lead to another
      // menu, so the walk need not end by itself. The caller advances the position after each
      // directive.
      for (int guard = 0; guard < 200 && NextExtDirective(st, &step); ++guard) {
        ++st.position;
        if (step == kExtStepMenu) {
          // Cycles through #:1, #:2 and #:3. The last is not among the tokens, so a label that is
          // hardly ever present is looked up too.
          const std::string label = "#:" + std::to_string(1 + guard % 3);
          r = ReadExtDirectivesText(st, content, kind, &label, {1, 2});
          if (!r.ok) break;
        }
      }
      (void)BuildExtArguments(st);
      (void)ExtProgramDescription(content, kind);
    }
  }
}

TEST(ExtDamage, RandomResults) {
  std::mt19937 rng(23);
  const std::vector<std::string> tokens = {
      "lg", "ly", "lgn", "lyn", "lc", "lt", "cn", "by", "#", "hd", "h#", "ci", "pt", "ch", "cv",
      "cs", "\"", " ", "0", "1", "f", "-1", "1e308", "-1e308", "nan", "inf", "99999999999", ".5",
      "LAYNAM_", "LAYCND_", "LAYSCALE", "PAPER", "=", ",", "A4", "tt", "x", "漢字"};
  for (int round = 0; round < 300; ++round) {
    CDrawDoc doc;
    ExtState st;
    st.inputs[0].point = {3, 4};
    const std::string text = RandomText(rng, tokens, 60);
    // All three dialects are applied to the same document, so later ones meet the layers, texts
    // and entities the earlier ones left. The empty hooks mean that reading must also work with no
    // callbacks set.
    for (int kind : {kExchangeJw, kExchangeOwnResult, kExchangeOwnCopy}) {
      const ExtResultOutcome r =
          ApplyExtResult(text, doc, st, kind, 0, "/p/x.bat", jwc::JwcSettings{}, {});
      EXPECT_GE(r.added, 0);
    }
    // Whatever was added can be written back out.
    PickLists picks(doc);
    for (int i = 0; i < doc.m_Lines.Size(); ++i) picks.PickEntityAt(FIG_LINE, i);
    for (int i = 0; i < doc.m_Circles.Size(); ++i) picks.PickEntityAt(FIG_CIRCLE, i);
    for (int i = 0; i < doc.m_Texts.Size(); ++i) picks.PickEntityAt(FIG_TEXT, i);
    for (int i = 0; i < doc.m_Marks.Size(); ++i) picks.PickEntityAt(FIG_POINT, i);
    ExtWriteInput w;
    w.doc = &doc;
    w.picks = &picks;
    w.state = &st;
    // Set after the state's address was stored, which works because the writer reads through the
    // pointer. The rounds alternate between 2 and 1.
    st.layerInfoKind = 1 + round % 2;
    (void)BuildExtInterchange(w);
  }
}

TEST(ExtDamage, StalePicksAndInputs) {
  CDrawDoc doc;
  PickLists picks(doc);
  const tagBLINE l{{0, 0}, {1, 1}};
  doc.AppendLineGeom(&l, 0);
  // Entries are pushed straight into the lists, bypassing PickEntityAt, to get picks that match no
  // record. The document holds a single line, at index 0.
  picks.lines.push_back({{FIG_LINE, 5}, l, 0});  // beyond the store
  picks.circles.push_back({{FIG_CIRCLE, 0}, {0, 0, 1, 0, 360}});  // no circle exists
  picks.texts.push_back({{FIG_TEXT, -3}, {}});
  ExtState st;
  st.inputs[1].line = 1;
  st.inputs[1].pickedKind = FIG_ELLIPSE;
  st.inputs[1].pickedIndex = 40;
  st.inputs[2].line = 2;
  // An unknown kind with an index that would be valid for a line, so the kind itself has to be
  // checked.
  st.inputs[2].pickedKind = 12345;
  st.inputs[2].pickedIndex = 0;
  ExtWriteInput w;
  w.doc = &doc;
  w.picks = &picks;
  w.state = &st;
  const std::string text = BuildExtInterchange(w);
  EXPECT_EQ(text.find("hhp"), std::string::npos);
  // The one picked circle does not exist, so any ci line would have been made from memory outside
  // the store.
  EXPECT_EQ(text.find("ci "), std::string::npos);
}

}  // namespace
}  // namespace tv::ext
