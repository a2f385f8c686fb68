#pragma once
// ISO 10303-21 physical files: the lexer and parser under the SXF library.
// Reads the HEADER and DATA sections into instances "#n = NAME(params)";
// parameters are strings, integers, reals, enumerations, references,
// unset ($) and derived (*) values, lists and typed values.  Comments are
// skipped, except that the data inside "/*SXF ... SXF*/" blocks (the
// feature-comment form) is read as instances.
//
// Strings: plain quotes ('it''s') and backslash quotes (\'…\', in which a
// lone quote is a character); the escapes \\, \X2\hhhh…\X0\, \X4\…\X0\,
// \X\hh and \S\c are decoded to CP932 (a character CP932 lacks becomes
// '?').  A Shift-JIS lead byte takes the next byte with it, so the 0x5C of
// "表" or "ソ" is never read as an escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv::p21 {

struct Value {
  enum Kind : std::uint8_t { String, Integer, Real, Enum, Ref, Unset, Derived, List, Typed, Binary };
  Kind kind = Unset;
  std::string text;  // String (CP932), Enum, Binary, Typed's name
  std::int64_t integer = 0;  // Integer, Ref
  double real = 0;  // Real and Integer
  std::vector<Value> items;  // List, Typed's parameters
};

struct Instance {
  std::int64_t id = 0;  // 0 in the header
  std::string name;  // upper or lower case as written
  std::vector<Value> params;
  std::size_t line = 0;  // 1-based line of the '#'
};

struct File {
  std::vector<Instance> header;
  std::vector<Instance> data;
};

struct Limits {
  std::size_t maxInstances = 20'000'000;
  int maxDepth = 64;  // nesting of lists
};

// Parses bytes.  False with *error (CP932, naming the line) for anything
// that is not a complete, well-formed file.
bool Parse(std::string_view bytes, File* out, std::string* error, const Limits& limits = {});

// Decodes the body of a string (between its quotes) as the parser does;
// backslashQuoted: the \'…\' form.
std::string DecodeString(std::string_view body, bool backslashQuoted);

}  // namespace tv::p21
