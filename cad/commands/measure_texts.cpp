// The measuring results' texts and the area of an outline.
#include "cad/commands/measure_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/geometry/geo.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The two ranges of CP932 first bytes. The gap from 0xA0 to 0xDF holds the single-byte half-width
// katakana, which must not swallow the byte after them.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The text with single-byte ASCII letters lower-cased, double-byte
// characters untouched.
std::string FoldKey(const std::string& s) {
  std::string k = s;
  for (std::size_t i = 0; i < k.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(k[i]);
    // A second byte can have the value of an ASCII letter. Lower-casing it would turn 83 41 into
    // 83 61, another character, so the pair is passed over whole.
    if (IsLeadByte(c) && i + 1 < k.size()) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') k[i] = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

// Twice the signed area of the triangle formed by the coordinate origin, a and b.
double Cross(const tagBPOINT& a, const tagBPOINT& b) { return a.x * b.y - a.y * b.x; }

// The area between an arc from a to b about c and its chord, signed as the
// arc's sense (counter-clockwise positive); a == b is a whole circle.
double ArcSegment(const tagBPOINT& a, const tagBPOINT& b, const tagBPOINT& c, bool ccw) {
  const double r = std::hypot(a.x - c.x, a.y - c.y);
  const double a0 = std::atan2(a.y - c.y, a.x - c.x);
  const double a1 = std::atan2(b.y - c.y, b.x - c.x);
  const double twoPi = 2 * M_PI;
  // The sweep is measured in the arc's own sense and brought into 0 to 2 pi. Counter-clockwise
  // from 170 to -170 degrees gives -340, and adding 360 makes it 20.
  double sweep = ccw ? a1 - a0 : a0 - a1;
  sweep = std::fmod(sweep, twoPi);
  if (sweep < 0) sweep += twoPi;
  // Coinciding ends would give a sweep near 0 or near a full turn depending on rounding, so it is
  // set outright. The tolerance grows with the radius.
  if (std::hypot(a.x - b.x, a.y - b.y) < 1e-9 * std::max(1.0, r)) sweep = twoPi;
  // Sector minus triangle: radius 10 over a quarter turn gives 50 * (1.5708 - 1) = 28.54.
  const double seg = 0.5 * r * r * (sweep - std::sin(sweep));
  return ccw ? seg : -seg;
}

}  // namespace

std::string TallyHeader(const std::string& documentName, const std::string& item,
                        const std::tm& now) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d", now.tm_year + 1900,
                now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min);
  return cw::Utf8ToCp932("【") + documentName + cw::Utf8ToCp932("の") + item +
         cw::Utf8ToCp932(" 】") + stamp;
}

void SortTallyLines(std::vector<std::string>* lines) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(lines->size());
  // The key is complete before the line is moved, since std::move only casts and the move itself
  // happens inside emplace_back.
  for (std::string& l : *lines) keyed.emplace_back(FoldKey(l), std::move(l));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  lines->clear();
  for (auto& k : keyed) lines->push_back(std::move(k.second));
}

std::string TallyText(const InquiryData& d, const std::tm& now) {
  std::string item = d.tabCaptions.empty() ? std::string() : d.tabCaptions.front();
  std::string out = TallyHeader(d.documentName, item, now);
  // These lines follow the header directly and nothing is put between them, so they must bring
  // their own line breaks.
  if (d.tallyCommand == 33263) {
    for (const std::string& l : d.tallyLines) out += l;
    return out;
  }
  out += "\r\n";
  out += d.tallyColumns;
  // The input is const, so a copy is sorted and the caller's lines keep their order.
  std::vector<std::string> lines = d.tallyLines;
  SortTallyLines(&lines);
  for (const std::string& l : lines) out += "\r\n" + l;
  return out;
}

std::string CsvQuoted(const std::string& text) {
  std::string out = "\"";
  // The apostrophe goes inside the quotes: =1+2 is written as "'=1+2".
  if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
    out += '\'';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    if (c == '"') out += '"';
    out += text[i];
  }
  out += '"';
  return out;
}

std::string JoinTabTexts(const std::vector<std::string>& tabs) {
  std::string out;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (i) out += "\r\n";
    out += tabs[i];
  }
  return out;
}

double PolygonSignedArea(const std::vector<tagBPOINT>& pts) {
  double s = 0;
  // The modulo joins the last point to the first; if the list already repeats its first point,
  // that step adds 0. A 2 by 2 square sums to 8 and returns 4.
  for (std::size_t i = 0; i < pts.size(); ++i) s += Cross(pts[i], pts[(i + 1) % pts.size()]);
  return 0.5 * s;
}

double EdgeLoopArea(const std::vector<tagHATCHEDGE>& el) {
  double total = 0;
  bool havePrev = false;
  tagBPOINT prev{}, first{};
  // A centre comes between the two vertices of its arc, so its sense and position wait here until
  // the next vertex completes the arc.
  int arcKind = 0;
  tagBPOINT centre{};
  for (const tagHATCHEDGE& e : el) {
    const tagBPOINT p{e.x, e.y};
    if (e.kind == HATCHEDGE_ARC_CCW || e.kind == HATCHEDGE_ARC_CW) {
      arcKind = e.kind;
      centre = p;
    } else {
      if (havePrev) {
        total += 0.5 * Cross(prev, p);
        if (arcKind) total += ArcSegment(prev, p, centre, arcKind == HATCHEDGE_ARC_CCW);
      }
      arcKind = 0;
      if (!havePrev) first = p;
      prev = p;
      havePrev = true;
    }
    if (!e.edge && havePrev) {
      // A loop that does not come back to its start closes with a chord.
      total += 0.5 * Cross(prev, first);
      havePrev = false;
      arcKind = 0;
    }
  }
  if (havePrev) total += 0.5 * Cross(prev, first);
  // The sign is dropped only after all loops are summed, so loops of opposite sense subtract: 100
  // counter-clockwise and 20 clockwise leave 80.
  return std::fabs(total);
}

std::vector<std::string> SplitCrLfLines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR ends a line and takes a directly following LF with it; an LF on its own stays in the
    // text.
    if (text[i] == '\r') {
      out.push_back(cur);
      cur.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += text[i];
    }
  }
  // Whatever follows the last CR is a line too, so empty text gives one empty line and a closing
  // CR LF adds an empty one.
  out.push_back(cur);
  return out;
}

}  // namespace tv
