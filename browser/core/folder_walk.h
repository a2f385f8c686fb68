#pragma once
// Folder walking for the folder tree: sub-folders in the order the file
// system lists them, the mount points shown as the tree's roots, medium
// serials, the start folder and the automatic choice of the file type from
// a folder's name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/core/ext_kind.h"

namespace lm {

// Hidden entries (names starting with '.') are skipped unless showHidden.
bool IsHiddenSkipped(std::string_view name, bool showHidden);

// Names of the sub-folders of path (links to folders included) in the
// order the folder lists them.  Empty when the folder cannot be read.
std::vector<std::string> ListSubfolders(const std::string& path, bool showHidden);
// Whether path has at least one sub-folder that ListSubfolders would give.
bool HasSubfolder(const std::string& path, bool showHidden);
bool FolderExists(const std::string& path);

// One root of the tree.
struct MountPoint {
  std::string root;      // "/media/usb" (no trailing slash except "/")
  std::string label;     // text of the tree item
  std::string device;    // "/dev/sdb1", "server:/share" ...
  std::string fsType;
  bool removable = false;
  bool network = false;
};

// The roots from a mount table in /proc/self/mountinfo form: the home
// folder and "/" first, then every other mount of a block device or a
// network file system in table order (system folders such as /boot, /proc,
// /sys, /run other than /run/media, /snap, /var and /usr left out).
// removableOf tells whether a device ("/dev/sdb1") is removable.
std::vector<MountPoint> RootsFromMountInfo(std::string_view mountInfo, const std::string& home,
                                           bool (*removableOf)(const std::string& device));
// /sys/block/<disk>/removable of the device's disk, under sysRoot.
bool IsRemovableDevice(const std::string& device, const std::string& sysRoot = "/sys");
bool IsRemovableDeviceSys(const std::string& device);

// The file system's identity of a mounted folder (statvfs f_fsid), or
// nullopt when there is no medium / it cannot be read.
std::optional<uint64_t> MediumSerial(const std::string& root);
// Medium check of a removable root: stored is the last serial seen (-1 none).
// Passes when the serial equals the stored one or none was stored; the new
// serial (or -1 without a medium) is stored in every case.
bool CheckMedium(int64_t& stored, std::optional<uint64_t> current);

// The start folder from a command-line argument: the canonical path of a
// folder, or of the folder holding a file; nullopt when it does not exist.
// The result ends in '/'.
std::optional<std::string> StartFolderOf(const std::string& arg);

// Splits a folder path "/a/b/c/" below root ("/" or "/media/usb") into
// components {"a","b","c"}; nullopt when path is not under root.
std::optional<std::vector<std::string>> ComponentsBelow(const std::string& path,
                                                        const std::string& root);
// The root (from roots) that holds path: the longest matching root.
int RootIndexOf(const std::string& path, const std::vector<std::string>& roots);

// Automatic type choice from a folder name: the first of rows 0..count-1
// whose extension (without the dot) starts the lower-cased name and that
// differs from current; -1 when none or when current is the all-files row.
int AutoTypeRow(const std::string& folderName, const std::vector<tabEXTKIND>& rows, int count,
                int current);

}  // namespace lm
