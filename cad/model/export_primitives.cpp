/*
 * Breaks composite records (dimensions, leaders, balloons, hatches, ellipses, curves) into plain
 * lines, arcs, polylines, texts, marks and fills, appended to the document's own stores. Each
 * source passes Selected, then ForSource sets the sink's head and group, and a parts function
 * sends its pieces to the PrimitiveSink. A failed append returns false up the whole chain and
 * leaves what was already added, which the caller's EntityCheckpoint removes on rollback. Hatches
 * keep their patterns' lines tied to them by a shared state number. TextLineBases stands apart and
 * only computes where each line of a text lies.
 */
#include "cad/model/export_primitives.h"

#include <cmath>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"

namespace tv {
namespace {

// Appends primitives that stand for one source record, all with the
// source's head, and keeps the members of their group up to date.
class PrimitiveSink {
 public:
  PrimitiveSink(EntityCheckpoint& cp, int option) : cp_(cp), doc_(cp.Doc()), option_(option) {}

  // The head every primitive of the next source copies.
  void SetSource(const tagFIGHEAD& head) { head_ = head; }
  // The shorter head fills only its own part; the other fields go back to their defaults so that
  // nothing carries over from the previous source.
  void SetSource(const tagFIGHEADS& head) {
    head_ = tagFIGHEAD{};
    static_cast<tagFIGHEADS&>(head_) = head;
  }
  tagFIGHEAD& Head() { return head_; }

  // The scan starts at the checkpoint's line count, so lines of the drawing itself do not suppress
  // a primitive. A line left out still returns true, but no group member is added for it. The cost
  // grows with the number of lines added so far.
  bool Line(const tagBLINE& l) {
    // A line that one added since the checkpoint already covers is left out.
    for (int i = cp_.RecordedLines(); i < doc_.m_Lines.Size(); ++i) {
      const tagFIGLINE& o = doc_.m_Lines[i];
      if (o.head.state >= 0 && o.head.layer == head_.layer && GeoLinesOverlap(&o.line, &l) == 3)
        return true;
    }
    return PlainLine(l, head_);
  }

  // Skips the overlap test and takes its head from the caller, because hatch lines need the state
  // number set after SetSource.
  bool PlainLine(const tagBLINE& l, const tagFIGHEAD& head) {
    tagFIGLINE rec;
    FigInitLine(&rec);
    rec.head = head;
    rec.line = l;
    const int i = doc_.AppendLine(&rec);
    if (i < 0) return false;
    Member(FIG_LINE, i, head.link);
    return true;
  }

  bool Arc(const tagBCIRC& c) {
    tagFIGCIRC rec;
    rec.head = head_;
    rec.circ = c;
    const int i = doc_.AppendCircle(&rec);
    if (i < 0) return false;
    Member(FIG_CIRCLE, i, head_.link);
    return true;
  }

  // A polyline with its segment lines (they take the polyline's head); the
  // polyline alone is the group member.  bFilled marks it as a filled
  // polygon (negative point count) for the writers that fill.
  bool Polyline(const tagBPOINT* pts, int n, bool bFilled = false) {
    // Too few points count as success, so a source with an empty outline does not stop the export.
    if (n < 2) return true;
    tagFIGPOLY rec;
    FigInitPolyline(&rec);
    rec.head = head_;
    rec.firstSegment = -1;
    const int i = doc_.AppendPolyline(n, &rec, pts);
    if (i < 0) return false;
    if (!doc_.ExplodePolyline(i)) return false;
    Member(FIG_POLYLINE, i, head_.link);
    // The count stays positive until the segments have been made; 4 points are then stored as -4.
    if (bFilled) doc_.m_Polylines[i].nPoints = -n;
    return true;
  }

  bool Text(const tagTEXTATTR& attr) {
    tagFIGTEXT rec;
    FigInitText(&rec);
    rec.head = head_;
    rec.attr = attr;
    // A spacing that is not above 0 makes TextLineBases use its height argument as the line pitch.
    rec.attr.lineSpacing = -1;
    const int i = doc_.AppendText(nullptr, &rec);
    if (i < 0) return false;
    Member(FIG_TEXT, i, head_.link);
    return true;
  }

  bool Marker(const tagBPOINT& at, double size) {
    tagFIGMARK rec;
    rec.head = head_;
    rec.pos = at;
    rec.kind = MARK_DOT;
    rec.size = size;
    rec.angle = 0;
    const int i = doc_.AppendMark(&rec);
    if (i < 0) return false;
    Member(FIG_POINT, i, head_.link);
    return true;
  }

  bool SolidFill(const tagBPOINT* pts, int n) {
    const int i = doc_.AppendSolidFillPolygon(pts, n, &head_);
    if (i < 0) return false;
    Member(FIG_HATCH, i, head_.link);
    return true;
  }

  // One arrowhead of a dimension, leader or balloon.
  bool Arrowhead(int kind, double size, const tagBPOINT& tip, const tagBPOINT* outline,
                 int outlineCount, const tagBCIRC circles[2]) {
    // The count is limited to 0..DIM_OUTLINE_MAX before it is used to read the outline array.
    const int n =
        outlineCount < 0 ? 0 : (outlineCount > DIM_OUTLINE_MAX ? DIM_OUTLINE_MAX : outlineCount);
    // Options 1 and 2 turn kinds 5 and 9 into solid fills. With option 0 they fall to the switch
    // below and become unfilled polylines.
    if (option_ > 0 && (kind == 5 || kind == 9)) return SolidFill(outline, n);
    switch (kind) {
      case 1:
        return Marker(tip, size * 2.5);
      case 2:
      case 3:
      case 4:
      case 5:
      case 8:
      case 9:
        return Polyline(outline, n, option_ == 2 && (kind == 4 || kind == 8));
      case 6:
      case 7: {
        tagBCIRC c = circles[0];
        // The radius is made negative whatever its sign was, so 3 and -3 both give -3; kind 6
        // keeps its radius as stored.
        if (option_ == 2 && kind == 7) c.r = -std::fabs(c.r);
        return Arc(c);
      }
      case 11:
        return Arc(circles[0]) && Arc(circles[1]);
      default:
        // An outline of n points gives up to n - 1 separate lines, each subject to the overlap
        // test; 0 or 1 points give none and still succeed.
        for (int i = 0; i + 1 < n; ++i)
          if (!Line(tagBLINE{outline[i], outline[i + 1]})) return false;
        return true;
    }
  }

 private:
  // Links are group numbers counted from 1. Link 0 means no group, and a number beyond the group
  // store is ignored.
  void Member(int kind, int index, int link) {
    if (link >= 1 && link <= doc_.m_Groups.Size())
      FigGroupAddMember(kind, doc_.GetGroupByNumber(link), index);
  }

  EntityCheckpoint& cp_;
  CDrawDoc& doc_;
  int option_;
  tagFIGHEAD head_{};
};

// Whether a source record takes part for the mode.
bool Selected(const CDrawDoc& doc, const tagFIGHEADS& head, int mode) {
  // A negative state excludes the record in every mode; visibility matters only when the mode is
  // above 0.
  if (head.state < 0) return false;
  return mode <= 0 || doc.IsFigVisible(&head);
}

// Runs add for the record of store index i: with mode < 0 a record without
// a group is put into a new one for the time of add (its primitives keep
// it), and gets link 0 back afterwards.
template <class Store, class Add>
bool ForSource(CDrawDoc& doc, Store& store, int i, int mode, PrimitiveSink& sink, Add add) {
  // The new link must be set before SetSource copies the head, or the primitives would not join
  // the group. The link goes back to 0 also when add fails. The adders used here append to stores
  // other than the source's, while they hold a reference into it.
  bool ungrouped = false;
  if (mode < 0 && store[i].head.link == 0) {
    const int g = doc.NewGroup();
    if (g == 0) return false;
    store[i].head.link = g;
    ungrouped = true;
  }
  sink.SetSource(store[i].head);
  const bool ok = add(store[i]);
  if (ungrouped) store[i].head.link = 0;
  return ok;
}

template <class D>
bool DimParts(PrimitiveSink& sink, const D& d) {
  // End 1 is written before end 0, so this loop fixes the order of the primitives in their stores.
  // The extension line and the arrowhead of an end are decided independently.
  for (int end = 1; end >= 0; --end) {
    if (d.extShown[end] && !sink.Line(d.extLine[end])) return false;
    if (d.arrowDir[end] != DIM_ARROW_HIDDEN &&
        !sink.Arrowhead(d.arrowKind[end], d.arrowSize[end], d.arrowPos[end], d.arrowOutline[end],
                        d.outlineCount[end], d.arrowCircles[end]))
      return false;
  }
  if (d.textKind != DIM_TEXT_NONE && !sink.Text(d.text)) return false;
  return true;
}

bool LeaderParts(PrimitiveSink& sink, const tagFIGLEADER& l) {
  // The smaller of the stored count and the array size is used. A leader without vertices adds no
  // polyline and no arrowhead, but its text is still written.
  const int n = static_cast<int>(FigArrayCount(l.vertexCount, l.vertices));
  if (!sink.Polyline(l.vertices.data(), n)) return false;
  if (n > 0 && l.arrowKind != 0 &&
      !sink.Arrowhead(l.arrowKind, l.arrowSize, l.vertices[0], l.arrowOutline, l.outlineCount,
                      l.arrowCircles))
    return false;
  if (l.hasText && !sink.Text(l.text)) return false;
  return true;
}

bool BalloonParts(PrimitiveSink& sink, const tagFIGBALLOON& b) {
  // A balloon is also a leader record, so its circle is added first and the rest goes the leader's
  // way.
  return sink.Arc(b.balloon) && LeaderParts(sink, b);
}

// Leaders and balloons of the filter (all, or those without an arrowhead).
template <class Filter>
bool LeadersAndBalloons(CDrawDoc& doc, int mode, PrimitiveSink& sink, Filter keep) {
  const int nl = doc.m_Leaders.Size();
  for (int i = 0; i < nl; ++i) {
    if (!Selected(doc, doc.m_Leaders[i].head, mode) || !keep(doc.m_Leaders[i])) continue;
    if (!ForSource(doc, doc.m_Leaders, i, mode, sink,
                   [&](const tagFIGLEADER& l) { return LeaderParts(sink, l); }))
      return false;
  }
  const int nb = doc.m_Balloons.Size();
  for (int i = 0; i < nb; ++i) {
    if (!Selected(doc, doc.m_Balloons[i].head, mode) || !keep(doc.m_Balloons[i])) continue;
    if (!ForSource(doc, doc.m_Balloons, i, mode, sink,
                   [&](const tagFIGBALLOON& b) { return BalloonParts(sink, b); }))
      return false;
  }
  return true;
}

}  // namespace

bool AddExportPrimitives(EntityCheckpoint& cp, int mode, unsigned kinds, int option,
                         const ExportHooks& hooks) {
  CDrawDoc& doc = cp.Doc();
  PrimitiveSink sink(cp, option);
  // Sources are only those there before: the counts are taken first.
  const int nd = doc.m_Dims.Size();
  for (int i = 0; i < nd; ++i) {
    if (!Selected(doc, doc.m_Dims[i].head, mode)) continue;
    if (!ForSource(doc, doc.m_Dims, i, mode, sink,
                   [&](const tagFIGDIM& d) { return sink.Line(d.dimLine) && DimParts(sink, d); }))
      return false;
  }
  const int na = doc.m_AngDims.Size();
  for (int i = 0; i < na; ++i) {
    if (!Selected(doc, doc.m_AngDims[i].head, mode)) continue;
    if (!ForSource(doc, doc.m_AngDims, i, mode, sink,
                   [&](const tagFIGANGDIM& d) { return sink.Arc(d.dimArc) && DimParts(sink, d); }))
      return false;
  }
  if (!LeadersAndBalloons(doc, mode, sink, [](const tagFIGLEADER&) { return true; })) return false;
  if ((kinds & EXPORT_HATCHES) && !AddHatchPrimitives(cp, mode, hooks)) return false;
  if (kinds & EXPORT_ELLIPSES) {
    const int ne = doc.m_Ellipses.Size();
    for (int i = 0; i < ne; ++i) {
      if (!Selected(doc, doc.m_Ellipses[i].head, mode)) continue;
      if (!ForSource(doc, doc.m_Ellipses, i, mode, sink, [&](const tagFIGELLIPSE& e) {
            const EllipseChain chain = EllipseOutline(e);
            // The chain may point into the record or the outline cache; the polyline is made from
            // a copy of its points.
            std::vector<tagBPOINT> pts(chain.begin(), chain.end());
            return sink.Polyline(pts.data(), static_cast<int>(pts.size()));
          }))
        return false;
    }
  }
  if (kinds & EXPORT_CURVES) {
    const int nc = doc.m_Curves.Size();
    for (int i = 0; i < nc; ++i) {
      if (!Selected(doc, doc.m_Curves[i].head, mode)) continue;
      if (!ForSource(doc, doc.m_Curves, i, mode, sink, [&](const tagFIGCURVE& c) {
            const int n = static_cast<int>(FigArrayCount(c.nComputed, c.computed));
            std::vector<tagBPOINT> pts(c.computed.begin(), c.computed.begin() + n);
            return sink.Polyline(pts.data(), n);
          }))
        return false;
    }
  }
  return true;
}

bool AddHatchPrimitives(EntityCheckpoint& cp, int mode, const ExportHooks& hooks) {
  CDrawDoc& doc = cp.Doc();
  PrimitiveSink sink(cp, 0);
  // Only hatches that give lines use up a number: if the first and third have lines and the second
  // has none, their states become 1, 0 and 2.
  std::int32_t seq = 1;
  std::vector<tagBLINE> lines;
  const int nh = doc.m_Hatches.Size();
  for (int i = 0; i < nh; ++i) {
    const tagFIGHATCH& h = doc.m_Hatches[i];
    if (!Selected(doc, h.head, mode) || h.pattern == HATCH_SOLID) continue;
    // In the grouping mode a hatch with refMode 0 stays whole; DecomposeForOlderFormat counts
    // these as the live hatches.
    if (mode < 0 && h.refMode == 0) continue;
    lines.clear();
    if (hooks.hatchLines && !hooks.hatchLines(doc, i, &lines)) return false;
    // Must come before both state changes below, as the rollback can only restore what is
    // remembered here.
    cp.KeepFigState(FIG_HATCH, i);
    if (lines.empty()) {
      doc.m_Hatches[i].head.state = 0;
      continue;
    }
    if (!ForSource(doc, doc.m_Hatches, i, mode, sink, [&](tagFIGHATCH& src) {
          src.head.state = seq;
          // The head is copied after the state is set, so the lines carry the hatch's number as
          // well as its group link.
          tagFIGHEAD head = src.head;
          for (const tagBLINE& l : lines)
            if (!sink.PlainLine(l, head)) return false;
          return true;
        }))
      return false;
    ++seq;
  }
  return true;
}

bool AddSxfLeaderPrimitives(EntityCheckpoint& cp, bool bVisibleOnly) {
  PrimitiveSink sink(cp, 0);
  // The mode is 1 or 0, not negative, so no groups are made for ungrouped leaders here.
  return LeadersAndBalloons(cp.Doc(), bVisibleOnly ? 1 : 0, sink,
                            [](const tagFIGLEADER& l) { return l.arrowKind == 0; });
}

bool DecomposeForOlderFormat(EntityCheckpoint& cp, const ExportHooks& hooks) {
  CDrawDoc& doc = cp.Doc();
  // Hatches are left out of the kinds because the next call adds them; asking for them here too
  // would add their lines twice.
  if (!AddExportPrimitives(cp, -1, EXPORT_ELLIPSES | EXPORT_CURVES, 1, hooks)) return false;
  if (!AddHatchPrimitives(cp, -1, hooks)) return false;
  doc.PurgeDegenerateFigs();
  doc.MarkUsedItems(1, false);
  int liveLines = 0;
  for (int i = 0; i < doc.m_Lines.Size(); ++i)
    if (doc.m_Lines[i].head.state >= 0) ++liveLines;
  // Counted after the purge so that the total fits the records that remain. The checkpoint puts
  // the earlier live counts back on rollback.
  doc.m_Lines.live = liveLines;
  int liveHatches = 0;
  for (int i = 0; i < doc.m_Hatches.Size(); ++i)
    if (doc.m_Hatches[i].head.state >= 0 && doc.m_Hatches[i].refMode == 0) ++liveHatches;
  doc.m_Hatches.live = liveHatches;
  return true;
}

std::vector<TextLineBase> TextLineBases(const CDrawDoc& doc, const tagFIGTEXT& text, double h) {
  // Starting with one entry means that an empty text still yields one empty line.
  std::vector<TextLineBase> lines(1);
  if (text.attr.text) {
    const std::string_view s = text.attr.text.view();
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' || s[i] == '\n') {
        // A CR LF pair is one break, so "A\r\nB" gives two lines, while "A\n\nB" gives three with
        // an empty one between.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        lines.emplace_back();
      } else {
        lines.back().text += s[i];
      }
    }
  }
  tagBPOINT frame[5];
  doc.GetTextFrame(&text, frame);
  const double pitch = text.attr.lineSpacing > 0 ? text.attr.lineSpacing : h;
  // The first line takes h and each further one a pitch: h 10, spacing 15 and three lines give 40.
  const double height = h + (static_cast<double>(lines.size()) - 1) * pitch;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Down from the frame's top by the line's rows.
    const double down = height > 0 ? (h + static_cast<double>(k) * pitch) / height : 1.0;
    // Runs from corner 3 towards corner 0, so a turned frame gives turned lines. For a height of
    // 40 with h 10 and pitch 15, the fractions are 0.25, 0.625 and 1, which puts the last line on
    // the edge from corner 0 to corner 1.
    lines[k].start = {frame[3].x + (frame[0].x - frame[3].x) * down,
                      frame[3].y + (frame[0].y - frame[3].y) * down};
    lines[k].end = {frame[2].x + (frame[1].x - frame[2].x) * down,
                    frame[2].y + (frame[1].y - frame[2].y) * down};
  }
  return lines;
}

}  // namespace tv
