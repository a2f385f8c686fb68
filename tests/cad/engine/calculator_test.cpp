// The desk calculator and the place-value keypads as tables of keys and
// the texts they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/engine/calculator.h"
#include "cad/engine/number_input.h"
#include "cad/engine/unit_keypad.h"

namespace tv {
namespace {

// Keys: digits, '.', "+-*/=", 'T' root, 'R' RM, 'M' CM, 'E' CE, 'C' C,
// '\b' BS, ',' pair, 'S' +/-, 'Z' "00", 'P' M+, 'Q' M-, 'a'-'f' recall.
// Each '|' marks a display to check.
struct CalcCase {
  const char* keys;
  std::vector<std::string> shown;
};

std::vector<std::string> RunKeys(CalcEngine& c, const std::string& keys) {
  std::vector<std::string> shown;
  for (char k : keys) {
    if (k == '|') shown.push_back(c.DisplayText());
    else EXPECT_TRUE(c.Key(k)) << k;
  }
  return shown;
}

TEST(Calculator, KeySequences) {
  const std::vector<CalcCase> cases = {
      {"1+2=|=|=|", {"3", "5", "7"}},
      {"3*4=|5=|", {"12", "15"}},
      {"5+=|", {"10"}},
      {"5*=|", {"25"}},
      {"5-=|", {"-5"}},
      {"5/=|", {"0.2"}},
      {"1+-2=|", {"-1"}},
      {"10-3=|=|", {"7", "4"}},
      {"8/2=|=|", {"4", "2"}},
      {"2*3+4=|", {"10"}},
      {"1/3=|", {"0.333333"}},
      {"9/0|=|", {"0", "E"}},
      {"9/0=5|+|C|7|", {"E", "E", "0", "7"}},
      {"123456789012|", {"123456789012"}},
      {"1234567890123|4|", {"E", "E"}},
      {"1.2.3|", {"1.23"}},
      {"Z|1Z|", {"0", "100"}},
      {"12\b|\b|3|", {"1", "0", "3"}},
      {"5S|S|", {"-5", "5"}},
      {"5S3|", {"-53"}},
      {"9T|", {"3"}},
      {"2T|", {"1.414214"}},
      {"2ST|", {"E"}},
      {"4+9T=|", {"7"}},
      {"123E|4|", {"0", "4"}},
      {"7+|=|", {"7", "14"}},
  };
  for (const CalcCase& k : cases) {
    g_KeypadText = "";
    CalcEngine c;
    EXPECT_EQ(RunKeys(c, k.keys), k.shown) << k.keys;
  }
}

// A product too large for the display shows "E"; keys are then ignored.
TEST(Calculator, OverflowShowsError) {
  g_KeypadText = "1e100";
  CalcEngine c;
  c.KeyRecall(0);
  EXPECT_EQ(c.Value(), 1e100);
  std::string shown;
  for (int i = 0; i < 4 && !c.Error(); ++i) c.Keys("*=");
  EXPECT_TRUE(c.Error());
  EXPECT_EQ(c.DisplayText(), "E");
  EXPECT_EQ(c.Value(), 0);
  c.Keys("5+");
  EXPECT_EQ(c.DisplayText(), "E");

  // From a typed twelve-digit number, squaring until the text is too long.
  g_KeypadText = "";
  CalcEngine d;
  d.Keys("999999999999");
  int squarings = 0;
  while (!d.Error() && squarings < 10) {
    d.Keys("*=");
    ++squarings;
  }
  EXPECT_EQ(squarings, 4);
  EXPECT_EQ(d.DisplayText(), "E");
}

TEST(Calculator, Memory) {
  g_KeypadText = "";
  CalcEngine c;
  c.Key('P');  // 0 shown: nothing
  EXPECT_FALSE(c.MemoryMark());
  c.Keys("2+3P");
  EXPECT_TRUE(c.MemoryMark());
  EXPECT_EQ(c.Memory(), 3);
  EXPECT_EQ(c.DisplayText(), "3");
  c.Keys("4P");
  EXPECT_EQ(c.Memory(), 7);
  c.Keys("1Q");
  EXPECT_EQ(c.Memory(), 6);
  c.Keys("C");  // C keeps the memory
  EXPECT_TRUE(c.MemoryMark());
  c.Key('R');
  EXPECT_EQ(c.DisplayText(), "6");
  c.Key('9');  // a digit after a recall starts afresh
  EXPECT_EQ(c.DisplayText(), "9");
  c.Keys("M");
  EXPECT_FALSE(c.MemoryMark());
  EXPECT_EQ(c.Memory(), 0);
  c.Keys("C5SP");
  c.Keys("CR");
  EXPECT_EQ(c.DisplayText(), "-5");
}

TEST(Calculator, RecallAndPair) {
  g_KeypadText = "12.5,-3";
  CalcEngine c;
  EXPECT_EQ(g_RecallValues[0], "12.5");
  EXPECT_EQ(g_RecallValues[1], "-3");
  c.Key('b');
  EXPECT_EQ(c.DisplayText(), "-3");
  c.Keys("*2=");
  EXPECT_EQ(c.DisplayText(), "-6");
  EXPECT_FALSE(c.KeyRecall(6));

  g_KeypadText = "";
  CalcEngine p;
  EXPECT_EQ(g_RecallValues[0], "0");
  p.Keys("100,200");
  EXPECT_TRUE(p.PairMode());
  EXPECT_EQ(p.ResultText(), "100,200");
  g_CalcOnly = 0;
  int unit = 1;
  CalcResultOut(p, unit);
  EXPECT_EQ(g_KeypadText, "100,200");
  EXPECT_EQ(unit, 101);
  g_CalcOnly = 1;
  unit = 1;
  CalcResultOut(p, unit);
  EXPECT_EQ(unit, 1);
  g_CalcOnly = 0;
  p.Key(',');
  EXPECT_EQ(p.ResultText(), "200");
}

struct PadCase {
  int unit;
  std::vector<std::string> keys;  // key texts of the page
  const char* shown;
};

// Presses the key with the given text on the page.
void Press(UnitKeypad& pad, const std::string& text) {
  if (text == "S") return pad.KeySign();
  if (text == "C") return pad.KeyClear();
  for (int i = 0; i < pad.RowCount(); ++i)
    for (int d = 0; d < 10; ++d)
      if (pad.KeyText(i, d) == text) return pad.KeyPlace(i, d);
  ADD_FAILURE() << "no key " << text;
}

TEST(UnitKeypad, PlaceValues) {
  const std::vector<PadCase> cases = {
      {1, {}, "0"},
      {1, {"3000", "20", ".5"}, "3020.5"},
      {1, {"3000", "20", ".5", ".07"}, "3020.57"},
      {1, {"3000", "20", ".07"}, "3020.07"},
      {2, {".001"}, "0.001"},
      {2, {".001", "S"}, "-0.001"},
      {2, {"300", ".3"}, "300.3"},
      {0, {"90000", "5", ".9"}, "90005.9"},
      {0, {"90000", "5", ".9", "C"}, "0"},
      {0, {"30000", "3000", "300", "30", "3"}, "33333"},
      {0, {"4", "4"}, "4"},
  };
  for (const PadCase& k : cases) {
    UnitKeypad pad(k.unit);
    for (const std::string& key : k.keys) Press(pad, key);
    EXPECT_EQ(pad.DisplayText(), k.shown) << k.unit;
  }
}

TEST(UnitKeypad, KeyIdsAndResult) {
  UnitKeypad cm(1);
  EXPECT_TRUE(cm.KeyId(1155 + 3));  // "3000"
  EXPECT_TRUE(cm.KeyId(1135 + 2));  // "20"
  EXPECT_TRUE(cm.KeyId(1175 + 5));  // ".5"
  EXPECT_TRUE(cm.KeyId(1185 + 7));  // ".07"
  EXPECT_FALSE(cm.KeyId(1165));  // the mm page's ten-thousands
  EXPECT_EQ(cm.DisplayText(), "3020.57");
  cm.KeyPair();
  cm.KeyClear();
  cm.KeyId(1000 + 4);
  EXPECT_EQ(cm.ResultText(), "3020.57,4");
  int unit = 100;
  UnitKeypadResultOut(cm, unit);
  EXPECT_EQ(unit, 1);
  EXPECT_EQ(g_KeypadText, "3020.57,4");
  EXPECT_EQ(UnitKeypad(0).KeyText(0, 3), "30000");
  EXPECT_EQ(UnitKeypad(2).KeyText(5, 9), ".009");
}

}  // namespace
}  // namespace tv
