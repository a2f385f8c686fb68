#pragma once
// Intersections of picked entities: the crossing of two picked entities
// nearest to where the user clicked, found on the entities themselves when
// they cross and otherwise on their extensions; the intersections of two
// stored entities by kind and index (a point entity standing for a line
// through it); the radial point of an ellipse; small accessors.
//
// The two entities of a search come as parallel pairs: kinds[2] (FIG_LINE,
// FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE or FIG_CURVE), lines[2] (used for
// lines), circs[2] (used for arcs and circles) and point records[2] (a
// tagFIGELLIPSE: the whole record for an ellipse; for a polyline or a curve
// only nPoints and points).  Polylines, ellipses and curves are chains of
// segments between consecutive points.
//
// Operations that write every crossing append them to a vector (no fixed
// room).  With a reference point one point is written: the crossing nearest
// to it (GeoDistance; on equal distances the first found, crossings visited
// segment by segment of the first chain, then of the second).

#include <span>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

using PointList = std::vector<tagBPOINT>;

// Whether a kind is intersected as a chain of points.
bool IsPointBasedKind(int kind);

// Lines and arcs as they are: line-line (any crossing code gives 1 point),
// line-arc, arc-arc.  Other kinds: 0.  Appends to out; returns the count.
int CmdIntersectDirect(const tagBCIRC circs[2], const int kinds[2], const tagBLINE lines[2],
                       PointList* out);
// Extended: infinite lines, full circles.
int CmdIntersectUnbounded(const tagBCIRC circs[2], const int kinds[2], const tagBLINE lines[2],
                          PointList* out);
// Without ref the counting operations; with ref 1 and the nearest point
// (out holds only it), or 0.
int CmdIntersectDirectNearest(const tagBCIRC circs[2], const int kinds[2], const tagBLINE lines[2],
                              const tagBPOINT* ref, PointList* out);
int CmdIntersectUnboundedNearest(const tagBCIRC circs[2], const int kinds[2],
                                 const tagBLINE lines[2], const tagBPOINT* ref, PointList* out);
// Every segment of chain a against every segment of chain b.  With ref the
// nearest crossing is written, without it all in order.  Returns the number
// of crossings found.
int CmdIntersectPolylines(int nb, int na, const tagBPOINT* a, const tagBPOINT* b,
                          const tagBPOINT* ref, PointList* out);
// Every segment of the chain against the arc; with ref the nearest point
// (per segment the nearer of two, then overall).  Returns the number found.
int CmdIntersectPolylineArc(const tagBPOINT* ref, int count, const tagBPOINT* pts,
                            const tagBCIRC* arc, PointList* out);
// At least one of the two is point-based (pointBased[i]); a line takes part
// as a two-point chain, an arc through CmdIntersectPolylineArc.
int CmdIntersectByPoints(PointList* out, const tagFIGELLIPSE recs[2], const int pointBased[2],
                         const tagBPOINT* ref, const int kinds[2], const tagBLINE lines[2],
                         const tagBCIRC circs[2]);
// CmdIntersectByPoints when either kind is point-based, else
// CmdIntersectDirectNearest.
int CmdIntersectPicked(const tagBCIRC circs[2], const tagBLINE lines[2], PointList* out,
                       const int kinds[2], const tagFIGELLIPSE recs[2], const tagBPOINT* ref);

// The nearest crossing of the extended entities (lines and arcs: infinite
// lines and full circles; otherwise lines become lines of length L centred
// on their first point, polylines get their end segments lengthened to L,
// arcs become circles, elliptic arcs whole ellipses, curves stay).  1 with
// *out, or 0.
int IntersectPickedExtended(const tagFIGELLIPSE recs[2], const tagBLINE lines[2], CDrawDoc& doc,
                            const int kinds[2], const tagBCIRC circs[2], const tagBPOINT* ref,
                            tagBPOINT* out, double longLine);
// The crossing nearest to ref: direct first, then extended.  An ellipse
// whose record has no points is approximated first (0 when that fails).
int IntersectPickedPair(CDrawDoc& doc, const int kinds[2], const tagBLINE lines[2],
                        const tagBCIRC circs[2], const tagFIGELLIPSE recs[2], const tagBPOINT* ref,
                        tagBPOINT* out, double longLine);
// All intersections of two stored entities (indices[i] of kinds[i]); a
// second entity that is a point (FIG_POINT) stands for a line: the
// perpendicular through its foot on a first line, or the ray from the first
// entity's centre through it.  Returns the number appended to out.
int IntersectEntities(CDrawDoc& doc, const int kinds[2], const int indices[2],
                      const tagBPOINT* point, PointList* out, double longLine);
// The point of the ellipse in the direction of pt seen from its centre: 1,
// or 0 when the ellipse cannot be approximated.
int EllipsePointToward(const tagBPOINT* pt, const tagFIGELLIPSE* ellipse, tagBPOINT* out,
                       CDrawDoc& doc, double longLine);
// The stored entity's geometry by kind; 1, or 0 for a kind without
// geometry here.  An index outside the store throws std::invalid_argument.
int LoadEntityGeometry(int index, CDrawDoc& doc, int kind, tagBLINE* line, tagBCIRC* circ,
                       tagFIGELLIPSE* rec);

// Accessors: item index of a list; an index outside throws
// std::invalid_argument.
void GetPickedLineGeometry(tagBLINE* out, std::span<const tagBLINE> pickedLines, int index);
void GetPickMarkPoint(tagBPOINT* out, std::span<const tagBPOINT> pickMarks, int index);
void GetMarkPosition(tagBPOINT* out, CDrawDoc& doc, int index);

}  // namespace tv
