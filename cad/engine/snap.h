#pragma once
// The snap engine: every point a command receives passes through here.  The
// cursor's world point is replaced by the point the user meant according to
// the snap mode (free point, end point or intersection, mid point, point on
// a figure, centre, circle 1/8 point, text reference point, grid point),
// through the two-click modes (midpoint of two points, virtual intersection
// of two lines), and optionally shifted by a typed offset.  Repeated clicks
// at the same place cycle through the candidates: the end-point search
// shares the pick cycle of the engine (pick.h), the intersection search
// keeps its own cycle over ten pair kinds.
//
// One SnapEngine serves the engine's document.  The snap modes are its
// member `modes`; the per-document state (intersection cycle, pending
// points) its other members.  The lasting part of the modes is the
// program's (ProgramSettings::snap, kept in the settings as "Hit_Mode", the
// engine's CommandEngine::Settings()): a SnapEngine takes it when it is made and gives it back (StoreSettings) after every
// mode command and when it goes.  The snap radius and the long-line length are the engine's
// (CommandEngine::snapRadius, longLineLength), set by UpdateTolerances.
//
// Attach() plugs the engine's snap hooks (pending-snap check of a click,
// clearing a pending first point, snapping the second corner of an area).

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "cad/engine/program_settings.h"
#include "cad/engine/pick.h"
#include "cad/model/fig_index.h"
#include "common/geometry/geo.h"
#include "cad/res/ids/command_ids.h"

struct tagGRID;

namespace tv {

class CDrawDoc;
class CommandEngine;
class DrawContext;

// Snap modes (command ids).
inline constexpr int kSnapFree = ID_SNAP_FREE_POINT;  // 任意点
inline constexpr int kSnapEndOrCross = ID_SNAP_END_INTERSECTION;  // 端交点
inline constexpr int kSnapMidPoint = ID_SNAP_MIDPOINT;  // 中点
inline constexpr int kSnapOnFigure = ID_SNAP_ON_FIGURE;  // 図形上
inline constexpr int kSnapGrid = ID_SNAP_GRID;  // グリッド
inline constexpr int kSnapCircleEighth = ID_SNAP_EIGHTH_POINT;  // 円周1/8点
inline constexpr int kSnapTextPoint = ID_SNAP_TEXT_BASE_POINT;  // 文字基準点
inline constexpr int kSnapCentre = ID_SNAP_CENTER;  // 中心点
inline constexpr int kSnapVirtualCross = ID_SNAP_VIRTUAL_INTERSECTION;  // 仮想交点
inline constexpr int kSnapTwoPoints = ID_SNAP_BETWEEN_TWO_POINTS;  // 2点間 (pending mode only)

// Kind masks of the searches.
inline constexpr int kEndPointMask = 0x20034;  // lines, circles, ellipses, curves
inline constexpr int kEndPointDimMask = 0x2F034;  // ... and dimensions, leaders, balloons
inline constexpr int kOnFigureMask = 0x20032;
inline constexpr int kMidPointMask = 0x32;

// The circle 1/8 rounding: an angle (degrees, any range) to the multiple of
// 45 whose half-open range [m - 22.5, m + 22.5) holds it (0 ... 315).
double SnapEighthAngle(double a);

// The offset dialog's template.
inline constexpr int kDlgOffset = 497;

// The process-wide snap state (the mode and the sticky mode are kept in the
// settings).
struct SnapModes {
  int nSnapMode = kSnapEndOrCross;  // current mode
  int nStickySnapMode = kSnapEndOrCross;  // mode after a one-shot mode (32771 or 32772)
  int bSnapOnce = 0;  // the current mode is one-shot
  int bGridSnap = 0;  // snap to the grid (alone in 32776, fallback of 32772)
  int bDimEndSnap = 0;  // end points of dimensions, leaders and balloons
  int bDimEndOnce = 0;  // ... once only
  int nPendingSnap = 0;  // 0, 33122 or 33492
  int bPendingFirst = 0;  // the first click of the pending mode was taken
  int nOffsetMode = 0;  // 0 off, 1 once, -1 on
  double OffsetDx = 0;  // last offset typed (user's length unit)
  double OffsetDy = 0;
};

static_assert(SnapState{}.nSnapMode == kSnapEndOrCross);

// What the snap engine asks of the pick marks, the dialogs and the grid.
// Each has a default that does the least.
struct SnapHooks {
  // Draws (draw true) or erases a pick mark of a kind at a point.
  std::function<void(const tagBPOINT& pt, int kind, bool draw)> pickMark;
  // The offset dialog (template 497) near a point of the view, preset with
  // *dx, *dy; returns IDOK (1) with the typed values or IDCANCEL (2),
  // which clears the stored offset; 0 when no dialog could be shown (the
  // stored offset stays, the point is not moved).
  // Default: EngineHost::RunDialog(497) with the values as they are.
  std::function<int(const tagBPOINT& world, double* dx, double* dy)> offsetDialog;
  // The grid node nearest to p (GridSnapPoint): 1 with the node; without
  // force and with the grid hidden 0 with p itself.  Default: none (0).
  std::function<int(const tagBPOINT& p, tagBPOINT* out, int force)> gridSnapPoint;
  // A length in the user's unit in drawing millimetres.  Default: divided
  // by the document's scale, times 10 for cm and 1000 for m.
  std::function<double(double)> unitToDrawingLength;
  // A counter that moves whenever an entity is added, changed or removed
  // (the document's CDrawDoc::ChangeCounter, plugged in by the session).
  // With one, large stores are searched through the document's spatial
  // index (fig_index.h), which follows the document's own change reports;
  // a counter that is not the document's and moves makes the index
  // rebuild.  Without one every search walks the stores.
  std::function<std::uint64_t()> changeCounter;
};

// Stores from this size on are searched through the spatial index (when a
// change counter is plugged in).
inline constexpr int kSnapIndexMinLines = kFigIndexMinCount;

class SnapEngine {
 public:
  // Takes the lasting modes of the program's snap state (the engine's
  // ProgramSettings::snap).
  explicit SnapEngine(CommandEngine& engine);
  // Gives the lasting modes back to the snap state.
  ~SnapEngine();
  SnapEngine(const SnapEngine&) = delete;
  SnapEngine& operator=(const SnapEngine&) = delete;

  CommandEngine& Engine() { return m_engine; }
  SnapHooks& Hooks() { return m_hooks; }

  // Installs the engine's snap hooks.
  void Attach();
  // The lasting modes into the snap state: the current mode, or the one a
  // one-shot mode replaced, and the grid flag (the state bits stay).
  void StoreSettings() const;

  // The snap radius (aperture pixels over pixels per world unit), the
  // long-line length 4 x (paper width + height) and the paper rectangle.
  void UpdateTolerances(const tagBLINE& paper, double pixelsPerUnit, int aperturePixels);
  // The paper rectangle of the corners and edges (default: the document's
  // paper size from (0, 0)).
  void SetPaperRect(const tagBLINE& paper) {
    m_paper = paper;
    m_paperSet = true;
  }
  tagBLINE PaperRect() const;
  // Snaps to the nodes of a grid lattice (GridSnapPoint) measured in a
  // context (null: no lattice snap); the grid is not owned.
  void UseGridLattice(const tagGRID* grid, const DrawContext* dc);
  // The context whose axis angle turns offsets and eighth points; null: none.
  void SetContext(const DrawContext* dc) { m_dc = dc; }

  // ---- the snap ------------------------------------------------------------------------
  // The point to use for a click; 1 when snapped.
  int GetSnappedPoint(tagBPOINT* out, const tagBPOINT& cursor);
  // Applies the current mode; bFinal marks a real click (one-shot modes end).
  int ResolveSnap(tagBPOINT* out, bool bFinal, const tagBPOINT& cursor);
  // ResolveSnap for previews: the pick cycle (slot, next index) is kept.
  int ResolveSnapKeepCycle(const tagBPOINT& cursor, tagBPOINT* out);
  // The grid point when the grid snap is on and it applies; else 0.
  int SnapToGridIfOn(const tagBPOINT& cursor, tagBPOINT* out);
  // The first clicks of the two-click modes, before the click dispatch;
  // 0 means the click was consumed.
  int PrepareClickPoint();
  // Zeroes the pick cycle and the intersection cycle.
  void ResetPickCycle();
  // Drops a pending first point with its mark (the pending mode stays).
  void ClearPendingFirst();
  // The mark of a pending first point while it is shown: true with its
  // point and mark kind.
  bool PendingMark(tagBPOINT* pt, int* kind) const;

  int FindEndPoint(tagBPOINT* out);
  int FindIntersection(tagBPOINT* out);
  int SnapToPaperCorner(tagBPOINT* out);
  int VirtualIntersection(tagBPOINT* out);

  // ---- helpers for commands ------------------------------------------------------------
  // The paper frame edge the point lies on (within the snap radius).
  int PickPaperEdge(const tagBPOINT& point, tagBLINE* out);
  // For a circle the point of its circle in the direction of *out; for a
  // line the foot of the perpendicular from *out.
  void ProjectToEntity(int index, int kind, tagBPOINT* out);
  // The foot of the perpendicular from the cursor point on the first
  // segment of the chain within the snap radius whose foot lies on it.
  int ProjectToPointChain(const tagBPOINT* points, int count, tagBPOINT* out);

  // ---- state -----------------------------------------------------------------------------
  SnapModes modes;
  // Intersection cycle: pair kind 0-10 (0 not started), first and second index.
  int nCrossPair = 0;
  int nCrossFirst = 0;
  int nCrossSecond = 0;
  // Pending two-click state.
  tagBLINE pendingPoints{};  // first point, second point
  int nPendingFirstKind = 0;  // snap result of the first point
  int nPendingLine = -1;  // the first line of a virtual intersection
  bool bPendingRepeat = false;
  // The point the current search measures from.
  tagBPOINT cursorPoint{0, 0};

 private:
  double Radius() const;
  double LongLine() const;
  bool Near(const tagBPOINT& a, const tagBPOINT& b) const;
  int Fallback(tagBPOINT* out, const tagBPOINT& cursor);
  int GridRule(tagBPOINT* out, const tagBPOINT& cursor, int mode);
  int SnapCentre(tagBPOINT* out, const tagBPOINT& cursor);
  int SnapTextPoint(tagBPOINT* out, const tagBPOINT& cursor);
  int SnapOnFigure(tagBPOINT* out, const tagBPOINT& cursor);
  int SnapCircleEighth(tagBPOINT* out, const tagBPOINT& cursor);
  int SnapMidPoint(tagBPOINT* out, const tagBPOINT& cursor);
  int EndPointInSlot(int slot, int start, tagBPOINT* out);
  bool SearchPair(int pair, tagBPOINT* out);
  void Mark(const tagBPOINT& pt, int kind, bool draw);
  // Whether the searches go through the spatial index (a change counter is
  // plugged in); a counter of someone else's that moved invalidates it.
  bool Indexed();
  // The query of a search at p (through the index when Indexed()).
  PickQuery Query(const tagBPOINT& p);
  // The entities of a kind near p by the spatial index (ascending), or
  // null when the store is walked.
  const std::vector<int>* Candidates(int kind, const tagBPOINT& p);
  // FindAnyLineNear at p.
  int FindLine(const tagBPOINT& p, int start);
  double UnitToDrawingLength(double v) const;

  CommandEngine& m_engine;
  CDrawDoc& m_doc;
  SnapState& m_state;  // the program's, through the engine
  SnapHooks m_hooks;
  tagBLINE m_paper{};
  const DrawContext* m_dc = nullptr;
  bool m_paperSet = false;
  bool m_pendingMarkShown = false;
  std::uint64_t m_indexStamp = 0;
  std::uint64_t m_docStamp = 0;
  std::vector<int> m_cand;
};

}  // namespace tv
