/*
 * Places the character cells of a glyph run on the device and supplies the fallbacks of the Device
 * base class. The corners of each cell feed the bounds of the run, while the text fallback needs
 * only the cell origins and sends one Text call per cell. TakeThinLineVector forwards to
 * TakeThinLines, which discards its lines here, so a device that reports KeepsThinLines has to
 * override at least one of them.
 */
#include "cad/engine/device.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tv {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The unit vectors along and across a direction, on the device (y down).
struct Axes {
  double ax, ay;  // along
  double nx, ny;  // across, to the left of the direction as seen
};

Axes AxesOf(double angleDeg) {
  const double r = angleDeg * kPi / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  // Device y grows downwards, hence the negated sines and cosine: 0 degrees gives along (1,0) and
  // across (0,-1), 90 degrees gives along (0,-1) and across (-1,0).
  return {c, -s, -s, -c};
}

int RoundPixel(double v) {
  constexpr double kMax = 1 << 30;
  // The clamp to 2^30 keeps huge coordinates within int, with room for the +1 in GlyphRunBounds.
  return static_cast<int>(std::lround(std::clamp(v, -kMax, kMax)));
}

}  // namespace

DevGlyphCorners GlyphCellCorners(const DevGlyphRun& run, const DevGlyphCell& cell) {
  const Axes a = AxesOf(run.angle);
  const double along = cell.advance, across = run.font.lineSize;
  DevGlyphCorners c{};
  c.x[0] = cell.x;
  c.y[0] = cell.y;
  c.x[1] = cell.x + along * a.ax;
  c.y[1] = cell.y + along * a.ay;
  c.x[2] = c.x[1] + across * a.nx;
  c.y[2] = c.y[1] + across * a.ny;
  c.x[3] = cell.x + across * a.nx;
  c.y[3] = cell.y + across * a.ny;
  return c;
}

DevRect GlyphRunBounds(const DevGlyphRun& run) {
  if (run.cells.empty()) return {};
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  for (const DevGlyphCell& cell : run.cells) {
    const DevGlyphCorners c = GlyphCellCorners(run, cell);
    for (int k = 0; k < 4; ++k) {
      x0 = std::min(x0, c.x[k]);
      x1 = std::max(x1, c.x[k]);
      y0 = std::min(y0, c.y[k]);
      y1 = std::max(y1, c.y[k]);
    }
  }
  // std::min and std::max keep the old value against a NaN, so if all corners are NaN the limits
  // stay at +infinity and -infinity and this test catches them.
  if (!(x0 <= x1) || !(y0 <= y1)) return {};  // not finite
  // Rounds outwards, then adds one for the exclusive edge: an extent of 2.3 to 7.1 gives 2 to 9.
  return {RoundPixel(std::floor(x0)), RoundPixel(std::floor(y0)), RoundPixel(std::ceil(x1)) + 1,
          RoundPixel(std::ceil(y1)) + 1};
}

void DrawGlyphRunAsTexts(Device& device, const DevGlyphRun& run) {
  DevText t;
  t.font.face = run.font.face;
  if (!t.font.face.empty() && t.font.face[0] == '@') t.font.face.erase(0, 1);
  t.font.height = std::max(1, RoundPixel(run.font.lineSize));
  t.font.weight = run.font.bold ? 700 : 400;
  t.font.italic = run.font.italic;
  t.font.underline = run.font.underline;
  t.font.strikeOut = run.font.strikeOut;
  t.height = run.font.lineSize;
  for (const DevGlyphCell& cell : run.cells) {
    t.text.clear();
    if (cell.Wide()) t.text += static_cast<char>(cell.code >> 8);
    t.text += static_cast<char>(cell.code & 0xFF);
    t.origin = {RoundPixel(cell.x), RoundPixel(cell.y)};
    // The advance comes from the font's half width, not from cell.advance, so wider cell spacing
    // does not stretch the glyph.
    t.advance = run.font.halfWidth * (cell.Wide() ? 2 : 1);
    // An upright character of a column is a one-character vertical text,
    // whose box the device turns from an upright column.
    t.vertical = run.vertical && cell.Wide();
    // A column running downwards has angle 270, which becomes 360 and wraps to 0, an upright
    // character.
    t.angle = t.vertical ? std::fmod(run.angle + 90, 360.0) : run.angle;
    device.Text(t);
  }
}

void Device::GlyphRun(const DevGlyphRun& run) { DrawGlyphRunAsTexts(*this, run); }

void Device::TakeThinLines(const DevThinLine*, std::size_t) {}

void Device::TakeThinLineVector(std::vector<DevThinLine>&& lines) {
  TakeThinLines(lines.data(), lines.size());
}

}  // namespace tv
