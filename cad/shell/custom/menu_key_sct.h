#pragma once
// The shortcut file ".sct": the user menus and the key tables in a private
// INI file (CP932, CR LF).
//   [Menu]      #0 … #49  "%d %s"  command id, blank, caption
//   [ShiftMenu] #0 … #49  the same for the Shift menu
//   [Key]       #0 … #35  "%d"     command of the plain key
//   [ShiftKey]  #0 … #35  "%d"     command of the Shift key
// Writing writes every key (empty entries as "0 ").  Reading takes from each menu value
// the command and the caption up to its first blank; missing keys give empty entries and
// unassigned keys.
#include <filesystem>
#include <string>

#include "cad/shell/custom/menu_key_edit.h"

namespace tv::custom {

// The menus and keys a shortcut file holds.
struct ShortcutTables {
  UserMenuTable* menu = nullptr;
  UserMenuTable* shiftMenu = nullptr;
  KeyTable* keys = nullptr;
  KeyTable* shiftKeys = nullptr;
};
ShortcutTables ShortcutTablesOf(AppSettings& settings);

// Largest file the reader takes.
inline constexpr std::uintmax_t kShortcutFileMax = 1u << 20;

// Reads the file into the tables.  A file that cannot be read, is too large or holds none
// of the four sections leaves the tables as they were and gives false with a message.
// The kind of an entry whose command did not change is kept, otherwise set to -1.
bool ReadShortcutFile(const std::filesystem::path& file, const ShortcutTables& t,
                      std::string* error = nullptr);
// Writes the tables (atomically; false with a message when the file cannot be written).
bool WriteShortcutFile(const std::filesystem::path& file, const ShortcutTables& t,
                       std::string* error = nullptr);

}  // namespace tv::custom
