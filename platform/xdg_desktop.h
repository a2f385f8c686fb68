#pragma once
// Writers for the files a per-user desktop reads (freedesktop.org layouts):
// desktop entries (applications and autostart), shared-MIME packages and
// the mimeapps.list default handlers, and the database updates that make
// them visible.  Plain text in, plain text out: the texts are UTF-8, every
// value is escaped as its file format needs, and files are replaced
// atomically and only when their content changes.
//
//   cw::xdg::DesktopEntry e;
//   e.name = "Tevara7"; e.exec = {"/home/u/.local/opt/Tevara7/Program/Tevara7", "%f"};
//   e.mimeTypes = {"application/x-tevara-tvd"};
//   auto r = cw::xdg::WriteFileIfChanged(cw::xdg::ApplicationsFolder() / "calderwyn-tevara7.desktop",
//                                        cw::xdg::DesktopEntryText(e));
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw::xdg {

// --- folders -------------------------------------------------------------
// $XDG_DATA_HOME, or $HOME/.local/share when unset, empty or relative.
std::filesystem::path DataHome();
// $XDG_CONFIG_HOME, or $HOME/.config when unset, empty or relative.
std::filesystem::path ConfigHome();
// The absolute folders of $XDG_CONFIG_DIRS, or /etc/xdg.
std::vector<std::filesystem::path> ConfigDirs();
// The absolute folders of $XDG_DATA_DIRS, or /usr/local/share and /usr/share.
std::vector<std::filesystem::path> DataDirs();
// DataHome()/applications, ConfigHome()/autostart, DataHome()/mime.
std::filesystem::path ApplicationsFolder();
std::filesystem::path AutostartFolder();
std::filesystem::path MimeFolder();

// --- text checks and escapes ----------------------------------------------
// True when text is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(std::string_view text);
// A desktop-entry value with "\\", "\n", "\t", "\r" escaped and a leading
// blank written as "\s"; other control characters are dropped.
std::string EscapeDesktopValue(std::string_view value);
// One argument of an Exec line: quoted with double quotes when it holds a
// reserved character (inside, '"', '`', '$' and '\' get a backslash), '%'
// doubled.  Field codes ("%f", "%F", "%u", "%U") pass through unquoted.
std::string QuoteExecArgument(std::string_view arg);
// Text for an XML element or attribute value ("&", "<", ">", '"', "'"
// escaped; control characters other than tab and newline dropped).
std::string EscapeXml(std::string_view text);

// --- desktop entries --------------------------------------------------------
struct DesktopEntry {
  std::string type = "Application";
  std::string name;
  std::vector<std::pair<std::string, std::string>> localizedNames;  // {"ja", "…"}
  std::string genericName;
  std::string comment;
  std::vector<std::pair<std::string, std::string>> localizedComments;
  std::vector<std::string> exec;  // program (absolute) and arguments, unescaped
  std::string tryExec;
  std::string path;               // working folder
  std::string icon;
  std::vector<std::string> categories;
  std::vector<std::string> mimeTypes;
  std::string startupWmClass;
  bool terminal = false;
  bool noDisplay = false;
  bool hidden = false;
  // Further keys of the main group written as given (escaped), e.g.
  // {"X-GNOME-Autostart-enabled", "true"}.  Keys that are not made of
  // A-Z, a-z, 0-9 and '-' are left out.
  std::vector<std::pair<std::string, std::string>> extra;
};

// The file text: "[Desktop Entry]" and one line a key.
std::string DesktopEntryText(const DesktopEntry& entry);

// The unescaped value of key in group of a desktop-entry (or any
// freedesktop key file) text; nullopt when missing.  Damaged lines are
// passed over.
std::optional<std::string> ReadDesktopKey(std::string_view text, std::string_view group,
                                          std::string_view key);

// --- shared-MIME packages ----------------------------------------------------
struct MimeTypeDef {
  std::string type;      // "application/x-tevara-tvd"
  std::string comment;   // English description
  std::vector<std::pair<std::string, std::string>> localizedComments;  // {"ja", "…"}
  std::vector<std::string> globs;  // "*.tvd"
  std::string subClassOf;          // optional parent type
  std::string genericIcon;         // optional
  std::string icon;                // optional
};

// True when text has the form "media/subtype" with the characters a MIME
// type allows.
bool IsValidMimeType(std::string_view type);

// A "<mime-info>" package holding the types (invalid types left out).
std::string MimePackageXml(const std::vector<MimeTypeDef>& types);

// --- mimeapps.list -----------------------------------------------------------
// The text with desktopId made the first default handler of mime and the
// first added association, and taken off the removed associations.  Every
// other line stays as it was; damaged lines are kept untouched.
std::string MimeAppsAddDefault(std::string_view text, std::string_view mime,
                               std::string_view desktopId);
// The text with desktopId taken off every list of mime (a key whose list
// becomes empty is removed).  Every other line stays as it was.
std::string MimeAppsRemove(std::string_view text, std::string_view mime,
                           std::string_view desktopId);
// The first entry of the "[Default Applications]" list of mime; empty when
// none.
std::string MimeAppsDefault(std::string_view text, std::string_view mime);
// The text with desktopId taken off every list of the default, added and
// removed associations (a key whose list becomes empty is removed).
std::string MimeAppsRemoveEverywhere(std::string_view text, std::string_view desktopId);

// The type the `file` tool gives a compound file it cannot name further,
// the family's compound drawings (.tvd, .tvb) among them.  The desktop's
// generic opener (xdg-open and xdg-mime without a desktop environment and
// without the `mimetype` tool) knows a file by what `file` says, not by
// the shared MIME database's globs.
inline constexpr std::string_view kUnnamedCompoundFileType = "application/vnd.ms-office";

// --- writing -----------------------------------------------------------------
enum class WriteResult { Unchanged, Written, Failed };

// Replaces file with content atomically when it does not hold exactly that
// content yet (the folders on the way are made).  mode: permission bits of
// the written file.
WriteResult WriteFileIfChanged(const std::filesystem::path& file, std::string_view content,
                               unsigned mode = 0644);
// Removes a regular file or link; true when one was removed.
bool RemoveFileIfPresent(const std::filesystem::path& file);

// Adds (or removes) the default handler in ConfigHome()/mimeapps.list;
// Unchanged when the file already says so.
WriteResult SetDefaultHandler(std::string_view mime, std::string_view desktopId);
WriteResult RemoveHandler(std::string_view mime, std::string_view desktopId);
// Makes desktopId the default handler of mime in ConfigHome()/mimeapps.list
// unless that file names a default for mime already.
WriteResult SetDefaultHandlerIfNone(std::string_view mime, std::string_view desktopId);
// Takes desktopId off every list of ConfigHome()/mimeapps.list.
WriteResult RemoveHandlerEverywhere(std::string_view desktopId);

// Runs a program (absolute path or a name looked up in PATH) with the
// arguments, no shell, and waits: its exit code, or -1 when it could not
// be started or did not end normally.  Output is discarded.
int RunProgram(const std::vector<std::string>& argv);

// "update-mime-database <mimeFolder>" — to be called only after a package
// file there changed.  false when the program is missing or failed.
bool UpdateMimeDatabase(const std::filesystem::path& mimeFolder = MimeFolder());
// "update-desktop-database <folder>" when the program exists (it is
// optional on many desktops); true when absent or successful.
bool UpdateDesktopDatabase(const std::filesystem::path& applicationsFolder = ApplicationsFolder());

}  // namespace cw::xdg
