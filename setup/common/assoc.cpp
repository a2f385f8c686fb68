/*
 * Keeps the per-user desktop files that start the programs and let Tevara7 open drawing types.
 * SarnethMain checks a command line completely before it calls one of three operations, and turns
 * their bool into an exit code. The associations have no store of their own: the MimeType key of
 * the Tevara7 entry is read back, changed, and written out again with the whole entry. Registering
 * writes the package, the entry and the handlers first and refreshes the databases last, since
 * those are built from the files.
 */
#include "setup/common/assoc.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <charconv>
#include <ostream>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/xdg_desktop.h"
#include "setup/common/install.h"

namespace cw::setup {
namespace fs = std::filesystem;
using xdg::WriteResult;

namespace {

// Counted in bytes, not characters: a Japanese description at three bytes a character fits 66 of
// them.
constexpr size_t kMaxDescription = 200;

// The whole text must be a number: from_chars takes no leading blank or plus sign, and the end
// check refuses "12x". Ten characters hold 2147483647; a larger ten-digit number fails as out of
// range. *out may have changed even when the result is false.
bool ParseInt(std::string_view s, int* out) {
  if (s.empty() || s.size() > 10) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Refuses line breaks and other control characters. The cast matters where char is signed: the
// bytes of a UTF-8 character would be negative there and count as below 0x20.
bool IsDescription(std::string_view d) {
  if (d.empty() || d.size() > kMaxDescription || !xdg::IsValidUtf8(d)) return false;
  for (char c : d)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// One package per extension, ".jww" giving calderwyn-jww.xml, so that one type can be withdrawn
// without touching the others. ext must not be empty, or substr throws. Uninstall finds these
// files by the "calderwyn-" prefix, and Installer::CloseStep builds the same path itself.
fs::path PackageFile(std::string_view ext) {
  return xdg::MimeFolder() / "packages" / ("calderwyn-" + std::string(ext.substr(1)) + ".xml");
}

// The family's drawings kept in compound files: the desktop's generic
// opener knows them only as compound files (xdg::kUnnamedCompoundFileType).
bool CompoundDrawing(std::string_view ext) { return ext == ".tvd" || ext == ".tvb"; }

// False for ".dxf", whose type is a registered one: no package is written or removed for it.
bool OwnType(std::string_view ext) {
  return MimeTypeForExtension(ext).rfind("application/x-tevara-", 0) == 0;
}

// The types Tevara7 is registered for now, as its desktop entry lists them; none when the entry or
// the key is missing. Malformed names are dropped and so vanish at the next write.
std::vector<std::string> EntryMimeTypes() {
  auto text = ReadWholeFile(xdg::ApplicationsFolder() / std::string(kTevaraEntry));
  std::vector<std::string> out;
  if (!text) return out;
  auto v = xdg::ReadDesktopKey(*text, "Desktop Entry", "MimeType");
  if (!v) return out;
  std::string cur;
  for (char c : *v) {
    if (c == ';') {
      if (xdg::IsValidMimeType(cur)) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // A last type without a closing semicolon still counts.
  if (xdg::IsValidMimeType(cur)) out.push_back(cur);
  return out;
}

// Regenerates the entire entry, so types must be the full list, not just the new one. An entry
// that already has this text counts as success.
bool WriteTevaraEntry(const fs::path& programFolder, const std::vector<std::string>& types) {
  return xdg::WriteFileIfChanged(xdg::ApplicationsFolder() / std::string(kTevaraEntry),
                                 ProgramEntryText("Tevara7", programFolder, types)) !=
         WriteResult::Failed;
}

// Relative folders are refused because they would mean something else in another working
// directory, while the entries need an absolute path.
bool HasTevara(const fs::path& folder) {
  if (!folder.is_absolute()) return false;
  fs::path program = folder / "Tevara7";
  std::error_code ec;
  return fs::is_regular_file(program, ec) && ::access(program.c_str(), X_OK) == 0;
}

}  // namespace

fs::path InstalledProgramFolder(const fs::path& ownFolder, const char* pathList) {
  // The manifest of a per-user installation wins over PATH, but only while its Tevara7 is still
  // there and executable.
  PreviousInstall mine = ReadPreviousInstall();
  if (!mine.folder.empty() && HasTevara(mine.folder / "Program")) return mine.folder / "Program";
  if (!pathList) pathList = std::getenv("PATH");
  std::string_view rest = pathList ? pathList : "";
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    // An empty PATH element gives an empty, hence relative, folder, which HasTevara refuses:
    // "/usr/bin::/opt/x" tries just the two named ones.
    fs::path dir(std::string(rest.substr(0, colon)));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (HasTevara(dir)) return dir.lexically_normal();
  }
  return ownFolder;
}

const std::vector<FamilyIcon>& FamilyIcons() {
  // A rounded square in the program's colour with its initial.
  auto svg = [](const char* colour, const char* letter) {
    return std::string(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
               "  <rect x=\"3\" y=\"3\" width=\"42\" height=\"42\" rx=\"8\" fill=\"") +
           colour +
           "\"/>\n"
           "  <text x=\"24\" y=\"33\" font-family=\"sans-serif\" font-size=\"26\" font-weight=\"bold\" "
           "fill=\"#fff\" text-anchor=\"middle\">" +
           letter + "</text>\n</svg>\n";
  };
  // Built once, at the first call. The names must equal the icon names ProgramEntryText and
  // AutostartEntryText put in the entries, or the desktop finds no picture.
  static const std::vector<FamilyIcon> icons = {{"calderwyn-tevara7", svg("#005aaa", "T")},
                                                {"calderwyn-lumeno7", svg("#008c3c", "L")},
                                                {"calderwyn-orvix7", svg("#aa5a00", "O")},
                                                {"calderwyn-halvion7", svg("#0050a0", "H")}};
  return icons;
}

fs::path UserIconFile(std::string_view name) {
  return xdg::DataHome() / "icons" / "hicolor" / "scalable" / "apps" / (std::string(name) + ".svg");
}

// The text becomes part of a file name, a MIME type and a glob, so nothing but lower-case letters
// and digits may follow the dot: ".TVD" and ".tar.gz" are refused.
bool IsExtensionArgument(std::string_view ext) {
  if (ext.size() < 2 || ext.size() > 16 || ext.front() != '.') return false;
  for (char c : ext.substr(1))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string MimeTypeForExtension(std::string_view ext) {
  if (ext == ".dxf") return "image/vnd.dxf";
  return "application/x-tevara-" + std::string(ext.substr(ext.empty() ? 0 : 1));
}

// name serves as label, program file name, window class and, in lower case, icon name. A name
// other than the first three gets the tray starter's texts, and mimeTypes matters for Tevara7
// alone.
std::string ProgramEntryText(std::string_view name, const fs::path& programFolder,
                             const std::vector<std::string>& mimeTypes) {
  xdg::DesktopEntry e;
  e.name = "Calderwyn " + std::string(name);
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  e.icon = "calderwyn-" + lower;
  fs::path program = programFolder / std::string(name);
  e.exec = {program.string()};
  e.tryExec = program.string();
  e.startupWmClass = std::string(name);
  if (name == "Tevara7") {
    // %f hands over one file per start.
    e.exec.push_back("%f");
    e.comment = "Architectural drafting";
    e.localizedComments = {{"ja", "建築図面の作図"}};
    e.categories = {"Graphics", "Engineering"};
    e.mimeTypes = mimeTypes;
  } else if (name == "Lumeno7") {
    e.comment = "Drawing browser";
    e.localizedComments = {{"ja", "図面ブラウザ"}};
    e.categories = {"Graphics", "Viewer"};
  } else if (name == "Orvix7") {
    e.comment = "Option file tool";
    e.categories = {"Utility"};
  } else {
    e.comment = "Starts the Calderwyn programs from the tray";
    e.categories = {"Utility"};
  }
  return xdg::DesktopEntryText(e);
}

std::string AutostartEntryText(const fs::path& programFolder) {
  xdg::DesktopEntry e;
  e.name = "Halvion7";
  e.icon = "calderwyn-halvion7";
  fs::path program = programFolder / "Halvion7";
  e.exec = {program.string()};
  e.tryExec = program.string();
  e.noDisplay = true;
  e.extra = {{"X-GNOME-Autostart-enabled", "true"}};
  return xdg::DesktopEntryText(e);
}

// Switching on succeeds also when the entry was already right. Switching off is stricter: it
// returns true only if this call changed something.
bool AssocStartupLink(int flag, const fs::path& programFolder) {
  fs::path file = xdg::AutostartFolder() / std::string(kHalvionEntry);
  if (flag != 0) return xdg::WriteFileIfChanged(file, AutostartEntryText(programFolder)) != WriteResult::Failed;
  // A user's autostart file hides a system-wide one of the same name. Deleting it would bring the
  // system-wide entry back into force, so in that case a hidden entry has to stay in its place.
  bool systemWide = false;
  for (const auto& dir : xdg::ConfigDirs()) {
    std::error_code ec;
    if (fs::exists(dir / "autostart" / std::string(kHalvionEntry), ec)) systemWide = true;
  }
  if (!systemWide) return xdg::RemoveFileIfPresent(file);
  auto old = ReadWholeFile(file);
  // Already switched off: nothing to do, which the caller sees as false.
  if (old && xdg::ReadDesktopKey(*old, "Desktop Entry", "Hidden") == "true") return false;
  xdg::DesktopEntry hidden;
  hidden.name = "Halvion7";
  hidden.exec = {(programFolder / "Halvion7").string()};
  hidden.hidden = true;
  return xdg::WriteFileIfChanged(file, xdg::DesktopEntryText(hidden)) == WriteResult::Written;
}

// Stops at the first failed write and does not undo the earlier ones. Repeating the call is
// harmless, as unchanged files are left alone.
bool AssocRegisterExtension(std::string_view description, std::string_view ext, int icon,
                            const fs::path& programFolder) {
  std::string type = MimeTypeForExtension(ext);
  bool dbChanged = false;
  if (OwnType(ext)) {
    xdg::MimeTypeDef def;
    def.type = type;
    def.comment = std::string(description);
    def.globs = {"*" + std::string(ext)};
    // Icon 3 gives calderwyn-tevara7-doc3; 0 means the program's own icon.
    def.icon = icon > 0 ? "calderwyn-tevara7-doc" + std::to_string(icon) : "calderwyn-tevara7";
    def.genericIcon = "calderwyn-tevara7";
    auto r = xdg::WriteFileIfChanged(PackageFile(ext), xdg::MimePackageXml({def}));
    if (r == WriteResult::Failed) return false;
    dbChanged = r == WriteResult::Written;
  }
  // Start from the types already listed, because the entry is rewritten whole and the other
  // associations would be lost.
  std::vector<std::string> types = EntryMimeTypes();
  if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  if (!WriteTevaraEntry(programFolder, types)) return false;
  if (xdg::SetDefaultHandler(type, kTevaraEntry) == WriteResult::Failed) return false;
  // Where the desktop asks `file` what a file is, a drawing is a compound
  // file by another name: Tevara7 opens those unless the user chose another
  // program for them.
  if (CompoundDrawing(ext) &&
      xdg::SetDefaultHandlerIfNone(xdg::kUnnamedCompoundFileType, kTevaraEntry) == WriteResult::Failed)
    return false;
  // The MIME database depends on the packages, so it is rebuilt only when this package was really
  // written.
  if (dbChanged && !xdg::UpdateMimeDatabase()) return false;
  xdg::UpdateDesktopDatabase();
  return true;
}

// Either trace, the type in the entry or the package file, is enough to go on; with neither, ext
// was not associated and the result is false.
bool AssocUnregisterExtension(std::string_view ext, const fs::path& programFolder) {
  std::string type = MimeTypeForExtension(ext);
  std::vector<std::string> types = EntryMimeTypes();
  bool listed = std::erase(types, type) > 0;
  bool removedPackage = OwnType(ext) && xdg::RemoveFileIfPresent(PackageFile(ext));
  if (!listed && !removedPackage) return false;
  if (listed && !WriteTevaraEntry(programFolder, types)) return false;
  if (xdg::RemoveHandler(type, kTevaraEntry) == WriteResult::Failed) return false;
  // types no longer holds ext here. Dropping ".tvb" while ".tvd" is still listed therefore keeps
  // the handler for compound files; the last of the two takes it away.
  if (CompoundDrawing(ext) &&
      std::none_of(types.begin(), types.end(), [](const std::string& t) {
        return t == MimeTypeForExtension(".tvd") || t == MimeTypeForExtension(".tvb");
      }) &&
      xdg::RemoveHandler(xdg::kUnnamedCompoundFileType, kTevaraEntry) == WriteResult::Failed)
    return false;
  if (removedPackage) xdg::UpdateMimeDatabase();
  xdg::UpdateDesktopDatabase();
  return true;
}

int SarnethMain(const std::vector<std::string>& args, const fs::path& programFolder,
                std::ostream& out) {
  auto error = [&] {
    out << "Sarneth: argc Error!\n";
    return 1;
  };
  int mode = -1;
  if (args.empty() || !ParseInt(args[0], &mode)) return error();
  int result = 0;
  switch (mode) {
    case HELPER_MODE_STARTUP_LINK: {
      int flag = 0;
      if (args.size() < 2 || !ParseInt(args[1], &flag)) return error();
      result = AssocStartupLink(flag, programFolder);
      break;
    }
    case HELPER_MODE_ASSOCIATE: {
      int icon = 0;
      if (args.size() < 4 || !IsExtensionArgument(args[1]) || !IsDescription(args[2]) ||
          !ParseInt(args[3], &icon) || icon < 0 || icon > 999)
        return error();
      // The command line has the extension before the description; the function takes them the
      // other way round.
      result = AssocRegisterExtension(args[2], args[1], icon, programFolder);
      break;
    }
    case HELPER_MODE_UNASSOCIATE:
      // The second argument must repeat the extension: ".jww" goes with "Tevara.jww".
      if (args.size() < 3 || !IsExtensionArgument(args[1]) || args[2] != "Tevara" + args[1])
        return error();
      result = AssocUnregisterExtension(args[1], programFolder);
      break;
    default:
      return error();
  }
  // The operations return true for success, so 1 becomes exit code 0 and 0 becomes 1.
  return 1 - result;
}

}  // namespace cw::setup
