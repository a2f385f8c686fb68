// The option page document: load, store, new, the save questions.

#include "optbrowser/core/option_doc.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace orvix {

namespace {

// The limit is exclusive: both checks use >=, so the longest accepted file has 0x7FFFFFFE bytes.
constexpr std::uint64_t kMaxFileBytes = 0x7FFFFFFFu;  // below 2 GiB

std::string Reason(int err) { return std::strerror(err); }

}  // namespace

// Reads the whole file into memory. error may be null, and each return after the open closes fd.
// The reason is taken from errno before close, which could overwrite it.
std::optional<std::string> ReadOptionFile(const std::filesystem::path& path, std::string* error) {
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) {
    if (error) *error = Reason(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    if (error) *error = Reason(errno);
    close(fd);
    return std::nullopt;
  }
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) >= kMaxFileBytes) {
    if (error) *error = "ファイルが大きすぎます。";
    close(fd);
    return std::nullopt;
  }
  std::string bytes;
  try {
    // Reserving the full size up front lets a shortage of memory be reported before any reading
    // starts.
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    if (error) *error = "メモリが不足しています。";
    close(fd);
    return std::nullopt;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = Reason(errno);
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The file can grow after fstat, so the limit is checked again against the bytes really read.
    if (bytes.size() + static_cast<std::size_t>(n) >= kMaxFileBytes) {
      if (error) *error = "ファイルが大きすぎます。";
      close(fd);
      return std::nullopt;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

bool WriteOptionFile(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error) {
  cw::AtomicFile out;
  cw::CFileException ex;
  if (!out.Create(path, &ex)) {
    if (error) *error = ex.GetErrorMessage();
    return false;
  }
  if (!out.Write(bytes)) {
    // Taken before Abandon, whose own system calls could change errno.
    if (error) *error = Reason(errno);
    out.Abandon();
    return false;
  }
  if (!out.Commit(&ex)) {
    if (error) *error = ex.GetErrorMessage();
    return false;
  }
  return true;
}

// The file is read completely before anything changes, so a failed open leaves the editor, path
// and flags as they were.
bool CDrawDoc::OnOpenDocument(const std::filesystem::path& path) {
  std::string error;
  std::optional<std::string> bytes = ReadOptionFile(path, &error);
  if (!bytes) {
    if (host_) host_->ReportError(path.string() + "\n" + error);
    return false;
  }
  if (host_) {
    host_->SetText(DecodeOptionText(*bytes));
    // Cleared after SetText, since loading text may itself mark the editor as modified.
    host_->SetTextModified(false);
    host_->UpdateEditState();
  }
  path_ = path;
  modified_ = false;
  selectedSymbol = -1;
  return true;
}

bool CDrawDoc::OnNewDocument() {
  path_.clear();
  if (host_) {
    host_->SetWritable(true);
    host_->SetText(OptionText{});
    host_->SetTextModified(false);
    host_->UpdateEditState();
  }
  modified_ = false;
  symbolCount = 0;
  selectedSymbol = -1;
  firstLines.fill(0);
  return true;
}

std::string CDrawDoc::Title() const {
  if (path_.empty()) return "無題";
  return path_.filename().string();
}

// Without a path, only a save that replaces the document's path gets a proposal; otherwise the
// dialog starts empty.
std::filesystem::path CDrawDoc::ProposedSaveName(bool replace) const {
  if (!path_.empty()) return path_;
  if (!replace) return {};
  std::string t = Title();
  const std::size_t cut = t.find_first_of(":/\\");
  if (cut != std::string::npos) t.resize(cut);
  return t;  // the template's filter extension is empty
}

// Leaves path_ alone; DoSave decides whether the document moves to the new path.
bool CDrawDoc::Store(const std::filesystem::path& path) {
  const std::string bytes = host_ ? EncodeOptionText(host_->Text()) : std::string();
  std::string error;
  if (host_) host_->BeginWait();
  const bool ok = WriteOptionFile(path, bytes, &error);
  // The wait cursor ends before a failure is reported, so it does not stay on under the message.
  if (host_) host_->EndWait();
  if (!ok) {
    if (host_) host_->ReportError(path.string() + "\n" + error);
    return false;
  }
  if (host_) {
    host_->SetTextModified(false);
    host_->UpdateEditState();
  }
  modified_ = false;
  return true;
}

// An empty path leads to the save dialog, so Save on an untitled document behaves like Save As.
// Cancelling, or having no host to ask, returns false with nothing written.
bool CDrawDoc::DoSave(const std::filesystem::path& path, bool replace) {
  std::filesystem::path target = path;
  if (target.empty()) {
    if (!host_) return false;
    std::filesystem::path chosen;
    if (!host_->ChooseSavePath(ProposedSaveName(replace), &chosen) || chosen.empty()) return false;
    target = chosen;
  }
  // A failed store leaves the previous file as it was (the new content
  // goes to a temporary file first), so nothing is deleted here.
  if (!Store(target)) return false;
  // Only after a successful store, so a failed Save As keeps the document on its former file.
  if (replace) path_ = target;
  return true;
}

// The editor's flag overrides the stored one when there is a host. Without a host a modified
// document cannot be asked about, so the caller is told to stop.
bool CDrawDoc::SaveModified() {
  if (host_) modified_ = host_->IsTextModified();
  if (!modified_) return true;
  if (!host_) return false;
  switch (host_->AskSaveChanges(Title())) {
    case SaveAnswer::Save:
      // A cancelled save dialog or a failed write also returns false, which keeps the caller from
      // dropping the text.
      return OnFileSave();
    case SaveAnswer::Discard:
      return true;
    case SaveAnswer::Cancel:
    default:
      return false;
  }
}

std::pair<int, int> CDrawDoc::SymbolLineRange(int i) const {
  // The kMaxSymbols test keeps i + 1 inside the table even if the public symbolCount is set too
  // high. With firstLines 0, 12, 30 and two symbols, symbol 1 gives {12, 30}.
  if (i < 0 || i >= symbolCount || i >= kMaxSymbols) return {0, 0};
  return {firstLines[static_cast<std::size_t>(i)], firstLines[static_cast<std::size_t>(i) + 1]};
}

}  // namespace orvix
