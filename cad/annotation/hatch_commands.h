#pragma once
// The hatch drawing commands of the family "ハッチングを描く": a hatch by
// two diagonal corners, by a chain of picked outline figures, by clicked
// outline points, by an outline traced from picked boundary figures, and
// the closed-region hatch, which lays the pattern as plain lines inside the
// region that lines and arcs of one attribute set enclose.  A hatch gets
// the current pattern, its two pitches and the current angle
// (hatch_settings.h), the current attributes and the hatch figure-kind
// layer; the origin option (bar 499) keeps the first outline vertex, asks
// a point, or takes the paper's lower-left corner.
//
//   HatchCommands hatches(engine, snap, selection);
//   hatches.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/engine/outline_chain.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct DrawContext;

// The origin option (1622 "原点").
inline constexpr int HATCH_ORIGIN_FIRST_VERTEX = 0;
inline constexpr int HATCH_ORIGIN_PICK = 1;
inline constexpr int HATCH_ORIGIN_PAPER_CORNER = 2;

// The figure-kind row of hatches in the document's figure-kind layers.
inline constexpr int FIGKIND_HATCH = 3;

struct HatchCommandHooks {
  // The option bar's current values into the program's option values.
  std::function<void()> takeOptions;
  // The paper rectangle (corners); unset: the document's paper size.
  std::function<tagBLINE()> paperRect;
};

class HatchCommands : public CommandSet {
 public:
  HatchCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  HatchCommandHooks& Hooks() { return m_hooks; }
  OutlineChain& Chain() { return m_chain; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Whether a command asks for the origin: option 1 and a pattern other
  // than 8.
  bool AsksForOrigin() const;

  // ---- making a hatch ----------------------------------------------------------------------
  // Appends the elements as a new hatch with the current pattern, pitches,
  // angle and attributes, the hatch figure-kind layer and the origin
  // option (picked: the asked origin, may be null), logged as added.  Its
  // index, or -1 (two consecutive elements coincide, or the store is
  // full): the elements are then removed again.
  int MakeHatch(const std::vector<tagHATCHEDGE>& elements, const tagBPOINT* picked);
  // The layer of the hatch figure-kind setting (nothing when it has none;
  // only an editable layer is taken).
  void ApplyHatchKindLayer(int index);
  // Option 1: origin given 1 at the picked point; option 2: the paper's
  // lower-left corner; nothing for option 0 or pattern 8.
  void SetHatchOrigin(int index, const tagBPOINT* picked);

  // ---- the outline chain -------------------------------------------------------------------
  // The chain's outline elements: -2 when the chain gives no closed
  // outline, 1 when built (into *out).  A pending close request ("閉外周")
  // closes the chain with a straight edge between the free ends of its
  // first and last elements (both lines or polylines).
  int BuildChainOutline(std::vector<tagHATCHEDGE>* out);
  // Sets or drops the close request BuildChainOutline reads.
  void SetCloseRequest(bool on) { m_closeRequest = on; }
  // BuildChainOutline, then the hatch: its index, -1 when it could not be
  // made, -2 when the chain gives no outline (the chain is then kept).
  int BuildChainHatch(const tagBPOINT* picked);
  // The start of a single element that closes on itself (a closed polyline
  // or curve, a circle, an arc as a sector, an ellipse); false otherwise.
  bool GetClosedElementStart(tagBPOINT* out);
  // Element n between corners[0] (already appended) and corners[1]: its
  // vertices and arc centres; the closing vertex gets `visible`.
  bool AppendChainElementEdges(int count, int n, const tagBPOINT corners[2], int visible,
                               std::vector<tagHATCHEDGE>* out);

  // ---- the outline points -------------------------------------------------------------------
  // The clicked point as the next outline point; true when it closed the
  // outline (a fourth or later point near the first).
  bool AddOutlinePoint(const tagBPOINT& p, int snapKind);
  // The pick marks as a closed outline made into a hatch; the number of
  // elements, or -1.
  int AppendPointOutline(const tagBPOINT* picked);

  // The rubber band of the outline-points command after the drag mode's
  // own line: the closing edge back to the first point from the fourth
  // point on.  False when there is nothing to draw.
  bool PreviewAt(const tagBPOINT& p, std::vector<tagBLINE>* lines) const;
  void DrawPreview(DrawContext* dc, const tagBPOINT& p) const;

  // ---- the closed region ------------------------------------------------------------------
  // Hatches the region of the rectangle of pick marks 1 and 2 bounded by
  // the figures of the reference's attributes; false when none was found
  // (the corners are dropped, the command goes back to step 2).
  bool HatchRegion(const tagBPOINT* picked);

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int drag);
  void SyncChainSettings();
  tagBLINE Paper() const;
  tagBPOINT FreeEnd(int n, const tagBPOINT& corner) const;
  void PickReference(bool pick);

  void OnHatch();
  void OnDiagonalHatch();
  void OnOutlineHatch();
  void OnOutlinePointsHatch();
  void OnTracedHatch();
  void OnRegionHatch();
  void StepDiagonalHatch(int event);
  void StepChainHatch(int event, bool traced);
  void StepOutlinePointsHatch(int event);
  void StepRegionHatch(int event);
  void PromptDiagonal();
  void PromptChain(bool traced);
  void PromptPoints();
  void PromptRegion();

  HatchCommandHooks m_hooks;
  OutlineChain m_chain;
  int m_savedStep = 1;  // the step before the origin stage (step -1)
  bool m_made = false;  // the last step made a hatch (or region lines)
  bool m_closeRequest = false;
  int m_refKind = 0;  // the region's reference figure
  int m_refIndex = -1;
  tagBPOINT m_refPick{0, 0};
  tagBPOINT m_lastCorner{0, 0};
  int m_previewLines = 0;  // the region's four rectangle lines shown (step 4)
};

}  // namespace tv
