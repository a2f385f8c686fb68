/*
 * Keeps the table of text formats in step with the format numbers stored in texts, dimensions,
 * leaders and balloons. A format number is an index into the table, so moving or merging formats
 * goes together with rewriting those numbers through ForEachTextAttr. Tidying takes formats out
 * into a work list in the wanted order and rebuilds the table from it, while the format page edits
 * single slots. A slot with a negative state is free but still counts in the table. The page
 * decides by useCount, which is why Open recounts it first.
 */
#include "cad/annotation/text_formats.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "cad/res/res.h"
#include "platform/cp932.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

constexpr double kEqual = 0.001;

bool Live(const tagTEXTFORMAT& f) { return f.state >= 0; }

std::string OneDecimal(double v) { return NumToStringFixed(v, 1); }

// Calls fn(attr) for the text of every text, dimension, angular dimension,
// leader and balloon; live only, or deleted records too.
template <class Fn>
void ForEachTextAttr(CDrawDoc& doc, bool liveOnly, Fn&& fn) {
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    tagFIGTEXT& t = doc.m_Texts[i];
    if (!liveOnly || t.head.state >= 0) fn(t.attr);
  }
  for (int i = 0; i < doc.m_Dims.Count(); ++i) {
    tagFIGDIM& d = doc.m_Dims[i];
    // Without liveOnly, fn also gets the attributes of dimensions that show no text, so a
    // renumbering reaches them too.
    if (!liveOnly || (d.head.state >= 0 && d.textKind != DIM_TEXT_NONE)) fn(d.text);
  }
  for (int i = 0; i < doc.m_AngDims.Count(); ++i) {
    tagFIGANGDIM& d = doc.m_AngDims[i];
    if (!liveOnly || (d.head.state >= 0 && d.textKind != DIM_TEXT_NONE)) fn(d.text);
  }
  for (int i = 0; i < doc.m_Leaders.Count(); ++i) {
    tagFIGLEADER& l = doc.m_Leaders[i];
    if (!liveOnly || (l.head.state >= 0 && l.hasText)) fn(l.text);
  }
  for (int i = 0; i < doc.m_Balloons.Count(); ++i) {
    tagFIGBALLOON& b = doc.m_Balloons[i];
    if (!liveOnly || (b.head.state >= 0 && b.hasText)) fn(b.text);
  }
}

int LiveCount(const CDrawDoc& doc) {
  int n = 0;
  for (int i = 0; i < doc.m_TextFormats.Count(); ++i)
    if (Live(doc.m_TextFormats[i])) ++n;
  return n;
}

// Step 2 of the tidying: the next format in size order, or -1.
int NextBySize(const CDrawDoc& doc) {
  // Starts from the lowest live height, gathers the formats of the same direction whose height
  // prints alike with one decimal, and chooses by least width, then least spacing. Heights 3.01
  // and 3.04 both print as 3.0, so the 3.04 format comes first if its width is 2 against 3.
  const auto& t = doc.m_TextFormats;
  int pick = -1;
  for (int i = 0; i < t.Count(); ++i)
    if (Live(t[i]) && (pick < 0 || t[i].height <= t[pick].height)) pick = i;
  if (pick < 0) return -1;
  const std::string h = OneDecimal(t[pick].height);
  const bool vertical = TextFormatIsVertical(t[pick]);
  std::vector<int> same;
  for (int i = 0; i < t.Count(); ++i)
    if (Live(t[i]) && TextFormatIsVertical(t[i]) == vertical && OneDecimal(t[i].height) == h)
      same.push_back(i);
  if (same.size() <= 1) return pick;
  double minWidth = t[same.front()].width;
  for (int i : same) minWidth = std::min(minWidth, t[i].width);
  const std::string w = OneDecimal(minWidth);
  std::vector<int> narrow;
  for (int i : same)
    if (OneDecimal(t[i].width) == w) narrow.push_back(i);
  if (narrow.size() == 1) return narrow.front();
  int best = narrow.front();
  // With <=, the higher index wins when spacings are equal.
  for (int i : narrow)
    if (t[i].spacing <= t[best].spacing) best = i;
  return best;
}

}  // namespace

// ---- use and renumbering --------------------------------------------------------------

void AddTextFormatUse(int n, CDrawDoc& doc) {
  // A number outside the table throws, but a deleted slot inside it is counted like a live one.
  if (n < 0 || n >= doc.m_TextFormats.Count())
    throw std::invalid_argument("text format number outside the table");
  ++doc.m_TextFormats[n].useCount;
}

void CountTextFormatUse(CDrawDoc& doc) {
  for (int i = 0; i < doc.m_TextFormats.Count(); ++i) doc.m_TextFormats[i].useCount = 0;
  ForEachTextAttr(doc, true, [&doc](tagTEXTATTR& a) { AddTextFormatUse(a.format, doc); });
}

void ReplaceTextFormatIndex(int newIndex, CDrawDoc& doc, int oldIndex) {
  const auto n = static_cast<std::uint8_t>(newIndex);
  // Deleted records are renumbered too; otherwise one brought back later would point at the wrong
  // format.
  ForEachTextAttr(doc, false, [&](tagTEXTATTR& a) {
    if (a.format == oldIndex) a.format = n;
  });
}

void OffsetTextFormatNumbers(CDrawDoc& doc, int by) {
  ForEachTextAttr(doc, false,
                  [by](tagTEXTATTR& a) { a.format = static_cast<std::uint8_t>(a.format + by); });
}

// ---- nearest format ---------------------------------------------------------------------

int TextFormatFindNearest(const tagTEXTFORMAT* wanted, const CDrawDoc& doc) {
  const auto& t = doc.m_TextFormats;
  // Narrows down by height, then width, then spacing; a later value matters only among formats
  // within kEqual on the earlier ones. For a wanted height of 3 and heights 2.5 and 4, the 2.5
  // format wins whatever its width.
  const bool vertical = TextFormatIsVertical(*wanted);
  std::vector<int> equalHeight;  // highest index first
  int nearest = -1;
  double nearestDiff = 0;
  for (int i = t.Count() - 1; i >= 0; --i) {
    const tagTEXTFORMAT& f = t[i];
    if (!Live(f) || TextFormatIsVertical(f) != vertical) continue;
    const double d = std::fabs(f.height - wanted->height);
    if (d < kEqual) {
      equalHeight.push_back(i);
    } else if (nearest < 0 || d < nearestDiff) {
      nearest = i;
      nearestDiff = d;
    }
  }
  // Equal height differences went to the higher index, as the loop ran downwards. Slot 0 is the
  // fallback when no live format has the wanted direction.
  if (equalHeight.empty()) return nearest < 0 ? 0 : nearest;

  std::vector<int> equalWidth;  // lowest index first
  nearest = -1;
  // The list was filled from the top index down, so walking it backwards meets the lowest index
  // first, and that one wins a tie on width.
  for (auto it = equalHeight.rbegin(); it != equalHeight.rend(); ++it) {
    const double d = std::fabs(t[*it].width - wanted->width);
    if (d < kEqual) {
      equalWidth.push_back(*it);
    } else if (nearest < 0 || d < nearestDiff) {
      nearest = *it;
      nearestDiff = d;
    }
  }
  if (equalWidth.empty()) return nearest;

  nearest = -1;
  for (auto it = equalWidth.rbegin(); it != equalWidth.rend(); ++it) {
    const double d = std::fabs(t[*it].spacing - wanted->spacing);
    if (d < kEqual) return *it;
    if (nearest < 0 || d < nearestDiff) {
      nearest = *it;
      nearestDiff = d;
    }
  }
  return nearest;
}

// ---- take out, rebuild, normalize -------------------------------------------------------

int TextFormatTakeOut(CDrawDoc& doc, TextFormatWorkList& work, int index) {
  tagTEXTFORMAT& f = doc.m_TextFormats.At(index);
  tagTEXTFORMAT copy = f;
  // In the work list, state holds the former index, which TextFormatRebuild needs to renumber the
  // texts. Being zero or more, it also makes the entry live once it is copied back.
  copy.state = index;
  work.push_back(copy);
  f.state = -1;
  return static_cast<int>(work.size()) - 1;
}

void TextFormatRebuild(CDrawDoc& doc, TextFormatWorkList& work, int from, int to) {
  auto& t = doc.m_TextFormats;
  // Both -1 means refill from the work list. Former slots 4, 0, 2 become 0, 1, 2, so a text on 4
  // goes to 0, one on 0 goes to 1 and one on 2 stays. Slots past the list keep their state, so the
  // formats must have left through TextFormatTakeOut, which frees their old places.
  if (from == -1 && to == -1) {
    std::array<int, 256> map;
    map.fill(-1);
    const int n = std::min(t.Count(), static_cast<int>(work.size()));
    for (int i = 0; i < n; ++i) {
      const int former = work[static_cast<std::size_t>(i)].state;
      t[i] = work[static_cast<std::size_t>(i)];
      if (former >= 0 && former < 256) map[static_cast<std::size_t>(former)] = i;
    }
    // One pass, so that a number moved onto another's old place is not
    // moved twice.
    ForEachTextAttr(doc, false, [&map](tagTEXTATTR& a) {
      // A number that was not in the work list maps to -1 and is left as it is.
      const int m = map[a.format];
      if (m >= 0) a.format = static_cast<std::uint8_t>(m);
    });
    work.clear();
    return;
  }
  tagTEXTFORMAT& source = t.At(from);
  t.At(to);  // a destination outside the table throws before anything changes
  ReplaceTextFormatIndex(to, doc, from);
  // source refers to the slot being vacated, so that slot is freed only after the copy. from and
  // to must differ, or the format would free itself; Move refuses that case.
  t[to] = source;
  t[from].state = -1;
  // The copy brought the source's old useCount along; the recount credits the destination with the
  // texts of both.
  CountTextFormatUse(doc);
}

void TextFormatNormalize(CDrawDoc& doc) {
  auto& t = doc.m_TextFormats;
  TextFormatWorkList work;
  if (t.Count() > kTextFormatPageMax) {
    CountTextFormatUse(doc);
    for (;;) {
      int most = -1;
      // Takes formats out from most used to least used, the higher index first among equals. Uses
      // of 5, 9 and 5 in slots 0 to 2 leave in the order 1, 2, 0, so the rarely used ones end up
      // last, where the dropping below begins.
      for (int i = 0; i < t.Count(); ++i)
        if (Live(t[i]) && (most < 0 || t[i].useCount > most)) most = t[i].useCount;
      if (most < 0) break;
      for (int i = t.Count() - 1; i >= 0; --i)
        if (Live(t[i]) && t[i].useCount == most) TextFormatTakeOut(doc, work, i);
    }
    TextFormatRebuild(doc, work, -1, -1);
    for (int i = t.Count() - 1; i >= 0 && LiveCount(doc) > kTextFormatPageMax; --i) {
      if (!Live(t[i])) continue;
      const tagTEXTFORMAT dropped = t[i];
      // Freed before the search, or the format would be found as its own nearest.
      t[i].state = -1;
      const int keep = TextFormatFindNearest(&dropped, doc);
      ReplaceTextFormatIndex(keep, doc, i);
      doc.DeleteTextFormat(i);
    }
  }
  // Each take-out frees the chosen slot, so NextBySize returns -1 once no live format is left.
  for (int i = NextBySize(doc); i >= 0; i = NextBySize(doc)) TextFormatTakeOut(doc, work, i);
  TextFormatRebuild(doc, work, -1, -1);
}

// ---- the format page ----------------------------------------------------------------------

int TextFormatValuesBadField(const TextFormatValues& v) {
  // Written as a negated range, the test refuses NaN as well. Height comes first because the lower
  // limit of spacing depends on it: with height 3, spacing -3 passes and -3.5 gives 2.
  if (!(v.height > 0 && v.height < 1000)) return 0;
  if (!(v.width >= 0 && v.width < 1000)) return 1;
  if (!(v.spacing >= -v.height && v.spacing < 1000)) return 2;
  return -1;
}

TextFormatValues TextFormatValuesOf(const tagTEXTFORMAT& f) {
  TextFormatValues v;
  v.height = f.height;
  v.width = f.width;
  v.spacing = f.spacing;
  v.vertical = TextFormatIsVertical(f);
  v.font = f.font;
  return v;
}

namespace {

void ApplyValues(tagTEXTFORMAT& f, const TextFormatValues& v) {
  // Also revives a deleted slot. The font is left to the callers, since Edit may give it to the
  // whole table.
  f.state = 1;
  f.height = v.height;
  // Width 0 means as wide as high: height 3 with width 0 is stored as width 3.
  f.width = v.width == 0 ? v.height : v.width;
  f.spacing = v.spacing;
  f.direction = v.vertical ? TEXTFORMAT_VERTICAL : TEXTFORMAT_HORIZONTAL;
}

}  // namespace

TextFormatPage::TextFormatPage(CDrawDoc& doc) : m_doc(doc) {}

void TextFormatPage::Open(int initial) {
  CountTextFormatUse(m_doc);
  m_sel = (initial < 0 || initial >= Count()) ? 0 : initial;
}

int TextFormatPage::Count() const { return m_doc.m_TextFormats.Count(); }

std::vector<std::string> TextFormatPage::Row(int i) const {
  const tagTEXTFORMAT& f = m_doc.m_TextFormats.At(i);
  if (!Live(f)) return {".", "", "", "", "", "", ""};
  char num[16];
  std::snprintf(num, sizeof num, "%2d", i + 1);
  return {num,
          OneDecimal(f.height),
          OneDecimal(f.width),
          OneDecimal(f.spacing),
          TextFormatIsVertical(f) ? "縦" : "",
          cw::Cp932ToUtf8(f.font.lfFaceName),
          std::to_string(f.useCount)};
}

bool TextFormatPage::CanAdd() const {
  // A full table still has room if it holds a deleted slot, because Add reuses the first such slot
  // before it appends.
  if (Count() < kTextFormatPageMax) return true;
  for (int i = 0; i < Count(); ++i)
    if (!Live(m_doc.m_TextFormats[i])) return true;
  return false;
}

bool TextFormatPage::CanEdit() const { return m_sel >= 0 && m_sel < Count(); }

bool TextFormatPage::CanDelete() const {
  if (m_sel < kTextFormatsFixed || m_sel >= Count()) return false;
  const tagTEXTFORMAT& f = m_doc.m_TextFormats[m_sel];
  return Live(f) && f.useCount == 0;
}

bool TextFormatPage::CanRemoveUnused() const { return Count() > kTextFormatsFixed; }

bool TextFormatPage::CanMove() const {
  return m_sel >= kTextFormatsFixed && m_sel < Count() && Live(m_doc.m_TextFormats[m_sel]);
}

bool TextFormatPage::CanInsert() const { return Count() < kTextFormatPageMax; }

int TextFormatPage::Add(const TextFormatValues& v) {
  auto& t = m_doc.m_TextFormats;
  int index = -1;
  for (int i = 0; i < t.Count(); ++i)
    if (!Live(t[i])) {
      index = i;
      break;
    }
  if (index >= 0) {
    ApplyValues(t[index], v);
    t[index].font = v.font;
  } else {
    tagTEXTFORMAT f;
    ApplyValues(f, v);
    f.font = v.font;
    f.useCount = 0;
    index = m_doc.AppendTextFormat(&f);
    if (index < 0) return -1;
  }
  m_sel = index;
  m_changed = true;
  return index;
}

void TextFormatPage::Edit(const TextFormatValues& v, bool allFonts) {
  if (!CanEdit()) return;
  auto& t = m_doc.m_TextFormats;
  // Must come before the font loop: it makes the selected slot live, and the loop skips deleted
  // ones.
  ApplyValues(t[m_sel], v);
  if (allFonts) {
    for (int i = 0; i < Count(); ++i)
      if (Live(t[i])) t[i].font = v.font;
  } else {
    t[m_sel].font = v.font;
  }
  m_changed = true;
}

void TextFormatPage::Delete() {
  if (m_sel < 0 || m_sel >= Count()) return;
  if (m_doc.DeleteTextFormat(m_sel) && m_sel > 0) --m_sel;
  m_changed = true;
}

void TextFormatPage::RemoveUnused() {
  for (int i = Count() - 1; i >= kTextFormatsFixed; --i) {
    // Guards the index in case a deletion has shortened the table by more than one slot.
    if (i >= Count()) continue;
    const tagTEXTFORMAT& f = m_doc.m_TextFormats[i];
    if (Live(f) && f.useCount == 0) {
      m_doc.DeleteTextFormat(i);
      m_changed = true;
    }
  }
  if (m_sel >= Count()) m_sel = Count() - 1;
  if (m_sel < 0) m_sel = 0;
}

std::vector<int> TextFormatPage::MoveTargets() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i)
    if (i != m_sel) out.push_back(i + 1);
  return out;
}

std::string TextFormatPage::MoveTargetUse(int index) const {
  const tagTEXTFORMAT* f = m_doc.FindTextFormat(index);
  if (!f || f->useCount <= 0) return {};
  return "使用数=" + std::to_string(f->useCount);
}

std::string TextFormatPage::MoveTargetSizes(int index) const {
  const tagTEXTFORMAT* f = m_doc.FindTextFormat(index);
  if (!f || !Live(*f)) return {};
  return "高さ=" + OneDecimal(f->height) + " 幅=" + OneDecimal(f->width) + " 間隔=" +
         OneDecimal(f->spacing) + (TextFormatIsVertical(*f) ? "縦" : "") + " " +
         cw::Cp932ToUtf8(f->font.lfFaceName);
}

bool TextFormatPage::Move(int to, const std::function<bool(const std::string&)>& ask) {
  if (!CanMove() || to < 0 || to >= Count() || to == m_sel) return false;
  // A destination in use is overwritten only after a yes; without an ask callback the move is
  // refused.
  if (m_doc.m_TextFormats[to].useCount > 0) {
    std::string text(res::String(949));
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(to + 1));
    if (!ask || !ask(text)) return false;
  }
  TextFormatWorkList none;
  // The checks above keep both indexes at zero or more, so this takes the single-move branch,
  // which does not touch the work list.
  TextFormatRebuild(m_doc, none, m_sel, to);
  if (m_sel > 0) --m_sel;
  m_changed = true;
  return true;
}

}  // namespace tv
