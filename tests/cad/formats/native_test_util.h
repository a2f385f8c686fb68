#pragma once
// A sample drawing with every table of the native file and helpers that
// save, load and patch native files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/formats/native_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "platform/compound_file.h"
#include "platform/cp932.h"

namespace tvtest {

// A program state and summary shared by the saves and loads of one test.
struct NativeEnv {
  tv::NativeDocState state;
  tv::NativeAppState app;
  tv::CDocSummaryProps summary;
  tv::NativeIo io;
  NativeEnv() {
    app.colorTable[0] = 0x000000;
    for (int i = 216; i < 256; ++i) app.colorTable[static_cast<std::size_t>(i)] = 0xFFFFFFFFu;
    app.colorTable[230] = 0x00123456;
    app.openPrintInfo = true;
    summary.SetClock([] { return std::uint64_t{132000000000000000}; });
    io.state = &state;
    io.app = &app;
    io.summary = &summary;
  }
};

inline tagFIGHEAD Head(tv::CDrawDoc& doc, int link = 0) {
  tagFIGHEAD h;
  doc.FillFigHeadLinked(&h, link);
  return h;
}

// Fills doc with records of every table.  Returns the index of the line
// linked to the third group (whose first group is unused).
inline int FillSampleDrawing(tv::CDrawDoc& doc, tv::NativeDocState* st = nullptr) {
  // Partial drawings: 1 named, 2 deleted, 3 hidden and current.
  doc.AppendNamedSubfig("A");
  doc.AppendNamedSubfig("B");
  doc.m_Subfigs[2].state = -1;
  doc.AppendNamedSubfig(cw::Utf8ToCp932("部分図C").c_str());
  doc.m_Subfigs[3].shown = 0;
  doc.m_Subfigs[3].layer = 7;
  doc.m_Subfigs[3].originX = 12.5;
  doc.m_nCurSubfig = 3;

  LayerGroupSetName(&doc.m_LayerGroups[1], "Group1");
  doc.m_Layers[17].SetName("L17", false);
  doc.m_Layers[18].SetName(cw::Utf8ToCp932("とても長いレイヤ名").c_str(), true);
  doc.m_nCurLayer = 18;
  doc.m_LineTypes[3].count = 2;
  doc.m_LineTypes[3].lengths[0] = 4;
  doc.m_LineTypes[3].lengths[1] = 1.5;
  doc.m_WidthMm[2] = 0.35;
  doc.m_WidthPx[2] = 2;
  doc.m_Grid.pitchX = 5;
  doc.m_nPaper = 3;
  doc.m_dDisplayScale = 50;
  doc.m_dCurScale = 50;
  if (st) {
    st->paperFrame[2] = 420;
    st->paperFrame[3] = 297;
    st->itemColors[2] = 5;
    st->printSettings.method = 1;
    st->printSettings.penWidths[16] = 0.75;
    st->gridReserved[7] = 9;
    st->currentTextFormat = 1;
  }

  // Groups 1..3 (1 unused), a part.
  doc.NewNamedGroup("g1", nullptr);
  doc.NewNamedGroup("g2", "");
  doc.NewNamedGroup("g3", "link3");
  int part = doc.NewNamedPart("p", "C:\\parts\\door.tvp", "pl");

  // Scale areas: one active naming partial drawing 1, one switched off.
  tagSCALEAREA a;
  a.active = 1;
  a.scale = 20;
  a.outline[2] = {100, 50};
  a.subfig = 1;
  doc.AppendScaleArea(&a);
  a.active = 0;
  doc.AppendScaleArea(&a);

  // Text formats (these two only), the second deleted.
  doc.FreeTextFormats();
  tagTEXTFORMAT f;
  f.height = 3.5;
  f.spacing = 0.5;
  f.width = 3;
  LogFontSetFaceName(&f.font, cw::Utf8ToCp932("ＭＳ ゴシック"));
  doc.AppendTextFormat(&f);
  doc.AppendTextFormat(&f);
  doc.m_TextFormats[1].state = -1;

  // Lines: free, deleted, degenerate, linked to group 3 and to the part.
  tagBLINE l{{0, 0}, {100, 0}};
  doc.AppendLineGeom(&l, 0);
  doc.m_Lines[doc.AppendLineGeom(&l, 0)].head.state = -1;
  tagBLINE zero{{5, 5}, {5, 5.0001}};
  doc.AppendLineGeom(&zero, 0);
  l.p2 = {0, 50};
  const int linked = doc.AppendLineGeom(&l, 3);
  doc.m_Lines[linked].head.lineType = 3;
  doc.m_Lines[linked].head.color = 7;
  doc.AppendLineGeom(&l, -part);

  // A polyline of four points.
  tagBPOINT pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  tagFIGPOLY poly;
  poly.head = Head(doc, 2);
  const int pi = doc.AppendPolyline(4, &poly, pts);
  doc.ExplodePolyline(pi);

  // Circles (one zero radius), an ellipse, points.
  tagFIGCIRC c;
  c.head = Head(doc, 2);
  c.circ = {50, 50, 25, 0, 360};
  doc.AppendCircle(&c);
  c.circ.r = 0;
  doc.AppendCircle(&c);
  tagFIGELLIPSE e;
  e.head = Head(doc);
  e.arc = {0, 0, 30, 0, 360};
  e.ratio = 0.5;
  e.tilt = 30;
  doc.AppendEllipse(&e, true);
  tagFIGMARK m;
  FigInitHead(&m.head);
  m.head.subfig = 1;
  m.head.layer = 17;
  m.pos = {3, 4};
  m.kind = MARK_STAR;
  m.size = 2;
  doc.AppendMark(&m);

  // Texts: with text, empty text, no text.
  tagBPOINT tp{1, 2};
  doc.AppendTextAt(0, cw::Utf8ToCp932("寸法 ABC").c_str(), 15, 0, &tp);
  doc.AppendTextAt(0, "", 0, 0, &tp);
  int ti = doc.AppendTextAt(0, "x", 0, 0, &tp);
  doc.m_Texts[ti].attr.text.reset();

  // Dimensions: kind 1 with prefix/value/suffix, kind 2, and an angular one.
  tagFIGDIM d;
  FigInitDim(&d);
  d.head = Head(doc);
  d.endGiven[0] = d.endGiven[1] = 1;
  d.extShown[0] = 1;
  d.extLine[0] = {{0, -5}, {0, -20}};
  d.extLine[1] = {{100, -5}, {100, -20}};
  d.arrowSet[0] = 1;
  d.arrowKind[0] = 3;
  d.arrowDir[0] = 1;
  d.arrowSize[0] = 2.5;
  d.dimKind = DIM_LINEAR;
  d.textKind = DIM_TEXT_COMPOSED;
  d.value = "100";
  d.prefix = "L=";
  d.suffix = "mm";
  d.text.pos = {50, -18};
  d.dimLine = {{0, -18}, {100, -18}};
  doc.m_Dims.Append(d);
  d.textKind = DIM_TEXT_PREFIX_ONLY;
  d.suffix.reset();
  d.prefix = "";
  doc.m_Dims.Append(d);
  tagFIGANGDIM ad;
  FigInitDim(&ad);
  ad.head = Head(doc);
  ad.value = "45";
  ad.textKind = DIM_TEXT_COMPOSED;
  ad.dimArc = {0, 0, 10, 0, 45};
  doc.m_AngDims.Append(ad);

  // Leader and balloon.
  tagFIGLEADER ld;
  ld.head = Head(doc);
  FigInitTextAttr(&ld.text);
  ld.vertices = {{0, 0}, {10, 10}, {20, 10}};
  ld.vertexCount = 3;
  ld.arrowKind = 2;
  ld.hasText = 1;
  ld.arrowSize = -1;
  ld.text.text = "note";
  ld.vertexMarks = {1, 0, 1};
  doc.m_Leaders.Append(ld);
  tagFIGBALLOON bl;
  static_cast<tagFIGLEADER&>(bl) = ld;
  bl.balloon = {20, 10, 4, 0, 360};
  doc.m_Balloons.Append(bl);

  // A hatch over three outline elements, after an unused element.
  doc.AppendHatchEdgeAt(0, 1, -1, -1);
  doc.m_HatchEdges[0].state = -1;
  const int first = doc.AppendHatchEdgeAt(0, 1, 0, 0);
  doc.AppendHatchEdgeAt(0, 1, 10, 0);
  doc.AppendHatchEdgeAt(0, 0, 10, 10);
  tagFIGHATCH h;
  h.head = Head(doc);
  h.pattern = 2;
  h.param1 = 2.5;
  h.angle = 45;
  h.firstEdge = first;
  h.edgeCount = 3;
  doc.AppendHatch(&h);

  // A curve.
  tagFIGCURVE cv;
  CurveInitRecord(&cv);
  cv.head = Head(doc);
  cv.kind = 1;
  cv.control = {{0, 0}, {5, 5}, {10, 0}};
  cv.nControl = 3;
  cv.computed = cv.control;
  cv.nComputed = 3;
  doc.m_Curves.Append(cv);

  doc.SyncStoreCounts();
  return linked;
}

inline std::vector<std::uint8_t> ReadContents(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  cw::CompoundStorage root = cw::OpenCompoundFile(path);
  if (root.valid()) root.ReadStream(cw::kContentsStreamName, &bytes);
  return bytes;
}

// A compound file with the given "Contents" (and no summary).
inline bool WriteContents(const std::filesystem::path& path,
                          const std::vector<std::uint8_t>& bytes) {
  cw::CompoundWriter w;
  return w.Create(path) && w.WriteStream(cw::kContentsStreamName, bytes) && w.Commit();
}

inline bool Save(tv::CDrawDoc& doc, NativeEnv& env, const std::filesystem::path& path) {
  return tv::SaveNativeDrawing(doc, path, env.io).ok;
}

// Loads into a fresh document; null on failure.
inline std::unique_ptr<tv::CDrawDoc> Load(NativeEnv& env, const std::filesystem::path& path,
                                          tv::NativeFileResult* result = nullptr) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::NativeFileResult r = tv::LoadNativeDrawing(path, *doc, env.io);
  if (result) *result = r;
  if (!r.ok) return nullptr;
  return doc;
}

}  // namespace tvtest
