// The program's own drawings (".tvd", ".tvb") in the preview: the compound
// file's "Contents" archive read for what the preview shows, everything
// else passed over by its size.
#include <cstring>
#include <memory>
#include <stdexcept>

#include "browser/preview/pv_byte_reader.h"
#include "browser/preview/pv_marks.h"
#include "browser/preview/pv_readers.h"
#include "cad/model/doc_summary.h"
#include "platform/compound_file.h"

namespace lm {

namespace {

// Takes 12 bytes and leaves the reader at the record's own data. The minimum sizes given to Count
// rest on this: a line is 12 bytes of head plus 32 for four doubles, so 44.
PvHead ReadHeadA(PvByteReader& in) {
  in.Skip(8);  // partial drawing, link
  PvHead h;
  h.layer = in.U8();
  h.style = in.U8();
  in.Skip(1);  // width
  h.color = in.U8();
  return h;
}

// The older head is 8 bytes, with 4 skipped in front instead of 8, so an older line takes 40 bytes
// where a current one takes 44.
PvHead ReadHeadV4(PvByteReader& in) {
  in.Skip(4);
  PvHead h;
  h.layer = in.U8();
  h.style = in.U8();
  in.Skip(1);
  h.color = in.U8();
  return h;
}

// The sign is tested before the cast, since a negative count would turn into a huge size.
void SkipCountedString(PvByteReader& in) {
  const std::int32_t n = in.I32();
  if (n < 0) throw PvReadError("bad string");
  in.Skip(static_cast<std::size_t>(n));
}

// A counted string as text (up to its first NUL); nullopt for count 0.
std::optional<std::string> ReadCountedString(PvByteReader& in) {
  const std::int32_t n = in.I32();
  if (n < 0) throw PvReadError("bad string");
  if (n == 0) return std::nullopt;
  std::string s = in.Bytes(static_cast<std::size_t>(n));
  // Drops the first NUL and whatever follows it: a count of 4 over abc and a NUL gives a string of
  // length 3.
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Reads a record count and refuses one that the remaining bytes cannot hold, so a damaged count
// fails here and not in a huge allocation or a long loop. minRecord is a lower bound for one
// record, in which a string or point list needs no more than its 4-byte count. The product is
// formed in 64 bits: 1,000,000 lines at 44 bytes need 44,000,000 bytes.
std::uint32_t Count(PvByteReader& in, std::size_t minRecord) {
  const std::int32_t n = in.I32();
  if (n < 0 || static_cast<std::uint64_t>(n) * minRecord > in.Left())
    throw PvReadError("bad count");
  return static_cast<std::uint32_t>(n);
}

tagBLINE ReadLine(PvByteReader& in) {
  tagBLINE l;
  l.p1.x = in.F64();
  l.p1.y = in.F64();
  l.p2.x = in.F64();
  l.p2.y = in.F64();
  return l;
}

tagBCIRC ReadCirc(PvByteReader& in) {
  tagBCIRC c;
  c.cx = in.F64();
  c.cy = in.F64();
  c.r = in.F64();
  c.start = in.F64();
  c.sweep = in.F64();
  return c;
}

tagBPOINT ReadPoint(PvByteReader& in) {
  tagBPOINT p;
  p.x = in.F64();
  p.y = in.F64();
  return p;
}

std::vector<tagBPOINT> ReadPoints(PvByteReader& in) {
  const std::uint32_t n = Count(in, 16);
  std::vector<tagBPOINT> pts(n);
  for (auto& p : pts) p = ReadPoint(in);
  return pts;
}

void ReadTextFormats(PvDoc& doc, PvByteReader& in) {
  in.Skip(4);
  // A format takes 4 + 3 * 8 + 1 + 60 = 89 bytes; the reads and the skip below have to add up to
  // that.
  const std::uint32_t n = Count(in, 89);
  for (std::uint32_t i = 0; i < n; ++i) {
    PvTextFmt f;
    f.number = in.I32();
    f.height = in.F64();
    f.spacing = in.F64();
    f.width = in.F64();
    f.direction = in.U8();
    in.Skip(60);
    doc.textFmts.push_back(f);
  }
}

// Takes the visibility flag out of 16 group entries of 30 bytes and 256 layer entries of 18 bytes.
// With longNames each layer entry also ends in a counted string, which must be passed over or the
// fields after it would be read from the wrong place.
void ReadGroupsAndLayers(PvDoc& doc, PvByteReader& in, bool longNames) {
  in.Skip(4);
  for (int i = 0; i < 16; ++i) {
    in.Skip(1);
    doc.showGroup[i] = in.U8();
    in.Skip(28);
  }
  in.Skip(4);
  for (int i = 0; i < 256; ++i) {
    in.Skip(3);
    doc.showLayer[i] = in.U8();
    in.Skip(14);
    if (longNames) SkipCountedString(in);
  }
}

// Serves leaders and balloons. A dimension stores its three strings ahead of these fields, so
// ReadDimCore reads them itself.
PvTextAttr ReadTextPart(PvByteReader& in) {
  PvTextAttr a;
  a.format = in.U8();
  a.hAlign = in.U8();
  a.vAlign = in.U8();
  a.pos = ReadPoint(in);
  a.angle = in.F64();
  a.text = ReadCountedString(in).value_or(std::string());
  return a;
}

// Reads what linear and angular dimensions have in common. The caller reads the line or arc that
// follows, so the reader must be left exactly at its start.
void ReadDimCore(PvByteReader& in, PvDim* d) {
  const PvHead h = ReadHeadA(in);
  d->layer = static_cast<std::uint8_t>(h.layer);
  d->lineType = h.style;
  d->color = h.color;
  for (int e = 0; e < 2; ++e) {
    in.Skip(1);  // end given
    d->extShown[e] = in.U8();
    d->ends[e] = ReadPoint(in);
    d->extLines[e] = ReadLine(in);
    d->termEnabled[e] = in.U8();
    d->termKind[e] = in.U8();
    d->termCode[e] = in.U8();
    d->termPos[e] = ReadPoint(in);
    d->termSize[e] = in.F64();
  }
  in.Skip(1);  // dimension kind
  d->textKind = in.U8();
  std::optional<std::string> s[3];
  // The strings are read even for text kind 0, because the fields behind them are found only by
  // passing over their stored lengths.
  for (auto& x : s) x = ReadCountedString(in);
  d->text.format = in.U8();
  d->text.hAlign = in.U8();
  d->text.vAlign = in.U8();
  d->text.pos = ReadPoint(in);
  d->text.angle = in.F64();
  // The second string goes in front and the third behind: 25, R and an empty string give R25.
  if (d->textKind != 0)
    d->text.text = s[1].value_or("") + s[0].value_or("") + s[2].value_or("");
}

void ReadLeader(PvByteReader& in, PvLeader* l) {
  const PvHead h = ReadHeadA(in);
  l->layer = static_cast<std::uint8_t>(h.layer);
  l->lineType = h.style;
  l->color = h.color;
  l->vertices = ReadPoints(in);
  l->termKind = in.U8();
  l->showText = in.U8();
  l->termSize = in.F64();
  l->text = ReadTextPart(in);
}

// Reads the 8.x archive strictly in stored order. Nothing here seeks, so each skipped block must
// have its exact size, and a list that is not shown still has its count read. Records enter doc as
// they are read, so a PvReadError part way leaves the earlier ones there.
void ReadCurrent(PvDoc& doc, PvByteReader& in) {
  in.Skip(2);
  doc.paper = in.I32();
  doc.scale = in.F64();
  in.Skip(8 + 8);
  doc.extent = ReadLine(in);
  doc.home = ReadLine(in);
  in.Skip(8 + 16 + 8 + 66 + 108);
  // The default palette comes first, then the file's 40 colours overwrite entries 216 to 255; the
  // background replacement follows so that it works on the stored colours too.
  doc.colors = PvDefaultPalette();
  for (int i = 216; i < 256; ++i) doc.colors[i] = in.U32();
  doc.ReplaceBackgroundColours(256);
  in.Skip(14 * 84 + 192 + 16 + 16 + 24 + 64 + 64 + 136);
  // Partial drawings (entry 0 is not stored).
  in.Skip(4);
  const std::int32_t subfigs = in.I32();
  // The count includes the unstored entry 0, hence the 41 added to what is left: a count of 3
  // needs only 2 * 41 = 82 bytes. One entry is at least a 4-byte string count plus 37 bytes.
  if (subfigs < 0 || static_cast<std::uint64_t>(subfigs) * 41 > in.Left() + 41)
    throw PvReadError("bad count");
  for (std::int32_t i = 1; i < subfigs; ++i) {
    SkipCountedString(in);
    in.Skip(37);
  }
  ReadGroupsAndLayers(doc, in, true);
  in.Skip(4);
  for (std::uint32_t i = 0, n = Count(in, 52); i < n; ++i) {
    SkipCountedString(in);
    SkipCountedString(in);
    in.Skip(44);
  }
  for (std::uint32_t i = 0, n = Count(in, 8); i < n; ++i) {
    SkipCountedString(in);
    SkipCountedString(in);
  }
  // Version 8.2 has 4 more bytes in each of these records than 8.0 and 8.1.
  const std::size_t areaSize = doc.minor == 2 ? 92 : 88;
  in.Skip(static_cast<std::size_t>(Count(in, areaSize)) * areaSize);
  ReadTextFormats(doc, in);
  for (std::uint32_t i = 0, n = Count(in, 44); i < n; ++i) {
    PvLine l;
    l.head = ReadHeadA(in);
    l.line = ReadLine(in);
    doc.lines.push_back(l);
  }
  for (std::uint32_t i = 0, n = Count(in, 16); i < n; ++i) {
    PvPoly p;
    p.head = ReadHeadA(in);
    p.points = ReadPoints(in);
    doc.polys.push_back(std::move(p));
  }
  for (std::uint32_t i = 0, n = Count(in, 52); i < n; ++i) {
    PvCirc c;
    c.head = ReadHeadA(in);
    c.arc = ReadCirc(in);
    doc.circs.push_back(c);
  }
  // Ellipses end up as polylines: the circle gives centre, radius and angles, and the two doubles
  // after it the axis ratio and the tilt.
  for (std::uint32_t i = 0, n = Count(in, 68); i < n; ++i) {
    PvArcEnd a;
    a.head = ReadHeadA(in);
    const tagBCIRC c = ReadCirc(in);
    const double ratio = in.F64(), tilt = in.F64();
    a.cx = c.cx;
    a.cy = c.cy;
    a.r = c.r;
    a.start = c.start;
    // The file stores start and sweep, PvArcEnd takes start and end: 30 and 90 become 30 and 120.
    // A sweep of exactly 360 becomes 0 to 360 whatever the start.
    a.end = c.sweep == 360.0 ? 360.0 : c.start + c.sweep;
    if (c.sweep == 360.0) a.start = 0;
    doc.AddEllipsePolyline(a, ratio, tilt);
  }
  in.Skip(static_cast<std::size_t>(Count(in, 43)) * 43);
  for (std::uint32_t i = 0, n = Count(in, 50); i < n; ++i) {
    PvText t;
    // Texts store the colour before the style, so ReadHeadA does not fit them.
    in.Skip(8);
    t.head.layer = in.U8();
    t.head.color = in.U8();
    t.head.style = in.U8();
    t.hAlign = in.U8();
    t.vAlign = in.U8();
    in.Skip(1);
    t.pos = ReadPoint(in);
    t.angle = in.F64();
    t.lineSpacing = in.F64();
    t.text = ReadCountedString(in).value_or(std::string());
    doc.texts.push_back(std::move(t));
  }
  for (std::uint32_t i = 0, n = Count(in, 100); i < n; ++i) {
    PvDim d;
    ReadDimCore(in, &d);
    d.line = ReadLine(in);
    // The record is complete only once its line is read, so the terminators are worked out after
    // that and before AddDim.
    PvDimTerminators(&d);
    AddDim(doc, d);
  }
  for (std::uint32_t i = 0, n = Count(in, 100); i < n; ++i) {
    PvDim d;
    ReadDimCore(in, &d);
    d.arc = ReadCirc(in);
    PvAngDimTerminators(&d);
    AddAngDim(doc, d);
  }
  for (std::uint32_t i = 0, n = Count(in, 50); i < n; ++i) {
    PvLeader l;
    ReadLeader(in, &l);
    PvLeaderTerminator(&l);
    AddLeader(doc, l);
  }
  for (std::uint32_t i = 0, n = Count(in, 90); i < n; ++i) {
    PvLeader l;
    ReadLeader(in, &l);
    l.balloon = ReadCirc(in);
    PvLeaderTerminator(&l);
    AddBalloon(doc, l);
  }
  in.Skip(static_cast<std::size_t>(Count(in, 62)) * 62);
  in.Skip(static_cast<std::size_t>(Count(in, 18)) * 18);
  // These have 6 extra bytes between head and points and join the ordinary polylines. Reading ends
  // with this list.
  for (std::uint32_t i = 0, n = Count(in, 22); i < n; ++i) {
    PvPoly p;
    p.head = ReadHeadA(in);
    in.Skip(6);
    p.points = ReadPoints(in);
    doc.polys.push_back(std::move(p));
  }
}

// Handles the 6.5 and 7.0 layout, with the short heads and no long layer names. Of the drawn
// records it takes lines, circles and texts. As in ReadCurrent, the skips must match the stored
// sizes.
void ReadOlder(PvDoc& doc, PvByteReader& in) {
  // Entries 15 and up keep what the default palette gives them.
  doc.colors = PvDefaultPalette();
  doc.ReplaceBackgroundColours(15);
  doc.paper = in.I32();
  doc.scale = in.F64();
  in.Skip(8);
  doc.extent = ReadLine(in);
  doc.home = ReadLine(in);
  in.Skip(40 + 72 + 72 + 7 * 52);
  ReadGroupsAndLayers(doc, in, false);
  for (std::uint32_t i = 0, n = Count(in, 4); i < n; ++i) SkipCountedString(in);
  in.Skip(4);
  in.Skip(static_cast<std::size_t>(Count(in, 88)) * 88);
  ReadTextFormats(doc, in);
  for (std::uint32_t i = 0, n = Count(in, 40); i < n; ++i) {
    PvLine l;
    l.head = ReadHeadV4(in);
    l.line = ReadLine(in);
    doc.lines.push_back(l);
  }
  for (std::uint32_t i = 0, n = Count(in, 64); i < n; ++i) {
    PvCirc c;
    c.head = ReadHeadV4(in);
    c.arc = ReadCirc(in);
    in.Skip(16);
    doc.circs.push_back(c);
  }
  in.Skip(static_cast<std::size_t>(Count(in, 22)) * 22);
  for (std::uint32_t i = 0, n = Count(in, 46); i < n; ++i) {
    PvText t;
    in.Skip(4);
    // Unlike in ReadCurrent, the colour comes last, after the alignments and a skipped byte.
    t.head.layer = in.U8();
    t.head.style = in.U8();
    t.hAlign = in.U8();
    t.vAlign = in.U8();
    in.Skip(1);
    t.head.color = in.U8();
    t.pos = ReadPoint(in);
    t.angle = in.F64();
    t.lineSpacing = in.F64();
    t.text = ReadCountedString(in).value_or(std::string());
    doc.texts.push_back(std::move(t));
  }
}

}  // namespace

// True means that reading was not cut short, not that something was drawn: a different mark or an
// unlisted version also gives true and adds no records. False comes from a PvReadError, and doc
// then keeps what was read before it.
bool ReadNativeArchive(PvDoc& doc, const std::uint8_t* data, std::size_t size) {
  PvByteReader in(data, size);
  try {
    // The ninth byte stays zero and ends the string for strcmp.
    char magic[9] = {};
    std::string m = in.Bytes(8);
    std::memcpy(magic, m.data(), 8);
    if (std::strcmp(magic, "[Tevara]") != 0) return true;
    doc.major = in.U8();
    doc.minor = in.U8();
    struct Label {
      int major, minor;
      const char* label;
      const char* suffix;
      bool older;
    };
    // Both numbers must match an entry exactly. The older flag picks the layout, and 8.0 has no
    // suffix, so versionSuffix is left as it was.
    static constexpr Label kLabels[] = {{6, 5, "L", "/L", true},
                                        {7, 0, "4", "/4", true},
                                        {8, 0, "5", nullptr, false},
                                        {8, 1, "6", "/6", false},
                                        {8, 2, "7", "/7", false}};
    const Label* found = nullptr;
    for (const auto& l : kLabels)
      if (l.major == doc.major && l.minor == doc.minor) found = &l;
    if (!found) return true;
    doc.version = found->label;
    if (found->suffix) doc.versionSuffix = found->suffix;
    if (found->older) ReadOlder(doc, in);
    else ReadCurrent(doc, in);
  } catch (const PvReadError&) {
    return false;
  }
  return true;
}

bool ReadNativeFile(PvDoc& doc, const std::filesystem::path& path) {
  cw::StorageError err;
  cw::CompoundStorage root = cw::OpenCompoundFile(path, &err);
  if (!root.valid()) return false;
  std::vector<std::uint8_t> bytes;
  if (!root.ReadStream("Contents", &bytes, &err)) return false;
  if (!ReadNativeArchive(doc, bytes.data(), bytes.size())) return false;
  // The summary is optional: without it the info texts stay unchanged and the drawing still counts
  // as read.
  tv::CDocSummaryProps summary;
  if (summary.ReadFromStorage(&root)) {
    doc.info1 = summary.GetTitle();
    doc.info2 = summary.GetSubject();
  }
  return true;
}

}  // namespace lm
