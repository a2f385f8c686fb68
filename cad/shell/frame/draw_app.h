#pragma once
// The application object of Tevara7: holds paths, settings, the command
// router and the main frame; brings the program up in a fixed order and
// saves and releases everything at exit; routes the mouse wheel to the pane
// under the cursor.
#include <QObject>
#include <QPointer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/res/command_router.h"
#include "cad/shell/custom/app_custom.h"
#include "cad/shell/frame/app_folders.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/frame/command_line.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/tools/external/ext_helpers.h"
#include "cad/tools/external/ext_run.h"
#include "platform/error_report.h"
#include "platform/filea.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace cw::launcher {
class PeerServer;
}

namespace tv {

class CMainFrame;
class LayerNameAttrList;
struct FormatSettings;
class AutomationService;
class CSplashWnd;

struct AppOptions {
  // The program's path; empty: the running program.
  std::filesystem::path exePath;
  // The profile's folder; empty: the standard one.
  std::filesystem::path profileFolder;
  // The moment the process started (for the start-up time).
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // The start keeps the user's desktop registrations (the automation
  // service's activation file, the file types) up to date; the program
  // sets it, tests leave the desktop alone.
  bool registerDesktop = false;
};

// The settings services the application provides to the settings load.
class ShellSettingsHost : public SettingsHost {
 public:
  std::string LoadResourceString(int id) override;
  void ReadVersionText(std::string& productVersion, std::string& legalNotice) override;
  // The custom set and the launcher into the application's key lists.
  bool ReadCustomSet(const std::string& path) override;
  // The application's lists the two above read into.
  CustomLists* customLists = nullptr;
  bool ReadLauncherFile(const std::string& path) override;
  // The layer-name attribute file named at start-up (Papers\Name_Attr)
  // into layerNameAttrs.
  bool ReadLayerNameAttributes(const std::string& path) override;
  // The program's list the file is read into (the application's settings;
  // null: the file is refused).
  LayerNameAttrList* layerNameAttrs = nullptr;
  // The DWG converter of the folder (PATH when empty) and the "dwg" type.
  void FindDwgConverter(const std::string& folder) override;
  // The conversion settings of a section into the program's store.
  void LoadConversionSettings(std::string_view section) override;

  // The application's format settings the DWG route and the Jw_cad
  // settings go into (null: none kept).
  FormatSettings* formats = nullptr;
  // The application's conversion settings the sections load into (null:
  // none loaded).
  ConversionStore* conversion = nullptr;
};

class CDrawApp : public QObject {
  Q_OBJECT
 public:
  explicit CDrawApp(AppOptions options = {});
  ~CDrawApp() override;
  CDrawApp(const CDrawApp&) = delete;
  CDrawApp& operator=(const CDrawApp&) = delete;

  // The start-up sequence; false ends the process.  args: the arguments
  // after the program name.
  bool InitInstance(const std::vector<std::string>& args);
  // The drawing named on the command line was handed to the running
  // instance that has it open (InitInstance returned false: nothing failed).
  bool HandedOver() const { return handedOver_; }

  cw::Profile& Profile() { return *profile_; }
  DrawAppSettings& Settings() { return *settings_; }
  CommandRouter& Router() { return router_; }
  CommandMap& Commands() { return commands_; }
  // The look, pane layout and switches the application keeps for its
  // frame and commands.
  ShellUiState& Ui() { return ui_; }
  // The custom set, launcher, history and macro with their runner.
  AppCustom& Custom() { return custom_; }
  // The interpreters of external programs by kind (profile section
  // "External").
  ext::ExtInterpreterSettings& Interpreters() { return interpreters_; }
  // The external program the next external transformation runs.
  ExtProgramChoice& ExternalProgram() { return externalProgram_; }
  // The map of the drawing session that takes the application's snap,
  // selection-mode and selection-filter commands (null: those commands
  // show disabled).  The frame sets it with its view and clears it.
  void SetSessionCommands(const CommandMap* map) { sessionCommands_ = map; }
  CMainFrame* MainFrame() const { return frame_.get(); }
  const AppFolders& Folders() const { return folders_; }
  const CCommandLineInfoX& CommandLine() const { return cmdInfo_; }

  // Routes a command now / after the current event.
  bool SendCommand(unsigned id);
  void PostCommand(unsigned id);

  void CloseSplash();
  CSplashWnd* Splash() const { return splash_; }

  // "%.3f" style number format from the decimal digits; shows "mm.3"
  // style in pane 114 when the unit display is on.
  void UpdateNumberFormat();
  const std::string& NumberFormat() const { return numberFormat_; }
  int m_nDecimalDigits = 3;
  int m_nUnit = 0;

  // The menu bar: full (menu 128) or the server menu (5).
  void BuildMenuBar(bool full);
  // An automation client's program whose window was never shown (nothing
  // of it laid out or drawn).
  bool ShownNothing() const;
  // Whether the last menu bar asked for is the full one.
  bool FullMenu() const { return fullMenu_; }

  // The per-run scratch folder, made on first use and removed at exit.
  const cw::TempDir* ScratchFolder();

  // Copy format 0-2 (commands 33256-33258).
  int m_nCopyFormat = 0;
  // Administrator (root) and pen mode (0 none, 1 tablet, 2 touch screen).
  bool m_bAdmin = false;
  int m_nPenMode = 0;
  bool m_bFirstStartToday = false;

  // A message box with a string-table text; returns the button pressed.
  int MessageBoxId(unsigned stringId, int icon = 1);
  int MessageBoxText(const QString& text, int icon = 1);
  // A message box by the engine's flags (buttons: MB_OK 0, MB_OKCANCEL 1,
  // MB_YESNOCANCEL 3, MB_YESNO 4, MB_RETRYCANCEL 5; icons 0x10 stop, 0x20
  // question, 0x30 warning, 0x40 information; 0x100 the second button is
  // the default); returns IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6 or IDNO 7.
  // Without shown messages it answers the safe choice: OK, or No.
  int MessageBoxFlags(const QString& text, unsigned flags);
  // Message boxes are shown (false in tests: they are only recorded).
  bool showMessages = true;
  std::vector<std::string> shownMessages;

  // Services the later parts of the program provide.  Unset: the service
  // is not there (opening fails; one program window).
  std::function<bool(const std::string& path)> openDocumentFile;
  // Whether the drawing named on the command line may be opened when
  // another program has it open (the question; unset: it may).
  std::function<bool(const std::string& path)> mayOpenDocumentFile;
  // Makes a new drawing as File New does (the template, A3, 1:100, the
  // standard text formats).  With bOnlyRenew only when the last open asked
  // for one (a template named to be opened); false when none was made.
  std::function<bool(bool bOnlyRenew)> newDocument;
  std::function<int()> countProgramWindows;
  // The program's file types on the desktop: registered at each start (the
  // program's path given), removed by "-Unregister".  Unset: nothing.
  std::function<void(const std::filesystem::path& program)> registerFileTypes;
  std::function<void()> unregisterFileTypes;
  // Sees every command sent first; true takes it (context help).
  std::function<bool(unsigned id)> commandFilter;

  // Milliseconds from the process start to the first frame painted once
  // the start's drawing is there (the new drawing, or the drawing named on
  // the command line opened), or nullopt before it.
  std::optional<double> StartupMilliseconds() const { return startupMs_; }

 signals:
  void firstFramePainted();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool CreateMainFrame();
  void RegisterCommands();
  void PumpPosted();
  void InstallServices();
  bool ProcessShellCommand();
  // The start's drawing is there: the next painted frame ends the start-up.
  void FinishStartup();
  // The tray launcher reaches the running program through its socket:
  // the shown drawing's folder, raising the window, closing it.
  void ListenForLauncher();

  AppOptions options_;
  CCommandLineInfoX cmdInfo_;
  bool handedOver_ = false;
  AppFolders folders_;
  ShellSettingsHost settingsHost_;
  std::unique_ptr<cw::Profile> profile_;
  std::unique_ptr<DrawAppSettings> settings_;
  ShellUiState ui_;
  AppCustom custom_;
  ext::ExtInterpreterSettings interpreters_;
  ExtProgramChoice externalProgram_;
  CommandRouter router_;
  CommandMap commands_;
  const CommandMap* sessionCommands_ = nullptr;
  std::unique_ptr<CMainFrame> frame_;
  // The automation object on the session bus (a start with -Automation);
  // destroyed before the frame.
  std::unique_ptr<AutomationService> automation_;
  CSplashWnd* splash_ = nullptr;
  std::unique_ptr<cw::TempDir> scratch_;
  std::unique_ptr<cw::launcher::PeerServer> launcherLink_;
  std::string numberFormat_ = "%.3f";
  std::optional<double> startupMs_;
  // The start's shell command is done: the next frame ends the start-up.
  bool startupDone_ = false;
  bool fullMenu_ = true;
  bool pumpScheduled_ = false;
  bool initialized_ = false;

  class Reporter;
  class Progress;
  std::unique_ptr<Reporter> reporter_;
  std::unique_ptr<Progress> progress_;
  cw::ErrorReporter* previousReporter_ = nullptr;
  cw::FileProgressSink* previousProgress_ = nullptr;
};

// The application object of the running program (null before and after).
extern CDrawApp* g_App;  // process-wide: the one application object of the run (like qApp), for dialogs and free functions no owner hands it to

}  // namespace tv
