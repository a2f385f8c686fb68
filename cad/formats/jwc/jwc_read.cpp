// Reading ".jwc" drawings and ".jwk" symbols.
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/file_error.h"
#include "platform/regular_file.h"

namespace tv::jwc {

namespace {

// Turns the bytes of a drawing or symbol file into records of a document. ReadJwc loads the whole
// file and ReadJwcBytes runs a Reader over it, which parses the text header, checks the record
// counts against the file size, applies the drawing settings and then walks the binary body with
// one checked cursor. Sections follow each other without markers, so each must be consumed to its
// exact end before the next is read. Text records are parked until their strings, stored further
// on, are reached. The functions after the Reader translate comma-separated fields, paper codes,
// pens and colours.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{256} << 20;
constexpr int kTextKinds = 10;
// Pens of text kinds 1 to 10, used for symbols, whose body carries no kind table; a drawing body
// replaces them in kindPen_.
constexpr std::array<int, kTextKinds> kDefaultKindPens{1, 1, 2, 2, 3, 3, 4, 4, 5, 5};

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian whatever the host. Each byte is widened before its shift, since p[3] << 24 on a
// plain int could run into the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The bits are copied rather than cast, which avoids alignment and aliasing trouble. The result
// may be NaN or infinite, so the record readers test coordinates with Finite before storing them.
float F32(const std::uint8_t* p) {
  const std::uint32_t u = U32(p);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The text of a 200-byte record up to its NUL (the whole record without
// its last byte when there is none).
std::string RecordText(const std::uint8_t* rec) {
  std::size_t n = 0;
  while (n < kJwcRecordSize - 1 && rec[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(rec), n);
}

// The part of a record's text after its n-th comma ("" when it has fewer).
std::string AfterComma(const std::string& text, int n) {
  // With "a,b,c" and n = 2 the search stops after the second comma and "c" is returned; n = 0
  // returns the whole text.
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = text.find(',', at);
    if (at == std::string::npos) return std::string();
    ++at;
  }
  return text.substr(at);
}

// A fixed-width name field: up to its first NUL, trailing blanks cut.
std::string NameField(const std::uint8_t* p, std::size_t n) {
  // The field need not hold a NUL, so the scan is bounded by n. Cutting blanks bytewise cannot
  // split a double-byte CP932 character, because 0x20 is no trail byte there.
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  std::string s(reinterpret_cast<const char*>(p), len);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool Finite(double v) { return std::isfinite(v); }

// The bytes of the file with a cursor; every take is checked.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : d_(data), n_(size) {}
  const std::uint8_t* Take(std::size_t count) {
    // pos_ never exceeds n_, so the subtraction cannot wrap, whereas pos_ + count could overflow.
    // A refused take leaves the cursor where it was.
    if (count > n_ - pos_) return nullptr;
    const std::uint8_t* p = d_ + pos_;
    pos_ += count;
    return p;
  }
  bool Seek(std::size_t at) {
    // The end itself is a valid position, so a section may finish exactly at the end of the file.
    if (at > n_) return false;
    pos_ = at;
    return true;
  }
  // Whether count records of size bytes each are still there.
  bool Holds(std::uint64_t count, std::size_t size) const {
    return count <= (n_ - pos_) / size;
  }
  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return n_; }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

// What ReadHeader learned from the text records. The initial values stand in for fields that are
// absent or unusable, so later steps need not ask which were present.
struct Header {
  bool symbol = false;
  bool floatScales = false;
  std::string title, subject;
  std::int64_t lines = 0, circles = 0, texts = 0, points = 0;
  double scale = 1;
  int paperCode = 3;
  int drawingWidth = kJwcDefaultDrawingWidth;
  double partScale = 1;
  bool hasDims = false;
  JwcDimValues dims;
  std::uint32_t poolStart = 0, poolEnd = 0;
  std::string tail2, tail3, tail4;
};

const char kBadFormat[] = "ファイル形式が違います。";
const char kBadCounts[] = "図形の数がファイルの大きさを超えています。";

// One read of one file into one document: construct it, call Run once and take the result. The
// private steps share the cursor in_, the header h_ and the parked texts pending_, so they depend
// on the order in which Run and the two body readers call them. A step that fails reports through
// Fail and returns false, and records already stored stay in the document.
class Reader {
 public:
  Reader(CDrawDoc& doc, int mode, JwcProgram& program, const std::uint8_t* data, std::size_t size)
      : doc_(doc), mode_(mode), program_(program), in_(data, size), set_(program.Settings()) {}

  JwcReadResult Run() {
    if (!ReadHeader()) return result_;
    // A negative mode wants the header alone: the result carries the part scale of a symbol, and
    // the document is left untouched.
    if (mode_ < 0) return result_;
    if (!CheckCounts()) return result_;
    // drawing_ says what the caller wants, bodyIsDrawing_ below says how the file is laid out.
    // They differ when a drawing is read as a part: the body has the drawing layout, but paper,
    // scales and layer settings are not applied.
    drawing_ = mode_ == kJwcReadDrawing;
    jww::JwwConvertSettings cs = set_.convert;
    if (!drawing_) cs.risePositions = false;
    conv_ = std::make_unique<jww::JwwConverter>(
        doc_, drawing_ ? jww::JwwMode::Drawing : jww::JwwMode::Part, cs);
    jww::JwwMaps& maps = conv_->Maps();
    for (std::size_t i = 0; i < maps.penColor.size(); ++i)
      maps.penColor[i] = std::clamp(set_.colorTable[std::min<std::size_t>(i, 9)], 0, 255);
    maps.penWidth.fill(std::clamp(cs.baseWidth, 0, 16));
    // Must come before the body, since it sets unit_, by which every coordinate is multiplied
    // while its record is read. Parts keep the file's own units.
    if (drawing_) ApplyDrawingHeader();
    else unit_ = 1;
    bodyIsDrawing_ = !h_.symbol;
    if (bodyIsDrawing_ ? !ReadDrawingBody() : !ReadSymbolBody()) return result_;
    doc_.SyncStoreCounts();
    return result_;
  }

 private:
  bool Fail(const std::string& message) {
    result_.status = 1;
    // The first message wins, so a more general failure further up cannot replace the specific
    // one. Returning false lets callers write return Fail(...).
    if (result_.message.empty()) result_.message = message;
    return false;
  }

  // ---- header ----
  bool ReadHeader() {
    const std::uint8_t* r1 = in_.Take(kJwcRecordSize);
    if (!r1) return Fail(kBadFormat);
    const std::string t1(reinterpret_cast<const char*>(r1), kJwcRecordSize);
    // rfind with position 0 can match only at the start, so this is a prefix test that does not
    // search the rest of the record.
    const bool drawing = t1.rfind("jw_cad(c)data", 0) == 0;
    const bool symbol = t1.rfind("jw_cad(c)sym", 0) == 0;
    // A part may be a symbol or a drawing; the document only a drawing.
    if (mode_ == kJwcReadDrawing ? !drawing : !(drawing || symbol)) return Fail(kBadFormat);
    h_.symbol = symbol;
    // Selects how ReadDrawingBody reads the 16 group scales: floats in 64 bytes, or 16-bit
    // integers in 32 bytes.
    h_.floatScales = r1[22] == 'f';
    if (drawing) {
      h_.title = NameField(r1 + 40, 32);
      h_.subject = NameField(r1 + 72, 32);
    }
    const std::uint8_t* r2 = in_.Take(kJwcRecordSize);
    if (!r2) return Fail(kBadFormat);
    const std::string t2 = RecordText(r2);
    double v[31] = {};
    if (symbol) {
      // Symbols give their counts as lines, circles, points, texts, while drawings put texts
      // before points; swapping them would misread the rest of the body. Only the four counts are
      // required, and a missing, non-finite or non-positive ninth field means a part scale of 1.
      const int n = JwcScanFields(t2.c_str(), t2.size(), "ddddfffff", v);
      if (n < 4) return Fail(kBadFormat);
      h_.lines = static_cast<std::int64_t>(v[0]);
      h_.circles = static_cast<std::int64_t>(v[1]);
      h_.points = static_cast<std::int64_t>(v[2]);
      h_.texts = static_cast<std::int64_t>(v[3]);
      h_.partScale = n >= 9 && Finite(v[8]) && v[8] > 0 ? v[8] : 1.0;
      result_.partScale = h_.partScale;
      return true;
    }
    const int n =
        JwcScanFields(t2.c_str(), t2.size(), "dddddddddfddddffffdddddddfffffd", v);
    // Only the four counts are mandatory. Each later field is used just when the scan got that
    // far, so a short record falls back on the defaults in Header.
    if (n < 4) return Fail(kBadFormat);
    h_.lines = static_cast<std::int64_t>(v[0]);
    h_.circles = static_cast<std::int64_t>(v[1]);
    h_.texts = static_cast<std::int64_t>(v[2]);
    h_.points = static_cast<std::int64_t>(v[3]);
    if (n >= 10 && Finite(v[9]) && v[9] > 0) h_.scale = v[9];
    if (n >= 12) h_.paperCode = static_cast<int>(v[11]);
    h_.drawingWidth = n >= 31 && v[30] > 0 ? static_cast<int>(v[30]) : kJwcDefaultDrawingWidth;
    // Everything from the thirteenth field on is kept as text, so that it can travel with the
    // document without being interpreted.
    h_.tail2 = AfterComma(t2, 12);

    const std::uint8_t* r3 = in_.Take(kJwcRecordSize);
    const std::uint8_t* r4 = r3 ? in_.Take(kJwcRecordSize) : nullptr;
    if (!r3 || !r4) return Fail(kBadFormat);
    const std::string t3 = RecordText(r3);
    double d[11] = {};
    // Ten fields suffice: four lengths and six integers. The eleventh is optional, and it also
    // remains in tail3 as part of the text after the tenth comma.
    if (JwcScanFields(t3.c_str(), t3.size(), "ffffddddddf", d) >= 10) {
      h_.hasDims = true;
      for (int i = 0; i < 4; ++i) h_.dims.lengths[static_cast<std::size_t>(i)] = Finite(d[i]) ? d[i] : 0;
      for (int i = 0; i < 6; ++i) h_.dims.values[static_cast<std::size_t>(i)] = static_cast<int>(d[4 + i]);
    }
    h_.tail3 = AfterComma(t3, 10);
    const std::string t4 = RecordText(r4);
    h_.tail4 = AfterComma(t4, 2);
    // Without texts the pointers are not looked at, so a drawing whose fourth record has no usable
    // pointers still opens.
    if (h_.texts != 0) {
      // "SSSS:OOOO,SSSS:OOOO": far pointers, segment << 16 | offset.
      const std::string head = t4.substr(0, t4.find(' '));
      unsigned parts[4] = {};
      const char* p = head.c_str();
      const char* end = p + head.size();
      int got = 0;
      for (; got < 4 && p < end; ++got) {
        const auto r = std::from_chars(p, end, parts[got], 16);
        // Each part must fit in 16 bits, or the combination below would mix segment and offset.
        // For example "1234:0010,1234:0110" gives 0x12340010 and 0x12340110, a pool of 256 bytes.
        if (r.ec != std::errc() || parts[got] > 0xFFFF) break;
        p = r.ptr;
        if (p < end && (*p == ':' || *p == ',')) ++p;
      }
      if (got < 4) return Fail(kBadFormat);
      h_.poolStart = (parts[0] << 16) | parts[1];
      h_.poolEnd = (parts[2] << 16) | parts[3];
    }
    return true;
  }

  // Every count must be a count of records the file can still hold.
  bool CheckCounts() {
    const std::int64_t c[4] = {h_.lines, h_.circles, h_.texts, h_.points};
    std::uint64_t bytes = 0;
    const std::size_t sizes[4] = {kJwcLineSize, kJwcCircleSize, kJwcTextSize, kJwcPointSize};
    for (int i = 0; i < 4; ++i) {
      if (c[i] < 0 || static_cast<std::uint64_t>(c[i]) > in_.Size()) return Fail(kBadCounts);
      bytes += static_cast<std::uint64_t>(c[i]) * sizes[i];
    }
    if (bytes > in_.Size()) return Fail(kBadCounts);
    return true;
  }

  void ApplyDrawingHeader() {
    CDrawDoc& d = doc_;
    if (CDocSummaryProps* s = d.Summary()) {
      if (!h_.title.empty()) s->SetTitle(h_.title);
      if (!h_.subject.empty()) s->SetSubject(h_.subject);
    }
    int index = JwcPaperIndexOfCode(h_.paperCode);
    tagBLINE paper{};
    PaperGetSize(index, &paper);
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (!(paper.p2.x - paper.p1.x > 0)) {
      index = 3;  // a code that names no paper: A3
      PaperGetSize(index, &paper);
    }
    d.m_nPaper = index;
    const double rect[4] = {paper.p1.x, paper.p1.y, paper.p2.x, paper.p2.y};
    for (int i = 0; i < 4; ++i) d.m_Native.paperFrame[i] = d.m_Native.appliedPaperFrame[i] = rect[i];
    d.m_Origin = paper.p1;
    d.m_dDisplayScale = d.m_dCurScale = h_.scale;
    d.AppendScaleSubfig(false);
    // Document units per file unit: a sheet 420 wide with a drawing width of 840 gives 0.5, so a
    // stored x of 100 becomes 50. A result that is not positive and finite is replaced by 1.
    unit_ = (paper.p2.x - paper.p1.x) / h_.drawingWidth;
    if (!Finite(unit_) || unit_ <= 0) unit_ = 1;
    // The dimension values are only handed back in the result here; the caller decides when they
    // reach the program.
    if (set_.openDimensions && h_.hasDims) {
      d.m_nLengthUnit = h_.dims.values[4] == 1 ? 2 : 0;
      result_.hasDims = true;
      result_.dims = h_.dims;
    }
    // The tails go with the drawing, for a save of it as ".jwc".
    d.m_File.jwcKept.tail2 = h_.tail2;
    d.m_File.jwcKept.tail3 = h_.tail3;
    d.m_File.jwcKept.tail4 = h_.tail4;
    d.m_File.jwcKept.drawingWidth = h_.drawingWidth;
  }

  // ---- bodies ----
  bool ReadDrawingBody() {
    if (!in_.Seek(kJwcBodyOffset)) return Fail(kBadFormat);
    // Four tables of eleven 16-bit values: pen, width, height and spacing. Entry 0 of each is
    // passed over, which is why the offsets use 2 * k with k starting at 1.
    const std::uint8_t* kinds = in_.Take(4 * 22);
    if (!kinds) return Fail(kBadFormat);
    for (int k = 1; k <= kTextKinds; ++k) {
      kindPen_[static_cast<std::size_t>(k - 1)] = U16(kinds + 2 * k);
      tagTEXTFORMAT f;
      FigInitState(&f);
      f.font = doc_.m_DefaultFont.lfFaceName[0] ? doc_.m_DefaultFont : doc_.Settings().defaultFont;
      f.direction = TEXTFORMAT_HORIZONTAL;
      // Sizes are stored in tenths, so 35 becomes 3.5.
      f.width = U16(kinds + 22 + 2 * k) / 10.0;
      f.height = U16(kinds + 44 + 2 * k) / 10.0;
      f.spacing = U16(kinds + 66 + 2 * k) / 10.0;
      f.useCount = 0;
      // A kind without height is marked unusable and ReadTexts moves its texts to format 0. Kind 1
      // is exempt because it becomes format 0 itself when the document's formats were freed
      // beforehand.
      if (f.height == 0 && k != 1) f.state = -1;
      kindFormat_[static_cast<std::size_t>(k - 1)] = doc_.AppendTextFormat(&f);
    }
    std::array<double, 16> scales{};
    if (h_.floatScales) {
      const std::uint8_t* p = in_.Take(64);
      if (!p) return Fail(kBadFormat);
      for (int g = 0; g < 16; ++g) scales[static_cast<std::size_t>(g)] = F32(p + 4 * g);
    } else {
      const std::uint8_t* p = in_.Take(32);
      if (!p) return Fail(kBadFormat);
      for (int g = 0; g < 16; ++g)
        scales[static_cast<std::size_t>(g)] = static_cast<std::int16_t>(U16(p + 2 * g));
    }
    // Holds 16 group flags, 256 layer flags, 16 group flags and 256 layer flags, 544 bytes in all;
    // the remaining 16 are consumed only to keep the cursor in step.
    const std::uint8_t* flags = in_.Take(560);
    if (!flags) return Fail(kBadFormat);
    // The string pool lies between the text records and the points, so it has to be dealt with
    // before ReadPoints.
    if (!ReadLines(h_.lines) || !ReadCircles(h_.circles) || !ReadTexts(h_.texts)) return false;
    if (!ReadTextPool()) return false;
    if (!ReadPoints(h_.points)) return false;
    // Taken in part mode too, where the names are not used: a file that ends inside them is
    // refused either way.
    const std::uint8_t* names = in_.Take(256 * 8 + 16 * 16);
    if (!names) return Fail(kBadFormat);
    if (drawing_) ApplyLayers(scales, flags, names);
    return true;
  }

  bool ReadSymbolBody() {
    if (!in_.Seek(kJwkBodyOffset)) return Fail(kBadFormat);
    // Unlike in a drawing, the points come before the texts here, and the strings close the file.
    if (!ReadLines(h_.lines) || !ReadCircles(h_.circles) || !ReadPoints(h_.points)) return false;
    if (!ReadTexts(h_.texts)) return false;
    return ReadJwkTextStrings();
  }

  void ApplyLayers(const std::array<double, 16>& scales, const std::uint8_t* flags,
                   const std::uint8_t* names) {
    CDrawDoc& d = doc_;
    const std::uint8_t* groupEditable = flags;
    const std::uint8_t* layerA = flags + 16;
    const std::uint8_t* groupShown = flags + 272;
    const std::uint8_t* layerB = flags + 288;
    for (int i = 0; i < 256; ++i) {
      CDraftLayer& l = d.m_Layers[i];
      l.SetDefaults();
      // layerB decides visibility. In layerA the low bit means editable and values of 2 or more
      // rule out updating: 1 gives both rights, 0 allows updating but not editing, and 3 is
      // editable without being updatable. A hidden layer is never editable.
      l.shown = layerB[i] != 0;
      l.editable = l.shown ? (layerA[i] & 1) : 0;
      l.mayUpdate = layerA[i] < 2;
      l.keyPlan = 1;
      l.printed = 1;
      l.locked = 0;
      const std::string name = NameField(names + 8 * i, 8);
      l.ClearName();
      if (!name.empty()) l.SetName(name.c_str(), false);
    }
    int writeGroup = -1;
    for (int g = 0; g < 16; ++g) {
      tagLAYERGROUP& lg = d.m_LayerGroups[g];
      lg.shown = groupShown[g] != 0;
      lg.editable = groupEditable[g] & 1;
      // m_dCurScale still holds the header's scale throughout this loop, as it is replaced only
      // after it. Moving that assignment inside would change the scale given to later groups.
      double s = set_.openSameScale ? d.m_dCurScale : scales[static_cast<std::size_t>(g)];
      if (!Finite(s) || s <= 0) s = 1;  // a scale of 0 (or damage) reads as 1:1
      lg.scale = s;
      const std::string name = NameField(names + 2048 + 16 * g, 16);
      // Cleared first so that a shorter name leaves no remains of the old one; the copy is capped
      // at the size the field allows.
      std::memset(lg.name, 0, LAYERGROUP_NAME_SIZE);
      std::memcpy(lg.name, name.data(), std::min(name.size(), LAYERGROUP_NAME_MAX));
      // The lowest layer that is updatable, shown and editable becomes the write layer; layer 0
      // stays when none qualifies.
      lg.writeLayer = 0;
      for (int l = 0; l < 16; ++l) {
        const CDraftLayer& layer = d.m_Layers[g * 16 + l];
        if (layer.mayUpdate && layer.shown && layer.editable) {
          lg.writeLayer = static_cast<std::uint8_t>(l);
          break;
        }
      }
      if (writeGroup < 0 && lg.shown && lg.editable) writeGroup = g;
    }
    // The current layer and scale follow the write group.
    const int wg = writeGroup < 0 ? 0 : writeGroup;
    d.m_nCurLayerInGroup = d.m_LayerGroups[wg].writeLayer;
    d.m_nCurLayer = wg * 16 + d.m_nCurLayerInGroup;
    if (writeGroup >= 0) d.m_dDisplayScale = d.m_dCurScale = d.m_LayerGroups[wg].scale;
  }

  // ---- records ----
  jww::JwCommon Common(std::uint8_t style, std::uint8_t colour, std::uint8_t layer) const {
    jww::JwCommon c;
    c.penStyle = static_cast<std::uint8_t>(style & 0x0F);  // the high nibble holds flags
    c.penColor = colour;
    c.layer = layer;
    c.layerWord = layer & 15;
    c.groupWord = layer >> 4;
    return c;
  }

  // Part mode: styles 9 and 10 are kept with line type 10.
  bool PartAuxHead(const jww::JwCommon& c, tagFIGHEAD* out) const {
    if (drawing_ || (c.penStyle != 9 && c.penStyle != 10)) return false;
    FigInitHead(out);
    out->state = 1;
    out->subfig = doc_.m_nCurSubfig;
    out->layer = static_cast<std::uint8_t>(c.layer);
    out->color = static_cast<std::uint8_t>(
        std::clamp(set_.colorTable[std::min<std::size_t>(c.penColor, 9)], 0, 255));
    out->lineType = 10;
    out->lineWidth = static_cast<std::uint8_t>(std::clamp(set_.convert.baseWidth, 0, 16));
    return true;
  }

  bool ReadLines(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      const std::uint8_t* p = in_.Take(kJwcLineSize);
      if (!p) return Fail(kBadFormat);
      jww::JwLine line;
      line.c = Common(p[16], p[17], p[18]);
      line.x1 = F32(p) * unit_;
      line.y1 = F32(p + 4) * unit_;
      line.x2 = F32(p + 8) * unit_;
      line.y2 = F32(p + 12) * unit_;
      // Lines shorter than 0.001 in both directions are dropped as points, measured after scaling
      // by unit_. They count as skipped and do not stop the read.
      if (!Finite(line.x1) || !Finite(line.y1) || !Finite(line.x2) || !Finite(line.y2) ||
          (std::fabs(line.x1 - line.x2) < 0.001 && std::fabs(line.y1 - line.y2) < 0.001)) {
        ++result_.skipped;
        continue;
      }
      tagFIGLINE rec;
      FigInitLine(&rec);
      if (PartAuxHead(line.c, &rec.head)) {
        rec.line = {{line.x1, line.y1}, {line.x2, line.y2}};
        if (doc_.AppendLine(&rec) < 0) return Fail(kStoreFailed);
        continue;
      }
      if (!conv_->ConvertLine(line, identity_)) return Fail(kStoreFailed);
    }
    return true;
  }

  bool ReadCircles(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      const std::uint8_t* p = in_.Take(kJwcCircleSize);
      if (!p) return Fail(kBadFormat);
      jww::JwArc arc;
      arc.c = Common(p[26], p[27], p[28]);
      arc.cx = F32(p) * unit_;
      arc.cy = F32(p + 4) * unit_;
      arc.radius = F32(p + 8) * unit_;
      const int flat = U16(p + 12);
      // Angles are degrees in 16.16 fixed point: 90 degrees is stored as 90 * 65536 = 5898240.
      const double start = GeoNormalizeAngle(U32(p + 14) / 65536.0);
      const double endDeg = U32(p + 18) / 65536.0;
      const double tilt = U32(p + 22) / 65536.0;
      // The negated test on the radius also refuses negative values.
      if (!Finite(arc.cx) || !Finite(arc.cy) || !Finite(arc.radius) || !(arc.radius >= 0.001)) {
        ++result_.skipped;
        continue;
      }
      // Normalizing the difference handles arcs that cross zero: start 350 and end 10 give -340,
      // which becomes a sweep of 20. Equal raw angles mean a full circle, not an empty arc.
      const double sweep = GeoNormalizeAngle(endDeg - start);
      const bool full = U32(p + 14) == U32(p + 18) || sweep == 0 || std::fabs(sweep - 360.0) < 0.001;
      arc.fullCircle = full ? 1 : 0;
      arc.start = start / GEO_DEG_PER_RAD;
      arc.sweep = sweep / GEO_DEG_PER_RAD;
      arc.tilt = GeoNormalizeAngle(tilt) / GEO_DEG_PER_RAD;
      // Flatness is stored in ten-thousandths: 5000 is an ellipse at half height. 10000 is matched
      // as an integer so that a true circle gets exactly 1.0.
      arc.flatness = flat == 10000 ? 1.0 : flat / 10000.0;
      tagFIGHEAD head;
      if (PartAuxHead(arc.c, &head)) {
        arc.c.penStyle = 2;  // converted as a solid line, then given the part's head
        // The converter may store the arc as a circle or as an ellipse, so both sizes are noted
        // and every record added past them gets the prepared head.
        const int before = doc_.m_Circles.Size(), ebefore = doc_.m_Ellipses.Size();
        if (!conv_->ConvertArc(arc, identity_)) return Fail(kStoreFailed);
        for (int k = before; k < doc_.m_Circles.Size(); ++k) doc_.m_Circles[k].head = head;
        for (int k = ebefore; k < doc_.m_Ellipses.Size(); ++k) doc_.m_Ellipses[k].head = head;
        continue;
      }
      if (!conv_->ConvertArc(arc, identity_)) return Fail(kStoreFailed);
    }
    return true;
  }

  // A text whose record has been read but whose string has not. An entry is kept even when the
  // text will not be stored, because strings are matched to records by position and a piece's
  // length comes from the next entry's offset.
  struct PendingText {
    bool valid = false;  // a text to store once it has its string
    std::uint32_t offset = 0;
    tagFIGTEXT rec;
  };

  bool ReadTexts(std::int64_t count) {
    pending_.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
      const std::uint8_t* p = in_.Take(kJwcTextSize);
      if (!p) return Fail(kBadFormat);
      pending_.emplace_back();
      PendingText& pt = pending_.back();
      pt.offset = U32(p + 16);
      int kind = p[20];
      // An unknown kind is read as kind 1, which also keeps the kind - 1 indexes below within
      // their ten entries.
      if (kind < 1 || kind > kTextKinds) kind = 1;
      const std::uint8_t layer = p[21];
      const bool vertical = (p[22] & 0x20) != 0;
      double x1 = F32(p) * unit_, y1 = F32(p + 4) * unit_;
      double x2 = F32(p + 8) * unit_, y2 = F32(p + 12) * unit_;
      if (!Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) continue;
      tagFIGTEXT& text = pt.rec;
      FigInitText(&text);
      text.head.state = 1;
      text.head.link = 0;
      text.head.subfig = doc_.m_nCurSubfig;
      const int pen = bodyIsDrawing_ ? kindPen_[static_cast<std::size_t>(kind - 1)]
                                     : kDefaultKindPens[static_cast<std::size_t>(kind - 1)];
      if (pen == 7) {
        // The auxiliary colour on the auxiliary-line layer of the group.
        if (set_.convert.auxLayer < 0) continue;
        // Keeps the group and replaces the layer within it: layer byte 0x25 with auxiliary layer
        // 15 becomes 0x2F. A negative setting leaves such texts out.
        const int l = (layer / 16) * 16 + std::clamp(set_.convert.auxLayer, 0, 15);
        text.head.layer = static_cast<std::uint8_t>(l);
        text.head.color = static_cast<std::uint8_t>(std::clamp(set_.convert.auxColor, 0, 255));
      } else {
        text.head.layer = layer;
        text.head.color = static_cast<std::uint8_t>(
            std::clamp(set_.colorTable[static_cast<std::size_t>(std::clamp(pen, 0, 9))], 0, 255));
      }
      int format = bodyIsDrawing_ ? kindFormat_[static_cast<std::size_t>(kind - 1)] : kind - 1;
      const tagTEXTFORMAT* f = doc_.m_TextFormats.Find(format);
      // Falls back to format 0 when the kind's format is missing or marked unusable. This has to
      // precede VerticalFormat, which copies the chosen format.
      if (!f || f->state < 0) format = 0;
      if (vertical) format = VerticalFormat(format);
      text.attr.format = static_cast<std::uint8_t>(std::clamp(format, 0, 255));
      text.attr.hAlign = TEXT_LEFT;
      text.attr.vAlign = TEXT_BOTTOM;
      text.attr.pos = {x1, y1};
      // The record stores a start and an end point, and the direction between them is the text's
      // angle. Coinciding points have no direction and give 0.
      text.attr.angle = (x1 == x2 && y1 == y2)
                            ? 0.0
                            : GeoNormalizeAngle(std::atan2(y2 - y1, x2 - x1) * GEO_DEG_PER_RAD);
      text.attr.lineSpacing = -1;
      pt.valid = true;
    }
    return true;
  }

  // A format equal to `format` but vertical, searched from the eleventh
  // format on and appended when missing.
  int VerticalFormat(int format) {
    const tagTEXTFORMAT* base = doc_.m_TextFormats.Find(format);
    if (!base) return format;
    // A copy, not a pointer, because appending to the store may move its elements.
    tagTEXTFORMAT want = *base;
    want.direction = TEXTFORMAT_VERTICAL;
    want.state = 1;
    want.useCount = 0;
    auto& store = doc_.m_TextFormats;
    for (int i = 10; i < store.Size(); ++i) {
      const tagTEXTFORMAT& f = store[i];
      if (f.state >= 0 && f.direction != 0 && f.height == want.height && f.width == want.width &&
          f.spacing == want.spacing)
        return i;
    }
    // The format index is kept in one byte of the text record, so the store is not grown past 255
    // entries here; the text then stays horizontal.
    if (store.Size() >= 255) return format;
    const int i = doc_.AppendTextFormat(&want);
    return i >= 0 ? i : format;
  }

  // Stores a text with the pool piece of its string (which ends in its
  // terminator); a piece of fewer than 2 bytes leaves the text out.
  bool StoreText(PendingText& t, const char* bytes, std::size_t size) {
    if (!t.valid || size < 2) {
      if (t.valid) ++result_.skipped;
      return true;
    }
    // size counts the terminator, hence the minus one. A NUL earlier in the piece ends the string
    // there, and a string left empty is skipped.
    std::string s(bytes, size - 1);
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    if (s.empty()) {
      ++result_.skipped;
      return true;
    }
    if (doc_.AppendText(s.c_str(), &t.rec) < 0) return Fail(kStoreFailed);
    // Formats created by this reader start with a use count of 0, so each stored text has to add
    // its own use.
    if (tagTEXTFORMAT* f = doc_.m_TextFormats.Find(t.rec.attr.format)) ++f->useCount;
    return true;
  }

  bool ReadTextPool() {
    // Both pointers equal means no pool at all: every parked text is counted as skipped, and the
    // points follow directly.
    if (pending_.empty() || h_.poolEnd == h_.poolStart) {
      result_.skipped += pending_.size();
      return true;
    }
    const std::size_t poolAt = in_.Pos();
    // The pool's bytes, bounded by the file.
    const std::uint64_t poolSize = h_.poolEnd > h_.poolStart ? h_.poolEnd - h_.poolStart : 0;
    if (poolSize > in_.Size() - poolAt) return Fail(kBadFormat);
    std::size_t i = 0;
    for (; i < pending_.size(); ++i) {
      const std::uint32_t own = pending_[i].offset;
      // A piece runs from its own offset to the next text's, the last one to the pool's end:
      // offsets 0, 6 and 15 with end 20 give 6, 9 and 5 bytes. Pieces are taken one after another
      // from the cursor, so the offsets serve for lengths only.
      const std::uint32_t next = i + 1 < pending_.size() ? pending_[i + 1].offset : h_.poolEnd;
      const std::uint64_t size = next >= own ? next - own : 0;
      // An offset that does not rise, or a piece beyond the limit, ends the matching without
      // failing the read, as the positions of the later strings could no longer be relied on.
      if (size == 0 || size > kJwcMaxPiece) break;
      if (size > poolAt + poolSize - in_.Pos()) {
        // Recording the size makes ReadJwcDocument show the message about the text instead of the
        // general one.
        result_.poolErrorSize = static_cast<int>(size);
        return Fail(kBadFormat);
      }
      const std::uint8_t* p = in_.Take(static_cast<std::size_t>(size));
      if (!StoreText(pending_[i], reinterpret_cast<const char*>(p), static_cast<std::size_t>(size)))
        return false;
    }
    // Texts the pool did not reach have no string.
    result_.skipped += pending_.size() - i;
    // Jumps to the pool's end even if the loop stopped early, since the points begin there.
    return in_.Seek(poolAt + static_cast<std::size_t>(poolSize)) || Fail(kBadFormat);
  }

  bool ReadJwkTextStrings() {
    for (PendingText& t : pending_) {
      const std::size_t at = in_.Pos();
      std::size_t n = 0;
      const std::uint8_t* p = nullptr;
      while ((p = in_.Take(1)) != nullptr && *p != 0) ++n;
      if (!p) return Fail(kBadFormat);
      if (n > kJwcMaxPiece) {
        ++result_.skipped;
        continue;
      }
      in_.Seek(at);
      const std::uint8_t* s = in_.Take(n + 1);
      if (!StoreText(t, reinterpret_cast<const char*>(s), n + 1)) return false;
    }
    return true;
  }

  bool ReadPoints(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      const std::uint8_t* p = in_.Take(kJwcPointSize);
      if (!p) return Fail(kBadFormat);
      jww::JwPoint pt;
      // Points store the layer before the colour, the reverse of lines and circles, and have no
      // style byte.
      pt.c = Common(0, p[9], p[8]);
      pt.x = F32(p) * unit_;
      pt.y = F32(p + 4) * unit_;
      if (!Finite(pt.x) || !Finite(pt.y)) {
        ++result_.skipped;
        continue;
      }
      if (!conv_->ConvertPoint(pt, identity_)) return Fail(kStoreFailed);
    }
    return true;
  }

  static constexpr const char* kStoreFailed = "図形を登録できませんでした。";

  CDrawDoc& doc_;
  int mode_;
  JwcProgram& program_;
  Bytes in_;
  JwcSettings set_;
  Header h_;
  JwcReadResult result_;
  bool drawing_ = false;
  double unit_ = 1;
  std::unique_ptr<jww::JwwConverter> conv_;
  jww::JwwXform identity_;
  std::array<int, kTextKinds> kindPen_ = kDefaultKindPens;
  std::array<int, kTextKinds> kindFormat_{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<PendingText> pending_;
  bool bodyIsDrawing_ = true;
};

}  // namespace

// ---- pieces -------------------------------------------------------------------------------------

int JwcScanFields(const char* text, std::size_t size, const char* kinds, double* out) {
  const char* p = text;
  const char* end = text + size;
  int n = 0;
  for (; kinds[n] != 0; ++n) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && *p == '+') ++p;
    if (kinds[n] == 'd') {
      long long v = 0;
      const auto r = std::from_chars(p, end, v);
      if (r.ec != std::errc()) return n;
      // Clamped to the 32-bit range so that callers can cast the double back to int without
      // overflow.
      out[n] = static_cast<double>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
      p = r.ptr;
    } else {
      double v = 0;
      const auto r = std::from_chars(p, end, v);
      if (r.ec != std::errc()) return n;
      out[n] = v;
      p = r.ptr;
    }
    // Anything but a comma ends the scan but keeps the field just read: "1.5,2" scanned as "dd"
    // stores 1 and returns 1.
    if (p >= end || *p != ',') return n + 1;
    ++p;
  }
  return n;
}

// Negative codes give index 3 and codes above 16 count as 16. Codes 0 to 7 keep their number,
// while 8 to 16 move up by 12, so 8 becomes 20.
int JwcPaperIndexOfCode(int code) {
  if (code < 0) return 3;
  code = std::min(code, 16);
  return code >= 8 ? code + 12 : code;
}

// Reverses JwcPaperIndexOfCode where it can, for example 20 back to 8. Several indexes share a
// code, so a round trip need not return the index it started from: 10 and 13 both give 3.
int JwcPaperCodeOf(int d) {
  if (d < 0) return 14;
  if (d <= 4) return d;
  if (d == 5) return 0;
  if (d <= 9) return d - 6;
  if (d == 10 || d == 13) return 3;
  if (d == 11) return 2;
  if (d == 12) return 4;
  if (d <= 19) return d - 6;
  if (d <= 26) return d - 12;
  return 4;
}

int JwcPenStyleOfLineType(int lineType) {
  static constexpr int kTable[16] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 6, 4, 6, 7, 6, 6, 0};
  if (lineType < 0 || lineType > 15) lineType = 0;
  // Table entries count from 0 and pen styles from 1: line type 8 finds 4 and returns 5. Types
  // outside 0..15 are treated as type 0 and return 1.
  return kTable[lineType] + 1;
}

int JwcPenOfColour(const JwcSettings& s, int colourIndex) {
  // Slot 16 serves every colour index outside 0..15. Pens above 6 drop by 6, so 8 becomes 2, and
  // the clamp brings what is still outside into 1..6.
  const int slot = colourIndex >= 0 && colourIndex < 16 ? colourIndex : 16;
  int pen = s.penTable[static_cast<std::size_t>(slot)];
  if (pen > 6) pen -= 6;
  return std::clamp(pen, 1, 6);
}

std::array<int, 10> JwcColorTableFromPens(const std::array<int, 17>& pens,
                                          const std::array<int, 10>& base) {
  std::array<int, 10> t = base;
  for (int p = 1; p <= 6; ++p)
    for (int c = 0; c < 16; ++c)
      if (pens[static_cast<std::size_t>(c)] == p) {
        t[static_cast<std::size_t>(p)] = c;
        break;
      }
  return t;
}


// ---- reading ------------------------------------------------------------------------------------

JwcReadResult ReadJwcBytes(CDrawDoc& doc, int mode, const std::uint8_t* data, std::size_t size,
                           JwcProgram& program) {
  // data is not copied by the Reader, so it must stay valid until Run returns.
  Reader r(doc, mode, program, data, size);
  return r.Run();
}

JwcReadResult ReadJwc(CDrawDoc& doc, int mode, const std::filesystem::path& path,
                      JwcProgram& program) {
  JwcReadResult result;
  // Plain files only (opening a FIFO would wait for a writer); the size is
  // the size of the file opened, and what is read is that file, also when
  // another program replaces the path meanwhile.
  std::string bytes;
  // At most 256 MiB is accepted. Status -1 means the file could not be read, 1 that it was
  // refused, for its size here or for its content by the Reader.
  switch (cw::ReadRegularFile(path, kMaxFileSize, &bytes)) {
    case cw::ReadEnd::Whole:
    case cw::ReadEnd::Mark:
      break;
    case cw::ReadEnd::TooLarge:  // refused before it is read
      result.status = 1;
      result.message = cw::CFileException::FromErrno(EFBIG, path.string()).GetErrorMessage();
      return result;
    case cw::ReadEnd::Failed:
      result.status = -1;
      result.message = "ファイルを開けませんでした。";
      return result;
  }
  return ReadJwcBytes(doc, mode, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      program);
}

}  // namespace tv::jwc
