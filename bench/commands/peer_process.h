#pragma once
// The benchmarks' peers (python scripts over ezdxf, scipy, shapely) run as
// child processes with an argument list, never through a shell.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace benchpeer {

// Runs args[0] (a path) with the arguments, input on its standard input
// (the inherited one when input is empty); its standard output when it
// exits with status 0, nothing otherwise.
std::optional<std::string> RunPeerProcess(const std::vector<std::string>& args,
                                          const std::string& input = {});

// A peer script beside the benchmark sources: found from the source path the
// compiler saw or from the program's place in the build folder; empty when
// neither has it.
std::filesystem::path PeerScriptPath(const char* name);

}  // namespace benchpeer
