// Pick and highlight lists: adds, unpicks, clears with and without erasing,
// redraws, the marker of pick marks, the bulk operations and the work lists.

#include <gtest/gtest.h>

#include <stdexcept>

#include "cad/engine/pick_list.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using seltest::SelFixture;

// Each list is empty in a fresh fixture, so each unpick must report 0 removed and return before it
// touches the screen. The three recorders cover the three ways a change could show: device calls,
// entity repaints and invalidated rectangles.
TEST(PickList, UnpickingAnEmptyListReturnsZeroAndDrawsNothing) {
  SelFixture f;
  PickLists& L = f.L();
  EXPECT_EQ(L.UnpickLastLine(), 0);
  EXPECT_EQ(L.UnpickLastCircle(), 0);
  EXPECT_EQ(L.UnpickLastText(), 0);
  EXPECT_EQ(L.UnpickLastHatch(), 0);
  EXPECT_EQ(L.UnpickLastPolyline(), 0);
  EXPECT_EQ(L.UnpickLastEllipse(), 0);
  EXPECT_EQ(L.UnpickLastDim(), 0);
  EXPECT_EQ(L.UnpickLastAngDim(), 0);
  EXPECT_EQ(L.UnpickLastLeader(), 0);
  EXPECT_EQ(L.UnpickLastBalloon(), 0);
  EXPECT_EQ(L.UnpickLastCurve(), 0);
  EXPECT_EQ(L.RemoveLastPickMark(true), 0);
  EXPECT_TRUE(f.dev.calls.empty());
  EXPECT_TRUE(f.painter.calls.empty());
  EXPECT_TRUE(f.invalidated.empty());
}

// Covers the life of a highlight: picking stores an item and draws it in the selected colour, and
// unpicking draws it in the erase colour and then has the painter restore the entity underneath.
TEST(PickList, AddHighlightsUnpickErasesAndRedrawsTheEntity) {
  SelFixture f;
  PickLists& L = f.L();
  const int a = f.h.AddLine(0, 0, 10, 0);
  const int b = f.h.AddLine(0, 5, 10, 5);
  tagBLINE out;
  L.PickLine(a, &out);
  L.PickLine(b, &out);
  EXPECT_EQ(out.p1.y, 5);
  ASSERT_EQ(L.lines.size(), 2u);
  EXPECT_EQ(L.lines[0].kind, FIG_LINE);
  EXPECT_EQ(L.lines[1].index, b);
  // One device call per picked line, so two picks give 2. The raster operation is a plain copy, so
  // drawing the same line twice does not undo it; that is why an unpick needs an erase colour and
  // a repaint.
  EXPECT_EQ(f.CallsInColour(f.L().Display().crSelected), 2);
  EXPECT_EQ(f.dev.calls.back().pen.width, 1);
  EXPECT_EQ(f.dev.calls.back().rop, RasterOp::Copy);
  f.dev.Clear();
  // Unpicking works from the end of the list: b was picked last, so b is erased and repainted
  // while a keeps position 0. That leaves position 1 out of range for the checks below.
  EXPECT_EQ(L.UnpickLastLine(), 1);
  EXPECT_EQ(f.CallsInColour(f.L().Display().crErase), 1);
  ASSERT_EQ(f.painter.calls.size(), 1u);
  EXPECT_EQ(f.painter.calls[0].kind, FIG_LINE);
  EXPECT_EQ(f.painter.calls[0].index, b);
  EXPECT_TRUE(f.painter.calls[0].draw);
  // Out of the list or the store.
  EXPECT_THROW(L.GetPickedLineAt(1), std::invalid_argument);
  EXPECT_THROW(L.GetPickedLineAt(-1), std::invalid_argument);
  // An index the document does not hold throws, and the item at position 0 is still a afterwards.
  EXPECT_THROW(L.PickLine(99, &out), std::invalid_argument);
  EXPECT_EQ(L.GetPickedLineAt(0)->index, a);
}

TEST(PickList, ClearErasesLiveItemsOnlyAndFreesEverything) {
  struct Case {
    bool erase;
    int expectedErases;
    // Three lines are picked and one is then marked off, so an erasing clear touches 3 - 1 = 2 of
    // them, once to erase and once to repaint. A clear without erasing must leave the screen alone
    // but still empty the list.
    int expectedRedraws;
  } cases[] = {{false, 0, 0}, {true, 2, 2}};
  for (const Case& c : cases) {
    SelFixture f;
    PickLists& L = f.L();
    const int l0 = f.h.AddLine(0, 0, 10, 0);
    const int l1 = f.h.AddLine(0, 2, 10, 2);
    const int l2 = f.h.AddLine(0, 4, 10, 4);
    tagBLINE out;
    L.PickLine(l0, &out);
    L.PickLine(l1, &out);
    L.PickLine(l2, &out);
    // A negated kind marks an item as off while it keeps its place in the list, so the positions
    // of the items after it do not shift.
    L.lines[1].kind = -FIG_LINE;  // picked off
    // Forgets the calls made by the three picks, so the counts below belong to the clear alone.
    f.dev.Clear();
    L.ClearPickedLines(c.erase);
    EXPECT_TRUE(L.lines.empty());
    EXPECT_EQ(f.CallsInColour(f.L().Display().crErase), c.expectedErases) << c.erase;
    EXPECT_EQ(static_cast<int>(f.painter.calls.size()), c.expectedRedraws);
    for (const auto& call : f.painter.calls) EXPECT_NE(call.index, l1);
    if (!c.erase) {
      EXPECT_TRUE(f.dev.calls.empty());
    }
  }
}

// With no context the lists still record picks but draw nothing. The highlight is not queued
// either: it appears when a later redraw builds it from the stored item.
TEST(PickList, HighlightsGoOnlyToTheListsOwnContext) {
  SelFixture f;
  PickLists& L = f.L();
  const int a = f.h.AddLine(0, 0, 10, 0);
  L.SetContext(nullptr);
  tagBLINE out;
  L.PickLine(a, &out);
  L.AddPickMark({1, 1}, -1, 0);
  EXPECT_EQ(L.lines.size(), 1u);
  EXPECT_TRUE(f.dev.calls.empty());
  L.SetContext(&f.dc);
  L.lines.Redraw();
  EXPECT_EQ(f.CallsInColour(f.L().Display().crSelected), 1);
}

TEST(PickList, OneListMakesItemsWithoutAddingAndChecksPositions) {
  SelFixture f;
  PickLists& L = f.L();
  const int c = f.h.AddCircle(0, 0, 5);
  // Make reads the geometry from the document and keeps the kind it is given, even a negative one.
  // It neither stores nor draws the item, so the list is still empty afterwards.
  const tagPICKCIRC item = L.circles.Make(-FIG_CIRCLE, c);
  EXPECT_EQ(item.kind, -FIG_CIRCLE);
  EXPECT_EQ(item.circ.r, 5);
  EXPECT_TRUE(L.circles.empty());
  EXPECT_TRUE(f.dev.calls.empty());
  EXPECT_THROW(L.circles.Make(FIG_CIRCLE, 9), std::invalid_argument);
  L.circles.Pick(c);
  EXPECT_EQ(L.circles.CountLive(), 1);
  EXPECT_THROW(L.circles.Delete(1), std::invalid_argument);
  L.circles.Delete(0);
  EXPECT_TRUE(L.circles.empty());
}

TEST(PickList, ALineThatIsNoEntityIsDottedAndNothingIsRedrawnForIt) {
  SelFixture f;
  PickLists& L = f.L();
  // A line with no stored entity gets kind 0, index -1 and its own copy flag. Kind 0 still counts
  // as live, since only negative kinds are off, so HasPickedEntities is true.
  L.AddPickedTempLine({{0, 0}, {20, 0}});
  ASSERT_EQ(L.lines.size(), 1u);
  EXPECT_EQ(L.lines[0].kind, 0);
  EXPECT_EQ(L.lines[0].index, -1);
  EXPECT_EQ(L.lines[0].own, 1);
  ASSERT_FALSE(f.dev.calls.empty());
  EXPECT_EQ(f.dev.calls.front().pen.style, PenStyle::Dot);
  EXPECT_EQ(f.dev.calls.front().pen.color, f.L().Display().crSelected);
  EXPECT_TRUE(L.HasPickedEntities());
  f.dev.Clear();
  // The erase uses the dotted pen of the highlight in the erase colour. With index -1 there is no
  // entity to restore, so the painter is not called.
  L.ClearPickedLines(true);
  ASSERT_FALSE(f.dev.calls.empty());
  EXPECT_EQ(f.dev.calls.front().pen.style, PenStyle::Dot);
  EXPECT_EQ(f.dev.calls.front().pen.color, f.L().Display().crErase);
  EXPECT_TRUE(f.painter.calls.empty());
}

TEST(PickList, PickMarkMarkers) {
  SelFixture f;
  PickLists& L = f.L();
  struct Case {
    int kind;
    DevOp op;  // the first primitive of the marker
  } cases[] = {{0, DevOp::Line}, {2, DevOp::Rectangle}, {64, DevOp::Ellipse}};
  // The kind picks the marker's shape: 0 starts with a line stroke, 2 with a rectangle and 64 with
  // an ellipse.
  for (const Case& c : cases) {
    f.dev.Clear();
    L.DrawPickMark({1, 1}, true, c.kind);
    ASSERT_FALSE(f.dev.calls.empty()) << c.kind;
    EXPECT_EQ(f.dev.calls.front().op, c.op) << c.kind;
    EXPECT_EQ(f.dev.calls.front().pen.color, f.L().Display().crSelected);
  }
  // A negative kind draws nothing, also when erasing.
  f.dev.Clear();
  L.DrawPickMark({1, 1}, true, -1);
  L.DrawPickMark({1, 1}, false, -64);
  EXPECT_TRUE(f.dev.calls.empty());
  EXPECT_TRUE(f.invalidated.empty());
  // Erasing invalidates the marker's rectangle (one pixel more right and down).
  L.DrawPickMark({0, 0}, false, 64);
  ASSERT_EQ(f.invalidated.size(), 1u);
  const DevPoint c = DcWorldToDevice(&f.dc, 0.0, 0.0);
  // The rectangle reaches markSize pixels to each side of the device point, plus the extra one on
  // the right. With a markSize of 3 it would run from c.x - 3 to c.x + 4.
  EXPECT_EQ(f.invalidated[0].left, c.x - f.dc.marks.markSize);
  EXPECT_EQ(f.invalidated[0].right, c.x + f.dc.marks.markSize + 1);
  // Outside the view: nothing to invalidate.
  L.DrawPickMark({1000, 1000}, false, 64);
  EXPECT_EQ(f.invalidated.size(), 1u);
}

TEST(PickList, HasPickedEntitiesEmptiesListsOfPickedOffItems) {
  SelFixture f;
  PickLists& L = f.L();
  const int a = f.h.AddLine(0, 0, 10, 0);
  const int p = f.h.AddPoint(3, 3);
  tagBLINE out;
  L.PickLine(a, &out);
  L.AddPickMark({3, 3}, p, FIG_POINT);
  L.lines[0].kind = -FIG_LINE;
  L.marks[0].kind = -1;
  // This query also changes state: when a list holds nothing but negative kinds, it is emptied on
  // the way. The check on list sizes below relies on this call coming first.
  EXPECT_FALSE(L.HasPickedEntities());
  EXPECT_FALSE(L.AnyPickListNonEmpty());
  EXPECT_TRUE(L.lines.empty());
  EXPECT_TRUE(L.marks.empty());
}

TEST(PickList, ClearAllPicksGoesFromPickMarksToCurves) {
  SelFixture f;
  PickLists& L = f.L();
  std::vector<std::string> events;
  // The painter and the invalidation hook write to the same vector, so the order between marker
  // erases and entity repaints can be compared directly.
  f.painter.events = &events;
  L.Hooks().invalidateRect = [&](const DevRect&) { events.push_back("mark"); };
  const int p = f.h.AddPoint(1, 1);
  const int a = f.h.AddLine(0, 0, 10, 0);
  const int c = f.h.AddCircle(0, 0, 5);
  tagFIGCURVE curve;
  curve.head.state = 1;
  curve.nComputed = 2;
  curve.computed = {{0, 0}, {5, 5}};
  curve.nControl = 2;
  curve.control = curve.computed;
  const int cu = f.h.doc.AppendCurve(&curve, true);
  ASSERT_GE(cu, 0);
  // The picks are made in the reverse of the expected clearing order, so a clear that merely
  // followed or replayed the pick order would fail.
  L.PickEntityAt(FIG_CURVE, cu);
  L.PickEntityAt(FIG_CIRCLE, c);
  L.PickEntityAt(FIG_LINE, a);
  L.PickEntityAt(FIG_POINT, p);
  EXPECT_TRUE(L.AnyPickListNonEmpty());
  events.clear();
  L.ClearAllPicks(true);
  // Four picks give four events. A pick mark is cleared by invalidating its rectangle, the others
  // by repainting the entity, where 4 is the line kind and 16 the circle kind.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events.front(), "mark");
  EXPECT_EQ(events[1], "entity 4");
  EXPECT_EQ(events[2], "entity 16");
  EXPECT_EQ(events.back(), "entity " + std::to_string(FIG_CURVE));
  EXPECT_FALSE(L.AnyPickListNonEmpty());
  // The vector is destroyed before the fixture, so the painter must not keep pointing at it.
  f.painter.events = nullptr;
}

TEST(PickList, RedrawHighlightsLiveItemsAndTheSnapMarker) {
  SelFixture f;
  PickLists& L = f.L();
  const int a = f.h.AddLine(0, 0, 10, 0);
  const int b = f.h.AddLine(0, 1, 10, 1);
  tagBLINE out;
  L.PickLine(a, &out);
  L.PickLine(b, &out);
  L.lines[0].kind = -FIG_LINE;
  bool marker = false;
  // The hook supplies the marker's position and kind, and its return value says whether to show
  // it. It captures the flag by reference, so setting the flag later changes the next redraw
  // without installing the hook again.
  L.Hooks().snapMarker = [&](tagBPOINT* pt, int* kind) {
    *pt = {2, 2};
    *kind = 0;
    return marker;
  };
  f.dev.Clear();
  L.RedrawPickHighlights();
  // Two lines are in the list but the first is off, so one line is drawn.
  EXPECT_EQ(f.dev.Count(DevOp::Line), 1);
  marker = true;
  f.dev.Clear();
  L.RedrawPickHighlights();
  EXPECT_EQ(f.dev.Count(DevOp::Line), 3);  // the line and the two strokes of the cross
}

TEST(PickList, StepBackThroughMarks) {
  SelFixture f;
  PickLists& L = f.L();
  const int a = f.h.AddLine(0, 0, 10, 0);
  const int c = f.h.AddCircle(0, 0, 5);
  const int b = f.h.AddLine(0, 3, 10, 3);
  // Appending a mark only records the entity's index and kind; the entity enters its own list when
  // RepickFromMark replays that mark.
  L.AppendPickMark({0, 0}, a, FIG_LINE);
  L.AppendPickMark({5, 0}, c, FIG_CIRCLE);
  L.AppendPickMark({0, 3}, b, FIG_LINE);
  L.RepickFromMark(0);
  L.RepickFromMark(1);
  L.RepickFromMark(2);
  // A position past the end is ignored instead of throwing, and the sizes below stay at two lines
  // and one circle.
  L.RepickFromMark(7);  // no such mark
  EXPECT_EQ(L.lines.size(), 2u);
  EXPECT_EQ(L.circles.size(), 1u);
  // Marks 1 and 2 go together with the entities they name: the circle and line b. Line a and mark
  // 0 stay.
  L.UnpickFromMark(1, true);
  EXPECT_EQ(L.lines.size(), 1u);
  EXPECT_EQ(L.lines[0].index, a);
  EXPECT_TRUE(L.circles.empty());
  EXPECT_EQ(L.marks.size(), 1u);
}

TEST(PickList, UnpickLastOfKindRedrawsTheRest) {
  SelFixture f;
  PickLists& L = f.L();
  const int t1 = f.AddText(0, 0, "AB");
  const int t2 = f.AddText(0, 10, "CD");
  L.AddPickedText(t1);
  L.AddPickedText(t2);
  // The fixture's text "AB" starts at x = 0 and is 4 units wide, so this frame corner lies at x =
  // 4.
  EXPECT_EQ(L.texts[1].frame[2].x, 4);
  f.dev.Clear();
  // The erase has to follow the redraw: the text being removed is still listed while the frames
  // are redrawn, so the reverse order would leave its frame on the screen.
  L.UnpickLastOfKind(FIG_TEXT);
  ASSERT_EQ(L.texts.size(), 1u);
  // Frames redrawn first (both), then the last one erased.
  ASSERT_GE(f.dev.calls.size(), 2u);
  EXPECT_EQ(f.dev.calls.front().pen.color, f.L().Display().crSelected);
  EXPECT_EQ(f.dev.calls.back().pen.color, f.L().Display().crErase);
}

TEST(PickList, WorkPointsSortedByDistance) {
  SelFixture f;
  PickLists& L = f.L();
  const tagBPOINT base{0, 0};
  // The return value is the position in the list. Distance 10 goes to 0, then distance 3 is
  // inserted ahead of it and also returns 0, which moves the first point to position 1.
  EXPECT_EQ(L.AddWorkPointByDistance(base, {10, 0}, 1, 0), 0);
  EXPECT_EQ(L.AddWorkPointByDistance(base, {3, 0}, 2, 0), 0);
  EXPECT_EQ(L.AddWorkPointByDistance(base, {0, 10}, 3, 0), 2);  // same distance: after
  // The same point again, and one 0.0005 away in x and y: the first index,
  // nothing added.
  EXPECT_EQ(L.AddWorkPointByDistance(base, {10, 0}, 9, 9), 1);
  // Duplicates are matched on coordinates, not on distance: (0, 10) is as far from the base as
  // (10, 0) and was still added above.
  EXPECT_EQ(L.AddWorkPointByDistance(base, {10.0005, 0.0005}, 9, 9), 1);
  ASSERT_EQ(L.workPoints.size(), 3u);
  EXPECT_EQ(L.workPoints[0].a, 2);
  EXPECT_EQ(L.workPoints[1].a, 1);
  EXPECT_EQ(L.workPoints[2].a, 3);
  EXPECT_DOUBLE_EQ(L.workPoints[1].key, 10.0);
  // 0.002 away is another point.
  EXPECT_EQ(L.AddWorkPointByDistance(base, {10.002, 0}, 4, 0), 3);
  EXPECT_EQ(L.RemoveLastWorkPoint(), 3);
  EXPECT_THROW(L.DeleteWorkPoint(5), std::invalid_argument);
  // A position beyond the end gives -1 here, whereas deleting at a bad position throws.
  EXPECT_EQ(L.InsertWorkPointAt(9, {0, 0}, 0, 0, 0), -1);
  L.DeleteWorkPoint(0);
  EXPECT_EQ(L.workPoints[0].a, 1);
}

TEST(PickList, OtherWorkLists) {
  SelFixture f;
  PickLists& L = f.L();
  // Previous figures return the new count, so the first add gives 1. The other adds in this test
  // return the position, so their first add gives 0.
  EXPECT_EQ(L.AddPreviousFigure(FIG_LINE, 3), 1);
  EXPECT_EQ(L.AddPreviousFigure(FIG_CIRCLE, 0), 2);
  EXPECT_EQ(L.nPreviousFigures, 2);
  L.ClearPreviousFigures();
  EXPECT_EQ(L.nPreviousFigures, 0);
  EXPECT_EQ(L.AddWorkSegment({{0, 0}, {1, 1}}, FIG_LINE, 2), 0);
  EXPECT_EQ(L.AddWorkVertex({1, 2}), 0);
  EXPECT_EQ(L.GetWorkVertexAt(0)->y, 2);
  EXPECT_THROW(L.GetWorkVertexAt(1), std::invalid_argument);
  EXPECT_EQ(L.AddTaggedPoint(0x11, {5, 5}), 0);
  EXPECT_EQ(L.AddHatchEdgeLine({{0, 0}, {1, 0}}), 0);
  EXPECT_EQ(L.AddHatchEdgeArc({0, 0, 1, 0, 90}), 0);
  EXPECT_EQ(L.AddHatchEdgeRef(kHatchEdgeArc, 0), 0);
  L.ClearHatchEdges();
  // Hatch edge lines and work vertices are kept in the document, while the arcs are kept in the
  // pick lists; clearing must reach both.
  EXPECT_TRUE(f.h.doc.m_HatchEdgeLines.empty());
  EXPECT_TRUE(L.hatchEdgeArcs.empty());
  L.ClearWorkVertices();
  L.ClearWorkSegments();
  L.ClearTaggedPoints();
  EXPECT_TRUE(L.workSegments.empty() && L.taggedPoints.empty() && f.h.doc.m_VertexWork.empty());
}

TEST(PickList, HatchHighlightDrawsItsOutline) {
  SelFixture f;
  PickLists& L = f.L();
  CDrawDoc& d = f.h.doc;
  const tagBPOINT sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The outline store may already hold elements, so the count before appending is the index of
  // this hatch's first one.
  const int first = d.m_HatchEdges.Count();
  for (int i = 0; i < 4; ++i) d.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, sq[i].x, sq[i].y);
  const int hatch = d.AppendHatchFromEdges(first, 4, 0);
  ASSERT_GE(hatch, 0);
  L.AddPickedHatch(hatch, FIG_HATCH);
  // Four vertices give four lines because the outline is closed from the last vertex back to the
  // first.
  EXPECT_EQ(f.dev.Count(DevOp::Line), 4);
  EXPECT_TRUE(d.m_HatchEdgeLines.empty());  // work lists cleared after drawing
  f.dev.Clear();
  L.UnpickLastHatch();
  EXPECT_EQ(f.CallsInColour(f.L().Display().crErase), 4);
  EXPECT_TRUE(f.painter.calls.empty());  // the hatch is not redrawn
}

TEST(PickList, EllipseCopyAndFramedItems) {
  SelFixture f;
  PickLists& L = f.L();
  tagPICKELLIPSE copy;
  copy.kind = FIG_ELLIPSE;
  copy.index = -1;
  copy.cx = 1;
  copy.cy = 2;
  copy.r = 10;
  copy.sweep = 360;
  copy.ratio = 0.5;
  copy.tilt = 30;
  copy.nOwn = 3;
  copy.own = {{0, 0}, {1, 1}, {2, 0}};
  L.AddPickedEllipseCopy(copy);
  // The copy is drawn through its own three points, which makes two segments; the radius and the
  // full sweep add no lines.
  EXPECT_EQ(f.dev.Count(DevOp::Line), 2);
  const tagFIGELLIPSE e = L.GetPickedEllipseAsFig(0);
  EXPECT_EQ(e.arc.r, 10);
  EXPECT_EQ(e.ratio, 0.5);
  EXPECT_EQ(e.nPoints, 3);
  EXPECT_EQ(e.points.size(), 3u);
  EXPECT_THROW(L.GetPickedEllipseAsFig(1), std::invalid_argument);
  L.DeletePickedEllipse(0);
  EXPECT_TRUE(L.ellipses.empty());
  // A dimension with a shown text gets its frame; one without, a zero frame.
  CDrawDoc& d = f.h.doc;
  tagFIGDIM dim;
  dim.head.state = 1;
  dim.dimLine = {{0, 0}, {10, 0}};
  dim.textKind = DIM_TEXT_COMPOSED;
  dim.text.text = std::string("12");
  dim.text.pos = {3, 1};
  const int withText = d.AppendDim(&dim, false);
  // Only the text kind changes; the text and its position are still filled in. The zero frame
  // below therefore depends on the kind, not on an empty text.
  dim.textKind = DIM_TEXT_NONE;
  const int without = d.AppendDim(&dim, false);
  ASSERT_GE(without, 0);
  L.AddPickedDim(FIG_DIM, withText);
  L.AddPickedDim(FIG_DIM, without);
  // The text starts at x = 3 and its two characters are 4 wide, so the corner is at 7.
  EXPECT_EQ(L.dims[0].frame[2].x, 3 + 4);
  EXPECT_EQ(L.dims[1].frame[2].x, 0);
  // Moving the selection drops the framed lists, erasing only the shown frames.
  f.dev.Clear();
  f.painter.calls.clear();
  L.ClearFramedPicks();
  EXPECT_TRUE(L.dims.empty());
  EXPECT_EQ(f.CallsInColour(f.L().Display().crErase), 4);  // one frame of four sides
  EXPECT_TRUE(f.painter.calls.empty());
}

}  // namespace
}  // namespace tv
