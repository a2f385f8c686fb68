#include "cad/formats/doc_file_io.h"

#include <optional>

#include "cad/formats/sxf/sxf_image.h"
#include "cad/model/entity_checkpoint.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cad/formats/dxf/dxf_register.h"
#include "cad/formats/check_overlay.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/native_format.h"
#include "cad/formats/older_layout.h"
#include "cad/formats/viewer_file.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "common/geometry/paper.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/file_error.h"
#include "platform/large_block.h"

namespace tv {
namespace {

constexpr const char kUntitled[] = "図面";

// The native-file choices of one read or save: the application's (its
// FormatSettings), the automatic copy always in the current layout.
NativeProgramOptions NativeOptionsOf(const DocFileApp& app) {
  NativeProgramOptions o = FormatSettingsArea(app, &FormatSettings::native);
  if (app.currentLayoutOnly) o.saveVersionMode = 0;
  return o;
}

// Something other than a plain file at the path (links followed): a
// folder, a FIFO, a device, a socket.  Looks without opening; a path
// that is not there is no such thing (its reader says it is missing).
bool IsNoPlainFile(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st);
}
// "SXF V3.0\n…" (the prompt pane's string).
constexpr unsigned kSxfVersionThreeNote = 941;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Format1(const char* fmt, const std::string& a) {
  std::string out;
  const std::string f = fmt;
  const std::size_t at = f.find("%s");
  if (at == std::string::npos) return f;
  return f.substr(0, at) + a + f.substr(at + 2);
}

const FileTypeRegistry& Types(const DocFileApp& app) {
  return app.types ? *app.types : FileTypes();
}

void Warn(DocFileApp& app, const std::string& text, const std::string& file) {
  if (app.warn) app.warn(file.empty() ? text : file + "\n" + text);
  else cw::ReportError(text, file, cw::ReportIcon::Exclamation);
}

std::uint64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

// The folder of a path up to and including its last '/'.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// A copy of the file at from under the new name to (which must not exist
// yet), with the permission bits mode, on the disk; false (to removed)
// when it cannot be made.
bool CopyToNewFile(const std::string& from, const std::filesystem::path& to, mode_t mode) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) return false;
  FILE* in = std::fopen(from.c_str(), "rbe");
  bool ok = in != nullptr;
  char buf[1 << 16];
  while (ok) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, in);
    if (n == 0) {
      ok = !std::ferror(in);
      break;
    }
    for (std::size_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += static_cast<std::size_t>(w);
    }
  }
  if (in) std::fclose(in);
  ok = ok && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  if (!ok) {
    const int err = errno;
    ::unlink(to.c_str());
    errno = err;
  }
  return ok;
}

// The old file becomes the ".tvb" beside it: a second name for the old
// file made under a temporary name and renamed over the ".tvb", so the
// ".tvb" is always whole.  A ".tvb" that cannot be replaced stays and is
// warned about.  A drawing reached through a symbolic link keeps the file
// the link points at (the one the save replaces), never the link; a ".tvb"
// that is itself a symbolic link is replaced, not written through.
void MakeBackup(const std::string& target, DocFileApp& app) {
  const std::string backup = BackupPathOf(target);
  if (backup.empty()) return;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;  // nothing to keep
  // A ".tvb" that is another name of the drawing's file already holds the
  // old file, and keeps it once the new one takes the drawing's name.  (A
  // rename between two names of one file does nothing, and would leave the
  // temporary name behind.)
  struct stat old {};
  const bool exists = ::lstat(backup.c_str(), &old) == 0;
  const bool link = exists && S_ISLNK(old.st_mode);
  if (exists && !link && old.st_dev == st.st_dev && old.st_ino == st.st_ino) return;
  if (!link && cw::SaveTargetError(backup) != 0) {
    Warn(app, "バックアップ ファイルを作成できません。", backup);
    return;
  }
  const std::filesystem::path b(backup);
  cw::RemoveAbandonedTemporaries(b);
  std::random_device rd;
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kChars[rd() % (sizeof kChars - 1)];
    const std::filesystem::path temp =
        b.parent_path() / ("." + b.filename().string() + "." + suffix);
    // The second name goes to the file a symbolic link points at.
    bool made = ::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!made && errno == EEXIST) continue;
    // No second name possible (another file system, or one that has
    // none): a copy.
    if (!made) {
      made = CopyToNewFile(target, temp, st.st_mode & 07777);
      if (!made && errno == EEXIST) continue;
    }
    if (made && ::rename(temp.c_str(), backup.c_str()) == 0) return;
    if (made) ::unlink(temp.c_str());
    break;
  }
  Warn(app, "バックアップ ファイルを作成できません。", backup);
}

bool ReadNativeEntry(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
  return LoadNativeFile(doc, path.string(), app);
}

bool WriteNativeEntry(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
  return SaveNativeFile(doc, path.string(), false, app);
}

bool WriteTemplateEntry(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
  return WriteTemplate(doc, path, app.templ);
}

// Set by DoSave for the native writer of the hub: keep the old file as
// ".tvb" on this save.
thread_local bool t_backupOnWrite = false;

}  // namespace

// ---- registry ------------------------------------------------------------------------------

FileTypeRegistry MakeBuiltinFileTypes() {
  FileTypeRegistry r;
  r.Register({"tvd", {"tvd"}, "Tevara図面 (*.tvd)", ReadNativeEntry, WriteNativeEntry});
  r.Register(
      {"tvb", {"tvb"}, "Tevaraバックアップ ファイル (*.tvb)", ReadNativeEntry, {}, true, false});
  // Opening a template sets it aside for the next new drawing (OpenDocument).
  r.Register({"tvt",
              {"tvt"},
              "Tevaraテンプレート (*.tvt)",
              [](CDrawDoc&, const std::filesystem::path&, DocFileApp&) { return false; },
              WriteTemplateEntry});
  RegisterJwwTypes(r);
  RegisterDxfTypes(r);
  RegisterSxfTypes(r);
  RegisterCheckOverlayTypes(r);
  jwc::RegisterJwcTypes(r);
  RegisterViewerTypes(r);
  return r;
}

FileTypeRegistry& FileTypes() {
  static FileTypeRegistry registry = MakeBuiltinFileTypes();
  return registry;
}

// ---- texts ------------------------------------------------------------------------------------

std::string InvalidFormatText() { return "ファイル形式が違います。"; }
std::string OpenFailedText() { return "ファイルを開けませんでした。"; }
std::string SaveFailedText() { return "ファイルを保存できませんでした。"; }

std::string OpenSizeText(std::uint64_t bytes) { return std::to_string(bytes / 1024 + 1); }

std::string SaveSizeText(std::uint64_t bytes) {
  const std::string digits = std::to_string((bytes + 1023) / 1024);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
  }
  return out;
}

std::string OpenStatusText(const std::string& title, std::uint64_t bytes,
                           const std::string& suffix) {
  return title + "  " + OpenSizeText(bytes) + "KB 開く" + suffix;
}

std::string ProposedSaveName(const CDrawDoc& doc, bool bReplace) {
  std::string name = doc.GetPathName();
  if (bReplace && name.empty()) {
    name = doc.GetTitle();
    const std::size_t cut = name.find_first_of(" #%;/\\");
    if (cut != std::string::npos) name.resize(cut);
    return name;
  }
  return WithoutExtension(name);
}

std::string BackupPathOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= nameStart) return std::string();
  return path.substr(0, dot) + ".tvb";
}

// ---- open and new -----------------------------------------------------------------------------

bool NewDocument(CDrawDoc& doc, DocFileApp& app) {
  doc.ResetForLoad();
  doc.m_Native = DocNativeState{};
  doc.m_Native.printSettings = app.printDefaults ? *app.printDefaults : tagPRINTSET{};
  doc.m_File = DocFileInfo{};
  doc.m_nPaper = 3;
  doc.m_dDisplayScale = doc.m_dCurScale = 100.0;
  doc.ResetDocumentState(true);
  tagBLINE paper{};
  PaperGetSize(3, &paper);
  const double rect[4] = {paper.p1.x, paper.p1.y, paper.p2.x, paper.p2.y};
  for (int i = 0; i < 4; ++i)
    doc.m_Native.paperFrame[i] = doc.m_Native.appliedPaperFrame[i] = rect[i];
  doc.m_Native.originPosition = 6;  // bottom left
  doc.m_Origin = {rect[0], rect[1]};

  std::filesystem::path templ = app.nextTemplate;
  app.nextTemplate.clear();
  if (templ.empty()) templ = DefaultTemplatePath(app.programFolder);
  std::error_code ec;
  // A program without its default template starts from the built-in
  // settings without a message.
  if (!templ.empty() && std::filesystem::exists(templ, ec)) ReadTemplate(doc, templ, "", app.templ);
  if (!doc.EnsureStandardTextFormats()) return false;
  if (doc.m_Subfigs.Count() < 2) doc.AppendScaleSubfig(true);
  doc.SetPathAndTitle("", false);
  doc.SetTitle(kUntitled);
  doc.ClearUndoLog();
  doc.SetModifiedFlag(false);
  app.lock.Release();
  return true;
}

bool OpenDocument(CDrawDoc& doc, const std::string& path, DocFileApp& app) {
  // A folder, a FIFO or a device is no drawing of any type: refused before
  // any reader opens it (a FIFO would keep the open waiting for a writer).
  if (IsNoPlainFile(path)) {
    std::error_code ec;
    const int why = std::filesystem::is_directory(path, ec) ? EISDIR : EINVAL;
    cw::ReportError(cw::CFileException::FromErrno(why, path).GetErrorMessage(), path,
                    cw::ReportIcon::Exclamation);
    return false;
  }
  const std::string type = FileTypeOf(path);
  if (type == "tvt") {
    app.nextTemplate = path;
    app.renewAfterFailedOpen = true;
    return false;
  }
  const FileTypeEntry* entry = Types(app).FindByExtension(type);
  if (!entry || !entry->read) {
    cw::ReportError(InvalidFormatText(), path, cw::ReportIcon::Exclamation);
    return false;
  }
  // What saves of this file killed part-way left beside it goes.
  CleanUpAbandonedSaves(path);
  if (!entry->read(doc, path, app)) return false;
  // The scanned-plan image travels as a "$$RASTER$$" group.
  if (type == "tvd" || type == "tvb" || type == "sfc" || type == "p21")
    AttachSxfImagesFromFile(doc, path);
  return true;
}

bool LoadNativeFile(CDrawDoc& doc, const std::string& path, DocFileApp& app) {
  CleanUpAbandonedSaves(path);
  CDrawDoc fresh(&doc.Settings());
  doc.StatusProgress(cw::Utf8ToCp932(Format1("%sを開いています...", path)), 0);
  NativeIo io;
  fresh.m_Native.printSettings = app.printDefaults ? *app.printDefaults : tagPRINTSET{};
  io.state = &fresh.m_Native;
  io.app = app.native;
  io.options = NativeOptionsOf(app);
  if (app.dim) io.dim = *app.dim;
  io.summary = fresh.Summary();
  const NativeFileResult r = LoadNativeDrawing(path, fresh, io);
  doc.StatusProgress(std::string(), -1);
  if (!r.ok) return false;

  const std::string type = FileTypeOf(path);
  DocFileInfo& f = fresh.m_File;
  f = DocFileInfo{};
  f.fileName = FileNameOf(path);
  f.fileType = type;
  f.fileSize = FileSizeOf(path);
  if (type == "tvd" && !app.backupFolder.empty() &&
      Lower(FolderOf(path)) == Lower(app.backupFolder)) {
    f.openedFromBackup = true;
    f.resetTitle = true;
  }
  if (type == "tvb") f.resetTitle = true;
  if (fresh.m_nPaper < 0) {
    tagBLINE rect{{fresh.m_Native.paperFrame[0], fresh.m_Native.paperFrame[1]},
                  {fresh.m_Native.paperFrame[2], fresh.m_Native.paperFrame[3]}};
    const int postcard = PaperFindPostcard(&rect);
    if (postcard >= 0) fresh.m_nPaper = postcard;
  }
  if (!fresh.EnsureStandardTextFormats()) return false;
  // A paper whose first corner is not at the origin moves the partial
  // drawings' reference points there.
  const double cx = fresh.m_Native.paperFrame[0], cy = fresh.m_Native.paperFrame[1];
  if (cx != 0 || cy != 0) {
    for (int i = fresh.m_Subfigs.Count() - 1; i >= 0; --i) {
      fresh.m_Subfigs[i].originX = cx;
      fresh.m_Subfigs[i].originY = cy;
    }
  }
  fresh.SetPathAndTitle(path, false);
  fresh.SetModifiedFlag(false);
  doc.TakeDrawingFrom(fresh);
  doc.UpdateLayersInUse(true);
  return true;
}

bool ConfirmOpenIfLocked(const std::string& path, DocFileApp& app) {
  const std::string type = FileTypeOf(path);
  if (type != "tvd" && type != "dwg") return true;
  // Nothing to ask about what is no file: the open refuses it.
  if (IsNoPlainFile(path)) return true;
  // The drawing this program has open is not another program's.
  if (app.lock.Held() && app.lock.Path() == std::filesystem::path(path)) return true;
  if (!DocFileLock::IsLockedElsewhere(path)) return true;
  const std::string q =
      Format1("%s は他で開かれています。\n［上書き保存］できませんが開きますか？", path);
  return !app.askYesNo || app.askYesNo(q);
}

// The stored widths of every text-carrying record, measured again with the
// document's text metrics (a file's widths may come from other fonts).
void RecomputeStoredTextWidths(CDrawDoc& doc) {
  ITextMetrics& m = doc.TextMetrics();
  for (int i = 0; i < doc.m_Texts.Count(); ++i)
    if (doc.m_Texts[i].head.state >= 0) m.RecomputeWidth(doc, &doc.m_Texts[i].attr, nullptr);
  for (int i = 0; i < doc.m_Dims.Count(); ++i)
    if (doc.m_Dims[i].head.state >= 0 && doc.m_Dims[i].textKind != 0)
      m.RecomputeWidth(doc, &doc.m_Dims[i].text, nullptr);
  for (int i = 0; i < doc.m_AngDims.Count(); ++i)
    if (doc.m_AngDims[i].head.state >= 0 && doc.m_AngDims[i].textKind != 0)
      m.RecomputeWidth(doc, &doc.m_AngDims[i].text, nullptr);
  for (int i = 0; i < doc.m_Leaders.Count(); ++i)
    if (doc.m_Leaders[i].head.state >= 0 && doc.m_Leaders[i].hasText)
      m.RecomputeWidth(doc, &doc.m_Leaders[i].text, nullptr);
  for (int i = 0; i < doc.m_Balloons.Count(); ++i)
    if (doc.m_Balloons[i].head.state >= 0 && doc.m_Balloons[i].hasText)
      m.RecomputeWidth(doc, &doc.m_Balloons[i].text, nullptr);
}

bool OpenDocumentFile(CDrawDoc& doc, const std::string& path, DocFileApp& app,
                      std::string* status) {
  app.statusSuffix.clear();
  if (status) status->clear();
  if (!OpenDocument(doc, path, app)) return false;
  RecomputeStoredTextWidths(doc);
  // The reader's scratch (file buffers, text tables) is freed by now: its
  // pages go back before the index is laid out beside the records.
  cw::ReturnFreeHeapPages();
  // The spatial index of picking and snapping.  A native drawing is read
  // in about the time its index takes: the index is laid out beside the
  // first frame, on worker threads, and the first pick or snap (or edit)
  // waits only for what is left of it.  A drawing of another format took
  // many times that to read: its index is laid out here, on the same two
  // workers, so that the open ends with it whole and no pick waits.
  if (app.prepareIndex) {
    FigSpatialIndex& index = FigSpatialIndex::Of(doc);
    index.PrepareInBackground(doc);
    const std::string type = FileTypeOf(path);
    if (type != "tvd" && type != "tvb") index.Wait();
  }
  DocFileInfo& f = doc.m_File;
  std::string title = f.fileName;
  const std::string text = OpenStatusText(title, f.fileSize, app.statusSuffix);
  // A check overlay opens under the path of the drawing behind it.
  const std::string& shown =
      FileTypeOf(path) == "qnz" && !f.overlayPath.empty() ? f.overlayPath : path;
  if (f.resetTitle) {
    // Copies (the automatic ones, ".tvb") come up without a path, so that
    // the next Save asks for a name.
    doc.SetPathAndTitle("", false);
    doc.SetTitle(f.fileType == "tvd" ? std::string(kUntitled) : WithoutExtension(f.fileName));
    f.resetTitle = false;
    app.lock.Release();
  } else {
    doc.SetPathAndTitle(shown, false);
    doc.SetTitle(title);
    if (app.addRecentFile) app.addRecentFile(path);
    // SXF 3 drawings carry management and attribute data that a save
    // does not keep: the prompt pane says so.
    if ((f.fileType == "sfc" || f.fileType == "p21") && SxfVersionOf(f.importHeader[1]) >= 3)
      doc.StatusNotice(kSxfVersionThreeNote, 0);
    // Another program that has the drawing open (its lock stays while ours
    // is let go for the look) keeps the file: this copy cannot save over it.
    app.lock.Release();
    f.openedLockedElsewhere = f.fileType == "tvd" && DocFileLock::IsLockedElsewhere(shown);
    if (f.fileType == "tvd") app.lock.Hold(shown);
  }
  if (status) *status = text;
  if (app.showStatus) app.showStatus(text);
  return true;
}

// ---- save ----------------------------------------------------------------------------------------

bool SaveNativeFile(CDrawDoc& doc, const std::string& path, bool bBackup, DocFileApp& app) {
  CDocSummaryProps* summary = doc.Summary();
  if (summary) {
    summary->RecordSaveDate();
    summary->IncrementRevision();
    summary->AddEditTime();
    summary->StartEditTime();
  }
  // Postcards are stored as free paper.
  const int paper = doc.m_nPaper;
  if (paper == 27 || paper == 28) doc.m_nPaper = -1;
  struct RestorePaper {
    CDrawDoc& d;
    int p;
    ~RestorePaper() { d.m_nPaper = p; }
  } restore{doc, paper};

  doc.StatusProgress(cw::Utf8ToCp932(Format1("%sを保存しています...", path)), 0);
  struct EndProgress {
    CDrawDoc& d;
    ~EndProgress() { d.StatusProgress(std::string(), -1); }
  } endProgress{doc};

  cw::CompoundWriter writer;
  auto fail = [&](const std::string& text) {
    writer.Abandon();
    cw::ReportError(text, path, cw::ReportIcon::Exclamation);
    return false;
  };
  if (!writer.Create(path)) return fail(writer.error().Message());
  if (summary) summary->WriteToStorage(&writer);
  if (!writer.BeginStream(cw::kContentsStreamName)) return fail(writer.error().Message());
  struct WriteFailed {};
  cw::CArchive ar(path);
  ar.m_pDocument = &doc;
  ar.SetSink([&writer](const std::uint8_t* data, std::size_t n) {
    if (!writer.Append(data, n)) throw WriteFailed{};
  });
  NativeIo io;
  io.state = &doc.m_Native;
  io.app = app.native;
  io.options = NativeOptionsOf(app);
  io.summary = summary;
  try {
    SerializeNative(doc, ar, io);
    ar.Flush();
  } catch (const WriteFailed&) {
    return fail(writer.error().Message());
  } catch (const cw::CException& e) {
    return fail(e.GetErrorMessage());
  } catch (const std::exception&) {
    return fail(SaveFailedText());
  }
  if (!writer.EndStream()) return fail(writer.error().Message());
  if (!WriteImageItemsStream(doc, writer,
                             app.native ? app.native->saveVersionMode : io.options.saveVersionMode))
    return fail(writer.error().Message());
  if (!writer.Commit([&] {
        if (bBackup) MakeBackup(path, app);
      })) {
    cw::ReportError(writer.error().Message(), path, cw::ReportIcon::Exclamation);
    return false;
  }
  return true;
}

int WriteBytesAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                         std::string* message) {
  cw::AtomicFile file;
  cw::CFileException fe;
  auto failed = [&](int status) {
    if (message) *message = fe.GetErrorMessage();
    cw::ReportException(fe);
    return status;
  };
  if (!file.Create(path, &fe)) return failed(-1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.Handle(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      // The system's reason (a full disk ...) where it gave one.
      const int err = n < 0 ? errno : ENOSPC;
      file.Abandon();
      fe = cw::CFileException::FromErrno(err, path.string());
      return failed(1);
    }
    done += static_cast<std::size_t>(n);
  }
  if (!file.Commit(&fe)) return failed(1);
  return 0;
}

bool WriteFileByType(CDrawDoc& doc, const std::string& path, DocFileApp& app) {
  doc.m_File.importStatus = 0;
  const std::string type = FileTypeOf(path);
  const FileTypeEntry* entry = Types(app).FindByExtension(type);
  if (!entry || !entry->write) {
    cw::ReportError(InvalidFormatText(), path, cw::ReportIcon::Exclamation);
    return false;
  }
  const bool backup = t_backupOnWrite;
  t_backupOnWrite = false;
  // The scanned-plan image goes out as a temporary "$$RASTER$$" group.
  std::optional<EntityCheckpoint> imageGroup;
  if (entry->type == "tvd" || entry->type == "sfc" || entry->type == "p21") {
    imageGroup.emplace(doc);
    AttachSxfImagesForSave(doc);
  }
  if (entry->type == "tvd") return SaveNativeFile(doc, path, backup, app);
  return entry->write(doc, path, app);
}

bool DoSave(CDrawDoc& doc, const std::string& path, bool bReplace, DocFileApp& app) {
  const std::string oldPath = doc.GetPathName();
  const std::string oldType = FileTypeOf(oldPath);
  std::string name = path;
  if (name.empty()) {
    name = ProposedSaveName(doc, bReplace);
    std::string title = bReplace ? "名前を付けて保存" : "コピーを保存";
    if (app.saveMode != SAVE_MODE_NORMAL) {
      title = "エクスポート";
      name = FileNameOf(name);
    }
    if (!app.promptSaveName || !app.promptSaveName(&name, title)) return false;
  } else if (app.askOverwrite) {
    if (app.askYesNo && !app.askYesNo(Format1("%s を上書き保存しますか？", name))) return false;
  }
  const std::string type = FileTypeOf(name);
  // An unmodified drawing saved onto its own file needs no backup.
  t_backupOnWrite = app.keepBackup && type == "tvd" && !(name == oldPath && !doc.IsModified());
  const bool ok = WriteFileByType(doc, name, app);
  t_backupOnWrite = false;
  if (!ok) return false;
  if (type == "tvt") return true;

  // A copy in another format keeps the native drawing's name; so does a
  // file the program cannot read back (an export), which never makes the
  // drawing count as saved.
  const FileTypeEntry* written = Types(app).FindByExtension(type);
  const bool exportOnly = written && !written->read;
  const bool foreignCopy = (type != "tvd" && oldType == "tvd") || exportOnly;
  if (!foreignCopy) {
    doc.m_File.fileType = type;
    if (type == "tvd") doc.m_File.openedFromBackup = false;
    if (bReplace && app.saveMode == SAVE_MODE_NORMAL) {
      doc.SetPathAndTitle(name, false);
      doc.m_File.fileName = FileNameOf(name);
      doc.SetModifiedFlag(false);
      doc.m_File.openedLockedElsewhere = false;
      if (app.addRecentFile) app.addRecentFile(name);
      if (type == "tvd") app.lock.Hold(name);
    }
  }
  std::string status = FileNameOf(name) + "  " + SaveSizeText(FileSizeOf(name)) + "KB 保存";
  if (type == "tvd") {
    const int mode =
        app.native ? app.native->saveVersionMode : NativeOptionsOf(app).saveVersionMode;
    if (mode == 1) status += " (V5)";
    else if (mode == 2) status += " (V4)";
    else status += doc.m_Native.minor >= 2 ? " (V7)" : doc.m_Native.minor == 1 ? " (V6)" : " (V5)";
  }
  if (app.showStatus) app.showStatus(status);
  // A file of another format may be opened by the program the user chose
  // for its type.
  if (!app.automationSave && type != "tvd" && app.openSaved) app.openSaved(name, type);
  return true;
}

// ---- automatic copy ------------------------------------------------------------------------------

void SuspendSaveOptions(DocFileApp& app, bool bSuspend) {
  if (bSuspend) {
    app.suspendedAsk = app.askOverwrite;
    app.suspendedBackup = app.keepBackup;
    app.askOverwrite = app.keepBackup = 0;
  } else {
    app.askOverwrite = app.suspendedAsk;
    app.keepBackup = app.suspendedBackup;
  }
}

bool AutoSave(CDrawDoc& doc, DocFileApp& app) {
  if (app.autoSavePath.empty()) return false;
  SuspendSaveOptions(app, true);
  const bool modified = doc.IsModified();
  // The automatic copy keeps everything: always the current layout.
  int* nativeMode = app.native ? &app.native->saveVersionMode : nullptr;
  const int savedMode = nativeMode ? *nativeMode : 0;
  if (nativeMode) *nativeMode = 0;
  app.currentLayoutOnly = true;
  const bool ok = DoSave(doc, app.autoSavePath, false, app);
  app.currentLayoutOnly = false;
  if (nativeMode) *nativeMode = savedMode;
  // The copy does not count as saving the drawing.
  doc.SetModifiedFlag(modified);
  SuspendSaveOptions(app, false);
  return ok;
}

void CleanUpAbandonedSaves(const std::string& path) {
  cw::RemoveAbandonedTemporaries(path);
  const std::string backup = BackupPathOf(path);
  if (!backup.empty()) cw::RemoveAbandonedTemporaries(backup);
}

}  // namespace tv
