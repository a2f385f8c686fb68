#pragma once
// The desk-calculator engine of the number keypad: a twelve-character
// entry, one pending operator, the constant repetition of the last
// operation on "=", a memory register, a square root, a sign key, the
// recall of the six remembered values and the pair key that builds an x,y
// text.  No toolkit: the calculator pages feed it keys and paint
// DisplayText().

#include <string>

namespace tv {

class CalcEngine {
 public:
  // The entry limit: a thirteenth character shows "E".
  static constexpr int kMaxEntry = 12;
  // The room of the digit buffer; a result whose "%f" text needs more shows
  // "E" instead.
  static constexpr int kDigitsRoom = 127;

  // Built with memory cleared from g_KeypadText (see Reset).
  CalcEngine();

  // Splits g_KeypadText at its comma into recall values 0 and 1 (an empty
  // part becomes "0") and clears everything; the memory only when
  // clearMemory ("C" keeps it).
  void Reset(bool clearMemory);

  // c: '0'-'9' or '.'.
  void KeyDigit(char c);
  // "00".
  void KeyDoubleZero();
  // o: '+', '-', '*', '/' or '='.
  void KeyOperator(char o);
  void KeyClearEntry();  // "CE"
  void KeyClear() { Reset(false); }  // "C"
  void KeyBackspace();  // "BS"
  void KeySign();  // "+/-"
  void KeyRoot();  // "root"
  // "M+" ('+') and "M-" ('-').
  void KeyMemory(char m);
  void KeyMemoryRecall();  // "RM"
  void KeyMemoryClear();  // "CM"
  // Recall value i (0-5) of g_RecallValues; false for another index.
  bool KeyRecall(int i);
  // The pair key: on (the prefix becomes the display text and ",") or off.
  void KeyPair();

  // Feeds a key by its keyboard character: digits, '.', "+-*/=", 'T' root,
  // 'R' RM, 'M' CM, 'E' CE, 'C' C, '\b' BS, ',' pair, 'S' sign, 'Z' "00",
  // 'P' M+, 'Q' M-, 'a'-'f' recall 0-5.  false for an unknown character.
  bool Key(char k);
  // Key() over every character of keys.
  void Keys(const std::string& keys);

  // "E" while in error, else "-" when the value is negative, then the
  // digits.
  std::string DisplayText() const;
  // What the keypad returns: the pair prefix and the display text in pair
  // mode, else the display text.
  std::string ResultText() const;

  double Value() const { return x_; }
  double Memory() const { return m_; }
  bool MemoryMark() const { return memoryMark_; }
  bool Error() const { return error_; }
  bool PairMode() const { return pair_; }
  const std::string& PairPrefix() const { return pairPrefix_; }
  const std::string& Digits() const { return digits_; }

 private:
  void Compute(char o, char m);
  void SetDigitsFrom(double v);
  void Fail();

  double x_ = 0;  // the value shown
  double a_ = 0;  // the accumulator
  double b_ = 0;  // the operand
  double r_ = 0;  // the accumulator before the last operation
  double m_ = 0;  // the memory
  int p_ = 0;  // the pending operator: 0, -1 (none after "="), '+', '-', '*', '/'
  // -1 after reset, 0 entering, 1 entering after "=" (not '*'), 2 the same
  // after "=" with '*', 10 a result is shown.
  int e_ = -1;
  int k_ = 0;  // the last key
  bool point_ = false;
  bool afterEquals_ = false;
  bool memoryMark_ = false;
  bool recalled_ = false;
  bool error_ = false;
  bool pair_ = false;
  std::string digits_ = "0";
  std::string pairPrefix_;
};

// The result out of a calculator page being left: g_KeypadText := the
// engine's result text; unless g_CalcOnly, g_LengthUnit is raised by 100
// (the keypad then reopens on the calculator page).
void CalcResultOut(const CalcEngine& calc, int& lengthUnit);

}  // namespace tv
