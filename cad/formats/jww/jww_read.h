#pragma once
// Reading Jw_cad drawings (".jww") and parts (".jws") into the records of
// jww_records.h.
//
// The file is the class library's archive: magic, version, the drawing or
// part header, the list of drawing records, the list of block definitions
// and (drawings of version 700 or more) the embedded files.  Accepted
// versions: 230, 300, 351, 420, 600, 700.
//
// The reader never trusts the file: every count, index and length is
// checked against the bytes left, header words used as indexes are clamped,
// and no input crashes it.  Refusals carry a message: string 480 naming the
// version for values out of range (a number beyond kJwMaxMagnitude, a block
// definition that reaches itself, nesting or expansion past the limits),
// with the reason on a line of its own under it,
// the archive's report for a file that ends early or holds an impossible
// structure (count, tag, class).  Embedded files keep only their base
// names, are written into a private folder made for this read (removed with
// the JwwFile) and ".gz" output is capped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "cad/formats/jww/jww_records.h"

namespace tv::jww {

enum class JwwStatus {
  Ok = 0,  // read
  Refused = -1,  // the file was refused; message says why
};

struct JwwReadResult {
  JwwStatus status = JwwStatus::Ok;
  // Why the file was refused (UTF-8, without the file name: the report puts
  // the path on its own line), e.g. string 480 naming the version.
  std::string message;
  bool ok() const { return status == JwwStatus::Ok; }
};

// Limits of one read (tests lower them).
struct JwwReadLimits {
  std::uint64_t maxEmbeddedOutput = std::uint64_t{512} << 20;  // bytes a ".gz" may expand to
  // Nesting of block references through definitions: only against a chain
  // of distinct definitions deep enough to exhaust the converter's stack.
  int maxBlockDepth = 1000;
  // Entities the drawing may expand to with its block references resolved.
  std::uint64_t maxExpandedEntities = 50'000'000;
  // Records copied again because a later list names an element of another
  // list (bytes); at least this, or 8 times the file's size when larger.
  std::uint64_t minCopyBudget = std::uint64_t{64} << 20;
  // Called with 4 after the header, 6 after the drawing records, 8 after
  // the block definitions (the open path's progress steps).
  std::function<void(int step)> progress;
};

bool IsSupportedJwwVersion(std::uint32_t version);

// The largest magnitude a record's number may have; a record holding a
// larger one, NaN or an infinity refuses the file.
inline constexpr double kJwMaxMagnitude = 1e100;

// The paper index of a stored paper code: 0-7 as they are, 8 and up the
// code + 12 (codes above kJwMaxPaperCode count as that code).
inline constexpr std::uint32_t kJwMaxPaperCode = 16;
int JwwPaperIndex(std::uint32_t code);

// The refusal text "<name>    <string id>" (UTF-8) for the messages
// without arguments (494: not a Jw_cad file of the expected kind).
std::string JwwRefusalText(unsigned string_id, const std::string& name);

// The magic of a mode: "JwwData." or "JwsData.".
const char* JwwMagic(JwwMode mode);

// Reads the file at path (UTF-8 path) in the given mode into out (cleared
// first).  On refusal out holds nothing and its folder is already removed.
JwwReadResult ReadJww(const std::filesystem::path& path, JwwMode mode, JwwFile& out,
                      const JwwReadLimits& limits = {});

// The same from the file open at fd, read from its start through fd (it
// stays open): a caller that looked at the file first reads the very file
// it looked at.  name names the file in messages.
JwwReadResult ReadJwwOpenFile(int fd, const std::string& name, JwwMode mode, JwwFile& out,
                              const JwwReadLimits& limits = {});

// The same over bytes in memory; name is used in messages.
JwwReadResult ReadJwwBytes(const void* data, std::size_t size, JwwMode mode, JwwFile& out,
                           const std::string& name = {}, const JwwReadLimits& limits = {});

// Reports a refusal through the installed error reporter (file name on its
// own line, then the message) — the message box of the open path.
void ReportJwwRefusal(const std::filesystem::path& path, const JwwReadResult& result);

}  // namespace tv::jww
