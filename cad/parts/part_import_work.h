#pragma once
// The part import work: the records of a Jw_cad part (".jws") held outside
// the drawing's stores while the user places it.  The part is converted
// into a scratch document; its entities are moved into the work arrays,
// normalised to one scale and measured, drawn as the placement preview, and
// committed into the drawing at the placement of part_placement.h (one
// undo step per placement).  Undo, saving and the drawing's own drawing
// never see the work arrays.
//
//   PartImportWork work;
//   work.MoveAddedToPartWork(scratch, {}, true);   // after the conversion
//   work.NormalizePartWork(true);
//   …
//   work.CommitPartWork(doc, placer, true);
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
struct DocSettings;
class DrawContext;
class PartPlacer;
struct PartPreview;

// An arrow of a Jw_cad point code: the 52-byte item (head, position,
// angle in degrees, scale, code).
struct tagPARTARROW {
  tagFIGHEAD head;
  tagBPOINT pos{};
  double angle = 0;
  double scale = 1;
  std::int32_t code = 0;
};

// The store sizes a move starts from (records below them stay).
struct PartWorkCheckpoint {
  int lines = 0, polylines = 0, circles = 0, ellipses = 0, marks = 0, texts = 0;
  int hatches = 0, hatchEdges = 0;
  static PartWorkCheckpoint Of(const CDrawDoc& doc);
};

// A work record with the factor its points are divided by at
// normalisation (placement scale ÷ its layer group's scale, or 1).
template <class T>
struct PartWorkItem {
  T rec;
  double factor = 1.0;
};

class PartImportWork {
 public:
  std::vector<PartWorkItem<tagFIGLINE>> lines;
  std::vector<PartWorkItem<tagFIGCIRC>> circles;
  std::vector<PartWorkItem<tagFIGELLIPSE>> ellipses;
  std::vector<PartWorkItem<tagFIGTEXT>> texts;
  std::vector<PartWorkItem<tagFIGMARK>> marks;
  std::vector<PartWorkItem<tagPARTARROW>> arrows;
  std::vector<PartWorkItem<tagFIGHATCH>> hatches;
  std::vector<tagHATCHEDGE> hatchEdges;
  // The text formats the texts' format indexes name (copied from the
  // scratch document), and its width table.
  std::vector<tagTEXTFORMAT> formats;
  std::array<double, 17> widthMm{};

  double partScale = 1.0;  // the part's scale factor (1 for ".jws")
  double placementScale = -1.0;  // -1 while unknown
  std::array<double, 16> groupScales{};  // the part's layer-group scales
  std::array<bool, 16> groupUsed{};
  tagBPOINT extMin{0, 0}, extMax{0, 0};
  bool hasExtent = false;

  // Every work record deleted, the arrays emptied (harmless when empty).
  void FreeImportWork();
  void FreeImportHatches();
  void FreeImportLinesCircles();
  bool Empty() const;

  // Moves the entities doc added since cp into the work arrays and
  // truncates the stores back to cp: lines and circles always; with
  // everyKind also ellipses, texts (their formats copied), points,
  // hatches with their outline elements; without it polylines become
  // one line per segment.  Every moved record marks its layer group used.
  // Returns the number of records moved.
  int MoveAddedToPartWork(CDrawDoc& doc, const PartWorkCheckpoint& cp, bool everyKind);
  // Appends an arrow item, marking its group used; its index.
  int AddPartArrowItem(const tagPARTARROW& item);
  void MarkPartGroupUsed(int layer);
  // The largest scale among the groups marked used (15 down to 0), -1
  // when none is.
  double PlacementScaleFromGroups() const;
  // Each record's factor := placement scale ÷ its group's scale.
  void SetPartFactorByGroup();
  // With per-group factors: factors by group first, points divided by
  // each record's factor, then the part's scale factor becomes the
  // placement scale; without: points divided by the part's scale factor
  // (when not 1).  Then the extent of everything is measured.
  void NormalizePartWork(bool perGroupFactors);
  // The preview (the placement's drag and the part dialog's): lines,
  // circles and arrows in their own colours (the document's colour table);
  // with detailed also ellipses, texts' frames, hatch outlines and points.
  // Auxiliary lines and arcs are not shown (they are never placed).  With
  // a placer every point goes where the placement puts it (arcs become
  // elliptic under unequal factors); without, the work's own coordinates.
  void DrawPartWork(const CDrawDoc& doc, DrawContext* dc, bool detailed,
                    const PartPlacer* placer = nullptr) const;
  void DrawPartWork(const std::array<std::uint32_t, 256>& colours, DrawContext* dc, bool detailed,
                    const PartPlacer* placer = nullptr) const;
  // Adds the work records to doc at the placer's placement, the layers
  // chosen by layerMode (part_placement.h: 0 the write layer, 1 the file
  // layer in the write group, 2 the file layer, 3 unchecked), link
  // newLink; every entity logged as added in the caller's undo step.
  // Records of line type 10 are left out.  Arrow items become lines
  // through arrowLines (empty: left out).  The number of entities added,
  // -1 when an append failed (the ones added stay).
  int CommitPartWork(CDrawDoc& doc, const PartPlacer& placer, int layerMode, int newLink,
                     const std::function<int(CDrawDoc&, const tagPARTARROW&)>& arrowLines = {});
  // Whether any outline element of a hatch work record has its flag set.
  bool PartHatchHasFlaggedEdge(const tagFIGHATCH& hatch) const;

 private:
  void Widen(const tagBPOINT& p);
  int GroupOf(int layer) const { return (layer / 16) & 15; }
};

// The part dialog's preview of the work: the window its extent (with the
// base point), the figures drawn by DrawPartWork (full: detailed) from the
// shared work.
void PartWorkPreview(std::shared_ptr<const PartImportWork> w, bool full, PartPreview* out);
// The ".jws" reader of the part dialog's preview, installed by the program
// (the part reader lives above this folder); empty: Jw_cad parts show no
// preview.  True when the file could be read.
extern std::function<bool(const std::string& path, bool figures, bool full, PartPreview* out)>
    g_JwsPartPreview;

// Divides a point by the part's scale factor (when not 1) and widens the
// extent when given.
tagBPOINT ScaleDownByPartFactor(const tagBPOINT& p, double partScale, tagBPOINT* extMin,
                                tagBPOINT* extMax, bool* hasExtent);

}  // namespace tv
