/*
 * Runs the number helpers over tables of input text and expected results: digit checks, angle,
 * factor and list parsing, tolerant truncation, thousands separators and recent-value lists. Each
 * table row is copied into a local buffer where the helper edits its argument in place, then the
 * result and the buffer are compared. Outputs are often preset to a marker such as -999 or -1, so
 * that a row which expects failure also proves that nothing was stored. The tests share no state
 * and can run in any order.
 */
#include "common/geometry/num.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The three checks return a count of characters, or -1 for text they reject; leading blanks are
// skipped and not counted, so " 12.5" gives 4. A sign in first place counts for the decimal check
// but not for the integer check: "-3" gives 2 and 1. The unsigned check rejects any sign. Empty or
// blank text gives 0, not -1, so a caller must treat 0 as "no digits" and not as success.
TEST(Num, CheckDecimalIntegerUnsigned) {
  struct Case {
    const char* text;
    int decimal;
    int integer;
    int unsignedDigits;
  } cases[] = {
      {" 12.5", 4, -1, -1},  {"-3", 2, 1, -1},    {" -3", -1, -1, -1},  // the sign is not the first byte
      {"1.2.3", -1, -1, -1}, {"", 0, 0, 0},       {"   ", 0, 0, 0},    {"+7", 2, 1, -1},
      {"  42", 2, 2, 2},     {"12a", -1, -1, -1}, {"\t1", -1, -1, -1},  // tabs are not skipped
      {"1-", -1, -1, -1},    {"-", 1, 0, -1},     {".5", 2, -1, -1},   {"12 ", -1, -1, -1},
      {"007", 3, 3, 3},
  };
  for (const Case& c : cases) {
    // The quotes keep leading and trailing blanks visible in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(NumCheckDecimal(c.text), c.decimal);
    EXPECT_EQ(NumCheckInteger(c.text), c.integer);
    EXPECT_EQ(NumCheckUnsigned(c.text), c.unsignedDigits);
  }
  EXPECT_EQ(NumCheckDecimal(nullptr), 0);
}

// The result tells the form that was read: 1 for a plain decimal or a slope, 2 for degrees,
// minutes and seconds, -1 for failure. A slope "a/b" is the angle of atan2(a, b), and "a//b" is
// 180 minus that, so "1//1" is 180 - 45 = 135. In the colon form the sign covers the whole value:
// "-30:30:36" is -(30 + 30/60 + 36/3600) = -30.51, not -30 + 0.51.
TEST(Num, ParseAngle) {
  struct Case {
    const char* text;
    int result;
    double value;
  } cases[] = {
      {"30", 1, 30},
      {"-30", 1, -30},
      {"12.5", 1, 12.5},
      {"1/1", 1, 45},
      {"1//1", 1, 135},
      {"-1/1", 1, -45},
      {"0/5", 1, 0},
      {"1/0", -1, 0},
      {"1/-1", -1, 0},
      {"/1", -1, 0},
      {"1/", -1, 0},
      {"1///1", -1, 0},
      {"a/1", -1, 0},
      {"30:15", 2, 30.25},
      {"-30:30:36", 2, -30.51},
      {"359:59:59", 2, 359 + 59 / 60.0 + 59 / 3600.0},
      {"10:0:58.5", 2, 10 + 58.5 / 3600.0},
      {"10:0:59.5", -1, 0},  // seconds at most 59
      {":30", 2, 0.5},
      {"-:30", 2, -0.5},
      {"10:", 2, 10},
      {"360:0", -1, 0},
      {"10:60", -1, 0},
      {"10:0:60", -1, 0},
      {"1:2:3:4", -1, 0},
      {"10.5:30", -1, 0},  // decimal degrees are not allowed in this form
      {"+10:30", -1, 0},
      {"10:-30", -1, 0},
      {"00000000030:0", 2, 30},  // an 11-character field
      {"000000000030:0", -1, 0},  // a field longer than 11 characters
      {"1:2:000000000003", -1, 0},
      {"", -1, 0},
      {" ", -1, 0},
      {"abc", -1, 0},
      {"1.2.3", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // The copy includes the terminating NUL, and c.text stays as the reference for the comparison
    // after the call.
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    double v = -999.0;
    EXPECT_EQ(NumParseAngle(text.data(), &v), c.result);
    if (c.result > 0) EXPECT_NEAR(v, c.value, 1e-8);  // slopes carry the 57.29577951471995 factor
    else EXPECT_EQ(v, -999.0);  // untouched on failure
    EXPECT_STREQ(text.data(), c.text);  // the caller's text never changes
  }
  EXPECT_EQ(NumParseAngle(nullptr, nullptr), -1);

  // Slopes convert with the fixed factor 57.29577951471995, not 180 / pi.
  double v = 0;
  ASSERT_EQ(NumParseAngle("1/1", &v), 1);
  // The comparison is exact on purpose. With 180 / pi the result would differ by only about 1.3e-9
  // degrees at 45, which the 1e-8 tolerance of the loop above would let through.
  EXPECT_EQ(v, std::atan2(1.0, 1.0) * 57.29577951471995);
  ASSERT_EQ(NumParseAngle("1//1", &v), 1);
  EXPECT_EQ(v, 180.0 - std::atan2(1.0, 1.0) * 57.29577951471995);
}

// These parsers return only 1 or 0: "-30:30:36" gives 1 here although NumParseAngle gives 2, and
// unreadable text gives 0, not -1. The rows pin which ends of a range belong to it: Within90 takes
// 90 and -90, Inside90 takes neither, Positive360 and Acute refuse 0, and Minus180To360 refuses
// -180. An angle outside the range leaves the output untouched, just like text that cannot be
// read.
TEST(Num, RangedAngleParsers) {
  using Parser = int (*)(const char*, double*);
  struct Case {
    Parser parse;
    const char* name;
    const char* text;
    int result;
    double value;
  } cases[] = {
      {NumParseAngleInside90, "Inside90", "90", 0, 0},
      {NumParseAngleInside90, "Inside90", "89.99", 1, 89.99},
      {NumParseAngleInside90, "Inside90", "-90", 0, 0},
      {NumParseAngleWithin90, "Within90", "90", 1, 90},
      {NumParseAngleWithin90, "Within90", "-90", 1, -90},
      {NumParseAngleWithin90, "Within90", "90.001", 0, 0},
      {NumParseAngleSigned360, "Signed360", "359.9", 1, 359.9},
      {NumParseAngleSigned360, "Signed360", "360", 0, 0},
      {NumParseAngleSigned360, "Signed360", "-360", 0, 0},
      {NumParseAngleSigned360, "Signed360", "-30:30:36", 1, -30.51},
      {NumParseAngleSigned360, "Signed360", "x", 0, 0},
      {NumParseAnglePositive360, "Positive360", "0", 0, 0},
      {NumParseAnglePositive360, "Positive360", "0:0:1", 1, 1 / 3600.0},
      {NumParseAnglePositive360, "Positive360", "1//1", 1, 135},
      {NumParseAngleMinus180To360, "Minus180To360", "-180", 0, 0},
      {NumParseAngleMinus180To360, "Minus180To360", "-179", 1, -179},
      {NumParseAngleMinus180To360, "Minus180To360", "359", 1, 359},
      {NumParseAngleAcute, "Acute", "0", 0, 0},
      {NumParseAngleAcute, "Acute", "90", 0, 0},
      {NumParseAngleAcute, "Acute", "1/1", 1, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " \"" + c.text + "\"");
    double v = -999.0;
    EXPECT_EQ(c.parse(c.text, &v), c.result);
    if (c.result) EXPECT_NEAR(v, c.value, 1e-8);
    else EXPECT_EQ(v, -999.0);
  }
}

// A leading '*' asks for the reciprocal, so "*4" is 1 / 4 = 0.25. There is no error result:
// unreadable text gives 0, and "*0" gives infinity, so callers that divide or scale by the value
// have to check it themselves.
TEST(Num, ParseFactor) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"*4", 0.25}, {"2.5", 2.5}, {"*0.5", 2.0}, {"", 0.0}, {"abc", 0.0}, {" 3", 3.0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumParseFactor(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(NumParseFactor("*0")));
}

// Items that are not numbers are dropped without failing the list, so "a,2" has one value. Blanks
// separate items only when the text has no comma. At most ten values are kept, and the minimum and
// maximum cover just those: the twelve-item row ends with 10 as its maximum. The row "-5000000"
// would catch a maximum that started from 0.
TEST(Num, ParseList) {
  struct Case {
    const char* text;
    int count;
    std::vector<double> values;
    double min, max;
  } cases[] = {
      {"5,1,3", 3, {5, 1, 3}, 1, 5},
      {"7", 1, {7}, 7, 7},
      {"a,2", 1, {2}, 2, 2},
      {"1,2,3,4,5,6,7,8,9,10,11,12", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 10},
      {"4 -2 9", 3, {4, -2, 9}, -2, 9},
      {"1 2,3", 1, {3}, 3, 3},  // the comma cuts first: "1 2" is no number
      {",,8,", 1, {8}, 8, 8},
      {"2000000,3000000", 2, {2000000, 3000000}, 2000000, 3000000},
      {"-5000000", 1, {-5000000}, -5000000, -5000000},
      {"", 0, {}, -1, -1},
      {"x,y", 0, {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    // Ten slots are exactly the most the parser stores, as the twelve-item row shows; a caller's
    // array must not be shorter.
    double values[10];
    // An empty result leaves both limits as they were, which is why the rows without values expect
    // -1.
    double lo = -1, hi = -1;
    // A wrong count has to stop the test here, because the loop below would otherwise read slots
    // that were never filled.
    ASSERT_EQ(NumParseList(text.data(), values, &lo, &hi), c.count);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.values[static_cast<size_t>(i)]);
    EXPECT_EQ(lo, c.min);
    EXPECT_EQ(hi, c.max);
  }
}

TEST(Num, TruncTolerantAndDiffersFromOne) {
  struct Trunc {
    double a, t;
    int expected;
  } truncs[] = {
      {2.9995, 0.001, 3},
      {-2.9995, 0.001, -3},
      {2.5, 0.001, 2},
      {-2.5, 0.001, -2},
      {0.0, 0.001, 0},
      {0.9, 0.001, 0},
      {1e300, 0.001, INT_MAX},
      {-1e300, 0.001, INT_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0.001, 0},
      {HUGE_VAL, 0.001, INT_MAX},
  };
  for (const Trunc& c : truncs) EXPECT_EQ(NumTruncTolerant(c.a, c.t), c.expected) << c.a;

  // The factor counts as 1 within a small band on both sides: 0.000009 away is still equal,
  // 0.00002 away is not.
  struct Factor {
    double f;
    int expected;
  } factors[] = {{1.0, 0},     {1.000009, 0}, {0.999991, 0}, {1.00002, 1},
                 {0.99998, 1}, {2.0, 1},      {-1.0, 1}};
  for (const Factor& c : factors) EXPECT_EQ(NumDiffersFromOne(c.f), c.expected) << c.f;
}

// Grouping works on the integer digits only. The sign and leading blanks are not digits, so
// "-123456" must not become "-,123,456", and digits after the point stay ungrouped.
TEST(Num, InsertThousandsSeparators) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1234567.89", "1,234,567.89"},
      {"-123", "-123"},
      {"-1234", "-1,234"},
      {"-123456", "-123,456"},
      {"123", "123"},
      {"1234", "1,234"},
      {"123456", "123,456"},
      {"1234567", "1,234,567"},
      {"0.123456", "0.123456"},
      {"1234.5678", "1,234.5678"},
      {"  1234", "  1,234"},  // leading blanks: no separator before them
      {"   123", "   123"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buf[128];
    std::strcpy(buf, c.text);
    NumInsertThousandsSeparators(buf, sizeof buf);
    EXPECT_STREQ(buf, c.expected) << c.text;
  }

  // A result that does not fit the buffer leaves the text unchanged, and
  // nothing past the buffer is written.
  char small[7] = "123456";
  char guard[4] = "ZZZ";
  NumInsertThousandsSeparators(small, 7);
  EXPECT_STREQ(small, "123456");
  EXPECT_STREQ(guard, "ZZZ");
  // "123,456" needs seven characters and the NUL, so eight bytes are just enough and the seven
  // above are one too few.
  char fits[8] = "123456";
  NumInsertThousandsSeparators(fits, sizeof fits);
  EXPECT_STREQ(fits, "123,456");

  // Texts beyond the 92-character working copy are left unchanged.
  std::string longText(100, '9');
  std::vector<char> big(longText.begin(), longText.end());
  // 100 digits and 33 separators would fit in 300 bytes, so the refusal can come only from the
  // length limit and not from the buffer size.
  big.resize(300, '\0');
  NumInsertThousandsSeparators(big.data(), big.size());
  EXPECT_EQ(std::string(big.data()), longText);
  // "-" and 69 digits give exactly 92 characters with the separators; 70
  // digits would give 93.
  std::string minus69 = "-" + std::string(69, '1');
  // 69 digits form 23 groups with 22 separators: 1 + 69 + 22 = 92. With 70 digits there are 23
  // separators, which makes 93.
  std::vector<char> edge(minus69.begin(), minus69.end());
  edge.resize(200, '\0');
  NumInsertThousandsSeparators(edge.data(), edge.size());
  EXPECT_EQ(std::strlen(edge.data()), 92u);
  EXPECT_EQ(std::string(edge.data(), 6), "-111,1");
  std::string digits70(70, '1');
  std::vector<char> over(digits70.begin(), digits70.end());
  over.resize(200, '\0');
  NumInsertThousandsSeparators(over.data(), over.size());
  EXPECT_EQ(std::string(over.data()), digits70);

  // An unterminated buffer is left alone.
  char raw[4] = {'1', '2', '3', '4'};
  // The array has no NUL within its size, so the result is compared as bytes and not as a string.
  NumInsertThousandsSeparators(raw, sizeof raw);
  EXPECT_EQ(std::memcmp(raw, "1234", 4), 0);
}

// A pushed value goes to the front. If the list already holds it, that entry is removed; otherwise
// the last one drops out, so the length stays the same. Doubles match within a tolerance and the
// new value replaces the old: 2.0005 takes the place of 2. Ints match exactly.
TEST(Num, RecentLists) {
  struct DoubleCase {
    double value;
    std::vector<double> before, after;
  } doubles[] = {
      {2.0005, {1, 2, 3}, {2.0005, 1, 3}},
      {9, {1, 2, 3}, {9, 1, 2}},
      {1, {1, 2, 3}, {1, 2, 3}},
      {3.0009, {1, 2, 3}, {3.0009, 1, 2}},
      {5, {7}, {5}},
  };
  for (const DoubleCase& c : doubles) {
    std::vector<double> list = c.before;
    NumRecentPushDouble(c.value, list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(list, c.after) << c.value;
  }
  NumRecentPushDouble(1.0, nullptr, 0);  // an empty list is fine

  struct IntCase {
    int value;
    std::vector<int> before, after;
  } ints[] = {
      {2, {1, 2, 3}, {2, 1, 3}},
      {9, {1, 2, 3}, {9, 1, 2}},
      {3, {1, 2, 3}, {3, 1, 2}},
  };
  for (const IntCase& c : ints) {
    std::vector<int> list = c.before;
    NumRecentPushInt(c.value, list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(list, c.after) << c.value;
  }
}
