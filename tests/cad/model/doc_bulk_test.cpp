// Bulk operations, extents, used-item passes and the hatch draw order.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"

using namespace tv;

namespace {

// Stands in for the screen and records each call with its arguments. The bool in drawn is true for
// drawing and false for erasing. Tests set split to choose the answer the document gets.
struct RecordingPainter : IFigPainter {
  bool split = false;
  int begins = 0, ends = 0;
  std::vector<std::tuple<int, int, bool>> drawn;
  std::vector<std::pair<int, int>> own;
  bool IsSplitDisplayOn(const CDrawDoc&) override { return split; }
  void BeginViewDraw(CDrawDoc&) override { ++begins; }
  void EndViewDraw(CDrawDoc&) override { ++ends; }
  void DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) override {
    drawn.emplace_back(kind, index, bDraw);
  }
  void DrawEntityOwnColor(CDrawDoc&, int kind, int index) override {
    own.emplace_back(kind, index);
  }
};

struct RecordingPicks : IPickHost {
  std::vector<std::pair<int, int>> picked;
  void PickEntityAt(CDrawDoc&, int kind, int index) override { picked.emplace_back(kind, index); }
};

// Returns the index in m_Lines. A positive link names a group and a negative one a part, both
// counted from 1; 0 means neither. The layer is narrowed to one byte, so it must stay within 0 to
// 255.
int AddLine(CDrawDoc& d, double x1, double y1, double x2, double y2, int layer = 0, int link = 0) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head.layer = static_cast<std::uint8_t>(layer);
  l.head.subfig = 0;
  l.head.link = link;
  l.line = tagBLINE{{x1, y1}, {x2, y2}};
  return d.AppendLine(&l);
}

// Returns the polyline's index, not that of a line. The segments come into being only in
// ExplodePolyline, one fewer than the points, so firstSegment starts at -1.
int AddPolyline(CDrawDoc& d, std::vector<tagBPOINT> pts, int layer = 0) {
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.head.layer = static_cast<std::uint8_t>(layer);
  p.head.subfig = 0;
  p.firstSegment = -1;
  int i = d.AppendPolyline(static_cast<int>(pts.size()), &p, pts.data());
  d.ExplodePolyline(i);
  return i;
}

int AddArc(CDrawDoc& d, tagBCIRC c, int layer = 0, int link = 0) {
  tagFIGCIRC r;
  // No init call is made here, so the live state 1 has to be set by hand.
  r.head.state = 1;
  r.head.layer = static_cast<std::uint8_t>(layer);
  r.head.link = link;
  r.circ = c;
  return d.AppendCircle(&r);
}

// Box of densely sampled arc points.
void SampleArc(const tagBCIRC& c, tagBPOINT* mn, tagBPOINT* mx) {
  // The box is reset first, so the caller may pass the same two corners again for the next arc.
  GeoBoundsInit(mn, mx);
  // For a full circle the step is 0.018 degrees, so an extreme is missed by at most 0.009 degrees.
  // At radius 50 that is about 6e-7, still below the 1e-6 the tests allow.
  const int n = 20000;
  for (int i = 0; i <= n; ++i) {
    double a = (c.start + c.sweep * i / n) / GEO_DEG_PER_RAD;
    tagBPOINT p{c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)};
    GeoBoundsAddPoint(&p, mn, mx);
  }
}

}  // namespace

// An arc's box comes from its two ends and from those axis points (0, 90, 180, 270 degrees) that
// the sweep passes. The table puts starts and ends on, just before and just after such angles, and
// includes negative starts and starts beyond 360.
TEST(DocExtents, ArcAxisPointsForEveryStartAngle) {
  struct Case {
    double start, sweep;
  } cases[] = {
      {350, 20},  {10, 20},         {0, 90},     {0, 10},   {90, 100},  {180, 100},
      {270, 100}, {90, 90},         {180, 1},    {270, 90}, {-90, 180}, {720, 45},
      {45, 300},  {359.999, 0.002}, {89.9, 0.2}, {0, 359},  {30, 360},  {135, -90},
  };
  for (const Case& c : cases) {
    CDrawDoc d;
    tagBCIRC arc{3, -2, 7, c.start, c.sweep};
    GeoBoundsInit(&d.m_ExtMin, &d.m_ExtMax);
    d.ExtendExtentsByArc(&arc);
    tagBCIRC s = arc;
    // A negative sweep is turned round for the sampled reference: start 135 with sweep -90 covers
    // the same arc as start 45 with sweep 90. The document gets the arc as it stands.
    if (s.sweep < 0) {
      s.start += s.sweep;
      s.sweep = -s.sweep;
    }
    if (s.sweep > 360) s.sweep = 360;
    tagBPOINT mn, mx;
    SampleArc(s, &mn, &mx);
    // Packs the case into one number for the failure text: 350 and 20 show as 350020.
    SCOPED_TRACE(c.start * 1000 + c.sweep);
    EXPECT_NEAR(d.m_ExtMin.x, mn.x, 1e-6);
    EXPECT_NEAR(d.m_ExtMin.y, mn.y, 1e-6);
    EXPECT_NEAR(d.m_ExtMax.x, mx.x, 1e-6);
    EXPECT_NEAR(d.m_ExtMax.y, mx.y, 1e-6);
  }
  // 350 + 20 passes the 0 degree axis point; 10 + 20 only has its ends.
  CDrawDoc d;
  // This arc ends at 370 degrees, so the wrap past 360 must be noticed for the right edge to reach
  // 1.
  tagBCIRC a{0, 0, 1, 350, 20};
  GeoBoundsInit(&d.m_ExtMin, &d.m_ExtMax);
  d.ExtendExtentsByArc(&a);
  EXPECT_DOUBLE_EQ(d.m_ExtMax.x, 1.0);
  tagBCIRC b{0, 0, 1, 10, 20};
  GeoBoundsInit(&d.m_ExtMin, &d.m_ExtMax);
  d.ExtendExtentsByArc(&b);
  EXPECT_NEAR(d.m_ExtMax.x, std::cos(10 / GEO_DEG_PER_RAD), 1e-12);
  EXPECT_NEAR(d.m_ExtMax.y, std::sin(30 / GEO_DEG_PER_RAD), 1e-9);
}

// One document collects all entities, so the box under test is the union of theirs. The fixed seed
// repeats the same run.
TEST(DocExtents, RandomArcsAndEllipsesAgainstDenseSampling) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> ang(-400, 400), sw(0.01, 360), rad(0.1, 50);
  CDrawDoc d;
  tagBPOINT mn, mx, smn, smx;
  GeoBoundsInit(&smn, &smx);
  for (int i = 0; i < 200; ++i) {
    tagBCIRC c{ang(rng) / 10, ang(rng) / 10, rad(rng), ang(rng), sw(rng)};
    AddArc(d, c);
    SampleArc(c, &mn, &mx);
    // Adding the two corners of an arc's own box is enough to merge it into the total.
    GeoBoundsAddPoint(&mn, &smn, &smx);
    GeoBoundsAddPoint(&mx, &smn, &smx);
  }
  // Ellipses: their extents are those of their outline points, which lie
  // on the ellipse; the box may be short of the true one only by the chord
  // error of the approximation.
  double chordTol = 0;
  for (int i = 0; i < 20; ++i) {
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    e.arc = tagBCIRC{ang(rng) / 10, ang(rng) / 10, rad(rng), ang(rng), sw(rng)};
    e.ratio = 0.3;
    e.tilt = ang(rng);
    ASSERT_GE(d.AppendEllipse(&e, true), 0);
    // The stored record is read back because the number of outline points is settled on appending.
    const tagFIGELLIPSE& s = d.m_Ellipses[d.m_Ellipses.Size() - 1];
    // A chord over the angle 2 * pi / (n - 1) strays from a circle by at most r * (1 - cos(pi / (n
    // - 1))): with 37 points that is about 0.0038 * r. The sweep is at most 360 degrees and the
    // ellipse is a flattened circle, so this is an upper bound; the largest of all is kept.
    chordTol = std::max(chordTol, e.arc.r * (1 - std::cos(GEO_PI / (s.nPoints - 1))));
    for (int k = 0; k <= 20000; ++k) {
      double t = (e.arc.start + e.arc.sweep * k / 20000) / GEO_DEG_PER_RAD;
      double tl = e.tilt / GEO_DEG_PER_RAD;
      // The point is taken on the untilted ellipse, then turned by the tilt and moved to the
      // centre. Tilting the angle t instead would give another curve.
      double x = e.arc.r * std::cos(t), y = e.arc.r * e.ratio * std::sin(t);
      tagBPOINT p{e.arc.cx + x * std::cos(tl) - y * std::sin(tl),
                  e.arc.cy + x * std::sin(tl) + y * std::cos(tl)};
      GeoBoundsAddPoint(&p, &smn, &smx);
    }
  }
  d.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  EXPECT_NEAR(d.m_ExtMin.x, smn.x, chordTol + 1e-6);
  EXPECT_NEAR(d.m_ExtMin.y, smn.y, chordTol + 1e-6);
  EXPECT_NEAR(d.m_ExtMax.x, smx.x, chordTol + 1e-6);
  EXPECT_NEAR(d.m_ExtMax.y, smx.y, chordTol + 1e-6);
  // This check leaves out chordTol, so on the left side the box may fall short by no more than
  // 1e-6.
  EXPECT_LE(d.m_ExtMin.x, smn.x + 1e-6);
}

// The frames are tilted by 45 degrees, so that the box depends on which of their corners are
// counted.
TEST(DocExtents, TextFramesAndTerminators) {
  CDrawDoc d;
  tagTEXTFORMAT f;
  f.height = 10;
  f.width = 10;
  const int format = d.AppendTextFormat(&f);
  tagFIGTEXT t;
  FigInitText(&t);
  t.attr.pos = {0, 0};
  t.attr.angle = 45;
  t.attr.width = 20;  // recomputed from "AB": 2 half-width characters of 5
  tagBPOINT pos{0, 0};
  d.AppendTextAt(format, "AB", 45, 0, &pos);  // left, top (code 0)
  d.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  tagBPOINT fr[5];
  d.GetTextFrame(&d.m_Texts[0], fr);
  tagBPOINT mn, mx;
  GeoBoundsInit(&mn, &mx);
  for (int i = 0; i < 4; ++i) GeoBoundsAddPoint(&fr[i], &mn, &mx);
  EXPECT_DOUBLE_EQ(d.m_ExtMin.x, mn.x);
  EXPECT_DOUBLE_EQ(d.m_ExtMax.x, mx.x);
  EXPECT_DOUBLE_EQ(d.m_ExtMin.y, mn.y);
  EXPECT_DOUBLE_EQ(d.m_ExtMax.y, mx.y);

  // A dimension's shown text adds its first and third frame corners only.
  CDrawDoc e;
  // The second document needs a format of its own under the same number, because the dimension
  // refers to it by index.
  ASSERT_EQ(e.AppendTextFormat(&f), format);
  tagFIGDIM dim;
  FigInitDim(&dim);
  dim.head.state = 1;
  dim.dimLine = tagBLINE{{0, 0}, {100, 0}};
  dim.textKind = DIM_TEXT_COMPOSED;
  dim.text.text = "12";
  dim.text.format = static_cast<std::uint8_t>(format);
  // The text sits far to the right of the dimension line, so it alone decides the right edge until
  // it is switched off below.
  dim.text.pos = {200, 0};
  dim.text.angle = 45;
  dim.arrowDir[0] = DIM_ARROW_INSIDE;
  dim.arrowKind[0] = 2;
  dim.outlineCount[0] = 9;  // more than the outline holds: only 5 read
  // The x values run from 0 to -4, so the left edge is -4 only if the fifth point is read too.
  for (int k = 0; k < 5; ++k) dim.arrowOutline[0][k] = tagBPOINT{-1.0 * k, -2.0};
  dim.arrowDir[1] = DIM_ARROW_OUTSIDE;
  dim.arrowKind[1] = 11;
  // Only the second circle of this end is set. Centre 100 and radius 3 reach 103 in x and 3 up and
  // down, which is further down than the outline's -2.
  dim.arrowCircles[1][1] = tagBCIRC{100, 0, 3, 0, 360};
  e.AppendDim(&dim, false);
  e.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  tagBPOINT df[5];
  e.TextMetrics().GetFrame(e, &e.m_Dims[0].text, df);
  EXPECT_DOUBLE_EQ(e.m_ExtMin.x, -4);  // terminator outline, 5 points
  EXPECT_DOUBLE_EQ(e.m_ExtMax.x, std::max(df[0].x, df[2].x));
  EXPECT_DOUBLE_EQ(e.m_ExtMin.y, std::min({-3.0, df[0].y, df[2].y}));
  EXPECT_DOUBLE_EQ(e.m_ExtMax.y, std::max({3.0, df[0].y, df[2].y}));
  EXPECT_LT(e.m_ExtMax.x, df[1].x);  // corners 1 and 3 are left out
  tagFIGDIM noText = dim;
  noText.textKind = 0;
  e.m_Dims[0] = noText;
  e.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  EXPECT_DOUBLE_EQ(e.m_ExtMax.x, 103);  // the second terminator's second circle
}

// The total of 7 is 4 free lines and 3 segments. Segments take no place in m_Lines, so the line on
// layer 7 has index 3 there although it was added after the polyline.
TEST(DocBulk, DeletingALayerTakesPolylineSegmentsAlong) {
  CDrawDoc d;
  for (int i = 0; i < 3; ++i) AddLine(d, 0, i, 1, i, 4);
  int p = AddPolyline(d, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4);
  AddLine(d, 0, 0, 5, 5, 7);
  const DocLines lines(d);
  ASSERT_EQ(lines.Total(), 7);
  d.ApplyToAllFigs(BULK_DELETE_LAYER, 4, 0);
  EXPECT_EQ(d.m_Polylines[p].head.state, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.m_Lines[i].head.state, -1) << i;
  EXPECT_EQ(d.m_Lines[3].head.state, 1);
  // No segment line of a deleted polyline is left live.
  int segments = 0;
  // The segments are reached through their owner, as their layer and state must follow the
  // polyline's.
  lines.ForEachSegmentOf(p, [&](const LineView& v) {
    ++segments;
    EXPECT_EQ(v.head.state, -1);
  });
  EXPECT_EQ(segments, 3);
}

// Runs one polyline through a layer move, a move to another partial drawing and a deletion, and
// looks at its segments after each step.
TEST(DocBulk, MovingLayersAndPartialDrawingsTakesSegmentsAlong) {
  CDrawDoc d;
  d.AppendNamedSubfig("b");
  int p = AddPolyline(d, {{0, 0}, {1, 0}, {1, 1}}, 4);
  const DocLines lines(d);
  // The views are collected anew on each call, so each check sees the state after the latest
  // operation.
  auto segments = [&] {
    std::vector<LineView> out;
    lines.ForEachSegmentOf(p, [&](const LineView& v) { out.push_back(v); });
    return out;
  };
  d.ApplyToAllFigs(BULK_MOVE_LAYER, 4, 9);
  EXPECT_EQ(d.m_Polylines[p].head.layer, 9);
  ASSERT_EQ(segments().size(), 2u);
  EXPECT_EQ(segments()[0].head.layer, 9);
  EXPECT_EQ(segments()[1].head.layer, 9);
  d.ApplyToAllFigs(BULK_MOVE_SUBFIG, 0, 1);
  EXPECT_EQ(d.m_Polylines[p].head.subfig, 1);
  EXPECT_EQ(segments()[1].head.subfig, 1);
  d.ApplyToAllFigs(BULK_DELETE_SUBFIG, 1, 0);
  EXPECT_EQ(segments()[0].head.state, -1);
  // A polyline whose segment numbers are damaged touches nothing else.
  int q = AddPolyline(d, {{0, 0}, {1, 0}}, 2);
  d.m_Polylines[q].nPoints = 2;
  d.m_Polylines[q].points.resize(2);
  // Points far beyond the existing segments, as in a damaged file; the deletion must get past it
  // without an exception.
  d.m_Polylines[q].firstSegment = 1000;
  EXPECT_NO_THROW(d.ApplyToAllFigs(BULK_DELETE_LAYER, 2, 0));
}

// The key 5 is the layer to copy and the value 6 the layer for the copies. Each kind of entity has
// something to bring along: segments, outline elements or group membership.
TEST(DocBulk, CopyingALayerAppendsCopiesOnce) {
  CDrawDoc d;
  AddLine(d, 0, 0, 1, 1, 5);
  AddLine(d, 0, 0, 2, 2, 3);
  AddPolyline(d, {{0, 0}, {1, 0}, {1, 1}}, 5);
  tagBPOINT sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  tagFIGHEAD attrs;
  attrs.state = 1;
  attrs.layer = 5;
  d.AppendSolidFillPolygon(sq, 4, &attrs);
  int g = d.NewNamedGroup("G", nullptr);
  AddArc(d, {0, 0, 1, 0, 360}, 5, g);
  const DocLines lines(d);
  ASSERT_EQ(lines.Total(), 4);
  EXPECT_EQ(d.ApplyToAllFigs(BULK_COPY_LAYER, 5, 6), 0);
  // Lines: 2 free + 2 segments before; 1 free copy + 2 new segments.
  ASSERT_EQ(lines.Total(), 7);
  // The polyline's segments are copied with it. Copying them as free lines as well would push this
  // count above 3.
  ASSERT_EQ(d.m_Lines.Size(), 3);
  EXPECT_EQ(d.m_Lines[2].head.layer, 6);
  EXPECT_EQ(lines.OwnerOf(2), -1);
  ASSERT_EQ(d.m_Polylines.Size(), 2);
  EXPECT_EQ(d.m_Polylines[1].head.layer, 6);
  int copied = 0;
  lines.ForEachSegmentOf(1, [&](const LineView& v) {
    ++copied;
    EXPECT_EQ(v.owner, 1);
    EXPECT_EQ(v.head.layer, 6);
  });
  EXPECT_EQ(copied, 2);
  ASSERT_EQ(d.m_Hatches.Size(), 2);
  // The square has four outline elements, 0 to 3, so the copy must refer to its own set from 4 on
  // and not share the original's.
  EXPECT_EQ(d.m_Hatches[1].firstEdge, 4);
  EXPECT_EQ(d.m_HatchEdges.Size(), 8);
  // The group member goes into a copy of its group.
  ASSERT_EQ(d.m_Circles.Size(), 2);
  // The original circle has link 1. Its copy gets link 2, which is m_Groups[1] as links count from
  // 1, and that group lists the copy's circle index 1.
  EXPECT_EQ(d.m_Circles[1].head.link, 2);
  EXPECT_EQ(d.m_Groups[1].name.view(), "G");
  EXPECT_EQ(d.m_Groups[1].memberIndexes, std::vector<std::int32_t>{1});
  EXPECT_EQ(d.m_bGroupPick, 1);
  // Originals keep their layer.
  EXPECT_EQ(d.m_Lines[0].head.layer, 5);
}

TEST(DocBulk, PickingSkipsPartsAndDrawingOpsHonourSplitDisplay) {
  RecordingPicks picks;  // the services outlive the document
  RecordingPainter painter;
  CDrawDoc d;
  d.SetPickHost(&picks);
  d.SetPainter(&painter);
  // Creates the part that link -1 refers to below.
  d.NewPart();
  AddLine(d, 0, 0, 1, 1, 2);
  AddLine(d, 0, 0, 1, 1, 2, -1);  // in a part
  AddLine(d, 0, 0, 1, 1, 3);
  d.ApplyToAllFigs(BULK_PICK_LAYER, 2, 0);
  ASSERT_EQ(picks.picked.size(), 1u);
  EXPECT_EQ(picks.picked[0], std::make_pair(FIG_LINE, 0));

  d.ApplyToAllFigs(BULK_DRAW_LAYER, 2, 0);
  EXPECT_EQ(painter.drawn.size(), 2u);
  EXPECT_TRUE(std::get<2>(painter.drawn[0]));
  painter.drawn.clear();
  d.ApplyToAllFigs(BULK_ERASE_OTHER_LAYERS, 2, 0);
  ASSERT_EQ(painter.drawn.size(), 1u);
  EXPECT_EQ(std::get<1>(painter.drawn[0]), 2);
  EXPECT_FALSE(std::get<2>(painter.drawn[0]));
  d.ApplyToAllFigs(BULK_DRAW_LAYER_OWN, 3, 0);
  EXPECT_EQ(painter.own.size(), 1u);
  // Each begin must have its end, whichever operation ran.
  EXPECT_EQ(painter.begins, painter.ends);

  painter.split = true;
  painter.drawn.clear();
  // With the split display on, the operations must not even open a drawing pass, so the count is
  // kept for comparison.
  int begins = painter.begins;
  for (int op : {BULK_DRAW_LAYER, BULK_ERASE_OTHER_LAYERS, BULK_ERASE_LAYER})
    d.ApplyToAllFigs(op, 2, 0);
  EXPECT_TRUE(painter.drawn.empty());
  EXPECT_EQ(painter.begins, begins);
}

// Tests the step for a single head by operation number. Operation 2 returns 0 on a layer match and
// 5 returns 0 on a mismatch. Operations 7 and 8 both move a matching layer, but on a mismatch 7
// returns 1 and 8 returns 0. Numbers 1 and 99 leave the head alone and return 1.
TEST(DocBulk, PerEntityStepTable) {
  struct Case {
    int op, layer, subfig, key, value;
    int result, layerAfter, subfigAfter, stateAfter;
  } cases[] = {
      {2, 4, 0, 4, 0, 0, 4, 0, 1},  {2, 5, 0, 4, 0, 1, 5, 0, 1},   {4, 0, 3, 3, 0, 0, 0, 3, 1},
      {5, 5, 0, 4, 0, 0, 5, 0, 1},  {5, 4, 0, 4, 0, 1, 4, 0, 1},   {7, 4, 0, 4, 9, 1, 9, 0, 1},
      {7, 5, 0, 4, 9, 1, 5, 0, 1},  {8, 4, 0, 4, 9, 1, 9, 0, 1},   {8, 5, 0, 4, 9, 0, 5, 0, 1},
      {9, 4, 0, 4, 0, 1, 4, 0, -1}, {11, 0, 2, 2, 7, 1, 0, 7, 1},  {12, 0, 2, 2, 7, 1, 0, 7, 1},
      {12, 0, 1, 2, 7, 0, 0, 1, 1}, {13, 0, 2, 2, 0, 1, 0, 2, -1}, {1, 4, 0, 4, 0, 1, 4, 0, 1},
      {99, 4, 0, 4, 0, 1, 4, 0, 1},
  };
  for (const Case& c : cases) {
    tagFIGHEAD h;
    h.state = 1;
    h.layer = static_cast<std::uint8_t>(c.layer);
    h.subfig = c.subfig;
    SCOPED_TRACE(c.op);
    EXPECT_EQ(FigApplyBulkOp(&h, c.key, c.value, c.op), c.result);
    EXPECT_EQ(h.layer, c.layerAfter);
    EXPECT_EQ(h.subfig, c.subfigAfter);
    EXPECT_EQ(h.state, c.stateAfter);
  }
  tagFIGHEAD h;
  h.layer = 3;
  h.subfig = 2;
  // The head is now in a part. Operations 7 and 13 still match on layer 3 and partial drawing 2,
  // while 5 and 10 give 0 for the same keys, and so does the selection test.
  h.link = -1;
  EXPECT_EQ(FigBulkKeyTest(0, 0, &h), 1);
  EXPECT_EQ(FigBulkKeyTest(3, 7, &h), 1);
  EXPECT_EQ(FigBulkKeyTest(3, 5, &h), 0);
  EXPECT_EQ(FigBulkKeyTest(2, 13, &h), 1);
  EXPECT_EQ(FigBulkKeyTest(2, 10, &h), 0);
  EXPECT_EQ(FigBulkSelectTest(&h, 3), 0);
}

// After the pass a group's state holds its running number among the groups in use, or -1 if no
// live entity refers to it. Group 2 drops out, so group 3 becomes number 2.
TEST(DocUsed, GroupsAreRenumberedByUse) {
  CDrawDoc d;
  d.NewGroup();
  d.NewGroup();
  d.NewGroup();
  AddLine(d, 0, 0, 1, 1, 0, 1);
  AddArc(d, {0, 0, 1, 0, 360}, 0, 3);
  int dead = AddLine(d, 0, 0, 1, 1, 0, 2);
  d.m_Lines[dead].head.state = -1;  // group 2 only referenced by a deleted line
  int stray = AddLine(d, 0, 0, 1, 1, 0, 7);  // beyond the group store
  AddLine(d, 0, 0, 1, 1, 0, -4);  // beyond the part store
  d.MarkUsedItems(1, false);
  EXPECT_EQ(d.m_Groups[0].state, 1);
  EXPECT_EQ(d.m_Groups[1].state, -1);
  EXPECT_EQ(d.m_Groups[2].state, 2);
  EXPECT_EQ(d.m_Groups.live, 2);
  EXPECT_EQ(d.GetLinkOrdinal(3), 2);
  EXPECT_EQ(d.GetLinkOrdinal(0), 0);
  // Links that lead to no existing group or part are cleared to 0 on the entity itself, so the
  // pass changes the document and not only the marks.
  EXPECT_EQ(d.m_Lines[stray].head.link, 0);
  EXPECT_EQ(d.m_Lines[stray + 1].head.link, 0);
  // The deleted line is not counted, but the two with cleared links are.
  EXPECT_EQ(d.m_Lines.live, 3);
  // Partial drawings are numbered from 0, unlike groups, which start at 1.
  EXPECT_EQ(d.m_Subfigs[0].state, 0);
  EXPECT_TRUE(d.m_Subfigs[0].used);
  EXPECT_TRUE(d.m_Layers[0].used);
  EXPECT_TRUE(d.m_LayerGroups[0].used);
  EXPECT_THROW(d.GetLinkOrdinal(9), std::invalid_argument);
}

// Deleted entries keep their place in the store, so indexes stay valid and only the numbers in
// state close up: 0, -1, 1 for the three partial drawings.
TEST(DocUsed, PartialDrawingsOutlinesAndTables) {
  CDrawDoc d;
  d.AppendNamedSubfig("a");
  d.AppendNamedSubfig("b");
  d.DeleteSubfig(1);
  tagBPOINT sq[3] = {{0, 0}, {1, 0}, {0, 1}};
  d.AppendSolidFillPolygon(sq, 3, nullptr);
  // The elements are 0 to 2 for the first hatch, 3 for the orphan and 4 to 6 for the second hatch.
  // With that hatch deleted, only the first three still have a live owner.
  d.AppendHatchEdgeAt(0, 1, 9, 9);  // an orphan element
  d.AppendSolidFillPolygon(sq, 3, nullptr);
  d.m_Hatches[1].head.state = -1;
  tagSCALEAREA sa;
  sa.active = 1;
  d.AppendScaleArea(&sa);
  sa.active = 0;
  d.AppendScaleArea(&sa);
  d.MarkUsedItems(1, false);
  EXPECT_EQ(d.m_Subfigs[0].state, 0);
  EXPECT_EQ(d.m_Subfigs[1].state, -1);
  EXPECT_EQ(d.m_Subfigs[2].state, 1);
  EXPECT_EQ(d.m_Subfigs.live, 2);
  EXPECT_EQ(d.m_HatchEdges[0].state, 0);
  EXPECT_EQ(d.m_HatchEdges[2].state, 2);
  EXPECT_EQ(d.m_HatchEdges[3].state, -1);
  EXPECT_EQ(d.m_HatchEdges[4].state, -1);
  EXPECT_EQ(d.m_HatchEdges.live, 3);
  EXPECT_EQ(d.m_ScaleAreas.live, 1);
  EXPECT_EQ(d.m_Hatches.live, 1);
}

// The second argument makes the pass skip entities whose pen width is 0. Such an entity must leave
// no trace at all, neither layer nor colour nor line type.
TEST(DocUsed, PenPassesAndZeroWidths) {
  CDrawDoc d;
  d.m_WidthMm[1] = 0.3;
  d.m_WidthMm[2] = 0;
  int a = AddLine(d, 0, 0, 1, 1, 20);
  d.m_Lines[a].head.color = 9;
  d.m_Lines[a].head.lineType = 3;
  d.m_Lines[a].head.lineWidth = 2;  // width value 0
  int b = AddArc(d, {0, 0, 1, 0, 360}, 40);
  d.m_Circles[b].head.lineWidth = 1;
  d.m_Circles[b].head.color = 7;
  int c = AddArc(d, {0, 0, 1, 0, 360}, 41);
  // Both numbers lie outside their tables, so the pass has to check them before using them as an
  // index.
  d.m_Circles[c].head.lineType = 200;  // beyond the table (damaged file)
  d.m_Circles[c].head.lineWidth = 99;
  EXPECT_NO_THROW(d.MarkUsedItems(0, true));
  EXPECT_FALSE(d.m_Layers[20].used);  // zero width: entirely unmarked
  EXPECT_FALSE(d.m_UsedColors[9]);
  EXPECT_FALSE(d.m_UsedLineTypes[3]);
  EXPECT_TRUE(d.m_Layers[40].used);
  EXPECT_TRUE(d.m_UsedColors[7]);
  EXPECT_TRUE(d.m_UsedWidths[1]);
  EXPECT_FALSE(d.m_Layers[41].used);  // unknown width counts as 0 when skipping
  EXPECT_EQ(d.m_Lines.live, 0);  // lines are not counted in pen passes
  // Only the circle on layer 40 counts; the one with the unknown width was skipped.
  EXPECT_EQ(d.m_Circles.live, 1);
  d.MarkUsedItems(0, false);
  EXPECT_TRUE(d.m_Layers[20].used);
  EXPECT_TRUE(d.m_UsedLineTypes[3]);
  EXPECT_TRUE(d.m_Layers[41].used);
  // Hidden entities are skipped in the visible pass.
  d.m_Layers[40].shown = 0;
  // Layer 40 was marked by the pass before, so this also shows that each pass starts with cleared
  // marks.
  d.MarkUsedItems(-1, false);
  EXPECT_FALSE(d.m_Layers[40].used);
  EXPECT_TRUE(d.m_Layers[20].used);
}

// Layers belong to groups of 16: layer 33 falls into group 33 / 16 = 2 and layer 200 into group
// 12. Group 1, layers 16 to 31, stays unused.
TEST(DocUsed, LayersInUse) {
  CDrawDoc d;
  AddLine(d, 0, 0, 1, 1, 33);
  int dead = AddLine(d, 0, 0, 1, 1, 34);
  d.m_Lines[dead].head.state = -1;
  // The image is a single record beside the entity lists, so it has to be looked at separately.
  d.m_SxfImage.head.state = 1;
  d.m_SxfImage.head.layer = 200;
  d.UpdateLayersInUse(false);
  EXPECT_TRUE(d.m_Layers[33].used);
  EXPECT_FALSE(d.m_Layers[34].used);
  EXPECT_TRUE(d.m_Layers[200].used);
  EXPECT_TRUE(d.m_LayerGroups[2].used);
  EXPECT_TRUE(d.m_LayerGroups[12].used);
  EXPECT_FALSE(d.m_LayerGroups[1].used);
}

// Each hatch carries its original index in param2, which shows where the record has gone after a
// swap.
TEST(DocHatchOrder, SwapsSkipDeletedHatchesAndCarryGroupMembers) {
  CDrawDoc d;
  tagBPOINT sq[3] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) d.AppendSolidFillPolygon(sq, 3, nullptr);
  for (int i = 0; i < 4; ++i) d.m_Hatches[i].param2 = i;  // identity
  d.m_Hatches[2].head.state = -1;
  int g = d.NewGroup();
  d.m_Hatches[1].head.link = g;
  // The membership is entered on both sides, in the hatch's link and in the group's list. The list
  // holds positions, so a swap must rewrite 1 to 3 there, or the group would point at the wrong
  // hatch.
  FigGroupAddMember(FIG_HATCH, &d.m_Groups[0], 1);
  // Hatch 2 is deleted, so the next live neighbour of 1 is 3. The return value is the new
  // position, and -1 means there is no neighbour on that side.
  EXPECT_EQ(d.HatchSwapNext(1), 3);
  EXPECT_EQ(d.m_Hatches[3].param2, 1);
  EXPECT_EQ(d.m_Hatches[1].param2, 3);
  EXPECT_EQ(d.m_Groups[0].memberIndexes[0], 3);
  EXPECT_EQ(d.HatchSwapNext(3), -1);
  EXPECT_EQ(d.HatchSwapPrevious(3), 1);
  EXPECT_EQ(d.m_Hatches[1].param2, 1);
  EXPECT_EQ(d.m_Groups[0].memberIndexes[0], 1);
  EXPECT_EQ(d.HatchSwapPrevious(0), -1);
  // Index 4 is past the last hatch, which is an error and not the same as having no neighbour.
  EXPECT_THROW(d.HatchSwapNext(4), std::invalid_argument);
}
