/*
 * Turns choices made in small dialogs into checked values: name checks, lookups between stored
 * values and combo items, palettes, scroll positions and help pages. The functions keep no state
 * between calls; HelpPagePath alone looks at the file system. Where two functions form a pair,
 * such as PageFromLook and LookFromPage or MemoToIndex and IndexToMemo, each has to undo the
 * other, so a change to one needs the matching change in its partner.
 */
#include "browser/core/dialog_rules.h"

#include <algorithm>

namespace lm {
namespace {

// In UTF-8 the bytes of a multi-byte character are 0x80 or above, so this byte-wise search cannot
// mistake part of one for a listed ASCII character.
bool HasForbidden(const std::string& s) {
  return s.find_first_of("\\/,;:*?\"<>|") != std::string::npos;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// IndexToMemo computes index * index instead of reading this table, so the entries have to stay
// the squares of their positions.
constexpr int kMemo[] = {0, 1, 4, 9, 16, 25};
constexpr int kSpan[] = {1, 5, 10, 15, 20, 30};

}  // namespace

// A zero-based index gives 1..20: with total 50, index 0 gives 1 and index 49 gives 980 / 50 + 1 =
// 20.
int ProgressStep(int index, int total) {
  if (total < 1) total = 1;
  return index * 20 / total + 1;
}

std::string ProgressFolderText(const std::string& folder) {
  if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
  return folder;
}

DivideCheck CheckDivide(int x, int y) {
  if (x < 1 || x > 8 || y < 1 || y > 8) return DivideCheck::OutOfRange;
  if (x == y && x <= 5) return DivideCheck::Standard;
  return DivideCheck::Ok;
}

ExtNameCheck CheckTextExtName(const std::string& name, const std::vector<std::string>& others,
                              std::string& upper) {
  if (name.empty() || HasForbidden(name)) return ExtNameCheck::Invalid;
  // Single-byte ASCII only: no half-width katakana, no double-byte characters.
  for (unsigned char c : name)
    if (c < 0x20 || c >= 0x7f) return ExtNameCheck::Invalid;
  // Both sides are folded, so "txt" clashes with an existing "TXT". The edited item's own text
  // must not be in others, or leaving it unchanged would count as a duplicate.
  std::string up = Upper(name);
  for (const auto& o : others)
    if (Upper(o) == up) return ExtNameCheck::Duplicate;
  upper = up;
  return ExtNameCheck::Ok;
}

int MemoToIndex(int memo) {
  for (int i = 5; i >= 0; --i)
    if (kMemo[i] == memo) return i;
  return -1;
}
int IndexToMemo(int index) { return index >= 0 && index < 6 ? index * index : -1; }
int PrintSpanToIndex(int span) {
  for (int i = 0; i < 6; ++i)
    if (kSpan[i] == span) return i;
  return -1;
}
int IndexToPrintSpan(int index) { return index >= 0 && index < 6 ? kSpan[index] : -1; }

LookColors ColorsOfLook(int look, const BasePalette& base) {
  LookColors out;
  auto& c = out.c;
  switch (look) {
    case 5: c[0] = c[4] = 0xe3efff; c[1] = 0xa4c3eb; break;
    case 6: c[0] = 0x606060; c[1] = 0x282828; c[2] = c[3] = 0xffffff; c[4] = 0xd5d5d5; c[5] = 0; break;
    case 7: c[0] = c[4] = 0xe9eef7; c[1] = 0x9ca3ac; break;
    case 8: c[0] = c[4] = 0xe1e2ec; c[1] = 0xb5bdd3; break;
    case 0: case 1: case 2:
      c[0] = 0xf0f0f0; c[1] = 0xd5ebff; c[2] = 0x434e54; c[3] = 0;
      break;
    default:  // 3, 4
      c[0] = base.window; c[1] = base.highlight; c[2] = base.text; c[3] = base.faceText;
      break;
  }
  if (look >= 0 && look <= 4) {
    c[4] = base.face;
    c[5] = base.shadow;
  }
  // Look 6 is left out because its case has already set c[2] to c[5]; adding it here would
  // overwrite those values.
  if (look == 5 || look == 7 || look == 8) {
    c[2] = c[5] = base.faceText;
    c[3] = 0;
  }
  c[6] = look == 5 ? 0xf1f6ff : 0xf6f6f6;
  c[7] = look == 5 ? 0xdde2eb : 0xe2e2e2;
  return out;
}

// Colour counts only for radio 5: colour 2 gives look 7, which PageFromLook splits into radio 5
// and colour 2 again.
int LookFromPage(int radio, int color) { return radio < 5 ? radio : 5 + std::clamp(color, 0, 3); }

void PageFromLook(int look, int& radio, int& color) {
  if (look >= 0 && look <= 4) {
    radio = look;
    color = 0;
  } else {
    radio = 5;
    color = std::clamp(look - 5, 0, 3);
  }
}

bool IsValidFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return !HasForbidden(name);
}

}  // namespace lm

namespace lm {

int PageScrollMove(int pos, PageScroll action, int d, int track, int max) {
  int p = pos;
  switch (action) {
    case PageScroll::LineUp:
    case PageScroll::PageUp: p -= d; break;
    case PageScroll::LineDown:
    case PageScroll::PageDown: p += d; break;
    case PageScroll::Track: p = track; break;
    case PageScroll::Top: p = 0; break;
    case PageScroll::Bottom: p = max; break;
  }
  // std::clamp needs low <= high, so a negative max is raised to 0 first.
  return std::clamp(p, 0, std::max(max, 0));
}

int PageScrollSnap(int pos, int d, int firstShown) {
  if (d <= 1) return pos;
  // With d = 3 and pos 7 the floor is 6; firstShown 6 lies before 7 and gives 9, while firstShown
  // 7 keeps 6.
  int target = pos / d * d;
  if (pos % d != 0 && firstShown < pos) target += d;
  return target;
}

int ToolBarRightClickCommand(int buttonIndex) {
  switch (buttonIndex) {
    case 11: return 32898;
    case 24: return 32897;
    default: return 0;
  }
}

}  // namespace lm

namespace lm {

bool NewFolderNameAccepted(const std::string& name) { return IsValidFolderName(name); }

std::string NewFolderRefusalText() {
  return "フォルダ名には次の文字は使えません。 \n         \\ / , ; : * ? \" < > |";
}

int MoveFavorite(std::vector<std::string>& list, int sel, int step) {
  int to = sel + step;
  if (sel < 0 || sel >= static_cast<int>(list.size()) || to < 0 || to >= static_cast<int>(list.size()))
    return sel;
  std::swap(list[sel], list[to]);
  return to;
}

// Bytes compare as unsigned, which puts non-ASCII text after ASCII. "ab" comes before "abc", and
// "abc" before "Abc"; 0 means identical strings.
int CompareNames(const std::string& a, const std::string& b) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(fold(a[i])), y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Same letters: lower case sorts first.
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
  return 0;
}

void SortFavoritesByName(std::vector<std::string>& list) {
  const size_t n = list.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < n; ++j)
      if (CompareNames(list[j], list[best]) < 0) best = j;
    if (best != i) std::swap(list[i], list[best]);
  }
}

}  // namespace lm

#include <filesystem>

namespace lm {

unsigned HelpTopicOf(unsigned data) {
  // Has to come first: the 0x1FFFF test would turn this id into topic 128. The ranges then run
  // from the top down, so 0x10005 reaches the last one and gives 5.
  if (data == 0x20080) return 0;
  if (data >= 0x50000) return data - 0x50000;
  if (data >= 0x40000) return 128;
  if (data > 0x1FFFF) return data - 0x20000;
  if (data > 0xFFFF) return data - 0x10000;
  return data;
}

std::string HelpPagePath(const std::string& folder, unsigned topic) {
  if (topic != 0) {
    std::string p = folder + "/topics/" + std::to_string(topic) + ".html";
    // With an error_code a failed lookup yields false instead of throwing, and the topic falls
    // back to index.html.
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return folder + "/index.html";
}

}  // namespace lm
