#pragma once
// The desktop side of the installation: the entries that start the
// programs, the start-up entry of Halvion7, and the file types Tevara7
// opens.  Everything is per user (XDG folders of the caller); nothing here
// needs administrator rights.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cw::setup {

inline constexpr int HELPER_MODE_STARTUP_LINK = 0;
inline constexpr int HELPER_MODE_ASSOCIATE = 1;
inline constexpr int HELPER_MODE_UNASSOCIATE = 2;

// Desktop-entry file names.
inline constexpr std::string_view kTevaraEntry = "calderwyn-tevara7.desktop";
inline constexpr std::string_view kLumenoEntry = "calderwyn-lumeno7.desktop";
inline constexpr std::string_view kOrvixEntry = "calderwyn-orvix7.desktop";
inline constexpr std::string_view kHalvionEntry = "calderwyn-halvion7.desktop";

// The family's program icons ("calderwyn-tevara7" ...), scalable, as the
// SVG text the packagers' copies in data/icons hold.
struct FamilyIcon {
  std::string name;
  std::string svg;
};
const std::vector<FamilyIcon>& FamilyIcons();
// Where the user's icon theme holds the scalable icon name:
// $XDG_DATA_HOME/icons/hicolor/scalable/apps/<name>.svg.
std::filesystem::path UserIconFile(std::string_view name);

// The MIME type Tevara7 uses for ext (".jww"): a registered type where one
// exists (".dxf": image/vnd.dxf), else "application/x-tevara-<ext>".
std::string MimeTypeForExtension(std::string_view ext);
// True for ".[a-z0-9]{1,15}".
bool IsExtensionArgument(std::string_view ext);

// The entry text of a program in programFolder (Exec the absolute path,
// with " %f" for Tevara7).  name: "Tevara7", "Lumeno7", "Orvix7", "Halvion7".
std::string ProgramEntryText(std::string_view name, const std::filesystem::path& programFolder,
                             const std::vector<std::string>& mimeTypes = {});
// The autostart entry of Halvion7.
std::string AutostartEntryText(const std::filesystem::path& programFolder);

// Creates (flag != 0) or removes (flag 0) the per-user autostart entry of
// Halvion7.  Removing writes a "Hidden=true" entry when a system-wide one
// would still start it.  true when something was done.
bool AssocStartupLink(int flag, const std::filesystem::path& programFolder);
// Associates ext with Tevara7: the MIME package (for a type of our own),
// the type in Tevara7's entry, the default handler, the database updates.
// true when every write succeeded.
bool AssocRegisterExtension(std::string_view description, std::string_view ext, int icon,
                            const std::filesystem::path& programFolder);
// Removes what AssocRegisterExtension wrote for ext; true when ext was
// associated and is no more.
bool AssocUnregisterExtension(std::string_view ext, const std::filesystem::path& programFolder);

// The folder of the Tevara7 the entries start: the per-user installation's
// Program folder, else the folder of the first Tevara7 on pathList (a PATH
// value, the process's PATH when null: a system-wide installation), else
// ownFolder (the association tool's own, a build tree's included).
std::filesystem::path InstalledProgramFolder(const std::filesystem::path& ownFolder,
                                             const char* pathList = nullptr);

// The association tool's command line (args without the program name):
// its exit code; the error line goes to out.
int SarnethMain(const std::vector<std::string>& args, const std::filesystem::path& programFolder,
                std::ostream& out);

}  // namespace cw::setup
