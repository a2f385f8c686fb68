#pragma once
// The radius and diameter dimension commands: at the option bar's angle
// with one pick of a circle or arc, or through the picked point with free
// start, end and value positions.  A radius dimension has no arrowhead at
// the centre.  Each build is one undo step; a step back at the first step
// takes the last build of the command back.
//
//   RadialDimCommands radial(engine, snap, selection);
//   radial.Register(docCommands);

#include <cstddef>
#include <vector>

#include "cad/annotation/dim_command_set.h"
#include "cad/annotation/dim_preview.h"

namespace tv {

class CommandMap;

// The ends of a radial dimension of circle c: the diameter through the
// angle a (degrees; the point at a + 180 first), or the radius from the
// centre to the point at a.
void RadialDimEnds(const tagBCIRC& c, double a, bool diameter, tagBPOINT ends[2]);

class RadialDimCommands : public DimCommandSet {
 public:
  RadialDimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The rubber figure of 33162/33163 with the cursor at p (world): the
  // dimension line as the next position would leave it (a radius has no
  // head at the centre); of 32911/32852 the dimension at the option angle
  // on the circle or arc under the cursor.  False when the command shows
  // none now.
  bool PreviewAt(const tagBPOINT& p, DimPreview* out);

 private:
  void OnDiameterDimensionAtAngle();
  void OnRadiusDimensionAtAngle();
  void OnRadiusDimension();
  void OnDiameterDimension();
  void StepAtAngle(int event, bool diameter);
  void StepRadialDimension(int event);
  bool PreviewAtAngle(const tagBPOINT& p, DimPreview* out);
  void PromptThroughPoint();
  // Builds the dimension of the chain ends with the command's id; true when
  // it was built.
  bool Build(const tagBPOINT ends[2], int command, const tagBPOINT* valuePos);
  int PickCircleAt(const tagBPOINT& p, tagBCIRC* circ);

  // 33162/33163: the circle, the ends and the ends before the last change.
  tagBCIRC m_circle{};
  tagBPOINT m_ends[2]{};
  tagBPOINT m_prev[2][2]{};  // before the start's and the end's change
};

}  // namespace tv
