#include "browser/core/file_drop.h"

#include <sys/stat.h>

#include <filesystem>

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

bool TransferFiles(const std::vector<std::string>& files, const std::string& targetFolder, bool move,
                   std::vector<std::string>& failed) {
  for (const auto& f : files) {
    fs::path src(f);
    fs::path dst = fs::path(targetFolder) / src.filename();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(dst, ec))) {
      failed.push_back(f);
      continue;
    }
    if (move) {
      fs::rename(src, dst, ec);
      if (!ec) continue;
      if (ec != std::errc::cross_device_link) {
        failed.push_back(f);
        continue;
      }
      ec.clear();
    }
    fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
      failed.push_back(f);
      continue;
    }
    if (move) fs::remove_all(src, ec);
  }
  return failed.empty();
}

}  // namespace lm
