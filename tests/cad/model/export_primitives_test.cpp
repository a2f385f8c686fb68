// The plain primitives a writer asks for: what each composite entity turns
// into, which records take part, and that they all go with the checkpoint.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/export_primitives.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"

namespace {

// Lines count every line number: free lines and polyline segments.
struct Counts {
  int lines, polylines, circles, marks, texts, hatches;
  bool operator==(const Counts&) const = default;
};

// Subtracts an earlier snapshot from the present sizes, so the source records a test put in first
// don't count as primitives. A negative field would mean that records were lost.
Counts Added(const tv::CDrawDoc& d, const Counts& before) {
  return {tv::DocLines(d).Total() - before.lines,    d.m_Polylines.Size() - before.polylines,
          d.m_Circles.Size() - before.circles, d.m_Marks.Size() - before.marks,
          d.m_Texts.Size() - before.texts,     d.m_Hatches.Size() - before.hatches};
}

// A snapshot is the growth since all zeros, so both functions share one list of stores.
Counts Now(const tv::CDrawDoc& d) { return Added(d, {0, 0, 0, 0, 0, 0}); }

// Lets gtest print the six counts when a comparison of two Counts fails.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << "lines " << c.lines << " polylines " << c.polylines << " circles " << c.circles
            << " marks " << c.marks << " texts " << c.texts << " hatches " << c.hatches;
}

// A linear dimension from (0,0) to (10,0) with both arrowheads of one kind,
// extension lines shown and a value text.
tagFIGDIM Dim(tv::CDrawDoc& doc, int arrowKind, int layer = 0) {
  tagFIGDIM d;
  doc.FillFigHead(&d.head);
  d.head.layer = static_cast<std::uint8_t>(layer);
  d.dimKind = DIM_LINEAR;
  d.dimLine = {{0, 5}, {10, 5}};
  for (int e = 0; e < 2; ++e) {
    const double x = e == 0 ? 0 : 10;
    d.endGiven[e] = d.extShown[e] = 1;
    d.endPoint[e] = {x, 0};
    d.extLine[e] = {{x, 1}, {x, 6}};
    d.arrowSet[e] = 1;
    d.arrowKind[e] = static_cast<std::uint8_t>(arrowKind);
    d.arrowDir[e] = DIM_ARROW_INSIDE;
    d.arrowPos[e] = {x, 5};
    d.arrowSize[e] = 2;
    // Outline and circles are both filled in whatever the kind, so arrowKind alone decides which
    // of them turns into primitives.
    d.outlineCount[e] = 3;
    // s points from each end towards the middle: the two back corners lie at x 2 for end 0 and at
    // x 8 for end 1, with the tip on the end itself.
    const double s = e == 0 ? 1 : -1;
    d.arrowOutline[e][0] = {x + s * 2, 5.5};
    d.arrowOutline[e][1] = {x, 5};
    d.arrowOutline[e][2] = {x + s * 2, 4.5};
    d.arrowCircles[e][0] = {x, 5, 0.5, 0, 360};
    d.arrowCircles[e][1] = {x, 5, 0.25, 0, 360};
  }
  d.textKind = DIM_TEXT_COMPOSED;
  d.text.text = std::string("10");
  d.text.pos = {5, 6};
  return d;
}

TEST(ExportPrimitives, ArrowheadKindsGiveTheirPrimitives) {
  struct Case {
    int kind;
    int option;
    Counts added;  // dimension line, 2 extension lines, 2 arrowheads, the text
  };
  // The 3 in each row is the dimension line and two extension lines. An outline of three points
  // gives one polyline with 2 segments, so two arrowheads make 3 + 4 lines and 2 polylines. Kind
  // 10 gives the same four lines without polylines, kinds 6 and 7 use one circle an end and kind
  // 11 both, and option 1 turns kinds 5 and 9 into a hatch an end.
  const Case cases[] = {
      {1, 0, {3, 0, 0, 2, 1, 0}},     {2, 0, {3 + 4, 2, 0, 0, 1, 0}},
      {5, 0, {3 + 4, 2, 0, 0, 1, 0}}, {5, 1, {3, 0, 0, 0, 1, 2}},
      {9, 1, {3, 0, 0, 0, 1, 2}},     {4, 2, {3 + 4, 2, 0, 0, 1, 0}},
      {6, 0, {3, 0, 2, 0, 1, 0}},     {7, 2, {3, 0, 2, 0, 1, 0}},
      {11, 0, {3, 0, 4, 0, 1, 0}},    {10, 0, {3 + 4, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " option " << c.option);
    tv::CDrawDoc doc;
    const tagFIGDIM d = Dim(doc, c.kind);
    ASSERT_GE(doc.AppendDim(&d, false), 0);
    const Counts before = Now(doc);
    tv::EntityCheckpoint cp(doc);
    // Mode 0 with no extra kinds, so the added counts depend on the arrowhead kind and the option
    // alone.
    ASSERT_TRUE(tv::AddExportPrimitives(cp, 0, 0, c.option));
    EXPECT_EQ(Added(doc, before), c.added);
  }
}

TEST(ExportPrimitives, FilledArrowheadsAreMarkedOnlyForOptionTwo) {
  struct Case {
    int kind;
    int option;
    bool negative;
  };
  // The table of the previous test gives polylines for kind 4 and circles for kind 7, so both ways
  // of marking are covered. Both have a row with option 0 that must stay unmarked, and kinds 2 and
  // 6 stay unmarked even with option 2.
  const Case cases[] = {{4, 2, true}, {8, 2, true},  {4, 0, false}, {2, 2, false},
                        {7, 2, true}, {7, 0, false}, {6, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " option " << c.option);
    tv::CDrawDoc doc;
    const tagFIGDIM d = Dim(doc, c.kind);
    doc.AppendDim(&d, false);
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::AddExportPrimitives(cp, 0, 0, c.option));
    bool negative = false;
    // The mark is a sign: a point count below zero on a polyline, a radius below zero on a circle.
    for (int i = 0; i < doc.m_Polylines.Size(); ++i) negative |= doc.m_Polylines[i].nPoints < 0;
    for (int i = 0; i < doc.m_Circles.Size(); ++i) negative |= doc.m_Circles[i].circ.r < 0;
    EXPECT_EQ(negative, c.negative);
  }
}

TEST(ExportPrimitives, DotArrowheadsAreMarkersTwoAndAHalfTimesTheirSize) {
  tv::CDrawDoc doc;
  tagFIGDIM d = Dim(doc, 1);
  // Colour and line type are set apart from each other, so the checks below can tell that the
  // primitives took them from the dimension.
  d.head.color = 5;
  d.head.lineType = 3;
  doc.AppendDim(&d, false);
  tv::EntityCheckpoint cp(doc);
  ASSERT_TRUE(tv::AddExportPrimitives(cp, 0, 0, 0));
  ASSERT_EQ(doc.m_Marks.Size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(doc.m_Marks[i].kind, MARK_DOT);
    // Dim sets arrowSize to 2, and 2 * 2.5 = 5.
    EXPECT_DOUBLE_EQ(doc.m_Marks[i].size, 5.0);
    EXPECT_EQ(doc.m_Marks[i].head.color, 5);
  }
  // End 2 first.
  EXPECT_DOUBLE_EQ(doc.m_Marks[0].pos.x, 10);
  EXPECT_DOUBLE_EQ(doc.m_Marks[1].pos.x, 0);
  for (int i = 0; i < doc.m_Lines.Size(); ++i) EXPECT_EQ(doc.m_Lines[i].head.lineType, 3);
  EXPECT_EQ(doc.m_Texts[0].attr.lineSpacing, -1);
}

TEST(ExportPrimitives, ALineAlreadyAddedOnTheLayerIsNotAddedAgain) {
  struct Case {
    int secondLayer;
    int lines;
  };
  // Two equal dimensions: on one layer their lines are added once.
  const Case cases[] = {{0, 3}, {1, 6}};
  for (const Case& c : cases) {
    tv::CDrawDoc doc;
    // The two dimensions differ in nothing but the layer. On layer 0 the second one's three lines
    // equal those already added and are dropped, leaving 3; on layer 1 they count as new, giving 3
    // + 3 = 6.
    tagFIGDIM a = Dim(doc, 1, 0), b = Dim(doc, 1, c.secondLayer);
    doc.AppendDim(&a, false);
    doc.AppendDim(&b, false);
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::AddExportPrimitives(cp, 0, 0, 0));
    EXPECT_EQ(doc.m_Lines.Size(), c.lines) << "layer " << c.secondLayer;
  }
}

TEST(ExportPrimitives, TheModeChoosesTheSourcesAndGroupsThem) {
  struct Case {
    int mode;
    int dimsExported;  // of one shown and one hidden
    bool grouped;
  };
  // Mode 1 leaves out the dimension on the hidden layer, 0 takes both, and -1 takes both and also
  // puts the primitives of each one into a group.
  const Case cases[] = {{1, 1, false}, {0, 2, false}, {-1, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    tv::CDrawDoc doc;
    tagFIGDIM shown = Dim(doc, 1, 0), hidden = Dim(doc, 1, 1);
    hidden.dimLine = {{0, 50}, {10, 50}};
    doc.AppendDim(&shown, false);
    doc.AppendDim(&hidden, false);
    doc.m_Layers[1].shown = 0;
    const int groups = doc.m_Groups.Size();
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::AddExportPrimitives(cp, c.mode, 0, 0));
    // Kind 1 gives two markers a dimension, so the marker count tells how many sources took part:
    // 2 for mode 1, 4 for modes 0 and -1.
    EXPECT_EQ(doc.m_Marks.Size(), 2 * c.dimsExported);
    // The source records stay out of the groups even in mode -1; the link is set on the added
    // primitives.
    EXPECT_EQ(doc.m_Dims[0].head.link, 0);
    EXPECT_EQ(doc.m_Dims[1].head.link, 0);
    if (c.grouped) {
      // One new group for each of the two dimensions.
      ASSERT_EQ(doc.m_Groups.Size(), groups + 2);
      // link holds the number of the group, counted from 1, and 0 means no group.
      const int g = doc.m_Marks[0].head.link;
      EXPECT_GE(g, 1);
      // The new group holds only the primitives of its source.
      EXPECT_EQ(doc.GetGroupByNumber(g)->memberKinds.size(), 3u + 2u + 1u);
    } else {
      EXPECT_EQ(doc.m_Groups.Size(), groups);
      EXPECT_EQ(doc.m_Marks[0].head.link, 0);
    }
  }
}

TEST(ExportPrimitives, LeadersBalloonsEllipsesAndCurves) {
  tv::CDrawDoc doc;
  tagFIGLEADER ld;
  doc.FillFigHead(&ld.head);
  ld.vertices = {{0, 0}, {5, 5}, {10, 5}};
  ld.vertexCount = 3;
  ld.arrowKind = 1;
  ld.arrowSize = 1;
  ld.hasText = 1;
  ld.text.text = std::string("A");
  doc.m_Leaders.Append(ld);
  tagFIGBALLOON bl;
  // Assigning through the base type copies just the leader part into the balloon: head, vertices,
  // arrowhead and text. The lines after it switch the text and arrowhead off and add the circle.
  static_cast<tagFIGLEADER&>(bl) = ld;
  bl.hasText = 0;
  bl.arrowKind = 0;
  bl.balloon = {20, 10, 4, 0, 360};
  doc.m_Balloons.Append(bl);
  tagFIGCURVE cv;
  CurveInitRecord(&cv);
  doc.FillFigHead(&cv.head);
  // Four computed points make a polyline of 3 segments, the 4 + 3 lines and third polyline of the
  // second row below.
  cv.computed = {{0, 0}, {5, 5}, {10, 0}, {15, 5}};
  cv.nComputed = 4;
  doc.m_Curves.Append(cv);

  struct Case {
    unsigned kinds;
    Counts added;
  };
  const Case cases[] = {
      // leader: polyline (2 segments), marker, text; balloon: circle, polyline
      {0, {4, 2, 1, 1, 1, 0}},
      {tv::EXPORT_CURVES, {4 + 3, 3, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    const Counts before = Now(doc);
    // The checkpoint ends with each turn of the loop, so the second row starts again from the
    // three source records and not from the primitives of the first.
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::AddExportPrimitives(cp, 0, c.kinds, 0));
    EXPECT_EQ(Added(doc, before), c.added) << "kinds " << c.kinds;
  }
  // The SXF route: only the balloon has no arrowhead.
  const Counts before = Now(doc);
  tv::EntityCheckpoint cp(doc);
  ASSERT_TRUE(tv::AddSxfLeaderPrimitives(cp, false));
  EXPECT_EQ(Added(doc, before), (Counts{2, 1, 1, 0, 0, 0}));
}

// Appends three edges and a hatch that refers to them by first index and count. The edges
// therefore have to be added one after the other, before the hatch, with nothing in between.
int Hatch(tv::CDrawDoc& doc, int pattern, int refMode) {
  const int first = doc.AppendHatchEdgeAt(0, 1, 0, 0);
  doc.AppendHatchEdgeAt(0, 1, 10, 0);
  doc.AppendHatchEdgeAt(0, 0, 10, 10);
  tagFIGHATCH h;
  doc.FillFigHead(&h.head);
  h.pattern = static_cast<std::uint8_t>(pattern);
  h.refMode = static_cast<std::uint8_t>(refMode);
  h.firstEdge = first;
  h.edgeCount = 3;
  return doc.AppendHatch(&h);
}

TEST(ExportPrimitives, HatchLinesCarryTheNumberOfTheirHatch) {
  tv::CDrawDoc doc;
  Hatch(doc, 1, 0);  // two lines
  Hatch(doc, 1, 0);  // no line: state 0, its number used again
  Hatch(doc, HATCH_SOLID, 0);  // a solid fill is no source
  Hatch(doc, 2, 1);  // one line
  tv::ExportHooks hooks;
  // Stands in for the building of hatch lines: by index, hatch 0 gets two, hatch 3 gets one and
  // the others none. Returning true with an empty list means there was nothing to draw, which is
  // not a failure.
  hooks.hatchLines = [](tv::CDrawDoc&, int i, std::vector<tagBLINE>* out) {
    const int n = i == 0 ? 2 : (i == 3 ? 1 : 0);
    for (int k = 0; k < n; ++k) out->push_back({{0, double(k)}, {10, double(k)}});
    return true;
  };
  {
    // The inner scope ends the checkpoint before the states are looked at again below.
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::AddExportPrimitives(cp, 0, tv::EXPORT_HATCHES, 0, hooks));
    ASSERT_EQ(doc.m_Lines.Size(), 3);
    // A line's state is the number of its hatch. Hatch 0 takes 1 and gives it to both its lines;
    // hatch 1 has no line and gets 0, so it uses up no number and hatch 3 takes 2.
    EXPECT_EQ(doc.m_Lines[0].head.state, 1);
    EXPECT_EQ(doc.m_Lines[1].head.state, 1);
    EXPECT_EQ(doc.m_Lines[2].head.state, 2);
    EXPECT_EQ(doc.m_Hatches[0].head.state, 1);
    EXPECT_EQ(doc.m_Hatches[1].head.state, 0);
    EXPECT_EQ(doc.m_Hatches[3].head.state, 2);
  }
  // The numbers were the writer's only.
  for (int i = 0; i < doc.m_Hatches.Size(); ++i) EXPECT_EQ(doc.m_Hatches[i].head.state, 1);
  EXPECT_EQ(doc.m_Lines.Size(), 0);

  // The older layout decomposes only hatches with a reference mode.
  tv::EntityCheckpoint cp(doc);
  ASSERT_TRUE(tv::AddHatchPrimitives(cp, -1, hooks));
  // Only hatch 3 was made with refMode 1, and the hook gives it one line. Taking hatch 0 as well
  // would make 3.
  EXPECT_EQ(doc.m_Lines.Size(), 1);
  // An outline that cannot be built fails.
  hooks.hatchLines = [](tv::CDrawDoc&, int, std::vector<tagBLINE>*) { return false; };
  EXPECT_FALSE(tv::AddHatchPrimitives(cp, 0, hooks));
}

TEST(ExportPrimitives, OlderLayoutPreparationIsRolledBack) {
  tv::CDrawDoc doc;
  // A polyline with a zero-length segment.
  const tagBPOINT pts[] = {{0, 0}, {5, 0}, {5, 0}, {5, 5}};
  tagFIGPOLY pl;
  FigInitPolyline(&pl);
  doc.FillFigHead(&pl.head);
  const int p = doc.AppendPolyline(4, &pl, pts);
  doc.ExplodePolyline(p);
  tagFIGELLIPSE e;
  doc.FillFigHead(&e.head);
  e.arc = {0, 0, 10, 0, 360};
  e.ratio = 0.5;
  doc.AppendEllipse(&e, true);
  // Read after the explode, so whatever that left in the store belongs to the drawing that must
  // come back.
  const int lines = doc.m_Lines.Size();
  {
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::DecomposeForOlderFormat(cp));
    EXPECT_GT(doc.m_Polylines.Size(), 1);
    // Equal counts mean that no dead line record is left in the store while the drawing is
    // prepared.
    EXPECT_EQ(doc.m_Lines.live, doc.m_Lines.Size());
  }
  EXPECT_EQ(doc.m_Lines.Size(), lines);
  EXPECT_EQ(doc.m_Polylines.Size(), 1);
  // A record can stay in its store with a negative state, which Size() does not show, so the
  // polyline being in use again needs its own check.
  EXPECT_GE(doc.m_Polylines[p].head.state, 0);
}

TEST(ExportPrimitives, AGroupedPolylineIsOneMemberWithItsSegmentsInTheGroup) {
  tv::CDrawDoc doc;
  const tagFIGDIM d = Dim(doc, 2);  // arrowheads as polylines of two segments
  doc.AppendDim(&d, false);
  tv::EntityCheckpoint cp(doc);
  ASSERT_TRUE(tv::AddExportPrimitives(cp, -1, 0, 0));
  ASSERT_EQ(doc.m_Polylines.Size(), 2);
  const int g = doc.m_Polylines[0].head.link;
  ASSERT_GE(g, 1);
  const tagFIGGROUP& group = *doc.GetGroupByNumber(g);
  int polylines = 0, lines = 0, texts = 0;
  // Kinds and indexes run in parallel, and an index counts within the store of its kind.
  for (std::size_t m = 0; m < group.memberKinds.size(); ++m) {
    const int kind = group.memberKinds[m], index = group.memberIndexes[m];
    if (kind == FIG_POLYLINE) ++polylines;
    if (kind == FIG_LINE) {
      ++lines;
      // Line numbers from kSegmentBase up stand for polyline segments. One of them here would list
      // a segment as a member beside the polyline that owns it.
      EXPECT_LT(index, tv::CDrawDoc::kSegmentBase) << "member line " << index;
    }
    if (kind == FIG_TEXT) ++texts;
  }
  // The dimension line, two extension lines, two arrowheads and the text.
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(polylines, 2);
  EXPECT_EQ(texts, 1);
  // The segments carry the group and the partial drawing of their polyline.
  for (int p = 0; p < 2; ++p) {
    int first = 0, end = 0;
    // The range is half open and holds line numbers, so the segments are read through DocLines and
    // not from m_Lines.
    ASSERT_TRUE(doc.SegmentRange(&doc.m_Polylines[p], &first, &end));
    for (int s = first; s < end; ++s) {
      EXPECT_EQ(tv::DocLines(doc)[s].head.link, g);
      EXPECT_EQ(tv::DocLines(doc)[s].head.subfig, doc.m_Polylines[p].head.subfig);
    }
  }
}

TEST(ExportPrimitives, AWriterThatThrowsLeavesNoPrimitive) {
  tv::CDrawDoc doc;
  const tagFIGDIM d = Dim(doc, 5);
  doc.AppendDim(&d, false);
  const Counts before = Now(doc);
  try {
    tv::EntityCheckpoint cp(doc);
    // Kind 5 with option 1 gives hatches and mode -1 makes a group, so the rollback has lines, a
    // text, hatches and a group to take away.
    ASSERT_TRUE(tv::AddExportPrimitives(cp, -1, tv::EXPORT_HATCHES, 1));
    // Without this, the comparison after the throw would also hold if nothing had been added.
    ASSERT_NE(Now(doc), before);
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Now(doc), before);
  // Counts has no field for groups, so they are checked separately.
  EXPECT_EQ(doc.m_Groups.Size(), 0);
}

}  // namespace
