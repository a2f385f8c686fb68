// Point markers on screen: the dot rule and the empty kind.

#include "cad/annotation/dim_draw.h"

#include <cmath>

namespace tv {

double MarkScreenSize(const tagFIGMARK* mark, const DrawContext* dc) {
  const double size = mark->kind == 0 ? mark->size : mark->size * 2.5;
  return DcWorldToDeviceLengthExact(dc, std::fabs(size));
}

bool MarkDrawSmall(FigColor colour, const tagFIGMARK* mark, DrawContext* dc) {
  if (!mark || !dc) return true;
  if (mark->kind == kMarkKindNone) return true;
  if (MarkScreenSize(mark, dc) >= kMarkMinPixels) return false;
  if (!dc->output.current) return true;
  const DevPoint p = DcWorldToDevice(dc, mark->pos.x, mark->pos.y);
  const int r = static_cast<int>(kMarkMinPixels / 2);
  DcSelectThinPen(dc, colour);
  DcSelectBrush(dc, colour);
  dc->output.current->Ellipse({p.x - r, p.y - r, p.x + r, p.y + r});
  DcSelectNullBrush(dc);
  return true;
}

}  // namespace tv
