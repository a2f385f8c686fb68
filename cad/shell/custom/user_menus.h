#pragma once
// The user's own entries of the right-click menu and of the Shift+right-click
// menu: two tables of 50 entries each, kept in the application settings
// ("Menus" / "MenusShift") and edited in place by the customisation sheet.
// No widgets: the context menu builds its pop-up from UserMenuNodes.
//
// An entry is {caption (CP932), command id (0 none), kind}.  The kind is the
// position of the command's kind in the command chooser's kind list
// (res::ChooserKindMenus), -1 when unknown; it lives only while the program
// runs (the settings load sets it to -1, a shortcut file leaves it alone) and
// is never written to a file.  The picture of an entry in the context menu
// does not rely on it: UserMenuImageGroup finds the command's group from the
// command id itself.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "cad/shell/settings/app_settings.h"

namespace tv::custom {

using UserMenuItem = CustomMenuEntry;  // caption, command, kind
inline constexpr int kUserMenuEntries = 50;
using UserMenuTable = std::array<UserMenuItem, kUserMenuEntries>;

// Special commands of a user menu.
inline constexpr int kCmdSubmenuStart = 33173;  // caption = the submenu's caption
inline constexpr int kCmdSubmenuEnd = 33174;    // caption "【ｻﾌﾞﾒﾆｭｰ終り】"
inline constexpr int kCmdMenuSeparator = 33264;
// The first of the pseudo commands whose pictures stand for the command groups
// (33523 + group position).
inline constexpr unsigned kCmdGroupImageBase = 33523;

// The plain (shift false) or Shift table of the application's settings.
UserMenuTable& UserMenu(AppSettings& settings, bool shift);
const UserMenuTable& UserMenu(const AppSettings& settings, bool shift);

// Number of entries in use: those before the first empty caption.
int UserMenuCount(std::span<const UserMenuItem> table);

// One item of a user menu as the context menu shows it.
struct UserMenuNode {
  enum class Type { Command, Separator, Submenu };
  Type type = Type::Command;
  std::string caption;  // CP932; empty for a separator
  int command = 0;      // the command to run (Command), the start marker (Submenu)
  int entry = -1;       // index of the entry in the table
  std::vector<UserMenuNode> children;  // a submenu's items (one level deep)
};

// The items of a user menu in order: entries up to the first empty caption
// (at most 50); a submenu start opens a submenu that takes the entries up to
// the next submenu end (or to the end of the list when no end follows),
// separators become separators, other entries commands.  An end without a
// start is left out.
std::vector<UserMenuNode> UserMenuNodes(std::span<const UserMenuItem> table);

// The command-group position (0-22) whose menu holds the command, or -1; the
// context menu shows the picture of command kCmdGroupImageBase + that
// position beside the entry.
int UserMenuImageGroup(int command);

}  // namespace tv::custom
