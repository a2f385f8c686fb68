// Property checks against shapely (GEOS) on random cases kept away from the
// tolerance bands: segment crossings, point in polygon and segment clipping.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/geometry/geo_intersect.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the judge
// inherits the environment of the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the judge over the questions and returns its answer lines.
std::vector<std::string> AskShapely(const std::vector<std::string>& questions) {
  const fs::path dir = fs::temp_directory_path();
  // The process id keeps test processes running at the same time from overwriting each other's
  // files.
  const std::string tag = "cw_geo_judge_" + std::to_string(::getpid());
  const fs::path in = dir / (tag + ".in"), out = dir / (tag + ".out");
  {
    // The inner block closes and flushes the file before the judge starts, which could otherwise
    // read a cut-off list.
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  const std::string script = std::string(CW_TEST_SOURCE_DIR) + "/shapely_judge.py";
  // Named strings, not temporaries, because argv keeps pointers into them until the process has
  // been started.
  const std::string python = CW_PYTHON, inS = in.string(), outS = out.string();
  char* argv[] = {const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                  const_cast<char*>(inS.c_str()), const_cast<char*>(outS.c_str()), nullptr};
  pid_t pid;
  std::vector<std::string> answers;
  // posix_spawn does not search PATH, so the interpreter must be given as a path. It returns an
  // error number on failure. The caller then gets an empty list and stops at its own size check.
  if (posix_spawn(&pid, python.c_str(), nullptr, nullptr, argv, environ) != 0) {
    ADD_FAILURE() << "cannot start " << python;
    return answers;
  }
  int status = 0;
  // The output file is complete only once the judge has ended.
  waitpid(pid, &status, 0);
  // A failed judge is reported without leaving the function, so both files are still removed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "judge failed";
  std::ifstream f(out);
  for (std::string line; std::getline(f, line);) answers.push_back(line);
  fs::remove(in);
  fs::remove(out);
  EXPECT_EQ(answers.size(), questions.size());
  return answers;
}

// Seventeen significant digits carry a double through text unchanged, so both sides judge exactly
// the same coordinates.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Projects p onto the segment and clamps t to 0..1, so beyond an end the distance is to that end:
// for (12, 5) and (0, 0)-(10, 0), t is 1.2, clamped to 1, giving hypot(2, 5). A segment of no
// length uses its first point.
double SegDistance(const tagBPOINT& p, const tagBLINE& s) {
  const double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - s.p1.x) * dx + (p.y - s.p1.y) * dy) / len2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(s.p1.x + t * dx - p.x, s.p1.y + t * dy - p.y);
}

// Absolute near zero and relative for larger values: about 1e-6 at 100.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-8 * (1 + std::fabs(a)); }

// b holds x1, y1, x2, y2. Either direction counts as the same segment, so direction needs a check
// of its own where it matters.
bool SameSegment(const tagBLINE& a, const double* b) {
  const bool fwd =
      Near(a.p1.x, b[0]) && Near(a.p1.y, b[1]) && Near(a.p2.x, b[2]) && Near(a.p2.y, b[3]);
  const bool rev =
      Near(a.p1.x, b[2]) && Near(a.p1.y, b[3]) && Near(a.p2.x, b[0]) && Near(a.p2.y, b[1]);
  return fwd || rev;
}

struct SegCase {
  tagBLINE a, b;
};
struct PolyCase {
  // Closed: the last point repeats the first.
  std::vector<tagBPOINT> poly;
  tagBPOINT p;
};
struct ClipCase {
  tagBLINE rect, seg;
};

TEST(GeoShapely, AgreesOnRandomCases) {
  // The fixed seed repeats the same cases on each run with the same standard library.
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> u(0, 100);

  // Segment pairs: long enough, not near parallel, crossings not near an end.
  std::vector<SegCase> segs;
  while (segs.size() < 2000) {
    SegCase c{{{u(rng), u(rng)}, {u(rng), u(rng)}}, {{u(rng), u(rng)}, {u(rng), u(rng)}}};
    const double rx = c.a.p2.x - c.a.p1.x, ry = c.a.p2.y - c.a.p1.y;
    const double sx = c.b.p2.x - c.b.p1.x, sy = c.b.p2.y - c.b.p1.y;
    const double lr = std::hypot(rx, ry), ls = std::hypot(sx, sy);
    if (lr < 5 || ls < 5) continue;
    const double d = Cross(rx, ry, sx, sy);
    // d is lr * ls times the sine of the angle between the segments, so this drops pairs within
    // about 2.9 degrees of parallel.
    if (std::fabs(d) < 0.05 * lr * ls) continue;
    const double qx = c.b.p1.x - c.a.p1.x, qy = c.b.p1.y - c.a.p1.y;
    // Solves a.p1 + t * r = b.p1 + v * s. The segments cross when t and v both lie in 0..1. The
    // division needs the parallel pairs gone already.
    const double t = Cross(qx, qy, sx, sy) / d, v = Cross(qx, qy, rx, ry) / d;
    auto nearEnd = [](double w) { return std::fabs(w) < 0.01 || std::fabs(w - 1) < 0.01; };
    if (nearEnd(t) || nearEnd(v)) continue;
    segs.push_back(c);
  }

  // Star-shaped polygons (simple by construction) and points not near them.
  std::vector<PolyCase> polys;
  while (polys.size() < 1000) {
    const tagBPOINT c{20 + 60 * u(rng) / 100, 20 + 60 * u(rng) / 100};
    const int n = 3 + static_cast<int>(u(rng) / 100 * 40);
    std::vector<double> ang(n);
    for (double& a : ang) a = u(rng) * 3.6;
    // Sorted angles take the outline round the centre once. Unsorted, its edges could cross each
    // other.
    std::sort(ang.begin(), ang.end());
    PolyCase pc;
    for (double a : ang) {
      const double r = 5 + u(rng) / 4;
      pc.poly.push_back(
          {c.x + r * std::cos(a / GEO_DEG_PER_RAD), c.y + r * std::sin(a / GEO_DEG_PER_RAD)});
    }
    pc.poly.push_back(pc.poly[0]);
    // The point falls in a square reaching 35 to each side of the centre while the radius stays
    // below 30, so both answers occur.
    pc.p = {c.x - 35 + 70 * u(rng) / 100, c.y - 35 + 70 * u(rng) / 100};
    bool clear = true;
    for (int i = 0; i < n && clear; ++i)
      clear = SegDistance(pc.p, tagBLINE{pc.poly[i], pc.poly[i + 1]}) > 0.05;
    if (clear) polys.push_back(std::move(pc));
  }

  // Segments against rectangles: ends not on an edge line, away from corners.
  std::vector<ClipCase> clips;
  while (clips.size() < 2000) {
    const double x0 = 10 + 30 * u(rng) / 100, y0 = 10 + 30 * u(rng) / 100;
    ClipCase c{{{x0, y0}, {x0 + 10 + u(rng) / 2, y0 + 10 + u(rng) / 2}},
               {{u(rng), u(rng)}, {u(rng), u(rng)}}};
    // Drops segments that are nearly horizontal or vertical.
    if (std::fabs(c.seg.p2.x - c.seg.p1.x) < 0.5 || std::fabs(c.seg.p2.y - c.seg.p1.y) < 0.5)
      continue;
    bool clear = true;
    for (const tagBPOINT& e : {c.seg.p1, c.seg.p2})
      clear = clear && std::fabs(e.x - c.rect.p1.x) > 0.01 && std::fabs(e.x - c.rect.p2.x) > 0.01 &&
              std::fabs(e.y - c.rect.p1.y) > 0.01 && std::fabs(e.y - c.rect.p2.y) > 0.01;
    tagBPOINT corners[5];
    GeoRectToPolygon(&c.rect, corners);
    // Four corners are enough, as the fifth repeats the first.
    for (int i = 0; i < 4; ++i) clear = clear && SegDistance(corners[i], c.seg) > 0.01;
    if (clear) clips.push_back(c);
  }

  // Answers are matched by position alone, so the three checking loops below must follow the order
  // in which questions are added here.
  std::vector<std::string> q;
  for (const SegCase& c : segs)
    q.push_back("S " + Num(c.a.p1.x) + " " + Num(c.a.p1.y) + " " + Num(c.a.p2.x) + " " +
                Num(c.a.p2.y) + " " + Num(c.b.p1.x) + " " + Num(c.b.p1.y) + " " + Num(c.b.p2.x) +
                " " + Num(c.b.p2.y));
  for (const PolyCase& c : polys) {
    // The judge gets the outline without the repeated last point, while GeoPointInPolygon below is
    // given the count including it.
    std::string s = "P " + std::to_string(c.poly.size() - 1) + " " + Num(c.p.x) + " " + Num(c.p.y);
    for (size_t i = 0; i + 1 < c.poly.size(); ++i)
      s += " " + Num(c.poly[i].x) + " " + Num(c.poly[i].y);
    q.push_back(s);
  }
  for (const ClipCase& c : clips)
    q.push_back("C " + Num(c.rect.p1.x) + " " + Num(c.rect.p1.y) + " " + Num(c.rect.p2.x) + " " +
                Num(c.rect.p2.y) + " " + Num(c.seg.p1.x) + " " + Num(c.seg.p1.y) + " " +
                Num(c.seg.p2.x) + " " + Num(c.seg.p2.y));

  const std::vector<std::string> ans = AskShapely(q);
  // Must stop the test here, as the loops below index the answers without checking.
  ASSERT_EQ(ans.size(), q.size());
  size_t k = 0;
  int crossings = 0, insides = 0, clipped = 0, failures = 0;

  for (const SegCase& c : segs) {
    std::istringstream a(ans[k++]);
    int kind = -1;
    double x = 0, y = 0;
    a >> kind >> x >> y;
    tagBPOINT at{};
    const int code = GeoIntersectLines(&c.a, &c.b, &at);
    const bool ok = kind == 0 ? code == 0 : (code == 1 && Near(at.x, x) && Near(at.y, y));
    // The counter rises only on a mismatch. The first nine are printed, and the total is checked
    // at the end.
    if (!ok && ++failures < 10)
      ADD_FAILURE() << "segments " << q[k - 1] << ": shapely " << ans[k - 1] << ", ours " << code
                    << " " << at.x << "," << at.y;
    crossings += code == 1;
  }

  for (const PolyCase& c : polys) {
    const int want = std::stoi(ans[k++]);
    const int got = GeoPointInPolygon(&c.p, c.poly.data(), static_cast<int>(c.poly.size()), 1000.0);
    if (got != want && ++failures < 10)
      ADD_FAILURE() << "polygon " << q[k - 1] << ": shapely " << want << ", ours " << got;
    insides += got == 1;
  }

  for (const ClipCase& c : clips) {
    std::istringstream a(ans[k++]);
    // Reads a count and then four numbers per piece. The answer holds two such lists, inside and
    // outside, with a separator word between them, so the order of the reads matters.
    auto readPieces = [&a]() {
      int n = 0;
      a >> n;
      std::vector<std::vector<double>> p(n, std::vector<double>(4));
      for (auto& s : p)
        for (double& v : s) a >> v;
      return p;
    };
    const auto in = readPieces();
    std::string sep;
    a >> sep;
    const auto outside = readPieces();

    tagBLINE o[2];
    // Mode 0 asks for the part inside. -1 means the segment is wholly outside, 0 that it is wholly
    // inside and o is not used, and 1 that o[0] holds the cut piece.
    const int n0 = GeoClipLineToRect(0, &c.seg, &c.rect, o);
    bool ok;
    if (n0 == -1) ok = in.empty();
    else if (n0 == 0) ok = in.size() == 1 && outside.empty() && SameSegment(c.seg, in[0].data());
    else ok = n0 == 1 && in.size() == 1 && SameSegment(o[0], in[0].data());
    // The inside part keeps the segment's direction.
    if (n0 == 1)
      ok = ok && ((o[0].p2.x - o[0].p1.x) * (c.seg.p2.x - c.seg.p1.x) +
                  (o[0].p2.y - o[0].p1.y) * (c.seg.p2.y - c.seg.p1.y)) > 0;

    // Mode 1 asks for the parts outside, with -1 and 0 meaning the same as before: wholly outside
    // and wholly inside. It reuses o, so the inside piece must have been checked by now.
    const int n1 = GeoClipLineToRect(1, &c.seg, &c.rect, o);
    if (n1 == -1) ok = ok && outside.size() == 1 && SameSegment(c.seg, outside[0].data());
    else if (n1 == 0) ok = ok && outside.empty();
    else {
      ok = ok && static_cast<int>(outside.size()) == n1;
      // The order of the outside pieces is left open, so each is looked for among all of the
      // judge's.
      for (int i = 0; ok && i < n1; ++i) {
        bool found = false;
        for (const auto& s : outside) found = found || SameSegment(o[i], s.data());
        ok = found;
      }
    }
    if (!ok && ++failures < 10)
      ADD_FAILURE() << "clip " << q[k - 1] << ": shapely " << ans[k - 1] << ", ours " << n0 << "/"
                    << n1;
    clipped += n0 == 1;
  }
  EXPECT_EQ(failures, 0);
  // The random mix exercises both answers of every question.
  EXPECT_GT(crossings, 200);
  // Upper limits too, so that a mix in which nearly all pairs cross would also fail.
  EXPECT_LT(crossings, 1800);
  EXPECT_GT(insides, 100);
  EXPECT_LT(insides, 900);
  EXPECT_GT(clipped, 200);
}

}  // namespace
