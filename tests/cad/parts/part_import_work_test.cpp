// The part import work: moving a converted part out of the stores, the
// placement scale from its layer groups, normalising, the preview and
// the commit at a placement with its undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/parts/part_import_work.h"
#include "cad/parts/part_placement.h"

namespace tv {
namespace {

// State 1 makes the record live. The layer byte holds group * 16 + layer within the group, so 33
// is layer 1 of group 2. The result is the line's index in the store.
int AddLine(CDrawDoc& doc, int layer, tagBLINE g, int lineType = 0) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head.state = 1;
  l.head.layer = static_cast<std::uint8_t>(layer);
  l.head.lineType = static_cast<std::uint8_t>(lineType);
  l.line = g;
  return doc.AppendLine(&l);
}

// The circle is given as centre x, centre y, radius, start angle and sweep, so {5, 5, 2, 0, 90} is
// a quarter arc.
int AddCircle(CDrawDoc& doc, int layer, tagBCIRC c) {
  tagFIGCIRC r;
  FigInitHead(&r.head);
  r.head.state = 1;
  r.head.layer = static_cast<std::uint8_t>(layer);
  r.circ = c;
  return doc.AppendCircle(&r);
}

// The order of calls matters: the move marks the used groups, the placement scale is taken from
// those marks, the factors are set from that scale, and normalising divides by the factors.
TEST(PartImportWork, PlacementScaleFromTheUsedGroups) {
  // Entities on groups of 1:50 (group 2) and 1:100 (group 5).
  CDrawDoc scratch;
  scratch.ResetDocumentState(true);
  AddLine(scratch, 2 * 16 + 1, {{0, 0}, {10, 0}});
  AddCircle(scratch, 5 * 16, {0, 0, 4, 0, 360});
  PartImportWork w;
  w.groupScales.fill(1);
  w.groupScales[2] = 50;
  w.groupScales[5] = 100;
  w.groupScales[9] = 500;  // not used: no effect
  // An empty checkpoint counts everything in the document as added, so both records leave the
  // stores.
  EXPECT_EQ(w.MoveAddedToPartWork(scratch, {}, true), 2);
  EXPECT_EQ(scratch.m_Lines.Size(), 0);
  EXPECT_EQ(scratch.m_Circles.Size(), 0);
  EXPECT_TRUE(w.groupUsed[2]);
  EXPECT_TRUE(w.groupUsed[5]);
  EXPECT_FALSE(w.groupUsed[9]);
  w.placementScale = w.PlacementScaleFromGroups();
  EXPECT_DOUBLE_EQ(w.placementScale, 100);
  w.SetPartFactorByGroup();
  // The factor is the placement scale over the scale of the entity's group: 100 / 50 = 2 for the
  // line and 100 / 100 = 1 for the circle.
  EXPECT_DOUBLE_EQ(w.lines[0].factor, 2);
  EXPECT_DOUBLE_EQ(w.circles[0].factor, 1);
  // Normalised, the 1:50 line is half as long at the part's scale 1:100.
  w.NormalizePartWork(true);
  // The line's end is divided by its factor, 10 / 2 = 5, while the circle keeps its radius of 4.
  EXPECT_DOUBLE_EQ(w.lines[0].rec.line.p2.x, 5);
  EXPECT_DOUBLE_EQ(w.circles[0].rec.circ.r, 4);
  EXPECT_DOUBLE_EQ(w.partScale, 100);
  ASSERT_TRUE(w.hasExtent);
  // The extent is taken after the scaling. The circle gives the left edge at -4 and the top at 4,
  // and the shortened line gives the right edge at 5.
  EXPECT_DOUBLE_EQ(w.extMin.x, -4);
  EXPECT_DOUBLE_EQ(w.extMax.x, 5);
  EXPECT_DOUBLE_EQ(w.extMax.y, 4);
}

TEST(PartImportWork, EmptyPartAndFreeingTwice) {
  PartImportWork w;
  CDrawDoc scratch;
  EXPECT_EQ(w.MoveAddedToPartWork(scratch, {}, true), 0);
  // With no group in use there is no scale to choose, and -1 says so; it is also the value the
  // work starts with.
  EXPECT_DOUBLE_EQ(w.PlacementScaleFromGroups(), -1);
  EXPECT_DOUBLE_EQ(w.placementScale, -1);
  tagPARTARROW a;
  // Layer 48 lies in group 3. Adding an arrow directly marks its group as used, just as moving
  // entities does.
  a.head.layer = 3 * 16;
  EXPECT_EQ(w.AddPartArrowItem(a), 0);
  EXPECT_TRUE(w.groupUsed[3]);
  // Freeing also clears the group marks, so a reused work does not take its scale from the part
  // before. The second call finds nothing left to free.
  w.FreeImportWork();
  EXPECT_TRUE(w.Empty());
  w.FreeImportWork();
  EXPECT_TRUE(w.Empty());
  EXPECT_FALSE(w.groupUsed[3]);
}

TEST(PartImportWork, MoveKeepsWhatWasThereAndSplitsPolylines) {
  CDrawDoc doc;
  doc.ResetDocumentState(true);
  AddLine(doc, 0, {{0, 0}, {1, 0}});
  // The checkpoint must be taken after the first line and before the others, as it divides what
  // stays from what is moved.
  const PartWorkCheckpoint cp = PartWorkCheckpoint::Of(doc);
  AddLine(doc, 16, {{0, 0}, {2, 0}});
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.head.state = 1;
  p.head.layer = 16;
  const tagBPOINT pts[3] = {{0, 0}, {1, 1}, {2, 0}};
  ASSERT_GE(doc.AppendPolyline(3, &p, pts), 0);
  PartImportWork w;
  // The result counts the records taken, one line and one polyline. The polyline's three points
  // become two segments, so the work holds three lines.
  EXPECT_EQ(w.MoveAddedToPartWork(doc, cp, false), 2);
  EXPECT_EQ(w.lines.size(), 3u);  // the line and two polyline segments
  EXPECT_EQ(doc.m_Lines.Size(), 1);
  EXPECT_DOUBLE_EQ(doc.m_Lines[0].line.p2.x, 1);
  EXPECT_EQ(doc.m_Polylines.Size(), 0);
}

TEST(PartImportWork, DividedByThePartScaleFactor) {
  CDrawDoc scratch;
  scratch.ResetDocumentState(true);
  AddLine(scratch, 0, {{2, 4}, {6, 8}});
  PartImportWork w;
  w.MoveAddedToPartWork(scratch, {}, true);
  // Without group factors the whole part is divided by partScale: (2, 4) becomes (1, 2) and (6, 8)
  // becomes (3, 4).
  w.partScale = 2;
  w.NormalizePartWork(false);
  EXPECT_DOUBLE_EQ(w.lines[0].rec.line.p1.x, 1);
  EXPECT_DOUBLE_EQ(w.lines[0].rec.line.p2.y, 4);
  tagBPOINT lo{}, hi{};
  bool has = false;
  // The helper returns the divided point (5, -2) and also takes it into the extent, setting the
  // flag that says the extent holds something.
  const tagBPOINT q = ScaleDownByPartFactor({10, -4}, 2, &lo, &hi, &has);
  EXPECT_DOUBLE_EQ(q.x, 5);
  EXPECT_TRUE(has);
  EXPECT_DOUBLE_EQ(lo.y, -2);
}

// Each point is scaled by 2, turned by 90 degrees and moved to (100, 50). The line's end (10, 0)
// goes to (20, 0), then (0, 20), then (100, 70). The arc's centre (5, 5) goes to (10, 10), then
// (-10, 10), then (90, 60).
TEST(PartImportWork, CommitAtThePlacementInOneStep) {
  CDrawDoc scratch;
  scratch.ResetDocumentState(true);
  AddLine(scratch, 16 + 2, {{0, 0}, {10, 0}});
  AddLine(scratch, 16 + 2, {{0, 1}, {10, 1}}, 10);  // auxiliary: left out
  AddCircle(scratch, 16 + 2, {5, 5, 2, 0, 90});
  PartImportWork w;
  w.MoveAddedToPartWork(scratch, {}, true);
  w.NormalizePartWork(false);

  CDrawDoc doc;
  doc.ResetDocumentState(true);
  doc.m_nCurLayer = 3 * 16 + 4;
  PartSettings partSettings;
  PartPlacer placer;
  placer.settings = &partSettings;
  placer.origin = {100, 50};
  partSettings.PartXFactor = partSettings.PartYFactor = 2;
  placer.ratio = 1;
  placer.UpdatePlacementFlags();
  placer.SetPlacementRatio(2, 2);
  placer.SetPlacementAngle(90);
  struct Case {
    int layerMode;
    int layer;
  };
  // Mode 0 puts everything on the current layer, 52. Mode 1 takes the current group but the part's
  // own layer number, 3 * 16 + 2 = 50. Mode 3 keeps the part's layer 18.
  for (const Case& c : {Case{0, 3 * 16 + 4}, Case{1, 3 * 16 + 2}, Case{3, 16 + 2}}) {
    const int lines0 = doc.m_Lines.Size();
    const int undo0 = doc.UndoPosition();
    int added = 0;
    {
      // The inner scope ends the undo step before the undo positions are read and the step is
      // undone. The commit leaves the work as it was, which is why all three rounds can use it.
      UndoStepGuard step(doc);
      added = w.CommitPartWork(doc, placer, c.layerMode, 0);
    }
    EXPECT_EQ(added, 2);
    ASSERT_EQ(doc.m_Lines.Size(), lines0 + 1);
    const tagFIGLINE& l = doc.m_Lines[lines0];
    EXPECT_EQ(l.head.layer, c.layer) << c.layerMode;
    EXPECT_NEAR(l.line.p1.x, 100, 1e-9);
    EXPECT_NEAR(l.line.p2.x, 100, 1e-9);
    EXPECT_NEAR(l.line.p2.y, 70, 1e-9);
    EXPECT_EQ(doc.UndoEnd() - undo0, 2);
    // The two records are one step: one undo takes both away.
    doc.UndoStep(false);
    // An undone record stays in the store with a negative state, so the sizes keep growing and
    // each round must read its own start index.
    EXPECT_LT(doc.m_Lines[lines0].head.state, 0);
  }
  // This arc has been undone as well, but its record still holds the placed geometry.
  const tagFIGCIRC& circle = doc.m_Circles[doc.m_Circles.Size() - 1];
  EXPECT_NEAR(circle.circ.r, 4, 1e-9);
  EXPECT_NEAR(circle.circ.cx, 90, 1e-9);
  EXPECT_NEAR(circle.circ.cy, 60, 1e-9);
}

// One device unit of difference is allowed on each axis for rounding.
bool Near(DevPoint a, DevPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

// Whether the device got a line between the two points (either way).
bool HasLine(const RecordingDevice& dev, DevPoint a, DevPoint b, FigColor colour) {
  for (const DevCall& c : dev.Of(DevOp::Line))
    if (((Near(c.points[0], a) && Near(c.points[1], b)) ||
         (Near(c.points[0], b) && Near(c.points[1], a))) &&
        c.pen.color == colour)
      return true;
  return false;
}

// The same work is drawn three times: light with a placer, detailed with a placer, and detailed
// without one. The device is cleared between the draws so that each is judged alone.
TEST(PartImportWork, PreviewDrawsTheWorkAtThePlacement) {
  CDrawDoc scratch;
  scratch.ResetDocumentState(true);
  const int line = AddLine(scratch, 0, {{0, 0}, {10, 0}});
  scratch.m_Lines[line].head.color = 3;
  AddLine(scratch, 0, {{0, 1}, {10, 1}}, 10);  // auxiliary: not shown
  AddCircle(scratch, 0, {5, 5, 2, 0, 360});
  tagFIGMARK m;
  m.head.state = 1;
  m.pos = {3, 3};
  scratch.AppendMark(&m);
  PartImportWork w;
  w.MoveAddedToPartWork(scratch, {}, true);
  tagPARTARROW arrow;
  arrow.pos = {8, 2};
  w.AddPartArrowItem(arrow);

  CDrawDoc doc;
  doc.ResetDocumentState(true);
  // The entity carries only the colour number 3. Its value comes from the table of the document
  // passed to the draw call, not from the scratch document.
  doc.m_ColorTable[3] = 0x0000FF;
  PartPlacer placer;
  placer.origin = {100, 50};
  placer.UpdatePlacementFlags();

  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
  DcSetWorldWindow(&dc, 0, 0, 1000, 1000);
  DcFitWindow(&dc, nullptr);
  RecordingDevice dev(1000, 1000);
  ASSERT_TRUE(DcPushDC(&dc, &dev));
  // Expected points go through the same context as the drawing, so the checks do not depend on the
  // direction or offset of the device axes.
  auto at = [&dc](double x, double y) { return DcWorldToDevice(&dc, x, y); };

  w.DrawPartWork(doc, &dc, false, &placer);
  EXPECT_TRUE(HasLine(dev, at(100, 50), at(110, 50), 0x0000FF));  // in its own colour
  EXPECT_FALSE(HasLine(dev, at(100, 51), at(110, 51), doc.m_ColorTable[0]));
  // The circle is found by the middle of its ellipse box: (5, 5) moved by (100, 50) is (105, 55).
  int circles = 0;
  for (const DevCall& c : dev.Of(DevOp::Ellipse))
    circles += Near({(c.box.left + c.box.right) / 2, (c.box.top + c.box.bottom) / 2}, at(105, 55));
  EXPECT_EQ(circles, 1);
  // The arrow at (8, 2) lands on (108, 52). A line counts when its first point is less than 10
  // device units away on both axes, so the cross's exact shape is left open.
  int nearArrow = 0;  // the arrow's cross
  for (const DevCall& c : dev.Of(DevOp::Line))
    nearArrow += std::abs(c.points[0].x - at(108, 52).x) < 10 &&
                 std::abs(c.points[0].y - at(108, 52).y) < 10;
  EXPECT_GE(nearArrow, 1);
  const int light = static_cast<int>(dev.calls.size());

  // Detailed adds the point; without a placer the work's own coordinates.
  dev.Clear();
  w.DrawPartWork(doc, &dc, true, &placer);
  EXPECT_GT(static_cast<int>(dev.calls.size()), light);
  dev.Clear();
  w.DrawPartWork(doc, &dc, false);
  // Without a placer no offset is applied, so the line stays at 0 to 10, still in its own colour.
  EXPECT_TRUE(HasLine(dev, at(0, 0), at(10, 0), 0x0000FF));
  DcPopDC(&dc);
  DcFree(&dc);
}

}  // namespace
}  // namespace tv
