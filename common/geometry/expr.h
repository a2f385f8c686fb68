#pragma once
// Expr: evaluation of one arithmetic statement by an ExprEvaluator, which
// holds its own variables and last result.
//
// An evaluator's variables (a-z, A-Z, _a-_z, _A-_Z, 26 doubles each) and
// last result start at 0 and live as long as the evaluator, never reset
// between calls: an assignment such as A=5 in one call is seen by A*2 in a
// later one on the same evaluator.  Two evaluators never see each other's
// variables or results.  One evaluator is not thread-safe; separate
// evaluators may run on separate threads.

#include <cstddef>
#include <string>

// Token codes of ExprLex.  Any other character is returned as its own code
// (its byte value, 1-255).
enum {
  EXPR_TOKEN_BAD_NUMBER = 256,  // a malformed number; no rule accepts it
  EXPR_TOKEN_VAR_LOWER = 257,  // a-z, value = letter index 0-25
  EXPR_TOKEN_VAR_UPPER = 258,  // A-Z
  EXPR_TOKEN_VAR_ULOWER = 259,  // _a-_z
  EXPR_TOKEN_VAR_UUPPER = 260,  // _A-_Z
  EXPR_TOKEN_SQRT = 261,
  EXPR_TOKEN_SIN = 262,
  EXPR_TOKEN_COS = 263,
  EXPR_TOKEN_TAN = 264,
  EXPR_TOKEN_ASIN = 265,
  EXPR_TOKEN_ACOS = 266,
  EXPR_TOKEN_ATAN = 267,
  EXPR_TOKEN_ATAN2 = 268,
  EXPR_TOKEN_HYPOT = 269,
  EXPR_TOKEN_LOG10 = 270,
  EXPR_TOKEN_LOG = 271,
  EXPR_TOKEN_EXP = 272,
  EXPR_TOKEN_END = 273,  // NUL, newline, tab or blank
  EXPR_TOKEN_NUMBER = 274,  // value = the number
};

// Results of ExprParse.
enum {
  EXPR_PARSE_OK = 0,
  EXPR_PARSE_SYNTAX_ERROR = 1,
  EXPR_PARSE_STACK_OVERFLOW = 2,
};

// Depth of the parser stack; deeper nesting stops the parse.
inline constexpr int EXPR_STACK_DEPTH = 150;

class ExprEvaluator {
 public:
  ExprEvaluator() = default;

  // Evaluates the first statement of text and returns the last result:
  // the statement's value, or the previous result when it does not parse
  // (0 before any successful evaluation).  A null text counts as empty.
  double ExprEvaluate(const char* text);

  // Makes (a private copy of) text the lexer's current text, read from its
  // start.  ExprEvaluate calls it; ExprParse and ExprLex read from it.
  void ExprSetText(const char* text);

  // Parses and evaluates one statement from the lexer's current text.  On
  // success the last result becomes its value.  Returns EXPR_PARSE_OK,
  // EXPR_PARSE_SYNTAX_ERROR (the rest of the statement is skipped) or
  // EXPR_PARSE_STACK_OVERFLOW.
  int ExprParse();

  // The next token of the current text; *value (when not null) receives
  // the letter index of a variable, the value of a number, else 0.
  // Returns EXPR_TOKEN_END at the end of the text without moving past it.
  int ExprLex(double* value);

 private:
  struct Parser;  // the recursive-descent parser over this evaluator

  // Variable sets a-z, A-Z, _a-_z, _A-_Z.
  double m_vars[4][26] = {};
  double m_lastResult = 0.0;

  // Lexer state.
  std::string m_text;
  std::size_t m_pos = 0;
};
