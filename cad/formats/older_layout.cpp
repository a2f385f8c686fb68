// The native file's older layout (" (V4)"), both directions.

#include "cad/formats/older_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "cad/formats/native_format.h"
#include "cad/formats/native_records.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_images.h"
#include "cad/model/record_ops.h"
#include "platform/archive.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

void Progress(CDrawDoc& doc, int step) { doc.StatusProgress(std::string(), step); }

// The base library's index error serves for every kind of damaged value here. Since it throws,
// code after a failed check can take the value as valid.
[[noreturn]] void BadIndex(const cw::CArchive& ar) {
  ar.ThrowError(cw::CArchiveException::badIndex);
}

// Raises the archive exception for NaN or an infinity before the value is stored, so the geometry
// and scales loaded through here hold finite numbers.
double ReadFinite(cw::CArchive& ar) {
  const double v = ar.ReadDouble();
  if (!std::isfinite(v)) BadIndex(ar);
  return v;
}

void ReadPoint(cw::CArchive& ar, tagBPOINT* p) {
  p->x = ReadFinite(ar);
  p->y = ReadFinite(ar);
}

// The layout has no field tags, so x before y here has to stay in step with ReadPoint.
void WritePoint(cw::CArchive& ar, const tagBPOINT& p) {
  ar.WriteDouble(p.x);
  ar.WriteDouble(p.y);
}

// The file name of a path without folder and extension (both separators
// count; a trail byte of a double-byte character never does).
std::string NameFromPath(std::string_view path) {
  // Both loops step by whole characters and test only single-byte ones. For "C:\dir\a.b.dxf" the
  // last separator puts start at 7, the name is "a.b.dxf", its last dot is at 3 and the result is
  // "a.b". Without a dot the position stays npos and the whole name is returned.
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i = cw::MbCharNext(path, i))
    if (cw::MbCharLength(path, i) == 1 && (path[i] == '\\' || path[i] == '/')) start = i + 1;
  std::string_view name = path.substr(start);
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); i = cw::MbCharNext(name, i))
    if (cw::MbCharLength(name, i) == 1 && name[i] == '.') dot = i;
  return std::string(name.substr(0, dot));
}

// A negative state marks a record that is left out of the file. The count written before a table
// and the records after it must both use this test.
bool IsLive(const tagFIGHEADS& h) { return h.state >= 0; }


// The axes are compared one by one, limit included, so points 0.0008 apart in both x and y count
// as one although their distance is about 0.0011. Lines uses this to drop polyline segments of no
// length.
bool Degenerate(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001;
}

// ---- the settings block ------------------------------------------------------------

// The figure-attribute items the block carries, in its order, as indexes
// of the document's item arrays (colours: items 0, 1, 2, 4 .. 8).
constexpr int kItemOrder[6] = {4, 5, 6, 1, 2, 3};
// Item 3 has no colour, so the slots close up behind it: items 1 and 2 use slots 1 and 2, while
// items 4, 5 and 6 use slots 3, 4 and 5.
constexpr int kColorSlots[5] = {3, 4, 5, 1, 2};  // items 4, 5, 6, 1, 2

// The block is a bare run of values without tags or lengths. Each write needs its counterpart at
// the same place and of the same width in LoadSettings, or every later field is read from the
// wrong bytes.
void StoreSettings(CDrawDoc& doc, cw::CArchive& ar, DocNativeState& st, NativeAppState& app) {
  // The document takes over the program's unit first, so it agrees with the unit written further
  // down.
  doc.m_nLengthUnit = app.lengthUnit;
  ar.WriteI32(doc.m_nPaper);
  ar.WriteDouble(doc.m_dDisplayScale);
  ar.WriteDouble(doc.m_dCurScale);
  for (double v : st.paperFrame) ar.WriteDouble(v);
  for (double v : st.appliedPaperFrame) ar.WriteDouble(v);
  WritePoint(ar, doc.m_Origin);
  ar.WriteI32(st.originPosition);
  const IAngleSystem& angles = doc.Angles();
  ar.WriteI32(angles.m_bAxisOn ? 1 : 0);
  ar.WriteDouble(angles.m_dAxisAngle);
  ar.WriteI32(app.decimals);
  ar.WriteI32(app.lengthUnit);
  ar.WriteI32(st.gridDisplayMode);
  ar.WriteI32(st.gridCoversPaper);
  for (double v : st.gridRange) ar.WriteDouble(v);
  ar.WriteDouble(st.gridAngle);
  ar.WriteDouble(doc.m_Grid.pitchX);
  ar.WriteDouble(doc.m_Grid.pitchY);
  ar.Write(st.gridReserved, sizeof st.gridReserved);
  for (int item : kItemOrder) ar.WriteI32(st.itemLayerGroups[item]);
  for (int item : kItemOrder) ar.WriteI32(st.itemLayers[item]);
  for (int slot : kColorSlots) ar.WriteI32(st.itemColors[slot]);
  ar.WriteI32(st.colorMode);
  // Line type 0 is not part of the block, and loading leaves it alone. The others write
  // OLDER_DASHES lengths whatever their count, which keeps the block's size fixed.
  for (int t = 1; t < OLDER_LINETYPES; ++t) {
    const tagLINETYPE& lt = doc.m_LineTypes[static_cast<std::size_t>(t)];
    ar.WriteI32(std::clamp(lt.count, 0, OLDER_DASHES));
    for (int k = 0; k < OLDER_DASHES; ++k) ar.WriteDouble(lt.lengths[k]);
  }
}

void LoadSettings(CDrawDoc& doc, cw::CArchive& ar, DocNativeState& st, NativeAppState& app) {
  doc.m_nPaper = ar.ReadI32();
  doc.m_dDisplayScale = ReadFinite(ar);
  doc.m_dCurScale = ReadFinite(ar);
  // A drawing of another scale than 1:1 gets its scale partial drawing;
  // the entities stay in the current one.
  doc.AppendScaleSubfig(false);
  // Counts the partial drawing that the scale may just have added, besides the main one that Load
  // left.
  doc.m_Subfigs.live = doc.m_Subfigs.Size();
  for (double& v : st.paperFrame) v = ReadFinite(ar);
  for (double& v : st.appliedPaperFrame) v = ReadFinite(ar);
  ReadPoint(ar, &doc.m_Origin);
  st.originPosition = ar.ReadI32();
  IAngleSystem& angles = doc.Angles();
  // The flag precedes the angle in the file but can only be judged with it, so it waits in a
  // local. A stored flag of 1 with an angle of 0 leaves the axis off.
  const std::int32_t axisOn = ar.ReadI32();
  angles.m_dAxisAngle = ReadFinite(ar);
  angles.m_bAxisOn = axisOn != 0 && angles.m_dAxisAngle != 0;
  app.decimals = ar.ReadI32();
  int unit = ar.ReadI32();
  // Units from 100 up are brought down by 100, so a stored 102 loads as 2, the same as a stored 2.
  // Program and document both get the reduced value.
  if (unit >= 100) unit -= 100;
  app.lengthUnit = unit;
  doc.m_nLengthUnit = unit;
  st.gridDisplayMode = static_cast<std::uint8_t>(ar.ReadI32());
  st.gridCoversPaper = static_cast<std::uint8_t>(ar.ReadI32());
  for (double& v : st.gridRange) v = ReadFinite(ar);
  st.gridAngle = ReadFinite(ar);
  doc.m_Grid.pitchX = ReadFinite(ar);
  doc.m_Grid.pitchY = ReadFinite(ar);
  ar.Read(st.gridReserved, sizeof st.gridReserved);
  for (int item : kItemOrder) st.itemLayerGroups[item] = ar.ReadI32();
  for (int item : kItemOrder) st.itemLayers[item] = ar.ReadI32();
  for (int slot : kColorSlots) st.itemColors[slot] = ar.ReadI32();
  st.colorMode = ar.ReadI32();
  // The layout has no extended colours: the program's are freed.
  for (int i = ATTR_FIXED_COLORS; i < 256; ++i) app.colorTable[static_cast<std::size_t>(i)] = kFreeColor;
  for (int t = 1; t < OLDER_LINETYPES; ++t) {
    tagLINETYPE& lt = doc.m_LineTypes[static_cast<std::size_t>(t)];
    const std::int32_t count = ar.ReadI32();
    // A count above OLDER_DASHES but within LINETYPE_MAX_LENGTHS is accepted and then cut, because
    // only OLDER_DASHES lengths follow in the file. A negative or larger count stops the load.
    if (count < 0 || count > LINETYPE_MAX_LENGTHS) BadIndex(ar);
    lt.count = std::min<std::int32_t>(count, OLDER_DASHES);
    for (int k = 0; k < OLDER_DASHES; ++k) lt.lengths[k] = ReadFinite(ar);
  }
}

// ---- storing ---------------------------------------------------------------------------------

class OlderWriter {
 public:
  OlderWriter(CDrawDoc& doc, cw::CArchive& ar, NativeAppState& app)
      : m_doc(doc), m_ar(ar), m_app(app) {}

  // Line and circle records share this head of 8 bytes: a 4-byte link and four single bytes.
  // Points, texts and hatches leave out or interleave some of these fields, so they write their
  // own.
  void Head(const tagFIGHEAD& h) {
    m_ar.WriteI32(m_doc.GetLinkOrdinal(h.link));
    m_ar.WriteU8(h.layer);
    m_ar.WriteU8(static_cast<std::uint8_t>(OlderLineType(h.lineType)));
    m_ar.WriteU8(static_cast<std::uint8_t>(Width(h.lineWidth)));
    m_ar.WriteU8(Color(h.color));
  }
  std::uint8_t Color(int c) const {
    return static_cast<std::uint8_t>(OlderColor(c, m_app.colorTable.data()));
  }
  int Width(int w) const {
    return OlderWidth(w, m_app.olderWidths, m_doc.m_WidthMm.data(), DOC_WIDTHS);
  }

  void Lines() {
    std::int32_t count = 0;
    // The count has to precede the records, so the same walk runs twice, first to count and then
    // to write. Keeping both passes in one lambda makes them apply the same filter; a test added
    // to one pass alone would make the count wrong.
    auto each = [&](auto&& emit) {
      for (int i = 0; i < m_doc.m_Lines.Size(); ++i) {
        const tagFIGLINE& l = m_doc.m_Lines[i];
        if (IsLive(l.head)) emit(l.head, l.line.p1, l.line.p2);
      }
      for (int i = 0; i < m_doc.m_Polylines.Size(); ++i) {
        const tagFIGPOLY& p = m_doc.m_Polylines[i];
        if (!IsLive(p.head)) continue;
        // The layout has no polylines, so each becomes single lines that carry its head. Four
        // points of which the second and third coincide give two lines. Testing k + 1 < n rather
        // than k < n - 1 keeps an empty polyline from wrapping the unsigned count.
        const std::size_t n = FigArrayCount(p.nPoints, p.points);
        for (std::size_t k = 0; k + 1 < n; ++k)
          if (!Degenerate(p.points[k], p.points[k + 1])) emit(p.head, p.points[k], p.points[k + 1]);
      }
    };
    each([&](const tagFIGHEAD&, const tagBPOINT&, const tagBPOINT&) { ++count; });
    m_ar.WriteI32(count);
    each([&](const tagFIGHEAD& h, const tagBPOINT& a, const tagBPOINT& b) {
      Head(h);
      WritePoint(m_ar, a);
      WritePoint(m_ar, b);
    });
  }

  void Circles() {
    WriteLive(m_doc.m_Circles, [&](const tagFIGCIRC& c) {
      Head(c.head);
      for (double v : {c.circ.cx, c.circ.cy, c.circ.r, c.circ.start, c.circ.sweep})
        m_ar.WriteDouble(v);
      // Two unused doubles close the record; the reader skips them as 16 bytes.
      m_ar.WriteDouble(0);
      m_ar.WriteDouble(0);
    });
  }

  void Points() {
    // A point record has neither line type nor width, so only link, layer and colour precede the
    // position.
    WriteLive(m_doc.m_Marks, [&](const tagFIGMARK& m) {
      m_ar.WriteI32(m_doc.GetLinkOrdinal(m.head.link));
      m_ar.WriteU8(m.head.layer);
      m_ar.WriteU8(Color(m.head.color));
      WritePoint(m_ar, m.pos);
    });
  }

  void Texts() {
    WriteLive(m_doc.m_Texts, [&](const tagFIGTEXT& t) {
      m_ar.WriteI32(m_doc.GetLinkOrdinal(t.head.link));
      m_ar.WriteU8(t.head.layer);
      m_ar.WriteU8(t.attr.format);
      m_ar.WriteU8(t.attr.hAlign);
      m_ar.WriteU8(t.attr.vAlign);
      m_ar.WriteU8(t.attr.reserved);
      m_ar.WriteU8(Color(t.head.color));
      WritePoint(m_ar, t.attr.pos);
      m_ar.WriteDouble(t.attr.angle);
      m_ar.WriteDouble(t.attr.lineSpacing);
      cw::ArchiveWriteString(m_ar, t.attr.text.nullable_c_str());
    });
  }

  void Hatches() {
    WriteLive(m_doc.m_Hatches, [&](const tagFIGHATCH& h) {
      m_ar.WriteI32(m_doc.GetLinkOrdinal(h.head.link));
      m_ar.WriteU8(h.head.layer);
      m_ar.WriteU8(static_cast<std::uint8_t>(OlderLineType(h.head.lineType)));
      m_ar.WriteU8(static_cast<std::uint8_t>(Width(h.head.lineWidth)));
      m_ar.WriteU8(h.pattern);
      m_ar.WriteU8(Color(h.head.color));
      // A solid fill carries its colour's value (the extended colours do
      // not exist in the layout); other hatches write 0.
      const std::uint32_t fill =
          h.pattern == HATCH_SOLID ? m_doc.m_ColorTable[h.head.color] : 0u;
      m_ar.WriteU32(fill);
      m_ar.WriteDouble(h.param1);
      m_ar.WriteDouble(h.param2);
      m_ar.WriteDouble(h.angle);
      // The outline range as ordinals of the live elements; a hatch without
      // elements names none.
      std::int32_t first = 0;
      if (h.edgeCount < 0) throw std::invalid_argument("hatch outline range");
      if (h.edgeCount > 0) {
        // Computed in 64 bits, since a large first index plus the count could overflow an int
        // before the range test sees it.
        const long long last = static_cast<long long>(h.firstEdge) + h.edgeCount - 1;
        if (!m_doc.m_HatchEdges.Has(h.firstEdge) || last >= m_doc.m_HatchEdges.Size())
          throw std::invalid_argument("hatch outline range");
        // The state of a live element is its ordinal among the elements written, which is its
        // index in the loaded table. The store index would be wrong as soon as an earlier element
        // is left out.
        first = m_doc.m_HatchEdges.At(h.firstEdge).state;
        // The ordinals at both ends must span exactly the count, which shows that no element
        // between them is dropped. With 4 elements and a first ordinal of 7 the last must be 10;
        // one dropped in between would make it 9, and the save stops.
        if (first < 0 ||
            m_doc.m_HatchEdges.At(static_cast<int>(last)).state - first != h.edgeCount - 1)
          throw std::invalid_argument("hatch outline range");
      }
      m_ar.WriteI32(first);
      m_ar.WriteI32(h.edgeCount);
    });
  }

  // Elements are written in store order with the dead ones skipped, so that their places in the
  // file match the ordinals Hatches has written. Sorting or filtering them differently would give
  // hatches the wrong outlines.
  void HatchEdges() {
    std::int32_t count = 0;
    for (const tagHATCHEDGE& e : m_doc.m_HatchEdges)
      if (e.state >= 0) ++count;
    m_ar.WriteI32(count);
    for (const tagHATCHEDGE& e : m_doc.m_HatchEdges) {
      if (e.state < 0) continue;
      m_ar.WriteU8(e.kind);
      m_ar.WriteU8(e.edge);
      m_ar.WriteDouble(e.x);
      m_ar.WriteDouble(e.y);
    }
  }

 private:
  // Writes the count of live records and then each of them through the callback. It needs a type
  // with a head; outline elements carry their state directly and so have their own loop.
  template <class T, class Write>
  void WriteLive(CFigStore<T>& store, Write write) {
    std::int32_t count = 0;
    for (int i = 0; i < store.Size(); ++i)
      if (IsLive(store[i].head)) ++count;
    m_ar.WriteI32(count);
    for (int i = 0; i < store.Size(); ++i)
      if (IsLive(store[i].head)) write(store[i]);
  }

  CDrawDoc& m_doc;
  cw::CArchive& m_ar;
  NativeAppState& m_app;
};

// ---- loading ----------------------------------------------------------------------------------

class OlderReader {
 public:
  OlderReader(CDrawDoc& doc, cw::CArchive& ar, NativeAppState& app)
      : m_doc(doc), m_ar(ar), m_app(app) {}

  // Limits for the links read by Refs. They must be set from the loaded tables before the first
  // entity is read: while both are 0, any link other than 0 is refused.
  int m_nGroups = 0;
  int m_nParts = 0;

  // Reads a count and that many records into the (empty) store.
  template <class T, class Read>
  void Table(CFigStore<T>& store, std::size_t minImage, Read read) {
    // minImage is the least number of bytes one record takes in the file, so the count can be held
    // against what the archive still has before room is reserved for it.
    const std::uint32_t count = m_ar.ReadInt32Count(minImage);
    store.Clear();
    store.Reserve(static_cast<int>(count));
    for (std::uint32_t i = 0; i < count; ++i) read(store[store.Emplace()]);
    // Only live records were written, so all that were read count as live.
    store.live = static_cast<int>(count);
    store.used = store.Size();
  }

  void Refs(tagFIGHEADS* h) {
    const std::int32_t link = m_ar.ReadI32();
    // A positive link names a group and a negative one a part, both counted from 1, while 0 names
    // neither. With 3 groups and 2 parts, -2 to 3 is valid. INT32_MIN is refused first because
    // negating it would overflow.
    if (link > m_nGroups || (link < 0 && (link == INT32_MIN || -link > m_nParts))) BadIndex(m_ar);
    h->link = link;
    // Entities carry no partial drawing in this layout, so they all go into the current one.
    h->subfig = m_doc.m_nCurSubfig;
    h->layer = m_ar.ReadU8();
  }

  void Head(tagFIGHEAD* h) {
    // The initialiser comes first because it would overwrite what is read. Head fields the layout
    // lacks keep its values.
    FigInitHead(h);
    Refs(h);
    h->lineType = m_ar.ReadU8();
    h->lineWidth = static_cast<std::uint8_t>(WidthFromOlder(m_ar.ReadU8(), m_app.olderWidths));
    h->color = m_ar.ReadU8();
  }

  void Lines() {
    Table(m_doc.m_Lines, OLDER_LINE_SIZE, [&](tagFIGLINE& l) {
      FigInitLine(&l);
      Head(&l.head);
      ReadPoint(m_ar, &l.line.p1);
      ReadPoint(m_ar, &l.line.p2);
    });
  }

  void Circles() {
    Table(m_doc.m_Circles, OLDER_CIRCLE_SIZE, [&](tagFIGCIRC& c) {
      Head(&c.head);
      for (double* v : {&c.circ.cx, &c.circ.cy, &c.circ.r, &c.circ.start, &c.circ.sweep})
        *v = ReadFinite(m_ar);
      m_ar.Skip(16);
    });
  }

  void Points() {
    Table(m_doc.m_Marks, OLDER_POINT_SIZE, [&](tagFIGMARK& m) {
      FigInitHead(&m.head);
      MarkInit(&m);
      Refs(&m.head);
      m.head.color = m_ar.ReadU8();
      ReadPoint(m_ar, &m.pos);
    });
  }

  void Texts() {
    Table(m_doc.m_Texts, OLDER_TEXT_MIN_SIZE, [&](tagFIGTEXT& t) {
      FigInitText(&t);
      Refs(&t.head);
      t.attr.format = m_ar.ReadU8();
      t.attr.hAlign = m_ar.ReadU8();
      t.attr.vAlign = m_ar.ReadU8();
      t.attr.reserved = m_ar.ReadU8();
      t.head.color = m_ar.ReadU8();
      ReadPoint(m_ar, &t.attr.pos);
      t.attr.angle = ReadFinite(m_ar);
      t.attr.lineSpacing = ReadFinite(m_ar);
      t.attr.text = cw::ArchiveReadString(m_ar);
    });
  }

  void Hatches() {
    Table(m_doc.m_Hatches, OLDER_HATCH_SIZE, [&](tagFIGHATCH& h) {
      FigInitHead(&h.head);
      Refs(&h.head);
      h.head.lineType = m_ar.ReadU8();
      h.head.lineWidth =
          static_cast<std::uint8_t>(WidthFromOlder(m_ar.ReadU8(), m_app.olderWidths));
      h.pattern = m_ar.ReadU8();
      h.head.color = m_ar.ReadU8();
      const std::uint32_t fill = m_ar.ReadU32();
      h.param1 = ReadFinite(m_ar);
      h.param2 = ReadFinite(m_ar);
      h.angle = ReadFinite(m_ar);
      // The outline elements follow in a later table, so this range can't be checked yet;
      // HatchEdges does that once their number is known.
      h.firstEdge = m_ar.ReadI32();
      h.edgeCount = m_ar.ReadI32();
      if (!HatchNumbersInRange(h)) BadIndex(m_ar);
      // For a solid fill the colour byte read above holds only the nearest basic colour. The full
      // value replaces it, looked up in the program's table or added there.
      if (h.pattern == HATCH_SOLID)
        h.head.color = static_cast<std::uint8_t>(ColorIndexOrAdd(fill, m_app.colorTable.data()));
    });
  }

  void HatchEdges() {
    Table(m_doc.m_HatchEdges, NATIVE_HATCHEDGE_SIZE, [&](tagHATCHEDGE& e) {
      FigInitState(&e);
      e.kind = m_ar.ReadU8();
      e.edge = m_ar.ReadU8();
      e.x = ReadFinite(m_ar);
      e.y = ReadFinite(m_ar);
      if (!HatchNumbersInRange(e)) BadIndex(m_ar);
    });
    // Ranges are tested for all hatches before any is followed into the elements. The sum is taken
    // in 64 bits so that a huge first index can't wrap round. With a count of 0 the first index is
    // not looked at.
    const long long nEdges = m_doc.m_HatchEdges.Size();
    for (const tagFIGHATCH& h : m_doc.m_Hatches) {
      if (h.edgeCount < 0) BadIndex(m_ar);
      if (h.edgeCount > 0 &&
          (h.firstEdge < 0 || h.firstEdge + static_cast<long long>(h.edgeCount) > nEdges))
        BadIndex(m_ar);
    }
    // Every hatch takes its first outline element as its reference.
    for (int i = m_doc.m_Hatches.Size() - 1; i >= 0; --i) {
      tagFIGHATCH& h = m_doc.m_Hatches[i];
      // Must stay behind the range check, as the reference point comes from the element that
      // firstEdge names.
      if (h.edgeCount > 0) m_doc.SetHatchRefPoint(&h);
      else h.refMode = 0;
    }
  }

 private:
  CDrawDoc& m_doc;
  cw::CArchive& m_ar;
  NativeAppState& m_app;
};

void Store(CDrawDoc& doc, cw::CArchive& ar, DocNativeState& st, NativeAppState& app) {
  // Load doesn't read these two bytes: it begins with the settings block, so the version must
  // already have been taken from the archive by then.
  ar.WriteU8(OLDER_GENERATION);
  ar.WriteU8(OLDER_MINOR);
  st.generation = OLDER_GENERATION;
  st.minor = 0;  // no scale area writes a partial drawing
  st.fileVersion = 4;
  StoreSettings(doc, ar, st, app);
  Progress(doc, 2);

  NativeRecordIo rio(ar, doc, 0);
  // Layers come in groups of 16, so layer 37 belongs to group 2 and is number 5 within it. Loading
  // works out the place in the group again from the layer.
  ar.WriteI32(doc.m_nCurLayer / 16);
  for (auto& g : doc.m_LayerGroups) rio.LayerGroup(&g);
  ar.WriteI32(doc.m_nCurLayer);
  for (auto& l : doc.m_Layers) {
    std::uint8_t image[DRAFTLAYER_IMAGE_SIZE];
    DraftLayerToImage(&l, image);
    ar.Write(image, sizeof image);
  }
  Progress(doc, 3);

  // Of a part only the source path is kept, and its name is derived from that on loading. Live
  // parts are written in store order because links refer to them by their place in this list.
  std::int32_t parts = 0;
  for (const tagFIGPART& p : doc.m_Parts)
    if (p.state >= 0) ++parts;
  ar.WriteI32(parts);
  for (const tagFIGPART& p : doc.m_Parts)
    if (p.state >= 0) cw::ArchiveWriteString(ar, p.sourcePath.nullable_c_str());
  // Groups are stored as a bare number. That is enough for the links of the entities to be checked
  // and to keep entities together, while names are lost.
  std::int32_t groups = 0;
  for (const tagFIGGROUP& g : doc.m_Groups)
    if (g.state >= 0) ++groups;
  ar.WriteI32(groups);
  std::int32_t areas = 0;
  for (const tagSCALEAREA& a : doc.m_ScaleAreas)
    if (a.active != 0) ++areas;
  ar.WriteI32(areas);
  for (tagSCALEAREA& a : doc.m_ScaleAreas)
    if (a.active != 0) rio.ScaleArea(&a);
  ar.WriteI32(st.currentTextFormat);
  ar.WriteI32(doc.m_TextFormats.Size());
  for (tagTEXTFORMAT& f : doc.m_TextFormats) rio.TextFormat(&f);
  Progress(doc, 4);

  // Hatches must come before their outline elements, as the reader checks the ranges at the end of
  // the element table.
  OlderWriter w(doc, ar, app);
  w.Lines();
  Progress(doc, 5);
  w.Circles();
  Progress(doc, 6);
  w.Points();
  Progress(doc, 7);
  w.Texts();
  Progress(doc, 8);
  w.Hatches();
  Progress(doc, 9);
  w.HatchEdges();
}

void Load(CDrawDoc& doc, cw::CArchive& ar, DocNativeState& st, NativeAppState& app) {
  st.fileVersion = 4;
  // Reduces the document to its main partial drawing, creating it if there is none. This has to
  // precede LoadSettings, which may append the scale's partial drawing; truncating later would
  // remove it again.
  if (doc.m_Subfigs.Size() == 0) doc.AppendMainSubfig();
  doc.m_Subfigs.Truncate(1);
  doc.m_Subfigs.live = 1;
  doc.m_nCurSubfig = 0;
  LoadSettings(doc, ar, st, app);
  Progress(doc, 2);

  NativeRecordIo rio(ar, doc, 0);
  // The group is checked but not kept, since the current layer read below determines it.
  const std::int32_t writeGroup = ar.ReadI32();
  if (writeGroup < 0 || writeGroup >= DOC_LAYER_GROUPS) BadIndex(ar);
  for (auto& g : doc.m_LayerGroups) rio.LayerGroup(&g);
  const std::int32_t writeLayer = ar.ReadI32();
  if (writeLayer < 0 || writeLayer >= DOC_LAYERS) BadIndex(ar);
  for (auto& l : doc.m_Layers) {
    std::uint8_t image[DRAFTLAYER_IMAGE_SIZE];
    ar.Read(image, sizeof image);
    DraftLayerFromImage(image, &l);
  }
  // Set only after all layers are read, so a failure among them leaves the former current layer.
  doc.m_nCurLayer = writeLayer;
  doc.m_nCurLayerInGroup = writeLayer % 16;
  Progress(doc, 3);

  OlderReader r(doc, ar, app);
  r.Table(doc.m_Parts, 4, [&](tagFIGPART& p) {
    FigInitPart(&p);
    p.sourcePath = cw::ArchiveReadString(ar);
    if (p.sourcePath) p.name = NameFromPath(p.sourcePath.view());
  });
  // Parts and groups both have to be loaded and counted before the entity tables, whose links are
  // checked against these limits.
  r.m_nParts = doc.m_Parts.Size();
  // Groups are only counted: as many unnamed, empty groups (never more than
  // bytes are left, so a damaged count sizes nothing).
  {
    const std::int32_t n = ar.ReadI32();
    if (n < 0) BadIndex(ar);
    ar.CheckCount(static_cast<std::uint64_t>(n), 1);
    doc.m_Groups.Clear();
    doc.m_Groups.Reserve(n);
    for (std::int32_t i = 0; i < n; ++i) FigInitGroup(&doc.m_Groups[doc.m_Groups.Emplace()]);
    doc.m_Groups.live = n;
    doc.m_Groups.used = n;
  }
  r.m_nGroups = doc.m_Groups.Size();
  r.Table(doc.m_ScaleAreas, 88, [&](tagSCALEAREA& a) { rio.ScaleArea(&a); });
  st.currentTextFormat = ar.ReadI32();
  r.Table(doc.m_TextFormats, NATIVE_TEXTFORMAT_SIZE, [&](tagTEXTFORMAT& f) {
    FigInitState(&f);
    rio.TextFormat(&f);
  });
  Progress(doc, 4);

  r.Lines();
  Progress(doc, 5);
  r.Circles();
  Progress(doc, 6);
  r.Points();
  Progress(doc, 7);
  r.Texts();
  Progress(doc, 8);
  r.Hatches();
  Progress(doc, 9);
  r.HatchEdges();
}

}  // namespace

// Only the exact pairs 7.0 and 6.5 belong to this layout; 7.1 or 6.4 does not.
bool IsOlderLayoutVersion(std::uint8_t generation, std::uint8_t minor) {
  return (generation == 7 && minor == 0) || (generation == 6 && minor == 5);
}


// Types 0 to 7 keep their number and the later ones fall back on 4, 6 or 7, for example 8 on 4 and
// 12 on 7. Anything out of range becomes 0. The mapping can't be undone, so a saved type 8 loads
// as 4.
int OlderLineType(int lineType) {
  static constexpr int kMap[DOC_LINETYPES] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 6, 4, 6, 7, 6, 6};
  if (lineType < 0 || lineType >= DOC_LINETYPES) return 0;
  return kMap[lineType];
}

// Colours below OLDER_COLORS keep their index. Higher ones up to 255 take the nearest of those
// first entries, so the table must reach the index given. Anything else becomes 0.
int OlderColor(int color, const std::uint32_t* table) {
  if (color >= 0 && color < OLDER_COLORS) return color;
  if (color < 0 || color > 255) return 0;
  return AttrNearestColor(table[color], table, OLDER_COLORS);
}

// Returns a place counted from 1. A width listed in olderWidths gives its own place; otherwise the
// closest in millimetres wins, and the strict comparison keeps the earlier one on a tie. With
// places 1 and 2 at 0.25 and 0.5 mm and the others further off, 0.35 mm gives 1. An index outside
// widthMm counts as 0 mm.
int OlderWidth(int width, const std::array<int, OLDER_WIDTHS>& olderWidths, const double* widthMm,
               int widthCount) {
  for (int k = 0; k < OLDER_WIDTHS; ++k)
    if (olderWidths[static_cast<std::size_t>(k)] == width) return k + 1;
  auto value = [&](int index) {
    return index >= 0 && index < widthCount ? widthMm[index] : 0.0;
  };
  const double target = value(width);
  int best = 1;
  double bestDiff = INFINITY;
  for (int k = 0; k < OLDER_WIDTHS; ++k) {
    const double diff = std::fabs(value(olderWidths[static_cast<std::size_t>(k)]) - target);
    if (diff < bestDiff) {
      bestDiff = diff;
      best = k + 1;
    }
  }
  return best;
}

// Undoes OlderWidth where the width was in the list: 1 gives the first entry. A byte outside the
// places is passed on as it is.
int WidthFromOlder(int older, const std::array<int, OLDER_WIDTHS>& olderWidths) {
  if (older < 1 || older > OLDER_WIDTHS) return older;
  return olderWidths[static_cast<std::size_t>(older - 1)];
}

// Tries an exact match in the whole table, then a free extended entry, and only with the table
// full the nearest colour. Adding changes the caller's table, so a second hatch of the same colour
// finds the entry made by the first. LoadSettings frees the extended entries beforehand, which
// makes room for the file's colours.
int ColorIndexOrAdd(std::uint32_t rgb, std::uint32_t* table) {
  for (int i = 0; i < 256; ++i)
    if (table[i] == rgb) return i;
  for (int i = ATTR_FIXED_COLORS; i < 256; ++i)
    if (table[i] == kFreeColor) {
      table[i] = rgb;
      return i;
    }
  return AttrNearestColor(rgb, table, 256);
}

void SerializeOlderLayout(CDrawDoc& doc, cw::CArchive& ar, DocNativeState& st,
                          NativeAppState& app) {
  // The label is set for both directions and before any data is handled, so it is in place even
  // when the load or save stops with an exception.
  app.formatLabel = " (V4)";
  if (ar.IsStoring()) Store(doc, ar, st, app);
  else Load(doc, ar, st, app);
}

}  // namespace tv
