#pragma once
// The usage switch every program of the family understands: "--help"
// (also "-help", "-h", "-?", any case of "help") prints the program's usage
// and ends it before a window or the display is touched.  A switch begins
// with '-' or "--"; a '/' begins a path (or, for the installer, "/r").
#include <string>
#include <vector>

namespace cw {

// true when an argument asks for the usage.
bool AsksForUsage(const std::vector<std::string>& args);
// The same for main's argument vector (the program name left out).
bool AsksForUsage(int argc, char** argv);

}  // namespace cw
