#pragma once
// Our SXF library: reads and writes ".sfc" feature-comment files (the
// ISO 10303-21 physical file whose data section holds the features inside
// "/*SXF ... SXF*/" comments) through the C-style calls the SXF reader and
// writer are built on:
//
//   open (read 0 / write 1); tables; assemblies, each with its features;
//   close.
//
// Every call returns a 32-bit int; a negative result is an error whose
// source, code and text SXFPopMsg gives (SxfPopMessage formats them).
// Texts in and out are CP932 byte strings; the file's escapes (X2, X and S)
// are decoded to CP932 on reading.
//
// File layout: the tables first (layers, colours, line types, widths,
// fonts), then each assembly as its features followed by the "*_org_feature"
// instance that closes it, the sheet ("drawing_sheet_feature") last.  The
// reader checks the whole file at open (reading it a window at a time; the
// plain form keeps its features as places in the file, read again when
// served, so the file stays open until the close) and serves the sheet
// first, then the sub-figures, then the composite curves; the writer buffers the features
// of the assembly being written and emits them before its closing
// instance.  Fill features name composite curves by number: 1, 2, ... in
// the order the curves were written (the file itself holds instance ids).
//
// The AP202 form (".p21"): the calls ending "_AP202" read and write an
// instance graph of associative-draughting entities (sxf_ap202.h) through
// the same records.  Its reader gives a fill's composite curves as their
// position + 2 (the plain form: + 1); its writer takes 1, 2, ... in the
// order the curves were written, as the plain form does.  Only layers that
// hold something are written.
//
// One library state per form and process, as the calls have no handle:
// open and close one file of each form at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr int SXF_NAME_SIZE = 257;  // name and text fields: 256 bytes and a NUL
inline constexpr int SXF_HEADER_SIZE = 264;  // the four header texts of the open

// ---- table records (SXFread_table / SXFwrite_table kinds 1-7) ------------------------
enum : int {
  SXF_TABLE_LAYER = 1,
  SXF_TABLE_COLOUR = 2,
  SXF_TABLE_USER_COLOUR = 3,
  SXF_TABLE_LINETYPE = 4,
  SXF_TABLE_USER_LINETYPE = 5,
  SXF_TABLE_WIDTH = 6,
  SXF_TABLE_FONT = 7,
};
struct SxfLayerRec {
  char name[SXF_NAME_SIZE]{};
  std::int32_t shown = 1;
};
struct SxfColourRec {
  char name[SXF_NAME_SIZE]{};
};
struct SxfUserColourRec {
  std::int32_t red = 0, green = 0, blue = 0;
};
struct SxfLineTypeRec {
  char name[SXF_NAME_SIZE]{};
};
struct SxfUserLineTypeRec {
  char name[SXF_NAME_SIZE]{};
  std::int32_t segments = 0;  // pitch values used, 0-8
  double pitch[8]{};
};
struct SxfWidthRec {
  double width = 0;
};
struct SxfFontRec {
  char name[SXF_NAME_SIZE]{};
};

// ---- assembly records (kinds 1-3) --------------------------------------------------------
enum : int { SXF_ASM_SHEET = 1, SXF_ASM_SUBFIG = 2, SXF_ASM_CURVE = 3 };
struct SxfSheetRec {
  char name[SXF_NAME_SIZE]{};
  std::int32_t size = 0;  // 0-4 A0-A4, 9 free
  std::int32_t orientation = 1;  // 1 landscape, 0 upright
  std::int32_t width = 0, height = 0;  // free size, millimetres
};
// The largest free sheet side (millimetres) the reader takes.
inline constexpr std::int32_t kSxfSheetMaxSide = 100000;
struct SxfSubfigRec {
  char name[SXF_NAME_SIZE]{};
  std::int32_t kind = 1;  // 1 mathematical, 2 survey, 3 group, 4 part
};
struct SxfCurveRec {
  std::int32_t colour = 1, lineType = 1, width = 1, visible = 1;
};

// ---- feature records --------------------------------------------------------------------
// Kinds in the reader's numbering; the names are the library's.
enum SxfFeatureKind : int {
  SXF_POINT_MARKER = 0,
  SXF_LINE,
  SXF_POLYLINE,
  SXF_CIRCLE,
  SXF_ARC,
  SXF_ELLIPSE,
  SXF_ELLIPSE_ARC,
  SXF_TEXT,
  SXF_SPLINE,
  SXF_LINEAR_DIMENSION,
  SXF_RADIUS_DIMENSION,
  SXF_DIAMETER_DIMENSION,
  SXF_ANGULAR_DIMENSION,
  SXF_LABEL,
  SXF_BALLOON,
  SXF_FILL_COLOUR,
  SXF_FILL_HATCHING,
  SXF_FILL_TILES,
  SXF_SFIG_LOCATE,
  SXF_FEATURE_KINDS
};
// "POINT_MARKER" ... "SFIG_LOCATE"; nullptr outside.
const char* SxfFeatureName(int kind);
// The kind of a feature name, -1 when it is none of them.
int SxfFeatureKindOf(std::string_view name);

struct SxfAttrs {
  std::int32_t layer = 1, colour = 1, lineType = 1, width = 1;
};
struct SxfTextBlock {
  std::int32_t font = 1;
  char text[SXF_NAME_SIZE]{};
  double x = 0, y = 0, height = 0, width = 0, spacing = 0, angle = 0, slant = 0;
  std::int32_t basePoint = 1;  // 1-9
  std::int32_t direction = 1;  // 1 horizontal, else vertical
};
struct SxfExtLine {
  std::int32_t shown = 0;
  double baseX = 0, baseY = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct SxfArrow {
  std::int32_t code = 0, shown = 0;
  double x = 0, y = 0, size = 0;
};

struct SxfPointMarkerRec {
  std::int32_t layer = 1, colour = 1;
  double x = 0, y = 0;
  std::int32_t code = 1;
  double angle = 0, scale = 1;
};
struct SxfLineRec {
  SxfAttrs a;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct SxfPolylineRec {
  SxfAttrs a;
  std::int32_t count = 0;
  std::vector<double> xs, ys;
};
struct SxfCircleRec {
  SxfAttrs a;
  double cx = 0, cy = 0, radius = 0;
};
struct SxfArcRec {
  SxfAttrs a;
  double cx = 0, cy = 0, radius = 0;
  std::int32_t direction = 0;  // 0 counter-clockwise
  double start = 0, end = 0;
};
struct SxfEllipseRec {
  SxfAttrs a;
  double cx = 0, cy = 0, rx = 0, ry = 0, rotation = 0;
};
struct SxfEllipseArcRec {
  SxfAttrs a;
  double cx = 0, cy = 0, rx = 0, ry = 0;
  std::int32_t direction = 0;
  double rotation = 0, start = 0, end = 0;
};
struct SxfTextRec {
  std::int32_t layer = 1, colour = 1, font = 1;
  char text[SXF_NAME_SIZE]{};
  double x = 0, y = 0, height = 0, width = 0, spacing = 0, angle = 0, slant = 0;
  std::int32_t basePoint = 1, direction = 1;
};
struct SxfSplineRec {
  SxfAttrs a;
  std::int32_t open = 1;  // 0 closed
  std::int32_t count = 0;
  std::vector<double> xs, ys;
};
struct SxfLinearDimRec {
  SxfAttrs a;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  SxfExtLine ext[2];
  SxfArrow arrow[2];
  std::int32_t textShown = 0;
  SxfTextBlock text;
};
struct SxfRadiusDimRec {
  SxfAttrs a;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  SxfArrow arrow;
  std::int32_t textShown = 0;
  SxfTextBlock text;
};
struct SxfDiameterDimRec {
  SxfAttrs a;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  SxfArrow arrow[2];
  std::int32_t textShown = 0;
  SxfTextBlock text;
};
struct SxfAngularDimRec {
  SxfAttrs a;
  double cx = 0, cy = 0, radius = 0, start = 0, end = 0;
  SxfExtLine ext[2];
  SxfArrow arrow[2];
  std::int32_t textShown = 0;
  SxfTextBlock text;
};
struct SxfLabelRec {
  SxfAttrs a;
  std::int32_t count = 0;
  std::vector<double> xs, ys;
  std::int32_t arrowCode = 0;
  double arrowSize = 0;
  std::int32_t textShown = 0;
  SxfTextBlock text;
};
struct SxfBalloonRec {
  SxfAttrs a;
  std::int32_t count = 0;
  std::vector<double> xs, ys;
  double cx = 0, cy = 0, radius = 0;
  std::int32_t arrowCode = 0;
  double arrowSize = 0;
  std::int32_t textShown = 0;
  SxfTextBlock text;
};
struct SxfFillColourRec {
  std::int32_t layer = 1, colour = 1;
  std::int32_t boundary = 0;  // composite-curve number
  std::int32_t holeCount = 0;
  std::vector<std::int32_t> holes;
};
struct SxfFillHatchRec {
  std::int32_t layer = 1;
  std::int32_t lines = 1;  // 1-4
  std::int32_t colour[4]{1, 1, 1, 1}, lineType[4]{1, 1, 1, 1}, width[4]{1, 1, 1, 1};
  double startX[4]{}, startY[4]{}, spacing[4]{}, angle[4]{};
  std::int32_t boundary = 0;
  std::int32_t holeCount = 0;
  std::vector<std::int32_t> holes;
};
struct SxfFillTilesRec {
  std::int32_t layer = 1;
  char name[SXF_NAME_SIZE]{};
  std::int32_t colour = 1;
  double x = 0, y = 0;
  double vector1 = 0, angle1 = 0, vector2 = 0, angle2 = 0;
  double scaleX = 1, scaleY = 1, angle = 0;
  std::int32_t boundary = 0;
  std::int32_t holeCount = 0;
  std::vector<std::int32_t> holes;
};
struct SxfSfigLocateRec {
  std::int32_t layer = 0;
  char name[SXF_NAME_SIZE]{};
  double x = 0, y = 0, angle = 0, ratioX = 1, ratioY = 1;
};

// ---- the calls -------------------------------------------------------------------------
// Opens path for reading (mode 0) or writing (1).  Reading: the whole file
// is checked; the four buffers receive author, organisation and the third
// and fourth header texts.  Writing: author, organisation and the third
// text are written (the fourth buffer is not read; the library writes its
// own version text, "Ver" followed by the digit 3).  The buffers hold
// SXF_HEADER_SIZE bytes.  kind 1 plain (".sfc") for SXFopen_part21, 2 for
// SXFopen_AP202 (".p21").
int SXFopen_part21(const char* path, int mode, double tolLength, double tolAngle, double reserved,
                   int level, int kind, char* author, char* organisation, char* text3,
                   char* text4);
int SXFopen_AP202(const char* path, int mode, double tolLength, double tolAngle, double reserved,
                  int level, int kind, char* author, char* organisation, char* text3,
                  char* text4);
// The next record of table kind (1-7) into record (the struct of that
// kind).  Result > 0: the number features use for the record: pre-defined
// colours 1-16 and line types 1-15 by their names, user colours from 17
// and user line types from 16 in table order, the other kinds 1-based
// within the kind.  0 and *end 1 when no record is left.  A pre-defined
// name the format does not have is an error; the next call goes on with
// the record after it.
int SXFread_table(int kind, void* record, int* end);
// The next assembly of kind (1-3): *record points at a heap record of that
// kind (release with SXFdelete_assembly).  0 and *end 1 when none is left.
int SXFread_assembly_name(int kind, void*& record, int* end);
int SXFdelete_assembly(int kind, void* record);
// The next feature of the assembly read last: name (SXF_NAME_SIZE bytes)
// and a heap record of that kind (release with SXFdelete_feature).  0 and
// *end 1 after the last one.
int SXFread_next_feature(char* name, void*& record, int* end);
int SXFdelete_feature(const char* name, void* record);
int SXFwrite_table(int kind, const void* record);
int SXFwrite_assembly_name(int kind, const void* record);
int SXFwrite_next_feature(const char* name, const void* record);
// Ends the file: a written file is completed and flushed (a failure is an
// error); the state is cleared either way.
int SXFclose_part21();
int SXFclose_AP202();
// The last error: source and text (CP932) stay valid until the next call.
// Source null when there was none.
void SXFPopMsg(const char*& source, int* code, const char*& text);

// The same calls of the AP202 form, with the same contracts.
int SXFread_table_AP202(int kind, void* record, int* end);
int SXFread_assembly_name_AP202(int kind, void*& record, int* end);
int SXFdelete_assembly_AP202(int kind, void* record);
int SXFread_next_feature_AP202(char* name, void*& record, int* end);
int SXFdelete_feature_AP202(const char* name, void* record);
int SXFwrite_table_AP202(int kind, const void* record);
int SXFwrite_assembly_name_AP202(int kind, const void* record);
int SXFwrite_next_feature_AP202(const char* name, const void* record);
void SXFPopMsg_AP202(const char*& source, int* code, const char*& text);

// ---- the wrappers the reader and writer use -----------------------------------------------
// kindFlag: the document's SXF kind flag (1 ".sfc" plain, otherwise the
// "_AP202" calls).
int SxfReadTable(int kindFlag, int kind, void* record, int* end);
int SxfReadAssemblyName(int kindFlag, int kind, void*& record, int* end);
int SxfDeleteAssembly(int kindFlag, int kind, void* record);
int SxfReadNextFeature(int kindFlag, char* name, void*& record, int* end);
int SxfDeleteFeature(int kindFlag, const char* name, void* record);
// As SxfReadNextFeature, but the record is made only when want(kind) is
// true for the feature's kind; *hasRecord tells whether the feature has one
// (made or not).  Lets a reader go over many features cheaply.
int SxfReadNextFeatureIf(int kindFlag, char* name, void*& record, int* end, bool (*want)(int kind),
                         bool* hasRecord);
// As SxfReadNextFeatureIf, but the record is lent: the library keeps it
// (it is not deleted) and it stays valid until the next read of a
// feature; *kind is the feature's kind (-1 for one without record).  name
// may be null.  Lets a reader convert many features without making and
// deleting a record for each.
int SxfLendNextFeatureIf(int kindFlag, char* name, int* kind, const void*& record, int* end,
                         bool (*want)(int kind), bool* hasRecord);
// Whether every feature of the assembly read last has a record and none of
// them is a placement: a look over its features for placements and for
// features without record would find nothing.
bool SxfAllPlainFeatures(int kindFlag);
// The features of assembly `number` of kind (the result SxfReadAssemblyName
// gave for it) are served again from the first, for a reader that converts
// them in a second pass instead of keeping them.
int SxfRewindAssembly(int kindFlag, int kind, int number);
int SxfWriteTable(int kindFlag, int kind, const void* record);
int SxfWriteAssemblyName(int kindFlag, int kind, const void* record);
int SxfWriteNextFeature(int kindFlag, const char* name, const void* record);
// "%s: %d %s" (source, code, text) of the last error, "?" when none.
std::string SxfPopMessage(int kindFlag);
// The system's reason (an errno value) why the last open for writing could
// not make its file; 0 when it made it or failed for another reason.
int SxfWriteOpenError(int kindFlag);

// ---- knobs of the library ----------------------------------------------------------------
// The time text the writer puts in the header; empty (the default): now,
// UTC.  Tests fix it to compare bytes.
void SxfSetWriteTimeText(std::string_view text);
// Ends the write under way without making the file: the next close
// clears the state and leaves the target as it was.
void SxfDiscardWrite();
// At most this many instances are read from one file (a damaged count
// cannot exhaust memory); default 20 million.
void SxfSetInstanceLimit(std::size_t limit);

}  // namespace tv
