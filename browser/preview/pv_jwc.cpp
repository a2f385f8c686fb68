// Jw_cad's older drawings (".jwc") and symbols (".jwk") in the preview:
// text header blocks of 200 bytes, then single-precision records.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/preview/pv_byte_reader.h"
#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/jwc/jwc_format.h"
#include "common/geometry/paper.h"
#include "platform/regular_file.h"

namespace lm {

namespace {

// Folds an angle into 0 up to but not including 360, so -90 gives 270. The last test is needed
// because a tiny negative value plus 360 can round to exactly 360.
double Norm360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a >= 360.0 ? 0 : a;
}

// Takes the four bytes as a float's bit pattern. Infinities and NaN become 0, so the geometry
// built from records starts from finite numbers.
float F32(PvByteReader& in) {
  const std::uint32_t v = in.U32();
  float f;
  std::memcpy(&f, &v, 4);
  return std::isfinite(f) ? f : 0.0f;
}

// Cuts a fixed-width text column at its first NUL, then strips the blanks that pad it.
std::string Field(const std::string& block, std::size_t from, std::size_t n) {
  std::string s = block.substr(from, n);
  s.resize(std::strlen(s.c_str()));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// "hhhh:llll" as a 32-bit value.
bool HexPair(const std::string& s, std::uint32_t* out) {
  // Only a missing colon is refused; a half without hex digits counts as 0. "0001:0010" gives
  // 0x00010010.
  const auto colon = s.find(':');
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  const unsigned long hi = std::strtoul(s.substr(0, colon).c_str(), &end, 16);
  const unsigned long lo = std::strtoul(s.substr(colon + 1).c_str(), &end, 16);
  *out = static_cast<std::uint32_t>(((hi & 0xFFFF) << 16) | (lo & 0xFFFF));
  return true;
}

// A text record waiting for its string. Dropped texts stay in the list until the end of Body,
// because strings are matched to records by position.
struct JwcText {
  PvText text;
  std::uint32_t offset = 0;
  bool drop = false;
};

// Decodes one file in a single Run: the text blocks give counts, scale and unit, then Body reads
// lines, arcs and texts in file order and the strings last. Lines and arcs go straight into the
// document, while texts wait in texts_ for their strings.
class JwcReader {
 public:
  JwcReader(PvDoc& doc, const std::uint8_t* data, std::size_t size)
      : doc_(doc), data_(data), size_(size), in_(data, size) {}

  bool Run() {
    static constexpr ColorRef kColors[8] = {0xcccccc, 0xffff00, 0xffffff, 0x00ff00,
                                            0x00ffff, 0xff00ff, 0xff0000, 0xcccccc};
    for (int i = 0; i < 8; ++i) doc_.colors[i] = kColors[i];
    doc_.colorMode = 8;
    doc_.ReplaceBackgroundColours(7);
    const std::string head = in_.Bytes(200);
    if (head.rfind("jw_cad(c)data", 0) == 0) {
      symbol_ = false;
      wide_ = head[22] == 'f';
      const std::string title = Field(head, 40, 32), comment = Field(head, 72, 32);
      if (!title.empty()) doc_.info1 = title;
      if (!comment.empty()) doc_.info2 = comment;
    } else if (head.rfind("jw_cad(c)sym", 0) == 0) {
      symbol_ = true;
    } else {
      return false;
    }
    std::string params = in_.Bytes(200);
    params.resize(std::strlen(params.c_str()));
    // Zeroed, so a count the scan doesn't reach reads as 0 records.
    double v[31] = {};
    if (symbol_) {
      const int n = tv::jwc::JwcScanFields(params.c_str(), params.size(), "ddddfffff", v);
      if (n >= 9) doc_.scale = v[8];
      nLines_ = static_cast<int>(v[0]);
      nArcs_ = static_cast<int>(v[1]);
      nPoints_ = static_cast<int>(v[2]);
      nTexts_ = static_cast<int>(v[3]);
      doc_.AddDefaultTextFormats();
      unit_ = 1;
      return Body();
    }
    const int n = tv::jwc::JwcScanFields(params.c_str(), params.size(),
                                    "dddddddddfddddffffdddddddfffffd", v);
    nLines_ = static_cast<int>(v[0]);
    nArcs_ = static_cast<int>(v[1]);
    nTexts_ = static_cast<int>(v[2]);
    if (n >= 10) doc_.scale = v[9];
    int paper = static_cast<int>(v[11]);
    if (paper > 7) paper += 12;
    doc_.paper = paper;
    PaperGetSize(paper, &doc_.extent);
    doc_.home = doc_.extent;
    // The last of the 31 fields is the sheet width in file units, and unit_ turns those into paper
    // units: paper 1036 wide over 518 gives 2. The negated test also catches NaN.
    double sheet = n >= 31 ? v[30] : 518;
    if (!(sheet > 0)) sheet = 518;
    unit_ = doc_.extent.p2.x / sheet;
    in_.Skip(200);
    std::string area = in_.Bytes(200);
    area.resize(std::strlen(area.c_str()));
    // The block holds the start and end of the string area as two hex pairs joined by a comma, up
    // to the first blank. It matters only when there are texts.
    if (nTexts_ != 0) {
      area = area.substr(0, area.find(' '));
      const auto comma = area.find(',');
      if (comma == std::string::npos || !HexPair(area.substr(0, comma), &areaStart_) ||
          !HexPair(area.substr(comma + 1), &areaEnd_))
        return false;
    }
    return Body();
  }

 private:
  tagBPOINT Scaled(float x, float y) const {
    const float s = static_cast<float>(unit_);
    return {static_cast<double>(x * s), static_cast<double>(y * s)};
  }

  bool Body() {
    // Refused before headerRead_ is set, so bad counts end in the shell image and not in a preview
    // marked as cut short.
    if (nLines_ < 0 || nArcs_ < 0 || nTexts_ < 0 || nPoints_ < 0) return false;
    headerRead_ = true;
    if (symbol_) {
      Seek(400);
      doc_.showGroup.fill(1);
      doc_.showLayer.fill(1);
      Lines();
      Arcs();
      // Throwing here keeps the lines and arcs already stored, and stops the point skip and text
      // reading from running on leftover bytes.
      if (cutShort_) throw PvReadError("cut short");
      in_.Skip(static_cast<std::size_t>(nPoints_) * 12);
      Texts();
      if (cutShort_) throw PvReadError("cut short");
      SymbolStrings();
    } else {
      Seek(1709);
      std::uint16_t kinds[4][11];
      for (auto& row : kinds)
        for (auto& k : row) k = in_.U16();
      // Columns 1 to 10 are the text kinds. Row 0 holds the colour in its low byte; rows 1 to 3
      // hold width, height and spacing in tenths, so 25 means 2.5.
      for (int i = 0; i < 11; ++i) kindColor_[i] = kinds[0][i] & 0xFF;
      doc_.textFmts.clear();
      for (int k = 1; k <= 10; ++k) {
        PvTextFmt f;
        f.number = (kinds[2][k] == 0 && k != 1) ? -1 : 1;
        f.width = kinds[1][k] / 10.0;
        f.height = kinds[2][k] / 10.0;
        f.spacing = kinds[3][k] / 10.0;
        doc_.textFmts.push_back(f);
      }
      // Formats 10 to 19 repeat 0 to 9 with direction 3; Texts picks them by adding 10 to the
      // style. Each is copied out first because push_back may move the vector's storage.
      for (int k = 0; k < 10; ++k) {
        PvTextFmt f = doc_.textFmts[k];
        f.direction = 3;
        doc_.textFmts.push_back(f);
      }
      in_.Skip(wide_ ? 64 : 32);
      in_.Skip(16 + 256);
      for (auto& g : doc_.showGroup) g = in_.U8() != 0;
      for (auto& l : doc_.showLayer) l = in_.U8() != 0;
      in_.Skip(16);
      Lines();
      Arcs();
      Texts();
      if (cutShort_) throw PvReadError("cut short");
      DrawingStrings();
    }
    // Reached only when nothing threw, so a file cut short shows no texts.
    for (auto& t : texts_)
      if (!t.drop) doc_.texts.push_back(std::move(t.text));
    return true;
  }

  // How many of count records of size bytes are there; marks the file cut
  // short when fewer (the caller throws once it took them).
  int Available(int count, std::size_t size) {
    // With 100 bytes left and 10 records of 22 bytes wanted, 4 are returned. The cast relies on
    // Body having refused negative counts.
    const std::uint64_t there = in_.Left() / size;
    if (static_cast<std::uint64_t>(count) <= there) return count;
    cutShort_ = true;
    return static_cast<int>(there);
  }

 public:
  bool headerRead_ = false;  // the records began
  bool cutShort_ = false;  // the file ends before its records do

 private:
  void Seek(std::size_t pos) {
    // A position right at the end is allowed and leaves an empty reader.
    if (pos > size_) throw PvReadError("seek");
    in_ = PvByteReader(data_ + pos, size_ - pos);
    base_ = pos;
  }

  void Lines() {
    // Of a file cut short, the records that are there are shown.
    const int n = Available(nLines_, 22);
    for (int i = 0; i < n; ++i) {
      const float x1 = F32(in_), y1 = F32(in_), x2 = F32(in_), y2 = F32(in_);
      const int style = in_.U8(), color = in_.U8(), layer = in_.U8();
      in_.Skip(3);
      // Tested after the whole 22-byte record is consumed, so a skipped line leaves the reader at
      // the next record.
      const int lt = JwLineTypeToPreview(style, symbol_);
      if (lt < 0) continue;
      const tagBPOINT a = Scaled(x1, y1), b = Scaled(x2, y2);
      if (GeoPointsEqual(&a, &b)) continue;
      doc_.lines.push_back({{static_cast<std::int16_t>(layer), static_cast<std::uint8_t>(lt),
                             static_cast<std::uint8_t>(color)},
                            {a, b}});
    }
  }

  void Arcs() {
    // Of a file cut short, the records that are there are shown.
    const int n = Available(nArcs_, 32);
    for (int i = 0; i < n; ++i) {
      const float cx = F32(in_), cy = F32(in_), r = F32(in_);
      const int flat = in_.U16();
      const std::uint32_t sw = in_.U32(), ew = in_.U32(), tw = in_.U32();
      const int style = in_.U8(), color = in_.U8(), layer = in_.U8();
      in_.Skip(3);
      const int lt = JwLineTypeToPreview(style, symbol_);
      if (lt < 0) continue;
      const double radius = static_cast<double>(r * static_cast<float>(unit_));
      // Written as a negation so that a NaN radius is skipped along with those below 0.001.
      if (!(radius >= 0.001)) continue;
      const tagBPOINT c = Scaled(cx, cy);
      const PvHead h{static_cast<std::int16_t>(layer), static_cast<std::uint8_t>(lt),
                     static_cast<std::uint8_t>(color)};
      // Angles are degrees in 16.16 fixed point: 5898240 / 65536 is 90.
      const double tilt = tw / 65536.0;
      // The flattening is in ten-thousandths, so 10000 is a true circle and 5000 goes on as the
      // ratio 0.5.
      if (flat == 10000) {
        double start = 0, sweep = 360;
        if (sw != ew) {
          start = Norm360(sw / 65536.0);
          // Taken before the tilt, which turns the start but not the length. From 350 to 10 the
          // difference is -340, which folds to 20. A record from 0 to 360 folds to 0 and is
          // handled as a full circle below.
          sweep = Norm360(ew / 65536.0 - start);
          if (tilt != 0) start = Norm360(start + tilt);
          if (sweep == 0 || sweep > 360 - 0.001) {
            start = 0;
            sweep = 360;
          } else if (sweep < 0.001) {
            continue;
          }
        }
        doc_.circs.push_back({h, {c.x, c.y, radius, start, sweep}});
      } else {
        PvArcEnd a;
        a.head = h;
        a.cx = c.x;
        a.cy = c.y;
        a.r = radius;
        a.start = Norm360(sw / 65536.0);
        a.end = ew / 65536.0;
        // An end of exactly 360 is kept, so an ellipse from 0 to 360 doesn't collapse to 0 to 0.
        if (a.end > 360) a.end = Norm360(a.end);
        doc_.AddEllipsePolyline(a, flat / 10000.0, tilt);
      }
    }
  }

  void Texts() {
    // Of a file cut short, the records that are there are shown.
    const int n = Available(nTexts_, 24);
    for (int i = 0; i < n; ++i) {
      const float x1 = F32(in_), y1 = F32(in_), x2 = F32(in_), y2 = F32(in_);
      std::uint32_t offset = in_.U32();
      const int kind = in_.U8(), layer = in_.U8(), flags = in_.U8();
      in_.Skip(1);
      JwcText t;
      const tagBPOINT a = Scaled(x1, y1), b = Scaled(x2, y2);
      // The kind comes straight from the file, so it is checked before it indexes the 11 entries.
      const int color = kind <= 10 ? kindColor_[kind] : 7;
      if (symbol_) {
        // Symbol texts: the default formats, colour by kind.
        t.drop = kind == 0 || kind > 10;
      } else {
        t.drop = kind == 0 || kind > 10 || color == 7;
      }
      t.text.head.layer = static_cast<std::int16_t>(layer);
      // Symbols colour by pairs of kinds: 1 and 2 give 1, 9 and 10 give 5.
      t.text.head.color = static_cast<std::uint8_t>(symbol_ ? (kind + 1) / 2 : color);
      // The style is a zero-based index into the formats: kind 3 gives 2, or 12 with flag 0x20.
      t.text.head.style = static_cast<std::uint8_t>(
          kind >= 1 && kind <= 10 ? kind - 1 + ((flags & 0x20) ? 10 : 0) : 0);
      t.text.pos = a;
      // The second point serves only to give the direction of the text.
      t.text.angle = std::atan2(b.y - a.y, b.x - a.x) * 57.29577951471995;
      t.text.hAlign = kPvLeft;
      t.text.vAlign = kPvBottom;
      t.text.lineSpacing = -1;
      if (offset > areaStart_) offset -= areaStart_;
      t.offset = offset;
      texts_.push_back(std::move(t));
    }
  }

  // Strings lie back to back in record order, and each ends where the next text's offset begins.
  // Later offsets 6 and 15 in an area of 20 bytes give lengths 6, 9 and 5.
  void DrawingStrings() {
    if (areaEnd_ == areaStart_) {
      for (auto& t : texts_) t.drop = true;
      return;
    }
    std::uint32_t prev = 0;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      const std::uint32_t next =
          i + 1 < texts_.size() ? texts_[i + 1].offset : areaEnd_ - areaStart_;
      // Signed 64-bit, so offsets that run backwards give a negative length and are refused
      // instead of wrapping to a huge one.
      const std::int64_t len = static_cast<std::int64_t>(next) - prev;
      if (len < 1 || len > 32767) throw PvReadError("string length");
      std::string bytes = in_.Bytes(static_cast<std::size_t>(len));
      // Bytes are consumed and prev moved on for dropped texts too, or the later strings would
      // shift.
      prev = next;
      if (len < 2 || texts_[i].drop) continue;
      // The last byte is taken as the terminator, whatever it holds.
      bytes.back() = '\0';
      bytes.resize(std::strlen(bytes.c_str()));
      texts_[i].text.text = std::move(bytes);
    }
    for (auto& t : texts_)
      if (t.text.text.empty()) t.drop = true;
  }

  // Here strings are NUL-terminated and follow each other in record order, so dropped texts
  // consume theirs as well. One longer than 259 bytes is read to its NUL but stored cut. Once the
  // data runs out, the remaining texts come up empty and are dropped.
  void SymbolStrings() {
    for (auto& t : texts_) {
      std::string s;
      while (in_.Left() > 0) {
        const char c = static_cast<char>(in_.U8());
        if (c == 0) break;
        if (s.size() < 259) s += c;
      }
      t.text.text = std::move(s);
      if (t.text.text.empty()) t.drop = true;
    }
  }

  PvDoc& doc_;
  const std::uint8_t* data_;
  std::size_t size_;
  PvByteReader in_;
  std::size_t base_ = 0;
  bool symbol_ = false, wide_ = false;
  int nLines_ = 0, nArcs_ = 0, nTexts_ = 0, nPoints_ = 0;
  double unit_ = 1;
  // Bounds of the string area; they stay 0 for symbols, whose offsets go unused.
  std::uint32_t areaStart_ = 0, areaEnd_ = 0;
  int kindColor_[11] = {};
  std::vector<JwcText> texts_;
};

}  // namespace

// Run returning false, or a throw before the records began, leaves the document to the shell
// image; a later throw keeps what was read.
void ReadJwcPreviewBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size) {
  JwcReader r(doc, data, size);
  bool ok = false;
  try {
    ok = r.Run();
  } catch (const PvReadError&) {
    // A drawing whose records began shows what was read, marked.
    ok = r.headerRead_;
    if (ok) doc.shortfall = PvShortfall::CutShort;
  }
  if (!ok) {
    doc.useShellImage = true;
    return;
  }
  // For symbols the extent comes from the contents and is then widened to take in the origin: x
  // from 5 to 20 becomes 0 to 20. The size test keeps memcmp within the data.
  if (doc.fileType == 10 || (size >= 12 && std::memcmp(data, "jw_cad(c)sym", 12) == 0)) {
    doc.ComputeExtents();
    tagBLINE& e = doc.extent;
    e.p1.x = std::min(e.p1.x, 0.0);
    e.p1.y = std::min(e.p1.y, 0.0);
    e.p2.x = std::max(e.p2.x, 0.0);
    e.p2.y = std::max(e.p2.y, 0.0);
  }
}

void ReadJwcPreview(PvDoc& doc, const std::filesystem::path& path) {
  // A file larger than a preview reads is refused before it is read.
  std::string bytes;
  // Both failures fall back to the shell image, but only an oversized file also records a
  // shortfall.
  switch (cw::ReadRegularFile(path, kPvMaxInputBytes, &bytes)) {
    case cw::ReadEnd::Failed:
      doc.useShellImage = true;
      return;
    case cw::ReadEnd::TooLarge:
      doc.shortfall = PvShortfall::TooLarge;
      doc.useShellImage = true;
      return;
    default:
      break;
  }
  ReadJwcPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace lm
