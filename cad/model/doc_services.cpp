/*
 * Supplies the default behaviour behind the document's service interfaces: text measuring, angle
 * conversion, the built-in message texts and colour lookup. Text measuring has two stages that
 * share the attribute record: RecomputeWidth stores the widest line in it, and GetFrame later
 * builds the rectangle from that stored width without measuring again. After a change of text or
 * format, the width must therefore be recomputed before a frame is asked for. The angle functions
 * share the axis switch and axis angle that ApplyStoredAxisAngle sets.
 */
#include "cad/model/doc_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/model/draw_doc.h"
#include "common/geometry/geo_textbox.h"

namespace tv {

namespace {

// A format passed in takes precedence over the one the attribute names. The lookup may find
// nothing, so callers test the result for null.
const tagTEXTFORMAT* FormatOf(const CDrawDoc& doc, const tagTEXTATTR* attr,
                              const tagTEXTFORMAT* format) {
  return format ? format : doc.FindTextFormat(attr->format);
}

// Number of lines of a CR LF separated text.
int LineCount(const FigString& text) {
  if (!text) return 1;
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\r'));
}

}  // namespace

void ITextMetrics::RecomputeWidth(const CDrawDoc& doc, tagTEXTATTR* attr,
                                  const tagTEXTFORMAT* format) {
  const tagTEXTFORMAT* f = FormatOf(doc, attr, format);
  if (!f || !attr->text) {
    attr->width = 0;
    return;
  }
  double widest = 0;
  const char* p = attr->text.c_str();
  // Each pass measures up to where the counter stops; anything but a CR there ends the text. The
  // LF after a CR is optional, so lines parted by a lone CR are measured too.
  for (;;) {
    int nh = 0, nf = 0;
    const char* stop = StrCountHalfFullWidth(p, &nh, &nf);
    widest = std::max(widest, GeoTextLength(nh, nf, f->width / 2, f->width, f->spacing));
    if (*stop != '\r') break;
    p = stop + 1;
    if (*p == '\n') ++p;
  }
  attr->width = widest;
}

void ITextMetrics::GetFrame(const CDrawDoc& doc, const tagTEXTATTR* attr, tagBPOINT out[5]) {
  const tagTEXTFORMAT* f = FormatOf(doc, attr, nullptr);
  const double h = f ? f->height : 0;
  const int lines = LineCount(attr->text);
  const double pitch = attr->lineSpacing > 0 ? attr->lineSpacing : h;
  // The first line adds the character height and each further one the pitch: height 3, spacing 5
  // and three lines give 3 + 2 * 5 = 13.
  const double height = h + (lines - 1) * pitch;
  const double w = attr->width;
  // x0 and y0 place the bottom-left corner relative to the text position before rotation, so the
  // frame turns about that position and not about its own centre.
  double x0 = 0, y0 = 0;
  if (attr->hAlign == TEXT_CENTER) x0 = -w / 2;
  else if (attr->hAlign == TEXT_RIGHT) x0 = -w;
  if (attr->vAlign == TEXT_TOP) y0 = -height;
  else if (attr->vAlign == TEXT_MIDDLE) y0 = -height / 2;
  const double a = attr->angle / GEO_DEG_PER_RAD;
  const double c = std::cos(a), s = std::sin(a);
  const double lx[4] = {x0, x0 + w, x0 + w, x0};
  const double ly[4] = {y0, y0, y0 + height, y0 + height};
  for (int i = 0; i < 4; ++i)
    out[i] = tagBPOINT{attr->pos.x + lx[i] * c - ly[i] * s, attr->pos.y + lx[i] * s + ly[i] * c};
  out[4] = out[0];
}

// In the surveying convention 0 becomes 90, and -100 becomes 190 and then -170. Only results above
// 180 are folded back.
double IAngleSystem::AngleToSurvey(double a) const {
  if (!SurveyConvention()) return a;
  double r = 90.0 - a;
  return r > 180.0 ? r - 360.0 : r;
}

double IAngleSystem::AngleWithAxis(int bFromAxis, double a) const {
  if (!m_bAxisOn) return GeoReduceAngle(a);
  // The surveying convention runs the opposite way round, so it swaps adding and subtracting. With
  // an axis of 30 and a = 10, converting from the axis gives 40 in the mathematical convention and
  // -20 in the surveying one, before reduction.
  if ((bFromAxis != 0) != (SurveyConvention() != 0)) return GeoReduceAngle(a + m_dAxisAngle);
  return GeoReduceAngle(a - m_dAxisAngle);
}

void IAngleSystem::ApplyStoredAxisAngle(CDrawDoc&, double angle) {
  // Angles within 0.001 of zero count as no axis, so a rounding remainder does not switch it on.
  if (std::fabs(angle) < 0.001) {
    m_bAxisOn = false;
    m_dAxisAngle = 0;
  } else {
    m_bAxisOn = true;
    m_dAxisAngle = angle;
  }
}

std::string DocStringText(unsigned id) {
  switch (id) {
    case 406:  // ×ｸﾞﾙｰﾌﾟ
      return "\x81\x7e\xb8\xde\xd9\xb0\xcc\xdf";
    case 834:  // 角度寸法不可 (the transform engine's angular dimensions)
      return "\x8ap\x93x\x90\xa1\x96@\x95s\x89\xc2\nXY\x94{\x97\xa6\x82\xcc\x90\xe2\x91\xce\x92l"
             "\x82\xf0\x93\xaf\x82\xb6\x92l\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81"
             "B";
    case 57345:  // コマンドを選択、［F1］ヘルプ表示
      return "\x83\x52\x83\x7d\x83\x93\x83\x68\x82\xf0\x91\x49\x91\xf0\x81\x41\x81\x6d"
             "F1\x81\x6e\x83\x77\x83\x8b\x83\x76\x95\x5c\x8e\xa6";
    default:
      return {};
  }
}

std::string IAppHost::LoadString(unsigned id) const { return DocStringText(id); }

int AttrColorIndexOf(const std::array<std::uint32_t, 256>& table, std::uint32_t rgb) {
  // Must come before the search, because free slots of the table hold this same value and would
  // match. Among duplicate colours the lowest index wins, and a result of 0 can mean either entry
  // 0 or not found.
  if (rgb == 0xFFFFFFFFu) return -1;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == rgb) return static_cast<int>(i);
  return 0;
}

}  // namespace tv
