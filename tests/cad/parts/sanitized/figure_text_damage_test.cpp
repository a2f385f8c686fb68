// Damaged figure text files are read without a crash in every mode.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"

namespace tv {
namespace {

// Returns an empty string when the file can't be opened, because a stream buffer iterator on such
// a stream is at its end from the start. A caller that needs data has to test for that.
std::string DataFile(const std::string& name) {
  // Binary mode keeps CR LF pairs and control bytes as stored, so the offsets used for damage are
  // real file offsets.
  std::ifstream in(std::filesystem::path(CW_TEST_SOURCE_DIR) / ".." / "data" / name,
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A placement that flips x and stretches the axes unequally, so the point (3, 4) maps to (-5, 6).
// Its factors agree with MapPoint: -2 for x, 1.5 for y.
class Mirror : public FigurePlacement {
 public:
  tagBPOINT MapPoint(const tagBPOINT& p) const override { return {-p.x * 2 + 1, p.y * 1.5}; }
  double ScaleLength(double l) const override { return l * 2; }
  double Rotation() const override { return 33; }
  double XFactor() const override { return -2; }
  double YFactor() const override { return 1.5; }
  double ScaleRatio() const override { return 0.5; }
  bool NonUniform() const override { return true; }
  bool ScaleTexts() const override { return true; }
  bool PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* r, double* tilt) const override {
    // The base call fills out first, and its own result is dropped. Radius and tilt are
    // overwritten afterwards, so swapping the steps could lose the fixed values.
    FigurePlacement::PlaceArc(in, out, r, tilt);
    *r = 0.75;
    *tilt = 33;
    return true;
  }
};

// Takes what the reader delivers and adds it up in n. No test compares n; the methods matter
// because they touch the text field and the edge list they are handed.
class Sink : public FigureTextSink {
 public:
  int n = 0;
  void Line(const tagFIGLINE&) override { ++n; }
  void Text(const tagFIGTEXT& t, const tagTEXTFORMAT&) override { n += t.attr.text ? 1 : 0; }
  // Adds the number of edges, so a hatch that arrives with an empty edge list adds nothing.
  void Hatch(const tagFIGHATCH&, const std::vector<tagHATCHEDGE>& e) override {
    n += static_cast<int>(e.size());
  }
  void TempLine(const tagBLINE&) override { ++n; }
};

// Reads bytes in every mode, with and without a placement, then writes
// what was read.
void ReadEveryWay(const std::string& bytes) {
  static const int modes[] = {FIGTEXT_READ_NEW_STEP, FIGTEXT_READ_NO_UNDO, FIGTEXT_READ_PREVIEW,
                              FIGTEXT_READ_HEADER,   FIGTEXT_READ_DRAG,    FIGTEXT_READ_DRAG_LIGHT};
  Mirror mirror;
  // Six modes with two passes each make twelve reads of the same bytes.
  for (int mode : modes) {
    for (int placed = 0; placed < 2; ++placed) {
      // Document and sink are new in each pass, so objects left by one damaged read can't affect
      // the next.
      CDrawDoc doc;
      Sink sink;
      FigureReadOptions o;
      o.mode = mode;
      o.sink = &sink;
      // The two passes differ in more than the placement: pass 0 keeps file links with layer mode
      // 3, pass 1 uses layer mode 1 and upright texts.
      o.keepFileLinks = placed == 0;
      o.layerMode = placed ? 1 : 3;
      o.keepTextsUpright = placed == 1;
      o.reportSubfigMismatch = true;
      // A callback that does nothing, so a reported mismatch has something to call.
      o.subfigMismatchNote = [] {};
      if (placed) o.placement = &mirror;
      ReadFigureTextBytes(bytes, doc, o);
      // Undoing right after the read makes the document take back whatever the damaged text
      // created.
      if (mode == FIGTEXT_READ_NEW_STEP) doc.UndoStep(false);
      if (mode == FIGTEXT_READ_NO_UNDO) {
        // Selects every object of the six lists by index. The document isn't changed between here
        // and the write, so the indexes stay valid.
        FigureSelection all;
        for (int i = 0; i < doc.m_Lines.Size(); ++i) all.lines.push_back(i);
        for (int i = 0; i < doc.m_Texts.Size(); ++i) all.texts.push_back(i);
        for (int i = 0; i < doc.m_Dims.Size(); ++i) all.dims.push_back(i);
        for (int i = 0; i < doc.m_Hatches.Size(); ++i) all.hatches.push_back(i);
        for (int i = 0; i < doc.m_Balloons.Size(); ++i) all.balloons.push_back(i);
        for (int i = 0; i < doc.m_Curves.Size(); ++i) all.curves.push_back(i);
        FigureWriteOptions w;
        w.sectionFlag = FIGTEXT_SECTION_SUBFIGS;
        w.sizeFactors = std::array<double, 4>{1.5, 2, 3, 4};
        std::string out;
        // The text written is thrown away; the write only has to finish.
        WriteFigureText(doc, all, w, &out);
      }
    }
  }
}

const char* kFiles[] = {"records.pt", "sections.pt", "part.pt", "old_forms.pt"};

TEST(FigureTextDamage, RandomByteDamage) {
  // The fixed seed gives the same damage in each run. One generator serves all files, so an added
  // file or an extra draw changes the damage that follows.
  std::mt19937 rng(12345);
  const std::string inserts[] = {"999999999", "-1", "1e200", "-2147483648", "nan", "inf",
                                 "\t",        " ",  "\r\n",  "[EOT]",       "300", "65"};
  for (const char* name : kFiles) {
    const std::string base = DataFile(name);
    // With an empty base no edit would be made, and all 150 rounds would read the same empty text.
    ASSERT_FALSE(base.empty()) << name;
    for (int round = 0; round < 150; ++round) {
      std::string s = base;
      const int edits = 1 + static_cast<int>(rng() % 6);
      // Erasing can use up the text, and the size test then keeps the modulo below from dividing
      // by zero.
      for (int e = 0; e < edits && !s.empty(); ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 4) {
          case 0:
            s[at] = static_cast<char>(rng() % 256);
            break;
          case 1:
            // Near the end erase stops at the last byte, so the count may exceed what is left.
            s.erase(at, 1 + rng() % 8);
            break;
          case 2:
            s.insert(at, inserts[rng() % std::size(inserts)]);
            break;
          default: {
            // A digit run becomes a huge or negative count.
            std::size_t p = at;
            while (p < s.size() && !(s[p] >= '0' && s[p] <= '9')) ++p;
            // Only the digit at p is replaced: with p on the 1 of "125" the result is "-725" or
            // "200000000025". When no digit follows the chosen offset, the text stays as it is.
            if (p < s.size()) s.replace(p, 1, (rng() & 1) ? "2000000000" : "-7");
          }
        }
      }
      ReadEveryWay(s);
    }
  }
}

TEST(FigureTextDamage, EveryTruncation) {
  for (const char* name : kFiles) {
    const std::string base = DataFile(name);
    // Cuts at every seventh byte, starting with the empty text: a 20-byte file is read at lengths
    // 0, 7 and 14. The full length is left out.
    for (std::size_t n = 0; n < base.size(); n += 7) ReadEveryWay(base.substr(0, n));
  }
}

TEST(FigureTextDamage, CraftedCountsAndIndexes) {
  // Counts here disagree with the rows after them, as in a group count of 3 followed by the
  // indexes 99, -5 and 2147483647.
  const std::string cases[] = {
      "groups:\r\n\t2147483647\r\n",
      "groups:\r\n\t3\r\ngroup_name:\r\n\t99\r\n\t-5 a\r\n\t2147483647 b\r\n\t2 c\r\n",
      "parts:\r\n\t5\r\npart_name:\r\n\t0 x\r\n\t1 y\r\n",
      "parts:\r\n\t-3\r\npart_name:\r\n\t0 x\r\npart_link:\r\n\t3\r\n\t9 z\r\n",
      "subfigs:\r\n\t-1\r\nsubfig_info:\r\n\tnull\r\n",
      "ext_color 999999 \r\n\t300 ffffff\r\n\t-1 0\r\n\t216 ffffffffffffffffff\r\n",
      "data:\r\nformat\t-1 1e308 -1e308 D 1e308\r\nformat\t64 1 1 R 1\r\n",
      "data:\r\nN\t2147483647 0 0 0 0 0\r\n\t1 1\r\n",
      "data:\r\n<L\t9 0 0 0 0 0\r\n\t0 0 1 1\r\n",
      "data:\r\n<L\t4 0 0 0 0 0\r\n\t0 0 1 1\r\n\t1 99 0 0 -1\r\n\t5 2 0 0\r\n\t2\r\n",
      "data:\r\n<A\t0 0 0 0 0\r\n\t0 0 5 0 90\r\n\t1 1 1 1 1 1 1\r\n",
      "data:\r\n<T\t-1 0 0 0 0 0\r\n\t0\r\n\t0\r\n",
      "data:\r\n<B\t1 0 0 0 0 0\r\n\t1 1\r\n\t3 1\r\n\t1 0 0 0 99 Z Z\r\n\tt\r\n\t0 0\r\n",
      "data:\r\n#\t1 1 255 2 0 255 255 -2147483648 0 1 1 5 5 99\r\n\t0 0 9 9\r\n\t1 1 0 0\r\n",
      "data:\r\n.\t1 2 ffffff 0 0\r\n\t0 0 0 1\r\n\t1 1 0 0\r\n",
      "data:\r\nS\t3 1 2147483647 4 0 0 0 0 0\r\n\t0 0\r\n\t1 1\r\n\t2 0\r\n\t3 3\r\n",
      "data:\r\nS\t1 1 -5 2 0 0 0 0 0\r\n\t1e300 1e300\r\n\t-1e300 -1e300\r\n",
      "data:\r\nE\t0 0 1e300 1e-300 0 360 0 0 0 0 0 0\r\n",
      "data:\r\nM\t0 0 200 1e300 1e300 255 255 255\r\n",
      "data:\r\nT\t0 0 1e300 0 L B 0 0 0 1 1e300\r\nx\r\n",
      "data:\r\n@\t1e300 1e300 1e300 1e300 1e300 0 0 0 0 0\r\n",
      "{\r\nA=1/0\r\nB=(((((\r\n",
      "part:\r\n",
      "version:\r\n",
      "link:\r\n",
  };
  // There is no expectation to check: the test passes when all the reads and writes return.
  for (const std::string& c : cases) ReadEveryWay(c);
}

}  // namespace
}  // namespace tv
