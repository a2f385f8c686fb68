#include "cad/formats/jww/jww_read.h"

#include "platform/error_report.h"
#include "platform/temp_dir.h"

namespace tv::jww {

std::filesystem::path JwwFile::FolderPath() const {
  return folder ? folder->Path() : std::filesystem::path{};
}

std::size_t JwwFile::EntityCount() const {
  std::size_t n = records.items.size();
  for (const JwBlockDef& b : blocks) n += b.list.items.size();
  return n;
}

bool IsSupportedJwwVersion(std::uint32_t version) {
  switch (version) {
    case 230: case 300: case 351: case 420: case 600: case 700: return true;
    default: return false;
  }
}

const char* JwwMagic(JwwMode mode) { return mode == JwwMode::Part ? "JwsData." : "JwwData."; }

JwwReadResult ReadJwwBytes(const void*, std::size_t, JwwMode mode, JwwFile& out,
                           const std::string&, const JwwReadLimits&) {
  out = JwwFile{};
  out.mode = mode;
  return {JwwStatus::Refused, "not yet"};
}

JwwReadResult ReadJww(const std::filesystem::path&, JwwMode mode, JwwFile& out,
                      const JwwReadLimits& limits) {
  return ReadJwwBytes(nullptr, 0, mode, out, {}, limits);
}

void ReportJwwRefusal(const std::filesystem::path& path, const JwwReadResult& result) {
  if (result.ok()) return;
  cw::ReportError(result.message, path.string());
}

}  // namespace tv::jww
