#pragma once
// The drawing grid's lattice: laid out over a rectangle or the paper,
// turned by the grid angle through the context's angle adjustment, the
// node nearest to a point (grid snap), and drawing as dots, lines or
// reference lines.

#include <cstdint>

#include "cad/engine/draw_context.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

// The grid record as the document keeps and saves it.
struct tagGRID {
  std::uint8_t shown = 0;
  std::uint8_t wholePaper = 0;  // 1: the lattice covers the paper frame
  tagBPOINT origin{};  // node (0, 0) in the unrotated lattice frame
  tagBPOINT areaStart{};  // the point the lattice passes through
  double angle = 0;  // degrees
  double xPitch = 0;  // signs give the direction indices grow in
  double yPitch = 0;
  std::int32_t xCount = 0;  // nodes per row
  std::int32_t yCount = 0;  // nodes per column
  tagGEOMATRIX matrix{};  // lattice frame to world
  std::int32_t refColumn = 0;  // indices of the area start
  std::int32_t refRow = 0;
};

// Node counts never exceed this per direction (a file may hold any pitch).
inline constexpr std::int32_t GRID_MAX_COUNT = 1000000;

// pitch made negative when from >= to, positive otherwise; returns
// trunc(|to - from| / |pitch| + 0.5) + 1 (1 for a zero pitch, at most
// GRID_MAX_COUNT).
int GridCountSteps(double from, double to, double* pitch);
void GridLayoutInRect(const tagBLINE* rect, const tv::DrawContext* dc, tagGRID* grid);
void GridLayout(tagGRID* grid, const tv::DrawContext* dc);
// rect null or mode -2: only the alignment on the area start.
void GridAlign(const tagBLINE* rect, tagGRID* grid, const tv::DrawContext* dc, int mode);
int GridSnapPoint(const tagBPOINT* pt, const tagGRID* grid, const tv::DrawContext* dc,
                  tagBPOINT* out, int bForce);
// Draws by dc->gridDrawMode in the current pen; 0 when the user aborted.
int GridDraw(tv::DrawContext* dc, const tagGRID* grid);
