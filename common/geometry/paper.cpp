/*
 * Maps a paper index to a name and size, and back, through one constant table, and works out scale
 * numbers and their text. Size and name lookups go through Entry, which answers null both outside
 * the table and in its unnamed gap. The split, position and postcard functions hold the table's
 * order as plain numbers, so moving an entry means changing them too.
 */
#include "common/geometry/paper.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "common/geometry/numfmt.h"

namespace {

struct PaperEntry {
  const char* name;  // CP932
  double width;
  double height;
};

// A-series lengths, B lengths, long-sheet widths and postcard lengths.
constexpr double kA[] = {1189, 841, 594, 420, 297, 210};
constexpr double kB[] = {364, 257, 182};
constexpr double kLong[] = {10000, 50000, 100000};
constexpr double kPostcard[] = {148, 100};

constexpr int kTableSize = 29;

// Indices 14-19 name no paper (null name).
const PaperEntry kTable[kTableSize] = {
    {"A0", kA[0], kA[1]},
    {"A1", kA[1], kA[2]},
    {"A2", kA[2], kA[3]},
    {"A3", kA[3], kA[4]},
    {"A4", kA[4], kA[5]},
    {"A0R", kA[1], kA[0]},
    {"A1R", kA[2], kA[1]},
    {"A2R", kA[3], kA[2]},
    {"A3R", kA[4], kA[3]},
    {"A4R", kA[5], kA[4]},
    {"B4", kB[0], kB[1]},
    {"B4R", kB[1], kB[0]},
    {"B5", kB[1], kB[2]},
    {"B5R", kB[2], kB[1]},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    // 2Ａ, 3Ａ, 4Ａ, 5Ａ with the full-width letter Ａ (CP932 0x82 0x60).
    {"2\x82\x60", kA[1] * 2, kA[2] * 2},
    {"3\x82\x60", kA[0] * 2, kA[1] * 2},
    {"4\x82\x60", kA[1] * 4, kA[2] * 4},
    {"5\x82\x60", kA[0] * 4, kA[1] * 4},
    // Long sheets in the A0 proportion.
    {"10m", kLong[0], kLong[0] * kA[1] / kA[0]},
    {"50m", kLong[1], kLong[1] * kA[1] / kA[0]},
    {"100m", kLong[2], kLong[2] * kA[1] / kA[0]},
    // ﾊｶﾞｷ in half-width katakana.
    {"\xCA\xB6\xDE\xB7", kPostcard[0], kPostcard[1]},
    {"\xCA\xB6\xDE\xB7", kPostcard[1], kPostcard[0]},
};

const char kInfinity[] = "\x81\x87";  // ∞

const PaperEntry* Entry(int index) {
  if (index < 0 || index >= kTableSize) return nullptr;
  const PaperEntry* e = &kTable[index];
  return e->name ? e : nullptr;
}

}  // namespace

void PaperGetSize(int index, tagBLINE* rect) {
  if (!rect) return;
  const PaperEntry* e = Entry(index);
  rect->p1.x = 0.0;
  rect->p1.y = 0.0;
  rect->p2.x = e ? e->width : 0.0;
  rect->p2.y = e ? e->height : 0.0;
}

const char* PaperGetName(int index) {
  // Tested before Entry, which gives null for negative and unnamed indices alike.
  if (index < 0) return kInfinity;
  const PaperEntry* e = Entry(index);
  return e ? e->name : "";
}

int PaperFindByName(const char* name) {
  if (!name) return -1;
  // The first match wins: both postcard entries share one name, so it gives 27, not 28.
  for (int i = 0; i < kTableSize; ++i)
    if (kTable[i].name && std::strcmp(kTable[i].name, name) == 0) return i;
  return -1;
}

int PaperFindPostcard(const tagBLINE* rect) {
  if (!rect) return -1;
  // Absolute differences make the order of the corners irrelevant.
  double w = std::fabs(rect->p2.x - rect->p1.x);
  double h = std::fabs(rect->p2.y - rect->p1.y);
  if (std::fabs(w - 148.0) <= 0.001 && std::fabs(h - 100.0) <= 0.001) return 27;
  if (std::fabs(w - 100.0) <= 0.001 && std::fabs(h - 148.0) <= 0.001) return 28;
  return -1;
}

int PaperSplitIndex(int index, int* rotated) {
  int position = PAPER_POSITION_UNSPECIFIED;
  int flag = 0;
  if (index >= 0 && index <= 4) {
    position = index;
  } else if (index >= 5 && index <= 9) {
    position = index - 5;
    flag = 1;
  } else if (index == 10 || index == 11) {
    position = 5;
    flag = index - 10;
  } else if (index == 12 || index == 13) {
    position = 6;
    flag = index - 12;
  } else if (index >= 20 && index <= 26) {
    // These sheets have no rotated twin: 24 (10m) becomes position 11 with flag 0.
    position = index - 13;
  } else if (index == 27 || index == 28) {
    position = 14;
    flag = index - 27;
  }
  if (rotated) *rotated = flag;
  return position;
}

int PaperIndexFromPosition(int position, int rotated) {
  int flag = rotated ? 1 : 0;
  // Undoes PaperSplitIndex: index 8 splits into position 3 and flag 1, and 3 + 5 gives 8 again.
  if (position >= 0 && position < 5) return position + 5 * flag;
  if (position == 5) return 10 + flag;
  if (position == 6) return 12 + flag;
  if (position >= 7 && position <= 13) return position + 13;
  if (position == 14) return 27 + flag;
  return -1;
}

int PaperIndexFromSeries(int series, int rotated) {
  int flag = rotated ? 1 : 0;
  if (series == 5) return 10 + flag;
  if (series == 6) return 12 + flag;
  // Not range-checked, so series must be 0-6; 7 would come out as index 7, which is A2R.
  return series + 5 * flag;
}

int PaperFitScale(const tagBLINE* rect, const tagBLINE* paper) {
  if (!rect || !paper) return 0;
  double rw = std::fabs(rect->p2.x - rect->p1.x);
  double rh = std::fabs(rect->p2.y - rect->p1.y);
  double pw = paper->p2.x - paper->p1.x;
  double ph = paper->p2.y - paper->p1.y;
  double kx = rw / pw;
  double ky = rh / ph;
  // The larger ratio decides: 10000 by 5000 on 420 by 297 gives 23.8 and 16.8, cut to 23 and
  // raised to 25.
  double k = kx > ky ? kx : ky;
  // Comparisons with NaN are false, so the choice above can keep a NaN from 0 / 0 on one axis; the
  // other ratio is taken instead.
  if (std::isnan(kx) || std::isnan(ky)) k = std::isnan(kx) ? ky : kx;
  constexpr int kMax = INT_MAX - INT_MAX % 5;  // 2147483645
  if (std::isnan(k) || k <= 0.0) return 0;
  // Caps before the cast and the rounding: the largest n that gets past is 2147483644, which rises
  // to 2147483645 and still fits an int.
  if (k >= static_cast<double>(kMax)) return kMax;
  int n = static_cast<int>(k);  // truncation toward zero
  if (n % 5 != 0) n += 5 - n % 5;
  return n;
}

int NumFormatScale(double s, char* buf, size_t size) {
  std::string text;
  // 50 gives "1:50" and 0.5 gives "X2".
  if (s >= 1.0) text = "1:" + NumToStringFixed(s, 0);
  else text = "X" + NumToStringFixed(1.0 / s, 0);
  if (buf && size > 0) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  return static_cast<int>(text.size());
}
