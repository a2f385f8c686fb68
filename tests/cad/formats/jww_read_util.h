#pragma once
// Shared by the JWW reader tests: the generated cases (jww_gen.py, written
// once per program into a private folder) and the independent walker
// (jww_walk.py).
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_read.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace jwwtest {

// The folder holding the generated cases; empty when the generator failed.
inline const std::filesystem::path& CasesDir() {
  static cw::TempDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    if (dir.Create("jwwgen")) {
      int status = -1;
      cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py", "cases",
                  dir.Path().string()},
                 &status);
      if (status != 0) dir.Remove();
    }
  }
  return dir.Path();
}

inline std::filesystem::path Case(const std::string& name) { return CasesDir() / name; }

// The facts the walker prints for a file, keyed "count CDataSen" -> "12" and
// so on (the last word of each line is the value).
inline std::map<std::string, std::string> Walk(const std::filesystem::path& file,
                                               bool part = false) {
  int status = -1;
  std::vector<std::string> argv{CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_walk.py",
                                file.string()};
  if (part) argv.push_back("part");
  const std::string out = cw::test::RunProgram(argv, &status);
  std::map<std::string, std::string> facts;
  if (status != 0) {
    facts["error"] = out;
    return facts;
  }
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const auto sp = line.rfind(' ');
    if (sp == std::string::npos) continue;
    facts[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return facts;
}

// Folders of earlier reads still present in the private temporary base.
inline int LeftoverFolders() {
  int n = 0;
  std::error_code ec;
  const std::filesystem::path base = cw::PrivateTempBase();
  if (base.empty()) return -1;
  for (const auto& e : std::filesystem::directory_iterator(base, ec))
    if (e.path().filename().string().rfind("jww-", 0) == 0) ++n;
  return n;
}

// The outline a solid fill runs through (its vertices, the closing one
// left off).
inline std::vector<tagBPOINT> FillOutline(const tv::CDrawDoc& doc, int hatch) {
  const tagFIGHATCH& h = doc.m_Hatches[hatch];
  std::vector<tagBPOINT> pts;
  for (int i = 0; i < h.edgeCount; ++i) {
    const tagHATCHEDGE& e = doc.m_HatchEdges[h.firstEdge + i];
    pts.push_back({e.x, e.y});
  }
  if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
    pts.pop_back();
  return pts;
}

inline double Area(const std::vector<tagBPOINT>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const tagBPOINT& u = p[i];
    const tagBPOINT& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) / 2;
}

// No two edges that do not share a corner touch or cross.
inline bool Simple(const std::vector<tagBPOINT>& p) {
  auto side = [](const tagBPOINT& a, const tagBPOINT& b, const tagBPOINT& c) {
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return d > 1e-12 ? 1 : d < -1e-12 ? -1 : 0;
  };
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      const tagBPOINT &a = p[i], &b = p[(i + 1) % n], &c = p[j], &d = p[(j + 1) % n];
      if (side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0) return false;
    }
  return true;
}

// The solids of the generated walls.jww and walls.jws (jww_gen.py), in
// file order, around the paper's centre (the drawing) or the reference
// point (the symbol): three walls, a triangle, and a wall inside a block
// placed at (-60, -50).  Each is the outline its fill must run round.
struct WallSolid {
  std::vector<tagBPOINT> outline;
  double area;
};
inline const std::vector<WallSolid>& WallSolids() {
  static const std::vector<WallSolid> walls = {
      {{{-100, 60}, {-100, -60}, {-88, -60}, {-88, 60}}, 1440},
      {{{-88, 60}, {-88, 48}, {60, 48}, {60, 60}}, 1776},
      {{{48, 48}, {48, -60}, {60, -60}, {60, 48}}, 1296},
      {{{0, -40}, {40, -40}, {40, -10}}, 600},
      {{{-60, -10}, {-60, -50}, {-50, -50}, {-50, -10}}, 400},
  };
  return walls;
}

}  // namespace jwwtest
