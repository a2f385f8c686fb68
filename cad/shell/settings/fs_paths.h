#pragma once
// Path helpers of the drawing program over '/' paths (UTF-8 std::string).
// Extensions are the part of the file name from its last dot on.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// base + "/" + part with exactly one '/' between them (leading '/' of the
// part dropped); an empty base gives the part, an empty part the base.
std::string FsJoinPath(std::string_view base, std::string_view part);
// The extension in lower case with skip characters dropped from its front
// (1 drops the dot); "" when the file name has no dot.
std::string FsExtensionLower(std::string_view path, int skip);
// The path with its extension replaced by ext (ext with its dot); one is
// added when there is none.
std::string FsReplaceExtension(std::string_view path, std::string_view ext);
std::string FsRemoveExtension(std::string_view path);
// The file name without extension, and the extension (with its dot) in
// lower case.
void FsSplitNameExt(std::string& title, std::string* ext, std::string_view path);
std::string FsFileNameOf(std::string_view path);
// The path without its last component ("/" stays "/", "/a" gives "/", "a"
// gives "").  Returns false when nothing was removed.
bool FsFolderOf(std::string_view path, std::string& folder);
std::string FsReplaceFileName(std::string_view path, std::string_view name);
// Deletes the files of the folder; recursive: also empties and removes each
// subfolder and finally the folder itself.  Failures are ignored.
void FsDeleteFolderContents(const std::string& folder, bool recursive);

// The special folders of the user.
enum class SpecialFolder { LocalAppData, Documents, Desktop, Profile };
// Their paths: $XDG_DATA_HOME (or ~/.local/share), the XDG documents and
// desktop folders (user-dirs.dirs, else ~/Documents and ~/Desktop) and
// $HOME.  "" when the home folder is unknown.
std::string FsSpecialFolderPath(SpecialFolder folder);
// True for tvd, sfc, p21, dxf, jwc, dwg (case-sensitive, without dot).
bool FsIsDrawingSaveExtension(std::string_view ext);

// Whether a folder lies on a network: a path beginning with "//" or "\\\\",
// or a folder (or its nearest existing parent) on a network file system.
bool FsIsNetworkFolder(const std::string& folder);
// The start folder of a file dialog from a list of folders, newest first:
// a network folder only when it is the first entry and exists; a local
// folder that exists; a missing local folder's nearest existing parent;
// "/" when no entry qualifies.
std::string FsChooseExistingFolder(
    const std::vector<std::string>& folders,
    const std::function<bool(const std::string&)>& isNetwork = FsIsNetworkFolder);
// The start folder of a dialog that saves or opens a drawing with no
// folder of its own (an untitled drawing, one fetched from an FTP site):
// the folder FsChooseExistingFolder takes from the drawing folders, else
// the user's documents folder, else the home folder.
std::string FsDrawingStartFolder(
    const std::vector<std::string>& drawingFolders,
    const std::function<bool(const std::string&)>& isNetwork = FsIsNetworkFolder);

}  // namespace tv
