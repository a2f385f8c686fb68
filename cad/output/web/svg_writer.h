#pragma once
// The SVG 1.1 writer: one viewBox in tenths of a millimetre over the
// drawing's paper (origin at the paper's upper-left corner), the paper in
// the background colour, link anchors over linked parts and groups,
// solids, then the line entities grouped by colour, line type and width,
// and the texts of each colour.  UTF-8; names and texts converted from
// CP932.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cad/output/web/web_common.h"

namespace tv {

class CDrawDoc;
class FileTypeRegistry;

// The whole file; false when the export primitives could not be added
// (the document is as before either way).
bool BuildSvg(CDrawDoc& doc, const WebOptions& options, std::string* out);
// Writes the file through the atomic writer (an old file stays untouched
// on failure); false after reporting.
bool ExportSvg(CDrawDoc& doc, const std::filesystem::path& path, const WebOptions& options);

// Writer pieces, shared with the tests.
class SvgOut {
 public:
  explicit SvgOut(std::string* out) : m_out(out) {}
  void Indent() { m_out->append(static_cast<std::size_t>(m_level), ' '); }
  void OpenGroup(const std::string& style);  // "<g style=\"...\">", one level deeper
  void CloseGroup();
  void WritePath(const tagBPOINT* svgPoints, std::size_t count);
  std::string& Text() { return *m_out; }
  int Level() const { return m_level; }
  void SetLevel(int level) { m_level = level; }

 private:
  std::string* m_out;
  int m_level = 1;
};

// The SVG coordinates of drawing points on a paper frame.
struct SvgMap {
  tagBLINE frame;
  tagBPOINT operator()(const tagBPOINT& p) const {
    return {10.0 * (p.x - frame.p1.x), 10.0 * (frame.p2.y - p.y)};
  }
};

// The bounding boxes of the linked entities that count for an anchor, by
// link (part < 0, group > 0), from one pass over the drawing.
std::map<int, tagBLINE> SvgLinkBoxes(CDrawDoc& doc, const WebOptions& o);
// The anchor of one part or group over its members' box; nothing when it
// has no link text or the target is not a safe link.
void SvgWriteLinkAnchor(CDrawDoc& doc, const WebOptions& o, const SvgMap& map, int link,
                        const tagBLINE& box, std::string* out);

// The save hub's ".svg" and ".htm" rows: each save reads program's options
// as it starts.  The rows keep their own copies of program.
void RegisterWebTypes(FileTypeRegistry& types, const WebProgram& program);

}  // namespace tv
