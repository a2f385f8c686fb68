// The undo log, its steps (UndoStepGuard), undo and redo with their
// change notices, the undo command's dispatch table.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/model/undo_dispatch.h"

using namespace tv;

namespace {

// Appends a short diagonal from (x, 0) to (x + 1, 1) and returns its index. Appending logs nothing
// by itself: a test that wants the line in the undo log has to record it afterwards.
int AddLine(CDrawDoc& d, double x, int link = 0) {
  tagBLINE l{{x, 0}, {x + 1, 1}};
  return d.AppendLineGeom(&l, link);
}

// Appends a triangle whose id is both its x position and its param2. Order changes swap hatches
// between slots, so an index does not identify a hatch for long; param2 travels with the record.
int AddHatch(CDrawDoc& d, double id) {
  tagBPOINT sq[3] = {{id, 0}, {id + 1, 0}, {id, 1}};
  int h = d.AppendSolidFillPolygon(sq, 3, nullptr);
  d.m_Hatches[h].param2 = id;  // identity of the record
  return h;
}

// Lists the identities in slot order: {0, 1, 3, 4, 2} means that hatch 2 now sits in the last
// slot.
std::vector<double> HatchOrder(CDrawDoc& d) {
  std::vector<double> v;
  for (int i = 0; i < d.m_Hatches.Size(); ++i) v.push_back(d.m_Hatches[i].param2);
  return v;
}

// The states of every record of every store: a snapshot to compare.
std::vector<int> Snapshot(CDrawDoc& d) {
  std::vector<int> s;
  auto add = [&](auto& store) {
    // A store of 6 records opens with -1006, a value far from the record states, so a changed
    // store size shows up and the states of neighbouring stores cannot run into each other
    // unnoticed.
    s.push_back(-1000 - store.Size());
    for (int i = 0; i < store.Size(); ++i) s.push_back(store[i].head.state);
  };
  add(d.m_Lines);
  add(d.m_Polylines);
  add(d.m_Circles);
  add(d.m_Texts);
  add(d.m_Hatches);
  // Members are listed in their stored order, so an undo that brings back the right members in
  // another order still makes the snapshots differ.
  for (int i = 0; i < d.m_Groups.Size(); ++i) {
    s.push_back(d.m_Groups[i].state);
    for (int m : d.m_Groups[i].memberIndexes) s.push_back(m);
  }
  return s;
}

// The change notices of the undo log.
struct Notices : IUndoObserver {
  int begins = 0;
  int ends = 0;
  int orderChanges = 0;
  std::vector<std::pair<UndoPhase, UndoChange>> changes;
  std::vector<std::pair<int, int>> reselected;
  void OnUndoStepBegin(CDrawDoc&, UndoPhase) override { ++begins; }
  void OnUndoStepEnd(CDrawDoc&, UndoPhase) override { ++ends; }
  void OnUndoChange(CDrawDoc&, UndoPhase phase, const UndoChange& c) override {
    changes.emplace_back(phase, c);
    // Relies on the four hatch order operations having consecutive values from UNDO_HATCH_TO_FRONT
    // to UNDO_HATCH_BACKWARD.
    if (c.op >= UNDO_HATCH_TO_FRONT && c.op <= UNDO_HATCH_BACKWARD) ++orderChanges;
    if (c.reselect) reselected.emplace_back(c.kind, c.index);
  }
};

// A selection reduced to one flag the test sets. Clearing resets the flag, so the next undo finds
// nothing picked and goes on to the log.
struct Picks : IPickHost {
  bool any = false;
  int cleared = 0;
  std::vector<std::pair<int, int>> picked;
  void PickEntityAt(CDrawDoc&, int kind, int index) override { picked.emplace_back(kind, index); }
  bool HasPickedEntities(const CDrawDoc&) override { return any; }
  void ClearAllPicks(CDrawDoc&, bool) override {
    any = false;
    ++cleared;
  }
};

// Notes which routine was asked for and with which event, without running anything, so a test can
// tell a step back in a command from an undo in the log.
struct StepHost : IAppHost {
  bool alt = false;
  std::vector<std::pair<std::string, int>> calls;
  bool IsAltKeyDown() const override { return alt; }
  void RunStepRoutine(CDrawDoc&, std::string_view routine, int event) override {
    // The name arrives as a view and is kept as a string of its own, because the list is read
    // after the call has ended.
    calls.emplace_back(std::string(routine), event);
  }
};

}  // namespace

TEST(DocUndo, ReplaceIsOneStepBothWays) {
  // Declared before the document so that it is destroyed after it; the document keeps a pointer to
  // it.
  Notices notices;
  CDrawDoc d;
  d.SetUndoObserver(&notices);
  int a = AddLine(d, 0);
  int b = AddLine(d, 5);
  EXPECT_EQ(d.RecordLineReplace(a, b), 0);
  ASSERT_EQ(notices.changes.size(), 2u);  // the old line erased, the new one drawn
  EXPECT_EQ(notices.changes[0].first, UndoPhase::Record);
  EXPECT_FALSE(notices.changes[0].second.shown);
  EXPECT_EQ(notices.changes[0].second.newState, -1);
  EXPECT_TRUE(notices.changes[1].second.shown);
  ASSERT_EQ(d.UndoLog().size(), 2u);
  EXPECT_EQ(d.UndoLog()[0].op, UNDO_DELETED);
  EXPECT_EQ(d.UndoLog()[1].op, UNDO_ADDED);
  // The shared step number ties the two records together: one UndoStep takes back all records
  // carrying it.
  EXPECT_EQ(d.UndoLog()[0].step, d.UndoLog()[1].step);
  EXPECT_EQ(d.m_Lines[a].head.state, -1);  // logging op 0 deletes
  EXPECT_TRUE(d.m_bChanged);
  EXPECT_TRUE(d.IsModified());
  d.UndoStep(false);
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  EXPECT_EQ(d.m_Lines[b].head.state, -1);
  // The counter counts steps and the position counts records. The replace is one step of two
  // records, so undo brings both to 0 and redo brings them to 1 and 2.
  EXPECT_EQ(d.UndoStepCounter(), 0);
  EXPECT_EQ(d.UndoPosition(), 0);
  d.OnEditRedo();
  EXPECT_EQ(d.m_Lines[a].head.state, -1);
  EXPECT_EQ(d.m_Lines[b].head.state, 1);
  EXPECT_EQ(d.UndoStepCounter(), 1);
  EXPECT_EQ(d.UndoPosition(), 2);
}

TEST(DocUndo, NothingToUndoOrRedoChangesNothing) {
  CDrawDoc d;
  AddLine(d, 0);
  auto before = Snapshot(d);
  d.UndoStep(false);
  EXPECT_EQ(d.UndoStepCounter(), 0);
  d.OnEditRedo();  // no phantom step
  EXPECT_EQ(d.UndoStepCounter(), 0);
  EXPECT_EQ(Snapshot(d), before);
  // Now the log has one step but still nothing after it, so the redo that follows must leave the
  // counter at 1.
  d.RecordLineChange(UNDO_ADDED, 0);
  d.OnEditRedo();
  EXPECT_EQ(d.UndoStepCounter(), 1);
  // The mark is a floor for UndoStep: with the counter at 1 and the mark at 1 there is no step
  // above it, and the line stays live.
  d.m_Cmd.undoMark = 1;  // a command began at step 1
  EXPECT_FALSE(d.CanUndo());
  d.UndoStep(false);
  EXPECT_EQ(d.UndoStepCounter(), 1);
  EXPECT_EQ(d.m_Lines[0].head.state, 1);
}

TEST(DocUndo, HatchMovedToTheFrontAmongFive) {
  Notices notices;
  CDrawDoc d;
  d.SetUndoObserver(&notices);
  for (int i = 0; i < 5; ++i) AddHatch(d, i);
  // The command: hatch #2 forward until no live hatch follows, logged.
  for (int j = 2; j >= 0;) j = d.HatchSwapNext(j);
  // The record names slot 2, where the hatch was before the move. The loop took it through 3 to 4,
  // so undo has to fetch it from the end and walk it back to 2.
  d.AddUndoRecord(FIG_HATCH, 2, UNDO_HATCH_TO_FRONT);
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 1, 3, 4, 2}));
  d.UndoStep(false);
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_GT(notices.orderChanges, 0);
  d.OnEditRedo();
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 1, 3, 4, 2}));
  // To the back, forward and backward swaps.
  d.UndoStep(false);
  for (int j = 3; j >= 0;) j = d.HatchSwapPrevious(j);
  // Again the slot before the move is logged: hatch 3 was swapped down through 2 and 1 to 0, which
  // pushed the first three hatches up by one.
  d.AddUndoRecord(FIG_HATCH, 3, UNDO_HATCH_TO_BACK);
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{3, 0, 1, 2, 4}));
  d.UndoStep(false);
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 1, 2, 3, 4}));
  {
    // Two swaps in one step. Exchanging slots 1 and 2 gives {0, 2, 1, 3, 4}, then exchanging 4 and
    // 3 gives {0, 2, 1, 4, 3}. Each swap is made first and logged after it, with the slot the
    // hatch came from.
    UndoStepGuard step(d);
    d.HatchSwapNext(1);
    d.AddUndoRecord(FIG_HATCH, 1, UNDO_HATCH_FORWARD);
    d.HatchSwapPrevious(4);
    d.AddUndoRecord(FIG_HATCH, 4, UNDO_HATCH_BACKWARD);
  }
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 2, 1, 4, 3}));
  d.UndoStep(false);
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 1, 2, 3, 4}));
  d.OnEditRedo();
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 2, 1, 4, 3}));
}

TEST(DocUndo, PolylineSplitInsideAGroup) {
  CDrawDoc d;
  int g = d.NewGroup();
  tagBPOINT pts[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  tagFIGPOLY rec;
  FigInitPolyline(&rec);
  rec.head.link = g;
  rec.firstSegment = -1;
  int p = d.AppendPolyline(4, &rec, pts);
  d.ExplodePolyline(p);
  FigGroupAddMember(FIG_POLYLINE, &d.m_Groups[0], p);
  const DocLines lines(d);
  std::vector<int> segments;
  // The segments are collected while the polyline still owns them. Four points of an open polyline
  // give three segments.
  lines.ForEachSegmentOf(p, [&](const LineView& v) { segments.push_back(v.index); });
  ASSERT_EQ(segments.size(), 3u);
  // Dissolve: the segments become live free lines, members of the group.
  d.SetPolylineState(p, -1);
  // After these two calls the group has exchanged members: the polyline is out and one free line
  // for each segment is in, which keeps the figure together in its group.
  d.AddUndoRecord(FIG_POLYLINE, p, UNDO_POLYLINE_SPLIT);
  // A reference, so the checks after undo and redo read the group's current members and not a
  // copy.
  const tagFIGGROUP& grp = d.m_Groups[0];
  EXPECT_FALSE(FigGroupHasMember(&grp, p, FIG_POLYLINE));
  std::vector<int> freed;
  for (std::size_t k = 0; k < 3; ++k) {
    // Leads from a segment to the line that stands for it once the polyline is dissolved; -1 means
    // there is none, as after the undo below.
    const int f = lines.FreeLineOf(segments[k]);
    ASSERT_GE(f, 0) << k;
    freed.push_back(f);
    EXPECT_TRUE(FigGroupHasMember(&grp, f, FIG_LINE)) << k;
    EXPECT_EQ(lines.OwnerOf(f), -1);
    EXPECT_EQ(d.m_Lines[f].head.state, 1);
    EXPECT_EQ(d.m_Lines[f].head.link, g);
    // Segment k runs from point k to point k + 1, so the free lines have kept the geometry and its
    // direction.
    EXPECT_EQ(d.m_Lines[f].line.p1.x, pts[k].x);
    EXPECT_EQ(d.m_Lines[f].line.p2.y, pts[k + 1].y);
  }
  EXPECT_EQ(d.m_Polylines[p].head.state, -1);
  d.UndoStep(true);
  EXPECT_TRUE(FigGroupHasMember(&grp, p, FIG_POLYLINE));
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_FALSE(FigGroupHasMember(&grp, freed[k], FIG_LINE)) << k;
    // The freed lines are only marked deleted and keep their slots, so that redo can revive them
    // at the same indexes.
    EXPECT_LT(d.m_Lines[freed[k]].head.state, 0);
    EXPECT_EQ(lines.OwnerOf(segments[k]), p);
    EXPECT_EQ(lines.FreeLineOf(segments[k]), -1);
  }
  EXPECT_EQ(d.m_Polylines[p].head.state, 1);
  // Redo brings back the same lines.
  d.OnEditRedo();
  EXPECT_FALSE(FigGroupHasMember(&grp, p, FIG_POLYLINE));
  EXPECT_TRUE(FigGroupHasMember(&grp, freed[2], FIG_LINE));
  EXPECT_EQ(lines.FreeLineOf(segments[2]), freed[2]);
  EXPECT_EQ(d.m_Lines[freed[2]].head.state, 1);
  // Still three after split, undo and redo: the redo reused the lines instead of appending a
  // second set.
  EXPECT_EQ(d.m_Lines.Size(), 3);
}

TEST(DocUndo, TextWhoseFormatWasDeletedComesBackWithFormatZero) {
  Notices notices;
  CDrawDoc d;
  d.SetUndoObserver(&notices);
  tagTEXTFORMAT f;
  f.height = f.width = 4;
  const int own = d.AppendTextFormat(&f);
  d.AppendTextFormat(&f);
  tagBPOINT pos{0, 0};
  int t = d.AppendTextAt(own, "A", 0, 0, &pos);
  int l = AddLine(d, 0);
  {
    UndoStepGuard step(d);
    d.RecordTextChange(UNDO_DELETED, t);
    d.RecordLineChange(UNDO_DELETED, l);
  }
  // The format goes after the step was logged and not through the log, so the undo revives a text
  // whose format number no longer names a live format.
  d.DeleteTextFormat(own);
  d.UndoStep(true);
  EXPECT_EQ(d.m_Texts[t].head.state, 1);  // not lost
  EXPECT_EQ(d.m_Texts[t].attr.format, 0);
  EXPECT_EQ(d.m_Lines[l].head.state, 1);  // the rest of the step is undone too
  ASSERT_EQ(notices.reselected.size(), 2u);  // both are picked again
  // Undo replays the newest record first. The line was logged after the text, so it is picked
  // before it.
  EXPECT_EQ(notices.reselected[0], std::make_pair(FIG_LINE, l));
  EXPECT_EQ(notices.reselected[1], std::make_pair(FIG_TEXT, t));

  // Dimensions with a value text, leaders and balloons with a text
  // likewise, whether their format is deleted or beyond the format store;
  // an item without a text keeps its format.
  struct Case {
    const char* what;
    int kind;
    bool withText;
    int format;
    int expected;
  } cases[] = {
      {"dimension, deleted format", FIG_DIM, true, own, 0},
      {"dimension without value", FIG_DIM, false, own, own},
      {"angular dimension, format beyond", FIG_ANGDIM, true, 200, 0},
      {"leader, format beyond", FIG_LEADER, true, 200, 0},
      {"leader without text", FIG_LEADER, false, 200, 200},
      {"balloon, deleted format", FIG_BALLOON, true, own, 0},
      {"text, live format", FIG_TEXT, true, own + 1, own + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int i = -1;
    // Taken anew in each case after the append, since a growing store may move its records and
    // leave an older pointer dangling.
    tagTEXTATTR* attr = nullptr;
    switch (c.kind) {
      case FIG_DIM:
      case FIG_ANGDIM: {
        tagFIGDIM dim;
        FigInitDim(&dim);
        if (c.withText) dim.value = "1";
        dim.text.format = static_cast<std::uint8_t>(c.format);
        if (c.kind == FIG_DIM) {
          i = d.AppendDim(&dim, false);
          attr = &d.m_Dims[i].text;
        } else {
          tagFIGANGDIM ang;
          FigInitDim(&ang);
          // Copies the part both dimension kinds share and leaves the rest of the angular one as
          // FigInitDim set it.
          static_cast<tagFIGDIMCORE&>(ang) = dim;
          i = d.AppendAngDim(&ang, false);
          attr = &d.m_AngDims[i].text;
        }
        break;
      }
      case FIG_LEADER: {
        tagFIGLEADER lead;
        if (c.withText) lead.text.text = "x";
        lead.text.format = static_cast<std::uint8_t>(c.format);
        i = d.AppendLeader(nullptr, &lead, true);
        attr = &d.m_Leaders[i].text;
        break;
      }
      case FIG_BALLOON: {
        tagFIGBALLOON b;
        b.text.text = "x";
        b.text.format = static_cast<std::uint8_t>(c.format);
        i = d.AppendBalloon(nullptr, &b, true);
        attr = &d.m_Balloons[i].text;
        break;
      }
      case FIG_TEXT:
        i = d.AppendTextAt(c.format, "B", 0, 0, &pos);
        attr = &d.m_Texts[i].attr;
        break;
    }
    ASSERT_GE(i, 0);
    // The state is set by hand, past the log, so that SetFigState sees a change from deleted to
    // live. That change is where the format gets checked.
    d.GetFigAt(i, c.kind)->state = -1;
    EXPECT_EQ(d.SetFigState(i, c.kind, 1), 1);
    EXPECT_EQ(d.GetFigAt(i, c.kind)->state, 1);
    EXPECT_EQ(attr->format, c.expected);
  }
}

TEST(DocUndo, EntityWhosePartialDrawingWasDeletedComesBackInTheSheet) {
  CDrawDoc d;
  d.AppendNamedSubfig("a");  // 1
  d.AppendNamedSubfig("b");  // 2, deleted, its slot kept
  d.AppendNamedSubfig("c");  // 3, live
  d.AppendNamedSubfig("d");  // 4, the last slot: deleted and removed
  // Makes the sheet current; the cases below write the partial drawing number into each record
  // themselves.
  d.m_nCurSubfig = 0;
  struct Case {
    const char* what;
    int subfig;
    int expected;
  };
  const Case cases[] = {
      {"deleted partial drawing", 2, 0},
      {"removed partial drawing", 4, 0},
      {"live partial drawing", 3, 3},
      {"the sheet", 0, 0},
  };
  std::vector<int> lines, polys;
  for (const Case& c : cases) {
    // The partial drawing number doubles as the x position here; what assigns the line to its
    // drawing is the next statement.
    const int l = AddLine(d, c.subfig);
    d.m_Lines[l].head.subfig = c.subfig;
    lines.push_back(l);
    const tagBPOINT pts[3] = {{0, 0}, {1, 0}, {1, 1}};
    const int p = d.AppendPolyline(3, nullptr, pts);
    ASSERT_TRUE(d.ExplodePolyline(p));
    // Set after the explode and on the polyline alone. The check at the end expects the segments
    // to show whatever number the polyline has after the undo.
    d.m_Polylines[p].head.subfig = c.subfig;
    polys.push_back(p);
  }
  {
    // All deletions go into one step while the four partial drawings still exist, so a single undo
    // meets every case at once.
    UndoStepGuard step(d);
    for (int l : lines) d.RecordLineChange(UNDO_DELETED, l);
    for (int p : polys) d.RecordPolylineChange(UNDO_DELETED, p);
  }
  // Two ways for a number to go stale: 2 still has a slot, marked deleted, while 4 lies beyond the
  // end of the store. Both must end up in the sheet, whereas 3 is kept.
  d.DeleteSubfig(2);
  EXPECT_EQ(d.DeleteSubfig(4), 1);
  d.UndoStep(true);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    EXPECT_EQ(d.m_Lines[lines[k]].head.state, 1);
    EXPECT_EQ(d.m_Lines[lines[k]].head.subfig, cases[k].expected);
    const tagFIGPOLY& poly = d.m_Polylines[polys[k]];
    EXPECT_EQ(poly.head.state, 1);
    EXPECT_EQ(poly.head.subfig, cases[k].expected);
    DocLines(d).ForEachSegmentOf(polys[k], [&](const LineView& v) {
      EXPECT_EQ(v.head.subfig, cases[k].expected);
    });
  }
}

TEST(DocUndo, OutOfRangeRecordsAreSkippedNotThrown) {
  CDrawDoc d;
  int a = AddLine(d, 0);
  int b = AddLine(d, 1);
  {
    UndoStepGuard step(d);
    // Good records are placed before and after the bad ones, so the test shows that a replay
    // passes over the bad ones and finishes the step in both directions.
    d.RecordLineChange(UNDO_DELETED, a);
    d.AddUndoRecord(FIG_CIRCLE, 40, UNDO_ADDED);  // names nothing
    d.AddUndoRecord(FIG_HATCH, 9, UNDO_HATCH_FORWARD);
    d.AddUndoRecord(FIG_POLYLINE, 9, UNDO_POLYLINE_SPLIT);
    d.RecordLineChange(UNDO_DELETED, b);
  }
  EXPECT_NO_THROW(d.UndoStep(false));
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  EXPECT_EQ(d.m_Lines[b].head.state, 1);
  // The skipped records count as replayed; otherwise the position would stop short and the next
  // undo would begin in the middle of this step.
  EXPECT_EQ(d.UndoPosition(), 0);
  EXPECT_NO_THROW(d.OnEditRedo());
  EXPECT_EQ(d.m_Lines[b].head.state, -1);
  // Deleting something that does not exist is refused up front.
  auto size = d.UndoLog().size();
  EXPECT_THROW(d.AddUndoRecord(FIG_LINE, 99, UNDO_DELETED), std::invalid_argument);
  // The refusal comes before anything is written: neither the log nor the step counter has moved.
  EXPECT_EQ(d.UndoLog().size(), size);
  EXPECT_EQ(d.UndoStepCounter(), 1);
}

TEST(DocUndo, NewRecordAfterUndoDiscardsTheRedoTail) {
  CDrawDoc d;
  for (int i = 0; i < 3; ++i) {
    int l = AddLine(d, i);
    d.RecordLineChange(UNDO_ADDED, l);
  }
  EXPECT_EQ(d.UndoStepCounter(), 3);
  // Two of three steps are taken back, but their records stay in the log as the redo tail until
  // something drops them.
  d.UndoStep(false);
  d.UndoStep(false);
  EXPECT_EQ(d.UndoStepCounter(), 1);
  EXPECT_EQ(d.m_Lines[2].head.state, -1);
  EXPECT_EQ(d.TrimUndoLog(), 1);  // the lowest freed record was step 2
  // Undo and redo of the one step left show that the trimmed log still works. They bring the
  // counter back to 1, so the next record becomes step 2.
  d.UndoStep(false);
  d.OnEditRedo();
  int l = AddLine(d, 9);
  d.RecordLineChange(UNDO_ADDED, l);
  ASSERT_EQ(d.UndoLog().size(), 2u);
  EXPECT_EQ(d.UndoLog()[1].step, 2);
  EXPECT_EQ(d.UndoStepCounter(), 2);
  // The new record is the end of the log, so there is nothing after it to redo.
  EXPECT_FALSE(d.OnUpdateEditRedo());
  // Clearing empties the log and also restarts the step numbers at 0.
  d.ClearUndoLog();
  EXPECT_EQ(d.UndoEnd(), 0);
  EXPECT_EQ(d.UndoStepCounter(), 0);
}

TEST(DocUndo, StoresEqualTheSnapshotBeforeTheStep) {
  CDrawDoc d;
  for (int i = 0; i < 6; ++i) AddLine(d, i);
  tagBPOINT pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  int p = d.AppendPolyline(3, nullptr, pts);
  d.ExplodePolyline(p);
  int g = d.NewGroupStep();
  // Group numbers start at 1 while the store starts at 0: group 1 is m_Groups[0]. A figure's link
  // holds the number, not the index.
  ASSERT_EQ(g, 1);
  d.m_Polylines[p].head.link = g;
  FigGroupAddMember(FIG_POLYLINE, &d.m_Groups[0], p);
  for (int i = 0; i < 4; ++i) AddHatch(d, i);
  tagTEXTFORMAT f;
  d.AppendTextFormat(&f);
  // Taken after the setup and before the step. It covers neither text formats nor the identity of
  // hatches, so the end of the test checks those two separately.
  const std::vector<int> before = Snapshot(d);
  const int lines = d.m_Lines.Size();

  // One step doing a bit of everything.
  {
    UndoStepGuard step(d);
    d.RecordLineChange(UNDO_DELETED, 1);
    int c = AddLine(d, 50);
    d.RecordLineChange(UNDO_ADDED, c);
    d.SetPolylineState(p, -1);
    d.AddUndoRecord(FIG_POLYLINE, p, UNDO_POLYLINE_SPLIT);
    d.RecordPolylineChange(UNDO_DELETED, p);
    d.HatchSwapNext(0);
    d.AddUndoRecord(FIG_HATCH, 0, UNDO_HATCH_FORWARD);
    // The group is deleted after the split has changed its members. Undo runs backwards, so the
    // group is live again before the polyline returns to it in place of the freed lines. The group
    // is given by its number, the text format below by its index.
    d.AddUndoRecord(FIG_GROUP, g, UNDO_DELETED);
    d.AddUndoRecord(FIG_TEXTFORMAT, 0, UNDO_DELETED);
  }
  const int c = lines;  // the line the step appended
  EXPECT_NE(Snapshot(d), before);
  d.UndoStep(false);

  // The line the step appended stays in its slot, deleted; remove it and
  // every store is as it was.
  EXPECT_EQ(d.m_Lines[c].head.state, -1);
  // Undo marks records deleted and does not shrink a store, so the size in the snapshot would
  // differ. Truncating to the old size drops that slot and anything behind it.
  d.m_Lines.Truncate(lines);
  EXPECT_EQ(Snapshot(d), before);
  EXPECT_EQ(d.m_TextFormats[0].state, 1);
  EXPECT_EQ(HatchOrder(d), (std::vector<double>{0, 1, 2, 3}));
}

// A family with entries of its own is searched for the command and nothing else: 32812 gives no
// routine under 32821 but finds StepRectangle under 32822. A family the table does not list, such
// as 5555, leaves the choice to the command alone.
TEST(DocUndo, DispatchTableAsData) {
  struct Case {
    // The Alt key changes the event to -11 for some entries and not for others: 32932 reacts to
    // it, while 32799 gets 0 with the key down too. Both are in the cases so that neither rule can
    // take over the other.
    int family, command;
    bool alt;
    UndoDispatch::Kind kind;
    const char* routine;
    int event;
  } cases[] = {
      {32821, 32932, true, UndoDispatch::Routine, "CDrawDoc::StepTraceOffset", -11},
      {32821, 32932, false, UndoDispatch::Routine, "CDrawDoc::StepTraceOffset", 0},
      {32821, 32799, true, UndoDispatch::Routine, "CDrawDoc::StepTwoPointLine", 0},
      {32821, 33168, false, UndoDispatch::Routine, "CDrawDoc::StepTwoPointLine", 0},
      {32821, 32812, false, UndoDispatch::None, "", 0},  // listed family: only its own
      {32822, 32812, false, UndoDispatch::Routine, "CDrawDoc::StepRectangle", 0},
      {0, 0, false, UndoDispatch::Idle, "", 0},
      {0, 2, false, UndoDispatch::AreaZoom, "", 0},
      {5555, 32887, false, UndoDispatch::Routine, "CDrawDoc::StepDeleteFigures", 0},
      {0, 32946, true, UndoDispatch::Routine, "CDrawDoc::StepMeasureArea", -11},
      {0, 32928, true, UndoDispatch::Routine, "CDrawDoc::StepMeasureArea", 0},
      {33459, 33463, true, UndoDispatch::Routine, "CDrawDoc::StepTracedFigurePattern", -11},
      {32910, 33504, false, UndoDispatch::Routine, "CDrawDoc::StepScaleMovePoints", 0},
      {0, 12345, false, UndoDispatch::None, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    UndoDispatch d = UndoDispatchLookup(c.family, c.command, c.alt, 0);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.routine, c.routine);
    EXPECT_EQ(d.event, c.event);
  }
  // The last argument takes part in the choice as well: the same family and command lead to a
  // routine with 2 and to none with 4.
  EXPECT_EQ(UndoDispatchLookup(33215, 33117, false, 2).routine,
            "CDrawDoc::StepLineSymbolIntersection");
  EXPECT_EQ(UndoDispatchLookup(33215, 33117, false, 4).kind, UndoDispatch::None);
  // Pins the number of entries, so adding or removing one has to be matched here.
  EXPECT_EQ(UndoDispatchTable().size(), 218u);
}

TEST(DocUndo, UndoCommandSendsStepBackEvents) {
  StepHost host;
  Picks picks;
  CDrawDoc d;
  d.SetAppHost(&host);
  d.SetPickHost(&picks);
  d.m_Cmd.command = 32932;
  d.m_Cmd.family = 32821;
  // Held down for both undos: the first command turns it into event -11, the second ignores it and
  // gets 0.
  host.alt = true;
  d.OnEditUndo();
  d.m_Cmd.command = 32799;
  d.OnEditUndo();
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], std::make_pair(std::string("CDrawDoc::StepTraceOffset"), -11));
  EXPECT_EQ(host.calls[1], std::make_pair(std::string("CDrawDoc::StepTwoPointLine"), 0));
  // A pending two-click snap point is all the undo takes back.
  d.m_Cmd.snapPending = true;
  d.OnEditUndo();
  EXPECT_FALSE(d.m_Cmd.snapPending);
  // The count has not moved: giving up the snap point ended the undo before the command's routine
  // was reached.
  EXPECT_EQ(host.calls.size(), 2u);
  // A drag capture is released.
  d.m_Cmd.capture = true;
  d.OnEditUndo();
  EXPECT_FALSE(d.m_Cmd.capture);
  EXPECT_EQ(d.m_Cmd.dragMode, 13);
  EXPECT_EQ(host.calls.size(), 2u);
  // Undo is offered only when it does something: a command beyond its first
  // step steps back; at the first step with an empty log there is nothing.
  EXPECT_FALSE(d.OnUpdateEditUndo());
  d.m_Cmd.step = 2;
  EXPECT_TRUE(d.OnUpdateEditUndo());
  // A capture is enough to offer the undo, even at the first step with an empty log, because
  // releasing it is something to take back.
  d.m_Cmd.capture = true;
  d.m_Cmd.step = 1;
  EXPECT_TRUE(d.OnUpdateEditUndo());
  // Idle: a selection is cleared first, then steps are undone.
  d.m_Cmd = DocCommandState{};
  int l = AddLine(d, 0);
  d.RecordLineChange(UNDO_ADDED, l);
  // With a selection present the first undo just clears it. The line stays live and canUndo stays
  // true, since its step is still waiting in the log.
  picks.any = true;
  d.OnEditUndo();
  EXPECT_EQ(picks.cleared, 1);
  EXPECT_EQ(d.m_Lines[l].head.state, 1);
  EXPECT_TRUE(d.m_Cmd.canUndo);
  d.OnEditUndo();
  EXPECT_EQ(d.m_Lines[l].head.state, -1);
  EXPECT_FALSE(d.m_Cmd.canUndo);
  EXPECT_FALSE(d.OnUpdateEditUndo());
  EXPECT_TRUE(d.OnUpdateEditRedo());
  // There is a step to redo, as the check before showed, yet the command's own progress takes
  // precedence.
  d.m_Cmd.step = 2;
  EXPECT_FALSE(d.OnUpdateEditRedo());  // greyed beyond a command's first step
}

// At a command's first step the undo reaches the steps made before the
// command began; beyond it the command's routine alone steps back.
TEST(DocUndo, AtACommandsFirstStepUndoReachesTheStepsBeforeTheCommand) {
  StepHost host;
  Picks picks;
  CDrawDoc d;
  d.SetAppHost(&host);
  d.SetPickHost(&picks);
  const int a = AddLine(d, 0);
  d.RecordLineChange(UNDO_ADDED, a);
  const int b = AddLine(d, 1);
  d.RecordLineChange(UNDO_ADDED, b);
  d.m_Cmd.command = 32799;
  d.m_Cmd.family = 32821;
  // Marks where the command began. Both lines were logged before it, so they lie below the floor
  // that UndoStep keeps to.
  d.m_Cmd.undoMark = d.UndoStepCounter();
  ASSERT_EQ(d.m_Cmd.undoMark, 2);
  d.m_Cmd.step = 2;
  d.OnEditUndo();  // the routine's step back only
  // One call to the routine and no change to the lines: beyond the first step the log is left
  // alone.
  EXPECT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(d.m_Lines[b].head.state, 1);
  d.m_Cmd.step = 1;
  EXPECT_TRUE(d.OnUpdateEditUndo());
  d.OnEditUndo();  // the routine takes nothing back: the document's undo
  // The routine is asked again, and this time the document's undo follows it within the same call.
  EXPECT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(d.m_Lines[b].head.state, -1);
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  // The mark went down with the counter, from 2 to 1. Had it stayed at 2, the next step made
  // inside the command would be numbered at the mark and could not be undone.
  EXPECT_EQ(d.m_Cmd.undoMark, 1);
  // A selection goes before a step.
  picks.any = true;
  d.OnEditUndo();
  EXPECT_EQ(picks.cleared, 1);
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  d.OnEditUndo();
  EXPECT_EQ(d.m_Lines[a].head.state, -1);
  EXPECT_EQ(d.m_Cmd.undoMark, 0);
  // Undoing earlier steps has not ended the command; it is still the current one.
  EXPECT_EQ(d.m_Cmd.command, 32799);
  EXPECT_FALSE(d.OnUpdateEditUndo());
  // A command no routine answers for undoes the log at its first step too.
  const int c = AddLine(d, 2);
  d.RecordLineChange(UNDO_ADDED, c);
  d.m_Cmd.command = 33505 + 1000;
  d.m_Cmd.family = 0;
  d.OnEditUndo();
  EXPECT_EQ(d.m_Lines[c].head.state, -1);
}

TEST(DocUndo, GuardedRecordsFormOneStepAndNestedGuardsJoinIt) {
  CDrawDoc d;
  int a = AddLine(d, 0);
  int b = AddLine(d, 1);
  int c = AddLine(d, 2);
  {
    UndoStepGuard nothing(d);  // nothing logged: no step
  }
  EXPECT_EQ(d.UndoStepCounter(), 0);
  {
    UndoStepGuard step(d);
    EXPECT_TRUE(d.UndoStepOpen());
    d.RecordLineChange(UNDO_DELETED, a);
    {
      // The inner guard joins the open step. Its end must not close that step, or records logged
      // later in the outer block would get a number of their own.
      UndoStepGuard inner(d);
      d.RecordLineReplace(b, c);
    }
    EXPECT_TRUE(d.UndoStepOpen());
  }
  EXPECT_FALSE(d.UndoStepOpen());
  EXPECT_EQ(d.UndoStepCounter(), 1);
  // One record for the deletion and two for the replace, all of step 1.
  ASSERT_EQ(d.UndoLog().size(), 3u);
  for (const tagUNDOREC& r : d.UndoLog()) EXPECT_EQ(r.step, 1);
  // Outside a guard a record is a step of its own.
  d.RecordLineChange(UNDO_DELETED, c);
  EXPECT_EQ(d.UndoStepCounter(), 2);
  // Takes back step 2 alone, so c is live again as the replace had left it. Undoing step 1 then
  // runs newest first: c is removed as an addition, b comes back, and last a.
  d.UndoStep(false);
  EXPECT_EQ(d.m_Lines[c].head.state, 1);
  EXPECT_EQ(d.m_Lines[a].head.state, -1);
  d.UndoStep(false);
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  EXPECT_EQ(d.m_Lines[b].head.state, 1);
  EXPECT_EQ(d.m_Lines[c].head.state, -1);  // added by the replace, undone
  EXPECT_EQ(d.UndoStepCounter(), 0);
}

TEST(DocUndo, AnExceptionInsideAGuardedCommandClosesTheStep) {
  CDrawDoc d;
  int a = AddLine(d, 0);
  int b = AddLine(d, 1);
  int x = AddLine(d, 2);
  // The guard sits inside the lambda so that unwinding destroys it before the checks run; its
  // destructor is what closes the step.
  auto failingCommand = [&] {
    UndoStepGuard step(d);
    d.RecordLineChange(UNDO_DELETED, a);
    d.RecordLineChange(UNDO_DELETED, b);
    throw std::runtime_error("the command failed half way");
  };
  EXPECT_THROW(failingCommand(), std::runtime_error);
  EXPECT_FALSE(d.UndoStepOpen());
  ASSERT_EQ(d.UndoLog().size(), 2u);
  EXPECT_EQ(d.UndoLog()[0].step, 1);
  EXPECT_EQ(d.UndoLog()[1].step, 1);
  // Closing keeps what was recorded: the two deletions stay in effect and make up a complete step,
  // which the user can undo. The guard does not roll anything back.
  EXPECT_EQ(d.UndoStepCounter(), 1);
  EXPECT_EQ(d.UndoPosition(), 2);
  // The next command's records form a step of their own.
  {
    UndoStepGuard step(d);
    d.RecordLineChange(UNDO_DELETED, x);
  }
  EXPECT_EQ(d.UndoLog()[2].step, 2);
  d.UndoStep(false);
  EXPECT_EQ(d.m_Lines[x].head.state, 1);
  // Still deleted: the failed command and the one after it did not merge into a single step.
  EXPECT_EQ(d.m_Lines[a].head.state, -1);
  // One undo takes back what the failed command recorded.
  d.UndoStep(false);
  EXPECT_EQ(d.m_Lines[a].head.state, 1);
  EXPECT_EQ(d.m_Lines[b].head.state, 1);
  EXPECT_EQ(d.UndoStepCounter(), 0);
  EXPECT_EQ(d.UndoPosition(), 0);
  // A command that fails before it logs anything makes no step.
  auto refused = [&] {
    // Opening a guard uses up no step number. The counter moves with the first record, and here
    // that record is refused.
    UndoStepGuard step(d);
    d.RecordLineChange(UNDO_DELETED, 99);
  };
  EXPECT_THROW(refused(), std::invalid_argument);
  EXPECT_FALSE(d.UndoStepOpen());
  EXPECT_EQ(d.UndoStepCounter(), 0);
}

TEST(DocUndo, ReplayAnnouncesEachChangeBetweenBeginAndEnd) {
  Notices notices;
  CDrawDoc d;
  d.SetUndoObserver(&notices);
  int a = AddLine(d, 0);
  int b = AddLine(d, 5);
  d.RecordLineReplace(a, b);
  EXPECT_EQ(notices.begins, 0);  // logging is no replay
  // Drops the two notices of the Record phase, so that the indexes below count from the first
  // notice of the undo.
  notices.changes.clear();
  d.UndoStep(true);
  EXPECT_EQ(notices.begins, 1);
  EXPECT_EQ(notices.ends, 1);
  ASSERT_EQ(notices.changes.size(), 2u);
  // Newest record first: the added line goes, the deleted one comes back
  // and is picked again.
  const UndoChange& gone = notices.changes[0].second;
  EXPECT_EQ(notices.changes[0].first, UndoPhase::Undo);
  EXPECT_EQ(std::make_tuple(gone.kind, gone.index, gone.oldState, gone.newState, gone.shown,
                            gone.reselect),
            std::make_tuple(FIG_LINE, b, 1, -1, false, false));
  const UndoChange& back = notices.changes[1].second;
  EXPECT_EQ(std::make_tuple(back.kind, back.index, back.oldState, back.newState, back.shown,
                            back.reselect),
            std::make_tuple(FIG_LINE, a, -1, 1, true, true));
  // Ends the life of the two references above; the redo is checked through the list itself.
  notices.changes.clear();
  d.OnEditRedo();
  EXPECT_EQ(notices.begins, 2);
  EXPECT_EQ(notices.ends, 2);
  ASSERT_EQ(notices.changes.size(), 2u);
  // Redo replays oldest first, the reverse of the undo: the old line goes before the new one is
  // shown.
  EXPECT_EQ(notices.changes[0].first, UndoPhase::Redo);
  EXPECT_EQ(notices.changes[0].second.index, a);
  EXPECT_FALSE(notices.changes[0].second.shown);
  EXPECT_EQ(notices.changes[1].second.index, b);
  EXPECT_TRUE(notices.changes[1].second.shown);
  EXPECT_FALSE(notices.changes[1].second.reselect);  // redo picks nothing
  d.OnEditRedo();  // nothing to redo: nothing announced
  EXPECT_EQ(notices.begins, 2);
  d.SetUndoObserver(nullptr);
}
