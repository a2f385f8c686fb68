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

// The folder "<base>/<name>" for files whose names stay the same from one
// run to the next.  base must be a private folder (PrivateTempBase()).  The
// folder is made (0700) when missing; an existing one is taken only when it
// is a real folder (not a link) of this user's own with no access for group
// or others.  Anything else under that name (another user's folder, one
// open to others, a link, a file) is left alone and a new unique folder
// "<base>/<name>-XXXXXX" is made instead.  Empty path (error filled in) when
// base is not private, name is not a plain name, or no folder can be made.
std::filesystem::path PrivateNamedFolder(const std::filesystem::path& base, std::string_view name,
                                         CFileException* error = nullptr);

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
