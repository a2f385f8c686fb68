/*
 * Turns the settings of a drawing into the text of a template and puts such a text back into a
 * drawing. FormatTemplate writes one block per section, a "[name]" line followed by data lines,
 * and WriteTemplate puts that text on disk. ReadTemplate loads a file whole and hands it to
 * ApplyTemplateText, which looks for section lines and lets each section take its own data lines
 * from a shared Lines cursor. Data is mostly matched by position, so writer and reader must agree
 * on the number and order of lines in a section. The length unit, the decimals and the number
 * lists live in TemplateProgram, or in g_NumberTables when it brings no lists, not only in the
 * drawing.
 */
#include "cad/formats/template_file.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <locale.h>
#include <unistd.h>

#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/paper.h"
#include "platform/atomic_file.h"
#include "platform/error_report.h"
#include "platform/file_error.h"
#include "platform/ini_file.h"

namespace tv {
namespace {

constexpr const char* kSections[kTemplateSections] = {
    "[paper]",       "[size]",  "[grid]",       "[line]",     "[text]",    "[length]",
    "[angle]",       "[mm]",    "[sizeXY]",     "[lengthLR]", "[scaleXY]", "[color&layer]",
    "[layer_group]", "[layer]", "[layer_long]", "[subfig]"};
// Indexes into kSections, so both must keep the same order. The six number lists must also stay
// together from kLength to kScaleXY: writer and reader get a list's kind as section minus kLength,
// for example kMm gives 7 - 5 = 2.
enum : int {
  kPaper = 0,
  kSize,
  kGrid,
  kLine,
  kText,
  kLength,
  kAngle,
  kMm,
  kSizeXY,
  kLengthLR,
  kScaleXY,
  kColorLayer,
  kLayerGroup,
  kLayer,
  kLayerLong,
  kSubfig
};
// Longest line kept when a template is read, in bytes; what goes beyond it is dropped from that
// line and does not run over into the next one.
constexpr std::size_t kMaxLine = 512;
constexpr int kMaxSubfigs = 100000;

// Numbers in the "C" locale for this thread while it lives.
class CNumericScope {
 public:
  // The numbers must use a decimal point whatever the user's locale is; with a decimal comma, "%g"
  // would write text that another locale could not read back. uselocale affects the calling thread
  // only. If newlocale fails, the thread keeps its locale and the destructor has nothing to undo.
  CNumericScope() : c_(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (c_) old_ = ::uselocale(c_);
  }
  ~CNumericScope() {
    // The old locale goes back first, because a locale still in use by the thread must not be
    // freed.
    if (c_) {
      ::uselocale(old_);
      ::freelocale(c_);
    }
  }
  // A copy would free the same locale a second time.
  CNumericScope(const CNumericScope&) = delete;
  CNumericScope& operator=(const CNumericScope&) = delete;

 private:
  locale_t c_ = static_cast<locale_t>(nullptr);
  locale_t old_ = static_cast<locale_t>(nullptr);
};

// Millimetres in one length unit; a code other than 1 to 3 counts as plain millimetres.
double MmPerUnit(int unit) {
  switch (unit) {
    case 1:
      return 10.0;
    case 2:
      return 1000.0;
    case 3:
      return 1000000.0;
    default:
      return 1.0;
  }
}

// Collects the template text, ending each line with CR LF. Line formats numbers and short fields;
// Raw takes names as they are, so a "%" in a name is not read as a format.
class Out {
 public:
  template <class... A>
  void Line(const char* fmt, A... a) {
    char buf[1024];
    // snprintf returns the length the full text would have had, which can exceed the buffer. The
    // append is therefore limited to the 1023 bytes that were really stored.
    int n = std::snprintf(buf, sizeof buf, fmt, a...);
    if (n < 0) n = 0;
    text_.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
    text_ += "\r\n";
  }
  void Raw(const std::string& s) {
    text_ += s;
    text_ += "\r\n";
  }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// Text of a fixed-size name field. It stops at the first zero byte or at the field's end, so a
// name that fills its field without a terminator is not read past.
std::string Field(const char* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != '\0') ++n;
  return std::string(p, n);
}

// Starts with "N", the history count and the fixed count, then the history values, then the fixed
// ones. The "N" is what tells ReadNumberList this layout from the older one. The counts are
// clamped to the array size before they are written, so the header agrees with the lines that
// follow.
void WriteNumberList(Out& o, const tagNUMBERTABLE& t, bool pair) {
  const int h = std::clamp(t.nHistory, 0, kNumberTableMax);
  const int f = std::clamp(t.nFixed, 0, kNumberTableMax);
  o.Line("N %d %d", h, f);
  for (int i = 0; i < h; ++i) {
    if (pair) o.Line("%d %g %g", i, t.history[i], t.history2[i]);
    else o.Line("%d %g", i, t.history[i]);
  }
  for (int i = 0; i < f; ++i) {
    if (pair) o.Line("%d %g %g", i, t.fixed[i], t.fixed2[i]);
    else o.Line("%d %g", i, t.fixed[i]);
  }
}

// The color-and-layer row r's colour slot (row 3, hatching, has none).
int ColorSlot(int row) { return row < 3 ? row : row - 1; }

// The lines of a template, handed out one by one.
class Lines {
 public:
  // CR, LF and CR LF each end one line. Empty lines are kept, since an empty name still takes up
  // its place in a section: "a\r\n\r\nb" gives "a", "" and "b". A line end at the very end of the
  // text adds no further line.
  explicit Lines(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t j = i;
      while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
      std::string line = text.substr(i, j - i);
      if (line.size() > kMaxLine) line.resize(kMaxLine);
      lines_.push_back(std::move(line));
      if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
      i = j + 1;
    }
  }
  std::optional<std::string> Next() {
    if (pos_ >= lines_.size()) return std::nullopt;
    return lines_[pos_++];
  }
  bool AtEnd() const { return pos_ >= lines_.size(); }

 private:
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
};

// Works on a copy of the table, so an entry whose line is missing keeps the value it had. The
// index at the start of a line is parsed but not used; the position in the list decides.
void ReadNumberList(Lines& in, tagNUMBERTABLE* t, bool pair) {
  const auto first = in.Next();
  if (!first) return;
  char letter = 0;
  int h = 0, f = 0;
  const int n = std::sscanf(first->c_str(), "%c %d %d", &letter, &h, &f);
  tagNUMBERTABLE r = *t;
  auto value = [&](const std::string& line, double* a, double* b) {
    int index = 0;
    if (pair) return std::sscanf(line.c_str(), "%d %lf %lf", &index, a, b) == 3;
    return std::sscanf(line.c_str(), "%d %lf", &index, a) == 2;
  };
  if (n >= 1 && letter == 'N') {
    // A header without both counts, or with a negative one, leaves the table as it was. The value
    // lines after it are then passed over by the section search in ApplyTemplateText.
    if (n < 3 || h < 0 || f < 0) return;
    // More values than a list holds are read past and dropped.
    r.nHistory = std::min(h, kNumberTableMax);
    r.nFixed = std::min(f, kNumberTableMax);
    for (int i = 0; i < h; ++i) {
      // The loop runs to the count in the file, not to the array size, so that the fixed values
      // start at the right line. A huge count does no harm, as the loop ends with the lines.
      const auto line = in.Next();
      if (!line) break;
      if (i < kNumberTableMax) value(*line, &r.history[i], &r.history2[i]);
    }
    for (int i = 0; i < f; ++i) {
      const auto line = in.Next();
      if (!line) break;
      if (i < kNumberTableMax) value(*line, &r.fixed[i], &r.fixed2[i]);
    }
  } else {
    // The older layout: ten history values, the first on this line.
    r.nHistory = 10;
    r.nFixed = 0;
    value(*first, &r.history[0], &r.history2[0]);
    for (int i = 1; i < 10; ++i) {
      const auto line = in.Next();
      if (!line) break;
      value(*line, &r.history[i], &r.history2[i]);
    }
  }
  if (t) *t = r;
}

// Reads the two lines of one format: the numbers, then the face name. Fields missing at the end of
// the first line keep the values set before the scan, such as the weight of the drawing's default
// font. It fails only when there is no first line; without a second line the default face stays.
bool ReadTextFormat(Lines& in, const CDrawDoc& doc, int position, tagTEXTFORMAT* out) {
  const auto line = in.Next();
  if (!line) return false;
  tagTEXTFORMAT f;
  f.font = doc.m_DefaultFont;
  f.state = position + 1;
  int index = 0, italic = 0, underline = 0;
  long weight = f.font.lfWeight;
  char dir = 'R';
  std::sscanf(line->c_str(), "%d %lf %lf %lf %c %ld %d %d", &index, &f.height, &f.width, &f.spacing,
              &dir, &weight, &italic, &underline);
  // Only "R" means horizontal; another letter gives vertical.
  f.direction = dir == 'R' ? TEXTFORMAT_HORIZONTAL : TEXTFORMAT_VERTICAL;
  f.font.lfWeight = static_cast<std::int32_t>(weight);
  f.font.lfItalic = static_cast<std::uint8_t>(italic);
  f.font.lfUnderline = static_cast<std::uint8_t>(underline);
  if (const auto face = in.Next()) {
    // Cleared first so that no tail of the default face remains behind a shorter name, and the
    // last byte stays zero.
    std::memset(f.font.lfFaceName, 0, sizeof f.font.lfFaceName);
    std::memcpy(f.font.lfFaceName, face->data(),
                std::min(face->size(), sizeof f.font.lfFaceName - 1));
  }
  *out = f;
  return true;
}

// Replaces the drawing's text formats by those of the template. With alone set, the present
// formats are kept too and follow the new ones; they are copied out before FreeTextFormats is
// called. A missing count line returns before the list is touched.
void ReadTextSection(CDrawDoc& doc, Lines& in, bool alone) {
  const auto countLine = in.Next();
  if (!countLine) return;
  int count = 0;
  if (std::sscanf(countLine->c_str(), "%d", &count) != 1 || count < 0) count = 0;
  std::vector<tagTEXTFORMAT> kept;
  if (alone) {
    for (int i = 0; i < doc.m_TextFormats.Count(); ++i) kept.push_back(doc.m_TextFormats[i]);
  }
  // The kept formats have priority for space: with 3 kept, at most kTemplateMaxTextFormats - 3 are
  // taken from the template. Those left over are skipped, because the section search passes over
  // their lines.
  const int room = kTemplateMaxTextFormats - static_cast<int>(kept.size());
  std::vector<tagTEXTFORMAT> taken;
  for (int i = 0; i < count; ++i) {
    tagTEXTFORMAT f;
    if (!ReadTextFormat(in, doc, i, &f)) break;
    if (static_cast<int>(taken.size()) >= room) break;
    taken.push_back(f);
  }
  doc.FreeTextFormats();
  for (const tagTEXTFORMAT& f : taken) doc.AppendTextFormat(&f);
  for (const tagTEXTFORMAT& f : kept) doc.AppendTextFormat(&f);
  doc.m_TextFormats.used = doc.m_TextFormats.Size();
  // The old index belonged to the list before it was rebuilt, so the selection goes back to the
  // first format.
  doc.m_Native.currentTextFormat = 0;
}

}  // namespace

const char* TemplateSectionName(int index) {
  return index >= 0 && index < kTemplateSections ? kSections[index] : "";
}

// The whole line must match, brackets included; a trailing space already makes it unknown (-1).
int TemplateSectionIndex(const std::string& line) {
  for (int i = 0; i < kTemplateSections; ++i)
    if (line == kSections[i]) return i;
  return -1;
}

std::filesystem::path DefaultTemplatePath(const std::filesystem::path& programFolder) {
  return programFolder / "Default.tvt";
}

// Moves path to the front. An earlier entry of the same path is removed first, so adding "b" to a,
// b, c gives b, a, c, and the oldest entries fall off beyond kRecentTemplates.
void AddRecentTemplate(std::vector<std::string>& list, const std::string& path) {
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), path);
  if (list.size() > static_cast<std::size_t>(kRecentTemplates)) list.resize(kRecentTemplates);
}

// Sections are written in the order of kSections. [paper] has to come before [grid], because the
// reader converts the grid with the scale and unit that [paper] has just set. The document is not
// const since the partial drawings are recounted here.
std::string FormatTemplate(CDrawDoc& doc, const TemplateProgram& program) {
  CNumericScope c;
  Out o;
  const double scale = doc.m_dCurScale;
  const double perUnit = MmPerUnit(program.lengthUnit);
  const DocNativeState& st = doc.m_Native;

  // [paper]
  o.Raw(kSections[kPaper]);
  std::string paper = PaperGetName(doc.m_nPaper);
  // The paper name must not be blank, or the reader would take the next field on the line, the
  // scale, for the name.
  if (paper.empty()) paper = PaperGetName(-1);
  o.Line("%s %g %d %d %d %g", paper.c_str(), doc.m_dDisplayScale, program.lengthUnit,
         program.decimals, static_cast<int>(st.colorMode), doc.Angles().m_dAxisAngle);
  // [size]
  o.Raw(kSections[kSize]);
  o.Line("%g %g %g %g %d %g %g", st.paperFrame[0], st.paperFrame[1], st.paperFrame[2],
         st.paperFrame[3], static_cast<int>(st.originPosition), doc.m_Origin.x, doc.m_Origin.y);
  // [grid]
  o.Raw(kSections[kGrid]);
  // The pitch is kept in paper millimetres but written at real size in the length unit. A pitch of
  // 10 at scale 100 with 1000 mm to the unit is written as 10 * 100 / 1000 = 1.
  o.Line("%d %g %g", doc.m_Grid.shown, std::fabs(doc.m_Grid.pitchX) * scale / perUnit,
         std::fabs(doc.m_Grid.pitchY) * scale / perUnit);
  // [line]: types 1 to 14
  o.Raw(kSections[kLine]);
  for (int t = 1; t < DOC_LINETYPES; ++t) {
    const tagLINETYPE& lt = doc.m_LineTypes[static_cast<std::size_t>(t)];
    const double* l = lt.lengths;
    o.Line("%d %d %g %g %g %g %g %g %g %g %g %g", t, static_cast<int>(lt.count), l[0], l[1], l[2],
           l[3], l[4], l[5], l[6], l[7], l[8], l[9]);
  }
  // [text]: the live formats
  o.Raw(kSections[kText]);
  // The count line comes before the formats, so the live ones are counted in a pass of their own.
  // Both passes must skip the same entries (state below 0), and running numbers the written ones
  // without gaps.
  int live = 0;
  for (int i = 0; i < doc.m_TextFormats.Count(); ++i)
    if (doc.m_TextFormats[i].state >= 0) ++live;
  o.Line("%d", live);
  int running = 0;
  for (int i = 0; i < doc.m_TextFormats.Count(); ++i) {
    const tagTEXTFORMAT& f = doc.m_TextFormats[i];
    if (f.state < 0) continue;
    o.Line("%d %g %g %g %c %ld %d %d", running++, f.height, f.width, f.spacing,
           f.direction == 0 ? 'R' : 'D', static_cast<long>(f.font.lfWeight),
           static_cast<int>(f.font.lfItalic), static_cast<int>(f.font.lfUnderline));
    // The face name has a line to itself because it may contain spaces, which would split it among
    // the fields above.
    o.Raw(Field(f.font.lfFaceName, sizeof f.font.lfFaceName));
  }
  // The six number lists.
  const NumberTables& numbers = program.numbers ? *program.numbers : g_NumberTables;
  for (int k = 0; k < kNumberKinds; ++k) {
    o.Raw(kSections[kLength + k]);
    WriteNumberList(o, numbers[static_cast<std::size_t>(k)], IsPairKind(k));
  }
  // [color&layer]
  o.Raw(kSections[kColorLayer]);
  for (int r = 0; r < DOC_ATTR_ITEMS; ++r) {
    // Row 3 gets two numbers instead of three, and the rows after it sit one slot lower in
    // itemColors: row 4 uses slot 3.
    if (r == 3) o.Line("%d %d", st.itemLayerGroups[r], st.itemLayers[r]);
    else o.Line("%d %d %d", st.itemLayerGroups[r], st.itemLayers[r], st.itemColors[ColorSlot(r)]);
  }
  // [layer_group], [layer], [layer_long]
  o.Raw(kSections[kLayerGroup]);
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    const tagLAYERGROUP& lg = doc.m_LayerGroups[g];
    o.Line("%X %g %d %d %d", static_cast<unsigned>(g), lg.scale, lg.shown, lg.editable,
           lg.writeLayer);
    o.Raw(Field(lg.name, LAYERGROUP_NAME_SIZE));
  }
  o.Raw(kSections[kLayer]);
  for (int l = 0; l < DOC_LAYERS; ++l) {
    const CDraftLayer& la = doc.m_Layers[l];
    o.Line("%02X %d %d %d %d %d", static_cast<unsigned>(l), la.shown, la.editable, la.mayUpdate,
           la.keyPlan, la.printed);
    o.Raw(Field(la.name, LAYER_NAME_MAX));
  }
  o.Raw(kSections[kLayerLong]);
  // Only layers with a long name are listed, so here, unlike in [layer], the hexadecimal index is
  // what ties the name to its layer.
  for (int l = 0; l < DOC_LAYERS; ++l) {
    const CDraftLayer& la = doc.m_Layers[l];
    const std::string longName = la.longName.str();
    if (longName.empty()) continue;
    o.Line("%02X", static_cast<unsigned>(l));
    o.Raw(longName);
  }
  // End mark: 0xFFFF is no layer index, and the reader stops at an index outside the layers.
  o.Raw("FFFF");
  // [subfig]: only with partial drawings besides the whole drawing
  doc.CountSubfigs();
  // Entry 0 is the whole drawing and is not listed, so the count is one less than the live entries
  // and the loop starts at 1.
  if (doc.m_Subfigs.live > 1) {
    o.Raw(kSections[kSubfig]);
    o.Line("%d", doc.m_Subfigs.live - 1);
    for (int i = 1; i < doc.m_Subfigs.Count(); ++i) {
      const tagSUBFIG& s = doc.m_Subfigs[i];
      if (s.state < 0) continue;
      o.Raw(Field(s.name, SUBFIG_NAME_SIZE));
    }
  }
  return std::move(o.Text());
}

// The text is complete before the file is created. Failures are reported here and return false,
// and the path joins the recent list only after Commit has succeeded.
bool WriteTemplate(CDrawDoc& doc, const std::filesystem::path& path, TemplateProgram& program) {
  const std::string text = FormatTemplate(doc, program);
  cw::AtomicFile out;
  cw::CFileException error;
  if (!out.Create(path, &error)) {
    cw::ReportException(error);
    return false;
  }
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // write may take only part of the data: if 4096 of 5000 bytes went out, the next round writes
    // the other 904. A call interrupted by a signal is simply repeated.
    const ssize_t n = ::write(out.Handle(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is turned into the report before Abandon, whose own system calls could overwrite it.
      cw::ReportException(cw::CFileException::FromErrno(errno, path.string()));
      out.Abandon();
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (!out.Commit(&error)) {
    cw::ReportException(error);
    return false;
  }
  if (program.addRecent) program.addRecent(path.string());
  return true;
}

// Applies the sections of text to the drawing and to program. An empty section means all of them,
// a name only that one, and an unknown name none. Values missing at the end of a line mostly leave
// the present setting alone, which lets shorter lines be read.
void ApplyTemplateText(CDrawDoc& doc, const std::string& text, const std::string& section,
                       TemplateProgram& program) {
  CNumericScope c;
  // Reading settings is not a change of the drawing.
  struct KeepModified {
    CDrawDoc& d;
    bool m;
    ~KeepModified() { d.SetModifiedFlag(m); }
  } keep{doc, doc.IsModified()};
  bool apply[kTemplateSections] = {};
  int named = -1;
  if (section.empty()) {
    std::fill(std::begin(apply), std::end(apply), true);
  } else {
    named = TemplateSectionIndex(section);
    if (named >= 0) apply[named] = true;
    // Asking for "[scaleXY]" brings in all six number lists.
    if (named == kScaleXY)
      for (int k = kLength; k < kScaleXY; ++k) apply[k] = true;
  }
  // These requests end once their section has been read. For "[scaleXY]" this works because the
  // writer puts the other five lists before it. The remaining names read on to the end of the
  // text.
  const bool stopAfter = named == kPaper || named == kLine || named == kText || named == kScaleXY ||
                         named == kColorLayer;
  DocNativeState& st = doc.m_Native;
  NumberTables& numbers = program.numbers ? *program.numbers : g_NumberTables;

  Lines in(text);
  while (auto line = in.Next()) {
    // Data lines that no section has taken, such as those of sections not asked for, are passed
    // over here until the next section name.
    if (line->empty() || (*line)[0] != '[') continue;
    const int s = TemplateSectionIndex(*line);
    if (s < 0 || !apply[s]) continue;
    switch (s) {
      case kPaper: {
        const auto l = in.Next();
        if (!l) break;
        char name[17] = {};
        double scale = 0, axis = 0;
        int unit = 0, digits = 0, mode = 0;
        // The number of fields converted decides what is set, so a line that ends after the scale
        // changes only the paper and the two scales. The width 16 leaves room for the terminator
        // in name.
        const int n = std::sscanf(l->c_str(), "%16s %lf %d %d %d %lf", name, &scale, &unit, &digits,
                                  &mode, &axis);
        if (n >= 1) doc.m_nPaper = PaperFindByName(name);
        if (n >= 2) doc.m_dDisplayScale = doc.m_dCurScale = scale;
        if (n >= 3) doc.m_nLengthUnit = program.lengthUnit = unit;
        if (n >= 4) program.decimals = digits;
        if (n >= 5) st.colorMode = mode;
        if (n >= 6) doc.Angles().m_dAxisAngle = axis;
        break;
      }
      case kSize: {
        const auto l = in.Next();
        if (!l) break;
        // The present values are the starting point, so a short line changes only the fields it
        // holds.
        double r[4] = {st.paperFrame[0], st.paperFrame[1], st.paperFrame[2], st.paperFrame[3]};
        int code = st.originPosition;
        double ox = doc.m_Origin.x, oy = doc.m_Origin.y;
        const int n = std::sscanf(l->c_str(), "%lf %lf %lf %lf %d %lf %lf", &r[0], &r[1], &r[2],
                                  &r[3], &code, &ox, &oy);
        if (n <= 0) break;
        for (int i = 0; i < 4; ++i) st.paperFrame[i] = st.appliedPaperFrame[i] = r[i];
        st.originPosition = code;
        doc.m_Origin = {ox, oy};
        // The grid starts at the first corner of the paper frame, not at the drawing's origin.
        doc.m_Grid.origin = {r[0], r[1]};
        break;
      }
      case kGrid: {
        const auto l = in.Next();
        if (!l) break;
        int shown = doc.m_Grid.shown;
        double x = 0, y = 0;
        const int n = std::sscanf(l->c_str(), "%d %lf %lf", &shown, &x, &y);
        if (n >= 1) doc.m_Grid.shown = shown;
        // Undoes the writer's conversion: 1 with 1000 mm to the unit at scale 100 gives 1 * 1000 /
        // 100 = 10 on paper. A scale of 0 counts as 1 to avoid a division by zero.
        const double scale = doc.m_dCurScale != 0 ? doc.m_dCurScale : 1.0;
        const double perUnit = MmPerUnit(program.lengthUnit);
        if (n >= 2) doc.m_Grid.pitchX = x * perUnit / scale;
        if (n >= 3) doc.m_Grid.pitchY = y * perUnit / scale;
        if (n >= 3) {
          // The preset texts get the pitch at real size in millimetres, so the scale is multiplied
          // back in.
          const double px = doc.m_Grid.pitchX * scale, py = doc.m_Grid.pitchY * scale;
          if (program.setPresetTexts) program.setPresetTexts(px, py);
          else SetPresetTextPair(px, py);
        }
        break;
      }
      case kLine: {
        // Two layouts are read. Lines with at most six lengths belong to a section of seven types;
        // a line with seven or more (n above 8, as type and count are included) raises the limit
        // to 14 types. Lines from FormatTemplate hold ten lengths, so the first one already does
        // this.
        int limit = 8;
        for (int t = 1; t < limit && t < DOC_LINETYPES; ++t) {
          const auto l = in.Next();
          if (!l) break;
          int type = 0, count = 0;
          double v[10] = {};
          tagLINETYPE& lt = doc.m_LineTypes[static_cast<std::size_t>(t)];
          std::copy(std::begin(lt.lengths), std::end(lt.lengths), v);
          const int n = std::sscanf(l->c_str(), "%d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf",
                                    &type, &count, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                                    &v[7], &v[8], &v[9]);
          if (n > 8) limit = 15;
          if (n >= 2) lt.count = std::clamp(count, 0, LINETYPE_MAX_LENGTHS);
          for (int i = 0; i + 2 < n; ++i) lt.lengths[i] = v[i];
        }
        break;
      }
      case kText:
        // The present formats are kept only when "[text]" was asked for by name; reading a whole
        // template replaces them.
        ReadTextSection(doc, in, named == kText);
        break;
      case kLength:
      case kAngle:
      case kMm:
      case kSizeXY:
      case kLengthLR:
      case kScaleXY: {
        const int k = s - kLength;
        ReadNumberList(in, &numbers[static_cast<std::size_t>(k)], IsPairKind(k));
        break;
      }
      case kColorLayer:
        for (int r = 0; r < DOC_ATTR_ITEMS; ++r) {
          const auto l = in.Next();
          if (!l) break;
          int g = st.itemLayerGroups[r], la = st.itemLayers[r];
          if (r == 3) {
            if (std::sscanf(l->c_str(), "%d %d", &g, &la) >= 1) {
              st.itemLayerGroups[r] = g;
              st.itemLayers[r] = la;
            }
          } else {
            int col = st.itemColors[ColorSlot(r)];
            if (std::sscanf(l->c_str(), "%d %d %d", &g, &la, &col) >= 1) {
              st.itemLayerGroups[r] = g;
              st.itemLayers[r] = la;
              st.itemColors[ColorSlot(r)] = col;
            }
          }
        }
        break;
      case kLayerGroup:
        // Two lines per group, values and name. The index is scanned only to step over it;
        // position decides the group. The values are taken only if all five fields were read, but
        // the name line is consumed in either case, which keeps the following groups in step.
        for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
          const auto l = in.Next();
          if (!l) break;
          tagLAYERGROUP& lg = doc.m_LayerGroups[g];
          char index[17] = {};
          double scale = lg.scale;
          int shown = lg.shown, editable = lg.editable, write = lg.writeLayer;
          if (std::sscanf(l->c_str(), "%16s %lf %d %d %d", index, &scale, &shown, &editable,
                          &write) == 5) {
            lg.scale = scale;
            lg.shown = static_cast<std::uint8_t>(shown);
            lg.editable = static_cast<std::uint8_t>(editable);
            lg.writeLayer = static_cast<std::uint8_t>(std::clamp(write, 0, 15));
            if (g == 0) {
              doc.m_nCurLayerInGroup = lg.writeLayer;
              doc.m_nCurLayer = lg.writeLayer;
            }
          }
          const auto name = in.Next();
          if (!name) break;
          LayerGroupSetName(&lg, name->substr(0, LAYERGROUP_NAME_MAX));
        }
        break;
      case kLayer:
        for (int i = 0; i < DOC_LAYERS; ++i) {
          const auto l = in.Next();
          if (!l) break;
          CDraftLayer& la = doc.m_Layers[i];
          char index[9] = {};
          int v[5] = {la.shown, la.editable, la.mayUpdate, la.keyPlan, la.printed};
          // As with the groups, the flags are set all together or not at all, and the name line
          // follows regardless.
          if (std::sscanf(l->c_str(), "%8s %d %d %d %d %d", index, &v[0], &v[1], &v[2], &v[3],
                          &v[4]) == 6) {
            la.shown = static_cast<std::uint8_t>(v[0]);
            la.editable = static_cast<std::uint8_t>(v[1]);
            la.mayUpdate = static_cast<std::uint8_t>(v[2]);
            la.keyPlan = static_cast<std::uint8_t>(v[3]);
            la.printed = static_cast<std::uint8_t>(v[4]);
          }
          const auto name = in.Next();
          if (!name) break;
          // Only the short-name field: a long name of the layer stays.
          std::memset(la.name, 0, sizeof la.name);
          std::memcpy(la.name, name->data(), std::min(name->size(), LAYER_NAME_MAX));
        }
        break;
      case kLayerLong:
        // Ends at an index of 256 or more, or where the file or the
        // indexes end.
        for (;;) {
          const auto l = in.Next();
          if (!l) break;
          unsigned index = 0;
          if (std::sscanf(l->c_str(), "%X", &index) != 1 || index >= DOC_LAYERS) break;
          const auto name = in.Next();
          if (!name) break;
          doc.m_Layers[index].SetLongName(name->empty() ? nullptr : name->c_str());
        }
        break;
      case kSubfig: {
        const auto l = in.Next();
        if (!l) break;
        int count = 0;
        if (std::sscanf(l->c_str(), "%d", &count) != 1) break;
        // The limit bounds the entries a wrong count could ask for; the loop also ends when the
        // names run out.
        count = std::clamp(count, 0, kMaxSubfigs);
        for (int i = 0; i < count; ++i) {
          const auto name = in.Next();
          if (!name) break;
          doc.AppendNamedSubfig(name->c_str());
        }
        if (doc.m_nCurSubfig > 1) doc.m_nCurSubfig = 1;
        break;
      }
      default:
        break;
    }
    // Outside the switch, so this break ends the search itself, while those in the cases above
    // only leave their section.
    if (stopAfter && s == named) break;
  }
}

bool ReadTemplate(CDrawDoc& doc, const std::filesystem::path& path, const std::string& section,
                  TemplateProgram& program) {
  // Read whole; a FIFO or a device at the path is refused, not waited on.
  errno = 0;
  // errno was cleared beforehand so that a value found after a failure comes from this read. If
  // the failure set none, it is reported as a missing file.
  const std::optional<std::string> text = cw::ReadWholeFile(path);
  if (!text) {
    const int err = errno ? errno : ENOENT;
    cw::ReportException(cw::CFileException::FromErrno(err, path.string()));
    return false;
  }
  ApplyTemplateText(doc, *text, section, program);
  if (program.addRecent) program.addRecent(path.string());
  return true;
}

}  // namespace tv
