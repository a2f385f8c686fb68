#include "common/geometry/expr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPrevious = std::numeric_limits<double>::lowest();  // marks "previous result"
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The value of a 50-digit number (the longest the lexer takes in one piece).
const double kFifty = std::strtod("12345678901234567890123456789012345678901234567890", nullptr);

struct Step {
  const char* text;
  double expected;  // kPrevious: the result of the step before
  double tolerance = 0;  // 0: exact
};

// Runs the steps in order on one evaluator; its state carries from one to the next.
void RunSteps(ExprEvaluator& expr, const Step* steps, size_t count) {
  double previous = expr.ExprEvaluate("0");
  for (size_t i = 0; i < count; ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(std::string("step ") + std::to_string(i) + " \"" + s.text + "\"");
    double expected = s.expected == kPrevious ? previous : s.expected;
    double got = expr.ExprEvaluate(s.text);
    if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got)) << got;
    else if (s.tolerance > 0) EXPECT_NEAR(got, expected, s.tolerance);
    else EXPECT_EQ(got, expected);
    previous = got;
  }
}

}  // namespace

TEST(Expr, ArithmeticPrecedenceAndFunctions) {
  ExprEvaluator expr;
  const Step steps[] = {
      {"2*(3+4)", 14},
      {"[2.7]", 2},
      {"[-2.7]", -2},
      {"{2.7}", 2.7},
      {"sin(30)", 0.5, 1e-8},
      {"cos(60)", 0.5, 1e-8},
      {"tan(45)", 1, 1e-7},  // degrees convert with 57.29578
      {"atan(1)", 0.7853981633974483},
      {"asin(1)", std::asin(1.0)},
      {"acos(0)", std::acos(0.0)},
      {"atan2(1,-1)", std::atan2(1.0, -1.0)},
      {"hypot(3,4)", 5},
      {"sqrt(16)", 4},
      {"log10(1000)", 3, 1e-12},
      {"log(exp(2))", 2, 1e-12},
      {"-2+3", 1},
      {"8-2-1", 5},
      {"8/2/2", 2},
      {"2+3*4-5", 9},
      {"-2*3", -6},
      {"--2", 2},
      {"2*-3", -6},
      {"1+2", 3},
      {"1 +2", 1},  // a blank ends the statement
      {"3 4", 3},
      {"3\t4", 3},
      {"3\n4", 3},
      {"1e+5", 100000},
      {"1e-2*100", 1},
      {".5+1.", 1.5},
      {"1/0", kInf},
      {"sqrt(-1)", kNaN},
      {"log(0)", -kInf},
      {"((((((((((1))))))))))", 1},
      {"[{(2.5)}]", 2},
  };
  RunSteps(expr, steps, sizeof steps / sizeof steps[0]);
}

TEST(Expr, RemainderTakesTheRestOfTheExpression) {
  ExprEvaluator expr;
  const Step steps[] = {
      {"7%4-1", 1},  // 7 % (4 - 1)
      {"1+7%4", 4},
      {"2*10%4", 4},  // 2 * (10 % 4)
      {"10%4*2", 2},  // 10 % (4 * 2)
      {"(7%4)-1", 2},
      {"-7%4", -3},
      {"7%-4", 3},
      {"7.9%2.9", 1},  // 7 % 2
      {"7%4%3", 0},  // 7 % (4 % 3)
      {"(10%4)*2", 4},
      {"hypot(7%4,4)", 5},
      {"2+[7%4]*3", 2 + 3 * 3},
      // Remainders the C operators leave undefined are defined here.
      {"7%0", kNaN},
      {"7%0.5", kNaN},  // the divisor truncates to 0
      {"(0-2147483647-1)%(0-1)", 0},
      {"1e10%3", 1},  // beyond the int range: exact remainder of the integers
      {"-1e10%7", std::fmod(-1e10, 7)},
      {"1e300%1e299", std::fmod(1e300, 1e299)},
      {"5%1e300", 5},
      {"(1/0)%3", kNaN},
      {"sqrt(-1)%3", kNaN},
      {"[1e20]", 1e20},
      {"[-1e20]", -1e20},
      {"[1/0]", kInf},
      {"[sqrt(-1)]", kNaN},
      {"[2147483647.5]", 2147483647},
      {"[-2147483648.5]", -2147483648.0},
  };
  RunSteps(expr, steps, sizeof steps / sizeof steps[0]);
  EXPECT_FALSE(std::signbit(expr.ExprEvaluate("[-0.5]")));  // truncated to the integer 0
}

TEST(Expr, VariablesPersistBetweenCalls) {
  ExprEvaluator expr;
  const Step steps[] = {
      {"A=4", 4},
      {"A*A", 16},
      {"1+a=2", 3},
      {"a", 2},
      {"a=b=3", 3},
      {"a+b", 6},
      {"_a=2", 2},
      {"_A=5", 5},
      {"_a*_A", 10},
      {"_a+a+A+_A", 2 + 3 + 4 + 5},
      {"x=30", 30},
      {"sinx", kPrevious},  // sin followed by the variable x: no '(' -> error
      {"sin(x)", 0.5, 1e-8},
      {"2*c=3+1", 8},  // the assignment takes everything to its right
      {"c", 4},
      {"-d=2", -2},
      {"d", 2},
      {"e=2", 2},  // a lone e is a variable
      {"2e", 2},  // ... but after digits it is part of the number
      {"Z=e%3", 2},
      {"a=5)", kPrevious},  // the assignment is made before the error is seen
      {"a", 5},
      {"a=7+", kPrevious},  // the right side never completed: a is unchanged
      {"a", 5},
  };
  RunSteps(expr, steps, sizeof steps / sizeof steps[0]);
}

TEST(Expr, SyntaxErrorsReturnThePreviousResult) {
  ExprEvaluator expr;
  const Step steps[] = {
      {"42", 42},
      {"1+", kPrevious},
      {"", kPrevious},
      {" 1", kPrevious},  // the blank is an empty statement
      {"1e5+2", kPrevious},
      {"1e5-2", kPrevious},
      {"1e--5", kPrevious},
      {"1.2.3", kPrevious},
      {"1e5.", kPrevious},
      {"1e5e3", kPrevious},
      {"1E5", kPrevious},
      {"(1", kPrevious},
      {"1)", kPrevious},
      {"()", kPrevious},
      {"[1}", kPrevious},
      {"*2", kPrevious},
      {"+2", kPrevious},
      {"2 * 3", 2},
      {"2*", kPrevious},
      {"sin 30", kPrevious},
      {"atan2(1)", kPrevious},
      {"sqrt(1,2)", kPrevious},
      {"a%3=4", kPrevious},
      {"(a)=4", kPrevious},
      {"at", kPrevious},
      {"_1", kPrevious},
      {"2x", kPrevious},
      {"1,2", kPrevious},
      {"@", kPrevious},
      {"\xE3\x81\x82", kPrevious},
      {"12345678901234567890123456789012345678901234567890", kFifty},
      {"123456789012345678901234567890123456789012345678901", kPrevious},  // 51 characters
  };
  RunSteps(expr, steps, sizeof steps / sizeof steps[0]);
  EXPECT_EQ(expr.ExprEvaluate(nullptr), expr.ExprEvaluate("1+"));
}

TEST(Expr, ParseCodesAndStackDepth) {
  ExprEvaluator expr;
  struct Case {
    std::string text;
    int code;
  } cases[] = {
      {"1+2", EXPR_PARSE_OK},
      {"1+", EXPR_PARSE_SYNTAX_ERROR},
      {"", EXPR_PARSE_SYNTAX_ERROR},
      {std::string(100, '(') + "1" + std::string(100, ')'), EXPR_PARSE_OK},
      {std::string(200, '(') + "1" + std::string(200, ')'), EXPR_PARSE_STACK_OVERFLOW},
      {std::string(140, '-') + "1", EXPR_PARSE_OK},
      {std::string(200, '-') + "1", EXPR_PARSE_STACK_OVERFLOW},
      {std::string(100000, '('), EXPR_PARSE_STACK_OVERFLOW},
      {std::string(100000, '-'), EXPR_PARSE_STACK_OVERFLOW},
  };
  std::string chain;
  for (int i = 0; i < 100; ++i) chain += "1%";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    expr.ExprSetText(c.text.c_str());
    EXPECT_EQ(expr.ExprParse(), c.code);
  }
  // An overflow leaves the last result unchanged.
  expr.ExprEvaluate("77");
  EXPECT_EQ(expr.ExprEvaluate((std::string(200, '(') + "1" + std::string(200, ')')).c_str()), 77);
  EXPECT_EQ(expr.ExprEvaluate((chain + "1").c_str()), 77);  // 100 pending remainders nest too deep
  std::string sum = "1";
  for (int i = 0; i < 999; ++i) sum += "+1";
  EXPECT_EQ(expr.ExprEvaluate(sum.c_str()), 1000);  // left-assoc sums stay shallow
}

TEST(Expr, Lexer) {
  ExprEvaluator expr;
  struct Token {
    int code;
    double value;
  };
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  } cases[] = {
      {"sinx", {{EXPR_TOKEN_SIN, 0}, {EXPR_TOKEN_VAR_LOWER, 23}, {EXPR_TOKEN_END, 0}}},
      {"atan2(", {{EXPR_TOKEN_ATAN2, 0}, {'(', 0}, {EXPR_TOKEN_END, 0}}},
      {"atan(", {{EXPR_TOKEN_ATAN, 0}, {'(', 0}}},
      {"asin acos", {{EXPR_TOKEN_ASIN, 0}, {EXPR_TOKEN_END, 0}, {EXPR_TOKEN_ACOS, 0}}},
      {"log10log", {{EXPR_TOKEN_LOG10, 0}, {EXPR_TOKEN_LOG, 0}, {EXPR_TOKEN_END, 0}}},
      {"sqrt cos tan hypot exp",
       {{EXPR_TOKEN_SQRT, 0},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_COS, 0},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_TAN, 0},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_HYPOT, 0},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_EXP, 0}}},
      {"aZ_q_Q",
       {{EXPR_TOKEN_VAR_LOWER, 0},
        {EXPR_TOKEN_VAR_UPPER, 25},
        {EXPR_TOKEN_VAR_ULOWER, 16},
        {EXPR_TOKEN_VAR_UUPPER, 16}}},
      {"_1", {{'_', 0}, {EXPR_TOKEN_NUMBER, 1}}},
      {"1e+5", {{EXPR_TOKEN_NUMBER, 100000}, {EXPR_TOKEN_END, 0}}},
      {"2.5e-1*", {{EXPR_TOKEN_NUMBER, 0.25}, {'*', 0}}},
      {"1e5+2", {{EXPR_TOKEN_BAD_NUMBER, 0}}},
      {"1..", {{EXPR_TOKEN_BAD_NUMBER, 0}}},
      {"1+2", {{EXPR_TOKEN_NUMBER, 1}, {'+', 0}, {EXPR_TOKEN_NUMBER, 2}}},
      {"1\t2\n",
       {{EXPR_TOKEN_NUMBER, 1},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_NUMBER, 2},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_END, 0},
        {EXPR_TOKEN_END, 0}}},
      {"%=()[]{},",
       {{'%', 0}, {'=', 0}, {'(', 0}, {')', 0}, {'[', 0}, {']', 0}, {'{', 0}, {'}', 0}, {',', 0}}},
      {"\xE3@", {{0xE3, 0}, {'@', 0}}},
      {"123456789012345678901234567890123456789012345678901",
       {{EXPR_TOKEN_NUMBER, kFifty}, {EXPR_TOKEN_NUMBER, 1}, {EXPR_TOKEN_END, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expr.ExprSetText(c.text);
    for (const Token& t : c.tokens) {
      double value = -1;
      EXPECT_EQ(expr.ExprLex(&value), t.code);
      if (t.code == EXPR_TOKEN_NUMBER ||
          (t.code >= EXPR_TOKEN_VAR_LOWER && t.code <= EXPR_TOKEN_VAR_UUPPER)) {
        EXPECT_EQ(value, t.value);
      }
    }
  }
  EXPECT_EQ(expr.ExprLex(nullptr), EXPR_TOKEN_END);
}

TEST(Expr, EvaluatorsKeepTheirOwnVariablesAndResults) {
  ExprEvaluator user;
  ExprEvaluator part;
  EXPECT_EQ(user.ExprEvaluate("a=3"), 3);
  EXPECT_EQ(part.ExprEvaluate("a"), 0);  // part's a was never assigned
  EXPECT_EQ(part.ExprEvaluate("a=10"), 10);
  EXPECT_EQ(user.ExprEvaluate("a*2"), 6);  // user's a is still 3
  EXPECT_EQ(part.ExprEvaluate("a+1"), 11);
  EXPECT_EQ(user.ExprEvaluate("_Z=7"), 7);
  EXPECT_EQ(part.ExprEvaluate("_Z"), 0);

  // A statement that does not parse returns that evaluator's own previous result.
  EXPECT_EQ(user.ExprEvaluate("40+2"), 42);
  EXPECT_EQ(part.ExprEvaluate("5"), 5);
  EXPECT_EQ(user.ExprEvaluate("1+"), 42);
  EXPECT_EQ(part.ExprEvaluate("1+"), 5);
  ExprEvaluator fresh;
  EXPECT_EQ(fresh.ExprEvaluate("1+"), 0);  // no result yet
  EXPECT_EQ(fresh.ExprEvaluate("a"), 0);

  // The lexer's text is each evaluator's own: setting one text leaves the
  // other's reading position where it was.
  user.ExprSetText("1+2");
  part.ExprSetText("x");
  double value = -1;
  EXPECT_EQ(user.ExprLex(&value), EXPR_TOKEN_NUMBER);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(part.ExprLex(&value), EXPR_TOKEN_VAR_LOWER);
  EXPECT_EQ(value, 23);
  EXPECT_EQ(user.ExprLex(&value), '+');
  EXPECT_EQ(part.ExprLex(&value), EXPR_TOKEN_END);
  EXPECT_EQ(user.ExprLex(&value), EXPR_TOKEN_NUMBER);
  EXPECT_EQ(value, 2);

  // A parse that overflows the stack on one evaluator leaves the other untouched.
  EXPECT_EQ(part.ExprEvaluate((std::string(200, '(') + "1" + std::string(200, ')')).c_str()), 5);
  EXPECT_EQ(user.ExprEvaluate("a"), 3);
  EXPECT_EQ(part.ExprEvaluate("a"), 10);

  // A copy starts from the original's state and then goes its own way.
  ExprEvaluator copy = user;
  EXPECT_EQ(copy.ExprEvaluate("a"), 3);
  EXPECT_EQ(copy.ExprEvaluate("a=100"), 100);
  EXPECT_EQ(user.ExprEvaluate("a"), 3);
}
