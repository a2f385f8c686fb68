// The spatial index of picking and snapping: over random drawings of every
// kind, picks and snaps through the index give the same entities, points
// and cycles as the walks over the stores, also after random edits, undo
// and redo; the index follows appends and reported changes without a full
// rebuild; the document's change counter moves on every change.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/pick.h"
#include "cad/engine/recording_device.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/model/record_ops.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

constexpr double kSide = 600;

constexpr int kKinds[12] = {FIG_LINE, FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE, FIG_POINT, FIG_TEXT,
                            FIG_DIM,  FIG_ANGDIM,   FIG_LEADER, FIG_BALLOON, FIG_HATCH, FIG_CURVE};

// Random entities of every kind over a square, some of them large, some
// deleted, some on a hidden layer.
class RandomDrawing {
 public:
  RandomDrawing(CDrawDoc& doc, unsigned seed) : m_doc(doc), m_rng(seed) {
    m_doc.m_Layers[5].shown = 0;  // hidden: its entities are never picked
  }

  double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }
  int I(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  tagBPOINT P() { return {U(0, kSide), U(0, kSide)}; }
  // Mostly small, now and then a long one that crosses many cells.
  double Len() { return I(20) == 0 ? U(-250, 250) : U(-12, 12); }

  tagTEXTATTR Text(const tagBPOINT& at) {
    tagTEXTATTR t;
    FigInitTextAttr(&t);
    t.pos = at;
    t.angle = I(3) == 0 ? 0 : U(-180, 180);
    t.text = I(2) ? "AB" : "AB\r\nCDE";
    t.width = U(1, 15);
    t.hAlign = static_cast<std::uint8_t>(TextHAlignFromCode(I(9)));
    t.vAlign = static_cast<std::uint8_t>(TextVAlignFromCode(I(9)));
    return t;
  }

  // One entity of kind slot k (0-11); returns its kind bit.
  int Add(int k) {
    const tagBPOINT p = P();
    tagFIGHEAD head;
    m_doc.FillFigHead(&head);
    head.state = 1;
    if (I(25) == 0) head.layer = 5;
    switch (k) {
      case 0: {
        tagFIGLINE l;
        FigInitLine(&l);
        l.head = head;
        l.line = {p, {p.x + Len(), p.y + Len()}};
        m_doc.AppendLine(&l);
        return FIG_LINE;
      }
      case 1: {
        std::vector<tagBPOINT> pts{p};
        const int n = 2 + I(4);
        for (int j = 1; j < n; ++j) pts.push_back({pts.back().x + Len(), pts.back().y + Len()});
        const int i = m_doc.AppendPolyline(n, nullptr, pts.data());
        if (i >= 0 && I(2)) m_doc.ExplodePolyline(i);
        return FIG_POLYLINE;
      }
      case 2: {
        tagFIGCIRC c;
        c.head = head;
        c.circ = {p.x, p.y, U(0.5, 20), U(0, 360), I(2) ? 360.0 : U(10, 300)};
        m_doc.AppendCircle(&c);
        return FIG_CIRCLE;
      }
      case 3: {
        tagFIGELLIPSE e;
        FigInitEllipse(&e);
        e.head = head;
        e.arc = {p.x, p.y, U(1, 20), U(0, 360), I(2) ? 360.0 : U(20, 300)};
        e.ratio = U(0.2, 1);
        e.tilt = U(0, 180);
        m_doc.AppendEllipse(&e, true);
        return FIG_ELLIPSE;
      }
      case 4: {
        tagFIGMARK m;
        m.head = head;
        m.pos = p;
        m_doc.AppendMark(&m);
        return FIG_POINT;
      }
      case 5: {
        tagFIGTEXT t;
        FigInitText(&t);
        t.head = head;
        t.attr = Text(p);
        m_doc.m_Texts.Append(std::move(t));
        return FIG_TEXT;
      }
      case 6: {
        tagFIGDIM d;
        d.head = head;
        d.dimLine = {p, {p.x + Len(), p.y + Len()}};
        d.extLine[0] = {{p.x, p.y - 5}, p};
        d.extLine[1] = {{d.dimLine.p2.x, d.dimLine.p2.y - 5}, d.dimLine.p2};
        d.extShown[0] = static_cast<std::uint8_t>(I(2));
        d.extShown[1] = static_cast<std::uint8_t>(I(2));
        d.textKind = static_cast<std::uint8_t>(I(3));
        d.text = Text({p.x + U(-10, 10), p.y + U(-10, 10)});
        m_doc.m_Dims.Append(std::move(d));
        return FIG_DIM;
      }
      case 7: {
        tagFIGANGDIM d;
        d.head = head;
        d.dimArc = {p.x, p.y, U(1, 20), U(0, 360), U(10, 300)};
        d.extLine[0] = {p, {p.x + Len(), p.y + Len()}};
        d.extLine[1] = {p, {p.x + Len(), p.y + Len()}};
        d.extShown[0] = 1;
        d.extShown[1] = static_cast<std::uint8_t>(I(2));
        d.textKind = static_cast<std::uint8_t>(I(3));
        d.text = Text({p.x + U(-10, 10), p.y + U(-10, 10)});
        m_doc.m_AngDims.Append(std::move(d));
        return FIG_ANGDIM;
      }
      case 8:
      case 9: {
        tagFIGBALLOON b;
        b.head = head;
        b.vertices = {p, {p.x + Len(), p.y + Len()}, {p.x + Len(), p.y + Len()}};
        b.vertexCount = 2 + I(2);
        b.hasText = static_cast<std::uint8_t>(I(2));
        b.text = Text({p.x + U(-10, 10), p.y + U(-10, 10)});
        b.balloon = {p.x + U(-5, 5), p.y + U(-5, 5), U(1, 6), 0, 360};
        if (k == 9) {
          m_doc.m_Balloons.Append(std::move(b));
          return FIG_BALLOON;
        }
        m_doc.m_Leaders.Append(static_cast<tagFIGLEADER&&>(b));
        return FIG_LEADER;
      }
      case 10: {
        const int first = m_doc.m_HatchEdges.Count();
        const double w = U(1, 20), h = U(1, 20);
        if (I(2)) {
          m_doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x, p.y);
          m_doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x + w, p.y);
          m_doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x + w, p.y + h);
          m_doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, p.x, p.y + h);
        } else {
          // A half disc: the arc's centre between its ends.
          m_doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x + w, p.y);
          m_doc.AppendHatchEdgeAt(HATCHEDGE_ARC_CCW, 1, p.x, p.y);
          m_doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, p.x - w, p.y);
        }
        tagFIGHATCH rec;
        rec.head = head;
        rec.firstEdge = first;
        rec.edgeCount = m_doc.m_HatchEdges.Count() - first;
        // Now and then an outline that cannot be built (it ends a search).
        if (I(400) == 0) rec.edgeCount = 0;
        m_doc.AppendHatch(&rec);
        return FIG_HATCH;
      }
      default: {
        tagFIGCURVE c;
        c.head = head;
        c.kind = 1;
        c.closed = static_cast<std::uint8_t>(I(4) == 0);
        const int n = 3 + I(6);
        c.computed.push_back(p);
        for (int j = 1; j < n; ++j)
          c.computed.push_back({c.computed.back().x + U(-4, 4), c.computed.back().y + U(-4, 4)});
        c.nComputed = n;
        m_doc.AppendCurve(&c, false);
        return FIG_CURVE;
      }
    }
  }

  // A point on or near something, or anywhere.
  tagBPOINT Query() {
    if (I(3) == 0 || m_doc.m_Lines.Count() == 0) return P();
    switch (I(5)) {
      case 0: {
        const tagBLINE& l = m_doc.m_Lines[I(m_doc.m_Lines.Count())].line;
        const double t = I(3) == 0 ? 0 : U(0, 1);
        return {l.p1.x + t * (l.p2.x - l.p1.x) + U(-1, 1), l.p1.y + t * (l.p2.y - l.p1.y)};
      }
      case 1: {
        const tagBCIRC& c = m_doc.m_Circles[I(m_doc.m_Circles.Count())].circ;
        const double a = U(0, 6.3);
        return {c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a) + U(-1, 1)};
      }
      case 2: {
        const tagFIGELLIPSE& e = m_doc.m_Ellipses[I(m_doc.m_Ellipses.Count())];
        if (e.points.empty()) return P();
        return e.points[static_cast<std::size_t>(I(static_cast<int>(e.points.size())))];
      }
      case 3: {
        const tagFIGCURVE& c = m_doc.m_Curves[I(m_doc.m_Curves.Count())];
        return c.computed.front();
      }
      default: {
        const tagTEXTATTR& t = m_doc.m_Texts[I(m_doc.m_Texts.Count())].attr;
        return {t.pos.x + U(-3, 3), t.pos.y + U(-3, 3)};
      }
    }
  }

  template <class T>
  int Random(const CFigStore<T>& s) {
    return s.Count() > 0 ? I(s.Count()) : -1;
  }

  // Random edits the way commands make them: deletions and additions
  // logged as undo steps, geometry changed in place and reported, hatch
  // order swaps, undo and redo.
  void Edit(int count) {
    for (int e = 0; e < count; ++e) {
      switch (I(8)) {
        case 0: {  // delete one of a random kind, logged
          const int kind = kKinds[I(12)];
          const int n = FigStoreCount(m_doc, kind);
          if (n == 0) break;
          UndoStepGuard step(m_doc);
          m_doc.AddUndoRecord(kind, I(n), UNDO_DELETED);
          break;
        }
        case 1: {  // add one, logged
          UndoStepGuard step(m_doc);
          const int kind = Add(I(12));
          m_doc.AddUndoRecord(kind, FigStoreCount(m_doc, kind) - 1, UNDO_ADDED);
          break;
        }
        case 2: {  // move a line in place
          const int i = Random(m_doc.m_Lines);
          const tagBPOINT p = P();
          m_doc.m_Lines[i].line = {p, {p.x + Len(), p.y + Len()}};
          m_doc.NoteFigChange(FIG_LINE, i);
          break;
        }
        case 3: {  // resize a circle, turn a text, move a curve in place
          const int c = Random(m_doc.m_Circles);
          m_doc.m_Circles[c].circ.r = U(0.5, 40);
          m_doc.NoteFigChange(FIG_CIRCLE, c);
          const int t = Random(m_doc.m_Texts);
          m_doc.m_Texts[t].attr.angle = U(-180, 180);
          m_doc.m_Texts[t].attr.pos = P();
          m_doc.NoteFigChange(FIG_TEXT, t);
          const int k = Random(m_doc.m_Curves);
          for (tagBPOINT& q : m_doc.m_Curves[k].computed) q.x += 30;
          m_doc.NoteFigChange(FIG_CURVE, k);
          break;
        }
        case 4:
          m_doc.HatchSwapNext(Random(m_doc.m_Hatches));
          break;
        case 5:
          m_doc.UndoStep(false);
          break;
        case 6:
          m_doc.OnEditRedo();
          break;
        default: {  // restore or delete through the state
          const int i = Random(m_doc.m_Marks);
          m_doc.SetFigState(i, FIG_POINT, I(2) ? 1 : -1);
          break;
        }
      }
    }
  }

 private:
  CDrawDoc& m_doc;
  std::mt19937 m_rng;
};

void Fill(RandomDrawing& r, int n) {
  for (int i = 0; i < n; ++i) r.Add(i % 12);
}

struct PickResult {
  int index, kind, slot, next;
  bool operator==(const PickResult&) const = default;
};

// Every entity of the document drawn into a recording device, as the
// first frame after an open draws them; the number of device calls.
std::size_t PickIndexDrawFirstFrame(CDrawDoc& doc) {
  DrawContext dc;
  RecordingDevice dev{800, 600};
  DisplayState display;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 800, 600);
  DcSetWorldWindow(&dc, -50, -50, kSide + 50, kSide + 50);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  EntityDrawer drawer(doc, &display);
  drawer.SetContext(&dc);
  drawer.DrawAll(&dc);
  return dev.calls.size();
}

// How the index is laid out before the first pick: not at all (the first
// query of each kind builds it), at once, or on a worker thread while the
// drawing is drawn (as an open does), the picks starting at once.
enum class PickIndexLayout { OnFirstQuery, Prepared, InBackground };

// Picks through the index and by the walk over the stores, three clicks
// of the pick cycle each, with random edits now and then.
void PickIndexMatchesTheWalk(unsigned seed, PickIndexLayout layout) {
  EngineHarness h;
  RandomDrawing r(h.doc, seed);
  Fill(r, 10000);
  FigSpatialIndex& index = FigSpatialIndex::Of(h.doc);
  index.SetMinCount(1);
  const bool prepared = layout != PickIndexLayout::OnFirstQuery;
  if (layout == PickIndexLayout::Prepared) {
    index.Prepare(h.doc);
    for (const int kind : kKinds) ASSERT_EQ(index.Builds(kind), 1) << kind;
  } else if (layout == PickIndexLayout::InBackground) {
    index.PrepareInBackground(h.doc);
    EXPECT_GT(PickIndexDrawFirstFrame(h.doc), 1000u);
  }
  const int masks[] = {kPickAllKinds, kPickAllKinds | kPickAnyLine, FIG_LINE | FIG_CIRCLE,
                       FIG_TEXT | FIG_DIM | FIG_HATCH | FIG_BALLOON};
  int hits = 0;
  for (int q = 0; q < 5000; ++q) {
    if (q % 500 == 499) r.Edit(60);
    // Nothing to build before the first edit: the prepared index serves.
    if (prepared && q == 499) {
      for (const int kind : kKinds) ASSERT_EQ(index.Builds(kind), 1) << kind;
    }
    PickQuery query;
    query.doc = &h.doc;
    query.pt = r.Query();
    query.radius = r.I(4) == 0 ? 0.2 : 2.5;
    query.rayLength = 1e5;
    const int mask = masks[q % 4];
    PickCycle walk, indexed;
    for (int click = 0; click < 3; ++click) {
      PickResult a{}, b{};
      query.useIndex = false;
      a.index = PickEntityIn(walk, query, mask, &a.kind);
      a.slot = walk.slot;
      a.next = walk.next;
      query.useIndex = true;
      b.index = PickEntityIn(indexed, query, mask, &b.kind);
      b.slot = indexed.slot;
      b.next = indexed.next;
      ASSERT_EQ(a, b) << "query " << q << " click " << click << " at " << query.pt.x << ","
                      << query.pt.y;
      hits += a.index >= 0;
    }
  }
  EXPECT_GT(hits, 5000);
  EXPECT_GT(index.Builds(FIG_LINE), 0);
}

TEST(PickIndex, PicksMatchTheWalkOverRandomDrawingsAndEdits) {
  PickIndexMatchesTheWalk(11, PickIndexLayout::OnFirstQuery);
}

TEST(PickIndex, PicksMatchTheWalkWithTheIndexPreparedBeforeTheFirstPick) {
  PickIndexMatchesTheWalk(12, PickIndexLayout::Prepared);
}

TEST(PickIndex, PicksMatchTheWalkWithTheIndexBuiltWhileTheDrawingIsDrawn) {
  PickIndexMatchesTheWalk(13, PickIndexLayout::InBackground);
}

// A build on the worker thread, and at once a pick, a logged edit, an
// append or the document emptied: each waits for the build, and what the
// index then answers is what the walk finds.
TEST(PickIndex, EditsAndQueriesRightAfterABackgroundBuildWaitForIt) {
  for (int what = 0; what < 4; ++what) {
    SCOPED_TRACE(what);
    EngineHarness h;
    RandomDrawing r(h.doc, 30 + what);
    Fill(r, 20000);
    FigSpatialIndex& index = FigSpatialIndex::Of(h.doc);
    index.SetMinCount(1);
    index.PrepareInBackground(h.doc);
    switch (what) {
      case 0:
        break;
      case 1: {  // a logged change
        UndoStepGuard step(h.doc);
        h.doc.AddUndoRecord(FIG_LINE, 3, UNDO_DELETED);
        break;
      }
      case 2:  // an append
        r.Add(0);
        break;
      case 3:  // the document emptied
        h.doc.DeleteAllFigs(true);
        break;
    }
    for (int q = 0; q < 300; ++q) {
      PickQuery query;
      query.doc = &h.doc;
      query.pt = r.Query();
      query.radius = 2.5;
      query.rayLength = 1e5;
      PickCycle walk, indexed;
      int kindA = 0, kindB = 0;
      query.useIndex = false;
      const int a = PickEntityIn(walk, query, kPickAllKinds, &kindA);
      query.useIndex = true;
      const int b = PickEntityIn(indexed, query, kPickAllKinds, &kindB);
      ASSERT_EQ(a, b) << q;
      ASSERT_EQ(kindA, kindB) << q;
    }
    if (what < 3) {
      for (const int kind : kKinds) EXPECT_EQ(index.Builds(kind), 1) << kind;
    }
  }
}

TEST(PickIndex, SnapsMatchTheWalkOverRandomDrawingsAndEdits) {
  EngineHarness h;
  h.view.pixelsPerUnit = 2;  // radius 2.5
  h.ApplyViewport();
  RandomDrawing r(h.doc, 23);
  Fill(r, 10000);
  FigSpatialIndex& index = FigSpatialIndex::Of(h.doc);
  index.SetMinCount(1);
  SnapEngine walk(h.engine), indexed(h.engine);
  indexed.Hooks().changeCounter = [&h] { return h.doc.ChangeCounter(); };
  walk.SetPaperRect({{-9, -9}, {-8, -8}});
  indexed.SetPaperRect({{-9, -9}, {-8, -8}});
  const int modes[] = {kSnapEndOrCross, kSnapEndOrCross, kSnapEndOrCross, kSnapOnFigure,
                       kSnapMidPoint,   kSnapCentre,     kSnapFree,       kSnapTextPoint};
  int snapped = 0;
  for (int q = 0; q < 5000; ++q) {
    if (q % 500 == 499) r.Edit(60);
    const tagBPOINT c = r.Query();
    const int mode = modes[q % 8];
    walk.modes.nSnapMode = indexed.modes.nSnapMode = mode;
    walk.modes.bDimEndSnap = indexed.modes.bDimEndSnap = (q / 8) % 2;
    walk.ResetPickCycle();
    indexed.ResetPickCycle();
    for (int click = 0; click < 3; ++click) {
      const PickCycle saved = h.engine.Pick();
      tagBPOINT a{}, b{};
      index.SetEnabled(false);
      const int ra = walk.ResolveSnap(&a, true, c);
      const PickCycle afterWalk = h.engine.Pick();
      h.engine.Pick() = saved;
      index.SetEnabled(true);
      const int rb = indexed.ResolveSnap(&b, true, c);
      ASSERT_EQ(ra, rb) << q;
      ASSERT_EQ(a.x, b.x) << q;
      ASSERT_EQ(a.y, b.y) << q;
      ASSERT_EQ(afterWalk.slot, h.engine.Pick().slot) << q;
      ASSERT_EQ(afterWalk.next, h.engine.Pick().next) << q;
      ASSERT_EQ(walk.nCrossPair, indexed.nCrossPair) << q;
      ASSERT_EQ(walk.nCrossFirst, indexed.nCrossFirst) << q;
      ASSERT_EQ(walk.nCrossSecond, indexed.nCrossSecond) << q;
      snapped += ra;
    }
  }
  EXPECT_GT(snapped, 3000);
}

// Appends and reported changes are taken one by one; what cannot be
// followed that way rebuilds the kind.
TEST(PickIndex, FollowsChangesWithoutRebuilding) {
  EngineHarness h;
  RandomDrawing r(h.doc, 5);
  Fill(r, 12 * 1100);
  FigSpatialIndex& index = FigSpatialIndex::Of(h.doc);
  PickQuery q;
  q.doc = &h.doc;
  q.radius = 0.5;
  q.pt = {-500, -500};
  int kind = 0;
  PickCycle cycle;
  EXPECT_EQ(PickEntityIn(cycle, q, FIG_LINE, &kind), -1);
  ASSERT_EQ(index.Builds(FIG_LINE), 1);

  // An appended line and a line moved in place are found.
  const int added = h.AddLine(-505, -500, -495, -500);
  ResetPickCycle(cycle);
  EXPECT_EQ(PickEntityIn(cycle, q, FIG_LINE, &kind), added);
  int moved = 17;
  while (!h.doc.IsFigReadable(&h.doc.m_Lines[moved].head))
    ++moved;
  h.doc.m_Lines[moved].line = {{-500, -505}, {-500, -495}};
  h.doc.NoteFigChange(FIG_LINE, moved);
  ResetPickCycle(cycle);
  EXPECT_EQ(PickEntityIn(cycle, q, FIG_LINE, &kind), moved);
  EXPECT_EQ(PickEntityIn(cycle, q, FIG_LINE, &kind), added);
  EXPECT_EQ(index.Builds(FIG_LINE), 1);
  EXPECT_EQ(index.Pending(FIG_LINE), 2);

  // A deleted line is skipped (the state is read from the record).
  h.doc.SetFigState(moved, FIG_LINE, -1);
  ResetPickCycle(cycle);
  EXPECT_EQ(PickEntityIn(cycle, q, FIG_LINE, &kind), added);
  EXPECT_EQ(index.Builds(FIG_LINE), 1);

  // A changed text format moves every text frame: the texts are rebuilt.
  q.pt = {1, 1};
  PickEntityIn(cycle, q, FIG_TEXT, &kind);
  const int textBuilds = index.Builds(FIG_TEXT);
  if (h.doc.m_TextFormats.Count() > 0) {
    h.doc.m_TextFormats[0].height += 1;
    PickEntityIn(cycle, q, FIG_TEXT, &kind);
    EXPECT_EQ(index.Builds(FIG_TEXT), textBuilds + 1);
  }
  // Clearing the drawing rebuilds every kind.
  h.doc.DeleteAllFigs(false);
  ResetPickCycle(cycle);
  EXPECT_EQ(PickEntityIn(cycle, q, kPickAllKinds, &kind), -1);
}

// Every kind of change moves the counter the snap engine watches.
TEST(PickIndex, ChangeCounterMovesOnEveryChange) {
  EngineHarness h;
  const int a = h.AddLine(0, 0, 10, 0);
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"append", [&] { h.AddCircle(5, 5, 2); }},
      {"append to a store directly", [&] { h.doc.m_Curves.Append(tagFIGCURVE{}); }},
      {"state", [&] { h.doc.SetFigState(a, FIG_LINE, -1); }},
      {"undo record", [&] { h.doc.RecordLineChange(UNDO_ADDED, a); }},
      {"undo", [&] { h.doc.UndoStep(false); }},
      {"redo", [&] { h.doc.OnEditRedo(); }},
      {"reported geometry", [&] { h.doc.NoteFigChange(FIG_LINE, a); }},
      {"closed step", [&] { UndoStepGuard step(h.doc); }},
      {"bulk", [&] { h.doc.ApplyToAllFigs(BULK_NONE, 0, 0); }},
      {"cleared", [&] { h.doc.DeleteAllFigs(false); }},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = h.doc.ChangeCounter();
    c.change();
    EXPECT_NE(h.doc.ChangeCounter(), before) << c.what;
  }
}

}  // namespace
}  // namespace tv
