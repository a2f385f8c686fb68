// Writing the interchange text of an external transformation and applying
// the result a program left in it.
#include "cad/tools/external/ext_interchange.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>

#include "cad/engine/pick_list.h"
#include "cad/formats/jww/jww_convert.h"
#include "cad/formats/jww/jww_read.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv::ext {

namespace {

constexpr const char* kNl = "\r\n";
constexpr double kRadToDeg = 57.29577951471995;
constexpr int kMaxTextFormats = 64;

// ---- locale-free printing ------------------------------------------------------------------

void PutE(std::string& o, double v) {  // "%e"
  char b[64];
  // std::to_chars always writes '.' as the decimal point, whatever locale the program has set. A
  // precision of 6 gives the same form as "%e": 1234.5 becomes "1.234500e+03".
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::scientific, 6);
  o.append(b, r.ptr);
}
void PutG(std::string& o, double v) {  // "%g"
  char b[64];
  // Six significant digits with trailing zeros dropped, so a scale of 100 is written "100" and 0.5
  // is written "0.5".
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::general, 6);
  o.append(b, r.ptr);
}
void PutF51(std::string& o, double v) {  // "%5.1f"
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 1);
  const std::size_t n = static_cast<std::size_t>(r.ptr - b);
  // to_chars has no field width, so the padding is done here: 3 becomes "  3.0". A number already
  // five characters or longer is written in full.
  if (n < 5) o.append(5 - n, ' ');
  o.append(b, n);
}
void PutD(std::string& o, long v) { o += std::to_string(v); }
void PutX(std::string& o, unsigned v) {
  char b[16];
  auto r = std::to_chars(b, b + sizeof b, v, 16);
  o.append(b, r.ptr);
}

// ---- locale-free scanning ------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A number at *pos (blanks skipped first; a leading '+' accepted).
bool ScanDouble(std::string_view s, std::size_t* pos, double* out) {
  std::size_t p = *pos;
  while (p < s.size() && IsBlank(s[p])) ++p;
  // std::from_chars refuses a leading '+', so it is stepped over by hand.
  if (p < s.size() && s[p] == '+') ++p;
  double v = 0;
  auto r = std::from_chars(s.data() + p, s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", and the finite test turns these away. On failure
  // neither *pos nor *out is touched, so a caller keeps its position and any default it put in
  // *out.
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  *pos = static_cast<std::size_t>(r.ptr - s.data());
  *out = v;
  return true;
}
int ScanDoubles(std::string_view s, std::size_t pos, double* out, int max) {
  // Stops at the first thing that is no number and returns how many were read. Entries of out from
  // that count on keep what the caller stored there, and the "ci" reader relies on this for its
  // default ratio and tilt.
  int n = 0;
  while (n < max && ScanDouble(s, &pos, &out[n])) ++n;
  return n;
}
bool ScanInt(std::string_view s, std::size_t* pos, int* out, int base = 10) {
  std::size_t p = *pos;
  while (p < s.size() && IsBlank(s[p])) ++p;
  bool neg = false;
  // The sign is taken off first and put back below, which also admits the '+' that from_chars
  // refuses. With base 16 the digits carry no prefix: the "A" of "lgA" reads as 10.
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) neg = s[p++] == '-';
  long v = 0;
  auto r = std::from_chars(s.data() + p, s.data() + s.size(), v, base);
  if (r.ec != std::errc()) return false;
  *pos = static_cast<std::size_t>(r.ptr - s.data());
  *out = static_cast<int>(std::clamp<long>(neg ? -v : v, -1000000000L, 1000000000L));
  return true;
}

std::string Folder(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// ---- the entity block ----------------------------------------------------------------------

struct Entry {
  // Sorting by this one number groups the entries so that a layer, colour, line type or text kind
  // has to be announced only when it changes.
  std::uint32_t key = 0;  // layer, section, colour, slot
  int seq = 0;  // position in walking order
  int kind = 0;
  int index = 0;
};

// Section bits of the key: within a layer, every colour's line types and
// points come before the texts.
std::uint32_t KeyOf(int layer, int section, int colour, int slot) {
  // Layer takes bits 24-31, section 20-23, colour 8-19 and slot 0-7. Layer 18, section 0, colour
  // 3, slot 4 gives 0x12000304. The writer takes the parts out again with the same shifts, so both
  // places must change together, and a slot above 255 would spill into the colour.
  return (static_cast<std::uint32_t>(layer) << 24) | (static_cast<std::uint32_t>(section) << 20) |
         (static_cast<std::uint32_t>(colour) << 8) | static_cast<std::uint32_t>(slot);
}

bool IsVertical(const CDrawDoc& d, int format) {
  const tagTEXTFORMAT* f = d.FindTextFormat(format);
  return f && f->direction != 0;
}

bool HasLineBreak(const tagFIGTEXT& t) {
  return t.attr.text && t.attr.text.view().find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

const char* ExtInterchangeFileName(int exchangeKind) {
  return exchangeKind == kExchangeJw ? "jwc_temp.txt" : "tvd_temp.txt";
}

// The text lies in the folder of the external program, not in that of the drawing. A program path
// without a folder gives a bare file name, which is relative to the working directory.
std::string ExtInterchangeTextPath(const std::string& programPath, int exchangeKind) {
  return (std::filesystem::path(Folder(programPath)) / ExtInterchangeFileName(exchangeKind))
      .string();
}

std::string ExtResultFigurePath(const std::string& programPath, int exchangeKind,
                                const std::string& copyFile) {
  // Only with this exchange kind does the result figure have a fixed name beside the program. The
  // other kinds use the copy file the caller names.
  if (exchangeKind == kExchangeOwnResult)
    return (std::filesystem::path(Folder(programPath)) / "tvd_temp.pt").string();
  return copyFile;
}

tagBPOINT ExtToInterchange(const tagBPOINT& p, const tagBPOINT& origin, double factor) {
  return {(p.x - origin.x) * factor, (p.y - origin.y) * factor};
}

tagBPOINT ExtFromInterchange(const tagBPOINT& origin, double by, double scale, tagBPOINT p) {
  if (by != 1.0) {
    p.x *= by;
    p.y *= by;
  }
  // A scale of 0 is treated like 1, so there is no division by zero. The origin is added last
  // because it is in drawing units and must not be scaled.
  if (scale != 1.0 && scale != 0.0) {
    p.x /= scale;
    p.y /= scale;
  }
  return {p.x + origin.x, p.y + origin.y};
}

const tagFIGHEADS* ExtLiveHead(CDrawDoc& doc, int kind, int index) {
  if (index < 0) return nullptr;
  // Lines are reached through DocLines and the other kinds through GetFigAt. A negative state
  // means deleted, so a caller that kept an index from an earlier pick gets null instead of a dead
  // record.
  if (kind == FIG_LINE) {
    const DocLines lines(doc);
    if (!lines.Has(index)) return nullptr;
    const tagFIGHEADS& h = lines[index].head;
    return h.state >= 0 ? &h : nullptr;
  }
  try {
    const tagFIGHEADS* h = doc.GetFigAt(index, kind);
    return h && h->state >= 0 ? h : nullptr;
  } catch (const std::exception&) {
    // An index or kind that makes GetFigAt throw counts as "no such entity" here, so callers need
    // only a null test.
    return nullptr;
  }
}

int ExtJwPenOfColour(const jwc::JwcSettings& s, int colour) { return jwc::JwcPenOfColour(s, colour); }

int ExtColourOfJwPen(const jwc::JwcSettings& s, int pen) {
  // The table is indexed by pens 0-9, so any other pen gives colour 0. The clamp below keeps the
  // result within the byte in which a record stores its colour.
  if (pen < 0 || pen > 9) return 0;
  return std::clamp(s.colorTable[static_cast<std::size_t>(pen)], 0, 255);
}

int ExtJwLineTypeOf(int lineType) { return jwc::JwcPenStyleOfLineType(lineType); }

int ExtLineTypeOfJw(int jwLineType) {
  static const jww::JwwMaps maps{};
  const int t = jww::JwLineType(jwLineType, true, false, maps);
  // Types past the end of the document's own line types fall back to 0. A negative result is
  // passed on as it is, and ApplyExtResult then leaves out lines and circles until another "lt"
  // line sets a usable type.
  return t >= DOC_LINETYPES ? 0 : t;
}

// Text kinds count from 1 and formats from 0: format 3 is kind 4. Formats from 10 on have no kind
// of their own and are written as kind 1, so they do not come back as the same format.
int ExtJwTextKindOf(int format) { return format >= 0 && format < 10 ? format + 1 : 1; }

// ---- writer --------------------------------------------------------------------------------

std::string BuildExtInterchange(const ExtWriteInput& in) {
  // The document and the state must both be set, as they are used without a test; only the picks
  // may be null. The text is built in a fixed order: header, input points, current settings,
  // picked entities, entities named by an input, layer information and the drawing's path.
  CDrawDoc& d = *in.doc;
  const ExtState& st = *in.state;
  const bool jw = in.exchangeKind == kExchangeJw;
  const tagBPOINT origin = st.inputs[0].point;
  // Only the Jw exchange converts to scaled units. The other kinds keep drawing units, with the
  // points after the first taken relative to it.
  const double factor = jw ? d.m_dCurScale : 1.0;
  std::string o;
  o.reserve(4096);
  auto conv = [&](const tagBPOINT& p) { return ExtToInterchange(p, origin, factor); };

  // ApplyExtResult takes "hq" as the sign that the program did not answer. If the program leaves
  // the file as written here, reading it back stops at this first line with a message and changes
  // nothing.
  o += "hq";
  o += kNl;
  o += "hk ";
  PutE(o, in.axisAngle);
  o += kNl;
  o += "hs";
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    o += ' ';
    PutG(o, d.m_LayerGroups[g].scale);
  }
  o += kNl;
  if (jw) {
    auto sizes = [&](const char* tag, auto member) {
      o += tag;
      // A missing format repeats the size of the one before it, so that there are always ten
      // columns. With widths 3 and 4 and no third format, the third column is 4.0 again. It is 0.0
      // when even the first is missing.
      double last = 0;
      for (int i = 0; i < 10; ++i) {
        const tagTEXTFORMAT* f = d.FindTextFormat(i);
        if (f) last = f->*member;
        o += ' ';
        PutF51(o, last);
      }
      o += kNl;
    };
    sizes("hcw", &tagTEXTFORMAT::width);
    sizes("hch", &tagTEXTFORMAT::height);
    sizes("hcd", &tagTEXTFORMAT::spacing);
    o += "hcc";
    for (int i = 0; i < 10; ++i) o += "     2";
    o += kNl;
    o += "hn ";
    // The box corners are scaled but not moved to the origin, unlike the coordinates that go
    // through conv.
    PutE(o, in.selectionBox.p1.x * d.m_dCurScale);
    o += ' ';
    PutE(o, in.selectionBox.p1.y * d.m_dCurScale);
    o += ' ';
    PutE(o, in.selectionBox.p2.x * d.m_dCurScale);
    o += ' ';
    PutE(o, in.selectionBox.p2.y * d.m_dCurScale);
    o += kNl;
  }
  // In the Jw exchange the first input is the origin itself, so its point is not written.
  for (int n = jw ? 1 : 0; n < kExtInputs; ++n) {
    const ExtInput& inp = st.inputs[static_cast<std::size_t>(n)];
    if (inp.line < 0 && n > 0) continue;
    if (inp.pickedKind < 0) continue;
    // The first point is written in drawing coordinates, because relative to itself it would
    // always be (0, 0). A program can add it to the other points to get their place in the
    // drawing.
    const tagBPOINT p = n == 0 ? inp.point : conv(inp.point);
    o += "hp";
    PutD(o, n);
    o += inp.type;
    o += ' ';
    PutE(o, p.x);
    o += ' ';
    PutE(o, p.y);
    o += kNl;
  }
  // There are sixteen layers to a group, and both numbers are written as one hexadecimal digit.
  // Layer 27 is in group 1 and is the eleventh layer there, so it gives "lg1" and "lyb".
  const int group = d.m_nCurLayer / 16;
  o += "lg";
  PutX(o, static_cast<unsigned>(group));
  o += kNl;
  o += "ly";
  PutX(o, static_cast<unsigned>(d.m_nCurLayerInGroup));
  o += kNl;
  auto line4 = [&](const char* a, int va, const char* b, int vb, const char* c, int vc,
                   const char* e, int ve) {
    o += a;
    PutD(o, va);
    o += kNl;
    o += b;
    PutD(o, vb);
    o += kNl;
    o += c;
    PutD(o, vc);
    o += kNl;
    o += e;
    PutD(o, ve);
    o += kNl;
  };
  if (jw) {
    const int pen = ExtJwPenOfColour(in.jw, d.m_nCurColor);
    line4("lc", pen, "lt", d.m_nCurLineType + 1, "pn", pen, "cn", in.currentTextFormat + 1);
  } else {
    line4("lc", d.m_nCurColor, "lt", d.m_nCurLineType, "lw", d.m_nCurWidth, "cn",
          in.currentTextFormat);
  }

  // One entity as a line of the block.
  auto entityLine = [&](int kind, int index, bool textAsCh) {
    switch (kind) {
      case FIG_LINE: {
        const tagBLINE l = DocLines(d)[index].line;
        const tagBPOINT a = conv(l.p1), b = conv(l.p2);
        // A line has no tag. The blank in front of its first number is what the reader recognises
        // it by, so it must stay.
        o += ' ';
        PutE(o, a.x);
        o += ' ';
        PutE(o, a.y);
        o += ' ';
        PutE(o, b.x);
        o += ' ';
        PutE(o, b.y);
        o += kNl;
        break;
      }
      case FIG_CIRCLE: {
        const tagBCIRC& c = d.m_Circles[index].circ;
        const tagBPOINT p = conv({c.cx, c.cy});
        o += "ci ";
        PutE(o, p.x);
        o += ' ';
        PutE(o, p.y);
        o += ' ';
        PutE(o, c.r * factor);
        // A full circle is written with centre and radius only. An arc adds its start and end
        // angle, then ratio 1 and tilt 0: start 30 with sweep 90 is written as 30, 120, 1, 0.
        if (c.sweep < 360.0) {
          o += ' ';
          PutE(o, c.start);
          o += ' ';
          PutE(o, c.start + c.sweep);
          o += ' ';
          PutE(o, 1.0);
          o += ' ';
          PutE(o, 0.0);
        }
        o += kNl;
        break;
      }
      case FIG_ELLIPSE: {
        const tagFIGELLIPSE& e = d.m_Ellipses[index];
        const tagBPOINT p = conv({e.arc.cx, e.arc.cy});
        o += "ci ";
        PutE(o, p.x);
        o += ' ';
        PutE(o, p.y);
        o += ' ';
        // An ellipse has all seven numbers even when it is closed. A start of 0 and sweep of 360
        // are written as 0 and 360, which the reader turns back into a full turn.
        PutE(o, e.arc.r * factor);
        o += ' ';
        PutE(o, e.arc.start);
        o += ' ';
        PutE(o, e.arc.start + e.arc.sweep);
        o += ' ';
        PutE(o, e.ratio);
        o += ' ';
        PutE(o, e.tilt);
        o += kNl;
        break;
      }
      case FIG_POINT: {
        const tagBPOINT p = conv(d.m_Marks[index].pos);
        o += "pt ";
        PutE(o, p.x);
        o += ' ';
        PutE(o, p.y);
        o += kNl;
        break;
      }
      case FIG_TEXT: {
        const tagFIGTEXT& t = d.m_Texts[index];
        tagBPOINT frame[5];
        d.GetTextFrame(&t, frame);
        const tagBPOINT a = conv(frame[0]);
        o += (!textAsCh && IsVertical(d, t.attr.format)) ? "cv" : "ch";
        o += ' ';
        PutE(o, a.x);
        o += ' ';
        PutE(o, a.y);
        o += ' ';
        // The step from the first to the second frame corner gives the direction of the text. It
        // is not multiplied by the factor; the reader uses only its angle, not its length.
        PutE(o, frame[1].x - frame[0].x);
        o += ' ';
        PutE(o, frame[1].y - frame[0].y);
        // No closing quote is written. The reader takes everything from the first quote to the end
        // of the line, so a quote inside the text survives.
        o += " \"";
        if (t.attr.text) o += t.attr.text.view();
        o += kNl;
        break;
      }
      default:
        break;
    }
  };

  if (jw) {
    o += "#";
    o += kNl;
    std::vector<Entry> entries;
    int seq = 0;
    if (in.picks) {
      PickLists& L = *in.picks;
      const DocLines lines(d);
      // Counts down from the last item. The test comes before the decrement, so an unsigned index
      // never wraps within the body and an empty list is passed over.
      for (auto i = L.lines.size(); i-- > 0;) {
        const auto& it = L.lines[i];
        // Picks are checked again before use, by kind, by range and below by state, because a pick
        // holds only an index and the record behind it may be gone or deleted.
        if (it.kind != FIG_LINE || !lines.Has(it.index)) continue;
        const LineView r = lines[it.index];
        if (r.head.state < 0) continue;
        // Three slots per line type keep the kinds apart: for line type 2, lines get slot 6,
        // circles 7 and ellipses 8. Dividing the slot by 3 gives the line type back.
        entries.push_back(
            {KeyOf(r.head.layer, 0, r.head.color, r.head.lineType * 3 + 0), seq++, FIG_LINE,
             it.index});
      }
      for (auto i = L.circles.size(); i-- > 0;) {
        const auto& it = L.circles[i];
        if (it.kind != FIG_CIRCLE || it.index < 0 || it.index >= d.m_Circles.Size()) continue;
        const tagFIGCIRC& r = d.m_Circles[it.index];
        if (r.head.state < 0) continue;
        entries.push_back({KeyOf(r.head.layer, 0, r.head.color, r.head.lineType * 3 + 1), seq++,
                           FIG_CIRCLE, it.index});
      }
      for (auto i = L.ellipses.size(); i-- > 0;) {
        const auto& it = L.ellipses[i];
        if (it.kind != FIG_ELLIPSE || it.index < 0 || it.index >= d.m_Ellipses.Size()) continue;
        const tagFIGELLIPSE& r = d.m_Ellipses[it.index];
        if (r.head.state < 0) continue;
        entries.push_back({KeyOf(r.head.layer, 0, r.head.color, r.head.lineType * 3 + 2), seq++,
                           FIG_ELLIPSE, it.index});
      }
      for (auto i = L.marks.size(); i-- > 0;) {
        const auto& it = L.marks[i];
        if (it.kind != FIG_POINT || it.index < 0 || it.index >= d.m_Marks.Size()) continue;
        const tagFIGMARK& r = d.m_Marks[it.index];
        if (r.head.state < 0) continue;
        // Slot 0xFF puts the points of a colour after its lines, circles and ellipses, as long as
        // the line type slots stay below it.
        entries.push_back({KeyOf(r.head.layer, 0, r.head.color, 0xFF), seq++, FIG_POINT, it.index});
      }
      for (auto i = L.texts.size(); i-- > 0;) {
        const auto& it = L.texts[i];
        if (it.kind != FIG_TEXT || it.index < 0 || it.index >= d.m_Texts.Size()) continue;
        const tagFIGTEXT& r = d.m_Texts[it.index];
        // One entity is one line of the file, so a text with a line break in it would be read back
        // as several lines. Such texts are left out.
        if (r.head.state < 0 || HasLineBreak(r)) continue;
        // The colour is 0 in the key of a text, so texts of a layer are grouped by kind alone, and
        // their own colour is not written.
        entries.push_back({KeyOf(r.head.layer, 1, 0, ExtJwTextKindOf(r.attr.format)), seq++,
                           FIG_TEXT, it.index});
      }
    }
    // Walking order within a bucket stays (lines, circles, ellipses are
    // separate buckets, each walked from its last item to its first).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // The last value written of each setting. At -1 none matches a real value, so the first entry
    // writes all the settings it needs.
    int lastLayer = -1, lastColour = -1, lastLineType = -1, lastPointColour = -1,
        lastTextKind = -1;
    for (const Entry& e : entries) {
      const int layer = static_cast<int>(e.key >> 24);
      const int section = static_cast<int>((e.key >> 20) & 0xF);
      const int colour = static_cast<int>((e.key >> 8) & 0xFF);
      const int slot = static_cast<int>(e.key & 0xFF);
      if (layer != lastLayer) {
        o += "lg";
        PutX(o, static_cast<unsigned>(layer / 16));
        o += kNl;
        o += "ly";
        PutX(o, static_cast<unsigned>(layer % 16));
        o += kNl;
        lastLayer = layer;
        // After a change of layer, colour, line type and text kind are written again even if they
        // are the same as before.
        lastColour = lastLineType = lastPointColour = lastTextKind = -1;
      }
      if (section == 0) {
        if (colour != lastColour) {
          o += "lc";
          PutD(o, ExtJwPenOfColour(in.jw, colour));
          o += kNl;
          lastColour = colour;
          // A new colour also has the line type written again before its first line or arc.
          lastLineType = -1;
        }
        if (e.kind == FIG_POINT) {
          if (colour != lastPointColour) {
            o += "pn";
            PutD(o, ExtJwPenOfColour(in.jw, colour));
            o += kNl;
            lastPointColour = colour;
          }
        } else {
          // Undoes the packing of the slot: 6, 7 and 8 all give line type 2, so lines, circles and
          // ellipses of one type share a single "lt" line.
          const int lt = slot / 3;
          if (lt != lastLineType) {
            o += "lt";
            PutD(o, ExtJwLineTypeOf(lt));
            o += kNl;
            lastLineType = lt;
          }
        }
      } else if (slot != lastTextKind) {
        o += "cn";
        PutD(o, slot);
        o += kNl;
        lastTextKind = slot;
      }
      entityLine(e.kind, e.index, false);
    }
  }
  for (int n = 1; n < kExtInputs; ++n) {
    const ExtInput& inp = st.inputs[static_cast<std::size_t>(n)];
    if (inp.line < 0 || inp.pickedKind <= 0 || inp.pickedIndex < 0) continue;
    const int kind = inp.pickedKind;
    // The entity an input refers to may have been deleted since it was picked. In that case its
    // "hhp" line is left out as well, so that no such line stands without the entity it announces.
    if (!ExtLiveHead(d, kind, inp.pickedIndex)) continue;
    o += "hhp";
    PutD(o, n);
    o += inp.type;
    o += kNl;
    // A text picked as an input is written as "ch" even when it is vertical, unlike the texts of
    // the block above.
    entityLine(kind, inp.pickedIndex, true);
  }
  if (st.layerInfoKind == 1) {
    for (int l = 0; l < DOC_LAYERS; ++l) {
      const int g = l / 16;
      if (l % 16 == 0) {
        const tagLAYERGROUP& lg = d.m_LayerGroups[g];
        o += "lg";
        PutX(o, static_cast<unsigned>(g));
        o += ' ';
        PutD(o, lg.shown ? 1 : 0);
        PutD(o, lg.editable ? 1 : 0);
        o += kNl;
        if (lg.name[0]) {
          o += "lgn";
          o += lg.name;
          o += kNl;
        }
      }
      const CDraftLayer& ly = d.m_Layers[l];
      o += "ly";
      PutX(o, static_cast<unsigned>(l % 16));
      o += ' ';
      PutD(o, ly.shown ? 1 : 0);
      PutD(o, ly.IsModifiable() ? (ly.editable ? 1 : 0) : 3);
      o += kNl;
      const std::string name = ly.GetName();
      if (!name.empty()) {
        o += "lyn";
        o += name;
        o += kNl;
      }
    }
  } else if (st.layerInfoKind == 2) {
    // 0 is hidden, 1 shown but not editable, 2 shown and editable. A hidden layer gives 0 whatever
    // its editable flag says, so that flag is lost in the file.
    auto stateOf = [](bool shown, bool editable) { return shown ? (editable ? 2 : 1) : 0; };
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
      const tagLAYERGROUP& lg = d.m_LayerGroups[g];
      o += "LAYNAM_";
      PutX(o, static_cast<unsigned>(g));
      o += '=';
      o += lg.name;
      for (int l = 0; l < 16; ++l) {
        o += ',';
        o += d.m_Layers[g * 16 + l].GetName();
      }
      o += kNl;
      o += "LAYCND_";
      PutX(o, static_cast<unsigned>(g));
      o += '=';
      o += g == group ? "1" : " ";
      o += '0';
      PutD(o, stateOf(lg.shown, lg.editable));
      // The current group takes its write layer from the document's current layer; the other
      // groups use the one stored with them.
      const int current = g == group ? d.m_nCurLayerInGroup : lg.writeLayer;
      for (int l = 0; l < 16; ++l) {
        const CDraftLayer& ly = d.m_Layers[g * 16 + l];
        o += ',';
        // Each field has three places: the current mark, the lock and the state. "112" is the
        // current layer, locked, shown and editable. A blank stands for "not current", and the
        // reader skips it, so " 02" reads as 2.
        o += l == current ? "1" : " ";
        PutD(o, ly.IsModifiable() ? 0 : 1);
        PutD(o, stateOf(ly.shown, ly.editable));
      }
      o += kNl;
    }
  }
  if (!jw) {
    o += "FILE=";
    // The path is held as UTF-8, while the interchange text is CP932.
    o += cw::Utf8ToCp932(d.GetPathName());
    o += kNl;
  }
  return o;
}

bool WriteExtFile(const std::string& path, std::string_view bytes, std::string* error) {
  // An existing file is emptied and used again, but opening fails if the last part of the path is
  // a symbolic link. A new file can be read and written by its owner only, and the descriptor is
  // not passed on to programs started later.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped. An
  // interruption by a signal is tried again and not reported as an error.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on closing, so the file counts as written only
  // when close succeeds too.
  if (::close(fd) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// ---- result reader -------------------------------------------------------------------------

namespace {

// A text format like `base` but with the given direction: a live equal
// format, else a deleted slot reused, else a new one while fewer than 64
// exist, else base itself.
int FormatWithDirection(CDrawDoc& d, int base, bool vertical) {
  const tagTEXTFORMAT* f = d.FindTextFormat(base);
  // An unknown base is returned as it is; the caller has to test whether the format exists.
  if (!f || (f->direction != 0) == vertical) return base;
  tagTEXTFORMAT want = *f;
  want.direction = vertical ? 3 : 0;
  // The copy starts with no uses and as a live format, whatever the base had.
  want.useCount = 0;
  want.state = 1;
  const int n = d.m_TextFormats.Size();
  for (int i = 0; i < n; ++i) {
    const tagTEXTFORMAT& g = d.m_TextFormats[i];
    if (g.state < 0) continue;
    // Two formats count as equal when sizes, spacing, direction and typeface name agree. Other
    // font attributes are not compared, so a format that differs only in those is used as well.
    if (g.height == want.height && g.width == want.width && g.spacing == want.spacing &&
        g.direction == want.direction &&
        std::strncmp(g.font.lfFaceName, want.font.lfFaceName, sizeof g.font.lfFaceName) == 0)
      return i;
  }
  for (int i = 0; i < n; ++i) {
    if (d.m_TextFormats[i].state < 0) {
      d.m_TextFormats[i] = want;
      return i;
    }
  }
  if (n < kMaxTextFormats) {
    const int i = d.AppendTextFormat(&want);
    if (i >= 0) return i;
  }
  return base;
}

// ---- the check of a whole result --------------------------------------------------------

enum class ResultLineCheck { Fine, BadNumber, LongText };

// Whether a number a result carries may reach the drawing: a finite number
// no larger than a drawing file may hold.
bool ResultNumberFits(double v) { return std::fabs(v) <= jww::kJwMaxMagnitude; }
// NaN fails the comparison in ResultNumberFits, so it is refused along with numbers that are too
// large.
bool ResultPointFits(const tagBPOINT& p) { return ResultNumberFits(p.x) && ResultNumberFits(p.y); }

// Up to max numbers from pos as ScanDoubles takes them; false when one of
// them is written as a number but is none the drawing can hold (an
// infinity, NaN, a number beyond the double range or beyond the limit).
bool ResultNumbersFit(std::string_view s, std::size_t pos, int max) {
  for (int n = 0; n < max; ++n) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    if (pos < s.size() && s[pos] == '+') ++pos;
    double v = 0;
    const auto r = std::from_chars(s.data() + pos, s.data() + s.size(), v);
    // Too few numbers is no error at this point; the branch that reads the entity counts them.
    // Only a number that is present but cannot be held makes the check fail.
    if (r.ec == std::errc::invalid_argument) return true;  // the numbers end here
    if (r.ec != std::errc() || !ResultNumberFits(v)) return false;
    pos = static_cast<std::size_t>(r.ptr - s.data());
    // A number runs on into letters or digits it cannot hold ("0x1p3").
    if (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '.'))
      return false;
  }
  return true;
}

bool IsTextLine(std::string_view two) {
  return two == "ch" || two == "cv" || two == "cs" || two == "cr" || two == "co" || two == "cp" ||
         two == "ct" || two == "ck";
}

// One line of a result, checked as the reader below will take it.
ResultLineCheck CheckResultLine(std::string_view line, bool jwDialect) {
  auto numbers = [](std::string_view s, std::size_t pos, int max) {
    return ResultNumbersFit(s, pos, max) ? ResultLineCheck::Fine : ResultLineCheck::BadNumber;
  };
  if (line.empty()) return ResultLineCheck::Fine;
  // Tested before the dialect, because this line is applied for all exchange kinds, whereas the
  // numbers below are read only in the Jw exchange.
  if (line.substr(0, 8) == "LAYSCALE") {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return ResultLineCheck::Fine;
    std::size_t p = eq + 1;
    for (int g = 0; g < 16; ++g) {
      while (p < line.size() && (IsBlank(line[p]) || line[p] == ',')) ++p;
      // Each value is checked before it is scanned, and the whole line is judged before the reader
      // applies any of it. One bad scale therefore leaves all sixteen groups as they were.
      if (!ResultNumbersFit(line, p, 1)) return ResultLineCheck::BadNumber;
      double v = 0;
      if (!ScanDouble(line, &p, &v)) break;
    }
    return ResultLineCheck::Fine;
  }
  if (!jwDialect) return ResultLineCheck::Fine;
  const std::string_view two = line.substr(0, 2);
  if (two == "by") return numbers(line, 2, 1);
  if (line[0] == '#') return numbers(line, 1, 1);
  if (line[0] == ' ' || (line[0] >= '0' && line[0] <= '9') || line[0] == '-' || line[0] == '.')
    return numbers(line, 0, 4);
  if (two == "ci") return numbers(line, 2, 7);
  if (two == "pt") return numbers(line, 2, 2);
  if (IsTextLine(two)) {
    const std::size_t q = line.find('"');
    if (q == std::string_view::npos) return ResultLineCheck::Fine;
    if (line.size() - (q + 1) >= jwc::kJwcPoolLimit) return ResultLineCheck::LongText;
    // Only the part before the quote is checked, so digits within the text itself cannot cause a
    // refusal.
    return numbers(line.substr(0, q), 2, 4);
  }
  return ResultLineCheck::Fine;
}

}  // namespace

// Works through the lines from top to bottom with a running state: scale, factor, group, layer,
// colour, line type and text format. A setting line changes the state and an entity line uses it
// as it stands, so the order of the lines decides how an entity comes out. The state starts from
// the document's current settings, and a later "lg" or "#" replaces the scale set by an earlier
// one.
ExtResultOutcome ApplyExtResult(std::string_view content, CDrawDoc& d, const ExtState& st,
                                int exchangeKind, int currentTextFormat,
                                const std::string& programPath, const jwc::JwcSettings& jw,
                                const ExtResultHooks& hooks) {
  ExtResultOutcome out;
  UndoStepGuard step(d);
  const bool kind2 = exchangeKind == kExchangeJw;
  const tagBPOINT origin = st.inputs[0].point;
  double scale = d.m_dCurScale;
  double by = 1.0;
  int group = d.m_nCurLayer / 16;
  int layer = d.m_nCurLayer;
  int colour = d.m_nCurColor;
  int lineType = d.m_nCurLineType;
  int format = currentTextFormat;
  int newStep = st.newStep;
  auto say = [&](const std::string& t) {
    if (hooks.message) hooks.message(t);
  };
  auto groupName = [&](int g, std::string_view name) {
    // A name that is too long is ignored as a whole, not cut, which could split a double-byte
    // character. The old name is cleared first so that none of its end remains behind a shorter
    // one.
    if (name.size() > LAYERGROUP_NAME_MAX) return;
    tagLAYERGROUP& lg = d.m_LayerGroups[g];
    std::memset(lg.name, 0, LAYERGROUP_NAME_SIZE);
    std::memcpy(lg.name, name.data(), name.size());
  };
  // Splits "KEY_g=a,b,c…" into its group and fields; false when malformed.
  auto splitLayerLine = [&](std::string_view line, int* g, std::vector<std::string_view>* fields) {
    // Both keys, "LAYNAM_" and "LAYCND_", are seven characters long, and the hexadecimal group
    // digit follows.
    std::size_t p = 7;
    if (!ScanInt(line, &p, g, 16) || *g < 0 || *g > 15) return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view rest = line.substr(eq + 1);
    fields->clear();
    for (;;) {
      const std::size_t c = rest.find(',');
      if (c == std::string_view::npos) {
        // Empty fields are kept, because the place of a field tells which layer it is for: "a,,c"
        // gives three fields.
        fields->push_back(rest);
        break;
      }
      fields->push_back(rest.substr(0, c));
      rest = rest.substr(c + 1);
    }
    return fields->size() >= 2;
  };

  const std::vector<std::string_view> lines = ExtSplitLines(content);
  // Lines with a number or a text no drawing can hold are refused (the
  // others apply); one message names the first of them.
  int refusals = 0;
  ResultLineCheck firstWhy = ResultLineCheck::Fine;
  auto refuse = [&](std::size_t index, ResultLineCheck why) {
    // Later refusals are only counted. The line number and the reason kept are those of the first.
    if (refusals++ == 0) {
      out.refused = true;
      out.refusedLine = static_cast<int>(index) + 1;
      firstWhy = why;
    }
  };
  for (std::size_t lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
    const std::string_view line = lines[lineIndex];
    if (line.empty()) continue;
    // The check comes before any branch acts on the line, so a refused line has changed neither
    // the drawing nor the running state.
    if (const ResultLineCheck c = CheckResultLine(line, kind2); c != ResultLineCheck::Fine) {
      refuse(lineIndex, c);
      continue;
    }
    const std::string_view two = line.substr(0, 2);
    if (two == "lg") {
      if (line.size() > 2 && line[2] == 'n') {
        groupName(group, line.substr(3));
        continue;
      }
      std::size_t p = 2;
      int g = 0, v = 0;
      if (!ScanInt(line, &p, &g, 16) || g < 0 || g > 15) continue;
      group = g;
      // Coordinates that follow are divided by the scale of this group. A scale of zero or less is
      // replaced by 1.
      scale = d.m_LayerGroups[g].scale > 0 ? d.m_LayerGroups[g].scale : 1.0;
      if (ScanInt(line, &p, &v)) {
        d.m_LayerGroups[g].shown = static_cast<std::uint8_t>(v % 10 != 0);
        d.m_LayerGroups[g].editable = static_cast<std::uint8_t>(v % 2);
      }
      // A change of group keeps the place within the group: on layer 18, which is place 2 of group
      // 1, "lg3" leads to layer 50.
      layer = group * 16 + (layer % 16);
      continue;
    }
    if (two == "ly") {
      if (line.size() > 2 && line[2] == 'n') {
        d.m_Layers[layer].SetName(std::string(line.substr(3)).c_str(), false);
        continue;
      }
      std::size_t p = 2;
      int l = 0, v = 0;
      if (!ScanInt(line, &p, &l, 16) || l < 0 || l > 15) continue;
      layer = group * 16 + l;
      if (ScanInt(line, &p, &v)) {
        CDraftLayer& ly = d.m_Layers[layer];
        ly.shown = static_cast<std::uint8_t>(v % 10 != 0);
        ly.editable = static_cast<std::uint8_t>((v / 10) % 2);
        ly.mayUpdate = static_cast<std::uint8_t>((v / 10) < 2);
      }
      continue;
    }
    if (two == "hd") {
      if (hooks.deletePicked) {
        const int r = hooks.deletePicked(newStep);
        // The hook gets the running step value and returns the next one. A change from non-zero to
        // 0 is what counts as a deletion, so a second "hd" does not count again.
        if (r == 0 && newStep != 0) ++out.deleted;
        newStep = r;
      }
      continue;
    }
    if (two == "hq") {
      // The program did not answer: nothing after this line is applied.
      say(cw::Utf8ToCp932(programPath) + cw::Utf8ToCp932(" 未実行です。"));
      out.aborted = true;
      break;
    }
    if (two == "he") {
      // The rest of the line is the program's own error text. Reading ends here, and the lines
      // before it have already been applied.
      say(std::string(line.substr(2)));
      out.aborted = true;
      break;
    }
    if (two == "h#") {
      say(std::string(line.substr(2)));
      continue;
    }
    if (line.substr(0, 7) == "LAYNAM_") {
      int g = 0;
      std::vector<std::string_view> f;
      if (!splitLayerLine(line, &g, &f)) continue;
      groupName(g, f[0]);
      // Field 0 names the group and field i names layer i - 1. With "LAYNAM_1=A,B,C" group 1
      // becomes A and layer 16 becomes B, but C is passed over, because a last field counts only
      // as the sixteenth layer.
      for (std::size_t i = 1; i < f.size() && i <= 16; ++i) {
        // The text after the last ',' names layer 15 only.
        if (i == f.size() - 1 && i != 16) break;
        if (!f[i].empty()) d.m_Layers[g * 16 + static_cast<int>(i) - 1].SetName(
                               std::string(f[i]).c_str(), false);
      }
      continue;
    }
    if (line.substr(0, 7) == "LAYCND_") {
      int g = 0;
      std::vector<std::string_view> f;
      if (!splitLayerLine(line, &g, &f)) continue;
      auto value = [](std::string_view s, int* v) {
        std::size_t p = 0;
        return ScanInt(s, &p, v);
      };
      int v = 0;
      if (value(f[0], &v)) {
        if (v / 100) {
          group = g;
          d.m_nCurLayer = g * 16 + d.m_nCurLayerInGroup;
        }
        d.m_LayerGroups[g].shown = static_cast<std::uint8_t>(v % 10 != 0);
        d.m_LayerGroups[g].editable = static_cast<std::uint8_t>(v % 10 == 2);
      }
      for (std::size_t i = 1; i < f.size() && i <= 16; ++i) {
        if (!value(f[i], &v)) continue;
        const int l = static_cast<int>(i) - 1;
        CDraftLayer& ly = d.m_Layers[g * 16 + l];
        if (v / 100) d.m_LayerGroups[g].writeLayer = static_cast<std::uint8_t>(l);
        // The hundreds mark the write layer, the tens the lock and the ones the state. 112 makes
        // this the write layer and leaves 12: the layer may not be updated, is shown and is
        // editable.
        const int w = v % 100;
        ly.mayUpdate = static_cast<std::uint8_t>(w / 10 == 0);
        ly.shown = static_cast<std::uint8_t>(w % 10 != 0);
        ly.editable = static_cast<std::uint8_t>(w % 10 == 2);
      }
      continue;
    }
    if (line.substr(0, 8) == "LAYSCALE") {
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      d.UpdateLayersInUse(false);
      double v[16];
      std::size_t p = eq + 1;
      for (int g = 0; g < 16; ++g) {
        while (p < line.size() && (IsBlank(line[p]) || line[p] == ',')) ++p;
        if (!ScanDouble(line, &p, &v[g])) break;
        // A scale of 0 means "leave as it is", and a group marked as used keeps its scale, since
        // changing it would alter what its existing entities stand for.
        if (v[g] != 0 && !d.m_LayerGroups[g].used) d.m_LayerGroups[g].scale = v[g];
      }
      continue;
    }
    if (line.substr(0, 5) == "PAPER") {
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) continue;
      // The name is copied because the lookup needs a terminated string, which a view into the
      // content is not. Blanks at the end are cut off so that they do not spoil the match, and an
      // unknown paper is ignored.
      std::string name(line.substr(eq + 1));
      while (!name.empty() && IsBlank(name.back())) name.pop_back();
      const int paper = PaperFindByName(name.c_str());
      if (paper >= 0 && hooks.applyPaper) hooks.applyPaper(paper);
      continue;
    }
    if (exchangeKind == kExchangeOwnCopy && two == "tt") {
      // Only noted here. Placing the result figure is left to the caller.
      out.paste = true;
      continue;
    }
    // The lines below belong to the Jw exchange only. For the other kinds, everything not handled
    // by now is ignored.
    if (!kind2) continue;
    if (two == "lt") {
      std::size_t p = 2;
      int n = 0;
      if (ScanInt(line, &p, &n)) lineType = ExtLineTypeOfJw(n);
      continue;
    }
    if (two == "lc") {
      std::size_t p = 2;
      int n = 0;
      if (ScanInt(line, &p, &n)) colour = ExtColourOfJwPen(jw, n);
      continue;
    }
    if (two == "cn") {
      std::size_t p = 2;
      int n = 0;
      // Kinds count from 1, so "cn4" selects format 3. A kind below 1, or one whose format does
      // not exist, goes back to the format the run started with.
      if (ScanInt(line, &p, &n)) format = n - 1 < 0 ? currentTextFormat : n - 1;
      if (!d.FindTextFormat(format)) format = currentTextFormat;
      continue;
    }
    if (two == "by") {
      std::size_t p = 2;
      double v = 0;
      // A factor of 0 would put every following point on the origin, so it is ignored.
      if (ScanDouble(line, &p, &v) && v != 0) by = v;
      continue;
    }
    if (line[0] == '#') {
      std::size_t p = 1;
      double v = 0;
      // A bare "#" returns to the current scale of the document, and a positive number sets a new
      // one. Anything else leaves the scale alone.
      if (line.size() == 1 || line.find_first_not_of(" \t", 1) == std::string_view::npos)
        scale = d.m_dCurScale;
      else if (ScanDouble(line, &p, &v) && v > 0)
        scale = v;
      continue;
    }
    if (line[0] == ' ' || (line[0] >= '0' && line[0] <= '9') || line[0] == '-' ||
        line[0] == '.') {
      if (lineType < 0) continue;
      double v[4];
      // The check at the top lets a line with too few numbers pass, so the count is tested here.
      // All four are needed.
      if (ScanDoubles(line, 0, v, 4) != 4) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      // With origin (100, 50), factor 2 and scale 0.5, the line "10 0 20 0" runs from (140, 50) to
      // (180, 50): 10 * 2 / 0.5 = 40, and the origin is added.
      const tagBPOINT a = ExtFromInterchange(origin, by, scale, {v[0], v[1]});
      const tagBPOINT b = ExtFromInterchange(origin, by, scale, {v[2], v[3]});
      // Each number fits, but a factor or a scale can still carry the
      // point beyond what the drawing holds.
      if (!ResultPointFits(a) || !ResultPointFits(b)) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      if (std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001) {
        refuse(lineIndex, ResultLineCheck::BadNumber);  // no length
        continue;
      }
      tagFIGLINE rec;
      FigInitLine(&rec);
      d.FillFigHead(&rec.head);
      // Layer, colour and line type of the running state are set after FillFigHead, so that they
      // hold over anything it filled in.
      rec.head.layer = static_cast<std::uint8_t>(layer);
      rec.head.color = static_cast<std::uint8_t>(colour);
      rec.head.lineType = static_cast<std::uint8_t>(lineType);
      rec.line = {a, b};
      const int i = d.AppendLine(&rec);
      // If the document takes no more records, reading ends, and the rest of the result is not
      // tried. The refusals so far are still reported below.
      if (i < 0) break;
      d.RecordLineChange(UNDO_ADDED, i);
      newStep = 0;
      ++out.added;
      continue;
    }
    if (two == "ci") {
      if (lineType < 0) continue;
      // Ratio 1 and tilt 0 stand ready for a line that gives only the centre and radius or stops
      // after the angles.
      double v[7] = {0, 0, 0, 0, 0, 1.0, 0.0};
      const int n = ScanDoubles(line, 2, v, 7);
      if (n < 3) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      const tagBPOINT c = ExtFromInterchange(origin, by, scale, {v[0], v[1]});
      // A radius is a length, so it takes the factor and the scale but not the origin: 5 with
      // factor 2 and scale 0.5 becomes 20.
      const double r = v[2] * by / (scale != 0 ? scale : 1.0);
      if (!ResultPointFits(c) || !ResultNumberFits(r)) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      if (!(r >= 0.001)) {
        refuse(lineIndex, ResultLineCheck::BadNumber);  // no circle of that radius
        continue;
      }
      double start = 0, sweep = 360;
      const double ratio = n >= 6 ? v[5] : 1.0;
      const double tilt = n >= 7 ? v[6] : 0.0;
      const bool circular = std::fabs(ratio - 1.0) < 0.00001;
      // Equal angles, or none, mean a full turn. Otherwise the sweep is brought into 0-360: from
      // 300 to 30 the difference is -270, which becomes 90. From 0 to 360 it comes out as 0 and is
      // set back to 360.
      if (n >= 5 && v[4] != v[3]) {
        sweep = std::fmod(v[4] - v[3], 360.0);
        if (sweep < 0) sweep += 360.0;
        start = v[3];
        // A circle has no axis to tilt, so the tilt turns its start angle instead. For an ellipse
        // it is handed to AddEllipseFromArc below.
        if (circular) start += tilt;
        start = std::fmod(start, 360.0);
        if (start < 0) start += 360.0;
        if (sweep == 0) sweep = 360;
      }
      tagFIGCIRC rec;
      FigInitHead(&rec.head);
      d.FillFigHead(&rec.head);
      rec.head.layer = static_cast<std::uint8_t>(layer);
      rec.head.color = static_cast<std::uint8_t>(colour);
      rec.head.lineType = static_cast<std::uint8_t>(lineType);
      rec.circ = {c.x, c.y, r, start, sweep};
      if (!circular) {
        const int i = AddEllipseFromArc(1, d, &rec, ratio, tilt);
        // Only -1 ends the reading, as a failed append does for the other kinds. Any other
        // negative result concerns this ellipse alone, so the line is refused and the next one is
        // read.
        if (i == -1) break;
        if (i < 0) {
          refuse(lineIndex, ResultLineCheck::BadNumber);  // no ellipse of that ratio
          continue;
        }
        d.RecordEllipseChange(UNDO_ADDED, i);
      } else {
        const int i = d.AppendCircle(&rec);
        if (i < 0) break;
        d.RecordCircleChange(UNDO_ADDED, i);
      }
      newStep = 0;
      ++out.added;
      continue;
    }
    if (two == "pt") {
      double v[2];
      // Points and texts do not use the line type, so they are still added while a negative type
      // suppresses lines and circles.
      if (ScanDoubles(line, 2, v, 2) != 2) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      tagFIGMARK rec;
      MarkInit(&rec);
      FigInitHead(&rec.head);
      rec.head.state = 1;
      rec.head.subfig = d.m_nCurSubfig;
      rec.head.layer = static_cast<std::uint8_t>(layer);
      rec.head.color = static_cast<std::uint8_t>(colour);
      rec.pos = ExtFromInterchange(origin, by, scale, {v[0], v[1]});
      if (!ResultPointFits(rec.pos)) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      const int i = d.AppendMark(&rec);
      if (i < 0) break;
      d.RecordPointChange(UNDO_ADDED, i);
      newStep = 0;
      ++out.added;
      continue;
    }
    if (IsTextLine(two)) {
      const std::size_t q = line.find('"');
      if (q == std::string_view::npos) continue;
      double v[4];
      if (ScanDoubles(line.substr(0, q), 2, v, 4) != 4) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      const tagBPOINT pos = ExtFromInterchange(origin, by, scale, {v[0], v[1]});
      if (!ResultPointFits(pos)) {
        refuse(lineIndex, ResultLineCheck::BadNumber);
        continue;
      }
      // Only the direction of the vector counts: (0, 5) and (0, 1) both give 90 degrees.
      double angle = std::atan2(v[3], v[2]) * kRadToDeg;
      // A vector without length has no direction, and atan2 may return 180 degrees for a negative
      // zero, so the angle is set to 0.
      if (v[2] == 0 && v[3] == 0) angle = 0;
      // Only "cv" asks for a vertical format. The other text tags get a horizontal one, even when
      // the selected format is vertical.
      int f = FormatWithDirection(d, format, two == "cv");
      if (!d.FindTextFormat(f)) f = 0;
      tagFIGTEXT rec;
      FigInitText(&rec);
      rec.head.state = 1;
      rec.head.subfig = d.m_nCurSubfig;
      rec.head.layer = static_cast<std::uint8_t>(layer);
      rec.head.color = static_cast<std::uint8_t>(colour);
      rec.attr.format = static_cast<std::uint8_t>(std::clamp(f, 0, 255));
      FigTextSetDefaultAlign(&rec);
      rec.attr.pos = pos;
      rec.attr.angle = angle;
      rec.attr.lineSpacing = -1;
      // AppendText takes a terminated string, while the line is a view into the content, so the
      // text is copied first.
      const std::string text(line.substr(q + 1));
      const int i = d.AppendText(text.c_str(), &rec);
      if (i < 0) break;
      d.RecomputeTextWidth(i, d.FindTextFormat(rec.attr.format));
      d.RecordTextChange(UNDO_ADDED, i);
      newStep = 0;
      ++out.added;
      continue;
    }
  }
  // Reported once, after the loop, so that a result with many bad lines does not raise a message
  // for each. It is also shown when reading ended early.
  if (refusals > 0) {
    const std::string file = hooks.resultPath.empty()
                                 ? std::string(ExtInterchangeFileName(exchangeKind))
                                 : hooks.resultPath;
    std::string text = file + "\n" + std::to_string(out.refusedLine) +
                       (firstWhy == ResultLineCheck::LongText
                            ? " 行目の文字列が長すぎます。"
                            : " 行目の数値が不正か、図面に置ける範囲を超えています。");
    // The first refused line is named above, so only the others are counted here: three refusals
    // give 2.
    if (refusals > 1)
      text += "\nほかに " + std::to_string(refusals - 1) + " 行を読み込みませんでした。";
    // The text is put together in UTF-8 and converted as a whole, since the message hook gets
    // CP932 here as it does from the other messages.
    say(cw::Utf8ToCp932(text));
  }
  return out;
}

}  // namespace tv::ext
