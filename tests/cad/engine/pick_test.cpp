// Entity picking: the pick order, the cycle through candidates, the kinds
// and the finders' hit tests.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cad/engine/pick.h"
#include "cad/model/fig_index.h"
#include "cad/model/line_view.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

TEST(Pick, OrderTable) {
  const int expected[] = {2,      4,      8,      16,     32,      64,     128,
                          0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000};
  for (int k = 0; k < 13; ++k) EXPECT_EQ(PickOrderKindAt(k), expected[k]);
  EXPECT_EQ(PickOrderKindAt(13), -1);
  EXPECT_EQ(PickOrderKindAt(-1), -1);
}

TEST(Pick, CrossingLinesCycleThroughBothAndTheFollowingKinds) {
  EngineHarness h;
  const int a = h.AddLine(-10, 0, 10, 0);
  const int b = h.AddLine(0, -10, 0, 10);
  h.AddLine(50, 50, 60, 60);  // far away
  const int c = h.AddCircle(0, 5, 5);  // passes through the origin
  const tagBPOINT p{0.5, 0.5};
  int kind = -1;
  // All twelve kinds (258300): the any-line slot is not in the mask, so
  // lines come from the free-line slot.  Lower index first, then the other.
  EXPECT_EQ(h.engine.PickEntity(p, 258300, &kind), a);
  EXPECT_EQ(kind, FIG_LINE);
  EXPECT_EQ(h.engine.Pick().slot, 1);
  EXPECT_EQ(h.engine.Pick().next, a + 1);
  EXPECT_EQ(h.engine.PickEntity(p, 258300, &kind), b);
  EXPECT_EQ(kind, FIG_LINE);
  // Then the following kinds: the circle.
  EXPECT_EQ(h.engine.PickEntity(p, 258300, &kind), c);
  EXPECT_EQ(kind, FIG_CIRCLE);
  // Then around to the first line again.
  EXPECT_EQ(h.engine.PickEntity(p, 258300, &kind), a);
  EXPECT_EQ(kind, FIG_LINE);
  EXPECT_EQ(h.engine.Pick().slot, 1);

  // With the any-line kind in the mask each line comes once through slot 0
  // and once through slot 1.
  ResetPickCycle(h.engine.Pick());
  const int mask = 2 | FIG_LINE | FIG_CIRCLE;
  const struct {
    int index, kind, slot;
  } seq[] = {{a, FIG_LINE, 0}, {b, FIG_LINE, 0},   {a, FIG_LINE, 1},
             {b, FIG_LINE, 1}, {c, FIG_CIRCLE, 3}, {a, FIG_LINE, 0}};
  for (const auto& s : seq) {
    EXPECT_EQ(h.engine.PickEntity(p, mask, &kind), s.index);
    EXPECT_EQ(kind, s.kind);
    EXPECT_EQ(h.engine.Pick().slot, s.slot);
  }
  EXPECT_EQ(h.engine.Pick().cursor.x, 0.5);
}

TEST(Pick, LinesOnlyMaskSkipsTheFreeLineSlot) {
  EngineHarness h;
  const int a = h.AddLine(-10, 0, 10, 0);
  int kind = 0;
  // Mask FIG_LINE: slot 0 (2) does not match the mask, slot 1 (4) does.
  EXPECT_EQ(h.engine.PickEntity({1, 0}, FIG_LINE, &kind), a);
  EXPECT_EQ(kind, FIG_LINE);
  EXPECT_EQ(h.engine.Pick().slot, 1);
}

TEST(Pick, MaskZeroFindsNothing) {
  EngineHarness h;
  h.AddLine(-10, 0, 10, 0);
  int kind = 99;
  h.engine.Pick().slot = 4;
  EXPECT_EQ(h.engine.PickEntity({0, 0}, 0, &kind), -1);
  EXPECT_EQ(kind, 0);
  // 14 failed attempts from slot 4 end on slot (4 + 14) mod 13.
  EXPECT_EQ(h.engine.Pick().slot, 5);
  EXPECT_EQ(h.engine.Pick().next, 0);
}

TEST(Pick, NothingNearFindsNothing) {
  EngineHarness h;
  h.AddLine(-10, 0, 10, 0);
  int kind = 99;
  EXPECT_EQ(h.engine.PickEntity({0, 50}, 258300, &kind), -1);
  EXPECT_EQ(kind, 0);
}

TEST(Pick, PolylineSegmentFoundAsAnyLineButNotAsFreeLine) {
  EngineHarness h;
  const int poly = h.AddPolyline({{0, 0}, {20, 0}, {20, 20}}, true);
  const DocLines lines(h.doc);
  ASSERT_EQ(lines.Count(), 0);
  ASSERT_EQ(lines.Total(), 2);
  const int seg = h.doc.m_Polylines[poly].firstSegment;
  ASSERT_EQ(lines.OwnerOf(seg), poly);
  PickQuery q;
  q.doc = &h.doc;
  q.pt = {10, 0.5};
  q.radius = 1;
  EXPECT_EQ(FindAnyLineNear(q, 0), seg);
  EXPECT_EQ(FindFreeLineNear(q, 0), -1);
  EXPECT_EQ(FindPolylineNear(q, 0), poly);
  int kind = 0;
  // Through slot 0 it is reported as a line.
  EXPECT_EQ(h.engine.PickEntity(q.pt, 2 | FIG_POLYLINE, &kind), seg);
  EXPECT_EQ(kind, FIG_LINE);
  // Mask of free lines and polylines: slot 1 passes over it, slot 2 finds the polyline.
  ResetPickCycle(h.engine.Pick());
  EXPECT_EQ(h.engine.PickEntity(q.pt, FIG_LINE | FIG_POLYLINE, &kind), poly);
  EXPECT_EQ(kind, FIG_POLYLINE);
}

TEST(Pick, UnreadableEntitiesAreSkipped) {
  EngineHarness h;
  const int a = h.AddLine(-10, 0, 10, 0);
  const int b = h.AddLine(-10, 0.2, 10, 0.2);
  h.doc.m_Lines[a].head.state = -1;  // deleted
  int kind = 0;
  EXPECT_EQ(h.engine.PickEntity({0, 0}, 258300, &kind), b);
  h.doc.m_Layers[h.doc.m_Lines[b].head.layer].shown = 0;  // hidden layer
  ResetPickCycle(h.engine.Pick());
  EXPECT_EQ(h.engine.PickEntity({0, 0}, 258300, &kind), -1);
}

TEST(Pick, PointsCircleAndArcTolerance) {
  EngineHarness h;
  h.view.aperturePixels = 4;
  h.view.pixelsPerUnit = 2;  // radius 2
  h.ApplyViewport();
  const int pt = h.AddPoint(100, 100);
  const int arc = h.AddCircle(0, 0, 10, 0, 90);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = h.engine.snapRadius;
  struct Case {
    double x, y;
    int point, circle;
  } cases[] = {
      {101.9, 98.1, pt, -1},  // within 2 in x and in y
      {102.1, 100, -1, -1},  {10, 1.5, -1, arc},  // on the arc, 1.5 off
      {7.1, 7.1, -1, arc},   {-10, 0, -1, -1},  // on the circle but outside the sweep
  };
  for (const Case& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(FindPointNear(q, 0), c.point) << c.x << "," << c.y;
    EXPECT_EQ(FindCircleNear(q, 0), c.circle) << c.x << "," << c.y;
  }
}

// Texts measured as a fixed 10 x 4 box from their position.
class BoxMetrics : public ITextMetrics {
 public:
  void GetFrame(const CDrawDoc&, const tagTEXTATTR* a, tagBPOINT out[5]) override {
    out[0] = a->pos;
    out[1] = {a->pos.x + 10, a->pos.y};
    out[2] = {a->pos.x + 10, a->pos.y + 4};
    out[3] = {a->pos.x, a->pos.y + 4};
    out[4] = out[0];
  }
};

TEST(Pick, TextFrameEdgeCountsAsInside) {
  EngineHarness h;
  BoxMetrics metrics;
  h.doc.SetTextMetrics(&metrics);
  const int t = h.AddText(0, 0, "abc");
  ASSERT_GE(t, 0);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = 0.1;
  const struct {
    double x, y;
    int hit;
  } cases[] = {{5, 2, t}, {10, 2, t}, {0, 0, t}, {5, 4, t}, {10.5, 2, -1}, {5, -1, -1}};
  for (const auto& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(FindTextNear(q, 0), c.hit) << c.x << "," << c.y;
  }
}

TEST(Pick, DimensionLinesExtensionLinesAndText) {
  EngineHarness h;
  BoxMetrics metrics;
  h.doc.SetTextMetrics(&metrics);
  tagFIGDIM d;
  h.doc.FillFigHead(&d.head);
  d.head.state = 1;
  d.dimLine = {{0, 10}, {50, 10}};
  d.extLine[0] = {{0, 0}, {0, 12}};
  d.extLine[1] = {{50, 0}, {50, 12}};
  d.extShown[0] = 0;
  d.extShown[1] = 1;
  d.textKind = DIM_TEXT_COMPOSED;
  d.text.pos = {20, 30};
  const int i = h.doc.AppendDim(&d, false);
  ASSERT_GE(i, 0);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = 0.5;
  const struct {
    double x, y;
    int hit;
  } cases[] = {{25, 10.2, i}, {50.3, 5, i}, {0.3, 5, -1}, {25, 32, i}, {25, 20, -1}};
  for (const auto& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(FindDimNear(q, 0), c.hit) << c.x << "," << c.y;
  }
  h.doc.m_Dims[i].textKind = DIM_TEXT_NONE;
  q.pt = {25, 32};
  EXPECT_EQ(FindDimNear(q, 0), -1);
}

TEST(Pick, HatchRegion) {
  EngineHarness h;
  const int first = h.doc.m_HatchEdges.Count();
  h.doc.AppendHatchEdgeAt(0, 1, 0, 0);
  h.doc.AppendHatchEdgeAt(0, 1, 10, 0);
  h.doc.AppendHatchEdgeAt(0, 1, 10, 10);
  h.doc.AppendHatchEdgeAt(0, 0, 0, 10);
  const int hatch = h.doc.AppendHatchFromEdges(first, 4, 0);
  ASSERT_GE(hatch, 0);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = 0.5;
  const struct {
    double x, y;
    int hit;
  } cases[] = {{5, 5, hatch}, {10, 5, hatch}, {11, 5, -1}, {-1, -1, -1}};
  for (const auto& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(FindHatchNear(q, 0), c.hit) << c.x << "," << c.y;
  }
  // A hatch whose outline cannot be built ends the search.
  h.doc.m_Hatches[hatch].edgeCount = 0;
  q.pt = {5, 5};
  EXPECT_EQ(FindHatchNear(q, 0), -1);
}

TEST(Pick, ChainsWithBadCountsUseWhatTheArraysHold) {
  EngineHarness h;
  const int p = h.AddPolyline({{0, 0}, {10, 0}}, false);
  h.doc.m_Polylines[p].nPoints = 1000;  // more than the array holds
  PickQuery q;
  q.doc = &h.doc;
  q.pt = {5, 0};
  q.radius = 0.5;
  EXPECT_EQ(FindPolylineNear(q, 0), p);
  h.doc.m_Polylines[p].nPoints = -3;
  EXPECT_EQ(FindPolylineNear(q, 0), -1);
}

TEST(Pick, HatchOutlineWithArcAndBadRanges) {
  EngineHarness h;
  // A half disc: vertex (10, 0), ccw centre (0, 0), vertex (-10, 0), closing edge.
  const int first = h.doc.m_HatchEdges.Count();
  h.doc.AppendHatchEdgeAt(0, 1, 10, 0);
  h.doc.AppendHatchEdgeAt(1, 1, 0, 0);
  h.doc.AppendHatchEdgeAt(0, 0, -10, 0);
  tagFIGHATCH rec;
  h.doc.FillFigHead(&rec.head);
  rec.firstEdge = first;
  rec.edgeCount = 3;
  const int hatch = h.doc.AppendHatch(&rec);
  ASSERT_GE(hatch, 0);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = 0.5;
  const struct {
    double x, y;
    int hit;
  } cases[] = {{0, 5, hatch}, {0, 9.9, hatch}, {0, -1, -1}, {0, 10.5, -1}, {9, 0, hatch}};
  for (const auto& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(FindHatchNear(q, 0), c.hit) << c.x << "," << c.y;
  }
  // Element ranges from a file that leave the outline store end the search.
  q.pt = {0, 5};
  for (auto [firstEdge, count] :
       {std::pair{first, 1000}, std::pair{-5, 3}, std::pair{first + 2, 2}}) {
    h.doc.m_Hatches[hatch].firstEdge = firstEdge;
    h.doc.m_Hatches[hatch].edgeCount = count;
    EXPECT_EQ(FindHatchNear(q, 0), -1);
  }
}

TEST(Pick, LeadersAndBalloons) {
  EngineHarness h;
  BoxMetrics metrics;
  h.doc.SetTextMetrics(&metrics);
  tagFIGLEADER l;
  h.doc.FillFigHead(&l.head);
  l.vertices = {{0, 0}, {10, 10}, {30, 10}};
  l.vertexCount = 7;  // more than it holds
  l.hasText = 0;
  l.text.pos = {40, 40};
  h.doc.m_Leaders.Append(l);
  tagFIGBALLOON b;
  h.doc.FillFigHead(&b.head);
  b.vertices = {{100, 0}, {110, 10}};
  b.vertexCount = 2;
  b.balloon = {120, 10, 5, 0, 360};
  b.text.pos = {200, 200};
  h.doc.m_Balloons.Append(b);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = 0.5;
  const struct {
    double x, y;
    int leader, balloon;
  } cases[] = {
      {20, 10.2, 0, -1}, {45, 42, -1, -1}, {125, 10, -1, 0}, {105, 5, -1, 0}, {205, 202, -1, 0}};
  for (const auto& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(FindLeaderNear(q, 0), c.leader) << c.x << "," << c.y;
    EXPECT_EQ(FindBalloonNear(q, 0), c.balloon) << c.x << "," << c.y;
  }
  h.doc.m_Leaders[0].hasText = 1;
  q.pt = {45, 42};
  EXPECT_EQ(FindLeaderNear(q, 0), 0);
}

TEST(Pick, StartIndexAndCycleStateOutsideTheirRanges) {
  EngineHarness h;
  const int a = h.AddLine(-10, 0, 10, 0);
  PickQuery q;
  q.doc = &h.doc;
  q.pt = {0, 0};
  q.radius = 1;
  EXPECT_EQ(FindAnyLineNear(q, -7), a);
  EXPECT_EQ(FindAnyLineNear(q, 1000), -1);
  h.engine.Pick().slot = 99;
  h.engine.Pick().next = -4;
  int kind = 0;
  EXPECT_EQ(h.engine.PickEntity({0, 0}, FIG_LINE, &kind), a);
}

TEST(Pick, FirstLineFromIsTheLowestLineNumberAtOrAfterTheStart) {
  EngineHarness h;
  EXPECT_EQ(FirstLineFrom(DocLines(h.doc), 0), -1);
  EXPECT_EQ(FirstLineFrom(DocLines(h.doc), -3), -1);
  const int a = h.AddLine(0, 0, 10, 0);
  h.AddPolyline({{0, 5}, {10, 5}, {10, 15}}, true);
  const int last = h.AddLine(0, 20, 10, 20);
  const DocLines lines(h.doc);
  ASSERT_EQ(lines.Total(), 4);
  EXPECT_EQ(FirstLineFrom(lines, -3), a);
  EXPECT_EQ(FirstLineFrom(lines, 0), a);
  std::vector<int> walk;
  for (int n = lines.First(); n >= 0; n = lines.Next(n)) {
    EXPECT_EQ(FirstLineFrom(lines, n), n);
    walk.push_back(n);
  }
  ASSERT_EQ(walk.size(), 4u);
  // The free lines come first; past the last of them the next line number is
  // the polyline's first segment, and past its last segment there is none.
  EXPECT_EQ(walk[1], last);
  EXPECT_EQ(FirstLineFrom(lines, last + 1), walk[2]);
  EXPECT_EQ(FirstLineFrom(lines, CDrawDoc::kSegmentBase), walk[2]);
  EXPECT_EQ(FirstLineFrom(lines, walk[3]), walk[3]);
  EXPECT_EQ(FirstLineFrom(lines, walk[3] + 1), -1);
}

TEST(Pick, TheAnyLineWalkFromEachStartFindsTheSameWithAndWithoutTheIndex) {
  EngineHarness h;
  // More lines than the index's minimum, segments among them, all through
  // one point.
  for (int i = 0; i < 700; ++i) {
    h.AddLine(-10, -0.01 * i, 10, 0.01 * i);
    h.AddPolyline({{-10, 0.02 * i}, {10, -0.02 * i}, {20, 30}}, true);
  }
  const DocLines lines(h.doc);
  ASSERT_GE(lines.Total(), kFigIndexMinCount);
  PickQuery q;
  q.doc = &h.doc;
  q.pt = {0, 0};
  q.radius = 0.5;
  PickQuery walk = q;
  walk.useIndex = false;
  ASSERT_NE(PickCandidates(q, FIG_LINE), nullptr);
  int found = 0;
  for (int start = -1; start <= lines.Total() + 1; ++start) {
    const int hit = FindAnyLineNear(q, start);
    EXPECT_EQ(hit, FindAnyLineNear(walk, start)) << start;
    if (hit >= 0) {
      EXPECT_GE(hit, start);
      ++found;
    }
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace tv
