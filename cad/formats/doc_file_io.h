#pragma once
// Opening, creating and saving the drawing: the new-document set-up from
// the template, the open dispatch by file type, the native open with its
// after-load fixes, the save with its name, overwrite question and ".tvb"
// backup, the save hub that picks the writer by type, and the automatic
// copy.  The application supplies its folders, settings and dialogs in
// DocFileApp; nothing here shows a window.
//
// Every write is atomic: a temporary file in the target's folder is
// written, flushed and synchronised, then the ".tvb" backup is made from
// the old file and the temporary file renamed over the target.  A failed
// or interrupted save leaves the old file and the old ".tvb" as they were.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/file_lock.h"
#include "cad/formats/file_types.h"
#include "cad/formats/template_file.h"

namespace tv {

class CDrawDoc;
struct NativeAppState;

// Save modes (what the file dialog offers; export and mobile never rename
// the document).
enum : int { SAVE_MODE_NORMAL = 0, SAVE_MODE_EXPORT = 1, SAVE_MODE_MOBILE = 2 };

struct DimSettings;
struct FormatSettings;
struct tagPRINTSET;

struct DocFileApp {
  // Folders: the program folder (its "Default.tvt") and the backup folder
  // (ends in '/'), and this run's automatic copy.
  std::filesystem::path programFolder;
  std::string backupFolder;
  std::string autoSavePath;

  // The template set aside for the next new document (used once).
  std::string nextTemplate;
  TemplateProgram templ;
  // The program's values native files carry; null: each file's own.
  NativeAppState* native = nullptr;
  // The file types (null: FileTypes()).
  const FileTypeRegistry* types = nullptr;
  // The readers' and writers' settings (format_settings.h); null: their
  // defaults.
  const FormatSettings* formats = nullptr;
  // The program's dimension settings (the heads of the dimensions a read
  // brings); null: the defaults.
  const DimSettings* dim = nullptr;
  // The program's default print record, which a new or opened drawing
  // starts from; null: the built-in record.
  const tagPRINTSET* printDefaults = nullptr;
  // Set while the automatic copy is written: the current layout whatever
  // the save-format choice.
  bool currentLayoutOnly = false;
  // Set while a read goes through a converter: the file the drawing read
  // stands for (the DWG route reading its converter's DXF).
  std::filesystem::path convertedFrom;

  // Set by every read that emptied the document; the open command then
  // makes a new document.
  bool renewAfterFailedOpen = false;
  // Open also applies "[color&layer]" of the default template.
  bool applyColorLayer = false;
  // The open lays the spatial index of picking and snapping out on worker
  // threads, while a native drawing is first drawn and, for a drawing of
  // another format, before the open returns; off where nobody picks (an
  // instance that opens a drawing only to convert it).
  bool prepareIndex = true;

  // "Papers" "Save" and "Papers" "Backup".
  int askOverwrite = 0;
  int keepBackup = 0;
  int saveMode = SAVE_MODE_NORMAL;
  bool automationSave = false;
  // Appended to the status text after an open (import notes).
  std::string statusSuffix;

  // The lock held on the open drawing.
  DocFileLock lock;

  // The save dialog: *name in and out (UTF-8 path), the dialog title, the
  // registry's save rows; false when cancelled.  Unset: cancelled.
  std::function<bool(std::string* name, const std::string& title)> promptSaveName;
  // A Yes/No question (UTF-8); true for Yes.  Unset: Yes.
  std::function<bool(const std::string& text)> askYesNo;
  // A warning (UTF-8).  Unset: reported through the error reporter.
  std::function<void(const std::string& text)> warn;
  // The message bar's text after an open or a save (UTF-8).
  std::function<void(const std::string& text)> showStatus;
  // The recent-file list.
  std::function<void(const std::string& path)> addRecentFile;
  // After a save of another type than "tvd" (not for an automation
  // save): opens the result as the "Relation" settings of its type ask.
  std::function<void(const std::string& path, const std::string& type)> openSaved;

  // Suspended save options (SuspendSaveOptions).
  int suspendedAsk = 0;
  int suspendedBackup = 0;
};

// ---- texts -------------------------------------------------------------------------------
// "<file>\nファイル形式が違います。" style texts of the open and save failures.
std::string InvalidFormatText();
std::string OpenFailedText();
std::string SaveFailedText();
// The size shown after an open: (bytes / 1024) + 1.
std::string OpenSizeText(std::uint64_t bytes);
// The size shown after a save: bytes / 1024 rounded up, with thousands
// separators.
std::string SaveSizeText(std::uint64_t bytes);
// "%s  %sKB 開く%s".
std::string OpenStatusText(const std::string& title, std::uint64_t bytes,
                           const std::string& suffix);
// The name the save dialog proposes: the path without its extension; for
// an untitled drawing (bReplace) its title cut before the first of
// " #%;/\".
std::string ProposedSaveName(const CDrawDoc& doc, bool bReplace);
// The ".tvb" beside a file: up to its last "." + ".tvb"; "" when the name
// has no "." after its first character.
std::string BackupPathOf(const std::string& path);

// ---- open and new ------------------------------------------------------------------------
// A new drawing: A3, 1:100, the template (set aside or default), the ten
// standard text formats, the scale partial drawing.
bool NewDocument(CDrawDoc& doc, DocFileApp& app);
// Reads a file into the document, the reader chosen by its type.  A failed
// read leaves the document as it was (readers fill a fresh document that
// replaces it only on success).  ".tvt" sets the template aside for the
// next new document and fails silently.
bool OpenDocument(CDrawDoc& doc, const std::string& path, DocFileApp& app);
// The native read with its after-load fixes (opened from the backup
// folder, ".tvb" titles, postcard paper codes).
bool LoadNativeFile(CDrawDoc& doc, const std::string& path, DocFileApp& app);
// The stored widths of every live text, shown dimension text and leader or
// balloon text, measured again with the document's text metrics.
void RecomputeStoredTextWidths(CDrawDoc& doc);
// The program's open: OpenDocument (which ends with the text widths
// recomputed), then title, path, recent list, lock and the status text
// (returned in *status when given).
bool OpenDocumentFile(CDrawDoc& doc, const std::string& path, DocFileApp& app,
                      std::string* status = nullptr);
// Whether to open a drawing another program has open: ".tvd" (and
// ".dwg") that is locked asks; everything else passes.
bool ConfirmOpenIfLocked(const std::string& path, DocFileApp& app);

// ---- save ------------------------------------------------------------------------------------
// Save (bReplace) or save a copy: empty path asks for a name.
bool DoSave(CDrawDoc& doc, const std::string& path, bool bReplace, DocFileApp& app);
// The hub: the writer of the path's type.  false after the failure was
// reported (an unknown type included).
bool WriteFileByType(CDrawDoc& doc, const std::string& path, DocFileApp& app);
// The native writer: atomic, with the ".tvb" of the old file when
// bBackup.  A ".tvb" that cannot be replaced is warned about and left.
bool SaveNativeFile(CDrawDoc& doc, const std::string& path, bool bBackup, DocFileApp& app);
// A writer's finished bytes as path through the atomic writer (the target
// is replaced only by the whole file).  0 written; -1 the file could not
// be created; 1 writing failed and nothing was left behind.  A failure is
// reported, naming the file, and its text left in *message (when given).
int WriteBytesAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                         std::string* message = nullptr);

// ---- automatic copy --------------------------------------------------------------------------
void SuspendSaveOptions(DocFileApp& app, bool bSuspend);
// Writes the automatic copy (no question, no ".tvb"; the document keeps
// its name).  false after reporting the failure.
bool AutoSave(CDrawDoc& doc, DocFileApp& app);

// Removes what saves of path that died left beside it.
void CleanUpAbandonedSaves(const std::string& path);

}  // namespace tv
