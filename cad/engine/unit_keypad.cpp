/*
 * Keeps the number as fixed-width text such as "000.000", in which a place key overwrites one
 * character, so digits can be entered in any order and corrected singly. A table per unit ties the
 * rows of key ids to positions in that text; value, key labels and display text are derived from
 * it. Sign and pair prefix are held beside the digits.
 */
#include "cad/engine/unit_keypad.h"

#include <cstdio>
#include <cstdlib>

#include "cad/engine/number_input.h"

namespace tv {

namespace {

struct PageLayout {
  const char* initial;
  int rows;
  // Positions count the decimal point too: in "00000.0" it sits at 5, so the tenths are 6.
  UnitKeypad::Row row[6];
};

// Key ids: 1165 ten-thousands, 1155 thousands, 1145 hundreds, 1135 tens,
// 1000 units, 1175 tenths, 1185 hundredths, 1195 thousandths.
constexpr PageLayout kPages[3] = {
    {"00000.0", 6, {{1165, 0}, {1155, 1}, {1145, 2}, {1135, 3}, {1000, 4}, {1175, 6}}},
    {"0000.00", 6, {{1155, 0}, {1145, 1}, {1135, 2}, {1000, 3}, {1175, 5}, {1185, 6}}},
    {"000.000", 6, {{1145, 0}, {1135, 1}, {1000, 2}, {1175, 4}, {1185, 5}, {1195, 6}}},
};

const PageLayout& Layout(int unit) { return kPages[unit < 0 || unit > 2 ? 0 : unit]; }

}  // namespace

UnitKeypad::UnitKeypad(int unit) : unit_(unit < 0 || unit > 2 ? 0 : unit) {
  digits_ = Layout(unit_).initial;
}

int UnitKeypad::RowCount() const { return Layout(unit_).rows; }

UnitKeypad::Row UnitKeypad::RowAt(int i) const { return Layout(unit_).row[i]; }

// With the point at 5, digit 3 at position 1 gets 5 - 1 - 1 = 3 zeros: "3000". In "000.000", digit
// 7 at position 5 becomes ".07".
std::string UnitKeypad::KeyText(int i, int d) const {
  const int pos = RowAt(i).position;
  const size_t point = digits_.find('.');
  const int p = static_cast<int>(point);
  std::string t;
  if (pos < p) {
    t = std::to_string(d) + std::string(static_cast<size_t>(p - pos - 1), '0');
  } else {
    t = "." + std::string(static_cast<size_t>(pos - p - 1), '0') + std::to_string(d);
  }
  return t;
}

bool UnitKeypad::KeyId(int id) {
  for (int i = 0; i < RowCount(); ++i) {
    const int first = RowAt(i).firstId;
    if (id >= first && id < first + 10) {
      KeyPlace(i, id - first);
      return true;
    }
  }
  return false;
}

void UnitKeypad::KeyPlace(int row, int d) {
  if (row < 0 || row >= RowCount() || d < 0 || d > 9) return;
  digits_[static_cast<size_t>(RowAt(row).position)] = static_cast<char>('0' + d);
}

void UnitKeypad::KeySign() { sign_ = -sign_; }

// Pair mode and its prefix stay, so the second number can be entered afresh.
void UnitKeypad::KeyClear() {
  digits_ = Layout(unit_).initial;
  sign_ = 1;
}

void UnitKeypad::KeyPair() {
  if (pair_) {
    pair_ = false;
  } else {
    pair_ = true;
    pairPrefix_ = DisplayText() + ",";
  }
}

double UnitKeypad::Value() const { return std::atof(digits_.c_str()) * sign_; }

std::string UnitKeypad::DisplayText() const {
  const size_t point = digits_.find('.');
  int decimals = 0;
  // The last non-zero decimal wins: "012.050" gives 2 and shows "12.05".
  for (size_t i = point + 1; i < digits_.size(); ++i)
    if (digits_[i] != '0') decimals = static_cast<int>(i - point);
  char buf[64];
  if (decimals == 0) std::snprintf(buf, sizeof buf, "%g", Value());
  else std::snprintf(buf, sizeof buf, "%.*f", decimals, Value());
  return buf;
}

std::string UnitKeypad::ResultText() const {
  return pair_ ? pairPrefix_ + DisplayText() : DisplayText();
}

void UnitKeypadResultOut(const UnitKeypad& pad, int& lengthUnit) {
  g_KeypadText = pad.ResultText();
  lengthUnit = pad.Unit();
}

}  // namespace tv
