/*
 * Gives command step routines their common operations over the engine, the snap engine and the
 * selection, and works out a rectangle's outline from two corners. CommandSet stores references
 * alone, so the document, step counter, click point and settings are fetched from the engine on
 * each call. DocLength and DocUnit are inverses and must change together.
 */
#include "cad/engine/command_set.h"

#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"

namespace tv {

namespace {

constexpr double kCommandSetDegToRad = 3.14159265358979323846 / 180.0;

tagBPOINT CommandSetTurned(double x, double y, double degrees) {
  const double c = std::cos(degrees * kCommandSetDegToRad);
  const double s = std::sin(degrees * kCommandSetDegToRad);
  return {x * c - y * s, x * s + y * c};
}

}  // namespace

void CmdAxisRectFromCorners(const tagBPOINT& second, tagBPOINT* size, tagBPOINT out[5],
                            const tagBPOINT& first, double axisAngle) {
  if (std::fabs(axisAngle) > 1e-12) {
    // Turning the diagonal back by the axis angle gives its extent along and across the axis; each
    // part is then turned forward again. With first (0,0), second (2,0) and 45 degrees, uv is
    // about (1.41, -1.41), along is (1,1) and across (1,-1), so the corners are (0,0), (1,1),
    // (2,0), (1,-1).
    const tagBPOINT uv = CommandSetTurned(second.x - first.x, second.y - first.y, -axisAngle);
    const tagBPOINT along = CommandSetTurned(uv.x, 0, axisAngle);
    const tagBPOINT across = CommandSetTurned(0, uv.y, axisAngle);
    out[0] = first;
    out[1] = {first.x + along.x, first.y + along.y};
    out[2] = second;
    out[3] = {first.x + across.x, first.y + across.y};
    if (size) *size = {std::fabs(uv.x), std::fabs(uv.y)};
  } else {
    out[0] = first;
    // Here the outline goes along y first, while the turned one starts along the axis, so out[1]
    // and out[3] trade roles between the branches.
    out[1] = {first.x, second.y};
    out[2] = second;
    out[3] = {second.x, first.y};
    if (size) *size = {std::fabs(second.x - first.x), std::fabs(second.y - first.y)};
  }
  out[4] = first;
}

int CmdPickMaskByCtrl(bool ctrlDown) { return ctrlDown ? 0x20032 : 0x2003C; }

CDrawDoc& CommandSet::Doc() { return m_engine.Doc(); }

OptionValues& CommandSet::OptionBarValues() const { return m_engine.Settings().options; }

OptionCommandSettings& CommandSet::OptionCommands() const {
  return m_engine.Settings().optionCommands;
}

bool CommandSet::StartCommand(int command) {
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(command));
  // A command missing from the table still goes to the engine, with family 0.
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
  // A failed append has no index to log, so it leaves no undo record.
  if (i >= 0) Doc().RecordLineChange(UNDO_ADDED, i);
  return i;
}

// With scale 100 and unit 1, a typed 250 becomes 2.5 and then 25. A zero scale is skipped, since
// it cannot be divided by.
double CommandSet::DocLength(double v) const {
  const CDrawDoc& d = m_engine.Doc();
  if (d.m_dCurScale != 0) v /= d.m_dCurScale;
  if (d.m_nLengthUnit == 1) v *= 10.0;
  else if (d.m_nLengthUnit == 2) v *= 1000.0;
  return v;
}

double CommandSet::DocUnit(double v) const {
  const CDrawDoc& d = m_engine.Doc();
  // Skipping a zero scale here too keeps the round trip with DocLength exact in meaning.
  if (d.m_dCurScale != 0) v *= d.m_dCurScale;
  if (d.m_nLengthUnit == 1) v /= 10.0;
  else if (d.m_nLengthUnit == 2) v /= 1000.0;
  return v;
}

double CommandSet::AxisAngle() const {
  const IAngleSystem& a = m_engine.Doc().Angles();
  if (!a.m_bAxisOn) return 0;
  return a.SurveyConvention() ? -a.m_dAxisAngle : a.m_dAxisAngle;
}

}  // namespace tv
