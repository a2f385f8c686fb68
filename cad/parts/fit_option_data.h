#pragma once
// The option data of fittings and line symbols: the "_opt.dat" file that the
// option-file browser hands over (one symbol of an option set), its reader
// and the small helpers that decode its coded coordinates.
//
// The file is text (CP932), values separated by blanks.  Kinds: 1 plan,
// 2 section, 3 elevation, 4 line symbol.  Line 0 of plans, sections and
// elevations is the column count N; an optional line 1 beginning with "S"
// carries reference sizes; the last line is the end line.  Line 0 of a line
// symbol is its number and name.
//
//   FitOptionData d;
//   if (FitReadOptionData(d, FitOptionDataPath(), kFitKindPlan, false) <= 1) return;
//
// Lines are split into blank-separated tokens of bounded length and read
// locale-free (FitParseFields); nothing is scanned into fixed buffers.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr int kFitKindPlan = 1;
inline constexpr int kFitKindSection = 2;
inline constexpr int kFitKindElevation = 3;
inline constexpr int kFitKindLineSymbol = 4;

// Bytes of a line that are read; the rest of a longer line is dropped.
inline constexpr std::size_t kFitMaxLineBytes = 255;

struct FitOptionData {
  int kind = 0;  // the kind the data was read for (0: none read yet)
  std::vector<std::string> lines;  // the kept lines (CP932), comments left out
  int count = 0;  // lines, less 1 for kinds 3 and 4
  int coordMode = 0;  // plans and sections: 0 plain, 1 coded, 2 coded with the "S" flag
  // Elevations: the reference extents.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  int heightUnit = 10;  // h (thousandths)
  // Line symbols: the leading number and the name (rest of line 0).
  int symbolNumber = 0;  // after the reader's adjustment (0, 1 or 2)
  int headerNumber = 0;  // as line 0 gives it
  std::string symbolName;
  // Plans and sections: the end line's depth and frame width, when it has
  // them.
  bool endSizes = false;
  double endDepth = 0, endFrameWidth = 0;
};

// One field of a format: an integer, a decimal or a text token.
enum class FitField : char { Int = 'd', Real = 'f', Text = 's' };

// Reads the blank-separated tokens of line against fields ("ddffffdd" …):
// each token is taken by its field (a number reads the longest numeric
// prefix of its token; a token without one stops the reading).  Returns
// how many fields were read; ints, reals and texts receive them in order
// of their kind.
struct FitFields {
  int n = 0;
  std::vector<long long> i;
  std::vector<double> f;
  std::vector<std::string> s;
};
FitFields FitParseFields(std::string_view line, std::string_view format);

// The field layouts of a data line, by kind (fields by position):
//  kinds 1-2: p1 p2 x1 y1 x2 y2 colour type word mark sweep arc-lines
//  kind 3:    p1 p2 x1 y1 x2 y2 colour type word mark radius radius-add
//  kind 4:    code i x1 y1 x2 y2 colour type word shape a b c d fill
inline constexpr std::string_view kFitPlanFields = "ddffffddssfd";
inline constexpr std::string_view kFitElevationFields = "ddffffddssff";
inline constexpr std::string_view kFitLineSymbolFields = "ddffffddssffffd";
// The layout of a kind (1-4); kinds out of range take the plan layout.
std::string_view FitDataLayout(int kind);

// One data line read by its kind's layout.  Fields the line lacks keep the
// values the record held before (the previous line's, or what the caller
// reset); n tells how many fields the line gave.  Integers out of the int
// range saturate; a number that is not finite ("1e999", "nan") ends the
// line's fields like any other bad number.
struct FitDataLine {
  int n = 0;
  int f1 = 0, f2 = 0;                 // fields 1-2
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // fields 3-6
  int colour = 2, lineType = 1;       // fields 7-8
  std::string word, mark;             // fields 9-10
  double v11 = 0, v12 = 0;            // fields 11-12 (kinds 1-2: 12 is i12)
  int i12 = 0;                        // field 12 of kinds 1-2 (an integer)
  double v13 = 0, v14 = 0;            // fields 13-14 (kind 4)
  long long fill = 0;                 // field 15 (kind 4)
};
// Reads line into *inout by the layout of kind; returns the fields read.
int FitReadDataLine(std::string_view line, int kind, FitDataLine* inout);

// An "S" line (its first non-blank byte "S" or "s"): the values after the
// letter, read by format into *out.  False (out untouched) for any other
// line.
bool FitSLineFields(std::string_view line, std::string_view format, FitFields* out);

// The leading integer of a line (after blanks); false when there is none.
bool FitLeadingInt(std::string_view line, int* out);

// The private per-user folder's "_opt.dat" (the browser writes it there).
std::filesystem::path FitOptionDataPath();

// A drop of the option-file browser: the option file the next drop command
// (33114-33117) reads and then deletes.  Take returns false when no drop
// is pending (the pending drop is consumed).
void FitSetDroppedOptionFile(const std::filesystem::path& path);
bool FitTakeDroppedOptionFile(std::filesystem::path* path);

// Reads the option file for kind into d (lines, count, coordinate mode,
// extents, symbol number and name, end sizes); a file that came from a
// drop is deleted afterwards.  Returns the count: 0 when the file cannot
// be opened; 1 or less means nothing to draw.
int FitReadOptionData(FitOptionData& d, const std::filesystem::path& path, int kind,
                      bool fromDrop);

// ---- coded values ---------------------------------------------------------------------------
// Splits a code: *high = code / 10000; returns the low part code mod 10000,
// taken modulo 1000 when it is 1000 or more.
int FitSplitCode(int code, int* high);
// Plan and section column formula (N columns, width W, ratio r, column k).
double FitColumnX(double W, double r, double x, int k, int N);
// Elevation column formula.
double FitColumnXElevation(double W, double x, double r, int k, int N);
// The multiple code of elevation heights (m code value, H unit height, r
// multiplier).
double FitMultipleY(double m, double H, double r);
// A point coded 1 lowers the minimum; a point coded N raises the maximum.
void FitTrackMinMax(int N, double value, int code, double* min, double* max);
// A negative value lowers the minimum, any other raises the maximum.
void FitTrackY(double value, double* min, double* max);
// The fitting core setting 0-4 along the width.
double FitCoreOffset(int core, double a, double b, double x);
// k = 1: inner + y, else outer + y.
double FitFaceY(int k, double inner, double outer, double y);
// The base-point setting across the wall: 0 a + y, 2 y - a, else y.
double FitBasePointY(int basePoint, double a, double y);

}  // namespace tv
