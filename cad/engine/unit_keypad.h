#pragma once
// The place-value keypads of the number keypad: one page each for
// millimetres, centimetres and metres.  Every decimal place has a row of
// ten keys; a key sets its place's digit.  No toolkit: the keypad pages
// feed the keys and paint DisplayText().

#include <string>

namespace tv {

class UnitKeypad {
 public:
  // unit: 0 mm, 1 cm, 2 m (the page's g_LengthUnit).
  explicit UnitKeypad(int unit);

  // The rows of place keys: the first key id of each row of ten and the
  // position it sets in the digit text.  Count() rows, first to last from
  // the largest place down.
  struct Row {
    int firstId;
    int position;
  };
  int RowCount() const;
  Row RowAt(int i) const;
  // The key text of digit d in row i ("3000", ".07" ...).
  std::string KeyText(int i, int d) const;

  int Unit() const { return unit_; }
  // A command id of the page: a place key sets its digit (true); other ids
  // are not place keys (false).
  bool KeyId(int id);
  // Sets digit d (0-9) of row i.
  void KeyPlace(int row, int d);
  void KeySign();  // "±"
  void KeyClear();  // "C": the initial digits, sign +1
  void KeyPair();  // "，"

  // The value in the page's unit.
  double Value() const;
  // The value with the fewest decimals that shows every non-zero decimal
  // place: "%g", "%.1lf", "%.2lf" or "%.3lf".
  std::string DisplayText() const;
  // The prefix and the display text in pair mode, else the display text.
  std::string ResultText() const;
  const std::string& Digits() const { return digits_; }
  bool PairMode() const { return pair_; }
  const std::string& PairPrefix() const { return pairPrefix_; }

 private:
  int unit_;
  double sign_ = 1;
  std::string digits_;
  bool pair_ = false;
  std::string pairPrefix_;
};

// The result out of a unit page being left: g_KeypadText := the page's
// result text, lengthUnit := its unit.
void UnitKeypadResultOut(const UnitKeypad& pad, int& lengthUnit);

}  // namespace tv
