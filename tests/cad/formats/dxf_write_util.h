#pragma once
// Helpers of the DXF writer tests: a small drawing, the writer's output as
// a string, and the text groups of that output split into entities.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/model/draw_doc.h"
#include "tests/support/test_support.h"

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
inline std::vector<Group> SplitGroups(const std::string& text) {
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
  const std::vector<Group> g = SplitGroups(text);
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

// LibreCAD's dxf2pdf prints dxf into dir (as <stem>.pdf); pdftoppm turns
// the page into grey pixels.  The number of dark pixels, or -1 with *why
// when a step failed.
inline long LibreCadDarkPixels(const std::filesystem::path& dxf, const std::filesystem::path& dir,
                               std::string* why) {
  const std::filesystem::path pdf = dir / (dxf.stem().string() + ".pdf");
  int status = -1;
  std::string out = cw::test::RunProgram({"env", "QT_QPA_PLATFORM=offscreen", "/usr/bin/librecad",
                                          "dxf2pdf", "-a", "-o", pdf.string(), dxf.string()},
                                         &status, dir);
  if (!std::filesystem::exists(pdf)) {
    *why = out;
    return -1;
  }
  out = cw::test::RunProgram({"/usr/bin/pdftoppm", "-gray", "-r", "40", "-singlefile",
                              pdf.string(), (dir / "page").string()},
                             &status);
  if (status != 0) {
    *why = out;
    return -1;
  }
  std::ifstream in(dir / "page.pgm", std::ios::binary);
  const std::string pgm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "P5 w h 255" then the pixels.
  std::istringstream head(pgm);
  std::string magic;
  long w = 0, h = 0, max = 0;
  head >> magic >> w >> h >> max;
  if (magic != "P5" || w <= 0 || h <= 0 || static_cast<std::size_t>(w * h) > pgm.size()) {
    *why = "not a grey page";
    return -1;
  }
  long dark = 0;
  for (std::size_t i = pgm.size() - static_cast<std::size_t>(w * h); i < pgm.size(); ++i)
    dark += static_cast<unsigned char>(pgm[i]) < 128;
  return dark;
}

}  // namespace dxftest
