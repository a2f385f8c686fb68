/*
 * Connects the command macros and the custom links to Qt and the running application.
 * InstallMacroWiring fills the hooks of the macro controller, the step list and the step runner,
 * and registers the macro commands in the frame's command map. The controller's requests come out
 * here as commands, message boxes, a file dialog and the macro window; a step appended to the list
 * goes back to the controller. A link is opened through an ExtLinkHost built for that one call,
 * whose callbacks turn CP932 strings into UTF-8 or Qt ones.
 */
#include "cad/shell/frame/macro_wiring.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <cstdio>
#include <filesystem>

#include "cad/parts/fit_option_data.h"
#include "cad/parts/param_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/res/command_router.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/shell/custom/macro_run.h"
#include "cad/shell/desktop/file_types_xdg.h"
#include "cad/shell/dialogs/custom_list_dlgs.h"
#include "cad/shell/dialogs/macro_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/network_wiring.h"
#include "cad/shell/view/draw_view.h"
#include "cad/tools/external/ext_helpers.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The window is a child of the frame, and the guarded pointer turns null when it is deleted, so
// users test it or go through the creating lambda.
QPointer<CMacroDlg> g_window;

QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }
// Paths in links are CP932, while the settings and std::filesystem calls below get UTF-8.
std::string PathOf(const std::string& cp932) { return cw::Cp932ToUtf8(cp932); }

CDrawView* ActiveView(CMainFrame& frame) { return dynamic_cast<CDrawView*>(frame.DrawView()); }

// "Settings" "MacroPos": "left,top".
void SaveWindowPos(CDrawApp& app) {
  // Without a window nothing is written, so the position stored by an earlier run stays.
  if (!g_window) return;
  const QPoint p = g_window->pos();
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d", p.x(), p.y());
  app.Profile().WriteString("Settings", "MacroPos", text);
}

// Needs an existing window. Two numbers must be read: "120,80" moves it to (120, 80), while an
// empty or broken entry leaves the toolkit's own place.
void RestoreWindowPos(CDrawApp& app) {
  const std::string text = app.Profile().GetString("Settings", "MacroPos", "");
  int x = 0, y = 0;
  if (std::sscanf(text.c_str(), "%d,%d", &x, &y) == 2) g_window->move(x, y);
}

// The callbacks keep references to the frame and the application, so the host must not outlive
// them.
ExtLinkHost LinkHost(CMainFrame& frame, CDrawApp& app) {
  ExtLinkHost h;
  h.setPart = [&app](int kind, const std::string& path, const std::string& title) {
    SetPartFile(app.Settings().program.part, kind, PathOf(path), title);
  };
  h.setParametric = [&app](const std::string& path) {
    PrmSettings& prm = app.Settings().program.part.Prm;
    prm.path = PathOf(path);
    // The name belongs to the file chosen before and must not stay beside the new path.
    prm.name.clear();
  };
  // The fitting command deletes the file it was handed: it gets a copy.
  h.setFitting = [](const std::string& path) {
    const std::filesystem::path copy = FitOptionDataPath();
    std::error_code ec;
    std::filesystem::copy_file(PathOf(path), copy, std::filesystem::copy_options::overwrite_existing,
                               ec);
    // After a failed copy nothing is handed on, and the fitting command does not get a path
    // without its file.
    if (!ec) FitSetDroppedOptionFile(copy);
  };
  h.runMacroFile = [&app](const std::string& path, const std::string& title) {
    return app.Custom().macro.LoadAndRun(PathOf(path), title);
  };
  h.setExternalProgram = [&app](const std::string& path, const std::string& name, int kind) {
    app.ExternalProgram() = {path, name, kind};
  };
  h.confirmRun = [&frame](const std::string& path) {
    return QMessageBox::question(&frame, QApplication::applicationName(),
                                 QStringLiteral("次のプログラムを実行しますか？\n%1")
                                     .arg(FromCp932(path))) == QMessageBox::Yes;
  };
  h.shellOpen = [](const std::string& target) { ExtShellOpen(FromCp932(target)); };
  h.openWithAssociation = [&frame](const std::string& target) {
    const QString file = FromCp932(target);
    const std::string utf8 = file.toStdString();
    const auto dot = utf8.rfind('.');
    std::string path, name;
    if (dot == std::string::npos || !FindAssociatedProgram(utf8.substr(dot), &path, &name))
      QMessageBox::information(&frame, QApplication::applicationName(),
                               QStringLiteral("ファイルに関連付けされたアプリケーションがありません。"));
    ExtShellOpen(file);
  };
  h.startProgram = [](const std::string& path) {
    return ExtRunProcess(FromCp932(path), {}, false);
  };
  h.macroRecording = [&app] { return app.Custom().lists.MacroRecording(); };
  h.recordLinkStep = [&app](const std::string& link, const std::string& name) {
    // The running command is ended before the link step is added, so the step does not land in the
    // middle of it.
    app.SendCommand(kExtCmdEndCommand);
    tagCUSTOMITEM step;
    step.name = cw::MbTruncate(name, kCustomNameBytes);
    step.command = kExtCmdOpenLinkStep;
    step.param = link;
    app.Custom().lists.AddMacroItem(step);
  };
  h.postCommand = [&app](unsigned id) { app.PostCommand(id); };
  h.downloadWebScript = [&frame](const std::string& url, std::string* localPath) {
    return DownloadLinkedWebScript(frame, url, localPath);
  };
  return h;
}

}  // namespace

CMacroDlg* MacroWindow() { return g_window; }

// The hooks hold references to the frame, the application, the controller and the lists, so these
// must live as long as a hook can be called.
void InstallMacroWiring(CMainFrame& frame, CDrawApp& app) {
  MacroController& macro = app.Custom().macro;
  CustomLists& lists = app.Custom().lists;
  // The window is made hidden, at its remembered place, the first time it
  // is needed: a program that never records a macro never lays it out.
  const auto window = [&frame, &app, &macro, &lists]() -> CMacroDlg* {
    if (g_window) return g_window;
    g_window = new CMacroDlg(macro, &frame);
    g_window->hide();
    RestoreWindowPos(app);
    g_window->editItem = [&lists](tagCUSTOMITEM* item) {
      return RunCustomItemDialog(g_window, item, false, false, &lists);
    };
    return g_window;
  };

  MacroHooks& h = macro.Hooks();
  h.post = [&app](unsigned id) { app.PostCommand(id); };
  h.send = [&app](unsigned id) { app.SendCommand(id); };
  h.askSave = [window] {
    const auto b = QMessageBox::question(
        window(), QApplication::applicationName(), QStringLiteral("マクロ ファイルを保存しますか？"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Closing the box counts as Cancel, like every answer other than Yes and No.
    return b == QMessageBox::Yes ? kAnswerYes : b == QMessageBox::No ? kAnswerNo : kAnswerCancel;
  };
  // Returns UTF-8, or an empty string when the dialog is cancelled. A name typed without an
  // extension gets ".tmc".
  h.choosePath = [window](const std::string& path) {
    QFileDialog d(window(), QString(), QString::fromStdString(path),
                  QStringLiteral("マクロ ファイル (*.tmc);;すべてのファイル (*)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("tmc"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::string();
    return d.selectedFiles().front().toStdString();
  };
  h.reportError = [&frame](const std::string& message) {
    QMessageBox::warning(&frame, QApplication::applicationName(), QString::fromStdString(message));
  };
  h.refresh = [] {
    if (g_window) g_window->Refresh();
  };
  h.show = [window] {
    CMacroDlg* w = window();
    // The list is brought up to date before the window appears; showNormal also brings back a
    // minimized window.
    w->Refresh();
    w->showNormal();
    w->raise();
  };
  h.hide = [&app] {
    SaveWindowPos(app);
    if (g_window) g_window->hide();
  };
  // Without a drawing view the counter reads 0.
  h.undoCounter = [&frame] {
    CDrawView* v = ActiveView(frame);
    return v ? v->Doc().UndoStepCounter() : 0;
  };
  // A step appended while recording waits for its command's end.
  lists.macroChanged = [&lists, &macro, count = std::size_t{0}]() mutable {
    const std::size_t now = lists.macro.size();
    const bool grew = now > count;
    // The size is stored before OnStepAppended, so a nested change notice compares with the new
    // size and does not report the same step twice. With 2 steps known and 3 in the list, the step
    // is reported once; removing steps only lowers the count.
    count = now;
    if (grew) macro.OnStepAppended();
    // Read again, because the controller may have changed the list while it handled the step.
    count = lists.macro.size();
    if (g_window) g_window->Refresh();
  };

  CommandMap& commands = frame.Commands();
  commands.On(kCmdMacroRecord, [&macro] { macro.StartRecording(); });
  commands.On(kCmdMacroNext, [&macro] { macro.OnNextCommand(); });
  commands.On(kCmdMacroPrevious, [&macro] { macro.OnPreviousCommand(); });
  commands.On(kCmdMacroStep, [&frame, &app] {
    const tagCUSTOMITEM* step = app.Custom().macro.StepToReplay();
    CDrawView* v = ActiveView(frame);
    if (!step || !v) return;
    // The step runs from a copy, since the pointer leads into data that running the step may
    // change.
    const tagCUSTOMITEM copy = *step;
    app.Custom().runner.RunItem(v->Session(), copy, false);
  });

  // Links of custom steps and launcher entries open by their kind.
  CustomRunHooks& run = app.Custom().runner.Hooks();
  run.openLink = [&frame, &app](const std::string& link) {
    ExtOpenByLink(link, std::string(), LinkHost(frame, app));
  };
  run.openLauncherText = [&frame, &app](const tagLAUNCHITEM& e) {
    ExtOpenByLink(e.text, e.name, LinkHost(frame, app));
  };
}

}  // namespace tv
