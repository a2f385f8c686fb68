// The option data reader and the coded-value helpers of fittings and line
// symbols.

#include "cad/parts/fit_option_data.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/mbcs.h"
#include "platform/temp_dir.h"

namespace tv {

namespace {

// Turns blank-separated option text into typed values and decodes the packed numbers found in it.
// FitReadOptionData filters a file into the kept lines, then goes over those lines again by kind
// to set the mode, extents, sizes or symbol header. Drawers split the kept lines once more through
// FitParseFields or FitReadDataLine, so the lines stay text until they are used. The state held
// here between calls is the pending drop, set by FitSetDroppedOptionFile and consumed by
// FitTakeDroppedOptionFile.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The next blank-separated token of s from *pos.
std::string_view NextToken(std::string_view s, std::size_t* pos) {
  std::size_t i = *pos;
  while (i < s.size() && IsBlank(s[i])) ++i;
  const std::size_t start = i;
  while (i < s.size() && !IsBlank(s[i])) ++i;
  *pos = i;
  // At the end of the text this is an empty view and *pos stays at the size, so an empty token
  // means that nothing is left.
  return s.substr(start, i - start);
}

// The numeric prefix of a token as an integer ("+" allowed as C reads it).
bool ReadInt(std::string_view t, long long* out) {
  // std::from_chars refuses a leading plus, so it is removed first.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), *out);
  // A prefix is enough: "12abc" reads as 12. A value beyond long long sets an error code and
  // counts as no number.
  return r.ec == std::errc{} && r.ptr != t.data();
}

bool ReadReal(std::string_view t, double* out) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const auto r = std::from_chars(t.data(), t.data() + t.size(), *out, std::chars_format::general);
  // from_chars accepts "inf" and "nan" as numbers, hence the separate finite test.
  return r.ec == std::errc{} && r.ptr != t.data() && std::isfinite(*out);
}

int Mod(int a, int b) { return a % b; }  // C remainder (sign of a)

}  // namespace

// Each value goes to the list of its own type, so a list index is not the field position: with
// "ddffff" field 3 is f[0]. Since reading stops at the first missing or bad token, n tells exactly
// which leading fields exist.
FitFields FitParseFields(std::string_view line, std::string_view format) {
  FitFields r;
  std::size_t pos = 0;
  for (char f : format) {
    const std::string_view t = NextToken(line, &pos);
    if (t.empty()) break;
    if (f == 'd') {
      long long v = 0;
      if (!ReadInt(t, &v)) break;
      r.i.push_back(v);
    } else if (f == 'f') {
      double v = 0;
      if (!ReadReal(t, &v)) break;
      r.f.push_back(v);
    } else {
      r.s.emplace_back(t);
    }
    ++r.n;
  }
  return r;
}

std::string_view FitDataLayout(int kind) {
  if (kind == kFitKindElevation) return kFitElevationFields;
  if (kind == kFitKindLineSymbol) return kFitLineSymbolFields;
  return kFitPlanFields;
}

namespace {
int SaturateInt(long long v) {
  if (v > 2147483647LL) return 2147483647;
  // Written as a subtraction because the literal 2147483648 does not fit an int.
  if (v < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}
}  // namespace

int FitReadDataLine(std::string_view line, int kind, FitDataLine* inout) {
  const std::string_view layout = FitDataLayout(kind);
  const FitFields f = FitParseFields(line, layout);
  FitDataLine& d = *inout;
  d.n = f.n;
  // One cursor for each typed list. The cases below must take from the lists in the order of the
  // layout letters, or later fields shift.
  std::size_t ii = 0, fi = 0, si = 0;
  for (int k = 0; k < f.n; ++k) {
    switch (k + 1) {
      case 1: d.f1 = SaturateInt(f.i[ii++]); break;
      case 2: d.f2 = SaturateInt(f.i[ii++]); break;
      case 3: d.x1 = f.f[fi++]; break;
      case 4: d.y1 = f.f[fi++]; break;
      case 5: d.x2 = f.f[fi++]; break;
      case 6: d.y2 = f.f[fi++]; break;
      case 7: d.colour = SaturateInt(f.i[ii++]); break;
      case 8: d.lineType = SaturateInt(f.i[ii++]); break;
      case 9: d.word = f.s[si++]; break;
      case 10: d.mark = f.s[si++]; break;
      case 11: d.v11 = f.f[fi++]; break;
      case 12:
        // Index 11 is field 12, an integer for plans and sections and a decimal otherwise. All
        // three layouts have at least twelve letters.
        if (layout[11] == 'd') {
          d.i12 = SaturateInt(f.i[ii++]);
          // v12 is filled in both branches, so it can be read for every kind.
          d.v12 = d.i12;
        } else {
          d.v12 = f.f[fi++];
        }
        break;
      case 13: d.v13 = f.f[fi++]; break;
      case 14: d.v14 = f.f[fi++]; break;
      case 15: d.fill = f.i[ii++]; break;
      default: break;
    }
  }
  return f.n;
}

bool FitSLineFields(std::string_view line, std::string_view format, FitFields* out) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || (line[i] != 'S' && line[i] != 's')) return false;
  *out = FitParseFields(line.substr(i + 1), format);
  // True says only that the letter was there. A bare "S" gives n = 0, so callers test n
  // themselves.
  return true;
}

bool FitLeadingInt(std::string_view line, int* out) {
  std::size_t pos = 0;
  long long v = 0;
  if (!ReadInt(NextToken(line, &pos), &v)) return false;
  // Values out of range are refused here, not saturated as in FitReadDataLine, and *out keeps what
  // the caller preset.
  if (v > 2147483647LL || v < -2147483647LL) return false;
  *out = static_cast<int>(v);
  return true;
}

std::filesystem::path FitOptionDataPath() {
  const std::filesystem::path base = cw::PrivateTempBase();
  // An empty path cannot be opened, so the reader then returns 0.
  if (base.empty()) return {};
  return base / "_opt.dat";
}

namespace {
std::filesystem::path g_DropPath;
bool g_DropPending = false;
}  // namespace

void FitSetDroppedOptionFile(const std::filesystem::path& path) {
  // A second drop before the first is taken replaces it.
  g_DropPath = path;
  g_DropPending = true;
}

bool FitTakeDroppedOptionFile(std::filesystem::path* path) {
  if (!g_DropPending) return false;
  g_DropPending = false;
  *path = g_DropPath;
  return true;
}

int FitSplitCode(int code, int* high) {
  if (high) *high = code / 10000;
  int low = code % 10000;
  // 23456 gives high 2 and low 3456, which becomes 456. Division truncates toward zero, so -12345
  // gives -1 and -345.
  if (low >= 1000 || low <= -1000) low %= 1000;
  return low;
}

double FitColumnX(double W, double r, double x, int k, int N) {
  if (k == 1) return r * x;
  if (k == N) return r * x + W;
  // Reached when a single column is given with another k; it keeps the division below from having
  // a zero divisor.
  if (N == 1) return x;
  // Inner columns are spread evenly and x is not multiplied by r: W 900, N 4, k 2, x 10 gives 10 +
  // 300 = 310.
  return x + W * (k - 1) / (N - 1);
}

double FitColumnXElevation(double W, double x, double r, int k, int N) {
  if (k == 1) return r * x;
  if (k == N) return r * x + W;
  if (N == 1) return r * x;
  // Unlike FitColumnX, r applies to the inner columns too: W 800, N 3, k 2, x 20, r 0.5 gives 10 +
  // 400 = 410.
  return r * x + W * (k - 1) / (N - 1);
}

double FitMultipleY(double m, double H, double r) {
  double q = std::trunc(m / 1000.0);
  double rest = m - 1000.0 * q;
  // Below one whole thousand a multiplier other than 1 replaces the unit height altogether.
  if (q == 0 && r != 1) return r * m;
  // A rest above 500 is measured back from the next unit: 2030 gives 2H + 30, while 1980 gives 2H
  // - 19.
  if (rest > 500) {
    q += 1;
    rest = m - 1000.0 * q + 1;
  }
  return q * H + rest;
}

void FitTrackMinMax(int N, double value, int code, double* min, double* max) {
  // Two separate tests, because with N = 1 the same point can move both limits.
  if (code == 1 && value < *min) *min = value;
  if (code == N && value > *max) *max = value;
}

void FitTrackY(double value, double* min, double* max) {
  if (value < 0) {
    if (value < *min) *min = value;
  } else if (value > *max) {
    *max = value;
  }
}

double FitCoreOffset(int core, double a, double b, double x) {
  switch (core) {
    case 0:
      return x + a + b;
    case 1:
      return x + a;
    case 3:
      return x - a;
    case 4:
      return x - (a + b);
    // Setting 2 and unknown settings leave x alone; 0 and 1 shift it one way, 3 and 4 the same
    // amounts the other way.
    default:
      return x;
  }
}

double FitFaceY(int k, double inner, double outer, double y) {
  return k == 1 ? inner + y : outer + y;
}

double FitBasePointY(int basePoint, double a, double y) {
  if (basePoint == 0) return a + y;
  if (basePoint == 2) return y - a;
  return y;
}

int FitReadOptionData(FitOptionData& d, const std::filesystem::path& path, int kind,
                      bool fromDrop) {
  d.kind = kind;
  // For the other kinds the mode keeps the value it had before the call.
  if (kind == kFitKindPlan || kind == kFitKindSection) d.coordMode = 0;
  d.lines.clear();
  d.count = 0;
  d.endSizes = false;
  std::ifstream in(path, std::ios::binary);
  // The lines and count are already cleared here, so a failed open leaves no lines of an earlier
  // file.
  if (!in) return 0;
  std::string raw;
  while (std::getline(in, raw)) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Cut to the bytes read, on a character boundary.
    std::string line = cw::MbTruncate(raw, kFitMaxLineBytes);
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // Indexes into d.lines therefore count kept lines, not lines of the file.
    if (i == line.size() || line[i] == '#') continue;
    if (kind == kFitKindLineSymbol) {
      int lead = 0;
      if (FitLeadingInt(line, &lead) && (lead == 8 || lead == 500)) continue;
    }
    if ((kind == kFitKindPlan || kind == kFitKindSection) && d.coordMode == 0) {
      const FitFields f = FitParseFields(line, "ddffff");
      // Six fields are required, so the column count and a short end line cannot switch the mode.
      // A code such as 10001 has high part 1 and makes the data coded.
      if (f.n == 6) {
        int h1 = 0, h2 = 0;
        FitSplitCode(static_cast<int>(f.i[0]), &h1);
        FitSplitCode(static_cast<int>(f.i[1]), &h2);
        if (h1 != 0 || h2 != 0) d.coordMode = 1;
      }
    }
    d.lines.push_back(std::move(line));
  }
  in.close();
  const int n = static_cast<int>(d.lines.size());

  if ((kind == kFitKindPlan || kind == kFitKindSection) && d.coordMode == 1 && n >= 2) {
    FitFields f;
    // The third value is the flag and the only integer of the format, hence i[0]: "S 900 100 2"
    // raises mode 1 to 2.
    if (FitSLineFields(d.lines[1], "ffd", &f) && f.n == 3 && f.i[0] == 2) d.coordMode = 2;
  }
  if ((kind == kFitKindPlan || kind == kFitKindSection) && n >= 2) {
    const FitFields e = FitParseFields(d.lines[n - 1], "dff");
    // Sizes that could not draw anything are left to the option bar.
    if (e.n == 3 && e.f[0] > 0 && e.f[1] > 0) {
      d.endSizes = true;
      d.endDepth = e.f[0];
      d.endFrameWidth = e.f[1];
    }
  }

  if (kind == kFitKindElevation && n >= 1) {
    int N = 0;
    FitLeadingInt(d.lines[0], &N);
    int first = 1;
    d.heightUnit = 10;
    FitFields f;
    if (n >= 2 && FitSLineFields(d.lines[1], "d", &f)) {
      // The unit height is 10 without an "S" line and 100 when that line has no readable number.
      d.heightUnit = f.n == 1 ? static_cast<int>(f.i[0]) : 100;
      first = 2;
    }
    d.minX = d.maxX = d.minY = 0;
    // The maximum starts at one unit height, which is taken off again after the loop. With unit 10
    // a top point at 10250 leaves 250, and nothing above 10000 leaves 0.
    d.maxY = d.heightUnit * 1000.0;
    for (int k = first; k < n - 1; ++k) {
      const FitFields f = FitParseFields(d.lines[k], "ddffff");
      if (f.n != 6) continue;
      // Each x goes with the code of its own point: f[0] with the first code, f[2] with the
      // second.
      FitTrackMinMax(N, f.f[0], static_cast<int>(f.i[0]), &d.minX, &d.maxX);
      FitTrackMinMax(N, f.f[2], static_cast<int>(f.i[1]), &d.minX, &d.maxX);
      FitTrackY(f.f[1], &d.minY, &d.maxY);
      FitTrackY(f.f[3], &d.minY, &d.maxY);
    }
    d.maxY -= d.heightUnit * 1000.0;
  }

  if (kind == kFitKindLineSymbol && n >= 1) {
    d.symbolNumber = 0;
    FitLeadingInt(d.lines[0], &d.symbolNumber);
    d.headerNumber = d.symbolNumber;
    // The name: line 0 from its second item on.
    {
      const std::string& l0 = d.lines[0];
      std::size_t pos = 0;
      NextToken(l0, &pos);
      while (pos < l0.size() && IsBlank(l0[pos])) ++pos;
      d.symbolName = l0.substr(pos);
    }
    if (d.symbolNumber != 0) {
      // The base line's start (code 1 mod 100 = 10) and end (code 2 mod
      // 100 = 20) lines move up behind the first frame-code line.
      int startAt = -1, endAt = -1;
      // Searching backwards makes the last matching line win; the header and the end line are left
      // out of the search.
      for (int k = n - 2; k >= 1; --k) {
        const FitFields f = FitParseFields(d.lines[k], "dd");
        if (f.n < 2) continue;
        if (startAt < 0 && Mod(static_cast<int>(f.i[0]), 100) == 10) startAt = k;
        else if (endAt < 0 && Mod(static_cast<int>(f.i[1]), 100) == 20) endAt = k;
      }
      std::string startLine, endLine;
      if (startAt >= 0) startLine = d.lines[startAt];
      if (endAt >= 0) endLine = d.lines[endAt];
      std::vector<std::string> rest;
      for (int k = 0; k < n; ++k)
        if (k != startAt && k != endAt) rest.push_back(std::move(d.lines[k]));
      // With no frame-code line the moved lines go right behind the header.
      std::size_t after = 0;  // insert behind this index
      for (std::size_t k = 1; k + 1 < rest.size(); ++k) {
        int c1 = 0;
        if (FitLeadingInt(rest[k], &c1) && c1 >= 700 && c1 <= 19999) {
          after = k;
          break;
        }
      }
      std::vector<std::string> moved;
      if (startAt >= 0) moved.push_back(startLine);
      if (endAt >= 0) moved.push_back(endLine);
      // The drawer works through the lines in order, and points coded 2 or 4 use the rotation and
      // ends taken from these two lines, so they have to come before such points.
      rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(after + 1), moved.begin(), moved.end());
      d.lines = std::move(rest);
      if (endAt < 0) d.symbolNumber = 1;
      // Tested last, so a symbol with neither line ends as 0, not 1.
      if (startAt < 0) d.symbolNumber = 0;
    }
  }

  if (fromDrop) {
    std::error_code ec;
    // The stream is closed by now, since some platforms refuse to delete an open file. With ec a
    // failed removal does not throw.
    std::filesystem::remove(path, ec);
  }
  d.count = n;
  if (kind == kFitKindElevation || kind == kFitKindLineSymbol) d.count = n > 0 ? n - 1 : 0;
  return d.count;
}

}  // namespace tv
