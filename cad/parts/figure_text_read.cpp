// Reader of the figure text file (".pt").

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_value.h"
#include "cad/annotation/text_layout.h"
#include "cad/model/attr_tables.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/figure_text_internal.h"
#include "common/geometry/expr.h"

namespace tv {

namespace {

// The keywords a reader knows; the index is the dispatch value.
constexpr std::string_view kKeywords[] = {"/",           "N",
                                          "@",           "E",
                                          "M",           "T",
                                          "format",      "#",
                                          ".",           "S",
                                          "<L",          "<A",
                                          "<T",          "<B",
                                          "groups:",     "group_name:",
                                          "group_link:", "parts:",
                                          "part_name:",  "part_link:",
                                          "subfigs:",    "subfig_info:",
                                          "part:",       "ext_color",
                                          "scale",       "version:",
                                          "link:",       "comment:",
                                          "data:",       "*",
                                          "K",           "F"};
// Run uses a keyword's index in this table as its Key value, so the two lists must keep the same
// order. The assertion checks the size alone: two swapped entries would still compile and send
// records to the wrong reader.
static_assert(std::size(kKeywords) == 32);

// Each value equals the position of its keyword in kKeywords, for example "T" at index 5 is
// K_TEXT. A header-only read starts its search at K_SCALE (24), so a keyword it must recognise has
// to stand at 24 or later.
enum Key {
  K_LINE = 0,
  K_POLY,
  K_ARC,
  K_ELLIPSE,
  K_MARK,
  K_TEXT,
  K_FORMAT,
  K_HATCH,
  K_SOLID,
  K_CURVE,
  K_DIM,
  K_ANGDIM,
  K_LEADER,
  K_BALLOON,
  K_GROUPS,
  K_GROUP_NAME,
  K_GROUP_LINK,
  K_PARTS,
  K_PART_NAME,
  K_PART_LINK,
  K_SUBFIGS,
  K_SUBFIG_INFO,
  K_PART_OLD,
  K_EXT_COLOR,
  K_SCALE,
  K_VERSION,
  K_LINK,
  K_COMMENT,
  K_DATA,
  K_POINT_OLD,
  K_TEXT_K,
  K_TEXT_F
};

// Old hatch kinds: new kind and angle.
constexpr int kOldHatch[13][2] = {{0, 0}, {1, 0}, {2, 0},  {2, 90}, {3, 0},  {3, 45}, {4, 0},
                                  {5, 0}, {6, 0}, {6, 90}, {7, 0},  {7, 90}, {8, 0}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Lines of the file, whole at any length; CR LF, LF or CR end a line.
class LineSource {
 public:
  // Keeps a view, not a copy, and the lines handed out point into the same bytes. The buffer must
  // outlive the source and the views taken from it.
  explicit LineSource(std::string_view data) : m_data(data) {}
  bool Next(std::string_view* line) {
    // The start is saved before the end test, so an Unread after a failed Next leaves the position
    // at the end of the data.
    m_prev = m_pos;
    if (m_pos >= m_data.size()) return false;
    std::size_t end = m_pos;
    while (end < m_data.size() && m_data[end] != '\r' && m_data[end] != '\n') ++end;
    *line = m_data.substr(m_pos, end - m_pos);
    // CR LF counts as one line end. The last line needs no line end, and one that is there adds no
    // empty line: "ab" plus LF gives "ab" and then the end.
    if (end < m_data.size()) {
      if (m_data[end] == '\r' && end + 1 < m_data.size() && m_data[end + 1] == '\n') end += 2;
      else end += 1;
    }
    m_pos = end;
    return true;
  }
  // Goes back one line. A second call without a Next between them changes nothing, because just
  // one earlier position is kept.
  void Unread() { m_pos = m_prev; }
  void Rewind() { m_pos = m_prev = 0; }
  bool AtEnd() const { return m_pos >= m_data.size(); }
  // An upper bound of the lines left (for counts read from the file).
  std::size_t LinesLeft() const { return m_data.size() - std::min(m_pos, m_data.size()) + 1; }

 private:
  std::string_view m_data;
  std::size_t m_pos = 0, m_prev = 0;
};

// Fields of one line read in order, as the C library's scanf conversions
// read them: each skips blanks, a failed one ends the reading.
class Fields {
 public:
  explicit Fields(std::string_view s) : m_s(s) {}
  int Count() const { return m_count; }
  // The target is written on success alone, so a missing or bad field leaves the caller's default
  // in place. The record readers depend on this for shorter lines.
  bool D(double* v) {
    if (!Start()) return false;
    std::size_t p = m_p;
    // std::from_chars does not accept a leading plus sign, which scanf does, so it is stepped over
    // here.
    if (p < m_s.size() && m_s[p] == '+') ++p;
    double x = 0;
    auto [ptr, ec] = std::from_chars(m_s.data() + p, m_s.data() + m_s.size(), x);
    // std::from_chars also parses "inf" and "nan"; the finite test turns them into a failed field.
    if (ec != std::errc() || !std::isfinite(x)) return Fail();
    *v = x;
    m_p = static_cast<std::size_t>(ptr - m_s.data());
    ++m_count;
    return true;
  }
  // Parses into a wider type first, so a number beyond 32 bits fails instead of wrapping. Reading
  // stops at the first non-digit: from "2.5" it takes 2 and leaves ".5" for the next field.
  bool I(int* v) {
    if (!Start()) return false;
    std::size_t p = m_p;
    if (p < m_s.size() && m_s[p] == '+') ++p;
    long long x = 0;
    auto [ptr, ec] = std::from_chars(m_s.data() + p, m_s.data() + m_s.size(), x);
    if (ec != std::errc() || x < INT32_MIN || x > INT32_MAX) return Fail();
    *v = static_cast<int>(x);
    m_p = static_cast<std::size_t>(ptr - m_s.data());
    ++m_count;
    return true;
  }
  // Takes one character after skipping blanks, unlike a bare scanf "%c", so "L B" and "LB" both
  // give the two letters to two calls.
  bool C(char* v) {
    if (!Start()) return false;
    *v = m_s[m_p++];
    ++m_count;
    return true;
  }
  // Works on a copy so that the point changes as a pair. If x reads and y fails, the caller's
  // point is untouched, yet Count has still grown by one.
  bool P(tagBPOINT* v) {
    tagBPOINT p = *v;
    if (!D(&p.x)) return false;
    if (!D(&p.y)) return false;
    *v = p;
    return true;
  }
  bool Hex(std::uint32_t* v) {
    if (!Start()) return false;
    std::size_t p = m_p;
    // The base 16 form of std::from_chars takes no "0x", so the prefix is skipped by hand. Digits
    // without a prefix are read too.
    if (p + 1 < m_s.size() && m_s[p] == '0' && (m_s[p + 1] == 'x' || m_s[p + 1] == 'X')) p += 2;
    unsigned long long x = 0;
    auto [ptr, ec] = std::from_chars(m_s.data() + p, m_s.data() + m_s.size(), x, 16);
    if (ec != std::errc()) return Fail();
    *v = static_cast<std::uint32_t>(x);
    m_p = static_cast<std::size_t>(ptr - m_s.data());
    ++m_count;
    return true;
  }

 private:
  // Once a field has failed, later calls fail as well. This keeps fields from shifting: a bad
  // layer cannot let the link be read as the layer.
  bool Start() {
    if (!m_ok) return false;
    while (m_p < m_s.size() && (IsBlank(m_s[m_p]) || m_s[m_p] == '\r' || m_s[m_p] == '\n')) ++m_p;
    // Running out of text is a failure like a bad number, so the fields that follow keep their
    // defaults.
    if (m_p >= m_s.size()) return Fail();
    return true;
  }
  bool Fail() {
    m_ok = false;
    return false;
  }
  std::string_view m_s;
  std::size_t m_p = 0;
  bool m_ok = true;
  // Number of fields read so far. Several record readers compare it with a known length to tell a
  // short or older form of a line from the full one.
  int m_count = 0;
};

// Returns the first word and sets `after` to the index just behind it, so the caller can cut off
// the rest. A blank line gives an empty token and `after` at the line's end.
std::string_view FirstToken(std::string_view line, std::size_t* after) {
  std::size_t p = 0;
  while (p < line.size() && IsBlank(line[p])) ++p;
  std::size_t e = p;
  while (e < line.size() && !IsBlank(line[e])) ++e;
  *after = e;
  return line.substr(p, e - p);
}

// The text of a continuation line: the line without its leading tab.
std::string_view AfterTab(std::string_view line) {
  if (!line.empty() && line[0] == '\t') line.remove_prefix(1);
  return line;
}

double Dist(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Stop reading (a failed append, the end of the file inside a block).
struct StopRead {};

// Reads one file in one pass. Run finds the keyword of a line and calls the method for it, which
// takes its own following lines from m_src. Header methods fill the maps and bases for formats,
// colours, groups and parts, and record methods translate file numbers through them, so a header
// part takes effect just for the records after it. Depending on the mode, a record becomes a
// temporary drag figure, goes to the preview sink, or is mapped and appended to the document.
// StopRead ends the pass and keeps what was already added.
class Reader {
 public:
  Reader(std::string_view data, CDrawDoc& doc, const FigureReadOptions& opt, FigureReadResult& res)
      : m_src(data), m_doc(doc), m_opt(opt), m_res(res), m_mode(opt.mode) {
    // These pointers may refer to members of this same object, so a Reader must not be copied or
    // moved once built.
    m_pl = opt.placement ? opt.placement : &m_identity;
    m_expr = opt.expr ? opt.expr : &m_ownExpr;
  }
  void Run();

 private:
  // ---- lines
  std::string_view Line() {
    std::string_view l;
    // For lines a block cannot do without: the end of the file throws StopRead. TryLine is for
    // places where the end is acceptable.
    if (!m_src.Next(&l)) throw StopRead{};
    return l;
  }
  bool TryLine(std::string_view* l) { return m_src.Next(l); }
  // Reads a count from a line of its own, after the optional tab. An unreadable count gives 0; the
  // line is consumed either way.
  int CountLine() {
    Fields f(AfterTab(Line()));
    int n = 0;
    f.I(&n);
    return n;
  }
  // A count from the file, bounded by the lines that can still follow.
  int Bounded(int n) const {
    // Keeps a damaged count from causing a huge allocation or loop. LinesLeft is the bytes left
    // plus one, so a count of 1000000 with 50 bytes to go becomes 51; zero and negative counts
    // become 0.
    if (n <= 0) return 0;
    const std::size_t left = m_src.LinesLeft();
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), left));
  }

  // ---- header parts
  void NamedPoints();
  void Groups();
  void NamesOrLinks(bool parts, bool links);
  void PartNames();
  void OldParts();
  // A part named by its file path; a part the document refuses ends the read.
  void NewPart(const std::string& path);
  void Subfigs();
  void SubfigInfo();
  void ExtColor(std::string_view rest);
  void Format(std::string_view rest);
  void Scale(std::string_view rest);

  // ---- records
  // The attributes most records end with, in file order.
  struct RecordAttrs {
    // Values for fields missing at the end of a line. The -1 of layer and subfig is outside the
    // valid range, which makes Head choose the write layer and the current partial drawing.
    int lt = 0, col = 0, layer = -1, link = 0, width = 1, subfig = -1;
  };
  // The defaults of the records that take the current width from version 5 on.
  RecordAttrs CurrentWidthDefaults() const {
    RecordAttrs a;
    a.col = 3;
    // m_version is known once the "version:" block has been read. Until then it is 0, and records
    // get width 1.
    a.width = m_version < 5 ? 1 : m_doc.m_nCurWidth;
    return a;
  }
  // Fills the fields in their file order and stops at the first that fails; that one and those
  // after it keep the defaults the caller set.
  static void ReadAttrs(Fields& f, RecordAttrs& a) {
    f.I(&a.lt);
    f.I(&a.col);
    f.I(&a.layer);
    f.I(&a.link);
    f.I(&a.width);
    f.I(&a.subfig);
  }
  // The head of a record: mapped colour, layer, link and partial drawing,
  // line type and width.
  void HeadWithLine(tagFIGHEAD& h, const RecordAttrs& a) {
    // Expects file numbers: Head maps the colour, layer, link and partial drawing, whereas line
    // type and width go in as read, cut to eight bits.
    Head(h, a.col, a.layer, a.link, a.subfig);
    h.lineType = static_cast<std::uint8_t>(a.lt);
    h.lineWidth = static_cast<std::uint8_t>(a.width);
  }
  // Up to n point lines; a missing line ends the list, or with `required`
  // the read.
  void PointLines(int n, std::vector<tagBPOINT>& out, bool required) {
    std::string_view l;
    for (int i = 0; i < n; ++i) {
      if (!TryLine(&l)) {
        if (required) throw StopRead{};
        break;
      }
      // An unreadable point line still adds a point, at 0,0, so the number and order of the points
      // follow the lines of the file.
      Fields p(l);
      tagBPOINT pt{0, 0};
      p.P(&pt);
      out.push_back(pt);
    }
  }

  void RecLine(std::string_view rest);
  void RecPoly(std::string_view rest);
  void RecArc(std::string_view rest);
  void RecEllipse(std::string_view rest);
  void RecMark(std::string_view rest, bool old);
  void RecText(std::string_view rest, int key);
  void RecDim(std::string_view rest, bool angular);
  void RecLeader(std::string_view rest, bool balloon);
  void RecHatch(std::string_view rest, bool solid);
  void RecCurve(std::string_view rest);

  bool DimPartsRead(tagFIGDIMCORE& d, int kind);
  bool LeaderPartsRead(tagFIGLEADER& l);

  // ---- mapping
  bool Placing() const { return m_mode >= 0; }
  // Drag modes draw temporary figures in place of document records. The light mode also leaves out
  // ellipses, marks, dimensions, leaders, hatches and curves.
  bool Drag() const { return m_mode == FIGTEXT_READ_DRAG || m_mode == FIGTEXT_READ_DRAG_LIGHT; }
  bool Preview() const { return m_mode == FIGTEXT_READ_PREVIEW; }
  int WriteLayer() const {
    // A writeLayer outside the layer range means the document's current layer. The clamp below
    // covers the case that this one is out of range as well.
    const int l = m_opt.writeLayer >= 0 && m_opt.writeLayer < DOC_LAYERS ? m_opt.writeLayer
                                                                         : m_doc.m_nCurLayer;
    return std::clamp(l, 0, DOC_LAYERS - 1);
  }
  // Translates a colour number of the file. Numbers outside the table become colour 0, so the
  // result can index the table directly.
  int Colour(int c) const { return c >= 0 && c < DOC_COLORS ? m_colorMap[c] : 0; }
  // The table index of a colour the file names by value.
  int ColourIndexOrAdd(std::uint32_t rgb) {
    // A preview looks up and adds in its own copy; the other modes use the program's table.
    return Preview() ? AttrColorIndexOrAdd(m_previewColors, rgb) : AttrColorIndexOrAdd(rgb);
  }
  int FormatIndex(int n) const {
    // A number out of range, or one for which no "format" line has filled the map, falls back to
    // document format 0.
    return n >= 0 && n < 64 && m_formatMap[n] >= 0 ? m_formatMap[n] : 0;
  }
  // Gives the format with the sizes written in the file, before scaling. PlaceText needs it to
  // measure a text in file coordinates; a number without a "format" line gets the default format.
  const tagTEXTFORMAT& FileFormat(int n) const {
    return n >= 0 && n < 64 && m_fileFormatSet[n] ? m_fileFormats[n] : m_defaultFormat;
  }
  void Head(tagFIGHEADS& h, int colour, int layer, int link, int subfig);
  tagBPOINT Map(const tagBPOINT& p) const { return m_pl->MapPoint(p); }
  // One negative factor mirrors the figure. Two negative factors amount to a half turn, which
  // keeps the sense of rotation, so they do not count.
  bool Mirrored() const { return (m_pl->XFactor() < 0) != (m_pl->YFactor() < 0); }
  void PlaceText(tagTEXTATTR& a, const tagTEXTFORMAT& fileFormat, bool oldForm);
  void LinkMember(int link, int kind, int index);
  void Logged(int kind, int index);

  // ---- drag figures
  void TempLine(const tagBLINE& l) {
    // Maps the ends itself. Callers must pass file coordinates, because points already mapped
    // would be moved twice.
    const tagBLINE m{Map(l.p1), Map(l.p2)};
    if (m_opt.sink) m_opt.sink->TempLine(m);
    else m_doc.m_TempLines.push_back(m);
  }
  void TempPolyline(const std::vector<tagBPOINT>& pts) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) TempLine({pts[i], pts[i + 1]});
  }
  void TempArc(const tagBCIRC& c) {
    tagBCIRC m{};
    double ratio = 1, tilt = 0;
    // The ratio and tilt are dropped: while dragging, the figure is drawn as a circular arc even
    // where the placement would turn it into an ellipse.
    m_pl->PlaceArc(c, &m, &ratio, &tilt);
    if (m_opt.sink) m_opt.sink->TempArc(m);
    else m_doc.m_TempCircles.push_back(m);
  }
  void TempPoint(const tagBPOINT& p) {
    const tagBPOINT m = Map(p);
    if (m_opt.sink) m_opt.sink->TempPoint(m);
    else m_doc.m_TempPoints.push_back(m);
  }

  LineSource m_src;
  CDrawDoc& m_doc;
  const FigureReadOptions& m_opt;
  FigureReadResult& m_res;
  int m_mode;
  FigurePlacement m_identity;
  FigurePlacement* m_pl = nullptr;
  // Set once in Run after the named points are read. When true, texts and dimensions skip the
  // remapping and keep the values of the file.
  bool m_isIdentity = true;
  ExprEvaluator m_ownExpr;
  ExprEvaluator* m_expr = nullptr;
  // Starts as the read mode. Below 2, each addition is written as an undo record and the value
  // becomes 0; from 2 on, new figures are reported through NoteFigChange instead.
  int m_newStep = 0;
  int m_version = 0;
  // Index in the document's format table for each file format number, or -1 while unset. In a
  // preview it holds the file number itself.
  int m_formatMap[64];
  tagTEXTFORMAT m_fileFormats[64]{};
  bool m_fileFormatSet[64]{};
  tagTEXTFORMAT m_defaultFormat{};
  // Starts as the identity; ExtColor changes the entries from ATTR_FIXED_COLORS upwards to where
  // each colour is in the table in use.
  int m_colorMap[DOC_COLORS];
  // A preview maps the file's extended colours into this copy of the
  // program's table: a preview leaves the program's table as it was.
  ColorTable m_previewColors{};
  // Number of groups and parts in the document before this read added its own. File numbers are
  // offset by these; -1 marks a failed creation and makes Head drop such links.
  int m_groupBase = 0, m_partBase = 0;
  int m_groupsCreated = 0, m_partsCreated = 0;
  // The count from "parts:", kept for the later "part_name:" block, which has no count of its own.
  int m_partsToRead = 0;
  int m_subfigCount = 0;
  // True while the file's partial drawings agree with the document's. Otherwise records go to the
  // current partial drawing.
  bool m_keepSubfigs = false;
};

// ---- header ------------------------------------------------------------------------------------

void Reader::NamedPoints() {
  // A file may begin with a block in braces that sets expression variables. Blank lines before it
  // are skipped; if something else comes first, the source is rewound so that Run sees that line
  // again as an ordinary one.
  std::string_view line;
  auto take = [&] {
    // The file's named points, or the values the variables had before.
    m_res.A = m_expr->ExprEvaluate("A");
    m_res.B = m_expr->ExprEvaluate("B");
    m_res.C = m_expr->ExprEvaluate("C");
    m_res.D = m_expr->ExprEvaluate("D");
  };
  while (true) {
    if (!TryLine(&line)) {
      // The file has nothing but blank lines. Rewinding and taking the old variable values leaves
      // the result in the same state as for a file without the block.
      m_src.Rewind();
      take();
      return;
    }
    std::size_t after = 0;
    std::string_view tok = FirstToken(line, &after);
    if (tok.empty()) continue;
    if (tok[0] != '{') {
      m_src.Rewind();
      take();
      return;
    }
    break;
  }
  while (true) {
    // An unclosed block ends the whole read, since no later line could be told apart from an
    // expression.
    if (!TryLine(&line)) throw StopRead{};
    std::size_t after = 0;
    std::string_view tok = FirstToken(line, &after);
    if (tok.empty()) continue;
    if (tok[0] == '}') break;
    // Just the first word of the line is evaluated, so an expression must not contain blanks. It
    // is run for its effect on the variables, which take() reads afterwards.
    m_expr->ExprEvaluate(std::string(tok).c_str());
  }
  m_res.hasNamedPoints = true;
  take();
}

void Reader::Groups() {
  // The count line is consumed in every mode, even where no groups are made, so that the reading
  // stays in step.
  const int n = Bounded(CountLine());
  if (!Placing()) return;
  // Must be taken before the first NewGroup: file group 1 becomes the group at this index, file
  // group 2 the next one.
  m_groupBase = m_doc.m_Groups.Size();
  m_res.groupBase = m_groupBase;
  for (int i = 0; i < n; ++i) {
    const int g = m_doc.NewGroup();
    // NewGroup gives a number counted from 1. Zero or less is a failure, and the base of -1 then
    // tells the caller that the file's groups are not usable.
    if (g <= 0) {
      m_groupBase = -1;
      m_res.groupBase = -1;
      throw StopRead{};
    }
    ++m_groupsCreated;
    if (m_newStep < 2) {
      m_doc.AddUndoRecord(FIG_GROUP, g, UNDO_ADDED);
      m_newStep = 0;
    }
  }
  m_res.groupsCreated = m_groupsCreated;
}

// Reads lines of the form position, blank, text. The position counts from 0 among the groups or
// parts made by this read: with a base of 5, "1 Frame" names the group at index 6.
void Reader::NamesOrLinks(bool parts, bool links) {
  const int n = Bounded(CountLine());
  for (int i = 0; i < n; ++i) {
    std::string_view l = AfterTab(Line());
    // The lines are still taken one by one when nothing is placed; otherwise Run would meet them
    // as records.
    if (!Placing()) continue;
    const std::size_t blank = l.find(' ');
    if (blank == std::string_view::npos) continue;
    Fields f(l.substr(0, blank));
    int pos = -1;
    if (!f.I(&pos)) continue;
    const int base = parts ? m_partBase : m_groupBase;
    const int created = parts ? m_partsCreated : m_groupsCreated;
    // Checked against the number created here, so a wrong position cannot rename a group or part
    // that was in the document before.
    if (base < 0 || pos < 0 || pos >= created) continue;
    tagFIGGROUP* g = parts ? static_cast<tagFIGGROUP*>(m_doc.m_Parts.Find(base + pos))
                           : m_doc.m_Groups.Find(base + pos);
    if (!g) continue;
    // Everything after the first blank belongs to the text, further blanks included.
    std::string text(l.substr(blank + 1));
    if (links) g->linkText = std::move(text);
    else g->name = std::move(text);
  }
}

void Reader::NewPart(const std::string& path) {
  // The title made from the path becomes the part's name, and the path is passed along with it.
  // The number returned counts from 1, like that of a group.
  const int num = m_doc.NewNamedPart(PartFileTitle(path).c_str(), path.c_str(), nullptr);
  if (num <= 0) {
    m_partBase = -1;
    m_res.partBase = -1;
    throw StopRead{};
  }
  ++m_partsCreated;
  m_res.partsCreated = m_partsCreated;
  if (m_newStep < 2) {
    m_doc.AddUndoRecord(FIG_PART, num, UNDO_ADDED);
    m_newStep = 0;
  }
}

void Reader::PartNames() {
  // The number of lines comes from the earlier "parts:" block. Without that block it is 0 and
  // nothing is read here.
  const int n = Bounded(m_partsToRead);
  for (int i = 0; i < n; ++i) {
    std::string_view l;
    if (!TryLine(&l)) return;
    l = AfterTab(l);
    // The number before the blank is not used: parts are created in line order. A line without a
    // blank, such as "part_link:", is no part line, so it is handed back for Run to dispatch.
    const std::size_t blank = l.find(' ');
    if (blank == std::string_view::npos) {
      m_src.Unread();
      return;
    }
    if (!Placing()) continue;
    const std::string path(l.substr(blank + 1));
    NewPart(path);
  }
}

// The older form has no count: one path per line up to a closing "part:" line. The end of the file
// also closes the list, without stopping the read.
void Reader::OldParts() {
  if (Placing()) {
    m_partBase = m_doc.m_Parts.Size();
    m_res.partBase = m_partBase;
    m_partsCreated = 0;
  }
  std::string_view l;
  while (TryLine(&l)) {
    // The comparison takes the whole line, so a closing mark with trailing blanks would be read as
    // a path.
    if (l == "part:") break;
    if (!Placing() || l.empty()) continue;
    const std::string path(l);
    NewPart(path);
  }
}

void Reader::Subfigs() {
  m_subfigCount = std::max(0, CountLine());
  if (!Placing()) return;
  // The file's numbers can be kept if the document has at least as many partial drawings as the
  // file. SubfigInfo may still withdraw this when the details differ.
  if (m_doc.m_Subfigs.Size() >= m_subfigCount) {
    m_keepSubfigs = m_opt.keepFileSubfigs;
  } else {
    m_keepSubfigs = false;
    if (m_opt.reportSubfigMismatch) {
      ++m_res.subfigMismatches;
      if (m_opt.subfigMismatchNote) m_opt.subfigMismatchNote();
      else m_doc.StatusNotice(481, 0);
    }
  }
}

void Reader::SubfigInfo() {
  const int n = Bounded(m_subfigCount);
  for (int i = 0; i < n; ++i) {
    std::string_view l = AfterTab(Line());
    if (!Placing() || !m_keepSubfigs) continue;
    const tagSUBFIG* sf = m_doc.m_Subfigs.Find(i);
    // Both sides are compared as text in the writer's format, so mode number, angle, scale and
    // name must agree. One difference gives up the numbers for the whole read, and the cleared
    // flag keeps the notice from being repeated for later lines.
    if (!sf || figtext::SubfigInfo(*sf) != l) {
      m_keepSubfigs = false;
      if (m_opt.reportSubfigMismatch) {
        ++m_res.subfigMismatches;
        if (m_opt.subfigMismatchNote) m_opt.subfigMismatchNote();
        else m_doc.StatusNotice(481, 0);
      }
    }
  }
}

void Reader::ExtColor(std::string_view rest) {
  // Unlike the group and part blocks, the count stands on the keyword's own line.
  Fields cf(rest);
  int n = 0;
  cf.I(&n);
  n = Bounded(n);
  for (int i = 0; i < n; ++i) {
    Fields f(AfterTab(Line()));
    int index = -1;
    std::uint32_t rgb = 0;
    // A bad entry is skipped, and its colour number keeps the mapping it had.
    if (!f.I(&index) || !f.Hex(&rgb)) continue;
    // The fixed colours mean the same in every table, so the file may not redirect them.
    if (index < ATTR_FIXED_COLORS || index >= DOC_COLORS) continue;
    const int mapped = ColourIndexOrAdd(rgb & 0x00FFFFFFu);
    // A failed look-up or a full table leads to colour 0, which keeps the entry usable as an
    // index.
    m_colorMap[index] = mapped >= 0 && mapped < DOC_COLORS ? mapped : 0;
  }
  // The document's extended colours are brought in line with the program's table, where the new
  // ones were just added. Without this, mapped indices could show other colours in the document.
  if (Placing())
    for (int i = ATTR_FIXED_COLORS; i < DOC_COLORS; ++i)
      m_doc.m_ColorTable[static_cast<std::size_t>(i)] = g_ColorTable[static_cast<std::size_t>(i)];
}

void Reader::Format(std::string_view rest) {
  Fields f(rest);
  int n = -1;
  double height = 0, spacing = 0, width = 0;
  char dir = 'R';
  f.I(&n);
  f.D(&height);
  f.D(&spacing);
  f.C(&dir);
  f.D(&width);
  // A short line without the fifth field, or a width of zero, means characters as wide as they are
  // high: "0 2.5 1 R" has four fields and gives a width of 2.5.
  if (f.Count() < 5 || width == 0) width = height;
  tagTEXTFORMAT tf{};
  FigInitState(&tf);
  tf.height = height;
  tf.spacing = spacing;
  tf.width = width;
  tf.direction = dir == 'D' ? 3 : 0;
  tf.font = m_doc.m_DefaultFont;
  if (n < 0 || n >= 64) return;
  // Stored before scaling, because PlaceText has to measure texts at the size they had in the
  // file.
  m_fileFormats[n] = tf;
  m_fileFormatSet[n] = true;
  if (Preview()) {
    m_formatMap[n] = n;
    return;
  }
  if (!Placing()) return;
  // Heights follow the vertical factor, widths and line spacing the horizontal one. The signs are
  // dropped, since a mirrored placement must not give negative sizes.
  if (m_pl->ScaleTexts()) {
    tf.height *= std::fabs(m_pl->YFactor());
    tf.width *= std::fabs(m_pl->XFactor());
    tf.spacing *= std::fabs(m_pl->XFactor());
  }
  auto& store = m_doc.m_TextFormats;
  for (int i = 0; i < store.Size(); ++i) {
    // An equal live format is reused, so reading the same figure again does not use up the table.
    if (store[i].state >= 0 && TextFormatEqual(&store[i], &tf)) {
      m_formatMap[n] = i;
      return;
    }
  }
  for (int i = 0; i < store.Size(); ++i) {
    // A negative state marks a deleted format. Its slot is filled before the table grows, which
    // saves room under the limit of 64.
    if (store[i].state < 0) {
      store[i] = tf;
      m_formatMap[n] = i;
      return;
    }
  }
  // The limit matches the size of the format maps, which hold 64 entries.
  if (store.Size() < 64) {
    const int i = m_doc.AppendTextFormat(&tf);
    if (i < 0) throw StopRead{};
    m_formatMap[n] = i;
    if (m_newStep < 2) {
      m_doc.AddUndoRecord(FIG_TEXTFORMAT, i, UNDO_ADDED);
      m_newStep = 0;
    }
    return;
  }
  // A full table: the nearest format of the same direction.
  int best = 0;
  double bestD = INFINITY;
  for (int i = 0; i < store.Size(); ++i) {
    const tagTEXTFORMAT& s = store[i];
    if (s.state < 0) continue;
    // The large term makes a format of the other direction lose to one of the same direction: a
    // height differing by 0.5 scores 0.5, whereas equal sizes with the wrong direction score 1e9.
    double d = std::fabs(s.height - tf.height) + std::fabs(s.width - tf.width) +
               std::fabs(s.spacing - tf.spacing) +
               ((s.direction != 0) != (tf.direction != 0) ? 1e9 : 0);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  m_formatMap[n] = best;
}

void Reader::Scale(std::string_view rest) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
  m_res.hasScale = true;
  m_res.scaleText = std::string(rest);
  // A leading "*" gives the inverse: "2" sets the scale to 2 and "*2" sets it to 0.5.
  bool inverse = !rest.empty() && rest.front() == '*';
  Fields f(inverse ? rest.substr(1) : rest);
  double v = 0;
  // Zero, negative or unreadable values leave the scale as it was. The positive test also keeps
  // the division away from zero.
  if (f.D(&v) && v > 0) m_res.scale = inverse ? 1.0 / v : v;
  // Passed to the caller's placement alone; the built-in identity placement must remain an
  // identity.
  if (m_opt.placement) m_opt.placement->SetPartScale(rest);
}

// ---- mapping -----------------------------------------------------------------------------------

void Reader::Head(tagFIGHEADS& h, int colour, int layer, int link, int subfig) {
  h.state = 1;
  h.color = static_cast<std::uint8_t>(Colour(colour));
  // Drag and preview figures do not join the document, so the file's layer is kept where valid and
  // the link is cleared.
  if (!Placing()) {
    h.layer = static_cast<std::uint8_t>(layer >= 0 && layer < DOC_LAYERS ? layer : WriteLayer());
    h.link = 0;
    h.subfig = m_doc.m_nCurSubfig;
    return;
  }
  const int write = WriteLayer();
  int out = write;
  bool check = true;
  const bool valid = layer >= 0 && layer < DOC_LAYERS;
  // A file without a version, or a record without a valid layer, has nothing to place by and goes
  // to the write layer.
  if (m_version == 0 || !valid) {
    out = write;
  } else if (m_opt.colorCorrespondence != 0) {
    // Layers are treated in blocks of 16, and the mapped colour picks the place in the write
    // layer's block. With write layer 37 and colour 3 this is 32 + 3 = 35; colours from 16 on stay
    // on the write layer.
    out = h.color < 16 ? (write / 16) * 16 + h.color : write;
  } else {
    switch (m_opt.layerMode) {
      case 0:
        out = write;
        break;
      case 1:
        // Keeps the place within a block of 16 but uses the write layer's block: file layer 20
        // with write layer 37 gives 32 + 4 = 36.
        out = (write / 16) * 16 + layer % 16;
        break;
      case 2:
        out = layer;
        break;
      default:
        out = layer;
        // In this case the file's layer is used even if it is not editable.
        check = false;
        break;
    }
  }
  // A target layer that cannot be edited is replaced by the write layer. The write layer itself is
  // not tested here.
  if (check && out != write && !m_doc.IsLayerEditable(out)) out = write;
  h.layer = static_cast<std::uint8_t>(out);

  if (m_opt.keepFileLinks) {
    if (link > 0) {
      // File links count groups from 1. With a base of 5, link 2 becomes 7, which LinkMember finds
      // at index 6. A number above the groups created in this read is dropped.
      h.link = (m_groupBase < 0 || link > m_groupsCreated) ? 0 : m_groupBase + link;
    } else if (link < 0) {
      // Parts use negative links: with a base of 3, link -2 becomes -5, the part at index 4.
      // INT32_MIN is tested before the negation because -INT32_MIN overflows.
      h.link =
          (m_partBase < 0 || link == INT32_MIN || -link > m_partsCreated) ? 0 : link - m_partBase;
    } else {
      h.link = 0;
    }
  } else {
    h.link = m_opt.newLink;
  }
  // The file's number is used if the partial drawings matched and it is in range; otherwise the
  // record joins the current one.
  h.subfig = (m_keepSubfigs && subfig >= 0 && subfig < m_doc.m_Subfigs.Size()) ? subfig
                                                                               : m_doc.m_nCurSubfig;
}

// Enters a stored figure in its owner's member list. A positive link is a group number and a
// negative one a part number, both counted from 1; zero means no owner.
void Reader::LinkMember(int link, int kind, int index) {
  if (link > 0) {
    if (tagFIGGROUP* g = m_doc.m_Groups.Find(link - 1)) FigGroupAddMember(kind, g, index);
  } else if (link < 0 && link != INT32_MIN) {
    if (tagFIGPART* p = m_doc.m_Parts.Find(-link - 1)) FigGroupAddMember(kind, p, index);
  }
}

// The common last step for a stored figure. It takes the result of an Append call directly, so a
// negative index ends the read here before anything is counted or recorded.
void Reader::Logged(int kind, int index) {
  if (index < 0) throw StopRead{};
  ++m_res.entitiesAdded;
  // The link is read back from the stored record, where Head has already turned it into a document
  // number.
  if (tagFIGHEADS* h = m_doc.GetFigAt(index, kind)) LinkMember(h->link, kind, index);
  if (m_newStep < 2) {
    switch (kind) {
      case FIG_LINE:
        m_doc.RecordLineChange(UNDO_ADDED, index);
        break;
      case FIG_POLYLINE:
        m_doc.RecordPolylineChange(UNDO_ADDED, index);
        break;
      case FIG_CIRCLE:
        m_doc.RecordCircleChange(UNDO_ADDED, index);
        break;
      case FIG_ELLIPSE:
        m_doc.RecordEllipseChange(UNDO_ADDED, index);
        break;
      case FIG_POINT:
        m_doc.RecordPointChange(UNDO_ADDED, index);
        break;
      case FIG_TEXT:
        m_doc.RecordTextChange(UNDO_ADDED, index);
        break;
      case FIG_DIM:
        m_doc.RecordDimChange(UNDO_ADDED, index);
        break;
      case FIG_ANGDIM:
        m_doc.RecordAngDimChange(UNDO_ADDED, index);
        break;
      case FIG_LEADER:
        m_doc.RecordLeaderChange(UNDO_ADDED, index);
        break;
      case FIG_BALLOON:
        m_doc.RecordBalloonChange(UNDO_ADDED, index);
        break;
      case FIG_HATCH:
        m_doc.RecordHatchChange(UNDO_ADDED, index);
        break;
      case FIG_CURVE:
        m_doc.RecordCurveChange(UNDO_ADDED, index);
        break;
      default:
        break;
    }
    m_newStep = 0;
  } else {
    m_doc.NoteFigChange(kind, index);
  }
}

// a.format must already hold the document's format index, while fileFormat describes the same text
// at file size. Both are used: the first to test the direction, the second to measure.
void Reader::PlaceText(tagTEXTATTR& a, const tagTEXTFORMAT& fileFormat, bool oldForm) {
  if (oldForm) {
    a.pos = Map(a.pos);
    a.angle = GeoNormalizeAngle(a.angle + m_pl->Rotation());
  } else if (!m_isIdentity) {
    // Measured on a copy, so the width found for the file's format does not end up in the text
    // being placed.
    tagTEXTATTR f = a;
    tagBPOINT frame[5]{};
    m_doc.TextMetrics().RecomputeWidth(m_doc, &f, &fileFormat);
    TextGetFrameFor(&f, fileFormat, m_doc, frame);
    tagBPOINT m[4];
    for (int i = 0; i < 4; ++i) m[i] = Map(frame[i]);
    // The new angle is that of the mapped first side of the frame. Taking it from mapped corners
    // covers rotation, mirroring and unequal factors alike.
    const double ang = std::atan2(m[1].y - m[0].y, m[1].x - m[0].x) * 57.29577951471995;
    a.angle = GeoNormalizeAngle(std::isfinite(ang) ? ang : 0.0);
    a.pos = Map(a.pos);
    if (Mirrored() && TextAttrAlignCode(&a) != 4) {
      // The mapped frame is upside down: its reading frame starts at the
      // mapped top-left corner.
      const tagBPOINT turned[4] = {m[3], m[2], m[1], m[0]};
      TextAttrPlaceAtFrame(turned, &a);
    }
  }
  if (m_opt.keepTextsUpright && Placing()) {
    // The direction comes from the document's format when it exists, else from the file's.
    const tagTEXTFORMAT* df = m_doc.m_TextFormats.Find(a.format);
    const bool vertical = df ? df->direction != 0 : fileFormat.direction != 0;
    TextAttrKeepReadable(&a, vertical ? 3 : 0);
  }
}

// ---- records -----------------------------------------------------------------------------------

void Reader::RecLine(std::string_view rest) {
  Fields f(rest);
  tagFIGLINE r;
  FigInitLine(&r);
  RecordAttrs a = CurrentWidthDefaults();
  f.P(&r.line.p1);
  f.P(&r.line.p2);
  ReadAttrs(f, a);
  // The drag exit comes before Head, since a temporary line has no layer, colour or owner.
  if (Drag()) return TempLine(r.line);
  HeadWithLine(r.head, a);
  if (Preview()) {
    if (m_opt.sink) m_opt.sink->Line(r);
    return;
  }
  r.line = {Map(r.line.p1), Map(r.line.p2)};
  // Measured after mapping, so a line that a small scale shrinks below 0.001 is left out.
  if (Dist(r.line.p1, r.line.p2) < 0.001) return;
  Logged(FIG_LINE, m_doc.AppendLine(&r));
}

// The point lines are read before the mode is looked at; left unread, they would reach Run as
// records. A file that ends early still gives a polyline if at least two points were found.
void Reader::RecPoly(std::string_view rest) {
  Fields f(rest);
  int n = 0;
  RecordAttrs a;
  f.I(&n);
  ReadAttrs(f, a);
  if (n <= 0) return;
  n = Bounded(n);
  std::vector<tagBPOINT> pts;
  pts.reserve(static_cast<std::size_t>(n));
  PointLines(n, pts, false);
  if (Drag()) return TempPolyline(pts);
  if (pts.size() < 2) return;
  tagFIGPOLY r;
  FigInitPolyline(&r);
  HeadWithLine(r.head, a);
  r.firstSegment = -1;
  if (Preview()) {
    r.points = pts;
    r.nPoints = static_cast<int>(pts.size());
    if (m_opt.sink) m_opt.sink->Polyline(r);
    return;
  }
  for (auto& p : pts) p = Map(p);
  const int index = m_doc.AppendPolyline(static_cast<int>(pts.size()), &r, pts.data());
  // Storing the points is not enough: the polyline is also exploded by the document. A failure in
  // either step ends the read before Logged can record the figure.
  if (index < 0 || !m_doc.ExplodePolyline(index)) throw StopRead{};
  Logged(FIG_POLYLINE, index);
}

void Reader::RecArc(std::string_view rest) {
  Fields f(rest);
  tagFIGCIRC r;
  FigInitHead(&r.head);
  RecordAttrs a = CurrentWidthDefaults();
  tagBPOINT c{0, 0};
  // A line with just centre and radius gives a full circle, since the sweep defaults to 360.
  double radius = 0, start = 0, sweep = 360;
  f.P(&c);
  f.D(&radius);
  f.D(&start);
  f.D(&sweep);
  ReadAttrs(f, a);
  r.circ = {c.x, c.y, radius, start, sweep};
  if (Drag()) return TempArc(r.circ);
  HeadWithLine(r.head, a);
  if (Preview()) {
    if (m_opt.sink) m_opt.sink->Arc(r);
    return;
  }
  tagBCIRC placed{};
  double ratio = 1, tilt = 0;
  const bool elliptic = m_pl->PlaceArc(r.circ, &placed, &ratio, &tilt);
  // Written as a negated comparison so that a radius that is not a number is rejected together
  // with one that is too small.
  if (!(placed.r >= 0.001)) return;
  r.circ = placed;
  if (elliptic) {
    // Unequal scale factors turn the arc into an ellipse. The result -2 skips this record quietly,
    // whereas other negative results reach Logged and stop the read.
    const int index = AddEllipseFromArc(1, m_doc, &r, ratio, tilt);
    if (index == -2) return;
    Logged(FIG_ELLIPSE, index);
    return;
  }
  Logged(FIG_CIRCLE, m_doc.AppendCircle(&r));
}

void Reader::RecEllipse(std::string_view rest) {
  if (m_mode == FIGTEXT_READ_DRAG_LIGHT) return;
  Fields f(rest);
  tagFIGELLIPSE r;
  FigInitEllipse(&r);
  RecordAttrs attrs;
  tagBPOINT c{0, 0};
  double a = 0, b = 0, start = 0, sweep = 360, tilt = 0;
  f.P(&c);
  f.D(&a);
  f.D(&b);
  f.D(&start);
  f.D(&sweep);
  f.D(&tilt);
  ReadAttrs(f, attrs);
  // Keeps the ratio below positive and the division away from zero; lines without both half axes
  // are dropped here.
  if (!(a > 0) || !(b > 0)) return;
  r.arc = {c.x, c.y, a, start, sweep};
  // The second half axis is stored as a ratio to the first: 10 and 4 give 0.4.
  r.ratio = b / a;
  r.tilt = tilt;
  HeadWithLine(r.head, attrs);
  if (Drag() || Preview()) {
    if (Preview()) {
      if (m_opt.sink) m_opt.sink->Ellipse(r);
      return;
    }
    // Drag figures have no ellipse type, so the outline is sent as short lines. The chain is in
    // file coordinates; TempLine maps it.
    const EllipseChain chain = EllipseOutline(r);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) TempLine({chain[i], chain[i + 1]});
    return;
  }
  if (!m_pl->PlaceEllipse(&r)) return;
  const int built = m_doc.BuildEllipsePoints(&r, 1);
  if (built <= 0) return;
  Logged(FIG_ELLIPSE, m_doc.AppendEllipse(&r, false));
}

void Reader::RecMark(std::string_view rest, bool old) {
  if (Preview() || m_mode == FIGTEXT_READ_DRAG_LIGHT) return;
  Fields f(rest);
  tagFIGMARK r;
  FigInitHead(&r.head);
  int kind = 0, col = 3, layer = -1, link = 0, subfig = -1;
  double size = 0, angle = 0;
  f.P(&r.pos);
  // The older "*" record has a position but no kind, size or angle, so these are not looked for
  // and stay 0.
  if (!old) {
    f.I(&kind);
    f.D(&size);
    f.D(&angle);
  }
  f.I(&col);
  f.I(&layer);
  f.I(&link);
  f.I(&subfig);
  // The older form needs position, colour, layer and link, five fields in all. With fewer, the
  // ones that were read are discarded too: "10 20 4" gives colour 3, not 4.
  if (old && f.Count() < 5) {
    col = 3;
    layer = -1;
    link = 0;
  }
  if (Drag()) return TempPoint(r.pos);
  Head(r.head, col, layer, link, subfig);
  r.kind = static_cast<std::uint8_t>(kind >= 0 && kind <= MARK_NONE ? kind : 0);
  r.size = size;
  r.angle = angle;
  r.pos = Map(r.pos);
  Logged(FIG_POINT, m_doc.AppendMark(&r));
}

void Reader::RecText(std::string_view rest, int key) {
  Fields f(rest);
  tagFIGTEXT r;
  FigInitText(&r);
  int fmt = 0, col = 0, layer = -1, link = 0, one = 1, subfig = -1;
  char h = 'L', v = 'B';
  double spacing = -1;
  f.P(&r.attr.pos);
  f.D(&r.attr.angle);
  f.I(&fmt);
  f.C(&h);
  f.C(&v);
  f.I(&col);
  f.I(&layer);
  f.I(&link);
  // This field is read to step over it, so that spacing and partial drawing come from the right
  // places. The "F" form does not have it.
  if (key != K_TEXT_F) f.I(&one);
  f.D(&spacing);
  f.I(&subfig);
  std::string text;
  // In this form one line stands between the record and its text; it is read and dropped.
  if (key == K_TEXT_F) {
    Line();
    text = std::string(AfterTab(Line()));
  } else if (spacing < 0) {
    text = std::string(AfterTab(Line()));
  } else {
    std::string_view l;
    bool first = true;
    // Multi-line text runs to a line that is exactly "[EOT]". The lines are joined with CR LF and
    // keep a leading tab, unlike the single-line forms. The end of the file closes the text
    // without stopping the read.
    while (TryLine(&l)) {
      if (l == "[EOT]") break;
      if (!first) text += "\r\n";
      text.append(l);
      first = false;
    }
  }
  // This exit must come after the text lines are taken; a text line such as "/ 1 2" would
  // otherwise be dispatched as a record.
  if (Drag()) return;
  if (text.empty()) return;
  Head(r.head, col, layer, link, subfig);
  TextAttrSetAlignLetters(h, v, &r.attr);
  r.attr.lineSpacing = spacing;
  r.attr.text = text;
  const tagTEXTFORMAT& ff = FileFormat(fmt);
  r.attr.format = static_cast<std::uint8_t>(FormatIndex(fmt));
  if (Preview()) {
    if (m_opt.sink) m_opt.sink->Text(r, ff);
    return;
  }
  PlaceText(r.attr, ff, key == K_TEXT_F);
  Logged(FIG_TEXT, m_doc.AppendText(nullptr, &r));
}

// Reads the lines that follow a dimension's first geometry line, in fixed order: the two ends for
// kinds 0 and 1, the arrows, then the text. Which lines exist depends on the kind, so a wrong kind
// would shift the ones after it. False means the file ended inside the block.
bool Reader::DimPartsRead(tagFIGDIMCORE& d, int kind) {
  std::string_view l;
  if (kind < 2) {
    for (int e = 0; e < 2; ++e) {
      if (!TryLine(&l)) return false;
      Fields f(l);
      int shown = 0;
      f.I(&shown);
      f.P(&d.endPoint[e]);
      f.P(&d.extLine[e].p1);
      f.P(&d.extLine[e].p2);
      // A line with a single number stands for an end that is not given; its flags stay unset and
      // later steps skip it.
      if (f.Count() > 1) {
        d.endGiven[e] = 1;
        d.extShown[e] = static_cast<std::uint8_t>(shown);
      }
    }
  }
  // A radius dimension has one arrow line, and it belongs to index 1.
  for (int e = (kind == DIM_RADIUS ? 1 : 0); e < 2; ++e) {
    if (!TryLine(&l)) return false;
    Fields f(l);
    int dir = 0, akind = 0;
    f.I(&dir);
    f.I(&akind);
    f.P(&d.arrowPos[e]);
    f.D(&d.arrowSize[e]);
    if (f.Count() > 1) {
      d.arrowSet[e] = 1;
      d.arrowDir[e] = static_cast<std::uint8_t>(dir);
      d.arrowKind[e] = static_cast<std::uint8_t>(akind >= 0 && akind <= 11 ? akind : 0);
    }
  }
  if (kind == DIM_ARROW_LINE) return true;
  if (!TryLine(&l)) return false;
  Fields f(l);
  int tkind = 0, n = 0, fmt = 0;
  char h = 'C', v = 'B';
  f.I(&tkind);
  f.I(&n);
  f.P(&d.text.pos);
  f.D(&d.text.angle);
  f.I(&fmt);
  f.C(&h);
  f.C(&v);
  // No text lines follow in this case, so the method must return before it reads one.
  if (f.Count() <= 1 || tkind == 0) {
    d.textKind = DIM_TEXT_NONE;
    return true;
  }
  d.textKind = static_cast<std::uint8_t>(tkind);
  TextAttrSetAlignLetters(h, v, &d.text);
  d.text.format = static_cast<std::uint8_t>(fmt);  // file number; mapped by the caller
  std::string line1, line2;
  if (!TryLine(&l)) return false;
  line1 = std::string(AfterTab(l));
  if (n >= 2) {
    if (!TryLine(&l)) return false;
    line2 = std::string(AfterTab(l));
    // Here the first line is the prefix alone. In the other kinds it is the whole shown text, with
    // the value somewhere inside.
    if (d.textKind == DIM_TEXT_PREFIX_ONLY) {
      d.prefix = line1;
      d.value = line2;
    } else {
      // The value is located in the shown text, and what surrounds it becomes prefix and suffix:
      // "2x10 H7" with the value "10" gives "2x" and " H7". An empty value is excluded because
      // find would report it at position 0 and make the whole text a suffix.
      const std::size_t at = line2.empty() ? std::string::npos : line1.find(line2);
      d.value = line2;
      if (at != std::string::npos) {
        if (at > 0) d.prefix = line1.substr(0, at);
        if (at + line2.size() < line1.size()) d.suffix = line1.substr(at + line2.size());
      }
    }
  } else {
    d.value = line1;
  }
  d.text.text = line1;
  d.text.lineSpacing = -1;
  return true;
}

// Linear and angular dimensions share their lines after the first. d refers to the common core of
// whichever one is being read, so changes through d reach dim or ang.
void Reader::RecDim(std::string_view rest, bool angular) {
  Fields f(rest);
  int kind = 0;
  RecordAttrs a;
  // The angular record has no kind field; its attributes begin at once.
  if (!angular) f.I(&kind);
  ReadAttrs(f, a);
  if (kind < 0 || kind > DIM_ARROW_LINE) kind = DIM_LINEAR;
  tagFIGDIM dim;
  tagFIGANGDIM ang;
  FigInitDim(&dim);
  FigInitDim(&ang);
  tagFIGDIMCORE& d = angular ? static_cast<tagFIGDIMCORE&>(ang) : static_cast<tagFIGDIMCORE&>(dim);
  std::string_view l;
  if (!TryLine(&l)) throw StopRead{};
  {
    Fields g(l);
    if (angular) {
      tagBPOINT c{0, 0};
      g.P(&c);
      ang.dimArc.cx = c.x;
      ang.dimArc.cy = c.y;
      g.D(&ang.dimArc.r);
      g.D(&ang.dimArc.start);
      g.D(&ang.dimArc.sweep);
    } else {
      g.P(&dim.dimLine.p1);
      g.P(&dim.dimLine.p2);
    }
  }
  // Angular dimensions pass 0 because their lines follow the same layout as kind 0, with two ends,
  // two arrows and the text.
  if (!DimPartsRead(d, angular ? 0 : kind)) throw StopRead{};
  d.dimKind = static_cast<std::uint8_t>(angular ? DIM_ANGULAR : kind);
  if (Drag()) {
    if (m_mode == FIGTEXT_READ_DRAG_LIGHT) return;
    if (angular) TempArc(ang.dimArc);
    else TempLine(dim.dimLine);
    for (int e = 0; e < 2; ++e)
      if (d.endGiven[e] && d.extShown[e]) TempLine(d.extLine[e]);
    return;
  }
  HeadWithLine(d.head, a);
  // The core holds the file's format number up to here. It has to be saved before the document's
  // index overwrites it.
  const int fileFmt = d.text.format;
  const tagTEXTFORMAT& ff = FileFormat(fileFmt);
  d.text.format = static_cast<std::uint8_t>(FormatIndex(fileFmt));
  if (Preview()) {
    if (angular) DimUpdateAngularArrowheads(&ang, m_opt.dim);
    else DimUpdateLinearArrowheads(&dim, m_opt.dim);
    if (m_opt.sink) {
      if (angular) m_opt.sink->AngDim(ang, ff);
      else m_opt.sink->Dim(dim, ff);
    }
    return;
  }
  // The value text keeps its distances from the dimension line or arc.
  int placeCode = -1;
  double placeOffset = 0, placeDistance = 0;
  // Must run before the geometry is mapped: it measures the text against the dimension line as it
  // was in the file. DimSetTextPlacement or its angular twin restores these distances further
  // down.
  if (!m_isIdentity && d.textKind != DIM_TEXT_NONE)
    placeCode = angular ? DimGetAngularTextPlacement(&ang, &placeOffset, &placeDistance)
                        : DimGetTextPlacement(&dim, &placeOffset, &placeDistance);
  if (!m_isIdentity) {
    for (int e = 0; e < 2; ++e) {
      if (d.endGiven[e]) {
        d.endPoint[e] = Map(d.endPoint[e]);
        d.extLine[e] = {Map(d.extLine[e].p1), Map(d.extLine[e].p2)};
      }
      if (d.arrowSet[e]) d.arrowPos[e] = Map(d.arrowPos[e]);
    }
    if (angular) {
      tagBCIRC placed{};
      double ratio = 1, tilt = 0;
      m_pl->PlaceArc(ang.dimArc, &placed, &ratio, &tilt);
      ang.dimArc = placed;
    } else {
      dim.dimLine = {Map(dim.dimLine.p1), Map(dim.dimLine.p2)};
    }
  }
  if (d.textKind != DIM_TEXT_NONE) {
    PlaceText(d.text, ff, false);
    if (placeCode >= 0) {
      if (angular) DimSetAngularTextPlacement(&ang, placeCode, false, placeOffset, placeDistance);
      else DimSetTextPlacement(&dim, placeCode, false, placeOffset, placeDistance);
    }
  }
  // The mapping can change the measured length or angle, so the value is worked out again. An
  // exception is held here, because in Run it would end the whole read for the sake of one value.
  if (!m_isIdentity && d.value) {
    try {
      if (angular) DimRefreshAngularValue(&ang, m_opt.dim);
      else DimRefreshLinearValue(&dim, m_doc, m_opt.dim);
    } catch (const std::exception&) {
    }
  }
  // Arrowheads are updated last, after the dimension line or arc has its final position.
  if (angular) {
    DimUpdateAngularArrowheads(&ang, m_opt.dim);
    Logged(FIG_ANGDIM, m_doc.AppendAngDim(&ang, false));
  } else {
    DimUpdateLinearArrowheads(&dim, m_opt.dim);
    Logged(FIG_DIM, m_doc.AppendDim(&dim, false));
  }
}

bool Reader::LeaderPartsRead(tagFIGLEADER& r) {
  std::string_view l;
  if (!TryLine(&l)) return false;
  {
    Fields f(l);
    int kind = 0;
    double size = 0;
    f.I(&kind);
    f.D(&size);
    // A line with fewer than two fields leaves the arrow fields as they are.
    if (f.Count() > 1) {
      r.arrowKind = static_cast<std::uint8_t>(kind >= 0 && kind <= 11 ? kind : 0);
      r.arrowSize = size;
    }
  }
  if (!TryLine(&l)) return false;
  Fields f(l);
  int shown = 0, fmt = 0;
  char h = 'L', v = 'B';
  f.I(&shown);
  f.P(&r.text.pos);
  f.D(&r.text.angle);
  f.I(&fmt);
  f.C(&h);
  f.C(&v);
  // The text line exists only if the text is shown, so it is read inside this branch.
  if (f.Count() > 1 && shown != 0) {
    r.hasText = static_cast<std::uint8_t>(shown);
    TextAttrSetAlignLetters(h, v, &r.text);
    r.text.format = static_cast<std::uint8_t>(std::clamp(fmt, 0, 255));
    r.text.lineSpacing = -1;
    if (!TryLine(&l)) return false;
    r.text.text = std::string(AfterTab(l));
    // The file number is kept aside for the format look-up.
    r.reserved = static_cast<std::uint8_t>(fmt >= 0 && fmt < 64 ? fmt : 255);
  }
  return true;
}

// Leaders and balloons are both read into a balloon record, whose leader part is all that a plain
// leader uses. A balloon has one more line with its centre.
void Reader::RecLeader(std::string_view rest, bool balloon) {
  Fields f(rest);
  int n = 0;
  RecordAttrs a;
  f.I(&n);
  ReadAttrs(f, a);
  tagFIGBALLOON r;
  FigInitHead(&r.head);
  FigInitTextAttr(&r.text);
  n = Bounded(n);
  std::string_view l;
  PointLines(n, r.vertices, true);
  r.vertexCount = static_cast<int>(r.vertices.size());
  if (!LeaderPartsRead(r)) throw StopRead{};
  tagBPOINT centre{0, 0};
  if (balloon) {
    if (!TryLine(&l)) throw StopRead{};
    Fields p(l);
    p.P(&centre);
  }
  // 255 marks a number outside the format table. It becomes -1, for which FileFormat gives the
  // default and FormatIndex gives 0.
  const int fileFmt = r.hasText ? (r.reserved == 255 ? -1 : r.reserved) : 0;
  // The field was borrowed to carry the format number out of LeaderPartsRead and must be cleared
  // before the record is shown or stored.
  r.reserved = 0;
  if (Drag()) {
    if (m_mode == FIGTEXT_READ_DRAG_LIGHT) return;
    TempPolyline(r.vertices);
    if (balloon && !r.vertices.empty())
      TempArc({centre.x, centre.y, Dist(centre, r.vertices.back()), 0, 360});
    return;
  }
  // A leader needs two vertices. A balloon can do with one, since its circle is drawn through the
  // last vertex.
  if (r.vertices.size() < 2 && !balloon) return;
  if (r.vertices.empty()) return;
  HeadWithLine(r.head, a);
  const tagTEXTFORMAT& ff = FileFormat(fileFmt);
  r.text.format = static_cast<std::uint8_t>(FormatIndex(fileFmt));
  if (Preview()) {
    r.balloon = {centre.x, centre.y, Dist(centre, r.vertices.back()), 0, 360};
    LeaderUpdateArrowhead(&r, m_opt.dim);
    if (m_opt.sink) {
      if (balloon) m_opt.sink->Balloon(r, ff);
      else m_opt.sink->Leader(r, ff);
    }
    return;
  }
  for (auto& p : r.vertices) p = Map(p);
  if (r.hasText) PlaceText(r.text, ff, false);
  LeaderUpdateArrowhead(&r, m_opt.dim);
  if (balloon) {
    const tagBPOINT c = Map(centre);
    // The radius is the distance from the mapped centre to the mapped last vertex: centre 0,0 and
    // vertex 3,4 give 5. The vertices must therefore be mapped first.
    r.balloon = {c.x, c.y, Dist(c, r.vertices.back()), 0, 360};
    Logged(FIG_BALLOON, m_doc.AppendBalloon(nullptr, &r, false));
  } else {
    tagFIGLEADER& base = r;
    Logged(FIG_LEADER, m_doc.AppendLeader(nullptr, &base, false));
  }
}

void Reader::RecHatch(std::string_view rest, bool solid) {
  Fields f(rest);
  tagFIGHATCH r;
  FigInitHead(&r.head);
  int kind = 0, n = 0, refMode = 0;
  RecordAttrs a = CurrentWidthDefaults();
  double angle = 0;
  tagBPOINT ref{0, 0};
  if (solid) {
    f.D(&r.param1);
    f.I(&n);
    // Before version 5 a solid hatch names its colour by hexadecimal value; from version 5 on it
    // gives a colour number.
    if (m_version < 5) {
      std::uint32_t rgb = 0;
      if (f.Hex(&rgb)) a.col = ColourIndexOrAdd(rgb & 0x00FFFFFFu);
    } else {
      f.I(&a.col);
    }
    f.I(&a.layer);
    f.I(&a.link);
    f.I(&a.subfig);
    kind = HATCH_SOLID;
    a.lt = 0;
    a.width = 1;
  } else {
    f.D(&r.param1);
    f.D(&r.param2);
    f.I(&kind);
    f.I(&n);
    f.I(&a.lt);
    f.I(&a.col);
    f.I(&a.layer);
    f.I(&a.link);
    // Eight fields up to here are what the oldest form contains. The count is compared again
    // below, after trying the newer fields.
    const int before = f.Count();
    f.D(&angle);
    f.I(&a.width);
    f.I(&refMode);
    // Angle, width and reference mode were all present, so the reference point and partial drawing
    // may follow.
    if (f.Count() >= 11) {
      double rx = 0, ry = 0;
      if (f.D(&rx) && f.D(&ry)) ref = {rx, ry};
      f.I(&a.subfig);
    }
    // Exactly eight fields means the oldest form, in which the kind also implied the angle. The
    // table splits them: old kind 3 becomes kind 2 at 90 degrees, old kind 5 becomes kind 3 at 45.
    // Kinds outside 0 to 12 become 0.
    if (before == 8 && f.Count() == 8) {
      const int old = kind;
      kind = old >= 0 && old <= 12 ? kOldHatch[old][0] : 0;
      angle = old >= 0 && old <= 12 ? kOldHatch[old][1] : 0;
      a.width = m_version < 5 ? 1 : m_doc.m_nCurWidth;
    }
    if (m_version < 5) refMode = 0;
  }
  n = Bounded(n);
  std::vector<tagHATCHEDGE> edges;
  edges.reserve(static_cast<std::size_t>(n));
  std::string_view l;
  for (int i = 0; i < n; ++i) {
    if (!TryLine(&l)) break;
    Fields p(l);
    tagHATCHEDGE e{};
    FigInitState(&e);
    int ek = 0, ef = 0;
    p.D(&e.x);
    p.D(&e.y);
    p.I(&ek);
    p.I(&ef);
    e.kind = static_cast<std::uint8_t>(ek >= 0 && ek <= 2 ? ek : 0);
    e.edge = static_cast<std::uint8_t>(ef);
    edges.push_back(e);
  }
  if (Drag()) {
    if (m_mode == FIGTEXT_READ_DRAG_LIGHT) return;
    // Just the straight borders are drawn while dragging: the edge flag must be set and both
    // neighbours must be plain vertices.
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
      if (edges[i].edge && edges[i].kind == HATCHEDGE_VERTEX &&
          edges[i + 1].kind == HATCHEDGE_VERTEX)
        TempLine({{edges[i].x, edges[i].y}, {edges[i + 1].x, edges[i + 1].y}});
    return;
  }
  if (edges.empty()) return;
  HeadWithLine(r.head, a);
  r.pattern = static_cast<std::uint8_t>(kind >= 0 && kind <= 255 ? kind : 0);
  r.angle = angle;
  r.refMode = static_cast<std::uint8_t>(refMode >= 0 && refMode <= 2 ? refMode : 0);
  r.ref = ref;
  if (Preview()) {
    if (m_opt.sink) m_opt.sink->Hatch(r, edges);
    return;
  }
  const bool mirrored = Mirrored();
  int first = -1;
  for (tagHATCHEDGE& e : edges) {
    const tagBPOINT p = Map({e.x, e.y});
    e.x = p.x;
    e.y = p.y;
    // A mirrored placement reverses the sense of rotation, so the edge is told about it as well as
    // being moved.
    FigHatchEdgeMirror(&e, mirrored ? 1 : 0);
    const int i = m_doc.AppendHatchEdge(&e);
    if (i < 0) throw StopRead{};
    // The edges are stored one after another and the hatch refers to them by first index and
    // count, so nothing else may append edges during this loop.
    if (first < 0) first = i;
  }
  r.firstEdge = first;
  r.edgeCount = static_cast<int>(edges.size());
  const double ratio = m_pl->ScaleRatio();
  // The pattern values are divided by the placement's ratio: 0.5 at a ratio of 2 becomes 0.25. A
  // zero or infinite ratio leaves them as read.
  if (ratio != 0 && std::isfinite(ratio)) {
    r.param1 /= ratio;
    r.param2 /= ratio;
  }
  if (!solid) r.angle = GeoNormalizeAngle(r.angle + m_pl->Rotation());
  // With mode 0 the document sets the reference point from the finished hatch, so edges and angle
  // must be in place. Other modes keep the file's point, mapped.
  if (r.refMode == 0) m_doc.SetHatchRefPoint(&r);
  else r.ref = Map(r.ref);
  Logged(FIG_HATCH, m_doc.AppendHatch(&r));
}

void Reader::RecCurve(std::string_view rest) {
  Fields f(rest);
  tagFIGCURVE r;
  CurveInitRecord(&r);
  int kind = 0, closed = 0, param = 0, n = 0;
  RecordAttrs a;
  f.I(&kind);
  f.I(&closed);
  f.I(&param);
  f.I(&n);
  ReadAttrs(f, a);
  n = Bounded(n);
  PointLines(n, r.control, false);
  r.nControl = static_cast<int>(r.control.size());
  r.kind = static_cast<std::uint8_t>(kind);
  r.closed = static_cast<std::uint8_t>(closed);
  // Limits the work of building the curve when the file holds an extreme number.
  r.divisions = std::clamp(param, 0, 1000);
  if (Drag() && m_mode == FIGTEXT_READ_DRAG_LIGHT) return;
  HeadWithLine(r.head, a);
  // When placing, the control points are mapped before the curve is built from them. A drag builds
  // in file coordinates instead, as TempPolyline maps the result and would otherwise do so a
  // second time.
  if (Placing())
    for (auto& p : r.control) p = Map(p);
  // A curve that cannot be built, or has fewer than two points, is left out without stopping the
  // read.
  if (CurveBuildPoints(&r) < 2 || FigArrayCount(r.nComputed, r.computed) < 2) return;
  if (Drag()) {
    std::vector<tagBPOINT> pts(
        r.computed.begin(),
        r.computed.begin() + static_cast<std::ptrdiff_t>(FigArrayCount(r.nComputed, r.computed)));
    return TempPolyline(pts);
  }
  if (Preview()) {
    if (m_opt.sink) m_opt.sink->Curve(r);
    return;
  }
  Logged(FIG_CURVE, m_doc.AppendCurve(&r, true));
}

// ---- main loop ---------------------------------------------------------------------------------

void Reader::Run() {
  m_res.opened = true;
  // The maps must hold their start values before the first line is read, because records may come
  // without any "format" or "ext_color" block.
  std::fill(std::begin(m_formatMap), std::end(m_formatMap), -1);
  for (int i = 0; i < DOC_COLORS; ++i) m_colorMap[i] = i;
  m_defaultFormat.state = 1;
  m_defaultFormat.height = m_defaultFormat.width = 2.5;
  m_defaultFormat.font = m_doc.m_DefaultFont;
  m_newStep = m_mode;
  m_version = 0;
  m_res.groupBase = m_doc.m_Groups.Size();
  m_res.partBase = m_doc.m_Parts.Size();
  m_groupBase = m_res.groupBase;
  m_partBase = m_res.partBase;

  // Copied before reading, so colours that the file adds during a preview go into the copy.
  if (Preview()) m_previewColors = g_ColorTable;
  try {
    NamedPoints();
    if (Placing() || Drag()) m_pl->UpdateFlags();
    m_isIdentity = m_pl->IsIdentity();
    if (Preview() && m_opt.sink) {
      // The window is widened to contain the origin and then gets a margin of 5 percent. With A =
      // 10 and B = 110, A becomes 0 and the width 110, so x runs from -5.5 to 115.5.
      double a = m_res.A, b = m_res.B, c = m_res.C, d = m_res.D;
      if (a > 0) a = 0;
      else if (b < 0) b = 0;
      if (c > 0) c = 0;
      else if (d < 0) d = 0;
      const double dx = (b - a) * 0.05, dy = (d - c) * 0.05;
      m_opt.sink->PreviewWindow({{a - dx, c - dy}, {b + dx, d + dy}});
    }
    // A header read starts the search at "scale", so the record keywords before it are not
    // recognised and their lines are passed over.
    const std::size_t from = m_mode == FIGTEXT_READ_HEADER ? K_SCALE : 0;
    std::string_view line;
    while (TryLine(&line)) {
      std::size_t after = 0;
      const std::string_view tok = FirstToken(line, &after);
      if (tok.empty()) continue;
      std::size_t key = from;
      while (key < std::size(kKeywords) && kKeywords[key] != tok) ++key;
      // Unknown keywords are skipped line by line, which lets the reader pass over blocks it has
      // no method for.
      if (key >= std::size(kKeywords)) continue;
      const std::string_view rest = line.substr(after);
      const bool header = m_mode == FIGTEXT_READ_HEADER;
      switch (key) {
        case K_SCALE:
          Scale(rest);
          continue;
        case K_VERSION: {
          std::string_view v = Line();
          // The number is on the next line behind one leading character. If it cannot be read, the
          // earlier version stays.
          if (!v.empty()) v.remove_prefix(1);
          Fields f(v);
          int ver = 0;
          if (f.I(&ver)) m_version = ver;
          m_res.version = m_version;
          continue;
        }
        case K_LINK: {
          std::string_view v = Line();
          m_res.hasLink = true;
          m_res.linkText = v.empty() || v[0] != '\t' ? std::string() : std::string(v.substr(1));
          continue;
        }
        case K_COMMENT: {
          std::string_view v;
          if (TryLine(&v)) {
            // A comment line begins with a tab. Without one the comment is empty, and the line is
            // given back because it may be the next keyword.
            if (!v.empty() && v[0] == '\t') {
              m_res.hasComment = true;
              m_res.comment = std::string(v.substr(1));
            } else {
              m_src.Unread();
            }
          }
          // For a header read the comment marks the end of what is wanted; a file without one ends
          // at "data:" or at the end of the file.
          if (header) {
            m_res.complete = true;
            return;
          }
          continue;
        }
        case K_DATA:
          if (header) {
            m_res.complete = true;
            return;
          }
          continue;
        default:
          break;
      }
      if (header) continue;
      // Counts recognised keywords, including the blocks for groups, parts, formats and colours.
      // The five handled above are not counted.
      ++m_res.recordsSeen;
      switch (key) {
        case K_LINE:
          RecLine(rest);
          break;
        case K_POLY:
          RecPoly(rest);
          break;
        case K_ARC:
          RecArc(rest);
          break;
        case K_ELLIPSE:
          RecEllipse(rest);
          break;
        case K_MARK:
          RecMark(rest, false);
          break;
        case K_POINT_OLD:
          RecMark(rest, true);
          break;
        case K_TEXT:
        case K_TEXT_K:
        case K_TEXT_F:
          RecText(rest, static_cast<int>(key));
          break;
        case K_FORMAT:
          // Modes below -9 have no use for formats here and skip them; ext_color is handled the
          // same way.
          if (m_mode >= -9) Format(rest);
          break;
        case K_HATCH:
          RecHatch(rest, false);
          break;
        case K_SOLID:
          RecHatch(rest, true);
          break;
        case K_CURVE:
          RecCurve(rest);
          break;
        case K_DIM:
          RecDim(rest, false);
          break;
        case K_ANGDIM:
          RecDim(rest, true);
          break;
        case K_LEADER:
          RecLeader(rest, false);
          break;
        case K_BALLOON:
          RecLeader(rest, true);
          break;
        case K_GROUPS:
          Groups();
          break;
        case K_GROUP_NAME:
          NamesOrLinks(false, false);
          break;
        case K_GROUP_LINK:
          NamesOrLinks(false, true);
          break;
        case K_PARTS:
          m_partsToRead = std::max(0, CountLine());
          if (Placing()) {
            m_partBase = m_doc.m_Parts.Size();
            m_res.partBase = m_partBase;
            m_partsCreated = 0;
          }
          break;
        case K_PART_NAME:
          PartNames();
          break;
        case K_PART_LINK:
          NamesOrLinks(true, true);
          break;
        case K_PART_OLD:
          OldParts();
          break;
        case K_SUBFIGS:
          Subfigs();
          break;
        case K_SUBFIG_INFO:
          SubfigInfo();
          break;
        case K_EXT_COLOR:
          if (m_mode >= -9) ExtColor(rest);
          break;
        default:
          break;
      }
    }
    // Reached when the lines ran out normally. After StopRead or one of the caught exceptions it
    // stays as it was, which is how a caller can tell a partial read.
    m_res.complete = true;
  } catch (const StopRead&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  // Also set after a stopped read, since the figures added before the stop remain in the document.
  m_res.keepSubfigs = m_keepSubfigs;
}

}  // namespace

// The bytes, document, options and result are borrowed by the reader for the length of this call.
FigureReadResult ReadFigureTextBytes(std::string_view bytes, CDrawDoc& doc,
                                     const FigureReadOptions& options) {
  FigureReadResult res;
  std::optional<UndoStepGuard> step;
  // The guard covers the whole read for these two modes and is released when the function returns,
  // after the last record was added.
  if (options.mode == FIGTEXT_READ_JOIN || options.mode == FIGTEXT_READ_NEW_STEP) step.emplace(doc);
  Reader reader(bytes, doc, options, res);
  reader.Run();
  return res;
}

FigureReadResult ReadFigureText(const std::filesystem::path& path, CDrawDoc& doc,
                                const FigureReadOptions& options) {
  // Binary mode hands over the line ends unchanged; LineSource deals with the different kinds
  // itself.
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened or read gives a default result. Run is not called then, so
  // `opened` is not set.
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return {};
  return ReadFigureTextBytes(bytes, doc, options);
}

}  // namespace tv
