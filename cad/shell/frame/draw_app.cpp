#include "cad/shell/frame/draw_app.h"
#include "cad/shell/settings/ext_settings.h"
#include "cad/tools/external/ext_run.h"

#include "cad/tools/external/ext_helpers.h"

#include "cad/shell/automation/automation_service.h"

#include <vector>
#include "cad/engine/number_input.h"
#include "cad/shell/custom/custom_files.h"
#include "cad/engine/option_readback.h"
#include "cad/shell/settings/fs_paths.h"
#include "cad/shell/settings/option_settings.h"
#include "cad/shell/settings/fit_settings_sync.h"
#include "cad/shell/settings/part_settings_sync.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/shell/frame/network_wiring.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/cp932.h"

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputDevice>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cad/layers/layer_name_attr.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/cad_name_dlgs.h"
#include "cad/shell/dialogs/customize_sheet.h"
#include "cad/shell/dialogs/file_dialogs.h"
#include "cad/shell/dialogs/keypad_sheet.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/picture_view.h"
#include "cad/shell/frame/dwg_process.h"
#include "cad/shell/frame/frame_help.h"
#include "cad/shell/frame/instance_link.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/frame/splash_wnd.h"
#include "cad/shell/frame/print_job.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/res/ids/command_ids.h"
#include "launcher/label_buddies.h"
#include "launcher/peer_server.h"
#include "platform/temp_dir.h"
#include "platform/xdg_desktop.h"

#ifndef CW_PRODUCT_VERSION
#define CW_PRODUCT_VERSION "7.0"
#endif

namespace tv {

CDrawApp* g_App = nullptr;

namespace {
QString Str(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

std::string ShellSettingsHost::LoadResourceString(int id) {
  return id < 0 ? std::string() : std::string(res::String(static_cast<unsigned>(id)));
}

bool ShellSettingsHost::ReadCustomSet(const std::string& path) {
  if (!customLists) return false;
  if (!tv::ReadCustomFile(*customLists, std::filesystem::path(path), 1, true)) return false;
  customLists->customFile = path;
  return true;
}

bool ShellSettingsHost::ReadLauncherFile(const std::string& path) {
  if (!customLists) return false;
  if (!tv::ReadLauncherFile(*customLists, std::filesystem::path(path), 1, true)) return false;
  customLists->launcherFile = path;
  return true;
}

bool ShellSettingsHost::ReadLayerNameAttributes(const std::string& path) {
  if (!layerNameAttrs) return false;
  LayerNameAttrList& list = *layerNameAttrs;
  if (!list.Read(std::filesystem::path(path), nullptr)) return false;
  list.path = path;
  return true;
}

void ShellSettingsHost::FindDwgConverter(const std::string& folder) {
  if (formats) SetUpDwgRoute(folder, formats->dwgRoute);
}

void ShellSettingsHost::LoadConversionSettings(std::string_view section) {
  if (!conversion) return;
  conversion->LoadSection(section);
  if (section == "JWC" && formats) ApplyJwcToJww(conversion->jwc, formats->jww.settings);
}

void ShellSettingsHost::ReadVersionText(std::string& productVersion, std::string& legalNotice) {
  productVersion = CW_PRODUCT_VERSION;
  legalNotice = "Copyright (C) Calderwyn";
}

// Reports of the lower layers shown in a message box.
class CDrawApp::Reporter : public cw::ErrorReporter {
 public:
  explicit Reporter(CDrawApp& app) : app_(app) {}
  void Report(const cw::ErrorReportEntry& entry) override {
    int icon = 1;
    switch (entry.icon) {
      case cw::ReportIcon::Information:
        icon = 2;
        break;
      case cw::ReportIcon::Question:
        icon = 3;
        break;
      case cw::ReportIcon::Stop:
        icon = 0;
        break;
      default:
        break;
    }
    app_.MessageBoxText(QString::fromStdString(cw::FormatErrorReport(entry)), icon);
  }

 private:
  CDrawApp& app_;
};

// File progress in tenths shown in the status bar.
class CDrawApp::Progress : public cw::FileProgressSink {
 public:
  explicit Progress(CDrawApp& app) : app_(app) {}
  void SetProgress(int tenth) override {
    if (CMainFrame* f = app_.MainFrame()) f->ShowProgress(nullptr, tenth);
  }

 private:
  CDrawApp& app_;
};

CDrawApp::CDrawApp(AppOptions options) : options_(std::move(options)) {
  g_App = this;
  // The mnemonic of every label moves the focus to its control.
  if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance()))
    cw::launcher::InstallLabelBuddies(*gui);
  settingsHost_.customLists = &custom_.lists;
  profile_ = options_.profileFolder.empty()
                 ? std::make_unique<cw::Profile>("Tevara7")
                 : std::make_unique<cw::Profile>("Tevara7", options_.profileFolder);
  settings_ = std::make_unique<DrawAppSettings>(*profile_, settingsHost_);
  settingsHost_.layerNameAttrs = &settings_->program.layerNameAttrs;
  settingsHost_.formats = &settings_->formats;
  settingsHost_.conversion = &settings_->conversion;
  // The option bar's command parameters load and save with the settings.
  settings_->AddSettingRows(OptionSettingRows(), &settings_->program.options);
  // The interpreters of external programs by kind.
  settings_->AddSettingRows(ExtInterpreterRows(), &interpreters_);
  // The conversion settings live in the same profile; a template load or
  // save joins the recent DXF templates.
  ConversionStore& conversion = settings_->conversion;
  conversion.SetDefaults();
  conversion.ResetLoadedFlag();
  conversion.SetProfile(profile_.get());
  conversion.hooks.addRecentTemplate = [this](const std::filesystem::path& path) {
    settings_->recent.RecentListAdd(259, path.string());  // menu 259 "DXT"
  };
  conversion.hooks.userName = [this] { return cw::Utf8ToCp932(settingsHost_.UserName()); };
  conversion.hooks.jwcChanged = [this] {
    ApplyJwcToJww(settings_->conversion.jwc, settings_->formats.jww.settings);
  };
  // The file dialogs' buttons send their commands to this application; the
  // conversion button hands where it was asked for through the UI state.
  FileDialogServices& fileDialogs = FileDialogHooks();
  fileDialogs.sendCommand = [this](unsigned id) { SendCommand(id); };
  fileDialogs.sendConvertCommand = [this](unsigned id, const ConvertRequest& from) {
    Ui().ConvertFrom = from;
    SendCommand(id);
    Ui().ConvertFrom = {};
  };
  reporter_ = std::make_unique<Reporter>(*this);
  progress_ = std::make_unique<Progress>(*this);
  RegisterCommands();
}

CDrawApp::~CDrawApp() {
  UninstallKeypadWindows();
  // Exit: the general settings, the lists, the scratch folder.
  if (initialized_) {
    if (frame_ && frame_->isVisible()) frame_->close();
    // What is saved below reaches the profile in one locked update.
    cw::Profile::Batch exitSave(*profile_);
    // The keypad's calculator page and calculator-alone choices.
    settings_->values.displays.Caluc = g_CalcPageLast;
    settings_->values.displays.Caluc_Only = g_CalcOnly;
    settings_->values.displays.Cloud[0] = settings_->program.options.cloudChord;
    settings_->values.displays.Cloud[1] = settings_->program.options.cloudHeight;
    PartPlacementToProfile(*settings_);
    settings_->LoadSaveSettings(kGroupPartPlacement);
    FitSettingsToProfile(*settings_);
    settings_->LoadSaveSettings(kGroupFitting);
    settings_->LoadSaveSettings(98);
    // The DXF conversion settings, when this run loaded them.
    settings_->conversion.SaveAtExit();
    settings_->recent.FreeRecentLists();
  }
  CloseSplash();
  if (scratch_) scratch_->Remove();
  qApp->removeEventFilter(this);
  router_.SetTarget(CmdTarget::Application, nullptr);
  frame_.reset();
  cw::SetErrorReporter(previousReporter_);
  cw::SetFileProgressSink(previousProgress_);
  if (g_App == this) g_App = nullptr;
  FileDialogHooks().sendCommand = nullptr;
  FileDialogHooks().sendConvertCommand = nullptr;
  if (settings_) {
    settings_->conversion.hooks = {};
    settings_->conversion.SetProfile(nullptr);
  }
}

void CDrawApp::InstallServices() {
  previousReporter_ = cw::SetErrorReporter(reporter_.get());
  previousProgress_ = cw::SetFileProgressSink(progress_.get());
  router_.SetTarget(CmdTarget::Application, &commands_);
  qApp->installEventFilter(this);
}

void CDrawApp::RegisterCommands() {
  // The commands of the drawing session (snap and selection modes, the
  // selection filter) go to the session's map.
  for (unsigned id : DrawSession::AppCommandIds()) {
    commands_.On(id, [this, id] {
      if (sessionCommands_) sessionCommands_->Dispatch(id);
    });
    commands_.OnUpdate(id, [this](CmdUI& ui) {
      // Without an update handler of its own, a command the session
      // handles is enabled.
      if (!sessionCommands_) ui.Enable(false);
      else if (!sessionCommands_->Update(ui)) ui.Enable(sessionCommands_->Covers(ui.id));
    });
  }
  commands_.On(ID_SELECT_OBJECT, [this] {
    ui_.ObjectSelectMode = ui_.ObjectSelectMode ? 0 : 1;
    // Off: no picture stays selected.
    if (ui_.ObjectSelectMode == 0 && frame_)
      if (auto* v = dynamic_cast<CDrawView*>(frame_->DrawView())) v->Pictures().Select(nullptr);
  });
  commands_.OnUpdate(ID_SELECT_OBJECT,
                     [this](CmdUI& ui) { ui.SetCheck(ui_.ObjectSelectMode == 1); });
  commands_.OnRange(ID_COPY_FORMAT_NATIVE, ID_COPY_FORMAT_METAFILE, [this](unsigned id) {
    m_nCopyFormat = static_cast<int>(id - ID_COPY_FORMAT_NATIVE);
    // The drawing format ends the running area copy.
    if (id == ID_COPY_FORMAT_NATIVE && router_.Query(ID_COPY_AREA_TO_CLIPBOARD).checked)
      PostCommand(ID_END_COMMAND);
  });
  commands_.OnUpdateRange(ID_COPY_FORMAT_NATIVE, ID_COPY_FORMAT_METAFILE, [this](CmdUI& ui) {
    const int i = static_cast<int>(ui.id - ID_COPY_FORMAT_NATIVE);
    ui.Enable(ui_.CopyFormatAvailable[i] != 0);
    ui.SetRadio(m_nCopyFormat == i);
  });
  commands_.On(ID_APP_EXIT, [this] {
    if (frame_) frame_->close();
  });
  // The customisation sheet edits the menus and keys in place; they are saved whenever it
  // closes, and it opens again after a shortcut file was read.
  commands_.On(kCmdCustomize, [this] {
    const bool reopen = RunCustomizeSheet(settings_->values, frame_.get());
    settings_->LoadSaveSettings(kGroupMenusAndKeys);
    if (reopen) PostCommand(kCmdCustomize);
  });
}

bool CDrawApp::SendCommand(unsigned id) {
  // While the program waits for an outside program, commands are refused.
  if (ExtProcessWaiting()) {
    QApplication::beep();
    return false;
  }
  if (commandFilter && commandFilter(id)) return true;
  const bool done = router_.Send(id);
  if (frame_) frame_->UpdateCommandUI();
  return done;
}

void CDrawApp::PostCommand(unsigned id) {
  router_.Post(id);
  if (pumpScheduled_) return;
  pumpScheduled_ = true;
  QTimer::singleShot(0, this, [this] { PumpPosted(); });
}

void CDrawApp::PumpPosted() {
  // Posted commands wait while an outside program is waited for.
  if (ExtProcessWaiting()) {
    QTimer::singleShot(50, this, [this] { PumpPosted(); });
    return;
  }
  pumpScheduled_ = false;
  router_.Pump();
}

void CDrawApp::CloseSplash() {
  if (!splash_) return;
  splash_->close();
  delete splash_;
  splash_ = nullptr;
}

void CDrawApp::UpdateNumberFormat() {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%%.%df", m_nDecimalDigits);
  numberFormat_ = buf;
  settings_->program.dim.DecimalDigits = m_nDecimalDigits;
  if (frame_ && settings_->values.displays.Unit_Status) {
    static const char* const kUnits[] = {"mm", "cm", "m", "km"};
    const char* unit = kUnits[(m_nUnit >= 0 && m_nUnit < 4) ? m_nUnit : 0];
    frame_->SetPaneTextById(
        114, QStringLiteral("%1.%2").arg(QString::fromLatin1(unit)).arg(m_nDecimalDigits));
  }
}

const cw::TempDir* CDrawApp::ScratchFolder() {
  if (!scratch_) {
    scratch_ = std::make_unique<cw::TempDir>();
    if (!scratch_->Create("TVD")) {
      scratch_.reset();
      return nullptr;
    }
  }
  return scratch_.get();
}

int CDrawApp::MessageBoxId(unsigned stringId, int icon) {
  return MessageBoxText(Str(res::String(stringId)), icon);
}

int CDrawApp::MessageBoxText(const QString& text, int icon) {
  shownMessages.push_back(text.toStdString());
  if (!showMessages) return QMessageBox::Ok;
  QMessageBox::Icon i = QMessageBox::Warning;
  switch (icon) {
    case 0:
      i = QMessageBox::Critical;
      break;
    case 2:
      i = QMessageBox::Information;
      break;
    case 3:
      i = QMessageBox::Question;
      break;
    default:
      break;
  }
  QMessageBox box(i, QStringLiteral("Tevara7"), text, QMessageBox::Ok,
                  frame_ ? frame_.get() : nullptr);
  return box.exec();
}

int CDrawApp::MessageBoxFlags(const QString& text, unsigned flags) {
  shownMessages.push_back(text.toStdString());
  const unsigned buttons = flags & 0xF;
  const bool yesNo = buttons == 3 || buttons == 4;
  if (!showMessages) return yesNo ? 7 : 1;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags & 0xF0) {
    case 0x10:
      icon = QMessageBox::Critical;
      break;
    case 0x20:
      icon = QMessageBox::Question;
      break;
    case 0x30:
      icon = QMessageBox::Warning;
      break;
    case 0x40:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int id;
  };
  std::vector<Choice> choices;
  switch (buttons) {
    case 1:
      choices = {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}};
      break;
    case 3:
      choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}};
      break;
    case 4:
      choices = {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}};
      break;
    case 5:
      choices = {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}};
      break;
    default:
      choices = {{QMessageBox::Ok, 1}};
      break;
  }
  QMessageBox box(icon, QStringLiteral("Tevara7"), text, QMessageBox::NoButton,
                  frame_ ? frame_.get() : nullptr);
  for (const Choice& c : choices) box.addButton(c.button);
  const std::size_t def = (flags & 0x100) && choices.size() > 1 ? 1 : 0;
  box.setDefaultButton(choices[def].button);
  const int pressed = box.exec();
  for (const Choice& c : choices)
    if (pressed == c.button) return c.id;
  // Closed by Escape or the title bar: the cancel, else the last choice.
  return choices.back().id;
}

void CDrawApp::BuildMenuBar(bool full) {
  fullMenu_ = full;
  // A frame furnished on its first show builds the menu bar then.
  CKoMenuBar* bar = frame_ ? frame_->MenuBar() : nullptr;
  if (!bar) return;
  const res::Menu* draw = res::FindMenu(308);
  const res::Menu* main = res::FindMenu(full ? 128 : 5);
  if (!draw || !main) return;
  if (bar->SourceMenu() != main) bar->LoadMenu(*main);
  std::error_code ec;
  const bool help = std::filesystem::exists(folders_.helpFilePath, ec);
  bar->SetDrawMenu(*draw, settings_->values.menus.Draft_Menu != 0, help);
  for (int pos : {0, 1}) {
    if (static_cast<std::size_t>(pos) >= main->items.size() ||
        main->items[static_cast<std::size_t>(pos)].kind != res::MenuItemKind::Popup)
      continue;
    bar->ReplaceMenuButton(pos, BuildPopupMenu(main->items[static_cast<std::size_t>(pos)], bar));
  }
  // New pop-ups report their state and prompts like the others.
  for (QAction* a : bar->actions())
    if (QMenu* m = a->menu()) frame_->ConnectMenu(m);
  bar->adjustSize();
}

bool CDrawApp::CreateMainFrame() {
  frame_ = std::make_unique<CMainFrame>(*this);
  // An automation client's program stays hidden until the client shows
  // it: its bars, command tree and interface font wait until then.
  if (cmdInfo_.m_bRunAutomated) frame_->FurnishOnShow();
  if (!frame_->LoadFrame()) {
    frame_.reset();
    return false;
  }
  InstallHelpAndSwitcher(*this, *frame_);
  InstallNetworkWiring(*this, *frame_);
  if (auto* view = frame_->DrawView()) {
    connect(view, &DrawingViewPane::painted, this, [this] {
      if (!startupDone_ || startupMs_) return;
      const auto now = std::chrono::steady_clock::now();
      startupMs_ = std::chrono::duration<double, std::milli>(now - options_.started).count();
      emit firstFramePainted();
    });
  }
  if (!cmdInfo_.m_bRunAutomated) frame_->show();
  return true;
}

bool CDrawApp::ProcessShellCommand() {
  switch (cmdInfo_.m_nShellCommand) {
    case CCommandLineInfoX::FileNew:
    case CCommandLineInfoX::FileNothing:
    case CCommandLineInfoX::AppRegister:
      return true;
    case CCommandLineInfoX::FileOpen:
      if (openDocumentFile && openDocumentFile(cmdInfo_.m_strFileName)) return true;
      // A template named on the command line becomes a new drawing made
      // from it, as File Open does with one.
      return newDocument && newDocument(true);
    default:
      // Printing, DDE and unregistering have no service on this system.
      return false;
  }
}

void CDrawApp::ListenForLauncher() {
  // Closing asks about unsaved work as the window's own close does.
  auto h = cw::launcher::PeerServer::ForWindow(
      [this]() -> QWidget* { return frame_.get(); },
      [this] {
        auto* view = frame_ ? qobject_cast<CDrawView*>(frame_->DrawView()) : nullptr;
        if (!view) return std::string();
        return std::filesystem::path(view->Session().doc.GetPathName()).parent_path().string();
      });
  launcherLink_ = std::make_unique<cw::launcher::PeerServer>("Tevara7", std::move(h));
  launcherLink_->Listen();
}

bool CDrawApp::InitInstance(const std::vector<std::string>& args) {
  // 1-4: the program's path, the user's rights and pen, services.
  const std::filesystem::path exe =
      options_.exePath.empty()
          ? std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())
          : options_.exePath;
  m_bAdmin = ::geteuid() == 0;
  m_nPenMode = 0;
  for (const QInputDevice* d : QInputDevice::devices()) {
    if (d->type() == QInputDevice::DeviceType::TouchScreen) m_nPenMode = 2;
    else if (d->type() == QInputDevice::DeviceType::Stylus && m_nPenMode == 0) m_nPenMode = 1;
  }
  InstallServices();
  InstallKeypadWindows([app = QPointer<CDrawApp>(this)] {
    if (app) app->UpdateNumberFormat();
  });

  // 5-7: early settings, command line, splash.
  settings_->LoadEarlySettings();
  const AppSettings& v = settings_->values;
  ui_.nDrawingViewColumn = v.settings.TreeLR ? 1 : 0;
  // Pane sizes out of range (a profile edited by hand) must not hide the
  // drawing: they are kept within the screen's working area.
  {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1 << 16, 1 << 16);
    ui_.nCommandPaneWidth = std::clamp(v.settings.TreeWidth, 0, MaxCommandPaneWidth(area.width()));
    ui_.nKeyPlanHeight = std::clamp(v.settings.KeyHeight, 0, MaxKeyPlanHeight(area.height()));
  }
  cmdInfo_.Parse(args);
  // 14 (early): "-Unregister" removes what the starts registered for the
  // user and ends; an embedding client has no service on this system.
  if (cmdInfo_.m_nShellCommand == CCommandLineInfoX::AppUnregister) {
    RemoveAutomationServiceFile(XdgDataHome());
    if (unregisterFileTypes) unregisterFileTypes();
    return false;
  }
  if (cmdInfo_.m_bRunEmbedded) {
    std::fprintf(stderr, "Tevara7: -Embedding: 埋め込みのクライアントからは起動できません。\n");
    std::fflush(stderr);
    return false;
  }
  // Every other start keeps the activation file of the automation service
  // and the program's file types on the desktop up to date.
  if (options_.registerDesktop) {
    WriteAutomationServiceFile(XdgDataHome(), exe);
    if (registerFileTypes) registerFileTypes(exe);
  }
  const bool automated = cmdInfo_.m_bRunAutomated;
  if (automated) cmdInfo_.m_bShowSplash = false;
  // A drawing that another instance of the program has open goes to that
  // instance, whose window comes to the front; this start ends before it
  // shows anything.  (A converter's output is a new file of its own.)
  if (!automated && cmdInfo_.m_nShellCommand == CCommandLineInfoX::FileOpen && !cmdInfo_.dxf &&
      !cmdInfo_.m_strFileName.empty() &&
      ActivateInstanceWithDrawing(
          InstanceLink::DefaultFolder(QStringLiteral("Tevara7"), profile_->FilePath()),
          QString::fromStdString(cmdInfo_.m_strFileName))) {
    handedOver_ = true;
    return false;
  }
  if (cmdInfo_.m_bShowSplash) {
    splash_ = new CSplashWnd(QString::fromStdString(settings_->productVersion),
                             QString::fromStdString(settings_->legalNotice));
    splash_->onClose = [this] { QTimer::singleShot(0, this, [this] { CloseSplash(); }); };
    // Fading needs a window system that can change a window's opacity.
    const QString platform = QGuiApplication::platformName();
    splash_->CreateSplash(platform == QLatin1String("xcb") ||
                          platform.startsWith(QLatin1String("wayland")));
    splash_->repaint();
  }

  // 8-10: folders.
  folders_ = ComputeAppFolders(exe, cw::xdg::DataHome().string(), cw::PrivateTempBase().string());
  OpenTempFolder(folders_);
  InstallCadFileNameHook(folders_.installFolder);
  settings_->programFolder = folders_.programFolder;
  settings_->dataFolder = folders_.dataFolder;
  settings_->backupFolder = folders_.backupFolder;

  // 11-12: recent list and the full settings.
  settings_->recent.CreateRecentFileList(v.papers.Recent_File);
  settings_->LoadSaveSettings(0);
  g_CalcPageLast = v.displays.Caluc != 0 ? 1 : 0;
  g_CalcOnly = v.displays.Caluc_Only != 0 ? 1 : 0;
  // The cloud mark's chord and height are kept as "Displays" "Cloud".
  TakeCloudPair(v.displays.Cloud, settings_->program.options);
  m_bFirstStartToday = settings_->firstStartOfDay;
  initialized_ = true;

  // 16-17: the main frame, the menu bar, the idle state.
  if (!CreateMainFrame()) {
    CloseSplash();
    MessageBoxId(612, 0);
    return false;
  }
  BuildMenuBar(true);
  frame_->ResetAfterLoad();
  frame_->repaint();

  // 18: the splash closes shortly (fading on the first start of a day).
  if (splash_) {
    splash_->StartCloseTimer(m_bFirstStartToday);
  }

  // An automation client drives an invisible program: a new drawing and
  // the service on the session bus, nothing else of the command line.
  if (automated) {
    if (newDocument) newDocument(false);
    QString error;
    automation_ = StartProgramAutomation(*this, &error);
    if (!automation_) {
      std::fprintf(stderr, "Tevara7: -Automation: %s\n", error.toLocal8Bit().constData());
      std::fflush(stderr);
      return false;
    }
    ui_.CopyFormatAvailable[0] = 1;
    FinishStartup();
    return true;
  }

  ListenForLauncher();
  // 19: the shell command.
  if (cmdInfo_.m_nShellCommand == CCommandLineInfoX::FileNew) {
    bool opened = false;
    if (v.papers.Open_Last) {
      const std::string last = v.papers.Last_File;
      settings_->values.papers.Last_File.clear();
      settings_->LoadSaveSettings(30);
      std::error_code ec;
      const int windows = countProgramWindows ? countProgramWindows() : 1;
      if (windows == 1 && !last.empty() && std::filesystem::exists(last, ec) && openDocumentFile)
        opened = openDocumentFile(last);
    }
    // Without a drawing to open the program starts on a new one, made from
    // the default template as File New makes it.
    if (!opened && newDocument) newDocument(false);
    if (!opened && !m_bFirstStartToday) CloseSplash();
  } else {
    if (cmdInfo_.m_nShellCommand == CCommandLineInfoX::FileOpen && cmdInfo_.dxf)
      ui_.NormalOpenMode = 0;
    // A drawing another program has open: opened only when the user says
    // so (it then cannot be saved over); "no" ends the start quietly.
    if (cmdInfo_.m_nShellCommand == CCommandLineInfoX::FileOpen && mayOpenDocumentFile &&
        !mayOpenDocumentFile(cmdInfo_.m_strFileName))
      return false;
    const bool ok = ProcessShellCommand();
    // The converter's output is deleted after the open; only a file in
    // the private temporary folder can be such output, so no other file
    // named with the switch is ever deleted.
    if (cmdInfo_.dwg && !cmdInfo_.m_strFileName.empty()) {
      std::error_code ec;
      const std::filesystem::path base = cw::PrivateTempBase();
      const std::filesystem::path file =
          std::filesystem::weakly_canonical(cmdInfo_.m_strFileName, ec);
      const auto rel = file.lexically_relative(std::filesystem::weakly_canonical(base, ec));
      if (!base.empty() && !rel.empty() && *rel.begin() != "..") std::filesystem::remove(file, ec);
    }
    if (!ok) {
      if (cmdInfo_.m_nShellCommand != CCommandLineInfoX::FilePrint &&
          cmdInfo_.m_nShellCommand != CCommandLineInfoX::FilePrintTo)
        MessageBoxId(617, 1);
      return false;
    }
  }

  // 20-21: drops are accepted; the program's own clipboard format is
  // always available on this system.
  frame_->setAcceptDrops(true);
  ui_.CopyFormatAvailable[0] = 1;
  FinishStartup();
  return true;
}

bool CDrawApp::ShownNothing() const {
  return cmdInfo_.m_bRunAutomated && frame_ && !frame_->Furnished();
}

void CDrawApp::FinishStartup() {
  startupDone_ = true;
  // The frame painted next shows the start's drawing.
  if (frame_ && frame_->DrawView()) frame_->DrawView()->update();
}

bool CDrawApp::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::Wheel || !frame_ || frame_->Printing().bPrintPreview ||
      QApplication::activeWindow() != frame_.get())
    return QObject::eventFilter(watched, e);
  auto* we = static_cast<QWheelEvent*>(e);
  const QPoint global = we->globalPosition().toPoint();
  DrawingViewPane* view = frame_->DrawView();
  if (view && view->isVisible() && view->rect().contains(view->mapFromGlobal(global))) {
    // An open drop-down list scrolls itself.
    if (QApplication::activePopupWidget()) return QObject::eventFilter(watched, e);
    view->OnMouseWheel(we->modifiers(), global, we->angleDelta().y());
    return true;
  }
  QWidget* key = frame_->KeyPlanView();
  if (key && view && key->isVisible() && key->rect().contains(key->mapFromGlobal(global))) {
    view->OnKeyPlanWheel(we->modifiers(), we->angleDelta().y());
    return true;
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace tv
