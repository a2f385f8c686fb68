#pragma once
// The fitting commands' settings of the program: the sizes and choices of
// the plan, section and elevation drawers (kept in the profile) and the
// Jw_cad conversion settings the drawers read.  The application keeps one
// pair in its ProgramSettings.

#include <array>

namespace tv {

// The fitting settings (application-wide; lengths in the drawing's length
// unit as typed).
struct FitSettings {
  double depth = 75.0;  // "見込"
  double frameWidth = 35.0;  // "枠幅"
  double innerWidth = 1800.0;  // "内法寸法"
  int innerByMouse = 0;
  double distance = 0;  // "基準線との間隔"
  int distanceByMouse = 0;
  double innerProjection = 75.0;  // "内側出寸法"
  double outerProjection = 75.0;  // "外側出寸法"
  int twoPoint = 0;  // by two points ("2点") instead of a base line
  int core = 0;  // "建具心" 0-4
  int basePoint = 1;  // "基準点" 0-2
  int flip = 0;  // "建具反転"
  int leftRight = 0;  // "左右"
  // Elevations.
  int elevMode = 0;  // 0 typed size, 1 width and height by mouse, 2 by mouse, height = width
  double elevWidth = 1800.0;  // "横"
  double elevHeight = 1800.0;  // "縦"
  int elevBaseX = 0;  // "基点横" 0-4
  int elevBaseY = 4;  // "縦" 0-4
  int elevUpDown = 0, elevLeftRight = 0;
  double elevAngle = 0;  // degrees
};

// The Jw_cad conversion settings the drawers read: the auxiliary-line
// layer (0-15 in the current group, -1 none), line type and colour, and
// the colour index of each Jw_cad pen 1-6.
struct FitJwSettings {
  int auxLayer = -1;
  int auxLineType = 8;
  int auxColour = 8;
  std::array<int, 6> penColour{1, 2, 3, 4, 5, 6};
};

}  // namespace tv
