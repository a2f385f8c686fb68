#pragma once
// One drawing's live wiring: the document, its command engine with the
// snap engine, the selection and the entity drawer, the view memory, the
// axis angle, the snap and selection mode commands and the command maps,
// all sharing the program's settings.  The drawing view, the command-test
// harness, the benchmarks and the automation build it the same way; what
// differs between them is injected: the engine host (what the engine asks
// of the outside), the device the view draws into, the viewport that gives
// the pick radius, and the program settings.  No Qt.
//
//   ProgramSettings settings;               // the application's
//   MyHost host;                            // an EngineHost
//   DrawSession s({host, settings, &config});
//   s.appCommands.Dispatch(kCmdAllFigures);
//
// Wiring::Program plugs every part into the document and the engine: the
// entity drawer paints the document, the snap engine and the selection
// install their engine hooks, the selection's pick lists are the
// document's, the axis angle is the document's angle system and its
// commands (with their step routine) are in the document's map.
// Wiring::Headless builds the same parts and command maps but plugs none
// of them in, for hosts (the command harness) that put their own
// recording pick lists and painters in their place or plug parts in one at
// a time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/grid_commands.h"
#include "cad/engine/grid_lattice.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/select_filter.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/engine/snap_commands.h"
#include "cad/engine/status_format.h"
#include "cad/engine/undo_view_sync.h"
#include "cad/engine/view_memory.h"
#include "cad/layers/attr_current.h"
#include "cad/layers/attr_engine.h"
#include "cad/layers/layer_ops.h"
#include "cad/layers/layer_state.h"
#include "cad/layers/split_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"

namespace tv {

class Device;
class DrawContext;
class LineCommands;
class ShapeCommands;
class CircleCommands;
class EllipseCommands;
class ArcCommands;
class CurveCommands;
class PointCommands;
class OffsetCommands;
class CornerCommands;
class ExplodeCommands;
class CloudCommands;
class TrimCommands;
class InsideCutCommands;
class PaperScaleCommands;
class PrintAreaCommands;
class OrthoCommands;
class SxfImageCommands;
class SubfigCommands;
class MeasureCommands;
class HatchCommands;
class FigurePatternCommands;
class PartPlaceCommands;
class ParamCommands;
class DimCommands;
class DimExplodeCommands;
class DimAttrCommands;
class ExtendCommands;
class DeleteCommands;
class CheckOverlayCommands;
class ContextCommands;
class CleanUpCommands;
class HatchEditCommands;
class CoordFileCommands;
class TextFormatCommands;
class TextPlaceCommands;
class TextEditCommands;
class TextLayoutMetrics;
class AnnotationRenderer;
class SelectionTransform;
class StretchCommands;
class AlignCommands;
class MoveCommands;
class LeaderCommands;
class RadialDimCommands;
class AngleDimCommands;
class DimToleranceCommands;
class DimSettingsCommands;
class DimValueEditCommands;
class DimLineEditCommands;
class PointSettingsCommands;
class HatchSettingsCommands;
class PerspectiveHatchCommands;
class PartSaveCommands;
class FittingCommands;
class LineSymbolCommands;

// Where the pick radius and the long-line length come from: the view's
// scale and aperture, or a test's fixed numbers.
class SessionViewport {
 public:
  virtual ~SessionViewport() = default;
  // The snap and pick radius in world units.
  virtual double PickRadius() const = 0;
  // The length of the "infinite" lines (4 x (paper width + height)).
  virtual double LongLineLength() const = 0;
};

// What a new drawing and the views take from the program's settings (the
// profile's "Displays" colours, the paper, the key-plan mode).
struct SessionConfig {
  FigColor background = 0;  // Back_Color
  FigColor gridColour = 0x800000;
  FigColor selected = 0xff;
  int keyPlanMode = 1;  // KeyPlan: the shown layers (1) or the key-plan layers (0)
  int paperIndex = 3;  // the paper of a new drawing
  // The drawing colours of pens 0-15 (Color16) and whether a colour equal
  // to the background is stored inverted (Reverse_Color); unset: the
  // document's defaults.
  bool penColoursSet = false;
  std::array<std::uint32_t, 16> penColours{};
  bool reverseColours = true;
};

class DrawSession;

// The application's part of the document's undo command: the Alt key is
// the engine host's, step routines named by the undo table run in the
// engine, and the area-zoom pseudo command returns to the suspended command.
class SessionAppHost : public IAppHost {
 public:
  explicit SessionAppHost(DrawSession& session) : m_session(session) {}
  bool IsAltKeyDown() const override;
  // The program's string table (CP932), then the document's own few.
  std::string LoadString(unsigned id) const override;
  void RunStepRoutine(CDrawDoc&, std::string_view routine, int event) override;
  void RestoreSuspendedCommand(CDrawDoc&) override;
  void SetScaleOptions(CDrawDoc&, int value) override;

 private:
  DrawSession& m_session;
};

class DrawSession {
 public:
  enum class Wiring { Program, Headless };

  struct Setup {
    EngineHost& host;
    ProgramSettings& settings;
    // The program's configuration of a new drawing and of the settings'
    // display colours; null: the document's own defaults, the display
    // colours left as they are.
    const SessionConfig* config = nullptr;
    Wiring wiring = Wiring::Program;
    // The device of the view the entity drawer draws into; null: none.
    Device* viewDevice = nullptr;
    // The view's drawing context (world-to-device mapping) that the entity
    // drawer, the axis angle, the pick lists, the temporary figures and the
    // snap engine use (SetViewContext); null: none given (the drawer falls back
    // to the current context).
    DrawContext* viewContext = nullptr;
    // The source of the pick radius (ApplyViewport); null: none.
    const SessionViewport* viewport = nullptr;
  };

  explicit DrawSession(const Setup& setup);
  ~DrawSession();
  DrawSession(const DrawSession&) = delete;
  DrawSession& operator=(const DrawSession&) = delete;

  // The injected parts (they outlive the session).
  EngineHost& host;
  ProgramSettings& settings;
  // Declared before the document, which uses it until its destructor ran.
  SessionAppHost appHost{*this};

  DocSettings docSettings;
  CDrawDoc doc{&docSettings};
  CommandEngine engine{doc, host, settings};
  SnapEngine snap{engine};
  // Draws with the program's display state (settings.display), as the
  // selection's pick lists highlight in it.
  EntityDrawer drawer{doc, &settings.display};
  // The status panes' texts (prompt, zoom, coordinates) and the listener
  // that turns the undo log's replay notices into redraws and re-picks.
  StatusFormat status{doc};
  UndoViewSync undoSync{doc};
  ViewMemory memory;
  // The grid's lattice: the layout of the document's grid record
  // (doc.m_Grid, the grid's one state) that the view draws and the grid
  // snap reads; gridCommands.SyncLattice() brings it up to date.
  tagGRID grid{};
  int gridDivisions = 1;
  // The grid commands over the record (in the document's map).
  GridCommands gridCommands{engine, grid, gridDivisions};
  // The snap and selection mode commands, the axis angle with the
  // document's angle system, and the selection (declared after the
  // document and the engine: it is destroyed first).
  SnapModeCommands snapCommands{snap};
  AxisAngleCommands axisCommands{engine};
  AxisAngleSystem angleSystem;
  DocSelection selection{doc, &engine};
  // The rubber band and previews of the running command on the view's
  // device; its read-outs go to the coordinate panes.
  DragDisplay drag{engine, &snap, &selection.temps};
  // The layer and layer-group state with its commands, and the attribute
  // engine with its commands (over the selection's pick lists with the
  // program's wiring).
  LayerState layers{doc, settings.currentAttrs};
  // Move, copy and delete of whole layers and groups (questions and
  // warnings through the host's message box).
  LayerOps layerOps{doc};
  // The split display's commands and step routines (tiles of layers,
  // groups or partial drawings) over the layer operations.
  SplitDisplayCommands split{engine, layerOps};
  AttributeEngine attributes{doc, layers, settings.attrCommands, settings.currentAttrs};
  PickListsAttrPicks attributePicks{selection.lists};
  // The line commands (their handlers are in the document's map with the
  // program's wiring; the command harness registers them itself).
  std::unique_ptr<LineCommands> lineCommands;
  // The shape commands (rectangles, regular polygons, triangles), wired as
  // the line commands.
  std::unique_ptr<ShapeCommands> shapeCommands;
  // The circle commands, wired as the line commands.
  std::unique_ptr<CircleCommands> circleCommands;
  // The ellipse commands, wired as the line commands.
  std::unique_ptr<EllipseCommands> ellipseCommands;
  // The arc commands, wired as the line commands; the view hands them each
  // mouse move (ArcCommands::TrackCursor).
  std::unique_ptr<ArcCommands> arcCommands;
  // The curve commands (splines, Bezier and sine curves), wired as the line
  // commands.
  std::unique_ptr<CurveCommands> curveCommands;
  // The point commands (points, division points, coordinate points and
  // lines), wired as the line commands.
  std::unique_ptr<PointCommands> pointCommands;
  // The offset and trace-offset commands, wired as the line commands.
  std::unique_ptr<OffsetCommands> offsetCommands;
  // The chamfer and round-corner commands, wired as the line commands.
  std::unique_ptr<CornerCommands> cornerCommands;
  // Explode to lines, curve to polyline and divide, wired as the line
  // commands.
  std::unique_ptr<ExplodeCommands> explodeCommands;
  // Cloud marks and the coordinate file, wired as the shape commands.
  std::unique_ptr<CloudCommands> cloudCommands;
  std::unique_ptr<CoordFileCommands> coordFileCommands;
  std::unique_ptr<TextFormatCommands> textFormatCommands;
  // The text command, the variable replacement and the area calculation.
  std::unique_ptr<TextPlaceCommands> textPlaceCommands;
  // The text layout's widths and frames, plugged into the document.
  std::unique_ptr<TextLayoutMetrics> textMetrics;
  // The text renderer, installed over the least renderer (program wiring).
  std::unique_ptr<AnnotationRenderer> annotationRenderer;
  // The envelope and the trim at an intersection, wired as the offsets.
  std::unique_ptr<TrimCommands> trimCommands;
  std::unique_ptr<InsideCutCommands> insideCutCommands;
  // Paper, scale and units, the change of paper and scale, the area copy;
  // the shell sets their dialogs and the clipboard.
  std::unique_ptr<PaperScaleCommands> paperScaleCommands;
  std::unique_ptr<PrintAreaCommands> printAreaCommands;
  // 正投影図 (orthographic DXF); the shell sets its dialog hooks.
  std::unique_ptr<OrthoCommands> orthoCommands;
  // The scanned-plan image commands; the shell sets their dialog hooks.
  std::unique_ptr<SxfImageCommands> sxfImageCommands;
  // Partial drawings and scale areas; the shell sets their dialog hooks.
  std::unique_ptr<SubfigCommands> subfigCommands;
  // The measuring commands; the shell shows their results.
  std::unique_ptr<MeasureCommands> measureCommands;
  // The hatch drawing commands and the closed-region hatch, wired as the
  // trims; the drag display draws their rubber band.
  std::unique_ptr<HatchCommands> hatchCommands;
  std::unique_ptr<FigurePatternCommands> figurePatternCommands;
  // Open part and Paste figures, wired as the trims.
  std::unique_ptr<PartPlaceCommands> partPlaceCommands;
  // "パラメトリックを開く": parametric part scripts, wired as the trims.
  std::unique_ptr<ParamCommands> paramCommands;
  // The linear dimension commands, wired as the trims.
  std::unique_ptr<DimCommands> dimCommands;
  // The text edit commands (文字編集, 文字移動, 文字揃え …), wired as the trims.
  std::unique_ptr<TextEditCommands> textEditCommands;
  // Extend, cut middle and trim both ends, wired as the trim commands.
  std::unique_ptr<ExtendCommands> extendCommands;
  // Delete, delete all and the cut by a rectangle, wired as the trims.
  std::unique_ptr<DeleteCommands> deleteCommands;
  // 参照表示 and 参照削除 of the check overlay (drawn by the drawer's
  // overlay hook, counted in the figure extents).
  std::unique_ptr<CheckOverlayCommands> checkOverlayCommands;
  // The commands of an entity's context menu (on the document's context
  // pick), wired as the trim commands; their layer, attribute, group and
  // axis-angle hooks go to this session's services.
  std::unique_ptr<ContextCommands> contextCommands;
  // The figure clean-up, wired as the trims.
  std::unique_ptr<CleanUpCommands> cleanupCommands;
  // Hatch draw order, cut-out, change, to lines and vertices, wired as the
  // trims; the order items act on the context pick.
  std::unique_ptr<HatchEditCommands> hatchEditCommands;
  // Leaders, balloons and arrows, radius and diameter dimensions, angular
  // and arc-length dimensions, wired as the trims; the view and the
  // harness hand each cursor move to AngleDimCommands::TrackCursor.
  std::unique_ptr<LeaderCommands> leaderCommands;
  std::unique_ptr<RadialDimCommands> radialDimCommands;
  std::unique_ptr<AngleDimCommands> angleDimCommands;
  // "寸法許容差" on picked texts, wired as the trims; the dimension
  // settings sheets and the leader and balloon dialogs (hooks from the shell).
  std::unique_ptr<DimToleranceCommands> dimToleranceCommands;
  std::unique_ptr<DimSettingsCommands> dimSettingsCommands;
  // Edits of dimension values and of dimension and extension lines; the
  // context menu's one-shots on a dimension go to them.
  std::unique_ptr<DimValueEditCommands> dimValueEditCommands;
  std::unique_ptr<DimLineEditCommands> dimLineEditCommands;
  // Exploding dimension figures (寸法図形を解く) and their attribute
  // dialogs (寸法図形の属性), wired as the trims; the rectangle cut and the
  // context menu's one-shots use them.
  std::unique_ptr<DimExplodeCommands> dimExplodeCommands;
  std::unique_ptr<DimAttrCommands> dimAttrCommands;
  // "点の設定": the marker size factors (into docSettings) and width.
  std::unique_ptr<PointSettingsCommands> pointSettings;
  // "ハッチングの設定" (the pattern dialog through its hook) and the
  // perspective hatch, wired as the trims.
  std::unique_ptr<HatchSettingsCommands> hatchSettings;
  std::unique_ptr<PerspectiveHatchCommands> perspectiveHatch;
  // The transform engine of the move, copy, stretch and align commands;
  // also the drag display's transform.
  std::unique_ptr<SelectionTransform> transform;
  // The stretch commands and figure memory and alignment, on the transform
  // engine; wired as the line commands.
  std::unique_ptr<StretchCommands> stretchCommands;
  std::unique_ptr<AlignCommands> alignCommands;
  // The move and copy commands over the transform engine, wired as the
  // line commands (the view hands them its Ctrl+arrow keys).
  std::unique_ptr<MoveCommands> moveCommands;
  // "部品を保存" and the copy file behind the rectangle copy, the figure
  // memory, the free copy and the outside cut, wired as the trims.
  std::unique_ptr<PartSaveCommands> partSaveCommands;
  // The fittings (plan, section, elevation from the option data) and the
  // line symbols, wired as the trims; the drag display draws their previews.
  std::unique_ptr<FittingCommands> fittingCommands;
  std::unique_ptr<LineSymbolCommands> lineSymbolCommands;
  // Plugs the copy file (partSaveCommands) into the move, align and
  // delete commands' copy-file hooks; the program wiring does it.
  void ConnectCopyFileHooks();
  // The paper commands' hooks into the view memory, the status panes and
  // the figure file (the program wiring
  // does it; a test may).
  void WirePaperScaleCommands();
  // The document's command map (the router's document target) and the
  // commands of the application's map that act on this session; the
  // application forwards the ids of AppCommandIds() to it.
  CommandMap docCommands;
  CommandMap appCommands;
  static const std::vector<unsigned>& AppCommandIds();
  // Dialog 579 over its state (1 closed with "閉じる", else 2); unset:
  // nothing changes.
  std::function<int(CSelmodeDlg&)> runSelectionFilter;
  // The offset dialog (template 497) near a point, preset with *dx, *dy:
  // IDOK (1) with the typed offset, else IDCANCEL (2).  Unset: the offset
  // mode leaves the point and keeps the offset typed last.
  std::function<int(const tagBPOINT& at, double* dx, double* dy)> runOffsetDialog;
  // The current text-format number and point marker the selection filter
  // takes for its individual-attribute modes (0 when unset).
  std::function<int()> currentTextFormat;
  std::function<int()> currentMarker;

  Wiring wiring() const { return m_wiring; }
  // The view's device for the entity drawer (null: none).
  void SetViewDevice(Device* device);
  // The view's drawing context for the entity drawer, the axis angle, the
  // pick lists' highlights, the temporary figures and the snap engine's
  // grid (null: none, nothing is drawn).
  void SetViewContext(DrawContext* dc);
  // Draws the grid's lattice on the view's device in the grid colour, or
  // over itself in the background colour (erase), under the drag
  // display's previews; without a view device the view is refreshed.
  void PaintGrid(bool erase);
  // The pick radius and the long-line length of the viewport into the
  // engine (nothing without a viewport).
  void SetViewport(const SessionViewport* viewport) { m_viewport = viewport; }
  void ApplyViewport();

  // The status bar's coordinate panes (X= and Y=) show a world point, as
  // the mouse moves over the view.
  static constexpr int kPaneCoordX = 110;
  static constexpr int kPaneCoordY = 111;
  void ShowCursorCoordinates(const tagBPOINT& world);
  // The coordinate panes in a read-out kind (StatusFormat::ShowCoordinates).
  void ShowCoordinatePanes(int kind, double a, double b);

  // The paper rectangle in world units of the document's paper and scale.
  tagBLINE PaperRect() const;
  // The figure extents; false for an empty drawing.
  bool FigureExtents(tagBLINE* out);

  // After a new or an opened drawing: no hidden-layer history, its write
  // group's write layer with that layer's attributes, colour by layer when
  // the drawing asks for it, its current colour, line type and width on
  // the application and the tool bar, the status panes and the layer bars.
  void SyncCurrentSettings();

  // The standard tool bar's attribute controls (the frame's hooks, which
  // outlive the session or are taken back with null first): the layer
  // state, the attribute engine and the session show the current colour,
  // line type and width on them.  Null (at first): no tool bar.
  void SetAttrToolBar(const AttrToolBarHooks* bar);
  const AttrToolBarHooks* AttrToolBar() const { return m_attrBar; }
  // The program's current colour (settings.currentAttrs) with that tool bar.
  AppAttributes CurrentAttrs() { return AppAttributes(settings.currentAttrs, m_attrBar); }

  // Asked before the drawing closes: false keeps it open.  Unset: it may
  // close.
  std::function<bool()> saveModified;
  bool SaveModified() const { return !saveModified || saveModified(); }

  // The application's two scale options set (value >= 0) or restored
  // (negative) for the drawing (IAppHost::SetScaleOptions).  Unset: they
  // stay as they are.
  std::function<void(int value)> setScaleOptions;

  // The program's default drawing template.  Unset or empty: none.
  std::function<std::filesystem::path()> defaultTemplate;

 private:
  // The layer state's and the attribute engine's hooks and commands.
  void WireLayers();
  // The context commands' hooks into the layers, the attributes and the
  // axis angle.
  void WireContextCommands();

  Wiring m_wiring;
  const SessionViewport* m_viewport = nullptr;
  Device* m_viewDevice = nullptr;
  DrawContext* m_viewDc = nullptr;
  const AttrToolBarHooks* m_attrBar = nullptr;
};

}  // namespace tv
