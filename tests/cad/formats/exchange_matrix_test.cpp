// The exchange matrix: one drawing with every kind of entity, colours of
// its own, line types, layers in several groups, Japanese texts, linear
// and angular dimensions, a leader, a spline, a solid fill, a pattern
// hatch and a picture is written in every format the program
// writes and opened from each format it reads (a real Jw_cad drawing
// stands for the format the program only reads); each opened drawing is
// written again in every format, read back by our reader and, where one
// exists, judged by an outside program (ezdxf for DXF, qpdf and pdftoppm
// for PDF, rsvg-convert for SVG).  Colours, line types, layers, texts and
// the drawing's extent are compared; what a format cannot carry is listed
// below with its reason, not discovered by users.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_builders.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_entities.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/native_format.h"
#include "cad/model/attr_tables.h"
#include "cad/model/cntr_items.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/output/pdf/pdf_export.h"
#include "cad/output/web/svg_writer.h"
#include "cad/output/web/web_common.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/jww_read_util.h"
#include "tests/support/test_support.h"

namespace xmatrix {

namespace fs = std::filesystem;
using tv::CDrawDoc;

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a format keeps of a drawing, each fact with the reason it is not
// kept (null: kept).
struct Carries {
  const char* ext;
  bool readBack;             // our reader opens it
  const char* exactColours;  // every colour by its value
  const char* lineTypes;     // the line types of lines and curves
  const char* layerNumbers;  // layers keep their group and number (else their count)
  const char* texts;
  const char* fills;         // solid fills stay fills
  const char* pictures;
  // Dimensions, leaders, curves and pattern hatches stay records of their
  // kind (else the reason; their parts are compared as lines and texts).
  const char* dimensions;
  const char* leaders;
  const char* curves;
  const char* hatches;
  const char* position;  // coordinates stay where they are
};

const Carries kTargets[] = {
    {"tvd", true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {"jwc", true, "colours become the eight pens of Jw_cad's older format",
     nullptr, nullptr, nullptr, "solid fills are written as their outlines",
     "the older format has no pictures",
     "the older format has no dimensions: written as lines, arrowheads and texts",
     "the older format has no leaders: written as lines, arrowheads and texts",
     "the older format has no curves: written as lines through the curve's points",
     "the older format has no hatches: written as their pattern lines",
     "the older format measures from its paper's corner: a drawing on a paper of its own whose "
     "frame begins below zero moves by that much"},
    {"dxf", true,
     "DXF colours are colour numbers: a colour comes back as the colour its number reads as",
     nullptr, "layers are named; the read gives them numbers of its own", nullptr,
     nullptr, "no pictures in release 12 DXF",
     "written as the lines, arrowheads and texts they show",
     "written as the lines, arrowheads and texts they show",
     "no SPLINE in release 12 DXF: written as polylines through the curve's points",
     "no HATCH in release 12 DXF: written as their pattern lines", nullptr},
    {"sfc", true, nullptr, "line types become SXF's pre-defined types by their pattern",
     "layers are named; the read numbers them in table order", nullptr, nullptr,
     "SXF keeps only bi-level scanned images", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"p21", true, nullptr, "line types become SXF's pre-defined types by their pattern",
     "layers are named; the read numbers them in table order", nullptr, nullptr,
     "SXF keeps only bi-level scanned images", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"pdf", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {"svg", false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
};

// The text of the master's leader.
constexpr const char* kLeaderText = "引出し記号A";

// The outline of the master's pattern hatch.
const tagBPOINT kHatchSquare[] = {{220, 200}, {260, 200}, {260, 240}, {220, 240}, {220, 200}};

bool InHatchSquare(const tagBPOINT& p) {
  return p.x >= 220 - 1e-6 && p.x <= 260 + 1e-6 && p.y >= 200 - 1e-6 && p.y <= 240 + 1e-6;
}

struct Facts {
  std::map<std::string, int> kinds;
  std::set<std::uint32_t> colours;  // RGB of every live entity with a colour
  std::set<int> lineTypes;          // of lines, circles and polylines
  std::set<int> layers;             // own layer index of every live entity
  std::set<std::string> texts;      // CP932
  int pictures = 0;
  int hatchLines = 0;                        // lines inside the pattern hatch's square
  std::set<std::string> hatchPatterns;       // kind, pitches and angle of pattern hatches
  double shift[2] = {0, 0};                  // how far the paper frame begins below zero
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  void Extend(const tagBPOINT& p) {
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.y);
  }
};

Facts FactsOf(const CDrawDoc& d) {
  Facts f;
  auto head = [&](const char* kind, const tagFIGHEADS& h) {
    ++f.kinds[kind];
    f.colours.insert(tv::AttrDocColor(d, h.color) & 0xFFFFFFu);
    f.layers.insert(h.layer);
  };
  for (int i = 0; i < d.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = d.m_Lines[i];
    if (l.head.state < 0) continue;
    head("line", l.head);
    f.lineTypes.insert(l.head.lineType);
    if (InHatchSquare(l.line.p1) && InHatchSquare(l.line.p2)) ++f.hatchLines;
    f.Extend(l.line.p1);
    f.Extend(l.line.p2);
  }
  for (int i = 0; i < d.m_Circles.Count(); ++i) {
    const tagFIGCIRC& c = d.m_Circles[i];
    if (c.head.state < 0) continue;
    head("circle", c.head);
    f.lineTypes.insert(c.head.lineType);
    f.Extend({c.circ.cx - c.circ.r, c.circ.cy - c.circ.r});
    f.Extend({c.circ.cx + c.circ.r, c.circ.cy + c.circ.r});
  }
  for (int i = 0; i < d.m_Polylines.Count(); ++i) {
    const tagFIGPOLY& p = d.m_Polylines[i];
    if (p.head.state < 0) continue;
    head("polyline", p.head);
    f.lineTypes.insert(p.head.lineType);
    for (int k = 0; k < p.nPoints && k < static_cast<int>(p.points.size()); ++k)
      f.Extend(p.points[static_cast<std::size_t>(k)]);
  }
  for (int i = 0; i < d.m_Ellipses.Count(); ++i) {
    const tagFIGELLIPSE& e = d.m_Ellipses[i];
    if (e.head.state < 0) continue;
    head("ellipse", e.head);
    // Its outline, finely sampled.
    const double deg = 3.14159265358979 / 180, tilt = e.tilt * deg;
    for (int k = 0; k <= 3600; ++k) {
      const double t = (e.arc.start + e.arc.sweep * k / 3600.0) * deg;
      const double x = e.arc.r * std::cos(t), y = e.arc.r * e.ratio * std::sin(t);
      f.Extend({e.arc.cx + x * std::cos(tilt) - y * std::sin(tilt),
                e.arc.cy + x * std::sin(tilt) + y * std::cos(tilt)});
    }
  }
  // Dimensions and leaders by what they draw: the dimension line or arc,
  // the shown extension lines and the arrowheads' outlines; their texts
  // join the texts (formats that write them as lines and texts keep those).
  auto core = [&](const char* kind, const tagFIGDIMCORE& c) {
    head(kind, c.head);
    for (int e = 0; e < 2; ++e) {
      if (c.extShown[e]) {
        f.Extend(c.extLine[e].p1);
        f.Extend(c.extLine[e].p2);
      }
      for (int k = 0; k < c.outlineCount[e] && k < DIM_OUTLINE_MAX; ++k) f.Extend(c.arrowOutline[e][k]);
    }
    if (c.text.text && !c.text.text.empty()) f.texts.insert(c.text.text.str());
  };
  for (int i = 0; i < d.m_Dims.Count(); ++i) {
    const tagFIGDIM& m = d.m_Dims[i];
    if (m.head.state < 0) continue;
    core("dimension", m);
    f.Extend(m.dimLine.p1);
    f.Extend(m.dimLine.p2);
  }
  for (int i = 0; i < d.m_AngDims.Count(); ++i) {
    const tagFIGANGDIM& m = d.m_AngDims[i];
    if (m.head.state < 0) continue;
    core("angular dimension", m);
  }
  for (int i = 0; i < d.m_Leaders.Count(); ++i) {
    const tagFIGLEADER& l = d.m_Leaders[i];
    if (l.head.state < 0) continue;
    head("leader", l.head);
    for (int k = 0; k < l.vertexCount && k < static_cast<int>(l.vertices.size()); ++k)
      f.Extend(l.vertices[static_cast<std::size_t>(k)]);
    for (int k = 0; k < l.outlineCount && k < DIM_OUTLINE_MAX; ++k) f.Extend(l.arrowOutline[k]);
    if (l.hasText && l.text.text && !l.text.text.empty()) f.texts.insert(l.text.text.str());
  }
  for (int i = 0; i < d.m_Curves.Count(); ++i) {
    const tagFIGCURVE& c = d.m_Curves[i];
    if (c.head.state < 0) continue;
    head("curve", c.head);
    f.lineTypes.insert(c.head.lineType);
    for (int k = 0; k < c.nComputed && k < static_cast<int>(c.computed.size()); ++k)
      f.Extend(c.computed[static_cast<std::size_t>(k)]);
  }
  for (int i = 0; i < d.m_Marks.Count(); ++i)
    if (d.m_Marks[i].head.state >= 0) head("point", d.m_Marks[i].head);
  for (int i = 0; i < d.m_Hatches.Count(); ++i) {
    const tagFIGHATCH& h = d.m_Hatches[i];
    if (h.head.state < 0) continue;
    head(h.pattern == HATCH_SOLID ? "fill" : "hatch", h.head);
    if (h.pattern != HATCH_SOLID) {
      // A kind of one family of lines by the direction of its lines (the
      // vertical and diagonal kinds lay them at 90 and 45 degrees on).
      int kind = h.pattern;
      double angle = h.angle;
      if (kind == tv::HATCH_KIND_VERTICAL || kind == tv::HATCH_KIND_DIAGONAL) {
        angle += kind == tv::HATCH_KIND_VERTICAL ? 90 : 45;
        kind = tv::HATCH_KIND_PARALLEL;
      }
      if (kind == tv::HATCH_KIND_PARALLEL) angle = std::fmod(std::fmod(angle, 180) + 180, 180);
      char pattern[96];
      std::snprintf(pattern, sizeof pattern, "%d %.4f %.4f %.4f", kind, h.param1, h.param2, angle);
      f.hatchPatterns.insert(pattern);
    }
    for (int k = 0; k < h.edgeCount; ++k) {
      const int e = h.firstEdge + k;
      if (e >= 0 && e < d.m_HatchEdges.Count() && d.m_HatchEdges[e].kind == 0)
        f.Extend({d.m_HatchEdges[e].x, d.m_HatchEdges[e].y});
    }
  }
  for (int i = 0; i < d.m_Texts.Count(); ++i) {
    const tagFIGTEXT& t = d.m_Texts[i];
    if (t.head.state < 0 || !t.attr.text) continue;
    head("text", t.head);
    f.texts.insert(t.attr.text.str());
  }
  f.pictures = tv::DocCntrItemsView(d).Count();
  for (int k = 0; k < 2; ++k) f.shift[k] = std::max(0.0, -d.m_Native.paperFrame[k]);
  // The extent in the drawing's real size (DXF carries real sizes).
  const double s = d.m_dDisplayScale > 0 ? d.m_dDisplayScale : 1.0;
  for (int k = 0; k < 2; ++k) {
    f.lo[k] *= s;
    f.hi[k] *= s;
  }
  return f;
}

std::string Join(const std::set<std::uint32_t>& s) {
  std::ostringstream o;
  for (std::uint32_t c : s) o << std::hex << c << ' ';
  return o.str();
}

// The program's open and save, with its settings: the colour table and
// line types a drawing starts from, and the PDF and SVG rows.
struct Program {
  tv::DocSettings settings;
  tv::FormatSettings formats;
  tv::DocFileApp app;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope{&reports};
  Program() {
    for (int i = 0; i < tv::ATTR_FIXED_COLORS; ++i)
      settings.colorTable[static_cast<std::size_t>(i)] = tv::kFixedPalette[static_cast<std::size_t>(i)];
    const double patterns[][4] = {{6, -2, 0, 0}, {1, -1, 0, 0}, {8, -2, 1, -2}, {4, -4, 0, 0}};
    for (int n = 1; n <= 4; ++n) {
      tagLINETYPE& t = settings.lineTypes[static_cast<std::size_t>(n)];
      t.count = patterns[n - 1][2] != 0 ? 4 : 2;
      for (int k = 0; k < t.count; ++k) t.lengths[k] = patterns[n - 1][k];
    }
    formats.dxf.options.autoPaper = 0;
    // The program's export wiring: hatch patterns become lines, texts
    // become runs, for the writers of formats without hatches.
    formats.jwc.exportHooks.hatchLines = tv::HatchPatternLines;
    formats.viewer.exportHooks.hatchLines = tv::HatchPatternLines;
    formats.dxfWrite.hooks.exportHooks.hatchLines = tv::HatchPatternLines;
    formats.dxfWrite.hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                                           std::vector<tv::DxfTextPiece>* out) {
      std::vector<tv::TextPiece> pieces;
      if (!tv::TextLayoutPieces(doc, text, true, &pieces)) return false;
      for (tv::TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
      return true;
    };
    app.formats = &formats;
    static const bool registered = [] {
      // The program's text runs and hatch lines.
      tv::PdfProgram pdf;
      pdf.hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                                const tagTEXTFORMAT* format, std::vector<tv::PdfTextPiece>* out) {
        std::vector<tv::TextPiece> pieces;
        const bool ok = format ? tv::TextLayoutPiecesIn(doc, text, format, true, &pieces)
                               : tv::TextLayoutPieces(doc, text, true, &pieces);
        for (tv::TextPiece& p : pieces) {
          tv::PdfTextPiece q;
          q.text = std::move(p.text);
          q.format = p.format;
          out->push_back(std::move(q));
        }
        return ok;
      };
      pdf.hooks.exportHooks.hatchLines = tv::HatchPatternLines;
      tv::DefaultNativeHooks().exportHooks.hatchLines = tv::HatchPatternLines;
      tv::RegisterPdfTypes(tv::FileTypes(), std::move(pdf));
      tv::RegisterWebTypes(tv::FileTypes(), tv::WebProgram{});
      return true;
    }();
    (void)registered;
  }
  std::unique_ptr<CDrawDoc> Open(const fs::path& p) {
    auto doc = std::make_unique<CDrawDoc>(&settings);
    doc->ResetDocumentState(true);
    if (!tv::OpenDocumentFile(*doc, p.string(), app)) return nullptr;
    return doc;
  }
  bool Save(CDrawDoc& doc, const fs::path& p) { return tv::WriteFileByType(doc, p.string(), app); }
};

// The drawing every format starts from; settings are the ones the drawing
// was made with (the hatch command's values are set for its hatch).
void MakeMaster(CDrawDoc& doc, tv::DocSettings& s) {
  doc.ResetDocumentState(true);
  doc.EnsureStandardTextFormats();
  doc.m_nPaper = 3;
  doc.m_dDisplayScale = doc.m_dCurScale = 1;
  tagBLINE paper{};
  PaperGetSize(3, &paper);
  doc.m_Native.paperFrame[2] = paper.p2.x;
  doc.m_Native.paperFrame[3] = paper.p2.y;
  LayerGroupSetName(&doc.m_LayerGroups[2], cw::Utf8ToCp932("平面").c_str());
  doc.m_Layers[2 * 16 + 5].SetName(cw::Utf8ToCp932("壁").c_str(), false);
  doc.m_Layers[15 * 16 + 3].SetName("Doors", false);
  struct Attr {
    std::uint32_t rgb;
    int lineType, layer;
  } attrs[] = {
      {Rgb(255, 0, 0), 0, 0},           {Rgb(0, 0, 255), 1, 2 * 16 + 5},
      {Rgb(128, 128, 128), 2, 15 * 16 + 3}, {Rgb(10, 200, 30), 3, 2 * 16 + 5},
      {Rgb(0x99, 0x99, 0x99), 4, 1},    {Rgb(0xCC, 0x99, 0x33), 0, 15 * 16 + 3},
  };
  auto use = [&](const Attr& a) {
    const int index = tv::AttrColorIndexOrAdd(a.rgb);
    doc.m_ColorTable[static_cast<std::size_t>(index)] = a.rgb;
    doc.m_nCurColor = index;
    doc.m_nCurLineType = a.lineType;
    doc.m_nCurLayer = a.layer;
  };
  double y = 20;
  for (const Attr& a : attrs) {
    use(a);
    tagBLINE l{{20, y}, {150, y + 5}};
    doc.AppendLineGeom(&l, 0);
    tagBCIRC arc{200, y, 8, 30, 200};
    doc.AppendCircleGeom(0, &arc);
    y += 30;
  }
  use(attrs[1]);
  tagBCIRC circle{250, 100, 20, 0, 360};
  doc.AppendCircleGeom(0, &circle);
  tagFIGPOLY poly;
  doc.FillFigHead(&poly.head);
  const tagBPOINT pts[] = {{260, 20}, {300, 20}, {300, 60}, {280, 80}};
  doc.AppendPolyline(4, &poly, pts);
  tagFIGELLIPSE e;
  doc.FillFigHead(&e.head);
  e.arc = {330, 150, 30, 0, 360};
  e.ratio = 0.5;
  e.tilt = 30;
  doc.AppendEllipse(&e, true);
  use(attrs[3]);
  tagBPOINT p{320, 40};
  doc.AppendMarkGeom(&p, 0);
  const tagBPOINT at{30, 220}, at2{30, 250};
  doc.AppendTextAt(0, cw::Utf8ToCp932("日本語の文字 ABC").c_str(), 0, 0, &at);
  use(attrs[2]);
  doc.AppendTextAt(1, cw::Utf8ToCp932("縦横ｶﾅ混じり").c_str(), 0, 0, &at2);
  // A solid fill and a hatch.
  use(attrs[0]);
  const tagBPOINT sq[] = {{300, 200}, {340, 200}, {340, 240}, {300, 240}, {300, 200}};
  tagFIGHEAD h;
  doc.FillFigHead(&h);
  doc.AppendSolidFillPolygon(sq, 5, &h);
  // A pattern hatch, as the hatch command lays one over a closed outline.
  use(attrs[5]);
  {
    const int number = s.hatchNumber;
    const double pitch1 = s.hatchPitch1, pitch2 = s.hatchPitch2, angle = s.hatchAngle;
    s.hatchNumber = tv::HATCH_KIND_PARALLEL;
    s.hatchPitch1 = 4;
    s.hatchPitch2 = 0;
    s.hatchAngle = 45;
    const int first = doc.m_HatchEdges.Size();
    for (const tagBPOINT& q : kHatchSquare) doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, q.x, q.y);
    doc.AppendHatchFromEdges(first, 5, 0);
    s.hatchNumber = number;
    s.hatchPitch1 = pitch1;
    s.hatchPitch2 = pitch2;
    s.hatchAngle = angle;
  }
  // A dimension below everything, a leader above everything and a spline
  // beyond everything on the right (all on the paper), so each decides one
  // side of the extent in formats that write them as lines, arrowheads and
  // texts; an angular dimension inside.
  use(attrs[4]);
  const tv::DimSettings dimSettings;
  {
    tv::DimBuildEnv env(doc, dimSettings);
    env.work.chain = {{{40, 5}, 0}, {{120, 5}, 80}};
    tv::DimBuildChain(env, 2, 0, 32845);
  }
  use(attrs[3]);
  {
    tv::DimBuildEnv env(doc, dimSettings);
    env.work.measuredLines = {{{170, 260}, {190, 260}}, {{170, 260}, {170, 280}}};
    env.work.vertices = {{178, 260}, {170, 268}};
    tagFIGANGDIM a;
    if (tv::AngDimBuild(env, &a, nullptr, 1) >= 0) {
      const tagBLINE lines[2] = {env.work.measuredLines[0], env.work.measuredLines[1]};
      tv::AngDimSetExtLines(env, &a, 8, 1, lines);
      tv::AngDimCommit(env, &a, 1);
    }
  }
  use(attrs[1]);
  {
    tv::DimBuildEnv env(doc, dimSettings);
    env.settings.Arrow_Type[4] = 2;
    env.work.vertices = {{60, 262}, {90, 280}};
    env.work.text = cw::Utf8ToCp932(kLeaderText);
    env.work.leaderCommand = 32850;
    tagFIGLEADER l;
    if (tv::LeaderBuild(env, &l, 1, 1) >= 0) tv::LeaderCommit(env, &l);
  }
  use(attrs[2]);
  {
    tagFIGCURVE c;
    CurveInitRecord(&c);
    doc.FillFigHead(&c.head);
    c.kind = 1;
    c.control = {{365, 20}, {380, 60}, {395, 30}, {410, 70}};
    c.nControl = 4;
    tv::CurveBuildPoints(&c);
    doc.AppendCurve(&c, true);
  }
  // A picture.
  auto item = std::make_unique<tv::CDrawCntrItem>(&doc, 200, 200);
  item->m_bytes = Slurp(fs::path(CW_SOURCE_DIR) / "tests/cad/formats/data/pictures/p.png");
  item->m_format = tv::PictureFormatOfBytes(item->m_bytes);
  item->UpdateFromExtent(30, 20);
  tv::DocCntrItems(doc).Add(std::move(item));
  doc.SyncStoreCounts();
}

// ezdxf's reading of a DXF: the colour of every entity and its texts.
struct EzdxfView {
  bool ok = false;
  std::vector<std::uint32_t> colours;  // aci2rgb of each entity's number
  std::set<std::string> texts;         // UTF-8
  int hatchLines = 0;                  // LINEs inside the pattern hatch's square
  // The extent of lines, circles (arcs as their whole circles), polylines
  // and solids, inside insertions too.
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  std::string out;
};
EzdxfView Ezdxf(const fs::path& p) {
  const std::string script =
      "import sys, ezdxf, ezdxf.math\n"
      "from ezdxf.colors import aci2rgb\n"
      "d = ezdxf.readfile(sys.argv[1])\n"
      "for e in d.modelspace():\n"
      "    c = e.dxf.get('color', 256)\n"
      "    if 1 <= c <= 255:\n"
      "        r, g, b = aci2rgb(c)\n"
      "        print('C', r | g << 8 | b << 16)\n"
      "        if c == 7:\n"
      "            print('C', 0)\n"
      "    if e.dxftype() == 'TEXT':\n"
      "        print('T', e.dxf.text)\n"
      "def flat(es):\n"
      "    for e in es:\n"
      "        if e.dxftype() == 'INSERT':\n"
      "            yield from flat(e.virtual_entities())\n"
      "        else:\n"
      "            yield e\n"
      "pts = []\n"
      "for e in flat(d.modelspace()):\n"
      "    t = e.dxftype()\n"
      "    if t == 'LINE':\n"
      "        pts += [e.dxf.start, e.dxf.end]\n"
      "        if all(219.999 <= p.x <= 260.001 and 199.999 <= p.y <= 240.001\n"
      "               for p in (e.dxf.start, e.dxf.end)):\n"
      "            print('H')\n"
      "    elif t in ('ARC', 'CIRCLE'):\n"
      "        c, r = e.dxf.center, e.dxf.radius\n"
      "        pts += [c - (r, r), c + (r, r)]\n"
      "    elif t == 'POLYLINE':\n"
      "        pts += [v.dxf.location for v in e.vertices]\n"
      "    elif t == 'SOLID':\n"
      "        pts += [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3]\n"
      "box = ezdxf.math.BoundingBox(pts)\n"
      "print('B', box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)\n";
  EzdxfView v;
  int status = -1;
  v.out = cw::test::RunProgram({CW_PYTHON, "-c", script, p.string()}, &status);
  v.ok = status == 0;
  std::istringstream in(v.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) == 0) v.colours.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(2))));
    if (line.rfind("T ", 0) == 0) v.texts.insert(line.substr(2));
    if (line == "H") ++v.hatchLines;
    if (line.rfind("B ", 0) == 0) std::istringstream(line.substr(2)) >> v.lo[0] >> v.lo[1] >> v.hi[0] >> v.hi[1];
  }
  return v;
}

int ComponentDistance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int k = 0; k < 3; ++k)
    d = std::max(d, std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) - static_cast<int>((b >> (8 * k)) & 0xFF)));
  return d;
}

bool ToolExists(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (fs::exists(std::string(dir) + name)) return true;
  return false;
}

// The outside judges of the formats our reader does not read.
void JudgePdf(const fs::path& p, const Facts& source) {
  if (!ToolExists("qpdf") || !ToolExists("pdftoppm")) return;
  int status = -1;
  const std::string check = cw::test::RunProgram({"qpdf", "--check", p.string()}, &status);
  EXPECT_EQ(status, 0) << check;
  const std::string render = cw::test::RunProgram(
      {"pdftoppm", "-r", "20", "-singlefile", p.string(), (p.parent_path() / "page").string()}, &status);
  EXPECT_EQ(status, 0) << render;
  if (ToolExists("pdftotext")) {
    const std::string text = cw::test::RunProgram({"pdftotext", p.string(), "-"}, &status);
    for (const std::string& t : source.texts) {
      if (t.find("\x93\xFA\x96\x7B") != std::string::npos) {  // "日本"
        EXPECT_NE(text.find("日本語"), std::string::npos) << text;
      }
      if (t == cw::Utf8ToCp932(kLeaderText)) {
        EXPECT_NE(text.find(kLeaderText), std::string::npos) << text;
      }
    }
  }
}

void JudgeSvg(const fs::path& p, const Facts& source) {
  const std::string svg = Slurp(p);
  for (std::uint32_t c : source.colours) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    EXPECT_NE(svg.find(hex), std::string::npos) << "colour " << hex;
  }
  if (source.texts.count(cw::Utf8ToCp932(kLeaderText))) {
    EXPECT_NE(svg.find("&#x5f15;&#x51fa;&#x3057;&#x8a18;&#x53f7;A"), std::string::npos)
        << "the leader's text";
  }
  if (!ToolExists("rsvg-convert")) return;
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {"rsvg-convert", "-o", (p.parent_path() / "svg.png").string(), p.string()}, &status);
  EXPECT_EQ(status, 0) << out;
}

void Compare(const Carries& t, const Facts& src, const Facts& back) {
  if (!t.exactColours) {
    EXPECT_EQ(Join(back.colours), Join(src.colours));
  }
  if (!t.lineTypes) {
    EXPECT_EQ(back.lineTypes, src.lineTypes);
  }
  if (!t.layerNumbers) {
    EXPECT_EQ(back.layers, src.layers);
  } else {
    EXPECT_EQ(back.layers.size(), src.layers.size());
  }
  if (!t.texts) {
    EXPECT_EQ(back.texts, src.texts);
  }
  if (!t.fills) {
    EXPECT_EQ(back.kinds.count("fill"), src.kinds.count("fill"));
  }
  if (!t.pictures) {
    EXPECT_EQ(back.pictures, src.pictures);
  }
  // Dimensions, leaders, curves and pattern hatches: kept as records of
  // their kind, or written as parts (their texts are among the texts, their
  // colours among the colours, each decides one side of the extent below).
  const std::pair<const char*, const char*> records[] = {
      {"dimension", t.dimensions}, {"angular dimension", t.dimensions}, {"leader", t.leaders},
      {"curve", t.curves}, {"hatch", t.hatches}};
  for (const auto& [kind, lost] : records) {
    const int want = src.kinds.count(kind) ? src.kinds.at(kind) : 0;
    const int have = back.kinds.count(kind) ? back.kinds.at(kind) : 0;
    EXPECT_EQ(have, lost ? 0 : want) << kind;
  }
  if (!t.hatches) {
    EXPECT_EQ(back.hatchPatterns, src.hatchPatterns);
  } else if (src.kinds.count("hatch")) {
    EXPECT_GT(back.hatchLines, src.hatchLines) << "the hatch's pattern lines";
  }
  // The extent, to the writers' four decimals (DXF writes ellipses as
  // polylines: their chords stay a little inside the curve).
  const double tolerance = std::string(t.ext) == "dxf" ? 0.01 : 1e-3;
  for (int k = 0; k < 2; ++k) {
    const double shift = t.position ? src.shift[k] : 0;
    EXPECT_NEAR(back.lo[k], src.lo[k] + shift, tolerance) << k;
    EXPECT_NEAR(back.hi[k], src.hi[k] + shift, tolerance) << k;
  }
}

TEST(ExchangeMatrix, EveryFormatReadIsWrittenInEveryFormat) {
  cw::test::TempFolder dir("xmatrix");
  Program program;
  CDrawDoc master(&program.settings);
  MakeMaster(master, program.settings);
  {
    const Facts made = FactsOf(master);
    for (const char* kind : {"dimension", "angular dimension", "leader", "curve", "hatch", "fill"})
      ASSERT_EQ(made.kinds.count(kind), 1u) << kind;
  }

  // The sources: the master in every format the program writes and reads,
  // and a real Jw_cad drawing.
  std::vector<fs::path> sources;
  for (const Carries& t : kTargets) {
    if (!t.readBack) continue;
    const fs::path p = dir.Path() / (std::string("master.") + t.ext);
    ASSERT_TRUE(program.Save(master, p)) << t.ext;
    sources.push_back(p);
  }
  const fs::path jww = fs::path(CW_TESTDATA_DIR) / "jww" / "木造平面例.jww";
  if (fs::exists(jww)) sources.push_back(jww);

  for (const fs::path& source : sources) {
    const std::string from = source.extension().string().substr(1);
    // Each source is opened as by a new run of the program: the program's
    // table holds none of the drawing's own colours.
    tv::AttrClearExtendedColors();
    std::unique_ptr<CDrawDoc> doc = program.Open(source);
    ASSERT_TRUE(doc) << source;
    const Facts src = FactsOf(*doc);
    EXPECT_GT(src.kinds.count("line"), 0u) << from;
    EXPECT_FALSE(src.texts.empty()) << from;
    for (const Carries& t : kTargets) {
      SCOPED_TRACE(from + " -> " + t.ext);
      const fs::path out = dir.Path() / ("from-" + from + "." + t.ext);
      ASSERT_TRUE(program.Save(*doc, out));
      if (std::string(t.ext) == "pdf") JudgePdf(out, src);
      if (std::string(t.ext) == "svg") JudgeSvg(out, src);
      if (std::string(t.ext) == "dxf") {
        const EzdxfView v = Ezdxf(out);
        ASSERT_TRUE(v.ok) << v.out;
        // Every colour of the drawing has an entity near it by ezdxf's
        // palette (7 black and white alike); a colour that the reader makes
        // of some numbers is written as one of those, near or not.
        std::set<int> reached;
        for (int n = 1; n <= 255; ++n) reached.insert(tv::DxfColorToOwn(n));
        for (std::uint32_t c : src.colours) {
          const int own = tv::AttrColorIndexOf(c);
          if (own >= 0 && own < tv::ATTR_FIXED_COLORS && reached.count(own)) continue;
          int best = 255;
          for (std::uint32_t e : v.colours) best = std::min(best, ComponentDistance(c, e));
          EXPECT_LE(best, 52) << "colour " << std::hex << c;
        }
        for (const std::string& text : src.texts)
          EXPECT_EQ(v.texts.count(cw::Cp932ToUtf8(text)), 1u) << cw::Cp932ToUtf8(text);
        // The dimension, the leader and the curve each decide a side of the
        // extent, the pattern hatch is there as its lines.
        for (int k = 0; k < 2; ++k) {
          EXPECT_NEAR(v.lo[k], src.lo[k], 0.01) << "ezdxf " << k;
          EXPECT_NEAR(v.hi[k], src.hi[k], 0.01) << "ezdxf " << k;
        }
        if (src.kinds.count("hatch")) {
          EXPECT_GT(v.hatchLines, src.hatchLines) << "ezdxf: the hatch's pattern lines";
        }
      }
      if (!t.readBack) continue;
      std::unique_ptr<CDrawDoc> back = program.Open(out);
      ASSERT_TRUE(back);
      Compare(t, src, FactsOf(*back));
    }
  }
  for (const auto& r : program.reports.entries) ADD_FAILURE() << "told: " << r.message;
}

// The walls of a Jw_cad plan (solids stored as Jw_cad writes them), the
// fills they open as written to PDF and DXF and judged by outside readers:
// every filled path of the PDF is a simple polygon and their areas stand
// to each other as the walls' do; the SOLIDs of the DXF cover exactly the
// walls (shapely: the union's area and what lies outside either).
TEST(ExchangeMatrix, JwCadWallSolidsKeepTheirShapeInPdfAndDxf) {
  if (!ToolExists("qpdf")) GTEST_SKIP() << "no qpdf";
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  cw::test::TempFolder dir("xmatrix-walls");
  Program program;
  tv::AttrClearExtendedColors();
  std::unique_ptr<CDrawDoc> doc = program.Open(jwwtest::Case("walls.jww"));
  ASSERT_TRUE(doc);
  tagBLINE paper{};
  PaperGetSize(doc->m_nPaper, &paper);
  const double cx = (paper.p1.x + paper.p2.x) / 2, cy = (paper.p1.y + paper.p2.y) / 2;
  // The walls as Python lists, in drawing coordinates.
  std::ostringstream walls;
  walls.precision(17);
  walls << "[";
  for (const jwwtest::WallSolid& w : jwwtest::WallSolids()) {
    walls << "[";
    for (const tagBPOINT& q : w.outline) walls << "(" << q.x + cx << "," << q.y + cy << "),";
    walls << "],";
  }
  walls << "]";

  const fs::path pdf = dir.Path() / "walls.pdf", qdf = dir.Path() / "walls-qdf.pdf";
  ASSERT_TRUE(program.Save(*doc, pdf));
  int status = -1;
  const std::string expand = cw::test::RunProgram(
      {"qpdf", "--qdf", "--object-streams=disable", pdf.string(), qdf.string()}, &status);
  ASSERT_EQ(status, 0) << expand;
  const std::string pdfJudge =
      "import re, sys\n"
      "from shapely.geometry import Polygon\n"
      "walls = " + walls.str() + "\n"
      "data = open(sys.argv[1], 'rb').read().decode('latin-1')\n"
      "num = r'[-+]?(?:\\d+\\.?\\d*|\\.\\d+)'\n"
      "tok = re.compile(r'(' + num + r') (' + num + r') ([ml])\\s|(?<![A-Za-z])(f\\*?)\\s|(?<![A-Za-z])([Sn])\\s')\n"
      "fills, path = [], []\n"
      "for m in tok.finditer(data):\n"
      "    if m.group(3) == 'm':\n"
      "        path = [(float(m.group(1)), float(m.group(2)))]\n"
      "    elif m.group(3) == 'l':\n"
      "        path.append((float(m.group(1)), float(m.group(2))))\n"
      "    elif m.group(4):\n"
      "        if len(path) >= 3: fills.append(path)\n"
      "        path = []\n"
      "    else:\n"
      "        path = []\n"
      "print('fills', len(fills))\n"
      "print('crossing', sum(1 for f in fills if not Polygon(f).is_valid))\n"
      "got = sorted(Polygon(f).area for f in fills)\n"
      "want = sorted(Polygon(w).area for w in walls)\n"
      "k = got[-1] / want[-1] if got and got[-1] > 0 else 0\n"
      "print('ratios', ' '.join('%.4f' % (g / (k * w)) for g, w in zip(got, want)))\n";
  const std::string pdfOut =
      cw::test::RunProgram({CW_PYTHON, "-c", pdfJudge, qdf.string()}, &status);
  ASSERT_EQ(status, 0) << pdfOut;
  EXPECT_NE(pdfOut.find("fills 5\n"), std::string::npos) << pdfOut;
  EXPECT_NE(pdfOut.find("crossing 0\n"), std::string::npos) << pdfOut;
  EXPECT_NE(pdfOut.find("ratios 1.0000 1.0000 1.0000 1.0000 1.0000\n"), std::string::npos)
      << pdfOut;

  // The DXF is written in the drawing's real size: the walls at its scale.
  const fs::path dxf = dir.Path() / "walls.dxf";
  ASSERT_TRUE(program.Save(*doc, dxf));
  const double scale = doc->m_dDisplayScale;
  const std::string dxfJudge =
      "import sys, ezdxf\n"
      "from shapely.geometry import Polygon\n"
      "from shapely.ops import unary_union\n"
      "walls = " + walls.str() + "\n"
      "k = float(sys.argv[2])\n"
      "walls = [[(x * k, y * k) for x, y in w] for w in walls]\n"
      "d = ezdxf.readfile(sys.argv[1])\n"
      "solids = [e for e in d.modelspace() if e.dxftype() == 'SOLID']\n"
      "polys = []\n"
      "for e in solids:\n"
      "    v = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2]\n"
      "    polys.append(Polygon([(p.x, p.y) for p in v]))\n"
      "print('crossing', sum(1 for p in polys if not p.is_valid))\n"
      "filled = unary_union([p.buffer(0) for p in polys])\n"
      "want = unary_union([Polygon(w) for w in walls])\n"
      "print('area %.3f of %.3f' % (filled.area / k / k, want.area / k / k))\n"
      "print('outside %.3f' % (filled.symmetric_difference(want).area / k / k))\n";
  const std::string dxfOut = cw::test::RunProgram(
      {CW_PYTHON, "-c", dxfJudge, dxf.string(), std::to_string(scale)}, &status);
  ASSERT_EQ(status, 0) << dxfOut;
  EXPECT_NE(dxfOut.find("crossing 0\n"), std::string::npos) << dxfOut;
  EXPECT_NE(dxfOut.find("area 5512.000 of 5512.000\n"), std::string::npos) << dxfOut;
  EXPECT_NE(dxfOut.find("outside 0.000\n"), std::string::npos) << dxfOut;
  for (const auto& r : program.reports.entries) ADD_FAILURE() << "told: " << r.message;
}

// A DXF whose header has no extents (ezdxf writes $EXTMIN 1e20) and whose
// drawing is far larger than any paper: its PDF page stays within what
// every reader opens (14,400 units a side), and poppler renders it.
TEST(ExchangeMatrix, ADrawingWithoutHeaderExtentsGivesAPageEveryReaderOpens) {
  if (!ToolExists("pdfinfo") || !ToolExists("pdftoppm")) GTEST_SKIP() << "no poppler";
  cw::test::TempFolder dir("xmatrix-ext");
  const fs::path dxf = dir.Path() / "noext.dxf", pdf = dir.Path() / "noext.pdf";
  const std::string script =
      "import sys, ezdxf\n"
      "d = ezdxf.new('R2010')\n"
      "m = d.modelspace()\n"
      "for i in range(40):\n"
      "    m.add_line((i * 8000, 0), (i * 8000 + 5000, 90000))\n"
      "d.saveas(sys.argv[1])\n";
  int status = -1;
  const std::string made = cw::test::RunProgram({CW_PYTHON, "-c", script, dxf.string()}, &status);
  ASSERT_EQ(status, 0) << made;
  ASSERT_NE(Slurp(dxf).find("1e+20"), std::string::npos);  // no extents in the header
  Program program;
  program.formats.dxf.options.autoPaper = 1;
  std::unique_ptr<CDrawDoc> doc = program.Open(dxf);
  ASSERT_TRUE(doc);
  ASSERT_TRUE(program.Save(*doc, pdf));
  const std::string info = cw::test::RunProgram({"pdfinfo", pdf.string()}, &status);
  double w = 0, h = 0;
  const std::size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  std::istringstream(info.substr(at + 10)) >> w;
  const std::size_t x = info.find(" x ", at);
  std::istringstream(info.substr(x + 3)) >> h;
  EXPECT_GT(w, 0);
  EXPECT_LE(w, 14400) << info;
  EXPECT_LE(h, 14400) << info;
  const std::string render = cw::test::RunProgram(
      {"pdftoppm", "-r", "10", "-singlefile", pdf.string(), (dir.Path() / "page").string()}, &status);
  EXPECT_EQ(status, 0) << render;
}

}  // namespace xmatrix
