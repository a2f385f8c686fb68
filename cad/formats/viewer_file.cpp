/*
 * Turns a drawing into the bytes of a display-only file and writes them to disk. BuildViewerBytes
 * first lets PrepareViewerPrimitives break composite entities down under a checkpoint and copy the
 * result into ViewerPrims, then writes the sections in a fixed order from those copies. Layer use
 * and extents are gathered while the entities are written, so the extents, groups and layers have
 * to come last. WriteViewerFile wraps this with progress text and error reporting, and the
 * registered file type calls it with the viewer settings.
 */
#include "cad/formats/viewer_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/mark_shape.h"
#include "common/geometry/geo.h"
#include "common/geometry/paper.h"
#include "platform/archive.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

namespace {

constexpr int kFormatVersion = 101;
// A text piece stores its font index in one byte, so the table can't grow past entry 255.
constexpr std::size_t kMaxFonts = 256;

bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Bounding box that stays at zero with any false until the first finite point arrives. Points with
// an infinite or NaN coordinate are dropped, so one bad entity can't spoil the box.
struct Extents {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
  void Add(const tagBPOINT& p) {
    if (!Finite(p)) return;
    if (!any) {
      x1 = x2 = p.x;
      y1 = y2 = p.y;
      any = true;
      return;
    }
    x1 = std::min(x1, p.x);
    y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x);
    y2 = std::max(y2, p.y);
  }
  // An arc by its end points and the axis points its sweep passes.
  void AddArc(const tagBCIRC& c) {
    const double rad = 1 / GEO_DEG_PER_RAD;
    auto at = [&](double deg) {
      Add({c.cx + c.r * std::cos(deg * rad), c.cy + c.r * std::sin(deg * rad)});
    };
    // Written as a negation so that a NaN sweep also counts as a full circle. The four axis points
    // then give the whole box.
    if (!(c.sweep < 360)) {
      for (int k = 0; k < 4; ++k) at(90.0 * k);
      return;
    }
    at(c.start);
    at(c.start + c.sweep);
    // Eight steps reach 630 degrees, enough for a start below 360 plus a sweep below 360. With
    // start 300 and sweep 120 the arc ends at 420, so k = 4 (360 degrees) adds the rightmost
    // point, which neither end would give.
    for (int k = 0; k < 8; ++k) {
      const double a = 90.0 * k;
      if (a > c.start && a < c.start + c.sweep) at(a);
    }
  }
};

ViewerPrims::Attr AttrOf(const tagFIGHEAD& h) { return {h.layer, h.color, h.lineType}; }

// One piece per line, set at the line's base line in the text's format.
bool PiecesByLines(const CDrawDoc& doc, const tagFIGTEXT& t, std::vector<ViewerTextPiece>* out) {
  const tagTEXTFORMAT* f = doc.FindTextFormat(t.attr.format);
  // A text without a known format or without a string gives no pieces but still counts as success.
  if (!f || !t.attr.text) return true;
  for (TextLineBase& line : TextLineBases(doc, t, f->height)) {
    ViewerTextPiece p;
    p.text = t;
    p.text.attr.text = std::move(line.text);
    p.text.attr.pos = line.start;
    // line.start is already the left end of the base line, so the text's own alignment is
    // replaced; keeping it would shift the line a second time.
    p.text.attr.hAlign = TEXT_LEFT;
    p.text.attr.vAlign = TEXT_BOTTOM;
    p.text.attr.lineSpacing = -1;
    p.format = *f;
    out->push_back(std::move(p));
  }
  return true;
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace


int ViewerFontIndex(std::vector<ViewerFont>& fonts, const tagTEXTFORMAT& f) {
  // Sizes are compared as whole tenths: 2.5 and 2.54 both give 25 and share an entry, while 2.56
  // gives 26 and gets its own.
  auto tenth = [](double v) { return std::llround(v * 10); };
  const std::uint8_t dir = f.direction != 0 ? 3 : 0;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const ViewerFont& e = fonts[i];
    if (e.direction == dir && tenth(e.width) == tenth(f.width) &&
        tenth(e.spacing) == tenth(f.spacing) && tenth(e.height) == tenth(f.height))
      return static_cast<int>(i);
  }
  if (fonts.size() < kMaxFonts) {
    fonts.push_back({f.height, f.spacing, f.width, dir});
    return static_cast<int>(fonts.size() - 1);
  }
  // The table is full, so the closest height wins. For a wanted height of 4.4 and entries 3, 5 and
  // 4 of one direction, the differences 1.4, 0.6 and 0.4 select entry 2. On a tie the earlier
  // entry stays.
  int best = 0;
  double diff = std::fabs(fonts[0].height - f.height);
  for (std::size_t i = 1; i < fonts.size(); ++i) {
    if (fonts[i].direction != dir) continue;
    const double d = std::fabs(fonts[i].height - f.height);
    if (d < diff) {
      diff = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

bool PrepareViewerPrimitives(CDrawDoc& doc, EntityCheckpoint& cp, const ViewerProgram& program,
                             const ViewerOptions& o, ViewerPrims* out) {
  *out = ViewerPrims{};
  // This has to run before the loops below, which read the document's arrays and so pick up the
  // temporary primitives along with the plain entities.
  if (!AddExportPrimitives(cp, o.shownOnly ? 1 : 0,
                           EXPORT_CURVES | (o.hatching ? EXPORT_HATCHES : 0u), 0,
                           program.exportHooks))
    return false;
  // Entities with a negative state are left out whatever the options say; visibility matters only
  // with shownOnly.
  auto saved = [&](const tagFIGHEADS& h) {
    return h.state >= 0 && (!o.shownOnly || doc.IsFigVisible(&h));
  };
  for (int i = 0; i < doc.m_Lines.Size(); ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (!saved(l.head)) continue;
    out->lines.push_back({AttrOf(l.head), l.line});
  }
  for (int i = 0; i < doc.m_Polylines.Size(); ++i) {
    const tagFIGPOLY& p = doc.m_Polylines[i];
    if (!saved(p.head)) continue;
    const std::size_t n = FigArrayCount(p.nPoints, p.points);
    if (n < 2) continue;
    out->polys.push_back({AttrOf(p.head), std::vector<tagBPOINT>(p.points.begin(), p.points.begin() + static_cast<std::ptrdiff_t>(n))});
  }
  for (int i = 0; i < doc.m_Circles.Size(); ++i) {
    const tagFIGCIRC& c = doc.m_Circles[i];
    if (saved(c.head)) out->circles.push_back({AttrOf(c.head), c.circ, 1});
  }
  for (int i = 0; i < doc.m_Ellipses.Size(); ++i) {
    const tagFIGELLIPSE& e = doc.m_Ellipses[i];
    if (!saved(e.head)) continue;
    // The file has no field for a tilt, so only an untilted ellipse can keep its exact form.
    if (e.tilt == 0) {
      out->ellipses.push_back({AttrOf(e.head), e.arc, e.ratio});
      continue;
    }
    // A tilted ellipse: the polyline of its outline.
    const EllipseChain chain = EllipseOutline(e);
    if (chain.size() >= 2) out->polys.push_back({AttrOf(e.head), std::vector<tagBPOINT>(chain.begin(), chain.end())});
  }
  for (int i = 0; i < doc.m_Marks.Size(); ++i) {
    const tagFIGMARK& m = doc.m_Marks[i];
    if (!saved(m.head) || o.points == 0) continue;
    if (o.points == 2 || m.kind == MARK_DOT) {
      out->points.push_back({m.head.layer, m.head.color, m.pos});
      continue;
    }
    // A marker as its outline.
    const MarkOutline ol = MarkGetOutline(&m);
    // Outlines keep the marker's layer and colour but are drawn with line type 0.
    const ViewerPrims::Attr a{m.head.layer, m.head.color, 0};
    if (m.kind == MARK_CIRCLE) {
      out->circles.push_back({a, ol.circle, 1});
    } else if (m.kind == MARK_SQUARE || m.kind == MARK_TRIANGLE) {
      // The clamp keeps the copy within six outline points, whatever count says.
      std::vector<tagBPOINT> pts(ol.points, ol.points + std::clamp(ol.count, 0, 6));
      if (pts.size() >= 2) {
        // The file has no closed flag for polylines, so the first point is repeated: a triangle
        // given by 3 points is stored with 4. An outline that already ends where it began is left
        // alone.
        if (pts.front().x != pts.back().x || pts.front().y != pts.back().y) pts.push_back(pts.front());
        out->polys.push_back({a, std::move(pts)});
      }
    } else {
      for (int k = 0; k + 1 < std::min(ol.count, 6); k += 2)
        out->lines.push_back({a, {ol.points[k], ol.points[k + 1]}});
    }
  }
  std::vector<ViewerTextPiece> pieces;
  for (int i = 0; i < doc.m_Texts.Size(); ++i) {
    const tagFIGTEXT& t = doc.m_Texts[i];
    if (!saved(t.head) || !t.attr.text) continue;
    pieces.clear();
    const bool ok = program.splitText ? program.splitText(doc, t, &pieces) : PiecesByLines(doc, t, &pieces);
    // A text that can't be split is skipped; the export goes on with the next one.
    if (!ok) continue;
    for (const ViewerTextPiece& p : pieces) {
      if (!p.text.attr.text || p.text.attr.text.empty()) continue;
      ViewerPrims::Piece v;
      // The layer comes from the whole text, but the colour from the piece, so a splitter can
      // colour runs differently.
      v.layer = t.head.layer;
      v.color = p.text.head.color;
      v.font = static_cast<std::uint8_t>(ViewerFontIndex(out->fonts, p.format));
      v.p = p.text.attr.pos;
      // A missing, negative or non-finite width becomes 0, which keeps the extents computed from
      // it finite.
      v.length = std::isfinite(p.text.attr.width) && p.text.attr.width > 0 ? p.text.attr.width : 0;
      v.angle = GeoNormalizeAngle(std::isfinite(p.text.attr.angle) ? p.text.attr.angle : 0);
      v.height = p.format.height;
      v.text = p.text.attr.text.view();
      out->pieces.push_back(std::move(v));
    }
  }
  return true;
}

bool BuildViewerBytes(CDrawDoc& doc, const ViewerProgram& program, std::vector<std::uint8_t>* bytes,
                      std::string* message) {
  const ViewerOptions o = program.Options();
  ViewerPrims prims;
  {
    // The checkpoint lives only in this block. prims holds its own copies of points and strings,
    // so it stays valid after the temporary primitives are gone, and a failed preparation leaves
    // through the same cleanup.
    EntityCheckpoint cp(doc);
    if (!PrepareViewerPrimitives(doc, cp, program, o, &prims)) {
      if (message) *message = "図形を登録できませんでした。";
      return false;
    }
  }  // the temporary primitives go here
  cw::CArchive w;
  auto F = [&w](double v) { w.WriteFloat(static_cast<float>(v)); };
  // Lowest byte first: 0x112233 is written as 33 22 11. The top byte is dropped.
  auto Rgb = [&w](std::uint32_t c) {
    w.WriteU8(static_cast<std::uint8_t>(c & 0xFF));
    w.WriteU8(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    w.WriteU8(static_cast<std::uint8_t>((c >> 16) & 0xFF));
  };
  const bool mono = o.monochrome;
  const std::uint32_t back = o.whiteBackground ? 0xFFFFFF : 0x000000;
  auto cp932 = [](const char* utf8) { return cw::Utf8ToCp932(utf8); };

  // Header and properties.
  w.Write("[Nuvo]", 6);
  w.WriteU16(kFormatVersion);
  // The number of property pairs that follow; it must match the size of props below.
  w.WriteU16(14);
  char scaleText[32];
  NumFormatScale(doc.m_dCurScale, scaleText, sizeof scaleText);
  CDocSummaryProps* s = doc.Summary();
  // Without summary data the value is an empty string, so the pair is still written and the count
  // holds.
  auto sum = [&](std::string (CDocSummaryProps::*get)() const) {
    return s ? (s->*get)() : std::string();
  };
  // Keys are UTF-8 here and converted in the loop, but values are written unchanged, so a value
  // with Japanese text must already be CP932.
  const std::pair<const char*, std::string> props[14] = {
      {"変換日時", program.now ? program.now() : Now()},
      {"CAD図面", cw::Utf8ToCp932(doc.GetTitle())},
      {"用紙", PaperGetName(doc.m_nPaper)},
      {"尺度", scaleText},
      {"色", cp932(mono ? "単色" : "256色")},
      {"表題", sum(&CDocSummaryProps::GetTitle)},
      {"副題", sum(&CDocSummaryProps::GetSubject)},
      {"作成者", sum(&CDocSummaryProps::GetAuthor)},
      {"説明", sum(&CDocSummaryProps::GetComments)},
      {"作成日時", sum(&CDocSummaryProps::GetCreateDate)},
      {"最終保存日時", sum(&CDocSummaryProps::GetSaveDate)},
      {"改版数", sum(&CDocSummaryProps::GetRevision)},
      {"編集時間", sum(&CDocSummaryProps::GetEditTime)},
      {"変換アプリ", "Calderwyn Tevara" + program.versionText},
  };
  for (const auto& [key, value] : props) {
    w.WriteString(cp932(key));
    w.WriteString(value);
  }
  // Paper, scale, frame, background, palette.
  w.WriteI32(doc.m_nPaper);
  F(doc.m_dCurScale);
  double frame[4] = {doc.m_Native.paperFrame[0], doc.m_Native.paperFrame[1],
                     doc.m_Native.paperFrame[2], doc.m_Native.paperFrame[3]};
  // An empty, reversed or NaN frame is replaced by the paper's size. The same four values serve
  // again below when the drawing has no usable extents.
  if (!(frame[2] > frame[0]) || !(frame[3] > frame[1])) {
    tagBLINE r{};
    PaperGetSize(doc.m_nPaper, &r);
    frame[0] = r.p1.x;
    frame[1] = r.p1.y;
    frame[2] = r.p2.x;
    frame[3] = r.p2.y;
  }
  for (double v : frame) F(v);
  Rgb(back);
  if (mono) {
    w.WriteU16(1);
    // The single entry is the inverse of the background: black on white, or white on black.
    Rgb(back ^ 0xFFFFFF);
  } else {
    w.WriteU16(256);
    for (std::uint32_t c : doc.m_ColorTable) {
      c &= 0xFFFFFF;
      // A colour equal to the background would be invisible, so it is inverted: 0xFFFFFF on white
      // becomes 0x000000. The entry keeps its place, so colour indexes in the entities still fit.
      Rgb(c == back ? c ^ 0xFFFFFF : c);
    }
  }

  Extents ext;
  std::array<bool, 256> used{};
  // Writes the attribute bytes and marks the layer as used. The colour byte is left out in
  // monochrome, so each record is one byte shorter and a reader has to know the palette size
  // first.
  auto attr = [&](const ViewerPrims::Attr& a) {
    w.WriteU8(a.layer);
    if (!mono) w.WriteU8(a.color);
    w.WriteU8(a.lineType);
    used[a.layer] = true;
  };
  w.WriteI32(static_cast<std::int32_t>(prims.lines.size()));
  for (const auto& l : prims.lines) {
    attr(l.a);
    F(l.l.p1.x);
    F(l.l.p1.y);
    F(l.l.p2.x);
    F(l.l.p2.y);
    ext.Add(l.l.p1);
    ext.Add(l.l.p2);
  }
  w.WriteI32(static_cast<std::int32_t>(prims.polys.size()));
  for (const auto& p : prims.polys) {
    attr(p.a);
    w.WriteI32(static_cast<std::int32_t>(p.pts.size()));
    for (const tagBPOINT& q : p.pts) {
      F(q.x);
      F(q.y);
      ext.Add(q);
    }
  }
  w.WriteI32(static_cast<std::int32_t>(prims.circles.size()));
  // Both counts come before the circle records, not each in front of its own list.
  w.WriteI32(static_cast<std::int32_t>(prims.ellipses.size()));
  for (const auto& c : prims.circles) {
    attr(c.a);
    F(c.c.cx);
    F(c.c.cy);
    F(c.c.r);
    F(c.c.start);
    F(c.c.sweep);
    ext.AddArc(c.c);
  }
  for (const auto& e : prims.ellipses) {
    attr(e.a);
    F(e.c.cx);
    F(e.c.cy);
    F(e.c.r);
    F(e.c.start);
    F(e.c.sweep);
    F(e.ratio);
    // Untilted: the box of the axes' ends.
    const double b = e.c.r * (std::isfinite(e.ratio) ? std::fabs(e.ratio) : 1);
    ext.Add({e.c.cx - e.c.r, e.c.cy - b});
    ext.Add({e.c.cx + e.c.r, e.c.cy + b});
  }
  w.WriteI32(static_cast<std::int32_t>(prims.points.size()));
  if (!prims.points.empty()) {
    // The size is written only when points follow, so a count of 0 is directly followed by the
    // text section.
    F(program.pointSize);
    for (const auto& p : prims.points) {
      w.WriteU8(p.layer);
      if (!mono) w.WriteU8(p.color);
      F(p.p.x);
      F(p.p.y);
      ext.Add(p.p);
      used[p.layer] = true;
    }
  }
  if (prims.pieces.empty()) {
    // Zero fonts and zero pieces; both counts are needed even without text.
    w.WriteI32(0);
    w.WriteI32(0);
  } else {
    w.WriteI32(static_cast<std::int32_t>(prims.fonts.size()));
    for (const ViewerFont& f : prims.fonts) {
      F(f.height);
      F(f.spacing);
      F(f.width);
      w.WriteU8(f.direction);
    }
    w.WriteI32(static_cast<std::int32_t>(prims.pieces.size()));
    const double rad = 1 / GEO_DEG_PER_RAD;
    for (const auto& p : prims.pieces) {
      w.WriteU8(p.layer);
      if (!mono) w.WriteU8(p.color);
      w.WriteU8(p.font);
      F(p.p.x);
      F(p.p.y);
      F(p.length);
      F(p.angle);
      w.WriteString(p.text);
      // The extents take the four corners of the rotated text box. At the origin with length 10,
      // height 2 and angle 90 they are (0,0), (0,10), (-2,10) and (-2,0).
      const double c = std::cos(p.angle * rad), sn = std::sin(p.angle * rad);
      ext.Add(p.p);
      ext.Add({p.p.x + p.length * c, p.p.y + p.length * sn});
      ext.Add({p.p.x + p.length * c - p.height * sn, p.p.y + p.length * sn + p.height * c});
      ext.Add({p.p.x - p.height * sn, p.p.y + p.height * c});
      used[p.layer] = true;
    }
  }
  // Nothing drawn, or everything on one point, gives no area to show, so the paper frame is used.
  // A horizontal line still has a width and keeps its own extents.
  if (!ext.any || (!(ext.x2 > ext.x1) && !(ext.y2 > ext.y1))) {
    for (double v : frame) F(v);
  } else {
    F(ext.x1);
    F(ext.y1);
    F(ext.x2);
    F(ext.y2);
  }
  for (int g = 0; g < 16; ++g) {
    const tagLAYERGROUP& lg = doc.m_LayerGroups[g];
    bool any = false;
    // Group g owns layers g * 16 to g * 16 + 15, so group 2 looks at 32 to 47.
    for (int l = 0; l < 16; ++l) any = any || used[static_cast<std::size_t>(g * 16 + l)];
    // strnlen stops at the field's size, because a full name may have no terminator.
    w.WriteString(std::string(lg.name, strnlen(lg.name, LAYERGROUP_NAME_MAX)));
    F(lg.scale);
    // 0 means nothing was written on the group's layers, 2 used but hidden, 3 used and shown. The
    // layer flags below work the same way.
    w.WriteU8(any ? (lg.shown ? 1 : 0) + 2 : 0);
  }
  for (int i = 0; i < 256; ++i) {
    const CDraftLayer& l = doc.m_Layers[i];
    w.WriteString(l.GetName());
    w.WriteU8(used[static_cast<std::size_t>(i)] ? (l.shown ? 1 : 0) + 2 : 0);
  }
  *bytes = w.TakeBuffer();
  return true;
}

bool WriteViewerFile(CDrawDoc& doc, const std::filesystem::path& path, const ViewerProgram& program) {
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を保存しています..."), 0);
  // Ends the progress display on every return, including the failed ones.
  struct EndProgress {
    CDrawDoc& d;
    ~EndProgress() { d.StatusProgress(std::string(), -1); }
  } end{doc};
  std::vector<std::uint8_t> bytes;
  std::string message;
  if (!BuildViewerBytes(doc, program, &bytes, &message)) {
    cw::ReportError(message, path.string(), cw::ReportIcon::Exclamation);
    return false;
  }
  const int status = WriteBytesAtomically(path, bytes);
  // Any status but 0 makes the export fail, but only a negative one is also noted in the document.
  if (status < 0) doc.m_Native.openFailed = -1;
  return status == 0;
}

void RegisterViewerTypes(FileTypeRegistry& types) {
  types.Register({"nvd",
                  {"nvd"},
                  "Durazi/Ysora図面 (*.nvd)",
                  {},
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    // The settings are fetched at each export, not at registration, so later
                    // changes to them take effect.
                    return WriteViewerFile(doc, path, FormatSettingsArea(app, &FormatSettings::viewer));
                  },
                  false,
                  false});
}

}  // namespace tv
