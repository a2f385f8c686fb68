/*
 * Connects the parametric part command to its dialogs, the option bar and the settings. The chosen
 * file, its title and the angle live in the session; the bar shows copies, which takeOptions and
 * refreshOptions carry in one direction each. Every dialog runs inside an EnvScope, which lends it
 * the program's services for as long as it is open. The bar's buttons go to the command only while
 * it is the running one, and other ids pass to the earlier hook.
 */
#include "cad/shell/frame/param_wiring.h"

#include <QApplication>
#include <QPointer>

#include <filesystem>

#include "cad/engine/command_engine.h"
#include "cad/engine/option_bar_model.h"
#include "cad/parts/param_commands.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/param_part_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {

namespace {

constexpr int kStripParametric = 518;
constexpr int kIdcFile = 1428;
constexpr int kIdcValues = 1429;

// "図表示(&Z)" of the open dialog, kept for the run.
bool g_PrmShowFigures = true;

// What the dialogs share with the program, while one of them runs (the
// application and the drawing outlive the dialog, not the wiring).
class EnvScope {
 public:
  // Fills a single environment shared by all these dialogs, so scopes must not be nested: the
  // inner one would clear the callbacks while the outer dialog still needs them.
  EnvScope(CDrawApp& app, DrawSession& session) {
    ParamDlgEnv& env = ParamDialogEnv();
    env.background = session.settings.display.crBackground;
    env.penColours.assign(session.doc.m_ColorTable.begin(), session.doc.m_ColorTable.end());
    env.readPos = [&app] { return app.Profile().GetString("Settings", "ParamePos", ""); };
    env.writePos = [&app](const std::string& t) {
      app.Profile().WriteString("Settings", "ParamePos", t);
    };
    env.typedHistory = [&app] { return app.Settings().values.papers.Word; };
    env.addTyped = [&app](const std::string& t) { app.Settings().AddTypedHistory(t); };
  }
  // Drops the callbacks, which hold references to the application. The background and pen colours
  // are plain copies and may stay.
  ~EnvScope() {
    ParamDlgEnv& env = ParamDialogEnv();
    env.readPos = nullptr;
    env.writePos = nullptr;
    env.typedHistory = nullptr;
    env.addTyped = nullptr;
  }
  // The destructor of a copy would clear the callbacks while the first scope is still in use.
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;
};

}  // namespace

void InstallParamWiring(CDrawView* view, OptionBarModel& bar, std::function<void()> readBar,
                        QWidget* parent, CDrawApp& app) {
  DrawSession& session = view->Session();
  ParamCommands& prm = *session.paramCommands;
  ParamCommandHooks& k = prm.Hooks();

  k.openDialog = [parent, &app, &session] {
    ParmCallState st;
    st.history = app.Settings().values.folder.prm;
    // Opens the dialog at the last file: "/parts/bolt.prm" gives the folder "/parts" and the name
    // "bolt.prm". With no file yet, both keep their defaults.
    if (!session.settings.part.Prm.path.empty()) {
      const std::filesystem::path p(session.settings.part.Prm.path);
      st.folder = p.parent_path().string();
      st.name = p.filename().string();
    }
    st.showFigures = g_PrmShowFigures;
    const EnvScope env(app, session);
    CParmCallDlg d(st, parent);
    const bool ok = d.DoModal() == QDialog::Accepted;
    // Kept even when the dialog is cancelled, unlike the file choice below.
    g_PrmShowFigures = st.showFigures;
    if (!ok) return false;
    // Stored before OpenScript is called, as that call is given no path of its own.
    session.settings.part.Prm.path = st.path;
    session.settings.part.Prm.name = st.title;
    PrmReadTitle(st.path, &session.settings.part.Prm.comment);
    // The header's defaults take effect at once.
    if (session.paramCommands->OpenScript()) session.paramCommands->Interpreter().RunHeader(true);
    // Called whether or not the script opened, so no script stays open after the header has been
    // run.
    session.paramCommands->Interpreter().CloseScript();
    app.Settings().RememberParameFolder(st.folder, st.path);
    return true;
  };
  // The list is kept by its users: written as soon as it changes.
  k.addRecent = [&app](const std::string& path) {
    if (RecentFileList* l = app.Settings().recent.GetRecentListById(kRecentParameFirst)) {
      l->Add(path);
      app.Settings().recent.WriteListById(kRecentParameFirst);
    }
  };
  k.valuesDialog = [parent, &bar, &app, &session] {
    const EnvScope env(app, session);
    // The dialog works on a local copy, so cancelling leaves the session's angle as it was.
    double angle = session.settings.part.Prm.angle;
    CParameValueDlg d(session.settings.part.Prm.path, angle, parent);
    // If the script could not be opened the dialog is never shown, and the caller gets the same
    // false as for a cancel.
    if (!d.Opened()) return false;
    if (d.DoModal() != QDialog::Accepted) return false;
    session.settings.part.Prm.angle = angle;
    // The bar has its own copy of the angle; left at the old value, it would be put back into the
    // session by the next takeOptions.
    bar.values.parametricAngle = angle;
    return true;
  };
  k.askNumber = [parent, &app, &session](PrmNumberAsk& a) {
    const EnvScope env(app, session);
    CParameKeyDlg d(a, parent);
    return d.DoModal() == QDialog::Accepted;
  };
  k.askText = [parent, &app, &session](const std::string& p, const std::string& c, std::string& v) {
    const EnvScope env(app, session);
    CParameKeyStringDlg d(p, c, v, parent);
    return d.DoModal() == QDialog::Accepted;
  };
  k.askItem = [parent, &app, &session](const std::string& p, const std::string& c, int& i) {
    const EnvScope env(app, session);
    CParameKeyItemDlg d(p, c, i, parent);
    return d.DoModal() == QDialog::Accepted;
  };
  k.takeOptions = [&bar, &session, readBar] {
    // On another strip the bar's fields do not belong to this command, so the angle is left alone.
    if (bar.CurrentStrip() != kStripParametric) return;
    // Must come first: it brings bar.values up to date with what was typed, and the next line
    // reads the angle from there.
    if (readBar) readBar();
    session.settings.part.Prm.angle = bar.values.parametricAngle;
  };
  k.refreshOptions = [&bar, &session](bool pressed) {
    if (session.engine.nCommand != ID_OPEN_PARAMETRIC) return;
    // Set before the strip is checked, so the angle is right even if the strip is shown only
    // later.
    bar.values.parametricAngle = session.settings.part.Prm.angle;
    if (bar.CurrentStrip() != kStripParametric) return;
    if (bar.Find(kIdcFile)) {
      // The session's name is UTF-8 while the bar takes its text in CP932.
      bar.SetOptionBarItemText(kIdcFile, cw::Utf8ToCp932(session.settings.part.Prm.name));
      bar.SetCheck(kIdcFile, pressed);
    }
  };
  // The bar's file and variables buttons reach the command through the
  // bar's subsystem hook.
  auto running = [v = QPointer<CDrawView>(view)]() -> ParamCommands* {
    // Gives null once the view is gone or another command runs, and the button ids then go on to
    // the next hook.
    if (!v) return nullptr;
    if (v->Session().engine.nCommand != ID_OPEN_PARAMETRIC) return nullptr;
    return v->Session().paramCommands.get();
  };
  bar.hooks.subsystem = [running, next = bar.hooks.subsystem](int id) {
    if (ParamCommands* p = running(); p && (id == kIdcFile || id == kIdcValues)) {
      if (id == kIdcFile) p->OnFileButton();
      else p->OnValuesButton();
      return;
    }
    // The earlier hook was copied when this one was installed, so handlers set up before keep
    // their buttons.
    if (next) next(id);
  };
}

}  // namespace tv
