#include "common/geometry/expr.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/geometry/numfmt.h"

// A hand-written recursive-descent parser that behaves like the table-driven
// LALR(1) parser of the grammar
//
//   stmt : expr END
//   expr : NUMBER | VAR | VAR '=' expr | '-' expr | expr '+' expr | ...
//        | expr '%' expr | '(' expr ')' | '{' expr '}' | '[' expr ']'
//        | FUNC '(' expr ')' | FUNC2 '(' expr ',' expr ')'
//
// with '+' '-' below '*' '/' below unary minus, and with '=' and '%' having
// no precedence: their conflicts resolve to shift, so their right operand is
// everything up to the end of the enclosing expression while their left
// operand is the single operand written before them.  The notional parser
// stack (one entry per pending symbol plus the start state) is counted and
// limited to EXPR_STACK_DEPTH entries, which also bounds the recursion.

namespace {

constexpr double kDegPerRad = 57.29578;
constexpr size_t kMaxNumberLength = 50;

struct Keyword {
  const char* word;
  int token;
};

// Tried in this order; the first whose letters match is taken.
const Keyword kKeywords[] = {
    {"sqrt", EXPR_TOKEN_SQRT},   {"sin", EXPR_TOKEN_SIN},   {"cos", EXPR_TOKEN_COS},
    {"tan", EXPR_TOKEN_TAN},     {"asin", EXPR_TOKEN_ASIN}, {"acos", EXPR_TOKEN_ACOS},
    {"atan2", EXPR_TOKEN_ATAN2}, {"atan", EXPR_TOKEN_ATAN}, {"hypot", EXPR_TOKEN_HYPOT},
    {"log10", EXPR_TOKEN_LOG10}, {"log", EXPR_TOKEN_LOG},   {"exp", EXPR_TOKEN_EXP},
};

bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

double NaN() { return std::numeric_limits<double>::quiet_NaN(); }

bool InIntRange(double t) {
  return t >= static_cast<double>(INT_MIN) && t <= static_cast<double>(INT_MAX);
}

// [e]: truncated toward zero to an integer.  In the int range the result is
// that int (so [-0.5] is +0); beyond it the truncated double; NaN stays NaN.
double TruncToInteger(double e) {
  double t = std::trunc(e);
  if (InIntRange(t)) return static_cast<double>(static_cast<int>(t));
  return t;
}

// e1 % e2: the remainder of the values truncated to integers, with the sign
// of e1.  A divisor that truncates to 0, NaN or infinite operands give NaN;
// INT_MIN % -1 gives 0.
double Remainder(double e1, double e2) {
  double a = std::trunc(e1);
  double b = std::trunc(e2);
  if (std::isnan(a) || std::isnan(b) || std::isinf(a)) return NaN();
  if (b == 0.0) return NaN();
  if (InIntRange(a) && InIntRange(b)) {
    int ia = static_cast<int>(a);
    int ib = static_cast<int>(b);
    if (ib == -1) return 0.0;
    return static_cast<double>(ia % ib);
  }
  return std::fmod(a, b);  // exact; fmod(a, inf) is a
}

}  // namespace

// ---- Parser -------------------------------------------------------------

// The state of one parse: the current token and the notional stack.  The
// variables, the last result and the text stay in the evaluator.
struct ExprEvaluator::Parser {
  ExprEvaluator& m_eval;
  int m_token = EXPR_TOKEN_END;
  double m_tokenValue = 0.0;
  int m_depth = 0;
  int m_failure = EXPR_PARSE_OK;

  explicit Parser(ExprEvaluator& evaluator) : m_eval(evaluator) {}

  double& Variable(int token, int index) {
    return m_eval.m_vars[token - EXPR_TOKEN_VAR_LOWER][index];
  }

  void Advance() { m_token = m_eval.ExprLex(&m_tokenValue); }

  bool Fail(int code) {
    if (m_failure == EXPR_PARSE_OK) m_failure = code;
    return false;
  }

  // Pushes n entries on the notional stack; false (and a stack overflow) when
  // they do not fit.
  bool Push(int n) {
    if (m_depth + n > EXPR_STACK_DEPTH) return Fail(EXPR_PARSE_STACK_OVERFLOW);
    m_depth += n;
    return true;
  }

  void Pop(int n) { m_depth -= n; }

  // The operand in the slot already pushed by ParseOperand.
  bool ParsePrimary(double* out) {
    int token = m_token;
    switch (token) {
      case EXPR_TOKEN_NUMBER:
        *out = m_tokenValue;
        Advance();
        return true;

      case EXPR_TOKEN_VAR_LOWER:
      case EXPR_TOKEN_VAR_UPPER:
      case EXPR_TOKEN_VAR_ULOWER:
      case EXPR_TOKEN_VAR_UUPPER: {
        int index = static_cast<int>(m_tokenValue);
        if (index < 0 || index >= 26) return Fail(EXPR_PARSE_SYNTAX_ERROR);
        Advance();
        if (m_token != '=') {
          *out = Variable(token, index);
          return true;
        }
        if (!Push(1)) return false;  // '='
        Advance();
        double v = 0.0;
        bool ok = ParseExpr(&v);
        Pop(1);
        if (!ok) return false;
        Variable(token, index) = v;
        *out = v;
        return true;
      }

      case '(':
      case '{':
      case '[': {
        int close = token == '(' ? ')' : token == '{' ? '}' : ']';
        Advance();
        double v = 0.0;
        if (!ParseExpr(&v)) return false;
        if (m_token != close) return Fail(EXPR_PARSE_SYNTAX_ERROR);
        if (!Push(2)) return false;  // expr and the closing bracket
        Pop(2);
        Advance();
        *out = token == '[' ? TruncToInteger(v) : v;
        return true;
      }

      case EXPR_TOKEN_SQRT:
      case EXPR_TOKEN_SIN:
      case EXPR_TOKEN_COS:
      case EXPR_TOKEN_TAN:
      case EXPR_TOKEN_ASIN:
      case EXPR_TOKEN_ACOS:
      case EXPR_TOKEN_ATAN:
      case EXPR_TOKEN_ATAN2:
      case EXPR_TOKEN_HYPOT:
      case EXPR_TOKEN_LOG10:
      case EXPR_TOKEN_LOG:
      case EXPR_TOKEN_EXP: {
        Advance();
        if (m_token != '(') return Fail(EXPR_PARSE_SYNTAX_ERROR);
        if (!Push(1)) return false;  // '('
        Advance();
        double a = 0.0;
        double b = 0.0;
        bool ok = ParseExpr(&a);
        int extra = 0;
        if (ok && (token == EXPR_TOKEN_ATAN2 || token == EXPR_TOKEN_HYPOT)) {
          if (m_token != ',') {
            ok = Fail(EXPR_PARSE_SYNTAX_ERROR);
          } else if ((ok = Push(2))) {  // expr ','
            extra = 2;
            Advance();
            ok = ParseExpr(&b);
          }
        }
        if (ok && m_token != ')') ok = Fail(EXPR_PARSE_SYNTAX_ERROR);
        if (ok && Push(2)) Pop(2);  // expr ')'
        else ok = false;
        Pop(1 + extra);
        if (!ok) return false;
        Advance();
        switch (token) {
          case EXPR_TOKEN_SQRT:
            *out = std::sqrt(a);
            break;
          case EXPR_TOKEN_SIN:
            *out = std::sin(a / kDegPerRad);
            break;
          case EXPR_TOKEN_COS:
            *out = std::cos(a / kDegPerRad);
            break;
          case EXPR_TOKEN_TAN:
            *out = std::tan(a / kDegPerRad);
            break;
          case EXPR_TOKEN_ASIN:
            *out = std::asin(a);
            break;
          case EXPR_TOKEN_ACOS:
            *out = std::acos(a);
            break;
          case EXPR_TOKEN_ATAN:
            *out = std::atan(a);
            break;
          case EXPR_TOKEN_ATAN2:
            *out = std::atan2(a, b);
            break;
          case EXPR_TOKEN_HYPOT:
            *out = std::hypot(a, b);
            break;
          case EXPR_TOKEN_LOG10:
            *out = std::log10(a);
            break;
          case EXPR_TOKEN_LOG:
            *out = std::log(a);
            break;
          default:
            *out = std::exp(a);
            break;
        }
        return true;
      }

      default:
        return Fail(EXPR_PARSE_SYNTAX_ERROR);
    }
  }

  // One operand, with a '%' after it taking everything to the end of the
  // enclosing expression as its right operand.
  bool ParseOperand(double* out) {
    if (!Push(1)) return false;  // the operand's token, later its value
    double v = 0.0;
    bool ok = ParsePrimary(&v);
    if (ok && m_token == '%') {
      if ((ok = Push(1))) {  // '%'
        Advance();
        double r = 0.0;
        ok = ParseExpr(&r);
        Pop(1);
        if (ok) v = Remainder(v, r);
      }
    }
    Pop(1);
    if (ok) *out = v;
    return ok;
  }

  bool ParseUnary(double* out) {
    if (m_token != '-') return ParseOperand(out);
    if (!Push(1)) return false;  // '-'
    Advance();
    double v = 0.0;
    bool ok = ParseUnary(&v);
    Pop(1);
    if (ok) *out = -v;
    return ok;
  }

  bool ParseTerm(double* out) {
    double left = 0.0;
    if (!ParseUnary(&left)) return false;
    while (m_token == '*' || m_token == '/') {
      int op = m_token;
      if (!Push(2)) return false;  // expr and the operator
      Advance();
      double right = 0.0;
      bool ok = ParseUnary(&right);
      Pop(2);
      if (!ok) return false;
      left = op == '*' ? left * right : left / right;
    }
    *out = left;
    return true;
  }

  bool ParseExpr(double* out) {
    double left = 0.0;
    if (!ParseTerm(&left)) return false;
    while (m_token == '+' || m_token == '-') {
      int op = m_token;
      if (!Push(2)) return false;
      Advance();
      double right = 0.0;
      bool ok = ParseTerm(&right);
      Pop(2);
      if (!ok) return false;
      left = op == '+' ? left + right : left - right;
    }
    *out = left;
    return true;
  }
};

void ExprEvaluator::ExprSetText(const char* text) {
  m_text.assign(text ? text : "");
  m_pos = 0;
}

int ExprEvaluator::ExprLex(double* value) {
  if (value) *value = 0.0;
  if (m_pos >= m_text.size()) {
    m_pos = m_text.size();
    return EXPR_TOKEN_END;
  }
  const char* s = m_text.c_str();
  size_t p = m_pos;
  unsigned char c = static_cast<unsigned char>(s[p]);

  if (c == '\0') return EXPR_TOKEN_END;  // an embedded NUL ends the text too
  if (c == '\n' || c == '\t' || c == ' ') {
    m_pos = p + 1;
    return EXPR_TOKEN_END;
  }
  if (IsLower(c)) {
    for (const Keyword& k : kKeywords) {
      size_t len = std::strlen(k.word);
      if (std::strncmp(s + p, k.word, len) == 0) {
        m_pos = p + len;
        return k.token;
      }
    }
    m_pos = p + 1;
    if (value) *value = c - 'a';
    return EXPR_TOKEN_VAR_LOWER;
  }
  if (IsUpper(c)) {
    m_pos = p + 1;
    if (value) *value = c - 'A';
    return EXPR_TOKEN_VAR_UPPER;
  }
  if (c == '_') {
    unsigned char n = static_cast<unsigned char>(s[p + 1]);
    if (IsLower(n)) {
      m_pos = p + 2;
      if (value) *value = n - 'a';
      return EXPR_TOKEN_VAR_ULOWER;
    }
    if (IsUpper(n)) {
      m_pos = p + 2;
      if (value) *value = n - 'A';
      return EXPR_TOKEN_VAR_UUPPER;
    }
    m_pos = p + 1;
    return '_';
  }
  if (IsDigit(c) || c == '.') {
    char buf[kMaxNumberLength + 1];
    size_t n = 0;
    bool point = false;
    bool exponent = false;
    unsigned char prev = 0;
    while (n < kMaxNumberLength) {
      unsigned char ch = static_cast<unsigned char>(s[p]);
      bool bad = false;
      if (IsDigit(ch)) {
      } else if (ch == '.') {
        bad = point || exponent;
        point = true;
      } else if (ch == 'e') {
        bad = exponent;
        exponent = true;
      } else if ((ch == '+' || ch == '-') && exponent) {
        bad = prev != 'e';
      } else {
        break;
      }
      if (bad) {
        m_pos = p + 1;
        return EXPR_TOKEN_BAD_NUMBER;
      }
      buf[n++] = static_cast<char>(ch);
      prev = ch;
      ++p;
    }
    buf[n] = '\0';
    m_pos = p;
    double v = NumAtof(buf);
    if (value) *value = v;
    return EXPR_TOKEN_NUMBER;
  }
  m_pos = p + 1;
  return c;
}

int ExprEvaluator::ExprParse() {
  Parser p(*this);
  p.m_depth = 1;  // the start state
  p.Advance();
  double v = 0.0;
  if (p.ParseExpr(&v) && p.m_token == EXPR_TOKEN_END) {
    m_lastResult = v;
    return EXPR_PARSE_OK;
  }
  if (p.m_failure == EXPR_PARSE_OK) p.m_failure = EXPR_PARSE_SYNTAX_ERROR;
  // Skip the rest of the statement.
  while (p.m_token != EXPR_TOKEN_END) p.Advance();
  return p.m_failure;
}

double ExprEvaluator::ExprEvaluate(const char* text) {
  ExprSetText(text);
  ExprParse();
  return m_lastResult;
}
