/*
 * Serves settings reads from an in-memory copy of one INI file and sends each change through a
 * single path. A typed write becomes text, then an operation that is applied to the cached
 * document and queued. Outside a batch the queue is flushed at once; inside one it waits until the
 * outermost batch commits. The flush replays the queue, under a file lock, on a document freshly
 * read from disk, which then replaces the cache.
 */
#include "platform/profile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp932.h"

namespace cw {

std::filesystem::path ProfileFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is passed over like an unset one. With HOME missing or empty as
  // well, the result is /.config/CW.
  if (xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/") / ".config";
  }
  return base / "CW";
}

// The path is built from the members, not the parameters, which have been moved from by then. This
// relies on file_ being declared after program_ and folder_, since members initialise in
// declaration order.
Profile::Profile(std::string program, std::filesystem::path folder)
    : program_(std::move(program)),
      folder_(std::move(folder)),
      file_(folder_ / (program_ + ".ini")) {}

Profile::~Profile() {
  if (!pending_.empty()) Flush();
}

void Profile::Reload() {
  cache_.Load(file_);
  loaded_ = true;
}

// Const readers can load on first use because cache_ and loaded_ are mutable.
void Profile::EnsureLoaded() const {
  if (!loaded_) {
    cache_.Load(file_);
    loaded_ = true;
  }
}

bool Profile::HasValue(std::string_view section, std::string_view key) const {
  EnsureLoaded();
  return cache_.Get(section, key).has_value();
}

int Profile::GetInt(std::string_view section, std::string_view key, int def) const {
  EnsureLoaded();
  std::optional<std::string> v = cache_.Get(section, key);
  if (!v || v->empty()) return def;
  const char* b = v->data();
  const char* e = b + v->size();
  // from_chars takes a minus sign but not a plus, so a leading plus is stepped over here.
  if (*b == '+') ++b;
  long long n = 0;
  auto [p, ec] = std::from_chars(b, e, n);
  // The whole text must be consumed, so "12px" gives def. Parsing in 64 bits lets 4294967295
  // through, which the casts below turn into -1.
  if (ec != std::errc() || p != e || n < INT32_MIN || n > static_cast<long long>(UINT32_MAX))
    return def;
  return static_cast<int>(static_cast<uint32_t>(n));
}

std::string Profile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
  EnsureLoaded();
  std::optional<std::string> v = cache_.Get(section, key);
  return v ? *v : std::string(def);
}

std::string Profile::GetStringCp932(std::string_view section, std::string_view key,
                                    std::string_view defCp932) const {
  EnsureLoaded();
  std::optional<std::string> v = cache_.Get(section, key);
  return v ? Utf8ToCp932(*v) : std::string(defCp932);
}

std::optional<std::vector<uint8_t>> Profile::GetBinary(std::string_view section,
                                                       std::string_view key) const {
  EnsureLoaded();
  std::optional<std::string> v = cache_.Get(section, key);
  if (!v) return std::nullopt;
  return HexToBytes(*v);
}

bool Profile::GetBinary(std::string_view section, std::string_view key, void* out,
                        size_t size) const {
  std::optional<std::vector<uint8_t>> b = GetBinary(section, key);
  if (!b || b->size() != size) return false;
  if (size) std::copy(b->begin(), b->end(), static_cast<uint8_t*>(out));
  return true;
}

std::vector<std::string> Profile::Sections() const {
  EnsureLoaded();
  return cache_.SectionNames();
}

std::vector<std::string> Profile::Keys(std::string_view section) const {
  EnsureLoaded();
  return cache_.KeyNames(section);
}

bool Profile::WriteInt(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view utf8) {
  return Apply({Op::Kind::Set, std::string(section), std::string(key), std::string(utf8)});
}

bool Profile::WriteStringCp932(std::string_view section, std::string_view key,
                               std::string_view cp932) {
  return WriteString(section, key, Cp932ToUtf8(cp932));
}

bool Profile::WriteBinary(std::string_view section, std::string_view key, const void* data,
                          size_t size) {
  return WriteString(section, key, BytesToHex(data, size));
}

bool Profile::DeleteKey(std::string_view section, std::string_view key) {
  return Apply({Op::Kind::DeleteKey, std::string(section), std::string(key), {}});
}

bool Profile::DeleteSection(std::string_view section) {
  return Apply({Op::Kind::DeleteSection, std::string(section), {}, {}});
}

bool Profile::Op::ApplyTo(IniDocument& d) const {
  switch (kind) {
    case Kind::Set:
      return d.Set(section, key, value);
    case Kind::DeleteKey:
      d.DeleteKey(section, key);
      return true;
    case Kind::DeleteSection:
      d.DeleteSection(section);
      return true;
  }
  return false;
}

// The cache changes first, so reads inside a batch already see the new value. An operation the
// document refuses is never queued and so cannot reach the file.
bool Profile::Apply(Op op) {
  EnsureLoaded();
  if (!op.ApplyTo(cache_)) return false;
  pending_.push_back(std::move(op));
  if (batchDepth_ > 0) return true;
  return Flush();
}

namespace {

// Holds an exclusive flock on the lock file while alive.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path) {
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor, which would
    // hold the lock open after this process closes it.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Waits until the lock is free; a wait interrupted by a signal is started again.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

bool Profile::Flush() {
  if (pending_.empty()) return true;
  std::vector<Op> ops;
  ops.swap(pending_);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // The lock sits on a file of its own because the profile is replaced by rename: a lock on the
  // profile would stay with the replaced file and not exclude those opening the new one.
  FileLock lock(folder_ / (program_ + ".ini.lock"));
  if (!lock.Held()) return false;
  // Apply the changes to what is on disk now, so that values another
  // process wrote since this one read the file are kept.
  IniDocument disk(IniFlavor::Profile);
  if (!disk.Load(file_)) return false;
  const bool existed = std::filesystem::exists(file_, ec);
  const std::string before = existed ? disk.Serialize() : std::string();
  for (const Op& op : ops) op.ApplyTo(disk);
  // Values written again unchanged (a settings save at each start, a list
  // whose section is written anew with the same entries and so would move
  // to the end of the file) leave the file as it is: no new file, no wait
  // for the disk.
  std::string after = disk.Serialize();
  if (existed && after != before) {
    IniDocument kept = IniDocument::Parse(before, IniFlavor::Profile);
    // The text differs but the entries match, so the cache takes the document as it stands on
    // disk, not the rearranged one.
    if (kept.SameEntries(disk)) {
      cache_ = std::move(kept);
      loaded_ = true;
      return true;
    }
  }
  // A missing file is written even when the resulting document is empty.
  if (!existed || after != before) {
    if (!WriteFileAtomically(file_, after, 0600)) return false;
  }
  // The cache now also holds what other processes had written before this update.
  cache_ = std::move(disk);
  loaded_ = true;
  return true;
}

Profile::Batch::Batch(Profile& profile) : profile_(profile) { ++profile_.batchDepth_; }

Profile::Batch::~Batch() { Commit(); }

// Only the first call counts, so the destructor does nothing after an explicit commit. An inner
// batch returns true with its writes still queued; the one that brings the depth to 0 reports the
// flush.
bool Profile::Batch::Commit() {
  if (done_) return true;
  done_ = true;
  if (--profile_.batchDepth_ > 0) return true;
  return profile_.Flush();
}

}  // namespace cw
