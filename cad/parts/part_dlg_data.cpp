/*
 * Holds the rules behind the part dialogs: which files count as parts, how a typed name, factor or
 * angle is accepted, and what a part file shows before it is opened. The browser side runs from
 * the list functions through PartCallAccept to LoadPartPreview, which reads a .pt file once for
 * its header and, on request, again through PreviewCollector, turning figure records into coloured
 * paths and texts. The placement side fills a CPartDlgData with PartDlgInit, changes it through
 * the two setters and hands it back through PartDlgAccept. Apart from the installed .jws reader,
 * no state is kept between calls.
 */
#include "cad/parts/part_dlg_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cad/annotation/dim_geometry.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/part_import_work.h"
#include "cad/parts/part_placement.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFolderHistoryMax = 10;

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The extension keeps its dot, to compare directly with PartKindExtension: "A.B.PT" gives ".pt". A
// name that is nothing but ".pt" has no extension for std::filesystem and gives "".
std::string LowerExtension(const std::string& path) {
  return LowerAscii(fs::path(path).extension().string());
}

// A decimal number other than 0 (empty: *empty set, true).
bool FactorPart(const std::string& text, double* value, bool* empty) {
  // NumCheckDecimal is read as three cases here: negative refuses the text, 0 means empty, above 0
  // is a number. On empty, value is left untouched, so the caller must choose a fallback.
  const int n = NumCheckDecimal(text.c_str());
  if (n < 0) return false;
  *empty = n == 0;
  if (*empty) return true;
  *value = NumAtof(text.c_str());
  return *value != 0;
}

}  // namespace

const char* PartKindExtension(int kind) {
  switch (kind) {
    case 0:
      return ".pt";
    case 1:
      return ".jwk";
    case 2:
      return ".jws";
    default:
      return "";
  }
}

std::string PartKindLabel(int kind) {
  switch (kind) {
    case 0:
      return "Tevara部品ﾌｧｲﾙ(*.pt)";
    case 1:
      return "JWC図形ﾌｧｲﾙ(*.jwk)";
    case 2:
      return "Jww図形ﾌｧｲﾙ(*.jws)";
    default:
      return {};
  }
}

int PartKindOfPath(const std::string& path) {
  const std::string ext = LowerExtension(path);
  for (int kind : {2, 1, 0})
    if (ext == PartKindExtension(kind)) return kind;
  return -1;
}

bool PartCallAccept(const std::string& folder, const std::string& name, PartChoice* out) {
  if (name.empty()) return false;
  fs::path p(name);
  if (!p.is_absolute()) p = fs::path(folder) / p;
  p = p.lexically_normal();
  const int kind = PartKindOfPath(p.string());
  if (kind < 0) return false;
  // With an error code a missing or unreadable path makes is_regular_file return false instead of
  // throwing. out is written after this last check, so a refused name leaves the earlier choice in
  // place.
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  out->path = p.string();
  out->title = p.stem().string();
  out->kind = kind;
  return true;
}

std::vector<std::string> PartListFiles(const std::string& folder, int kind) {
  std::vector<std::string> files;
  const std::string ext = PartKindExtension(kind);
  std::error_code ec;
  // A folder that cannot be opened sets ec and the loop does not start, giving an empty list; an
  // error while stepping ends the loop with the names found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // A separate code for the entry test: writing its failure into ec would end the whole listing.
    std::error_code e2;
    if (it->is_directory(e2)) continue;
    if (LowerExtension(name) != ext) continue;
    files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> PartListFolders(const std::string& folder) {
  std::vector<std::string> folders;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code e2;
    if (it->is_directory(e2)) folders.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  const fs::path p = fs::path(folder).lexically_normal();
  // Done after the sort, so that ".." stays first whatever the names are. "/" has no relative path
  // and gets none; "/home" has "home" and gets it.
  if (p.has_relative_path() && p != p.root_path()) folders.insert(folders.begin(), "..");
  return folders;
}

int PartFindPrefix(const std::vector<std::string>& entries, const std::string& typed) {
  if (typed.empty()) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].compare(0, typed.size(), typed) == 0) return static_cast<int>(i);
  return -1;
}

std::string PartCommentLine(double scale, const std::string& comment) {
  char buf[64];
  NumFormatScale(scale, buf, sizeof buf);
  return std::string(buf) + "  " + comment;
}

std::string PartFirstExistingFolder(const std::vector<std::string>& history) {
  std::error_code ec;
  for (const std::string& f : history)
    if (!f.empty() && fs::is_directory(f, ec)) return f;
  if (const char* home = std::getenv("HOME"); home && *home && fs::is_directory(home, ec))
    return home;
  return "/";
}

void PartFolderToFront(std::vector<std::string>& history, const std::string& folder) {
  if (folder.empty()) return;
  // The old entry goes first, so a folder already listed moves instead of appearing twice. Entries
  // are compared as text: "/a" and "/a/" are two folders here. With 10 others in the list the
  // insert makes 11 and the last one is dropped.
  history.erase(std::remove(history.begin(), history.end(), folder), history.end());
  history.insert(history.begin(), folder);
  if (history.size() > kFolderHistoryMax) history.resize(kFolderHistoryMax);
}

bool PartSaveNameAccepted(const std::string& path) {
  return !fs::path(path).stem().empty() && LowerExtension(path) == ".pt";
}

namespace {

constexpr double kDegToRad = 3.1415926535 / 180.0;

// The records of a preview read collected as paths and texts.
class PreviewCollector : public FigureTextSink {
 public:
  // Without full the window, lines, polylines and arcs are collected and the other handlers add
  // nothing. out is held by reference and must outlive the collector.
  PreviewCollector(PartPreview& out, bool full) : m_out(out), m_full(full) {}
  void PreviewWindow(const tagBLINE& rect) override {
    m_out.hasWindow = true;
    m_out.window = rect;
  }
  void Line(const tagFIGLINE& l) override { Add(l.head.color, {l.line.p1, l.line.p2}); }
  void Polyline(const tagFIGPOLY& p) override {
    const std::size_t n = FigArrayCount(p.nPoints, p.points);
    Add(p.head.color, std::vector<tagBPOINT>(p.points.begin(), p.points.begin() + n));
  }
  void Arc(const tagFIGCIRC& c) override { Add(c.head.color, ArcPoints(c.circ, 1.0, 0.0)); }
  void Ellipse(const tagFIGELLIPSE& e) override {
    if (m_full) Add(e.head.color, ArcPoints(e.arc, e.ratio, e.tilt));
  }
  void Text(const tagFIGTEXT& t, const tagTEXTFORMAT& f) override {
    if (!m_full || !t.attr.text) return;
    PartPreviewText x;
    x.color = t.head.color;
    x.pos = t.attr.pos;
    x.angle = t.attr.angle;
    x.height = f.height;
    x.hAlign = t.attr.hAlign;
    x.vAlign = t.attr.vAlign;
    x.text = t.attr.text.c_str();
    m_out.texts.push_back(std::move(x));
  }
  void Dim(const tagFIGDIM& d, const tagTEXTFORMAT& f) override {
    if (!m_full) return;
    tagBPOINT ends[2];
    DimEffectiveEnds(&d, ends);
    Add(d.head.color, {ends[0], ends[1]});
    DimCommonParts(d, f);
  }
  void AngDim(const tagFIGANGDIM& d, const tagTEXTFORMAT& f) override {
    if (!m_full) return;
    const tagBCIRC arc = DimEffectiveArc(&d);
    // A zero or negative sweep has to be stopped here, because ArcPoints would turn it into a full
    // circle.
    if (arc.r > 0 && arc.sweep > 0) Add(d.head.color, ArcPoints(arc, 1.0, 0.0));
    DimCommonParts(d, f);
  }
  void Leader(const tagFIGLEADER& l, const tagTEXTFORMAT& f) override {
    if (!m_full) return;
    LeaderParts(l, f);
  }
  void Balloon(const tagFIGBALLOON& b, const tagTEXTFORMAT& f) override {
    if (!m_full) return;
    LeaderParts(b, f);
    if (b.balloon.r > 0) {
      tagBCIRC c = b.balloon;
      c.start = 0;
      c.sweep = 360;
      Add(b.head.color, ArcPoints(c, 1.0, 0.0));
    }
  }
  void Curve(const tagFIGCURVE& c) override {
    if (!m_full) return;
    const std::size_t n = FigArrayCount(c.nComputed, c.computed);
    if (n >= 2) {
      Add(c.head.color, std::vector<tagBPOINT>(c.computed.begin(), c.computed.begin() + n));
      return;
    }
    const std::size_t k = FigArrayCount(c.nControl, c.control);
    Add(c.head.color, std::vector<tagBPOINT>(c.control.begin(), c.control.begin() + k));
  }
  void Hatch(const tagFIGHATCH& h, const std::vector<tagHATCHEDGE>& edges) override {
    if (!m_full) return;
    std::vector<tagBPOINT> pts;
    for (const tagHATCHEDGE& e : edges)
      if (e.kind == 0) pts.push_back({e.x, e.y});
    // Goes past Add because the outline must be marked closed; the two-point minimum is repeated
    // for that reason.
    if (pts.size() >= 2) m_out.paths.push_back({h.head.color, std::move(pts), true});
  }

 private:
  // The extension lines, terminators and text of either dimension form.
  void DimCommonParts(const tagFIGDIMCORE& d, const tagTEXTFORMAT& f) {
    for (int end = 0; end < 2; ++end) {
      if (d.endGiven[end] && d.extShown[end])
        Add(d.head.color, {d.extLine[end].p1, d.extLine[end].p2});
      if (d.arrowSet[end] && d.arrowDir[end] != 0)
        Terminator(d.head.color, d.arrowOutline[end], d.outlineCount[end], d.arrowCircles[end]);
    }
    AddText(d.head.color, d.text, f);
  }
  void LeaderParts(const tagFIGLEADER& l, const tagTEXTFORMAT& f) {
    // The smaller of the stored count and the real vertex number is used: a count of 5 with 3
    // vertices gives 3, a negative count gives 0 and Add then drops the path.
    const std::size_t n =
        std::min(l.vertices.size(), static_cast<std::size_t>(std::max(0, l.vertexCount)));
    Add(l.head.color, std::vector<tagBPOINT>(l.vertices.begin(), l.vertices.begin() + n));
    if (l.arrowKind != 0) Terminator(l.head.color, l.arrowOutline, l.outlineCount, l.arrowCircles);
    if (l.hasText) AddText(l.head.color, l.text, f);
  }
  void Terminator(int color, const tagBPOINT* outline, int count, const tagBCIRC* circles) {
    // The clamp keeps the copy inside an outline of DIM_OUTLINE_MAX points. Two points make an
    // open stroke, three or more a closed shape, and fewer add no path.
    count = std::clamp(count, 0, DIM_OUTLINE_MAX);
    if (count >= 2) m_out.paths.push_back({color, {outline, outline + count}, count >= 3});
    for (int i = 0; i < 2; ++i) {
      if (!(circles[i].r > 0)) continue;
      tagBCIRC c = circles[i];
      c.start = 0;
      c.sweep = 360;
      Add(color, ArcPoints(c, 1.0, 0.0));
    }
  }
  void AddText(int color, const tagTEXTATTR& a, const tagTEXTFORMAT& f) {
    if (!a.text || a.text.empty()) return;
    PartPreviewText x;
    x.color = color;
    x.pos = a.pos;
    x.angle = a.angle;
    x.height = f.height;
    x.hAlign = a.hAlign;
    x.vAlign = a.vAlign;
    x.text = a.text.c_str();
    m_out.texts.push_back(std::move(x));
  }
  void Add(int color, std::vector<tagBPOINT> pts) {
    if (pts.size() >= 2) m_out.paths.push_back({color, std::move(pts), false});
  }
  static std::vector<tagBPOINT> ArcPoints(const tagBCIRC& c, double ratio, double tilt) {
    std::vector<tagBPOINT> pts;
    // A sweep of 0, below 0 or above 360 stands for the full circle. Steps are about 5 degrees
    // with at least 8: a sweep of 90 gives 18 steps and 19 points, a sweep of 20 gives 8 steps.
    const double sweep = c.sweep <= 0 || c.sweep > 360 ? 360 : c.sweep;
    const int n = std::max(8, static_cast<int>(sweep / 5));
    const double ct = std::cos(tilt * kDegToRad), st = std::sin(tilt * kDegToRad);
    for (int i = 0; i <= n; ++i) {
      const double a = (c.start + sweep * i / n) * kDegToRad;
      // The ratio flattens the circle along its own y axis first and the tilt turns it after that;
      // the other order would flatten it along the drawing's axis instead.
      const double x = c.r * std::cos(a), y = c.r * ratio * std::sin(a);
      pts.push_back({c.cx + x * ct - y * st, c.cy + x * st + y * ct});
    }
    return pts;
  }
  PartPreview& m_out;
  bool m_full;
};

}  // namespace

PartPreview LoadPartPreview(const std::string& path, int kind, bool figures, bool full) {
  PartPreview out;
  // A Jw_cad part through the reader the program installed.
  if (kind == kPartFileJws && g_JwsPartPreview && !path.empty()) {
    out.opened = g_JwsPartPreview(path, figures, full, &out);
    return out;
  }
  if (kind != 0 || path.empty()) return out;
  CDrawDoc scratch;
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_HEADER;
  o.openPart = true;
  const FigureReadResult head = ReadFigureText(path, scratch, o);
  if (!head.opened) return out;
  out.opened = true;
  out.commentLine = PartCommentLine(head.hasScale ? head.scale : 1.0, head.comment);
  if (!figures) return out;
  PreviewCollector sink(out, full);
  // The second read sends records to the sink. Its result is not looked at: opened and the comment
  // line already stand from the header read.
  o.mode = FIGTEXT_READ_PREVIEW;
  o.openPart = false;
  o.sink = &sink;
  ReadFigureText(path, scratch, o);
  return out;
}

std::string PartAngleText(double angle) { return NumToStringG(angle); }

std::string PartFactorText(double x, double y, bool yFirst) {
  return yFirst ? NumToStringG(y) + "," + NumToStringG(x) : NumToStringG(x) + "," + NumToStringG(y);
}

bool PartParseFactorText(const std::string& text, bool yFirst, double oldX, double oldY, double* x,
                         double* y) {
  std::string first = text, second;
  bool comma = false;
  const std::size_t c = text.find(',');
  const std::size_t dots = text.find("..");
  std::size_t cut = std::string::npos, skip = 0;
  // Whichever separator comes first wins: "2..3" is cut at 1 with 2 characters skipped and gives 2
  // and 3; "2, 3" gives the same through the comma and the blank.
  if (c != std::string::npos && (dots == std::string::npos || c < dots)) {
    cut = c;
    skip = 1;
  } else if (dots != std::string::npos) {
    cut = dots;
    skip = 2;
  }
  if (cut != std::string::npos) {
    comma = true;
    first = text.substr(0, cut);
    second = text.substr(cut + skip);
    if (!second.empty() && second[0] == ' ') second.erase(0, 1);
  }
  // Without a comma the one number is X, and Y follows it, in either order.
  if (yFirst && comma) std::swap(first, second);
  double nx = oldX, ny = oldY;
  bool xEmpty = false, yEmpty = false;
  if (!FactorPart(first, &nx, &xEmpty)) return false;
  if (xEmpty) nx = oldX;
  if (!FactorPart(second, &ny, &yEmpty)) return false;
  // With old factors 4 and 5 in X-first order: "2" gives 2 and 2, "2," gives 2 and 5, ",3" gives 4
  // and 3, and an empty text gives 4 for both.
  if (yEmpty) ny = comma ? oldY : nx;
  *x = nx;
  *y = ny;
  return true;
}

bool PartParseAngleText(const std::string& text, double* angle) {
  return NumParseAngleSigned360(text.c_str(), angle) == 1;
}

CPartDlgData PartDlgInit(const PartPlacementValues& v, bool yFirst) {
  CPartDlgData d;
  d.asGroup = v.asGroup;
  // A reference position outside 0-8 counts as the part's own base point, which keeps original and
  // position in step: one of them is set, not both.
  d.original = v.refPosition < 0 || v.refPosition > 8;
  d.position = d.original ? -1 : v.refPosition;
  d.layerIndex = v.layerMode < 0 ? -1 : v.layerMode;
  d.angleText = PartAngleText(v.angle);
  d.factorText = PartFactorText(v.xFactor, v.yFactor, yFirst);
  return d;
}

void PartDlgSetOriginal(CPartDlgData& d, bool on) {
  d.original = on;
  d.position = on ? -1 : 4;
}

void PartDlgSetPosition(CPartDlgData& d, int position) {
  if (position < 0 || position > 8) return;
  d.position = position;
  d.original = false;
}

bool PartDlgAccept(CPartDlgData& d, bool yFirst, PartPlacementValues* v) {
  d.failedField = 0;
  double angle = 0;
  if (!PartParseAngleText(d.angleText, &angle)) {
    d.failedField = 1;
    return false;
  }
  // The old factors go in as fallbacks for parts left empty. Results are held in locals until both
  // fields have passed, so v is unchanged on a refusal.
  double x = v->xFactor, y = v->yFactor;
  if (!PartParseFactorText(d.factorText, yFirst, v->xFactor, v->yFactor, &x, &y)) {
    d.failedField = 2;
    return false;
  }
  v->refPosition = d.original || d.position < 0 ? -1 : d.position;
  v->asGroup = d.asGroup;
  v->angle = angle;
  v->layerMode = d.layerIndex;
  v->yFactor = y;
  v->xFactor = x;
  return true;
}

}  // namespace tv
