#pragma once
// Operations on single records: initialising, copying, comparing and
// freeing records and their owned parts; text alignment codes and the rules
// that keep texts readable when turned or mirrored; lengths and areas;
// moving dimensions and ellipses into local frames.  Free functions, no
// state.  Records are passed by pointer.
//
// Owned arrays are read only as far as both the count field and the array
// reach (FigArrayCount), so records filled from untrusted files never make
// an operation read out of range.  Records own their arrays and strings by
// value: "freeing" empties them, "copying" a record copies them.

#include <cstdint>
#include <string>

#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

// ---- Heads and attributes ------------------------------------------------------

// state 1, partial drawing -1, link 0; the attribute bytes stay.
tagFIGHEADS* FigInitHead(tagFIGHEADS* head);
tagFIGHEAD* FigInitHead(tagFIGHEAD* head);
// Sets a record's leading int to 1 (text formats, outline elements).
void FigInitState(std::int32_t* leading);
void FigInitState(tagTEXTFORMAT* format);
void FigInitState(tagHATCHEDGE* edge);
// Layer, colour, link and partial drawing (the fields of both head sizes).
void FigCopyHeadAttrs(const tagFIGHEADS* src, tagFIGHEADS* dst);
// FigCopyHeadAttrs plus line type and width.
void FigAssignAttrs(tagFIGHEAD* dst, const tagFIGHEAD* src);
// Layer, link, partial drawing, line type, width and colour.
void FigAssignAttrsTo(const tagFIGHEAD* src, tagFIGHEAD* dst);
// Line type, width and colour.
void FigCopyPenAttrs(const tagFIGHEAD* src, tagFIGHEAD* dst);
// Layer, colour, line type and width all equal.
int FigSameAttrs(const tagFIGHEAD* a, const tagFIGHEAD* b);
int FigMatchLayerColor(const tagFIGHEADS* head, int layer, int color);
int FigMatchPen(const tagFIGHEAD* head, int color, int lineType, int width);
int FigMatchLayerColorType(const tagFIGHEAD* head, int layer, int color, int lineType);
// Live (state >= 0) and the link equal.
int FigIsInGroup(const tagFIGHEADS* head, int link);
// Live and, for subfig >= 0, in that partial drawing, else on a layer of
// layer group `group`.
int FigIsInSubfigOrGroup(const tagFIGHEADS* head, int subfig, int group);
// The layer becomes table[layer] (256 entries) when that entry is a layer
// (0..255); negative entries leave it.
void FigRemapLayer(tagFIGHEADS* head, const std::int32_t table[256]);
void FigReplaceByte(std::uint8_t* byte, std::uint8_t oldValue, std::uint8_t newValue);
// A text's format index becomes newFormat when it is oldFormat.
void FigTextReplaceFormat(std::uint8_t newFormat, std::uint8_t oldFormat, tagFIGTEXT* text);

// ---- Text sub-records and texts ----------------------------------------------------

// Text none, line spacing -1.
tagTEXTATTR* FigInitTextAttr(tagTEXTATTR* attr);
// Every field 0 and no text (the text is released, not kept).
void FigClearTextAttr(tagTEXTATTR* attr);
// Drops the text.
void FigFreeTextAttr(tagTEXTATTR* attr);
// FigInitHead on the 14-byte head, no text, line spacing -1, reserved 0.
tagFIGTEXT* FigInitText(tagFIGTEXT* text);
void FigFreeText(tagFIGTEXT* text);

// Position codes 0..8 = horizontal index + 3 * vertical index.  Codes
// outside 0..8 are taken as the nearest of 0 and 8.
int TextHAlignFromCode(int code);  // {0, 6, 2}[code mod 3]
int TextVAlignFromCode(int code);  // {0, 24, 8}[code / 3]
int TextAlignCode(int hAlign, int vAlign);
char TextHAlignLetter(int hAlign);  // 'L', 'C', 'R'
char TextVAlignLetter(int vAlign);  // 'C' top, 'H' middle, 'B' bottom
void TextAttrSetAlignLetters(char hLetter, char vLetter, tagTEXTATTR* attr);
int TextAttrAlignCode(const tagTEXTATTR* attr);
void TextAttrSetAlignCode(int code, tagTEXTATTR* attr);
int FigTextAlignCode(const tagFIGTEXT* text);
void FigTextSetAlignCode(int code, tagFIGTEXT* text);
// Horizontal from code mod 3; vertical counted from the bottom: code / 3 = 0
// bottom, 1 middle, 2 top; other values leave the vertical alignment.
void FigTextSetAlignCodeBottomUp(int code, tagFIGTEXT* text);
// Left, bottom.
void FigTextSetDefaultAlign(tagFIGTEXT* text);

// frame: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left.
void TextFramePoint(const tagBPOINT frame[4], int hAlign, int vAlign, tagBPOINT* out);
void TextAttrPlaceAtFrame(const tagBPOINT frame[4], tagTEXTATTR* attr);
void FigTextPlaceAtFrame(const tagBPOINT frame[4], tagFIGTEXT* text);
// Mode 0 turns a text whose angle lies in (90, 270], mode 3 one in (0, 180]:
// left/right and top/bottom swap, the angle grows by 180; the position stays.
void TextAttrKeepReadable(tagTEXTATTR* attr, int mode);
void TextAttrSetAngleReadable(double angle, tagTEXTATTR* attr);
// Reflects the position about the line and swaps top and bottom; a middle
// text is left as it is.
void TextAttrMirror(const tagBLINE* line, tagTEXTATTR* attr);

// "%.1f %.1f %.1f" of height, spacing and width.
std::string TextFormatSizeText(const tagTEXTFORMAT* format);
int TextFormatSameSizes(const tagTEXTFORMAT* a, const tagTEXTFORMAT* b);
int TextFormatEqual(const tagTEXTFORMAT* a, const tagTEXTFORMAT* b);
// The width of a vertical format, else the height.
double TextFormatGetSize(const tagTEXTFORMAT* format);
// Copies a face name into the font record: at most 31 bytes, cut on a
// character boundary.
void LogFontSetFaceName(LOGFONTA* font, const std::string& face);

// ---- Geometry records ----------------------------------------------------------------

tagFIGLINE* FigInitLine(tagFIGLINE* line);  // head, owner -1
double FigLineLength(const tagFIGLINE* line);

tagFIGPOLY* FigInitPolyline(tagFIGPOLY* poly);  // head, no points, no stretch flags
void FigFreeStretchFlags(tagFIGPOLY* poly);
void FigFreeStretchFlags(tagFIGCURVE* curve);
// First and last points coincide within 0.001 (fewer than 2 points: 0).
int FigPolylineIsClosed(const tagFIGPOLY* poly);
double FigPolylineLength(const tagFIGPOLY* poly);
// Index of the nearest point; -1 for a polyline without points.
int FigPolylineNearestPoint(const tagFIGPOLY* poly, const tagBPOINT* pt);

tagFIGELLIPSE* FigInitEllipse(tagFIGELLIPSE* ellipse);  // head, no points
void FigFreeEllipsePoints(tagFIGELLIPSE* ellipse);  // count 0, no points
// A copied record already owns its own array; kept for the callers that
// expect it.  Returns 1.
int FigEllipseDupPoints(tagFIGELLIPSE* ellipse);
// Length of the tessellated outline.
double FigEllipseLength(const tagFIGELLIPSE* ellipse);
// Partial ellipse: FigEllipseLength; whole (sweep exactly 360):
// pi * sqrt(2 * (a^2 + (a * ratio)^2)) with pi = 3.1415926535.
double FigEllipsePerimeter(const tagFIGELLIPSE* ellipse);
double FigEllipseArea(const tagFIGELLIPSE* ellipse);  // a * a * pi * ratio
// Partial ellipse: arc angles mirrored by the factors; the tilt becomes
// 360 - tilt once for each negative factor.
void FigEllipseMirror(double fx, double fy, tagFIGELLIPSE* ellipse);
// Start angle of an arc under negative factors (x first, then y).
void XformMirrorArcAngles(double fx, double fy, tagBCIRC* arc);
// The ellipse's circle frame: circle centred on (0, 0) with the ellipse's
// start and sweep and radius a (a * ratio when ratio > 1); the points (count
// of them, in place) are turned back by the tilt, taken relative to the
// centre and stretched (x * ratio for ratio > 1, else y / ratio).
// A ratio that is not above 0 (NaN included) is refused: 0 and nothing
// written; 1 otherwise.
int EllipseToCircleFrame(const tagFIGELLIPSE* ellipse, tagBCIRC* circle, int count,
                         tagBPOINT* points);
int EllipsePointToCircleFrame(const tagFIGELLIPSE* ellipse, tagBPOINT* pt);

// Line type 0, width 1, pattern 8, both parameters and the angle 0.
void FigHatchMakeSolid(tagFIGHATCH* hatch);
// With bMirrored swaps the arc kinds 1 and 2.
void FigHatchEdgeMirror(tagHATCHEDGE* edge, int bMirrored);

tagFIGCURVE* CurveInitRecord(tagFIGCURVE* curve);  // head, no arrays
void CurveFreeRecord(tagFIGCURVE* curve);  // both arrays dropped, counts 0
void CurveFreePoints(tagFIGCURVE* curve);  // computed points dropped, count 0
// A copied record already owns both arrays.  Returns 1.
int CurveCopyRecordArrays(tagFIGCURVE* curve);
// No computed points (count 0); the control points stay the record's own.
// Returns 1.
int CurveCopyControlPoints(tagFIGCURVE* curve);
double CurveGetLength(const tagFIGCURVE* curve);  // length of the computed polyline

// ---- Dimensions ----------------------------------------------------------------------

// Initialises head and shown text, then zeroes everything up to the
// dimension line or arc: state 0, partial drawing 0, link 0, all flags 0,
// no strings, line spacing 0.  The dimension line or arc stays.
tagFIGDIMCORE* FigInitDim(tagFIGDIMCORE* dim);
// Drops the value text, both further parts and the shown text.
void FigFreeDim(tagFIGDIMCORE* dim);
// Text kind, the three parts and the shown text cleared.
void FigDimClearText(tagFIGDIMCORE* dim);
// FigDimSetStrings on the record's own strings (empty ones become none).
// Returns 1, 0 when a copy failed.
int FigDimCopyStrings(tagFIGDIMCORE* dim);
// Each non-empty given string is copied into its field; an empty or missing
// one leaves the field without a string.  0 as soon as a copy fails, else 1.
int FigDimSetStrings(const char* value, const char* prefix, tagFIGDIMCORE* dim, const char* suffix);
// The shown text: text kind 2 the prefix alone; otherwise prefix, value and
// suffix (missing ones empty).  0 when the copy failed, else 1.
int FigDimBuildText(tagFIGDIMCORE* dim);
// Applies the matrix to the end's base point and extension line when it has
// a base, and to its terminator position when it has one.  Ends other than 0
// and 1 are ignored.
void FigDimTransformSide(int end, const tagGEOMATRIX* matrix, tagFIGDIMCORE* dim);
// End 1 then end 0: base point, extension line and terminator position (when
// present) into the local frame (origin subtracted, then the matrix when
// given); then the shown text's position when there is a value text.
void FigDimToLocal(tagFIGDIMCORE* dim, const tagBPOINT* origin, const tagGEOMATRIX* matrix);
// Subtracts the origin from both ends, then applies the matrix when given.
void MeasLineToLocal(tagBLINE* line, const tagGEOMATRIX* matrix, const tagBPOINT* origin);

// ---- Groups and parts -------------------------------------------------------------------

tagFIGGROUP* FigInitGroup(tagFIGGROUP* group);  // state 1, no strings, no members
// FigInitGroup, no source path, origin (0, 0), angle 0, scales 1, reserved -1.
tagFIGPART* FigInitPart(tagFIGPART* part);
void FigGroupAddMember(std::int32_t kind, tagFIGGROUP* group, std::int32_t index);
// Removes the last pair (kind, index).  Member lists of different lengths
// throw std::invalid_argument.
void FigGroupRemoveMember(std::int32_t index, std::int32_t kind, tagFIGGROUP* group);
// Searches the pairs from the end.
int FigGroupHasMember(const tagFIGGROUP* group, std::int32_t index, std::int32_t kind);
void FigFreeGroup(tagFIGGROUP* group);  // no name, no link text, no members
void FigFreePart(tagFIGPART* part);  // FigFreeGroup and no source path

// ---- Partial drawings, scale areas, layer groups --------------------------------------

// All fields 0, then state 1, coordinate mode 1, shown 1, layer -1, scale 1.
void FigInitSubfig(tagSUBFIG* subfig);
// Stores a name of at most 256 bytes, cut on a character boundary.
void FigSubfigSetName(tagSUBFIG* subfig, const std::string& name);
// The name shown for partial drawing `index`: "[用紙]" for entry 0 without a
// name, else its name.
std::string SubfigDisplayName(int index, const tagSUBFIG* subfig);
// 4 for a deleted partial drawing; else shown (0/1) + 2 when used.
int SubfigImageIndex(const tagSUBFIG* subfig);

// Used 0, shown 1, editable 1, write layer 0, the given scale, empty name.
void LayerGroupReset(tagLAYERGROUP* group, double scale);
// Stores a name of at most 16 bytes, cut on a character boundary.
void LayerGroupSetName(tagLAYERGROUP* group, const std::string& name);
// Not shown: 64 + used; otherwise base, + 32 when not editable, + 16 when used.
int LayerGroupImageIndex(int base, const tagLAYERGROUP* group);
