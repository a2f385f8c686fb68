// Initial values, copies and frees of the records.
#include <gtest/gtest.h>

#include "cad/model/record_ops.h"

TEST(RecordInit, HeadAndEntityDefaults) {
  tagFIGLINE line;
  // Values set before the call show which fields FigInitLine resets and which it leaves alone.
  line.head.layer = 0x23;
  line.head.color = 5;
  FigInitLine(&line);
  EXPECT_EQ(line.head.state, 1);
  EXPECT_EQ(line.head.subfig, -1);
  EXPECT_EQ(line.head.link, 0);
  EXPECT_EQ(line.head.layer, 0x23);  // attribute bytes stay
  EXPECT_EQ(line.head.color, 5);

  tagFIGPOLY poly;
  // The arrays are filled first, since an init that merely set the state would pass on a fresh
  // record.
  poly.points = {{0, 0}, {1, 1}};
  poly.stretchFlags = {1, 0};
  FigInitPolyline(&poly);
  EXPECT_EQ(poly.head.state, 1);
  EXPECT_TRUE(poly.points.empty());
  EXPECT_TRUE(poly.stretchFlags.empty());

  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  EXPECT_EQ(e.head.subfig, -1);
  EXPECT_TRUE(e.points.empty());

  tagFIGTEXT t;
  t.attr.reserved = 7;
  t.attr.text = "x";
  FigInitText(&t);
  EXPECT_EQ(t.head.state, 1);
  EXPECT_EQ(t.head.subfig, -1);
  EXPECT_FALSE(t.attr.text.has_value());
  // A line spacing of -1 is the initial value for a text entity; a dimension's text starts at 0
  // instead.
  EXPECT_EQ(t.attr.lineSpacing, -1.0);
  EXPECT_EQ(t.attr.reserved, 0);

  tagFIGCURVE c;
  c.control = {{1, 2}};
  c.computed = {{1, 2}};
  CurveInitRecord(&c);
  EXPECT_EQ(c.head.state, 1);
  EXPECT_TRUE(c.control.empty());
  EXPECT_TRUE(c.computed.empty());
  EXPECT_TRUE(c.stretchFlags.empty());

  tagTEXTFORMAT f;
  FigInitState(&f);
  EXPECT_EQ(f.state, 1);
  tagHATCHEDGE edge;
  FigInitState(&edge);
  EXPECT_EQ(edge.state, 1);
}

// Unlike the other entities, a dimension comes out of its init with state 0 and subfig 0, so the
// caller has to set the state as well as the dimension line.
TEST(RecordInit, DimensionZeroesAllButItsLine) {
  tagFIGDIM d;
  d.head.state = 1;
  d.head.layer = 9;
  d.endGiven[1] = 1;
  d.arrowSize[0] = 2.5;
  d.dimKind = DIM_RADIUS;
  d.value = "12";
  d.prefix = "R";
  d.text.text = "R12";
  d.text.lineSpacing = -1;
  d.outlineCount[1] = 3;
  d.arrowCircles[1][1].r = 4;
  d.dimLine = {{1, 2}, {3, 4}};
  FigInitDim(&d);
  EXPECT_EQ(d.head.state, 0);
  EXPECT_EQ(d.head.subfig, 0);
  EXPECT_EQ(d.head.link, 0);
  EXPECT_EQ(d.head.layer, 0);
  EXPECT_EQ(d.endGiven[1], 0);
  EXPECT_EQ(d.arrowSize[0], 0.0);
  EXPECT_EQ(d.dimKind, 0);
  EXPECT_FALSE(d.value || d.prefix || d.suffix || d.text.text);
  EXPECT_EQ(d.text.lineSpacing, 0.0);
  EXPECT_EQ(d.outlineCount[1], 0);
  EXPECT_EQ(d.arrowCircles[1][1].r, 0.0);
  EXPECT_EQ(d.dimLine.p2.y, 4.0);  // left to the caller

  // The angular overload follows the same rule: textKind is zeroed, while the arc, here with sweep
  // 5, is kept.
  tagFIGANGDIM a;
  a.dimArc = {1, 2, 3, 4, 5};
  a.textKind = 1;
  FigInitDim(&a);
  EXPECT_EQ(a.textKind, 0);
  EXPECT_EQ(a.dimArc.sweep, 5.0);
}

TEST(RecordInit, GroupsPartsSubfigs) {
  tagFIGPART p;
  p.name = "n";
  p.memberKinds = {4};
  p.memberIndexes = {1};
  p.sourcePath = "/a.pt";
  FigInitPart(&p);
  EXPECT_EQ(p.state, 1);
  EXPECT_FALSE(p.name || p.linkText || p.sourcePath);
  EXPECT_TRUE(p.memberKinds.empty() && p.memberIndexes.empty());
  EXPECT_EQ(p.origin.x, 0.0);
  EXPECT_EQ(p.angle, 0.0);
  // The scales start at 1, not 0, so that a new part keeps its size.
  EXPECT_EQ(p.xScale, 1.0);
  EXPECT_EQ(p.yScale, 1.0);
  EXPECT_EQ(p.reserved, -1);

  tagSUBFIG s;
  s.used = 1;
  s.shown2 = 1;
  s.originX = 5;
  FigInitSubfig(&s);
  EXPECT_EQ(s.state, 1);
  EXPECT_EQ(s.coordMode, 1);
  EXPECT_EQ(s.shown, 1);
  // Init makes a subfigure shown but not used, and shown2 is cleared although shown is set. The
  // two flags must not be treated as one.
  EXPECT_EQ(s.used, 0);
  EXPECT_EQ(s.shown2, 0);
  EXPECT_EQ(s.layer, -1);
  EXPECT_EQ(s.scale, 1.0);
  EXPECT_EQ(s.originX, 0.0);
  EXPECT_EQ(s.name[0], 0);

  tagLAYERGROUP g;
  LayerGroupSetName(&g, "old");
  g.used = 1;
  // The scale comes from the caller. The old name and the used flag go, and the group is left
  // shown and editable.
  LayerGroupReset(&g, 50.0);
  EXPECT_EQ(g.used, 0);
  EXPECT_EQ(g.shown, 1);
  EXPECT_EQ(g.editable, 1);
  EXPECT_EQ(g.writeLayer, 0);
  EXPECT_EQ(g.scale, 50.0);
  EXPECT_STREQ(g.name, "");
}

// Each block copies a record, changes the copy and checks the original. Shared arrays or strings
// would let the change through.
TEST(RecordInit, CopiesOwnTheirArrays) {
  tagFIGPOLY a;
  FigInitPolyline(&a);
  a.nPoints = 2;
  a.points = {{0, 0}, {3, 4}};
  tagFIGPOLY b = a;
  b.points[1].x = 99;
  EXPECT_EQ(a.points[1].x, 3.0);

  tagFIGDIM d;
  FigInitDim(&d);
  d.value = "10";
  tagFIGDIM e = d;
  // Called on the copy after the plain assignment; the result 1 means success.
  ASSERT_EQ(FigDimCopyStrings(&e), 1);
  e.value = "20";
  EXPECT_EQ(d.value.view(), "10");

  tagFIGBALLOON bl;
  bl.vertexCount = 2;
  bl.vertices = {{0, 0}, {1, 0}};
  bl.vertexMarks = {1, 1};
  tagFIGBALLOON bc = bl;
  bc.vertices[0].x = 7;
  bc.vertexMarks.clear();
  EXPECT_EQ(bl.vertices[0].x, 0.0);
  EXPECT_EQ(bl.vertexMarks.size(), 2u);

  tagFIGGROUP g;
  FigInitGroup(&g);
  // The kind comes before the group and the member's index after it.
  FigGroupAddMember(FIG_LINE, &g, 3);
  tagFIGGROUP h = g;
  FigGroupAddMember(FIG_TEXT, &h, 4);
  EXPECT_EQ(g.memberKinds.size(), 1u);
}

// Every free is called twice in a row. The first call must leave the fields empty and the counts
// at 0, so that the second finds nothing to release.
TEST(RecordInit, FreesAreRepeatable) {
  tagFIGDIM d;
  FigInitDim(&d);
  ASSERT_EQ(FigDimSetStrings("10", "R", &d, "mm"), 1);
  d.textKind = 1;
  // Building the text fills text.text, so the free below has that string to drop besides the ones
  // set above.
  ASSERT_EQ(FigDimBuildText(&d), 1);
  FigFreeDim(&d);
  FigFreeDim(&d);
  EXPECT_FALSE(d.value || d.prefix || d.suffix || d.text.text);

  tagFIGCURVE c;
  CurveInitRecord(&c);
  c.nControl = 2;
  c.control = {{0, 0}, {1, 1}};
  c.nComputed = 2;
  c.computed = {{0, 0}, {1, 1}};
  CurveFreeRecord(&c);
  CurveFreeRecord(&c);
  EXPECT_EQ(c.nControl, 0);
  EXPECT_EQ(c.nComputed, 0);
  EXPECT_TRUE(c.control.empty() && c.computed.empty());

  tagFIGELLIPSE e;
  e.nPoints = 2;
  e.points = {{0, 0}, {1, 1}};
  FigFreeEllipsePoints(&e);
  FigFreeEllipsePoints(&e);
  EXPECT_EQ(e.nPoints, 0);

  tagFIGPART p;
  FigInitPart(&p);
  p.sourcePath = "x";
  p.name = "y";
  FigFreePart(&p);
  FigFreePart(&p);
  EXPECT_FALSE(p.sourcePath || p.name);

  tagFIGTEXT t;
  FigInitText(&t);
  t.attr.text = "a";
  FigFreeText(&t);
  FigFreeText(&t);
  EXPECT_FALSE(t.attr.text);
}

TEST(RecordInit, HeadAttributeCopies) {
  tagFIGHEAD src;
  src.state = 1;
  src.subfig = 3;
  src.link = -2;
  src.layer = 0x45;
  src.color = 7;
  src.lineType = 2;
  src.lineWidth = 9;

  tagFIGHEAD a;
  // The state is not an attribute: it stays 5 through the copy, and FigSameAttrs still reports a
  // match with a source whose state is 1.
  a.state = 5;
  FigAssignAttrs(&a, &src);
  EXPECT_EQ(a.state, 5);
  EXPECT_TRUE(FigSameAttrs(&a, &src));
  EXPECT_EQ(a.link, -2);
  EXPECT_EQ(a.subfig, 3);

  tagFIGHEAD b;
  // The source comes first here, the reverse of FigAssignAttrs.
  FigAssignAttrsTo(&src, &b);
  EXPECT_TRUE(FigSameAttrs(&b, &src));
  EXPECT_EQ(b.link, -2);

  tagFIGHEADS shortHead;
  FigCopyHeadAttrs(&src, &shortHead);
  EXPECT_EQ(shortHead.layer, 0x45);
  EXPECT_EQ(shortHead.color, 7);
  EXPECT_EQ(shortHead.link, -2);
  EXPECT_EQ(shortHead.subfig, 3);

  tagFIGHEAD pen;
  FigCopyPenAttrs(&src, &pen);
  EXPECT_EQ(pen.lineType, 2);
  EXPECT_EQ(pen.lineWidth, 9);
  EXPECT_EQ(pen.color, 7);
  // The layer is not a pen attribute, so the new head keeps its 0 and does not take 0x45.
  EXPECT_EQ(pen.layer, 0);

  EXPECT_TRUE(FigMatchLayerColor(&src, 0x45, 7));
  EXPECT_FALSE(FigMatchLayerColor(&src, 0x45, 8));
  EXPECT_TRUE(FigMatchPen(&src, 7, 2, 9));
  EXPECT_TRUE(FigMatchLayerColorType(&src, 0x45, 7, 2));
  EXPECT_FALSE(FigMatchLayerColorType(&src, 0x45, 7, 3));

  EXPECT_TRUE(FigIsInGroup(&src, -2));
  EXPECT_TRUE(FigIsInSubfigOrGroup(&src, 3, 0));
  // Given a subfigure number, the match is on that number alone: group 4 fits the layer but does
  // not help. Only with -1 does the group decide, taken from the high digit of the layer.
  EXPECT_FALSE(FigIsInSubfigOrGroup(&src, 2, 4));
  EXPECT_TRUE(FigIsInSubfigOrGroup(&src, -1, 4));  // layer 0x45: group 4
  // A deleted entity belongs to no group, whatever its link or layer.
  src.state = -1;
  EXPECT_FALSE(FigIsInGroup(&src, -2));
  EXPECT_FALSE(FigIsInSubfigOrGroup(&src, -1, 4));

  std::int32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = -1;
  table[0x45] = 0x12;
  FigRemapLayer(&src, table);
  EXPECT_EQ(src.layer, 0x12);
  FigRemapLayer(&src, table);  // entry -1: unchanged
  EXPECT_EQ(src.layer, 0x12);
  // The layer is a single byte, so 300 would wrap to 44 if it were stored.
  table[0x12] = 300;  // not a layer: unchanged
  FigRemapLayer(&src, table);
  EXPECT_EQ(src.layer, 0x12);

  std::uint8_t byte = 3;
  FigReplaceByte(&byte, 3, 4);
  EXPECT_EQ(byte, 4);
  // The byte is now 4, so a request to replace 3 has no effect.
  FigReplaceByte(&byte, 3, 5);
  EXPECT_EQ(byte, 4);
  tagFIGTEXT t;
  t.attr.format = 2;
  // The new format comes first and the one to be replaced second, unlike FigReplaceByte.
  FigTextReplaceFormat(6, 2, &t);
  EXPECT_EQ(t.attr.format, 6);
}

#include <new>

#include "cad/model/report.h"
#include "platform/error_report.h"

TEST(RecordInit, DupStringAndReports) {
  // A null pointer gives no string, while an empty one gives a string of length 0. Callers can
  // tell the two apart.
  EXPECT_FALSE(DupString(nullptr).has_value());
  ASSERT_TRUE(DupString("").has_value());
  EXPECT_EQ(*DupString(""), "");
  EXPECT_EQ(*DupString("\x82\xA0"), "\x82\xA0");

  cw::CollectingReporter collect;
  // Reports go to the collector while this object lives. It is declared after the collector and so
  // is destroyed before it.
  cw::ScopedErrorReporter scope(&collect);
  ReportAndDeleteException(std::bad_alloc());
  ASSERT_EQ(collect.entries.size(), 1u);
  EXPECT_EQ(collect.entries[0].icon, cw::ReportIcon::Exclamation);
  EXPECT_FALSE(collect.entries[0].message.empty());
}
