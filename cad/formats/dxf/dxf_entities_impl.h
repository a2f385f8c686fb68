#pragma once
// The entity reader's inner class, shared by dxf_entities.cpp (the loop,
// the attributes and the geometric kinds), dxf_entities_text.cpp (TEXT,
// ATTRIB, MTEXT and the text formats) and dxf_insert.cpp (INSERT and
// DIMENSION).  Not for use outside the DXF reader.
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/formats/dxf/dxf_entities.h"
#include "cad/formats/dxf/dxf_read_context.h"
#include "cad/model/fig_records.h"

namespace tv::dxfent {

// What one top-level read shares with the insertions it makes.
struct Run {
  bool capNoted = false;  // the entity cap was met and logged
  // The blocks whose insertions are being read, outermost first: a block
  // met again inside itself is a cycle and is not followed.
  std::vector<int> activeBlocks;
  // Own layer (-1 unmapped) of each DXF layer name met: the mapping of a
  // name, once made, does not change during a read.
  std::unordered_map<std::string, int> layers;
  // The name looked up last and its entry (entities mostly come in runs
  // on one layer); null before the first.
  const std::pair<const std::string, int>* lastLayer = nullptr;
  // The entries of the first names met, looked through before the map (a
  // drawing mostly has a handful of layers, its entities in turns on them).
  static constexpr std::size_t kRecentLayers = 16;
  std::vector<const std::pair<const std::string, int>*> recentLayers;
};

// One pass over the entities of the file or of one block insertion.
class Reader {
 public:
  Reader(DxfReadContext& ctx, Run& run, int space, const DxfXform& xform, const DxfInsert* insert,
         int depth);
  // Reads until a keyword of 3 or less; ctx.value holds it afterwards.
  void Read();

  // ---- shared by the kinds ----
  DxfReadContext& ctx;
  Run& run;
  const int space;
  const DxfXform& xf;
  const DxfInsert* const ins;
  const int depth;
  const int source;

  // The attributes of the gathered entity into head (false: the entity is
  // skipped); *dxfColor the resolved DXF colour number.
  bool Head(tagFIGHEAD* head, int* dxfColor = nullptr);
  // Counts an entity of a kind without a conversion as left out.
  void NoteUnknownKind(const std::string& kind);
  // A transformed point / vector (no offset).
  tagBPOINT X(const tagBPOINT& p) const;
  tagBPOINT V(const tagBPOINT& p) const;
  // Point n through the transform; false (message 9) when absent.
  bool Point(int n, tagBPOINT* out);
  // The smaller magnitude of the two factors.
  double Scale() const;
  // The point lies inside the header extents box (true when the extents
  // are not valid).
  bool InsideExtents(const tagBPOINT& p) const;
  // Store failures end the loop.
  bool Stored(int index);

  bool AppendLine(const tagFIGHEAD& head, const tagBPOINT& a, const tagBPOINT& b);
  bool AppendMark(const tagFIGHEAD& head, const tagBPOINT& p);
  // An arc or circle in DXF coordinates (centre untransformed, radius as
  // read, start and sweep): transform, mirroring, the ellipse and the
  // short-arc rules.
  bool AppendArc(const tagFIGHEAD& head, tagBCIRC c);
  // Points already transformed: one line, or a polyline with its segment
  // lines (three or more points).
  bool AppendPointRun(const tagFIGHEAD& head, const std::vector<tagBPOINT>& pts);
  // The group link records of several parts share: the context's group
  // inside an insertion, else a new group.  0 when none could be made.
  int SharedGroup();

  // ---- kinds ----
  void Line();
  void PointKind();
  void Circle(bool arc);
  void Trace();
  void Solid();
  void Face3d();
  void Polyline(int* code);
  void LwPolyline();
  void Ellipse();
  void Mline();
  void Leader();
  void Spline();
  void Xline(bool ray);
  void Hatch();
  void Text();   // TEXT, ATTRIB (dxf_entities_text.cpp)
  void Mtext();  // (dxf_entities_text.cpp)
  void Insert();     // (dxf_insert.cpp)
  void Dimension();  // (dxf_insert.cpp)

  // A polyline given by untransformed vertices and bulges.
  void BulgedRun(const tagFIGHEAD& head, const std::vector<tagBPOINT>& pts,
                 const std::vector<double>& bulges, bool closed);
  // Text format of the wanted direction and size (dxf_entities_text.cpp).
  int FindTextFormat(int direction, double height, double width, double spacing, double s);
  // Reads block `block` under xform with the context (dxf_insert.cpp).
  void ReadBlock(const DxfXform& xform, const DxfInsert& context);
};

}  // namespace tv::dxfent
