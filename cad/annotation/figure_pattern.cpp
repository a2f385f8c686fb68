/*
 * Plans the grid of tiles in an unturned frame, where rows and columns run along the axes, and
 * turns the records about the base point just before they are cut. TileFigurePattern works out the
 * pitch, the first origin and the counts, opens the group and hands one origin at a time to
 * PlaceFigurePatternTile, which scales the records and passes them to the two clip methods. Those
 * append the inside pieces to the drawing and log them for undo. The scale factors and the
 * statistics pointer are members set by TileFigurePattern for the helpers, and the engine must
 * already hold the outline.
 */
#include "cad/annotation/figure_pattern.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/draw_context.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {

void WidenBounds(const tagBPOINT& p, tagBPOINT* lo, tagBPOINT* hi) {
  lo->x = std::min(lo->x, p.x);
  lo->y = std::min(lo->y, p.y);
  hi->x = std::max(hi->x, p.x);
  hi->y = std::max(hi->y, p.y);
}

}  // namespace

bool FigurePatternTiler::TileFigurePattern(const FigurePatternFigure& figure, const tagBPOINT& base,
                                           double angle, const FigurePatternReport& report,
                                           FigurePatternStats* stats, bool keepOrigins) {
  // The outline's box, in the pattern's own frame when it is turned.
  tagBPOINT lo, hi;
  m_engine.GetHatchOutlineBounds(&lo, &hi);
  // Turning the box back by -angle lets the grid stay parallel to the axes; the box round the four
  // turned corners still covers the whole outline.
  if (angle != 0) {
    const tagBPOINT corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    tagGEOMATRIX back;
    GeoMatrixInit(&back);
    GeoMatrixRotate(&base, -angle, &back);
    tagBPOINT nlo{0, 0}, nhi{0, 0};
    for (int i = 0; i < 4; ++i) {
      tagBPOINT p;
      GeoMatrixApplyTo(&back, &corners[i], &p);
      if (i == 0) {
        nlo = nhi = p;
      } else {
        WidenBounds(p, &nlo, &nhi);
      }
    }
    lo = nlo;
    hi = nhi;
  }

  m_xFactor = figure.xFactor;
  m_yFactor = figure.yFactor;

  double px = 0, py = 0;
  // The pitch is the distance from the figure's base point to its farther edge, not its full
  // width: extents -2 to 10 with factor 1 give sx = 10 and px = 10.
  const double sx = LargerMagnitude(figure.xMin * m_xFactor, figure.xMax * m_xFactor, &px);
  const double sy = LargerMagnitude(figure.yMin * m_yFactor, figure.yMax * m_yFactor, &py);
  if (px < 1) {
    if (report.warn) report.warn(kFigurePatternTooNarrow);
    return false;
  }
  if (py < 1) {
    if (report.warn) report.warn(kFigurePatternTooLow);
    return false;
  }

  // The grid passes through the base point and starts at or left of the box: base 25, lo 3 and
  // pitch 10 give ceil(2.2) = 3 and x0 = -5. A negative sx means that the tile extends mainly to
  // the left of its origin, so the range moves one pitch right.
  double x0 = base.x - std::ceil((base.x - lo.x) / px) * px;
  double xmax = hi.x;
  if (sx < 0) {
    x0 += px;
    xmax += px;
  }
  double y0 = base.y - std::ceil((base.y - lo.y) / py) * py;
  double ymax = hi.y;
  if (sy < 0) {
    y0 += py;
    ymax += py;
  }

  tagGEOMATRIX turnMatrix;
  GeoMatrixInit(&turnMatrix);
  const tagGEOMATRIX* turn = angle != 0 ? GeoMatrixRotate(&base, angle, &turnMatrix) : nullptr;

  UndoStepGuard guard(m_doc);
  const int group = m_doc.NewGroupStep();
  if (group <= 0) return false;
  auto setHead = [&](tagFIGHEAD* head) {
    head->state = 1;
    head->subfig = m_doc.m_nCurSubfig;
    head->link = group;
    head->layer = static_cast<std::uint8_t>(m_doc.m_nCurLayer);
  };
  // The heads are set on copies, so the caller's figure stays unchanged and the clipped pieces
  // inherit group and layer from their record.
  std::vector<tagFIGLINE> lines = figure.lines;
  std::vector<tagFIGCIRC> circles = figure.circles;
  for (tagFIGLINE& l : lines) setHead(&l.head);
  for (tagFIGCIRC& c : circles) setHead(&c.head);

  FigurePatternStats local;
  m_stats = stats ? stats : &local;
  *m_stats = FigurePatternStats{};
  m_stats->group = group;
  if (report.prompt) report.prompt(kFigurePatternWorking);

  // Columns and rows are counted: far from the origin a coordinate plus
  // one pitch can round back to itself, and a coordinate loop never ends.
  auto tiles = [](double first, double last, double pitch) {
    // The cap keeps the cast within long long, and a count that is NaN, infinite or not positive
    // gives no tiles.
    const double n = std::ceil((last - first) / pitch);
    return n > 0 && std::isfinite(n) ? static_cast<long long>(std::min(n, 1e15)) : 0LL;
  };
  // The added pitch takes in origins just past the box whose figures reach back into it.
  const long long columns = tiles(x0, xmax + px, px), rows = tiles(y0, ymax + py, py);
  bool finished = true;
  for (long long row = 0; finished && row < rows; ++row) {
    const double y = y0 + static_cast<double>(row) * py;
    for (long long column = 0; column < columns; ++column) {
      const double x = x0 + static_cast<double>(column) * px;
      if (keepOrigins) m_stats->origins.push_back({x, y});
      PlaceFigurePatternTile(lines, circles, {x, y}, turn);
      ++m_stats->tiles;
      if (IsDrawAbortRequested()) {
        finished = false;
        break;
      }
    }
  }
  // The pointer may refer to the local statistics, which end with this call.
  m_stats = nullptr;
  return finished;
}

void FigurePatternTiler::PlaceFigurePatternTile(const std::vector<tagFIGLINE>& lines,
                                                const std::vector<tagFIGCIRC>& circles,
                                                const tagBPOINT& origin, const tagGEOMATRIX* turn) {
  auto map = [&](const tagBPOINT& p) {
    return tagBPOINT{origin.x + p.x * m_xFactor, origin.y + p.y * m_yFactor};
  };
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    tagFIGLINE rec = *it;
    rec.line.p1 = map(it->line.p1);
    rec.line.p2 = map(it->line.p2);
    if (turn) GeoMatrixApplyLine(turn, &rec.line);
    if (GeoLineIsDegenerate(&rec.line)) continue;
    if (!ClipPatternLine(rec)) return;
  }
  for (auto it = circles.rbegin(); it != circles.rend(); ++it) {
    tagFIGCIRC rec = *it;
    // A mirrored figure has a negative factor, but a radius must stay positive.
    rec.circ.r = it->circ.r * std::fabs(m_xFactor);
    if (rec.circ.r < GEO_TOL) continue;
    const tagBPOINT centre = map({it->circ.cx, it->circ.cy});
    rec.circ.cx = centre.x;
    rec.circ.cy = centre.y;
    if (!ClipPatternCircle(turn, rec)) return;
  }
}

bool FigurePatternTiler::ClipPatternLine(const tagFIGLINE& line) {
  const int n = m_engine.ClipSegmentToOutline(&line.line, 0);
  if (n <= 0) return true;
  const std::vector<tagBPOINT>& pts = m_engine.RegionPoints();
  // The points are read in pairs, 0 and 1, then 2 and 3, each pair bounding one inside piece.
  for (int i = 0; i + 1 <= n; i += 2) {
    tagFIGLINE piece = line;
    piece.line = {pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>(i + 1)]};
    const int index = m_doc.AppendLine(&piece);
    if (index < 0) return false;
    m_doc.RecordLineChange(UNDO_ADDED, index);
    if (m_stats) ++m_stats->lines;
  }
  return true;
}

bool FigurePatternTiler::ClipPatternCircle(const tagGEOMATRIX* turn, const tagFIGCIRC& circle) {
  tagFIGCIRC rec = circle;
  if (turn) {
    tagBPOINT c{rec.circ.cx, rec.circ.cy};
    GeoMatrixApply(turn, &c);
    rec.circ.cx = c.x;
    rec.circ.cy = c.y;
    rec.circ.start += turn->angle;
  }
  ClipCircleToOutline(m_engine, rec.circ, 1, &m_pieces);
  for (const ArcPiece& p : m_pieces) {
    tagFIGCIRC piece = rec;
    piece.circ.start = p.first;
    // A piece from 300 to 420 degrees is stored as start 300 and sweep 120.
    piece.circ.sweep = p.second - p.first;
    const int index = m_doc.AppendCircle(&piece);
    if (index < 0) return false;
    m_doc.RecordCircleChange(UNDO_ADDED, index);
    if (m_stats) ++m_stats->arcs;
  }
  return true;
}

}  // namespace tv
