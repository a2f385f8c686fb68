// Every DXF case ezdxf writes (dxf_gen_entities.py: every entity kind,
// nested, mirrored and unevenly scaled blocks, extrusion -Z, CP932 texts;
// dxf_gen.py: code pages, CP932 under "ANSI_1252", hatches) goes once
// round: read (A), written as text or binary DXF (W1), read again (B),
// written again (W2).  B holds A's entities as the writer carries them
// (kinds, coordinates, CP932 bytes, layers, colours, line types), W2 is
// W1, and ezdxf's own reading of W1 (insertions expanded) agrees with A.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/pick_list.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_facts_util.h"
#include "tests/cad/formats/dxf_read_util.h"
#include "tests/support/test_support.h"

namespace dxfcycle {

using dxffacts::Item;

constexpr double kCycleTol = 1e-3;  // the writer's four decimal places, with room

// What a case cannot carry, each with its reason; null where it carries all.
struct CycleLoss {
  const char* layerNames = nullptr;  // B's layer names are not A's
  const char* w2Bytes = nullptr;     // W2 holds W1's entities, not its bytes
};

struct CycleCase {
  const char* file;   // a generated case, without ".dxf"
  bool entityGen;     // dxf_gen_entities.py (else dxf_gen.py)
  CycleLoss loss;
  bool binaryOut = false;  // W1 and W2 binary
};

// What one case makes; filled for all cases at once (one ezdxf run).
struct CycleResult {
  bool ran = false;
  std::string failure;                   // a step that failed
  std::vector<Item> carried;             // A as the writer carries it, with attributes
  std::vector<Item> back;                // B, with attributes
  std::vector<Item> carriedPlain;        // A without attributes (for ezdxf)
  std::vector<Item> ezdxf;               // ezdxf's reading of W1
  std::vector<Item> ezdxf2;              // and of W2
  std::map<std::string, int> ezdxfCounts2;
  std::vector<std::string> fillAttrsA, fillAttrsB;  // layer and colour of each solid fill
  std::map<std::string, int> ezdxfCounts;
  int solidsA = 0, solidsB = 0;          // solid fills
  long fillMismatch = 0, fillInside = 0; // grid points of the fills that differ, inside A
  std::string w1, w2;
};

// ---- items -----------------------------------------------------------------------------------

// Layer name, colour and (where the kind has one) line type.
std::string CycleAttrs(const tv::CDrawDoc& doc, const tagFIGHEADS& h, int lineType, bool layerNames) {
  const auto& read = doc.m_File.importLayerNames;
  std::string layer = h.layer < read.size() ? read[h.layer] : std::string();
  if (layer.empty()) layer = "#" + std::to_string(h.layer);
  if (!layerNames) layer = "-";
  return layer + "/" + std::to_string(h.color) + "/" + std::to_string(lineType);
}

void CycleLine(std::vector<Item>& out, tagBPOINT a, tagBPOINT b, const std::string& attrs) {
  if (std::hypot(a.x - b.x, a.y - b.y) < 0.001) return;
  if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) std::swap(a, b);
  out.push_back({'L', {a.x, a.y, b.x, b.y}, attrs});
}

void CycleChain(std::vector<Item>& out, const tagBPOINT* pts, std::size_t n, const std::string& attrs) {
  for (std::size_t k = 0; k + 1 < n; ++k) CycleLine(out, pts[k], pts[k + 1], attrs);
}

// The straight edges of a hatch outline, arcs in steps of 10 degrees: the
// lines a pattern hatch gives in this program (no pattern engine here).
std::vector<tagBLINE> CycleOutlineLines(tv::CDrawDoc& doc, int index) {
  std::vector<tagBLINE> lines;
  tv::HatchOutline outline;
  if (tv::BuildHatchOutlineOf(doc, index, &outline) <= 0) return lines;
  for (const tv::HatchOutlineEdge& e : outline.edges) {
    if (!e.arc) {
      lines.push_back(e.line);
      continue;
    }
    const tagBCIRC& c = e.circ;
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(c.sweep) / 10.0)));
    const double k = 3.14159265358979323846 / 180.0;
    for (int i = 0; i < n; ++i) {
      const double a0 = (c.start + c.sweep * i / n) * k, a1 = (c.start + c.sweep * (i + 1) / n) * k;
      lines.push_back({{c.cx + c.r * std::cos(a0), c.cy + c.r * std::sin(a0)},
                       {c.cx + c.r * std::cos(a1), c.cy + c.r * std::sin(a1)}});
    }
  }
  return lines;
}

// The document's items.  carried: as the writer carries them (ellipses and
// curves as their outlines, texts of several lines line by line without
// places, pattern hatches as the lines above); else as they are.
std::vector<Item> CycleItems(tv::CDrawDoc& doc, bool withAttrs, bool carried, bool layerNames = true) {
  std::vector<Item> out;
  auto attrs = [&](const tagFIGHEAD& h) {
    return withAttrs ? CycleAttrs(doc, h, h.lineType, layerNames) : std::string();
  };
  auto attrs0 = [&](const tagFIGHEADS& h) {
    return withAttrs ? CycleAttrs(doc, h, -1, layerNames) : std::string();
  };
  auto join = [](const std::string& hex, const std::string& a) { return a.empty() ? hex : hex + "|" + a; };
  for (int i = 0; i < doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (l.head.state >= 0) CycleLine(out, l.line.p1, l.line.p2, attrs(l.head));
  }
  for (int i = 0; i < doc.m_Polylines.Count(); ++i) {
    const tagFIGPOLY& p = doc.m_Polylines[i];
    if (p.head.state >= 0) CycleChain(out, p.points.data(), static_cast<std::size_t>(p.nPoints), attrs(p.head));
  }
  for (int i = 0; i < doc.m_Circles.Count(); ++i) {
    const tagFIGCIRC& f = doc.m_Circles[i];
    if (f.head.state < 0) continue;
    const tagBCIRC& c = f.circ;
    if (c.sweep >= 360) out.push_back({'C', {c.cx, c.cy, c.r, 0, 360}, attrs(f.head)});
    else out.push_back({'C', {c.cx, c.cy, c.r, c.start, std::fmod(c.start + c.sweep, 360.0)}, attrs(f.head)});
  }
  for (int i = 0; i < doc.m_Ellipses.Count(); ++i) {
    const tagFIGELLIPSE& e = doc.m_Ellipses[i];
    if (e.head.state < 0) continue;
    if (carried) {
      const EllipseChain chain = EllipseOutline(e);
      CycleChain(out, chain.data(), chain.size(), attrs(e.head));
    } else {
      out.push_back({'E', {e.arc.cx, e.arc.cy, e.ratio > 1 ? e.arc.r * e.ratio : e.arc.r}, attrs(e.head)});
    }
  }
  for (int i = 0; i < doc.m_Curves.Count(); ++i) {
    const tagFIGCURVE& c = doc.m_Curves[i];
    if (c.head.state >= 0)
      CycleChain(out, c.computed.data(), static_cast<std::size_t>(c.nComputed), attrs(c.head));
  }
  for (int i = 0; i < doc.m_Marks.Count(); ++i)
    if (doc.m_Marks[i].head.state >= 0)
      out.push_back({'P', {doc.m_Marks[i].pos.x, doc.m_Marks[i].pos.y}, attrs0(doc.m_Marks[i].head)});
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    const tagFIGTEXT& t = doc.m_Texts[i];
    if (t.head.state < 0 || !t.attr.text) continue;
    const tagTEXTFORMAT* f = doc.FindTextFormat(t.attr.format);
    const double h = f ? f->height : 0;
    const std::string& all = t.attr.text.str();
    // Its angle, and the width a text with a double-byte character keeps
    // (one of single-byte characters only goes out at "DXF_TextRate").
    std::string textAttrs = attrs0(t.head);
    if (withAttrs) {
      char a[32];
      std::snprintf(a, sizeof a, "/a%.2f", std::fmod(t.attr.angle + 360.0, 360.0) + 0.0);
      textAttrs += a;
    }
    if (withAttrs && f && std::any_of(all.begin(), all.end(), [](char ch) { return (ch & 0x80) != 0; })) {
      char w[32];
      std::snprintf(w, sizeof w, "/w%.2f", f->width);
      textAttrs += w;
    }
    if (all.find("\r\n") == std::string::npos) {
      // Where the text starts (its frame's first corner), whatever point
      // its alignment names: the writer's TEXT starts there.
      tagBPOINT frame[5];
      doc.GetTextFrame(&t, frame);
      out.push_back({'T', {frame[0].x, frame[0].y, h}, join(dxffacts::Hex(all), textAttrs)});
      continue;
    }
    if (!carried) {
      out.push_back({'T', {NAN, NAN, h}, join(dxffacts::Hex(all), textAttrs)});
      continue;
    }
    std::size_t from = 0;
    for (;;) {
      const std::size_t cr = all.find("\r\n", from);
      const std::string line = all.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
      if (!line.empty())
        out.push_back({'T', {NAN, NAN, h}, join(dxffacts::Hex(line), textAttrs)});
      if (cr == std::string::npos) break;
      from = cr + 2;
    }
  }
  if (carried) {
    for (int i = 0; i < doc.m_Hatches.Count(); ++i) {
      const tagFIGHATCH& h = doc.m_Hatches[i];
      if (h.head.state < 0 || h.pattern == HATCH_SOLID) continue;
      for (const tagBLINE& l : CycleOutlineLines(doc, i)) CycleLine(out, l.p1, l.p2, attrs(h.head));
    }
  }
  return out;
}

// ---- solid fills -----------------------------------------------------------------------------

struct CycleFill {
  std::vector<tagBLINE> segs;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  bool Inside(double x, double y) const {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    bool in = false;
    for (const tagBLINE& s : segs) {
      if ((s.p1.y > y) == (s.p2.y > y)) continue;
      const double cx = s.p1.x + (s.p2.x - s.p1.x) * (y - s.p1.y) / (s.p2.y - s.p1.y);
      if (cx > x) in = !in;
    }
    return in;
  }
};

std::vector<CycleFill> CycleFills(tv::CDrawDoc& doc) {
  std::vector<CycleFill> fills;
  for (int i = 0; i < doc.m_Hatches.Count(); ++i) {
    const tagFIGHATCH& h = doc.m_Hatches[i];
    if (h.head.state < 0 || h.pattern != HATCH_SOLID) continue;
    CycleFill f;
    f.segs = CycleOutlineLines(doc, i);
    for (const tagBLINE& s : f.segs)
      for (const tagBPOINT& p : {s.p1, s.p2}) {
        f.x0 = std::min(f.x0, p.x);
        f.y0 = std::min(f.y0, p.y);
        f.x1 = std::max(f.x1, p.x);
        f.y1 = std::max(f.y1, p.y);
      }
    fills.push_back(std::move(f));
  }
  return fills;
}

// The layer and colour of each solid fill, once each.
std::vector<std::string> CycleFillAttrs(tv::CDrawDoc& doc, bool layerNames) {
  std::set<std::string> seen;
  for (int i = 0; i < doc.m_Hatches.Count(); ++i) {
    const tagFIGHATCH& h = doc.m_Hatches[i];
    if (h.head.state >= 0 && h.pattern == HATCH_SOLID) seen.insert(CycleAttrs(doc, h.head, -1, layerNames));
  }
  return {seen.begin(), seen.end()};
}

// Grid points (within the fills' box) inside some fill of a and not of b
// or the other way round, and those inside a.
void CycleCompareFills(const std::vector<CycleFill>& a, const std::vector<CycleFill>& b,
                       long* mismatch, long* inside) {
  *mismatch = *inside = 0;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto* set : {&a, &b})
    for (const CycleFill& f : *set) {
      x0 = std::min(x0, f.x0);
      y0 = std::min(y0, f.y0);
      x1 = std::max(x1, f.x1);
      y1 = std::max(y1, f.y1);
    }
  if (!(x0 < x1 && y0 < y1)) return;
  const int n = 300;
  auto in = [](const std::vector<CycleFill>& set, double x, double y) {
    for (const CycleFill& f : set)
      if (f.Inside(x, y)) return true;
    return false;
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = x0 + (x1 - x0) * (i + 0.5137) / n, y = y0 + (y1 - y0) * (j + 0.4721) / n;
      const bool ia = in(a, x, y), ib = in(b, x, y);
      *inside += ia;
      *mismatch += ia != ib;
    }
}

// ---- the cycle -------------------------------------------------------------------------------

// The generated cases, each written as text and as binary DXF.  Not
// loop.dxf: a block that inserts itself is there to show the reader ends;
// its cut expansion is too many lines for this test to match quickly.
const std::vector<CycleCase>& CycleCases() {
  static const std::vector<CycleCase> cases = [] {
    const CycleLoss all;
    const CycleLoss western{"M\xC3\xA9tal: \xC3\xA9 has no CP932 form; the '?' for it is no character "
                            "a DXF layer name may hold, so it goes out as '_'"};
    const CycleLoss hatches{nullptr,
                            "R12 has no HATCH: W1 carries a pattern as a block of its lines, "
                            "B holds those lines, W2 writes them as lines"};
    const std::vector<CycleCase> sources = {
        {"kinds_R12_txt", true, all},  {"kinds_R12_bin", true, all},
        {"kinds_R2000_txt", true, all}, {"kinds_R2000_bin", true, all},
        {"r12", false, all},           {"r12_bin", false, all},
        {"r2000", false, all},         {"r2000_bin", false, all},
        {"cp932", false, all},         {"r2007", false, all},
        {"jp_as_1252", false, all},    {"jp_as_1252_r12", false, all},
        {"western_1252", false, western}, {"no_extents", false, all},
        {"no_extents_small", false, all}, {"hatches", false, hatches},
        {"hatches_bin", false, hatches}};
    std::vector<CycleCase> c;
    for (const CycleCase& s : sources)
      for (bool bin : {false, true}) {
        c.push_back(s);
        c.back().binaryOut = bin;
      }
    return c;
  }();
  return cases;
}

// Read as the program opens a DXF: the names the read gave the layers stay
// with the drawing for its DXF saves.
tv::DxfReadResult CycleRead(tv::CDrawDoc& doc, const std::filesystem::path& file) {
  tv::DxfProgram program;
  program.options.autoPaper = 0;
  program.options.logfile = 0;
  const tv::DxfReadResult r = tv::ReadDxf(doc, file, program);
  doc.EnsureStandardTextFormats();
  doc.m_File.importLayerNames.assign(tv::DOC_LAYERS, std::string());
  for (int n = 0; n < tv::DOC_LAYERS && n < tv::kDxfLayerMapSize; ++n) {
    const tv::DxfLayerName& e = r.options.layerMap[static_cast<std::size_t>(n)];
    if (e.defined) doc.m_File.importLayerNames[static_cast<std::size_t>(n)] = e.name;
  }
  return r;
}

bool CycleWrite(tv::CDrawDoc& doc, const std::filesystem::path& file, bool binary) {
  // The program's defaults (layers named as the read named them), with
  // sixteen colours: eight keep only the eight basic ones (a grey fill
  // becomes 253, which reads back as the standard pen).
  tv::DxfOptions o;
  o.outColor16 = 1;
  tv::DxfWriteParams p;
  p.binary = binary;
  tv::DxfWriteHooks hooks;
  hooks.exportHooks.hatchLines = [](tv::CDrawDoc& d, int index, std::vector<tagBLINE>* out) {
    *out = CycleOutlineLines(d, index);
    return true;
  };
  return tv::WriteDxfFile(doc, file, p, o, hooks);
}

const std::vector<CycleResult>& CycleResults() {
  static std::vector<CycleResult> results;
  static cw::TempDir dir;
  if (!results.empty()) return results;
  const auto& cases = CycleCases();
  results.resize(cases.size());
  if (dxffacts::EntityCasesDir().empty() || dxftest::CasesDir().empty() || !dir.Create("dxfcycle"))
    return results;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  std::vector<std::filesystem::path> written;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CycleCase& c = cases[i];
    CycleResult& r = results[i];
    r.ran = true;
    const auto src = (c.entityGen ? dxffacts::EntityCasesDir() : dxftest::CasesDir()) /
                     (std::string(c.file) + ".dxf");
    const std::string stem = std::string(c.file) + (c.binaryOut ? "_to_bin" : "_to_txt");
    const auto w1 = dir.Path() / (stem + "_w1.dxf");
    const auto w2 = dir.Path() / (stem + "_w2.dxf");
    tv::CDrawDoc a;
    if (CycleRead(a, src).error != 0) {
      r.failure = "reading the ezdxf file";
      continue;
    }
    if (!CycleWrite(a, w1, c.binaryOut)) {
      r.failure = "writing A";
      continue;
    }
    tv::CDrawDoc b;
    if (CycleRead(b, w1).error != 0) {
      r.failure = "reading W1";
      continue;
    }
    if (!CycleWrite(b, w2, c.binaryOut)) {
      r.failure = "writing B";
      continue;
    }
    written.push_back(w1);
    written.push_back(w2);
    const bool names = c.loss.layerNames == nullptr;
    r.carried = CycleItems(a, true, true, names);
    r.carriedPlain = CycleItems(a, false, true);
    r.back = CycleItems(b, true, false, names);
    r.fillAttrsA = CycleFillAttrs(a, names);
    r.fillAttrsB = CycleFillAttrs(b, names);
    const auto fa = CycleFills(a), fb = CycleFills(b);
    r.solidsA = static_cast<int>(fa.size());
    r.solidsB = static_cast<int>(fb.size());
    CycleCompareFills(fa, fb, &r.fillMismatch, &r.fillInside);
    r.w1 = dxftest::ReadFile(w1);
    r.w2 = dxftest::ReadFile(w2);
  }
  std::string output;
  if (!dxffacts::WriteFactsOf(written, &output)) {
    for (CycleResult& r : results)
      if (r.failure.empty()) r.failure = "ezdxf could not read W1: " + output;
    return results;
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CycleCase& c = cases[i];
    if (!results[i].failure.empty()) continue;
    const std::string stem = std::string(c.file) + (c.binaryOut ? "_to_bin" : "_to_txt");
    const dxffacts::Facts f = dxffacts::ReadFacts(dir.Path() / (stem + "_w1.dxf.facts"));
    results[i].ezdxf = f.items;
    results[i].ezdxfCounts = f.counts;
    const dxffacts::Facts f2 = dxffacts::ReadFacts(dir.Path() / (stem + "_w2.dxf.facts"));
    results[i].ezdxf2 = f2.items;
    results[i].ezdxfCounts2 = f2.counts;
  }
  return results;
}

// The file from its BLOCKS section on (the section name, text or binary):
// the header's extents follow texts' widths, which a single-byte text does
// not keep (it goes out at "DXF_TextRate").
std::string CycleFromBlocks(const std::string& file) {
  std::size_t at = file.find(std::string("BLOCKS\r\n"));
  if (at == std::string::npos) at = file.find(std::string("BLOCKS\0", 7));
  return at == std::string::npos ? file : file.substr(at);
}

std::map<char, int> CycleKinds(const std::vector<Item>& items) {
  std::map<char, int> m;
  for (const Item& it : items) ++m[it.kind];
  return m;
}

class DxfCycle : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DxfCycle, StableAfterOneCycle) {
  const auto& results = CycleResults();
  const CycleCase& c = CycleCases()[GetParam()];
  const CycleResult& r = results[GetParam()];
  if (!r.ran) GTEST_SKIP() << "the ezdxf generators did not run";
  ASSERT_EQ(r.failure, "") << c.file;
  const std::string name = std::string(c.file) + (c.binaryOut ? " (binary)" : " (text)");
  ASSERT_FALSE(r.carried.empty() && r.solidsA == 0) << name;

  // B holds A as the writer carries it.
  EXPECT_EQ(CycleKinds(r.carried), CycleKinds(r.back)) << name;
  {
    std::vector<Item> want = r.carried, have = r.back;
    dxffacts::Match(want, have, kCycleTol);
    for (const Item& w : want) ADD_FAILURE() << name << ": A has, B lacks: " << dxffacts::Show(w);
    for (const Item& h : have) ADD_FAILURE() << name << ": B has, A lacks: " << dxffacts::Show(h);
  }
  // Solid fills cover the same ground (their edges aside).
  EXPECT_EQ(r.solidsA > 0, r.solidsB > 0) << name;
  EXPECT_LE(r.fillMismatch, 20 + r.fillInside / 50) << name << " inside " << r.fillInside;

  EXPECT_EQ(r.fillAttrsA, r.fillAttrsB) << name;

  // The second write is the first: the same bytes, and for ezdxf the same
  // entities (insertions expanded).
  if (!c.loss.w2Bytes) {
    EXPECT_TRUE(CycleFromBlocks(r.w1) == CycleFromBlocks(r.w2)) << name << ": W2 differs from W1";
  }
  EXPECT_EQ(r.ezdxfCounts, r.ezdxfCounts2) << name;
  {
    std::vector<Item> want = r.ezdxf, have = r.ezdxf2;
    dxffacts::Match(want, have, kCycleTol);
    for (const Item& w : want) ADD_FAILURE() << name << ": W1 has, W2 lacks: " << dxffacts::Show(w);
    for (const Item& h : have) ADD_FAILURE() << name << ": W2 has, W1 lacks: " << dxffacts::Show(h);
  }

  // ezdxf reads W1 as A.
  {
    std::vector<Item> want = r.carriedPlain, have = r.ezdxf;
    dxffacts::Match(want, have, kCycleTol);
    for (const Item& w : want) ADD_FAILURE() << name << ": A has, ezdxf's W1 lacks: " << dxffacts::Show(w);
    for (const Item& h : have) ADD_FAILURE() << name << ": ezdxf's W1 has, A lacks: " << dxffacts::Show(h);
  }
  // Nothing in W1 that ezdxf had to leave as a mere count but the fills.
  for (const auto& [kind, n] : r.ezdxfCounts)
    if (kind != "SOLID") ADD_FAILURE() << name << ": ezdxf finds " << n << " " << kind << " in W1";
  auto solids = r.ezdxfCounts.find("SOLID");
  EXPECT_EQ(solids == r.ezdxfCounts.end() ? 0 : solids->second, r.solidsB) << name;
}

INSTANTIATE_TEST_SUITE_P(Generated, DxfCycle, ::testing::Range<std::size_t>(0, CycleCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           const CycleCase& c = CycleCases()[info.param];
                           return std::string(c.file) + (c.binaryOut ? "_to_bin" : "_to_txt");
                         });

}  // namespace dxfcycle
