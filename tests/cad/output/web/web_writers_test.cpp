// The SVG and HTML+VML pages of small drawings, judged by xmllint and
// rsvg-convert and by the numbers the formats fix.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/output/web/html_writer.h"
#include "cad/output/web/svg_writer.h"
#include "platform/cp932.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cw::test::RunProgram;
using cw::test::TempFolder;

// Builds small drawings in memory, turns them into pages with BuildSvg and BuildHtml, and checks
// the result as text and with outside programs. A test starts from a Doc, adds records whose heads
// come from Head, and gets its page through Svg or BuildHtml, with the clock held still by Fixed.
// Pages that a program has to judge are first put in a TempFolder by Save, so xmllint,
// rsvg-convert and convert must be installed. The expected SVG numbers use ten units to a drawing
// unit with y counted down from the top: on a page 2100 high, the point (10, 20) becomes 100,1900.
tagFIGHEAD Head(int colour, int lineType = 0, int width = 1, int link = 0) {
  tagFIGHEAD h;
  h.state = 1;
  h.color = static_cast<std::uint8_t>(colour);
  h.lineType = static_cast<std::uint8_t>(lineType);
  h.lineWidth = static_cast<std::uint8_t>(width);
  h.link = link;
  return h;
}

int AddLine(CDrawDoc& doc, tagBLINE l, tagFIGHEAD h) {
  tagFIGLINE rec;
  rec.head = h;
  rec.line = l;
  return doc.AppendLine(&rec);
}

int AddCircle(CDrawDoc& doc, tagBCIRC c, tagFIGHEAD h) {
  tagFIGCIRC rec;
  rec.head = h;
  rec.circ = c;
  return doc.AppendCircle(&rec);
}

// Takes UTF-8 so that tests can be typed plainly, and converts it to CP932 before it goes into the
// document. A line spacing of -1 is the one-line case; a positive one goes with text holding CR
// LF. A negative index from the append is returned with no attribute touched.
int AddText(CDrawDoc& doc, const std::string& utf8, tagBPOINT at, double lineSpacing = -1,
            int colour = 1) {
  doc.EnsureStandardTextFormats();
  const std::string text = cw::Utf8ToCp932(utf8);
  const int i = doc.AppendTextAt(3, text.c_str(), 0, 0, &at);
  if (i >= 0) {
    doc.m_Texts[i].attr.lineSpacing = lineSpacing;
    doc.m_Texts[i].head.color = static_cast<std::uint8_t>(colour);
  }
  return i;
}

struct Doc {
  CDrawDoc doc;
  // The paper number is set after the reset, so the reset cannot replace it. Paper 4 gives the
  // page of 2970 by 2100 SVG units, paper 3 the A3 page.
  explicit Doc(int paper = 4) {
    doc.ResetDocumentState(true);
    doc.m_nPaper = paper;
  }
};

WebOptions Fixed() {
  WebOptions o;
  o.now = [] { return std::string("2026/01/02 03:04:05"); };
  return o;
}

// A failed build is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value; the caller then goes on with whatever text there is.
std::string Svg(CDrawDoc& doc, const WebOptions& o = Fixed()) {
  std::string s;
  EXPECT_TRUE(BuildSvg(doc, o, &s));
  return s;
}

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

std::string Save(const TempFolder& t, const std::string& name, const std::string& bytes) {
  const std::string path = t.Str(name);
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before another program opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The xmllint report of a file (empty when it is well formed).
std::string XmlLint(const std::string& path, bool html) {
  int status = 0;
  std::vector<std::string> argv{"xmllint", "--nonet", "--noout"};
  if (html) argv.push_back("--html");
  argv.push_back(path);
  std::string out = RunProgram(argv, &status);
  // A program that fails silently would look like a clean report to callers comparing with an
  // empty string, so its status becomes the report.
  if (status != 0 && out.empty()) out = "status " + std::to_string(status);
  return out;
}

TEST(SvgWriter, PaperAndLineNumbers) {
  Doc d;
  AddLine(d.doc, {{10, 20}, {30, 20}}, Head(1));
  const std::string s = Svg(d.doc);
  EXPECT_NE(s.find("viewBox=\"0 0 2970 2100\""), std::string::npos);
  EXPECT_NE(s.find("<path d=\"M 100,1900 L 300,1900\"/>"), std::string::npos) << s;
  EXPECT_NE(s.find("xmlns:xlink="), std::string::npos);
  EXPECT_NE(s.find("encoding=\"UTF-8\""), std::string::npos);
  // One colour used: one stroke group.
  EXPECT_EQ(Count(s, "<g style=\"stroke:"), 1u);
}

TEST(SvgWriter, ValidatesAndRendersWithPixelsWhereTheLineIs) {
  Doc d;
  d.doc.m_ColorTable[1] = 0x0000FF;  // red
  AddLine(d.doc, {{10, 100}, {280, 100}}, Head(1, 0, 9));
  AddCircle(d.doc, {150, 50, 20, 0, 360}, Head(1));
  // The text mixes Japanese with the characters XML reserves, so a missed escape shows up as an
  // xmllint error.
  AddText(d.doc, "あア<&>\"x y", {20, 150});
  TempFolder t;
  const std::string path = Save(t, "a.svg", Svg(d.doc));
  EXPECT_EQ(XmlLint(path, false), "");
  int status = 0;
  const std::string png = t.Str("a.png");
  // At 297 by 210 pixels one pixel is one drawing unit, so the line at y 100 lies on pixel row 210
  // - 100 = 110, where the first probe looks.
  RunProgram({"rsvg-convert", "-f", "png", "-w", "297", "-h", "210", "-o", png, path}, &status);
  ASSERT_EQ(status, 0);
  // The pixel on the line is red, one far from everything white.
  auto probe = [&](int x, int y) {
    int st = 0;
    return RunProgram({"convert", png, "-alpha", "off", "-crop", "1x1+" + std::to_string(x) + "+" +
                                                                  std::to_string(y),
                       "-depth", "8", "txt:-"},
                      &st);
  };
  EXPECT_NE(probe(100, 110).find("#FF0000"), std::string::npos) << probe(100, 110);
  EXPECT_NE(probe(250, 20).find("#FFFFFF"), std::string::npos) << probe(250, 20);
}

TEST(SvgWriter, LineTypeModes) {
  Doc d;
  AddLine(d.doc, {{0, 0}, {10, 0}}, Head(1, 2));
  WebOptions o = Fixed();
  struct Case {
    int mode;
    bool line, dash;
  } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
  for (const Case& c : cases) {
    // The line above has type 2, so this entry alone decides its fate: mode 0 drops it together
    // with its colour group, 1 draws it dashed, 2 draws it solid.
    o.lineTypeModes[2] = c.mode;
    const std::string s = Svg(d.doc, o);
    EXPECT_EQ(s.find("<path") != std::string::npos, c.line) << c.mode;
    EXPECT_EQ(s.find("stroke-dasharray") != std::string::npos, c.dash) << c.mode;
    EXPECT_EQ(s.find("<g style=\"stroke:") != std::string::npos, c.line) << c.mode;
  }
}

TEST(SvgWriter, AnchorsOnlyForLinkedShownMembersWithSafeTargets) {
  Doc d;
  const int partWithout = d.doc.NewNamedPart("p", nullptr, nullptr);
  // XML forbids a double hyphen inside a comment, so this name would make xmllint complain if it
  // were written into one unchanged.
  const int shown = d.doc.NewNamedGroup("a--b-", "http://example.com/x?a=1&b=2");
  const int hidden = d.doc.NewNamedGroup("hidden", "next.svg");
  const int script = d.doc.NewNamedGroup("s", "javascript:alert(1)");
  ASSERT_GT(partWithout, 0);
  // A negative link names a part and a positive one a group. Of the four linked lines only the one
  // in the shown group may give an anchor: this part has no target, one line sits on a hidden
  // layer and one target is a script.
  AddLine(d.doc, {{0, 0}, {10, 10}}, Head(1, 0, 1, -partWithout));
  AddLine(d.doc, {{10, 20}, {30, 40}}, Head(1, 0, 1, shown));
  tagFIGHEAD h = Head(1, 0, 1, hidden);
  h.layer = 5;
  AddLine(d.doc, {{50, 50}, {60, 60}}, h);
  AddLine(d.doc, {{70, 70}, {80, 80}}, Head(1, 0, 1, script));
  d.doc.m_Layers[5].shown = 0;
  WebOptions o = Fixed();
  o.outputLayer = 1;
  const std::string s = Svg(d.doc, o);
  EXPECT_EQ(Count(s, "<a xlink:href="), 1u) << s;
  EXPECT_NE(s.find("<a xlink:href=\"http://example.com/x?a=1&amp;b=2\">"), std::string::npos);
  // The box spans (10, 20) to (30, 40), so its top edge is 2100 - 400 = 1700.
  EXPECT_NE(s.find("<rect x=\"100\" y=\"1700\" width=\"200\" height=\"200\""), std::string::npos) << s;
  EXPECT_EQ(s.find("javascript"), std::string::npos);
  TempFolder t;
  EXPECT_EQ(XmlLint(Save(t, "l.svg", s), false), "");
}

TEST(SvgWriter, TextsOneElementPerLineAndCharacterReferences) {
  Doc d;
  AddText(d.doc, "あ\r\nb c", {20, 150}, 1.0);
  AddText(d.doc, "ｱ", {20, 100});
  const std::string s = Svg(d.doc);
  // The CR LF splits the first text into two elements and the second text adds one. The half-width
  // character must keep its own code, ff71, and not turn into the full-width one.
  EXPECT_EQ(Count(s, "<text "), 3u) << s;
  EXPECT_NE(s.find("&#x3042;"), std::string::npos);
  EXPECT_NE(s.find("b&#x20;c"), std::string::npos);
  EXPECT_NE(s.find("&#xff71;"), std::string::npos);
  EXPECT_NE(s.find("<g style=\"fill:"), std::string::npos);
}

TEST(SvgWriter, LinkTextBecomesAnAnchorUnlessUnsafe) {
  Doc d;
  AddText(d.doc, "<A HREF=\"doc.html\">見る</A>", {20, 150});
  AddText(d.doc, "<a href=\"javascript:x()\">no</a>", {20, 120});
  const std::string s = Svg(d.doc);
  EXPECT_EQ(Count(s, "<a xlink:href=\"doc.html\"><text"), 1u) << s;
  EXPECT_EQ(s.find("javascript"), std::string::npos);
  TempFolder t;
  EXPECT_EQ(XmlLint(Save(t, "t.svg", s), false), "");
}

TEST(SvgWriter, ArcPathRunsFromEndToStart) {
  Doc d;
  AddCircle(d.doc, {100, 100, 10, 0, 90}, Head(1));
  const std::string s = Svg(d.doc);
  // The path starts at the arc's 90 degree end, (100, 110), which is 1000,1000 on the page, and
  // goes to its 0 degree start, (110, 100), at 1100,1100. Because y is turned over, that way round
  // is clockwise, hence the sweep flag 1.
  EXPECT_NE(s.find("<path d=\"M 1000,1000 A 100,100 0 0 1 1100,1100\"/>"), std::string::npos) << s;
}

TEST(HtmlWriter, A3Numbers) {
  Doc d(3);
  const VmlMap m = MakeVmlMap(d.doc, 600);
  // The VML page is 21600 units wide and A3 is 420 wide, so the scale is 21600 / 420; the height
  // 297 then gives 15274.
  EXPECT_NEAR(m.s, 51.4286, 1e-4);
  AddCircle(d.doc, {210, 148.5, 10, 0, 360}, Head(1));
  AddCircle(d.doc, {100, 100, 10, 0, 90}, Head(1));
  AddCircle(d.doc, {100, 100, 10, 30, 60}, Head(1));
  std::string s;
  ASSERT_TRUE(BuildHtml(d.doc, Fixed(), &s));
  EXPECT_NE(s.find("<v:rect style='width:21600;height:15274'"), std::string::npos);
  EXPECT_NE(s.find("<v:oval style='position:relative;margin-left:10286;margin-top:7122;width:1028;height:1028'"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("startangle=\"0\" endangle=\"90\""), std::string::npos);
  // VML counts arc angles clockwise from the top. The last circle field is a sweep, so 30 and 60
  // run from 30 to 90 degrees; 90 is the top, VML 0, and 30 becomes VML 60.
  EXPECT_NE(s.find("startangle=\"0\" endangle=\"60\""), std::string::npos);
}

TEST(HtmlWriter, TextsEscapesTitleAndNoSolids) {
  Doc d;
  AddText(d.doc, "a<b", {20, 150});
  d.doc.EnsureStandardTextFormats();
  const int tiny = AddText(d.doc, "tiny", {20, 100});
  tagTEXTFORMAT f = d.doc.m_TextFormats[0];
  // Letters this small are left out of the page, which the search for the word below relies on.
  f.height = f.width = 0.1;
  const int fi = d.doc.AppendTextFormat(&f);
  d.doc.m_Texts[tiny].attr.format = static_cast<std::uint8_t>(fi);
  d.doc.SetTitle("x</title><script>alert(1)</script>");
  // A solid square.
  const int e = d.doc.AppendHatchEdgeAt(0, 1, 10, 10);
  d.doc.AppendHatchEdgeAt(0, 1, 20, 10);
  d.doc.AppendHatchEdgeAt(0, 1, 20, 20);
  d.doc.AppendHatchEdgeAt(0, 0, 10, 20);
  const int hatch = d.doc.AppendHatchFromEdges(e, 4, 0);
  if (hatch >= 0) d.doc.m_Hatches[hatch].pattern = HATCH_SOLID;
  std::string s;
  ASSERT_TRUE(BuildHtml(d.doc, Fixed(), &s));
  EXPECT_NE(s.find("a&lt;b"), std::string::npos);
  EXPECT_EQ(s.find("tiny"), std::string::npos);
  EXPECT_EQ(s.find("<script>"), std::string::npos);
  EXPECT_NE(s.find("&lt;/title&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_EQ(s.find("fillcolor=\"#000000\"/>"), std::string::npos);
  TempFolder t;
  const std::string report = XmlLint(Save(t, "a.htm", s), true);
  // libxml2 knows no VML elements; anything else is an error.
  std::istringstream lines(report);
  std::string line;
  while (std::getline(lines, line))
    if (line.find("error") != std::string::npos) {
      EXPECT_NE(line.find("Tag v:"), std::string::npos) << report;
    }
  // And the SVG of the solid has it.
  const std::string svg = Svg(d.doc);
  EXPECT_NE(svg.find(" <path d=\"M 100,2000 L 200,2000 L 200,1900 L 100,1900\" fill="), std::string::npos)
      << svg;
}

}  // namespace
}  // namespace tv
