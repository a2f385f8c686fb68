#pragma once
// Editing the user menus and the key tables as the customisation sheet does
// it, and the lists of the command chooser.  No widgets: the pages call these
// and show what they return.  Texts are UTF-8 for display unless named Cp932.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cad/shell/custom/user_menus.h"

namespace tv::custom {

// ---- command chooser ---------------------------------------------------------------------

// Position of the submenu kind (menu 216) in the chooser's kind list: the last.
int SubmenuKindPosition();
// Kind positions that have a picture of their own in the menu page (bitmap 130's 24).
inline constexpr int kKindImages = 24;

struct ChooserKind {
  int position = 0;  // in res::ChooserKindMenus
  unsigned menu = 0;  // the menu resource
  std::string caption;  // "斜め線"
};
// The kinds in order; the submenu kind only when offered.
std::vector<ChooserKind> ChooserKinds(bool withSubmenu);

struct ChooserCommand {
  unsigned id = 0;
  std::string text;  // the item's text ("2点間線")
};
// The commands of a kind: the items of its menu's first pop-up with a non-zero id (sub
// pop-ups included, in order).  Empty for a position outside the list.
std::vector<ChooserCommand> ChooserCommands(int kindPosition);
// The description shown for a command: the status-bar part of its string-table text.
std::string CommandDescription(unsigned id);
// The kind position whose commands hold the command, or -1.
int ChooserKindOf(int command);

// ---- user menu page ----------------------------------------------------------------------

// The image of an entry in the menu page's list: 0 submenu start, 1 submenu end,
// 2 separator, 3 no kind, otherwise 4 + kind.
int UserMenuImage(const UserMenuItem& e);

enum class AddResult { Added, Full, NoRoomForSubmenu, NoCommand };
// Adds an entry at the end of the list (caption, command, kind position from the chooser;
// a kind without its own picture is stored as -1).  A submenu start needs three free slots
// and brings its end entry with it.  *row gets the new entry's row.
AddResult AddUserMenuEntry(UserMenuTable& t, const std::string& captionCp932, int command,
                           int kindPosition, int* row = nullptr);
// Removes the entry at row (and the matching end or start of a submenu); returns the row to
// select afterwards, -1 when the list is empty.
int DeleteUserMenuEntry(UserMenuTable& t, int row);
// The caption after an in-place edit: an empty text restores the command's menu text.
void RenameUserMenuEntry(UserMenuTable& t, int row, const std::string& textCp932);
// Whether the row may move up or down (never the submenu markers, never past the ends).
bool CanMoveUserMenuEntry(const UserMenuTable& t, int row, bool up);
// Swaps the entry with its neighbour; returns the entry's new row (row when refused).
int MoveUserMenuEntry(UserMenuTable& t, int row, bool up);
// The page's text of the command of an entry ("ｺﾏﾝﾄﾞ:" static).
std::string UserMenuCommandText(const UserMenuItem& e);

// ---- key tables --------------------------------------------------------------------------

inline constexpr int kUserKeys = 36;
using KeyTable = std::array<int, kUserKeys>;

// Index of a key character: "0"-"9" 0-9, "A"-"Z" (or lower case) 10-35; nullopt otherwise.
std::optional<int> KeyIndexOfChar(char c);
char KeyCharOfIndex(int index);

struct KeyRow {
  std::string key;  // "5", "A", "Shift + 5", "Shift + A"
  std::string command;  // the command's menu text (UTF-8, at most 127 CP932 bytes)
  int data = 0;  // key index, plus 100 for a Shift key
  int commandId = 0;
};
// The rows of the key page: plain digits, plain letters, Shift digits, Shift letters.
std::vector<KeyRow> KeyRows(const KeyTable& plain, const KeyTable& shift);
// The last row whose command is the given one, 0 when none.
int LastRowOfCommand(const std::vector<KeyRow>& rows, int command);
// Assigns the command to the key (replacing what it had); false for a character that is
// not a key.
bool AssignKey(KeyTable& plain, KeyTable& shift, char key, bool withShift, int command);
// Unassigns the key of a row's data (above 99: the Shift table).
void UnassignKeyRow(KeyTable& plain, KeyTable& shift, int data);
// The command now assigned to the typed key text with the Shift state; 0 when none or not
// a key.
int AssignedCommand(const KeyTable& plain, const KeyTable& shift, const std::string& keyText,
                    bool withShift);

}  // namespace tv::custom
