#pragma once
// The base of a family of drawing commands (line commands, shapes …): the
// engine, snap and selection they run on, and the small operations every
// step routine uses — the snapped click, pick marks, the last result taken
// back, a line appended as one logged addition.
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionCommandSettings;
struct OptionValues;

// The closed outline (five points) of the rectangle with the diagonal
// first-second: with an axis angle (degrees; 0 none) its sides run along
// the axis and across it, else along x and y.  *size (when
// given) gets the side lengths (along the axis, across it).
void CmdAxisRectFromCorners(const tagBPOINT& second, tagBPOINT* size, tagBPOINT out[5],
                            const tagBPOINT& first, double axisAngle);

// The pick mask of a base: with Ctrl single polyline segments, otherwise
// whole polylines (with lines, circles, ellipses and curves either way).
int CmdPickMaskByCtrl(bool ctrlDown);

class CommandSet {
 public:
  CommandSet(const CommandSet&) = delete;
  CommandSet& operator=(const CommandSet&) = delete;

 protected:
  CommandSet(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
      : m_engine(engine), m_snap(snap), m_sel(selection) {}
  ~CommandSet() = default;

  CDrawDoc& Doc();
  // The program's option bar values and the option commands' dialog
  // values (the engine's settings).
  OptionValues& OptionBarValues() const;
  OptionCommandSettings& OptionCommands() const;
  // Starts command (its family from the command table); false when the
  // engine refuses it.
  bool StartCommand(int command);
  // Shows the command's option strip, if it has one.
  void ShowCommandStrip(int command);
  // The running command's step counter.
  int& StepRef();
  // The snapped point of the last click (the snap engine's answer).
  int Snapped(tagBPOINT* out);
  void Mark(const tagBPOINT& p, int kind, int index);
  void RemoveLastMark();
  void ClearMarks();
  void ClearAllPicks();
  // Takes back the last undo step (the last result).
  void UndoLast();
  // Appends a line with the current attributes, logged as added; its index
  // or -1.
  int AppendLogged(const tagBLINE& l);
  // A length typed in the drawing's length unit at the current scale, in
  // drawing units (paper millimetres), and back.
  double DocLength(double v) const;
  double DocUnit(double v) const;
  // The axis angle the commands draw along (0 when it is off; negated in
  // the surveying convention).
  double AxisAngle() const;

  CommandEngine& m_engine;
  SnapEngine& m_snap;
  DocSelection& m_sel;
};

}  // namespace tv
