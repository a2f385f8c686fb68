/*
 * Checks how numbers are read out of drawing texts and how their sum is written back in the same
 * style.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/annotation/text_place_commands.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// The result is the count of decimals, or -1 if the text is no number. A unit may follow, but
// commas must set off groups of three digits, so "1,23" fails.
TEST(TextParseNumber, ReadsNumbersAsWrittenInTexts) {
  struct C {
    std::string text;
    int decimals;
    double value;
    bool thousands;
  };
  const std::vector<C> cases = {
      {"", 0, 0, false},         {"1,234.5", 1, 1234.5, true},
      {"12m", 0, 12, false},     {"-5", 0, -5, false},
      {"+7.25", 2, 7.25, false}, {"1,234,567", 0, 1234567, true},
      {"3.50mm", 2, 3.5, false}, {"5-", -1, 0, false},
      {"1,2345", -1, 0, false},  {"1,23", -1, 0, false},
      {"1.234,5", -1, 0, false}, {".5", -1, 0, false},
      {"1.2.3", -1, 0, false},   {cw::Utf8ToCp932("１"), -1, 0, false},
      {"nan", -1, 0, false},
  };
  for (const C& c : cases) {
    // Starts at 99 so that the empty text has to store its 0.
    double v = 99;
    bool thousands = false;
    EXPECT_EQ(TextParseNumber(c.text, &v, &thousands), c.decimals) << c.text;
    if (c.decimals >= 0) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(thousands, c.thousands) << c.text;
  }
}

// Unreadable texts are skipped: -5 and 7 give 2. The most decimals win, and one text with
// separators is enough to print them.
TEST(TextSumOfNumbers, PrintsTheSumAsTheTextsWereWritten) {
  struct C {
    std::vector<std::string> texts;
    bool separators;
    std::string sum;
  };
  const std::vector<C> cases = {
      {{"1,234.5", "10"}, false, "1,244.5"},
      {{"12m", "3"}, false, "15"},
      {{"-5", "5-", "7"}, false, "2"},
      {{"abc-", ".5"}, false, "0"},
      {{}, false, "0"},
      {{"1000", "234.25"}, true, "1,234.25"},
      {{"0.1", "0.2"}, false, "0.3"},
      {{"-0.01", "0.01"}, false, "0.00"},
  };
  for (const C& c : cases) EXPECT_EQ(TextSumOfNumbers(c.texts, c.separators), c.sum);
}

}  // namespace
}  // namespace tv
