#pragma once
// The lines a user sees: the free lines of the line store and the segments
// of the polylines, read through one accessor.
//
// A line is addressed by its line number (the index the picking, snapping
// and the spatial index hand out for FIG_LINE).  `DocLines` serves every
// line number as a `LineView`: the line's two points, the head its
// attributes come from, and for a segment the owning polyline and (asked
// for) the segment's number in it (segment k runs from point k to point
// k + 1).
// Readers that treat segments as lines (picking, snapping, the spatial
// index, key plans, outline tracing) read lines only here, so that where
// and how the segments are kept is known in one place.
//
// The view is a value: the points are copied, the head is the record's.
// It stays valid while the document's stores do not change.

#include <type_traits>

#include "cad/model/draw_doc.h"
#include "cad/model/fig_records.h"

namespace tv {

struct LineView {
  tagBLINE line;
  const tagFIGHEAD& head;
  int index;  // the line number
  int owner;  // the owning polyline; -1 for a free line
  const CDrawDoc* doc;

  bool IsSegment() const { return owner >= 0; }
  // The segment's number in its polyline; -1 for a free line.  Made when
  // asked: the walks that pick and snap never read it.
  int Segment() const { return owner >= 0 ? index - doc->m_Polylines[owner].firstSegment : -1; }
};

class DocLines {
 public:
  explicit DocLines(const CDrawDoc& doc) : m_doc(doc) {}

  // Line numbers run from 0 to Size() - 1; loops run to Count() (the used
  // count, as the stores' loops do).
  int Size() const { return m_doc.m_Lines.Size(); }
  int Count() const { return m_doc.m_Lines.Count(); }
  bool Has(int index) const { return m_doc.m_Lines.Has(index); }

  // The line numbered index (0 <= index < Size()).
  LineView operator[](int index) const { return Make(index); }
  // As operator[], but a number outside throws std::invalid_argument.
  LineView At(int index) const {
    m_doc.m_Lines.At(index);  // throws outside, as the stores do
    return Make(index);
  }

  // The points alone of the line numbered index (0 <= index < Size()), for
  // loops that need nothing else.
  tagBLINE Line(int index) const { return m_doc.m_Lines[index].line; }

  // Line numbers need not run without gaps: walk them with
  //   for (int n = lines.First(); n >= 0; n = lines.Next(n))
  // and test a number with Has; Total() is how many there are.
  int First() const { return Count() > 0 ? 0 : -1; }
  int Next(int index) const { return index >= 0 && index + 1 < Count() ? index + 1 : -1; }
  int Total() const { return Count(); }

  // The polyline whose segment the line numbered index is; -1 for a free
  // line or a number outside.
  int OwnerOf(int index) const {
    if (!Has(index)) return -1;
    const int owner = m_doc.m_Lines[index].owner;
    return owner >= 0 && owner < m_doc.m_Polylines.Size() ? owner : -1;
  }

  // A free-line record with the head and points of the line numbered index
  // (for commands that make a new line from a picked one); a number outside
  // throws std::invalid_argument.
  tagFIGLINE Record(int index) const {
    tagFIGLINE rec = m_doc.m_Lines.At(index);
    rec.owner = -1;
    return rec;
  }

  // The free line that the line numbered index is now: the number itself for
  // a free line, also for a segment whose polyline was taken apart since it
  // was picked; -1 for a segment of a polyline that still holds it, or a
  // number outside.  Commands that take a polyline apart to edit one of its
  // segments go on with this number.
  int FreeLineOf(int index) const { return Has(index) && OwnerOf(index) < 0 ? index : -1; }

  // Calls f(const LineView&) for the line numbers 0 .. Count() - 1, deleted
  // lines included (their heads say so).  When f returns bool, true stops
  // the walk; ForEach returns whether it was stopped.
  template <class F>
  bool ForEach(F&& f) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<std::invoke_result_t<F&, const LineView&>, bool>) {
        if (f(Make(i))) return true;
      } else {
        f(Make(i));
      }
    }
    return false;
  }

  // Calls f(const LineView&) for the line numbers the segments of polyline
  // poly take, first to last; none when it has no segments.  A polyline
  // outside the store throws std::invalid_argument.
  template <class F>
  void ForEachSegmentOf(int poly, F&& f) const {
    int first = 0, end = 0;
    if (!m_doc.SegmentRange(&m_doc.m_Polylines.At(poly), &first, &end)) return;
    for (int i = first; i < end; ++i) f(Make(i));
  }

 private:
  LineView Make(int index) const {
    const tagFIGLINE& l = m_doc.m_Lines[index];
    const int owner = l.owner >= 0 && l.owner < m_doc.m_Polylines.Size() ? l.owner : -1;
    return LineView{l.line, l.head, index, owner, &m_doc};
  }

  const CDrawDoc& m_doc;
};

inline DocLines LinesOf(const CDrawDoc& doc) { return DocLines(doc); }

}  // namespace tv
