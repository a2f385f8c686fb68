/*
 * Finds or makes folders closed to other users, and creates uniquely named folders and files in
 * them. PrivateTempBase picks the base, TempDir::Create makes a folder below it, CreateUniqueFile
 * adds files there and Remove deletes the whole tree. An empty path_ means that the TempDir has no
 * folder. Failures come back as false, null or an empty path, with the cause in the caller's
 * CFileException if one was given.
 */
#include "platform/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cw {
namespace {

bool Fail(CFileException* error, int os_error, const std::filesystem::path& path) {
  if (error) *error = CFileException::FromErrno(os_error, path.string());
  return false;
}

// A folder that only this user can reach: a real folder (not a link), owned
// by us, with no access for group or others.
bool IsPrivateFolder(const std::filesystem::path& p) {
  struct stat st;
  // lstat looks at a link itself rather than its target, so a link to a folder fails the S_ISDIR
  // test.
  if (::lstat(p.c_str(), &st) != 0) return false;
  // Mode 0700 passes; 0750 does not, since 0750 & 077 leaves 050.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Makes p (and missing parents, 0700) and checks that p itself is ours and
// closed to others, tightening its mode when it is ours but wider.
bool MakePrivateFolder(const std::filesystem::path& p, CFileException* error) {
  std::filesystem::path partial;
  for (const auto& part : p) {
    partial /= part;
    // Existing parents are accepted with whatever owner and mode they have; the checks after the
    // loop concern p alone.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return Fail(error, errno, partial);
    }
  }
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return Fail(error, errno, p);
  if (!S_ISDIR(st.st_mode)) return Fail(error, ENOTDIR, p);
  if (st.st_uid != ::geteuid()) return Fail(error, EACCES, p);
  if ((st.st_mode & 077) != 0 && ::chmod(p.c_str(), 0700) != 0) return Fail(error, errno, p);
  return true;
}

std::filesystem::path AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return {};
  std::filesystem::path p(v);
  // A relative value is treated as if the variable were not set.
  return p.is_absolute() ? p : std::filesystem::path();
}

}  // namespace

std::filesystem::path PrivateTempBase(CFileException* error) {
  const std::filesystem::path runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (!runtime.empty() && IsPrivateFolder(runtime)) {
    const std::filesystem::path base = runtime / "CW";
    // No error is passed on, because a failure here only leads to the cache folder below.
    if (MakePrivateFolder(base, nullptr)) return base;
  }
  std::filesystem::path cache = AbsoluteEnv("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::filesystem::path home = AbsoluteEnv("HOME");
    if (home.empty()) {
      Fail(error, ENOENT, "$HOME");
      return {};
    }
    cache = home / ".cache";
  }
  const std::filesystem::path base = cache / "CW" / "tmp";
  if (!MakePrivateFolder(base, error)) return {};
  return base;
}

std::filesystem::path PrivateNamedFolder(const std::filesystem::path& base, std::string_view name,
                                         CFileException* error) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    Fail(error, EINVAL, std::string(name));
    return {};
  }
  if (!IsPrivateFolder(base)) {
    Fail(error, EACCES, base);
    return {};
  }
  const std::filesystem::path folder = base / std::string(name);
  if (::mkdir(folder.c_str(), 0700) == 0) return folder;
  const int err = errno;
  if (err != EEXIST) {
    Fail(error, err, folder);
    return {};
  }
  // A folder left by an earlier call is reused if it is still private. Otherwise a new one with a
  // random ending is made beside it, so callers must use the returned path and not build base /
  // name themselves.
  if (IsPrivateFolder(folder)) return folder;
  std::string pattern = folder.string() + "-XXXXXX";
  std::vector<char> unique(pattern.begin(), pattern.end());
  unique.push_back('\0');
  if (::mkdtemp(unique.data()) == nullptr) {
    Fail(error, errno, base);
    return {};
  }
  return std::filesystem::path(unique.data());
}

bool TempDir::Create(std::string_view prefix, CFileException* error) {
  // The previous folder and its contents go first, even if making the new one then fails.
  Remove();
  if (prefix.find('/') != std::string_view::npos) {
    return Fail(error, EINVAL, std::string(prefix));
  }
  const std::filesystem::path base = PrivateTempBase(error);
  if (base.empty()) return false;
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return Fail(error, errno, base);
  path_ = name.data();
  return true;
}

std::filesystem::path TempDir::CreateUniqueFile(std::string_view prefix, std::string_view suffix,
                                                CFileException* error) {
  if (path_.empty()) {
    Fail(error, ENOENT, path_);
    return {};
  }
  if (prefix.find('/') != std::string_view::npos || suffix.find('/') != std::string_view::npos) {
    Fail(error, EINVAL, path_);
    return {};
  }
  std::string pattern = (path_ / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The suffix length tells mkostemps where the six X's end, 4 for ".dxf". The name is replaced in
  // place, hence the writable, NUL-terminated copy.
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) {
    Fail(error, errno, path_);
    return {};
  }
  ::close(fd);
  return std::filesystem::path(name.data());
}

void TempDir::Remove() {
  if (path_.empty()) return;
  std::error_code ec;
  // Errors are ignored, and path_ is cleared even if some files could not be deleted.
  std::filesystem::remove_all(path_, ec);
  path_.clear();
}

TempDir* ProcessTempDir(CFileException* error) {
  static TempDir dir;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  // A failed Create is not remembered, so the next call tries again. The lock covers only this
  // set-up, not later use of the returned object.
  if (!dir.IsValid() && !dir.Create("cw", error)) return nullptr;
  return &dir;
}

}  // namespace cw
