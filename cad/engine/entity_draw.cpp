/*
 * Draws the records of a drawing on a device: one by kind and index, the whole drawing in a fixed
 * order of kinds, or whatever an erase has damaged. A colour is settled first from visibility,
 * link mode and layer editability, and DrawKind then hands the record to the drawer of its kind.
 * Drawing outside a repaint runs between BeginViewDraw and EndViewDraw, which nest by counting
 * m_viewDepth. Erased records leave their boxes in m_erased, and the outermost EndViewDraw
 * repaints what crossed them. Long runs of free lines may be worked out on several threads but
 * reach the device in record order.
 */
#include "cad/engine/entity_draw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "cad/engine/line_types.h"
#include "cad/engine/record_draw.h"
#include "cad/engine/text_codes.h"
#include "cad/model/fig_index.h"
#include "cad/model/line_view.h"
#include "platform/processors.h"

namespace tv {

// The display state goes through the setter so that the null fallback and displayLayerFlag are in
// place before anything draws.
EntityDrawer::EntityDrawer(CDrawDoc& doc, DisplayState* display) : m_doc(doc) {
  SetDisplayState(display);
}

// A null display selects the drawer's own state, so m_display can be dereferenced everywhere
// without a check. A state passed in is kept by pointer and has to outlive its use here.
void EntityDrawer::SetDisplayState(DisplayState* display) {
  m_display = display ? display : &m_ownDisplay;
  UpdateDisplayLayerFlag();
}

// A cached comparison: when the display-layer colour equals the erase colour, records on
// non-editable layers keep their normal colours. Call it again after changing either colour in the
// state, because the colour methods read the flag and not the two colours.
void EntityDrawer::UpdateDisplayLayerFlag() {
  displayLayerFlag = m_display->crDisplayLayer != m_display->crErase;
}

// ---- Colours ---------------------------------------------------------------------------

FigColor EntityDrawer::GetLinkColour(int link, bool editable) const {
  // The sign of the link picks the store. A negative link is the complement of a part index, so -1
  // is part 0 and -3 is part 2; a positive one is a group index plus one, so 1 is group 0; zero is
  // no link and leaves g null.
  const tagFIGGROUP* g = nullptr;
  if (link < 0) {
    const tagFIGPART* p = m_doc.m_Parts.Find(~link);
    g = p;
  } else if (link > 0) {
    g = m_doc.m_Groups.Find(link - 1);
  }
  const DisplayState& d = *m_display;
  // A link that has text wins over the layer state, so such a record shows as selected even on a
  // layer that cannot be edited.
  if (g && g->linkText && !g->linkText.empty()) return d.crSelected;
  if (displayLayerFlag && !editable) return d.crDisplayLayer;
  return d.crNoLink;
}

// Returns false for a hidden record and leaves *out unset, so callers must test the result before
// using the colour.
bool EntityDrawer::GetDisplayColour(const tagFIGHEADS* head, FigColor* out) const {
  if (!m_doc.IsFigVisible(head)) return false;
  const int layer = head->layer;
  // Sixteen layers make a group, so layer 35 falls in group 2. Both the group and the layer must
  // be editable.
  const bool editable = m_doc.m_LayerGroups[layer / 16].editable && m_doc.m_Layers[layer].editable;
  // Link mode is tested first and replaces the record's own colour altogether; the colour table is
  // read only when neither link mode nor the display-layer colour applies.
  if (m_display->bLinkMode) {
    *out = GetLinkColour(head->link, editable);
  } else if (displayLayerFlag && !editable) {
    *out = m_display->crDisplayLayer;
  } else {
    *out = m_doc.m_ColorTable[head->color];
  }
  return true;
}

// A hidden record gets the erase colour instead of being refused, so drawing it paints in that
// colour.
FigColor EntityDrawer::GetDrawColour(const tagFIGHEADS* head) const {
  FigColor c;
  return GetDisplayColour(head, &c) ? c : m_display->crErase;
}

// The arguments change places here: this class passes kind before index, GetFigAt takes index
// before kind.
const tagFIGHEADS* EntityDrawer::Head(int kind, int index) const {
  return m_doc.GetFigAt(index, kind);
}

// ---- One entity -------------------------------------------------------------------------

void EntityDrawer::DrawText(const tagFIGTEXT& text, FigColor colour, DrawContext* dc) {
  const tagTEXTFORMAT* format = m_doc.FindTextFormat(text.attr.format);
  AnnotationDraw& a = GetAnnotationDraw();
  // A code or a link text is shown as its current value or its label,
  // measured anew.
  tagTEXTATTR shown;
  // attr points at the stored text unless the expansion differs, and then at the local copy, so
  // the record itself is not altered by drawing.
  const tagTEXTATTR* attr = &text.attr;
  if (text.attr.text && IsEmbeddedTextCandidate(text.attr.text.view())) {
    std::string value = ExpandTextForExport(m_doc, nullptr, text.attr.text.view(), dc);
    if (value != text.attr.text.view()) {
      shown = text.attr;
      shown.text = std::move(value);
      shown.width = 0;
      attr = &shown;
    }
  }
  a.TextDraw(attr, format, colour, dc);
  // In link mode a text without a link is underlined. An erase must underline in the erase colour
  // too, or the line would stay behind when the text goes.
  const DisplayState& d = *m_display;
  if (d.bLinkMode && text.head.link == 0)
    a.DrawTextLinkUnderline(colour == d.crErase ? d.crErase : d.crSelected, &text, format, dc);
}

// Draws in the colour given and checks neither visibility nor state; that is left to the callers.
// A kind without a case draws nothing.
void EntityDrawer::DrawKind(int kind, int index, FigColor c, DrawContext* dc) {
  AnnotationDraw& a = GetAnnotationDraw();
  switch (kind) {
    case FIG_LINE: {
      // Any line number, a segment's too: drawn from a copy with its head
      // and points.
      const tagFIGLINE line = DocLines(m_doc).Record(index);
      FigDrawLine(c, &line, dc);
      break;
    }
    case FIG_POLYLINE:
      FigDrawPolyline(c, &m_doc.m_Polylines.At(index), dc);
      break;
    case FIG_CIRCLE:
      FigDrawCircle(c, &m_doc.m_Circles.At(index), dc);
      break;
    case FIG_ELLIPSE:
      FigDrawEllipse(c, &m_doc.m_Ellipses.At(index), dc);
      break;
    case FIG_CURVE:
      CurveDrawRecord(c, &m_doc.m_Curves.At(index), dc);
      break;
    case FIG_POINT:
      a.MarkDraw(c, &m_doc.m_Marks.At(index), dc);
      break;
    case FIG_TEXT:
      DrawText(m_doc.m_Texts.At(index), c, dc);
      break;
    case FIG_DIM: {
      const tagFIGDIM& d = m_doc.m_Dims.At(index);
      // A dimension without text still gets its lines; the text kind decides about the text alone.
      if (d.textKind != DIM_TEXT_NONE)
        a.TextDraw(&d.text, m_doc.FindTextFormat(d.text.format), c, dc);
      a.DimDrawLinear(c, m_display->crBackground, &d, dc);
      break;
    }
    case FIG_ANGDIM: {
      const tagFIGANGDIM& d = m_doc.m_AngDims.At(index);
      if (d.textKind != DIM_TEXT_NONE)
        a.TextDraw(&d.text, m_doc.FindTextFormat(d.text.format), c, dc);
      a.DimDrawAngular(c, m_display->crBackground, &d, dc);
      break;
    }
    case FIG_LEADER: {
      const tagFIGLEADER& l = m_doc.m_Leaders.At(index);
      if (l.hasText) a.TextDraw(&l.text, m_doc.FindTextFormat(l.text.format), c, dc);
      a.LeaderDraw(c, m_display->crBackground, &l, dc);
      break;
    }
    case FIG_BALLOON: {
      const tagFIGBALLOON& b = m_doc.m_Balloons.At(index);
      if (b.hasText) a.TextDraw(&b.text, m_doc.FindTextFormat(b.text.format), c, dc);
      a.LeaderDrawBalloon(c, m_display->crBackground, &b, dc);
      break;
    }
    case FIG_HATCH:
      DrawHatchRecord(index, c, dc);
      break;
    default:
      break;
  }
}

// Erasing is the same drawing in the erase colour, which is why both directions share DrawKind.
// The head is looked up before dc is tested, so a bad index is reported even without a context.
void EntityDrawer::DrawEntityAt(int index, bool bDraw, int kind, DrawContext* dc) {
  const tagFIGHEADS* head = Head(kind, index);  // throws outside the store
  if (!head || !dc) return;
  DrawKind(kind, index, bDraw ? GetDrawColour(head) : m_display->crErase, dc);
}

// This and the wrappers after it fix the kind and pass the rest on; bDraw false erases.
void EntityDrawer::DrawLineAt(int i, bool b, DrawContext* dc) { DrawEntityAt(i, b, FIG_LINE, dc); }
void EntityDrawer::DrawPolylineAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_POLYLINE, dc);
}
void EntityDrawer::DrawCircleAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_CIRCLE, dc);
}
void EntityDrawer::DrawEllipseAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_ELLIPSE, dc);
}
void EntityDrawer::DrawPointAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_POINT, dc);
}
void EntityDrawer::DrawTextAt(int i, bool b, DrawContext* dc) { DrawEntityAt(i, b, FIG_TEXT, dc); }
void EntityDrawer::DrawDimAt(int i, bool b, DrawContext* dc) { DrawEntityAt(i, b, FIG_DIM, dc); }
void EntityDrawer::DrawAngDimAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_ANGDIM, dc);
}
void EntityDrawer::DrawLeaderAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_LEADER, dc);
}
void EntityDrawer::DrawBalloonAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_BALLOON, dc);
}
void EntityDrawer::DrawHatchAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_HATCH, dc);
}
void EntityDrawer::DrawCurveAt(int i, bool b, DrawContext* dc) {
  DrawEntityAt(i, b, FIG_CURVE, dc);
}

// Each segment is drawn under its own line number, which DrawKind resolves through DocLines
// because m_Lines holds just the free lines. Segments with a negative state are left out.
void EntityDrawer::DrawPolylineSegmentLines(int index, bool bDraw, DrawContext* dc) {
  DocLines(m_doc).ForEachSegmentOf(index, [&](const LineView& l) {
    if (l.head.state >= 0) DrawLineAt(l.index, bDraw, dc);
  });
}

// The polyline and its segment lines cover the same pixels, so the one to disappear is erased
// first. In the opposite order the erase would wipe out what had just been drawn.
void EntityDrawer::DrawPolylineOverSegments(bool bDraw, int index, DrawContext* dc) {
  if (bDraw) {
    DrawPolylineSegmentLines(index, false, dc);
    DrawPolylineAt(index, true, dc);
  } else {
    DrawPolylineAt(index, false, dc);
    DrawPolylineSegmentLines(index, true, dc);
  }
}

// ---- Hatches ------------------------------------------------------------------------------

int EntityDrawer::BuildHatchOutlineAt(int index, HatchOutline* out, bool* irregular) const {
  // Returns 0 with an empty outline when the hatch has no edges or starts outside the edge store.
  // Both outputs are reset before that test, so they hold defined values on the early return as
  // well.
  const tagFIGHATCH& h = m_doc.m_Hatches.At(index);
  out->Clear();
  if (irregular) *irregular = false;
  const int size = m_doc.m_HatchEdges.Size();
  if (h.firstEdge < 0 || h.edgeCount <= 0 || h.firstEdge >= size) return 0;
  // An edge range running past the store is cut short: with firstEdge 8, edgeCount 5 and 10 edges
  // stored, two edges are used.
  const int count = std::min(h.edgeCount, size - h.firstEdge);
  // The edges are copied into one contiguous array because the outline functions take a pointer
  // and a count.
  std::vector<tagHATCHEDGE> elements;
  elements.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) elements.push_back(m_doc.m_HatchEdges[h.firstEdge + i]);
  AnnotationDraw& a = GetAnnotationDraw();
  if (irregular) *irregular = a.IsHatchOutlineIrregular(elements.data(), count);
  return a.BuildHatchOutline(elements.data(), count, out);
}

// m_outline is a member used as scratch space, so two hatches cannot be drawn at once through the
// same drawer.
void EntityDrawer::DrawHatchRecord(int index, FigColor c, DrawContext* dc) {
  const tagFIGHATCH& h = m_doc.m_Hatches.At(index);
  bool irregular = false;
  const int n = BuildHatchOutlineAt(index, &m_outline, &irregular);
  // An outline with no parts, or one wholly off the view, skips pen selection and filling.
  if (n > 0 && !IsHatchOutlineOffView(m_outline, dc)) {
    AnnotationDraw& a = GetAnnotationDraw();
    if (h.pattern == HATCH_SOLID) {
      DcSelectThinPen(dc, c);
      // The direct fill handles a solid hatch with param1 zero, no arcs and a regular outline; one
      // failed condition sends it to the general pattern filler.
      if (h.param1 == 0 && !m_outline.HasArcs() && !irregular) FillSolidInView(m_outline, c, dc);
      else a.FillHatchPattern(&h, m_outline, dc);
    } else {
      DcSelectPen(h.head.lineType, h.head.lineWidth, c, dc);
      a.FillHatchPattern(&h, m_outline, dc);
    }
  }
  m_outline.Clear();
}

// ---- The whole drawing -------------------------------------------------------------------------

namespace {

// One loop over a store: skips deleted and hidden records, polls the abort
// keys every `interval` records (the first included); false when aborted.
template <class Store, class Fn>
bool DrawLoop(const Store& store, int interval, bool pollEach, Fn&& draw) {
  // Without pollEach the poll goes by record number, hidden records included: an interval of 100
  // polls at 0, 100, 200. With pollEach the interval is ignored and the poll follows each record
  // really drawn, which suits records that are slow to draw.
  const int n = store.Count();
  for (int i = 0; i < n; ++i) {
    if (!pollEach && i % interval == 0 && IsDrawAbortRequested()) return false;
    if (!draw(i)) continue;
    if (pollEach && IsDrawAbortRequested()) return false;
  }
  return true;
}

}  // namespace

namespace {

// Records of the free lines a thread works out at a time: whole abort-poll
// intervals.
constexpr int kLineWalkChunk = 4 * DRAW_POLL_LINES;
// Caps the automatic choice alone; a lineWalkThreads above 1 is used as it stands.
constexpr int kMaxLineWalkThreads = 8;

// The device of a thread working out free lines: it takes the one-pixel
// solid lines with their colours; anything else drawn marks the record
// that drew it as one to be drawn on the real device.
class ThinLineGather final : public Device {
 public:
  // The device's answers are copied in at construction, so a worker thread does not have to ask
  // the real device while the caller is drawing on it.
  ThinLineGather(const DevCaps& caps, const DevRect& box, FigColor back)
      : m_caps(caps), m_box(box), m_back(back) {}
  std::vector<DevThinLine> lines;
  bool other = false;
  // Clears the marks but not the lines; the walk replaces the vector itself.
  void Restart() {
    other = false;
    m_thin = false;
  }
  DevCaps Caps() const override { return m_caps; }
  DevRect ClipBox() const override { return m_box; }
  void SetPen(const DevPen& pen) override {
    // The comparison pen borrows the colour of the pen being set, so colour cannot make it fail: a
    // solid pen of width 1 passes in red or blue, one of width 2 does not. A pen that fails does
    // no harm until a line is drawn with it.
    m_thin = pen == DevPen{PenStyle::Solid, 1, pen.color};
    m_colour = pen.color;
  }
  void SetBrush(const DevBrush&) override { other = true; }
  void SetRasterOp(RasterOp) override { other = true; }
  void SetTextColor(FigColor) override { other = true; }
  void SetBackground(bool, FigColor) override { other = true; }
  FigColor BackgroundColor() const override { return m_back; }
  void Line(DevPoint a, DevPoint b) override {
    if (m_thin && Within(a) && Within(b)) lines.push_back({a, b, m_colour});
    else other = true;
  }
  void Polyline(const DevPoint*, int) override { other = true; }
  void Polygon(const DevPoint*, int) override { other = true; }
  // The assignment's value is returned, so the caller sees success; the record is drawn again on
  // the real device anyway.
  bool Ellipse(const DevRect&) override { return other = true; }
  bool Arc(const DevRect&, DevPoint, DevPoint) override { return other = true; }
  void Rectangle(const DevRect&) override { other = true; }
  void SetPixel(DevPoint, FigColor) override { other = true; }
  void Text(const DevText&) override { other = true; }
  void GlyphRun(const DevGlyphRun&) override { other = true; }
  void Image(const DevRect&, const std::uint32_t*, int, int, int) override { other = true; }

 private:
  DevCaps m_caps;
  DevRect m_box;
  FigColor m_back;
  // The limit is strict: a coordinate equal to kThinLineReach is already outside, and its line
  // goes to the real device.
  static bool Within(DevPoint p) {
    return std::abs(p.x) < kThinLineReach && std::abs(p.y) < kThinLineReach;
  }
  bool m_thin = false;  // the pen set last is one pixel, solid
  FigColor m_colour = 0;
};

// A run of free lines worked out on some thread.
struct LineChunk {
  int begin = 0, end = 0;  // the records [begin, end)
  int gathered = 0;  // the records [begin, begin + gathered) drew thin lines alone
  std::vector<DevThinLine> lines;  // theirs, in order
  // How many lines were gathered before each abort-poll record, from begin.
  std::vector<std::size_t> marks;
  // Set and read under the mutex. Once it is seen true, the run's other fields are complete and
  // belong to the caller's thread.
  bool ready = false;
};

}  // namespace

bool EntityDrawer::DrawFreeLines(DrawContext* dc) {
  const auto& lines = m_doc.m_Lines;
  const int n = lines.Count();
  Device* out = dc->output.current;
  // Splitting needs at least two full runs and a device that keeps thin lines, since that is the
  // form in which the threads deliver. A lineWalkThreads of 1 forces the serial walk; zero or less
  // lets the processor count decide.
  if (lineWalkThreads != 1 && n >= 2 * kLineWalkChunk && out && out->KeepsThinLines()) {
    const int threads =
        lineWalkThreads > 1 ? lineWalkThreads : std::min(cw::UsableProcessors(), kMaxLineWalkThreads);
    if (threads > 1) return DrawFreeLinesSplit(dc, threads);
  }
  return DrawLoop(lines, DRAW_POLL_LINES, false, [&](int i) { return DrawFreeLine(i, dc); });
}

// Returns true when the record was drawn. It runs on several threads at once, each with its own
// context, so it must do no more than read the document and the display state.
bool EntityDrawer::DrawFreeLine(int i, DrawContext* dc) const {
  FigColor c;
  const tagFIGLINE& rec = m_doc.m_Lines[i];
  if (rec.head.state < 0 || !GetDisplayColour(&rec.head, &c)) return false;
  FigDrawLine(c, &rec, dc);
  return true;
}

// The free lines' walk (pen, clipping, mapping, dashes) split into runs of
// records worked out on several threads into thin lines, handed to the
// device in drawing order.  A run stops at the first record that draws
// anything else; from there the caller draws it as the serial walk does.
// The abort is polled at the serial walk's records, on the caller's thread.
bool EntityDrawer::DrawFreeLinesSplit(DrawContext* dc, int threads) {
  const auto& lines = m_doc.m_Lines;
  const int n = lines.Count();
  Device* out = dc->output.current;
  // The division rounds up, so one record more than two full runs makes three runs, the last
  // holding a single record.
  std::vector<LineChunk> chunks(static_cast<std::size_t>((n + kLineWalkChunk - 1) / kLineWalkChunk));
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    chunks[k].begin = static_cast<int>(k) * kLineWalkChunk;
    chunks[k].end = std::min(n, chunks[k].begin + kLineWalkChunk);
    // Memory the device's lines used before, taken here on the thread that
    // draws: a run's lines go into pages already present.
    chunks[k].lines = out->SpareThinLineVector();
  }
  std::mutex mutex;
  std::condition_variable readyCv;
  // fetch_add gives out each run number once, so no two threads work on the same run.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  // One thread's context and device.
  struct Walker {
    DrawContext dc;
    ThinLineGather gather;
    // The copied context draws into this walker's own gather, so the two must stay together at a
    // fixed address; the walkers are therefore held by pointer.
    Walker(const DrawContext& from, Device* out)
        : gather(out->Caps(), out->ClipBox(), out->BackgroundColor()) {
      DcCopyInto(from, &gather, &dc);
    }
  };
  auto work = [&](Walker& w, LineChunk& chunk) {
    int i = chunk.begin;
    try {
      // Forgets the pen left from the previous run so that the first record selects its own.
      // Restart has cleared m_thin, and a line drawn before a SetPen would count as something
      // other than a thin line.
      w.dc.pen.penSelected = false;
      w.gather.Restart();
      w.gather.lines = std::move(chunk.lines);
      w.gather.lines.reserve(static_cast<std::size_t>(chunk.end - chunk.begin));
      chunk.marks.reserve(kLineWalkChunk / DRAW_POLL_LINES);
      for (; i < chunk.end; ++i) {
        // marks[k] is the number of lines gathered before record begin + k * DRAW_POLL_LINES. A
        // full run has four marks, the first of them 0.
        if ((i - chunk.begin) % DRAW_POLL_LINES == 0) chunk.marks.push_back(w.gather.lines.size());
        const std::size_t before = w.gather.lines.size();
        if (DrawFreeLine(i, &w.dc) && w.gather.other) {
          // The lines this record had already added are withdrawn, because the caller draws the
          // whole record again. Breaking here keeps i on it, so it is not counted in gathered.
          w.gather.lines.resize(before);
          break;
        }
      }
      chunk.lines = std::move(w.gather.lines);
      w.gather.lines = {};
    } catch (...) {
      // Drawn on the caller's thread instead, where whatever failed fails
      // as in the serial walk.
      i = chunk.begin;
      // With no lines, no marks and i back at the start, gathered becomes 0 and the caller draws
      // the run from its first record.
      chunk.lines = {};
      chunk.marks.clear();
      w.gather.lines = {};
    }
    chunk.gathered = i - chunk.begin;
    // The flag changes under the lock, so the caller cannot test it, miss the notification and
    // then wait for good.
    std::lock_guard<std::mutex> lock(mutex);
    chunk.ready = true;
    readyCv.notify_all();
  };
  auto claim = [&](Walker& w) {
    // Returns false once stopping or when no run is left, which ends a helper's loop. The counter
    // may run past the last run, so the bound is checked after each claim.
    if (stop.load()) return false;
    const std::size_t k = next.fetch_add(1);
    if (k >= chunks.size()) return false;
    work(w, chunks[k]);
    return true;
  };
  // The contexts are copied here, before any thread starts: the caller's
  // context changes as it draws.
  std::vector<std::unique_ptr<Walker>> walkers;
  // Walker 0 belongs to the caller and the others to the helpers, so four threads mean four
  // walkers and three started threads.
  for (int t = 0; t < threads; ++t) walkers.push_back(std::make_unique<Walker>(*dc, out));
  std::vector<std::thread> helpers;
  struct Join {
    std::vector<std::thread>& helpers;
    std::atomic<bool>& stop;
    // Runs on every way out, an abort or an exception included, because destroying a thread that
    // is still joinable ends the program. It is declared after the runs, mutex and walkers, so the
    // helpers are joined before what they refer to is destroyed. A helper still finishes the run
    // it has claimed.
    ~Join() {
      stop.store(true);
      for (std::thread& t : helpers) t.join();
    }
  } join{helpers, stop};
  for (int t = 1; t < threads; ++t) {
    try {
      Walker* w = walkers[static_cast<std::size_t>(t)].get();
      // w is captured by value because the variable ends with this pass of the loop; claim
      // outlives the helpers and is taken by reference.
      helpers.emplace_back([&claim, w] {
        while (claim(*w)) {
        }
      });
    } catch (const std::system_error&) {
      break;  // the threads to be had do it
    }
  }
  Walker& own = *walkers[0];
  // The runs are used up in index order whatever order they were finished in, and this keeps later
  // lines on top of earlier ones.
  for (LineChunk& chunk : chunks) {
    // Until this run is ready, the caller works out the next unclaimed one.
    for (;;) {
      {
        // The lock is released before claim is called, since work locks the same mutex at its end
        // and would otherwise deadlock.
        std::unique_lock<std::mutex> lock(mutex);
        if (chunk.ready) break;
      }
      // A successful claim may have finished this run or a later one, so the flag is tested again.
      // If nothing is left to claim, a helper already has this run, and the wait below will end.
      if (claim(own)) continue;
      std::unique_lock<std::mutex> lock(mutex);
      readyCv.wait(lock, [&] { return chunk.ready; });
      break;
    }
    // The first record the caller must draw itself; it equals chunk.end when the whole run gave
    // thin lines.
    int serialFrom = chunk.begin + chunk.gathered;
    // The abort is polled before each record group's lines, as the serial
    // walk does; the groups' lines are handed over together, the vector
    // with them, so the device sets them without copying.
    std::size_t handed = 0;
    bool aborted = false;
    for (std::size_t k = 0; k < chunk.marks.size(); ++k) {
      const int record = chunk.begin + static_cast<int>(k) * DRAW_POLL_LINES;
      // A mark may belong to the very record that stopped the run. It is left to the serial loop
      // below, which polls there itself, so that record is not polled twice.
      if (record >= serialFrom) break;
      // The device may have stopped keeping thin lines since the walk began; the groups not yet
      // passed are then drawn serially from this record.
      if (!out->KeepsThinLines()) {
        serialFrom = record;
        break;
      }
      if (IsDrawAbortRequested()) {
        aborted = true;
        break;
      }
      // Grows by one group for each poll passed. With marks 0, 60, 110 and 150 lines it becomes
      // 60, 110, then 150; an abort at the third poll leaves 110 lines to hand over.
      handed = k + 1 < chunk.marks.size() ? chunk.marks[k + 1] : chunk.lines.size();
    }
    if (handed > 0) {
      // Cuts off the lines of groups that were not reached, which are either aborted or about to
      // be drawn serially.
      chunk.lines.resize(handed);
      out->TakeThinLineVector(std::move(chunk.lines));
    }
    // Frees a vector that was not handed over, so finished runs do not hold memory until the end.
    chunk.lines = {};
    if (aborted) return false;
    for (int i = serialFrom; i < chunk.end; ++i) {
      // Runs begin at multiples of DRAW_POLL_LINES, so testing i itself polls at the same records
      // as the serial walk.
      if (i % DRAW_POLL_LINES == 0 && IsDrawAbortRequested()) return false;
      DrawFreeLine(i, dc);
    }
  }
  return true;
}

// Returns 1 when the pass ran to its end, 0 when it was aborted or had no context.
int EntityDrawer::DrawAll(DrawContext* dc) {
  if (!dc) return 0;
  // Nothing this pass calls may leave the display colours changed.
  const DisplayStateGuard keep(*m_display);
  const DisplayState& d = *m_display;
  // Drawn before any record, so the frames lie beneath the drawing.
  if (d.bShowScaleAreas) DrawScaleAreaFrames(true, dc);
  auto visible = [&](const tagFIGHEADS& head, FigColor* c) {
    return head.state >= 0 && GetDisplayColour(&head, c);
  };
  bool done = true;
  auto run = [&](auto& store, int interval, bool pollEach, int kind, auto&& extra) {
    // After an abort the remaining kinds fall through here without drawing.
    if (!done) return;
    done = DrawLoop(store, interval, pollEach, [&](int i) {
      FigColor c;
      const auto& rec = store[i];
      if (!visible(rec.head, &c) || !extra(rec)) return false;
      DrawKind(kind, i, c, dc);
      return true;
    });
  };
  auto all = [](const auto&) { return true; };
  if (drawSxfImage) {
    FigColor c;
    if (visible(m_doc.m_SxfImage.head, &c)) drawSxfImage(m_doc.m_SxfImage, dc, c);
  }
  // Hatches poll after each one drawn; the interval of 1 plays no part in that mode.
  if (d.bShowHatches) run(m_doc.m_Hatches, 1, true, FIG_HATCH, all);
  // The free lines are drawn from their records in the store (DrawKind
  // copies a line by its number, which may name a polyline's segment).
  if (done) done = DrawFreeLines(dc);
  // Later kinds cover earlier ones. RedrawErasedAreas repeats this order, so a change here must be
  // made there too.
  run(m_doc.m_Polylines, DRAW_POLL_POLYLINES, false, FIG_POLYLINE, all);
  run(m_doc.m_Circles, DRAW_POLL_OTHERS, false, FIG_CIRCLE, all);
  run(m_doc.m_Ellipses, DRAW_POLL_OTHERS, false, FIG_ELLIPSE, all);
  run(m_doc.m_Curves, DRAW_POLL_OTHERS, false, FIG_CURVE, all);
  run(m_doc.m_Marks, DRAW_POLL_OTHERS, false, FIG_POINT, all);
  if (d.bShowTexts) run(m_doc.m_Texts, DRAW_POLL_OTHERS, false, FIG_TEXT, all);
  run(m_doc.m_Dims, DRAW_POLL_OTHERS, false, FIG_DIM, all);
  run(m_doc.m_AngDims, DRAW_POLL_OTHERS, false, FIG_ANGDIM, all);
  run(m_doc.m_Leaders, DRAW_POLL_OTHERS, false, FIG_LEADER, all);
  run(m_doc.m_Balloons, DRAW_POLL_OTHERS, false, FIG_BALLOON, all);
  // The overlay and the pick highlights belong on top of a complete drawing, so an aborted pass
  // leaves them out.
  if (done) {
    if (d.bShowCheckOverlay) DrawCheckOverlay(true, dc);
    if (redrawPickHighlights) redrawPickHighlights(dc);
  }
  // The origin mark is drawn even after an abort, but not while the origin is still at 0, 0.
  if (m_doc.m_Origin.x != 0 || m_doc.m_Origin.y != 0)
    DcDrawCircleMarkPen(dc, &m_doc.m_Origin, d.crGrid);
  return done ? 1 : 0;
}

void EntityDrawer::DrawScaleAreaFrames(bool bDraw, DrawContext* dc) {
  const FigColor c = bDraw ? m_display->crScaleArea : m_display->crErase;
  // Walks backwards, so where frames overlap the one with the lowest index ends on top.
  for (int i = m_doc.m_ScaleAreas.Count() - 1; i >= 0; --i) {
    const tagSCALEAREA& a = m_doc.m_ScaleAreas[i];
    if (a.active != 1) continue;
    // An area whose subfig is -1 gets a one-pixel frame, the others a two-pixel one.
    DcSelectWidthPen(dc, c, a.subfig == -1 ? 1 : 2);
    DcDrawPolyline(dc, 4, a.outline);
  }
}

void EntityDrawer::DrawCheckOverlay(bool bDraw, DrawContext* dc) {
  const DisplayState& d = *m_display;
  const FigColor c = bDraw ? d.crReference : d.crErase;
  // A width of zero or less in the state falls back to one pixel.
  DcSelectWidthPen(dc, c, d.nOverlayPenWidth > 0 ? d.nOverlayPenWidth : 1);
  if (drawCheckOverlayItems) drawCheckOverlayItems(m_doc, dc, c);
}

// Selects no pen, so the caller must have set one in dc. Lines and circles are the only kinds
// drawn, and IsFigInKeyPlan alone decides which of them.
void EntityDrawer::DrawKeyPlanFigures(DrawContext* dc) {
  DocLines(m_doc).ForEach([&](const LineView& l) {
    if (m_doc.IsFigInKeyPlan(&l.head))
      DcDrawSegment(l.line.p1.x, l.line.p1.y, l.line.p2.x, l.line.p2.y, dc);
  });
  for (int i = 0; i < m_doc.m_Circles.Count(); ++i) {
    const tagFIGCIRC& c = m_doc.m_Circles[i];
    if (m_doc.IsFigInKeyPlan(&c.head)) DcDrawArc(&c.circ, dc);
  }
}

// ---- View drawing ---------------------------------------------------------------------------

Device* EntityDrawer::BeginViewDraw(bool bKeepRubberBand) {
  DrawContext* dc = Context();
  if (!m_viewDevice || !dc) return nullptr;
  // If the push fails the depth stays as it was, and the null result tells the caller that no
  // bracket is open.
  if (!DcPushDC(dc, m_viewDevice)) return nullptr;
  ++m_viewDepth;
  // Keeping the rubber band also keeps the context's pens as they are; otherwise the band is
  // erased first and the pens are reset.
  if (!bKeepRubberBand) {
    if (eraseRubberBand) eraseRubberBand();
    DcResetPens(dc, 0);
  }
  DcSetCopyMode(dc);
  return m_viewDevice;
}

void EntityDrawer::EndViewDraw(Device* device) {
  DrawContext* dc = Context();
  // A null device is ignored, so the result of a failed begin may be passed here.
  if (!device || !dc || m_viewDepth <= 0) return;
  // The repaint waits for the outermost end, so several erases in one bracket are repaired
  // together. It must come before the pop, while the view's device is still the output.
  if (m_viewDepth == 1 && !m_erased.empty()) RedrawErasedAreas(dc);
  DcPopDC(dc);
  --m_viewDepth;
}

void EntityDrawer::DrawEntityInView(int kind, int index, bool bDraw) {
  if (!bDraw) NoteErasedArea(kind, index);
  // Inside an open bracket the record is drawn directly; opening another for each record would
  // erase the rubber band and reset the pens every time.
  if (m_viewDepth > 0) {
    DrawEntityAt(index, bDraw, kind, Context());
    return;
  }
  Device* d = BeginViewDraw(false);
  if (!d) return;
  // The destructor closes the bracket even when DrawEntityAt throws on a bad index, so m_viewDepth
  // stays balanced.
  struct End {
    EntityDrawer* self;
    Device* d;
    ~End() { self->EndViewDraw(d); }
  } end{this, d};
  DrawEntityAt(index, bDraw, kind, Context());
}

// ---- what an erase leaves --------------------------------------------------------------

namespace {

// The box of an entity in world coordinates; false for an empty one.
bool EntityBox(CDrawDoc& doc, int kind, int index, tagBLINE* box) {
  const tagBPOINT keepMin = doc.m_ExtMin, keepMax = doc.m_ExtMax;
  // Starts from an inverted box, so the first point added sets all four sides. A kind that adds
  // nothing leaves it inverted, and the last test then returns false. The document's own extents
  // serve as the accumulator because its Extend functions write there.
  doc.m_ExtMin = {1e300, 1e300};
  doc.m_ExtMax = {-1e300, -1e300};
  switch (kind) {
    case FIG_LINE: {
      const tagBLINE l = DocLines(doc).At(index).line;
      doc.ExtendExtentsBySegment(&l);
      break;
    }
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = doc.m_Polylines[index];
      const std::size_t n = FigArrayCount(p.nPoints, p.points);
      for (std::size_t i = 0; i < n; ++i) doc.ExtendExtents(p.points[i].x, p.points[i].y);
      break;
    }
    case FIG_CIRCLE:
      doc.ExtendExtentsByArc(&doc.m_Circles[index].circ);
      break;
    case FIG_ELLIPSE: {
      // The whole ellipse's square: wide enough for any part of it.
      const tagBCIRC& a = doc.m_Ellipses[index].arc;
      // A ratio above 1 makes the other axis the longer one: radius 10 with ratio 0.5 reaches 10,
      // with ratio 2 it reaches 20. The square holds at any rotation.
      const double r = std::fabs(a.r) * std::max(1.0, std::fabs(doc.m_Ellipses[index].ratio));
      doc.ExtendExtents(a.cx - r, a.cy - r);
      doc.ExtendExtents(a.cx + r, a.cy + r);
      break;
    }
    case FIG_POINT:
      doc.ExtendExtents(doc.m_Marks[index].pos.x, doc.m_Marks[index].pos.y);
      break;
    case FIG_TEXT: {
      tagBPOINT f[5];
      doc.GetTextFrame(&doc.m_Texts[index], f);
      for (int k = 0; k < 4; ++k) doc.ExtendExtents(f[k].x, f[k].y);
      break;
    }
    case FIG_DIM:
      doc.ExtendExtentsByDim(&doc.m_Dims[index]);
      break;
    case FIG_ANGDIM:
      doc.ExtendExtentsByAngDim(&doc.m_AngDims[index]);
      break;
    case FIG_LEADER:
      doc.ExtendExtentsByLeader(&doc.m_Leaders[index]);
      break;
    case FIG_BALLOON:
      doc.ExtendExtentsByBalloon(&doc.m_Balloons[index]);
      break;
    case FIG_HATCH:
      doc.ExtendExtentsByHatch(&doc.m_Hatches[index]);
      break;
    case FIG_CURVE: {
      const tagFIGCURVE& c = doc.m_Curves[index];
      const std::size_t n = FigArrayCount(c.nComputed, c.computed);
      for (std::size_t i = 0; i < n; ++i) doc.ExtendExtents(c.computed[i].x, c.computed[i].y);
      break;
    }
    default:
      break;
  }
  box->p1 = doc.m_ExtMin;
  box->p2 = doc.m_ExtMax;
  doc.m_ExtMin = keepMin;
  doc.m_ExtMax = keepMax;
  // Equality counts as a box, so a single point or a horizontal line is not taken for empty.
  return box->p1.x <= box->p2.x && box->p1.y <= box->p2.y;
}

bool BoxesMeet(const tagBLINE& a, const tagBLINE& b) {
  // Boxes that merely touch also meet: 0 to 5 and 5 to 9 overlap at 5.
  return a.p1.x <= b.p2.x && b.p1.x <= a.p2.x && a.p1.y <= b.p2.y && b.p1.y <= a.p2.y;
}

}  // namespace

void EntityDrawer::NoteErasedArea(int kind, int index) {
  tagBLINE box;
  try {
    if (!EntityBox(m_doc, kind, index, &box)) return;
  } catch (const std::exception&) {
    return;  // an index outside its store: the draw itself reports it
  }
  // Kind and index are kept with the box so that the repaint does not count a record as crossing
  // its own erased area.
  m_erased.push_back({box, kind, index});
}

void EntityDrawer::RedrawErasedAreas(DrawContext* dc) {
  std::vector<ErasedArea> areas;
  // The list is emptied before anything is drawn, so each area is repaired once.
  areas.swap(m_erased);
  if (!dc || areas.empty()) return;
  // A pen's width and a few pixels of rounding around each box.
  const double pxPerUnit = std::fabs(static_cast<double>(DcWorldToDeviceLengthX(dc, 1000.0))) / 1000.0;
  // The scale is measured over 1000 units to lessen rounding: if they span 250 pixels, a unit is
  // 0.25 pixel and the four-pixel margin is 16 units. A scale of zero gives no margin.
  const double pad = pxPerUnit > 0 ? 4.0 / pxPerUnit : 0.0;
  tagBLINE all{{1e300, 1e300}, {-1e300, -1e300}};
  for (ErasedArea& a : areas) {
    a.box.p1.x -= pad;
    a.box.p1.y -= pad;
    a.box.p2.x += pad;
    a.box.p2.y += pad;
    all.p1.x = std::min(all.p1.x, a.box.p1.x);
    all.p1.y = std::min(all.p1.y, a.box.p1.y);
    all.p2.x = std::max(all.p2.x, a.box.p2.x);
    all.p2.y = std::max(all.p2.y, a.box.p2.y);
  }
  // Many erased at once (a whole selection): their common box.
  if (areas.size() > 64) areas = {{all, 0, -1}};
  const DisplayStateGuard keep(*m_display);
  const DisplayState& d = *m_display;
  bool any = false;
  auto across = [&](int kind, int index) {
    tagBLINE box;
    // The common box is tested first, so a record far from all the erased areas is dismissed
    // without going through the list.
    if (!EntityBox(m_doc, kind, index, &box) || !BoxesMeet(box, all)) return false;
    for (const ErasedArea& a : areas)
      if (BoxesMeet(box, a.box) && !(a.kind == kind && a.index == index)) return true;
    return false;
  };
  // The spatial index names the records near the common box (ascending,
  // as the walk meets them); small stores are walked.
  const tagBPOINT centre{(all.p1.x + all.p2.x) / 2, (all.p1.y + all.p2.y) / 2};
  // Half the diagonal, so a circle of this radius about the centre covers the whole common box: 30
  // by 40 gives 25.
  const double reach = std::hypot(all.p2.x - all.p1.x, all.p2.y - all.p1.y) / 2;
  std::vector<int> near;
  auto run = [&](auto& store, int kind) {
    auto visit = [&](int i) {
      const auto& rec = store[i];
      FigColor c;
      if (rec.head.state < 0 || !GetDisplayColour(&rec.head, &c) || !across(kind, i)) return;
      DrawKind(kind, i, c, dc);
      any = true;
    };
    // When the index gives no candidates list, the whole store is walked; visit applies the same
    // tests either way.
    if (FigSpatialIndex::Of(m_doc).Candidates(m_doc, kind, centre, reach, &near)) {
      for (int i : near)
        if (i >= 0 && i < store.Count()) visit(i);  // line queries add polyline segments
      return;
    }
    for (int i = 0; i < store.Count(); ++i) visit(i);
  };
  // In the drawing's own order, so what lies on top stays on top.
  if (d.bShowHatches) run(m_doc.m_Hatches, FIG_HATCH);
  run(m_doc.m_Lines, FIG_LINE);
  run(m_doc.m_Polylines, FIG_POLYLINE);
  run(m_doc.m_Circles, FIG_CIRCLE);
  run(m_doc.m_Ellipses, FIG_ELLIPSE);
  run(m_doc.m_Curves, FIG_CURVE);
  run(m_doc.m_Marks, FIG_POINT);
  if (d.bShowTexts) run(m_doc.m_Texts, FIG_TEXT);
  run(m_doc.m_Dims, FIG_DIM);
  run(m_doc.m_AngDims, FIG_ANGDIM);
  run(m_doc.m_Leaders, FIG_LEADER);
  run(m_doc.m_Balloons, FIG_BALLOON);
  // Repainted records may have covered the highlights, so these are drawn again, but not when
  // nothing was repainted.
  if (any && redrawPickHighlights) redrawPickHighlights(dc);
}

// The document argument is unused, since the drawer is bound to m_doc. m_painterDevice remembers
// one bracket, so calls of this begin and its end must alternate.
void EntityDrawer::BeginViewDraw(CDrawDoc&) { m_painterDevice = BeginViewDraw(false); }

void EntityDrawer::EndViewDraw(CDrawDoc&) {
  EndViewDraw(m_painterDevice);
  m_painterDevice = nullptr;
}

// Goes through the view bracket and notes erased areas, unlike the overload that takes a context
// and draws straight into it.
void EntityDrawer::DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) {
  DrawEntityInView(kind, index, bDraw);
}

// Takes the colour table entry directly, so visibility, link mode and layer editability have no
// say.
void EntityDrawer::DrawOwnColourAt(int kind, int index, DrawContext* dc) {
  const tagFIGHEADS* head = Head(kind, index);
  if (!dc || !head) return;
  DrawKind(kind, index, m_doc.m_ColorTable[head->color], dc);
}

// The colour is the caller's, and a hidden record is drawn as well.
void EntityDrawer::DrawInColourAt(int kind, int index, FigColor colour, DrawContext* dc) {
  const tagFIGHEADS* head = Head(kind, index);
  if (!dc || !head) return;
  DrawKind(kind, index, colour, dc);
}

// Opens no bracket of its own; it draws to whatever output the context has at the time.
void EntityDrawer::DrawEntityOwnColor(CDrawDoc&, int kind, int index) {
  DrawContext* dc = Context();
  const tagFIGHEADS* head = Head(kind, index);
  if (!dc || !head) return;
  DrawKind(kind, index, m_doc.m_ColorTable[head->color], dc);
}

void EntityDrawer::DrawPolylineOverSegments(CDrawDoc&, int index) {
  // d is set only when this call opened the bracket, so a bracket opened by a caller is left for
  // that caller to close.
  Device* d = m_viewDepth > 0 ? nullptr : BeginViewDraw(true);
  if (Context() && (d || m_viewDepth > 0)) DrawPolylineOverSegments(true, index, Context());
  if (d) EndViewDraw(d);
}

// An aborted pass still closes the bracket; its result is dropped, so the caller does not learn of
// the abort.
void EntityDrawer::RedrawAll(CDrawDoc&) {
  Device* d = BeginViewDraw(false);
  if (!d) return;
  DrawAll(Context());
  EndViewDraw(d);
}

// The enabled flag is handed back unchanged, so the tables are replaced without switching widths
// on or off.
void EntityDrawer::ResetWidthTable(CDrawDoc&) {
  if (DrawContext* dc = Context())
    DcSetWidthTable(dc->pen.widthsEnabled, dc, m_doc.m_WidthPx.data(), m_doc.m_WidthMm.data());
}

}  // namespace tv
