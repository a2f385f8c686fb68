// TEXT, ATTRIB and MTEXT of the DXF reader, and the text formats they
// take.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cad/formats/dxf/dxf_entities_impl.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"

namespace tv::dxfent {

namespace {

// Text() and Mtext() store the format index in one byte, so index 255 is the last usable one; once
// the table is this long, NearestFormat picks a substitute instead.
constexpr int kMaxTextFormats = 256;

// Any value other than horizontal counts as vertical, so formats are matched by class and not by
// exact direction value.
bool Vertical(std::uint8_t direction) { return direction != TEXTFORMAT_HORIZONTAL; }

// The live format of the direction nearest in height, then width, then
// spacing; 0 when there is none.
int NearestFormat(const CDrawDoc& doc, const tagTEXTFORMAT& wanted) {
  int best = 0;
  bool found = false;
  double bh = 0, bw = 0, bs = 0;
  for (int i = 0; i < doc.m_TextFormats.Size(); ++i) {
    const tagTEXTFORMAT& f = doc.m_TextFormats[i];
    if (f.state < 0 || Vertical(f.direction) != Vertical(wanted.direction)) continue;
    const double dh = std::fabs(f.height - wanted.height), dw = std::fabs(f.width - wanted.width),
                 ds = std::fabs(f.spacing - wanted.spacing);
    // The first live candidate is taken as it comes; after that only a strictly smaller difference
    // wins, so the lowest index is kept on a full tie.
    if (!found || dh < bh || (dh == bh && (dw < bw || (dw == bw && ds < bs)))) {
      found = true;
      best = i;
      bh = dh;
      bw = dw;
      bs = ds;
    }
  }
  return best;
}

}  // namespace

// Returns the index of a format whose size, scaled by s, prints the same key, appending one if
// none does; -1 only when the append fails. Each success raises useCount, so callers run it after
// their own checks, just before storing the text.
int Reader::FindTextFormat(int direction, double height, double width, double spacing, double s) {
  CDrawDoc& doc = ctx.doc;
  double h = std::fabs(height * s), w = std::fabs(width * s), sp = spacing * s;
  // A height that prints as 0.0, such as 0.04, cannot serve as a format and becomes 0.1 by 0.1
  // without spacing. Message 25 is logged for finite sizes only.
  if (!std::isfinite(h) || !std::isfinite(w) || !std::isfinite(sp) ||
      DxfTextFormatKey(h, 0, 0).rfind("0.0 ", 0) == 0) {
    if (std::isfinite(h) && std::isfinite(w) && std::isfinite(sp)) ctx.WriteLogMessage(25);
    h = 0.1;
    w = 0.1;
    sp = 0;
  }
  // Keys hold one decimal, so heights over 100 are compared in hundredths: 250 and 254 both give
  // 2.5 and share a format, while 256 gives 2.6.
  const double div = h > 100 ? 100.0 : 1.0;
  const std::string key = DxfTextFormatKey(h / div, w / div, sp / div);
  const std::uint8_t dir = direction ? TEXTFORMAT_VERTICAL : TEXTFORMAT_HORIZONTAL;
  int chosen = -1;
  // The same format prints differently under each divisor, so each has its own key cache, indexed
  // like m_TextFormats.
  std::vector<DxfReadContext::TextFormatKey>& keys = ctx.textFormatKeys[div > 1 ? 1 : 0];
  if (keys.size() < static_cast<std::size_t>(doc.m_TextFormats.Size()))
    keys.resize(static_cast<std::size_t>(doc.m_TextFormats.Size()));
  // Runs from the newest format down, so among equal keys the one added last is chosen.
  for (int i = doc.m_TextFormats.Size() - 1; i >= 0; --i) {
    const tagTEXTFORMAT& f = doc.m_TextFormats[i];
    if (f.state < 0 || Vertical(f.direction) != Vertical(dir)) continue;
    DxfReadContext::TextFormatKey& k = keys[static_cast<std::size_t>(i)];
    // Compared bit for bit: a format whose numbers changed in any way gets
    // its key made again.
    if (!k.made || std::memcmp(&k.height, &f.height, sizeof(double)) != 0 ||
        std::memcmp(&k.width, &f.width, sizeof(double)) != 0 ||
        std::memcmp(&k.spacing, &f.spacing, sizeof(double)) != 0) {
      k.height = f.height;
      k.width = f.width;
      k.spacing = f.spacing;
      k.key = DxfTextFormatKey(f.height / div, f.width / div, f.spacing / div);
      k.made = true;
    }
    if (k.key == key) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    tagTEXTFORMAT f;
    FigInitState(&f);
    f.state = 1;
    f.height = h;
    f.width = w;
    f.spacing = sp;
    f.direction = dir;
    f.font = doc.m_DefaultFont.lfFaceName[0] ? doc.m_DefaultFont : doc.Settings().defaultFont;
    // Starts at zero because the increment at the end counts this first use too.
    f.useCount = 0;
    if (doc.m_TextFormats.Size() < kMaxTextFormats) {
      chosen = doc.AppendTextFormat(&f);
      if (chosen < 0) {
        ctx.error = 1;
        return -1;
      }
    } else {
      chosen = NearestFormat(doc, f);
    }
  }
  if (tagTEXTFORMAT* f = doc.m_TextFormats.Find(chosen)) ++f->useCount;
  return chosen;
}

// No format or text is added until the position, height and text are known to be usable, so an
// early return leaves neither behind.
void Reader::Text() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT p0;
  if (!Point(0, &p0)) return;
  double height = 0;
  if (!ctx.RealOf(40, &height)) {
    ctx.WriteLogMessage(24);
    return;
  }
  double factor = 0;
  // Group 41 is a factor on the height: height 3 with factor 0.8 gives width 2.4. Without it the
  // width equals the height.
  double width = ctx.RealOf(41, &factor) ? height * factor : height;
  double rotation = 0;
  ctx.RealOf(50, &rotation);
  if (!std::isfinite(height) || !std::isfinite(width) || !std::isfinite(rotation)) return;
  rotation += xf.rotation + xf.preRotation;
  int direction = 0;
  if (const std::string* style = ctx.TextOf(7)) {
    for (const DxfVerticalStyle& v : ctx.verticalStyles) {
      if (!DxfEqualNoCase(v.name, *style)) continue;
      direction = 3;
      if (v.flag == 1) rotation -= 90.0;
      break;
    }
  }
  const std::string* raw = ctx.TextOf(1);
  if (!raw || raw->empty()) {
    ctx.WriteLogMessage(23);
    return;
  }
  // Blanks are part of the text, trailing ones and a text of blanks only
  // included: what another program wrote, and what ours wrote, comes back.
  const std::string body = DxfReplaceSpecialCodes(*raw);
  if (body.empty()) return;
  int n1 = 0, n2 = 0;
  DxfCountChars(body, &n1, &n2);
  const bool inAscii = ctx.options.inAscii != 0;
  if (inAscii && n2 == 0) width *= 2;

  std::uint8_t hAlign = TEXT_LEFT;
  std::uint8_t vAlign = direction ? TEXT_MIDDLE : TEXT_BOTTOM;
  tagBPOINT pos = p0;
  double spacing = 0;
  long h = 0, v = 0;
  ctx.IntOf(72, &h);
  ctx.IntOf(73, &v);
  const double s = Scale();
  // Any alignment other than the default needs the second point (groups 11 and 21); without it the
  // text is dropped.
  if (h != 0 || v != 0) {
    tagBPOINT p1;
    if (!Point(1, &p1)) return;
    if (h == 1 || h == 2) {
      hAlign = h == 1 ? TEXT_CENTER : TEXT_RIGHT;
      pos = p1;
    } else if (h == 4 && v == 0) {
      hAlign = TEXT_CENTER;
      vAlign = TEXT_MIDDLE;
      pos = p1;
    } else if ((h == 3 || h == 5) && v == 0) {
      // Height and width are still unscaled here, so the distance between the points is divided by
      // the scale to match; FindTextFormat multiplies by it again. A scale of zero or less leaves
      // no room.
      const double room = s > 0 ? std::hypot(p1.x - p0.x, p1.y - p0.y) / s : 0;
      const double g = DxfTextFitGap(body, room, width, inAscii);
      // Value 3 only ever widens the spacing, while value 5 puts the gap into the character width,
      // narrowing it when the gap is negative. Both keep the first point as position.
      if (h == 3 && g > 0) spacing = g;
      if (h == 5) width += g;
    }
    if (!direction && h <= 2 && (v == 2 || v == 3)) {
      vAlign = v == 2 ? TEXT_MIDDLE : TEXT_TOP;
      // Centred and right-aligned texts already moved to the second point above; a left-aligned
      // one moves only here.
      if (h == 0) pos = p1;
    }
  }
  const int format = FindTextFormat(direction, height, width, spacing, s);
  if (format < 0) return;
  tagFIGTEXT text;
  FigInitText(&text);
  text.head = head;
  text.attr.format = static_cast<std::uint8_t>(std::clamp(format, 0, 255));
  text.attr.hAlign = hAlign;
  text.attr.vAlign = vAlign;
  text.attr.pos = pos;
  text.attr.angle = GeoNormalizeAngle(rotation);
  text.attr.lineSpacing = -1;
  Stored(ctx.doc.AppendText(body.c_str(), &text));
}

// Works like Text(), but has no width factor, needs the attachment code in group 71, and may get
// its text in several pieces.
void Reader::Mtext() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT p0;
  if (!Point(0, &p0)) return;
  double height = 0;
  if (!ctx.RealOf(40, &height)) {
    ctx.WriteLogMessage(24);
    return;
  }
  long attach = 0;
  if (!ctx.IntOf(71, &attach)) {
    ctx.WriteLogMessage(34);
    return;
  }
  if (!std::isfinite(height)) return;
  double rotation = 0, radians = 0;
  tagBPOINT dir;
  // Group 50 is taken as radians here, unlike in Text(). Without a finite one the direction vector
  // decides: (0, 2) gives 90 degrees. A zero vector is passed over, as it has no direction.
  if (ctx.RealOf(50, &radians) && std::isfinite(radians)) {
    rotation = GeoNormalizeAngle(radians * GEO_DEG_PER_RAD);
  } else if (ctx.PointOf(1, &dir) && std::isfinite(dir.x) && std::isfinite(dir.y) &&
             (dir.x != 0 || dir.y != 0)) {
    rotation = std::atan2(dir.y, dir.x) * GEO_DEG_PER_RAD;
  }
  rotation += xf.rotation + xf.preRotation;
  int direction = 0;
  long drawing = 0;
  if (ctx.IntOf(72, &drawing)) {
    if (drawing == 3) {
      rotation -= 90.0;
    } else if (drawing == 7) {
      if (const std::string* style = ctx.TextOf(7))
        for (const DxfVerticalStyle& v : ctx.verticalStyles)
          if (DxfEqualNoCase(v.name, *style)) {
            direction = 3;
            break;
          }
    }
  }
  std::string raw;
  // Pieces are joined in stored order: code 3 groups first, then the code 1 group, which ends the
  // text. TextOf(1) alone would lose the earlier pieces.
  for (const DxfStringGroup& g : ctx.strings) {
    if (g.code == 3) raw += g.text;
    if (g.code == 1) {
      raw += g.text;
      break;
    }
  }
  if (raw.empty()) {
    ctx.WriteLogMessage(23);
    return;
  }
  int breaks = 0;
  // Stripping comes first and leaves an escape such as \U+00B0 as written, so that the replacement
  // can still turn it into its character.
  const std::string body = DxfReplaceSpecialCodes(DxfStripMtext(raw, &breaks));
  if (body.empty()) return;
  int n1 = 0, n2 = 0;
  DxfCountChars(body, &n1, &n2);
  double width = height;
  if (ctx.options.inAscii && n2 == 0) width *= 2;
  const int format = FindTextFormat(direction, height, width, 0, Scale());
  if (format < 0) return;
  static constexpr std::uint8_t kH[3] = {TEXT_LEFT, TEXT_CENTER, TEXT_RIGHT};
  static constexpr std::uint8_t kV[3] = {TEXT_TOP, TEXT_MIDDLE, TEXT_BOTTOM};
  // Codes 1 to 9 run row by row from the top left. Code 6 becomes 5, so 5 % 3 = 2 is right and 5 /
  // 3 = 1 is middle. Values outside the range are clamped to keep the table indices valid.
  const int code = static_cast<int>(std::clamp(attach, 1L, 9L)) - 1;
  tagFIGTEXT text;
  FigInitText(&text);
  text.head = head;
  text.attr.format = static_cast<std::uint8_t>(std::clamp(format, 0, 255));
  text.attr.hAlign = kH[code % 3];
  text.attr.vAlign = kV[code / 3];
  text.attr.pos = p0;
  text.attr.angle = GeoNormalizeAngle(rotation);
  // Only a text that still has a line break after stripping gets 0; a single line gets -1, as in
  // Text().
  text.attr.lineSpacing = breaks ? 0 : -1;
  Stored(ctx.doc.AppendText(body.c_str(), &text));
}

}  // namespace tv::dxfent
