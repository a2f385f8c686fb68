#pragma once
// The File menu of Tevara7: New, Open (by file type), Save, Save As, Save
// Copy, the recent drawings and templates, the save settings, the
// automatic-copy list, the start of another program instance, dropped
// drawings and the automatic save at a command start.  The logic is
// cad/formats/doc_file_io; this class supplies its dialogs, settings and
// the view's refresh after the drawing changed.
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cad/formats/auto_save.h"
#include "cad/formats/doc_file_io.h"
#include "cad/shell/settings/file_dialog.h"

namespace tv {

class CDrawApp;
class CDrawView;
class CMainFrame;
class CommandMap;

class FileCommands : public QObject {
  Q_OBJECT
 public:
  FileCommands(CDrawApp& app, CMainFrame& frame, CDrawView& view);
  ~FileCommands() override;

  // The commands into the frame's map; the application's open service
  // (command line, last drawing) and the view's auto-save and close hooks.
  void Register(CommandMap& map);

  // Every open of a drawing: asks to save changes first.
  bool OpenDocumentFile(const std::string& path);
  // Whether a drawing may be opened: one another program has open only
  // when the user says so.
  bool MayOpen(const std::string& path);
  // Opens a drawing fetched from elsewhere (an FTP site) as a new, untitled
  // and modified document titled title; no recent-list entry, no lock.
  bool OpenAsUntitled(const std::string& path, const std::string& title);
  void OnFileNew();
  void OnFileOpen();
  bool OnFileSave();
  bool OnFileSaveAs();
  bool OnFileSaveCopy();
  // "エクスポート(&E)...": a copy in one of the export formats (PDF ...).
  bool OnFileExport();
  // "モバイル(&M)...": a copy in the viewer sibling's format.
  bool OnFileSaveMobile();
  void OnSaveSettings();
  void OnOpenBackup();
  // The properties sheet of the drawing; with saveMode also its page of
  // the layout drawings are saved in.  On OK the option bar's title shows
  // the summary's title.
  void OnProperties(int* saveMode);
  void OnStartNewInstance();
  void OnOpenInNewInstance();
  // The drawing-file browser Lumeno7 and the option-file browser Orvix7:
  // started without arguments when present in the program folder.
  void OnStartBrowser();
  void OnStartOptionBrowser();
  // A dropped drawing: the running program takes it when its drawing is
  // new and unchanged, else another instance opens it.
  void OpenDropped(const std::filesystem::path& path);
  // Another instance with the drawing: the one that has it open comes to
  // the front, else a new one starts.
  void StartInstanceWith(const std::filesystem::path& path);
  // Asks to save a changed drawing; false: cancelled.
  bool SaveModified();
  // The automatic copy (the engine's command start).
  bool AutoSaveNow();

  DocFileApp& FileApp() { return fileApp_; }
  const std::string& LastStatus() const { return lastStatus_; }

  // The file dialog (null: the Qt dialog).
  FileDialogUi* dialogUi = nullptr;
  // A Yes/No(/Cancel) question: QMessageBox::Yes, No or Cancel.  Unset: a
  // message box (answered No when the application shows no messages).
  std::function<int(const QString& text, bool withCancel)> ask;
  // Brings the running instance that has the drawing open to the front
  // (the instance registry, over a per-user local socket); false when no
  // instance has it.  Unset: false.
  std::function<bool(const QString& path)> activateInstanceWithPath;
  // Starts another instance of the program (with a drawing or none).
  // Unset: QProcess::startDetached of the running program.
  std::function<void(const QStringList& args)> startInstance;
  // Starts a sibling program (full path, no arguments).  Unset:
  // QProcess::startDetached.
  std::function<void(const QString& program)> startSibling;
  // Brings a running instance of a sibling program ("Lumeno7", "Orvix7")
  // to the front; false when none runs.  Unset: asks the sibling's
  // instances on the same profile folder.
  std::function<bool(const QString& name)> activateSibling;

 // The save dialog with the DXF row only (the orthographic export): true
  // with the chosen path; path holds the proposed one on entry.
  bool PromptDxfSaveName(std::string* path);

 private:
  bool PromptName(std::string* path, const std::string& title, bool open);
  int Ask(const QString& text, bool withCancel);
  void EndRunningCommand();
  void AfterDocumentChanged();
  void UpdateTitle();
  void ShowStatus(const std::string& text);
  void LoadSaveOptions();
  // The settings the file formats read (older-layout widths, the check
  // overlay's text style and pen) into their program-wide options.
  void TakeFormatOptions();
  bool DocumentIsPristine();
  void StartSibling(const char* name, const std::string& path);

  CDrawApp& app_;
  CMainFrame& frame_;
  CDrawView& view_;
  DocFileApp& SaveApp();
  DocFileApp fileApp_;
  FileDialogState dialogState_;
  int promptSaveMode_ = 0;  // the save dialog's type list (2: the viewer format)
  std::unique_ptr<FileDialogUi> qtDialog_;
  AutoSaveSlot slot_;
  std::string lastStatus_;
  // Set when the last OpenDocumentFile stopped at the save question of the
  // drawing on screen (cancelled): nothing was opened and nothing failed.
  bool openCancelled_ = false;
  class RecentHost;
  std::unique_ptr<RecentHost> recentHost_;
};

}  // namespace tv
