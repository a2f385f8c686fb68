/*
 * Gives the command families common access to the engine's document, options and step counter, and
 * to snapping, pick marks and undo. The step and click point stay in the engine and the marks in
 * the selection, so these helpers keep no copies. Starting a command and showing its strip both
 * look the id up in the command table.
 */
#include "cad/commands/command_set.h"

#include "cad/engine/command_engine.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"

namespace tv {

CDrawDoc& CommandSet::Doc() { return m_engine.Doc(); }

OptionValues& CommandSet::OptionBarValues() const { return m_engine.Settings().options; }

OptionCommandSettings& CommandSet::OptionCommands() const {
  return m_engine.Settings().optionCommands;
}

bool CommandSet::StartCommand(int command) {
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(command));
  // An id missing from the table still starts, with family 0.
  return m_engine.BeginCommand(command, info ? static_cast<int>(info->family) : 0);
}

void CommandSet::ShowCommandStrip(int command) {
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(command));
  if (info && info->strip) m_engine.ShowOptionBar(static_cast<int>(info->strip), 0, 0);
}

int& CommandSet::StepRef() { return m_engine.State().step; }

int CommandSet::Snapped(tagBPOINT* out) {
  return m_snap.GetSnappedPoint(out, m_engine.State().clickPoint);
}

void CommandSet::Mark(const tagBPOINT& p, int kind, int index) {
  m_sel.lists.AddPickMark(p, index, kind);
}

void CommandSet::RemoveLastMark() {
  if (!m_sel.lists.marks.empty()) m_sel.lists.RemoveLastPickMark(true);
}

void CommandSet::ClearMarks() { m_sel.lists.ClearPickMarks(true); }

void CommandSet::ClearAllPicks() { Doc().PickHost().ClearAllPicks(Doc(), true); }

void CommandSet::UndoLast() { Doc().UndoStep(false); }

int CommandSet::AppendLogged(const tagBLINE& l) {
  const int i = Doc().AppendLineGeom(&l, 0);
  // A line that could not be stored leaves no undo entry.
  if (i >= 0) Doc().RecordLineChange(UNDO_ADDED, i);
  return i;
}

// Inverse of DocUnit: with scale 2 and unit 1, 5 becomes 5 / 2 * 10 = 25, and DocUnit turns 25
// back into 5. A zero scale is skipped to avoid the division.
double CommandSet::DocLength(double v) const {
  const CDrawDoc& d = m_engine.Doc();
  if (d.m_dCurScale != 0) v /= d.m_dCurScale;
  if (d.m_nLengthUnit == 1) v *= 10.0;
  else if (d.m_nLengthUnit == 2) v *= 1000.0;
  return v;
}

double CommandSet::DocUnit(double v) const {
  const CDrawDoc& d = m_engine.Doc();
  if (d.m_dCurScale != 0) v *= d.m_dCurScale;
  if (d.m_nLengthUnit == 1) v /= 10.0;
  else if (d.m_nLengthUnit == 2) v /= 1000.0;
  return v;
}

double CommandSet::AxisAngle() const {
  const IAngleSystem& a = m_engine.Doc().Angles();
  if (!a.m_bAxisOn) return 0;
  // The survey convention reverses the sign of the angle.
  return a.SurveyConvention() ? -a.m_dAxisAngle : a.m_dAxisAngle;
}

}  // namespace tv
