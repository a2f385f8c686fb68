// The ".qnz" check-overlay reader, the overlay text widths and extents.

#include "cad/formats/check_overlay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cad/formats/native_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/archive.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/file_error.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// Bytes passed over between the saved time and the drawing path; the fields after them are found
// only if this count is exact.
constexpr std::size_t kReservedAfterTimes = 8;

// Bytes passed over between the drawing path and the line count.
constexpr std::size_t kReservedAfterPath = 150;

// Reads a double and raises an archive error for NaN or infinity, so that no such value reaches
// the widths, the arrow sizes or the min/max of the extents.
double Finite(cw::CArchive& ar) {
  const double v = ar.ReadDouble();
  if (!std::isfinite(v)) ar.ThrowError(cw::CArchiveException::badIndex);
  return v;
}

// Separate statements fix the reading order, x before y; as arguments of one call the two reads
// could happen in either order.
tagBPOINT Point(cw::CArchive& ar) {
  tagBPOINT p;
  p.x = Finite(ar);
  p.y = Finite(ar);
  return p;
}

// "12,345 Bytes".
std::string SizeText(std::uintmax_t bytes) {
  const std::string digits = std::to_string(bytes);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    // A comma follows a digit when the number of digits after it is a multiple of three, except
    // after the last: in 12345 it comes after the 2, with three digits to go.
    if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
  }
  return out + " Bytes";
}

// A drawing path of the file (CP932, Windows separators) as a path on this
// system: a relative one from the ".qnz" file's folder.
std::filesystem::path DrawingPathOf(const std::string& stored, const std::filesystem::path& folder) {
  std::string p = stored;
  // Steps by character because the second byte of a double-byte CP932 character can equal the
  // backslash; replacing that byte would corrupt the name. This must happen before the conversion
  // to UTF-8.
  for (std::size_t i = 0; i < p.size(); i = cw::MbCharNext(p, i))
    if (cw::MbCharLength(p, i) == 1 && p[i] == '\\') p[i] = '/';
  std::filesystem::path path(cw::Cp932ToUtf8(p));
  if (path.is_relative()) path = folder / path;
  // Resolves ".." by text alone, without touching the disk: "..\c\x" from /a/b becomes /a/c/x.
  return path.lexically_normal();
}

// The texts of a refused and of a damaged file (as the open's own).
std::string BadFormatText() { return "ファイル形式が違います。"; }
std::string ReadFailedText() { return "ファイルを開けませんでした。"; }

// The first point sets both corners, so whatever the box held before doesn't count. The caller
// passes the same flag for all its shapes, which makes them grow one common box.
void Extend(CheckOverlay& o, bool& any, const tagBPOINT& p) {
  if (!any) {
    o.extMin = o.extMax = p;
    any = true;
    return;
  }
  o.extMin.x = std::min(o.extMin.x, p.x);
  o.extMin.y = std::min(o.extMin.y, p.y);
  o.extMax.x = std::max(o.extMax.x, p.x);
  o.extMax.y = std::max(o.extMax.y, p.y);
}

}  // namespace


// Reads the file in its stored order: signature, versions, header texts, drawing path, then lines,
// polylines, circles and texts, each group behind its count. Everything goes into a local overlay
// that is moved to *out only at the end, so a failed read leaves the caller's overlay as it was.
// The order of the reads is the file layout and can't be changed.
CheckOverlayResult ReadCheckOverlay(const std::filesystem::path& path, CheckOverlay* out,
                                    const CheckOverlayStyle& style) {
  CheckOverlayResult result;
  const std::string file = path.string();
  std::vector<std::uint8_t> bytes;
  {
    // Read whole; a FIFO or a device at the path is refused, not waited on.
    errno = 0;
    const std::optional<std::string> text = cw::ReadWholeFile(path);
    if (!text) {
      // A refusal may leave errno at zero; the file is then reported as not found.
      const int err = errno ? errno : ENOENT;
      result.message = cw::CFileException::FromErrno(err, file).GetErrorMessage();
      return result;
    }
    bytes.assign(text->begin(), text->end());
  }

  CheckOverlay o;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
  if (ec) folder = path.parent_path();
  try {
    cw::CArchive ar(bytes.data(), bytes.size(), file);
    char signature[CHECK_OVERLAY_SIGNATURE_SIZE];
    // Checked before the read so that a file too short for the signature gets the wrong-format
    // message, not the one for a damaged file.
    if (ar.BytesLeft() < sizeof signature) {
      result.message = BadFormatText();
      return result;
    }
    ar.Read(signature, sizeof signature);
    if (std::memcmp(signature, kCheckOverlaySignature, sizeof signature) != 0) {
      result.message = BadFormatText();
      return result;
    }
    o.major = ar.ReadU8();
    o.minor = ar.ReadU8();
    const int needMajor = ar.ReadU8();
    const int needMinor = ar.ReadU8();
    // Versions up to 1.0 are read; 1.1 or 2.0 is refused. The message names the version held in
    // the two bytes after the file's own, so all four are read first.
    if (o.major > 1 || (o.major == 1 && o.minor > 0)) {
      result.message = NativeNewerVersionMessage(needMajor, needMinor);
      return result;
    }

    // Header texts; every one is a complete string here, whatever the
    // file's bytes ended with.
    o.header[OVERLAY_FOLDER] = cw::Utf8ToCp932(folder.string());
    o.header[OVERLAY_FILE_NAME] = cw::Utf8ToCp932(path.filename().string());
    o.header[OVERLAY_TITLE] = ar.ReadString();
    o.header[OVERLAY_SUBTITLE] = ar.ReadString();
    o.header[OVERLAY_AUTHOR] = ar.ReadString();
    o.header[OVERLAY_SAVED_BY] = ar.ReadString();
    o.header[OVERLAY_REVISION] = std::to_string(ar.ReadI32());
    o.header[OVERLAY_CREATED] = CDocSummaryProps::FormatFileTime(ar.ReadU64());
    o.header[OVERLAY_SAVED] = CDocSummaryProps::FormatFileTime(ar.ReadU64());
    ar.Skip(kReservedAfterTimes);
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    o.header[OVERLAY_FILE_SIZE] = SizeText(ec ? 0 : size);
    // Cuts each text at its first NUL, so that its size agrees with what C string functions see.
    for (std::string& h : o.header) h.resize(strnlen(h.c_str(), h.size()));

    const std::string stored = ar.ReadString();
    const std::string drawing(stored.c_str(), strnlen(stored.c_str(), stored.size()));
    // Returns with neither ok nor a message set, unlike the failures above, which carry a message.
    if (drawing.empty()) return result;  // nothing to show it over: silent
    o.drawingPath = DrawingPathOf(drawing, folder).string();
    o.sourcePath = (folder / path.filename()).lexically_normal().string();
    ar.Skip(kReservedAfterPath);

    // 42 is the stored size of one line: a width of 8 bytes, two arrow bytes and two points of 16.
    // Change it together with the reads below.
    const std::uint32_t nLines = ar.ReadInt32Count(42);
    o.lines.resize(nLines);
    for (OverlayLine& l : o.lines) {
      l.width = Finite(ar);
      l.startArrow = ar.ReadU8();
      l.endArrow = ar.ReadU8();
      l.line.p1 = Point(ar);
      l.line.p2 = Point(ar);
      // Not stored in the file; derived from the width, as for polylines.
      l.arrowSize = OverlayArrowSize(l.width);
    }
    // The smallest polyline takes 14 bytes: width 8, arrows 2 and its own point count 4. The
    // points follow at 16 bytes each.
    const std::uint32_t nPolylines = ar.ReadInt32Count(14);
    o.polylines.resize(nPolylines);
    for (OverlayPolyline& p : o.polylines) {
      p.width = Finite(ar);
      p.startArrow = ar.ReadU8();
      p.endArrow = ar.ReadU8();
      const std::uint32_t n = ar.ReadInt32Count(16);
      p.points.resize(n);
      for (tagBPOINT& pt : p.points) pt = Point(ar);
      p.arrowSize = OverlayArrowSize(p.width);
    }
    // Six doubles make the 48 bytes of a circle.
    const std::uint32_t nCircles = ar.ReadInt32Count(48);
    o.circles.resize(nCircles);
    for (OverlayCircle& c : o.circles) {
      c.width = Finite(ar);
      c.circ.cx = Finite(ar);
      c.circ.cy = Finite(ar);
      c.circ.r = Finite(ar);
      c.circ.start = Finite(ar);
      c.circ.sweep = Finite(ar);
    }
    // A text takes at least 30 bytes: two alignments, a point, an angle and a length that may be
    // zero.
    const std::uint32_t nTexts = ar.ReadInt32Count(30);
    o.texts.resize(nTexts);
    for (OverlayText& t : o.texts) {
      t.hAlign = ar.ReadU8();
      t.vAlign = ar.ReadU8();
      t.pos = Point(ar);
      t.angle = Finite(ar);
      const std::uint32_t m = ar.ReadInt32Count(1);
      if (m > 0) {
        std::string text(m, '\0');
        ar.Read(text.data(), m);
        // The stored bytes carry no terminator: the text ends at the count
        // (or at a NUL inside it).
        text.resize(strnlen(text.c_str(), text.size()));
        t.text = std::move(text);
      }
    }
    // Highlighter strokes follow as the ink component's own data; without
    // that component they are counted as present but not shown.
    const std::int32_t strokes = ar.BytesLeft() >= 4 ? ar.ReadI32() : 0;
    // The count is kept negated as the mark of strokes that are present but not shown: 3 becomes
    // -3. Zero means none, also when fewer than four bytes are left.
    o.highlighter = strokes > 0 ? -strokes : 0;
  } catch (const cw::CArchiveException&) {
    result.message = ReadFailedText();
    return result;
  } catch (const std::bad_alloc&) {
    result.message = ReadFailedText();
    return result;
  } catch (const std::length_error&) {
    // A count too large for resize ends here or in the handler above and is reported like a
    // damaged file instead of leaving the function as an exception.
    result.message = ReadFailedText();
    return result;
  }
  OverlayInitTextFormat(&o.textFormat, style.textSize, style.bold, style.italic, LOGFONTA{});
  *out = std::move(o);
  result.ok = true;
  return result;
}

// Measures each text in the overlay's text format, so it needs the format ReadCheckOverlay sets
// up. Call it before ComputeOverlayExtents, which builds the text frames from these widths.
void ComputeOverlayTextWidths(CDrawDoc& doc, CheckOverlay& o) {
  for (auto it = o.texts.rbegin(); it != o.texts.rend(); ++it) {
    tagTEXTATTR a = OverlayTextAttr(*it, false);
    // Stays zero for an attribute without text, which is not measured.
    a.width = 0;
    if (a.text) doc.TextRecomputeWidth(&a, &o.textFormat);
    it->width = a.width;
  }
}

// Grows one box over lines, polylines, arcs and text frames. Line widths and arrowheads are not
// counted, and an overlay without any shape leaves the extents untouched.
void ComputeOverlayExtents(CheckOverlay& o) {
  bool any = false;
  for (const OverlayLine& l : o.lines) {
    Extend(o, any, l.line.p1);
    Extend(o, any, l.line.p2);
  }
  for (const OverlayPolyline& p : o.polylines)
    for (const tagBPOINT& pt : p.points) Extend(o, any, pt);
  for (const OverlayCircle& c : o.circles) {
    const tagBCIRC& a = c.circ;
    auto at = [&](double deg) {
      const double r = deg / GEO_DEG_PER_RAD;
      Extend(o, any, tagBPOINT{a.cx + a.r * std::cos(r), a.cy + a.r * std::sin(r)});
    };
    double start = a.start, sweep = a.sweep;
    // Turns a clockwise arc into the same arc run the other way. Start 30 with sweep -60 becomes
    // -30 with 60, then 330 after the wrap below; the ends are 330 and 390, and the loop adds 360,
    // the rightmost point.
    if (sweep < 0) {
      start += sweep;
      sweep = -sweep;
    }
    if (sweep >= 360.0) sweep = 360.0;
    // fmod keeps the sign of its argument, hence the correction for negative starts.
    start = std::fmod(start, 360.0);
    if (start < 0) start += 360.0;
    at(start);
    at(start + sweep);
    // The axis directions the arc passes.
    const double first = std::ceil(start / 90.0) * 90.0;
    // An arc reaches its extremes at its ends or at multiples of 90 degrees. The sweep limit above
    // keeps this to five steps at most.
    for (double d = first; d <= start + sweep; d += 90.0) at(d);
  }
  const double h = o.textFormat.height;
  for (const OverlayText& t : o.texts) {
    // The text's frame: its width by the format's height, placed by the
    // alignment and turned by the angle.
    double x0 = 0, y0 = 0;
    // Offsets of the frame's lower left corner from the text position; other alignments leave them
    // at zero.
    if (t.hAlign == TEXT_CENTER) x0 = -t.width / 2;
    else if (t.hAlign == TEXT_RIGHT) x0 = -t.width;
    if (t.vAlign == TEXT_TOP) y0 = -h;
    else if (t.vAlign == TEXT_MIDDLE) y0 = -h / 2;
    const double a = t.angle / GEO_DEG_PER_RAD;
    const double c = std::cos(a), s = std::sin(a);
    const double lx[4] = {x0, x0 + t.width, x0 + t.width, x0};
    const double ly[4] = {y0, y0, y0 + h, y0 + h};
    // The corners are turned about the text position and are enough to bound the frame. With zero
    // offsets, width 10, height 2 and an angle of 90, they span x from -2 to 0 and y from 0 to 10.
    for (int i = 0; i < 4; ++i)
      Extend(o, any, tagBPOINT{t.pos.x + lx[i] * c - ly[i] * s, t.pos.y + lx[i] * s + ly[i] * c});
  }
}

}  // namespace tv
