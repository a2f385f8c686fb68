#pragma once
// The pieces of the DXF entity reader that stand alone: the DXF colour
// number into the document's colour table, TEXT special codes, MTEXT
// formatting codes, bulge segments, spline point thinning, the TEXT
// aligned / fit rule and the key text formats are matched by.  The reader
// itself (DxfReadEntities, dxf_read_context.h) lives in dxf_entities.cpp,
// dxf_entities_text.cpp and dxf_insert.cpp.  Texts are CP932.
#include <string>
#include <string_view>
#include <vector>

#include "common/geometry/geo.h"

namespace tv {

// Own colour index of DXF colour number n (0..255; other numbers give 0).
int DxfColorToOwn(int n);

// TEXT special codes: "%%%" a percent sign, "%%c" and "\U+2205" the
// diameter mark (0x83 0xD3), "%%d" and "\U+00B0" the degree mark (0xDF),
// "%%p" and "\U+00B1" plus-minus (0x81 0x7D); the letter after "%%" in
// either case.  Other codes stay; double-byte characters are never split.
std::string DxfReplaceSpecialCodes(std::string_view s);
// Cuts trailing single-byte and double-byte (0x81 0x40) blanks.
std::string DxfTrimTrailingBlanks(std::string_view s);
// Character counts: single-byte n1, double-byte n2.
void DxfCountChars(std::string_view s, int* n1, int* n2);

// MTEXT formatting codes removed, "\P" as CR LF.  *lines: the number of
// line breaks left (a single break at the very end is removed and not
// counted).
std::string DxfStripMtext(std::string_view s, int* lineBreaks);

// A polyline segment from p1 to p2 with bulge b.  False: straight (the
// included angle 4 atan b is below 0.001 degrees in magnitude); else *arc
// is the arc through both ends (counter-clockwise start and sweep in
// degrees, start in [0, 360)).
bool DxfBulgeArc(const tagBPOINT& p1, const tagBPOINT& p2, double bulge, tagBCIRC* arc);

// The points of a SPLINE thinned: closely spaced points sharing x (or y)
// drop their predecessor once per run; the first and the last stay; a
// closed spline ending on its first point loses the last.
std::vector<tagBPOINT> DxfThinSplinePoints(const std::vector<tagBPOINT>& pts, bool closed);

// TEXT with h 3 (aligned) or 5 (fit): the gap g = (room - used) / n.
// room: distance between the two points over the geometric scale; width:
// the character width; inAscii: DXF_InAscii.  n = 0 gives 0.
double DxfTextFitGap(std::string_view text, double room, double width, bool inAscii);

// The key "%.1f %.1f %.1f" (height, width, spacing) text formats are
// compared by.
std::string DxfTextFormatKey(double height, double width, double spacing);

// The line through pt at angle (degrees) across the rectangle lo-hi; a
// ray (ray true) starts at pt.  False when nothing of it lies inside.
bool DxfLineAcrossRect(const tagBPOINT& lo, const tagBPOINT& hi, const tagBPOINT& pt, double angle,
                       bool ray, tagBLINE* out);

}  // namespace tv
