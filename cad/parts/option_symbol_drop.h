#pragma once
// A symbol dragged out of the option-file browser into the drawing
// program.  The browser writes the symbol's lines to a file of its own in
// the private temporary folder (cw::PrivateTempBase()) and drags data of
// the type kOptionSymbolMime: "<kind>\n<path>" (UTF-8).  The drawing
// program takes only such files: a plain file (no link) directly inside its
// private folder.  The file is moved to the option-data path, where the
// fitting or line-symbol command reads (and then deletes) it.
#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

inline constexpr std::string_view kOptionSymbolMime = "application/x-cw-option-symbol";
// The fitting commands of the kinds: 33113 + kind (33114 plan ... 33117 line symbol).
inline constexpr unsigned kCmdOptionSymbolBase = 33113;

std::string OptionSymbolPayload(int kind, const std::filesystem::path& file);

// Reads a payload: false when it is malformed (kind outside 1-4, no path).
bool ParseOptionSymbolPayload(std::string_view payload, int* kind, std::filesystem::path* file);

// Whether file may be taken from a drop: a regular file, not a link, whose
// folder is the private temporary folder base.
bool IsPrivateDropFile(const std::filesystem::path& file, const std::filesystem::path& base);

// Takes a drop: checks the payload and the file, moves the file to the
// option-data path (FitOptionDataPath()), registers it as the dropped
// option file and returns the command to run (33113 + kind); 0 when the
// drop is refused (nothing is changed then).  base: the private folder
// (empty: cw::PrivateTempBase()).
unsigned TakeOptionSymbolDrop(std::string_view payload, const std::filesystem::path& base = {});

}  // namespace tv
