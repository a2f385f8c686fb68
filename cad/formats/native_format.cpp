// The drawing program's own file: header, settings block, the order of the
// tables, the renumbered references, and the compound-file level.

#include "cad/formats/native_format.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "cad/formats/native_records.h"
#include "cad/formats/older_layout.h"
#include "cad/model/cntr_items.h"
#include "cad/model/curve_geom.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/export_primitives.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/error_report.h"

namespace tv {

namespace {

// Texts of this reader (UTF-8).
constexpr const char kOleItemsSkipped[] =
    "図面に埋め込まれたOLEオブジェクトは読み込めません。それより前の図面データだけを読み込みました"
    "。";
constexpr const char kBadReference[] =
    "図面の中に存在しないデータへの参照があるため、保存できません。";

void Progress(CDrawDoc& doc, int step) { doc.StatusProgress(std::string(), step); }


// Live in the sense of the file: state not negative.
template <class T>
bool IsLive(const T& rec) {
  if constexpr (requires { rec.head; }) return rec.head.state >= 0;
  else return rec.state >= 0;
}

// Writes the count of the records `keep` accepts, then each of them.
template <class T, class Keep, class Write>
void WriteTable(cw::CArchive& ar, CFigStore<T>& store, Keep keep, Write write) {
  const int n = store.Count();
  std::int32_t count = 0;
  for (int i = 0; i < n; ++i)
    if (keep(store[i])) ++count;
  ar.WriteI32(count);
  for (int i = 0; i < n; ++i)
    if (keep(store[i])) write(&store[i]);
}

// Reads a count and that many records into the (empty) store, sized for
// them; `read` fills a record made by `init`, `after` finishes it (index
// given).
template <class T, class Init, class Read, class After>
void ReadTable(cw::CArchive& ar, CFigStore<T>& store, std::size_t minImage, Init init, Read read,
               After after) {
  const std::uint32_t count = ar.ReadInt32Count(minImage);
  store.Clear();
  store.Reserve(static_cast<int>(count));
  // Each record is read in its place in the store (a failure discards the
  // whole document, half-read record included).
  for (std::uint32_t i = 0; i < count; ++i) {
    const int index = store.Emplace();
    T& rec = store[index];
    init(&rec);
    read(&rec);
    after(index);
  }
  store.live = static_cast<int>(count);
  store.used = store.Size();
}

template <class T, class Init, class Read>
void ReadTable(cw::CArchive& ar, CFigStore<T>& store, std::size_t minImage, Init init, Read read) {
  ReadTable(ar, store, minImage, init, read, [](int) {});
}

// The built-in end-point placement: each present end 10 drawing units
// beyond the first point of its extension line, away from the second.
void PlaceDimEndPoints(tagFIGDIMCORE* dim) {
  for (int e = 0; e < 2; ++e) {
    if (!dim->endGiven[e]) continue;
    const tagBLINE& ext = dim->extLine[e];
    const double dx = ext.p1.x - ext.p2.x;
    const double dy = ext.p1.y - ext.p2.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0) || !std::isfinite(len)) {
      dim->endPoint[e] = ext.p1;
      continue;
    }
    dim->endPoint[e].x = ext.p1.x + dx / len * 10.0;
    dim->endPoint[e].y = ext.p1.y + dy / len * 10.0;
  }
}

// The curve points when the computation fails: the control polygon, so
// that nothing read is lost.
int ControlPolygonPoints(tagFIGCURVE* curve) {
  const std::size_t n = FigArrayCount(curve->nControl, curve->control);
  if (n < 2) {
    CurveFreePoints(curve);
    return 0;
  }
  curve->computed.assign(curve->control.begin(), curve->control.begin() + static_cast<long>(n));
  curve->nComputed = static_cast<std::int32_t>(n);
  return curve->nComputed;
}

// ---- settings block ------------------------------------------------------------------

class SettingsIo {
 public:
  SettingsIo(cw::CArchive& ar) : m_ar(ar) {}
  void I32(std::int32_t* v) {
    if (m_ar.IsStoring()) m_ar.WriteI32(*v);
    else *v = m_ar.ReadI32();
  }
  void Int(int* v) {
    std::int32_t t = *v;
    I32(&t);
    *v = t;
  }
  void U8(std::uint8_t* v) {
    if (m_ar.IsStoring()) m_ar.WriteU8(*v);
    else *v = m_ar.ReadU8();
  }
  void F64(double* v) {
    if (m_ar.IsStoring()) m_ar.WriteDouble(*v);
    else *v = m_ar.ReadDouble();
    // Scales, origin, paper and grid are numbers: NaN and infinities are
    // damage.
    if (!m_ar.IsStoring() && !std::isfinite(*v)) m_ar.ThrowError(cw::CArchiveException::badIndex);
  }
  void U32(std::uint32_t* v) {
    if (m_ar.IsStoring()) m_ar.WriteU32(*v);
    else *v = m_ar.ReadU32();
  }
  void Bytes(void* p, std::size_t n) {
    if (m_ar.IsStoring()) m_ar.Write(p, n);
    else m_ar.Read(p, n);
  }

 private:
  cw::CArchive& m_ar;
};

void SerializeSettings(CDrawDoc& doc, cw::CArchive& ar, NativeDocState& st, NativeAppState& app) {
  SettingsIo io(ar);
  const bool loading = ar.IsLoading();
  io.Int(&doc.m_nPaper);
  io.F64(&doc.m_dDisplayScale);
  io.F64(&doc.m_dCurScale);
  // Decimal places and the length unit are the program's: the writer takes
  // them from the program, the reader gives them to it.
  if (!loading) doc.m_nLengthUnit = app.lengthUnit;
  io.Int(&app.decimals);
  io.Int(&app.lengthUnit);
  if (loading) doc.m_nLengthUnit = app.lengthUnit;
  for (double& v : st.paperFrame) io.F64(&v);
  for (double& v : st.appliedPaperFrame) io.F64(&v);
  io.F64(&doc.m_Origin.x);
  io.F64(&doc.m_Origin.y);
  io.I32(&st.originPosition);
  IAngleSystem& angles = doc.Angles();
  std::int32_t axisOn = angles.m_bAxisOn ? 1 : 0;
  double axis = angles.m_dAxisAngle;
  io.I32(&axisOn);
  io.F64(&axis);
  if (loading) {
    angles.m_bAxisOn = axisOn != 0;
    angles.m_dAxisAngle = axis;
  }
  io.U8(&st.gridDisplayMode);
  io.U8(&st.gridCoversPaper);
  for (double& v : st.gridRange) io.F64(&v);
  io.F64(&st.gridAngle);
  io.F64(&doc.m_Grid.pitchX);
  io.F64(&doc.m_Grid.pitchY);
  io.Bytes(st.gridReserved, sizeof st.gridReserved);
  for (auto& v : st.itemLayerGroups) io.I32(&v);
  for (auto& v : st.itemLayers) io.I32(&v);
  for (auto& v : st.itemColors) io.I32(&v);
  io.I32(&st.colorMode);
  for (int i = 0; i < NATIVE_EXT_COLORS; ++i)
    io.U32(&app.colorTable[static_cast<std::size_t>(NATIVE_EXT_COLOR_FIRST + i)]);
  for (std::size_t t = 1; t < DOC_LINETYPES; ++t) {
    tagLINETYPE& lt = doc.m_LineTypes[t];
    io.I32(&lt.count);
    if (loading && (lt.count < 0 || lt.count > LINETYPE_MAX_LENGTHS))
      ar.ThrowError(cw::CArchiveException::badIndex);
    for (double& v : lt.lengths) io.F64(&v);
  }
  for (std::size_t w = 1; w < DOC_WIDTHS; ++w) {
    io.F64(&doc.m_WidthMm[w]);
    io.I32(&doc.m_WidthPx[w]);
  }
  if (loading) {
    std::array<std::uint8_t, NATIVE_PRINT_SETTINGS_SIZE> scratch{};
    io.Bytes(scratch.data(), scratch.size());
    if (app.openPrintInfo) st.printSettings = PrintSetFromImage(scratch.data());
  } else {
    auto image = PrintSetImage(st.printSettings);
    io.Bytes(image.data(), image.size());
  }
}

// The document's colour table from the program's (all 256 entries).
void CopyColorTable(CDrawDoc& doc, const NativeAppState& app) {
  doc.m_ColorTable = app.colorTable;
  if (app.reverseColors)
    for (auto& c : doc.m_ColorTable)
      if (c == app.backgroundColor) c ^= 0xFFFFFFu;
}

// ---- storing ----------------------------------------------------------------------------------

void Store(CDrawDoc& doc, cw::CArchive& ar, NativeIo& io, NativeDocState& st, NativeAppState& app) {
  Progress(doc, 1);
  ar.Write(kNativeMagic, NATIVE_MAGIC_SIZE);
  if (app.saveVersionMode == 2) {
    // The older layout holds only plain lines, arcs, points, texts and
    // hatches: the rest is written as those, added inside a checkpoint that
    // takes them away again (also when the write fails).
    EntityCheckpoint cp(doc);
    if (!DecomposeForOlderFormat(cp, io.hooks.exportHooks)) throw std::bad_alloc();
    SerializeOlderLayout(doc, ar, st, app);
    if (io.summary && io.writer) io.summary->WriteToStorage(io.writer);
    Progress(doc, 10);
    ar.WriteI32(0);  // no embedded OLE items
    return;
  }

  doc.PurgeDegenerateFigs();
  doc.MarkUsedItems(1, false);

  const int minor = ChooseFileMinorVersion(doc, app.saveVersionMode);
  st.generation = NATIVE_GENERATION;
  st.minor = static_cast<std::uint8_t>(minor);
  st.fileVersion = minor + 5;
  ar.WriteU8(st.generation);
  ar.WriteU8(st.minor);
  ar.WriteU8(static_cast<std::uint8_t>(minor + 5));
  ar.WriteU8(0);

  SerializeSettings(doc, ar, st, app);
  Progress(doc, 2);

  NativeRecordIo rio(ar, doc, minor);
  auto live = [](const auto& r) { return IsLive(r); };

  // 1. Partial drawings: entry 0 is counted, never stored.
  {
    const int n = doc.m_Subfigs.Count();
    std::int32_t cur = 0;
    if (const tagSUBFIG* s = doc.m_Subfigs.Find(doc.m_nCurSubfig); s && s->state >= 0)
      cur = s->state;
    std::int32_t count = 1;
    for (int i = 1; i < n; ++i)
      if (doc.m_Subfigs[i].state >= 0) ++count;
    ar.WriteI32(cur);
    ar.WriteI32(count);
    for (int i = 1; i < n; ++i)
      if (doc.m_Subfigs[i].state >= 0) rio.Subfig(&doc.m_Subfigs[i]);
  }
  // 2., 3. Layer groups and layers; 4. reserved.
  ar.WriteI32(doc.m_nCurLayer / 16);
  for (auto& g : doc.m_LayerGroups) rio.LayerGroup(&g);
  ar.WriteI32(doc.m_nCurLayer);
  for (auto& l : doc.m_Layers) rio.Layer(&l);
  ar.WriteI32(0);
  Progress(doc, 3);

  // 5. - 8.
  WriteTable(ar, doc.m_Parts, live, [&](tagFIGPART* r) { rio.Part(r); });
  WriteTable(ar, doc.m_Groups, live, [&](tagFIGGROUP* r) { rio.Group(r); });
  WriteTable(
      ar, doc.m_ScaleAreas, [](const tagSCALEAREA& a) { return a.active != 0; },
      [&](tagSCALEAREA* r) { rio.ScaleArea(r); });
  ar.WriteI32(st.currentTextFormat);
  WriteTable(
      ar, doc.m_TextFormats, [](const tagTEXTFORMAT&) { return true; },
      [&](tagTEXTFORMAT* r) { rio.TextFormat(r); });
  Progress(doc, 4);

  // 9. Free lines.
  WriteTable(
      ar, doc.m_Lines, [&](const tagFIGLINE& l) { return l.head.state >= 0; },
      [&](tagFIGLINE* r) { rio.Line(r); });
  Progress(doc, 5);
  WriteTable(ar, doc.m_Polylines, live, [&](tagFIGPOLY* r) { rio.Polyline(r); });
  Progress(doc, 6);
  WriteTable(ar, doc.m_Circles, live, [&](tagFIGCIRC* r) { rio.Circle(r); });
  WriteTable(ar, doc.m_Ellipses, live, [&](tagFIGELLIPSE* r) { rio.Ellipse(r); });
  WriteTable(ar, doc.m_Marks, live, [&](tagFIGMARK* r) { rio.Point(r); });
  Progress(doc, 7);

  auto placeEnds = [&](tagFIGDIMCORE* d) {
    if (io.hooks.placeDimEndPoints) io.hooks.placeDimEndPoints(d);
    else PlaceDimEndPoints(d);
  };
  WriteTable(ar, doc.m_Texts, live, [&](tagFIGTEXT* r) { rio.Text(r); });
  WriteTable(ar, doc.m_Dims, live, [&](tagFIGDIM* r) {
    placeEnds(r);
    rio.Dim(r);
  });
  WriteTable(ar, doc.m_AngDims, live, [&](tagFIGANGDIM* r) {
    placeEnds(r);
    rio.AngDim(r);
  });
  WriteTable(ar, doc.m_Leaders, live, [&](tagFIGLEADER* r) { rio.Leader(r); });
  WriteTable(ar, doc.m_Balloons, live, [&](tagFIGBALLOON* r) { rio.Balloon(r); });
  Progress(doc, 8);
  WriteTable(ar, doc.m_Hatches, live, [&](tagFIGHATCH* r) { rio.Hatch(r); });
  WriteTable(ar, doc.m_HatchEdges, live, [&](tagHATCHEDGE* r) { rio.HatchEdge(r); });
  Progress(doc, 9);
  WriteTable(ar, doc.m_Curves, live, [&](tagFIGCURVE* r) { rio.Curve(r); });

  if (io.summary && io.writer) io.summary->WriteToStorage(io.writer);

  Progress(doc, 10);
  // 22. Embedded OLE items: none on this platform.
  ar.WriteI32(0);
}

// ---- loading -----------------------------------------------------------------------------------

void Refuse(NativeIo& io, NativeDocState& st, const std::string& message) {
  st.openFailed = -1;
  io.refusal = message;
  cw::ReportError(message, {}, cw::ReportIcon::Exclamation);
}

// The summary and the OLE item list after the tables.
void ReadTail(CDrawDoc& doc, cw::CArchive& ar, NativeIo& io) {
  if (io.summary && io.root) io.summary->ReadFromStorage(io.root);

  Progress(doc, 10);
  // 22. Embedded OLE items cannot be made on this platform: everything
  // before them stays.  An empty list may be counted in 16 or 32 bits; any
  // other list is skipped with a warning.
  bool empty = false;
  if (ar.BytesLeft() == 2) empty = ar.ReadU16() == 0;
  else empty = ar.ReadI32() == 0;
  if (!empty) cw::ReportError(kOleItemsSkipped, ar.GetFileName(), cw::ReportIcon::Exclamation);
}

void Load(CDrawDoc& doc, cw::CArchive& ar, NativeIo& io, NativeDocState& st, NativeAppState& app) {
  Progress(doc, 1);
  char magic[NATIVE_MAGIC_SIZE];
  ar.Read(magic, sizeof magic);
  if (std::memcmp(magic, kNativeMagic, NATIVE_MAGIC_SIZE) != 0) {
    Refuse(io, st, NativeNotTevaraMessage());
    return;
  }
  st.generation = ar.ReadU8();
  st.minor = ar.ReadU8();
  if (st.generation > NATIVE_GENERATION ||
      (st.generation == NATIVE_GENERATION && st.minor > NATIVE_MAX_MINOR)) {
    const int major = ar.ReadU8();
    const int hundredths = ar.ReadU8();
    Refuse(io, st, NativeNewerVersionMessage(major, hundredths));
    return;
  }
  if (IsOlderLayoutVersion(st.generation, st.minor)) {
    SerializeOlderLayout(doc, ar, st, app);
    CopyColorTable(doc, app);
    ReadTail(doc, ar, io);
    return;
  }
  const int minor = st.minor;
  st.fileVersion = minor + 5;
  char label[16];
  std::snprintf(label, sizeof label, " (V%d)", minor + 5);
  app.formatLabel = label;
  ar.Skip(2);

  SerializeSettings(doc, ar, st, app);
  CopyColorTable(doc, app);

  NativeRecordIo rio(ar, doc, minor);

  // 1. Partial drawings: the document keeps its own entry 0.
  {
    const std::int32_t cur = ar.ReadI32();
    const std::int32_t n = ar.ReadI32();
    if (n < 1) ar.ThrowError(cw::CArchiveException::badIndex);
    ar.CheckCount(static_cast<std::uint64_t>(n) - 1, 4 + 1 + 4 + 32);
    if (cur < 0 || cur >= n) ar.ThrowError(cw::CArchiveException::badIndex);
    if (doc.m_Subfigs.Size() == 0) doc.AppendMainSubfig();
    doc.m_Subfigs.Truncate(1);
    for (std::int32_t i = 1; i < n; ++i) {
      tagSUBFIG s;
      FigInitSubfig(&s);
      rio.Subfig(&s);
      doc.m_Subfigs.Append(std::move(s));
    }
    doc.m_Subfigs.live = n;
    doc.m_nCurSubfig = cur;
    rio.m_nSubfigs = n;
  }
  Progress(doc, 2);

  // 2., 3. Layer groups and layers; 4. reserved.
  const std::int32_t writeGroup = ar.ReadI32();
  if (writeGroup < 0 || writeGroup >= DOC_LAYER_GROUPS)
    ar.ThrowError(cw::CArchiveException::badIndex);
  for (auto& g : doc.m_LayerGroups) rio.LayerGroup(&g);
  const std::int32_t writeLayer = ar.ReadI32();
  if (writeLayer < 0 || writeLayer >= DOC_LAYERS) ar.ThrowError(cw::CArchiveException::badIndex);
  for (auto& l : doc.m_Layers) rio.Layer(&l);
  doc.m_nCurLayer = writeLayer;
  doc.m_nCurLayerInGroup = writeLayer % 16;
  ar.Skip(4);
  Progress(doc, 3);

  // 5. - 8.
  ReadTable(
      ar, doc.m_Parts, 52, [](tagFIGPART* r) { FigInitPart(r); },
      [&](tagFIGPART* r) { rio.Part(r); });
  rio.m_nParts = doc.m_Parts.Size();
  ReadTable(
      ar, doc.m_Groups, 8, [](tagFIGGROUP* r) { FigInitGroup(r); },
      [&](tagFIGGROUP* r) { rio.Group(r); });
  rio.m_nGroups = doc.m_Groups.Size();
  ReadTable(
      ar, doc.m_ScaleAreas, minor == 2 ? 92 : 88, [](tagSCALEAREA*) {},
      [&](tagSCALEAREA* r) { rio.ScaleArea(r); });
  st.currentTextFormat = ar.ReadI32();
  ReadTable(
      ar, doc.m_TextFormats, NATIVE_TEXTFORMAT_SIZE, [](tagTEXTFORMAT* r) { FigInitState(r); },
      [&](tagTEXTFORMAT* r) { rio.TextFormat(r); });
  Progress(doc, 4);

  // 9. Lines (all free).
  ReadTable(
      ar, doc.m_Lines, NATIVE_LINE_SIZE, [](tagFIGLINE* r) { FigInitLine(r); },
      [&](tagFIGLINE* r) { rio.Line(r); });
  Progress(doc, 5);
  // 10. Polylines, given their segment numbers in the order of the
  // polylines.
  ReadTable(
      ar, doc.m_Polylines, NATIVE_HEAD_A_SIZE + 4, [](tagFIGPOLY* r) { FigInitPolyline(r); },
      [&](tagFIGPOLY* r) { rio.Polyline(r); });
  doc.m_SegmentRuns.reserve(static_cast<std::size_t>(doc.m_Polylines.Size()));
  for (int i = 0; i < doc.m_Polylines.Size(); ++i)
    if (!doc.ExplodePolyline(i)) throw std::bad_alloc();
  doc.m_Lines.live = doc.m_Lines.Size();
  Progress(doc, 6);
  // 11. - 13.
  ReadTable(
      ar, doc.m_Circles, NATIVE_CIRCLE_SIZE, [](tagFIGCIRC* r) { FigInitHead(&r->head); },
      [&](tagFIGCIRC* r) { rio.Circle(r); });
  ReadTable(
      ar, doc.m_Ellipses, NATIVE_ELLIPSE_SIZE, [](tagFIGELLIPSE* r) { FigInitEllipse(r); },
      [&](tagFIGELLIPSE* r) {
        rio.Ellipse(r);
        if (doc.BuildEllipsePoints(r, 1) <= 0) r->head.state = -1;
      });
  ReadTable(
      ar, doc.m_Marks, NATIVE_POINT_SIZE, [](tagFIGMARK* r) { FigInitHead(&r->head); },
      [&](tagFIGMARK* r) { rio.Point(r); });
  Progress(doc, 7);

  // 14. - 18.
  ReadTable(
      ar, doc.m_Texts, NATIVE_HEAD_B_SIZE + 40, [](tagFIGTEXT* r) { FigInitText(r); },
      [&](tagFIGTEXT* r) { rio.Text(r); });
  // The shown text from its parts (a dimension read from SXF holds its
  // text as the prefix alone).
  auto finishDim = [](tagFIGDIMCORE* d) {
    if (d->value || d->prefix || d->suffix) FigDimBuildText(d);
  };
  ReadTable(
      ar, doc.m_Dims, NATIVE_HEAD_A_SIZE + 2 * NATIVE_DIM_END_SIZE + 41 + 32,
      [](tagFIGDIM* r) { FigInitDim(r); },
      [&](tagFIGDIM* r) {
        rio.Dim(r);
        finishDim(r);
        if (io.hooks.updateDimArrowheads) io.hooks.updateDimArrowheads(doc, io.dim, r);
      });
  ReadTable(
      ar, doc.m_AngDims, NATIVE_HEAD_A_SIZE + 2 * NATIVE_DIM_END_SIZE + 41 + 40,
      [](tagFIGANGDIM* r) { FigInitDim(r); },
      [&](tagFIGANGDIM* r) {
        rio.AngDim(r);
        finishDim(r);
        if (io.hooks.updateAngDimArrowheads) io.hooks.updateAngDimArrowheads(doc, io.dim, r);
      });
  auto initLeader = [](tagFIGLEADER* r) {
    FigInitHead(&r->head);
    FigInitTextAttr(&r->text);
  };
  ReadTable(ar, doc.m_Leaders, NATIVE_HEAD_A_SIZE + 4 + 10 + 31, initLeader, [&](tagFIGLEADER* r) {
    rio.Leader(r);
    if (io.hooks.updateLeaderArrowhead) io.hooks.updateLeaderArrowhead(doc, io.dim, r);
  });
  ReadTable(
      ar, doc.m_Balloons, NATIVE_HEAD_A_SIZE + 4 + 10 + 31 + 40,
      [&](tagFIGBALLOON* r) { initLeader(r); },
      [&](tagFIGBALLOON* r) {
        rio.Balloon(r);
        if (io.hooks.updateLeaderArrowhead) io.hooks.updateLeaderArrowhead(doc, io.dim, r);
      });
  Progress(doc, 8);

  // 19., 20. Hatches and their outline elements.
  ReadTable(
      ar, doc.m_Hatches, NATIVE_HATCH_SIZE, [](tagFIGHATCH* r) { FigInitHead(&r->head); },
      [&](tagFIGHATCH* r) { rio.Hatch(r); });
  ReadTable(
      ar, doc.m_HatchEdges, NATIVE_HATCHEDGE_SIZE, [](tagHATCHEDGE* r) { FigInitState(r); },
      [&](tagHATCHEDGE* r) { rio.HatchEdge(r); });
  {
    const long long nEdges = doc.m_HatchEdges.Size();
    for (const tagFIGHATCH& h : doc.m_Hatches) {
      if (h.edgeCount < 0) ar.ThrowError(cw::CArchiveException::badIndex);
      if (h.edgeCount > 0 &&
          (h.firstEdge < 0 || h.firstEdge + static_cast<long long>(h.edgeCount) > nEdges))
        ar.ThrowError(cw::CArchiveException::badIndex);
    }
  }
  Progress(doc, 9);

  // 21. Curves with their points computed.
  ReadTable(
      ar, doc.m_Curves, NATIVE_HEAD_A_SIZE + 10, [](tagFIGCURVE* r) { CurveInitRecord(r); },
      [&](tagFIGCURVE* r) {
        rio.Curve(r);
        if (io.hooks.buildCurvePoints) io.hooks.buildCurvePoints(doc, r);
        else if (CurveBuildPoints(r) < 0) ControlPolygonPoints(r);
        if (FigArrayCount(r->nComputed, r->computed) == 0) r->head.state = -1;
      });

  ReadTail(doc, ar, io);
}

NativeFileResult Fail(const std::string& text, const std::string& file) {
  NativeFileResult r;
  r.message = cw::FormatErrorReport({text, file, cw::ReportIcon::Exclamation});
  cw::ReportError(text, file, cw::ReportIcon::Exclamation);
  r.reported = true;
  return r;
}

// The bare message of a storage error (its text without the file line).
std::string StorageText(const cw::StorageError& err) {
  std::string m = err.Message();
  const std::string prefix = err.file + "\n";
  if (!err.file.empty() && m.compare(0, prefix.size(), prefix) == 0) m.erase(0, prefix.size());
  return m;
}

std::string FormatText() {
  cw::StorageError e;
  e.kind = cw::StorageError::Kind::Format;
  return e.Message().substr(1);  // without the (empty) file line
}

}  // namespace

std::string NativeNotTevaraMessage() { return "Tevara形式のファイルではありません。"; }

std::string NativeNewerVersionMessage(int major, int hundredths) {
  char buf[160];
  std::snprintf(
      buf, sizeof buf,
      "新しいバージョンのファイルは開けませんので、 \nTevara%d.%02d 以降で開いてください。", major,
      hundredths);
  return buf;
}

NativeAppState NativeAppStateFrom(const CDrawDoc& doc, const NativeProgramOptions& options) {
  const DocSettings& s = doc.Settings();
  NativeAppState a;
  a.decimals = s.decimals;
  a.lengthUnit = doc.m_nLengthUnit;
  a.colorTable = s.colorTable;
  a.reverseColors = s.reverseColors;
  a.backgroundColor = s.backgroundColor;
  a.saveVersionMode = options.saveVersionMode;
  a.olderWidths = options.olderWidths;
  a.openPrintInfo = options.openPrintInfo;
  // The document's extended colours are the program's (set together).
  for (int i = 0; i < NATIVE_EXT_COLORS; ++i) {
    const auto k = static_cast<std::size_t>(NATIVE_EXT_COLOR_FIRST + i);
    std::uint32_t c = doc.m_ColorTable[k];
    if (s.reverseColors && c == (s.backgroundColor ^ 0xFFFFFFu)) c = s.backgroundColor;
    a.colorTable[k] = c;
  }
  return a;
}

int ChooseFileMinorVersion(const CDrawDoc& doc, int saveVersionMode) {
  if (saveVersionMode != 0) return 0;
  for (int i = doc.m_ScaleAreas.Count() - 1; i >= 0; --i) {
    const tagSCALEAREA& a = doc.m_ScaleAreas[i];
    if (a.active && a.subfig >= 0) return 2;
  }
  // A placed picture in front of the drawing needs the flag word of minor 1.
  if (DocCntrItemsView(doc).AnyInFront()) return 1;
  return 0;
}

void SerializeNative(CDrawDoc& doc, cw::CArchive& ar, NativeIo& io) {
  NativeDocState localState;
  NativeDocState& st = io.state ? *io.state : localState;
  NativeAppState localApp;
  if (!io.app) localApp = NativeAppStateFrom(doc, io.options);
  NativeAppState& app = io.app ? *io.app : localApp;
  if (ar.IsStoring()) {
    Store(doc, ar, io, st, app);
  } else {
    st.openFailed = 0;
    Load(doc, ar, io, st, app);
  }
}

NativeFileResult SaveNativeDrawing(CDrawDoc& doc, const std::filesystem::path& path, NativeIo& io) {
  const std::string file = path.string();
  cw::CompoundWriter writer;
  if (!writer.Create(path)) return Fail(StorageText(writer.error()), file);
  // The summary goes first, then the archive straight into "Contents" in
  // chunks as it is written; the file only replaces the target on Commit.
  if (io.summary) io.summary->WriteToStorage(&writer);
  if (!writer.BeginStream(cw::kContentsStreamName)) return Fail(StorageText(writer.error()), file);
  struct WriteFailed {};
  cw::CArchive ar(file);
  ar.m_pDocument = &doc;
  ar.SetSink([&writer](const std::uint8_t* data, std::size_t n) {
    if (!writer.Append(data, n)) throw WriteFailed{};
  });
  NativeIo local = io;
  local.writer = nullptr;
  local.root = nullptr;
  try {
    SerializeNative(doc, ar, local);
    ar.Flush();
  } catch (const WriteFailed&) {
    return Fail(StorageText(writer.error()), file);
  } catch (const std::invalid_argument&) {
    return Fail(kBadReference, file);
  } catch (const cw::CException& e) {
    return Fail(e.GetErrorMessage(), file);
  } catch (const std::bad_alloc&) {
    return Fail(cw::CFileException(cw::CFileException::genericException, 0, file).GetErrorMessage(),
                file);
  }
  if (!writer.EndStream()) return Fail(StorageText(writer.error()), file);
  const int saveMode = io.app ? io.app->saveVersionMode : io.options.saveVersionMode;
  if (!WriteImageItemsStream(doc, writer, saveMode) || !writer.Commit())
    return Fail(StorageText(writer.error()), file);
  NativeFileResult r;
  r.ok = true;
  return r;
}

namespace {

NativeFileResult LoadNative(const std::filesystem::path& path, CDrawDoc& fresh, NativeIo& io) {
  const std::string file = path.string();
  cw::StorageError err;
  cw::CompoundStorage root = cw::OpenCompoundFile(path, &err);
  if (!root.valid()) return Fail(StorageText(err), file);
  // "Contents" is read in chunks as the archive needs them, never whole.
  cw::CompoundStreamReader contents;
  if (!root.OpenStream(cw::kContentsStreamName, &contents, &err)) {
    if (err.kind == cw::StorageError::Kind::Io) return Fail(StorageText(err), file);
    return Fail(FormatText(), file);
  }
  struct ReadFailed {};

  // Everything read goes to copies first; the caller's values change only
  // when the whole drawing was read.
  NativeDocState state;
  NativeAppState app = io.app ? *io.app : NativeAppStateFrom(fresh, io.options);
  std::unique_ptr<CDocSummaryProps> summary;
  if (io.summary) summary = std::make_unique<CDocSummaryProps>(*io.summary);
  NativeIo local = io;
  local.state = &state;
  local.app = &app;
  local.summary = summary.get();
  local.writer = nullptr;
  local.root = &root;

  cw::CArchive ar(
      contents.size(),
      [&](std::uint8_t* dst, std::size_t n) {
        if (!contents.Read(dst, n, &err)) throw ReadFailed{};
      },
      file);
  ar.m_pDocument = &fresh;
  try {
    SerializeNative(fresh, ar, local);
  } catch (const ReadFailed&) {
    if (err.kind == cw::StorageError::Kind::Io) return Fail(StorageText(err), file);
    return Fail(err.damaged ? cw::StorageError::DamagedText() : FormatText(), file);
  } catch (const cw::CArchiveException& e) {
    // The drawing ends before its last record: cut short.
    if (e.m_cause == cw::CArchiveException::endOfFile)
      return Fail(cw::StorageError::DamagedText(), file);
    return Fail(FormatText(), file);
  } catch (const std::invalid_argument&) {
    return Fail(FormatText(), file);
  } catch (const std::length_error&) {
    return Fail(FormatText(), file);
  } catch (const std::bad_alloc&) {
    return Fail(cw::CFileException(cw::CFileException::genericException, 0, file).GetErrorMessage(),
                file);
  }
  NativeFileResult r;
  if (state.openFailed == -1) {
    r.reported = true;
    r.message = local.refusal;
    return r;
  }
  ReadImageItemsStream(fresh, root, state.generation, state.minor, file);
  if (io.state) *io.state = state;
  if (io.app) *io.app = app;
  if (io.summary) *io.summary = *summary;
  r.ok = true;
  return r;
}

// Files from this size on leave holes worth handing back in the heap.
constexpr std::uintmax_t kLargeNativeFile = std::uintmax_t{16} << 20;

}  // namespace

NativeFileResult LoadNativeDrawing(const std::filesystem::path& path, CDrawDoc& fresh,
                                   NativeIo& io) {
  NativeFileResult r = LoadNative(path, fresh, io);
  // The reading's tables and buffers (the compound file's allocation
  // tables, the chunks of the archive) are freed between the records of a
  // large drawing, where the heap keeps them resident: their pages go back
  // to the system.
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) >= kLargeNativeFile && !ec) ::malloc_trim(0);
  return r;
}

NativeHooks& DefaultNativeHooks() {
  static NativeHooks hooks;
  return hooks;
}

}  // namespace tv
