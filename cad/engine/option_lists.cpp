/*
 * Builds the item texts of the option bar's drop-down lists. Fixed lists are looked up by control
 * id, while the text format and hatching rows are formatted from entries the caller passes in, the
 * former gathered from a document's format slots by DocumentTextFormats. Japanese texts are
 * written as UTF-8 and converted to CP932 on the way out. An item's position is its index, so an
 * entry that cannot be picked stays as a "." row, which IsRefusedListItem recognises, and the rows
 * after it keep their numbers.
 */
#include "cad/engine/option_lists.h"

#include <cstdio>
#include <initializer_list>

#include "cad/model/draw_doc.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

std::vector<std::string> Cp932List(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  out.reserve(utf8.size());
  for (const char* s : utf8) out.push_back(cw::Utf8ToCp932(s));
  return out;
}

// The format must hold exactly one floating-point conversion; a result over 63 characters is cut.
std::string Format(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

// Returns the first count texts, built once and copied out. Zero or less gives an empty list and a
// count above 17 gives all 17; 16 stops at "F", leaving out the last entry.
std::vector<std::string> LayerNumberTexts(int count) {
  static const std::vector<std::string> all = Cp932List(
      {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "Ｘ"});
  if (count <= 0) return {};
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), all.size());
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

int PaperUnspecifiedIndex() { return PAPER_POSITION_UNSPECIFIED; }

std::vector<std::string> PaperSizeTexts(bool withSizes) {
  std::vector<std::string> names =
      Cp932List({"A0", "A1", "A2", "A3", "A4", "B4", "B5", "2Ａ", "3Ａ", "4Ａ", "5Ａ", "10m", "50m",
                 "100m", "ﾊｶﾞｷ", "指定なし"});
  if (withSizes) {
    // The paper table's indices of A0-A4, B4 and B5.
    static const int kIndex[7] = {0, 1, 2, 3, 4, 10, 12};
    // Only the first seven names get a size; the other nine stay plain. List position and paper
    // table index part at B4: position 5 reads table index 10.
    for (int i = 0; i < 7; ++i) {
      tagBLINE r{};
      PaperGetSize(kIndex[i], &r);
      const double w = r.p2.x - r.p1.x, h = r.p2.y - r.p1.y;
      char buf[80];
      // The longer side comes first whichever way the table holds the sheet: 210 by 297 and 297 by
      // 210 both print "297x210mm".
      std::snprintf(buf, sizeof buf, "%s %gx%gmm", names[static_cast<std::size_t>(i)].c_str(),
                    w > h ? w : h, w > h ? h : w);
      names[static_cast<std::size_t>(i)] = buf;
    }
  }
  return names;
}

std::vector<std::string> ScaleListTexts() {
  return {"1", "2", "5", "10", "20", "25", "30", "50", "100", "200", "250", "500", "1000", "2000"};
}

// Drops the first start entries, so 1 leaves out the printer's own paper and begins at A0. Picked
// indices then count from the shortened list. A start of 8 or more gives an empty list.
std::vector<std::string> PrintPaperTexts(int start) {
  std::vector<std::string> all =
      Cp932List({"ﾌﾟﾘﾝﾀの用紙", "A0", "A1", "A2", "A3", "A4", "B4", "B5"});
  if (start <= 0) return all;
  if (static_cast<std::size_t>(start) >= all.size()) return {};
  return {all.begin() + start, all.end()};
}

// Gives 36 one-character items: digits at indices 0 to 9, then A at 10 up to Z at 35.
std::vector<std::string> AlphanumericTexts() {
  std::vector<std::string> out;
  for (char c = '0'; c <= '9'; ++c) out.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
  return out;
}

// The order of the texts fixes the index a pick yields, so reordering or inserting items changes
// what an index stands for. An id without a case gives an empty list.
std::vector<std::string> OptionFixedListItems(int id, int strip) {
  switch (id) {
    case 1268:
      return Cp932List({"mm", "cm", "m"});
    case 1363:
      return Cp932List({"半径", "辺長さ"});
    case 1389:
      return Cp932List({"任意方向", "文字方向", "直交方向"});
    case 1390:
      return Cp932List({"基点", "中心", "文字列"});
    case 1392:
      return Cp932List({"文字種", "色", "文字種+色"});
    case 1396:
      return Cp932List({"対角", "外周線", "外周点", "閉領域", "透視"});
    case 1400:
      return Cp932List({"対角", "外周線", "外周点"});
    case 1401:
      return Cp932List({"パターン", "角度", "ﾊﾟﾀｰﾝ+角度"});
    case 1470:
      return Cp932List({"先に入力", "通過点", "後で入力"});
    case 1481:
      return LayerNumberTexts(16);
    case 1505:
      return Cp932List({"左", "左寄り", "中心", "右寄り", "右"});
    case 1506:
      return Cp932List({"外端", "内法"});
    case 1541:
    case 1542:
      return Cp932List({"変更なし", "移動", "コピー"});
    case 1567:
      return Cp932List({"左", "左寄り", "中心", "右寄り", "右"});
    case 1568:
      return Cp932List({"上", "上寄り", "中心", "下寄り", "下"});
    case 1585:
      return {"0", "1", "2", "3", "4"};
    case 1605:
      return Cp932List({"通常", "突出なし", "両側"});
    case 1622:
      return Cp932List({"第1頂点", "指示点", "用紙左下"});
    case 1650:
      return Cp932List({"頂点通過", "中点通過", "ベジェ曲線", "サイン曲線", "分割数変更"});
    case 1662:
      return Cp932List({"面長さ", "2辺長さ", "長さ角度", "Ｌ面"});
    case 1667:
      return Cp932List({"位置揃え", "幅揃え", "高さ揃え"});
    case 1713:
      return Cp932List({"ﾏｰｶｰ", "角度", "ﾏｰｶｰ+角度"});
    case 1764:
      return Cp932List({"対角", "多角形", "連続線"});
    case 1782:
      return Cp932List({"角度", "直交", "2点", "図形"});
    case 1784:
      return Cp932List({"対角", "外周線", "外周点", "追跡"});
    case 1785:
      return Cp932List({"外周線", "外周点"});
    case 1790:
      return Cp932List({"割付けない", "既存に割付ける", "新規に割付ける"});
    case 1811:
      return Cp932List({"平面", "正面", "右側面", "左側面", "背面"});
    default:
      (void)strip;
      return {};
  }
}

// Fields have minimum widths so the columns line up: index 3, height 5 and width 5 begin " 3.H=
// 5.0 W= 5.0". A zero spacing leaves its column blank.
std::string TextFormatItem(int index, const TextFormatEntry& e, bool withName) {
  if (!e.used) return ".";
  const std::string h = Format("H=%4.1f", e.height);
  const std::string w = Format("W=%4.1f", e.width);
  const std::string s = e.spacing != 0 ? Format("S=%4.1f", e.spacing) : std::string();
  // The vertical mark takes two bytes in CP932, hence two blanks in its place.
  const std::string v = e.vertical ? cw::Utf8ToCp932("縦") : std::string("  ");
  char buf[160];
  std::snprintf(buf, sizeof buf, "%2d.%6s %6s %6s %s", index, h.c_str(), w.c_str(), s.c_str(),
                v.c_str());
  std::string out = buf;
  // The name is appended outside the fixed buffer, so its length cannot cut the row.
  if (withName) out += " <" + e.name + ">";
  return out;
}

// The result has one entry per slot, so an index is the slot number. Missing slots and those whose
// state is not 1 keep a default entry instead of being dropped.
std::vector<TextFormatEntry> DocumentTextFormats(const CDrawDoc& doc) {
  std::vector<TextFormatEntry> out(static_cast<std::size_t>(DOC_TEXTFORMAT_SLOTS));
  for (int i = 0; i < DOC_TEXTFORMAT_SLOTS; ++i) {
    const tagTEXTFORMAT* f = doc.FindTextFormat(i);
    if (!f || f->state != 1) continue;
    TextFormatEntry& e = out[static_cast<std::size_t>(i)];
    e.used = true;
    e.height = f->height;
    e.width = f->width;
    e.spacing = f->spacing;
    e.vertical = f->direction != 0;
    // The face name may fill its array with no terminating zero, so the scan is bounded by the
    // array size.
    const char* face = f->font.lfFaceName;
    std::size_t n = 0;
    while (n < sizeof f->font.lfFaceName && face[n]) ++n;
    e.name.assign(face, n);
  }
  return out;
}

// Five strip ids give true; the rest, including 0 for no strip shown, give false.
bool TextFormatListHasNames(int strip) {
  return strip == 492 || strip == 495 || strip == 507 || strip == 508 || strip == 706;
}

// Commands 32834 and 32835 get eight rows, others nine; the ninth, index 8, has its own format.
// For 32835, rows 2, 6 and 7 become "." so the later patterns keep their indices.
std::vector<std::string> HatchPatternItems(const std::vector<HatchPatternEntry>& patterns,
                                           double scale, unsigned command) {
  const bool eight = command == 32834 || command == 32835;
  const std::size_t count = eight ? 8 : 9;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    if (command == 32835 && (i == 2 || i == 6 || i == 7 || i == 8)) {
      out.emplace_back(".");
      continue;
    }
    // A short pattern list is filled up with default entries, so the row count depends on the
    // command alone.
    const HatchPatternEntry e = i < patterns.size() ? patterns[i] : HatchPatternEntry{};
    char buf[128];
    // The last row ignores scale: a zero pitch shows the solid fill text, another pitch is printed
    // as it is, in mm.
    if (i == 8) {
      if (e.pitch == 0) out.push_back(cw::Utf8ToCp932("塗潰し"));
      else {
        std::snprintf(buf, sizeof buf, "%-8s %6.1fmm", e.name.c_str(), e.pitch);
        out.emplace_back(buf);
      }
      continue;
    }
    // Here the values are multiplied by scale: pitch 2.5 at scale 2 shows 5.0. The name is padded
    // to 8 bytes, and a CP932 kanji counts as two.
    if (e.twoValues)
      std::snprintf(buf, sizeof buf, "%-8s %6.1f %6.1f", e.name.c_str(), e.pitch * scale,
                    e.second * scale);
    else std::snprintf(buf, sizeof buf, "%-8s %6.1f", e.name.c_str(), e.pitch * scale);
    out.emplace_back(buf);
  }
  return out;
}

// Looks at the first character only, so a longer text starting with a dot is refused too; an empty
// item is not.
bool IsRefusedListItem(const std::string& item) { return !item.empty() && item[0] == '.'; }

}  // namespace tv
