/*
 * Builds one fixed document for the drawing tests, so a test can ask whether a kind was drawn by
 * looking for that kind's colour. Build fills the colour table from ColourOf and then appends
 * records whose heads carry the matching C_ index, so a recorded pen colour leads back to its
 * kind. The smaller helpers also work alone on an empty document, but then the caller has to fill
 * the colour table itself. Everything is appended and nothing is cleared, so Build expects a fresh
 * document.
 */
#pragma once
// A small drawing with every entity kind, shared by the entity-drawing tests
// and the rendering test.  World 0..400 x 0..300; each kind has its own
// colour index so that pixels and recorded pens tell the kinds apart.

#include <cmath>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"

namespace sample {

// Colour index of each kind, and the colours the table gives them.
enum : int {
  // Numbering starts at 1 and ends with C_SOLID at 13, the last index ColourOf has a colour for. A
  // new kind needs a new table entry and larger bounds, here and in the loops that fill 14
  // colours.
  C_LINE = 1,
  C_POLY,
  C_CIRCLE,
  C_ELLIPSE,
  C_CURVE,
  C_POINT,
  C_TEXT,
  C_DIM,
  C_ANGDIM,
  C_LEADER,
  C_BALLOON,
  C_HATCH,
  C_SOLID
};

inline FigColor ColourOf(int index) {
  // C_TEXT is black, like index 0 and the out-of-range result, so finding black does not by itself
  // prove that a text was drawn.
  static const FigColor kColours[] = {0x000000, 0x0000FF, 0x00A000, 0xFF0000, 0xFF00FF,
                                      0x808000, 0x008080, 0x000000, 0x004080, 0x800080,
                                      0x0060C0, 0x406000, 0x606060, 0x0080FF};
  return index >= 0 && index < 14 ? kColours[index] : 0x000000;
}

// The line width of 1 is an index into the document's width tables, not a measure. A print test
// that starts from an empty document must therefore give entry 1 a width before such a line
// prints.
inline tagFIGHEAD Head(int colour, int layer = 0, int lineType = 0) {
  tagFIGHEAD h;
  FigInitHead(&h);
  h.color = static_cast<std::uint8_t>(colour);
  h.layer = static_cast<std::uint8_t>(layer);
  h.lineType = static_cast<std::uint8_t>(lineType);
  h.lineWidth = 1;
  return h;
}

inline tagFIGHEADS HeadS(int colour, int layer = 0) {
  tagFIGHEADS h;
  FigInitHead(&h);
  h.color = static_cast<std::uint8_t>(colour);
  h.layer = static_cast<std::uint8_t>(layer);
  return h;
}

inline int AddLine(tv::CDrawDoc& doc, double x1, double y1, double x2, double y2, int colour,
                   int layer = 0, int lineType = 0) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head = Head(colour, layer, lineType);
  l.line = {{x1, y1}, {x2, y2}};
  return doc.m_Lines.Append(l);
}

inline void AddSquareHatch(tv::CDrawDoc& doc, double x1, double y1, double x2, double y2,
                           int colour, std::uint8_t pattern, double pitch, double angle) {
  // The start index is taken before the corners are appended, because the hatch refers to its
  // outline as a range of the shared edge store. In Build the solid gets edges 0 to 3 and the line
  // hatch 4 to 7.
  const int first = doc.m_HatchEdges.Size();
  const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) {
    tagHATCHEDGE e;
    e.state = 1;
    e.kind = HATCHEDGE_VERTEX;
    e.edge = 1;
    e.x = xs[i];
    e.y = ys[i];
    doc.m_HatchEdges.Append(e);
  }
  tagFIGHATCH h;
  h.head = Head(colour);
  h.pattern = pattern;
  h.param1 = pitch;
  h.angle = angle;
  h.ref = {x1, y1};
  h.firstEdge = first;
  h.edgeCount = 4;
  doc.m_Hatches.Append(h);
}

// Fills the document; layer 16 lies in layer group 1.
inline void Build(tv::CDrawDoc& doc) {
  for (int i = 0; i < 14; ++i) doc.m_ColorTable[static_cast<std::size_t>(i)] = ColourOf(i);
  doc.m_LineTypes[2].count = 2;
  doc.m_LineTypes[2].lengths[0] = 6;
  doc.m_LineTypes[2].lengths[1] = -3;

  tagTEXTFORMAT f;
  FigInitState(&f);
  f.height = 12;
  f.width = 10;
  f.spacing = 1;
  const int format = doc.AppendTextFormat(&f);

  AddSquareHatch(doc, 200, 120, 260, 170, C_SOLID, HATCH_SOLID, 0, 0);
  AddSquareHatch(doc, 120, 180, 180, 220, C_HATCH, 1, 4, 45);

  AddLine(doc, 20, 20, 180, 20, C_LINE);
  AddLine(doc, 20, 40, 180, 40, C_LINE, 0, 2);

  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.head = Head(C_POLY);
  p.points = {{20, 60}, {100, 100}, {180, 60}};
  p.nPoints = 3;
  p.firstSegment = -1;
  doc.m_Polylines.Append(p);

  tagFIGCIRC c;
  c.head = Head(C_CIRCLE);
  c.circ = {300, 80, 40, 0, 360};
  doc.m_Circles.Append(c);
  c.circ = {300, 80, 25, 30, 200};
  doc.m_Circles.Append(c);

  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.head = Head(C_ELLIPSE);
  e.arc = {320, 200, 50, 0, 360};
  e.ratio = 0.5;
  e.tilt = 20;
  // Needs the arc, ratio and tilt already set, and has to run before the record is appended.
  BuildEllipsePoints(&e, 0);
  doc.m_Ellipses.Append(e);

  tagFIGCURVE cv;
  CurveInitRecord(&cv);
  cv.head = Head(C_CURVE);
  // Gives 41 points, with x running from 200 to 360 in steps of 4. nComputed must agree with the
  // size of this list.
  for (int i = 0; i <= 40; ++i) cv.computed.push_back({200 + i * 4.0, 20 + 10 * std::sin(i / 4.0)});
  cv.nComputed = static_cast<int>(cv.computed.size());
  doc.m_Curves.Append(cv);

  tagFIGMARK m;
  MarkInit(&m);
  m.head = HeadS(C_POINT);
  m.kind = MARK_CIRCLE;
  m.size = 4;
  m.pos = {40, 250};
  doc.m_Marks.Append(m);
  m.kind = MARK_CROSS;
  m.pos = {60, 250};
  doc.m_Marks.Append(m);

  tagFIGTEXT t;
  FigInitText(&t);
  t.head = HeadS(C_TEXT);
  t.attr.format = static_cast<std::uint8_t>(format);
  t.attr.pos = {20, 150};
  t.attr.hAlign = TEXT_LEFT;
  t.attr.vAlign = TEXT_BOTTOM;
  t.attr.text = std::string("CW \x90\x7d\x96\xca");  // "CW 図面"
  t.attr.width = 4 * 5 + 2 * 10 + 5 * 1;
  doc.m_Texts.Append(t);

  tagFIGDIM d;
  FigInitDim(&d);
  d.head = Head(C_DIM);
  d.dimKind = DIM_LINEAR;
  d.dimLine = {{220, 270}, {380, 270}};
  d.extShown[0] = d.extShown[1] = 1;
  d.extLine[0] = {{220, 250}, {220, 275}};
  d.extLine[1] = {{380, 250}, {380, 275}};
  d.arrowDir[0] = d.arrowDir[1] = DIM_ARROW_INSIDE;
  d.arrowKind[0] = d.arrowKind[1] = 2;
  d.outlineCount[0] = d.outlineCount[1] = 3;
  // Each arrow is a triangle 6 long and 6 wide with its tip, the middle point, on the end of the
  // dimension line; the second mirrors the first.
  d.arrowOutline[0][0] = {226, 273};
  d.arrowOutline[0][1] = {220, 270};
  d.arrowOutline[0][2] = {226, 267};
  d.arrowOutline[1][0] = {374, 273};
  d.arrowOutline[1][1] = {380, 270};
  d.arrowOutline[1][2] = {374, 267};
  d.arrowPos[0] = {220, 270};
  d.arrowPos[1] = {380, 270};
  d.textKind = DIM_TEXT_COMPOSED;
  FigInitTextAttr(&d.text);
  d.text.format = static_cast<std::uint8_t>(format);
  d.text.text = std::string("160");
  d.text.pos = {300, 272};
  d.text.hAlign = TEXT_CENTER;
  d.text.vAlign = TEXT_BOTTOM;
  // Three characters at 5, half the format's width of 10, plus two gaps of 1: 17.
  d.text.width = 3 * 5 + 2;
  doc.m_Dims.Append(d);

  tagFIGANGDIM a;
  FigInitDim(&a);
  a.head = Head(C_ANGDIM);
  a.dimArc = {60, 120, 30, 0, 90};
  doc.m_AngDims.Append(a);

  tagFIGLEADER l;
  l.head = Head(C_LEADER);
  l.vertices = {{120, 250}, {140, 280}, {180, 280}};
  l.vertexCount = 3;
  l.arrowKind = 1;
  l.arrowSize = 2;
  l.arrowCircles[0] = {120, 250, 2, 0, 360};
  FigInitTextAttr(&l.text);
  doc.m_Leaders.Append(l);

  tagFIGBALLOON b;
  // Copies the whole leader part, so it has to come before the lines that replace its head,
  // vertices and arrow kind. The vertex count must follow too, from 3 to 2.
  static_cast<tagFIGLEADER&>(b) = l;
  b.head = Head(C_BALLOON);
  b.vertices = {{190, 240}, {190, 280}};
  b.vertexCount = 2;
  b.arrowKind = 0;
  b.balloon = {190, 290, 8, 0, 360};
  doc.m_Balloons.Append(b);
}

}  // namespace sample
