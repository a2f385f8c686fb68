#pragma once
// A headless harness for command tests: the program's session (DrawSession
// of cad/session: document, command engine, snap engine, selection, entity
// drawer, mode commands and command maps, built exactly as the view builds
// it) around a scripted host that records what the engine shows and answers
// from scripts, and a fake viewport with a fixed pick radius.  The session
// is wired headless: its parts exist but the harness's recording pick lists
// stand in for the selection's until a test plugs a part in.
//
//   EngineHarness h;
//   h.cmd(32799);                // the command as a menu command
//   h.click(0, 0);               // a left click at a world point
//   h.click(10, 0);
//   h.finish();                  // "選択終了" (event -10 through the selection end)
//   EXPECT_EQ(h.doc.m_Lines.Count(), 1);
//
// The undo command reaches the step routines through the session's
// application host (SessionAppHost), as in the program.
//
// Command handlers are registered by id (h.handlers[id]); a command without
// one begins with its family from the resource table and no prompt.  Step
// routines are registered in h.engine.Steps(); an unregistered routine is a
// placeholder whose calls land in h.calls.
//
// Test folders compile it in with
//   cw_test(test_x DEPS cw_session ... SOURCES ${CW_SOURCE_ROOT}/tests/cad/engine/harness/engine_harness.cpp)

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/command_engine.h"
#include "cad/engine/undo_view_sync.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace tv::harness {

// Records every call of the engine and answers from scripts.
class ScriptedHost : public EngineHost {
 public:
  // What was shown.
  std::string messagePane;  // CP932
  std::vector<std::string> messagePaneLog;
  std::vector<int> warnings;  // StatusWarn ids (0 clears)
  std::vector<int> coordinateModes;
  std::vector<int> optionBars;  // strip ids built, in order
  std::string lastOptionBarText;
  std::vector<int> optionBarReads;  // commands whose option bar was read
  std::vector<int> cursorsSet;
  std::vector<int> sent;  // commands sent
  std::vector<int> posted;  // commands posted (not yet delivered)
  int viewDrawDepth = 0;
  int viewDraws = 0;
  int refreshes = 0;
  int flushes = 0;
  int captureReleases = 0;
  int beeps = 0;
  int autoSaves = 0;
  int treeResets = 0;
  int macroEnds = 0;
  int splitLeaves = 0;
  std::vector<std::string> messageBoxes;
  std::vector<int> dialogs;

  // Scripts.
  bool hasView = true;
  bool splitDisplay = false;
  bool autoSaveWrites = true;
  int macroState = 0;
  double now = 45000.0;  // days (a date in 2023)
  std::set<int> keysDown;
  std::deque<int> messageBoxAnswers;  // default IDOK
  std::deque<int> dialogAnswers;  // default IDCANCEL

  // Where sent commands go (the harness routes them back to itself).
  std::function<void(int)> onSend;

  void SetMessagePaneText(const std::string& t) override {
    messagePane = t;
    messagePaneLog.push_back(t);
  }
  void StatusWarn(int id) override { warnings.push_back(id); }
  void ShowCoordinates(int mode, double, double) override { coordinateModes.push_back(mode); }
  void BuildOptionBar(int strip, std::intptr_t, std::intptr_t, const std::string* text) override {
    optionBars.push_back(strip);
    lastOptionBarText = text ? *text : std::string();
  }
  void ReadOptionBar(int command) override { optionBarReads.push_back(command); }
  void SetCursor(int id) override { cursorsSet.push_back(id); }
  bool BeginViewDraw() override {
    if (!hasView) return false;
    ++viewDrawDepth;
    ++viewDraws;
    return true;
  }
  void EndViewDraw() override { --viewDrawDepth; }
  void RefreshView() override { ++refreshes; }
  void FlushView() override { ++flushes; }
  void ReleaseCapture() override { ++captureReleases; }
  bool IsSplitDisplayOn() const override { return splitDisplay; }
  void LeaveSplitDisplay() override {
    splitDisplay = false;
    ++splitLeaves;
  }
  void SendCommand(int id) override {
    sent.push_back(id);
    if (onSend) onSend(id);
  }
  void PostCommand(int id) override { posted.push_back(id); }
  double Now() const override { return now; }
  bool IsKeyDown(int key) const override { return keysDown.count(key) != 0; }
  int MessageBox(const std::string& text, unsigned) override {
    messageBoxes.push_back(text);
    if (messageBoxAnswers.empty()) return 1;
    const int a = messageBoxAnswers.front();
    messageBoxAnswers.pop_front();
    return a;
  }
  int RunDialog(int id) override {
    dialogs.push_back(id);
    if (dialogAnswers.empty()) return 2;
    const int a = dialogAnswers.front();
    dialogAnswers.pop_front();
    return a;
  }
  void Beep() override { ++beeps; }
  bool AutoSave() override {
    ++autoSaves;
    return autoSaveWrites;
  }
  void ResetCommandTreeHighlight() override { ++treeResets; }
  int MacroRecordingState() const override { return macroState; }
  void RecordMacroEnd() override { ++macroEnds; }

  // Advances the clock by minutes and seconds.
  void AdvanceClock(double minutes, double seconds = 0) {
    now += (minutes * 60 + seconds) / 86400.0;
  }
};

// The pick lists as a plain list of (kind, index) until the document's own
// pick lists are plugged in.
class RecordingPickHost : public IPickHost {
 public:
  std::vector<std::pair<int, int>> picked;
  int clears = 0;
  int groupRefreshes = 0;
  void PickEntityAt(CDrawDoc&, int kind, int index) override { picked.emplace_back(kind, index); }
  bool HasPickedEntities(const CDrawDoc&) override { return !picked.empty(); }
  bool AnythingPicked(const CDrawDoc&) const override { return !picked.empty(); }
  void ClearAllPicks(CDrawDoc&, bool) override {
    picked.clear();
    ++clears;
  }
  void UpdateGroupMembers(CDrawDoc&) override { ++groupRefreshes; }
};

// A view with a fixed scale and snap aperture: the pick radius in world
// units is the aperture in pixels over the pixels per world unit.
struct FakeViewport : SessionViewport {
  double pixelsPerUnit = 1.0;
  int aperturePixels = 5;
  double longLineLength = 4.0 * (420.0 + 297.0);  // A3
  double PickRadius() const override { return aperturePixels / pixelsPerUnit; }
  double LongLineLength() const override { return longLineLength; }
};

class EngineHarness {
 public:
  using Handler = std::function<void(EngineHarness&)>;

  // Each harness has its own program settings (selection modes, snap
  // state) at their defaults, so that no test sees another's modes.
  EngineHarness();
  ~EngineHarness();
  EngineHarness(const EngineHarness&) = delete;
  EngineHarness& operator=(const EngineHarness&) = delete;

  // The services are declared before the session, whose document uses
  // them until its destructor has run.
  RecordingPickHost picks;
  ScriptedHost host;
  FakeViewport view;
  ProgramSettings settings;
  DrawSession session;
  CDrawDoc& doc;
  CommandEngine& engine;
  std::vector<StepCall> calls;  // placeholder step-routine calls
  std::map<int, Handler> handlers;  // command handlers by id

  // Applies the viewport's radius and long-line length to the engine.
  void ApplyViewport() { session.ApplyViewport(); }

  // ---- input ------------------------------------------------------------------------
  // A command as the router delivers it: the engine's own handlers (32830,
  // 32795, 32947), a registered handler, or by default BeginCommand with the
  // command's family.  Posted commands are delivered afterwards.
  void cmd(int id);
  // A left click released at a world point (already snapped).
  void click(double x, double y, unsigned keyFlags = 0);
  void click(const tagBPOINT& p, unsigned keyFlags = 0) { click(p.x, p.y, keyFlags); }
  // An area rectangle or a fence line dragged from (x0, y0) to (x1, y1).
  void drag(double x0, double y0, double x1, double y1, unsigned keyFlags = 0);
  // The cursor moved to a world point (no button); the arc commands follow
  // it as they follow the view's mouse moves.
  void move(double x, double y);
  // The undo command (Ctrl+Z): while a command runs its step routine gets
  // event 0; reset() holds Alt (event -11 for the commands that take it).
  void back();
  void reset();
  // "選択終了" (the right button).
  void finish();
  // An option-bar execute button (event -1) between view-draw brackets.
  void execute();
  // Delivers posted commands.
  void pump();

  // ---- observations -------------------------------------------------------------------
  int command() const { return engine.nCommand; }
  int family() const { return engine.nCommandFamily; }
  int step() const { return engine.State().step; }
  int promptId() const { return engine.State().promptId; }
  int dragMode() const { return engine.State().dragMode; }
  const std::vector<std::pair<int, int>>& pickList() const { return picks.picked; }
  tagBPOINT cursor{0, 0};

  // The step routine a command's execute event goes to (the command's entry
  // in the point, drag-mode, immediate or selection-end tables;
  // StepId::None when it has none).
  static StepId RoutineOfCommand(int command);
  // The tool-bar family of a command from the resource table; 0 none.
  static int FamilyOf(int command);

  // Entities for tests.
  int AddLine(double x1, double y1, double x2, double y2);
  int AddPolyline(std::initializer_list<tagBPOINT> pts, bool withSegments);
  int AddCircle(double cx, double cy, double r, double start = 0, double sweep = 360);
  int AddPoint(double x, double y);
  int AddText(double x, double y, const char* text);
};

}  // namespace tv::harness
