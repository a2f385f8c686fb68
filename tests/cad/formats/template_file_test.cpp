// The drawing-settings template: every field through a write and a read,
// the older variants, single sections, and the locale independence.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <locale>
#include <string>

#include "cad/formats/template_file.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/paper.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"

namespace {

using tv::CDrawDoc;

// Holds everything a TemplateProgram points to. p.numbers and both lambdas refer to this very
// object, so a copied or moved Program would still write into the original. Each test declares its
// own and passes p by reference.
struct Program {
  tv::NumberTables numbers = tv::InitialNumberTables();
  tv::TemplateProgram p;
  std::vector<std::string> recent;
  double presetX = 0, presetY = 0;
  Program() {
    p.numbers = &numbers;
    p.setPresetTexts = [this](double x, double y) {
      presetX = x;
      presetY = y;
    };
    p.addRecent = [this](const std::string& path) { tv::AddRecentTemplate(recent, path); };
  }
};

// Weight 700 and italic 1 are fixed here so that the round trip can check font attributes along
// with the face name. strcpy checks no length, so face must fit lfFaceName with its terminator.
tagTEXTFORMAT Format(double h, double w, double sp, std::uint8_t dir, const char* face) {
  tagTEXTFORMAT f;
  f.height = h;
  f.width = w;
  f.spacing = sp;
  f.direction = dir;
  f.font.lfWeight = 700;
  f.font.lfItalic = 1;
  std::strcpy(f.font.lfFaceName, face);
  return f;
}

// A drawing whose every template field differs from a new drawing's.
void FillSample(CDrawDoc& doc, Program& prog) {
  doc.m_nPaper = 4;
  doc.m_dDisplayScale = doc.m_dCurScale = 50;
  prog.p.lengthUnit = 1;
  prog.p.decimals = 2;
  doc.m_Native.colorMode = 1;
  doc.Angles().m_dAxisAngle = 12.5;
  const double frame[4] = {10, 20, 430, 317};
  for (int i = 0; i < 4; ++i) doc.m_Native.paperFrame[i] = frame[i];
  doc.m_Native.originPosition = 4;
  doc.m_Origin = {210, 148.5};
  doc.m_Grid.shown = 0;
  doc.m_Grid.pitchX = 2;  // paper mm: 100 mm real at 1:50 -> "10" cm
  doc.m_Grid.pitchY = 4;
  // Starts at 1, as the checks do; entry 0 is left alone. Counts run 1 to 10 and wrap: type 9 gets
  // 10, type 10 gets 1. The lengths are multiples of 0.25, which binary doubles hold exactly: type
  // 3 gets 3, 3.25 and so on up to 5.25.
  for (int t = 1; t < tv::DOC_LINETYPES; ++t) {
    doc.m_LineTypes[t].count = t % 10 + 1;
    for (int i = 0; i < 10; ++i) doc.m_LineTypes[t].lengths[i] = t + i * 0.25;
  }
  // Emptying the store first gives the three sample formats the indices 0, 1 and 2, which the
  // state change below relies on.
  doc.FreeTextFormats();
  const tagTEXTFORMAT a = Format(3.5, 3, 0.5, 0, "Sans");
  const tagTEXTFORMAT b = Format(5, 4.5, 1, 3, "Serif");
  const tagTEXTFORMAT deleted = Format(9, 9, 9, 0, "Gone");
  doc.AppendTextFormat(&a);
  doc.AppendTextFormat(&deleted);
  doc.AppendTextFormat(&b);
  // State -1 marks "Gone" as deleted. It sits between the two live formats, so a reader must find
  // "Serif" moved up from index 2 to index 1.
  doc.m_TextFormats[1].state = -1;
  for (int k = 0; k < tv::kNumberKinds; ++k) {
    tv::tagNUMBERTABLE& t = prog.numbers[static_cast<std::size_t>(k)];
    t.nHistory = 3;
    t.nFixed = 2;
    for (int i = 0; i < 3; ++i) {
      // Values depend on the kind, so lists that change places are noticed: kind 2 gets the
      // history 20.5, 21.5, 22.5 and the fixed values 102, 103. The second values stay 0 for kinds
      // that are not pairs.
      t.history[i] = k * 10 + i + 0.5;
      t.history2[i] = tv::IsPairKind(k) ? k + i * 2 : 0;
    }
    for (int i = 0; i < 2; ++i) {
      t.fixed[i] = 100 + k + i;
      t.fixed2[i] = tv::IsPairKind(k) ? 200 + k + i : 0;
    }
  }
  for (int r = 0; r < tv::DOC_ATTR_ITEMS; ++r) {
    doc.m_Native.itemLayerGroups[r] = r;
    // Layers run against the groups: item 0 has group 0 and layer 15, item 1 has group 1 and layer
    // 14. r and 15 - r are never equal, so exchanging the two fields fails for any item.
    doc.m_Native.itemLayers[r] = 15 - r;
  }
  for (int c = 0; c < tv::DOC_ATTR_COLORS; ++c) doc.m_Native.itemColors[c] = c + 3;
  for (int g = 0; g < tv::DOC_LAYER_GROUPS; ++g) {
    doc.m_LayerGroups[g].scale = 10 * (g + 1);
    // shown and editable are opposites in each group, so a reader that exchanges them is caught:
    // group 0 has 0 and 1, group 1 has 1 and 0.
    doc.m_LayerGroups[g].shown = g % 2;
    doc.m_LayerGroups[g].editable = (g + 1) % 2;
    doc.m_LayerGroups[g].writeLayer = static_cast<std::uint8_t>(g);
    LayerGroupSetName(&doc.m_LayerGroups[g], "G" + std::to_string(g));
  }
  for (int l = 0; l < tv::DOC_LAYERS; ++l) {
    tv::CDraftLayer& la = doc.m_Layers[l];
    // The five flags are the low five bits of the layer index, so the first 32 layers cover every
    // combination. Layer 5 (binary 00101) has shown and mayUpdate set and the other three clear.
    la.shown = l % 2;
    la.editable = (l / 2) % 2;
    la.mayUpdate = (l / 4) % 2;
    la.keyPlan = (l / 8) % 2;
    la.printed = (l / 16) % 2;
    la.SetName(("L" + std::to_string(l)).c_str(), false);
  }
  // Two layers far apart get long names, so the sample has something for the "[layer_long]"
  // section, which is empty for a new drawing.
  doc.m_Layers[5].SetName("a very long layer name", true);
  doc.m_Layers[200].SetName("another long layer name", true);
  // A new drawing already holds one subfigure, so these two land at indices 1 and 2.
  doc.AppendNamedSubfig("Plan");
  doc.AppendNamedSubfig("Section");
}

}  // namespace

TEST(TemplateFile, RoundTripOfEveryField) {
  Program out;
  CDrawDoc src;
  FillSample(src, out);
  const std::string text = tv::FormatTemplate(src, out.p);

  Program in;
  CDrawDoc dst;
  // Cleared before the read so that the last check of this test can show that applying a template
  // does not mark the drawing as modified.
  dst.SetModifiedFlag(false);
  tv::ApplyTemplateText(dst, text, "", in.p);

  EXPECT_EQ(dst.m_nPaper, src.m_nPaper);
  EXPECT_EQ(dst.m_dDisplayScale, 50);
  EXPECT_EQ(dst.m_dCurScale, 50);
  EXPECT_EQ(in.p.lengthUnit, 1);
  // The sample sets the unit only in the program settings; the read has to put it into both the
  // program and the drawing.
  EXPECT_EQ(dst.m_nLengthUnit, 1);
  EXPECT_EQ(in.p.decimals, 2);
  EXPECT_EQ(dst.m_Native.colorMode, 1);
  EXPECT_DOUBLE_EQ(dst.Angles().m_dAxisAngle, 12.5);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dst.m_Native.paperFrame[i], src.m_Native.paperFrame[i]);
    // The read also fills appliedPaperFrame, which the sample never sets, from the same four
    // values.
    EXPECT_EQ(dst.m_Native.appliedPaperFrame[i], src.m_Native.paperFrame[i]);
  }
  EXPECT_EQ(dst.m_Native.originPosition, 4);
  EXPECT_EQ(dst.m_Origin.x, 210);
  EXPECT_EQ(dst.m_Origin.y, 148.5);
  // The sample sets no grid origin; 10 and 20 are the first two values of its paper frame.
  EXPECT_EQ(dst.m_Grid.origin.x, 10);
  EXPECT_EQ(dst.m_Grid.origin.y, 20);
  EXPECT_EQ(dst.m_Grid.shown, 0);
  // The pitch is written as a real length and divided by the scale again on reading: 2 mm at 1:50
  // becomes 100 mm, then 2 mm. Hence a tolerance instead of equality.
  EXPECT_NEAR(dst.m_Grid.pitchX, 2, 1e-9);
  EXPECT_NEAR(dst.m_Grid.pitchY, 4, 1e-9);
  // The preset callback receives real millimetres: 2 * 50 = 100 and 4 * 50 = 200.
  EXPECT_NEAR(in.presetX, 100, 1e-9);
  EXPECT_NEAR(in.presetY, 200, 1e-9);
  for (int t = 1; t < tv::DOC_LINETYPES; ++t) {
    EXPECT_EQ(dst.m_LineTypes[t].count, src.m_LineTypes[t].count) << t;
    for (int i = 0; i < 10; ++i)
      EXPECT_DOUBLE_EQ(dst.m_LineTypes[t].lengths[i], src.m_LineTypes[t].lengths[i]) << t;
  }
  // The live formats in store order; the deleted one is not written.
  ASSERT_EQ(dst.m_TextFormats.Count(), 2);
  EXPECT_EQ(dst.m_TextFormats[0].height, 3.5);
  EXPECT_EQ(dst.m_TextFormats[0].width, 3);
  EXPECT_EQ(dst.m_TextFormats[0].spacing, 0.5);
  EXPECT_EQ(dst.m_TextFormats[0].direction, 0);
  EXPECT_STREQ(dst.m_TextFormats[0].font.lfFaceName, "Sans");
  EXPECT_EQ(dst.m_TextFormats[0].font.lfWeight, 700);
  EXPECT_EQ(dst.m_TextFormats[0].font.lfItalic, 1);
  EXPECT_EQ(dst.m_TextFormats[1].direction, TEXTFORMAT_VERTICAL);
  EXPECT_STREQ(dst.m_TextFormats[1].font.lfFaceName, "Serif");
  EXPECT_EQ(in.numbers, out.numbers);
  for (int r = 0; r < tv::DOC_ATTR_ITEMS; ++r) {
    EXPECT_EQ(dst.m_Native.itemLayerGroups[r], r);
    EXPECT_EQ(dst.m_Native.itemLayers[r], 15 - r);
  }
  for (int c = 0; c < tv::DOC_ATTR_COLORS; ++c) EXPECT_EQ(dst.m_Native.itemColors[c], c + 3);
  for (int g = 0; g < tv::DOC_LAYER_GROUPS; ++g) {
    EXPECT_EQ(dst.m_LayerGroups[g].scale, 10 * (g + 1));
    EXPECT_EQ(dst.m_LayerGroups[g].shown, g % 2);
    EXPECT_EQ(dst.m_LayerGroups[g].editable, (g + 1) % 2);
    EXPECT_EQ(dst.m_LayerGroups[g].writeLayer, g);
    EXPECT_STREQ(dst.m_LayerGroups[g].name, ("G" + std::to_string(g)).c_str());
  }
  EXPECT_EQ(dst.m_nCurLayer, 0);  // group 0's write layer
  for (int l = 0; l < tv::DOC_LAYERS; ++l) {
    const tv::CDraftLayer& a = dst.m_Layers[l];
    const tv::CDraftLayer& b = src.m_Layers[l];
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_EQ(a.editable, b.editable);
    EXPECT_EQ(a.mayUpdate, b.mayUpdate);
    EXPECT_EQ(a.keyPlan, b.keyPlan);
    EXPECT_EQ(a.printed, b.printed);
    EXPECT_EQ(a.GetName(), b.GetName()) << l;
  }
  ASSERT_EQ(dst.m_Subfigs.Count(), src.m_Subfigs.Count());
  EXPECT_STREQ(dst.m_Subfigs[1].name, "Plan");
  EXPECT_STREQ(dst.m_Subfigs[2].name, "Section");
  EXPECT_FALSE(dst.IsModified());
}

TEST(TemplateFile, WrittenShapes) {
  Program prog;
  CDrawDoc doc;
  const std::string text = tv::FormatTemplate(doc, prog.p);
  // No long names: the section is its header and "FFFF"; only the whole
  // drawing: no "[subfig]".  Lines end in CR LF.
  EXPECT_NE(text.find("[layer_long]\r\nFFFF\r\n"), std::string::npos);
  EXPECT_EQ(text.find("[subfig]"), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  // "FFFF\r\n" is six characters long, so its last occurrence at size - 6 means that the text ends
  // with it.
  EXPECT_EQ(text.rfind("FFFF\r\n"), text.size() - 6);
}

// The length of the first line decides how many lines the section has: seven if it is short,
// fourteen if it carries all ten lengths.
TEST(TemplateFile, LineSectionSevenOrFourteen) {
  struct Case {
    const char* name;
    std::string lines;
    int filled;  // types 1..filled take the values
  };
  std::string seven, mixed;
  for (int t = 1; t <= 7; ++t) seven += std::to_string(t) + " 2 1.5 0.5\r\n";
  mixed = seven;
  // Only the characters before the first CR are replaced, so the line keeps its ending. The new
  // line has twelve numbers: type, count and ten lengths.
  mixed.replace(0, seven.find('\r'), "1 2 1.5 0.5 1 1 1 1 1 1 1 1");
  for (int t = 8; t <= 14; ++t) mixed += std::to_string(t) + " 2 1.5 0.5\r\n";
  const Case cases[] = {{"seven short lines", seven, 7}, {"one long line", mixed, 14}};
  for (const Case& c : cases) {
    Program prog;
    CDrawDoc doc;
    // 9 serves as a marker, since the lines all carry the count 2. With seven short lines, types 1
    // to 7 become 2 and type 8 onwards must still show 9.
    for (auto& lt : doc.m_LineTypes) lt.count = 9;
    // "[paper]" follows the last line directly. If the line section took one line too many, it
    // would swallow this header and the paper would not become A1.
    tv::ApplyTemplateText(doc, "[line]\r\n" + c.lines + "[paper]\r\nA1 1 0 0 0 0\r\n", "", prog.p);
    for (int t = 1; t < tv::DOC_LINETYPES; ++t)
      EXPECT_EQ(doc.m_LineTypes[t].count, t <= c.filled ? 2 : 9) << c.name << " type " << t;
    // The lines after the counted ones are read as the file goes on.
    EXPECT_EQ(doc.m_nPaper, PaperFindByName("A1")) << c.name;
  }
}

// Lines with only an index and a value all go to the history: ten lines give 0, 3, 6 up to 27 and
// no fixed values.
TEST(TemplateFile, NumberListWithoutN) {
  Program prog;
  CDrawDoc doc;
  std::string text = "[length]\r\n";
  for (int i = 0; i < 10; ++i) text += std::to_string(i) + " " + std::to_string(i * 3) + "\r\n";
  tv::ApplyTemplateText(doc, text, "", prog.p);
  const tv::tagNUMBERTABLE& t = prog.numbers[tv::kNumDistance];
  EXPECT_EQ(t.nHistory, 10);
  EXPECT_EQ(t.nFixed, 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.history[i], i * 3);
}

TEST(TemplateFile, SingleSections) {
  Program out;
  CDrawDoc src;
  FillSample(src, out);
  const std::string text = tv::FormatTemplate(src, out.p);

  // "[scaleXY]" takes all six number lists and nothing else.
  {
    Program in;
    CDrawDoc doc;
    const int paper = doc.m_nPaper;
    const int formats = doc.m_TextFormats.Count();
    tv::ApplyTemplateText(doc, text, "[scaleXY]", in.p);
    EXPECT_EQ(in.numbers, out.numbers);
    EXPECT_EQ(doc.m_nPaper, paper);
    EXPECT_EQ(doc.m_TextFormats.Count(), formats);
    EXPECT_EQ(doc.m_Subfigs.Count(), 1);
  }
  // "[text]" alone puts the new formats ahead of the old ones and never
  // lets the store exceed 64.
  struct Case {
    int held;
    int expected;
  };
  // The text holds two live formats: 10 + 2 gives 12, 63 + 2 is cut to 64, and a full store stays
  // at 64. The last entry must be an old one in all three cases.
  for (const Case& c : {Case{10, 12}, Case{63, 64}, Case{64, 64}}) {
    Program in;
    CDrawDoc doc;
    doc.FreeTextFormats();
    for (int i = 0; i < c.held; ++i) {
      const tagTEXTFORMAT f = Format(1 + i, 1, 0, 0, "Old");
      doc.AppendTextFormat(&f);
    }
    tv::ApplyTemplateText(doc, text, "[text]", in.p);
    EXPECT_EQ(doc.m_TextFormats.Count(), c.expected) << c.held;
    if (c.held < 64) {
      EXPECT_STREQ(doc.m_TextFormats[0].font.lfFaceName, "Sans") << c.held;
    }
    EXPECT_STREQ(doc.m_TextFormats[c.expected - 1].font.lfFaceName, "Old") << c.held;
  }
}

// Asking for a section that the file lacks still counts as a successful read. The file names A2,
// so a paper change would reveal that another section had been applied.
TEST(TemplateFile, MissingSectionChangesNothing) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvt"));
  const auto path = dir.Path() / "paper_only.tvt";
  std::ofstream(path, std::ios::binary) << "[paper]\r\nA2 20 0 3 0 0\r\n";
  Program prog;
  CDrawDoc doc;
  const auto lineTypes = doc.m_LineTypes;
  const int formats = doc.m_TextFormats.Count();
  ASSERT_TRUE(tv::ReadTemplate(doc, path, "[line]", prog.p));
  EXPECT_EQ(doc.m_TextFormats.Count(), formats);
  for (int t = 0; t < tv::DOC_LINETYPES; ++t)
    EXPECT_EQ(doc.m_LineTypes[t].count, lineTypes[t].count);
  EXPECT_NE(doc.m_nPaper, PaperFindByName("A2"));
  // The path still enters the recent-template list.
  ASSERT_EQ(prog.recent.size(), 1u);
  EXPECT_EQ(prog.recent[0], path.string());
}

TEST(TemplateFile, UnreadableFileIsReportedAndChangesNothing) {
  // Declared before the scoped reporter that points to it, so it is destroyed after it.
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped(&reports);
  Program prog;
  CDrawDoc doc;
  const int paper = doc.m_nPaper;
  EXPECT_FALSE(tv::ReadTemplate(doc, "/nonexistent/folder/x.tvt", "", prog.p));
  EXPECT_EQ(reports.entries.size(), 1u);
  EXPECT_EQ(doc.m_nPaper, paper);
  EXPECT_TRUE(prog.recent.empty());
}

TEST(TemplateFile, WriteAndReadUnderACommaDecimalLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8",
                              "fr_FR.utf8",  "nl_NL.UTF-8", "ru_RU.UTF-8"};
  const char* chosen = nullptr;
  // A null name only queries the locale. The result is copied into a string because later
  // setlocale calls may overwrite the buffer it points to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  for (const char* name : candidates) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "no comma-decimal locale is installed";
  char probe[16];
  // Confirms that the chosen locale really changes number formatting; with a decimal point here,
  // the rest of the test would prove nothing.
  std::snprintf(probe, sizeof probe, "%g", 1.5);
  ASSERT_STREQ(probe, "1,5") << chosen;

  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvt"));
  const auto path = dir.Path() / "de.tvt";
  Program out;
  CDrawDoc src;
  FillSample(src, out);
  ASSERT_TRUE(tv::WriteTemplate(src, path, out.p));
  std::ifstream f(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("3.5 3 0.5 R"), std::string::npos);
  Program in;
  CDrawDoc dst;
  ASSERT_TRUE(tv::ReadTemplate(dst, path, "", in.p));
  // The locale belongs to the whole process, so it is restored once the write and the read are
  // done, before later tests run. A read that obeyed the comma would stop at the point and give 3
  // for 3.5 and 12 for 12.5.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(dst.m_TextFormats[0].height, 3.5);
  EXPECT_DOUBLE_EQ(dst.Angles().m_dAxisAngle, 12.5);
  EXPECT_EQ(in.numbers, out.numbers);
}
