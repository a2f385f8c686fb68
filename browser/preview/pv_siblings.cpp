// The sibling products' drawings: the pocket tool's ".tvp", the viewer's
// ".nvd" and the image tool's drawing hidden in a JPEG file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/preview/pv_byte_reader.h"
#include "browser/preview/pv_load.h"
#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"

namespace lm {

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path, bool* ok) {
  std::string bytes;
  *ok = PvReadFile(path, &bytes);
  if (!*ok) return {};
  return {bytes.begin(), bytes.end()};
}

// Uses up the bytes whether or not they match, so a reader can test for one signature only. The
// text is cut at its first zero byte before comparing.
bool Signature(PvByteReader& in, const char* sig) {
  const std::size_t n = std::strlen(sig);
  std::string s = in.Bytes(n);
  s.resize(std::strlen(s.c_str()));
  return s == sig;
}

// 101 gives "1.01" either way; 100 gives "1" with wholeAsInt and "1.00" without.
std::string VersionText(unsigned v, bool wholeAsInt) {
  char buf[32];
  if (wholeAsInt && v % 100 == 0) std::snprintf(buf, sizeof buf, "%u", v / 100);
  else std::snprintf(buf, sizeof buf, "%.2f", v / 100.0);
  return buf;
}

ColorRef Rgb(PvByteReader& in) {
  // Each declarator is complete before the next begins, so the bytes are read in the order red,
  // green, blue. Bytes 1, 2, 3 give 0x030201.
  const ColorRef r = in.U8(), g = in.U8(), b = in.U8();
  return r | (g << 8) | (b << 16);
}

// Guards the allocations and loops that follow: minRecord is a lower bound for the bytes of one
// record. With 100 bytes left and 16 per record, 6 passes and 7 (112 bytes) throws. The product is
// formed in 64 bits so it cannot wrap. A minRecord of 0 rejects negative counts only.
std::uint32_t Count(PvByteReader& in, std::size_t minRecord) {
  const std::int32_t n = in.I32();
  if (n < 0 || static_cast<std::uint64_t>(n) * minRecord > in.Left()) throw PvReadError("count");
  return static_cast<std::uint32_t>(n);
}

// The formats share the order layer, colour, line type but leave out different bytes. A flag that
// does not fit the file shifts every later read, so the flags must be set before the first record.
struct HeadReader {
  bool colorBytes = true;  // colour count not 1
  bool layerByte = false;  // viewer heads
  bool lineTypeByte = true;  // not in Pirell heads
  bool base = false;  // colour 0 stored
  PvHead Read(PvByteReader& in) const {
    PvHead h;
    if (layerByte) h.layer = in.U8();
    // With a single colour in the palette no colour byte is stored and the colour is 0. For a base
    // drawing the byte is still read, to keep the position, and then ignored.
    const std::uint8_t c = colorBytes ? in.U8() : 0;
    h.color = base ? 0 : c;
    if (lineTypeByte) h.style = std::min<std::uint8_t>(in.U8(), 14);
    return h;
  }
};

tagBPOINT FPoint(PvByteReader& in) {
  // x and y are read in separate declarators, which fixes their order; as arguments of one
  // function call it would be open.
  const double x = in.F32(), y = in.F32();
  return {x, y};
}

// The sections have no tags, so they must be read in exactly this order. The minimum sizes passed
// to Count cover the fixed part of a record: 16 for the four floats of a line, since its head
// varies in length.
void ReadShapes(PvDoc& doc, PvByteReader& in, const HeadReader& hr, bool viewer) {
  for (std::uint32_t i = 0, n = Count(in, 16); i < n; ++i) {
    PvLine l;
    l.head = hr.Read(in);
    l.line.p1 = FPoint(in);
    l.line.p2 = FPoint(in);
    doc.lines.push_back(l);
  }
  for (std::uint32_t i = 0, n = Count(in, 5); i < n; ++i) {
    PvPoly p;
    p.head = hr.Read(in);
    const std::uint32_t m = Count(in, 8);
    p.points.resize(m);
    for (auto& q : p.points) q = FPoint(in);
    doc.polys.push_back(std::move(p));
  }
  std::uint32_t nCirc, nEll = 0;
  // The viewer stores the circle and ellipse counts together before both lists, the pocket format
  // puts each count before its own list. The viewer's counts are not measured against the bytes
  // left, so a false one ends when the reader runs out of data.
  if (viewer) {
    nCirc = Count(in, 0);
    nEll = Count(in, 0);
  } else {
    nCirc = Count(in, 20);
  }
  for (std::uint32_t i = 0; i < nCirc; ++i) {
    PvCirc c;
    c.head = hr.Read(in);
    c.arc.cx = in.F32();
    c.arc.cy = in.F32();
    c.arc.r = in.F32();
    c.arc.start = in.F32();
    c.arc.sweep = in.F32();
    doc.circs.push_back(c);
  }
  if (!viewer) nEll = Count(in, 28);
  for (std::uint32_t i = 0; i < nEll; ++i) {
    PvArcEnd a;
    a.head = hr.Read(in);
    a.cx = in.F32();
    a.cy = in.F32();
    a.r = in.F32();
    a.start = in.F32();
    const double sweep = in.F32();
    const double ratio = in.F32();
    // Viewer records have no tilt, and reading one would eat the head of the next record.
    const double tilt = viewer ? 0.0 : in.F32();
    // A sweep becomes an end angle: start 30 and sweep 60 give 90. A full turn is set to run from
    // 0 to 360 whatever its start was.
    a.end = sweep == 360.0 ? 360.0 : a.start + sweep;
    if (sweep == 360.0) a.start = 0;
    doc.AddEllipsePolyline(a, ratio, tilt);
  }
  // Points are read over.
  const std::uint32_t nPoints = Count(in, 8);
  // The four extra bytes are there only when the count is not 0. A point is 8 bytes of coordinates
  // plus its head: 10 bytes in a viewer file with several colours, 8 in a pocket file with one.
  if (nPoints > 0) {
    in.Skip(4);
    const std::size_t each = (viewer ? 1 : 0) + (hr.colorBytes ? 1 : 0) + 8;
    in.Skip(static_cast<std::size_t>(nPoints) * each);
  }
  for (std::uint32_t i = 0, n = Count(in, 13); i < n; ++i) {
    PvTextFmt f;
    f.number = 1;
    f.height = in.F32();
    f.spacing = in.F32();
    f.width = in.F32();
    f.direction = in.U8();
    doc.textFmts.push_back(f);
  }
}

}  // namespace

// With full false the drawing serves as the base of a note: its header texts are not kept and its
// elements take colour 0. Data that ends early still goes through the colour steps at the end; a
// wrong signature or a newer version returns before them.
void ReadPocketBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size, bool full) {
  PvByteReader in(data, size);
  try {
    if (!Signature(in, "[Falkenby]")) {
      doc.useShellImage = true;
      return;
    }
    const unsigned version = in.U16();
    doc.version = VersionText(version, false);
    if (version > 100) {
      doc.useShellImage = true;
      return;
    }
    std::string header[5];
    for (auto& h : header) h = in.CStr();
    if (full) {
      doc.info1 = header[0];
      doc.info2 = header[1];
    }
    in.CStr();
    doc.paper = in.I32();
    doc.scale = in.F32();
    doc.extent.p1 = FPoint(in);
    doc.extent.p2 = FPoint(in);
    doc.home = doc.extent;
    const std::uint32_t nColors = Count(in, 4);
    doc.colorMode = static_cast<int>(std::min<std::uint32_t>(nColors, 256));
    for (std::uint32_t i = 0; i < nColors; ++i) {
      const ColorRef c = in.U32();
      // Entries past 256 are read but not stored, so the position stays right for what follows.
      // The mask keeps the 24 colour bits.
      if (i < 256) doc.colors[i] = c & 0xFFFFFFu;
    }
    // Fourteen lists of 4-byte items are passed over, each with its own count in front.
    for (int i = 0; i < 14; ++i) in.Skip(static_cast<std::size_t>(Count(in, 4)) * 4);
    HeadReader hr;
    hr.colorBytes = nColors != 1;
    hr.base = !full;
    ReadShapes(doc, in, hr, false);
    for (std::uint32_t i = 0, n = Count(in, 18); i < n; ++i) {
      PvText t;
      const std::uint8_t c = hr.colorBytes ? in.U8() : 0;
      t.head.color = hr.base ? 0 : c;
      t.head.style = in.U8();
      t.pos = FPoint(in);
      t.angle = in.F32();
      const std::int32_t len = in.I32();
      if (len < 0) throw PvReadError("text");
      t.text = in.Bytes(static_cast<std::size_t>(len));
      // The stored length may reach past a zero byte; the text ends at the first one.
      t.text.resize(std::strlen(t.text.c_str()));
      t.hAlign = kPvLeft;
      t.vAlign = kPvTop;
      doc.texts.push_back(std::move(t));
    }
  } catch (const PvReadError&) {
    // What was read stays.
  }
  // The base gets a palette of two entries: 0 is the grey its elements use, 1 is free for the
  // note, and ReadNoteBytes sets it again from its options.
  if (!full) {
    doc.colorMode = 2;
    doc.colors[0] = 0x888888;
    doc.colors[1] = 0x4a45ef;
  }
  doc.ReplaceBackgroundColours(doc.colorMode);
}

void ReadNuvoBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size) {
  PvByteReader in(data, size);
  try {
    if (!Signature(in, "[Nuvo]")) {
      doc.useShellImage = true;
      return;
    }
    const unsigned version = in.U16();
    doc.version = VersionText(version, true);
    if (version > 101) {
      doc.useShellImage = true;
      return;
    }
    const unsigned pairs = in.U16();
    for (unsigned i = 0; i < pairs; ++i) {
      in.CStr();
      std::string value = in.CStr();
      // A pair is a name and a value. The name is ignored and the position decides: value 1 names
      // the base file, values 5 and 6 are the header texts.
      if (i == 1) doc.baseFile = value;
      else if (i == 5) doc.info1 = value;
      else if (i == 6) doc.info2 = value;
    }
    doc.paper = in.I32();
    doc.scale = in.F32();
    doc.extent.p1 = FPoint(in);
    doc.extent.p2 = FPoint(in);
    doc.home = doc.extent;
    // Only version 101 stores a background colour; reading one from an older file would shift the
    // palette.
    if (version == 101) doc.back = Rgb(in);
    const unsigned nColors = in.U16();
    doc.colorMode = static_cast<int>(std::min(nColors, 256u));
    for (unsigned i = 0; i < nColors; ++i) {
      const ColorRef c = Rgb(in);
      if (i < 256) doc.colors[i] = c;
    }
    HeadReader hr;
    hr.colorBytes = nColors != 1;
    hr.layerByte = true;
    ReadShapes(doc, in, hr, true);
    for (std::uint32_t i = 0, n = Count(in, 19); i < n; ++i) {
      PvText t;
      t.head.layer = in.U8();
      t.head.color = hr.colorBytes ? in.U8() : 0;
      t.head.style = in.U8();
      t.pos = FPoint(in);
      // One float between position and angle is read and dropped.
      in.F32();
      t.angle = in.F32();
      t.text = in.CStr();
      t.hAlign = kPvLeft;
      t.vAlign = kPvBottom;
      doc.texts.push_back(std::move(t));
    }
  } catch (const PvReadError&) {
  }
  // Version 101 brings its own background, so its colours are left as stored. The test relies on
  // VersionText giving exactly "1.01" for 101.
  if (doc.version != "1.01") doc.ReplaceBackgroundColours(doc.colorMode);
}

bool ReadPirellBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size) {
  // At 1432 bytes, the smallest size let through, 62 bytes follow offset 1370. That covers the 33
  // bytes from the signature to the colour count, so the fixed head cannot run short.
  if (size <= 1431) return false;
  PvByteReader in(data + 1370, size - 1370);
  try {
    if (!Signature(in, "[Pirell]")) return false;
    const unsigned version = in.U16();
    doc.version = VersionText(version, false);
    // The version text is already set when a newer drawing is refused, so a caller that gets false
    // cannot count on an untouched document.
    if (version > 100) return false;
    doc.extent.p1 = FPoint(in);
    doc.extent.p2 = FPoint(in);
    doc.home = doc.extent;
    doc.back = Rgb(in);
    const std::uint32_t nColors = Count(in, 3);
    doc.colorMode = static_cast<int>(std::min<std::uint32_t>(nColors, 256));
    for (std::uint32_t i = 0; i < nColors; ++i) {
      const ColorRef c = Rgb(in);
      if (i < 256) doc.colors[i] = c;
    }
    HeadReader hr;
    hr.colorBytes = nColors != 1;
    hr.lineTypeByte = false;
    for (std::uint32_t i = 0, n = Count(in, 16); i < n; ++i) {
      PvLine l;
      l.head = hr.Read(in);
      l.line.p1 = FPoint(in);
      l.line.p2 = FPoint(in);
      doc.lines.push_back(l);
    }
    for (std::uint32_t i = 0, n = Count(in, 4); i < n; ++i) {
      PvPoly p;
      p.head = hr.Read(in);
      p.points.resize(Count(in, 8));
      for (auto& q : p.points) q = FPoint(in);
      doc.polys.push_back(std::move(p));
    }
    for (std::uint32_t i = 0, n = Count(in, 20); i < n; ++i) {
      PvCirc c;
      c.head = hr.Read(in);
      const double left = in.F32(), bottom = in.F32(), d = in.F32();
      // The file stores the corner and width of the box around the circle: left 10, bottom 20 and
      // width 6 give centre 13, 23 and radius 3. The start angle is read inside the braces, which
      // are evaluated from left to right, and the sweep after it.
      c.arc = {left + d / 2, bottom + d / 2, d / 2, in.F32(), 0};
      c.arc.sweep = in.F32();
      doc.circs.push_back(c);
    }
    const std::uint32_t nPoints = Count(in, 8);
    if (nPoints > 0) {
      in.Skip(4);
      in.Skip(static_cast<std::size_t>(nPoints) * ((hr.colorBytes ? 1 : 0) + 8));
    }
    for (std::uint32_t i = 0, n = Count(in, 16); i < n; ++i) {
      PvText t;
      t.head.color = hr.colorBytes ? in.U8() : 0;
      const double h = in.F32();
      t.pos = FPoint(in);
      const std::int32_t len = in.I32();
      if (len < 0) throw PvReadError("text");
      t.text = in.Bytes(static_cast<std::size_t>(len));
      t.text.resize(std::strlen(t.text.c_str()));
      t.hAlign = kPvCentre;
      t.vAlign = kPvMiddle;
      int fmt = -1;
      // The file has no table of formats, only a height with each text, so formats are made as
      // heights turn up. The newest one within 0.001 is reused. When 256 exist and none fits, the
      // text falls back to format 0.
      for (std::size_t k = doc.textFmts.size(); k-- > 0;)
        if (std::fabs(doc.textFmts[k].height - h) < 0.001) {
          fmt = static_cast<int>(k);
          break;
        }
      if (fmt < 0 && doc.textFmts.size() < 256) {
        PvTextFmt f;
        f.number = 1;
        f.height = f.width = h;
        doc.textFmts.push_back(f);
        fmt = static_cast<int>(doc.textFmts.size() - 1);
      }
      t.head.style = static_cast<std::uint8_t>(std::max(fmt, 0));
      doc.texts.push_back(std::move(t));
    }
  } catch (const PvReadError&) {
  }
  // Data that ends early still counts as a drawing; false is kept for a wrong signature, a newer
  // version or too small a file.
  return true;
}

// The class library's element count: 16 bits, or 0xFFFF and 32 bits.
std::uint32_t ReadCount(PvByteReader& in) {
  const std::uint32_t n = in.U16();
  return n == 0xFFFF ? in.U32() : n;
}

void ReadNoteBytes(PvDoc& doc, const std::uint8_t* data, std::size_t size,
                   const std::filesystem::path& folder, const PvLoadOptions& options) {
  PvByteReader in(data, size);
  try {
    if (!Signature(in, "[Falkenby+]")) {
      doc.useShellImage = true;
      return;
    }
    const unsigned version = in.U16();
    if (version > 100) {
      doc.useShellImage = true;
      return;
    }
    doc.baseName = in.CStr();
    if (!doc.baseName.empty()) {
      PvDoc base;
      // Pocket files set no background, so the base gets the one of the note before it is read.
      base.back = doc.back;
      ReadPocketPreview(base, folder / doc.baseName, false);
      // The elements are moved out of base, palette and formats go with them because their heads
      // refer to both by index.
      if (!base.useShellImage) {
        doc.paper = base.paper;
        doc.scale = base.scale;
        doc.extent = base.extent;
        doc.home = base.home;
        doc.colors = base.colors;
        doc.colorMode = base.colorMode;
        doc.lines = std::move(base.lines);
        doc.polys = std::move(base.polys);
        doc.circs = std::move(base.circs);
        doc.texts = std::move(base.texts);
        doc.textFmts = std::move(base.textFmts);
      }
    }
    // Must come after the palette of the base was copied, which would overwrite it. The note texts
    // below use this entry.
    doc.colors[1] = options.refer;
    // The strokes: an object array of "CStroke" objects, each an array of
    // float pairs.
    const std::uint32_t nStrokes = ReadCount(in);
    // Each element takes at least its 2-byte tag, so more than half the bytes left is impossible.
    if (nStrokes > in.Left() / 2) throw PvReadError("strokes");
    for (std::uint32_t i = 0; i < nStrokes; ++i) {
      // The first stroke has tag 0xFFFF and the class name. Later ones refer back to the class
      // with bit 15 set, as in 0x8001, and their points follow at once. A tag without that bit
      // points to an object whose stroke was already added, and no data follows it.
      std::uint32_t tag = in.U16();
      if (tag == 0x7FFF) tag = in.U32() | 0x80000000u;  // a big class or object tag
      if (tag == 0) continue;  // a null element
      if (tag == 0xFFFF) {  // a new class: schema, name
        in.U16();
        const std::string name = in.Bytes(in.U16());
        if (name != "CStroke") throw PvReadError("class");
      } else if (!(tag & 0x8000)) {
        continue;  // an object read before
      }
      const std::uint32_t n = ReadCount(in);
      if (static_cast<std::uint64_t>(n) * 8 > in.Left()) throw PvReadError("points");
      std::vector<tagBPOINT> pts(n);
      for (auto& p : pts) p = FPoint(in);
      doc.strokes.push_back(std::move(pts));
    }
    PvTextFmt f;
    f.height = f.width = options.referText;
    const int fmt = doc.FindOrAddTextFormat(f);
    // A note text takes at least 9 bytes: two floats and the zero that ends its string.
    for (std::uint32_t i = 0, n = Count(in, 9); i < n; ++i) {
      PvText t;
      t.head = {-1, static_cast<std::uint8_t>(std::min(fmt, 255)), 1};
      t.pos = FPoint(in);
      t.text = in.CStr();
      t.hAlign = kPvCentre;
      t.vAlign = kPvMiddle;
      doc.texts.push_back(std::move(t));
    }
  } catch (const PvReadError&) {
  }
}

void ReadNotePreview(PvDoc& doc, const std::filesystem::path& path, const PvLoadOptions& options) {
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  // The folder of the note is passed on because the base drawing is named relative to it.
  if (ok) ReadNoteBytes(doc, bytes.data(), bytes.size(), path.parent_path(), options);
}

PvHeaderInfo PocketFileInfo(const std::filesystem::path& path) {
  PvHeaderInfo info;
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (!ok) return info;
  PvByteReader in(bytes.data(), bytes.size());
  try {
    if (!Signature(in, "[Falkenby]")) return info;
    const std::string version = VersionText(in.U16(), true);
    for (auto& t : info.texts) t = in.CStr();
    // The version is set last and an early end clears everything, so a version that is not empty
    // means the texts are complete.
    info.version = version;
  } catch (const PvReadError&) {
    info = {};
  }
  return info;
}

PvHeaderInfo NuvoFileInfo(const std::filesystem::path& path) {
  PvHeaderInfo info;
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (!ok) return info;
  PvByteReader in(bytes.data(), bytes.size());
  try {
    if (!Signature(in, "[Nuvo]")) return info;
    const std::string version = VersionText(in.U16(), true);
    in.U16();
    // Ten strings are the pairs 0 to 4. The loop after it takes the values of pairs 5, 6, 7 and 8
    // into texts 0, 1, 2 and 4; text 3 stays empty.
    for (int i = 0; i < 10; ++i) in.CStr();
    for (int k : {0, 1, 2, 4}) {
      in.CStr();
      info.texts[k] = in.CStr();
    }
    info.version = version;
  } catch (const PvReadError&) {
    info = {};
  }
  return info;
}

void ReadPocketPreview(PvDoc& doc, const std::filesystem::path& path, bool full) {
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  // If the file cannot be read, the document stays as it was and no error is reported.
  if (ok) ReadPocketBytes(doc, bytes.data(), bytes.size(), full);
}

void ReadNuvoPreview(PvDoc& doc, const std::filesystem::path& path) {
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (ok) ReadNuvoBytes(doc, bytes.data(), bytes.size());
}

bool ReadPirellPreview(PvDoc& doc, const std::filesystem::path& path) {
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  return ok && ReadPirellBytes(doc, bytes.data(), bytes.size());
}

}  // namespace lm
