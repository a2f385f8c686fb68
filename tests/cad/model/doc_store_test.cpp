// The document's stores: lookup, appends, builders, deletion, partial
// drawings, links, text-format indexes, visibility.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"

using namespace tv;

namespace {

// Starts from the FigInitLine defaults and overrides layer, partial drawing and end points. The
// layer is narrowed to a byte, so pass 0 to 255. Nothing is stored until the caller appends the
// record.
tagFIGLINE MakeLine(double x1, double y1, double x2, double y2, int layer = 0) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head.layer = static_cast<std::uint8_t>(layer);
  l.head.subfig = 0;
  l.line = tagBLINE{{x1, y1}, {x2, y2}};
  return l;
}

// The colour, line type and width (5, 2, 3) differ from one another, so a test that reads them
// back from a segment can tell which head field arrived where. Returns the index in the polyline
// store.
int AddPolyline(CDrawDoc& d, std::vector<tagBPOINT> pts, int layer = 0) {
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.head.layer = static_cast<std::uint8_t>(layer);
  p.head.subfig = 0;
  p.head.color = 5;
  p.head.lineType = 2;
  p.head.lineWidth = 3;
  // -1 means that no segments have been numbered yet; ExplodePolyline replaces it when the
  // polyline has at least one segment.
  p.firstSegment = -1;
  int i = d.AppendPolyline(static_cast<int>(pts.size()), &p, pts.data());
  EXPECT_GE(i, 0);
  return i;
}

}  // namespace

// Entry 0 has to exist from the start because figures refer to partial drawings by index, and the
// helpers above put their figures into 0.
TEST(DocStore, NewDocumentHoldsTheWholeDrawingAsPartialDrawingZero) {
  CDrawDoc d;
  ASSERT_EQ(d.m_Subfigs.Size(), 1);
  EXPECT_EQ(d.m_Subfigs[0].state, 1);
  EXPECT_EQ(d.m_Subfigs[0].coordMode, 0);
  EXPECT_EQ(d.GetSubfigName(0), "[\x97\x70\x8E\x86]");  // [用紙]
  EXPECT_EQ(d.m_nCurSubfig, 0);
  EXPECT_EQ(d.m_SxfImage.head.state, -1);  // no raster image
}

TEST(DocStore, LookupsThrowOutsideTheStoreAndOtherKindsGiveNull) {
  CDrawDoc d;
  tagFIGLINE l = MakeLine(0, 0, 1, 1);
  ASSERT_EQ(d.AppendLine(&l), 0);
  EXPECT_NO_THROW(d.GetLineAt(0));
  EXPECT_THROW(d.GetLineAt(1), std::invalid_argument);
  EXPECT_THROW(d.GetLineAt(-1), std::invalid_argument);
  // The circle store is still empty, so the index fails although the kind is a valid one.
  EXPECT_THROW(d.GetFigAt(3, FIG_CIRCLE), std::invalid_argument);
  EXPECT_EQ(d.GetFigAt(0, FIG_TEXTFORMAT), nullptr);
  EXPECT_EQ(d.GetFigAt(0, 3), nullptr);
  EXPECT_EQ(d.GetFigLayer(0, 7), 0);
  EXPECT_EQ(d.GetFigLink(0, FIG_GROUP), 0);
  tagBLINE g;
  EXPECT_EQ(d.GetLineGeometry(0, &g)->p2.x, 1);
  EXPECT_THROW(d.GetHatchEdgeLineAt(0), std::invalid_argument);
}

// A link is one signed number: 0 is no link, n > 0 names m_Groups[n - 1], and n < 0 names
// m_Parts[-n - 1]. The one-based count keeps the first entry of either store distinct from "no
// link".
TEST(DocStore, GroupAndPartLinks) {
  CDrawDoc d;
  EXPECT_EQ(d.NewGroup(), 1);
  EXPECT_EQ(d.NewGroup(), 2);
  EXPECT_EQ(d.NewPart(), 1);
  EXPECT_EQ(d.NewPart(), 2);
  // The result is the one-based part number, not the store index: the third part gives 3 and sits
  // at m_Parts[2]. A refused part gives 0 and leaves the store at three entries.
  EXPECT_EQ(d.NewNamedPart("p3", nullptr, "link"), 3);
  EXPECT_EQ(d.NewNamedPart(nullptr, nullptr, nullptr), 0);  // a part needs a name
  EXPECT_EQ(d.m_Parts.Size(), 3);

  // -3 names part entry 2; 2 names group entry 1.
  EXPECT_EQ(d.GetGroupOrPart(-3), &d.m_Parts[2]);
  EXPECT_EQ(d.GetGroupOrPart(-3)->name.view(), "p3");
  EXPECT_EQ(d.GetGroupOrPart(2), &d.m_Groups[1]);
  EXPECT_THROW(d.GetGroupOrPart(0), std::invalid_argument);
  EXPECT_THROW(d.GetGroupOrPart(3), std::invalid_argument);
  EXPECT_THROW(d.GetGroupOrPart(-4), std::invalid_argument);
  // INT32_MIN has no positive counterpart in 32 bits, so a lookup that simply negated the link to
  // get an index would overflow. It has to be refused like other links out of range.
  EXPECT_THROW(d.GetGroupOrPart(INT32_MIN), std::invalid_argument);

  struct Case {
    int link;
    int result;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {-1, 1}, {-3, 1}, {-4, 0}, {INT32_MIN, 0}};
  // The used-item pass first sets the chosen stores to -1, then MarkLinkUsed sets the named entry
  // back to 1. Link 0 also returns 1, as there is nothing to find. With two groups and three
  // parts, 3 and -4 return 0.
  d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
  for (const Case& c : cases) EXPECT_EQ(d.MarkLinkUsed(c.link), c.result) << c.link;
  EXPECT_EQ(d.m_Groups[0].state, 1);
  EXPECT_EQ(d.m_Parts[1].state, -1);  // -2 was never marked
  // Only the part marks are cleared this time; the group marked in the loop has to keep its state.
  d.ResetGroupPartMarks(FIG_PART);
  EXPECT_EQ(d.m_Groups[0].state, 1);
  EXPECT_EQ(d.m_Parts[0].state, -1);
  tagFIGGROUP dummy;
  // Link 0 hands back the caller's own record, so the caller gets a usable pointer without a group
  // or part. Link -1 returns the first part and revives it, after the reset above had set it to
  // -1.
  EXPECT_EQ(d.SetLinkLive(&dummy, 0), &dummy);
  EXPECT_EQ(d.SetLinkLive(&dummy, -1), &d.m_Parts[0]);
  EXPECT_EQ(d.m_Parts[0].state, 1);
}

TEST(DocStore, TextFormatIndexValidation) {
  CDrawDoc d;
  d.FreeTextFormats();  // without the standard formats
  tagTEXTFORMAT f;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(d.AppendTextFormat(&f), i);
  EXPECT_EQ(d.m_TextFormats[1].state, 1);
  // A format in the middle keeps its slot, because texts hold format indexes and removing the slot
  // would shift the later ones. The result is 0 for marked and 1 for removed.
  EXPECT_EQ(d.DeleteTextFormat(1), 0);  // only marked
  EXPECT_EQ(d.m_TextFormats.Size(), 3);
  // An index that names no live format falls back to 0: here 1 is deleted, 3 equals the store
  // size, and 300 and -1 are out of range. Only 0 and 2 pass unchanged.
  struct Case {
    int in, out;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 0}, {300, 0}, {-1, 0}};
  for (const Case& c : cases) {
    int idx = c.in;
    d.ValidateTextFormatIndex(&idx);
    EXPECT_EQ(idx, c.out) << c.in;
  }
  EXPECT_EQ(d.DeleteTextFormat(2), 1);  // the last slot is removed
  EXPECT_EQ(d.m_TextFormats.Size(), 2);
  // The used count covers slots, not live formats: slot 0 is live and slot 1 is deleted, yet the
  // count is 2.
  EXPECT_EQ(d.m_TextFormats.used, 2);
  d.TruncateTextFormats(1);
  EXPECT_EQ(d.m_TextFormats.used, 1);
  d.FreeTextFormats();
  EXPECT_EQ(d.m_TextFormats.used, 0);
}

TEST(DocStore, PartialDrawingsDeleteAndNames) {
  CDrawDoc d;
  d.m_dCurScale = 1.0;
  // At scale 1 no partial drawing is made, and -1 reports that no index was given out.
  EXPECT_EQ(d.AppendScaleSubfig(true), -1);  // nothing at scale 1
  EXPECT_EQ(d.m_Subfigs.Size(), 1);
  d.m_dCurScale = 50;
  int a = d.AppendScaleSubfig(true);
  ASSERT_EQ(a, 1);
  EXPECT_EQ(std::string(d.m_Subfigs[1].name),
            "\x95\x94\x95\xaa\x90\x7d"
            "1");  // 部分図1
  EXPECT_EQ(d.m_Subfigs[1].scale, 50);
  EXPECT_EQ(d.m_Subfigs[1].originX, 0);
  EXPECT_EQ(d.m_Subfigs[1].coordMode, 1);
  EXPECT_EQ(d.m_nCurSubfig, 1);
  ASSERT_EQ(d.AppendNamedSubfig("B"), 2);
  ASSERT_EQ(d.AppendNamedSubfig("C"), 3);
  EXPECT_EQ(d.DeleteSubfig(2), 0);  // marked, kept
  EXPECT_EQ(d.m_Subfigs.Size(), 4);
  // The deleted index is proposed, the append still adds at the end.
  EXPECT_EQ(d.MakeSubfigName(),
            "\x95\x94\x95\xaa\x90\x7d"
            "2");
  // Names and indexes are separate: the proposed name reuses the deleted number 2, but the new
  // entry gets index 4, behind entries 0 to 3.
  EXPECT_EQ(d.AppendScaleSubfig(false), 4);
  EXPECT_EQ(d.DeleteSubfig(4), 1);  // the last slot is removed
  EXPECT_EQ(d.m_Subfigs.Size(), 4);
  // The live count is brought up to date by this call. Of the four slots, 0, 1 and 3 are live and
  // 2 is only marked, which gives 3.
  d.CountSubfigs();
  EXPECT_EQ(d.m_Subfigs.live, 3);
}

TEST(DocStore, PolylineExplodesIntoConsecutiveOwnedLines) {
  CDrawDoc d;
  tagFIGLINE free = MakeLine(0, 0, 5, 5);
  d.AppendLine(&free);
  d.NewGroup();
  int p = AddPolyline(d, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  d.m_Polylines[p].head.link = 1;
  ASSERT_EQ(d.ExplodePolyline(p), 1);
  const tagFIGPOLY& poly = d.m_Polylines[p];
  ASSERT_GE(poly.firstSegment, 0);
  // The segments are served from the polyline: the line store keeps the
  // free line only.
  EXPECT_EQ(d.m_Lines.Size(), 1);
  // The view reads the document at each call, so it stays valid as the drawing changes. Its total
  // is the one stored line plus the three segments between four points; the outline is not closed
  // by a fourth.
  const DocLines lines(d);
  EXPECT_EQ(lines.Total(), 4);
  for (int i = 0; i < 3; ++i) {
    // Segment numbers run on without a gap from firstSegment, so segment i joins points i and i +
    // 1.
    const int n = poly.firstSegment + i;
    ASSERT_TRUE(lines.Has(n));
    const LineView l = lines[n];
    EXPECT_EQ(l.owner, p);
    EXPECT_EQ(l.Segment(), i);
    EXPECT_EQ(l.head.color, 5);
    EXPECT_EQ(l.head.lineType, 2);
    EXPECT_EQ(l.head.lineWidth, 3);
    EXPECT_EQ(l.head.link, 1);
    EXPECT_EQ(l.line.p1.x, poly.points[static_cast<std::size_t>(i)].x);
    EXPECT_EQ(l.line.p2.y, poly.points[static_cast<std::size_t>(i) + 1].y);
  }
  EXPECT_FALSE(lines.Has(poly.firstSegment + 3));
  // A single point makes no segment. The explode still succeeds, but the polyline gets no line
  // numbers and the total stays at 4.
  int one = AddPolyline(d, {{1, 1}});
  ASSERT_EQ(d.ExplodePolyline(one), 1);
  EXPECT_EQ(d.m_Polylines[one].firstSegment, -1);
  EXPECT_EQ(lines.Total(), 4);
  EXPECT_THROW(d.ExplodePolyline(9), std::invalid_argument);
}

TEST(DocStore, SegmentsFollowTheirPolylinesHeadUntilItIsTakenApart) {
  CDrawDoc d;
  d.NewGroup();
  const int p = AddPolyline(d, {{0, 0}, {10, 0}, {10, 10}});
  ASSERT_EQ(d.ExplodePolyline(p), 1);
  // This refers to the stored head itself. The changes come after the explode and must still reach
  // the segments, which shows that they take their head from the polyline when read and not from a
  // copy made by the explode.
  tagFIGHEAD& h = d.m_Polylines[p].head;
  h.layer = 9;
  h.subfig = 2;
  h.link = 1;
  h.color = 7;
  h.lineType = 4;
  h.lineWidth = 6;
  const DocLines lines(d);
  int n = 0;
  lines.ForEachSegmentOf(p, [&](const LineView& s) {
    ++n;
    EXPECT_EQ(s.head.layer, 9);
    EXPECT_EQ(s.head.subfig, 2);
    EXPECT_EQ(s.head.link, 1);
    EXPECT_EQ(s.head.color, 7);
    EXPECT_EQ(s.head.lineType, 4);
    EXPECT_EQ(s.head.lineWidth, 6);
    EXPECT_EQ(s.head.state, h.state);
  });
  EXPECT_EQ(n, 2);
  // Taken apart, its lines are free and keep the head they were made with.
  d.SetPolylineState(p, -1);
  // This change to the dead polyline must not reach the freed lines. They became records of their
  // own in the line store, live and without an owner, and so stay on layer 9.
  h.layer = 11;
  ASSERT_EQ(d.m_Lines.Size(), 2);
  for (int i = 0; i < d.m_Lines.Size(); ++i) {
    EXPECT_EQ(lines[i].head.layer, 9) << i;
    EXPECT_EQ(lines[i].head.state, 1) << i;
    EXPECT_EQ(lines.OwnerOf(i), -1) << i;
  }
}

TEST(DocStore, PolylineFromTheVertexWorkList) {
  CDrawDoc d;
  d.m_nCurLayer = 17;
  d.m_VertexWork = {{0, 0}, {1, 0}, {1, 1}};
  // A count of 0 with null pointers takes all points from the vertex work list and the head from
  // the current settings, hence layer 17.
  int i = d.AppendPolyline(0, nullptr, nullptr);
  ASSERT_EQ(i, 0);
  EXPECT_EQ(d.m_Polylines[0].nPoints, 3);
  EXPECT_EQ(d.m_Polylines[0].firstSegment, -1);
  EXPECT_EQ(d.m_Polylines[0].head.layer, 17);
  EXPECT_TRUE(d.m_Polylines[0].stretchFlags.empty());
  // More points than the work list holds are refused.
  EXPECT_EQ(d.AppendPolyline(5, nullptr, nullptr), -1);
}

TEST(DocStore, HatchOverEdgesRefusesEqualConsecutivePoints) {
  CDrawDoc d;
  d.AppendHatchEdgeAt(0, 1, 0, 0);
  d.AppendHatchEdgeAt(0, 1, 10, 0);
  d.AppendHatchEdgeAt(0, 1, 10, 0.0005);  // equal to the previous within 0.001
  d.AppendHatchEdgeAt(0, 1, 0, 0);
  // One close pair inside the range is enough to refuse the hatch: elements 1 and 2 lie only
  // 0.0005 apart.
  EXPECT_EQ(d.AppendHatchFromEdges(0, 4, 0), -1);
  EXPECT_EQ(d.m_Hatches.Size(), 0);
  EXPECT_EQ(d.AppendHatchFromEdges(2, 5, 0), -1);  // beyond the outline store
  EXPECT_EQ(d.AppendHatchFromEdges(0, 0, 0), -1);
  // The refusals above left the outline elements in place, so the first two, which are 10 apart,
  // can still carry a hatch. The third argument becomes its link.
  int h = d.AppendHatchFromEdges(0, 2, 3);
  ASSERT_EQ(h, 0);
  EXPECT_EQ(d.m_Hatches[0].firstEdge, 0);
  EXPECT_EQ(d.m_Hatches[0].edgeCount, 2);
  EXPECT_EQ(d.m_Hatches[0].head.link, 3);
  EXPECT_EQ(d.m_Hatches[0].refMode, 0);
  EXPECT_EQ(d.m_Hatches[0].ref.x, 0);
}

TEST(DocStore, HatchOutlinesOfCirclesAndArcs) {
  CDrawDoc d;
  struct Case {
    double inner;
    tagBCIRC c;
    std::vector<int> kinds;
    std::vector<int> flags;
  } cases[] = {
      {0, {0, 0, 10, 0, 360}, {0, 2, 0}, {1, 1, 1}},
      {4, {0, 0, 10, 0, 360}, {0, 2, 0, 0, 2, 0, 0}, {1, 1, 0, 1, 1, 0, 1}},
      {0, {0, 0, 10, 0, 90}, {0, 0, 1, 0, 0}, {1, 1, 1, 1, 1}},
      {4, {0, 0, 10, 0, 90}, {0, 1, 0, 0, 2, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Hatches own consecutive runs in one shared outline store, so each new run has to begin at
    // the size the store had before the call. The runs here begin at 0, 3, 10 and 15.
    int first = d.m_HatchEdges.Size();
    int h = d.AppendHatchForCircle(c.inner, &c.c);
    ASSERT_GE(h, 0);
    ASSERT_EQ(d.m_Hatches[h].firstEdge, first);
    ASSERT_EQ(d.m_Hatches[h].edgeCount, static_cast<int>(c.kinds.size()));
    for (std::size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(d.m_HatchEdges[first + static_cast<int>(i)].kind, c.kinds[i]) << i;
      EXPECT_EQ(d.m_HatchEdges[first + static_cast<int>(i)].edge, c.flags[i]) << i;
    }
  }
  // Ring segment: end' sits on the inner arc at the end angle.
  const tagHATCHEDGE& e3 = d.m_HatchEdges[d.m_Hatches[3].firstEdge + 3];
  // With inner radius 4 and end angle 90 the point is (4 cos 90, 4 sin 90) = (0, 4). It is
  // computed, so it is compared with a tolerance.
  EXPECT_NEAR(e3.x, 0, 1e-9);
  EXPECT_NEAR(e3.y, 4, 1e-9);
  // A zero-radius sector repeats its centre: refused, no elements left.
  int before = d.m_HatchEdges.Size();
  tagBCIRC dot{0, 0, 0, 0, 90};
  EXPECT_EQ(d.AppendHatchForCircle(0, &dot), -1);
  EXPECT_EQ(d.m_HatchEdges.Size(), before);
}

TEST(DocStore, RemovingOutlineElementsKeepsLaterHatchesOnTheirOwn) {
  CDrawDoc d;
  tagBPOINT sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  tagBPOINT tri[3] = {{5, 5}, {6, 5}, {5, 6}};
  ASSERT_EQ(d.AppendSolidFillPolygon(sq, 4, nullptr), 0);
  ASSERT_EQ(d.AppendSolidFillPolygon(tri, 3, nullptr), 1);
  EXPECT_EQ(d.m_Hatches[1].firstEdge, 4);
  EXPECT_EQ(d.m_Hatches[1].pattern, HATCH_SOLID);
  // Removing the four elements of the square moves the triangle's run from 4 down to 0. The hatch
  // record has to be moved with it, or it would point past the three elements left.
  d.RemoveHatchEdges(4, 0);
  EXPECT_EQ(d.m_HatchEdges.Size(), 3);
  EXPECT_EQ(d.m_Hatches[1].firstEdge, 0);
  EXPECT_EQ(d.m_HatchEdges[d.m_Hatches[1].firstEdge].x, 5);
  // The last hatch takes its outline elements with it. The square's record is still in the store,
  // but its elements went in the step before.
  d.RemoveLastHatch();
  EXPECT_EQ(d.m_Hatches.Size(), 1);
  EXPECT_EQ(d.m_HatchEdges.Size(), 0);
}

TEST(DocStore, AppendsTakeOverHeapParts) {
  CDrawDoc d;
  tagTEXTFORMAT f;
  f.height = 5;
  f.width = 4;
  f.spacing = 1;
  // The ten standard formats come first, so the index is taken from the append and not assumed to
  // be 0.
  const int format = d.AppendTextFormat(&f);
  tagFIGTEXT t;
  FigInitText(&t);
  t.attr.format = static_cast<std::uint8_t>(format);
  int i = d.AppendText("AB\x82\xa0", &t);  // two half-width, one full-width
  ASSERT_EQ(i, 0);
  EXPECT_EQ(d.m_Texts[0].attr.text.view(), "AB\x82\xa0");
  // Half-width characters count half the format width: 2 x 2 + 4 for the characters plus two gaps
  // of 1 between three characters gives 10. The string has four bytes, so counting bytes would
  // give a wrong width.
  EXPECT_DOUBLE_EQ(d.m_Texts[0].attr.width, 2 * 2.0 + 4.0 + 2 * 1.0);
  tagBPOINT pos{3, 4};
  // The link is stored as given: no group has been made in this document, yet 2 is kept.
  int j = d.AppendTextAt(0, "x\r\ny", 30, 2, &pos);
  ASSERT_EQ(j, 1);
  EXPECT_EQ(d.m_Texts[1].attr.angle, 30);
  EXPECT_EQ(d.m_Texts[1].head.link, 2);
  EXPECT_EQ(d.m_Texts[1].attr.lineSpacing, d.Settings().lineSpacing);

  tagFIGDIM dim;
  FigInitDim(&dim);
  dim.value = "12";
  dim.prefix = "R";
  // With this kind the shown text is put together from the prefix and the value when the dimension
  // is appended, so "R" and "12" give "R12".
  dim.textKind = DIM_TEXT_COMPOSED;
  ASSERT_EQ(d.AppendDim(&dim, true), 0);
  EXPECT_EQ(d.m_Dims[0].text.text.view(), "R12");

  tagFIGLEADER lead;
  lead.vertexCount = 2;
  lead.vertices = {{0, 0}, {1, 1}};
  // The marks are filled in only to see that the stored leader does not keep them.
  lead.vertexMarks = {1, 1};
  ASSERT_EQ(d.AppendLeader("note", &lead, true), 0);
  EXPECT_TRUE(d.m_Leaders[0].vertexMarks.empty());
  EXPECT_EQ(d.m_Leaders[0].text.text.view(), "note");

  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = tagBCIRC{0, 0, 100, 0, 360};
  e.ratio = 0.5;
  ASSERT_EQ(d.AppendEllipse(&e, true), 0);
  EXPECT_GT(d.m_Ellipses[0].nPoints, 2);
  tagFIGELLIPSE flat;
  FigInitEllipse(&flat);
  // A radius of 0 leaves no outline to compute, so the append is refused and the store keeps its
  // single ellipse.
  flat.arc = tagBCIRC{0, 0, 0, 0, 360};
  EXPECT_EQ(d.AppendEllipse(&flat, true), -1);
  EXPECT_EQ(d.m_Ellipses.Size(), 1);

  tagBPOINT pt{1, 2};
  ASSERT_EQ(d.AppendMarkGeom(&pt, 0), 0);
  EXPECT_EQ(d.m_Marks[0].kind, d.Settings().markerKind);
  EXPECT_NEAR(MarkGetOutline(&d.m_Marks[0]).circle.cx, 1, 1e-12);
}

TEST(DocStore, DeleteAllFigsKeepsPartialDrawingsScaleAreasAndFormats) {
  CDrawDoc d;
  tagFIGLINE l = MakeLine(0, 0, 1, 1);
  d.AppendLine(&l);
  AddPolyline(d, {{0, 0}, {1, 1}});
  d.NewGroup();
  d.NewPart();
  d.AppendNamedSubfig("x");
  tagSCALEAREA sa;
  d.AppendScaleArea(&sa);
  tagTEXTFORMAT f;
  d.AppendTextFormat(&f);
  // The raster image is a single record and not a store, so deletion shows as state -1 rather than
  // as a smaller size. It is set live first so that the reset can be seen.
  d.m_SxfImage.head.state = 1;
  d.DeleteAllFigs(false);
  EXPECT_EQ(d.m_Lines.Size(), 0);
  EXPECT_EQ(d.m_Polylines.used, 0);
  EXPECT_EQ(d.m_Groups.Size(), 0);
  EXPECT_EQ(d.m_Parts.Size(), 0);
  EXPECT_EQ(d.m_Subfigs.Size(), 2);
  EXPECT_EQ(d.m_ScaleAreas.Size(), 1);
  EXPECT_EQ(d.m_TextFormats.Size(), 11);  // the ten standard ones and the one added
  EXPECT_EQ(d.m_SxfImage.head.state, -1);
  // With true the partial drawings go as well, entry 0 included, so the document is then emptier
  // than a new one.
  d.DeleteAllFigs(true);
  EXPECT_EQ(d.m_Subfigs.Size(), 0);
}

TEST(DocStore, PurgeMarksDegenerateEntities) {
  CDrawDoc d;
  tagFIGLINE a = MakeLine(0, 0, 0.0005, 0);
  tagFIGLINE b = MakeLine(0, 0, 1, 0);
  d.AppendLine(&a);
  d.AppendLine(&b);
  tagFIGCIRC c0, c1, c2;
  // These records are not run through an init function, so their state is set by hand; the
  // surviving circle must read 1 after the purge.
  c0.head.state = c1.head.state = c2.head.state = 1;
  c0.circ = tagBCIRC{0, 0, 0.0001, 0, 360};
  // The radius is fine here; it is the extent of the arc, 0.0002 from a start of 10, that makes it
  // degenerate.
  c1.circ = tagBCIRC{0, 0, 5, 10, 0.0002};
  c2.circ = tagBCIRC{0, 0, 5, 10, 20};
  d.AppendCircle(&c0);
  d.AppendCircle(&c1);
  d.AppendCircle(&c2);
  tagFIGCURVE cv;
  cv.head.state = 1;
  d.AppendCurve(&cv, true);
  // The purge only marks records with -1 and does not remove them, so the indexes read below are
  // still the ones from the appends. The curve goes because it has no points.
  d.PurgeDegenerateFigs();
  EXPECT_EQ(d.m_Lines[0].head.state, -1);
  EXPECT_EQ(d.m_Lines[1].head.state, 1);
  EXPECT_EQ(d.m_Circles[0].head.state, -1);
  EXPECT_EQ(d.m_Circles[1].head.state, -1);
  EXPECT_EQ(d.m_Circles[2].head.state, 1);
  EXPECT_EQ(d.m_Curves[0].head.state, -1);
}

TEST(DocStore, VisibilityAndPermission) {
  DocSettings s;
  // The document goes on reading these settings after construction, as the option changes further
  // down take effect at once. They must outlive it, which the order of declaration ensures.
  CDrawDoc d(&s);
  d.m_LayerGroups[1].shown = 0;  // layers 16..31 hidden by their group
  d.m_Layers[2].shown = 0;
  d.m_Layers[3].editable = 0;
  d.m_Layers[4].locked = 1;
  d.m_Layers[5].printed = 0;
  d.m_Layers[6].keyPlan = 0;
  d.AppendNamedSubfig("hidden");
  d.m_Subfigs[1].shown = 0;
  struct Case {
    int layer, subfig, state;
    bool visible, readable, editableLayer, printed, keyPlan;
  } cases[] = {
      {0, 0, 1, true, true, true, true, true},
      {17, 0, 1, false, false, false, false, true},
      {2, 0, 1, false, false, false, false, true},
      {3, 0, 1, true, false, false, true, true},
      {4, 0, 1, true, true, false, true, true},
      {5, 0, 1, true, true, true, false, true},
      {6, 0, 1, true, true, true, true, false},
      {0, 1, 1, false, false, true, false, true},
      {0, 0, -1, true, false, true, false, false},
      {0, 99, 1, true, true, true, true, true},  // no such partial drawing: hides nothing
  };
  // The answers are independent of one another. A layer that is not editable is visible but not
  // readable, while a locked one is readable but not editable. A hidden layer stays in the key
  // plan, and a dead record still counts as visible but is not readable, printed or in the key
  // plan.
  for (const Case& c : cases) {
    tagFIGHEAD h;
    h.layer = static_cast<std::uint8_t>(c.layer);
    h.subfig = c.subfig;
    h.state = c.state;
    SCOPED_TRACE(c.layer * 1000 + c.subfig);
    EXPECT_EQ(d.IsFigVisible(&h), c.visible);
    EXPECT_EQ(d.IsFigReadable(&h), c.readable);
    EXPECT_EQ(d.IsLayerEditable(c.layer), c.editableLayer);
    EXPECT_EQ(d.IsFigPrinted(&h), c.printed);
    EXPECT_EQ(d.IsFigInKeyPlan(&h), c.keyPlan);
  }
  // The options make shown layers readable and editable.
  s.layersShownReadable = true;
  s.layersShownEditable = true;
  EXPECT_TRUE(d.IsLayerReadable(3));
  EXPECT_TRUE(d.IsLayerEditable(3));
  EXPECT_FALSE(d.IsLayerEditable(4));  // locked stays locked
  // A number beyond the 256 layers gives false even though the option above is on.
  EXPECT_FALSE(d.IsLayerReadable(300));
  // Layer 6 has its key plan flag off but is shown; with this option the shown state decides
  // instead.
  s.keyPlanFollowsShown = true;
  tagFIGHEAD h6;
  h6.layer = 6;
  h6.state = 1;
  EXPECT_TRUE(d.IsFigInKeyPlan(&h6));
  // Printed with width: a width value of 0 is not.
  d.m_WidthMm[1] = 0.25;
  d.m_WidthMm[2] = 0;
  tagFIGHEAD w;
  w.state = 1;
  w.lineWidth = 1;
  EXPECT_TRUE(d.IsFigPrintedWithWidth(&w));
  w.lineWidth = 2;
  EXPECT_FALSE(d.IsFigPrintedWithWidth(&w));
  // A width number with no entry behind it gives false rather than an exception.
  w.lineWidth = 200;
  EXPECT_FALSE(d.IsFigPrintedWithWidth(&w));
}

TEST(DocStore, WritePartialDrawingFollowsAnEntity) {
  CDrawDoc d;
  d.AppendNamedSubfig("a");
  d.m_Subfigs[1].scale = 20;
  d.m_Subfigs[1].coordMode = 2;
  d.m_Subfigs[1].angle = 30;
  // The current partial drawing is set back to 0 explicitly, so that the first check below fails
  // and the later switch to 1 can be seen.
  d.m_nCurSubfig = 0;
  tagFIGLINE l = MakeLine(0, 0, 1, 1);
  l.head.subfig = 1;
  d.AppendLine(&l);
  l.head.subfig = 77;  // not in the store: ignored
  d.AppendLine(&l);
  EXPECT_FALSE(d.IsFigInCurrentSubfig(0, FIG_LINE));
  d.SelectFigSubfig(1, FIG_LINE);
  EXPECT_EQ(d.m_nCurSubfig, 0);
  // Following the figure makes its partial drawing current and also takes over the scale and angle
  // settings: scale 20, coordinate mode 2 as the survey convention, and a turned axis for the
  // angle of 30.
  d.SelectFigSubfig(0, FIG_LINE);
  EXPECT_EQ(d.m_nCurSubfig, 1);
  EXPECT_EQ(d.m_dCurScale, 20);
  EXPECT_EQ(d.Angles().SurveyConvention(), 1);
  EXPECT_TRUE(d.Angles().m_bAxisOn);
  EXPECT_TRUE(d.IsFigInCurrentSubfig(0, FIG_LINE));
  // A line index outside the store gives false here, where GetLineAt would throw.
  EXPECT_FALSE(d.IsFigInCurrentSubfig(5, FIG_LINE));
  EXPECT_THROW(d.SelectWritePartialDrawing(9), std::invalid_argument);
}
