/*
 * Assembles one drawing session and connects its parts. The constructor builds the command objects
 * over one shared engine, snap and selection, fills their hooks with lambdas that lead back into
 * the session, and in program wiring registers them, so that a command id runs from the command
 * table to its object and back through the hooks to the document, the view and the panes. The
 * commands also meet in shared state: the drag fields, the settings and the current part.
 * Construction order matters wherever an object or a hook is handed on by reference or by copy.
 * The destructor detaches what was lent out.
 */
#include "cad/session/draw_session.h"

#include <algorithm>
#include <filesystem>

#include "cad/commands/subfig_commands.h"
#include "cad/commands/circle_commands.h"
#include "cad/commands/arc_commands.h"
#include "cad/commands/curve_commands.h"
#include "cad/commands/line_commands.h"
#include "cad/commands/point_commands.h"
#include "cad/commands/explode_commands.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/corner_commands.h"
#include "cad/commands/trim_commands.h"
#include "cad/commands/inside_cut_commands.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/commands/print_area_commands.h"
#include "cad/commands/ortho_commands.h"
#include "cad/commands/sxf_image_commands.h"
#include "cad/formats/sxf/sxf_image.h"
#include "cad/formats/template_file.h"
#include "cad/commands/measure_commands.h"
#include "cad/parts/part_place_commands.h"
#include "cad/parts/fit_commands.h"
#include "cad/parts/line_symbol_commands.h"
#include "cad/commands/dim_commands.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/check_overlay_commands.h"
#include "cad/annotation/dim_draw.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/line_types.h"
#include "cad/model/check_overlay.h"
#include "cad/commands/context_commands.h"
#include "cad/commands/cleanup_commands.h"
#include "cad/commands/point_settings.h"
#include "cad/annotation/angle_dim_commands.h"
#include "cad/annotation/dim_line_edit_commands.h"
#include "cad/annotation/dim_value_edit_commands.h"
#include "cad/annotation/dim_attr_commands.h"
#include "cad/annotation/dim_explode.h"
#include "cad/annotation/leader_commands.h"
#include "cad/annotation/dim_settings_dlgs.h"
#include "cad/annotation/dim_tolerance.h"
#include "cad/annotation/radial_dim_commands.h"
#include "cad/commands/cloud_commands.h"
#include "cad/commands/coord_file.h"
#include "cad/annotation/text_format_commands.h"
#include "cad/annotation/text_place_commands.h"
#include "cad/annotation/text_edit_commands.h"
#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_hooks.h"
#include "cad/annotation/dim_preview.h"
#include "cad/annotation/hatch_commands.h"
#include "cad/annotation/figure_pattern_commands.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_persp.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/annotation/hatch_edit_commands.h"
#include "cad/engine/hatch_region_hook.h"
#include "platform/cp932.h"
#include "cad/annotation/text_layout.h"
#include "cad/annotation/text_entry.h"
#include "cad/commands/shape_commands.h"
#include "cad/commands/ellipse_commands.h"
#include "cad/engine/line_types.h"
#include "cad/engine/number_input.h"
#include "cad/engine/view_paint.h"
#include "cad/commands/transform_engine.h"
#include "cad/res/res.h"
#include "cad/commands/stretch_commands.h"
#include "cad/commands/align_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/parts/part_save.h"
#include "cad/parts/figure_text.h"
#include "platform/temp_dir.h"
#include "cad/parts/param_commands.h"
#include "cad/layers/attr_current.h"
#include "cad/layers/attr_hooks.h"
#include "cad/layers/layer_name_attr.h"
#include "common/geometry/num.h"
#include "common/geometry/paper.h"

namespace tv {

namespace {

// The picked hatches turned into their pattern lines in the open undo step
// (solid fills and dot screens stay).
bool PickedHatchesToLines(CDrawDoc& doc, PickLists& lists) {
  // The indexes are gathered into a list of their own, so the conversion is given plain hatch
  // numbers and not the pick records. Entries without a kind or with a negative index are left
  // out; with no picks the list is empty.
  std::vector<int> picked;
  for (const auto& item : lists.hatches)
    if (item.kind > 0 && item.index >= 0) picked.push_back(item.index);
  bool newStep = false;
  return ConvertHatchesToLines(doc, picked, &newStep);
}

}  // namespace

// The hooks set here capture this, so the session has to stay at one address for its whole life.
// Several of them name command objects that are created further down; that works because the
// lambdas run later, when a command calls them, and not while they are being assigned.
DrawSession::DrawSession(const Setup& setup)
    : host(setup.host),
      settings(setup.settings),
      m_wiring(setup.wiring),
      m_viewport(setup.viewport) {
  // Without a configuration the document keeps the settings it was built with, and docSettings is
  // not filled from it here.
  if (const SessionConfig* config = setup.config) {
    // A new drawing takes the program's pen colours on its background.
    docSettings = doc.Settings();
    // Pen colours replace the start of the colour table only when the program has set them;
    // otherwise the document's own table stands. The table must be at least as long as penColours,
    // since the copy has no limit of its own.
    if (config->penColoursSet)
      std::copy(config->penColours.begin(), config->penColours.end(),
                docSettings.colorTable.begin());
    docSettings.backgroundColor = config->background;
    // The mask drops the top byte, so only the three colour bytes decide: 0xFF000000 counts as
    // black, 0x00010000 does not.
    docSettings.blackBackground = (config->background & 0xFFFFFF) == 0;
    docSettings.reverseColors = config->reverseColours;
    docSettings.keyPlanFollowsShown = config->keyPlanMode != 0;
    doc.SetSettings(&docSettings);
    doc.ResetDocumentState(false);
    // The paper is set after the reset, so the configured sheet stands whatever the reset puts
    // there.
    doc.m_nPaper = config->paperIndex;
    // The program's display colours, which the entity drawer and the pick
    // lists read from the settings.
    DisplayState& display = settings.display;
    // Erasing means drawing again in the background colour, so both fields have to get the same
    // value. PaintGrid and the annotation renderer's erase test read crErase.
    display.crErase = display.crBackground = config->background;
    display.crGrid = config->gridColour;
    display.crSelected = config->selected;
  }
  lineCommands = std::make_unique<LineCommands>(engine, snap, selection);
  shapeCommands = std::make_unique<ShapeCommands>(engine, snap, selection);
  pointCommands = std::make_unique<PointCommands>(engine, snap, selection);
  // The command writes straight into the drag display's fields through this borrowed pointer. The
  // same block is lent to several commands, so what one leaves there is seen by the next until it
  // is overwritten.
  shapeCommands->Hooks().dragFields = &drag.fields;
  circleCommands = std::make_unique<CircleCommands>(engine, snap, selection);
  circleCommands->Hooks().dragFields = &drag.fields;
  ellipseCommands = std::make_unique<EllipseCommands>(engine, snap, selection);
  ellipseCommands->Hooks().dragFields = &drag.fields;
  arcCommands = std::make_unique<ArcCommands>(engine, snap, selection);
  arcCommands->Hooks().dragFields = &drag.fields;
  curveCommands = std::make_unique<CurveCommands>(engine, snap, selection);
  offsetCommands = std::make_unique<OffsetCommands>(engine, snap, selection);
  cornerCommands = std::make_unique<CornerCommands>(engine, snap, selection);
  explodeCommands = std::make_unique<ExplodeCommands>(engine, snap, selection);
  cloudCommands = std::make_unique<CloudCommands>(engine, snap, selection);
  trimCommands = std::make_unique<TrimCommands>(engine, snap, selection);
  insideCutCommands = std::make_unique<InsideCutCommands>(engine, snap, selection);
  paperScaleCommands = std::make_unique<PaperScaleCommands>(engine, snap, selection);
  printAreaCommands = std::make_unique<PrintAreaCommands>(engine, snap, selection);
  // The print frame is stated as a box for the drag display. The angle is set to 0 explicitly
  // because the box is shared and the part commands may have left a turned one in it.
  printAreaCommands->Hooks().setFrame = [this](double w, double h, int anchor) {
    drag.fields.box.width = w;
    drag.fields.box.height = h;
    drag.fields.box.anchor = anchor;
    drag.fields.box.angle = 0;
  };
  orthoCommands = std::make_unique<OrthoCommands>(engine, snap, selection);
  sxfImageCommands = std::make_unique<SxfImageCommands>(engine, snap, selection);
  drawer.drawSxfImage = [](const tagSXFIMAGE& image, DrawContext* dc, FigColor c) {
    SxfImageDrawRecord(image, dc, c);
  };
  subfigCommands = std::make_unique<SubfigCommands>(engine, snap, selection);
  subfigCommands->Hooks().dragFields = &drag.fields;
  subfigCommands->Hooks().display = &settings.display;
  subfigCommands->Hooks().keepWriteLayer = [this] { return layers.options.keepWriteLayer; };
  // The call goes through the layers' hook, which WireLayers fills only at the end of
  // construction. Looking it up at call time picks up that later value, and the test covers the
  // time before it.
  subfigCommands->Hooks().updatePaperScalePanes = [this] {
    if (layers.hooks.updatePaperScalePanes) layers.hooks.updatePaperScalePanes();
  };
  measureCommands = std::make_unique<MeasureCommands>(engine, snap, selection);
  // The text origin chosen in the measure command lands in docSettings.textAlignCode, the same
  // field that the leader commands read through their textOrigin pointer. A change in one is
  // therefore seen by the other.
  measureCommands->Hooks().setTextAlign = [this](int code) { docSettings.textAlignCode = code; };
  hatchCommands = std::make_unique<HatchCommands>(engine, snap, selection);
  hatchCommands->Hooks().paperRect = [this] { return PaperRect(); };
  partPlaceCommands = std::make_unique<PartPlaceCommands>(engine, snap, selection);
  fittingCommands = std::make_unique<FittingCommands>(engine, snap, selection);
  lineSymbolCommands = std::make_unique<LineSymbolCommands>(engine, snap, selection);
  fittingCommands->Hooks().currentTextFormat = [this] {
    return currentTextFormat ? currentTextFormat() : 0;
  };
  // This copies the function object, so it has to follow the assignment above; before it, an empty
  // function would be copied. Replacing the fitting hook later does not change the one held here.
  lineSymbolCommands->Hooks().currentTextFormat = fittingCommands->Hooks().currentTextFormat;
  drag.drawFittingPreview = [this](DrawContext* dc, int mode, const tagBPOINT& p) {
    fittingCommands->DrawPreview(dc, mode, p);
    lineSymbolCommands->DrawPreview(dc, mode, p);
  };
  partPlaceCommands->Hooks().dragFields = &drag.fields;
  paramCommands = std::make_unique<ParamCommands>(engine, snap, selection);
  // "<CUT>" of a script: the rectangle cut with the placement angle lent
  // to the axis angle while the rectangle is made.
  paramCommands->Hooks().cutRect = [this](const tagBPOINT* c, double angle) {
    // The axis state is saved, changed for the length of one cut and put back, because the
    // rectangle cut takes its direction from the document's axis and has no angle argument.
    IAngleSystem& a = doc.Angles();
    const bool on = a.m_bAxisOn;
    const double axis = a.m_dAxisAngle;
    // A placement angle of 0 switches the axis off for the cut, even if the user has one set. In
    // the survey convention the sign is turned: 30 is lent as -30.
    a.m_bAxisOn = angle != 0;
    a.m_dAxisAngle = a.SurveyConvention() ? -angle : angle;
    int newStep = 1;
    // Of the outline, only the points 0 and 2 are passed on, so c must hold at least three points.
    deleteCommands->CutByRectangle(&newStep, false, c[0], c[2]);
    a.m_bAxisOn = on;
    a.m_dAxisAngle = axis;
  };
  paramCommands->Hooks().drawingArea = [this] { return PaperRect(); };
  figurePatternCommands = std::make_unique<FigurePatternCommands>(engine, snap, selection);
  {
    FigurePatternHooks& h = figurePatternCommands->Hooks();
    h.partFileExists = [this] { return PartFileExists(settings.part); };
    h.choosePartFile = [this] { return partPlaceCommands->ChoosePartFile(false); };
    h.showPlacement = [this] { return partPlaceCommands->LoadPartForPlacement(false); };
    h.patternAngle = [this] {
      return PartPlacer::UserAngleToDrawing(settings.part.PartAngle, selection.temps.Context());
    };
    // The drag figures of the part, in file coordinates, become the tile.
    h.loadFigure = [this](FigurePatternFigure* f) {
      // Loading the part puts its figures into the document's temporary lists, from which they are
      // copied below. The copies are appended to f, so the caller should pass an empty figure. A
      // part without lines and circles gives empty lists and still the result true.
      partPlaceCommands->LoadPartForPlacement(false);
      for (const tagBLINE& l : doc.m_TempLines) {
        tagFIGLINE rec{};
        // The temporary figures are bare geometry. Each copy gets a head filled by the document,
        // so that it becomes a complete figure record.
        doc.FillFigHead(&rec.head);
        rec.line = l;
        f->lines.push_back(rec);
      }
      for (const tagBCIRC& c : doc.m_TempCircles) {
        tagFIGCIRC rec{};
        doc.FillFigHead(&rec.head);
        rec.circ = c;
        f->circles.push_back(rec);
      }
      // The temporary lists belong to the drag display. They are emptied once the copies exist;
      // otherwise the part would stay there as a figure being dragged.
      selection.temps.ClearTempFigures();
      const PartNamedPoints& n = partPlaceCommands->Placer().NamedPoints;
      f->xMin = n.A;
      f->xMax = n.B;
      f->yMin = n.C;
      f->yMax = n.D;
      f->xFactor = settings.part.PartXFactor;
      f->yFactor = settings.part.PartYFactor;
      return true;
    };
  }
  dimCommands = std::make_unique<DimCommands>(engine, snap, selection);
  dimCommands->Hooks().readSettings = [this](DimBuildSettings& s) {
    s = DimBuildSettingsFromConfig(settings.dim);
  };
  textEditCommands = std::make_unique<TextEditCommands>(engine, snap, selection);
  textEditCommands->Hooks().dragFields = &drag.fields;
  extendCommands = std::make_unique<ExtendCommands>(engine, snap, selection);
  deleteCommands = std::make_unique<DeleteCommands>(engine, snap, selection);
  checkOverlayCommands = std::make_unique<CheckOverlayCommands>(engine, snap, selection);
  {
    CheckOverlayHooks& oh = checkOverlayCommands->Hooks();
    oh.display = &settings.display;
    oh.refreshView = [this] { host.RefreshView(); };
    oh.drawOverlay = [this] {
      // Each successful begin has its end: when the drawer gives no device, the overlay is skipped
      // but the host's EndViewDraw still runs. When the host refuses the drawing, nothing was
      // begun and nothing has to be ended.
      if (!host.BeginViewDraw()) return;
      if (Device* d = drawer.BeginViewDraw(false)) {
        drawer.DrawCheckOverlay(true, drawer.Context());
        drawer.EndViewDraw(d);
      }
      host.EndViewDraw();
    };
    // "すべて削除" takes the overlay with it.
    deleteCommands->Hooks().clearReferenceOverlay = [this] {
      if (checkOverlayCommands->ClearOverlay()) host.RefreshView();
    };
    // The overlay over the drawing: arrow lines and polylines, circles and
    // texts in the overlay colour.
    drawer.drawCheckOverlayItems = [this](CDrawDoc& d, DrawContext* dc, FigColor colour) {
      const CheckOverlay* o = d.m_File.overlay.get();
      if (!o) return;
      // A configured width of 0 or less is raised to 1, so overlay lines are drawn at least one
      // unit wide.
      const int pen = std::max(1, settings.display.nOverlayPenWidth);
      // The arrow ends are packed into two bits: 1 for the start, 2 for the end, so a line with
      // both arrows passes 3 and a plain one 0. The polylines below use the same code and are
      // skipped when they have fewer than two points.
      for (const OverlayLine& l : o->lines)
        OverlayArrowLineDraw(l.line, (l.startArrow ? 1 : 0) | (l.endArrow ? 2 : 0), l.width, pen,
                             colour, dc, settings.dim);
      for (const OverlayPolyline& p : o->polylines)
        if (p.points.size() >= 2)
          OverlayArrowPolylineDraw(p.points.data(), static_cast<int>(p.points.size()),
                                   (p.startArrow ? 1 : 0) | (p.endArrow ? 2 : 0), p.width, pen,
                                   colour, dc, settings.dim);
      // The circle call gets neither the overlay colour nor the pen width, so it draws with what
      // is selected in dc at that moment.
      for (const OverlayCircle& c : o->circles) DcDrawArc(&c.circ, dc);
      for (const OverlayText& t : o->texts) {
        if (!t.text) continue;
        const tagTEXTATTR a = OverlayTextAttr(t);
        GetAnnotationDraw().TextDraw(&a, &o->textFormat, colour, dc);
      }
    };
  }
  // The cut makes parts that cross its border groups through "部品をグループ化".
  deleteCommands->Hooks().groupPickedParts = [this] {
    attributes.Apply(attributePicks, ID_GROUP_PARTS, false);
    return true;
  };
  contextCommands = std::make_unique<ContextCommands>(engine, snap, selection);
  contextCommands->Hooks().dragFields = &drag.fields;
  cleanupCommands = std::make_unique<CleanUpCommands>(engine, snap, selection);
  hatchEditCommands = std::make_unique<HatchEditCommands>(engine, snap, selection);
  hatchEditCommands->Hooks().dragFields = &drag.fields;
  hatchEditCommands->Hooks().contextHatch = [this] {
    // Answers with the hatch index only when the figure under the cursor is a hatch; -1 stands for
    // any other kind.
    const ContextPick& p = contextCommands->CurrentContextPick();
    return p.kind == FIG_HATCH ? p.index : -1;
  };
  leaderCommands = std::make_unique<LeaderCommands>(engine, snap, selection);
  leaderCommands->LeaderHooks().textOrigin = &docSettings.textAlignCode;
  radialDimCommands = std::make_unique<RadialDimCommands>(engine, snap, selection);
  angleDimCommands = std::make_unique<AngleDimCommands>(engine, snap, selection);
  // The dimension commands' rubber figures follow the cursor.
  drag.drawCommandPreview = [this](DrawContext* dc, const tagBPOINT& p) {
    // The scale area under the cursor decides the working scale.
    subfigCommands->TrackScaleArea(p);
    DimPreview pv;
    // The first command that has a preview wins, so at most one dimension figure is drawn for a
    // cursor position. The last two pointers are tested because those objects are created after
    // this hook is set; the first three already exist. The hatch preview below is drawn whatever
    // the outcome.
    if (dimCommands->PreviewAt(p, &pv) || angleDimCommands->PreviewAt(p, &pv) ||
        radialDimCommands->PreviewAt(p, &pv) ||
        (dimValueEditCommands && dimValueEditCommands->PreviewAt(p, &pv)) ||
        (dimLineEditCommands && dimLineEditCommands->PreviewAt(p, &pv)))
      DimPreviewDraw(pv, dc);
    hatchCommands->DrawPreview(dc, p);
  };
  dimToleranceCommands = std::make_unique<DimToleranceCommands>(engine, snap, selection);
  dimSettingsCommands = std::make_unique<DimSettingsCommands>(engine);
  dimValueEditCommands = std::make_unique<DimValueEditCommands>(engine, snap, selection);
  dimLineEditCommands = std::make_unique<DimLineEditCommands>(engine, snap, selection);
  dimValueEditCommands->dragFields = &drag.fields;
  dimLineEditCommands->dragFields = &drag.fields;
  dimExplodeCommands = std::make_unique<DimExplodeCommands>(engine, snap, selection);
  dimAttrCommands = std::make_unique<DimAttrCommands>(engine, snap, selection);
  // The rectangle cut dissolves the dimension figures crossing its border.
  deleteCommands->Hooks().explodePickedDimensions = [this] {
    return dimExplodeCommands->ExplodePicked();
  };
  // ... and turns the hatches crossing it into their pattern lines.
  deleteCommands->Hooks().convertPickedHatchesToLines = [this] {
    return PickedHatchesToLines(doc, selection.lists);
  };
  pointSettings = std::make_unique<PointSettingsCommands>(docSettings, settings.options);
  hatchSettings = std::make_unique<HatchSettingsCommands>(engine);
  perspectiveHatch = std::make_unique<PerspectiveHatchCommands>(engine, snap, selection);
  coordFileCommands = std::make_unique<CoordFileCommands>(engine, snap, selection);
  textFormatCommands = std::make_unique<TextFormatCommands>(doc);
  // The metrics object reads the session's text settings through a pointer, and the document gets
  // a plain pointer to the metrics. The session stays the owner, which is why the destructor takes
  // the pointer back from the document.
  textMetrics = std::make_unique<TextLayoutMetrics>(&settings.text);
  doc.SetTextMetrics(textMetrics.get());
  textFormatCommands->Hooks().recomputeWidths = [this] { TextRecomputeAllWidths(doc); };
  textPlaceCommands = std::make_unique<TextPlaceCommands>(engine, snap, selection, &docSettings);
  textPlaceCommands->Hooks().applyCurrentAttributes = [this](int kind, int index) {
    // The two integers change places: the hook is called with kind first, the attribute method
    // takes the index first. The compiler can't catch a mix-up, since both are int. The same turn
    // is made in WireContextCommands.
    attributes.ApplyCurrentAttributesTo(index, kind);
  };
  textPlaceCommands->Hooks().setPreviewBox = [this](const DragPreviewBox& b) { drag.fields.box = b; };
  // A command's end frees the text typed for it.
  engine.Hooks().textFreePending = [this] { TextFreePending(engine.State().pendingText); };
  // The transform has to exist before the stretch, align and move commands, which are built with a
  // reference to it. The selection's temporary figures use the same object, so previews and the
  // final change are computed by one engine.
  transform = std::make_unique<SelectionTransform>(doc, selection.lists, settings.dim);
  transform->SetTextSettings(&settings.text);
  transform->SetStretchMarks(&selection.stretch);
  selection.temps.SetTransformEngine(transform.get());
  stretchCommands = std::make_unique<StretchCommands>(engine, snap, selection, *transform);
  alignCommands = std::make_unique<AlignCommands>(engine, snap, selection, *transform);
  moveCommands = std::make_unique<MoveCommands>(engine, snap, selection, *transform);
  moveCommands->Hooks().dragFields = &drag.fields;
  partSaveCommands = std::make_unique<PartSaveCommands>(engine, snap, selection);
  {
    PartSaveHooks& p = partSaveCommands->Hooks();
    p.groupPickedParts = [this] {
      attributes.Apply(attributePicks, ID_GROUP_PARTS, false);
      return true;
    };
    p.explodePickedDimensions = [this] { return dimExplodeCommands->ExplodePicked(); };
    p.convertPickedHatchesToLines = [this] { return PickedHatchesToLines(doc, selection.lists); };
    // The path is read at the moment a copy is written, so a changed setting takes effect at once.
    // The paper scale commands swap this hook for a short time to send the output to a temporary
    // file.
    p.copyFilePath = [this] { return settings.part.CopyFilePath; };
    p.copyFileWritten = [this] { partPlaceCommands->Placer().KeepFileLinks = 1; };
    p.setDragSize = [this](double width, double height, double angle) {
      drag.fields.box.width = width;
      drag.fields.box.height = height;
      drag.fields.box.angle = angle;
    };
    p.partSaved = [this](const std::string& path, const std::string& title,
                         const std::string& comment) {
      // A part that has just been saved becomes the current part file, so the next placement
      // starts from it. Its path and title go to the part settings, its comment to the placer.
      SetPartFile(settings.part, kPartFileText, path, title);
      partPlaceCommands->Placer().Comment = comment;
    };
  }
  // The grid is read here, after the configuration block has reset the document, so that it
  // matches the state the session starts with.
  gridCommands.LoadFromDocument();
  angleSystem.Attach(&axisCommands);
  selection.lists.SetDisplayState(&settings.display);
  doc.SetAppHost(&appHost);

  annotationRenderer = std::make_unique<AnnotationRenderer>(doc);
  // Markers are drawn at the width of "点の設定".
  annotationRenderer->markerWidth = [this] { return pointSettings->Width(); };
  // Only a program session installs the process-wide hooks (dimension transform, annotation
  // drawing, hatch region test) and registers most of its commands. In the other wiring the
  // objects exist with the hooks set above, but commands have to be registered by whoever needs
  // them.
  if (m_wiring == Wiring::Program) {
    // Moved, turned and scaled dimensions keep their heads, values and
    // value positions.
    AcquireDimensionXformHooks();
    doc.SetPainter(&drawer);
    SetAnnotationDraw(annotationRenderer.get());
    annotationRenderer->isEraseColour = [this](FigColor c) {
      return c == settings.display.crErase;
    };
    // A hatch family the fill leaves out (pitch too fine, too many lines)
    // is said in the message pane; the drawing goes on without it.
    annotationRenderer->hatchWarning = [this](const std::string&) {
      // The renderer's own message is ignored for this fixed one. The text is converted to CP932
      // on first use and kept, since the pane takes the byte string and the warning can come with
      // each redraw.
      static const std::string text =
          cw::Utf8ToCp932("ハッチングの線が多すぎるため、一部を省略しました");
      host.SetMessagePaneText(text);
    };
    annotationRenderer->frameCrossShown = [this] {
      return snap.modes.nSnapMode == kSnapTextPoint;
    };
    snapCommands.textPointModeChanged = [this] { host.RefreshView(); };
    // Hatches are picked by the region engine's point location; the test
    // keeps no state, so it stays installed for every drawing.
    SetHatchRegionTest(HatchRegionLocate);
    // Entities drawn while a rubber band or the cross cursor is on screen
    // take it off first: inverting it again later over changed pixels
    // would leave traces (a replaced line showing its old other part).
    drawer.eraseRubberBand = [this] { drag.EraseDragDisplay(); };
    snap.Attach();
    // No draw context is known yet, so the lattice is attached with a null one. SetViewContext
    // repeats the call with the real context.
    snap.UseGridLattice(&grid, nullptr);
    // Large drawings are snapped through the document's spatial index.
    snap.Hooks().changeCounter = [this] { return doc.ChangeCounter(); };
    // The axis angle and the selection plug into the document and the engine.
    doc.SetAngleSystem(&angleSystem);
    selection.Attach();
    // A view redraw draws the picked entities' highlights and the pending
    // snap mark again over the drawing.
    drawer.redrawPickHighlights = [this](DrawContext* dc) {
      // The highlights are drawn into the context of the running redraw when one is given, else
      // into the selection's own. The own context is put back afterwards, because later marks are
      // drawn through it.
      DrawContext* own = selection.lists.Context();
      if (dc) selection.lists.SetContext(dc);
      selection.lists.RedrawPickHighlights();
      selection.lists.SetContext(own);
    };
    selection.lists.Hooks().snapMarker = [this](tagBPOINT* pt, int* kind) {
      return snap.PendingMark(pt, kind);
    };
    // A snap mark (the first point of the two-click modes, the offset's
    // base point) drawn into the view; erasing it invalidates its rectangle.
    snap.Hooks().pickMark = [this](const tagBPOINT& pt, int kind, bool draw) {
      if (!draw) {
        selection.lists.DrawPickMark(pt, false, kind);
        return;
      }
      if (!host.BeginViewDraw()) return;
      selection.lists.DrawPickMark(pt, true, kind);
      host.EndViewDraw();
    };
    // The offset of the offset mode; without a dialog nothing is asked:
    // the point stays and so does the offset typed last (a Cancel would
    // clear it).
    snap.Hooks().offsetDialog = [this](const tagBPOINT& at, double* dx, double* dy) {
      if (!runOffsetDialog) return 0;
      // The dialog works on copies. Only the result 1 writes them back, so values changed in a
      // dialog that was then left otherwise do not reach the snap; the caller still gets the
      // result code.
      double x = *dx, y = *dy;
      const int r = runOffsetDialog(at, &x, &y);
      if (r == 1) {
        *dx = x;
        *dy = y;
      }
      return r;
    };
    // The grid snap shows a hidden grid; it is available with a grid pitch.
    snapCommands.gridAvailable = [this] {
      // A grid that is already shown is enough. A hidden one needs both pitches above zero: 10 by
      // 10 can be switched on, 10 by 0 can't.
      return grid.shown != 0 || (grid.xPitch > 0 && grid.yPitch > 0);
    };
    snapCommands.showGrid = [this] {
      if (doc.m_Grid.shown) return;
      doc.m_Grid.shown = 1;
      gridCommands.SyncLattice();
      PaintGrid(false);
    };
    // An axis angle taken by its dialog goes to the angle history.
    axisCommands.Hooks().addAngleHistory = [](const std::string& text) {
      // Only text that parses as an angle enters the history; anything else is dropped without a
      // message.
      double a = 0;
      if (NumParseAngle(text.c_str(), &a) > 0) AddAngleHistory(a);
    };
    gridCommands.RegisterStep();
    lineCommands->Register(docCommands);
    lineCommands->Hooks().drawingArea = [this] { return PaperRect(); };
    shapeCommands->Register(docCommands);
    circleCommands->Register(docCommands);
    ellipseCommands->Register(docCommands);
    arcCommands->Register(docCommands);
    curveCommands->Register(docCommands);
    pointCommands->Register(docCommands);
    // New points take the points' own colour and layer.
    pointCommands->Hooks().applyPointAttributes = [this](int i) {
      ApplyPointKindAttrs(attributes, doc, i);
    };
    offsetCommands->Register(docCommands);
    cornerCommands->Register(docCommands);
    explodeCommands->Register(docCommands);
    cloudCommands->Register(docCommands);
    trimCommands->Register(docCommands);
    insideCutCommands->Register(docCommands);
    orthoCommands->Register(docCommands);
    // The plan reference line starts where a continuous line would.
    orthoCommands->Hooks().snapVertex = [this](tagBPOINT* p, int* kind) {
      // The arrays have one element because only slot 0 is asked for. The kind starts at -1 for
      // "nothing found" and is turned into 0 for the caller, so a negative kind does not leave
      // this hook.
      int kinds[1] = {-1}, indexes[1] = {-1};
      tagBPOINT v[1]{};
      lineCommands->SnapPolylineVertex(0, kinds, indexes, v);
      *p = v[0];
      *kind = kinds[0] < 0 ? 0 : kinds[0];
    };
    sxfImageCommands->Register(docCommands);
    subfigCommands->Register(docCommands);
    measureCommands->Register(docCommands);
    hatchCommands->Register(docCommands);
    partPlaceCommands->Register(docCommands);
    paramCommands->Register(docCommands);
    fittingCommands->Register(docCommands);
    lineSymbolCommands->Register(docCommands);
    figurePatternCommands->Register(docCommands);
    dimCommands->Register(docCommands);
    textEditCommands->Register(docCommands);
    extendCommands->Register(docCommands);
    deleteCommands->Register(docCommands);
    checkOverlayCommands->Register(docCommands);
    stretchCommands->Register(docCommands);
    alignCommands->Register(docCommands);
    contextCommands->Register(docCommands);
    cleanupCommands->Register(docCommands);
    hatchEditCommands->Register(docCommands);
    leaderCommands->Register(docCommands);
    radialDimCommands->Register(docCommands);
    angleDimCommands->Register(docCommands);
    dimToleranceCommands->Register(docCommands);
    dimSettingsCommands->Register(docCommands);
    dimValueEditCommands->Register(docCommands);
    dimLineEditCommands->Register(docCommands);
    dimExplodeCommands->Register(docCommands);
    dimAttrCommands->Register(docCommands);
    pointSettings->Register(docCommands);
    hatchSettings->Register(docCommands);
    perspectiveHatch->Register(docCommands);
    moveCommands->Register(docCommands);
    partSaveCommands->Register(docCommands);
    // This needs the part save, move, align and delete objects, all of which exist by now.
    // WirePaperScaleCommands below likewise relies on the part save and part place commands.
    ConnectCopyFileHooks();
    paperScaleCommands->Register(docCommands);
    WirePaperScaleCommands();
    printAreaCommands->Register(docCommands);
    coordFileCommands->Register(docCommands);
    textFormatCommands->Register(docCommands);
    textPlaceCommands->Register(docCommands);
    // A point the angle point made takes the points' own colour and layer.
    lineCommands->Hooks().applyPointAttributes = [this](int i) {
      ApplyPointKindAttrs(attributes, doc, i);
    };
    // The axis-angle commands also install the axis angle's step routine.
    axisCommands.Register(docCommands);
    axisCommands.Hooks().updatePaperScalePanes = [this] { status.UpdatePaperScalePanes(); };
  }
  drag.showCoordinates = [this](int kind, double a, double b) { ShowCoordinatePanes(kind, a, b); };
  // The device is set before the context, and both setters pass it on to every object that draws.
  // A session without a view context skips the second call and can be given one later; until then
  // PaintGrid falls back to a full refresh.
  SetViewDevice(setup.viewDevice);
  if (setup.viewContext) SetViewContext(setup.viewContext);
  selection.Register(docCommands);
  // The grid commands: a change repaints the view; the snap mode they
  // switch is the snap commands'.
  GridHooks& gh = gridCommands.Hooks();
  gh.redraw = [this] { host.RefreshView(); };
  // A change of a shown grid takes it off in the background colour and
  // draws it anew: the rest of the picture stays.
  gh.eraseGrid = [this] { PaintGrid(true); };
  gh.drawGrid = [this] { PaintGrid(false); };
  gh.layout = [this](tagGRID* g, const tagBLINE* rect) {
    // Without a view context the grid record is left as it is. With a rectangle the grid is laid
    // out in it, without one for the whole view.
    if (!m_viewDc) return;
    if (rect) GridLayoutInRect(rect, m_viewDc, g);
    else GridLayout(g, m_viewDc);
  };
  // The grid angle's line: the line (or polyline segment) at the point,
  // held as the only picked line.
  gh.pickLine = [this](const tagBPOINT& at, tagBLINE* line) {
    // Anything but a line under the point is refused before the old pick is touched. Then earlier
    // picked lines are released first, so that exactly the new one is held and highlighted;
    // releaseLine is the counterpart that clears it.
    int kind = 0;
    const int index = engine.PickEntity(at, 2, &kind);
    if (index < 0 || kind != FIG_LINE) return false;
    if (!host.BeginViewDraw()) return false;
    selection.lists.ClearPickedLines(true);
    selection.lists.PickLine(index, line);
    host.EndViewDraw();
    return true;
  };
  gh.releaseLine = [this] {
    if (!host.BeginViewDraw()) return;
    selection.lists.ClearPickedLines(true);
    host.EndViewDraw();
  };
  gh.snapMode = [this] { return settings.snap.nSnapMode; };
  gh.setSnapMode = [this](int mode) { snapCommands.OnCommand(mode); };
  gh.message = [this](const std::string& t) { host.SetMessagePaneText(t); };
  gh.displayScale = [this] { return doc.m_dCurScale; };
  gh.paperSize = [this](double* w, double* h) {
    tagBLINE r{};
    // The size is the difference of the sheet rectangle's corners, so it does not depend on where
    // the rectangle starts.
    PaperGetSize(doc.m_nPaper, &r);
    *w = r.p2.x - r.p1.x;
    *h = r.p2.y - r.p1.y;
  };
  gh.lastPickMark = [this](tagBPOINT* pt) {
    if (selection.lists.marks.empty()) return false;
    *pt = selection.lists.marks.back().pt;
    return true;
  };
  gridCommands.Register(docCommands);
  // Both wiring methods run in either wiring and come after all commands are created, because they
  // go straight to the command objects.
  WireLayers();
  WireContextCommands();
  // Undo and redo of the document's log; the listener redraws what they
  // change, into the view's backing store, which is shown at once (not at
  // the next mouse move).
  docCommands.On(ID_EDIT_UNDO, [this] {
    doc.OnEditUndo();
    host.FlushView();
  });
  docCommands.OnUpdate(ID_EDIT_UNDO, [this](CmdUI& ui) { ui.Enable(doc.OnUpdateEditUndo()); });
  docCommands.On(ID_EDIT_REDO, [this] {
    doc.OnEditRedo();
    host.FlushView();
  });
  docCommands.OnUpdate(ID_EDIT_REDO, [this](CmdUI& ui) { ui.Enable(doc.OnUpdateEditRedo()); });

  // The application's snap, selection-mode and selection-filter commands.
  SelectionSettings& sel = settings.selection;
  // These commands go into the application's table, not the document's. The handlers hold a
  // reference to settings.selection, which lives as long as the session. An id added here also
  // belongs in AppCommandIds, which lists them separately.
  snapCommands.Register(appCommands);
  appCommands.On(kCmdSelectTextOnly, [&sel] { OnSelectTextOnly(sel); });
  appCommands.On(kCmdSelectCurrentColour, [&sel] { OnSelectCurrentColourOnly(sel); });
  appCommands.On(kCmdAllFigures, [&sel] { OnAllFigures(sel); });
  appCommands.OnUpdate(kCmdAllFigures,
                       [&sel](CmdUI& ui) { ui.SetCheck(OnUpdateAllFigures(sel) ? 1 : 0); });
  appCommands.On(kCmdAddMode, [&sel] { OnAddMode(sel); });
  appCommands.OnUpdate(kCmdAddMode,
                       [&sel](CmdUI& ui) { ui.SetCheck(OnUpdateAddMode(sel) ? 1 : 0); });
  appCommands.On(kCmdSelectionFilter, [this] {
    // With no dialog installed the answer is 2, the same code the coordinate dialog hook gives
    // without its dialog.
    OnSelectionFilter(settings.selection, [this](CSelmodeDlg& d) {
      return runSelectionFilter ? runSelectionFilter(d) : 2;
    });
  });
  // Runs last, when the engine and all commands exist, and copies the pick radius and the long
  // line length from the viewport.
  ApplyViewport();
}

// Connects the layer model and the layer operations to the host and the status panes, then
// registers the layer, split display and attribute commands. The hooks are filled before the
// registration, so a command can't run with them unset.
void DrawSession::WireLayers() {
  LayerHooks& lh = layers.hooks;
  lh.showWriteLayer = [this](int layer) { status.ShowWriteLayer(layer); };
  lh.updatePaperScalePanes = [this] { status.UpdatePaperScalePanes(); };
  lh.clearMessagePane = [this] { host.SetMessagePaneText(std::string()); };
  lh.redrawHighlights = [this] {
    if (!host.BeginViewDraw()) return;
    selection.lists.RedrawPickHighlights();
    host.EndViewDraw();
  };
  lh.refreshView = [this] { host.RefreshView(); };
  lh.ctrlDown = [this] { return host.IsKeyDown(kKeyControl); };
  lh.beep = [this] { host.Beep(); };
  lh.statusWarn = [this](int id) { host.StatusWarn(id); };
  lh.splitDisplayOn = [this] { return host.IsSplitDisplayOn(); };
  lh.findNameAttribute = [this](int layer) {
    return settings.layerNameAttrs.FindForLayer(doc, layer);
  };
  LayerOpHooks& oh = layerOps.hooks;
  constexpr unsigned kYesNoWarning = 0x04 | 0x30;  // MB_YESNO | MB_ICONEXCLAMATION
  constexpr int kYes = 6;
  // The first argument of the hook is ignored and the box always shows the same buttons and icon,
  // 0x04 | 0x30 = 0x34. Only the answer 6 counts as yes; any other result, such as No, gives
  // false.
  oh.ask = [this](unsigned, const std::string& text) {
    return host.MessageBox(text, kYesNoWarning) == kYes;
  };
  oh.warn = [this](unsigned, const std::string& text) { host.MessageBox(text, 0x30); };
  oh.refreshView = [this] { host.RefreshView(); };
  oh.showWriteLayer = [this](int layer) { status.ShowWriteLayer(layer); };
  layers.Register(docCommands, engine);
  split.Register(docCommands);
  // "削除" of the split display's menu goes to its running step routine.
  if (deleteCommands)
    deleteCommands->Hooks().splitDisplayStep = [this](int event) { split.RunStep(event); };
  // In the other wiring the pick source is not set here, so a test can supply its own.
  if (m_wiring == Wiring::Program) attributes.picks = [this] { return &attributePicks; };
  // The clearing below must stay after the three registrations. In the reverse order the
  // registrations would put their step routines back over the cleared places.
  attributes.Register(docCommands, engine);
  // Headless, the step routines stay placeholders as every other command's
  // do; a test registers the routines it drives.
  if (m_wiring != Wiring::Program)
    for (StepId id : {StepId::HideLayer, StepId::EraseLayer, StepId::GetLayerAndAttributes,
                      StepId::ChangeLayerAndAttributes, StepId::Group, StepId::GroupParts,
                      StepId::ExplodeParts, StepId::ExplodeGroups,
                      StepId::PartialDrawingAttributes, StepId::GroupName,
                      StepId::LayerSplitDisplay, StepId::LayerGroupSplitDisplay,
                      StepId::PartialDrawingSplitDisplay})
      engine.Steps().Clear(id);
}

// Lets the move, align and delete commands write and read the copy file through the part save
// commands, so that there is one writer and one file path for all of them.
void DrawSession::ConnectCopyFileHooks() {
  // The lambdas capture this reference by reference, which binds them to the PartSaveCommands
  // object itself and not to the local name, so they stay valid after the method returns. The
  // object must not be replaced while these hooks are in use.
  PartSaveCommands& parts = *partSaveCommands;
  moveCommands->Hooks().writeCopyFile = [&parts](const tagBPOINT& o) {
    return parts.WriteCopyFile(o);
  };
  moveCommands->Hooks().writeRectCopyFile = [&parts](const tagBPOINT& a, const tagBPOINT& b,
                                                     const tagBPOINT& o) {
    return parts.WriteRectCopyFile(a, b, o);
  };
  alignCommands->Hooks().writeCopyFile = [&parts](const tagBPOINT& o) {
    return parts.WriteCopyFile(o);
  };
  // No scale factors are given here, so the cut goes out without them. The paper scale commands
  // call the same method with factors in that place.
  deleteCommands->Hooks().copyRectToFigureFile = [&parts](const tagBPOINT outline[5], bool all) {
    return parts.CopyRectToFigureFile(outline, all, nullptr, std::nullopt, false);
  };
  deleteCommands->Hooks().replaceFiguresFromCopyFile = [&parts] {
    return parts.ReplaceFiguresFromCopyFile();
  };
}

void DrawSession::WireContextCommands() {
  ContextCommandHooks& k = contextCommands->Hooks();
  // One context pick: the extend and cut-middle entries act on it too.
  k.contextPicked = [this](int kind, int index, const tagBPOINT& p) {
    // Both commands are told about each context pick. For a figure that is not a text the text
    // commands get -1, so that a text from an earlier pick can't be edited by mistake.
    extendCommands->SetContextFigure(kind, index, p);
    textEditCommands->SetContextText(kind == FIG_TEXT ? index : -1);
  };
  // The text entries on the text under the cursor: edit it in its entry
  // dialog, or move or copy it inside the running command.
  k.textCommand = [this](int command) {
    // Does nothing unless the figure under the cursor is a text. Command 32917 edits it directly;
    // for the others the text is handed over first, because the nested move (32923) and copy
    // (33095) take it from there.
    const ContextPick& p = contextCommands->CurrentContextPick();
    if (p.kind != FIG_TEXT) return;
    if (command == 32917) {
      textEditCommands->EditOneText(p.index, true);
    } else {
      textEditCommands->SetContextText(p.index);
      if (command == 32923) textEditCommands->OnMoveTextNested();
      else if (command == 33095) textEditCommands->OnCopyTextNested();
    }
  };
  // The one-shot dimension edits on the dimension under the cursor.
  k.dimensionCommand = [this](int command) {
    const ContextPick& p = contextCommands->CurrentContextPick();
    // The value edits are asked first and report whether the command was theirs. Only when they
    // decline is it offered to the line edits, so an entry is handled once.
    if (dimValueEditCommands->RunOneShot(command, p.kind, p.index, p.point)) return;
    dimLineEditCommands->RunOneShot(command, p.kind, p.index, p.point);
  };
  k.applyCurrentAttributes = [this](int kind, int index) {
    attributes.ApplyCurrentAttributesTo(index, kind);
  };
  // The entity's colour, pen and text settings become the current ones;
  // the layer is left to the take-layer part.
  k.takeAttributes = [this](int kind, int index) {
    // The kind and index must name an existing entity. Its short head is enough for the colour;
    // the longer one is needed for line type and width.
    tagFIGHEADS* h = doc.GetFigAt(index, kind);
    // Points, texts and solid hatches have no pen to take. The test also guards the cast below,
    // which is valid only for figures that carry the full head.
    const bool hasPen = kind != FIG_POINT && kind != FIG_TEXT &&
                        !(kind == FIG_HATCH && doc.m_Hatches.At(index).pattern == HATCH_SOLID);
    if (hasPen) {
      const auto* full = static_cast<const tagFIGHEAD*>(h);
      // The colour place holds -1 here because this call is only about the pen; the last call of
      // the hook does the reverse and passes the colour with -1 for type and width.
      SetCurrentAttributes(doc, CurrentAttrs(), -1, full->lineType, full->lineWidth, true);
    }
    if (kind == FIG_TEXT) {
      const tagFIGTEXT& t = doc.m_Texts.At(index);
      if (attributes.setCurrentTextFormat) attributes.setCurrentTextFormat(t.attr.format);
      if (attributes.setCurrentTextAngle) attributes.setCurrentTextAngle(t.attr.angle);
    }
    if (attributes.refreshOptionBar) attributes.refreshOptionBar();
    SetCurrentAttributes(doc, CurrentAttrs(), h->color, -1, -1, true);
  };
  k.setWriteLayer = [this](int layer) {
    // The layer number runs through all groups, 16 to each: 35 is group 35 / 16 = 2 and layer 35 %
    // 16 = 3. The group's own note of its write layer is updated first, then the document's
    // current one, which is made visible so that new figures can be seen.
    doc.m_LayerGroups[layer / 16].writeLayer = static_cast<std::uint8_t>(layer % 16);
    layers.SetWriteLayer(-1, layer);
    layers.EnsureWriteLayerVisible();
    if (layers.bar) {
      layers.bar->RefreshGroupButtons(doc);
      layers.bar->RefreshLayerButtons(doc);
    }
  };
  k.setWriteGroup = [this](int group) {
    // Here the group is given and the layer place holds -1, the reverse of the call in
    // setWriteLayer. Only the group buttons are refreshed.
    layers.SetWriteLayer(group, -1);
    if (layers.bar) layers.bar->RefreshGroupButtons(doc);
  };
  k.setCurrentColour = [this](int colour) { attributes.SetCurrentColor(colour); };
  k.pushHiddenLayer = [this](int layer) { layers.PushHiddenLayerHistory(layer); };
  k.refreshLayerButtons = [this] {
    if (layers.bar) layers.bar->RefreshLayerButtons(doc);
  };
  k.applyGroupCommand = [this](std::vector<std::pair<int, int>>& items, int command) {
    // The listed figures take the place of the usual picks, so a group command acts on them
    // without changing what the user has selected in attributePicks.
    VectorAttrPicks picks(items);
    attributes.Apply(picks, command, true);
  };
  // The explode and attribute one-shots on the figure under the cursor;
  // other dimension entries go on to the hook set before.
  k.dimensionCommand = [this, next = k.dimensionCommand](int command) {
    // The hook set earlier in this method was copied into next when this one was created, so the
    // first assignment must stay above. Calling k.dimensionCommand here instead would call this
    // same lambda without end.
    const ContextPick& p = contextCommands->CurrentContextPick();
    if (command == 33366) dimExplodeCommands->ExplodeFigureNow(p.kind, p.index);
    else if (command == 33353) dimAttrCommands->EditFigureNow(p.kind, p.index);
    else if (next) next(command);
  };
  k.setAxisFromLine = [this](const tagBLINE& line, const tagBPOINT& click) {
    // The line comes back turned according to the click, and its first point serves twice: as the
    // new origin if that option is on, and as the point the grid passes through if the other one
    // is. A null pointer tells ApplyAxisAngle that the grid has no such point.
    tagBLINE oriented{};
    const double a = axisCommands.SetAxisFromLine(line, click, &oriented);
    const AxisLineSettings& options = settings.axisLine;
    if (options.bAxisLineToOrigin) {
      if (axisCommands.Hooks().setFreeOrigin) axisCommands.Hooks().setFreeOrigin(oriented.p1);
      else doc.m_Origin = oriented.p1;
    }
    axisCommands.ApplyAxisAngle(options.bAxisLineToGridPass ? &oriented.p1 : nullptr, a, false);
  };
}

// Runs before the members are destroyed and takes back the plain pointers lent to the drawer, the
// document and the process-wide places. A pointer lent in the constructor needs its counterpart
// here.
DrawSession::~DrawSession() {
  drawer.SetViewDevice(nullptr);
  doc.SetTextMetrics(nullptr);
  // The annotation drawing is process-wide, so it is cleared only if it is still this session's
  // renderer. A session created later may have installed its own, which has to stay.
  if (&GetAnnotationDraw() == annotationRenderer.get()) SetAnnotationDraw(nullptr);
  doc.SetAppHost(nullptr);
  // Mirrors the program part of the constructor. The dimension hooks are released only by a
  // session that acquired them, so the calls stay in pairs.
  if (m_wiring == Wiring::Program) {
    ReleaseDimensionXformHooks();
    doc.SetAngleSystem(nullptr);
    doc.SetPainter(nullptr);
  }
}

// The resource table is asked first, and an id without text falls through to the base class. The
// view is copied into a string for the caller.
std::string SessionAppHost::LoadString(unsigned id) const {
  const std::string_view s = res::StringCp932(id);
  return s.empty() ? IAppHost::LoadString(id) : std::string(s);
}

void SessionAppHost::SetScaleOptions(CDrawDoc&, int value) {
  if (m_session.setScaleOptions) m_session.setScaleOptions(value);
}

bool SessionAppHost::IsAltKeyDown() const { return m_session.host.IsKeyDown(kKeyAlt); }

// The document asks for a step routine by name and the session's engine runs it. The document
// argument is unused, since a session has one document.
void SessionAppHost::RunStepRoutine(CDrawDoc&, std::string_view routine, int event) {
  m_session.engine.RunStepByName(routine, event);
}

// The mouse capture is released before the suspended command is taken up again, so the command
// does not resume under a capture that someone else set.
void SessionAppHost::RestoreSuspendedCommand(CDrawDoc&) {
  m_session.host.ReleaseCapture();
  m_session.engine.SuspendCommand(false);
}

const std::vector<unsigned>& DrawSession::AppCommandIds() {
  static const std::vector<unsigned> ids = [] {
    // The list is built once, at the first call, and the same vector is returned afterwards. It
    // joins the ids of the snap modes with the five selection commands.
    std::vector<unsigned> v;
    int n = 0;
    const int* snapIds = SnapModeCommands::CommandIds(&n);
    for (int i = 0; i < n; ++i) v.push_back(static_cast<unsigned>(snapIds[i]));
    for (int id : {kCmdSelectTextOnly, kCmdSelectCurrentColour, kCmdAllFigures, kCmdAddMode,
                   kCmdSelectionFilter})
      v.push_back(static_cast<unsigned>(id));
    return v;
  }();
  return ids;
}

// Draws the grid alone over the existing picture. Erasing draws the same grid in the erase colour,
// so it has to happen while the grid still has the values it was drawn with; after a change the
// old lines would not be hit. Without a context or device the whole view is refreshed instead.
void DrawSession::PaintGrid(bool erase) {
  if (!m_viewDc || !m_viewDevice) {
    host.RefreshView();
    return;
  }
  if (!host.BeginViewDraw()) return;
  // The previews come off while the grid is drawn under them.
  drag.OnPictureRedrawn();
  // When the context can't be pushed the drawing is skipped, but the calls after this block still
  // run, so the previews and the host's view drawing are closed properly.
  if (DcPushDC(m_viewDc, m_viewDevice)) {
    DcSetCopyMode(m_viewDc);
    const GridOptions& o = gridCommands.options;
    // The draw mode belongs to the shared context. It is set from the display option (1 stays 1,
    // any other value gives 0) and put back after drawing, before the context is popped.
    const int mode = m_viewDc->marks.gridDrawMode;
    m_viewDc->marks.gridDrawMode = o.display == 1 ? 1 : 0;
    DcSelectThinPen(m_viewDc, erase ? settings.display.crErase : settings.display.crGrid);
    DrawGrid(m_viewDc, grid, gridDivisions, o.onlyWhenZoomed != 0, memory.IsViewSmallerThanPaper(),
             host.IsSplitDisplayOn(), true);
    m_viewDc->marks.gridDrawMode = mode;
    DcResetPens(m_viewDc, 0);
    DcPopDC(m_viewDc);
  }
  // Second half of the pair around the grid drawing: the previews taken off before are dealt with
  // again now that the picture under them has changed.
  drag.OnPictureRedrawn();
  host.EndViewDraw();
}

void DrawSession::SetViewDevice(Device* device) {
  m_viewDevice = device;
  drawer.SetViewDevice(device);
  drag.SetDevice(device);
}

// Gives one context to every object that draws or measures in the view. A new object that keeps a
// context must be added here, or it would go on using the old one after a change.
void DrawSession::SetViewContext(DrawContext* dc) {
  m_viewDc = dc;
  drawer.SetContext(dc);
  axisCommands.SetContext(dc);
  selection.lists.SetContext(dc);
  selection.temps.SetContext(dc);
  drag.SetContext(dc);
  snap.SetContext(dc);
  if (m_wiring == Wiring::Program) snap.UseGridLattice(&grid, dc);
}

void DrawSession::ApplyViewport() {
  // The values are copied, not linked, so this has to be called again whenever the viewport's
  // scale changes. Without a viewport the engine keeps its own values.
  if (!m_viewport) return;
  engine.snapRadius = m_viewport->PickRadius();
  engine.longLineLength = m_viewport->LongLineLength();
}

void DrawSession::ShowCursorCoordinates(const tagBPOINT& world) {
  // The drag display's read-out stays.
  if (drag.ReadoutShown()) return;
  ShowCoordinatePanes(1, world.x, world.y);
}

void DrawSession::ShowCoordinatePanes(int kind, double a, double b) {
  // The status object is updated first and then asked for the pane texts, so its state is right
  // even without a status bar. A pane for which it returns no text keeps what it shows.
  status.ShowCoordinates(kind, a, b);
  IStatusBar* bar = doc.StatusBar();
  if (!bar) return;
  if (auto t = status.OnUpdateCoordPane1()) bar->SetPaneTextById(kPaneCoordX, *t);
  if (auto t = status.OnUpdateCoordPane2()) bar->SetPaneTextById(kPaneCoordY, *t);
}

// Drawing coordinates are paper millimetres (a length typed at 1:100 is
// divided by 100 before it reaches the drawing), so the paper frame is the
// sheet's own size at every scale.
tagBLINE DrawSession::PaperRect() const { return DocPaperRect(doc); }

// Finds the rectangle around all figures and a shown check overlay. With neither of them the
// result is false and out is left untouched.
bool DrawSession::FigureExtents(tagBLINE* out) {
  doc.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  // An empty drawing is recognised by a maximum below the minimum. Equal values are accepted, so a
  // single point or a level line still gives a valid rectangle.
  bool any = doc.m_ExtMax.x >= doc.m_ExtMin.x && doc.m_ExtMax.y >= doc.m_ExtMin.y;
  if (any) {
    out->p1 = doc.m_ExtMin;
    out->p2 = doc.m_ExtMax;
  }
  // A shown check overlay counts with the drawing.
  const CheckOverlay* o = doc.m_File.overlay.get();
  if (o && o->Count() > 0 && settings.display.bShowCheckOverlay) {
    // Without figures the overlay's box is taken whole, since out holds nothing to compare with.
    // Otherwise the two are joined: figures from x = 0 to 100 and an overlay from -20 to 50 give
    // -20 to 100.
    if (!any) {
      out->p1 = o->extMin;
      out->p2 = o->extMax;
      any = true;
    }
    out->p1.x = std::min(out->p1.x, o->extMin.x);
    out->p1.y = std::min(out->p1.y, o->extMin.y);
    out->p2.x = std::max(out->p2.x, o->extMax.x);
    out->p2.y = std::max(out->p2.y, o->extMax.y);
  }
  return any;
}

void DrawSession::SyncCurrentSettings() {
  layers.PushHiddenLayerHistory(-1);
  layers.TakeGroupWriteLayer();
  // The layer is read only after the group's write layer has been taken over, since that step can
  // change it; everything below works with this number.
  const int layer = doc.m_nCurLayer;
  // A layer-name attribute of the write layer gives its attributes; else,
  // in the colour correspondence, the layer's number gives the colour.
  layers.ApplyWriteLayerAttributes(false, layer);
  // The double remainder keeps the result from 0 to 15 for negative numbers too: layer 35 gives 3,
  // and -1 gives -1 + 16 = 15.
  if (layers.colorMode != 0) doc.m_nCurColor = ((layer % 16) + 16) % 16;
  // Passes the document's own values through the common setter, after the layer rules above may
  // have changed them, so that whatever hangs on that setter follows.
  SetCurrentAttributes(doc, CurrentAttrs(), doc.m_nCurColor, doc.m_nCurLineType, doc.m_nCurWidth,
                       true);
  status.ShowWriteLayer(layer);
  status.UpdatePaperScalePanes();
  layers.RefreshLayerDisplay(true);
}

// The same borrowed pointer is kept in three places, so it must be changed through this method and
// has to outlive its use there.
void DrawSession::SetAttrToolBar(const AttrToolBarHooks* bar) {
  m_attrBar = bar;
  layers.attrBar = bar;
  attributes.attrBar = bar;
}

void DrawSession::WirePaperScaleCommands() {
  PaperScaleHooks& k = paperScaleCommands->Hooks();
  // The view memory and the snap each hold a copy of the paper rectangle. Both need the new one,
  // or zooming and snapping would go on with the old sheet.
  k.paperChanged = [this] {
    const tagBLINE paper = PaperRect();
    memory.SetPaper(paper);
    snap.SetPaperRect(paper);
  };
  k.updatePanes = [this] {
    status.UpdatePaperScalePanes();
    if (layers.bar) layers.bar->RefreshGroupButtons(doc);
  };
  k.refreshView = [this] { host.RefreshView(); };
  k.viewWindow = [this] {
    const ViewWindow& v = memory.view;
    return std::array<double, 4>{v.x1, v.y1, v.x2, v.y2};
  };
  k.runCoordDialog = [this](const tagBPOINT& near, double* x, double* y) {
    return runOffsetDialog ? runOffsetDialog(near, x, y) : 2;
  };
  // The area goes to a file of the process's private temporary folder,
  // written by the copy file's writer; its conversions are taken back.
  k.writeAreaFile = [this](const tagBPOINT outline[5], const std::array<double, 4>& factors,
                           std::string* path) {
    cw::TempDir* dir = cw::ProcessTempDir();
    if (!dir) return false;
    const std::filesystem::path file = dir->CreateUniqueFile("scale-", ".pt");
    if (file.empty()) return false;
    PartSaveHooks& p = partSaveCommands->Hooks();
    // The part writer asks this hook for its target, so it is pointed at the temporary file for
    // one call. The replacement refers to the local variable file and must be taken out again
    // before the method returns, on success and on failure.
    const auto keep = p.copyFilePath;
    p.copyFilePath = [&file] { return file.string(); };
    // Writing the area can turn hatches and dimensions into lines in the drawing itself. The undo
    // counter is noted so that exactly those steps can be taken back: from 12 to 14 means two undo
    // steps. CanUndo ends the loop if the log runs out first.
    const int mark = doc.UndoStepCounter();
    const bool wasModified = doc.IsModified();
    const bool ok = partSaveCommands->CopyRectToFigureFile(outline, true, nullptr, factors, false);
    while (doc.UndoStepCounter() > mark && doc.CanUndo()) doc.UndoStep(false);
    doc.TrimUndoLog();
    // The drawing ends up as it was before, so its modified flag is put back too; otherwise
    // writing a temporary file would make it look edited.
    doc.SetModifiedFlag(wasModified);
    p.copyFilePath = keep;
    // A failed write leaves no file behind and no path for the caller. The error code form of
    // remove is used so that a file that can't be deleted does not throw.
    if (!ok) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
      return false;
    }
    *path = file.string();
    return true;
  };
  // Read back at the drawing's new scale (the file names the old one),
  // centred on the paper, with the figures' own layers and links.
  k.readAreaFile = [this](const std::string& path, const tagBPOINT& centre, bool defaultTexts) {
    // Only when asked for, and only if the template exists, are the text styles thrown away and
    // read anew; without a template the present ones stay. The early return below comes before any
    // placement setting is changed, so it has nothing to restore.
    if (defaultTexts) {
      // The text styles start again from the default template's "[text]".
      const std::filesystem::path templ = defaultTemplate ? defaultTemplate() : std::filesystem::path();
      std::error_code ec;
      if (!templ.empty() && std::filesystem::exists(templ, ec)) {
        doc.FreeTextFormats();
        TemplateProgram program;
        ReadTemplate(doc, templ, "[text]", program);
        if (!doc.EnsureStandardTextFormats()) return false;
      }
    }
    // Dimension values are recomputed at the current scale while the
    // figures come back.
    DimSettings& dims = settings.dim;
    const int dimScale = dims.Scale;
    dims.Scale = 0;
    // A small guard puts the dimension scale back when the lambda is left, by whatever way. The
    // settings are copied into the read options while the value is 0, so the reader works with
    // that.
    struct Restore {
      DimSettings& d;
      int v;
      ~Restore() { d.Scale = v; }
    } restoreDimScale{dims, dimScale};
    PartPlacer& pl = partPlaceCommands->Placer();
    PartSavedFactors savedFactors;
    // Called with 1 it keeps the current placement factors and with 0, after reading, it puts them
    // back, so the user's next part placement is not affected by this one.
    PartSavePlacementFactors(settings.part, 1, savedFactors);
    // Text sizes come as the file has them (its writer applied the factor).
    const int scaleTexts = settings.part.PartScaleTexts;
    settings.part.PartScaleTexts = 0;
    // The area has to come back the way it lies, so a rotation left from an earlier placement is
    // cleared. The rotation, the flag and the origin are set before the placement object is built
    // from the placer.
    pl.ResetPlacementRotation();
    pl.changingPaper = true;
    pl.origin = centre;
    PartFigurePlacement place(pl, doc, doc.m_dCurScale);
    FigureReadOptions o;
    o.dim = settings.dim;
    o.mode = FIGTEXT_READ_JOIN;
    o.placement = &place;
    o.keepFileLinks = true;
    o.layerMode = 3;
    // The group members are updated once before and once after the reading, around the whole batch
    // of new figures.
    selection.UpdateGroupMembers(false);
    const FigureReadResult r = ReadFigureText(path, doc, o);
    selection.UpdateGroupMembers(true);
    pl.changingPaper = false;
    settings.part.PartScaleTexts = scaleTexts;
    PartSavePlacementFactors(settings.part, 0, savedFactors);
    std::error_code ec;
    // The temporary file has served its purpose once it is read and is deleted whatever the
    // result. An error in deleting is ignored.
    std::filesystem::remove(path, ec);
    // Opening the file is not enough: a file that was not read completely is reported as a failure
    // as well.
    return r.opened && r.complete;
  };
}

}  // namespace tv
