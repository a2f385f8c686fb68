#pragma once
// Drawing a document's entities into a drawing context: the whole drawing
// in its fixed order for a repaint (DrawAll), one entity by kind and index
// (draw in its display colour, or erase in the erase colour), the scale-area
// frames, the key-plan subset, and the rules that give an entity its
// display colour (hidden layers and partial drawings, the display-layer
// colour of non-editable layers, link-colour mode).
//
// EntityDrawer belongs to one document and implements the document's
// painter interface (IFigPainter), so the document's own operations draw
// and erase through it.  The view gives it its backing-image device and the
// hooks for what other parts own (rubber band, pick highlights, check
// overlay); the session gives it the program's display colours and
// switches (DisplayState).

#include <functional>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/display_state.h"
#include "cad/engine/draw_context.h"
#include "cad/model/doc_services.h"
#include "cad/model/draw_doc.h"

namespace tv {

// Abort-poll intervals of the entity loops (records between two polls).
inline constexpr int DRAW_POLL_LINES = 4096;
inline constexpr int DRAW_POLL_POLYLINES = 2048;
inline constexpr int DRAW_POLL_OTHERS = 1024;

class EntityDrawer : public IFigPainter {
 public:
  // The display-layer flag starts as whether the state's crDisplayLayer
  // differs from its crErase.  display: as SetDisplayState.
  explicit EntityDrawer(CDrawDoc& doc, DisplayState* display = nullptr);
  EntityDrawer(const EntityDrawer&) = delete;
  EntityDrawer& operator=(const EntityDrawer&) = delete;

  CDrawDoc& Doc() { return m_doc; }

  // ---- what the view supplies ----------------------------------------------------
  // The device drawn into outside a paint (the view's backing image); null
  // when there is no view.
  void SetViewDevice(Device* device) { m_viewDevice = device; }
  Device* ViewDevice() const { return m_viewDevice; }
  // The context drawn into; null until the view gives its own.
  void SetContext(DrawContext* dc) { m_dc = dc; }
  DrawContext* Context() const { return m_dc; }
  std::function<void()> eraseRubberBand;  // before a view draw
  std::function<void(DrawContext*)> redrawPickHighlights;
  // Draws the check overlay's strokes, shapes and texts in the pen already
  // selected (colour given for the texts).
  std::function<void(CDrawDoc&, DrawContext*, FigColor)> drawCheckOverlayItems;
  // Draws the drawing's raster image (under everything else) with its frame
  // colour; unset: the image is not drawn.
  std::function<void(const tagSXFIMAGE&, DrawContext*, FigColor)> drawSxfImage;

  // The display colours and switches drawn with (the session's: those of
  // the program settings); null: the drawer's own default-constructed
  // state.  DrawAll puts back whatever its hooks change in it.  Updates the
  // display-layer flag.
  void SetDisplayState(DisplayState* display);
  DisplayState& Display() { return *m_display; }
  const DisplayState& Display() const { return *m_display; }

  // Set after the colour dialog: the display-layer colour is in use.
  int displayLayerFlag = 0;
  // Threads working out the free lines of DrawAll while the device keeps
  // thin lines (the caller's included): 0 one a processor, 1 the caller
  // alone.
  int lineWalkThreads = 0;
  void UpdateDisplayLayerFlag();

  // ---- colours -----------------------------------------------------------------------
  // FALSE when the record is hidden; else TRUE and its colour.
  bool GetDisplayColour(const tagFIGHEADS* head, FigColor* out) const;
  // The colour, or the erase colour when hidden.
  FigColor GetDrawColour(const tagFIGHEADS* head) const;
  FigColor GetLinkColour(int link, bool editable) const;

  // ---- drawing -----------------------------------------------------------------------
  // The whole drawing into dc; 0 when the user aborted (the origin mark is
  // still drawn), 1 when everything was drawn.
  int DrawAll(DrawContext* dc);
  // Pushes the view's device on the context: null when there is no view.
  Device* BeginViewDraw(bool bKeepRubberBand);
  void EndViewDraw(Device* device);
  void DrawEntityInView(int kind, int index, bool bDraw);
  // What the view shows across the boxes of the entities erased in it
  // since the last call, drawn again into dc (the erase paints the
  // background colour over whatever lay beneath).  The outermost view
  // draw calls it as it ends.
  void RedrawErasedAreas(DrawContext* dc);
  // By kind bit; other kinds draw nothing.  An index outside its store
  // throws std::invalid_argument.
  void DrawEntityAt(int index, bool bDraw, int kind, DrawContext* dc);
  void DrawLineAt(int index, bool bDraw, DrawContext* dc);
  void DrawPolylineAt(int index, bool bDraw, DrawContext* dc);
  void DrawCircleAt(int index, bool bDraw, DrawContext* dc);
  void DrawEllipseAt(int index, bool bDraw, DrawContext* dc);
  void DrawPointAt(int index, bool bDraw, DrawContext* dc);
  void DrawTextAt(int index, bool bDraw, DrawContext* dc);
  void DrawDimAt(int index, bool bDraw, DrawContext* dc);
  void DrawAngDimAt(int index, bool bDraw, DrawContext* dc);
  void DrawLeaderAt(int index, bool bDraw, DrawContext* dc);
  void DrawBalloonAt(int index, bool bDraw, DrawContext* dc);
  void DrawHatchAt(int index, bool bDraw, DrawContext* dc);
  void DrawCurveAt(int index, bool bDraw, DrawContext* dc);
  void DrawPolylineOverSegments(bool bDraw, int index, DrawContext* dc);
  // The entity in the colour of its own colour index into dc, shown or
  // not (the split display's tiles).  An index outside its store throws.
  void DrawOwnColourAt(int kind, int index, DrawContext* dc);
  // The entity in the given colour (print renderings choose it).  An
  // index outside its store throws.
  void DrawInColourAt(int kind, int index, FigColor colour, DrawContext* dc);
  void DrawPolylineSegmentLines(int index, bool bDraw, DrawContext* dc);
  void DrawKeyPlanFigures(DrawContext* dc);
  void DrawScaleAreaFrames(bool bDraw, DrawContext* dc);
  void DrawCheckOverlay(bool bDraw, DrawContext* dc);
  // Hatch #index in the colour; nothing for an outline that cannot be built
  // or lies off the view.
  void DrawHatchRecord(int index, FigColor colour, DrawContext* dc);
  // The outline of hatch #index (its elements checked against the store).
  int BuildHatchOutlineAt(int index, HatchOutline* out, bool* irregular = nullptr) const;

  // ---- IFigPainter ---------------------------------------------------------------------
  void BeginViewDraw(CDrawDoc&) override;
  void EndViewDraw(CDrawDoc&) override;
  void DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) override;
  void DrawEntityOwnColor(CDrawDoc&, int kind, int index) override;
  void DrawPolylineOverSegments(CDrawDoc&, int index) override;
  void RedrawAll(CDrawDoc&) override;
  void ResetWidthTable(CDrawDoc&) override;

 private:
  void DrawText(const tagFIGTEXT& text, FigColor colour, DrawContext* dc);
  void DrawKind(int kind, int index, FigColor colour, DrawContext* dc);
  const tagFIGHEADS* Head(int kind, int index) const;
  void NoteErasedArea(int kind, int index);
  // The free lines of the store, as DrawAll draws them; false when aborted.
  bool DrawFreeLines(DrawContext* dc);
  // Free line i drawn as the walk draws it; false where it is not drawn
  // (deleted, or on a layer not shown).
  bool DrawFreeLine(int i, DrawContext* dc) const;
  bool DrawFreeLinesSplit(DrawContext* dc, int threads);

  CDrawDoc& m_doc;
  DisplayState m_ownDisplay;
  DisplayState* m_display = &m_ownDisplay;
  Device* m_viewDevice = nullptr;
  DrawContext* m_dc = nullptr;
  int m_viewDepth = 0;
  Device* m_painterDevice = nullptr;
  // The boxes (world) of the entities erased in the view, not yet redrawn
  // across; the erased entity of each, left out of its redraw.
  struct ErasedArea {
    tagBLINE box;
    int kind;
    int index;
  };
  std::vector<ErasedArea> m_erased;
  HatchOutline m_outline;  // work list, cleared after every hatch
};

}  // namespace tv
