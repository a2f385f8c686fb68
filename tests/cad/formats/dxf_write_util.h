#pragma once
// Helpers of the DXF writer tests: a small drawing, the writer's output as
// a string, and the text groups of that output split into entities.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/model/draw_doc.h"

namespace dxftest {

// A drawing on A3 at 1:scale with the standard text formats; every layer
// shown, width 1 drawn.
inline void MakeDrawing(tv::CDrawDoc& doc, double scale = 1.0) {
  doc.ResetDocumentState(true);
  doc.EnsureStandardTextFormats();
  doc.m_nPaper = 3;
  doc.m_dDisplayScale = doc.m_dCurScale = scale;
}

inline std::string Write(tv::CDrawDoc& doc, const tv::DxfOptions& o,
                         const tv::DxfWriteHooks& hooks = {}, bool binary = false,
                         bool figureDataOnly = false, bool* ok = nullptr) {
  std::string out;
  tv::DxfWriteParams p;
  p.binary = binary;
  p.figureDataOnly = figureDataOnly;
  const bool r = tv::WriteDxf(doc, p, o, hooks, [&out](const char* d, std::size_t n) {
    out.append(d, n);
    return true;
  });
  if (ok) *ok = r;
  return out;
}

using Group = std::pair<int, std::string>;

// The groups of a text file (codes and values with their padding removed
// from the codes only).
inline std::vector<Group> Groups(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t e = text.find("\r\n", from);
    if (e == std::string::npos) e = text.size();
    lines.push_back(text.substr(from, e - from));
    from = e + 2;
  }
  std::vector<Group> g;
  // Values lose the blanks that right-align the integers.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string v = lines[i + 1];
    v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
    g.emplace_back(std::stoi(lines[i]), v);
  }
  return g;
}

// One entity: its type and its groups in order.
struct Entity {
  std::string type;
  std::vector<Group> groups;
  std::string Get(int code, int nth = 0) const {
    for (const Group& x : groups)
      if (x.first == code && nth-- == 0) return x.second;
    return {};
  }
  double Num(int code, int nth = 0) const { return std::stod(Get(code, nth)); }
  int Count(int code) const {
    int n = 0;
    for (const Group& x : groups) n += x.first == code;
    return n;
  }
};

// The entities of one section ("ENTITIES", "TABLES", "BLOCKS" ...).
inline std::vector<Entity> Section(const std::string& text, const std::string& name) {
  const std::vector<Group> g = Groups(text);
  std::vector<Entity> out;
  bool in = false;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].first == 0 && g[i].second == "SECTION" && i + 1 < g.size()) {
      in = g[i + 1].second == name;
      ++i;
      continue;
    }
    if (!in) continue;
    if (g[i].first == 0) {
      if (g[i].second == "ENDSEC") {
        in = false;
        continue;
      }
      out.push_back({g[i].second, {}});
    } else if (!out.empty()) {
      out.back().groups.push_back(g[i]);
    }
  }
  return out;
}

inline std::vector<Entity> OfType(const std::vector<Entity>& all, const std::string& type) {
  std::vector<Entity> r;
  for (const Entity& e : all)
    if (e.type == type) r.push_back(e);
  return r;
}

}  // namespace dxftest
