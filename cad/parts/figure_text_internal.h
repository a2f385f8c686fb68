#pragma once
// Shared pieces of the figure text reader and writer (not for other code).

#include <string>

#include "cad/model/org_records.h"

namespace tv::figtext {

// "%.1f" (text-format sizes, line spacing).
std::string FormatSize(double value);
// "%g".
std::string FormatG(double value);
// The text with CR and LF turned into blanks (a one-line field).
std::string OneLine(const std::string& text);
// "%d %g %g %s" of mode number, angle, scale and name; "null" when deleted.
std::string SubfigInfo(const tagSUBFIG& subfig);

}  // namespace tv::figtext
