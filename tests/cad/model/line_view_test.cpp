// The lines a user sees, read through DocLines: free lines and polyline
// segments by line number, with the segment's polyline and number.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"

using tv::CDrawDoc;
using tv::DocLines;
using tv::LineView;

namespace line_view_test {

// Returns the line's index in the free lines' store. FigInitLine sets subfig to -1, so it is put
// to 0 after the call.
int AddFreeLine(CDrawDoc& d, double x1, double y1, double x2, double y2, int colour) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head.subfig = 0;
  l.head.color = static_cast<std::uint8_t>(colour);
  l.line = tagBLINE{{x1, y1}, {x2, y2}};
  return d.AppendLine(&l);
}

// Returns the polyline's index, not a line number. firstSegment is -1 until ExplodePolyline gives
// the segments their numbers, so the polyline must be appended first and exploded second.
int AddExplodedPolyline(CDrawDoc& d, const std::vector<tagBPOINT>& pts, int colour) {
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.head.subfig = 0;
  p.head.color = static_cast<std::uint8_t>(colour);
  p.firstSegment = -1;
  const int i = d.AppendPolyline(static_cast<int>(pts.size()), &p, pts.data());
  EXPECT_GE(i, 0);
  EXPECT_EQ(d.ExplodePolyline(i), 1);
  return i;
}

// A flat copy of what one view showed; owner and segment are -1 for a free line.
struct Seen {
  int index, owner, segment, colour;
  tagBLINE line;
};

std::vector<Seen> SeenLines(const DocLines& lines) {
  std::vector<Seen> out;
  // This callback returns nothing, so the walk goes to the end. A callback returning bool can stop
  // it.
  lines.ForEach([&](const LineView& v) {
    out.push_back({v.index, v.owner, v.Segment(), v.head.color, v.line});
  });
  return out;
}

}  // namespace line_view_test

// Lines and polylines are added in turn, yet the walk must give both free lines first and then the
// segments, polyline by polyline.
TEST(LineView, FreeLinesThenSegmentsInWalkOrder) {
  using namespace line_view_test;
  CDrawDoc d;
  AddFreeLine(d, 0, 0, 5, 5, 1);
  const int p = AddExplodedPolyline(d, {{0, 0}, {10, 0}, {10, 10}}, 7);
  AddFreeLine(d, 1, 2, 3, 4, 2);
  const int q = AddExplodedPolyline(d, {{-1, -1}, {-2, -2}}, 9);

  const DocLines lines(d);
  ASSERT_EQ(lines.Count(), 2);  // the free lines' store
  // Two free lines, two segments from the three points of p, and one from the two points of q.
  ASSERT_EQ(lines.Total(), 5);
  const std::vector<Seen> seen = SeenLines(lines);
  struct Want {
    int owner, segment, colour;
    double x1, y1, x2, y2;
  };
  const Want want[] = {
      {-1, -1, 1, 0, 0, 5, 5},  {-1, -1, 2, 1, 2, 3, 4},    {p, 0, 7, 0, 0, 10, 0},
      {p, 1, 7, 10, 0, 10, 10}, {q, 0, 9, -1, -1, -2, -2},
  };
  ASSERT_EQ(seen.size(), std::size(want));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    // A free line's number is its index in the store. Segment numbers are only required to rise
    // along the walk, so no fixed values are expected for them.
    if (i < 2) {
      EXPECT_EQ(seen[i].index, static_cast<int>(i));
    }
    if (i > 0) {
      EXPECT_GT(seen[i].index, seen[i - 1].index);
    }
    EXPECT_EQ(seen[i].owner, want[i].owner);
    EXPECT_EQ(seen[i].segment, want[i].segment);
    EXPECT_EQ(seen[i].colour, want[i].colour);
    EXPECT_EQ(seen[i].line.p1.x, want[i].x1);
    EXPECT_EQ(seen[i].line.p1.y, want[i].y1);
    EXPECT_EQ(seen[i].line.p2.x, want[i].x2);
    EXPECT_EQ(seen[i].line.p2.y, want[i].y2);
    // The addresses of the heads are compared below, not their contents: a view must refer to the
    // head in the document, so that a change made there is seen through it.
    const LineView one = lines[seen[i].index];
    EXPECT_EQ(one.IsSegment(), want[i].owner >= 0);
    // A segment's head is its polyline's.
    EXPECT_EQ(&one.head, want[i].owner >= 0 ? &d.m_Polylines[want[i].owner].head
                                             : &d.m_Lines[seen[i].index].head);
    const tagBLINE points = lines.Line(seen[i].index);
    EXPECT_EQ(points.p1.x, want[i].x1);
    EXPECT_EQ(points.p2.y, want[i].y2);
  }
}

TEST(LineView, DeletedLinesAreServedWithTheirHeads) {
  using namespace line_view_test;
  CDrawDoc d;
  AddFreeLine(d, 0, 0, 1, 0, 1);
  const int dead = AddFreeLine(d, 0, 0, 2, 0, 1);
  // A negative state marks the line as deleted, but the walk does not filter. Callers that want
  // live lines must test head.state themselves.
  d.m_Lines[dead].head.state = -1;
  const std::vector<Seen> seen = SeenLines(DocLines(d));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(DocLines(d)[dead].head.state, -1);
}

TEST(LineView, WalkRunsToTheUsedCountAndStopsWhenAsked) {
  using namespace line_view_test;
  CDrawDoc d;
  for (int k = 0; k < 4; ++k) AddFreeLine(d, k, 0, k, 1, 1);
  // The store still holds four lines while its used count says three. Size gives the first number,
  // Count the second, and the walk obeys Count.
  d.m_Lines.used = 3;
  const DocLines lines(d);
  EXPECT_EQ(lines.Size(), 4);
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(SeenLines(lines).size(), 3u);
  int visited = 0;
  EXPECT_TRUE(lines.ForEach([&](const LineView& v) {
    ++visited;
    return v.index == 1;
  }));
  EXPECT_EQ(visited, 2);
  EXPECT_FALSE(lines.ForEach([](const LineView&) { return false; }));
}

TEST(LineView, NumbersOutsideTheStoreThrow) {
  using namespace line_view_test;
  CDrawDoc d;
  AddFreeLine(d, 0, 0, 1, 0, 1);
  const DocLines lines(d);
  EXPECT_TRUE(lines.Has(0));
  EXPECT_FALSE(lines.Has(1));
  EXPECT_NO_THROW(lines.At(0));
  // With one line in the store, 1 is the first number past the end. At throws for it, where Has
  // just answers false.
  EXPECT_THROW(lines.At(1), std::invalid_argument);
  EXPECT_THROW(lines.At(-1), std::invalid_argument);
}

TEST(LineView, SegmentsOfOnePolylineFirstToLast) {
  using namespace line_view_test;
  CDrawDoc d;
  AddFreeLine(d, 0, 0, 5, 5, 1);
  const int p = AddExplodedPolyline(d, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 7);
  // One point makes a polyline without segments, so its walk must make no call.
  const int single = AddExplodedPolyline(d, {{3, 3}}, 7);
  const DocLines lines(d);
  std::vector<int> numbers, segments;
  lines.ForEachSegmentOf(p, [&](const LineView& v) {
    EXPECT_EQ(v.owner, p);
    numbers.push_back(v.index);
    segments.push_back(v.Segment());
  });
  const int first = d.m_Polylines[p].firstSegment;
  // Four points give three segments, numbered without gaps from firstSegment.
  EXPECT_EQ(numbers, (std::vector<int>{first, first + 1, first + 2}));
  EXPECT_EQ(segments, (std::vector<int>{0, 1, 2}));
  int calls = 0;
  lines.ForEachSegmentOf(single, [&](const LineView&) { ++calls; });
  EXPECT_EQ(calls, 0);
  // A polyline given new numbers leaves its old ones naming nothing.
  ASSERT_EQ(d.ExplodePolyline(p), 1);
  EXPECT_FALSE(lines.Has(first));
  EXPECT_EQ(lines.OwnerOf(first), -1);
  // The three new numbers replace the old three, so the total stays at four. The same DocLines
  // sees the change because it reads the document at each call.
  EXPECT_EQ(lines.Total(), 1 + 3);
  EXPECT_THROW(lines.ForEachSegmentOf(9, [](const LineView&) {}), std::invalid_argument);
}

TEST(LineView, NumbersWalkEveryLineOnceAndNameTheirPolylines) {
  using namespace line_view_test;
  CDrawDoc d;
  const int a = AddFreeLine(d, 0, 0, 5, 5, 1);
  const int p = AddExplodedPolyline(d, {{0, 0}, {10, 0}, {10, 10}}, 7);
  const int b = AddFreeLine(d, 1, 2, 3, 4, 2);
  const DocLines lines(d);
  std::vector<int> walked;
  // First and Next return -1 when there is no further line, which also covers an empty document.
  for (int n = lines.First(); n >= 0; n = lines.Next(n)) {
    EXPECT_TRUE(lines.Has(n));
    walked.push_back(n);
  }
  EXPECT_EQ(static_cast<int>(walked.size()), lines.Total());
  ASSERT_EQ(walked.size(), 4u);
  std::vector<int> segments;
  lines.ForEachSegmentOf(p, [&](const LineView& v) { segments.push_back(v.index); });
  ASSERT_EQ(segments.size(), 2u);
  for (const int n : walked) {
    const bool isSegment = n == segments[0] || n == segments[1];
    // For every number in the walk exactly one of OwnerOf and FreeLineOf is -1. Both also answer
    // -1 for the number -1, where Record throws.
    EXPECT_EQ(lines.OwnerOf(n), isSegment ? p : -1) << n;
    EXPECT_EQ(lines.FreeLineOf(n), isSegment ? -1 : n) << n;
  }
  EXPECT_EQ(lines.OwnerOf(a), -1);
  EXPECT_EQ(lines.OwnerOf(b), -1);
  EXPECT_EQ(lines.OwnerOf(-1), -1);
  EXPECT_EQ(lines.FreeLineOf(-1), -1);
  EXPECT_EQ(DocLines(CDrawDoc{}).First(), -1);

  // A segment copied out is a free line with the segment's head and points.
  const tagFIGLINE copy = lines.Record(segments[1]);
  EXPECT_EQ(copy.head.color, 7);
  EXPECT_EQ(copy.line.p1.x, 10);
  EXPECT_EQ(copy.line.p2.y, 10);
  EXPECT_THROW(lines.Record(-1), std::invalid_argument);

  // Taken apart, the polyline's segments go on as free lines.
  d.SetPolylineState(p, -1);
  for (const int s : segments) {
    // A segment number kept from before still leads to its line through FreeLineOf, but the result
    // may be another number, so it is f that is looked up from here on.
    const int f = lines.FreeLineOf(s);
    ASSERT_GE(f, 0);
    EXPECT_EQ(lines.OwnerOf(f), -1);
    EXPECT_GE(lines[f].head.state, 0);
  }
  EXPECT_EQ(lines.Line(lines.FreeLineOf(segments[0])).p2.x, 10);
}
