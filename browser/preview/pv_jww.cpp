// Jw_cad drawings (".jww") and symbol files (".jws") in the preview: the
// shared record reader of cad/formats, then the preview's own mapping of
// pens, layers, placements, arcs and texts.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include <unistd.h>

#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/jww/jww_read.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/paper.h"

namespace lm {

namespace {

using namespace tv::jww;

// Multiplying by it turns radians into degrees and dividing does the reverse; the records hold
// radians, while Xform and the preview's arcs use degrees.
constexpr double kRadToDeg = 57.29577951471995;
// The root list is depth 0 and AddBlock returns at depth 32, which bounds the recursion between
// AddList and AddBlock.
constexpr int kMaxBlockDepth = 32;

// A placement that scales, then turns, then shifts. The angle is in degrees, and c and s are its
// cosine and sine, so whoever changes the angle must set them too. The uniform flag says that both
// scales have nearly the same size, signs aside, which lets AddArc keep a circle a circle.
struct Xform {
  double ox = 0, oy = 0, angle = 0, sx = 1, sy = 1;
  bool uniform = true;
  double c = 1, s = 0;
};

// The order matters: with sx = 2, angle = 90 and ox = 10, the point (3, 0) is scaled to (6, 0),
// turned to (0, 6) and shifted to (10, 6).
tagBPOINT Place(const Xform& x, double px, double py) {
  double u = px * x.sx, v = py * x.sy;
  if (x.angle != 0) {
    const double ru = u * x.c - v * x.s, rv = u * x.s + v * x.c;
    u = ru;
    v = rv;
  }
  return {u + x.ox, v + x.oy};
}

// Brings an angle into the range from 0 up to but not including 360, so -30 becomes 330; a value
// that is not finite becomes 0.
double Norm360(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which must come back as 0.
  return a >= 360.0 ? 0 : a;
}

// Turns the records of one file into preview records. Header must run before Walk, because it
// sizes the colour and line type maps and sets the root placement that Walk hands down. Document
// and file are held by reference and must outlive the builder.
class JwwBuilder {
 public:
  JwwBuilder(PvDoc& doc, const JwwFile& file) : doc_(doc), file_(file) {}

  void Header(bool part) {
    const JwwHeader& h = file_.header;
    // The sizes follow the ranges MapColor and MapAttributes accept: pens 100 to 356 give colour
    // indexes 0 to 256, and pen styles 30 to 62 give line type indexes 0 to 32.
    colorMap_.assign(257, 0);
    ltMap_.assign(33, 0);
    if (!part) {
      // The colour mode is also the count of used colour entries. It starts at 10, and
      // FindOrAddColor appends behind that.
      doc_.colorMode = 10;
      doc_.paper = h.paperIndex;
      PaperGetSize(h.paperIndex, &doc_.extent);
      doc_.home = doc_.extent;
      for (int g = 0; g < kJwLayerGroups; ++g) {
        doc_.showGroup[g] = h.groups[g].state != 0;
        for (int l = 0; l < kJwLayersPerGroup; ++l)
          doc_.showLayer[g * 16 + l] = h.groups[g].layers[l].state != 0;
      }
      doc_.scale = h.groups[h.writeGroup % 16].scale;
      // The pens go into the table before the SXF colours are mapped, so that an SXF colour equal
      // to a pen can share its entry.
      for (int i = 0; i < kJwPens; ++i) doc_.colors[i] = h.pens[i].rgb & 0xFFFFFFu;
      if (h.hasSxf) {
        for (int i = 0; i < kJwSxfColors; ++i)
          colorMap_[i] = static_cast<std::uint8_t>(FindOrAddColor(h.sxfColors[i].rgb & 0xFFFFFFu));
        for (int i = 0; i < kJwSxfLineTypes; ++i)
          ltMap_[i] = MapSxfLineType(i, h.sxfLineTypes[i]);
      } else {
        SetDefaultMaps();
      }
      // One format per text kind, in order, because AddText finds kind k at index k - 1.
      for (int i = 0; i < kJwTextKinds; ++i) {
        PvTextFmt f;
        f.number = 1;
        f.width = h.textKinds[i].width;
        f.height = h.textKinds[i].height;
        f.spacing = h.textKinds[i].spacing;
        doc_.textFmts.push_back(f);
      }
      const tagBLINE paper = doc_.extent;
      // Puts the file's origin at the middle of the paper: a sheet from (0, 0) to (420, 297) gives
      // the offset (210, 148.5).
      root_.ox = (paper.p1.x + paper.p2.x) / 2;
      root_.oy = (paper.p1.y + paper.p2.y) / 2;
    } else {
      doc_.showGroup.fill(1);
      doc_.showLayer.fill(1);
      doc_.AddDefaultTextFormats();
      static constexpr ColorRef kSymbolColors[10] = {0xffffff, 0xc0c000, 0x000000, 0x00c000,
                                                     0x00c0c0, 0xc000c0, 0xff0000, 0x808000,
                                                     0x8000ff, 0xc0c0c0};
      for (int i = 0; i < 10; ++i) doc_.colors[i] = kSymbolColors[i];
      doc_.colorMode = 10;
      SetDefaultMaps();
      // The negated reference point makes Place move that point of the symbol to (0, 0).
      root_.ox = -h.refX;
      root_.oy = -h.refY;
    }
    // Comes after the maps are built, so that the count passed covers the colours they added.
    doc_.ReplaceBackgroundColours(doc_.colorMode);
  }

  void Walk() { AddList(file_.records, root_, 0); }

 private:
  // Returns the table index of a colour, comparing without the top byte. The search runs
  // backwards, so among equal entries the highest index wins. A new colour is appended until 256
  // are in use; after that the nearest one stands in, which keeps the result within a byte.
  int FindOrAddColor(ColorRef c) {
    for (int i = doc_.colorMode - 1; i >= 0; --i)
      if ((doc_.colors[i] & 0xFFFFFFu) == c) return i;
    if (doc_.colorMode < 256) {
      doc_.colors[doc_.colorMode] = c;
      return doc_.colorMode++;
    }
    return PvNearestColor(c, doc_.colors.data(), 256);
  }

  static std::uint8_t DefaultLineType(int i) {
    static constexpr std::uint8_t kMap[16] = {0, 0, 2, 3, 5, 7, 12, 1, 4, 6, 8, 9, 10, 11, 13, 14};
    // Indexes 16 to 32 have no entry of their own and get type 0.
    return i < 16 ? kMap[i] : 0;
  }

  // The built-in line type of an SXF line type: the default one when its
  // segment count agrees, else the one of that count whose first length is
  // nearest to the first pitch.
  static std::uint8_t MapSxfLineType(int i, const JwSxfLineType& t) {
    const int count = static_cast<int>(t.count);
    if (count == 0) return 0;
    if (i < 16 && PvBuiltinLineType(DefaultLineType(i)).count == count) return DefaultLineType(i);
    // Stays 0 when no built-in type from 1 to 14 has the wanted count. In a tie the lower number
    // is kept, because the comparison below is strict.
    int best = 0;
    double bestD = -1;
    for (int k = 1; k < 15; ++k) {
      const PvLineTypeDef& d = PvBuiltinLineType(k);
      if (d.count != count) continue;
      const double dist = std::fabs(d.lengths[0] - t.lengths[0]);
      if (bestD < 0 || dist < bestD) {
        bestD = dist;
        best = k;
      }
    }
    return static_cast<std::uint8_t>(best);
  }

  void SetDefaultMaps() {
    const ColorRef kSxf[17] = {0,        0,        0x0000ff, 0x00ff00, 0xff0000, 0x00ffff,
                               0xff00ff, 0xffff00, 0xffffff, 0x8000c0, 0x4080c0, 0x0080ff,
                               0x80c080, 0xff8000, 0xff4080, 0xc0c0c0, 0x808080};
    for (int i = 0; i < 17; ++i) colorMap_[i] = static_cast<std::uint8_t>(FindOrAddColor(kSxf[i]));
    // Entry 17 is the inverse of the background, so a background of 0x000000 gives 0xFFFFFF. The
    // entries after it repeat that colour. The background must therefore be set in the document
    // before Header runs.
    colorMap_[17] = static_cast<std::uint8_t>(FindOrAddColor((doc_.back ^ 0xFFFFFFu) & 0xFFFFFFu));
    for (int i = 18; i < 257; ++i) colorMap_[i] = colorMap_[17];
    for (int i = 0; i < 33; ++i) ltMap_[i] = DefaultLineType(i);
  }

  // The colour index of a pen colour; -1 hides the record.
  int MapColor(int pen) const {
    // Pens 0 to 8 are direct table indexes, 9 to 99 hide the record, and those from 100 go through
    // the map: pen 108 reads colorMap_[8].
    if (pen >= 100) return pen - 100 < 257 ? colorMap_[pen - 100] : -1;
    if (pen >= 9) return -1;
    return pen;
  }

  // Fills the head only when both line type and colour can be mapped. On false the head is
  // untouched and the caller drops the record.
  bool MapAttributes(PvHead* out, const JwCommon& c) const {
    int lt;
    if (c.penStyle < 30) lt = JwLineTypeToPreview(c.penStyle, true);
    else if (c.penStyle <= 62) lt = ltMap_[c.penStyle - 30];
    else return false;
    if (lt < 0) return false;
    const int color = MapColor(c.penColor);
    if (color < 0) return false;
    out->style = static_cast<std::uint8_t>(lt);
    out->color = static_cast<std::uint8_t>(color);
    out->layer = static_cast<std::int16_t>(c.layer & 0xFF);
    return true;
  }

  void AddLine(const JwLine& l, const Xform& x) {
    PvHead h;
    if (!MapAttributes(&h, l.c)) return;
    // Remembers the layer of a flagged line for a dimension that follows; a drawn line without the
    // flag clears it. A record dropped above changes nothing.
    pendingDimLayer_ = (l.c.flags & 0x2000) ? h.layer : -1;
    doc_.lines.push_back({h, {Place(x, l.x1, l.y1), Place(x, l.x2, l.y2)}});
  }

  void AddArc(const JwArc& a, const Xform& x) {
    PvHead h;
    if (!MapAttributes(&h, a.c)) return;
    pendingDimLayer_ = (a.fullCircle & 0x80) ? h.layer : -1;
    const tagBPOINT c = Place(x, a.cx, a.cy);
    double r = a.radius;
    double tilt = a.tilt * kRadToDeg, start = a.start * kRadToDeg, sweep = a.sweep * kRadToDeg;
    double ratio = a.flatness;
    const bool round = std::fabs(ratio - 1.0) < 0.001;
    // NaN or infinity in any of these would spread into the stored record, so the arc is dropped.
    if (!std::isfinite(r) || !std::isfinite(start) || !std::isfinite(sweep) ||
        !std::isfinite(tilt) || !std::isfinite(ratio))
      return;
    if (a.fullCircle == 1) {
      start = 0;
      // Later steps test for a whole circle with sweep != 360, so the value has to be exactly 360
      // here.
      sweep = 360;
    } else {
      start = Norm360(start);
      // Makes the sweep positive by starting from the other end: start 90 with sweep -30 becomes
      // start 60 with sweep 30.
      if (sweep < 0) {
        start = Norm360(start + sweep);
        sweep = -sweep;
      }
      // On a round arc a tilt is just a shift of the start angle. An ellipse keeps it apart, since
      // it also turns the axes.
      if (round && tilt != 0) start = Norm360(start + tilt);
      // For a round arc a sweep of exactly 0, or one that reaches 360 within 0.001, means the
      // whole circle. Other sweeps below 0.001 are dropped, so 0.0005 draws nothing.
      if (round && (sweep == 0 || sweep > 360 - 0.001)) {
        start = 0;
        sweep = 360;
      } else if (round && sweep < 0.001) {
        return;
      }
    }
    if (round) {
      // The radius takes the scale without its sign; the signs go to PvMirrorArc, which adjusts
      // the start angle of an open arc.
      r *= std::fabs(x.sx);
      ratio = 1;
      if (sweep != 360) {
        PvMirrorArc(&start, sweep, x.sx, x.sy);
        if (x.uniform) start = Norm360(start + x.angle);
      }
      // Unequal scales turn the circle into an ellipse: radius 5 with scales 2 and 1 gives radius
      // 10 and ratio 0.5. The placement's rotation becomes the tilt here, which is why the start
      // angle was not turned above.
      if (!x.uniform) {
        ratio = x.sx != 0 ? std::fabs(x.sy / x.sx) : 1;
        tilt = x.angle;
      }
    } else {
      if (sweep != 360) PvMirrorArc(&start, sweep, x.sx, x.sy);
      if (!x.uniform) {
        PvEllipse e{c.x, c.y, r, start, sweep, ratio, tilt};
        doc_.ScaleEllipse(&e, std::fabs(x.sx), std::fabs(x.sy), x.s, x.c);
        r = e.r;
        start = e.start;
        ratio = e.ratio;
        tilt = e.tilt;
      } else {
        r *= std::fabs(x.sx);
        tilt = Norm360(tilt + x.angle);
      }
    }
    // What is still round within 0.001 is stored as an arc record, and the rest as a polyline.
    if (std::fabs(ratio - 1.0) >= 0.001) {
      PvArcEnd ae;
      ae.head = h;
      ae.cx = c.x;
      ae.cy = c.y;
      ae.r = r;
      ae.start = start;
      // The end is start plus sweep and may pass 360: start 350 with sweep 20 ends at 370.
      ae.end = start + sweep;
      doc_.AddEllipsePolyline(ae, ratio, tilt);
    } else {
      doc_.circs.push_back({h, {c.x, c.y, r, start, sweep}});
    }
  }

  // "^@BM<name>,w,h,...": the outline of the image the text stands for.
  void AddImageOutline(const JwText& t, const PvHead& h, const Xform& x) {
    const std::string rest = t.text.substr(4);
    const auto comma = rest.find(',');
    if (comma == std::string::npos) return;
    const std::string name = rest.substr(0, comma);
    if (name.empty() || name.find('.') == std::string::npos) return;
    double v[6] = {0, 0, 0, 0, 1.0, 0};
    const std::string nums = rest.substr(comma + 1);
    const char* p = nums.c_str();
    int got = 0;
    // Stops at the first thing that is not a finite number or not followed by a comma, and got
    // ends as the count read: "40,30" stores 40 and 30 and leaves got at 2.
    for (; got < 6; ++got) {
      char* endp = nullptr;
      const double d = std::strtod(p, &endp);
      if (endp == p || !std::isfinite(d)) break;
      v[got] = d;
      p = endp;
      if (*p != ',') {
        ++got;
        break;
      }
      ++p;
    }
    if (got == 0) return;
    // A single number stands for both sides, which gives a square.
    if (got == 1) v[1] = v[0];
    const tagBPOINT o = Place(x, t.x1, t.y1);
    tagBLINE rect{o, {o.x + v[0], o.y + v[1]}};
    tagBPOINT poly[5];
    GeoRectToPolygon(&rect, poly);
    // The sixth number is an angle in degrees that turns the corners about the insertion point.
    if (v[5] != 0) {
      const double a = v[5] / kRadToDeg, ca = std::cos(a), sa = std::sin(a);
      for (auto& q : poly) {
        const double dx = q.x - o.x, dy = q.y - o.y;
        q = {o.x + dx * ca - dy * sa, o.y + dx * sa + dy * ca};
      }
    }
    PvHead ph{h.layer, 0, 6};
    doc_.AppendPolylinePoints(ph, poly, 5);
  }

  // Places a text by the centre of its box and selects a text format, whose index becomes the
  // head's style. The format is the kind's own entry, an equal later one, a new one, or the one
  // nearest in height, tried in that order.
  void AddText(const JwText& t, const Xform& x) {
    const int color = MapColor(t.c.penColor);
    if (color < 0) return;
    PvHead h;
    h.layer = static_cast<std::int16_t>(t.c.layer & 0xFF);
    h.color = static_cast<std::uint8_t>(color);
    if (t.text.rfind("^@BM", 0) == 0) {
      AddImageOutline(t, h, x);
      return;
    }
    // Drops multiples of 10000, so 10003 is treated as kind 3.
    const int kind = static_cast<int>(t.kind % 10000);
    const bool vertical = (!t.font.empty() && t.font[0] == '@') || (t.c.flags & 0x20);
    const std::uint8_t dir = vertical ? 3 : 0;
    const tagBLINE base{{t.x1, t.y1}, {t.x2, t.y2}};
    tagBLINE moved;
    GeoOffsetLine(&base, GEO_SIDE_LEFT, vertical ? t.sizeX : t.sizeY, &moved);
    // The middle between the start of the base line and the end of the shifted one is the centre
    // of the text box: start (0, 0) and shifted end (10, 4) give (5, 2).
    const tagBPOINT mid{(t.x1 + moved.p2.x) / 2, (t.y1 + moved.p2.y) / 2};
    const tagBPOINT ps = Place(x, t.x1, t.y1), pe = Place(x, t.x2, t.y2), pc = Place(x, mid.x, mid.y);

    const double s = std::max(std::fabs(x.sx), std::fabs(x.sy));
    int fmt = -1;
    PvTextFmt want;
    want.number = 0;
    want.direction = dir;
    // A kind's own measures hold only at scale 1; a scaled text needs its sizes multiplied by s.
    if (std::fabs(s - 1) < 0.001) {
      if (kind >= 1 && kind <= 10 && static_cast<std::size_t>(kind - 1) < doc_.textFmts.size()) {
        const PvTextFmt& k = doc_.textFmts[kind - 1];
        if (!vertical) fmt = kind - 1;
        else want = {k.number, k.width, k.spacing, k.height, 3};
      } else {
        want = {0, t.sizeY, t.spacing, t.sizeX, dir};
      }
    } else {
      want = {0, t.sizeY * s, t.spacing * s, t.sizeX * s, dir};
    }
    if (fmt < 0) {
      // Starts behind the ten kinds, so a text with sizes of its own does not take a kind's entry
      // as an exact match.
      for (std::size_t i = 10; i < doc_.textFmts.size(); ++i)
        if (PvTextFmtEqual(doc_.textFmts[i], want)) {
          fmt = static_cast<int>(i);
          break;
        }
    }
    // New formats are made just for kind 0 and vertical texts, and while fewer than 64 exist. A
    // scaled horizontal text of kind 3 therefore goes on to the nearest match below.
    if (fmt < 0 && (kind == 0 || vertical) && doc_.textFmts.size() < 64) {
      doc_.textFmts.push_back(want);
      fmt = static_cast<int>(doc_.textFmts.size() - 1);
    }
    if (fmt < 0) {
      fmt = 0;
      double best = -1;
      for (std::size_t i = 0; i < doc_.textFmts.size(); ++i) {
        const PvTextFmt& f = doc_.textFmts[i];
        // Direction comes before height; if no format has the wanted direction, index 0 stays.
        if (f.direction != want.direction) continue;
        const double d = std::fabs(f.height - want.height);
        if (best < 0 || d < best) {
          best = d;
          fmt = static_cast<int>(i);
        }
      }
    }
    h.style = static_cast<std::uint8_t>(fmt);
    PvText out;
    out.head = h;
    out.pos = pc;
    const tagBLINE placed{ps, pe};
    out.angle = GeoLineAngle360(&placed);
    // A negative x scale reverses the placed base line. For a level text that gives 180, and the
    // half turn brings it back to 0, so it is not upside down.
    if (x.sx < 0) out.angle = Norm360(out.angle + 180.0);
    out.text = t.text;
    out.hAlign = kPvCentre;
    out.vAlign = kPvMiddle;
    out.lineSpacing = -1;
    doc_.texts.push_back(std::move(out));
  }

  // Draws the items in list order, which the layer handed on to dimensions relies on. An index
  // outside its table is skipped.
  void AddList(const JwList& list, const Xform& x, int depth) {
    const JwItem* prev = nullptr;
    for (const JwItem& it : list.items) {
      // Skips direct repeats only: A, A, B, A draws A twice.
      if (prev && *prev == it) continue;
      prev = &it;
      switch (it.kind) {
        case JwKind::Line:
          if (it.index < list.lines.size()) AddLine(list.lines[it.index], x);
          break;
        case JwKind::Arc:
          if (it.index < list.arcs.size()) AddArc(list.arcs[it.index], x);
          break;
        case JwKind::Text:
          if (it.index < list.texts.size()) AddText(list.texts[it.index], x);
          break;
        case JwKind::Dim: {
          if (it.index >= list.dims.size()) break;
          JwDim d = list.dims[it.index];
          // Saved first, because AddLine below overwrites the member, while the text and the extra
          // lines need the same layer. The dimension is a copy, so the file's record keeps its own
          // layer.
          const int pending = pendingDimLayer_;
          if (pending >= 0) {
            d.line.c.layer = static_cast<std::uint16_t>(pending);
            d.text.c.layer = static_cast<std::uint16_t>(pending);
          }
          AddLine(d.line, x);
          AddText(d.text, x);
          if (d.hasSxf && d.sxfMode != 0) {
            for (auto& l : d.lines) {
              if (pending >= 0) l.c.layer = static_cast<std::uint16_t>(pending);
              AddLine(l, x);
            }
          }
          break;
        }
        case JwKind::BlockRef:
          if (it.index < list.blockRefs.size()) AddBlock(list.blockRefs[it.index], x, depth);
          break;
        default:
          break;
      }
    }
  }

  // Draws a block's definition through a placement made of the parent's and the reference's. An
  // unknown number draws nothing, and the first definition with a matching number is used.
  void AddBlock(const JwBlockRef& b, const Xform& x, int depth) {
    if (depth >= kMaxBlockDepth) return;
    const JwBlockDef* def = nullptr;
    for (const auto& d : file_.blocks)
      if (d.number == b.number) {
        def = &d;
        break;
      }
    // A definition still being drawn is not entered again, which ends blocks that contain
    // themselves directly or through others. It is released afterwards, so the same block can be
    // placed many times side by side.
    if (!def || active_.count(def)) return;
    Xform child = x;
    const tagBPOINT o = Place(x, b.x, b.y);
    child.ox = o.x;
    child.oy = o.y;
    child.angle = x.angle + b.angle * kRadToDeg;
    child.sx = x.sx * b.scaleX;
    child.sy = x.sy * b.scaleY;
    // Signs are ignored, so a mirrored block with scales 2 and -2 still counts as uniform.
    child.uniform = std::fabs(std::fabs(child.sx) - std::fabs(child.sy)) < 0.01;
    child.c = std::cos(child.angle / kRadToDeg);
    child.s = std::sin(child.angle / kRadToDeg);
    active_.insert(def);
    AddList(def->list, child, depth + 1);
    active_.erase(def);
  }

  PvDoc& doc_;
  const JwwFile& file_;
  std::vector<std::uint8_t> colorMap_;
  std::vector<std::uint8_t> ltMap_;
  // Layer left by the last drawn line or arc that carried the mark, or -1 for none. It lives in
  // the builder and so carries over between nested lists.
  int pendingDimLayer_ = -1;
  Xform root_;
  std::set<const JwBlockDef*> active_;
};

// Splits at the first line break: "A\r\nB\r\nC" gives "A" and "B\r\nC". Without a break the whole
// memo goes to info1.
void SplitMemo(PvDoc& doc, const std::string& memo) {
  if (memo.empty()) return;
  const auto crlf = memo.find("\r\n");
  if (crlf == std::string::npos) {
    doc.info1 = memo;
    return;
  }
  if (crlf > 0) doc.info1 = memo.substr(0, crlf);
  doc.info2 = memo.substr(crlf + 2);
}

// The number is in hundredths: 700 gives "7.00" and the suffix "/7.00".
void SetVersionText(PvDoc& doc, std::uint32_t version) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", version / 100.0);
  doc.version = buf;
  doc.versionSuffix = std::string("/") + buf;
}

}  // namespace

void ReadJwwPreview(PvDoc& doc, const std::filesystem::path& path, bool part) {
  // One open file from the first look to the last record: the version
  // label and the drawing come from the same file, also when another
  // program replaces the path meanwhile.
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) {
    doc.useShellImage = true;
    return;
  }
  // Closes the descriptor on every return path below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The version label comes from the file's first bytes, also for a file
  // the record reader refuses.
  unsigned char head[12] = {};
  // pread leaves the file position alone, so the record reader still begins at the start.
  if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
      std::memcmp(head, "JwwData.", 8) == 0) {
    // The version is stored low byte first: BC 02 00 00 is 700.
    const std::uint32_t v = head[8] | (head[9] << 8) | (head[10] << 16) |
                            (static_cast<std::uint32_t>(head[11]) << 24);
    SetVersionText(doc, v);
  }
  JwwFile file;
  JwwReadLimits limits;
  limits.maxEmbeddedOutput = 0;
  const JwwReadResult r =
      ReadJwwOpenFile(fd, path.string(), part ? JwwMode::Part : JwwMode::Drawing, file, limits);
  if (!r.ok()) {
    doc.useShellImage = true;
    return;
  }
  BuildJwwPreview(doc, file, part);
}

void BuildJwwPreview(PvDoc& doc, const tv::jww::JwwFile& file, bool part) {
  // Version and memo are set before the support check, so they are there even when the drawing is
  // not read.
  SetVersionText(doc, file.header.version);
  if (!part) SplitMemo(doc, file.header.memo);
  if (!tv::jww::IsSupportedJwwVersion(file.header.version)) {
    doc.useShellImage = true;
    return;
  }
  JwwBuilder b(doc, file);
  b.Header(part);
  b.Walk();
  if (part) {
    // A symbol file's extents are those of what it draws.
    doc.ComputeExtents();
    // Written as a negated test so that an empty, flat or NaN extent falls back to the paper size.
    if (!(doc.extent.p2.x > doc.extent.p1.x && doc.extent.p2.y > doc.extent.p1.y))
      PaperGetSize(4, &doc.extent);
  }
}

}  // namespace lm
