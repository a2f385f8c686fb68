// DXF files written by ezdxf (R12 and R2000, text and binary, every entity
// kind, nested, mirrored and arrayed insertions, dimension blocks, CP932
// texts) read by our reader and compared with what ezdxf itself makes of
// them through virtual_entities() (dxf_gen_entities.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/dxf_facts_util.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

// Shared with the round-trip test: the generator runs once.
const std::filesystem::path& Cases() { return dxffacts::EntityCasesDir(); }

using dxffacts::Facts;
using dxffacts::Hex;
using dxffacts::Item;
using dxffacts::ReadFacts;
using dxffacts::Show;

// Takes every item of `want` that has a match in `have` out of both.
void Match(std::vector<Item>& want, std::vector<Item>& have) { dxffacts::Match(want, have, 2e-4); }

// Puts the end with the smaller x (then smaller y) first, so that a line drawn the other way round
// still matches: (5,0)-(1,2) is stored as (1,2)-(5,0).
void AddLine(std::vector<Item>& out, tagBPOINT a, tagBPOINT b) {
  if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
  out.push_back({'L', {a.x, a.y, b.x, b.y}, {}});
}

// Flattens the drawing into the item kinds the facts use, polylines becoming single lines. Hatches
// and curves are left out; the test compares those by count.
std::vector<Item> OurItems(const CDrawDoc& doc) {
  std::vector<Item> out;
  for (int i = 0; i < doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (l.head.state >= 0) AddLine(out, l.line.p1, l.line.p2);
  }
  for (int i = 0; i < doc.m_Polylines.Count(); ++i) {
    const tagFIGPOLY& p = doc.m_Polylines[i];
    // Comparing k + 1 with the count gives one edge fewer than there are points, and none for a
    // polyline of no or one point.
    for (int k = 0; k + 1 < p.nPoints; ++k)
      AddLine(out, p.points[static_cast<std::size_t>(k)], p.points[static_cast<std::size_t>(k) + 1]);
  }
  for (int i = 0; i < doc.m_Circles.Count(); ++i) {
    const tagBCIRC& c = doc.m_Circles[i].circ;
    // A full circle is stored as 0 to 360 whatever its start angle. An arc's end is wrapped below
    // 360: start 350 with sweep 20 ends at 10.
    if (c.sweep >= 360) out.push_back({'C', {c.cx, c.cy, c.r, 0, 360}, {}});
    else out.push_back({'C', {c.cx, c.cy, c.r, c.start, std::fmod(c.start + c.sweep, 360.0)}, {}});
  }
  for (int i = 0; i < doc.m_Ellipses.Count(); ++i) {
    const tagFIGELLIPSE& e = doc.m_Ellipses[i];
    // The third value is the longer half axis: radius 2 with ratio 3 gives 6, with ratio 0.5 it
    // stays 2.
    out.push_back({'E', {e.arc.cx, e.arc.cy, e.ratio > 1 ? e.arc.r * e.ratio : e.arc.r}, {}});
  }
  for (int i = 0; i < doc.m_Marks.Count(); ++i)
    out.push_back({'P', {doc.m_Marks[i].pos.x, doc.m_Marks[i].pos.y}, {}});
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    const tagTEXTATTR& a = doc.m_Texts[i].attr;
    const tagTEXTFORMAT* f = doc.FindTextFormat(a.format);
    // The text goes out as hex of its raw bytes, so CP932 is compared without conversion. A text
    // without a string counts as empty, one without a format as height 0.
    out.push_back({'T', {a.pos.x, a.pos.y, f ? f->height : 0}, Hex(a.text.value_or(""))});
  }
  return out;
}

class DxfEntitiesOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(DxfEntitiesOracle, MatchesEzdxfVirtualEntities) {
  if (Cases().empty()) GTEST_SKIP() << "the ezdxf generator did not run";
  const std::string name = GetParam();
  Facts facts = ReadFacts(Cases() / (name + ".facts"));
  ASSERT_FALSE(facts.items.empty());
  DxfProgram program;
  program.options.autoPaper = 0;
  program.options.logfile = 0;
  CDrawDoc doc;
  const DxfReadResult r = ReadDxf(doc, Cases() / (name + ".dxf"), program);
  ASSERT_EQ(r.error, 0);
  std::vector<Item> ours = OurItems(doc);
  // Taken before matching, which removes the matched items from both lists; the check on it below
  // keeps a nearly empty drawing from passing.
  const std::size_t oursBefore = ours.size();
  Match(facts.items, ours);
  for (const Item& w : facts.items) ADD_FAILURE() << name << ": ezdxf has, we lack: " << Show(w);
  // What we have beyond ezdxf's items: the construction lines only.
  const int construction = facts.counts["XLINE"] + facts.counts["RAY"];
  EXPECT_EQ(static_cast<int>(ours.size()), construction) << name;
  // The count alone would let a stray circle stand in for a construction line, so the kind of each
  // leftover is checked too.
  for (const Item& h : ours)
    if (h.kind != 'L') ADD_FAILURE() << name << ": we have, ezdxf lacks: " << Show(h);
  EXPECT_GT(oursBefore, 100u);
  EXPECT_EQ(doc.m_Hatches.Count(), facts.counts["SOLID"]) << name;
  EXPECT_EQ(doc.m_Curves.Count(), facts.counts["SPLINE"]) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, DxfEntitiesOracle,
                         ::testing::Values("kinds_R12_txt", "kinds_R12_bin", "kinds_R2000_txt",
                                           "kinds_R2000_bin"));

// The block inserts itself, so a full expansion would never end. The reader has to report success,
// keep some lines and stay below 262144 of them.
TEST(DxfEntitiesOracleLoop, SelfInsertingBlockIsCut) {
  if (Cases().empty()) GTEST_SKIP() << "the ezdxf generator did not run";
  DxfProgram program;
  program.options.autoPaper = 0;
  CDrawDoc doc;
  const DxfReadResult r = ReadDxf(doc, Cases() / "loop.dxf", program);
  EXPECT_EQ(r.error, 0);
  EXPECT_GT(doc.m_Lines.Count(), 0);
  EXPECT_LT(doc.m_Lines.Count(), 1 << 18);
}

// Damaged copies of the generated files (bytes changed, numbers made huge
// or not numbers, cut anywhere) are read to their end or refused: never a
// crash, never an endless expansion.
TEST(DxfEntitiesDamage, DamagedFilesAreReadOrRefused) {
  if (Cases().empty()) GTEST_SKIP() << "the ezdxf generator did not run";
  // The fixed seed makes the damage the same on each run. The sequence runs on through all files
  // and rounds, so adding a draw or a case changes the damage of those after it.
  std::uint64_t seed = 7;
  auto next = [&](std::uint64_t n) {
    // The product wraps modulo 2^64 as intended. The upper bits are used because the low bits of
    // such a generator repeat quickly. n must not be 0.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((seed >> 33) % n);
  };
  static const char* kNumbers[] = {"1e308", "-1e308", "nan", "inf", "2147483647", "-2147483648",
                                   "99999999999", "", "0", "-1"};
  cw::test::TempFolder dir("dxfdamage");
  for (const char* name : {"kinds_R2000_txt", "kinds_R12_txt", "kinds_R2000_bin", "kinds_R12_bin"}) {
    std::ifstream in(Cases() / (std::string(name) + ".dxf"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string original = ss.str();
    ASSERT_FALSE(original.empty());
    const bool text = std::string(name).find("txt") != std::string::npos;
    for (int round = 0; round < 24; ++round) {
      std::string data = original;
      // Of 24 rounds a text file gets 6 cuts, 6 with random bytes and 12 with extreme numbers; a
      // binary file gets 6 cuts and 18 with random bytes.
      const int how = round % 4;
      if (how == 0) {
        // The new length is always below the old one and may be 0, so an empty file can occur as
        // well.
        data.resize(next(data.size()));
      } else if (how == 1 || !text) {
        for (int k = 0; k < 20; ++k) data[next(data.size())] = static_cast<char>(next(256));
      } else {
        // Values of number lines become extreme ones.
        std::vector<std::size_t> starts;
        // Collects the lines that begin with a digit or a minus sign, which takes in group codes
        // written without leading blanks. The first line is never chosen, as no newline precedes
        // it.
        for (std::size_t i = 1; i < data.size(); ++i)
          if (data[i - 1] == '\n' && (std::isdigit(static_cast<unsigned char>(data[i])) || data[i] == '-'))
            starts.push_back(i);
        for (int k = 0; k < 30 && !starts.empty(); ++k) {
          const std::size_t at = starts[next(starts.size())];
          const std::size_t end = data.find('\n', at);
          if (end == std::string::npos) continue;
          data.replace(at, end - at, kNumbers[next(std::size(kNumbers))]);
          // A replacement of another length moves everything behind it, ten bytes for two by eight
          // places, so the old offsets are stale and the list is built anew.
          starts.clear();
          for (std::size_t i = 1; i < data.size(); ++i)
            if (data[i - 1] == '\n' && (std::isdigit(static_cast<unsigned char>(data[i])) || data[i] == '-'))
              starts.push_back(i);
        }
      }
      const auto path = dir / "d.dxf";
      {
        // The inner block closes the stream, so that all bytes are on disk before the reader opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << data;
      }
      DxfProgram program;
      program.options.autoPaper = 0;
      CDrawDoc doc;
      const DxfReadResult r = ReadDxf(doc, path, program);
      // Either outcome will do, 0 or one of the two error codes; the test is about the reader
      // coming back at all, with a bounded number of lines.
      EXPECT_TRUE(r.error == 0 || r.error == 1 || r.error == -1) << name << " " << round;
      EXPECT_LT(doc.m_Lines.Count(), 1 << 22) << name << " " << round;
    }
  }
}

}  // namespace
}  // namespace tv
