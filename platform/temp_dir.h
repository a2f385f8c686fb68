#pragma once
// Private temporary folders.
//
// Temporary files (converter output, previews, scratch copies) never go to
// a shared folder under a guessable name: they live in a folder of this
// user's own (mode 0700) with a unique name, made by mkdtemp under
//   $XDG_RUNTIME_DIR/CW            when XDG_RUNTIME_DIR names an absolute
//                                  folder owned by this user and closed to
//                                  others,
//   $XDG_CACHE_HOME/CW/tmp         otherwise ($HOME/.cache when
//                                  XDG_CACHE_HOME is unset or relative).
// Files inside are made with mkstemps (mode 0600).
#include <filesystem>
#include <string_view>

#include "platform/file_error.h"

namespace cw {

// The per-user base folder above, created (0700) when missing.  Empty path
// (error filled in) when it cannot be made or is not this user's own.
std::filesystem::path PrivateTempBase(CFileException* error = nullptr);

// A unique private folder, removed with everything in it when the object is
// destroyed or Remove is called.
class TempDir {
 public:
  TempDir() = default;
  ~TempDir() { Remove(); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Makes the folder "<base>/<prefix>-XXXXXX".  false (error filled in)
  // on failure.  A prefix may not contain '/'.
  bool Create(std::string_view prefix = "cw", CFileException* error = nullptr);
  bool IsValid() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }

  // Creates an empty file "<prefix>XXXXXX<suffix>" in the folder (mode
  // 0600) and returns its path; empty path (error filled in) on failure.
  std::filesystem::path CreateUniqueFile(std::string_view prefix, std::string_view suffix,
                                         CFileException* error = nullptr);

  // Removes the folder and its contents.
  void Remove();

 private:
  std::filesystem::path path_;
};

// The process's own temporary folder, made on first use and removed when the
// program ends normally.  nullptr (error filled in) when it cannot be made.
TempDir* ProcessTempDir(CFileException* error = nullptr);

}  // namespace cw
