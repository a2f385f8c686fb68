/*
 * Runs the keypad calculator as a small state machine. Key routes each character to a handler;
 * digits build digits_ and x_ together, while an operator calls Compute, which carries out the
 * operator already pending and then stores the new one, so 2 + 3 * shows 5 while the
 * multiplication waits. The phase e_ decides which operand x_ becomes, and k_ holds the last key
 * for operators pressed in a row. After an error, digits, operators and memory additions are
 * ignored until Reset. Start values come from the global g_KeypadText, and CalcResultOut writes
 * the result back there.
 */
#include "cad/engine/calculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"

namespace tv {

namespace {

bool IsArithmetic(int k) { return k == '+' || k == '-' || k == '*' || k == '/'; }

// "%f" of v without its trailing zeros and point; false when the text would
// not fit room characters (or v is no finite number).
bool FixedText(double v, int room, std::string* out) {
  if (!std::isfinite(v)) return false;
  char buf[400];  // "%f" of any double fits
  const int n = std::snprintf(buf, sizeof buf, "%f", v);
  if (n < 0 || n > room || n >= static_cast<int>(sizeof buf)) return false;
  std::string s(buf, static_cast<size_t>(n));
  // "%f" writes six decimals, so 0.3 arrives as "0.300000" and 5 as "5.000000"; they leave as
  // "0.3" and "5".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  *out = s;
  return true;
}

}  // namespace

CalcEngine::CalcEngine() { Reset(true); }

void CalcEngine::Reset(bool clearMemory) {
  std::string text = g_KeypadText;
  std::string first, second;
  StrSplitPair(text, &first, &second);
  g_RecallValues[0] = first.empty() ? "0" : first;
  g_RecallValues[1] = second.empty() ? "0" : second;
  x_ = a_ = b_ = r_ = 0;
  p_ = 0;
  e_ = -1;
  point_ = false;
  afterEquals_ = false;
  error_ = false;
  digits_ = "0";
  k_ = 0;
  recalled_ = false;
  if (clearMemory) {
    memoryMark_ = false;
    m_ = 0;
  }
}

void CalcEngine::Fail() {
  x_ = 0;
  error_ = true;
}

void CalcEngine::KeyDigit(char c) {
  if (error_) return;
  if (recalled_) KeyClearEntry();
  if (e_ == 10) {
    x_ = 0;
    digits_ = "0";
  }
  const size_t n = digits_.size();
  if (n >= static_cast<size_t>(kMaxEntry)) {
    Fail();
    return;
  }
  if (digits_ == "0") {
    digits_ = std::string(1, c);
  } else {
    if (c == '.' && digits_.find('.') != std::string::npos) return;
    digits_ += c;
  }
  if (c == '.') point_ = true;
  // After "=" the constant operation stays pending. Following 2 + 3 =, typing 4 = gives 7, as 4
  // replaces the left operand; following 2 * 3 =, typing 5 = gives 10, as the first factor 2 is
  // kept.
  if (n == 1) e_ = afterEquals_ ? (p_ == '*' ? 2 : 1) : 0;
  // digits_ never carries the sign, so it is taken from x_ before the text is read again.
  const bool negative = x_ < 0;
  x_ = std::atof(digits_.c_str());
  if (negative) x_ = -x_;
  k_ = c;
}

void CalcEngine::KeyDoubleZero() {
  KeyDigit('0');
  KeyDigit('0');
}

void CalcEngine::KeyClearEntry() {
  x_ = 0;
  point_ = false;
  digits_ = "0";
  recalled_ = false;
}

void CalcEngine::KeyBackspace() {
  const double x = x_;
  const std::string saved = digits_;
  KeyClearEntry();
  // With nothing left to type again the value goes with the text, so that
  // the display and the value agree.
  if (saved.size() <= 1) return;
  x_ = x;
  // The remaining characters are typed again so that x_, point_ and e_ follow from the shorter
  // text: "125" becomes "12".
  for (size_t i = 0; i + 1 < saved.size(); ++i) KeyDigit(saved[i]);
}

void CalcEngine::KeySign() { x_ = -x_; }

void CalcEngine::KeyOperator(char o) {
  if (error_) return;
  recalled_ = false;
  if (o != '=') {
    // -1 makes Compute skip the constant operation, so 2 + 3 = * keeps 5 as the left operand
    // instead of adding 3 once more.
    if (k_ == '=') p_ = -1;
    if (IsArithmetic(k_)) {
      p_ = o;
      afterEquals_ = false;
      return;
    }
    if (e_ == 1 || e_ == 2) {
      e_ = 0;
      p_ = 0;
    }
    if (p_ == 0) a_ = x_;
  }
  // An operator followed directly by "=" uses the shown value alone: 5 + = gives 10, 5 * = gives
  // 25, 5 / = gives 0.2 and 5 - = gives -5.
  switch (k_) {
    case '+':
    case '*':
      a_ = b_ = x_;
      break;
    case '/':
      a_ = 1;
      b_ = x_;
      break;
    case '-':
      a_ = 0;
      b_ = x_;
      break;
    default:
      break;
  }
  Compute(o, 0);
  k_ = o;
}

void CalcEngine::SetDigitsFrom(double v) {
  std::string text;
  if (!FixedText(std::fabs(v), kDigitsRoom, &text)) {
    Fail();
    return;
  }
  digits_ = text;
  x_ = v;
}

void CalcEngine::Compute(char o, char m) {
  if (error_) return;
  if (p_ != 0) {
    if (e_ == 1) a_ = x_;
    else if (e_ == 2) a_ = r_;
    // In phase 10 b_ keeps its value, which is what repeats the operation: 2 + 3 = = gives 5, then
    // 8.
    if (e_ == 0 || e_ == 2) b_ = x_;
    r_ = a_;
    switch (p_) {
      case '+':
        a_ = b_ + a_;
        break;
      case '-':
        a_ = a_ - b_;
        break;
      case '*':
        a_ = b_ * a_;
        break;
      case '/':
        if (b_ == 0) {
          Fail();
          return;
        }
        a_ = a_ / b_;
        break;
      default:
        break;
    }
    SetDigitsFrom(a_);
    if (error_) return;
  }
  if (o == '=') {
    afterEquals_ = true;
  } else {
    p_ = o;
    afterEquals_ = false;
  }
  e_ = 10;
  point_ = false;
  if (m == '+') {
    p_ = 0;
    m_ = m_ + x_;
  } else if (m == '-') {
    p_ = 0;
    m_ = m_ - x_;
  }
}

void CalcEngine::KeyMemory(char m) {
  if (error_ || x_ == 0) return;
  // Clearing the pending operator first makes Compute add the shown value itself, without
  // calculating. A shown 0 never gets this far.
  p_ = 0;
  Compute('=', m);
  memoryMark_ = m_ != 0;
  k_ = '=';
}

void CalcEngine::KeyMemoryRecall() {
  if (!memoryMark_) return;
  KeyClearEntry();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", std::fabs(m_));
  for (const char* p = buf; *p; ++p) KeyDigit(*p);
  if (m_ < 0) KeySign();
  recalled_ = true;
}

void CalcEngine::KeyMemoryClear() {
  memoryMark_ = false;
  m_ = 0;
}

void CalcEngine::KeyRoot() {
  if (x_ >= 0) {
    x_ = std::sqrt(x_);
    SetDigitsFrom(x_);
    // With an operator pending the root becomes the right operand, otherwise the left one.
    if (p_ > 0) b_ = x_;
    else a_ = x_;
  } else {
    Fail();
  }
}

bool CalcEngine::KeyRecall(int i) {
  if (i < 0 || i >= static_cast<int>(g_RecallValues.size())) return false;
  const std::string& text = g_RecallValues[static_cast<size_t>(i)];
  x_ = std::atof(text.c_str());
  std::string digits;
  // The minus sign is left out of the digits because DisplayText takes it from x_.
  for (char c : text)
    if (c != '-') digits += c;
  if (digits.size() > static_cast<size_t>(kDigitsRoom)) {
    Fail();
    return true;
  }
  digits_ = digits.empty() ? "0" : digits;
  e_ = afterEquals_ ? (p_ == '*' ? 2 : 1) : 0;
  k_ = 0;
  return true;
}

void CalcEngine::KeyPair() {
  if (pair_) {
    pair_ = false;
  } else {
    pair_ = true;
    // With 12 shown the prefix becomes "12,"; typing 5 then gives the result text "12,5".
    pairPrefix_ = DisplayText() + ",";
    // The second number of the pair is typed afresh.
    recalled_ = true;
  }
}

bool CalcEngine::Key(char k) {
  if ((k >= '0' && k <= '9') || k == '.') KeyDigit(k);
  else if (k == '+' || k == '-' || k == '*' || k == '/' || k == '=') KeyOperator(k);
  else if (k == 'T') KeyRoot();
  else if (k == 'R') KeyMemoryRecall();
  else if (k == 'M') KeyMemoryClear();
  else if (k == 'E') KeyClearEntry();
  else if (k == 'C') KeyClear();
  else if (k == '\b') KeyBackspace();
  else if (k == ',') KeyPair();
  else if (k == 'S') KeySign();
  else if (k == 'Z') KeyDoubleZero();
  else if (k == 'P') KeyMemory('+');
  else if (k == 'Q') KeyMemory('-');
  else if (k >= 'a' && k <= 'f') KeyRecall(k - 'a');
  else return false;
  return true;
}

void CalcEngine::Keys(const std::string& keys) {
  for (char k : keys) Key(k);
}

std::string CalcEngine::DisplayText() const {
  if (error_) return "E";
  return (x_ < 0 ? "-" : "") + digits_;
}

std::string CalcEngine::ResultText() const {
  return pair_ ? pairPrefix_ + DisplayText() : DisplayText();
}

void CalcResultOut(const CalcEngine& calc, int& lengthUnit) {
  g_KeypadText = calc.ResultText();
  if (!g_CalcOnly) lengthUnit += 100;
}

}  // namespace tv
