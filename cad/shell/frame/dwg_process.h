#pragma once
// The program's side of the DWG route: the converter runs as a process
// with an argument list, and the route is set up from the conversion
// settings' converter folder.
#include <filesystem>
#include <string>
#include <vector>

namespace tv {

// Runs program with args in workDir and waits for it; its exit code, or
// -1 when it could not be started or did not end.
int RunProcessAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir);

struct DwgRoute;

// Finds the converter (the folder, or PATH when it is empty), sets up
// route (the application's) and registers the "dwg" type when it can be
// used.
void SetUpDwgRoute(const std::string& folder, DwgRoute& route);

}  // namespace tv
