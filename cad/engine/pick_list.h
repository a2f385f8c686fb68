#pragma once
// The pick and highlight lists of a document: what the user has picked, one
// list per entity kind plus the pick marks, each live item drawn highlighted
// in the view; and the work lists that commands fill while they compute
// (previous figures, work points sorted by distance, work segments, hatch
// outline edges, tagged points).
//
// PickLists belongs to one CDrawDoc and is plugged into it as its pick host
// (CDrawDoc::SetPickHost).  The vertex work list and the hatch-outline
// segment list are the document's own (m_VertexWork, m_HatchEdgeLines).
//
// Items are kept by value in ascending slot order; a pointer returned by a
// get-at operation is valid until the list changes.  An item's kind is the
// entity's FIG_* bit while it is live, the bit plus small end or vertex
// flags while a stretch marks it, negative once it was picked off again,
// and 0 for a line that is no entity (index -1).
//
// Highlights go to the drawing context set with SetContext in plain copy mode: drawn in the selection
// colour (g_crSelected) with a solid 1-pixel pen, removed by drawing the same geometry in
// the background colour (g_crErase) and drawing the entity again.  Without a context
// nothing is drawn.

#include <cstdint>
#include <functional>
#include <vector>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/device.h"
#include "cad/engine/display_state.h"
#include "cad/model/doc_services.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DrawContext;
class EngineHost;

}  // namespace tv

// ---- items ----------------------------------------------------------------------------

// The head every item starts with.
struct tagPICKITEM {
  int kind = 0;    // FIG_* bit (plus stretch flags); negative: picked off; 0: no entity
  int index = -1;  // index in the kind's store; -1 none
};

struct tagPICKMARK : tagPICKITEM {
  tagBPOINT pt{};
};

struct tagPICKLINE : tagPICKITEM {
  tagBLINE line{};
  int own = 0;  // 1: a line that is no entity, drawn dotted
};

struct tagPICKCIRC : tagPICKITEM {
  tagBCIRC circ{};
};

// Texts, dimensions, angular dimensions, leaders and balloons: the closed
// frame of the (value) text; all zero for an entity without a shown text.
struct tagPICKFRAME : tagPICKITEM {
  tagBPOINT frame[5]{};
};

// Polylines and curves.  nOwn > 0: the item carries its own nOwn points.
struct tagPICKPATH : tagPICKITEM {
  int nOwn = 0;
  std::vector<tagBPOINT> own;
};

struct tagPICKELLIPSE : tagPICKITEM {
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0, ratio = 0, tilt = 0;
  int nOwn = 0;
  std::vector<tagBPOINT> own;
};

struct tagPICKHATCH : tagPICKITEM {};

// ---- work-list records -------------------------------------------------------------------

struct tagFIGREF {
  int kind = 0;
  int index = 0;
};

struct tagWORKPOINT {
  double x = 0;
  double y = 0;
  double key = 0;  // sort key: distance from the base point
  int a = 0;
  int b = 0;
};

struct tagWORKSEGMENT {
  tagBLINE line{};
  int kind = 0;
  int index = 0;
};

struct tagTAGGEDPOINT {
  int tag = 0;  // window-edge code of a clipped end; 0 an inserted corner
  tagBPOINT pt{};
};

namespace tv {

// Hatch-outline edge kinds of the edge list.
inline constexpr int kHatchEdgeLine = 4;
inline constexpr int kHatchEdgeArc = 16;

// The outline of hatch `hatchIndex` built by the installed annotation
// drawing (annotation_draw.h) from the hatch's outline elements, arcs with a
// positive sweep.  Returns the number of edges; 0 when the hatch has no
// usable elements (an element range outside the store counts as none).  An
// index outside the hatch store throws std::invalid_argument.
int BuildHatchOutlineOf(CDrawDoc& doc, int hatchIndex, HatchOutline* out);

// Drawing services the lists use besides the drawing context.
struct PickListHooks {
  // The entity in a colour with its own drawing routine (dimensions,
  // angular dimensions, leaders, balloons).  Default: the installed
  // annotation drawing (annotation_draw.h).
  std::function<void(int kind, int index, FigColor colour)> drawEntityInColour;
  // The view invalidates a device rectangle with erasing (a pick-mark
  // marker disappears on the next repaint).
  std::function<void(const DevRect&)> invalidateRect;
  // The snap engine's pending point marker: true with its point and kind
  // while the marker display is on and a marker is pending.
  std::function<bool(tagBPOINT* pt, int* kind)> snapMarker;
  // The memory report of the work lists' adds; default
  // ReportAndDeleteException.
  std::function<void()> reportMemory;
};

class PickLists : public IPickHost {
 public:
  explicit PickLists(CDrawDoc& doc);
  PickLists(const PickLists&) = delete;
  PickLists& operator=(const PickLists&) = delete;

  CDrawDoc& Doc() { return m_doc; }
  PickListHooks& Hooks() { return m_hooks; }
  // The context highlights go to; null: none.
  void SetContext(DrawContext* dc) { m_dc = dc; }
  DrawContext* Context() const;

  // ---- the lists --------------------------------------------------------------------------
  std::vector<tagPICKMARK> marks;
  std::vector<tagPICKLINE> lines;
  std::vector<tagPICKCIRC> circles;
  std::vector<tagPICKFRAME> texts;
  std::vector<tagPICKHATCH> hatches;
  std::vector<tagPICKPATH> polylines;
  std::vector<tagPICKELLIPSE> ellipses;
  std::vector<tagPICKFRAME> dims;
  std::vector<tagPICKFRAME> angDims;
  std::vector<tagPICKFRAME> leaders;
  std::vector<tagPICKFRAME> balloons;
  std::vector<tagPICKPATH> curves;

  // ---- work lists ---------------------------------------------------------------------------
  std::vector<tagFIGREF> previousFigures;
  int nPreviousFigures = 0;  // stored count
  std::vector<tagWORKPOINT> workPoints;
  std::vector<tagWORKSEGMENT> workSegments;
  std::vector<tagFIGREF> hatchEdges;   // {4 or 16, index into the lines or arcs}
  std::vector<tagBCIRC> hatchEdgeArcs; // hatch-outline lines: the document's m_HatchEdgeLines
  std::vector<tagTAGGEDPOINT> taggedPoints;

  // ---- pick marks -------------------------------------------------------------------------
  void AddPickMark(const tagBPOINT& pt, int index, int kind);
  void AppendPickMark(const tagBPOINT& pt, int index, int kind);
  int RemoveLastPickMark(bool bErase);
  void ClearPickMarks(bool bErase);
  void RedrawPickMarks();
  tagPICKMARK* GetPickMarkAt(int n);
  // The marker of a pick mark: a cross for kind 0, a square for kind 2, a
  // circle for any other kind; a negative kind draws nothing.  Erasing
  // invalidates the marker's rectangle of the view.
  void DrawPickMark(const tagBPOINT& pt, bool bShow, int kind);

  // ---- lines ----------------------------------------------------------------------------------
  void AddPickedLine(int kind, int index, const tagBLINE& line);
  void AddPickedTempLine(const tagBLINE& line);
  // Copies line `index` into *out and adds it as FIG_LINE; returns out.
  // An index outside the store throws std::invalid_argument.
  tagBLINE* PickLine(int index, tagBLINE* out);
  int UnpickLastLine();
  void DeletePickedLine(int n);
  void ClearPickedLines(bool bErase);
  void RedrawPickedLines();
  tagPICKLINE* GetPickedLineAt(int n);
  void DrawHighlightLine(const tagPICKLINE& item);
  void UnhighlightPickedLine(const tagPICKLINE& item);

  // ---- circles ---------------------------------------------------------------------------------
  void AddPickedCircle(int kind, int index, const tagBCIRC& circ);
  tagBCIRC* PickCircle(int index, tagBCIRC* out);
  int UnpickLastCircle();
  void DeletePickedCircle(int n);
  void ClearPickedCircles(bool bErase);
  void RedrawPickedCircles();
  tagPICKCIRC* GetPickedCircleAt(int n);
  void DrawHighlightArc(const tagPICKCIRC& item);
  void UnhighlightPickedCircle(const tagPICKCIRC& item);

  // ---- texts ----------------------------------------------------------------------------------------
  void AddPickedText(int index);
  int UnpickLastText();
  void ClearPickedTexts(bool bErase);
  void RedrawPickedTexts();
  tagPICKFRAME* GetPickedTextAt(int n);
  // The closed frame in the selection colour (bShow) or the background.
  void DrawTextFrame(const tagBPOINT frame[5], bool bShow);

  // ---- hatches --------------------------------------------------------------------------------------
  void AddPickedHatch(int index, int kind);
  int UnpickLastHatch();
  void ClearPickedHatches(bool bErase);
  void RedrawPickedHatches();
  tagPICKHATCH* GetPickedHatchAt(int n);
  void DrawHatchHighlight(int index, bool bShow);

  // ---- polylines ------------------------------------------------------------------------------------
  // The points (count nOwn) pass to the item.
  void AddPickedPolyline(int kind, int index, int nOwn, std::vector<tagBPOINT> own);
  int UnpickLastPolyline();
  void ClearPickedPolylines(bool bErase);
  void RedrawPickedPolylines();
  tagPICKPATH* GetPickedPolylineAt(int n);
  void DrawPolylineHighlight(const tagPICKPATH& item);
  void UnhighlightPickedPolyline(const tagPICKPATH& item);

  // ---- ellipses -------------------------------------------------------------------------------------
  void AddPickedEllipse(int kind, int index);
  void AddPickedEllipseCopy(const tagPICKELLIPSE& item);
  int UnpickLastEllipse();
  void DeletePickedEllipse(int n);
  void ClearPickedEllipses(bool bErase);
  void RedrawPickedEllipses();
  tagPICKELLIPSE* GetPickedEllipseAt(int n);
  // The ellipse record of item n (added as a complete copy): geometry, own
  // point count and points.
  tagFIGELLIPSE GetPickedEllipseAsFig(int n);
  void DrawEllipseHighlight(const tagPICKELLIPSE& item);
  void UnhighlightPickedEllipse(const tagPICKELLIPSE& item);

  // ---- dimensions, angular dimensions, leaders, balloons -----------------------------------------
  void AddPickedDim(int kind, int index);
  void AddPickedAngDim(int kind, int index);
  void AddPickedLeader(int kind, int index);
  void AddPickedBalloon(int kind, int index);
  int UnpickLastDim();
  int UnpickLastAngDim();
  int UnpickLastLeader();
  int UnpickLastBalloon();
  void ClearPickedDims(bool bErase);
  void ClearPickedAngDims(bool bErase);
  void ClearPickedLeaders(bool bErase);
  void ClearPickedBalloons(bool bErase);
  void RedrawPickedDims();
  void RedrawPickedAngDims();
  void RedrawPickedLeaders();
  void RedrawPickedBalloons();
  tagPICKFRAME* GetPickedDimAt(int n);
  tagPICKFRAME* GetPickedAngDimAt(int n);
  tagPICKFRAME* GetPickedLeaderAt(int n);
  tagPICKFRAME* GetPickedBalloonAt(int n);
  void DrawDimHighlight(const tagPICKFRAME& item, bool bShow);
  void DrawAngDimHighlight(const tagPICKFRAME& item, bool bShow);
  void DrawLeaderHighlight(const tagPICKFRAME& item, bool bShow);
  void DrawBalloonHighlight(const tagPICKFRAME& item, bool bShow);

  // ---- curves ---------------------------------------------------------------------------------------
  void AddPickedCurve(int kind, int index, int nOwn, std::vector<tagBPOINT> own);
  int UnpickLastCurve();
  void DeletePickedCurve(int n);
  void ClearPickedCurves(bool bErase);
  void RedrawPickedCurves();
  tagPICKPATH* GetPickedCurveAt(int n);
  void DrawCurveHighlight(const tagPICKPATH& item);
  void UnhighlightPickedCurve(const tagPICKPATH& item);

  // ---- over all lists -------------------------------------------------------------------------------
  void PickEntityAt(int kind, int index);
  void ClearAllPicks(bool bErase);
  // ClearAllPicks with erasing between view-draw brackets: the host's when
  // given (nothing when it has no view), else the document painter's.
  void ClearAllPicksOnView(EngineHost* host = nullptr);
  void RedrawPickHighlights();
  void UnpickLastOfKind(int kind);
  void RepickFromMark(int n);
  void UnpickFromMark(int n, bool bRemoveMarks);
  void ClearFramedPicks();
  bool AnyPickListNonEmpty() const;
  bool HasPickedEntities();
  // Live items (kind >= 0) over all lists.
  int CountLive() const;

  // ---- work lists -------------------------------------------------------------------------------------
  int AddPreviousFigure(int kind, int index);
  void ClearPreviousFigures();
  int AddWorkPoint(const tagBPOINT& pt, double key, int a, int b);
  int InsertWorkPointAt(int n, const tagBPOINT& pt, double key, int a, int b);
  int AddWorkPointByDistance(const tagBPOINT& base, const tagBPOINT& pt, int a, int b);
  int RemoveLastWorkPoint();
  void DeleteWorkPoint(int n);
  void ClearWorkPoints();
  int AddWorkSegment(const tagBLINE& line, int kind, int index);
  void ClearWorkSegments();
  int AddHatchEdgeRef(int kind, int index);
  int AddHatchEdgeLine(const tagBLINE& line);
  int AddHatchEdgeArc(const tagBCIRC& arc);
  void ClearHatchEdges();
  // Fills the hatch-outline work lists with the outline of hatch `index`;
  // the number of edges (0: none).
  int BuildHatchOutlineAt(int index);
  int AddWorkVertex(const tagBPOINT& pt);
  tagBPOINT* GetWorkVertexAt(int n);
  void ClearWorkVertices();
  int AddTaggedPoint(int tag, const tagBPOINT& pt);
  void ClearTaggedPoints();

  // ---- IPickHost -----------------------------------------------------------------------------------
  void PickEntityAt(CDrawDoc&, int kind, int index) override { PickEntityAt(kind, index); }
  bool HasPickedEntities(const CDrawDoc&) override { return HasPickedEntities(); }
  void ClearAllPicks(CDrawDoc&, bool bErase) override { ClearAllPicks(bErase); }
  void UpdateGroupMembers(CDrawDoc&) override {
    if (onUpdateGroupMembers) onUpdateGroupMembers();
  }
  void ClearPreviousFigures(CDrawDoc&) override { ClearPreviousFigures(); }
  // The selection's group-member registration (set by the selection).
  std::function<void()> onUpdateGroupMembers;

  // ---- drawing helpers shared with the selection -------------------------------------------------
  // The text frame of a framed entity when it shows a text; false (frame
  // zeroed) otherwise.
  bool FrameOf(int kind, int index, tagBPOINT frame[5]);
  // The points a path item stands for: its own or the entity's.
  const std::vector<tagBPOINT>* PathPoints(int kind, int index, const tagPICKPATH* item, int* count);
  // Draws the entity normally again (after an erase).
  void RedrawEntity(int kind, int index);

 private:
  template <class T>
  T* At(std::vector<T>& list, int n);
  void PenSelected(FigColor c);
  void DrawPoints(const tagBPOINT* pts, int count);
  void DrawFramed(int kind, const tagPICKFRAME& item, bool bShow);
  void DrawEllipseItem(const tagPICKELLIPSE& item);
  void DrawPathItem(int kind, const tagPICKPATH& item);
  bool Safe(const std::function<void()>& f);

  CDrawDoc& m_doc;
  DrawContext* m_dc = nullptr;
  PickListHooks m_hooks;
};

}  // namespace tv
