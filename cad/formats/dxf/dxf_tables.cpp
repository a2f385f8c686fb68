#include "cad/formats/dxf/dxf_tables.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_hatch.h"
#include "cad/model/attr_tables.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/large_block.h"

namespace tv {

namespace {

// Reads groups until the next code 0 (its value is then in ctx.value).
void SkipToCode0(DxfReadContext& ctx) {
  while (ctx.error == 0 && ctx.DxfReadGroup(kDxfFromFile) != 0) {
  }
}

// Gathers the groups of one record: reads until the next code 0.
void GatherRecord(DxfReadContext& ctx) {
  ctx.ClearGroups();
  int code = ctx.DxfReadGroup(kDxfFromFile);
  while (ctx.error == 0 && code != 0) {
    ctx.StoreGroup(code);
    code = ctx.DxfReadGroup(kDxfFromFile);
  }
}

// Skips non-code-0 groups at the start of a list (message 7 once).
void SkipStrayGroups(DxfReadContext& ctx, int code) {
  if (code == 0) return;
  ctx.WriteLogMessage(7);
  SkipToCode0(ctx);
}

}  // namespace

std::string DxfFormatG(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  // The shortest text that reads back as the same double.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// ---- HEADER -------------------------------------------------------------------------------------

int DxfFileEncoding(DxfReadContext& ctx, std::string_view codePage) {
  const int encoding = DxfEncodingOf(codePage, ctx.sourceVersion);
  if (encoding != 1) return encoding;
  // Japanese files often declare the exporters' default 1252 and hold
  // CP932 names and texts: those are read as the CP932 they are.
  if (ctx.cp932Values < 0) ctx.cp932Values = DxfLooksCp932(ctx.data, ctx.pos, ctx.groupMode) ? 1 : 0;
  return ctx.cp932Values == 1 ? 0 : 1;
}

void DxfFitPaper(DxfReadContext& ctx, bool minRead, bool maxRead) {
  const bool paperSpace = ctx.drawingSpace == 0;
  const int mode = paperSpace ? 1 : ctx.options.autoPaper;
  if (mode != 0) {
    if (minRead && maxRead) {
      if (mode == 2 && std::isfinite(ctx.options.inScale) && ctx.options.inScale > 0)
        ctx.importScale = ctx.options.inScale;
      const double s = ctx.importScale;
      const double w = (ctx.extMax[0] - ctx.extMin[0]) / s;
      const double h = (ctx.extMax[1] - ctx.extMin[1]) / s;
      if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
        bool centred = true;
        if (mode == 1) {
          for (int p = 4; p >= 0; --p) {
            tagBLINE r{};
            PaperGetSize(p, &r);
            if (r.p2.x >= w && r.p2.y >= h) {
              ctx.paper = p;
              break;
            }
          }
        } else {
          tagBLINE r{};
          PaperGetSize(ctx.options.inPaper, &r);
          // An index that names no paper leaves the drawing without one.
          if (r.p2.x > 0 && r.p2.y > 0) ctx.paper = ctx.options.inPaper;
          centred = ctx.options.inPosition != 0;
        }
        if (ctx.paper >= 0 && !paperSpace) {
          if (centred) {
            tagBLINE r{};
            PaperGetSize(ctx.paper, &r);
            ctx.originOffset.x = r.p2.x / 2 - (ctx.extMin[0] + ctx.extMax[0]) / 2 / s;
            ctx.originOffset.y = r.p2.y / 2 - (ctx.extMin[1] + ctx.extMax[1]) / 2 / s;
          } else {
            ctx.originOffset.x = -(ctx.extMin[0] / s);
            ctx.originOffset.y = -(ctx.extMin[1] / s);
          }
        }
      }
    } else if (mode == 2 && !paperSpace) {
      ctx.WriteLogMessage(40);
    }
  }
  if (ctx.paper < 0) {
    ctx.importScale = 1.0;
  } else if (ctx.importScale != 1.0) {
    const double keep = ctx.doc.m_dCurScale;
    ctx.doc.m_dCurScale = ctx.importScale;
    ctx.doc.AppendScaleSubfig(false);
    ctx.doc.m_dCurScale = keep;
  }
}

void DxfReadHeader(DxfReadContext& ctx) {
  const bool paperSpace = ctx.drawingSpace == 0;
  int code = ctx.DxfReadGroup(kDxfFromFile);
  if (code == 999) {
    if (CDocSummaryProps* s = ctx.doc.Summary()) s->SetTitle(DxfValueToCp932(ctx.value, 0));
    code = ctx.DxfReadGroup(kDxfFromFile);
  }
  if (code != 9 && code != 0) {
    ctx.WriteLogMessage(0);
    while (ctx.error == 0 && code != 9 && code != 0) code = ctx.DxfReadGroup(kDxfFromFile);
  }
  bool minRead = false, maxRead = false;
  std::string codePage;
  while (ctx.error == 0 && code == 9) {
    const std::string name = ctx.value;
    ctx.ClearGroups();
    code = ctx.DxfReadGroup(kDxfFromFile);
    while (ctx.error == 0 && code != 9 && code != 0) {
      ctx.StoreGroup(code);
      code = ctx.DxfReadGroup(kDxfFromFile);
    }
    tagBPOINT p{};
    if (name == (paperSpace ? "$PEXTMIN" : "$EXTMIN")) {
      if (ctx.PointOf(0, &p)) {
        ctx.extMin[0] = p.x;
        ctx.extMin[1] = p.y;
        minRead = true;
      }
    } else if (name == (paperSpace ? "$PEXTMAX" : "$EXTMAX")) {
      if (minRead && ctx.PointOf(0, &p)) {
        ctx.extMax[0] = p.x;
        ctx.extMax[1] = p.y;
        maxRead = true;
      }
    } else if (name == "$DIMSCALE" && !paperSpace) {
      double s = 0.0;
      // A negative or zero scale would mirror or collapse the drawing.
      if (ctx.RealOf(40, &s) && s > 0 && std::isfinite(s)) ctx.importScale = s;
    } else if (name == "$ACADVER") {
      if (const std::string* v = ctx.TextOf(1)) ctx.sourceVersion = *v;
      ctx.encoding = DxfFileEncoding(ctx, codePage);
    } else if (name == "$DWGCODEPAGE") {
      if (const std::string* v = ctx.TextOf(3)) codePage = *v;
      ctx.encoding = DxfFileEncoding(ctx, codePage);
    }
  }
  const bool usable = minRead && maxRead && DxfExtentsUsable(ctx.extMin, ctx.extMax);
  if (!paperSpace) ctx.headerExtentsValid = usable;
  // Without usable extents in the header (ezdxf writes 1e20, others
  // nothing or zeros) the paper is fitted to the entities' own extents.
  if (!usable && !paperSpace && ctx.options.autoPaper != 0) {
    if (DxfDeferPaperFit(ctx, minRead, maxRead)) return;
    if (DxfFitPaperToEntities(ctx)) {
      if (ctx.options.autoPaper == 2 && !(minRead && maxRead)) ctx.WriteLogMessage(40);
      return;
    }
  }
  DxfFitPaper(ctx, minRead, maxRead);
}

bool DxfFitPaperToEntities(DxfReadContext& ctx) {
  if (ctx.measuring || ctx.drawingSpace == 0 || ctx.options.autoPaper == 0) return false;
  double mn[2], mx[2];
  if (!DxfMeasureEntities(ctx, mn, mx)) return false;
  for (int i = 0; i < 2; ++i) {
    ctx.extMin[i] = mn[i];
    ctx.extMax[i] = mx[i];
  }
  DxfFitPaper(ctx, true, true);
  return true;
}

bool DxfDeferPaperFit(DxfReadContext& ctx, bool minRead, bool maxRead) {
  // Fit mode 1 at scale 1 gives the entities nothing but an offset, which
  // the records read in DXF units take afterwards as exactly as while
  // being read.  A scale (mode 2, $DIMSCALE) changes what is read.
  if (ctx.measuring || ctx.drawingSpace == 0 || ctx.options.autoPaper != 1 ||
      ctx.importScale != 1.0)
    return false;
  DxfReadContext::PendingFit& f = ctx.pendingFit;
  f.minRead = minRead;
  f.maxRead = maxRead;
  f.options = ctx.options;
  f.cp932Values = ctx.cp932Values;
  ctx.fitPending = true;
  return true;
}

namespace {

// Brings the pages the reserved records of store will fill in on a helper
// thread, from the front, while the reader makes them: the page faults of
// a store of many megabytes are then off the reading thread.  Nothing is
// written (the pages are made present as zero pages are); a block under
// the huge-page size is left to fault in as it fills.
template <class Store>
void DxfBringStoreRoomIn(DxfReadContext& ctx, Store& store) {
#ifdef MADV_POPULATE_WRITE
  std::pair<void*, std::size_t> room;
  try {
    room = store.RoomAhead();
  } catch (const std::bad_alloc&) {
    return;  // the first record's append reports it
  }
  if (room.second < cw::kLargeBlockBytes) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(room.first) & ~(page - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(room.first) + room.second;
  try {
    ctx.storeHelpers.emplace_back([from, to](std::stop_token stop) {
      constexpr std::uintptr_t kStep = std::uintptr_t{2} << 20;
      for (std::uintptr_t at = from; at < to && !stop.stop_requested(); at += kStep)
        if (::madvise(reinterpret_cast<void*>(at), std::min(kStep, to - at), MADV_POPULATE_WRITE) != 0)
          return;
    });
  } catch (const std::system_error&) {
    // No helper: the pages fault in as the records fill them.
  }
#else
  (void)ctx;
  (void)store;
#endif
}

}  // namespace

void DxfBeginPendingFit(DxfReadContext& ctx) {
  if (!ctx.fitPending) return;
  DxfReadContext::PendingFit& f = ctx.pendingFit;
  CDrawDoc& doc = ctx.doc;
  f.sectionPos = ctx.pos;
  f.sized = false;
  f.lineStart = doc.m_Lines.Size();
  f.circleStart = doc.m_Circles.Size();
  f.keptMin = doc.m_ExtMin;
  f.keptMax = doc.m_ExtMax;
  f.begun = true;
  GeoBoundsInit(&doc.m_ExtMin, &doc.m_ExtMax);
}

void DxfSizePendingStores(DxfReadContext& ctx) {
  DxfReadContext::PendingFit& f = ctx.pendingFit;
  if (!ctx.fitPending || f.sized) return;
  f.sized = true;
  // The line and circle stores are sized for the entities of the section,
  // as the measuring read sizes them, so that each fills one block (in huge
  // pages where the system gives them): counted on the text.
  if (ctx.groupMode != DXF_GROUPS_TEXT || f.sectionPos >= ctx.data.size()) return;
  const std::string_view rest = std::string_view(ctx.data).substr(f.sectionPos);
  auto room = [](auto& store, long more) {
    const long want = static_cast<long>(store.Size()) + more;
    if (more > 0 && want < 0x7FFFFFFF) store.Reserve(static_cast<int>(want));
  };
  // A mapped file was counted while it was brought in.
  long counts[kDxfCountedWordCount] = {};
  if (!ctx.data.CountedWordLines(f.sectionPos, counts))
    for (int w = 0; w < kDxfCountedWordCount; ++w)
      counts[w] = DxfCountWordLines(rest, 0, rest.size(), kDxfCountedWords[w]);
  CDrawDoc& doc = ctx.doc;
  room(doc.m_Lines, counts[0]);
  room(doc.m_Circles, counts[1] + counts[2]);
  DxfBringStoreRoomIn(ctx, doc.m_Lines);
  DxfBringStoreRoomIn(ctx, doc.m_Circles);
}

void DxfSettlePendingFit(DxfReadContext& ctx, bool allRead) {
  if (!ctx.fitPending) return;
  ctx.fitPending = false;
  DxfReadContext::PendingFit& f = ctx.pendingFit;
  CDrawDoc& doc = ctx.doc;
  tagBPOINT lo{}, hi{};
  GeoBoundsInit(&lo, &hi);
  if (f.begun) {
    lo = doc.m_ExtMin;
    hi = doc.m_ExtMax;
    doc.m_ExtMin = f.keptMin;
    doc.m_ExtMax = f.keptMax;
  }
  double mn[2] = {0.0, 0.0}, mx[2] = {0.0, 0.0};
  bool any = false;
  if (allRead) {
    // Every entity was read here in DXF units: their extents are the
    // measure.
    any = lo.x <= hi.x && lo.y <= hi.y && std::isfinite(lo.x) && std::isfinite(lo.y) &&
          std::isfinite(hi.x) && std::isfinite(hi.y);
    mn[0] = lo.x;
    mn[1] = lo.y;
    mx[0] = hi.x;
    mx[1] = hi.y;
  } else {
    // The measuring read starts from the options as the header left them.
    std::swap(ctx.options, f.options);
    std::swap(ctx.cp932Values, f.cp932Values);
    try {
      any = DxfMeasureEntities(ctx, mn, mx);
    } catch (...) {
      std::swap(ctx.options, f.options);
      std::swap(ctx.cp932Values, f.cp932Values);
      throw;
    }
    std::swap(ctx.options, f.options);
    std::swap(ctx.cp932Values, f.cp932Values);
  }
  f.options = DxfOptions{};
  if (any) {
    for (int i = 0; i < 2; ++i) {
      ctx.extMin[i] = mn[i];
      ctx.extMax[i] = mx[i];
    }
    DxfFitPaper(ctx, true, true);
  } else {
    DxfFitPaper(ctx, f.minRead, f.maxRead);
  }
  // Mode 1 keeps scale 1: the records read so far take the offset.
  const tagBPOINT o = ctx.originOffset;
  if (DxfXform* xf = ctx.entityXform) {
    xf->offset = o;
    xf->xFactor = xf->yFactor = 1.0 / ctx.importScale;
  }
  if (o.x == 0 && o.y == 0) return;
  for (int i = f.lineStart; i < doc.m_Lines.Size(); ++i) {
    tagBLINE& l = doc.m_Lines[i].line;
    l.p1 = {l.p1.x + o.x, l.p1.y + o.y};
    l.p2 = {l.p2.x + o.x, l.p2.y + o.y};
  }
  for (int i = f.circleStart; i < doc.m_Circles.Size(); ++i) {
    tagBCIRC& c = doc.m_Circles[i].circ;
    c.cx += o.x;
    c.cy += o.y;
  }
}

bool DxfExtentsUsable(const double min[2], const double max[2]) {
  for (int i = 0; i < 2; ++i)
    if (!(min[i] < max[i]) || !(std::fabs(min[i]) < 1e20) || !(std::fabs(max[i]) < 1e20))
      return false;
  return true;
}

// ---- TABLES ---------------------------------------------------------------------------------------

double DxfDashRatio(const double* lengths, int count) {
  double drawn = 0.0, gaps = 0.0;
  for (int i = 0; i < count; ++i) {
    if (lengths[i] > 0) drawn += lengths[i];
    else if (lengths[i] < 0) gaps += -lengths[i];
  }
  return gaps > 0 ? drawn / gaps : 0.0;
}

void DxfAssignUndefinedLineTypes(DxfReadContext& ctx) {
  double ratios[DOC_LINETYPES] = {};
  int counts[DOC_LINETYPES] = {};
  for (int t = 1; t < DOC_LINETYPES; ++t) {
    const tagLINETYPE& lt = ctx.doc.m_LineTypes[static_cast<std::size_t>(t)];
    const int n = std::clamp(lt.count, 0, LINETYPE_MAX_LENGTHS);
    counts[t] = n;
    ratios[t] = DxfDashRatio(lt.lengths, n);
  }
  for (DxfUndefinedLineType& u : ctx.options.undefinedLineTypes) {
    int type = 0;
    if (u.elements > 10) {
      type = DOC_LINETYPES - 1;
    } else if (u.elements > 0) {
      double best = 0.0;
      for (int t = 1; t < DOC_LINETYPES; ++t) {
        if (counts[t] != u.elements) continue;
        const double d = std::fabs(ratios[t] - u.ratio);
        if (type == 0 || d < best) {
          type = t;
          best = d;
        }
      }
    }
    u.lineType = type;
    ctx.WriteLogLine(cw::Utf8ToCp932("線種名'") + u.name + cw::Utf8ToCp932("'は") +
                     AttrLineTypeName(type) + cw::Utf8ToCp932("にしました"));
  }
}

namespace {

enum class TableKind { Layer, Ltype, Style, Appid, Other };

TableKind KindOf(std::string_view name) {
  switch (DxfTableKeyword(name)) {
    case DXF_KW_LAYER: return TableKind::Layer;
    case DXF_KW_LTYPE: return TableKind::Ltype;
    case DXF_KW_STYLE: return TableKind::Style;
    case DXF_KW_APPID: return TableKind::Appid;
    default: return TableKind::Other;
  }
}

// Reads code-0 groups until ENDTAB or a keyword of 3 or less.
int SkipToEndOfTable(DxfReadContext& ctx) {
  int kw = DxfTableKeyword(ctx.value);
  while (ctx.error == 0 && kw != DXF_KW_ENDTAB && kw > DXF_KW_ENDSEC) {
    SkipToCode0(ctx);
    kw = DxfTableKeyword(ctx.value);
  }
  return ctx.error == 0 ? kw : DXF_KW_EOF;
}

void LayerEntry(DxfReadContext& ctx, const std::string& name) {
  const int idx = ctx.MapLayer(name);
  if (idx < 0) {
    ctx.NoteUndefinedLayer(name);
    return;
  }
  DxfLayerAttr& attr = ctx.layerAttrs[static_cast<std::size_t>(idx)];
  long color = 0;
  if (!ctx.IntOf(62, &color)) ctx.WriteLogMessage(11);
  else if (color >= 1 && color <= 255) attr.color = static_cast<std::uint8_t>(color);
  else ctx.WriteLogMessage(17);
  if (const std::string* lt = ctx.TextOf(6)) {
    const int t = ctx.MapLineType(*lt);
    if (t >= 0) attr.lineType = static_cast<std::uint8_t>(t);
    else ctx.WriteLogMessage(2);
  } else {
    ctx.WriteLogMessage(12);
  }
}

void LtypeEntry(DxfReadContext& ctx, const std::string& name) {
  if (DxfEqualNoCase(name, "BYBLOCK") || DxfEqualNoCase(name, "BYLAYER")) return;
  // Named in a list, or noted by an earlier entry of this table.
  if (ctx.MapLineType(name) >= 0) return;
  DxfUndefinedLineType u;
  u.name = name;
  long elements = 0;
  if (ctx.IntOf(73, &elements)) u.elements = static_cast<int>(std::clamp(elements, 0L, 1000L));
  std::vector<double> lengths;
  for (const DxfNumberGroup& g : ctx.numbers)
    if (g.code == 49) lengths.push_back(g.real);
  u.ratio = DxfDashRatio(lengths.data(), static_cast<int>(lengths.size()));
  ctx.options.undefinedLineTypes.push_back(std::move(u));
}

void StyleEntry(DxfReadContext& ctx) {
  long flags = 0;
  if (!ctx.IntOf(70, &flags)) return;
  int flag = -1;
  if (flags & 4) {
    flag = 1;
  } else {
    const std::string* font = ctx.TextOf(3);
    if (font && !font->empty() && (*font)[0] == '@') flag = 0;
  }
  if (flag < 0) return;
  const std::string* name = ctx.TextOf(2);
  if (!name) {
    ctx.WriteLogMessage(33);
    return;
  }
  for (const DxfVerticalStyle& v : ctx.verticalStyles)
    if (v.name == *name) return;
  ctx.verticalStyles.push_back({flag, *name});
}

// The entries of one table; returns the keyword that ended them.
int ReadEntries(DxfReadContext& ctx, TableKind kind) {
  int kw = DxfTableKeyword(ctx.value);
  bool endRatios = kind == TableKind::Ltype;
  while (ctx.error == 0 && kw != DXF_KW_ENDTAB && kw > DXF_KW_ENDSEC) {
    const std::string entry = ctx.value;
    if (kind == TableKind::Other) {
      SkipToCode0(ctx);
      kw = DxfTableKeyword(ctx.value);
      continue;
    }
    const int entryKw = DxfTableKeyword(entry);
    if (kind == TableKind::Layer && entryKw != DXF_KW_LAYER) {
      ctx.WriteLogMessage(16);
      kw = SkipToEndOfTable(ctx);
      break;
    }
    if ((kind == TableKind::Ltype && entryKw != DXF_KW_LTYPE) ||
        (kind == TableKind::Style && entryKw != DXF_KW_STYLE)) {
      ctx.WriteLogMessage(32);
      kw = SkipToEndOfTable(ctx);
      break;
    }
    GatherRecord(ctx);
    if (ctx.error) break;
    const std::string* name = ctx.TextOf(2);
    switch (kind) {
      case TableKind::Layer:
        if (!name) {
          ctx.WriteLogMessage(10);
          kw = SkipToEndOfTable(ctx);
          goto done;
        }
        LayerEntry(ctx, *name);
        break;
      case TableKind::Ltype:
        if (!name) ctx.WriteLogMessage(33);
        else LtypeEntry(ctx, *name);
        break;
      case TableKind::Style:
        StyleEntry(ctx);
        break;
      case TableKind::Appid:
        if (name && ctx.sourceApplication.empty()) ctx.sourceApplication = *name;
        break;
      case TableKind::Other:
        break;
    }
    kw = DxfTableKeyword(ctx.value);
  }
done:
  if (endRatios) DxfAssignUndefinedLineTypes(ctx);
  return ctx.error == 0 ? kw : DXF_KW_EOF;
}

}  // namespace

void DxfReadTables(DxfReadContext& ctx) {
  SkipStrayGroups(ctx, ctx.DxfReadGroup(kDxfFromFile));
  int kw = DxfTableKeyword(ctx.value);
  while (ctx.error == 0 && kw > DXF_KW_ENDSEC) {
    if (kw != DXF_KW_TABLE) {
      ctx.WriteLogMessage(13);
      do {
        SkipToCode0(ctx);
        kw = DxfTableKeyword(ctx.value);
      } while (ctx.error == 0 && kw > DXF_KW_ENDTAB);
      if (kw == DXF_KW_ENDTAB) {
        SkipToCode0(ctx);
        kw = DxfTableKeyword(ctx.value);
      }
      continue;
    }
    GatherRecord(ctx);
    if (ctx.error) break;
    const std::string* name = ctx.TextOf(2);
    if (!name) {
      ctx.WriteLogMessage(15);
      kw = SkipToEndOfTable(ctx);
    } else {
      kw = ReadEntries(ctx, KindOf(*name));
    }
    if (ctx.error) break;
    if (kw == DXF_KW_ENDTAB) {
      SkipToCode0(ctx);
      kw = DxfTableKeyword(ctx.value);
    } else {
      ctx.WriteLogMessage(14);
    }
  }
}

// ---- BLOCKS -----------------------------------------------------------------------------------------

namespace {

class BlockRecorder {
 public:
  BlockRecorder(DxfReadContext& ctx, tagBPOINT base) : ctx_(ctx), base_(base) {}

  // Records the entity whose groups are stored; false (message logged)
  // when a required group is missing.
  bool Record(int kw, const std::string& kind) {
    out_.clear();
    Pair("0", kind);
    if (kw != DXF_KW_VERTEX && kw != DXF_KW_SEQEND) Common();
    if (kw == DXF_KW_SKIPPED && kind == "HATCH") return Hatch();
    switch (kw) {
      case DXF_KW_LINE:
      case DXF_KW_3DLINE:
        return Points({1, 0});
      case DXF_KW_POINT:
        return Points({0});
      case DXF_KW_CIRCLE:
        return Points({0}) && Real(40, 21);
      case DXF_KW_ARC:
        return Points({0}) && Real(40, 21) && Real(50, 22) && Real(51, 22);
      case DXF_KW_TRACE:
      case DXF_KW_SOLID:
        return Points({3, 2, 1, 0});
      case DXF_KW_TEXT:
      case DXF_KW_ATTRIB: {
        if (!Points({0})) return false;
        OptPoint(1);
        if (!Text(1, 23)) return false;
        if (!Real(40, 24)) return false;
        OptReal(41);
        OptReal(50);
        OptText(7);
        OptInt(72);
        OptInt(73);
        return true;
      }
      case DXF_KW_3DFACE:
        if (!Points({3, 2, 1, 0})) return false;
        OptInt(70);
        return true;
      case DXF_KW_DIMENSION:
        if (!Text(2, 20)) return false;
        OptRaw(12);
        OptRaw(22);
        return true;
      case DXF_KW_INSERT: {
        tagBPOINT p{0, 0};
        ctx_.PointOf(0, &p);
        Pair("10", DxfFormatG(p.x - base_.x));
        Pair("20", DxfFormatG(p.y - base_.y));
        if (!Text(2, 20)) return false;
        for (int c : {41, 42, 43, 50}) OptReal(c);
        for (int c : {70, 71}) OptInt(c);
        for (int c : {44, 45}) OptReal(c);
        return true;
      }
      case DXF_KW_POLYLINE:
        OptInt(70);
        return true;
      case DXF_KW_VERTEX:
        if (!Points({0})) return false;
        OptReal(42);
        OptInt(70);
        return true;
      case DXF_KW_ELLIPSE: {
        // The major axis end is relative to the centre: not shifted.
        if (!Points({0})) return false;
        tagBPOINT axis{};
        if (!ctx_.PointOf(1, &axis)) {
          ctx_.WriteLogMessage(9);
          return false;
        }
        Pair("11", DxfFormatG(axis.x));
        Pair("21", DxfFormatG(axis.y));
        return Real(40, 35) && Real(41, 22) && Real(42, 22);
      }
      case DXF_KW_MLINE:
        if (!Int(71, 37) || !Int(72, 36)) return false;
        Sequence({11, 21, 42});
        return true;
      case DXF_KW_MTEXT: {
        if (!Points({0})) return false;
        const std::string* t = ctx_.TextOf(1);
        if (!t || t->empty()) {
          ctx_.WriteLogMessage(23);
          return false;
        }
        if (!Real(40, 24)) return false;
        // The drawing direction (72) is optional: writers leave it out when
        // it is the default (left to right), and the text must not be lost.
        if (!Int(71, 34)) return false;
        OptInt(72);
        // A rotation wins over a direction, as in the entities section.
        if (!OptReal(50)) {
          double dx = 0, dy = 0;
          if (ctx_.RealOf(11, &dx) && ctx_.RealOf(21, &dy)) {
            Pair("11", DxfFormatG(dx));
            Pair("21", DxfFormatG(dy));
          }
        }
        OptText(7);
        for (const DxfStringGroup& g : ctx_.strings)
          if (g.code == 1 || g.code == 3) Pair(g.code == 1 ? "1" : "3", g.text);
        return true;
      }
      case DXF_KW_LEADER:
        if (!Int(76, 36)) return false;
        OptReal(41);
        Sequence({10, 20, 42});
        return true;
      case DXF_KW_SPLINE:
        if (!Int(70, 38)) return false;
        OptInt(73);
        OptInt(74);
        // Fit points and control points both, so either can be replayed.
        Sequence({10, 20, 11, 21, 42});
        return true;
      case DXF_KW_LWPOLYLINE:
        if (!Int(90, 36)) return false;
        OptInt(70);
        Sequence({10, 20, 42});
        return true;
      case DXF_KW_XLINE:
      case DXF_KW_RAY: {
        if (!Points({0})) return false;
        tagBPOINT d{};
        if (!ctx_.PointOf(1, &d)) {
          ctx_.WriteLogMessage(9);
          return false;
        }
        Pair("11", DxfFormatG(d.x));
        Pair("21", DxfFormatG(d.y));
        return true;
      }
      case DXF_KW_SEQEND:
        return true;
      default:
        return false;
    }
  }

  const std::vector<std::string>& Lines() const { return out_; }

 private:
  // Loops as bulged polyline paths and the pattern's families; a hatch
  // whose boundary cannot be read is kept too, so that each insertion
  // counts it as not read.
  bool Hatch() {
    DxfHatchShape shape;
    if (!DxfParseHatch(ctx_, &shape)) return true;
    for (const auto& [code, value] : DxfHatchGroups(shape, base_)) Pair(Code(code), value);
    return true;
  }

  void Pair(std::string_view code, std::string_view value) {
    out_.emplace_back(code);
    out_.emplace_back(value);
  }
  static std::string Code(int c) { return std::to_string(c); }

  void Common() {
    const std::string* layer = ctx_.TextOf(8);
    if (!layer || layer->empty()) {
      ctx_.WriteLogMessage(16);
      Pair("8", "");
    } else if (*layer != "0" && ctx_.MapLayer(*layer) < 0) {
      ctx_.NoteUndefinedLayer(*layer);
      Pair("8", "");
    } else {
      Pair("8", *layer);
    }
    long color = 0;
    if (ctx_.IntOf(62, &color)) {
      if (color < 256) Pair("62", std::to_string(color));
      else ctx_.WriteLogMessage(17);
    }
    if (const std::string* lt = ctx_.TextOf(6)) Pair("6", *lt);
  }

  bool Points(std::initializer_list<int> ns) {
    for (int n : ns) {
      tagBPOINT p{};
      if (!ctx_.PointOf(n, &p)) {
        ctx_.WriteLogMessage(9);
        return false;
      }
      Pair(Code(10 + n), DxfFormatG(p.x - base_.x));
      Pair(Code(20 + n), DxfFormatG(p.y - base_.y));
    }
    return true;
  }
  void OptPoint(int n) {
    tagBPOINT p{};
    if (!ctx_.PointOf(n, &p)) return;
    Pair(Code(10 + n), DxfFormatG(p.x - base_.x));
    Pair(Code(20 + n), DxfFormatG(p.y - base_.y));
  }
  bool Real(int c, int msg) {
    double v = 0;
    if (!ctx_.RealOf(c, &v)) {
      ctx_.WriteLogMessage(msg);
      return false;
    }
    Pair(Code(c), DxfFormatG(v));
    return true;
  }
  bool OptReal(int c) {
    double v = 0;
    if (!ctx_.RealOf(c, &v)) return false;
    Pair(Code(c), DxfFormatG(v));
    return true;
  }
  void OptRaw(int c) { OptReal(c); }
  bool Int(int c, int msg) {
    long v = 0;
    if (!ctx_.IntOf(c, &v)) {
      ctx_.WriteLogMessage(msg);
      return false;
    }
    Pair(Code(c), std::to_string(v));
    return true;
  }
  void OptInt(int c) {
    long v = 0;
    if (ctx_.IntOf(c, &v)) Pair(Code(c), std::to_string(v));
  }
  bool Text(int c, int msg) {
    const std::string* t = ctx_.TextOf(c);
    if (!t || (c == 1 && t->empty())) {
      ctx_.WriteLogMessage(msg);
      return false;
    }
    Pair(Code(c), *t);
    return true;
  }
  void OptText(int c) {
    if (const std::string* t = ctx_.TextOf(c)) Pair(Code(c), *t);
  }
  // The number groups of the given codes in file order; x codes (10-18)
  // and y codes (20-28) of points shifted by the base point.
  void Sequence(std::initializer_list<int> codes) {
    for (const DxfNumberGroup& g : ctx_.numbers) {
      bool wanted = false;
      for (int c : codes) wanted = wanted || c == g.code;
      if (!wanted) continue;
      double v = g.real;
      if (g.code >= 10 && g.code <= 18) v -= base_.x;
      else if (g.code >= 20 && g.code <= 28) v -= base_.y;
      Pair(Code(g.code), DxfFormatG(v));
    }
  }

  DxfReadContext& ctx_;
  tagBPOINT base_;
  std::vector<std::string> out_;
};

// Whether a recorded kind is one the block recorder knows.
bool Recordable(int kw) {
  return kw >= DXF_KW_LINE && kw <= DXF_KW_SEQEND && kw != DXF_KW_SKIPPED && kw != 24;
}

// Records the entities of one block up to ENDBLK or a section keyword;
// returns that keyword.
int RecordBlockEntities(DxfReadContext& ctx, tagBPOINT base) {
  BlockRecorder rec(ctx, base);
  int kw = DxfEntityKeyword(ctx.value);
  while (ctx.error == 0 && kw != DXF_KW_ENDBLK && kw > DXF_KW_ENDSEC) {
    const bool hatch = kw == DXF_KW_SKIPPED && ctx.value == "HATCH";
    if (!Recordable(kw) && !hatch) {
      SkipToCode0(ctx);
      kw = DxfEntityKeyword(ctx.value);
      continue;
    }
    const std::string kind = ctx.value;
    // Gather the groups, checking the extrusion direction on the way.
    ctx.ClearGroups();
    int code = ctx.DxfReadGroup(kDxfFromFile);
    std::vector<long> offAxis;  // source lines of extrusion groups off (0, 0, 1)
    while (ctx.error == 0 && code != 0) {
      if (code >= 210 && code <= 230 && code % 10 == 0) {
        const double v = ctx.groupMode == DXF_GROUPS_TEXT ? DxfParseReal(ctx.value) : ctx.binaryReal;
        if (v != (code == 230 ? 1.0 : 0.0)) offAxis.push_back(ctx.sourceLine);
      }
      ctx.StoreGroup(code);
      code = ctx.DxfReadGroup(kDxfFromFile);
    }
    if (ctx.error) break;
    // A plane seen from below is recorded in the drawing's terms; any other
    // extrusion drops the entity.
    ctx.FlipDownwardExtrusion(kw);
    // A hatch seen from below is mirrored by its own reading.
    const bool extruded = ctx.Extruded() && !(hatch && ctx.ExtrudedDown());
    if (extruded) {
      const long at = ctx.sourceLine;
      for (long line : offAxis) {
        ctx.sourceLine = line;
        ctx.WriteLogMessage(39);
      }
      ctx.sourceLine = at;
    }
    if (!extruded && rec.Record(kw, kind)) {
      for (const std::string& line : rec.Lines()) ctx.blockLines.push_back(line);
    }
    kw = DxfEntityKeyword(ctx.value);
  }
  ctx.blockLines.emplace_back("0");
  ctx.blockLines.emplace_back("ENDSEC");
  return ctx.error == 0 ? kw : DXF_KW_EOF;
}

}  // namespace

void DxfReadBlocks(DxfReadContext& ctx) {
  SkipStrayGroups(ctx, ctx.DxfReadGroup(kDxfFromFile));
  int kw = DxfEntityKeyword(ctx.value);
  while (ctx.error == 0 && kw > DXF_KW_ENDSEC) {
    if (kw != DXF_KW_BLOCK) {
      ctx.WriteLogMessage(18);
      do {
        SkipToCode0(ctx);
        kw = DxfEntityKeyword(ctx.value);
      } while (ctx.error == 0 && kw > DXF_KW_ENDBLK);
      if (kw == DXF_KW_ENDBLK) {
        SkipToCode0(ctx);
        kw = DxfEntityKeyword(ctx.value);
      }
      continue;
    }
    GatherRecord(ctx);
    if (ctx.error) break;
    const std::string* name = ctx.TextOf(2);
    if (!name || name->empty()) {
      ctx.WriteLogMessage(20);
      ctx.WriteLogMessage(19);
      kw = DxfEntityKeyword(ctx.value);
      continue;
    }
    bool again = false;
    for (const DxfBlock& b : ctx.blocks) again = again || b.name == *name;
    if (again) {
      ctx.WriteLogMessage(26);
      kw = DxfEntityKeyword(ctx.value);
      while (ctx.error == 0 && kw > DXF_KW_ENDSEC) {
        SkipToCode0(ctx);
        kw = DxfEntityKeyword(ctx.value);
      }
      break;
    }
    tagBPOINT base{0, 0};
    ctx.PointOf(0, &base);
    DxfBlock block;
    block.firstLine = static_cast<int>(ctx.blockLines.size());
    block.name = *name;
    kw = RecordBlockEntities(ctx, base);
    block.lineCount = static_cast<int>(ctx.blockLines.size()) - block.firstLine;
    ctx.blocks.push_back(std::move(block));
    if (ctx.error) break;
    if (kw == DXF_KW_ENDBLK) {
      SkipToCode0(ctx);
      kw = DxfEntityKeyword(ctx.value);
    } else {
      ctx.WriteLogMessage(19);
    }
  }
}

}  // namespace tv
