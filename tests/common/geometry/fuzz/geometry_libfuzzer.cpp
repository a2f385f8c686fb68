// libFuzzer entry for the number, angle, list, token and expression parsers.
// Built with clang when clang++ is installed (cw_libfuzzer in
// tests/common/geometry/CMakeLists.txt); run from the build folder:
//
//   tests/common/geometry/libfuzzer/fuzz_geometry -max_total_time=60

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/geometry/expr.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"
#include "common/geometry/str.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One NUL-terminated text of exactly the input's bytes (up to a NUL).
  std::string s(reinterpret_cast<const char*>(data), size);
  s = s.c_str();
  const char* t = s.c_str();

  NumCheckDecimal(t);
  NumCheckInteger(t);
  NumCheckUnsigned(t);
  double v = 0;
  int r = NumParseAngle(t, &v);
  if (r != -1 && r != 1 && r != 2) std::abort();
  if (std::strcmp(t, s.c_str()) != 0) std::abort();
  NumParseAngleSigned360(t, &v);
  NumParseAngleWithin90(t, &v);
  NumParseFactor(t);

  std::string list = s;
  double values[10];
  double lo = 0, hi = 0;
  if (NumParseList(list.data(), values, &lo, &hi) > 10) std::abort();

  std::string sep = s;
  sep.resize(s.size() + 8);
  NumInsertThousandsSeparators(sep.data(), sep.size());

  std::string tok = s;
  char* p = tok.data();
  while (StrNextToken(p, &p) && *p) {
  }
  StrDetectEncoding(t);
  PaperFindByName(t);
  NumStrtod(t, nullptr);
  NumScanDouble(t, &v);
  NumAtoi(t);

  ExprEvaluator expr;
  expr.ExprSetText(t);
  int code = expr.ExprParse();
  if (code < 0 || code > 2) std::abort();
  return 0;
}
