#include "cad/parts/param_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/shell/frame/file_commands.h"

#include "cad/tools/external/ext_directives.h"
#include "cad/tools/external/ext_helpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QMessageBox>
#include <QProcess>

#include <algorithm>
#include <utility>
#include <cstdlib>
#include <filesystem>

#include "cad/annotation/dim_settings.h"
#include "cad/formats/cad_name.h"
#include "cad/formats/check_overlay.h"
#include "cad/formats/dwg_route.h"
#include "cad/formats/file_types.h"
#include "cad/formats/older_layout.h"
#include "cad/formats/template_file.h"
#include "cad/engine/option_bar_model.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "cad/res/res.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/commands/print_area_commands.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/auto_save_dlg.h"
#include "cad/shell/dialogs/doc_properties_sheet.h"
#include "cad/shell/frame/conversion_wiring.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/instance_link.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/tools/settings/conversion_settings.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/qt_file_dialog.h"
#include "platform/cp932.h"
#include "launcher/family_programs.h"

namespace tv {
namespace {

constexpr unsigned kCmdFileNew = 57600;
constexpr unsigned kCmdFileOpen = 57601;
constexpr unsigned kCmdFileSave = 57603;
constexpr unsigned kCmdFileSaveAs = 57604;
constexpr unsigned kCmdExport = 33260;  // saves a copy in an export format
constexpr unsigned kCmdMobile = 33491;  // saves a copy for the viewer sibling
constexpr unsigned kCmdSaveSettings = 32985;
constexpr unsigned kCmdOpenBackup = 33192;
constexpr unsigned kCmdOpenInNewInstance = 33082;
constexpr unsigned kCmdStartNewInstance = 33083;
constexpr unsigned kCmdStartBrowser = 33096;
constexpr unsigned kCmdStartOptionBrowser = 33098;
constexpr unsigned kCmdProperties = 32972;  // the drawing's properties sheet
constexpr unsigned kCmdSaveFormat = 33161;  // the same with its "保存" page

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The program's file dialog with only the rows of registered types (and
// the all-files row): a type that cannot be read or written is not
// offered.
class RegisteredRowsUi : public FileDialogUi {
 public:
  RegisteredRowsUi(FileDialogUi& inner, const FileTypeRegistry& types)
      : inner_(inner), types_(types) {}
  FileDialogResult Run(const FileDialogSetup& setup) override {
    FileDialogSetup s = setup;
    s.filters.clear();
    s.selectedFilter = 0;
    std::vector<int> original;  // 1-based positions of the kept rows
    for (std::size_t i = 0; i < setup.filters.size(); ++i) {
      const auto& [label, pattern] = setup.filters[i];
      if (pattern != "*.*" && !Registered(pattern, setup.open)) continue;
      s.filters.push_back(setup.filters[i]);
      original.push_back(static_cast<int>(i) + 1);
      if (setup.selectedFilter == static_cast<int>(i) + 1)
        s.selectedFilter = static_cast<int>(s.filters.size());
    }
    if (s.selectedFilter == 0 && !s.filters.empty()) s.selectedFilter = 1;
    if (s.defaultExt.empty() || !types_.FindByExtension(s.defaultExt)) s.defaultExt = "tvd";
    FileDialogResult r = inner_.Run(s);
    if (r.selectedFilter >= 1 && r.selectedFilter <= static_cast<int>(original.size()))
      r.selectedFilter = original[static_cast<std::size_t>(r.selectedFilter - 1)];
    return r;
  }

 private:
  bool Registered(const std::string& pattern, bool open) const {
    std::size_t at = 0;
    while (at < pattern.size()) {
      std::size_t end = pattern.find(';', at);
      if (end == std::string::npos) end = pattern.size();
      std::string ext = pattern.substr(at, end - at);
      if (ext.rfind("*.", 0) == 0) ext.erase(0, 2);
      if (const FileTypeEntry* e = types_.FindByExtension(ext))
        if (open ? static_cast<bool>(e->read) : static_cast<bool>(e->write)) return true;
      at = end + 1;
    }
    return false;
  }
  FileDialogUi& inner_;
  const FileTypeRegistry& types_;
};

}  // namespace

// The recent-list commands of the drawings and the templates.
class FileCommands::RecentHost : public RecentCommandHost {
 public:
  explicit RecentHost(FileCommands& f) : f_(f) {}
  void EndRunningCommand() override { f_.EndRunningCommand(); }
  bool MayOpenDrawing(const std::string& path) override {
    return ConfirmOpenIfLocked(path, f_.fileApp_);
  }
  bool OpenDrawing(const std::string& path) override {
    f_.fileApp_.renewAfterFailedOpen = false;
    // A drawing that is no longer there fails without a word: after the
    // save question of the drawing on screen, as an open asks it, its entry
    // goes and a new drawing is started, as for any drawing that does not
    // open.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      f_.openCancelled_ = !f_.SaveModified();
      return false;
    }
    return f_.OpenDocumentFile(path);
  }
  bool OpenCancelled() override { return f_.openCancelled_; }
  // The drawing that failed to open leaves a new drawing (the one on
  // screen was saved or given up at the save question already).
  void FileNew() override { f_.OnFileNew(); }
  void FileNewWithTemplate(const std::string& path) override {
    f_.fileApp_.nextTemplate = path;
    f_.OnFileNew();
  }
  // "ファイルが見つかりませんでした。" and the like.
  void ShowMessage(int stringId) override {
    const std::string_view t = res::String(static_cast<unsigned>(stringId));
    f_.app_.MessageBoxText(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
  }
  // An entry of the parts, parametric parts or external transformations:
  // the command of its kind starts with it.
  void RunLauncher(int first, const std::string& path) override {
    if (first == kRecentPartFirst) {
      const int kind = PartFileKindOf(path);
      SetPartFile(f_.view_.Session().settings.part, kind < 0 ? kPartFileText : kind, path);
      f_.view_.Session().docCommands.Dispatch(ID_OPEN_PART);
      return;
    }
    if (first == kRecentBatFirst) {
      // An external transformation program of the recent list.
      f_.app_.ExternalProgram() = {cw::Utf8ToCp932(path),
                      cw::Utf8ToCp932(std::filesystem::path(path).filename().string()),
                      ext::ExtProgramKindOf(path)};
      f_.view_.Session().docCommands.Dispatch(33191);
      return;
    }
    if (first != kRecentParameFirst) return;
    PrmSettings& prm = f_.view_.Session().settings.part.Prm;
    prm.path = path;
    prm.name.clear();
    f_.view_.Session().docCommands.Dispatch(ID_OPEN_PARAMETRIC);
  }

 private:
  FileCommands& f_;
};

FileCommands::FileCommands(CDrawApp& app, CMainFrame& frame, CDrawView& view)
    : app_(app), frame_(frame), view_(view), recentHost_(std::make_unique<RecentHost>(*this)) {
  const AppFolders& folders = app_.Folders();
  fileApp_.programFolder = folders.programFolder;
  fileApp_.formats = &app_.Settings().formats;
  fileApp_.dim = &app_.Settings().program.dim;
  fileApp_.printDefaults = &app_.Settings().program.print.defaults;
  // The start-up's folder, or the user's own from the settings.
  fileApp_.backupFolder = app_.Settings().backupFolder;
  if (!fileApp_.backupFolder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(fileApp_.backupFolder, ec);
    // This run's automatic copy: the ring slot the settings chose, unless
    // another running program holds it.
    const std::string& name = app_.Settings().currentBackupName;
    int preferred = 1;
    if (name.size() >= 6) preferred = std::atoi(name.substr(name.size() - 6, 2).c_str());
    const int slot = slot_.Claim(fileApp_.backupFolder, preferred,
                                 std::max(1, app_.Settings().values.papers.Backup_Files));
    if (slot > 0) fileApp_.autoSavePath = AutoSaveName(fileApp_.backupFolder, slot);
  }
  fileApp_.templ.lengthUnit = app_.m_nUnit;
  fileApp_.templ.decimals = app_.m_nDecimalDigits;
  fileApp_.templ.addRecent = [this](const std::string& path) {
    if (RecentFileList* l = app_.Settings().recent.GetRecentListById(kRecentTemplateFirst))
      l->Add(path);
  };
  // The drawing list is written as soon as it changes: it then survives
  // every end of the program, also one that never reaches the exit.
  fileApp_.addRecentFile = [this](const std::string& path) {
    if (RecentFileList* l = app_.Settings().recent.GetRecentListById(kRecentDrawingFirst)) {
      l->Add(path);
      app_.Settings().recent.WriteRecentFileList();
    }
  };
  fileApp_.askYesNo = [this](const std::string& q) { return Ask(Q(q), false) == QMessageBox::Yes; };
  fileApp_.warn = [this](const std::string& text) { app_.MessageBoxText(Q(text), 1); };
  fileApp_.showStatus = [this](const std::string& t) { ShowStatus(t); };
  // "Relation": 1 the program the desktop associates with the file, 2 the
  // program named under "<type>.Open".
  fileApp_.openSaved = [this](const std::string& path, const std::string& type) {
    const int how = app_.Profile().GetInt("Relation", type, 0);
    if (how == 1) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
    } else if (how == 2) {
      const std::string program = app_.Profile().GetString("Relation", type + ".Open", "");
      std::error_code ec;
      if (!program.empty() && std::filesystem::is_regular_file(program, ec))
        QProcess::startDetached(Q(program), {Q(path)});
    }
  };
  LoadSaveOptions();

  // The engine's command start saves the automatic copy.
  ViewEngineHost& host = view_.Host();
  host.now = [] { return NowDays(); };
  host.autoSave = [this] { return AutoSaveNow(); };
  CommandEngine& engine = view_.Session().engine;
  engine.autoSave.lastSave = NowDays();
  view_.Session().saveModified = [this] { return SaveModified(); };
  view_.Session().defaultTemplate = [this] { return DefaultTemplatePath(fileApp_.programFolder); };
  UpdateTitle();
}

FileCommands::~FileCommands() {
  view_.Host().autoSave = nullptr;
  view_.Session().saveModified = nullptr;
  view_.Session().defaultTemplate = nullptr;
}

void FileCommands::TakeFormatOptions() {
  const auto& d = app_.Settings().values.displays;
  FormatSettings& formats = app_.Settings().formats;
  NativeProgramOptions& native = formats.native;
  for (std::size_t k = 0; k < native.olderWidths.size(); ++k) native.olderWidths[k] = d.Wide_Old[k];
  CheckOverlayStyle& overlay = formats.checkOverlay;
  overlay.textSize = d.Refer_Text > 0 ? d.Refer_Text : 6;
  overlay.bold = d.Refer_Bold != 0;
  overlay.italic = d.Refer_Italic != 0;
  view_.Session().settings.display.nOverlayPenWidth = std::max(1, d.Refer_Wide);
}

void FileCommands::LoadSaveOptions() {
  TakeFormatOptions();
  const auto& p = app_.Settings().values.papers;
  fileApp_.askOverwrite = p.Save;
  fileApp_.keepBackup = p.Backup;
  CommandEngine& engine = view_.Session().engine;
  engine.autoSave.enabled = p.AutoSave != 0;
  engine.autoSave.intervalMinutes = static_cast<unsigned>(std::max(1, p.AutoSave_Span));
}

void FileCommands::Register(CommandMap& map) {
  map.On(kCmdFileNew, [this] {
    if (SaveModified()) OnFileNew();
  });
  map.On(kCmdFileOpen, [this] { OnFileOpen(); });
  map.On(kCmdFileSave, [this] { OnFileSave(); });
  map.On(kCmdFileSaveAs, [this] { OnFileSaveAs(); });
  map.On(kCmdExport, [this] { OnFileExport(); });
  map.On(kCmdMobile, [this] { OnFileSaveMobile(); });
  map.On(kCmdSaveSettings, [this] { OnSaveSettings(); });
  map.On(kCmdOpenBackup, [this] { OnOpenBackup(); });
  map.On(kCmdStartNewInstance, [this] { OnStartNewInstance(); });
  map.On(kCmdOpenInNewInstance, [this] { OnOpenInNewInstance(); });
  map.On(kCmdProperties, [this] { OnProperties(nullptr); });
  map.On(kCmdSaveFormat, [this] { OnProperties(&app_.Settings().formats.native.saveVersionMode); });
  for (unsigned id :
       {kCmdFileNew, kCmdFileOpen, kCmdFileSave, kCmdFileSaveAs, kCmdExport, kCmdMobile,
        kCmdSaveSettings, kCmdOpenBackup, kCmdStartNewInstance, kCmdOpenInNewInstance,
        kCmdProperties, kCmdSaveFormat})
    map.OnUpdate(id, [](CmdUI& ui) { ui.Enable(); });
  // "開くと保存の変換方法(&G)..." (the menu and the file dialogs' button).
  map.On(ID_FILE_CONVERSION_SETTINGS, [this] {
    RunConversionCommand(app_, &frame_, &view_.Session().doc, [this] { TakeFormatOptions(); });
  });
  map.OnUpdate(ID_FILE_CONVERSION_SETTINGS, [](CmdUI& ui) { ui.Enable(); });
  map.On(kCmdStartBrowser, [this] { OnStartBrowser(); });
  map.On(kCmdStartOptionBrowser, [this] { OnStartOptionBrowser(); });
  map.OnUpdate(kCmdStartBrowser,
               [this](CmdUI& ui) { ui.Enable(app_.Folders().lumenoPresent); });
  map.OnUpdate(kCmdStartOptionBrowser,
               [this](CmdUI& ui) { ui.Enable(app_.Folders().orvixPresent); });
  auto recent = [this](unsigned id) {
    app_.Settings().OnRecentCommand(static_cast<int>(id), *recentHost_);
  };
  map.OnRange(kRecentDrawingFirst, kRecentDrawingFirst + 15, recent);
  map.OnRange(kRecentTemplateFirst, kRecentTemplateFirst + 7, recent);
  map.OnRange(kRecentParameFirst, kRecentParameFirst + 7, recent);
  map.OnRange(kRecentPartFirst, kRecentPartFirst + 7, recent);
  map.OnRange(kRecentBatFirst, kRecentBatFirst + 7, recent);
  // An item of a list is enabled only while it names a file: the
  // placeholder of an empty list is disabled.
  auto recentState = [this](CmdUI& ui) {
    ui.Enable(app_.Settings().recent.IsEntryCommandEnabled(static_cast<int>(ui.id)));
  };
  map.OnUpdateRange(kRecentDrawingFirst, kRecentDrawingFirst + 15, recentState);
  for (int first : {kRecentTemplateFirst, kRecentParameFirst, kRecentPartFirst, kRecentBatFirst})
    map.OnUpdateRange(first, first + 7, recentState);
  app_.openDocumentFile = [this](const std::string& path) { return OpenDocumentFile(path); };
}

// ---- helpers ----------------------------------------------------------------------------------

int FileCommands::Ask(const QString& text, bool withCancel) {
  if (ask) return ask(text, withCancel);
  app_.shownMessages.push_back(text.toStdString());
  if (!app_.showMessages) return QMessageBox::No;
  const auto buttons = withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                  : QMessageBox::Yes | QMessageBox::No;
  return QMessageBox::question(&frame_, QStringLiteral("Tevara7"), text, buttons);
}

bool FileCommands::PromptName(std::string* path, const std::string& title, bool open) {
  if (!dialogUi && !qtDialog_) qtDialog_ = std::make_unique<QtFileDialogUi>(&frame_);
  FileDialogUi& inner = dialogUi ? *dialogUi : *qtDialog_;
  RegisteredRowsUi ui(inner, fileApp_.types ? *fileApp_.types : FileTypes());
  dialogState_.saveMode = open ? 0 : promptSaveMode_;
  // The DXF row says which DXF is written; DWG rows need the converter.
  dialogState_.dxfBinary = app_.Settings().conversion.dxf.binary != 0;
  dialogState_.dwgConverterFound = app_.Settings().formats.dwgRoute.kind != 0;
  return PromptFileName(app_.Settings(), dialogState_, ui, *path, title, 0, open);
}

bool FileCommands::PromptDxfSaveName(std::string* path) {
  const int keep = promptSaveMode_;
  promptSaveMode_ = 3;
  const bool ok = PromptName(path, "名前を付けて保存", false);
  promptSaveMode_ = keep;
  return ok;
}

void FileCommands::EndRunningCommand() {
  DrawSession& s = view_.Session();
  s.engine.EndCommand(false);
  // A running command ends as コマンド終了 ends it: the idle bar and prompt.
  if (s.engine.nCommand != 0) s.engine.ResetCommand(true);
  s.doc.PickHost().ClearAllPicks(s.doc, false);
}

void FileCommands::AfterDocumentChanged() {
  DrawSession& s = view_.Session();
  s.gridCommands.LoadFromDocument();
  // The new drawing's layers and current attributes on the bars.
  s.SyncCurrentSettings();
  s.memory.view = ViewWindow{};
  // A new or opened drawing has no print range of its own.
  s.printAreaCommands->Range() = PrintRange{};
  // The unit pane, the unit dialog and the next template follow the unit
  // the drawing was made in.
  app_.m_nUnit = s.doc.m_nLengthUnit;
  s.paperScaleCommands->Settings().unit = s.doc.m_nLengthUnit;
  app_.UpdateNumberFormat();
  view_.OnInitialUpdate();
  UpdateTitle();
  frame_.UpdateCommandUI();
}

void FileCommands::UpdateTitle() {
  const std::string& t = view_.Session().doc.GetTitle();
  frame_.setWindowTitle((t.empty() ? QStringLiteral("無題") : Q(t)) + QStringLiteral(" - Tevara7"));
}

void FileCommands::ShowStatus(const std::string& text) {
  lastStatus_ = text;
  frame_.SetMessagePaneText(Q(text));
}

bool FileCommands::DocumentIsPristine() {
  const CDrawDoc& doc = view_.Session().doc;
  return !doc.IsModified() && doc.GetPathName().empty() && doc.m_Lines.Count() == 0 &&
         doc.m_Circles.Count() == 0 && doc.m_Texts.Count() == 0 && doc.m_Polylines.Count() == 0;
}

// ---- commands ------------------------------------------------------------------------------------

bool FileCommands::SaveModified() {
  CDrawDoc& doc = view_.Session().doc;
  if (!doc.IsModified()) return true;
  const std::string name = doc.GetTitle().empty() ? "無題" : doc.GetTitle();
  const int answer = Ask(Q(name + " への変更を保存しますか？"), true);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Yes) return OnFileSave();
  return true;
}

// A template written now records the unit and decimals the user chose
// last (the unit dialog stores them in the application).
DocFileApp& FileCommands::SaveApp() {
  fileApp_.templ.lengthUnit = app_.m_nUnit;
  fileApp_.templ.decimals = app_.m_nDecimalDigits;
  return fileApp_;
}

void FileCommands::OnFileNew() {
  EndRunningCommand();
  CDrawDoc& doc = view_.Session().doc;
  fileApp_.templ.lengthUnit = app_.m_nUnit;
  fileApp_.templ.decimals = app_.m_nDecimalDigits;
  if (!NewDocument(doc, fileApp_)) return;
  app_.m_nUnit = fileApp_.templ.lengthUnit;
  app_.m_nDecimalDigits = fileApp_.templ.decimals;
  // A new drawing goes back to the user's dimension settings.
  DimSettingsRestoreUserCopy(app_.Settings().program.dim);
  app_.Settings().program.dim.DecimalDigits = app_.m_nDecimalDigits;
  AfterDocumentChanged();
  // A new drawing starts idle.
  view_.Session().status.ShowPrompt(0);
}

bool FileCommands::OpenDocumentFile(const std::string& path) {
  // A Jw_cad part goes to Open part: the drawing stays, nothing to save.
  const std::string partType = FileTypeOf(path);
  openCancelled_ = false;
  if (partType != "jws" && partType != "jwk" && !SaveModified()) {
    openCancelled_ = true;
    return false;
  }
  EndRunningCommand();
  TakeFormatOptions();
  CDrawDoc& doc = view_.Session().doc;
  std::string status;
  const bool ok = tv::OpenDocumentFile(doc, path, fileApp_, &status);
  // An opened drawing goes back to the user's dimension settings, unless
  // its format brings its own.
  if (ok && FileTypeOf(path) != "jwc") DimSettingsRestoreUserCopy(app_.Settings().program.dim);
  if (ok) AfterDocumentChanged();
  return ok;
}

bool FileCommands::MayOpen(const std::string& path) { return ConfirmOpenIfLocked(path, fileApp_); }

bool FileCommands::OpenAsUntitled(const std::string& path, const std::string& title) {
  auto recent = std::exchange(fileApp_.addRecentFile, nullptr);
  const bool ok = OpenDocumentFile(path);
  fileApp_.addRecentFile = std::move(recent);
  if (!ok) return false;
  // A fetched drawing goes without the notes of a local file's type.
  frame_.SetPromptPane(0, -1);
  fileApp_.lock.Release();
  CDrawDoc& doc = view_.Session().doc;
  doc.SetPathAndTitle("", false);
  doc.SetTitle(title);
  doc.SetModifiedFlag(true);
  UpdateTitle();
  // The open's status names the drawing, not the fetched file.
  const std::string fetched = std::filesystem::path(path).filename().string();
  std::string status = lastStatus_;
  if (const auto at = status.find(fetched); at != std::string::npos && !fetched.empty()) {
    status.replace(at, fetched.size(), title);
    ShowStatus(status);
  }
  return true;
}

void FileCommands::OnFileOpen() {
  std::string path;
  if (!PromptName(&path, "開く", true)) return;
  // A drawing another instance has open: that instance comes to the front.
  if (activateInstanceWithPath && activateInstanceWithPath(Q(path))) return;
  if (!ConfirmOpenIfLocked(path, fileApp_)) return;
  fileApp_.renewAfterFailedOpen = false;
  const bool opened = OpenDocumentFile(path);
  if (opened && !fileApp_.autoSavePath.empty() && path == fileApp_.autoSavePath)
    app_.MessageBoxText(QStringLiteral("名前を付けて保存しないと、自動保存できません。"), 2);
  // A template chosen here becomes a new drawing made from it.
  if (!opened && fileApp_.renewAfterFailedOpen) OnFileNew();
}

bool FileCommands::OnFileSave() {
  TakeFormatOptions();
  CDrawDoc& doc = view_.Session().doc;
  fileApp_.promptSaveName = [this](std::string* name, const std::string& title) {
    return PromptName(name, title, false);
  };
  // A drawing opened from a type the program reads but does not write
  // (a Jw_cad drawing) is saved as a drawing of its own: the save asks for
  // a name with the program's type chosen, and a cancel leaves it unsaved.
  std::string path = doc.GetPathName();
  if (!path.empty()) {
    const FileTypeRegistry& types = fileApp_.types ? *fileApp_.types : FileTypes();
    const FileTypeEntry* entry = types.FindByExtension(FileTypeOf(path));
    if (!entry || !entry->write) {
      path.clear();
      dialogState_.saveDrawingRow = 0;  // the program's own drawing
    }
    // A drawing opened while another program had it open is not saved
    // over that program's file: the save asks for a name.
    if (doc.m_File.openedLockedElsewhere) path.clear();
  }
  const bool ok = DoSave(doc, path, true, SaveApp());
  UpdateTitle();
  return ok;
}

bool FileCommands::OnFileSaveAs() {
  TakeFormatOptions();
  CDrawDoc& doc = view_.Session().doc;
  fileApp_.promptSaveName = [this](std::string* name, const std::string& title) {
    return PromptName(name, title, false);
  };
  const bool ok = DoSave(doc, std::string(), true, SaveApp());
  UpdateTitle();
  return ok;
}

bool FileCommands::OnFileSaveCopy() {
  TakeFormatOptions();
  CDrawDoc& doc = view_.Session().doc;
  fileApp_.promptSaveName = [this](std::string* name, const std::string& title) {
    return PromptName(name, title, false);
  };
  return DoSave(doc, std::string(), false, SaveApp());
}

bool FileCommands::OnFileExport() {
  CDrawDoc& doc = view_.Session().doc;
  fileApp_.promptSaveName = [this](std::string* name, const std::string& title) {
    return PromptName(name, title, false);
  };
  // The dialog offers the export formats (PDF ...); the drawing keeps its name.
  fileApp_.saveMode = SAVE_MODE_EXPORT;
  promptSaveMode_ = 1;
  const bool ok = DoSave(doc, std::string(), false, SaveApp());
  fileApp_.saveMode = SAVE_MODE_NORMAL;
  promptSaveMode_ = 0;
  return ok;
}

bool FileCommands::OnFileSaveMobile() {
  CDrawDoc& doc = view_.Session().doc;
  fileApp_.promptSaveName = [this](std::string* name, const std::string& title) {
    return PromptName(name, title, false);
  };
  // The dialog offers the viewer format; the drawing keeps its name.
  fileApp_.saveMode = SAVE_MODE_MOBILE;
  promptSaveMode_ = 2;
  const bool ok = DoSave(doc, std::string(), false, SaveApp());
  fileApp_.saveMode = SAVE_MODE_NORMAL;
  promptSaveMode_ = 0;
  return ok;
}

bool FileCommands::AutoSaveNow() {
  if (fileApp_.autoSavePath.empty()) return false;
  return AutoSave(view_.Session().doc, SaveApp());
}

void FileCommands::OnSaveSettings() {
  auto& p = app_.Settings().values.papers;
  AutoSaveValues v{p.AutoSave != 0, p.AutoSave_Span, p.Backup_Files, p.Save != 0, p.Backup != 0};
  CAutoSaveDlg dlg(v, Q(app_.Settings().DisplayPath(fileApp_.backupFolder)), &frame_);
  dlg.backupFolder = fileApp_.backupFolder;
  if (dlg.exec() != QDialog::Accepted) return;
  v = dlg.Values();
  p.AutoSave = v.autoSave ? 1 : 0;
  p.AutoSave_Span = v.span;
  p.Backup_Files = v.files;
  p.Save = v.ask ? 1 : 0;
  p.Backup = v.backup ? 1 : 0;
  app_.Settings().LoadSaveSettings(10);
  LoadSaveOptions();
}

void FileCommands::OnProperties(int* saveMode) {
  CDrawDoc& doc = view_.Doc();
  DocPropertiesInput input;
  std::error_code ec;
  const auto size = std::filesystem::file_size(doc.GetPathName(), ec);
  input.facts.fileSize = ec ? doc.m_File.fileSize : static_cast<std::uint64_t>(size);
  PhysicalMemoryMb(&input.memoryUsedMb, &input.memoryTotalMb);
  // A drafting-standard file name shows its parts.
  int life = 0;
  std::string serial, kind, number, revision;
  const std::string stem = std::filesystem::path(doc.GetTitle()).stem().string();
  if (CadParseFileName(stem, life, serial, kind, number, revision))
    input.facts.standardName = {cw::Cp932ToUtf8(doc.LoadString(877 + static_cast<unsigned>(life))),
                                serial, kind, number, revision};
  if (!RunDocPropertiesSheet(doc, input, saveMode, &frame_)) return;
  if (const CDocSummaryProps* s = doc.Summary()) frame_.OptionBar().SetIdleBarText(s->GetTitle());
}

void FileCommands::OnOpenBackup() {
  CBackupDlg dlg(fileApp_.backupFolder, Q(app_.Settings().DisplayPath(fileApp_.backupFolder)),
                 &frame_);
  dlg.browse = [this] {
    std::string path = fileApp_.backupFolder;
    if (!PromptName(&path, "バックアップを開く", true)) return std::string();
    return path;
  };
  dlg.settings = [this] { OnSaveSettings(); };
  if (dlg.exec() != QDialog::Accepted || dlg.ChosenPath().empty()) return;
  OpenDocumentFile(dlg.ChosenPath());
}

void FileCommands::OnStartNewInstance() {
  if (startInstance) startInstance({});
  else QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

// A running sibling comes to the front unless the profile asks for a new
// process every time ("Displays" "Viewer").
void FileCommands::StartSibling(const char* name, const std::string& path) {
  const QString program = QString::fromLatin1(name);
  if (app_.Settings().values.displays.Viewer == 0) {
    bool activated = false;
    if (activateSibling) {
      activated = activateSibling(program);
    } else {
      // The siblings keep their profiles beside this program's.
      const std::filesystem::path profile =
          app_.Profile().FilePath().parent_path() / (std::string(name) + ".ini");
      activated = ActivateAnyInstance(InstanceLink::DefaultFolder(program, profile));
    }
    if (activated) return;
  }
  if (startSibling) startSibling(Q(path));
  else if (!QProcess::startDetached(Q(path), {}))
    app_.MessageBoxText(cw::launcher::ProgramNotStartedText(path), 1);
}

void FileCommands::OnStartBrowser() {
  const AppFolders& f = app_.Folders();
  if (f.lumenoPresent) StartSibling("Lumeno7", f.lumenoPath);
}

void FileCommands::OnStartOptionBrowser() {
  const AppFolders& f = app_.Folders();
  if (f.orvixPresent) StartSibling("Orvix7", f.orvixPath);
}

void FileCommands::OnOpenInNewInstance() {
  std::string path;
  if (!PromptName(&path, "開いて起動", true)) return;
  StartInstanceWith(path);
}

void FileCommands::OpenDropped(const std::filesystem::path& path) {
  const QString p = Q(path.string());
  if (activateInstanceWithPath && activateInstanceWithPath(p)) return;
  if (DocumentIsPristine()) {
    if (ConfirmOpenIfLocked(path.string(), fileApp_)) OpenDocumentFile(path.string());
    return;
  }
  StartInstanceWith(path);
}

void FileCommands::StartInstanceWith(const std::filesystem::path& path) {
  const QString p = Q(path.string());
  if (activateInstanceWithPath && activateInstanceWithPath(p)) return;
  if (startInstance) startInstance({p});
  else QProcess::startDetached(QCoreApplication::applicationFilePath(), {p});
}

}  // namespace tv
