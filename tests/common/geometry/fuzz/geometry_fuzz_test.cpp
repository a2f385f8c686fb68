// Random text for the number, angle, list, token and expression parsers,
// built with AddressSanitizer and UndefinedBehaviorSanitizer: every parser
// must stay inside its buffers, never hit undefined behaviour and keep its
// documented result ranges.  Fixed seeds; bounded in time.

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "common/geometry/expr.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"
#include "common/geometry/str.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fragments that sit on parser edges: 2147483648 is one past the largest 32-bit int, and inf, nan
// and 0x1p3 are forms strtod accepts, which matters for the comparison with the C library in Feed.
// None is empty or contains a NUL.
const char* const kPieces[] = {
    "0",
    "1",
    "7",
    "12",
    "359",
    "60",
    "59.5",
    "2147483648",
    "1e300",
    "1e-300",
    "1e+5",
    "1e5",
    "e",
    "E",
    ".",
    "..",
    "-",
    "+",
    "*",
    "/",
    "//",
    "%",
    "=",
    "(",
    ")",
    "[",
    "]",
    "{",
    "}",
    ",",
    ":",
    " ",
    "\t",
    "\n",
    "a",
    "x",
    "A",
    "Z",
    "_a",
    "_Z",
    "_",
    "sin",
    "cos",
    "tan",
    "asin",
    "acos",
    "atan",
    "atan2",
    "hypot",
    "sqrt",
    "log",
    "log10",
    "exp",
    "0x1p3",
    "inf",
    "nan",
    "0x",
    "\x1B$B",
    "\x82\xA0",
    "\xE3\x81\x82",
    "\xCA\xB6",
    "\xA4\xA2",
    "\xFC",
    "000000000000",
    "9999999999999",
};

// Of 32 kinds, 2 give deep nesting, 6 raw bytes and 24 joined pieces. No branch produces a NUL, so
// the C string length equals s.size(), which Feed's bounds rely on.
std::string MakeInput(std::mt19937& rng) {
  std::string s;
  unsigned kind = rng() % 32;
  if (kind >= 2 && kind < 8) {
    // Raw bytes 1-255.
    size_t n = rng() % 40;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(1 + rng() % 255));
  } else if (kind < 2) {
    // Deep nesting of one opener.
    const char* openers[] = {"(", "-", "[", "{", "1%", "a=", "sin(", "atan2(1,"};
    const char* o = openers[rng() % (sizeof openers / sizeof openers[0])];
    size_t n = rng() % 220;
    for (size_t i = 0; i < n; ++i) s += o;
    s += "1";
    // The number of closers is drawn separately and they are always ')', so most nests end
    // unbalanced or mismatched.
    size_t m = rng() % 220;
    for (size_t i = 0; i < m; ++i) s += ")";
  } else {
    size_t n = rng() % 16;
    // Pieces are joined without a separator, so neighbours fuse into new tokens: "1" and "e5" or
    // "a" and "sin".
    for (size_t i = 0; i < n; ++i) s += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
  }
  return s;
}

// An exact-size heap copy, so that reading or writing one byte past the
// terminating NUL is caught.
std::unique_ptr<char[]> Copy(const std::string& s, size_t extra = 0) {
  // The extra bytes stay uninitialised; they are only room for a function that lengthens the text
  // in place.
  std::unique_ptr<char[]> p(new char[s.size() + 1 + extra]);
  std::memcpy(p.get(), s.c_str(), s.size() + 1);
  return p;
}

// Any NaN equals any other, while 0.0 and -0.0 differ, which == alone would not notice.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// A failed ASSERT leaves only this function, so the caller has to look at HasFatalFailure() after
// each call.
void Feed(const std::string& s, std::mt19937& rng, ExprEvaluator& expr) {
  auto text = Copy(s);
  const char* t = text.get();

  int d = NumCheckDecimal(t);
  ASSERT_GE(d, -1);
  ASSERT_GE(NumCheckInteger(t), -1);
  ASSERT_GE(NumCheckUnsigned(t), -1);

  double v = 0.0;
  int r = NumParseAngle(t, &v);
  ASSERT_TRUE(r == -1 || r == 1 || r == 2) << r;
  // Only result 2 promises a range for v; for 1 and -1 nothing is checked.
  if (r == 2) {
    ASSERT_LT(std::fabs(v), 360.0);
  }
  ASSERT_EQ(std::string(t), s);  // the caller's text is unchanged
  if (NumParseAngleSigned360(t, &v)) {
    ASSERT_TRUE(-360 < v && v < 360);
  }
  if (NumParseAnglePositive360(t, &v)) {
    ASSERT_TRUE(0 < v && v < 360);
  }
  if (NumParseAngleMinus180To360(t, &v)) {
    ASSERT_TRUE(-180 < v && v < 360);
  }
  // Here the ends count, so 90 and -90 pass; the Inside90 check below excludes both.
  if (NumParseAngleWithin90(t, &v)) {
    ASSERT_TRUE(-90 <= v && v <= 90);
  }
  if (NumParseAngleInside90(t, &v)) {
    ASSERT_TRUE(-90 < v && v < 90);
  }
  if (NumParseAngleAcute(t, &v)) {
    ASSERT_TRUE(0 < v && v < 90);
  }
  NumParseFactor(t);

  {
    // This parser takes a writable buffer, so it gets its own copy and the shared text stays
    // intact for the checks after it.
    auto list = Copy(s);
    double values[10];
    double lo = 0, hi = 0;
    int n = NumParseList(list.get(), values, &lo, &hi);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 10);
    for (int i = 0; i < n; ++i) {
      // Comparisons with NaN are false, so a NaN entry would fail the range test whatever lo and
      // hi are.
      if (!std::isnan(values[i])) {
        ASSERT_TRUE(lo <= values[i] && values[i] <= hi);
      }
    }
  }
  {
    size_t extra = rng() % 40;
    auto buf = Copy(s, extra);
    // The capacity passed is the exact allocation. With extra at 0 there is no room for a single
    // separator, and the result must still end inside the buffer.
    NumInsertThousandsSeparators(buf.get(), s.size() + 1 + extra);
    ASSERT_LT(std::strlen(buf.get()), s.size() + 1 + extra);
  }
  {
    auto tok = Copy(s);
    char* p = tok.get();
    size_t guard = 0;
    while (char* token = StrNextToken(p, &p)) {
      ASSERT_NE(*token, '\0');
      ASSERT_EQ(std::strpbrk(token, " \t\n"), nullptr);
      // Each token uses up at least one character, so more tokens than characters means the scan
      // has stopped advancing.
      ASSERT_LE(++guard, s.size());
      if (*p == '\0') break;
    }
  }

  int e = StrDetectEncoding(t);
  ASSERT_TRUE(e == 0 || e == 1 || e == 2 || e == 4 || e == 8) << e;
  StrHasDoubleByte(t);
  StrHasKanaOrDoubleByte(t);
  int paper = PaperFindByName(t);
  ASSERT_TRUE(paper == -1 || (paper >= 0 && paper <= 28));

  // The locale-independent readers agree with the C library in the C locale.
  char* cEnd = nullptr;
  double expected = std::strtod(t, &cEnd);
  const char* end = nullptr;
  double got = NumStrtod(t, &end);
  ASSERT_TRUE(SameDouble(got, expected)) << testing::PrintToString(s);
  // Both end pointers lie in the same buffer, so equal offsets mean both readers consumed the same
  // characters.
  ASSERT_EQ(end - t, cEnd - t) << testing::PrintToString(s);
  double scanned = 0, cScanned = 0;
  int sr = NumScanDouble(t, &scanned);
  int csr = std::sscanf(t, "%lf", &cScanned);
  // sscanf gives EOF for text that ends before any conversion, such as "" or blanks, and 0 for
  // text that does not match; the two must not be mixed up.
  ASSERT_EQ(sr, csr) << testing::PrintToString(s);
  if (sr == 1) {
    ASSERT_TRUE(SameDouble(scanned, cScanned)) << testing::PrintToString(s);
  }
  NumAtoi(t);

  expr.ExprSetText(t);
  int code = expr.ExprParse();
  ASSERT_TRUE(code == EXPR_PARSE_OK || code == EXPR_PARSE_SYNTAX_ERROR ||
              code == EXPR_PARSE_STACK_OVERFLOW);
}

// Random bits rather than a random range, so that NaNs, infinities and denormals can turn up too.
double RandomDouble(std::mt19937_64& rng) {
  uint64_t bits = rng();
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace

TEST(GeometryFuzz, ParsersSurviveRandomText) {
  // strtod and sscanf follow the process locale, and a decimal comma would break the comparison in
  // Feed.
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  const auto deadline = Clock::now() + std::chrono::milliseconds(2000);
  // Feed draws from this generator as well, so adding or removing a draw there changes every later
  // input.
  std::mt19937 rng(20240611u);
  ExprEvaluator expr;  // one for all texts: variables set by one are read by later ones
  int fed = 0;
  for (int i = 0; i < 200000; ++i) {
    // The clock is read only once per 128 inputs, at i = 0, 128, 256 and so on.
    if ((i & 127) == 0 && Clock::now() > deadline) break;
    std::string s = MakeInput(rng);
    Feed(s, rng, expr);
    if (HasFatalFailure()) {
      ADD_FAILURE() << "input " << i << ": " << testing::PrintToString(s);
      return;
    }
    ++fed;
  }
  // Keeps a run that hit the deadline early from passing on very few inputs.
  EXPECT_GT(fed, 2000);
  std::printf("fed %d random texts\n", fed);
}

TEST(GeometryFuzz, NumericEdgesStayDefined) {
  std::mt19937_64 rng(7);
  ExprEvaluator expr;
  // The loop below uses the count 11 as a literal in two places; a change to this list has to
  // change both.
  const double specials[] = {0.0,          -0.0,          1e300,    -1e300,
                             2147483648.0, -2147483649.0, HUGE_VAL, -HUGE_VAL,
                             std::nan(""), 4.9e-324,      1e-300};
  char buf[64];
  for (int i = 0; i < 5000; ++i) {
    // For the first 11 rounds a and b are the same special value; after that a is random while b
    // keeps cycling through the list.
    double a = i < 11 ? specials[i] : RandomDouble(rng);
    double b = specials[static_cast<size_t>(i) % 11];
    NumTruncTolerant(a, 0.001);
    NumDiffersFromOne(a);
    // Sizes run from 0 to 63, so a buffer with no room at all is covered.
    size_t size = static_cast<size_t>(rng() % sizeof buf);
    int n = NumFormatScale(a, buf, size);
    ASSERT_GE(n, 2);
    // The precision runs from -5 to 34, which includes negative values.
    NumFormatG(buf, size, a, static_cast<int>(rng() % 40) - 5);
    NumFormatFixed(buf, size, a, static_cast<int>(rng() % 40) - 5);
    tagBLINE rect{{0, 0}, {a, b}};
    tagBLINE sheet{{0, 0}, {b, a}};
    int scale = PaperFitScale(&rect, &sheet);
    ASSERT_GE(scale, 0);
    ASSERT_EQ(scale % 5, 0);
    PaperFindPostcard(&rect);
    // Remainders and brackets of arbitrary values.
    std::string ta = NumToStringG(a, 17);
    std::string tb = NumToStringG(b, 17);
    expr.ExprEvaluate(("x=" + ta).c_str());
    expr.ExprEvaluate(("y=" + tb).c_str());
    expr.ExprEvaluate("x%y");
    expr.ExprEvaluate("y%x");
    expr.ExprEvaluate("[x]");
    // The results are dropped on purpose: values this arbitrary have no simple expected answer,
    // and the sanitizers are what would fail the test.
    expr.ExprEvaluate("[y]+[x*y]%[x/y]");
  }
}
