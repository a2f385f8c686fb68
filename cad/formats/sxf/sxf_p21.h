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
#include <memory>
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

// Parameters packed into bytes, for keeping many instances compactly: a
// list is the count of its items, the length of the items' bytes, then the
// items; a value is its kind in a byte, then
//   String, Enum, Binary   the length and the bytes (a String decoded);
//   Integer, Ref           the number (zigzag: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...);
//   Real                   the 8 bytes of the double;
//   Unset, Derived         nothing;
//   List                   the list;
//   Typed                  the name as a String's, then the list.
// Counts, lengths and numbers are written 7 bits a byte, low bits first.
// An instance's parameters are a list; a complex instance's are its parts
// as Typed values.
// Appends the packed form of params to *out.
void Pack(const std::vector<Value>& params, std::string* out);

struct Limits {
  std::size_t maxInstances = 20'000'000;
  int maxDepth = 64;  // nesting of lists
};

// Parses bytes.  False with *error (CP932, naming the line) for anything
// that is not a complete, well-formed file.
bool Parse(std::string_view bytes, File* out, std::string* error, const Limits& limits = {});

// A file read instance by instance through a window of its bytes (a few
// megabytes), for files too large to hold parsed at once.  Accepts and
// refuses exactly what Parse does, with the same messages.
class InstanceStream {
 public:
  // fd: a regular file open for reading, of size bytes; the stream closes it.
  // window: the bytes read at a time (0: a few megabytes; tests use tiny
  // ones, so that instances straddle the windows' ends).
  InstanceStream(int fd, std::uint64_t size, const Limits& limits = {}, std::size_t window = 0);
  ~InstanceStream();
  InstanceStream(const InstanceStream&) = delete;
  InstanceStream& operator=(const InstanceStream&) = delete;

  // The start of the file and its header section.  False with *error.
  bool Header(std::vector<Instance>* header, std::string* error);
  // The next data instance into *inst (its storage is reused): 1 read, with
  // *at its offset in the file and *plain true when no comment or SXF block
  // mark lies inside it (Again gives it back then); 0 the file ended well;
  // -1 an error, with *error.
  int Next(Instance* inst, std::uint64_t* at, bool* plain, std::string* error);
  // As Next, with the instance's name as written into *name and its
  // parameters packed (as Pack packs them) into *packed, both valid until
  // the next call; inst->name and inst->params are not to be read then.
  int NextPacked(Instance* inst, std::uint64_t* at, std::string_view* name,
                 std::string_view* packed, std::string* error);
  // The plain instance Next read at offset at, read again.  False with
  // *error when the file no longer holds it.
  bool Again(std::uint64_t at, Instance* inst, std::string* error);

  // With texts only on, an instance of the simple form NAME('text', ...)
  // (ASCII texts, nothing between the tokens) that Next or Again reads
  // gives its texts in Texts() (views into the window, valid until the next
  // call) and leaves its parameters empty; Simple() tells which.
  void SetTextsOnly(bool on);
  bool Simple() const;
  const std::vector<std::string_view>& Texts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Decodes the body of a string (between its quotes) as the parser does;
// backslashQuoted: the \'…\' form.
std::string DecodeString(std::string_view body, bool backslashQuoted);

}  // namespace tv::p21
