/*
 * Reads zip and lzh archives through libarchive, writes zip archives, and prepares file names and
 * arguments for outside programs. A zip is never edited in place: ZipUpdate and ZipRefresh list
 * it, decide which members have a newer file in the folder, and pass that set to Rewrite, which
 * builds a whole new archive and commits it at the end. Member names are the keys throughout, so
 * listing, comparing and writing all have to decode them alike; the public functions therefore
 * hold a Utf8Names while they use libarchive.
 */
#include "browser/core/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/atomic_file.h"

namespace lm {
namespace {

// libarchive converts names through the thread's character type; a UTF-8
// one makes names of every language round-trip whatever the process's
// locale is.
class Utf8Names {
 public:
  // uselocale changes the calling thread only. If the locale cannot be made, loc_ stays null and
  // the thread keeps its own.
  Utf8Names() {
    loc_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (loc_) old_ = uselocale(loc_);
  }
  ~Utf8Names() {
    if (loc_) {
      // The old locale goes back before ours is freed, since a locale in use must not be freed.
      // Guards may nest, as when ZipUpdate calls ListArchive: each restores what it found.
      uselocale(old_);
      freelocale(loc_);
    }
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t loc_ = static_cast<locale_t>(0);
  locale_t old_ = static_cast<locale_t>(0);
};

struct ReadCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
  void operator()(struct archive* a) const { archive_write_free(a); }
};
using ReadPtr = std::unique_ptr<struct archive, ReadCloser>;
using WritePtr = std::unique_ptr<struct archive, WriteCloser>;

// Resolves links and dots; an empty string means the path does not exist or cannot be resolved.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

std::string WithSlash(std::string f) {
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// Accepts zip and lha only. Null when the file cannot be opened; the unique_ptr then frees the
// reader.
ReadPtr OpenForReading(const std::string& archive) {
  ReadPtr a(archive_read_new());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_lha(a.get());
  archive_read_support_filter_none(a.get());
  // Names without the UTF-8 flag are the Japanese code page.
  archive_read_set_options(a.get(), "zip:hdrcharset=CP932,lha:hdrcharset=CP932");
  if (archive_read_open_filename(a.get(), archive.c_str(), 1 << 16) != ARCHIVE_OK) return nullptr;
  return a;
}

// Prefers the UTF-8 form and falls back to the raw name when the conversion fails; empty if there
// is neither.
std::string NameOf(struct archive_entry* e) {
  if (const char* u = archive_entry_pathname_utf8(e)) return u;
  if (const char* p = archive_entry_pathname(e)) return p;
  return {};
}

// Copies the bytes of a file into the archive as a new member.
bool AddFile(struct archive* w, const std::string& path, const std::string& name, std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // vanished or unreadable: left out
  struct stat st {};
  // Checked on the open descriptor, so the type and size belong to the very file being read.
  // Folders and devices are left out without an error.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return true;
  }
  std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> e(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname_utf8(e.get(), name.c_str());
  archive_entry_set_size(e.get(), st.st_size);
  archive_entry_set_filetype(e.get(), AE_IFREG);
  archive_entry_set_perm(e.get(), st.st_mode & 0777);
  archive_entry_set_mtime(e.get(), st.st_mtime, 0);
  // libarchive's codes are negative and grow worse downwards, so this lets a warning pass and
  // stops at anything more serious.
  bool ok = archive_write_header(w, e.get()) >= ARCHIVE_WARN;
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (archive_write_data(w, buf, static_cast<size_t>(n)) < 0) ok = false;
  }
  close(fd);
  if (!ok && error) *error = archive_error_string(w) ? archive_error_string(w) : "write error (member)";
  return ok;
}

// Copies a member of the archive being read into the new one (a fresh
// entry: name, size, time and permissions; the data read first so that
// its size is known whatever the old archive recorded).
bool CopyMember(struct archive* r, struct archive_entry* e, struct archive* w, std::string* error) {
  std::string data;
  const void* block;
  size_t size;
  la_int64_t offset;
  while (true) {
    const int rc = archive_read_data_block(r, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
      if (error) *error = archive_error_string(r) ? archive_error_string(r) : "read error";
      return false;
    }
    // Blocks may leave holes: with 100 bytes so far and a block at offset 150, 50 zero bytes are
    // put in first.
    if (offset >= 0 && static_cast<size_t>(offset) > data.size()) data.resize(static_cast<size_t>(offset));
    data.append(static_cast<const char*>(block), size);
  }
  std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> n(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname_utf8(n.get(), NameOf(e).c_str());
  const bool dir = archive_entry_filetype(e) == AE_IFDIR;
  archive_entry_set_filetype(n.get(), dir ? AE_IFDIR : AE_IFREG);
  // A member without recorded permissions gets the usual 0755 for a folder or 0644 for a file.
  archive_entry_set_perm(n.get(), archive_entry_perm(e) ? archive_entry_perm(e) : (dir ? 0755 : 0644));
  archive_entry_set_mtime(n.get(), archive_entry_mtime(e), 0);
  archive_entry_set_size(n.get(), static_cast<la_int64_t>(data.size()));
  if (archive_write_header(w, n.get()) < ARCHIVE_WARN ||
      (!data.empty() && archive_write_data(w, data.data(), data.size()) < 0)) {
    if (error) *error = archive_error_string(w) ? archive_error_string(w) : "write error (copy)";
    return false;
  }
  return true;
}

// The file in folder that replaces a member: true when it exists, is a
// regular file reached safely, and is newer than the member by over 2 s.
bool NewerOnDisk(const std::string& folder, const std::string& name, std::int64_t memberTime) {
  if (!IsSafeMemberName(folder, name)) return false;
  struct stat st {};
  if (stat((WithSlash(folder) + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Zip stores times in steps of 2 s, so a small difference is no change: for a member at 1000, a
  // file at 1002 is not newer and one at 1003 is.
  return st.st_mtime > memberTime + 2;
}

// Writes a new archive from the old one (when it exists): members in
// replace are taken from folder, the rest copied; then the names of add.
bool Rewrite(const std::string& archive, const std::string& folder, const std::set<std::string>& replace,
             const std::vector<std::string>& add, std::string* error) {
  // Declared before the writer, so that the writer, which uses its descriptor, is destroyed first.
  cw::AtomicFile out;
  cw::CFileException ex;
  if (!out.Create(archive, &ex)) {
    if (error) *error = ex.GetErrorMessage();
    return false;
  }
  WritePtr w(archive_write_new());
  archive_write_set_format_zip(w.get());
  archive_write_set_options(w.get(), "zip:hdrcharset=UTF-8");
  if (archive_write_open_fd(w.get(), out.Handle()) != ARCHIVE_OK) {
    if (error) *error = "cannot write the archive";
    return false;
  }
  // Names already dealt with. It keeps a name from entering the new archive twice, whether it is
  // repeated in the old one or also listed in add.
  std::set<std::string> written;
  struct stat st {};
  // No old archive is not an error: the new one then holds only the names of add.
  if (stat(archive.c_str(), &st) == 0) {
    ReadPtr r = OpenForReading(archive);
    if (!r) {
      if (error) *error = "cannot read the archive";
      return false;
    }
    struct archive_entry* e;
    while (true) {
      const int rc = archive_read_next_header(r.get(), &e);
      if (rc == ARCHIVE_EOF) break;
      if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
        if (error) *error = archive_error_string(r.get()) ? archive_error_string(r.get()) : "read error";
        return false;
      }
      const std::string name = NameOf(e);
      // The first member of a name wins. The data of a skipped one needs no reading, as the next
      // header call passes over it.
      if (written.count(name)) continue;
      written.insert(name);
      bool ok = replace.count(name) ? AddFile(w.get(), WithSlash(folder) + name, name, error)
                                    : CopyMember(r.get(), e, w.get(), error);
      if (!ok) return false;
    }
  }
  const std::string base = WithSlash(folder);
  for (const std::string& name : add) {
    // Callers may pass every wanted name here; those copied or replaced above are in written and
    // are skipped.
    if (written.count(name) || !IsSafeMemberName(folder, name)) continue;
    written.insert(name);
    if (!AddFile(w.get(), base + name, name, error)) return false;
  }
  // Closing writes the zip's central directory, so it has to succeed before Commit. Every earlier
  // return leaves without committing.
  if (archive_write_close(w.get()) != ARCHIVE_OK) {
    if (error) *error = archive_error_string(w.get()) ? archive_error_string(w.get()) : "write error (close)";
    return false;
  }
  if (!out.Commit(&ex)) {
    if (error) *error = ex.GetErrorMessage();
    return false;
  }
  return true;
}

}  // namespace

// Checks the name's text first, then where it really leads. Absolute names, a trailing slash,
// empty, "." and ".." parts and backslashes are refused; an existing path must also resolve to
// something below folder, which catches links leading out.
bool IsSafeMemberName(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/' || name.back() == '/') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::string root = RealPath(folder);
  if (root.empty()) return false;
  const std::string full = WithSlash(folder) + name;
  const std::string real = RealPath(full);
  if (real.empty()) return true;  // not on the disk: nothing to take, nothing escapes
  // The prefix alone is not enough: with root "/a/b", "/a/bc/x" begins the same, but the character
  // after the root is "c" and not a slash. The root "/" already ends in one.
  return real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
         (root == "/" || real[root.size()] == '/');
}

// On a failure part way, members keeps the entries read so far, so the list counts only when the
// result is true.
bool ListArchive(const std::string& archive, std::vector<ArchiveMember>& members, std::string* error) {
  Utf8Names utf8;
  members.clear();
  ReadPtr r = OpenForReading(archive);
  if (!r) {
    if (error) *error = "cannot read the archive";
    return false;
  }
  struct archive_entry* e;
  while (true) {
    const int rc = archive_read_next_header(r.get(), &e);
    if (rc == ARCHIVE_EOF) return true;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
      if (error) *error = archive_error_string(r.get()) ? archive_error_string(r.get()) : "read error";
      return false;
    }
    ArchiveMember m;
    m.name = NameOf(e);
    // Some archives give no size in the member's header; it is then reported as 0.
    m.size = archive_entry_size_is_set(e) ? static_cast<std::uint64_t>(archive_entry_size(e)) : 0;
    m.modified = archive_entry_mtime(e);
    m.directory = archive_entry_filetype(e) == AE_IFDIR;
    members.push_back(std::move(m));
    archive_read_data_skip(r.get());
  }
}

// Adds names that the archive lacks and replaces those whose file is newer. Other members are
// copied, also a named one whose file is not newer. Creates the archive if there is none.
bool ZipUpdate(const std::string& archive, const std::string& folder, const std::vector<std::string>& names,
               std::string* error) {
  Utf8Names utf8;
  std::set<std::string> replace;
  std::vector<ArchiveMember> members;
  struct stat st {};
  if (stat(archive.c_str(), &st) == 0) {
    if (!ListArchive(archive, members, error)) return false;
    const std::set<std::string> wanted(names.begin(), names.end());
    for (const ArchiveMember& m : members)
      if (wanted.count(m.name) && !m.directory && NewerOnDisk(folder, m.name, m.modified)) replace.insert(m.name);
  }
  return Rewrite(archive, folder, replace, names, error);
}

// Looks only at members already there and adds none. The archive must exist, or listing it fails.
bool ZipRefresh(const std::string& archive, const std::string& folder, std::string* error) {
  Utf8Names utf8;
  std::vector<ArchiveMember> members;
  if (!ListArchive(archive, members, error)) return false;
  std::set<std::string> replace;
  for (const ArchiveMember& m : members)
    if (!m.directory && NewerOnDisk(folder, m.name, m.modified)) replace.insert(m.name);
  // With nothing newer the archive is left untouched, and that counts as success.
  if (replace.empty()) return true;
  return Rewrite(archive, folder, replace, {}, error);
}

std::vector<std::string> LhaUpdateArgs(const std::string& archive, const std::vector<std::string>& names) {
  // The "--" ends the options, so a file name beginning with a dash is not read as one.
  std::vector<std::string> args = {"u", archive, "--"};
  args.insert(args.end(), names.begin(), names.end());
  return args;
}

// Keeps only files directly in the current folder, without their path: for "/d", "/d/a.dwg" gives
// "a.dwg" and "/d/s/b.dwg" is dropped.
std::vector<std::string> MemberNames(const ArchiveRequest& r) {
  std::vector<std::string> names;
  const std::string base = WithSlash(r.curFolder);
  for (const std::string& p : r.paths) {
    const auto slash = p.rfind('/');
    if (slash == std::string::npos || p.substr(0, slash + 1) != base) continue;
    names.push_back(p.substr(slash + 1));
  }
  return names;
}

// 1 for a single zip, 2 for a single lzh, otherwise 0. Case does not matter: "PLAN.ZIP" gives 1.
int RefreshKind(const ArchiveRequest& r) {
  if (r.paths.size() != 1) return 0;
  const std::string& p = r.paths.front();
  if (p.size() < 4) return 0;
  std::string tail = p.substr(p.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".zip" ? 1 : tail == ".lzh" ? 2 : 0;
}

// Two arguments for each path, so a path with spaces stays whole.
std::vector<std::string> MailArgs(const std::vector<std::string>& paths) {
  std::vector<std::string> args;
  for (const std::string& p : paths) {
    args.push_back("--attach");
    args.push_back(p);
  }
  return args;
}

bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all = path;
  std::size_t start = 0;
  // The <= lets a final colon yield one more, empty entry.
  while (start <= all.size()) {
    const auto end = all.find(':', start);
    std::string dir = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry in PATH stands for the current directory: "/a::/b" is searched as "/a", "."
    // and "/b".
    if (dir.empty()) dir = ".";
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace lm
