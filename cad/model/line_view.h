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

#include <stdexcept>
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

  // The free lines' store: its size and used count (free line numbers run
  // from 0 to Count() - 1; segment numbers from CDrawDoc::kSegmentBase on).
  int Size() const { return m_doc.m_Lines.Size(); }
  int Count() const { return m_doc.m_Lines.Count(); }
  // Whether index numbers a line: a free line, or a segment of a polyline.
  bool Has(int index) const {
    return index < CDrawDoc::kSegmentBase ? m_doc.m_Lines.Has(index)
                                          : m_doc.SegmentOwner(index) >= 0;
  }

  // The line numbered index.  A segment whose polyline was taken apart is
  // served as the free line it was made into.
  LineView operator[](int index) const { return Make(index); }
  // As operator[], but a number naming no line throws std::invalid_argument.
  LineView At(int index) const {
    if (index < CDrawDoc::kSegmentBase) m_doc.m_Lines.At(index);  // throws outside
    else if (!Has(index)) throw std::invalid_argument("no such line");
    return Make(index);
  }

  // The line numbered index as the walks see it (First/Next, ForEach): a
  // segment of a polyline taken apart shows the dead polyline, not the free
  // line it became, which is walked under its own number.
  LineView Walked(int index) const {
    return index < CDrawDoc::kSegmentBase ? MakeFree(index) : MakeSegment(index);
  }

  // The points alone of the line numbered index, for loops that need
  // nothing else.
  tagBLINE Line(int index) const {
    if (index < CDrawDoc::kSegmentBase) return m_doc.m_Lines[index].line;
    return Make(index).line;
  }

  // Line numbers have gaps: walk them with
  //   for (int n = lines.First(); n >= 0; n = lines.Next(n))
  // (the free lines, then the polylines' segments) and test a number with
  // Has; Total() is how many there are.
  int First() const { return Count() > 0 ? 0 : m_doc.FirstSegmentNumber(); }
  int Next(int index) const {
    if (index < 0) return -1;
    if (index < CDrawDoc::kSegmentBase)
      return index + 1 < Count() ? index + 1 : m_doc.FirstSegmentNumber();
    return m_doc.NextSegmentNumber(index);
  }
  int Total() const { return Count() + m_doc.SegmentNumberCount(); }

  // The polyline whose segment the line numbered index is; -1 for a free
  // line (a segment whose polyline was taken apart is one) or a number
  // naming no line.
  int OwnerOf(int index) const {
    if (index < CDrawDoc::kSegmentBase || m_doc.FreedLineOf(index) >= 0) return -1;
    return m_doc.SegmentOwner(index);
  }

  // A free-line record with the head and points of the line numbered index
  // (for commands that make a new line from a picked one); a number naming
  // no line throws std::invalid_argument.
  tagFIGLINE Record(int index) const {
    const LineView v = At(index);
    tagFIGLINE rec;
    rec.head = v.head;
    rec.line = v.line;
    return rec;
  }

  // The free line that the line numbered index is now: the number itself for
  // a free line; for a segment whose polyline was taken apart since it was
  // picked, the free line it was made into; -1 for a segment of a polyline
  // that still holds it, or a number naming no line.  Commands that take a
  // polyline apart to edit one of its segments go on with this number.
  int FreeLineOf(int index) const {
    if (index < CDrawDoc::kSegmentBase) return m_doc.m_Lines.Has(index) ? index : -1;
    return m_doc.FreedLineOf(index);
  }

  // Calls f(const LineView&) for every line number in walk order, deleted
  // lines included (their heads say so).  When f returns bool, true stops
  // the walk; ForEach returns whether it was stopped.
  template <class F>
  bool ForEach(F&& f) const {
    const int n = Count();
    for (int i = 0; i < n; ++i) {
      if (Call(f, MakeFree(i))) return true;
    }
    for (int s = m_doc.FirstSegmentNumber(); s >= 0; s = m_doc.NextSegmentNumber(s))
      if (Call(f, MakeSegment(s))) return true;
    return false;
  }

  // Calls f(const LineView&) for the segments of polyline poly, first to
  // last (the free lines they were made into while it is taken apart);
  // none when it has no segments.  A polyline outside the store throws
  // std::invalid_argument.
  template <class F>
  void ForEachSegmentOf(int poly, F&& f) const {
    int first = 0, end = 0;
    if (!m_doc.SegmentRange(&m_doc.m_Polylines.At(poly), &first, &end)) return;
    for (int i = first; i < end; ++i) f(Make(i));
  }

 private:
  template <class F>
  static bool Call(F& f, const LineView& v) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&, const LineView&>, bool>) {
      return f(v);
    } else {
      f(v);
      return false;
    }
  }

  LineView Make(int index) const {
    if (index < CDrawDoc::kSegmentBase) return MakeFree(index);
    const int freed = m_doc.FreedLineOf(index);
    if (freed >= 0) return MakeFree(freed);
    return MakeSegment(index);
  }
  LineView MakeFree(int index) const {
    const tagFIGLINE& l = m_doc.m_Lines[index];
    return LineView{l.line, l.head, index, -1, &m_doc};
  }
  // A segment number the store holds (SegmentOwner >= 0).
  LineView MakeSegment(int index) const {
    int k = 0;
    const int owner = m_doc.SegmentOwner(index, &k);
    if (owner < 0) {
      // A number naming no line: a deleted nothing, never picked or drawn.
      static const tagFIGHEAD none = [] {
        tagFIGHEAD h;
        h.state = -1;
        return h;
      }();
      return LineView{tagBLINE{}, none, index, -1, &m_doc};
    }
    const tagFIGPOLY& p = m_doc.m_Polylines[owner];
    const auto at = static_cast<std::size_t>(k);
    return LineView{tagBLINE{p.points[at], p.points[at + 1]}, p.head, index, owner, &m_doc};
  }

  const CDrawDoc& m_doc;
};

inline DocLines LinesOf(const CDrawDoc& doc) { return DocLines(doc); }

}  // namespace tv
