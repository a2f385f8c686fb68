/*
 * Turns colours into indexes of a 256-entry table and back, and supplies names, list positions and
 * nearest matches for line types and widths. Fixed palette colours are found by arithmetic; other
 * colours take free extended entries, and once none is free the nearest existing colour is the
 * answer. g_ColorTable is shared by its callers and has a memo beside it, which
 * AttrColorTableChanged empties after the table was rewritten. The overloads that take a table
 * work on the caller's own, while AttrDocColor reads the document's.
 */
#include "cad/model/attr_tables.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "cad/model/doc_services.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/numfmt.h"

namespace tv {

// Red is the low byte, so 0x0000FF is red. Components are multiples of 0x33, which
// FixedPaletteIndex depends on, and an entry's position is its colour index, so the order must not
// change.
const std::array<std::uint32_t, ATTR_FIXED_COLORS> kFixedPalette = {
    0xCCCCCC, 0x00FFFF, 0x00FF00, 0xFFFFFF, 0x0000FF, 0xFF00FF, 0xFF0000, 0xFFFF00, 0x009999,
    0x009900, 0x999999, 0x000099, 0x990099, 0x990000, 0x999900, 0xFF9900, 0x000000, 0x9900CC,
    0x3399CC, 0x0099FF, 0x99CC99, 0xFF3399, 0x66CCFF, 0x99CCFF, 0xCCCCFF, 0x9966FF, 0xCC66FF,
    0xCC99CC, 0xFF99CC, 0xFFCCCC, 0xFF3333, 0xFF6600, 0xFFCC33, 0xFFFF99, 0x99CC33, 0x99FF99,
    0x33FF33, 0x99FFCC, 0x66FFCC, 0x00CCFF, 0x6699FF, 0x9999CC, 0x6633FF, 0xCC00FF, 0xCC66CC,
    0xFF9999, 0xFF0033, 0xCC6600, 0xFFCC66, 0xFFFF66, 0x99CC00, 0x66FF66, 0x33FF00, 0x66FF99,
    0x00FFCC, 0x33CCFF, 0x0066FF, 0x9999FF, 0x6600FF, 0xCC33FF, 0xCC00CC, 0xFF0099, 0xFF3366,
    0xCC0033, 0xCC6633, 0xFFCC00, 0xFFFF33, 0x669900, 0x66FF33, 0x00CC66, 0x33FFCC, 0x666666,
    0x0099CC, 0x3366CC, 0x6666CC, 0x6633CC, 0x9966CC, 0xCC33CC, 0xCC3399, 0xFF0066, 0xCC3333,
    0xFF3300, 0xCC9933, 0x669933, 0x66FF00, 0x00CC00, 0x33CC66, 0x99CCCC, 0x333333, 0x003399,
    0x6666FF, 0x666699, 0x990066, 0x990033, 0x993300, 0xCC9900, 0xCCCC00, 0x336600, 0x339933,
    0x33CC33, 0x339966, 0x336666, 0x006699, 0x3333FF, 0x333366, 0x660099, 0x993399, 0x663366,
    0x660033, 0x660000, 0x663300, 0xCCCC99, 0xCCFF99, 0x333300, 0x006600, 0x33CC00, 0x006633,
    0x003333, 0x00CCCC, 0x003366, 0x000066, 0x000033, 0x330066, 0x9933CC, 0x660066, 0x330033,
    0x663333, 0x330000, 0x996600, 0x666633, 0x99CC66, 0x339900, 0x003300, 0x009966, 0x006666,
    0x336699, 0x0000CC, 0x330099, 0x663399, 0x996699, 0x993333, 0x993366, 0xCC3300, 0x996633,
    0x666600, 0x66CC00, 0x336633, 0x009933, 0x33CC99, 0x33FFFF, 0x0066CC, 0x333399, 0x6600CC,
    0xFF33FF, 0xCC0099, 0xCC3366, 0xCC0066, 0xCC0000, 0x999933, 0xCCCC33, 0x66CC33, 0x66CC66,
    0x00CC33, 0x00CC99, 0x339999, 0x66FFFF, 0x6699CC, 0x0033FF, 0x3333CC, 0x9900FF, 0xFF66FF,
    0xFF00CC, 0xCC9999, 0xCC6666, 0xFF9933, 0x999966, 0xCCFF00, 0x99FF00, 0x669966, 0x00FF33,
    0x66CC99, 0x669999, 0x99FFFF, 0x3399FF, 0x0033CC, 0x3300CC, 0x9933FF, 0xFF99FF, 0xFF33CC,
    0x996666, 0xFF6699, 0xFF6666, 0xCC9966, 0xCCCC66, 0xCCFF33, 0x99FF33, 0x33FF66, 0x33FF99,
    0x33CCCC, 0xCCFFFF, 0x3366FF, 0x3300FF, 0xCC99FF, 0xFFCCFF, 0xFF66CC, 0xFF6633, 0xCC6699,
    0xFF9966, 0xFFCC99, 0xFFFFCC, 0xCCFF66, 0x99FF66, 0xCCFFCC, 0x00FF66, 0x00FF99, 0x66CCCC,
};

namespace {

// Everything is marked free before the palette is copied in, so the entries behind the palette are
// ready for AttrColorIndexOrAdd to hand out.
ColorTable MakeProgramTable() {
  ColorTable t{};
  t.fill(kFreeColor);
  for (int i = 0; i < ATTR_FIXED_COLORS; ++i)
    t[static_cast<std::size_t>(i)] = kFixedPalette[static_cast<std::size_t>(i)];
  return t;
}

int Sq(int v) { return v * v; }

// Squared distance over the three components, at most 3 * 255 * 255 = 195075. The casts to int
// come before the subtraction because an unsigned difference would wrap.
int ColorDistance(std::uint32_t a, std::uint32_t b) {
  return Sq(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF)) +
         Sq(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF)) +
         Sq(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF));
}

// The memo of AttrColorIndexOrAdd.  An exact hit is checked against the
// table before it is used; the nearest-colour answers given while the
// extended entries were full hold only while those entries stay as they
// were when the answer was given.
struct ColorMemo {
  std::unordered_map<std::uint32_t, int> exact;
  std::unordered_map<std::uint32_t, int> nearest;
  std::array<std::uint32_t, DOC_EXT_COLORS> nearestFor{};
  bool nearestValid = false;
  int firstFree = DOC_EXT_COLOR_FIRST;  // no free entry below this one
};

ColorMemo& Memo() {
  static ColorMemo m;
  return m;
}

bool ExtendedEquals(const std::array<std::uint32_t, DOC_EXT_COLORS>& saved) {
  return std::memcmp(saved.data(), g_ColorTable.data() + DOC_EXT_COLOR_FIRST,
                     sizeof(std::uint32_t) * DOC_EXT_COLORS) == 0;
}

}  // namespace

ColorTable g_ColorTable = MakeProgramTable();

namespace {

// The palette entry of a colour whose components are all multiples of
// 0x33, by the components' steps; -1 for any other colour.
int FixedPaletteIndex(std::uint32_t rgb) {
  // Inverse of kFixedPalette, built once on first use. For entry 1, 0x00FFFF, the steps are red 5,
  // green 5, blue 0, so slot 5 * 36 + 5 * 6 + 0 = 210 holds 1.
  static const std::array<std::int16_t, 216> kByComponents = [] {
    std::array<std::int16_t, 216> a{};
    for (int i = 0; i < ATTR_FIXED_COLORS; ++i) {
      const std::uint32_t c = kFixedPalette[static_cast<std::size_t>(i)];
      const int k = static_cast<int>((c & 0xFF) / 0x33) * 36 +
                    static_cast<int>(((c >> 8) & 0xFF) / 0x33) * 6 +
                    static_cast<int>(((c >> 16) & 0xFF) / 0x33);
      a[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(i);
    }
    return a;
  }();
  if (rgb > 0xFFFFFF) return -1;
  const std::uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  if (r % 0x33 || g % 0x33 || b % 0x33) return -1;
  return kByComponents[(r / 0x33) * 36 + (g / 0x33) * 6 + b / 0x33];
}

}  // namespace

const std::array<int, 16> kStandardColorIndexes = {0, 1, 2,  3,  4,  5,  6,  7,
                                                   8, 9, 10, 11, 12, 13, 14, 15};
// Each position holds a palette index: position 0 leads to entry 16, black, and position 1 to
// entry 4, red.
const std::array<int, 16> kSxfColorIndexes = {16, 4,  2,  6,  1,  5,  7, 3,
                                              17, 18, 19, 20, 15, 21, 0, 10};

int AttrColorIndexOf(std::uint32_t rgb) { return AttrColorIndexOf(g_ColorTable, rgb); }

void AttrColorTableChanged() {
  ColorMemo& m = Memo();
  m.exact.clear();
  m.nearest.clear();
  m.nearestValid = false;
  m.firstFree = DOC_EXT_COLOR_FIRST;
}

// Indexes handed out earlier for extended colours lose their meaning here; the fixed entries stay.
void AttrClearExtendedColors() {
  for (int i = DOC_EXT_COLOR_FIRST; i < 256; ++i)
    g_ColorTable[static_cast<std::size_t>(i)] = kFreeColor;
  AttrColorTableChanged();
}

int AttrColorIndexOrAdd(std::uint32_t rgb) {
  ColorMemo& m = Memo();
  if (rgb != kFreeColor) {
    auto hit = m.exact.find(rgb);
    // The entry may have been rewritten since it was remembered, so the hit counts only while the
    // table still holds this colour there.
    if (hit != m.exact.end() && g_ColorTable[static_cast<std::size_t>(hit->second)] == rgb)
      return hit->second;
  }
  if (const int fixed = FixedPaletteIndex(rgb); fixed >= 0) return fixed;
  // The extended entries up to the first free one.  The memo's first free
  // entry is a hint only: entries below it are checked again when the
  // table was written behind the memo's back.
  for (int i = DOC_EXT_COLOR_FIRST; i < 256; ++i) {
    std::uint32_t& e = g_ColorTable[static_cast<std::size_t>(i)];
    if (e == rgb) {
      if (rgb != kFreeColor) m.exact[rgb] = i;
      return i;
    }
    // The first free entry ends the search and takes the colour. The equality test stands before
    // it, so asking for kFreeColor itself returns this index without filling the entry.
    if (e == kFreeColor) {
      e = rgb;
      m.exact[rgb] = i;
      m.nearestValid = false;
      m.nearest.clear();
      return i;
    }
  }
  // Reached only when no extended entry is free. Remembered nearest answers are dropped if any
  // extended entry differs from the copy taken when they were computed.
  if (!m.nearestValid || !ExtendedEquals(m.nearestFor)) {
    m.nearest.clear();
    std::memcpy(m.nearestFor.data(), g_ColorTable.data() + DOC_EXT_COLOR_FIRST,
                sizeof(std::uint32_t) * DOC_EXT_COLORS);
    m.nearestValid = true;
  }
  auto near = m.nearest.find(rgb);
  if (near != m.nearest.end()) return near->second;
  const int n = AttrNearestColor(rgb, g_ColorTable.data(), 256);
  m.nearest.emplace(rgb, n);
  return n;
}

// Goes without the memo, which describes g_ColorTable only; each call searches the given table
// afresh.
int AttrColorIndexOrAdd(ColorTable& table, std::uint32_t rgb) {
  if (const int fixed = FixedPaletteIndex(rgb); fixed >= 0) return fixed;
  for (int i = DOC_EXT_COLOR_FIRST; i < 256; ++i) {
    std::uint32_t& e = table[static_cast<std::size_t>(i)];
    if (e == rgb) return i;
    if (e == kFreeColor) {
      e = rgb;
      return i;
    }
  }
  return AttrNearestColor(rgb, table.data(), 256);
}

int AttrNearestColor(std::uint32_t rgb, const std::uint32_t* table, int count) {
  int best = 0;
  int bestDist = -1;
  for (int i = 0; i < count; ++i) {
    const int d = ColorDistance(rgb, table[i]);
    // The strict comparison lets the lowest index win a tie. A negative bestDist means nothing was
    // compared yet; with count 0 the result is 0.
    if (bestDist < 0 || d < bestDist) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

// Indexes below 15, negative ones included, come back unchanged. With the palette as built, black
// at 16 is equally far from entries 9, 11 and 13, and gives 9.
int AttrNearestBaseColor(int index) {
  if (index < 15) return index;
  if (index > 255) return 0;
  return AttrNearestColor(g_ColorTable[static_cast<std::size_t>(index)], g_ColorTable.data(), 15);
}

std::uint32_t AttrDocColor(const CDrawDoc& doc, int index) {
  if (index < 0 || index >= static_cast<int>(doc.m_ColorTable.size())) return kFreeColor;
  if (index < ATTR_FIXED_COLORS) return kFixedPalette[static_cast<std::size_t>(index)];
  std::uint32_t c = doc.m_ColorTable[static_cast<std::size_t>(index)];
  const DocSettings& s = doc.Settings();
  // An extended colour that is the exact complement of the background turns into the background
  // colour: with background 0x102030, an entry 0xEFDFCF is returned as 0x102030. Fixed colours
  // have returned before this.
  if (c != kFreeColor && s.reverseColors && c == (s.backgroundColor ^ 0xFFFFFFu))
    c = s.backgroundColor;
  return c;
}

std::string AttrLineTypeName(int n) {
  // Needs one name for each number below ATTR_LINE_TYPES: a missing one would leave a null
  // pointer, from which no string can be built.
  static const char* const kNames[ATTR_LINE_TYPES] = {
      "\x8e\xc0\x90\xfc",  // solid
      "\x93\x5f\x90\xfc",  // dotted
      "\x94\x6a\x90\xfc",  // dashed
      "\x92\xb7\x94\x6a\x90\xfc",  // long dashed
      "\x88\xea\x93\x5f\x8d\xbd\x90\xfc",  // one-dot chain
      "\x88\xea\x93\x5f\x92\xb7\x8d\xbd\x90\xfc",  // one-dot long chain
      "\x93\xf1\x93\x5f\x8d\xbd\x90\xfc",  // two-dot chain
      "\x93\xf1\x93\x5f\x92\xb7\x8d\xbd\x90\xfc",  // two-dot long chain
      "\x88\xea\x93\x5f\x92\x5a\x8d\xbd\x90\xfc",  // one-dot short chain
      "\x93\xf1\x93\x5f\x92\x5a\x8d\xbd\x90\xfc",  // two-dot short chain
      "\x88\xea\x93\x5f\x93\xf1\x92\x5a\x8d\xbd\x90\xfc",  // one-dot two-short chain
      "\x93\xf1\x93\x5f\x93\xf1\x92\x5a\x8d\xbd\x90\xfc",  // two-dot two-short chain
      "\x8e\x4f\x93\x5f\x92\xb7\x8d\xbd\x90\xfc",  // three-dot long chain
      "\x8e\x4f\x93\x5f\x92\x5a\x8d\xbd\x90\xfc",  // three-dot short chain
      "\x8e\x4f\x93\x5f\x93\xf1\x92\x5a\x8d\xbd\x90\xfc",  // three-dot two-short chain
  };
  if (n < 0 || n >= ATTR_LINE_TYPES) return {};
  return kNames[n];
}

int AttrWidthListPos(int index) {
  if (index < 0) return ATTR_WIDTH_POS_NONE;
  // Widths 1 to 9 take the first nine positions, so width 9 stands at 8; AttrWidthFromListPos
  // turns 8 back into 9.
  if (index >= 1 && index <= 9) return index - 1;
  return index - 2;
}

int AttrWidthFromListPos(int pos) {
  if (pos == ATTR_WIDTH_POS_NONE) return -1;
  if (pos >= 0 && pos <= 8) return pos + 1;
  return pos + 2;
}

int AttrWidthIndexFromCombo(int pos) { return pos == 9 ? -1 : pos + 1; }

std::string WidthText(int index) {
  // Extended widths are numbered from 0, so index 12 shows the number 2.
  if (index >= 10) return "\x8a\x67\x92\xa3" + std::to_string(index - 10);  // "拡張%d"
  if (index < 0 || index >= ATTR_WIDTHS) return {};
  return NumToStringG(kDefaultLineWidthsMm[static_cast<std::size_t>(index)]);
}

int NearestLineType(const CDrawDoc& doc, double value, int count) {
  int best = 0;
  double bestDiff = -1;
  for (int i = 0; i < DOC_LINETYPES; ++i) {
    const tagLINETYPE& t = doc.m_LineTypes[static_cast<std::size_t>(i)];
    // Only types with the same count compete, and only by their first length. With no match, or a
    // count of 0 or less, the result is 0, the same as a match on type 0.
    if (t.count != count || count <= 0) continue;
    const double d = std::fabs(t.lengths[0] - value);
    if (bestDiff < 0 || d < bestDiff) {
      best = i;
      bestDiff = d;
    }
  }
  return best;
}

}  // namespace tv
