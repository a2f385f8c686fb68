/*
 * Builds an enhanced metafile in memory from drawing calls, and checks and replays such a file.
 * Each drawing call packs its values into a record, which Add appends to one body buffer and
 * counts; shapes also widen a shared bounding box. Finish must come last, because the header it
 * puts in front holds the total size, record count and bounds. EmfPlay runs EmfCheck, then walks
 * the records by their sizes and turns them back into calls on a Device. Writer and reader use the
 * same fixed byte offsets, so a change to a record's layout must be made on both sides.
 */
#include "cad/output/image/emf_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/cp932.h"

namespace tv {

namespace {

// Record type numbers fixed by the metafile format. The writer and EmfPlay share them; a type
// without a case in EmfPlay makes the replay fail, so a newly written record type needs a case
// there too.
enum : std::uint32_t {
  EMR_HEADER = 1,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETROP2 = 20,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ARC = 45,
  EMR_LINETO = 54,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_EXTCREATEPEN = 95,
};

// Flag bits ORed onto the plain pen style in the low four bits. EmfPlay takes them apart again
// with the masks 0xF and 0xF00.
constexpr std::uint32_t kPsGeometric = 0x10000, kPsEndcapFlat = 0x200, kPsJoinBevel = 0x1000;
constexpr std::uint32_t kR2CopyPen = 13, kR2XorPen = 7, kR2NotXorPen = 10;
constexpr std::uint32_t kTaBottom = 8;
// Handle slots: pens 1-2, brushes 3-4, fonts 5-6 (a new object takes the
// slot its predecessor does not hold).
constexpr std::uint32_t kHandles = 7;

// Decodes UTF-8 into the UTF-16 units that the font, text and header records store.
std::u16string Utf16Of(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the sequence length: 0xE3 >> 4 is 14, so three bytes. A byte
    // that cannot lead, or a sequence running past the end, is skipped one byte at a time and
    // yields no output.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > utf8.size()) {
      ++i;
      continue;
    }
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(n);
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
    // 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The way back for the replay: surrogate pairs are joined first, then the size of the code point
// picks one to four bytes. 0x3042 takes the three-byte branch and gives E3 81 82.
std::string Utf8Of(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of the
// pointer matters. The top byte is widened to unsigned first, which keeps the shift by 24 out of
// the sign bit. The caller must make sure four bytes are there.
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
std::int16_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

// True when every coordinate lies in -32768..32767, so that Poly may use the compact 16-bit
// record; one point outside forces the 32-bit form for the whole figure.
bool Fits16(const DevPoint* pts, int n) {
  for (int i = 0; i < n; ++i)
    if (pts[i].x < -32768 || pts[i].x > 32767 || pts[i].y < -32768 || pts[i].y > 32767) return false;
  return true;
}

}  // namespace

// One record being built: its type, then the 4-byte size patched at the end.
class EmfDevice::Rec {
 public:
  explicit Rec(std::uint32_t type) {
    U(type);
    U(0);
  }
  // Appends the lowest byte first. The appenders return the record itself so that calls chain; on
  // a temporary the result is valid only to the end of the full expression, which is enough
  // because Add copies the bytes.
  Rec& U(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Rec& I(std::int32_t v) { return U(static_cast<std::uint32_t>(v)); }
  // Writes just the low 16 bits, so it serves signed coordinates and UTF-16 units alike. An odd
  // number of these leaves the record off a 4-byte boundary until Pad is called.
  Rec& S(std::int32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  // Copies the bit pattern of the float, not its converted value.
  Rec& F(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return U(u);
  }
  Rec& Rect(const DevRect& r) { return I(r.left).I(r.top).I(r.right).I(r.bottom); }
  Rec& Bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
    return *this;
  }
  // Record sizes must be multiples of 4; EmfCheck rejects a file with any other size.
  void Pad() {
    while (b.size() % 4) b.push_back(0);
  }
  std::size_t Size() const { return b.size(); }
  std::vector<std::uint8_t> b;
};

// Sizes are raised to at least 1 and a resolution that is not positive becomes 1.0, so Finish can
// divide by it. The two setup records go in first and hold for everything drawn later.
EmfDevice::EmfDevice(int width, int height, double pxPerMm, const std::string& description)
    : m_w(std::max(1, width)),
      m_h(std::max(1, height)),
      m_pxPerMm(pxPerMm > 0 ? pxPerMm : 1.0),
      m_description(description) {
  Add(Rec(EMR_SETMAPMODE).U(1));  // MM_TEXT
  // Text origins mean the bottom of the text from here on, which is why Text extends its rectangle
  // upwards from the origin.
  Add(Rec(EMR_SETTEXTALIGN).U(kTaBottom));
}

// Sole way into the body. Once Finish has set m_finished, records are dropped silently, so the
// totals in the header stay true.
void EmfDevice::Add(const Rec& r) {
  if (m_finished) return;
  const std::size_t at = m_body.size();
  m_body.insert(m_body.end(), r.b.begin(), r.b.end());
  const auto n = static_cast<std::uint32_t>(r.b.size());
  // Overwrites the zero placeholder in bytes 4 to 7 of the record just copied. A line-to record
  // with two coordinates gets 8 + 8 = 16.
  for (int i = 0; i < 4; ++i) m_body[at + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
  ++m_records;
}

// The first point sets both corners, so the box does not start out containing 0,0 when the drawing
// lies elsewhere. Both corners are inclusive.
void EmfDevice::Bound(int x, int y) {
  if (!m_bounded) {
    m_bounds = {x, y, x, y};
    m_bounded = true;
    return;
  }
  m_bounds.left = std::min(m_bounds.left, x);
  m_bounds.top = std::min(m_bounds.top, y);
  m_bounds.right = std::max(m_bounds.right, x);
  m_bounds.bottom = std::max(m_bounds.bottom, y);
}

DevCaps EmfDevice::Caps() const {
  DevCaps c;
  c.pxPerMmX = c.pxPerMmY = m_pxPerMm;
  c.width = m_w;
  c.height = m_h;
  return c;
}

void EmfDevice::SetPen(const DevPen& pen) {
  // Alternates between slots 1 and 2, so the new pen is created and selected while the old one
  // still exists. Only then is the old one deleted, as GDI does not delete an object that is still
  // selected. The first call finds m_pen at 0 and has nothing to delete.
  const std::uint32_t slot = m_pen == 1 ? 2 : 1;
  if (pen.geometric) {
    std::uint32_t style = kPsGeometric | kPsJoinBevel | static_cast<std::uint32_t>(pen.style);
    if (pen.flatEnds) style |= kPsEndcapFlat;
    // The fixed part is 52 bytes: type and size, then eleven values. Both bitmap offsets point to
    // its end with length 0, as the pen carries no pattern bitmap. Negative widths become 0.
    Add(Rec(EMR_EXTCREATEPEN).U(slot).U(52).U(0).U(52).U(0).U(style).U(static_cast<std::uint32_t>(std::max(pen.width, 0)))
            .U(0).U(pen.color & 0xFFFFFFu).U(0).U(0));
  } else {
    Add(Rec(EMR_CREATEPEN).U(slot).U(static_cast<std::uint32_t>(pen.style)).I(std::max(pen.width, 0)).I(0)
            .U(pen.color & 0xFFFFFFu));
  }
  Add(Rec(EMR_SELECTOBJECT).U(slot));
  if (m_pen) Add(Rec(EMR_DELETEOBJECT).U(m_pen));
  m_pen = slot;
}

void EmfDevice::SetBrush(const DevBrush& brush) {
  // Same exchange as for pens, in slots 3 and 4: create, select, then delete the predecessor.
  const std::uint32_t slot = m_brush == 3 ? 4 : 3;
  Add(Rec(EMR_CREATEBRUSHINDIRECT).U(slot).U(brush.null ? 1 : 0).U(brush.color & 0xFFFFFFu).U(0));
  Add(Rec(EMR_SELECTOBJECT).U(slot));
  if (m_brush) Add(Rec(EMR_DELETEOBJECT).U(m_brush));
  m_brush = slot;
}

void EmfDevice::SetRasterOp(RasterOp op) {
  // Any operation other than the two XOR forms is written as plain copying.
  Add(Rec(EMR_SETROP2).U(op == RasterOp::Xor ? kR2XorPen : op == RasterOp::NotXor ? kR2NotXorPen : kR2CopyPen));
}

void EmfDevice::SetTextColor(FigColor c) { Add(Rec(EMR_SETTEXTCOLOR).U(c & 0xFFFFFFu)); }

void EmfDevice::SetBackground(bool transparent, FigColor c) {
  m_bk = c;
  // The mode has to precede the colour: EmfPlay only remembers the mode and makes its single
  // SetBackground call when the colour record arrives.
  Add(Rec(EMR_SETBKMODE).U(transparent ? 1 : 2));
  Add(Rec(EMR_SETBKCOLOR).U(c & 0xFFFFFFu));
}

void EmfDevice::Line(DevPoint a, DevPoint b) {
  Add(Rec(EMR_MOVETOEX).I(a.x).I(a.y));
  Add(Rec(EMR_LINETO).I(b.x).I(b.y));
  Bound(a.x, a.y);
  Bound(b.x, b.y);
}

void EmfDevice::Poly(std::uint32_t type16, std::uint32_t type32, const DevPoint* pts, int count) {
  // Without points nothing is recorded and the bounds stay as they are; the first point is read
  // right below, so this test must come first.
  if (!pts || count <= 0) return;
  DevRect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (int i = 0; i < count; ++i) {
    r.left = std::min(r.left, pts[i].x);
    r.top = std::min(r.top, pts[i].y);
    r.right = std::max(r.right, pts[i].x);
    r.bottom = std::max(r.bottom, pts[i].y);
  }
  Bound(r.left, r.top);
  Bound(r.right, r.bottom);
  const bool small = Fits16(pts, count);
  // Both forms share the layout up to byte 28: rectangle at 8, count at 24. After that a point
  // takes 4 bytes in the small form and 8 in the large one.
  Rec rec(small ? type16 : type32);
  rec.Rect(r).U(static_cast<std::uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    if (small) rec.S(pts[i].x).S(pts[i].y);
    else rec.I(pts[i].x).I(pts[i].y);
  }
  rec.Pad();
  Add(rec);
}

void EmfDevice::Polyline(const DevPoint* pts, int count) { Poly(EMR_POLYLINE16, EMR_POLYLINE, pts, count); }
void EmfDevice::Polygon(const DevPoint* pts, int count) { Poly(EMR_POLYGON16, EMR_POLYGON, pts, count); }

bool EmfDevice::Ellipse(const DevRect& box) {
  Add(Rec(EMR_ELLIPSE).Rect(box));
  Bound(box.left, box.top);
  Bound(box.right, box.bottom);
  return true;
}

bool EmfDevice::Arc(const DevRect& box, DevPoint s, DevPoint e) {
  Add(Rec(EMR_ARC).Rect(box).I(s.x).I(s.y).I(e.x).I(e.y));
  // The bounds take in the whole ellipse box even if the arc covers only part of it, so they can
  // be larger than what is drawn.
  Bound(box.left, box.top);
  Bound(box.right, box.bottom);
  return true;
}

void EmfDevice::Rectangle(const DevRect& box) {
  Add(Rec(EMR_RECTANGLE).Rect(box));
  Bound(box.left, box.top);
  Bound(box.right, box.bottom);
}

void EmfDevice::SetPixel(DevPoint p, FigColor c) {
  Add(Rec(EMR_SETPIXELV).I(p.x).I(p.y).U(c & 0xFFFFFFu));
  Bound(p.x, p.y);
}

void EmfDevice::Text(const DevText& t) {
  // The leading @ marks a vertical font in the face name; EmfPlay strips it and sets the vertical
  // flag again.
  const std::u16string face = Utf16Of((t.vertical ? "@" : "") + cw::Cp932ToUtf8(t.font.face));
  const std::u16string text = Utf16Of(cw::Cp932ToUtf8(t.text));
  // Leaves before any font record is made, so empty text does not touch the current font slot.
  if (text.empty()) return;
  const double height = t.height > 0 ? t.height : t.font.height;
  const std::uint32_t slot = m_font == 5 ? 6 : 5;
  Rec font(EMR_EXTCREATEFONTINDIRECTW);
  // The height goes out negative, which GDI reads as character height rather than cell height;
  // EmfPlay negates it back. Angles are in tenths of a degree: 45 becomes 450, written for both
  // the text line and the characters.
  font.U(slot).I(-static_cast<std::int32_t>(std::lround(height))).I(0)
      .I(static_cast<std::int32_t>(std::lround(t.angle * 10))).I(static_cast<std::int32_t>(std::lround(t.angle * 10)))
      .I(t.font.weight);
  const std::uint8_t flags[8] = {static_cast<std::uint8_t>(t.font.italic), static_cast<std::uint8_t>(t.font.underline),
                                 static_cast<std::uint8_t>(t.font.strikeOut), 128, 0, 0, 0, 0};
  font.Bytes(flags, 8);
  char16_t name[32]{};
  // Copies at most 31 units, so the zero-filled array keeps a terminator. All 32 are written,
  // which makes the record the 104 bytes EmfPlay asks for.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), 31), name);
  for (char16_t c : name) font.S(static_cast<std::int32_t>(c));
  Add(font);
  Add(Rec(EMR_SELECTOBJECT).U(slot));
  if (m_font) Add(Rec(EMR_DELETEOBJECT).U(m_font));
  m_font = slot;
  const std::size_t n = text.size();
  const std::uint32_t offString = 76;
  // String bytes rounded up to a multiple of 4: three characters take 6 bytes and occupy 8, so
  // their spacing array starts at 76 + 8 = 84.
  const std::uint32_t strBytes = static_cast<std::uint32_t>((n * 2 + 3) / 4 * 4);
  const bool dx = t.advance > 0;
  Rec r(EMR_EXTTEXTOUTW);
  const DevRect b{t.origin.x, t.origin.y - static_cast<int>(height), t.origin.x + static_cast<int>(t.advance),
                  t.origin.y};
  r.Rect(b).U(1).F(0).F(0);
  r.I(t.origin.x).I(t.origin.y).U(static_cast<std::uint32_t>(n)).U(offString).U(0).Rect({0, 0, -1, -1})
      .U(dx ? offString + strBytes : 0);
  for (char16_t c : text) r.S(static_cast<std::int32_t>(c));
  r.Pad();
  if (dx) {
    long prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // Rounds the running position, not each step, so rounding errors do not add up. An advance
      // of 10 over three characters has positions 3, 7, 10 and steps 3, 4, 3, whose sum is again
      // 10.
      const long next = std::lround(t.advance * static_cast<double>(i + 1) / static_cast<double>(n));
      r.I(static_cast<std::int32_t>(next - prev));
      prev = next;
    }
  }
  Add(r);
  Bound(b.left, b.top);
  Bound(b.right, b.bottom);
}

void EmfDevice::Image(const DevRect& dst, const std::uint32_t* px, int w, int h, int stride) {
  // The limit of 1 << 26 pixels keeps the data at 268435456 bytes or less, so the byte count fits
  // the 32-bit fields. The product is formed in 64 bits before the test.
  if (!px || w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > (1 << 26)) return;
  const std::uint32_t bits = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
  Rec r(EMR_STRETCHDIBITS);
  // The destination is stored twice: as the bounds rectangle at byte 8 and as position and size.
  // EmfPlay reads the rectangle, so the two must agree.
  r.Rect(dst).I(dst.left).I(dst.top).I(0).I(0).I(w).I(h).U(80).U(40).U(120).U(bits).U(0).U(0x00CC0020)
      .I(dst.right - dst.left).I(dst.bottom - dst.top);
  // The 40-byte bitmap header sits at offset 80 and the pixels at 120, matching the offsets given
  // above.
  r.U(40).I(w).I(h).S(1).S(32).U(0).U(bits).U(0).U(0).U(0).U(0);
  // A positive bitmap height means bottom-up rows, so the last row is written first. The stride
  // counts pixels, not bytes, and the padding beyond the width is left out.
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) r.U(px[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + x] & 0xFFFFFFu);
  Add(r);
  Bound(dst.left, dst.top);
  Bound(dst.right, dst.bottom);
}

std::vector<std::uint8_t> EmfDevice::Finish() {
  if (m_finished) return {};
  // Must be added before m_finished is set, or Add would drop it.
  Add(Rec(EMR_EOF).U(0).U(16).U(20));
  m_finished = true;
  const std::u16string desc = Utf16Of(m_description) + u'\0' + u'\0';
  Rec h(EMR_HEADER);
  // A picture with nothing drawn gets an inverted rectangle, meaning empty bounds.
  const DevRect bounds = m_bounded ? m_bounds : DevRect{0, 0, -1, -1};
  // Frame size in 0.01 mm: 1000 pixels at 10 per millimetre are 100 mm, so 10000, and the
  // inclusive right edge is 9999.
  const int frameW = static_cast<int>(std::lround(m_w * 100.0 / m_pxPerMm));
  const int frameH = static_cast<int>(std::lround(m_h * 100.0 / m_pxPerMm));
  // The description follows the 108 fixed bytes, padded to 4. With its two closing zeros "AB" has
  // 4 units, 8 bytes, so the header is 116 bytes long.
  const std::uint32_t headerSize = 108 + static_cast<std::uint32_t>((desc.size() * 2 + 3) / 4 * 4);
  h.Rect(bounds).Rect({0, 0, frameW - 1, frameH - 1}).U(0x464D4520).U(0x00010000);
  // The header did not go through Add, hence the extra record in the count; the end record is
  // already included.
  h.U(headerSize + static_cast<std::uint32_t>(m_body.size())).U(m_records + 1).S(kHandles).S(0);
  h.U(static_cast<std::uint32_t>(desc.size())).U(108).U(0).I(m_w).I(m_h);
  h.I(static_cast<std::int32_t>(std::lround(m_w / m_pxPerMm))).I(static_cast<std::int32_t>(std::lround(m_h / m_pxPerMm)));
  h.U(0).U(0).U(0);
  h.I(static_cast<std::int32_t>(std::lround(m_w * 1000.0 / m_pxPerMm)))
      .I(static_cast<std::int32_t>(std::lround(m_h * 1000.0 / m_pxPerMm)));
  for (char16_t c : desc) h.S(static_cast<std::int32_t>(c));
  h.Pad();
  std::vector<std::uint8_t> out(h.b);
  const auto n = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
  out.insert(out.end(), m_body.begin(), m_body.end());
  m_body.clear();
  return out;
}

// Checks structure and totals, not the contents of single records. The reason for a failure goes
// to the caller's string if one is given.
bool EmfCheck(const std::vector<std::uint8_t>& b, std::string* why) {
  auto fail = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  if (b.size() < 108 || U32(b.data()) != EMR_HEADER || U32(b.data() + 40) != 0x464D4520)
    return fail("no header");
  std::size_t at = 0;
  std::uint32_t records = 0, last = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = U32(b.data() + at + 4);
    // A size below 8 could not cover the record's own type and size, and 0 would keep the loop in
    // place for ever.
    if (size < 8 || size % 4 || at + size > b.size()) return fail("bad record size");
    last = U32(b.data() + at);
    ++records;
    at += size;
    if (last == EMR_EOF) break;
  }
  if (last != EMR_EOF) return fail("no EOF");
  if (at != b.size()) return fail("records after EOF");
  if (U32(b.data() + 48) != b.size()) return fail("nBytes differs");
  if (U32(b.data() + 52) != records) return fail("nRecords differs");
  return true;
}

// Replays record by record, so a false result can come after part of the picture has already
// reached the device.
bool EmfPlay(const std::vector<std::uint8_t>& b, Device& dev) {
  if (!EmfCheck(b)) return false;
  struct Obj {
    int kind = 0;  // 1 pen, 2 brush, 3 font
    DevPen pen;
    DevBrush brush;
    DevFont font;
    int height = 0;
    double angle = 0;
    bool vertical = false;
  };
  // Indexed directly by handle. Entry 0 stands for the metafile itself and is not used by the
  // writer's objects.
  std::vector<Obj> objs(kHandles);
  Obj font;
  bool transparent = true;
  DevPoint cur{};
  // Starts behind the header, whose length varies with the description.
  std::size_t at = U32(b.data() + 4);
  while (at + 8 <= b.size()) {
    const std::uint8_t* r = b.data() + at;
    const std::uint32_t type = U32(r), size = U32(r + 4);
    auto need = [&](std::uint32_t n) { return size >= n; };
    auto slot = [&](std::uint32_t h) -> Obj* { return h < objs.size() ? &objs[h] : nullptr; };
    auto rect = [&](std::size_t off) {
      return DevRect{I32(r + off), I32(r + off + 4), I32(r + off + 8), I32(r + off + 12)};
    };
    switch (type) {
      case EMR_EOF: return true;
      case EMR_SETMAPMODE:
      case EMR_SETTEXTALIGN:
      // Deletion needs no action, because the next create record overwrites the slot.
      case EMR_DELETEOBJECT:
        break;
      case EMR_CREATEPEN:
        if (!need(28) || !slot(U32(r + 8))) return false;
        objs[U32(r + 8)] = {};
        objs[U32(r + 8)].kind = 1;
        objs[U32(r + 8)].pen = {static_cast<PenStyle>(U32(r + 12) & 0xF), I32(r + 16), U32(r + 24), false, false};
        break;
      case EMR_EXTCREATEPEN: {
        if (!need(52) || !slot(U32(r + 8))) return false;
        const std::uint32_t style = U32(r + 28);
        Obj& o = objs[U32(r + 8)];
        o = {};
        o.kind = 1;
        // The end cap is a field of its own within the style, so it is compared as a whole under
        // the mask 0xF00.
        o.pen = {static_cast<PenStyle>(style & 0xF), I32(r + 32), U32(r + 40), true, (style & 0xF00) == kPsEndcapFlat};
        break;
      }
      case EMR_CREATEBRUSHINDIRECT:
        if (!need(24) || !slot(U32(r + 8))) return false;
        objs[U32(r + 8)] = {};
        objs[U32(r + 8)].kind = 2;
        objs[U32(r + 8)].brush = {U32(r + 12) == 1, U32(r + 16)};
        break;
      case EMR_EXTCREATEFONTINDIRECTW: {
        if (!need(104) || !slot(U32(r + 8))) return false;
        Obj& o = objs[U32(r + 8)];
        o = {};
        o.kind = 3;
        o.height = -I32(r + 12);
        o.angle = I32(r + 20) / 10.0;
        o.font.weight = I32(r + 28);
        o.font.italic = r[32] != 0;
        o.font.underline = r[33] != 0;
        o.font.strikeOut = r[34] != 0;
        std::u16string face;
        for (int i = 0; i < 32; ++i) {
          const char16_t c = static_cast<char16_t>(static_cast<std::uint16_t>(I16(r + 40 + 2 * i)));
          if (!c) break;
          face += c;
        }
        if (!face.empty() && face[0] == u'@') {
          o.vertical = true;
          face.erase(0, 1);
        }
        o.font.face = cw::Utf8ToCp932(Utf8Of(face));
        o.font.height = o.height;
        break;
      }
      case EMR_SELECTOBJECT: {
        if (!need(12)) return false;
        Obj* o = slot(U32(r + 8));
        if (!o) break;  // stock objects
        if (o->kind == 1) dev.SetPen(o->pen);
        else if (o->kind == 2) dev.SetBrush(o->brush);
        else if (o->kind == 3) font = *o;
        break;
      }
      case EMR_SETROP2: {
        const std::uint32_t m = U32(r + 8);
        dev.SetRasterOp(m == kR2XorPen ? RasterOp::Xor : m == kR2NotXorPen ? RasterOp::NotXor : RasterOp::Copy);
        break;
      }
      case EMR_SETTEXTCOLOR: dev.SetTextColor(U32(r + 8)); break;
      case EMR_SETBKMODE: transparent = U32(r + 8) == 1; break;
      case EMR_SETBKCOLOR: dev.SetBackground(transparent, U32(r + 8)); break;
      case EMR_MOVETOEX: cur = {I32(r + 8), I32(r + 12)}; break;
      case EMR_LINETO: {
        const DevPoint p{I32(r + 8), I32(r + 12)};
        dev.Line(cur, p);
        cur = p;
        break;
      }
      case EMR_POLYLINE16:
      case EMR_POLYGON16:
      case EMR_POLYLINE:
      case EMR_POLYGON: {
        const bool small = type == EMR_POLYLINE16 || type == EMR_POLYGON16;
        const std::uint32_t n = U32(r + 24);
        // Computed in 64 bits, since a large count times 8 would wrap in 32; this must hold before
        // the vector is allocated.
        if (static_cast<std::uint64_t>(n) * (small ? 4 : 8) + 28 > size) return false;
        std::vector<DevPoint> pts(n);
        for (std::uint32_t i = 0; i < n; ++i)
          pts[i] = small ? DevPoint{I16(r + 28 + 4 * i), I16(r + 30 + 4 * i)}
                         : DevPoint{I32(r + 28 + 8 * i), I32(r + 32 + 8 * i)};
        if (type == EMR_POLYLINE16 || type == EMR_POLYLINE) dev.Polyline(pts.data(), static_cast<int>(n));
        else dev.Polygon(pts.data(), static_cast<int>(n));
        break;
      }
      case EMR_ELLIPSE: dev.Ellipse(rect(8)); break;
      case EMR_RECTANGLE: dev.Rectangle(rect(8)); break;
      case EMR_ARC: dev.Arc(rect(8), {I32(r + 24), I32(r + 28)}, {I32(r + 32), I32(r + 36)}); break;
      case EMR_SETPIXELV: dev.SetPixel({I32(r + 8), I32(r + 12)}, U32(r + 16)); break;
      case EMR_EXTTEXTOUTW: {
        if (!need(76)) return false;
        const std::uint32_t n = U32(r + 44), offString = U32(r + 48), offDx = U32(r + 72);
        // Both arrays must end inside this record; the sums are 64-bit for the same reason as with
        // the point counts.
        if (static_cast<std::uint64_t>(offString) + 2ull * n > size) return false;
        if (offDx && static_cast<std::uint64_t>(offDx) + 4ull * n > size) return false;
        std::u16string s;
        for (std::uint32_t i = 0; i < n; ++i) s += static_cast<char16_t>(static_cast<std::uint16_t>(I16(r + offString + 2 * i)));
        DevText t;
        t.origin = {I32(r + 36), I32(r + 40)};
        t.angle = font.angle;
        t.height = font.height;
        t.vertical = font.vertical;
        t.font = font.font;
        t.text = cw::Utf8ToCp932(Utf8Of(s));
        if (offDx) {
          double sum = 0;
          // The steps add up to the total advance that Text had split among the characters.
          for (std::uint32_t i = 0; i < n; ++i) sum += I32(r + offDx + 4 * i);
          t.advance = sum;
        }
        dev.Text(t);
        break;
      }
      case EMR_STRETCHDIBITS: {
        if (!need(120)) return false;
        const std::int32_t w = I32(r + 84), h = I32(r + 88);
        if (w <= 0 || h <= 0 || 120ull + 4ull * static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > size)
          return false;
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (std::int32_t y = 0; y < h; ++y)
          for (std::int32_t x = 0; x < w; ++x)
            px[static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                U32(r + 120 + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)));
        dev.Image(rect(8), px.data(), w, h, w);
        break;
      }
      default: return false;
    }
    at += size;
  }
  return false;
}

}  // namespace tv
