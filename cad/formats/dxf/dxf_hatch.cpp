/*
 * Turns the number groups of a hatch record into boundary loops of bulged vertices and pattern
 * line families, writes such a shape back as groups, and classifies its line pattern. Parsing is
 * one forward walk with a cursor, so boundary paths and then line families are read in file order,
 * while single settings such as style or spacing are looked up anywhere in the record. A path
 * arrives either as a ready polyline or as separate edges that are joined end to end, and both
 * forms are tidied before a loop is kept. Mirroring for a downward extrusion comes last, so it
 * covers loops and families alike.
 */
#include "cad/formats/dxf/dxf_hatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cad/formats/dxf/dxf_tables.h"

namespace tv {

namespace {

constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;
// A path count above this rejects the hatch, and a family count above kMaxFamilies skips the line
// families.
constexpr long kMaxLoops = 100'000;
constexpr long kMaxItems = 1'000'000;  // vertices, edges, knots of one path
constexpr long kMaxFamilies = 1'000;

// The number groups of the record read in file order.
class Cursor {
 public:
  explicit Cursor(const std::vector<DxfNumberGroup>& g) : g_(g) {}
  bool End() const { return i_ >= g_.size(); }
  bool At(int code) const { return i_ < g_.size() && g_[i_].code == code; }
  int Code() const { return End() ? -1 : g_[i_].code; }
  int CodeAfter() const { return i_ + 1 < g_.size() ? g_[i_ + 1].code : -1; }
  void Next() { ++i_; }
  bool Real(int code, double* v) {
    // A mismatch or a non-finite value leaves the cursor where it is, so a caller may probe for an
    // optional group and carry on.
    if (!At(code) || !std::isfinite(g_[i_].real)) return false;
    *v = g_[i_++].real;
    return true;
  }
  bool Int(int code, long* v) {
    if (!At(code)) return false;
    *v = g_[i_++].integer;
    return true;
  }
  // An out-of-range count has already been consumed when this returns false, so callers give up on
  // the path instead of trying again.
  bool Count(int code, long* v) { return Int(code, v) && *v >= 0 && *v <= kMaxItems; }
  bool Point(int xCode, double* x, double* y) { return Real(xCode, x) && Real(xCode + 10, y); }
  // Moves to the next group of code c; false at the end.
  bool SeekTo(int c) {
    while (!End() && g_[i_].code != c) ++i_;
    return !End();
  }

 private:
  // Held by reference, so the record's groups must outlive the cursor.
  const std::vector<DxfNumberGroup>& g_;
  std::size_t i_ = 0;
};

// The sweep from a to b counter-clockwise, in (0, 360].
double CcwSweep(double a, double b) {
  // From 350 to 10, fmod gives -340 and the correction makes it 20. Equal angles, or 0 to 360,
  // come out as 0 and become a full turn rather than an empty arc.
  double s = std::fmod(b - a, 360.0);
  if (s <= 1e-9) s += 360.0;
  return s;
}

// An arc from startDeg over sweepDeg (negative clockwise) as bulged
// vertices, its end left to the next vertex; a full turn in two halves.
void ArcVertices(double cx, double cy, double r, double startDeg, double sweepDeg,
                 std::vector<DxfHatchVertex>* out) {
  if (!(r > 0) || std::fabs(sweepDeg) < 1e-9) return;
  const double sign = sweepDeg < 0 ? -1.0 : 1.0;
  auto at = [&](double deg) {
    return DxfHatchVertex{cx + r * std::cos(deg * kRadPerDeg), cy + r * std::sin(deg * kRadPerDeg),
                          0.0};
  };
  // One bulge cannot carry a full turn, as its start and end coincide. Each half has bulge
  // tan(180/4 degrees) = 1, signed by direction.
  if (std::fabs(sweepDeg) >= 360.0 - 1e-9) {
    DxfHatchVertex a = at(startDeg), b = at(startDeg + sign * 180.0);
    a.bulge = b.bulge = sign;
    out->push_back(a);
    out->push_back(b);
    return;
  }
  DxfHatchVertex a = at(startDeg);
  // A bulge is the tangent of a quarter of the swept angle: 90 degrees gives about 0.414, and a
  // clockwise sweep gives a negative value.
  a.bulge = std::tan(sweepDeg * kRadPerDeg / 4.0);
  out->push_back(a);
}

// Start and signed sweep of an arc or elliptic edge: clockwise edges hold
// their angles mirrored (360 - angle).
void EdgeAngles(double s, double e, bool ccw, double* start, double* sweep) {
  if (ccw) {
    *start = s;
    *sweep = CcwSweep(s, e);
  } else {
    *start = 360.0 - s;
    *sweep = -CcwSweep(s, e);
  }
}

bool Same(const DxfHatchVertex& a, const DxfHatchVertex& b);

// One edge as a run of bulged vertices ending on its end point.
using Piece = std::vector<DxfHatchVertex>;

// The run backwards: each segment's bulge goes to its other end, negated.
Piece Reversed(const Piece& p) {
  Piece r(p.rbegin(), p.rend());
  // A bulge belongs to the segment that leaves its vertex. With three vertices, r[0] takes p[1]'s
  // bulge and r[1] takes p[0]'s, while the last vertex starts no segment and gets 0.
  for (std::size_t k = 0; k + 1 < r.size(); ++k) r[k].bulge = -p[p.size() - 2 - k].bulge;
  if (!r.empty()) r.back().bulge = 0.0;
  return r;
}

// Collects every edge as its own piece first, since an edge's direction can only be judged against
// its neighbours, then appends them to the loop. On false the loop is untouched.
bool ReadEdges(Cursor& c, std::vector<DxfHatchVertex>* loop) {
  long edges = 0;
  if (!c.Count(93, &edges)) return false;
  std::vector<Piece> pieces;
  long total = 0;
  for (long k = 0; k < edges; ++k) {
    long type = 0;
    if (!c.Int(72, &type)) return false;
    pieces.emplace_back();
    Piece* piece = &pieces.back();
    std::vector<DxfHatchVertex>* out = piece;
    switch (type) {
      case 1: {  // line
        double x1, y1, x2, y2;
        if (!c.Point(10, &x1, &y1) || !c.Point(11, &x2, &y2)) return false;
        out->push_back({x1, y1, 0.0});
        out->push_back({x2, y2, 0.0});
        break;
      }
      case 2: {  // circular arc
        double cx, cy, r, s, e;
        long ccw = 1;
        if (!c.Point(10, &cx, &cy) || !c.Real(40, &r) || !c.Real(50, &s) || !c.Real(51, &e))
          return false;
        // The direction group is optional; without it the edge counts as counter-clockwise.
        c.Int(73, &ccw);
        double start, sweep;
        EdgeAngles(s, e, ccw != 0, &start, &sweep);
        ArcVertices(cx, cy, r, start, sweep, out);
        // ArcVertices leaves out the end point, but a piece must hold it so that the next edge can
        // be matched against it.
        const double end = (start + sweep) * kRadPerDeg;
        out->push_back({cx + r * std::cos(end), cy + r * std::sin(end), 0.0});
        break;
      }
      case 3: {  // elliptic arc: as short chords
        double cx, cy, mx, my, ratio, s, e;
        long ccw = 1;
        if (!c.Point(10, &cx, &cy) || !c.Point(11, &mx, &my) || !c.Real(40, &ratio) ||
            !c.Real(50, &s) || !c.Real(51, &e))
          return false;
        c.Int(73, &ccw);
        double start, sweep;
        EdgeAngles(s, e, ccw != 0, &start, &sweep);
        // Chords span at most 5 degrees: a sweep of 90 gives 18 and a full turn 72, while short
        // arcs still get 4.
        const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / 5.0)), 4, 72);
        for (int i = 0; i <= n; ++i) {
          const double t = (start + sweep * i / n) * kRadPerDeg;
          out->push_back({cx + mx * std::cos(t) - ratio * my * std::sin(t),
                           cy + my * std::cos(t) + ratio * mx * std::sin(t), 0.0});
        }
        break;
      }
      case 4: {  // spline: through its fit points, else its control points
        long degree = 0, rational = 0, periodic = 0, knots = 0, controls = 0;
        if (!c.Int(94, &degree)) return false;
        c.Int(73, &rational);
        c.Int(74, &periodic);
        if (!c.Count(95, &knots) || !c.Count(96, &controls)) return false;
        // Knot values are read only to move the cursor past them; the curve is approximated by
        // straight segments through its points.
        double v;
        for (long i = 0; i < knots; ++i)
          if (!c.Real(40, &v)) return false;
        std::vector<DxfHatchVertex> control;
        for (long i = 0; i < controls; ++i) {
          double x, y;
          if (!c.Point(10, &x, &y)) return false;
          control.push_back({x, y, 0.0});
          if (c.At(42)) c.Next();
        }
        std::vector<DxfHatchVertex> fit;
        // A fit-point count, not the path's count of source objects.
        if (c.At(97) && (c.CodeAfter() == 11 || c.CodeAfter() == 12 || c.CodeAfter() == 97)) {
          // The group after 97 tells the two counts apart: 11 starts a fit point, 12 a tangent,
          // and a second 97 means this one is an empty fit count followed by the path's own.
          long fits = 0;
          if (!c.Count(97, &fits)) return false;
          for (long i = 0; i < fits; ++i) {
            double x, y;
            if (!c.Point(11, &x, &y)) return false;
            fit.push_back({x, y, 0.0});
          }
        }
        // The tangents are stepped over, both coordinates landing in the same throwaway variable.
        double t;
        if (c.At(12)) c.Point(12, &t, &t);
        if (c.At(13)) c.Point(13, &t, &t);
        const std::vector<DxfHatchVertex>& pts = fit.size() >= 2 ? fit : control;
        out->insert(out->end(), pts.begin(), pts.end());
        break;
      }
      default:
        return false;
    }
    total += static_cast<long>(piece->size());
    if (total > kMaxItems) return false;
    // A spline without points leaves an empty piece. It must go, because the joining below calls
    // front() and back() on each piece.
    if (piece->empty()) pieces.pop_back();
  }
  // Edges may run either way along the loop (clockwise arcs often end
  // where the previous edge ends): each is turned to start where the
  // previous one ended.
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    // The first edge has no predecessor, so the second decides: it is turned only if its start
    // touches that edge and its end does not.
    if (k == 0) {
      if (pieces.size() > 1) {
        const Piece& next = pieces[1];
        const bool endMeets = Same(pieces[0].back(), next.front()) || Same(pieces[0].back(), next.back());
        const bool startMeets = Same(pieces[0].front(), next.front()) || Same(pieces[0].front(), next.back());
        if (!endMeets && startMeets) pieces[0] = Reversed(pieces[0]);
      }
    } else if (!Same(pieces[k].front(), pieces[k - 1].back()) &&
               Same(pieces[k].back(), pieces[k - 1].back())) {
      // After an edge ending at (1,0), one stored as (1,1) to (1,0) is turned to run from (1,0) to
      // (1,1). An edge touching at neither end keeps its direction.
      pieces[k] = Reversed(pieces[k]);
    }
    // Joints now appear twice, as the end of one piece and the start of the next; Tidy merges
    // them.
    loop->insert(loop->end(), pieces[k].begin(), pieces[k].end());
  }
  return true;
}

// Groups 72 and 73 are read only to advance the cursor: a vertex's bulge is taken whenever a 42
// follows it, and the loop counts as closed either way.
bool ReadPolylinePath(Cursor& c, std::vector<DxfHatchVertex>* loop) {
  long bulges = 0, closed = 1, n = 0;
  c.Int(72, &bulges);
  c.Int(73, &closed);
  if (!c.Count(93, &n)) return false;
  for (long i = 0; i < n; ++i) {
    DxfHatchVertex v;
    if (!c.Point(10, &v.x, &v.y)) return false;
    if (c.At(42)) c.Real(42, &v.bulge);
    loop->push_back(v);
  }
  return true;
}

bool Same(const DxfHatchVertex& a, const DxfHatchVertex& b) {
  // The tolerance grows with the coordinates of a: 1e-7 at the origin, about 0.1 at one million.
  const double tol = 1e-7 * (1.0 + std::max(std::fabs(a.x), std::fabs(a.y)));
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Drops repeated vertices and the closing one; false for a loop that
// encloses nothing.
bool Tidy(std::vector<DxfHatchVertex>* loop) {
  std::vector<DxfHatchVertex> out;
  for (const DxfHatchVertex& v : *loop) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.bulge)) return false;
    // The later duplicate wins because it carries the bulge of the segment that leaves the point;
    // an edge's end vertex has bulge 0.
    if (!out.empty() && Same(out.back(), v)) out.back() = v;
    else out.push_back(v);
  }
  while (out.size() > 1 && Same(out.back(), out.front())) out.pop_back();
  bool curved = false;
  for (const DxfHatchVertex& v : out) curved = curved || v.bulge != 0.0;
  // Two vertices enclose an area only if a segment between them is curved, as in a circle stored
  // as two halves.
  if (out.size() < 2 || (out.size() < 3 && !curved)) return false;
  *loop = std::move(out);
  return true;
}

}  // namespace

bool DxfParseHatch(const DxfReadContext& ctx, DxfHatchShape* out) {
  return DxfParseHatchNumbers(ctx.numbers, ctx.extrusion, out);
}

// Resets out first and returns false if no usable loop is found. A path that cannot be read ends
// the boundary, but the loops before it are kept.
bool DxfParseHatchNumbers(const std::vector<DxfNumberGroup>& numbers, const double extrusion[3],
                          DxfHatchShape* out) {
  // The first group of a code, as the record's lookups give it.
  auto first = [&](int code) -> const DxfNumberGroup* {
    for (const DxfNumberGroup& g : numbers)
      if (g.code == code) return &g;
    return nullptr;
  };
  auto intOf = [&](int code, long* v) {
    const DxfNumberGroup* g = first(code);
    if (g) *v = g->integer;
    return g != nullptr;
  };
  auto realOf = [&](int code, double* v) {
    const DxfNumberGroup* g = first(code);
    if (g) *v = g->real;
    return g != nullptr;
  };
  *out = DxfHatchShape{};
  long solid = 0;
  out->solid = intOf(70, &solid) && solid == 1;
  Cursor c(numbers);
  long paths = 0;
  if (!c.SeekTo(91) || !c.Int(91, &paths) || paths <= 0 || paths > kMaxLoops) return false;
  std::size_t outer = 0;  // the first loop marked external
  bool outerFound = false;
  for (long k = 0; k < paths; ++k) {
    if (!c.SeekTo(92)) break;
    long flags = 0;
    c.Int(92, &flags);
    std::vector<DxfHatchVertex> loop;
    // Bit 2 of the flags selects the polyline form and bit 1 marks an external path, so 3 is an
    // external polyline.
    const bool ok = (flags & 2) ? ReadPolylinePath(c, &loop) : ReadEdges(c, &loop);
    if (!ok) break;
    long sources = 0;
    if (c.At(97)) c.Int(97, &sources);
    // Degenerate loops are dropped before the outer index is taken, so the index always refers to
    // the loops kept.
    if (!Tidy(&loop)) continue;
    if ((flags & 1) && !outerFound) {
      outer = out->loops.size();
      outerFound = true;
    }
    out->loops.push_back(std::move(loop));
  }
  if (out->loops.empty()) return false;
  // Style 2 fills the outermost area alone: the islands go.
  long style = 0;
  if (intOf(75, &style) && style == 2 && out->loops.size() > 1) {
    // Moved out before clear(), which would otherwise destroy it. If no loop was marked external,
    // the first one stays.
    auto keep = std::move(out->loops[outer]);
    out->loops.clear();
    out->loops.push_back(std::move(keep));
  }

  // The pattern's line families, after the boundary.
  long families = 0;
  if (c.SeekTo(78) && c.Int(78, &families) && families > 0 && families <= kMaxFamilies) {
    for (long k = 0; k < families; ++k) {
      DxfHatchFamily f;
      double bx, by;
      long dashes = 0;
      // The base point in 43 and 44 must be present but is not kept. An incomplete family ends the
      // list, leaving those already read.
      if (!c.Real(53, &f.angle) || !c.Real(43, &bx) || !c.Real(44, &by) || !c.Real(45, &f.dx) ||
          !c.Real(46, &f.dy))
        break;
      if (c.Int(79, &dashes)) {
        // Dash lengths are skipped; only the fact that the line is dashed survives.
        for (long d = 0; d < dashes && c.At(49); ++d) c.Next();
        f.dashed = dashes > 0;
      }
      out->families.push_back(f);
    }
  }
  if (out->families.empty()) {
    // A user-defined pattern may come without its lines: angle, spacing
    // and the crossing flag.
    long type = -1, twice = 0;
    double angle = 0.0, spacing = 0.0;
    if (intOf(76, &type) && type == 0 && realOf(41, &spacing) && spacing > 0) {
      realOf(52, &angle);
      intOf(77, &twice);
      for (int k = 0; k < (twice ? 2 : 1); ++k) {
        // The offset is perpendicular to the line: angle 0 with spacing 5 gives (0, 5), and the
        // crossing family at 90 gives (-5, 0).
        const double a = angle + 90.0 * k;
        out->families.push_back({a, -spacing * std::sin(a * kRadPerDeg),
                                 spacing * std::cos(a * kRadPerDeg), false});
      }
    }
  }

  // A plane seen from below: x and the turning sense mirror.
  const double* e = extrusion;
  if (std::fabs(e[0]) < 1.0 / 64 && std::fabs(e[1]) < 1.0 / 64 && e[2] < 0) {
    for (auto& loop : out->loops)
      for (DxfHatchVertex& v : loop) {
        v.x = -v.x;
        v.bulge = -v.bulge;
      }
    for (DxfHatchFamily& f : out->families) {
      // Negating x turns a direction of 30 degrees into 150; dy stays as it is.
      f.angle = 180.0 - f.angle;
      f.dx = -f.dx;
    }
  }
  return true;
}

// Writes groups in the order the parser's cursor expects, each loop as a polyline path with
// coordinates relative to base.
std::vector<std::pair<int, std::string>> DxfHatchGroups(const DxfHatchShape& shape,
                                                        tagBPOINT base) {
  std::vector<std::pair<int, std::string>> g;
  g.emplace_back(70, shape.solid ? "1" : "0");
  g.emplace_back(91, std::to_string(shape.loops.size()));
  for (const auto& loop : shape.loops) {
    g.emplace_back(92, "2");
    g.emplace_back(72, "1");
    g.emplace_back(73, "1");
    g.emplace_back(93, std::to_string(loop.size()));
    for (const DxfHatchVertex& v : loop) {
      g.emplace_back(10, DxfFormatG(v.x - base.x));
      g.emplace_back(20, DxfFormatG(v.y - base.y));
      g.emplace_back(42, DxfFormatG(v.bulge));
    }
  }
  if (!shape.families.empty()) {
    g.emplace_back(78, std::to_string(shape.families.size()));
    for (const DxfHatchFamily& f : shape.families) {
      g.emplace_back(53, DxfFormatG(f.angle));
      // The parser requires a base point for every family, so zeros are written.
      g.emplace_back(43, "0");
      g.emplace_back(44, "0");
      g.emplace_back(45, DxfFormatG(f.dx));
      g.emplace_back(46, DxfFormatG(f.dy));
      g.emplace_back(79, f.dashed ? "1" : "0");
      // One placeholder dash matches the count of 1, so the dashed flag survives a round trip
      // although the lengths do not.
      if (f.dashed) g.emplace_back(49, "1");
    }
  }
  return g;
}

// Returns 0 for one family of continuous lines, 3 for two such families at right angles, and -1
// for everything else.
int DxfHatchKind(const std::vector<DxfHatchFamily>& families) {
  if (families.empty() || families.size() > 2) return -1;
  for (const DxfHatchFamily& f : families) {
    const double a = f.angle * kRadPerDeg;
    // Projects the offset onto the line's normal, so a shift along the line does not count: at
    // angle 0 an offset of (2, 5) means spacing 5.
    const double spacing = std::fabs(-f.dx * std::sin(a) + f.dy * std::cos(a));
    if (f.dashed || !(spacing > 0) || !std::isfinite(spacing)) return -1;
  }
  if (families.size() == 1) return 0;
  // Taken modulo 180 because a line has no direction: angles 0 and 270 are perpendicular just as 0
  // and 90 are.
  const double turn = std::fmod(std::fabs(families[1].angle - families[0].angle), 180.0);
  return std::fabs(turn - 90.0) < 1e-6 ? 3 : -1;
}

}  // namespace tv
