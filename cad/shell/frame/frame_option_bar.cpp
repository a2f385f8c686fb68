// The main frame's option bar: the model, its strip in the rebar under the
// tool bars, and the wiring to the drawing's command engine.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <vector>

#include "cad/annotation/hatch_commands.h"
#include "cad/annotation/text_place_commands.h"
#include "cad/annotation/angle_dim_commands.h"
#include "cad/annotation/dim_line_edit_commands.h"
#include "cad/annotation/dim_value_edit_commands.h"
#include "cad/annotation/dim_explode.h"
#include "cad/annotation/leader_commands.h"
#include "cad/annotation/hatch_edit_commands.h"
#include "cad/annotation/radial_dim_commands.h"
#include "cad/commands/arc_commands.h"
#include "cad/commands/cloud_commands.h"
#include "cad/commands/coord_file.h"
#include "cad/commands/line_commands.h"
#include "cad/commands/line_options.h"
#include "cad/commands/move_commands.h"
#include "cad/commands/circle_commands.h"
#include "cad/commands/curve_commands.h"
#include "cad/commands/explode_commands.h"
#include "cad/commands/point_commands.h"
#include "cad/commands/point_options.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/corner_commands.h"
#include "cad/commands/trim_commands.h"
#include "cad/commands/inside_cut_commands.h"
#include "cad/commands/subfig_commands.h"
#include "cad/commands/measure_commands.h"
#include "cad/model/meas_format.h"
#include "cad/shell/dialogs/inquiry_dlg.h"
#include "cad/commands/dim_commands.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/stretch_commands.h"
#include "cad/commands/align_commands.h"
#include "cad/commands/cleanup_commands.h"
#include "cad/commands/shape_commands.h"
#include "cad/commands/shape_options.h"
#include "cad/commands/ellipse_commands.h"
#include "cad/annotation/text_edit_commands.h"
#include "cad/engine/number_input.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_lists.h"
#include "cad/layers/attr_hooks.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/drag_line_dlg.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/dialogs/position_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/figure_pattern_wiring.h"
#include "cad/shell/frame/dxf_wiring.h"
#include "cad/shell/frame/export_wiring.h"
#include "cad/shell/frame/picture_wiring.h"
#include "cad/shell/frame/jwc_wiring.h"
#include "cad/shell/frame/jww_wiring.h"
#include "cad/shell/frame/pdf_wiring.h"
#include "cad/shell/frame/sxf_wiring.h"
#include "cad/shell/frame/part_place_wiring.h"
#include "cad/shell/frame/param_wiring.h"
#include "cad/shell/frame/ortho_wiring.h"
#include "cad/shell/frame/sxf_image_wiring.h"
#include "cad/shell/frame/fit_wiring.h"
#include "cad/shell/frame/paper_wiring.h"
#include "cad/shell/frame/picture_export_wiring.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/option_bar.h"
#include "platform/cp932.h"

namespace tv {

void CMainFrame::CreateOptionBar() {
  optionModel_ = std::make_unique<OptionBarModel>(app_.Settings().program.options);
  OptionBarModel& m = *optionModel_;
  m.hooks.postCommand = [this](int id) { app_.PostCommand(static_cast<unsigned>(id)); };
  m.hooks.sendCommand = [this](int id) { app_.SendCommand(static_cast<unsigned>(id)); };
  m.hooks.sendToView = [this](int id) { app_.SendCommand(static_cast<unsigned>(id)); };
  m.hooks.focusView = [this] {
    if (drawView_) drawView_->setFocus();
  };
  m.hooks.numberInput = [](const std::string& text) -> std::optional<std::string> {
    g_KeypadText = text;
    if (RunNumericKeypad() != 1) return std::nullopt;
    return g_KeypadText;
  };
  m.hooks.pitchDialog = [this](double pitch,
                               double angle) -> std::optional<std::pair<double, double>> {
    CDragLineDlg dlg(pitch, angle, this);
    // 689's OK: the least drag length for the drawing's drags, kept at once.
    dlg.dragAngleMode = app_.Settings().values.displays.Min_Length;
    dlg.setDragAngleMode = [this](int mode) {
      app_.Settings().values.displays.Min_Length = mode;
      if (optionModel_->drag) SetDragAngleMode(*optionModel_->drag, mode);
      app_.Settings().LoadSaveSettings(kGroupGeneral);
    };
    // Right edge on the button's right edge, top on its bottom.
    if (QWidget* b = optionStrip_ ? optionStrip_->Control(kIdcPitchButton) : nullptr) {
      dlg.adjustSize();
      const QPoint corner = b->mapToGlobal(QPoint(b->width(), b->height()));
      dlg.move(corner.x() - dlg.width(), corner.y());
    }
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair(dlg.m_dPitch, dlg.m_dAngle);
  };
  m.hooks.positionDialog = [this](int id, int index) -> std::optional<int> {
    std::unique_ptr<CPositionPalette> d;
    if (id == 1527) d = std::make_unique<COrgposDlg>(index, this);
    else if (id == 1427) d = std::make_unique<COrgpartDlg>(index < 0 ? 4 : index, index < 0, this);
    else d = std::make_unique<CTextAlignDlg>(index, this);
    // Under the button the choice rewrites (1388, 1528) or the button itself.
    const int under = id == 1527 ? 1388 : id == 1427 ? 1528 : id;
    if (QWidget* b = optionStrip_ ? optionStrip_->Control(under) : nullptr) {
      const QPoint at = b->mapToGlobal(QPoint(0, b->height()));
      d->m_Anchor.set = true;
      d->m_Anchor.left = at.x();
      d->m_Anchor.top = at.y();
      d->m_Anchor.flag = 0x2800;
    }
    if (d->exec() != QDialog::Accepted) return std::nullopt;
    return d->m_nIndex;
  };
  m.hooks.cloudDialog = [this](double chord,
                               double height) -> std::optional<std::pair<double, double>> {
    CCloudDlg d(chord, height, this);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return std::pair(d.m_dChord, d.m_dHeight);
  };
  m.hooks.statusTip = [this](const std::string& t) {
    SetMessagePaneText(QString::fromStdString(cw::Cp932ToUtf8(t)));
  };
  // "－水平線" and "｜垂直線" choose the horizontal/vertical line's kind.
  // The line commands' settings follow every read-back of the bar.
  m.hooks.readOptionValues = [this, next = m.hooks.readOptionValues](unsigned command) {
    TakeLineOptions(optionModel_->values, optionModel_->values, [this](int id) {
      const OptionControl* c = optionModel_->Find(id);
      return c ? (c->checked ? 1 : 0) : -1;
    });
    if (next) next(command);
  };
  m.hooks.subsystem = [this, next = m.hooks.subsystem](int id) {
    if (id == 1440 || id == 1441) {
      optionModel_->values.nHvLineDirection = id - 1440;
      return;
    }
    if (next) next(id);
  };
  // A frame furnished on its first show makes the strip then, from what
  // the model holds by that time.
  if (furnished_) MakeOptionStrip();
  WatchOptionControls();
  const std::string title;
  m.BuildOptionBar(kStripIdle, 0, 0, &title);
}

void CMainFrame::MakeOptionStrip() {
  // The strip takes the model's notices before those watching it already.
  optionStrip_ = new CKoDialogBar(*optionModel_, reBar_);
  reBar_->addWidget(optionStrip_);
}

void CMainFrame::WatchOptionControls() {
  OptionBarModel& m = *optionModel_;
  // The check boxes and radio buttons of the attribute commands' strips
  // edit the layers code's settings.
  m.onControlChanged = [this, strip = std::move(m.onControlChanged)](int id) {
    if (strip) strip(id);
    if (const OptionControl* c = optionModel_->Find(id))
      AttrSettingsFromControl(optionModel_->CurrentStrip(), id, c->checked,
                              app_.Settings().program.attrCommands);
  };
}

void CMainFrame::WireOptionBar(CDrawView* view) {
  OptionBarModel& m = *optionModel_;
  CommandEngine& engine = view->Session().engine;
  ProgramSettings& program = view->Session().settings;
  m.drag = &engine.State().dragConstraints;
  SetDragAngleMode(*m.drag, app_.Settings().values.displays.Min_Length);
  ViewEngineHost& host = view->Host();
  m.hooks.textFormats = [v = QPointer<CDrawView>(view)] {
    return v ? DocumentTextFormats(v->Doc()) : std::vector<TextFormatEntry>(DOC_TEXTFORMAT_SLOTS);
  };
  m.hooks.traceModeChanged = [&engine](bool on) { engine.bTraceMode = on; };
  // A new placement while 文字移動 or 文字コピー holds a text takes effect at once.
  m.hooks.textMoveMethodChanged = [v = QPointer<CDrawView>(view)](int) {
    if (v) v->Session().textEditCommands->RefreshMoveCopyText();
  };
  m.hooks.setSnapMode = [this](int mode) { app_.SendCommand(static_cast<unsigned>(mode)); };
  // The text command's origin and line spacing on the bar are the drawing's
  // text defaults from the moment they change.
  m.onControlChanged = [v = QPointer<CDrawView>(view),
                        prev = std::move(m.onControlChanged)](int id) {
    if (prev) prev(id);
    if (v) v->Session().textPlaceCommands->OnOptionsChanged();
    if (v && v->Session().circleCommands) v->Session().circleCommands->OnOptionsChanged();
    if (v && v->Session().shapeCommands) v->Session().shapeCommands->OnOptionsChanged();
    // The rubber band shows the changed option (a circle's anchor cycled by
    // its key) at once while the pointer rests on the drawing.
    if (v && v->Canvas() && v->Canvas()->underMouse()) v->RefreshDragPreview();
  };
  host.buildOptionBar = [this, &engine, &program](int strip, std::intptr_t lo, std::intptr_t hi,
                                                  const std::string* text) {
    optionModel_->command = engine.nCommand > 2 ? static_cast<unsigned>(engine.nCommand) : 0;
    optionModel_->commandFamily = engine.nCommandFamily;
    optionModel_->values.bTraceMode = engine.bTraceMode ? 1 : 0;
    const int shown = strip != 0 ? strip : optionModel_->CurrentStrip();
    // The value edits' bar shows the program's anchor and end distance.
    if (shown == 672) optionModel_->values.nDimValueAnchor = program.dimValueEdit.anchor;
    if (shown == 690) optionModel_->values.valueEndDistance = program.dim.Length_T;
    if (shown >= kAttrStripGroup && shown <= kAttrStripChange)
      AttrSettingsToOptionValues(program.attrCommands, optionModel_->values);
    optionModel_->BuildOptionBar(strip, lo, hi, text);
  };
  host.readOptionBar = [this](int command) {
    optionModel_->ReadValues(static_cast<unsigned>(command));
    // The line commands' settings follow the bar.
    TakeLineOptions(optionModel_->values, optionModel_->values, [this](int id) {
      const OptionControl* c = optionModel_->Find(id);
      return c ? (c->checked ? 1 : 0) : -1;
    });
  };
  view->Session().lineCommands->Hooks().takeOptions = [this, &engine] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeLineOptions(optionModel_->values, optionModel_->values, [this](int id) {
      const OptionControl* c = optionModel_->Find(id);
      return c ? (c->checked ? 1 : 0) : -1;
    });
  };
  // The shape commands read the bar as the line commands do.
  view->Session().shapeCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    auto checkState = [this](int id) {
      const OptionControl* c = optionModel_->Find(id);
      return c ? (c->checked ? 1 : 0) : -1;
    };
    TakeLineOptions(optionModel_->values, optionModel_->values, checkState);
    TakeShapeOptions(program.shape, optionModel_->values, checkState);
  };
  // The circle, ellipse, arc and curve commands' settings are the bar's
  // own values: reading the bar is all they need.
  auto readBar = [this, &engine] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
  };
  view->Session().circleCommands->Hooks().takeOptions = readBar;
  view->Session().ellipseCommands->Hooks().takeOptions = readBar;
  view->Session().arcCommands->Hooks().takeOptions = readBar;
  view->Session().curveCommands->Hooks().takeOptions = readBar;
  // The point commands too; the modify-point angle is read from its field.
  view->Session().pointCommands->Hooks().takeOptions = [this, &engine] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeLineOptions(optionModel_->values, optionModel_->values, [this](int id) {
      const OptionControl* c = optionModel_->Find(id);
      return c ? (c->checked ? 1 : 0) : -1;
    });
    if (engine.nCommand == ID_MODIFY_POINT && optionModel_->Find(kIdcOptHatchAngle)) {
      double& angle = engine.Settings().optionCommands.PointAngle;
      angle = OptionReadBack(*optionModel_, optionModel_->yFirst).ReadOptionHatchAngle(-90, angle);
    }
  };
  // The offset commands read the bar's left/right pair.
  view->Session().offsetCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeOffsetOptions(program.edit, optionModel_->values);
  };
  // The chamfer and round corner read their strip's values.
  view->Session().cornerCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeCornerOptions(program.corner, optionModel_->values);
  };
  view->Session().cornerCommands->Hooks().takeModes = [this, &program] {
    program.corner.ChamferMethod = optionModel_->values.chamferMethod;
    program.corner.CornerChangeFirst = optionModel_->values.bCornerChangeFirst;
  };
  // The envelope reads its line-type choice.
  view->Session().trimCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeEnvelopeOptions(program.edit, optionModel_->values);
  };
  // The scale-area commands read their mode (add, move, resize, delete).
  view->Session().subfigCommands->Hooks().takeOptions = readBar;
  // Open part and Paste figures: the part controls of strips 516 and 524.
  InstallPartPlaceWiring(view, m, readBar, this, app_.Folders().copyBufferPath);
  // The figure patterns: angle, factor and part name of strip 682.
  InstallFigurePatternWiring(view, m, readBar);
  // "パラメトリックを開く": file button, angle and variables of strip 518.
  InstallParamWiring(view, m, readBar, this, app_);
  // 正投影図: the DXF3 settings, its dialogs and the DXF-only save dialog.
  InstallOrthoWiring(view, m, readBar, this, app_);
  // SXF画像: the TIFF dialogs, the attribute dialog and the ".tif" drop.
  InstallSxfImageWiring(view, readBar, this, Input());
  // Pictures: insert (also dropped files), scale, object information.
  InstallPictureWiring(view, this, Input(), app_);
  // Jw_cad: the arrows of converted drawings and the ".jws" part reader.
  InstallJwwWiring(view, [this] { return app_.Settings().values.displays.Wide_Base; },
                   app_.Settings().formats);
  // DXF: the settings before each open, the layer arrangement after it.
  InstallDxfWiring(view, app_.Settings().profile(), app_.Ui(), app_.Settings().conversion,
                   app_.Settings().formats);
  // The DXF writer: hatch pattern lines and texts cut into runs.
  InstallExportWiring(app_.Settings().formats);
  // SXF: the reader's settings, faces, arrowheads and log.
  InstallSxfWiring(app_.Profile(), app_.Settings().conversion, app_.Settings().formats,
                   app_.Settings().program.dim);
  // PDF: the "PDF" settings, text runs, solids' dots and the ".pdf" row.
  InstallPdfWiring(app_.Settings());
  // The older Jw_cad files and the viewer file: settings, dimensions, ".jwk".
  InstallJwcWiring(view, app_.Profile(), app_.Settings().conversion, app_.Settings().formats);
  // The fittings and line symbols: strips 538, 540, 553, 554, 556 and 710.
  InstallFitWiring(view, m, this);
  // Extend and cut middle read the extension length and the cut-middle mode.
  view->Session().extendCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeExtendOptions(program.edit, optionModel_->values);
  };
  // The cut reads its side (内側/外側) and "全図形を対象".
  view->Session().deleteCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    program.edit.CutOutside = optionModel_->values.nCutSide == 1 ? 1 : 0;
    program.edit.CutAllFigures = optionModel_->values.bCutAllFigures ? 1 : 0;
  };
  // "線分化" runs the curve to polyline conversion when the bar says so.
  view->Session().explodeCommands->Hooks().takeOptions = [this, &program] {
    program.edit.ExplodeToPolyline = optionModel_->values.nSegmentKind == 1 ? 1 : 0;
  };
  // The cloud marks and the coordinate file read the bar into the program's
  // option values, which their settings name.
  // The hatch commands read the pattern, angle, origin and 閉外周 from the bar.
  view->Session().hatchCommands->Hooks().takeOptions = readBar;
  view->Session().insideCutCommands->Hooks().takeOptions = readBar;
  // The measuring bars set the number settings and the running totals.
  view->Session().measureCommands->Hooks().takeOptions = [this, &engine, &program] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    TakeMeasureOptions(program.measure, program.meas, optionModel_->values,
                       optionModel_->CurrentStrip());
  };
  m.hooks.measureCleared = [next = m.hooks.measureCleared, &program] {
    ClearMeasureTotals(program.measure, program.meas);
    if (next) next();
  };
  m.hooks.subsystem = [this, next = m.hooks.subsystem, &program](int id) {
    if (id == 1643) {  // "有効桁": the digits dialog, then the bar shows them
      if (RunMeasureDigitsDialog(this, program.meas, &optionModel_->values))
        optionModel_->BuildOptionBar(0);
      return;
    }
    if (next) next(id);
  };
  view->Session().cloudCommands->Hooks().takeOptions = readBar;
  view->Session().coordFileCommands->Hooks().takeOptions = readBar;
  // The relative stretch's offsets and the alignment's mode are the bar's.
  view->Session().stretchCommands->Hooks().takeOptions = readBar;
  view->Session().alignCommands->Hooks().takeOptions = readBar;
  view->Session().cleanupCommands->Hooks().takeOptions = readBar;
  // The hatch edits read the cut-out kind, the change method, pattern and angle
  // and the vertex operation from their strips (500, 501, 678).
  view->Session().hatchEditCommands->Hooks().takeOptions = readBar;
  view->Session().moveCommands->Hooks().takeOptions = readBar;
  // Leaders and arrows, radial and angular dimensions read their strips.
  view->Session().leaderCommands->Hooks().takeOptions = readBar;
  view->Session().radialDimCommands->Hooks().takeOptions = readBar;
  view->Session().angleDimCommands->Hooks().takeOptions = readBar;
  // The dimension edits read their strips; 寸法線上 is the value move's own.
  view->Session().dimValueEditCommands->Hooks().takeOptions = [this, readBar, &engine, &program] {
    readBar();
    program.dimValueEdit.valueOnLine = optionModel_->values.bValueOnDimLine;
    // "原点(&2)" of the value move and "端点からの距離(&2):" of the value
    // position as their bars left them.
    const int c = engine.nCommand;
    if (c == ID_MOVE_DIMENSION_VALUE || c == ID_MOVE_LINEAR_DIMENSION_VALUE)
      program.dimValueEdit.anchor = optionModel_->values.nDimValueAnchor;
    if (c == ID_DIMENSION_VALUE_POSITION || c == ID_CHANGE_DIMENSION_VALUE_POSITION)
      program.dim.Length_T = optionModel_->values.valueEndDistance;
  };
  view->Session().dimValueEditCommands->Hooks().enableOptionItem = [this](int id, bool on) {
    optionModel_->EnableOptionBarItem(id, on);
  };
  // The slant's "角度(&3):" is the command's angle.
  view->Session().dimLineEditCommands->Hooks().takeOptions = [this, readBar, &program] {
    readBar();
    program.dimLineEdit.slantAngle = optionModel_->values.slantAngle;
  };
  view->Session().dimExplodeCommands->Hooks().takeOptions = readBar;
  // The linear dimensions read 平行 and its distance, 補助線間隔 and its
  // mode, the two-point kinds and the 寸法線 box.
  DimCommands& dims = *view->Session().dimCommands;
  dims.Hooks().takeOptions = [this, &engine, &dims] {
    if (engine.nCommand > 2) optionModel_->ReadValues(static_cast<unsigned>(engine.nCommand));
    const OptionValues& v = optionModel_->values;
    dims.Options().parallel = v.bDimParallel;
    dims.Options().spaced = v.bExtLineSpacing;
    dims.Options().extensionMode = v.nExtensionKind;
    dims.Options().dimLineBox = v.bArrowDimLine;
    dims.Settings().Type2[0] = v.nStartArrow;
    dims.Settings().Type2[1] = v.nEndArrow;
    if (v.dimensionDistance > 0) dims.Settings().Length_D = v.dimensionDistance;
  };
  view->Session().textPlaceCommands->Hooks().takeOptions = readBar;
  view->Session().textEditCommands->Hooks().takeOptions = readBar;
  view->Session().moveCommands->Hooks().showOptionItem = [this](int id, bool show) {
    optionModel_->ShowOptionBarItem(id, show);
  };
  // The split display's edits and "実行"; its radios and name lists are the
  // choices the layer dialogs remember too.
  SplitDisplayHooks& split = view->Session().split.Hooks();
  split.setItemText = [this](int id, const std::string& text) {
    optionModel_->SetOptionBarItemText(id, text);
  };
  split.showItem = [this](int id, bool show) { optionModel_->ShowOptionBarItem(id, show); };
  split.takeOptions = [this, &program] {
    const OptionValues& v = optionModel_->values;
    LayerOpChoices& mem = program.layerOps;
    mem.copy = v.nSplitOperation == 1 ? 1 : 0;
    mem.groupNames = v.nGroupNameMode;
    mem.layerNames = v.nLayerNameMode;
  };
  split.presetOptions = [this, &program] {
    OptionValues& v = optionModel_->values;
    const LayerOpChoices& mem = program.layerOps;
    v.nSplitOperation = mem.copy;
    v.nGroupNameMode = mem.groupNames;
    v.nLayerNameMode = mem.layerNames;
  };
  // A distance a line command measured goes back into the bar.
  // (The line commands' values are the bar's own: no copy needed.)
  view->Session().lineCommands->Hooks().refreshOptionBar = [this] {
    optionModel_->BuildOptionBar(0);
  };
  // Paper, scale and units: the dialogs, the view's paper, the clipboard;
  // the running command's typed sizes are read again from the bar.
  InstallPaperWiring(view, app_, this);
  // Pictures and web pages of the view: their file types and コピー.
  InstallPictureExportWiring(view, app_);
  view->Session().paperScaleCommands->Hooks().takeOptions = readBar;
}

namespace {

// The control n tab stops after the strip's command button (F2 is one
// step, F10 nine): the controls that take the focus with Tab are shown,
// enabled and not captions.  Zero is the command button itself.  Past the
// strip's last control there is none.
const OptionControl* NthTabStop(const OptionBarModel* m, int n) {
  if (!m || !m->HasStrip() || n < 0) return nullptr;
  const std::vector<OptionControl>& all = m->Controls();
  auto takesTab = [](const OptionControl& c) {
    return c.kind != res::ControlKind::Static && c.visible && c.enabled;
  };
  auto at = std::find_if(all.begin(), all.end(),
                         [](const OptionControl& c) { return c.id == kIdcCommandButton; });
  if (at == all.end()) return nullptr;
  if (n == 0) return takesTab(*at) ? &*at : nullptr;
  for (++at; at != all.end(); ++at)
    if (takesTab(*at) && --n == 0) return &*at;
  return nullptr;
}

}  // namespace

// F2 .. F10 and the option-bar keys of the frame reach the strip's controls.
void CMainFrame::WireOptionBarInput() {
  FrameInput& in = Input();
  in.hasOptionBar = [this] { return optionModel_ && optionModel_->HasStrip(); };
  in.optionStripId = [this] { return optionModel_ ? optionModel_->Template() : 0; };
  in.tabStopControl = [this](int n) {
    TabStopControl t;
    const OptionControl* c = NthTabStop(optionModel_.get(), n);
    if (!c) return t;
    switch (c->kind) {
      case res::ControlKind::Droplist:
        t.kind = TabStopControl::Kind::DropDownList;
        break;
      case res::ControlKind::Combo: {
        t.kind = TabStopControl::Kind::EditCombo;
        auto* cb = qobject_cast<QComboBox*>(optionStrip_ ? optionStrip_->Control(c->id) : nullptr);
        t.editHasFocus = cb && cb->lineEdit() && cb->lineEdit()->hasFocus();
        break;
      }
      default:
        t.kind = TabStopControl::Kind::Other;
        break;
    }
    t.isCountField = c->id == 1233;
    return t;
  };
  in.dropDownTabStopCombo = [this](int n) {
    const OptionControl* c = NthTabStop(optionModel_.get(), n);
    if (!c || !optionStrip_) return;
    if (auto* cb = qobject_cast<QComboBox*>(optionStrip_->Control(c->id))) {
      cb->setFocus(Qt::ShortcutFocusReason);
      cb->showPopup();
    }
  };
  in.clickTabStopControl = [this](int n) {
    const OptionControl* c = NthTabStop(optionModel_.get(), n);
    if (!c || !optionStrip_) return;
    QWidget* w = optionStrip_->Control(c->id);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
    else if (auto* cb = qobject_cast<QComboBox*>(w)) cb->showPopup();
    else if (w) w->setFocus(Qt::ShortcutFocusReason);
  };
  in.numberInputOnTabStop = [this](int n) {
    const OptionControl* c = NthTabStop(optionModel_.get(), n);
    if (!c || !optionModel_->hooks.numberInput) return;
    if (auto r = optionModel_->hooks.numberInput(c->text)) optionModel_->TypeText(c->id, *r);
  };
  in.focusOptionBar = [this] {
    const OptionControl* c = NthTabStop(optionModel_.get(), 0);
    if (c && optionStrip_)
      if (QWidget* w = optionStrip_->Control(c->id)) w->setFocus(Qt::ShortcutFocusReason);
  };
  in.enableCountField = [this](bool on) {
    if (optionModel_) optionModel_->EnableOptionBarItem(1233, on);
  };
}

}  // namespace tv
