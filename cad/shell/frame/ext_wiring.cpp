/*
 * Connects the external transformation commands to the program's dialogs, settings, process runner
 * and option bar. The commands object is created for the drawing view, and its hooks are filled
 * with callbacks that call into the frame and the application. The chosen program, held by the
 * application, is the shared state: setting the path updates it, and the run confirmation's editor
 * and the option bar's file button read it. Its text is kept in CP932, so callbacks convert at the
 * border to UTF-8.
 */
#include "cad/shell/frame/ext_wiring.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <utility>

#include "cad/engine/option_bar_model.h"
#include "cad/res/res.h"
#include "cad/shell/desktop/file_types_xdg.h"
#include "cad/shell/dialogs/ext_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/file_dialog.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/qt_file_dialog.h"
#include "cad/tools/external/ext_helpers.h"
#include "cad/tools/external/ext_run.h"
#include "cad/tools/external/ext_transform.h"
#include "cad/tools/external/ext_web_hook.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kIdcFileButton = 1623;
constexpr int kStrip = 571;
constexpr unsigned kTitleOpen = 933;  // "外部変形を開く"
constexpr unsigned kFilterPrograms = 865;
constexpr unsigned kFilterAnswers = 697;

std::string Text(unsigned id) { return std::string(res::String(id)); }

// "label|pattern|label|pattern||" as rows.
FileFilterList Filters(unsigned id) {
  FileFilterList rows;
  const std::string s = Text(id);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The loop goes one step past the end so that a last field without a closing bar is kept too.
  // Empty fields are dropped, which takes care of the double bar at the end.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '|') {
      if (i > start) parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  // Fields are taken in pairs; a label left without a pattern is ignored.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) rows.emplace_back(parts[i], parts[i + 1]);
  return rows;
}

QString QtFilter(unsigned id) {
  QStringList out;
  for (const auto& [label, pattern] : Filters(id)) {
    QString p = QString::fromStdString(pattern);
    p.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    out << QStringLiteral("%1 (%2)").arg(QString::fromStdString(label), p);
  }
  return out.join(QStringLiteral(";;"));
}

// The program file in the desktop's text editor, without waiting.
void OpenInEditor(const std::string& path) {
  std::string editor, name, desktopId;
  if (path.empty() || !FindTextEditor(&editor, &name, &desktopId)) return;
  // The desktop entry's own command line is preferred; the plain editor with the path as its
  // argument is the fallback when the entry gives none.
  std::vector<std::string> argv = DesktopEntryCommand(desktopId, std::filesystem::path(path));
  if (argv.empty()) argv = {editor, path};
  QStringList rest;
  for (std::size_t i = 1; i < argv.size(); ++i) rest << QString::fromStdString(argv[i]);
  ExtRunProcess(QString::fromStdString(argv[0]), rest, false);
}

}  // namespace

void InstallExtTransformWiring(CMainFrame& frame, CDrawApp& app, CDrawView& view) {
  DrawSession& session = view.Session();
  // One drawing view for the program's life: the commands live with it.
  auto* ext = new ext::ExtTransformCommands(session.engine, session.snap, session.selection);
  // Nothing else here owns the commands object, so it is deleted when the view is destroyed.
  QObject::connect(&view, &QObject::destroyed, [ext] { delete ext; });
  ext->Register(session.docCommands);
  ext::ConnectExtTransformSession(*ext, session);

  // The guarded pointer becomes null when the frame is destroyed, which is what the callbacks test
  // before using it.
  QPointer<CMainFrame> f(&frame);
  ext::ExtTransformHooks& h = ext->Hooks();
  // The Jw_cad settings the interchange text carries, as they are now.
  h.jwSettings = [&app] { return app.Settings().formats.jwc.Settings(); };
  // The chosen program (kept in CP932 with the links that set it).
  ExtProgramChoice& program = app.ExternalProgram();
  h.programPath = [&program] { return cw::Cp932ToUtf8(program.path); };
  // Path, file name and kind are set together so that they describe the same program. The kind is
  // worked out from the UTF-8 path, before conversion.
  h.setProgramPath = [&program](const std::string& path) {
    program.path = cw::Utf8ToCp932(path);
    program.fileName = cw::Utf8ToCp932(std::filesystem::path(path).filename().string());
    program.kind = ext::ExtProgramKindOf(path);
  };
  h.chooseProgram = [f, &app](std::string* path) {
    if (!f) return false;
    QtFileDialogUi ui(f);
    // The dialog starts from the current program. The caller's path is written only after a file
    // was accepted, so cancelling changes nothing.
    std::string chosen = cw::Cp932ToUtf8(app.ExternalProgram().path);
    if (!PromptBatchOpen(app.Settings(), ui, chosen, Text(kTitleOpen), Filters(kFilterPrograms)))
      return false;
    *path = chosen;
    // The folder joins the history and the file the recent list; the
    // script a link downloaded does not.
    const std::filesystem::path p(chosen);
    if (p.filename() != cw::ext::kDownloadedWebScriptName) app.Settings().RememberBatFolder(p.parent_path().string(), chosen);
    return true;
  };
  h.askText = [f](const std::string& prompt, bool ime, std::string* answer) {
    CExeoptDlg dlg(prompt, f);
    dlg.SetImeWanted(ime);
    const int r = dlg.DoModal();
    // Quit is tested before the button result, so that ending the whole run is not reported as a
    // mere cancel.
    if (dlg.Quit()) return ext::kExtDlgQuit;
    if (r != 1) return ext::kExtDlgCancel;
    *answer = dlg.Answer();
    return ext::kExtDlgOk;
  };
  h.askChoice = [f](const std::string& text, int* index) {
    CExeoptSelDlg dlg(text, f);
    const int r = dlg.DoModal();
    if (dlg.Quit()) return ext::kExtDlgQuit;
    if (r != 1) return ext::kExtDlgCancel;
    *index = dlg.Selected();
    return ext::kExtDlgOk;
  };
  h.askFile = [f](bool save, std::string* path) {
    const QString filter = QtFilter(kFilterAnswers);
    const QString chosen =
        save ? QFileDialog::getSaveFileName(f, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontUseNativeDialog)
             : QFileDialog::getOpenFileName(f, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    // Qt returns an empty name on cancel; the caller's path then stays as it was.
    if (chosen.isEmpty()) return false;
    *path = chosen.toStdString();
    return true;
  };
  // The arguments go both ways: they fill the dialog at first and are replaced only when it is
  // accepted. Empty arguments are not added to the typed history.
  h.confirm = [f, &app](const std::string& caption, const std::string& description,
                        std::string* arguments) {
    CExecuteBatDlg dlg(caption, description, app.Settings().values.papers.Word, f);
    dlg.SetArguments(*arguments);
    dlg.openEditor = [&app] { OpenInEditor(cw::Cp932ToUtf8(app.ExternalProgram().path)); };
    if (dlg.DoModal() != 1) return ext::kExtDlgCancel;
    *arguments = dlg.Arguments();
    if (!arguments->empty()) app.Settings().AddTypedHistory(*arguments);
    return ext::kExtDlgOk;
  };
  // A program that runs longer than a moment shows so in a small modal
  // window whose キャンセル (or Esc) stops it.
  h.runProgram = [f, &app](int kind, const std::string& path, const std::vector<std::string>& args) {
    ExtProcessWatch watch;
    const std::string name = std::filesystem::path(path).filename().string();
    // The name is captured by value, so the callback holds its own copy.
    watch.show = [f, name](std::function<void()> cancel) {
      return ShowExtRunProgress(f, name, std::move(cancel));
    };
    return ext::ExtRunProgramFile(app.Interpreters(), kind, path, args, watch);
  };
  h.message = [&app](const std::string& text) {
    app.MessageBoxText(QString::fromStdString(cw::Cp932ToUtf8(text)), 1);
  };
  h.raiseWindow = [f] {
    if (!f) return;
    f->raise();
    f->activateWindow();
  };
  h.setLabel = [f](const std::string& text) {
    if (f) f->OptionBar().SetExternalProgramText(text);
  };
  // The button exists only while its own strip is shown, so both the template and the item are
  // checked first. The name arrives in UTF-8 and is converted for the bar.
  h.setFileButton = [f](const std::string& name) {
    if (f && f->OptionBar().Template() == kStrip && f->OptionBar().Find(kIdcFileButton))
      f->OptionBar().SetOptionBarItemText(kIdcFileButton, cw::Utf8ToCp932(name));
  };

  // The file button shows the program's name and chooses another.
  OptionBarModel& bar = frame.OptionBar();
  // The previous handler is copied into the new one before being replaced, so other item ids still
  // reach it.
  bar.hooks.subsystem = [ext, next = bar.hooks.subsystem](int id) {
    if (id == kIdcFileButton) ext->OnFileButton();
    else if (next) next(id);
  };
  // The earlier handler runs first, then the name is written again on the rebuilt bar. The stored
  // file name is already in CP932, so it needs no conversion here.
  bar.onRebuilt = [f, &program, next = bar.onRebuilt] {
    if (next) next();
    if (!f || f->OptionBar().Template() != kStrip || !f->OptionBar().Find(kIdcFileButton)) return;
    const std::string& name = program.fileName;
    if (!name.empty()) f->OptionBar().SetOptionBarItemText(kIdcFileButton, name);
  };
}

}  // namespace tv
