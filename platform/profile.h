#pragma once
// The program profile: one settings file per program,
// <config folder>/CW/<program>.ini, with sections and keys holding integer,
// text and binary values.  Any program can open a sibling's profile by name.
//
// File form (IniFlavor::Profile): UTF-8 text, "[Section]" lines and
// "Key=Value" lines.  Integers are decimal text, binary blocks upper-case
// hex text (two digits a byte), texts UTF-8.  Texts of the model are CP932
// bytes: the *Cp932 accessors convert at this boundary.
//
// Reading works on a copy of the file taken when the profile is first read
// (Reload takes a new one).  Every write is a locked read-modify-write of
// the file on disk: the lock file <program>.ini.lock is held with flock
// while the current file is read, the change applied and the result written
// beside the target and renamed over it, so a crash never leaves a
// half-written profile and two processes saving at once both keep their
// values.  A Batch groups many writes into one such update.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace cw {

// $XDG_CONFIG_HOME/CW, or $HOME/.config/CW when XDG_CONFIG_HOME is unset,
// empty or not absolute.
std::filesystem::path ProfileFolder();

class Profile {
 public:
  // program: "Tevara7", "Lumeno7", "Orvix7" ...  folder: where the file
  // lives (ProfileFolder() by default).
  explicit Profile(std::string program, std::filesystem::path folder = ProfileFolder());
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  const std::string& Program() const { return program_; }
  const std::filesystem::path& FilePath() const { return file_; }

  // Reads the file again (what other processes wrote since).
  void Reload();

  // --- reading -------------------------------------------------------
  bool HasValue(std::string_view section, std::string_view key) const;
  // The integer; def when missing or not a whole decimal number in the
  // 32-bit range (values up to 0xFFFFFFFF wrap like a registry DWORD).
  int GetInt(std::string_view section, std::string_view key, int def) const;
  // The text as stored (UTF-8); def when missing.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def = {}) const;
  // The text converted to CP932; defCp932 (CP932) when missing.
  std::string GetStringCp932(std::string_view section, std::string_view key,
                             std::string_view defCp932 = {}) const;
  // The binary block; nullopt when missing or not hex text.
  std::optional<std::vector<uint8_t>> GetBinary(std::string_view section,
                                                std::string_view key) const;
  // Copies the block into out only when its size is exactly size; false
  // (out untouched) otherwise.
  bool GetBinary(std::string_view section, std::string_view key, void* out, size_t size) const;

  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // --- writing -------------------------------------------------------
  // Each returns false when the value could not be stored (name that an
  // INI line cannot hold, file not writable).  Inside a Batch the value is
  // kept and the result of Batch::Commit tells whether it reached the file.
  bool WriteInt(std::string_view section, std::string_view key, int value);
  bool WriteString(std::string_view section, std::string_view key, std::string_view utf8);
  bool WriteStringCp932(std::string_view section, std::string_view key, std::string_view cp932);
  bool WriteBinary(std::string_view section, std::string_view key, const void* data, size_t size);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  // Groups writes: they are applied to the file in one locked update when
  // the outermost Batch commits (explicitly or on destruction).
  class Batch {
   public:
    explicit Batch(Profile& profile);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Writes what was collected; true when the file holds it.
    bool Commit();

   private:
    Profile& profile_;
    bool done_ = false;
  };

 private:
  // One change of a batch, applied to the cached document at once and
  // again to the file's document when the batch is written.  Kept as plain
  // data: a save of tens of thousands of keys holds that many of them.
  struct Op {
    enum class Kind : std::uint8_t { Set, DeleteKey, DeleteSection };
    Kind kind = Kind::Set;
    std::string section;
    std::string key;
    std::string value;
    bool ApplyTo(IniDocument& d) const;
  };
  bool Apply(Op op);
  bool Flush();
  void EnsureLoaded() const;

  std::string program_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  mutable IniDocument cache_{IniFlavor::Profile};
  mutable bool loaded_ = false;
  int batchDepth_ = 0;
  std::vector<Op> pending_;
};

}  // namespace cw
