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
// Each of the twelve lists is one PickList (pick_kinds.h) of its kind.
//
// Highlights go to the drawing context given with SetContext in plain copy
// mode: drawn in the selection colour (crSelected of the display state
// given with SetDisplayState) with a solid 1-pixel pen, removed by drawing
// the same geometry in the background colour (crErase) and drawing the
// entity again.  Without a context nothing is drawn.

#include <cstdint>
#include <functional>
#include <vector>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/device.h"
#include "cad/engine/display_state.h"
#include "cad/engine/pick_kinds.h"
#include "cad/model/doc_services.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DrawContext;
class EngineHost;

}  // namespace tv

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
  // The context highlights go to; null: none, nothing is drawn.
  void SetContext(DrawContext* dc) { m_dc = dc; }
  DrawContext* Context() const { return m_dc; }
  // The display colours the highlights are drawn in (the session's: those
  // of the program settings); null: the lists' own default-constructed
  // state.
  void SetDisplayState(const DisplayState* display) {
    m_display = display ? display : &m_ownDisplay;
  }
  const DisplayState& Display() const { return *m_display; }
  // The selection colour when shown, the erase colour when hidden.
  FigColor HighlightColour(bool bShow) const {
    return bShow ? m_display->crSelected : m_display->crErase;
  }

  // ---- the lists --------------------------------------------------------------------------
  // Pick marks: the points a step picked, and picked point entities.
  PickList<tagPICKMARK, FIG_POINT> marks{*this};
  // Lines and circles with their geometry.
  PickList<tagPICKLINE, FIG_LINE> lines{*this};
  PickList<tagPICKCIRC, FIG_CIRCLE> circles{*this};
  // Texts and the annotations with a text frame.
  FrameList<FIG_TEXT> texts{*this};
  FrameList<FIG_DIM> dims{*this};
  FrameList<FIG_ANGDIM> angDims{*this};
  FrameList<FIG_LEADER> leaders{*this};
  FrameList<FIG_BALLOON> balloons{*this};
  // Hatches, polylines, ellipses and curves.
  PickList<tagPICKHATCH, FIG_HATCH> hatches{*this};
  PickList<tagPICKPATH, FIG_POLYLINE> polylines{*this};
  PickList<tagPICKELLIPSE, FIG_ELLIPSE> ellipses{*this};
  PickList<tagPICKPATH, FIG_CURVE> curves{*this};

  // ---- work lists ---------------------------------------------------------------------------
  std::vector<tagFIGREF> previousFigures;
  int nPreviousFigures = 0;  // stored count
  std::vector<tagWORKPOINT> workPoints;
  std::vector<tagWORKSEGMENT> workSegments;
  std::vector<tagFIGREF> hatchEdges;  // {4 or 16, index into the lines or arcs}
  std::vector<tagBCIRC> hatchEdgeArcs;  // hatch-outline lines: the document's m_HatchEdgeLines
  std::vector<tagTAGGEDPOINT> taggedPoints;

  // ---- the names the selection and the commands use ------------------------------------------
  // Each is one operation of one list above.
  void AddPickMark(const tagBPOINT& pt, int index, int kind) { marks.Add({{kind, index}, pt}); }
  void AppendPickMark(const tagBPOINT& pt, int index, int kind) {
    marks.push_back({{kind, index}, pt});
  }
  int RemoveLastPickMark(bool bErase) { return marks.UnpickLast(bErase); }
  void ClearPickMarks(bool bErase) { marks.Clear(bErase); }
  // The marker of a pick mark: a cross for kind 0, a square for kind 2, a
  // circle for any other kind; a negative kind draws nothing.  Erasing
  // invalidates the marker's rectangle of the view.
  void DrawPickMark(const tagBPOINT& pt, bool bShow, int kind);

  void AddPickedLine(int kind, int index, const tagBLINE& line) {
    lines.Add({{kind, index}, line});
  }
  // A line that is no entity (kind 0, index -1), drawn dotted.
  void AddPickedTempLine(const tagBLINE& line) { lines.Add({{0, -1}, line, 1}); }
  // Copies line `index` into *out and adds it as FIG_LINE; returns out.
  // An index outside the store throws std::invalid_argument.
  tagBLINE* PickLine(int index, tagBLINE* out);
  int UnpickLastLine() { return lines.UnpickLast(); }
  void ClearPickedLines(bool bErase) { lines.Clear(bErase); }
  tagPICKLINE* GetPickedLineAt(int n) { return lines.At(n); }
  void DrawHighlightLine(const tagPICKLINE& item) { lines.Show(item); }
  void UnhighlightPickedLine(const tagPICKLINE& item) { lines.Hide(item); }

  void AddPickedCircle(int kind, int index, const tagBCIRC& circ) {
    circles.Add({{kind, index}, circ});
  }
  int UnpickLastCircle() { return circles.UnpickLast(); }
  void DrawHighlightArc(const tagPICKCIRC& item) { circles.Show(item); }
  void UnhighlightPickedCircle(const tagPICKCIRC& item) { circles.Hide(item); }

  void AddPickedText(int index) { texts.Pick(index); }
  int UnpickLastText() { return texts.UnpickLast(); }
  // The closed frame in the selection colour (bShow) or the background.
  void DrawTextFrame(const tagBPOINT frame[5], bool bShow);

  // No check of the store: the outline is read when the item is drawn.
  void AddPickedHatch(int index, int kind) { hatches.Add({{kind, index}}); }
  int UnpickLastHatch() { return hatches.UnpickLast(); }
  void DrawHatchHighlight(int index, bool bShow);

  // The points (count nOwn) pass to the item.
  void AddPickedPolyline(int kind, int index, int nOwn, std::vector<tagBPOINT> own);
  int UnpickLastPolyline() { return polylines.UnpickLast(); }
  void DrawPolylineHighlight(const tagPICKPATH& item) { polylines.Show(item); }
  void UnhighlightPickedPolyline(const tagPICKPATH& item) { polylines.Hide(item); }

  void AddPickedEllipseCopy(const tagPICKELLIPSE& item) { ellipses.Add(item); }
  int UnpickLastEllipse() { return ellipses.UnpickLast(); }
  void DeletePickedEllipse(int n) { ellipses.Delete(n); }
  // The ellipse record of item n (added as a complete copy): geometry, own
  // point count and points.
  tagFIGELLIPSE GetPickedEllipseAsFig(int n);
  void DrawEllipseHighlight(const tagPICKELLIPSE& item) { ellipses.Show(item); }
  void UnhighlightPickedEllipse(const tagPICKELLIPSE& item) { ellipses.Hide(item); }

  // Dimensions, angular dimensions, leaders and balloons: the entity in the
  // selection colour with its text frame; erased, the frame goes and the
  // entity is drawn again.
  void AddPickedDim(int kind, int index) { dims.Add(dims.Make(kind, index)); }
  int UnpickLastDim() { return dims.UnpickLast(); }
  int UnpickLastAngDim() { return angDims.UnpickLast(); }
  int UnpickLastLeader() { return leaders.UnpickLast(); }
  int UnpickLastBalloon() { return balloons.UnpickLast(); }
  void DrawDimHighlight(const tagPICKFRAME& item, bool bShow) { DrawFramed(dims, item, bShow); }
  void DrawAngDimHighlight(const tagPICKFRAME& item, bool bShow) {
    DrawFramed(angDims, item, bShow);
  }
  void DrawLeaderHighlight(const tagPICKFRAME& item, bool bShow) {
    DrawFramed(leaders, item, bShow);
  }
  void DrawBalloonHighlight(const tagPICKFRAME& item, bool bShow) {
    DrawFramed(balloons, item, bShow);
  }

  int UnpickLastCurve() { return curves.UnpickLast(); }
  void DrawCurveHighlight(const tagPICKPATH& item) { curves.Show(item); }
  void UnhighlightPickedCurve(const tagPICKPATH& item) { curves.Hide(item); }

  // ---- over all lists -------------------------------------------------------------------------------
  // Adds entity `index` of `kind` (a FIG_* bit) to its list; other kinds
  // add nothing.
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
  bool AnythingPicked(const CDrawDoc&) const override { return CountLive() > 0; }
  void ClearAllPicks(CDrawDoc&, bool bErase) override { ClearAllPicks(bErase); }
  void UpdateGroupMembers(CDrawDoc&) override {
    if (onUpdateGroupMembers) onUpdateGroupMembers();
  }
  void ClearPreviousFigures(CDrawDoc&) override { ClearPreviousFigures(); }
  // The selection's group-member registration (set by the selection).
  std::function<void()> onUpdateGroupMembers;

  // ---- drawing helpers shared with the selection and the kinds -----------------------------------
  // The text frame of a framed entity when it shows a text; false (frame
  // zeroed) otherwise.
  bool FrameOf(int kind, int index, tagBPOINT frame[5]);
  // The points a path item stands for: its own or the entity's (for an
  // ellipse whose outline is made on demand, a copy valid until the next
  // call).
  const std::vector<tagBPOINT>* PathPoints(int kind, int index, const tagPICKPATH* item,
                                           int* count);
  // Draws the entity normally again (after an erase).
  void RedrawEntity(int kind, int index);

 private:
  // The lists in the order clearing goes through them; redrawing takes the
  // pick marks after the texts.
  template <class Self, class F>
  static void ForEachList(Self& self, F f, bool marksAfterTexts = false);
  // Calls f with the list of kind bit `kind`; false for no such list.
  template <class F>
  bool WithList(int kind, F f);
  template <class List>
  void DrawFramed(const List& list, const tagPICKFRAME& item, bool bShow) {
    if (bShow) list.Show(item);
    else list.Hide(item);
  }
  bool Safe(const std::function<void()>& f);
  // Appends under Safe; the new item's index, -1 when memory ran out.
  template <class T>
  int AppendSafely(std::vector<T>& list, T value);

  CDrawDoc& m_doc;
  DrawContext* m_dc = nullptr;
  DisplayState m_ownDisplay;
  const DisplayState* m_display = &m_ownDisplay;
  PickListHooks m_hooks;
};

}  // namespace tv
