/*
 * Packs a symbol kind and file path into a short text payload, and turns a received payload into a
 * command number. On receipt the payload is parsed, the file is checked to be the user's own and
 * directly in the private temp folder, and it then replaces _opt.dat there. The new path is
 * announced before the command number is returned, so that the command can find its data; a
 * refusal at any stage returns 0.
 */
#include "cad/parts/option_symbol_drop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "cad/parts/fit_option_data.h"
#include "platform/temp_dir.h"

namespace tv {

std::string OptionSymbolPayload(int kind, const std::filesystem::path& file) {
  return std::to_string(kind) + "\n" + file.string();
}

bool ParseOptionSymbolPayload(std::string_view payload, int* kind, std::filesystem::path* file) {
  const auto nl = payload.find('\n');
  // The newline must be the second character: "4\n/a" gives kind 4 and path "/a".
  if (nl != 1 || payload.size() < 3) return false;
  const char k = payload[0];
  if (k < '1' || k > '4') return false;
  std::string_view path = payload.substr(2);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r' || path.back() == '\0'))
    path.remove_suffix(1);
  if (path.empty() || path.find('\n') != std::string_view::npos || path.front() != '/')
    return false;
  *kind = k - '0';
  *file = std::filesystem::path(std::string(path));
  return true;
}

bool IsPrivateDropFile(const std::filesystem::path& file, const std::filesystem::path& base) {
  if (base.empty() || file.empty() || !file.is_absolute()) return false;
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link is refused.
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
    return false;
  std::error_code ec;
  const auto folder = std::filesystem::canonical(file.parent_path(), ec);
  if (ec) return false;
  const auto own = std::filesystem::canonical(base, ec);
  if (ec) return false;
  // _opt.dat is the move's target and can't also be its source.
  return folder == own && file.filename() != "_opt.dat";
}

unsigned TakeOptionSymbolDrop(std::string_view payload, const std::filesystem::path& baseIn) {
  int kind = 0;
  std::filesystem::path file;
  if (!ParseOptionSymbolPayload(payload, &kind, &file)) return 0;
  const std::filesystem::path base = baseIn.empty() ? cw::PrivateTempBase() : baseIn;
  if (!IsPrivateDropFile(file, base)) return 0;
  const std::filesystem::path target = base / "_opt.dat";
  std::error_code ec;
  std::filesystem::rename(file, target, ec);
  // A failed rename falls back to copying; the source is removed even if that fails too.
  if (ec) {
    ec.clear();
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (ec) return 0;
  }
  FitSetDroppedOptionFile(target);
  return kCmdOptionSymbolBase + static_cast<unsigned>(kind);
}

}  // namespace tv
