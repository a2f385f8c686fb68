// DXF drawings in the preview, ASCII and binary: a small reader of its own
// that keeps layers, line types, vertical styles and blocks, and turns the
// entities into preview primitives.  Blocks are kept as normalised groups
// relative to their base point and replayed by every INSERT and DIMENSION.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_hatch.h"
#include "cad/formats/dxf/dxf_read_context.h"
#include "common/geometry/geo_hatch.h"
#include "platform/regular_file.h"

namespace lm {

namespace {

// Turns a stream of DXF groups (a code and a value) into preview primitives in a PvDoc. NextGroup
// is the one source of groups: it reads the file's bytes or, during a replay, the stored groups of
// a block. CollectObject gathers one object into obj_ and leaves the next object's group 0 in
// cur_, so the reading loops look at cur_ to decide what comes next. Run takes the sections in
// rising order, because entities look up layers, line types, text styles and blocks that earlier
// sections must have filled in. INSERT and DIMENSION go through Replay, which swaps the group
// source, calls ReadEntities again and then restores the outer state.
constexpr double kDegToRad = 0.017453292519444445;
// Bounds the recursion between ReadEntities and Replay; an insertion nested deeper is dropped and
// marks the preview as incomplete.
constexpr int kMaxReplayDepth = 16;
// Objects converted, block replays counted too: a file whose insertion
// arrays multiply beyond this is previewed up to it.
constexpr long kMaxObjects = 4'000'000;

// The numeric order carries meaning. Codes below 13 are structure words, which end a block's
// entity list, and the section codes 6 to 10 rise in the order Run accepts them. kShape and
// kUnknown both mark objects that are read past without being drawn.
enum Kw {
  kEof = 0, kSection = 2, kEndsec = 3, kTable = 4, kEndtab = 5, kHeader = 6, kTables = 7,
  kBlocks = 8, kEntities = 9, kObjects = 10, kBlock = 11, kEndblk = 12, kLayer = 13, kLtype = 14,
  kStyle = 15, kAppid = 17, kLine = 18, kCircle = 19, kArc = 20, kTrace = 21, kSolid = 22,
  kText = 23, k3dLine = 25, k3dFace = 26, kDimension = 27, kInsert = 28, kPolyline = 29,
  kVertex = 30, kEllipse = 31, kMline = 32, kMtext = 33, kLeader = 34, kSpline = 35,
  kLwpolyline = 36, kAttrib = 37, kSeqend = 38, kShape = 39, kUnknown = 40, kHatch = 41,
};

struct KwRow {
  const char* name;
  int code;
};

// ATTDEF shares the code of SHAPE, so both are passed over. A word missing from this table comes
// back as kUnknown and is skipped as well.
constexpr KwRow kObjectWords[] = {
    {"LINE", 18},     {"CIRCLE", 19}, {"ARC", 20},     {"TEXT", 23},     {"POLYLINE", 29},
    {"VERTEX", 30},   {"DIMENSION", 27}, {"TRACE", 21}, {"SOLID", 22},   {"ELLIPSE", 31},
    {"MLINE", 32},    {"MTEXT", 33},  {"LEADER", 34},  {"SPLINE", 35},   {"LWPOLYLINE", 36},
    {"ATTRIB", 37},   {"INSERT", 28}, {"3DLINE", 25},  {"3DFACE", 26},   {"SEQEND", 38},
    {"ENDBLK", 12},   {"BLOCK", 11},  {"ENDSEC", 3},   {"SECTION", 2},   {"EOF", 0},
    {"SHAPE", 39},    {"ATTDEF", 39}, {"HATCH", 41}};
// The words that end any table or section, used to find firm ground again after damaged or
// unwanted content.
constexpr KwRow kSectionWords[] = {{"ENDSEC", 3}, {"SECTION", 2}, {"EOF", 0}};
// CLASSES gets the code of kShape, which Run refuses, so that section is recognised but skipped.
constexpr KwRow kSectionNames[] = {{"HEADER", 6},  {"TABLES", 7},  {"BLOCKS", 8},
                                   {"ENTITIES", 9}, {"OBJECTS", 10}, {"CLASSES", 39}};
constexpr KwRow kTableWords[] = {{"LAYER", 13}, {"LTYPE", 14}, {"STYLE", 15}, {"APPID", 17},
                                 {"ENDTAB", 5}, {"TABLE", 4},  {"ENDSEC", 3}, {"SECTION", 2},
                                 {"EOF", 0}};

// Exact, case-sensitive match. An unlisted word gives kUnknown, which is not 0, so it can't be
// mistaken for EOF.
template <std::size_t N>
int Lookup(const std::string& v, const KwRow (&table)[N]) {
  for (const auto& r : table)
    if (v == r.name) return r.code;
  return kUnknown;
}

// Folds ASCII letters only and ignores the locale, so bytes of double-byte characters above 0x7F
// are compared as they are.
bool EqualNoCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Six significant digits with a point whatever the locale: 1234.5678 gives "1234.57".
std::string FormatG(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

// One decimal, used to compare text heights. A small negative such as -0.04 would print as "-0.0";
// it is turned into "0.0" so that one comparison finds every height that rounds to zero.
std::string Format1(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  std::string s(buf, r.ptr);
  if (s == "-0.0") s = "0.0";
  return s;
}

// Brings an angle in degrees into 0 up to but not including 360: -30 gives 330 and 725 gives 5. A
// tiny negative such as -1e-20 rounds to exactly 360 after the addition, which the last line turns
// into 0. NaN and infinities give 0.
double Norm360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0 : a;
}

// One code and value pair. The number and the text are filled according to the code, so a string
// group has num 0 and some binary kinds leave text empty.
struct Grp {
  int code = 0;
  std::string text;
  double num = 0;
  // Set on the group that stands for the end of the input (the file's or
  // the replayed block's): no loop may wait past it.
  bool end = false;
};

// Placement of a block's content: Place scales first, then rotates by angle (in degrees), then
// adds the origin. The origin is already in drawing coordinates.
struct Xf {
  double ox = 0, oy = 0, sx = 1, sy = 1, angle = 0;
};

// What entities inside a block inherit from the INSERT or DIMENSION that shows it: colour and line
// type for BYBLOCK, and the layer for entities on layer "0". The colour is a DXF colour number,
// not yet a palette index.
struct BlockCtx {
  int block = -1;
  int color = 7;
  int lineType = 0;
  int layer = 0;
};

// The colour is a DXF number from 1 to 255 and lineType is a preview line type index. A layer that
// is used but was not declared keeps these defaults.
struct Layer {
  std::string name;
  int color = 7;
  int lineType = 0;
};

// A line type the file defines itself, reduced to what MapLineTypes needs: the number of pattern
// elements and the total dash length divided by the total gap length. The preview index stays 0
// until MapLineTypes has run.
struct Ltype {
  std::string name;
  int count = 0;
  double ratio = 0;
  int preview = 0;
};

// Only vertical text styles are kept. With rotate 1 the text angle is turned by -90 degrees; with
// 0, a font whose name starts with '@', the angle stays as it is.
struct VStyle {
  std::string name;
  int rotate = 0;
};

// The entities as one flat group list, each beginning with its group 0 and coordinates relative to
// the base point. A closing ENDSEC group makes ReadEntities return at the end of a replay.
struct Block {
  std::string name;
  std::vector<Grp> groups;
};

// Maps a DXF colour number to an index of the preview palette. From 10 to 249 each ten shares a
// row and the last digit picks the column: 34 takes row 34 / 10 - 1 = 2 and, as 4 >= 4, the second
// column, which gives 18. Numbers outside 0 to 255 give 0.
int DxfColorToPalette(int n) {
  static constexpr int kLow[10] = {0, 4, 1, 2, 7, 6, 5, 3, 10, 0};
  static constexpr int kHigh[6] = {88, 71, 10, 0, 0, 3};
  static constexpr int kRows[24][2] = {{4, 11}, {4, 11},  {19, 18}, {1, 8},   {1, 8},   {1, 8},
                                       {2, 9},  {2, 9},   {2, 9},   {2, 9},   {2, 9},   {7, 14},
                                       {7, 14}, {7, 14},  {6, 13},  {6, 13},  {6, 13},  {6, 13},
                                       {6, 13}, {5, 12},  {5, 12},  {5, 12},  {5, 12},  {5, 12}};
  if (n >= 0 && n <= 9) return kLow[n];
  if (n >= 250 && n <= 255) return kHigh[n - 250];
  if (n >= 10 && n <= 249) return kRows[n / 10 - 1][(n % 10) >= 4 ? 1 : 0];
  return 0;
}

// The row number is the preview's line type index, the same numbering PvBuiltinLineType takes, so
// rows must not be reordered. Names match regardless of ASCII case; -1 means the name is not built
// in.
int DxfFindBuiltinLineType(const std::string& name) {
  static const char* const kNames[15][3] = {
      {"CONTINUOUS", nullptr, nullptr},
      {"DOT", "ACAD_ISO07W100", nullptr},
      {"DASHED2", "HIDDEN2", "ACAD_ISO02W100"},
      {"DASHED", "HIDDEN", "ACAD_ISO03W100"},
      {"DASHDOT", "ACAD_ISO08W100", nullptr},
      {"DASHDOTX2", "CENTER", "ACAD_ISO04W100"},
      {"DIVIDE", "ACAD_ISO09W100", nullptr},
      {"DIVIDEX2", "PHANTOM", "ACAD_ISO05W100"},
      {"DASHDOT2", "ACAD_ISO10W100", nullptr},
      {"DIVIDE2", "ACAD_ISO12W100", nullptr},
      {"BODRER", "ACAD_ISO11W100", nullptr},
      {"ACAD_ISO13W100", nullptr, nullptr},
      {"ACAD_ISO06W100", nullptr, nullptr},
      {"ACAD_ISO14W100", nullptr, nullptr},
      {"ACAD_ISO15W100", nullptr, nullptr}};
  for (int i = 0; i < 15; ++i)
    for (const char* n : kNames[i])
      if (n && EqualNoCase(name, n)) return i;
  return -1;
}

// Removes the formatting codes of an MTEXT string; the number of paragraph
// breaks kept.
int DxfStripMtextCodes(std::string& s) {
  std::string out;
  int breaks = 0;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A CP932 lead byte is copied together with its trail byte, because the trail byte may have
    // the value of a backslash or a brace and would otherwise be taken for a formatting code.
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < s.size()) {
      out += s.substr(i, 2);
      i += 2;
      continue;
    }
    if (c == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'P') {
        out += "\r\n";
        ++breaks;
        i += 2;
      } else if (std::strchr("ACFHQTWf", n)) {
        // These codes carry an argument up to a semicolon: "\fArial;Hi" leaves "Hi". Without a
        // semicolon only the two characters of the code go, so the rest of the text survives.
        const auto semi = s.find(';', i + 2);
        i = semi == std::string::npos ? i + 2 : semi + 1;
      } else if (std::strchr("LOlo~", n)) {
        i += 2;
      } else if (n == '{' || n == '}') {
        out += n;
        i += 2;
      } else {
        // Any other backslash pair stays in the text unchanged.
        out += s.substr(i, 2);
        i += 2;
      }
      continue;
    }
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    out += static_cast<char>(c);
    ++i;
  }
  // A single break at the very end adds no second line, so "Note\P" becomes "Note" with 0 breaks,
  // while "A\PB" keeps its break and returns 1.
  if (breaks == 1 && out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) {
    out.resize(out.size() - 2);
    breaks = 0;
  }
  s = out;
  return breaks;
}

// Serves one file: construct it, call Run once, then read ranOut_ and leftOut_. It keeps a
// reference to the document and a pointer to the bytes, so both must outlive it.
class DxfPreview {
 public:
  DxfPreview(PvDoc& doc, const std::uint8_t* data, std::size_t size)
      : doc_(doc), data_(data), size_(size) {}

  void Run();

 private:
  // ---- group source ----
  bool ReadLine(std::string& out);
  bool NextGroup(Grp& g);
  void Advance() { NextGroup(cur_); }
  // Reads the groups of the current object into obj_ up to the next group
  // 0, which becomes cur_.
  void CollectObject();
  // Moves on by at least one group, so a group 0 already in cur_ is left behind. It ends on
  // exhausted input too, since the end is reported as a group 0.
  void SkipToGroup0() {
    do Advance();
    while (cur_.code != 0);
  }

  // ---- group queries on obj_ ----
  const Grp* Find(int code) const {
    // The first match in file order wins. The pointer reaches into obj_ and is invalid after the
    // next CollectObject or Replay, both of which rewrite obj_.
    for (const auto& g : obj_)
      if (g.code == code) return &g;
    return nullptr;
  }
  // Leaves *out alone when the group is missing, so callers preset their default and may ignore
  // the result.
  bool FindNum(int code, double* out) const {
    const Grp* g = Find(code);
    if (!g) return false;
    *out = g->num;
    return true;
  }
  // Clamps before the cast, since converting a double outside the range of int is undefined; a
  // count of 3e9 becomes 2147483647.
  bool FindInt(int code, int* out) const {
    const Grp* g = Find(code);
    if (!g) return false;
    *out = static_cast<int>(std::clamp(g->num, -2147483647.0, 2147483647.0));
    return true;
  }
  const std::string* FindStr(int code) const {
    const Grp* g = Find(code);
    return g ? &g->text : nullptr;
  }
  // The y value has the code base + 10. When only x is present, out[0] has already been written
  // although the result is false.
  bool FindPoint(int base, double out[2]) const {
    return FindNum(base, &out[0]) && FindNum(base + 10, &out[1]);
  }
  // Points base/base+10 in order; count of them.
  std::vector<tagBPOINT> Points(int base) const {
    // An x value is paired with the first y found before the next x, and an x without one is
    // dropped: 10=1, 20=2, 10=5, 10=7, 20=8 gives (1,2) and (7,8).
    std::vector<tagBPOINT> pts;
    for (std::size_t i = 0; i < obj_.size(); ++i) {
      if (obj_[i].code != base) continue;
      for (std::size_t j = i + 1; j < obj_.size(); ++j)
        if (obj_[j].code == base + 10) {
          pts.push_back({obj_[i].num, obj_[j].num});
          break;
        } else if (obj_[j].code == base) {
          break;
        }
    }
    return pts;
  }

  // ---- sections ----
  void ReadHeader();
  void ReadTables();
  void ReadBlocks();
  void StoreBlockEntities(Block& b, double bx, double by);
  void ReadEntities(const Xf& xf, const BlockCtx* ctx, int depth);

  // ---- tables ----
  int FindOrAddLayer(const std::string& name);
  int FindLineType(const std::string& name) const;
  void MapLineTypes();
  // Exact match on the name; the result is an index into blocks_, or -1.
  int FindBlock(const std::string& name) const {
    for (std::size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i].name == name) return static_cast<int>(i);
    return -1;
  }

  // ---- entities ----
  int Attributes(const BlockCtx* ctx, int* color, int* lineType, int* layerOut);
  // With scale 2, angle 90 and origin (10,0), the point (1,0) becomes (2,0), then (0,2), then
  // (10,2). Callers that transform a direction rather than a point pass a copy with the origin set
  // to 0.
  tagBPOINT Place(const Xf& xf, double x, double y) const {
    double u = x * xf.sx, v = y * xf.sy;
    if (xf.angle != 0) {
      const double a = xf.angle * kDegToRad, c = std::cos(a), s = std::sin(a);
      const double ru = u * c - v * s, rv = u * s + v * c;
      u = ru;
      v = rv;
    }
    return {u + xf.ox, v + xf.oy};
  }
  void AddArc(PvCirc rec, const Xf& xf);
  int TextFormat(double height, double scale, int direction);
  int TextDirection(double* angle) const;
  void AddText(PvText rec);
  void AddPolyline(const PvHead& h, const std::vector<tagBPOINT>& pts,
                   const std::vector<double>& bulges, const std::vector<char>& hasBulge,
                   bool closed, const Xf& xf);
  // The HATCH in obj_ as the drawing program's parser reads it.
  bool ParseHatch(tv::DxfHatchShape* shape) const;
  void AddHatch(const PvHead& h, const Xf& xf);
  void Replay(int block, const Xf& xf, const BlockCtx& ctx, int depth);

  PvDoc& doc_;
  const std::uint8_t* data_;
  std::size_t size_;
  // Offset of the next unread byte. It stays at or below size_, which the subtraction in
  // NextGroup's length check relies on.
  std::size_t pos_ = 0;
  // 0 for a text file; for a binary file the size of a group code in bytes, 1 or 2.
  int width_ = 0;
  // When set, NextGroup reads from this list instead of the file. It points into an element of
  // blocks_, so blocks_ must not grow during a replay.
  const std::vector<Grp>* replay_ = nullptr;
  std::size_t replayPos_ = 0;
  // The group read ahead, normally the group 0 that names the next object while obj_ holds the
  // current one.
  Grp cur_;
  std::vector<Grp> obj_;
  std::vector<Layer> layers_;
  std::vector<Ltype> ltypes_;
  std::vector<VStyle> vstyles_;
  std::vector<Block> blocks_;
  // Blocks being replayed at the moment; finding a block here again means that it contains itself.
  std::set<int> replaying_;
  double minScale_ = 1;
  // Encoding of the string values (tv::DxfEncodingOf): 0 CP932, the
  // default of a file without a header; 1 code page 1252; 2 UTF-8.
  int encoding_ = 0;
  // Counts entities, block replays and hatch pattern lines together against kMaxObjects.
  long objects_ = 0;
  bool Full() const { return objects_ >= kMaxObjects; }

 public:
  bool ranOut_ = false;  // the data ended before the "EOF" group
  bool leftOut_ = false;  // blocks nested too deeply or more objects than held
};

// Takes LF or CR LF endings and a last line without any. The text is cut at 1024 bytes, but pos_
// moves past the whole line, so codes and values stay in step. False means that no byte was left.
bool DxfPreview::ReadLine(std::string& out) {
  out.clear();
  if (pos_ >= size_) return false;
  const std::uint8_t* p = data_ + pos_;
  const std::uint8_t* end = data_ + size_;
  const std::uint8_t* lf = static_cast<const std::uint8_t*>(std::memchr(p, '\n', end - p));
  const std::uint8_t* stop = lf ? lf : end;
  std::size_t n = static_cast<std::size_t>(stop - p);
  if (n > 0 && p[n - 1] == '\r') --n;
  out.assign(reinterpret_cast<const char*>(p), std::min<std::size_t>(n, 1024));
  pos_ = lf ? static_cast<std::size_t>(lf - data_) + 1 : size_;
  return true;
}

// Returns the next group from the active source. At the end of either source it yields a group 0
// "EOF" with the end mark set, and does so again on each further call, so loops that wait for a
// group 0 terminate.
bool DxfPreview::NextGroup(Grp& g) {
  g = Grp();
  if (replay_) {
    // The end of a block is normal, so unlike the end of the file it does not set ranOut_.
    if (replayPos_ >= replay_->size()) {
      g.text = "EOF";
      g.end = true;
      return false;
    }
    g = (*replay_)[replayPos_++];
    return true;
  }
  // Also used for a value cut off in the middle. Moving pos_ to the end makes later calls land
  // here again instead of reading the leftover bytes as groups.
  auto eof = [&] {
    g.code = 0;
    g.text = "EOF";
    g.end = true;
    pos_ = size_;
    ranOut_ = true;  // the data ended without the end mark
    return false;
  };
  if (width_ == 0) {
    std::string codeLine, value;
    if (!ReadLine(codeLine) || !ReadLine(value)) return eof();
    const long code = tv::DxfParseInt(codeLine);
    g.code = static_cast<int>(std::clamp<long>(code, -32768, 32767));
    // Text files get reals for codes 10 to 59 and integers for 60 to 99; with other codes num
    // stays 0 and the value is in text alone.
    if (g.code >= 10 && g.code <= 59) g.num = tv::DxfParseReal(value);
    else if (g.code >= 60 && g.code <= 99) g.num = static_cast<double>(tv::DxfParseInt(value));
    g.text = std::move(value);
    return true;
  }
  // Binary.
  auto need = [&](std::size_t n) { return size_ - pos_ >= n; };
  if (width_ == 1) {
    if (!need(1)) return eof();
    g.code = data_[pos_++];
    if (g.code == 255) {  // an escaped two-byte code
      if (!need(2)) return eof();
      // The shift builds the low byte first and the cast to 16 bits keeps negative codes negative.
      g.code = static_cast<std::int16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
      pos_ += 2;
    }
  } else {
    if (!need(2)) return eof();
    g.code = static_cast<std::int16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
  }
  // Reads n bytes, lowest first, and moves past them. The caller must have checked need(n), as
  // there is no bounds check here.
  auto le = [&](int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
    pos_ += n;
    return v;
  };
  // A binary file doesn't store the type of a value; it follows from the code. A wrong kind would
  // shift the reading of everything after it.
  switch (tv::DxfBinaryKind(g.code)) {
    case tv::DxfValueKind::String: {
      const void* nul = std::memchr(data_ + pos_, 0, size_ - pos_);
      if (!nul) return eof();
      const std::size_t n = static_cast<const std::uint8_t*>(nul) - (data_ + pos_);
      // The stored text is limited to 1024 bytes, while pos_ skips the full string and its NUL.
      g.text.assign(reinterpret_cast<const char*>(data_ + pos_), std::min<std::size_t>(n, 1024));
      pos_ += n + 1;
      break;
    }
    case tv::DxfValueKind::Real: {
      if (!need(8)) return eof();
      const std::uint64_t v = le(8);
      std::memcpy(&g.num, &v, 8);
      // NaN and infinities become 0 so that they don't spread into coordinates.
      if (!std::isfinite(g.num)) g.num = 0;
      g.text = FormatG(g.num);
      break;
    }
    case tv::DxfValueKind::Int16:
      if (!need(2)) return eof();
      g.num = static_cast<std::int16_t>(le(2));
      g.text = std::to_string(static_cast<long>(g.num));
      break;
    case tv::DxfValueKind::Int32:
      if (!need(4)) return eof();
      g.num = static_cast<std::int32_t>(le(4));
      g.text = std::to_string(static_cast<long>(g.num));
      break;
    case tv::DxfValueKind::Int64:
      if (!need(8)) return eof();
      g.num = static_cast<double>(static_cast<std::int64_t>(le(8)));
      break;
    case tv::DxfValueKind::Byte:
      if (!need(1)) return eof();
      g.num = data_[pos_++];
      g.text = std::to_string(static_cast<int>(g.num));
      break;
    // Binary data is a length byte followed by that many bytes. The preview has no use for it and
    // steps over it.
    case tv::DxfValueKind::Chunk: {
      if (!need(1)) return eof();
      const std::size_t n = data_[pos_++];
      if (!need(n)) return eof();
      pos_ += n;
      break;
    }
    // Without a known kind the length of the value is unknown, so the next group can't be found
    // and reading ends here.
    default:
      return eof();
  }
  return true;
}

// Called when cur_ is the group 0 that names the object; copy its keyword first if it is needed
// later, because cur_ is replaced.
void DxfPreview::CollectObject() {
  obj_.clear();
  for (;;) {
    Grp g;
    NextGroup(g);
    if (g.code == 0) {
      cur_ = std::move(g);
      return;
    }
    if (g.code <= 9 && !replay_) {
      // "\U+XXXX" escapes (releases from 2000 on), UTF-8 texts and the
      // file's code page become CP932.  Block contents replayed are so
      // already.
      std::string decoded;
      if (tv::DxfDecodeUnicodeEscapes(g.text, &decoded)) g.text = tv::DxfValueToCp932(decoded, 2);
      else g.text = tv::DxfValueToCp932(g.text, encoding_);
    }
    // Codes from 1000 up are extended data of applications and are not kept.
    if (g.code < 1000) obj_.push_back(std::move(g));
  }
}

void DxfPreview::Run() {
  doc_.colors = PvDefaultPalette();
  static constexpr struct {
    int index;
    ColorRef rgb;
  } kPal[] = {{0, 0xCCCCCC}, {1, 0x00FFFF}, {2, 0x00FF00}, {3, 0xFFFFFF}, {4, 0x0000FF},
              {5, 0xFF00FF}, {6, 0xFF0000}, {7, 0xFFFF00}, {8, 0x009999}, {9, 0x009900},
              {10, 0x999999}, {11, 0x000099}, {12, 0x990099}, {13, 0x990000}, {14, 0x999900},
              {18, 0x3399CC}, {19, 0x0099FF}, {71, 0x666666}, {88, 0x333333}};
  for (const auto& p : kPal) doc_.colors[p.index] = p.rgb;
  // Runs after the entries above are set, so that it works on the final colours.
  doc_.ReplaceBackgroundColours(256);
  doc_.scale = 1.0;

  static constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // + NUL = 22 bytes
  // At least 24 bytes are needed because the two bytes after the mark are examined. The first
  // group is 0 "SECTION": with two-byte codes it starts 00 00, with one-byte codes 00 'S', which
  // tells the two layouts apart.
  if (size_ >= 24 && std::memcmp(data_, kSentinel, 22) == 0) {
    width_ = (data_[22] == 0 && data_[23] == 0) ? 2 : 1;
    pos_ = 22;
    doc_.dxfFlags[0] = width_;
  }

  // Passes over anything before the first group 0, such as comments at the top of the file.
  do Advance();
  while (cur_.code != 0);
  int last = 1;
  for (int guard = 0; !doc_.useShellImage; ++guard) {
    const int kw = Lookup(cur_.text, kSectionWords);
    if (kw == kEof) break;
    if (kw == kSection) {
      Grp name;
      NextGroup(name);
      const int sec = name.code == 2 ? Lookup(name.text, kSectionNames) : kUnknown;
      // A section is read only if it comes later in the order than the last one read. A repeated
      // or misplaced section is skipped, so tables and blocks don't change once entities have used
      // them.
      if (name.code == 2 && sec != kUnknown && sec > last && sec != kShape) {
        last = sec;
        // Nothing after the entities is drawn, so reading stops here, before the EOF group and
        // without setting ranOut_.
        if (sec == kObjects) break;
        if (sec == kHeader) ReadHeader();
        else if (sec == kTables) ReadTables();
        else if (sec == kBlocks) ReadBlocks();
        else if (sec == kEntities) {
          SkipToGroup0();
          ReadEntities(Xf(), nullptr, 0);
        }
        continue;
      }
      // The SECTION had no name. The group just read already starts the next object, so it becomes
      // cur_ instead of being lost.
      if (name.code == 0) {
        cur_ = name;
        continue;
      }
      // Skips an unwanted section up to a word that may start something known; the outer loop then
      // sorts out whether it begins a section.
      do SkipToGroup0();
      while (Lookup(cur_.text, kObjectWords) == kUnknown);
      continue;
    }
    SkipToGroup0();
  }
  if (Full()) leftOut_ = true;
}

// Takes the version and the code page from the header variables. It reads through Advance, so its
// texts are not converted, and encoding_ is settled only at the end, before CollectObject converts
// its first value.
void DxfPreview::ReadHeader() {
  Advance();
  if (cur_.code == 999) doc_.info1 = cur_.text;
  while (cur_.code != 9 && cur_.code != 0) Advance();
  std::string codePage;
  // A group 9 names a variable and the groups up to the next 9 or 0 are its values.
  while (cur_.code == 9) {
    const std::string name = cur_.text;
    Advance();
    while (cur_.code != 9 && cur_.code != 0) {
      if (name == "$ACADVER" && cur_.code == 1) {
        doc_.version = cur_.text;
        doc_.info2 = doc_.version;
      } else if (name == "$DWGCODEPAGE" && cur_.code == 3) {
        codePage = cur_.text;
      }
      Advance();
    }
  }
  // As the drawing program reads it: a file declared 1252 whose values
  // are CP932 text (as many Japanese exporters write them) is CP932.
  encoding_ = tv::DxfEncodingOf(codePage, doc_.version);
  if (encoding_ == 1) {
    const std::string_view all(reinterpret_cast<const char*>(data_), size_);
    const int mode = width_ == 0 ? tv::DXF_GROUPS_TEXT
                     : width_ == 1 ? tv::DXF_GROUPS_BINARY1
                                   : tv::DXF_GROUPS_BINARY2;
    // The test starts at pos_, behind the header, and needs the group layout to tell values from
    // codes.
    if (tv::DxfLooksCp932(all, pos_, mode)) encoding_ = 0;
  }
}

// Searches from the newest layer back. Layers are only appended, so an index handed out stays
// valid while references into layers_ may not.
int DxfPreview::FindOrAddLayer(const std::string& name) {
  for (std::size_t i = layers_.size(); i-- > 0;)
    if (layers_[i].name == name) return static_cast<int>(i);
  layers_.push_back({name, 7, 0});
  return static_cast<int>(layers_.size() - 1);
}

// Built-in names come first. The file's own types match by exact name and count only after
// MapLineTypes has run, so a layer table placed before the LTYPE table gets 0 for them, as for
// unknown names.
int DxfPreview::FindLineType(const std::string& name) const {
  const int b = DxfFindBuiltinLineType(name);
  if (b >= 0) return b;
  for (const auto& t : ltypes_)
    if (t.name == name) return t.preview;
  return 0;
}

// Replaces each line type of the file by the built-in one with the same number of elements and the
// nearest ratio of dash to gap. A type with dashes of 9 and gaps of 3 in total has the ratio 3 and
// takes the candidate closest to 3; the lower index wins a tie. No elements, or no built-in type
// with that count, gives 0, and more than 10 elements give 14.
void DxfPreview::MapLineTypes() {
  for (auto& t : ltypes_) {
    if (t.count == 0) {
      t.preview = 0;
      continue;
    }
    if (t.count > 10) {
      t.preview = 14;
      continue;
    }
    int best = 0;
    double bestD = -1;
    for (int k = 1; k < 15; ++k) {
      const PvLineTypeDef& d = PvBuiltinLineType(k);
      if (d.count != t.count) continue;
      double dash = 0, gap = 0;
      for (int j = 0; j < d.count; ++j)
        (d.lengths[j] > 0 ? dash : gap) += std::fabs(d.lengths[j]);
      const double ratio = gap > 0 ? dash / gap : 0;
      const double dist = std::fabs(ratio - t.ratio);
      if (bestD < 0 || dist < bestD) {
        bestD = dist;
        best = k;
      }
    }
    t.preview = best;
  }
}

// Each pass handles one table: the TABLE object, its entries, then the way to ENDTAB. A table
// lacking its ENDTAB ends at the next TABLE or section word.
void DxfPreview::ReadTables() {
  SkipToGroup0();
  while (!doc_.useShellImage) {
    const int kw = Lookup(cur_.text, kTableWords);
    if (kw == kEof || kw == kSection || kw == kEndsec) return;
    if (kw != kTable) {
      SkipToGroup0();
      continue;
    }
    CollectObject();  // the TABLE object
    if (!Find(2)) {
      while (cur_.text != "ENDTAB" && Lookup(cur_.text, kSectionWords) == kUnknown)
        SkipToGroup0();
      if (cur_.text == "ENDTAB") SkipToGroup0();
      continue;
    }
    // The entries are the objects named like the first one; a table that
    // ends at once (the section, the file) has none.
    const std::string kind = cur_.text;
    const int tk = Lookup(kind, kTableWords);
    if (cur_.end || Lookup(kind, kSectionWords) != kUnknown) continue;
    bool firstApp = true;
    while (cur_.text == kind && !cur_.end && !doc_.useShellImage) {
      CollectObject();
      if (tk == kLayer) {
        const std::string* name = FindStr(2);
        // An entry without a name ends the table; the loop further down then skips what is left of
        // it.
        if (!name) break;
        Layer& l = layers_[FindOrAddLayer(*name)];
        int c;
        // A negative or out-of-range number leaves the colour as it was, 7 for a new layer.
        if (FindInt(62, &c) && c >= 1 && c <= 255) l.color = c;
        if (const std::string* lt = FindStr(6)) l.lineType = FindLineType(*lt);
      } else if (tk == kLtype) {
        double dash = 0, gap = 0;
        for (const auto& g : obj_)
          if (g.code == 49) (g.num > 0 ? dash : gap) += std::fabs(g.num);
        const std::string* name = FindStr(2);
        if (!name) break;
        // BYBLOCK and BYLAYER are resolved for each entity in Attributes, and the built-in names
        // need no definition from the file.
        if (EqualNoCase(*name, "BYBLOCK") || EqualNoCase(*name, "BYLAYER") ||
            DxfFindBuiltinLineType(*name) >= 0)
          continue;
        int count = 0;
        FindInt(73, &count);
        const bool known = std::any_of(ltypes_.begin(), ltypes_.end(),
                                       [&](const Ltype& t) { return t.name == *name; });
        // The first definition of a name is kept. Without gaps the ratio is 0, which avoids a
        // division by zero.
        if (!known) ltypes_.push_back({*name, std::max(count, 0), gap > 0 ? dash / gap : 0, 0});
      } else if (tk == kStyle) {
        int flags;
        if (!FindInt(70, &flags)) continue;
        const std::string* name = FindStr(2);
        if (!name) break;
        int rotate = -1;
        // Bit 4 marks a vertical style and takes precedence over the '@' test.
        if (flags & 4) rotate = 1;
        else if (const std::string* font = FindStr(3); font && !font->empty() && (*font)[0] == '@')
          rotate = 0;
        if (rotate < 0) continue;
        const bool known = std::any_of(vstyles_.begin(), vstyles_.end(),
                                       [&](const VStyle& s) { return s.name == *name; });
        if (!known) vstyles_.push_back({*name, rotate});
      } else if (tk == kAppid) {
        // Only the first application name is shown; with version AC1015 and the name ACAD, info2
        // becomes "AC1015/ACAD". The other entries are still consumed so that the loop reaches the
        // table's end.
        if (!firstApp) continue;
        firstApp = false;
        if (const std::string* name = FindStr(2)) {
          if (!doc_.info2.empty()) doc_.info2 += "/";
          doc_.info2 += *name;
          doc_.info3 = *name;
        }
      }
    }
    if (tk == kLtype) MapLineTypes();
    while (cur_.text != "ENDTAB" && Lookup(cur_.text, kSectionWords) == kUnknown &&
           cur_.text != "TABLE")
      SkipToGroup0();
    if (cur_.text == "ENDTAB") SkipToGroup0();
  }
}

// Stores each block under its name for Replay. INSERT finds blocks by name, so a block without one
// is skipped.
void DxfPreview::ReadBlocks() {
  blocks_.clear();
  SkipToGroup0();
  while (!doc_.useShellImage) {
    const int kw = Lookup(cur_.text, kObjectWords);
    if (kw == kEof || kw == kSection || kw == kEndsec) return;
    if (kw != kBlock) {
      SkipToGroup0();
      continue;
    }
    CollectObject();
    const std::string* name = FindStr(2);
    if (!name) {
      while (Lookup(cur_.text, kObjectWords) > kEndblk) SkipToGroup0();
      continue;
    }
    // A name seen before ends the reading of blocks: the rest of the section is passed over and
    // the blocks stored so far remain.
    if (FindBlock(*name) >= 0) {
      while (Lookup(cur_.text, kSectionWords) == kUnknown) SkipToGroup0();
      return;
    }
    double base[2] = {0, 0};
    // FindPoint may have set x before it missed y, so both are reset.
    if (!FindPoint(10, base)) base[0] = base[1] = 0;
    blocks_.push_back({*name, {}});
    StoreBlockEntities(blocks_.back(), base[0], base[1]);
    if (cur_.text == "ENDBLK") CollectObject();
  }
}

// Appends the entities up to ENDBLK, or up to the next structure word if ENDBLK is missing, to the
// block's list. Nested INSERTs are stored as plain entities and expanded only when replayed.
void DxfPreview::StoreBlockEntities(Block& b, double bx, double by) {
  for (;;) {
    const int kw = Lookup(cur_.text, kObjectWords);
    if (kw < 13) break;
    const std::string keyword = cur_.text;
    CollectObject();
    if (kw == kUnknown || kw == kShape) continue;
    double ex = 0, ey = 0, ez = 1;
    FindNum(210, &ex);
    FindNum(220, &ey);
    FindNum(230, &ez);
    if (ex != 0 || ey != 0 || ez != 1) continue;
    // Which point groups move with the base point.
    auto shifted = [&](int code) {
      const int k = code % 10;
      const bool x = code >= 10 && code <= 18, y = code >= 20 && code <= 28;
      if (!x && !y) return false;
      // Of these kinds only the first point moves with the base. The point 11/21 of an ELLIPSE is
      // its axis measured from the centre and that of an MTEXT is a direction; shifting either
      // would distort it.
      if (kw == kDimension || kw == kEllipse || kw == kMtext) return k == 0;
      return true;
    };
    if (kw == kHatch) {
      // Kept as the drawing program keeps a block's hatch: its shape as
      // polyline paths relative to the base point (an elliptic edge's axis
      // and a spline's tangents are no points to move).  A hatch whose
      // outline cannot be read is left out, there as here.
      tv::DxfHatchShape shape;
      if (!ParseHatch(&shape)) continue;
      b.groups.push_back({0, keyword, 0});
      // Layer, line type, colour and similar groups are copied from the original, since the
      // rebuilt outline carries none of them.
      for (const Grp& g : obj_)
        if (g.code <= 9 || (g.code >= 60 && g.code <= 69)) b.groups.push_back(g);
      for (const auto& [code, text] : tv::DxfHatchGroups(shape, {bx, by})) {
        Grp s;
        s.code = code;
        s.text = text;
        s.num = code <= 59 ? tv::DxfParseReal(text) : static_cast<double>(tv::DxfParseInt(text));
        b.groups.push_back(std::move(s));
      }
      continue;
    }
    b.groups.push_back({0, keyword, 0});
    for (const Grp& g : obj_) {
      // Attributes and the drawing code take what they need from lower codes.
      if (g.code >= 100) continue;
      Grp s = g;
      if (g.code >= 10 && g.code <= 59) {
        double v = g.num;
        // With base (100,50) a line end at (120,80) is stored as (20,30). The value then goes
        // through FormatG, so block geometry is kept with six significant digits and text and num
        // agree.
        if (shifted(g.code)) v -= (g.code < 20) ? bx : by;
        s.text = FormatG(v);
        s.num = tv::DxfParseReal(s.text);
      }
      b.groups.push_back(std::move(s));
    }
  }
  // Ends ReadEntities during a replay, and also a VERTEX run at the end of the block.
  b.groups.push_back({0, "ENDSEC", 0});
}

// Resolves the layer, colour and line type of the object in obj_. The result -1 means that it is
// not drawn: it lies in paper space or names no layer.
int DxfPreview::Attributes(const BlockCtx* ctx, int* color, int* lineType, int* layerOut) {
  int space = 0;
  if (FindInt(67, &space) && space == 1) {
    doc_.dxfFlags[1] = 1;
    return -1;
  }
  const std::string* name = FindStr(8);
  if (!name) return -1;
  int layer;
  if (name->empty()) layer = layers_.empty() ? FindOrAddLayer("") : 0;
  else if (ctx && *name == "0") layer = ctx->layer;
  else layer = FindOrAddLayer(*name);
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) layer = FindOrAddLayer(*name);
  *layerOut = layer;
  int c = layers_[layer].color;
  int lt = layers_[layer].lineType;
  int g62;
  if (FindInt(62, &g62)) {
    // The entity's own colour from 1 to 255 wins, 0 takes the insertion's colour, and other
    // numbers such as 256 leave the layer's colour. Outside a block 0 leaves the layer's colour
    // too.
    if (g62 >= 1 && g62 <= 255) c = g62;
    else if (g62 == 0 && ctx) c = ctx->color;
  }
  if (const std::string* l6 = FindStr(6)) {
    if (EqualNoCase(*l6, "BYBLOCK")) {
      if (ctx) lt = ctx->lineType;
    } else if (!EqualNoCase(*l6, "BYLAYER")) {
      lt = FindLineType(*l6);
    }
  }
  *color = c;
  *lineType = lt;
  return layer;
}

// Expects a centre already placed, a radius already scaled by |sx| and a mirrored start angle.
// Equal scales keep a true arc and just turn its start; with sx 2 and sy 1 the ratio is 0.5 and
// the arc becomes an ellipse polyline.
void DxfPreview::AddArc(PvCirc rec, const Xf& xf) {
  const double r = xf.sx != 0 ? std::fabs(xf.sy / xf.sx) : 1;
  if (std::fabs(r - 1) < 0.001) {
    rec.arc.start = Norm360(rec.arc.start + xf.angle);
    doc_.circs.push_back(rec);
    return;
  }
  PvArcEnd a;
  a.head = rec.head;
  a.cx = rec.arc.cx;
  a.cy = rec.arc.cy;
  a.r = rec.arc.r;
  // The start is not turned here, because the rotation goes to AddEllipsePolyline as the tilt.
  a.start = rec.arc.start;
  a.end = rec.arc.start + rec.arc.sweep;
  doc_.AddEllipsePolyline(a, r, xf.angle);
}

// Returns the index of a text format, shared by texts of the same direction whose heights agree to
// one decimal: 2.46 and 2.54 both count as 2.5 and use the height stored first. -1 means that the
// height rounds to zero and the text should be dropped.
int DxfPreview::TextFormat(double height, double scale, int direction) {
  double used = height * scale;
  // Written as a negation so that NaN also falls back to the unscaled height.
  if (!(used >= 0.1)) used = height;
  const std::string text = Format1(used);
  if (text == "0.0" || !std::isfinite(used)) return -1;
  for (std::size_t i = 0; i < doc_.textFmts.size(); ++i) {
    const PvTextFmt& f = doc_.textFmts[i];
    if (f.direction == direction && Format1(f.height) == text) return static_cast<int>(i);
  }
  // Callers store the index in one byte, so no more than 256 formats fit; further ones use format
  // 0.
  if (doc_.textFmts.size() >= 256) return 0;
  PvTextFmt f;
  f.height = f.width = used;
  f.direction = static_cast<std::uint8_t>(direction);
  doc_.textFmts.push_back(f);
  return static_cast<int>(doc_.textFmts.size() - 1);
}

// Returns 3 for a vertical style and 0 otherwise, and may turn the caller's angle by -90 degrees.
int DxfPreview::TextDirection(double* angle) const {
  const std::string* style = FindStr(7);
  if (!style) return 0;
  for (const auto& s : vstyles_)
    if (s.name == *style) {
      if (s.rotate == 1) *angle -= 90.0;
      return 3;
    }
  return 0;
}

// Strips trailing blanks, both the ASCII space and the CP932 full-width space 0x81 0x40. A text of
// blanks alone is not stored.
void DxfPreview::AddText(PvText rec) {
  std::string& t = rec.text;
  for (;;) {
    if (!t.empty() && t.back() == ' ') t.pop_back();
    else if (t.size() >= 2 && static_cast<unsigned char>(t[t.size() - 2]) == 0x81 &&
             static_cast<unsigned char>(t.back()) == 0x40)
      t.resize(t.size() - 2);
    else break;
  }
  if (t.empty()) return;
  doc_.texts.push_back(std::move(rec));
}

// Splits the outline into straight segments and arcs in its own coordinates and places them
// afterwards, since an unevenly scaled arc is no longer an arc. A bulge belongs to the segment
// that starts at its vertex, so both vectors must be as long as pts.
void DxfPreview::AddPolyline(const PvHead& h, const std::vector<tagBPOINT>& pts,
                             const std::vector<double>& bulges, const std::vector<char>& hasBulge,
                             bool closed, const Xf& xf) {
  std::vector<tagBLINE> straight;
  std::vector<tagBCIRC> arcs;
  const std::size_t n = pts.size();
  const std::size_t segs = closed ? n : (n ? n - 1 : 0);
  for (std::size_t i = 0; i < segs; ++i) {
    const tagBLINE seg{pts[i], pts[(i + 1) % n]};
    if (GeoLineIsDegenerate(&seg)) continue;
    // A bulge is the tangent of a quarter of the included angle: 1 gives 180 degrees and 0.4142
    // gives 90. The sign tells the direction, positive for counterclockwise.
    const double x = hasBulge[i] ? 4.0 * std::atan(bulges[i]) / kDegToRad : 0;
    if (!hasBulge[i] || std::fabs(x) < 0.001) {
      straight.push_back(seg);
      continue;
    }
    const double dx = seg.p2.x - seg.p1.x, dy = seg.p2.y - seg.p1.y;
    const double c = std::hypot(dx, dy);
    const double th = x * kDegToRad;
    const double t = std::tan(th / 2);
    if (t == 0 || !std::isfinite(t)) continue;
    const double d = (c / 2) / t;
    // The centre lies d to the left of the chord's middle. From (0,0) to (2,0) with bulge 0.4142,
    // t is 1, d is 1 and the centre is (1,1); the arc starts at 225 degrees and sweeps 90.
    const tagBPOINT centre{(seg.p1.x + seg.p2.x) / 2 - dy / c * d,
                           (seg.p1.y + seg.p2.y) / 2 + dx / c * d};
    double start = GeoAngleTo360(&centre, &seg.p1);
    double sweep = x;
    // Stored arcs run counterclockwise, so a clockwise one is described from its other end: start
    // 135 with -90 becomes start 45 with sweep 90.
    if (x < 0) {
      start += x;
      sweep = -x;
    }
    arcs.push_back({centre.x, centre.y, GeoDistance(&centre, &seg.p1), Norm360(start), sweep});
  }
  if (!arcs.empty() || straight.size() < 2) {
    for (const auto& l : straight) doc_.lines.push_back({h, {Place(xf, l.p1.x, l.p1.y), Place(xf, l.p2.x, l.p2.y)}});
    // A closed outline made of just two arcs, such as two vertices with bulge 1, becomes one full
    // circle about the first arc's centre.
    if (closed && arcs.size() == 2 && straight.empty()) {
      const tagBPOINT c = Place(xf, arcs[0].cx, arcs[0].cy);
      AddArc({h, {c.x, c.y, arcs[0].r * std::fabs(xf.sx), 0, 360}}, xf);
      return;
    }
    for (const auto& a : arcs) {
      const tagBPOINT c = Place(xf, a.cx, a.cy);
      PvCirc rec{h, {c.x, c.y, a.r * std::fabs(xf.sx), a.start, a.sweep}};
      PvMirrorArc(&rec.arc.start, rec.arc.sweep, xf.sx, xf.sy);
      AddArc(rec, xf);
    }
    return;
  }
  // With straight segments alone the outline stays one polyline. A closed outline of 4 vertices
  // gives 5 points, as the last segment ends on the first vertex.
  std::vector<tagBPOINT> out;
  out.reserve(straight.size() + 1);
  out.push_back(Place(xf, straight[0].p1.x, straight[0].p1.y));
  for (const auto& l : straight) out.push_back(Place(xf, l.p2.x, l.p2.y));
  doc_.AppendPolylinePoints(h, out.data(), out.size());
}

// A HATCH as the drawing program reads it (its boundary parser, and the
// hatches it takes: solid fills and one or two families of continuous
// lines at right angles; others are left out there and here).  The
// boundary loops are drawn as closed polylines, as the program draws a
// hatch's outline; the pattern lines are laid out through the outline's
// first vertex, as the program lays them, and cut at the loops.
bool DxfPreview::ParseHatch(tv::DxfHatchShape* shape) const {
  std::vector<tv::DxfNumberGroup> numbers;
  double extrusion[3] = {0.0, 0.0, 1.0};
  for (const Grp& g : obj_) {
    if (g.code == 210 || g.code == 220 || g.code == 230) {
      if (std::isfinite(g.num)) extrusion[(g.code - 210) / 10] = g.num;
      continue;
    }
    if (g.code < 10 || g.code > 99) continue;
    tv::DxfNumberGroup n;
    n.code = g.code;
    n.real = g.num;
    // The limit keeps the cast defined where long has 32 bits; larger values are passed as 0.
    n.integer = std::fabs(g.num) < 2147483647.0 ? static_cast<long>(g.num) : 0;
    numbers.push_back(n);
  }
  return tv::DxfParseHatchNumbers(numbers, extrusion, shape);
}

// First turns the loops into point lists and only then adds anything to the document, so a hatch
// rejected on the way leaves no trace.
void DxfPreview::AddHatch(const PvHead& h, const Xf& xf) {
  tv::DxfHatchShape shape;
  if (!ParseHatch(&shape)) return;
  if (!shape.solid && tv::DxfHatchKind(shape.families) < 0) return;

  // The loops in drawing coordinates, arcs as chords of at most 10 degrees.
  std::vector<std::vector<tagBPOINT>> loops;
  for (const auto& loop : shape.loops) {
    std::vector<tagBPOINT> pts;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
      const tv::DxfHatchVertex& a = loop[i];
      const tv::DxfHatchVertex& b = loop[(i + 1) % n];
      pts.push_back(Place(xf, a.x, a.y));
      const double chord = std::hypot(b.x - a.x, b.y - a.y);
      if (!std::isfinite(a.bulge) || std::fabs(a.bulge) < 1e-9 || !(chord > 0)) continue;
      const double theta = 4.0 * std::atan(a.bulge);  // included angle, signed
      const double d = chord / 2 / std::tan(theta / 2);  // centre left of the chord
      const double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
      const double cx = (a.x + b.x) / 2 - uy * d, cy = (a.y + b.y) / 2 + ux * d;
      const double r = std::hypot(a.x - cx, a.y - cy);
      const double start = std::atan2(a.y - cy, a.x - cx);
      // An arc of 45 degrees gets ceil(4.5) = 5 steps, which adds 4 points between its ends. The
      // arc's end point comes from the next vertex. Points are computed before placing, so uneven
      // scales bend the arc correctly.
      const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(theta) / (10 * kDegToRad))), 1, 72);
      for (int k = 1; k < steps; ++k) {
        const double t = start + theta * k / steps;
        pts.push_back(Place(xf, cx + r * std::cos(t), cy + r * std::sin(t)));
      }
    }
    for (const tagBPOINT& p : pts)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    if (pts.size() >= 2) loops.push_back(std::move(pts));
  }
  if (loops.empty()) return;
  for (const auto& pts : loops) {
    std::vector<tagBPOINT> closed = pts;
    closed.push_back(pts.front());
    doc_.AppendPolylinePoints(h, closed.data(), closed.size());
  }
  if (shape.solid) {
    // One polygon: the outer loop, then each hole reached from and left
    // back to the outer loop's first vertex.
    PvPoly fill{h, {}};
    const std::vector<tagBPOINT>& outer = loops.front();
    fill.points = outer;
    fill.points.push_back(outer.front());
    // For an outer loop a0 a1 a2 and a hole h0 h1 h2 the points run a0 a1 a2 a0 h0 h1 h2 h0 a0.
    // The way in and the way back cover each other and enclose no area.
    for (std::size_t k = 1; k < loops.size(); ++k) {
      fill.points.insert(fill.points.end(), loops[k].begin(), loops[k].end());
      fill.points.push_back(loops[k].front());
      fill.points.push_back(outer.front());
    }
    doc_.fills.push_back(std::move(fill));
    return;
  }

  std::vector<tagBLINE> edges;
  for (const auto& pts : loops)
    for (std::size_t i = 0; i < pts.size(); ++i) edges.push_back({pts[i], pts[(i + 1) % pts.size()]});
  const tagBPOINT ref = loops.front().front();
  Xf turn = xf;
  // Directions and line offsets must be scaled and turned but not moved.
  turn.ox = turn.oy = 0;
  for (const tv::DxfHatchFamily& f : shape.families) {
    if (Full()) return;
    const double a = f.angle * kDegToRad;
    const tagBPOINT dir = Place(turn, std::cos(a), std::sin(a));
    const tagBPOINT off = Place(turn, f.dx, f.dy);
    const double len = std::hypot(dir.x, dir.y);
    if (!(len > 0)) continue;
    const double ux = dir.x / len, uy = dir.y / len;
    // The cross product with the unit direction gives the distance across the lines: direction
    // (1,0) and offset (0,3) give 3, and with sy 2 the offset becomes (0,6) and the distance 6.
    const double pitch = std::fabs(ux * off.y - uy * off.x);
    if (!(pitch > 0) || !std::isfinite(pitch)) continue;
    // u along the lines, v across them, from the reference point.
    const GeoHatchFrame frame{ref, ux, uy};
    double vmin = 0, vmax = 0;
    GeoHatchSpan(frame, edges, &vmin, &vmax);
    // Lines lie at whole multiples of the pitch from the reference point. A span from -1 to 10
    // with pitch 3 gives k from 0 to 3, so lines at 0, 3, 6 and 9.
    const double k0 = std::ceil(vmin / pitch), k1 = std::floor(vmax / pitch);
    // Far too many lines for a preview: the outline stands alone.
    if (!(k1 - k0 < 100000)) continue;
    std::vector<double> us;
    for (double k = k0; k <= k1 && !Full(); k += 1) {
      const double v = k * pitch;
      GeoHatchCrossings(frame, edges, v, &us);
      // Crossings are taken in pairs, from entering the area to leaving it, which leaves holes and
      // islands blank. Pairs closer than 1e-9 would give no visible line.
      for (std::size_t q = 0; q + 1 < us.size(); q += 2) {
        if (us[q + 1] - us[q] < 1e-9) continue;
        doc_.lines.push_back({h, {frame.At(us[q], v), frame.At(us[q + 1], v)}});
        // Counted here because one hatch can produce very many lines.
        ++objects_;
      }
    }
  }
}

// Draws a stored block once with the given placement. A block nested too deeply, one that contains
// itself, or one met when the object limit is reached is left out and recorded in leftOut_.
void DxfPreview::Replay(int block, const Xf& xf, const BlockCtx& ctx, int depth) {
  if (block < 0) return;
  if (depth >= kMaxReplayDepth || replaying_.count(block) || Full()) {
    leftOut_ = true;
    return;
  }
  ++objects_;
  const std::vector<Grp>* saveReplay = replay_;
  const std::size_t savePos = replayPos_;
  // The nested ReadEntities overwrites cur_ and obj_. The outer loop still needs its own
  // look-ahead group, and an INSERT array calls Replay several times.
  const Grp saveCur = cur_;
  const std::vector<Grp> saveObj = obj_;
  replaying_.insert(block);
  replay_ = &blocks_[block].groups;
  replayPos_ = 0;
  Advance();
  ReadEntities(xf, &ctx, depth + 1);
  // Taken out again so that the same block can be drawn by the next insertion.
  replaying_.erase(block);
  replay_ = saveReplay;
  replayPos_ = savePos;
  cur_ = saveCur;
  obj_ = saveObj;
}

// Expects cur_ to be the group 0 of the first object and returns at a section word, at the end of
// the source or when the limit is reached. Within the switch a break drops the current entity when
// a required group is missing.
void DxfPreview::ReadEntities(const Xf& xf, const BlockCtx* ctx, int depth) {
  // Text can't be stretched unevenly here, so the smaller of the two scales sets its height.
  const double minScale = std::min(std::fabs(xf.sx), std::fabs(xf.sy));
  for (;;) {
    if (doc_.useShellImage || Full()) return;
    const int kw = Lookup(cur_.text, kObjectWords);
    if (kw == kEof || kw == kSection || kw == kEndsec) return;
    // A VERTEX or SEQEND that arrives here belongs to a POLYLINE that was skipped, so it is
    // skipped as well.
    if (kw == kUnknown || kw == kShape || kw == kVertex || kw == kSeqend || kw == kBlock ||
        kw == kEndblk) {
      CollectObject();
      continue;
    }
    CollectObject();
    ++objects_;
    int color = 7, lt = 0, layer = 0;
    if (Attributes(ctx, &color, &lt, &layer) < 0) {
      // A skipped POLYLINE leaves its vertices to the loop.
      continue;
    }
    PvHead h;
    h.layer = -1;
    h.style = static_cast<std::uint8_t>(std::clamp(lt, 0, 14));
    h.color = static_cast<std::uint8_t>(DxfColorToPalette(color));
    double p[2], q[2];
    switch (kw) {
      case kLine:
      case k3dLine:
        if (FindPoint(10, p) && FindPoint(11, q))
          doc_.lines.push_back({h, {Place(xf, p[0], p[1]), Place(xf, q[0], q[1])}});
        break;
      case kCircle:
      case kArc: {
        double r;
        if (!FindPoint(10, p) || !FindNum(40, &r)) break;
        const tagBPOINT c = Place(xf, p[0], p[1]);
        PvCirc rec{h, {c.x, c.y, r * std::fabs(xf.sx), 0, 360}};
        if (kw == kArc) {
          double s, e;
          if (!FindNum(50, &s) || !FindNum(51, &e)) break;
          s = Norm360(s);
          e = Norm360(e);
          rec.arc.start = s;
          // Arcs run counterclockwise from start to end: 350 to 10 gives 10 + 360 - 350 = 20
          // degrees, and equal angles give a full circle.
          rec.arc.sweep = e > s ? e - s : e + 360 - s;
          PvMirrorArc(&rec.arc.start, rec.arc.sweep, xf.sx, xf.sy);
        }
        AddArc(rec, xf);
        break;
      }
      case kTrace:
      case kSolid:
      case k3dFace: {
        tagBPOINT c[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
          ok = FindPoint(10 + i, p);
          if (ok) c[i] = Place(xf, p[0], p[1]);
        }
        if (!ok) break;
        // A trace is reduced to its centre line, from the middle of its first edge to the middle
        // of the opposite one.
        if (kw == kTrace) {
          doc_.lines.push_back({h, {{(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2},
                                    {(c[2].x + c[3].x) / 2, (c[2].y + c[3].y) / 2}}});
          break;
        }
        int hidden = 0;
        if (kw == k3dFace) FindInt(70, &hidden);
        // A repeated fourth corner means a triangle.
        if (GeoPointsEqual(&c[2], &c[3])) {
          const int e[3][2] = {{0, 1}, {1, 2}, {2, 0}};
          for (int i = 0; i < 3; ++i)
            if (!(hidden & (1 << i))) doc_.lines.push_back({h, {c[e[i][0]], c[e[i][1]]}});
          break;
        }
        // SOLID lists its corners in zigzag order, for example (0,0), (1,0), (0,1), (1,1).
        // Swapping the last two makes them run around the outline.
        if (kw == kSolid) std::swap(c[2], c[3]);
        for (int i = 0; i < 4; ++i)
          if (!(hidden & (1 << i))) doc_.lines.push_back({h, {c[i], c[(i + 1) % 4]}});
        break;
      }
      case kText:
      case kAttrib: {
        double height;
        if (!FindPoint(10, p) || !FindNum(40, &height)) break;
        double angle = 0;
        FindNum(50, &angle);
        angle += xf.angle;
        const int dir = TextDirection(&angle);
        const std::string* text = FindStr(1);
        if (!text) break;
        const int fmt = TextFormat(height, minScale, dir);
        if (fmt < 0) break;
        PvText t;
        // For texts the style byte of the head holds the text format index, not a line type.
        t.head = {-1, static_cast<std::uint8_t>(fmt), h.color};
        t.pos = Place(xf, p[0], p[1]);
        t.angle = angle;
        t.text = *text;
        t.hAlign = kPvLeft;
        t.vAlign = dir == 3 ? kPvMiddle : kPvBottom;
        AddText(std::move(t));
        break;
      }
      case kMtext: {
        double height;
        int attach;
        if (!FindPoint(10, p) || !FindNum(40, &height) || !FindInt(71, &attach)) break;
        double angle = 0, r50;
        // The rotation of an MTEXT is taken as radians, unlike that of TEXT. Without it the
        // direction vector 11/21 is used, so (0,1) gives 90 degrees.
        if (FindNum(50, &r50)) angle = Norm360(r50 / kDegToRad);
        else if (FindPoint(11, q)) angle = std::atan2(q[1], q[0]) / kDegToRad;
        angle += xf.angle;
        int flow = 0, dir = 0;
        FindInt(72, &flow);
        if (flow == 3) angle -= 90.0;
        else if (flow == 7) dir = TextDirection(&angle);
        std::string text;
        // Long texts come in pieces, groups 3 first and the last piece in group 1, which ends the
        // search.
        for (const auto& g : obj_) {
          if (g.code == 3) text += g.text;
          if (g.code == 1) {
            text += g.text;
            break;
          }
        }
        const int breaks = DxfStripMtextCodes(text);
        if (text.empty()) break;
        const int fmt = TextFormat(height, minScale, dir);
        if (fmt < 0) break;
        PvText t;
        t.head = {-1, static_cast<std::uint8_t>(fmt), h.color};
        t.pos = Place(xf, p[0], p[1]);
        t.angle = angle;
        t.text = std::move(text);
        // The attachment point counts from 1, the helpers from 0.
        t.hAlign = PvAttachHAlign(attach - 1);
        t.vAlign = PvAttachVAlign(attach - 1);
        t.lineSpacing = breaks > 0 ? 0 : -1;
        AddText(std::move(t));
        break;
      }
      case kMline:
      case kLeader:
      case kSpline: {
        std::vector<tagBPOINT> pts;
        bool closed = false;
        if (kw == kMline) {
          int flags, count;
          if (!FindInt(71, &flags) || !FindInt(72, &count)) break;
          pts = Points(11);
          // Fewer points than announced drop the object, and surplus ones are cut. The same rule
          // holds for leaders, splines and light polylines.
          if (static_cast<int>(pts.size()) < count) break;
          pts.resize(std::max(count, 0));
          closed = flags == 3;
        } else if (kw == kLeader) {
          int count;
          if (!FindInt(76, &count)) break;
          pts = Points(10);
          if (static_cast<int>(pts.size()) < count) break;
          pts.resize(std::max(count, 0));
          double ext;
          if (pts.size() >= 2 && FindNum(41, &ext)) {
            tagBPOINT& a = pts[pts.size() - 2];
            tagBPOINT& b = pts.back();
            const double len = GeoDistance(&a, &b);
            // Lengthens the last segment by ext along its own direction: from (0,0) to (3,4) with
            // ext 5 the end moves to (6,8).
            if (len > 0) b = {b.x + (b.x - a.x) / len * ext, b.y + (b.y - a.y) / len * ext};
          }
        } else {
          int flags, fit = 0, ctrl;
          if (!FindInt(70, &flags)) break;
          // Fit points lie on the curve and are preferred; otherwise the control points are used.
          // Either way the preview joins them with straight lines.
          if (FindInt(74, &fit) && fit != 0) {
            pts = Points(11);
            if (static_cast<int>(pts.size()) < fit) break;
            pts.resize(std::max(fit, 0));
          } else {
            if (!FindInt(73, &ctrl)) break;
            pts = Points(10);
            if (static_cast<int>(pts.size()) < ctrl) break;
            pts.resize(std::max(ctrl, 0));
          }
        }
        for (auto& pt : pts) pt = Place(xf, pt.x, pt.y);
        for (std::size_t i = 1; i < pts.size(); ++i) doc_.lines.push_back({h, {pts[i - 1], pts[i]}});
        if (closed && pts.size() > 1) doc_.lines.push_back({h, {pts.back(), pts.front()}});
        break;
      }
      case kInsert: {
        if (!FindPoint(10, p)) break;
        double zs = 1, v;
        FindNum(43, &zs);
        // A negative Z scale is treated as a mirrored view: the x position and x scale change sign
        // and the rotation runs the other way, so 30 degrees becomes 330.
        if (zs < 0) p[0] = -p[0];
        const tagBPOINT o = Place(xf, p[0], p[1]);
        // Scales multiply and angles add up through nested insertions, while the origin is
        // replaced by the insertion point already placed in the drawing.
        Xf child = xf;
        child.ox = o.x;
        child.oy = o.y;
        if (FindNum(41, &v)) child.sx *= v;
        if (FindNum(42, &v)) child.sy *= v;
        if (FindNum(50, &v)) child.angle += v;
        if (zs < 0) {
          child.sx = -child.sx;
          child.angle = 360 - child.angle;
        }
        int cols = 1, rows = 1;
        FindInt(70, &cols);
        FindInt(71, &rows);
        // Missing, zero or negative counts still draw one copy.
        cols = std::clamp(cols, 1, 10000);
        rows = std::clamp(rows, 1, 10000);
        double cs = 0, rs = 0;
        FindNum(44, &cs);
        FindNum(45, &rs);
        // The spacing is scaled like the block and stepped along its rotated axes: at 90 degrees a
        // column spacing of 10 moves by (0,10) and a row spacing of 5 by (-5,0).
        cs *= child.sx;
        rs *= child.sy;
        const std::string* name = FindStr(2);
        const int block = name ? FindBlock(*name) : -1;
        if (block < 0) break;
        const BlockCtx bc{block, color, lt, layer};
        const double a = child.angle * kDegToRad, ca = std::cos(a), sa = std::sin(a);
        tagBPOINT rowStart = o;
        for (int r = 0; r < rows && !doc_.useShellImage && !Full(); ++r) {
          tagBPOINT at = rowStart;
          for (int c = 0; c < cols && !doc_.useShellImage && !Full(); ++c) {
            child.ox = at.x;
            child.oy = at.y;
            Replay(block, child, bc, depth);
            at.x += cs * ca;
            at.y += cs * sa;
          }
          rowStart = {rowStart.x - rs * sa, rowStart.y + rs * ca};
        }
        break;
      }
      case kDimension: {
        const std::string* name = FindStr(2);
        const int block = name ? FindBlock(*name) : -1;
        if (block < 0) break;
        Xf child = xf;
        // The dimension's picture is the block it names. Without an insertion point 12/22 the
        // block goes to the origin of the current placement.
        const tagBPOINT o = FindPoint(12, p) ? Place(xf, p[0], p[1]) : Place(xf, 0, 0);
        child.ox = o.x;
        child.oy = o.y;
        Replay(block, child, {block, color, lt, layer}, depth);
        break;
      }
      case kEllipse: {
        double ratio, s, e;
        if (!FindPoint(10, p) || !FindPoint(11, q) || !FindNum(40, &ratio) || !FindNum(41, &s) ||
            !FindNum(42, &e))
          break;
        const tagBPOINT c = Place(xf, p[0], p[1]);
        // The axis is a vector from the centre, so it is placed without the origin; its placed
        // length is the radius and its direction the tilt.
        Xf noOrigin = xf;
        noOrigin.ox = noOrigin.oy = 0;
        const tagBPOINT axis = Place(noOrigin, q[0], q[1]);
        const tagBPOINT end{c.x + axis.x, c.y + axis.y};
        PvArcEnd a;
        a.head = h;
        a.cx = c.x;
        a.cy = c.y;
        a.r = GeoDistance(&c, &end);
        const double tilt = GeoAngleTo360(&c, &end);
        a.start = Norm360(s / kDegToRad);
        // From 315 to 45 degrees the difference is -270 and becomes 90. A full ellipse written
        // with rounded radians is snapped to exactly 360.
        double sweep = e / kDegToRad - a.start;
        if (std::fabs(sweep - 360) < 0.001) sweep = 360;
        else if (sweep < 0) sweep += 360;
        a.end = a.start + sweep;
        const double rr = xf.sx != 0 ? std::fabs(xf.sy / xf.sx) : 1;
        doc_.AddEllipsePolyline(a, rr * ratio, tilt);
        break;
      }
      case kPolyline: {
        int flags = 0;
        FindInt(70, &flags);
        std::vector<tagBPOINT> pts;
        std::vector<double> bulges;
        std::vector<char> has;
        // The vertices follow as objects of their own and overwrite obj_, so the flags and the
        // head h had to be taken from the POLYLINE before. A vertex without a point is ignored.
        while (cur_.text == "VERTEX") {
          CollectObject();
          if (!FindPoint(10, p)) continue;
          double b = 0;
          const bool hb = FindNum(42, &b);
          pts.push_back({p[0], p[1]});
          bulges.push_back(b);
          has.push_back(hb);
        }
        if (cur_.text == "SEQEND") CollectObject();
        if (pts.empty()) break;
        AddPolyline(h, pts, bulges, has, flags & 1, xf);
        break;
      }
      case kHatch:
        AddHatch(h, xf);
        break;
      case kLwpolyline: {
        int count, flags = 0;
        if (!FindInt(90, &count)) break;
        FindInt(70, &flags);
        std::vector<tagBPOINT> pts;
        std::vector<double> bulges;
        std::vector<char> has;
        for (std::size_t i = 0; i < obj_.size(); ++i) {
          if (obj_[i].code != 10) continue;
          // The y value must follow its x directly. A bulge counts for this vertex when it stands
          // before the next x.
          if (i + 1 >= obj_.size() || obj_[i + 1].code != 20) continue;
          pts.push_back({obj_[i].num, obj_[i + 1].num});
          double b = 0;
          bool hb = false;
          for (std::size_t j = i + 2; j < obj_.size() && obj_[j].code != 10; ++j)
            if (obj_[j].code == 42) {
              b = obj_[j].num;
              hb = true;
              break;
            }
          bulges.push_back(b);
          has.push_back(hb);
        }
        if (count <= 0 || static_cast<int>(pts.size()) < count) break;
        // The three vectors are cut together, since AddPolyline indexes them in parallel.
        pts.resize(count);
        bulges.resize(count);
        has.resize(count);
        AddPolyline(h, pts, bulges, has, flags & 1, xf);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// The bytes are needed only during the call. Data that ended early takes precedence over parts
// left out, and empty input is not reported as cut short.
bool ReadDxfPreviewBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size) {
  DxfPreview r(doc, data, size);
  r.Run();
  if (r.ranOut_ && size > 0) doc.shortfall = PvShortfall::CutShort;
  else if (r.leftOut_) doc.shortfall = PvShortfall::PartsLeftOut;
  return true;
}

// False is returned only when the file can't be read. A file that is too large still counts as
// handled: the document is marked to use the shell's image instead.
bool ReadDxfPreview(PvDoc& doc, const std::filesystem::path& path, std::string* message) {
  // Read up to the "EOF" group only, and never more than a preview holds.
  std::string bytes;
  switch (cw::ReadRegularFile(path, kPvMaxInputBytes, &bytes, cw::DxfEndSeen)) {
    case cw::ReadEnd::Failed:
      if (message) *message = "cannot open";
      return false;
    case cw::ReadEnd::TooLarge:
      doc.shortfall = PvShortfall::TooLarge;
      doc.useShellImage = true;
      return true;
    default:
      break;
  }
  return ReadDxfPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace lm
