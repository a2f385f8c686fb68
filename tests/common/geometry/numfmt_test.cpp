/*
 * Compares the number printing and parsing functions with the C library's printf, strtod and
 * sscanf, which serve as the reference while the "C" locale is set. The tables kValues and kTexts
 * feed both the direct comparisons and the locale test. That last test records reference results
 * under "C", then switches the process to German and Japanese locales and expects identical
 * results, also from the angle, factor, list, scale and expression functions. The locale is
 * process-wide state, so a LocaleScope has to surround each part that relies on one.
 */
#include "common/geometry/numfmt.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/geometry/expr.h"
#include "common/geometry/num.h"
#include "common/geometry/paper.h"

namespace {

// Sets the process locale for the scope of a test and restores "C" after.
class LocaleScope {
 public:
  // setlocale returns null and changes nothing when the locale is not installed, so a test must
  // check ok() before it trusts the scope.
  explicit LocaleScope(const char* name) { ok_ = std::setlocale(LC_ALL, name) != nullptr; }
  ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The format must take a precision and then a double, as "%.*g" does. The text follows the current
// locale, so it is a valid reference only under "C". The buffer holds even the largest double in
// fixed form: 309 digits, the point and 17 decimals.
std::string CFormat(const char* fmt, int prec, double v) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, fmt, prec, v);
  return buf;
}

// Plain == would call two NaNs different and 0.0 and -0.0 equal; both matter when results must
// match the C library exactly.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Besides everyday values, the table holds exact ties such as 2.5 and 0.125, which show the
// rounding rule, both zeros, the smallest and largest finite doubles, the infinities and NaN.
const double kValues[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    1.5,
    2.5,
    -2.5,
    0.1,
    1.0 / 3.0,
    100000,
    999999.5,
    1234567,
    1e-5,
    0.0001,
    123.456,
    -987.654321,
    1e21,
    1e-300,
    4.9e-324,
    1.7976931348623157e308,
    7073.170731707317,
    57.29577951471995,
    0.125,
    1e15,
    123456789.125,
    HUGE_VAL,
    -HUGE_VAL,
    std::nan(""),
};

// Many entries are numbers that break off, to pin where parsing stops: strtod reads "1e+" as 1 and
// ends before the 'e', and reads "0xg" as 0 and ends before the 'x'.
const char* const kTexts[] = {
    "0",         "1.5",
    "-1.5",      "+2.25",
    "  3.75",    "\t\n 4",
    ".5",        "5.",
    "1e3",       "1E-3",
    "1e",        "1e+",
    "2.5e+2x",   "1,5",
    "12abc",     "abc",
    "",          "   ",
    "-",         "+",
    ".",         "-.",
    "0x1p3",     "0X1.8P1",
    "-0x10",     "0x",
    "0xg",       "inf",
    "-Infinity", "nan",
    "NaN(123)",  "nanx",
    "1e400",     "-1e400",
    "1e-400",    "2.4e-324",
    "4.9e-324",  "0.000000000000000000000000001e-300",
    "1e-320",    "123456789012345678901234567890",
    "-0x",       "+0Xz",
    "0x.",       "-0x.g",
    "0xp1",      "infx",
    "infin",     "-INFI",
    "infinityx", "1e5e",
    "--1",       "+-1",
    "1.2.3",     "7073.170731707317",
    "0x1p-1080", "0x1p2000",
};

}  // namespace

TEST(NumFmt, PrintsLikeCLocalePrintf) {
  LocaleScope c("C");
  ASSERT_TRUE(c.ok());
  // printf treats a negative precision as if none were given, so -1 means six digits for the
  // general form. The fixed form is compared only from 0 up.
  const int precisions[] = {-1, 0, 1, 3, 6, 10, 15, 17};
  for (double v : kValues) {
    for (int prec : precisions) {
      SCOPED_TRACE(CFormat("%.*g", 17, v) + " prec " + std::to_string(prec));
      EXPECT_EQ(NumToStringG(v, prec), CFormat("%.*g", prec, v));
      if (prec >= 0) {
        EXPECT_EQ(NumToStringFixed(v, prec), CFormat("%.*f", prec, v));
      }
    }
    EXPECT_EQ(NumToStringG(v), CFormat("%.*g", 6, v));
  }
}

TEST(NumFmt, RandomValuesPrintLikePrintf) {
  LocaleScope c("C");
  ASSERT_TRUE(c.ok());
  // The fixed seed makes a failing index reproducible.
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<int> precDist(0, 17);
  std::uniform_real_distribution<double> moderate(-1e7, 1e7);
  for (int i = 0; i < 20000; ++i) {
    double v;
    if (i % 2 == 0) {
      uint64_t bits = rng();
      // Random bit patterns reach the whole exponent range, with subnormals and NaNs; the other
      // half of the values stays in a range of ordinary size.
      std::memcpy(&v, &bits, sizeof v);
    } else {
      v = moderate(rng);
    }
    int prec = precDist(rng);
    ASSERT_EQ(NumToStringG(v, prec), CFormat("%.*g", prec, v)) << i;
    // NaN needs its own test here because any comparison with it is false.
    if (std::fabs(v) < 1e30 || std::isnan(v)) {
      ASSERT_EQ(NumToStringFixed(v, prec), CFormat("%.*f", prec, v)) << i;
    }
  }
}

// As with snprintf, the result is the length of the full text without the NUL, even when the text
// was cut or the size was 0. A caller detects cutting by a result that is not less than the size.
TEST(NumFmt, BufferRulesFollowSnprintf) {
  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(NumFormatG(buf, 4, 123456.0), 6);  // "123456" cut to "123"
  EXPECT_STREQ(buf, "123");
  EXPECT_EQ(buf[4], 'Z');
  EXPECT_EQ(NumFormatFixed(buf, sizeof buf, 2.5, 2), 4);
  EXPECT_STREQ(buf, "2.50");
  buf[0] = 'Q';
  EXPECT_EQ(NumFormatFixed(buf, 0, 1.0, 3), 5);  // nothing written
  EXPECT_EQ(buf[0], 'Q');
  // The text is "1e-05": the exponent has at least two digits, hence five characters.
  EXPECT_EQ(NumFormatG(nullptr, 0, 1e-5), 5);
  // Very long fixed texts are complete.
  EXPECT_EQ(NumToStringFixed(1e300, 2).size(), 301u + 3u);
  EXPECT_EQ(NumToStringFixed(1.0, 1000).size(), 2u + 400u);  // precision capped at 400
}

TEST(NumFmt, ParsesLikeCLocaleStrtodAndSscanf) {
  LocaleScope c("C");
  ASSERT_TRUE(c.ok());
  for (const char* t : kTexts) {
    SCOPED_TRACE(std::string("text \"") + t + "\"");
    char* cEnd = nullptr;
    double expected = std::strtod(t, &cEnd);
    const char* end = nullptr;
    double got = NumStrtod(t, &end);
    EXPECT_TRUE(SameDouble(got, expected)) << got << " vs " << expected;
    // Offsets are compared so that a right value with a wrong stopping place still fails.
    EXPECT_EQ(end - t, cEnd - t);
    EXPECT_TRUE(SameDouble(NumAtof(t), std::atof(t)));

    double scanned = -777.0;
    double cScanned = -777.0;
    int r = NumScanDouble(t, &scanned);
    // sscanf is checked apart from strtod because the two need not agree: strtod can fall back to
    // a shorter number where a scan simply fails.
    int cr = std::sscanf(t, "%lf", &cScanned);
    EXPECT_EQ(r, cr);
    if (cr == 1) {
      EXPECT_TRUE(SameDouble(scanned, cScanned)) << scanned << " vs " << cScanned;
    }
  }
  EXPECT_EQ(NumStrtod(nullptr, nullptr), 0.0);
  EXPECT_EQ(NumScanDouble(nullptr, nullptr), -1);
  double keep = 9.0;
  EXPECT_EQ(NumScanDouble("x1", &keep), 0);
  EXPECT_EQ(keep, 9.0);
  // Text that ends before a number starts gives -1, while a character that does not fit gives 0;
  // neither touches the output.
  EXPECT_EQ(NumScanDouble("  ", &keep), -1);
}

TEST(NumFmt, AtoiClampsInsteadOfOverflowing) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"42", 42},
      {"  -17x", -17},
      {"+8", 8},
      {"", 0},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
      {"99999999999999999999999", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(NumAtoi(c.text), c.expected) << c.text;
  EXPECT_EQ(NumAtoi(nullptr), 0);
}

// The process locale of a German or Japanese desktop must change nothing:
// every printing and parsing result equals the C locale's.
TEST(NumFmt, ResultsDoNotDependOnTheProcessLocale) {
  // One row pairs a value to print with a text to parse, plus the offset where parsing stopped.
  struct Reference {
    std::string g, fixed;
    double parsed;
    long parsedEnd;
  };
  std::vector<Reference> reference;
  double angle = 0.0, factor = 0.0, expr = 0.0;
  ExprEvaluator evaluator;
  char scale[32];
  char thousands[32] = "1234567.89";
  {
    // The scope ends with this block, so the reference is complete and "C" is restored before
    // another locale is set.
    LocaleScope c("C");
    ASSERT_TRUE(c.ok());
    for (size_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
      const char* t = kTexts[i % (sizeof kTexts / sizeof kTexts[0])];
      char* end = nullptr;
      double v = std::strtod(t, &end);
      reference.push_back(
          {CFormat("%.*g", 6, kValues[i]), CFormat("%.*f", 3, kValues[i]), v, end - t});
    }
    ASSERT_EQ(NumParseAngle("30.25", &angle), 1);
    factor = NumParseFactor("*2.5");
    // The evaluator keeps x between calls. The loop below uses the x stored here, so 1.5 * 2.25 =
    // 3.375 must come out again under the other locales.
    evaluator.ExprEvaluate("x=1.5");
    expr = evaluator.ExprEvaluate("x*2.25");
    NumFormatScale(0.4, scale, sizeof scale);
    NumInsertThousandsSeparators(thousands, sizeof thousands);
  }
  EXPECT_EQ(angle, 30.25);
  EXPECT_EQ(factor, 0.4);
  EXPECT_EQ(expr, 3.375);
  EXPECT_STREQ(scale, "X2");  // 1 / 0.4 = 2.5, printed with round-half-even
  EXPECT_STREQ(thousands, "1,234,567.89");

  const char* const locales[] = {"de_DE.UTF-8", "ja_JP.UTF-8"};
  for (const char* name : locales) {
    SCOPED_TRACE(name);
    LocaleScope scope(name);
    ASSERT_TRUE(scope.ok()) << "setlocale(LC_ALL, \"" << name
                            << "\") failed: install the locales-all package (scripts/packages.txt)";
    // Only German is probed: the Japanese locale writes a decimal point just as "C" does.
    if (std::strcmp(name, "de_DE.UTF-8") == 0) {
      // The locale really is in effect: the C library now uses ','.
      char probe[32];
      std::snprintf(probe, sizeof probe, "%g", 1.5);
      ASSERT_STREQ(probe, "1,5");
      ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    }
    for (size_t i = 0; i < reference.size(); ++i) {
      const char* t = kTexts[i % (sizeof kTexts / sizeof kTexts[0])];
      EXPECT_EQ(NumToStringG(kValues[i]), reference[i].g);
      EXPECT_EQ(NumToStringFixed(kValues[i], 3), reference[i].fixed);
      char buf[64];
      NumFormatG(buf, sizeof buf, kValues[i]);
      EXPECT_EQ(buf, reference[i].g);
      const char* end = nullptr;
      // One of the texts is "1,5": a parser that followed the German locale would read 1.5 there
      // instead of stopping at the comma.
      EXPECT_TRUE(SameDouble(NumStrtod(t, &end), reference[i].parsed)) << t;
      EXPECT_EQ(end - t, reference[i].parsedEnd) << t;
    }
    double v = 0.0;
    ASSERT_EQ(NumScanDouble("2.75", &v), 1);
    EXPECT_EQ(v, 2.75);
    EXPECT_EQ(NumAtof("-0.125e1"), -1.25);
    double a = 0.0;
    EXPECT_EQ(NumParseAngle("30.25", &a), 1);
    EXPECT_EQ(a, angle);
    EXPECT_EQ(NumParseAngle("0:0:1.8", &a), 2);
    EXPECT_DOUBLE_EQ(a, 0.0005);
    EXPECT_EQ(NumParseFactor("*2.5"), factor);
    EXPECT_EQ(evaluator.ExprEvaluate("x*2.25"), expr);
    char s[32];
    NumFormatScale(0.4, s, sizeof s);
    EXPECT_STREQ(s, scale);
    char t[32] = "1234567.89";
    NumInsertThousandsSeparators(t, sizeof t);
    EXPECT_STREQ(t, thousands);
    double values[10];
    double lo = 0, hi = 0;
    char list[] = "1.5,2.25";
    EXPECT_EQ(NumParseList(list, values, &lo, &hi), 2);
    EXPECT_EQ(lo, 1.5);
    EXPECT_EQ(hi, 2.25);
  }
}
