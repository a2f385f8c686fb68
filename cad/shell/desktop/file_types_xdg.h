#pragma once
// The program's own file types on the user's desktop and the programs the
// desktop associates with a file type (freedesktop.org shared MIME info,
// desktop entries and mimeapps.list).
//
// RegisterExtraFileTypes writes one MIME package a type
// ("calderwyn-<ext>.xml", type "application/x-tevara-<ext>") and the
// program's desktop entry "calderwyn-tevara7.desktop" (opening .tvd and
// .tvb), gives a type without a default handler ours, and runs the
// database updates only when a file changed.  UnregisterFileTypes removes
// exactly these files and associations.
//
// The lookups follow the MIME-apps order: the user's mimeapps.list, then
// those of the configuration and data folders, then the data folders'
// mimeinfo.cache; for each, the type and then its parents.  Programs are
// started as argument lists, never through a shell.
#include <filesystem>
#include <string>
#include <vector>

namespace tv {

struct ExtraFileType {
  const char* extension;  // with the dot
  const char* description;  // UTF-8
  int icon;  // icon resource number
  bool openCommand;  // the program opens it
};
// .tvb, .pt, .prm, .tvn, .nvd, then the drawing .tvd (which the program
// opens as its document).
const std::vector<ExtraFileType>& ExtraFileTypes();
// "application/x-tevara-<ext>" of an extension with or without its dot.
std::string TevaraMimeType(const std::string& extension);

inline constexpr const char* kTevaraDesktopId = "calderwyn-tevara7.desktop";

struct FileTypeRegistration {
  int filesWritten = 0;
  bool ok = true;
};
// Registers the types for the program (absolute path); a second run with
// nothing changed writes nothing.
FileTypeRegistration RegisterExtraFileTypes(const std::filesystem::path& program);
// Removes the packages, the desktop entry and our default handlers.
void UnregisterFileTypes();

// The program of a desktop entry's Exec line: the first argument (quotes
// and escapes removed) when the line names a file argument ("%f", "%F",
// "%u", "%U") as a separate argument or has no field code at all; nothing
// for a field code glued to the program ("ed%f").  *name: the path's file
// name without its extension, upper case.  Both emptied first.
bool ReadOpenCommandProgram(const std::string& exec, std::string* path, std::string* name);

// The program the desktop opens files of the extension (".txt") with:
// *path the program (as the Exec line gives it), *name its upper-case
// title, *desktopId the entry.  false when none.
bool FindAssociatedProgram(const std::string& extension, std::string* path, std::string* name,
                           std::string* desktopId = nullptr);
// The handler of text/plain.
bool FindTextEditor(std::string* path, std::string* name, std::string* desktopId = nullptr);

// The argument list that starts the entry's program for one file (field
// codes replaced; a path with blanks stays one argument); empty when the
// entry cannot be read.
std::vector<std::string> DesktopEntryCommand(const std::string& desktopId,
                                             const std::filesystem::path& file);

// The MIME type of a file name by the globs of the MIME databases (user's
// first), or "" when none matches; used for the lookups by extension.
std::string MimeTypeOfExtension(const std::string& extension);

}  // namespace tv
