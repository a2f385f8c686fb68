/*
 * Ties the option commands to handlers that run a dialog, keep its result in the application's
 * settings and save the group concerned. For the options sheet the values travel through a plain
 * struct: OptionsFromSettings fills it, the sheet edits it and StoreOptions puts it back, reaching
 * the launcher and the association tool only through the OptionsOutside callbacks. An open drawing
 * holds its own copies of many of these values, so the Apply functions must run after the settings
 * have changed. The handlers capture the frame and the application by reference, so both must live
 * as long as the commands can be called.
 */
#include "cad/shell/frame/options_wiring.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

#include "cad/annotation/text_layout.h"
#include "cad/formats/check_overlay.h"
#include "cad/formats/file_types.h"
#include "cad/res/command_router.h"
#include "cad/shell/dialogs/file_ext_dlg.h"
#include "cad/shell/dialogs/view_settings_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/view/draw_view.h"
#include "cad/tools/external/ext_helpers.h"
#include "launcher/family_programs.h"
#include "launcher/peer_link.h"
#include "platform/temp_dir.h"

namespace tv {

namespace {

constexpr unsigned kCmdOptions = 33181;
constexpr unsigned kCmdScaleOptions = 33385;
constexpr unsigned kCmdToggleWriteLayer = 33495;
constexpr unsigned kCmdToggleViewLayerReadable = 33496;
constexpr unsigned kCmdToggleViewLayerEditable = 33497;
constexpr unsigned kCmdDragSettings = 32912;
constexpr unsigned kCmdMouseSettings = 32986;
constexpr unsigned kCmdViewSettings = 32950;
constexpr unsigned kCmdFileAssociation = 33097;

// The menus' shadow switch of this run.
bool g_menuShadow = true;

// Null when the frame has no view or one of another class, so callers have to test the result.
CDrawView* ActiveView(CMainFrame& frame) { return dynamic_cast<CDrawView*>(frame.DrawView()); }

// The running drawing takes the layer-access, scale and key options at once.
void ApplyToView(CMainFrame& frame, const AppSettings& s) {
  CDrawView* view = ActiveView(frame);
  if (!view) return;
  DrawSession& session = view->Session();
  session.layers.options.keepWriteLayer = s.papers.Write_Layer != 0;
  // The number is passed on whole, while the next line keeps only whether it is 1: a Write_Scale
  // of 2 gives writeScale 2 and keepScaleOnSubfig false.
  session.layers.options.writeScale = s.papers.Write_Scale;
  session.docSettings.keepScaleOnSubfig = s.papers.Write_Scale == 1;
  session.docSettings.layersShownReadable = s.papers.View_Layer != 0;
  session.docSettings.layersShownEditable = s.papers.Edit_Layer != 0;
  MouseSettings& m = view->Config().mouse;
  m.keepSelectingKeys = static_cast<unsigned>(s.displays.Seq_Key);
  m.spaceKey = s.displays.Space_Key;
  m.swapPageKeys = s.displays.Big_Key;
}

// The running drawing takes the mouse settings at once.
void ApplyMouseToView(CMainFrame& frame, const AppSettings& s) {
  CDrawView* view = ActiveView(frame);
  if (!view) return;
  const auto& d = s.displays;
  MouseSettings& m = view->Config().mouse;
  // The switches become bool here; the drag actions, threshold, wheel and angle step keep their
  // stored numbers.
  m.dragThreshold = d.Big_Dot;
  m.twoButtonOps = d.Both_Button != 0;
  m.panCtrlSelector = d.Right_Drag;
  m.doubleClickEnds = d.Dclick != 0;
  m.upLeftAction = d.LU_Drag;
  m.upRightAction = d.RU_Drag;
  m.downLeftAction = d.LD_Drag;
  m.clickCentres = d.Double_Down != 0;
  m.wheelTowardZoomsIn = d.Wheel;
  m.angleStep = d.Drag_Angle;
  m.areaByDirection = d.Drag_Area != 0;
  m.zoomByClick = d.Big_One != 0;
}

// Asking for the state and asking to quit both look for sockets under this one folder, so they
// reach the same launchers.
std::filesystem::path LauncherBase() { return cw::PrivateTempBase(); }

bool LauncherRunning(const std::string& name) {
  // Finding a socket is not enough: the launcher counts as running only if one of them answers.
  // The first answer ends the search, and with no sockets the result is false.
  for (const auto& socket : cw::launcher::PeerSockets(LauncherBase(), name))
    if (cw::launcher::AskPeer(socket, "state")) return true;
  return false;
}

void CloseLauncher(const std::string& name) {
  // Every socket found is asked, not just the first, so several running launchers all get the
  // request. The replies are not looked at.
  for (const auto& socket : cw::launcher::PeerSockets(LauncherBase(), name))
    cw::launcher::AskPeer(socket, "quit");
}

}  // namespace

// The start-up box shows whether the shortcut exists, as given by the caller, and not the stored
// displays.Startup, so it stays true to the system if the entry was changed elsewhere.
OptionsSheetValues OptionsFromSettings(const AppSettings& s, int look, bool menuShadow,
                                       bool startupShortcut) {
  OptionsSheetValues v;
  v.writeScale = s.papers.Write_Scale;
  v.dimScale = s.dimensions.Scale;
  v.writeLayer = s.papers.Write_Layer != 0;
  v.viewLayer = s.papers.View_Layer != 0;
  v.editLayer = s.papers.Edit_Layer != 0;
  v.layerData = s.papers.Layer_Data != 0;
  // Only 4 and 8 are valid choices on the sheet, and whatever is not 4 becomes 8: a stored 0 is
  // shown as 8. StoreOptions applies the same rule on the way back.
  v.seqKey = s.displays.Seq_Key == 4 ? 4 : 8;
  v.spaceKey = s.displays.Space_Key;
  v.bigKey = s.displays.Big_Key != 0;
  v.look = look;
  v.scrollBar = s.displays.Scroll_Bar != 0;
  v.draftMenu = s.menus.Draft_Menu != 0;
  v.menuIcon = s.menus.Icon != 0;
  v.menuShadow = menuShadow;
  v.ctrlMenu = s.menus.Ctrl;
  v.startup = startupShortcut;
  v.viewer = s.displays.Viewer != 0;
  v.fep = s.displays.Fep != 0;
  v.checkUpdate = s.displays.Check_Update != 0;
  v.shellNew = s.papers.ShellNew != 0;
  v.hitSave[0] = s.displays.Hit_Save[0];
  v.hitSave[1] = s.displays.Hit_Save[1];
  return v;
}

// Changes the settings in memory only; the caller saves them and updates the view. Each callback
// may be left empty: an empty query counts as false and an empty action is skipped, so the
// function can run without touching the system.
bool StoreOptions(const OptionsSheetValues& v, AppSettings& s, const OptionsOutside& out) {
  s.papers.Write_Layer = v.writeLayer;
  s.papers.View_Layer = v.viewLayer;
  s.papers.Edit_Layer = v.editLayer;
  s.papers.Layer_Data = v.layerData;
  // Compared before the next line overwrites the old value. A stored 1 with the box cleared gives
  // true; a stored 1 with the box ticked gives false.
  const bool scrollChanged = (s.displays.Scroll_Bar != 0) != v.scrollBar;
  s.displays.Scroll_Bar = v.scrollBar;
  s.menus.Draft_Menu = v.draftMenu;
  s.menus.Icon = v.menuIcon;
  s.menus.Ctrl = v.ctrlMenu;
  s.displays.Big_Key = v.bigKey;
  s.displays.Space_Key = v.spaceKey;
  s.displays.Seq_Key = v.seqKey == 4 ? 4 : 8;
  // The launcher: started or ended now; its start-up entry changed only
  // when the choice differs from what exists.
  const bool shortcut = out.hasStartupShortcut && out.hasStartupShortcut();
  // The shortcut and the running state are both read before anything is started or ended, so the
  // decisions below rest on how things stood when the sheet was confirmed.
  const bool running = out.launcherRunning && out.launcherRunning();
  s.displays.Startup = v.startup;
  // Running and registration are decided apart. With the box ticked, a launcher already running
  // and no shortcut, nothing is started but the tool is still run with "0" and "1". With the box
  // cleared, no launcher and no shortcut, none of the three actions happens.
  if (v.startup && !running && out.startLauncher) out.startLauncher();
  if (!v.startup && running && out.closeLauncher) out.closeLauncher();
  if (v.startup != shortcut && out.runAssociationTool)
    out.runAssociationTool({QStringLiteral("0"), QString::number(v.startup ? 1 : 0)});
  s.displays.Fep = v.fep;
  s.displays.Viewer = v.viewer;
  s.displays.Check_Update = v.checkUpdate;
  s.papers.ShellNew = v.shellNew;
  s.displays.Hit_Save[0] = v.hitSave[0];
  s.displays.Hit_Save[1] = v.hitSave[1];
  return scrollChanged;
}

void RegisterOptionCommands(CommandMap& commands, CMainFrame& frame, CDrawApp& app) {
  // Lets the sheet change the look itself. The handlers below do not read v.look after the sheet
  // closes, so this hook is the only way a new look gets through from here. Both forms of the
  // sheet get the same hooks.
  auto hooks = [&frame] {
    OptionsSheetHooks h;
    h.applyLook = [&frame](int look) { frame.ApplyAppLook(look); };
    return h;
  };
  commands.On(kCmdOptions, [&frame, &app, hooks] {
    DrawAppSettings& settings = app.Settings();
    std::string shortcutPath;
    OptionsSheetValues v = OptionsFromSettings(settings.values, app.Ui().nAppLook, g_menuShadow,
                                               settings.FindLauncherStartupShortcut(shortcutPath));
    // Leaving the sheet without confirming ends here, before any setting is stored or saved.
    if (!RunOptionsSheet(v, false, hooks(), &frame)) return;
    // StoreOptions leaves the two scale values out, so they are stored here and go through their
    // own save call, the same as in the scale-only command.
    settings.values.papers.Write_Scale = v.writeScale;
    settings.values.dimensions.Scale = v.dimScale;
    settings.LoadSaveScaleOptions(true);
    // The name and the folder are copied into the callbacks below, which then do not depend on
    // these locals.
    const std::string launcher = settings.launcherName;
    const QString folder = QCoreApplication::applicationDirPath();
    OptionsOutside out;
    out.hasStartupShortcut = [&settings] {
      std::string path;
      return settings.FindLauncherStartupShortcut(path);
    };
    out.launcherRunning = [launcher] { return LauncherRunning(launcher); };
    out.startLauncher = [launcher, folder, &frame] {
      // Beside this program, else on PATH; one that does not start is said.
      const std::filesystem::path found = cw::launcher::FindFamilyProgram(launcher, folder.toStdString());
      // An empty path means the program was not found; a path that fails to start gets a different
      // message. In both cases the rest of the options are still stored.
      if (found.empty()) {
        QMessageBox::warning(&frame, QStringLiteral("Tevara7"),
                             cw::launcher::ProgramNotFoundText(launcher, folder.toStdString()));
      } else if (!ExtRunProcess(QString::fromStdString(found.string()), {}, false)) {
        QMessageBox::warning(&frame, QStringLiteral("Tevara7"), cw::launcher::ProgramNotStartedText(found));
      }
    };
    out.closeLauncher = [launcher] { CloseLauncher(launcher); };
    out.runAssociationTool = [](const QStringList& p) { return ExtRunAssociationTool(p); };
    // Has to come before the save and ApplyToView below, since both work from the settings it
    // fills.
    const bool scrollChanged = StoreOptions(v, settings.values, out);
    g_menuShadow = v.menuShadow;
    // The view is touched only when the choice differs from before; without a drawing view the new
    // choice is just stored.
    if (scrollChanged)
      if (CDrawView* view = ActiveView(frame)) view->SetScrollBarsVisible(v.scrollBar);
    settings.LoadSaveSettings(kGroupOptions);
    ApplyToView(frame, settings.values);
  });
  commands.On(kCmdScaleOptions, [&frame, &app, hooks] {
    DrawAppSettings& settings = app.Settings();
    // No shortcut is looked up: only the two scale values are read back from v, so the false
    // passed for the start-up entry never reaches the settings.
    OptionsSheetValues v =
        OptionsFromSettings(settings.values, app.Ui().nAppLook, g_menuShadow, false);
    if (!RunOptionsSheet(v, true, hooks(), &frame)) return;
    settings.values.papers.Write_Scale = v.writeScale;
    settings.values.dimensions.Scale = v.dimScale;
    settings.LoadSaveScaleOptions(true);
    // Needed because the drawing keeps writeScale and keepScaleOnSubfig as copies of its own.
    ApplyToView(frame, settings.values);
  });
  commands.On(kCmdDragSettings, [&frame, &app] {
    RunDragSettingsDialog(app.Settings().values, &frame);
    // No result is tested here, so the group is saved each time the dialog closes.
    app.Settings().LoadSaveSettings(kGroupDragDisplay);
  });
  commands.On(kCmdMouseSettings, [&frame, &app] {
    MouseDialogEnv env;
    // The upper limit is twice the longer side of the primary screen: 1920 by 1080 gives 3840.
    // Without a primary screen env.most keeps the value it was created with.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      env.most = 2 * std::max(screen->size().width(), screen->size().height());
    // Any pen mode but 0 sets touch, and mode 2 sets touchBoth as well; mode 1 gives touch alone.
    env.touch = app.m_nPenMode != 0;
    env.touchBoth = app.m_nPenMode == 2;
    env.beep = [] { QApplication::beep(); };
    if (!RunMouseSettingsDialog(app.Settings().values, env, &frame)) return;
    app.Settings().LoadSaveSettings(kGroupMouse);
    ApplyMouseToView(frame, app.Settings().values);
  });
  commands.On(kCmdViewSettings, [&frame, &app] {
    CDrawView* view = ActiveView(frame);
    // Null without a drawing view. The dialog still runs then: the three display switches start
    // from their defaults and are not written back, while the text and overlay settings are.
    DisplayState* display = view ? &view->Session().settings.display : nullptr;
    ViewRunValues run;
    TextDisplaySettings& text = app.Settings().program.text;
    // The text mode and the three switches belong to the running program or drawing, not to
    // AppSettings, so they go into the dialog through run and are copied out again after it is
    // confirmed.
    run.textMode = text.TextDisplayMode;
    if (display) {
      run.hatches = display->bShowHatches != 0;
      run.scaleAreas = display->bShowScaleAreas != 0;
      run.references = display->bShowCheckOverlay != 0;
    }
    ViewPrimitiveChanges changes;
    AppSettings& s = app.Settings().values;
    if (!RunViewPrimitiveDialog(s, run, &frame, &changes)) return;
    const auto& d = s.displays;
    text.TextDisplayMode = run.textMode;
    // Only the running copy is limited: a Kanji_Dot of 15 works as 10 and one of -3 as 0, while
    // the stored number stays as it is.
    text.SimpleTextDots = std::clamp(d.Kanji_Dot, 0, 10);
    text.OverstrikeShift = d.Text_Offset;
    text.AlwaysExpandEmbedded = d.Text_Variable;
    text.NarrowPunctuation = d.Text_Cut;
    text.EraseUnderText = d.Text_Clean;
    text.EraseMarginUpDown = d.Text_Clean_Offset[0];
    text.EraseMarginLeftRight = d.Text_Clean_Offset[1];
    if (display) {
      display->bShowHatches = run.hatches;
      display->bShowScaleAreas = run.scaleAreas;
      display->bShowCheckOverlay = run.references;
      // A width of 0 or less is drawn as 1.
      display->nOverlayPenWidth = std::max(1, d.Refer_Wide);
    }
    CheckOverlayStyle& overlay = app.Settings().formats.checkOverlay;
    // Zero or a negative size falls back to 6.
    overlay.textSize = d.Refer_Text > 0 ? d.Refer_Text : 6;
    overlay.bold = d.Refer_Bold != 0;
    overlay.italic = d.Refer_Italic != 0;
    // Comes after the text settings above have been replaced and before the refresh at the end, so
    // the drawing is shown with the new widths. It covers the whole document, so it runs only when
    // the dialog reports a change that affects widths.
    if (view && changes.textWidths) TextRecomputeAllWidths(view->Doc());
    app.Settings().LoadSaveSettings(kGroupFigureDisplay);
    if (view) view->Session().engine.Host().RefreshView();
  });
  commands.On(kCmdFileAssociation, [&frame, &app] {
    FileExtHooks h;
    h.runTool = [](const QStringList& p) { return ExtRunAssociationTool(p); };
    // Only the Yes button counts as consent; closing the box is the same as No.
    h.ask = [&frame](const std::string& text) {
      return QMessageBox::question(&frame, QApplication::applicationName(),
                                   QString::fromStdString(text)) == QMessageBox::Yes;
    };
    h.message = [&frame](const std::string& text) {
      QMessageBox::information(&frame, QApplication::applicationName(), QString::fromStdString(text));
    };
    // The second argument tells the dialog whether the program's own file type table has an entry
    // for .dwg.
    RunFileExtDialog(app.Profile(), FileTypes().FindByExtension(".dwg") != nullptr, h, &frame);
  });
  // The layer-access toggles change the running program; the profile
  // follows when the options are next confirmed.
  struct Toggle {
    // Pairs a command with the setting it flips, so one handler body serves all the toggles. A
    // further toggle needs only another entry in the list below.
    unsigned id;
    int AppSettings::PapersSection::*member;
  };
  for (const Toggle t : {Toggle{kCmdToggleWriteLayer, &AppSettings::PapersSection::Write_Layer},
                         Toggle{kCmdToggleViewLayerReadable, &AppSettings::PapersSection::View_Layer},
                         Toggle{kCmdToggleViewLayerEditable, &AppSettings::PapersSection::Edit_Layer}}) {
    // The entry is captured by value, since the loop variable is gone by the time the command is
    // called.
    commands.On(t.id, [&frame, &app, t] {
      int& value = app.Settings().values.papers.*t.member;
      // Any value other than 0 counts as on: 2 goes to 0, and the next call makes it 1.
      value = value ? 0 : 1;
      ApplyToView(frame, app.Settings().values);
    });
    // The check mark is read from the settings each time, so it also follows changes made on the
    // options sheet.
    commands.OnUpdate(t.id, [&app, t](CmdUI& ui) {
      ui.SetCheck(app.Settings().values.papers.*t.member != 0);
    });
  }
}

}  // namespace tv
