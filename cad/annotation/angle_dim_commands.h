#pragma once
// The angular and arc-length dimension commands: "角度寸法" between two
// picked lines (measured counter-clockwise from the first pick to the
// second), by a centre and two points, with extension lines from a picked
// start position or of fixed lengths, and "円周寸法" along a circle or arc
// (its value always a separate text), with picked or fixed extension
// lines.  Each build is one undo step; a step back at the first step takes
// the last build of the command back.
//
//   AngleDimCommands angles(engine, snap, selection);
//   angles.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/annotation/dim_command_set.h"
#include "cad/annotation/dim_preview.h"

namespace tv {

class CommandMap;

class AngleDimCommands : public DimCommandSet {
 public:
  AngleDimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The cursor's path while a command waits for the end point of 33222:
  // the side to which it first leaves the ray centre-start decides the
  // sense.
  void TrackCursor(const tagBPOINT& p);
  // The rubber figure with the cursor at p (world): 32853 the dimension arc
  // to the line under the cursor, 33222 the radial line and then the arc
  // in the tracked sense; 33354/33355 the arc and extension lines the line
  // under the cursor would give; 33142/33143 the arc's circle, the start's
  // radial line, then the arc and extension lines to the cursor.  False
  // when the command shows none now.
  bool PreviewAt(const tagBPOINT& p, DimPreview* out);

 private:
  void OnAngleDimension();
  void OnAngleDimensionByPoints();
  void OnAngleExtensionDimension();
  void OnAngleExtensionDimensionSpaced();
  void OnArcLengthDimension();
  void OnArcLengthDimensionSpaced();
  void StepAngleDimension(int event);
  void StepAngleDimensionByPoints(int event);
  void StepAngleExtensionDimension(int event);
  void StepAngleExtensionDimensionSpaced(int event);
  void StepArcLengthDimension(int event);
  void StepArcLengthDimensionSpaced(int event);
  // Both arc-length commands; `spaced` the one with fixed spacing.
  void StepArcLength(int event, bool spaced);

  bool PreviewExtensionAt(const tagBPOINT& p, DimPreview* out);
  bool PreviewArcLengthAt(const tagBPOINT& p, DimPreview* out);
  void PromptAngle();
  void PromptByPoints();
  void PromptExtension();
  void PromptArcLength();
  void PromptArcLengthSpaced();
  // The arc-length steps both variants share: the circle or arc under the
  // click shown picked alone (the marks cleared first when clearMarks); the
  // start direction shown as a line of length dimR from the centre; the
  // dimension to the end direction built on the arc of radius dimR, the
  // picks cleared.  Each false (nothing changed) when refused.
  // The steps of the angular dimensions with extension lines: the first
  // line shown picked with its click; the dimension to a second line
  // (index, clicked at click) on the arc about the crossing x whose radius
  // and extension-line distance `arc` gives (false: refused), the picked
  // lines cleared.  False when nothing was built.
  void TakeFirstAngleLine(int index, tagBLINE* line, const tagBPOINT& click);
  bool BuildToSecondAngleLine(
      int index, const tagBLINE& line, const tagBPOINT& click,
      const std::function<bool(const tagBPOINT& x, double* radius, double* extension)>& arc);
  bool PickArcLengthCircle(const tagBPOINT& click, bool clearMarks);
  bool TakeArcLengthStart(const tagBPOINT& p, const tagBPOINT& centre, double dimR);
  bool BuildArcLengthTo(const tagBPOINT& p, const tagBPOINT& centre, double dimR,
                        double extDistance);

  // Builds from two lines leaving the centre (their first points) through
  // the two measured points; ext: with extension lines from the start
  // distance s up to the arc distance a; arcRadius > 0: an arc-length
  // dimension along that radius.  True when something was built.
  bool Build(const tagBLINE& l0, const tagBLINE& l1, const tagBPOINT& p0, const tagBPOINT& p1,
             bool ext, double a, double s, double arcRadius);
  // A line picked at p (mask of lines): its index and geometry, else -1.
  int PickLineAt(const tagBPOINT& p, tagBLINE* line);
  int PickCircleAt(const tagBPOINT& p, tagBCIRC* circ);

  // 33222: centre, start, and the sense the cursor showed (0 unseen, 1
  // counter-clockwise, -1 clockwise).
  tagBPOINT m_centre{};
  tagBPOINT m_start{};
  int m_sense = 0;
  // 33142/33143: the picked circle.
  tagBCIRC m_circle{};
  // 33354 and 33142: the extension start and the dimension-arc position.
  tagBPOINT m_extStart{};
  tagBPOINT m_arcPos{};
  // Lines of 33354/33355: the first line and the click on it.
  tagBLINE m_line0{};
  tagBPOINT m_pick0{};
  int m_line0Index = -1;
  tagBPOINT m_arcStart{};
};

}  // namespace tv
