/*
 * Supplies the custom runner, its parameter context and its lists with functions that reach the
 * frame, the settings and the active drawing, then binds the frame's commands to the runner. The
 * view is looked up at each call, not at installation, so the functions follow the drawing shown
 * at that moment and cope with there being none. They hold references, so the frame and
 * application must be alive whenever one is called.
 */
#include "cad/shell/frame/custom_run_wiring.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "cad/annotation/hatch_settings.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_readback.h"
#include "cad/res/res.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"

namespace tv {

namespace {

QString FromCp932(const std::string& s) { return QString::fromUtf8(cw::Cp932ToUtf8(s)); }

// Null when the frame has no pane or the pane is not a CDrawView; callers test for it.
CDrawView* ActiveView(CMainFrame& frame) { return dynamic_cast<CDrawView*>(frame.DrawView()); }

}  // namespace

void InstallCustomRunWiring(CMainFrame& frame, CDrawApp& app) {
  CustomLists& lists = app.Custom().lists;
  CustomRunner& runner = app.Custom().runner;
  ParamContext& params = app.Custom().params;
  auto& papers = app.Settings().values.papers;
  // The history limit is copied here, not shared; the history command below copies it back.
  lists.historyMax = papers.History;
  lists.post = [&app](unsigned id) { app.PostCommand(id); };

  // Parameter texts: the bar of the command read first; the drawing's
  // text format and scale; the hatch option.
  params.program = &app.Settings().program;
  params.readOptionBar = [&frame](unsigned id) { frame.OptionBar().ReadValues(id); };
  params.program = &app.Settings().program;
  params.textFormat = [&frame] {
    CDrawView* v = ActiveView(frame);
    return v ? static_cast<int>(v->Session().doc.m_Native.currentTextFormat) : 0;
  };
  // The option changes even without a drawing; the drawing's own format, which textFormat reads,
  // follows only when a view exists.
  params.setTextFormat = [&frame, &app](int n) {
    app.Settings().program.options.nTextFormat = n;
    if (CDrawView* v = ActiveView(frame)) v->Session().doc.m_Native.currentTextFormat = n;
  };
  params.hatchScaleOn = [&app] { return app.Settings().program.hatch.Hatting_Scale != 0; };
  params.hatchPattern8 = [&app] {
    return CurrentHatchPattern(app.Settings().program.options) == 8;
  };
  params.drawingScale = [&frame] {
    CDrawView* v = ActiveView(frame);
    // Without a drawing the scale is 1.0.
    return v ? v->Session().doc.m_dCurScale : 1.0;
  };

  CustomRunHooks& h = runner.Hooks();
  h.postCommand = [&app](unsigned id) { app.PostCommand(id); };
  h.runningCommand = [&frame]() -> unsigned {
    CDrawView* v = ActiveView(frame);
    const int c = v ? v->Session().engine.nCommand : 0;
    // Values up to 2 count as no running command: 2 gives 0, 3 gives 3.
    return c > 2 ? static_cast<unsigned>(c) : 0u;
  };
  h.menuText = [](unsigned id) { return std::string(CmdMenuTextCp932(id)); };
  h.writeLayerOption = [&papers] { return papers.Write_Layer != 0; };
  h.reportError = [&frame](const std::string& message) {
    QMessageBox::warning(&frame, QApplication::applicationName(), QString::fromUtf8(message));
  };
  auto openText = [](const std::string& cp932) {
    const QString text = FromCp932(cp932);
    const QUrl url(text);
    // A one-letter scheme is taken for a drive letter: "C:/a.txt" has scheme length 1 and opens as
    // a local file, as does a plain path with no scheme, while "https:" has 5 and stays a URL.
    QDesktopServices::openUrl(url.scheme().size() > 1 ? url : QUrl::fromLocalFile(text));
  };
  h.openLauncherText = [openText](const tagLAUNCHITEM& e) { openText(e.text); };
  h.openLink = openText;
  h.sendCommand = [&app](unsigned id) { app.SendCommand(id); };
  h.activateView = [&frame] {
    if (CDrawView* v = ActiveView(frame)) v->setFocus();
  };
  // The entry, display-layer and history dialogs are the custom dialogs'
  // (InstallCustomRunDialogs).

  CommandMap& commands = frame.Commands();
  // Turns a runner method into a command handler that passes it the active view's session; with no
  // view the command does nothing.
  auto onView = [&frame, &runner](void (CustomRunner::*run)(DrawSession&)) {
    return [&frame, &runner, run] {
      if (CDrawView* v = ActiveView(frame)) (runner.*run)(v->Session());
    };
  };
  commands.On(kCmdRunCustomItem, onView(&CustomRunner::OnRunCustomItem));
  commands.On(kCmdRunLauncherItem, onView(&CustomRunner::OnRunLauncherItem));
  commands.On(kCmdCommandMemory, onView(&CustomRunner::OnCommandMemory));
  commands.On(kCmdViewLayerMemory, onView(&CustomRunner::OnViewLayerMemory));
  // The limit is stored after the run, so a change made to it meanwhile reaches the settings.
  commands.On(kCmdCommandHistory, [&papers, &lists, run = onView(&CustomRunner::OnCommandHistory)] {
    run();
    papers.History = lists.historyMax;
  });
  // The two item commands get no update handler here; onView alone covers their case without a
  // view.
  for (unsigned id : {kCmdCommandMemory, kCmdViewLayerMemory, kCmdCommandHistory})
    commands.OnUpdate(id, [&frame](CmdUI& ui) { ui.Enable(ActiveView(frame) != nullptr); });
}

}  // namespace tv
