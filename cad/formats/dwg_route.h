#pragma once
// DWG through an outside converter: the drawing is read and written as DXF
// and the converter turns DWG into DXF and back.  Four kinds of converter
// are known by their program name; the route finds one in the configured
// folder (or, with no folder configured, on PATH), builds its argument list
// and runs it through a runner the application supplies (a process with an
// argument list, never a command string).  The "dwg" file type exists only
// while a converter was found and the DXF reader and writer are there.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class FileTypeRegistry;

// Runs program with args in workDir and waits; the exit code, or -1 when
// it could not be started.
using ProcessRunner =
    std::function<int(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir)>;

struct DwgRoute {
  int kind = 0;  // 0 none; 1 .. 4
  std::filesystem::path program;  // the converter found
  int versionIndex = 0;  // "DXF" "WexlarDwg": the entry of DwgVersionLabels
  std::filesystem::path tempFolder;  // the program's temporary folder
  std::filesystem::path userFolder;  // the user data folder (holds "backup")
  ProcessRunner run;
};

// The program names of a kind, the preferred first; empty for 0 or an
// unknown kind.
std::vector<std::string> DwgConverterNames(int kind);
// Kinds 4, 3, 2, 1 in that order: the first whose program is in folder;
// with an empty folder the first found on PATH (pathVariable, ':'
// separated).  Sets route->kind (0: none) and route->program.
void DetectDwgConverter(const std::filesystem::path& folder, const std::string& pathVariable,
                        DwgRoute* route);

// The version list of a kind's save dialog and the code written per entry.
std::vector<std::string> DwgVersionLabels(int kind);
int DwgVersionCode(int kind, int index);

// Argument lists (after the program) for reading source (a file name in
// the current folder) into expectedDxf, and for writing the temporary DXF
// of the save as DWG.
std::vector<std::string> DwgImportArgs(const DwgRoute& r, const std::string& source,
                                       const std::filesystem::path& expectedDxf);
std::vector<std::string> DwgExportArgs(const DwgRoute& r);

// Converts a DWG file into a DXF file in the temporary folder; its path,
// or empty when the converter left none (then nothing is left behind).
std::filesystem::path ConvertDwgToDxf(const DwgRoute& r, const std::filesystem::path& dwg);
// Writes target as DWG: writeDxf writes the drawing as ASCII DXF to the
// path it is given; the converter's result replaces target atomically.
// False (target untouched) when the DXF, the converter or the move fails,
// or when another program holds the target open (heldByUs: the drawing this
// program itself holds, which may be written over).
bool ConvertDxfToDwg(const DwgRoute& r, const std::filesystem::path& target,
                     const std::function<bool(const std::filesystem::path&)>& writeDxf,
                     const std::filesystem::path& heldByUs = {});

// Adds the "dwg" row to types when route has a converter and types has a
// DXF reader and writer to build on; else removes no row but adds none.
void RegisterDwgType(FileTypeRegistry& types, const DwgRoute& route);

}  // namespace tv
