#pragma once
// Tevara7's usage: "--help" (also "-help", "-h", "-?", any case of "help")
// prints it and ends the program before its window or the display is
// touched.
#include <string>
#include <vector>

namespace tv {

// true when an argument asks for the usage.
bool AsksForUsage(const std::vector<std::string>& args);
// The usage text (UTF-8, ends in a new line).
const char* UsageText();

}  // namespace tv
