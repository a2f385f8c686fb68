/*
 * Looks for a usage request by stripping the leading dashes from each argument and comparing the
 * lowercased rest with three spellings.
 */
#include "platform/usage_switch.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace cw {

bool AsksForUsage(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    std::string_view a = arg;
    if (a.size() < 2 || a[0] != '-') return false;
    // A bare "--" loses just one dash and leaves "-", which matches none of the spellings.
    a.remove_prefix(a.size() > 2 && a[1] == '-' ? 2 : 1);
    std::string lower(a);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "help" || lower == "h" || lower == "?";
  });
}

bool AsksForUsage(int argc, char** argv) {
  if (argc <= 1 || !argv) return false;
  return AsksForUsage(std::vector<std::string>(argv + 1, argv + argc));
}

}  // namespace cw
