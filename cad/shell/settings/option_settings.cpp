// The command parameters' rows: one table names each kept value with its
// range; the rows are made from it.  The value's default is that of a
// fresh OptionValues.
#include "cad/shell/settings/option_settings.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "cad/engine/option_readback.h"
#include "platform/profile.h"

namespace tv {
namespace {

// One kept value: its key (the member's name), where it lies, its fields
// and the range a stored field must lie in.
struct OptionKey {
  const char* key;
  std::size_t offset;
  // Selects the parser in ReadFields and the element size in CopyFields, so it must match the
  // member's real type.
  bool real;
  // 1 for a plain member, the extent for an array. ReadFields has room for four fields, so no kept
  // array may be longer.
  int count;
  // Both bounds are inclusive and apply to each field of an array alike.
  double lo, hi;
};

// Derives the row from the member's declared type: double[2] gives real = true and count = 2, a
// plain int gives false and 1.
template <class T>
constexpr OptionKey MakeKey(const char* key, std::size_t offset, double lo, double hi) {
  using E = std::remove_extent_t<T>;
  // The members are copied as raw bytes in units of int or double, so a bool or float member would
  // be read and written with the wrong size.
  static_assert(std::is_same_v<E, double> || std::is_same_v<E, int>,
                "a kept value is int or double");
  return OptionKey{key,
                   offset,
                   std::is_same_v<E, double>,
                   std::rank_v<T> ? static_cast<int>(std::extent_v<T>) : 1,
                   lo,
                   hi};
}

// The key text, type and offset all come from the one member name. Renaming a member of
// OptionValues therefore renames its profile key as well: a value stored under the old name is no
// longer found and the default loads.
#define CW_OPT(m, lo, hi) MakeKey<decltype(OptionValues::m)>(#m, offsetof(OptionValues, m), lo, hi)

// The option bar's readers refuse lengths of a million and more.
constexpr double kLen = 1000000;
// Flags, small indices, counts.
#define FLAG(m) CW_OPT(m, 0, 1)
// One ceiling serves all these members, so a stored 40 passes for each of them. A member that
// needs a tighter limit is listed through CW_OPT with its own bounds.
#define INDEX(m) CW_OPT(m, 0, 63)
#define REAL(m) CW_OPT(m, -kLen, kLen)
// The lower bound is given per member: copyCount may be 0, while polygonCorners starts at 3.
#define COUNT(m, lo) CW_OPT(m, lo, 1000)

// Not kept: the measurement totals, the one-shot close request, the pair
// remembered from the last move, the trace mode and the cloud mark's pair
// (that one is "Displays" "Cloud", kept by the application's rows), and the
// attribute commands' flags and group mode, which the layers code keeps for
// the run only.
const OptionKey kKeys[] = {
    REAL(linePair),
    REAL(offsetPair),
    REAL(cornerRadius),
    REAL(parallelDistance),
    REAL(doubleLineWidth),
    REAL(copyInterval),
    COUNT(copyCount, 0),
    COUNT(divisionCount, 2),
    COUNT(midLineCount, 2),
    REAL(tangentAngle),
    REAL(coordPoint),
    REAL(rectSize),
    REAL(ellipseAxes),
    REAL(relativePair),
    REAL(chamferPair),
    REAL(polygonRadius),
    REAL(polygonStartAngle),
    COUNT(polygonCorners, 3),
    REAL(hatchAngle),
    REAL(circleRadius),
    REAL(circleStartAngle),
    REAL(circleOpenAngle),
    FLAG(bFullCircle),
    REAL(dimensionDistance),
    REAL(dimensionAngle),
    REAL(stretchLength),
    INDEX(chamferMethod),
    REAL(chamferAngle),
    REAL(chamferLength),
    REAL(filletRadius),
    REAL(textAngle),
    REAL(textLineSpacing),
    REAL(rotationAngle),
    REAL(scaleRatio),
    REAL(moveDistance),
    REAL(partAngle),
    REAL(partRatio),
    REAL(ellipseAxisAngle),
    REAL(ellipseStartAngle),
    REAL(ellipseOpenAngle),
    FLAG(bFullEllipse),
    COUNT(curveDivision, 2),
    REAL(wave),
    REAL(parametricAngle),
    REAL(shearAngle),
    REAL(cleanupLength),
    REAL(slantAngle),
    CW_OPT(envelopeLineKind, 1, 2),
    FLAG(bPartGroup),
    FLAG(bPasteTextSize),
    FLAG(bPolygonSizeIsSide),
    INDEX(nClosedCurve),
    FLAG(bCornerChangeFirst),
    INDEX(nTextFormat),
    INDEX(nTextMoveMethod),
    INDEX(nTextAttach),
    INDEX(nTextChangeMethod),
    INDEX(nHatchKind),
    INDEX(nHatchPattern),
    INDEX(nHollowKind),
    INDEX(nHatchChangeMethod),
    FLAG(bDimParallel),
    FLAG(bExtLineSpacing),
    INDEX(nDiameterRadius),
    FLAG(bMoveOrigin),
    FLAG(bRectCopyOrigin),
    INDEX(nMirrorKind),
    FLAG(bCircleCoord),
    FLAG(bRectCoord),
    FLAG(bEllipseCoord),
    FLAG(bStretchCoord),
    INDEX(nShearDirection),
    INDEX(nHvLineDirection),
    FLAG(bEnvelope),
    FLAG(bBothEnds),
    INDEX(nParallelMethod),
    FLAG(bTriangleSide),
    INDEX(nTrimKind),
    INDEX(nPartLayer),
    INDEX(nCoordKind),
    FLAG(bFittingTwoPoint),
    INDEX(nFittingCore),
    INDEX(nFittingBase),
    FLAG(bFittingReverse),
    FLAG(bFittingLeftRight),
    FLAG(bPrintTwoCorner),
    CW_OPT(nStartArrow, 0, 12),
    CW_OPT(nEndArrow, 0, 12),
    CW_OPT(nArrowKind, 0, 12),
    INDEX(nArrowTarget),
    FLAG(bAngleDimExtLine),
    INDEX(nSplitOperation),
    INDEX(nGroupNameMode),
    INDEX(nLayerNameMode),
    FLAG(bElevationLeftRight),
    FLAG(bElevationUpDown),
    CW_OPT(nElevationBaseX, 0, 8),
    CW_OPT(nElevationBaseY, 0, 8),
    FLAG(bThroughPoint),
    INDEX(nAreaDigits),
    INDEX(nDistanceDigits),
    INDEX(nMeasureUnit),
    FLAG(bDimAngle),
    INDEX(nDivisionTarget),
    FLAG(bRotationAngle),
    INDEX(nExtensionKind),
    FLAG(bPolygonStartAngle),
    FLAG(bArrowDimLine),
    INDEX(nCleanupKind),
    INDEX(nHatchOrigin),
    FLAG(bTextMoveAngle),
    FLAG(bTangentAngle),
    FLAG(bAreaTruncate),
    FLAG(bBrokenTwoPoint),
    FLAG(bBrokenOnCircle),
    INDEX(nCurveType),
    INDEX(nArcKind),
    FLAG(bAngleDivision),
    FLAG(bReverseFillet),
    INDEX(nAngleDimTarget),
    FLAG(bTsubo),
    INDEX(nAlignMode),
    FLAG(bArcMode),
    CW_OPT(nMarkerKind, 1, 7),
    FLAG(bDissolveRecolour),
    INDEX(nPointModifyMode),
    INDEX(nDimStretchKind),
    FLAG(bDimStretchBoth),
    FLAG(bExtStretchBoth),
    INDEX(nCutSide),
    FLAG(bDissolveValueOnly),
    INDEX(nTextEditMode),
    INDEX(nScaleAreaOp),
    INDEX(nImageOp),
    INDEX(nFigureMemoryKind),
    INDEX(nSegmentKind),
    FLAG(bCutAllFigures),
    INDEX(nCloudType),
    INDEX(nCloudConvex),
    FLAG(bValueOnDimLine),
    INDEX(nHatchVertexOp),
    FLAG(bPolygonSegments),
    FLAG(bRectSegments),
    INDEX(nSlantKind),
    INDEX(nPatternKind),
    INDEX(nInsideCutWay),
    INDEX(nPastePartial),
    FLAG(bTwoPointAngle),
    INDEX(nProjectionMode),
    INDEX(nProjectionPlane),
    INDEX(nLinkMode),
    FLAG(bAreaEdit),
    FLAG(bScaleRatio),
    FLAG(bScaleXyEqual),
    FLAG(bPointOnCircle),
    FLAG(bTextSearch),
    FLAG(bCopyContinuous),
    CW_OPT(nCircleAnchor, 0, 8),
    CW_OPT(nRectAnchor, 0, 8),
    CW_OPT(nPrintAnchor, 0, 8),
    CW_OPT(nTextAnchor, 0, 8),
    CW_OPT(nPartAnchor, -1, 8),
    CW_OPT(nTextAlign, 0, 5),
    CW_OPT(nFigureAlign, 0, 5),
    REAL(angleLineLength),
    REAL(valueEndDistance),
    REAL(freeMoveAngle),
    REAL(freeMoveScale),
    CW_OPT(nDimValueAnchor, 0, 8),
    REAL(coordFileFactor),
};

#undef FLAG
#undef INDEX
#undef REAL
#undef COUNT
#undef CW_OPT

constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// Built on the first call and not changed afterwards. The initialisers in OptionValues are thus
// the one place where a default is set.
const OptionValues& Defaults() {
  static const OptionValues d{};
  return d;
}

// The offsets count bytes from the start of an OptionValues. The base arrives as a bare void
// pointer, so rows registered with another type as their base would write to the wrong memory
// without notice.
void* At(void* base, const OptionKey& k) { return static_cast<char*>(base) + k.offset; }
const void* At(const void* base, const OptionKey& k) {
  return static_cast<const char*>(base) + k.offset;
}

// Copies the whole member, an array with all its fields, between two OptionValues objects.
void CopyFields(void* to, const void* from, const OptionKey& k) {
  std::memcpy(At(to, k), At(from, k), (k.real ? sizeof(double) : sizeof(int)) * k.count);
}

// A row carries the key but not the offset or range, so the table entry is looked up again by its
// text. A row that is not from this table gives null, and the callers then do nothing.
const OptionKey* KeyOf(const SettingRow& row) {
  for (const OptionKey& k : kKeys)
    if (std::strcmp(k.key, row.key) == 0) return &k;
  return nullptr;
}

// The fields of a stored text when every one reads within the range and
// nothing follows them.
bool ReadFields(std::string_view text, const OptionKey& k, void* out) {
  SettingFieldScan f(text);
  // The fields go into locals first and reach out only when the whole text has passed, so a bad
  // second field cannot leave the first one changed.
  double reals[4];
  int ints[4];
  for (int i = 0; i < k.count; ++i) {
    if (k.real) {
      // The finite test is needed beside the range test: a NaN compares false with both bounds and
      // would slip through.
      if (!f.Real(reals[i]) || !std::isfinite(reals[i]) || reals[i] < k.lo || reals[i] > k.hi)
        return false;
    } else {
      if (!f.Int(ints[i]) || ints[i] < k.lo || ints[i] > k.hi) return false;
    }
  }
  // Trailing blanks are accepted, but a text with more numbers than the member has fields is
  // refused: "1 2 3" does not load into a pair.
  for (char ch : f.Rest())
    if (ch != ' ' && ch != '\t') return false;
  if (k.real) std::memcpy(out, reals, sizeof(double) * k.count);
  else std::memcpy(out, ints, sizeof(int) * k.count);
  return true;
}

void DefaultOption(SettingsContext& c, const SettingRow& row) {
  if (const OptionKey* k = KeyOf(row)) CopyFields(c.base, &Defaults(), *k);
}

// A value loads whole or not at all. If one field of a pair is bad, both fields return to their
// defaults, so values from the profile and defaults never mix within one member.
void LoadOption(SettingsContext& c, const SettingRow& row) {
  const OptionKey* k = KeyOf(row);
  if (!k) return;
  // The tests run left to right: without a profile or a stored key nothing is parsed. ReadFields
  // writes the member itself on success, so the copy below is needed just for the failures.
  if (!c.profile || !c.profile->HasValue(row.section, row.key) ||
      !ReadFields(c.profile->GetString(row.section, row.key), *k, At(c.base, *k)))
    CopyFields(c.base, &Defaults(), *k);
}

// Writes the fields with one space between them, the form ReadFields takes back. The range is not
// tested here: a value outside it is stored as it is and becomes the default at the next load.
void SaveOption(SettingsContext& c, const SettingRow& row) {
  const OptionKey* k = KeyOf(row);
  if (!k || !c.profile) return;
  std::string text;
  for (int i = 0; i < k->count; ++i) {
    if (i) text += ' ';
    if (k->real) {
      // The shortest text that reads back as the same number.
      char buf[32];
      // to_chars ignores the locale, so the decimal sign is a point everywhere. The shortest form
      // of a double takes at most 24 characters, which is why 32 bytes suffice and the error code
      // is not looked at.
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<const double*>(At(c.base, *k))[i]);
      text.append(buf, r.ptr);
    } else {
      text += std::to_string(static_cast<const int*>(At(c.base, *k))[i]);
    }
  }
  c.profile->WriteString(row.section, row.key, text);
}

// The rows share the same three functions and differ only in their key. Keys must therefore be
// unique, as KeyOf stops at the first match.
std::vector<SettingRow> MakeRows() {
  static_assert(kKeyCount > 0);
  std::vector<SettingRow> rows;
  rows.reserve(kKeyCount);
  for (const OptionKey& k : kKeys)
    rows.push_back(SettingRowsOf<OptionValues>::Custom(kOptionSection, k.key, &LoadOption,
                                                       &SaveOption, kGroupGeneral, &DefaultOption));
  return rows;
}

}  // namespace

// Each number is judged alone: a stored {5, 0} sets cloudChord to 5 and leaves cloudHeight as it
// was.
void TakeCloudPair(const double stored[2], OptionValues& v) {
  auto ok = [](double x) { return std::isfinite(x) && x > 0 && x <= 1000; };
  if (ok(stored[0])) v.cloudChord = stored[0];
  if (ok(stored[1])) v.cloudHeight = stored[1];
}

// The span points into a static vector made on the first call, so callers may keep it while the
// program runs.
std::span<const SettingRow> OptionSettingRows() {
  static const std::vector<SettingRow> rows = MakeRows();
  return rows;
}

}  // namespace tv
