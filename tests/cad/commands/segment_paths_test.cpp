// One side of a polyline edited, the polyline drawn first by a command as a
// user draws it (a rectangle or a continuous line, both grouped): trim to a
// crossing, round corner and chamfer, extend to a base line, offset of one
// side with Ctrl, a held segment moved alone, the context menu's delete,
// divide and attribute change, a stretch range over one side and the delete
// command's click.  For each: the edited side; the other sides as free lines
// of the polyline's group, drawn anew and found by a click (or the polyline
// kept or replaced whole); one undo step that restores the drawing exactly;
// redo and a second undo; and the edited drawing written to a .tvd file and
// read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cad/commands/context_commands.h"
#include "cad/commands/corner_commands.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/shape_commands.h"
#include "cad/commands/stretch_commands.h"
#include "cad/commands/trim_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/formats/native_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/support/test_support.h"

namespace tv::cmdtest {
namespace {

// The kinds the view's context menu picks from (draw_view.cpp).
constexpr int kSegMenuKinds = 0x3F0FC;

// The drawing as a user sees it and undo must give back: the fixture's
// snapshot, each live free line's and polyline's attributes, each live
// polyline's points and segment lines and each live group's members.
struct SegState {
  Snapshot base;
  std::vector<std::tuple<int, int, int, int, int>> lineAttrs;  // index, colour, type, width, layer
  std::vector<std::tuple<int, int, int, int>> polyAttrs;  // index, colour, type, layer
  std::vector<std::vector<std::pair<double, double>>> polyPoints;
  // Each live polyline's segment lines: number, owner, points.
  std::vector<std::tuple<int, int, double, double, double, double>> segments;
  // Each linked group's live members, sorted (kind, index).
  std::vector<std::pair<int, std::vector<std::pair<int, int>>>> members;
  bool operator==(const SegState&) const = default;
};

// The live geometry of a drawing, independent of record order: lines
// (rounded, end points ordered, with whether each is a segment line, its
// colour and whether it is in a group), arcs and polylines' points.
struct SegGeometry {
  std::vector<std::tuple<double, double, double, double, bool, int, bool>> lines;
  std::vector<std::array<double, 5>> arcs;
  std::vector<std::vector<std::pair<double, double>>> polylines;
  bool operator==(const SegGeometry&) const = default;
};

double SegRound(double v) { return std::round(v * 1e6) / 1e6 + 0.0; }

SegGeometry GeometryOf(CDrawDoc& d) {
  SegGeometry g;
  // The free lines and the live polylines' segment lines.
  DocLines(d).ForEach([&](const LineView& l) {
    if (l.head.state < 0) return;
    std::array<double, 4> e{SegRound(l.line.p1.x), SegRound(l.line.p1.y), SegRound(l.line.p2.x),
                            SegRound(l.line.p2.y)};
    if (std::tie(e[2], e[3]) < std::tie(e[0], e[1])) e = {e[2], e[3], e[0], e[1]};
    g.lines.emplace_back(e[0], e[1], e[2], e[3], l.IsSegment(), l.head.color, l.head.link > 0);
  });
  for (int i = 0; i < d.m_Circles.Count(); ++i) {
    const tagFIGCIRC& c = d.m_Circles[i];
    if (c.head.state < 0) continue;
    g.arcs.push_back({SegRound(c.circ.cx), SegRound(c.circ.cy), SegRound(c.circ.r),
                      SegRound(c.circ.start), SegRound(c.circ.sweep)});
  }
  for (int i = 0; i < d.m_Polylines.Count(); ++i) {
    const tagFIGPOLY& p = d.m_Polylines[i];
    if (p.head.state < 0) continue;
    std::vector<std::pair<double, double>> pts;
    for (const tagBPOINT& q : p.points) pts.emplace_back(SegRound(q.x), SegRound(q.y));
    g.polylines.push_back(pts);
  }
  std::sort(g.lines.begin(), g.lines.end());
  std::sort(g.arcs.begin(), g.arcs.end());
  std::sort(g.polylines.begin(), g.polylines.end());
  return g;
}

// What the view was asked to draw and erase, in order.
struct SegScreen : IFigPainter {
  struct Op {
    int kind, index;
    bool draw;
  };
  std::vector<Op> ops;
  void DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) override {
    ops.push_back({kind, index, bDraw});
  }
  void DrawPolylineOverSegments(CDrawDoc&, int index) override {
    ops.push_back({FIG_POLYLINE, index, true});
  }
  // The position of the last op on the entity, -1 when there is none.
  int Last(int kind, int index, bool draw) const {
    for (int k = static_cast<int>(ops.size()) - 1; k >= 0; --k)
      if (ops[k].kind == kind && ops[k].index == index) return ops[k].draw == draw ? k : -1;
    return -1;
  }
};

struct SegPathFixture : CommandFixture {
  SegScreen screen;

  SegPathFixture() {
    doc.SetPainter(&screen);
    Route(*s.shapeCommands);
    Route(*s.trimCommands);
    Route(*s.cornerCommands);
    Route(*s.extendCommands);
    Route(*s.offsetCommands);
    Route(*s.stretchCommands);
    Route(*s.moveCommands);
    Route(*s.contextCommands);
    Route(*s.deleteCommands);
    s.settings.shape.ShapeAsLines = 0;
  }
  ~SegPathFixture() {
    doc.SetPainter(nullptr);
    h.host.keysDown.clear();
  }

  // The only live polyline; -1 when there is none or more than one.
  int LivePolyline() {
    int found = -1;
    for (int i = 0; i < doc.m_Polylines.Count(); ++i)
      if (doc.m_Polylines[i].head.state >= 0) {
        if (found >= 0) return -1;
        found = i;
      }
    return found;
  }
  // The segment line of polyline `poly` running from a to b (either way).
  int SegmentOf(int poly, const Seg& s) {
    int found = -1;
    DocLines(doc).ForEachSegmentOf(poly, [&](const LineView& v) {
      if (found < 0 && v.owner == poly && SameSeg(v.line, s)) found = v.index;
    });
    return found;
  }
  // Every live line: the free lines and the live polylines' segment lines.
  std::vector<tagBLINE> LiveLinesAndSegments() {
    std::vector<tagBLINE> v;
    DocLines(doc).ForEach([&](const LineView& l) {
      if (l.head.state >= 0) v.push_back(l.line);
    });
    return v;
  }
  // Whether clicks at p find the entity (wantKind, wantIndex), going round
  // the figures there as repeated clicks do.
  bool Pickable(const tagBPOINT& p, int wantKind, int wantIndex) {
    for (int k = 0; k < 16; ++k) {
      int kind = 0;
      const int i = engine.PickEntity(p, kSegMenuKinds, &kind);
      if (i < 0) return false;
      if (kind == wantKind && i == wantIndex) return true;
    }
    return false;
  }

  SegState State() {
    SegState r;
    r.base = Snap();
    for (int i = 0; i < doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state < 0) continue;
      r.lineAttrs.emplace_back(i, l.head.color, l.head.lineType, l.head.lineWidth, l.head.layer);
    }
    for (int i = 0; i < doc.m_Polylines.Count(); ++i) {
      const tagFIGPOLY& p = doc.m_Polylines[i];
      if (p.head.state < 0) continue;
      r.polyAttrs.emplace_back(i, p.head.color, p.head.lineType, p.head.layer);
      std::vector<std::pair<double, double>> pts;
      for (const tagBPOINT& q : p.points) pts.emplace_back(q.x, q.y);
      r.polyPoints.push_back(pts);
      DocLines(doc).ForEachSegmentOf(i, [&](const LineView& v) {
        r.segments.emplace_back(v.index, v.owner, v.line.p1.x, v.line.p1.y, v.line.p2.x,
                                v.line.p2.y);
      });
    }
    // A group's state is also the selection's working mark, so the groups
    // are the ones the live figures name, whatever their mark, with their
    // live members.
    r.base.groups.clear();
    std::vector<int> links;
    for (const auto& l : r.base.lines) links.push_back(std::get<2>(l));
    for (const auto& c : r.base.circles) links.push_back(std::get<2>(c));
    for (const auto& p : r.base.polylines) links.push_back(std::get<1>(p));
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    for (const int link : links) {
      const tagFIGGROUP* grp = link > 0 ? doc.GetGroupByNumber(link) : nullptr;
      if (!grp) continue;
      std::vector<std::pair<int, int>> m;
      const std::size_t n = std::min(grp->memberKinds.size(), grp->memberIndexes.size());
      for (std::size_t k = 0; k < n; ++k) {
        // A member list may still name records that are gone; those no
        // longer belong to the group.
        const int kind = grp->memberKinds[k], index = grp->memberIndexes[k];
        if (doc.GetFigState(index, kind) < 0) continue;
        m.emplace_back(kind, index);
      }
      std::sort(m.begin(), m.end());
      r.members.emplace_back(link, m);
    }
    return r;
  }
};

// The state's lines, polylines and group members, for a failure's message.
std::string Describe(const SegState& s) {
  std::ostringstream o;
  for (const auto& l : s.base.lines)
    o << " L" << std::get<0>(l) << "(state " << std::get<1>(l) << ", link " << std::get<2>(l)
      << ", owner " << std::get<3>(l) << ")";
  for (const auto& p : s.base.polylines)
    o << " P" << std::get<0>(p) << "(link " << std::get<1>(p) << ")";
  for (const auto& [link, members] : s.members) {
    o << " G" << link << ":";
    for (const auto& [kind, index] : members) o << " " << kind << "/" << index;
  }
  return o.str();
}

// How the polyline comes out of the edit.
enum class SegOutcome {
  kDissolved,  // dead; its other sides are free lines of its group
  kKept,  // live and whole, its sides still its segment lines
  kReplaced,  // dead; one new polyline in its place holds all the sides
  kGone,  // dead with all its sides
};

enum class SegShape { kRectangle, kRun };

struct SegCase {
  const char* what;
  SegShape shape;
  std::function<void(SegPathFixture&)> setup;  // helper figures and settings
  // The edit of the side; `side` is the picked side's segment line.
  std::function<void(SegPathFixture&, int side)> edit;
  Seg side;  // the side picked, as drawn
  SegOutcome outcome;
  std::vector<Seg> want;  // every live line afterwards
  std::vector<std::array<double, 5>> arcs;  // every live arc afterwards
};

// The rectangle (0,0)-(100,50): its sides left (0,0)-(0,50), top
// (0,50)-(100,50), right (100,50)-(100,0) and bottom (100,0)-(0,0).
void DrawRectangle(SegPathFixture& f) {
  f.cmd(ID_RECTANGLE);
  f.click(0, 0);
  f.click(100, 50);
  f.end();
}

// The continuous line (0,0)-(100,0)-(100,100)-(0,100).
void DrawRun(SegPathFixture& f) {
  f.cmd(ID_CONTINUOUS_LINE);
  f.click(0, 0);
  f.click(100, 0);
  f.click(100, 100);
  f.click(0, 100);
  f.finish();
  f.end();
}

const Seg kLeft{0, 0, 0, 50}, kTop{0, 50, 100, 50}, kRight{100, 50, 100, 0}, kBottom{100, 0, 0, 0};
const Seg kRun1{0, 0, 100, 0}, kRun2{100, 0, 100, 100}, kRun3{100, 100, 0, 100};

std::vector<SegCase> SegCases() {
  return {
      {"trim of the bottom to a crossing line",
       SegShape::kRectangle,
       [](SegPathFixture& f) { f.Line(50, -50, 50, 30); },
       [](SegPathFixture& f, int) {
         f.cmd(ID_TRIM);
         f.click(20, 0);
         f.click(50, -30);
         f.end();
       },
       kBottom,
       SegOutcome::kDissolved,
       {kLeft, kTop, kRight, {0, 0, 50, 0}, {50, -50, 50, 0}},
       {}},
      {"trim of the run's first segment to a crossing line",
       SegShape::kRun,
       [](SegPathFixture& f) { f.Line(60, -20, 60, 20); },
       [](SegPathFixture& f, int) {
         f.cmd(ID_TRIM);
         f.click(80, 0);
         f.click(60, 10);
         f.end();
       },
       kRun1,
       SegOutcome::kDissolved,
       {{60, 0, 100, 0}, kRun2, kRun3, {60, 0, 60, 20}},
       {}},
      {"round corner of the bottom and the left side",
       SegShape::kRectangle,
       [](SegPathFixture& f) {
         f.s.settings.corner.RoundRadius = 10;
         f.s.settings.corner.CornerChangeFirst = 1;
       },
       [](SegPathFixture& f, int) {
         f.cmd(ID_ROUND_CORNER);
         f.click(50, 0);
         f.click(0, 25);
         f.end();
       },
       kBottom,
       SegOutcome::kDissolved,
       {{10, 0, 100, 0}, {0, 10, 0, 50}, kTop, kRight},
       {{{10, 10, 10, 180, 90}}}},
      {"chamfer of the bottom and the left side",
       SegShape::kRectangle,
       [](SegPathFixture& f) {
         f.s.settings.corner.ChamferMethod = 1;
         f.s.settings.corner.ChamferLength = f.s.settings.corner.ChamferLength2 = 10;
         f.s.settings.corner.CornerChangeFirst = 1;
       },
       [](SegPathFixture& f, int) {
         f.cmd(ID_CHAMFER);
         f.click(50, 0);
         f.click(0, 25);
         f.end();
       },
       kBottom,
       SegOutcome::kDissolved,
       {{10, 0, 100, 0}, {0, 10, 0, 50}, kTop, kRight, {10, 0, 0, 10}},
       {}},
      {"extend of the bottom to a base line",
       SegShape::kRectangle,
       [](SegPathFixture& f) { f.Line(150, -50, 150, 100); },
       [](SegPathFixture& f, int) {
         f.cmd(ID_EXTEND_LINE);
         f.click(150, 20);
         f.click(50, 0);
         f.end();
       },
       kBottom,
       SegOutcome::kDissolved,
       {kLeft, kTop, kRight, {0, 0, 150, 0}, {150, -50, 150, 100}},
       {}},
      {"extend of the run's last segment to a base line",
       SegShape::kRun,
       [](SegPathFixture& f) { f.Line(-50, 50, -50, 150); },
       [](SegPathFixture& f, int) {
         f.cmd(ID_EXTEND_LINE);
         f.click(-50, 120);
         f.click(50, 100);
         f.end();
       },
       kRun3,
       SegOutcome::kDissolved,
       {kRun1, kRun2, {100, 100, -50, 100}, {-50, 50, -50, 150}},
       {}},
      {"offset of the bottom alone with Ctrl",
       SegShape::kRectangle,
       [](SegPathFixture& f) {
         f.s.settings.edit.OffsetDistance1 = 10;
         f.s.settings.edit.OffsetDistance2 = 0;
       },
       [](SegPathFixture& f, int) {
         f.h.host.keysDown.insert(kKeyControl);
         f.cmd(ID_OFFSET);
         f.click(50, 0);
         f.finish();
         f.h.host.keysDown.clear();
         f.end();
       },
       kBottom,
       SegOutcome::kKept,
       {kLeft, kTop, kRight, kBottom, {0, 10, 100, 10}},
       {}},
      {"free move of the held bottom alone",
       SegShape::kRectangle,
       nullptr,
       [](SegPathFixture& f, int side) {
         f.s.selection.lists.PickEntityAt(FIG_LINE, side);
         f.cmd(ID_FREE_MOVE);
         f.click(0, 0);
         f.click(0, -20);
         f.end();
       },
       kBottom,
       SegOutcome::kDissolved,
       {kLeft, kTop, kRight, {0, -20, 100, -20}},
       {}},
      {"free move of the run's held middle segment alone",
       SegShape::kRun,
       nullptr,
       [](SegPathFixture& f, int side) {
         f.s.selection.lists.PickEntityAt(FIG_LINE, side);
         f.cmd(ID_FREE_MOVE);
         f.click(100, 50);
         f.click(130, 50);
         f.end();
       },
       kRun2,
       SegOutcome::kDissolved,
       {kRun1, {130, 0, 130, 100}, kRun3},
       {}},
      {"context delete of the bottom",
       SegShape::kRectangle,
       nullptr,
       [](SegPathFixture& f, int side) {
         f.s.contextCommands->SetContextPick(FIG_LINE, side, {50, 0});
         f.cmd(kCmdContextDelete);
       },
       kBottom,
       SegOutcome::kDissolved,
       {kLeft, kTop, kRight},
       {}},
      {"context divide of the bottom",
       SegShape::kRectangle,
       nullptr,
       [](SegPathFixture& f, int side) {
         f.s.contextCommands->SetContextPick(FIG_LINE, side, {30, 0});
         f.cmd(kCmdContextDivide);
       },
       kBottom,
       SegOutcome::kDissolved,
       {kLeft, kTop, kRight, {100, 0, 30, 0}, {30, 0, 0, 0}},
       {}},
      {"context attribute change over the bottom",
       SegShape::kRectangle,
       [](SegPathFixture& f) { f.doc.m_nCurColor = 5; },
       [](SegPathFixture& f, int) {
         // The menu's pick over a side names the polyline (the view asks
         // with the menu's kinds).
         int kind = 0;
         const int index = f.engine.PickEntity({50, 0}, kSegMenuKinds, &kind);
         f.s.contextCommands->SetContextPick(kind, index, {50, 0});
         f.cmd(kCmdContextChangeAttributes);
       },
       kBottom,
       SegOutcome::kReplaced,
       {kLeft, kTop, kRight, kBottom},
       {}},
      {"stretch of the right side by a range",
       SegShape::kRectangle,
       nullptr,
       [](SegPathFixture& f, int) {
         f.cmd(ID_STRETCH);
         f.engine.State().dragMode = 27;
         f.h.drag(90, -10, 110, 60);
         f.click(100, 0);
         f.click(120, 0);
         f.end();
       },
       kRight,
       SegOutcome::kReplaced,
       {kLeft, {0, 50, 120, 50}, {120, 50, 120, 0}, {120, 0, 0, 0}},
       {}},
      {"delete command clicking the bottom",
       SegShape::kRectangle,
       nullptr,
       [](SegPathFixture& f, int) {
         f.cmd(ID_DELETE_FIGURES);
         f.click(50, 0);
         f.end();
       },
       kBottom,
       SegOutcome::kGone,
       {},
       {}},
  };
}

TEST(SegmentPaths, OneSideEditedThenUndoneRedoneAndSaved) {
  for (const SegCase& c : SegCases()) {
    SCOPED_TRACE(c.what);
    SegPathFixture f;
    if (c.shape == SegShape::kRectangle) DrawRectangle(f);
    else DrawRun(f);
    const int poly = f.LivePolyline();
    ASSERT_GE(poly, 0);
    const int group = f.doc.m_Polylines[poly].head.link;
    ASSERT_GT(group, 0);
    const int side = f.SegmentOf(poly, c.side);
    ASSERT_GE(side, 0);
    if (c.setup) c.setup(f);
    const SegState before = f.State();
    ASSERT_EQ(before.segments.size(),
              static_cast<std::size_t>(f.doc.m_Polylines[poly].nPoints - 1));
    const int steps = f.doc.UndoStepCounter();

    f.screen.ops.clear();
    c.edit(f, side);
    EXPECT_EQ(f.h.command(), 0);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
    ExpectLines(f.LiveLinesAndSegments(), c.want, c.what);
    const std::vector<tagBCIRC> arcs = f.LiveCircles();
    ASSERT_EQ(arcs.size(), c.arcs.size());
    for (std::size_t k = 0; k < arcs.size(); ++k) {
      EXPECT_NEAR(arcs[k].cx, c.arcs[k][0], 1e-6);
      EXPECT_NEAR(arcs[k].cy, c.arcs[k][1], 1e-6);
      EXPECT_NEAR(arcs[k].r, c.arcs[k][2], 1e-6);
      EXPECT_NEAR(arcs[k].start, c.arcs[k][3], 1e-6);
      EXPECT_NEAR(arcs[k].sweep, c.arcs[k][4], 1e-6);
    }

    // The polyline and the sides that were not picked.
    switch (c.outcome) {
      case SegOutcome::kDissolved: {
        EXPECT_LT(f.doc.m_Polylines[poly].head.state, 0);
        EXPECT_EQ(f.LivePolyline(), -1);
        // The polyline was erased from the view, and the sides drawn anew
        // after it.
        const int erased = f.screen.Last(FIG_POLYLINE, poly, false);
        EXPECT_GE(erased, 0);
        f.doc.PickHost().UpdateGroupMembers(f.doc);
        const tagFIGGROUP* g = f.doc.GetGroupByNumber(group);
        ASSERT_NE(g, nullptr);
        int sidesLeft = 0;
        for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
          const tagFIGLINE& l = f.doc.m_Lines[i];
          if (l.head.state < 0) continue;
          if (l.head.link != group) continue;
          ++sidesLeft;
          EXPECT_TRUE(FigGroupHasMember(g, i, FIG_LINE)) << i;
          EXPECT_GT(f.screen.Last(FIG_LINE, i, true), erased) << i;
          const tagBPOINT mid{(l.line.p1.x + l.line.p2.x) / 2, (l.line.p1.y + l.line.p2.y) / 2};
          EXPECT_TRUE(f.Pickable(mid, FIG_LINE, i)) << i;
        }
        EXPECT_GE(sidesLeft, 2);
        EXPECT_FALSE(FigGroupHasMember(g, poly, FIG_POLYLINE));
        break;
      }
      case SegOutcome::kKept: {
        EXPECT_EQ(f.LivePolyline(), poly);
        int segments = 0;
        DocLines(f.doc).ForEachSegmentOf(poly, [&](const LineView& v) {
          ++segments;
          EXPECT_GE(v.head.state, 0) << v.index;
          EXPECT_EQ(v.owner, poly) << v.index;
        });
        EXPECT_EQ(segments, f.doc.m_Polylines[poly].nPoints - 1);
        EXPECT_TRUE(f.Pickable({50, 0}, FIG_POLYLINE, poly));
        break;
      }
      case SegOutcome::kReplaced: {
        EXPECT_LT(f.doc.m_Polylines[poly].head.state, 0);
        const int now = f.LivePolyline();
        ASSERT_GE(now, 0);
        EXPECT_NE(now, poly);
        EXPECT_EQ(f.doc.m_Polylines[now].head.link, group);
        EXPECT_EQ(f.doc.m_Polylines[now].head.color, f.doc.m_nCurColor);
        EXPECT_GE(f.screen.Last(FIG_POLYLINE, poly, false), 0);
        EXPECT_GE(f.screen.Last(FIG_POLYLINE, now, true), 0);
        // Every live line is a side of the new polyline.
        DocLines(f.doc).ForEach([&](const LineView& l) {
          if (l.head.state < 0) return;
          EXPECT_EQ(l.owner, now) << l.index;
          EXPECT_EQ(l.head.color, f.doc.m_Polylines[now].head.color) << l.index;
        });
        EXPECT_TRUE(f.Pickable({50, 0}, FIG_POLYLINE, now));
        break;
      }
      case SegOutcome::kGone:
        EXPECT_EQ(f.LivePolyline(), -1);
        EXPECT_GE(f.screen.Last(FIG_POLYLINE, poly, false), 0);
        break;
    }
    const SegState after = f.State();
    const SegGeometry edited = GeometryOf(f.doc);

    // Undo gives the polyline its sides back, exactly as drawn.
    f.screen.ops.clear();
    f.doc.OnEditUndo();
    EXPECT_TRUE(f.State() == before) << Describe(before) << " /" << Describe(f.State());
    if (c.outcome != SegOutcome::kKept) {
      EXPECT_GE(f.screen.Last(FIG_POLYLINE, poly, true), 0);
    }
    EXPECT_EQ(f.LivePolyline(), poly);
    EXPECT_EQ(DocLines(f.doc).OwnerOf(side), poly);
    EXPECT_TRUE(f.Pickable({50, 0}, FIG_POLYLINE, poly));
    // Redo makes the same edit again; a second undo takes it back again.
    f.doc.OnEditRedo();
    EXPECT_TRUE(f.State() == after) << Describe(after) << " /" << Describe(f.State());
    f.doc.OnEditUndo();
    EXPECT_TRUE(f.State() == before) << Describe(before) << " /" << Describe(f.State());
    f.doc.OnEditRedo();
    EXPECT_TRUE(f.State() == after) << Describe(after) << " /" << Describe(f.State());

    // The edited drawing written and read back.
    cw::test::TempFolder dir("cw-segment-paths");
    ASSERT_FALSE(dir.Path().empty());
    NativeDocState state;
    NativeAppState app;
    CDocSummaryProps summary;
    NativeIo io;
    io.state = &state;
    io.app = &app;
    io.summary = &summary;
    const std::filesystem::path file = dir / "edited.tvd";
    ASSERT_TRUE(SaveNativeDrawing(f.doc, file, io).ok);
    CDrawDoc read;
    ASSERT_TRUE(LoadNativeDrawing(file, read, io).ok);
    EXPECT_TRUE(GeometryOf(read) == edited);
  }
}

// The stretch command takes a single line only when it is a free line: a
// click on a polyline's side, or a side held picked when the command starts,
// leaves the drawing as it was.
TEST(SegmentPaths, StretchOfOneSideByAClickChangesNothing) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "clicked");
    SegPathFixture f;
    DrawRectangle(f);
    const int poly = f.LivePolyline();
    ASSERT_GE(poly, 0);
    if (held) f.s.selection.lists.PickEntityAt(FIG_LINE, f.SegmentOf(poly, kBottom));
    const SegState before = f.State();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(ID_STRETCH);
    f.click(90, 0);
    EXPECT_EQ(f.step(), 1);
    f.click(120, -20);
    f.end();
    EXPECT_EQ(f.doc.UndoStepCounter(), steps);
    EXPECT_TRUE(f.State() == before) << Describe(before) << " /" << Describe(f.State());
  }
}

}  // namespace
}  // namespace tv::cmdtest
