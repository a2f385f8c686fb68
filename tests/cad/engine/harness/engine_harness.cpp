// The command-test harness: scripted host, recording pick lists, routing of
// commands and events.

#include "tests/cad/engine/harness/engine_harness.h"

#include <string>

#include "cad/commands/arc_commands.h"
#include "cad/annotation/angle_dim_commands.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"

namespace tv::harness {

// The document and the engine are taken from the session, so the session has to be constructed
// first. The send hook captures this harness and runs a sent command at once, whereas posted
// commands wait for pump().
EngineHarness::EngineHarness()
    : session({host, settings, nullptr, DrawSession::Wiring::Headless, nullptr, nullptr, &view}),
      doc(session.doc),
      engine(session.engine) {
  doc.SetPickHost(&picks);
  engine.Steps().SetCallLog(&calls);
  host.onSend = [this](int id) { cmd(id); };
  ApplyViewport();
}

EngineHarness::~EngineHarness() = default;

int EngineHarness::FamilyOf(int command) {
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(command));
  return info ? static_cast<int>(info->family) : 0;
}

// The three engine events bypass the handler table. Other ids go to a test's own handler if there
// is one, and otherwise begin as engine commands.
void EngineHarness::cmd(int id) {
  switch (id) {
    case kCmdCommandEnd:
      engine.OnCommandEnd();
      break;
    case kCmdEndSelection:
      engine.OnEndSelection();
      break;
    case kCmdTraceMode:
      engine.OnTraceMode();
      break;
    default: {
      // Receives the whole harness, so a handler can route the command through the session or
      // change state before it starts.
      auto it = handlers.find(id);
      if (it != handlers.end()) it->second(*this);
      else engine.BeginCommand(id, FamilyOf(id));
    }
  }
  pump();
}

// Runs posted commands in order, including those posted meanwhile. The id is removed before it
// runs, because cmd() pumps again and would otherwise find the same id at the front without end.
void EngineHarness::pump() {
  while (!host.posted.empty()) {
    const int id = host.posted.front();
    host.posted.erase(host.posted.begin());
    cmd(id);
  }
}

void EngineHarness::click(double x, double y, unsigned keyFlags) {
  cursor = {x, y};
  // DispatchClick is given only the key flags, so the point has to be in the state before the
  // call.
  engine.State().clickPoint = {x, y};
  engine.DispatchClick(keyFlags);
  pump();
}

// Stores the first corner directly and sends a single click at the second, so no step runs for the
// first corner.
void EngineHarness::drag(double x0, double y0, double x1, double y1, unsigned keyFlags) {
  engine.State().areaStart = {x0, y0};
  click(x1, y1, keyFlags);
}

void EngineHarness::move(double x, double y) {
  cursor = {x, y};
  if (session.arcCommands) session.arcCommands->TrackCursor(cursor);
  if (session.angleDimCommands) session.angleDimCommands->TrackCursor(cursor);
}

// Looks through the step tables in a fixed order, and the first match wins: point, drag,
// immediate, then finish. A command in none of them gives StepId::None.
StepId EngineHarness::RoutineOfCommand(int command) {
  if (const StepEntry* e = FindPointStep(command)) return e->step;
  for (const DragModeRow& row : DragModeTable())
    for (const StepEntry& e : row.entries)
      if (e.command == command) return e.step;
  if (const StepEntry* e = FindImmediateStep(command)) return e->step;
  for (const FamilyRow& row : FinishTable())
    for (const FinishEntry& e : row.entries)
      if (e.command == command) return e.step;
  return StepId::None;
}

// Undo serves both step back and reset, and the Alt key tells them apart. This one releases Alt
// and leaves it released, while reset() restores the key as it found it.
void EngineHarness::back() {
  host.keysDown.erase(kKeyAlt);
  doc.OnEditUndo();
  pump();
}

void EngineHarness::reset() {
  const bool had = host.keysDown.count(kKeyAlt) != 0;
  host.keysDown.insert(kKeyAlt);
  doc.OnEditUndo();
  if (!had) host.keysDown.erase(kKeyAlt);
  pump();
}

void EngineHarness::finish() { cmd(kCmdEndSelection); }

// The step runs only inside a view draw the host has granted. If it is refused, nothing is ended
// either, but posted commands are still run.
void EngineHarness::execute() {
  if (host.BeginViewDraw()) {
    engine.RunStep(RoutineOfCommand(engine.nCommand), kEventExecute);
    host.EndViewDraw();
  }
  pump();
}

int EngineHarness::AddLine(double x1, double y1, double x2, double y2) {
  const tagBLINE l{{x1, y1}, {x2, y2}};
  return doc.AppendLineGeom(&l, 0);
}

int EngineHarness::AddPolyline(std::initializer_list<tagBPOINT> pts, bool withSegments) {
  std::vector<tagBPOINT> v(pts);
  const int index = doc.AppendPolyline(static_cast<int>(v.size()), nullptr, v.data());
  // A failed append returns a negative index, which is passed on to the caller without being
  // exploded.
  if (index >= 0 && withSegments) doc.ExplodePolyline(index);
  return index;
}

int EngineHarness::AddCircle(double cx, double cy, double r, double start, double sweep) {
  const tagBCIRC c{cx, cy, r, start, sweep};
  return doc.AppendCircleGeom(0, &c);
}

int EngineHarness::AddPoint(double x, double y) {
  const tagBPOINT p{x, y};
  return doc.AppendMarkGeom(&p, 0);
}

int EngineHarness::AddText(double x, double y, const char* text) {
  const tagBPOINT p{x, y};
  return doc.AppendTextAt(0, text, 0.0, 0, &p);
}

}  // namespace tv::harness
