#include "browser/core/file_drop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_error.h"

namespace lm {
namespace fs = std::filesystem;

DropEffect DropEffectFor(bool sameDevice, bool ctrl, bool shift) {
  if (sameDevice) return ctrl ? DropEffect::Copy : DropEffect::Move;
  return shift ? DropEffect::Move : DropEffect::Copy;
}

bool SameDevice(const std::string& file, const std::string& folder) {
  struct stat a, b;
  if (lstat(file.c_str(), &a) != 0 || stat(folder.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev;
}

bool DropRefused(const std::vector<std::string>& files, const std::string& targetFolder) {
  std::error_code ec;
  fs::path target = fs::weakly_canonical(targetFolder, ec);
  for (const auto& f : files) {
    fs::path parent = fs::weakly_canonical(fs::path(f).parent_path(), ec);
    if (parent == target) return true;
    // A folder dropped into itself or below it.
    fs::path self = fs::weakly_canonical(f, ec);
    auto rel = target.lexically_relative(self);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

namespace {

// The user's words for why a file operation failed.
std::string Reason(const std::error_code& ec) {
  if (ec == std::errc::file_exists) return "同じ名前のファイルがあります。";
  return cw::CFileException::FromErrno(ec.value(), {}).GetErrorMessage();
}

// Copies what is left to read of in into out and gives out in's permission
// bits (as they are, not as the creation mask leaves them).  0, or the
// system's error: a full device says so.
int CopyBytes(int in, int out, mode_t mode) {
  std::vector<char> block(std::size_t{1} << 16);
  int err = 0;
  for (;;) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && err == 0;) {
      const ssize_t w = ::write(out, block.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) err = errno;
      else done += w;
    }
    if (err != 0) break;
  }
  if (err == 0 && ::fchmod(out, mode & 07777) != 0) err = errno;
  return err;
}

// Copies the regular file src to the new file dst (never over an existing
// one), with src's permission bits.
void CopyRegularFile(const fs::path& src, const fs::path& dst, std::error_code& ec) {
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    ec.assign(errno, std::generic_category());
    return;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    ec.assign(errno, std::generic_category());
    ::close(in);
    return;
  }
  const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    ec.assign(errno, std::generic_category());
    ::close(in);
    return;
  }
  int err = CopyBytes(in, out, st.st_mode);
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err != 0) ec.assign(err, std::generic_category());
}

// Copies a file, a folder with everything in it, or a link (as a link) to
// the new name dst.
void CopyTree(const fs::path& src, const fs::path& dst, std::error_code& ec) {
  const fs::file_status st = fs::symlink_status(src, ec);
  if (ec) return;
  if (fs::is_symlink(st)) {
    fs::copy_symlink(src, dst, ec);
  } else if (fs::is_regular_file(st)) {
    CopyRegularFile(src, dst, ec);
  } else if (fs::is_directory(st)) {
    if (!fs::create_directory(dst, src, ec)) {
      if (!ec) ec = std::make_error_code(std::errc::file_exists);
      return;
    }
    for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
      CopyTree(it->path(), dst / it->path().filename(), ec);
      if (ec) return;
    }
  } else {
    ec = std::make_error_code(std::errc::not_supported);
  }
}

}  // namespace

bool TransferFiles(const std::vector<std::string>& files, const std::string& targetFolder, bool move,
                   std::vector<DropFailure>& failed) {
  const std::size_t before = failed.size();
  for (const auto& f : files) {
    fs::path src(f);
    fs::path dst = fs::path(targetFolder) / src.filename();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dst, ec))) {
      failed.push_back({f, Reason(std::make_error_code(std::errc::file_exists))});
      continue;
    }
    if (move) {
      fs::rename(src, dst, ec);
      if (!ec) continue;
      if (ec != std::errc::cross_device_link) {
        failed.push_back({f, Reason(ec)});
        continue;
      }
      ec.clear();
    }
    CopyTree(src, dst, ec);
    if (ec) {
      // What the copy made of the file stays nowhere: a later drop of the
      // same file is not refused for its name.  A name that another program
      // made meanwhile is not this copy's.
      if (ec != std::errc::file_exists) {
        std::error_code ignored;
        fs::remove_all(dst, ignored);
      }
      failed.push_back({f, Reason(ec)});
      continue;
    }
    if (move) {
      fs::remove_all(src, ec);
      if (ec) failed.push_back({f, "コピーしましたが、元のファイルを削除できませんでした。" + Reason(ec)});
    }
  }
  return failed.size() == before;
}

bool CopyFileOver(const std::string& src, const std::string& dst, std::vector<DropFailure>& failed) {
  int err = 0;
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  if (err == 0) {
    // A hidden name of its own beside the target, on the target's device:
    // the rename below replaces the target in one step.
    const fs::path to(dst);
    std::string temp = (to.parent_path() / ("." + to.filename().string() + ".XXXXXX")).string();
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
      err = errno;
    } else {
      err = CopyBytes(in, out, st.st_mode);
      if (err == 0 && ::fsync(out) != 0) err = errno;
      if (::close(out) != 0 && err == 0) err = errno;
      if (err == 0 && ::rename(temp.c_str(), dst.c_str()) != 0) err = errno;
      if (err != 0) ::unlink(temp.c_str());
    }
  }
  if (in >= 0) ::close(in);
  if (err == 0) return true;
  failed.push_back({src, Reason(std::error_code(err, std::generic_category()))});
  return false;
}

std::string DropFailureText(const std::vector<DropFailure>& failed, bool move) {
  if (failed.empty()) return {};
  constexpr std::size_t kShown = 20;
  std::string text = move ? "次のファイルは移動できませんでした。" : "次のファイルはコピーできませんでした。";
  for (std::size_t i = 0; i < failed.size() && i < kShown; ++i)
    text += "\n" + failed[i].file + "\n    " + failed[i].reason;
  if (failed.size() > kShown) text += "\nほか " + std::to_string(failed.size() - kShown) + " 個のファイル";
  return text;
}

}  // namespace lm
