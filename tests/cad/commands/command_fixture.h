#pragma once
// The fixture of the command tests: the engine harness (the program's
// session, a scripted host) with the real selection and snap engine plugged
// in, the free snap mode, a fixed pick radius of 5 at 1:1 in millimetres, the
// line commands registered as the program registers them, scripted dialogs
// and snapshots of the drawing.
//
//   CommandFixture f;
//   f.cmd(ID_TWO_POINT_LINE);
//   f.click(0, 0);
//   f.click(100, 0);
//   EXPECT_EQ(f.LiveLines().size(), 1u);
//
// A click sets the cursor and the drag's constrained end point to the same
// world point (no rubber-band constraint), as a user clicks without a
// pitch.  Dialogs answer from their queues (empty: Cancel).

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "cad/commands/line_commands.h"
#include "cad/commands/line_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/option_values.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv::cmdtest {

// A drawing's live content, comparable: every live record's index, state,
// link and geometry, the live polylines' segment lines (number, state, link,
// owning polyline, geometry) and the live groups.
struct Snapshot {
  std::vector<std::tuple<int, int, int, int, double, double, double, double>> lines;
  std::vector<std::tuple<int, int, int, int, double, double, double, double>> segments;
  std::vector<std::tuple<int, int, int, double, double, double, double, double>> circles;
  std::vector<std::tuple<int, int, int, int>> polylines;
  std::vector<std::tuple<int, double, double>> points;
  std::vector<int> groups;
  bool operator==(const Snapshot&) const = default;
};

// The option values back at their defaults.
inline void ResetLineOptions(OptionValues& o, OptionCommandSettings& c) {
  o.linePair[0] = o.linePair[1] = 0;
  o.bEnvelope = 0;
  c.DragAnglePitch = 0;
  o.cornerRadius = 0;
  o.bBrokenTwoPoint = o.bBrokenOnCircle = 0;
  o.parallelDistance = 0;
  o.doubleLineWidth = 0;
  o.nParallelMethod = 0;
  o.copyInterval = 0;
  o.copyCount = 1;
  o.bThroughPoint = o.bCopyContinuous = 0;
  o.nHvLineDirection = 0;
  c.PerpendicularLength = c.PerpendicularOffset = 0;
  o.divisionCount = 2;
  o.bBothEnds = 0;
  o.midLineCount = 2;
  o.bAngleDivision = o.bTangentAngle = 0;
  o.tangentAngle = 0;
  o.angleLineLength = c.AngleLineAngle = 0;
  o.bTwoPointAngle = 0;
}

// The status bar's prompt-pane notes, recorded.
struct RecordingStatusBar : IStatusBar {
  std::vector<std::string> notes;
  std::string GetMessagePaneText() const override { return {}; }
  void SetMessagePaneText(const std::string&) override {}
  void SetPromptPane(const std::string& text, int) override { notes.push_back(text); }
  void SetProgress(const std::string&, int) override {}
  void SetPaneTextById(int, const std::string&) override {}
  void SetPaneTip(int, const std::string&) override {}
  void ShowLayerPanes(int, const std::string&, int, const std::string&) override {}
  void ShowGridPitchPane(const std::string&, int) override {}
};

struct CommandFixture {
  RecordingStatusBar status;
  harness::EngineHarness h;
  DrawSession& s = h.session;
  CDrawDoc& doc = h.doc;
  CommandEngine& engine = h.engine;
  LineCommands& lines = *h.session.lineCommands;
  // The program's option values the session's commands read.
  OptionValues& opts = h.settings.options;
  OptionCommandSettings& optCmds = h.settings.optionCommands;

  // Scripted dialogs: each entry fills the data and answers 1 (OK) or 2.
  std::deque<std::function<int(CLineAngleDlgData&)>> angleDialogs;
  std::deque<std::function<int(CLineVertDlgData&)>> vertDialogs;
  std::deque<std::function<int(CLineParaDlgData&)>> paraDialogs;
  std::deque<std::function<int(CLineCopyDlgData&)>> copyDialogs;
  int dialogsRun = 0;

  CommandFixture() {
    ResetLineOptions(opts, optCmds);
    s.selection.Attach();
    s.snap.Attach();
    s.snap.modes.nSnapMode = kSnapFree;
    s.snap.modes.nStickySnapMode = kSnapFree;
    s.snap.SetPaperRect({{0, 0}, {420, 297}});
    doc.SetStatusBar(&status);
    Route(lines);
    LineCommandHooks& k = lines.Hooks();
    k.drawingArea = [] { return tagBLINE{{0, 0}, {420, 297}}; };
    k.runLineAngleDialog = [this](CLineAngleDlgData& d, const tagBPOINT&) {
      return Answer(angleDialogs, d);
    };
    k.runLineVertDialog = [this](CLineVertDlgData& d, const tagBPOINT&) {
      return Answer(vertDialogs, d);
    };
    k.runLineParaDialog = [this](CLineParaDlgData& d, const tagBPOINT&) {
      return Answer(paraDialogs, d);
    };
    k.runLineCopyDialog = [this](CLineCopyDlgData& d, const tagBPOINT&) {
      return Answer(copyDialogs, d);
    };
    h.view.aperturePixels = 5;
    h.view.pixelsPerUnit = 1.0;
    h.ApplyViewport();
  }
  ~CommandFixture() {
    doc.SetStatusBar(nullptr);
    ResetLineOptions(opts, optCmds);
  }

  // Registers a command family in the session's document map and routes
  // its ids there, as the program's router does.
  template <class Family>
  void Route(Family& family) {
    family.Register(s.docCommands);
    for (int id : Family::CommandIds())
      h.handlers[id] = [this, id](harness::EngineHarness&) {
        s.docCommands.Dispatch(static_cast<unsigned>(id));
      };
  }

  // A free line or circle/arc with the current attributes; its index.
  int Line(double x1, double y1, double x2, double y2) {
    const tagBLINE l{{x1, y1}, {x2, y2}};
    return doc.AppendLineGeom(&l, 0);
  }
  int Arc(double cx, double cy, double r, double start, double sweep) {
    const tagBCIRC c{cx, cy, r, start, sweep};
    return doc.AppendCircleGeom(0, &c);
  }

  template <class Q, class D>
  int Answer(Q& q, D& d) {
    ++dialogsRun;
    if (q.empty()) return 2;
    auto f = std::move(q.front());
    q.pop_front();
    return f(d);
  }

  void cmd(int id) { h.cmd(id); }
  void click(double x, double y) {
    engine.State().dragCurrentPoint = {x, y};
    h.click(x, y);
  }
  void back() { h.back(); }
  void finish() { h.finish(); }
  void execute() { h.execute(); }
  void end() { h.cmd(kCmdCommandEnd); }
  int step() const { return h.step(); }
  int prompt() const { return h.promptId(); }

  Snapshot Snap() {
    Snapshot r;
    for (int i = 0; i < doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state < 0) continue;
      r.lines.emplace_back(i, l.head.state, l.head.link, -1, l.line.p1.x, l.line.p1.y,
                           l.line.p2.x, l.line.p2.y);
    }
    DocLines(doc).ForEach([&](const LineView& l) {
      if (!l.IsSegment() || l.head.state < 0) return;
      r.segments.emplace_back(l.index, l.head.state, l.head.link, l.owner, l.line.p1.x,
                              l.line.p1.y, l.line.p2.x, l.line.p2.y);
    });
    for (int i = 0; i < doc.m_Circles.Count(); ++i) {
      const tagFIGCIRC& c = doc.m_Circles[i];
      if (c.head.state < 0) continue;
      r.circles.emplace_back(i, c.head.state, c.head.link, c.circ.cx, c.circ.cy, c.circ.r,
                             c.circ.start, c.circ.sweep);
    }
    for (int i = 0; i < doc.m_Polylines.Count(); ++i) {
      const tagFIGPOLY& p = doc.m_Polylines[i];
      if (p.head.state < 0) continue;
      r.polylines.emplace_back(i, p.head.link, p.nPoints, p.firstSegment);
    }
    for (int i = 0; i < doc.m_Marks.Count(); ++i) {
      const tagFIGMARK& m = doc.m_Marks[i];
      if (m.head.state < 0) continue;
      r.points.emplace_back(i, m.pos.x, m.pos.y);
    }
    for (int i = 0; i < doc.m_Groups.Count(); ++i)
      if (doc.m_Groups[i].state >= 0) r.groups.push_back(i + 1);
    return r;
  }

  std::vector<tagBLINE> LiveLines() {
    std::vector<tagBLINE> v;
    for (int i = 0; i < doc.m_Lines.Count(); ++i)
      if (doc.m_Lines[i].head.state >= 0) v.push_back(doc.m_Lines[i].line);
    return v;
  }
  // The live polylines' segment lines, in walk order.
  std::vector<tagBLINE> LiveSegments() {
    std::vector<tagBLINE> v;
    DocLines(doc).ForEach([&](const LineView& l) {
      if (l.IsSegment() && l.head.state >= 0) v.push_back(l.line);
    });
    return v;
  }
  std::vector<tagBCIRC> LiveCircles() {
    std::vector<tagBCIRC> v;
    for (int i = 0; i < doc.m_Circles.Count(); ++i)
      if (doc.m_Circles[i].head.state >= 0) v.push_back(doc.m_Circles[i].circ);
    return v;
  }
};

// A segment of an expected result, compared either way round.
struct Seg {
  double x1, y1, x2, y2;
};

inline bool SameSeg(const tagBLINE& l, const Seg& s) {
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
  return (near(l.p1.x, s.x1) && near(l.p1.y, s.y1) && near(l.p2.x, s.x2) && near(l.p2.y, s.y2)) ||
         (near(l.p1.x, s.x2) && near(l.p1.y, s.y2) && near(l.p2.x, s.x1) && near(l.p2.y, s.y1));
}

// The live lines equal `want` as unordered sets of unordered segments.
inline void ExpectLines(const std::vector<tagBLINE>& got, const std::vector<Seg>& want,
                 const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (const Seg& s : want)
    EXPECT_TRUE(
        std::any_of(got.begin(), got.end(), [&](const tagBLINE& l) { return SameSeg(l, s); }))
        << what << ": missing (" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

}  // namespace tv::cmdtest
